/*
 * Translates the codes of a document to Polish texts and back, and answers what a given mix of
 * codes allows. Reading a text goes through one lookup that normalizes it and falls back to a
 * default code, so unknown or empty input never fails. Writing a text also has a default for codes
 * without a name. Several codes can share one text, so a code turned into text and read back may
 * come out as another code.
 */
#include "DocumentTypes.h"

#include <Dictionary.h>
#include <TextUtilities.h>

#include <utility>

namespace {

// toLower works on Unicode, so "MARŻA" matches "marża" as well. A comparison against this result
// needs its other side in lower case.
QString normalized(const QString &name)
{
    return trimControlCharacters(name).toLower();
}

// Compares whole names, not prefixes, so "faktura" does not match "faktura mp". Only the input is
// lower-cased: a table entry with a capital letter would never be found. Entries are read as
// UTF-8, which the Polish letters need.
template<size_t N>
int fromTable(const QString &name, const std::pair<const char *, int> (&table)[N], int fallback)
{
    const QString key = normalized(name);
    for (const auto &entry : table) {
        if (key == QString::fromUtf8(entry.first))
            return entry.second;
    }
    return fallback;
}

} // namespace

bool DocumentTypes::equals(const DocumentTypes &o) const
{
    return type == o.type && subtype == o.subtype && country == o.country && gbType == o.gbType
           && ieType == o.ieType && correctionKind == o.correctionKind
           && correctionSubtype == o.correctionSubtype && printPurchaserNip == o.printPurchaserNip
           && billHeading == o.billHeading && duplicate == o.duplicate && proForma == o.proForma
           && advanceKind == o.advanceKind && title == o.title;
}

bool DocumentTypes::affectsStock() const
{
    // These types leave the stock alone whatever the other codes say. For the rest, a correction
    // or a pro forma is enough to give false: type 0 gives true, type 0 with proForma 1 gives
    // false.
    if (type == 11 || type == 13 || type == 32 || type == 33)
        return false;
    return correctionKind == 0 && proForma == 0;
}

bool DocumentTypes::printsVatSummary() const
{
    return type != 4 && type != 12 && type != 13 && type != 16;
}

bool DocumentTypes::itemsEditable() const
{
    // Type 6 with advanceKind 1 is locked, but becomes editable with correctionKind 2. Type 34,
    // though it shares its name with 6, is not restricted here.
    return !(type == 6 && advanceKind != 0 && correctionKind != 2);
}

int DocumentTypes::typeFromName(const QString &name)
{
    static const std::pair<const char *, int> table[] = {
        {"faktura mp", 1},
        {"faktura marża", 2},
        {"faktura wewnętrzna", 3},
        {"rachunek", 4},
        {"faktura rr", 5},
        {"paragon", 7},
        {"faktura unijna", 8},
        {"faktura rr fundusz", 9},
        {"faktura z przelewem", 10},
        {"faktura zakupowa", 11},
        {"faktura eksport poza ue", 12},
        {"zlecenie", 13},
        {"wz", 16},
        {"nota księgowa", 17},
        {"nota korygująca", 18},
        {"faktura zagraniczna", 31},
        {"faktura zaliczkowa", 34},
    };
    // Plain "faktura" is not in the table and gets its 0 from the fallback, the same as an unknown
    // text.
    return fromTable(name, table, 0);
}

// Not an exact inverse of typeFromName: 9 gives "faktura RR", which reads back as 5, and 6 gives
// "faktura zaliczkowa", which reads back as 34. Keep the code itself where the difference matters.
QString DocumentTypes::typeName(int code)
{
    switch (code) {
    case 0:
        return QStringLiteral("faktura");
    case 3:
        return QStringLiteral("faktura wewnętrzna");
    case 4:
        return QStringLiteral("rachunek");
    case 5:
    case 9:
    case 32:
    case 33:
        return QStringLiteral("faktura RR");
    case 6:
    case 34:
        return QStringLiteral("faktura zaliczkowa");
    case 7:
        return QStringLiteral("paragon");
    case 8:
        return QStringLiteral("faktura unijna");
    case 10:
        return QStringLiteral("faktura z przelewem");
    case 11:
        return QStringLiteral("faktura zakupowa");
    case 12:
        return QStringLiteral("faktura eksport poza UE");
    case 13:
        return QStringLiteral("zlecenie");
    case 16:
        return QStringLiteral("WZ");
    case 17:
        return QStringLiteral("nota księgowa");
    case 18:
        return QStringLiteral("nota korygująca");
    case 31:
        return QStringLiteral("faktura zagraniczna");
    default:
        return QStringLiteral("wszystkie");
    }
}

namespace {
// Used in both directions, so a changed text alters what is recognised as well as what is shown.
const std::pair<const char *, int> kSubtypes[] = {
    {"umowne ceny brutto", 2},
    {"marża - biura podróży", 3},
    {"marża - towary używane", 4},
    {"marża - dzieła sztuki", 5},
    {"marża - przedmioty kolekcjonerskie i antyki", 6},
    {"odwrotne obciążenie", 7},
    {"metoda kasowa", 8},
    {"samofakturowanie", 9},
};
} // namespace

int DocumentTypes::subtypeFromName(const QString &name)
{
    return fromTable(name, kSubtypes, 0);
}

QString DocumentTypes::subtypeName(int subtype)
{
    for (const auto &entry : kSubtypes) {
        // The bound keeps subtype 2 out: its text is read as 2, but subtypeName(2) gives
        // "standard", as for 0.
        if (entry.second == subtype && subtype >= 3)
            return QString::fromUtf8(entry.first);
    }
    return QStringLiteral("standard");
}

QString DocumentTypes::subtypePrintNote(int subtype, int language)
{
    // Holds the number of the print term. Each case sets it and the default returns early, so -1
    // never reaches getPrintTerm.
    int term = -1;
    switch (subtype) {
    case 3:
        term = 26;
        break;
    case 4:
        term = 29;
        break;
    case 5:
        term = 27;
        break;
    case 6:
        term = 28;
        break;
    case 7:
        term = 18;
        break;
    case 8:
        term = 12;
        break;
    case 9:
        term = 32;
        break;
    default:
        return QString();
    }
    return getPrintTerm(term, language);
}

namespace {
// Code 0 is not listed: it is what an unmatched text gives, and languageName shows it, like any
// unlisted code, as "polski".
const std::pair<const char *, int> kLanguages[] = {
    {"angielski", 1}, {"niemiecki", 2}, {"czeski", 3}, {"francuski", 4}, {"słowacki", 5},
};
} // namespace

int DocumentTypes::languageFromName(const QString &name)
{
    return fromTable(name, kLanguages, 0);
}

QString DocumentTypes::languageName(int language)
{
    for (const auto &entry : kLanguages) {
        if (entry.second == language)
            return QString::fromUtf8(entry.first);
    }
    return QStringLiteral("polski");
}

int DocumentTypes::countryFromName(const QString &name)
{
    static const std::pair<const char *, int> table[] = {{"niemcy", 1}, {"irlandia", 2}};
    // 0 stands for the remaining choice, which countryName shows as "Wielka Brytania".
    return fromTable(name, table, 0);
}

QString DocumentTypes::countryName(int country)
{
    if (country == 1)
        return QStringLiteral("Niemcy");
    if (country == 2)
        return QStringLiteral("Irlandia");
    return QStringLiteral("Wielka Brytania");
}

int DocumentTypes::gbTypeFromName(const QString &name)
{
    return normalized(name) == QLatin1String("vat") ? 1 : 0;
}

QString DocumentTypes::gbTypeName(int gbType)
{
    return gbType == 1 ? QStringLiteral("vat") : QStringLiteral("no vat");
}

int DocumentTypes::ieTypeFromName(const QString &name)
{
    // The fallback is 1 here, unlike in the other lookups: only "standard" gives 0, so an empty
    // text gives 1. ieTypeName leans the other way and shows every code but 1 as "standard".
    return normalized(name) == QLatin1String("standard") ? 0 : 1;
}

QString DocumentTypes::ieTypeName(int ieType)
{
    return ieType == 1 ? QStringLiteral("rachunek") : QStringLiteral("standard");
}

int DocumentTypes::advanceKindFromName(const QString &name)
{
    static const std::pair<const char *, int> table[] = {{"kontynuacja", 1}, {"końcowa", 2}};
    // "nowa" needs no entry, since the fallback 0 is its code.
    return fromTable(name, table, 0);
}

QString DocumentTypes::advanceKindName(int advanceKind)
{
    if (advanceKind == 1)
        return QStringLiteral("kontynuacja");
    if (advanceKind == 2)
        return QStringLiteral("końcowa");
    return QStringLiteral("nowa");
}

int DocumentTypes::calculationBasisFromText(const QString &text)
{
    return normalized(text) == QLatin1String("brutto") ? 1 : 0;
}

QString DocumentTypes::calculationBasisText(int basis)
{
    return basis == 1 ? QStringLiteral("brutto") : QStringLiteral("netto");
}
