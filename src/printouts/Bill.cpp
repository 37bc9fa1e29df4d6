/*
 * Prints the bill through the shared document printing routine. Both constructors set the
 * gross-only defaults. prepare() names the template and the file prefix, then hands over a step
 * that sets the columns, the heading variable and the bank accounts on the report.
 */
#include "Bill.h"

#include "DocumentPrintout.h"
#include "FakturyPrintSettings.h"
#include "Report.h"
#include "TFormReports.h"

#include <PrintoutNames.h>

namespace pn = PrintoutNames;

Bill::Bill(FakturyPrintSettings *printSettings, ADocumentItems *items)
    : AInvoiceDocument(printSettings && printSettings->isDeliveryMonthOnly(), items)
    , m_printSettings(printSettings)
{
    setDefaults();
}

Bill::Bill(FakturyPrintSettings *printSettings, const QString &number, ADocumentItems *items,
           const QString &vendorIdent, const QString &purchaserIdent, const QString &recipientIdent,
           const DocumentHeader &header, const Signature &signature)
    : AInvoiceDocument(printSettings && printSettings->isDeliveryMonthOnly(), number, items,
                       vendorIdent, purchaserIdent, signature, header, recipientIdent)
    , m_printSettings(printSettings)
{
    setDefaults();
}

Bill::~Bill() = default;

void Bill::setDefaults()
{
    switchGrossOnly = true;
    switchDateCollection = true;
    setPrintOptions(documentPrintOptions(m_printSettings));
}

void Bill::applyColumnLayout(Report &report)
{
    report.setVisible(pn::lblRabat, m_items->hasDiscount());
    // Without print settings the description column is hidden, whatever the items hold.
    report.setVisible(pn::edtOpis, m_printSettings && m_printSettings->isPrintWareDescription()
                                       && m_items->hasDescription());
}

std::pair<bool, QString> Bill::prepare(int outputMode, int pdfKind)
{
    // Taken afresh for each printout, since the settings may have changed after construction.
    setPrintOptions(documentPrintOptions(m_printSettings));
    DocumentPrintoutSteps steps;
    steps.templateNumber = rtFrxBill;
    steps.fileNamePrefix = QStringLiteral("Rachunek_");
    // The step captures this object, so it must run while the bill still exists.
    steps.fillOwn = [this](Report &report) {
        applyColumnLayout(report);
        // Despite its name, true makes the bill template print "Rachunek" and false "Faktura".
        report.setBoolVariable(QStringLiteral("bNapisFaktura"),
                               m_items->getDocumentTypes().billHeading != 0);
        fillBankAccounts(&report, true);
    };
    return prepareDocumentPrintout(*this, steps, outputMode, pdfKind);
}
