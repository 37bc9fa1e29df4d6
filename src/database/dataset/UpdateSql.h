#pragma once

#include <QString>

// The statements a query posts, inserts, deletes and re-reads a row through. Parameters
// are field names: ":FIELD" or ":NEW_FIELD" take the value being posted, ":OLD_FIELD"
// the value the row had when it was read (use it in the WHERE of modify and delete).
struct UpdateSql
{
    QString modifySql;
    QString insertSql;
    QString deleteSql;
    QString refreshSql;

    bool isEmpty() const
    {
        return modifySql.isEmpty() && insertSql.isEmpty() && deleteSql.isEmpty()
               && refreshSql.isEmpty();
    }
};
