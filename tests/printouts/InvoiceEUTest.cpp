/*
 * Prints EU invoices through the report form and checks which labels and columns come out, in
 * Polish and in the document's language. The fixture makes a type 8 document from a language and a
 * subtype; a test sets its print switches, prints, and reads the placed objects of the
 * rtFrxInvoiceEU template back by name. Switches have to be set before the print, since the checks
 * read its result. Expected translations come from getPrintTerm with the same language number, so
 * no translated wording is fixed here.
 */
#include "DocumentFactoryFixture.h"

#include <InvoiceEU.h>

#include <Dictionary.h>

#include <gtest/gtest.h>

namespace {

class EuInvoice : public KindPrintoutTest
{
protected:
    std::unique_ptr<InvoiceEU> euInvoice(int language, int subtype)
    {
        DocumentTypes types(8);
        types.language = language;
        types.subtype = subtype;
        return make<InvoiceEU>(
            types, QStringLiteral("2/03/2026/U"),
            {{"Części zamienne", 10, 45.5, "0"}, {"Usługa montażu", 1, 300, "0"}});
    }
};

TEST_F(EuInvoice, EveryLabelInPolishWithTheDocumentLanguageBeside)
{
    auto invoice = euInvoice(2, 0);
    ASSERT_TRUE(invoice);
    settings.setPrintReverseChargeNote(true);
    const QString file = print(*invoice, QStringLiteral("InvoiceEU_de"));
    const int t = rtFrxInvoiceEU;
    // The template counts languages one lower than the document: language 2 must arrive as 1.
    EXPECT_EQ(form.getTemplate(t)->model.variable(QStringLiteral("iJezyk")).toInt(), 1);
    EXPECT_EQ(printed(t, "lblLp"), QStringLiteral("Lp.\n") + getPrintTerm(11, 2).trimmed());
    // Both sides are simplified, so a line break or double space inside the label does not matter,
    // only its words.
    EXPECT_EQ(printed(t, "lblWartNetto").simplified(),
              QString(QStringLiteral("Wartość netto ") + getPrintTerm(39, 2)).simplified());
    EXPECT_EQ(printed(t, "Memo6"), QStringLiteral("Faktura / ") + getPrintTerm(6, 2).trimmed());
    // The reverse-charge sentence in Polish, then translated.
    EXPECT_EQ(printed(t, "MemoPodatek"),
              QStringLiteral("Podatek od wartości dodanej (VAT) będzie rozliczony przez nabywcę."));
    EXPECT_EQ(printed(t, "MemoPodatekTranslated"), getPrintTerm(24, 2).trimmed() + u'.');
    // An empty order hides the translated order label.
    EXPECT_FALSE(isPrinted(t, "LabelOrderTranslated"));
    EXPECT_TRUE(isPrinted(t, "MemoSummaryInWords"));
    EXPECT_TRUE(pdfText(file).contains(getPrintTerm(14, 2).trimmed()));
}

// In Polish the heading says "Faktura" once, not "Faktura / Faktura".
TEST_F(EuInvoice, APolishHeadingNamesTheDocumentOnce)
{
    auto invoice = euInvoice(0, 0);
    ASSERT_TRUE(invoice);
    print(*invoice);
    EXPECT_EQ(printed(rtFrxInvoiceEU, "Memo6"), QStringLiteral("Faktura"));
    auto english = euInvoice(1, 0);
    ASSERT_TRUE(english);
    print(*english);
    EXPECT_EQ(printed(rtFrxInvoiceEU, "Memo6"),
              QStringLiteral("Faktura / ") + getPrintTerm(6, 1).trimmed());
}

TEST_F(EuInvoice, ColumnsFollowTheVatSchemeAndTheExtraNetGrossSetting)
{
    // In subtype 0 the extra setting adds the gross price column and removes edtStawkaNetto;
    // subtype 4 has the gross price without it.
    const struct
    {
        int subtype;
        bool extra;
        bool vat;
        bool grossPrice;
        bool summary;
    } cases[] = {{0, false, true, false, true},
                 {0, true, true, true, false},
                 {7, false, false, false, false},
                 {4, false, false, true, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "subtype " << c.subtype << " extra " << c.extra);
        settings.setPrintExtraNetGross(c.extra);
        auto invoice = euInvoice(1, c.subtype);
        ASSERT_TRUE(invoice);
        // The order label is hidden for an empty order, so a reference is needed before it can be
        // expected in every case.
        invoice->getHeader().setOrderReference(QStringLiteral("PO-17"));
        print(*invoice);
        const int t = rtFrxInvoiceEU;
        EXPECT_EQ(isPrinted(t, "lblVAT"), c.vat);
        EXPECT_EQ(isPrinted(t, "lblKwotaVAT"), c.vat);
        EXPECT_EQ(isPrinted(t, "lblCenaBrutto"), c.grossPrice);
        EXPECT_EQ(isPrinted(t, "edtStawkaNetto"), c.summary);
        EXPECT_EQ(isPrinted(t, "lblWartBrutto"), c.subtype != 7);
        EXPECT_TRUE(isPrinted(t, "LabelOrderTranslated"));
    }
}

} // namespace
