/*
 * Checks how address and bank objects turn their parts into text, with no database involved.
 * Address layouts, the graded comparison of two addresses and the choice of an alternative place
 * are tested first, then the printed form of a bank account. The cases sit in tables of input and
 * expected text, and a loop feeds them to the getters, with the case name traced so that a failure
 * shows which row broke.
 */
#include <Address.h>
#include <Bank.h>

#include <gtest/gtest.h>

namespace {

struct AddressCase
{
    const char *name;
    Address address;
    QString streetLine;
    QString oneLine;
    QString oneLineWithCountry;
    QString layout1;
    QString layout2;
};

// Builds an address from six UTF-8 literals; the constructor's seventh argument stays empty. The
// explicit fromUtf8 keeps letters such as "ł" and "ß" intact.
Address basic(const char *street, const char *house, const char *flat, const char *code,
              const char *place, const char *country)
{
    return Address(QString::fromUtf8(street), QString::fromUtf8(house), QString::fromUtf8(flat),
                   QString::fromUtf8(code), QString::fromUtf8(place), QString::fromUtf8(country),
                   QString());
}

TEST(AddressTest, TextsOfEveryLayout)
{
    // Missing parts must take their separators with them. With no street, the place stands in for
    // it: "Wólka" and "12" give "Wólka 12", and layout 1 then prints the place once, although the
    // one-line form names it again after the code. A flat without a house still gets its slash, as
    // in "Długa/3".
    const std::vector<AddressCase> cases{
        {"empty", Address(), "", "", "", "", ""},
        {"village without street", basic("", "12", "", "05-123", "Wólka", ""), "Wólka 12",
         "Wólka 12, 05-123 Wólka", "Wólka 12, 05-123 Wólka", "Wólka 12\r\n05-123",
         "Stadt: Wólka 12\r\nPLZ: 05-123"},
        {"street without place", basic("Długa", "5", "3", "", "", ""), "Długa 5/3", "Długa 5/3",
         "Długa 5/3", "Długa 5/3", "Strasse: Długa 5/3"},
        {"flat without house", basic("Długa", "", "3", "", "", ""), "Długa/3", "Długa/3", "Długa/3",
         "Długa/3", "Strasse: Długa/3"},
        {"german", basic("Hauptstraße", "7", "", "10115", "Berlin", "Niemcy"), "Hauptstraße 7",
         "Hauptstraße 7, 10115 Berlin", "Hauptstraße 7, 10115 Berlin, Niemcy",
         "Hauptstraße 7\r\nBerlin\r\n10115\r\nNiemcy",
         "Strasse: Hauptstraße 7\r\nStadt: Berlin\r\nPLZ: 10115\r\nLand: Niemcy"},
    };
    for (const AddressCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.address.getStreetLine(), c.streetLine);
        EXPECT_EQ(c.address.getOneLine(false), c.oneLine);
        EXPECT_EQ(c.address.getOneLine(true), c.oneLineWithCountry);
        // Layout 0 has no expected text of its own, because it must equal the one-line form with
        // the country.
        EXPECT_EQ(c.address.getLayoutText(0), c.oneLineWithCountry);
        EXPECT_EQ(c.address.getLayoutText(1), c.layout1);
        EXPECT_EQ(c.address.getLayoutText(2), c.layout2);
    }
}

TEST(AddressTest, DiffersByLevel)
{
    // Varies just the commune, the flag and the alternative text; everything else is fixed, so a
    // non-zero level can come from those three alone.
    const auto full = [](const QString &commune, bool flag, const QString &alternative) {
        return Address("Długa", "5", "", "00-001", "Warszawa", commune, "powiat", "mazowieckie",
                       "Polska", "PL", flag, alternative);
    };
    const Address base = full("Gmina", false, "Alt");
    struct Case
    {
        const char *name;
        Address other;
        int level;
    };
    // A copy made through assign must compare as level 0, which fails if assign drops a field that
    // differs looks at.
    Address copy;
    copy.assign(base);
    // Level 1 wins over level 2: the last case changes the commune as well as the alternative data
    // and must still report 1.
    const std::vector<Case> cases{{"copy", copy, 0},
                                  {"alternative text", full("Gmina", false, "Inne"), 2},
                                  {"alternative flag", full("Gmina", true, "Alt"), 2},
                                  {"commune", full("Inna", false, "Alt"), 1},
                                  {"commune and alternative", full("Inna", true, "Inne"), 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(base.differs(c.other), c.level);
    }
}

TEST(AddressTest, AlternativePlaceOnlyWhenFlagged)
{
    // Both addresses hold the same two places and differ in the flag alone. The alternative is
    // returned when the flag is set and the caller asks for it with true; otherwise "Radom" stays.
    const Address unflagged("", "", "", "", "Radom", "", "", "", "", "", false, "Kozienice");
    const Address flagged("", "", "", "", "Radom", "", "", "", "", "", true, "Kozienice");
    EXPECT_EQ(unflagged.getPlace(true), "Radom");
    EXPECT_EQ(flagged.getPlace(true), "Kozienice");
    EXPECT_EQ(flagged.getPlace(false), "Radom");
}

TEST(BankTest, PrintTexts)
{
    struct Case
    {
        const char *name;
        Bank bank;
        bool withSwift;
        QString text;
        QString nameAndNumber;
    };
    const QString bullet = QStringLiteral(" \u2022 ");
    // The name's length decides the separator: at 16 characters the number follows on the same
    // line after a bullet, at 17 it moves to a new line. getNameAndNumber ignores that limit and
    // joins with a space. A missing part leaves no separator behind, so an empty swift gives the
    // same text as not asking for it.
    const std::vector<Case> cases{
        {"16-character name", Bank("", "Bank Szesnascie1", "123", "", "", ""), false,
         "Bank Szesnascie1" + bullet + "123", "Bank Szesnascie1 123"},
        {"17-character name", Bank("", "Bank Siedemnascie", "123", "", "", ""), false,
         "Bank Siedemnascie\r\n123", "Bank Siedemnascie 123"},
        {"name only", Bank("", "PKO", "", "", "", ""), false, "PKO", "PKO"},
        {"number only", Bank("", "", "123", "", "", ""), false, "123", "123"},
        {"address without swift", Bank("", "PKO", "1", "ABCDPLPW", "Oddział 2", ""), false,
         "PKO" + bullet + "1\r\nOddział 2", "PKO 1"},
        {"swift and address", Bank("", "PKO", "1", "ABCDPLPW", "Oddział 2", ""), true,
         "PKO" + bullet + "1\r\nABCDPLPW" + bullet + "Oddział 2", "PKO 1"},
        {"empty swift asked for", Bank("", "PKO", "1", "", "Oddział 2", ""), true,
         "PKO" + bullet + "1\r\nOddział 2", "PKO 1"},
        {"nothing", Bank(), true, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.bank.getPrintText(c.withSwift), c.text);
        EXPECT_EQ(c.bank.getNameAndNumber(), c.nameAndNumber);
    }
}

} // namespace
