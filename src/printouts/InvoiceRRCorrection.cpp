/*
 * Prints the correction of an RR invoice and looks such corrections up by number. Both
 * constructors end in setDefaults. prepare hands a template, a file name prefix and two filling
 * steps to prepareDocumentPrintout: the common step sets the bands and fills in the correction,
 * the own step binds the corrected items and the farmer's account. The static look-ups pass table
 * number 8, the value an object also keeps in m_tableKind, so the two must change together.
 */
#include "InvoiceRRCorrection.h"

#include "DocumentPrintout.h"
#include "FakturyPrintSettings.h"
#include "Report.h"
#include "SalesCorrectionLayout.h"
#include "TFormReports.h"

#include <PrintoutNames.h>
#include <Purchaser.h>

namespace pn = PrintoutNames;

// Null settings are accepted and count as a delivery date that is not cut to the month.
InvoiceRRCorrection::InvoiceRRCorrection(FakturyPrintSettings *printSettings, ADocumentItems *items)
    : ACorrectionDocument(printSettings && printSettings->isDeliveryMonthOnly(), items)
    , m_printSettings(printSettings)
{
    setDefaults();
}

InvoiceRRCorrection::InvoiceRRCorrection(FakturyPrintSettings *printSettings, const QString &number,
                                         ADocumentItems *items, const DocumentHeader &header,
                                         const Signature &signature, IMainDocument *corrected,
                                         const QString &reason)
    : ACorrectionDocument(printSettings && printSettings->isDeliveryMonthOnly(), number, items,
                          header, signature, corrected, reason, QString())
    , m_printSettings(printSettings)
{
    setDefaults();
}

InvoiceRRCorrection::~InvoiceRRCorrection() = default;

void InvoiceRRCorrection::setDefaults()
{
    m_tableKind = 8;
    switchDateCollection = true;
    setPrintOptions(documentPrintOptions(m_printSettings));
}

// The subtype is read through m_items without a null check, so the items must be in place before a
// report is filled.
void InvoiceRRCorrection::applyBandLayout(Report &report)
{
    applyCorrectionSubtypeBands(report, invoiceRRCorrectionBands(),
                                m_items->getDocumentTypes().correctionSubtype);
}

std::pair<bool, QString> InvoiceRRCorrection::prepare(int outputMode, int pdfKind)
{
    // Taken again at each print, so that a setting changed since construction still reaches the
    // paper.
    setPrintOptions(documentPrintOptions(m_printSettings));
    DocumentPrintoutSteps steps;
    steps.templateNumber = rtFrxInvoiceRRCorrection;
    steps.fileNamePrefix = QStringLiteral("FakturaKR_");
    steps.fillCommon = [this](Report &report) {
        applyBandLayout(report);
        fillCorrectionReport(report);
    };
    steps.fillOwn = [this](Report &report) {
        bindWorkTable(report, pn::CorrectedItems, TableIndexes::CorrectedItemsReport);
        // The buyer pays to the farmer's own account.
        Purchaser farmer;
        farmer.load(m_purchaserIdent, false);
        report.setStringVariable(
            pn::VarAccountFirst,
            farmer.getBankText(m_printSettings && m_printSettings->isPrintSwift()));
        // The issuer's own second account is no account the farmer is paid to.
        report.setStringVariable(pn::VarAccountSecond, QString());
    };
    return prepareDocumentPrintout(*this, steps, outputMode, pdfKind);
}

bool InvoiceRRCorrection::exists(const QString &number, bool showMessage)
{
    return existsInTable(8, QStringLiteral("NR_F_KORYG"), number, showMessage);
}

bool InvoiceRRCorrection::locateInList(const QString &number, bool showMessage)
{
    return locateInQuery(8, QStringLiteral("NR_F_KORYG"), number, showMessage);
}

// Searches the same table by the number of the corrected invoice, whereas exists and locateInList
// search by the correction's own number.
bool InvoiceRRCorrection::existsForInvoice(const QString &invoiceNumber)
{
    return locateByInvoiceNumber(8, invoiceNumber);
}
