#pragma once

#include "SchemaUpgrade.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <utility>
#include <vector>

// Building blocks of the upgrade steps, so that a step reads as the list of its actions.
// Every action returns whether it counts as a success; "ignored" actions always succeed.
namespace UpgradeActions {

using ColumnList = std::vector<std::pair<QString, QString>>; // column, type

// addColumn counts as success when the column is there afterwards (present or added).
UpgradeAction add(const QString &table, const QString &column, const QString &type);
// The same column added to several tables in order, stopping at the first failure.
UpgradeAction addToEach(const QStringList &tables, const QString &column, const QString &type);
// Several columns added to one table in order, stopping at the first failure.
UpgradeAction addColumns(const QString &table, const ColumnList &columns);
// Adds the column; only when it was added now, runs onAdded (whose result is ignored).
UpgradeAction addThen(const QString &table, const QString &column, const QString &type,
                      std::function<void(UpgradeRun &)> onAdded);
// Adds the column and, when added now, stores the value in every row.
UpgradeAction addWithValue(const QString &table, const QString &column, const QString &type,
                           const QString &value);
// Adds the column or changes the type of the one present; never fails.
UpgradeAction addOrAlter(const QString &table, const QString &column, const QString &type);
// alterColumnType: fails when the column is missing.
UpgradeAction retype(const QString &table, const QString &column, const QString &type);
UpgradeAction retypeInEach(const QStringList &tables, const QString &column,
                           const QString &type);
UpgradeAction drop(const QString &table, const QString &column);
// Creates the table by its creator when it is missing; true when it is there afterwards.
UpgradeAction createIfMissing(const QString &table);
// A statement whose result is ignored (failures are logged as errors).
UpgradeAction ignored(const QString &sql, const QVariantList &parameters = {},
                      bool reconnectAfter = false);
// A statement whose result counts.
UpgradeAction counted(const QString &sql, bool reconnectAfter = false,
                      const QVariantList &parameters = {});
UpgradeAction reconnect();

// Runs a statement with error logging; its result.
bool runSql(UpgradeRun &run, const QString &sql, bool reconnectAfter = false,
            const QVariantList &parameters = {});

} // namespace UpgradeActions
