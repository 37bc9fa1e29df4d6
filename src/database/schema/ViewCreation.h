#pragma once

#include "ReportViews.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// The statements that create and drop the reporting views run on the main connection
// through this small interface, so the view cycle does not depend on how the data module
// reaches the database. The data-access layer implements it over its dynamic and static
// queries; tests implement it over a plain Firebird attachment.
class ISchemaExecutor
{
public:
    virtual ~ISchemaExecutor() = default;

    // Runs one statement without a result on the main connection, without committing.
    // True only when the server accepted it; otherwise false with the server's message in
    // message.
    virtual bool execute(const QString &sql, QString &message) = 0;

    // Runs a SELECT with its "?" parameters bound in order and returns the first column of
    // every row as text, trailing blanks removed, in the order the server sends them. False
    // with the server's message when the query could not run.
    virtual bool selectTexts(const QString &sql, const QStringList &parameters, QStringList &values,
                             QString &message)
        = 0;

    // Closes and reopens the main connection, keeping what was executed, so that every
    // reader sees the changed schema. False with the message when the work could not be
    // kept or the connection not reopened.
    virtual bool reconnect(QString &message) = 0;
};

// One reporting view in the order of creation.
struct ReportViewDefinition
{
    QString name;
    int group; // 1 sales registers .. 5 e-invoice views
    // The CREATE VIEW statement from the given set of texts (most views have one text).
    std::function<QString(ViewTexts)> statement;
};

// The query that lists which of FAKTURY and FAKTURY_ZAL have an active unique index whose
// only segment is NR_FAKTURY (one row with the table name for each such table).
QString keyedInvoiceTablesQuery();

// The texts for a database where the query above found the given tables: the keyed texts
// only when both tables are among them.
ViewTexts viewTextsForKeyedTables(const QStringList &keyedTables);

// Reads from the system tables which texts the database's views are made from. A database
// without both keys (or whose system tables cannot be read) gets the plain texts, and the
// log says which table lacks its key.
ViewTexts chooseViewTexts(ISchemaExecutor &db);

// The 47 views in creation order: every view comes after the views it reads.
const std::vector<ReportViewDefinition> &reportViews();

// One procedure that reads the reporting views, made after them.
struct ReportProcedureDefinition
{
    QString name;
    std::function<QString()> statement; // CREATE OR ALTER PROCEDURE
};

// The procedures over the views (the e-invoice writer's reads of one document).
const std::vector<ReportProcedureDefinition> &reportProcedures();

// Creates the procedures in order, stopping at the first that fails (logged as for a view).
bool createReportProcedures(ISchemaExecutor &db);

// Drops those of the procedures the database holds, then reconnects once; a view they read
// can be dropped only after them. Failures are logged.
void dropReportProcedures(ISchemaExecutor &db);

// Runs a CREATE VIEW statement. Returns true when it ran; otherwise writes "execSql" and
// the server's message as an error line and returns false.
bool execSql(ISchemaExecutor &db, const QString &sql);

// The five groups, each creating its views in order and stopping at the first that fails.
bool createSalesRegisterViews(ISchemaExecutor &db, ViewTexts texts);
bool createPurchaseRegisterViews(ISchemaExecutor &db, ViewTexts texts);
bool createStatementViews(ISchemaExecutor &db, ViewTexts texts);
bool createJpkViews(ISchemaExecutor &db, ViewTexts texts);
bool createEInvoiceViews(ISchemaExecutor &db, ViewTexts texts);

// Makes sure of the storage order the views read (ensureStorageOrder), then creates all 47
// views from the texts the database's keys allow (chooseViewTexts), group after group, and
// then the procedures over them, stopping at the first failure, then reconnects the main
// connection whatever happened. True only when every view and procedure
// was created and the reconnection kept them.
bool createViews(ISchemaExecutor &db);
// The same from the given texts.
bool createViews(ISchemaExecutor &db, ViewTexts texts);

// Gives FAKTURY_ZAL and FAKTURY_KORYG the storage-order column (kStoredOrderColumn), its
// sequence and, on each table, a trigger that numbers every row inserted without a number;
// whatever is there already is kept, so a second run changes nothing. Commits with a
// reconnect when it added anything. True when all of it is there afterwards; false, logged,
// when the server refused a part.
bool ensureStorageOrder(ISchemaExecutor &db);

// Drops the procedures over the views, then every user view, each after the views that read
// it, then reconnects. Never fails: a DROP that the server refuses is written to the debug
// log and passed over.
void dropAllViews(ISchemaExecutor &db);

// The names of all user views, in the order the server returns them; empty (and an error
// line) when they cannot be read.
QStringList listUserViews(ISchemaExecutor &db);

// Drops the views that read viewName (depth first), then viewName itself; when a procedure
// reads it, the reporting procedures go first.
void dropViewWithDependants(ISchemaExecutor &db, const QString &viewName);

// DROP VIEW of one view, reconnecting after success; a failure is a debug line. The name
// is written as a quoted identifier, so a name read from the system tables cannot change
// the statement.
void dropView(ISchemaExecutor &db, const QString &viewName);
