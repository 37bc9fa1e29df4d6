#pragma once

#include <QString>
#include <QStringList>

namespace fb {

// SQL with ":NAME" parameters turned into Firebird's positional "?" markers. Colons in
// string literals, quoted identifiers and comments are left alone. Only for DML and
// SELECTs: PSQL bodies use ":variable" for their own variables.
struct NamedSql
{
    QString sql;       // the statement with "?" markers
    QStringList names; // the name of each marker in order, as written (a name may repeat)

    static NamedSql parse(const QString &text);
    // The marker positions of a name, letter case ignored.
    QList<int> positionsOf(const QString &name) const;
};

} // namespace fb
