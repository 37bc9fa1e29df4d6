#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

class IIniFile;

// The later half of the schema upgrade: the blocks that take a working database from
// version 89 to 206 (the step to 207 and everything around the steps belong to the run
// itself). The blocks are data: the versions that select one, the version its success
// sets and the action. They reach the database only through UpgradeOps, so the run can
// hand them whatever connection and primitives it upgrades with.
namespace LateUpgrade {

// What the blocks need from the run: the schema-edit primitives, statements with bound
// parameters, the reconnect, and the few things of the run's environment they read.
class UpgradeOps
{
public:
    virtual ~UpgradeOps() = default;

    // Schema-edit primitives: the existence tests make a repeated step harmless.
    virtual bool tableExists(const QString &table) = 0;
    virtual bool columnExists(const QString &table, const QString &column) = 0;
    // 0 failed, 1 the column was there already, 2 added now.
    virtual int addColumn(const QString &table, const QString &column, const QString &type) = 0;
    // True when the column exists afterwards; the value is written only when it was added.
    virtual bool addColumnWithDefault(const QString &table, const QString &column,
                                      const QString &type, const QString &value) = 0;
    virtual bool alterColumnType(const QString &table, const QString &column, const QString &type) = 0;
    virtual bool dropColumn(const QString &table, const QString &column) = 0;
    virtual bool dropTable(const QString &table) = 0;
    virtual bool setColumnValue(const QString &table, const QString &column, const QString &value) = 0;
    virtual void renameColumn(const QString &table, const QString &column, const QString &newName) = 0;
    virtual bool addCurrencyPrintColumns(const QString &table) = 0;
    virtual void trimAllIdentifiers() = 0;
    virtual void setDefaultExchangeRateInAllTables() = 0;

    // One statement with its "?" parameters bound in order. A failure is logged (as an
    // error line, or a debug line when logAsError is false) and gives false; the
    // connection is reconnected after success when reconnectAfter is set.
    virtual bool run(const QString &sql, const QVariantList &parameters = {},
                     bool reconnectAfter = false, bool logAsError = true)
        = 0;
    // The rows of a SELECT; nothing when it could not run (logged).
    virtual std::optional<std::vector<QVariantList>> select(const QString &sql,
                                                           const QVariantList &parameters = {})
        = 0;
    // Ends the work done so far and reopens the connection, so that every later
    // statement sees the changed schema.
    virtual void reconnect() = 0;
    virtual void logError(const QString &text) = 0;
    // Drops every foreign-key, primary-key, unique and not-null constraint of the user
    // tables.
    virtual void dropAllConstraints() = 0;

    // The run's environment.
    virtual int productCode() = 0;
    virtual IIniFile *iniFile() = 0;
    // The program's data folder, with or without a closing separator.
    virtual QString dataFolder() = 0;
    // Block 183 asks the run to rebuild the database file and to tell the user that
    // oversized pictures were set aside.
    virtual void requestRebuild() = 0;
    virtual void markImagesReplaced() = 0;
};

// One block of the pass: it runs when the working version lies in [from, to].
struct Block
{
    int from;
    int to;
    int target;
    std::function<bool(UpgradeOps &)> action;
};

// The blocks for the versions 89 to 166 (leaving the database at 169) and for 167 to 205
// (leaving it at 206), each list in ascending order.
const std::vector<Block> &blocks89to166();
const std::vector<Block> &blocks167to205();

// Hands both lists to the upgrade run (registerUpgradeSteps) as chained steps, once.
void registerLateUpgradeSteps();

// The operations of the data module that these blocks call and that nothing else
// provides. All of them keep every user row.

// Copies the issuers' bank accounts from the old SPRZEDAWCY columns into KONTO_BANKOWE and
// links them through ID_BANK_POD and ID_BANK_ZAG. Only issuers not linked yet take part,
// so a second run after a crash copies nothing twice. False at the first failure.
bool moveVendorBankAccounts(UpgradeOps &ops);

// Adds the primary keys of the invoicing schema and the IMAGES constraints. A table whose
// key columns hold NULL or repeated values keeps all its rows and stays without its key;
// the tables so left are returned (and logged), so the user can be told.
QStringList addKeyConstraints(UpgradeOps &ops);

// Numbers table.column from a sequence with an insert trigger and an after-delete trigger
// that keeps the sequence at the column's highest value. Creates only what is missing.
bool addIdentityTrigger(UpgradeOps &ops, const QString &table, const QString &column);

// The workshop product's tables and constraints.
bool createVehicleHistoryTable(UpgradeOps &ops);
QStringList addVehicleConstraints(UpgradeOps &ops);

// Runs the creator of a table of the schema (SchemaTables) with a reconnect after it.
bool createSchemaTable(UpgradeOps &ops, const QString &table);

// Where block 183 keeps the pictures that are too large for IMAGES.
inline constexpr const char *OversizedImagesTable = "IMAGES_OVERSIZED";
// Where the ini store records the tables that were left without their primary key.
inline constexpr const char *NoticeSection = "Komunikaty";
inline constexpr const char *TablesWithoutKeyKey = "TablesWithoutKey";

} // namespace LateUpgrade

// The same, at global scope, for the run to call before it lists its steps.
void registerLateUpgradeSteps();
