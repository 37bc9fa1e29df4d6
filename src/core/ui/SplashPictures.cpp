/*
 * Paints three splash pictures with QPainter, each on a new pixmap of the requested size. Every
 * picture starts with a vertical gradient over the whole area and then adds its shapes from back
 * to front, so the order of the drawing calls decides what covers what. Vertical positions are
 * fixed pixels and do not scale with the size. The helpers leave their pen and brush set on the
 * painter, so the drawing code sets its own again after calling them.
 */
#include "SplashPictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace {

QFont pictureFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// Covers the full pixmap, which matters because a new QPixmap has undefined content until
// something is painted on it.
void fillBackground(QPainter &painter, const QSize &size, const QColor &top, const QColor &bottom)
{
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(QRect(QPoint(0, 0), size), gradient);
}

// A cog wheel outline centred on `centre`.
QPainterPath gearPath(const QPointF &centre, qreal outer, qreal inner, int teeth)
{
    QPainterPath path;
    // Each tooth takes four points: two on the outer radius, then two on the inner one. With 12
    // teeth there are 48 points, 7.5 degrees apart, so a tooth and its gap span 30 degrees, with
    // sloping flanks between the two radii.
    const int points = teeth * 4;
    for (int i = 0; i < points; ++i) {
        const qreal angle = 2 * M_PI * i / points;
        const qreal radius = (i % 4 < 2) ? outer : inner;
        const QPointF point(centre.x() + radius * std::cos(angle),
                            centre.y() + radius * std::sin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    // The hub hole is cut out of the shape rather than painted over, so the background shows
    // through it. An inner radius of 92 gives a hole of radius 41.4.
    QPainterPath hole;
    hole.addEllipse(centre, inner * 0.45, inner * 0.45);
    return path.subtracted(hole);
}

// A sheet of paper with a folded corner.
QPainterPath sheetPath(const QRectF &rect, qreal fold)
{
    // The top right corner is cut diagonally. For a sheet at 107,70 of 250 by 320 and a fold of
    // 34, the cut runs from (323, 70) to (357, 104).
    QPainterPath path;
    path.moveTo(rect.topLeft());
    path.lineTo(rect.right() - fold, rect.top());
    path.lineTo(rect.right(), rect.top() + fold);
    path.lineTo(rect.bottomRight());
    path.lineTo(rect.bottomLeft());
    path.closeSubpath();
    return path;
}

void drawSheet(QPainter &painter, const QRectF &rect)
{
    const qreal fold = 34;
    // The shadow goes first, without an outline and shifted by 6 and 8, so that the paper drawn
    // next leaves only its right and lower edges visible.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 50));
    painter.drawPath(sheetPath(rect.translated(6, 8), fold));
    painter.setBrush(QColor(0xfd, 0xfd, 0xfb));
    painter.setPen(QPen(QColor(0xc9, 0xcf, 0xd6), 1.5));
    painter.drawPath(sheetPath(rect, fold));
    // The folded flap is a triangle that closes along the diagonal cut, so it must use the same
    // fold as the sheet's outline. It keeps the outline pen set for the paper.
    QPainterPath corner;
    corner.moveTo(rect.right() - fold, rect.top());
    corner.lineTo(rect.right() - fold, rect.top() + fold);
    corner.lineTo(rect.right(), rect.top() + fold);
    corner.closeSubpath();
    painter.setBrush(QColor(0xe4, 0xe8, 0xed));
    painter.drawPath(corner);
}

void drawTitle(QPainter &painter, const QSize &size, int top, const QString &title,
               const QColor &color)
{
    painter.setPen(color);
    painter.setFont(pictureFont(34, true));
    painter.drawText(QRect(0, top, size.width(), 50), Qt::AlignCenter, title);
}

} // namespace

QPixmap drawWorkshopSplashPicture(const QSize &size)
{
    QPixmap pixmap(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    fillBackground(painter, size, QColor(0x10, 0x2a, 0x44), QColor(0x1d, 0x5a, 0x86));

    // The cog, car and bottom line are placed around this centre, so they stay in the middle at
    // any width. The lowest line lies at y 470, and a lower picture would cut it off.
    const qreal cx = size.width() / 2.0;

    // A cog behind the car: the workshop.
    painter.setPen(Qt::NoPen);
    // An alpha of 34 out of 255 leaves the cog as a faint tint. It reaches from y 58 to 282, and
    // the car, drawn later, hides its lower part.
    painter.setBrush(QColor(255, 255, 255, 34));
    painter.drawPath(gearPath(QPointF(cx, 170), 112, 92, 12));

    // The road.
    painter.setBrush(QColor(0x0b, 0x1d, 0x30));
    // Still drawn without an outline, because the pen was switched off for the cog.
    painter.drawRect(QRectF(0, 356, size.width(), 40));
    painter.setPen(QPen(QColor(255, 255, 255, 150), 3, Qt::DashLine));
    painter.drawLine(QPointF(0, 386), QPointF(size.width(), 386));

    // The car, side view: body, cabin with windows, lights, wheels.
    const qreal left = cx - 165;
    const qreal right = cx + 165;
    QPainterPath body;
    body.moveTo(left, 340);
    body.lineTo(left, 300);
    body.quadTo(left + 4, 282, left + 30, 278);
    body.lineTo(cx - 78, 272);
    body.lineTo(cx - 40, 226);
    body.quadTo(cx - 30, 216, cx - 12, 216);
    body.lineTo(cx + 62, 216);
    body.quadTo(cx + 80, 216, cx + 92, 228);
    body.lineTo(cx + 128, 270);
    body.lineTo(right - 22, 278);
    body.quadTo(right, 284, right, 304);
    body.lineTo(right, 340);
    body.closeSubpath();
    // Gradient positions are in picture coordinates, so these two y values must follow the body's
    // top and bottom if the car is moved.
    QLinearGradient paint(0, 216, 0, 340);
    paint.setColorAt(0, QColor(0xe8, 0x4a, 0x3c));
    paint.setColorAt(1, QColor(0xa8, 0x26, 0x1d));
    painter.setPen(QPen(QColor(0x5e, 0x12, 0x0c), 2));
    painter.setBrush(paint);
    painter.drawPath(body);

    // Both panes are separate closed outlines in one path. The gap from cx + 18 to cx + 28 leaves
    // a pillar 10 wide in the body colour.
    QPainterPath windows;
    windows.moveTo(cx - 64, 268);
    windows.lineTo(cx - 32, 232);
    windows.quadTo(cx - 26, 226, cx - 16, 226);
    windows.lineTo(cx + 18, 226);
    windows.lineTo(cx + 18, 268);
    windows.closeSubpath();
    windows.moveTo(cx + 28, 226);
    windows.lineTo(cx + 60, 226);
    windows.quadTo(cx + 74, 226, cx + 84, 236);
    windows.lineTo(cx + 112, 268);
    windows.lineTo(cx + 28, 268);
    windows.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xbf, 0xe3, 0xf7));
    painter.drawPath(windows);

    // The yellow lamp on the right and the reddish one on the left make the car face right.
    painter.setBrush(QColor(0xff, 0xe0, 0x82));
    painter.drawRoundedRect(QRectF(right - 16, 292, 14, 10), 3, 3);
    painter.setBrush(QColor(0xff, 0x8a, 0x65));
    painter.drawRoundedRect(QRectF(left + 2, 292, 10, 10), 3, 3);

    // The wheels come after the body so that they cover its lower edge. A centre at 342 with
    // radius 34 puts the bottom of the tyre at 376, inside the road band from 356 to 396.
    for (const qreal wheelX : {left + 72, right - 72}) {
        const QPointF centre(wheelX, 342);
        painter.setBrush(QColor(0x1b, 0x1b, 0x1f));
        painter.drawEllipse(centre, 34, 34);
        QRadialGradient hub(centre, 18);
        hub.setColorAt(0, QColor(0xf1, 0xf3, 0xf5));
        hub.setColorAt(1, QColor(0x90, 0x98, 0xa2));
        painter.setBrush(hub);
        painter.drawEllipse(centre, 17, 17);
    }

    drawTitle(painter, size, 412, QStringLiteral("Garvanto Zelto"), Qt::white);
    painter.setPen(QPen(QColor(0xe8, 0x4a, 0x3c), 3));
    painter.drawLine(QPointF(cx - 60, 470), QPointF(cx + 60, 470));
    return pixmap;
}

QPixmap drawContractsSplashPicture(const QSize &size)
{
    QPixmap pixmap(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    fillBackground(painter, size, QColor(0x2b, 0x3a, 0x55), QColor(0x4b, 0x5d, 0x7e));

    // The sheet has a fixed place: its middle is at x 232, the centre of a picture 464 wide.
    // Another width moves the line at the bottom but not the sheet.
    const QRectF sheet(107, 70, 250, 320);
    drawSheet(painter, sheet);
    painter.setPen(QPen(QColor(0x9a, 0xa5, 0xb1), 4, Qt::SolidLine, Qt::RoundCap));
    for (int row = 0; row < 8; ++row) {
        // The eight text lines run from y 130 to 298. Rows 2 and 5 stop 60 pixels earlier than the
        // others, like the ends of paragraphs.
        const qreal y = sheet.top() + 60 + row * 24;
        const qreal end = (row % 3 == 2) ? sheet.right() - 90 : sheet.right() - 30;
        painter.drawLine(QPointF(sheet.left() + 30, y), QPointF(end, y));
    }
    // Two signature lines with a flourish on the first.
    painter.setPen(QPen(QColor(0x6b, 0x76, 0x82), 2));
    painter.drawLine(QPointF(sheet.left() + 24, 352), QPointF(sheet.left() + 104, 352));
    painter.drawLine(QPointF(sheet.right() - 104, 352), QPointF(sheet.right() - 24, 352));
    QPainterPath signature;
    signature.moveTo(sheet.left() + 28, 346);
    signature.cubicTo(sheet.left() + 40, 310, sheet.left() + 52, 360, sheet.left() + 64, 334);
    signature.cubicTo(sheet.left() + 72, 318, sheet.left() + 84, 356, sheet.left() + 100, 338);
    painter.setPen(QPen(QColor(0x1f, 0x4e, 0xa8), 2.5, Qt::SolidLine, Qt::RoundCap));
    // The brush is switched off because drawPath would otherwise fill the open curve with the
    // colour left over from the sheet's corner.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(signature);

    // A pen lying across the sheet's corner.
    painter.save();
    // The origin moves to a point on the pen, which is then drawn upright in its own coordinates:
    // barrel from -110 to 40, nib down to 66. The negative angle turns it counter-clockwise.
    // Restoring the painter afterwards lets the closing line use picture coordinates again.
    painter.translate(sheet.right() - 10, 300);
    painter.rotate(-38);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x20, 0x24, 0x2b));
    painter.drawRoundedRect(QRectF(-10, -110, 20, 150), 6, 6);
    painter.setBrush(QColor(0xd4, 0xaf, 0x37));
    painter.drawRect(QRectF(-10, -20, 20, 8));
    QPainterPath nib;
    nib.moveTo(-10, 40);
    nib.lineTo(10, 40);
    nib.lineTo(0, 66);
    nib.closeSubpath();
    painter.drawPath(nib);
    painter.restore();

    painter.setPen(QPen(QColor(0xd4, 0xaf, 0x37), 3));
    painter.drawLine(QPointF(size.width() / 2.0 - 60, 450), QPointF(size.width() / 2.0 + 60, 450));
    return pixmap;
}

QPixmap drawGeneralSplashPicture(const QSize &size)
{
    QPixmap pixmap(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    fillBackground(painter, size, QColor(0x0e, 0x4d, 0x4a), QColor(0x1c, 0x7c, 0x74));

    // An invoice: a header band, item rows and a total.
    const QRectF sheet(112, 60, 250, 340);
    drawSheet(painter, sheet);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1c, 0x7c, 0x74));
    painter.drawRect(QRectF(sheet.left() + 24, sheet.top() + 28, 120, 22));
    painter.setBrush(QColor(0xd9, 0xe4, 0xe3));
    for (int row = 0; row < 6; ++row) {
        // Bands 24 high at a step of 30 leave gaps of 6. The first starts at y 150 and the last
        // ends at 324, above the total at 344.
        const qreal y = sheet.top() + 90 + row * 30;
        painter.setBrush(row % 2 ? QColor(0xee, 0xf3, 0xf2) : QColor(0xdd, 0xe8, 0xe6));
        painter.drawRect(QRectF(sheet.left() + 24, y, sheet.width() - 48, 24));
    }
    painter.setBrush(QColor(0x0e, 0x4d, 0x4a));
    // Its right edge is at sheet.right() - 24, the same as that of the item rows.
    painter.drawRect(QRectF(sheet.right() - 124, sheet.bottom() - 56, 100, 26));

    painter.setPen(QPen(QColor(0xff, 0xd1, 0x66), 3));
    painter.drawLine(QPointF(size.width() / 2.0 - 60, 450), QPointF(size.width() / 2.0 + 60, 450));
    return pixmap;
}
