/*
 * Runs tables of sample text through the checks for Polish tax, person and company numbers, e-mail
 * addresses, VAT codes and account numbers. A row pairs an input with the expected answer, and a
 * loop turns the input into a QString and compares the result. No test leaves anything behind for
 * another, so their order does not matter. Most checks answer with a bool, the extractors return
 * an empty string when nothing fits, and two helpers change the caller's strings in place.
 */
#include "IdentifierChecks.h"

#include <gtest/gtest.h>

namespace {

struct CheckCase
{
    const char *text;
    bool valid;
};

// Decodes UTF-8, so a sample may hold letters outside ASCII, such as the ź given to digitsOnly()
// in the last test.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

TEST(IdentifierChecks, Nip)
{
    // The last digit must equal a weighted sum modulo 11. For 123456321 the weights 6, 5, 7, 2, 3,
    // 4, 5, 6, 7 give 118, and 118 % 11 = 8. Outer white space, the dashes between groups and a PL
    // prefix do not count, but a leading dash or another country's prefix makes the number
    // invalid.
    const CheckCase cases[] = {
        {"1234563218", true},
        {"123-456-32-18", true},
        {"PL1234563218", true},
        {"PL 123-456-32-18", true},
        {"  1234563218\t", true},
        {"DE1234563218", false},
        {"1234563217", false},
        {"123456321", false},
        {"12345632180", false},
        {"", false},
        {"   ", false},
        // Weighted sum leaves remainder 10: no check digit can match.
        {"1234567890", false},
        {"1234567899", false},
        {"-1234563218", false},
    };
    for (const CheckCase &c : cases) {
        // Adds the row's text to a failure report, which would otherwise give only the source line
        // that all rows share.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isValidNip(u(c.text)), c.valid);
    }
}

TEST(IdentifierChecks, Pesel)
{
    // The weights 1, 3, 7, 9 repeat over the first ten digits. 4405140135 gives 101, so the check
    // digit is 10 - 101 % 10 = 9.
    const CheckCase cases[] = {
        {"44051401359", true},
        {" 44051401359", true},
        {"44051401358", false},
        {"4405140135a", false},
        {"4405140135", false},
        {"440514013591", false},
        {"", false},
    };
    for (const CheckCase &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isValidPesel(u(c.text)), c.valid);
    }
}

TEST(IdentifierChecks, BirthDateFromPesel)
{
    // The month also carries the century: 80 is added for the 1800s, 20 for the 2000s and 40 for
    // the 2100s. So 0225 is May 2002, and 8592 is December 1885. A number with a wrong check digit
    // yields no date either.
    const struct
    {
        const char *pesel;
        const char *date;
    } cases[] = {
        {"44051401359", "1944-05-14"},
        {"02251401232", "2002-05-14"},
        {"02321501239", "2002-12-15"},
        {"02421501232", "2102-02-15"},
        {"85920401234", "1885-12-04"},
        // Valid checksums, but no such day: no date rather than a wrong one.
        {"85130101230", ""},
        {"02223001239", ""},
        {"44051401358", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pesel);
        EXPECT_EQ(birthDateFromPesel(u(c.pesel)), u(c.date));
    }
}

TEST(IdentifierChecks, Regon)
{
    // Nine digits: 12345678 with weights 8, 9, 2, 3, 4, 5, 6, 7 gives 192, and 192 % 11 = 5.
    // Fourteen digits have their own weights and check digit; the first nine need not be valid
    // alone, as 100000000 inside 10000000000010 shows. Unlike NIP and PESEL, a leading blank is
    // refused.
    const CheckCase cases[] = {
        {"123456785", true},
        {"123456784", false},
        {"12345678512347", true},
        {"12345678512346", false},
        // Remainder 10 counts as check digit 0.
        {"100000050", true},
        {"10000000000010", true},
        {"1234567850", false},
        {" 123456785", false},
        {"12345678a", false},
        {"", false},
    };
    for (const CheckCase &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isValidRegon(u(c.text)), c.valid);
    }
}

TEST(IdentifierChecks, Email)
{
    // A blank address passes because the field is optional. Otherwise an @ is needed with a dot
    // somewhere after it and text after that dot; a dot before the @ does not help, and the part
    // before the @ may be missing.
    const CheckCase cases[] = {
        {"", true},
        {"   ", true},
        {"jan@firma.pl", true},
        {" jan@firma.pl ", true},
        {"@firma.pl", true},
        {"a@b@firma.pl", true},
        {"jan@firma", false},
        {"jan@firma.", false},
        {"jan.kowalski@firma", false},
        {"firma.pl", false},
    };
    for (const CheckCase &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isValidEmail(u(c.text)), c.valid);
    }
    EXPECT_FALSE(isValidNonEmptyEmail(QString()));
    EXPECT_TRUE(isValidNonEmptyEmail(u("jan@firma.pl")));
    EXPECT_FALSE(isValidNonEmptyEmail(u("jan@firma")));
}

TEST(IdentifierChecks, GuessSmtpServerOnlyForKnownDomains)
{
    const struct
    {
        const char *address;
        const char *host;
        const char *port;
    } cases[] = {
        {"jan@gmail.com", "smtp.gmail.com", "465"},     {"jan@op.pl", "smtp.poczta.onet.pl", "465"},
        {"jan@interia.pl", "poczta.interia.pl", "465"}, {"jan@GMAIL.com", "mail.firma.pl", "587"},
        {"jan@firma.pl", "mail.firma.pl", "587"},       {"jan@gmail", "mail.firma.pl", "587"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address);
        // Host and port start with the user's own values, so a row for an unknown domain proves
        // that they are left alone. The domain is compared with case, hence GMAIL.com changes
        // nothing.
        QString host = u("mail.firma.pl");
        QString port = u("587");
        guessSmtpServer(u(c.address), host, port);
        EXPECT_EQ(host, u(c.host));
        EXPECT_EQ(port, u(c.port));
    }
}

TEST(IdentifierChecks, VatRatesAndEuPrefixes)
{
    // Letter codes match in either case and with a trailing dot, while a percent sign makes a rate
    // unknown.
    const CheckCase rates[] = {
        {"8", true},    {"23", true},  {"ZW", true},  {"zw.", true}, {"np II", true},
        {"NP I", true}, {"8%", false}, {"5%", false}, {"15", false}, {"", false},
    };
    for (const CheckCase &c : rates) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isKnownVatRate(u(c.text)), c.valid);
    }

    // The prefix is the one used in VAT numbers, not the country code: Greece is EL and GR finds
    // nothing. Case and length must match exactly.
    EXPECT_EQ(findEuVatPrefix(u("EL")), u("EL"));
    EXPECT_EQ(findEuVatPrefix(u("XI")), u("XI"));
    EXPECT_EQ(findEuVatPrefix(u("PL")), u("PL"));
    EXPECT_EQ(findEuVatPrefix(u("GR")), QString());
    EXPECT_EQ(findEuVatPrefix(u("pl")), QString());
    EXPECT_EQ(findEuVatPrefix(u("PLX")), QString());
}

TEST(IdentifierChecks, AnEuVatRegisteredBuyerIsOneOfAnotherEuStateWithAVatNumber)
{
    // The country decides first: Poland itself, a state outside the EU or a missing country gives
    // false even with a full number. The number may lack its prefix, but a word such as "brak" is
    // no number.
    const struct
    {
        const char *country;
        const char *taxNumber;
        bool registered;
    } cases[] = {
        {"DE", "DE123456789", true}, {"DE", "123456789", true},  {"GR", "EL123456789", true},
        {"DE", "", false},           {"DE", "  ", false},        {"DE", "brak", false},
        {"PL", "7740001454", false}, {"NO", "NO123456789", false}, {"", "DE123456789", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isEuVatRegisteredBuyer(u(c.country), u(c.taxNumber)), c.registered)
            << c.country << " / " << c.taxNumber;
}

TEST(IdentifierChecks, ExtractLongestNumber)
{
    // Blanks, dashes and underscores join digit groups, and other characters end a run. The first
    // run wins a tie, so "111 x 222" gives 111. PL stays only in front of the full account number
    // and is dropped from PL123.
    const struct
    {
        const char *text;
        const char *number;
    } cases[] = {
        {"PL61 1090 1014 0000 0712 1981 2874", "PL61109010140000071219812874"},
        {"konto: 61 1090-1014_0000 0712 1981 2874", "61109010140000071219812874"},
        {"nr 123456, konto 123456789", "123456789"},
        {"111 x 222", "111"},
        {"PL123 abc", "123"},
        {"DE 123", "123"},
        {"brak numeru", ""},
        {"", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(extractLongestNumber(u(c.text)), u(c.number));
    }
}

TEST(IdentifierChecks, SeparatorsAndDigits)
{
    // The blank before the 9 survives removeSeparators(), whereas digitsOnly() keeps nothing but
    // digits.
    QString text = u("12-3_4,5.6:7;8 9");
    removeSeparators(text);
    EXPECT_EQ(text, u("12345678 9"));
    EXPECT_EQ(digitsOnly(u("a1b2-3 ź4")), u("1234"));
}
