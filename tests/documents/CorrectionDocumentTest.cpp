#include "DocumentsDbFixture.h"
#include "FamilyDocuments.h"

#include <CorrectionChainRules.h>
#include <DocumentDeletion.h>
#include <FilterPreferences.h>
#include <LegacyAdvanceInvoice.h>
#include <MessageCatalogue.h>

#include <cmath>

namespace {

using CorrectionPtr = std::unique_ptr<TestSalesCorrection, ReleaseDeleter>;
using InvoicePtr = std::unique_ptr<TestInvoice, ReleaseDeleter>;

TEST(CorrectionKind, StoredTextMapsBothWays)
{
    struct Case
    {
        int kind;
        const char *text;
    };
    for (const Case &c : {Case{0, "F"}, Case{1, "F"}, Case{2, "ZAL_KSEF"}, Case{3, "T"},
                          Case{4, "ZAL"}, Case{5, "T"}})
        EXPECT_EQ(ACorrectionDocument::correctionKindText(c.kind), QString::fromUtf8(c.text))
            << c.kind;
    struct Read
    {
        const char *text;
        int kind;
    };
    for (const Read &r : {Read{"ZAL", 4}, Read{"T", 3}, Read{"ZAL_KSEF", 2}, Read{"F", 1},
                          Read{"", 1}, Read{"X", 1}, Read{"ZAL ", 4}})
        EXPECT_EQ(ACorrectionDocument::correctionKindFromText(QString::fromUtf8(r.text)), r.kind)
            << r.text;
}

// Totals and the summary label of a correction, without the database.
TEST(CorrectionTotals, AreAfterMinusBeforeAndTheLabelFollowsTheSign)
{
    struct Case
    {
        const char *name;
        std::initializer_list<TestLine> before;
        std::initializer_list<TestLine> after;
        int subtype;
        double net, vat, gross;
        const char *label;
    };
    const Case cases[] = {
        {"unchanged",
         {{"", "A", 1, 1000, "23"}},
         {{"", "A", 1, 1000, "23"}},
         0,
         0,
         0,
         0,
         "Do doplaty:"},
        {"lower price",
         {{"", "A", 1, 1000, "23"}},
         {{"", "A", 1, 800, "23"}},
         0,
         -200,
         -46,
         -246,
         "Do zwrotu:"},
        {"more goods",
         {{"", "A", 1, 100, "8"}},
         {{"", "A", 3, 100, "8"}},
         0,
         200,
         16,
         216,
         "Do doplaty:"},
        // Reverse charge: the net decides, though the gross went up.
        {"reverse charge",
         {{"", "A", 1, 100, "np."}},
         {{"", "A", 1, 90, "23"}},
         7,
         -10,
         20.7,
         10.7,
         "Do zwrotu:"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InvoicePtr invoice(makeInvoice(QStringLiteral("1/03/2026"), 0, c.before));
        invoice->getItems()->getDocumentTypes().subtype = c.subtype;
        CorrectionPtr correction(makeCorrection(QStringLiteral("K/1"), invoice.get(), 1, c.after));
        correction->getItems()->getDocumentTypes().subtype = c.subtype;
        EXPECT_NEAR(correction->getNetTotal(false), c.net, 1e-9);
        EXPECT_NEAR(correction->getVatTotal(false), c.vat, 1e-9);
        EXPECT_NEAR(correction->getGrossTotal(false), c.gross, 1e-9);
        EXPECT_NEAR(correction->getGrossValue(), c.gross, 1e-9);
        const ACorrectionDocument::Summary summary = correction->correctionSummary();
        EXPECT_EQ(summary.label, QString::fromUtf8(c.label));
        EXPECT_FALSE(summary.hasValue);
    }
}

TEST(CorrectionTotals, VatSummaryNegatesARateOnlyTheCorrectedDocumentHad)
{
    InvoicePtr invoice(makeInvoice(QStringLiteral("1/03/2026"), 0,
                                   {{"", "A", 1, 100, "23"}, {"", "B", 1, 50, "8"}}));
    CorrectionPtr correction(makeCorrection(QStringLiteral("K/1"), invoice.get(), 1,
                                            {{"", "A", 2, 100, "23"}, {"", "C", 1, 10, "5"}}));
    const VatRates difference = correction->differenceVatRates();
    struct Line
    {
        const char *rate;
        double net, vat;
    };
    const Line expected[] = {{"23", 100, 23}, {"5", 10, 0.5}, {"8", -50, -4}};
    ASSERT_EQ(difference.lines().size(), 3);
    for (const Line &line : expected) {
        bool found = false;
        for (const VatRate &rate : difference.lines()) {
            if (rate.getRate() == QString::fromUtf8(line.rate)) {
                found = true;
                EXPECT_NEAR(rate.getNet(), line.net, 1e-9) << line.rate;
                EXPECT_NEAR(rate.getVat(), line.vat, 1e-9) << line.rate;
            }
        }
        EXPECT_TRUE(found) << line.rate;
    }
}

class CorrectionStore : public DocumentsDbTest
{
protected:
    void SetUp() override
    {
        DocumentsDbTest::SetUp();
        if (IsSkipped())
            return;
        CountedInvoice::live = 0;
        ACorrectionDocument::setCorrectedDocumentMaker(
            [this](int kind, const QString &) -> IMainDocument * {
                requestedKinds << kind;
                return new CountedInvoice(false, nullptr);
            });
    }
    void TearDown() override
    {
        ACorrectionDocument::setCorrectedDocumentMaker({});
        DocumentsDbTest::TearDown();
    }

    // A stored invoice 1/03/2026 of K1 (recipient K2): 3 × T1 at 1000 net, 23 %.
    InvoicePtr storedInvoice()
    {
        InvoicePtr invoice(
            makeInvoice(QStringLiteral("1/03/2026"), 0, {{"T1", "Olej", 3, 1000, "23"}}));
        invoice->setRecipientIdent(QStringLiteral("K2"));
        invoice->getHeader().setIssueDate(QDate(2026, 3, 2));
        EXPECT_TRUE(invoice->save(false)) << messages.texts().join(QLatin1Char('\n')).toStdString();
        return invoice;
    }

    QList<int> requestedKinds;
};

TEST_F(CorrectionStore, SavedCorrectionStoresDifferencesAndLoadsWithItsCorrectedDocument)
{
    InvoicePtr invoice = storedInvoice();
    {
        CorrectionPtr correction(makeCorrection(QStringLiteral("KOR/1/03/2026"), invoice.get(), 1,
                                                {{"T1", "Olej", 2, 1000, "23"}},
                                                QStringLiteral(" Zwrot towaru ")));
        EXPECT_EQ(correction->getPurchaserIdent(), QStringLiteral("K1"));
        ASSERT_TRUE(correction->save(false))
            << messages.texts().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT NETTO || '|' || WARTOSCVAT || '|' || BRUTTO || '|' "
                                    "|| NR_FAKTURY || '|' || RODZAJ_KOR || '|' || PRZYCZ_KOR || "
                                    "'|' || ID_ODBIORCY FROM FAKTURY_KORYG WHERE NR_F_KORYG = "
                                    "'KOR/1/03/2026'")),
              QStringLiteral("-1000.0000|-230.0000|-1230.0000|1/03/2026|F|Zwrot towaru|K2"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) || '|' || SUM(ILOSC) FROM "
                                    "WYST_POZYCJE_KORYG WHERE NR_F_KORYG = 'KOR/1/03/2026'")),
              QStringLiteral("1|2.0000"));

    {
        CorrectionPtr loaded(new TestSalesCorrection(false, nullptr));
        ASSERT_TRUE(loaded->load(QStringLiteral("KOR/1/03/2026"), true));
        EXPECT_EQ(requestedKinds, QList<int>{1});
        EXPECT_EQ(CountedInvoice::live, 1);
        EXPECT_EQ(loaded->getReason(), QStringLiteral("Zwrot towaru"));
        EXPECT_EQ(loaded->getCorrectedNumber(), QStringLiteral("1/03/2026"));
        ASSERT_NE(loaded->getCorrectedDocument(), nullptr);
        EXPECT_EQ(loaded->getCorrectedDocument()->getNumber(), QStringLiteral("1/03/2026"));
        EXPECT_EQ(loaded->getItems()->getDocumentTypes().correctionKind, 1);
        EXPECT_EQ(loaded->getItems()->getDocumentTypes().correctionSubtype, 2);
        EXPECT_EQ(loaded->getRecipientIdent(), QStringLiteral("K2"));
        EXPECT_NEAR(loaded->getGrossTotal(false), -1230, 1e-9);
        EXPECT_NEAR(loaded->getGrossValue(), -1230, 1e-9);
        EXPECT_EQ(loaded->correctionSummary().label, QStringLiteral("Do zwrotu:"));
        // Loading again replaces the corrected document instead of leaking it.
        ASSERT_TRUE(loaded->load(QStringLiteral("KOR/1/03/2026"), true));
        EXPECT_EQ(CountedInvoice::live, 1);
    }
    EXPECT_EQ(CountedInvoice::live, 0);
    EXPECT_TRUE(ASalesCorrectionDocument::existsForInvoice(QStringLiteral("1/03/2026")));
    EXPECT_FALSE(ASalesCorrectionDocument::existsForInvoice(QStringLiteral("2/03/2026")));
}

TEST_F(CorrectionStore, CorrectionOfAMissingDocumentDoesNotLoad)
{
    InvoicePtr invoice = storedInvoice();
    {
        CorrectionPtr correction(makeCorrection(QStringLiteral("KOR/1/03/2026"), invoice.get(), 1,
                                                {{"T1", "Olej", 2, 1000, "23"}}));
        ASSERT_TRUE(correction->save(false));
    }
    ASSERT_TRUE(
        exec(QStringLiteral("DELETE FROM FAKTURY WHERE NR_FAKTURY = '1/03/2026'")).isEmpty());
    messages.clear();
    CorrectionPtr loaded(new TestSalesCorrection(false, nullptr));
    EXPECT_FALSE(loaded->load(QStringLiteral("KOR/1/03/2026"), true));
    EXPECT_EQ(messages.texts(), QStringList{getMessageInformation(101, QString()).second});
    EXPECT_EQ(CountedInvoice::live, 0);
    EXPECT_EQ(loaded->getCorrectedDocument(), nullptr);
}

TEST_F(CorrectionStore, KindDecidesTheKsefAndRecipientColumnsAndTheCorrectedClass)
{
    InvoicePtr invoice = storedInvoice();
    struct Case
    {
        const char *number;
        int kind;
        const char *stored;
    };
    for (const Case &c : {Case{"KOR/1", 1, "F|KSEF-1|K2"}, Case{"KOR/2", 2, "ZAL_KSEF|KSEF-1|K2"},
                          Case{"KOR/3", 3, "T|-|-"}, Case{"KOR/4", 4, "ZAL|KSEF-1|K2"}}) {
        SCOPED_TRACE(c.number);
        DocumentItems *items = makeItems(0, {{"", "A", 1, 10, "23"}});
        items->getDocumentTypes().correctionKind = c.kind;
        CorrectionPtr correction(new TestSalesCorrection(
            false, QString::fromUtf8(c.number), items, invoice->getHeader(), Signature(),
            invoice.get(), QStringLiteral("r"), QStringLiteral("KSEF-1")));
        items->release();
        ASSERT_TRUE(correction->save(false));
        EXPECT_EQ(scalar(QStringLiteral("SELECT RODZAJ_KOR || '|' || COALESCE("
                                        "NR_KSEF_FA_KORYGOWANEJ, '-') || '|' || COALESCE("
                                        "ID_ODBIORCY, '-') FROM FAKTURY_KORYG WHERE NR_F_KORYG "
                                        "= '")
                         + QString::fromUtf8(c.number) + QStringLiteral("'")),
                  QString::fromUtf8(c.stored));
        requestedKinds.clear();
        CorrectionPtr loaded(new TestSalesCorrection(false, nullptr));
        ASSERT_TRUE(loaded->load(QString::fromUtf8(c.number), true));
        EXPECT_EQ(requestedKinds, QList<int>{c.kind});
        EXPECT_EQ(loaded->getItems()->getDocumentTypes().correctionKind, c.kind);
    }
}

TEST_F(CorrectionStore, AChangedPurchaserIsStoredBesideTheFormerOne)
{
    InvoicePtr invoice = storedInvoice();
    struct Case
    {
        const char *number;
        const char *former;
        const char *stored;
    };
    for (const Case &c :
         {Case{"KOR/1", "", "K1|-"}, Case{"KOR/2", " K1 ", "K1|-"}, Case{"KOR/3", "K2", "K2|K1"}}) {
        SCOPED_TRACE(c.number);
        DocumentItems *items = makeItems(0, {{"", "A", 1, 10, "23"}});
        items->getDocumentTypes().correctionKind = 1;
        items->getDocumentTypes().correctionSubtype = 1;
        const Signature signature(QString(), QString(), 0, QString(), QString(),
                                  QString::fromUtf8(c.former));
        CorrectionPtr correction(new TestSalesCorrection(false, QString::fromUtf8(c.number), items,
                                                         invoice->getHeader(), signature,
                                                         invoice.get(), QString(), QString()));
        items->release();
        ASSERT_TRUE(correction->save(false));
        EXPECT_EQ(scalar(QStringLiteral("SELECT ID_KONTRAHENTA || '|' || COALESCE("
                                        "ID_KONTRAHENTA2, '-') FROM FAKTURY_KORYG WHERE "
                                        "NR_F_KORYG = '")
                         + QString::fromUtf8(c.number) + QStringLiteral("'")),
                  QString::fromUtf8(c.stored));
    }
}

// A correction of a legacy advance invoice sets what the chain has paid against its gross
// difference.
TEST_F(CorrectionStore, AdvanceCorrectionSummaryCountsWhatTheChainPaid)
{
    for (const char *sql :
         {"INSERT INTO FAKTURY_ZAL (NR_FAKTURY, NR_POD, WPLACONO) VALUES ('ZAL/1', NULL, 100)",
          "INSERT INTO FAKTURY_ZAL (NR_FAKTURY, NR_POD, WPLACONO) VALUES ('ZAL/2', 'ZAL/1', 200)",
          "INSERT INTO FAKTURY_ZAL (NR_FAKTURY, NR_POD, WPLACONO, KONCOWA) VALUES ('ZAL/3', "
          "'ZAL/2', 300, 1)"})
        ASSERT_TRUE(exec(QString::fromUtf8(sql)).isEmpty()) << sql;
    struct Case
    {
        const char *name;
        double afterNet;
        const char *label;
        double value;
    };
    // Before: 1000 net at 23 % (1230 gross); the chain paid 600.
    for (const Case &c :
         {Case{"returned", 800, "Do zwrotu:", 846}, Case{"to pay", 1500, "Do doplaty:", 15}}) {
        SCOPED_TRACE(c.name);
        InvoicePtr advance(makeInvoice(QStringLiteral("ZAL/3"), 6, {{"", "A", 1, 1000, "23"}}));
        CorrectionPtr correction(makeCorrection(QStringLiteral("KOR/1"), advance.get(), 2,
                                                {{"", "A", 1, c.afterNet, "23"}}));
        const ACorrectionDocument::Summary summary = correction->correctionSummary();
        EXPECT_EQ(summary.label, QString::fromUtf8(c.label));
        EXPECT_TRUE(summary.hasValue);
        EXPECT_NEAR(summary.value, c.value, 1e-9);
    }
    EXPECT_TRUE(messages.messages().isEmpty());
}

// A second correction of an invoice starts from the state the first one left. Invoice 3 x
// 10,15 at 23 %: net 30,45, VAT 7,00 (7,0035), gross 37,45. The first correction sets 9,15:
// 27,45 / 6,31 (6,3135) / 33,76, a change of -3,00 / -0,69 / -3,69. The second sets 8,15:
// 24,45 / 5,62 (5,6235) / 30,07, again -3,00 / -0,69 / -3,69 from 27,45, not -6,00 from the
// invoice.
TEST_F(CorrectionStore, ASecondCorrectionStartsFromTheStateTheFirstLeft)
{
    const QString invoiceNumber = QStringLiteral("1/03/2026");
    {
        InvoicePtr invoice(makeInvoice(invoiceNumber, 0, {{"", "Olej", 3, 10.15, "23"}}));
        invoice->getHeader().setIssueDate(QDate(2026, 3, 2));
        ASSERT_TRUE(invoice->save(false)) << messages.texts().join(u'\n').toStdString();
    }
    // Each correction is prepared as the documents tab prepares it: the invoice read from the
    // database, then the state the stored corrections left.
    const auto prepared = [&] {
        InvoicePtr invoice(new TestInvoice(false, nullptr));
        EXPECT_TRUE(invoice->load(invoiceNumber, true));
        const QString previous = latestValueCorrection(invoiceNumber);
        if (!previous.isEmpty())
            loadCorrectionState(invoice->getItems(), previous);
        return invoice;
    };
    const auto stored = [&](const char *number) {
        return scalar(QStringLiteral("SELECT NETTO || '|' || WARTOSCVAT || '|' || BRUTTO FROM "
                                     "FAKTURY_KORYG WHERE NR_F_KORYG = '")
                      + QString::fromLatin1(number) + QStringLiteral("'"));
    };

    InvoicePtr first = prepared();
    EXPECT_NEAR(first->getItems()->getNetTotal(false), 30.45, 1e-9);
    {
        CorrectionPtr correction(makeCorrection(QStringLiteral("KOR/1/03/2026"), first.get(), 1,
                                                {{"", "Olej", 3, 9.15, "23"}}));
        ASSERT_TRUE(correction->save(false)) << messages.texts().join(u'\n').toStdString();
    }
    EXPECT_EQ(stored("KOR/1/03/2026"), QStringLiteral("-3.0000|-0.6900|-3.6900"));

    InvoicePtr second = prepared();
    EXPECT_EQ(latestValueCorrection(invoiceNumber), QStringLiteral("KOR/1/03/2026"));
    struct Case
    {
        const char *what;
        double net, vat, gross;
    };
    {
        CorrectionPtr correction(makeCorrection(QStringLiteral("KOR/2/03/2026"), second.get(), 1,
                                                {{"", "Olej", 3, 8.15, "23"}}));
        for (const Case &c : {Case{"before", 27.45, 6.31, 33.76}}) {
            ADocumentItems *before = correction->getCorrectedDocument()->getItems();
            EXPECT_NEAR(before->getNetTotal(false), c.net, 1e-9) << c.what;
            EXPECT_NEAR(before->getVatTotal(false), c.vat, 1e-9) << c.what;
            EXPECT_NEAR(before->getGrossTotal(false), c.gross, 1e-9) << c.what;
        }
        EXPECT_NEAR(correction->getNetTotal(false), -3.00, 1e-9);
        EXPECT_NEAR(correction->getVatTotal(false), -0.69, 1e-9);
        EXPECT_NEAR(correction->getGrossTotal(false), -3.69, 1e-9);
        ASSERT_TRUE(correction->save(false)) << messages.texts().join(u'\n').toStdString();
    }
    EXPECT_EQ(stored("KOR/2/03/2026"), QStringLiteral("-3.0000|-0.6900|-3.6900"));

    // Read back, each correction stands on its own state before; the first is unchanged.
    const Case loaded[] = {{"KOR/1/03/2026", 30.45, 7.00, 37.45},
                           {"KOR/2/03/2026", 27.45, 6.31, 33.76}};
    for (const Case &c : loaded) {
        CorrectionPtr correction(new TestSalesCorrection(false, nullptr));
        ASSERT_TRUE(correction->load(QString::fromLatin1(c.what), true)) << c.what;
        ADocumentItems *before = correction->getCorrectedDocument()->getItems();
        EXPECT_NEAR(before->getNetTotal(false), c.net, 1e-9) << c.what;
        EXPECT_NEAR(before->getVatTotal(false), c.vat, 1e-9) << c.what;
        EXPECT_NEAR(before->getGrossTotal(false), c.gross, 1e-9) << c.what;
        EXPECT_NEAR(correction->getGrossTotal(false), -3.69, 1e-9) << c.what;
    }
    EXPECT_EQ(previousValueCorrection(QStringLiteral("KOR/2/03/2026")),
              QStringLiteral("KOR/1/03/2026"));
    EXPECT_EQ(previousValueCorrection(QStringLiteral("KOR/1/03/2026")), QString());

    // A correction prepared from the invoice alone, before the others were stored, would
    // restate from 10,15: it is refused, naming the state it must start from.
    messages.clear();
    {
        InvoicePtr stale(new TestInvoice(false, nullptr));
        ASSERT_TRUE(stale->load(invoiceNumber, true));
        CorrectionPtr correction(makeCorrection(QStringLiteral("KOR/3/03/2026"), stale.get(), 1,
                                                {{"", "Olej", 3, 7.15, "23"}}));
        EXPECT_FALSE(correction->save(false));
        EXPECT_TRUE(messages.texts().join(u'\n').contains(QStringLiteral("KOR/2/03/2026")))
            << messages.texts().join(u'\n').toStdString();
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY_KORYG")),
                  QStringLiteral("2"));
    }
    // The first correction cannot be changed under the second either.
    messages.clear();
    {
        CorrectionPtr correction(new TestSalesCorrection(false, nullptr));
        ASSERT_TRUE(correction->load(QStringLiteral("KOR/1/03/2026"), true));
        EXPECT_FALSE(correction->save(false));
        EXPECT_TRUE(messages.texts().join(u'\n').contains(QStringLiteral("KOR/2/03/2026")))
            << messages.texts().join(u'\n').toStdString();
    }

    // Deleting the first while the second builds on it is refused, naming the second; the
    // second goes first, then the first.
    DocumentDeletionResult result
        = deleteStoredDocuments(alFakturyKoryg, {QStringLiteral("KOR/1/03/2026")});
    ASSERT_TRUE(result.committed) << result.error.toStdString();
    EXPECT_TRUE(result.deleted.isEmpty());
    ASSERT_EQ(result.refused.size(), 1);
    EXPECT_EQ(result.refused.first().text,
              laterCorrectionDeletionText(QStringLiteral("KOR/1/03/2026"),
                                          QStringLiteral("KOR/2/03/2026")));
    EXPECT_TRUE(result.refused.first().text.contains(QStringLiteral("KOR/2/03/2026")));
    result = deleteStoredDocuments(alFakturyKoryg, {QStringLiteral("KOR/2/03/2026")});
    EXPECT_EQ(result.deleted, QStringList{QStringLiteral("KOR/2/03/2026")});
    result = deleteStoredDocuments(alFakturyKoryg, {QStringLiteral("KOR/1/03/2026")});
    EXPECT_EQ(result.deleted, QStringList{QStringLiteral("KOR/1/03/2026")});
}

// Two corrections prepared from the same state of an invoice, one stored before the other:
// the second stands on a state that is no longer the newest and is refused, even when the
// first left every total as it was. Invoice 1 x T1 "Olej" at 100,00, 23 %: net 100,00, VAT
// 23,00, gross 123,00. Each first correction keeps those totals (2 x 50,00 = 100,00; 60,00 +
// 40,00 = 100,00; the same line renamed or in another unit); the second, prepared from 1 x
// 100,00, would set 1 x 80,00. Refused, it stores nothing and moves no stock.
TEST_F(CorrectionStore, ACorrectionFromAStateAnotherCorrectionChangedIsRefusedEvenAtEqualTotals)
{
    struct Case
    {
        const char *what;
        std::initializer_list<TestLine> first;
        const char *firstUnit;
    };
    const Case cases[] = {
        {"quantity and price", {{"T1", "Olej", 2, 50, "23"}}, "szt."},
        {"name", {{"T1", "Olej silnikowy", 1, 100, "23"}}, "szt."},
        {"unit", {{"T1", "Olej", 1, 100, "23"}}, "l"},
        {"line split in two", {{"T1", "Olej", 1, 60, "23"}, {"T1", "Olej", 1, 40, "23"}}, "szt."},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        const QString invoiceNumber = QStringLiteral("%1/04/2026").arg(n);
        const QString firstNumber = QStringLiteral("KA/%1/04/2026").arg(n);
        const QString secondNumber = QStringLiteral("KB/%1/04/2026").arg(n);
        {
            InvoicePtr invoice(makeInvoice(invoiceNumber, 0, {{"T1", "Olej", 1, 100, "23"}}));
            invoice->getHeader().setIssueDate(QDate(2026, 3, 2));
            ASSERT_TRUE(invoice->save(false)) << messages.texts().join(u'\n').toStdString();
        }
        // Both are prepared from the invoice as the documents tab prepares them, before either
        // is stored.
        InvoicePtr forFirst(new TestInvoice(false, nullptr));
        ASSERT_TRUE(forFirst->load(invoiceNumber, true));
        InvoicePtr forSecond(new TestInvoice(false, nullptr));
        ASSERT_TRUE(forSecond->load(invoiceNumber, true));
        ASSERT_EQ(latestValueCorrection(invoiceNumber), QString());
        {
            CorrectionPtr first(makeCorrection(firstNumber, forFirst.get(), 1, c.first));
            ADocumentItems *lines = first->getItems();
            for (IItem *item = lines->first(); item; item = lines->next())
                item->setUnit(QString::fromUtf8(c.firstUnit));
            // Net, VAT and gross of the change are all 0,00.
            EXPECT_NEAR(first->getGrossTotal(false), 0.0, 1e-9);
            ASSERT_TRUE(first->save(false)) << messages.texts().join(u'\n').toStdString();
        }
        const QString stock = scalar(QStringLiteral("SELECT MAGAZYN FROM TOWARY WHERE IDENT = 'T1'"));
        messages.clear();
        {
            CorrectionPtr second(
                makeCorrection(secondNumber, forSecond.get(), 1, {{"T1", "Olej", 1, 80, "23"}}));
            EXPECT_FALSE(second->save(false));
        }
        EXPECT_EQ(messages.texts(), QStringList{stateBeforeChangedText(secondNumber, firstNumber)});
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY_KORYG WHERE NR_FAKTURY = '")
                         + invoiceNumber + QStringLiteral("'")),
                  QStringLiteral("1"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT MAGAZYN FROM TOWARY WHERE IDENT = 'T1'")), stock);
    }
}

} // namespace
