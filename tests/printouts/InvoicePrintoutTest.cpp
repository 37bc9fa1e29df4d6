/*
 * Prints invoices from a test database into PDF files and checks what ends up on the page: totals,
 * columns, notes, currency conversion, payment QR code, transfer order, balance and parties.
 * makeInvoice builds an unsaved document for issuer V1 and customer K1, print runs it through
 * prepare, and printed and isPrinted then look into the prepared pages of the fixture's form.
 * These helpers therefore answer for the latest print only. Settings and currency have to be
 * changed before printing, and the same invoice may be printed again after a change. The last
 * tests cover the file name and the pro-forma lookup.
 */
#include <DocumentsDbFixture.h>
#include <PdfText.h>

#include <FakturyPrintSettings.h>
#include <DocumentPrintout.h>
#include <Invoice.h>
#include <QrCodePayment.h>
#include <ReportComponent.h>
#include <TFormReports.h>

#include <DocumentItems.h>

#include <QFile>
#include <QProcess>

namespace {

// One invoice row as a test writes it. The rate is text, not a number, because an exempt row
// carries "zw."; name and rate are read as UTF-8 when the item is made.
struct Line
{
    const char *name;
    double quantity;
    double netUnit;
    const char *rate;
};

// A VAT invoice of issuer V1 printed through the report form into the data folder. The
// issuer has its main account; customer K1 is "Nowak S.A.".
class InvoicePrintout : public DocumentsDbTest
{
protected:
    void SetUp() override
    {
        DocumentsDbTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be tested here; otherwise the statements below would run against a database that may not
        // be there.
        if (IsSkipped() || HasFatalFailure())
            return;
        // V1 gets B1 as its account through ID_BANK_POD. B2 is tied to no one here; the QR code
        // test makes it K1's default account. The parties are updated, not inserted, so V1 and K1
        // must already be there from the base fixture.
        for (const char *sql : {
                 "INSERT INTO KONTO_BANKOWE (ID_BANKU, NAZWA, NUMER) VALUES ('B1', 'PKO BP', "
                 "'61 1090 1014 0000 0712 1981 2874')",
                 "INSERT INTO KONTO_BANKOWE (ID_BANKU, NAZWA, NUMER) VALUES ('B2', 'mBank', "
                 "'27 1140 2004 0000 3002 0135 5387')",
                 "UPDATE SPRZEDAWCY SET FIRMA = 'Auto-Serwis Zażółć', ID_BANK_POD = 'B1', "
                 "ULICA = 'Piotrkowska 100', KOD = '90-001', MIEJSCOWOSC = 'Łódź' WHERE IDENT = "
                 "'V1'",
                 "UPDATE KONTRAHENCI SET FIRMA = 'Nowak S.A.', ULICA = 'Długa 5', KOD = "
                 "'00-950', MIEJSCOWOSC = 'Warszawa' WHERE IDENT = 'K1'",
             }) {
            const QString error = exec(QString::fromUtf8(sql));
            ASSERT_TRUE(error.isEmpty()) << sql << ": " << error.toStdString();
        }
        // The form works with the same settings object that makeInvoice gives the invoices, so a
        // switch set in a test reaches both.
        form.init(&settings, configuration.get(), nullptr);
    }

    // Builds an invoice in memory; nothing is saved unless the test calls save. It starts as type
    // 0 with its whole gross total left to pay, and tests change the type, currency or payments on
    // it afterwards. Leaving out qr gives an invoice without a payment code.
    std::unique_ptr<Invoice> makeInvoice(const QString &number, int subtype,
                                         std::initializer_list<Line> lines,
                                         std::unique_ptr<QrCodePayment> qr = nullptr)
    {
        DocumentItems *items = newDocumentItems();
        items->getDocumentTypes().type = 0;
        items->getDocumentTypes().subtype = subtype;
        items->setDefaultVatRate(QStringLiteral("23"));
        for (const Line &line : lines) {
            IItem *item = items->newItem();
            item->setName(QString::fromUtf8(line.name));
            item->setUnit(QStringLiteral("szt."));
            item->setQuantity(line.quantity);
            item->setNetUnitPrice(line.netUnit);
            item->setVatRate(QString::fromUtf8(line.rate));
            items->add(item);
        }
        // The left amount is taken from the gross total, so the rows are numbered and the VAT
        // worked out first. One row of 100 at 23 % leaves 123 to pay.
        items->renumber(true);
        items->computeVatRates();
        items->setLeftToPay(items->getGrossTotal(false));
        auto invoice = std::make_unique<Invoice>(&settings, items, std::move(qr), nullptr);
        invoice->setNumber(number);
        invoice->setVendorIdent(QStringLiteral("V1"));
        invoice->setPurchaserIdent(QStringLiteral("K1"));
        invoice->getHeader().setPlaceOfIssue(QStringLiteral("Łódź"));
        invoice->getHeader().setPaymentForm(QStringLiteral("przelew"));
        invoice->getHeader().setPaymentTerm(QStringLiteral("14 dni"));
        return invoice;
    }

    // The PDF of the invoice (kept where GARVANTO_PRINTOUT_DIR names, for a person to look at).
    QString print(Invoice &invoice, const QString &keepAs = QString())
    {
        // EXPECT, unlike ASSERT, lets the function go on, which it must because it returns a
        // value; a failed print is recorded and the path still goes back to the test.
        const auto [ok, file] = invoice.prepare(omPdfIntoDataFolder, pkSingle);
        EXPECT_TRUE(ok);
        EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
        const QString keep = qEnvironmentVariable("GARVANTO_PRINTOUT_DIR");
        if (!keep.isEmpty() && !keepAs.isEmpty()) {
            // QFile::copy does not overwrite, so a copy kept by an earlier run is removed first.
            QFile::remove(keep + u'/' + keepAs + QStringLiteral(".pdf"));
            QFile::copy(file, keep + u'/' + keepAs + QStringLiteral(".pdf"));
        }
        return file;
    }

    // Laid out by the latest print, so checks on one invoice must come before the next is printed.
    const PageModel &pages() const { return form.getTemplate(rtFrxInvoice)->prepared; }
    QString printed(const char *name) const
    {
        // Only the first placed object of that name counts, so for a column it is the value in the
        // first row. The text for a missing object keeps it apart from one that was printed empty.
        const PlacedItem *item = pages().firstNamed(QString::fromLatin1(name));
        return item ? item->plainText : QStringLiteral("<not printed>");
    }
    bool isPrinted(const char *name) const
    {
        return pages().firstNamed(QString::fromLatin1(name)) != nullptr;
    }

    // Declared before the form, which is given a pointer to it in SetUp, so it is destroyed after
    // the form.
    FakturyPrintSettings settings{nullptr};
    TFormReports form;
};

TEST_F(InvoicePrintout, StandardInvoiceFromItsParts)
{
    auto invoice = makeInvoice(QStringLiteral("12/2026"), 0,
                               {{"Wymiana oleju", 1, 100, "23"}, {"Filtr", 2, 50, "8"}});
    const QString file = print(*invoice, QStringLiteral("Faktura_standard"));
    EXPECT_TRUE(file.endsWith(QStringLiteral("Faktura_12_2026_Nowak_S_A.pdf")))
        << file.toStdString();
    EXPECT_EQ(printed("MemoNumber"), QStringLiteral("nr 12/2026"));
    EXPECT_EQ(printed("MemoSellerBoldData"), QStringLiteral("Auto-Serwis Zażółć"));
    EXPECT_EQ(printed("MemoSummaryNetto"), QStringLiteral("200,00"));
    EXPECT_EQ(printed("MemoSummaryVat"), QStringLiteral("31,00"));
    EXPECT_EQ(printed("MemoSummaryGross"), QStringLiteral("231,00"));
    EXPECT_EQ(printed("MemoSummaryValue"), QStringLiteral("231,00 zł"));
    EXPECT_EQ(pages().itemsNamed(QStringLiteral("edtLp")).size(), 2u);
    EXPECT_EQ(pages().itemsNamed(QStringLiteral("edtStawkaVat")).size(), 2u);
    const QString text = pdfText(file);
    EXPECT_TRUE(text.contains(QStringLiteral("Wymiana oleju"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("PKO BP"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("dwieście trzydzieści jeden"))) << text.toStdString();
}

// Which columns, bands and notes each VAT scheme prints.
TEST_F(InvoicePrintout, EachVatSchemePrintsItsColumnsAndNote)
{
    // Subtype 0 is the full invoice, and the extra setting adds only the gross price to it.
    // Subtypes 3 to 6 keep just the gross columns and carry a margin note. Subtype 7 keeps just
    // the net columns and carries the reverse-charge note.
    const struct
    {
        int subtype;
        bool extraNetGross;
        bool vat, vatAmount, netPrice, netValue, grossPrice, grossValue;
        const char *note;
    } cases[] = {
        {0, false, true, true, true, true, false, true, ""},
        {0, true, true, true, true, true, true, true, ""},
        {3, false, false, false, false, false, true, true, "procedura marży"},
        {4, false, false, false, false, false, true, true, "procedura marży"},
        {5, false, false, false, false, false, true, true, "procedura marży"},
        {6, false, false, false, false, false, true, true, "procedura marży"},
        {7, false, false, false, true, true, false, false, "odwrotne obciążenie"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.subtype);
        settings.setPrintExtraNetGross(c.extraNetGross);
        auto invoice = makeInvoice(QStringLiteral("1/2026"), c.subtype,
                                   {{"Wymiana oleju", 1, 100, "23"}, {"Filtr", 2, 50, "8"}});
        const QString file = print(*invoice, QStringLiteral("Faktura_schemat_%1").arg(c.subtype));
        EXPECT_EQ(isPrinted("lblVAT"), c.vat);
        EXPECT_EQ(isPrinted("edtVAT"), c.vat);
        EXPECT_EQ(isPrinted("edtStawkaVat"), c.vat);
        EXPECT_EQ(isPrinted("lblKwotaVAT"), c.vatAmount);
        EXPECT_EQ(isPrinted("lblCenaNetto"), c.netPrice);
        EXPECT_EQ(isPrinted("lblWartoscNetto"), c.netValue);
        EXPECT_EQ(isPrinted("MemoSummaryNetto"), c.netValue);
        EXPECT_EQ(isPrinted("lblCenaBrutto"), c.grossPrice);
        EXPECT_EQ(isPrinted("lblWartoscBrutto"), c.grossValue);
        EXPECT_EQ(isPrinted("MemoSummaryGross"), c.grossValue);
        EXPECT_FALSE(isPrinted("lblNettoPrzedRabatem"));
        EXPECT_FALSE(isPrinted("lblRabat"));
        if (c.grossPrice && c.extraNetGross) {
            // At least its designed width; wider when its values need it.
            EXPECT_GE(pages().firstNamed(QStringLiteral("lblCenaBrutto"))->rect.width(), 51.5);
        }
        const QString text = pdfText(file);
        if (*c.note) {
            EXPECT_TRUE(
                printed("MemoPodtyp").contains(QString::fromUtf8(c.note), Qt::CaseInsensitive))
                << printed("MemoPodtyp").toStdString();
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.note), Qt::CaseInsensitive))
                << text.toStdString();
        } else {
            EXPECT_FALSE(isPrinted("MemoPodtyp"));
        }
        // Reverse charge: the amount due is the net total, the tax is the buyer's.
        EXPECT_EQ(printed("MemoSummaryValue"),
                  c.subtype == 7 ? QStringLiteral("200,00 zł") : QStringLiteral("231,00 zł"));
        EXPECT_EQ(text.contains(QStringLiteral("Kwota VAT")), c.vatAmount);
    }
}

TEST_F(InvoicePrintout, DiscountColumnsOnlyWithADiscountedItem)
{
    // The switch alone is not enough: without a discounted item both columns stay away.
    settings.setPrintNetBeforeDiscount(true);
    auto plain = makeInvoice(QStringLiteral("1/2026"), 0, {{"Olej", 1, 100, "23"}});
    print(*plain);
    EXPECT_FALSE(isPrinted("lblRabat"));
    EXPECT_FALSE(isPrinted("lblNettoPrzedRabatem"));

    auto discounted = makeInvoice(QStringLiteral("2/2026"), 0, {{"Olej", 1, 100, "23"}});
    discounted->getItems()->setDiscountForAll(10);
    discounted->getItems()->renumber(true);
    print(*discounted, QStringLiteral("Faktura_rabat"));
    EXPECT_TRUE(isPrinted("lblRabat"));
    EXPECT_TRUE(isPrinted("lblNettoPrzedRabatem"));
    EXPECT_EQ(printed("edtRabat"), QStringLiteral("10%"));

    // With the gross price column shown, the net before discount never is.
    settings.setPrintExtraNetGross(true);
    // The same invoice is printed twice with a different setting, so the columns must be chosen at
    // print time, not when the invoice is built.
    print(*discounted);
    EXPECT_TRUE(isPrinted("lblRabat"));
    EXPECT_FALSE(isPrinted("lblNettoPrzedRabatem"));
}

TEST_F(InvoicePrintout, HeaderTexts)
{
    auto invoice = makeInvoice(QStringLiteral("7/2026"), 0, {{"Olej", 1, 100, "23"}});
    invoice->getHeader().setIssueDate(QDate(2026, 3, 10));
    invoice->getHeader().setSaleDate(QDate(2026, 3, 9));
    // A payment form with a dash is no date and prints as typed.
    invoice->getHeader().setPaymentForm(QStringLiteral("karta - terminal"));
    invoice->getHeader().setSplitPayment(true);
    // The duplicate heading carries a date of its own, 15.03.2026, which is neither the issue nor
    // the sale date set above.
    invoice->getItems()->getDocumentTypes().duplicate = 1;
    const QString text = pdfText(print(*invoice, QStringLiteral("Faktura_duplikat_mpp")));
    // The first line is the issue date and place, the second the sale date, the third the payment
    // form and term. The comparison ends after the comma, so the payment term is left unchecked.
    EXPECT_TRUE(printed("MemoHeaderDates")
                    .startsWith(QStringLiteral("10.03.2026, Łódź\n09.03.2026\nkarta - terminal, ")))
        << printed("MemoHeaderDates").toStdString();
    EXPECT_EQ(printed("MemoNaglowek"), QStringLiteral("DUPLIKAT z dnia 15.03.2026"));
    EXPECT_EQ(printed("MemoPodtyp"), QStringLiteral("MECHANIZM PODZIELONEJ PŁATNOŚCI"));
    EXPECT_TRUE(text.contains(QStringLiteral("MECHANIZM PODZIELONEJ PŁATNOŚCI")));
    EXPECT_TRUE(text.contains(QStringLiteral("DUPLIKAT z dnia 15.03.2026")));
    EXPECT_TRUE(text.contains(QStringLiteral("karta - terminal")));

    // The type gives the word before the number and proForma puts "pro-forma" in front: type 3 as
    // a pro-forma is "pro-forma wewnętrzna nr 7/2026". Type 16 prints the bare number.
    // MemoExtendedText follows proForma, not the type.
    const struct
    {
        int type;
        int proForma;
        const char *number;
        bool extended;
    } numbers[] = {{0, 0, "nr 7/2026", false},
                   {3, 0, "wewnętrzna nr 7/2026", false},
                   {3, 1, "pro-forma wewnętrzna nr 7/2026", true},
                   {0, 1, "pro-forma nr 7/2026", true},
                   {16, 0, "7/2026", false}};
    for (const auto &n : numbers) {
        // Each case starts from a new invoice, without the duplicate flag, so the heading of the
        // duplicate printed above must be gone from the form.
        auto document = makeInvoice(QStringLiteral("7/2026"), 0, {{"Olej", 1, 100, "23"}});
        document->getItems()->getDocumentTypes().type = n.type;
        document->getItems()->getDocumentTypes().proForma = n.proForma;
        print(*document);
        EXPECT_EQ(printed("MemoNumber"), QString::fromUtf8(n.number));
        EXPECT_EQ(isPrinted("MemoExtendedText"), n.extended) << n.number;
        EXPECT_FALSE(isPrinted("MemoNaglowek"));
    }

    // No place of issue and no payment term: the lines end with what they hold.
    auto bare = makeInvoice(QStringLiteral("8/2026"), 0, {{"Olej", 1, 100, "23"}});
    bare->getHeader().setIssueDate(QDate(2026, 3, 10));
    bare->getHeader().setSaleDate(QDate(2026, 3, 10));
    // With the place and the term empty, the commas before them must go too: "10.03.2026, Łódź"
    // shrinks to "10.03.2026".
    bare->getHeader().setPlaceOfIssue(QString());
    bare->getHeader().setPaymentForm(QStringLiteral("karta - terminal"));
    bare->getHeader().setPaymentTerm(QString());
    print(*bare);
    EXPECT_EQ(printed("MemoHeaderDates"),
              QStringLiteral("10.03.2026\n10.03.2026\nkarta - terminal"));
}

// A VAT invoice in euro: 100,00 at 23 % and 2 × 50,00 at 8 % is 200,00 net, 23,00 + 8,00 =
// 31,00 VAT and 231,00 gross; at 4,0000 zł per euro that is 800,00, 124,00 and 924,00 zł.
// Whatever the print switches, the tax in złoty and the rate with its table and date are
// printed (the amount due stays in euro unless the totals are asked for in złoty).
TEST_F(InvoicePrintout, ForeignCurrencyTotals)
{
    // With the rate printed, the total's label names the currency in 7 point type and the amount
    // due is in złoty; without it the label is plain, in 9 point, and the amount stays in euro.
    const struct
    {
        bool printRate;
        const char *totalText;
        double fontSize;
        const char *value;
    } cases[] = {{true, "Razem (EUR)", 7, "924,00 zł"}, {false, "Razem", 9, "231,00 EUR"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.printRate);
        auto invoice = makeInvoice(QStringLiteral("3/2026"), 0,
                                   {{"Wymiana oleju", 1, 100, "23"}, {"Filtr", 2, 50, "8"}});
        // Taken by reference, so the settings below change the invoice's own currency; changes to
        // a copy would not reach the printout.
        CurrencyF &currency = invoice->getItems()->getCurrency();
        currency.setCode(QStringLiteral("EUR"));
        currency.setRate(4.0);
        currency.setTable(QStringLiteral("050/A/NBP/2026"));
        currency.setTableDate(QStringLiteral("2026-03-13"));
        currency.setConvertToPln(true);
        currency.setPrintRate(c.printRate);
        const QString text
            = pdfText(print(*invoice, c.printRate ? QStringLiteral("Faktura_EUR")
                                                  : QStringLiteral("Faktura_EUR_VAT_PLN")));
        EXPECT_EQ(printed("MemoSummaryTotalText"), QString::fromUtf8(c.totalText));
        EXPECT_EQ(pages()
                      .firstNamed(QStringLiteral("MemoSummaryTotalText"))
                      ->lines.at(0)
                      .runs.at(0)
                      .font.pointSize,
                  c.fontSize);
        EXPECT_EQ(printed("MemoSummaryValue"), QString::fromUtf8(c.value));
        EXPECT_EQ(printed("MemoCourseGross"), QStringLiteral("924,00"));
        EXPECT_EQ(printed("MemoCourseNet"), QStringLiteral("800,00"));
        EXPECT_EQ(printed("MemoCourseVat"), QStringLiteral("124,00"));
        EXPECT_TRUE(text.contains(QStringLiteral("Kwoty po przeliczeniu (PLN)")));
        EXPECT_TRUE(text.contains(QStringLiteral("124,00"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("4,0000 zł / 1 EUR")));
        EXPECT_TRUE(text.contains(QStringLiteral("tabela 050/A/NBP/2026")));
        EXPECT_TRUE(text.contains(QStringLiteral("13.03.2026")));
    }

    // An export invoice and an invoice in a foreign language are VAT invoices too: 1 × 250,00
    // EUR at 4,0000 is 1 000,00 zł net, at 0 % no tax, at 23 % 230,00 zł.
    const struct
    {
        int type;
        const char *rate;
        const char *vat;
    } kinds[] = {{12, "0", "0,00"}, {31, "23", "230,00"}};
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.type);
        auto invoice = makeInvoice(QStringLiteral("5/2026"), 0, {{"Naprawa", 1, 250, k.rate}});
        invoice->getItems()->getDocumentTypes().type = k.type;
        CurrencyF &currency = invoice->getItems()->getCurrency();
        currency.setCode(QStringLiteral("EUR"));
        currency.setRate(4.0);
        currency.setPrintRate(false);
        print(*invoice);
        EXPECT_EQ(printed("MemoCourseNet"), QStringLiteral("1 000,00"));
        EXPECT_EQ(printed("MemoCourseVat"), QString::fromLatin1(k.vat));
    }

    // A pro-forma is no invoice: without the switch it prints no conversion.
    auto proforma = makeInvoice(QStringLiteral("4/2026"), 0, {{"Olej", 1, 100, "23"}});
    proforma->getItems()->getDocumentTypes().proForma = 1;
    proforma->getItems()->getCurrency().setCode(QStringLiteral("EUR"));
    proforma->getItems()->getCurrency().setRate(4.0);
    print(*proforma);
    EXPECT_FALSE(isPrinted("MemoCourseVat"));
}

TEST_F(InvoicePrintout, PaidAndLeftExemptionAndPaidStamp)
{
    settings.setPrintPaidAndLeft(true);
    // An exempt row adds no tax, so the gross is 123 as well, split below into 100 paid and 23
    // left.
    auto invoice = makeInvoice(QStringLiteral("4/2026"), 0, {{"Usługa", 1, 123, "zw."}});
    invoice->getItems()->setPaid(100);
    invoice->getItems()->setLeftToPay(23);
    invoice->getItems()->setExemption(1, QStringLiteral("art. 43 ust. 1 pkt 37 ustawy o VAT"));
    const QString text = pdfText(print(*invoice, QStringLiteral("Faktura_zw")));
    EXPECT_EQ(printed("MemoPaidAndLeft"), QStringLiteral("100,00zł / 23,00zł"));
    // The template text is padded with 56 spaces, while the placed text has none. The position
    // check that follows shows the gap kept another way: the text starts at or beyond the right
    // edge of its label.
    EXPECT_EQ(
        form.getTemplate(rtFrxInvoice)->model.findObject(QStringLiteral("MemoTaxExemption"))->text,
        QString(56, u' ') + QStringLiteral("art. 43 ust. 1 pkt 37 ustawy o VAT"));
    EXPECT_EQ(printed("MemoTaxExemption"), QStringLiteral("art. 43 ust. 1 pkt 37 ustawy o VAT"));
    EXPECT_GE(pages().firstNamed(QStringLiteral("MemoTaxExemption"))->rect.left(),
              pages().firstNamed(QStringLiteral("LabelTaxExemption"))->rect.right());
    EXPECT_TRUE(isPrinted("LabelTaxExemption"));
    EXPECT_FALSE(isPrinted("MemoPaid"));
    EXPECT_TRUE(text.contains(QStringLiteral("art. 43 ust. 1 pkt 37 ustawy o VAT")));

    // The paid stamp needs nothing left to pay. The same invoice had 23 left in the first print
    // and no stamp; with 123 paid and 0 left it appears.
    invoice->getItems()->setPaid(123);
    invoice->getItems()->setLeftToPay(0);
    print(*invoice);
    EXPECT_TRUE(isPrinted("MemoPaid"));
}

// The code carries what is still to pay, to the account the printout shows.
TEST_F(InvoicePrintout, PaymentQrCarriesTheAmountLeftAndTheAccountShown)
{
    // The code is read back with an outside program. execute returns a negative number when it
    // cannot be started, so a machine without it skips the test instead of failing.
    if (QProcess::execute(QStringLiteral("zbarimg"), {QStringLiteral("--version")}) != 0)
        GTEST_SKIP() << "zbarimg is not installed";
    // With --raw only the content is written, without the type of the code in front, and trimmed
    // drops the line break at the end.
    const auto decode = [](const QString &file) {
        QProcess zbar;
        zbar.start(QStringLiteral("zbarimg"),
                   {QStringLiteral("--raw"), QStringLiteral("-q"), file});
        zbar.waitForFinished();
        return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
    };
    // Both decoded codes are read from this one path, so the first has to be decoded before the
    // next invoice is printed.
    const QString picture = configuration->getDataFolder() + QStringLiteral("qr_code_payments.png");
    {
        auto invoice = makeInvoice(QStringLiteral("5/2026"), 0, {{"Olej", 1, 100, "23"}},
                                   std::make_unique<QrCodePayment>(configuration.get(), true));
        print(*invoice, QStringLiteral("Faktura_QR"));
        EXPECT_TRUE(isPrinted("PictureQrCodePayment"));
        EXPECT_TRUE(isPrinted("MemoQrCodePaymentLabel"));
        // The account is B1 without its spaces. The amount is in grosze, filled up to six digits:
        // 100 at 23 % is 123,00 zł, which gives 012300.
        EXPECT_EQ(decode(picture),
                  QStringLiteral("1234563218|PL|61109010140000071219812874|012300|Auto-Serwis "
                                 "Zażółć|Faktura 5/2026|||"));
    }
    {
        // K1's default account now wins over the issuer's B1, both in the code and in the printed
        // text. With 100 of 123 paid, the code asks for 23,00 zł, written 002300.
        ASSERT_TRUE(
            exec(QStringLiteral("UPDATE KONTRAHENCI SET DOMYSLNE_KONTO = 'B2' WHERE IDENT = 'K1'"))
                .isEmpty());
        auto invoice = makeInvoice(QStringLiteral("6/2026"), 0, {{"Olej", 1, 100, "23"}},
                                   std::make_unique<QrCodePayment>(configuration.get(), true));
        invoice->getItems()->setPaid(100);
        invoice->getItems()->setLeftToPay(23);
        const QString text = pdfText(print(*invoice));
        EXPECT_EQ(decode(picture),
                  QStringLiteral("1234563218|PL|27114020040000300201355387|002300|Auto-Serwis "
                                 "Zażółć|Faktura 6/2026|||"));
        EXPECT_TRUE(text.contains(QStringLiteral("27 1140 2004 0000 3002 0135 5387")));
    }
    // A paid invoice and one in another currency order no transfer in zloty: no code, and
    // no message either.
    for (const bool paid : {true, false}) {
        auto invoice = makeInvoice(QStringLiteral("8/2026"), 0, {{"Olej", 1, 100, "23"}},
                                   std::make_unique<QrCodePayment>(configuration.get(), true));
        if (paid) {
            invoice->getItems()->setPaid(123);
            invoice->getItems()->setLeftToPay(0);
        } else {
            // Only the currency changes; the 123 stays unpaid, so it is the currency that keeps
            // the code away.
            invoice->getItems()->getCurrency().setCode(QStringLiteral("EUR"));
        }
        print(*invoice);
        EXPECT_FALSE(isPrinted("PictureQrCodePayment")) << (paid ? "paid" : "EUR");
        EXPECT_FALSE(isPrinted("MemoQrCodePaymentLabel")) << (paid ? "paid" : "EUR");
    }
    // The next invoice without a payment QR code prints none, whatever came before it.
    auto plain = makeInvoice(QStringLiteral("7/2026"), 0, {{"Olej", 1, 100, "23"}});
    print(*plain);
    EXPECT_FALSE(isPrinted("PictureQrCodePayment"));
    EXPECT_FALSE(isPrinted("MemoQrCodePaymentLabel"));
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(InvoicePrintout, PaymentQrThatCannotBeMadeIsReportedAndHidden)
{
    // Three digits cannot be an account number, so making the code fails. Unlike the paid and the
    // euro invoice, which stay silent, this gives one message; print still expects the invoice
    // itself to succeed, only without picture and label.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE KONTO_BANKOWE SET NUMER = '123' WHERE ID_BANKU = 'B1'"))
                    .isEmpty());
    auto invoice = makeInvoice(QStringLiteral("5/2026"), 0, {{"Olej", 1, 100, "23"}},
                               std::make_unique<QrCodePayment>(configuration.get(), true));
    print(*invoice);
    EXPECT_FALSE(isPrinted("PictureQrCodePayment"));
    EXPECT_FALSE(isPrinted("MemoQrCodePaymentLabel"));
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts()[0].contains(QStringLiteral("Błąd podczas generowania kodu QR!")));
}

TEST_F(InvoicePrintout, TransferOrderOnlyForTypeTen)
{
    // Type 10 comes first, so the type 0 print also shows that the transfer order does not stay on
    // the form.
    for (int type : {10, 0}) {
        auto invoice = makeInvoice(QStringLiteral("8/2026"), 0, {{"Olej", 1, 100, "23"}});
        invoice->getItems()->getDocumentTypes().type = type;
        // The two parts of 123 are unequal, so the 100,00 expected below can only be the amount
        // left, not the total or the paid part.
        invoice->getItems()->setPaid(23);
        invoice->getItems()->setLeftToPay(100);
        print(*invoice, type == 10 ? QStringLiteral("Faktura_przelew") : QString());
        EXPECT_EQ(isPrinted("MemoPaidLeft1"), type == 10);
        if (type != 10)
            continue;
        EXPECT_EQ(printed("MemoPaidLeft1"), QStringLiteral("100,00 zł"));
        EXPECT_EQ(printed("MemoPaidLeft2"), QStringLiteral("100,00 zł"));
        EXPECT_EQ(printed("MemoLeftToPaidInWordsPl"), QStringLiteral("sto zł 00/100"));
        EXPECT_EQ(printed("MemoTransferNumber1"), QStringLiteral("nr 8/2026"));
        EXPECT_TRUE(printed("MemoTransfer1_0").contains(QStringLiteral("Auto-Serwis Zażółć")));
        EXPECT_EQ(printed("MemoTransfer1_1"), QStringLiteral("61 1090 1014 0000 0712 1981 2874"));
        EXPECT_TRUE(printed("MemoTransfer1_3").contains(QStringLiteral("Nowak S.A.")));
    }
}

// Invoices of a purchaser follow each other by issue date, then the length of the number,
// then the number; only the latest prints the balance.
TEST_F(InvoicePrintout, BalanceOnThePurchasersLatestInvoiceOnly)
{
    settings.setPrintBalance(true);
    // Two stored invoices of the same day, written straight into the table, so the cases below are
    // compared with known dates and numbers.
    for (const char *sql :
         {"INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, POZOSTALO, "
          "WPLACONO_KP, ZAPLACONA) VALUES ('9/2026', 'V1', 'K1', '2026-03-10', 50, 10, 1)",
          "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, POZOSTALO, "
          "WPLACONO_KP, ZAPLACONA) VALUES ('10/2026', 'V1', 'K1', '2026-03-10', 30, 0, 0)"}) {
        const QString error = exec(QString::fromUtf8(sql));
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }
    const struct
    {
        const char *number;
        QDate date;
        bool latest;
    } cases[] = {{"9/2026", QDate(2026, 3, 10), false},  // "10/2026" is longer
                 {"11/2026", QDate(2026, 3, 10), true},  // same length, greater
                 {"100/2026", QDate(2026, 3, 9), false}, // earlier date
                 {"1/2026", QDate(2026, 3, 11), true}};  // later date
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        auto invoice = makeInvoice(QString::fromUtf8(c.number), 0, {{"Olej", 1, 100, "23"}});
        invoice->getHeader().setIssueDate(c.date);
        print(*invoice);
        EXPECT_EQ(isPrinted("mBalanceAmount"), c.latest);
        EXPECT_EQ(isPrinted("lblBalance"), c.latest);
    }
    // A stored invoice counts what is stored; a new one adds its own amount left to pay.
    auto stored = makeInvoice(QStringLiteral("9/2026"), 0, {{"Olej", 1, 100, "23"}});
    EXPECT_DOUBLE_EQ(stored->computeBalance(), 40);
    auto fresh = makeInvoice(QStringLiteral("12/2026"), 0, {{"Olej", 1, 100, "23"}});
    EXPECT_DOUBLE_EQ(fresh->computeBalance(), 40 + 123);
    // 12 March is later than both stored invoices, which makes this one the latest; otherwise no
    // balance would be printed.
    fresh->getHeader().setIssueDate(QDate(2026, 3, 12));
    print(*fresh);
    EXPECT_EQ(printed("mBalanceAmount"), QStringLiteral("163,00 zł"));
}

TEST_F(InvoicePrintout, RecipientStandsUnderThePurchaserAndTheTableFollowsTheParties)
{
    // JST is set on K2, the recipient. The invoice without a recipient further down leaves
    // CheckBoxJst unticked, so the tick comes from K2.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE KONTRAHENCI SET FIRMA = 'Gmina Zażółć', JST = 1 WHERE "
                                    "IDENT = 'K2'"))
                    .isEmpty());
    // Gap from the bottom edge of one object to the top edge of another lower down. Zero or more
    // means they do not overlap; a negative result means the lower one starts too high.
    const auto below = [this](const char *lower, const char *upper) {
        return pages().firstNamed(QString::fromLatin1(lower))->rect.top()
               - pages().firstNamed(QString::fromLatin1(upper))->rect.bottom();
    };
    auto invoice = makeInvoice(QStringLiteral("1/2026"), 0, {{"Olej", 1, 100, "23"}});
    invoice->setRecipientIdent(QStringLiteral("K2"));
    print(*invoice, QStringLiteral("Faktura_odbiorca"));
    EXPECT_TRUE(printed("MemoRecipientBoldData").contains(QStringLiteral("Gmina Zażółć")));
    EXPECT_TRUE(isPrinted("MemoRecipientTitle"));
    EXPECT_GE(below("MemoRecipientTitle", "MemoPurchaserData"), 0);
    EXPECT_GE(below("lblLp", "MemoRecipientData"), 0);
    EXPECT_TRUE(pages().firstNamed(QStringLiteral("CheckBoxJst"))->checked);
    EXPECT_FALSE(pages().firstNamed(QStringLiteral("CheckBoxGv"))->checked);

    auto alone = makeInvoice(QStringLiteral("2/2026"), 0, {{"Olej", 1, 100, "23"}});
    print(*alone);
    EXPECT_FALSE(isPrinted("MemoRecipientTitle"));
    EXPECT_FALSE(pages().firstNamed(QStringLiteral("CheckBoxJst"))->checked);
    // No blank block between the parties and the table.
    EXPECT_GE(below("lblLp", "MemoPurchaserData"), 0);
    EXPECT_LT(below("lblLp", "MemoPurchaserData"), 30);
}

// What a stored invoice prints comes from its stored rows, not from the object that saved it.
TEST_F(InvoicePrintout, StoredInvoicePrintsItsStoredFigures)
{
    settings.setPrintPaidAndLeft(true);
    {
        // Net is 3 × 10,15 + 2 × 20 = 70,45. Tax is 23 % of 30,45 = 7,0035, rounded to 7,00, plus
        // 8 % of 40 = 3,20, together 10,20, so the gross is 80,65.
        auto invoice = makeInvoice(QStringLiteral("1/03/2026"), 0,
                                   {{"Wymiana oleju", 3, 10.15, "23"}, {"Filtr", 2, 20, "8"}},
                                   std::make_unique<QrCodePayment>(configuration.get(), true));
        invoice->getItems()->setPaid(50);
        invoice->getItems()->setLeftToPay(30.45);
        invoice->getHeader().setPaymentForm(QStringLiteral("przelew - 7 dni"));
        // The invoice is saved in a block of its own, so the object is gone before the load and
        // cannot supply any figure.
        ASSERT_TRUE(invoice->save(false)) << messages.texts().join(u'\n').toStdString();
    }
    // Made without items and with false where the saved invoice had true, so the rows and the QR
    // picture printed later must come from load.
    auto loaded = std::make_unique<Invoice>(
        &settings, nullptr, std::make_unique<QrCodePayment>(configuration.get(), false), nullptr);
    ASSERT_TRUE(loaded->load(QStringLiteral("1/03/2026"), true));
    const QString text = pdfText(print(*loaded, QStringLiteral("Faktura_zapisana")));
    EXPECT_EQ(printed("MemoNumber"), QStringLiteral("nr 1/03/2026"));
    EXPECT_EQ(printed("MemoSummaryNetto"), QStringLiteral("70,45"));
    EXPECT_EQ(printed("MemoSummaryVat"), QStringLiteral("10,20"));
    EXPECT_EQ(printed("MemoSummaryGross"), QStringLiteral("80,65"));
    EXPECT_EQ(printed("MemoPaidAndLeft"), QStringLiteral("50,00zł / 30,45zł"));
    EXPECT_TRUE(printed("MemoHeaderDates").contains(QStringLiteral("przelew - 7 dni")));
    EXPECT_EQ(pages().itemsNamed(QStringLiteral("edtLp")).size(), 2u);
    // The stored switch of the payment QR code decides, not the object's default.
    EXPECT_TRUE(isPrinted("PictureQrCodePayment"));
    EXPECT_TRUE(text.contains(QStringLiteral("Wymiana oleju")));
    EXPECT_TRUE(text.contains(QStringLiteral("80,65")));
}

TEST_F(InvoicePrintout, MissingPartyPrintsNothing)
{
    auto invoice = makeInvoice(QStringLiteral("1/2026"), 0, {{"Olej", 1, 100, "23"}});
    invoice->setPurchaserIdent(QStringLiteral("NIE_MA"));
    // prepare is called directly because print expects success. An ident that is not in the table
    // gives false, no file and one message.
    EXPECT_EQ(invoice->prepare(omPdfIntoDataFolder, pkSingle), std::make_pair(false, QString()));
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts()[0].contains(QStringLiteral("Nie znaleziono rekordu")));

    // Cleared so that the second check counts only its own messages: an empty ident is refused as
    // well, but silently.
    messages.clear();
    invoice->setPurchaserIdent(QString());
    EXPECT_EQ(invoice->prepare(omPdfIntoDataFolder, pkSingle), std::make_pair(false, QString()));
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST(InvoiceFileName, NumberAndCompanyMadeAFilePart)
{
    // The slash, the space and the dots become underscores, but the last dot leaves none behind:
    // "Nowak S.A." ends as Nowak_S_A.
    EXPECT_EQ(printoutFileName(QStringLiteral("Faktura_"), QStringLiteral("12/2026"),
                               QStringLiteral("Nowak S.A.")),
              QStringLiteral("Faktura_12_2026_Nowak_S_A"));
    const QString name = printoutFileName(QStringLiteral("Faktura_"), QStringLiteral("12/2026"),
                                          QString(200, u'x'));
    // The whole name is cut to 100 characters at its end. "Faktura_12_2026_" takes 16, so 84 of
    // the 200 letters stay and the number survives.
    EXPECT_EQ(name.size(), 100);
    EXPECT_TRUE(name.startsWith(QStringLiteral("Faktura_12_2026_xxx")));
}

TEST_F(InvoicePrintout, ProformaExistsOnlyForAStoredNumber)
{
    // An empty number is answered with false and no message; an unknown one also gives a message,
    // and the final count of 1 shows the first call added none.
    EXPECT_FALSE(ProformaInvoice::exists(QString(), true));
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_FALSE(ProformaInvoice::exists(QStringLiteral("PF/1"), true));
    EXPECT_EQ(messages.texts().size(), 1);
}

} // namespace
