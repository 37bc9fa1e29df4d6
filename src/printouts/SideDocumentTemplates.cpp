/*
 * Builds in code the layouts of five printed side documents: a cash-in voucher, an accounting
 * note, a correcting note, a payment demand and a warranty card. The public function picks a
 * builder by number, and the builder fills a ReportComponent's model with bands linked to one
 * another by name through childBand and masterBand. Bands are put together in a local helper and
 * copied into the model, so changing the helper after its push_back has no effect. What depends on
 * the data is settled in a beforeLayout hook, set by the accounting note and the demand, which
 * finds objects by name; renaming an object means renaming it there too.
 */
#include "SideDocumentTemplates.h"

#include "ReportComponent.h"
#include "TFormReports.h"

#include <PrintoutNames.h>
#include <ReportExpression.h>

#include <QColor>

namespace pn = PrintoutNames;

namespace {

// The width the layouts spread over, in report units: A4 less 20 mm in total. A right-aligned box
// starts at contentWidth minus its own width.
const double contentWidth = a4WidthUnits - 20 * reportUnitsPerMm;
const QColor headerFill(0xE9, 0xED, 0xF2);
const QColor ruleColour(0xB0, 0xB6, 0xBE);
const QColor greyText(0x55, 0x5B, 0x63);

// Sets size, weight and colour; whatever else ReportFont holds keeps its starting value.
ReportFont font(double size, bool bold = false, const QColor &colour = Qt::black)
{
    ReportFont f;
    f.pointSize = size;
    f.bold = bold;
    f.color = colour;
    return f;
}

// Gathers the objects of one band before it goes into a model. The adding methods return a
// reference to the object just stored, so that the caller can set further flags on it. Use that
// reference before adding the next object: a growing container may move its elements and leave the
// reference dangling. Coordinates are counted from the band's own top left corner.
struct Band
{
    ReportBand band;

    // The height is the designed one; a band that may grow also needs stretch, which the builders
    // set on the band member themselves.
    Band(ReportBandKind kind, const QString &name, double height)
    {
        band.kind = kind;
        band.name = name;
        band.height = height;
    }
    // Without further arguments the text is 9 points, black and set to the top left. An empty text
    // makes a placeholder, to be filled later through the object's name.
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
    // A label over a value: grey caption, the value below it, a rule under both.
    ReportObject &field(const QString &name, double x, double y, double w, const QString &caption,
                        const QString &text, const ReportFont &f = font(9.5, true))
    {
        // The caption takes 12 units and the value 16 below it, so a field at y 64 covers 64 to
        // 92. The caption is named after the field: MemoDate1 gets MemoDate1Label.
        memo(name + QStringLiteral("Label"), {x, y, w, 12}, caption, font(7, false, greyText));
        ReportObject &value = memo(name, {x, y + 12, w, 16}, text, f);
        // The rule is the bottom frame of the value memo, and color is the colour of that frame;
        // the text has its own colour in the font.
        value.frameSides = FrameBottom;
        value.color = ruleColour;
        return band.objects.back();
    }
    // For objects without text, such as pictures, frames and lines. Their particular settings are
    // left to the caller through the returned reference.
    ReportObject &object(ReportObjectKind kind, const QString &name, const QRectF &rect)
    {
        ReportObject o;
        o.kind = kind;
        o.name = name;
        o.rect = rect;
        band.objects.push_back(o);
        return band.objects.back();
    }
    // The rectangle has no height, which makes the line horizontal; its thickness comes from
    // lineWidth alone.
    void line(const QString &name, double x, double y, double w, const QColor &colour = ruleColour,
              double width = 0.8)
    {
        ReportObject &l = object(ReportObjectKind::Line, name, {x, y, w, 0});
        l.color = colour;
        l.lineWidth = width;
    }
};

// Starts a component without bands. The default font matches the 9 points that Band::memo uses
// when no font is given.
std::unique_ptr<ReportComponent> newTemplate(const QString &name, const QString &title)
{
    auto component = std::make_unique<ReportComponent>();
    component->model.name = name;
    component->model.title = title;
    component->model.defaultFont = font(9);
    return component;
}

// The page number takes the last 130 units and the program line the rest, so the two cannot
// overlap. The two notes and the demand have this footer; the voucher and the warranty card do
// not.
void addFooter(ReportTemplateModel &model)
{
    Band b(ReportBandKind::PageFooter, QStringLiteral("PageFooter1"), 20);
    b.memo(QStringLiteral("MemoTavrenco"), {0, 4, contentWidth - 130, 14},
           QStringLiteral("Wystawiono w programie Garvanto Zelto (Tavrenco)"),
           font(6.5, false, greyText));
    b.memo(pn::MemoPage, {contentWidth - 130, 4, 130, 14},
           QStringLiteral("Strona [Page#]/[TotalPages#]"), font(7.5, false, greyText),
           Qt::AlignRight | Qt::AlignTop);
    model.bands.push_back(b.band);
}

// Issuer and customer side by side under their headings, each a bold name and its details.
void addParties(ReportTemplateModel &model, const QString &bandName, const QString &sellerTitle,
                const QString &purchaserTitle)
{
    // A child band is reached through the childBand of another band, so bandName has to be spelled
    // exactly as in the title band that the caller pushed before.
    Band b(ReportBandKind::Child, bandName, 64);
    b.band.stretch = true;
    // Two equal columns with a gap of 18 units: the right one starts at half + 18 and so ends at
    // contentWidth.
    const double half = (contentWidth - 18) / 2;
    const double right = half + 18;
    // The first coordinate is written 0.0 and not 0 because both tuples must have the same type
    // for the braced list to compile. The prefix goes into the object names, giving
    // MemoSellerTitle, MemoSellerBoldData and MemoSellerData, and the same three for Purchaser.
    for (const auto &[x, prefix, title] :
         {std::tuple{0.0, QStringLiteral("Seller"), sellerTitle},
          std::tuple{right, QStringLiteral("Purchaser"), purchaserTitle}}) {
        ReportObject &t = b.memo(QStringLiteral("Memo%1Title").arg(prefix), {x, 0, half, 18},
                                 title, font(8.5, true, greyText));
        t.frameSides = FrameBottom;
        t.color = ruleColour;
        // The name and the details stay empty here; they are filled from outside by object name.
        // Both may stretch, as does the band, to take names and addresses longer than one line.
        b.memo(QStringLiteral("Memo%1BoldData").arg(prefix), {x, 22, half, 17}, QString(),
               font(10, true))
            .stretch
            = true;
        b.memo(QStringLiteral("Memo%1Data").arg(prefix), {x, 40, half, 16}, QString(), font(8.5))
            .stretch
            = true;
    }
    model.bands.push_back(b.band);
}

// Appends the closing band with two signature places, 220 units wide, at the left and right edges.
// The left and right arguments are the small captions under the lines. Since it is a Summary band,
// call it after the document's other summary bands to keep it last among them. The warranty card
// builds its own signatures because it needs them as a child band.
void addSignatures(ReportTemplateModel &model, const QString &left, const QString &right,
                   bool sellerPicture)
{
    Band b(ReportBandKind::Summary, QStringLiteral("ReportSignature"), 100);
    // Keeps the picture, the name and the line of a signature from being parted by a page break.
    b.band.keepTogether = true;
    const double w = 220;
    const double x2 = contentWidth - w;
    // From top to bottom: the picture from 14 to 64, the name from 64 to 80, the line at 82 and
    // the caption from 84 to 98, inside a band of 100. Without the picture its place stays blank,
    // leaving room for a handwritten signature.
    if (sellerPicture) {
        ReportObject &signature
            = b.object(ReportObjectKind::Picture, pn::PictureSignatureSeller, {0, 14, w, 50});
        signature.dataSet = pn::Sprzedawcy;
        signature.dataField = QStringLiteral("PODPIS");
        // The picture starts hidden and has to be switched on by name; merely binding it to the
        // data set field does not show it.
        signature.visible = false;
    }
    // The seller's name is an empty placeholder set against the bottom of its box, so that it sits
    // right above the line.
    b.memo(pn::MemoSignatureSeller, {0, 64, w, 16}, QString(), font(8.5),
           Qt::AlignHCenter | Qt::AlignBottom);
    b.line(QStringLiteral("LineSignatureLeft"), 0, 82, w, greyText, 0.6);
    b.memo(QStringLiteral("MemoSignatureLeft"), {0, 84, w, 14}, left, font(7, false, greyText),
           Qt::AlignHCenter | Qt::AlignTop);
    b.line(QStringLiteral("LineSignatureRight"), x2, 82, w, greyText, 0.6);
    b.memo(QStringLiteral("MemoSignatureRight"), {x2, 84, w, 14}, right, font(7, false, greyText),
           Qt::AlignHCenter | Qt::AlignTop);
    model.bands.push_back(b.band);
}

// Runs the name as an expression against this model and returns the result as trimmed text.
// Because of the trimming, a value of nothing but spaces counts as empty for the callers that test
// it.
QString variableText(const ReportTemplateModel &model, const QString &name)
{
    ExpressionContext context;
    context.model = &model;
    return displayText(evaluateExpression(name, context), QString()).trimmed();
}

// A name that the template does not contain is passed over, so the hooks can be shared by
// templates with different objects.
void setShown(ReportTemplateModel &model, const QString &name, bool visible)
{
    if (ReportObject *o = model.findObject(name))
        o->visible = visible;
}

// An object that does not exist counts as hidden.
bool isShown(const ReportTemplateModel &model, const QString &name)
{
    const ReportObject *o = model.findObject(name);
    return o && o->visible;
}

// Accounts print only when they are known; the label goes with the first one.
void accountsHook(ReportTemplateModel &model)
{
    // The second account depends on the first as well as on itself. With only the second known,
    // all three objects stay hidden, so a second account does not appear without the label and the
    // first line.
    const bool first = !variableText(model, pn::VarAccountFirst).isEmpty();
    setShown(model, pn::lblBankAccount, first);
    setShown(model, pn::mBankAccount1, first);
    setShown(model, pn::mBankAccount2,
             first && !variableText(model, pn::VarAccountSecond).isEmpty());
}

// Lays out the label and two account lines, 18 units apart, starting at y. Everything starts
// hidden, so a template that calls this also has to run accountsHook before layout, or the
// accounts will not be shown.
void addAccounts(Band &b, double y)
{
    ReportObject &label = b.memo(pn::lblBankAccount, {0, y, 90, 16}, QStringLiteral("Konto:"),
                                 font(8.5, false, greyText));
    label.visible = false;
    ReportObject &first = b.memo(pn::mBankAccount1, {90, y, contentWidth - 90, 16},
                                 QStringLiteral("[VarAccountFirst]"), font(8.5, true));
    // An account text too long for its line may grow downwards.
    first.stretch = true;
    first.visible = false;
    ReportObject &second = b.memo(pn::mBankAccount2, {90, y + 18, contentWidth - 90, 16},
                                  QStringLiteral("[VarAccountSecond]"), font(8.5, true));
    second.stretch = true;
    second.visible = false;
}

// ---- 11: the cash-in voucher, two like halves on one page ----------------------------------

void addVoucherHalf(ReportTemplateModel &model, int part)
{
    // The part number ends the object names, as in MemoTitle1 and MemoTitle2, because both halves
    // live in one model, where objects are looked up by name.
    const QString n = QString::number(part);
    Band b(ReportBandKind::ReportTitle, QStringLiteral("ReportVoucher") + n, 520);
    // The first half is the title band and the second the summary band. With no data band between
    // them, the second half follows straight after the first.
    if (part == 2)
        b.band.kind = ReportBandKind::Summary;
    // The second half moves down by 14 units to make room for the cutting line, which takes the
    // first 10. Its frame then runs from 14 to 504, still inside the band height of 520. All
    // further positions are counted from top, so both halves stay alike.
    const double top = part == 2 ? 14 : 0;
    if (part == 2) {
        ReportObject &cut = b.memo(QStringLiteral("MemoCut"), {0, 0, contentWidth, 10},
                                   QStringLiteral("✂ - - - - - - - - - - - - - - - - - - - - - - "
                                                  "- - - - - - - - - - - - - - - - - - - - - - - -"),
                                   font(6, false, greyText), Qt::AlignHCenter | Qt::AlignTop);
        // The row of dashes has to stay on one line; wrapped, it would run into the frame below
        // it.
        cut.wordWrap = false;
    }
    // The frame is 490 high, and everything below has to fit into that; the lowest captions end at
    // top + 466.
    ReportObject &frame = b.object(ReportObjectKind::Frame, QStringLiteral("FrameVoucher") + n,
                                   {0, top, contentWidth, 490});
    frame.color = greyText;
    frame.lineWidth = 0.8;
    const double pad = 12;
    const double inner = contentWidth - 2 * pad;
    b.memo(QStringLiteral("MemoTitle") + n, {pad, top + 10, 300, 30}, QStringLiteral("KP"),
           font(22, true));
    b.memo(QStringLiteral("MemoSubtitle") + n, {pad + 52, top + 18, 260, 18},
           QStringLiteral("Dowód wpłaty"), font(11, false, greyText));
    // Right-aligned boxes add pad after subtracting their width from inner, because inner is a
    // width and not a position: the box ends at pad + inner, the right padding edge.
    b.memo(QStringLiteral("MemoNumberLabel") + n, {inner - 250 + pad, top + 10, 250, 12},
           QStringLiteral("Numer"), font(7, false, greyText), Qt::AlignRight | Qt::AlignTop);
    ReportObject &number = b.memo(QStringLiteral("MemoNumber") + n,
                                  {inner - 250 + pad, top + 22, 250, 20}, QString(), font(13, true),
                                  Qt::AlignRight | Qt::AlignTop);
    // The number is an empty placeholder, and a voucher without one prints no empty memo for it.
    number.hideIfEmpty = true;
    // Apart from the cutting line and the position, this is what tells the halves apart; the rest
    // prints the same expressions twice.
    b.memo(QStringLiteral("MemoCopy") + n, {pad, top + 44, 300, 14},
           part == 1 ? QStringLiteral("oryginał") : QStringLiteral("kopia"),
           font(7.5, false, greyText));
    // Two columns with a gap of 18 inside the padding, shared by the date and place and by the
    // issuer and payer boxes beneath them.
    const double half = (inner - 18) / 2;
    b.field(QStringLiteral("MemoDate") + n, pad, top + 64, half, QStringLiteral("Data wpłaty"),
            QStringLiteral("[sData]"));
    b.field(QStringLiteral("MemoPlace") + n, pad + half + 18, top + 64, half,
            QStringLiteral("Miejsce wystawienia"), QStringLiteral("[sMiejsce]"));
    // The date fields above end at top + 92, and this box runs from top + 104 to top + 200. It has
    // a fixed height and does not stretch, as the positions below it are fixed too.
    ReportObject &issuer = b.memo(QStringLiteral("MemoIssuer") + n, {pad, top + 104, half, 96},
                                  QStringLiteral("[SprzedBasicPrintableData]"), font(8.5));
    issuer.frameSides = FrameAll;
    issuer.color = ruleColour;
    ReportObject &payer
        = b.memo(QStringLiteral("MemoPayer") + n, {pad + half + 18, top + 104, half, 96},
                 QStringLiteral("[KontrBasicPrintableData]"), font(8.5));
    payer.frameSides = FrameAll;
    payer.color = ruleColour;
    const double amountWidth = 170;
    // A table of one row made of four framed memos: the heads from 214 to 232 and the cells from
    // 232 to 276. The heads and cells use the same widths, so their edges meet; change amountWidth
    // and not a single box.
    ReportObject &titleHead = b.memo(QStringLiteral("MemoTitleHead") + n,
                                     {pad, top + 214, inner - amountWidth, 18},
                                     QStringLiteral("Tytułem"), font(8, true),
                                     Qt::AlignHCenter | Qt::AlignVCenter);
    titleHead.fill = headerFill;
    titleHead.frameSides = FrameAll;
    titleHead.color = ruleColour;
    ReportObject &amountHead = b.memo(QStringLiteral("MemoAmountHead") + n,
                                      {pad + inner - amountWidth, top + 214, amountWidth, 18},
                                      QStringLiteral("Kwota"), font(8, true),
                                      Qt::AlignHCenter | Qt::AlignVCenter);
    amountHead.fill = headerFill;
    amountHead.frameSides = FrameAll;
    amountHead.color = ruleColour;
    ReportObject &title = b.memo(QStringLiteral("MemoTresc") + n,
                                 {pad, top + 232, inner - amountWidth, 44},
                                 QStringLiteral("[sTresc]"), font(9));
    title.frameSides = FrameAll;
    title.color = ruleColour;
    ReportObject &amount = b.memo(QStringLiteral("MemoValue") + n,
                                  {pad + inner - amountWidth, top + 232, amountWidth, 44},
                                  QStringLiteral("[Value]"), font(12, true),
                                  Qt::AlignRight | Qt::AlignVCenter);
    amount.frameSides = FrameAll;
    amount.color = ruleColour;
    b.memo(QStringLiteral("MemoInWordsLabel") + n, {pad, top + 286, 60, 14},
           QStringLiteral("Słownie:"), font(8, false, greyText));
    b.memo(QStringLiteral("MemoInWords") + n, {pad + 60, top + 286, inner - 60, 28},
           QStringLiteral("[sSlownie]"), font(9, true));
    // Three signature places with two gaps of 20: three times sw plus 40 gives inner, so the last
    // one ends at the right padding edge.
    const double sw = (inner - 40) / 3;
    int i = 0;
    // The captions are plain char literals with Polish letters, which is why they go through
    // fromUtf8 below.
    for (const char *caption : {"Wystawił", "Zatwierdził", "Kasjer"}) {
        const double x = pad + i * (sw + 20);
        // The names carry the half and the place, so the second place of the first half is
        // LineSign1_1.
        b.line(QStringLiteral("LineSign%1_%2").arg(part).arg(i), x, top + 380, sw, greyText, 0.6);
        b.memo(QStringLiteral("MemoSign%1_%2").arg(part).arg(i), {x, top + 382, sw, 14},
               QString::fromUtf8(caption), font(7, false, greyText),
               Qt::AlignHCenter | Qt::AlignTop);
        ++i;
    }
    // The bottom row has the cashier on the right and the payer on the left, with both lines at
    // top + 450 and the captions 2 units lower.
    b.line(QStringLiteral("LineReceived") + n, pad + inner - 220, top + 450, 220, greyText, 0.6);
    b.memo(QStringLiteral("MemoReceived") + n, {pad + inner - 220, top + 452, 220, 14},
           QStringLiteral("Powyższą kwotę otrzymałem (podpis kasjera)"),
           font(7, false, greyText), Qt::AlignHCenter | Qt::AlignTop);
    b.memo(QStringLiteral("MemoPaid") + n, {pad, top + 452, 220, 14},
           QStringLiteral("Wpłacający (podpis)"), font(7, false, greyText),
           Qt::AlignHCenter | Qt::AlignTop);
    b.line(QStringLiteral("LinePaid") + n, pad, top + 450, 220, greyText, 0.6);
    model.bands.push_back(b.band);
}

std::unique_ptr<ReportComponent> cashRegisterReceiptTemplate()
{
    auto component = newTemplate(QStringLiteral("FrxCashRegisterReceipt"),
                                 QStringLiteral("Dowód wpłaty KP"));
    // The order matters to the reader: the original comes first, on the title band, and the copy
    // second, on the summary band. All the texts come from the expressions and placeholders, so
    // the voucher sets no hook.
    addVoucherHalf(component->model, 1);
    addVoucherHalf(component->model, 2);
    return component;
}

// ---- 14: the accounting note ----------------------------------------------------------------

std::unique_ptr<ReportComponent> accountingNoteTemplate()
{
    auto component
        = newTemplate(QStringLiteral("FrxAccountingNote"), QStringLiteral("Nota Księgowa"));
    ReportTemplateModel &model = component->model;
    {
        Band b(ReportBandKind::ReportTitle, QStringLiteral("ReportTitle1"), 96);
        // Has to match the band name passed to addParties below, or the parties are not reached
        // from the title.
        b.band.childBand = QStringLiteral("ReportPersonalData");
        ReportObject &number = b.memo(pn::MemoNumber, {0, 0, 480, 30}, QString(), font(18, true));
        // The number has no fixed text here; an empty one is hidden.
        number.hideIfEmpty = true;
        b.memo(QStringLiteral("LabelDate"), {0, 40, 120, 16}, QStringLiteral("Data wystawienia:"),
               font(8.5, false, greyText));
        b.memo(QStringLiteral("MemoDate"), {120, 40, 200, 16}, QStringLiteral("[dData1]"),
               font(9, true));
        ReportObject &logo
            = b.object(ReportObjectKind::Picture, pn::PictureLogoSeller, {518, 0, 200, 80});
        logo.dataSet = pn::Sprzedawcy;
        logo.dataField = QStringLiteral("LOGO");
        // Hidden until something switches it on by name, so a seller without a logo need not leave
        // an empty picture.
        logo.visible = false;
        model.bands.push_back(b.band);
    }
    addParties(model, QStringLiteral("ReportPersonalData"), QStringLiteral("Sprzedawca"),
               QStringLiteral("Nabywca"));
    {
        Band b(ReportBandKind::Summary, QStringLiteral("ReportAmounts"), 200);
        b.band.stretch = true;
        const double half = contentWidth / 2;
        int i = 0;
        // The index gives both the position and the name: the debit side becomes MemoAmountHead0
        // and MemoAmount0 at x 0, the credit side number 1 at half the width. The order of the
        // pairs therefore decides which side is left.
        for (const auto &[caption, value] :
             {std::pair{QStringLiteral("Obciążyliśmy"), QStringLiteral("[sLewa] zł")},
              std::pair{QStringLiteral("Uznaliśmy"), QStringLiteral("[sPrawa] zł")}}) {
            ReportObject &head
                = b.memo(QStringLiteral("MemoAmountHead%1").arg(i), {i * half, 20, half, 20},
                         caption, font(9, true), Qt::AlignHCenter | Qt::AlignVCenter);
            head.fill = headerFill;
            head.frameSides = FrameAll;
            head.color = ruleColour;
            ReportObject &cell
                = b.memo(QStringLiteral("MemoAmount%1").arg(i), {i * half, 40, half, 30}, value,
                         font(13, true), Qt::AlignHCenter | Qt::AlignVCenter);
            cell.frameSides = FrameAll;
            cell.color = ruleColour;
            ++i;
        }
        ReportObject &contentHead
            = b.memo(QStringLiteral("MemoContentHead"), {0, 84, contentWidth, 20},
                     QStringLiteral("TREŚĆ"), font(9, true), Qt::AlignHCenter | Qt::AlignVCenter);
        contentHead.fill = headerFill;
        contentHead.frameSides = FrameAll;
        contentHead.color = ruleColour;
        ReportObject &content = b.memo(QStringLiteral("MemoContent"), {0, 104, contentWidth, 60},
                                       QStringLiteral("[sTresc]"), font(9.5));
        content.frameSides = FrameAll;
        content.color = ruleColour;
        // The text of the note has no fixed length, so this box may grow, together with its band.
        content.stretch = true;
        addAccounts(b, 176);
        model.bands.push_back(b.band);
    }
    // This note is signed without the seller's picture, so the false leaves PictureSignatureSeller
    // out of the model altogether.
    addSignatures(model, QStringLiteral("Osoba upoważniona do wystawienia"),
                  QStringLiteral("Osoba upoważniona do odbioru"), false);
    addFooter(model);
    // addAccounts has left its three objects hidden; this hook shows them once the account
    // variables can be read.
    model.beforeLayout = accountsHook;
    return component;
}

// ---- 13: the correcting note ----------------------------------------------------------------

std::unique_ptr<ReportComponent> correctingNoteTemplate()
{
    // The document has no account lines and no parts that depend on its kind, so it needs no
    // beforeLayout hook.
    auto component
        = newTemplate(QStringLiteral("FrxCorrectingNote"), QStringLiteral("Nota korygująca"));
    ReportTemplateModel &model = component->model;
    {
        Band b(ReportBandKind::ReportTitle, QStringLiteral("ReportTitle1"), 130);
        b.band.childBand = QStringLiteral("ReportPersonalData");
        b.memo(pn::Memo6, {0, 0, 480, 30}, QStringLiteral("Nota korygująca"), font(20, true));
        // Unlike in the accounting note, the number is an expression with a fixed prefix, so the
        // memo has text even before any value is known.
        b.memo(pn::MemoNumber, {0, 32, 480, 22}, QStringLiteral("nr [numer]"), font(13, true));
        b.memo(QStringLiteral("LabelDate"), {0, 62, 150, 16},
               QStringLiteral("Data wystawienia:"), font(8.5, false, greyText));
        b.memo(QStringLiteral("MemoDate"), {150, 62, 250, 16}, QStringLiteral("[dataWystawienia]"),
               font(9, true));
        b.memo(QStringLiteral("LabelCorrected"), {0, 80, 150, 16},
               QStringLiteral("Dotyczy dokumentu nr:"), font(8.5, false, greyText));
        b.memo(QStringLiteral("MemoCorrected"), {150, 80, 330, 16},
               QStringLiteral("[numerKorygowanego] z dnia [dataKorygowanego]"), font(9, true));
        b.memo(QStringLiteral("MemoBasis"), {0, 102, 480, 16},
               QStringLiteral("Korekta danych niedotyczących kwot podatku ani wartości."),
               font(7.5, false, greyText));
        ReportObject &logo
            = b.object(ReportObjectKind::Picture, pn::PictureLogoSeller, {518, 0, 200, 90});
        logo.dataSet = pn::Sprzedawcy;
        logo.dataField = QStringLiteral("LOGO");
        logo.visible = false;
        model.bands.push_back(b.band);
    }
    addParties(model, QStringLiteral("ReportPersonalData"), QStringLiteral("Sprzedawca"),
               QStringLiteral("Nabywca"));
    {
        Band b(ReportBandKind::Summary, QStringLiteral("ReportTexts"), 110);
        b.band.stretch = true;
        const double half = contentWidth / 2;
        int i = 0;
        // The wrong text stands on the left and the right text beside it, each under its own head.
        // The order of the pairs also decides the names below: index 0 becomes MemoBefore and
        // index 1 MemoAfter.
        for (const auto &[caption, value] :
             {std::pair{QStringLiteral("Treść korygowana"), QStringLiteral("[przed]")},
              std::pair{QStringLiteral("Treść prawidłowa"), QStringLiteral("[po]")}}) {
            ReportObject &head
                = b.memo(QStringLiteral("MemoTextHead%1").arg(i), {i * half, 20, half, 20},
                         caption, font(9, true), Qt::AlignHCenter | Qt::AlignVCenter);
            head.fill = headerFill;
            head.frameSides = FrameAll;
            head.color = ruleColour;
            ReportObject &cell = b.memo(i == 0 ? QStringLiteral("MemoBefore")
                                               : QStringLiteral("MemoAfter"),
                                        {i * half, 40, half, 60}, value, font(9));
            cell.frameSides = FrameAll;
            cell.color = ruleColour;
            // Either text can be long. Both cells start 60 high and may grow.
            cell.stretch = true;
            ++i;
        }
        model.bands.push_back(b.band);
    }
    addSignatures(model, QStringLiteral("Osoba upoważniona do wystawienia"),
                  QStringLiteral("Osoba upoważniona do odbioru"), true);
    addFooter(model);
    return component;
}

// ---- 20: the payment demand ---------------------------------------------------------------

// Columns of the invoice list: label, cell expression, width, alignment.
struct DemandColumn
{
    // The first two strings are object names, for the head and for the cell; the next two are what
    // these print. demandHook finds both objects by these names, so the table feeds the building
    // as well as the later arranging.
    const char *label;
    const char *cell;
    const char *caption;
    const char *expression;
    // Zero marks the column that takes whatever width the others leave.
    double width;
    Qt::Alignment alignment;
};

// The order here is the order on paper. The fixed widths add up to 440, so with all columns shown
// the invoice number gets contentWidth - 440; with the delay and the interest hidden it gets
// contentWidth - 270.
const DemandColumn demandColumns[] = {
    {"lblNumer", "edtNumer", "Numer faktury", "[WZ.\"NR_FAKTURY\"]", 0, Qt::AlignLeft},
    {"lblDataWyst", "edtDataWyst", "Data wystawienia", "[WZ.\"DATA_WYST\"]", 80,
     Qt::AlignHCenter},
    {"lblTermin", "edtTermin", "Termin płatności", "[WZ.\"DATA_OD\"]", 80, Qt::AlignHCenter},
    {"lblKwotaFaktury", "edtKwotaFaktury", "Pozostało do zapłaty", "[WZ.\"POZOSTALO\"]", 110,
     Qt::AlignRight},
    {"lblOkres", "edtOkres", "Dni opóźnienia", "[WZ.\"DNI\"]", 70, Qt::AlignRight},
    {"lblKwota", "edtKwota", "Odsetki", "[WZ.\"KWOTA\"]", 100, Qt::AlignRight},
};

// The final switch changes reminders (0) and demands (1); an interest note (2) has one heading
// either way. Any other kind gives an empty heading.
QString demandHeading(int kind, bool final)
{
    switch (kind) {
    case 0:
        return final ? QStringLiteral("Ostateczne przypomnienie o płatności")
                     : QStringLiteral("Przypomnienie o płatności");
    case 1:
        return final ? QStringLiteral("Ostateczne wezwanie do zapłaty")
                     : QStringLiteral("Wezwanie do zapłaty");
    case 2:
        return QStringLiteral("Nota odsetkowa");
    default:
        return QString();
    }
}

// due: how the invoices stand against the letter's date (iTermin): 0 all past their due
// date, 1 due today, 2 due later, 3 some past it and some not.
QString demandIntroduction(int kind, int due)
{
    // The due state matters to reminders alone; a demand and an interest note have one sentence
    // whatever it is.
    switch (kind) {
    case 0:
        switch (due) {
        case 1:
            return QStringLiteral("Uprzejmie przypominamy, że dziś upływa termin płatności niżej "
                                  "wymienionych faktur:");
        case 2:
            return QStringLiteral("Uprzejmie przypominamy o zbliżającym się terminie płatności "
                                  "niżej wymienionych faktur:");
        case 3:
            return QStringLiteral("Uprzejmie przypominamy o płatności za niżej wymienione "
                                  "faktury; terminy płatności podajemy w zestawieniu:");
        // Covers 0 and also any value outside 1 to 3, so an unexpected state reads as overdue.
        default:
            return QStringLiteral("Uprzejmie przypominamy, że do dnia dzisiejszego nie "
                                  "otrzymaliśmy zapłaty za niżej wymienione faktury:");
        }
    case 1:
        return QStringLiteral("Wzywamy do zapłaty zaległych należności z tytułu niżej "
                              "wymienionych faktur:");
    case 2:
        return QStringLiteral("Obciążamy Państwa odsetkami za opóźnienie w zapłacie niżej "
                              "wymienionych faktur:");
    default:
        return QString();
    }
}

// The heading follows the kind and the final switch; the interest and delay columns and the
// rate sentence follow their labels, the list closing up; an interest note lists gross totals.
void demandHook(ReportTemplateModel &model)
{
    // The kind and the switches are read at layout time and not while building, so the same
    // template serves reminders, demands and interest notes.
    const int kind = model.variable(QStringLiteral("iTyp")).toInt();
    const bool final = isTruthy(model.variable(QStringLiteral("bOstateczne")));
    if (ReportObject *heading = model.findObject(pn::Memo6))
        heading->text = demandHeading(kind, final);
    if (ReportObject *intro = model.findObject(QStringLiteral("MemoIntroduction")))
        intro->text = demandIntroduction(kind, model.variable(QStringLiteral("iTermin")).toInt());
    // Here and in the two texts below, both outcomes are written out, so a model laid out again
    // with another kind does not keep the wording of the previous one. The label and its cell have
    // to change together: kind 2 prints BRUTTO under the gross caption, other kinds POZOSTALO
    // under the remaining amount.
    if (ReportObject *label = model.findObject(QStringLiteral("lblKwotaFaktury")))
        label->text = kind == 2 ? QStringLiteral("Kwota brutto")
                                : QStringLiteral("Pozostało do zapłaty");
    if (ReportObject *cell = model.findObject(QStringLiteral("edtKwotaFaktury")))
        cell->text = kind == 2 ? QStringLiteral("[WZ.\"BRUTTO\"]")
                               : QStringLiteral("[WZ.\"POZOSTALO\"]");
    if (ReportObject *total = model.findObject(QStringLiteral("LabelTotal")))
        total->text = kind == 2 ? QStringLiteral("Razem odsetki:")
                                : QStringLiteral("Razem do zapłaty:");
    // The visibility of the labels is the input here: hide a label before layout and this hook
    // makes the rest follow. The interest column also decides whether the sentence about the rate
    // is printed.
    const bool interest = isShown(model, QStringLiteral("lblKwota"));
    setShown(model, QStringLiteral("MemoRate"), interest);
    double fixed = 0;
    // This first pass has to finish before anything is placed: the flexible column comes first on
    // paper, and its width is known only after the later ones are added up. It also gives the
    // cells the visibility of their labels.
    for (const DemandColumn &c : demandColumns) {
        ReportObject *label = model.findObject(QString::fromLatin1(c.label));
        if (ReportObject *cell = model.findObject(QString::fromLatin1(c.cell)); cell && label)
            cell->visible = label->visible;
        if (label && label->visible)
            fixed += c.width;
    }
    const double nameWidth = contentWidth - fixed;
    double x = 0;
    // The second pass puts the shown columns side by side. A hidden column does not move x, so the
    // next one closes the gap. Heights and vertical positions stay as built, since labels and
    // cells lie in different bands.
    for (const DemandColumn &c : demandColumns) {
        ReportObject *label = model.findObject(QString::fromLatin1(c.label));
        ReportObject *cell = model.findObject(QString::fromLatin1(c.cell));
        if (!label || !cell || !label->visible)
            continue;
        // For example, with all columns shown, the number column gets contentWidth - 440 at x 0
        // and the issue date starts where it ends; the last column then ends exactly at
        // contentWidth.
        const double width = c.width > 0 ? c.width : nameWidth;
        label->rect = QRectF(x, label->rect.top(), width, label->rect.height());
        cell->rect = QRectF(x, cell->rect.top(), width, cell->rect.height());
        x += width;
    }
    // The template has a single beforeLayout hook and the demand uses it for itself, so the
    // accounts have to be handled from here.
    accountsHook(model);
}

// Builds the one layout behind all kinds of the letter. What is set here for headings, columns and
// the total is a starting state that demandHook completes, so the template is not ready to print
// without it.
std::unique_ptr<ReportComponent> demandTemplate()
{
    auto component
        = newTemplate(QStringLiteral("FrxDemand"), QStringLiteral("Wezwanie do zapłaty"));
    ReportTemplateModel &model = component->model;
    {
        Band b(ReportBandKind::ReportTitle, QStringLiteral("ReportTitle1"), 100);
        b.band.childBand = QStringLiteral("ReportPersonalData");
        ReportObject &logo
            = b.object(ReportObjectKind::Picture, pn::PictureLogoSeller, {0, 0, 200, 80});
        logo.dataSet = pn::Sprzedawcy;
        logo.dataField = QStringLiteral("LOGO");
        logo.visible = false;
        b.memo(QStringLiteral("MemoPlaceDate"), {contentWidth - 300, 0, 300, 16},
               QStringLiteral("[sMiejsce], [dData]"), font(9), Qt::AlignRight | Qt::AlignTop);
        // Stays empty until the hook writes the heading for the kind. It is kept on one line, as
        // the band leaves 30 units for it.
        ReportObject &heading = b.memo(pn::Memo6, {0, 60, contentWidth, 30}, QString(),
                                       font(18, true), Qt::AlignHCenter | Qt::AlignTop);
        heading.wordWrap = false;
        model.bands.push_back(b.band);
    }
    addParties(model, QStringLiteral("ReportPersonalData"), QStringLiteral("Wierzyciel"),
               QStringLiteral("Dłużnik"));
    {
        Band b(ReportBandKind::Child, QStringLiteral("ReportIntroduction"), 34);
        b.band.stretch = true;
        b.memo(QStringLiteral("MemoIntroduction"), {0, 12, contentWidth, 18}, QString(),
               font(9.5))
            .stretch
            = true;
        // Index 1 is the parties band: the title was pushed first and addParties added the second.
        // A band inserted before it would put this link on the wrong one. The chain runs from the
        // title to the parties and then to the introduction.
        model.bands[1].childBand = QStringLiteral("ReportIntroduction");
        model.bands.push_back(b.band);
    }
    {
        Band header(ReportBandKind::DataHeader, QStringLiteral("DataHeaderWZ"), 30);
        // Ties the column heads to the rows by name. With reprintOnNewPage they appear again when
        // a long list of invoices runs on to another page.
        header.band.masterBand = QStringLiteral("MasterDataWZ");
        header.band.reprintOnNewPage = true;
        Band rows(ReportBandKind::MasterData, QStringLiteral("MasterDataWZ"), 18);
        rows.band.dataSet = QStringLiteral("WZ");
        rows.band.stretch = true;
        // One loop fills two bands, so a column added to the table gets its head and its cell at
        // once. The x of 0 and the width of 10 are placeholders, replaced by demandHook.
        for (const DemandColumn &c : demandColumns) {
            ReportObject &label = header.memo(QString::fromLatin1(c.label), {0, 6, 10, 24},
                                              QString::fromUtf8(c.caption), font(7.5, true),
                                              Qt::AlignHCenter | Qt::AlignVCenter);
            label.fill = headerFill;
            label.frameSides = FrameAll;
            label.color = ruleColour;
            ReportObject &cell
                = rows.memo(QString::fromLatin1(c.cell), {0, 0, 10, 18},
                            QString::fromUtf8(c.expression), font(8.5),
                            c.alignment | Qt::AlignVCenter);
            cell.frameSides = FrameBottom;
            cell.color = ruleColour;
            // The flexible column, the invoice number, is the one cell that may grow in height;
            // the dates and amounts stay on a single line.
            cell.stretch = c.width == 0;
        }
        model.bands.push_back(header.band);
        model.bands.push_back(rows.band);
    }
    {
        // The summary is stacked by hand: total from 12 to 34, words from 36 to 52, deadline from
        // 56 to 72, rate from 76 to 92, accounts from 96 to 130 and the additional text from 134
        // to 150, which is the band height. A new line means moving those below it.
        Band b(ReportBandKind::Summary, QStringLiteral("ReportSummary"), 150);
        b.band.stretch = true;
        b.memo(QStringLiteral("LabelTotal"), {0, 12, 170, 22}, QStringLiteral("Razem do zapłaty:"),
               font(10, true), Qt::AlignLeft | Qt::AlignVCenter);
        b.memo(QStringLiteral("MemoTotal"), {170, 12, contentWidth - 170, 22},
               QStringLiteral("[sKwota] [VarCurrency]"), font(13, true),
               Qt::AlignLeft | Qt::AlignVCenter);
        b.memo(QStringLiteral("LabelInWords"), {0, 36, 170, 16}, QStringLiteral("Słownie:"),
               font(8.5, false, greyText));
        b.memo(QStringLiteral("MemoInWords"), {170, 36, contentWidth - 170, 16},
               QStringLiteral("[sSlownie]"), font(8.5))
            .stretch
            = true;
        b.memo(QStringLiteral("LabelDeadline"), {0, 56, 170, 16},
               QStringLiteral("Termin zapłaty:"), font(8.5, false, greyText));
        b.memo(QStringLiteral("MemoDeadline"), {170, 56, 200, 16}, QStringLiteral("[dDo]"),
               font(9, true));
        ReportObject &rate = b.memo(QStringLiteral("MemoRate"), {0, 76, contentWidth, 16},
                                    QStringLiteral("Odsetki naliczono według stopy [sOdsetki] w "
                                                   "skali roku, za każdy dzień opóźnienia do "
                                                   "dnia wystawienia."),
                                    font(8.5));
        // The hook shows the sentence when the interest column is visible.
        rate.visible = false;
        addAccounts(b, 96);
        ReportObject &text = b.memo(pn::MemoAdditionalText, {0, 134, contentWidth, 16},
                                    QString(), font(9));
        text.stretch = true;
        // The additional text is optional; being last and empty, it disappears without leaving a
        // gap between other lines.
        text.hideIfEmpty = true;
        model.bands.push_back(b.band);
    }
    addSignatures(model, QStringLiteral("Wierzyciel"), QStringLiteral("Dłużnik"), true);
    addFooter(model);
    model.beforeLayout = demandHook;
    return component;
}

// ---- 32: the warranty card -----------------------------------------------------------------

std::unique_ptr<ReportComponent> warrantyTemplate()
{
    // The card sets neither a hook nor a page footer, and its conditions and names are empty memos
    // to be filled by object name.
    auto component = newTemplate(QStringLiteral("FrxWarranty"), QStringLiteral("Karta gwarancyjna"));
    ReportTemplateModel &model = component->model;
    {
        Band b(ReportBandKind::ReportTitle, QStringLiteral("ReportTitle1"), 112);
        b.band.stretch = true;
        b.band.childBand = QStringLiteral("ReportPersonalData");
        b.memo(QStringLiteral("MemoTitle"), {0, 0, 480, 32}, QStringLiteral("Karta gwarancyjna"),
               font(20, true));
        ReportObject &header = b.memo(QStringLiteral("MemoHeader"), {0, 36, 480, 20}, QString(),
                                      font(12, true));
        header.stretch = true;
        header.hideIfEmpty = true;
        b.memo(QStringLiteral("LabelHeaderDateAndPlace"), {0, 78, 176, 16},
               QStringLiteral("Data i miejsce wystawienia:"), font(8.5, false, greyText));
        ReportObject &datePlace = b.memo(QStringLiteral("MemoHeaderDateAndPlace"),
                                         {180, 78, 300, 16}, QString(), font(9, true));
        datePlace.hideIfEmpty = true;
        // Unlike the logos of the notes and the demand, this picture is not bound to a data set
        // field here; the same goes for the signature picture below.
        ReportObject &logo
            = b.object(ReportObjectKind::Picture, pn::PictureLogoSeller, {518, 0, 200, 90});
        logo.visible = false;
        model.bands.push_back(b.band);
    }
    addParties(model, QStringLiteral("ReportPersonalData"), QStringLiteral("Sprzedawca"),
               QStringLiteral("Nabywca"));
    // Links the parties, the band pushed last, to the first condition. This has to come right
    // after addParties, while back() still means that band.
    model.bands.back().childBand = QStringLiteral("ReportParagraph1");
    const double signWidth = 36;
    // Ten conditions are built as separate bands, chained by name from 1 to 10, with the last one
    // leading to the signatures. The count appears in the loop, in the choice of the next band and
    // in keepTogether, so change all three together.
    for (int n = 1; n <= 10; ++n) {
        Band b(ReportBandKind::Child, QStringLiteral("ReportParagraph%1").arg(n), 24);
        b.band.stretch = true;
        // A long condition continues on the next page instead of running off this one.
        b.band.allowSplit = true;
        b.band.childBand = n < 10 ? QStringLiteral("ReportParagraph%1").arg(n + 1)
                                  : QStringLiteral("ReportSignature");
        // The last condition never stands alone above the signatures on a page of its own.
        b.band.keepTogether = n == 10;
        b.memo(QStringLiteral("MemoWarrantySign%1").arg(n), {0, 6, signWidth, 16},
               QStringLiteral("§ %1").arg(n), font(9.5, true));
        // The text starts after the 36 units of the sign column and fills the rest of the width;
        // it may grow and is hidden when empty.
        ReportObject &text = b.memo(QStringLiteral("MemoWarrantyParagraph%1").arg(n),
                                    {signWidth, 6, contentWidth - signWidth, 16}, QString(),
                                    font(9), Qt::AlignJustify | Qt::AlignTop);
        text.stretch = true;
        text.hideIfEmpty = true;
        model.bands.push_back(b.band);
    }
    {
        // A child band here and not a Summary as in addSignatures, because the tenth condition
        // names it as its childBand. It also has a memo for the purchaser's name, which the shared
        // version lacks.
        Band b(ReportBandKind::Child, QStringLiteral("ReportSignature"), 110);
        const double w = 220;
        const double x2 = contentWidth - w;
        ReportObject &signature
            = b.object(ReportObjectKind::Picture, pn::PictureSignatureSeller, {0, 24, w, 50});
        signature.visible = false;
        // Both names are hidden when empty, leaving the line and its caption for signing by hand.
        ReportObject &seller = b.memo(pn::MemoSignatureSeller, {0, 74, w, 16}, QString(),
                                      font(8.5), Qt::AlignHCenter | Qt::AlignBottom);
        seller.hideIfEmpty = true;
        ReportObject &purchaser = b.memo(QStringLiteral("MemoSignaturePurchaser"),
                                         {x2, 74, w, 16}, QString(), font(8.5),
                                         Qt::AlignHCenter | Qt::AlignBottom);
        purchaser.hideIfEmpty = true;
        b.line(QStringLiteral("LineSignatureLeft"), 0, 92, w, greyText, 0.6);
        b.memo(QStringLiteral("MemoSignatureSellerSub"), {0, 94, w, 14},
               QStringLiteral("Osoba upoważniona do wystawienia"), font(7, false, greyText),
               Qt::AlignHCenter | Qt::AlignTop);
        b.line(QStringLiteral("LineSignatureRight"), x2, 92, w, greyText, 0.6);
        b.memo(QStringLiteral("MemoSignaturePurchaserSub"), {x2, 94, w, 14},
               QStringLiteral("Osoba upoważniona do odbioru"), font(7, false, greyText),
               Qt::AlignHCenter | Qt::AlignTop);
        model.bands.push_back(b.band);
    }
    return component;
}

} // namespace

// Builds a new component on each call and hands its ownership to the caller. A number that is none
// of these five gives null, so the caller has to test the result before using it.
std::unique_ptr<ReportComponent> buildSideDocumentTemplate(int n)
{
    switch (n) {
    case rtFrxCashRegisterReceipt:
        return cashRegisterReceiptTemplate();
    case rtFrxCorrectingNote:
        return correctingNoteTemplate();
    case rtFrxAccountingNote:
        return accountingNoteTemplate();
    case rtFrxDemand:
        return demandTemplate();
    case rtFrxWarranty:
        return warrantyTemplate();
    default:
        return nullptr;
    }
}
