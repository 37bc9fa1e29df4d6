#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <vector>

// A font of a report object; sizes in points.
struct ReportFont
{
    QString family = QStringLiteral("DejaVu Sans");
    double pointSize = 9;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::black;

    bool operator==(const ReportFont &) const = default;
    // The QFont of this description, without hinting so that layout and
    // output measure alike at every resolution.
    QFont toQFont() const;
};

// One piece of a text line in one font; x is relative to the item's rectangle,
// baseline is relative to its top.
struct TextRun
{
    double x = 0;
    double baseline = 0;
    double width = 0;
    QString text;
    ReportFont font;
};

struct TextLine
{
    std::vector<TextRun> runs;
    // Left, centre or right, used to place a one-run line exactly at output.
    Qt::Alignment alignment = Qt::AlignLeft;
    double top = 0;
    double height = 0;
};

enum class PlacedKind { Text, Image, Line, Rect, CheckBox, Chart };

// One thing placed on a page, in report units from the page's top left corner.
struct PlacedItem
{
    PlacedKind kind = PlacedKind::Text;
    // The template object it comes from.
    QString name;
    QRectF rect;
    // Text: its lines; plainText holds the lines joined by line feeds (a chart: its labels).
    std::vector<TextLine> lines;
    QString plainText;
    // Chart: one bar per label, in order.
    QStringList chartLabels;
    std::vector<double> chartValues;
    QImage image;
    QColor color = Qt::black;
    QColor fill;
    double lineWidth = 1.0;
    int frameSides = 0;
    bool checked = false;
};

struct PageModelPage
{
    QSizeF size;
    QImage background;
    std::vector<PlacedItem> items;
};

// The laid-out report: what every output draws.
struct PageModel
{
    std::vector<PageModelPage> pages;

    int pageCount() const { return int(pages.size()); }
    // The placed items of that object name on a page (any page for -1), in order.
    std::vector<const PlacedItem *> itemsNamed(const QString &name, int page = -1) const;
    // The first placed item of that name on a page (any page for -1); null when none.
    const PlacedItem *firstNamed(const QString &name, int page = -1) const;
    // Every text of a page, in placing order.
    QStringList pageTexts(int page) const;
    // The pages of which the text occurs in some placed text (0-based).
    std::vector<int> pagesWithText(const QString &text) const;
    void append(const PageModel &other);
};
