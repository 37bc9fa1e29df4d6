#pragma once

#include "ReportDataset.h"
#include "ReportPageModel.h"

#include <QColor>
#include <QImage>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Report units are 1/96 inch; an A4 page is 793.70 x 1122.52 of them.
constexpr double reportUnitsPerMm = 96.0 / 25.4;
constexpr double a4WidthUnits = 793.70;
constexpr double a4HeightUnits = 1122.52;

enum class ReportObjectKind { Memo, Picture, Line, Frame, CheckBox, QrImage, Chart };

// Sides of a memo's frame, combined as bits.
enum ReportFrameSide {
    FrameNone = 0,
    FrameLeft = 1,
    FrameTop = 2,
    FrameRight = 4,
    FrameBottom = 8,
    FrameAll = 15
};

// One printable object of a band: a text memo, a picture, a line, a frame, a
// check box, a QR image or a bar chart. Its rectangle is relative to its band.
struct ReportObject
{
    ReportObjectKind kind = ReportObjectKind::Memo;
    QString name;
    QRectF rect;
    // Memo text with expressions; for a check box the expression of its state.
    QString text;
    // Unset: the band's font.
    std::optional<ReportFont> font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool visible = true;
    // The memo grows downwards to hold its whole text.
    bool stretch = false;
    // The memo is not printed when its evaluated text is blank.
    bool hideIfEmpty = false;
    bool wordWrap = true;
    // <b>, <i> and <u> in the text switch bold, italic and underline.
    bool allowTags = false;
    // Applied to every number an expression of the memo gives ("#,##0.00 zł").
    QString displayFormat;
    // A picture read from a dataset field ("Dataset" and "FIELD"); empty: picture below.
    // A chart takes one bar from that field of every row of the dataset.
    QString dataSet;
    QString dataField;
    // A chart's category labels, one per bar.
    QStringList chartLabels;
    QImage picture;
    int frameSides = FrameNone;
    double lineWidth = 1.0;
    QColor color = Qt::black;
    QColor fill;
};

enum class ReportBandKind {
    ReportTitle,
    PageHeader,
    PageFooter,
    MasterData,
    DataHeader,
    DataFooter,
    Child,
    Summary
};

// A horizontal strip of the page. Master data bands repeat once per record of
// their dataset; their header and footer bands name them as master.
struct ReportBand
{
    ReportBandKind kind = ReportBandKind::MasterData;
    QString name;
    double height = 0;
    bool visible = true;
    // The band grows with its stretched memos, and shrinks where objects are hidden.
    bool stretch = false;
    // The band and its child chain never split across a page break.
    bool keepTogether = false;
    // A band taller than the room left on the page is split at a line of its texts and
    // continues on the next pages. Any other band moves to a new page whole, and is split
    // only when it is taller than a whole page.
    bool allowSplit = false;
    // Page header and footer only: also on the first page (a footer left off the first page
    // still keeps its room there).
    bool printOnFirstPage = true;
    // Data header only: repeated at the top of every page the rows continue on.
    bool reprintOnNewPage = false;
    QString dataSet;
    QString masterBand;
    QString childBand;
    std::optional<ReportFont> font;
    std::vector<ReportObject> objects;
};

// A sum over a master band's rows that the second pass splits by page:
// [PageSum(name)], [CarriedSum(name)] (earlier pages), [RunningSum(name)]
// (through this page) and [Sum(name)] (all rows). Each row's value is added as it
// prints, rounded half up to the decimals, and counted in whole units of the last
// decimal, so a total always equals the sum of the printed rows.
struct ReportAggregate
{
    QString name;
    QString masterBand;
    // Expression of one row's value, such as [Items."NETTO"].
    QString expression;
    int decimals = 2;
};

struct ReportPageSetup
{
    QString name = QStringLiteral("ReportPage");
    QSizeF size{a4WidthUnits, a4HeightUnits};
    // Millimetres, as the print settings give them.
    double leftMargin = 10;
    double topMargin = 10;
    double rightMargin = 10;
    double bottomMargin = 10;
    QImage background;
    bool backgroundVisible = false;
};

struct ReportVariable
{
    QString name;
    QVariant value;
};

class ReportTemplateModel;

// What the original templates did in their own scripts: run on the copy that
// is laid out, before layout, and before each band is placed (row -1 outside
// master bands).
using ReportLayoutHook = std::function<void(ReportTemplateModel &copy)>;
using ReportBandHook
    = std::function<void(const ReportTemplateModel &model, ReportBand &band, int row)>;

// One report template: a page set-up, bands in printing order, variables and the
// datasets bound to it for the next output, and the pages prepared so far.
class ReportTemplateModel
{
public:
    ReportTemplateModel() = default;
    explicit ReportTemplateModel(const QString &name);

    QString name;
    QString title;
    ReportPageSetup page;
    ReportFont defaultFont;
    std::vector<ReportBand> bands;
    std::vector<ReportAggregate> aggregates;
    ReportLayoutHook beforeLayout;
    ReportBandHook beforeBand;

    // Finds a page, band or object by name without regard to letter case, in
    // template order (page, then each band followed by its objects); null when none.
    ReportObject *findObject(const QString &objectName);
    const ReportObject *findObject(const QString &objectName) const;
    ReportBand *findBand(const QString &bandName);
    const ReportBand *findBand(const QString &bandName) const;
    bool isPageName(const QString &pageName) const;
    // The kind of the first component of that name: 0 none, 1 page, 2 band, 3 object.
    int componentKind(const QString &componentName) const;

    // Variables: found without regard to letter case; setting one the template
    // lacks adds it.
    void setVariable(const QString &variableName, const QVariant &value);
    QVariant variable(const QString &variableName) const;
    bool hasVariable(const QString &variableName) const;
    const std::vector<ReportVariable> &variables() const { return m_variables; }

    // Binds a dataset under its name (replacing one of the same name).
    void bindDataset(std::shared_ptr<ReportDataset> dataset);
    std::shared_ptr<ReportDataset> dataset(const QString &dataSetName) const;

private:
    std::vector<ReportVariable> m_variables;
    std::vector<std::shared_ptr<ReportDataset>> m_datasets;
};

// Lays the template out into pages: the first pass places bands and breaks pages,
// the second fills page numbers, page totals and carried sums. The template is
// not changed; hooks run on a copy.
PageModel layoutReport(const ReportTemplateModel &model);
