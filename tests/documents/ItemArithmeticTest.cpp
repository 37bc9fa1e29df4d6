/*
 * Checks the money arithmetic of a single Item without a database. Tables of worked examples drive
 * two parameterised tests: one sets quantity, unit prices and rate and calls recalculate, the
 * other sets a price with an old and a wanted discount and calls applyDiscount. Plain tests cover
 * the default rate, the reading of rate texts and the copying of an item. Amounts are compared
 * through near, because results of decimal arithmetic in doubles need not match a literal bit for
 * bit.
 */
#include <DocumentItems.h>
#include <Item.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

::testing::AssertionResult near(double actual, double expected)
{
    // The tolerance is absolute and far below a grosz, so a wrong rounding still shows. For the
    // fourteen-digit case neighbouring doubles lie about 0.002 apart, so there the check amounts
    // to equality. A NaN fails, as its comparison is false.
    if (std::fabs(actual - expected) < 1e-9)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " != " << expected;
}

struct LineCase
{
    const char *name;
    // 0 starts from the net unit price, 1 from the gross one. From net, 3 x 10.15 is 30.45, the
    // tax 7.0035 becomes 7.00, the gross is 37.45 and the gross unit price 12.48. From gross, 3 x
    // 12.30 is 36.90, of which 36.90 x 8 / 108 = 2.73 is tax, leaving 34.17 net.
    int basis;
    double quantity;
    double netUnit;
    double grossUnit;
    const char *rate;
    // Amounts are rounded to two decimals, halves upwards. The double nearest to 1.005 lies
    // slightly below it, so the expected 1.01 rules out rounding the raw binary value.
    double net;
    double vat;
    double gross;
    // The basis price is kept as given, even 0.3333333, while the other unit price is derived to
    // two decimals. With quantity 0 there is no amount to go by: the basis price 12.345 becomes
    // 12.35 and the other price, 9.99 on input, becomes 0.
    double derivedNetUnit;
    double derivedGrossUnit;
};

// Worked examples of the line arithmetic from net and from gross, and its edges.
const LineCase lineCases[] = {
    {"from net, 3 x 10.15 at 23", 0, 3, 10.15, 0, "23", 30.45, 7.00, 37.45, 10.15, 12.48},
    {"from gross, 3 x 12.30 at 8", 1, 3, 0, 12.30, "8", 34.17, 2.73, 36.90, 11.39, 12.30},
    {"exempt from net", 0, 2, 10.00, 0, "zw.", 20.00, 0, 20.00, 10.00, 10.00},
    {"half grosz rounds up", 0, 1, 1.005, 0, "0", 1.01, 0, 1.01, 1.005, 1.01},
    {"rate with percent sign", 0, 1, 100.00, 0, "23%", 100.00, 23.00, 123.00, 100.00, 123.00},
    {"rate with blanks", 0, 1, 100.00, 0, " 23 ", 100.00, 23.00, 123.00, 100.00, 123.00},
    {"decimal comma rate", 0, 1, 100.00, 0, "5,5", 100.00, 5.50, 105.50, 100.00, 105.50},
    {"decimal point rate", 0, 1, 100.00, 0, "5.5", 100.00, 5.50, 105.50, 100.00, 105.50},
    {"not taxed", 0, 1, 100.00, 0, "np.", 100.00, 0, 100.00, 100.00, 100.00},
    {"quantity 0 from net", 0, 0, 12.345, 9.99, "23", 0, 0, 0, 12.35, 0},
    {"quantity 0 from gross", 1, 0, 9.99, 12.345, "23", 0, 0, 0, 0, 12.35},
    {"negative quantity", 0, -2, 10.00, 0, "23", -20.00, -4.60, -24.60, 10.00, 12.30},
    {"fourteen integer digits", 0, 1, 12345678901234.0, 0, "0", 12345678901234.0, 0,
     12345678901234.0, 12345678901234.0, 12345678901234.0},
    {"more decimals than kept", 0, 3, 0.3333333, 0, "23", 1.00, 0.23, 1.23, 0.3333333, 0.41},
};

class LineArithmetic : public ::testing::TestWithParam<LineCase>
{};

TEST_P(LineArithmetic, AmountsFollowFromTheUnitPriceOfTheBasis)
{
    const LineCase &c = GetParam();
    Item item;
    item.setQuantity(c.quantity);
    item.setNetUnitPrice(c.netUnit);
    item.setGrossUnitPrice(c.grossUnit);
    item.setVatRate(QString::fromUtf8(c.rate));
    // The second argument stands in for an empty rate. No line case has one, so here the rate in
    // the table is what counts.
    item.recalculate(c.basis, QStringLiteral("23"));
    EXPECT_TRUE(near(item.getNetAmount(), c.net));
    EXPECT_TRUE(near(item.getVatAmount(), c.vat));
    EXPECT_TRUE(near(item.getGrossAmount(), c.gross));
    EXPECT_TRUE(near(item.getNetUnitPrice(), c.derivedNetUnit));
    EXPECT_TRUE(near(item.getGrossUnitPrice(), c.derivedGrossUnit));
}

INSTANTIATE_TEST_SUITE_P(Cases, LineArithmetic, ::testing::ValuesIn(lineCases),
                         [](const auto &info) {
                             // Googletest accepts only letters, digits and underscores in these
                             // names and needs them to be unique. Two case names that differ only
                             // in punctuation would therefore clash.
                             std::string name = info.param.name;
                             for (char &ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// The default is also written into the item, so the rate shown agrees with the tax charged: 8% of
// 10.00 is 0.80.
TEST(Item, EmptyRateTakesTheDefaultOfTheRecalculation)
{
    Item item;
    item.setQuantity(1);
    item.setNetUnitPrice(10.0);
    item.recalculate(0, QStringLiteral("8"));
    EXPECT_EQ(item.getVatRate(), QStringLiteral("8"));
    EXPECT_TRUE(near(item.getVatAmount(), 0.80));
}

// Exempt and untaxed texts and an empty one are readable and count as 0, whereas other words,
// trailing letters, negative rates and 150 are refused.
TEST(Item, VatRateTextsAreReadOrRefused)
{
    struct Case
    {
        const char *text;
        bool readable;
        double value;
    };
    const Case cases[] = {
        {"23", true, 23},   {"23%", true, 23},   {" 23 ", true, 23}, {"5,5", true, 5.5},
        {"5.5", true, 5.5}, {"zw.", true, 0},    {"np.", true, 0},   {"np I", true, 0},
        {"", true, 0},      {"oo", false, 0},    {"23a", false, 0},  {"150", false, 150},
        {"-5", false, 0},   {"5,5,5", false, 0},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(isReadableVatRate(text), c.readable) << c.text;
        // The value is compared for readable texts only, so the number beside a refused text, such
        // as 150, is never checked.
        if (c.readable)
            EXPECT_TRUE(near(itemVatRateValue(text), c.value)) << c.text;
    }
}

struct DiscountCase
{
    const char *name;
    int basis;
    double netUnit;
    double grossUnit;
    // The discount already contained in the unit price. It is divided out before the wanted one is
    // applied: 90.00 at 10% goes back to 100.00, and 20% off that gives 80.00, not 72.00.
    double applied;
    // A negative value is a surcharge, so -10 turns 100.00 into 110.00. A wanted discount of 100
    // or 150 is refused: the price stays and the discount returns to the applied 10.
    double wanted;
    double expectedNetUnit;
    double expectedGrossUnit;
    double expectedApplied;
    double expectedDiscount;
    // An applied discount of 100 leaves no price to work back to, since the divisor would be 0.
    // The price then stays at 90.00, and both the applied discount and this value become 0.
    double expectedBeforeDiscount;
};

const DiscountCase discountCases[] = {
    {"ten to twenty percent does not compound", 0, 90.00, 0, 10, 20, 80.00, 0, 20, 20, 100.00},
    {"surcharge", 0, 100.00, 0, 0, -10, 110.00, 0, -10, -10, 100.00},
    {"hundred refused", 0, 90.00, 0, 10, 100, 90.00, 0, 10, 10, 100.00},
    {"hundred fifty refused", 0, 90.00, 0, 10, 150, 90.00, 0, 10, 10, 100.00},
    {"same discount only refreshes", 0, 90.00, 0, 10, 10, 90.00, 0, 10, 10, 100.00},
    {"applied hundred is reset", 0, 90.00, 0, 100, 20, 90.00, 0, 0, 20, 0},
    {"from gross", 1, 90.00, 123.00, 0, 10, 90.00, 110.70, 10, 10, 90.00},
};

class DiscountArithmetic : public ::testing::TestWithParam<DiscountCase>
{};

// The basis picks which price changes: from gross, 123.00 less 10% becomes 110.70 and the net
// price stays at 90.00, which is also the price before discount there.
TEST_P(DiscountArithmetic, PriceStartsFromThePriceWithoutTheOldDiscount)
{
    const DiscountCase &c = GetParam();
    Item item;
    item.setNetUnitPrice(c.netUnit);
    item.setGrossUnitPrice(c.grossUnit);
    item.setAppliedDiscount(c.applied);
    item.setDiscount(c.wanted);
    item.applyDiscount(c.basis);
    EXPECT_TRUE(near(item.getNetUnitPrice(), c.expectedNetUnit));
    EXPECT_TRUE(near(item.getGrossUnitPrice(), c.expectedGrossUnit));
    EXPECT_TRUE(near(item.getAppliedDiscount(), c.expectedApplied));
    EXPECT_TRUE(near(item.getDiscount(), c.expectedDiscount));
    EXPECT_TRUE(near(item.getPriceBeforeDiscount(), c.expectedBeforeDiscount));
}

INSTANTIATE_TEST_SUITE_P(Cases, DiscountArithmetic, ::testing::ValuesIn(discountCases),
                         [](const auto &info) {
                             std::string name = info.param.name;
                             for (char &ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// The prices before and after discount and the two discounts deliberately do not fit together, so
// a copy that recalculated or mixed up fields would show. The blanks in the ident must survive
// too. A new field of Item needs a line in both halves of this test.
TEST(Item, CopyTakesEveryValue)
{
    Item source;
    source.setLineNumber(4);
    source.setIdent(QStringLiteral(" T1 "));
    source.setName(QStringLiteral("Olej"));
    source.setUnit(QStringLiteral("l"));
    source.setItemClass(QStringLiteral("K"));
    source.setPkwiu(QStringLiteral("19.20"));
    source.setQuantity(2.5);
    source.setNetUnitPrice(10);
    source.setNetAmount(25);
    source.setVatRate(QStringLiteral("23"));
    source.setVatAmount(5.75);
    source.setGrossUnitPrice(12.3);
    source.setGrossAmount(30.75);
    source.setPriceBeforeDiscount(11);
    source.setDiscount(5);
    source.setAppliedDiscount(4);
    source.setIssued(1);
    source.setDescription(QStringLiteral("opis"));
    source.setTariffCode(QStringLiteral("2710"));
    source.setCode(QStringLiteral("C1"));
    source.setCountry(QStringLiteral("DE"));
    Item copy;
    copy.copyFrom(source);
    EXPECT_EQ(copy.getLineNumber(), 4);
    EXPECT_EQ(copy.getIdent(), QStringLiteral(" T1 "));
    EXPECT_EQ(copy.getName(), QStringLiteral("Olej"));
    EXPECT_EQ(copy.getUnit(), QStringLiteral("l"));
    EXPECT_EQ(copy.getItemClass(), QStringLiteral("K"));
    EXPECT_EQ(copy.getPkwiu(), QStringLiteral("19.20"));
    // Exact comparison is right here, because copying does no arithmetic.
    EXPECT_EQ(copy.getQuantity(), 2.5);
    EXPECT_EQ(copy.getNetUnitPrice(), 10);
    EXPECT_EQ(copy.getNetAmount(), 25);
    EXPECT_EQ(copy.getVatRate(), QStringLiteral("23"));
    EXPECT_EQ(copy.getVatAmount(), 5.75);
    EXPECT_EQ(copy.getGrossUnitPrice(), 12.3);
    EXPECT_EQ(copy.getGrossAmount(), 30.75);
    EXPECT_EQ(copy.getPriceBeforeDiscount(), 11);
    EXPECT_EQ(copy.getDiscount(), 5);
    EXPECT_EQ(copy.getAppliedDiscount(), 4);
    EXPECT_EQ(copy.getIssued(), 1);
    EXPECT_EQ(copy.getDescription(), QStringLiteral("opis"));
    EXPECT_EQ(copy.getTariffCode(), QStringLiteral("2710"));
    EXPECT_EQ(copy.getCode(), QStringLiteral("C1"));
    EXPECT_EQ(copy.getCountry(), QStringLiteral("DE"));
}

} // namespace
