#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class ILogging;
class IUpgradeContext;

// The schema DDL of keys, unique and foreign constraints with generated names, NOT NULL
// columns, removal of constraints and triggers, and auto-numbering of a key column. One
// implementation serves the data module (through its dynamic and static queries) and the
// schema upgrade (through its own connection, also when it builds the template): each
// binds a DdlConnection. Nothing here throws: failures are log lines (error or debug by the
// log flag) and false results. Table and column names are the program's own upper-case
// names, never user input; values are bound.

// What the functions need of a connection.
class DdlConnection
{
public:
    virtual ~DdlConnection() = default;
    // Runs one statement without a result, its ":NAME" parameters from params. False when
    // refused (logged as an error line, or a debug line when log is false); on success
    // reconnects when asked.
    virtual bool run(const QString &sql, bool reconnect, bool log, const QVariantMap &params = {})
        = 0;
    // The rows of a SELECT as texts (NULL as an empty text, blanks trimmed); false when it
    // cannot run (logged).
    virtual bool select(const QString &sql, const QVariantMap &params, QList<QStringList> &rows)
        = 0;
    // Keeps what ran so far: a DDL statement takes effect at the commit.
    virtual void commit() = 0;
    // Commits, closes and opens the connection, so later statements see changed metadata.
    virtual void reconnect() = 0;
    virtual void logError(const QString &text) = 0;
};

// Binds the functions to an upgrade context; refusals and failed reconnects are logged
// through the given logger.
class UpgradeContextDdl : public DdlConnection
{
public:
    UpgradeContextDdl(IUpgradeContext &context, ILogging *logger);
    bool run(const QString &sql, bool reconnect, bool log, const QVariantMap &params = {}) override;
    bool select(const QString &sql, const QVariantMap &params, QList<QStringList> &rows) override;
    void commit() override;
    void reconnect() override;
    void logError(const QString &text) override;

private:
    IUpgradeContext &m_context;
    ILogging *m_logger;
};

// Constraint kinds of dropConstraints.
enum ConstraintKind {
    ForeignKeyConstraints = 0,
    PrimaryKeyConstraints = 1,
    UniqueConstraints = 2,
    NotNullConstraints = 3,
    AllConstraints = 4
};

namespace ddl {

// True when the connection has a user table / a column of that name (compared upper-cased).
bool tableExists(DdlConnection &db, const QString &table);
bool columnExists(DdlConnection &db, const QString &table, const QString &column);

// Foreign keys first: a primary or unique key that another table refers to cannot go
// before the reference. Each statement is committed on its own, so one refusal does not
// undo the others.
void dropConstraints(DdlConnection &db, int kind, bool log);
void dropAllConstraints(DdlConnection &db, bool log);
void dropAllTriggers(DdlConnection &db, bool log);
// Runs the SELECT, collects its first column and runs each statement, committed on its
// own; a failing statement does not stop the rest.
void runGeneratedStatements(DdlConnection &db, const QString &select, bool reconnect, bool log);

// Rows whose key column is NULL are kept, never deleted: they are counted, logged as an
// error line and the count returned.
int deleteNullKeyRows(DdlConnection &db, const QString &table, const QString &column);
// ALTER TABLE … ALTER … SET NOT NULL (the system tables are read-only); nothing when the
// column is NOT NULL already. True when the column is NOT NULL afterwards.
bool setColumnNotNull(DdlConnection &db, const QString &table, const QString &column,
                      bool reconnect);
// True when the key was added.
bool addPrimaryKey(DdlConnection &db, const QString &table, const QString &column1,
                   const QString &column2);
void prepareKeyColumn(DdlConnection &db, const QString &table, const QString &column);
bool addUnique(DdlConnection &db, const QString &table, const QString &columns);
bool addForeignKey(DdlConnection &db, const QString &refTable, const QString &refColumn,
                   const QString &table, const QString &column, int onDelete, int onUpdate,
                   bool addMissing);
void addForeignKeyAndPrepare(DdlConnection &db, const QString &refTable, const QString &refColumn,
                             const QString &table, const QString &column, int onDelete,
                             int onUpdate, bool addMissing);
bool addSequenceAndTrigger(DdlConnection &db, const QString &table, const QString &column,
                           bool log);
// 0 failure or empty name, 1 already present, 2 created.
int createSequence(DdlConnection &db, const QString &name, bool log);
bool syncSequenceWithColumn(DdlConnection &db, const QString &table, const QString &column,
                            bool log);
// SELECT * FROM RDB$<kind> WHERE RDB$<nameColumn> = value (upper-cased) returns a row.
bool systemObjectExists(DdlConnection &db, const QString &kind, const QString &nameColumn,
                        const QString &value);
// The type of an existing column as a column definition ("VARCHAR(20)", "NUMERIC(18,4)").
QString columnTypeText(DdlConnection &db, const QString &table, const QString &column);

} // namespace ddl

QString primaryKeyName(const QString &table, const QString &column1, const QString &column2);
QString sequenceName(const QString &table, const QString &column);
QString foreignKeyName(const QString &refTable, const QString &refColumn, const QString &table,
                       const QString &column);
QString uniqueConstraintName(const QString &table, const QString &columns);
// Trimmed text; longer than 2n: its first n and last n characters; n <= 0 gives "".
QString abbreviateName(const QString &text, int n);
QString referentialActionText(int code);
QString columnTypeText(int type, int charLength);
QString numericTypeText(int type, int subType, int precision, int scale, const QString &text);
