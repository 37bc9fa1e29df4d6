/*
 * Draws a round percentage gauge from a whole progress value plus a fraction of the next unit. The
 * setters keep minimum <= progress <= maximum, and a changed progress or fraction requests a
 * repaint. The painted pie and the percentage both start from position(), so they agree.
 */
#include "PieGauge.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

const QColor kFaceColor(0xe9, 0xef, 0xf5);
const QColor kFillColor(0x7f, 0xb3, 0xe0);
const QColor kEdgeColor(0x3b, 0x6e, 0x9c);
const QColor kTextColor(0x12, 0x2b, 0x45);

} // namespace

PieGauge::PieGauge(QWidget *parent)
    : QWidget(parent)
{
    // The face is round; what lies outside it shows the parent.
    setAttribute(Qt::WA_TranslucentBackground);
}

double PieGauge::position() const
{
    return std::min(double(m_progress) + m_partial, double(m_maxValue));
}

int PieGauge::percentDone() const
{
    // The difference is taken in 64 bits because two int limits can lie further apart than an int
    // holds. Range 10 to 30 at progress 15 gives 5 * 100 / 20 = 25.
    const qint64 range = qint64(m_maxValue) - m_minValue;
    if (range <= 0)
        return 0;
    // A small epsilon keeps 3 of 5 at 60 rather than 59.999.
    return int((position() - m_minValue) * 100 / double(range) + 1e-9);
}

QString PieGauge::text() const
{
    return QString::number(percentDone()) + QLatin1Char('%');
}

void PieGauge::setMinValue(int value)
{
    m_minValue = value;
    // Raising the maximum first keeps the bounds in order, which std::clamp in setProgress
    // requires. With 0..100, a minimum of 150 gives 150..150 and progress 150.
    m_maxValue = std::max(m_maxValue, m_minValue);
    setProgress(m_progress);
}

void PieGauge::setMaxValue(int value)
{
    m_maxValue = value;
    m_minValue = std::min(m_minValue, m_maxValue);
    setProgress(m_progress);
}

void PieGauge::setProgress(int value)
{
    const int clamped = std::clamp(value, m_minValue, m_maxValue);
    if (clamped == m_progress && m_partial == 0)
        return;
    m_progress = clamped;
    m_partial = 0;
    update();
}

void PieGauge::setPartial(double fraction)
{
    // At the maximum there is no next unit, so the fraction becomes 0.
    const double clamped = m_progress >= m_maxValue ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    if (clamped == m_partial)
        return;
    m_partial = clamped;
    update();
}

void PieGauge::addProgress(int delta)
{
    // The sum is clamped in 64 bits before it is narrowed: 90 + 20 in 0..100 gives 100, and a huge
    // delta cannot overflow.
    setProgress(int(std::clamp<qint64>(qint64(m_progress) + delta, m_minValue, m_maxValue)));
}

QSize PieGauge::sizeHint() const
{
    return {70, 70};
}

void PieGauge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const qreal side = std::min(width(), height()) - 2.0;
    const QRectF face((width() - side) / 2.0, (height() - side) / 2.0, side, side);

    painter.setPen(Qt::NoPen);
    painter.setBrush(kFaceColor);
    painter.drawEllipse(face);

    const qint64 range = qint64(m_maxValue) - m_minValue;
    // A quarter done gives a span of -360 * 16 / 4 = -1440, which is 90 degrees clockwise.
    const double done = position();
    if (range > 0 && done > m_minValue) {
        // Qt counts angles in 1/16 degree, counter-clockwise from three o'clock.
        const int span = int(-360.0 * 16 * (done - m_minValue) / double(range));
        painter.setBrush(kFillColor);
        if (done >= m_maxValue)
            painter.drawEllipse(face);
        else
            painter.drawPie(face, 90 * 16, span);
    }

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kEdgeColor, 1.5));
    painter.drawEllipse(face);

    painter.setPen(kTextColor);
    painter.setFont(font());
    painter.drawText(face, Qt::AlignCenter, text());
}
