/*
 * Builds complete customers and issuers for the tests from small structs of values. A test names
 * the fields it cares about, as in makeVendor({.ident = "V", .logo = 3}), and the builder passes
 * them to the long constructor along with fixed defaults such as the Warsaw address.
 */
#pragma once

#include <Purchaser.h>
#include <Vendor.h>

// The tests name only the fields they change; the others keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

// Customers and issuers as the editors build them, with the few fields the tests change.
struct CustomerValues
{
    QString ident;
    QString company = QStringLiteral("Firma");
    QString phone;
    QString note;
    QString nip;
    QString storedIdent;
    QString bankName;
    QString bankNumber;
    double discount = 0.0;
    QString receiver;
};

// The arguments go by position and most are plain strings, so a value put one place off still
// compiles. Check the constructor's order before adding a field.
inline Purchaser makePurchaser(const CustomerValues &v)
{
    return Purchaser(v.ident, v.nip,
                     Address("Długa", "5", "", "00-001", "Warszawa", "Polska", "PL"),
                     IdentityCard(), QString(), QStringLiteral("Nowak"), v.company, v.phone,
                     QString(), QString(), QString(), v.bankName, v.bankNumber, v.discount,
                     QString(), QString(), QString(), QString(), QString(), QString(), QString(),
                     QString(), QString(), QString(), QString(), QString(), v.note, QString(),
                     v.receiver, false, 0, false, false, v.storedIdent, true, false);
}

struct VendorValues
{
    QString ident;
    QString phone;
    QString note;
    QString pesel;
    QString storedIdent;
    // Has to match the row that the fixture inserts into NUMERACJE.
    QString numeration = QStringLiteral("standard");
    Bank mainBank;
    // Id of a stored picture, where 0 means none. The builder derives a flag from it, so logo 3
    // passes both 3 and true.
    int logo = 0;
};

inline Vendor makeVendor(const VendorValues &v)
{
    return Vendor(v.mainBank, Bank(), Bank(),
                  Address("Długa", "5", "", "00-001", "Warszawa", "Gmina", "Powiat", "Woj",
                          "Polska", "PL", false, QString()),
                  IdentityCard(), v.ident, v.numeration, v.storedIdent,
                  QStringLiteral("1234563218"), QStringLiteral("Jan"), QStringLiteral("Nowak"),
                  QString(), QString(), QString(), QStringLiteral("Warsztat"), v.phone, QString(),
                  QString(), QString(), QString(), v.pesel, QString(), QString(), MailTexts(),
                  MailTexts(), QString(), v.note, QString(), QString(), v.logo, 0, 0, 0,
                  v.logo != 0, false, false, false, false, false, 0);
}
