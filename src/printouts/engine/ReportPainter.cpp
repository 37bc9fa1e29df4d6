/*
 * Draws laid-out pages onto a PDF file, a printer or the print preview. One page painter does the
 * drawing for all of them; its callers set up the device, start each new page and pass the
 * rectangle of the whole sheet, which is the page size in report units times resolution / 96. The
 * preview goes through the printer path again whenever its dialog asks for pages. Text positions
 * come ready from layout, except that right-aligned and centred lines of one run are measured
 * again on the output device.
 */
#include "ReportPainter.h"

#include "ReportChart.h"
#include "ReportText.h"

#include <QAction>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QScreen>
#include <QPrinter>
#include <QSaveFile>
#include <QToolBar>

namespace {

// Both sides within 1 mm of A4 count as A4: 793.70 x 1122.52 units gives 210.0 x 297.0 mm. Other
// sizes become custom sheets.
QPageSize pageSizeOf(const QSizeF &units)
{
    const QSizeF mm(units.width() * 25.4 / 96.0, units.height() * 25.4 / 96.0);
    // A4 in either orientation is named so, so printers pick the right tray.
    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
    if (std::abs(mm.width() - a4.width()) < 1 && std::abs(mm.height() - a4.height()) < 1)
        return QPageSize(QPageSize::A4);
    if (std::abs(mm.width() - a4.height()) < 1 && std::abs(mm.height() - a4.width()) < 1)
        return QPageSize(QPageSize::A4);
    // A custom size is given upright, because orientationOf supplies the turn separately; a wide
    // size combined with Landscape would be turned twice.
    const QSizeF portrait(std::min(mm.width(), mm.height()), std::max(mm.width(), mm.height()));
    return QPageSize(portrait, QPageSize::Millimeter);
}

QPageLayout::Orientation orientationOf(const QSizeF &units)
{
    return units.width() > units.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
}

void drawText(QPainter &painter, const PlacedItem &item, const QRectF &rect, double scale)
{
    for (const TextLine &line : item.lines) {
        // Lines of several runs keep their positions from layout, since moving one run by its
        // device width would upset the spacing between them.
        const bool aligned = line.runs.size() == 1 && !(line.alignment & Qt::AlignLeft)
                             && (line.alignment & (Qt::AlignRight | Qt::AlignHCenter));
        for (const TextRun &run : line.runs) {
            const QFont font = run.font.toQFont();
            painter.setFont(font);
            painter.setPen(run.font.color);
            double x = rect.left() + run.x * scale;
            if (aligned) {
                // One run placed by the device's own width, so columns of
                // amounts end exactly at the memo's right edge.
                const double width
                    = QFontMetricsF(font, painter.device()).horizontalAdvance(run.text);
                // The side gaps are those of layoutMemoText, scaled to the device. With an inner
                // width of 1000 and a text of 300, a right-aligned run starts 700 after the gap
                // and a centred one 350.
                const double inner = rect.width() - 2 * memoGapX * scale;
                x = rect.left() + memoGapX * scale
                    + ((line.alignment & Qt::AlignRight) ? inner - width : (inner - width) / 2);
            }
            painter.drawText(QPointF(x, rect.top() + run.baseline * scale), run.text);
        }
    }
}

} // namespace

void paintReportPage(QPainter &painter, const PageModelPage &page, const QRectF &target)
{
    if (page.size.width() <= 0)
        return;
    // One factor, taken from the width, serves both axes, so target must have the page's
    // proportions. An A4 page at 600 dpi is about 4960.6 wide, which gives 4960.6 / 793.70 = 6.25.
    const double scale = target.width() / page.size.width();
    auto map = [&](const QRectF &r) {
        return QRectF(target.left() + r.left() * scale, target.top() + r.top() * scale,
                      r.width() * scale, r.height() * scale);
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (!page.background.isNull())
        painter.drawImage(target, page.background);
    for (const PlacedItem &item : page.items) {
        const QRectF r = map(item.rect);
        QPen pen(item.color);
        // Widths below half a report unit are raised to it; a pen of width 0 would be a one-pixel
        // hairline in Qt whatever the resolution.
        pen.setWidthF(std::max(0.5, item.lineWidth) * scale);
        switch (item.kind) {
        case PlacedKind::Text:
            if (item.fill.isValid())
                painter.fillRect(r, item.fill);
            drawText(painter, item, r, scale);
            // The frame comes after fill and text so that neither covers it. Bits 1, 2, 4 and 8
            // are the left, top, right and bottom of ReportFrameSide.
            if (item.frameSides) {
                painter.setPen(pen);
                if (item.frameSides & 1)
                    painter.drawLine(r.topLeft(), r.bottomLeft());
                if (item.frameSides & 2)
                    painter.drawLine(r.topLeft(), r.topRight());
                if (item.frameSides & 4)
                    painter.drawLine(r.topRight(), r.bottomRight());
                if (item.frameSides & 8)
                    painter.drawLine(r.bottomLeft(), r.bottomRight());
            }
            break;
        case PlacedKind::Image: {
            if (item.image.isNull())
                break;
            QSizeF size = item.image.size();
            // The picture is fitted without distortion, centred across and kept at the top: a 100
            // x 100 image in a 200 x 50 rectangle becomes 50 x 50, starting 75 from the left.
            size.scale(r.size(), Qt::KeepAspectRatio);
            const QRectF placed(r.left() + (r.width() - size.width()) / 2, r.top(), size.width(),
                                size.height());
            // QR codes stay sharp: no smoothing of their modules.
            painter.setRenderHint(QPainter::SmoothPixmapTransform,
                                  item.image.width() > 200 && !item.image.isGrayscale());
            painter.drawImage(placed, item.image);
            break;
        }
        case PlacedKind::Line:
            painter.setPen(pen);
            // The line is the rectangle's diagonal, so zero height gives a horizontal line and
            // zero width a vertical one.
            painter.drawLine(r.topLeft(), r.bottomRight());
            break;
        case PlacedKind::Rect:
            painter.setPen(pen);
            // Without a fill the brush has to be cleared, or the fill of an earlier rectangle
            // would still be set.
            if (item.fill.isValid())
                painter.setBrush(item.fill);
            else
                painter.setBrush(Qt::NoBrush);
            painter.drawRect(r);
            break;
        case PlacedKind::Chart:
            paintReportChart(painter, item, r);
            break;
        case PlacedKind::CheckBox: {
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            // The box is a square on the shorter side, so a wide rectangle does not stretch it.
            const double side = std::min(r.width(), r.height());
            const QRectF box(r.left(), r.top(), side, side);
            painter.drawRect(box);
            if (item.checked) {
                painter.drawLine(box.topLeft(), box.bottomRight());
                painter.drawLine(box.topRight(), box.bottomLeft());
            }
            break;
        }
        }
    }
    painter.restore();
}

bool writeReportPdf(const PageModel &pages, const QString &path, const QString &title,
                    QString *error)
{
    auto fail = [&](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (pages.pages.empty())
        return fail(QStringLiteral("no page to write"));
    ensureReportFonts();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    bool painted = true;
    {
        // This block ends the life of writer and painter before the file is committed or
        // cancelled, since the writer works on that file.
        QPdfWriter writer(&file);
        writer.setResolution(600);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Garvanto Zelto"));
        const PageModelPage &first = pages.pages.front();
        writer.setPageLayout(
            QPageLayout(pageSizeOf(first.size), orientationOf(first.size), QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        if (!painter.begin(&writer)) {
            painted = false;
        } else {
            for (size_t i = 0; i < pages.pages.size(); ++i) {
                const PageModelPage &page = pages.pages[i];
                if (i > 0) {
                    // The layout has to be set before newPage, as it applies to the page started
                    // next; this lets portrait and landscape pages share one file.
                    writer.setPageLayout(QPageLayout(
                        pageSizeOf(page.size), orientationOf(page.size), QMarginsF(0, 0, 0, 0)));
                    if (!writer.newPage()) {
                        painted = false;
                        break;
                    }
                }
                const QRectF target(0, 0, page.size.width() * writer.resolution() / 96.0,
                                    page.size.height() * writer.resolution() / 96.0);
                paintReportPage(painter, page, target);
            }
            // end() stands first so that it runs even after a failed newPage; with the operands
            // swapped, short-circuit evaluation would skip it.
            painted = painter.end() && painted;
        }
    }
    if (!painted) {
        file.cancelWriting();
        return fail(QStringLiteral("the PDF could not be drawn"));
    }
    // The rename happens only when every byte reached the disk.
    if (!file.commit())
        return fail(file.errorString());
    if (!QFileInfo(path).isFile() || QFileInfo(path).size() == 0)
        return fail(QStringLiteral("the file is missing after writing"));
    return true;
}

bool printReport(const PageModel &pages, QPrinter &printer, QString *error)
{
    if (pages.pages.empty()) {
        if (error)
            *error = QStringLiteral("no page to print");
        return false;
    }
    ensureReportFonts();
    // Full-page mode puts the origin at the corner of the paper instead of the printable area,
    // which the target rectangles below count on.
    printer.setFullPage(true);
    const PageModelPage &first = pages.pages.front();
    printer.setPageLayout(
        QPageLayout(pageSizeOf(first.size), orientationOf(first.size), QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = QStringLiteral("the printer could not be opened");
        return false;
    }
    for (size_t i = 0; i < pages.pages.size(); ++i) {
        if (i > 0 && !printer.newPage()) {
            painter.end();
            if (error)
                *error = QStringLiteral("the printer refused a new page");
            return false;
        }
        const PageModelPage &page = pages.pages[i];
        const QRectF target(0, 0, page.size.width() * printer.resolution() / 96.0,
                            page.size.height() * printer.resolution() / 96.0);
        paintReportPage(painter, page, target);
    }
    if (!painter.end()) {
        if (error)
            *error = QStringLiteral("the printout could not be finished");
        return false;
    }
    return true;
}

void previewReport(const PageModel &pages, QPrinter &printer, QWidget *parent,
                   const std::function<void()> &savePdf)
{
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Podgląd wydruku"));
    // Capturing pages by reference holds because exec() below blocks until the dialog closes. The
    // null error pointer means a failed painting gives no reason here.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&pages](QPrinter *target) { printReport(pages, *target, nullptr); });
    if (savePdf) {
        if (auto *toolBar = dialog.findChild<QToolBar *>()) {
            // First in the toolbar: a toolbar narrower than its tools hides the last ones
            // behind its overflow button, whatever size the window gets.
            QAction *first = toolBar->actions().value(0);
            auto *action = new QAction(QStringLiteral("Zapisz PDF"), toolBar);
            action->setObjectName(QStringLiteral("actionSavePdf"));
            toolBar->insertAction(first, action);
            // In an empty toolbar first is null: the action is then simply appended and needs no
            // separator.
            if (first)
                toolBar->insertSeparator(first);
            QObject::connect(action, &QAction::triggered, &dialog, [&savePdf] { savePdf(); });
        }
    }
    // Qt proposes a window of 682 x 512 at 1024 x 768, too narrow for the toolbar and small
    // for a page: the preview takes the room the screen offers.
    QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen)
        dialog.setGeometry(screen->availableGeometry());
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    dialog.exec();
}
