#pragma once

#include <ReportModel.h>

#include <QString>

#include <vector>

// Widths of the item table's columns from the widest values a workshop really prints, so an
// amount, a quantity, a unit or a classification code always stands on one line.

// The item field a cell prints ("NETTO_JEDN" of "[Items."NETTO_JEDN"]"); empty when none.
QString itemFieldOf(const ReportObject &cell);
// The width a cell of the field needs for its widest value on one line in the font: amounts up
// to "99 999 999,99", quantities with three decimals, units of ten letters, codes such as
// "29.32.30.0".
double itemColumnNeed(const QString &field, const ReportFont &font);

struct FittedColumns
{
    double pointSize = 8.5;
    std::vector<double> widths;
};

// The largest point size, from preferred down to 6.5, at which the columns of the fields (each
// at least its minimum) leave the name column nameMinimum of the available width, with the
// widths at that size. At 6.5 points the widths are what that size needs.
FittedColumns fitItemColumns(const QStringList &fields, const std::vector<double> &minimums,
                             double available, double nameMinimum, double preferredSize);

// Makes the memo's font smaller, down to 6 points, until its text (no expressions) stands on
// one line in its width.
void shrinkToOneLine(ReportObject &memo, const ReportFont &bandFont);
