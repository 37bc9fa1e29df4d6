#pragma once

#include <QString>

#include <optional>

namespace fb {
struct ConnectionParams;
}

// Where the data of the working database is, as one line for the main window's status
// line: "Baza danych: serwer „biuro”, plik „/var/lib/…/Veverad.fdb”" through a server,
// "Baza danych: dane lokalne, plik „…”" for this computer's own file, and, while the program
// has no usable database, the place it is set to with the recorded cause.
QString dataPlaceText();

// How many documents the database the parameters open holds: sales invoices and every other
// kind the documents tab lists, in the tables of these that exist in it. Read in a connection
// of its own, nothing written. Nothing when it cannot be opened or read; `reason` then says
// why, for the log.
std::optional<int> storedDocumentCount(const fb::ConnectionParams &params, QString *reason);
