/*
 * Checks export invoices, type 12, on three paths: saved and loaded again, saved as a pro-forma,
 * and printed. The fixture builds one line of article T1 in euro; the save tests then read the
 * database with plain queries, so a value is checked apart from the class that wrote it. The
 * proForma flag decides the table the document lands in and whether stock goes down. The print
 * test reads the placed objects of the rtFrxInvoiceExport template and the text of the PDF.
 */
#include "DocumentFactoryFixture.h"

#include <InvoiceExport.h>

#include <Dictionary.h>

#include <gtest/gtest.h>

namespace {

class ExportInvoice : public KindPrintoutTest
{
protected:
    std::unique_ptr<InvoiceExport> exportInvoice(const QString &number, int language,
                                                 int proForma = 0)
    {
        DocumentTypes types(12);
        types.language = language;
        types.proForma = proForma;
        auto document
            = make<InvoiceExport>(types, number, {{"Skrzynia biegów", 1, 2500, "0", "T1"}});
        // A failed make is passed on as null, so that the ASSERT_TRUE in the test reports it
        // instead of a crash here.
        if (document) {
            document->getItems()->getCurrency().setCode(QStringLiteral("EUR"));
            document->getItems()->getCurrency().setRate(4.2512);
        }
        return document;
    }
};

TEST_F(ExportInvoice, SaveAndLoadKeepWeightTermsAndLanguage)
{
    auto document = exportInvoice(QStringLiteral("1/03/2026/E"), 4);
    ASSERT_TRUE(document);
    // The spaces around both values are there to be trimmed: "  35 kg " must be stored as "35 kg".
    document->setWeight(QStringLiteral("  35 kg "));
    document->setTerms(QStringLiteral(" DAP Lyon "));
    ASSERT_TRUE(document->save(false)) << logger.errors.join(u'\n').toStdString();
    EXPECT_EQ(scalar("SELECT WAGA FROM FAKTURY_EXPO WHERE NR_FAKTURY = '1/03/2026/E'"),
              QStringLiteral("35 kg"));
    EXPECT_EQ(scalar("SELECT WARUNKI FROM FAKTURY_EXPO WHERE NR_FAKTURY = '1/03/2026/E'"),
              QStringLiteral("DAP Lyon"));
    EXPECT_EQ(scalar("SELECT MAGAZYN FROM TOWARY WHERE IDENT = 'T1'").toDouble(), 99.0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FAKTURY_PROFORMA"), QStringLiteral("0"));

    // A second object is loaded, so what it returns can only come from the database; the cast
    // gives null if the factory made another class for type 12.
    std::unique_ptr<IMainDocument> made(createMainDocument(&settings, DocumentTypes(12)));
    auto *loaded = dynamic_cast<InvoiceExport *>(made.get());
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(loaded->load(QStringLiteral("1/03/2026/E"), false));
    EXPECT_EQ(loaded->getWeight(), QStringLiteral("35 kg"));
    EXPECT_EQ(loaded->getTerms(), QStringLiteral("DAP Lyon"));
    EXPECT_EQ(loaded->getItems()->getDocumentTypes().language, 4);
    EXPECT_EQ(loaded->getItems()->getCurrency().getCodeText(1), QStringLiteral("EUR"));
}

TEST_F(ExportInvoice, AProFormaGoesIntoTheProFormaTableWithItsType)
{
    auto document = exportInvoice(QStringLiteral("1/03/2026/pro"), 1, 1);
    ASSERT_TRUE(document);
    ASSERT_TRUE(document->save(false)) << logger.errors.join(u'\n').toStdString();
    EXPECT_EQ(scalar("SELECT RODZAJ FROM FAKTURY_PROFORMA WHERE NR_FAKTURY = '1/03/2026/pro'"),
              QStringLiteral("12"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FAKTURY_EXPO"), QStringLiteral("0"));
    // A pro-forma takes nothing from stock.
    EXPECT_EQ(scalar("SELECT MAGAZYN FROM TOWARY WHERE IDENT = 'T1'").toDouble(), 100.0);
}

TEST_F(ExportInvoice, PrintsInTheDocumentLanguageWithPolishBesideIt)
{
    auto document = exportInvoice(QStringLiteral("1/03/2026/E"), 4);
    ASSERT_TRUE(document);
    document->setWeight(QStringLiteral("35 kg"));
    settings.setPrintReverseChargeNote(true);
    const QString file = print(*document, QStringLiteral("InvoiceExport_fr"));
    const int t = rtFrxInvoiceExport;
    // Language 4 reaches the template as 3, one lower.
    EXPECT_EQ(form.getTemplate(t)->model.variable(QStringLiteral("iJezyk")).toInt(), 3);
    EXPECT_EQ(printed(t, "MemoWaga"), QStringLiteral("35 kg"));
    // No terms: the terms lines stay off.
    EXPECT_FALSE(isPrinted(t, "lblWarunkiDostawy"));
    EXPECT_FALSE(isPrinted(t, "MemoWarunki"));
    EXPECT_TRUE(isPrinted(t, "MemoPodatek"));
    EXPECT_TRUE(
        printed(t, "lblTaryfaCelna").simplified().startsWith(getPrintTerm(35, 4).simplified()))
        << printed(t, "lblTaryfaCelna").toStdString();
    EXPECT_TRUE(isPrinted(t, "edtKrajPoch"));
    const QString text = pdfText(file);
    EXPECT_TRUE(text.contains(QStringLiteral("(Waga przesyłki)"))) << text.toStdString();
    // Slashes, dots and the space turn into underscores: 1/03/2026/E becomes 1_03_2026_E.
    EXPECT_TRUE(file.endsWith(QStringLiteral("Faktura_1_03_2026_E_Nowak_S_A.pdf")));
}

} // namespace
