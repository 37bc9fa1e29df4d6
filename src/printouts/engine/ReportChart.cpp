#include "ReportChart.h"

#include "ReportText.h"

#include <Converter.h>

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QFont>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

// Pixel sizes: the chart is laid out in report units (1/96 inch) and scaled to the device
// as a whole, so its fonts must not be scaled by the device's resolution on top of that.
constexpr double kLabelPixels = 12.0;
constexpr double kMinimumLabelPixels = 7.0;
// Room the value axis and its labels take beside the bars, in report units.
constexpr double kValueAxisRoom = 90.0;

QFont chartFont(double pixels)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(std::max(1, int(std::floor(pixels))));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace

int ChartScale::tickCount() const
{
    return int(std::llround((high - low) / step)) + 1;
}

QStringList ChartScale::labels() const
{
    QStringList texts;
    for (int i = 0; i < tickCount(); ++i) {
        const double value = low + i * step;
        // Zero is "0" whatever the decimals of the other steps (and never "-0").
        if (std::abs(value) < step / 1000)
            texts << QStringLiteral("0");
        else
            texts << formatNumber(value, decimals);
    }
    return texts;
}

ChartScale niceChartScale(const std::vector<double> &values)
{
    double low = 0;
    double high = 0;
    for (double v : values) {
        if (!std::isfinite(v))
            continue;
        low = std::min(low, v);
        high = std::max(high, v);
    }
    ChartScale scale;
    if (high - low < 0.01) {
        // Nothing to show: an axis of one step above zero.
        scale.low = 0;
        scale.high = 1;
        scale.step = 0.2;
        scale.decimals = 1;
        return scale;
    }
    // Five to ten steps, each 1, 2, 2.5 or 5 times a power of ten; at least a grosz.
    const double rough = (high - low) / 8;
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    double step = 10 * magnitude;
    for (double factor : {1.0, 2.0, 2.5, 5.0}) {
        if (factor * magnitude >= rough - 1e-12 * magnitude) {
            step = factor * magnitude;
            break;
        }
    }
    step = std::max(step, 0.01);
    scale.step = step;
    scale.low = std::floor(low / step + 1e-9) * step;
    scale.high = std::ceil(high / step - 1e-9) * step;
    // A bar ending on the last line would touch the frame: one step more keeps a gap.
    if (high > 0 && scale.high - high < step * 0.05)
        scale.high += step;
    if (low < 0 && low - scale.low < step * 0.05)
        scale.low -= step;
    int decimals = 0;
    while (
        decimals < 2
        && std::abs(step * std::pow(10.0, decimals) - std::round(step * std::pow(10.0, decimals)))
               > 1e-6)
        ++decimals;
    scale.decimals = decimals;
    return scale;
}

void paintReportChart(QPainter &painter, const PlacedItem &item, const QRectF &target)
{
    const QSizeF size = item.rect.size();
    if (size.width() <= 0 || size.height() <= 0 || item.chartValues.empty())
        return;
    ensureReportFonts();

    QStringList labels = item.chartLabels;
    while (labels.size() < int(item.chartValues.size()))
        labels << QString();
    const int count = int(labels.size());

    // The month names are drawn here, not by the chart, which cuts a label short ("Paździe…")
    // as soon as it is a little wider than its share of the axis. Each keeps its whole text,
    // level, so that it stays one word in the PDF's text: the font shrinks to fit the bar's
    // share, and where even a small font does not fit, every other label goes one line lower
    // and each may take the room of two bars.
    const auto widestAt = [&labels](double pixels) {
        const QFontMetricsF metrics(chartFont(pixels));
        double widest = 0;
        for (const QString &label : labels)
            widest = std::max(widest, metrics.horizontalAdvance(label));
        return widest;
    };
    const auto fittingPixels = [&](double share) {
        double pixels = kLabelPixels;
        while (pixels > kMinimumLabelPixels && widestAt(pixels) > share * 0.9)
            pixels -= 0.5;
        return pixels;
    };
    const double estimatedShare = (size.width() - kValueAxisRoom) / count;
    const bool staggered = widestAt(fittingPixels(estimatedShare)) > estimatedShare * 0.9;
    const double lineHeight = QFontMetricsF(chartFont(kLabelPixels)).height();
    const double labelRoom = (staggered ? 2 * lineHeight : lineHeight) + 8;

    QGraphicsScene scene(QRectF(QPointF(0, 0), size));
    auto *chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setPlotAreaBackgroundVisible(false);
    // The top margin keeps the highest axis number whole.
    chart->setMargins(QMargins(2, 10, 12, int(std::ceil(labelRoom))));
    chart->layout()->setContentsMargins(0, 0, 0, 0);

    auto *set = new QBarSet(QString());
    for (double value : item.chartValues)
        set->append(value);
    set->setColor(QColor(0x3d, 0x6f, 0xa8));
    set->setBorderColor(QColor(0x2b, 0x50, 0x7a));
    auto *series = new QBarSeries;
    series->append(set);
    series->setBarWidth(0.6);
    chart->addSeries(series);

    auto *months = new QBarCategoryAxis;
    months->append(labels);
    months->setLabelsVisible(false);
    months->setGridLineVisible(false);
    months->setLinePen(QPen(QColor(0x55, 0x5b, 0x63), 1));
    chart->addAxis(months, Qt::AlignBottom);
    series->attachAxis(months);

    // The value axis is a category axis so that its labels are the program's own numbers
    // ("60 000", "2,5"), one on every step.
    const ChartScale scale = niceChartScale(item.chartValues);
    const QStringList ticks = scale.labels();
    auto *amounts = new QCategoryAxis;
    amounts->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    amounts->setStartValue(scale.low - scale.step / 1000);
    for (int i = 0; i < ticks.size(); ++i)
        amounts->append(ticks.at(i), scale.low + i * scale.step);
    amounts->setRange(scale.low, scale.high);
    amounts->setLabelsFont(chartFont(kLabelPixels));
    amounts->setLabelsColor(Qt::black);
    amounts->setGridLinePen(QPen(QColor(0xd0, 0xd4, 0xda), 0.8));
    amounts->setLinePen(QPen(QColor(0x55, 0x5b, 0x63), 1));
    chart->addAxis(amounts, Qt::AlignLeft);
    series->attachAxis(amounts);

    scene.addItem(chart);
    chart->setGeometry(QRectF(QPointF(0, 0), size));
    // Lays the chart out now: there is no event loop turn between here and the drawing.
    chart->layout()->activate();

    painter.save();
    scene.render(&painter, target, scene.sceneRect(), Qt::IgnoreAspectRatio);
    // The labels in the chart's own units, mapped onto the target as the scene was.
    painter.translate(target.topLeft());
    painter.scale(target.width() / size.width(), target.height() / size.height());
    const QRectF plot = chart->plotArea();
    const double share = plot.width() / count;
    const QFont font = chartFont(fittingPixels(staggered ? 2 * share : share));
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int i = 0; i < count; ++i) {
        const QString &label = labels.at(i);
        const double centre = plot.left() + (i + 0.5) * share;
        const double lower = staggered && i % 2 ? metrics.height() : 0;
        painter.drawText(QPointF(centre - metrics.horizontalAdvance(label) / 2,
                                 plot.bottom() + 4 + lower + metrics.ascent()),
                         label);
    }
    painter.restore();
}
