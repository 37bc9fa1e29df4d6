/*
 * Fills an invoice into the print template and reads the template's objects directly, without
 * printing a page. Each test builds an invoice with one item, creates a report for the invoice
 * template, calls fillReport and then asks for the text, position or visibility of objects by
 * name. The report form belongs to the fixture and its template is what gets changed, so a second
 * fill within a test works on what the first one left. Comments, signatures, the order reference,
 * buyer data, the logo and the KSeF code are covered.
 */
#include <DocumentsDbFixture.h>

#include <FakturyPrintSettings.h>
#include <Invoice.h>
#include <Report.h>
#include <ReportComponent.h>
#include <TFormReports.h>

#include <DocumentItems.h>
#include <PrintoutNames.h>

#include <QFile>

namespace {

// A KSeF code maker that writes a real picture, so the section's file checks are exercised.
class FileKsefQrCode : public IKsefQrCode
{
public:
    FileKsefQrCode(QString path, bool enabled)
        : m_path(std::move(path))
        , m_enabled(enabled)
    {}
    bool isIntegrationEnabled() const override { return m_enabled; }
    QString generateQrCodeKsef(const QString &, const QString &, const QString &,
                               const QDate &) override
    {
        QImage picture(40, 40, QImage::Format_RGB32);
        picture.fill(Qt::black);
        // Returns the path only when the file was really written; an empty string stands for no
        // code.
        return picture.save(m_path, "PNG") ? m_path : QString();
    }

private:
    QString m_path;
    bool m_enabled;
};

// The common sections filled straight into the invoice template, read back from the template's
// objects before any layout.
class CommonSections : public DocumentsDbTest
{
protected:
    void SetUp() override
    {
        DocumentsDbTest::SetUp();
        // Returning from the base set-up does not end this one, so a skipped or failed database
        // set-up has to be noticed here before its configuration is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        form.init(&settings, configuration.get(), nullptr);
    }

    // Makes an unsaved invoice for vendor V1 and customer K1 with one item of 1 x 100 net at 23
    // percent. The rates are computed after the item has been added, so that it is counted in
    // them. The KSeF maker is optional and is handed over to the invoice.
    std::unique_ptr<Invoice> makeInvoice(std::unique_ptr<IKsefQrCode> ksef = nullptr)
    {
        DocumentItems *items = newDocumentItems();
        items->setDefaultVatRate(QStringLiteral("23"));
        IItem *item = items->newItem();
        item->setName(QStringLiteral("Olej"));
        item->setQuantity(1);
        item->setNetUnitPrice(100);
        items->add(item);
        items->renumber(true);
        items->computeVatRates();
        auto invoice = std::make_unique<Invoice>(&settings, items, nullptr, std::move(ksef));
        invoice->setNumber(QStringLiteral("1/2026"));
        invoice->setVendorIdent(QStringLiteral("V1"));
        invoice->setPurchaserIdent(QStringLiteral("K1"));
        return invoice;
    }

    const ReportObject *object(const QString &name) const
    {
        return form.getTemplate(rtFrxInvoice)->model.findObject(name);
    }
    // An object that the template does not have counts as not shown. text() makes no such check,
    // so use it only with names the template contains.
    bool shown(const QString &name) const { return object(name) && object(name)->visible; }
    QString text(const QString &name) const { return object(name)->text; }

    // Declared before the form, which keeps a pointer to it: members are destroyed in reverse
    // order, so the form goes first.
    FakturyPrintSettings settings{nullptr};
    TFormReports form;
};

namespace pn = PrintoutNames;

// The sections are filled twice from the same invoice into the same report, first with all texts
// present and then with them removed. The second pass shows that filling hides again what an
// earlier fill made visible.
TEST_F(CommonSections, CommentsSignaturesOrderAndAdditionalText)
{
    auto invoice = makeInvoice();
    invoice->getSignature().setComment(QStringLiteral("Gwarancja [12 miesięcy]"));
    invoice->getSignature().setIssuedBy(QStringLiteral("Jan Kowalski"));
    invoice->getSignature().setReceivedBy(QStringLiteral("Anna Nowak"));
    invoice->getSignature().setAdditionalText(QStringLiteral("Dziękujemy"));
    invoice->getHeader().setOrderReference(QStringLiteral("ZAM/7"));
    auto report = createReport(rtFrxInvoice);
    invoice->fillReport(*report);
    EXPECT_TRUE(shown(pn::MemoComments));
    // A printed text is never read as a formula: its brackets become round ones.
    EXPECT_TRUE(text(pn::MemoComments).contains(QStringLiteral("Gwarancja (12 miesięcy)")));
    // There is a comment text but no comment picture, so the object for the picture stays hidden.
    EXPECT_FALSE(shown(pn::imageComment));
    EXPECT_EQ(text(pn::MemoSignatureSeller), QStringLiteral("Jan Kowalski"));
    EXPECT_TRUE(shown(pn::MemoSignaturePurchaser));
    EXPECT_TRUE(shown(pn::MemoSignaturePurchaserSub));
    EXPECT_TRUE(form.getTemplate(rtFrxInvoice)->model.findBand(pn::ReportAdditionalText)->visible);
    EXPECT_EQ(text(pn::MemoAdditionalText), QStringLiteral("Dziękujemy"));
    EXPECT_TRUE(shown(pn::LabelOrder));
    EXPECT_EQ(text(pn::MemoOrder), QStringLiteral("ZAM/7"));

    // Two spaces count as no comment, just as an empty string does for the other texts.
    invoice->getSignature().setComment(QStringLiteral("  "));
    invoice->getSignature().setReceivedBy(QString());
    invoice->getSignature().setAdditionalText(QString());
    invoice->getHeader().setOrderReference(QString());
    invoice->fillReport(*report);
    EXPECT_FALSE(shown(pn::MemoComments));
    EXPECT_FALSE(shown(pn::MemoSignaturePurchaser));
    EXPECT_FALSE(shown(pn::MemoSignaturePurchaserSub));
    EXPECT_FALSE(form.getTemplate(rtFrxInvoice)->model.findBand(pn::ReportAdditionalText)->visible);
    EXPECT_FALSE(shown(pn::LabelOrder));
    EXPECT_FALSE(shown(pn::MemoOrder));
}

// A customer who is a person is told apart by the PESEL: it prints under the buyer's and
// the recipient's name.
TEST_F(CommonSections, TheBuyersPeselPrints)
{
    ASSERT_TRUE(exec(QStringLiteral("UPDATE KONTRAHENCI SET FIRMA = 'Jan Nowak', PESEL = "
                                    "'85010112345' WHERE IDENT = 'K1'"))
                    .isEmpty());
    auto invoice = makeInvoice();
    auto report = createReport(rtFrxInvoice);
    invoice->fillReport(*report);
    EXPECT_TRUE(text(pn::MemoPurchaserData).contains(QStringLiteral("PESEL: 85010112345")))
        << text(pn::MemoPurchaserData).toStdString();
}

// The logo object starts at 0 with the mirrored header and at 518 otherwise. Both styles go
// through the same form, so the second pass must move the object back from the left edge.
TEST_F(CommonSections, LogoSideFollowsTheHeaderStyle)
{
    for (const bool mirrored : {true, false}) {
        settings.setMirroredHeader(mirrored);
        auto invoice = makeInvoice();
        auto report = createReport(rtFrxInvoice);
        invoice->fillReport(*report);
        // The position is set even though the object is hidden, which is why it can be checked
        // without a logo.
        EXPECT_EQ(object(pn::PictureLogoSeller)->rect.left(), mirrored ? 0 : 518);
        // The issuer prints no logo: the object stays hidden.
        EXPECT_FALSE(shown(pn::PictureLogoSeller));
    }
}

TEST_F(CommonSections, KsefCodeOnlyForASentInvoiceWithTheIntegrationOn)
{
    const QString picture = folder.filePath(QStringLiteral("ksef.png"));
    // The code, its status and the reference number appear together, and only if both conditions
    // hold. Each of the other two cases takes one away: the integration is off, or the invoice has
    // no KSeF number.
    const struct
    {
        bool enabled;
        const char *ksefNumber;
        bool shown;
    } cases[] = {{true, "5260250274-20260315-0100A0B1C2D3-4E", true},
                 {false, "5260250274-20260315-0100A0B1C2D3-4E", false},
                 {true, "", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ksefNumber);
        // Every pass saves an invoice under the number 1/2026, so the one from the previous pass
        // is removed first.
        ASSERT_TRUE(exec(QStringLiteral("DELETE FROM FAKTURY")).isEmpty());
        {
            auto stored = makeInvoice();
            ASSERT_TRUE(stored->save(false));
        }
        // The KSeF number is written straight into the table, as if the invoice had been sent. No
        // condition is needed, because the table holds only the invoice just saved.
        ASSERT_TRUE(exec(QStringLiteral("UPDATE FAKTURY SET NUMER_KSEF = '%1', KSEF_INVOICE_HASH "
                                        "= 'abc'")
                             .arg(QString::fromLatin1(c.ksefNumber)))
                        .isEmpty());
        // A fresh invoice loads the stored record, so the KSeF number reaches the printout from
        // the database and not from the object that was saved.
        auto loaded = makeInvoice(std::make_unique<FileKsefQrCode>(picture, c.enabled));
        ASSERT_TRUE(loaded->load(QStringLiteral("1/2026"), true));
        auto report = createReport(rtFrxInvoice);
        loaded->fillReport(*report);
        EXPECT_EQ(shown(pn::PictureQrCodeKsef), c.shown);
        EXPECT_EQ(shown(pn::MemoStatusKsef), c.shown);
        EXPECT_EQ(shown(pn::MemoKsefReferenceNumber), c.shown);
        if (c.shown) {
            EXPECT_EQ(text(pn::MemoKsefReferenceNumber), QString::fromLatin1(c.ksefNumber));
        }
    }
}

} // namespace
