/*
 * Checks the lookups between country names and two-letter codes in both directions, then walks the
 * whole shared table to see that the two agree. Name lookup ignores case and answers "--" for an
 * unknown name; code lookup is case-sensitive and answers an empty text.
 */
#include "CountriesCodes.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QString>

namespace {

QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

// Case folding must cover Polish letters, as in "łotwa". Otherwise the whole name has to match: a
// trailing space or the short "HOLANDIA" finds nothing.
TEST(CountriesCodes, NameToCode)
{
    struct Case
    {
        const char *name;
        const char *code;
    };
    const Case cases[] = {
        {"POLSKA", "PL"},
        {"polska", "PL"},
        {"Polska", "PL"},
        {"POLSKA ", "--"},
        {"REPUBLIKA CZESKA", "CZ"},
        {"CZECHY", "CZ"},
        {"", "--"},
        {"NIDERLANDY (HOLANDIA)", "NL"},
        {"HOLANDIA", "--"},
        {"WYSPY DZIEWICZE - USA", "VI"},
        {"WYSPY DZIEWICZE - W.B.", "VG"},
        {"łotwa", "LV"},
        {"Wybrzeże Kości Słoniowej", "CI"},
        {"ZJEDNOCZONE EMIRATY ARABSKIE", "AE"},
        {"AFGANISTAN", "AF"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(getCountryCode(u8(c.name)), u8(c.code)) << c.name;
}

TEST(CountriesCodes, CodeToName)
{
    struct Case
    {
        const char *code;
        const char *name;
    };
    const Case cases[] = {
        {"PL", "POLSKA"}, {"pl", ""},
        {"CZ", "CZECHY"}, {"", ""},
        {"XK", "KOSOWO"}, {"SS", ""},
        {"UM", "MINOR"},  {"AN", "ANTYLE HOLENDERSKIE"},
        {"PL ", ""},      {"AE", "ZJEDNOCZONE EMIRATY ARABSKIE"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(getCountryName(u8(c.code)), u8(c.name)) << c.code;
}

TEST(CountriesCodes, EveryNameLeadsBackToItsCode)
{
    const auto &pairs = countriesCodes().pairs();
    ASSERT_EQ(pairs.size(), 250u);
    QSet<QString> names;
    for (const auto &[code, name] : pairs) {
        EXPECT_EQ(getCountryCode(name), code) << name.toStdString();
        EXPECT_EQ(code.size(), 2);
        names.insert(name);
        // CZ has two names, "CZECHY" and "REPUBLIKA CZESKA", and the code leads back only to the
        // first.
        if (code != u8("CZ")) {
            EXPECT_EQ(getCountryName(code), name) << code.toStdString();
        }
    }
    EXPECT_EQ(names.size(), 250);
}

TEST(CountriesCodes, FillingAgainDoesNotDoubleTheTable)
{
    CountriesCodes table;
    table.fill();
    EXPECT_EQ(table.pairs().size(), 250u);
    // The first and last entries also pin the order of the table.
    EXPECT_EQ(table.pairs().front().first, u8("AF"));
    EXPECT_EQ(table.pairs().back().second, u8("ZJEDNOCZONE EMIRATY ARABSKIE"));
}

} // namespace
