/*
 * Checks Polish and EU identifiers typed as text: NIP, PESEL and REGON by length and weighted
 * checksum, e-mail addresses by their outline, VAT rates and country prefixes against fixed
 * tables. The checksum functions first make sure of the length and that only ASCII digits remain,
 * and only then read digits by position, because the helpers below do no checking of their own. A
 * few functions go further and derive something from the text: a birth date, a mail server, the
 * longest number in a free text, or the reason a NIP is refused. The only shared state is constant
 * tables, so the functions can be called in any order.
 */
#include "IdentifierChecks.h"

#include "TextUtilities.h"

#include <QDate>
#include <QStringList>

#include <algorithm>
#include <array>
#include <set>

namespace {

// Accepts only '0' to '9'. QChar::isDigit would also accept digits of other scripts, for which the
// subtraction in digitAt gives no value from 0 to 9.
bool isAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// True for an empty text as well, so callers test the length first.
bool isAllDigits(const QString &text)
{
    for (QChar c : text) {
        if (!isAsciiDigit(c))
            return false;
    }
    return true;
}

// The index must lie inside the text and the character there must be an ASCII digit; neither is
// checked here.
int digitAt(const QString &text, qsizetype i)
{
    return text.at(i).unicode() - '0';
}

// Entries longer than two characters can never equal a two-character head;
// they stay so the table reads like the rates the program prints.
const std::array<const char *, 14> vatRateCodes
    = {"zw", "nd", "np", "np i", "np ii", "0", "2", "3", "4", "5", "7", "8", "22", "23"};

struct SmtpProvider
{
    QStringList domains;
    QString host;
};

// Built on the first call and shared by later ones. Each row pairs the domains of one mail
// provider with the server that sends for them.
const std::array<SmtpProvider, 5> &smtpProviderTable()
{
    static const std::array<SmtpProvider, 5> table = {{
        {{QStringLiteral("gmail.com")}, QStringLiteral("smtp.gmail.com")},
        {{QStringLiteral("onet.pl"), QStringLiteral("onet.eu"), QStringLiteral("onet.com.pl"),
          QStringLiteral("op.pl"), QStringLiteral("poczta.onet.pl"),
          QStringLiteral("poczta.onet.eu"), QStringLiteral("vp.pl"), QStringLiteral("spoko.pl"),
          QStringLiteral("autograf.pl")},
         QStringLiteral("smtp.poczta.onet.pl")},
        {{QStringLiteral("wp.pl")}, QStringLiteral("smtp.wp.pl")},
        {{QStringLiteral("interia.pl"), QStringLiteral("interia.eu"), QStringLiteral("poczta.fm")},
         QStringLiteral("poczta.interia.pl")},
        {{QStringLiteral("o2.pl")}, QStringLiteral("poczta.o2.pl")},
    }};
    return table;
}

// Prefixes are upper case and matched exactly. Greece stands here as EL, not as its ISO code GR,
// and XI is Northern Ireland.
const std::set<QString> &euVatPrefixes()
{
    static const std::set<QString> prefixes
        = {QStringLiteral("AT"), QStringLiteral("BE"), QStringLiteral("BG"), QStringLiteral("CY"),
           QStringLiteral("CZ"), QStringLiteral("DK"), QStringLiteral("EE"), QStringLiteral("FI"),
           QStringLiteral("FR"), QStringLiteral("DE"), QStringLiteral("EL"), QStringLiteral("HR"),
           QStringLiteral("HU"), QStringLiteral("IE"), QStringLiteral("IT"), QStringLiteral("LV"),
           QStringLiteral("LT"), QStringLiteral("LU"), QStringLiteral("MT"), QStringLiteral("NL"),
           QStringLiteral("PL"), QStringLiteral("PT"), QStringLiteral("RO"), QStringLiteral("SK"),
           QStringLiteral("SI"), QStringLiteral("ES"), QStringLiteral("SE"), QStringLiteral("XI")};
    return prefixes;
}

// A run of digits cleaned of its separators and blanks.
QString cleanRun(QString run)
{
    removeSeparators(run);
    run.remove(QLatin1Char(' '));
    return run;
}

} // namespace

namespace {

// The remainder the first nine digits of a ten-digit NIP give; the tenth digit must equal it.
int nipRemainder(const QString &digits)
{
    static const std::array<int, 9> weights = {6, 5, 7, 2, 3, 4, 5, 6, 7};
    int sum = 0;
    for (size_t i = 0; i < weights.size(); ++i)
        sum += weights[i] * digitAt(digits, static_cast<qsizetype>(i));
    return sum % 11;
}

} // namespace

bool isValidNip(const QString &text)
{
    const QString nip = trimControlCharacters(text);
    if (nip.isEmpty())
        return false;
    if (!isAsciiDigit(nip.at(0)) && nip.at(0) != QLatin1Char('P'))
        return false;
    // Dropping everything but digits lets "123-456-32-18" and "PL1234563218" pass as the same
    // number.
    const QString digits = digitsOnly(nip);
    if (digits.size() != 10)
        return false;
    return nipRemainder(digits) == digitAt(digits, 9);
}

// Repeats the tests of isValidNip in the same order, so the text names the first one that failed;
// a new rule there needs its own answer here. Empty for a valid number.
QString nipFault(const QString &text)
{
    if (isValidNip(text))
        return QString();
    const QString nip = trimControlCharacters(text);
    if (nip.isEmpty())
        return QStringLiteral("numer jest pusty");
    if (!isAsciiDigit(nip.at(0)) && nip.at(0) != QLatin1Char('P'))
        return QStringLiteral("numer musi zaczynać się cyfrą albo przedrostkiem PL");
    const QString digits = digitsOnly(nip);
    if (digits.size() != 10) {
        const qsizetype n = digits.size();
        // Polish takes "cyfry" after numbers ending in 2, 3 or 4 except 12, 13 and 14, and "cyfr"
        // otherwise: 9 cyfr, 12 cyfr, 22 cyfry.
        const bool few = n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 12 || n % 100 > 14);
        const QString word = n == 1 ? QStringLiteral("cyfrę")
                             : few  ? QStringLiteral("cyfry")
                                    : QStringLiteral("cyfr");
        return QStringLiteral("ma %1 %2 zamiast 10").arg(n).arg(word);
    }
    // From here on there are exactly ten digits, so the checksum alone is at fault. Remainder 10
    // is told apart because no last digit could match it.
    const int remainder = nipRemainder(digits);
    if (remainder == 10)
        return QStringLiteral("suma kontrolna pierwszych dziewięciu cyfr daje resztę 10, więc "
                              "żaden NIP o tych cyfrach nie jest poprawny");
    return QStringLiteral("cyfra kontrolna (ostatnia) powinna wynosić %1, a jest %2")
        .arg(remainder)
        .arg(digitAt(digits, 9));
}

bool isValidPesel(const QString &text)
{
    const QString pesel = trimControlCharacters(text);
    if (pesel.size() != 11 || !isAllDigits(pesel))
        return false;
    static const std::array<int, 10> weights = {1, 3, 7, 9, 1, 3, 7, 9, 1, 3};
    int sum = 0;
    for (size_t i = 0; i < weights.size(); ++i)
        sum += weights[i] * digitAt(pesel, static_cast<qsizetype>(i));
    // The outer % 10 turns 10 into 0 when the sum is a multiple of 10. A sum of 101 asks for the
    // check digit 9, a sum of 100 for 0.
    return (10 - sum % 10) % 10 == digitAt(pesel, 10);
}

// Gives the date as yyyy-mm-dd, or an empty text when the number is invalid or holds no real date.
QString birthDateFromPesel(const QString &text)
{
    if (!isValidPesel(text))
        return QString();
    const QString pesel = trimControlCharacters(text);
    // The month field carries the century: +80 for the 1800s, +0 for the
    // 1900s, +20, +40 and +60 for the 2000s, 2100s and 2200s.
    static const std::array<int, 5> centuries = {1900, 2000, 2100, 2200, 1800};
    // Dividing by 20 picks the century and the remainder is the month: 23 gives index 1 and month
    // 3, so March of a 2000s year. The field is at most 99, so the index never passes 4.
    const int monthField = digitAt(pesel, 2) * 10 + digitAt(pesel, 3);
    const int year = centuries[static_cast<size_t>(monthField / 20)] + digitAt(pesel, 0) * 10
                     + digitAt(pesel, 1);
    const int month = monthField % 20;
    const int day = digitAt(pesel, 4) * 10 + digitAt(pesel, 5);
    // The checksum says nothing about the calendar, so a month 0 or 13 or a 30 February is caught
    // only here.
    const QDate date(year, month, day);
    if (!date.isValid())
        return QString();
    return QString::asprintf("%04d-%02d-%02d", year, month, day);
}

// The text must be bare digits; unlike the NIP and PESEL checks, nothing is trimmed first.
bool isValidRegon(const QString &text)
{
    if ((text.size() != 9 && text.size() != 14) || !isAllDigits(text))
        return false;
    static const std::array<int, 8> weights9 = {8, 9, 2, 3, 4, 5, 6, 7};
    static const std::array<int, 13> weights14 = {2, 4, 8, 5, 0, 9, 7, 3, 6, 1, 2, 4, 8};
    // Each table has one weight fewer than the number has digits, which keeps the loop below
    // inside it.
    const int *weights = text.size() == 9 ? weights9.data() : weights14.data();
    const qsizetype last = text.size() - 1;
    int sum = 0;
    for (qsizetype i = 0; i < last; ++i)
        sum += weights[i] * digitAt(text, i);
    // Remainder 10 counts as 0 here, whereas a NIP with that remainder is refused. For 123456785
    // the sum is 192 and the remainder 5, equal to the last digit.
    const int check = sum % 11 == 10 ? 0 : sum % 11;
    return check == digitAt(text, last);
}

// An empty address counts as valid, so an optional field may stay blank; isValidNonEmptyEmail is
// for required ones. Otherwise only the outline is tested: a dot after the last @ that is not the
// final character.
bool isValidEmail(const QString &text)
{
    const QString address = trimControlCharacters(text);
    if (address.isEmpty())
        return true;
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    const qsizetype dot = address.lastIndexOf(QLatin1Char('.'));
    return at >= 0 && dot > at && dot < address.size() - 1;
}

bool isValidNonEmptyEmail(const QString &text)
{
    return isValidEmail(text) && !text.isEmpty();
}

// Leaves host and port untouched unless the domain is in the table, so the caller's earlier values
// survive an unknown provider.
void guessSmtpServer(const QString &address, QString &host, QString &port)
{
    if (!isValidEmail(address))
        return;
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    // Still needed after the check above, which lets an empty address through.
    if (at < 0)
        return;
    const QString domain = address.mid(at + 1);
    for (const SmtpProvider &provider : smtpProviderTable()) {
        if (provider.domains.contains(domain, Qt::CaseSensitive)) {
            host = provider.host;
            port = QStringLiteral("465");
            return;
        }
    }
}

bool isKnownVatRate(const QString &rateText)
{
    // Only the first two characters count, in lower case, so "23%" is found as "23" and "NP II" as
    // "np".
    const QString head = rateText.left(2).toLower();
    for (const char *code : vatRateCodes) {
        if (head == QLatin1String(code))
            return true;
    }
    return false;
}

// Returns the prefix itself when it is in the table, otherwise an empty text, so callers test with
// isEmpty.
QString findEuVatPrefix(const QString &prefix)
{
    return euVatPrefixes().count(prefix) != 0 ? prefix : QString();
}

bool isEuVatRegisteredBuyer(const QString &countryCode, const QString &taxNumber)
{
    QString country = countryCode.trimmed().toUpper();
    // The table knows Greece only as EL, so the ISO code is translated before the lookup.
    if (country == QLatin1String("GR"))
        country = QStringLiteral("EL");
    // Poland is in the table but is the home country here, so it is ruled out separately.
    if (country == QLatin1String("PL") || findEuVatPrefix(country).isEmpty())
        return false;
    return std::any_of(taxNumber.cbegin(), taxNumber.cend(), isAsciiDigit);
}

// Collects runs of digits, in which dashes, underscores and blanks may stand, and returns the
// longest after cleaning. "nr 12-34 5, 678" gives the runs "12345" and "678", so "12345" is
// returned. Empty when the text has no digit.
QString extractLongestNumber(const QString &text)
{
    auto isRunSeparator = [](QChar c) {
        return c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char(' ');
    };

    QStringList runs;
    qsizetype runStart = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (isAsciiDigit(c)) {
            if (runStart < 0)
                runStart = i;
        } else if (!isRunSeparator(c) && runStart >= 0) {
            runs.append(cleanRun(text.mid(runStart, i - runStart)));
            runStart = -1;
        }
    }
    // A run that reaches the end of the text meets no closing character in the loop and is added
    // here.
    if (runStart >= 0) {
        qsizetype from = runStart;
        // An account or VAT number written as "PL1234..." keeps its country.
        if (runStart >= 2 && !findEuVatPrefix(text.mid(runStart - 2, 2)).isEmpty())
            from = runStart - 2;
        runs.append(cleanRun(text.mid(from)));
    }

    QString longest;
    for (const QString &run : runs) {
        // The strict comparison keeps the earliest of equally long runs. Lengths are those after
        // cleaning, so separators do not count.
        if (run.size() > longest.size())
            longest = run;
    }
    return longest;
}

// Changes the text in place and keeps blanks.
void removeSeparators(QString &text)
{
    static const QString separators = QStringLiteral("-_,.:;");
    QString kept;
    kept.reserve(text.size());
    for (QChar c : text) {
        if (!separators.contains(c))
            kept.append(c);
    }
    text = kept;
}

QString digitsOnly(const QString &text)
{
    QString digits;
    for (QChar c : text) {
        if (isAsciiDigit(c))
            digits.append(c);
    }
    return digits;
}
