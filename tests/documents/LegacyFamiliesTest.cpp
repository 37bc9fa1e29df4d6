/*
 * Checks the older invoice kinds: RR invoices with their fund deduction, and advance invoices
 * linked into chains through NR_POD in FAKTURY_ZAL. The RR arithmetic is tested on objects in
 * memory first and on stored rows at the end. The chain tests either write bare rows by SQL, so
 * that broken chains can be set up, or save and reload real documents. The static walks of
 * InvoiceAdvanceLegacy then read those rows back, and their complaints are collected in the
 * fixture's messages, which a test clears before it counts them.
 */
#include "DocumentsDbFixture.h"
#include "FamilyDocuments.h"

#include <LegacyAdvanceInvoice.h>
#include <MessageCatalogue.h>

#include <Ware.h>

#include <algorithm>
#include <tuple>

namespace {

// fundDeduction works from the items' net, and the type decides whether the totals take it off.
// For 1500.00 the tenth of a percent is 1.5, rounded to 2, which leaves 1498; for 1499.49 it is
// 1.49949, rounded to 1.
TEST(LegacyRrInvoice, FundDeductionIsATenthOfAPercentInWholeZloty)
{
    struct Case
    {
        const char *name;
        int type;
        double netUnit;
        double deduction;
        double net;
    };
    // The deduction column is what fundDeduction returns whatever the type: types 5 and 0 also
    // report 12, but type 5 keeps its full net and type 0 has a net of 0.
    const Case cases[] = {
        {"type 9", 9, 12345.67, 12, 12333.67},
        {"type 9, 1.5 rounds up", 9, 1500.00, 2, 1498},
        {"type 9, just below .5", 9, 1499.49, 1, 1498.49},
        {"type 9, 0.4 rounds down", 9, 400.00, 0, 400},
        {"type 5 carries none", 5, 12345.67, 12, 12345.67},
        {"no RR type", 0, 12345.67, 12, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DocumentItems *items = makeItems(c.type, {{"", "Zboże", 1, c.netUnit, "7"}});
        std::unique_ptr<TestRrLegacy, ReleaseDeleter> rr(new TestRrLegacy(false, items));
        const double itemsNet = items->getNetTotal(false);
        const double itemsGross = items->getGrossTotal(false);
        EXPECT_EQ(rr->fundDeduction(false), c.deduction);
        EXPECT_NEAR(rr->getNetTotal(false), c.net, 1e-9);
        // Gross loses the same whole amount as net for type 9, stays whole for type 5 and is 0 for
        // a type that is not RR.
        const double expectedGross = c.type == 9   ? itemsGross - c.deduction
                                     : c.type == 5 ? itemsGross
                                                   : 0.0;
        EXPECT_NEAR(rr->getGrossTotal(false), expectedGross, 1e-9);
        // VAT is the items' own for each type. For type 9 net plus VAT still makes gross, because
        // both sides drop by the same deduction.
        EXPECT_NEAR(rr->getVatTotal(false), items->getVatTotal(false), 1e-9);
        Q_UNUSED(itemsNet);
    }
}

// The correction is the plain difference of the items: 10000 - 12345.67 = -2345.67. With the
// deductions of 10 and 12 taken off first it would be 9990 - 12333.67 = -2343.67.
TEST(LegacyRrInvoice, CorrectionReportsTheItemsDifferenceWithoutTheDeduction)
{
    DocumentItems *items = makeItems(9, {{"", "Zboże", 1, 12345.67, "7"}});
    items->setDefaultVatRate(QStringLiteral("7"));
    std::unique_ptr<TestRrLegacy, ReleaseDeleter> rr(new TestRrLegacy(false, items));
    rr->setNumber(QStringLiteral("RR/1"));
    DocumentItems *after = makeItems(9, {{"", "Zboże", 1, 10000, "7"}});
    std::unique_ptr<InvoiceRRCorrectionLegacy, ReleaseDeleter> correction(
        new TestRrCorrectionLegacy(false, QStringLiteral("KRR/1"), after, DocumentHeader(false),
                                   Signature(), rr.get(), QStringLiteral("waga")));
    // The correction goes on using these items below, so it has to hold them itself once the test
    // gives up its reference.
    after->release();
    EXPECT_NEAR(correction->getNetTotal(false), -2345.67, 1e-9);
    EXPECT_EQ(correction->getCorrectedNumber(), QStringLiteral("RR/1"));
}

// Fills FAKTURY_ZAL directly, past the documents' own save, so that a test can store cycles and
// links to rows that do not exist.
class LegacyAdvanceChain : public DocumentsDbTest
{
protected:
    // Rows: number, predecessor (empty for none), paid.
    void store(std::initializer_list<std::tuple<const char *, const char *, double>> rows)
    {
        // The cases reuse the numbers A, B and C, so rows of the case before would mix into the
        // chain.
        ASSERT_TRUE(exec(QStringLiteral("DELETE FROM FAKTURY_ZAL")).isEmpty());
        for (const auto &[number, previous, paid] : rows) {
            // An empty predecessor is stored as NULL. The first arg call fills %1 and %2 together,
            // the next two fill %3 and %4 in turn; the KSeF number is made from the invoice
            // number, so A gets KSEF-A.
            const QString error
                = exec(QStringLiteral("INSERT INTO FAKTURY_ZAL (NR_FAKTURY, NR_POD, WPLACONO, "
                                      "NUMER_KSEF) VALUES ('%1', %2, %3, %4)")
                           .arg(QString::fromUtf8(number),
                                *previous ? QStringLiteral("'%1'").arg(QString::fromUtf8(previous))
                                          : QStringLiteral("NULL"))
                           .arg(paid)
                           .arg(QStringLiteral("'KSEF-") + QString::fromUtf8(number)
                                + QStringLiteral("'")));
            // A fatal assertion ends store() alone, not the test that called it, and needs a
            // function returning void.
            ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        }
    }
};

// A walk starts at the given number and follows NR_POD back until there is no predecessor, a
// number comes up a second time or a row is missing. Of these ends only the missing row is told to
// the user.
TEST_F(LegacyAdvanceChain, WalksFollowTheChainAndEndOnEveryKindOfBreak)
{
    struct Case
    {
        const char *name;
        std::initializer_list<std::tuple<const char *, const char *, double>> rows;
        const char *from;
        // The sum includes the starting invoice itself; the text lists just the ones before it,
        // nearest first.
        double paid;
        const char *text;
        const char *firstOfNext; // first number of a new invoice continuing `from`
        int messages56;          // shown by sumPaidInChain
    };
    // In the cycle of three the walk from C adds 300, 200 and 100, meets C again and stops at 600.
    // With the middle deleted, C still names B, so B is in the text, but its payment cannot be
    // read: the sum stays 300, one message is shown and C is the earliest number that has a row.
    const Case cases[] = {
        {"simple chain",
         {{"A", "", 100}, {"B", "A", 200}, {"C", "B", 300}},
         "C",
         600,
         "B, A",
         "A",
         0},
        {"first of chain", {{"A", "", 100}, {"B", "A", 200}}, "A", 100, "", "A", 0},
        {"row naming itself", {{"A", "A", 100}, {"B", "A", 200}}, "B", 300, "A", "A", 0},
        {"two rows naming each other", {{"A", "B", 100}, {"B", "A", 200}}, "B", 300, "A", "A", 0},
        {"cycle of three",
         {{"A", "C", 100}, {"B", "A", 200}, {"C", "B", 300}},
         "C",
         600,
         "B, A",
         "A",
         0},
        {"middle deleted", {{"A", "", 100}, {"C", "B", 300}}, "C", 300, "B", "C", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        store(c.rows);
        messages.clear();
        EXPECT_NEAR(InvoiceAdvanceLegacy::sumPaidInChain(QString::fromUtf8(c.from)), c.paid, 1e-9);
        // Counted straight after the sum, before the other walks get a chance to add messages of
        // their own.
        EXPECT_EQ(messages.messages().size(), c.messages56);
        EXPECT_EQ(InvoiceAdvanceLegacy::previousNumbersText(QString::fromUtf8(c.from)),
                  QString::fromUtf8(c.text));
        // previousNumbers gives the same numbers as the text but oldest first, hence the reversal.
        // An empty text has to become an empty list, which SkipEmptyParts sees to.
        QStringList reversed
            = QString::fromUtf8(c.text).split(QStringLiteral(", "), Qt::SkipEmptyParts);
        std::reverse(reversed.begin(), reversed.end());
        EXPECT_EQ(InvoiceAdvanceLegacy::previousNumbers(QString::fromUtf8(c.from)), reversed);
        // NEW is not stored; it stands for the invoice being made, so the walk begins at its
        // predecessor `from`.
        EXPECT_EQ(InvoiceAdvanceLegacy::firstNumberOfChain(QStringLiteral("NEW"),
                                                           QString::fromUtf8(c.from)),
                  QString::fromUtf8(c.firstOfNext));
    }
}

TEST_F(LegacyAdvanceChain, UnknownNumbersTellAndGiveNothing)
{
    store({{"A", "", 100}});
    // The expected wording is fetched from the catalogue, so the test holds when the text of
    // message 56 changes.
    const QString missing = getMessageInformation(56, QString()).second;
    messages.clear();
    EXPECT_EQ(InvoiceAdvanceLegacy::sumPaidInChain(QStringLiteral("X")), 0.0);
    EXPECT_EQ(InvoiceAdvanceLegacy::previousNumbersText(QStringLiteral("X")), QString());
    EXPECT_TRUE(InvoiceAdvanceLegacy::previousKsefNumbers(QStringLiteral("X")).isEmpty());
    // With an unknown predecessor the new invoice becomes the first of its own chain.
    EXPECT_EQ(InvoiceAdvanceLegacy::firstNumberOfChain(QStringLiteral("NEW"), QStringLiteral("X")),
              QStringLiteral("NEW"));
    // Four lookups, four messages: each call above tells once.
    EXPECT_EQ(messages.texts(), QStringList(4, missing));
    messages.clear();
    // An empty number means there is no predecessor, which is a normal state and brings no
    // message.
    EXPECT_EQ(InvoiceAdvanceLegacy::sumPaidInChain(QString()), 0.0);
    EXPECT_EQ(InvoiceAdvanceLegacy::firstNumberOfChain(QStringLiteral("NEW"), QString()),
              QStringLiteral("NEW"));
    EXPECT_TRUE(messages.messages().isEmpty());
    // Quotes in a number are data, not SQL.
    EXPECT_EQ(InvoiceAdvanceLegacy::sumPaidInChain(QStringLiteral("A' OR '1'='1")), 0.0);
    // Spliced into the statement, this condition would match row A and the answer would be true.
    EXPECT_FALSE(InvoiceAdvanceLegacy::hasFollowingAdvance(QStringLiteral("X' OR '1'='1")));
}

TEST_F(LegacyAdvanceChain, ChainOfTwentyIsWalkedWhole)
{
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM FAKTURY_ZAL")).isEmpty());
    for (int i = 1; i <= 20; ++i) {
        // Z/1 has no predecessor, Z/2 names Z/1, and so on up to Z/20.
        const QString previous
            = i == 1 ? QStringLiteral("NULL") : QStringLiteral("'Z/%1'").arg(i - 1);
        // %1 stands twice in the statement and the first arg fills both, so row 7 becomes Z/7 with
        // K7.
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO FAKTURY_ZAL (NR_FAKTURY, NR_POD, WPLACONO, "
                                        "NUMER_KSEF) VALUES ('Z/%1', %2, 10, 'K%1')")
                             .arg(i)
                             .arg(previous))
                        .isEmpty());
    }
    // Twenty payments of 10 make 200, as the starting invoice counts, while the lists of
    // predecessors hold 19.
    const double paid = InvoiceAdvanceLegacy::sumPaidInChain(QStringLiteral("Z/20"));
    const QStringList numbers = InvoiceAdvanceLegacy::previousNumbers(QStringLiteral("Z/20"));
    const QStringList ksef = InvoiceAdvanceLegacy::previousKsefNumbers(QStringLiteral("Z/20"));
    const QString first
        = InvoiceAdvanceLegacy::firstNumberOfChain(QStringLiteral("Z/21"), QStringLiteral("Z/20"));
    EXPECT_NEAR(paid, 200, 1e-9);
    ASSERT_EQ(numbers.size(), 19);
    EXPECT_EQ(numbers.first(), QStringLiteral("Z/1"));
    EXPECT_EQ(numbers.last(), QStringLiteral("Z/19"));
    // The KSeF numbers come oldest first, in step with previousNumbers.
    EXPECT_EQ(ksef.first(), QStringLiteral("K1"));
    EXPECT_EQ(ksef.size(), 19);
    EXPECT_EQ(first, QStringLiteral("Z/1"));
    // Z/19 is named by Z/20 as its predecessor; nothing names Z/20.
    EXPECT_TRUE(InvoiceAdvanceLegacy::hasFollowingAdvance(QStringLiteral("Z/19")));
    EXPECT_FALSE(InvoiceAdvanceLegacy::hasFollowingAdvance(QStringLiteral("Z/20")));
}

} // namespace

namespace {

using AdvancePtr = std::unique_ptr<TestAdvanceLegacy, ReleaseDeleter>;

// Saves real documents one after another and reads both the raw row and a freshly loaded object.
// The order of the steps matters, since B needs A stored and C needs B.
TEST_F(LegacyAdvanceChain, ChainIsStoredAndLoadedWithItsLinks)
{
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM FAKTURY_ZAL")).isEmpty());
    Ware::setStockEnabled(false);
    struct Step
    {
        const char *number;
        const char *previous;
        int kind;
        double paid;
        const char *stored; // NR_POD|NR_GLOWNY|KONCOWA|RODZAJ
    };
    // For C the row reads B|A|1|6: predecessor B, first of the chain A, marked final, type 6. A
    // document without a predecessor is the first of its own chain, so A and D name themselves in
    // NR_GLOWNY.
    const Step steps[] = {
        {"A", "", 0, 100, "-|A|0|6"},
        {"B", "A", 1, 200, "A|A|0|6"},
        {"C", "B", 2, 300, "B|A|1|6"},
        // A document naming itself as its predecessor stores none.
        {"D", "D", 0, 50, "-|D|0|6"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.number);
        AdvancePtr advance(makeAdvance(QString::fromUtf8(s.number), QString::fromUtf8(s.previous),
                                       s.kind, s.paid, {{"", "Zaliczka", 1, 1000, "23"}}));
        ASSERT_TRUE(advance->save(false)) << messages.texts().join(QLatin1Char('\n')).toStdString();
        // A blank or NULL NR_POD is shown as a dash; left as NULL it would make the whole joined
        // text NULL.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COALESCE(NULLIF(TRIM(NR_POD), ''), '-') || '|' "
                                        "|| NR_GLOWNY || '|' || KONCOWA || '|' || RODZAJ FROM "
                                        "FAKTURY_ZAL WHERE NR_FAKTURY = '")
                         + QString::fromUtf8(s.number) + QStringLiteral("'")),
                  QString::fromUtf8(s.stored));
        AdvancePtr loaded(new TestAdvanceLegacy(false, nullptr));
        ASSERT_TRUE(loaded->load(QString::fromUtf8(s.number), true));
        // The kind expected after loading follows from the row: the final mark gives 2, otherwise
        // a stored predecessor gives 1 and none gives 0.
        const int expectedKind
            = s.kind == 2 ? 2 : (QString::fromUtf8(s.stored).startsWith('-') ? 0 : 1);
        EXPECT_EQ(loaded->getItems()->getDocumentTypes().advanceKind, expectedKind);
        EXPECT_EQ(loaded->getItems()->getDocumentTypes().type, 6);
        EXPECT_NEAR(loaded->getItems()->getPaid(), s.paid, 1e-9);
        EXPECT_EQ(loaded->getItems()->count(), 1);
    }
    EXPECT_NEAR(InvoiceAdvanceLegacy::sumPaidInChain(QStringLiteral("C")), 600, 1e-9);
    EXPECT_EQ(InvoiceAdvanceLegacy::previousNumbersText(QStringLiteral("C")),
              QStringLiteral("B, A"));

    // A predecessor that is not stored refuses the save (the chain's first number could not
    // be found when the document was made, which told the same).
    AdvancePtr orphan(makeAdvance(QStringLiteral("E"), QStringLiteral("NONE"), 1, 10,
                                  {{"", "Zaliczka", 1, 10, "23"}}));
    // Because NONE is not found, the orphan falls back to its own number as the first of the
    // chain.
    EXPECT_EQ(orphan->getFirstNumber(), QStringLiteral("E"));
    // Making the orphan has already shown message 56; clearing it proves that the save tells it
    // again, once.
    messages.clear();
    EXPECT_FALSE(orphan->save(false));
    EXPECT_EQ(messages.texts(), QStringList{getMessageInformation(56, QString()).second});
    // The refusal must leave no row of E behind.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY_ZAL WHERE NR_FAKTURY = 'E'")),
              QStringLiteral("0"));
}

// The amount is gross and is shared over the VAT rates in proportion to their gross. The last rate
// gets what is left instead of its own rounded share, so the parts add up to the amount exactly.
TEST_F(LegacyAdvanceChain, AdvanceIsSplitOverTheRatesWithTheRemainderOnTheLast)
{
    struct Case
    {
        const char *name;
        int kind;
        // What is left to pay enters the amount for the final kind alone: 300 + 700 = 1000 there,
        // 300 for the continuation.
        double paid, left;
        double gross, net, vat;
    };
    // Lines: 1000 net at 23 % (1230 gross) and 1000 net at 8 % (1080 gross).
    const Case cases[] = {
        // 1000 × 1230/2310 = 532.47 at 23 % (VAT 99.57), the remaining 467.53 at 8 % (VAT
        // 34.63).
        {"final: paid and left", 2, 300, 700, 1000, 865.80, 134.20},
        // 159.74 at 23 % (VAT 29.87), the remaining 140.26 at 8 % (VAT 10.39).
        {"continuation: paid only", 1, 300, 700, 300, 259.74, 40.26},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DocumentItems *items = makeItems(6, {{"", "A", 1, 1000, "23"}, {"", "B", 1, 1000, "8"}});
        items->getDocumentTypes().advanceKind = c.kind;
        items->setPaid(c.paid);
        items->setLeftToPay(c.left);
        std::unique_ptr<advanceDocumentItems, ReleaseDeleter> advance(
            new advanceDocumentItems(items, 123.456));
        items->release();
        EXPECT_NEAR(advance->getGross(false), c.gross, 1e-9);
        // VAT is summed from the rounded parts, 99.57 + 34.63 = 134.20, and net is the rest of the
        // gross, 1000 - 134.20 = 865.80.
        EXPECT_NEAR(advance->getVat(false), c.vat, 1e-9);
        EXPECT_NEAR(advance->getNet(false), c.net, 1e-9);
        // The amount handed to the constructor comes back unrounded and plays no part in the
        // split.
        EXPECT_EQ(advance->getAmount(), 123.456);
    }
}

} // namespace

namespace {

// Adds nothing to the base fixture but a suite name of its own.
class LegacyRrStore : public DocumentsDbTest
{};

// The stored row of a type-9 invoice holds its totals after the fund deduction; its
// correction stores the difference of the items alone.
TEST_F(LegacyRrStore, FundDeductionReachesTheStoredRowButNotTheCorrection)
{
    DocumentItems *items = makeItems(9, {{"", "Zboże", 1, 12345.67, "7"}});
    std::unique_ptr<TestRrLegacy, ReleaseDeleter> rr(new TestRrLegacy(false, items));
    rr->setNumber(QStringLiteral("RR/1/2026"));
    rr->setVendorIdent(QStringLiteral("V1"));
    rr->setPurchaserIdent(QStringLiteral("K2"));
    rr->getHeader().setIssueDate(QDate(2026, 3, 15));
    ASSERT_TRUE(rr->save(false)) << messages.texts().join(QLatin1Char('\n')).toStdString();
    // 12345.67 + 7 % = 13209.87 gross; the deduction is 12.
    EXPECT_EQ(scalar(QStringLiteral("SELECT RODZAJ || '|' || NETTO || '|' || BRUTTO FROM "
                                    "FAKTURY WHERE NR_FAKTURY = 'RR/1/2026'")),
              QStringLiteral("9|12333.6700|13197.8700"));
    std::unique_ptr<TestRrLegacy, ReleaseDeleter> loaded(new TestRrLegacy(false, nullptr));
    ASSERT_TRUE(loaded->load(QStringLiteral("RR/1/2026"), true));
    EXPECT_EQ(loaded->getItems()->getDocumentTypes().type, 9);
    // The deduction must not be taken twice: applied again to the stored net it would give
    // 12321.67.
    EXPECT_NEAR(loaded->getNetTotal(false), 12333.67, 1e-9);

    DocumentItems *after = makeItems(9, {{"", "Zboże", 1, 10000, "7"}});
    after->getDocumentTypes().correctionKind = 1;
    std::unique_ptr<TestRrCorrectionLegacy, ReleaseDeleter> correction(
        new TestRrCorrectionLegacy(false, QStringLiteral("KRR/1/2026"), after, rr->getHeader(),
                                   Signature(), rr.get(), QStringLiteral("waga")));
    after->release();
    ASSERT_TRUE(correction->save(false));
    // The difference starts from the items' 12345.67, not from the stored net of 12333.67, which
    // would give -2333.67. NR_FAKTURY ties the correction to the invoice it corrects.
    EXPECT_EQ(scalar(QStringLiteral("SELECT NETTO || '|' || NR_FAKTURY FROM FAKTURY_KORYG "
                                    "WHERE NR_F_KORYG = 'KRR/1/2026'")),
              QStringLiteral("-2345.6700|RR/1/2026"));
}

} // namespace
