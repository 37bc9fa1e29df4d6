/*
 * Converts single values into the spelling that the JPK files accept: rate codes, quantities,
 * currency codes and cut texts. The functions are independent of each other, except that
 * jpkInvoiceRowRate falls back on jpkSchemaRate. Callers must be ready for an empty rate.
 */
#include "JpkValues.h"

#include <Converter.h>
#include <IdentifierChecks.h>

#include <QSet>

#include <cmath>

QString jpkRateCode(const QString &rateText)
{
    // Two characters make "np I", "np II" and "np." all the same code, "np".
    return leftText(rateText, 2);
}

bool isJpkRowEligible(int typ, const QString &rateCode)
{
    // Margin schemes pass before the rate is looked at, so even an unknown or empty code is listed
    // there.
    if (typ >= 3 && typ <= 6)
        return true;
    return isKnownVatRate(rateCode) || rateCode.compare(QLatin1String("oo"), Qt::CaseInsensitive) == 0;
}

QString jpkSchemaRate(const QString &rateCode)
{
    static const QSet<QString> allowed{
        QStringLiteral("23"), QStringLiteral("22"), QStringLiteral("8"),  QStringLiteral("7"),
        QStringLiteral("5"),  QStringLiteral("4"),  QStringLiteral("3"),  QStringLiteral("0"),
        QStringLiteral("zw"), QStringLiteral("oo"), QStringLiteral("np")};
    const QString code = rateCode.trimmed().toLower();
    if (code == QLatin1String("nd"))
        return QStringLiteral("0");
    return allowed.contains(code) ? code : QString();
}

QString jpkInvoiceRowRate(int typ, const QString &rateCode)
{
    if (typ == 7)
        return QStringLiteral("oo");
    return jpkSchemaRate(rateCode);
}

QString formatQuantity6(double value)
{
    // Infinity and NaN have no decimal form, so they are written as zero.
    if (!std::isfinite(value))
        return QStringLiteral("0.000000");
    // Whole ten-billionths first, so a binary representation error never decides a half.
    const double scaled = std::nearbyint(std::fabs(value) * 1e10) / 1e4;
    // For 1.0000005 the scaled value is 1000000.5, which gives 1000001 and so 1.000001. The sign
    // is put back afterwards, and only on a nonzero result, so -0.0000001 is not written as
    // "-0.000000".
    double rounded = std::floor(scaled + 0.5) / 1e6;
    if (value < 0 && rounded != 0.0)
        rounded = -rounded;
    return QString::number(rounded, 'f', 6);
}

bool isJpkCurrencyCode(const QString &code)
{
    // The currency list of the JPK_FA(4) schema (ISO 4217).
    static const QSet<QString> codes = [] {
        // The set is built on the first call and kept for later ones.
        const QString all = QStringLiteral(
        "AED AFN ALL AMD ANG AOA ARS AUD AWG AZN BAM BBD BDT BGN BHD BIF "
        "BMD BND BOB BOV BRL BSD BTN BWP BYN BYR BZD CAD CDF CHE CHF CHW "
        "CLF CLP CNY COP COU CRC CUC CUP CVE CZK DJF DKK DOP DZD EEK EGP "
        "ERN ETB EUR FJD FKP GBP GEL GGP GHS GIP GMD GNF GTQ GWP GYD HKD "
        "HNL HRK HTG HUF IDR ILS IMP INR IQD IRR ISK JEP JMD JOD JPY KES "
        "KGS KHR KMF KPW KRW KWD KYD KZT LAK LBP LKR LRD LSL LTL LVL LYD "
        "MAD MDL MGA MKD MMK MNT MOP MRO MRU MTL MUR MVR MWK MXN MXV MYR "
        "MZN NAD NGN NIO NOK NPR NZD OMR PAB PEN PGK PHP PKR PLN PYG QAR "
        "RON RSD RUB RWF SAR SBD SCR SDG SEK SGD SHP SLL SOS SRD SSP STD "
        "STN SVC SYP SZL THB TJS TMT TND TOP TRY TTD TWD TZS UAH UGX USD "
        "USN USS UYI UYU UYW UZS VEF VES VND VUV WST XAF XAG XAU XBA XBB "
        "XBC XBD XCD XDR XFU XOF XPD XPF XPT XSU XUA XXX YER ZAR ZMW ZWL ");
        const QStringList list = all.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        return QSet<QString>(list.begin(), list.end());
    }();
    // The comparison is exact: "PLN" passes, while "pln" or a code with a blank does not.
    return code.size() == 3 && codes.contains(code);
}

QString jpkText(const QString &text)
{
    return leftText(text, 256);
}
