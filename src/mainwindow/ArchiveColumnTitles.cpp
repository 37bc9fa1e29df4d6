/*
 * Holds the Polish column titles of the document lists and finds them by query name. Each list has
 * its own array of field and title pairs, and kLists ties a query name to the bounds of its array.
 * archiveColumnTitles walks kLists and copies the matching range into a QList. The copies still
 * point at string literals, which live as long as the program, so callers have nothing to free.
 * The same field can carry a different title from list to list, which is why the arrays are not
 * merged.
 */
#include "ArchiveColumnTitles.h"

#include <iterator>

namespace {

// The archived idents (…2) name the party as it was called when the document was issued.

const ArchiveColumnTitle kFaktury[] = {
    {"NR_FAKTURY", "Numer"},
    {"ID_SPRZEDAWCY", "Sprzedawca"},
    {"ID_KONTRAHENTA", "Nabywca"},
    {"NETTO", "Netto"},
    {"WARTOSCVAT", "VAT"},
    {"BRUTTO", "Brutto"},
    {"DATA_WYST", "Data wystawienia"},
    {"DATA_PL", "Termin płatności"},
    {"ZAPLACONA", "Zapłacona"},
    {"WPLACONO", "Wpłacono"},
    {"POZOSTALO", "Pozostało"},
    {"WALUTA", "Waluta"},
    {"KURS", "Kurs"},
    {"NOTATKA", "Notatka"},
    {"RODZAJ", "Rodzaj"},
    {"WPLACONO_KP", "Wpłacono KP"},
    {"ID_SPRZEDAWCY2", "Sprzedawca (dawniej)"},
    {"COMMENT_IMG", "Obraz uwag"},
    {"ID_KONTRAHENTA2", "Nabywca (dawniej)"},
    {"ID_ODBIORCY2", "Odbiorca (dawniej)"},
    {"NUMER_KSEF", "Numer KSeF"},
    {"STATUS_KSEF", "Status KSeF"},
};

// This list titles the gross amount alone, without net, VAT, currency or rate. INFOSPRZEDAWCA and
// TYTUL appear in no other table here.
const ArchiveColumnTitle kZlecenia[] = {
    {"NR_FAKTURY", "Numer"},
    {"ID_SPRZEDAWCY", "Sprzedawca"},
    {"ID_KONTRAHENTA", "Nabywca"},
    {"BRUTTO", "Brutto"},
    {"DATA_WYST", "Data wystawienia"},
    {"DATA_PL", "Termin płatności"},
    {"ZAPLACONA", "Zapłacona"},
    {"WPLACONO", "Wpłacono"},
    {"POZOSTALO", "Pozostało"},
    {"INFOSPRZEDAWCA", "Informacje sprzedawcy"},
    {"TYTUL", "Tytuł"},
    {"NOTATKA", "Notatka"},
    {"ID_SPRZEDAWCY2", "Sprzedawca (dawniej)"},
    {"COMMENT_IMG", "Obraz uwag"},
    {"ID_KONTRAHENTA2", "Nabywca (dawniej)"},
    {"ID_ODBIORCY2", "Odbiorca (dawniej)"},
};

// No paid or remaining amount is titled here, just the ZAPLACONA mark, unlike in kFaktury.
const ArchiveColumnTitle kZbiorcze[] = {
    {"NR_FAKTURY", "Numer"},
    {"ID_SPRZEDAWCY", "Sprzedawca"},
    {"ID_KONTRAHENTA", "Nabywca"},
    {"NETTO", "Netto"},
    {"WARTOSCVAT", "VAT"},
    {"BRUTTO", "Brutto"},
    {"DATA_WYST", "Data wystawienia"},
    {"DATA_PL", "Termin płatności"},
    {"ZAPLACONA", "Zapłacona"},
    {"WALUTA", "Waluta"},
    {"KURS", "Kurs"},
    {"NOTATKA", "Notatka"},
    {"ID_SPRZEDAWCY2", "Sprzedawca (dawniej)"},
    {"COMMENT_IMG", "Obraz uwag"},
    {"ID_KONTRAHENTA2", "Nabywca (dawniej)"},
    {"ID_ODBIORCY2", "Odbiorca (dawniej)"},
};

// Same fields and titles as kZbiorcze, with RODZAJ added after the buyer. A title changed in one
// of the two probably belongs in the other as well.
const ArchiveColumnTitle kProforma[] = {
    {"NR_FAKTURY", "Numer"},
    {"ID_SPRZEDAWCY", "Sprzedawca"},
    {"ID_KONTRAHENTA", "Nabywca"},
    {"RODZAJ", "Rodzaj"},
    {"NETTO", "Netto"},
    {"WARTOSCVAT", "VAT"},
    {"BRUTTO", "Brutto"},
    {"DATA_WYST", "Data wystawienia"},
    {"DATA_PL", "Termin płatności"},
    {"ZAPLACONA", "Zapłacona"},
    {"WALUTA", "Waluta"},
    {"KURS", "Kurs"},
    {"NOTATKA", "Notatka"},
    {"ID_SPRZEDAWCY2", "Sprzedawca (dawniej)"},
    {"COMMENT_IMG", "Obraz uwag"},
    {"ID_KONTRAHENTA2", "Nabywca (dawniej)"},
    {"ID_ODBIORCY2", "Odbiorca (dawniej)"},
};

// The parties are swapped against the sales lists: ID_SPRZEDAWCY is titled as the buyer and
// ID_KONTRAHENTA as the seller, and the archived idents follow the same swap. Copying these rows
// from a sales table would show the two sides the wrong way round. ZAMOWIENIE is titled as a
// document number here, not as an order.
const ArchiveColumnTitle kZakupowe[] = {
    {"NR_FAKTURY", "Numer"},
    {"ID_SPRZEDAWCY", "Nabywca"},
    {"ID_KONTRAHENTA", "Sprzedawca"},
    {"NETTO", "Netto"},
    {"WARTOSCVAT", "VAT"},
    {"BRUTTO", "Brutto"},
    {"DATA_WYST", "Data wystawienia"},
    {"DATA_PL", "Termin płatności"},
    {"ZAMOWIENIE", "Numer dokumentu"},
    {"ZAPLACONA", "Zapłacona"},
    {"WPLACONO", "Wpłacono"},
    {"WALUTA", "Waluta"},
    {"KURS", "Kurs"},
    {"NOTATKA", "Notatka"},
    {"RODZAJ", "Rodzaj"},
    {"POZOSTALO", "Pozostało"},
    {"ID_SPRZEDAWCY2", "Nabywca (dawniej)"},
    {"COMMENT_IMG", "Obraz uwag"},
    {"ID_KONTRAHENTA2", "Sprzedawca (dawniej)"},
};

// A correction has its own number in NR_F_KORYG, so NR_FAKTURY here means the document being
// corrected and not the row's own number as in kFaktury. There is no ZAPLACONA title in this list.
const ArchiveColumnTitle kKorygujace[] = {
    {"NR_F_KORYG", "Numer"},
    {"DATA_WYST", "Data wystawienia"},
    {"DATA_PL", "Termin płatności"},
    {"FORMA_PL", "Forma płatności"},
    {"NETTO", "Netto"},
    {"WARTOSCVAT", "VAT"},
    {"BRUTTO", "Brutto"},
    {"PRZYCZ_KOR", "Przyczyna korekty"},
    {"NR_FAKTURY", "Dokument korygowany"},
    {"WALUTA", "Waluta"},
    {"KURS", "Kurs"},
    {"NOTATKA", "Notatka"},
    {"ID_KONTRAHENTA", "Nabywca"},
    {"RODZAJ_KOR", "Rodzaj korekty"},
    {"ID_SPRZEDAWCY2", "Sprzedawca (dawniej)"},
    {"COMMENT_IMG", "Obraz uwag"},
    {"ID_KONTRAHENTA2", "Nabywca (dawniej)"},
    {"ID_SPRZEDAWCY", "Sprzedawca"},
    {"NUMER_KSEF", "Numer KSeF"},
    {"STATUS_KSEF", "Status KSeF"},
};

// The amounts carry the plain titles here, while kZaliczkowe labels the same three fields as
// totals of the order. The two tables are therefore not interchangeable, though both have the
// KONCOWA mark.
const ArchiveColumnTitle kInvoiceAdvance[] = {
    {"ID_SPRZEDAWCY", "Sprzedawca"},
    {"ID_KONTRAHENTA", "Nabywca"},
    {"NETTO", "Netto"},
    {"WARTOSCVAT", "VAT"},
    {"BRUTTO", "Brutto"},
    {"DATA_WYST", "Data wystawienia"},
    {"DATA_PL", "Termin płatności"},
    {"ZAPLACONA", "Zapłacona"},
    {"WALUTA", "Waluta"},
    {"KURS", "Kurs"},
    {"KONCOWA", "Końcowa"},
    {"NOTATKA", "Notatka"},
    {"NR_FAKTURY", "Numer"},
    {"ID_SPRZEDAWCY2", "Sprzedawca (dawniej)"},
    {"COMMENT_IMG", "Obraz uwag"},
    {"ID_ODBIORCY2", "Odbiorca (dawniej)"},
    {"ID_KONTRAHENTA2", "Nabywca (dawniej)"},
    {"POZOSTALO", "Pozostało"},
};

// An advance invoice of the older kind keeps the totals of the whole order it is paid on; the
// advance itself is the amount paid.
const ArchiveColumnTitle kZaliczkowe[] = {
    {"NR_FAKTURY", "Numer"},
    {"ID_SPRZEDAWCY", "Sprzedawca"},
    {"ID_KONTRAHENTA", "Nabywca"},
    {"RODZAJ", "Rodzaj"},
    {"NETTO", "Netto zamówienia"},
    {"WARTOSCVAT", "VAT zamówienia"},
    {"BRUTTO", "Brutto zamówienia"},
    {"DATA_WYST", "Data wystawienia"},
    {"DATA_PL", "Termin płatności"},
    {"ZAPLACONA", "Zapłacona"},
    {"WALUTA", "Waluta"},
    {"KURS", "Kurs"},
    {"KONCOWA", "Końcowa"},
    {"NOTATKA", "Notatka"},
    {"WPLACONO", "Wpłacono"},
    {"ID_SPRZEDAWCY2", "Sprzedawca (dawniej)"},
    {"COMMENT_IMG", "Obraz uwag"},
    {"ID_KONTRAHENTA2", "Nabywca (dawniej)"},
    {"ID_ODBIORCY2", "Odbiorca (dawniej)"},
    {"NUMER_KSEF", "Numer KSeF"},
    {"STATUS_KSEF", "Status KSeF"},
};

// The recipient appears twice: ID_ODBIORCY under the plain title and ID_ODBIORCY2 as the archived
// one. The other tables title at most the archived recipient.
const ArchiveColumnTitle kEksportowe[] = {
    {"NR_FAKTURY", "Numer"},
    {"ID_SPRZEDAWCY", "Sprzedawca"},
    {"ID_KONTRAHENTA", "Nabywca"},
    {"DATA_WYST", "Data wystawienia"},
    {"NETTO", "Netto"},
    {"WARTOSCVAT", "VAT"},
    {"BRUTTO", "Brutto"},
    {"WALUTA", "Waluta"},
    {"DATA_PL", "Termin płatności"},
    {"ZAPLACONA", "Zapłacona"},
    {"NOTATKA", "Notatka"},
    {"ID_ODBIORCY", "Odbiorca"},
    {"KURS", "Kurs"},
    {"ID_SPRZEDAWCY2", "Sprzedawca (dawniej)"},
    {"COMMENT_IMG", "Obraz uwag"},
    {"ID_KONTRAHENTA2", "Nabywca (dawniej)"},
    {"ID_ODBIORCY2", "Odbiorca (dawniej)"},
};

// A note has its number in NR_NOTY, and NR_FAKTURY names the document it corrects. The wording
// before and after the correction forms a pair; there are no amounts or parties.
const ArchiveColumnTitle kNoty[] = {
    {"NR_NOTY", "Numer noty"},
    {"DATA_WYST", "Data wystawienia"},
    {"TRESCPRZED", "Treść przed korektą"},
    {"TRESCPO", "Treść po korekcie"},
    {"NR_FAKTURY", "Dokument korygowany"},
    {"NOTATKA", "Notatka"},
};

// Here the number shown is the ID field itself, and the date and place are in DATA and MIEJSCE,
// not in the DATA_WYST and MIEJSCE_WYST used by other tables.
const ArchiveColumnTitle kKp[] = {
    {"ID", "Numer KP"},           {"FAKTURA", "Numer dokumentu"},     {"KWOTA", "Kwota"},
    {"DATA", "Data wystawienia"}, {"MIEJSCE", "Miejsce wystawienia"}, {"NOTATKA", "Notatka"},
};

// KRAJ is titled in this table alone, and there is no recipient column.
const ArchiveColumnTitle kZagraniczne[] = {
    {"NR_FAKTURY", "Numer"},
    {"ID_SPRZEDAWCY", "Sprzedawca"},
    {"ID_KONTRAHENTA", "Nabywca"},
    {"NETTO", "Netto"},
    {"WARTOSCVAT", "VAT"},
    {"BRUTTO", "Brutto"},
    {"DATA_WYST", "Data wystawienia"},
    {"DATA_PL", "Termin płatności"},
    {"ZAPLACONA", "Zapłacona"},
    {"WALUTA", "Waluta"},
    {"KURS", "Kurs"},
    {"NOTATKA", "Notatka"},
    {"KRAJ", "Kraj"},
    {"ID_SPRZEDAWCY2", "Sprzedawca (dawniej)"},
    {"COMMENT_IMG", "Obraz uwag"},
    {"ID_KONTRAHENTA2", "Nabywca (dawniej)"},
};

// Joins two exceptions: as in kKorygujace, NR_F_KORYG is the row's own number and NR_FAKTURY the
// corrected document; as in kZakupowe, ID_KONTRAHENTA is the seller and ID_SPRZEDAWCY2 the former
// buyer.
const ArchiveColumnTitle kKorygujaceRR[] = {
    {"NR_F_KORYG", "Numer"},
    {"DATA_WYST", "Data wystawienia"},
    {"DATA_PL", "Termin płatności"},
    {"FORMA_PL", "Forma płatności"},
    {"NETTO", "Netto"},
    {"WARTOSCVAT", "VAT"},
    {"BRUTTO", "Brutto"},
    {"RODZAJ_KOR", "Rodzaj korekty"},
    {"PRZYCZ_KOR", "Przyczyna korekty"},
    {"NR_FAKTURY", "Dokument korygowany"},
    {"LICZOD", "Liczone od"},
    {"MIEJSCE_WYST", "Miejsce wystawienia"},
    {"WALUTA", "Waluta"},
    {"KURS", "Kurs"},
    {"ITYP", "Typ"},
    {"DODATKOWYTEKST", "Dodatkowy tekst"},
    {"JEZYK", "Język"},
    {"IN_SPRZED", "Wystawił"},
    {"IN_NAB", "Odebrał"},
    {"NOTATKA", "Notatka"},
    {"ZAMOWIENIE", "Numer dokumentu"},
    {"ID_KONTRAHENTA", "Sprzedawca"},
    {"ID_SPRZEDAWCY2", "Nabywca (dawniej)"},
    {"COMMENT_IMG", "Obraz uwag"},
    {"ID_KONTRAHENTA2", "Sprzedawca (dawniej)"},
};

// The items of the document chosen in a list.
const ArchiveColumnTitle kWystawionePozycje[] = {
    {"LP", "Lp."},
    {"NAZWA", "Nazwa towaru / usługi"},
    {"ILOSC", "Ilość"},
    {"VAT", "VAT"},
    {"JM", "Miara"},
    {"NETTO", "Wartość netto"},
    {"NETTO_JEDN", "Cena netto"},
    {"KWOTAVAT", "Kwota VAT"},
    {"BRUTTO", "Wartość brutto"},
};

// Ties one query name to a title table. It owns nothing: the pointers lead into the static arrays
// above, which lets arrays of different lengths share one type.
struct ListTitles
{
    const char *query;
    const ArchiveColumnTitle *first;
    // One past the last row, as the QList range constructor expects: for the six rows of kNoty it
    // equals first + 6.
    const ArchiveColumnTitle *last;
};

// The bounds come from the array type, so rows can be added to a table without updating a count.
// The argument must be the array itself, as std::begin and std::end don't accept a bare pointer.
#define TITLES(query, table)                                                                       \
    {                                                                                              \
        query, std::begin(table), std::end(table)                                                  \
    }
// A table can be reached just through its row here, so a new list needs both. Query names have to
// be unique, because the search stops at the first match.
const ListTitles kLists[] = {
    TITLES("Q_Faktury", kFaktury),
    TITLES("Q_Zlecenia", kZlecenia),
    TITLES("Q_Faktury_zbiorcze", kZbiorcze),
    TITLES("Q_Faktury_proforma", kProforma),
    TITLES("Q_Zakupowe", kZakupowe),
    TITLES("Q_Faktury_koryg", kKorygujace),
    TITLES("Q_InvoiceAdvance", kInvoiceAdvance),
    TITLES("Q_Faktury_zal", kZaliczkowe),
    TITLES("Q_Faktury_expo", kEksportowe),
    TITLES("Q_Noty", kNoty),
    TITLES("Q_KP", kKp),
    TITLES("Q_Zagraniczne", kZagraniczne),
    TITLES("Q_Faktury_koryg_RR", kKorygujaceRR),
    TITLES("wystawionePozycje", kWystawionePozycje),
};
#undef TITLES

} // namespace

// Returns the rows in table order, as a copy the caller may change without touching the static
// table.
QList<ArchiveColumnTitle> archiveColumnTitles(const QString &query)
{
    // The search is linear, which is cheap for so few lists. The comparison is exact and
    // case-sensitive: "Q_KP" finds kKp, but "q_kp" falls through to the empty list.
    for (const ListTitles &list : kLists) {
        if (query == QLatin1String(list.query))
            return QList<ArchiveColumnTitle>(list.first, list.last);
    }
    return {};
}
