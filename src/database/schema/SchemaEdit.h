#pragma once

#include <QString>

class IUpgradeContext;

// The schema changes of the upgrade, one statement each. Every change is guarded by an
// existence test, so a step that stopped halfway can run again: adding what exists,
// dropping what is gone and setting a value in a missing column count as success without
// running anything; retyping a missing column is a failure. Every guarded statement is
// followed by a reconnect, so the next statement sees the change. A statement the server
// refuses is logged by the context and turns into a failure result; nothing throws for it.

// Result of addColumn.
enum AddColumnResult { AddFailed = 0, ColumnPresent = 1, ColumnAdded = 2 };

// True when the table has a field of that name; letter case is ignored on both sides.
// False when not connected.
bool columnExists(IUpgradeContext &db, const QString &table, const QString &column);
// True when a user table of that name exists (letter case ignored); false when not
// connected.
bool tableExists(IUpgradeContext &db, const QString &table);

// "ALTER TABLE t ALTER c TYPE x;" with reconnect; false (nothing run) when not connected or
// the column is missing.
bool alterColumnType(IUpgradeContext &db, const QString &table, const QString &column,
                     const QString &type);
// "ALTER TABLE t ADD c x;" with reconnect: ColumnAdded, ColumnPresent (nothing run) or
// AddFailed (also when not connected).
int addColumn(IUpgradeContext &db, const QString &table, const QString &column,
              const QString &type);
// Adds the column, or changes its type when it is there. Reports nothing.
void addOrAlterColumn(IUpgradeContext &db, const QString &table, const QString &column,
                      const QString &type);
// Adds the column and, only when it was added now, stores the value in every row. True
// when the column is there afterwards.
bool addColumnWithDefault(IUpgradeContext &db, const QString &table, const QString &column,
                          const QString &type, const QString &value);
// "DROP TABLE t;" with reconnect; true without a statement when the table is gone.
bool dropTable(IUpgradeContext &db, const QString &table);
// "ALTER TABLE t DROP c;" with reconnect; true without a statement when the column is gone.
bool dropColumn(IUpgradeContext &db, const QString &table, const QString &column);
// Stores the value in the column of every row, with reconnect; the value is bound and the
// server converts the text to the column's type ("NULL" stores the four-letter text).
// True without a statement when the column is missing.
bool setColumnValue(IUpgradeContext &db, const QString &table, const QString &column,
                    const QString &value);
// Trims blanks off a column in every row; failures are debug lines. Unguarded.
bool trimColumn(IUpgradeContext &db, const QString &table, const QString &column);
// "ALTER TABLE t ALTER COLUMN c TO n"; failures are debug lines. Unguarded.
void renameColumn(IUpgradeContext &db, const QString &table, const QString &column,
                  const QString &newName);
// Adds DRUKUJ_KURS, DRUKUJ_TABELE and PRZELICZ_WALUTE (SMALLINT, -1 in every row when
// added), stopping at the first failure; true when all three are there.
bool addCurrencyPrintColumns(IUpgradeContext &db, const QString &table);
// Trims the party identifier columns of a document header table.
void trimPartyColumns(IUpgradeContext &db, const QString &table, bool withRecipient);
// Trims the key and reference columns of the whole database.
void trimAllIdentifiers(IUpgradeContext &db);
// KURS = 1 where it is 0 or NULL, in one table or in the eleven document header tables.
void setDefaultExchangeRate(IUpgradeContext &db, const QString &table);
void setDefaultExchangeRateInAllTables(IUpgradeContext &db);

// Runs the CREATE TABLE statement of the table's creator with reconnect; false when the
// statement fails or no creator makes that table.
bool createSchemaTable(IUpgradeContext &db, const QString &table);
