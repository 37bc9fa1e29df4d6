#pragma once

#include <QString>

#include <vector>

// The tables that the schema upgrade creates when a working database lacks them, and the
// primary keys of the invoicing schema. This is data only: the functions that run the
// statements and add the keys belong to the schema-edit layer of the data module.
namespace SchemaTables {

// One table creator: its function name, the table it creates and its CREATE TABLE
// statement. The statements set no character set, collation or default value (the
// database's own apply) and hold NOT NULL only for IMAGES; unquoted names make the
// server store them in upper case.
struct TableCreator
{
    const char *creator; // createKpTable ... createImagesTable
    const char *table;
    QString statement;
};

// The twenty-two creators in the order they are declared.
const std::vector<TableCreator> &tableCreators();

// The creator of a table (letter case ignored), or null when none creates it.
const TableCreator *creatorOf(const QString &table);

// One primary key: its table and one or two key columns (secondColumn empty for a key of
// one column).
struct PrimaryKey
{
    const char *table;
    const char *firstColumn;
    const char *secondColumn;
};

// The thirty-eight primary keys of the invoicing schema, in the order they are added.
const std::vector<PrimaryKey> &primaryKeys();

// IMAGES gets no primary key: these columns become NOT NULL key columns, in this order
// (rows holding NULL in them are deleted first), and ImageUniqueColumns gets a UNIQUE
// constraint.
inline constexpr const char *ImagesTable = "IMAGES";
const std::vector<const char *> &imageKeyColumns();
inline constexpr const char *ImageUniqueColumns = "ID";

} // namespace SchemaTables
