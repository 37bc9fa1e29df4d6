/*
 * Two stateless lookups of built-in addresses by environment number. The API addresses carry the
 * version segment, the QR ones are bare hosts, and none ends in a slash, so a path appended must
 * begin with one.
 */
#include "KsefAddresses.h"

namespace KsefAddresses {

QString defaultApiAddress(int environment)
{
    switch (environment) {
    case 1:
        return QStringLiteral("https://api-demo.ksef.mf.gov.pl/v2");
    case 2:
        return QStringLiteral("https://api-test.ksef.mf.gov.pl/v2");
    default:
        return QStringLiteral("https://api.ksef.mf.gov.pl/v2");
    }
}

QString defaultQrAddress(int environment)
{
    switch (environment) {
    case 1:
        return QStringLiteral("https://qr-demo.ksef.mf.gov.pl");
    case 2:
        return QStringLiteral("https://qr-test.ksef.mf.gov.pl");
    default:
        return QStringLiteral("https://qr.ksef.mf.gov.pl");
    }
}

} // namespace KsefAddresses
