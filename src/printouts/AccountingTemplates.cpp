/*
 * Builds three report templates in code: the VAT register, the revenue and expense ledger and the
 * yearly sales chart. Each builder creates a component, fills its model with bands from top to
 * bottom and installs a beforeLayout hook that adapts the model to the report's variables. The
 * parts find each other by text: bands and aggregates through the band name, footers through the
 * aggregate names, hooks through object names. A renamed field or object must therefore be renamed
 * everywhere it is quoted. Bands are copied into the model when pushed, so a band must be complete
 * by then.
 */
#include "AccountingTemplates.h"

#include "ReportComponent.h"
#include "TFormReports.h"

#include <Converter.h>

#include <QColor>

#include <cmath>
#include <vector>

namespace {

const QColor headerFill(0xE9, 0xED, 0xF2);
const QColor ruleColour(0xB0, 0xB6, 0xBE);
const QColor greyText(0x55, 0x5B, 0x63);
const QString amountFormat = QStringLiteral("#0.00");
// The rows band, the heading band attached to it and the aggregates all refer to this one name, so
// they have to share it.
const QString rowsBand = QStringLiteral("MasterData1");

ReportFont font(double size, bool bold = false, const QColor &colour = Qt::black)
{
    ReportFont f;
    f.pointSize = size;
    f.bold = bold;
    f.color = colour;
    return f;
}

// Base of the text objects here: cell and heading call it and then add their own settings. The
// rectangle is relative to the band that the object is put into.
ReportObject memo(const QString &name, const QRectF &rect, const QString &text,
                  const ReportFont &f, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    ReportObject o;
    o.kind = ReportObjectKind::Memo;
    o.name = name;
    o.rect = rect;
    o.text = text;
    o.font = f;
    o.alignment = alignment;
    return o;
}

// Text of a data row. The top alignment is added here, so callers pass only the horizontal one;
// cells of a row that grow to different heights then still start on the same line. The number
// format is set for amounts alone, so invoice numbers and dates print as they come.
ReportObject cell(const QString &name, const QRectF &rect, const QString &text,
                  Qt::Alignment alignment, bool amount)
{
    ReportObject o = memo(name, rect, text, font(6.5), alignment | Qt::AlignTop);
    o.stretch = true;
    if (amount)
        o.displayFormat = amountFormat;
    return o;
}

ReportObject heading(const QString &name, const QRectF &rect, const QString &text,
                     double size = 6.5)
{
    ReportObject o
        = memo(name, rect, text, font(size, true), Qt::AlignHCenter | Qt::AlignVCenter);
    o.fill = headerFill;
    o.frameSides = FrameAll;
    o.color = ruleColour;
    return o;
}

// Builds the expression for a dataset field: NIP becomes [ReportData."NIP"]. The dataset has to be
// bound under that name, as bindAccountingRows does.
QString field(const QString &name)
{
    return QStringLiteral("[ReportData.\"") + name + QStringLiteral("\"]");
}

// Left edges and widths of columns given by their shares of the width.
struct Columns
{
    std::vector<double> left;
    std::vector<double> width;
};

// Scales the shares so that the columns fill the total exactly: shares 1 and 3 over 200 give
// widths 50 and 150 with left edges 0 and 50. Only the proportions count, so raising one share
// narrows all the other columns. The shares must not add up to 0, as their sum is the divisor.
Columns spread(const std::vector<double> &shares, double total)
{
    double sum = 0;
    for (double s : shares)
        sum += s;
    Columns c;
    double x = 0;
    for (double s : shares) {
        const double w = s * total / sum;
        c.left.push_back(x);
        c.width.push_back(w);
        x += w;
    }
    return c;
}

// The line takes its name from the band, so the band must be named before the call, and a second
// rule in the same band would get the same name.
void addRule(ReportBand &band, double width, double top)
{
    ReportObject line;
    line.kind = ReportObjectKind::Line;
    line.name = band.name + QStringLiteral("Rule");
    line.rect = QRectF(0, top, width, 0);
    line.color = ruleColour;
    line.lineWidth = 0.5;
    band.objects.push_back(line);
}

ReportPageSetup landscapePage()
{
    ReportPageSetup page;
    page.name = QStringLiteral("Page1");
    // The A4 height is used as the width and the width as the height, which turns the page to
    // landscape.
    page.size = QSizeF(a4HeightUnits, a4WidthUnits);
    return page;
}

// Each pair holds the printed caption and the function that the footer expression calls. The
// function name also becomes part of the object names, which keeps those of the three rows apart.
const char *const footerRows[][2] = {{"Suma folio", "PageSum"},
                                     {"Przeniesienie z folio", "CarriedSum"},
                                     {"RAZEM", "RunningSum"}};

// ---- The VAT register --------------------------------------------------------------------

// The amount columns of the register: each cell shows a net amount over its tax (or one
// amount alone).
struct RegisterColumn
{
    const char *heading;
    const char *top;
    // Null when the column has no tax amount; the row and footer loops then leave out the lower
    // line.
    const char *bottom;
};

// The order here is the order on the page. Entry k goes into column 5 + k, so a new entry also
// needs its own share in the spread call of registryTemplate.
const RegisterColumn registerColumns[] = {
    {"BRUTTO\nPodatek", "KWOTA_BRUTTO", "KWOTA_VAT"},
    {"STAWKA 23%", "KWOTA_NETTO_STAWKA_23", "KWOTA_VAT_STAWKA_23"},
    {"STAWKA 8%", "KWOTA_NETTO_STAWKA_8", "KWOTA_VAT_STAWKA_8"},
    {"STAWKA 5%", "KWOTA_NETTO_STAWKA_5", "KWOTA_VAT_STAWKA_5"},
    {"STAWKA X%", "KWOTA_NETTO_STAWKA_X", "KWOTA_VAT_STAWKA_X"},
    {"STAWKA 0%", "KWOTA_NETTO_STAWKA_0", nullptr},
    {"ZWOLNIONE", "KWOTA_NETTO_ZWOLNIENIE", nullptr},
    {"NIE DOTYCZY", "KWOTA_NETTO_NIEDOTYCZY", nullptr},
};

// Builds the register with a title, repeated column headings, a two-line row for each invoice and
// three rows of sums at the foot of the page. It is laid out as a sales register; the hook at the
// end turns it into the purchase one.
std::unique_ptr<ReportComponent> registryTemplate()
{
    auto component = std::make_unique<ReportComponent>();
    ReportTemplateModel &model = component->model;
    model.name = QStringLiteral("FrxRegistry");
    model.title = QStringLiteral("Rejestr faktur");
    model.defaultFont = font(6.5);
    model.page = landscapePage();
    // Takes 20 mm off the long side of A4: 297 mm leaves 277 mm for the columns.
    const double width = model.page.size.width() - 20 * reportUnitsPerMm;
    // Thirteen shares: five descriptive columns and eight amounts. They add up to 862, of which
    // the first five take 364, so the amounts start at about 42% of the width. The loops below
    // index these vectors without a check, so the number of shares must match the columns.
    const Columns c
        = spread({22, 78, 64, 62, 138, 66, 66, 66, 66, 66, 56, 56, 56}, width);
    // Also the number of entries in the fixed headings below, whose loop runs up to it.
    const size_t firstAmount = 5;

    ReportBand title;
    title.kind = ReportBandKind::ReportTitle;
    title.name = QStringLiteral("ReportTitle1");
    title.height = 74;
    title.objects.push_back(memo(QStringLiteral("MemoTitle"), {0, 0, width, 22},
                                 QStringLiteral("Rejestr sprzedaży VAT"), font(13, true),
                                 Qt::AlignHCenter | Qt::AlignVCenter));
    title.objects.push_back(memo(QStringLiteral("MemoOkres"), {0, 22, width, 14},
                                 QStringLiteral("za okres: [Okres]"), font(8, false, greyText),
                                 Qt::AlignHCenter | Qt::AlignVCenter));
    ReportObject vendor = memo(QStringLiteral("MemoVendor"), {0, 38, width * 0.6, 34},
                               QStringLiteral("[vendor]"), font(7.5),
                               Qt::AlignLeft | Qt::AlignTop);
    title.objects.push_back(vendor);
    model.bands.push_back(title);

    // The column headings follow the title on page 1 and head every further page.
    ReportBand header;
    header.kind = ReportBandKind::DataHeader;
    header.name = QStringLiteral("Header1");
    header.masterBand = rowsBand;
    header.reprintOnNewPage = true;
    header.height = 28;
    // Object names are plain ASCII, while the captions hold Polish letters and so are read as
    // UTF-8. The hook looks up lblData by name to change its caption.
    const char *const fixed[][2] = {{"lblNr", "Nr"},
                                    {"lblNrFaktury", "Numer faktury"},
                                    {"lblData", "Data sprzedaży"},
                                    {"lblNip", "NIP"},
                                    {"lblKontrahent", "Kontrahent"}};
    for (size_t i = 0; i < firstAmount; ++i)
        header.objects.push_back(heading(QString::fromLatin1(fixed[i][0]),
                                         {c.left[i], 0, c.width[i], 28},
                                         QString::fromUtf8(fixed[i][1])));
    for (size_t k = 0; k < std::size(registerColumns); ++k) {
        const size_t i = firstAmount + k;
        // The object is named after the upper field, for example lblKWOTA_BRUTTO, which is unique
        // because no field occurs twice in the table.
        header.objects.push_back(
            heading(QStringLiteral("lbl") + QString::fromLatin1(registerColumns[k].top),
                    {c.left[i], 0, c.width[i], 28}, QString::fromUtf8(registerColumns[k].heading)));
    }
    model.bands.push_back(header);

    ReportBand rows;
    rows.kind = ReportBandKind::MasterData;
    rows.name = rowsBand;
    rows.dataSet = QStringLiteral("ReportData");
    // Room for two lines of 12 with a margin of 1 above and below: the net amount lies at 1 to 13
    // and the tax at 13 to 25. The band stretches when a long customer name needs more.
    rows.height = 26;
    rows.stretch = true;
    rows.objects.push_back(
        cell(QStringLiteral("edtNr"), {c.left[0], 1, c.width[0], 12}, QStringLiteral("[Line#]"),
             Qt::AlignHCenter, false));
    rows.objects.push_back(cell(QStringLiteral("edtNrFaktury"), {c.left[1], 1, c.width[1], 12},
                                field(QStringLiteral("NR_FAKTURY")), Qt::AlignLeft, false));
    rows.objects.push_back(cell(QStringLiteral("edtData"), {c.left[2], 1, c.width[2], 12},
                                field(QStringLiteral("DATA_SPRZEDAZY")), Qt::AlignHCenter, false));
    rows.objects.push_back(cell(QStringLiteral("edtNip"), {c.left[3], 1, c.width[3], 12},
                                field(QStringLiteral("NIP")), Qt::AlignLeft, false));
    rows.objects.push_back(cell(QStringLiteral("edtKontrahent"), {c.left[4], 1, c.width[4], 12},
                                field(QStringLiteral("KONTRAHENT")), Qt::AlignLeft, false));
    for (size_t k = 0; k < std::size(registerColumns); ++k) {
        const size_t i = firstAmount + k;
        const QString top = QString::fromLatin1(registerColumns[k].top);
        rows.objects.push_back(cell(QStringLiteral("edt") + top, {c.left[i], 1, c.width[i], 12},
                                    field(top) + QStringLiteral(" zł"), Qt::AlignRight, true));
        // Registers the field for summing over the rows band under its own name. The footer refers
        // to that name, as in PageSum(KWOTA_BRUTTO), so every amount printed there needs an entry
        // here.
        model.aggregates.push_back({top, rowsBand, field(top)});
        if (registerColumns[k].bottom) {
            const QString bottom = QString::fromLatin1(registerColumns[k].bottom);
            rows.objects.push_back(cell(QStringLiteral("edt") + bottom,
                                        {c.left[i], 13, c.width[i], 12},
                                        field(bottom) + QStringLiteral(" zł"), Qt::AlignRight,
                                        true));
            model.aggregates.push_back({bottom, rowsBand, field(bottom)});
        }
    }
    // The rule lies on the upper edge of the band, so it separates each row from whatever stands
    // above it.
    addRule(rows, width, 0);
    model.bands.push_back(rows);

    ReportBand footer;
    footer.kind = ReportBandKind::PageFooter;
    footer.name = QStringLiteral("PageFooter1");
    // Running position in the footer. It starts at 2, just below the rule at 1, and grows by 26
    // for each of the three rows, reaching 80, where the page number goes.
    double top = 2;
    for (const auto &row : footerRows) {
        const QString kind = QString::fromLatin1(row[1]);
        // The caption stretches over all the descriptive columns and ends 6 units before the first
        // amount. Its height of 24 covers both amount lines, so it is centred between them.
        footer.objects.push_back(memo(QStringLiteral("Memo") + kind + QStringLiteral("Caption"),
                                      {0, top, c.left[firstAmount] - 6, 24},
                                      QString::fromUtf8(row[0]), font(7, true),
                                      Qt::AlignRight | Qt::AlignVCenter));
        for (size_t k = 0; k < std::size(registerColumns); ++k) {
            const size_t i = firstAmount + k;
            for (const char *name : {registerColumns[k].top, registerColumns[k].bottom}) {
                if (!name)
                    continue;
                const QString n = QString::fromLatin1(name);
                // Comparing pointers is enough here, since name was copied from one of these two
                // members just above. The upper amount stays on the row's first line and the lower
                // one goes 12 below it, as in the data rows.
                const double y = name == registerColumns[k].top ? top : top + 12;
                // For the page sum of the gross amount this gives the object
                // MemoPageSumKWOTA_BRUTTO with the text [PageSum(KWOTA_BRUTTO)] zł.
                ReportObject o = memo(QStringLiteral("Memo") + kind + n,
                                      {c.left[i], y, c.width[i], 12},
                                      QLatin1Char('[') + kind + QLatin1Char('(') + n
                                          + QStringLiteral(")] zł"),
                                      font(6.5, true), Qt::AlignRight | Qt::AlignVCenter);
                o.displayFormat = amountFormat;
                footer.objects.push_back(o);
            }
        }
        top += 26;
    }
    addRule(footer, width, 1);
    footer.objects.push_back(memo(QStringLiteral("MemoPage"), {width - 160, top, 160, 12},
                                  QStringLiteral("Strona [Page#]/[TotalPages#]"),
                                  font(6.5, false, greyText), Qt::AlignRight | Qt::AlignVCenter));
    // Known only after the loop: 80 plus 14 for the page number line gives 94. It must be set
    // before the band is copied into the model.
    footer.height = top + 14;
    model.bands.push_back(footer);

    // The purchase register (bType) has its own title and is dated by the issue date.
    model.beforeLayout = [](ReportTemplateModel &copy) {
        // The model is built with the sales texts, so a false bType needs no change.
        if (!copy.variable(QStringLiteral("bType")).toBool())
            return;
        // Each lookup is tested for null, so a model without one of these objects still gets the
        // other changes.
        if (ReportObject *o = copy.findObject(QStringLiteral("MemoTitle")))
            o->text = QStringLiteral("Rejestr zakupów VAT");
        if (ReportObject *o = copy.findObject(QStringLiteral("lblData")))
            o->text = QStringLiteral("Data wystawienia");
        if (ReportObject *o = copy.findObject(QStringLiteral("edtData")))
            o->text = field(QStringLiteral("DATA_WYST"));
    };
    return component;
}

// ---- The revenue and expense ledger ------------------------------------------------------

const char *const ledgerAmounts[] = {"K07", "K08", "K09", "K10", "K11",
                                     "K12", "K13", "K14", "K15"};

// Builds the ledger with an optional title page, a numbered three-tier heading, a line for each
// entry and three rows of sums. In contrast to the register, the headings form a page header,
// because the hook must be able to keep them off the first page.
std::unique_ptr<ReportComponent> ledgerTemplate()
{
    auto component = std::make_unique<ReportComponent>();
    ReportTemplateModel &model = component->model;
    model.name = QStringLiteral("FrxLedger");
    model.title = QStringLiteral("PKPiR");
    model.defaultFont = font(6.5);
    model.page = landscapePage();
    const double width = model.page.size.width() - 20 * reportUnitsPerMm;
    // Fifteen shares adding up to 1022: six descriptive columns with 446 together, then nine
    // amounts of 64 each. The amounts therefore begin at index 6, which the loops below use as
    // their offset.
    const Columns c = spread({20, 60, 70, 100, 100, 96, 64, 64, 64, 64, 64, 64, 64, 64, 64},
                             width);

    ReportBand title;
    title.kind = ReportBandKind::ReportTitle;
    title.name = QStringLiteral("ReportTitle1");
    // Only a starting value: the hook replaces it with a height worked out from the page before
    // the layout.
    title.height = 650;
    title.objects.push_back(memo(QStringLiteral("MemoTitlePKPiR"), {0, 200, width, 30},
                                 QStringLiteral("Podatkowa księga przychodów i rozchodów"),
                                 font(18, true), Qt::AlignHCenter | Qt::AlignVCenter));
    title.objects.push_back(memo(QStringLiteral("MemoOkres"), {0, 236, width, 20},
                                 QStringLiteral("za okres: [Okres]"), font(11),
                                 Qt::AlignHCenter | Qt::AlignVCenter));
    title.objects.push_back(memo(QStringLiteral("MemoSprzedawca1"), {width * 0.2, 300, width * 0.6, 20},
                                 QStringLiteral("[sprzedawca1]"), font(11, true),
                                 Qt::AlignHCenter | Qt::AlignVCenter));
    ReportObject details = memo(QStringLiteral("MemoSprzedawca2"), {width * 0.2, 322, width * 0.6, 80},
                                QStringLiteral("[sprzedawca2]"), font(9),
                                Qt::AlignHCenter | Qt::AlignTop);
    title.objects.push_back(details);
    model.bands.push_back(title);

    ReportBand header;
    header.kind = ReportBandKind::PageHeader;
    header.name = QStringLiteral("PageHeader1");
    // Three tiers: group captions from 0 to 14, column captions from 14 to 84 and the column
    // numbers from 84 to 96. The height has to cover numberTop plus the 12 of the number row.
    header.height = 96;
    const double groupTop = 0;
    const double subTop = 14;
    const double numberTop = 84;
    // Adds a heading that reaches from the left edge of column from to the right edge of column
    // to, so 6 to 8 covers three shares of 64 under one caption. It works on header by reference,
    // so every call has to come before that band is copied into the model.
    const auto columnHeading = [&](const char *name, size_t from, size_t to, double top,
                                   double height, const char *text) {
        header.objects.push_back(heading(QString::fromLatin1(name),
                                         {c.left[from], top, c.left[to] + c.width[to] - c.left[from],
                                          height},
                                         QString::fromUtf8(text), 5.5));
    };
    // A column without a group caption starts at the top and takes the full 84, so it closes level
    // with the grouped ones.
    columnHeading("lblLp", 0, 0, groupTop, numberTop, "Lp.");
    columnHeading("lblDataZdarzenia", 1, 1, groupTop, numberTop, "Data zdarzenia gosp.");
    columnHeading("lblNrDowodu", 2, 2, groupTop, numberTop, "Nr dowodu księgowego");
    columnHeading("lblKontrahent", 3, 4, groupTop, subTop, "KONTRAHENT");
    columnHeading("lblKontrahentNazwa", 3, 3, subTop, numberTop - subTop, "Imię i nazwisko (firma)");
    columnHeading("lblKontrahentAdres", 4, 4, subTop, numberTop - subTop, "Adres (siedziba)");
    columnHeading("lblOpis", 5, 5, groupTop, numberTop, "Opis zdarzenia gospodarczego");
    columnHeading("lblPrzychod", 6, 8, groupTop, subTop, "PRZYCHÓD");
    columnHeading("lblK07", 6, 6, subTop, numberTop - subTop, "Wartość sprzedanych towarów i usług");
    columnHeading("lblK08", 7, 7, subTop, numberTop - subTop, "Pozostałe przychody");
    columnHeading("lblK09", 8, 8, subTop, numberTop - subTop, "Razem przychód");
    columnHeading("lblWydatki", 9, 14, groupTop, subTop, "WYDATKI (KOSZTY)");
    columnHeading("lblK10", 9, 9, subTop, numberTop - subTop,
                  "Zakup towarów\nhandlowych\ni materiałów\nwg cen zakupu");
    columnHeading("lblK11", 10, 10, subTop, numberTop - subTop, "Koszty uboczne zakupu");
    columnHeading("lblK12", 11, 11, subTop, numberTop - subTop,
                  "Koszty\nreprezentacji\ni reklamy\nobjęte limitem");
    columnHeading("lblK13", 12, 12, subTop, numberTop - subTop,
                  "Wynagrodzenia\nw gotówce\ni w naturze");
    columnHeading("lblK14", 13, 13, subTop, numberTop - subTop, "Pozostałe wydatki");
    columnHeading("lblK15", 14, 14, subTop, numberTop - subTop, "Razem wydatki");
    // The printed numbers start at 1, so index 6, the field K07, stands under number 7.
    for (size_t i = 0; i < 15; ++i)
        header.objects.push_back(heading(QStringLiteral("lblNumer%1").arg(i + 1),
                                         {c.left[i], numberTop, c.width[i], 12},
                                         QString::number(i + 1)));
    model.bands.push_back(header);

    ReportBand rows;
    rows.kind = ReportBandKind::MasterData;
    rows.name = rowsBand;
    rows.dataSet = QStringLiteral("ReportData");
    // One line of 12 with a margin of 1 on both sides; the band grows when a name, address or
    // description wraps.
    rows.height = 14;
    rows.stretch = true;
    rows.objects.push_back(cell(QStringLiteral("edtLp"), {c.left[0], 1, c.width[0], 12},
                                QStringLiteral("[Line#]"), Qt::AlignHCenter, false));
    rows.objects.push_back(cell(QStringLiteral("edtDataZdarzenia"), {c.left[1], 1, c.width[1], 12},
                                field(QStringLiteral("DATA_WYSTAWIENIA")), Qt::AlignHCenter,
                                false));
    rows.objects.push_back(cell(QStringLiteral("edtNrDowodu"), {c.left[2], 1, c.width[2], 12},
                                field(QStringLiteral("NR_FAKTURY")), Qt::AlignLeft, false));
    rows.objects.push_back(cell(QStringLiteral("edtKontrahent"), {c.left[3], 1, c.width[3], 12},
                                field(QStringLiteral("KONTRAHENT")), Qt::AlignLeft, false));
    rows.objects.push_back(cell(QStringLiteral("edtAdres"), {c.left[4], 1, c.width[4], 12},
                                field(QStringLiteral("ADRES")), Qt::AlignLeft, false));
    rows.objects.push_back(cell(QStringLiteral("edtZdarzenie"), {c.left[5], 1, c.width[5], 12},
                                field(QStringLiteral("ZDARZENIE")), Qt::AlignLeft, false));
    // Entry k goes into column 6 + k. Each field gets both its cell and its aggregate here, so the
    // footer can sum exactly the columns that are printed.
    for (size_t k = 0; k < std::size(ledgerAmounts); ++k) {
        const size_t i = 6 + k;
        const QString name = QString::fromLatin1(ledgerAmounts[k]);
        rows.objects.push_back(cell(QStringLiteral("edt") + name, {c.left[i], 1, c.width[i], 12},
                                    field(name) + QStringLiteral(" zł"), Qt::AlignRight, true));
        model.aggregates.push_back({name, rowsBand, field(name)});
    }
    addRule(rows, width, 0);
    model.bands.push_back(rows);

    ReportBand footer;
    footer.kind = ReportBandKind::PageFooter;
    footer.name = QStringLiteral("PageFooter1");
    // The functions are the same as in footerRows, but the last caption differs, so the ledger has
    // its own table.
    const char *const ledgerFooterRows[][2] = {{"Suma folio", "PageSum"},
                                               {"Przeniesienie z folio", "CarriedSum"},
                                               {"Suma razem", "RunningSum"}};
    // Starts at 2 and grows by 14 for each row, a height of 13 and a gap of 1. Three rows end at
    // 44, and the page number line brings the footer to 58.
    double top = 2;
    for (const auto &row : ledgerFooterRows) {
        const QString kind = QString::fromLatin1(row[1]);
        footer.objects.push_back(memo(QStringLiteral("Memo") + kind + QStringLiteral("Caption"),
                                      {0, top, c.left[6] - 6, 13}, QString::fromUtf8(row[0]),
                                      font(7, true), Qt::AlignRight | Qt::AlignVCenter));
        for (size_t k = 0; k < std::size(ledgerAmounts); ++k) {
            const size_t i = 6 + k;
            const QString name = QString::fromLatin1(ledgerAmounts[k]);
            ReportObject o = memo(QStringLiteral("Memo") + kind + name,
                                  {c.left[i], top, c.width[i], 13},
                                  QLatin1Char('[') + kind + QLatin1Char('(') + name
                                      + QStringLiteral(")] zł"),
                                  font(6, true), Qt::AlignRight | Qt::AlignVCenter);
            o.displayFormat = amountFormat;
            // A sum is one line whatever its width: wrapped, its "zł" would fall below the
            // footer row and out of sight.
            o.wordWrap = false;
            footer.objects.push_back(o);
        }
        top += 14;
    }
    addRule(footer, width, 1);
    footer.objects.push_back(memo(QStringLiteral("MemoPage"), {width - 160, top, 160, 12},
                                  QStringLiteral("Strona [Page#]/[TotalPages#]"),
                                  font(6.5, false, greyText), Qt::AlignRight | Qt::AlignVCenter));
    footer.height = top + 14;
    model.bands.push_back(footer);

    // With the title page the first page holds the title alone: no heading and no footer
    // there, and the rows start on page 2.
    model.beforeLayout = [](ReportTemplateModel &copy) {
        const bool titlePage = copy.variable(QStringLiteral("bVisible")).toBool();
        // The footer height is collected in a pass of its own, because the title band comes before
        // the footer in the list and needs the sum when its turn comes.
        double footerHeight = 0;
        for (ReportBand &band : copy.bands) {
            if (band.kind == ReportBandKind::PageFooter)
                footerHeight += band.height;
        }
        for (ReportBand &band : copy.bands) {
            if (band.kind == ReportBandKind::ReportTitle) {
                // Without the title page the band is hidden, so the height set next then takes no
                // room. The margins are in millimetres and are converted to report units, while
                // the page and footer heights are in report units already.
                band.visible = titlePage;
                // The whole page, so the first row goes to the next one.
                band.height = copy.page.size.height()
                              - (copy.page.topMargin + copy.page.bottomMargin) * reportUnitsPerMm
                              - footerHeight;
            } else if (band.kind == ReportBandKind::PageHeader
                       || band.kind == ReportBandKind::PageFooter) {
                // Without a title page the first page already carries rows, so it needs its
                // headings and sums like any other.
                band.printOnFirstPage = !titlePage;
            }
        }
    };
    return component;
}


// ---- The chart of a year's monthly net sales ----------------------------------------------

const char *const monthLabels[] = {"Styczeń", "Luty",     "Marzec",   "Kwiecień",
                                   "Maj",     "Czerwiec", "Lipiec",   "Sierpień",
                                   "Wrzesień", "Październik", "Listopad", "Grudzień"};

// Builds a single landscape page with a heading, a chart of the months and their sum in the
// footer. Its data comes from the dataset Wykresy rather than ReportData, and the hook chooses the
// parties line and works out the sum before the layout.
std::unique_ptr<ReportComponent> chartTemplate()
{
    auto component = std::make_unique<ReportComponent>();
    ReportTemplateModel &model = component->model;
    model.name = QStringLiteral("FrxChart");
    model.title = QStringLiteral("Wykres");
    model.defaultFont = font(9);
    model.page = landscapePage();
    const double width = model.page.size.width() - 20 * reportUnitsPerMm;

    ReportBand header;
    header.kind = ReportBandKind::PageHeader;
    header.name = QStringLiteral("PageHeader1");
    header.height = 60;
    header.objects.push_back(memo(QStringLiteral("MemoTitle"), {0, 0, width, 28},
                                  QStringLiteral("Sprzedaż w roku [sRok] według wartości netto"),
                                  font(15, true), Qt::AlignHCenter | Qt::AlignVCenter));
    // The parties line is chosen before layout by which filters named a stored party.
    header.objects.push_back(memo(QStringLiteral("MemoParties"), {0, 30, width, 18}, QString(),
                                  font(9.5, false, greyText),
                                  Qt::AlignHCenter | Qt::AlignVCenter));
    addRule(header, width, 56);
    model.bands.push_back(header);

    // The twelve months only feed the chart; no row is printed.
    ReportBand rows;
    rows.kind = ReportBandKind::MasterData;
    rows.name = rowsBand;
    rows.dataSet = QStringLiteral("Wykresy");
    rows.visible = false;
    rows.height = 0;
    model.bands.push_back(rows);

    // The chart stands in the summary band, which prints once after the data, so it is drawn once
    // and not for each month. The chart takes 10 to 580 of the 590 units.
    ReportBand summary;
    summary.kind = ReportBandKind::Summary;
    summary.name = QStringLiteral("ReportSummary1");
    summary.height = 590;
    ReportObject chart;
    chart.kind = ReportObjectKind::Chart;
    chart.name = QStringLiteral("Chart1");
    chart.rect = QRectF(0, 10, width, 570);
    chart.dataSet = QStringLiteral("Wykresy");
    chart.dataField = QStringLiteral("KWOTA");
    // The labels carry no month number and follow the order of the table, so the dataset rows have
    // to come in calendar order, January first.
    for (const char *month : monthLabels)
        chart.chartLabels << QString::fromUtf8(month);
    summary.objects.push_back(chart);
    model.bands.push_back(summary);

    ReportBand footer;
    footer.kind = ReportBandKind::PageFooter;
    footer.name = QStringLiteral("PageFooter1");
    footer.height = 32;
    addRule(footer, width, 2);
    ReportObject sum = memo(QStringLiteral("MemoSuma"), {0, 8, width, 20},
                            QStringLiteral("Suma sprzedaży: [dSuma] zł"), font(11, true),
                            Qt::AlignRight | Qt::AlignVCenter);
    // The format applies to the value of dSuma in the text, so a sum of 1234.5 is shown with two
    // decimals.
    sum.displayFormat = amountFormat;
    footer.objects.push_back(sum);
    model.bands.push_back(footer);

    model.beforeLayout = [](ReportTemplateModel &copy) {
        const bool issuer = copy.variable(QStringLiteral("bSprzedawca")).toBool();
        const bool customer = copy.variable(QStringLiteral("bNabywca")).toBool();
        // Stays empty when neither variable is set, and the line then prints blank. The names in
        // brackets are left as expressions here; only the wording is chosen.
        QString parties;
        if (issuer && customer)
            parties = QStringLiteral("SPRZEDAWCA: [sSprzedawca]       NABYWCA: [sNabywca]");
        else if (issuer)
            parties = QStringLiteral("SPRZEDAWCA: [sSprzedawca]");
        else if (customer)
            parties = QStringLiteral("NABYWCA: [sNabywca]");
        if (ReportObject *line = copy.findObject(QStringLiteral("MemoParties")))
            line->text = parties;
        // The sum of the months as each is shown, in whole grosze.
        qint64 grosze = 0;
        if (const auto months = copy.dataset(QStringLiteral("Wykresy"))) {
            // Each month is rounded to two decimals and turned into an integer before adding:
            // 12.345 becomes 12.35 and counts as 1235. Adding integers keeps binary fractions from
            // building up, so the total agrees with the months as printed. llround is needed
            // because a product such as 12.35 * 100 may fall just short of the whole number.
            for (int r = 0; r < months->rowCount(); ++r)
                grosze += std::llround(
                    roundHalfUp(months->value(r, QStringLiteral("KWOTA")).toDouble(), 2) * 100);
        }
        // Set even when the dataset is absent, so the footer expression then finds 0.
        copy.setVariable(QStringLiteral("dSuma"), double(grosze) / 100);
    };
    return component;
}

} // namespace

// Each call builds a new component that the caller owns. Any other number gives null, which the
// caller has to test for.
std::unique_ptr<ReportComponent> buildAccountingTemplate(int n)
{
    switch (n) {
    case rtFrxRegistry:
        return registryTemplate();
    case rtFrxLedger:
        return ledgerTemplate();
    case rtFrxChart:
        return chartTemplate();
    default:
        return nullptr;
    }
}
