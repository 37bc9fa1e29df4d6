#pragma once

#include <QString>

class DataAccessI;
class RecordRow;

// A postal address held by customers (seven basic columns) and issuers (all twelve
// columns, "extended"), with the texts printouts and dialogs build from it.
class Address
{
public:
    Address() = default;
    // Street, house number, flat number, postal code, place, country, country code.
    Address(const QString &street, const QString &houseNumber, const QString &flatNumber,
            const QString &postalCode, const QString &place, const QString &country,
            const QString &countryCode);
    // All twelve fields in column order.
    Address(const QString &street, const QString &houseNumber, const QString &flatNumber,
            const QString &postalCode, const QString &place, const QString &commune,
            const QString &district, const QString &province, const QString &country,
            const QString &countryCode, bool usesAlternativePlace, const QString &alternativePlace);

    void assign(const Address &other);
    void clear();

    QString getStreet() const { return m_street; }
    QString getHouseNumber() const { return m_houseNumber; }
    QString getFlatNumber() const { return m_flatNumber; }
    QString getPostalCode() const { return m_postalCode; }
    QString getCommune() const { return m_commune; }
    QString getDistrict() const { return m_district; }
    QString getProvince() const { return m_province; }
    QString getCountry() const { return m_country; }
    QString getCountryCode() const { return m_countryCode; }
    QString getAlternativePlace() const { return m_alternativePlace; }
    bool usesAlternativePlace() const { return m_usesAlternativePlace; }
    // The alternative place when asked for and the flag is set, else the place.
    QString getPlace(bool useAlternative = false) const;

    // 1 when one of the first ten fields differs, else 2 when the alternative place or its
    // flag differs, else 0.
    int differs(const Address &other) const;

    QString getStreetLine() const;
    QString getOneLine(bool withCountry) const;
    // 0: one line with country; 2: labelled block (German terms); other: plain block.
    QString getLayoutText(int layout) const;

    // Columns of the cursor's current row (in edit or append state for write).
    void write(DataAccessI &cursor, bool extended) const;
    void read(DataAccessI &cursor, bool extended);
    // The same on a row of column values; texts are written trimmed.
    void write(RecordRow &row, bool extended) const;
    void read(const RecordRow &row, bool extended);

private:
    QString m_street;
    QString m_houseNumber;
    QString m_flatNumber;
    QString m_postalCode;
    QString m_place;
    QString m_commune;
    QString m_district;
    QString m_province;
    QString m_country;
    QString m_countryCode;
    bool m_usesAlternativePlace = false;
    QString m_alternativePlace;
};
