/*
 * Prints the Irish variant of the foreign invoice: prepare() gives prepareForeign() the template
 * and its variable names, with applyLayout() as the callback that shows or hides columns.
 */
#include "InvoiceIE.h"

#include "Report.h"
#include "TFormReports.h"

InvoiceIE::InvoiceIE(FakturyPrintSettings *printSettings, ADocumentItems *items)
    : ForeignInvoice(printSettings, items, 1)
{}

InvoiceIE::InvoiceIE(FakturyPrintSettings *printSettings, const QString &number,
                     ADocumentItems *items, const QString &vendorIdent,
                     const QString &purchaserIdent, const DocumentHeader &header,
                     const Signature &signature)
    : ForeignInvoice(printSettings, number, items, vendorIdent, purchaserIdent, header, signature,
                     1)
{}

InvoiceIE::~InvoiceIE() = default;

void InvoiceIE::applyLayout(Report &report, bool, bool, bool, bool)
{
    // The item code label appears only when the items report a PKWiU code.
    report.setVisible(QStringLiteral("lblItemCode"), m_items->hasPkwiu());
    const int ieType = m_items->getDocumentTypes().ieType;
    // Type 0 shows the net value and type 1 hides it; any other type leaves the label unchanged.
    if (ieType == 0 || ieType == 1)
        report.setVisible(QStringLiteral("lblWartoscNetto"), ieType == 0);
}

std::pair<bool, QString> InvoiceIE::prepare(int outputMode, int pdfKind)
{
    // These names must match the variables of this template, which differ from the British ones
    // for the dates. The discount names are not set here.
    VariableNames names;
    names.issueDate = QStringLiteral("sInvoiceDate");
    names.saleDate = QStringLiteral("sDateOfSupplyIE");
    names.paymentForm = QStringLiteral("sPaymentBy");
    names.paymentTerm = QStringLiteral("sTerms");
    names.dueDate = QStringLiteral("sDueDate");
    return prepareForeign(
        rtInvoiceIE, QStringLiteral("Invoice_"), names,
        [this](Report &r, bool n, bool b, bool a, bool d) { applyLayout(r, n, b, a, d); },
        outputMode, pdfKind);
}
