/*
 * Prints an RR invoice and works out its totals. For type 33 a fund deduction is taken off both
 * the net and the gross total, and the same amount is printed with its own headings; type 32 has
 * no deduction. prepare() turns away other types before any report is made.
 */
#include "InvoiceRR.h"

#include "DocumentPrintout.h"
#include "FakturyPrintSettings.h"
#include "Report.h"
#include "TFormReports.h"

#include <Converter.h>
#include <PrintoutNames.h>
#include <Purchaser.h>

namespace pn = PrintoutNames;

InvoiceRR::InvoiceRR(FakturyPrintSettings *printSettings, ADocumentItems *items)
    : AReversedInvoice(printSettings ? printSettings->isDeliveryMonthOnly() : false, items)
    , m_printSettings(printSettings)
{
    setDefaults();
}

InvoiceRR::InvoiceRR(FakturyPrintSettings *printSettings, const QString &number,
                     ADocumentItems *items, const QString &vendorIdent,
                     const QString &purchaserIdent, const Signature &signature,
                     const DocumentHeader &header, const QString &recipientIdent)
    : AReversedInvoice(printSettings ? printSettings->isDeliveryMonthOnly() : false, number, items,
                       vendorIdent, purchaserIdent, signature, header, recipientIdent)
    , m_printSettings(printSettings)
{
    setDefaults();
}

void InvoiceRR::setDefaults()
{
    // A pro-forma goes to table 4 without the economic event; otherwise the base class's choices
    // stand.
    if (m_items->getDocumentTypes().proForma != 0) {
        m_tableKind = 4;
        switchEconomicEvent = false;
    }
    switchDateCollection = true;
}

double InvoiceRR::getFundDeduction(bool inPln)
{
    // The deduction is 0.1 % of the net total, rounded to whole units before and after. A net of
    // 12345.60 becomes 12346, then 12.346, and the result is 12.
    return roundHalfUp(roundHalfUp(m_items->getNetTotal(inPln), 0) * 0.1 * 0.01, 0);
}

double InvoiceRR::getNetTotal(bool inPln)
{
    const int type = m_items->getDocumentTypes().type;
    // With the net of 12345.60, type 33 gives 12333.60 and type 32 the full amount.
    if (type == 33)
        return m_items->getNetTotal(inPln) - getFundDeduction(inPln);
    return type == 32 ? m_items->getNetTotal(inPln) : 0.0;
}

double InvoiceRR::getGrossTotal(bool inPln)
{
    const int type = m_items->getDocumentTypes().type;
    // The amount taken off the gross is still computed from the net.
    if (type == 33)
        return m_items->getGrossTotal(inPln) - getFundDeduction(inPln);
    return type == 32 ? m_items->getGrossTotal(inPln) : 0.0;
}

void InvoiceRR::applyColumnLayout(Report &report, bool fundShown)
{
    report.setVisible(pn::lblKlasa, m_items->hasClass());
    report.setVisible(pn::edtOpis, m_printSettings && m_printSettings->isPrintWareDescription()
                                       && m_items->hasDescription());
    report.setVisible(pn::NaglowekPodatek, fundShown);
    report.setVisible(pn::NaglowekInfo, fundShown);
}

std::pair<bool, QString> InvoiceRR::prepare(int outputMode, int pdfKind)
{
    // Only types 32 and 33 have totals; any other would print its items over totals of 0.
    if (!rrTypeIsPrintable(*this, {32, 33}))
        return {false, QString()};
    setPrintOptions(documentPrintOptions(m_printSettings));
    DocumentPrintoutSteps steps;
    steps.templateNumber = rtFrxInvoiceRR;
    steps.fileNamePrefix = QStringLiteral("Faktura_");
    steps.fillOwn = [this](Report &report) {
        applyColumnLayout(report, m_items->getDocumentTypes().type == 33);
        // The buyer pays to the farmer's own account.
        Purchaser farmer;
        // On this document the purchaser identifier is the farmer's, so the account printed is the
        // payee's.
        farmer.load(m_purchaserIdent, false);
        report.setStringVariable(
            pn::VarAccountFirst,
            farmer.getBankText(m_printSettings && m_printSettings->isPrintSwift()));
        // Passing false asks for the amount without conversion to PLN.
        report.setStringVariable(pn::sPodatek, plainNumberText(getFundDeduction(false)));
    };
    return prepareDocumentPrintout(*this, steps, outputMode, pdfKind);
}

// Formats with at most two decimals and drops trailing zeros: 12.5 gives "12,5" and 12 gives "12".
// The loop stops at the comma, so 100 keeps its own zeros; the last check removes a comma left
// bare.
QString plainNumberText(double value)
{
    QString text = formatFixed(roundHalfUp(value, 2), 2);
    while (text.contains(QLatin1Char(',')) && text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char(',')))
        text.chop(1);
    return text;
}
