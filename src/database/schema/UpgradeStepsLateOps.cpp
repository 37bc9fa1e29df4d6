// The operations the later upgrade blocks call, and their link to the upgrade run.

#include "UpgradeStepsLate.h"

#include "ConstraintDdl.h"
#include "SchemaEdit.h"
#include "SchemaTables.h"
#include "SchemaUpgrade.h"
#include "UpgradeContext.h"

#include <ConfigurationFactory.h>
#include <Converter.h>
#include <IConfiguration.h>
#include <IIniFile.h>
#include <ILogging.h>
#include <NamedSql.h>

#include <mutex>

namespace LateUpgrade {

namespace {

// The blocks' view of one upgrade run.
class RunOps final : public UpgradeOps
{
public:
    explicit RunOps(UpgradeRun &run)
        : m_run(run)
        , m_db(run.db)
    {}

    // The leading :: matters throughout this class: inside a member the plain name would find the
    // override itself, which takes no connection, and the call would not compile.
    bool tableExists(const QString &table) override { return ::tableExists(m_db, table); }
    bool columnExists(const QString &table, const QString &column) override
    {
        return ::columnExists(m_db, table, column);
    }
    int addColumn(const QString &table, const QString &column, const QString &type) override
    {
        return ::addColumn(m_db, table, column, type);
    }
    bool addColumnWithDefault(const QString &table, const QString &column, const QString &type,
                              const QString &value) override
    {
        return ::addColumnWithDefault(m_db, table, column, type, value);
    }
    bool alterColumnType(const QString &table, const QString &column, const QString &type) override
    {
        return ::alterColumnType(m_db, table, column, type);
    }
    bool dropColumn(const QString &table, const QString &column) override
    {
        return ::dropColumn(m_db, table, column);
    }
    bool dropTable(const QString &table) override { return ::dropTable(m_db, table); }
    bool setColumnValue(const QString &table, const QString &column, const QString &value) override
    {
        return ::setColumnValue(m_db, table, column, value);
    }
    void renameColumn(const QString &table, const QString &column, const QString &newName) override
    {
        ::renameColumn(m_db, table, column, newName);
    }
    bool addCurrencyPrintColumns(const QString &table) override
    {
        return ::addCurrencyPrintColumns(m_db, table);
    }
    void trimAllIdentifiers() override { ::trimAllIdentifiers(m_db); }
    void setDefaultExchangeRateInAllTables() override { ::setDefaultExchangeRateInAllTables(m_db); }

    // The default arguments are declared on UpgradeOps::run and apply to calls through that type;
    // a call on a RunOps object itself has to give all four.
    bool run(const QString &sql, const QVariantList &parameters, bool reconnectAfter,
             bool logAsError) override
    {
        return m_db.useDynamic(sql, reconnectAfter, logAsError, parameters);
    }
    // Each value reaches the blocks as text inside a QVariant, numbers included, so a count has to
    // be converted, as moveAllAccounts does with toInt(). A failed SELECT gives nullopt, an empty
    // result an empty vector.
    std::optional<std::vector<QVariantList>> select(const QString &sql,
                                                   const QVariantList &parameters) override
    {
        QList<QStringList> rows;
        if (!m_db.selectRows(sql, parameters, rows))
            return std::nullopt;
        std::vector<QVariantList> result;
        result.reserve(rows.size());
        for (const QStringList &row : rows) {
            QVariantList values;
            for (const QString &value : row)
                values << value;
            result.push_back(values);
        }
        return result;
    }
    void reconnect() override { m_db.reconnect(); }
    void logError(const QString &text) override
    {
        if (m_run.logger)
            m_run.logger->error(text);
    }
    void dropAllConstraints() override { m_db.dropAllConstraints(); }

    int productCode() override { return m_run.productCode; }
    IIniFile *iniFile() override { return m_run.ini; }
    QString dataFolder() override
    {
        const IConfiguration *configuration = currentConfiguration();
        return configuration ? configuration->getDataFolder() : QString();
    }
    void requestRebuild() override { m_run.rebuild = true; }
    void markImagesReplaced() override { m_run.imageReplacement = true; }

private:
    UpgradeRun &m_run;
    IUpgradeContext &m_db;
};

// Each block becomes a chained step with a single action; list order and the three version numbers
// are kept. The RunOps exists only while that action runs.
std::vector<UpgradeStep> asSteps(const std::vector<Block> &blocks)
{
    std::vector<UpgradeStep> steps;
    for (const Block &block : blocks) {
        // The lambda holds its own copy of the function, because it runs long after the loop
        // variable, a reference, is gone.
        const auto action = block.action;
        steps.push_back({block.from, block.to, block.target, StepRule::Chain,
                         {[action](UpgradeRun &run) {
                             RunOps ops(run);
                             return action(ops);
                         }}});
    }
    return steps;
}

QString joined(const char *first, const char *second)
{
    return second && *second ? QString::fromLatin1(first) + QStringLiteral(", ") + QString::fromLatin1(second)
                             : QString::fromLatin1(first);
}

// A query that fails and a query without rows both give false, so true means that a row was seen,
// while false does not prove that the query ran.
bool anyRow(UpgradeOps &ops, const QString &sql, const QVariantList &parameters = {})
{
    const auto rows = ops.select(sql, parameters);
    return rows && !rows->empty();
}

// Names are compared as bound text, and Firebird stores unquoted identifiers in upper case, so
// table and column have to be passed in upper case.
bool isNotNull(UpgradeOps &ops, const QString &table, const QString &column)
{
    return anyRow(ops,
                  QStringLiteral("SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? "
                                 "AND RDB$FIELD_NAME = ? AND RDB$NULL_FLAG = 1"),
                  {table, column});
}

bool hasConstraint(UpgradeOps &ops, const QString &table, const char *type)
{
    return anyRow(ops,
                  QStringLiteral("SELECT 1 FROM RDB$RELATION_CONSTRAINTS WHERE RDB$RELATION_NAME = ? "
                                 "AND RDB$CONSTRAINT_TYPE = ?"),
                  {table, QString::fromLatin1(type)});
}

// The join puts the test between the names and the last one is appended: columns A and B give
// "WHERE A IS NULL OR B IS NULL". An empty list would give broken SQL, so at least one column is
// required.
bool holdsNull(UpgradeOps &ops, const QString &table, const QStringList &columns)
{
    return anyRow(ops, QStringLiteral("SELECT FIRST 1 1 FROM ") + table + QStringLiteral(" WHERE ")
                           + columns.join(QStringLiteral(" IS NULL OR ")) + QStringLiteral(" IS NULL"));
}

// Repeats are judged on the whole column combination: (1, 2) and (1, 3) pass, two rows (1, 2) do
// not. GROUP BY puts NULLs in one group, so two rows with NULL in a single key column count as
// repeated as well.
bool holdsDuplicates(UpgradeOps &ops, const QString &table, const QStringList &columns)
{
    const QString list = columns.join(QStringLiteral(", "));
    return anyRow(ops, QStringLiteral("SELECT FIRST 1 1 FROM ") + table + QStringLiteral(" GROUP BY ")
                           + list + QStringLiteral(" HAVING COUNT(*) > 1"));
}

// The DDL functions over the blocks' connection.
class OpsDdl : public DdlConnection
{
public:
    explicit OpsDdl(UpgradeOps &ops)
        : m_ops(ops)
    {}
    // Translates the named parameters of the DDL functions into the positional ones UpgradeOps
    // takes; SQL without parameters goes through unparsed. An exception becomes a logged false, so
    // the DDL functions see one kind of failure from here.
    bool run(const QString &sql, bool reconnect, bool log, const QVariantMap &params) override
    {
        try {
            if (params.isEmpty())
                return m_ops.run(sql, {}, reconnect, log);
            const fb::NamedSql named = fb::NamedSql::parse(sql);
            return m_ops.run(named.sql, valuesOf(named, params), reconnect, log);
        } catch (const std::exception &e) {
            logError(QStringLiteral("DataAccessI::reconnect ") + QString::fromUtf8(e.what()));
            return false;
        }
    }
    // Unlike run(), this lets an exception through to the caller. NULL becomes an empty string,
    // and values are trimmed because Firebird pads CHAR columns, such as the names in its system
    // tables, with blanks.
    bool select(const QString &sql, const QVariantMap &params, QList<QStringList> &rows) override
    {
        const fb::NamedSql named = fb::NamedSql::parse(sql);
        const auto result = params.isEmpty() ? m_ops.select(sql)
                                             : m_ops.select(named.sql, valuesOf(named, params));
        if (!result)
            return false;
        for (const QVariantList &row : *result) {
            QStringList texts;
            for (const QVariant &value : row)
                texts << (value.isNull() ? QString() : value.toString().trimmed());
            rows << texts;
        }
        return true;
    }
    // The blocks' connection commits as it reconnects.
    void commit() override { reconnect(); }
    void reconnect() override
    {
        try {
            m_ops.reconnect();
        } catch (const std::exception &e) {
            logError(QStringLiteral("DataAccessI::reconnect ") + QString::fromUtf8(e.what()));
        }
    }
    void logError(const QString &text) override { m_ops.logError(text); }

private:
    // Lines the values up with the placeholders: one entry for each name in named.names, in that
    // order, matched without regard to case. Names (id, title) with params {TITLE: x, ID: 5} give
    // (5, x). A name without a value still adds an empty QVariant, since skipping it would shift
    // the later values onto the wrong placeholders.
    static QVariantList valuesOf(const fb::NamedSql &named, const QVariantMap &params)
    {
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

    UpgradeOps &m_ops;
};

// NOT NULL through DDL (the system tables of Firebird 3 are read-only). A column holding
// NULL keeps its rows and stays nullable; false then.
bool setNotNull(UpgradeOps &ops, const QString &table, const QString &column)
{
    // A column already flagged NOT NULL skips the scan of the table. Otherwise one NULL is enough
    // to stop before any DDL runs.
    if (!isNotNull(ops, table, column) && holdsNull(ops, table, {column}))
        return false;
    OpsDdl db(ops);
    return ddl::setColumnNotNull(db, table, column, true);
}

// Adds a primary key without removing a row: a key whose columns hold NULL or repeated
// values is not added. False when the table stays without its key.
bool addPrimaryKeySafely(UpgradeOps &ops, const QString &table, const QString &first,
                         const QString &second)
{
    if (!ops.tableExists(table))
        return true; // nothing to key; the product does not have that table
    if (hasConstraint(ops, table, "PRIMARY KEY"))
        return true;
    QStringList columns{first};
    if (!second.isEmpty())
        columns << second;
    for (const QString &column : columns) {
        if (!ops.columnExists(table, column))
            return false;
    }
    // Both data checks come before the first setNotNull, so a table refused for its rows is left
    // unaltered, not with one key column changed and the other not.
    if (holdsNull(ops, table, columns) || holdsDuplicates(ops, table, columns))
        return false;
    // Firebird accepts a primary key only on NOT NULL columns, so the flags have to be set before
    // the ALTER TABLE below.
    for (const QString &column : columns) {
        if (!setNotNull(ops, table, column))
            return false;
    }
    return ops.run(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD CONSTRAINT ")
                       + primaryKeyName(table, first, second) + QStringLiteral(" PRIMARY KEY (")
                       + columns.join(QStringLiteral(",")) + QStringLiteral(");"),
                   {}, true);
}

// True means that nothing is left to do: the table is missing, has a UNIQUE constraint already, or
// gets one now. Because holdsDuplicates groups NULLs together, a column with two NULL rows gets no
// constraint and gives false.
bool addUniqueSafely(UpgradeOps &ops, const QString &table, const QString &column)
{
    if (!ops.tableExists(table) || hasConstraint(ops, table, "UNIQUE"))
        return true;
    if (holdsDuplicates(ops, table, {column}))
        return false;
    OpsDdl db(ops);
    return ddl::addUnique(db, table, column);
}

// Records the tables left without a constraint, so that the user can be told.
void reportKeptTables(UpgradeOps &ops, const QStringList &tables)
{
    if (tables.isEmpty())
        return;
    ops.logError(QStringLiteral("addKeyConstraints rows with empty or repeated keys kept, tables "
                                "left without their key: ")
                 + tables.join(QStringLiteral(", ")));
    if (IIniFile *ini = ops.iniFile())
        ini->setString(QString::fromLatin1(NoticeSection), QString::fromLatin1(TablesWithoutKeyKey),
                       tables.join(QStringLiteral(",")));
}

// The next account identifier "bank<n>_<issuer>" not used yet; n counts on from number.
QString nextAccountId(UpgradeOps &ops, int &number, const QString &ident)
{
    const QString issuer = leftText(sanitizeFileName(ident), 9);
    for (;;) {
        // Counting starts at the number of rows in KONTO_BANKOWE, which says nothing about the
        // numbers in use, hence the lookup. With 3 rows the first candidate for issuer part ALFA
        // is bank4_ALFA; if that is taken, bank5_ALFA is tried. The number is passed by reference,
        // so the next issuer goes on from there and no number is tried twice in a move.
        ++number;
        const QString id = QStringLiteral("bank") + QString::number(number) + QStringLiteral("_") + issuer;
        if (!anyRow(ops, QStringLiteral("SELECT FIRST 1 1 FROM KONTO_BANKOWE WHERE ID_BANKU = ?"), {id}))
            return id;
    }
}

// One phase of the account move: every visible, not yet linked issuer with an account
// gets a KONTO_BANKOWE row and its link. Values are bound, so any character may appear.
bool moveAccounts(UpgradeOps &ops, const QString &query, const QString &link, int &number,
                  QStringList &inserted)
{
    // The whole result is read before the first write, so the UPDATEs below, which change the very
    // column the query filters on, cannot disturb the loop.
    const auto rows = ops.select(query);
    if (!rows)
        return false;
    for (const QVariantList &row : *rows) {
        // The row is read by position, so a query has to deliver its columns in this order: ident,
        // bank name, account number, SWIFT, bank address. Both queries of moveAllAccounts keep to
        // it.
        const QString ident = row.value(0).toString();
        const QString id = nextAccountId(ops, number, ident);
        if (!ops.run(QStringLiteral("INSERT INTO KONTO_BANKOWE (ID_BANKU, NAZWA, NUMER, SWIFT, ADRES) "
                                    "VALUES (?, ?, ?, ?, ?);"),
                     {id, row.value(1), row.value(2), row.value(3), row.value(4)}))
            return false;
        inserted << id;
        // The link goes to the issuer's own ident: a cleaned-up ident would miss issuers
        // whose ident holds characters that file names cannot.
        if (!ops.run(QStringLiteral("UPDATE SPRZEDAWCY SET ") + link + QStringLiteral(" = ? WHERE IDENT = ?;"),
                     {id, ident}))
            return false;
    }
    return true;
}

} // namespace

bool createSchemaTable(UpgradeOps &ops, const QString &table)
{
    // A table without a creator in SchemaTables gives false, and no statement is sent.
    const SchemaTables::TableCreator *creator = SchemaTables::creatorOf(table);
    return creator && ops.run(creator->statement, {}, true);
}

namespace {

bool moveAllAccounts(UpgradeOps &ops, QStringList &inserted);

} // namespace

// A move that stops halfway takes back the account rows it inserted, so the next attempt,
// which copies every issuer still unlinked, never gives an issuer a second account.
bool moveVendorBankAccounts(UpgradeOps &ops)
{
    QStringList inserted;
    bool moved = false;
    try {
        moved = moveAllAccounts(ops, inserted);
    } catch (...) {
        for (const QString &id : inserted)
            ops.run(QStringLiteral("DELETE FROM KONTO_BANKOWE WHERE ID_BANKU = ?;"), {id});
        throw;
    }
    if (!moved) {
        for (const QString &id : inserted)
            ops.run(QStringLiteral("DELETE FROM KONTO_BANKOWE WHERE ID_BANKU = ?;"), {id});
    }
    return moved;
}

namespace {

// Runs two phases over the issuers: the NR_RKU1 to NR_RKU3 account linked through ID_BANK_POD,
// then the NR_RKUW account linked through ID_BANK_ZAG. Both share number and inserted, so an
// issuer with both accounts gets two rows with different numbers. A phase whose deciding column is
// missing is passed over and counts as done.
bool moveAllAccounts(UpgradeOps &ops, QStringList &inserted)
{
    const auto count = ops.select(QStringLiteral("SELECT COUNT(*) FROM KONTO_BANKOWE"));
    if (!count)
        return false;
    int number = count->empty() ? 0 : count->front().value(0).toInt();
    const QString issuers = QStringLiteral("SPRZEDAWCY");
    // Hidden issuers (the copies kept for stored documents) move too: their old columns
    // are dropped afterwards, and a reprinted document still needs its account.
    // Older databases lack some of the bank columns: a missing one reads as empty.
    const auto column = [&](const char *name) {
        // COALESCE is needed for the concatenation below: in SQL a NULL operand makes the whole ||
        // result NULL, so one unset part would lose the account number. Parts '12', NULL and '34'
        // give '1234'.
        const QString c = QString::fromLatin1(name);
        return ops.columnExists(issuers, c) ? QStringLiteral("COALESCE(") + c + QStringLiteral(", '')")
                                            : QStringLiteral("''");
    };
    // NR_RKU3 is tested separately because the WHERE clause names it directly, without the
    // fallback of the helper above. A NULL there does not pass the <> '' test, so issuers without
    // that part are left out.
    if (ops.columnExists(issuers, QStringLiteral("NR_RKU3"))
        && !moveAccounts(ops,
                         QStringLiteral("SELECT IDENT, ") + column("BANK") + QStringLiteral(", ")
                             + column("NR_RKU1") + QStringLiteral(" || ") + column("NR_RKU2")
                             + QStringLiteral(" || ") + column("NR_RKU3") + QStringLiteral(", ")
                             + column("SWIFT") + QStringLiteral(", ") + column("ADRES_BANKU")
                             + QStringLiteral(" FROM SPRZEDAWCY WHERE (NR_RKU3 <> '') "
                                              "AND (ID_BANK_POD IS NULL OR ID_BANK_POD = '') ORDER BY IDENT;"),
                         QStringLiteral("ID_BANK_POD"), number, inserted))
        return false;
    // The || stops the second query from running when NR_RKUW is missing; having nothing to move
    // is a success.
    return !ops.columnExists(issuers, QStringLiteral("NR_RKUW"))
           || moveAccounts(ops,
                           QStringLiteral("SELECT IDENT, ") + column("BANKW") + QStringLiteral(", ")
                               + column("NR_RKUW") + QStringLiteral(", ") + column("SWIFTW")
                               + QStringLiteral(", ") + column("ADRES_BANKUW")
                               + QStringLiteral(" FROM SPRZEDAWCY WHERE (NR_RKUW <> '') "
                                                "AND (ID_BANK_ZAG IS NULL OR ID_BANK_ZAG = '') ORDER BY IDENT;"),
                           QStringLiteral("ID_BANK_ZAG"), number, inserted);
}

} // namespace

QStringList addKeyConstraints(UpgradeOps &ops)
{
    // A table that cannot take its key is noted and the loop goes on, so one such table does not
    // keep the others from theirs. An entry reads "T (A, B)", or "T (A)" for a single column.
    QStringList kept;
    for (const SchemaTables::PrimaryKey &key : SchemaTables::primaryKeys()) {
        const QString table = QString::fromLatin1(key.table);
        if (!addPrimaryKeySafely(ops, table, QString::fromLatin1(key.firstColumn),
                                 QString::fromLatin1(key.secondColumn)))
            kept << table + QStringLiteral(" (") + joined(key.firstColumn, key.secondColumn)
                        + QStringLiteral(")");
    }
    const QString images = QString::fromLatin1(SchemaTables::ImagesTable);
    if (ops.tableExists(images)) {
        // The flags are set one by one, so a column holding NULLs is listed by itself and the
        // remaining ones still get theirs.
        for (const char *column : SchemaTables::imageKeyColumns()) {
            if (!setNotNull(ops, images, QString::fromLatin1(column)))
                kept << images + QStringLiteral(" (") + QString::fromLatin1(column) + QStringLiteral(")");
        }
        if (!addUniqueSafely(ops, images, QString::fromLatin1(SchemaTables::ImageUniqueColumns)))
            kept << images + QStringLiteral(" (ID)");
    }
    reportKeptTables(ops, kept);
    return kept;
}

bool addIdentityTrigger(UpgradeOps &ops, const QString &table, const QString &column)
{
    // A missing table or column is a failure here, unlike in addPrimaryKeySafely, where a missing
    // table counts as done.
    if (!ops.tableExists(table) || !ops.columnExists(table, column))
        return false;
    OpsDdl db(ops);
    return ddl::addSequenceAndTrigger(db, table, column, true);
}

bool createVehicleHistoryTable(UpgradeOps &ops)
{
    return ops.run(QStringLiteral("CREATE TABLE VEHICLE_HISTORY (ID BIGINT, TITLE Varchar(30) not null, "
                                  "OPERATION_DATE Date not null, DESC Varchar(1000));"),
                   {}, true);
}

QStringList addVehicleConstraints(UpgradeOps &ops)
{
    QStringList kept;
    const QString vehicles = QStringLiteral("SAMOCHODY");
    const QString history = QStringLiteral("VEHICLE_HISTORY");
    // This key has to come first: a foreign key can only refer to columns under a primary key or
    // unique constraint, and the one added below points at SAMOCHODY.NR_REJ.
    if (!addPrimaryKeySafely(ops, vehicles, QStringLiteral("NR_REJ"), QString()))
        kept << QStringLiteral("SAMOCHODY (NR_REJ)");
    if (ops.tableExists(history)) {
        for (const char *column : {"TITLE", "OPERATION_DATE"}) {
            if (!setNotNull(ops, history, QString::fromLatin1(column)))
                kept << history + QStringLiteral(" (") + QString::fromLatin1(column) + QStringLiteral(")");
        }
        if (!addUniqueSafely(ops, history, QStringLiteral("ID")))
            kept << QStringLiteral("VEHICLE_HISTORY (ID)");
        // A vehicle's operations go with it: its deletion and a new registration number
        // reach them.
        OpsDdl db(ops);
        const bool ok = ddl::addForeignKey(db, vehicles, QStringLiteral("NR_REJ"), history,
                                           QStringLiteral("NR_REJ"), 1, 1, true);
        // An operation without a vehicle keeps its row; the column then stays nullable.
        if (!ok || !setNotNull(ops, history, QStringLiteral("NR_REJ")))
            kept << QStringLiteral("VEHICLE_HISTORY (NR_REJ)");
    }
    reportKeptTables(ops, kept);
    return kept;
}

void registerLateUpgradeSteps()
{
    static std::once_flag once;
    // Repeated calls pass through without adding the lists again. The list for 89 to 166 goes
    // first, which keeps the steps in ascending order.
    std::call_once(once, [] {
        registerUpgradeSteps(asSteps(blocks89to166()));
        registerUpgradeSteps(asSteps(blocks167to205()));
    });
}

} // namespace LateUpgrade

// Called by the upgrade run before it lists its steps.
void registerLateUpgradeSteps()
{
    // The qualification is needed: the plain name would resolve to this very function and recurse
    // without end.
    LateUpgrade::registerLateUpgradeSteps();
}
