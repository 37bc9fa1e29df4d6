/*
 * Keeps the field lists of the program's lists and work tables as compact text and turns such text
 * into FieldDef records. persistentFieldNotation finds the text of a component in the table, and
 * parsePersistentFields reads a text of that form. The two fit together at the edge: an unknown
 * component gives an empty notation, and an empty notation parses to an empty list. The table and
 * the patterns are built on first use and shared by later calls.
 */
#include "PersistentFields.h"

#include <QRegularExpression>
#include <QStringList>

// The fields each list and work table exposes, in the registry's own notation:
// "NAME type[*] [attribute]…" separated by ", ". Types: text(n), wtext(n), amount (decimal
// shown as #0.00), dec, int16, int32, int64, double, date, blob; "*" required; attributes
// [read-only], [default "x"], [set-text handler] (installed by the data module),
// [calculated], [hidden] (read by the program, no column of a grid).
const std::vector<PersistentFieldList> &persistentFieldLists()
{
    // Each entry pairs a component name with its notation. The order of the fields is kept by the
    // parser, so moving one here moves it in the parsed list. Component names have to stay unique,
    // since the lookup stops at the first match.
    static const std::vector<PersistentFieldList> lists = {
    {"pozycje",
     "LP int32 [read-only], NAZWA text(1000), ILOSC double [default \"1\", set-text handler], VAT text(5), JM text(10) [default \"szt.\"], NETTO_JEDN amount [default \"0\", set-text handler], NETTO amount [default \"0\", set-text handler], KWOTAVAT amount [default \"0\", set-text handler], BRUTTO amount [default \"0\", set-text handler], BRUTTO_JEDN amount [default \"0\", set-text handler], PKWIU text(20), KLASA text(10), RABATPR dec [default \"0\", set-text handler], RABATOLD dec [default \"0\"], KODTARYFY text(20), KRAJ text(20), IDENT text(100), OPIS text(1000), NETTOPR amount, CODE text(100)"},
    {"L_Towary",
     "IDENT text(100)*, NETTO amount, VAT text(5), BRUTTO amount, JM text(10), OPIS text(250), PKWIU text(20), KLASA text(10), MAGAZYN dec, NAZWA text(1000), MINIMUM dec, NOTATKA text(250), USUNIETY int16, KOD text(100)"},
    {"L_Kontrahenci",
     "IDENT text(100)*, NAZWISKO text(50), FIRMA text(250), MIEJSCOWOSC text(30), TELEFON text(35), NIP text(30), NOTATKA text(250), USUNIETY int16, ULICA text(50)"},
    {"Q_Ksiega",
     "NR_FAKTURY text(255) [read-only], NR_KSIEGA text(25) [read-only], IDENT_SPRZEDAWCY text(100) [read-only], DATA_WYSTAWIENIA date [read-only], IDENT_KONTRAHENTA text(100) [read-only], IDENT_KONTRAHENTA_DANE text(100) [read-only], KWOTA_NETTO amount [read-only], ZDARZENIE text(50) [read-only], KOL text(2) [read-only]"},
    {"L_Sprzedawcy",
     "IDENT text(100)*, NAZWISKO text(50), FIRMA text(250), MIEJSCOWOSC text(30), TELEFON text(35), NIP text(30), PESEL int64, NOTATKA text(250), USUNIETY int16, ULICA text(50)"},
    {"Q_KP",
     "ID text(30)*, FAKTURA text(30), KWOTA amount, DATA date, MIEJSCE text(50), NOTATKA text(250)"},
    {"Q_Noty",
     "NR_NOTY text(25)*, DATA_WYST date, TRESCPRZED text(250), TRESCPO text(250), NR_FAKTURY text(25), NOTATKA text(250)"},
    {"Q_Faktury_expo",
     "NR_FAKTURY text(25)*, ID_SPRZEDAWCY text(100), ID_KONTRAHENTA text(100), DATA_WYST date, NETTO amount, WARTOSCVAT amount, BRUTTO amount, WALUTA text(10), DATA_PL date, ZAPLACONA int16, NOTATKA text(250), ID_ODBIORCY text(100), KURS dec, ID_SPRZEDAWCY2 text(100), COMMENT_IMG int64, ID_KONTRAHENTA2 text(100), ID_ODBIORCY2 text(100)"},
    {"Q_Faktury_zal",
     "NR_FAKTURY text(25)*, ID_SPRZEDAWCY text(100), ID_KONTRAHENTA text(100), RODZAJ int32, NETTO amount, WARTOSCVAT amount, BRUTTO amount, DATA_WYST date, DATA_PL date, ZAPLACONA int16, WALUTA text(10), KURS dec, KONCOWA int16, NOTATKA text(250), WPLACONO amount, ID_SPRZEDAWCY2 text(100), COMMENT_IMG int64, ID_KONTRAHENTA2 text(100), ID_ODBIORCY2 text(100), NUMER_KSEF text(100), STATUS_KSEF text(100)"},
    {"Q_Faktury_koryg",
     "NR_F_KORYG text(25)*, DATA_WYST date, DATA_PL date, FORMA_PL text(20), NETTO amount, WARTOSCVAT amount, BRUTTO amount, PRZYCZ_KOR text(200), NR_FAKTURY text(25), WALUTA text(10), KURS dec, NOTATKA text(250), ID_KONTRAHENTA text(100), RODZAJ_KOR text(40), ID_SPRZEDAWCY2 text(100), COMMENT_IMG int64, ID_KONTRAHENTA2 text(100), ID_SPRZEDAWCY text(100), NUMER_KSEF text(100), STATUS_KSEF text(100)"},
    {"Q_Zakupowe",
     "NR_FAKTURY text(25)*, ID_SPRZEDAWCY text(100), ID_KONTRAHENTA text(100), NETTO amount, WARTOSCVAT amount, BRUTTO amount, DATA_WYST date, DATA_PL date, ZAMOWIENIE text(255), ZAPLACONA int16, WPLACONO amount, WALUTA text(10), KURS dec, NOTATKA text(250), RODZAJ int16, POZOSTALO amount, ID_SPRZEDAWCY2 text(100), COMMENT_IMG int64, ID_KONTRAHENTA2 text(100)"},
    {"Q_Faktury_proforma",
     "NR_FAKTURY text(25)*, ID_SPRZEDAWCY text(100), ID_KONTRAHENTA text(100), RODZAJ int32, NETTO amount, WARTOSCVAT amount, BRUTTO amount, DATA_WYST date, DATA_PL date, ZAPLACONA int16, WALUTA text(10), KURS dec, NOTATKA text(250), ID_SPRZEDAWCY2 text(100), COMMENT_IMG int64, ID_KONTRAHENTA2 text(100), ID_ODBIORCY2 text(100)"},
    {"Q_Faktury",
     "NR_FAKTURY text(25)*, ID_SPRZEDAWCY text(100), ID_KONTRAHENTA text(100), NETTO amount, WARTOSCVAT amount, BRUTTO amount, DATA_WYST date, DATA_PL date, ZAPLACONA int16, WPLACONO amount, POZOSTALO amount, WALUTA text(10), KURS dec, NOTATKA text(250), RODZAJ int32, WPLACONO_KP dec, ID_SPRZEDAWCY2 text(100), COMMENT_IMG int64, ID_KONTRAHENTA2 text(100), ID_ODBIORCY2 text(100), NUMER_KSEF text(100), STATUS_KSEF text(100), DO_ZAPLATY amount [read-only, hidden]"},
    {"WZ",
     "NR_FAKTURY text(25)*, NETTO amount, POZOSTALO amount, BRUTTO amount, DATA_WYST date, DATA_OD date, DATA_DO date, KWOTA amount"},
    {"Q_Zlecenia",
     "NR_FAKTURY text(25)*, ID_SPRZEDAWCY text(100), ID_KONTRAHENTA text(100), BRUTTO amount, DATA_WYST date, DATA_PL date, ZAPLACONA int16, WPLACONO amount, POZOSTALO amount, INFOSPRZEDAWCA text(255), TYTUL text(50), NOTATKA text(250), ID_SPRZEDAWCY2 text(100), COMMENT_IMG int64, ID_KONTRAHENTA2 text(100), ID_ODBIORCY2 text(100)"},
    {"ZleceniaArchive",
     "NR_FAKTURY text(25)*, ID_KONTRAHENTA text(100), BRUTTO amount, DATA_WYST date, INFOSPRZEDAWCA text(255), UWAGI text(500)"},
    {"Q_Faktury_zbiorcze",
     "NR_FAKTURY text(100)*, ID_SPRZEDAWCY text(100), ID_KONTRAHENTA text(100), NETTO amount, WARTOSCVAT amount, BRUTTO amount, DATA_WYST date, DATA_PL date, ZAPLACONA int16, WALUTA text(10), KURS dec, NOTATKA text(250), ID_SPRZEDAWCY2 text(100), COMMENT_IMG int64, ID_KONTRAHENTA2 text(100), ID_ODBIORCY2 text(100)"},
    {"L_NotyKsiegowe",
     "NR_NK text(30), WYSTAWCA text(100), ODBIORCA text(100), UZNAJE amount, OBCIAZA amount, TRESC text(1000), DATA_WY date"},
    {"wystawionePozycje",
     "LP int32*, NAZWA text(1000), ILOSC dec, VAT text(5), JM text(10), NETTO amount, NETTO_JEDN amount, KWOTAVAT amount, BRUTTO amount"},
    {"Q_Zagraniczne",
     "NR_FAKTURY text(25), ID_SPRZEDAWCY text(100), ID_KONTRAHENTA text(100), NETTO amount, WARTOSCVAT amount, BRUTTO amount, DATA_WYST date, DATA_PL date, ZAPLACONA int16, WALUTA text(10), KURS dec, NOTATKA text(255), KRAJ int16, ID_SPRZEDAWCY2 text(100), COMMENT_IMG int64, ID_KONTRAHENTA2 text(100)"},
    {"InvoiceAdvanceHistory",
     "NR_FAKTURY text(25)*, DATA_WYST date, NETTO amount, WARTOSCVAT amount, BRUTTO amount"},
    {"itemsReport",
     "LP int32*, NAZWA text(1000), ILOSC double, VAT text(10), JM text(10), NETTO_JEDN amount, NETTO amount, KWOTAVAT amount, BRUTTO amount, BRUTTO_JEDN amount, PKWIU text(20), KLASA text(10), KODTARYFY text(20), KRAJ text(20), IDENT text(100), OPIS text(1000), NETTOPR amount, DISCOUNT amount, RABATPR text(18), CODE text(100)"},
    {"correctedItemsReport",
     "LP int32*, NAZWA text(1000), ILOSC double, VAT text(10), JM text(10), NETTO_JEDN amount, NETTO amount, KWOTAVAT amount, BRUTTO amount, BRUTTO_JEDN amount, PKWIU text(20), KLASA text(10), KODTARYFY text(20), KRAJ text(20), IDENT text(100), OPIS text(1000), NETTOPR amount, DISCOUNT amount [calculated], RABATPR text(18), CODE text(100)"},
    {"PozycjeZbiorcze",
     "IDENT text(25), LP int32*, NAZWA text(1000), ILOSC dec, VAT text(5), JM text(10), NETTO amount, NETTO_JEDN amount, KWOTAVAT amount, BRUTTO amount, PKWIU text(20), KLASA text(10), RABATPR dec, WYDANO int16, OPIS text(1000), BRUTTO_JEDN dec, NETTOPR amount, RABATOLD amount"},
    {"Q_Faktury_koryg_RR",
     "NR_F_KORYG text(25)*, DATA_WYST date, DATA_PL date, FORMA_PL text(20), NETTO amount, WARTOSCVAT amount, BRUTTO amount, RODZAJ_KOR text(40), PRZYCZ_KOR text(200), NR_FAKTURY text(25), LICZOD text(100), MIEJSCE_WYST text(40), WALUTA text(10), KURS dec, ITYP int32, DODATKOWYTEKST wtext(1000), JEZYK int32, IN_SPRZED text(50), IN_NAB text(50), NOTATKA text(250), ZAMOWIENIE text(255), ID_KONTRAHENTA text(100), ID_SPRZEDAWCY2 text(100), COMMENT_IMG int64, ID_KONTRAHENTA2 text(100)"},
    {"Q_AccountingNoteContent",
     "TRESC text(1000)"},
    {"Q_InvoiceAdvance",
     "ID_SPRZEDAWCY text(100), ID_KONTRAHENTA text(100), NETTO amount, WARTOSCVAT amount, BRUTTO amount, DATA_WYST date, DATA_PL date, ZAPLACONA int16, WALUTA text(10), KURS dec, KONCOWA int16, NOTATKA text(250), NR_FAKTURY text(25), ID_SPRZEDAWCY2 text(100), COMMENT_IMG int64, ID_ODBIORCY2 text(100), ID_KONTRAHENTA2 text(100), POZOSTALO amount, DO_ZAPLATY amount [read-only, hidden]"},
    {"InvoiceAdvanceHistoryLegacy",
     "NR_FAKTURY text(25)*, DATA_WYST date, WPLACONO amount"},
    {"Q_Images",
     "ID int64, NAME text(30)*, DELETED int16*, TYPE int32*, DESC text(1000), IMAGE blob*"},
    {"Q_VehicleHistory",
     "ID int64, TITLE text(30)*, OPERATION_DATE date*, DESC text(1000), NR_REJ text(20)*"},
    };
    return lists;
}

// Works in two passes: it cuts the notation into one part per field, then matches each part and
// translates its pieces. From ILOSC double [default "1", set-text handler] the pattern takes the
// name ILOSC, the type double, no size, no star and the bracket, which gives a Float field of size
// 0 with the default 1.
QList<FieldDef> parsePersistentFields(const QString &notation)
{
    // The order inside a field is fixed: name in capitals, type in small letters, size, star,
    // brackets. So text(100)* fits and text*(100) does not. The anchors make the pattern cover the
    // whole part, so stray words after the type reject the field.
    static const QRegularExpression item(QStringLiteral(
        R"(^\s*([A-Z0-9_]+)\s+([a-z0-9]+)(?:\((\d+)\))?(\*)?\s*((?:\[[^\]]*\]\s*)*)$)"));
    // An attribute ends at the first closing bracket, so a default value cannot contain that
    // character.
    static const QRegularExpression attribute(QStringLiteral(R"(\[([^\]]*)\])"));
    QList<FieldDef> defs;
    // Split at the commas outside the brackets: "[default \"1\", set-text handler]" is one.
    QStringList parts;
    QString current;
    // Counts the open square brackets. In ILOSC double [default "1", set-text handler], VAT
    // text(5) the first comma comes at depth 1 and stays in the field, the second comes at depth 0
    // and ends it. A bracket left open keeps the depth above 0, so the fields after it would run
    // together into one part.
    int depth = 0;
    for (const QChar c : notation) {
        if (c == QLatin1Char('['))
            ++depth;
        else if (c == QLatin1Char(']'))
            --depth;
        if (c == QLatin1Char(',') && depth == 0) {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    // No comma follows the last field, so it is added here. An empty notation adds one empty part,
    // which the pattern then rejects.
    parts << current;
    // The x delimiter is needed because the pattern itself contains a parenthesis followed by a
    // quote, which would end a plain raw string.
    static const QRegularExpression defaultValue(QStringLiteral(R"x(default "([^"]*)")x"));
    for (const QString &part : parts) {
        const QRegularExpressionMatch m = item.match(part);
        // A part that does not fit is left out without a message, so a slip in the table shows up
        // as a missing field, not as an error.
        if (!m.hasMatch())
            continue;
        FieldDef def;
        def.name = m.captured(1);
        const QString type = m.captured(2);
        // Without a size in parentheses the capture is empty and toInt gives 0: PESEL int64 gets
        // size 0, NIP text(30) gets 30.
        def.size = m.captured(3).toInt();
        def.required = !m.captured(4).isEmpty();
        // Both text types become String, so the difference between text and wtext does not survive
        // parsing. A type word that no branch knows leaves def.type as FieldDef initialises it.
        if (type == QLatin1String("text") || type == QLatin1String("wtext")) {
            def.type = FieldType::String;
        } else if (type == QLatin1String("amount")) {
            // amount and dec share the type Bcd and differ in the display format alone: NETTO
            // amount is given two decimals, KURS dec is given no format here.
            def.type = FieldType::Bcd;
            def.displayFormat = QStringLiteral("#0.00");
        } else if (type == QLatin1String("dec")) {
            def.type = FieldType::Bcd;
        } else if (type == QLatin1String("int16")) {
            def.type = FieldType::SmallInt;
        } else if (type == QLatin1String("int32")) {
            def.type = FieldType::Integer;
        } else if (type == QLatin1String("int64")) {
            def.type = FieldType::LargeInt;
        } else if (type == QLatin1String("double")) {
            def.type = FieldType::Float;
        } else if (type == QLatin1String("date")) {
            def.type = FieldType::Date;
        } else if (type == QLatin1String("blob")) {
            def.type = FieldType::Blob;
        }
        // Group 5 holds all the brackets of the field as one text, which is taken apart here. For
        // a field without attributes it is empty and the loop does not run.
        auto attributes = attribute.globalMatch(m.captured(5));
        while (attributes.hasNext()) {
            const QString text = attributes.next().captured(1);
            // The tests look for words anywhere in the bracket and do not exclude each other, so
            // [read-only, hidden] sets both flags. A default value containing one of these words
            // would set its flag as well. The set-text handler mark matches no test and leaves the
            // definition unchanged.
            if (text.contains(QLatin1String("read-only")))
                def.readOnly = true;
            if (text.contains(QLatin1String("calculated")))
                def.kind = FieldKind::InternalCalc;
            if (text.contains(QLatin1String("hidden")))
                def.visible = false;
            // The value is stored as text without its quotes: [default "szt."] gives szt. and
            // [default "0"] gives 0. A comma inside the quotes is kept, because the split leaves
            // bracketed text whole.
            const QRegularExpressionMatch value = defaultValue.match(text);
            if (value.hasMatch())
                def.defaultExpression = value.captured(1);
        }
        defs << def;
    }
    return defs;
}

QString persistentFieldNotation(const char *component)
{
    for (const PersistentFieldList &list : persistentFieldLists()) {
        // The whole name is compared, with case, because some names begin with another: Q_Faktury
        // must not find Q_Faktury_expo, which stands earlier in the table.
        if (qstrcmp(list.component, component) == 0)
            return QString::fromUtf8(list.notation);
    }
    // An unknown component is no error here; the empty text parses to no fields.
    return QString();
}
