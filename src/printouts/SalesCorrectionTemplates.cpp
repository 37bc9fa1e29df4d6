/*
 * Builds the printout templates of four kinds of correction, the RR invoice and two advance
 * invoices, and adjusts them at layout time. buildCorrectionFamilyTemplate() picks a builder,
 * which appends bands of named objects to a ReportTemplateModel through the add...() helpers. Item
 * columns and the totals under them get a provisional width of 10 there. The beforeLayout hook of
 * each builder then calls reflowColumns(), which sets the real positions from the labels visible
 * by then, and commonScript() for accounts, QR codes and header. Hooks and band lists find objects
 * and bands by name, so a renamed one must be changed everywhere.
 */
#include "SalesCorrectionTemplates.h"

#include "ItemColumnFit.h"
#include "ReportComponent.h"
#include "TFormReports.h"

#include <PrintoutNames.h>
#include <ReportExpression.h>

#include <QColor>

#include <algorithm>
#include <vector>

namespace pn = PrintoutNames;

namespace {

// Content width of an A4 page between 10 mm margins.
const double W = a4WidthUnits - 20 * reportUnitsPerMm;
const QColor headerFill(0xE9, 0xED, 0xF2);
const QColor differenceFill(0xF6, 0xF1, 0xE4);
const QColor ruleColour(0xB0, 0xB6, 0xBE);
const QColor greyText(0x55, 0x5B, 0x63);
const QString moneyFormat = QStringLiteral("#,##0.00");
const Qt::Alignment centre = Qt::AlignHCenter;
const Qt::Alignment right = Qt::AlignRight;
const Qt::Alignment left = Qt::AlignLeft;

ReportFont font(double size, bool bold = false, const QColor &colour = Qt::black)
{
    ReportFont f;
    f.pointSize = size;
    f.bold = bold;
    f.color = colour;
    return f;
}

// Collects the objects of one band outside the model. Nothing reaches the template until the
// caller pushes the finished band onto model.bands, and the push copies it, so a later change to
// the builder has no effect on the template.
struct BandBuilder
{
    ReportBand band;

    BandBuilder(ReportBandKind kind, const QString &name, double height)
    {
        band.kind = kind;
        band.name = name;
        band.height = height;
    }
    // Appends a memo and hands back a reference into band.objects for the settings the parameters
    // do not cover. Adding another object to the band may move the stored ones, so use the
    // reference before the next memo(), hiddenMemo() or object() call. addSummary() keeps an index
    // where it must return to an object later.
    ReportObject &memo(const QString &name, const QRectF &rect, const QString &text,
                       const ReportFont &f = font(9), Qt::Alignment alignment = left | Qt::AlignTop)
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
    // A memo shown only when the fill code gives it a text.
    ReportObject &hiddenMemo(const QString &name, const QRectF &rect, const QString &text,
                             const ReportFont &f = font(9),
                             Qt::Alignment alignment = left | Qt::AlignTop)
    {
        ReportObject &o = memo(name, rect, text, f, alignment);
        o.visible = false;
        return o;
    }
    ReportObject &object(ReportObjectKind kind, const QString &name, const QRectF &rect)
    {
        ReportObject o;
        o.kind = kind;
        o.name = name;
        o.rect = rect;
        band.objects.push_back(o);
        return band.objects.back();
    }
};

// One column of an item table. anchor names the totals that stand under it ("net", "rate",
// "vat", "gross").
struct Column
{
    // Object name of the caption in the first item table. It is the key of the column:
    // reflowColumns() reads the column's visibility from this label, and addItemTable() matches
    // the translated captions by it.
    const char *label;
    const char *cell;
    const char *caption;
    const char *field;
    double width; // 0: the name column, which takes what is left
    Qt::Alignment alignment;
    bool money;
    // State at build time. Columns such as PKWiU start hidden and still get their label and cell,
    // so showing the label later is enough to bring the column in.
    bool visible;
    // Null for a column no total stands under. A hidden column gives no anchor, and place() in
    // reflowColumns() then hides the totals that ask for it.
    const char *anchor;
};

// Item columns of the invoice and EU corrections and of both advance invoices. The vector is
// static because LayoutSpec keeps its address and the beforeLayout hooks use it after the builder
// has returned. The nominal widths of the columns visible at the start add up to 32 + 44 + 38 + 64
// + 72 + 36 + 64 + 74 = 424; the name column gets what is left.
const std::vector<Column> &invoiceColumns()
{
    static const std::vector<Column> columns = {
        {"lblLp", "edtLp", "Lp.", "LP", 32, centre, false, true, nullptr},
        {"lblNazwa", "edtNazwa", "Nazwa towaru / usługi", "NAZWA", 0, left, false, true, nullptr},
        {"lblPKWiU", "edtPkwiu", "PKWiU", "PKWIU", 58, centre, false, false, nullptr},
        {"lblIlosc", "edtIlosc", "Ilość", "ILOSC", 44, right, false, true, nullptr},
        {"lblRabat", "edtRabat", "Rabat", "RABATPR", 38, right, false, false, nullptr},
        {"lblMiara", "edtMiara", "Miara", "JM", 38, centre, false, true, nullptr},
        {"lblCenaNetto", "edtCenaNetto", "Cena netto", "NETTO_JEDN", 64, right, true, true,
         nullptr},
        {"lblWartNetto", "edtWartNetto", "Wartość netto", "NETTO", 72, right, true, true, "net"},
        {"lblVAT", "edtVAT", "VAT", "VAT", 36, centre, false, true, "rate"},
        {"lblKwotaVAT", "edtKwotaVAT", "Kwota VAT", "KWOTAVAT", 64, right, true, true, "vat"},
        {"lblCenaBrutto", "edtCenaBrutto", "Cena brutto", "BRUTTO_JEDN", 70, right, true, false,
         nullptr},
        {"lblWartBrutto", "edtWartBrutto", "Wartość brutto", "BRUTTO", 74, right, true, true,
         "gross"},
    };
    return columns;
}

// The gross value is the one column with an anchor. correctionTemplate() therefore creates no net
// or VAT memos for the item totals of a bill. Those of the PLN difference band are created all the
// same, and place() hides them for want of an anchor.
const std::vector<Column> &billColumns()
{
    static const std::vector<Column> columns = {
        {"lblLp", "edtLp", "Lp.", "LP", 32, centre, false, true, nullptr},
        {"lblNazwa", "edtNazwa", "Nazwa towaru / usługi", "NAZWA", 0, left, false, true, nullptr},
        {"lblPKWiU", "edtPkwiu", "PKWiU", "PKWIU", 58, centre, false, false, nullptr},
        {"lblIlosc", "edtIlosc", "Ilość", "ILOSC", 50, right, false, true, nullptr},
        {"lblMiara", "edtMiara", "Miara", "JM", 44, centre, false, true, nullptr},
        {"lblCenaBrutto", "edtCenaBrutto", "Cena jednostkowa", "BRUTTO_JEDN", 86, right, true, true,
         nullptr},
        {"lblWartBrutto", "edtWartBrutto", "Wartość", "BRUTTO", 90, right, true, true, "gross"},
    };
    return columns;
}

// Columns of the RR invoice and of its correction. The captions of the value columns are long for
// their widths and need the label height of 54 that both builders pass instead of the default 30.
// There is no gross unit price here.
const std::vector<Column> &rrColumns()
{
    static const std::vector<Column> columns = {
        {"lblLp", "edtLp", "Lp.", "LP", 32, centre, false, true, nullptr},
        {"lblNazwa", "edtNazwa", "Nazwa towaru / usługi", "NAZWA", 0, left, false, true, nullptr},
        {"lblPKWiU", "edtPkwiu", "PKWiU", "PKWIU", 54, centre, false, false, nullptr},
        {"lblIlosc", "edtIlosc", "Ilość", "ILOSC", 44, right, false, true, nullptr},
        {"lblKlasa", "edtKlasa", "Klasa", "KLASA", 38, centre, false, false, nullptr},
        {"lblMiara", "edtMiara", "Miara", "JM", 38, centre, false, true, nullptr},
        {"lblCenaNetto", "edtCenaNetto", "Cena jednostkowa", "NETTO_JEDN", 66, right, true, true,
         nullptr},
        {"lblWartNetto", "edtWartNetto", "Wartość bez zryczałtowanego zwrotu podatku", "NETTO", 84,
         right, true, true, "net"},
        {"lblVAT", "edtVAT", "VAT", "VAT", 34, centre, false, true, "rate"},
        {"lblKwotaVAT", "edtKwotaVAT", "Kwota zryczałtowanego zwrotu podatku", "KWOTAVAT", 80,
         right, true, true, "vat"},
        {"lblWartBrutto", "edtWartBrutto", "Wartość wraz ze zryczałtowanym zwrotem podatku ",
         "BRUTTO", 88, right, true, true, "gross"},
    };
    return columns;
}

// An item table of a template: the labels carry suffix, the cells read dataSet; the second
// table of a correction names its cells "edtPoK..." (the PKWiU cell is edtPoKPKWiU).
struct ItemTable
{
    QString labelSuffix;
    QString cellPrefix;
    QString dataSet;
};

QString labelName(const Column &c, const ItemTable &table)
{
    return QString::fromLatin1(c.label) + table.labelSuffix;
}

// With the prefix "edtPoK", edtIlosc becomes edtPoKIlosc: mid(3) drops the leading "edt" and the
// prefix brings its own. Each cell name in the column lists must therefore start with those three
// letters.
QString cellName(const Column &c, const ItemTable &table)
{
    const QString cell = QString::fromLatin1(c.cell);
    return table.cellPrefix.isEmpty() ? cell : table.cellPrefix + cell.mid(3);
}

// The column labels as a data header band and the rows as the master band.
void addItemTable(ReportTemplateModel &model, const std::vector<Column> &columns,
                  const ItemTable &table, const QString &headerName, const QString &masterName,
                  const QString &translatedSuffix = QString(), double labelHeight = 30)
{
    // The suffix is tested for being empty and not otherwise used here; any text switches the
    // translated captions on.
    const bool translated = !translatedSuffix.isEmpty();
    // A second line of caption has to fit: the default 30 is raised to 42, while a larger height
    // such as 54 is kept.
    if (translated)
        labelHeight = std::max(labelHeight, 42.0);
    BandBuilder header(ReportBandKind::DataHeader, headerName, labelHeight + 4);
    header.band.masterBand = masterName;
    header.band.reprintOnNewPage = true;
    BandBuilder rows(ReportBandKind::MasterData, masterName, 17);
    rows.band.dataSet = table.dataSet;
    rows.band.stretch = true;
    rows.band.font = font(8.5);
    // The x and width of labels and cells are provisional here (0 and 10). reflowColumns() sets
    // both at layout time, and it takes a label width above 10.5 as one that has been set since.
    for (const Column &c : columns) {
        QString caption = QString::fromUtf8(c.caption);
        // The rate column is found by its anchor and gets its translation here, since it is
        // missing from the table of terms below. The null test comes first because several columns
        // have no anchor.
        if (translated && c.anchor != nullptr && QLatin1String(c.anchor) == QLatin1String("rate"))
            caption += QStringLiteral("\n([sVATT])");
        ReportObject &label = header.memo(labelName(c, table), {0, 4, 10, labelHeight}, caption,
                                          font(7, true), centre | Qt::AlignVCenter);
        label.fill = headerFill;
        label.frameSides = FrameAll;
        label.color = ruleColour;
        label.visible = c.visible;
        ReportObject &cell = rows.memo(
            cellName(c, table), {0, 0, 10, 17},
            QStringLiteral("[%1.\"%2\"]").arg(table.dataSet, QString::fromLatin1(c.field)),
            font(8.5), c.alignment | Qt::AlignTop);
        cell.frameSides = FrameBottom;
        cell.color = ruleColour;
        cell.stretch = c.width == 0;
        if (c.money)
            cell.displayFormat = moneyFormat;
        cell.visible = c.visible;
    }
    if (translated) {
        // The translated captions under the Polish ones, as the EU templates print them.
        for (const Column &c : columns) {
            ReportObject *label = nullptr;
            for (ReportObject &o : header.band.objects) {
                if (o.name == labelName(c, table))
                    label = &o;
            }
            if (!label)
                continue;
            // Captions without an entry, such as PKWiU, Rabat and Miara, stay in Polish alone. The
            // bracketed variable is left in the text for the report to evaluate: lblLp becomes
            // "Lp." with "([sLP])" on the next line.
            static const struct
            {
                const char *label;
                const char *variable;
            } terms[] = {{"lblLp", "sLP"},
                         {"lblNazwa", "sNazwaTowaru"},
                         {"lblIlosc", "sIloscTowaru"},
                         {"lblCenaNetto", "sCenaNetto"},
                         {"lblWartNetto", "sWartoscNetto"},
                         {"lblKwotaVAT", "sKwotaVAT"},
                         {"lblCenaBrutto", "sCenaBrutto"},
                         {"lblWartBrutto", "sWartoscBrutto"}};
            for (const auto &t : terms) {
                if (QLatin1String(t.label) == QLatin1String(c.label))
                    label->text += QStringLiteral("\n([%1])").arg(QString::fromLatin1(t.variable));
            }
        }
    }
    // The item description sits in the name column, below the name. It spans y 15 to 28 in a band
    // of 17, so it relies on the band's stretch for room, and reflowColumns() gives it the x and
    // width of the name column. It starts hidden, and hideIfEmpty covers the items that have no
    // description.
    ReportObject description;
    description.kind = ReportObjectKind::Memo;
    description.name = table.cellPrefix.isEmpty() ? QStringLiteral("edtOpis")
                                                  : table.cellPrefix + QStringLiteral("Opis");
    description.rect = {0, 15, 10, 13};
    description.text = QStringLiteral("[%1.\"OPIS\"]").arg(table.dataSet);
    description.font = font(7, false, greyText);
    description.font->italic = true;
    description.stretch = true;
    description.hideIfEmpty = true;
    description.visible = false;
    rows.band.objects.push_back(description);
    model.bands.push_back(header.band);
    model.bands.push_back(rows.band);
}

// A heading band such as "Przed korektą".
void addHeading(ReportTemplateModel &model, const QString &name, const QString &text,
                ReportBandKind kind = ReportBandKind::Summary)
{
    // The memo takes the band's name plus "Text", so Child6 holds Child6Text. The band name itself
    // is what the lists in SalesCorrectionLayout.cpp switch.
    BandBuilder b(kind, name, 26);
    ReportObject &o = b.memo(name + QStringLiteral("Text"), {0, 8, W, 16}, text, font(9.5, true));
    o.frameSides = FrameBottom;
    o.color = ruleColour;
    model.bands.push_back(b.band);
}

// A row of totals: a caption and the net, VAT and gross memos, which the layout hook puts
// under their columns.
void addTotals(ReportTemplateModel &model, ReportBandKind kind, const QString &bandName,
               const QString &masterBand, const QString &caption, const QString &captionName,
               const char *net, const char *vat, const char *gross, const QColor &fill)
{
    BandBuilder b(kind, bandName, 24);
    b.band.masterBand = masterBand;
    b.memo(captionName, {0, 3, 60, 18}, caption, font(8.5, true), right | Qt::AlignVCenter);
    // A null name means the template has no such total; a bill passes null for net and VAT. The
    // others keep a provisional x and width until place() puts them under their columns.
    for (const char *name : {net, vat, gross}) {
        if (!name)
            continue;
        ReportObject &o = b.memo(QString::fromLatin1(name), {0, 3, 10, 18}, QString(),
                                 font(8.5, true), right | Qt::AlignVCenter);
        o.fill = fill;
    }
    model.bands.push_back(b.band);
}

// The PLN amounts of one state of the document.
void addCurrencyBand(ReportTemplateModel &model, ReportBandKind kind, const QString &bandName,
                     const QString &title, const char *rate, const char *net, const char *vat,
                     const char *gross)
{
    // Title and amounts share the line at y 3, and the rate stands below at y 19. The band starts
    // hidden, so a document without PLN amounts needs no action, and an amount that gets no text
    // is covered by hideIfEmpty.
    BandBuilder b(kind, bandName, 38);
    b.band.visible = false;
    b.memo(bandName + QStringLiteral("Title"), {0, 3, 300, 14}, title, font(7.5, true, greyText));
    b.memo(bandName + QStringLiteral("Rate"), {0, 19, 40, 14}, QStringLiteral("Kurs:"),
           font(7.5, false, greyText));
    b.memo(QString::fromLatin1(rate), {40, 19, 300, 14}, QString(), font(7.5));
    for (const char *name : {net, vat, gross}) {
        if (name)
            b.memo(QString::fromLatin1(name), {0, 3, 10, 14}, QString(), font(8),
                   right | Qt::AlignTop)
                .hideIfEmpty
                = true;
    }
    model.bands.push_back(b.band);
}

// The band repeats for the records of stawkiVAT. The expressions spell that name out, so they must
// change along with pn::stawkiVAT, which firstVatRowOnly() also compares against to keep "W tym"
// on the first row. The cells get their place from reflowColumns(): under the item columns or,
// when one of the four they need is hidden, in fixed columns at the right.
void addVatSummary(ReportTemplateModel &model, const QString &bandName)
{
    BandBuilder b(ReportBandKind::MasterData, bandName, 16);
    b.band.dataSet = pn::stawkiVAT;
    b.band.font = font(8.5);
    b.memo(QStringLiteral("MemoWTym"), {0, 0, 60, 16}, QStringLiteral("W tym"), font(8),
           right | Qt::AlignTop);
    for (const auto &[name, field, money] :
         {std::tuple{"edtStawkaNetto", "NETTO", true}, std::tuple{"edtStawkaVat", "VAT", false},
          std::tuple{"edtStawkaKwota", "KWOTAVAT", true},
          std::tuple{"edtStawkaBrutto", "BRUTTO", true}}) {
        ReportObject &o = b.memo(QString::fromLatin1(name), {0, 0, 10, 16},
                                 QStringLiteral("[stawkiVAT.\"%1\"]").arg(field), font(8.5),
                                 (money ? right : centre) | Qt::AlignTop);
        if (money)
            o.displayFormat = moneyFormat;
        o.frameSides = FrameBottom;
        o.color = ruleColour;
    }
    model.bands.push_back(b.band);
}

// What addTitle() needs to know about a document. The correction flag is false by default, the
// opposite of SummaryTexts, so a correction has to set it here.
struct TitleTexts
{
    QString heading;
    bool correction = false;
};

// Stacks the title lines from the top and moves the lower ones down by 16 when the line about the
// corrected document is present. That gives the two heights: without it the dates start at 58 + 36
// = 94 and the collection date runs from 58 + 80 = 138 to 150; with it y is 74 and the end is 166.
void addTitle(ReportTemplateModel &model, const TitleTexts &texts)
{
    BandBuilder b(ReportBandKind::ReportTitle, QStringLiteral("ReportTitle1"),
                  texts.correction ? 166 : 150);
    b.band.stretch = true;
    b.band.childBand = QStringLiteral("ReportPersonalData");
    // Has to stay the first object of the band: correctionTemplate() changes its font through
    // objects.front().
    b.memo(pn::Memo6, {0, 0, 500, 34}, texts.heading, font(texts.correction ? 18 : 20, true));
    b.memo(pn::MemoNumber, {0, 34, 500, 24}, QStringLiteral("nr"), font(13, true)).allowTags = true;
    double y = 58;
    if (texts.correction) {
        ReportObject &corrected = b.memo(pn::MemoKorygowana, {0, y, 500, 16}, QString(), font(9));
        corrected.allowTags = true;
        y += 16;
    }
    b.memo(pn::MemoNaglowek, {0, y, 500, 16}, QString(), font(9, true, QColor(0x9A, 0x1B, 0x1B)))
        .hideIfEmpty
        = true;
    b.hiddenMemo(pn::MemoPodtyp, {0, y + 16, 500, 16}, QString(), font(9, true));
    b.memo(pn::LabelHeaderDates, {0, y + 36, 170, 44},
           QStringLiteral("Data i miejsce wystawienia:\nData dostawy/wyk. usługi:\nSposób "
                          "płatności:"),
           font(8, false, greyText));
    b.memo(pn::MemoHeaderDates, {170, y + 36, 330, 44}, QString(), font(8, true)).stretch = true;
    b.hiddenMemo(pn::MemoDatePrintCollection, {0, y + 80, 500, 12},
                 QStringLiteral("Data odbioru: ...................."), font(8, false, greyText));
    ReportObject &logo
        = b.object(ReportObjectKind::Picture, pn::PictureLogoSeller, {518, 0, 200, 90});
    logo.dataSet = pn::Sprzedawcy;
    logo.dataField = QStringLiteral("LOGO");
    model.bands.push_back(b.band);
}

// The two parties side by side; on an RR invoice the farmer (the customer record) sells, so
// the customer stands on the left under the seller's title.
void addParties(ReportTemplateModel &model, const QString &sellerTitle,
                const QString &purchaserTitle, bool farmerSells, const QString &childBand)
{
    // Low: the recipient's memos are placed below the purchaser when shown, and the band grows
    // to hold them.
    BandBuilder b(ReportBandKind::Child, QStringLiteral("ReportPersonalData"), 66);
    b.band.stretch = true;
    b.band.childBand = childBand;
    // Two equal halves with a gap of 18. With W at 718 that is 350 each, the right one starting at
    // 368.
    const double half = (W - 18) / 2;
    const double rightX = half + 18;
    // Swaps the sides, not the memos: object names follow the records, while the titles name the
    // roles. On an RR document the MemoSeller... objects stand on the right under "Nabywca", and
    // the MemoPurchaser... objects with the farmer stand on the left.
    const double sellerX = farmerSells ? rightX : 0.0;
    const double purchaserX = farmerSells ? 0.0 : rightX;
    for (const auto &[x, prefix, title] : {std::tuple{sellerX, "Seller", sellerTitle},
                                           std::tuple{purchaserX, "Purchaser", purchaserTitle}}) {
        ReportObject &t = b.memo(QStringLiteral("Memo%1Title").arg(prefix), {x, 0, half, 18}, title,
                                 font(8.5, true, greyText));
        t.frameSides = FrameBottom;
        t.color = ruleColour;
        b.memo(QStringLiteral("Memo%1BoldData").arg(prefix), {x, 22, half, 17}, QString(),
               font(10, true))
            .stretch
            = true;
        b.memo(QStringLiteral("Memo%1Data").arg(prefix), {x, 40, half, 16}, QString(), font(8.5))
            .stretch
            = true;
    }
    ReportObject &rt = b.hiddenMemo(pn::MemoRecipientTitle, {rightX, 90, half, 18},
                                    QStringLiteral("Odbiorca"), font(8.5, true, greyText));
    rt.frameSides = FrameBottom;
    rt.color = ruleColour;
    b.hiddenMemo(pn::MemoRecipientBoldData, {rightX, 120, half, 17}, QString(), font(10, true))
        .stretch
        = true;
    b.hiddenMemo(pn::MemoRecipientData, {rightX, 140, half, 16}, QString(), font(8.5)).stretch
        = true;
    model.bands.push_back(b.band);
}

// The purchaser (or the farmer) before and after a correction of the party's data, with the
// reason and the comment.
void addCorrectedPersonalData(ReportTemplateModel &model, const QString &before,
                              const QString &after)
{
    // Shown instead of the tables, totals and summary when the correction subtype is 1, see
    // applyCorrectionSubtypeBands(). The reason and comments that addSummary() places are hidden
    // with their band then, so this band has memos of its own for both.
    BandBuilder b(ReportBandKind::Summary, pn::ReportCorrectedPersonalData, 150);
    b.band.visible = false;
    b.band.stretch = true;
    const double half = (W - 18) / 2;
    for (const auto &[x, title, bold, data] :
         {std::tuple{0.0, before, pn::MemoCorrectionOriginalPurchaserBoldData,
                     pn::MemoCorrectionOriginalPurchaserData},
          std::tuple{half + 18, after, pn::MemoCorrectionNewPurchaserBoldData,
                     pn::MemoCorrectionNewPurchaserData}}) {
        ReportObject &t = b.memo(bold + QStringLiteral("Title"), {x, 8, half, 18}, title,
                                 font(8.5, true, greyText));
        t.frameSides = FrameBottom;
        t.color = ruleColour;
        b.memo(bold, {x, 30, half, 17}, QString(), font(10, true)).stretch = true;
        b.memo(data, {x, 48, half, 16}, QString(), font(8.5)).stretch = true;
    }
    b.memo(QStringLiteral("LabelPersonalReason"), {0, 100, 130, 16},
           QStringLiteral("Przyczyna korekty:"), font(8.5, false, greyText));
    b.memo(QStringLiteral("MemoPersonalReason"), {130, 100, W - 130, 16},
           QStringLiteral("[sPrzyczyna]"), font(8.5, true))
        .stretch
        = true;
    b.hiddenMemo(pn::MemoComments2, {0, 120, W, 16}, QString(), font(8.5)).stretch = true;
    b.object(ReportObjectKind::Picture, pn::imageComment2, {0, 138, W, 1}).visible = false;
    model.bands.push_back(b.band);
}

// What differs between the summaries. The correction flag is true by default, so the RR and
// advance invoices must clear it or they would print the values before and after and a reason. The
// two labels are read for corrections only.
struct SummaryTexts
{
    QString beforeLabel;
    QString afterLabel;
    bool correction = true;
    bool bilingual = false;
};

// The amounts to pay, in words, the order, the accounts, the reason, the exemption and the
// comments.
void addSummary(ReportTemplateModel &model, const QString &bandName, const SummaryTexts &texts,
                ReportBandKind kind = ReportBandKind::Summary)
{
    BandBuilder b(kind, bandName, 200);
    b.band.stretch = true;
    // Bilingual captions take two lines.
    const double labelWidth = texts.bilingual ? 250 : 190;
    const double valueWidth = W - labelWidth;
    const double lineHeight = texts.bilingual ? 26 : 16;
    double y = 8;
    // Adds a caption and its value; returns the index of the caption (the value follows it).
    const auto row = [&](const QString &labelName, const QString &label, const QString &value,
                         const QString &valueText, const ReportFont &valueFont, bool shown,
                         double height) {
        // Kept as an index, because adding the value next may move the objects and leave a pointer
        // or reference to the caption dangling. The same holds for l below, which is finished
        // before memo() is called for v.
        const size_t index = b.band.objects.size();
        ReportObject &l
            = b.memo(labelName, {0, y, labelWidth, height}, label, font(8.5, false, greyText));
        l.visible = shown;
        l.stretch = true;
        ReportObject &v = b.memo(value, {labelWidth, y, valueWidth, height}, valueText, valueFont);
        v.stretch = true;
        v.visible = shown;
        // The line is used up whether or not the row is shown, so showing a hidden row later needs
        // no shift of those below.
        y += height + 2;
        return index;
    };
    // A correction lists the value before, the value after and the amount due, whose caption is
    // the variable sTresc. Other documents have a single amount captioned by lblToPay, a text
    // legacyAdvanceTemplate() replaces afterwards.
    if (texts.correction) {
        row(QStringLiteral("LabelSummaryCorrectedValue"), texts.beforeLabel,
            pn::MemoSummaryCorrectedValue, QString(), font(9), true, lineHeight);
        row(QStringLiteral("LabelSummaryCurrentValue"), texts.afterLabel,
            pn::MemoSummaryCurrentValue, QString(), font(9), true, lineHeight);
        const size_t due = row(QStringLiteral("LabelSummaryValue"), QStringLiteral("[sTresc]"),
                               pn::MemoSummaryValue, QString(), font(13, true), true, 22);
        b.band.objects[due].font = font(11, true);
    } else {
        const size_t due = row(pn::lblToPay, QStringLiteral("Do zapłaty:"), pn::MemoSummaryValue,
                               QString(), font(13, true), true, 22);
        b.band.objects[due].font = font(11, true);
    }
    row(QStringLiteral("LabelInWords"),
        texts.bilingual ? QStringLiteral("Słownie ([sSlownieT]):") : QStringLiteral("Słownie:"),
        pn::MemoSummaryInWordsPl, QString(), font(8.5), true, 16);
    row(pn::LabelPaidAndLeft, QStringLiteral("Wpłacono/pozostało:"), pn::MemoPaidAndLeft, QString(),
        font(8.5), false, 16);
    const size_t order = row(pn::LabelOrder, QStringLiteral("Zlecenie:"), pn::MemoOrder, QString(),
                             font(8.5), false, 16);
    // row() adds the value directly after its caption, so order + 1 is the value memo.
    b.band.objects[order + 1].hideIfEmpty = true;
    if (texts.bilingual) {
        // y has already moved on to the next row, so the line is taken from the caption itself.
        // The translation starts 70 to the right of it on the same line.
        const double top = b.band.objects[order].rect.top();
        b.hiddenMemo(pn::LabelOrderTranslated, {70, top, labelWidth - 70, 16}, QString(),
                     font(8.5, false, greyText));
    }
    // Both account rows start hidden; commonScript() shows one when its variable, VarAccountFirst
    // or VarAccountSecond, is not blank.
    row(pn::lblBankAccount,
        texts.bilingual ? QStringLiteral("Konto ([sKontoT]):") : QStringLiteral("Konto:"),
        pn::mBankAccount1, QStringLiteral("[VarAccountFirst]"), font(8.5, true), false, 16);
    row(QStringLiteral("lblBankAccount2"), QString(), pn::mBankAccount2,
        QStringLiteral("[VarAccountSecond]"), font(8.5, true), false, 16);
    if (texts.correction)
        row(QStringLiteral("LabelReason"),
            texts.bilingual ? QStringLiteral("Przyczyna korekty ([sPrzyczynaKor]):")
                            : QStringLiteral("Przyczyna korekty:"),
            QStringLiteral("MemoReason"), QStringLiteral("[sPrzyczyna]"), font(8.5, true), true,
            lineHeight);
    b.hiddenMemo(pn::LabelTaxExemption, {0, y, 220, 16},
                 QStringLiteral("Podstawa do zwolnienia z VAT:"), font(8.5, false, greyText));
    b.hiddenMemo(pn::MemoTaxExemption, {0, y, W, 16}, QString(), font(8.5)).stretch = true;
    y += 18;
    b.hiddenMemo(pn::MemoComments, {0, y, W, 16}, QString(), font(8.5)).stretch = true;
    y += 18;
    b.object(ReportObjectKind::Picture, pn::imageComment, {0, y, W, 1}).visible = false;
    // Replaces the provisional 200 now that the rows are placed. In a Polish correction y runs 8,
    // 26, 44, 68, 86, 104, 122, 140, 158, 176 through the rows, then 194 for the comments and 212
    // for the picture, which gives 216. Without the correction rows the same count ends at 162.
    b.band.height = y + 4;
    model.bands.push_back(b.band);
}

// Puts the seller's block on the left and the receiver's on the right, each 250 wide, with the
// date of receipt between them. With W at 718 the right block starts at 468 and the date runs from
// 270 to 448, which leaves 20 on either side. On the seller's side picture, name and caption are
// stacked at 18, 68 and 86.
void addSignatures(ReportTemplateModel &model, const QString &issuerCaption,
                   const QString &receiverCaption, bool bilingual,
                   const QString &farmer = QString())
{
    BandBuilder b(ReportBandKind::Summary, QStringLiteral("ReportSignature"), 116);
    b.band.keepTogether = true;
    const double w = 250;
    const double rightX = W - w;
    ReportObject &signature
        = b.object(ReportObjectKind::Picture, pn::PictureSignatureSeller, {0, 18, w, 50});
    signature.dataSet = pn::Sprzedawcy;
    signature.dataField = QStringLiteral("PODPIS");
    b.memo(pn::MemoSignatureSeller, {0, 68, w, 16}, QString(), font(8.5), centre | Qt::AlignBottom);
    ReportObject &sellerSub
        = b.memo(QStringLiteral("MemoSignatureSellerSub"), {0, 86, w, 26}, issuerCaption,
                 font(7, false, greyText), centre | Qt::AlignTop);
    // The top edge of the caption is the line to sign on, so it does not depend on a signature
    // picture or a name.
    sellerSub.frameSides = FrameTop;
    sellerSub.color = greyText;
    b.hiddenMemo(pn::MemoSignaturePurchaser, {rightX, 68, w, 16}, QString(), font(8.5),
                 centre | Qt::AlignBottom);
    ReportObject &purchaserSub
        = b.memo(pn::MemoSignaturePurchaserSub, {rightX, 86, w, 26}, receiverCaption,
                 font(7, false, greyText), centre | Qt::AlignTop);
    purchaserSub.frameSides = FrameTop;
    purchaserSub.color = greyText;
    ReportObject &received
        = b.hiddenMemo(QStringLiteral("MemoDataOdbioru"), {w + 20, 86, rightX - w - 40, 26},
                       bilingual ? QStringLiteral("Data odbioru\n(Date of "
                                                  "receipt)")
                                 : QStringLiteral("Data odbioru"),
                       font(7, false, greyText), centre | Qt::AlignTop);
    received.frameSides = FrameTop;
    received.color = greyText;
    // This caption takes the same rectangle as MemoSignaturePurchaserSub. Both RR builders pass an
    // empty receiverCaption; with a text there the two would print over each other.
    if (!farmer.isEmpty()) {
        // The farmer signs the RR document whoever receives it.
        ReportObject &farmerSub = b.memo(QStringLiteral("MemoSignatureFarmer"), {rightX, 86, w, 26},
                                         farmer, font(7, false, greyText), centre | Qt::AlignTop);
        farmerSub.frameSides = FrameTop;
        farmerSub.color = greyText;
    }
    model.bands.push_back(b.band);
}

// Both QR images start hidden and without a picture. commonScript() keeps the band only if at
// least one of them has been made visible and given a picture, so a document with neither code
// leaves no blank strip of 112.
void addKsefQr(ReportTemplateModel &model)
{
    BandBuilder b(ReportBandKind::Summary, pn::ReportQrCodes, 112);
    b.band.keepTogether = true;
    b.object(ReportObjectKind::QrImage, pn::PictureQrCodePayment, {0, 6, 96, 96}).visible = false;
    b.hiddenMemo(pn::MemoQrCodePaymentLabel, {0, 102, 96, 14}, QStringLiteral("Zeskanuj i ZAPŁAĆ"),
                 font(7, true), centre | Qt::AlignTop);
    b.object(ReportObjectKind::QrImage, pn::PictureQrCodeKsef, {W - 96, 6, 96, 96}).visible = false;
    b.hiddenMemo(pn::MemoStatusKsef, {W - 250, 30, 150, 14}, QStringLiteral("Sprawdź w KSeF"),
                 font(7, true), right | Qt::AlignTop);
    b.hiddenMemo(pn::MemoKsefReferenceNumber, {W - 330, 46, 230, 28}, QString(), font(7),
                 right | Qt::AlignTop);
    model.bands.push_back(b.band);
}

void addTexts(ReportTemplateModel &model)
{
    {
        BandBuilder b(ReportBandKind::Summary, pn::ReportAdditionalText, 22);
        b.band.visible = false;
        b.band.stretch = true;
        b.memo(pn::MemoAdditionalText, {0, 4, W, 16}, QStringLiteral("Dodatkowy tekst"), font(8.5))
            .stretch
            = true;
        model.bands.push_back(b.band);
    }
    {
        BandBuilder b(ReportBandKind::Summary, pn::ReportExtendedText, 22);
        b.band.visible = false;
        b.band.stretch = true;
        b.memo(pn::MemoExtendedText, {0, 4, W, 16}, QString(), font(8.5, true)).stretch = true;
        model.bands.push_back(b.band);
    }
}

void addPageFooter(ReportTemplateModel &model)
{
    BandBuilder b(ReportBandKind::PageFooter, QStringLiteral("PageFooter1"), 46);
    ReportObject &line
        = b.object(ReportObjectKind::Line, QStringLiteral("LineFooter"), {0, 2, W, 0});
    line.color = ruleColour;
    line.lineWidth = 0.8;
    b.memo(pn::MemoFooter, {0, 5, W - 130, 24}, QString(), font(7));
    b.memo(pn::MemoPage, {W - 130, 5, 130, 14}, QStringLiteral("Strona [Page#]/[TotalPages#]"),
           font(7.5, false, greyText), right | Qt::AlignTop);
    b.memo(QStringLiteral("MemoTavrenco"), {0, 30, W - 130, 14},
           QStringLiteral("Wystawiono w programie Garvanto Zelto (Tavrenco)"),
           font(6.5, false, greyText));
    model.bands.push_back(b.band);
}

// A free-text band (declarations, statements).
void addStatement(ReportTemplateModel &model, const QString &name, const QString &text,
                  bool visible, ReportBandKind kind = ReportBandKind::Summary)
{
    // The memo is named after its band with "Text" added. A band built with visible false needs a
    // later step to show it; for NaglowekInfo that is the layout hook of rrTemplate().
    BandBuilder b(kind, name, 30);
    b.band.visible = visible;
    b.band.stretch = true;
    b.memo(name + QStringLiteral("Text"), {0, 8, W, 16}, text, font(8)).stretch = true;
    model.bands.push_back(b.band);
}

// ---- the scripts of the templates ------------------------------------------------------------

bool isShown(const ReportTemplateModel &model, const QString &name)
{
    const ReportObject *o = model.findObject(name);
    return o && o->visible;
}

void setShown(ReportTemplateModel &model, const QString &name, bool visible)
{
    // A name the template does not have is skipped without an error, so the shared scripts need
    // not know which objects a template lacks. isShown() treats a missing object as hidden in the
    // same way.
    if (ReportObject *o = model.findObject(name))
        o->visible = visible;
}

// Evaluates the variable as an expression, with the model as its context, rather than reading a
// stored value. Trimming makes a value of blanks count as empty, which commonScript() relies on to
// leave out an account row.
QString variableText(const ReportTemplateModel &model, const QString &name)
{
    ExpressionContext context;
    context.model = &model;
    return displayText(evaluateExpression(name, context), QString()).trimmed();
}

// The memos that stand under the value columns: one row of totals or PLN amounts.
struct TotalsRow
{
    // Object name, or null where the row has no such amount, as with the VAT of the fund row on
    // the RR invoice.
    const char *net;
    const char *vat;
    const char *gross;
    // Memo to be moved to the left of the first amount; null for a row whose texts keep the place
    // the builder gave them.
    const char *caption;
};

// What the layout step must know about a template. The hooks capture it by value, since the
// builder's locals are gone by the time a report is laid out; the column list behind the pointer
// is static and outlives them.
struct LayoutSpec
{
    const std::vector<Column> *columns = nullptr;
    // Must hold at least one table: reflowColumns() takes the first as the master whose labels
    // decide what is visible.
    std::vector<ItemTable> tables;
    std::vector<TotalsRow> totals;
};

// Cells follow their labels, the columns close up with the name column taking the rest,
// the second table follows the first, and the totals stand under their columns (hidden with
// them).
void reflowColumns(ReportTemplateModel &model, const LayoutSpec &spec)
{
    const std::vector<Column> &columns = *spec.columns;
    // Visibility is read from this table's labels alone, so switching lblRabat on is enough for
    // both tables, and a change made to a label of the second table is overwritten.
    const ItemTable &first = spec.tables.front();
    // Each visible column as wide as its widest value needs, in a smaller font when they would
    // squeeze the name column.
    QStringList fields;
    std::vector<double> minimums;
    for (const Column &c : columns) {
        const ReportObject *label = model.findObject(labelName(c, first));
        if (label && label->visible && c.width > 0) {
            fields << QString::fromLatin1(c.field);
            // A width of 10 is what addItemTable() left, so the column's nominal width applies; a
            // label that has been resized since keeps its own. Either way the minimum is capped at
            // 60: lblKwotaVAT goes from 64 to 60, while lblLp stays at 32.
            minimums.push_back(
                std::min(label->rect.width() > 10.5 ? label->rect.width() : c.width, 60.0));
        }
    }
    // The widths are used in the order of fields, which leaves out the name column and the hidden
    // ones. The point size goes to the cells of all columns, so a row keeps one font.
    const FittedColumns fitted = fitItemColumns(fields, minimums, W, 150, 8.5);
    const ReportFont cellFont = font(fitted.pointSize);
    double fixed = 0;
    for (double width : fitted.widths)
        fixed += width;
    // With fitted widths of 424 in all and W at 718 the name column gets 294; it does not go below
    // 110.
    const double nameWidth = std::max(110.0, W - fixed);
    double x = 0;
    size_t fixedIndex = 0;
    QHash<QString, QRectF> anchors;
    for (const Column &c : columns) {
        const ReportObject *master = model.findObject(labelName(c, first));
        if (!master)
            continue;
        const bool visible = master->visible;
        // fixedIndex must advance for exactly the columns that went into fields above, the visible
        // ones with a width; otherwise the later columns get their neighbours' widths. A hidden
        // column falls back to its nominal width, which does not disturb the others because x does
        // not move on for it.
        const double width = c.width > 0 && visible ? fitted.widths.at(fixedIndex++)
                             : c.width > 0          ? c.width
                                                    : nameWidth;
        for (const ItemTable &table : spec.tables) {
            // Cells and the labels of further tables follow the master label in visibility,
            // position and width; top and height stay as built.
            ReportObject *label = model.findObject(labelName(c, table));
            ReportObject *cell = model.findObject(cellName(c, table));
            if (label) {
                label->visible = visible;
                label->rect = QRectF(x, label->rect.top(), width, label->rect.height());
            }
            if (cell) {
                cell->visible = visible;
                cell->rect = QRectF(x, cell->rect.top(), width, cell->rect.height());
                cell->font = cellFont;
            }
            if (c.width == 0) {
                const QString opis = table.cellPrefix.isEmpty()
                                         ? QStringLiteral("edtOpis")
                                         : table.cellPrefix + QStringLiteral("Opis");
                if (ReportObject *description = model.findObject(opis)) {
                    description->rect
                        = QRectF(x, description->rect.top(), width, description->rect.height());
                    description->visible = description->visible && isShown(model, pn::edtOpis);
                }
            }
        }
        // Records the left edge and width of a visible column that has an anchor. Whether a total
        // is placed or hidden depends on finding its anchor in here.
        if (visible && c.anchor)
            anchors.insert(QString::fromLatin1(c.anchor), QRectF(x, 0, width, 0));
        if (visible)
            x += width;
    }
    double firstAmount = W;
    for (const QRectF &r : anchors)
        firstAmount = std::min(firstAmount, r.left());
    // Puts an amount under the column of the given anchor and hides it when that column is hidden,
    // so a margin invoice prints no net or VAT total. Names that are null or not in the model pass
    // silently, which lets the bill share its list of totals with the other corrections.
    const auto place = [&](const char *name, const char *anchor) {
        if (!name)
            return;
        ReportObject *o = model.findObject(QString::fromLatin1(name));
        if (!o)
            return;
        const auto found = anchors.constFind(QString::fromLatin1(anchor));
        if (found == anchors.constEnd()) {
            o->visible = false;
            return;
        }
        o->rect = QRectF(found->left(), o->rect.top(), found->width(), o->rect.height());
        // The rate rows take the cells' font; a total larger than any row gets a smaller one
        // rather than a second line.
        if (QLatin1String(name).startsWith(QLatin1String("edtStawka")))
            o->font = cellFont;
        else
            shrinkToOneLine(*o, font(8.5));
    };
    for (const TotalsRow &row : spec.totals) {
        place(row.net, "net");
        place(row.vat, "vat");
        place(row.gross, "gross");
        if (row.caption) {
            // The caption ends 6 before the first amount: with firstAmount at 430 it starts at 210
            // and is 214 wide. Near the left edge it is pinned to 0 and narrowed, so a firstAmount
            // of 100 gives a caption from 0 to 100.
            if (ReportObject *caption = model.findObject(QString::fromLatin1(row.caption)))
                caption->rect = QRectF(std::max(0.0, firstAmount - 220), caption->rect.top(),
                                       std::min(214.0, firstAmount), caption->rect.height());
        }
    }
    // The rate rows can line up with the items only if all four anchors are there. With one
    // missing, place() would hide that cell and the summary would lose part of its figures.
    const bool summaryColumns
        = anchors.contains(QStringLiteral("net")) && anchors.contains(QStringLiteral("rate"))
          && anchors.contains(QStringLiteral("vat")) && anchors.contains(QStringLiteral("gross"));
    if (summaryColumns) {
        place("edtStawkaNetto", "net");
        place("edtStawkaVat", "rate");
        place("edtStawkaKwota", "vat");
        place("edtStawkaBrutto", "gross");
    } else {
        // Without the VAT columns (a correction of a margin or reverse-charge invoice still
        // prints the difference by rate) the summary keeps its own columns at the right.
        double columnX = W;
        // Laid out from the right edge inwards: gross at W - 74, VAT amount at W - 138, rate at W
        // - 174 and net at W - 246.
        for (const auto &[name, width] :
             {std::pair{"edtStawkaBrutto", 74.0}, std::pair{"edtStawkaKwota", 64.0},
              std::pair{"edtStawkaVat", 36.0}, std::pair{"edtStawkaNetto", 72.0}}) {
            columnX -= width;
            if (ReportObject *o = model.findObject(QString::fromLatin1(name)))
                o->rect = QRectF(columnX, o->rect.top(), width, o->rect.height());
        }
        // These fixed columns may reach further left than the item amounts do, and "W tym" must
        // end before them.
        firstAmount = std::min(firstAmount, columnX);
    }
    if (ReportObject *wtym = model.findObject(QStringLiteral("MemoWTym")))
        wtym->rect = QRectF(0, 0, std::max(10.0, firstAmount - 6), wtym->rect.height());
}

// What every template of this family does besides its columns: the accounts print only when
// known, the QR band only with a picture, the mirrored header.
void commonScript(ReportTemplateModel &model)
{
    const bool first = !variableText(model, pn::VarAccountFirst).isEmpty();
    setShown(model, pn::lblBankAccount, first);
    setShown(model, pn::mBankAccount1, first);
    const bool second = !variableText(model, pn::VarAccountSecond).isEmpty();
    setShown(model, QStringLiteral("lblBankAccount2"), second);
    setShown(model, pn::mBankAccount2, second);
    // Being visible is not enough: a QR object that was switched on but got no picture counts as
    // absent.
    const auto pictureShown = [&](const QString &name) {
        const ReportObject *o = model.findObject(name);
        return o && o->visible && !o->picture.isNull();
    };
    // Can hide the band but not bring it back, so a band already switched off stays off. Templates
    // without the band, such as the bill, skip this.
    if (ReportBand *qr = model.findBand(pn::ReportQrCodes))
        qr->visible
            = qr->visible
              && (pictureShown(pn::PictureQrCodePayment) || pictureShown(pn::PictureQrCodeKsef));
    // With this variable set, the title lines move to the right edge and are aligned right. The
    // dates block shifts by W - 500 as a whole: its labels start at 0 and its values run from 170
    // to 500, so the two keep their distance and the values end at W.
    if (isTruthy(model.variable(pn::VarHeaderStyle))) {
        for (const auto &name :
             {pn::Memo6, pn::MemoNumber, pn::MemoKorygowana, pn::MemoNaglowek, pn::MemoPodtyp}) {
            if (ReportObject *o = model.findObject(name)) {
                o->rect.moveLeft(W - o->rect.width());
                // Clears the horizontal part alone, so the vertical alignment of the memo
                // survives.
                o->alignment = (o->alignment & ~Qt::AlignHorizontal_Mask) | Qt::AlignRight;
            }
        }
        for (const auto &name : {pn::LabelHeaderDates, pn::MemoHeaderDates}) {
            if (ReportObject *o = model.findObject(name))
                o->rect.moveLeft(o->rect.left() + W - 500);
        }
    }
}

// Installed as beforeBand in all templates built here; it gets the band and the number of its row.
// It leaves other data sets and the first rate row alone, and from row 1 on it hides "W tym", so
// the words stand once in front of the list. The data set name is compared without regard to case.
void firstVatRowOnly(const ReportTemplateModel &, ReportBand &band, int row)
{
    if (band.dataSet.compare(pn::stawkiVAT, Qt::CaseInsensitive) != 0 || row == 0)
        return;
    for (ReportObject &o : band.objects) {
        if (o.name == u"MemoWTym")
            o.visible = false;
    }
}

// The common start of the builders. beforeBand is set here, as it needs nothing from the
// particular template; beforeLayout is left to the builder, since it depends on that builder's
// columns, tables and totals.
std::unique_ptr<ReportComponent> newTemplate(const QString &name, const QString &title)
{
    auto component = std::make_unique<ReportComponent>();
    component->model.name = name;
    component->model.title = title;
    component->model.defaultFont = font(9);
    component->model.beforeBand = firstVatRowOnly;
    return component;
}

// ---- corrections -----------------------------------------------------------------------------

enum class CorrectionKind { Invoice, Bill, EU, RR };

// One builder for four templates that share their sequence: title, parties, changed personal data,
// items before, items after, difference, summary, signatures and texts. The kind decides names,
// captions and which parts are left out. The same part can have a different band name in each
// kind, and the lists in SalesCorrectionLayout.cpp switch bands by these names, so a renamed band
// must be changed in both places.
std::unique_ptr<ReportComponent> correctionTemplate(CorrectionKind kind)
{
    const bool bill = kind == CorrectionKind::Bill;
    const bool eu = kind == CorrectionKind::EU;
    const bool rr = kind == CorrectionKind::RR;
    const QString name = eu     ? QStringLiteral("FrxInvoiceEUCorrection")
                         : bill ? QStringLiteral("FrxBillCorrection")
                         : rr   ? QStringLiteral("FrxInvoiceRRCorrection")
                                : QStringLiteral("FrxInvoiceCorrection");
    auto component = newTemplate(name, QStringLiteral("Faktura"));
    ReportTemplateModel &model = component->model;

    TitleTexts title;
    title.correction = true;
    title.heading = rr   ? QStringLiteral("Faktura korygująca RR")
                    : eu ? QStringLiteral("FAKTURA KORYGUJĄCA   [sNaglowek]")
                         : QStringLiteral("Faktura korygująca");
    addTitle(model, title);
    // Needs the title band to be the last one added and Memo6 to be its first object, so it has to
    // follow addTitle() directly. The bilingual heading is longer and gets 15 points instead of
    // 18.
    if (eu)
        model.bands.back().objects.front().font = font(15, true);
    addParties(model,
               rr   ? QStringLiteral("Nabywca")
               : eu ? QStringLiteral("Sprzedawca ([sSprzedawcaT])")
                    : QStringLiteral("Sprzedawca"),
               rr   ? QStringLiteral("Sprzedawca - Rolnik ryczałtowy")
               : eu ? QStringLiteral("Nabywca ([sNabywca])")
                    : QStringLiteral("Nabywca"),
               rr, QString());
    if (eu) {
        // The recipient's title in both languages.
        if (ReportObject *o = model.findObject(pn::MemoRecipientTitle))
            o->text = QStringLiteral("Odbiorca ([sOdbiorca])");
        BandBuilder b(ReportBandKind::Summary, QStringLiteral("ReportEUNotes"), 34);
        b.band.stretch = true;
        b.memo(
             QStringLiteral("MemoEUCorrected"), {0, 4, W, 14},
             QStringLiteral("[sNumerDokKor]: Faktura korygowana nr [sOldNumer] z dnia [sOldData]"),
             font(8))
            .stretch
            = true;
        b.memo(QStringLiteral("MemoEUSubtype"), {0, 18, W, 14},
               QStringLiteral("[sPodtyp] [sPodtypTranslate]"), font(8, true))
            .hideIfEmpty
            = true;
        // Carries a state, not a text: it is empty and 1 by 1 in size, and the layout hook copies
        // its visibility to MemoEUSubtype. Showing this label is therefore what brings the subtype
        // line in.
        ReportObject &label = b.memo(pn::lblPodtypFaktury, {0, 18, 1, 1}, QString(), font(1));
        label.visible = false;
        model.bands.push_back(b.band);
    }
    addCorrectedPersonalData(
        model,
        rr ? QStringLiteral("Sprzedawca przed korektą:") : QStringLiteral("Nabywca przed korektą:"),
        rr ? QStringLiteral("Sprzedawca po korekcie:") : QStringLiteral("Nabywca po korekcie:"));

    // All three functions return a reference to a static vector, so this binds to the list itself
    // and spec.columns can take its address below. If one of them returned by value, the hook
    // would keep a pointer to a destroyed temporary.
    const std::vector<Column> &columns = bill ? billColumns() : rr ? rrColumns() : invoiceColumns();
    // Band names as each template has them.
    const QString beforeHeading
        = eu ? QStringLiteral("ReportItemsHeader") : QStringLiteral("ReportCorrectedItemsHeader");
    const QString beforeLabels = eu           ? QStringLiteral("Naglowki")
                                 : bill || rr ? QStringLiteral("NaglowkiPrzedK")
                                              : QStringLiteral("NaglowkiPrzed");
    // The same name can mean different totals: Footer1 is the sum after correction on bills and RR
    // documents, but the difference on invoices and EU documents; compare afterTotals and
    // differenceTotals.
    const QString beforeTotals = eu           ? QStringLiteral("Child11")
                                 : bill || rr ? QStringLiteral("Footer2")
                                              : QStringLiteral("RazemPrzed");
    const QString afterHeading
        = eu ? QStringLiteral("Child3") : QStringLiteral("ReportItemsHeader");
    const QString afterLabels = eu ? QStringLiteral("NaglowkiPoK") : QStringLiteral("NaglowkiPo");
    const QString afterTotals = eu           ? QStringLiteral("Child12")
                                : bill || rr ? QStringLiteral("Footer1")
                                             : QStringLiteral("RazemPo");
    // Empty for a bill because it is not used there: the difference band of a bill is named
    // Child6Totals below, as Footer1 is already its sum after correction.
    const QString differenceTotals = rr     ? QStringLiteral("Footer3")
                                     : bill ? QString()
                                            : QStringLiteral("Footer1");
    const QString summaryBand
        = bill || rr || eu ? QStringLiteral("Child8") : QStringLiteral("Summary");

    // The first table reads CorrectedItems under the plain names, the second reads Items under
    // names with "2" and "edtPoK". The names have to differ, since the layout step looks objects
    // up by name within the whole model.
    const ItemTable before{QString(), QString(), pn::CorrectedItems};
    const ItemTable after{QStringLiteral("2"), QStringLiteral("edtPoK"), pn::Items};
    addHeading(model, beforeHeading,
               eu ? QStringLiteral("Przed korektą / [sPrzedKor]")
                  : QStringLiteral("Przed korektą"));
    addItemTable(model, columns, before, beforeLabels, pn::MasterDataCorrectedItems,
                 eu ? QStringLiteral("T") : QString(), rr ? 54 : 30);
    addTotals(model, ReportBandKind::DataFooter, beforeTotals, pn::MasterDataCorrectedItems,
              eu ? QStringLiteral("Razem ([sRazemT])") : QStringLiteral("Razem"),
              QStringLiteral("MemoCorrectedTotalText"), bill ? nullptr : "MemoCorrectedNet",
              bill ? nullptr : "MemoCorrectedVat", "MemoCorrectedGross", headerFill);
    addCurrencyBand(model, ReportBandKind::Summary, pn::ReportCurrencyCorrected,
                    eu ? QStringLiteral("Kwoty po przeliczeniu na PLN ([sKwotyPrzel]):")
                       : QStringLiteral("Kwoty po przeliczeniu (PLN)"),
                    "MemoCourseCorrected", bill ? nullptr : "MemoCourseCorrectedNet",
                    bill ? nullptr : "MemoCourseCorrectedVat", "MemoCourseCorrectedGross");
    // The EU template uses the name Child3 for its second heading, so only the other kinds get
    // this gap band of 8. Two bands of one name could not be told apart by the band lists.
    if (!eu) {
        BandBuilder gap(ReportBandKind::Summary, QStringLiteral("Child3"), 8);
        model.bands.push_back(gap.band);
    }
    addHeading(model, afterHeading,
               eu ? QStringLiteral("Po korekcie / [sPoKor]") : QStringLiteral("Po korekcie"));
    addItemTable(model, columns, after, afterLabels, pn::MasterDataItems,
                 eu ? QStringLiteral("T") : QString(), rr ? 54 : 30);
    addTotals(model, ReportBandKind::DataFooter, afterTotals, pn::MasterDataItems,
              eu ? QStringLiteral("Razem ([sRazemT])") : QStringLiteral("Razem"),
              QStringLiteral("MemoCurrentTotalText"), bill ? nullptr : "MemoCurrentNet",
              bill ? nullptr : "MemoCurrentVat", "MemoCurrentGross", headerFill);
    addCurrencyBand(model, ReportBandKind::Summary, pn::ReportCurrency,
                    eu ? QStringLiteral("Kwoty po przeliczeniu na PLN ([sKwotyPrzel]):")
                       : QStringLiteral("Kwoty po przeliczeniu (PLN)"),
                    "MemoCourse", bill ? nullptr : "MemoCourseCurrentNet",
                    bill ? nullptr : "MemoCourseCurrentVat", "MemoCourseCurrentGross");
    addHeading(model, QStringLiteral("Child6"),
               QStringLiteral("Różnica między dokumentem korygowanym a korektą:"));
    if (!bill)
        addVatSummary(model, QStringLiteral("DataStawkiVAT"));
    addTotals(model, ReportBandKind::Summary,
              bill ? QStringLiteral("Child6Totals") : differenceTotals, QString(),
              eu ? QStringLiteral("Różnica ([sRazemT])") : QStringLiteral("Różnica"),
              pn::MemoSummaryTotalText, bill ? nullptr : "MemoSummaryNetto",
              bill ? nullptr : "MemoSummaryVat", "MemoSummaryGross", differenceFill);
    {
        // The difference in PLN, filled by the common sections when the rate is printed.
        BandBuilder b(ReportBandKind::Summary, QStringLiteral("ReportCurrencyDifference"), 18);
        // In the corrections these three names hold the difference, while the PLN sums before and
        // after have Corrected and Current in theirs. In the RR and legacy advance templates the
        // same three names are the amounts of the ReportCurrency band.
        for (const char *memoName : {"MemoCourseNet", "MemoCourseVat", "MemoCourseGross"})
            b.memo(QString::fromLatin1(memoName), {0, 0, 10, 16}, QString(), font(8),
                   right | Qt::AlignTop)
                .hideIfEmpty
                = true;
        model.bands.push_back(b.band);
    }

    SummaryTexts summary;
    summary.bilingual = eu;
    summary.beforeLabel = bill ? QStringLiteral("Wartość rachunku przed korektą:")
                          : eu ? QStringLiteral("Wartość faktury przed korektą ([sWarPrzedKor]):")
                               : QStringLiteral("Wartość faktury przed korektą:");
    summary.afterLabel = bill ? QStringLiteral("Wartość rachunku po korekcie:")
                         : eu ? QStringLiteral("Wartość faktury po korekcie ([sWarPoKor]):")
                              : QStringLiteral("Wartość faktury po korekcie:");
    addSummary(model, summaryBand, summary);
    if (rr) {
        if (ReportObject *o = model.findObject(pn::LabelOrder))
            o->text = QStringLiteral("Numer dokumentu:");
        addStatement(model, QStringLiteral("ReportDeclaration"),
                     QStringLiteral(" Oświadczam, że jestem rolnikiem ryczałtowym zwolnionym od "
                                    "podatku od towarów i usług na podstawie art. 43 ust. 1 pkt 3 "
                                    "ustawy o podatku od towarów i usług, z dnia 11 marca 2004 "
                                    "roku (Dz. U. nr. 54 z 2004, poz 535)"),
                     true);
        addSignatures(model, QStringLiteral("Osoba upoważniona do wystawienia"), QString(), false,
                      QStringLiteral("Imię i nazwisko oraz podpis rolnika ryczałtowego\nlub "
                                     "osoby uprawnionej do odbioru"));
        // The farmer's caption stands in this rectangle, so the receiver's caption is hidden along
        // with its line.
        setShown(model, pn::MemoSignaturePurchaserSub, false);
    } else {
        addSignatures(model,
                      eu ? QStringLiteral("Osoba upoważniona do wystawienia faktury "
                                          "([sWystFaktury])")
                         : QStringLiteral("Osoba upoważniona do wystawienia"),
                      eu ? QStringLiteral("Osoba upoważniona do odbioru faktury"
                                          "([sOdbiorFaktury])")
                         : QStringLiteral("Osoba upoważniona do odbioru"),
                      eu);
        setShown(model, pn::MemoSignaturePurchaserSub, false);
    }
    if (!bill && !rr)
        addKsefQr(model);
    addTexts(model);
    addPageFooter(model);

    LayoutSpec spec;
    spec.columns = &columns;
    // The order matters: the first table is the master for visibility. applyCorrectionColumns()
    // switches labels without the suffix "2", which are those of the table before correction, and
    // the table after it follows in reflowColumns().
    spec.tables = {before, after};
    // One list for all four kinds. The memos a bill lacks are skipped by place(), and a row with a
    // null caption has its amounts moved and nothing else.
    spec.totals = {
        {"MemoCorrectedNet", "MemoCorrectedVat", "MemoCorrectedGross", "MemoCorrectedTotalText"},
        {"MemoCurrentNet", "MemoCurrentVat", "MemoCurrentGross", "MemoCurrentTotalText"},
        {"MemoSummaryNetto", "MemoSummaryVat", "MemoSummaryGross", "MemoSummaryTotalText"},
        {"MemoCourseCorrectedNet", "MemoCourseCorrectedVat", "MemoCourseCorrectedGross", nullptr},
        {"MemoCourseCurrentNet", "MemoCourseCurrentVat", "MemoCourseCurrentGross", nullptr},
        {"MemoCourseNet", "MemoCourseVat", "MemoCourseGross", nullptr}};
    // Works on the model it is handed at layout time, when visibilities and variables are known;
    // spec and eu are captured by value because this function has returned by then. The number is
    // extended in place, so the hook must meet a given model once: a second run would put
    // "[sKorygujaca]" in front twice.
    model.beforeLayout = [spec, eu](ReportTemplateModel &copy) {
        reflowColumns(copy, spec);
        commonScript(copy);
        if (eu) {
            if (ReportObject *number = copy.findObject(pn::MemoNumber))
                number->text = QStringLiteral("[sKorygujaca] ") + number->text;
            setShown(copy, QStringLiteral("MemoEUSubtype"), isShown(copy, pn::lblPodtypFaktury));
        }
    };
    return component;
}

// ---- RR invoice ------------------------------------------------------------------------------

std::unique_ptr<ReportComponent> rrTemplate()
{
    // The RR invoice has one item table, followed by the amounts by rate, the total, the fund
    // deduction, the PLN sums and the summary. The farmer, who is the customer record, appears as
    // the seller on the left, makes the declaration and signs.
    auto component = newTemplate(QStringLiteral("FrxInvoiceRR"), QStringLiteral("Faktura"));
    ReportTemplateModel &model = component->model;
    addTitle(model, {QStringLiteral("Faktura VAT RR"), false});
    addParties(model, QStringLiteral("Nabywca"), QStringLiteral("Sprzedawca - Rolnik ryczałtowy"),
               true, QString());
    const ItemTable items{QString(), QString(), pn::Items};
    addItemTable(model, rrColumns(), items, QStringLiteral("DataHeaderItems"), pn::MasterDataItems,
                 QString(), 54);
    addVatSummary(model, pn::DataStawkiVat);
    addTotals(model, ReportBandKind::Summary, QStringLiteral("ReportTotals"), QString(),
              QStringLiteral("Razem"), pn::MemoSummaryTotalText, "MemoSummaryNetto",
              "MemoSummaryVat", "MemoSummaryGross", headerFill);
    {
        // The deduction for the promotion fund, with the same [sPodatek] under the net and the
        // gross total and nothing under VAT. It starts hidden; once it is shown, the layout hook
        // shows the statement about the fund as well.
        BandBuilder b(ReportBandKind::Summary, pn::NaglowekPodatek, 34);
        b.band.visible = false;
        b.memo(QStringLiteral("MemoFundusz"), {0, 2, 300, 30},
               QStringLiteral("W tym na fundusz  promocji\nproduktów rolno-spożywczych"), font(8),
               right | Qt::AlignTop);
        b.memo(QStringLiteral("MemoFundNet"), {0, 2, 10, 16}, QStringLiteral("- [sPodatek]"),
               font(8.5, true), right | Qt::AlignTop);
        b.memo(QStringLiteral("MemoFundGross"), {0, 2, 10, 16}, QStringLiteral("- [sPodatek]"),
               font(8.5, true), right | Qt::AlignTop);
        model.bands.push_back(b.band);
    }
    addCurrencyBand(model, ReportBandKind::Summary, pn::ReportCurrency,
                    QStringLiteral("Kwoty po przeliczeniu (PLN)"), "MemoCourse", "MemoCourseNet",
                    "MemoCourseVat", "MemoCourseGross");
    SummaryTexts summary;
    summary.correction = false;
    addSummary(model, pn::ReportSummary, summary);
    if (ReportObject *o = model.findObject(pn::LabelOrder))
        o->text = QStringLiteral("Numer dokumentu:");
    addStatement(model, pn::NaglowekInfo,
                 QStringLiteral("Faktura niniejsza stanowi równocześnie oświadczenie, że Nabywca "
                                "naliczył i pobrał od Dostawcy opłatę na Fundusz promocji "
                                "produktów rolno-spożywczych w wysokości [sPodatek] zł zgodnie z "
                                "art. 3 ustawy z 22 maja 2009 r. o funduszach promocji produktów "
                                "rolno-spożywczych (Dz. U. z 2009 nr 97, poz. 799)."),
                 false);
    addStatement(model, QStringLiteral("ReportDeclaration"),
                 QStringLiteral("Oświadczam, że jestem rolnikiem ryczałtowym zwolnionym od "
                                "podatku od towarów i usług na podstawie art. 43 ust. 1 pkt 3\n"
                                "ustawy o podatku od towarów i usług."),
                 true);
    addSignatures(model, QStringLiteral("Osoba upoważniona do wystawienia"), QString(), false,
                  QStringLiteral("Sprzedawca - rolnik ryczałtowy"));
    addTexts(model);
    addPageFooter(model);

    LayoutSpec spec;
    spec.columns = &rrColumns();
    spec.tables = {items};
    // The fund row has no VAT memo, hence the null. Its caption MemoFundusz is moved like those of
    // the totals, so it ends to the left of the first amount.
    spec.totals
        = {{"MemoSummaryNetto", "MemoSummaryVat", "MemoSummaryGross", "MemoSummaryTotalText"},
           {"MemoFundNet", nullptr, "MemoFundGross", "MemoFundusz"},
           {"MemoCourseNet", "MemoCourseVat", "MemoCourseGross", nullptr}};
    model.beforeLayout = [spec](ReportTemplateModel &copy) {
        reflowColumns(copy, spec);
        commonScript(copy);
        // The fund statement stands and falls with the fund band.
        if (ReportBand *info = copy.findBand(pn::NaglowekInfo)) {
            // Looked up in the model the hook received, since the band may have been switched for
            // this report; without a fund band the statement is hidden.
            const ReportBand *fund = copy.findBand(pn::NaglowekPodatek);
            info->visible = fund && fund->visible;
        }
    };
    return component;
}

// ---- advance invoices ------------------------------------------------------------------------

std::unique_ptr<ReportComponent> advanceTemplate()
{
    // Here the PLN sums and the summary are Child bands, reached by name from the totals:
    // FooterDataItems names ReportCurrency, and that names ReportSummary. Renaming one of them
    // without its parent's childBand would break the chain.
    auto component = newTemplate(QStringLiteral("FrxInvoiceAdvance"), QStringLiteral("Faktura"));
    ReportTemplateModel &model = component->model;
    addTitle(model, {QStringLiteral("Faktura"), false});
    addParties(model, QStringLiteral("Sprzedawca"), QStringLiteral("Nabywca"), false, QString());
    const ItemTable items{QString(), QString(), pn::Items};
    addItemTable(model, invoiceColumns(), items, QStringLiteral("DataHeaderItems"),
                 pn::MasterDataItems);
    addVatSummary(model, pn::DataStawkiVat);
    addTotals(model, ReportBandKind::Summary, pn::FooterDataItems, QString(),
              QStringLiteral("Razem"), pn::MemoSummaryTotalText, "MemoSummaryNetto",
              "MemoSummaryVat", "MemoSummaryGross", headerFill);
    // Must follow addTotals() directly, since it sets the child of whichever band was added last.
    model.bands.back().childBand = pn::ReportCurrency;
    addTexts(model);
    {
        // Header, rows and footer of the earlier advances are hidden one by one, so all three have
        // to be switched on together. Header and footer name the rows as their master band.
        BandBuilder header(ReportBandKind::DataHeader, pn::HeaderRozliczenie, 30);
        header.band.masterBand = pn::MasterDataRozliczenie;
        header.band.visible = false;
        ReportObject &title
            = header.memo(pn::MemoHeaderRozliczenie, {0, 8, W, 18},
                          QStringLiteral("Poprzednie faktury zaliczkowe"), font(9.5, true));
        title.frameSides = FrameBottom;
        title.color = ruleColour;
        model.bands.push_back(header.band);
        BandBuilder rows(ReportBandKind::MasterData, pn::MasterDataRozliczenie, 16);
        rows.band.dataSet = pn::InvoiceAdvanceHistory;
        rows.band.visible = false;
        rows.memo(QStringLiteral("MemoHistoryNumber"), {0, 0, 300, 16},
                  QStringLiteral("[InvoiceAdvanceHistory.\"NR_FAKTURY\"] z dnia "
                                 "[InvoiceAdvanceHistory.\"DATA_WYST\"]"),
                  font(8.5));
        // These cells have provisional positions; spec.totals puts them under the columns of the
        // item table, though they read another data set. The sums in the footer below come from
        // variables and not from adding up these rows.
        for (const auto &[name, field] :
             {std::pair{"MemoHistoryNet", "NETTO"}, std::pair{"MemoHistoryVat", "WARTOSCVAT"},
              std::pair{"MemoHistoryGross", "BRUTTO"}}) {
            ReportObject &o = rows.memo(
                QString::fromLatin1(name), {0, 0, 10, 16},
                QStringLiteral("[InvoiceAdvanceHistory.\"%1\"]").arg(QString::fromLatin1(field)),
                font(8.5), right | Qt::AlignTop);
            o.displayFormat = moneyFormat;
            o.frameSides = FrameBottom;
            o.color = ruleColour;
        }
        model.bands.push_back(rows.band);
        BandBuilder footer(ReportBandKind::DataFooter, pn::FooterRozliczenie, 24);
        footer.band.masterBand = pn::MasterDataRozliczenie;
        footer.band.visible = false;
        footer.memo(pn::MemoFooterRozliczenie, {0, 3, 60, 18}, QStringLiteral("W sumie"),
                    font(8.5, true), right | Qt::AlignVCenter);
        for (const auto &[name, variable] :
             {std::pair{"MemoFinalNet", "sFinalNetto"}, std::pair{"MemoFinalVat", "sFinalVAT"},
              std::pair{"MemoFinalGross", "sFinalBrutto"}}) {
            ReportObject &o = footer.memo(QString::fromLatin1(name), {0, 3, 10, 18},
                                          QStringLiteral("[%1]").arg(QString::fromLatin1(variable)),
                                          font(8.5, true), right | Qt::AlignVCenter);
            o.displayFormat = moneyFormat;
            o.fill = differenceFill;
        }
        model.bands.push_back(footer.band);
    }
    {
        // Has the same layout as addCurrencyBand() gives, plus the link to ReportSummary, which
        // that helper does not set.
        BandBuilder b(ReportBandKind::Child, pn::ReportCurrency, 38);
        b.band.visible = false;
        b.band.childBand = pn::ReportSummary;
        b.memo(QStringLiteral("ReportCurrencyTitle"), {0, 3, 300, 14},
               QStringLiteral("Kwoty po przeliczeniu (PLN)"), font(7.5, true, greyText));
        b.memo(QStringLiteral("ReportCurrencyRate"), {0, 19, 40, 14}, QStringLiteral("Kurs:"),
               font(7.5, false, greyText));
        b.memo(pn::MemoCourse, {40, 19, 300, 14}, QString(), font(7.5));
        for (const auto &memoName :
             {pn::MemoCourseAdvanceNet, pn::MemoCourseAdvanceVat, pn::MemoCourseAdvanceGross})
            b.memo(memoName, {0, 3, 10, 14}, QString(), font(8), right | Qt::AlignTop).hideIfEmpty
                = true;
        model.bands.push_back(b.band);
    }
    SummaryTexts summary;
    summary.correction = false;
    addSummary(model, pn::ReportSummary, summary, ReportBandKind::Child);
    addSignatures(model, QStringLiteral("Osoba upoważniona do wystawienia"),
                  QStringLiteral("Osoba upoważniona do odbioru"), false);
    addPageFooter(model);

    LayoutSpec spec;
    spec.columns = &invoiceColumns();
    spec.tables = {items};
    // Four rows share one set of columns: the item totals, the history cells, the sums under the
    // history and the PLN amounts. Hiding the VAT column thus removes the VAT figure from all of
    // them at once.
    spec.totals
        = {{"MemoSummaryNetto", "MemoSummaryVat", "MemoSummaryGross", "MemoSummaryTotalText"},
           {"MemoHistoryNet", "MemoHistoryVat", "MemoHistoryGross", nullptr},
           {"MemoFinalNet", "MemoFinalVat", "MemoFinalGross", "MemoFooterRozliczenie"},
           {"MemoCourseAdvanceNet", "MemoCourseAdvanceVat", "MemoCourseAdvanceGross", nullptr}};
    model.beforeLayout = [spec](ReportTemplateModel &copy) {
        reflowColumns(copy, spec);
        commonScript(copy);
        // bKoncowa separates the final invoice from a plain advance. A final one titles the
        // history as a settlement and its sums as "Pozostało". Any other gets "zaliczkowa" in
        // front of the number, which reads on from the title "Faktura"; the text is extended in
        // place, so this too must run once for a given model.
        const bool final = isTruthy(copy.variable(pn::bKoncowa));
        if (ReportObject *o = copy.findObject(pn::MemoHeaderRozliczenie))
            o->text = final ? QStringLiteral("Rozliczenie poprzednich faktur zaliczkowych")
                            : QStringLiteral("Poprzednie faktury zaliczkowe");
        if (ReportObject *o = copy.findObject(pn::MemoFooterRozliczenie))
            o->text = final ? QStringLiteral("Pozostało") : QStringLiteral("W sumie");
        if (!final) {
            if (ReportObject *number = copy.findObject(pn::MemoNumber))
                number->text = QStringLiteral("zaliczkowa ") + number->text;
        }
    };
    return component;
}

// The legacy advance invoice: the items ordered, the advance paid split over the rates, and
// the earlier advances of the chain.
std::unique_ptr<ReportComponent> legacyAdvanceTemplate()
{
    // Prints the order as the item table and the advance as a band of its own, so the item totals
    // and the common summary describe the order and not the payment. Unlike advanceTemplate() it
    // does not chain the totals to the summary through child bands, and its history bands are not
    // hidden at the start.
    auto component = newTemplate(QStringLiteral("FakturaZ"), QStringLiteral("Faktura"));
    ReportTemplateModel &model = component->model;
    addTitle(model, {QStringLiteral("Faktura zaliczkowa"), false});
    addParties(model, QStringLiteral("Sprzedawca"), QStringLiteral("Nabywca"), false, QString());
    const ItemTable items{QString(), QString(), pn::Items};
    {
        BandBuilder b(ReportBandKind::Summary, QStringLiteral("ReportOrderTitle"), 26);
        ReportObject &o = b.memo(QStringLiteral("MemoOrderTitle"), {0, 8, W, 16},
                                 QStringLiteral("Zamówienie"), font(9.5, true));
        o.frameSides = FrameBottom;
        o.color = ruleColour;
        model.bands.push_back(b.band);
    }
    addItemTable(model, invoiceColumns(), items, QStringLiteral("DataHeaderItems"),
                 pn::MasterDataItems);
    addVatSummary(model, pn::DataStawkiVat);
    addTotals(model, ReportBandKind::Summary, QStringLiteral("ReportTotals"), QString(),
              QStringLiteral("Razem"), pn::MemoSummaryTotalText, "MemoSummaryNetto",
              "MemoSummaryVat", "MemoSummaryGross", headerFill);
    {
        // Starts hidden. The layout hook replaces the text with the same wording plus the gross
        // total, so the two places have to be kept alike.
        BandBuilder b(ReportBandKind::Summary, pn::Podsumowanie, 20);
        b.band.visible = false;
        b.memo(pn::lblPodsBrutto, {0, 2, W, 16}, QStringLiteral("Wartość zamówienia brutto:"),
               font(8.5));
        model.bands.push_back(b.band);
    }
    {
        BandBuilder header(ReportBandKind::DataHeader, QStringLiteral("HeaderHistoryLegacy"), 30);
        header.band.masterBand = QStringLiteral("MasterDataHistoryLegacy");
        ReportObject &title
            = header.memo(QStringLiteral("MemoHistoryTitle"), {0, 8, W, 18},
                          QStringLiteral("Poprzednie faktury zaliczkowe"), font(9.5, true));
        title.frameSides = FrameBottom;
        title.color = ruleColour;
        model.bands.push_back(header.band);
        BandBuilder rows(ReportBandKind::MasterData, QStringLiteral("MasterDataHistoryLegacy"), 16);
        rows.band.dataSet = pn::InvoiceAdvanceHistoryLegacy;
        rows.memo(QStringLiteral("MemoHistoryLegacyNumber"), {0, 0, 400, 16},
                  QStringLiteral("[InvoiceAdvanceHistoryLegacy.\"NR_FAKTURY\"] z dnia "
                                 "[InvoiceAdvanceHistoryLegacy.\"DATA_WYST\"]"),
                  font(8.5));
        ReportObject &paid
            = rows.memo(QStringLiteral("MemoHistoryLegacyPaid"), {W - 160, 0, 160, 16},
                        QStringLiteral("wpłacono [InvoiceAdvanceHistoryLegacy."
                                       "\"WPLACONO\"]"),
                        font(8.5), right | Qt::AlignTop);
        paid.displayFormat = moneyFormat;
        paid.frameSides = FrameBottom;
        paid.color = ruleColour;
        model.bands.push_back(rows.band);
    }
    {
        // The advance of this invoice split over the rates.
        BandBuilder b(ReportBandKind::Summary, QStringLiteral("ReportAdvance"), 58);
        ReportObject &title = b.memo(QStringLiteral("MemoAdvanceTitle"), {0, 8, W, 16},
                                     QStringLiteral("Zaliczka"), font(9.5, true));
        title.frameSides = FrameBottom;
        title.color = ruleColour;
        b.memo(QStringLiteral("MemoAdvanceCaption"), {0, 28, 200, 16},
               QStringLiteral("Otrzymana zaliczka"), font(8.5, true), right | Qt::AlignTop);
        // The three parts of the advance come from variables and are placed under the order's net,
        // VAT and gross columns through spec.totals; a hidden column takes its part away with it.
        for (const auto &[name, variable] :
             {std::pair{"MemoAdvanceNet", "sZALNetto"}, std::pair{"MemoAdvanceVat", "sZALVAT"},
              std::pair{"MemoAdvanceGross", "sZALBrutto"}}) {
            ReportObject &o = b.memo(QString::fromLatin1(name), {0, 28, 10, 16},
                                     QStringLiteral("[%1]").arg(QString::fromLatin1(variable)),
                                     font(8.5, true), right | Qt::AlignTop);
            o.displayFormat = moneyFormat;
            o.fill = differenceFill;
        }
        b.memo(pn::MemoCourseAdvance, {0, 44, 300, 12}, QString(), font(7.5)).hideIfEmpty = true;
        for (const auto &memoName :
             {pn::MemoCourseAdvanceNet, pn::MemoCourseAdvanceVat, pn::MemoCourseAdvanceGross})
            b.memo(memoName, {0, 44, 10, 12}, QString(), font(7.5), right | Qt::AlignTop)
                .hideIfEmpty
                = true;
        model.bands.push_back(b.band);
    }
    addCurrencyBand(model, ReportBandKind::Summary, pn::ReportCurrency,
                    QStringLiteral("Kwoty po przeliczeniu (PLN)"), "MemoCourse", "MemoCourseNet",
                    "MemoCourseVat", "MemoCourseGross");
    {
        // Captions are 190 wide and values take the rest, as in a Polish addSummary(), so the two
        // blocks line up.
        BandBuilder b(ReportBandKind::Summary, QStringLiteral("ReportAdvanceSummary"), 80);
        b.band.stretch = true;
        b.memo(QStringLiteral("LabelAdvancePaid"), {0, 8, 190, 22},
               QStringLiteral("Zapłacono zaliczkę:"), font(11, true), left | Qt::AlignVCenter);
        ReportObject &amount = b.memo(QStringLiteral("MemoAdvancePaid"), {190, 8, W - 190, 22},
                                      QStringLiteral("[sZALKwota] [VarCurrency]"), font(13, true),
                                      left | Qt::AlignVCenter);
        amount.displayFormat = moneyFormat;
        b.memo(QStringLiteral("LabelPaidInWords"), {0, 32, 190, 16}, QStringLiteral("Słownie:"),
               font(8.5, false, greyText));
        b.memo(pn::MemoPaidInWordsPl, {190, 32, W - 190, 16}, QString(), font(8.5)).stretch = true;
        b.memo(QStringLiteral("LabelPaidLeft"), {0, 50, 190, 16},
               QStringLiteral("Pozostało do zapłaty:"), font(8.5, false, greyText));
        b.memo(pn::MemoPaidLeft, {190, 50, W - 190, 16}, QString(), font(8.5, true));
        model.bands.push_back(b.band);
    }
    SummaryTexts summary;
    summary.correction = false;
    addSummary(model, pn::ReportSummary, summary);
    // The amount to pay of the common summary is the order's value; the advance above says
    // what was paid.
    if (ReportObject *o = model.findObject(pn::lblToPay))
        o->text = QStringLiteral("Wartość zamówienia:");
    addSignatures(model, QStringLiteral("Osoba upoważniona do wystawienia"),
                  QStringLiteral("Osoba upoważniona do odbioru"), false);
    addKsefQr(model);
    addTexts(model);
    addPageFooter(model);

    LayoutSpec spec;
    spec.columns = &invoiceColumns();
    spec.tables = {items};
    spec.totals
        = {{"MemoSummaryNetto", "MemoSummaryVat", "MemoSummaryGross", "MemoSummaryTotalText"},
           {"MemoAdvanceNet", "MemoAdvanceVat", "MemoAdvanceGross", "MemoAdvanceCaption"},
           {"MemoCourseAdvanceNet", "MemoCourseAdvanceVat", "MemoCourseAdvanceGross", nullptr},
           {"MemoCourseNet", "MemoCourseVat", "MemoCourseGross", nullptr}};
    model.beforeLayout = [spec](ReportTemplateModel &copy) {
        reflowColumns(copy, spec);
        commonScript(copy);
        // Copies the text MemoSummaryGross holds at this moment, so the total must have been
        // filled in before the hook runs; without that memo the sentence ends after the colon. The
        // whole text is replaced and not extended, so a second run gives the same result.
        if (ReportObject *gross = copy.findObject(pn::lblPodsBrutto)) {
            const ReportObject *total = copy.findObject(pn::MemoSummaryGross);
            gross->text
                = QStringLiteral("Wartość zamówienia brutto: ") + (total ? total->text : QString());
        }
    };
    return component;
}

} // namespace

// Each call builds a new template that belongs to the caller. A number outside this family gives
// null and not an error, so the result must be tested before use.
std::unique_ptr<ReportComponent> buildCorrectionFamilyTemplate(int n)
{
    switch (n) {
    case rtFrxInvoiceCorrection:
        return correctionTemplate(CorrectionKind::Invoice);
    case rtFrxInvoiceRRCorrection:
        return correctionTemplate(CorrectionKind::RR);
    case rtFrxInvoiceEUCorrection:
        return correctionTemplate(CorrectionKind::EU);
    case rtFrxBillCorrection:
        return correctionTemplate(CorrectionKind::Bill);
    case rtFrxInvoiceRR:
        return rrTemplate();
    case rtFrxInvoiceAdvance:
        return advanceTemplate();
    case rtFakturaZ:
        return legacyAdvanceTemplate();
    default:
        return nullptr;
    }
}
