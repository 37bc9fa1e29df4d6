/*
 * Prints the invoice report with made-up data and checks the pages it lays out. Each test creates
 * the report, fills it with fill(), changes visibility or variables, and outputs it as a PDF into
 * a temporary data folder. It then reads the report's prepared pages, looking items up by name and
 * sometimes by page. The output therefore has to come before any look at those pages, and a test
 * that prints twice fetches them again after the second output.
 */
#include <FakturyPrintSettings.h>
#include <QrCodePayment.h>
#include <Report.h>
#include <ReportComponent.h>
#include <ReportDataset.h>
#include <TFormReports.h>

#include <ConfigurationFactory.h>
#include <MessageRecorder.h>
#include <TempDataFolder.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

// Fills the invoice template the way the document printout does.
void fill(Report &report, int lines, const QString &name)
{
    report.setMemoText("MemoNumber", "nr 12/2026", false);
    report.setMemoText("MemoHeaderDates", "13.12.2026, Łódź\n13.12.2026\nprzelew, 14 dni", true);
    report.setMemoText("MemoSellerBoldData", "Auto-Serwis Zażółć Sp. z o.o.", true);
    report.setMemoText("MemoSellerData",
                       "ul. Piotrkowska 100/2\n90-001 Łódź\nNIP: 526-025-02-74\ntel. 42 111 22 33",
                       true);
    // The ampersand and the quotes are there on purpose: the long-list test looks for this name in
    // the text taken out of the PDF.
    report.setMemoText("MemoPurchaserBoldData", "Nowak & Syn \"Części\" S.A.", true);
    report.setMemoText("MemoPurchaserData", "ul. Długa 5\n00-950 Warszawa\nNIP: 123-456-32-18",
                       true);
    auto items = std::make_shared<ReportDataset>(
        "Items", QStringList{"LP", "NAZWA", "ILOSC", "VAT", "JM", "NETTO_JEDN", "NETTO", "KWOTAVAT",
                             "BRUTTO", "OPIS"});
    double net = 0;
    // Row i is worth 100 * i + 0.5, so rows can be told apart. Two rows give 100.5 + 200.5 = 301.0
    // net, which makes 69.23 VAT and 370.23 gross in the first rate row below.
    for (int i = 1; i <= lines; ++i) {
        const double value = 100.0 * i + 0.5;
        net += value;
        // Only the first row carries the caller's name, so a test finds its own text in the first
        // edtNazwa. Later rows are numbered, and "Filtr oleju 120" in a PDF shows that the last of
        // 120 rows got there.
        items->appendRow(QVariantList{i, i == 1 ? name : QString("Filtr oleju %1").arg(i), 1, "23",
                                      "szt.", value, value, value * 0.23, value * 1.23, QString()});
    }
    report.bindDataset(items);
    auto rates = std::make_shared<ReportDataset>("stawkiVAT",
                                                 QStringList{"NETTO", "VAT", "KWOTAVAT", "BRUTTO"});
    rates->appendRow(QVariantList{net, "23", net * 0.23, net * 1.23});
    // The second rate row is added whatever the number of items, so a filled report has two VAT
    // rows. The test of MemoWTym counts on exactly two.
    rates->appendRow(QVariantList{0.0, "zw.", 0.0, 0.0});
    report.bindDataset(rates);
    // The summary texts are fixed and do not follow the rows: two rows add up to 301,00 net, yet 1
    // 000,00 is set here. The tests look only at where these memos stand or whether they are
    // there, not at their amounts.
    report.setMemoText("MemoSummaryNetto", "1 000,00", true);
    report.setMemoText("MemoSummaryVat", "230,00", true);
    report.setMemoText("MemoSummaryGross", "1 230,00", true);
    report.setMemoText("MemoSummaryValue", "1 230,00 zł", true);
    report.setMemoText("MemoSummaryInWordsPl", "jeden tysiąc dwieście trzydzieści zł 00/100", true);
    report.setStringVariable("VarAccountFirst", "PKO BP 61 1090 1014 0000 0712 1981 2874");
    // An empty account is expected to leave out its line: the first print of the QR test finds
    // mBankAccount1 but no mBankAccount2.
    report.setStringVariable("VarAccountSecond", "");
    report.setVisible("lblKwotaVAT", true);
}

// The order of the members matters. They are destroyed from the last to the first, so the form
// goes before the settings and the configuration whose pointers it got in SetUp(), and the
// temporary folder outlives them all.
class InvoiceTemplate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The path given here lies inside the temporary folder. The configuration has to exist
        // before init(), which gets only its raw pointer.
        configuration = createConfiguration(1, "2026.08", folder.filePath("bin/garvanto"));
        form.init(&settings, configuration.get(), nullptr);
    }

    // Writes the PDF into the data folder, and also where GARVANTO_PRINTOUT_DIR
    // names, so a person can look at it.
    QString output(Report &report, const QString &name)
    {
        // outputReport() gets a copy of the name because it puts the path of the written PDF into
        // that variable. The plain name is still needed for the kept copy below, and the path is
        // what the caller gets back.
        QString file = name;
        EXPECT_TRUE(outputReport(omPdfIntoDataFolder, &report, file, pkSingle));
        const QString keep = qEnvironmentVariable("GARVANTO_PRINTOUT_DIR");
        if (!keep.isEmpty()) {
            // QFile::copy() does not overwrite, so without this removal a PDF kept from an earlier
            // run would stay in place of the new one.
            QFile::remove(keep + "/" + name + ".pdf");
            QFile::copy(file, keep + "/" + name + ".pdf");
        }
        return file;
    }

    TempDataFolder folder;
    MessageRecorder messages;
    ReleasePtr<IConfiguration> configuration;
    FakturyPrintSettings settings{nullptr};
    TFormReports form;
};

// Hiding a label is expected to take its whole column with it: the cells under it go, the VAT sum
// goes too, and the other columns move together to fill the gap.
TEST_F(InvoiceTemplate, ColumnsCloseUpAndCellsFollowTheirLabels)
{
    auto report = createReport(rtFrxInvoice);
    fill(*report, 2, "Wymiana oleju");
    report->setVisible("lblCenaNetto", false);
    report->setVisible("lblKwotaVAT", false);
    QString name = "a";
    ASSERT_TRUE(outputReport(omPdfIntoDataFolder, report.get(), name, pkSingle));
    const PageModel &pages = report->getFrxReport()->prepared;
    EXPECT_TRUE(pages.itemsNamed("edtCenaNetto").empty());
    EXPECT_TRUE(pages.itemsNamed("edtKwotaVAT").empty());
    EXPECT_FALSE(pages.firstNamed("MemoSummaryVat"));
    // Every shown column begins where the one before it ends, and the last ends at the margin.
    double x = pages.firstNamed("lblLp")->rect.left();
    // x carries the right edge of the label before. The first check compares lblLp with itself,
    // and the next six compare each label with its left neighbour, so the list has to stay in
    // printed order and leave out the two hidden columns.
    for (const char *label : {"lblLp", "lblNazwa", "lblIlosc", "lblMiara", "lblWartoscNetto",
                              "lblVAT", "lblWartoscBrutto"}) {
        const PlacedItem *item = pages.firstNamed(label);
        ASSERT_TRUE(item) << label;
        EXPECT_NEAR(item->rect.left(), x, 0.01) << label;
        x = item->rect.right();
    }
    EXPECT_NEAR(x, pages.firstNamed("LineFooter")->rect.right(), 0.5);
    // Each cell stands under its label; the amounts are aligned to the right edge.
    const PlacedItem *gross = pages.firstNamed("edtWartoscBrutto");
    EXPECT_NEAR(gross->rect.left(), pages.firstNamed("lblWartoscBrutto")->rect.left(), 0.01);
    EXPECT_EQ(gross->lines[0].alignment, Qt::AlignRight);
    EXPECT_EQ(pages.firstNamed("MemoSummaryGross")->rect.left(), gross->rect.left());
}

// One invoice line still gives two VAT rows, because fill() adds a "zw." rate. Two rate cells
// beside a single MemoWTym show that the text is not repeated with the rows.
TEST_F(InvoiceTemplate, WTymStandsOnTheFirstVatRowOnly)
{
    auto report = createReport(rtFrxInvoice);
    fill(*report, 1, "Wymiana oleju");
    QString name = "a";
    ASSERT_TRUE(outputReport(omPdfIntoDataFolder, report.get(), name, pkSingle));
    const PageModel &pages = report->getFrxReport()->prepared;
    EXPECT_EQ(pages.itemsNamed("MemoWTym").size(), 1u);
    EXPECT_EQ(pages.itemsNamed("edtStawkaVat").size(), 2u);
}

TEST_F(InvoiceTemplate, QrBandAndAccountsPrintOnlyWhenThereIsSomethingToPrint)
{
    auto report = createReport(rtFrxInvoice);
    fill(*report, 1, "Wymiana oleju");
    QString name = "a";
    ASSERT_TRUE(outputReport(omPdfIntoDataFolder, report.get(), name, pkSingle));
    const PageModel *pages = &report->getFrxReport()->prepared;
    EXPECT_FALSE(pages->firstNamed("MemoQrCodePaymentLabel"));
    EXPECT_TRUE(pages->firstNamed("mBankAccount1"));
    EXPECT_FALSE(pages->firstNamed("mBankAccount2"));

    // The same report is now printed with the conditions turned round: a picture and its label are
    // supplied and the first account is emptied. The second account was empty already, so the
    // heading lblBankAccount has to go as well.
    QrCodePayment qr(configuration.get(), true);
    const QString path = qr.generateQrCodePayment("61109010140000071219812874", "1230.00",
                                                  "Auto-Serwis", "Faktura 12/2026");
    // The report is given a pointer to this local file object, so the object has to live until the
    // output below is done.
    QFile picture(path);
    report->setPicture("PictureQrCodePayment", &picture);
    report->setVisible("MemoQrCodePaymentLabel", true);
    report->setStringVariable("VarAccountFirst", "");
    name = "b";
    ASSERT_TRUE(outputReport(omPdfIntoDataFolder, report.get(), name, pkSingle));
    pages = &report->getFrxReport()->prepared;
    EXPECT_TRUE(pages->firstNamed("PictureQrCodePayment"));
    EXPECT_TRUE(pages->firstNamed("MemoQrCodePaymentLabel"));
    EXPECT_FALSE(pages->firstNamed("lblBankAccount"));
    EXPECT_FALSE(pages->firstNamed("mBankAccount1"));
}

TEST_F(InvoiceTemplate, LongItemListRepeatsTheHeadingOnEveryPage)
{
    auto report = createReport(rtFrxInvoice);
    QString longName;
    // Each piece has 41 characters, so forty make 1640, more than the 1000 that left() keeps. The
    // cut falls inside the 25th piece, after 24 whole ones.
    for (int i = 0; i < 40; ++i)
        longName += "Naprawa \"zawieszenia\" & <wymiana> łożysk ";
    fill(*report, 120, longName.left(1000));
    const QString file = output(*report, "Faktura_dluga");
    const PageModel &pages = report->getFrxReport()->prepared;
    // At least three pages are needed for the loop to meet a first page, a last page and one
    // between them.
    ASSERT_GT(pages.pageCount(), 2);
    for (int p = 0; p < pages.pageCount(); ++p) {
        // Every page with item rows has the heading over them, once.
        if (!pages.itemsNamed("edtLp", p).empty()) {
            EXPECT_EQ(pages.itemsNamed("lblNazwa", p).size(), 1u) << p;
        }
        EXPECT_EQ(pages.firstNamed("MemoPage", p)->plainText,
                  QString("Strona %1/%2").arg(p + 1).arg(pages.pageCount()));
    }
    // Exactly 120 numbers mean that no row was lost or printed twice where a page breaks.
    EXPECT_EQ(pages.itemsNamed("edtLp").size(), 120u);
    // The thousand-character name is printed whole on the first row.
    const PlacedItem *first = pages.firstNamed("edtNazwa");
    // The printed text has line breaks where it was wrapped. They become blanks, and simplified()
    // shrinks runs of blanks on both sides, so only the words and their order are compared.
    EXPECT_EQ(QString(first->plainText).replace('\n', ' ').simplified(),
              longName.left(1000).simplified());
    QProcess text;
    // The pdftotext program has to be on the machine; "-" makes it write to standard output. If it
    // cannot start, the text stays empty and both checks below fail.
    text.start("pdftotext", {file, "-"});
    text.waitForFinished();
    const QString pdf = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(pdf.contains("Nowak & Syn „Części” S.A.")
                || pdf.contains("Nowak & Syn \"Części\" S.A."));
    EXPECT_TRUE(pdf.contains("Filtr oleju 120"));
}

// The number and the amount in words are set on one memo each, and the transfer order is expected
// to repeat them in MemoTransferNumber1, MemoTransferNumber2 and MemoLeftToPaidInWordsPl2.
TEST_F(InvoiceTemplate, TransferOrderCopiesTheNumberAndTheCollectiveHeading)
{
    auto report = createReport(rtFrxInvoice);
    fill(*report, 1, "Wymiana oleju");
    report->setVisible("Child1", true);
    report->setMemoText("MemoPaidLeft1", "1230,00 zł", true);
    report->setMemoText("MemoPaidLeft2", "1230,00 zł", true);
    report->setMemoText("MemoLeftToPaidInWordsPl", "jeden tysiąc dwieście trzydzieści zł 00/100",
                        true);
    report->setStringVariable("NumerKontaPrzelew", "61 1090 1014 0000 0712 1981 2874");
    report->setIntVariable("iRodzaj", 15);
    output(*report, "Faktura_przelew");
    const PageModel &pages = report->getFrxReport()->prepared;
    EXPECT_EQ(pages.firstNamed("MemoTransferNumber1")->plainText, "nr 12/2026");
    EXPECT_EQ(pages.firstNamed("MemoTransferNumber2")->plainText, "nr 12/2026");
    EXPECT_EQ(pages.firstNamed("MemoLeftToPaidInWordsPl2")->plainText,
              "jeden tysiąc dwieście trzydzieści zł 00/100");
    EXPECT_EQ(pages.firstNamed("Memo6")->plainText, "Dokument zbiorczy");
    // The form got a pointer to these settings in SetUp(), so the change takes effect at the next
    // output without another init(). Memo6 then reads "Faktura" although iRodzaj is still 15.
    settings.setMirroredHeader(true);
    QString name = "b";
    ASSERT_TRUE(outputReport(omPdfIntoDataFolder, report.get(), name, pkSingle));
    EXPECT_EQ(report->getFrxReport()->prepared.firstNamed("Memo6")->plainText, "Faktura");
}

} // namespace
