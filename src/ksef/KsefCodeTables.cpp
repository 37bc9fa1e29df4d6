/*
 * Translates the program's own texts and numbers into KSeF and e-invoice codes, table names and
 * status texts, and checks or cleans texts that must have a fixed form. The functions share no
 * changing state and can be called in any order; the tax rate code first passes its country
 * through ksefCountryCode, and the sent test is built on the pending test. Input that no table
 * lists still gets a defined result, such as 0, an empty value, a default name or the text itself,
 * so a caller has to tell that result from a real hit.
 */
#include "KsefCodeTables.h"

#include <DataAccess.h>
#include <IdentifierChecks.h>
#include <TextUtilities.h>

#include <QHash>
#include <QRegularExpression>

int ksefPaymentFormCode(const QString &paymentForm)
{
    if (paymentForm == QStringLiteral("gotówką") || paymentForm == QStringLiteral("zapłacono gotówką"))
        return 1;
    if (paymentForm == QStringLiteral("kartą płatniczą"))
        return 2;
    if (paymentForm == QStringLiteral("czekiem"))
        return 4;
    if (paymentForm == QStringLiteral("przelewem")
        || paymentForm == QStringLiteral("zapłacono przelewem"))
        return 6;
    return 0;
}

// The pairs given here are the same three that KsefDocumentKey::isValid accepts, so a table added
// or renamed here has to be changed there too, or the document store will refuse its keys.
std::pair<QString, QString> invoiceTableForKind(const QString &kind)
{
    if (kind == QLatin1String("VAT"))
        return {QStringLiteral("FAKTURY"), QStringLiteral("NR_FAKTURY")};
    if (kind == QLatin1String("KOR") || kind == QLatin1String("KOR_ROZ"))
        return {QStringLiteral("FAKTURY_KORYG"), QStringLiteral("NR_F_KORYG")};
    if (kind == QLatin1String("ZAL") || kind == QLatin1String("ROZ"))
        return {QStringLiteral("FAKTURY_ZAL"), QStringLiteral("NR_FAKTURY")};
    return {};
}

std::pair<QString, QString> invoiceTableForArchivePage(int page)
{
    switch (page) {
    case 0:
        return {QStringLiteral("FAKTURY"), QStringLiteral("NR_FAKTURY")};
    case 5:
        return {QStringLiteral("FAKTURY_KORYG"), QStringLiteral("NR_F_KORYG")};
    case 7:
        return {QStringLiteral("FAKTURY_ZAL"), QStringLiteral("NR_FAKTURY")};
    default:
        return {};
    }
}

bool isValidKsefTokenFormat(const QString &token)
{
    // The anchored pattern has to cover the whole text, so a blank or a line break copied along
    // with the token makes it fail. The bars are escaped because a bare one would split the
    // pattern into alternatives.
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral(
        "[0-9]{8}-EC-[A-Za-z0-9]+-[A-Za-z0-9]+-[A-Za-z0-9]+\\|nip-[0-9]{10}\\|[0-9A-Fa-f]{64}")));
    return !token.isEmpty() && pattern.match(token).hasMatch();
}

QString ksefEnvironmentName(int environment)
{
    switch (environment) {
    case 1:
        return QStringLiteral("demo");
    case 2:
        return QStringLiteral("test");
    default:
        return QStringLiteral("prod");
    }
}

QString ksefVatRateCode(const QString &rate, const QString &countryCode, bool euVatBuyer)
{
    const QString trimmed = trimControlCharacters(rate);
    // With "--" turned into "PL", a rate of "0" for a country the program does not know comes out
    // as "0 KR".
    const QString country = ksefCountryCode(countryCode);
    if (trimmed == QLatin1String("23") || trimmed == QLatin1String("8")
        || trimmed == QLatin1String("5"))
        return trimmed;
    if (trimmed == QLatin1String("zw."))
        return QStringLiteral("zw");
    if (trimmed == QLatin1String("0")) {
        // Poland is tested before the EU lookup because it is an EU state itself, and a sale at
        // home must not be coded as a supply to another one.
        if (country == QLatin1String("PL"))
            return QStringLiteral("0 KR");
        return findEuVatPrefix(country).isEmpty() ? QStringLiteral("0 EX")
                                                  : QStringLiteral("0 WDT");
    }
    // np II is a service taxed where its buyer is, one identified for VAT in another EU
    // state (art. 100 ust. 1 pkt 4); any other sale outside the Polish tax is np I, a service
    // to a private person of another EU state too.
    if (trimmed == QLatin1String("np."))
        return euVatBuyer && !findEuVatPrefix(country).isEmpty()
                       && country != QLatin1String("PL")
                   ? QStringLiteral("np II")
                   : QStringLiteral("np I");
    return trimmed;
}

QString ksefGtuCode(const QString &gtu)
{
    const QString trimmed = trimControlCharacters(gtu);
    // The length is tested first, so the two digit positions read below exist.
    if (trimmed.size() != 6 || trimmed.left(4).toUpper() != QLatin1String("GTU_"))
        return QString();
    const QChar tens = trimmed.at(4);
    const QChar units = trimmed.at(5);
    // Comparing with '0' to '9' refuses digits of other scripts, which the arithmetic below would
    // misread.
    if (tens < u'0' || tens > u'9' || units < u'0' || units > u'9')
        return QString();
    // "gtu_07" gives 0 * 10 + 7 = 7 and comes back as "GTU_07"; "GTU_14" gives 14 and is refused.
    const int value = (tens.unicode() - u'0') * 10 + (units.unicode() - u'0');
    if (value < 1 || value > 13)
        return QString();
    return QStringLiteral("GTU_") + trimmed.right(2);
}

QString ksefStatusText(int code)
{
    // The texts for 100, 150 and 200 are the ones isKsefPendingStatus and isKsefSentStatus compare
    // with, so they must be changed together.
    static const QHash<int, QString> texts{
        {100, QStringLiteral("Oczekuje")},
        {150, QStringLiteral("Przetwarzanie")},
        {200, QStringLiteral("Przyjęto")},
        {405, QStringLiteral("Błąd Sesji")},
        {410, QStringLiteral("Nieprawidłowe uprawnienia")},
        {415, QStringLiteral("Brak możliwości wysyłania faktury z załącznikiem")},
        {430, QStringLiteral("Błąd weryfikacji pliku")},
        {435, QStringLiteral("Błąd odszyfrowania")},
        {440, QStringLiteral("Duplikat faktury")},
        {450, QStringLiteral("Błąd semantyki")},
        {500, QStringLiteral("Nieznany błąd")},
        {550, QStringLiteral("Błąd serwera KSeF")},
    };
    // An unlisted code reads the same as 500, so the text alone does not tell them apart.
    return texts.value(code, QStringLiteral("Nieznany błąd"));
}

bool isKsefPendingStatus(const QString &status)
{
    return status == QStringLiteral("Wysłano") || status == QStringLiteral("Oczekuje")
           || status == QStringLiteral("Przetwarzanie");
}

bool isKsefSentStatus(const QString &status)
{
    return isKsefPendingStatus(status) || status == QStringLiteral("Przyjęto");
}

QString ksefCountryCode(const QString &countryCode)
{
    if (countryCode == QLatin1String("--"))
        return QStringLiteral("PL");
    if (countryCode == QLatin1String("GR"))
        return QStringLiteral("EL");
    return countryCode;
}

QString stripCountryPrefix(const QString &taxNumber)
{
    const QString trimmed = trimControlCharacters(taxNumber);
    // Only the plain Latin letters count as a prefix: "PL1234567890" becomes "1234567890", while a
    // text whose second character is a digit stays whole.
    auto isAsciiLetter = [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    };
    if (trimmed.size() >= 2 && isAsciiLetter(trimmed.at(0)) && isAsciiLetter(trimmed.at(1)))
        return trimmed.mid(2);
    return trimmed;
}
