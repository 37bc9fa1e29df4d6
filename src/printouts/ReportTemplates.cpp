/*
 * Builds report templates in code: a number goes to buildReportTemplate, which asks the family
 * builders in turn and falls back on the document and list layouts made here. A document template
 * is a sequence of bands with named objects, where the item columns and totals get placeholder
 * places only. The hooks stored on the model finish the work at layout time: from the visibility,
 * texts and variables found on the template they derive column places, the totals under them and
 * the blocks to drop. Object names tie the building code to the hooks, so a renamed object has to
 * change in both.
 */
#include "ReportTemplates.h"

#include "AccountingTemplates.h"
#include "DocumentKindTemplates.h"
#include "ItemColumnFit.h"
#include "ListTemplates.h"
#include "ReportComponent.h"
#include "SalesCorrectionTemplates.h"
#include "SideDocumentTemplates.h"
#include "TFormReports.h"

#include <PrintoutNames.h>
#include <ReportExpression.h>

#include <QColor>

namespace pn = PrintoutNames;

namespace {

// Content width of an A4 page between 10 mm margins.
const double contentWidth = a4WidthUnits - 20 * reportUnitsPerMm;
// An object has three separate colour settings: fill for the background of a memo, color for its
// frame or line, and the colour inside its font for the text.
const QColor headerFill(0xE9, 0xED, 0xF2);
const QColor ruleColour(0xB0, 0xB6, 0xBE);
const QColor greyText(0x55, 0x5B, 0x63);

// Starts from a default ReportFont, so whatever is not passed keeps its default; the item
// description switches italic on afterwards for this reason.
ReportFont font(double size, bool bold = false, const QColor &colour = Qt::black)
{
    ReportFont f;
    f.pointSize = size;
    f.bold = bold;
    f.color = colour;
    return f;
}

// Collects the objects of one band. Callers complete the band first and push it to the model last:
// that push copies the band, so a later change to the builder would not reach the template.
struct BandBuilder
{
    ReportBand band;

    BandBuilder(ReportBandKind kind, const QString &name, double height)
    {
        band.kind = kind;
        band.name = name;
        band.height = height;
    }
    // Gives the memo a font of its own in every case, 9 points unless told otherwise, so it does
    // not follow a font size set on its band. The returned reference points into the band's object
    // list and may dangle once another object is added, so finish with one object before adding
    // the next.
    ReportObject &memo(const QString &name, const QRectF &rect, const QString &text,
                       const ReportFont &f = font(9),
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
    // Leaves text, font and alignment at their defaults; the caller sets what the kind needs, such
    // as dataset and field for a picture or colour and width for a line. The returned reference is
    // as short-lived as the one from memo.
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

// One column of the item table: its label, its cell and its usual width.
struct ItemColumn
{
    // Name of the header memo. Its visibility decides for the whole column, because
    // documentLayoutHook copies it to the cell.
    QLatin1String label;
    const char *cell;
    const char *caption;
    const char *expression;
    double width; // 0: the name column, which takes what is left
    Qt::Alignment alignment;
    // Gives the cell moneyFormat; quantity, discount and VAT rate cells go without it.
    bool money;
    // Starting state only. At layout time the visibility is read from the label object and not
    // from this table.
    bool visible;
};

// Table order is print order, left to right. The layout hook walks the table twice and matches
// fitted widths to columns by position, so both walks depend on this order. Only one column may
// have width 0: a second one would also take the whole remaining width.
const ItemColumn itemColumns[] = {
    {QLatin1String("lblLp"), "edtLp", "Lp.", "[Items.\"LP\"]", 32, Qt::AlignHCenter, false, true},
    {pn::lblNazwa, "edtNazwa", "Nazwa towaru / usługi", "[Items.\"NAZWA\"]", 0, Qt::AlignLeft,
     false, true},
    {pn::lblPKWiU, "edtPkwiu", "PKWiU", "[Items.\"PKWIU\"]", 58, Qt::AlignHCenter, false, false},
    {QLatin1String("lblIlosc"), "edtIlosc", "Ilość", "[Items.\"ILOSC\"]", 44, Qt::AlignRight, false,
     true},
    {pn::lblMiara, "edtMiara", "Miara", "[Items.\"JM\"]", 38, Qt::AlignHCenter, false, true},
    {pn::lblRabat, "edtRabat", "Rabat", "[Items.\"RABATPR\"]", 38, Qt::AlignRight, false, false},
    {pn::lblCenaNetto, "edtCenaNetto", "Cena netto", "[Items.\"NETTO_JEDN\"]", 64, Qt::AlignRight,
     true, true},
    {pn::lblNettoPrzedRabatem, "edtNettoPrzedRabatem", "Netto przed rabatem", "[Items.\"NETTOPR\"]",
     64, Qt::AlignRight, true, false},
    {pn::lblCenaBrutto, "edtCenaBrutto", "Cena brutto", "[Items.\"BRUTTO_JEDN\"]", 70,
     Qt::AlignRight, true, false},
    {pn::lblWartoscNetto, "edtWartoscNetto", "Wartość netto", "[Items.\"NETTO\"]", 72,
     Qt::AlignRight, true, true},
    {pn::lblVAT, "edtVAT", "VAT", "[Items.\"VAT\"]", 34, Qt::AlignHCenter, false, true},
    {pn::lblKwotaVAT, "edtKwotaVAT", "Kwota VAT", "[Items.\"KWOTAVAT\"]", 64, Qt::AlignRight, true,
     false},
    {pn::lblWartoscBrutto, "edtWartoscBrutto", "Wartość brutto", "[Items.\"BRUTTO\"]", 74,
     Qt::AlignRight, true, true},
};

// Shared by the money cells, the VAT rate rows and the balance amount.
const QString moneyFormat = QStringLiteral("#,##0.00");

// Divides the width 130 units before the right edge: footer text to the left of that point, page
// number and check boxes to the right.
void addPageFooter(ReportTemplateModel &model)
{
    BandBuilder b(ReportBandKind::PageFooter, QStringLiteral("PageFooter1"), 46);
    ReportObject &line
        = b.object(ReportObjectKind::Line, QStringLiteral("LineFooter"), {0, 2, contentWidth, 0});
    line.color = ruleColour;
    line.lineWidth = 0.8;
    b.memo(pn::MemoFooter, {0, 5, contentWidth - 130, 24}, QString(), font(7));
    b.memo(pn::MemoPage, {contentWidth - 130, 5, 130, 14},
           QStringLiteral("Strona [Page#]/[TotalPages#]"), font(7.5, false, greyText),
           Qt::AlignRight | Qt::AlignTop);
    b.memo(QStringLiteral("MemoTavrenco"), {0, 30, contentWidth - 130, 14},
           QStringLiteral("Wystawiono w programie Garvanto Zelto (Tavrenco)"),
           font(6.5, false, greyText));
    ReportObject &jst
        = b.object(ReportObjectKind::CheckBox, pn::CheckBoxJst, {contentWidth - 96, 31, 9, 9});
    jst.text = QStringLiteral("[CheckBoxJst]");
    jst.lineWidth = 0.6;
    ReportObject &gv
        = b.object(ReportObjectKind::CheckBox, pn::CheckBoxGv, {contentWidth - 36, 31, 9, 9});
    gv.text = QStringLiteral("[CheckBoxGv]");
    gv.lineWidth = 0.6;
    // The blanks in the text leave room for the second box. The memo starts 84 units before the
    // right edge and that box 36, so the box lies 48 units into the memo, between the two words. A
    // change of font size or blanks moves the words against the boxes.
    b.memo(QStringLiteral("MemoJstGv"), {contentWidth - 84, 29, 84, 14},
           QStringLiteral("JST       GV "), font(6.5, false, greyText));
    model.bands.push_back(b.band);
}

// The header block, the parties, the item table with its VAT summary and
// totals, the summary, signatures, QR codes and the page footer: the layout
// every document printout shares.
void addDocumentBands(ReportTemplateModel &model, const QString &heading)
{
    {
        // The left block is 480 units wide, and its last memo ends at 138 + 12 = 150, the height
        // of the band. More date lines than fit make the dates memo grow, and the band with it.
        BandBuilder b(ReportBandKind::ReportTitle, QStringLiteral("ReportTitle1"), 150);
        b.band.stretch = true;
        // Chains the band of the parties to the title. The string must equal the name of the child
        // band built in the next block.
        b.band.childBand = QStringLiteral("ReportPersonalData");
        b.memo(pn::Memo6, {0, 0, 480, 34}, heading, font(20, true));
        ReportObject &number
            = b.memo(pn::MemoNumber, {0, 34, 480, 24}, QStringLiteral("nr"), font(13, true));
        // Lets the number carry tags. documentLayoutHook copies this flag together with the text
        // to the transfer slips, so the number is read alike in each place.
        number.allowTags = true;
        // Needs no visibility call: with hideIfEmpty an empty text drops out by itself, whereas
        // the subtype below stays hidden until it is switched on.
        b.memo(pn::MemoNaglowek, {0, 58, 480, 16}, QString(),
               font(9, true, QColor(0x9A, 0x1B, 0x1B)))
            .hideIfEmpty
            = true;
        ReportObject &subtype = b.memo(pn::MemoPodtyp, {0, 74, 480, 16}, QString(), font(9, true));
        subtype.visible = false;
        b.memo(pn::LabelHeaderDates, {0, 94, 170, 44},
               QStringLiteral("Data i miejsce wystawienia:\nData dostawy/wyk. usługi:\nSposób "
                              "płatności:"),
               font(8, false, greyText));
        // The three value lines stand beside the three label lines, so both memos share the top 94
        // and the size 8. Changing one of them alone would put values next to the wrong labels.
        ReportObject &dates
            = b.memo(pn::MemoHeaderDates, {170, 94, 310, 44}, QString(), font(8, true));
        dates.stretch = true;
        ReportObject &collection = b.memo(pn::MemoDatePrintCollection, {0, 138, 480, 12},
                                          QStringLiteral("Data odbioru: ...................."),
                                          font(8, false, greyText));
        collection.visible = false;
        ReportObject &logo
            = b.object(ReportObjectKind::Picture, pn::PictureLogoSeller, {518, 0, 200, 90});
        logo.dataSet = pn::Sprzedawcy;
        logo.dataField = QStringLiteral("LOGO");
        model.bands.push_back(b.band);
    }
    {
        // As high as the two parties; a shown recipient below the purchaser grows it.
        BandBuilder b(ReportBandKind::Child, QStringLiteral("ReportPersonalData"), 64);
        b.band.stretch = true;
        // Two equal columns with a gap of 18 units: the second starts at half + 18 and ends at the
        // right edge, since 2 * half + 18 gives contentWidth.
        const double half = (contentWidth - 18) / 2;
        const double right = half + 18;
        // The prefix becomes part of the object names: the first pass yields MemoSellerTitle,
        // MemoSellerBoldData and MemoSellerData, the second the same with Purchaser. Whatever
        // fills a party has to use exactly these strings.
        for (const auto &[x, prefix, title] :
             {std::tuple{0.0, "Seller", "Sprzedawca"}, std::tuple{right, "Purchaser", "Nabywca"}}) {
            ReportObject &t = b.memo(QStringLiteral("Memo%1Title").arg(prefix), {x, 0, half, 18},
                                     QString::fromUtf8(title), font(8.5, true, greyText));
            t.frameSides = FrameBottom;
            t.color = ruleColour;
            b.memo(QStringLiteral("Memo%1BoldData").arg(prefix), {x, 22, half, 17}, QString(),
                   font(10, true))
                .stretch
                = true;
            b.memo(QStringLiteral("Memo%1Data").arg(prefix), {x, 40, half, 16}, QString(),
                   font(8.5))
                .stretch
                = true;
        }
        // The recipient stands in the purchaser's column from 90 to 156, below the 64 units of the
        // band. Title, bold line and data have separate visibility flags, so all three have to be
        // shown together.
        ReportObject &rt = b.memo(pn::MemoRecipientTitle, {right, 90, half, 18},
                                  QStringLiteral("Odbiorca"), font(8.5, true, greyText));
        rt.frameSides = FrameBottom;
        rt.color = ruleColour;
        rt.visible = false;
        ReportObject &rb
            = b.memo(pn::MemoRecipientBoldData, {right, 120, half, 17}, QString(), font(10, true));
        rb.stretch = true;
        rb.visible = false;
        ReportObject &rd
            = b.memo(pn::MemoRecipientData, {right, 140, half, 16}, QString(), font(8.5));
        rd.stretch = true;
        rd.visible = false;
        model.bands.push_back(b.band);
    }
    {
        BandBuilder header(ReportBandKind::DataHeader, QStringLiteral("DataHeaderItems"), 34);
        // Ties the labels to the item rows; with reprintOnNewPage they head the table again when
        // it continues on another page.
        header.band.masterBand = pn::MasterDataItems;
        header.band.reprintOnNewPage = true;
        BandBuilder items(ReportBandKind::MasterData, pn::MasterDataItems, 17);
        items.band.dataSet = pn::Items;
        items.band.stretch = true;
        items.band.font = font(8.5);
        for (const ItemColumn &c : itemColumns) {
            // Left 0 and width 10 are placeholders that documentLayoutHook replaces. The hook
            // takes a label width above 10.5 as a minimum wished by the template, so a wider
            // placeholder here would change the column widths.
            ReportObject &label
                = header.memo(QString(c.label), {0, 6, 10, 28}, QString::fromUtf8(c.caption),
                              font(7.5, true), Qt::AlignHCenter | Qt::AlignVCenter);
            label.fill = headerFill;
            label.frameSides = FrameAll;
            label.color = ruleColour;
            label.visible = c.visible;
            // Built by hand and not through memo, which would give the cell a font. Without one it
            // follows the font of the items band, and so a size set on that band.
            ReportObject cell;
            cell.kind = ReportObjectKind::Memo;
            cell.name = QString::fromLatin1(c.cell);
            cell.rect = {0, 0, 10, 17};
            cell.text = QString::fromUtf8(c.expression);
            cell.alignment = c.alignment | Qt::AlignTop;
            cell.frameSides = FrameBottom;
            cell.color = ruleColour;
            // Only the name may grow the row; the other cells keep their height of 17.
            cell.stretch = c.width == 0;
            if (c.money)
                cell.displayFormat = moneyFormat;
            cell.visible = c.visible;
            items.band.objects.push_back(cell);
        }
        // Second line of a row, under the name. It reaches from 15 to 28, past the 17 units of the
        // band, and so relies on the band's stretch. Having a font of its own, it ignores a size
        // set on the band. It is hidden until switched on, and even then drops out on rows where
        // the text is empty.
        ReportObject description;
        description.kind = ReportObjectKind::Memo;
        description.name = pn::edtOpis;
        description.rect = {0, 15, 10, 13};
        description.text = QStringLiteral("[Items.\"OPIS\"]");
        description.font = font(7, false, greyText);
        description.font->italic = true;
        description.stretch = true;
        description.hideIfEmpty = true;
        description.visible = false;
        items.band.objects.push_back(description);
        model.bands.push_back(header.band);
        model.bands.push_back(items.band);
    }
    {
        // One row for each record of the rates dataset. The amounts have no real place yet: the
        // hook puts each under the column it belongs to, or hides it when that column is hidden.
        BandBuilder b(ReportBandKind::MasterData, pn::DataStawkiVat, 16);
        b.band.dataSet = pn::stawkiVAT;
        b.band.font = font(8.5);
        b.memo(QStringLiteral("MemoWTym"), {0, 0, 60, 16}, QStringLiteral("W tym"), font(8),
               Qt::AlignRight | Qt::AlignTop);
        // The rate is not an amount, so it is centred and gets no money format, while the other
        // three are aligned to the right.
        for (const auto &[name, field, money] :
             {std::tuple{"edtStawkaNetto", "NETTO", true}, std::tuple{"edtStawkaVat", "VAT", false},
              std::tuple{"edtStawkaKwota", "KWOTAVAT", true},
              std::tuple{"edtStawkaBrutto", "BRUTTO", true}}) {
            ReportObject &o = b.memo(QString(name), {0, 0, 10, 16},
                                     QStringLiteral("[stawkiVAT.\"%1\"]").arg(field), font(8.5),
                                     (money ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignTop);
            if (money)
                o.displayFormat = moneyFormat;
            o.frameSides = FrameBottom;
            o.color = ruleColour;
        }
        model.bands.push_back(b.band);
    }
    {
        BandBuilder b(ReportBandKind::Summary, QStringLiteral("ReportTotals"), 24);
        b.memo(pn::MemoSummaryTotalText, {0, 3, 60, 18}, QStringLiteral("Razem"), font(9, true),
               Qt::AlignRight | Qt::AlignVCenter);
        // Only top, height and style are final here. Left and width come from the matching item
        // column at layout time, and the texts start empty.
        for (const QLatin1String &name :
             {pn::MemoSummaryNetto, pn::MemoSummaryVat, pn::MemoSummaryGross}) {
            ReportObject &o = b.memo(QString(name), {0, 3, 10, 18}, QString(), font(9, true),
                                     Qt::AlignRight | Qt::AlignVCenter);
            o.fill = headerFill;
        }
        // The stamp shares the band with the totals and uses the space left of the first amount.
        // It ends at 150, and the word Razem begins 160 units before the first amount column, so
        // the two stay apart as long as that column starts at 310 or further right.
        ReportObject &paid
            = b.memo(pn::MemoPaid, {0, 2, 150, 20}, QStringLiteral("ZAPŁACONA"),
                     font(11, true, QColor(0x1B, 0x6E, 0x2E)), Qt::AlignHCenter | Qt::AlignVCenter);
        paid.frameSides = FrameAll;
        paid.color = QColor(0x1B, 0x6E, 0x2E);
        paid.lineWidth = 1.5;
        paid.visible = false;
        model.bands.push_back(b.band);
    }
    {
        BandBuilder b(ReportBandKind::Summary, pn::ReportCurrency, 40);
        // Visibility is switched on the band, which is why the memos inside it start visible.
        b.band.visible = false;
        b.memo(QStringLiteral("MemoCurrencyTitle"), {0, 4, 300, 16},
               QStringLiteral("Kwoty po przeliczeniu (PLN)"), font(8, true, greyText));
        b.memo(QStringLiteral("LabelCourse"), {0, 20, 40, 16}, QStringLiteral("Kurs:"),
               font(8, false, greyText));
        b.memo(pn::MemoCourse, {40, 20, 260, 16}, QString(), font(8));
        // Like the totals, these three take left and width from the net, VAT and gross columns.
        for (const QLatin1String &name :
             {pn::MemoCourseNet, pn::MemoCourseVat, pn::MemoCourseGross})
            b.memo(QString(name), {0, 4, 10, 16}, QString(), font(8.5),
                   Qt::AlignRight | Qt::AlignTop);
        model.bands.push_back(b.band);
    }
    {
        // Rows are placed 18 units apart, at 36, 54, 72 and so on to 144. Label and value are
        // separate objects with separate visibility. The comments at 164 and the picture at 182
        // begin below the 160 units of the band and depend on its stretch for room.
        BandBuilder b(ReportBandKind::Summary, pn::ReportSummary, 160);
        b.band.stretch = true;
        const double labelWidth = 130;
        const double valueX = labelWidth;
        const double valueWidth = contentWidth - labelWidth;
        b.memo(QStringLiteral("LabelSummaryValue"), {0, 12, labelWidth, 22},
               QStringLiteral("Do zapłaty:"), font(11, true), Qt::AlignLeft | Qt::AlignVCenter);
        b.memo(pn::MemoSummaryValue, {valueX, 12, valueWidth, 22}, QString(), font(14, true),
               Qt::AlignLeft | Qt::AlignVCenter);
        b.memo(QStringLiteral("LabelInWords"), {0, 36, labelWidth, 16}, QStringLiteral("Słownie:"),
               font(8.5, false, greyText));
        b.memo(pn::MemoSummaryInWordsPl, {valueX, 36, valueWidth, 16}, QString(), font(8.5)).stretch
            = true;
        ReportObject &paidLabel
            = b.memo(pn::LabelPaidAndLeft, {0, 54, labelWidth, 16},
                     QStringLiteral("Wpłacono/pozostało:"), font(8.5, false, greyText));
        paidLabel.visible = false;
        ReportObject &paidValue
            = b.memo(pn::MemoPaidAndLeft, {valueX, 54, valueWidth, 16}, QString(), font(8.5));
        paidValue.visible = false;
        // Label and value hide in different ways: the label is off until it is switched on, the
        // value drops out by itself when empty. A printout that fills the order therefore also has
        // to show the label.
        ReportObject &orderLabel = b.memo(pn::LabelOrder, {0, 72, labelWidth, 16},
                                          QStringLiteral("Zlecenie:"), font(8.5, false, greyText));
        orderLabel.visible = false;
        ReportObject &order
            = b.memo(pn::MemoOrder, {valueX, 72, valueWidth, 16}, QString(), font(8.5));
        order.stretch = true;
        order.hideIfEmpty = true;
        ReportObject &exemptionLabel
            = b.memo(pn::LabelTaxExemption, {0, 90, 190, 16},
                     QStringLiteral("Podstawa do zwolnienia z VAT:"), font(8.5, false, greyText));
        exemptionLabel.visible = false;
        // The basis follows its label on the same line (the blanks before it are not printed).
        ReportObject &exemption
            = b.memo(pn::MemoTaxExemption, {190, 90, contentWidth - 190, 16}, QString(), font(8.5));
        exemption.stretch = true;
        exemption.visible = false;
        // The flags of the account objects are only starting values. documentLayoutHook sets them
        // anew from the account variables, so showing or hiding these objects from outside has no
        // lasting effect; set the variables instead.
        ReportObject &bankLabel = b.memo(pn::lblBankAccount, {0, 108, labelWidth, 16},
                                         QStringLiteral("Konto:"), font(8.5, false, greyText));
        bankLabel.visible = false;
        ReportObject &bank1 = b.memo(pn::mBankAccount1, {valueX, 108, valueWidth, 16},
                                     QStringLiteral("[VarAccountFirst]"), font(8.5, true));
        bank1.stretch = true;
        bank1.visible = false;
        ReportObject &bank2 = b.memo(pn::mBankAccount2, {valueX, 126, valueWidth, 16},
                                     QStringLiteral("[VarAccountSecond]"), font(8.5, true));
        bank2.stretch = true;
        bank2.visible = false;
        // Four memos read as one sentence across the row: 0 to 90, 90 to 170, 170 to 220 and the
        // amount from 220. Only the visibility of the amount has to be set, as the hook gives the
        // other three the same.
        ReportObject &balance
            = b.memo(pn::lblBalance, {0, 144, 90, 16}, QStringLiteral("Saldo na dzień"),
                     font(8.5, false, greyText));
        balance.visible = false;
        ReportObject &balanceDate = b.memo(pn::mBalanceDate, {90, 144, 80, 16},
                                           QStringLiteral("[dDataWystawienia]"), font(8.5));
        balanceDate.visible = false;
        ReportObject &balanceIs = b.memo(pn::lblBalanceIs, {170, 144, 50, 16},
                                         QStringLiteral("wynosi"), font(8.5, false, greyText));
        balanceIs.visible = false;
        ReportObject &balanceAmount
            = b.memo(pn::mBalanceAmount, {220, 144, 200, 16},
                     QStringLiteral("[<dSaldo>] [<VarCurrency>]"), font(8.5, true));
        balanceAmount.displayFormat = moneyFormat;
        balanceAmount.visible = false;
        ReportObject &comments
            = b.memo(pn::MemoComments, {0, 164, contentWidth, 16}, QString(), font(8.5));
        comments.stretch = true;
        comments.visible = false;
        ReportObject &commentImage
            = b.object(ReportObjectKind::Picture, pn::imageComment, {0, 182, contentWidth, 1});
        commentImage.visible = false;
        model.bands.push_back(b.band);
    }
    {
        BandBuilder b(ReportBandKind::Summary, QStringLiteral("ReportSignature"), 110);
        // Keeps picture, line and captions on one page, so that a signature is not parted from the
        // name below it.
        b.band.keepTogether = true;
        const double w = 240;
        const double right = contentWidth - w;
        ReportObject &signature
            = b.object(ReportObjectKind::Picture, pn::PictureSignatureSeller, {0, 18, w, 50});
        signature.dataSet = pn::Sprzedawcy;
        signature.dataField = QStringLiteral("PODPIS");
        // The text sits at the bottom of its box, which ends at 84, just above the line at 86; the
        // small caption follows at 88.
        b.memo(pn::MemoSignatureSeller, {0, 68, w, 16}, QStringLiteral("Sprzedawca"), font(8.5),
               Qt::AlignHCenter | Qt::AlignBottom);
        ReportObject &sellerLine = b.object(ReportObjectKind::Line,
                                            QStringLiteral("LineSignatureSeller"), {0, 86, w, 0});
        sellerLine.color = greyText;
        sellerLine.lineWidth = 0.6;
        b.memo(QStringLiteral("MemoSignatureSellerSub"), {0, 88, w, 14},
               QStringLiteral("Osoba upoważniona do wystawienia"), font(7, false, greyText),
               Qt::AlignHCenter | Qt::AlignTop);
        ReportObject &purchaser
            = b.memo(pn::MemoSignaturePurchaser, {right, 68, w, 16}, QStringLiteral("Kontrahent"),
                     font(8.5), Qt::AlignHCenter | Qt::AlignBottom);
        purchaser.visible = false;
        ReportObject &purchaserSub
            = b.memo(pn::MemoSignaturePurchaserSub, {right, 88, w, 14},
                     QStringLiteral("Osoba upoważniona do odbioru"), font(7, false, greyText),
                     Qt::AlignHCenter | Qt::AlignTop);
        // The purchaser's line is the top frame of this memo and not a Line object as on the
        // seller's side. Hiding the memo thus removes the line as well.
        purchaserSub.frameSides = FrameTop;
        purchaserSub.color = greyText;
        purchaserSub.visible = false;
        ReportObject &received = b.memo(QStringLiteral("MemoDataOdbioru"), {w + 20, 88, 150, 14},
                                        QStringLiteral("Data odbioru"), font(7, false, greyText),
                                        Qt::AlignHCenter | Qt::AlignTop);
        received.frameSides = FrameTop;
        received.color = greyText;
        received.visible = false;
        model.bands.push_back(b.band);
    }
    {
        BandBuilder b(ReportBandKind::Summary, pn::ReportQrCodes, 120);
        b.band.keepTogether = true;
        // Everything in this band starts hidden. The payment code is centred over its label: the
        // picture runs from 12 to 108 and the label from 0 to 120, so both have their middle at
        // 60.
        ReportObject &payment
            = b.object(ReportObjectKind::QrImage, pn::PictureQrCodePayment, {12, 6, 96, 96});
        payment.visible = false;
        ReportObject &paymentLabel = b.memo(pn::MemoQrCodePaymentLabel, {0, 102, 120, 14},
                                            QStringLiteral("Zeskanuj i ZAPŁAĆ"), font(7, true),
                                            Qt::AlignHCenter | Qt::AlignTop);
        paymentLabel.visible = false;
        ReportObject &ksef = b.object(ReportObjectKind::QrImage, pn::PictureQrCodeKsef,
                                      {contentWidth - 96, 6, 96, 96});
        ksef.visible = false;
        // Both KSeF texts are aligned right and end 100 units before the right edge (250 - 150 and
        // 330 - 230), which leaves 4 units to the code starting at 96. Widening one of them means
        // moving its left edge by the same amount.
        ReportObject &ksefLabel = b.memo(pn::MemoStatusKsef, {contentWidth - 250, 30, 150, 14},
                                         QStringLiteral("Sprawdź w KSeF"), font(7, true),
                                         Qt::AlignRight | Qt::AlignTop);
        ksefLabel.visible = false;
        ReportObject &ksefNumber
            = b.memo(pn::MemoKsefReferenceNumber, {contentWidth - 330, 46, 230, 28}, QString(),
                     font(7), Qt::AlignRight | Qt::AlignTop);
        ksefNumber.visible = false;
        model.bands.push_back(b.band);
    }
    {
        BandBuilder b(ReportBandKind::Summary, pn::ReportAdditionalText, 22);
        b.band.visible = false;
        // Band and memo both stretch: the memo grows with its text, and the band with the memo.
        b.band.stretch = true;
        b.memo(pn::MemoAdditionalText, {0, 4, contentWidth, 16}, QStringLiteral("Dodatkowy tekst"),
               font(8.5))
            .stretch
            = true;
        model.bands.push_back(b.band);
    }
    {
        // Already carries its full wording, so showing the band is enough to print it.
        BandBuilder b(ReportBandKind::Summary, pn::ReportExtendedText, 22);
        b.band.visible = false;
        b.band.stretch = true;
        b.memo(pn::MemoExtendedText, {0, 4, contentWidth, 16},
               QStringLiteral("Dokument nie jest fakturą i nie został wystawiony w związku z "
                              "zaistnieniem obowiązku podatkowego VAT."),
               font(8.5, true))
            .stretch
            = true;
        model.bands.push_back(b.band);
    }
}

// Adds two payment slips side by side, 20 units apart, in a band that starts hidden. The object
// names carry the part number, 1 or 2, because findObject looks objects up by name alone and equal
// names could not be told apart.
void addTransferOrder(ReportTemplateModel &model)
{
    BandBuilder b(ReportBandKind::Summary, pn::Child1, 210);
    b.band.visible = false;
    b.band.keepTogether = true;
    const double half = (contentWidth - 20) / 2;
    int part = 1;
    for (const auto &[x, title] : {std::pair{0.0, "Odcinek dla przyjmującego wpłatę"},
                                   std::pair{half + 20, "Polecenie przelewu / wpłata gotówkowa"}}) {
        const QString n = QString::number(part);
        ReportObject &frame
            = b.object(ReportObjectKind::Frame, "FrameTransfer" + n, {x, 10, half, 196});
        frame.color = greyText;
        frame.lineWidth = 0.8;
        b.memo("MemoTransferTitle" + n, {x + 4, 12, half - 8, 16}, QString::fromUtf8(title),
               font(8.5, true));
        // The position in this array matters: the loop below picks rows 2, 4 and 5 by index, so a
        // row inserted before them means changing those numbers. Rows with an expression take
        // their values from datasets and variables; the empty ones are filled through their object
        // names.
        const struct
        {
            const char *label;
            QString value;
        } rows[] = {{"nazwa odbiorcy:", QStringLiteral("[Sprzedawcy.\"FIRMA\"]")},
                    {"nr rachunku odbiorcy:", QStringLiteral("[NumerKontaPrzelew]")},
                    {"kwota:", QString()},
                    {"nazwa zleceniodawcy:",
                     QStringLiteral("[Kontrahenci.\"FIRMA\"], [Kontrahenci.\"ULICA\"], "
                                    "[Kontrahenci.\"KOD\"] [Kontrahenci.\"MIEJSCOWOSC\"]")},
                    {"faktura:", QString()},
                    {"kwota słownie:", QString()}};
        // Row tops are 32 + 26 * row. Row 5 starts at 162 and its value ends at 162 + 10 + 14 =
        // 186, just above the signature text at 190. A seventh row would start at 188 and run into
        // it.
        double y = 32;
        int row = 0;
        for (const auto &r : rows) {
            b.memo(QStringLiteral("LabelTransfer%1_%2").arg(part).arg(row),
                   {x + 4, y, half - 8, 11}, QString::fromUtf8(r.label),
                   font(6.5, false, greyText));
            QString name = QStringLiteral("MemoTransfer%1_%2").arg(part).arg(row);
            QString text = r.value;
            // The amount in row 2 has its own name in each slip, and both have to be filled. Row 4
            // gets the document number from the layout hook. Row 5 is filled in the first slip
            // only; the hook copies it to the second.
            if (row == 2)
                name = part == 1 ? QString(pn::MemoPaidLeft1) : QString(pn::MemoPaidLeft2);
            else if (row == 4)
                name = "MemoTransferNumber" + n;
            else if (row == 5) {
                name = part == 1 ? pn::MemoLeftToPaidInWordsPl
                                 : QStringLiteral("MemoLeftToPaidInWordsPl2");
            }
            ReportObject &value = b.memo(name, {x + 4, y + 10, half - 8, 14}, text, font(8, true));
            value.frameSides = FrameBottom;
            value.color = ruleColour;
            // The rows have a fixed distance, so a long value must stay on one line; wrapped, it
            // would need the space of the next label.
            value.wordWrap = false;
            y += 26;
            ++row;
        }
        b.memo("MemoTransferSign" + n, {x + 4, 190, half - 8, 14},
               QStringLiteral(".........................................   Opłata, podpis przyjm."),
               font(6.5, false, greyText));
        ++part;
    }
    model.bands.push_back(b.band);
}

// A missing object counts as hidden, so whatever depends on it drops out in a template that lacks
// it.
bool isShown(const ReportTemplateModel &model, const QString &name)
{
    const ReportObject *o = model.findObject(name);
    return o && o->visible;
}

// Does nothing when the template lacks the object, so the hook can name objects without knowing
// which template it runs on.
void setShown(ReportTemplateModel &model, const QString &name, bool visible)
{
    if (ReportObject *o = model.findObject(name))
        o->visible = visible;
}

// Evaluates the bare name as an expression against the model and turns the result into text.
// Trimming makes a value of nothing but blanks count as empty, which the account lines rely on.
QString variableText(const ReportTemplateModel &model, const QString &name)
{
    ExpressionContext context;
    context.model = &model;
    return displayText(evaluateExpression(name, context), QString()).trimmed();
}

// What the document templates' scripts did: cells follow their labels, the
// columns close up with the name column taking the rest, totals follow their
// columns, and empty blocks drop out.
void documentLayoutHook(ReportTemplateModel &model)
{
    // Columns: visible ones get consecutive places, each as wide as its widest value needs
    // (a template's own label width at least), in a smaller font when they would squeeze the
    // name column; the name column takes the rest.
    QStringList fields;
    // Runs parallel to fields: entry for entry, the least width of the same column.
    std::vector<double> minimums;
    // Gathers the visible columns apart from the name. The second walk below uses the same table
    // and the same conditions, which is what makes the n-th fitted width belong to the n-th column
    // gathered here.
    for (const ItemColumn &c : itemColumns) {
        const ReportObject *label = model.findObject(QString(c.label));
        const ReportObject *cell = model.findObject(QString::fromLatin1(c.cell));
        if (!label || !cell || !label->visible || c.width == 0)
            continue;
        fields << itemFieldOf(*cell);
        // A label still at the placeholder width expresses no wish: 10 gives the minimum 28, while
        // a label set to 60 gives 60.
        minimums.push_back(label->rect.width() > 10.5 ? label->rect.width() : 28.0);
    }
    // The size set on the items band is the one wished for; 8.5 steps in when the band or its font
    // is missing. It is kept apart from cellFont because the totals start from this font and not
    // from the fitted one.
    const ReportBand *itemsBand = model.findBand(pn::MasterDataItems);
    const ReportFont itemsFont = itemsBand && itemsBand->font ? *itemsBand->font : font(8.5);
    const FittedColumns fitted
        = fitItemColumns(fields, minimums, contentWidth, 150, itemsFont.pointSize);
    // Only the point size comes from the fitting; the rest of the items font is kept.
    ReportFont cellFont = itemsFont;
    cellFont.pointSize = fitted.pointSize;
    double fixed = 0;
    for (double width : fitted.widths)
        fixed += width;
    // The name column never gets less than 110. If the others leave 90 units, it still takes 110,
    // and the columns after it move right by the difference.
    const double nameWidth = std::max(110.0, contentWidth - fixed);
    double x = 0;
    size_t fixedIndex = 0;
    // A hidden column leaves x as it is, so the next visible one closes up. With Lp. 32 wide, the
    // name 300 wide and PKWiU hidden, the name starts at 32 and the quantity at 332.
    for (const ItemColumn &c : itemColumns) {
        ReportObject *label = model.findObject(QString(c.label));
        ReportObject *cell = model.findObject(QString::fromLatin1(c.cell));
        if (!label || !cell)
            continue;
        // Comes before the test below, so that a hidden label takes its cell with it.
        cell->visible = label->visible;
        if (!label->visible)
            continue;
        // The index advances only for columns with a width of their own, as in the first walk; if
        // the name column used up an entry, all later columns would get their neighbour's width.
        const double width = c.width > 0 ? fitted.widths.at(fixedIndex++) : nameWidth;
        label->rect = QRectF(x, label->rect.top(), width, label->rect.height());
        cell->rect = QRectF(x, cell->rect.top(), width, cell->rect.height());
        cell->font = cellFont;
        if (c.width == 0) {
            // The description takes the left edge and width of the name column but keeps its own
            // top.
            if (ReportObject *description = model.findObject(pn::edtOpis))
                description->rect
                    = QRectF(x, description->rect.top(), width, description->rect.height());
        }
        x += width;
    }
    // Looks at the flag on the template and not at the text of a row, so with descriptions
    // switched on the name cell loses its bottom rule throughout. The rule would otherwise run
    // between a name and its description.
    if (ReportObject *description = model.findObject(pn::edtOpis);
        description && description->visible) {
        // The description line sits under the name and grows the row.
        if (ReportObject *name = model.findObject(QStringLiteral("edtNazwa")))
            name->frameSides = FrameNone;
    }

    // VAT summary, totals and PLN amounts stand under the columns they sum.
    const QLatin1String none;
    // Each entry names the label of an item column and the objects that line up with it. The VAT
    // rate is not summed, so it has no total and no PLN amount; the loop skips the empty names.
    const struct
    {
        QLatin1String column;
        QLatin1String summary;
        QLatin1String total;
        QLatin1String course;
    } under[] = {
        {pn::lblWartoscNetto, QLatin1String("edtStawkaNetto"), pn::MemoSummaryNetto,
         pn::MemoCourseNet},
        {pn::lblVAT, QLatin1String("edtStawkaVat"), none, none},
        {pn::lblKwotaVAT, QLatin1String("edtStawkaKwota"), pn::MemoSummaryVat, pn::MemoCourseVat},
        {pn::lblWartoscBrutto, QLatin1String("edtStawkaBrutto"), pn::MemoSummaryGross,
         pn::MemoCourseGross}};
    // Becomes the left edge of the leftmost of these columns that is shown, and stays at the right
    // edge of the content when none is.
    double firstAmountX = contentWidth;
    for (const auto &u : under) {
        const ReportObject *column = model.findObject(QString(u.column));
        const bool shown = column && column->visible;
        for (const QLatin1String &name : {u.summary, u.total, u.course}) {
            if (name.isEmpty())
                continue;
            ReportObject *o = model.findObject(QString(name));
            if (!o)
                continue;
            // Only switches off. An object hidden by the printout stays hidden when its column is
            // shown; it is merely moved.
            if (!shown) {
                o->visible = false;
                continue;
            }
            o->rect = QRectF(column->rect.left(), o->rect.top(), column->rect.width(),
                             o->rect.height());
            // The rate rows take the cells' font; a total larger than any row gets a smaller
            // one rather than a second line.
            if (name.startsWith(QLatin1String("edtStawka")))
                o->font = cellFont;
            else
                shrinkToOneLine(*o, itemsFont);
        }
        if (shown)
            firstAmountX = std::min(firstAmountX, column->rect.left());
    }
    // Can only hide the band, never bring back one that the printout has hidden.
    if (ReportBand *vatBand = model.findBand(pn::DataStawkiVat))
        vatBand->visible = vatBand->visible && isShown(model, pn::lblVAT);
    // Both labels end 6 units before the first amount. With that column at 300, W tym spans 0 to
    // 294 and Razem 140 to 294.
    if (ReportObject *wtym = model.findObject(QStringLiteral("MemoWTym")))
        wtym->rect = QRectF(0, 0, std::max(10.0, firstAmountX - 6), wtym->rect.height());
    if (ReportObject *total = model.findObject(pn::MemoSummaryTotalText))
        total->rect = QRectF(firstAmountX - 160, total->rect.top(), 154, total->rect.height());
    if (ReportObject *paid = model.findObject(pn::MemoPaid))
        paid->rect.moveLeft(0);

    // Heading of a collective document under the standard header style.
    const bool mirrored = isTruthy(model.variable(pn::VarHeaderStyle));
    // Under the mirrored style the heading given to the template stays.
    if (!mirrored && model.variable(pn::iRodzaj).toInt() == 15) {
        if (ReportObject *heading = model.findObject(pn::Memo6))
            heading->text = QStringLiteral("Dokument zbiorczy");
    }
    // The mirrored header puts the title block on the right and the logo on the left.
    if (mirrored) {
        // The memos keep their width, so one of 480 units ends exactly at the right edge. The mask
        // replaces only the horizontal alignment and leaves the vertical part as it was.
        for (const QLatin1String &name :
             {pn::Memo6, pn::MemoNumber, pn::MemoNaglowek, pn::MemoPodtyp}) {
            if (ReportObject *o = model.findObject(QString(name))) {
                o->rect.moveLeft(contentWidth - o->rect.width());
                o->alignment = (o->alignment & ~Qt::AlignHorizontal_Mask) | Qt::AlignRight;
            }
        }
        // Both memos move by the same distance, contentWidth - 480, so the values stay 170 units
        // to the right of their labels and the lines still match.
        for (const QLatin1String &name : {pn::LabelHeaderDates, pn::MemoHeaderDates}) {
            if (ReportObject *o = model.findObject(QString(name)))
                o->rect.moveLeft(o->rect.left() + contentWidth - 480);
        }
    }

    // The QR band only when one of its pictures prints.
    const auto pictureShown = [&](const QLatin1String &name) {
        // The visible flag alone is not enough: a picture that was switched on but never got an
        // image does not count, and would otherwise keep the band with nothing but its texts.
        const ReportObject *o = model.findObject(QString(name));
        return o && o->visible && !o->picture.isNull();
    };
    if (ReportBand *qr = model.findBand(pn::ReportQrCodes))
        qr->visible
            = qr->visible
              && (pictureShown(pn::PictureQrCodePayment) || pictureShown(pn::PictureQrCodeKsef));

    // The blanks before the exemption basis made room for its label in a memo of its own;
    // here the basis has its own place beside the label.
    if (ReportObject *exemption = model.findObject(pn::MemoTaxExemption)) {
        // Counts only the leading blanks; those inside the text stay. A basis preceded by three
        // blanks loses 3 characters. The size is tested first, so an empty text or one made of
        // blanks ends the loop in time.
        int blanks = 0;
        while (blanks < exemption->text.size() && exemption->text.at(blanks) == u' ')
            ++blanks;
        exemption->text.remove(0, blanks);
    }

    // Accounts print only when they are known.
    const bool first = !variableText(model, pn::VarAccountFirst).isEmpty();
    // The label goes with the first account, while the second is judged by its own variable.
    setShown(model, pn::lblBankAccount, first);
    setShown(model, pn::mBankAccount1, first);
    setShown(model, pn::mBankAccount2, !variableText(model, pn::VarAccountSecond).isEmpty());

    // The balance line stands or falls with its amount.
    const bool balance = isShown(model, pn::mBalanceAmount);
    for (const QLatin1String &name : {pn::lblBalance, pn::mBalanceDate, pn::lblBalanceIs})
        setShown(model, QString(name), balance);

    // The transfer order repeats the document number and the amount in words.
    if (const ReportObject *number = model.findObject(pn::MemoNumber)) {
        // The flag has to travel with the text, or tags in the number would be treated differently
        // on the slips. Templates without a transfer order have no such objects and are left
        // alone.
        for (const char *name : {"MemoTransferNumber1", "MemoTransferNumber2"}) {
            if (ReportObject *o = model.findObject(QString(name))) {
                o->text = number->text;
                o->allowTags = number->allowTags;
            }
        }
    }
    // The visibility is copied too, so the second slip does not show words that the first one
    // hides.
    if (const ReportObject *words = model.findObject(pn::MemoLeftToPaidInWordsPl)) {
        if (ReportObject *copy = model.findObject(QStringLiteral("MemoLeftToPaidInWordsPl2"))) {
            copy->text = words->text;
            copy->visible = words->visible;
        }
    }
}

// "W tym" stands on the first row of the VAT summary only.
void documentBandHook(const ReportTemplateModel &, ReportBand &band, int row)
{
    // Row 0 leaves here and keeps the memo as it arrived; from row 1 on the loop hides it. Nothing
    // in this hook switches it on again. The band name is compared without regard to case.
    if (band.name.compare(pn::DataStawkiVat, Qt::CaseInsensitive) != 0 || row == 0)
        return;
    for (ReportObject &o : band.objects) {
        if (o.name == u"MemoWTym")
            o.visible = false;
    }
}

// Builds one document template and hands its ownership to the caller. The name does more than
// label the template: it also decides whether the transfer order is added. The heading is only the
// starting text of Memo6, which the layout hook may replace.
std::unique_ptr<ReportComponent> documentTemplate(const QString &name, const QString &title,
                                                  const QString &heading)
{
    auto component = std::make_unique<ReportComponent>();
    ReportTemplateModel &model = component->model;
    model.name = name;
    model.title = title;
    model.defaultFont = font(9);
    // The order of these calls is the order of the bands in the model: the transfer order comes
    // after the document's own summary bands, and the page footer is added last.
    addDocumentBands(model, heading);
    if (name == u"FrxInvoice")
        addTransferOrder(model);
    addPageFooter(model);
    // The hooks hold no state of their own and find everything by name in the model they are
    // given, so all document templates can share them.
    model.beforeLayout = documentLayoutHook;
    model.beforeBand = documentBandHook;
    return component;
}

// Lists, registers, the ledger and the chart: a title, the
// rows of their report data and page numbers; no footer memos, and their page
// is not named "ReportPage".
std::unique_ptr<ReportComponent> listTemplate(const QString &name, const QString &title,
                                              bool landscape, const QString &dataSet)
{
    auto component = std::make_unique<ReportComponent>();
    ReportTemplateModel &model = component->model;
    model.name = name;
    model.title = title;
    model.defaultFont = font(8.5);
    model.page.name = QStringLiteral("Page1");
    // Has to come before the width is worked out: a landscape page swaps its sides, and the title
    // and page number are placed by the longer one.
    if (landscape)
        model.page.size = QSizeF(a4HeightUnits, a4WidthUnits);
    const double width = model.page.size.width() - 20 * reportUnitsPerMm;
    {
        BandBuilder b(ReportBandKind::ReportTitle, QStringLiteral("ReportTitle1"), 40);
        b.memo(QStringLiteral("MemoTitle"), {0, 0, width, 28}, title, font(15, true));
        model.bands.push_back(b.band);
    }
    {
        // Bears the same name as the item band of the documents, so the rows are addressed alike
        // in both. The band starts without objects and has only its dataset.
        BandBuilder b(ReportBandKind::MasterData, pn::MasterDataItems, 16);
        b.band.dataSet = dataSet;
        b.band.stretch = true;
        model.bands.push_back(b.band);
    }
    {
        BandBuilder b(ReportBandKind::PageFooter, QStringLiteral("PageFooter1"), 20);
        b.memo(QStringLiteral("MemoPageNumber"), {width - 160, 4, 160, 14},
               QStringLiteral("Strona [Page#]/[TotalPages#]"), font(7.5, false, greyText),
               Qt::AlignRight | Qt::AlignTop);
        model.bands.push_back(b.band);
    }
    return component;
}

} // namespace

// Returns a new template owned by the caller, or null for a number that no builder knows, so test
// the result before use. The builders are asked in a fixed order and the first to answer wins: a
// number handled by one of them reaches neither the later ones nor the switch, where a case for it
// would have no effect.
std::unique_ptr<ReportComponent> buildReportTemplate(int n)
{
    if (std::unique_ptr<ReportComponent> family = buildCorrectionFamilyTemplate(n))
        return family;
    if (std::unique_ptr<ReportComponent> kind = buildDocumentKindTemplate(n))
        return kind;
    if (std::unique_ptr<ReportComponent> list = buildListTemplate(n))
        return list;
    if (std::unique_ptr<ReportComponent> side = buildSideDocumentTemplate(n))
        return side;
    if (std::unique_ptr<ReportComponent> accounting = buildAccountingTemplate(n))
        return accounting;
    const QString faktura = QStringLiteral("Faktura");
    // The document cases differ in name, title and heading only; their bands and hooks are the
    // shared ones. A change in addDocumentBands therefore reaches every document made here.
    switch (n) {
    // The one document with an empty title, and the one whose name brings in the transfer order.
    case rtFrxInvoice:
        return documentTemplate(QStringLiteral("FrxInvoice"), QString(), faktura);
    case rtFrxInvoiceExport:
        return documentTemplate(QStringLiteral("FrxInvoiceExport"), faktura, faktura);
    case rtFrxInvoiceCorrection:
        return documentTemplate(QStringLiteral("FrxInvoiceCorrection"), faktura,
                                QStringLiteral("Faktura korygująca"));
    case rtFrxInvoiceRRCorrection:
        return documentTemplate(QStringLiteral("FrxInvoiceRRCorrection"), faktura,
                                QStringLiteral("Faktura VAT RR korygująca"));
    case rtFrxInvoiceEUCorrection:
        return documentTemplate(QStringLiteral("FrxInvoiceEUCorrection"), faktura,
                                QStringLiteral("Faktura korygująca"));
    case rtFrxInvoiceRR:
        return documentTemplate(QStringLiteral("FrxInvoiceRR"), faktura,
                                QStringLiteral("Faktura VAT RR"));
    case rtFrxInvoiceEU:
        return documentTemplate(QStringLiteral("FrxInvoiceEU"), faktura, faktura);
    case rtFrxInvoiceAdvance:
        return documentTemplate(QStringLiteral("FrxInvoiceAdvance"), faktura,
                                QStringLiteral("Faktura zaliczkowa"));
    case rtFakturaZ:
        return documentTemplate(QStringLiteral("FakturaZ"), faktura,
                                QStringLiteral("Faktura zaliczkowa"));
    case rtInvoiceGB:
        return documentTemplate(QStringLiteral("InvoiceGB"), QStringLiteral("Invoice"),
                                QStringLiteral("Invoice"));
    case rtInvoiceIE:
        return documentTemplate(QStringLiteral("InvoiceIE"), QStringLiteral("Invoice"),
                                QStringLiteral("Invoice"));
    case rtFrxReceipt:
        return documentTemplate(QStringLiteral("FrxReceipt"), faktura, QStringLiteral("Paragon"));
    case rtFrxBill:
        return documentTemplate(QStringLiteral("FrxBill"), faktura, QStringLiteral("Rachunek"));
    case rtFrxBillCorrection:
        return documentTemplate(QStringLiteral("FrxBillCorrection"), faktura,
                                QStringLiteral("Rachunek korygujący"));
    case rtRechnung:
        return documentTemplate(QStringLiteral("Rechnung"), QStringLiteral("Rechnung"),
                                QStringLiteral("Rechnung"));
    case rtFrxGoodsDelivery:
        return documentTemplate(QStringLiteral("FrxGoodsDelivery"), faktura,
                                QStringLiteral("Wydanie towaru"));
    // The only list among these cases: a landscape page with rows from the Wykresy dataset and
    // without the document hooks.
    case rtFrxChart:
        return listTemplate(QStringLiteral("FrxChart"), QStringLiteral("Wykres"), true,
                            QStringLiteral("Wykresy"));
    case rtFrxOrder:
        return documentTemplate(QStringLiteral("FrxOrder"), faktura, QStringLiteral("Zlecenie"));
    default:
        return nullptr;
    }
}
