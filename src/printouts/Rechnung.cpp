/*
 * Supplies the German layout for ForeignInvoice: prepare names the template's variables, the file
 * name prefix and a layout callback, and leaves the rest of the work to prepareForeign.
 */
#include "Rechnung.h"

#include "Report.h"
#include "TFormReports.h"

#include <PrintoutNames.h>

namespace pn = PrintoutNames;

Rechnung::Rechnung(FakturyPrintSettings *printSettings, ADocumentItems *items)
    : ForeignInvoice(printSettings, items, 2)
{}

Rechnung::Rechnung(FakturyPrintSettings *printSettings, const QString &number,
                   ADocumentItems *items, const QString &vendorIdent, const QString &purchaserIdent,
                   const DocumentHeader &header, const Signature &signature)
    : ForeignInvoice(printSettings, number, items, vendorIdent, purchaserIdent, header, signature,
                     2)
{}

Rechnung::~Rechnung() = default;

void Rechnung::applyLayout(Report &report, bool, bool, bool, bool)
{
    // Only the discount heading varies here, with the items; the four flags of the callback change
    // nothing on this template.
    report.setVisible(pn::lblRabat, m_items->hasDiscount());
}

std::pair<bool, QString> Rechnung::prepare(int outputMode, int pdfKind)
{
    VariableNames names;
    // The names have to be spelled as the template Rechnung spells its variables.
    names.issueDate = QStringLiteral("dDataWystawienia");
    names.saleDate = QStringLiteral("sDataDostawy");
    names.paymentForm = QStringLiteral("sForma");
    names.paymentTerm = QStringLiteral("sDataPlatnosci");
    names.placeOfIssue = QStringLiteral("sMiejsce");
    names.trimNotice = true;
    return prepareForeign(
        rtRechnung, QStringLiteral("Rechnung_"), names,
        [this](Report &r, bool n, bool b, bool a, bool d) { applyLayout(r, n, b, a, d); },
        outputMode, pdfKind);
}
