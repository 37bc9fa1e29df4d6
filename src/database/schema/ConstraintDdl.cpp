/*
 * Drops and adds constraints, sequences and triggers through a DdlConnection, which
 * UpgradeContextDdl implements by passing the calls to an IUpgradeContext. Drops are generated: a
 * SELECT over the system tables returns finished statements, which are run one after the other.
 * Additions build the object's name from table and column names, so a later run arrives at the
 * same name and can find or replace the object. Failures come back as results rather than
 * exceptions, and rows with a NULL in a key column hold the key back instead of being removed.
 */
#include "ConstraintDdl.h"

#include "UpgradeContext.h"

#include <Converter.h>
#include <ILogging.h>
#include <NamedSql.h>
#include <TextUtilities.h>

#include <exception>

namespace {

// The first column of every row; empty when the SELECT cannot run.
QStringList firstColumn(DdlConnection &db, const QString &select, const QVariantMap &params = {})
{
    QList<QStringList> rows;
    QStringList values;
    if (!db.select(select, params, rows))
        return values;
    // Names from the system tables may come padded, so each value is trimmed on both sides.
    for (const QStringList &row : rows)
        values << row.value(0).trimmed();
    return values;
}

// The single number a COUNT(*) gives; -1 when it cannot run.
int countOf(DdlConnection &db, const QString &select, const QVariantMap &params)
{
    // The -1 lies below every real count, so a test for "> 0" takes a failed query as nothing
    // found.
    const QStringList values = firstColumn(db, select, params);
    return values.isEmpty() ? -1 : values.first().toInt();
}

// PSQL text that sets a sequence to the highest value of a column; the block around it must
// declare i, which only takes up the results. The first line subtracts the current value from
// itself, the second adds the maximum: at 57 with a maximum of 40 it goes 57 - 57 = 0, then 0 + 40
// = 40, and the next number is 41. Sequences stand outside transactions, so a rollback does not
// undo this.
QString syncAssignments(const QString &sequence, const QString &table, const QString &column)
{
    return QStringLiteral("i = (select gen_id(%1,-(gen_id(%1,0))) from RDB$DATABASE); "
                          "i = (select gen_id(%1,(select max(%3) from %2)) from RDB$DATABASE);")
        .arg(sequence, table, column);
}

// Positional values for a statement of ":NAME" parameters.
QVariantList valuesOf(const fb::NamedSql &named, const QVariantMap &params)
{
    // The order is that of the parsed names, not of the map: for names T, C the table's value
    // comes first although the map sorts C before T. Case is ignored, and a name without a value
    // binds an empty QVariant.
    QVariantList values;
    for (const QString &name : named.names) {
        QVariant value;
        for (auto it = params.begin(); it != params.end(); ++it) {
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                value = it.value();
        }
        values << value;
    }
    return values;
}

} // namespace

// Holds the context by reference, so it must not outlive it.
UpgradeContextDdl::UpgradeContextDdl(IUpgradeContext &context, ILogging *logger)
    : m_context(context)
    , m_logger(logger)
{}

// False means a refused statement, or one that ran but whose reconnect failed: the context throws
// in that case, and the exception is turned into a log line here.
bool UpgradeContextDdl::run(const QString &sql, bool reconnect, bool log, const QVariantMap &params)
{
    try {
        // PSQL bodies use ":name" for their own variables: only statements given values have
        // their parameters translated.
        if (params.isEmpty())
            return m_context.useDynamic(sql, reconnect, log);
        const fb::NamedSql named = fb::NamedSql::parse(sql);
        return m_context.useDynamic(named.sql, reconnect, log, valuesOf(named, params));
    } catch (const std::exception &e) {
        logError(QStringLiteral("DataAccessI::reconnect ") + QString::fromUtf8(e.what()));
        return false;
    }
}

bool UpgradeContextDdl::select(const QString &sql, const QVariantMap &params,
                               QList<QStringList> &rows)
{
    if (params.isEmpty())
        return m_context.selectRows(sql, {}, rows);
    const fb::NamedSql named = fb::NamedSql::parse(sql);
    return m_context.selectRows(named.sql, valuesOf(named, params), rows);
}

// The result is not passed on to the ddl functions; AttachmentUpgradeContext logs a refused commit
// itself.
void UpgradeContextDdl::commit()
{
    m_context.commit();
}

void UpgradeContextDdl::reconnect()
{
    // The exception stops here, so a run of drops goes on to its next statement, which then
    // reports its own failure.
    try {
        m_context.reconnect();
    } catch (const std::exception &e) {
        logError(QStringLiteral("DataAccessI::reconnect ") + QString::fromUtf8(e.what()));
    }
}

void UpgradeContextDdl::logError(const QString &text)
{
    if (m_logger)
        m_logger->error(text);
}

namespace ddl {

// The name is trimmed and put in upper case, as Firebird stores unquoted names: " orders" finds
// ORDERS. Views are in RDB$RELATIONS too and count as found. A query that fails gives false.
bool tableExists(DdlConnection &db, const QString &table)
{
    return countOf(db,
                   QStringLiteral("SELECT COUNT(*) AS N FROM RDB$RELATIONS WHERE "
                                  "(RDB$SYSTEM_FLAG = 0 OR RDB$SYSTEM_FLAG IS NULL) AND "
                                  "TRIM(RDB$RELATION_NAME) = :T"),
                   {{QStringLiteral("T"), table.trimmed().toUpper()}})
           > 0;
}

bool columnExists(DdlConnection &db, const QString &table, const QString &column)
{
    return countOf(db,
                   QStringLiteral("SELECT COUNT(*) AS N FROM RDB$RELATION_FIELDS WHERE "
                                  "TRIM(RDB$RELATION_NAME) = :T AND TRIM(RDB$FIELD_NAME) = :C"),
                   {{QStringLiteral("T"), table.trimmed().toUpper()},
                    {QStringLiteral("C"), column.trimmed().toUpper()}})
           > 0;
}

// The whole list is read before the first statement runs, so the drops do not change the system
// tables under an open cursor. With reconnect set, run() has committed already and no commit
// follows.
void runGeneratedStatements(DdlConnection &db, const QString &select, bool reconnect, bool log)
{
    const QStringList statements = firstColumn(db, select);
    for (const QString &statement : statements) {
        // A DDL statement is checked in full only at the commit: committed one by one, a
        // refused statement takes none of the others with it.
        if (db.run(statement, reconnect, log) && !reconnect)
            db.commit();
    }
}

void dropConstraints(DdlConnection &db, int kind, bool log)
{
    // Reconnecting commits what is open and starts the drops on a fresh connection.
    db.reconnect();
    // For the table ORDERS and the constraint PK_ORDERS_ID the SELECT yields "ALTER TABLE ORDERS
    // DROP CONSTRAINT PK_ORDERS_ID;".
    const QString head = QStringLiteral(
        "select 'ALTER TABLE '||trim(r.rdb$relation_name) ||' DROP CONSTRAINT '||"
        "trim(r.rdb$constraint_name)||';' AS SSQL from rdb$relation_constraints r WHERE "
        // The engine's own tables keep their constraints: it refuses to drop them anyway.
        "r.rdb$relation_name in (select rdb$relation_name from rdb$relations where "
        "coalesce(rdb$system_flag, 0) = 0) and ");
    // Foreign keys go first: Firebird refuses to drop a primary or unique key that a foreign key
    // still refers to.
    if (kind == ForeignKeyConstraints || kind == AllConstraints)
        runGeneratedStatements(db, head + QStringLiteral("(r.rdb$constraint_type='FOREIGN KEY')"),
                               false, log);
    if (kind == PrimaryKeyConstraints || kind == AllConstraints)
        runGeneratedStatements(db, head + QStringLiteral("(r.rdb$constraint_type='PRIMARY KEY')"),
                               false, log);
    if (kind == UniqueConstraints || kind == AllConstraints)
        runGeneratedStatements(db, head + QStringLiteral("(r.rdb$constraint_type='UNIQUE')"), false,
                               log);
    // Comes last, because the columns of a primary key have to stay NOT NULL while the key exists.
    // For this kind of constraint rdb$trigger_name holds the name of the column.
    if (kind == NotNullConstraints || kind == AllConstraints) {
        // Firebird 3 drops a NOT NULL constraint by altering its column, not by its name.
        runGeneratedStatements(
            db,
            QStringLiteral("select 'ALTER TABLE '||trim(r.rdb$relation_name)||' ALTER '||"
                           "trim(c.rdb$trigger_name)||' DROP NOT NULL;' AS SSQL from "
                           "rdb$relation_constraints r join rdb$check_constraints c on "
                           "c.rdb$constraint_name = r.rdb$constraint_name WHERE "
                           "r.rdb$relation_name in (select rdb$relation_name from rdb$relations "
                           "where coalesce(rdb$system_flag, 0) = 0) and "
                           "(r.rdb$constraint_type='NOT NULL')"),
            false, log);
    }
    db.reconnect();
}

void dropAllConstraints(DdlConnection &db, bool log)
{
    dropConstraints(db, AllConstraints, log);
}

// The engine's own triggers, among them those behind CHECK constraints, have a system flag other
// than 0 and stay.
void dropAllTriggers(DdlConnection &db, bool log)
{
    db.reconnect();
    runGeneratedStatements(db,
                           QStringLiteral("select 'DROP TRIGGER ' || trim(rdb$trigger_name) || "
                                          "';' AS SSQL from rdb$triggers where (rdb$system_flag "
                                          "= 0 or rdb$system_flag is null)"),
                           false, log);
    db.reconnect();
}

// Deletes nothing: it counts the rows whose key column is NULL, logs them and returns their
// number.
int deleteNullKeyRows(DdlConnection &db, const QString &table, const QString &column)
{
    if (table.isEmpty() || column.isEmpty())
        return 0;
    // No user row is removed to make a key possible: the rows stay and are reported.
    const int kept = countOf(
        db, QStringLiteral("SELECT COUNT(*) AS N FROM %1 WHERE %2 IS NULL").arg(table, column), {});
    if (kept > 0)
        db.logError(QStringLiteral("deleteNullKeyRows %1.%2: %3 rows without a key value kept")
                        .arg(table, column)
                        .arg(kept));
    // A failed count must not go out as -1: addPrimaryKey() adds two results, and -1 + 1 = 0 would
    // hide a row without a value.
    return qMax(kept, 0);
}

// True also when there was nothing to do. The names are compared as given, not put in upper case
// as in columnExists(), so an existing NOT NULL is recognised only for names written as they are
// stored.
bool setColumnNotNull(DdlConnection &db, const QString &table, const QString &column,
                      bool reconnect)
{
    if (table.isEmpty() || column.isEmpty())
        return false;
    // Already NOT NULL: Firebird refuses to set it twice, and nothing needs doing.
    if (countOf(db,
                QStringLiteral("SELECT COUNT(*) AS N FROM RDB$RELATION_FIELDS WHERE "
                               "TRIM(RDB$RELATION_NAME) = :T AND TRIM(RDB$FIELD_NAME) = :C AND "
                               "RDB$NULL_FLAG = 1"),
                {{QStringLiteral("T"), table}, {QStringLiteral("C"), column}})
        > 0)
        return true;
    return db.run(QStringLiteral("ALTER TABLE %1 ALTER %2 SET NOT NULL;").arg(table, column),
                  reconnect, true);
}

// Both columns are counted before either is altered, so rows without a value in the second one
// leave the first unchanged. An empty column2 means a key over one column.
bool addPrimaryKey(DdlConnection &db, const QString &table, const QString &column1,
                   const QString &column2)
{
    // Firebird 3 accepts NOT NULL and a key over rows that hold NULL without checking them,
    // and such a database no longer restores from its backup: with rows kept aside the key
    // waits until they have a value.
    int kept = deleteNullKeyRows(db, table, column1);
    if (!column2.isEmpty())
        kept += deleteNullKeyRows(db, table, column2);
    if (kept > 0)
        return false;
    if (!setColumnNotNull(db, table, column1, false))
        return false;
    if (!column2.isEmpty() && !setColumnNotNull(db, table, column2, false))
        return false;
    const QString columns = column2.isEmpty() ? column1 : column1 + QLatin1Char(',') + column2;
    // The reconnect after this statement commits the key together with the NOT NULL changes before
    // it.
    return db.run(QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 PRIMARY KEY (%3);")
                      .arg(table, primaryKeyName(table, column1, column2), columns),
                  true, true);
}

// Returns nothing: kept rows and refused statements show only in the log.
void prepareKeyColumn(DdlConnection &db, const QString &table, const QString &column)
{
    // Rows without a value are kept, and the column stays nullable until they have one.
    if (deleteNullKeyRows(db, table, column) > 0)
        return;
    setColumnNotNull(db, table, column, true);
}

// Unlike addPrimaryKey() this does not look at the rows; existing duplicates make the server
// refuse the constraint, which gives false.
bool addUnique(DdlConnection &db, const QString &table, const QString &columns)
{
    const QString t = table.trimmed();
    const QString c = columns.trimmed();
    if (t.isEmpty() || c.isEmpty())
        return false;
    return db.run(QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 UNIQUE(%3);")
                      .arg(t, uniqueConstraintName(t, c), c),
                  true, true);
}

// The type of a column as DDL text, read from the field behind it. Table and column must be
// written as stored; an unknown column or a failed SELECT gives an empty string.
QString columnTypeText(DdlConnection &db, const QString &table, const QString &column)
{
    QList<QStringList> rows;
    if (!db.select(QStringLiteral("SELECT RDB$FIELD_TYPE TYPE, RDB$FIELD_SUB_TYPE SUB_TYPE, "
                                  "RDB$FIELD_PRECISION NUM_LEN, RDB$FIELD_SCALE NUM_DIGITS, "
                                  "RDB$CHARACTER_LENGTH CHAR_LEN FROM RDB$RELATION_FIELDS RF "
                                  "JOIN RDB$FIELDS F ON (F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE) "
                                  "WHERE RDB$RELATION_NAME = :T AND RF.RDB$FIELD_NAME = :C"),
                   {{QStringLiteral("T"), table}, {QStringLiteral("C"), column}}, rows)
        || rows.isEmpty())
        return QString();
    const QStringList &row = rows.first();
    const int type = row.value(0).toInt();
    // Value 4 is the length in characters. The plain type is found first and then replaced if the
    // column is really a NUMERIC or DECIMAL: type 16, sub type 1, precision 15 and scale -2 turn
    // BIGINT into NUMERIC(15,2).
    const QString text = ::columnTypeText(type, row.value(4).toInt());
    return numericTypeText(type, row.value(1).toInt(), row.value(2).toInt(), row.value(3).toInt(),
                           text);
}

// Replaces the key if it exists already. Both tables and the referenced column must be there; a
// missing referencing column is added only with addMissing.
bool addForeignKey(DdlConnection &db, const QString &refTable, const QString &refColumn,
                   const QString &table, const QString &column, int onDelete, int onUpdate,
                   bool addMissing)
{
    const QString r = refTable.trimmed();
    const QString rc = refColumn.trimmed();
    const QString t = table.trimmed();
    const QString c = column.trimmed();
    if (r.isEmpty() || rc.isEmpty() || t.isEmpty() || c.isEmpty() || !tableExists(db, r)
        || !tableExists(db, t) || !columnExists(db, r, rc))
        return false;
    // The new column copies the type of the column it refers to, as the two sides of a foreign key
    // must match.
    if (!columnExists(db, t, c)) {
        if (!addMissing)
            return false;
        if (!db.run(
                QStringLiteral("ALTER TABLE %1 ADD %2 %3;").arg(t, c, columnTypeText(db, r, rc)),
                false, true))
            return false;
    }
    const QString name = foreignKeyName(r, rc, t, c);
    // An earlier key of the same name makes way, so a changed ON DELETE or ON UPDATE rule takes
    // effect. Usually there is none and the server refuses: hence no error is logged and the
    // result is ignored.
    db.run(QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %2;").arg(t, name), false, false);
    return db.run(QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 FOREIGN KEY(%3) REFERENCES "
                                 "%4(%5) ON DELETE %6 ON UPDATE %7;")
                      .arg(t, name, c, r, rc, referentialActionText(onDelete),
                           referentialActionText(onUpdate)),
                  true, true);
}

// The column is made NOT NULL only after the key is in place, and only if no row lacks a value.
// The names are trimmed again because setColumnNotNull() compares them as given.
void addForeignKeyAndPrepare(DdlConnection &db, const QString &refTable, const QString &refColumn,
                             const QString &table, const QString &column, int onDelete,
                             int onUpdate, bool addMissing)
{
    if (addForeignKey(db, refTable, refColumn, table, column, onDelete, onUpdate, addMissing))
        prepareKeyColumn(db, table.trimmed(), column.trimmed());
}

bool systemObjectExists(DdlConnection &db, const QString &kind, const QString &nameColumn,
                        const QString &value)
{
    // Kind and column name one of the system tables; only the value varies.
    const QString k = kind.trimmed().toUpper();
    const QString c = nameColumn.trimmed().toUpper();
    // Identifiers cannot be bound as parameters and go into the SQL text, so anything but letters,
    // digits and underscores ends the call with false. GENERATORS and GENERATOR_NAME become
    // RDB$GENERATORS and RDB$GENERATOR_NAME.
    for (const QChar ch : QString(k + c)) {
        if (!ch.isLetterOrNumber() && ch != QLatin1Char('_'))
            return false;
    }
    QList<QStringList> rows;
    return db.select(QStringLiteral("SELECT * FROM RDB$%1 WHERE TRIM(RDB$%2) = :V").arg(k, c),
                     {{QStringLiteral("V"), value.trimmed().toUpper()}}, rows)
           && !rows.isEmpty();
}

// Gives 0 for an empty name or a refused statement, 1 when the sequence was there already and 2
// when it was made now. The reconnect commits open work even when nothing is created.
int createSequence(DdlConnection &db, const QString &name, bool log)
{
    if (name.isEmpty())
        return 0;
    db.reconnect();
    if (systemObjectExists(db, QStringLiteral("GENERATORS"), QStringLiteral("GENERATOR_NAME"),
                           name))
        return 1;
    return db.run(QStringLiteral("CREATE SEQUENCE %1;").arg(name), true, log) ? 2 : 0;
}

// Returns false if the sequence does not exist; it is not created here.
bool syncSequenceWithColumn(DdlConnection &db, const QString &table, const QString &column,
                            bool log)
{
    if (table.isEmpty() || column.isEmpty())
        return false;
    const QString sequence = sequenceName(table, column);
    if (!systemObjectExists(db, QStringLiteral("GENERATORS"), QStringLiteral("GENERATOR_NAME"),
                            sequence))
        return false;
    db.reconnect();
    // The assignments are PSQL, which only runs inside a block when it is not part of a trigger.
    return db.run(QStringLiteral("EXECUTE BLOCK AS declare i int = 0; BEGIN ")
                      + syncAssignments(sequence, table, column) + QStringLiteral(" END"),
                  true, log);
}

// Makes what is missing of three objects and leaves existing ones as they are: for ORDERS and ID
// these are ORDERS_ID_SEQ, ORDERS_ID_TRG1 and ORDERS_ID_TRG2. ok gathers the results, so one
// failure does not stop the later steps, except the final sync.
bool addSequenceAndTrigger(DdlConnection &db, const QString &table, const QString &column, bool log)
{
    if (table.isEmpty() || column.isEmpty() || !tableExists(db, table)
        || !columnExists(db, table, column))
        return false;
    const QString sequence = sequenceName(table, column);
    const int created = createSequence(db, sequence, log);
    bool ok = created == 1 || created == 2;
    const QString insertTrigger = table + QLatin1Char('_') + column + QStringLiteral("_TRG1");
    if (!systemObjectExists(db, QStringLiteral("TRIGGERS"), QStringLiteral("TRIGGER_NAME"),
                            insertTrigger)) {
        // run() stands to the left of &&, so the trigger is created even if the sequence step
        // failed. The trigger sets the column on every insert and overwrites a value the INSERT
        // brought along.
        ok = db.run(QStringLiteral("CREATE TRIGGER %1 FOR %2 ACTIVE BEFORE INSERT POSITION 0 AS "
                                   "BEGIN NEW.%3 = next value for %4; END")
                        .arg(insertTrigger, table, column, sequence),
                    true, log)
             && ok;
    }
    const QString deleteTrigger = table + QLatin1Char('_') + column + QStringLiteral("_TRG2");
    if (!systemObjectExists(db, QStringLiteral("TRIGGERS"), QStringLiteral("TRIGGER_NAME"),
                            deleteTrigger)) {
        // After each delete the sequence goes back to the highest value left: with rows 1 to 5,
        // deleting 5 sets it to 4 and the next insert gets 5 again.
        ok = db.run(QStringLiteral("CREATE TRIGGER %1 FOR %2 ACTIVE AFTER DELETE AS declare i int "
                                   "= 0; BEGIN ")
                            .arg(deleteTrigger, table)
                        + syncAssignments(sequence, table, column) + QStringLiteral(" END"),
                    true, log)
             && ok;
    }
    // Brings the sequence up to rows that were there before it; skipped when a step above failed.
    return ok && syncSequenceWithColumn(db, table, column, log);
}

} // namespace ddl

// Cut to 30 characters, within Firebird 3's limit of 31. A long first part can use up all the
// room: CUSTOMER_ADDRESSES with CUSTOMER_ID gives PK_CUSTOMER_ADDRESSES_CUSTOMER, and a second
// column no longer shows.
QString primaryKeyName(const QString &table, const QString &column1, const QString &column2)
{
    QString name = leftText(QStringLiteral("PK_") + table + QLatin1Char('_') + column1, 30);
    if (!column2.isEmpty())
        name = leftText(name + QLatin1Char('_') + column2, 30);
    return name;
}

// Keeps up to 2 * n characters; of a longer text the first n and the last n remain. With n = 3,
// CUSTOMER (8 characters) becomes CUSMER, while ORDERS (6) stays whole.
QString abbreviateName(const QString &text, int n)
{
    if (n <= 0)
        return QString();
    const QString trimmed = trimControlCharacters(text);
    if (trimmed.size() > 2 * n)
        return trimmed.left(n) + trimmed.right(n);
    return trimmed;
}

// At most 3 + 14 + 1 + 12 = 30 characters. CUSTOMER_ADDRESSES and EMAIL give
// UQ_CUSTOMEDRESSES_EMAIL.
QString uniqueConstraintName(const QString &table, const QString &columns)
{
    return QStringLiteral("UQ_") + abbreviateName(table, 7) + QLatin1Char('_')
           + abbreviateName(columns, 6);
}

// Four parts of at most 6 characters, with the prefix and three underscores, make 30 at most.
// ORDERS.CUSTOMER_ID referring to CUSTOMER.ID gives FK_CUSMER_ID_ORDERS_CUS_ID. addForeignKey()
// finds the key to replace by this name alone, so a change here would leave old keys standing
// beside new ones.
QString foreignKeyName(const QString &refTable, const QString &refColumn, const QString &table,
                       const QString &column)
{
    return QStringLiteral("FK_") + abbreviateName(refTable, 3) + QLatin1Char('_')
           + abbreviateName(refColumn, 3) + QLatin1Char('_') + abbreviateName(table, 3)
           + QLatin1Char('_') + abbreviateName(column, 3);
}

// Not shortened, unlike the constraint names. Creating and syncing both take the name from here
// and so mean the same sequence.
QString sequenceName(const QString &table, const QString &column)
{
    return table + QLatin1Char('_') + column + QStringLiteral("_SEQ");
}

QString referentialActionText(int code)
{
    switch (code) {
    case 0:
        return QStringLiteral("SET NULL");
    case 1:
        return QStringLiteral("CASCADE");
    case 2:
        return QStringLiteral("SET DEFAULT");
    // Any other code, negative ones included, leaves the rule at NO ACTION.
    default:
        return QStringLiteral("NO ACTION");
    }
}

// Takes the codes of RDB$FIELD_TYPE; charLength matters only for CHAR and VARCHAR. An unknown code
// gives an empty string.
QString columnTypeText(int type, int charLength)
{
    switch (type) {
    case 7:
        return QStringLiteral("SMALLINT");
    case 8:
        return QStringLiteral("INTEGER");
    case 10:
        return QStringLiteral("FLOAT");
    case 12:
        return QStringLiteral("DATE");
    case 13:
        return QStringLiteral("TIME");
    case 14:
        return QStringLiteral("CHAR(%1)").arg(charLength);
    case 16:
        return QStringLiteral("BIGINT");
    // A precision this high makes Firebird store a double precision number.
    case 27:
        return QStringLiteral("FLOAT(40)");
    case 35:
        return QStringLiteral("TIMESTAMP");
    case 37:
        return QStringLiteral("VARCHAR(%1)").arg(charLength);
    case 261:
        return QStringLiteral("BLOB SUB_TYPE 0");
    default:
        return QString();
    }
}

// NUMERIC and DECIMAL are stored as one of the plain number types; the sub type tells them apart,
// 1 for NUMERIC and 2 for DECIMAL. The scale is stored as a negative number, so -2 is written as
// 2.
QString numericTypeText(int type, int subType, int precision, int scale, const QString &text)
{
    // For other types the sub type means something else, such as 1 for a text BLOB, so their text
    // is returned unchanged.
    if (type != 7 && type != 8 && type != 16 && type != 27)
        return text;
    if (subType == 1)
        return QStringLiteral("NUMERIC(%1,%2)").arg(precision).arg(qAbs(scale));
    if (subType == 2)
        return QStringLiteral("DECIMAL(%1,%2)").arg(precision).arg(qAbs(scale));
    return text;
}
