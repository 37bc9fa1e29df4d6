/*
 * Checks the schema texts and tables compiled into the program by value alone, without opening a
 * database. The splitter comes first, since the script test depends on it; the table creators and
 * primary keys are then compared with lists written out here. Order counts as much as content: a
 * creator or a key that changes place fails, even when nothing is lost. An intended schema change
 * therefore has to be made in these expectations too.
 */
#include "ShippedDatabase.h"

#include <SchemaScripts.h>
#include <SchemaTables.h>

#include <gtest/gtest.h>

// The expected texts also fix the form of a statement: its closing semicolon is dropped, each line
// loses its indentation, and lines stay joined by a single \n even when the script uses \r\n. A
// line that holds only a comment disappears, indented or not, while a comment after code stays in
// the statement.
TEST(SchemaScripts, SplitsStatementsAtLineEndingSemicolonsAndSkipsComments)
{
    struct Case
    {
        const char *script;
        QStringList statements;
    };
    const Case cases[] = {
        {"", {}},
        {"-- only a comment\n\n", {}},
        {"CREATE TABLE A (X INTEGER);", {"CREATE TABLE A (X INTEGER)"}},
        {"-- head\nCREATE TABLE A (\n    X INTEGER, -- not a comment line\n    Y DATE\n);\n"
         "  -- between\nCREATE INDEX I ON A (X);\n",
         {"CREATE TABLE A (\nX INTEGER, -- not a comment line\nY DATE\n)",
          "CREATE INDEX I ON A (X)"}},
        // A semicolon inside a line does not end the statement.
        {"INSERT INTO A (T) VALUES ('a;b');\n", {"INSERT INTO A (T) VALUES ('a;b')"}},
        // The last statement counts even without its semicolon.
        {"CREATE TABLE A (X INTEGER);\nCREATE TABLE B (Y INTEGER)\n",
         {"CREATE TABLE A (X INTEGER)", "CREATE TABLE B (Y INTEGER)"}},
        {"CREATE TABLE A (X INTEGER);\r\nCREATE TABLE B (Y INTEGER);\r\n",
         {"CREATE TABLE A (X INTEGER)", "CREATE TABLE B (Y INTEGER)"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SchemaScripts::splitStatements(QString::fromUtf8(c.script)), c.statements)
            << c.script;
}

// An empty script splits into no statements, as the first case above shows, so a script that came
// back empty fails here.
TEST(SchemaScripts, AllThreeScriptsAreCompiledIn)
{
    for (const QString &script : {SchemaScripts::workingCoreScript(),
                                  SchemaScripts::scratchScript(),
                                  SchemaScripts::postCodesScript()}) {
        EXPECT_FALSE(SchemaScripts::splitStatements(script).isEmpty());
    }
}

TEST(SchemaTables, CreatorsAreTheTwentyTwoInTheirOrder)
{
    const QStringList expected = {
        "createKpTable", "createZdarzeniaTable", "createNotyksgTable", "createUwagiTable",
        "createVersionTable", "createUwagiObrazTable", "createStawkivatZalRozlTable",
        "createZakupoweTable", "createPozycjeZakTable", "createKsiegaTable",
        "createZleceniaTable", "createPozycjeZleceniaTable", "createZbiorczeTable",
        "createPozycjeZbiorczeTable", "createFakturyZagrTable", "createWystPozycjeZagrTable",
        "createKontoBankoweTable", "createFakturyKorygRrTable",
        "createWystPozycjeKorygRrTable", "createInvoiceAdvanceTable",
        "createInvoiceAdvanceItemsTable", "createImagesTable"};
    QStringList names;
    for (const SchemaTables::TableCreator &creator : SchemaTables::tableCreators()) {
        names << QLatin1String(creator.creator);
        // The blank and bracket after the name make the whole name count: a creator for ZAKUPOWE
        // could not pass with a statement for a longer name that merely begins the same way.
        EXPECT_TRUE(creator.statement.startsWith(QStringLiteral("CREATE TABLE ")
                                                 + QLatin1String(creator.table)
                                                 + QStringLiteral(" (")))
            << creator.creator;
        // Creator statements keep their semicolon, unlike the ones splitStatements returns.
        EXPECT_TRUE(creator.statement.endsWith(QStringLiteral(");"))) << creator.creator;
    }
    EXPECT_EQ(names, expected);
}

TEST(SchemaTables, LikeTablesShareTheirColumnsAndDifferWhereTheyShould)
{
    // An unknown table gives an empty list instead of a null dereference. Two empty lists are
    // equal, so the comparisons below go together with a size check that proves the columns were
    // really found.
    const auto columnsOf = [](const char *table) {
        const SchemaTables::TableCreator *creator =
            SchemaTables::creatorOf(QLatin1String(table));
        return creator ? parseCreateTable(creator->statement).columns
                       : std::vector<ColumnDescription>();
    };
    const auto zakupowe = columnsOf("ZAKUPOWE");
    ASSERT_EQ(zakupowe.size(), 22u);
    auto zbiorcze = columnsOf("ZBIORCZE");
    // Has to stop the test, because positions 22 and 23 are read next.
    ASSERT_EQ(zbiorcze.size(), 24u);
    EXPECT_EQ(zbiorcze.at(22), (ColumnDescription{"SP_WYSYLKI", "VARCHAR(20)", false}));
    EXPECT_EQ(zbiorcze.at(23), (ColumnDescription{"RABAT", "INTEGER", false}));
    // Cuts off the two columns just checked, so that the first 22 can be compared with ZAKUPOWE in
    // name, type, nullability and order.
    zbiorcze.resize(22);
    EXPECT_EQ(zbiorcze, zakupowe);

    const auto items = columnsOf("POZYCJE_ZAK");
    EXPECT_EQ(items.size(), 13u);
    EXPECT_EQ(columnsOf("POZYCJE_ZLECENIA"), items);
    EXPECT_EQ(columnsOf("POZYCJE_ZBIORCZE"), items);
    EXPECT_EQ(columnsOf("INVOICE_ADVANCE_ITEMS"), columnsOf("WYST_POZYCJE_ZAGR"));
    EXPECT_EQ(columnsOf("INVOICE_ADVANCE_ITEMS").size(), 15u);
    EXPECT_EQ(columnsOf("INVOICE_ADVANCE").size(), 42u);
    EXPECT_EQ(columnsOf("FAKTURY_ZAGR").size(), 30u);
    EXPECT_EQ(columnsOf("FAKTURY_KORYG_RR").size(), 23u);

    // Only the picture table has required columns.
    for (const SchemaTables::TableCreator &creator : SchemaTables::tableCreators()) {
        for (const ColumnDescription &column : parseCreateTable(creator.statement).columns) {
            // True for IMAGES.NAME, for example, and false for IMAGES.DESC or any column of
            // another table. The comparison works both ways: a missing NOT NULL fails, and so does
            // one too many.
            const bool required = QLatin1String(creator.table) == QLatin1String("IMAGES")
                                  && column.name != QLatin1String("ID")
                                  && column.name != QLatin1String("DESC");
            EXPECT_EQ(column.notNull, required) << creator.table << "." << qPrintable(column.name);
        }
    }
    // Pointers are compared, so both spellings must lead to the very same entry, not to an equal
    // copy.
    EXPECT_EQ(SchemaTables::creatorOf(QStringLiteral("images")),
              SchemaTables::creatorOf(QStringLiteral("IMAGES")));
    EXPECT_EQ(SchemaTables::creatorOf(QStringLiteral("SAMOCHODY")), nullptr);
}

TEST(SchemaTables, PrimaryKeysAreTheThirtyEightInTheirOrder)
{
    const auto &keys = SchemaTables::primaryKeys();
    // Stops here on a wrong count, since the rows below read positions up to 37.
    ASSERT_EQ(keys.size(), 38u);
    const auto text = [](const SchemaTables::PrimaryKey &key) {
        QString result = QLatin1String(key.table) + QLatin1Char(':') + QLatin1String(key.firstColumn);
        // A key of one column has an empty string as its second, not a null pointer, which this
        // test would dereference. NOTES gives "NOTES:DATA", POZYCJE_ZAK gives
        // "POZYCJE_ZAK:NR_FAKTURY,LP".
        if (*key.secondColumn)
            result += QLatin1Char(',') + QLatin1String(key.secondColumn);
        return result;
    };
    struct Row
    {
        size_t index;
        const char *key;
    };
    // Samples from the first position to the last, counted from 0. A key inserted at position 5
    // would push NOTES from 16 to 17, and the row for 16 would fail.
    const Row rows[] = {
        {0, "FAKTURY:NR_FAKTURY"},         {2, "FAKTURY_KORYG:NR_F_KORYG"},
        {10, "GRUPY_KONTR:ID_GRUPY,ID_KONTRAHENTA"},
        {11, "GRUPY_TOWARY:ID_GRUPY,ID_TOWARU"},
        {16, "NOTES:DATA"},                {19, "POZYCJE_ZAK:NR_FAKTURY,LP"},
        {24, "VERSION:VERSION"},           {28, "WYST_POZYCJE_KORYG_RR:NR_F_KORYG,LP"},
        {36, "INVOICE_ADVANCE:NR_FAKTURY"}, {37, "INVOICE_ADVANCE_ITEMS:NR_FAKTURY,LP"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(text(keys.at(row.index)), QLatin1String(row.key)) << row.index;

    QStringList tables;
    for (const SchemaTables::PrimaryKey &key : keys)
        tables << QLatin1String(key.table);
    // The call returns how many entries it removed, so 0 means that no table has two keys.
    EXPECT_EQ(tables.removeDuplicates(), 0);
    EXPECT_FALSE(tables.contains(QLatin1String(SchemaTables::ImagesTable)));

    // The picture table is absent from the list above and has its key columns in a list of its
    // own, whose order is checked as well.
    QStringList imageColumns;
    for (const char *column : SchemaTables::imageKeyColumns())
        imageColumns << QLatin1String(column);
    EXPECT_EQ(imageColumns, (QStringList{"NAME", "DELETED", "TYPE", "IMAGE"}));
}
