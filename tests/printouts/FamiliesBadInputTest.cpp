// The printouts of the document families given what users really type: a line of zero
// quantity, a description of 1,000 characters full of markup characters, quotes and Polish
// letters, and 300 lines that run over several pages. The PDF must be written and nothing
// typed may be lost on the way.

#include "DocumentFactoryFixture.h"

#include <Bill.h>
#include <BillCorrection.h>
#include <Invoice.h>
#include <InvoiceCorrection.h>
#include <InvoiceEU.h>
#include <InvoiceAdvanceLegacyPrintout.h>
#include <InvoiceRR.h>
#include <Rechnung.h>

#include <CorrectionDocument.h>
#include <ForeignDocument.h>
#include <LegacyRrInvoice.h>

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class FamiliesBadInput : public KindPrintoutTest
{
protected:
    // 1,000 characters of text the template engine and the PDF writer must pass through as
    // they are.
    static QString longDescription()
    {
        const QString piece = QStringLiteral("Łożysko & <uszczelka> \"Bosch\" 'ząb' żółć ĘĄŚ; ");
        QString text;
        while (text.size() < 1000)
            text += piece;
        text.truncate(1000);
        return text;
    }

    // The long line, a line of zero quantity and numbered lines up to 300, each 10.00 net.
    template<class T>
    void fill(T &document, const char *rate, double secondQuantity = 0)
    {
        ADocumentItems *items = document.getItems();
        items->clear();
        for (int n = 1; n <= 300; ++n) {
            IItem *item = items->newItem();
            item->setName(n == 1   ? longDescription()
                          : n == 2 ? QStringLiteral("Gratis \"zero\"")
                                   : QStringLiteral("Pozycja %1").arg(n));
            item->setUnit(QStringLiteral("szt."));
            item->setQuantity(n == 2 ? secondQuantity : 1);
            item->setNetUnitPrice(10);
            item->setVatRate(QString::fromLatin1(rate));
            items->add(item);
        }
        items->renumber(true);
        items->computeVatRates();
        items->setLeftToPay(items->getGrossTotal(false));
    }

    // Every line's description printed whole, each once, over more than one page, and the
    // PDF text holding the markup characters, the last line and the total.
    void expectNothingLost(const QString &file, int templateNumber, int expectedNames,
                           const QString &total)
    {
        ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
        const PageModel &model = pages(templateNumber);
        EXPECT_GT(model.pageCount(), 3);
        QStringList names;
        for (const PlacedItem *item : model.itemsNamed(QStringLiteral("edtNazwa")))
            names << item->plainText;
        EXPECT_EQ(names.size(), expectedNames);
        // A wrapped description comes back with line breaks where it was wrapped.
        const auto unwrapped = [](QString text) {
            return text.remove(u'\n').remove(u' ');
        };
        EXPECT_EQ(std::count_if(names.begin(), names.end(),
                                [&](const QString &name) {
                                    return unwrapped(name) == unwrapped(longDescription());
                                }),
                  expectedNames / 300);
        EXPECT_EQ(names.count(QStringLiteral("Pozycja 300")), expectedNames / 300);
        EXPECT_EQ(names.count(QStringLiteral("Gratis \"zero\"")), expectedNames / 300);
        const QString text = pdfText(file);
        for (const QString &expected :
             {QStringLiteral("Łożysko & <uszczelka>"), QStringLiteral("żółć ĘĄŚ;"),
              QStringLiteral("Pozycja 300"), QStringLiteral("Gratis \"zero\""), total})
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
        // Three-digit line numbers print whole.
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\b300 +Pozycja 300"))))
            << text.toStdString();
    }
};

// 299 lines of 10.00 net count; the zero line adds nothing.
TEST_F(FamiliesBadInput, ABillAnEuAndAGermanInvoiceOf300LinesPrintEveryLine)
{
    {
        SCOPED_TRACE("bill");
        auto bill = make<Bill>(DocumentTypes(4), QStringLiteral("R/300/2026"), {});
        ASSERT_TRUE(bill);
        fill(*bill, "zw.");
        expectNothingLost(print(*bill, QStringLiteral("Bill_300")), rtFrxBill, 300,
                          QStringLiteral("2 990,00"));
    }
    {
        SCOPED_TRACE("EU");
        auto eu = make<InvoiceEU>(DocumentTypes(8), QStringLiteral("EU/300/2026"), {});
        ASSERT_TRUE(eu);
        fill(*eu, "23");
        expectNothingLost(print(*eu, QStringLiteral("InvoiceEU_300")), rtFrxInvoiceEU, 300,
                          QStringLiteral("3 677,70"));
    }
    {
        SCOPED_TRACE("Rechnung");
        DocumentTypes types(31);
        types.country = 1;
        auto german = make<Rechnung>(types, QStringLiteral("DE/300/2026"), {});
        ASSERT_TRUE(german);
        german->getItems()->getCurrency().setCode(QStringLiteral("EUR"));
        fill(*german, "23");
        expectNothingLost(print(*german, QStringLiteral("Rechnung_300")), rtRechnung, 300,
                          QStringLiteral("3 677,70"));
    }
}

// The correction prints both lists: the 300 lines before and the 300 after, where the zero
// line became one piece: a difference of 10.00 net, 12.30 gross. The page model holds the
// names of the list after the correction.
TEST_F(FamiliesBadInput, ACorrectionOf300LinesPrintsBothListsWhole)
{
    auto corrected = make<Invoice>(DocumentTypes(0), QStringLiteral("F/300/2026"), {});
    ASSERT_TRUE(corrected);
    fill(*corrected, "23");
    auto draft = make<Invoice>(DocumentTypes(0), QStringLiteral("K/300/2026"), {});
    ASSERT_TRUE(draft);
    fill(*draft, "23", 1);
    ADocumentItems *items = draft->getItems();
    items->getDocumentTypes().correctionKind = 1;
    items->getDocumentTypes().correctionSubtype = 2;
    InvoiceCorrection correction(&settings, QStringLiteral("K/300/2026"), items, draft->getHeader(),
                                 Signature(), corrected.get(),
                                 QStringLiteral("Zwrot & <błąd> \"cen\""), QString(), nullptr);
    correction.setVendorIdent(QStringLiteral("V1"));
    correction.setPurchaserIdent(QStringLiteral("K1"));
    const QString file = print(correction, QStringLiteral("Korekta_300"));
    expectNothingLost(file, rtFrxInvoiceCorrection, 300, QStringLiteral("12,30"));
    const QString text = pdfText(file);
    // Both lists end on their last line; the zero line is 0.00 before and 10.00 after.
    EXPECT_EQ(text.count(QStringLiteral("Pozycja 300")), 2);
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Do dop.aty: +12,30 zł"))))
        << text.toStdString();
    // The template prints straight quotes of a text as Polish typographic ones.
    EXPECT_TRUE(text.contains(QStringLiteral("Zwrot & <błąd> „cen”")));
}

} // namespace

// A foreign-language invoice in a currency for which no rate was found for its date keeps a
// rate of 0: it prints in its own currency as stored, with no figure in złoty made up from
// that rate.
TEST_F(FamiliesBadInput, AForeignInvoiceWithoutARatePrintsNoZlotyFigure)
{
    for (int country : {0, 1, 2}) {
        SCOPED_TRACE(country);
        DocumentTypes types(31);
        types.country = country;
        types.gbType = 1;
        types.ieType = 0;
        IMainDocument *made = createMainDocument(&settings, types);
        ASSERT_TRUE(made);
        made->release();
        auto invoice = make<AForeignDocument>(types, QStringLiteral("7/03/2026"),
                                              {{"Brake pads", 2, 100, "23"}});
        ASSERT_TRUE(invoice);
        invoice->getItems()->getCurrency().setCode(QStringLiteral("CHF"));
        invoice->getItems()->getCurrency().setRate(0);
        invoice->getItems()->computeVatRates();
        const QString file = print(*invoice, QStringLiteral("Foreign_no_rate_%1").arg(country));
        const QString text = pdfText(file);
        for (const char *expected : {"Brake pads", "200,00", "46,00", "246,00"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
        EXPECT_TRUE(
            text.contains(country == 1 ? QStringLiteral("246,00 CHF") : QStringLiteral("(CHF)")))
            << text.toStdString();
        if (country == 1) {
            EXPECT_TRUE(text.contains(QStringLiteral("Ausstellungsdatum: "))) << "one colon";
            EXPECT_FALSE(text.contains(QStringLiteral("::")));
        }
        EXPECT_FALSE(text.contains(QStringLiteral("zł"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("PLN"))) << text.toStdString();
    }
}

// A stored correction whose corrected bill was deleted since: the correction is not loaded
// (it cannot print before and after without it); the user is told that the corrected
// document is missing, not the correction it opened.
TEST_F(FamiliesBadInput, ACorrectionOfADeletedDocumentIsRefusedNamingIt)
{
    auto bill = make<Bill>(DocumentTypes(4), QStringLiteral("9/03/2026"),
                           {{"Wymiana oleju", 1, 100, "23"}});
    ASSERT_TRUE(bill);
    ASSERT_TRUE(bill->save(false));
    DocumentTypes kind(4);
    kind.correctionKind = 1;
    DocumentItems *items = newDocumentItems();
    items->getDocumentTypes() = kind;
    IItem *item = items->newItem();
    item->setName(QStringLiteral("Wymiana oleju"));
    item->setQuantity(1);
    item->setNetUnitPrice(80);
    item->setVatRate(QStringLiteral("23"));
    items->add(item);
    items->renumber(true);
    BillCorrection correction(&settings, QStringLiteral("9/03/2026/KOR"), items, bill->getHeader(),
                              Signature(), bill.get(), QStringLiteral("Rabat"));
    items->release();
    ASSERT_TRUE(correction.save(false)) << logger.errors.join(u'\n').toStdString();
    for (const char *sql : {"DELETE FROM WYST_POZYCJE WHERE NR_FAKTURY = '9/03/2026'",
                            "DELETE FROM FAKTURY WHERE NR_FAKTURY = '9/03/2026'"})
        ASSERT_TRUE(exec(QString::fromUtf8(sql)).isEmpty()) << sql;

    messages.clear();
    std::unique_ptr<IMainDocument> loaded(createMainDocument(&settings, kind));
    EXPECT_FALSE(loaded->load(QStringLiteral("9/03/2026/KOR"), true));
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("Nie znaleziono dokumentu korygowanego.")});
}

// An RR invoice of a type its class has no totals for (the totals are 0 for it) would print
// its items over a sum of 0 to pay: the printout is refused, naming the number and the type.
TEST_F(FamiliesBadInput, AnRrInvoiceOfAnotherTypeIsRefusedNamingIt)
{
    installLegacyPrintouts();
    setCurrentPrintSettings(&settings);
    const struct
    {
        int type;
        bool legacy;
        bool printed;
    } cases[] = {{9, true, true},   {7, true, false},   {0, true, false},
                 {33, false, true}, {11, false, false}, {0, false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << (c.legacy ? " legacy" : ""));
        DocumentItems *items = newDocumentItems();
        items->getDocumentTypes().type = c.type;
        IItem *item = items->newItem();
        item->setName(QStringLiteral("Pszenica"));
        item->setUnit(QStringLiteral("kg"));
        item->setQuantity(1500);
        item->setNetUnitPrice(1);
        item->setVatRate(QStringLiteral("7"));
        items->add(item);
        items->renumber(true);
        items->computeVatRates();
        DocumentHeader header(false);
        header.setIssueDate(QDate(2026, 3, 15));
        header.setSaleDate(QDate(2026, 3, 15));
        std::unique_ptr<AMainDocument> rr;
        if (c.legacy)
            rr.reset(new InvoiceRRLegacy(false, QStringLiteral("RR/7/2026"), items,
                                         QStringLiteral("V1"), QStringLiteral("K1"), Signature(),
                                         header, QString()));
        else
            rr.reset(new InvoiceRR(&settings, QStringLiteral("RR/7/2026"), items,
                                   QStringLiteral("V1"), QStringLiteral("K1"), Signature(), header,
                                   QString()));
        items->release();
        messages.clear();
        const auto [ok, file] = rr->prepare(omPdfIntoDataFolder, pkSingle);
        EXPECT_EQ(ok, c.printed);
        EXPECT_EQ(QFile::exists(file), c.printed);
        if (c.printed) {
            EXPECT_TRUE(messages.texts().isEmpty());
            EXPECT_TRUE(pdfText(file).contains(QStringLiteral("Pszenica")));
        } else {
            ASSERT_EQ(messages.texts().size(), 1);
            EXPECT_TRUE(messages.texts().front().contains(
                QStringLiteral("Faktura RR RR/7/2026 ma rodzaj %1").arg(c.type)))
                << messages.texts().front().toStdString();
        }
    }
    setCurrentPrintSettings(nullptr);
}
