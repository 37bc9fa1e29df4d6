/*
 * Prints invoices in the British, Irish and German layouts and compares what lands on the page
 * with values worked out by hand. A test builds a document for a country and layout type, sets its
 * currency, and prints it. It then reads single report items by name from the template of that
 * layout, or searches the text of the finished PDF. The tests of amounts in złoty also save the
 * invoice and load it into a fresh object, so that the stored columns are shown to be enough for a
 * reprint. Items must be read after the print that fills their template.
 */
#include "DocumentFactoryFixture.h"

#include <CurrencyF.h>
#include <Dictionary.h>
#include <ForeignInvoice.h>
#include <InvoiceGB.h>
#include <InvoiceIE.h>
#include <Rechnung.h>

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

// Holds the sample invoice that the layout tests share; the tests of amounts in złoty build their
// own one-line documents instead.
class ForeignInvoicePrintout : public KindPrintoutTest
{
protected:
    // Country 0 goes with InvoiceGB, 1 with Rechnung and 2 with InvoiceIE, so T and country must
    // be chosen together. The sample has 2 × 100 net at the given rate and 1 × 50 exempt: at 23 %
    // that is 250 net, 46 VAT and 296 gross. The result may be null, so callers assert it before
    // use.
    template<class T>
    std::unique_ptr<T> foreign(int country, int layoutType, const char *rate = "23")
    {
        DocumentTypes types(31);
        types.country = country;
        // The layout type goes into both the British and the Irish field, so one argument serves
        // either class.
        types.gbType = layoutType;
        types.ieType = layoutType;
        auto document = make<T>(types, QStringLiteral("7/03/2026"),
                                {{"Brake pads", 2, 100, rate}, {"Labour", 1, 50, "zw."}});
        // A document that could not be made is handed back as null instead of being dereferenced
        // here, which lets the calling test fail by its own assertion.
        if (document) {
            document->getItems()->getCurrency().setCode(QStringLiteral("EUR"));
            document->getSignature().setComment(QStringLiteral("Thank you for your business"));
        }
        return document;
    }
};

TEST_F(ForeignInvoicePrintout, ANoVatBritishInvoicePrintsGrossOnly)
{
    // Layout type 0 is the British invoice without VAT; the test below passes 1 for the one with
    // VAT.
    auto invoice = foreign<InvoiceGB>(0, 0);
    ASSERT_TRUE(invoice);
    print(*invoice, QStringLiteral("InvoiceGB_novat"));
    const int t = rtInvoiceGB;
    for (const char *name : {"lblVAT", "lblKwotaVAT", "lblWartoscBrutto", "MemoTotalVat"})
        EXPECT_FALSE(isPrinted(t, name)) << name;
    // The net column and the net total stay on the page but are captioned as gross, because
    // without VAT the two amounts are the same.
    EXPECT_EQ(printed(t, "lblWartoscNetto"), QStringLiteral("Gross"));
    EXPECT_EQ(printed(t, "lblTotalNet"), QStringLiteral("Total Gross"));
    // The notice carries the signature comment that foreign() sets.
    EXPECT_EQ(printed(t, "MemoNotice"), QStringLiteral("Thank you for your business"));
}

TEST_F(ForeignInvoicePrintout, AVatBritishInvoicePrintsItsVatAndTotals)
{
    auto invoice = foreign<InvoiceGB>(0, 1);
    ASSERT_TRUE(invoice);
    const QString file = print(*invoice, QStringLiteral("InvoiceGB_vat"));
    const int t = rtInvoiceGB;
    EXPECT_TRUE(isPrinted(t, "lblVAT"));
    // Only the brake pads bear VAT: 2 × 100 × 23 % = 46,00. The exempt labour adds 50 to the net
    // alone, so the gross is 250 + 46 = 296,00.
    EXPECT_EQ(printed(t, "MemoTotalVat"), QStringLiteral("46,00"));
    EXPECT_EQ(printed(t, "MemoTotalGross"), QStringLiteral("296,00"));
    EXPECT_EQ(printed(t, "MemoSellerTitle"), QStringLiteral("From"));
    // The slashes of the number 7/03/2026 come out as underscores, since a slash would split the
    // file name into folders.
    EXPECT_TRUE(file.endsWith(QStringLiteral("Invoice_7_03_2026_Nowak_S_A.pdf")))
        << file.toStdString();
    // The Polish caption for the seller must not slip into an English printout, where "From"
    // stands in its place.
    EXPECT_FALSE(pdfText(file).contains(QStringLiteral("Sprzedawca")));
}

TEST_F(ForeignInvoicePrintout, AnIrishRachunekShowsGrossUnitPricesWithoutVatColumns)
{
    auto invoice = foreign<InvoiceIE>(2, 1);
    ASSERT_TRUE(invoice);
    print(*invoice, QStringLiteral("InvoiceIE_rachunek"));
    const int t = rtInvoiceIE;
    // With the VAT columns goes the net value heading too, so no net amount is left to be read
    // beside the gross ones.
    for (const char *name : {"lblWartoscNetto", "lblVAT", "lblKwotaVAT", "MemoTotalVat"})
        EXPECT_FALSE(isPrinted(t, name)) << name;
    // The item keeps its net name but shows the gross unit price here: 100 net at 23 % is 123,00.
    EXPECT_EQ(printed(t, "edtCenaNetto"), QStringLiteral("123,00"));
}

TEST_F(ForeignInvoicePrintout, AnExemptRatePrintsAsZeroOnTheIrishAndGermanLayouts)
{
    auto irish = foreign<InvoiceIE>(2, 0);
    ASSERT_TRUE(irish);
    print(*irish, QStringLiteral("InvoiceIE"));
    // One edtVAT item is printed for each invoice line, in line order, so index 1 is the exempt
    // labour. The size is asserted first because indexing past the end would be undefined.
    auto rates = pages(rtInvoiceIE).itemsNamed(QStringLiteral("edtVAT"));
    ASSERT_EQ(rates.size(), 2u);
    EXPECT_EQ(rates[1]->plainText, QStringLiteral("0%"));

    auto german = foreign<Rechnung>(1, 0);
    ASSERT_TRUE(german);
    const QString file = print(*german, QStringLiteral("Rechnung"));
    // The variable now takes the items of the German template; the Irish ones are done with by
    // this point.
    rates = pages(rtRechnung).itemsNamed(QStringLiteral("edtVAT"));
    ASSERT_EQ(rates.size(), 2u);
    // The taxed line is checked beside the exempt one, to show that the zero replaces only the
    // exempt code and not a real rate.
    EXPECT_EQ(rates[0]->plainText, QStringLiteral("23%"));
    EXPECT_EQ(rates[1]->plainText, QStringLiteral("0%"));
    EXPECT_TRUE(file.endsWith(QStringLiteral("Rechnung_7_03_2026_Nowak_S_A.pdf")));
    EXPECT_EQ(printed(rtRechnung, "lblLp"), QStringLiteral("Pos."));
    EXPECT_FALSE(printed(rtRechnung, "MemoSummaryInWords").isEmpty());
}

// 1 000,00 EUR at 23 % is 230,00 EUR VAT and 1 230,00 EUR gross. At 4,1211 zł per euro
// (NBP table 241/A/NBP/2026 of 11 December 2026) that is 4 121,10 zł net, 947,85 zł VAT
// (230 × 4,1211 = 947,853) and 5 068,95 zł gross (1 230 × 4,1211 = 5 068,953). The invoice is
// saved as the issue window saves it, printed as the window prints it after the save, and
// printed again from the stored row as the documents tab does: the same text, the table's day
// included. A row stored before the day was kept (NULL) prints the table without a day.
TEST_F(ForeignInvoicePrintout, AnInvoiceInEuroPrintsItsAmountsInZlotyInItsLanguage)
{
    // Each case is saved to the same database, so each has a number of its own. The texts hold
    // Polish and German letters and are decoded as UTF-8 where they are compared.
    const struct
    {
        const char *keepAs;
        int country;
        int layoutType;
        const char *rate;
        const char *number;
        const char *title;
        // Used as a regular expression: " +" allows one or more spaces between the label and the
        // rate, as the gap in the extracted PDF text depends on the layout.
        const char *rateLine;
        // Must read as two words for the table and its number, then the day, because the last
        // check of the loop splits it at the spaces.
        const char *table;
        // Each caption with the value that must stand beside it.
        std::vector<std::pair<const char *, const char *>> amounts;
        // Text that must not occur on the page, or null when the case has nothing to rule out.
        const char *absent;
    } cases[] = {
        {"InvoiceGB_EUR",
         0,
         1,
         "23",
         "1/12/2026/Z",
         "Amounts in Polish złoty (PLN)",
         "Exchange rate: +1 EUR = 4,1211 PLN",
         "table 241/A/NBP/2026 of 11/12/2026",
         {{"Net value (PLN):", "4 121,10"},
          {"VAT amount (PLN):", "947,85"},
          {"Gross value (PLN):", "5 068,95"}},
         nullptr},
        {"InvoiceIE_EUR",
         2,
         0,
         "23",
         "2/12/2026/Z",
         "Amounts in Polish złoty (PLN)",
         "Exchange rate: +1 EUR = 4,1211 PLN",
         "table 241/A/NBP/2026 of 11/12/2026",
         {{"Net value (PLN):", "4 121,10"},
          {"VAT amount (PLN):", "947,85"},
          {"Gross value (PLN):", "5 068,95"}},
         nullptr},
        {"Rechnung_EUR",
         1,
         0,
         "23",
         "3/12/2026/Z",
         "Beträge in polnischen Złoty (PLN)",
         "Wechselkurs: +1 EUR = 4,1211 PLN",
         "Tabelle 241/A/NBP/2026 vom 11/12/2026",
         {{"Nettowert (PLN):", "4 121,10"},
          {"MwSt-Wert (PLN):", "947,85"},
          {"Bruttowert (PLN):", "5 068,95"}},
         nullptr},
        // A "no vat" British invoice shows its net as its gross, in złoty as above it.
        {"InvoiceGB_novat_EUR",
         0,
         0,
         "np.",
         "4/12/2026/Z",
         "Amounts in Polish złoty (PLN)",
         "Exchange rate: +1 EUR = 4,1211 PLN",
         "table 241/A/NBP/2026 of 11/12/2026",
         {{"Gross value (PLN):", "4 121,10"}},
         "VAT amount"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keepAs);
        DocumentTypes types(31);
        types.country = c.country;
        types.gbType = c.layoutType;
        types.ieType = c.layoutType;
        const QString number = QString::fromLatin1(c.number);
        // Asked for by its base class, since one loop runs through the British, Irish and German
        // documents and needs only what they share.
        auto invoice = make<AMainDocument>(types, number, {{"Engine overhaul", 1, 1000, c.rate}});
        ASSERT_TRUE(invoice);
        DocumentHeader &header = invoice->getHeader();
        // 14 December 2026 is a Monday, so the last working day before it is Friday 11 December,
        // the day of the table set below.
        header.setIssueDate(QDate(2026, 12, 14));
        header.setSaleDate(QDate(2026, 12, 14));
        header.setPaymentDate(QDate(2026, 12, 28));
        // What the issue window takes from the NBP table of the last working day before.
        CurrencyF &currency = invoice->getItems()->getCurrency();
        currency.setCode(QStringLiteral("EUR"));
        currency.setRate(4.1211);
        currency.setTable(QStringLiteral("241/A/NBP/2026"));
        currency.setTableDate(QStringLiteral("2026-12-11"));
        ASSERT_TRUE(invoice->save(false));

        // Builds a new object on each call, so nothing but the stored row can reach the reprint.
        // It uses EXPECT because the ASSERT macros return without a value and cannot stand in a
        // lambda that returns one; the caller asserts the pointer.
        const auto reprint = [&] {
            auto stored = std::unique_ptr<AMainDocument>(
                dynamic_cast<AMainDocument *>(createMainDocument(&settings, types)));
            EXPECT_TRUE(stored && stored->load(number, false));
            return stored;
        };
        auto again = reprint();
        ASSERT_TRUE(again);

        QString first;
        // The order matters: the issued invoice is printed first and leaves its text in "first",
        // which the stored one is then compared with.
        for (AMainDocument *document : {invoice.get(), again.get()}) {
            const bool stored = document == again.get();
            SCOPED_TRACE(stored ? "printed again from the documents tab" : "printed on issue");
            const QString text = pdfText(print(*document, QString::fromLatin1(c.keepAs)));
            const std::string all = text.toStdString();
            // The place of issue, which the German layout prints, is not kept with an invoice
            // in another language: the rest of a reprint is the first printout.
            QString compared = text;
            // Cuts from the label to the end of its line and leaves the following lines alone. On
            // the English pages the pattern finds nothing and the whole text is compared.
            compared.remove(QRegularExpression(QStringLiteral("Ausstellungsort:[^\\n]*")));
            if (stored) {
                EXPECT_EQ(compared.toStdString(), first.toStdString());
            }
            first = compared;
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.title))) << all;
            EXPECT_TRUE(text.contains(QRegularExpression(QString::fromUtf8(c.rateLine)))) << all;
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.table))) << all;
            for (const auto &[caption, value] : c.amounts) {
                // The caption is escaped because its parentheses, as in "(PLN):", would otherwise
                // form a group and not match themselves. The value holds only digits, spaces and a
                // comma and needs no escaping.
                const QString line = QRegularExpression::escape(QString::fromUtf8(caption))
                                     + QStringLiteral(" +") + QString::fromUtf8(value);
                EXPECT_TRUE(text.contains(QRegularExpression(line))) << caption << "\n" << all;
            }
            if (c.absent) {
                EXPECT_FALSE(text.contains(QString::fromLatin1(c.absent)));
            }
            // Its fixed terms are all in its own language.
            for (const char *polish : {"Kwoty", "Kurs", "tabela", "zł /"})
                EXPECT_FALSE(text.contains(QString::fromUtf8(polish))) << polish;
        }

        // The row as a version that kept no table day left it.
        ASSERT_EQ(exec(QStringLiteral("UPDATE FAKTURY_ZAGR SET KURS_DATA = NULL WHERE "
                                      "NR_FAKTURY = '%1'")
                           .arg(number)),
                  QString());
        // Loaded anew after the update, since the objects above still hold the day in memory.
        auto older = reprint();
        ASSERT_TRUE(older);
        const QString text = pdfText(print(*older));
        const QString table = QString::fromUtf8(c.table);
        // Splits "table 241/A/NBP/2026 of 11/12/2026" at the spaces: fields 0 to 1 give "table
        // 241/A/NBP/2026", which must stay, and from field 2 on "of 11/12/2026", which must be
        // gone along with its preposition.
        EXPECT_TRUE(text.contains(table.section(u' ', 0, 1))) << text.toStdString();
        EXPECT_FALSE(text.contains(table.section(u' ', 2))) << text.toStdString();
    }
}

// The table's day prints beside its number, as the printout's other dates are written.
TEST_F(ForeignInvoicePrintout, TheRateTableIsNamedWithItsDayInTheLanguage)
{
    // The texts are built from a currency object alone, so no document is made or printed here.
    CurrencyF currency;
    currency.setCode(QStringLiteral("EUR"));
    // The rate prints with the four decimals the table publishes, its last zero too.
    for (const auto &[rate, text] :
         {std::pair{4.1211, "1 EUR = 4,1211 PLN"}, std::pair{4.1210, "1 EUR = 4,1210 PLN"},
          std::pair{4.1, "1 EUR = 4,1000 PLN"}}) {
        currency.setRate(rate);
        EXPECT_EQ(ForeignInvoice::rateText(currency), QString::fromLatin1(text));
    }
    // Checked before a table is set: with no table number the text is empty, not a label with
    // nothing after it.
    EXPECT_EQ(ForeignInvoice::rateTableText(currency, dlEnglish), QString());
    currency.setTable(QStringLiteral("241/A/NBP/2026"));
    currency.setTableDate(QStringLiteral("2026-12-11"));
    EXPECT_EQ(ForeignInvoice::rateTableText(currency, dlEnglish),
              QStringLiteral("table 241/A/NBP/2026 of 11/12/2026"));
    EXPECT_EQ(ForeignInvoice::rateTableText(currency, dlGerman),
              QStringLiteral("Tabelle 241/A/NBP/2026 vom 11/12/2026"));
    // The rate belongs to the multiplier's number of units, so 1,0987 PLN is the price of 100 HUF
    // and the unit count is printed with it.
    currency.setCode(QStringLiteral("HUF"));
    currency.setMultiplier(100);
    currency.setRate(1.0987);
    EXPECT_EQ(ForeignInvoice::rateText(currency), QStringLiteral("100 HUF = 1,0987 PLN"));
}

// An invoice in złoty has nothing to convert: no band, on either language.
TEST_F(ForeignInvoicePrintout, AnInvoiceInZlotyPrintsNoZlotyBand)
{
    for (int country : {0, 1}) {
        SCOPED_TRACE(country);
        DocumentTypes types(31);
        types.country = country;
        types.gbType = 1;
        // Gives 5/12/2026/Z for the British invoice and 6/12/2026/Z for the German one, so the two
        // saved rows do not clash.
        const QString number = QStringLiteral("%1/12/2026/Z").arg(5 + country);
        auto invoice = make<AMainDocument>(types, number, {{"Engine overhaul", 1, 1000, "23"}});
        ASSERT_TRUE(invoice);
        ASSERT_TRUE(invoice->save(false));
        // The printout is made from the stored row, so the check covers the currency as it comes
        // back from the database and not only as it was set.
        auto stored = std::unique_ptr<AMainDocument>(
            dynamic_cast<AMainDocument *>(createMainDocument(&settings, types)));
        ASSERT_TRUE(stored && stored->load(number, false));
        const QString text = pdfText(print(*stored));
        const int t = country == 0 ? rtInvoiceGB : rtRechnung;
        for (const char *name : {"MemoPlnTitle", "MemoPlnRate", "MemoPlnVat"})
            EXPECT_FALSE(isPrinted(t, name)) << name;
        // Every amount caption of the band ends in "(PLN):", so this one search rules them all out
        // in either language.
        EXPECT_FALSE(text.contains(QStringLiteral("(PLN)"))) << text.toStdString();
        // 1 000 net at 23 % is 1 230,00 gross; finding it shows that the page was really filled
        // while the band is absent.
        EXPECT_TRUE(text.contains(QStringLiteral("1 230,00"))) << text.toStdString();
    }
}

TEST_F(ForeignInvoicePrintout, NoBankNameHidesThePaymentBlockAndAPictureCommentTheNotice)
{
    // Emptied before the invoice is built, so the document finds no bank name whenever it reads
    // the account.
    ASSERT_TRUE(exec("UPDATE KONTO_BANKOWE SET NAZWA = '' WHERE ID_BANKU = 'B1'").isEmpty());
    auto invoice = foreign<InvoiceGB>(0, 1);
    ASSERT_TRUE(invoice);
    // Marks the comment as a picture and replaces the text set by foreign(), so the notice and its
    // caption have no text to show.
    invoice->getSignature().setCommentImage(1);
    invoice->getSignature().setComment(QStringLiteral("3: pieczątka"));
    print(*invoice);
    const int t = rtInvoiceGB;
    for (const char *name : {"lblPaymentInfo", "lblBankName", "lblBankAccount", "MemoBankAccount",
                             "lblBankAddress", "lblNotice", "MemoNotice"})
        EXPECT_FALSE(isPrinted(t, name)) << name;
}

} // namespace
