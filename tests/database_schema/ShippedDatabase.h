#pragma once

#include "TempDataFolder.h"

#include <Attachment.h>
#include <Transaction.h>

#include <QString>
#include <QStringList>

#include <vector>

// A column as the database describes it, its type written the way a CREATE TABLE states
// it ("VARCHAR(25)", "NUMERIC(18,4)", "BLOB SUB_TYPE 0").
struct ColumnDescription
{
    QString name;
    QString type;
    bool notNull = false;

    friend bool operator==(const ColumnDescription &a, const ColumnDescription &b)
    {
        return a.name == b.name && a.type == b.type && a.notNull == b.notNull;
    }
};

// A table as a CREATE TABLE statement declares it.
struct DeclaredTable
{
    QString name;
    std::vector<ColumnDescription> columns;
};

// One of the databases that the build put into the program folder, copied into a
// throwaway folder (the embedded engine locks a file for one process, and tests run in
// parallel) and attached with a started transaction.
class ShippedDatabase
{
public:
    // relativePath: the file below the program folder, e.g. "db/Veverad.fdb", or an
    // absolute path.
    explicit ShippedDatabase(const QString &relativePath);
    ~ShippedDatabase();

    bool isOpen() const { return m_attachment.isAttached(); }
    QStringList userTables();
    std::vector<ColumnDescription> columns(const QString &table);
    bool hasColumn(const QString &table, const QString &column);
    // Runs one statement and commits it; returns the server's message, empty on success.
    QString execute(const QString &sql);
    // The values of the first column of a SELECT, as texts.
    QStringList values(const QString &sql);

private:
    TempDataFolder m_folder;
    fb::ConnectionParams m_params;
    fb::Attachment m_attachment;
    fb::Transaction m_transaction{m_attachment};
};

// The type text in the form the database reports it: upper case, no blanks inside the
// parentheses, INT as INTEGER, BLOB as BLOB SUB_TYPE 0.
QString canonicalType(const QString &declared);

// The table name and columns of a CREATE TABLE statement (constraints left out).
DeclaredTable parseCreateTable(const QString &statement);
