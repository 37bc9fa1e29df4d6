/*
 * Finds column widths and font sizes at which item values stay on one line. itemFieldOf tells
 * which field a cell prints, itemColumnNeed measures a sample of that field's widest value, and
 * fitItemColumns repeats the measuring at falling sizes until the name column has room.
 * shrinkToOneLine does the like for one memo of fixed text. Fonts must be ready before text is
 * measured, hence the ensureReportFonts calls ahead of textWidth.
 */
#include "ItemColumnFit.h"

#include <ReportText.h>

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// The widest value of a field as a cell prints it.
QString widestValue(const QString &field)
{
    static const QStringList amounts{QStringLiteral("NETTO_JEDN"), QStringLiteral("BRUTTO_JEDN"),
                                     QStringLiteral("NETTO"),      QStringLiteral("BRUTTO"),
                                     QStringLiteral("KWOTAVAT"),   QStringLiteral("NETTOPR")};
    if (amounts.contains(field))
        return QStringLiteral("99 999 999,99");
    if (field == QLatin1String("ILOSC"))
        return QStringLiteral("99999,125");
    if (field == QLatin1String("JM"))
        return QStringLiteral("opakowanie");
    if (field == QLatin1String("PKWIU") || field == QLatin1String("CODE"))
        return QStringLiteral("29.32.30.0");
    if (field == QLatin1String("VAT"))
        return QStringLiteral("np II");
    if (field == QLatin1String("RABATPR"))
        return QStringLiteral("-99,99");
    if (field == QLatin1String("LP"))
        return QStringLiteral("999");
    // A field without a sample gets an empty text, which itemColumnNeed turns into a need of 0, so
    // only the caller's minimum then sets its width.
    return QString();
}

ReportFont sized(ReportFont font, double pointSize)
{
    font.pointSize = pointSize;
    return font;
}

} // namespace

QString itemFieldOf(const ReportObject &cell)
{
    // The closing bracket must follow the quoted name directly, and the first match wins. The name
    // is upper-cased because widestValue compares in capitals.
    static const QRegularExpression field(QStringLiteral("\\.\"([A-Za-z_0-9]+)\"\\]"));
    const QRegularExpressionMatch match = field.match(cell.text);
    return match.hasMatch() ? match.captured(1).toUpper() : QString();
}

double itemColumnNeed(const QString &field, const ReportFont &font)
{
    const QString widest = widestValue(field);
    if (widest.isEmpty())
        return 0;
    ensureReportFonts();
    // One unit more than the text, so rounding at output never breaks the line.
    return std::ceil(textWidth(widest, font) + 2 * memoGapX + 1);
}

FittedColumns fitItemColumns(const QStringList &fields, const std::vector<double> &minimums,
                             double available, double nameMinimum, double preferredSize)
{
    FittedColumns fitted;
    ReportFont font;
    // From 8.5 the sizes tried are 8.5, 8.25 and so on to 6.5, nine at most. A step that lands
    // below 6.5 is measured at 6.5 and is the last, so the loop ends for any preferred size.
    for (double size = preferredSize;; size -= 0.25) {
        const bool last = size <= 6.5;
        fitted.pointSize = std::max(size, 6.5);
        fitted.widths.clear();
        double total = 0;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            // A list of minimums shorter than the fields is allowed; the rest count as 0.
            const double minimum = size_t(i) < minimums.size() ? minimums[size_t(i)] : 0;
            const double width
                = std::max(minimum, itemColumnNeed(fields[i], sized(font, fitted.pointSize)));
            fitted.widths.push_back(width);
            total += width;
        }
        // The last size is returned even when the name column gets less than nameMinimum, so the
        // caller may have to cope with a narrow name column.
        if (last || available - total >= nameMinimum)
            return fitted;
    }
}

void shrinkToOneLine(ReportObject &memo, const ReportFont &bandFont)
{
    // The printed length of an expression is not known yet, and a text with line breaks is not
    // meant for one line, so both keep their font.
    if (memo.text.contains(u'[') || memo.text.contains(u'\n'))
        return;
    ensureReportFonts();
    ReportFont font = memo.font.value_or(bandFont);
    const double room = memo.rect.width() - 2 * memoGapX - 1;
    while (font.pointSize > 6.0 && textWidth(memo.text, font) > room)
        font.pointSize = std::max(6.0, font.pointSize - 0.5);
    // Stored even when nothing shrank, so from here on the memo has a font of its own instead of
    // the band's. At 6 points the text may still be too wide.
    memo.font = font;
}
