/*
 * Keeps the result of one table or query in memory as rows with a current position, and writes
 * changed rows back by generated or given SQL. open() starts the cursor and builds the fields;
 * fetchBatch then reads further rows as moves and searches need them, and a null m_cursor means
 * there are no more. post() writes the edited row at once or, with cached updates, leaves it
 * marked for applyUpdates. Moves and searches pass checkBrowseMode first, which may post. close()
 * drops rows and unsaved changes, and nothing here commits the transaction.
 */
#include "Dataset.h"

#include <Attachment.h>
#include <FbError.h>
#include <NamedSql.h>
#include <Statement.h>
#include <Transaction.h>

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The primary key and the computed columns of every table of one connection, read with one
// statement for all tables: the data module opens some thirty tables at every start, and
// two statements per table cost a prepare each in the engine. Kept until the connection is
// closed or opened again or runs a DDL statement (its schema generation); a table the
// reading did not see (made since through another connection) has it read again.
struct TableInfo
{
    QStringList keyFields;
    QStringList computedFields;
};

// The relations set also names tables that have neither a key nor a computed column and so get no
// entry in tables. Without it such a table would look unread and cause a new reading each time.
// The weak pointer does not keep a closed connection's state alive.
struct ConnectionTables
{
    std::weak_ptr<fb::detail::AttachmentState> connection;
    quint64 generation = 0;
    QSet<QString> relations;
    QHash<QString, TableInfo> tables;
};

// One list for the whole process, so data sets on the same connection share one reading.
std::vector<ConnectionTables> &connectionTables()
{
    static std::vector<ConnectionTables> cached;
    return cached;
}

// One statement returns three kinds of rows: R names a relation, K a primary key column, C a
// computed column. Sorting by position within a table keeps keyFields in the order of the key. The
// trimming matters because the system tables pad their names with blanks, and a padded name would
// never match a lookup.
ConnectionTables readConnectionTables(fb::Attachment &attachment, fb::Transaction &transaction)
{
    ConnectionTables read;
    read.connection = attachment.state();
    read.generation = attachment.schemaGeneration();
    fb::Statement statement(
        attachment, transaction,
        QStringLiteral(
            "SELECT 'R', TRIM(r.RDB$RELATION_NAME), CAST(NULL AS VARCHAR(63)), 0 "
            "FROM RDB$RELATIONS r "
            "UNION ALL "
            "SELECT 'K', TRIM(c.RDB$RELATION_NAME), TRIM(s.RDB$FIELD_NAME), s.RDB$FIELD_POSITION "
            "FROM RDB$RELATION_CONSTRAINTS c "
            "JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = c.RDB$INDEX_NAME "
            "WHERE c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
            "UNION ALL "
            "SELECT 'C', TRIM(rf.RDB$RELATION_NAME), TRIM(rf.RDB$FIELD_NAME), 0 "
            "FROM RDB$RELATION_FIELDS rf "
            "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
            "WHERE f.RDB$COMPUTED_BLR IS NOT NULL "
            "ORDER BY 1, 2, 4"));
    auto cursor = statement.openCursor();
    while (cursor->fetch()) {
        const QString kind = cursor->value(0).toString();
        const QString relation = cursor->value(1).toString();
        if (kind == QLatin1String("R"))
            read.relations.insert(relation);
        else if (kind == QLatin1String("K"))
            read.tables[relation].keyFields << cursor->value(2).toString();
        else
            read.tables[relation].computedFields << cursor->value(2).toString();
    }
    return read;
}

// Returns a copy, since a later reading may replace or remove the cached entry. A name the
// database does not have gives empty lists, and it causes a new reading at every call because
// relations never contains it.
TableInfo tableInfo(fb::Attachment &attachment, fb::Transaction &transaction, const QString &table)
{
    std::vector<ConnectionTables> &cached = connectionTables();
    // Entries of closed connections go; so a new connection never meets an old one's entry.
    std::erase_if(cached, [](const ConnectionTables &c) { return c.connection.expired(); });
    auto entry = std::find_if(cached.begin(), cached.end(), [&](const ConnectionTables &c) {
        return c.connection.lock() == attachment.state();
    });
    if (entry == cached.end() || entry->generation != attachment.schemaGeneration()
        || !entry->relations.contains(table)) {
        ConnectionTables read = readConnectionTables(attachment, transaction);
        if (entry == cached.end())
            entry = cached.insert(cached.end(), std::move(read));
        else
            *entry = std::move(read);
    }
    return entry->tables.value(table);
}

// Identifiers made by code are quoted, so columns named like keywords ("DESC") work.
QString quoted(const QString &identifier)
{
    // A quote inside the name is doubled, so A"B becomes "A""B". Quoting also makes upper and
    // lower case count, so the name has to be given as the database stores it.
    QString inner = identifier;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// Null equals only null, so a change from null to 0 counts as a change and is written.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a == b;
}

// Integer columns with a negative scale hold decimals: a stored 1234 with scale -2 means 12.34, so
// they become Bcd and not an integer type. Text in character set 1 is treated as bytes. Only
// character columns get a size; a column of an unknown type is read as text.
FieldDef defFromColumn(const fb::ColumnInfo &c)
{
    FieldDef def;
    def.name = c.name;
    def.size = 0;
    switch (c.type) {
    case fb::ColumnType::Char:
    case fb::ColumnType::VarChar:
        def.type = c.charSet == 1 ? FieldType::Bytes : FieldType::String;
        def.size = c.length;
        break;
    case fb::ColumnType::SmallInt:
        def.type = c.scale < 0 ? FieldType::Bcd : FieldType::SmallInt;
        break;
    case fb::ColumnType::Integer:
        def.type = c.scale < 0 ? FieldType::Bcd : FieldType::Integer;
        break;
    case fb::ColumnType::BigInt:
        def.type = c.scale < 0 ? FieldType::Bcd : FieldType::LargeInt;
        break;
    case fb::ColumnType::Float:
    case fb::ColumnType::Double:
        def.type = FieldType::Float;
        break;
    case fb::ColumnType::Date:
        def.type = FieldType::Date;
        break;
    case fb::ColumnType::Time:
        def.type = FieldType::Time;
        break;
    case fb::ColumnType::Timestamp:
        def.type = FieldType::DateTime;
        break;
    case fb::ColumnType::Boolean:
        def.type = FieldType::Boolean;
        break;
    case fb::ColumnType::Blob:
        def.type = c.subType == 1 ? FieldType::Memo : FieldType::Blob;
        break;
    case fb::ColumnType::Other:
        def.type = FieldType::String;
        break;
    }
    return def;
}

// A persistent default such as "szt." or "'szt.'" (quotes are optional).
QVariant defaultValue(const Field &field)
{
    // The quotes are removed only as a pair and only from a text of two characters or more, so a
    // lone quote stays a value of its own.
    QString text = field.def().defaultExpression;
    if (text.size() >= 2 && text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\'')))
        text = text.mid(1, text.size() - 2);
    return Field::parse(field.type(), text, field.fieldName());
}

// One set of hooks serves all data sets. Either hook may be empty, so it is tested before each
// call.
Dataset::ConnectionWatch &connectionWatch()
{
    static Dataset::ConnectionWatch watch;
    return watch;
}

} // namespace

void Dataset::setConnectionWatch(ConnectionWatch watch)
{
    connectionWatch() = std::move(watch);
}

// Lets the hook look at the connection before it is used. The flag says whether a lost connection
// may be attached again, which closes this data set: it is false while a row is edited or cached
// updates wait, because closing would lose them. After a call with true the data set may be
// closed, so code that goes on with a row has to ask isActive() again.
void Dataset::beforeUse()
{
    if (const auto &before = connectionWatch().beforeUse)
        before(*this, !isEditing() && !(m_cachedUpdates && updatesPending()));
}

// Runs the work and passes its result through. A std::exception is first told to the failed hook
// and then thrown on unchanged, so the caller still has to put its own state in order.
template<class Work>
auto Dataset::watched(Work &&work) -> decltype(work())
{
    try {
        return work();
    } catch (const std::exception &e) {
        if (const auto &failed = connectionWatch().failed)
            failed(*this, e);
        throw;
    }
}

Dataset::Dataset(fb::Attachment *attachment, fb::Transaction *transaction, QObject *parent)
    : QObject(parent)
{
    setDatabase(attachment, transaction);
}

Dataset::~Dataset()
{
    // Cursors and statements go before the fields they fill.
    m_cursor.reset();
    m_select.reset();
    m_statements.clear();
}

// Closes first, while the old connection is still set, because the cursor belongs to it. close()
// does nothing on a closed data set, so the prepared statements are cleared here as well; they
// would otherwise stay tied to the old attachment. The signal connection makes the data set close
// itself before its transaction ends. Neither pointer is deleted here.
void Dataset::setDatabase(fb::Attachment *attachment, fb::Transaction *transaction)
{
    close();
    if (m_endConnection)
        disconnect(m_endConnection);
    clearStatements();
    m_tableInfoLoaded = false;
    m_attachment = attachment;
    m_transaction = transaction;
    if (m_transaction)
        m_endConnection = connect(m_transaction, &fb::Transaction::aboutToEnd, this,
                                  &Dataset::transactionEnding);
}

// The name is put in upper case because it is later quoted, and the database stores unquoted names
// that way: " towary " becomes TOWARY. The filter and the SQL text go, since a filter of another
// table would not fit and a data set is either a table or a query.
void Dataset::setTableName(const QString &tableName)
{
    close();
    clearStatements();
    m_tableInfoLoaded = false;
    m_tableName = tableName.trimmed().toUpper();
    m_tableFilter.clear();
    m_sql.clear();
}

void Dataset::setTableFilter(const QString &condition)
{
    close();
    m_tableFilter = condition.trimmed();
}

// Clearing the table name is what turns the data set into a query; selectSql then returns this
// text unchanged.
void Dataset::setSql(const QString &sql)
{
    close();
    m_sql = sql;
    m_tableName.clear();
}

// Names are kept in upper case, so :id and :ID are one parameter. A new value does not touch the
// rows already read; it counts the next time the cursor is opened, by open() or refresh() for
// example.
void Dataset::setParam(const QString &name, const QVariant &value)
{
    m_params.insert(name.toUpper(), value);
}

QVariant Dataset::param(const QString &name) const
{
    return m_params.value(name.toUpper());
}

void Dataset::clearParams()
{
    m_params.clear();
}

void Dataset::setUpdateSql(const UpdateSql &updateSql)
{
    m_updateSql = updateSql;
}

// Fields made from given definitions survive closing and opening, so pointers to them stay usable
// until the next call of this method. Column -1 means not yet tied to a result; buildFields looks
// the column up by name.
void Dataset::setFieldDefs(const QList<FieldDef> &defs)
{
    close();
    m_fieldDefs = defs;
    m_fields.clear();
    for (int i = 0; i < defs.size(); ++i)
        m_fields.push_back(std::make_unique<Field>(this, i, defs[i], -1));
}

// Switching the mode while changes wait is refused, because post() would start writing directly
// while earlier rows still carry a pending status.
void Dataset::setCachedUpdates(bool cached)
{
    if (cached == m_cachedUpdates)
        return;
    if (updatesPending())
        throw fb::Error(QStringLiteral("%1: cached updates are pending").arg(objectName()));
    m_cachedUpdates = cached;
}

void Dataset::setUnidirectional(bool unidirectional)
{
    close();
    m_unidirectional = unidirectional;
}

void Dataset::requireDatabase() const
{
    if (!m_attachment || !m_transaction)
        throw fb::Error(QStringLiteral("%1: no database is assigned").arg(objectName()));
}

void Dataset::checkActive() const
{
    if (m_state == State::Inactive)
        throw fb::Error(QStringLiteral("%1: Cannot perform this operation on a closed dataset")
                            .arg(objectName()));
}

// Ends an edit before the position moves: a changed row is posted, an untouched one is cancelled.
// A caller can therefore meet a write error here, and a new row nobody typed into disappears.
void Dataset::checkBrowseMode()
{
    checkActive();
    if (!isEditing())
        return;
    if (m_modified)
        post();
    else
        cancel();
}

// A query without update statements may still be changed under cached updates. The missing
// statement is then reported only when applyUpdates reaches the row.
void Dataset::checkCanModify() const
{
    if (!isTable() && m_updateSql.isEmpty() && !m_cachedUpdates)
        throw fb::Error(QStringLiteral("%1: Cannot modify a read-only dataset").arg(objectName()));
}

// The generation is stored with the lists, so open() can tell whether a schema change has made
// them outdated.
void Dataset::loadTableInfo()
{
    const TableInfo info = tableInfo(*m_attachment, *m_transaction, m_tableName);
    m_keyFields = info.keyFields;
    m_computedFields = info.computedFields;
    m_tableInfoLoaded = true;
    m_tableInfoGeneration = m_attachment->schemaGeneration();
}

// A table without a primary key is read with RDB$DB_KEY added, which then identifies the row for
// updates and deletes. It has to stay the last column, because buildFields finds it by that place.
QString Dataset::selectSql(const QString &filter) const
{
    if (!isTable())
        return m_sql;
    const QString table = quoted(m_tableName);
    const QString where = filter.isEmpty() ? QString() : QStringLiteral(" WHERE (%1)").arg(filter);
    if (m_keyFields.isEmpty())
        return QStringLiteral("SELECT %1.*, %1.RDB$DB_KEY FROM %1").arg(table) + where;
    return QStringLiteral("SELECT * FROM %1").arg(table) + where;
}

// Ties fields to result columns. Given fields are matched by name, and a missing one is an error;
// without definitions a field is made for each column except the database key. In that case the
// old Field objects are destroyed at each open, so pointers to them must not be kept across it.
void Dataset::buildFields()
{
    const std::vector<fb::ColumnInfo> &columns = m_select->columns();
    m_dbKeyColumn = isTable() && m_keyFields.isEmpty() ? int(columns.size()) - 1 : -1;
    auto columnOf = [&](const QString &name) {
        for (size_t i = 0; i < columns.size(); ++i) {
            if (int(i) != m_dbKeyColumn && columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        }
        return -1;
    };
    if (!m_fieldDefs.isEmpty()) {
        for (auto &field : m_fields) {
            field->m_column = -1;
            if (field->isCalculated())
                continue;
            field->m_column = columnOf(field->fieldName());
            if (field->m_column < 0)
                throw fb::Error(QStringLiteral("%1: Field '%2' not found")
                                    .arg(objectName(), field->fieldName()));
        }
        return;
    }
    m_fields.clear();
    for (size_t i = 0; i < columns.size(); ++i) {
        if (int(i) == m_dbKeyColumn)
            continue;
        FieldDef def = defFromColumn(columns[i]);
        // The database works these columns out itself and would refuse a value, so setFieldValue
        // has to refuse it first.
        if (m_computedFields.contains(def.name))
            def.readOnly = true;
        m_fields.push_back(std::make_unique<Field>(this, int(m_fields.size()), def, int(i)));
    }
}

// Reuses the prepared statement when there is one, so refresh() and first() run the query again
// without preparing it. Parameters are bound anew each time and take their present values. The
// previous cursor has to be gone before this call.
void Dataset::openCursor()
{
    const fb::NamedSql named = fb::NamedSql::parse(selectSql());
    if (!m_select)
        m_select = std::make_unique<fb::Statement>(*m_attachment, *m_transaction, named.sql);
    for (int i = 0; i < named.names.size(); ++i)
        m_select->bind(i, param(named.names[i]));
    m_cursor = m_select->openCursor();
}

// Starts the transaction when none is active and reads only the first row; the rest follows on
// demand. An already open data set is left as it is, even if parameters have changed.
void Dataset::open()
{
    if (isActive())
        return;
    requireDatabase();
    if (!isTable() && m_sql.trimmed().isEmpty())
        throw fb::Error(QStringLiteral("%1: the query has no SQL").arg(objectName()));
    beforeUse();
    if (!m_transaction->isActive())
        watched([this] { m_transaction->start(); });
    Q_EMIT aboutToReset();
    try {
        // The key and computed columns change only with the schema: read them again after
        // a reconnect or a DDL statement, not at every open.
        if (isTable()
            && (!m_tableInfoLoaded || m_tableInfoGeneration != m_attachment->schemaGeneration()))
            loadTableInfo();
        m_select.reset();
        // selectRows compares this number later to learn whether the fields and statements still
        // fit the table.
        m_openGeneration = m_attachment->schemaGeneration();
        openCursor();
        buildFields();
        m_rows.clear();
        m_deleted.clear();
        m_discarded = 0;
        m_state = State::Browse;
        fetchBatch(1);
    } catch (const std::exception &e) {
        // Puts the data set back to closed before anyone hears of the failure. resetDone has to
        // follow aboutToReset on this path too, or listeners would stay in the middle of a reset.
        m_cursor.reset();
        m_select.reset();
        m_rows.clear();
        m_state = State::Inactive;
        Q_EMIT resetDone();
        if (const auto &failed = connectionWatch().failed)
            failed(*this, e);
        throw;
    }
    // An empty result is at its beginning and its end at once, with position -1. Otherwise the end
    // is reported only after a move past the last row.
    m_pos = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    m_modified = false;
    Q_EMIT resetDone();
    Q_EMIT stateChanged();
    Q_EMIT afterOpen();
    if (!m_rows.empty())
        Q_EMIT afterScroll();
    Q_EMIT dataChange(nullptr);
}

// Drops a row being edited and all cached updates without writing or asking, so callers that want
// them kept must post or apply first. The cursor goes before the statement that opened it.
void Dataset::close()
{
    if (!isActive())
        return;
    Q_EMIT aboutToReset();
    m_cursor.reset();
    m_select.reset();
    clearStatements();
    m_rows.clear();
    m_deleted.clear();
    m_pos = -1;
    m_bof = m_eof = true;
    m_discarded = 0;
    m_modified = false;
    m_state = State::Inactive;
    // Given fields outlive the result, so their column numbers are taken back; the next open may
    // find the columns in another order.
    if (!m_fieldDefs.isEmpty()) {
        for (auto &field : m_fields)
            field->m_column = -1;
    }
    Q_EMIT resetDone();
    Q_EMIT stateChanged();
    Q_EMIT afterClose();
}

void Dataset::transactionEnding()
{
    // The cursor dies with the transaction; a data set that could not read on would
    // silently show a part of its rows.
    close();
}

void Dataset::clearStatements()
{
    m_statements.clear();
    m_spareSelects.clear();
}

// The statement leaves the store while it is in use, so no second lookup can get the same one.
// keepSpareSelect puts it back.
std::unique_ptr<fb::Statement> Dataset::takeSelect(const QString &sql)
{
    auto it = m_spareSelects.find(sql);
    if (it == m_spareSelects.end())
        return std::make_unique<fb::Statement>(*m_attachment, *m_transaction, sql);
    std::unique_ptr<fb::Statement> statement = std::move(it->second);
    m_spareSelects.erase(it);
    return statement;
}

void Dataset::keepSpareSelect(std::unique_ptr<fb::Statement> statement)
{
    if (!statement)
        return;
    // Lookups by several columns and options make a handful of texts; a caller that builds
    // conditions from values would otherwise grow the set without end.
    if (m_spareSelects.size() >= 8)
        m_spareSelects.clear();
    const QString sql = statement->sql();
    m_spareSelects[sql] = std::move(statement);
}

// Replaces the rows of the open table by those that meet the condition, reusing prepared
// statements where it can. With onlyWhenFound a search without a result returns false and keeps
// the present rows, filter and parameters. An edit in progress is ended first, and pending cached
// updates are refused because their rows would be lost.
bool Dataset::selectRows(const QString &condition, const QVariantMap &params, bool onlyWhenFound)
{
    requireDatabase();
    if (!isTable())
        throw fb::Error(
            QStringLiteral("%1: only a table reads rows by a condition").arg(objectName()));
    beforeUse();
    if (!isActive())
        open();
    checkBrowseMode();
    if (updatesPending())
        throw fb::Error(QStringLiteral("%1: cached updates are pending").arg(objectName()));
    const QString filter = condition.trimmed();
    const fb::NamedSql named = fb::NamedSql::parse(selectSql(filter));
    // After DDL or a reconnect the prepared statements and fields may no longer fit the
    // table: the lookup is made by a fresh statement and, when it finds rows, the data set
    // opens again with new fields.
    const bool schemaChanged = m_openGeneration != m_attachment->schemaGeneration();
    if (schemaChanged)
        m_spareSelects.clear();
    // The statement behind the open cursor cannot run a second cursor: another one of the
    // same text is prepared then, and the two take turns.
    std::unique_ptr<fb::Statement> select = takeSelect(named.sql);
    // Values given with the call win over stored parameters of the same name. They are stored only
    // once the new rows are taken, so a lookup that finds nothing leaves the old parameters in
    // place.
    auto valueOf = [&](const QString &name) {
        for (auto it = params.begin(); it != params.end(); ++it) {
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                return it.value();
        }
        return param(name);
    };
    for (int i = 0; i < named.names.size(); ++i)
        select->bind(i, valueOf(named.names[i]));
    std::unique_ptr<fb::Cursor> cursor = select->openCursor();
    const bool found = cursor->fetch();
    if (!found && onlyWhenFound) {
        cursor.reset();
        keepSpareSelect(std::move(select));
        return false;
    }
    // The new cursor can be taken over only if the present fields fit its columns. Otherwise the
    // lookup serves just as a test, and a full close and open builds new fields and runs the query
    // again.
    if (schemaChanged || !m_select || select->columns().size() != m_select->columns().size()) {
        cursor.reset();
        select.reset();
        close();
        m_tableFilter = filter;
        for (auto it = params.begin(); it != params.end(); ++it)
            setParam(it.key(), it.value());
        open();
        return !isEmpty();
    }
    // The row is converted before anything is replaced: if a value cannot be converted, the
    // exception leaves the old rows and cursor untouched.
    Row firstRow;
    if (found)
        firstRow = makeRow(*cursor);
    else
        cursor.reset();

    Q_EMIT aboutToReset();
    // The old cursor must end before its statement is stored as a spare, since the next lookup may
    // run that statement. The new cursor already stands behind its first row, so fetchBatch goes
    // on with the second.
    m_cursor.reset();
    keepSpareSelect(std::move(m_select));
    m_select = std::move(select);
    m_cursor = std::move(cursor);
    m_tableFilter = filter;
    for (auto it = params.begin(); it != params.end(); ++it)
        setParam(it.key(), it.value());
    m_rows.clear();
    m_deleted.clear();
    m_discarded = 0;
    if (found)
        m_rows.push_back(std::move(firstRow));
    m_pos = found ? 0 : -1;
    m_bof = true;
    m_eof = !found;
    m_modified = false;
    Q_EMIT resetDone();
    if (found)
        Q_EMIT afterScroll();
    Q_EMIT dataChange(nullptr);
    return found;
}

Field *Dataset::field(int index) const
{
    if (index < 0 || index >= fieldCount())
        throw fb::Error(QStringLiteral("%1: field %2 does not exist").arg(objectName()).arg(index));
    return m_fields[size_t(index)].get();
}

// Ignores case, returns the first match and gives null for an unknown name; fieldByName throws
// instead.
Field *Dataset::findField(const QString &name) const
{
    for (const auto &field : m_fields) {
        if (field->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return field.get();
    }
    return nullptr;
}

Field *Dataset::fieldByName(const QString &name) const
{
    Field *found = findField(name);
    if (!found)
        throw fb::Error(QStringLiteral("%1: Field '%2' not found").arg(objectName(), name));
    return found;
}

// Calculated fields have no column and start empty. The original values are a copy of what was
// read; updates compare against it and find the row by it. Ids only count up, so rows read again
// get new ones and an older bookmark no longer matches.
Dataset::Row Dataset::makeRow(const fb::Cursor &cursor)
{
    Row row;
    row.values.resize(m_fields.size());
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const Field &field = *m_fields[i];
        if (field.m_column >= 0)
            row.values[i]
                = Field::convert(field.type(), cursor.value(field.m_column), field.fieldName());
    }
    if (m_dbKeyColumn >= 0)
        row.dbKey = cursor.value(m_dbKeyColumn).toByteArray();
    row.original = row.values;
    row.id = m_nextId++;
    return row;
}

// Reads up to count rows and returns how many were read, where 0 means the end or a call made
// during another fetch. The rows are gathered first and announced as one block, so listeners hear
// of a batch once. At the end of the result the cursor is dropped, which marks it as fully read.
int Dataset::fetchBatch(int count)
{
    // A listener that asks for rows while it hears of a fetch would interleave them.
    if (!m_cursor || count <= 0 || m_fetching)
        return 0;
    m_fetching = true;
    // Clears the flag on every way out, including an exception from the fetch. Left set, it would
    // block all further reading.
    struct Done
    {
        bool &flag;
        ~Done() { flag = false; }
    } done{m_fetching};
    std::vector<Row> batch;
    watched([&] {
        while (int(batch.size()) < count) {
            if (!m_cursor->fetch()) {
                m_cursor.reset();
                break;
            }
            batch.push_back(makeRow(*m_cursor));
        }
    });
    if (batch.empty())
        return 0;
    // With one row held and one read, 1 + 1 - 1 adds one to the discarded count. recNo() then
    // gives 1 + 0 + 1 = 2, although the kept row is still at index 0.
    if (m_unidirectional) {
        // Only the newest row is kept; earlier ones are counted, not stored.
        m_discarded += int(m_rows.size()) + int(batch.size()) - 1;
        m_rows.clear();
        m_rows.push_back(std::move(batch.back()));
        return int(batch.size());
    }
    const int firstNew = int(m_rows.size());
    Q_EMIT rowsAboutToBeInserted(firstNew, firstNew + int(batch.size()) - 1);
    for (Row &row : batch)
        m_rows.push_back(std::move(row));
    Q_EMIT rowsInserted();
    return int(batch.size());
}

void Dataset::fetchAll()
{
    while (m_cursor)
        fetchBatch(m_unidirectional ? 1 : 1024);
}

// Does nothing for a unidirectional data set, where reading ahead would replace the current row
// without a move.
int Dataset::fetchMore(int count)
{
    checkActive();
    if (m_unidirectional)
        return 0;
    return fetchBatch(count);
}

// Tells listeners of a new current row. Force is needed when the row changed but its index did
// not, as in a unidirectional data set, whose position stays 0.
void Dataset::scrolled(int oldPos, bool force)
{
    if (m_pos != oldPos || force) {
        Q_EMIT afterScroll();
        Q_EMIT dataChange(nullptr);
    }
}

// A unidirectional data set that has moved on runs its query again, so it may show other rows than
// the first time. Other data sets just return to the rows kept in memory.
void Dataset::first()
{
    checkBrowseMode();
    const int oldPos = m_pos;
    bool moved = false;
    if (m_unidirectional && m_discarded > 0) {
        // The rows behind are gone: read the result again from its start.
        m_cursor.reset();
        m_rows.clear();
        m_discarded = 0;
        openCursor();
        fetchBatch(1);
        moved = true;
    } else if (m_rows.empty()) {
        fetchBatch(1);
    }
    m_pos = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    scrolled(oldPos, moved);
}

// Moves within the rows held and fetches one more when they run out. The end shows only when a
// step fails: with three rows the second call reaches row 3, and the third leaves the position
// there and sets the end flag.
void Dataset::next()
{
    checkBrowseMode();
    const int oldPos = m_pos;
    if (m_pos + 1 < int(m_rows.size())) {
        ++m_pos;
        m_bof = false;
    } else if (fetchBatch(1) > 0) {
        m_pos = int(m_rows.size()) - 1;
        m_bof = false;
        if (m_unidirectional) {
            scrolled(oldPos, true);
            return;
        }
    } else {
        m_eof = true;
        m_bof = m_rows.empty();
    }
    scrolled(oldPos);
}

// Like next(), the beginning is flagged only when a step back fails; on the first row the position
// stays and m_bof is set.
void Dataset::prior()
{
    checkBrowseMode();
    if (m_unidirectional)
        throw fb::Error(QStringLiteral("%1: Operation not allowed on a unidirectional dataset")
                            .arg(objectName()));
    const int oldPos = m_pos;
    if (m_pos > 0) {
        --m_pos;
        m_eof = false;
    } else {
        m_bof = true;
    }
    scrolled(oldPos);
}

// Reads the whole rest of the result, which can take long for a large table. In a unidirectional
// data set only the discarded count shows that the row has changed.
void Dataset::last()
{
    checkBrowseMode();
    const int oldPos = m_pos;
    const int oldDiscarded = m_discarded;
    fetchAll();
    m_pos = m_rows.empty() ? -1 : int(m_rows.size()) - 1;
    m_eof = true;
    m_bof = m_rows.empty();
    scrolled(oldPos, m_discarded != oldDiscarded);
}

// Returns the steps really made, negative for backward ones. From row 9 of 10 a distance of 5
// gives 1: the first step reaches row 10, the second changes nothing and ends the loop. It
// compares recNo() because the index stays 0 in a unidirectional data set.
int Dataset::moveBy(int distance)
{
    checkBrowseMode();
    int moved = 0;
    while (distance > 0 && !m_eof) {
        const int before = recNo();
        next();
        if (recNo() == before)
            break;
        ++moved;
        --distance;
    }
    while (distance < 0 && !m_bof) {
        const int before = recNo();
        prior();
        if (recNo() == before)
            break;
        --moved;
        ++distance;
    }
    return moved;
}

// Reads all remaining rows to give the true count. A unidirectional data set counts only the rows
// read so far, since reading on would lose the current one.
int Dataset::recordCount()
{
    checkActive();
    if (m_unidirectional)
        return m_discarded + int(m_rows.size());
    fetchAll();
    return int(m_rows.size());
}

// Counts from 1 and gives 0 when there is no current row.
int Dataset::recNo() const
{
    return m_pos < 0 ? 0 : m_discarded + m_pos + 1;
}

// Numbers below 1 go to the first row and numbers past the end to the last. With 100 rows read and
// 500 asked for, one batch of 400 is requested; the lower limit of 256 keeps short jumps from
// fetching row by row.
void Dataset::setRecNo(int recNo)
{
    checkBrowseMode();
    if (m_unidirectional)
        throw fb::Error(QStringLiteral("%1: Operation not allowed on a unidirectional dataset")
                            .arg(objectName()));
    if (recNo < 1)
        recNo = 1;
    while (int(m_rows.size()) < recNo && m_cursor)
        fetchBatch(qMax(256, recNo - int(m_rows.size())));
    const int oldPos = m_pos;
    m_pos = qMin(recNo, int(m_rows.size())) - 1;
    m_bof = m_pos <= 0;
    m_eof = m_rows.empty();
    scrolled(oldPos);
}

// Looks only at rows already read and never fetches; any index outside them gives an empty value.
QVariant Dataset::valueAt(int row, int fieldIndex) const
{
    if (row < 0 || row >= int(m_rows.size()) || fieldIndex < 0 || fieldIndex >= fieldCount())
        return QVariant();
    return m_rows[size_t(row)].values[size_t(fieldIndex)];
}

RowStatus Dataset::rowStatus(int row) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return RowStatus::Unmodified;
    return m_rows[size_t(row)].status;
}

QVariant Dataset::currentValue(int fieldIndex) const
{
    // Called for its range check alone: a wrong index throws even when there is no current row.
    field(fieldIndex);
    if (m_pos < 0)
        return QVariant();
    return m_rows[size_t(m_pos)].values[size_t(fieldIndex)];
}

QVariant Dataset::originalValue(int fieldIndex) const
{
    field(fieldIndex);
    if (m_pos < 0)
        return QVariant();
    return m_rows[size_t(m_pos)].original[size_t(fieldIndex)];
}

// Calculated fields may be set in any open state and do not mark the row as modified, so they
// never cause a post. All other fields need edit or insert mode; this method does not start it.
void Dataset::setFieldValue(int fieldIndex, const QVariant &value)
{
    checkActive();
    Field *target = field(fieldIndex);
    if (target->isCalculated()) {
        // Calculated values are kept with the row and never written to the database.
        if (m_pos < 0)
            throw fb::Error(QStringLiteral("%1: no current row").arg(objectName()));
        m_rows[size_t(m_pos)].values[size_t(fieldIndex)] = value;
        Q_EMIT rowChanged(m_pos);
        Q_EMIT dataChange(target);
        return;
    }
    if (target->isReadOnly())
        throw fb::Error(QStringLiteral("%1: Field '%2' cannot be modified")
                            .arg(objectName(), target->fieldName()));
    if (!isEditing())
        throw fb::Error(QStringLiteral("%1: Dataset not in edit or insert mode").arg(objectName()));
    m_rows[size_t(m_pos)].values[size_t(fieldIndex)] = value;
    m_modified = true;
    Q_EMIT rowChanged(m_pos);
    Q_EMIT dataChange(target);
}

// On an empty data set this turns into an insert. The whole row is copied as a backup for
// cancel(), and the modified flag starts false, so leaving the row untouched writes nothing.
void Dataset::edit()
{
    checkActive();
    if (isEditing())
        return;
    if (m_rows.empty() || m_pos < 0) {
        insert();
        return;
    }
    checkCanModify();
    m_backup = m_rows[size_t(m_pos)];
    m_state = State::Edit;
    m_modified = false;
    Q_EMIT stateChanged();
}

// Expects a position from 0 to the number of rows held, and that any earlier edit has ended. The
// row carries the inserted status from the start, which cached updates rely on.
void Dataset::insertRow(int position)
{
    Row row;
    row.values.resize(m_fields.size());
    row.original.resize(m_fields.size());
    row.status = RowStatus::Inserted;
    row.id = m_nextId++;
    if (!m_unidirectional)
        Q_EMIT rowsAboutToBeInserted(position, position);
    m_rows.insert(m_rows.begin() + position, std::move(row));
    if (!m_unidirectional)
        Q_EMIT rowsInserted();
    m_pos = position;
    m_bof = m_eof = false;
    m_state = State::Insert;
    m_modified = false;
    // Defaults go straight into the row and not through setFieldValue, so the modified flag stays
    // false. A new row holding only defaults is therefore cancelled, not saved, when the user
    // moves away.
    for (auto &field : m_fields) {
        if (!field->def().defaultExpression.isEmpty())
            m_rows[size_t(position)].values[size_t(field->index())] = defaultValue(*field);
    }
    Q_EMIT stateChanged();
    Q_EMIT afterScroll();
    Q_EMIT dataChange(nullptr);
}

void Dataset::insert()
{
    checkBrowseMode();
    checkCanModify();
    insertRow(m_pos < 0 ? 0 : m_pos);
}

// Adds the row after those read so far, without fetching the rest: rows still waiting in the
// cursor will later come behind it.
void Dataset::append()
{
    checkBrowseMode();
    checkCanModify();
    insertRow(int(m_rows.size()));
}

// The index stays, so the following row becomes current; when the last one goes, the row before it
// does. Removing index 2 of three rows leaves position 1, and removing the only row leaves -1.
void Dataset::removeRow(int position)
{
    if (!m_unidirectional)
        Q_EMIT rowsAboutToBeRemoved(position, position);
    m_rows.erase(m_rows.begin() + position);
    if (!m_unidirectional)
        Q_EMIT rowsRemoved();
    if (m_pos >= int(m_rows.size()))
        m_pos = int(m_rows.size()) - 1;
    m_eof = m_rows.empty();
    m_bof = m_rows.empty() || m_pos == 0;
}

// Checks the required fields and writes the row, or only marks it when updates are cached. If a
// check or the write throws, the state is still edit or insert and the typed values remain, so the
// user can correct them and post again.
void Dataset::post()
{
    checkActive();
    if (!isEditing())
        return;
    Row &row = m_rows[size_t(m_pos)];
    for (const auto &field : m_fields) {
        if (field->isRequired() && row.values[size_t(field->index())].isNull())
            throw fb::Error(QStringLiteral("%1: Field '%2' must have a value")
                                .arg(objectName(), field->fieldName()));
    }
    const bool inserting = m_state == State::Insert;
    if (m_cachedUpdates) {
        // A new row keeps its inserted status however often it is edited; marked as modified it
        // would be sent as an UPDATE of a row the database does not have.
        if (!inserting && row.status == RowStatus::Unmodified)
            row.status = RowStatus::Modified;
    } else {
        // The state is still edit or insert here, so the hook is told not to attach again. Doing
        // so would close the data set and destroy the row this reference points to.
        beforeUse();
        watched([&] { writeRow(row, inserting); });
        row.original = row.values;
        row.status = RowStatus::Unmodified;
    }
    m_state = State::Browse;
    m_modified = false;
    Q_EMIT stateChanged();
    // Reading the row back brings in what the database filled in itself, such as column defaults
    // and values set by triggers.
    if (!m_cachedUpdates && m_refreshAfterPost) {
        try {
            rereadRow(m_rows[size_t(m_pos)]);
        } catch (const fb::Error &) {
            // The row is saved; reporting the post as failed would invite saving it twice.
            // The values typed stay on screen until the next refresh.
        }
    }
    Q_EMIT rowChanged(m_pos);
    Q_EMIT afterPost();
    Q_EMIT dataChange(nullptr);
}

// A new row is removed, a changed one is restored from the backup taken by edit(). The state
// changes first, so listeners called during the removal already see browse mode.
void Dataset::cancel()
{
    checkActive();
    if (!isEditing())
        return;
    const bool inserting = m_state == State::Insert;
    m_state = State::Browse;
    m_modified = false;
    if (inserting) {
        removeRow(m_pos);
    } else {
        m_rows[size_t(m_pos)] = m_backup;
        Q_EMIT rowChanged(m_pos);
    }
    Q_EMIT stateChanged();
    Q_EMIT afterCancel();
    if (inserting)
        Q_EMIT afterScroll();
    Q_EMIT dataChange(nullptr);
}

// Deleting a row that is being inserted only cancels it. An edit in progress is undone first, so
// the row is deleted as it was before.
void Dataset::deleteRecord()
{
    checkActive();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_state == State::Edit)
        cancel();
    if (m_pos < 0)
        throw fb::Error(QStringLiteral("%1: Cannot perform this operation on an empty dataset")
                            .arg(objectName()));
    checkCanModify();
    Row &row = m_rows[size_t(m_pos)];
    // A row added under cached updates never reached the database, so nothing is remembered for
    // it. Any other is kept with its original values, which the delete statement needs, and with
    // its position for cancelUpdates.
    if (m_cachedUpdates) {
        if (row.status != RowStatus::Inserted) {
            DeletedRow deleted;
            deleted.row = row;
            deleted.row.values = row.original;
            deleted.position = m_pos;
            m_deleted.push_back(std::move(deleted));
        }
    } else {
        // Not attached again under the row the user chose: a lost connection refuses.
        if (const auto &before = connectionWatch().beforeUse)
            before(*this, false);
        watched([&] { deleteRow(row); });
    }
    const int position = m_pos;
    removeRow(position);
    // When the last row read goes, the next one is still in the result: step onto it.
    if (position >= int(m_rows.size()) && fetchBatch(1) > 0) {
        m_pos = int(m_rows.size()) - 1;
        m_bof = m_pos == 0;
        m_eof = false;
    }
    Q_EMIT afterDelete();
    Q_EMIT afterScroll();
    Q_EMIT dataChange(nullptr);
}

// Looks through all rows held, so the cost grows with the number of rows read.
bool Dataset::updatesPending() const
{
    if (!m_deleted.empty())
        return true;
    return std::any_of(m_rows.begin(), m_rows.end(),
                       [](const Row &row) { return row.status != RowStatus::Unmodified; });
}

// Deletes run before changes and inserts, so a key freed by a deleted row can be used by a new
// one. The rest follows in row order, all in the current transaction, whose commit is left to the
// caller.
void Dataset::applyUpdates()
{
    checkBrowseMode();
    beforeUse();
    watched([this] {
        for (const DeletedRow &deleted : m_deleted)
            deleteRow(deleted.row);
        for (Row &row : m_rows) {
            if (row.status == RowStatus::Modified)
                writeRow(row, false);
            else if (row.status == RowStatus::Inserted)
                writeRow(row, true);
        }
    });
    // Reached only when every statement succeeded. After an error all rows stay marked as pending,
    // including those already sent in this transaction.
    m_deleted.clear();
    for (Row &row : m_rows) {
        row.status = RowStatus::Unmodified;
        row.original = row.values;
    }
}

// Drops added rows, restores changed ones and puts deleted ones back, all in memory without
// reading the database.
void Dataset::cancelUpdates()
{
    checkActive();
    if (isEditing())
        cancel();
    if (!updatesPending())
        return;
    Q_EMIT aboutToReset();
    std::vector<Row> kept;
    for (Row &row : m_rows) {
        if (row.status == RowStatus::Inserted)
            continue;
        row.values = row.original;
        row.status = RowStatus::Unmodified;
        kept.push_back(std::move(row));
    }
    m_rows = std::move(kept);
    // Goes backwards because each position was valid only after the earlier deletes. From A B C D,
    // deleting B and then C stores position 1 twice; putting C back first gives A C D, then B
    // gives A B C D. Dropped new rows may have shortened the list, hence the limit.
    for (auto it = m_deleted.rbegin(); it != m_deleted.rend(); ++it) {
        Row row = it->row;
        row.status = RowStatus::Unmodified;
        const int position = qMin(it->position, int(m_rows.size()));
        m_rows.insert(m_rows.begin() + position, std::move(row));
    }
    m_deleted.clear();
    m_pos = m_rows.empty() ? -1 : qBound(0, m_pos, int(m_rows.size()) - 1);
    m_bof = m_pos <= 0;
    m_eof = m_rows.empty();
    Q_EMIT resetDone();
    Q_EMIT afterScroll();
    Q_EMIT dataChange(nullptr);
}

// Prepares a statement once for each SQL text and keeps it. The reference holds until
// clearStatements runs, which close() does.
fb::Statement &Dataset::statement(const QString &sql)
{
    auto it = m_statements.find(sql);
    if (it == m_statements.end())
        it = m_statements
                 .emplace(sql, std::make_unique<fb::Statement>(*m_attachment, *m_transaction, sql))
                 .first;
    return *it->second;
}

// OLD_ID gives the original value of ID and NEW_ID the present one; a name without prefix also
// means the present value. If no field fits after the prefix is removed, the full name is tried,
// so a field really called OLD_X can still be found.
QVariant Dataset::paramValue(const QString &name, const Row &row) const
{
    auto valueOf = [&](const QString &fieldName, bool old) -> std::optional<QVariant> {
        const Field *f = findField(fieldName);
        if (!f)
            return std::nullopt;
        return old ? row.original[size_t(f->index())] : row.values[size_t(f->index())];
    };
    const QString upper = name.toUpper();
    if (upper.startsWith(QLatin1String("OLD_"))) {
        if (auto v = valueOf(name.mid(4), true))
            return *v;
    } else if (upper.startsWith(QLatin1String("NEW_"))) {
        if (auto v = valueOf(name.mid(4), false))
            return *v;
    }
    if (auto v = valueOf(name, false))
        return *v;
    throw fb::Error(
        QStringLiteral("%1: Field '%2' not found for a parameter").arg(objectName(), name));
}

void Dataset::bindFromRow(fb::Statement &st, const fb::NamedSql &named, const Row &row) const
{
    for (int i = 0; i < named.names.size(); ++i)
        st.bind(i, paramValue(named.names[i], row));
}

// Tables get generated SQL; queries use the insert or modify statement given by setUpdateSql, with
// its parameters filled from the row.
void Dataset::writeRow(Row &row, bool inserting)
{
    requireDatabase();
    if (isTable()) {
        writeTableRow(row, inserting);
        return;
    }
    const QString &sql = inserting ? m_updateSql.insertSql : m_updateSql.modifySql;
    if (sql.trimmed().isEmpty())
        throw fb::Error(QStringLiteral("%1: no %2 statement is given")
                            .arg(objectName(),
                                 inserting ? QStringLiteral("insert") : QStringLiteral("modify")));
    const fb::NamedSql named = fb::NamedSql::parse(sql);
    fb::Statement &st = statement(named.sql);
    bindFromRow(st, named, row);
    st.execute();
}

// Uses the original key values, so a row whose key was edited is still found: changing ID from 5
// to 7 sets 7 where ID is 5. The values are appended in the order of the question marks, and
// callers must bind them in that order.
QString Dataset::keyCondition(const Row &row, QVariantList &binds) const
{
    if (m_keyFields.isEmpty()) {
        binds << row.dbKey;
        return QStringLiteral("RDB$DB_KEY = ?");
    }
    QStringList parts;
    for (const QString &key : m_keyFields) {
        const Field *f = findField(key);
        if (!f)
            throw fb::Error(QStringLiteral("%1: the key field '%2' is not among the fields")
                                .arg(objectName(), key));
        parts << quoted(key) + QStringLiteral(" = ?");
        binds << row.original[size_t(f->index())];
    }
    return parts.join(QStringLiteral(" AND "));
}

namespace {

// Whether the value read into a field compares exactly with the column as stored: the
// types read and written unchanged. Floating-point fields may have been rounded for the
// field and blobs cannot be compared in a condition.
bool comparesExactly(FieldType type)
{
    switch (type) {
    case FieldType::Float:
    case FieldType::Memo:
    case FieldType::Blob:
    case FieldType::Bytes:
        return false;
    default:
        return true;
    }
}

} // namespace

// Builds the statement from the fields that matter for this row. Changing NAZWA from A to B in the
// row with ID 5 gives SET "NAZWA" = ? WHERE "ID" = ? AND "NAZWA" = ?, bound to B, 5 and A.
// Calculated and computed fields are left out.
void Dataset::writeTableRow(Row &row, bool inserting)
{
    QStringList columns;
    QVariantList values;
    // A change is written only where the changed columns still hold what this row read:
    // when another workstation has committed a change to one of them in between, the
    // update finds no row and fails, instead of silently overwriting that change.
    QStringList unchanged;
    QVariantList unchangedBinds;
    for (const auto &field : m_fields) {
        if (field->isCalculated() || field->m_column < 0
            || m_computedFields.contains(field->fieldName(), Qt::CaseInsensitive))
            continue;
        const QVariant &value = row.values[size_t(field->index())];
        // An insert names only what was given, so the columns' defaults apply to the rest;
        // a change writes only what changed.
        const QVariant &original = row.original[size_t(field->index())];
        if (inserting ? value.isNull() : sameValue(value, original))
            continue;
        columns << quoted(field->fieldName());
        values << value;
        if (!inserting && comparesExactly(field->type())) {
            // A comparison with = never holds for null, so an original null needs its own test or
            // the update would find no row.
            if (original.isNull()) {
                unchanged << quoted(field->fieldName()) + QStringLiteral(" IS NULL");
            } else {
                unchanged << quoted(field->fieldName()) + QStringLiteral(" = ?");
                unchangedBinds << original;
            }
        }
    }
    const QString table = quoted(m_tableName);
    QString sql;
    if (inserting) {
        if (columns.isEmpty())
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table);
        else
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table, columns.join(QStringLiteral(", ")),
                           QStringList(columns.size(), QStringLiteral("?"))
                               .join(QStringLiteral(", ")));
        // Without a primary key the database key is the only way to find the new row again for a
        // later change or delete.
        if (m_keyFields.isEmpty())
            sql += QStringLiteral(" RETURNING RDB$DB_KEY");
    } else {
        // Nothing differs from what was read, so no statement is sent and the post still counts as
        // successful.
        if (columns.isEmpty())
            return;
        for (QString &column : columns)
            column += QStringLiteral(" = ?");
        QVariantList keyBinds;
        QString condition = keyCondition(row, keyBinds);
        if (!unchanged.isEmpty())
            condition += QStringLiteral(" AND ") + unchanged.join(QStringLiteral(" AND "));
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                  .arg(table, columns.join(QStringLiteral(", ")), condition);
        // The values must follow the question marks in the text: first the SET part, then the key,
        // then the unchanged columns.
        values << keyBinds << unchangedBinds;
    }
    fb::Statement &st = statement(sql);
    for (int i = 0; i < values.size(); ++i)
        st.bind(i, values[i]);
    const quint64 affected = st.execute();
    if (inserting && m_keyFields.isEmpty())
        row.dbKey = st.returned(0).toByteArray();
    // No row matched the key together with the values read before. Throwing keeps the edit open in
    // post(), so the typed values are not lost.
    if (!inserting && affected == 0)
        throw fb::Error(QStringLiteral("%1: the row was not found; another user may have "
                                       "deleted or changed it")
                            .arg(objectName()));
}

// Finds the row by its key alone, without comparing other columns as an update does. A row that is
// already gone raises no error.
void Dataset::deleteRow(const Row &row)
{
    requireDatabase();
    if (isTable()) {
        QVariantList binds;
        const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2")
                                .arg(quoted(m_tableName), keyCondition(row, binds));
        fb::Statement &st = statement(sql);
        for (int i = 0; i < binds.size(); ++i)
            st.bind(i, binds[i]);
        st.execute();
        return;
    }
    if (m_updateSql.deleteSql.trimmed().isEmpty())
        throw fb::Error(QStringLiteral("%1: no delete statement is given").arg(objectName()));
    const fb::NamedSql named = fb::NamedSql::parse(m_updateSql.deleteSql);
    fb::Statement &st = statement(named.sql);
    bindFromRow(st, named, row);
    st.execute();
}

// Fills the row with what the database holds now. Queries need a refresh statement for this and
// are left unchanged without one.
void Dataset::rereadRow(Row &row)
{
    requireDatabase();
    fb::Statement *st = nullptr;
    if (isTable()) {
        QVariantList binds;
        // The key as just written: after an insert the original values are the new ones.
        Row keyRow = row;
        keyRow.original = row.values;
        const QString where = keyCondition(keyRow, binds);
        st = &statement(
            m_keyFields.isEmpty()
                ? QStringLiteral("SELECT %1.*, %1.RDB$DB_KEY FROM %1 WHERE %1.%2")
                      .arg(quoted(m_tableName), where)
                : QStringLiteral("SELECT * FROM %1 WHERE %2").arg(quoted(m_tableName), where));
        for (int i = 0; i < binds.size(); ++i)
            st->bind(i, binds[i]);
    } else {
        if (m_updateSql.refreshSql.trimmed().isEmpty())
            return;
        const fb::NamedSql named = fb::NamedSql::parse(m_updateSql.refreshSql);
        st = &statement(named.sql);
        bindFromRow(*st, named, row);
    }
    auto cursor = st->openCursor();
    // The row is gone or no longer visible to this transaction: the values in memory stay as they
    // are.
    if (!cursor->fetch())
        return;
    for (const auto &field : m_fields) {
        if (field->isCalculated())
            continue;
        const int column = cursor->indexOf(field->fieldName());
        if (column >= 0)
            row.values[size_t(field->index())]
                = Field::convert(field->type(), cursor->value(column), field->fieldName());
    }
    // A row with a pending change keeps its older original values, because its later update is
    // built and checked against them.
    if (row.status == RowStatus::Unmodified)
        row.original = row.values;
}

void Dataset::refreshRecord()
{
    checkBrowseMode();
    if (m_pos < 0)
        return;
    beforeUse();
    // Attaching again closed the data set: its rows are read again when it is next opened.
    if (!isActive() || m_pos < 0)
        return;
    watched([this] { rereadRow(m_rows[size_t(m_pos)]); });
    Q_EMIT rowChanged(m_pos);
    Q_EMIT dataChange(nullptr);
}

// Deletes every row of the table, whatever filter is set. The data set is closed before that, so
// unsaved changes are dropped, and it is opened again if it was open. The delete takes effect for
// others only when the transaction is committed.
void Dataset::emptyTable()
{
    requireDatabase();
    if (!isTable())
        throw fb::Error(QStringLiteral("%1: only a table can be emptied").arg(objectName()));
    beforeUse();
    const bool wasActive = isActive();
    close();
    // A prepared DELETE, not an immediate statement: those count as schema changes and
    // would make every table read its key columns again on its next open.
    watched([this] {
        if (!m_transaction->isActive())
            m_transaction->start();
        fb::Statement(*m_attachment, *m_transaction,
                      QStringLiteral("DELETE FROM %1").arg(quoted(m_tableName)))
            .execute();
    });
    if (wasActive)
        open();
}

// Gives the connection hook a chance to act without running any statement; the data set may be
// closed afterwards.
void Dataset::checkConnection()
{
    if (m_attachment)
        beforeUse();
}

// Runs the query again and tries to stay on the same row. An edit in progress is ended first, and
// with cached updates pending nothing is read, since reading would discard them.
void Dataset::refresh()
{
    checkBrowseMode();
    if (updatesPending())
        return;
    beforeUse();
    // Attaching the connection again closed the data set: it is read anew.
    if (!isActive()) {
        open();
        return;
    }
    // The row's number and key are noted before the rows go: the key finds the row even if others
    // were added or removed in front of it, and the number serves when it cannot.
    const int oldRecNo = recNo();
    QVariantList keyValues;
    QStringList keyNames;
    if (isTable() && m_pos >= 0 && !m_unidirectional) {
        for (const QString &key : m_keyFields) {
            if (const Field *f = findField(key)) {
                keyNames << f->fieldName();
                keyValues << m_rows[size_t(m_pos)].values[size_t(f->index())];
            }
        }
    }
    Q_EMIT aboutToReset();
    try {
        m_cursor.reset();
        m_rows.clear();
        m_discarded = 0;
        watched([this] { openCursor(); });
        fetchBatch(1);
    } catch (...) {
        // The rows are already dropped, so the position must not point at one. Listeners need the
        // end of the reset before the exception goes on.
        m_pos = -1;
        Q_EMIT resetDone();
        throw;
    }
    m_pos = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    Q_EMIT resetDone();
    bool placed = false;
    // Searches only with the complete key, as a part of it could match a different row. locate
    // reads on until it finds the row, so a row far down, or one deleted meanwhile, makes it fetch
    // much or all of the result.
    if (!keyNames.isEmpty() && keyNames.size() == m_keyFields.size())
        placed = locate(keyNames.join(QLatin1Char(';')),
                        keyValues.size() == 1 ? keyValues.first() : QVariant(keyValues));
    if (!placed && oldRecNo > 1 && !m_unidirectional)
        setRecNo(oldRecNo);
    Q_EMIT afterScroll();
    Q_EMIT dataChange(nullptr);
}

// The bookmark is the row's id as raw bytes, not its position, so it still fits after rows are
// inserted or removed in front. Without a current row it is empty.
Bookmark Dataset::bookmark() const
{
    if (m_pos < 0)
        return Bookmark();
    const quint64 id = m_rows[size_t(m_pos)].id;
    return Bookmark(reinterpret_cast<const char *>(&id), sizeof id);
}

bool Dataset::bookmarkValid(const Bookmark &bookmark) const
{
    if (bookmark.size() != sizeof(quint64))
        return false;
    quint64 id = 0;
    std::memcpy(&id, bookmark.constData(), sizeof id);
    return std::any_of(m_rows.begin(), m_rows.end(), [id](const Row &row) { return row.id == id; });
}

// Searches only the rows held in memory and throws when the id is not there, for example after a
// refresh. bookmarkValid answers the same question without an exception.
void Dataset::gotoBookmark(const Bookmark &bookmark)
{
    checkBrowseMode();
    if (bookmark.size() == sizeof(quint64)) {
        quint64 id = 0;
        std::memcpy(&id, bookmark.constData(), sizeof id);
        for (size_t i = 0; i < m_rows.size(); ++i) {
            if (m_rows[i].id == id) {
                const int oldPos = m_pos;
                m_pos = int(i);
                m_bof = m_eof = false;
                scrolled(oldPos, true);
                return;
            }
        }
    }
    throw fb::Error(QStringLiteral("%1: Record not found").arg(objectName()));
}

// All fields have to match. Null matches only null. Texts follow the options: with partialKey and
// caseInsensitive, fak matches Faktura. Other types ignore the options and are compared for
// equality.
bool Dataset::rowMatches(const Row &row, const std::vector<Field *> &fields,
                         const QVariantList &values, LocateOptions options) const
{
    const Qt::CaseSensitivity cs
        = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (size_t i = 0; i < fields.size(); ++i) {
        const Field &f = *fields[i];
        const QVariant &have = row.values[size_t(f.index())];
        const QVariant &want = values[int(i)];
        if (want.isNull() || have.isNull()) {
            if (want.isNull() && have.isNull())
                continue;
            return false;
        }
        if (f.type() == FieldType::String || f.type() == FieldType::Memo) {
            const QString text = have.toString();
            const QString target = want.toString();
            if (options.partialKey ? !text.startsWith(target, cs) : text.compare(target, cs) != 0)
                return false;
            continue;
        }
        // The wanted value is brought to the field's type before comparing. One that cannot be
        // converted can match no row, so it counts as a mismatch and does not end the search with
        // an error.
        QVariant converted;
        try {
            converted = Field::convert(f.type(), want, f.fieldName());
        } catch (const fb::Error &) {
            return false;
        }
        if (!sameValue(have, converted))
            return false;
    }
    return true;
}

// Field names are separated by semicolons, as in "ROK;NR", with a list of values in the same
// order; a single value may be given without a list. An unknown field or a wrong number of values
// throws.
bool Dataset::locate(const QString &fieldNames, const QVariant &values, LocateOptions options)
{
    checkBrowseMode();
    std::vector<Field *> fields;
    for (const QString &name : fieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        fields.push_back(fieldByName(name.trimmed()));
    const QVariantList wanted
        = values.typeId() == QMetaType::QVariantList ? values.toList() : QVariantList{values};
    if (fields.empty() || int(fields.size()) != wanted.size())
        throw fb::Error(
            QStringLiteral("%1: locate needs one value for each field").arg(objectName()));
    const int oldPos = m_pos;
    // The current row is tested too, so repeating a successful search stays where it is. Each
    // fetch replaces the only row held, which is why the position is always 0, and a failed search
    // has used up the result.
    if (m_unidirectional) {
        // Forward only: search from the current row on.
        while (m_pos >= 0 && !m_eof) {
            if (rowMatches(m_rows[size_t(m_pos)], fields, wanted, options)) {
                scrolled(oldPos, true);
                return true;
            }
            if (fetchBatch(1) == 0)
                break;
            m_pos = 0;
        }
        m_eof = m_cursor == nullptr;
        return false;
    }
    // Starts at the first row wherever the position is, and reads 256 more rows whenever those
    // held run out. Without a match the position does not change, but the whole result has then
    // been read.
    for (size_t i = 0;; ++i) {
        if (i >= m_rows.size() && fetchBatch(256) == 0)
            break;
        if (rowMatches(m_rows[i], fields, wanted, options)) {
            m_pos = int(i);
            m_bof = m_eof = false;
            scrolled(oldPos, true);
            return true;
        }
    }
    return false;
}
