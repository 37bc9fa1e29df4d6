/*
 * Looks up a table's column names in Firebird's system table and keeps them in a cache that lives
 * as long as the process.
 */
#include "TableColumns.h"

#include <Attachment.h>
#include <Statement.h>

#include <QHash>

#include <utility>

QSet<QString> tableColumns(fb::Attachment &db, fb::Transaction &tx, const QString &table)
{
    struct Entry
    {
        quint64 generation = 0;
        QSet<QString> columns;
    };
    static QHash<QString, Entry> cache;
    // The database name keeps equally named tables of two databases apart.
    const QString key = db.databaseName() + QLatin1Char('|') + table.toUpper();
    auto it = cache.find(key);
    // An entry of another schema generation is read again and overwritten by the insert below.
    if (it != cache.end() && it->generation == db.schemaGeneration())
        return it->columns;
    fb::Statement select(db, tx,
                         QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                                        "WHERE RDB$RELATION_NAME = ?"));
    select.bind(0, table.toUpper());
    auto cursor = select.openCursor();
    Entry entry;
    entry.generation = db.schemaGeneration();
    while (cursor->fetch())
        entry.columns.insert(cursor->value(0).toString().toUpper());
    cache.insert(key, entry);
    return entry.columns;
}
