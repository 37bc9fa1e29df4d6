/*
 * Holds one postal address, turns it into display text and copies it to and from database columns.
 * The street line is the base of the one-line form, which is in turn one of the layouts, so a
 * change there shows in the others. Reading and writing exist twice, for a table cursor and for a
 * row held in memory, and these four methods rely on the same column names, which must stay in
 * step. The extended flag decides whether the five issuer columns take part.
 */
#include "Address.h"

#include "RecordRow.h"

#include <Converter.h>
#include <DataAccess.h>
#include <Dictionary.h>

// Commune, district, province and the alternative place stay empty here and the flag keeps its
// default of false, so getPlace() gives m_place whatever it is asked.
Address::Address(const QString &street, const QString &houseNumber, const QString &flatNumber,
                 const QString &postalCode, const QString &place, const QString &country,
                 const QString &countryCode)
    : m_street(street)
    , m_houseNumber(houseNumber)
    , m_flatNumber(flatNumber)
    , m_postalCode(postalCode)
    , m_place(place)
    , m_country(country)
    , m_countryCode(countryCode)
{}

// Eleven of the arguments are strings, so the compiler accepts them in a wrong order. Country
// follows place directly in the shorter constructor but comes after province here.
Address::Address(const QString &street, const QString &houseNumber, const QString &flatNumber,
                 const QString &postalCode, const QString &place, const QString &commune,
                 const QString &district, const QString &province, const QString &country,
                 const QString &countryCode, bool usesAlternativePlace,
                 const QString &alternativePlace)
    : m_street(street)
    , m_houseNumber(houseNumber)
    , m_flatNumber(flatNumber)
    , m_postalCode(postalCode)
    , m_place(place)
    , m_commune(commune)
    , m_district(district)
    , m_province(province)
    , m_country(country)
    , m_countryCode(countryCode)
    , m_usesAlternativePlace(usesAlternativePlace)
    , m_alternativePlace(alternativePlace)
{}

void Address::assign(const Address &other)
{
    *this = other;
}

// Assigning a default-built address resets the flag as well as the texts, and a member added later
// is covered without a change here.
void Address::clear()
{
    *this = Address();
}

QString Address::getPlace(bool useAlternative) const
{
    // Both the request and the flag must be true. An empty alternative does not fall back to the
    // place: with both true and no alternative stored, the result is empty.
    return useAlternative && m_usesAlternativePlace ? m_alternativePlace : m_place;
}

int Address::differs(const Address &other) const
{
    // A difference in any character counts, case included: "Lipowa" and "lipowa" differ. A null
    // string and an empty one count as equal.
    const auto differ = [](const QString &a, const QString &b) {
        return QString::localeAwareCompare(a, b) != 0 || a != b;
    };
    // These ten fields are tested first, so an address that differs in both groups gives 1, and a
    // result of 2 also says that these ten are equal.
    if (differ(m_street, other.m_street) || differ(m_houseNumber, other.m_houseNumber)
        || differ(m_flatNumber, other.m_flatNumber) || differ(m_postalCode, other.m_postalCode)
        || differ(m_place, other.m_place) || differ(m_commune, other.m_commune)
        || differ(m_district, other.m_district) || differ(m_province, other.m_province)
        || differ(m_country, other.m_country) || differ(m_countryCode, other.m_countryCode))
        return 1;
    if (differ(m_alternativePlace, other.m_alternativePlace)
        || m_usesAlternativePlace != other.m_usesAlternativePlace)
        return 2;
    return 0;
}

QString Address::getStreetLine() const
{
    // An address without a street uses its place instead. Street "Lipowa", house "5" and flat "3"
    // give "Lipowa 5/3"; with no street and the place "Kowale" the same numbers give "Kowale 5/3".
    QString line = m_street.isEmpty() ? m_place : m_street;
    if (!m_houseNumber.isEmpty())
        line += QLatin1Char(' ') + m_houseNumber;
    if (!m_flatNumber.isEmpty())
        line += QLatin1Char('/') + m_flatNumber;
    return line;
}

QString Address::getOneLine(bool withCountry) const
{
    // Each part brings its own separator, so leaving out a part also leaves out its comma or
    // space. A full address gives "Lipowa 5/3, 00-001 Kowale, Polska".
    QString line = getStreetLine();
    if (!m_postalCode.isEmpty())
        line += QStringLiteral(", ") + m_postalCode;
    if (!m_place.isEmpty())
        line += QLatin1Char(' ') + m_place;
    if (withCountry && !m_country.isEmpty())
        line += QStringLiteral(", ") + m_country;
    return line;
}

QString Address::getLayoutText(int layout) const
{
    // Layout 0 returns before labels matter; values other than 0 and 2 end up as the plain block.
    if (layout == 0)
        return getOneLine(true);
    const bool labelled = layout == 2;
    // Gives an empty string for the plain block, so the lines below can add a label without
    // testing the layout again.
    const auto label = [labelled](int term) {
        return labelled ? getPrintTerm(term, 2) + QStringLiteral(": ") : QString();
    };
    QString text;
    if (!m_street.isEmpty()) {
        text = label(49) + getStreetLine();
        if (!m_place.isEmpty())
            text = appendNewLine(text) + label(50) + m_place;
    } else {
        // Without a street the street line already starts with the place, so it takes the same
        // label as the place, term 50, and no separate place line follows.
        const QString streetLine = getStreetLine();
        if (!streetLine.isEmpty())
            text = label(50) + streetLine;
    }
    if (!m_postalCode.isEmpty())
        text
            = appendNewLine(text) + (labelled ? QStringLiteral("PLZ: ") : QString()) + m_postalCode;
    if (!m_country.isEmpty())
        text = appendNewLine(text) + label(9) + m_country;
    return text;
}

void Address::write(DataAccessI &cursor, bool extended) const
{
    cursor.setString(QStringLiteral("ulica"), m_street, true, true);
    cursor.setString(QStringLiteral("nr_domu"), m_houseNumber, true, true);
    cursor.setString(QStringLiteral("nr_lokalu"), m_flatNumber, true, true);
    cursor.setString(QStringLiteral("kod"), m_postalCode, true, true);
    cursor.setString(QStringLiteral("miejscowosc"), m_place, true, true);
    cursor.setString(QStringLiteral("kraj"), m_country, true, true);
    cursor.setString(QStringLiteral("COUNTRY_CODE"), m_countryCode, true, true);
    // When extended is false these columns are not set at all, rather than being overwritten with
    // empty values.
    if (extended) {
        cursor.setString(QStringLiteral("gmina"), m_commune, true, true);
        cursor.setString(QStringLiteral("powiat"), m_district, true, true);
        cursor.setString(QStringLiteral("wojewodztwo"), m_province, true, true);
        cursor.setBool(QStringLiteral("bAlternatywnaMiejscowosc"), m_usesAlternativePlace);
        cursor.setString(QStringLiteral("sAlternatywnaMiejscowosc"), m_alternativePlace, true,
                         true);
    }
}

void Address::read(DataAccessI &cursor, bool extended)
{
    m_street = cursor.getString(QStringLiteral("ulica"));
    m_houseNumber = cursor.getString(QStringLiteral("nr_domu"));
    m_flatNumber = cursor.getString(QStringLiteral("nr_lokalu"));
    m_postalCode = cursor.getString(QStringLiteral("kod"));
    m_place = cursor.getString(QStringLiteral("miejscowosc"));
    m_country = cursor.getString(QStringLiteral("kraj"));
    m_countryCode = cursor.getString(QStringLiteral("COUNTRY_CODE"));
    // A basic read leaves these five members as they were, so a reused object needs clear() first
    // if old values must not survive.
    if (extended) {
        m_commune = cursor.getString(QStringLiteral("gmina"));
        m_district = cursor.getString(QStringLiteral("powiat"));
        m_province = cursor.getString(QStringLiteral("wojewodztwo"));
        m_usesAlternativePlace = cursor.getBool(QStringLiteral("bAlternatywnaMiejscowosc"));
        m_alternativePlace = cursor.getString(QStringLiteral("sAlternatywnaMiejscowosc"));
    }
}

void Address::write(RecordRow &row, bool extended) const
{
    row.setText(QStringLiteral("ulica"), m_street);
    row.setText(QStringLiteral("nr_domu"), m_houseNumber);
    row.setText(QStringLiteral("nr_lokalu"), m_flatNumber);
    row.setText(QStringLiteral("kod"), m_postalCode);
    row.setText(QStringLiteral("miejscowosc"), m_place);
    row.setText(QStringLiteral("kraj"), m_country);
    row.setText(QStringLiteral("COUNTRY_CODE"), m_countryCode);
    // The flag goes through setFlag() because read() fetches it with flag(), not text().
    if (extended) {
        row.setText(QStringLiteral("gmina"), m_commune);
        row.setText(QStringLiteral("powiat"), m_district);
        row.setText(QStringLiteral("wojewodztwo"), m_province);
        row.setFlag(QStringLiteral("bAlternatywnaMiejscowosc"), m_usesAlternativePlace);
        row.setText(QStringLiteral("sAlternatywnaMiejscowosc"), m_alternativePlace);
    }
}

void Address::read(const RecordRow &row, bool extended)
{
    m_street = row.text(QStringLiteral("ulica"));
    m_houseNumber = row.text(QStringLiteral("nr_domu"));
    m_flatNumber = row.text(QStringLiteral("nr_lokalu"));
    m_postalCode = row.text(QStringLiteral("kod"));
    m_place = row.text(QStringLiteral("miejscowosc"));
    m_country = row.text(QStringLiteral("kraj"));
    m_countryCode = row.text(QStringLiteral("COUNTRY_CODE"));
    // As with the cursor version, a basic read keeps the earlier commune, district, province and
    // alternative place.
    if (extended) {
        m_commune = row.text(QStringLiteral("gmina"));
        m_district = row.text(QStringLiteral("powiat"));
        m_province = row.text(QStringLiteral("wojewodztwo"));
        m_usesAlternativePlace = row.flag(QStringLiteral("bAlternatywnaMiejscowosc"));
        m_alternativePlace = row.text(QStringLiteral("sAlternatywnaMiejscowosc"));
    }
}
