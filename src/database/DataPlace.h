#pragma once

#include <QDate>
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

// The documents of one database that another lacks: how many, and the latest of them by issue
// date, then by number.
struct MissingDocuments
{
    int count = 0;
    QString lastNumber;
    // Null when the latest document has no issue date.
    QDate lastDate;
};

// Which documents of the working database (`current`, every kind the documents tab lists) have
// no document of the same kind and number in an archive's database (`archived`). Both are read
// in connections of their own, nothing written; the numbers of `current` are read one by one
// and looked up in `archived` by a prepared query, so memory does not grow with the database.
// Nothing when either cannot be opened or read; `reason` then says which and why, in Polish.
std::optional<MissingDocuments> documentsNotInArchive(const fb::ConnectionParams &current,
                                                      const fb::ConnectionParams &archived,
                                                      QString *reason);
