/*
 * Prints the correction of a bill. prepare() refreshes the print options, then gives the shared
 * printing routine two steps: one chooses the bands for the correction subtype and fills in the
 * correction's data, the other binds the table of corrected items. Both constructors set the same
 * gross-only defaults.
 */
#include "BillCorrection.h"

#include "DocumentPrintout.h"
#include "FakturyPrintSettings.h"
#include "Report.h"
#include "SalesCorrectionLayout.h"
#include "TFormReports.h"

#include <PrintoutNames.h>

namespace pn = PrintoutNames;

BillCorrection::BillCorrection(FakturyPrintSettings *printSettings, ADocumentItems *items)
    : ASalesCorrectionDocument(printSettings && printSettings->isDeliveryMonthOnly(), items)
    , m_printSettings(printSettings)
{
    setDefaults();
}

BillCorrection::BillCorrection(FakturyPrintSettings *printSettings, const QString &number,
                               ADocumentItems *items, const DocumentHeader &header,
                               const Signature &signature, IMainDocument *corrected,
                               const QString &reason)
    : ASalesCorrectionDocument(printSettings && printSettings->isDeliveryMonthOnly(), number, items,
                               header, signature, corrected, reason, QString())
    , m_printSettings(printSettings)
{
    setDefaults();
}

BillCorrection::~BillCorrection() = default;

void BillCorrection::setDefaults()
{
    switchGrossOnly = true;
    switchDateCollection = true;
    setPrintOptions(documentPrintOptions(m_printSettings));
}

void BillCorrection::applyBandLayout(Report &report)
{
    // The subtype is read from the items' kind record at print time, so it must be set there
    // beforehand.
    applyCorrectionSubtypeBands(report, billCorrectionBands(),
                                m_items->getDocumentTypes().correctionSubtype);
}

std::pair<bool, QString> BillCorrection::prepare(int outputMode, int pdfKind)
{
    // Repeats the call made at construction, so that settings changed since then count.
    setPrintOptions(documentPrintOptions(m_printSettings));
    DocumentPrintoutSteps steps;
    steps.templateNumber = rtFrxBillCorrection;
    steps.fileNamePrefix = QStringLiteral("RachunekK_");
    // Bill leaves this step at its default and supplies only fillOwn; a correction supplies both.
    steps.fillCommon = [this](Report &report) {
        applyBandLayout(report);
        fillCorrectionReport(report);
    };
    steps.fillOwn = [](Report &report) {
        bindWorkTable(report, pn::CorrectedItems, TableIndexes::CorrectedItemsReport);
    };
    return prepareDocumentPrintout(*this, steps, outputMode, pdfKind);
}
