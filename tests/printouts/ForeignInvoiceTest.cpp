#include "DocumentFactoryFixture.h"

#include <InvoiceGB.h>
#include <InvoiceIE.h>
#include <Rechnung.h>

#include <gtest/gtest.h>

namespace {

class ForeignInvoicePrintout : public KindPrintoutTest
{
protected:
    template<class T>
    std::unique_ptr<T> foreign(int country, int layoutType, const char *rate = "23")
    {
        DocumentTypes types(31);
        types.country = country;
        types.gbType = layoutType;
        types.ieType = layoutType;
        auto document = make<T>(types, QStringLiteral("7/03/2026"),
                                {{"Brake pads", 2, 100, rate}, {"Labour", 1, 50, "zw."}});
        if (document) {
            document->getItems()->getCurrency().setCode(QStringLiteral("EUR"));
            document->getSignature().setComment(QStringLiteral("Thank you for your business"));
        }
        return document;
    }
};

TEST_F(ForeignInvoicePrintout, ANoVatBritishInvoicePrintsGrossOnly)
{
    auto invoice = foreign<InvoiceGB>(0, 0);
    ASSERT_TRUE(invoice);
    print(*invoice, QStringLiteral("InvoiceGB_novat"));
    const int t = rtInvoiceGB;
    for (const char *name : {"lblVAT", "lblKwotaVAT", "lblWartoscBrutto", "MemoTotalVat"})
        EXPECT_FALSE(isPrinted(t, name)) << name;
    EXPECT_EQ(printed(t, "lblWartoscNetto"), QStringLiteral("Gross"));
    EXPECT_EQ(printed(t, "lblTotalNet"), QStringLiteral("Total Gross"));
    EXPECT_EQ(printed(t, "MemoNotice"), QStringLiteral("Thank you for your business"));
}

TEST_F(ForeignInvoicePrintout, AVatBritishInvoicePrintsItsVatAndTotals)
{
    auto invoice = foreign<InvoiceGB>(0, 1);
    ASSERT_TRUE(invoice);
    const QString file = print(*invoice, QStringLiteral("InvoiceGB_vat"));
    const int t = rtInvoiceGB;
    EXPECT_TRUE(isPrinted(t, "lblVAT"));
    EXPECT_EQ(printed(t, "MemoTotalVat"), QStringLiteral("46,00"));
    EXPECT_EQ(printed(t, "MemoTotalGross"), QStringLiteral("296,00"));
    EXPECT_EQ(printed(t, "MemoSellerTitle"), QStringLiteral("From"));
    EXPECT_TRUE(file.endsWith(QStringLiteral("Invoice_7_03_2026_Nowak_S_A.pdf")))
        << file.toStdString();
    EXPECT_FALSE(pdfText(file).contains(QStringLiteral("Sprzedawca")));
}

TEST_F(ForeignInvoicePrintout, AnIrishRachunekShowsGrossUnitPricesWithoutVatColumns)
{
    auto invoice = foreign<InvoiceIE>(2, 1);
    ASSERT_TRUE(invoice);
    print(*invoice, QStringLiteral("InvoiceIE_rachunek"));
    const int t = rtInvoiceIE;
    for (const char *name : {"lblWartoscNetto", "lblVAT", "lblKwotaVAT", "MemoTotalVat"})
        EXPECT_FALSE(isPrinted(t, name)) << name;
    EXPECT_EQ(printed(t, "edtCenaNetto"), QStringLiteral("123,00"));
}

TEST_F(ForeignInvoicePrintout, AnExemptRatePrintsAsZeroOnTheIrishAndGermanLayouts)
{
    auto irish = foreign<InvoiceIE>(2, 0);
    ASSERT_TRUE(irish);
    print(*irish, QStringLiteral("InvoiceIE"));
    auto rates = pages(rtInvoiceIE).itemsNamed(QStringLiteral("edtVAT"));
    ASSERT_EQ(rates.size(), 2u);
    EXPECT_EQ(rates[1]->plainText, QStringLiteral("0%"));

    auto german = foreign<Rechnung>(1, 0);
    ASSERT_TRUE(german);
    const QString file = print(*german, QStringLiteral("Rechnung"));
    rates = pages(rtRechnung).itemsNamed(QStringLiteral("edtVAT"));
    ASSERT_EQ(rates.size(), 2u);
    EXPECT_EQ(rates[0]->plainText, QStringLiteral("23%"));
    EXPECT_EQ(rates[1]->plainText, QStringLiteral("0%"));
    EXPECT_TRUE(file.endsWith(QStringLiteral("Rechnung_7_03_2026_Nowak_S_A.pdf")));
    EXPECT_EQ(printed(rtRechnung, "lblLp"), QStringLiteral("Pos."));
    EXPECT_FALSE(printed(rtRechnung, "MemoSummaryInWords").isEmpty());
}

TEST_F(ForeignInvoicePrintout, NoBankNameHidesThePaymentBlockAndAPictureCommentTheNotice)
{
    ASSERT_TRUE(exec("UPDATE KONTO_BANKOWE SET NAZWA = '' WHERE ID_BANKU = 'B1'").isEmpty());
    auto invoice = foreign<InvoiceGB>(0, 1);
    ASSERT_TRUE(invoice);
    invoice->getSignature().setCommentImage(1);
    invoice->getSignature().setComment(QStringLiteral("3: pieczątka"));
    print(*invoice);
    const int t = rtInvoiceGB;
    for (const char *name : {"lblPaymentInfo", "lblBankName", "lblBankAccount", "MemoBankAccount",
                             "lblBankAddress", "lblNotice", "MemoNotice"})
        EXPECT_FALSE(isPrinted(t, name)) << name;
}

} // namespace
