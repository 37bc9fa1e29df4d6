#include "DocumentsDbFixture.h"
#include "FamilyDocuments.h"

#include <AdvanceItems.h>
#include <MessageCatalogue.h>

namespace {

using CorrectionPtr = std::unique_ptr<TestSalesCorrection, ReleaseDeleter>;
using InvoicePtr = std::unique_ptr<TestInvoice, ReleaseDeleter>;

// The corrected document of a correction is built as the factory builds it: a correction for
// a number kept among the corrections, an invoice otherwise.
class CorrectionChain : public DocumentsDbTest
{
protected:
    void SetUp() override
    {
        DocumentsDbTest::SetUp();
        if (IsSkipped())
            return;
        ACorrectionDocument::setCorrectedDocumentMaker(
            [](int, const QString &number) -> IMainDocument * {
                if (ASalesCorrectionDocument::exists(number, false))
                    return new TestSalesCorrection(false, nullptr);
                return new TestInvoice(false, nullptr);
            });
    }
    void TearDown() override
    {
        ACorrectionDocument::setCorrectedDocumentMaker({});
        DocumentsDbTest::TearDown();
    }

    QString stock()
    {
        return scalar(
            QStringLiteral("SELECT CAST(MAGAZYN AS INTEGER) FROM TOWARY WHERE IDENT = 'T1'"));
    }
};

TEST_F(CorrectionChain, ACorrectionOfACorrectionIsAfterMinusTheFirstCorrectionsState)
{
    InvoicePtr invoice(
        makeInvoice(QStringLiteral("1/03/2026"), 0, {{"T1", "Olej", 3, 1000, "23"}}));
    ASSERT_TRUE(invoice->save(false));
    ASSERT_EQ(stock(), QStringLiteral("97"));
    CorrectionPtr first(makeCorrection(QStringLiteral("KOR/1/03/2026"), invoice.get(), 1,
                                       {{"T1", "Olej", 2, 1000, "23"}}));
    ASSERT_TRUE(first->save(false));
    ASSERT_EQ(stock(), QStringLiteral("98"));

    // The second correction starts from the state the first one set: 2 units, not 3.
    CorrectionPtr second(makeCorrection(QStringLiteral("KOR/2/03/2026"), first.get(), 1,
                                        {{"T1", "Olej", 1, 1100, "23"}}));
    EXPECT_NEAR(second->getNetTotal(false), 1100 - 2000, 1e-9);
    EXPECT_NEAR(second->getGrossTotal(false), 1353 - 2460, 1e-9);
    ASSERT_TRUE(second->save(false)) << messages.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(stock(), QStringLiteral("99"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT NETTO || '|' || BRUTTO || '|' || NR_FAKTURY FROM "
                                    "FAKTURY_KORYG WHERE NR_F_KORYG = 'KOR/2/03/2026'")),
              QStringLiteral("-900.0000|-1107.0000|KOR/1/03/2026"));

    CorrectionPtr loaded(new TestSalesCorrection(false, nullptr));
    ASSERT_TRUE(loaded->load(QStringLiteral("KOR/2/03/2026"), true));
    auto *corrected = dynamic_cast<ACorrectionDocument *>(loaded->getCorrectedDocument());
    ASSERT_NE(corrected, nullptr) << "the corrected document is the first correction";
    ASSERT_NE(corrected->getCorrectedDocument(), nullptr);
    EXPECT_EQ(corrected->getCorrectedDocument()->getNumber(), QStringLiteral("1/03/2026"));
    EXPECT_NEAR(loaded->getGrossTotal(false), -1107, 1e-9);
    EXPECT_NEAR(loaded->getGrossValue(), -1107, 1e-9);
    EXPECT_EQ(loaded->correctionSummary().label, QStringLiteral("Do zwrotu:"));
}

TEST_F(CorrectionChain, CorrectionsNamingEachOtherDoNotLoadForever)
{
    // Each corrects an invoice of its own, so that each is the first of its invoice.
    for (const char *number : {"KOR/1", "KOR/2", "KOR/3"}) {
        InvoicePtr invoice(makeInvoice(QStringLiteral("F") + QString::fromUtf8(number), 0,
                                       {{"T1", "Olej", 3, 1000, "23"}}));
        ASSERT_TRUE(invoice->save(false));
        CorrectionPtr correction(makeCorrection(QString::fromUtf8(number), invoice.get(), 1,
                                                {{"T1", "Olej", 2, 1000, "23"}}));
        ASSERT_TRUE(correction->save(false)) << number;
    }
    // A damaged database: a correction of itself, and two corrections of each other.
    for (const char *sql :
         {"UPDATE FAKTURY_KORYG SET NR_FAKTURY = 'KOR/1' WHERE NR_F_KORYG = 'KOR/1'",
          "UPDATE FAKTURY_KORYG SET NR_FAKTURY = 'KOR/3' WHERE NR_F_KORYG = 'KOR/2'",
          "UPDATE FAKTURY_KORYG SET NR_FAKTURY = 'KOR/2' WHERE NR_F_KORYG = 'KOR/3'"})
        ASSERT_TRUE(exec(QString::fromUtf8(sql)).isEmpty()) << sql;
    for (const char *number : {"KOR/1", "KOR/2", "KOR/3"}) {
        SCOPED_TRACE(number);
        CorrectionPtr loaded(new TestSalesCorrection(false, nullptr));
        EXPECT_FALSE(loaded->load(QString::fromUtf8(number), true));
        EXPECT_EQ(loaded->getCorrectedDocument(), nullptr);
    }
}

class FinalAdvanceOverpaid : public DocumentsDbTest
{};

// A final advance invoice settles what the chain has not paid yet; when the advances paid
// exceed the final gross, the rest is negative and is split as a negative amount.
TEST_F(FinalAdvanceOverpaid, TheRestIsSplitAsANegativeAmountAndStoredAsIs)
{
    // Lines: 1000 net at 23 % (1230 gross) and 1000 net at 8 % (1080 gross): 2310 gross, of
    // which the chain paid 2500.
    DocumentItems *items = makeItems(6, {{"", "A", 1, 1000, "23"}, {"", "B", 1, 1000, "8"}});
    items->getDocumentTypes().advanceKind = 2;
    items->setPaid(0);
    items->setLeftToPay(-190);
    std::unique_ptr<advanceDocumentItems, ReleaseDeleter> advance(
        new advanceDocumentItems(items, 0));
    items->release();
    // −190 × 1230/2310 = −101.17 at 23 % (VAT −18.92), the remaining −88.83 at 8 % (VAT −6.58).
    EXPECT_NEAR(advance->getGross(false), -190, 1e-9);
    EXPECT_NEAR(advance->getVat(false), -25.50, 1e-9);
    EXPECT_NEAR(advance->getNet(false), -164.50, 1e-9);

    for (const char *sql :
         {"INSERT INTO FAKTURY_ZAL (NR_FAKTURY, NR_POD, WPLACONO) VALUES ('ZAL/1', NULL, 1000)",
          "INSERT INTO FAKTURY_ZAL (NR_FAKTURY, NR_POD, WPLACONO) VALUES ('ZAL/2', 'ZAL/1', 1500)"})
        ASSERT_TRUE(exec(QString::fromUtf8(sql)).isEmpty()) << sql;
    std::unique_ptr<TestAdvanceLegacy, ReleaseDeleter> final(
        makeAdvance(QStringLiteral("ZAL/3"), QStringLiteral("ZAL/2"), 2, 0,
                    {{"", "A", 1, 1000, "23"}, {"", "B", 1, 1000, "8"}}));
    final->getItems()->setLeftToPay(-190);
    ASSERT_TRUE(final->save(false)) << messages.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT BRUTTO || '|' || POZOSTALO || '|' || KONCOWA || '|' "
                                    "|| NR_GLOWNY FROM FAKTURY_ZAL WHERE NR_FAKTURY = 'ZAL/3'")),
              QStringLiteral("2310.0000|-190.0000|1|ZAL/1"));
    EXPECT_NEAR(InvoiceAdvanceLegacy::sumPaidInChain(QStringLiteral("ZAL/3")), 2500, 1e-9);
    std::unique_ptr<TestAdvanceLegacy, ReleaseDeleter> loaded(
        new TestAdvanceLegacy(false, nullptr));
    ASSERT_TRUE(loaded->load(QStringLiteral("ZAL/3"), true));
    EXPECT_NEAR(loaded->getItems()->getLeftToPay(), -190, 1e-9);
    EXPECT_EQ(loaded->getItems()->getDocumentTypes().advanceKind, 2);
}

// The summary of a correction of a final advance invoice sets its gross difference against
// what the chain paid; what is to be paid back is never shown as a negative amount to pay.
TEST_F(FinalAdvanceOverpaid, CorrectionSummaryNeverAsksToPayANegativeAmount)
{
    for (const char *sql :
         {"INSERT INTO FAKTURY_ZAL (NR_FAKTURY, NR_POD, WPLACONO) VALUES ('ZAL/1', NULL, 1000)",
          "INSERT INTO FAKTURY_ZAL (NR_FAKTURY, NR_POD, WPLACONO, KONCOWA) VALUES ('ZAL/2', "
          "'ZAL/1', 1500, 1)"})
        ASSERT_TRUE(exec(QString::fromUtf8(sql)).isEmpty()) << sql;
    struct Case
    {
        const char *name;
        double afterNet;
        const char *label;
        double value;
    };
    // Before: 1000 net at 23 % (1230 gross); the chain paid 2500.
    const Case cases[] = {
        // Gross difference −246: due below 0, value −246 − 2500.
        {"lowered", 800, "Do zwrotu:", 2746},
        // Gross difference +615: due above 0, yet the chain paid more than that: 615 − 2500.
        {"raised below what was paid", 1500, "Do zwrotu:", 1885},
        // Gross difference +2583: 2583 − 2500 is still to pay.
        {"raised above what was paid", 3100, "Do doplaty:", 83},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InvoicePtr advance(makeInvoice(QStringLiteral("ZAL/2"), 6, {{"", "A", 1, 1000, "23"}}));
        CorrectionPtr correction(makeCorrection(QStringLiteral("KOR/1"), advance.get(), 2,
                                                {{"", "A", 1, c.afterNet, "23"}}));
        const ACorrectionDocument::Summary summary = correction->correctionSummary();
        EXPECT_EQ(summary.label, QString::fromUtf8(c.label));
        EXPECT_NEAR(summary.value, c.value, 1e-9);
    }
}

} // namespace
