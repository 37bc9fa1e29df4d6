/*
 * Builds the print templates of the document kinds derived from the invoice. Each kind starts from
 * an invoice template made by invoiceLayout(), then removes, renames, moves and adds bands and
 * memos by name. Choices that depend on the document's data wait for a hook that wrapLayout() puts
 * around the invoice template's own layout step; aliases give objects their invoice names while
 * that step runs. The British, Irish and German kinds go through foreignLayout() first. Order
 * matters throughout, because each edit must use the name an object has at that moment.
 */
#include "DocumentKindTemplates.h"

#include "ReportComponent.h"
#include "ReportTemplates.h"
#include "TFormReports.h"

#include <PrintoutNames.h>
#include <ReportExpression.h>

#include <QColor>

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

namespace pn = PrintoutNames;

namespace {

// Content width of an A4 page between 10 mm margins.
const double W = a4WidthUnits - 20 * reportUnitsPerMm;
const QColor greyText(0x55, 0x5B, 0x63);
const QColor ruleColour(0xB0, 0xB6, 0xBE);
const QString moneyFormat = QStringLiteral("#,##0.00");

// Sets size, weight and colour only; the other ReportFont fields keep their own defaults.
ReportFont font(double size, bool bold = false, const QColor &colour = Qt::black)
{
    ReportFont f;
    f.pointSize = size;
    f.bold = bold;
    f.color = colour;
    return f;
}

// Names are compared without regard to case, so "lblkwotavat" and "lblKwotaVAT" count as one.
// bandOf(), insertBandAfter() and the two remove functions all follow this rule.
bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Compares whole names, so listing "MemoPaid" does not take "MemoPaidAndLeft" with it. The names
// are plain ASCII literals, which is why a Latin-1 conversion is enough.
bool listed(const QString &name, std::initializer_list<const char *> names)
{
    return std::any_of(names.begin(), names.end(),
                       [&](const char *n) { return sameName(name, QString::fromLatin1(n)); });
}

// Goes through every band, because the name does not tell which band holds the object; a name that
// is not found is passed over. Erasing shifts the objects that stay, so a pointer from
// findObject() must not be used after this call. Callers copy the position they need first, as
// replaceHeaderDates() does with the old top edge. Band pointers stay usable, since the list of
// bands is not touched.
void removeObjects(ReportTemplateModel &model, std::initializer_list<const char *> names)
{
    for (ReportBand &band : model.bands) {
        auto &objects = band.objects;
        objects.erase(std::remove_if(objects.begin(), objects.end(),
                                     [&](const ReportObject &o) { return listed(o.name, names); }),
                      objects.end());
    }
}

// Drops a listed band with all objects in it, so these need no separate removal. The remaining
// bands shift in the list, and a band pointer taken before the call has to be looked up again.
void removeBands(ReportTemplateModel &model, std::initializer_list<const char *> names)
{
    auto &bands = model.bands;
    bands.erase(std::remove_if(bands.begin(), bands.end(),
                               [&](const ReportBand &b) { return listed(b.name, names); }),
                bands.end());
}

// Does nothing when the object does not exist. This lets the edits run on the empty template that
// invoiceLayout() falls back to, but it also makes a misspelt name silent.
void setText(ReportTemplateModel &model, const QString &name, const QString &text)
{
    if (ReportObject *o = model.findObject(name))
        o->text = text;
}

// Serves objects and bands alike. The name is tried as an object first and as a band only when no
// object has it, so a band that shares its name with an object could not be reached. A name that
// is neither is ignored.
void setShown(ReportTemplateModel &model, const QString &name, bool visible)
{
    if (ReportObject *o = model.findObject(name))
        o->visible = visible;
    else if (ReportBand *b = model.findBand(name))
        b->visible = visible;
}

// Looks names up in the same order as setShown(). It reports the object's own flag without asking
// whether its band is shown. An unknown name gives false, so to a hook a removed column counts as
// a hidden one.
bool isShown(const ReportTemplateModel &model, const QString &name)
{
    if (const ReportObject *o = model.findObject(name))
        return o->visible;
    const ReportBand *b = model.findBand(name);
    return b && b->visible;
}

// Changes the name only; text, position and visibility stay. Later lookups must use the new name.
void rename(ReportTemplateModel &model, const QString &from, const QString &to)
{
    if (ReportObject *o = model.findObject(from))
        o->name = to;
}

// Evaluates the name as an expression with the model as its context. The trim makes a value of
// blanks count as empty, which the isEmpty() tests in the order and export hooks depend on.
QString variableText(const ReportTemplateModel &model, const QString &name)
{
    ExpressionContext context;
    context.model = &model;
    return displayText(evaluateExpression(name, context), QString()).trimmed();
}

// The pointer leads into model.bands and holds until a band is added or removed; changes to the
// objects inside do not disturb it. Null means that no band has the object, and the callers then
// skip their step.
ReportBand *bandOf(ReportTemplateModel &model, const QString &objectName)
{
    for (ReportBand &band : model.bands) {
        for (const ReportObject &o : band.objects) {
            if (sameName(o.name, objectName))
                return &band;
        }
    }
    return nullptr;
}

// The memo is built apart and then copied into the band. The returned reference is to the band's
// copy, so a flag such as stretch or visible has to be set on it to reach the template.
ReportObject &addMemo(ReportBand &band, const QString &name, const QRectF &rect,
                      const QString &text, const ReportFont &f = font(8.5),
                      Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop)
{
    ReportObject o;
    o.kind = ReportObjectKind::Memo;
    o.name = name;
    o.rect = rect;
    o.text = text;
    o.font = f;
    o.alignment = alignment;
    band.objects.push_back(o);
    return band.objects.back();
}

// The band belongs to no model until insertBandAfter() moves it into one, so it is filled before
// that.
ReportBand newBand(ReportBandKind kind, const QString &name, double height)
{
    ReportBand band;
    band.kind = kind;
    band.name = name;
    band.height = height;
    return band;
}

// Puts the band directly behind the named one, or at the end when that name is missing. Bands
// inserted behind the same name therefore stand in reverse order of the calls. On the Rechnung the
// payment block goes behind ReportSummary first, and the later ReportRechnungSummary then lands
// between the two. Inserting may move the whole list, so band pointers taken earlier no longer
// hold.
void insertBandAfter(ReportTemplateModel &model, const QString &after, ReportBand band)
{
    auto it = std::find_if(model.bands.begin(), model.bands.end(),
                           [&](const ReportBand &b) { return sameName(b.name, after); });
    model.bands.insert(it == model.bands.end() ? it : it + 1, std::move(band));
}

// Objects a kind names its own way that the invoice layout places under its own names.
using Aliases = std::vector<std::pair<QString, QString>>;

// The script steps of a kind around the invoice layout's own: `before` runs first, then the
// invoice layout's step sees the aliased objects under its names, and `after` runs last with
// the kind's names back in place (the pages carry the kind's names).
void wrapLayout(ReportTemplateModel &model, ReportLayoutHook before, ReportLayoutHook after,
                Aliases aliases = {})
{
    // The old hook is copied out before model.beforeLayout is replaced; without the copy the new
    // hook would end up calling itself. Everything is captured by value, because the hook is run
    // long after this function has returned.
    ReportLayoutHook base = model.beforeLayout;
    model.beforeLayout = [base, before, after, aliases](ReportTemplateModel &copy) {
        if (before)
            before(copy);
        // On the goods delivery note, lblWartosc becomes lblWartoscBrutto here, the invoice step
        // sees it as its gross value column, and the second loop makes it lblWartosc again. An
        // alias whose object was removed does nothing in either loop. No other object may carry
        // the invoice name meanwhile, or the way back could rename the wrong one.
        for (const auto &[own, baseName] : aliases)
            rename(copy, own, baseName);
        if (base)
            base(copy);
        for (const auto &[own, baseName] : aliases)
            rename(copy, baseName, own);
        // Comes last, so that what it hides stays hidden whatever the invoice step has decided.
        if (after)
            after(copy);
    };
}

// The invoice's layout under another name, without the invoice's transfer order and
// balance line.
std::unique_ptr<ReportComponent> invoiceLayout(const QString &name, const QString &title,
                                               const QString &heading)
{
    std::unique_ptr<ReportComponent> component = buildReportTemplate(rtFrxInvoice);
    // An empty component stands in for a failed build. Callers can then use the pointer without a
    // test, and their edits by name find nothing to change.
    if (!component)
        component = std::make_unique<ReportComponent>();
    ReportTemplateModel &model = component->model;
    model.name = name;
    model.title = title;
    // This also frees the name Child1, which the EU and export layouts use again for their
    // reverse-charge band.
    removeBands(model, {"Child1"});
    removeObjects(model, {"lblBalance", "mBalanceDate", "lblBalanceIs", "mBalanceAmount"});
    setText(model, pn::Memo6, heading);
    return component;
}

// The header block's three dates replaced by the kind's own captions and values.
void replaceHeaderDates(ReportTemplateModel &model, const QString &captions, const QString &values,
                        double captionWidth)
{
    // The new memos go into the band that held MemoHeaderDates. Without that object the header is
    // left alone, so a second call on the same model changes nothing: the first one gave the value
    // memo another name.
    ReportBand *title = bandOf(model, pn::MemoHeaderDates);
    if (!title)
        return;
    const ReportObject *old = model.findObject(pn::MemoHeaderDates);
    // The top edge is copied before removeObjects() takes the old memo away. Captions and values
    // share 480 units: a caption width of 150 leaves 330 for the values. Each side is a single
    // text with line breaks, so a caption stays level with its value only while no line above it
    // wraps.
    const double top = old ? old->rect.top() : 94;
    removeObjects(model, {"LabelHeaderDates", "MemoHeaderDates"});
    addMemo(*title, QStringLiteral("LabelHeaderDates"), {0, top, captionWidth, 44}, captions,
            font(8, false, greyText))
        .stretch
        = true;
    addMemo(*title, QStringLiteral("MemoKindHeaderDates"),
            {captionWidth, top, 480 - captionWidth, 44}, values, font(8, true))
        .stretch
        = true;
}

// The header dates as rows of a caption and a value each (captions that take two lines).
void replaceHeaderRows(ReportTemplateModel &model,
                       std::initializer_list<std::pair<QString, QString>> rows, double captionWidth,
                       double rowHeight)
{
    ReportBand *title = bandOf(model, pn::MemoHeaderDates);
    if (!title)
        return;
    const ReportObject *old = model.findObject(pn::MemoHeaderDates);
    // Rows begin 4 units above the old dates. If those stood at 94, the three rows of 26 on the EU
    // invoice start at 90, 116 and 142; the collection memo then moves to 168, and the band
    // becomes at least 184 high.
    double top = old ? old->rect.top() - 4 : 90;
    removeObjects(model, {"LabelHeaderDates", "MemoHeaderDates"});
    int row = 0;
    // A memo pair per row keeps each value level with its own caption even when the caption takes
    // two lines. The counter starts at 1 and is shared by the pair: LabelHeaderDates1 goes with
    // MemoHeaderDates1.
    for (const auto &[caption, value] : rows) {
        addMemo(*title, QStringLiteral("LabelHeaderDates%1").arg(++row),
                {0, top, captionWidth, rowHeight}, caption, font(7.5, false, greyText));
        addMemo(*title, QStringLiteral("MemoHeaderDates%1").arg(row),
                {captionWidth, top, 480 - captionWidth, rowHeight}, value, font(8, true));
        top += rowHeight;
    }
    if (ReportObject *collection = model.findObject(pn::MemoDatePrintCollection))
        collection->rect.moveTop(top);
    // The band may grow but never shrinks, so whatever else it holds keeps its room.
    title->height = std::max(title->height, top + 16);
}

// Smaller captions for the two-language column heading.
void smallColumnCaptions(ReportTemplateModel &model, double points)
{
    // A caption without a font of its own is passed over, since it has no size to change.
    if (ReportBand *header = model.findBand(QStringLiteral("DataHeaderItems"))) {
        for (ReportObject &o : header->objects) {
            if (o.font)
                o.font->pointSize = points;
        }
    }
}

// The names are ASCII, but the captions hold Polish and German letters in UTF-8, so the two need
// different conversions. Read as Latin-1, "Ilość" would show two wrong characters for each
// accented letter.
void setColumnLabels(ReportTemplateModel &model,
                     std::initializer_list<std::pair<const char *, const char *>> labels)
{
    for (const auto &[name, text] : labels)
        setText(model, QString::fromLatin1(name), QString::fromUtf8(text));
}

void setWidth(ReportTemplateModel &model, const QString &name, double width)
{
    if (ReportObject *o = model.findObject(name))
        o->rect.setWidth(width);
}

// Sets the flag on the heading objects given; the cells below them are not touched here.
void setColumnsShown(ReportTemplateModel &model,
                     std::initializer_list<std::pair<const char *, bool>> columns)
{
    for (const auto &[name, shown] : columns)
        setShown(model, QString::fromLatin1(name), shown);
}

// A taller column heading for two-line (bilingual) captions.
void tallColumnHeading(ReportTemplateModel &model, double height)
{
    // The band is 6 units higher than its captions: 40 on the EU invoice gives a band of 46, and
    // 50 on the export invoice one of 56.
    if (ReportBand *header = model.findBand(QStringLiteral("DataHeaderItems"))) {
        header->height = height + 6;
        for (ReportObject &o : header->objects)
            o.rect.setHeight(height);
    }
}

// Label and value lines added under the summary: each pair on its own row.
struct SummaryLine
{
    const char *labelName;
    QString label;
    const char *valueName;
    QString value;
    bool visible = true;
};

// A line takes 17 units after a margin of 2, so two lines sit at 2 and 19 in a band of 4 + 17 * 2
// = 38. The value gets the width that the label leaves, and both it and the band may stretch for a
// longer text.
void addSummaryLines(ReportTemplateModel &model, const QString &bandName,
                     const std::vector<SummaryLine> &lines, double labelWidth = 210)
{
    ReportBand band = newBand(ReportBandKind::Summary, bandName, 4 + 17 * double(lines.size()));
    band.stretch = true;
    double top = 2;
    for (const SummaryLine &line : lines) {
        ReportObject &label
            = addMemo(band, QString::fromLatin1(line.labelName), {0, top, labelWidth, 16},
                      line.label, font(8.5, false, greyText));
        // Label and value take the same flag, so neither stands alone.
        label.visible = line.visible;
        ReportObject &value = addMemo(band, QString::fromLatin1(line.valueName),
                                      {labelWidth, top, W - labelWidth, 16}, line.value);
        value.visible = line.visible;
        value.stretch = true;
        top += 17;
    }
    insertBandAfter(model, pn::ReportSummary, std::move(band));
}

// ---- FrxBill ------------------------------------------------------------------------------

std::unique_ptr<ReportComponent> billTemplate()
{
    auto component = invoiceLayout(QStringLiteral("FrxBill"), QStringLiteral("Rachunek"),
                                   QStringLiteral("Faktura"));
    ReportTemplateModel &model = component->model;
    // A bill has no VAT: no rate summary, gross amounts only.
    removeBands(model, {"DataStawkiVat"});
    setColumnLabels(model,
                    {{"lblCenaBrutto", "Cena jednostkowa"}, {"lblWartoscBrutto", "Wartość"}});
    setWidth(model, pn::lblCenaBrutto, 96);
    // The net and VAT columns are hidden, not removed, so they can still be found by name in the
    // layout step.
    setColumnsShown(model, {{"lblCenaNetto", false},
                            {"lblWartoscNetto", false},
                            {"lblVAT", false},
                            {"lblKwotaVAT", false},
                            {"lblCenaBrutto", true},
                            {"lblWartoscBrutto", true}});
    setText(model, QStringLiteral("MemoCurrencyTitle"),
            QStringLiteral("Kwota po przeliczeniu (PLN)"));
    setText(model, pn::LabelPaidAndLeft, QStringLiteral("Wpłacono/Pozostało:"));
    wrapLayout(
        model,
        [](ReportTemplateModel &copy) {
            // Bill::prepare() sets this variable from billHeading: any value but 0 makes it true
            // and prints "Rachunek", 0 prints "Faktura". The choice is made in the hook because it
            // belongs to the single document, while the template is built without one.
            const bool bill = isTruthy(copy.variable(QStringLiteral("bNapisFaktura")));
            setText(copy, pn::Memo6, bill ? QStringLiteral("Rachunek") : QStringLiteral("Faktura"));
        },
        nullptr);
    return component;
}

// ---- FrxReceipt ---------------------------------------------------------------------------

std::unique_ptr<ReportComponent> receiptTemplate()
{
    // The buyer's blocks and several columns are removed, not hidden, so no later call of
    // setShown() can bring them back.
    auto component = invoiceLayout(QStringLiteral("FrxReceipt"), QStringLiteral("Paragon"),
                                   QStringLiteral("Paragon"));
    ReportTemplateModel &model = component->model;
    // The seller only: a receipt names its customer by the NIP line at most.
    removeObjects(model,
                  {"MemoPurchaserTitle", "MemoPurchaserBoldData", "MemoPurchaserData",
                   "MemoRecipientTitle", "MemoRecipientBoldData", "MemoRecipientData", "lblPKWiU",
                   "lblRabat", "lblNettoPrzedRabatem", "lblCenaBrutto", "MemoSignaturePurchaser",
                   "MemoSignaturePurchaserSub", "MemoDataOdbioru"});
    setColumnsShown(model, {{"lblKwotaVAT", true}});
    if (ReportBand *title = bandOf(model, pn::MemoHeaderDates)) {
        const ReportObject *old = model.findObject(pn::MemoHeaderDates);
        // Read before the old memo is removed. The four rows take 14 units each: from 94 they
        // start at 94, 108, 122 and 136.
        const double top = old ? old->rect.top() : 94;
        removeObjects(model, {"LabelHeaderDates", "MemoHeaderDates"});
        const struct
        {
            const char *label;
            const char *caption;
            const char *memo;
        } rows[] = {{"LabelDataWystawienia", "Data wystawienia:", "MemoDataWystawienia"},
                    {"LabelDataDostawy", "Data sprzedaży:", "MemoDataDostawy"},
                    {"LabelFormaPlatnosci", "Sposób zapłaty:", "MemoFormaPlatnosci"},
                    {"LabelNip", "NIP Nabywcy:", "MemoNip"}};
        double y = top;
        for (const auto &row : rows) {
            ReportObject &label = addMemo(*title, QString::fromLatin1(row.label), {0, y, 130, 14},
                                          QString::fromUtf8(row.caption), font(8, false, greyText));
            ReportObject &memo = addMemo(*title, QString::fromLatin1(row.memo), {130, y, 350, 14},
                                         QString(), font(8, true));
            if (sameName(label.name, QStringLiteral("LabelNip"))) {
                label.visible = false;
                memo.visible = false;
            }
            y += 14;
        }
    }
    return component;
}

// ---- FrxOrder -----------------------------------------------------------------------------

std::unique_ptr<ReportComponent> orderTemplate()
{
    auto component = invoiceLayout(QStringLiteral("FrxOrder"), QStringLiteral("Zlecenie"),
                                   QStringLiteral("Zlecenie"));
    ReportTemplateModel &model = component->model;
    // An order lists gross prices and values; it has no VAT summary.
    removeBands(model, {"DataStawkiVat", "ReportCurrency"});
    setColumnsShown(model, {{"lblWartoscNetto", false},
                            {"lblKwotaVAT", false},
                            {"lblCenaBrutto", true},
                            {"lblRabat", false}});
    if (ReportBand *title = bandOf(model, pn::MemoHeaderDates)) {
        const ReportObject *old = model.findObject(pn::MemoHeaderDates);
        // The top edge has to be copied here, because the next statement deletes the memo it comes
        // from.
        const double top = old ? old->rect.top() : 94;
        removeObjects(model, {"LabelHeaderDates", "MemoHeaderDates"});
        // The label is one line at 8 points: narrower, it wraps under the parties.
        addMemo(*title, QStringLiteral("LabelDataWystawienia"), {0, top, 175, 14},
                QStringLiteral("Data i miejsce wystawienia:"), font(8, false, greyText));
        addMemo(*title, QStringLiteral("MemoDataWystawienia"), {175, top, 305, 14}, QString(),
                font(8, true));
        // The second row stands 15 units below the first and starts hidden, label and value alike.
        // Nothing in this template shows it, so the code that fills the printout has to switch on
        // both.
        ReportObject &label = addMemo(*title, QStringLiteral("MemoHeaderRegistrationNumber"),
                                      {0, top + 15, 175, 14}, QStringLiteral("Numer fabryczny:"),
                                      font(8, false, greyText));
        label.visible = false;
        ReportObject &value = addMemo(*title, QStringLiteral("MemoHeaderRegistrationNumberValue"),
                                      {175, top + 15, 305, 14}, QString(), font(8, true));
        value.visible = false;
    }
    setText(model, pn::LabelOrder, QStringLiteral("Numer zamówienia:"));
    wrapLayout(
        model,
        [](ReportTemplateModel &copy) {
            // The order's title goes before the number line.
            const QString title = variableText(copy, QStringLiteral("sTitle"));
            // With "Naprawa" in sTitle and the number text "5/2" the line reads "Naprawa 5/2". An
            // empty title, or one of blanks only, leaves the number as it is, without a leading
            // space.
            if (ReportObject *number = copy.findObject(pn::MemoNumber); number && !title.isEmpty())
                number->text = title + QLatin1Char(' ') + number->text;
        },
        nullptr);
    return component;
}

// ---- FrxGoodsDelivery ---------------------------------------------------------------------

std::unique_ptr<ReportComponent> goodsDeliveryTemplate()
{
    // The heading is a variable in brackets instead of fixed text, so one template serves notes
    // with different headings.
    auto component
        = invoiceLayout(QStringLiteral("FrxGoodsDelivery"), QStringLiteral("Wydanie towaru"),
                        QStringLiteral("[sNaglowek1]"));
    ReportTemplateModel &model = component->model;
    // A goods-issue note lists what leaves the store; no payment block, no VAT.
    removeBands(model, {"DataStawkiVat", "ReportCurrency", "ReportQrCodes"});
    removeObjects(model,
                  {"LabelSummaryValue", "MemoSummaryValue", "LabelInWords", "MemoSummaryInWordsPl",
                   "LabelPaidAndLeft", "MemoPaidAndLeft", "lblBankAccount", "mBankAccount1",
                   "mBankAccount2", "MemoPaid", "LabelTaxExemption", "MemoTaxExemption", "lblPKWiU",
                   "lblRabat", "lblNettoPrzedRabatem"});
    removeObjects(model, {"MemoNaglowek", "MemoPodtyp", "MemoDatePrintCollection"});
    // The gross value column gets a name of its own, and the alias at the end of this function
    // lends it the invoice name while the invoice step runs. The captions and flags below already
    // say lblWartosc, so this line has to stay in front of them.
    rename(model, QStringLiteral("lblWartoscBrutto"), QStringLiteral("lblWartosc"));
    setWidth(model, QStringLiteral("lblLp"), 44);
    setColumnLabels(model, {{"lblLp", "Numer"},
                            {"lblNazwa", "Nazwa towaru"},
                            {"lblCenaNetto", "Cena jedn. netto"},
                            {"lblCenaBrutto", "Cena jedn. brutto"},
                            {"lblWartosc", "Wartość"}});
    setColumnsShown(model, {{"lblWartoscNetto", false},
                            {"lblVAT", false},
                            {"lblKwotaVAT", false},
                            {"lblWartosc", false}});
    if (ReportBand *title = bandOf(model, pn::MemoNumber)) {
        // Cannot be null, as bandOf() found the band by this very object. The number gives up 150
        // units on its left to Memo2, and 150 + 330 again makes the 480 that replaceHeaderDates()
        // shares out.
        ReportObject *number = model.findObject(pn::MemoNumber);
        const double top = number->rect.top();
        number->rect = QRectF(150, top, 330, number->rect.height());
        addMemo(*title, QStringLiteral("Memo2"), {0, top + 4, 150, 18},
                QStringLiteral("Numer dokumentu: "), font(10, false, greyText));
        ReportObject &dateLabel
            = addMemo(*title, QStringLiteral("LabelData3"), {0, top + 24, 150, 14},
                      QStringLiteral("z dnia:"), font(8, false, greyText));
        // The date row is hidden here and decided on by the hook below for each document.
        dateLabel.visible = false;
        ReportObject &date = addMemo(*title, QStringLiteral("MemoData3"), {150, top + 24, 330, 14},
                                     QStringLiteral("[sData3]"), font(8, true));
        date.visible = false;
    }
    replaceHeaderDates(model, QStringLiteral("Data wystawienia:"), QStringLiteral("[dData1]"), 150);
    setText(model, pn::LabelOrder, QStringLiteral("Numer zamówienia:"));
    setText(model, QStringLiteral("MemoSummaryTotalText"), QStringLiteral("Razem "));
    wrapLayout(model,
               [](ReportTemplateModel &copy) {
                   // The value 1 means a note under its own number: "Numer dokumentu:" and no date
                   // row. Any other value, 0 included, prints "Do faktury nr:" with the date row
                   // below it.
                   const bool own = copy.variable(QStringLiteral("iRodzaj")).toInt() == 1;
                   setText(copy, QStringLiteral("Memo2"),
                           own ? QStringLiteral("Numer dokumentu: ")
                               : QStringLiteral("Do faktury nr:"));
                   setShown(copy, QStringLiteral("LabelData3"), !own);
                   setShown(copy, QStringLiteral("MemoData3"), !own);
                   // Prices and values print with the value column only.
                   const bool prices = isShown(copy, QStringLiteral("lblWartosc"));
                   // The template hides lblWartosc, so prices appear only after something has
                   // switched that column on. This step runs before the aliases apply, which is
                   // why the column still answers to lblWartosc here.
                   setShown(copy, pn::lblCenaNetto, prices);
                   setShown(copy, pn::lblCenaBrutto, prices);
                   setShown(copy, QStringLiteral("MemoSummaryTotalText"), prices);
               },
               nullptr, {{QStringLiteral("lblWartosc"), QStringLiteral("lblWartoscBrutto")}});
    return component;
}

// ---- FrxInvoiceEU -------------------------------------------------------------------------

std::unique_ptr<ReportComponent> euTemplate()
{
    auto component = invoiceLayout(QStringLiteral("FrxInvoiceEU"), QStringLiteral("Faktura"),
                                   QStringLiteral("FAKTURA   [sNaglowek]"));
    ReportTemplateModel &model = component->model;
    setText(model, pn::Memo6, QStringLiteral("Faktura / [sFaktura]"));
    removeObjects(model, {"MemoNaglowek"});
    // Each caption is a Polish line, a line break and a variable for the translation, so a row
    // needs 26 units. The captions take 170 of the 480 units and leave 310 for the values.
    replaceHeaderRows(model,
                      {{QStringLiteral("Data i miejsce wystawienia:\n[sDataMiejscWyst]:"),
                        QStringLiteral("[dDataWystawienia], [sMiejsce]")},
                       {QStringLiteral("Data dostawy/wyk. usługi:\n[sDataDostawyUslugi]:"),
                        QStringLiteral("[sDataWykonaniaUsl]")},
                       {QStringLiteral("Sposób zapłaty:\n[sFormaTerminPlatnosci]:"),
                        QStringLiteral("[sForma], [sDataPlatnosci]")}},
                      170, 26);
    if (ReportBand *title = bandOf(model, pn::MemoPodtyp)) {
        const ReportObject *podtyp = model.findObject(pn::MemoPodtyp);
        // A copy, because the next line removes the memo it comes from. The two new memos split
        // the 480 units into halves of 240: the Polish subtype on the left, its translation on the
        // right.
        const QRectF r = podtyp->rect;
        removeObjects(model, {"MemoPodtyp"});
        addMemo(*title, QStringLiteral("lblPodtyp"), {0, r.top(), 240, r.height()},
                QStringLiteral("[sPodtyp]"), font(9, true))
            .hideIfEmpty
            = true;
        ReportObject &translated
            = addMemo(*title, QStringLiteral("lblPodtypFaktury"), {240, r.top(), 240, r.height()},
                      QStringLiteral("[sPodtypTranslate]"), font(9, true, greyText));
        translated.hideIfEmpty = true;
        // Starts hidden, and the hook of this template only ever hides it again, so the printout
        // has to switch it on.
        translated.visible = false;
    }
    setText(model, QStringLiteral("MemoSellerTitle"),
            QStringLiteral("Sprzedawca ([sSprzedawcaT])"));
    setText(model, QStringLiteral("MemoPurchaserTitle"), QStringLiteral("Nabywca ([sNabywca])"));
    setText(model, pn::MemoRecipientTitle, QStringLiteral("Odbiorca ([sOdbiorca])"));
    // From here on these objects go by the EU names, and the captions and flags below are set
    // under those. The aliases at the end of this function give the old names back for the invoice
    // step.
    rename(model, QStringLiteral("lblWartoscNetto"), QStringLiteral("lblWartNetto"));
    rename(model, QStringLiteral("lblWartoscBrutto"), QStringLiteral("lblWartBrutto"));
    rename(model, QStringLiteral("MemoWTym"), QStringLiteral("lblWTym"));
    tallColumnHeading(model, 40);
    setColumnLabels(model, {{"lblLp", "Lp.\n[sLP]"},
                            {"lblNazwa", "Nazwa towaru / usługi\n[sNazwaTowaru]"},
                            {"lblPKWiU", "PKWiU"},
                            {"lblIlosc", "Ilość\n[sIloscTowaru]"},
                            {"lblRabat", "Rabat\n[sRabatT]"},
                            {"lblMiara", "Miara"},
                            {"lblCenaNetto", "Cena netto\n[sCenaNetto]"},
                            {"lblWartNetto", "Wartość netto\n[sWartoscNetto]"},
                            {"lblVAT", "VAT\n[sVATT]"},
                            {"lblKwotaVAT", "Kwota VAT\n[sKwotaVAT]"},
                            {"lblWartBrutto", "Wartość brutto\n[sWartoscBrutto]"},
                            {"lblCenaBrutto", "Cena brutto\n[sCenaBrutto]"}});
    setColumnsShown(model, {{"lblKwotaVAT", true}});
    smallColumnCaptions(model, 6.5);
    setText(model, QStringLiteral("lblWTym"), QStringLiteral("W tym ([sWTym])"));
    setText(model, QStringLiteral("LabelSummaryValue"),
            QStringLiteral("Do zapłaty:\n[sDoZaplaty]:"));
    // The caption now has a Polish and a translated line, so it gets a height of 26.
    if (ReportObject *label = model.findObject(QStringLiteral("LabelSummaryValue"))) {
        label->font = font(8.5, true);
        label->rect.setHeight(26);
    }
    setText(model, QStringLiteral("LabelInWords"), QStringLiteral("Słownie:"));
    setText(model, pn::lblBankAccount, QStringLiteral("Konto / [sKontoT]:"));
    setText(model, QStringLiteral("MemoSignatureSellerSub"),
            QStringLiteral("Osoba upoważniona do wystawienia faktury ([sWystFaktury])"));
    setText(model, pn::MemoSignaturePurchaserSub,
            QStringLiteral("Osoba upoważniona do odbioru faktury ([sOdbiorFaktury])"));
    setText(model, QStringLiteral("MemoDataOdbioru"),
            QStringLiteral("Data odbioru ([sDataOdbior])"));
    if (ReportBand *summary = model.findBand(pn::ReportSummary)) {
        // The amount in words in the document language under the Polish one, and the
        // translated order and paid captions beside the Polish ones.
        const ReportObject *words = model.findObject(pn::MemoSummaryInWordsPl);
        const double x = words ? words->rect.left() : 130;
        const double y = words ? words->rect.top() : 36;
        // Opens a row below the amount in words. With y at 36, objects starting at 36 or 37 stay,
        // one at 54 moves to 72, and the translated words then go in at 54. The tolerance of 1
        // keeps the row of the words together. The shift must come before the new memos are added,
        // or it would move them as well.
        for (ReportObject &o : summary->objects) {
            if (o.rect.top() > y + 1)
                o.rect.translate(0, 18);
        }
        addMemo(*summary, QStringLiteral("LabelInWordsTranslated"), {0, y + 18, x, 16},
                QStringLiteral("[sSlownieT]:"), font(8.5, false, greyText));
        addMemo(*summary, pn::MemoSummaryInWords, {x, y + 18, W - x, 16}, QString()).stretch = true;
        // Grows by the same 18 units as the shift, or the last row would run out of the band.
        summary->height += 18;
        // Looked up only after the shift, so the position is the final one. The translated order
        // caption goes 60 units to the right of the Polish one, the translated paid caption 12
        // units below its own. Both start empty and hidden.
        if (const ReportObject *order = model.findObject(pn::LabelOrder)) {
            const QRectF r = order->rect;
            ReportObject &t = addMemo(*summary, QStringLiteral("LabelOrderTranslated"),
                                      {r.left() + 60, r.top(), r.width(), r.height()}, QString(),
                                      font(8.5, false, greyText));
            t.visible = false;
        }
        if (const ReportObject *paid = model.findObject(pn::LabelPaidAndLeft)) {
            const QRectF r = paid->rect;
            ReportObject &t = addMemo(*summary, pn::LabelTranslatedPaidAndLeft,
                                      {r.left(), r.top() + 12, r.width(), 12}, QString(),
                                      font(7, false, greyText));
            t.visible = false;
        }
    }
    // The reverse-charge sentence, Polish then translated.
    ReportBand sentence = newBand(ReportBandKind::Summary, QStringLiteral("Child1"), 34);
    // Hidden until the hook finds bPodatek true. The two lines of 15 units at 2 and 17 end at 32,
    // inside the 34 units of the band.
    sentence.visible = false;
    addMemo(sentence, QStringLiteral("MemoPodatek"), {0, 2, W, 15},
            QStringLiteral("Podatek od wartości dodanej (VAT) będzie rozliczony przez nabywcę."),
            font(8.5, true));
    addMemo(sentence, QStringLiteral("MemoPodatekTranslated"), {0, 17, W, 15},
            QStringLiteral("[sPodatekOdWartosci]."), font(8.5, false, greyText));
    insertBandAfter(model, QStringLiteral("ReportCurrency"), std::move(sentence));

    // Each pair undoes one of the renames above while the invoice step runs. A further rename of
    // an object that this step looks for needs a pair here too, or the step will no longer find
    // it.
    const Aliases aliases{{QStringLiteral("lblWartNetto"), QStringLiteral("lblWartoscNetto")},
                          {QStringLiteral("lblWartBrutto"), QStringLiteral("lblWartoscBrutto")},
                          {QStringLiteral("lblWTym"), QStringLiteral("MemoWTym")}};
    wrapLayout(
        model,
        [](ReportTemplateModel &copy) {
            // Subtypes 1 and 3 to 9 may keep the translated subtype line, while 0, 2 or 10 lose
            // it. The flag is only cleared here, never set, so a line that the printout left
            // hidden stays hidden.
            const int subtype = copy.variable(QStringLiteral("iTypFaktury")).toInt();
            const bool both = subtype == 1 || (subtype >= 3 && subtype <= 9);
            if (!both)
                setShown(copy, QStringLiteral("lblPodtypFaktury"), false);
            setShown(copy, QStringLiteral("Child1"),
                     isTruthy(copy.variable(QStringLiteral("bPodatek"))));
        },
        [](ReportTemplateModel &copy) {
            // Done after the invoice step, so that nothing it shows brings these totals back.
            // Subtypes 3 to 6 lose the net and VAT amounts and keep the gross ones; subtype 7
            // loses VAT and gross and keeps the net. The MemoCourse amounts follow the same split.
            const int subtype = copy.variable(QStringLiteral("iTypFaktury")).toInt();
            if (subtype >= 3 && subtype <= 6) {
                for (const char *name :
                     {"MemoSummaryNetto", "MemoSummaryVat", "MemoCourseNet", "MemoCourseVat"})
                    setShown(copy, QString::fromLatin1(name), false);
            } else if (subtype == 7) {
                for (const char *name : {"edtStawkaBrutto", "MemoSummaryVat", "MemoSummaryGross",
                                         "MemoCourseVat", "MemoCourseGross"})
                    setShown(copy, QString::fromLatin1(name), false);
            }
            // By now the flag of the Polish label is final, and its translation must not stand
            // without it. If the label is shown, the translation keeps the flag it had.
            const bool order = isShown(copy, pn::LabelOrder);
            if (!order)
                setShown(copy, QStringLiteral("LabelOrderTranslated"), false);
        },
        aliases);
    return component;
}

// ---- FrxInvoiceExport ---------------------------------------------------------------------

std::unique_ptr<ReportComponent> exportTemplate()
{
    auto component = invoiceLayout(QStringLiteral("FrxInvoiceExport"), QStringLiteral("Faktura"),
                                   QStringLiteral("[sFaktura] (Faktura)"));
    ReportTemplateModel &model = component->model;
    removeBands(model, {"DataStawkiVat", "ReportQrCodes"});
    // Here the translation comes first and the Polish text follows in brackets, the reverse of the
    // EU layout. The captions are 190 wide and leave 290 for the values.
    replaceHeaderRows(model,
                      {{QStringLiteral("[sDataMiejscWyst]:\n(Data i miejsce wystawienia)"),
                        QStringLiteral("[dDataWystawienia], [sMiejsce]")},
                       {QStringLiteral("[sDataDostawyUslugi]:\n(Data dostawy/wykonania usługi)"),
                        QStringLiteral("[sDataWykonaniaUsl]")},
                       {QStringLiteral("[sFormaTerminPlatnosci]:\n(Sposób płatności)"),
                        QStringLiteral("[sForma], [sDataPlatnosci]")}},
                      190, 26);
    setText(model, QStringLiteral("MemoSellerTitle"), QStringLiteral("Vendor (Sprzedawca)"));
    setText(model, QStringLiteral("MemoPurchaserTitle"), QStringLiteral("Purchaser (Nabywca)"));
    setText(model, pn::MemoRecipientTitle, QStringLiteral("Consignee (Odbiorca)"));
    // The tariff code and the country of origin take the places of the PKWiU and discount
    // columns.
    rename(model, QStringLiteral("lblPKWiU"), QStringLiteral("lblTaryfaCelna"));
    // Heading and cell are renamed as a pair, and the cells are then bound to other fields of
    // Items, KODTARYFY and KRAJ. Through the aliases the invoice step sees both under their old
    // names, so it treats the new columns as the PKWiU and discount ones.
    rename(model, QStringLiteral("edtPkwiu"), QStringLiteral("edtTaryfaCelna"));
    rename(model, QStringLiteral("lblRabat"), QStringLiteral("lblKrajPoch"));
    rename(model, QStringLiteral("edtRabat"), QStringLiteral("edtKrajPoch"));
    setText(model, QStringLiteral("edtTaryfaCelna"), QStringLiteral("[Items.\"KODTARYFY\"]"));
    setText(model, QStringLiteral("edtKrajPoch"), QStringLiteral("[Items.\"KRAJ\"]"));
    if (ReportObject *country = model.findObject(QStringLiteral("edtKrajPoch")))
        country->alignment = Qt::AlignHCenter | Qt::AlignTop;
    tallColumnHeading(model, 50);
    setColumnLabels(model, {{"lblLp", "[sLP]\nLp."},
                            {"lblNazwa", "[sNazwaTowaru]\nNazwa towaru / usługi"},
                            {"lblTaryfaCelna", "[sTaryfaCelna]\n(kod taryfy celnej)"},
                            {"lblKrajPoch", "[sKrajPoch]\nKraj"},
                            {"lblIlosc", "[sIloscTowaru]\n(ilość)"},
                            {"lblMiara", "Miara\n(miara)"},
                            {"lblCenaNetto", "[sCenaNetto]\n(kwota netto)"},
                            {"lblCenaBrutto", "[sCenaBrutto]\n(kwota brutto)"},
                            {"lblVAT", "[sVATT]\nVAT"},
                            {"lblWartoscBrutto", "[sWartoscBrutto]\n(wartość brutto)"}});
    setColumnsShown(model, {{"lblTaryfaCelna", true},
                            {"lblKrajPoch", true},
                            {"lblCenaBrutto", true},
                            {"lblWartoscNetto", false},
                            {"lblKwotaVAT", false}});
    smallColumnCaptions(model, 6.5);
    setWidth(model, QStringLiteral("lblTaryfaCelna"), 84);
    setWidth(model, QStringLiteral("lblKrajPoch"), 56);
    setText(model, QStringLiteral("LabelSummaryValue"), QStringLiteral("[sRazemT]: (Wartość)"));
    // Two languages in the label's width: one line at a smaller size.
    if (ReportObject *label = model.findObject(QStringLiteral("LabelSummaryValue")))
        label->font = font(8.5, true);
    setText(model, pn::lblBankAccount, QStringLiteral("[sKontoT]:"));
    setWidth(model, QStringLiteral("lblIlosc"), 54);
    setText(model, pn::LabelPaidAndLeft, QStringLiteral("Wpłacono / Pozostało:"));
    removeObjects(model, {"LabelInWords", "MemoSummaryInWordsPl", "LabelOrder", "MemoOrder",
                          "LabelTaxExemption", "MemoTaxExemption"});
    // The width of 300 replaces the default of 210 for the long two-language labels. This call
    // must stay ahead of the insertion of Child1 below, which looks for ReportExportDetails and
    // would otherwise put its band at the very end.
    addSummaryLines(model, QStringLiteral("ReportExportDetails"),
                    {{"lblWagaPaczki", QStringLiteral("[sWagaPaczki]: (Waga przesyłki)"),
                      "MemoWaga", QStringLiteral("[<sWaga> ]")},
                     {"lblWarunkiDostawy",
                      QStringLiteral("[sWarunkiDostawy]: (Warunki dostawy/dodatkowe informacje)"),
                      "MemoWarunki", QStringLiteral("[<sWarunki> ]")}},
                    300);
    ReportBand sentence = newBand(ReportBandKind::Summary, QStringLiteral("Child1"), 34);
    sentence.visible = false;
    addMemo(sentence, QStringLiteral("MemoPodatek"), {0, 2, W, 15},
            QStringLiteral("Podatek od wartości dodanej (VAT) będzie rozliczony przez nabywcę."),
            font(8.5, true));
    addMemo(sentence, QStringLiteral("MemoPodatekTranslated"), {0, 17, W, 15},
            QStringLiteral("[sPodatekOdWartosci]."), font(8.5, false, greyText));
    insertBandAfter(model, QStringLiteral("ReportExportDetails"), std::move(sentence));
    // Moves the signatures down by 30 units for the declaration, which takes the space from 2 to
    // 28. The memo is added after the loop, or it would be moved too, and the band grows by the
    // same 30.
    if (ReportBand *signature = model.findBand(QStringLiteral("ReportSignature"))) {
        for (ReportObject &o : signature->objects)
            o.rect.translate(0, 30);
        signature->height += 30;
        addMemo(*signature, QStringLiteral("MemoDeclaration"), {0, 2, W, 26},
                QStringLiteral("Oświadczam, że powyższe informacje są prawdziwe i poprawne "
                               "zgodnie z moją wiedzą"),
                font(8, false, greyText));
    }

    const Aliases aliases{{QStringLiteral("lblTaryfaCelna"), QStringLiteral("lblPKWiU")},
                          {QStringLiteral("edtTaryfaCelna"), QStringLiteral("edtPkwiu")},
                          {QStringLiteral("lblKrajPoch"), QStringLiteral("lblRabat")},
                          {QStringLiteral("edtKrajPoch"), QStringLiteral("edtRabat")}};
    wrapLayout(
        model,
        [](ReportTemplateModel &copy) {
            // An empty weight hides its label and value, and empty terms do the same for theirs.
            // Nothing here moves the second row up when only the terms are given. With both empty
            // the whole band goes.
            const bool weight = !variableText(copy, QStringLiteral("sWaga")).isEmpty();
            const bool terms = !variableText(copy, QStringLiteral("sWarunki")).isEmpty();
            setShown(copy, QStringLiteral("lblWagaPaczki"), weight);
            setShown(copy, QStringLiteral("MemoWaga"), weight);
            setShown(copy, QStringLiteral("lblWarunkiDostawy"), terms);
            setShown(copy, QStringLiteral("MemoWarunki"), terms);
            setShown(copy, QStringLiteral("ReportExportDetails"), weight || terms);
            setShown(copy, QStringLiteral("Child1"),
                     isTruthy(copy.variable(QStringLiteral("bPodatek"))));
        },
        nullptr, aliases);
    return component;
}

// ---- InvoiceGB, InvoiceIE, Rechnung -------------------------------------------------------

struct ForeignTexts
{
    QString seller;
    QString buyer;
    // Captions and values are one text each, and replaceHeaderDates() sets them side by side. They
    // need the same number of lines in the same order, or a value would stand beside the wrong
    // caption.
    QString headerCaptions;
    QString headerValues;
    // An initializer_list does not own its pairs; they live as long as the ForeignTexts variable
    // in which they were written. Use the struct within that function and keep no copy of it for
    // later.
    std::initializer_list<std::pair<const char *, const char *>> columns;
    QString commentsTitle;
    QString paymentTitle;
    QString bankName;
    QString bankAccount;
    QString bankAddress;
    QString totalCaption;
};

// The amounts in złoty of an invoice in another currency, in the printout's language: the
// heading and the rate with its table on the left, net, VAT and gross on the right, as the
// totals above them stand. The common step shows the band when the tax is stated in złoty; the
// captions are variables the printout fills from the print-term dictionary.
void foreignPlnBand(ReportTemplateModel &model)
{
    ReportBand *band = model.findBand(pn::ReportCurrency);
    if (!band)
        return;
    // The invoice's band is emptied and refilled instead of replaced, so it keeps its name and its
    // place among the other bands.
    band->objects.clear();
    band->height = 60;
    band->visible = false;
    // The left block ends at W - 390 and the right one starts at W - 380, which leaves a gap of
    // 10. Both have rows at 4, 22 and 40, the last ending at 56 inside the 60 units of the band.
    const double left = W - 390;
    const Qt::Alignment leftLine = Qt::AlignLeft | Qt::AlignVCenter;
    addMemo(*band, QStringLiteral("MemoPlnTitle"), {0, 4, left, 16}, QStringLiteral("[sPlnTitle]"),
            font(8.5, true, greyText), leftLine);
    addMemo(*band, QStringLiteral("LabelPlnRate"), {0, 22, 90, 16},
            QStringLiteral("[sPlnRateLabel]:"), font(8.5, false, greyText), leftLine);
    addMemo(*band, QStringLiteral("MemoPlnRate"), {90, 22, left - 90, 16}, QString(), font(8.5),
            leftLine);
    addMemo(*band, QStringLiteral("MemoPlnTable"), {90, 40, left - 90, 16}, QString(), font(8.5),
            leftLine);
    const struct
    {
        const char *label;
        const char *caption;
        const char *value;
    } lines[] = {{"LabelPlnNet", "[sPlnNetLabel] (PLN):", "MemoPlnNet"},
                 {"LabelPlnVat", "[sPlnVatLabel] (PLN):", "MemoPlnVat"},
                 {"LabelPlnGross", "[sPlnGrossLabel] (PLN):", "MemoPlnGross"}};
    double top = 4;
    for (const auto &line : lines) {
        // The label runs from W - 380 to W - 150, where the value begins. addTotalLines() uses the
        // same two columns, so the amounts line up with the totals.
        addMemo(*band, QString::fromLatin1(line.label), {W - 380, top, 230, 16},
                QString::fromLatin1(line.caption), font(8.5, false, greyText),
                Qt::AlignRight | Qt::AlignVCenter);
        addMemo(*band, QString::fromLatin1(line.value), {W - 150, top, 150, 16}, QString(),
                font(8.5, true), Qt::AlignRight | Qt::AlignVCenter);
        top += 18;
    }
}

std::unique_ptr<ReportComponent> foreignLayout(const QString &name, const QString &heading,
                                               const ForeignTexts &texts)
{
    auto component = invoiceLayout(name, heading, heading);
    ReportTemplateModel &model = component->model;
    removeBands(model, {"ReportQrCodes", "ReportExtendedText"});
    foreignPlnBand(model);
    // Has to run before the payment block is added: lblBankAccount is removed here and comes back
    // below as a new object with another caption, which a later removal would delete.
    removeObjects(model, {"MemoNaglowek",
                          "MemoPodtyp",
                          "MemoDatePrintCollection",
                          "MemoRecipientTitle",
                          "MemoRecipientBoldData",
                          "MemoRecipientData",
                          "LabelSummaryValue",
                          "LabelInWords",
                          "MemoSummaryInWordsPl",
                          "LabelPaidAndLeft",
                          "MemoPaidAndLeft",
                          "LabelOrder",
                          "MemoOrder",
                          "LabelTaxExemption",
                          "MemoTaxExemption",
                          "lblBankAccount",
                          "mBankAccount1",
                          "mBankAccount2",
                          "MemoComments",
                          "imageComment",
                          "MemoPaid",
                          "lblPKWiU",
                          "lblNettoPrzedRabatem",
                          "MemoSignatureSeller",
                          "MemoSignatureSellerSub",
                          "LineSignatureSeller",
                          "MemoSignaturePurchaser",
                          "MemoSignaturePurchaserSub",
                          "MemoDataOdbioru",
                          "CheckBoxJst",
                          "CheckBoxGv",
                          "MemoJstGv",
                          "MemoSummaryValue"});
    replaceHeaderDates(model, texts.headerCaptions, texts.headerValues, 175);
    setText(model, QStringLiteral("MemoSellerTitle"), texts.seller);
    setText(model, QStringLiteral("MemoPurchaserTitle"), texts.buyer);
    // Code that fills MemoSellerData or MemoPurchaserData by name no longer reaches these memos;
    // they have to be filled under the foreign names.
    rename(model, pn::MemoSellerData, pn::MemoSellerForeignData);
    rename(model, pn::MemoPurchaserData, pn::MemoPurchaserForeignData);
    // The captions are set under the invoice names, so the renames below must follow. Once
    // lblMiara is called lblUnit, the "lblMiara" entry of the list would find nothing.
    setColumnLabels(model, texts.columns);
    setText(model, QStringLiteral("MemoSummaryTotalText"), texts.totalCaption);
    // Their own names keep the common sections' Polish captions off these objects.
    rename(model, QStringLiteral("MemoSummaryTotalText"), QStringLiteral("MemoTotalCaption"));
    rename(model, pn::lblMiara, QStringLiteral("lblUnit"));

    // Remarks and the payment block.
    ReportBand block = newBand(ReportBandKind::Summary, QStringLiteral("ReportForeignPayment"), 96);
    // The rows fill the 96 units exactly: remarks at 4 and 21, the payment caption at 40, bank
    // lines of 13 at 57, 70 and 83. A further line needs a higher band.
    block.stretch = true;
    ReportObject &notice = addMemo(block, QStringLiteral("lblNotice"), {0, 4, W, 15},
                                   texts.commentsTitle, font(8.5, true, greyText));
    notice.frameSides = FrameBottom;
    notice.color = ruleColour;
    addMemo(block, QStringLiteral("MemoNotice"), {0, 21, W, 15}, QStringLiteral("[sNotice]"))
        .stretch
        = true;
    ReportObject &payment = addMemo(block, QStringLiteral("lblPaymentInfo"), {0, 40, W, 15},
                                    texts.paymentTitle, font(8.5, true, greyText));
    payment.frameSides = FrameBottom;
    payment.color = ruleColour;
    const struct
    {
        const char *label;
        QString caption;
        const char *memo;
        const char *variable;
    } lines[] = {{"lblBankName", texts.bankName, "MemoBankName", "[sBank]"},
                 {"lblBankAccount", texts.bankAccount, "MemoBankAccount", "[sBankAccount]"},
                 {"lblBankAddress", texts.bankAddress, "MemoBankAddress", "[sBankAddress]"}};
    double y = 57;
    for (const auto &line : lines) {
        addMemo(block, QString::fromLatin1(line.label), {0, y, 130, 13}, line.caption,
                font(8, false, greyText));
        addMemo(block, QString::fromLatin1(line.memo), {130, y, W - 130, 13},
                QString::fromLatin1(line.variable), font(8.5, true));
        y += 13;
    }
    insertBandAfter(model, pn::ReportSummary, std::move(block));
    return component;
}

// What the invoice layout's step knows under other names: the unit column and the totals
// caption it places, and the foreign account line it must leave alone (it would hide it with
// the Polish account line).
Aliases foreignAliases()
{
    // Each call returns a new list, so the Irish layout can append a pair of its own. A pair
    // without an object does no harm: that layout has no lblUnit.
    return {{QStringLiteral("lblUnit"), pn::lblMiara},
            {QStringLiteral("MemoTotalCaption"), QStringLiteral("MemoSummaryTotalText")},
            {QStringLiteral("lblBankAccount"), QStringLiteral("lblForeignBankAccount")}};
}

// The remarks and the payment lines follow their captions; an empty bank name takes the
// whole payment block with it.
void foreignBlocks(ReportTemplateModel &copy)
{
    // The caption's flag decides for the text too, so a printout without remarks has to hide
    // lblNotice only.
    setShown(copy, QStringLiteral("MemoNotice"), isShown(copy, QStringLiteral("lblNotice")));
    const bool bank = isShown(copy, QStringLiteral("lblPaymentInfo"));
    setShown(copy, QStringLiteral("lblBankName"), bank);
    setShown(copy, QStringLiteral("MemoBankName"), bank);
    // The account and address lines need the flag of the block as well as that of their own label.
    // The bank name has no say of its own and follows the block. The label is asked for by its own
    // name, so this must run before the aliases take it away.
    const bool account = bank && isShown(copy, QStringLiteral("lblBankAccount"));
    setShown(copy, QStringLiteral("lblBankAccount"), account);
    setShown(copy, QStringLiteral("MemoBankAccount"), account);
    const bool address = bank && isShown(copy, QStringLiteral("lblBankAddress"));
    setShown(copy, QStringLiteral("lblBankAddress"), address);
    setShown(copy, QStringLiteral("MemoBankAddress"), address);
}

// The złoty band's net, VAT and gross lines, as the layout's totals show theirs.
void plnLinesShown(ReportTemplateModel &copy, bool net, bool vat, bool gross)
{
    // Label and amount share a flag, so no caption is left without its figure. Net alone remains
    // for a British invoice without VAT, gross alone for an Irish one without the net column.
    // Lines that stay are not moved into the gaps.
    const auto show = [&](const char *label, const char *value, bool shown) {
        setShown(copy, QString::fromLatin1(label), shown);
        setShown(copy, QString::fromLatin1(value), shown);
    };
    show("LabelPlnNet", "MemoPlnNet", net);
    show("LabelPlnVat", "MemoPlnVat", vat);
    show("LabelPlnGross", "MemoPlnGross", gross);
}

// "nd.", "np." and "zw." print as 0% on the English and German layouts.
void zeroRateCells(ReportTemplateModel &model)
{
    // The hook already present is kept and run first, so the 0% set below is the last word on the
    // cell's text.
    ReportBandHook base = model.beforeBand;
    model.beforeBand = [base](const ReportTemplateModel &m, ReportBand &band, int row) {
        if (base)
            base(m, band, row);
        // Without a row there is no record from which the rate could be read.
        if (row < 0)
            return;
        const auto data = m.dataset(band.dataSet);
        if (!data)
            return;
        // The rate comes from the record, since the cell's own text may still be an expression.
        // Blanks around it are ignored, but otherwise the match is exact: "23%" or "ZW" leaves the
        // cell as it is.
        const QString rate = data->value(row, QStringLiteral("VAT")).toString().trimmed();
        if (rate != u"nd." && rate != u"np." && rate != u"zw.")
            return;
        // Only the text of the cell changes; the record keeps its symbol.
        for (ReportObject &o : band.objects) {
            if (sameName(o.name, QStringLiteral("edtVAT"))
                || sameName(o.name, QStringLiteral("edtStawkaVat")))
                o.text = QStringLiteral("0%");
        }
    };
}

void addTotalLines(ReportTemplateModel &model, const std::vector<SummaryLine> &lines)
{
    // The four lines of the British invoice make 4 + 18 * 4 = 76 units and stand at 2, 20, 38 and
    // 56. The visible flag of a SummaryLine is not read here, so a line has to be hidden by name,
    // as the hooks do.
    ReportBand band = newBand(ReportBandKind::Summary, QStringLiteral("ReportForeignTotals"),
                              4 + 18 * double(lines.size()));
    double top = 2;
    for (const SummaryLine &line : lines) {
        addMemo(band, QString::fromLatin1(line.labelName), {W - 380, top, 230, 16}, line.label,
                font(9, false, greyText), Qt::AlignRight | Qt::AlignVCenter);
        ReportObject &value
            = addMemo(band, QString::fromLatin1(line.valueName), {W - 150, top, 150, 16},
                      line.value, font(9, true), Qt::AlignRight | Qt::AlignVCenter);
        value.displayFormat = moneyFormat;
        top += 18;
    }
    insertBandAfter(model, QStringLiteral("ReportTotals"), std::move(band));
}

void addItemSums(ReportTemplateModel &model)
{
    // Each entry defines a sum of one field over the item rows. SumVat, for example, gets the
    // expression [Items."KWOTAVAT"], and a memo with the text [Sum(SumVat)] refers to it. The
    // names here must match those in the total lines of the British and Irish layouts.
    for (const auto &[name, field] : {std::pair{"SumNet", "NETTO"}, std::pair{"SumVat", "KWOTAVAT"},
                                      std::pair{"SumGross", "BRUTTO"}}) {
        ReportAggregate a;
        a.name = QString::fromLatin1(name);
        a.masterBand = pn::MasterDataItems;
        a.expression = QStringLiteral("[Items.\"%1\"]").arg(QString::fromLatin1(field));
        model.aggregates.push_back(a);
    }
}

std::unique_ptr<ReportComponent> gbTemplate()
{
    ForeignTexts texts{QStringLiteral("From"),
                       QStringLiteral("To"),
                       QStringLiteral("Tax Date:\nTerms:\nPayment due by:\nPayment by:\n"
                                      "Date of the supply:"),
                       QStringLiteral("[sDateInvoicing]\n[sTerms]\n[sPaymentDueBy]\n[sPaymentBy]\n"
                                      "[sDateOfSupply]"),
                       {{"lblLp", "No."},
                        {"lblNazwa", "Description"},
                        {"lblIlosc", "Qty"},
                        {"lblMiara", "Unit"},
                        {"lblCenaNetto", "Rate"},
                        {"lblRabat", "Discount"},
                        {"lblWartoscNetto", "Net"},
                        {"lblVAT", "VAT%"},
                        {"lblKwotaVAT", "VAT"},
                        {"lblWartoscBrutto", "Gross"}},
                       QStringLiteral("Other Comments or Special Instructions"),
                       QStringLiteral("Payment information"),
                       QStringLiteral("Bank name:"),
                       QStringLiteral("Bank  account:"),
                       QStringLiteral("Bank  address:"),
                       QStringLiteral("Total")};
    auto component = foreignLayout(QStringLiteral("InvoiceGB"), QStringLiteral("Invoice"), texts);
    ReportTemplateModel &model = component->model;
    removeBands(model, {"DataStawkiVat"});
    setColumnsShown(model, {{"lblKwotaVAT", true}, {"lblCenaBrutto", false}});
    addItemSums(model);
    // Net and discount come from variables, VAT and gross from the sums that addItemSums() has
    // defined. The minus sign is fixed text in front of [sRabat].
    addTotalLines(model, {{"lblTotalNet", QStringLiteral("Total Net:"), "MemoTotalNet",
                           QStringLiteral("[sNettoBefore]")},
                          {"lblTotalDiscount", QStringLiteral("Discount:"), "MemoTotalDiscount",
                           QStringLiteral("-[sRabat]")},
                          {"lblTotalVat", QStringLiteral("Total VAT:"), "MemoTotalVat",
                           QStringLiteral("[Sum(SumVat)]")},
                          {"lblTotalGross", QStringLiteral("Total Gross ([VarCurrency]):"),
                           "MemoTotalGross", QStringLiteral("[Sum(SumGross)]")}});
    zeroRateCells(model);
    wrapLayout(
        model,
        [](ReportTemplateModel &copy) {
            foreignBlocks(copy);
            // The discount line follows the discount column.
            const bool discount = isShown(copy, pn::lblRabat);
            // Label and amount are set in both directions, so the discount line returns whenever
            // the column does.
            setShown(copy, QStringLiteral("lblTotalDiscount"), discount);
            setShown(copy, QStringLiteral("MemoTotalDiscount"), discount);
            // A "no vat" invoice: VAT columns and totals go, and its net is its gross.
            const bool vat = isShown(copy, pn::lblVAT);
            // Each object stays only if the VAT column is shown and its own flag is set, so
            // nothing that was hidden before comes back.
            for (const char *name : {"lblKwotaVAT", "lblWartoscBrutto", "lblTotalVat",
                                     "MemoTotalVat", "lblTotalGross", "MemoTotalGross"})
                setShown(copy, QString::fromLatin1(name),
                         vat && isShown(copy, QString::fromLatin1(name)));
            // Only the captions change; the net column and the net total keep the amounts they
            // had.
            if (!vat) {
                setText(copy, QStringLiteral("lblTotalNet"), QStringLiteral("Total Gross"));
                setText(copy, QStringLiteral("lblWartoscNetto"), QStringLiteral("Gross"));
            }
            // The złoty lines follow the totals: on a "no vat" invoice the net one, as gross.
            plnLinesShown(copy, true, vat, vat);
            // On such an invoice the net line is the only złoty line left, so it borrows the
            // caption variable of the gross line to agree with the relabelled total.
            if (!vat)
                setText(copy, QStringLiteral("LabelPlnNet"),
                        QStringLiteral("[sPlnGrossLabel] (PLN):"));
        },
        nullptr, foreignAliases());
    return component;
}

std::unique_ptr<ReportComponent> ieTemplate()
{
    ForeignTexts texts{QStringLiteral("From"),
                       QStringLiteral("To"),
                       QStringLiteral("Invoice Date:\nTerms:\nDue Date:\nPayment by:\n"
                                      "Date of the supply:"),
                       QStringLiteral("[sInvoiceDate]\n[sTerms]\n[sDueDate]\n[sPaymentBy]\n"
                                      "[sDateOfSupplyIE]"),
                       {{"lblLp", "No."},
                        {"lblNazwa", "Description"},
                        {"lblIlosc", "Quantity"},
                        {"lblCenaNetto", "Unit Price"},
                        {"lblWartoscNetto", "Net Amount"},
                        {"lblVAT", "VAT%"},
                        {"lblKwotaVAT", "VAT"},
                        {"lblWartoscBrutto", "Total"}},
                       QStringLiteral("Other Comments or Special Instructions"),
                       QStringLiteral("Payment information"),
                       QStringLiteral("Bank name:"),
                       QStringLiteral("Bank  account:"),
                       QStringLiteral("Bank  address:"),
                       QStringLiteral("Total")};
    auto component = foreignLayout(QStringLiteral("InvoiceIE"), QStringLiteral("Invoice"), texts);
    ReportTemplateModel &model = component->model;
    removeBands(model, {"DataStawkiVat"});
    // foreignLayout() has already renamed the unit heading, hence lblUnit here, while its cell is
    // still called edtMiara.
    removeObjects(model, {"lblRabat", "lblUnit", "edtMiara", "lblCenaBrutto"});
    // The item code column shows the PKWiU symbol.
    if (ReportBand *header = model.findBand(QStringLiteral("DataHeaderItems"))) {
        // The heading takes place, font, alignment, fill and frame from lblLp, so that it matches
        // its neighbours. If lblLp is missing, it keeps the defaults of a new object.
        ReportObject label;
        label.kind = ReportObjectKind::Memo;
        label.name = QStringLiteral("lblItemCode");
        label.text = QStringLiteral("Item code");
        if (const ReportObject *lp = model.findObject(QStringLiteral("lblLp"))) {
            label.rect = lp->rect;
            label.font = lp->font;
            label.alignment = lp->alignment;
            label.fill = lp->fill;
            label.frameSides = lp->frameSides;
            label.color = lp->color;
        }
        // Starts hidden, and nothing in this template shows it, so the printout has to switch the
        // item code column on.
        label.visible = false;
        header->objects.push_back(label);
    }
    setColumnsShown(model, {{"lblKwotaVAT", true}});
    setWidth(model, QStringLiteral("lblIlosc"), 56);
    addItemSums(model);
    // All three amounts come from the sums over the items, SumNet included, which the British
    // layout does not print.
    addTotalLines(model, {{"lblAmountExVat", QStringLiteral("Amount Ex VAT:"), "MemoAmountExVat",
                           QStringLiteral("[Sum(SumNet)]")},
                          {"lblTotalVat", QStringLiteral("Total VAT:"), "MemoTotalVat",
                           QStringLiteral("[Sum(SumVat)]")},
                          {"lblTotal", QStringLiteral("Total ([VarCurrency]):"), "MemoTotal",
                           QStringLiteral("[Sum(SumGross)]")}});
    zeroRateCells(model);
    wrapLayout(
        model,
        [](ReportTemplateModel &copy) {
            foreignBlocks(copy);
            // "Rachunek": no net, rate or VAT columns; the unit price is the gross one.
            const bool net = isShown(copy, QStringLiteral("lblWartoscNetto"));
            // Each object also needs its own flag, so this loop can hide but never show. Without
            // the net column the amount before VAT goes together with the VAT, and of the totals
            // only the last line remains.
            for (const char *name : {"lblVAT", "lblKwotaVAT", "lblAmountExVat", "MemoAmountExVat",
                                     "lblTotalVat", "MemoTotalVat"})
                setShown(copy, QString::fromLatin1(name),
                         net && isShown(copy, QString::fromLatin1(name)));
            // The unit price column itself stays. Its cell is pointed at BRUTTO_JEDN, so that the
            // price agrees with the gross value printed beside it.
            if (!net)
                setText(copy, QStringLiteral("edtCenaNetto"),
                        QStringLiteral("[Items.\"BRUTTO_JEDN\"]"));
            plnLinesShown(copy, net, net, true);
        },
        nullptr,
        [] {
            // The list is completed on the spot, since wrapLayout() takes it whole. The extra pair
            // makes the invoice step treat the item code heading as its PKWiU column;
            // foreignLayout() has removed the real lblPKWiU, so the name is free. The cell
            // edtPkwiu was not renamed and needs no pair.
            Aliases aliases = foreignAliases();
            aliases.emplace_back(QStringLiteral("lblItemCode"), pn::lblPKWiU);
            return aliases;
        }());
    return component;
}

std::unique_ptr<ReportComponent> rechnungTemplate()
{
    ForeignTexts texts{QStringLiteral("Verkäufer"),
                       QStringLiteral("Käufer"),
                       QStringLiteral("Ausstellungsdatum:\nAusstellungsort:\n"
                                      "Verkaufsdatum/Lieferdatum:\nZahlungsweise:\nZahlungsdatum:"),
                       QStringLiteral("[dDataWystawienia]\n[sMiejsce]\n[sDataDostawy]\n[sForma]\n"
                                      "[sDataPlatnosci]"),
                       {{"lblLp", "Pos."},
                        {"lblNazwa", "Warenbezeichnung/Bezeichnung der Dienstleistung"},
                        {"lblIlosc", "Menge"},
                        {"lblMiara", "Maßein"},
                        {"lblCenaNetto", "Nettopreis"},
                        {"lblRabat", "Rabatt"},
                        {"lblWartoscNetto", "Nettobetrag"},
                        {"lblVAT", "MwSt"},
                        {"lblKwotaVAT", "MWSt.-Betrag"},
                        {"lblWartoscBrutto", "Bruttobetrag"}},
                       QStringLiteral("Weitere Kommentare und spezielle Anweisungen"),
                       QStringLiteral("Zahlungsinformationen"),
                       QStringLiteral("Bank:"),
                       QStringLiteral("Kontonummer:"),
                       QStringLiteral("Bankadresse:"),
                       QStringLiteral("Insgesamt")};
    // This layout keeps the VAT rate band DataStawkiVat, which the British and Irish ones remove.
    auto component = foreignLayout(QStringLiteral("Rechnung"), QStringLiteral("Rechnung"), texts);
    ReportTemplateModel &model = component->model;
    setColumnsShown(model, {{"lblKwotaVAT", true}, {"lblCenaBrutto", false}});
    setText(model, QStringLiteral("MemoWTym"), QStringLiteral("MWSt.-Satz"));
    setWidth(model, QStringLiteral("lblLp"), 32);
    // foreignLayout() has removed the invoice's LabelSummaryValue, MemoSummaryValue and
    // LabelInWords, so these names can be used again here without a double. The band lands
    // directly behind ReportSummary and thus above the payment block that was inserted earlier.
    // The value memos start empty.
    addSummaryLines(
        model, QStringLiteral("ReportRechnungSummary"),
        {{"LabelSummaryValue", QStringLiteral("Noch zu zahlen:"), "MemoSummaryValue", QString()},
         {"LabelInWords", QStringLiteral("Betrag in Worten:"), "MemoSummaryInWords", QString()}},
        150);
    zeroRateCells(model);
    // The four amount columns get 80 + 40 + 80 + 80 = 280 units together.
    for (const auto &[name, width] :
         {std::pair{"lblWartoscNetto", 80.0}, std::pair{"lblVAT", 40.0},
          std::pair{"lblKwotaVAT", 80.0}, std::pair{"lblWartoscBrutto", 80.0}})
        setWidth(model, QString::fromLatin1(name), width);
    // Only the shared blocks depend on the data here. plnLinesShown() is not called, so net, VAT
    // and gross all stay visible whenever the złoty band is shown.
    wrapLayout(
        model, [](ReportTemplateModel &copy) { foreignBlocks(copy); }, nullptr, foreignAliases());
    return component;
}

} // namespace

// Builds a new component on each call and leaves it to the caller. A number without a case gives
// null, so the result has to be tested before use. A new kind needs its builder function and a
// case here.
std::unique_ptr<ReportComponent> buildDocumentKindTemplate(int n)
{
    switch (n) {
    case rtFrxBill:
        return billTemplate();
    case rtFrxReceipt:
        return receiptTemplate();
    case rtFrxOrder:
        return orderTemplate();
    case rtFrxGoodsDelivery:
        return goodsDeliveryTemplate();
    case rtFrxInvoiceEU:
        return euTemplate();
    case rtFrxInvoiceExport:
        return exportTemplate();
    case rtInvoiceGB:
        return gbTemplate();
    case rtInvoiceIE:
        return ieTemplate();
    case rtRechnung:
        return rechnungTemplate();
    default:
        return nullptr;
    }
}
