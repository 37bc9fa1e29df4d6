/*
 * Prints the British variant of the foreign invoice. prepare() tells prepareForeign() which
 * template to use and what that template calls its variables, and passes applyLayout() as the
 * callback that fits the columns to the GB type.
 */
#include "InvoiceGB.h"

#include "Report.h"
#include "TFormReports.h"

#include <PrintoutNames.h>

namespace pn = PrintoutNames;

InvoiceGB::InvoiceGB(FakturyPrintSettings *printSettings, ADocumentItems *items)
    : ForeignInvoice(printSettings, items, 1)
{}

InvoiceGB::InvoiceGB(FakturyPrintSettings *printSettings, const QString &number,
                     ADocumentItems *items, const QString &vendorIdent,
                     const QString &purchaserIdent, const DocumentHeader &header,
                     const Signature &signature)
    : ForeignInvoice(printSettings, number, items, vendorIdent, purchaserIdent, header, signature,
                     1)
{}

InvoiceGB::~InvoiceGB() = default;

// The four flags are unused here; they are accepted because the callback of prepareForeign()
// delivers them.
void InvoiceGB::applyLayout(Report &report, bool, bool, bool, bool)
{
    report.setVisible(pn::lblRabat, m_items->hasDiscount());
    const int gbType = m_items->getDocumentTypes().gbType;
    // Any other GB type keeps the VAT label and the widths as they are in the report.
    if (gbType != 0 && gbType != 1)
        return;
    const bool vat = gbType == 1;
    report.setVisible(pn::lblVAT, vat);
    // Both layouts fill the same width: 78 + 78 + 47 + 164 and 122 + 122 + 71 + 52 are each 367.
    // Change one width and another must make up for it.
    report.setWidth(QStringLiteral("lblWartoscNetto"), vat ? 78 : 122);
    report.setWidth(pn::lblCenaNetto, vat ? 78 : 122);
    report.setWidth(QStringLiteral("lblIlosc"), vat ? 47 : 71);
    report.setWidth(QStringLiteral("lblNazwa"), vat ? 164 : 52);
}

std::pair<bool, QString> InvoiceGB::prepare(int outputMode, int pdfKind)
{
    VariableNames names;
    names.issueDate = QStringLiteral("sDateInvoicing");
    names.saleDate = QStringLiteral("sDateOfSupply");
    names.paymentForm = QStringLiteral("sPaymentBy");
    names.paymentTerm = QStringLiteral("sTerms");
    names.dueDate = QStringLiteral("sPaymentDueBy");
    names.totalBeforeDiscount = QStringLiteral("sNettoBefore");
    names.discountTotal = QStringLiteral("sRabat");
    return prepareForeign(
        rtInvoiceGB, QStringLiteral("Invoice_"), names,
        [this](Report &r, bool n, bool b, bool a, bool d) { applyLayout(r, n, b, a, d); },
        outputMode, pdfKind);
}
