/*
 * Prints the correction of a sales invoice. The constructors pass the document data to the base
 * class, take over the QR code object and set the defaults. prepare then describes the printout in
 * two steps, the columns with the correction's common content and the corrected items with the
 * kind flag, and leaves the output to prepareDocumentPrintout.
 */
#include "InvoiceCorrection.h"

#include "DocumentPrintout.h"
#include "FakturyPrintSettings.h"
#include "Report.h"
#include "SalesCorrectionLayout.h"
#include "TFormReports.h"

#include <PrintoutNames.h>

namespace pn = PrintoutNames;

// The base class is built before m_printSettings, so the switch is read from the parameter; null
// settings give false.
InvoiceCorrection::InvoiceCorrection(FakturyPrintSettings *printSettings, ADocumentItems *items,
                                     std::unique_ptr<IKsefQrCode> ksefQr)
    : ASalesCorrectionDocument(printSettings && printSettings->isDeliveryMonthOnly(), items)
    , m_printSettings(printSettings)
{
    setKsefQrCode(std::move(ksefQr));
    setDefaults();
}

InvoiceCorrection::InvoiceCorrection(FakturyPrintSettings *printSettings, const QString &number,
                                     ADocumentItems *items, const DocumentHeader &header,
                                     const Signature &signature, IMainDocument *corrected,
                                     const QString &reason, const QString &correctedKsefNumber,
                                     std::unique_ptr<IKsefQrCode> ksefQr)
    : ASalesCorrectionDocument(printSettings && printSettings->isDeliveryMonthOnly(), number, items,
                               header, signature, corrected, reason, correctedKsefNumber)
    , m_printSettings(printSettings)
{
    setKsefQrCode(std::move(ksefQr));
    setDefaults();
}

InvoiceCorrection::~InvoiceCorrection() = default;

void InvoiceCorrection::setDefaults()
{
    switchDateCollection = true;
    setPrintOptions(documentPrintOptions(m_printSettings));
}

void InvoiceCorrection::applyColumnLayout(Report &report)
{
    const DocumentTypes &types = m_items->getDocumentTypes();
    const bool extra = m_printSettings && m_printSettings->isPrintExtraNetGross();
    applyCorrectionColumns(report, types.subtype, extra);
    // Subtypes 3 to 7 keep the gross price at 70 even with the extra switch on. For the others the
    // switch narrows it to 52: subtype 0 gets 52 with it and 70 without.
    const bool standard = types.subtype < 3 || types.subtype > 7;
    report.setWidth(pn::lblCenaBrutto, standard && extra ? 52 : 70);
    applyCorrectionSubtypeBands(report, invoiceCorrectionBands(), types.correctionSubtype);
}

std::pair<bool, QString> InvoiceCorrection::prepare(int outputMode, int pdfKind)
{
    // Set again although the constructor did so, so that settings changed in between reach this
    // printout.
    setPrintOptions(documentPrintOptions(m_printSettings));
    DocumentPrintoutSteps steps;
    steps.templateNumber = rtFrxInvoiceCorrection;
    steps.fileNamePrefix = QStringLiteral("FakturaK_");
    steps.fillCommon = [this](Report &report) {
        applyColumnLayout(report);
        fillCorrectionReport(report);
    };
    steps.fillOwn = [this](Report &report) {
        // Binds the table of corrected items under the name the template knows it by.
        bindWorkTable(report, pn::CorrectedItems, TableIndexes::CorrectedItemsReport);
        report.setBoolVariable(pn::bRodzajKorekty, m_items->getDocumentTypes().correctionKind == 2);
    };
    return prepareDocumentPrintout(*this, steps, outputMode, pdfKind);
}
