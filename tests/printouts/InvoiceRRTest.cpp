/*
 * Exercises RR invoices, purchase invoices and legacy advance invoices, first as plain
 * calculations and then as printed documents. The calculation tests build item lists in memory and
 * ask the invoices for their deduction and totals. The printing tests share a fixture that seeds
 * the database, sets up one report form and makes its settings the current ones. Each print goes
 * through the document's own prepare(), after which the helpers read the placed items and
 * variables of the template that was named last. Advance invoice tests also store rows or whole
 * documents first, because a later invoice knows its predecessor only by number.
 */
#include <DocumentsDbFixture.h>
#include <PdfText.h>
#include <TestDocuments.h>

#include <FakturyPrintSettings.h>
#include <InvoiceAdvanceLegacyPrintout.h>
#include <InvoiceRR.h>
#include <InvoiceRRCorrection.h>
#include <PurchaseInvoice.h>
#include <ReportComponent.h>
#include <TFormReports.h>

#include <AdvanceItems.h>
#include <DocumentItems.h>
#include <LegacyAdvanceInvoice.h>
#include <LegacyRrInvoice.h>
#include <ReleaseDeleter.h>

#include <QFile>
#include <QProcess>

#include <memory>

namespace {

// Builds a list of the given document type with one item per test line. The caller owns the list:
// tests that hand it to a numbered document call release() on it straight afterwards and no longer
// use their pointer.
DocumentItems *rrItems(int type, const std::vector<TestLine> &lines)
{
    DocumentItems *list = newDocumentItems();
    list->getDocumentTypes().type = type;
    // The default rate is set before any item exists. Each line then sets its own rate, so a "23"
    // line stays at 23 % even though the list defaults to 7 %.
    list->setDefaultVatRate(QStringLiteral("7"));
    for (const TestLine &line : lines) {
        IItem *item = list->newItem();
        // The test literals hold Polish letters such as "Zboże", so they are read as UTF-8;
        // fromLatin1 would garble them.
        item->setIdent(QString::fromUtf8(line.ident));
        item->setName(QString::fromUtf8(line.name));
        item->setUnit(QStringLiteral("kg"));
        item->setQuantity(line.quantity);
        item->setNetUnitPrice(line.netUnit);
        item->setVatRate(QString::fromUtf8(line.rate));
        list->add(item);
    }
    // Numbering and the VAT summary are computed once, after the last line is in. An item added
    // later would be missing from both until they are run again.
    list->renumber(true);
    list->computeVatRates();
    return list;
}

// Uses fixed dates so that the output doesn't depend on the day the tests run. The payment date
// lies 14 days after the issue date.
DocumentHeader rrHeader()
{
    DocumentHeader h(false);
    h.setIssueDate(QDate(2026, 3, 15));
    h.setSaleDate(QDate(2026, 3, 15));
    h.setPaymentDate(QDate(2026, 3, 29));
    h.setPaymentForm(QStringLiteral("przelew"));
    h.setPlaceOfIssue(QStringLiteral("Łódź"));
    return h;
}

// The fund deduction of both RR kinds, kept exactly as each computes it: the older one takes
// 0.1 % of the net value and rounds once, the newer one rounds the net value to whole złoty
// first. They part at the half złoty.
TEST(RrFundDeduction, BothFormulasAtTheirHalfBoundaries)
{
    // Worked through for 1499.50: the older formula takes 0.1 %, 1.4995, and rounds it to 1; the
    // newer one rounds the net value to 1500 first, takes 1.5 and rounds that up to 2. At 2500.49
    // both give 3, from 2.50049 and from 2.5.
    const struct
    {
        double net;
        double legacy;
        double current;
    } cases[] = {
        {400.00, 0, 0},  {499.49, 0, 0},     {499.50, 0, 1},  {500.00, 1, 1},
        {1499.49, 1, 1}, {1499.50, 1, 2},    {1500.00, 2, 2}, {2499.50, 2, 3},
        {2500.49, 3, 3}, {12345.67, 12, 12}, {0.00, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.net);
        DocumentItems *legacyItems = rrItems(9, {{"", "Zboże", 1, c.net, "7"}});
        InvoiceRRLegacy legacy(false, legacyItems);
        EXPECT_DOUBLE_EQ(legacy.fundDeduction(false), c.legacy);
        DocumentItems *items = rrItems(33, {{"", "Zboże", 1, c.net, "7"}});
        InvoiceRR current(nullptr, items);
        EXPECT_DOUBLE_EQ(current.getFundDeduction(false), c.current);
    }
}

// One line of 12345.67 at 7 % carries VAT of 864.1969, rounded to 864.20. Type 33 withholds 12
// from the net value: 12333.67 + 864.20 = 13197.87. Type 32 withholds nothing: 12345.67 + 864.20 =
// 13209.87. For types 11 and 0 the invoice reports zero net and gross, while the VAT total stays
// 864.20 for each type in the table.
TEST(RrFundDeduction, TotalsByType)
{
    const struct
    {
        int type;
        double net;
        double gross;
    } cases[] = {{33, 12333.67, 13197.87}, {32, 12345.67, 13209.87}, {11, 0, 0}, {0, 0, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        InvoiceRR invoice(nullptr, rrItems(c.type, {{"", "Zboże", 1, 12345.67, "7"}}));
        EXPECT_NEAR(invoice.getNetTotal(false), c.net, 0.001);
        EXPECT_NEAR(invoice.getGrossTotal(false), c.gross, 0.001);
        EXPECT_NEAR(invoice.getVatTotal(false), 864.20, 0.001);
    }
    // In złoty at a rate of 4: the net value in złoty decides the deduction.
    DocumentItems *euro = rrItems(33, {{"", "Zboże", 1, 124.90, "7"}});
    // In euros 124.90 rounds to 125, and 0.1 % of that is 0.125, so nothing is withheld. At a rate
    // of 4 the value is 499.60, which rounds to 500, gives 0.5 and so a deduction of 1. Converting
    // the euro deduction instead would give 0.
    euro->getCurrency().setCode(QStringLiteral("EUR"));
    euro->getCurrency().setRate(4.0);
    InvoiceRR inEuro(nullptr, euro);
    EXPECT_DOUBLE_EQ(inEuro.getFundDeduction(false), 0.0);
    EXPECT_DOUBLE_EQ(inEuro.getFundDeduction(true), 1.0);
}

// RR invoices printed for farmer K1 ("Jan Rolnik", with his own account) by issuer V1.
class RrPrintout : public DocumentsDbTest
{
protected:
    void SetUp() override
    {
        DocumentsDbTest::SetUp();
        // A skip or fatal failure inside the base SetUp() only returns from that function, so it
        // has to be checked here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The issuer and the farmer get different bank accounts, so a test can tell whose account
        // was printed. V1 has two accounts, K1 is given one, and K2 gets a name of its own to
        // serve as the changed party of a correction.
        for (const char *sql :
             {"INSERT INTO KONTO_BANKOWE (ID_BANKU, NAZWA, NUMER) VALUES ('B1', 'PKO BP', "
              "'61 1090 1014 0000 0712 1981 2874')",
              "INSERT INTO KONTO_BANKOWE (ID_BANKU, NAZWA, NUMER) VALUES ('B2', 'mBank', "
              "'27 1140 2004 0000 3002 0135 5387')",
              "UPDATE SPRZEDAWCY SET FIRMA = 'Skup Zbóż Łódź', ULICA = 'Piotrkowska 100', KOD = "
              "'90-001', MIEJSCOWOSC = 'Łódź', ID_BANK_POD = 'B1', ID_BANK_SEC = 'B2' WHERE "
              "IDENT = 'V1'",
              "UPDATE KONTRAHENCI SET FIRMA = 'Jan Rolnik', ULICA = 'Polna 3', KOD = '95-001', "
              "MIEJSCOWOSC = 'Brzeziny', BANK = 'Bank Spółdzielczy', NR_RKU3 = '12 3456 7890 "
              "1234 5678 9012 3456' WHERE IDENT = 'K1'",
              "UPDATE KONTRAHENCI SET FIRMA = 'Anna Rolnik' WHERE IDENT = 'K2'"}) {
            const QString error = exec(QString::fromUtf8(sql));
            ASSERT_TRUE(error.isEmpty()) << sql << ": " << error.toStdString();
        }
        // Runs after the seeding, and the form has to be initialised before any test prints. The
        // RR documents receive the settings through their constructor; the legacy ones are built
        // without that pointer.
        form.init(&settings, configuration.get(), nullptr);
        setCurrentPrintSettings(&settings);
        installLegacyPrintouts();
    }
    void TearDown() override
    {
        // The settings object is a member of this fixture and dies with it, so the global pointer
        // is cleared first; otherwise it would dangle once the test is over.
        setCurrentPrintSettings(nullptr);
        DocumentsDbTest::TearDown();
    }

    // Prepares the document as a PDF in the data folder and returns its path. The template number
    // isn't passed to the document: it only tells pages() and variable() where to look, so it must
    // match the template the document really uses, or later checks read another template's pages.
    QString print(IMainDocument &document, int templateNumber, const QString &keepAs)
    {
        m_template = templateNumber;
        const auto [ok, file] = document.prepare(omPdfIntoDataFolder, pkSingle);
        EXPECT_TRUE(ok);
        // Setting this environment variable to a folder keeps a copy of each PDF under the given
        // name. The old copy is removed first because QFile::copy does not overwrite an existing
        // file.
        const QString keep = qEnvironmentVariable("GARVANTO_PRINTOUT_DIR");
        if (ok && !keep.isEmpty()) {
            QFile::remove(keep + u'/' + keepAs + QStringLiteral(".pdf"));
            QFile::copy(file, keep + u'/' + keepAs + QStringLiteral(".pdf"));
        }
        return file;
    }
    // Shows the pages of the last print(); a second print on the same template has to be checked
    // after the first one's expectations are done.
    const PageModel &pages() const { return form.getTemplate(m_template)->prepared; }
    // Looks only at the first item of that name. The marker text for a missing item makes a failed
    // comparison say that nothing was printed, as distinct from an item with empty text.
    QString printed(const char *name) const
    {
        const PlacedItem *item = pages().firstNamed(QString::fromLatin1(name));
        return item ? item->plainText : QStringLiteral("<not printed>");
    }
    bool isPrinted(const char *name) const
    {
        return pages().firstNamed(QString::fromLatin1(name)) != nullptr;
    }
    // Reads the template's variable and not its pages, so a value can be checked even when the
    // item that would show it is left out.
    QVariant variable(const char *name) const
    {
        return form.getTemplate(m_template)->model.variable(QString::fromLatin1(name));
    }
    // A string variable as the template prints it (set as a quoted literal).
    QString text(const char *name) const
    {
        QString value = variable(name).toString();
        // The size check keeps a lone quotation mark from counting as both the opening and the
        // closing one. Only the outer pair is removed.
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }

    // Makes an invoice from V1 to K1 with a single line of quantity 1 at 7 %, so the net argument
    // is the net value of the whole document before any fund deduction.
    std::unique_ptr<InvoiceRR> rr(int type, double net)
    {
        DocumentItems *items = rrItems(type, {{"T1", "Pszenica konsumpcyjna", 1, net, "7"}});
        auto invoice = std::make_unique<InvoiceRR>(&settings, QStringLiteral("RR/4/2026"), items,
                                                   QStringLiteral("V1"), QStringLiteral("K1"),
                                                   Signature(), rrHeader(), QString());
        items->release();
        return invoice;
    }

    // Declared before the form, which is given a pointer to it in SetUp(): members are destroyed
    // in reverse order, so the settings outlive the form.
    FakturyPrintSettings settings{nullptr};
    TFormReports form;
    int m_template = rtFrxInvoiceRR;
};

// The same amount is printed with type 33 and then with type 32. Since both use one form, the
// second half also shows that the fund items of the first print don't linger. The net total
// differs by exactly the deduction: 12 345,67 − 12 = 12 333,67.
TEST_F(RrPrintout, TheFundIsPrintedOnlyWhenWithheld)
{
    auto withFund = rr(33, 12345.67);
    const QString file = print(*withFund, rtFrxInvoiceRR, QStringLiteral("RR_fundusz"));
    EXPECT_TRUE(file.endsWith(QStringLiteral("Faktura_RR_4_2026_Jan_Rolnik.pdf")))
        << file.toStdString();
    EXPECT_EQ(printed("MemoFundNet"), QStringLiteral("- 12"));
    EXPECT_EQ(printed("MemoFundGross"), QStringLiteral("- 12"));
    EXPECT_TRUE(printed("NaglowekInfoText").contains(QStringLiteral("w wysokości 12 zł")));
    EXPECT_EQ(printed("MemoSummaryNetto"), QStringLiteral("12 333,67"));
    // The buyer pays to the farmer's account, not to its own.
    EXPECT_TRUE(text("VarAccountFirst").contains(QStringLiteral("12 3456 7890")));
    // This local hides the text() helper for the rest of the test, so template variables have to
    // be checked above it. The string comes from the finished PDF, not from the page model.
    const QString text = pdfText(file);
    EXPECT_TRUE(text.contains(QStringLiteral("Sprzedawca - Rolnik ryczałtowy")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Jan Rolnik"))) << text.toStdString();

    auto withoutFund = rr(32, 12345.67);
    print(*withoutFund, rtFrxInvoiceRR, QStringLiteral("RR_bez_funduszu"));
    EXPECT_FALSE(isPrinted("MemoFundNet"));
    EXPECT_FALSE(isPrinted("NaglowekInfoText"));
    EXPECT_EQ(printed("MemoSummaryNetto"), QStringLiteral("12 345,67"));
}

TEST_F(RrPrintout, APurchaseInvoiceIsNeverPrinted)
{
    DocumentItems *items = rrItems(11, {{"T1", "Olej", 1, 100, "23"}});
    PurchaseInvoice purchase(&settings, QStringLiteral("FZ/1"), items, QStringLiteral("V1"),
                             QStringLiteral("K1"), rrHeader());
    items->release();
    // Calls prepare() directly because the print() helper expects success. Each listed mode,
    // including the preview and the save-only one, must refuse and return an empty path.
    for (int mode : {omPreview, omPrint, omPdf, omPdfIntoDataFolder, omSaveOnly, omPrintAndPdf}) {
        SCOPED_TRACE(mode);
        const auto [ok, file] = purchase.prepare(mode, pkSingle);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(file.isEmpty());
    }
    EXPECT_TRUE(purchase.getSignature().getIssuedBy().isEmpty());
    EXPECT_TRUE(purchase.getRecipientIdent().isEmpty());
}

TEST_F(RrPrintout, AnRrCorrectionPrintsTheFarmerBeforeAndAfterOrTheItems)
{
    // Lives outside the loop because both corrections hold a plain pointer to it. It has type 32,
    // so no fund deduction enters the differences below.
    auto before = rr(32, 1000);
    const struct
    {
        int correctionSubtype;
        bool items;
    } cases[] = {{2, true}, {1, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.correctionSubtype);
        DocumentItems *items = rrItems(32, {{"T1", "Pszenica konsumpcyjna", 1, 800, "7"}});
        items->getDocumentTypes().correctionKind = 3;
        items->getDocumentTypes().correctionSubtype = c.correctionSubtype;
        InvoiceRRCorrection correction(&settings, QStringLiteral("KR/1/2026"), items, rrHeader(),
                                       Signature(), before.get(), QStringLiteral("Zła waga"));
        items->release();
        // Only the correction gets the new party; the corrected invoice keeps K1, which gives the
        // printout a "before" and an "after". The purchaser of an RR document is the farmer, whom
        // the page labels as the seller.
        if (!c.items)
            correction.setPurchaserIdent(QStringLiteral("K2"));
        const QString file = print(correction, rtFrxInvoiceRRCorrection,
                                   QStringLiteral("KorektaRR_%1").arg(c.correctionSubtype));
        EXPECT_TRUE(file.contains(QStringLiteral("FakturaKR_KR_1_2026_"))) << file.toStdString();
        // The two layouts exclude each other: a printed item number stands for the item table, the
        // new purchaser's name for the change of party. In the second case the items differ too,
        // 800 against 1000, yet they are not printed.
        EXPECT_EQ(isPrinted("edtLp"), c.items);
        EXPECT_EQ(isPrinted("MemoCorrectionNewPurchaserBoldData"), !c.items);
        EXPECT_TRUE(text("VarAccountSecond").isEmpty());
        if (c.items) {
            EXPECT_TRUE(text("VarAccountFirst").contains(QStringLiteral("12 3456 7890")));
            // The net value falls from 1000 to 800, which is −200, and VAT from 70 to 56, which is
            // −14. Together they make the 214 to be returned.
            EXPECT_EQ(printed("MemoSummaryNetto"), QStringLiteral("-200,00"));
            EXPECT_EQ(printed("LabelSummaryValue"), QStringLiteral("Do zwrotu:"));
            // The amount to return is named by its label: printed without a sign.
            EXPECT_EQ(printed("MemoSummaryValue"), QStringLiteral("214,00 zł"));
        } else {
            EXPECT_EQ(printed("MemoCorrectionNewPurchaserBoldData"), QStringLiteral("Anna Rolnik"));
            EXPECT_TRUE(pdfText(file).contains(QStringLiteral("Sprzedawca po korekcie:")));
        }
    }
}

// The legacy RR invoice (types 5 and 9) and its correction print on the same templates.
TEST_F(RrPrintout, LegacyRrInvoicesPrintWithTheirFundAndCorrection)
{
    for (int type : {9, 5}) {
        SCOPED_TRACE(type);
        DocumentItems *items = rrItems(type, {{"T1", "Pszenica", 1, 12345.67, "7"}});
        InvoiceRRLegacy legacy(false, QStringLiteral("RR/1/2025"), items, QStringLiteral("V1"),
                               QStringLiteral("K1"), Signature(), rrHeader(), QString());
        items->release();
        const QString file = print(legacy, rtFrxInvoiceRR, QStringLiteral("RR_dawna_%1").arg(type));
        EXPECT_TRUE(file.endsWith(QStringLiteral("Faktura_RR_1_2025_Jan_Rolnik.pdf")))
            << file.toStdString();
        // The variable holds 12 for both types, so it alone doesn't show whether the fund is
        // printed; only type 9 prints the item and lowers the net total.
        EXPECT_EQ(text("sPodatek"), QStringLiteral("12"));
        EXPECT_EQ(isPrinted("MemoFundNet"), type == 9);
        EXPECT_EQ(printed("MemoSummaryNetto"),
                  type == 9 ? QStringLiteral("12 333,67") : QStringLiteral("12 345,67"));

        DocumentItems *after = rrItems(type, {{"T1", "Pszenica", 1, 10000, "7"}});
        after->getDocumentTypes().correctionKind = 1;
        after->getDocumentTypes().correctionSubtype = 2;
        InvoiceRRCorrectionLegacy correction(false, QStringLiteral("KR/1/2025"), after, rrHeader(),
                                             Signature(), &legacy, QStringLiteral("Zła waga"));
        after->release();
        const QString correctionFile = print(correction, rtFrxInvoiceRRCorrection,
                                             QStringLiteral("KorektaRR_dawna_%1").arg(type));
        EXPECT_TRUE(correctionFile.contains(QStringLiteral("FakturaKR_KR_1_2025")));
        // The difference of the items, without the fund deduction.
        EXPECT_EQ(printed("MemoSummaryNetto"), QStringLiteral("-2 345,67"));
    }
}

// The legacy advance invoice prints the earlier invoices of its chain, oldest first.
TEST_F(RrPrintout, ALegacyAdvanceInvoicePrintsItsChain)
{
    // Each row names its predecessor in NR_POD and the first invoice of the chain in NR_GLOWNY.
    // The invoice ZA/3 built below continues from ZA/2, so its history is found by walking back
    // from there.
    const struct
    {
        const char *number;
        const char *previous;
        const char *date;
        double paid;
    } chain[] = {{"ZA/1", "", "2026-01-05", 100}, {"ZA/2", "ZA/1", "2026-02-05", 200}};
    for (const auto &row : chain) {
        const QString error = exec(
            QStringLiteral("INSERT INTO FAKTURY_ZAL (NR_FAKTURY, NR_POD, NR_GLOWNY, DATA_WYST, "
                           "WPLACONO, KONCOWA, ID_SPRZEDAWCY, ID_KONTRAHENTA, RODZAJ) VALUES "
                           "('%1', '%2', 'ZA/1', '%3', %4, 0, 'V1', 'K1', 6)")
                .arg(QString::fromLatin1(row.number), QString::fromLatin1(row.previous),
                     QString::fromLatin1(row.date))
                .arg(row.paid));
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }
    DocumentItems *items = rrItems(6, {{"T1", "Naprawa silnika", 1, 1000, "23"}});
    items->getDocumentTypes().advanceKind = 2;
    items->setPaid(300);
    // The advance list wraps the item list, and the document in turn wraps the advance list. Each
    // is released by the test as soon as its new holder has it.
    auto *advance = new advanceDocumentItems(items, 300);
    items->release();
    InvoiceAdvanceLegacy document(false, QStringLiteral("ZA/3"), advance, QStringLiteral("V1"),
                                  QStringLiteral("K1"), Signature(), rrHeader(), QString(),
                                  QStringLiteral("ZA/2"));
    advance->release();
    const QString file = print(document, rtFakturaZ, QStringLiteral("Zaliczkowa_dawna"));
    EXPECT_TRUE(file.endsWith(QStringLiteral("Faktura_ZA_3_Jan_Rolnik.pdf"))) << file.toStdString();
    // The document lists its history from the newest back, the order in which the chain is
    // followed; the printout below reverses it.
    EXPECT_EQ(document.getHistoryNumbers(), (QStringList{"ZA/2", "ZA/1"}));
    QStringList history;
    for (const PlacedItem *item : pages().itemsNamed(QStringLiteral("MemoHistoryLegacyNumber")))
        history << item->plainText;
    EXPECT_EQ(history, (QStringList{"ZA/1 z dnia 05.01.2026", "ZA/2 z dnia 05.02.2026"}));
    EXPECT_TRUE(variable("bKoncowa").toBool());
    // All payments of the chain count, this invoice's own included: 100 + 200 + 300.
    EXPECT_DOUBLE_EQ(variable("sZALKwota").toDouble(), 600.0);

    // A first advance has no history.
    DocumentItems *firstItems = rrItems(6, {{"T1", "Naprawa silnika", 1, 1000, "23"}});
    auto *firstAdvance = new advanceDocumentItems(firstItems, 100);
    firstItems->release();
    InvoiceAdvanceLegacy first(false, QStringLiteral("ZB/1"), firstAdvance, QStringLiteral("V1"),
                               QStringLiteral("K1"), Signature(), rrHeader(), QString(), QString());
    firstAdvance->release();
    print(first, rtFakturaZ, QStringLiteral("Zaliczkowa_dawna_pierwsza"));
    EXPECT_FALSE(isPrinted("MemoHistoryLegacyNumber"));
}

// ZC/3 names ZC/2 as its predecessor, but no such row is inserted. The history keeps what was
// found before the gap, the call still succeeds, and one message names the invoice that is
// lacking.
TEST_F(RrPrintout, ALegacyChainWithAGapIsTold)
{
    const QString error = exec(QStringLiteral(
        "INSERT INTO FAKTURY_ZAL (NR_FAKTURY, NR_POD, NR_GLOWNY, DATA_WYST, WPLACONO, KONCOWA, "
        "ID_SPRZEDAWCY, ID_KONTRAHENTA, RODZAJ) VALUES ('ZC/3', 'ZC/2', 'ZC/1', '2026-03-01', "
        "50, 0, 'V1', 'K1', 6)"));
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    DocumentItems *items = rrItems(6, {{"T1", "Naprawa", 1, 1000, "23"}});
    auto *advance = new advanceDocumentItems(items, 0);
    items->release();
    InvoiceAdvanceLegacy document(false, QStringLiteral("ZC/4"), advance, QStringLiteral("V1"),
                                  QStringLiteral("K1"), Signature(), rrHeader(), QString(),
                                  QStringLiteral("ZC/3"));
    advance->release();
    // Drops messages left from the setup, so the count below covers fillHistory() alone.
    messages.clear();
    ASSERT_TRUE(document.fillHistory());
    EXPECT_EQ(document.getHistoryNumbers(), QStringList{"ZC/3"});
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts().front().contains(QStringLiteral("ZC/2")));
}

// ZO/1 is continued by N/1, which sits in the other table, INVOICE_ADVANCE, and ZO/3 is marked
// final, so only ZO/2 stays open. In the March range the list is empty: ZO/3 falls inside it but
// is final, and ZO/2 is from February.
TEST_F(RrPrintout, LegacyOpenAdvancesLeaveOutFinalAndContinuedOnes)
{
    for (const char *sql :
         {"INSERT INTO FAKTURY_ZAL (NR_FAKTURY, DATA_WYST, KONCOWA) VALUES ('ZO/1', "
          "'2026-01-05', 0)",
          "INSERT INTO FAKTURY_ZAL (NR_FAKTURY, DATA_WYST, KONCOWA) VALUES ('ZO/2', "
          "'2026-02-05', 0)",
          "INSERT INTO FAKTURY_ZAL (NR_FAKTURY, DATA_WYST, KONCOWA) VALUES ('ZO/3', "
          "'2026-03-05', 1)",
          "INSERT INTO INVOICE_ADVANCE (NR_FAKTURY, NR_POPRZEDNI, DATA_WYST, KONCOWA) VALUES "
          "('N/1', 'ZO/1', '2026-03-06', 0)"}) {
        const QString error = exec(QString::fromUtf8(sql));
        ASSERT_TRUE(error.isEmpty()) << sql << ": " << error.toStdString();
    }
    EXPECT_EQ(InvoiceAdvanceLegacy::openAdvances(false, QDate(), QDate()), QStringList{"ZO/2"});
    EXPECT_TRUE(
        InvoiceAdvanceLegacy::openAdvances(true, QDate(2026, 3, 1), QDate(2026, 3, 31)).isEmpty());
}

} // namespace

// Advance ZF/1 of 233.58 on 2 × 189.90 at 23 % (379.80 / 87.35 / 467.15): VAT 233.58 × 23 / 123
// = 43.68, net 189.90. The stored final invoice ZF/2, 233.57 left, prints what it settles as
// the order less the advance: net 379.80 − 189.90 = 189.90, VAT 87.35 − 43.68 = 43.67 (the
// share of 233.57 alone would print 189.89 / 43.68).
// In EUR, 1000 net at 23 % and 500 at 8 % (1230 + 540 = 1770 gross): advance ZG/1 of 500 at
// 4,3000 shares out 347.46 (VAT 64.97, net 282.49) and 152.54 (VAT 11.30, net 141.24); final
// invoice ZG/2 at 4,2512, 1270 left, settles 717.51 / 165.03 and 358.76 / 28.70: net 1076.27,
// VAT 193.73. Its "zł" line converts that remainder rate by rate at 4,2512:
//   net 717.51 × 4.2512 = 3050.278512 → 3050.28 and 358.76 × 4.2512 = 1525.160512 → 1525.16:
//       4575.44
//   VAT 165.03 × 4.2512 = 701.575536 → 701.58 and 28.70 × 4.2512 = 122.00944 → 122.01: 823.59
//   gross 4575.44 + 823.59 = 5399.03 (1270 × 4.2512 = 5399.024 → 5399.02 would not add up).
// The same advance ZP/1 of 500 EUR at 4,3000 (its złoty: 1214.71 / 279.37 and 607.33 / 48.59)
// and a final invoice ZP/2 in złoty with the order restated at 4,2512 (4251.20, VAT 977.78;
// 2125.60, VAT 170.05; 7524.63 − 500 × 4.3 = 5374.63 left): the advance's złoty go off, net
// 4251.20 − 1214.71 + 2125.60 − 607.33 = 4554.76, VAT 977.78 − 279.37 + 170.05 − 48.59 =
// 819.87 (not its euros: 5953.07 / 1071.56).
TEST_F(RrPrintout, AStoredFinalAdvanceInvoicePrintsItsOrderLessItsAdvance)
{
    const struct
    {
        const char *first;
        const char *final;
        std::vector<TestLine> order;
        const char *currency;
        double advanceRate;
        double finalRate;
        double paid;
        double left;
        double net, vat, gross; // what the final invoice settles, in its currency
        const char *rateLine;   // its "zł" line: rate, net, VAT, gross; none in PLN
        const char *netPln, *vatPln, *grossPln;
        // The final invoice's order and currency when it has its own (a final invoice in złoty
        // after an advance in another currency).
        std::vector<TestLine> finalOrder = {};
        bool finalInZloty = false;
    } cases[] = {
        {"ZF/1", "ZF/2", {{"T1", "Opona", 2, 189.90, "23"}}, nullptr, 1, 1, 233.58, 233.57,
         189.90, 43.67, 233.57, nullptr, nullptr, nullptr, nullptr},
        {"ZG/1", "ZG/2", {{"T1", "Naprawa", 1, 1000, "23"}, {"T2", "Części", 1, 500, "8"}},
         "EUR", 4.3, 4.2512, 500, 1270, 1076.27, 193.73, 1270.00, "4,2512 zł / 1 EUR",
         "4 575,44", "823,59", "5 399,03"},
        {"ZP/1", "ZP/2", {{"T1", "Naprawa", 1, 1000, "23"}, {"T2", "Części", 1, 500, "8"}},
         "EUR", 4.3, 1, 500, 5374.63, 4554.76, 819.87, 5374.63, nullptr, nullptr, nullptr,
         nullptr, {{"T1", "Naprawa", 1, 4251.20, "23"}, {"T2", "Części", 1, 2125.60, "8"}}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.final);
        // Builds and saves one invoice of the chain, kind 0 for the advance and 2 for the final
        // one, and returns it with a deleter that calls for its release. Only the final invoice
        // may use the case's own order.
        const auto stored = [&c](const char *number, const char *previous, int kind, double rate,
                                 double paid) {
            const bool ownOrder = kind == 2 && !c.finalOrder.empty();
            DocumentItems *items = rrItems(6, ownOrder ? c.finalOrder : c.order);
            // A final invoice in złoty skips this block and keeps the list's default currency, so
            // the rate given for that case is not applied to it.
            if (c.currency && !(kind == 2 && c.finalInZloty)) {
                items->getCurrency().setCode(QString::fromLatin1(c.currency));
                items->getCurrency().setRate(rate);
            }
            items->getDocumentTypes().advanceKind = kind;
            items->setPaid(paid);
            // An advance leaves its gross value less the payment, for example 467.15 − 233.58 =
            // 233.57. The final invoice takes the figure from the table, since in złoty it can't
            // be derived from the euro order.
            items->setLeftToPay(kind == 2 ? c.left : items->getGrossTotal(false) - paid);
            auto *advance = new advanceDocumentItems(items, paid);
            items->release();
            auto *document = new InvoiceAdvanceLegacy(
                false, QString::fromLatin1(number), advance, QStringLiteral("V1"),
                QStringLiteral("K1"), Signature(), rrHeader(), QString(),
                QString::fromLatin1(previous));
            advance->release();
            EXPECT_TRUE(document->save(false));
            return std::unique_ptr<InvoiceAdvanceLegacy, ReleaseDeleter>(document);
        };
        // The returned object is dropped at once. The final invoice therefore gets only the
        // advance's number and depends on the row that was saved.
        stored(c.first, "", 0, c.advanceRate, c.paid);
        auto final = stored(c.final, c.first, 2, c.finalRate, 0);
        // The lambda returns a value, so it can't use ASSERT itself; a failed save is caught here
        // before printing. HasFailure() covers the whole test, so a failed check in an earlier
        // case also stops the later ones.
        ASSERT_FALSE(HasFailure());
        // The first two letters tell the kept copies apart; the full number contains a slash,
        // which would be taken as a folder in the path.
        print(*final, rtFakturaZ, QStringLiteral("Zaliczkowa_koncowa_") + QLatin1String(c.final).left(2));
        // The tolerance allows only for floating-point noise, so an amount that is one grosz off,
        // or not rounded to the grosz, fails.
        EXPECT_NEAR(variable("sZALNetto").toDouble(), c.net, 1e-9);
        EXPECT_NEAR(variable("sZALVAT").toDouble(), c.vat, 1e-9);
        EXPECT_NEAR(variable("sZALBrutto").toDouble(), c.gross, 1e-9);
        if (c.rateLine) {
            EXPECT_EQ(printed("MemoCourseAdvance"), QString::fromUtf8(c.rateLine));
            EXPECT_EQ(printed("MemoCourseAdvanceNet"), QString::fromLatin1(c.netPln));
            EXPECT_EQ(printed("MemoCourseAdvanceVat"), QString::fromLatin1(c.vatPln));
            EXPECT_EQ(printed("MemoCourseAdvanceGross"), QString::fromLatin1(c.grossPln));
        }
    }
}
