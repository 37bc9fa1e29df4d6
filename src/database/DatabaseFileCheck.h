#pragma once

#include <QString>

#include <optional>

namespace fb {
class Attachment;
class Error;
struct ConnectionParams;
} // namespace fb

// True when the file is a Firebird database that this engine opens and that holds the
// schema-version table of the product's schema (VERSION, or ADMIN1 for product code 2)
// and, for the invoicing schema, its core tables: a database of this program rather than
// any file or another program's database. The file is opened through the embedded engine
// and closed again; nothing is written to it by us. `reason` receives the cause of a
// refusal, for the log.
bool isProgramDatabase(const QString &path, int productCode, QString *reason = nullptr);

// What an open database holds, for deciding whether the upgrade may change it.
enum class DatabaseKind {
    Empty,   // no table of its own: a new database the upgrade fills
    Program, // the product's core tables: this program's working database, of any age
    Foreign  // tables of something else: never changed by this program
};

// Reads the content of the database the attachment is connected to. Throws fb::Error when
// the system tables cannot be read.
DatabaseKind databaseKind(fb::Attachment &attachment, int productCode);

// The same for a database file that this process has not opened, looked at through a
// private copy in `privateFolder`, so that the file itself stays byte for byte as it was
// (opening a database writes to its header). The copy is removed again. Throws
// std::runtime_error (UTF-8 text) when no copy can be made or the engine cannot open it,
// with the engine's reason about the original file.
DatabaseKind databaseFileKind(const QString &path, int productCode, const QString &privateFolder);

// What tells one database file from another without opening it through the engine: the
// file's absolute path and the creation stamp in the engine's header page, which copies of
// the file keep and another database (another program's, a restored backup) does not
// share. Empty when the file cannot be read or does not start with a Firebird header page.
QString databaseFileStamp(const QString &path);

// The engine's message as one line: its parts joined by "; ", without the leading dashes.
QString engineReason(const QString &message);

// Why the engine could not open the database file at `path`, in Polish, with what the user
// can do about it: the common failures (no file, a folder in its place, an empty file, not a
// Firebird database, damaged or truncated, no permission, held by another process) are told
// from the file itself and the engine's reason (`engineText`, any language of the engine);
// any other failure keeps the engine's own reason after a Polish head. The engine's text
// itself belongs in the log.
QString databaseFailureReason(const QString &path, const QString &engineText);

// Why a Firebird server refused or failed a connection, in Polish, told from the engine's
// status codes: a login the server does not accept, no server answering on the host's port,
// no such file on the server, a file the server may not open, a user without rights, a
// connection lost. Any other failure keeps the engine's own reason after a Polish head.
QString serverFailureReason(const fb::Error &error, const fb::ConnectionParams &params);

// Opens and closes the connection the parameters describe, so that a login, server or path
// is tried without touching any connection in use. Empty when it worked, otherwise the
// reason (serverFailureReason); `engineText` receives the engine's own message, for the log,
// and `loginRefused` whether the server refused the login itself.
QString tryConnection(const fb::ConnectionParams &params, QString *engineText = nullptr,
                      bool *loginRefused = nullptr);

// The sharing script moves this computer's database onto the Firebird server: the original
// stays beside its old place as "<file>.przeniesiona-<date and time>", and a note
// "<file>.na-serwerze" names the server, the path there and the login. When the file at
// `path` is gone and either is found, the sentence that tells the user where the data went;
// empty otherwise (the file is there, or it was never moved).
QString movedDatabaseNotice(const QString &path);
// The note's name for the database file at `path`.
QString movedDatabaseNotePath(const QString &path);

// Where the note beside a moved database file says the data is now.
struct MovedDatabaseNote
{
    QString server;
    QString database;
    QString user;
};
// The note's lines "Server=", "Database=" and "User=" beside `path`, whatever else it holds
// and whether or not the file is there; empty fields when there is no note.
MovedDatabaseNote readMovedDatabaseNote(const QString &path);
// The note beside `path` when the file itself is gone and the note names the database on
// the server; nothing otherwise.
std::optional<MovedDatabaseNote> movedDatabaseNote(const QString &path);
// The note's place as one phrase: host, file and login, each quoted.
QString movedDatabasePlace(const MovedDatabaseNote &note);
