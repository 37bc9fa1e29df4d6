/*
 * Prints a sales receipt that may lack a stored customer. Construction sets the switches and print
 * options; prepare refreshes the options and passes two steps to prepareDocumentPrintout:
 * checkParties, which requires a stored issuer, and fillOwn, which leads to fillReceipt for the
 * customer's NIP and the bank accounts.
 */
#include "Receipt.h"

#include "DocumentPrintout.h"
#include "FakturyPrintSettings.h"
#include "Report.h"
#include "TFormReports.h"

#include <Purchaser.h>
#include <Vendor.h>

Receipt::Receipt(FakturyPrintSettings *printSettings, ADocumentItems *items)
    : AInvoiceDocument(printSettings && printSettings->isDeliveryMonthOnly(), items)
    , m_printSettings(printSettings)
{
    setDefaults();
}

Receipt::Receipt(FakturyPrintSettings *printSettings, const QString &number, ADocumentItems *items,
                 const QString &vendorIdent, const QString &purchaserIdent,
                 const QString &recipientIdent, const DocumentHeader &header,
                 const Signature &signature)
    : AInvoiceDocument(printSettings && printSettings->isDeliveryMonthOnly(), number, items,
                       vendorIdent, purchaserIdent, signature, header, recipientIdent)
    , m_printSettings(printSettings)
{
    setDefaults();
}

Receipt::~Receipt() = default;

void Receipt::setDefaults()
{
    switchComment = false;
    setPrintOptions(documentPrintOptions(m_printSettings));
}

void Receipt::fillReceipt(Report &report)
{
    Purchaser purchaser;
    // A customer that cannot be loaded yields an empty NIP, which hides the label and the number
    // below.
    const QString nip
        = purchaser.load(m_purchaserIdent, false) ? purchaser.getNip().trimmed() : QString();
    const bool printNip = m_items->getDocumentTypes().printPurchaserNip == 1 && !nip.isEmpty();
    report.setVisible(QStringLiteral("LabelNip"), printNip);
    report.setMemoText(QStringLiteral("MemoNip"), nip, true);
    // Must follow setMemoText, which makes the memo visible for a non-empty NIP even when the
    // document type does not ask for it.
    report.setVisible(QStringLiteral("MemoNip"), printNip);
    fillBankAccounts(&report, false);
}

std::pair<bool, QString> Receipt::prepare(int outputMode, int pdfKind)
{
    // Picks up settings changed since construction.
    setPrintOptions(documentPrintOptions(m_printSettings));
    DocumentPrintoutSteps steps;
    steps.templateNumber = rtFrxReceipt;
    steps.fileNamePrefix = QStringLiteral("Paragon_");
    steps.checkParties = [this] {
        if (m_vendorIdent.isEmpty())
            return false;
        Vendor vendor;
        if (!vendor.locate(m_vendorIdent, true))
            return false;
        // The customers table stands on the customer when there is one.
        Purchaser purchaser;
        // The result does not count: true is returned with or without a customer.
        purchaser.locate(m_purchaserIdent, false, false);
        return true;
    };
    steps.fillOwn = [this](Report &report) {
        fillReceipt(report);
    };
    return prepareDocumentPrintout(*this, steps, outputMode, pdfKind);
}
