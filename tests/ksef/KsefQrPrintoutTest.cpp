#include <DocumentsDbFixture.h>

#include <QrCodeKsef.h>

#include <DocumentItems.h>
#include <FakturyPrintSettings.h>
#include <Invoice.h>
#include <TFormReports.h>

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

// The texts of every QR code on the pages of a PDF.
QStringList codesInPdf(const QString &pdf, const QString &workFolder)
{
    QDir().mkpath(workFolder);
    QProcess images;
    images.start(QStringLiteral("pdfimages"), {QStringLiteral("-png"), pdf, workFolder + QStringLiteral("/img")});
    images.waitForFinished(60000);
    QStringList codes;
    for (const QString &name : QDir(workFolder).entryList({QStringLiteral("img*.png")}, QDir::Files)) {
        QProcess zbar;
        zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"),
                                              QStringLiteral("-Sbinary"), workFolder + u'/' + name});
        zbar.waitForFinished(30000);
        const QString text = QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
        if (!text.isEmpty())
            codes << text;
    }
    QDir(workFolder).removeRecursively();
    return codes;
}

// An invoice of issuer V1 (NIP 1234563218) stored, given its KSeF number and hash as the
// status refresh stores them, read back and printed to PDF.
class KsefQrPrintout : public DocumentsDbTest
{
protected:
    void SetUp() override
    {
        DocumentsDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (QProcess::execute(QStringLiteral("zbarimg"), {QStringLiteral("--version")}) != 0
            || QProcess::execute(QStringLiteral("pdfimages"), {QStringLiteral("-v")}) != 0)
            GTEST_SKIP() << "zbarimg or pdfimages is not installed";
        form.init(&settings, configuration.get(), nullptr);
    }

    void store(const QString &number, const QString &ksefNumber, const QString &hash)
    {
        DocumentItems *items = newDocumentItems();
        items->getDocumentTypes().type = 0;
        items->setDefaultVatRate(QStringLiteral("23"));
        IItem *item = items->newItem();
        item->setName(QStringLiteral("Wymiana oleju"));
        item->setUnit(QStringLiteral("szt."));
        item->setQuantity(1);
        item->setNetUnitPrice(100);
        item->setVatRate(QStringLiteral("23"));
        items->add(item);
        items->renumber(true);
        items->computeVatRates();
        Invoice invoice(&settings, items, nullptr, std::make_unique<QrCodeKsef>(configuration.get(), 2));
        invoice.setNumber(number);
        invoice.setVendorIdent(QStringLiteral("V1"));
        invoice.setPurchaserIdent(QStringLiteral("K1"));
        invoice.getHeader().setIssueDate(QDate(2026, 3, 14));
        invoice.getHeader().setSaleDate(QDate(2026, 3, 14));
        invoice.getHeader().setPaymentForm(QStringLiteral("przelew"));
        ASSERT_TRUE(invoice.save(false)) << messages.texts().join(u'\n').toStdString();
        ASSERT_TRUE(exec(QStringLiteral("UPDATE FAKTURY SET NUMER_KSEF = '%1', KSEF_INVOICE_HASH = "
                                        "'%2' WHERE NR_FAKTURY = '%3'")
                             .arg(ksefNumber, hash, number))
                        .isEmpty());
    }

    // The codes found in the PDF of the stored invoice.
    QStringList printCodes(const QString &number)
    {
        Invoice invoice(&settings, newDocumentItems(), nullptr,
                        std::make_unique<QrCodeKsef>(configuration.get(), 2));
        EXPECT_TRUE(invoice.load(number, false));
        const auto [ok, file] = invoice.prepare(omPdfIntoDataFolder, pkSingle);
        EXPECT_TRUE(ok);
        return codesInPdf(file, folder.filePath(QStringLiteral("images")));
    }

    FakturyPrintSettings settings{nullptr};
    TFormReports form;
};

// The hash of the official example FA(3) file and its address in the test environment.
const QString kHash = QStringLiteral("X+wQflQVyRs1fImlI+xDPnWk1V37hys4O1lkx9iJbSA=");
const QString kLink = QStringLiteral(
    "https://qr-test.ksef.mf.gov.pl/invoice/1234563218/14-03-2026/"
    "X-wQflQVyRs1fImlI-xDPnWk1V37hys4O1lkx9iJbSA");

TEST_F(KsefQrPrintout, AnAcceptedInvoiceCarriesItsVerificationCode)
{
    store(QStringLiteral("1/03/2026"), QStringLiteral("1234563218-20260314-0100001AF629-AF"), kHash);
    EXPECT_EQ(printCodes(QStringLiteral("1/03/2026")), QStringList{kLink});
}

// Each print gets its own picture or none: an invoice without a KSeF number, or with a hash
// that is none, never shows the code of the invoice printed before it.
TEST_F(KsefQrPrintout, NoCodeWithoutKsefNumberOrHashAndNeverTheLastOne)
{
    store(QStringLiteral("1/03/2026"), QStringLiteral("1234563218-20260314-0100001AF629-AF"), kHash);
    store(QStringLiteral("2/03/2026"), QString(), QString());
    store(QStringLiteral("3/03/2026"), QStringLiteral("1234563218-20260314-0100001AF629-AF"),
          QStringLiteral("not-a-hash"));
    ASSERT_EQ(printCodes(QStringLiteral("1/03/2026")), QStringList{kLink});
    EXPECT_TRUE(printCodes(QStringLiteral("2/03/2026")).isEmpty());
    ASSERT_EQ(printCodes(QStringLiteral("1/03/2026")), QStringList{kLink});
    EXPECT_TRUE(printCodes(QStringLiteral("3/03/2026")).isEmpty());
}

} // namespace
