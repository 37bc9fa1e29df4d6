/*
 * Checks the core database file before any upgrade touches it, and the character set of three
 * databases in the program folder. The upgrade itself never runs here: hand-kept lists state which
 * columns its steps add, read or retype, so a changed step needs its list changed too. Expected
 * columns come from parsing CREATE TABLE texts, actual ones from the system tables, and describe()
 * turns both into text for comparison. Each test attaches its own copy, so the test that alters
 * tables cannot disturb the others, and every test stops if a copy did not open.
 */
#include "ShippedDatabase.h"
#include "TestPaths.h"

#include <SchemaScripts.h>
#include <SchemaTables.h>

#include <gtest/gtest.h>

#include <QSet>

namespace {

// The version-0 core that the shipped template is upgraded from.
const QString CorePath = QStringLiteral(GARVANTO_TEST_DATA_DIR "/VeveradCore.fdb");

// The tables the schema upgrade expects every working database to bring.
const QStringList CoreTables = {
    "FAKTURY", "FAKTURY_ZAL", "FAKTURY_PROFORMA", "FAKTURY_EXPO", "FAKTURY_KORYG",
    "FAKTURY_NOTY", "WYST_POZYCJE", "WYST_POZYCJE_ZAL", "WYST_POZYCJE_PROFORMA",
    "WYST_POZYCJE_EXPO", "WYST_POZYCJE_KORYG", "KONTRAHENCI", "SPRZEDAWCY", "TOWARY",
    "GRUPYK", "GRUPYT", "GRUPY_KONTR", "GRUPY_TOWARY", "NUMERACJE", "NOTES", "POZYCJE",
};

// Each statement of the script becomes one entry, in script order. parseCreateTable() does not
// report failure: a statement of another kind arrives as an entry with an empty name and no
// columns, so a caller has to check for that before it compares anything.
std::vector<DeclaredTable> declaredCoreTables()
{
    std::vector<DeclaredTable> tables;
    for (const QString &statement :
         SchemaScripts::splitStatements(SchemaScripts::workingCoreScript()))
        tables.push_back(parseCreateTable(statement));
    return tables;
}

// Columns become one text so that a failed comparison prints both lists readably. A NOT NULL
// column NAZWA of type VARCHAR(25) gives "NAZWA VARCHAR(25) NOT NULL". Order counts, so the same
// columns in other positions differ. An empty list gives an empty text.
QString describe(const std::vector<ColumnDescription> &columns)
{
    QStringList parts;
    for (const ColumnDescription &column : columns)
        parts << column.name + QLatin1Char(' ') + column.type
                     + (column.notNull ? QStringLiteral(" NOT NULL") : QString());
    return parts.join(QStringLiteral(", "));
}

// Points at string literals, so entries own nothing. The table name has to be written as the
// database stores it, in upper case, because columns() compares it exactly; the column name is
// matched without regard to case.
struct TableColumn
{
    const char *table;
    const char *column;
};

// Columns that upgrade steps add to the core tables. They must be missing from the
// template, or the steps would skip them and never write their initial values.
const std::vector<TableColumn> AddedByUpgrade = {
    {"FAKTURY", "LICZOD"}, {"FAKTURY", "KURSZ"}, {"FAKTURY", "ZDARZENIE"}, {"FAKTURY", "KOL"},
    {"FAKTURY", "DODATKOWYTEKST"}, {"FAKTURY", "ITYP"}, {"FAKTURY", "UWAGI_OBRAZ"},
    {"FAKTURY", "ID_ODBIORCY"}, {"FAKTURY", "JEZYK"}, {"FAKTURY", "IN_SPRZED"},
    {"FAKTURY", "IN_NAB"}, {"FAKTURY", "NOTATKA"}, {"FAKTURY", "ID_SPRZEDAWCY2"},
    {"FAKTURY", "ID_KONTRAHENTA2"}, {"FAKTURY", "ID_ODBIORCY2"}, {"FAKTURY", "KURS_DATA"},
    {"FAKTURY", "WPLACONO_KP"}, {"FAKTURY", "DRUKUJ_KURS"}, {"FAKTURY", "DRUKUJ_TABELE"},
    {"FAKTURY", "PRZELICZ_WALUTE"}, {"FAKTURY", "PODSTAWA_ZWOLNIENIA"},
    {"FAKTURY", "TYP_ZWOLNIENIA"}, {"FAKTURY", "SPLIT_PAYMENT"}, {"FAKTURY", "JPK_FLAG"},
    {"FAKTURY", "DATE_COLLECTION"}, {"FAKTURY", "COMMENT_IMG"},
    {"FAKTURY", "ADD_QR_CODE_PAYMENT"}, {"FAKTURY", "KSEF_REFERENCE_NUMBER"},
    {"FAKTURY", "STATUS_KSEF"}, {"FAKTURY", "NUMER_KSEF"}, {"FAKTURY", "KSEF_SESSION_ID"},
    {"FAKTURY", "KSEF_INVOICE_HASH"},

    {"FAKTURY_ZAL", "LICZOD"}, {"FAKTURY_ZAL", "KONCOWA"}, {"FAKTURY_ZAL", "ZDARZENIE"},
    {"FAKTURY_ZAL", "KOL"}, {"FAKTURY_ZAL", "DODATKOWYTEKST"}, {"FAKTURY_ZAL", "ITYP"},
    {"FAKTURY_ZAL", "ID_ODBIORCY"}, {"FAKTURY_ZAL", "IN_SPRZED"}, {"FAKTURY_ZAL", "IN_NAB"},
    {"FAKTURY_ZAL", "NOTATKA"}, {"FAKTURY_ZAL", "ID_SPRZEDAWCY2"},
    {"FAKTURY_ZAL", "ID_KONTRAHENTA2"}, {"FAKTURY_ZAL", "ID_ODBIORCY2"},
    {"FAKTURY_ZAL", "KURS_DATA"}, {"FAKTURY_ZAL", "DRUKUJ_KURS"},
    {"FAKTURY_ZAL", "PODSTAWA_ZWOLNIENIA"}, {"FAKTURY_ZAL", "TYP_ZWOLNIENIA"},
    {"FAKTURY_ZAL", "KURSZ"}, {"FAKTURY_ZAL", "JPK_FLAG"}, {"FAKTURY_ZAL", "DATE_COLLECTION"},
    {"FAKTURY_ZAL", "UWAGI"}, {"FAKTURY_ZAL", "SPLIT_PAYMENT"}, {"FAKTURY_ZAL", "NR_GLOWNY"},
    {"FAKTURY_ZAL", "COMMENT_IMG"}, {"FAKTURY_ZAL", "ADD_QR_CODE_PAYMENT"},
    {"FAKTURY_ZAL", "NUMER_KSEF"}, {"FAKTURY_ZAL", "KSEF_INVOICE_HASH"},

    {"FAKTURY_PROFORMA", "LICZOD"}, {"FAKTURY_PROFORMA", "ITYP"},
    {"FAKTURY_PROFORMA", "DODATKOWYTEKST"}, {"FAKTURY_PROFORMA", "UWAGI_OBRAZ"},
    {"FAKTURY_PROFORMA", "ID_ODBIORCY"}, {"FAKTURY_PROFORMA", "IN_SPRZED"},
    {"FAKTURY_PROFORMA", "NOTATKA"}, {"FAKTURY_PROFORMA", "ID_SPRZEDAWCY2"},
    {"FAKTURY_PROFORMA", "WAGA"}, {"FAKTURY_PROFORMA", "WARUNKI"},
    {"FAKTURY_PROFORMA", "KURS_DATA"}, {"FAKTURY_PROFORMA", "DRUKUJ_KURS"},
    {"FAKTURY_PROFORMA", "KURSZ"}, {"FAKTURY_PROFORMA", "JEZYK"},
    {"FAKTURY_PROFORMA", "JPK_FLAG"}, {"FAKTURY_PROFORMA", "DATE_COLLECTION"},
    {"FAKTURY_PROFORMA", "COMMENT_IMG"}, {"FAKTURY_PROFORMA", "ADD_QR_CODE_PAYMENT"},

    {"FAKTURY_EXPO", "DATA_PL"}, {"FAKTURY_EXPO", "TERMIN_PL"}, {"FAKTURY_EXPO", "FORMA_PL"},
    {"FAKTURY_EXPO", "DODATKOWYTEKST"}, {"FAKTURY_EXPO", "ZAPLACONA"},
    {"FAKTURY_EXPO", "JEZYK"}, {"FAKTURY_EXPO", "IN_SPRZED"}, {"FAKTURY_EXPO", "NOTATKA"},
    {"FAKTURY_EXPO", "ID_SPRZEDAWCY2"}, {"FAKTURY_EXPO", "ID_ODBIORCY2"},
    {"FAKTURY_EXPO", "DATA_SP"}, {"FAKTURY_EXPO", "KURS"}, {"FAKTURY_EXPO", "UWAGI"},
    {"FAKTURY_EXPO", "LICZOD"}, {"FAKTURY_EXPO", "WPLACONO"}, {"FAKTURY_EXPO", "POZOSTALO"},
    {"FAKTURY_EXPO", "JPK_FLAG"}, {"FAKTURY_EXPO", "COMMENT_IMG"},

    {"FAKTURY_KORYG", "LICZOD"}, {"FAKTURY_KORYG", "MIEJSCE_WYST"},
    {"FAKTURY_KORYG", "WALUTA"}, {"FAKTURY_KORYG", "KURS"}, {"FAKTURY_KORYG", "ITYP"},
    {"FAKTURY_KORYG", "DODATKOWYTEKST"}, {"FAKTURY_KORYG", "JEZYK"},
    {"FAKTURY_KORYG", "IN_SPRZED"}, {"FAKTURY_KORYG", "NOTATKA"},
    {"FAKTURY_KORYG", "UWAGI_OBRAZ"}, {"FAKTURY_KORYG", "UWAGI"},
    {"FAKTURY_KORYG", "ZAMOWIENIE"}, {"FAKTURY_KORYG", "DRUKUJ_KURS"},
    {"FAKTURY_KORYG", "PODSTAWA_ZWOLNIENIA"}, {"FAKTURY_KORYG", "DATA_SP"},
    {"FAKTURY_KORYG", "ID_SPRZEDAWCY"}, {"FAKTURY_KORYG", "ID_KONTRAHENTA"},
    {"FAKTURY_KORYG", "ID_SPRZEDAWCY2"}, {"FAKTURY_KORYG", "ID_KONTRAHENTA2"},
    {"FAKTURY_KORYG", "KURSZ"}, {"FAKTURY_KORYG", "JPK_FLAG"},
    {"FAKTURY_KORYG", "NR_KSEF_FA_KORYGOWANEJ"}, {"FAKTURY_KORYG", "ID_ODBIORCY"},
    {"FAKTURY_KORYG", "SUB_TYPE_OF_CORRECTION"}, {"FAKTURY_KORYG", "NUMER_KSEF"},

    {"FAKTURY_NOTY", "NOTATKA"}, {"FAKTURY_NOTY", "TYP"},

    {"WYST_POZYCJE", "OPIS"}, {"WYST_POZYCJE", "CODE"}, {"WYST_POZYCJE", "BRUTTO_JEDN"},
    {"WYST_POZYCJE_ZAL", "OPIS"}, {"WYST_POZYCJE_ZAL", "CODE"},
    {"WYST_POZYCJE_ZAL", "BRUTTO_JEDN"}, {"WYST_POZYCJE_KORYG", "OPIS"},
    {"WYST_POZYCJE_KORYG", "CODE"}, {"WYST_POZYCJE_KORYG", "BRUTTO_JEDN"},
    {"WYST_POZYCJE_PROFORMA", "OPIS"}, {"WYST_POZYCJE_PROFORMA", "KRAJ"},
    {"WYST_POZYCJE_PROFORMA", "KODTARYFY"}, {"WYST_POZYCJE_PROFORMA", "CODE"},
    {"WYST_POZYCJE_EXPO", "OPIS"}, {"WYST_POZYCJE_EXPO", "CODE"},

    {"KONTRAHENCI", "SWIFT"}, {"KONTRAHENCI", "ADRES_BANKU"}, {"KONTRAHENCI", "WWW"},
    {"KONTRAHENCI", "SKYPE"}, {"KONTRAHENCI", "FORMA"}, {"KONTRAHENCI", "TERMIN"},
    {"KONTRAHENCI", "RODZAJ"}, {"KONTRAHENCI", "WALUTA"}, {"KONTRAHENCI", "PESEL"},
    {"KONTRAHENCI", "EMAIL2"}, {"KONTRAHENCI", "NOTATKA"}, {"KONTRAHENCI", "WIDOCZNY"},
    {"KONTRAHENCI", "DOMYSLNE_KONTO"}, {"KONTRAHENCI", "COUNTRY_CODE"},
    {"KONTRAHENCI", "NR_DOMU"}, {"KONTRAHENCI", "NR_LOKALU"}, {"KONTRAHENCI", "NR_DOWODU"},
    {"KONTRAHENCI", "DOWOD_DATA"}, {"KONTRAHENCI", "DOWOD_WYDAWCA"},
    {"KONTRAHENCI", "ODBIORCA"}, {"KONTRAHENCI", "SPLIT_PAYMENT"},
    {"KONTRAHENCI", "TYPE_OF_COMPANY"}, {"KONTRAHENCI", "NAME"},
    {"KONTRAHENCI", "SHOW_COMMENTS"}, {"KONTRAHENCI", "ID_WEW"}, {"KONTRAHENCI", "JST"},
    {"KONTRAHENCI", "GV"},

    {"SPRZEDAWCY", "SWIFT"}, {"SPRZEDAWCY", "ADRES_BANKU"}, {"SPRZEDAWCY", "WWW"},
    {"SPRZEDAWCY", "SKYPE"}, {"SPRZEDAWCY", "PESEL"}, {"SPRZEDAWCY", "LOGO"},
    {"SPRZEDAWCY", "SERWER"}, {"SPRZEDAWCY", "PORT"}, {"SPRZEDAWCY", "PODPIS"},
    {"SPRZEDAWCY", "MNADAWCA"}, {"SPRZEDAWCY", "MTEMAT1"}, {"SPRZEDAWCY", "MTRESC1"},
    {"SPRZEDAWCY", "KRAJ"}, {"SPRZEDAWCY", "D_LOGO"}, {"SPRZEDAWCY", "D_PODPIS"},
    {"SPRZEDAWCY", "NAZWISKO2"}, {"SPRZEDAWCY", "NOTATKA"}, {"SPRZEDAWCY", "WIDOCZNY"},
    {"SPRZEDAWCY", "MTEMAT4"}, {"SPRZEDAWCY", "BANKW"}, {"SPRZEDAWCY", "NR_RKUW"},
    {"SPRZEDAWCY", "KONTOW"}, {"SPRZEDAWCY", "SALTERNATYWNAMIEJSCOWOSC"},
    {"SPRZEDAWCY", "BALTERNATYWNAMIEJSCOWOSC"}, {"SPRZEDAWCY", "D_TLO"},
    {"SPRZEDAWCY", "ID_BANK_POD"}, {"SPRZEDAWCY", "ID_BANK_ZAG"}, {"SPRZEDAWCY", "DWA_KONTA"},
    {"SPRZEDAWCY", "DOMYSLNY_DOKUMENT"}, {"SPRZEDAWCY", "USUNIETY"},
    {"SPRZEDAWCY", "COUNTRY_CODE"}, {"SPRZEDAWCY", "NR_DOMU"}, {"SPRZEDAWCY", "POWIAT"},
    {"SPRZEDAWCY", "GMINA"}, {"SPRZEDAWCY", "WOJEWODZTWO"}, {"SPRZEDAWCY", "EMAIL2"},
    {"SPRZEDAWCY", "BDO"}, {"SPRZEDAWCY", "MTEMAT5"}, {"SPRZEDAWCY", "TYPE_OF_COMPANY"},
    {"SPRZEDAWCY", "NAME"}, {"SPRZEDAWCY", "BACKGROUND_IMG"}, {"SPRZEDAWCY", "LOGO_IMG"},
    {"SPRZEDAWCY", "SIGNATURE_IMG"}, {"SPRZEDAWCY", "MTEMAT6"}, {"SPRZEDAWCY", "ID_BANK_SEC"},
    {"SPRZEDAWCY", "INCLUDE_VAT_PL_PREFIX"}, {"SPRZEDAWCY", "MTEMAT7"},
    {"SPRZEDAWCY", "MTRESC7"},

    {"TOWARY", "ZESTAW"}, {"TOWARY", "IDENT2"}, {"TOWARY", "NOTATKA"}, {"TOWARY", "USUNIETY"},

    {"NUMERACJE", "NR_NK"}, {"NUMERACJE", "NR_RRFUN"}, {"NUMERACJE", "NR_KP"},
    {"NUMERACJE", "NR_ZAK"}, {"NUMERACJE", "NR_PKPIR"}, {"NUMERACJE", "NRZLECENIA"},
    {"NUMERACJE", "NR_ZBIORCZEJ"}, {"NUMERACJE", "NRPARAGONU"}, {"NUMERACJE", "NOWY_MIESIAC"},
    {"NUMERACJE", "NR_ZAGRANICZNA"}, {"NUMERACJE", "NR_UNIJNA"},
    {"NUMERACJE", "WSP_UNIJNE_PODST"}, {"NUMERACJE", "NR_KORYGUJACE_RR"},
};

// Columns that upgrade steps read, move or drop before any step adds them: the template
// must bring them.
const std::vector<TableColumn> ReadByUpgradeBeforeAnyAdd = {
    {"FAKTURY", "RODZAJ"},          // invoice type 7 loses its scheme code
    {"FAKTURY", "POZOSTALO"},       // caps the cash-in payments
    {"FAKTURY_ZAL", "NR_F_ZAL"},    // final advance invoices are found by their number
    {"FAKTURY_KORYG", "NR_FAKTURY"},
    {"FAKTURY_KORYG", "RODZAJ_KOR"}, // corrections take their parties from the corrected
    {"SPRZEDAWCY", "BANK"},          // the issuers' accounts move to the account table
    {"SPRZEDAWCY", "NR_RKU1"},
    {"SPRZEDAWCY", "NR_RKU2"},
    {"SPRZEDAWCY", "NR_RKU3"},
    {"SPRZEDAWCY", "NAZWISKO"},      // the mail sender name and the first-name split
    {"KONTRAHENCI", "NAZWISKO"},
    {"KONTRAHENCI", "EMAIL"},
    {"KONTRAHENCI", "RABAT"},        // discount signs are flipped
    {"POZYCJE", "RABAT"},
    {"WYST_POZYCJE", "RABATPR"},
    {"WYST_POZYCJE_PROFORMA", "RABATPR"},
    {"WYST_POZYCJE_ZAL", "RABATPR"},
    {"FAKTURY_EXPO", "DATA_WYST"},   // the export sale date starts as the issue date
    {"FAKTURY_EXPO", "BRUTTO"},      // the amount left starts as the gross amount
    {"KONTRAHENCI", "USUNIETY"},     // the customer list selects live customers by it
};

// The type is pasted into the ALTER TABLE statement as it stands and is not compared with what
// columns() reports, so "Varchar(1000)" works as well as "VARCHAR(255)".
struct Retype
{
    const char *table;
    const char *column;
    const char *type;
};

// The type changes that upgrade steps make to template columns, in upgrade order; the
// step stops the whole upgrade when the server refuses one.
const std::vector<Retype> UpgradeRetypes = {
    {"FAKTURY", "ZAMOWIENIE", "VARCHAR(255)"},
    {"FAKTURY", "UWAGI", "VARCHAR(500)"},
    {"FAKTURY_ZAL", "ZAMOWIENIE", "VARCHAR(255)"},
    {"FAKTURY_ZAL", "NR_POD", "VARCHAR(30)"},
    {"FAKTURY_PROFORMA", "UWAGI", "VARCHAR(500)"},
    {"FAKTURY_PROFORMA", "ZAMOWIENIE", "VARCHAR(255)"},
    {"POZYCJE", "NAZWA", "Varchar(1000)"},
    {"TOWARY", "NAZWA", "Varchar(1000)"},
    {"WYST_POZYCJE", "NAZWA", "Varchar(1000)"},
    {"WYST_POZYCJE_EXPO", "NAZWA", "Varchar(1000)"},
    {"WYST_POZYCJE_KORYG", "NAZWA", "Varchar(1000)"},
    {"WYST_POZYCJE_PROFORMA", "NAZWA", "Varchar(1000)"},
    {"WYST_POZYCJE_ZAL", "NAZWA", "Varchar(1000)"},
    {"FAKTURY", "MIEJSCE_WYST", "VARCHAR(40)"},
    {"FAKTURY_EXPO", "MIEJSCE_WYST", "VARCHAR(40)"},
    {"FAKTURY_PROFORMA", "MIEJSCE_WYST", "VARCHAR(40)"},
    {"FAKTURY_ZAL", "MIEJSCE_WYST", "VARCHAR(40)"},
    {"FAKTURY_KORYG", "PRZYCZ_KOR", "VARCHAR(200)"},
    {"KONTRAHENCI", "RABAT", "NUMERIC(18,4)"},
    {"WYST_POZYCJE", "VAT", "VARCHAR(5)"},
    {"WYST_POZYCJE_PROFORMA", "VAT", "VARCHAR(5)"},
    {"WYST_POZYCJE_KORYG", "VAT", "VARCHAR(5)"},
    {"WYST_POZYCJE_ZAL", "VAT", "VARCHAR(5)"},
    {"WYST_POZYCJE_EXPO", "VAT", "VARCHAR(5)"},
    {"SPRZEDAWCY", "EMAIL", "VARCHAR(255)"},
    {"KONTRAHENCI", "EMAIL", "VARCHAR(255)"},
    {"TOWARY", "VAT", "VARCHAR(5)"},
    {"POZYCJE", "VAT", "VARCHAR(5)"},
};

} // namespace

// Works from the script towards the file: every listed core table must have a statement, and every
// table with a statement must have the same columns in the file, in the same order, with equal
// types and NOT NULL flags. Tables in the file that no statement declares are left to the next
// test.
TEST(CoreDatabase, HoldsEveryCoreTableWithTheColumnsItsScriptDeclares)
{
    ShippedDatabase db(CorePath);
    ASSERT_TRUE(db.isOpen()) << "the build did not produce " << qPrintable(CorePath);

    const std::vector<DeclaredTable> declared = declaredCoreTables();
    QStringList declaredNames;
    for (const DeclaredTable &table : declared)
        declaredNames << table.name;
    for (const QString &core : CoreTables)
        EXPECT_TRUE(declaredNames.contains(core)) << qPrintable(core) << " has no statement";

    for (const DeclaredTable &table : declared) {
        // These two checks keep the comparison from passing on nothing: an unparsed statement has
        // an empty name and no columns, the database has no columns for that name either, and
        // describe() would turn both sides into equal empty texts.
        ASSERT_FALSE(table.name.isEmpty());
        ASSERT_FALSE(table.columns.empty()) << qPrintable(table.name);
        EXPECT_EQ(describe(db.columns(table.name)), describe(table.columns))
            << qPrintable(table.name);
    }
}

// A creator's statement and the file have to change together, since neither may have a column that
// the other lacks.
TEST(CoreDatabase, HoldsTheTablesOfTheCreatorsInTheirFirstShape)
{
    ShippedDatabase db(CorePath);
    ASSERT_TRUE(db.isOpen());

    // Nothing else: no leftover or misspelt table.
    QStringList expectedTables = CoreTables;
    for (const SchemaTables::TableCreator &creator : SchemaTables::tableCreators())
        expectedTables << QLatin1String(creator.table);
    // userTables() comes back ordered by name, so the expected list is sorted to line up with it.
    // Duplicates count: a creator for a table already in CoreTables would put the name in twice,
    // while the database lists it once, and the test would fail.
    expectedTables.sort();
    EXPECT_EQ(db.userTables(), expectedTables);

    for (const SchemaTables::TableCreator &creator : SchemaTables::tableCreators()) {
        const DeclaredTable table = parseCreateTable(creator.statement);
        // parseCreateTable() puts the name in upper case, so creator.table must be in upper case
        // as well. A statement the parser cannot read leaves the name empty and fails here,
        // although the column comparison below would then match empty with empty.
        EXPECT_EQ(table.name, QLatin1String(creator.table)) << creator.creator;
        EXPECT_EQ(describe(db.columns(table.name)), describe(table.columns)) << creator.creator;
    }
}

// An entry may not also stand in ReadByUpgradeBeforeAnyAdd: one of the two tests would then fail
// whatever the file holds.
TEST(CoreDatabase, LacksEveryColumnThatAnUpgradeStepAdds)
{
    ShippedDatabase db(CorePath);
    ASSERT_TRUE(db.isOpen());
    // hasColumn() is false for a missing table as well as for a missing column, so an entry tests
    // something only with the exact table name. EXPECT lets the loop go on and name every column
    // that is already there.
    for (const TableColumn &entry : AddedByUpgrade)
        EXPECT_FALSE(db.hasColumn(QLatin1String(entry.table), QLatin1String(entry.column)))
            << entry.table << "." << entry.column;
}

// The counterpart of the test above: here a misspelt table or column fails, since hasColumn()
// finds nothing for it.
TEST(CoreDatabase, BringsTheColumnsUpgradeStepsWorkOnBeforeAddingAny)
{
    ShippedDatabase db(CorePath);
    ASSERT_TRUE(db.isOpen());
    for (const TableColumn &entry : ReadByUpgradeBeforeAnyAdd)
        EXPECT_TRUE(db.hasColumn(QLatin1String(entry.table), QLatin1String(entry.column)))
            << entry.table << "." << entry.column;
}

// Replays type changes and then renames on the copy, and looks for the key columns last, because
// the keys use the new names. Each statement is committed on its own, so later ones see the
// changed schema; a refused one is rolled back and the loop goes on.
TEST(CoreDatabase, TakesEveryRetypeAndRenameOfTheUpgradeAndThenEveryPrimaryKeyColumn)
{
    ShippedDatabase db(CorePath);
    ASSERT_TRUE(db.isOpen());
    for (const Retype &retype : UpgradeRetypes) {
        // The first entry gives "ALTER TABLE FAKTURY ALTER ZAMOWIENIE TYPE VARCHAR(255);".
        const QString sql = QStringLiteral("ALTER TABLE %1 ALTER %2 TYPE %3;")
                                .arg(QLatin1String(retype.table), QLatin1String(retype.column),
                                     QLatin1String(retype.type));
        // execute() returns the server's message, so comparing it with an empty text prints the
        // reason for a refusal. Firebird will not make a character column shorter, for example, so
        // a template column already wider than the target is reported here.
        EXPECT_EQ(db.execute(sql), QString()) << qPrintable(sql);
    }

    // Pairs of table and old column name. Each FAKTURY_ table stands beside its WYST_POZYCJE_
    // table, and both take the new name: FAKTURY_ZAL.NR_F_ZAL and WYST_POZYCJE_ZAL.NR_F_ZAL each
    // become NR_FAKTURY.
    const char *renamed[][2] = {
        {"FAKTURY_PROFORMA", "NR_F_PROFORMA"}, {"WYST_POZYCJE_PROFORMA", "NR_F_PROFORMA"},
        {"FAKTURY_EXPO", "NR_F_EXPO"},         {"WYST_POZYCJE_EXPO", "NR_F_EXPO"},
        {"FAKTURY_ZAL", "NR_F_ZAL"},           {"WYST_POZYCJE_ZAL", "NR_F_ZAL"},
    };
    for (const auto &entry : renamed) {
        const QString sql = QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TO NR_FAKTURY")
                                .arg(QLatin1String(entry[0]), QLatin1String(entry[1]));
        EXPECT_EQ(db.execute(sql), QString()) << qPrintable(sql);
    }

    // With the number columns under their new names, every key of the schema finds its
    // columns.
    for (const SchemaTables::PrimaryKey &key : SchemaTables::primaryKeys()) {
        EXPECT_TRUE(db.hasColumn(QLatin1String(key.table), QLatin1String(key.firstColumn)))
            << key.table << "." << key.firstColumn;
        // A key on one column has an empty secondColumn, recognised by its first character being
        // the terminator. The pointer itself must not be null, as it is dereferenced here.
        if (*key.secondColumn) {
            EXPECT_TRUE(db.hasColumn(QLatin1String(key.table), QLatin1String(key.secondColumn)))
                << key.table << "." << key.secondColumn;
        }
    }
}

TEST(CoreDatabase, StartsAtVersionZeroWithTheRowsOfTheBaseTables)
{
    ShippedDatabase db(CorePath);
    ASSERT_TRUE(db.isOpen());
    // The table must exist, since the server refuses a SELECT from a missing one, but hold no row:
    // version zero is the absence of a version, not a stored 0.
    EXPECT_TRUE(db.values(QStringLiteral("SELECT VERSION FROM VERSION")).isEmpty());
    EXPECT_EQ(db.values(QStringLiteral("SELECT COUNT(*) FROM UWAGI")),
              QStringList{QStringLiteral("1")});
    // In SQL, joining NULL to a text gives NULL, so each NULL is first replaced by the word
    // 'null'. Two NULLs would read "nullnull"; the expected "null" stands for one NULL column and
    // one empty one, without telling which.
    EXPECT_EQ(db.values(QStringLiteral("SELECT COALESCE(DODATKOWY, 'null') || "
                                       "COALESCE(MAIL, 'null') FROM UWAGI")),
              QStringList{QStringLiteral("null")});

    const QStringList events = db.values(QStringLiteral("SELECT IDENT FROM ZDARZENIA"));
    const QStringList expected = {
        QString::fromUtf8("Lista płac"),
        QString::fromUtf8("Kupno wyrobów, usług i towarów"),
        QString::fromUtf8("Spłata kredytu bankowego"),
        QString::fromUtf8("Sprzedaż wyrobów, usług i towarów"),
        QString::fromUtf8("Zakup materiałów"),
        QString::fromUtf8("Zakup środków trwałych"),
    };
    // The SELECT has no ORDER BY, so the rows may come in any order and are compared as sets.
    EXPECT_EQ(QSet<QString>(events.begin(), events.end()),
              QSet<QString>(expected.begin(), expected.end()));
    // Sets swallow duplicates: the six names with one of them repeated would pass above, but 7
    // rows against 6 fail here.
    EXPECT_EQ(events.size(), expected.size());
}

// These databases are opened by paths relative to the program folder. The character set and its
// default collation are separate settings, so both are read from each file.
TEST(ShippedDatabases, UseWin1250WithPolishCollation)
{
    for (const char *path : {"db/Veverad.fdb", "db/Vozevedazi.fdb", "kody.fdb"}) {
        ShippedDatabase db{QString::fromLatin1(path)};
        // ASSERT leaves the whole test, so files after one that does not open are not looked at in
        // that run.
        ASSERT_TRUE(db.isOpen()) << path;
        EXPECT_EQ(db.values(QStringLiteral("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM "
                                           "RDB$DATABASE")),
                  QStringList{QStringLiteral("WIN1250")})
            << path;
        // The default collation is kept in the character set's own row, not in RDB$DATABASE. Text
        // columns declared in WIN1250 without a collation of their own take it, and with PXW_PLK
        // they sort by Polish rules.
        EXPECT_EQ(db.values(QStringLiteral("SELECT TRIM(RDB$DEFAULT_COLLATE_NAME) FROM "
                                           "RDB$CHARACTER_SETS WHERE RDB$CHARACTER_SET_NAME "
                                           "= 'WIN1250'")),
                  QStringList{QStringLiteral("PXW_PLK")})
            << path;
    }
}
