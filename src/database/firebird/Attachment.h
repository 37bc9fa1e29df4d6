#pragma once

#include <QString>

#include <memory>

namespace fb {

class Transaction;
namespace detail {
struct AttachmentState;
}

// Where a database is and who opens it.
struct ConnectionParams
{
    // Empty or exactly "localhost": the embedded engine opens the file in this process.
    // Any other name is a Firebird server over the network: "host" or "host/port".
    QString server;
    // The database file as the engine (or the named server) sees it.
    QString path;
    QString user = QStringLiteral("SYSDBA");
    QString password;
    // The SQL role asked for at connect; empty asks for none. A role the user was not
    // granted is ignored by the server, so asking costs a user without it nothing.
    QString role;
    // Page size of a new database; 0 leaves the engine's default.
    int pageSize = 0;
    // Whether the engine syncs every write to disk, stored in the file: -1 leaves the
    // file's setting, 0 turns it off, 1 on. Off only while building a file that is thrown
    // away when the build fails; a database that holds anyone's data keeps it on.
    int forcedWrites = -1;
};

// The name handed to the client library: the path alone for the embedded engine,
// "server:path" otherwise.
QString connectionString(const QString &server, const QString &path);

// One connection to one database, always in character set UTF8 (the server converts to
// and from the database's WIN1250). Not copyable; detaches when destroyed.
class Attachment
{
public:
    Attachment();
    ~Attachment();
    Attachment(const Attachment &) = delete;
    Attachment &operator=(const Attachment &) = delete;

    // Opens an existing database. Throws fb::Error (with the server's text) on failure.
    void attach(const ConnectionParams &params);
    // Creates a new database with the default character set WIN1250 and the Polish
    // collation PXW_PLK, and stays connected to it. Throws fb::Error, also when the
    // file exists already.
    void create(const ConnectionParams &params);
    // Rolls back the transactions still active, then closes the connection. Does nothing
    // when not connected; throws fb::Error when the server refuses, after letting go of
    // the connection all the same (a lost connection is closed for good).
    void detach();
    // Takes over the other's connection (opened on another thread, say), closing this one's
    // first; the other is left unconnected. The other may have no transaction running.
    void takeOver(Attachment &other);
    // Deletes the database file this attachment is connected to.
    void dropDatabase();

    bool isAttached() const;
    // The connection string last used (see connectionString).
    QString databaseName() const;

    // Runs one statement without parameters or result (DDL, or DML built by code).
    void executeImmediate(Transaction &transaction, const QString &sql);

    // Grows whenever the connection is opened or closed and whenever a DDL statement runs
    // through it, so what was read from the system tables can be known to be stale.
    quint64 schemaGeneration() const;

    std::shared_ptr<detail::AttachmentState> state() const { return m_state; }

private:
    // Closes the connection held before a new one is opened, lost or not.
    void dropPrevious();

    std::shared_ptr<detail::AttachmentState> m_state;
};

} // namespace fb
