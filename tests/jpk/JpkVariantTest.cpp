/*
 * Checks the decisions behind a JPK export in three steps: the dialog's structure, year, month and
 * purpose become a variant number, the number becomes a specification and a writer object, and
 * stored rates, quantities and currencies become the text the file holds. The variant number ties
 * the first three tests together, so chooseJpkVariant, describeJpkVariant and newJpkDocument must
 * agree on the numbering. The tests share no state and can run in any order.
 */
#include <JpkFa4.h>
#include <JpkFactory.h>
#include <JpkVat.h>
#include <JpkValues.h>

#include <gtest/gtest.h>

TEST(JpkVariant, TheDialogsChoiceFollowsStructurePeriodAndPurpose)
{
    // For the two V7 structures the expected number is a base plus the purpose. The bases are 2,
    // 10 and 18 for JpkStructureV7M and 6, 14 and 22 for JpkStructureV7K. The V7M rows pin the
    // changes of base at January 2022 and February 2026: December 2025 with purpose 2 gives 10 + 2
    // = 12, and February 2026 with purpose 0 gives 18. A year that is not a number falls back to
    // the first base.
    const struct
    {
        int structure;
        const char *year;
        const char *month;
        // Outside 0 to 3 a V7 structure yields no choice, while JpkStructureVat gets variant 1
        // even with -1 and an empty period.
        int purpose;
        int variant; // -1: no choice
        const char *baseName;
    } cases[] = {
        {JpkStructureVat, "2026", "Marzec", 0, 1, "jpk_vat"},
        {JpkStructureVat, "", "", -1, 1, "jpk_vat"},
        {JpkStructureFa, "2019", "Luty", 3, 0, "jpk_fa"},
        {JpkStructureV7M, "2021", "Grudzień ", 0, 2, "jpk_vat7m"},
        {JpkStructureV7M, "2021", "Grudzień ", 3, 5, "jpk_vat7m"},
        {JpkStructureV7M, "2022", "Styczeń", 0, 10, "jpk_vat7m"},
        {JpkStructureV7M, "2025", "Grudzień ", 2, 12, "jpk_vat7m"},
        {JpkStructureV7M, "2026", "Styczeń", 1, 11, "jpk_vat7m"},
        {JpkStructureV7M, "2026", "Luty", 0, 18, "jpk_vat7m"},
        {JpkStructureV7M, "2027", "Styczeń", 3, 21, "jpk_vat7m"},
        {JpkStructureV7M, "abc", "Luty", 0, 2, "jpk_vat7m"},
        {JpkStructureV7K, "2020", "Marzec", 1, 7, "jpk_vat7k"},
        {JpkStructureV7K, "2024", "Czerwiec", 0, 14, "jpk_vat7k"},
        {JpkStructureV7K, "2026", "Styczeń", 3, 17, "jpk_vat7k"},
        {JpkStructureV7K, "2026", "Marzec", 2, 24, "jpk_vat7k"},
        {JpkStructureV7M, "2026", "Marzec", -1, -1, ""},
        {JpkStructureV7K, "2026", "Marzec", 4, -1, ""},
        {4, "2026", "Marzec", 0, -1, ""},
    };
    for (const auto &c : cases) {
        const auto choice = chooseJpkVariant(c.structure, QString::fromUtf8(c.year),
                                             QString::fromUtf8(c.month), c.purpose);
        // The rows without a choice must leave the loop here: below, choice is dereferenced and -1
        // would turn into a huge unsigned number.
        if (c.variant < 0) {
            EXPECT_FALSE(choice.has_value()) << c.structure << " " << c.year << " " << c.purpose;
            continue;
        }
        ASSERT_TRUE(choice.has_value()) << c.structure << " " << c.year << " " << c.purpose;
        EXPECT_EQ(choice->variant, unsigned(c.variant)) << c.structure << " " << c.year << " "
                                                        << c.month << " " << c.purpose;
        EXPECT_EQ(choice->baseName, QLatin1String(c.baseName));
    }
}

TEST(JpkVariant, TheFactoryTableGivesFileKindGenerationPurposeAndParts)
{
    using S = JpkVariantSpec;
    // Months on either side of a quarter's end. Variant 6 has both closing flags set for March but
    // just the second for April, and variants 14 and 22 repeat this with December and September.
    // With purpose "2" the number alone fixes the flags: variant 9 has both even in April.
    const QDate march(2024, 3, 1);
    const QDate april(2024, 4, 1);
    const struct
    {
        unsigned variant;
        QDate from;
        S spec;
    } cases[] = {
        {0, march, {S::Fa4, 0, true, QString(), false, false}},
        {1, march, {S::Vat3, 0, true, QString(), false, false}},
        {2, march, {S::V7, 1, true, "1", true, true}},
        {3, march, {S::V7, 1, true, "2", true, false}},
        {4, march, {S::V7, 1, true, "2", false, true}},
        {5, march, {S::V7, 1, true, "2", true, true}},
        {6, march, {S::V7, 1, false, "1", true, true}},
        {6, april, {S::V7, 1, false, "1", false, true}},
        {7, april, {S::V7, 1, false, "2", true, false}},
        {9, april, {S::V7, 1, false, "2", true, true}},
        {10, april, {S::V7, 2, true, "1", true, true}},
        {14, QDate(2024, 12, 1), {S::V7, 2, false, "1", true, true}},
        {14, QDate(2024, 11, 1), {S::V7, 2, false, "1", false, true}},
        {16, april, {S::V7, 2, false, "2", false, true}},
        {19, april, {S::V7, 3, true, "2", true, false}},
        {22, QDate(2026, 9, 1), {S::V7, 3, false, "1", true, true}},
        {22, QDate(2026, 8, 1), {S::V7, 3, false, "1", false, true}},
        {25, april, {S::V7, 3, false, "2", true, true}},
        {26, april, {S::None, 0, true, QString(), false, false}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(describeJpkVariant(c.variant, c.from), c.spec) << c.variant;
}

TEST(JpkVariant, TheFactoryMakesTheWritersBuiltAndNothingOutsideTheTable)
{
    const QDateTime from(QDate(2026, 3, 1), QTime(0, 0));
    const QDateTime to(QDate(2026, 3, 31), QTime(0, 0));
    auto fa = newJpkDocument(0, from, to, QStringLiteral("3"), nullptr, false);
    // A null result and an object of the wrong class both end as nullptr here, so one check covers
    // the two and makes the static_cast below valid.
    ASSERT_NE(dynamic_cast<JpkFa4 *>(fa.get()), nullptr);
    EXPECT_FALSE(fa->hasDeclaration());
    EXPECT_EQ(static_cast<JpkFa4 *>(fa.get())->header()->systemCode(), QStringLiteral("JPK_FA (4)"));
    auto vat = newJpkDocument(1, from, to, QStringLiteral("3"), nullptr, false);
    auto *jpkVat = dynamic_cast<JpkVat *>(vat.get());
    ASSERT_NE(jpkVat, nullptr);
    EXPECT_EQ(jpkVat->getPurpose(), QStringLiteral("3"));
    EXPECT_EQ(jpkVat->header()->getDateFrom(), from);
    EXPECT_EQ(jpkVat->header()->systemCode(), QStringLiteral("JPK_VAT (3)"));
    // 26 is the first number past the last V7 variant, 25; describeJpkVariant gives kind None for
    // it.
    EXPECT_EQ(newJpkDocument(26, from, to, QString(), nullptr, false), nullptr);
}

TEST(JpkValues, RowRatesAreWrittenInTheSchemasSpelling)
{
    const struct
    {
        // Type 7 turns the P_12 rate into "oo" whatever the line says, while P_12Z ignores the
        // type and keeps "0". Types 3 and 4 let a row through even when its rate is unknown or
        // empty.
        int typ;
        const char *rate;
        bool eligible;
        const char *invoiceRate; // P_12
        const char *orderRate;   // P_12Z
    } cases[] = {
        {0, "23", true, "23", "23"},   {0, "8", true, "8", "8"},     {0, "ZW", true, "zw", "zw"},
        {0, "zw.", true, "zw", "zw"},  {0, "nd.", true, "0", "0"},   {0, "np I", true, "np", "np"},
        {0, "oo", true, "oo", "oo"},   {7, "0", true, "oo", "0"},    {0, "23%", true, "23", "23"},
        {0, "", false, "", ""},        {4, "", true, "", ""},        {3, "xx", true, "", ""},
        {0, "7", true, "7", "7"},      {0, "2", true, "", ""},    {0, "x5", false, "", ""},
    };
    for (const auto &c : cases) {
        // The three checks take the normalised code, not the stored text: "ZW" and "zw." both end
        // as "zw", and "23%" as "23".
        const QString code = jpkRateCode(QString::fromUtf8(c.rate));
        EXPECT_EQ(isJpkRowEligible(c.typ, code), c.eligible) << c.typ << " " << c.rate;
        EXPECT_EQ(jpkInvoiceRowRate(c.typ, code), QLatin1String(c.invoiceRate)) << c.rate;
        EXPECT_EQ(jpkSchemaRate(code), QLatin1String(c.orderRate)) << c.rate;
    }
}

TEST(JpkValues, QuantitiesHaveSixDecimalsRoundedHalfAwayFromZero)
{
    // 0.0000005 is half of the last place and moves away from zero in both signs; 1.0000004999 is
    // just under the half and goes down.
    const struct
    {
        double value;
        const char *text;
    } cases[] = {{1.2345, "1.234500"}, {2.5, "2.500000"},       {0.0000005, "0.000001"},
                 {-0.0000005, "-0.000001"}, {1.0000004999, "1.000000"}, {-3, "-3.000000"}};
    for (const auto &c : cases)
        EXPECT_EQ(formatQuantity6(c.value), QLatin1String(c.text)) << c.value;
}

TEST(JpkValues, OnlyTheSchemasCurrencyCodesAreAccepted)
{
    for (const char *code : {"PLN", "EUR", "USD", "CHF"})
        EXPECT_TRUE(isJpkCurrencyCode(QLatin1String(code))) << code;
    // "XYZ" has the right shape but is refused, so the check is against a list, and "eur" shows
    // that case matters.
    for (const char *code : {"zł", "eur", "EURO", "", "XYZ"})
        EXPECT_FALSE(isJpkCurrencyCode(QString::fromUtf8(code))) << code;
}
