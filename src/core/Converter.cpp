/*
 * Turns amounts, dates, names and tax numbers into texts and back, and does the VAT and discount
 * arithmetic. Amount texts are first taken apart by splitAmountText, which judges their form; the
 * readers then build whole ten-thousandths, whole grosze or a double from the parts. Figures
 * already held as doubles are rounded by roundHalfUp, on which the formatting and VAT functions
 * rest. Lenient readers such as parseAmount answer 0 for an unreadable text, while tryParseAmount,
 * readTypedAmount and readAmountInGrosze report the failure. Nothing is remembered between calls,
 * so the order of calls does not matter.
 */
#include "Converter.h"
#include "AmountInput.h"
#include "SearchPattern.h"

#include "TextUtilities.h"

#include "Weakmethods.h"

#include <Translation.h>

#include <QChar>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <optional>

namespace {

constexpr QChar kDecimalComma = QLatin1Char(',');
constexpr QChar kBlank = QLatin1Char(' ');
const QString kCrLf = QStringLiteral("\r\n");

// Decimals of a rounding: 0 to 4 as given, anything else 2.
int roundingDecimals(int n)
{
    return (n >= 0 && n <= 4) ? n : 2;
}

// Decimals of a written number: as given within a sane range, anything else 2.
int textDecimals(int n)
{
    return (n >= 0 && n <= 15) ? n : 2;
}

// Indexed by a number of decimals from 0 to 4. Index 4 - decimals gives the rounding step in
// ten-thousandths: for 2 decimals it is 100, one grosz.
constexpr std::array<qint64, 5> kPowersOfTen = {1, 10, 100, 1000, 10000};

bool isBlankText(const QString &text)
{
    return trimControlCharacters(text).isEmpty();
}

// QChar::isDigit would also accept the digits of other scripts, and the readers' "minus '0'"
// arithmetic would make wrong values of them.
bool isAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// Pads but never cuts. The day and month of an invalid QDate are 0 and so come out as "00".
QString twoDigits(int value)
{
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

QString fourDigits(int value)
{
    return QString::number(value).rightJustified(4, QLatin1Char('0'));
}

// An amount text split into its parts: the digits before and after the decimal separator.
struct AmountDigits
{
    bool negative = false;
    QString whole;
    QString fraction;
};

// Why a text was not read as one amount.
enum class AmountFault {
    None,
    // Letters or other signs: no number at all.
    NotANumber,
    // Digits and separators that could stand for more than one amount ("12 50", "1,2,3").
    Grouping,
    // A lone point after one to three digits and before three: thousands or decimals.
    AmbiguousPoint
};

// Besides the plain blank these are the no-break space and the narrow no-break space. A tab is no
// group separator.
bool isGroupBlank(QChar c)
{
    return c == kBlank || c == QChar(0x00A0) || c == QChar(0x202F);
}

// The digits of a whole part written with one kind of thousands separator (blanks or points):
// groups of three after a first group of one to three digits, or no separator at all.
std::optional<QString> groupedDigits(const QString &whole)
{
    QString digits;
    QChar separator;
    int groupLength = 0;
    bool grouped = false;
    for (QChar c : whole) {
        if (isAsciiDigit(c)) {
            digits.append(c);
            ++groupLength;
            continue;
        }
        // The kinds of blank count as one, so a number may mix plain and no-break blanks, but not
        // blanks and points.
        const QChar kind = isGroupBlank(c) ? kBlank : c;
        if (kind != kBlank && kind != QLatin1Char('.'))
            return std::nullopt;
        if (!separator.isNull() && separator != kind)
            return std::nullopt;
        // The first group has one to three digits, every later one exactly three.
        if (grouped ? groupLength != 3 : (groupLength < 1 || groupLength > 3))
            return std::nullopt;
        separator = kind;
        grouped = true;
        groupLength = 0;
    }
    // No separator follows the last group, so the loop has not checked it: "12 50" arrives here
    // with a length of 2 and is refused. Ungrouped digits of any length pass, and an empty text
    // gives empty digits, which lets ",5" be read.
    if (grouped && groupLength != 3)
        return std::nullopt;
    return digits;
}

// The program's one reading of an amount: a comma before the decimals; blanks (the no-break
// ones other programs write too) or points between thousands, only in groups of three; a
// point alone before the decimals when it cannot also group thousands. A text that could
// stand for two amounts is not read at all rather than read as one of them.
std::optional<AmountDigits> splitAmountText(const QString &text, LonePoint lonePoint,
                                            AmountFault *fault = nullptr)
{
    const auto refuse = [fault](AmountFault why) -> std::optional<AmountDigits> {
        if (fault)
            *fault = why;
        return std::nullopt;
    };
    if (fault)
        *fault = AmountFault::None;
    QString s = text.trimmed();
    AmountDigits digits;
    if (!s.isEmpty() && (s.at(0) == QLatin1Char('-') || s.at(0) == QLatin1Char('+'))) {
        digits.negative = s.at(0) == QLatin1Char('-');
        // One sign is taken off, with blanks after it, so "- 12" is -12. A second sign stays in
        // the text and fails the character check below.
        s = s.mid(1).trimmed();
    }
    // Comes before the checks of separators, so that a text with letters is reported as no number
    // and the steps below meet only digits, blanks, commas and points.
    for (QChar c : std::as_const(s)) {
        if (!isAsciiDigit(c) && !isGroupBlank(c) && c != kDecimalComma && c != QLatin1Char('.'))
            return refuse(AmountFault::NotANumber);
    }
    const qsizetype commas = s.count(kDecimalComma);
    const qsizetype points = s.count(QLatin1Char('.'));
    // Stays the entire text when there is no comma and not exactly one point. The points of
    // "1.234.567" thus reach groupedDigits as thousands separators.
    QString whole = s;
    if (commas > 1)
        return refuse(AmountFault::Grouping);
    // With a comma present, points before it can only group thousands: "1.234,5" leaves "1.234"
    // for groupedDigits and "5" as the fraction.
    if (commas == 1) {
        const qsizetype comma = s.indexOf(kDecimalComma);
        whole = s.left(comma);
        digits.fraction = s.mid(comma + 1);
    } else if (points == 1) {
        const qsizetype point = s.indexOf(QLatin1Char('.'));
        const QString before = s.left(point);
        const QString after = s.mid(point + 1);
        // For typed text the refusal below needs every condition at once. "1.234" meets them all;
        // "0.125" starts with 0, "12.5" has one digit after the point and "1234.567" has four
        // before it, so these three are read as decimals.
        const bool blanksBefore = std::any_of(before.begin(), before.end(), isGroupBlank);
        // Blanks already group the thousands ("1 234.567"): the point can only be decimal.
        if (lonePoint == LonePoint::Typed && !blanksBefore && after.size() == 3
            && before.size() >= 1 && before.size() <= 3 && before.at(0) != QLatin1Char('0')
            && std::all_of(after.begin(), after.end(), isAsciiDigit))
            return refuse(AmountFault::AmbiguousPoint);
        whole = before;
        digits.fraction = after;
    }
    // Separators are not allowed after the decimal one: "1,234.5" stops here with the fraction
    // "234.5".
    if (!std::all_of(digits.fraction.begin(), digits.fraction.end(), isAsciiDigit))
        return refuse(AmountFault::Grouping);
    const auto wholeDigits = groupedDigits(whole);
    if (!wholeDigits)
        return refuse(AmountFault::Grouping);
    digits.whole = *wholeDigits;
    // An empty text, a lone sign and a lone "," all end here. One side may be missing, so "5," and
    // ",5" are both read.
    if (digits.whole.isEmpty() && digits.fraction.isEmpty())
        return refuse(AmountFault::NotANumber);
    return digits;
}

// The largest whole part an amount text may have: its value in ten-thousandths,
// rounded once more, must stay well inside 64 bits.
constexpr int kMaxWholeDigits = 14;

// An amount text read as a count of ten-thousandths (the 5th decimal rounds half
// away from zero); nothing for a text that is not a number.
std::optional<qint64> readTenThousandths(const QString &text,
                                        LonePoint lonePoint = LonePoint::Typed)
{
    const auto digits = splitAmountText(text, lonePoint);
    if (!digits)
        return std::nullopt;
    // Leading zeros are taken off before the length check, so they do not use up the digits
    // allowed; one zero is left for "000".
    QString whole = digits->whole;
    while (whole.size() > 1 && whole.at(0) == QLatin1Char('0'))
        whole.remove(0, 1);
    // Fourteen whole digits and four decimals keep the count at or below 10^18, well under the 9.2
    // x 10^18 a qint64 holds, so the loops below cannot overflow.
    if (whole.size() > kMaxWholeDigits)
        return std::nullopt;

    // For "12,34567" the whole part gives 12, the four decimals extend it to 123456, and the fifth
    // decimal, 7, lifts it to 123457. Missing decimals count as 0, so "12,5" becomes 125000.
    qint64 units = 0;
    for (QChar c : whole)
        units = units * 10 + (c.unicode() - '0');
    for (int i = 0; i < 4; ++i) {
        const int d = i < digits->fraction.size() ? digits->fraction.at(i).unicode() - '0' : 0;
        units = units * 10 + d;
    }
    // Done on the magnitude, before the sign is put on, which is what makes negative amounts round
    // away from zero.
    if (digits->fraction.size() > 4 && digits->fraction.at(4).unicode() >= '5')
        ++units;
    return digits->negative ? -units : units;
}

// Rounds a count of ten-thousandths to the given decimals (0 to 4), half away
// from zero; the result is still in ten-thousandths.
qint64 roundTenThousandths(qint64 units, int decimals)
{
    // 123450 (12,3450) at 2 decimals has the step 100: (123450 + 50) / 100 is 1235, and times 100
    // it is 123500, that is 12,35. At 4 decimals the step is 1 and nothing changes.
    const qint64 divisor = kPowersOfTen[static_cast<size_t>(4 - decimals)];
    const qint64 magnitude = units < 0 ? -units : units;
    const qint64 rounded = (magnitude + divisor / 2) / divisor * divisor;
    return units < 0 ? -rounded : rounded;
}

// Writes ten-thousandths with the given decimals; no sign on zero.
QString writeTenThousandths(qint64 units, int decimals)
{
    // Cuts the decimals it does not write instead of rounding them, so units must already be
    // rounded to that place. Above 4 decimals the text is filled up with zeros.
    const qint64 magnitude = units < 0 ? -units : units;
    QString text = QString::number(magnitude / 10000);
    if (decimals > 0) {
        QString fraction = QString::number(magnitude % 10000).rightJustified(4, QLatin1Char('0'));
        if (decimals < 4)
            fraction.truncate(decimals);
        else
            fraction = fraction.leftJustified(decimals, QLatin1Char('0'));
        text += kDecimalComma + fraction;
    }
    return (units < 0 ? QStringLiteral("-") : QString()) + text;
}

// The amount of a text in ten-thousandths rounded to n decimals; 0 when unreadable.
qint64 normalizedTenThousandths(const QString &text, int n)
{
    const auto units = readTenThousandths(text);
    if (!units)
        return 0;
    // The count carries four decimals at most, so a larger n rounds to 4 here; only the written
    // text gets the further zeros.
    return roundTenThousandths(*units, std::min(textDecimals(n), 4));
}

// An amount text read as a plain number; 0 when unreadable.
double readNumber(const QString &text)
{
    const auto digits = splitAmountText(text, LonePoint::Typed);
    if (!digits)
        return 0.0;
    const QString canonical
        = (digits->negative ? QStringLiteral("-") : QString())
          + (digits->whole.isEmpty() ? QStringLiteral("0") : digits->whole) + QLatin1Char('.')
          + (digits->fraction.isEmpty() ? QStringLiteral("0") : digits->fraction);
    bool ok = false;
    const double value = canonical.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

// Puts a blank between each group of three digits of the whole part.
QString groupThousands(const QString &fixedText)
{
    // The sign is not counted as a digit; without this "-123" would become "- 123".
    const qsizetype start = fixedText.startsWith(QLatin1Char('-')) ? 1 : 0;
    qsizetype end = fixedText.indexOf(kDecimalComma);
    if (end < 0)
        end = fixedText.size();
    QString text = fixedText;
    // Works from right to left, so an insertion does not move the places still to come:
    // "-1234567,89" becomes "-1234 567,89" and then "-1 234 567,89".
    for (qsizetype pos = end - 3; pos > start; pos -= 3)
        text.insert(pos, kBlank);
    return text;
}

// UTF-8 bytes, so these three tables must be read through QString::fromUtf8. They are indexed by
// month - 1, and the month has to be checked first.
const std::array<const char *, 12> kMonthGenitive
    = {"Stycznia", "Lutego",   "Marca",    "Kwietnia",     "Maja",      "Czerwca",
       "Lipca",    "Sierpnia", "Września", "Października", "Listopada", "Grudnia"};

const std::array<const char *, 12> kMonthNominative
    = {"Styczeń", "Luty",     "Marzec",   "Kwiecień",    "Maj",      "Czerwiec",
       "Lipiec",  "Sierpień", "Wrzesień", "Październik", "Listopad", "Grudzień"};

const std::array<const char *, 12> kMonthShort
    = {"sty", "lut", "mar", "kwi", "maj", "cze", "lip", "sie", "wrz", "paź", "lis", "gru"};

// One date field of a numbering pattern: a run of `length` letters `letter`
// (already lower case). Unknown letters are copied as they stand.
QString formatDateField(QChar letter, int length, const QDate &date)
{
    switch (letter.unicode()) {
    case 'd':
        return length == 1 ? QString::number(date.day()) : twoDigits(date.day());
    case 'm':
        if (length == 1)
            return QString::number(date.month());
        if (length == 2)
            return twoDigits(date.month());
        // An invalid date has month 0 and would index before the start of the tables. Runs of one
        // or two letters use no table and write "0" or "00" for it.
        if (date.month() < 1 || date.month() > 12)
            return QString();
        return length == 3 ? QString::fromUtf8(kMonthShort[date.month() - 1])
                           : QString::fromUtf8(kMonthNominative[date.month() - 1]).toLower();
    case 'y':
        // For 2024 a run of one or two letters gives "24", a longer one "2024".
        return length <= 2 ? twoDigits(date.year() % 100) : fourDigits(date.year());
    default:
        return QString(length, letter);
    }
}

} // namespace

// ---- Rounding and arithmetic ----------------------------------------------

double roundHalfUp(double value, int n)
{
    // NaN and infinity pass through unchanged; llrint has no defined result for them.
    if (!std::isfinite(value))
        return value;
    const int decimals = roundingDecimals(n);
    const double scaled = std::fabs(value) * 10000.0;
    // Beyond this the double has no ten-thousandths left to round.
    if (scaled >= 9.0e18)
        return value;

    // Whole ten-thousandths first (ties to even, the FPU's default), so that
    // 1.005 stored as 1.00499999... counts as 1.0050.
    const qint64 t = std::llrint(scaled);
    // Traced for 1.005 at 2 decimals: t is 10050 and the divisor 100; h is 10050 x 100 + 5000 =
    // 1010000, w is 101, units are 10100 and the result is 1.01. The product needs 128 bits, since
    // t may be close to 9 x 10^18 before it is multiplied by up to 10000.
    const qint64 divisor = kPowersOfTen[static_cast<size_t>(4 - decimals)];
    // Then half away from zero at the wanted place, in integers.
    const __int128 h
        = static_cast<__int128>(t) * kPowersOfTen[static_cast<size_t>(decimals)] + 5000;
    const __int128 w = h / 10000;
    const __int128 units = w * divisor;
    // Returns a plain zero, so -0.001 at 2 decimals does not become a negative zero that would be
    // printed as "-0,00".
    if (units == 0)
        return 0.0;
    // Dividing (not multiplying by 0.0001) gives the double nearest the decimal.
    const double magnitude = static_cast<double>(units) / 10000.0;
    return value < 0 ? -magnitude : magnitude;
}

int roundToInt(double value)
{
    const double rounded = roundHalfUp(value, 0);
    if (std::isnan(rounded))
        return 0;
    // Clamped before the cast, because casting a double outside the range of int is undefined.
    // Infinities end at the limits too, and NaN has already become 0.
    if (rounded >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (rounded <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(rounded);
}

double divideOrKeep(double a, double b)
{
    // A zero divisor gives a back unchanged, as if it were 1.
    return b == 0.0 ? a : a / b;
}

double netFromGross(double gross, double rate, int n)
{
    // The divisor below would be 0 at this rate. For other rates, 123 gross at 23 gives 12300 /
    // 123 = 100 net.
    if (rate == -100.0)
        return 0.0;
    return roundHalfUp(gross * 100.0 / (rate + 100.0), n);
}

double grossFromNet(double net, double rate, int n)
{
    return roundHalfUp((rate * 0.01 + 1.0) * net, n);
}

QString netFromGrossText(const QString &grossText, const QString &rateText, int n)
{
    // An unreadable amount counts as 0, and a rate text without a numeric value counts as 0
    // percent, which leaves the net equal to the gross.
    return formatFixed(netFromGross(readNumber(grossText), vatRateValue(rateText), n), n);
}

QString grossFromNetText(const QString &netText, const QString &rateText, int n)
{
    return formatFixed(grossFromNet(readNumber(netText), vatRateValue(rateText), n), n);
}

void splitVat(int mode, const QString &rateText, double &vat, double &net, double &gross, int n)
{
    const double rate = vatRateValue(rateText);
    // Mode 1 starts from gross and overwrites net; any other mode starts from net and overwrites
    // gross. Only the VAT is rounded and the third figure is taken from the other two, so they
    // agree with each other: gross 100 at 23 gives VAT 18,70 and net 81,30.
    if (mode == 1) {
        vat = roundHalfUp(gross * rate / (rate + 100.0), n);
        net = gross - vat;
    } else {
        vat = roundHalfUp(net * rate * 0.01, n);
        gross = net + vat;
    }
}

double priceBeforeDiscount(double price, double discount)
{
    // The discount is in percent and must not be 100, which would make the divisor 0. A price of
    // 90 after a discount of 10 was 100 before it.
    return roundHalfUp(price / (1.0 - discount * 0.01), 2);
}

double rediscountPrice(double price, double oldDiscount, double newDiscount)
{
    // Goes back to the undiscounted price, already rounded to the grosz, and discounts that: 90
    // with the old discount 10 and the new 20 becomes 100 and then 80.
    return roundHalfUp((1.0 - newDiscount * 0.01) * priceBeforeDiscount(price, oldDiscount), 2);
}

double vatRateValue(const QString &rateText)
{
    static const QStringList noRate
        = {QStringLiteral("zw."), QStringLiteral("nd."), QStringLiteral("np."),
           QStringLiteral("np I"), QStringLiteral("np II")};
    // These texts are compared exactly, case and point included. Anything else is read as a
    // number, and a text that is none also gives 0, so a result of 0 does not tell an exempt rate
    // from a zero or unreadable one.
    if (rateText.isEmpty() || noRate.contains(rateText))
        return 0.0;
    return static_cast<double>(normalizedTenThousandths(rateText, 2)) / 10000.0;
}

bool hasBits(std::uint16_t value, std::uint16_t mask)
{
    // One common bit is enough: the value 5 with the mask 6 is true through bit 4, although bit 2
    // is not set.
    return (value & mask) != 0;
}

// ---- Amount texts ----------------------------------------------------------

QString formatFixed(double value, int n)
{
    // Rounded before it is written, because QString::number looks at the binary value: 1.005 is
    // stored slightly lower and would come out as "1.00" instead of "1,01".
    const double rounded = roundHalfUp(value, n);
    QString text = QString::number(rounded, 'f', textDecimals(n));
    text.replace(QLatin1Char('.'), kDecimalComma);
    return text;
}

QString formatNumber(double value, int n)
{
    return groupThousands(formatFixed(value, n));
}

QString formatFixedDot(double value, int n)
{
    // Starts from the ungrouped text, where the comma is the only separator to exchange.
    QString text = formatFixed(value, n);
    text.replace(kDecimalComma, QLatin1Char('.'));
    return text;
}

QString normalizeAmountText(const QString &text, int n)
{
    // Thousands separators are lost on the way: "1.234.567,891" at 2 decimals becomes
    // "1234567,89". An unreadable text becomes "0,00".
    return writeTenThousandths(normalizedTenThousandths(text, n), textDecimals(n));
}

double parseAmount(const QString &text, int n)
{
    return static_cast<double>(normalizedTenThousandths(text, n)) / 10000.0;
}

bool tryParseAmount(const QString &text, int n, double *value, LonePoint lonePoint)
{
    const auto units = readTenThousandths(text, lonePoint);
    if (!units)
        return false;
    // value may be null when the caller only wants to know whether the text can be read.
    if (value)
        *value = static_cast<double>(roundTenThousandths(*units, std::min(textDecimals(n), 4)))
                 / 10000.0;
    return true;
}

QString largestAmountText()
{
    return formatNumber(double(kLargestAmountGrosze) / 100.0, 2);
}

bool isStorableAmount(double amount)
{
    return std::isfinite(amount) && std::fabs(amount) < kAmountLimit;
}

QString amountTooLargeText(const QString &field, const QString &text)
{
    // The three texts go in through one arg call, so a "%2" typed by the user is not taken for a
    // placeholder.
    return QStringLiteral("Pole \"%1\": kwota \"%2\" jest za duża; zapisać można kwoty do %3.")
        .arg(field, text.trimmed(), largestAmountText());
}

QString amountNotReadReason(const QString &text, LonePoint lonePoint)
{
    const QString typed = text.trimmed();
    AmountFault fault = AmountFault::None;
    // Splits the text again just to learn the fault. A text that does split has none to explain
    // and also gets the plain message.
    if (splitAmountText(text, lonePoint, &fault) || fault == AmountFault::NotANumber)
        return QStringLiteral("Kwota \"%1\" nie jest liczbą.").arg(typed);
    if (fault == AmountFault::AmbiguousPoint) {
        // This fault is set only for a text with exactly one point, so cutting there gives both
        // readings: "1.234" is offered as "1,234" and "1 234".
        const qsizetype point = typed.indexOf(QLatin1Char('.'));
        return QStringLiteral("Kwota \"%1\" nie jest jednoznaczna: może oznaczać %2 albo %3. "
                              "Wpisz przecinek przed częścią ułamkową (%2) albo spację między "
                              "tysiącami (%3).")
            .arg(typed, typed.left(point) + kDecimalComma + typed.mid(point + 1),
                 typed.left(point) + kBlank + typed.mid(point + 1));
    }
    return QStringLiteral("Kwota \"%1\" nie jest liczbą: spacje i kropki mogą tylko oddzielać "
                          "tysiące, po trzy cyfry (np. 1 234,50), a część ułamkową oddziela "
                          "przecinek.")
        .arg(typed);
}

QString namedFieldRefusal(const QString &field, const QString &reason)
{
    // A field whose caption could not be found is not named as "" either.
    if (field.trimmed().isEmpty())
        return reason.left(1).toUpper() + reason.mid(1);
    return QStringLiteral("Pole \"%1\": %2").arg(field, reason);
}

TypedAmount readTypedAmount(const QString &text, int n, double *value)
{
    const auto digits = splitAmountText(text, LonePoint::Typed);
    if (!digits)
        return TypedAmount::NotANumber;
    QString whole = digits->whole;
    while (whole.size() > 1 && whole.at(0) == QLatin1Char('0'))
        whole.remove(0, 1);
    // Told apart before it is read: such a number does not even fit the count below.
    if (whole.size() > kMaxWholeDigits)
        return TypedAmount::TooLarge;
    double read = 0.0;
    if (!tryParseAmount(text, n, &read))
        return TypedAmount::NotANumber;
    // Tested after rounding: "999 999 999,999" at 2 decimals has nine whole digits but becomes 1
    // 000 000 000 and is too large.
    if (!isStorableAmount(read))
        return TypedAmount::TooLarge;
    if (value)
        *value = read;
    return TypedAmount::Read;
}

bool readAmountInGrosze(const QString &text, qint64 *grosze, QString *reason)
{
    // Whole digits beyond the limit's are too large whatever follows them.
    constexpr int wholeDigits = 9;
    const QString trimmed = text.trimmed();
    // reason may be null. grosze may not: it is written on success, and left untouched on a
    // refusal.
    const auto refuse = [&](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    const auto digits = splitAmountText(text, LonePoint::Typed);
    if (!digits)
        return refuse(amountNotReadReason(text));
    const QString tooLarge = QStringLiteral("Kwota \"%1\" jest za duża; zapisać można kwoty do ")
                                 .arg(trimmed)
                             + largestAmountText() + QLatin1Char('.');
    QString whole = digits->whole;
    const QString &fraction = digits->fraction;
    while (whole.size() > 1 && whole.startsWith(u'0'))
        whole.remove(0, 1);
    if (whole.size() > wholeDigits)
        return refuse(tooLarge);
    qint64 value = whole.isEmpty() ? 0 : whole.toLongLong();
    // A missing decimal counts as 0, so "12,5" gives 1250.
    for (int i = 0; i < 2; ++i)
        value = value * 10 + (i < fraction.size() ? fraction.at(i).digitValue() : 0);
    // Whole grosze are kept: a third decimal of 5 or more rounds up.
    if (fraction.size() > 2 && fraction.at(2).digitValue() >= 5)
        ++value;
    // The digit check above lets "999 999 999,995" through, and its third decimal then lifts it
    // one grosz over the limit.
    if (value > kLargestAmountGrosze)
        return refuse(tooLarge);
    // A value of 0 is accepted only when no digit from 1 to 9 was typed: "0,00" passes, while
    // "0,004" is refused instead of being stored as nothing.
    if (value == 0 && trimmed.contains(QRegularExpression(QStringLiteral("[1-9]"))))
        return refuse(QStringLiteral("Kwota \"%1\" jest mniejsza niż pół grosza: w pełnych "
                                     "groszach wynosi 0,00.")
                          .arg(trimmed));
    *grosze = digits->negative ? -value : value;
    return true;
}

QString divideAmountTexts(const QString &first, const QString &second)
{
    // The first text is the divisor: "4" and "10" give "2,5". Both are counts of ten-thousandths,
    // so the scale cancels out. A zero or unreadable divisor gives "0".
    const qint64 divisor = normalizedTenThousandths(first, 4);
    if (divisor == 0)
        return QStringLiteral("0");
    const double quotient
        = static_cast<double>(normalizedTenThousandths(second, 4)) / static_cast<double>(divisor);
    // Also catches the negative zero of 0 divided by a negative number, which would be written as
    // "-0".
    if (quotient == 0.0)
        return QStringLiteral("0");
    QString text = QString::number(quotient, 'g', 15);
    text.replace(QLatin1Char('.'), kDecimalComma);
    return text;
}

QString stripTrailingZeros(const QString &text)
{
    // The later of the first comma and the first point counts as the decimal separator, so
    // "1.234,500" becomes "1.234,5". The search gives -1 for a missing one, which the maximum
    // ignores.
    const qsizetype separator
        = std::max(text.indexOf(kDecimalComma), text.indexOf(QLatin1Char('.')));
    if (separator < 0)
        return text;
    qsizetype end = text.size();
    while (end > separator + 1 && text.at(end - 1) == QLatin1Char('0'))
        --end;
    // With no decimals left the separator goes too: "12,00" becomes "12". Zeros of the whole part
    // are not reached.
    if (end == separator + 1)
        --end;
    return text.left(end);
}

QString filterNumberInput(const QString &text, bool decimal)
{
    QString s = trimControlCharacters(text);
    if (decimal) {
        // "1.234,5": the points before the comma group thousands.
        const qsizetype comma = s.indexOf(kDecimalComma);
        if (comma > 0) {
            const QString whole = s.left(comma);
            s = QString(whole).remove(QLatin1Char('.')) + s.mid(comma);
        }
        s.replace(QLatin1Char('.'), kDecimalComma);
    }

    QString kept;
    bool hasDigit = false;
    bool hasComma = false;
    // Keeps what can belong to a number and drops the rest: "12.5 zł" becomes "12,5". A sign
    // counts only as the first character, and only the first comma is kept. Without decimal
    // nothing but digits remains.
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (isAsciiDigit(c)) {
            kept.append(c);
            hasDigit = true;
        } else if (decimal && i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+'))) {
            kept.append(c);
        } else if (decimal && c == kDecimalComma && !hasComma) {
            kept.append(c);
            hasComma = true;
        }
    }
    // A sign or comma alone is no number, so it also becomes "0".
    return hasDigit ? kept : QStringLiteral("0");
}

int toIntOrZero(const QString &text)
{
    const QString trimmed = trimControlCharacters(text);
    if (trimmed.isEmpty())
        return 0;
    qsizetype i = 0;
    if (trimmed.at(0) == QLatin1Char('-') || trimmed.at(0) == QLatin1Char('+'))
        ++i;
    if (i == trimmed.size())
        return 0;
    // One foreign character makes the entire text 0: "12a" is not read as 12.
    for (qsizetype j = i; j < trimmed.size(); ++j) {
        if (!isAsciiDigit(trimmed.at(j)))
            return 0;
    }
    bool ok = false;
    const int value = trimmed.toInt(&ok);
    // A number outside the range of int, such as "3000000000", fails the conversion and gives 0 as
    // well.
    return ok ? value : 0;
}

QString vatRateWithPercent(const QString &rateText)
{
    // Two letters are enough to know the rates without a number, so "zw." and "np II" stay as they
    // are, while "23" becomes "23%".
    const QString head = rateText.left(2);
    if (head == QLatin1String("nd") || head == QLatin1String("zw") || head == QLatin1String("np"))
        return rateText;
    return rateText + QLatin1Char('%');
}

QString boolText(bool flag)
{
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}

// ---- Dates -----------------------------------------------------------------

int dayOfDate(const QDate &date)
{
    return date.day();
}

int monthOfDate(const QDate &date)
{
    return date.month();
}

int yearOfDate(const QDate &date)
{
    return date.year();
}

QString monthText(const QDate &date)
{
    return twoDigits(date.month());
}

QString yearText(const QDate &date)
{
    return QString::number(date.year());
}

bool isCurrentMonth(const QDate &date)
{
    // Today is read once, so month and year are compared with the same day even around midnight.
    const QDate today = currentDate();
    return date.month() == today.month() && date.year() == today.year();
}

bool isCurrentYear(const QDate &date)
{
    return date.year() == currentDate().year();
}

QString formatDateDots(const QDate &date)
{
    // An invalid date is written as "00.00.0000", not as an empty text; the same holds for the
    // other forms of the full date below.
    return twoDigits(date.day()) + QLatin1Char('.') + twoDigits(date.month()) + QLatin1Char('.')
           + fourDigits(date.year());
}

QString formatDateDashes(const QDate &date)
{
    return twoDigits(date.day()) + QLatin1Char('-') + twoDigits(date.month()) + QLatin1Char('-')
           + fourDigits(date.year());
}

QString formatDateIso(const QDate &date)
{
    return fourDigits(date.year()) + QLatin1Char('-') + twoDigits(date.month()) + QLatin1Char('-')
           + twoDigits(date.day());
}

QString formatDateUnderscores(const QDate &date)
{
    return twoDigits(date.day()) + QLatin1Char('_') + twoDigits(date.month()) + QLatin1Char('_')
           + fourDigits(date.year());
}

QString formatTimeUnderscores(const QTime &time)
{
    return twoDigits(time.hour()) + QLatin1Char('_') + twoDigits(time.minute()) + QLatin1Char('_')
           + twoDigits(time.second());
}

QString formatDateSlashes(const QDate &date)
{
    return twoDigits(date.day()) + QLatin1Char('/') + twoDigits(date.month()) + QLatin1Char('/')
           + fourDigits(date.year());
}

QString isoDateToDots(const QString &text)
{
    if (!text.contains(QLatin1Char('-')))
        return text;
    // Cuts at fixed places, so a text with a dash must start as yyyy-MM-dd: "2024-03-15" becomes
    // "15.03.2024". A time after the day is dropped.
    return text.mid(8, 2) + QLatin1Char('.') + text.mid(5, 2) + QLatin1Char('.') + text.mid(0, 4);
}

QString reverseDashedParts(const QString &text)
{
    const qsizetype first = text.indexOf(QLatin1Char('-'));
    if (first < 0)
        return text;
    const qsizetype second = text.indexOf(QLatin1Char('-'), first + 1);
    if (second < 0)
        return text;
    // Cuts at the dashes and not at fixed places, so it works in both directions and with parts of
    // any length: "2024-3-5" becomes "5-3-2024". With fewer than two dashes the text is returned
    // unchanged.
    return text.mid(second + 1) + QLatin1Char('-') + text.mid(first + 1, second - first - 1)
           + QLatin1Char('-') + text.left(first);
}

QString dashesToDots(const QString &text)
{
    return QString(text).replace(QLatin1Char('-'), QLatin1Char('.'));
}

QString monthName(const QDate &date, int form)
{
    const int month = date.month();
    if (month < 1 || month > 12)
        return QString();
    // Form 1 gives the genitive used after a day number ("Marca"), any other form the nominative
    // ("Marzec").
    const auto &names = form == 1 ? kMonthGenitive : kMonthNominative;
    return QString::fromUtf8(names[static_cast<size_t>(month - 1)]);
}

QString periodText(const QDate &start, const QDate &end)
{
    const QString range = formatDateDots(start) + QStringLiteral(" - ") + formatDateDots(end);
    // The days are not looked at: 5 to 10 March 2024 also reads "Marzec 2024". The same month of
    // two different years gives the range, whichever date is earlier.
    if (start.month() == end.month()) {
        if (start.year() == end.year())
            return monthName(start, 0) + kBlank + fourDigits(start.year());
        return range;
    }
    // Different months give a range only in the right order; a reversed period gives an empty
    // text.
    return start < end ? range : QString();
}

// ---- Texts -----------------------------------------------------------------

QString replaceAll(const QString &text, const QString &oldText, const QString &newText)
{
    // QString::replace with an empty search text would insert newText around each character.
    if (oldText.isEmpty())
        return text;
    return QString(text).replace(oldText, newText, Qt::CaseSensitive);
}

QString leftText(const QString &text, int count)
{
    // QString::left returns the entire text for a negative count, so this case is taken out first.
    return count <= 0 ? QString() : text.left(count);
}

QString reverseText(const QString &text)
{
    QString reversed;
    reversed.reserve(text.size());
    for (qsizetype i = text.size(); i > 0; --i)
        reversed.append(text.at(i - 1));
    return reversed;
}

int countChar(const QString &text, QChar character)
{
    return static_cast<int>(text.count(character));
}

QString appendNewLine(const QString &text)
{
    return isBlankText(text) ? text : text + kCrLf;
}

void appendLine(QString &buffer, const QString &text)
{
    if (isBlankText(text))
        return;
    // The break goes before a new line and not after it, so a buffer built by repeated calls
    // neither begins nor ends with an added empty line. Blank texts leave no gap.
    if (!buffer.isEmpty())
        buffer += kCrLf;
    buffer += text;
}

QString removeDashes(const QString &text)
{
    return trimControlCharacters(text).remove(QLatin1Char('-'));
}

QString removeHashSigns(const QString &text)
{
    return trimControlCharacters(text).remove(QLatin1Char('#'));
}

QString removeWhitespace(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        // Removes just these four characters; no-break blanks stay.
        if (c != kBlank && c != QLatin1Char('\t') && c != QLatin1Char('\r')
            && c != QLatin1Char('\n'))
            result.append(c);
    }
    return result;
}

QString slashesToUnderscores(const QString &text)
{
    return QString(text).replace(QLatin1Char('/'), QLatin1Char('_'));
}

QString sanitizeFileName(const QString &text)
{
    static const QString refused = QStringLiteral("/\\:*?\"|<>'");
    QString result = trimControlCharacters(text);
    for (QChar &c : result) {
        // Tested first because line breaks are control characters too and would otherwise become
        // "_". "FV 1/2024" becomes "FV 1_2024".
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = kBlank;
        else if (refused.contains(c) || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    return result;
}

QString toFileNamePart(const QString &text)
{
    static const QString dropped = QStringLiteral("\r\\/?:*\">|<");
    QString result;
    for (QChar c : trimControlCharacters(text)) {
        // The "\r" is among the dropped characters, so a "\r\n" leaves a single "_".
        if (c == QLatin1Char('\n'))
            result.append(QLatin1Char('_'));
        else if (!dropped.contains(c))
            result.append(c == QLatin1Char('.') ? QLatin1Char('_') : c);
    }
    // Done while blanks are still blanks, so it takes off a final point or line break but not a
    // final blank: "Sp. z o.o." becomes "Sp_ z o_o" here and "Sp__z_o_o" after the next step.
    if (result.endsWith(QLatin1Char('_')))
        result.chop(1);
    result.replace(kBlank, QLatin1Char('_'));
    return result;
}

QString quoteText(const QString &text)
{
    // The typographic quotes of Polish print: opening low, closing high.
    const QChar opening(0x201E);
    const QChar closing(0x201D);
    QString replaced = text;
    bool open = true;
    for (QChar &c : replaced) {
        // Straight quotes open and close in turn, so the outer pair added at the end cannot be
        // confused with one inside the text.
        if (c == QLatin1Char('"')) {
            c = open ? opening : closing;
            open = !open;
        }
    }
    // A text of several lines is returned without the outer quotes.
    if (replaced.contains(QLatin1Char('\n')))
        return replaced;
    return QLatin1Char('"') + replaced + QLatin1Char('"');
}

QString escapeSqlQuotes(const QString &text)
{
    // For text placed between single quotes in SQL, where a doubled quote stands for one: O'Neil
    // becomes O''Neil.
    return QString(text).replace(QLatin1Char('\''), QStringLiteral("''"));
}

QString unescapeQuotes(const QString &text)
{
    return QString(text).replace(QStringLiteral("\\\""), QStringLiteral("\""));
}

bool hasNonAsciiChars(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() >= 128)
            return true;
    }
    return false;
}

SqlFragment sqlLikeClause(const QString &column, const QString &value, bool castToPolish)
{
    // The pattern is bound, never spliced, and its own "%" and "_" match
    // themselves. The cast gives the parameter room for any search text (bare,
    // Firebird would size it after the column and refuse a longer value) and the
    // character set of the columns it is compared with.
    QString pattern;
    // Lower case here matches the LOWER around the column, which makes the search ignore case. The
    // backslash is escaped as well, since it is the ESCAPE character of the clause.
    for (QChar c : value.toLower()) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            pattern.append(QLatin1Char('\\'));
        pattern.append(c);
    }
    SqlFragment fragment;
    // The outer "%" signs find the value anywhere in the column: "50%" becomes "%50\%%". An empty
    // value gives "%%", which matches every column value that is not NULL.
    const QString likePattern = QLatin1Char('%') + pattern + QLatin1Char('%');
    const QString comparison = QStringLiteral(" LIKE ") + likePatternParameter(likePattern)
                               + QStringLiteral(" ESCAPE '\\' ");
    if (castToPolish)
        fragment.text = QStringLiteral(" LOWER (cast(") + column
                        + QStringLiteral(" as varchar(255) character set win1250) collate PXW_PLK)")
                        + comparison;
    else
        fragment.text = QStringLiteral(" LOWER(") + column + QLatin1Char(')') + comparison;
    // The text and this value belong together; whoever puts the fragment into a statement has to
    // bind both.
    fragment.values.append(likePattern);
    return fragment;
}

std::pair<QString, QString> splitPersonName(const QString &fullName)
{
    if (fullName.isEmpty())
        return {};
    const QStringList words = fullName.split(kBlank);
    switch (words.size()) {
    case 1:
        return {words.at(0), QString()};
    case 2:
        return {words.at(0), words.at(1)};
    default:
        // From three words on, the first two form the first part: "A B C D" gives "A B" and "C D".
        // Two blanks in a row produce an empty word that counts too.
        return {words.at(0) + kBlank + words.at(1), words.mid(2).join(kBlank)};
    }
}

int arrayLastIndex(const QStringList &items)
{
    // An empty list gives 0, the same as a list of one item, so callers must check for emptiness
    // before using the result as an index.
    return items.isEmpty() ? 0 : static_cast<int>(items.size() - 1);
}

QString normalizeNip(const QString &taxNumber)
{
    QString nip = removeWhitespace(removeDashes(taxNumber));
    // Drops a two-character country prefix only from a text longer than 11 characters: "PL
    // 123-456-78-90" is "PL1234567890" here and becomes "1234567890", while "DE123456789", with
    // 11, keeps its prefix.
    if (nip.size() > 11 && !isAsciiDigit(nip.at(0)) && !isAsciiDigit(nip.at(1)))
        nip = trimControlCharacters(nip.mid(2));
    return trimControlCharacters(nip);
}

QString taxNumberCharacters(const QString &taxNumber)
{
    QString kept;
    kept.reserve(taxNumber.size());
    for (const QChar c : taxNumber) {
        // Keeps letters as well as digits, in their own case, so a country prefix survives here.
        if (isAsciiDigit(c) || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
            kept.append(c);
    }
    return kept;
}

QString formatNumberPattern(int counter, const QDate &date, const QString &pattern)
{
    QString number;
    const qsizetype length = pattern.size();
    qsizetype i = 0;
    while (i < length) {
        const QChar c = pattern.at(i);
        // Text outside the fields is copied, and so is a "#" at the very end. With counter 7 and
        // 15 March 2024, "FV/#NNN/#MM/#YYYY" becomes "FV/007/03/2024".
        if (c != QLatin1Char('#') || i == length - 1) {
            number.append(c);
            ++i;
            continue;
        }
        // The field is one run of identical characters after the "#".
        const QChar letter = pattern.at(i + 1);
        // The run compares exact characters: "#Mm" is a one-letter month followed by a plain "m".
        qsizetype end = i + 1;
        while (end < length && pattern.at(end) == letter)
            ++end;
        const int run = static_cast<int>(end - i - 1);
        // The run gives the least width, filled with zeros; a longer counter is not cut, so 1234
        // in "#NN" stays "1234".
        if (letter == QLatin1Char('N') || letter == QLatin1Char('n'))
            number += QString::asprintf("%0*d", run, counter);
        else
            number += formatDateField(letter.toLower(), run, date);
        // Goes on behind the field, at least two characters further, so the loop ends. The "#" is
        // consumed, and "##" therefore writes a single "#".
        i = end;
    }
    return number;
}

QString translateText(const QString &text, bool log)
{
    return translate(text, log);
}

// ---- Serial day numbers ----------------------------------------------------

namespace {

// Day 0 of the serial numbers; 1 January 1900 is day 2, and earlier dates are negative.
const QDate kSerialEpoch(1899, 12, 30);
constexpr qint64 kMsPerDay = 86400000;
// About 27,000 years either way: beyond any date QDate and the program handle.
constexpr double kSerialLimit = 1.0e7;

} // namespace

double dateToSerial(const QDate &date)
{
    // An invalid date gives 0.0, which is also the number of the epoch itself.
    return date.isValid() ? static_cast<double>(kSerialEpoch.daysTo(date)) : 0.0;
}

double dateTimeToSerial(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return 0.0;
    const double days = dateToSerial(dateTime.date());
    const double fraction = static_cast<double>(dateTime.time().msecsSinceStartOfDay())
                            / static_cast<double>(kMsPerDay);
    // The time is added to the magnitude of the day, also before the epoch: 29 December 1899, 6:00
    // is -1.25 and not -0.75. serialToDateTime relies on this form.
    return days < 0 ? days - fraction : days + fraction;
}

QDate serialToDate(double serial)
{
    // Checked before the cast, which is undefined for NaN and for values beyond qint64.
    if (!std::isfinite(serial) || std::fabs(serial) > kSerialLimit)
        return QDate();
    // Cuts toward zero, so -1.25 stays on day -1; rounding down would give day -2.
    return kSerialEpoch.addDays(static_cast<qint64>(std::trunc(serial)));
}

QDateTime serialToDateTime(double serial)
{
    if (!std::isfinite(serial) || std::fabs(serial) > kSerialLimit)
        return QDateTime();
    const double days = std::trunc(serial);
    // The absolute value undoes the signed fraction of dateTimeToSerial: -1.25 leaves 0.25, that
    // is 21600000 ms or 6:00.
    qint64 ms = std::llround(std::fabs(serial - days) * static_cast<double>(kMsPerDay));
    QDate date = kSerialEpoch.addDays(static_cast<qint64>(days));
    // Rounding can fill up the day: a fraction of 0.9999999999 becomes 86400000 ms, one more than
    // QTime can hold, and is carried over as midnight of the next day.
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        date = date.addDays(1);
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}
