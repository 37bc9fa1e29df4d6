#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class IUpgradeContext;

// An index that the period reads of the reporting views rely on.
struct ReportIndex
{
    QString name;
    QString table;
    QStringList columns; // the segments in order
};

// The indexes in the order they are created. The names are fixed, so a second run finds
// them by name.
const std::vector<ReportIndex> &reportIndexes();

// An index over an expression of one column, for an order a list is read in: the server
// walks it instead of sorting the whole table before the first row comes.
struct ExpressionIndex
{
    QString name;
    QString table;
    QString column;
    QString expression;
};

// Made by ensureReportIndexes after the report indexes, under the same rules.
const std::vector<ExpressionIndex> &expressionIndexes();

// Creates every report index whose name is not in RDB$INDICES yet and whose table and
// columns exist; an index of a table or column the database does not have is passed over
// and does not count as a failure. Each CREATE INDEX is committed with a reconnect. Running
// it again changes nothing. True when every index it could make is there afterwards;
// false when the server refused one (logged by the context) or the index list could not
// be read.
bool ensureReportIndexes(IUpgradeContext &db);
