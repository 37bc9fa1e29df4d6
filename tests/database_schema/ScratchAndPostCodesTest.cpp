/*
 * Opens the databases the build produced, the scratch one and the post code one, and checks them
 * against the script or against columns written out here. Some tests only read the structure,
 * others insert rows to see what the database accepts and gives back. An empty string from execute
 * means success; anything else means that the statement was refused.
 */
#include "ShippedDatabase.h"

#include <SchemaScripts.h>

#include <gtest/gtest.h>

namespace {

const QString ScratchPath = QStringLiteral("db/Vozevedazi.fdb");

} // namespace

TEST(ScratchDatabase, HoldsExactlyTheWorkTablesWithTheirDeclaredColumns)
{
    ShippedDatabase db(ScratchPath);
    ASSERT_TRUE(db.isOpen()) << "the build did not produce " << qPrintable(ScratchPath);

    QStringList expected = {"POZYCJE", "STAWKIVAT", "STAWKI_VAT_ZALICZKA", "ITEMS_REPORT",
                            "CORRECTED_ITEMS_REPORT", "POZYCJEWD", "WZ", "WYKRES"};
    // The table names are expected in sorted order, so the list above may be written in any order.
    // A table too many fails just like a missing one.
    expected.sort();
    EXPECT_EQ(db.userTables(), expected);

    for (const QString &statement :
         SchemaScripts::splitStatements(SchemaScripts::scratchScript())) {
        const DeclaredTable table = parseCreateTable(statement);
        // Without this stop, a statement that yields no columns could match a table the database
        // does not have, as two empty lists are equal.
        ASSERT_FALSE(table.columns.empty()) << qPrintable(statement);
        EXPECT_EQ(db.columns(table.name), table.columns) << qPrintable(table.name);
    }
}

TEST(ScratchDatabase, ItemTablesLackTheColumnsTheirWindowsDoNotOffer)
{
    ShippedDatabase db(ScratchPath);
    ASSERT_TRUE(db.isOpen());
    // The issue tab's items carry no issue mark; the goods-issue items no tariff code,
    // country or goods code; a corrected item's discount per unit is only computed.
    EXPECT_FALSE(db.hasColumn(QStringLiteral("POZYCJE"), QStringLiteral("WYDANO")));
    for (const char *column : {"KODTARYFY", "KRAJ", "CODE"})
        EXPECT_FALSE(db.hasColumn(QStringLiteral("POZYCJEWD"), QLatin1String(column))) << column;
    EXPECT_FALSE(db.hasColumn(QStringLiteral("CORRECTED_ITEMS_REPORT"),
                              QStringLiteral("DISCOUNT")));
    // The counterpart to the line before: the same column name is found where it does belong.
    EXPECT_TRUE(db.hasColumn(QStringLiteral("ITEMS_REPORT"), QStringLiteral("DISCOUNT")));
}

TEST(ScratchDatabase, PaymentDemandRowsAreKeyedByInvoiceNumber)
{
    ShippedDatabase db(ScratchPath);
    ASSERT_TRUE(db.isOpen());
    EXPECT_EQ(db.execute(QStringLiteral("INSERT INTO WZ (NR_FAKTURY, KWOTA) VALUES ('1/2026', 10)")),
              QString());
    // Refused only because the row above already holds 1/2026, so the two inserts must stay in
    // this order.
    EXPECT_NE(db.execute(QStringLiteral("INSERT INTO WZ (NR_FAKTURY, KWOTA) VALUES ('1/2026', 20)")),
              QString());
    // Leaves the invoice number null, which the key must refuse as well.
    EXPECT_NE(db.execute(QStringLiteral("INSERT INTO WZ (KWOTA) VALUES (30)")), QString());
}

TEST(ScratchDatabase, WorkTablesKeepPolishTextAndFourDecimals)
{
    ShippedDatabase db(ScratchPath);
    ASSERT_TRUE(db.isOpen());
    ASSERT_EQ(db.execute(QString::fromUtf8(
                  "INSERT INTO POZYCJE (LP, NAZWA, NETTO) VALUES (1, 'Wymiana łożysk, ŻÓŁĆ', "
                  "12.3456)")),
              QString());
    EXPECT_EQ(db.values(QStringLiteral("SELECT NAZWA FROM POZYCJE")),
              QStringList{QString::fromUtf8("Wymiana łożysk, ŻÓŁĆ")});
    // The cast is done by the database, so the digits compared are the stored ones. With only two
    // decimals in the column the result would be 12.35.
    EXPECT_EQ(db.values(QStringLiteral("SELECT CAST(NETTO AS VARCHAR(30)) FROM POZYCJE")),
              QStringList{QStringLiteral("12.3456")});
}

TEST(PostCodesDatabase, HoldsAnEmptyCodeTableLookedUpThroughAnIndex)
{
    ShippedDatabase db(QStringLiteral("kody.fdb"));
    ASSERT_TRUE(db.isOpen());
    EXPECT_EQ(db.userTables(), QStringList{QStringLiteral("T")});
    const std::vector<ColumnDescription> expected = {
        {QStringLiteral("C"), QStringLiteral("VARCHAR(6)"), false},
        {QStringLiteral("V"), QStringLiteral("VARCHAR(100)"), false},
    };
    EXPECT_EQ(db.columns(QStringLiteral("T")), expected);
    // Has to come before the insert below, which puts a row in the table.
    EXPECT_TRUE(db.values(QStringLiteral("SELECT V FROM T")).isEmpty());
    // One row comes back for each column of each index on the table, so the single C means one
    // index over that column alone. TRIM removes the blanks that pad system names.
    EXPECT_EQ(db.values(QStringLiteral("SELECT TRIM(S.RDB$FIELD_NAME) FROM RDB$INDICES I "
                                       "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = "
                                       "I.RDB$INDEX_NAME WHERE I.RDB$RELATION_NAME = 'T'")),
              QStringList{QStringLiteral("C")});

    ASSERT_EQ(db.execute(QString::fromUtf8("INSERT INTO T (C, V) VALUES ('43-300', 'Bielsko-Biała')")),
              QString());
    EXPECT_EQ(db.values(QStringLiteral("SELECT V FROM T WHERE C = '43-300'")),
              QStringList{QString::fromUtf8("Bielsko-Biała")});
}
