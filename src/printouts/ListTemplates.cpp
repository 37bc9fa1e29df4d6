/*
 * Builds the templates of the list printouts in code. buildListTemplate chooses a list by its
 * number and fills a ListSpec with titles, columns, aggregates and sums; buildList then turns the
 * spec into a ReportComponent with a title, column headings, a data row, an optional summary and a
 * page footer. Texts in square brackets stay in the memos as expressions, to be filled from the
 * report's data and variables. The invoice list also carries a hook that rewrites some memos
 * before layout and finds them by object name, so the column names tie these parts together.
 */
#include "ListTemplates.h"

#include "ReportComponent.h"
#include "TFormReports.h"

#include <PrintoutNames.h>

#include <QColor>

#include <cstring>
#include <vector>

namespace pn = PrintoutNames;

namespace {

const QColor headerFill(0xE9, 0xED, 0xF2);
const QColor ruleColour(0xB0, 0xB6, 0xBE);
const QColor greyText(0x55, 0x5B, 0x63);
// Two decimals without thousands grouping, unlike the mask of the debtors' sum.
const QString amountFormat = QStringLiteral("#0.00");

ReportFont font(double size, bool bold = false, const QColor &colour = Qt::black)
{
    ReportFont f;
    f.pointSize = size;
    f.bold = bold;
    f.color = colour;
    return f;
}

// invoicesListHook looks memos up by name, so names should differ within a template. buildList
// sees to that by putting lbl before a column's name for its heading and edt for its row cell.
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

// One column: its heading memo, its row memo, its share of the width and how the row's
// value is shown.
struct ListColumn
{
    // The defaults let a column's braces end after its share: it is then left-aligned and has no
    // display format. Columns give the horizontal alignment only; buildList adds the vertical
    // centring.
    ListColumn(const char *columnHeading, const char *columnName, const QString &cellText,
               double share, Qt::Alignment align = Qt::AlignLeft, const QString &format = QString())
        : heading(columnHeading)
        , name(columnName)
        , cell(cellText)
        , width(share)
        , alignment(align)
        , displayFormat(format)
    {}

    // The pointer is kept, not a copy, so the text must outlive the column, as a string literal
    // does. It is read as UTF-8 and may hold an expression such as [MiaraName].
    const char *heading;
    // Keep it plain ASCII: it is read as Latin-1 and becomes part of object names, so DATA gives
    // lblDATA and edtDATA. It need not match the data field; POZOSTALO shows DO_ZAPLATY.
    const char *name;
    QString cell;
    // A weight rather than a length: what counts is its ratio to the sum of the list's shares.
    double width;
    Qt::Alignment alignment;
    QString displayFormat;
};

// A page-sum column of the footer: the column it stands under and the aggregate it sums.
struct FooterSum
{
    // Must name a column of the same spec, because buildList takes the memo's left edge and width
    // from it.
    const char *column;
    // Must name an entry of the spec's aggregates: netto ends up in the footer as [PageSum(netto)]
    // zł.
    const char *aggregate;
};

// field("NIP") gives [ReportData."NIP"]. The data set is fixed here, so a list that reads another
// one has to write its references out, as the payments list does.
QString field(const char *name)
{
    return QStringLiteral("[ReportData.\"") + QString::fromLatin1(name) + QStringLiteral("\"]");
}

// The unit stands outside the brackets as plain text after the value. Where the bare value is
// wanted, as in the aggregates, use field() instead.
QString money(const char *name)
{
    return field(name) + QStringLiteral(" zł");
}

// Left alone, the defaults describe a portrait list on ReportData. Empty pageSums leave only the
// page number in the footer, and an empty summary leaves out the summary band.
struct ListSpec
{
    QString name;
    // The template's own title, and the title printed on it.
    QString templateTitle;
    QString title;
    // Printed under the title; empty for none.
    QString subtitle;
    bool landscape = false;
    // Has to agree with the data set written in the cell texts, which buildList copies as they
    // are.
    QString dataSet = QStringLiteral("ReportData");
    std::vector<ListColumn> columns;
    // Aggregates of the rows, by name and expression.
    std::vector<std::pair<const char *, QString>> aggregates;
    // Listed from the leftmost column on, since the first entry sets the room for the captions.
    std::vector<FooterSum> pageSums;
    // Summary lines: caption and text.
    std::vector<std::pair<QString, QString>> summary;
};

// Works out the column positions first and then adds the bands. Headings, cells and footer sums
// all take their place from the same lefts and widths, which keeps them in line under each other.
std::unique_ptr<ReportComponent> buildList(const ListSpec &spec)
{
    auto component = std::make_unique<ReportComponent>();
    ReportTemplateModel &model = component->model;
    model.name = spec.name;
    model.title = spec.templateTitle;
    model.defaultFont = font(8);
    model.page.name = QStringLiteral("Page1");
    if (spec.landscape)
        model.page.size = QSizeF(a4HeightUnits, a4WidthUnits);
    // Read after the landscape switch, because that changes the page size. The bands are laid out
    // in the page width less 20 mm.
    const double width = model.page.size.width() - 20 * reportUnitsPerMm;

    // Shares are scaled so that the columns fill the width exactly. Those of partyColumns are 70,
    // 150, 110, 80 and 190, 600 in all: the first column gets 70/600 of the width, and the second
    // starts there and gets a quarter.
    double total = 0;
    for (const ListColumn &c : spec.columns)
        total += c.width;
    std::vector<double> lefts;
    std::vector<double> widths;
    double left = 0;
    for (const ListColumn &c : spec.columns) {
        const double w = c.width * width / total;
        lefts.push_back(left);
        widths.push_back(w);
        left += w;
    }
    // Finds a column's position in lefts and widths by its name, or -1 when there is none. The
    // texts are compared with strcmp because equal literals need not share an address.
    const auto columnIndex = [&](const char *name) {
        for (size_t i = 0; i < spec.columns.size(); ++i)
            if (std::strcmp(spec.columns[i].name, name) == 0)
                return int(i);
        return -1;
    };

    {
        ReportBand band;
        band.kind = ReportBandKind::ReportTitle;
        band.name = QStringLiteral("ReportTitle1");
        // The title takes 26 units and the subtitle 18 more, with 8 left free below: 26 + 8 = 34,
        // or 26 + 18 + 8 = 52.
        band.height = spec.subtitle.isEmpty() ? 34 : 52;
        band.objects.push_back(memo(QStringLiteral("MemoTitle"), {0, 0, width, 26}, spec.title,
                                    font(14, true), Qt::AlignHCenter | Qt::AlignVCenter));
        if (!spec.subtitle.isEmpty())
            band.objects.push_back(memo(QStringLiteral("MemoSubtitle"), {0, 26, width, 18},
                                        spec.subtitle, font(9, false, greyText),
                                        Qt::AlignHCenter | Qt::AlignVCenter));
        model.bands.push_back(band);
    }
    {
        // The column titles head the rows: under the report's title on the first page, at the
        // top of every later page. A page header would print them above the title.
        ReportBand band;
        band.kind = ReportBandKind::DataHeader;
        band.name = QStringLiteral("ColumnHeader1");
        // Ties the headings to the row band through its name, so this must be the same constant
        // that names the MasterData band below.
        band.masterBand = pn::MasterDataItems;
        band.reprintOnNewPage = true;
        band.height = 30;
        for (size_t i = 0; i < spec.columns.size(); ++i) {
            ReportObject o = memo(QStringLiteral("lbl") + QString::fromLatin1(spec.columns[i].name),
                                  {lefts[i], 0, widths[i], 30},
                                  QString::fromUtf8(spec.columns[i].heading), font(7.5, true),
                                  Qt::AlignHCenter | Qt::AlignVCenter);
            o.fill = headerFill;
            o.frameSides = FrameAll;
            o.color = ruleColour;
            band.objects.push_back(o);
        }
        model.bands.push_back(band);
    }
    {
        ReportBand band;
        band.kind = ReportBandKind::MasterData;
        band.name = pn::MasterDataItems;
        band.height = 16;
        // Set on the band and on its cells alike, so that a long name or address is not held to
        // the 16 units of one line.
        band.stretch = true;
        band.dataSet = spec.dataSet;
        for (size_t i = 0; i < spec.columns.size(); ++i) {
            const ListColumn &c = spec.columns[i];
            ReportObject o = memo(QStringLiteral("edt") + QString::fromLatin1(c.name),
                                  {lefts[i], 0, widths[i], 16}, c.cell, font(7.5),
                                  c.alignment | Qt::AlignVCenter);
            o.stretch = true;
            o.frameSides = FrameBottom;
            o.color = ruleColour;
            o.displayFormat = c.displayFormat;
            band.objects.push_back(o);
        }
        model.bands.push_back(band);
    }
    // The aggregates are bound to the row band by name. Summary and footer memos refer to them by
    // their own names, so a sum can be printed only for an entry listed here.
    for (const auto &[name, expression] : spec.aggregates)
        model.aggregates.push_back({QString::fromLatin1(name), pn::MasterDataItems, expression});
    if (!spec.summary.empty()) {
        ReportBand band;
        band.kind = ReportBandKind::Summary;
        band.name = QStringLiteral("ReportSummary1");
        // The two lines of the warehouse list give 46 units: they start at 6 and 26, each 18 high
        // in steps of 20.
        band.height = 20.0 * double(spec.summary.size()) + 6;
        double top = 6;
        int line = 0;
        for (const auto &[caption, text] : spec.summary) {
            ++line;
            band.objects.push_back(memo(QStringLiteral("MemoSummaryCaption%1").arg(line),
                                        {0, top, width * 0.6, 18}, caption, font(9, true),
                                        Qt::AlignRight | Qt::AlignVCenter));
            // The value starts 8 units after the caption's 60 % and is 8 narrower than the
            // remaining 40 %, so it still ends at the right edge. It is left-aligned to stand next
            // to its right-aligned caption.
            ReportObject value = memo(QStringLiteral("MemoSummary%1").arg(line),
                                      {width * 0.6 + 8, top, width * 0.4 - 8, 18}, text,
                                      font(9, true));
            value.displayFormat = amountFormat;
            band.objects.push_back(value);
            top += 20;
        }
        model.bands.push_back(band);
    }
    {
        ReportBand band;
        band.kind = ReportBandKind::PageFooter;
        band.name = QStringLiteral("PageFooter1");
        // The second text of a row serves twice, as the function in the expression and as part of
        // the object names: PageSum with netto gives the memo MemoPageSumnetto with the text
        // [PageSum(netto)] zł.
        const char *const rows[][2] = {{"Suma folio", "PageSum"},
                                       {"Przeniesienie z folio", "CarriedSum"},
                                       {"RAZEM", "RunningSum"}};
        double top = 4;
        if (!spec.pageSums.empty()) {
            // The captions fill the space left of the first summed column, less 6 units. In the
            // invoice list that column is NETTO, which starts at 485/920 of the width. If pageSums
            // began with a column further right, the captions would run into the sums before it. A
            // first column at the left edge leaves no such space, and the caption is then 120
            // wide.
            const int first = columnIndex(spec.pageSums.front().column);
            for (const auto &row : rows) {
                const QString kind = QString::fromLatin1(row[1]);
                band.objects.push_back(memo(QStringLiteral("Memo") + kind + QStringLiteral("Caption"),
                                            {0, top, first > 0 ? lefts[size_t(first)] - 6 : 120, 16},
                                            QString::fromUtf8(row[0]), font(7.5, true),
                                            Qt::AlignRight | Qt::AlignVCenter));
                for (const FooterSum &sum : spec.pageSums) {
                    const int c = columnIndex(sum.column);
                    ReportObject o = memo(QStringLiteral("Memo") + kind
                                              + QString::fromLatin1(sum.aggregate),
                                          {lefts[size_t(c)], top, widths[size_t(c)], 16},
                                          QLatin1Char('[') + kind + QLatin1Char('(')
                                              + QString::fromLatin1(sum.aggregate)
                                              + QStringLiteral(")] zł"),
                                          font(7.5, true), Qt::AlignRight | Qt::AlignVCenter);
                    o.displayFormat = amountFormat;
                    // The rule above the RAZEM sums sets them off from the two rows they follow.
                    o.frameSides = kind == u"RunningSum" ? FrameTop : FrameNone;
                    o.color = ruleColour;
                    band.objects.push_back(o);
                }
                top += 16;
            }
        }
        // After the sums top is 4 + 3 * 16 = 52, so the page number stands at 54 and the band is
        // 70 high. Without page sums top is still 4 and the band is 22 high.
        band.objects.push_back(memo(QStringLiteral("MemoPage"), {width - 160, top + 2, 160, 14},
                                    QStringLiteral("Strona [Page#]/[TotalPages#]"),
                                    font(7, false, greyText), Qt::AlignRight | Qt::AlignVCenter));
        band.height = top + 18;
        model.bands.push_back(band);
    }
    return component;
}

// The invoice list shows the sale date instead of the issue date with bDataSprzedazy, and
// with iTyp 1 the amounts in the invoices' own currency.
void invoicesListHook(ReportTemplateModel &copy)
{
    // Heading and cell are changed together, so the title always tells which date the rows show. A
    // memo that is not found is passed over.
    if (copy.variable(QStringLiteral("bDataSprzedazy")).toBool()) {
        if (ReportObject *o = copy.findObject(QStringLiteral("lblDATA")))
            o->text = QStringLiteral("Data sprzedaży");
        if (ReportObject *o = copy.findObject(QStringLiteral("edtDATA")))
            o->text = field("DATA_SP");
    }
    // The date switch above holds for both kinds; this return skips only the currency amounts.
    if (copy.variable(QStringLiteral("iTyp")).toInt() != 1)
        return;
    // edtNETTO, for example, changes from [ReportData."KWOTA_NETTO"] zł to [ReportData."NETTO"]
    // [ReportData."WALUTA"]. Only the text is replaced; alignment and display format stay as
    // buildList set them.
    const QString currency = QStringLiteral(" ") + field("WALUTA");
    const char *const cells[][2] = {{"edtNETTO", "NETTO"},
                                    {"edtVAT", "VAT"},
                                    {"edtBRUTTO", "BRUTTO"},
                                    {"edtPOZOSTALO", "DO_ZAPLATY_WALUTA"}};
    for (const auto &cell : cells) {
        if (ReportObject *o = copy.findObject(QString::fromLatin1(cell[0])))
            o->text = field(cell[1]) + currency;
    }
}

// Shared by the customer and the vendor list, so the data of both must have these fields, and a
// change here shows in both printouts.
std::vector<ListColumn> partyColumns()
{
    return {{"Identyfikator", "IDENT", field("IDENT"), 70},
            {"Firma", "FIRMA", field("FIRMA"), 150},
            {"Imię i nazwisko", "NAZWISKO", field("IMIE_NAZWISKO"), 110},
            {"NIP", "NIP", field("NIP"), 80},
            {"Adres", "ADRES", field("ADRES"), 190}};
}

} // namespace

// Most cases only fill spec and break to the common buildList call at the end. The invoice list
// calls buildList itself to attach its hook, and an unknown number returns null before anything is
// built.
std::unique_ptr<ReportComponent> buildListTemplate(int n)
{
    ListSpec spec;
    // Used by both the purchase and the sales invoice list, so each must keep columns with these
    // four names.
    const std::vector<FooterSum> invoiceSums{
        {"NETTO", "netto"}, {"VAT", "vat"}, {"BRUTTO", "brutto"}, {"POZOSTALO", "pozostalo"}};
    // The bare fields are summed; the zł that money() adds belongs to the cell text only.
    const std::vector<std::pair<const char *, QString>> invoiceAggregates{
        {"netto", field("KWOTA_NETTO")},
        {"vat", field("KWOTA_VAT")},
        {"brutto", field("KWOTA_BRUTTO")},
        {"pozostalo", field("DO_ZAPLATY")}};
    switch (n) {
    case rtFrxDebtorsList:
        spec.name = QStringLiteral("FrxDebtorsList");
        spec.templateTitle = QStringLiteral("Zestawienie Dłużników");
        spec.title = QStringLiteral("Zestawienie dłużników");
        spec.columns = {{"Identyfikator", "IDENT", field("IDENT"), 90},
                        {"Kontrahent", "FIRMA", field("NAZWA"), 240},
                        {"Ilość zaległych dokumentów", "COUNT", field("COUNT"), 90,
                         Qt::AlignRight},
                        // Thousands apart, as the payment demand writes amounts.
                        {"Łączna suma brutto", "SUM", money("SUM"), 110, Qt::AlignRight,
                         QStringLiteral("#,##0.00")}};
        break;
    case rtFrxPurchaseInvoicesList:
        spec.name = QStringLiteral("FrxPurchaseInvoicesList");
        spec.templateTitle = QStringLiteral("Zestawienie faktur zakupowych");
        spec.title = QStringLiteral("Zestawienie faktur zakupowych");
        spec.subtitle = QStringLiteral("[sTitle]");
        spec.landscape = true;
        spec.columns = {{"Nazwa kontrahenta", "FIRMA", field("NAZWA_KONTRAHENTA"), 190},
                        {"NIP", "NIP", field("NIP"), 85},
                        {"Numer faktury", "NR_FAKTURY", field("NR_FAKTURY"), 105},
                        {"Data Wystawienia", "DATA", field("DATA_WYST"), 75, Qt::AlignHCenter},
                        {"Wartość netto", "NETTO", money("KWOTA_NETTO"), 90, Qt::AlignRight,
                         amountFormat},
                        {"Kwota VAT", "VAT", money("KWOTA_VAT"), 85, Qt::AlignRight, amountFormat},
                        {"Wartość brutto", "BRUTTO", money("KWOTA_BRUTTO"), 90, Qt::AlignRight,
                         amountFormat},
                        {"Pozostało do zapłaty", "POZOSTALO", money("DO_ZAPLATY"), 95,
                         Qt::AlignRight, amountFormat},
                        {"Numer dokumentu", "ZAMOWIENIE", field("ZAMOWIENIE"), 90}};
        spec.aggregates = invoiceAggregates;
        spec.pageSums = invoiceSums;
        break;
    case rtFrxInvoicesList: {
        spec.name = QStringLiteral("FrxInvoicesList");
        spec.templateTitle = QStringLiteral("Zestawienie faktur");
        spec.title = QStringLiteral("Zestawienie faktur");
        spec.subtitle = QStringLiteral("[sTitle]");
        spec.landscape = true;
        // The hook finds DATA, NETTO, VAT, BRUTTO and POZOSTALO by these names. Renaming DATA
        // would leave the issue date in place without an error.
        spec.columns = {{"Lp.", "LP", QStringLiteral("[Line#]"), 30, Qt::AlignHCenter},
                        {"Nazwa nabywcy", "FIRMA", field("FIRMA"), 190},
                        {"NIP", "NIP", field("NIP"), 85},
                        {"Numer faktury", "NR_FAKTURY", field("NR_FAKTURY"), 105},
                        {"Data wystawienia", "DATA", field("DATA_WYST"), 75, Qt::AlignHCenter},
                        {"Wartość netto", "NETTO", money("KWOTA_NETTO"), 90, Qt::AlignRight,
                         amountFormat},
                        {"Kwota VAT", "VAT", money("KWOTA_VAT"), 85, Qt::AlignRight, amountFormat},
                        {"Wartość brutto", "BRUTTO", money("KWOTA_BRUTTO"), 90, Qt::AlignRight,
                         amountFormat},
                        {"Pozostało do zapłaty", "POZOSTALO", money("DO_ZAPLATY"), 95,
                         Qt::AlignRight, amountFormat},
                        {"Termin płatności", "DATA_PL", field("DATA_PL"), 75, Qt::AlignHCenter}};
        spec.aggregates = invoiceAggregates;
        spec.pageSums = invoiceSums;
        // The braces of this case keep component in a scope of its own; without them the later
        // case labels would jump over its initialisation, which C++ does not allow.
        std::unique_ptr<ReportComponent> component = buildList(spec);
        component->model.beforeLayout = invoicesListHook;
        return component;
    }
    case rtFrxPaymentsList:
        spec.name = QStringLiteral("FrxPaymentsList");
        spec.templateTitle = QStringLiteral("Zestawienie wpłat");
        spec.title = QStringLiteral("Zestawienie wpłat");
        spec.subtitle = QStringLiteral("[sTitle]");
        spec.dataSet = QStringLiteral("Zestawienie_Kasa");
        // The references are written out because field() would point them at ReportData, not at
        // this list's data set.
        spec.columns = {{"Numer wpłaty KP", "ID", QStringLiteral("[Zestawienie_Kasa.\"ID\"]"), 90},
                        {"Numer dokumentu", "FAKTURA",
                         QStringLiteral("[Zestawienie_Kasa.\"FAKTURA\"]"), 110},
                        {"Miejsce wystawienia", "MIEJSCE",
                         QStringLiteral("[Zestawienie_Kasa.\"MIEJSCE\"]"), 120},
                        {"Kwota", "KWOTA", QStringLiteral("[Zestawienie_Kasa.\"KWOTA\"] zł"), 80,
                         Qt::AlignRight, amountFormat},
                        {"Data Wystawienia", "DATA", QStringLiteral("[Zestawienie_Kasa.\"DATA\"]"),
                         80, Qt::AlignHCenter}};
        spec.aggregates = {{"kwota", QStringLiteral("[Zestawienie_Kasa.\"KWOTA\"]")}};
        spec.summary = {{QStringLiteral("Suma wpłat"), QStringLiteral("[Sum(kwota)] zł")}};
        break;
    case rtFrxPurchasersList:
        spec.name = QStringLiteral("FrxPurchasersList");
        spec.templateTitle = QStringLiteral("Zestawienie Kontrahentów");
        // The printed title comes from the variable sTitle, which must be set before output;
        // templateTitle stays the same whatever is listed.
        spec.title = QStringLiteral("[sTitle]");
        spec.columns = partyColumns();
        break;
    case rtFrxWarehouseList:
        spec.name = QStringLiteral("FrxWarehouseList");
        spec.templateTitle = QStringLiteral("Zestawienie Towarów");
        spec.title = QStringLiteral("[sTitle]");
        spec.landscape = true;
        // The heading of the JM column is the variable MiaraName, so this list and the wares list
        // both need it set.
        spec.columns = {{"Identyfikator", "IDENT", field("IDENT"), 90},
                        {"Nazwa towaru", "NAZWA", field("NAZWA"), 250},
                        {"[MiaraName]", "JM", field("JM"), 50, Qt::AlignHCenter},
                        {"Netto", "NETTO", field("NETTO"), 75, Qt::AlignRight, amountFormat},
                        {"VAT", "VAT", field("VAT"), 45, Qt::AlignHCenter},
                        {"Brutto", "BRUTTO", field("BRUTTO"), 75, Qt::AlignRight, amountFormat},
                        {"Magazyn", "MAGAZYN", field("MAGAZYN"), 70, Qt::AlignRight},
                        {"Wartość Netto", "WARTOSC_NETTO", field("WARTOSC_NETTO"), 90,
                         Qt::AlignRight, amountFormat}};
        // WARTOSC_BRUTTO is summed for the summary although no column shows it, so the data must
        // still supply it.
        spec.aggregates = {{"wartoscNetto", field("WARTOSC_NETTO")},
                           {"wartoscBrutto", field("WARTOSC_BRUTTO")}};
        spec.summary = {{QStringLiteral("Wartość netto magazynu"),
                         QStringLiteral("[Sum(wartoscNetto)] zł")},
                        {QStringLiteral("Wartość brutto magazynu"),
                         QStringLiteral("[Sum(wartoscBrutto)] zł")}};
        break;
    case rtFrxVendorsList:
        spec.name = QStringLiteral("FrxVendorsList");
        spec.templateTitle = QStringLiteral("Zestawienie Sprzedawców");
        spec.title = QStringLiteral("Zestawienie sprzedawców");
        spec.columns = partyColumns();
        break;
    case rtFrxWaresList:
        spec.name = QStringLiteral("FrxWaresList");
        spec.templateTitle = QStringLiteral("Zestawienie Towarów");
        spec.title = QStringLiteral("[sTitle]");
        // The shares add up to 565, which gives the name column 230/565 of the portrait width,
        // about 41 %.
        spec.columns = {{"Identyfikator", "IDENT", field("IDENT"), 90},
                        {"Nazwa towaru", "NAZWA", field("NAZWA"), 230},
                        {"[MiaraName]", "JM", field("JM"), 50, Qt::AlignHCenter},
                        {"Cena netto", "NETTO", field("NETTO"), 75, Qt::AlignRight, amountFormat},
                        {"VAT", "VAT", field("VAT"), 45, Qt::AlignHCenter},
                        {"Cena brutto", "BRUTTO", field("BRUTTO"), 75, Qt::AlignRight,
                         amountFormat}};
        break;
    default:
        return nullptr;
    }
    return buildList(spec);
}
