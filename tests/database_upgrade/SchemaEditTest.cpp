/*
 * Checks the column and table helpers of SchemaEdit against a real database that each test opens
 * for itself. A test prepares rows through exec, calls a helper, then compares its result with the
 * column types, the stored values and the list in db.statements. That list shows whether a helper
 * sent a change at all, and setup done through exec does not appear in it.
 */
#include "UpgradeDatabase.h"

#include <SchemaEdit.h>

#include <gtest/gtest.h>

namespace {

TEST(SchemaEdit, GuardsMakeRepeatedChangesHarmless)
{
    UpgradeDatabase db;
    ASSERT_TRUE(db.isOpen());
    // The value checks below need a row, since a fill of an empty table would leave nothing to
    // compare.
    db.exec(QStringLiteral("INSERT INTO TOWARY (IDENT) VALUES ('T1')"));

    // Present column: 1, nothing run, type kept.
    EXPECT_EQ(addColumn(db, QStringLiteral("TOWARY"), QStringLiteral("NAZWA"),
                        QStringLiteral("INTEGER")),
              ColumnPresent);
    EXPECT_EQ(db.columnType(QStringLiteral("TOWARY"), QStringLiteral("NAZWA")),
              QStringLiteral("VARCHAR(255)"));
    // Missing things: retype fails, drops and value succeed, all without a statement.
    EXPECT_FALSE(alterColumnType(db, QStringLiteral("TOWARY"), QStringLiteral("BRAK"),
                                 QStringLiteral("VARCHAR(5)")));
    EXPECT_TRUE(dropColumn(db, QStringLiteral("TOWARY"), QStringLiteral("BRAK")));
    EXPECT_TRUE(dropTable(db, QStringLiteral("BRAK_TABELI")));
    EXPECT_TRUE(setColumnValue(db, QStringLiteral("TOWARY"), QStringLiteral("BRAK"),
                               QStringLiteral("1")));
    EXPECT_TRUE(db.statements.isEmpty());
    // Names compare without letter case.
    EXPECT_TRUE(columnExists(db, QStringLiteral("SPRZEDAWCY"), QStringLiteral("siedlisko")));

    // A value written only in the run that adds the column; "NULL" is a text.
    EXPECT_TRUE(addColumnWithDefault(db, QStringLiteral("TOWARY"), QStringLiteral("IDENT2"),
                                     QStringLiteral("VARCHAR(100)"), QStringLiteral("NULL")));
    EXPECT_EQ(db.texts(QStringLiteral("SELECT IDENT2 FROM TOWARY")),
              QStringList{QStringLiteral("NULL")});
    // Replaces the first fill with T1, so a second fill by the repeated call would show up as NULL
    // again.
    db.exec(QStringLiteral("UPDATE TOWARY SET IDENT2 = 'T1'"));
    EXPECT_TRUE(addColumnWithDefault(db, QStringLiteral("TOWARY"), QStringLiteral("IDENT2"),
                                     QStringLiteral("VARCHAR(100)"), QStringLiteral("NULL")));
    EXPECT_EQ(db.texts(QStringLiteral("SELECT IDENT2 FROM TOWARY")),
              QStringList{QStringLiteral("T1")});

    // A value with a quote is bound, not spliced.
    EXPECT_TRUE(setColumnValue(db, QStringLiteral("TOWARY"), QStringLiteral("OPIS"),
                               QStringLiteral("O'Neil")));
    EXPECT_EQ(db.texts(QStringLiteral("SELECT OPIS FROM TOWARY")),
              QStringList{QStringLiteral("O'Neil")});
}

TEST(SchemaEdit, CurrencyPrintColumnsFillOnlyWhatTheyAdd)
{
    UpgradeDatabase db;
    ASSERT_TRUE(db.isOpen());
    db.exec(QStringLiteral("ALTER TABLE ZAKUPOWE ADD DRUKUJ_KURS SMALLINT"));
    // Reopens the database so that the added column is seen by the insert that follows.
    db.crashAndRestart();
    // DRUKUJ_KURS exists and holds 0, which must survive. The two columns the helper adds get -1,
    // hence 0|-1|-1.
    db.exec(QStringLiteral("INSERT INTO ZAKUPOWE (NR_FAKTURY, DRUKUJ_KURS) VALUES ('Z/1', 0)"));
    EXPECT_TRUE(addCurrencyPrintColumns(db, QStringLiteral("ZAKUPOWE")));
    EXPECT_EQ(db.texts(QStringLiteral("SELECT DRUKUJ_KURS || '|' || DRUKUJ_TABELE || '|' || "
                                      "PRZELICZ_WALUTE FROM ZAKUPOWE")),
              QStringList{QStringLiteral("0|-1|-1")});
}

TEST(SchemaEdit, NothingRunsWithoutAConnection)
{
    UpgradeDatabase db;
    ASSERT_TRUE(db.isOpen());
    db.connected = false;
    EXPECT_EQ(addColumn(db, QStringLiteral("TOWARY"), QStringLiteral("NOWA"),
                        QStringLiteral("INTEGER")),
              AddFailed);
    EXPECT_FALSE(dropTable(db, QStringLiteral("TOWARY")));
    // TOWARY was there when the database opened, so false also covers the case where the lookup
    // could not be made.
    EXPECT_FALSE(tableExists(db, QStringLiteral("TOWARY")));
    EXPECT_TRUE(db.statements.isEmpty());
}

} // namespace
