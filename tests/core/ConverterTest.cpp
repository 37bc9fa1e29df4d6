/*
 * Holds the converter helpers to exact results with tables of inputs: rounding, VAT, reading and
 * printing amounts, dates, file names, SQL search clauses and document numbers. An amount typed as
 * text is read into a double or into whole grosze, rounded with halves going away from zero, and
 * printed with a decimal comma; the tables for reading, rounding and printing repeat the same
 * awkward halves so that the steps agree. Readers that return a bool refuse bad text and leave the
 * target alone, while the older-style text and value helpers answer zero. The month and year
 * checks need a FakeClock in place, and the translation check needs language 0.
 */
#include "Converter.h"
#include "AmountInput.h"
#include "FakeClock.h"
#include "SearchPattern.h"
#include "TypedAmountCases.h"

#include <Translation.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The expected literal is itself the double nearest to the decimal, so results are compared
// exactly, without a tolerance.
struct RoundCase
{
    double value;
    int decimals;
    double expected;
};

struct TextCase
{
    const char *text;
    int decimals;
    const char *expected;
};

// The literals hold Polish letters and no-break blanks as UTF-8; reading them as Latin-1 would
// split each into several characters.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

// Rounding goes in two steps: first to ten-thousandths, ties to even, then to the wanted decimals,
// halves away from zero. The literal 1.005 is stored slightly below the half; the first step makes
// it 10050 ten-thousandths, and the second gives 1.01. For 0.40625 the first step meets 4062.5 and
// picks the even 4062, hence 0.4062.
TEST(Converter, RoundHalfUpRoundsHalvesAwayFromZeroAfterTheFourDecimalStep)
{
    const RoundCase cases[] = {
        {2.345, 2, 2.35},
        {-2.345, 2, -2.35},
        {0.125, 2, 0.13},
        {7.5, 0, 8.0},
        {-7.5, 0, -8.0},
        {0.5, 0, 1.0},
        // Doubles just below the half: the ten-thousandths step decides for the half.
        {1.005, 2, 1.01},
        {1.015, 2, 1.02},
        {2.675, 2, 2.68},
        {0.285, 2, 0.29},
        {8.345, 2, 8.35},
        {-1.005, 2, -1.01},
        {1.45, 1, 1.5},
        {1234567.895, 2, 1234567.9},
        {-0.004, 2, 0.0},
        {-0.005, 2, -0.01},
        // Decimals outside 0..4 mean 2.
        {2.5, 7, 2.5},
        {2.555, -1, 2.56},
        {2.555, 5, 2.56},
        // A tie at the fourth decimal goes to the even neighbour first.
        {0.40625, 4, 0.4062},
        {0.03125, 4, 0.0312},
        {1.0625, 3, 1.063},
        {0.0003, 4, 0.0003},
    };
    for (const RoundCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " with " << c.decimals);
        // Exact: the result must be the double nearest the decimal it stands for.
        EXPECT_EQ(roundHalfUp(c.value, c.decimals), c.expected);
    }
}

TEST(Converter, RoundHalfUpGivesNoNegativeZeroAndLeavesNonFiniteValues)
{
    // The table above can't catch a negative zero, since -0.0 == 0.0 is true; the sign bit can.
    EXPECT_FALSE(std::signbit(roundHalfUp(-0.004, 2)));
    EXPECT_EQ(roundHalfUp(std::numeric_limits<double>::infinity(), 2),
              std::numeric_limits<double>::infinity());
    // NaN is unequal to itself, so it needs isnan instead of EXPECT_EQ.
    EXPECT_TRUE(std::isnan(roundHalfUp(std::nan(""), 2)));
    // Above 2^53, about 9.0e15, doubles have no fraction left to round, so the value must come
    // back unchanged.
    EXPECT_EQ(roundHalfUp(1.0e16, 2), 1.0e16);
    EXPECT_EQ(roundToInt(2.5), 3);
    EXPECT_EQ(roundToInt(-2.5), -3);
    // Too large for an int, so the result is held at the maximum; a plain cast of such a double is
    // undefined behaviour.
    EXPECT_EQ(roundToInt(1.0e12), std::numeric_limits<int>::max());
}

TEST(Converter, VatArithmetic)
{
    EXPECT_EQ(netFromGross(123.0, 23.0, 2), 100.0);
    // A rate of -100 makes the divisor 1 + rate/100 zero; the answer is 0, not infinity.
    EXPECT_EQ(netFromGross(50.0, -100.0, 2), 0.0);
    EXPECT_EQ(grossFromNet(100.0, 23.0, 2), 123.0);
    EXPECT_EQ(grossFromNet(10.01, 23.0, 2), 12.31);
    // A zero divisor returns the dividend itself.
    EXPECT_EQ(divideOrKeep(7.0, 0.0), 7.0);
    EXPECT_EQ(divideOrKeep(7.0, 2.0), 3.5);

    EXPECT_EQ(netFromGrossText(QStringLiteral("123,00"), QStringLiteral("23"), 2), u("100,00"));
    EXPECT_EQ(grossFromNetText(QStringLiteral("100"), QStringLiteral("8"), 2), u("108,00"));
    // 1234.5 * 1.23 = 1518.435, a half at the grosz that must go up to 1518,44.
    EXPECT_EQ(grossFromNetText(QStringLiteral("1.234,50"), QStringLiteral("23"), 2), u("1518,44"));
    // An exempt rate counts as 0 %, so the net comes back formatted; an unreadable amount, as in
    // the next line, counts as 0.
    EXPECT_EQ(grossFromNetText(QStringLiteral("100"), QStringLiteral("zw."), 2), u("100,00"));
    EXPECT_EQ(grossFromNetText(QStringLiteral("abc"), QStringLiteral("23"), 2), u("0,00"));
}

// In mode 1 the gross is given and the net is worked out; modes 0 and 2 start from the net. VAT
// and the rounded parts must add up: gross 100 at 8 % gives net 92.59 (100 / 1.08 = 92.5926), and
// VAT is the remaining 7.41.
TEST(Converter, SplitVatFromGrossOrFromNet)
{
    struct Case
    {
        int mode;
        const char *rate;
        double given;
        double vat;
        double other;
    };
    const Case cases[]
        = {
            {1, "23", 123.0, 23.0, 100.0}, // gross given: net is the other
            {1, "8", 100.0, 7.41, 92.59},
            {0, "zw.", 100.0, 0.0, 100.0}, // net given: gross is the other
            {0, "23", 100.0, 23.0, 123.0},
            {0, "5", 0.1, 0.01, 0.11},
            {2, "23", 10.0, 2.3, 12.3},
        };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.rate << " " << c.given);
        double vat = -1.0;
        // The side to be worked out starts at -1, like vat, so an output that splitVat forgot to
        // write fails the check. The given side must come back unchanged.
        double net = c.mode == 1 ? -1.0 : c.given;
        double gross = c.mode == 1 ? c.given : -1.0;
        splitVat(c.mode, QString::fromLatin1(c.rate), vat, net, gross, 2);
        EXPECT_DOUBLE_EQ(vat, c.vat);
        EXPECT_DOUBLE_EQ(c.mode == 1 ? net : gross, c.other);
        EXPECT_DOUBLE_EQ(c.mode == 1 ? gross : net, c.given);
    }
}

TEST(Converter, DiscountsAndRates)
{
    EXPECT_EQ(priceBeforeDiscount(90.0, 10.0), 100.0);
    // The first discount is undone before the second is applied: 90 after 10 % was 100, and 20 %
    // off that is 80.
    EXPECT_EQ(rediscountPrice(90.0, 10.0, 20.0), 80.0);

    // A text that is not purely a number counts as rate 0, "23%" included. So vatRateValue needs
    // the bare rate, not the text that vatRateWithPercent makes for display.
    const struct
    {
        const char *text;
        double rate;
    } rates[] = {{"8", 8.0},   {"23", 23.0}, {"5.5", 5.5},   {"zw.", 0.0}, {"zw", 0.0},
                 {"23%", 0.0}, {"", 0.0},    {"np II", 0.0}, {"np I", 0.0}};
    for (const auto &r : rates) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(vatRateValue(QString::fromLatin1(r.text)), r.rate);
    }

    // The percent sign is added to numeric rates; codes such as "zw." or "np I" stay as they are.
    EXPECT_EQ(vatRateWithPercent(QStringLiteral("23")), u("23%"));
    EXPECT_EQ(vatRateWithPercent(QStringLiteral("zw.")), u("zw."));
    EXPECT_EQ(vatRateWithPercent(QStringLiteral("np I")), u("np I"));
    EXPECT_EQ(vatRateWithPercent(QStringLiteral("nd.")), u("nd."));
    // 5 is binary 101: it holds bit 4 but not bit 2.
    EXPECT_TRUE(hasBits(5, 4));
    EXPECT_FALSE(hasBits(5, 2));
    EXPECT_EQ(boolText(true), u("true"));
    EXPECT_EQ(boolText(false), u("false"));
}

TEST(Converter, FormatsAmountsWithCommaAndBlankGroups)
{
    // Each value goes through both formatters, which must round alike and differ just in the blank
    // between thousands. Grouping has to follow rounding: 999.995 becomes 1000,00 first and then
    // needs a group, "1 000,00". A small negative that rounds to zero loses its minus.
    const struct
    {
        double value;
        int decimals;
        const char *fixed;
        const char *grouped;
    } cases[] = {
        {2.5, 0, "3", "3"},
        {1234.5, 2, "1234,50", "1 234,50"},
        {-1234.5, 2, "-1234,50", "-1 234,50"},
        {1234567.891, 2, "1234567,89", "1 234 567,89"},
        {-999.5, 0, "-1000", "-1 000"},
        {999.0, 2, "999,00", "999,00"},
        {100000.0, 2, "100000,00", "100 000,00"},
        {1.005, 2, "1,01", "1,01"},
        {2.675, 2, "2,68", "2,68"},
        {-0.004, 2, "0,00", "0,00"},
        {0.1, 4, "0,1000", "0,1000"},
        // The amounts every window and printout shows.
        {0.0, 2, "0,00", "0,00"},
        {5.0, 2, "5,00", "5,00"},
        {999.99, 2, "999,99", "999,99"},
        {1000.0, 2, "1000,00", "1 000,00"},
        {1230.0, 2, "1230,00", "1 230,00"},
        {-1230.0, 2, "-1230,00", "-1 230,00"},
        {1234567.89, 2, "1234567,89", "1 234 567,89"},
        {-999999999.99, 2, "-999999999,99", "-999 999 999,99"},
        // A half grosz rounds away from zero, and may carry into a new group.
        {1234.005, 2, "1234,01", "1 234,01"},
        {-1234.005, 2, "-1234,01", "-1 234,01"},
        {999.995, 2, "1000,00", "1 000,00"},
        {-999.995, 2, "-1000,00", "-1 000,00"},
        {1000.004, 2, "1000,00", "1 000,00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fixed);
        EXPECT_EQ(formatFixed(c.value, c.decimals), u(c.fixed));
        EXPECT_EQ(formatNumber(c.value, c.decimals), u(c.grouped));
    }
    // The variant with a decimal point follows the same rounding: -0.125 goes to -0.13.
    EXPECT_EQ(formatFixedDot(1234.5, 2), u("1234.50"));
    EXPECT_EQ(formatFixedDot(-0.125, 2), u("-0.13"));
}

TEST(Converter, NormalizeAmountTextReadsWhatUsersType)
{
    // A lone point with exactly three digits after it can mean two amounts: "1.005" is 1,005 or
    // 1005, so it gives zero. "0.125" is taken as a fraction, because no thousands group begins
    // with 0, and two points, as in "1.234.567", can mean thousands alone. The whole part may have
    // 14 digits here but not 15, a wider range than the typed amount limit tested further down.
    const TextCase cases[] = {
        {"", 2, "0,00"},
        {" 1 234.567", 2, "1234,57"},
        {"12.5", 2, "12,50"},
        {"12,5", 2, "12,50"},
        {"1 234,50", 2, "1234,50"},
        // Points before a comma group thousands.
        {"1.234,50", 2, "1234,50"},
        {"1.234.567,8", 2, "1234567,80"},
        {"1.234.567", 2, "1234567,00"},
        {"0.125", 2, "0,13"},
        {"-0,005", 2, "-0,01"},
        {"-0,004", 2, "0,00"},
        {"2,5", 0, "3"},
        {"-2,5", 0, "-3"},
        {"0,00005", 4, "0,0001"},
        {"+7", 2, "7,00"},
        {",5", 2, "0,50"},
        {"5,", 2, "5,00"},
        {"1 234,5", 4, "1234,5000"},
        // The no-break blanks that other programs group thousands with.
        {"1\u00a0234,50", 2, "1234,50"},
        {"9\u202f999\u202f999,99", 2, "9999999,99"},
        {"99999999999999,99", 2, "99999999999999,99"},
        // Not a number: zero, never a different amount.
        {"abc", 2, "0,00"},
        {"-", 2, "0,00"},
        {"12zł", 2, "0,00"},
        {"1,2,3", 2, "0,00"},
        {"1.005", 2, "0,00"},
        {"12 50", 2, "0,00"},
        {"1,234.50", 2, "0,00"},
        {"1e3", 2, "0,00"},
        {"999999999999999", 2, "0,00"},
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(normalizeAmountText(u(c.text), c.decimals), u(c.expected));
    }
}

// A field that must hold a number refuses a text it cannot read instead of taking 0.
TEST(Converter, TryParseAmountRefusesWhatItCannotRead)
{
    // The zero in the refused rows is a filler and is not compared.
    const struct
    {
        const char *text;
        bool read;
        double value;
    } cases[] = {
        {"25,50", true, 25.5},
        {"25.50", true, 25.5},
        {"1 234,50", true, 1234.5},
        {"1.234,50", true, 1234.5},
        {"0,0001", true, 0.0001},
        {"0,125", true, 0.125},
        {" -2 ", true, -2.0},
        {"9 999 999,99", true, 9999999.99},
        {"", false, 0},
        {"  ", false, 0},
        {"abc", false, 0},
        {"1,2,3", false, 0},
        {"12,5.0", false, 0},
        {"25,50 zł", false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // The -7 stands for what the field held before; a refused text must leave it there, so a
        // caller can't take a leftover 0 for an amount.
        double value = -7.0;
        EXPECT_EQ(tryParseAmount(QString::fromUtf8(c.text), 4, &value), c.read);
        EXPECT_DOUBLE_EQ(value, c.read ? c.value : -7.0);
    }
}

// One reading for every amount a user types: blanks and points group thousands only in
// threes, and a text that could be two amounts or one written two ways is refused with a
// reason that names it, by the grosz reader as by the decimal one.
TEST(Converter, ATypedAmountMeansOneAmountOrIsRefused)
{
    // One shared table goes through both readers, so a text accepted by one and refused by the
    // other fails here. A null refusal marks a row that must be read; otherwise it holds words the
    // reason has to contain.
    for (const TypedAmountCase &c : kTypedAmountCases) {
        SCOPED_TRACE(c.typed);
        const QString typed = QString::fromUtf8(c.typed);
        double value = -7.0;
        qint64 grosze = -7;
        QString reason;
        const bool read = c.refusal == nullptr;
        EXPECT_EQ(tryParseAmount(typed, 4, &value), read);
        EXPECT_EQ(readAmountInGrosze(typed, &grosze, &reason), read);
        if (read) {
            // Multiplying by 100 can land a hair off the whole number, so the double is rounded
            // before it is compared with the exact grosze.
            EXPECT_EQ(std::llround(value * 100.0), c.grosze);
            EXPECT_EQ(grosze, c.grosze);
        } else {
            EXPECT_EQ(value, -7.0);
            EXPECT_EQ(grosze, -7);
            // The reason given by the reader and the one built separately must be the same text,
            // so a user is told the same thing whichever path refused the amount.
            EXPECT_EQ(reason, amountNotReadReason(typed));
            EXPECT_TRUE(reason.startsWith(QStringLiteral("Kwota \"%1\" ").arg(typed)))
                << reason.toStdString();
            EXPECT_TRUE(reason.contains(QString::fromUtf8(c.refusal))) << reason.toStdString();
        }
    }
    // What the refusals tell: both readings of a lone point, the form that is read.
    EXPECT_EQ(amountNotReadReason(QStringLiteral(" 1.234 ")),
              QStringLiteral("Kwota \"1.234\" nie jest jednoznaczna: może oznaczać 1,234 albo "
                             "1 234. Wpisz przecinek przed częścią ułamkową (1,234) albo spację "
                             "między tysiącami (1 234)."));
    // A blank may separate thousands only, so the two digits after it make the text unreadable
    // rather than ambiguous, and the message differs from the one above.
    EXPECT_EQ(amountNotReadReason(QStringLiteral("12 50")),
              QStringLiteral("Kwota \"12 50\" nie jest liczbą: spacje i kropki mogą tylko "
                             "oddzielać tysiące, po trzy cyfry (np. 1 234,50), a część ułamkową "
                             "oddziela przecinek."));
    EXPECT_EQ(amountNotReadReason(QStringLiteral("abc")),
              QStringLiteral("Kwota \"abc\" nie jest liczbą."));
    EXPECT_EQ(namedFieldRefusal(QStringLiteral("Klient wpłaca"), QStringLiteral("Powód.")),
              QStringLiteral("Pole \"Klient wpłaca\": Powód."));

    // A file written by another program: a point alone is its decimal point.
    const struct
    {
        const char *text;
        double value;
    } file[] = {{"1.234", 1.234}, {"0.125", 0.125}, {"12.5", 12.5}, {"1.234,50", 1234.5}};
    for (const auto &f : file) {
        SCOPED_TRACE(f.text);
        double value = 0.0;
        // LonePoint::Decimal settles the ambiguous case: "1.234" is 1.234 here, though it is
        // refused as typed text. With a comma present, as in "1.234,50", the point still groups
        // thousands.
        EXPECT_TRUE(tryParseAmount(QString::fromUtf8(f.text), 4, &value, LonePoint::Decimal));
        EXPECT_EQ(value, f.value);
    }
    // The option changes the meaning of a lone point and nothing about grouping, so two digits
    // after a blank are still refused.
    EXPECT_FALSE(tryParseAmount(QStringLiteral("12 50"), 4, nullptr, LonePoint::Decimal));
}

// Amounts are taken up to 999 999 999,99: each reads back to the grosz (and a four-decimal
// price to its ten-thousandth) through its double; anything larger, however many digits it
// has, is told as too large, not as "no number".
TEST(Converter, AmountsAtTheLimitAreReadExactlyAndLargerOnesToldAsTooLarge)
{
    // The limit applies after rounding to the asked four decimals: 999999999,9999 stays below 10^9
    // and is read, while 999999999,99995 rounds up to 10^9 and is too large. The rows with 20 and
    // 40 digits exceed a qint64, so the reader must recognise them as too large without
    // overflowing.
    const struct
    {
        const char *text;
        TypedAmount reading;
        const char *shown; // formatFixed(value, 4) of what was read
    } cases[] = {
        {"999 999 999,99", TypedAmount::Read, "999999999,9900"},
        {"-999 999 999,99", TypedAmount::Read, "-999999999,9900"},
        {"999999999,9999", TypedAmount::Read, "999999999,9999"},
        {"987 654 321,0123", TypedAmount::Read, "987654321,0123"},
        {"999999999,99995", TypedAmount::TooLarge, ""},
        {"1 000 000 000", TypedAmount::TooLarge, ""},
        {"-1 000 000 000", TypedAmount::TooLarge, ""},
        {"9 999 999 999 999,99", TypedAmount::TooLarge, ""},
        {"12345678901234567890", TypedAmount::TooLarge, ""},
        {"1234567890123456789012345678901234567890", TypedAmount::TooLarge, ""},
        {"12a", TypedAmount::NotANumber, ""},
        {"", TypedAmount::NotANumber, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        double value = -7.0;
        EXPECT_EQ(readTypedAmount(QString::fromUtf8(c.text), 4, &value), c.reading);
        // For a readable row the printed value is checked to the ten-thousandth, which shows that
        // the double lost nothing at the limit.
        if (c.reading == TypedAmount::Read)
            EXPECT_EQ(formatFixed(value, 4), QString::fromUtf8(c.shown));
        else
            EXPECT_EQ(value, -7.0);
    }

    const struct
    {
        const char *text;
        // No row here holds a negative amount, so -1 is free to mark a refusal.
        qint64 grosze; // -1: refused as too large
    } money[] = {
        {"999 999 999,99", 99999999999}, {"999999999,994", 99999999999}, {"999999999,995", -1},
        {"1 000 000 000,00", -1},        {"9 999 999 999 999,99", -1},   {"123456789012345", -1},
    };
    // Here the rounding is to grosze: ,994 falls to ,99 and fits, while ,995 rises to 1 000 000
    // 000,00 and is refused. The refusal must name the limit so that the user knows what would be
    // accepted.
    for (const auto &m : money) {
        SCOPED_TRACE(m.text);
        qint64 grosze = 0;
        QString reason;
        EXPECT_EQ(readAmountInGrosze(QString::fromUtf8(m.text), &grosze, &reason), m.grosze >= 0);
        if (m.grosze >= 0) {
            EXPECT_EQ(grosze, m.grosze);
        } else {
            EXPECT_TRUE(reason.contains(QStringLiteral("jest za duża"))) << reason.toStdString();
            EXPECT_TRUE(reason.contains(QStringLiteral("999 999 999,99"))) << reason.toStdString();
        }
    }
    EXPECT_TRUE(isStorableAmount(999999999.99));
    EXPECT_FALSE(isStorableAmount(1e9));
    // Comparisons with NaN are false, so a test written as "not above the limit" would let it
    // through.
    EXPECT_FALSE(isStorableAmount(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(amountTooLargeText(QStringLiteral("Klient wpłaca"), QStringLiteral(" 1e9 ")),
              QStringLiteral("Pole \"Klient wpłaca\": kwota \"1e9\" jest za duża; zapisać można "
                             "kwoty do 999 999 999,99."));
}

// Within the limit, a document's totals added line by line as doubles still round to the grosz
// their lines add up to, even over the 32 767 lines a document can hold.
TEST(Converter, SumsOfLinesWithinTheLimitRoundToTheirExactGrosze)
{
    // The whole-number sum is the reference against which the sum in doubles is measured.
    qint64 exact = 0;
    double sum = 0.0;
    for (qint64 i = 1; i <= 32767; ++i) {
        // 30 000,00 to 30 509,99 zł, odd grosze: 32 767 lines stay under 10^9.
        const qint64 grosze = 3000000 + (i * 7919) % 51000;
        // The amounts vary from line to line: i = 1 gives 3 007 919 grosze, 30 079,19 zł. As 7919
        // and 51000 have no common factor, no amount repeats within the 32 767 lines.
        exact += grosze;
        // Below 10^9 neighbouring doubles are at most 2^-23 apart, so one addition errs by up to
        // about 6e-8. Over 32 767 additions that stays under 0.002, less than the half grosz it
        // would take to change the rounded total. A higher amount limit or more lines would use up
        // this margin.
        sum += double(grosze) / 100.0;
        // Checked after each line, not just at the end, and with an ASSERT so that the first wrong
        // total stops the loop instead of repeating thousands of failures.
        ASSERT_EQ(std::llround(roundHalfUp(sum, 2) * 100.0), exact) << "after line " << i;
    }
    // Guards the premise: were the generated amounts raised past 10^9 zł in total, the test would
    // no longer speak of sums within the limit.
    ASSERT_LT(exact, 100000000000);
}

TEST(Converter, ParseAndDivideAmountTexts)
{
    EXPECT_EQ(parseAmount(QStringLiteral("12.5"), 2), 12.5);
    EXPECT_EQ(parseAmount(QStringLiteral("1.234,50"), 2), 1234.5);
    EXPECT_EQ(parseAmount(QStringLiteral("1,239"), 2), 1.24);
    EXPECT_EQ(parseAmount(QStringLiteral("-0,005"), 2), -0.01);
    // An unreadable text and a real zero look alike in this result; a caller that must tell them
    // apart needs tryParseAmount.
    EXPECT_EQ(parseAmount(QStringLiteral("abc"), 2), 0.0);

    // The second text is divided by the first: "4" and "10" give 2,5. A zero or unreadable divisor
    // gives "0", and zero divided by -5 must print without a minus. A quotient that doesn't end,
    // such as 1/3, is cut at 15 digits.
    const struct
    {
        const char *first;
        const char *second;
        const char *expected;
    } cases[] = {
        {"4", "10", "2,5"},  {"0", "10", "0"},
        {"abc", "10", "0"},  {"3", "1", "0,333333333333333"},
        {"2", "-5", "-2,5"}, {"1.234,5", "2469", "2"},
        {"-5", "0", "0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.second << " / " << c.first);
        EXPECT_EQ(divideAmountTexts(u(c.first), u(c.second)), u(c.expected));
    }
}

TEST(Converter, StripTrailingZeros)
{
    // Zeros are dropped only from a fraction, together with a separator left bare: "12,000"
    // becomes "12", but "100" keeps its zeros. In "1.000,00" the comma begins the fraction, so the
    // zeros of the thousands group stay.
    const struct
    {
        const char *text;
        const char *expected;
    } cases[] = {
        {"12,500", "12,5"}, {"12,000", "12"}, {"12", "12"},   {"10,", "10"},
        {"2.5000", "2.5"},  {"3.0000", "3"},  {"100", "100"}, {"1.000,00", "1.000"},
        {"0,0", "0"},       {"1,05", "1,05"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(stripTrailingZeros(u(c.text)), u(c.expected));
    }
}

TEST(Converter, FilterNumberInputKeepsDigitsSignAndFirstComma)
{
    // This filter repairs text instead of refusing it: "1,2,3" loses its second comma and becomes
    // "1,23", where normalizeAmountText gives zero. Without decimals the sign and the separators
    // go but the digits after the comma remain, so "-1.234,5x" turns into "12345". A sign counts
    // at the front only, and a text with no digits left becomes "0".
    const struct
    {
        const char *text;
        bool decimal;
        const char *expected;
    } cases[] = {
        // Points before the comma group thousands.
        {"-1.234,5x", true, "-1234,5"},
        {"-1.234,5x", false, "12345"},
        {"12.5", true, "12,5"},
        {"1.0823", true, "1,0823"},
        {"1,2,3", true, "1,23"},
        {"  1 000,50 ", true, "1000,50"},
        {"+7", true, "+7"},
        {"7-", true, "7"},
        {"-", true, "0"},
        {"", true, "0"},
        {"abc", false, "0"},
        {"-12", false, "12"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " " << c.decimal);
        EXPECT_EQ(filterNumberInput(u(c.text), c.decimal), u(c.expected));
    }
}

TEST(Converter, ToIntOrZero)
{
    // The whole trimmed text must be an integer: "12a" and "1.5" are not read up to the bad
    // character. 99999999999 exceeds an int and also gives 0, so a result of 0 does not prove that
    // a zero was typed.
    const struct
    {
        const char *text;
        int expected;
    } cases[] = {{"", 0},    {"  ", 0},  {"42", 42}, {" -7 ", -7},       {"+3", 3},
                 {"12a", 0}, {"1.5", 0}, {"-", 0},   {"99999999999", 0}, {"007", 7}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(toIntOrZero(u(c.text)), c.expected);
    }
}

TEST(Converter, DateTexts)
{
    // Day and month are different single digits, so both a missing leading zero and a swapped
    // order show up.
    const QDate date(2026, 3, 5);
    EXPECT_EQ(dayOfDate(date), 5);
    EXPECT_EQ(monthOfDate(date), 3);
    EXPECT_EQ(yearOfDate(date), 2026);
    EXPECT_EQ(monthText(date), u("03"));
    EXPECT_EQ(yearText(date), u("2026"));
    EXPECT_EQ(formatDateDots(date), u("05.03.2026"));
    EXPECT_EQ(formatDateDashes(date), u("05-03-2026"));
    EXPECT_EQ(formatDateIso(date), u("2026-03-05"));
    EXPECT_EQ(formatDateUnderscores(date), u("05_03_2026"));
    EXPECT_EQ(formatDateSlashes(date), u("05/03/2026"));
    EXPECT_EQ(formatTimeUnderscores(QTime(9, 5, 7)), u("09_05_07"));
    EXPECT_EQ(isoDateToDots(QStringLiteral("2026-03-05")), u("05.03.2026"));
    // A text already in dotted form passes through unchanged, so converting twice does no harm.
    EXPECT_EQ(isoDateToDots(QStringLiteral("05.03.2026")), u("05.03.2026"));
    EXPECT_EQ(reverseDashedParts(QStringLiteral("2026-03-05")), u("05-03-2026"));
    // Two parts are not a full date, so the text is left as it stands rather than reversed.
    EXPECT_EQ(reverseDashedParts(QStringLiteral("2026-03")), u("2026-03"));
    EXPECT_EQ(dashesToDots(QStringLiteral("05-03-2026")), u("05.03.2026"));
}

TEST(Converter, MonthNamesAndPeriods)
{
    // Form 1 is the genitive used inside a date; 0 gives the nominative, and so does the other
    // number tried here, 2.
    EXPECT_EQ(monthName(QDate(2026, 9, 1), 1), u("Września"));
    EXPECT_EQ(monthName(QDate(2026, 9, 1), 0), u("Wrzesień"));
    EXPECT_EQ(monthName(QDate(2026, 1, 1), 1), u("Stycznia"));
    EXPECT_EQ(monthName(QDate(2026, 10, 1), 2), u("Październik"));
    // An invalid date has no month and gives an empty text, not an index outside the names.
    EXPECT_EQ(monthName(QDate(), 1), QString());

    // Two dates in one month give its name whatever their order. Otherwise the order matters: an
    // end in an earlier month gives an empty text.
    EXPECT_EQ(periodText(QDate(2026, 3, 5), QDate(2026, 3, 20)), u("Marzec 2026"));
    EXPECT_EQ(periodText(QDate(2026, 3, 20), QDate(2026, 3, 5)), u("Marzec 2026"));
    EXPECT_EQ(periodText(QDate(2026, 3, 20), QDate(2026, 2, 5)), QString());
    EXPECT_EQ(periodText(QDate(2026, 2, 5), QDate(2026, 3, 20)), u("05.02.2026 - 20.03.2026"));
    // The years must be compared as well; by month number alone March 2025 to March 2026 would
    // pass for a single month.
    EXPECT_EQ(periodText(QDate(2025, 3, 5), QDate(2026, 3, 5)), u("05.03.2025 - 05.03.2026"));
}

TEST(Converter, CurrentMonthAndYearFollowTheProgramClock)
{
    // One minute before April: moving the clock by 60 seconds below has to change the current
    // month, so the answer can't be one remembered from the first call.
    FakeClock clock(inPoland(QDate(2026, 3, 31), QTime(23, 59)));
    EXPECT_TRUE(isCurrentMonth(QDate(2026, 3, 1)));
    EXPECT_FALSE(isCurrentMonth(QDate(2025, 3, 31)));
    EXPECT_FALSE(isCurrentMonth(QDate(2026, 4, 1)));
    EXPECT_TRUE(isCurrentYear(QDate(2026, 12, 31)));
    EXPECT_FALSE(isCurrentYear(QDate(2027, 1, 1)));
    clock.advanceSeconds(60);
    EXPECT_TRUE(isCurrentMonth(QDate(2026, 4, 1)));
}

TEST(Converter, TextHelpers)
{
    // Case matters: the capital A stays.
    EXPECT_EQ(replaceAll(QStringLiteral("a-b-A"), QStringLiteral("a"), QStringLiteral("x")),
              u("x-b-A"));
    EXPECT_EQ(leftText(QStringLiteral("abc"), 2), u("ab"));
    EXPECT_EQ(leftText(QStringLiteral("abc"), 9), u("abc"));
    // QString::left with a negative length returns the whole string, so leftText has to handle
    // this case itself.
    EXPECT_EQ(leftText(QStringLiteral("abc"), -1), QString());
    EXPECT_EQ(reverseText(u("abcź")), u("źcba"));
    EXPECT_EQ(countChar(QStringLiteral("a/b/c"), QLatin1Char('/')), 2);
    EXPECT_EQ(appendNewLine(QStringLiteral("x")), u("x\r\n"));
    // A text of blanks alone is returned as it is, with no line ending.
    EXPECT_EQ(appendNewLine(QStringLiteral("  ")), u("  "));

    // appendLine puts the line break before a line that follows another, so the buffer never ends
    // with one here. The blank line is skipped entirely, while the leading blank of " b" is kept.
    QString buffer;
    appendLine(buffer, QStringLiteral("a"));
    appendLine(buffer, QStringLiteral("  "));
    appendLine(buffer, QStringLiteral(" b"));
    EXPECT_EQ(buffer, u("a\r\n b"));

    EXPECT_EQ(removeDashes(QStringLiteral(" 12-34 ")), u("1234"));
    EXPECT_EQ(removeHashSigns(QStringLiteral(" #N# ")), u("N"));
    EXPECT_EQ(removeWhitespace(QStringLiteral(" a b\tc\r\nd ")), u("abcd"));
    EXPECT_EQ(slashesToUnderscores(QStringLiteral("FV 1/03/2026")), u("FV 1_03_2026"));
    // Doubles the quote for text placed inside an SQL literal; the search clause tested below
    // binds its value instead and must not double it.
    EXPECT_EQ(escapeSqlQuotes(QStringLiteral("O'Brien")), u("O''Brien"));
    EXPECT_EQ(unescapeQuotes(QStringLiteral("a\\\"b\\\"")), u("a\"b\""));
    EXPECT_TRUE(hasNonAsciiChars(u("Łódź")));
    EXPECT_FALSE(hasNonAsciiChars(QStringLiteral("Lodz")));
    // An empty list gives 0 rather than -1, so check that the list has elements before using the
    // result as an index.
    EXPECT_EQ(arrayLastIndex({}), 0);
    EXPECT_EQ(arrayLastIndex({QStringLiteral("a"), QStringLiteral("b")}), 1);
}

TEST(Converter, FileNameTexts)
{
    // Forbidden characters each become an underscore, but a carriage return and a line feed each
    // become a blank, which is why two blanks stand before the l. The outer blanks are trimmed.
    EXPECT_EQ(sanitizeFileName(u(" a/b\\c:d*e?f\"g|h<i>j'k\r\nl ")), u("a_b_c_d_e_f_g_h_i_j_k  l"));
    // The literal is split because a hex escape takes as many hex digits as follow: in one piece,
    // the c and the d would become part of the escapes.
    EXPECT_EQ(sanitizeFileName(u("a\tb\x01"
                                 "c\x7f"
                                 "d")),
              u("a_b_c_d"));
    // For a part of a file name blanks and points turn into underscores and the slash disappears,
    // so 1/2026 becomes 12026. An underscore is not left at the end, as the next line shows with
    // its final point.
    EXPECT_EQ(toFileNamePart(u(" FV 1/2026.pdf ")), u("FV_12026_pdf"));
    EXPECT_EQ(toFileNamePart(u("a\nb.")), u("a_b"));
    EXPECT_EQ(toFileNamePart(u("Kowalski: \"Auto\" <x>")), u("Kowalski_Auto_x"));
}

TEST(Converter, QuoteTextUsesTypographicQuotesInside)
{
    EXPECT_EQ(quoteText(u("Firma \"Auto\" sp.")), u("\"Firma „Auto” sp.\""));
    // A text with a line break gets no outer quotes, though its inner ones are still replaced.
    EXPECT_EQ(quoteText(u("a\n\"b\"")), u("a\n„b”"));
    // Inner quotes alternate between opening and closing by their count, whatever stands around
    // them, so the third one opens again.
    EXPECT_EQ(quoteText(u("\"\"\"")), u("\"„”„\""));
}

TEST(Converter, SqlLikeClauseBindsTheEscapedPatternInsteadOfSplicingIt)
{
    // The column name goes into the SQL text, whereas the searched value travels as a parameter.
    // The column must therefore come from the program, never from what a user typed.
    const SqlFragment plain = sqlLikeClause(QStringLiteral("NAZWA"), u("Ab%_c'd\\"), false);
    EXPECT_EQ(plain.text,
              u(" LOWER(NAZWA) LIKE CAST(? AS VARCHAR(1024) CHARACTER SET WIN1250) ESCAPE '\\' "));
    ASSERT_EQ(plain.values.size(), 1);
    // The value is lowercased, then %, _ and the backslash get a backslash before them, so they
    // match themselves instead of acting as wildcards. The apostrophe stays single because the
    // value is bound. The outer % signs make it a search for any part of the column.
    EXPECT_EQ(plain.values.at(0).toString(), u("%ab\\%\\_c'd\\\\%"));

    // With the last argument true the column is cast and collated for Polish, and the pattern is
    // lowercased to match: Ł, Ó and Ź must change as well.
    const SqlFragment polish = sqlLikeClause(QStringLiteral("Miejscowosc"), u("ŁÓDŹ"), true);
    EXPECT_EQ(
        polish.text,
        u(" LOWER (cast(Miejscowosc as varchar(255) character set win1250) "
          "collate PXW_PLK) LIKE CAST(? AS VARCHAR(1024) CHARACTER SET WIN1250) ESCAPE '\\' "));
    ASSERT_EQ(polish.values.size(), 1);
    EXPECT_EQ(polish.values.at(0).toString(), u("%łódź%"));

    // The parameter has room for every pattern a search box can give.
    const struct
    {
        QString value;
        const char *width;
    } widths[] = {
        {QString(1022, u'x'), "VARCHAR(1024)"},
        {QString(1023, u'x'), "VARCHAR(2048)"},
        {QString(600, u'%'), "VARCHAR(2048)"},
        {QString(kLongestSearchText, u'_'), "VARCHAR(8191)"},
    };
    // The declared width must hold the finished pattern: 1022 letters plus two % signs fill 1024
    // exactly, and one more letter needs the next size. Escaping doubles special characters, so
    // 600 percent signs make 1202 characters. The longest allowed search text, made of underscores
    // alone, is the worst case and must still fit 8191.
    for (const auto &w : widths) {
        const SqlFragment fragment = sqlLikeClause(QStringLiteral("NAZWA"), w.value, false);
        EXPECT_TRUE(fragment.text.contains(QLatin1String(w.width))) << fragment.text.toStdString();
        EXPECT_LE(fragment.values.at(0).toString().size(), 8191);
    }
}

TEST(Converter, SplitPersonName)
{
    // The last word is the surname, but with four words the last two are. Two blanks in a row make
    // an empty word in between, which is why "Jan  Kowalski" keeps a blank after the first name.
    const struct
    {
        const char *full;
        const char *first;
        const char *surname;
    } cases[] = {
        {"", "", ""},
        {"Jan", "Jan", ""},
        {"Jan Kowalski", "Jan", "Kowalski"},
        {"Jan Maria Kowalski", "Jan Maria", "Kowalski"},
        {"Jan Maria Nowak Kowalski", "Jan Maria", "Nowak Kowalski"},
        {"Jan  Kowalski", "Jan ", "Kowalski"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.full);
        const auto [first, surname] = splitPersonName(u(c.full));
        EXPECT_EQ(first, u(c.first));
        EXPECT_EQ(surname, u(c.surname));
    }
}

TEST(Converter, NormalizeNip)
{
    // Just the PL prefix is dropped, in either case; another country's prefix is part of the
    // number and stays.
    const struct
    {
        const char *text;
        const char *expected;
    } cases[] = {
        {"PL 123-456-78-90", "1234567890"}, {" 12-34 ", "1234"},
        {"DE123456789", "DE123456789"},     {"123 456 78 90", "1234567890"},
        {"pl1234567890", "1234567890"},     {"", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(normalizeNip(u(c.text)), u(c.expected));
    }
}

TEST(Converter, TaxNumberCharactersAreLettersAndDigitsOnly)
{
    // Unlike normalizeNip, this keeps the PL prefix. Letters means ASCII letters: Ä and Ö are
    // dropped along with blanks, dashes and points.
    const std::pair<const char *, const char *> cases[] = {
        {"774-000-14-54", "7740001454"}, {"PL 774 000 14 54", "PL7740001454"},
        {"DE 123.456.789", "DE123456789"}, {"\t98-7654321\n", "987654321"}, {"", ""},
        {"ÄÖ-12", "12"},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(taxNumberCharacters(u(text)), u(expected)) << text;
}

TEST(Converter, FormatNumberPattern)
{
    const QDate date(2026, 3, 5);
    // A mark is # with a run of one repeated letter, in either case, and the run's length sets the
    // width: #NNN pads 7 to 007, while 123 in #NN is not cut. In "#MMYY" the run ends at the first
    // Y, so YY stays plain text. A # with no known letter after it is kept.
    const struct
    {
        int counter;
        const char *pattern;
        const char *expected;
    } cases[] = {
        {7, "#N/#MM/#YYYY", "7/03/2026"},
        {7, "FV #NNN/#YY", "FV 007/26"},
        {7, "#NN/#M/#YYYY", "07/3/2026"},
        {123, "#NN", "123"},
        {7, "#n/#mm", "7/03"},
        {7, "#MMYY", "03YY"},
        {7, "A#", "A#"},
        {7, "#", "#"},
        {7, "#D.#DD/#Y", "5.05/26"},
        {12, "ZL/#NNNN/#YYYY/#", "ZL/0012/2026/#"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(formatNumberPattern(c.counter, date, u(c.pattern)), u(c.expected));
    }
}

TEST(Converter, TranslateTextInPolishGivesTheTextItself)
{
    // The language is shared by the process, so the test checks it first; in another language the
    // text would rightly differ.
    ASSERT_EQ(getLanguage(), 0);
    EXPECT_EQ(translateText(u("Zapisz"), false), u("Zapisz"));
    EXPECT_EQ(translateText(QString(), true), QString());
}

TEST(Converter, SerialDayNumbers)
{
    // Day 0 is 30 December 1899, and the fraction is the part of the day gone by: 6:00 adds 0.25.
    EXPECT_EQ(dateToSerial(QDate(1899, 12, 30)), 0.0);
    EXPECT_EQ(dateToSerial(QDate(1900, 1, 1)), 2.0);
    EXPECT_EQ(dateToSerial(QDate(2026, 3, 5)), 46086.0);
    // An invalid date gives the same number as day 0, so the two can't be told apart afterwards.
    EXPECT_EQ(dateToSerial(QDate()), 0.0);
    EXPECT_EQ(dateTimeToSerial(QDateTime(QDate(2026, 3, 5), QTime(6, 0))), 46086.25);
    // Before day 0 the whole part carries the sign and the time is counted away from zero: day -1
    // at 6:00 is -1.25, not -0.75. The reading back below must undo it the same way.
    EXPECT_EQ(dateTimeToSerial(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);

    // The time of day is dropped, not rounded: 18:00 still belongs to 5 March.
    EXPECT_EQ(serialToDate(46086.75), QDate(2026, 3, 5));
    EXPECT_EQ(serialToDateTime(46086.25), QDateTime(QDate(2026, 3, 5), QTime(6, 0)));
    EXPECT_EQ(serialToDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    // A fraction a hair below the next midnight is that midnight.
    EXPECT_EQ(serialToDateTime(46086.9999999999), QDateTime(QDate(2026, 3, 6), QTime(0, 0)));
    EXPECT_FALSE(serialToDate(std::nan("")).isValid());

    // Milliseconds must survive the round trip. One is about 1.2e-8 of a day, well above the
    // spacing of doubles near 46 000, so reading back has to round to the nearest millisecond
    // rather than cut.
    const QDateTime moment(QDate(2026, 8, 14), QTime(9, 5, 33, 250));
    EXPECT_EQ(serialToDateTime(dateTimeToSerial(moment)), moment);
}
