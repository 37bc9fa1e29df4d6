#include "SalesNumberLock.h"

#include "ConstraintDdl.h"
#include "SchemaEdit.h"
#include "UpgradeContext.h"

#include <Attachment.h>
#include <Statement.h>
#include <Transaction.h>

#include <exception>

namespace SalesNumberLock {

namespace {

QString table()
{
    return QString::fromLatin1(Table);
}

bool rowStored(IUpgradeContext &db)
{
    QList<QStringList> rows;
    return db.selectRows(QStringLiteral("SELECT COUNT(*) FROM ") + table()
                             + QStringLiteral(" WHERE ID = 1"),
                         {}, rows)
           && rows.value(0).value(0) == QLatin1String("1");
}

} // namespace

bool ensurePrimaryKey(IUpgradeContext &db, const QString &table, const QString &column)
{
    QList<QStringList> rows;
    if (!db.selectRows(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS "
                                      "WHERE RDB$RELATION_NAME = ? "
                                      "AND RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"),
                       {table}, rows))
        return false;
    if (rows.value(0).value(0).toInt() > 0)
        return true;
    // A repair replays the upgrade from its beginning, which drops every key and puts back
    // those its steps know: a table made after them gets its key back here.
    UpgradeContextDdl ddl(db, nullptr);
    return ddl::addPrimaryKey(ddl, table, column, QString());
}

bool ensure(IUpgradeContext &db)
{
    try {
        // Another workstation starting at the same moment may make the table first: then
        // this statement fails and the table is there all the same.
        if (!tableExists(db, table())
            && !db.useDynamic(QStringLiteral("CREATE TABLE ") + table()
                                  + QStringLiteral(" (ID INTEGER NOT NULL PRIMARY KEY);"),
                              true, false)
            && !tableExists(db, table()))
            return false;
        if (!ensurePrimaryKey(db, table(), QStringLiteral("ID")))
            return false;
        if (rowStored(db))
            return true;
        if (db.useDynamic(QStringLiteral("INSERT INTO ") + table()
                              + QStringLiteral(" (ID) VALUES (1);"),
                          false, false)
            && db.commit())
            return true;
        db.rollback();
        return rowStored(db);
    } catch (const std::exception &) {
        // A reconnect that failed: the next start tries again.
        return false;
    }
}

void take(fb::Attachment &db, fb::Transaction &tx)
{
    // An update, not a locking select: it also makes the row where it is missing, and it
    // waits for a save that holds the row as a locking select would.
    fb::Statement hold(db, tx,
                       QStringLiteral("UPDATE OR INSERT INTO ") + table()
                           + QStringLiteral(" (ID) VALUES (1) MATCHING (ID)"));
    hold.execute();
}

} // namespace SalesNumberLock
