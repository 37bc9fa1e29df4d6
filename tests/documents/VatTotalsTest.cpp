/*
 * Checks the money arithmetic of invoices at two levels: a VAT summary fed directly with amounts
 * per rate, and an in-memory item list that gets its totals from quantities, unit prices and
 * rates. The summary tests add a rate as text, a basis (0 for net, 1 for gross) and an amount,
 * then read back net, VAT and gross. The tests that read such totals from a filled list first call
 * renumber and computeVatRates. The remaining list tests cover walking, copying, discounts,
 * scaling to a wanted total and the unpaid state.
 */
#include <DocumentItems.h>
#include <VatRates.h>

#include <ReleaseDeleter.h>

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

::testing::AssertionResult near(double actual, double expected)
{
    // The tolerance absorbs binary rounding noise only: a difference of one grosz, 0.01, still
    // fails. A NaN fails too, because its comparison is false.
    if (std::fabs(actual - expected) < 1e-9)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " != " << expected;
}

struct Amount
{
    const char *rate;
    double amount;
};

struct Line
{
    const char *rate;
    double net;
    double vat;
    double gross;
};

// Expected lines stand in order of first appearance. Rates are told apart by their exact text, so
// "23" and "23 " make two lines although both count as 23 percent. In the first case 2.04 x 0.23 =
// 0.4692 gives 0.47, while rounding each 1.02 by itself would give 0.23 twice, 0.46. From gross
// the VAT is 100 x 23 / 123 = 18.70 and the net is the remaining 81.30.
struct SummaryCase
{
    const char *name;
    int basis;
    std::vector<Amount> amounts;
    std::vector<Line> lines;
};

// The VAT of a rate is computed once from the sum of that rate's amounts.
const SummaryCase summaryCases[] = {
    {"two lines of 1.02 at 23 from net",
     0,
     {{"23", 1.02}, {"23", 1.02}},
     {{"23", 2.04, 0.47, 2.51}}},
    {"order of first appearance",
     0,
     {{"23", 10}, {"zw.", 5}, {"23", 10}},
     {{"23", 20, 4.60, 24.60}, {"zw.", 5, 0, 5}}},
    {"one gross line at 23", 1, {{"23", 100.00}}, {{"23", 81.30, 18.70, 100.00}}},
    {"trailing blank is its own rate",
     0,
     {{"23", 10}, {"23 ", 10}},
     {{"23", 10, 2.30, 12.30}, {"23 ", 10, 2.30, 12.30}}},
    {"percent sign counts", 0, {{"23%", 100}}, {{"23%", 100, 23, 123}}},
    {"negative lines of a correction", 0, {{"8", -12.50}}, {{"8", -12.50, -1.00, -13.50}}},
};

class VatSummary : public ::testing::TestWithParam<SummaryCase>
{};

TEST_P(VatSummary, LinesPerRate)
{
    const SummaryCase &c = GetParam();
    VatRates rates;
    for (const Amount &a : c.amounts)
        rates.add(QString::fromUtf8(a.rate), c.basis, a.amount);
    // A fatal check, since the loop below indexes the summary by the expected count.
    ASSERT_EQ(rates.lines().size(), qsizetype(c.lines.size()));
    for (size_t i = 0; i < c.lines.size(); ++i) {
        const VatRate &line = rates.lines().at(qsizetype(i));
        EXPECT_EQ(line.getRate(), QString::fromUtf8(c.lines[i].rate));
        EXPECT_TRUE(near(line.getNet(), c.lines[i].net));
        EXPECT_TRUE(near(line.getVat(), c.lines[i].vat));
        EXPECT_TRUE(near(line.getGross(), c.lines[i].gross));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, VatSummary, ::testing::ValuesIn(summaryCases),
                         [](const auto &testCase) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name, so "zw." or "1.02" could not stand in one. The case
                             // names must also stay distinct after the replacement, because
                             // duplicates are refused.
                             std::string name = testCase.param.name;
                             for (char &ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST(VatRates, TotalsInPlnConvertEachLineByItself)
{
    VatRates rates;
    rates.add(QStringLiteral("23"), 0, 10.00);
    // The converted amounts are rounded to the grosz: 2.30 x 4.3210 = 9.9383 gives 9.94, and 43.21
    // + 9.94 = 53.15.
    EXPECT_TRUE(near(rates.getNetTotal(0, 4.3210), 43.21));
    EXPECT_TRUE(near(rates.getVatTotal(4.3210), 9.94));
    EXPECT_TRUE(near(rates.getGrossTotal(0, 4.3210), 53.15));

    // From gross the net is derived line by line, so net + VAT = gross after conversion.
    VatRates gross;
    gross.add(QStringLiteral("23"), 1, 100.00);
    gross.add(QStringLiteral("8"), 1, 54.00);
    const double x = 4.2512;
    EXPECT_TRUE(near(gross.getNetTotal(1, x) + gross.getVatTotal(x), gross.getGrossTotal(1, x)));
    // Each rate's gross is converted and rounded before summing: 54.00 x 4.2512 = 229.5648 gives
    // 229.56.
    EXPECT_TRUE(near(gross.getGrossTotal(1, x), 425.12 + 229.56));
}

TEST(VatRates, CorrectionSubtractsTheCorrectedSummary)
{
    VatRates after;
    after.add(QStringLiteral("23"), 0, 12.00);
    VatRates before;
    before.add(QStringLiteral("23"), 0, 10.00);
    before.add(QStringLiteral("8"), 0, 5.00);
    // Rate 23 is in both summaries, so its line becomes the difference: 12.00 - 10.00 net and 2.76
    // - 2.30 VAT. Rate 8 is only in the corrected one and is appended as a line with negated
    // amounts.
    after.subtract(before);
    ASSERT_EQ(after.lines().size(), 2);
    EXPECT_TRUE(near(after.lines()[0].getNet(), 2.00));
    EXPECT_TRUE(near(after.lines()[0].getVat(), 0.46));
    EXPECT_EQ(after.lines()[1].getRate(), QStringLiteral("8"));
    EXPECT_TRUE(near(after.lines()[1].getNet(), -5.00));
    EXPECT_TRUE(near(after.lines()[1].getVat(), -0.40));
    EXPECT_TRUE(near(after.lines()[1].getGross(), -5.40));
}

TEST(VatRates, KnownRates)
{
    VatRates rates;
    // An empty summary counts as known; after that a single unknown rate is enough to turn the
    // answer to false.
    EXPECT_TRUE(rates.allRatesKnown());
    rates.add(QStringLiteral("23"), 0, 1);
    rates.add(QStringLiteral("zw."), 0, 1);
    EXPECT_TRUE(rates.allRatesKnown());
    rates.add(QStringLiteral("17"), 0, 1);
    EXPECT_FALSE(rates.allRatesKnown());
}

// A list of in-memory items with the given net unit prices at one rate.
DocumentItems *listOf(std::initializer_list<double> prices, const char *rate = "23", int basis = 0)
{
    // The caller owns the returned list and has to release it; the tests here do so by holding it
    // in a ReleasePtr.
    DocumentItems *items = newDocumentItems();
    items->setCalculationBasis(basis);
    // Has to come before the items are added: no rate is set on them below, they take this
    // default.
    items->setDefaultVatRate(QString::fromUtf8(rate));
    for (double price : prices) {
        items->addNewItem();
        IItem *item = nullptr;
        // Walks to the end to reach the item just added, which is the last one.
        for (IItem *i = items->first(); i; i = items->next())
            item = i;
        item->setQuantity(1);
        if (basis == 0)
            item->setNetUnitPrice(price);
        else
            item->setGrossUnitPrice(price);
    }
    items->renumber(true);
    items->computeVatRates();
    return items;
}

TEST(DocumentItems, EmptyListAnswers)
{
    ReleasePtr<DocumentItems> items(newDocumentItems());
    EXPECT_EQ(items->getNetTotal(false), 0);
    EXPECT_EQ(items->getGrossTotal(true), 0);
    EXPECT_FALSE(items->hasDiscount());
    // True on an empty list because no item lacks a quantity.
    EXPECT_TRUE(items->allQuantitiesSet());
    EXPECT_FALSE(items->needsExemptionBasis());
    EXPECT_EQ(items->first(), nullptr);
}

TEST(DocumentItems, WalkAddAndMove)
{
    ReleasePtr<DocumentItems> items(newDocumentItems());
    for (const char *name : {"A", "B", "C"}) {
        IItem *item = items->newItem();
        item->setName(QString::fromLatin1(name));
        items->add(item);
        // Adding does not make the new item current; a walk has to start with first().
        EXPECT_EQ(items->current(), nullptr);
    }
    // Walking to the end moves the list's own cursor, so the steps below call first() again before
    // they rely on a position.
    auto names = [&] {
        QString all;
        for (IItem *i = items->first(); i; i = items->next())
            all += i->getName();
        return all;
    };
    EXPECT_EQ(names(), QStringLiteral("ABC"));
    items->first();
    // Stepping back from the first item answers null but leaves the cursor on that item, as the
    // next line shows.
    EXPECT_EQ(items->previous(), nullptr);
    EXPECT_EQ(items->current()->getName(), QStringLiteral("A"));
    items->first();
    items->next();
    // The moved item stays current: B goes above A and is still the one under the cursor. The same
    // holds for A after moveDown below.
    items->moveUp();
    EXPECT_EQ(items->current()->getName(), QStringLiteral("B"));
    EXPECT_EQ(names(), QStringLiteral("BAC"));
    items->first();
    items->next();
    items->moveDown();
    EXPECT_EQ(items->current()->getName(), QStringLiteral("A"));
    EXPECT_EQ(names(), QStringLiteral("BCA"));
}

TEST(DocumentItems, CopyTakesItemsByIssuedFlag)
{
    ReleasePtr<DocumentItems> source(listOf({1, 2, 3, 4}));
    int n = 0;
    // Flags the prices 1, 2, 3, 4 as 0, 1, 0, 1.
    for (IItem *i = source->first(); i; i = source->next())
        i->setIssued(std::int16_t(n++ % 2));
    struct Case
    {
        int mode;
        int count;
        double firstPrice;
    };
    // Mode 0 copies all items, 1 those flagged as issued (prices 2 and 4), 2 the others (prices 1
    // and 3), and 3 none.
    for (const Case &c : {Case{0, 4, 1}, Case{1, 2, 2}, Case{2, 2, 1}, Case{3, 0, 0}}) {
        ReleasePtr<DocumentItems> copy(newDocumentItems());
        copy->copyFrom(*source, c.mode);
        EXPECT_EQ(copy->count(), c.count) << c.mode;
        int line = 0;
        for (IItem *i = copy->first(); i; i = copy->next())
            EXPECT_EQ(i->getLineNumber(), ++line);
        if (c.count > 0) {
            EXPECT_TRUE(near(copy->first()->getNetUnitPrice(), c.firstPrice));
        }
    }
}

TEST(DocumentItems, KindDecidesNewItemRates)
{
    ReleasePtr<DocumentItems> eu(newDocumentItems());
    // The kind is set before the item is made, since it overrides the default rate at that moment:
    // type 8, like subtype 7 below, gives "0" in spite of the default 23.
    eu->getDocumentTypes().type = 8;
    eu->setDefaultVatRate(QStringLiteral("23"));
    eu->addNewItem();
    EXPECT_EQ(eu->first()->getVatRate(), QStringLiteral("0"));

    ReleasePtr<DocumentItems> reverse(newDocumentItems());
    reverse->getDocumentTypes().subtype = 7;
    reverse->setDefaultVatRate(QStringLiteral("23"));
    reverse->addNewItem();
    EXPECT_EQ(reverse->first()->getVatRate(), QStringLiteral("0"));
}

TEST(DocumentItems, ExemptionBasisByKind)
{
    ReleasePtr<DocumentItems> items(listOf({10}, "zw."));
    // The text is stored or returned without its outer blanks.
    items->setExemption(2, QStringLiteral("  art. 43 "));
    items->getDocumentTypes().type = 4;
    EXPECT_FALSE(items->needsExemptionBasis());
    EXPECT_EQ(items->getExemptionBasis(), QStringLiteral("art. 43"));
    items->getDocumentTypes().type = 0;
    // The answer depends on the document type as well as on the "zw." item, and stays true
    // although a basis has been entered.
    EXPECT_TRUE(items->needsExemptionBasis());
}

TEST(DocumentItems, DiscountTotals)
{
    ReleasePtr<DocumentItems> items(newDocumentItems());
    IItem *item = items->newItem();
    item->setQuantity(4);
    // The unit price is the one after the discount: 9.00 / 0.9 = 10.00 before it, so four pieces
    // make 40.00 and the discount is 4.00.
    item->setNetUnitPrice(9.00);
    item->setAppliedDiscount(10);
    item->setDiscount(10);
    items->add(item);
    EXPECT_TRUE(near(items->getDiscountTotal(), 4.00));
    EXPECT_TRUE(near(items->getTotalBeforeDiscount(), 40.00));
    EXPECT_TRUE(items->hasDiscount());
}

TEST(DocumentItems, DiscountForAllIgnoresHundredAndTheCurrentOne)
{
    ReleasePtr<DocumentItems> items(listOf({100, 50}));
    items->setDiscountForAll(100);
    // A discount of 100 is refused outright and the old value stays, so the prices are still 100
    // and 50 when 10 percent is applied: 150 x 0.9 = 135.00.
    EXPECT_EQ(items->getDiscount(), 0);
    items->setDiscountForAll(10);
    items->renumber(true);
    items->computeVatRates();
    EXPECT_TRUE(near(items->getNetTotal(false), 135.00));
}

// The calculator's proportional split reaches the wanted total to the grosz: the grosze the
// rounded prices leave go to the largest row, the last of equal ones.
TEST(DocumentItems, ScaleToTotalReachesTheTotalExactly)
{
    struct Case
    {
        std::vector<double> prices;
        std::vector<double> quantities;
        int basis;
        double target;
    };
    // The cases include targets that plain rounding misses. Three pieces for 100.00 have no unit
    // price in whole grosze, as 3 x 33.33 is 99.99; 0.01 over three equal rows rounds to 0.00 in
    // each; and a row with quantity 0 can carry no part of the total.
    const Case cases[] = {
        {{10, 10, 10}, {1, 1, 1}, 0, 100.00},
        {{10, 10, 10}, {1, 1, 1}, 1, 100.00},
        {{1, 2, 3, 4, 5, 6, 7}, {1, 1, 1, 1, 1, 1, 1}, 0, 1000.00},
        {{19.99, 0.01}, {1, 1}, 0, 50.00},
        {{12.5, 7.3, 3.1}, {3, 7, 0.125}, 0, 333.33},
        {{12.5, 7.3, 3.1}, {3, 7, 0.125}, 1, 333.33},
        {{100}, {3}, 0, 100.00},
        {{10, 10}, {0, 1}, 0, 55.55},
        {{1, 1, 1}, {1, 1, 1}, 0, 0.01},
        {{9999999.99, 0.0001}, {1, 99999}, 0, 1234567.89},
        {{0.33, 0.33, 0.34}, {1, 1, 1}, 0, 2.00},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.prices.size() << " rows, basis " << c.basis << ", target " << c.target);
        ReleasePtr<DocumentItems> items(newDocumentItems());
        items->setCalculationBasis(c.basis);
        items->setDefaultVatRate(QStringLiteral("23"));
        for (size_t i = 0; i < c.prices.size(); ++i) {
            IItem *item = items->newItem();
            item->setQuantity(c.quantities[i]);
            if (c.basis == 0)
                item->setNetUnitPrice(c.prices[i]);
            else
                item->setGrossUnitPrice(c.prices[i]);
            item->setVatRate(QStringLiteral("23"));
            items->add(item);
        }
        items->renumber(true);
        items->computeVatRates();
        items->scaleToTotal(c.target);
        // Scaling changes the prices, so the rates are computed again before the total is read.
        items->computeVatRates();
        // Only the total on the document's own basis has to hit the target; the other one follows
        // from the VAT.
        const double total = c.basis == 0 ? items->getNetTotal(false) : items->getGrossTotal(false);
        EXPECT_TRUE(near(total, c.target)) << total;
    }

    // Three equal rows: the last one carries the grosz.
    ReleasePtr<DocumentItems> items(listOf({10, 10, 10}));
    items->scaleToTotal(100.00);
    std::vector<double> prices;
    for (IItem *i = items->first(); i; i = items->next())
        prices.push_back(i->getNetUnitPrice());
    // 100.00 / 3 rounds to 33.33, three of them make 99.99, and the missing 0.01 goes to the last
    // row.
    EXPECT_TRUE(near(prices.at(0), 33.33) && near(prices.at(1), 33.33)
                && near(prices.at(2), 33.34));
}

TEST(DocumentItems, UnpaidFlag)
{
    // The steps build on one another. Before storing, an amount left to pay makes the document
    // unpaid; once stored, the 50 no longer counts and the explicit flag decides; type 7 is not
    // unpaid even with the flag set.
    ReleasePtr<DocumentItems> items(newDocumentItems());
    EXPECT_FALSE(items->isUnpaid());
    items->setLeftToPay(50);
    EXPECT_TRUE(items->isUnpaid());
    items->setStored(true);
    EXPECT_FALSE(items->isUnpaid());
    items->setUnpaid(true);
    EXPECT_TRUE(items->isUnpaid());
    items->getDocumentTypes().type = 7;
    EXPECT_FALSE(items->isUnpaid());
}

TEST(DocumentItems, GrossBasedDocumentTotals)
{
    ReleasePtr<DocumentItems> items(listOf({100.00, 23.00}, "23", 1));
    // The unit prices are gross here: 123.00 holds 123 x 23 / 123 = 23.00 of VAT, which leaves
    // 100.00 net.
    EXPECT_TRUE(near(items->getGrossTotal(false), 123.00));
    EXPECT_TRUE(near(items->getVatTotal(false), 23.00));
    EXPECT_TRUE(near(items->getNetTotal(false), 100.00));
}

TEST(DocumentItems, ThousandLinesSumPerRate)
{
    std::initializer_list<double> none{};
    ReleasePtr<DocumentItems> items(listOf(none));
    for (int i = 0; i < 1000; ++i) {
        IItem *item = items->newItem();
        item->setQuantity(1);
        item->setNetUnitPrice(1.02);
        // Odd indexes get 23 and even ones 8, so each rate has 500 lines and a net sum of 510.00.
        item->setVatRate(i % 2 ? QStringLiteral("23") : QStringLiteral("8"));
        items->add(item);
    }
    items->renumber(true);
    items->computeVatRates();
    // 500 x 1.02 at 23 and at 8: the VAT from the sums, not 500 x 0.23 and 500 x 0.08.
    EXPECT_TRUE(near(items->getNetTotal(false), 1020.00));
    // 510.00 x 0.23 = 117.30 and 510.00 x 0.08 = 40.80; rounding line by line would give 115.00
    // and 40.00.
    EXPECT_TRUE(near(items->getVatTotal(false), 117.30 + 40.80));
}

} // namespace
