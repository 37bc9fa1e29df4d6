/*
 * Computes the totals of the older RR invoices and passes the printing of these invoices and their
 * corrections to functions installed from outside. The invoice's totals start from its item list
 * and depend on the document type held there; AMainDocument's save asks for them when it fills
 * NETTO and BRUTTO. Each of the two classes has one printer shared by all its documents, so
 * setPrinter has to run before prepare can succeed.
 */
#include "LegacyRrInvoice.h"

#include <Converter.h>
#include <ILogging.h>

InvoiceRRLegacy::InvoiceRRLegacy(bool saleMonthSwitch, ADocumentItems *items)
    : AInvoiceDocument(saleMonthSwitch, items)
{}

InvoiceRRLegacy::InvoiceRRLegacy(bool saleMonthSwitch, const QString &number, ADocumentItems *items,
                                 const QString &vendorIdent, const QString &purchaserIdent,
                                 const Signature &signature, const DocumentHeader &header,
                                 const QString &recipientIdent)
    : AInvoiceDocument(saleMonthSwitch, number, items, vendorIdent, purchaserIdent, signature,
                       header, recipientIdent)
{}

// Works on the items' net total, not on this class's getNetTotal, which calls back here for type 9
// and would recurse without end. A net of 12345.67 gives 12.35, so 12; a net of 499 gives 0.
double InvoiceRRLegacy::fundDeduction(bool inPln)
{
    return roundHalfUp(m_items->getNetTotal(inPln) * 0.1 * 0.01, 0);
}

double InvoiceRRLegacy::getNetTotal(bool inPln)
{
    const int type = m_items->getDocumentTypes().type;
    if (type == 9)
        return m_items->getNetTotal(inPln) - fundDeduction(inPln);
    return type == 5 ? m_items->getNetTotal(inPln) : 0.0;
}

// The deduction is still counted from the net, so net and gross fall by the same amount: 10000 net
// and 10700 gross become 9990 and 10690.
double InvoiceRRLegacy::getGrossTotal(bool inPln)
{
    const int type = m_items->getDocumentTypes().type;
    if (type == 9)
        return m_items->getGrossTotal(inPln) - fundDeduction(inPln);
    return type == 5 ? m_items->getGrossTotal(inPln) : 0.0;
}

// Zero is a real direction here: moveStockOfNew skips the items only when the value is negative.
int InvoiceRRLegacy::stockDirection() const
{
    // The farmer's goods come in.
    return 0;
}

InvoiceRRCorrectionLegacy::InvoiceRRCorrectionLegacy(bool saleMonthSwitch, ADocumentItems *items)
    : ASalesCorrectionDocument(saleMonthSwitch, items)
{}

InvoiceRRCorrectionLegacy::InvoiceRRCorrectionLegacy(bool saleMonthSwitch, const QString &number,
                                                     ADocumentItems *items,
                                                     const DocumentHeader &header,
                                                     const Signature &signature,
                                                     IMainDocument *corrected,
                                                     const QString &reason)
    : ASalesCorrectionDocument(saleMonthSwitch, number, items, header, signature, corrected, reason,
                               QString())
{}

// ---- the printouts --------------------------------------------------------------------------

namespace {

// Built on first use, so a printer can be installed even during static initialisation. Until then
// it is empty and tests false.
InvoiceRRLegacy::Printer &rrPrinter()
{
    static InvoiceRRLegacy::Printer printer;
    return printer;
}

InvoiceRRCorrectionLegacy::Printer &rrCorrectionPrinter()
{
    static InvoiceRRCorrectionLegacy::Printer printer;
    return printer;
}

} // namespace

void InvoiceRRLegacy::setPrinter(Printer printer)
{
    rrPrinter() = std::move(printer);
}

std::pair<bool, QString> InvoiceRRLegacy::prepare(int outputMode, int pdfKind)
{
    // Calling an empty std::function would throw, so a missing printer becomes a logged failure.
    if (!rrPrinter()) {
        getLogging()->error(QStringLiteral("InvoiceRRLegacy::prepare no printout installed"));
        return {false, QString()};
    }
    return rrPrinter()(*this, outputMode, pdfKind);
}

void InvoiceRRCorrectionLegacy::setPrinter(Printer printer)
{
    rrCorrectionPrinter() = std::move(printer);
}

std::pair<bool, QString> InvoiceRRCorrectionLegacy::prepare(int outputMode, int pdfKind)
{
    if (!rrCorrectionPrinter()) {
        getLogging()->error(
            QStringLiteral("InvoiceRRCorrectionLegacy::prepare no printout installed"));
        return {false, QString()};
    }
    return rrCorrectionPrinter()(*this, outputMode, pdfKind);
}
