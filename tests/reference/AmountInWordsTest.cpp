/*
 * Compares amounts spelled in words with fixed texts in Polish, English, German, Czech, French and
 * Slovak. One table feeds two parameterized tests: the first passes the amount as text to
 * amountTextInWords, the second turns the same text into a double for amountInWords, so both entry
 * points are held to the same wording. The plain tests after it cover what the table leaves out:
 * padding and rounding of the fraction, the sign of zero, currency text, the range limit,
 * unreadable input and unknown language numbers.
 */
#include "Dictionary.h"

#include <TestNames.h>
#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <limits>
#include <ostream>

namespace {

// One row of the table. The members are plain pointers to UTF-8 literals, so the tests decode them
// with fromUtf8 before use; reading them as Latin-1 would break the accented letters.
struct AmountCase
{
    const char *amount; // amount text as the printouts pass it
    // One of the dl constants, kept as int because the spelling functions are also called with
    // numbers outside that set.
    int language;
    // "PLN" comes out as "zł" in the expected text, while "EUR" is printed unchanged.
    const char *currency;
    // The complete result: an optional minus word, the integer part in words, the currency, then
    // the fraction as two digits over 100. For example "-1234,56" with EUR in French gives "moins
    // mille deux cent trente-quatre EUR 56/100". The fraction is never spelled in words.
    const char *expected;
};

// How a failing case or the test list shows a case.
void PrintTo(const AmountCase &c, std::ostream *os)
{
    *os << '"' << c.amount << "\" " << c.currency << " language " << c.language;
}

// The main table: the same amounts in all six languages.
const AmountCase amountCases[] = {
    // Polish
    {"0,00", dlPolish, "PLN", "zero zł 00/100"},
    {"0,01", dlPolish, "PLN", "zero zł 01/100"},
    {"1,00", dlPolish, "PLN", "jeden zł 00/100"},
    {"2,00", dlPolish, "PLN", "dwa zł 00/100"},
    {"5,00", dlPolish, "PLN", "pięć zł 00/100"},
    {"11,00", dlPolish, "PLN", "jedenaście zł 00/100"},
    {"12,00", dlPolish, "PLN", "dwanaście zł 00/100"},
    {"21,00", dlPolish, "PLN", "dwadzieścia jeden zł 00/100"},
    {"22,00", dlPolish, "PLN", "dwadzieścia dwa zł 00/100"},
    {"25,00", dlPolish, "PLN", "dwadzieścia pięć zł 00/100"},
    {"100,00", dlPolish, "PLN", "sto zł 00/100"},
    {"1000,00", dlPolish, "PLN", "jeden tysiąc zł 00/100"},
    {"1001,00", dlPolish, "PLN", "jeden tysiąc jeden zł 00/100"},
    {"2000,00", dlPolish, "PLN", "dwa tysiące zł 00/100"},
    {"5000,00", dlPolish, "PLN", "pięć tysięcy zł 00/100"},
    {"1000000,00", dlPolish, "PLN", "jeden milion zł 00/100"},
    {"2000000000,00", dlPolish, "PLN", "dwa miliardy zł 00/100"},
    {"99999999999999,99", dlPolish, "PLN",
     "dziewięćdziesiąt dziewięć bilionów dziewięćset dziewięćdziesiąt dziewięć miliardów "
     "dziewięćset dziewięćdziesiąt dziewięć milionów dziewięćset dziewięćdziesiąt dziewięć "
     "tysięcy dziewięćset dziewięćdziesiąt dziewięć zł 99/100"},
    {"-1234,56", dlPolish, "PLN", "minus jeden tysiąc dwieście trzydzieści cztery zł 56/100"},
    {"1234,56", dlPolish, "EUR", "jeden tysiąc dwieście trzydzieści cztery EUR 56/100"},
    {"122000,00", dlPolish, "PLN", "sto dwadzieścia dwa tysiące zł 00/100"},
    {"101000,00", dlPolish, "PLN", "sto jeden tysięcy zł 00/100"},
    {"12000,00", dlPolish, "PLN", "dwanaście tysięcy zł 00/100"},
    {"22000000,00", dlPolish, "PLN", "dwadzieścia dwa miliony zł 00/100"},
    {"5000000000,00", dlPolish, "PLN", "pięć miliardów zł 00/100"},

    // English
    {"0,00", dlEnglish, "EUR", "zero EUR 00/100"},
    {"0,01", dlEnglish, "EUR", "zero EUR 01/100"},
    {"1,00", dlEnglish, "EUR", "one EUR 00/100"},
    {"2,00", dlEnglish, "EUR", "two EUR 00/100"},
    {"5,00", dlEnglish, "EUR", "five EUR 00/100"},
    {"11,00", dlEnglish, "EUR", "eleven EUR 00/100"},
    {"12,00", dlEnglish, "EUR", "twelve EUR 00/100"},
    {"21,00", dlEnglish, "EUR", "twenty-one EUR 00/100"},
    {"22,00", dlEnglish, "EUR", "twenty-two EUR 00/100"},
    {"25,00", dlEnglish, "EUR", "twenty-five EUR 00/100"},
    {"80,00", dlEnglish, "EUR", "eighty EUR 00/100"},
    {"100,00", dlEnglish, "EUR", "one hundred EUR 00/100"},
    {"1000,00", dlEnglish, "EUR", "one thousand EUR 00/100"},
    {"1001,00", dlEnglish, "EUR", "one thousand one EUR 00/100"},
    {"2000,00", dlEnglish, "EUR", "two thousand EUR 00/100"},
    {"5000,00", dlEnglish, "EUR", "five thousand EUR 00/100"},
    {"100000,00", dlEnglish, "EUR", "one hundred thousand EUR 00/100"},
    {"1000000,00", dlEnglish, "EUR", "one million EUR 00/100"},
    {"2000000000,00", dlEnglish, "EUR", "two billion EUR 00/100"},
    {"99999999999999,99", dlEnglish, "EUR",
     "ninety-nine trillion nine hundred ninety-nine billion nine hundred ninety-nine million "
     "nine hundred ninety-nine thousand nine hundred ninety-nine EUR 99/100"},
    {"-1234,56", dlEnglish, "EUR", "minus one thousand two hundred thirty-four EUR 56/100"},

    // German
    {"0,00", dlGerman, "EUR", "null EUR 00/100"},
    {"0,01", dlGerman, "EUR", "null EUR 01/100"},
    {"1,00", dlGerman, "EUR", "eins EUR 00/100"},
    {"2,00", dlGerman, "EUR", "zwei EUR 00/100"},
    {"5,00", dlGerman, "EUR", "fünf EUR 00/100"},
    {"11,00", dlGerman, "EUR", "elf EUR 00/100"},
    {"12,00", dlGerman, "EUR", "zwölf EUR 00/100"},
    {"21,00", dlGerman, "EUR", "einundzwanzig EUR 00/100"},
    {"22,00", dlGerman, "EUR", "zweiundzwanzig EUR 00/100"},
    {"25,00", dlGerman, "EUR", "fünfundzwanzig EUR 00/100"},
    {"100,00", dlGerman, "EUR", "einhundert EUR 00/100"},
    {"101,00", dlGerman, "EUR", "einhunderteins EUR 00/100"},
    {"1000,00", dlGerman, "EUR", "eintausend EUR 00/100"},
    {"1001,00", dlGerman, "EUR", "eintausendeins EUR 00/100"},
    {"1234,56", dlGerman, "EUR", "eintausendzweihundertvierunddreißig EUR 56/100"},
    {"2000,00", dlGerman, "EUR", "zweitausend EUR 00/100"},
    {"5000,00", dlGerman, "EUR", "fünftausend EUR 00/100"},
    {"21000,00", dlGerman, "EUR", "einundzwanzigtausend EUR 00/100"},
    {"1000000,00", dlGerman, "EUR", "eine Million EUR 00/100"},
    {"2500000,00", dlGerman, "EUR", "zwei Millionen fünfhunderttausend EUR 00/100"},
    {"2000000000,00", dlGerman, "EUR", "zwei Milliarden EUR 00/100"},
    {"99999999999999,99", dlGerman, "EUR",
     "neunundneunzig Billionen neunhundertneunundneunzig Milliarden neunhundertneunundneunzig "
     "Millionen neunhundertneunundneunzigtausendneunhundertneunundneunzig EUR 99/100"},
    {"-1234,56", dlGerman, "EUR", "minus eintausendzweihundertvierunddreißig EUR 56/100"},

    // Czech
    {"0,00", dlCzech, "EUR", "nula EUR 00/100"},
    {"0,01", dlCzech, "EUR", "nula EUR 01/100"},
    {"1,00", dlCzech, "EUR", "jedna EUR 00/100"},
    {"2,00", dlCzech, "EUR", "dva EUR 00/100"},
    {"5,00", dlCzech, "EUR", "pět EUR 00/100"},
    {"11,00", dlCzech, "EUR", "jedenáct EUR 00/100"},
    {"12,00", dlCzech, "EUR", "dvanáct EUR 00/100"},
    {"21,00", dlCzech, "EUR", "dvacet jedna EUR 00/100"},
    {"22,00", dlCzech, "EUR", "dvacet dva EUR 00/100"},
    {"25,00", dlCzech, "EUR", "dvacet pět EUR 00/100"},
    {"100,00", dlCzech, "EUR", "sto EUR 00/100"},
    {"200,00", dlCzech, "EUR", "dvě stě EUR 00/100"},
    {"700,00", dlCzech, "EUR", "sedm set EUR 00/100"},
    {"1000,00", dlCzech, "EUR", "jeden tisíc EUR 00/100"},
    {"1001,00", dlCzech, "EUR", "jeden tisíc jedna EUR 00/100"},
    {"2000,00", dlCzech, "EUR", "dva tisíce EUR 00/100"},
    {"5000,00", dlCzech, "EUR", "pět tisíc EUR 00/100"},
    {"22000,00", dlCzech, "EUR", "dvacet dva tisíce EUR 00/100"},
    {"1000000,00", dlCzech, "EUR", "jeden milion EUR 00/100"},
    {"5000000,00", dlCzech, "EUR", "pět milionů EUR 00/100"},
    {"1000000000,00", dlCzech, "EUR", "jedna miliarda EUR 00/100"},
    {"2000000000,00", dlCzech, "EUR", "dvě miliardy EUR 00/100"},
    {"99999999999999,99", dlCzech, "EUR",
     "devadesát devět bilionů devět set devadesát devět miliard devět set devadesát devět "
     "milionů devět set devadesát devět tisíc devět set devadesát devět EUR 99/100"},
    {"-1234,56", dlCzech, "EUR", "minus jeden tisíc dvě stě třicet čtyři EUR 56/100"},

    // French
    {"0,00", dlFrench, "EUR", "zéro EUR 00/100"},
    {"0,01", dlFrench, "EUR", "zéro EUR 01/100"},
    {"1,00", dlFrench, "EUR", "un EUR 00/100"},
    {"2,00", dlFrench, "EUR", "deux EUR 00/100"},
    {"5,00", dlFrench, "EUR", "cinq EUR 00/100"},
    {"11,00", dlFrench, "EUR", "onze EUR 00/100"},
    {"12,00", dlFrench, "EUR", "douze EUR 00/100"},
    {"21,00", dlFrench, "EUR", "vingt et un EUR 00/100"},
    {"22,00", dlFrench, "EUR", "vingt-deux EUR 00/100"},
    {"25,00", dlFrench, "EUR", "vingt-cinq EUR 00/100"},
    {"71,00", dlFrench, "EUR", "soixante et onze EUR 00/100"},
    {"80,00", dlFrench, "EUR", "quatre-vingts EUR 00/100"},
    {"81,00", dlFrench, "EUR", "quatre-vingt-un EUR 00/100"},
    {"91,00", dlFrench, "EUR", "quatre-vingt-onze EUR 00/100"},
    {"97,00", dlFrench, "EUR", "quatre-vingt-dix-sept EUR 00/100"},
    {"100,00", dlFrench, "EUR", "cent EUR 00/100"},
    {"111,11", dlFrench, "EUR", "cent onze EUR 11/100"},
    {"181,00", dlFrench, "EUR", "cent quatre-vingt-un EUR 00/100"},
    {"200,00", dlFrench, "EUR", "deux cents EUR 00/100"},
    {"201,00", dlFrench, "EUR", "deux cent un EUR 00/100"},
    {"1000,00", dlFrench, "EUR", "mille EUR 00/100"},
    {"1001,00", dlFrench, "EUR", "mille un EUR 00/100"},
    {"2000,00", dlFrench, "EUR", "deux mille EUR 00/100"},
    {"5000,00", dlFrench, "EUR", "cinq mille EUR 00/100"},
    {"80000,00", dlFrench, "EUR", "quatre-vingt mille EUR 00/100"},
    {"200000,00", dlFrench, "EUR", "deux cent mille EUR 00/100"},
    {"1000000,00", dlFrench, "EUR", "un million EUR 00/100"},
    {"80000000,00", dlFrench, "EUR", "quatre-vingts millions EUR 00/100"},
    {"2000000000,00", dlFrench, "EUR", "deux milliards EUR 00/100"},
    {"99999999999999,99", dlFrench, "EUR",
     "quatre-vingt-dix-neuf billions neuf cent quatre-vingt-dix-neuf milliards neuf cent "
     "quatre-vingt-dix-neuf millions neuf cent quatre-vingt-dix-neuf mille neuf cent "
     "quatre-vingt-dix-neuf EUR 99/100"},
    {"-5,00", dlFrench, "EUR", "moins cinq EUR 00/100"},
    {"-1234,56", dlFrench, "EUR", "moins mille deux cent trente-quatre EUR 56/100"},

    // Slovak
    {"0,00", dlSlovak, "EUR", "nula EUR 00/100"},
    {"0,01", dlSlovak, "EUR", "nula EUR 01/100"},
    {"1,00", dlSlovak, "EUR", "jeden EUR 00/100"},
    {"2,00", dlSlovak, "EUR", "dva EUR 00/100"},
    {"5,00", dlSlovak, "EUR", "päť EUR 00/100"},
    {"11,00", dlSlovak, "EUR", "jedenásť EUR 00/100"},
    {"12,00", dlSlovak, "EUR", "dvanásť EUR 00/100"},
    {"21,00", dlSlovak, "EUR", "dvadsaťjeden EUR 00/100"},
    {"22,00", dlSlovak, "EUR", "dvadsaťdva EUR 00/100"},
    {"25,00", dlSlovak, "EUR", "dvadsaťpäť EUR 00/100"},
    {"100,00", dlSlovak, "EUR", "sto EUR 00/100"},
    {"1000,00", dlSlovak, "EUR", "tisíc EUR 00/100"},
    {"1001,00", dlSlovak, "EUR", "tisícjeden EUR 00/100"},
    {"1234,56", dlSlovak, "EUR", "tisícdvestotridsaťštyri EUR 56/100"},
    {"2000,00", dlSlovak, "EUR", "dvetisíc EUR 00/100"},
    {"5000,00", dlSlovak, "EUR", "päťtisíc EUR 00/100"},
    {"1000000,00", dlSlovak, "EUR", "jeden milión EUR 00/100"},
    {"3000000,00", dlSlovak, "EUR", "tri milióny EUR 00/100"},
    {"2000000000,00", dlSlovak, "EUR", "dve miliardy EUR 00/100"},
    {"5000000000,00", dlSlovak, "EUR", "päť miliárd EUR 00/100"},
    {"99999999999999,99", dlSlovak, "EUR",
     "deväťdesiatdeväť biliónov deväťstodeväťdesiatdeväť miliárd deväťstodeväťdesiatdeväť "
     "miliónov deväťstodeväťdesiatdeväťtisícdeväťstodeväťdesiatdeväť EUR 99/100"},
    {"-15,00", dlSlovak, "EUR", "mínus pätnásť EUR 00/100"},
    {"-1234,56", dlSlovak, "EUR", "mínus tisícdvestotridsaťštyri EUR 56/100"},
};

// Carries no state of its own; it only ties the table rows to the two tests below, so each row
// runs once as text and once as a number. The rows are picked around grammar changes. In Polish,
// 22 and 122 thousand take "tysiące", but 12 and 101 thousand take "tysięcy". In French,
// "quatre-vingts" keeps its s before "millions" and loses it before "mille". A change to one
// plural rule should therefore be checked against the neighbouring rows too.
class AmountWordsTable : public ::testing::TestWithParam<AmountCase>
{};

// The text path has no precision limit within the table, so even "99999999999999,99" must come out
// with 99/100. Word joining also differs by language: 1001 is "jeden tysiąc jeden" in Polish,
// "eintausendeins" in German and "tisícjeden" in Slovak, where thousands and the rest form one
// word. Millions and above stay separate words in German and Slovak, as in "zwei Millionen
// fünfhunderttausend".
TEST_P(AmountWordsTable, SpellsTheAmountText)
{
    const AmountCase &c = GetParam();
    // The gender of the numeral depends on the word it counts. Czech has "dva tisíce" but "dvě
    // miliardy", and a bare 1 is "jedna" while 1000 is "jeden tisíc". German has "eins" alone but
    // "eine Million".
    EXPECT_EQ(
        amountTextInWords(QString::fromUtf8(c.amount), QString::fromUtf8(c.currency), c.language),
        QString::fromUtf8(c.expected))
        << c.amount << " language " << c.language;
}

// The number path gives the same words wherever a double holds the amount to the grosz.
TEST_P(AmountWordsTable, SpellsTheSameValueAsNumber)
{
    const AmountCase &c = GetParam();
    const double value
        = QString::fromUtf8(c.amount).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    // Skips the "99999999999999,99" row of each language. Near 1e14 neighbouring doubles lie 2^-6,
    // about 0.0156, apart, which is wider than one grosz, so the 99/100 could not be relied on.
    // The absolute value makes the limit hold for negative amounts as well. The next largest row,
    // 5000000000, is far below it.
    if (std::abs(value) >= 1e13)
        GTEST_SKIP() << "beyond the grosz precision of a double";
    EXPECT_EQ(amountInWords(value, QString::fromUtf8(c.currency), c.language),
              QString::fromUtf8(c.expected))
        << c.amount << " language " << c.language;
}

// Every row becomes a separately named test, so a single language or amount can be chosen with a
// test filter.
INSTANTIATE_TEST_SUITE_P(AllLanguages, AmountWordsTable, ::testing::ValuesIn(amountCases),
                         [](const ::testing::TestParamInfo<AmountCase> &testCase) {
                             // Amounts such as "0,00" recur in several languages, so the language
                             // number leads the name. The raw amount holds commas and minus signs,
                             // which GoogleTest does not accept in names, so it goes through
                             // testCaseName together with the row index.
                             const AmountCase &c = testCase.param;
                             return "Lang" + std::to_string(c.language) + "_"
                                    + testCaseName(testCase.index,
                                                   std::string(c.amount) + "_" + c.currency);
                         });

// Covers fractions that are shorter than two digits, longer, or absent, which the table never has.
TEST(AmountInWords, FractionIsTwoDigitsWhateverTheText)
{
    const QString pln = QStringLiteral("PLN");
    // A single digit after the comma stands for tenths, so ",5" must become 50/100 and not 05/100.
    EXPECT_EQ(amountTextInWords(QStringLiteral("1234,5"), pln, dlPolish),
              QStringLiteral("jeden tysiąc dwieście trzydzieści cztery zł 50/100"));
    EXPECT_EQ(amountTextInWords(QStringLiteral("1234"), pln, dlPolish),
              QStringLiteral("jeden tysiąc dwieście trzydzieści cztery zł 00/100"));
    // An empty integer part counts as zero as long as digits follow the comma. A lone comma is
    // rejected in the test for unreadable text.
    EXPECT_EQ(amountTextInWords(QStringLiteral(",5"), pln, dlPolish),
              QStringLiteral("zero zł 50/100"));
    // A third decimal rounds half up, carrying into the integer part.
    EXPECT_EQ(amountTextInWords(QStringLiteral("0,125"), pln, dlPolish),
              QStringLiteral("zero zł 13/100"));
    // 1,995 is 199.5 hundredths, which rounds to 200, so the integer part grows from one to two
    // and the fraction returns to 00.
    EXPECT_EQ(amountTextInWords(QStringLiteral("1,995"), pln, dlPolish),
              QStringLiteral("dwa zł 00/100"));
    // 0.125 is exactly 1/8 and so has no binary error: this is a true tie. Rounding half to even
    // would give 12/100 here.
    EXPECT_EQ(amountInWords(0.125, pln, dlPolish), QStringLiteral("zero zł 13/100"));
    // Ties on negative values round away from zero, giving 13/100 again. The minus stays although
    // the integer part is zero, because the rounded amount is not.
    EXPECT_EQ(amountInWords(-0.125, pln, dlPolish), QStringLiteral("minus zero zł 13/100"));
}

// The sign is decided by the rounded amount, not by the input. A minus is printed only when at
// least one hundredth is left.
TEST(AmountInWords, NegativeZeroHasNoSign)
{
    const QString pln = QStringLiteral("PLN");
    EXPECT_EQ(amountTextInWords(QStringLiteral("-0,00"), pln, dlPolish),
              QStringLiteral("zero zł 00/100"));
    // The literal -0.0 keeps its sign bit in a double, so a test of that bit alone would print
    // "minus zero".
    EXPECT_EQ(amountInWords(-0.0, pln, dlPolish), QStringLiteral("zero zł 00/100"));
    // -0.004 is below zero but rounds to no hundredths, so it reads the same as plain zero.
    // Compare -0.125 above, which keeps its minus.
    EXPECT_EQ(amountInWords(-0.004, pln, dlPolish), QStringLiteral("zero zł 00/100"));
}

TEST(AmountInWords, CurrencyIsPrintedAsGiven)
{
    // Only the exact code "PLN" becomes "zł"; an empty currency leaves no gap.
    EXPECT_EQ(amountTextInWords(QStringLiteral("12,00"), QString(), dlPolish),
              QStringLiteral("dwanaście 00/100"));
    // The code is matched with its case, so the lower-case form passes through unchanged.
    EXPECT_EQ(amountTextInWords(QStringLiteral("12,00"), QStringLiteral("pln"), dlPolish),
              QStringLiteral("dwanaście pln 00/100"));
    // The replacement depends on the currency alone: German words are followed by "zł" too.
    EXPECT_EQ(amountTextInWords(QStringLiteral("12,00"), QStringLiteral("PLN"), dlGerman),
              QStringLiteral("zwölf zł 00/100"));
}

// Empty text is the only sign of failure in both functions, so a caller has to check for it before
// printing. The limit is on the integer part, at fifteen digits, and holds for both signs.
TEST(AmountInWords, OutOfRangeAndUnreadableGiveEmptyText)
{
    const QString pln = QStringLiteral("PLN");
    // Fifteen digits are still spelled, sixteen are not.
    EXPECT_EQ(amountTextInWords(QStringLiteral("999999999999999,99"), pln, dlEnglish),
              QStringLiteral("nine hundred ninety-nine trillion nine hundred ninety-nine billion "
                             "nine hundred ninety-nine million nine hundred ninety-nine thousand "
                             "nine hundred ninety-nine zł 99/100"));
    // "999999999999999,995" has only fifteen integer digits, but rounding carries it to
    // 1000000000000000, so the limit must be applied after rounding. The rest is rejected for its
    // form: no digits at all, spaces or dots between thousands, a dot as decimal sign, a trailing
    // letter, a doubled minus or a leading plus. Nothing is trimmed or partly read: "12,5a" does
    // not become 12,50.
    for (const char *text :
         {"1000000000000000,00", "-1000000000000000,00", "999999999999999,995", "", "-", ",", "abc",
          "1 234,56", "1.234,56", "12.50", "12,5a", "--1,00", "+1,00"}) {
        EXPECT_EQ(amountTextInWords(QString::fromUtf8(text), pln, dlPolish), QString()) << text;
    }
    // 1e15 is the smallest whole number with sixteen digits, so this sits exactly on the limit.
    EXPECT_EQ(amountInWords(1e15, pln, dlPolish), QString());
    EXPECT_EQ(amountInWords(-1e15, pln, dlPolish), QString());
    // NaN compares false with every number, so a check such as "value >= limit" would let it
    // through; it has to be caught in its own right.
    EXPECT_EQ(amountInWords(std::numeric_limits<double>::quiet_NaN(), pln, dlPolish), QString());
    EXPECT_EQ(amountInWords(std::numeric_limits<double>::infinity(), pln, dlPolish), QString());
}

TEST(AmountInWords, UnknownLanguageFallsBackToPolish)
{
    // 9 lies above the known languages and -1 below them, so both ends are tried. The amount 2000
    // tells Polish "dwa tysiące" apart from the similar Czech "dva tisíce" and Slovak "dvetisíc".
    EXPECT_EQ(amountInWords(2000, QStringLiteral("PLN"), 9),
              QStringLiteral("dwa tysiące zł 00/100"));
    EXPECT_EQ(amountInWords(2000, QStringLiteral("PLN"), -1),
              QStringLiteral("dwa tysiące zł 00/100"));
}

} // namespace
