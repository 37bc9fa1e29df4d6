/*
 * Gives callers field, row and statement operations on the data module's shared data sets, with
 * many failures turned into a log line and a neutral answer. The static functions attach a lost
 * main connection again, open a table or query and hand out an access object that borrows the data
 * set. Failures caught there go through one logging helper, which also reports a lost connection.
 * A locate in a table narrows it to the matching rows, and the next move widens it again. Data
 * sets are shared by index, so two accesses to the same one move the same cursor.
 */
#include "DataAccess.h"

#include <TextUtilities.h>

#include "ConnectionLoss.h"
#include "SaveFailure.h"
#include "TFormDatabase.h"

#include <Converter.h>
#include <Dataset.h>
#include <FbError.h>
#include <Field.h>
#include <ILogging.h>
#include <MessageCatalogue.h>
#include <NamedSql.h>
#include <StartupError.h>
#include <Statement.h>

#include <QBuffer>
#include <QImage>

#include <cmath>

namespace {

// Falls back to the general log while there is no data module, so a failure before it exists can
// still be written.
ILogging *logger()
{
    return dataModule() ? dataModule()->logging() : getLogging();
}

QString errorText(const std::exception &e)
{
    // A database error carries its text as a QString already; other exceptions give bytes, which
    // are read as UTF-8.
    if (const auto *fbError = dynamic_cast<const fb::Error *>(&e))
        return fbError->message();
    return QString::fromUtf8(e.what());
}

// A failure that is the lost connection to the database server is told as such (once per
// user action), whatever the operation answers its caller.
void noteConnectionLoss(const std::exception &e)
{
    ConnectionLoss::note(e);
}

// The log line is written before the loss is noted, because noting it may open a message box and
// hold the caller until it is closed.
void logError(const char *operation, const std::exception &e)
{
    logger()->error(QString::fromLatin1(operation) + QLatin1Char(' ') + errorText(e));
    noteConnectionLoss(e);
}

// Before the database is used: a connection lost earlier is attached again at the first use
// in a user action. False while it stays lost.
bool mainConnectionUsable()
{
    return ConnectionLoss::ensureAttached();
}

// Turns a missing data set into a database error, so callers with a catch block treat it like a
// failed read. Callers without one (append, edit, refresh, the bookmarks) let it through to their
// own caller.
Dataset *require(Dataset *dataset)
{
    if (!dataset)
        throw fb::Error(QStringLiteral("no data set"));
    return dataset;
}

Field *fieldOf(Dataset *dataset, const QString &name)
{
    return require(dataset)->fieldByName(name);
}

// A table narrowed to the rows of a keyed locate shows all its rows again.
void showWholeTable(Dataset *dataset)
{
    // An open table has to be read again to show its other rows; a closed one only drops the
    // filter and reads everything at its next opening.
    if (dataset->isTable() && !dataset->tableFilter().isEmpty()) {
        if (dataset->isActive())
            dataset->selectRows(QString(), QVariantMap(), false);
        else
            dataset->setTableFilter(QString());
    }
}

// A keyed locate reads only the matching rows, so the row is found through the column's
// index. The first move away from the located row reads the whole table again and stands
// on the same row there, so next and prior walk the whole table as they would from any
// other row.
void widenAroundCurrentRow(Dataset *dataset)
{
    if (!dataset->isTable() || dataset->tableFilter().isEmpty())
        return;
    if (!dataset->isActive()) {
        dataset->setTableFilter(QString());
        return;
    }
    // The key values are copied before the whole table is read, since that read replaces the rows
    // they come from.
    QStringList names;
    QVariantList values;
    if (!dataset->isEmpty()) {
        // The row is found again by its key; a table without one by all its plain values.
        QStringList keys = dataset->keyFields();
        // Without a key the row is described by its non-null stored columns. Calculated fields,
        // memos and blobs are left out of the comparison.
        if (keys.isEmpty()) {
            for (int i = 0; i < dataset->fieldCount(); ++i) {
                const Field *field = dataset->field(i);
                if (!field->isCalculated() && field->type() != FieldType::Memo
                    && field->type() != FieldType::Blob && !field->isNull())
                    keys << field->fieldName();
            }
        }
        for (const QString &key : keys) {
            names << key;
            values << dataset->fieldByName(key)->value();
        }
    }
    // An empty selection leaves no names, so the table is widened without looking for a row. One
    // key is passed as a bare value, several as a list in the order of the names: keys A and B
    // give "A;B" with two values.
    dataset->selectRows(QString(), QVariantMap(), false);
    if (!names.isEmpty())
        dataset->locate(names.join(QLatin1Char(';')),
                        values.size() == 1 ? values.first() : QVariant(values));
}

// Needed where the statement is put inside brackets, as countRows does. Repeated semicolons and
// the blanks between them go too: "SELECT 1 ; ;" becomes "SELECT 1 ;" and then "SELECT 1".
QString withoutTrailingSemicolon(const QString &sql)
{
    QString text = sql.trimmed();
    while (text.endsWith(QLatin1Char(';')))
        text = text.left(text.size() - 1).trimmed();
    return text;
}

// A quote inside the name is doubled, so it cannot end the identifier: a"b becomes "a""b".
// Firebird compares quoted names with regard to letter case, so the name must be given as the
// database stores it.
QString quotedIdentifier(const QString &name)
{
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// Values are matched to names without regard to letter case, so a value given as "id" serves
// ":ID". A name with no value given is bound to an empty QVariant instead of being refused.
void bindNamed(fb::Statement &statement, const fb::NamedSql &named, const QVariantMap &params)
{
    for (int i = 0; i < named.names.size(); ++i) {
        QVariant value;
        for (auto it = params.begin(); it != params.end(); ++it) {
            if (it.key().compare(named.names[i], Qt::CaseInsensitive) == 0)
                value = it.value();
        }
        statement.bind(i, value);
    }
}

// Finds the row through a keyed SELECT, so the server uses the column's index, and
// narrows the shared table to the matching rows in the same query. Nothing moves when no
// row matches.
bool locateInTableByKey(Dataset *dataset, const QString &fieldName, const QString &value,
                        int options)
{
    // The table must not be in the middle of a change, as the selection replaces its rows. The
    // error is caught in locateInternal, which logs it and answers false.
    if (dataset->isEditing())
        throw fb::Error(QStringLiteral("%1: not in browse mode").arg(dataset->objectName()));
    // The name comes from the field, not from the caller, because it is quoted next and must match
    // the stored spelling.
    const QString column = quotedIdentifier(dataset->fieldByName(fieldName)->fieldName());
    const QString param = QStringLiteral(":LOCATE_VALUE");
    const QString text = QStringLiteral("UPPER(CAST(%1 AS VARCHAR(8191)))").arg(param);
    // For a column NAME a partial search gives UPPER("NAME") STARTING WITH
    // UPPER(CAST(:LOCATE_VALUE AS VARCHAR(8191))). An options value that is neither of the two
    // named ones means an exact comparison with the value as given. The value itself travels as a
    // parameter and is never part of the text.
    QString condition;
    if (options == LocateCaseInsensitive)
        condition = QStringLiteral("UPPER(%1) = %2").arg(column, text);
    else if (options == LocatePartial)
        condition = QStringLiteral("UPPER(%1) STARTING WITH %2").arg(column, text);
    else
        condition = QStringLiteral("%1 = %2").arg(column, param);
    return dataset->selectRows(condition, {{QStringLiteral("LOCATE_VALUE"), value}}, true);
}

} // namespace

// The data set is borrowed: this object never deletes it and at most closes it at the end.
DataAccess::DataAccess(Dataset *dataset, bool closeOnDestroy)
    : m_dataset(dataset)
    , m_closeOnDestroy(closeOnDestroy)
{
}

DataAccess::~DataAccess()
{
    if (m_closeOnDestroy && m_dataset) {
        // Closing can fail, and an exception leaving a destructor would end the program, so it
        // stops here.
        try {
            m_dataset->close();
        } catch (const std::exception &e) {
            logError("~DataAccess::DataAccess", e);
        }
    }
}

// The object must have been created with new, as the open functions below do, and must not be
// touched after this call.
void DataAccess::release()
{
    delete this;
}

void DataAccess::append()
{
    require(m_dataset)->append();
}

void DataAccess::edit()
{
    require(m_dataset)->edit();
}

// The caller gets no result: a failed post is logged and shown to the user. A database error is
// explained by its cause, while any other failure gets the general message.
void DataAccess::post()
{
    try {
        require(m_dataset)->post();
    } catch (const fb::Error &e) {
        logError("DataAccess::post", e);
        TFormDatabase *module = dataModule();
        // The database name is asked for only while connected; otherwise the explanation gets an
        // empty one.
        showSaveFailure(saveFailureOf(
            e, module && module->isConnected() ? module->connection(0).databaseName() : QString()));
    } catch (const std::exception &e) {
        logError("DataAccess::post", e);
        showNumberedMessage(65);
    }
}

void DataAccess::deleteRecord()
{
    try {
        require(m_dataset)->deleteRecord();
    } catch (const std::exception &e) {
        // Logging comes before the message on purpose: it marks a lost connection as lost, and the
        // message gate then holds back number 113, which would blame the deletion.
        logError("DataAccess::deleteRecord", e);
        showNumberedMessage(113);
    }
}

// Starts a walk over the whole table, also after a locate that narrowed it. A failure makes eof()
// true, so a loop that follows does not run on a data set that could not be read.
void DataAccess::first()
{
    m_stepFailed = false;
    try {
        showWholeTable(require(m_dataset));
        m_dataset->first();
    } catch (const std::exception &e) {
        m_stepFailed = true;
        logError("DataAccess::first", e);
    }
}

// Does not clear an earlier failure. Once a step has failed, eof() stays true until first, prior,
// last, refresh or locate is called, so a loop of the form "while not eof, next" ends instead of
// repeating the failing step.
void DataAccess::next()
{
    try {
        widenAroundCurrentRow(require(m_dataset));
        m_dataset->next();
    } catch (const std::exception &e) {
        m_stepFailed = true;
        logError("DataAccess::next", e);
    }
}

// The located row is found again in the whole table first, so the step goes to its true neighbour
// and not to the edge of the narrowed selection.
void DataAccess::prior()
{
    m_stepFailed = false;
    try {
        widenAroundCurrentRow(require(m_dataset));
        m_dataset->prior();
    } catch (const std::exception &e) {
        logError("DataAccess::prior", e);
    }
}

// Reads the whole table again if it was narrowed, as the last matching row need not be the last
// row.
void DataAccess::last()
{
    m_stepFailed = false;
    try {
        showWholeTable(require(m_dataset));
        m_dataset->last();
    } catch (const std::exception &e) {
        logError("DataAccess::last", e);
    }
}

// True without a data set and after a failed step, so loops end in both cases.
bool DataAccess::eof()
{
    return !m_dataset || m_stepFailed || m_dataset->eof();
}

// Answers 0 both for no rows and for a failure, a closed data set included; only the log tells
// them apart.
int DataAccess::count()
{
    try {
        Dataset *dataset = require(m_dataset);
        if (!dataset->isActive())
            throw fb::Error(QStringLiteral("%1: the data set is closed").arg(dataset->objectName()));
        // A table is counted by the server instead of reading every row into memory.
        if (dataset->isTable() && !dataset->cachedUpdates() && !dataset->isEditing()) {
            // The filter of a keyed locate plays no part here: with a table of 500 rows narrowed
            // to one, the answer is 500. While changes are cached or a row is being edited the
            // server may not know every row, so the data set counts its own.
            fb::Statement statement(*dataset->attachment(), *dataset->transaction(),
                                    QStringLiteral("SELECT COUNT(*) FROM %1")
                                        .arg(quotedIdentifier(dataset->tableName())));
            auto cursor = statement.openCursor();
            return cursor->fetch() ? cursor->value(0).toInt() : 0;
        }
        return dataset->recordCount();
    } catch (const std::exception &e) {
        logError("DataAccess::count", e);
        return 0;
    }
}

// Asks only whether there is a row, so nothing has to be counted. A closed data set is logged and
// answers false.
bool DataAccess::hasRecords()
{
    try {
        Dataset *dataset = require(m_dataset);
        if (!dataset->isActive())
            throw fb::Error(QStringLiteral("%1: the data set is closed").arg(dataset->objectName()));
        return !dataset->isEmpty();
    } catch (const std::exception &e) {
        logError("DataAccess::count", e);
        return false;
    }
}

// Errors go to the caller here, unlike in the moves above.
void DataAccess::refresh()
{
    m_stepFailed = false;
    require(m_dataset)->refresh();
}

void DataAccess::emptyTable()
{
    try {
        Dataset *dataset = require(m_dataset);
        if (!dataset->isTable()) {
            dataset->open();
            dataset->emptyTable(); // refuses, naming the query
            return;
        }
        // Nothing is read before the rows go: the table is emptied closed and opened once,
        // empty (reading a new document's thousand old items first cost more than the delete).
        dataset->close();
        // The filter of an earlier locate is dropped while the table is closed, so the opening
        // below is not limited to the rows once located.
        dataset->setTableFilter(QString());
        dataset->emptyTable();
        dataset->open();
    } catch (const std::exception &) {
    }
}

// The caller owns the stream, which holds its own copy of the field's bytes and does not follow
// later moves of the data set. Null means the field could not be read.
std::unique_ptr<QIODevice> DataAccess::createBlobStream(const QString &field)
{
    try {
        auto buffer = std::make_unique<QBuffer>();
        // The data must be set before the buffer is opened, as QBuffer ignores setData while open.
        buffer->setData(fieldOf(m_dataset, field)->asBytes());
        buffer->open(QIODevice::ReadOnly);
        return buffer;
    } catch (const std::exception &e) {
        logError("DataAccess::createBlobStream", e);
        return nullptr;
    }
}

bool DataAccess::locate(const QString &field, const QString &value, int options)
{
    m_stepFailed = false;
    return locateInternal(m_dataset, field, value, options);
}

bool DataAccess::isEditing()
{
    return m_dataset && m_dataset->isEditing();
}

void DataAccess::clearField(const QString &field)
{
    try {
        fieldOf(m_dataset, field)->clear();
    } catch (const std::exception &e) {
        logError("DataAccess::clearField", e);
    }
}

// With logErrors off, logError is skipped altogether, and with it the report of a lost connection
// made there. The other getters and setters with this switch do the same.
QString DataAccess::getString(const QString &field, bool logErrors)
{
    try {
        return fieldOf(m_dataset, field)->asString();
    } catch (const std::exception &e) {
        if (logErrors)
            logError("DataAccess::getString", e);
        return QString();
    }
}

int DataAccess::getInt(const QString &field, bool logErrors)
{
    try {
        return fieldOf(m_dataset, field)->asInteger();
    } catch (const std::exception &e) {
        if (logErrors)
            logError("DataAccess::getInt", e);
        return 0;
    }
}

bool DataAccess::getBool(const QString &field, bool logErrors)
{
    try {
        // Only a positive number counts as true: 1 and 2 give true, 0 and -1 give false.
        return fieldOf(m_dataset, field)->asInteger() > 0;
    } catch (const std::exception &e) {
        if (logErrors)
            logError("DataAccess::getBool", e);
        return false;
    }
}

double DataAccess::getDouble(const QString &field, bool logErrors)
{
    try {
        return fieldOf(m_dataset, field)->asFloat();
    } catch (const std::exception &e) {
        if (logErrors)
            logError("DataAccess::getDouble", e);
        return 0.0;
    }
}

// Returns the date as a serial number. An empty field gives 0.0 and a failed read 1.0, so the two
// can be told apart. A pure date is converted as such, and other field types go through the date
// and time conversion.
double DataAccess::getDate(const QString &field)
{
    try {
        Field *f = fieldOf(m_dataset, field);
        if (f->isNull())
            return 0.0;
        if (f->type() == FieldType::Date)
            return dateToSerial(f->asDate());
        return dateTimeToSerial(f->asDateTime());
    } catch (const std::exception &e) {
        logError("DataAccess::getDate", e);
        return 1.0;
    }
}

void DataAccess::setString(const QString &field, const QString &value, bool trim, bool logErrors)
{
    try {
        QString text = value;
        if (trim) {
            text = trimControlCharacters(text);
        }
        fieldOf(m_dataset, field)->setValue(text);
    } catch (const std::exception &e) {
        if (logErrors)
            logError("DataAccess::setString", e);
    }
}

void DataAccess::setInt(const QString &field, int value, bool logErrors)
{
    try {
        fieldOf(m_dataset, field)->setValue(value);
    } catch (const std::exception &e) {
        if (logErrors)
            logError("DataAccess::setInt", e);
    }
}

// Stores 1 or 0, which getBool reads back as true and false.
void DataAccess::setBool(const QString &field, bool value)
{
    try {
        fieldOf(m_dataset, field)->setValue(value ? 1 : 0);
    } catch (const std::exception &e) {
        logError("DataAccess::setBool", e);
    }
}

void DataAccess::setLargeInt(const QString &field, double value)
{
    try {
        // The fraction is cut toward zero, so 12.9 is stored as 12 and -12.9 as -12. The value
        // must fit a 64-bit integer, and a double holds whole numbers exactly only up to 2 to the
        // power of 53.
        fieldOf(m_dataset, field)->setValue(qint64(std::trunc(value)));
    } catch (const std::exception &e) {
        logError("DataAccess::setLargeInt", e);
    }
}

void DataAccess::setDouble(const QString &field, double value)
{
    try {
        fieldOf(m_dataset, field)->setValue(value);
    } catch (const std::exception &e) {
        logError("DataAccess::setDouble", e);
    }
}

void DataAccess::setDate(const QString &field, double serial)
{
    try {
        Field *f = fieldOf(m_dataset, field);
        // The value is converted to the field's own kind, so a date column gets no time part.
        if (f->type() == FieldType::Date)
            f->setValue(serialToDate(serial));
        else
            f->setValue(serialToDateTime(serial));
    } catch (const std::exception &e) {
        logError("DataAccess::setDate", e);
    }
}

// The picture is encoded as PNG in memory, whatever it was loaded from. A null picture leaves the
// field unchanged and is not logged.
void DataAccess::setImage(const QString &field, const QImage *picture)
{
    if (!picture)
        return;
    try {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture->save(&buffer, "PNG");
        fieldOf(m_dataset, field)->setValue(bytes);
    } catch (const std::exception &e) {
        logError("DataAccess::setImage", e);
    }
}

void DataAccess::setImage(const QString &field, QIODevice *stream)
{
    // Stores the bytes as they come, without converting them, from the stream's current position
    // to its end. A null stream is logged as a failure, unlike a null picture.
    try {
        if (!stream)
            throw fb::Error(QStringLiteral("no stream"));
        fieldOf(m_dataset, field)->setValue(stream->readAll());
    } catch (const std::exception &e) {
        logError("DataAccess::setImage", e);
    }
}

// There is one bookmark per access object: saving again replaces the former one. Errors of both
// bookmark calls reach the caller.
void DataAccess::saveBookmark()
{
    m_bookmark = require(m_dataset)->bookmark();
}

void DataAccess::gotoBookmark()
{
    require(m_dataset)->gotoBookmark(m_bookmark);
}

// ---- Static operations ------------------------------------------------------

DataAccessI::Ptr DataAccessI::openTableAccess(TableIndex index, bool closeOnDestroy)
{
    // Has to come before the table is fetched and tested for being open, since attaching again
    // closes the data sets of the main connection. The answer is not used: the caller gets an
    // access even while the connection is lost or the opening fails, and null only when there is
    // no such table.
    mainConnectionUsable();
    Dataset *table = getDatabaseTable(index);
    if (!table)
        return nullptr;
    if (!table->isActive() && isDatabaseReady()) {
        try {
            table->open();
        } catch (const std::exception &e) {
            logError("DataAccessI::openTableAccess", e);
        }
    }
    return Ptr(new DataAccess(table, closeOnDestroy));
}

DataAccessI::Ptr DataAccessI::openItemsTableAccess(TableIndex kind)
{
    mainConnectionUsable();
    Dataset *table = getDatabaseItemsTable(kind);
    if (!table)
        return nullptr;
    if (!table->isActive() && isDatabaseReady()) {
        try {
            table->open();
        } catch (const std::exception &e) {
            logError("DataAccessI::openItemsTableAccess", e);
        }
    }
    // The items table is closed when this access goes, with no choice for the caller.
    return Ptr(new DataAccess(table, true));
}

DataAccessI::Ptr DataAccessI::openQueryAccess(TableIndex index, const QString &sql,
                                              bool closeOnDestroy, const QVariantMap &params)
{
    // An empty statement means the query as it stands: it is wrapped without being run or opened.
    // With a statement, null comes back when the connection is lost, the database is not ready or
    // the query fails, so callers must test the result.
    if (!sql.isEmpty()) {
        if (!mainConnectionUsable() || !isDatabaseReady() || !openQuery(index, sql, params))
            return nullptr;
    }
    Dataset *query = getDatabaseQuery(index);
    if (!query)
        return nullptr;
    return Ptr(new DataAccess(query, closeOnDestroy));
}

bool DataAccessI::openQuery(TableIndex index, const QString &sql, const QVariantMap &params)
{
    mainConnectionUsable();
    try {
        Dataset *query = getDatabaseQuery(index);
        if (!query)
            throw fb::Error(QStringLiteral("no query for index %1").arg(index));
        // A list whose server is away keeps the rows it shows.
        query->checkConnection();
        // The order matters: the connection is checked before the old rows are given up, and the
        // old parameters are cleared so that none carries over into the new statement.
        query->close();
        query->clearParams();
        query->setSql(sql);
        for (auto it = params.begin(); it != params.end(); ++it)
            query->setParam(it.key(), it.value());
        query->open();
        query->first();
        return true;
    } catch (const std::exception &e) {
        // The statement is logged as written, with its parameter names but not their values.
        logger()->error(QStringLiteral("DataAccessI::openQuery ") + errorText(e)
                        + QStringLiteral(" >> SQL: ") + sql);
        noteConnectionLoss(e);
        return false;
    }
}

// Runs a statement that returns no rows to the caller. It is executed in the main transaction and
// not committed by this function itself, and the shared Dynamic query is closed first, so rows
// still being read from it are gone.
bool DataAccessI::useDynamic(const QString &sql, bool reconnectAfter, bool logAsError,
                             const QVariantMap &params)
{
    mainConnectionUsable();
    try {
        TFormDatabase *module = dataModule();
        if (!module)
            throw fb::Error(QStringLiteral("no data module"));
        if (Dataset *dynamicQuery = module->getQuery(TableIndexes::Dynamic))
            dynamicQuery->close();
        fb::Transaction &transaction = module->transaction(0);
        if (!transaction.isActive())
            transaction.start();
        // PSQL bodies use ":name" for their own variables: only statements given values
        // have their parameters translated.
        const QString text = withoutTrailingSemicolon(sql);
        if (params.isEmpty()) {
            fb::Statement statement(module->connection(0), transaction, text);
            statement.execute();
        } else {
            const fb::NamedSql named = fb::NamedSql::parse(text);
            fb::Statement statement(module->connection(0), transaction, named.sql);
            bindNamed(statement, named, params);
            statement.execute();
        }
        // Still inside the try block: if reconnecting fails the answer is false, although the
        // statement was executed.
        if (reconnectAfter)
            module->reconnect();
        return true;
    } catch (const std::exception &e) {
        const QString line = QStringLiteral("DataAccessI::useDynamic ") + errorText(e)
                             + QStringLiteral(" >> SQL: ") + sql;
        // The switch changes only the log level; the lost connection is noted and false returned
        // either way.
        if (logAsError)
            logger()->error(line);
        else
            logger()->debug(line);
        noteConnectionLoss(e);
        return false;
    }
}

// Uses the shared Dynamic query, which is closed again on return. Do not call it while walking
// another access to that query, whose rows it would replace. A failed query also answers false.
bool DataAccessI::exists(const QString &sql, const QVariantMap &params)
{
    Ptr cursor = openQueryAccess(TableIndexes::Dynamic, sql, true, params);
    return cursor && cursor->hasRecords();
}

int DataAccessI::countRows(const QString &sql, const QVariantMap &params)
{
    TFormDatabase *module = dataModule();
    if (!module || !mainConnectionUsable() || !isDatabaseReady())
        return 0;
    // The server counts the rows of the statement; only a statement that cannot stand in a
    // derived table (an unnamed expression column) is counted by reading it.
    try {
        fb::Transaction &transaction = module->transaction(0);
        if (!transaction.isActive())
            transaction.start();
        // "SELECT ID FROM T;" becomes "SELECT COUNT(*) FROM (SELECT ID FROM T) COUNTED_ROWS". The
        // semicolon has to go, as it would end the statement inside the brackets.
        const fb::NamedSql named = fb::NamedSql::parse(
            QStringLiteral("SELECT COUNT(*) FROM (%1) COUNTED_ROWS").arg(withoutTrailingSemicolon(sql)));
        fb::Statement statement(module->connection(0), transaction, named.sql);
        bindNamed(statement, named, params);
        auto cursor = statement.openCursor();
        return cursor->fetch() ? cursor->value(0).toInt() : 0;
    } catch (const std::exception &e) {
        // With the connection gone a second attempt would meet the same failure, so only other
        // errors go on to counting by reading.
        if (ConnectionLoss::note(e))
            return 0;
    }
    Ptr cursor = openQueryAccess(TableIndexes::Dynamic, sql, true, params);
    if (!cursor)
        return 0;
    // Moving to the last row first makes the query read to its end, so the count that follows
    // covers all rows.
    cursor->last();
    return cursor->count();
}

// Runs the query again with the statement and parameters it already has. A missing query or a
// failed opening is thrown to the caller.
void DataAccessI::reopenQuery(TableIndex index)
{
    Dataset *query = require(getDatabaseQuery(index));
    query->close();
    query->open();
}

void DataAccessI::reopenTable(TableIndex index)
{
    Dataset *table = require(getDatabaseTable(index));
    table->close();
    table->open();
}

bool DataAccessI::locateInTable(TableIndex index, const QString &field, const QString &value,
                                int options)
{
    return locateInternal(getDatabaseTable(index), field, value, options);
}

bool DataAccessI::locateInQuery(TableIndex index, const QString &field, const QString &value,
                                int options)
{
    // The list's grid and scroll handler see only the row finally reached.
    detachListQuery(index);
    const bool found = locateInternal(getDatabaseQuery(index), field, value, options);
    // Reached after a failed lookup too, since locateInternal catches those errors and answers
    // false; the list must not stay detached from its query.
    attachListQuery(index);
    return found;
}

bool DataAccessI::locateInternal(Dataset *dataset, const QString &field, const QString &value,
                                 int options)
{
    // An empty value matches nothing and is answered before the database is touched, so the
    // current row stays.
    if (value.isEmpty())
        return false;
    mainConnectionUsable();
    try {
        require(dataset);
        if (!dataset->isActive())
            dataset->open();
        // Cached changes exist only in the data set, so such a table is searched there, as a query
        // is, and not through the server.
        if (dataset->isTable() && !dataset->cachedUpdates())
            return locateInTableByKey(dataset, field, value, options);
        // The rows are read again first, so the search sees what has been written since the query
        // was opened.
        dataset->refresh();
        LocateOptions locateOptions;
        // A partial search ignores letter case here as well, in line with the keyed search of
        // tables, which compares in upper case.
        locateOptions.caseInsensitive = options == LocateCaseInsensitive || options == LocatePartial;
        locateOptions.partialKey = options == LocatePartial;
        return dataset->locate(field, value, locateOptions);
    } catch (const std::exception &e) {
        logError("locateInternal", e);
        return false;
    }
}

QString DataAccessI::itemsTableName(TableIndex kind)
{
    Dataset *table = getDatabaseItemsTable(kind);
    return table ? table->tableName() : QString();
}

void DataAccessI::commitDatabase(int which)
{
    // A commit with any number but 1 first gives a lost main connection the chance to be attached
    // again; number 1 goes straight to the module.
    if (which != 1)
        mainConnectionUsable();
    if (TFormDatabase *module = dataModule())
        module->commitConnection(which);
}

int DataAccessI::readSchemaVersion()
{
    // Without a data module the answer is -1.
    return dataModule() ? dataModule()->readSchemaVersion() : -1;
}

bool DataAccessI::connect(const QString &server, const QString &path)
{
    return dataModule() && dataModule()->connect(server, path);
}

void DataAccessI::disconnect(bool commit)
{
    if (dataModule())
        dataModule()->disconnectDatabase(commit);
}

void DataAccessI::reconnect()
{
    if (!dataModule())
        return;
    // A failure is logged and not passed on, so a caller that depends on the result has to check
    // the connection afterwards.
    try {
        dataModule()->reconnect();
    } catch (const std::exception &e) {
        logError("DataAccessI::reconnect", e);
    }
}

QString DataAccessI::getDatabasePath()
{
    return dataModule() ? dataModule()->getDatabasePath() : QString();
}

QString DataAccessI::getServerName()
{
    return dataModule() ? dataModule()->getServerName() : QString();
}

bool DataAccessI::isConnected()
{
    // Passes on the module's own state; whether the server still answers is found out by the ping
    // in ConnectionLoss::serverAnswers.
    return dataModule() && dataModule()->isConnected();
}
