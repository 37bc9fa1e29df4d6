/*
 * Prints the document kinds with extremely long names and large amounts, then measures the
 * laid-out pages for text that wraps, leaves its box or the page, or covers other text. The
 * fixture builds a document, fills its items with the widest lines and prints it, after which
 * findings() turns the page model into a list of readable problems. An empty list is a pass.
 * Corrections are built from a document that was filled the same way, so the original must stay
 * alive until its correction has been checked.
 */
#include "DocumentFactoryFixture.h"

#include <Bill.h>
#include <BillCorrection.h>
#include <GoodsDelivery.h>
#include <Invoice.h>
#include <InvoiceAdvance.h>
#include <InvoiceCorrection.h>
#include <InvoiceEU.h>
#include <InvoiceEUCorrection.h>
#include <InvoiceExport.h>
#include <InvoiceGB.h>
#include <InvoiceIE.h>
#include <InvoiceRR.h>
#include <InvoiceRRCorrection.h>
#include <Order.h>
#include <Receipt.h>
#include <Rechnung.h>

#include <CurrencyF.h>
#include <Item.h>
#include <ReportPageModel.h>

#include <gtest/gtest.h>

#include <functional>

// Every document printout over the widest values a workshop really types: the page model must
// hold each value in its box, amounts and codes on one line, and no text over another.

namespace {

// A name of 1,000 Polish letters, which the name column may wrap.
QString longName()
{
    // The phrase has 20 characters with its final space, so 50 rounds give exactly 1000; the cut
    // at the end keeps that length if the phrase is ever changed.
    QString name;
    while (name.size() < 1000)
        name += QStringLiteral("Łożysko źródło żółć ");
    return name.left(1000);
}

struct WideLine
{
    QString name;
    double quantity;
    double netUnit;
    const char *unit;
    const char *pkwiu;
};

// Gross 9 999 999,99 on the first row, the smallest price, a three-decimal and a
// five-digit quantity, a 10-character unit and a PKWiU code.
std::vector<WideLine> widestLines()
{
    // The first net price is chosen for its gross: 8130081.29 × 1.23 = 9999999.9867, which rounds
    // to 9999999.99. The third row comes to 99999 × 0.01 = 999.99 net, a modest amount with a wide
    // quantity.
    return {{longName(), 1, 8130081.29, "opakowanie", "29.32.30.0"},
            {QStringLiteral("Podkładka"), 0.125, 0.0001, "kilogramów", "25.94.11.0"},
            {QStringLiteral("Olej silnikowy"), 99999, 0.01, "litr", "19.20.29.0"}};
}

// Each item is filled in completely before it is added to the list. The numbering and the VAT
// rates follow when all rows are in, and the gross total is read last, so that the amount left to
// pay covers the whole document.
void fillWidest(ADocumentItems *items)
{
    items->setDefaultVatRate(QStringLiteral("23"));
    for (const WideLine &line : widestLines()) {
        IItem *item = items->newItem();
        item->setName(line.name);
        item->setUnit(QString::fromUtf8(line.unit));
        item->setPkwiu(QString::fromUtf8(line.pkwiu));
        item->setQuantity(line.quantity);
        item->setNetUnitPrice(line.netUnit);
        item->setVatRate(QStringLiteral("23"));
        items->add(item);
    }
    items->renumber(true);
    items->computeVatRates();
    items->setLeftToPay(items->getGrossTotal(false));
}

// Objects whose values must stand on one line: the cells of the item table but the name and
// the description, the totals and the labels beside the values.
bool holdsOneLine(const QString &name)
{
    // This exception has to come first: a table cell whose name starts with "edt" but contains
    // "Nazwa" may wrap, and the prefix test below would claim it.
    if (name.contains(QStringLiteral("Nazwa"), Qt::CaseInsensitive)
        || name.contains(QStringLiteral("Opis"), Qt::CaseInsensitive))
        return false;
    if (name.startsWith(QStringLiteral("edt")) || name.startsWith(QStringLiteral("MemoPln"))
        || name.startsWith(QStringLiteral("LabelPln")))
        return true;
    // These names are compared in full, so an object that merely starts the same way is not held
    // to one line.
    for (const char *one :
         {"MemoSummaryNetto", "MemoSummaryVat", "MemoSummaryGross", "MemoSummaryValue",
          "LabelSummaryValue", "LabelTaxExemption", "LabelDataWystawienia", "MemoDataWystawienia",
          "lblBankAccount", "MemoWTym", "LabelInWords"})
        if (name == QLatin1String(one))
            return true;
    return false;
}

// The boxes the text of an item covers on its page.
std::vector<QRectF> inkBoxes(const PlacedItem &item)
{
    // The run and line positions are relative to the item, so the item's corner is added to get
    // page coordinates. Runs of blanks are left out, since they print nothing and may lie over
    // other text.
    std::vector<QRectF> boxes;
    for (const TextLine &line : item.lines)
        for (const TextRun &run : line.runs)
            if (!run.text.trimmed().isEmpty())
                boxes.emplace_back(item.rect.left() + run.x, item.rect.top() + line.top, run.width,
                                   line.height);
    return boxes;
}

// What is wrong on the pages, one finding a line.
QStringList findings(const PageModel &pages)
{
    QStringList found;
    for (int p = 0; p < pages.pageCount(); ++p) {
        std::vector<const PlacedItem *> texts;
        for (const PlacedItem &item : pages.pages[size_t(p)].items) {
            // Items without text are left out of the overlap test as well, because only the items
            // that pass here are collected in texts.
            if (item.kind != PlacedKind::Text || item.plainText.trimmed().isEmpty())
                continue;
            texts.push_back(&item);
            const QString where = QStringLiteral("page %1 %2 \"%3\"")
                                      .arg(p + 1)
                                      .arg(item.name, item.plainText.left(40));
            // Line breaks in the text itself are allowed: "a" and "b" with a break between them
            // may take two lines, and a third line means that something wrapped.
            if (holdsOneLine(item.name) && item.lines.size() > 1 && !item.plainText.contains(u'\n'))
                found << where + QStringLiteral(" wraps");
            else if (holdsOneLine(item.name)
                     && int(item.lines.size()) > item.plainText.count(u'\n') + 1)
                found << where + QStringLiteral(" wraps");
            for (const TextLine &line : item.lines) {
                // A line's leading may pass its box by a point without touching what is below
                // (the overlap check catches that); a line more than that is cut or overprinted.
                if (line.top + line.height > item.rect.height() + 1.5)
                    found << where + QStringLiteral(" runs below its box");
                // Half a unit of tolerance absorbs rounding in the text widths. A blank run may
                // stick out, as nothing visible is lost.
                for (const TextRun &run : line.runs)
                    if (run.x + run.width > item.rect.width() + 0.5
                        && !run.text.trimmed().isEmpty())
                        found << where + QStringLiteral(" runs past its box");
                // One faulty line is enough to report the item, so its remaining lines are
                // skipped; otherwise a 1000-character name could fill the whole report.
                if (!found.isEmpty() && found.last().startsWith(where))
                    break;
            }
            // A page without a size cannot be checked. The item is shrunk by half a unit on each
            // side so that one lying exactly on the edge is not reported.
            const QRectF page(QPointF(0, 0), pages.pages[size_t(p)].size);
            if (!page.isEmpty() && !page.contains(item.rect.adjusted(0.5, 0.5, -0.5, -0.5)))
                found << where + QStringLiteral(" leaves the page");
        }
        for (size_t a = 0; a < texts.size(); ++a) {
            const std::vector<QRectF> first = inkBoxes(*texts[a]);
            // Starts after a, so each pair is compared once and no item with itself.
            for (size_t b = a + 1; b < texts.size(); ++b) {
                bool overlap = false;
                for (const QRectF &x : first) {
                    for (const QRectF &y : inkBoxes(*texts[b])) {
                        const QRectF common = x.intersected(y);
                        // The common area must exceed 0.75 in both directions, which lets
                        // neighbouring boxes touch or overlap by a hair. A shared strip 50 wide
                        // and 0.5 high, for example, is not reported.
                        if (common.width() > 0.75 && common.height() > 0.75)
                            overlap = true;
                    }
                }
                if (overlap)
                    found << QStringLiteral("page %1 %2 \"%3\" over %4 \"%5\"")
                                 .arg(p + 1)
                                 .arg(texts[a]->name, texts[a]->plainText.left(30), texts[b]->name,
                                      texts[b]->plainText.left(30));
            }
        }
    }
    return found;
}

// Adds builders for widest documents and their corrections to the shared printing fixture, along
// with the check that prints one and examines its pages.
class WidestValues : public KindPrintoutTest
{
public:
    template<class T>
    std::unique_ptr<T> widest(DocumentTypes types, const QString &number)
    {
        // The document is made with no lines and filled afterwards. If it cannot be made, the null
        // pointer is passed on and the caller has to test it.
        auto document = make<T>(types, number, {});
        if (document) {
            fillWidest(document->getItems());
            document->getSignature().setComment(
                QStringLiteral("Pojazd odebrany po naprawie; gwarancja 12 miesięcy."));
        }
        return document;
    }

    // A correction of the document with the widest values after it.
    template<class C, class... Extra>
    std::unique_ptr<C> correctionOf(IMainDocument *corrected, int correctionKind, Extra &&...extra)
    {
        const DocumentTypes &before = corrected->getItems()->getDocumentTypes();
        DocumentItems *list = newDocumentItems();
        // The types are copied from the corrected document before filling, and getDocumentTypes()
        // gives a reference, so the two correction fields are set on the new list and the original
        // keeps its own.
        list->getDocumentTypes() = before;
        list->getDocumentTypes().correctionKind = correctionKind;
        list->getDocumentTypes().correctionSubtype = 2;
        fillWidest(list);
        // Fewer of the first line: the difference is a large amount to return.
        IItem *first = list->first();
        // The quantity drops from 1 to 0.5, so half of 8130081.29 net, about 4.07 million, goes
        // back. The change is made between edit() and post().
        first->edit();
        first->setQuantity(0.5);
        first->post();
        // The numbering and VAT rates from fillWidest() were worked out with the old quantity, so
        // both are computed again.
        list->renumber(true);
        list->computeVatRates();
        DocumentHeader header(false);
        header.setIssueDate(QDate(2026, 3, 15));
        header.setSaleDate(QDate(2026, 3, 15));
        header.setPaymentDate(QDate(2026, 3, 29));
        header.setPaymentForm(QStringLiteral("przelew"));
        header.setPlaceOfIssue(QStringLiteral("Łódź"));
        // Kinds of correction differ in the last constructor arguments; whatever the caller adds
        // after the correction kind is forwarded there.
        auto document = std::make_unique<C>(
            &settings, QStringLiteral("K/12345/03/2026"), list, header, Signature(), corrected,
            QStringLiteral("Zwrot części towaru"), std::forward<Extra>(extra)...);
        // Gives up this function's own hold on the list, and only after the document has been
        // built with it.
        list->release();
        return document;
    }

    // Prints the document and reports all findings together in one failure. The assertion on the
    // page count leaves only this function, so the kinds that follow are still checked, and the
    // trace puts the kind's name beside each failure.
    void check(IMainDocument &document, int templateNumber, const char *name)
    {
        SCOPED_TRACE(name);
        print(document, QStringLiteral("Najszersze_%1").arg(QString::fromLatin1(name)));
        const PageModel &laid = pages(templateNumber);
        // Without this check a printout that produced no pages would have no findings and would
        // pass.
        ASSERT_GT(laid.pageCount(), 0) << "template " << templateNumber << " printed nothing";
        const QStringList found = findings(laid);
        EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
    }
};

TEST_F(WidestValues, EveryDocumentPrintoutHoldsItsValues)
{
    const QString number = QStringLiteral("FV/12345/03/2026");
    struct Kind
    {
        const char *name;
        int templateNumber;
        std::function<std::unique_ptr<IMainDocument>(WidestValues &)> make;
    };
    // Returns a function that builds the document later, when the loop reaches it. The values are
    // captured by copy, so it does not depend on the variables of this call. The class is chosen
    // at run time from the types: type 31 with country 0, 1 or 2 is checked against the GB,
    // Rechnung and IE templates.
    const auto plain = [number](int type, int country = 0) {
        return [number, type, country](WidestValues &t) -> std::unique_ptr<IMainDocument> {
            DocumentTypes types(type);
            types.country = country;
            return t.widest<AMainDocument>(types, number);
        };
    };
    // In euro at a rate with four decimals, the gross is 41 209 958,96 zł in the złoty band.
    const auto inEuro = [number](int country) {
        return [number, country](WidestValues &t) -> std::unique_ptr<IMainDocument> {
            DocumentTypes types(31);
            types.country = country;
            types.gbType = 1;
            auto document = t.widest<AMainDocument>(types, number);
            if (document) {
                // The currency belongs to the item list and is changed through a reference, so the
                // code, rate and table apply to the document that is returned.
                CurrencyF &currency = document->getItems()->getCurrency();
                currency.setCode(QStringLiteral("EUR"));
                currency.setRate(4.1211);
                currency.setTable(QStringLiteral("241/A/NBP/2026"));
                currency.setTableDate(QStringLiteral("2026-12-11"));
            }
            return document;
        };
    };
    const std::vector<Kind> kinds = {
        {"Faktura", rtFrxInvoice, plain(0)},
        {"Eksport", rtFrxInvoiceExport, plain(12)},
        {"RR", rtFrxInvoiceRR, plain(32)},
        {"Unijna", rtFrxInvoiceEU, plain(8)},
        {"Zaliczkowa", rtFrxInvoiceAdvance, plain(34)},
        {"GB", rtInvoiceGB, plain(31, 0)},
        {"Rechnung", rtRechnung, plain(31, 1)},
        {"IE", rtInvoiceIE, plain(31, 2)},
        {"GB_EUR", rtInvoiceGB, inEuro(0)},
        {"Rechnung_EUR", rtRechnung, inEuro(1)},
        {"IE_EUR", rtInvoiceIE, inEuro(2)},
        {"Paragon", rtFrxReceipt, plain(7)},
        {"Rachunek", rtFrxBill, plain(4)},
        {"WZ", rtFrxGoodsDelivery, plain(16)},
        {"Zlecenie", rtFrxOrder, plain(13)},
    };
    for (const Kind &kind : kinds) {
        std::unique_ptr<IMainDocument> document = kind.make(*this);
        // The document is dereferenced on the next line, so a kind that cannot be made ends the
        // test here and its name is given.
        ASSERT_TRUE(document) << kind.name;
        check(*document, kind.templateNumber, kind.name);
    }

    auto invoice = widest<Invoice>(DocumentTypes(0), QStringLiteral("F/12345/03/2026"));
    // The empty string and the null pointer are the extra constructor arguments that the invoice
    // corrections take; the bill and RR corrections below are built without them.
    auto correction = correctionOf<InvoiceCorrection>(invoice.get(), 1, QString(), nullptr);
    check(*correction, rtFrxInvoiceCorrection, "Korekta");

    auto eu = widest<InvoiceEU>(DocumentTypes(8), QStringLiteral("EU/12345/03/2026"));
    auto euCorrection = correctionOf<InvoiceEUCorrection>(eu.get(), 1, QString(), nullptr);
    check(*euCorrection, rtFrxInvoiceEUCorrection, "KorektaUnijna");

    auto bill = widest<Bill>(DocumentTypes(4), QStringLiteral("R/12345/03/2026"));
    auto billCorrection = correctionOf<BillCorrection>(bill.get(), 1);
    check(*billCorrection, rtFrxBillCorrection, "KorektaRachunku");

    auto rr = widest<InvoiceRR>(DocumentTypes(32), QStringLiteral("RR/12345/03/2026"));
    auto rrCorrection = correctionOf<InvoiceRRCorrection>(rr.get(), 3);
    check(*rrCorrection, rtFrxInvoiceRRCorrection, "KorektaRR");
}

} // namespace
