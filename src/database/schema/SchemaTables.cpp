/*
 * Holds the fixed description of the schema that the upgrade works from: the CREATE TABLE
 * statement of each table it can make, the primary key columns by table, and a column list for
 * images. The lists are built on first use, stay unchanged and are handed out by reference, so
 * callers may keep references and pointers into them. creatorOf searches the first list by table
 * name, and createSchemaTable runs the statement it finds. Tables and keys are separate lists: no
 * CREATE TABLE text here declares a primary key, so the keys have to be added afterwards.
 */
#include "SchemaTables.h"

namespace SchemaTables {

namespace {

// Wraps a column list into a complete statement, so the entries below hold only what stands
// between the brackets. The table name is used twice, as the search key for creatorOf and inside
// the statement, and passing it once keeps the two from drifting apart. The column text is not
// checked here; a mistake in it shows up only when the server runs the statement.
TableCreator creator(const char *name, const char *table, const char *columns)
{
    // For ZDARZENIA the result is "CREATE TABLE ZDARZENIA (IDENT Varchar(50));". Both texts are
    // read as Latin-1, so names and types should stay plain ASCII: a letter outside it, saved as
    // UTF-8, would turn into two wrong characters.
    return {name, table,
            QStringLiteral("CREATE TABLE ") + QLatin1String(table) + QStringLiteral(" (")
                + QLatin1String(columns) + QStringLiteral(");")};
}

} // namespace

// A change to a column list reaches only tables created after it. A database that already has the
// table keeps its old columns until a step calls addColumn or alterColumnType, so a new column
// needs both the entry here and such a step. The list does not cover every table that has a key
// below: FAKTURY, for one, has a key but no creator, and createSchemaTable gives false for it.
const std::vector<TableCreator> &tableCreators()
{
    // The compiler joins neighbouring string pieces with nothing between them, so each piece but
    // the last must end in its own comma and blank. In KP, "data Date, " followed by "miejsce
    // Varchar(50)" gives two columns; without the ending they would run together as "Datemiejsce".
    // Item tables repeat the document number of their header table, as POZYCJE_ZAK does for
    // ZAKUPOWE, both as Varchar(25). Widen one and the other must follow, or a long number fits
    // the header and is refused in its items.
    static const std::vector<TableCreator> creators = {
        creator("createKpTable", "KP",
                "ID Varchar(30), faktura Varchar(30), kwota Numeric(18,4), data Date, "
                "miejsce Varchar(50)"),
        creator("createZdarzeniaTable", "ZDARZENIA",
                "IDENT Varchar(50)"),
        creator("createNotyksgTable", "NOTYKSG",
                "NR_NK VARCHAR(30), wystawca VARCHAR(30), odbiorca VARCHAR(30), "
                "uznaje NUMERIC(18,4), obciaza NUMERIC(18,4), tresc VARCHAR(1000), "
                "data_wy DATE"),
        creator("createUwagiTable", "UWAGI",
                "dodatkowy Varchar(1000), uwagi Varchar(500), stopka Varchar(500), "
                "mail Varchar(1000), zestawienie Varchar(1000)"),
        creator("createVersionTable", "VERSION",
                "VERSION INT"),
        creator("createUwagiObrazTable", "UWAGI_OBRAZ",
                "ID Integer, OBRAZ Blob sub_type 0"),
        creator("createStawkivatZalRozlTable", "STAWKIVAT_ZAL_ROZL",
                "VAT Varchar(10), NETTO Double precision, KWOTA_VAT Double precision, "
                "BRUTTO Double precision"),
        creator("createZakupoweTable", "ZAKUPOWE",
                "NR_FAKTURY Varchar(25), ID_SPRZEDAWCY Varchar(100), "
                "ID_KONTRAHENTA Varchar(100), NETTO Numeric(18,4), "
                "WARTOSCVAT Numeric(18,4), BRUTTO Numeric(18,4), DATA_WYST Date, "
                "DATA_PL Date, DATA_SP Date, TERMIN_PL Varchar(20), "
                "FORMA_PL Varchar(20), ZAMOWIENIE Varchar(255), ZAPLACONA Smallint, "
                "WPLACONO Numeric(18,4), POZOSTALO Numeric(18,4), "
                "MIEJSCE_WYST Varchar(40), WALUTA Varchar(10), KURS Numeric(18,4), "
                "UWAGI Varchar(200), LICZOD Varchar(10), ZDARZENIE VARCHAR(50), "
                "KOL VARCHAR(2)"),
        creator("createPozycjeZakTable", "POZYCJE_ZAK",
                "NR_FAKTURY Varchar(25), LP Integer, NAZWA Varchar(1000), "
                "ILOSC Numeric(18,4), VAT Varchar(3), JM Varchar(10), "
                "NETTO Numeric(18,4), NETTO_JEDN Numeric(18,4), "
                "KWOTAVAT Numeric(18,4), BRUTTO Numeric(18,4), PKWIU Varchar(20), "
                "KLASA Varchar(10), RABATPR Numeric(18,4)"),
        creator("createKsiegaTable", "KSIEGA",
                "NR_KSIEGA Varchar(25), ID_SPRZEDAWCY Varchar(100), "
                "ID_KONTRAHENTA Varchar(100), NR_DOKUMENTU Varchar(30), "
                "KWOTA Numeric(18,4), DATA_WYST Date, ZDARZENIE VARCHAR(50), "
                "KOL VARCHAR(2)"),
        creator("createZleceniaTable", "ZLECENIA",
                "NR_FAKTURY Varchar(25), ID_SPRZEDAWCY Varchar(100), "
                "ID_KONTRAHENTA Varchar(100), NETTO Numeric(18,4), "
                "WARTOSCVAT Numeric(18,4), BRUTTO Numeric(18,4), DATA_WYST Date, "
                "DATA_PL Date, DATA_SP Date, ZAMOWIENIE Varchar(255), "
                "TERMIN_PL Varchar(20), FORMA_PL Varchar(20), ZAPLACONA Smallint, "
                "WPLACONO Numeric(18,4), POZOSTALO Numeric(18,4), "
                "MIEJSCE_WYST Varchar(40), WALUTA Varchar(10), KURS Numeric(18,4), "
                "UWAGI Varchar(500), LICZOD Varchar(10), INFOSPRZEDAWCA Varchar(255)"),
        creator("createPozycjeZleceniaTable", "POZYCJE_ZLECENIA",
                "NR_FAKTURY Varchar(25), LP Integer, NAZWA Varchar(1000), "
                "ILOSC Numeric(18,4), VAT Varchar(3), JM Varchar(10), "
                "NETTO Numeric(18,4), NETTO_JEDN Numeric(18,4), "
                "KWOTAVAT Numeric(18,4), BRUTTO Numeric(18,4), PKWIU Varchar(20), "
                "KLASA Varchar(10), RABATPR Numeric(18,4)"),
        creator("createZbiorczeTable", "ZBIORCZE",
                "NR_FAKTURY Varchar(25), ID_SPRZEDAWCY Varchar(100), "
                "ID_KONTRAHENTA Varchar(100), NETTO Numeric(18,4), "
                "WARTOSCVAT Numeric(18,4), BRUTTO Numeric(18,4), DATA_WYST Date, "
                "DATA_PL Date, DATA_SP Date, TERMIN_PL Varchar(20), "
                "FORMA_PL Varchar(20), ZAMOWIENIE Varchar(255), ZAPLACONA Smallint, "
                "WPLACONO Numeric(18,4), POZOSTALO Numeric(18,4), "
                "MIEJSCE_WYST Varchar(40), WALUTA Varchar(10), KURS Numeric(18,4), "
                "UWAGI Varchar(200), LICZOD Varchar(10), ZDARZENIE VARCHAR(50), "
                "KOL VARCHAR(2), SP_WYSYLKI Varchar(20), RABAT Integer"),
        creator("createPozycjeZbiorczeTable", "POZYCJE_ZBIORCZE",
                "NR_FAKTURY Varchar(25), LP Integer, NAZWA Varchar(1000), "
                "ILOSC Numeric(18,4), VAT Varchar(3), JM Varchar(10), "
                "NETTO Numeric(18,4), NETTO_JEDN Numeric(18,4), "
                "KWOTAVAT Numeric(18,4), BRUTTO Numeric(18,4), PKWIU Varchar(20), "
                "KLASA Varchar(10), RABATPR Numeric(18,4)"),
        creator("createFakturyZagrTable", "FAKTURY_ZAGR",
                "NR_FAKTURY VARCHAR(25), ID_SPRZEDAWCY VARCHAR(100), "
                "ID_KONTRAHENTA VARCHAR(100), NETTO NUMERIC(18,4), "
                "WARTOSCVAT NUMERIC(18,4), BRUTTO NUMERIC(18,4), LICZOD VARCHAR(10), "
                "RABAT NUMERIC(18,4), WPLACONO NUMERIC(18,4), POZOSTALO NUMERIC(18,4), "
                "DATA_WYST DATE, DATA_PL DATE, DATA_SP DATE, TERMIN_PL VARCHAR(20), "
                "FORMA_PL VARCHAR(20), MIES_SP INTEGER, ZAPLACONA SMALLINT, "
                "WALUTA VARCHAR(10), KURS NUMERIC(18,4), KURSZ VARCHAR(20), "
                "UWAGI VARCHAR(500), DODATKOWYTEKST VARCHAR(1000), "
                "UWAGI_OBRAZ BLOB SUB_TYPE 0, NOTATKA VARCHAR(255), "
                "IN_SPRZED VARCHAR(50), IN_NAB VARCHAR(50), "
                "ID_SPRZEDAWCY2 VARCHAR(100), ID_KONTRAHENTA2 VARCHAR(100), "
                "ITYPGB SMALLINT, KRAJ SMALLINT"),
        creator("createWystPozycjeZagrTable", "WYST_POZYCJE_ZAGR",
                "NR_FAKTURY VARCHAR(25), LP INTEGER, NAZWA VARCHAR(1000), "
                "ILOSC NUMERIC(18,4), VAT VARCHAR(3), JM VARCHAR(10), "
                "NETTO NUMERIC(18,4), NETTO_JEDN NUMERIC(18,4), "
                "KWOTAVAT NUMERIC(18,4), BRUTTO NUMERIC(18,4), PKWIU VARCHAR(20), "
                "KLASA VARCHAR(10), RABATPR NUMERIC(18,4), WYDANO SMALLINT, "
                "OPIS VARCHAR(1000)"),
        creator("createKontoBankoweTable", "KONTO_BANKOWE",
                "ID_BANKU VARCHAR(20), NAZWA VARCHAR(50), NUMER VARCHAR(100), "
                "SWIFT VARCHAR(20), ADRES VARCHAR(90)"),
        creator("createFakturyKorygRrTable", "FAKTURY_KORYG_RR",
                "NR_F_KORYG VARCHAR(25), DATA_WYST DATE, DATA_PL DATE, "
                "FORMA_PL VARCHAR(20), ZAMOWIENIE VARCHAR(255), NETTO NUMERIC(18,4), "
                "WARTOSCVAT NUMERIC(18,4), BRUTTO NUMERIC(18,4), "
                "RODZAJ_KOR VARCHAR(40), PRZYCZ_KOR VARCHAR(200), "
                "NR_FAKTURY VARCHAR(25), LICZOD VARCHAR(100), "
                "MIEJSCE_WYST VARCHAR(40), WALUTA VARCHAR(10), KURS NUMERIC(18,4), "
                "ITYP INTEGER, DODATKOWYTEKST VARCHAR(1000), JEZYK INTEGER, "
                "IN_SPRZED VARCHAR(50), IN_NAB VARCHAR(50), NOTATKA VARCHAR(250), "
                "UWAGI_OBRAZ BLOB SUB_TYPE 0, UWAGI VARCHAR(500)"),
        creator("createWystPozycjeKorygRrTable", "WYST_POZYCJE_KORYG_RR",
                "NR_F_KORYG VARCHAR(25), LP INTEGER, NAZWA VARCHAR(1000), "
                "ILOSC NUMERIC(18,4), VAT VARCHAR(5), JM VARCHAR(10), "
                "NETTO_JEDN NUMERIC(18,4), NETTO NUMERIC(18,4), "
                "KWOTAVAT NUMERIC(18,4), BRUTTO NUMERIC(18,4), PKWIU VARCHAR(20), "
                "KLASA VARCHAR(10), OPIS VARCHAR(1000)"),
        creator("createInvoiceAdvanceTable", "INVOICE_ADVANCE",
                "NR_FAKTURY Varchar(25), ID_SPRZEDAWCY Varchar(100), "
                "ID_KONTRAHENTA Varchar(100), NETTO Numeric(18,4), "
                "WARTOSCVAT Numeric(18,4), BRUTTO Numeric(18,4), DATA_WYST Date, "
                "DATA_PL Date, DATA_SP Date, ZAMOWIENIE Varchar(255), "
                "TERMIN_PL Varchar(20), FORMA_PL Varchar(20), SP_WYSYLKI Varchar(20), "
                "MIES_SP INTEGER, RABAT Integer, ZAPLACONA Smallint, "
                "WPLACONO Numeric(18,4), POZOSTALO Numeric(18,4), "
                "MIEJSCE_WYST Varchar(40), WALUTA Varchar(10), KURS Numeric(18,4), "
                "LICZOD Varchar(10), KONCOWA SmallInt, NR_POPRZEDNI Varchar(25), "
                "NR_GLOWNY Varchar(25), ITYP INTEGER, ZDARZENIE VARCHAR(50), "
                "KOL VARCHAR(2), DODATKOWYTEKST VARCHAR(1000), "
                "ID_ODBIORCY Varchar(100), IN_SPRZED VARCHAR(50), IN_NAB VARCHAR(50), "
                "NOTATKA VARCHAR(255), ID_ODBIORCY2 VARCHAR(100), "
                "ID_SPRZEDAWCY2 VARCHAR(100), ID_KONTRAHENTA2 VARCHAR(100), "
                "KURS_DATA Varchar(25), DRUKUJ_KURS SmallInt, DRUKUJ_TABELE SmallInt, "
                "PRZELICZ_WALUTE SmallInt, PODSTAWA_ZWOLNIENIA Varchar(255), "
                "TYP_ZWOLNIENIA SmallInt"),
        creator("createInvoiceAdvanceItemsTable", "INVOICE_ADVANCE_ITEMS",
                "NR_FAKTURY VARCHAR(25), LP INTEGER, NAZWA VARCHAR(1000), "
                "ILOSC NUMERIC(18,4), VAT VARCHAR(3), JM VARCHAR(10), "
                "NETTO NUMERIC(18,4), NETTO_JEDN NUMERIC(18,4), "
                "KWOTAVAT NUMERIC(18,4), BRUTTO NUMERIC(18,4), PKWIU VARCHAR(20), "
                "KLASA VARCHAR(10), RABATPR NUMERIC(18,4), WYDANO SMALLINT, "
                "OPIS VARCHAR(1000)"),
        creator("createImagesTable", "IMAGES",
                "ID BIGINT, NAME Varchar(30) not null, DELETED SMALLINT not null, "
                "TYPE INT not null, DESC Varchar(1000), IMAGE BLOB SUB_TYPE 0 not null"),
    };
    return creators;
}

// The pointer leads into the static list, so it stays valid until the program ends and the caller
// must not delete it. This holds only while tableCreators returns a reference; a list returned by
// value would be gone before the caller used the entry.
const TableCreator *creatorOf(const QString &table)
{
    for (const TableCreator &entry : tableCreators()) {
        // "kp" finds KP, but unlike containsName in the schema edits this does not trim, so "KP "
        // finds nothing.
        if (table.compare(QLatin1String(entry.table), Qt::CaseInsensitive) == 0)
            return &entry;
    }
    // Callers have to test for null before reading the statement, as createSchemaTable does.
    return nullptr;
}

// Firebird accepts a primary key only on columns that are NOT NULL and whose values are distinct.
// Apart from IMAGES, the creators above declare no column NOT NULL, so the key columns must be
// made so before the key is added, and rows with NULL or repeated values stand in the way. UWAGI,
// UWAGI_OBRAZ, STAWKIVAT_ZAL_ROZL and IMAGES have a creator but no entry here.
const std::vector<PrimaryKey> &primaryKeys()
{
    // An entry is the table, its first key column and its second, with "" where one column is
    // enough. Item tables need LP beside the number, because the number repeats on every row of a
    // document: ("7", 1) and ("7", 2) are distinct only as pairs. In GRUPY_KONTR and GRUPY_TOWARY
    // the pair lets a member be in several groups, but only once in each. The key on VERSION stops
    // the same value from being stored twice, not a second row with another value.
    static const std::vector<PrimaryKey> keys = {
        {"FAKTURY", "NR_FAKTURY", ""},
        {"FAKTURY_EXPO", "NR_FAKTURY", ""},
        {"FAKTURY_KORYG", "NR_F_KORYG", ""},
        {"FAKTURY_KORYG_RR", "NR_F_KORYG", ""},
        {"FAKTURY_NOTY", "NR_NOTY", ""},
        {"FAKTURY_PROFORMA", "NR_FAKTURY", ""},
        {"FAKTURY_ZAGR", "NR_FAKTURY", ""},
        {"FAKTURY_ZAL", "NR_FAKTURY", ""},
        {"GRUPYK", "IDENT", ""},
        {"GRUPYT", "IDENT", ""},
        {"GRUPY_KONTR", "ID_GRUPY", "ID_KONTRAHENTA"},
        {"GRUPY_TOWARY", "ID_GRUPY", "ID_TOWARU"},
        {"KONTO_BANKOWE", "ID_BANKU", ""},
        {"KONTRAHENCI", "IDENT", ""},
        {"KP", "ID", ""},
        {"KSIEGA", "NR_KSIEGA", ""},
        {"NOTES", "DATA", ""},
        {"NOTYKSG", "NR_NK", ""},
        {"NUMERACJE", "ID_NUMERACJI", ""},
        {"POZYCJE_ZAK", "NR_FAKTURY", "LP"},
        {"POZYCJE_ZBIORCZE", "NR_FAKTURY", "LP"},
        {"POZYCJE_ZLECENIA", "NR_FAKTURY", "LP"},
        {"SPRZEDAWCY", "IDENT", ""},
        {"TOWARY", "IDENT", ""},
        {"VERSION", "VERSION", ""},
        {"WYST_POZYCJE", "NR_FAKTURY", "LP"},
        {"WYST_POZYCJE_EXPO", "NR_FAKTURY", "LP"},
        {"WYST_POZYCJE_KORYG", "NR_F_KORYG", "LP"},
        {"WYST_POZYCJE_KORYG_RR", "NR_F_KORYG", "LP"},
        {"WYST_POZYCJE_PROFORMA", "NR_FAKTURY", "LP"},
        {"WYST_POZYCJE_ZAGR", "NR_FAKTURY", "LP"},
        {"WYST_POZYCJE_ZAL", "NR_FAKTURY", "LP"},
        {"ZAKUPOWE", "NR_FAKTURY", ""},
        {"ZBIORCZE", "NR_FAKTURY", ""},
        {"ZDARZENIA", "IDENT", ""},
        {"ZLECENIA", "NR_FAKTURY", ""},
        {"INVOICE_ADVANCE", "NR_FAKTURY", ""},
        {"INVOICE_ADVANCE_ITEMS", "NR_FAKTURY", "LP"},
    };
    return keys;
}

// Names the four columns that the creator of IMAGES declares not null; ID and DESC, which may be
// NULL there, are left out. The list is kept by hand, so a change to those columns in the creator
// has to be repeated here.
const std::vector<const char *> &imageKeyColumns()
{
    static const std::vector<const char *> columns = {"NAME", "DELETED", "TYPE", "IMAGE"};
    return columns;
}

} // namespace SchemaTables
