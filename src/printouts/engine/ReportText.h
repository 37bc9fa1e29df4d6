#pragma once

#include "ReportPageModel.h"

#include <QString>

#include <vector>

// Inner gap between a memo's edge and its text, in report units.
constexpr double memoGapX = 2.0;
constexpr double memoGapY = 1.0;

// Makes the DejaVu fonts known to Qt (they are embedded in every PDF). Safe to
// call often; returns false when no DejaVu Sans could be found.
bool ensureReportFonts();

// Text broken into lines for a memo of the given width (report units).
struct LaidOutText
{
    std::vector<TextLine> lines;
    // Height of all lines with the memo's vertical gaps.
    double height = 0;
    QString plainText;
};

// Breaks the text into lines at blanks (a word wider than the line is broken
// between characters); line feeds start new lines. With tags, <b>, <i>, <u>
// and their closing forms change the font of what follows. Measured at 96 dots
// per inch, so one report unit is one measured pixel, whatever the output device.
LaidOutText layoutMemoText(const QString &text, const ReportFont &font, double width,
                           Qt::Alignment alignment, bool wordWrap, bool allowTags);

// Width of a text in a font, in report units.
double textWidth(const QString &text, const ReportFont &font);
