/*
 * Builds the closures that upgrade steps list as their actions. Each factory copies its arguments
 * into the closure and touches no database itself; the work starts when a run calls the closure
 * with its UpgradeRun. Column and table changes go to the schema helpers, plain statements go
 * through runSql to the run's context, and the returned bool is what the step's rule weighs.
 */
#include "UpgradeActions.h"

#include "SchemaEdit.h"
#include "UpgradeContext.h"

namespace UpgradeActions {

bool runSql(UpgradeRun &run, const QString &sql, bool reconnectAfter,
            const QVariantList &parameters)
{
    // The third argument asks for an error line on failure, so a statement wrapped by ignored()
    // still leaves a trace in the log although its result is dropped.
    return run.db.useDynamic(sql, reconnectAfter, true, parameters);
}

UpgradeAction add(const QString &table, const QString &column, const QString &type)
{
    return [=](UpgradeRun &run) { return addColumn(run.db, table, column, type) != AddFailed; };
}

UpgradeAction addToEach(const QStringList &tables, const QString &column, const QString &type)
{
    return [=](UpgradeRun &run) {
        for (const QString &table : tables) {
            // Tables handled before a failure keep their new column. Repeating the action is
            // harmless, because a column that is already present does not give AddFailed.
            if (addColumn(run.db, table, column, type) == AddFailed)
                return false;
        }
        return true;
    };
}

UpgradeAction addColumns(const QString &table, const ColumnList &columns)
{
    return [=](UpgradeRun &run) {
        for (const auto &[column, type] : columns) {
            if (addColumn(run.db, table, column, type) == AddFailed)
                return false;
        }
        return true;
    };
}

UpgradeAction addThen(const QString &table, const QString &column, const QString &type,
                      std::function<void(UpgradeRun &)> onAdded)
{
    return [=](UpgradeRun &run) {
        const int result = addColumn(run.db, table, column, type);
        // A column that was present before skips onAdded, so repeating the step does not run the
        // follow-up on data already in use. An empty onAdded is allowed; calling it unchecked
        // would throw.
        if (result == ColumnAdded && onAdded)
            onAdded(run);
        return result != AddFailed;
    };
}

UpgradeAction addWithValue(const QString &table, const QString &column, const QString &type,
                           const QString &value)
{
    return [=](UpgradeRun &run) {
        return addColumnWithDefault(run.db, table, column, type, value);
    };
}

UpgradeAction addOrAlter(const QString &table, const QString &column, const QString &type)
{
    return [=](UpgradeRun &run) {
        // The result is dropped, so a refused type change cannot hold the step back.
        addOrAlterColumn(run.db, table, column, type);
        return true;
    };
}

UpgradeAction retype(const QString &table, const QString &column, const QString &type)
{
    return [=](UpgradeRun &run) { return alterColumnType(run.db, table, column, type); };
}

UpgradeAction retypeInEach(const QStringList &tables, const QString &column,
                           const QString &type)
{
    return [=](UpgradeRun &run) {
        for (const QString &table : tables) {
            if (!alterColumnType(run.db, table, column, type))
                return false;
        }
        return true;
    };
}

UpgradeAction drop(const QString &table, const QString &column)
{
    return [=](UpgradeRun &run) { return dropColumn(run.db, table, column); };
}

UpgradeAction createIfMissing(const QString &table)
{
    return [=](UpgradeRun &run) {
        // The short circuit keeps the creator away from a table that already exists.
        return tableExists(run.db, table) || createSchemaTable(run.db, table);
    };
}

UpgradeAction ignored(const QString &sql, const QVariantList &parameters, bool reconnectAfter)
{
    return [=](UpgradeRun &run) {
        runSql(run, sql, reconnectAfter, parameters);
        return true;
    };
}

UpgradeAction counted(const QString &sql, bool reconnectAfter, const QVariantList &parameters)
{
    return [=](UpgradeRun &run) { return runSql(run, sql, reconnectAfter, parameters); };
}

UpgradeAction reconnect()
{
    return [](UpgradeRun &run) {
        run.db.reconnect();
        return true;
    };
}

} // namespace UpgradeActions
