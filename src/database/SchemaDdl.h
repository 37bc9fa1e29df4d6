#pragma once

#include <ConstraintDdl.h>

#include <QString>

// The schema DDL functions on the data module's main connection: statements run through
// DataAccessI::useDynamic, SELECTs on the static query. The functions themselves are those
// of ConstraintDdl.h, which the schema upgrade uses over its own connection; the names,
// the abbreviation and the type texts are declared there.

// True when the main connection is open and has a user table / a column of that name
// (compared upper-cased).
bool tableExists(const QString &table);
bool columnExists(const QString &table, const QString &column);

void dropAllConstraints(bool log);
void dropConstraints(int kind, bool log);
void dropAllTriggers(bool log);
// Runs the SELECT on the static query, collects its column SSQL and runs each statement;
// a failing statement does not stop the rest.
void runGeneratedStatements(const QString &select, bool reconnect, bool log);

// Rows whose key column is NULL are kept, never deleted: they are counted, logged as an
// error line and the count returned, so the caller can tell the user. The NOT NULL and key
// steps that follow then fail on such a table and say so in the log.
int deleteNullKeyRows(const QString &table, const QString &column);
// ALTER TABLE … ALTER … SET NOT NULL (the system tables are read-only).
void setColumnNotNull(const QString &table, const QString &column, bool reconnect);
void addPrimaryKey(const QString &table, const QString &column1, const QString &column2);
void prepareKeyColumn(const QString &table, const QString &column, bool deleteNullRows);
bool addUnique(const QString &table, const QString &columns);
bool addForeignKey(const QString &refTable, const QString &refColumn, const QString &table,
                   const QString &column, int onDelete, int onUpdate, bool addMissing);
void addForeignKeyAndPrepare(bool deleteNullRows, const QString &refTable, const QString &refColumn,
                             const QString &table, const QString &column, int onDelete,
                             int onUpdate, bool addMissing);
bool addSequenceAndTrigger(const QString &table, const QString &column, bool log);
// 0 failure or empty name, 1 already present, 2 created.
int createSequence(const QString &name, bool log);
bool syncSequenceWithColumn(const QString &table, const QString &column, bool log);
// SELECT * FROM RDB$<kind> WHERE RDB$<nameColumn> = value (upper-cased) returns a row.
bool systemObjectExists(const QString &kind, const QString &nameColumn, const QString &value);

// The type of an existing column as a column definition ("VARCHAR(20)", "NUMERIC(18,4)").
QString columnTypeText(const QString &table, const QString &column);
