#pragma once

#include <QStringList>

class IReport;

// What the correction templates show by the kind of correction and the VAT scheme: the layout
// steps the correction printouts share.

// The bands of the item tables, totals, PLN amounts, VAT summary and summary of each
// correction template: shown unless only the purchaser's data are corrected.
const QStringList &invoiceCorrectionBands();
const QStringList &billCorrectionBands();
const QStringList &invoiceEUCorrectionBands();
const QStringList &invoiceRRCorrectionBands();

// Correction subtype 1 (the purchaser's data only) shows the purchaser before and after and
// hides every band of the list; any other subtype the reverse.
void applyCorrectionSubtypeBands(IReport &report, const QStringList &bands, int correctionSubtype);

// The item columns by VAT scheme: margin schemes (3 to 6) gross price and value only, reverse
// charge (7) net price and value only, the others every column with the gross price when the
// extra net/gross setting is on. The VAT summary band follows the VAT amount column here; the
// subtype bands set it again afterwards.
void applyCorrectionColumns(IReport &report, int subtype, bool extraNetGross);
