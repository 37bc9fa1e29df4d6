/*
 * Pins down the small lookup functions that turn an invoice's own texts and numbers into the
 * codes, table names and labels used with KSeF. Each test feeds literal inputs to pure functions
 * and compares the results, so the tests share no state and can run in any order. Input that
 * matches nothing gives an empty result, 0 or a fallback value, and the tests hold those outcomes
 * as firmly as the matches. How strict the matching is differs by function: some trim blanks and
 * ignore case, others accept only the exact text.
 */
#include <KsefCodeTables.h>

#include <gtest/gtest.h>

namespace {

struct TextCase
{
    const char *input;
    const char *country;
    const char *expected;
    // A row that leaves this out gets true, so only the rows ending in false test a buyer without
    // a VAT number.
    bool euVatBuyer = true; // identified for VAT, as a buyer with a VAT number
};

// The country decides only for "0" and "np."; other rates pass through, trimmed and without the
// dot of "zw.". Thus "0" gives "0 KR" for PL or "--", "0 WDT" for DE, and "0 EX" for US or an
// empty country. "np." gives "np II" only when the buyer is both in another EU state and
// identified for VAT: FR gives "np II", NO gives "np I".
TEST(KsefCodeTables, VatRateCodesFollowTheBuyersCountry)
{
    const TextCase cases[] = {
        {"23", "PL", "23"},    {" 23 ", "PL", "23"},   {"8", "DE", "8"},      {"5", "US", "5"},
        {"zw.", "PL", "zw"},   {"0", "PL", "0 KR"},    {"0", "--", "0 KR"},   {"0", "DE", "0 WDT"},
        {"0", "GR", "0 WDT"},  {"0", "US", "0 EX"},    {"0", "", "0 EX"},     {"np.", "PL", "np I"},
        {"np.", "--", "np I"}, {"np.", "FR", "np II"}, {"np.", "NO", "np I"}, {"oo", "PL", "oo"},
        {"22", "PL", "22"},    {"zw", "PL", "zw"},     {"np.", "GR", "np II"},
        // A private person of another EU state: the service is not taxed where its buyer is
        // identified for VAT, so it is np I.
        {"np.", "DE", "np I", false}, {"np.", "FR", "np I", false},
        // An explicit code stays the user's.
        {"np II", "DE", "np II", false}, {"np I", "DE", "np I"},
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(ksefVatRateCode(QString::fromUtf8(c.input), QString::fromUtf8(c.country),
                                  c.euVatBuyer),
                  QString::fromUtf8(c.expected))
            << c.input << " / " << c.country << " / " << c.euVatBuyer;
}

// Blanks are trimmed and case is raised before matching, but the number must be two digits from 01
// to 13, so "GTU_5" and "GTU_14" both give an empty string.
TEST(KsefCodeTables, GtuCodesAreOneToThirteenInAnyCase)
{
    const std::pair<const char *, const char *> cases[] = {
        {"GTU_05", "GTU_05"}, {"gtu_05", "GTU_05"}, {" GTU_13 ", "GTU_13"}, {"GTU_01", "GTU_01"},
        {"GTU_5", ""},        {"GTU_14", ""},       {"GTU_00", ""},         {"GTU-05", ""},
        {"", ""},             {"GTU_0A", ""},
    };
    for (const auto &[input, expected] : cases)
        EXPECT_EQ(ksefGtuCode(QString::fromUtf8(input)), QString::fromUtf8(expected)) << input;
}

TEST(KsefCodeTables, PaymentFormsAreMatchedExactly)
{
    const std::pair<const char *, int> cases[] = {
        {"gotówką", 1},   {"zapłacono gotówką", 1}, {"kartą płatniczą", 2}, {"czekiem", 4},
        {"przelewem", 6}, {"zapłacono przelewem", 6}, {"Przelewem", 0},     {"barter", 0},
        {"", 0},
    };
    // The inputs hold Polish letters, so they must be decoded as UTF-8 to equal the table's texts.
    // 0 means no match, as the capital in "Przelewem" shows.
    for (const auto &[input, expected] : cases)
        EXPECT_EQ(ksefPaymentFormCode(QString::fromUtf8(input)), expected) << input;
}

// A pair holds the table and its number column. Both parts matter, since advances keep their
// number in NR_FAKTURY just as ordinary invoices do, in a different table.
TEST(KsefCodeTables, TablesOfKindsAndArchivePages)
{
    using Pair = std::pair<QString, QString>;
    const Pair invoices{QStringLiteral("FAKTURY"), QStringLiteral("NR_FAKTURY")};
    const Pair corrections{QStringLiteral("FAKTURY_KORYG"), QStringLiteral("NR_F_KORYG")};
    const Pair advances{QStringLiteral("FAKTURY_ZAL"), QStringLiteral("NR_FAKTURY")};
    EXPECT_EQ(invoiceTableForKind(QStringLiteral("VAT")), invoices);
    EXPECT_EQ(invoiceTableForKind(QStringLiteral("KOR")), corrections);
    EXPECT_EQ(invoiceTableForKind(QStringLiteral("KOR_ROZ")), corrections);
    EXPECT_EQ(invoiceTableForKind(QStringLiteral("ZAL")), advances);
    EXPECT_EQ(invoiceTableForKind(QStringLiteral("ROZ")), advances);
    // Kinds are case-sensitive, and an unknown one gives a pair of empty strings.
    EXPECT_EQ(invoiceTableForKind(QStringLiteral("vat")), Pair());
    EXPECT_EQ(invoiceTableForKind(QString()), Pair());
    EXPECT_EQ(invoiceTableForArchivePage(0), invoices);
    EXPECT_EQ(invoiceTableForArchivePage(5), corrections);
    EXPECT_EQ(invoiceTableForArchivePage(7), advances);
    EXPECT_EQ(invoiceTableForArchivePage(3), Pair());
}

TEST(KsefCodeTables, TokenFormat)
{
    // Ten digits followed by 54 letters "a" make 64 hexadecimal characters.
    const QString hex64 = QString(64, u'a').replace(0, 10, QStringLiteral("0123456789"));
    const QString valid = QStringLiteral("20260315-EC-1A2B3C-4D5E-6F7A|nip-1234563218|") + hex64;
    EXPECT_TRUE(isValidKsefTokenFormat(valid));
    // The only small "a" letters are in the hexadecimal part, so this shows that capitals are
    // accepted there while "nip" stays as it was.
    EXPECT_TRUE(isValidKsefTokenFormat(QString(valid).replace(u'a', u'A')));
    EXPECT_FALSE(isValidKsefTokenFormat(QString(valid).replace(QStringLiteral("-EC-"),
                                                               QStringLiteral("-ec-"))));
    // The length is exact: 63 characters fail here and 65 on the next line.
    EXPECT_FALSE(isValidKsefTokenFormat(valid.chopped(1)));
    EXPECT_FALSE(isValidKsefTokenFormat(valid + u'0'));
    EXPECT_FALSE(isValidKsefTokenFormat(QStringLiteral(" ") + valid));
    EXPECT_FALSE(isValidKsefTokenFormat(QString(valid).replace(QStringLiteral("nip-1234563218"),
                                                               QStringLiteral("nip-123456321"))));
    EXPECT_FALSE(isValidKsefTokenFormat(QString()));
}

TEST(KsefCodeTables, StatusTextsAndTheirTests)
{
    EXPECT_EQ(ksefStatusText(200), QStringLiteral("Przyjęto"));
    EXPECT_EQ(ksefStatusText(440), QStringLiteral("Duplikat faktury"));
    EXPECT_EQ(ksefStatusText(550), QStringLiteral("Błąd serwera KSeF"));
    EXPECT_EQ(ksefStatusText(0), QStringLiteral("Nieznany błąd"));
    EXPECT_EQ(ksefStatusText(999), QStringLiteral("Nieznany błąd"));
    // Each row gives the status, then whether it is pending, then whether it counts as sent.
    // Pending statuses count as sent too; "Przyjęto" is sent but no longer pending.
    const std::tuple<const char *, bool, bool> statuses[] = {
        {"Wysłano", true, true},        {"Oczekuje", true, true},
        {"Przetwarzanie", true, true},  {"Przyjęto", false, true},
        {"Błąd semantyki", false, false}, {"przyjęto", false, false},
        {"", false, false},
    };
    for (const auto &[status, pending, sent] : statuses) {
        EXPECT_EQ(isKsefPendingStatus(QString::fromUtf8(status)), pending) << status;
        EXPECT_EQ(isKsefSentStatus(QString::fromUtf8(status)), sent) << status;
    }
}

TEST(KsefCodeTables, CountriesEnvironmentsAndPrefixes)
{
    EXPECT_EQ(ksefCountryCode(QStringLiteral("--")), QStringLiteral("PL"));
    EXPECT_EQ(ksefCountryCode(QStringLiteral("GR")), QStringLiteral("EL"));
    EXPECT_EQ(ksefCountryCode(QStringLiteral("DE")), QStringLiteral("DE"));
    EXPECT_EQ(ksefCountryCode(QString()), QString());
    EXPECT_EQ(ksefEnvironmentName(0), QStringLiteral("prod"));
    EXPECT_EQ(ksefEnvironmentName(1), QStringLiteral("demo"));
    EXPECT_EQ(ksefEnvironmentName(2), QStringLiteral("test"));
    // An index outside the known ones falls back to production.
    EXPECT_EQ(ksefEnvironmentName(7), QStringLiteral("prod"));
    EXPECT_EQ(stripCountryPrefix(QStringLiteral("PL1234563218")), QStringLiteral("1234563218"));
    EXPECT_EQ(stripCountryPrefix(QStringLiteral(" de123456789 ")), QStringLiteral("123456789"));
    EXPECT_EQ(stripCountryPrefix(QStringLiteral("1234563218")), QStringLiteral("1234563218"));
    EXPECT_EQ(stripCountryPrefix(QStringLiteral("X")), QStringLiteral("X"));
    // Only the letters A to Z form a prefix, in either case, so these two letters stay.
    EXPECT_EQ(stripCountryPrefix(QStringLiteral("ŻŻ123")), QStringLiteral("ŻŻ123"));
}

} // namespace
