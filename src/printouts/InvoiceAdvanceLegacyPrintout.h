#pragma once

#include <QString>

#include <utility>

class InvoiceAdvanceLegacy;
class InvoiceRRCorrectionLegacy;
class InvoiceRRLegacy;

// The printouts of the legacy document classes, which live below the printouts: template 8
// for the legacy advance invoice, template 5 for the legacy RR invoice and template 3 for its
// correction. installLegacyPrintouts hands them to those classes; start-up calls it once.
void installLegacyPrintouts();

std::pair<bool, QString> printInvoiceAdvanceLegacy(InvoiceAdvanceLegacy &document, int outputMode,
                                                   int pdfKind);
std::pair<bool, QString> printInvoiceRRLegacy(InvoiceRRLegacy &document, int outputMode,
                                              int pdfKind);
std::pair<bool, QString> printInvoiceRRCorrectionLegacy(InvoiceRRCorrectionLegacy &document,
                                                        int outputMode, int pdfKind);
