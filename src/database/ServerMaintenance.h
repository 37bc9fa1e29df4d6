#pragma once

#include <Attachment.h>

#include <QString>
#include <QStringList>

#include <optional>

// Work on a database that a Firebird server holds, done by the server itself through its
// service manager ("host[/port]:service_mgr"): the backup file travels between this
// computer and the server as a stream, so it works alike on the computer holding the file
// and on any workstation with the login. gbak is given the login in its environment
// (ISC_USER, ISC_PASSWORD), never on its command line; nothing here logs the password.
namespace serverdb {

// Whether the connection goes through a server (any server but empty or "localhost").
bool isServerConnection(const fb::ConnectionParams &params);

// The data module's connection to the working database when it goes through a server.
std::optional<fb::ConnectionParams> sharedConnection();

// The attachments to the database other than the engine's own and this program's, each told as "login (program, computer)"; nothing when it cannot be asked
// (reason set).
std::optional<QStringList> otherAttachments(const fb::ConnectionParams &params, QString *reason);

// When others are attached, tells the user who holds the database and that the operation
// waits until they have closed the program, and answers true. Also true, with the reason
// told, when the server cannot be asked at all.
bool refuseWhileOthersAttached(const fb::ConnectionParams &params);

// An online backup of the database into a file on this computer. gbak reads the database
// in one snapshot transaction, so others may go on working: what they commit meanwhile is
// either wholly in the backup or not at all.
bool backup(const fb::ConnectionParams &params, const QString &backupFile, QString *reason);

// Restores a backup file of this computer over the database (params.path): first into a
// new file beside it (which proves that the backup restores and that the login may create
// databases, and is dropped again), then over the database. The server refuses while anyone
// is attached, and then the database stays as it was.
bool restoreReplacing(const fb::ConnectionParams &params, const QString &backupFile,
                      QString *reason);

// Backup of a database file of this computer by the embedded engine, and restore of a
// backup file into a new database file of this computer.
bool backupLocalFile(const QString &databaseFile, const QString &backupFile, QString *reason);
bool restoreLocalFile(const QString &backupFile, const QString &databaseFile, QString *reason);

} // namespace serverdb
