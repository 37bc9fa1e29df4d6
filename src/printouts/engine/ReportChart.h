#pragma once

#include "ReportPageModel.h"

#include <QRectF>
#include <QString>
#include <QStringList>

#include <vector>

class QPainter;

// The value axis of a bar chart: from `low` to `high` in steps of `step` (1, 2, 2.5 or 5
// times a power of ten), both ends multiples of the step, with 0 always on the axis.
struct ChartScale
{
    double low = 0;
    double high = 1;
    double step = 1;
    // Decimals the labels need to show every step exactly.
    int decimals = 0;

    int tickCount() const;
    // The labels from low to high: "60 000", "2,5"; zero is "0".
    QStringList labels() const;
};

// The scale of five to ten steps that holds every value, with a gap of a step beyond a bar
// that would end on the last line.
ChartScale niceChartScale(const std::vector<double> &values);

// Draws a placed bar chart into the device rectangle that stands for its rectangle, with Qt
// Charts: bars and axes as vectors, the labels as text. The category labels keep their whole
// text: the font shrinks until the widest fits its bar's share of the axis, and on a chart too
// narrow even for a small font every other label goes one line lower.
void paintReportChart(QPainter &painter, const PlacedItem &item, const QRectF &target);
