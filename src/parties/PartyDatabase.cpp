/*
 * Runs the SQL of the party records in short transactions and turns the outcome into return values
 * and messages. inTransaction and inReadTransaction pass a work function to run, which commits
 * when it returns and rolls back when it throws. Helpers that take a connection and a transaction
 * belong inside such a function and let errors through, while readRow, readTexts and readExists
 * open a read transaction themselves. Each run resets the shared last failure, so it must be read
 * before any further database call. The later functions support editing on several workstations:
 * lock the row, compare it with what was loaded, and report the result.
 */
#include "PartyDatabase.h"

#include <Attachment.h>
#include <ConnectionLoss.h>
#include <DbConnection.h>
#include <FbError.h>
#include <ILogging.h>
#include <MessageBox.h>
#include <MessageCatalogue.h>
#include <Statement.h>
#include <Transaction.h>
#include <Windows1250.h>

#include <QHash>

#include <exception>

namespace PartyDatabase {

namespace {

// A save waits this long for a row another transaction holds, then fails whole.
constexpr int kLockTimeoutSeconds = 10;
// A locked read meets a row another workstation has just saved this often before it gives up.
constexpr int kLockAttempts = 3;

void logError(const QString &operation, const QString &message)
{
    // Without a logger the message is dropped and the caller's work goes on.
    if (ILogging *log = getLogging())
        log->error(operation + QLatin1Char(' ') + message);
}

fb::TransactionOptions writeOptions()
{
    fb::TransactionOptions options = fb::TransactionOptions::readCommitted(false);
    options.lockTimeout = kLockTimeoutSeconds;
    return options;
}

fb::TransactionOptions readOptions()
{
    // Used for plain lookups; statements that write or lock need inTransaction instead.
    fb::TransactionOptions options = fb::TransactionOptions::readCommitted(true);
    options.readOnly = true;
    return options;
}

// Describes the last run that ended in an fb::Error. It is empty after a success, a missing
// connection or another std::exception, so the bool result, not this value, tells whether the work
// succeeded.
SaveFailure g_lastFailure;

bool run(const QString &operation, const fb::TransactionOptions &options,
         const std::function<void(fb::Attachment &, fb::Transaction &)> &work)
{
    // Cleared even for a read, so a lookup made between a failed save and lastFailure() wipes out
    // the reason for the failure.
    g_lastFailure = SaveFailure();
    fb::Attachment *db = mainConnection(operation);
    if (!db)
        return false;
    try {
        fb::Transaction tx(*db, options);
        tx.start();
        // The work has no return value: to undo what it has done it must throw. A plain return
        // leads to the commit, even if it decided to write nothing.
        work(*db, tx);
        tx.commit();
        return true;
    } catch (const fb::Error &e) {
        // Leaving the scope rolled the transaction back.
        logError(operation, e.message());
        g_lastFailure = saveFailureOf(e, db->databaseName());
        // Told at once: a read's caller may say only that nothing was found.
        ConnectionLoss::note(e);
    } catch (const std::exception &e) {
        // Errors that are not from the database, such as std::invalid_argument for a bad date,
        // also roll back, but only the log gets their text.
        logError(operation, QString::fromUtf8(e.what()));
    }
    return false;
}

void bindAll(fb::Statement &statement, const QVariantList &values)
{
    // Value i goes to the question mark at position i, counted from 0, so the list must follow the
    // order of the marks in the SQL.
    for (int i = 0; i < values.size(); ++i)
        statement.bind(i, values.at(i));
}

RecordRow rowOf(const fb::Cursor &cursor)
{
    RecordRow row;
    for (int i = 0; i < cursor.columnCount(); ++i)
        row.set(cursor.column(i).name, cursor.value(i));
    return row;
}

// Column names come from the program, never from a user; they are quoted as given in
// upper case.
QString quotedName(const QString &name)
{
    // Quotes let a reserved word such as DESC serve as a column name. Quoted names are
    // case-sensitive in Firebird, and names created without quotes are stored in upper case, so
    // "desc" has to become "DESC".
    return QLatin1Char('"') + name.toUpper() + QLatin1Char('"');
}

} // namespace

fb::Attachment *mainConnection(const QString &operation)
{
    return DbConnection::mainConnection(operation);
}

bool inTransaction(const QString &operation,
                   const std::function<void(fb::Attachment &, fb::Transaction &)> &work)
{
    return run(operation, writeOptions(), work);
}

bool inReadTransaction(const QString &operation,
                       const std::function<void(fb::Attachment &, fb::Transaction &)> &work)
{
    return run(operation, readOptions(), work);
}

std::optional<RecordRow> selectRow(fb::Attachment &db, fb::Transaction &tx, const QString &sql,
                                   const QVariantList &values)
{
    fb::Statement statement(db, tx, sql);
    bindAll(statement, values);
    auto cursor = statement.openCursor();
    // Only the first row is used; nullopt means that the query ran and found nothing, since an
    // error is thrown.
    if (!cursor->fetch())
        return std::nullopt;
    RecordRow row = rowOf(*cursor);
    cursor->close();
    return row;
}

std::vector<RecordRow> selectRows(fb::Attachment &db, fb::Transaction &tx, const QString &sql,
                                  const QVariantList &values)
{
    fb::Statement statement(db, tx, sql);
    bindAll(statement, values);
    auto cursor = statement.openCursor();
    std::vector<RecordRow> rows;
    while (cursor->fetch())
        rows.push_back(rowOf(*cursor));
    return rows;
}

std::vector<QStringList> selectTextRows(fb::Attachment &db, fb::Transaction &tx, const QString &sql,
                                        const QVariantList &values)
{
    fb::Statement statement(db, tx, sql);
    bindAll(statement, values);
    auto cursor = statement.openCursor();
    const int columns = cursor->columnCount();
    std::vector<QStringList> rows;
    while (cursor->fetch()) {
        QStringList row;
        row.reserve(columns);
        // A NULL becomes an empty text instead of being skipped, so index i in the list remains
        // column i of the query.
        for (int i = 0; i < columns; ++i)
            row << (cursor->isNull(i) ? QString() : cursor->value(i).toString());
        rows.push_back(std::move(row));
    }
    return rows;
}

QStringList selectTexts(fb::Attachment &db, fb::Transaction &tx, const QString &sql,
                        const QVariantList &values)
{
    fb::Statement statement(db, tx, sql);
    bindAll(statement, values);
    auto cursor = statement.openCursor();
    QStringList texts;
    // Only the first column of the query is read; a NULL there still adds an empty entry, so the
    // list has one text per row.
    while (cursor->fetch())
        texts << (cursor->isNull(0) ? QString() : cursor->value(0).toString());
    return texts;
}

bool exists(fb::Attachment &db, fb::Transaction &tx, const QString &sql, const QVariantList &values)
{
    fb::Statement statement(db, tx, sql);
    bindAll(statement, values);
    auto cursor = statement.openCursor();
    // One fetch answers the question, so the selected value itself is never looked at.
    const bool found = cursor->fetch();
    if (found)
        cursor->close();
    return found;
}

quint64 execute(fb::Attachment &db, fb::Transaction &tx, const QString &sql,
                const QVariantList &values)
{
    fb::Statement statement(db, tx, sql);
    bindAll(statement, values);
    return statement.execute();
}

void insertRow(fb::Attachment &db, fb::Transaction &tx, const QString &table, const RecordRow &row)
{
    QStringList names;
    QStringList marks;
    QVariantList values;
    // Names, marks and values grow in the same loop and therefore stay in step: columns NAME and
    // TYPE give ("NAME","TYPE") VALUES (?,?). The row needs at least one column, or the statement
    // is not valid SQL.
    for (const QString &column : row.columns()) {
        names << quotedName(column);
        marks << QStringLiteral("?");
        values << row.value(column);
    }
    execute(db, tx,
            QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (")
                + names.join(QLatin1Char(',')) + QStringLiteral(") VALUES (")
                + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
            values);
}

quint64 updateRow(fb::Attachment &db, fb::Transaction &tx, const QString &table,
                  const RecordRow &row, const QString &keyColumn, const QVariant &keyValue)
{
    QStringList sets;
    QVariantList values;
    for (const QString &column : row.columns()) {
        sets << quotedName(column) + QStringLiteral(" = ?");
        values << row.value(column);
    }
    // The key comes last because its question mark, in the WHERE part, follows those of the SET
    // part. If the row also holds the key column, the WHERE still uses keyValue, so a record can
    // be renamed from its old key to a new one.
    values << keyValue;
    return execute(db, tx,
                   QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ")
                       + sets.join(QLatin1Char(',')) + QStringLiteral(" WHERE ")
                       + quotedName(keyColumn) + QStringLiteral(" = ?"),
                   values);
}

std::optional<RecordRow> selectRowForUpdate(fb::Attachment &db, fb::Transaction &tx,
                                            const QString &table, const QString &keyColumn,
                                            const QVariant &keyValue)
{
    const QString sql = QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ")
                        + quotedName(keyColumn) + QStringLiteral(" = ? WITH LOCK");
    // Conflicts on attempts 1 and 2 lead to another read; one on attempt 3 goes to the caller and
    // ends the transaction. Other errors are passed on at once. A missing row is no error and
    // returns nullopt. The lock lasts until the transaction ends, so the comparison and the update
    // must follow in the same one.
    for (int attempt = 1;; ++attempt) {
        try {
            return selectRow(db, tx, sql, {keyValue});
        } catch (const fb::Error &e) {
            // A read-committed lock that waited for another workstation's save fails once
            // that save commits; read again, it sees what that save stored.
            if (!e.isLockConflict() || attempt == kLockAttempts)
                throw;
        }
    }
}

bool holdsLoadedValues(const RecordRow &stored, const RecordRow &loaded, const QStringList &columns)
{
    for (const QString &column : columns) {
        // A column that was not loaded has no earlier value to compare with, so it cannot count as
        // changed.
        if (!loaded.has(column))
            continue;
        const QVariant was = loaded.value(column);
        const QVariant now = stored.value(column);
        // NULL is compared first because QVariant may treat a null text and an empty one as equal.
        // A field loaded as NULL that now holds '' therefore counts as changed, while NULL on both
        // sides does not.
        if (was.isNull() != now.isNull() || (!was.isNull() && was != now))
            return false;
    }
    return true;
}

QString changedMeanwhileText(const QString &recordNoun, const QString &key, Gender gender)
{
    QString text;
    // The Polish verb and pronoun must agree with the noun, so each gender has a whole sentence
    // instead of one assembled from endings.
    switch (gender) {
    case Gender::Masculine:
        text = QStringLiteral("%1 \"%2\" został w tym czasie zmieniony na innym stanowisku. Nic "
                              "nie zostało zapisane: wczytaj go ponownie i wprowadź zmiany "
                              "jeszcze raz.");
        break;
    case Gender::Feminine:
        text = QStringLiteral("%1 \"%2\" została w tym czasie zmieniona na innym stanowisku. Nic "
                              "nie zostało zapisane: wczytaj ją ponownie i wprowadź zmiany "
                              "jeszcze raz.");
        break;
    case Gender::Neuter:
        text = QStringLiteral("%1 \"%2\" zostało w tym czasie zmienione na innym stanowisku. Nic "
                              "nie zostało zapisane: wczytaj je ponownie i wprowadź zmiany "
                              "jeszcze raz.");
        break;
    }
    // The two-argument arg fills both places in one pass, so a key that itself contains "%1" or
    // "%2" is shown as it is.
    return text.arg(recordNoun, key);
}

void refuseChangedMeanwhile(const QString &operation, const QString &text)
{
    logError(operation, text);
    showMessageBox(mtWarning, text);
}

QString deletedMeanwhileText(const QString &recordNoun, const QString &key, Gender gender)
{
    QString text;
    switch (gender) {
    case Gender::Masculine:
        text = QStringLiteral("%1 \"%2\" został w tym czasie usunięty na innym stanowisku. Nic "
                              "nie zostało zapisane.");
        break;
    case Gender::Feminine:
        text = QStringLiteral("%1 \"%2\" została w tym czasie usunięta na innym stanowisku. "
                              "Nic nie zostało zapisane.");
        break;
    case Gender::Neuter:
        text = QStringLiteral("%1 \"%2\" zostało w tym czasie usunięte na innym stanowisku. "
                              "Nic nie zostało zapisane.");
        break;
    }
    return text.arg(recordNoun, key);
}

bool reportEdit(const QString &operation, const EditOutcome &outcome, int takenMessage,
                int missingMessage, const QString &changedText, const QString &deletedText)
{
    // At most one message is shown, and the first matching case wins. The specific findings come
    // before the general failure, so a key already in use is named as such even if the transaction
    // also failed. True is returned only when none of the cases applies.
    if (outcome.taken) {
        showNumberedMessage(takenMessage);
        return false;
    }
    if (outcome.missing) {
        if (deletedText.isEmpty()) {
            showNumberedMessage(missingMessage);
            return false;
        }
        logError(operation, deletedText);
        // The numbered message keeps its own box type and wording; the explanation is added after
        // a blank line.
        const Information information = getMessageInformation(missingMessage, QString());
        showMessageBox(information.first,
                       information.second + QStringLiteral("\n\n") + deletedText);
        return false;
    }
    if (!outcome.ok) {
        // Needs the failure of the edit itself, so no other database call may come between the
        // edit and this report.
        showSaveFailure(lastFailure());
        return false;
    }
    if (outcome.changed) {
        refuseChangedMeanwhile(operation, changedText);
        return false;
    }
    return true;
}

std::optional<RecordRow> readRow(const QString &operation, const QString &sql,
                                 const QVariantList &values)
{
    std::optional<RecordRow> row;
    // The result of the transaction is dropped, so nullopt can mean either no such row or a failed
    // read. A caller that must tell them apart should use inReadTransaction directly.
    inReadTransaction(operation, [&](fb::Attachment &db, fb::Transaction &tx) {
        row = selectRow(db, tx, sql, values);
    });
    return row;
}

QStringList readTexts(const QString &operation, const QString &sql, const QVariantList &values)
{
    QStringList texts;
    inReadTransaction(operation, [&](fb::Attachment &db, fb::Transaction &tx) {
        texts = selectTexts(db, tx, sql, values);
    });
    return texts;
}

bool readExists(const QString &operation, const QString &sql, const QVariantList &values)
{
    // Stays false when the read fails, so false is no proof that the row is absent.
    bool found = false;
    inReadTransaction(operation, [&](fb::Attachment &db, fb::Transaction &tx) {
        found = exists(db, tx, sql, values);
    });
    return found;
}

int columnLength(const QString &table, const QString &column)
{
    // Lengths are kept until the program ends, on the assumption that the schema does not change
    // meanwhile. The key is in upper case, so "images" and "IMAGES" share one entry.
    static QHash<QString, int> cache;
    const QString key = table.toUpper() + QLatin1Char('.') + column.toUpper();
    const auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    int length = 0;
    const auto row
        = readRow(QStringLiteral("PartyDatabase::columnLength"),
                  QStringLiteral("SELECT F.RDB$CHARACTER_LENGTH AS LEN FROM RDB$RELATION_FIELDS R "
                                 "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE "
                                 "WHERE R.RDB$RELATION_NAME = ? AND R.RDB$FIELD_NAME = ?"),
                  {table.toUpper(), column.toUpper()});
    if (row)
        length = row->integer(QStringLiteral("LEN"));
    // A length of 0 means an unknown column, one without text or a failed read. It is not cached,
    // so a passing failure is not remembered and the next call asks again.
    if (length > 0)
        cache.insert(key, length);
    return length;
}

} // namespace PartyDatabase

namespace PartyDatabase {

QString unstorableText(const QString &table, const RecordRow &row,
                       const QHash<QString, QString> &labels)
{
    // Stops at the first problem, so the user is told of one field at a time; an empty result
    // means none was found. The length lookups may open read transactions, which clear
    // lastFailure().
    for (const QString &column : row.columns()) {
        const QVariant value = row.value(column);
        // Numbers, dates and untyped NULLs have no characters to check.
        if (value.typeId() != QMetaType::QString)
            continue;
        const QString name = column.toUpper();
        // A column without a label is shown under its own upper-case name. The keys of labels must
        // be in upper case too, or they are not found.
        const QString label = labels.value(name, name);
        const QString problem = storableTextProblem(QStringLiteral("Pole \"%1\"").arg(label),
                                                    value.toString(), columnLength(table, name));
        if (!problem.isEmpty())
            return problem;
    }
    return QString();
}

SaveFailure lastFailure()
{
    return g_lastFailure;
}

} // namespace PartyDatabase
