#pragma once

#include <QString>

namespace GusI {

// What the company register knows about one company, as the customer and issuer
// editors copy it into their fields. Built from the NIP the user typed; the lookup
// dialog writes the rest only after a successful search, so a failed or cancelled
// lookup leaves the record exactly as the caller made it.
struct GusData
{
    GusData() = default;
    explicit GusData(const QString &taxNumber)
        : nip(taxNumber.trimmed())
    {}

    QString nip;
    QString name;
    QString place;
    QString street;
    QString houseNumber;
    QString flatNumber;
    QString postalCode;
    QString regon;
    QString commune;
    QString district;
    QString province;
    // Contact data of the full report; empty when the register has none, and the
    // editors then keep their own.
    QString phone;
    QString fax;
    QString email;
    QString www;
};

} // namespace GusI
