#include <DeclarationClass.h>
#include <JpkV7Rules.h>

#include <gtest/gtest.h>

#include <map>

namespace {

using KMap = std::map<int, double>;

} // namespace

TEST(JpkV7Rules, EachSalesNetIsCountedOnceByWhatItIs)
{
    JpkV7SalesColumns mixed;
    mixed.exempt = 7;
    mixed.zero = 100;
    mixed.notApplicable = 30;
    mixed.net23 = 50;
    mixed.vat23 = 11.5;
    mixed.net8 = 10;
    mixed.vat8 = 0.8;
    mixed.net5 = 20;
    mixed.vat5 = 1;
    const struct
    {
        int typ;
        int rodzaj;
        KMap k;
        double outputTax;
    } cases[] = {
        // domestic: 0 % in K_13, the not-subject net (np I here) in K_11
        {0,
         0,
         {{10, 7},
          {11, 30},
          {13, 100},
          {15, 20},
          {16, 1},
          {17, 10},
          {18, 0.8},
          {19, 50},
          {20, 11.5}},
         13.3},
        // EU invoice: 0 % goods K_21, services abroad K_11 (and K_12 only for a buyer
        // identified for VAT, below)
        {0,
         8,
         {{10, 7},
          {11, 30},
          {15, 20},
          {16, 1},
          {17, 10},
          {18, 0.8},
          {19, 50},
          {20, 11.5},
          {21, 100}},
         13.3},
        // export: 0 % K_22, services abroad K_11 only
        {0,
         12,
         {{10, 7},
          {11, 30},
          {15, 20},
          {16, 1},
          {17, 10},
          {18, 0.8},
          {19, 50},
          {20, 11.5},
          {22, 100}},
         13.3},
        // reverse charge: the whole net outside the Polish tax, whatever rate the lines carry
        {7, 0, {{11, 217}}, 0},
        {7, 8, {{11, 217}, {12, 217}}, 0},
        {7, 12, {{11, 217}}, 0},
    };
    // np II among the not-subject net: K_12 takes that part; on an EU invoice to a buyer
    // identified for VAT in another EU state all of it; under reverse charge the whole net
    // when the buyer is so identified or the invoice is an EU one.
    const struct
    {
        int typ;
        int rodzaj;
        bool euVatBuyer;
        double k11;
        double k12;
    } euCases[] = {{0, 0, true, 30, 12},   {0, 12, false, 30, 12}, {0, 8, false, 30, 12},
                   {0, 8, true, 30, 30},   {7, 0, false, 217, 0},  {7, 0, true, 217, 217},
                   {7, 8, false, 217, 217}};
    for (const auto &c : euCases) {
        JpkV7SalesColumns withEu = mixed;
        withEu.notApplicableEu = 12;
        withEu.euVatBuyer = c.euVatBuyer;
        const JpkV7SalesRow row = jpkV7SalesAmounts(c.typ, c.rodzaj, withEu);
        EXPECT_DOUBLE_EQ(row.k.count(11) ? row.k.at(11) : 0, c.k11) << c.typ << "/" << c.rodzaj;
        EXPECT_DOUBLE_EQ(row.k.count(12) ? row.k.at(12) : 0, c.k12) << c.typ << "/" << c.rodzaj;
        EXPECT_EQ(row.k.count(13) ? row.k.at(13) : 0, c.rodzaj == 0 && c.typ == 0 ? 100 : 0);
    }
    for (const auto &c : cases) {
        const JpkV7SalesRow row = jpkV7SalesAmounts(c.typ, c.rodzaj, mixed);
        EXPECT_EQ(row.k, c.k) << c.typ << "/" << c.rodzaj;
        EXPECT_DOUBLE_EQ(row.outputTax, c.outputTax) << c.typ << "/" << c.rodzaj;
        EXPECT_FALSE(row.otherRateRefused);
        const double k11 = row.k.count(11) ? row.k.at(11) : 0;
        const double k12 = row.k.count(12) ? row.k.at(12) : 0;
        EXPECT_LE(k12, k11) << "K_12 is part of K_11";
    }
}

TEST(JpkV7Rules, OtherRatesGoWhereTheBoxCaptionsPutThemOrAreRefused)
{
    const struct
    {
        double net;
        double vat;
        int pair;
    } cases[] = {
        {0, 0, 0},       {100, 7, 8},         {100, 22, 23},
        {-100, -22, 23}, {1234.57, 86.42, 8},               // 7 % rounded line by line
        {100, 3, -1},    {100, 4, -1},        {100, 0, -1}, // 3 %, 4 %, an unknown exempt text
        {100, 14.5, -1},                                    // 7 % and 22 % mixed in one document
        {0, 5, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(jpkV7OtherRatePair(c.net, c.vat), c.pair) << c.net << " " << c.vat;

    JpkV7SalesColumns seven;
    seven.net8 = 50;
    seven.vat8 = 4;
    seven.netX = 100;
    seven.vatX = 7;
    EXPECT_EQ(jpkV7SalesAmounts(0, 0, seven).k, (KMap{{17, 150}, {18, 11}}));
    JpkV7SalesColumns three;
    three.netX = 100;
    three.vatX = 3;
    EXPECT_TRUE(jpkV7SalesAmounts(0, 0, three).otherRateRefused);
    // Under reverse charge the rate does not matter: no tax is declared.
    EXPECT_FALSE(jpkV7SalesAmounts(7, 0, three).otherRateRefused);
}

TEST(JpkV7Rules, AmountsAreRoundedToTheGroszOnceAndAPairIsWrittenWhole)
{
    JpkV7SalesColumns c;
    c.net23 = 100.0049;
    c.vat23 = 0;
    c.net5 = 0.001;
    const JpkV7SalesRow row = jpkV7SalesAmounts(0, 0, c);
    EXPECT_EQ(row.k, (KMap{{19, 100.0}, {20, 0.0}}));
}

TEST(JpkV7Rules, KsefMarksOfTheThirdGeneration)
{
    const struct
    {
        const char *number;
        int rodzaj;
        int flag;
        bool bfk;
        const char *mark;
    } cases[] = {
        {"5260250274-20260310-0A1B2C-3D4E5F-A1", 0, 0, false, "NrKSeF"},
        {"5260250274-20260310-0A1B2C-3D4E5F-A1", 12, 0, true, "NrKSeF"}, // exports too
        {"", 0, 8, false, "DI"},                                         // WEW: no invoice
        {"", 0, 12, true, "DI"},
        {"", 12, 0, false, "BFK"},
        {"", 0, 0, false, "OFF"},
        {"  ", 0, 4, true, "BFK"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(jpkV7KsefMark(QString::fromLatin1(c.number), c.rodzaj, c.flag, c.bfk),
                  QLatin1String(c.mark))
            << c.number << " " << c.rodzaj << " " << c.flag;
    }
}

TEST(JpkV7Rules, FixedAssetsInAnyLetterCase)
{
    for (const char *event : {"Zakup środków trwałych", "ŚRODEK TRWAŁY", "Środek Trwały"})
        EXPECT_TRUE(isFixedAssetEvent(QString::fromUtf8(event))) << event;
    for (const char *event : {"Zakup towarów", "", "trwaly"})
        EXPECT_FALSE(isFixedAssetEvent(QString::fromUtf8(event))) << event;
}

TEST(JpkV7Rules, DeclarationBoxesFollowTheSchemasFormulas)
{
    struct Expect
    {
        int p19, p20, p37, p38, p43, p48, p51, p53, p62;
    };
    auto run = [](std::map<int, double> sales, double net42, double vat43) {
        JpkV7DeclarationSums sums;
        sums.sales = std::move(sales);
        sums.addPurchase(false, net42, vat43);
        DeclarationClass d;
        fillDeclarationBoxes(sums, d);
        return d;
    };
    const struct
    {
        std::map<int, double> sales;
        double net42, vat43;
        Expect e;
    } cases[] = {
        // one invoice of 100.40 net, 23.09 VAT
        {{{19, 100.40}, {20, 23.09}}, 0, 0, {100, 23, 100, 23, 0, 0, 23, 0, 0}},
        // half away from zero
        {{{19, 100.50}, {20, 0}}, 0, 0, {101, 0, 101, 0, 0, 0, 0, 0, 0}},
        {{{19, -100.50}, {20, -23.12}}, 0, 0, {-101, -23, -101, -23, 0, 0, 0, 23, 23}},
        // purchases only
        {{}, 200, 50, {0, 0, 0, 0, 50, 50, 0, 50, 50}},
        // an empty month
        {{}, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        const DeclarationClass d = run(c.sales, c.net42, c.vat43);
        EXPECT_EQ(d.getP19(), c.e.p19);
        EXPECT_EQ(d.getP20(), c.e.p20);
        EXPECT_EQ(d.getP37(), c.e.p37);
        EXPECT_EQ(d.getP38(), c.e.p38);
        EXPECT_EQ(d.getP43(), c.e.p43);
        EXPECT_EQ(d.getP48(), c.e.p48);
        EXPECT_EQ(d.getP51(), c.e.p51);
        EXPECT_EQ(d.getP53(), c.e.p53);
        EXPECT_EQ(d.getP62(), c.e.p62);
        // bad-debt corrections are not recorded by the program
        EXPECT_EQ(d.getP68(), 0);
        EXPECT_EQ(d.getP69(), 0);
    }
    // P_12 is part of P_11 and is not added to the tax base again.
    const DeclarationClass eu
        = run({{11, 30}, {12, 30}, {21, 500}, {22, 70}, {10, 5}, {13, 4}}, 0, 0);
    EXPECT_EQ(eu.getP37(), 30 + 500 + 70 + 5 + 4);
    EXPECT_EQ(eu.getP21(), 500);
    EXPECT_EQ(eu.getP31(), 0);
    EXPECT_EQ(eu.getP32(), 0);
}

TEST(DeclarationClass, ANewRecordHoldsTheDefaultsAndFlagsKnowWhetherTheyWereSet)
{
    DeclarationClass d;
    EXPECT_EQ(d.getP10(), 0);
    EXPECT_EQ(d.getP54(), 0);
    EXPECT_FALSE(d.getP55());
    EXPECT_FALSE(d.getP540().isSet());
    EXPECT_FALSE(d.getP560().isSet());
    EXPECT_FALSE(d.getP660().isSet());
    EXPECT_TRUE(d.getP61().isEmpty());
    EXPECT_TRUE(d.getOrdzu().isEmpty());
    d.setP540(false);
    EXPECT_TRUE(d.getP540().isSet());
    EXPECT_FALSE(d.getP540().value());
    d.setP19(-5);
    EXPECT_EQ(d.getP19(), -5);
    EXPECT_EQ(d.getP25(), 0);
    EXPECT_EQ(d.getP36(), 0);
}

TEST(JpkV7Rules, NpIIIsAServiceToABuyerIdentifiedForVatInAnotherEuState)
{
    const struct
    {
        const char *rate;
        bool euVatBuyer;
        bool second;
    } cases[] = {
        {"np.", true, true},    {"np.", false, false}, {" np. ", true, true},
        {"np I", true, false},  {"np II", false, true}, {"23", true, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isJpkNpSecondKind(QString::fromUtf8(c.rate), c.euVatBuyer), c.second)
            << c.rate << " / " << c.euVatBuyer;
}

// An advance chain's register row (kinds 6 and 34, their corrections too) names no buyer
// class: its 0 % goes where its buyer's country puts it, as its e-invoice's 0 % line does
// ("0 KR", "0 WDT", "0 EX"); the kind of any other document still decides.
TEST(JpkV7Rules, TheZeroRateOfAnAdvanceChainFollowsItsBuyer)
{
    EXPECT_TRUE(isAdvanceChainKind(6));
    EXPECT_TRUE(isAdvanceChainKind(34));
    for (int rodzaj : {0, 8, 12, 254})
        EXPECT_FALSE(isAdvanceChainKind(rodzaj)) << rodzaj;

    const struct
    {
        const char *country;
        int box;
    } countries[] = {{"PL", 13}, {"--", 13}, {"", 13}, {" pl ", 13}, {"DE", 21},
                     {"GR", 21}, {"EL", 21}, {"XI", 21}, {"US", 22}, {"CH", 22},
                     {"GB", 22}, {"UA", 22}};
    for (const auto &c : countries)
        EXPECT_EQ(jpkZeroRateBox(QString::fromLatin1(c.country)), c.box) << c.country;

    // The box named wins over the kind; without one the kind decides as before.
    const struct
    {
        int rodzaj;
        int zeroRateBox;
        int expectedBox;
    } rows[] = {{6, 22, 22}, {34, 21, 21}, {6, 13, 13}, {6, 0, 13}, {8, 0, 21}, {12, 0, 22}};
    for (const auto &r : rows) {
        JpkV7SalesColumns columns;
        columns.zero = 1155.24;
        columns.zeroRateBox = r.zeroRateBox;
        const JpkV7SalesRow row = jpkV7SalesAmounts(0, r.rodzaj, columns);
        EXPECT_EQ(row.k, (std::map<int, double>{{r.expectedBox, 1155.24}}))
            << r.rodzaj << " " << r.zeroRateBox;
        EXPECT_EQ(row.outputTax, 0.0);
    }
}

// A purchase on which the buyer owes the tax is known by its economic event; services bought
// abroad go to K_29/K_30 (art. 28b) when their supplier is identified for VAT in another EU
// state, else to K_27/K_28.
TEST(JpkV7Rules, PurchasesOnWhichTheBuyerOwesTheTaxAreKnownByTheirEvent)
{
    const struct
    {
        const char *event;
        bool supplierEuVat;
        JpkSelfAssessment kind;
    } cases[] = {
        {"Import usług", false, JpkSelfAssessment::ImportOfServices},
        {"IMPORT USŁUG", true, JpkSelfAssessment::EuServices},
        {"Import  usług informatycznych", true, JpkSelfAssessment::EuServices},
        {"Wewnątrzwspólnotowe nabycie towarów", true, JpkSelfAssessment::IntraCommunityAcquisition},
        {"Nabycie wewnątrzwspólnotowe", false, JpkSelfAssessment::IntraCommunityAcquisition},
        {"Zakup WNT", true, JpkSelfAssessment::IntraCommunityAcquisition},
        {"Zakup stali - odwrotne obciążenie", false, JpkSelfAssessment::DomesticReverseCharge},
        // a word that only holds the letters, and the program's own events
        {"Zakup materiałów WNTR", false, JpkSelfAssessment::None},
        {"Kupno wyrobów, usług i towarów", true, JpkSelfAssessment::None},
        {"Zakup środków trwałych", true, JpkSelfAssessment::None},
        {"", false, JpkSelfAssessment::None},
    };
    for (const auto &c : cases)
        EXPECT_EQ(jpkSelfAssessment(QString::fromUtf8(c.event), c.supplierEuVat), c.kind)
            << c.event;

    // Its sales row: the purchase row's net and tax, to the grosz, the tax as output tax.
    const JpkV7SalesRow row
        = jpkV7SelfAssessedAmounts(JpkSelfAssessment::ImportOfServices, 3000.004, 690.005);
    EXPECT_EQ(row.k, (KMap{{27, 3000.00}, {28, 690.01}}));
    EXPECT_DOUBLE_EQ(row.outputTax, 690.01);
    EXPECT_EQ(jpkV7SelfAssessedAmounts(JpkSelfAssessment::DomesticReverseCharge, 0, 0).k, KMap{});
    EXPECT_EQ(jpkV7SelfAssessedAmounts(JpkSelfAssessment::None, 100, 23).k, KMap{});
}

// The self-assessed boxes count in P_37 and P_38 and the schema's formulas follow.
// P_37 = P_19 1900 + P_23 2000 + P_27 3000 + P_29 1000 + P_31 600 = 8500
// P_38 = P_20 437 + P_24 460 + P_28 690 + P_30 230 + P_32 138 = 1955
// P_48 = P_43 1955 -> d = P_38 - P_48 = 0 -> P_51 0, P_53 0, P_62 0
TEST(JpkV7Rules, SelfAssessedBoxesCountInTheTotals)
{
    JpkV7DeclarationSums sums;
    sums.sales = {{19, 1900}, {20, 437},  {23, 2000}, {24, 460}, {27, 3000},
                  {28, 690},  {29, 1000}, {30, 230},  {31, 600}, {32, 138}};
    sums.addPurchase(false, 8500, 1955);
    DeclarationClass d;
    fillDeclarationBoxes(sums, d);
    EXPECT_EQ(d.getP23(), 2000);
    EXPECT_EQ(d.getP24(), 460);
    EXPECT_EQ(d.getP27(), 3000);
    EXPECT_EQ(d.getP28(), 690);
    EXPECT_EQ(d.getP29(), 1000);
    EXPECT_EQ(d.getP30(), 230);
    EXPECT_EQ(d.getP31(), 600);
    EXPECT_EQ(d.getP32(), 138);
    EXPECT_EQ(d.getP37(), 8500);
    EXPECT_EQ(d.getP38(), 1955);
    EXPECT_EQ(d.getP48(), 1955);
    EXPECT_EQ(d.getP51(), 0);
    EXPECT_EQ(d.getP53(), 0);
    EXPECT_EQ(d.getP62(), 0);
}
