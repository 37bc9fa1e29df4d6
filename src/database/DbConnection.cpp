/*
 * Renames identifiers and tells whether one is still in use across the tables of the connected
 * Firebird database. The tables are looked up by column name in the system tables, and one
 * statement is then built and run per table found. Overloads without an attachment get it from
 * mainConnection and pass the work on to the overload that takes one. Failures end on the cautious
 * side: a rename reports false after its transaction is rolled back, and a usage question answers
 * true. The overloads that take a caller's transaction differ: they let fb::Error through and
 * leave commit and rollback to the caller.
 */
#include "DbConnection.h"
#include "ConnectionLoss.h"

#include "TFormDatabase.h"

#include <Attachment.h>
#include <FbError.h>
#include <ILogging.h>
#include <MessageCatalogue.h>
#include <Statement.h>
#include <Transaction.h>

#include <QRegularExpression>

#include <exception>

namespace DbConnection {

namespace {

// A rename waits this long for a row that another transaction holds, then gives up (and
// changes nothing) rather than hang the program.
constexpr int kLockTimeoutSeconds = 10;

// Writes one line to the error log. The SQL part is added only when a statement is given, so a
// failure before any statement was built leaves no empty SQL label behind.
void logError(const QString &operation, const QString &message, const QString &sql = QString())
{
    QString line = QStringLiteral("DbConnection::") + operation + QLatin1Char(' ') + message;
    if (!sql.isEmpty())
        line += QStringLiteral(" >> SQL: ") + sql;
    getLogging()->error(line);
}

void logEmptyField(const QString &operation)
{
    getLogging()->error(QStringLiteral("DbConnection::") + operation
                        + QStringLiteral(" Empty field declaration"));
}

// Column names are trimmed of blanks and control characters at both ends.
QString trimmedName(const QString &name)
{
    // The two ends move towards each other and stop when they meet, so a name of blanks only gives
    // an empty string, which callers treat as a missing column. Codes up to 32 are cut: a tab,
    // then "ID", then a blank becomes "ID".
    qsizetype begin = 0;
    qsizetype end = name.size();
    while (begin < end && name.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && name.at(end - 1).unicode() <= 32)
        --end;
    return name.mid(begin, end - begin);
}

// Names go into the statement text; only plain SQL names are accepted, always quoted.
bool isPlainName(const QString &name)
{
    // The pattern is compiled once and kept for later calls. It refuses an empty name, a leading
    // digit, inner blanks and quotes: "ID_ODBIORCY2" passes, "2ID" and "ID X" do not.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    return plain.match(name).hasMatch();
}

// Table names read from the system tables are not checked by isPlainName, so an inner quote is
// doubled here: A"B becomes "A""B". Quoted names are case-sensitive in Firebird, so a column must
// be passed exactly as the schema stores it.
QString quoted(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\""))
           + QLatin1Char('"');
}

fb::TransactionOptions writeOptions()
{
    // Used by renameSteps only. The limited lock wait turns a row held elsewhere into an
    // fb::Error, and that error is what makes the whole rename roll back.
    fb::TransactionOptions options = fb::TransactionOptions::readCommitted(false);
    options.lockTimeout = kLockTimeoutSeconds;
    return options;
}

// For the searches that open a transaction of their own. They never commit it: it ends when it
// goes out of scope, which loses nothing because it is read-only.
fb::TransactionOptions readOptions()
{
    fb::TransactionOptions options = fb::TransactionOptions::readCommitted(true);
    options.readOnly = true;
    return options;
}

// The table search inside a running transaction; throws fb::Error.
QStringList findTables(fb::Attachment &db, fb::Transaction &tx, const QStringList &columns)
{
    // R1 stands for the first column, and each further column joins the same system table once
    // more, so a table is returned only when it has all the columns. For {A, B, C} the aliases are
    // R1, R2 and R3; for a single column no join is added. The list must not be empty, since its
    // first element is always read.
    QString sql = QStringLiteral("SELECT DISTINCT R1.RDB$RELATION_NAME AS TABLE_NAME "
                                 "FROM RDB$RELATION_FIELDS R1 "
                                 "JOIN RDB$RELATIONS T ON T.RDB$RELATION_NAME = "
                                 "R1.RDB$RELATION_NAME");
    for (int i = 1; i < columns.size(); ++i)
        sql += QStringLiteral(" JOIN RDB$RELATION_FIELDS R%1 ON R%1.RDB$RELATION_NAME = "
                              "R1.RDB$RELATION_NAME AND R%1.RDB$FIELD_NAME = ?")
                   .arg(i + 1);
    // A view column made from an expression has no view context; the relation itself
    // tells views and system tables apart.
    sql += QStringLiteral(" WHERE R1.RDB$FIELD_NAME = ? AND R1.RDB$VIEW_CONTEXT IS NULL "
                          "AND T.RDB$VIEW_BLR IS NULL AND COALESCE(T.RDB$SYSTEM_FLAG, 0) = 0");
    // Parameters are bound in the order of their marks in the text, not in the order of the list:
    // the joins stand before the WHERE, so columns 1 and up come first and column 0 last. For {A,
    // B, C} the bound order is B, C, A.
    fb::Statement statement(db, tx, sql);
    int p = 0;
    for (int i = 1; i < columns.size(); ++i)
        statement.bind(p++, columns.at(i));
    statement.bind(p, columns.at(0));
    QStringList tables;
    auto cursor = statement.openCursor();
    // The system tables hold names in fixed-length columns padded with blanks; untrimmed, the
    // padding would end up inside the quoted table name of the later statements.
    while (cursor->fetch())
        tables << cursor->value(0).toString().trimmed();
    return tables;
}

// The columns for the table search: column1, then column2 and column3 as the rules allow.
QStringList searchColumns(const QString &column1, const QString &column2, const QString &column3)
{
    // The first entry is added even when blank, so the list is never empty and the caller can test
    // its first element. A third column counts only after a second one: ("A", "", "C") gives {A}.
    QStringList columns{trimmedName(column1)};
    const QString second = trimmedName(column2);
    if (!second.isEmpty()) {
        columns << second;
        const QString third = trimmedName(column3);
        if (!third.isEmpty())
            columns << third;
    }
    return columns;
}

// One rename step of renameIdent inside the caller's transaction; throws fb::Error.
void renameStep(fb::Attachment &db, fb::Transaction &tx, const QString &newIdent,
                const QString &archivedIdent, const QString &oldIdent, const QString &mainColumn,
                const QString &secondColumn)
{
    const QString main = trimmedName(mainColumn);
    const QString second = trimmedName(secondColumn);
    // Throwing, rather than skipping the step, makes renameSteps roll back the steps that ran
    // before this one.
    if (main.isEmpty()) {
        logEmptyField(QStringLiteral("updateMainIdent"));
        throw fb::Error(QStringLiteral("empty column"));
    }
    if (!isPlainName(main) || (!second.isEmpty() && !isPlainName(second)))
        throw fb::Error(QStringLiteral("column names not usable: ") + main + QLatin1Char(' ')
                        + second);

    // With a second column given, only tables that have both columns are touched; a blank one
    // widens the step to every table with the main column.
    const QStringList tables
        = findTables(db, tx, second.isEmpty() ? QStringList{main} : QStringList{main, second});
    for (const QString &table : tables) {
        // Equal identifiers need no rewrite of the main column, yet the archiving below still runs
        // for them.
        if (newIdent != oldIdent) {
            const QString sql = QStringLiteral("UPDATE ") + quoted(table) + QStringLiteral(" SET ")
                                + quoted(main) + QStringLiteral(" = ? WHERE ") + quoted(main)
                                + QStringLiteral(" = ?");
            fb::Statement statement(db, tx, sql);
            statement.bind(0, newIdent).bind(1, oldIdent);
            try {
                statement.execute();
            } catch (const fb::Error &e) {
                logError(QStringLiteral("updateMainIdent"), e.message(), sql);
                throw;
            }
        }
        // Must follow the update above, because it finds its rows by the new identifier. With old
        // A, new B and archived A, a row (A, NULL) becomes (B, NULL) and then (B, A). The IS NULL
        // test keeps a value archived by an earlier rename. Rows that already held the new
        // identifier with an empty second column are filled as well.
        if (archivedIdent != newIdent && !second.isEmpty()) {
            const QString sql = QStringLiteral("UPDATE ") + quoted(table) + QStringLiteral(" SET ")
                                + quoted(second) + QStringLiteral(" = ? WHERE ") + quoted(main)
                                + QStringLiteral(" = ? AND ") + quoted(second)
                                + QStringLiteral(" IS NULL");
            fb::Statement statement(db, tx, sql);
            statement.bind(0, archivedIdent).bind(1, newIdent);
            try {
                statement.execute();
            } catch (const fb::Error &e) {
                // Logged here because only this place knows the statement; the rethrow lets
                // renameSteps end the transaction and log the failure under the name of the public
                // operation.
                logError(QStringLiteral("updateSecondaryIdent"), e.message(), sql);
                throw;
            }
        }
    }
}

// A column pair for renameStep. An empty second column means that the main column is renamed and
// nothing is archived.
struct RenameStep
{
    QString mainColumn;
    QString secondColumn;
};

// Runs all steps in a single transaction, so several column pairs change together or not at all.
// Exceptions derived from std::exception end here as a log entry and false.
bool renameSteps(fb::Attachment &db, const QString &operation, const QString &newIdent,
                 const QString &archivedIdent, const QString &oldIdent,
                 const std::vector<RenameStep> &steps)
{
    try {
        fb::Transaction tx(db, writeOptions());
        tx.start();
        for (const RenameStep &step : steps)
            renameStep(db, tx, newIdent, archivedIdent, oldIdent, step.mainColumn,
                       step.secondColumn);
        // Reached only when every step succeeded; an error from the commit itself is handled like
        // one from a step.
        tx.commit();
        return true;
    } catch (const fb::Error &e) {
        // Leaving the scope rolled the transaction back: no table keeps a partial rename.
        logError(operation, e.message());
    } catch (const std::exception &e) {
        logError(operation, QString::fromLocal8Bit(e.what()));
    }
    return false;
}

// True when some table of the list has a row for the condition; true as well when a
// question cannot be answered.
bool existsInTables(fb::Attachment &db, const QString &operation, const QStringList &tables,
                    const QString &condition, const QVariantList &values)
{
    // Declared outside the try so that the handlers can log the statement that was being run. It
    // is still empty when starting the transaction fails.
    QString sql;
    try {
        fb::Transaction tx(db, readOptions());
        tx.start();
        for (const QString &table : tables) {
            // The condition goes into the text as it stands, so callers must quote its column
            // names and supply one value per mark, in order. ROWS 1 is enough because only the
            // existence of a row matters.
            sql = QStringLiteral("SELECT 1 FROM ") + quoted(table) + QStringLiteral(" WHERE ")
                  + condition + QStringLiteral(" ROWS 1");
            fb::Statement statement(db, tx, sql);
            for (int i = 0; i < values.size(); ++i)
                statement.bind(i, values.at(i));
            auto cursor = statement.openCursor();
            if (cursor->fetch())
                return true;
        }
        return false;
    } catch (const fb::Error &e) {
        logError(operation, e.message(), sql);
    } catch (const std::exception &e) {
        logError(operation, QString::fromLocal8Bit(e.what()), sql);
    }
    // An unanswered question counts as "in use", so that a caller does not take an identifier for
    // free because of a failed query.
    return true;
}

} // namespace

// Returns the data module's connection 0, or null after logging the reason. The pointer is
// borrowed: callers must not delete it. Each public overload without an attachment has to decide
// what null means: false for a rename, true for a usage question, an unchanged list for a table
// search.
fb::Attachment *mainConnection(const QString &operation)
{
    TFormDatabase *module = dataModule();
    // A connection lost earlier is attached again at its first use in a user action; a dead
    // handle would fail every later action until another screen happened to reattach.
    if (!ConnectionLoss::ensureAttached()) {
        logError(operation, QStringLiteral("the connection to the database server is lost"));
        return nullptr;
    }
    // Needed besides the reattach check above, since the module pointer may be null and is
    // dereferenced below.
    if (!module || !module->isConnected()) {
        logError(operation, QStringLiteral("no database connection"));
        return nullptr;
    }
    return &module->connection(0);
}

// Appends to the caller's list without clearing it. When the search fails, the error is logged and
// the list stays as it was, so an empty result does not prove that no table matches.
void getTableNamesContainingFields(fb::Attachment &db, QStringList &tables, const QString &column1,
                                   const QString &column2, const QString &column3)
{
    const QStringList columns = searchColumns(column1, column2, column3);
    if (columns.first().isEmpty()) {
        logEmptyField(QStringLiteral("getTableNamesContainingFields"));
        return;
    }
    try {
        fb::Transaction tx(db, readOptions());
        tx.start();
        tables << findTables(db, tx, columns);
    } catch (const fb::Error &e) {
        logError(QStringLiteral("getTableNamesContainingFields"), e.message());
    }
}

void getTableNamesContainingFields(QStringList &tables, const QString &column1,
                                   const QString &column2, const QString &column3)
{
    if (fb::Attachment *db = mainConnection(QStringLiteral("getTableNamesContainingFields")))
        getTableNamesContainingFields(*db, tables, column1, column2, column3);
}

QStringList getTableNamesContainingFields(const QString &column1, const QString &column2,
                                          const QString &column3)
{
    QStringList tables;
    getTableNamesContainingFields(tables, column1, column2, column3);
    return tables;
}

bool renameIdent(fb::Attachment &db, const QString &newIdent, const QString &archivedIdent,
                 const QString &oldIdent, const QString &mainColumn, const QString &secondColumn)
{
    return renameSteps(db, QStringLiteral("renameIdent"), newIdent, archivedIdent, oldIdent,
                       {{mainColumn, secondColumn}});
}

bool renameIdent(const QString &newIdent, const QString &archivedIdent, const QString &oldIdent,
                 const QString &mainColumn, const QString &secondColumn)
{
    fb::Attachment *db = mainConnection(QStringLiteral("renameIdent"));
    return db && renameIdent(*db, newIdent, archivedIdent, oldIdent, mainColumn, secondColumn);
}

// Two steps in one transaction: the ID_SPRZEDAWCY pair with archiving, and WYSTAWCA, which has no
// second column, in every table that has it. Failure is also shown to the user.
bool renameVendorIdent(fb::Attachment &db, const QString &newIdent, const QString &archivedIdent,
                       const QString &oldIdent)
{
    const bool ok
        = renameSteps(db, QStringLiteral("renameVendorIdent"), newIdent, archivedIdent, oldIdent,
                      {{QStringLiteral("ID_SPRZEDAWCY"), QStringLiteral("ID_SPRZEDAWCY2")},
                       {QStringLiteral("WYSTAWCA"), QString()}});
    if (!ok)
        showNumberedMessage(65);
    return ok;
}

bool renameVendorIdent(const QString &newIdent, const QString &archivedIdent,
                       const QString &oldIdent)
{
    fb::Attachment *db = mainConnection(QStringLiteral("renameVendorIdent"));
    // The overload below is not reached without a connection, so the message is shown here;
    // otherwise it shows the message itself, and the user sees it once either way.
    if (!db) {
        showNumberedMessage(65);
        return false;
    }
    return renameVendorIdent(*db, newIdent, archivedIdent, oldIdent);
}

// Both column pairs are renamed in one transaction, so a table cannot end up with its
// ID_KONTRAHENTA changed while an ID_ODBIORCY elsewhere still has the old value.
bool renamePurchaserIdent(fb::Attachment &db, const QString &newIdent, const QString &archivedIdent,
                          const QString &oldIdent)
{
    const bool ok
        = renameSteps(db, QStringLiteral("renamePurchaserIdent"), newIdent, archivedIdent, oldIdent,
                      {{QStringLiteral("ID_KONTRAHENTA"), QStringLiteral("ID_KONTRAHENTA2")},
                       {QStringLiteral("ID_ODBIORCY"), QStringLiteral("ID_ODBIORCY2")}});
    if (!ok)
        showNumberedMessage(65);
    return ok;
}

bool renamePurchaserIdent(const QString &newIdent, const QString &archivedIdent,
                          const QString &oldIdent)
{
    fb::Attachment *db = mainConnection(QStringLiteral("renamePurchaserIdent"));
    if (!db) {
        showNumberedMessage(65);
        return false;
    }
    return renamePurchaserIdent(*db, newIdent, archivedIdent, oldIdent);
}

bool isIdentUsed(fb::Attachment &db, const QString &value, const QString &column)
{
    const QString name = trimmedName(column);
    if (name.isEmpty() || !isPlainName(name)) {
        logEmptyField(QStringLiteral("isIdentUsed"));
        return true;
    }
    // Kept outside the try because the search transaction ends with that block; existsInTables
    // then opens its own transaction for the rows.
    QStringList tables;
    try {
        fb::Transaction tx(db, readOptions());
        tx.start();
        tables = findTables(db, tx, {name});
    } catch (const fb::Error &e) {
        logError(QStringLiteral("isIdentUsed"), e.message());
        return true;
    }
    return existsInTables(db, QStringLiteral("isEntryExistsInTables"), tables,
                          quoted(name) + QStringLiteral(" = ?"), {value});
}

bool isIdentUsed(const QString &value, const QString &column)
{
    fb::Attachment *db = mainConnection(QStringLiteral("isIdentUsed"));
    return !db || isIdentUsed(*db, value, column);
}

// Tells whether a table with both columns refers to the value. The second column, once filled,
// overrides the main one when effectiveOnly is set; otherwise a match in either column counts.
bool isIdentUsed(fb::Attachment &db, const QString &value, bool effectiveOnly,
                 const QString &mainColumn, const QString &secondColumn)
{
    const QString main = trimmedName(mainColumn);
    const QString second = trimmedName(secondColumn);
    if (main.isEmpty() || second.isEmpty() || !isPlainName(main) || !isPlainName(second)) {
        logEmptyField(QStringLiteral("isIdentUsed"));
        return true;
    }
    QStringList tables;
    try {
        fb::Transaction tx(db, readOptions());
        tx.start();
        tables = findTables(db, tx, {main, second});
    } catch (const fb::Error &e) {
        logError(QStringLiteral("isIdentUsed"), e.message());
        return true;
    }
    // For a row (B, A) the effective form matches A but not B, because the filled second column
    // takes the row out of the first branch; the other form matches both. A row (B, NULL) matches
    // B in either form. Both forms have exactly two marks, so the value is passed twice.
    QString condition;
    if (effectiveOnly)
        condition = QStringLiteral("(") + quoted(main) + QStringLiteral(" = ? AND ")
                    + quoted(second) + QStringLiteral(" IS NULL) OR ") + quoted(second)
                    + QStringLiteral(" = ?");
    else
        condition = QStringLiteral("(") + quoted(main) + QStringLiteral(" = ? OR ") + quoted(second)
                    + QStringLiteral(" = ?)");
    return existsInTables(db, QStringLiteral("isEntryExistsInTables"), tables, condition,
                          {value, value});
}

bool isIdentUsed(const QString &value, bool effectiveOnly, const QString &mainColumn,
                 const QString &secondColumn)
{
    fb::Attachment *db = mainConnection(QStringLiteral("isIdentUsed"));
    return !db || isIdentUsed(*db, value, effectiveOnly, mainColumn, secondColumn);
}

bool isVendorIdentUsed(fb::Attachment &db, const QString &value, bool effectiveOnly)
{
    return isIdentUsed(db, value, effectiveOnly, QStringLiteral("ID_SPRZEDAWCY"),
                       QStringLiteral("ID_SPRZEDAWCY2"));
}

bool isVendorIdentUsed(const QString &value, bool effectiveOnly)
{
    fb::Attachment *db = mainConnection(QStringLiteral("isVendorIdentUsed"));
    return !db || isVendorIdentUsed(*db, value, effectiveOnly);
}

// The second pair is queried only when the first gives no match. An error in the first already
// counts as used and ends the check there.
bool isPurchaserIdentUsed(fb::Attachment &db, const QString &value, bool effectiveOnly)
{
    return isIdentUsed(db, value, effectiveOnly, QStringLiteral("ID_KONTRAHENTA"),
                       QStringLiteral("ID_KONTRAHENTA2"))
           || isIdentUsed(db, value, effectiveOnly, QStringLiteral("ID_ODBIORCY"),
                          QStringLiteral("ID_ODBIORCY2"));
}

bool isPurchaserIdentUsed(const QString &value, bool effectiveOnly)
{
    fb::Attachment *db = mainConnection(QStringLiteral("isPurchaserIdentUsed"));
    return !db || isPurchaserIdentUsed(*db, value, effectiveOnly);
}

bool isImageUsed(fb::Attachment &db, int imageNumber)
{
    const QString value = QString::number(imageNumber);
    // The columns are asked one at a time because a search for all four together would return only
    // tables that have every one of them. The number is bound as text, 7 as "7".
    for (const char *column : {"COMMENT_IMG", "LOGO_IMG", "SIGNATURE_IMG", "BACKGROUND_IMG"}) {
        if (isIdentUsed(db, value, QString::fromLatin1(column)))
            return true;
    }
    return false;
}

bool isImageUsed(int imageNumber)
{
    fb::Attachment *db = mainConnection(QStringLiteral("isImageUsed"));
    return !db || isImageUsed(*db, imageNumber);
}

namespace {

// Whether a table with both columns of a pair (one column: every table with it) names the
// value in either, in the caller's transaction; throws fb::Error.
bool isMentionedInTransaction(fb::Attachment &db, fb::Transaction &tx, const QString &value,
                              const QStringList &pair)
{
    // The column names are put into the statement without the isPlainName check, so pass literals
    // only, and one or two of them. Changes the caller made earlier in the same transaction are
    // visible to these queries.
    for (const QString &table : findTables(db, tx, pair)) {
        QString condition = quoted(pair.at(0)) + QStringLiteral(" = ?");
        if (pair.size() > 1)
            condition += QStringLiteral(" OR ") + quoted(pair.at(1)) + QStringLiteral(" = ?");
        fb::Statement statement(db, tx,
                                QStringLiteral("SELECT 1 FROM ") + quoted(table)
                                    + QStringLiteral(" WHERE ") + condition
                                    + QStringLiteral(" ROWS 1"));
        statement.bind(0, value);
        // The second mark exists only when the pair has two columns; binding it for a single
        // column would address a parameter the statement does not have.
        if (pair.size() > 1)
            statement.bind(1, value);
        auto cursor = statement.openCursor();
        if (cursor->fetch())
            return true;
    }
    return false;
}

} // namespace

namespace {

// Accounting notes name their issuer and customer in columns of their own: a note is a stored
// document as an invoice is, and a record it names is only hidden.
bool isNamedByANote(fb::Attachment &db, fb::Transaction &tx, const QString &column,
                    const QString &value)
{
    // The column name goes in unquoted and unchecked, so it must be a literal from this code. The
    // table is named directly rather than searched for, so the query fails in a database without
    // it.
    fb::Statement statement(db, tx,
                            QStringLiteral("SELECT 1 FROM NOTYKSG WHERE ") + column
                                + QStringLiteral(" = ? ROWS 1"));
    statement.bind(0, value);
    auto cursor = statement.openCursor();
    return cursor->fetch();
}

} // namespace

// For a check that must share a transaction with the change depending on it. Unlike the overloads
// above, an error is neither logged nor turned into true but reaches the caller as fb::Error. A
// match in either column of the pair counts, as with effectiveOnly off.
bool isVendorIdentUsed(fb::Attachment &db, fb::Transaction &tx, const QString &value)
{
    return isMentionedInTransaction(
               db, tx, value, {QStringLiteral("ID_SPRZEDAWCY"), QStringLiteral("ID_SPRZEDAWCY2")})
           || isNamedByANote(db, tx, QStringLiteral("WYSTAWCA"), value);
}

bool isPurchaserIdentUsed(fb::Attachment &db, fb::Transaction &tx, const QString &value)
{
    // The checks stop at the first match, so the notes table is read only when neither column pair
    // names the value.
    return isMentionedInTransaction(
               db, tx, value, {QStringLiteral("ID_KONTRAHENTA"), QStringLiteral("ID_KONTRAHENTA2")})
           || isMentionedInTransaction(
               db, tx, value, {QStringLiteral("ID_ODBIORCY"), QStringLiteral("ID_ODBIORCY2")})
           || isNamedByANote(db, tx, QStringLiteral("ODBIORCA"), value);
}

bool isImageUsed(fb::Attachment &db, fb::Transaction &tx, int imageNumber)
{
    // Each pass gives a list of one column, so every table with that column is searched, whether
    // or not it has the others.
    for (const char *column : {"COMMENT_IMG", "LOGO_IMG", "SIGNATURE_IMG", "BACKGROUND_IMG"}) {
        if (isMentionedInTransaction(db, tx, QString::number(imageNumber),
                                     {QString::fromLatin1(column)}))
            return true;
    }
    return false;
}

} // namespace DbConnection
