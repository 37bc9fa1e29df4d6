// The working-database template as the build ships it: brought to the current schema by
// the program's own upgrade, so a first start copies it and finds nothing to do.

#include "ShippedDatabase.h"

#include <SchemaTables.h>
#include <SchemaUpgrade.h>
#include <ViewCreation.h>

#include <gtest/gtest.h>

TEST(TemplateDatabase, IsAtTheCurrentVersionWithEveryViewKeyAndWorkshopTable)
{
    ShippedDatabase db(QStringLiteral("db/Veverad.fdb"));
    ASSERT_TRUE(db.isOpen());
    EXPECT_EQ(db.values(QStringLiteral("SELECT VERSION FROM VERSION")),
              QStringList{QString::number(TargetSchemaVersion)});

    const QStringList views = db.values(QStringLiteral(
        "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS NOT NULL "
        "AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    EXPECT_EQ(views.size(), 47);
    for (const ReportViewDefinition &view : reportViews()) {
        EXPECT_TRUE(views.contains(view.name)) << qPrintable(view.name);
        // Selectable: a view whose text no longer fits its tables fails here.
        EXPECT_NO_THROW(db.values(QStringLiteral("SELECT COUNT(*) FROM ") + view.name))
            << qPrintable(view.name);
    }

    // The procedures over the views come with them, selectable.
    for (const ReportProcedureDefinition &procedure : reportProcedures()) {
        EXPECT_EQ(db.values(QStringLiteral("SELECT COUNT(*) FROM ") + procedure.name
                            + QStringLiteral("('1/1/2026')")),
                  QStringList{QStringLiteral("0")})
            << qPrintable(procedure.name);
    }

    const QStringList keys = db.values(QStringLiteral(
        "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATION_CONSTRAINTS "
        "WHERE RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"));
    for (const SchemaTables::PrimaryKey &key : SchemaTables::primaryKeys())
        EXPECT_TRUE(keys.contains(QLatin1String(key.table))) << key.table;

    const QStringList tables = db.userTables();
    for (const char *table : {"SAMOCHODY", "VEHICLE_HISTORY", "KONTO_BANKOWE", "FAKTURY_ZAL"})
        EXPECT_TRUE(tables.contains(QLatin1String(table))) << table;
}

// Every user's working database starts as a copy of the template: it must sync its writes.
TEST(TemplateDatabase, ShipsWithForcedWritesOn)
{
    ShippedDatabase db(QStringLiteral("db/Veverad.fdb"));
    ASSERT_TRUE(db.isOpen());
    EXPECT_EQ(db.values(QStringLiteral("SELECT MON$FORCED_WRITES FROM MON$DATABASE")),
              QStringList{QStringLiteral("1")});
}
