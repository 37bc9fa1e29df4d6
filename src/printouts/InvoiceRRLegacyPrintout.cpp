/*
 * Prints RR invoices and RR corrections held as legacy documents. Each function sets the print
 * options, describes the printout in a DocumentPrintoutSteps and passes it to
 * prepareDocumentPrintout. The common step sets what is visible and lets the document fill the
 * report, and the own step adds single variables or binds the item table. Most steps hold the
 * document by reference, so it must stay alive until that call has returned.
 */
#include "InvoiceAdvanceLegacyPrintout.h"
#include "InvoiceRR.h"

#include "DocumentPrintout.h"
#include "FakturyPrintSettings.h"
#include "Report.h"
#include "SalesCorrectionLayout.h"
#include "TFormReports.h"

#include <Converter.h>
#include <LegacyRrInvoice.h>
#include <PrintoutNames.h>

namespace pn = PrintoutNames;

std::pair<bool, QString> printInvoiceRRLegacy(InvoiceRRLegacy &document, int outputMode,
                                              int pdfKind)
{
    // Only types 5 and 9 have totals; any other would print its items over totals of 0.
    if (!rrTypeIsPrintable(document, {5, 9}))
        return {false, QString()};
    // The settings may be null, so each use below tests them first.
    FakturyPrintSettings *settings = currentPrintSettings();
    document.setPrintOptions(documentPrintOptions(settings));
    DocumentPrintoutSteps steps;
    steps.templateNumber = rtFrxInvoiceRR;
    steps.fileNamePrefix = QStringLiteral("Faktura_");
    steps.fillCommon = [&document, settings](Report &report) {
        ADocumentItems &items = *document.getItems();
        report.setVisible(pn::lblKlasa, items.hasClass());
        // The description line needs both the setting and an item that has a description; with
        // null settings it stays hidden.
        report.setVisible(pn::edtOpis,
                          settings && settings->isPrintWareDescription() && items.hasDescription());
        // Of the two types let through above, 9 shows the two fund bands and 5 hides them.
        const bool fund = items.getDocumentTypes().type == 9;
        report.setVisible(pn::NaglowekPodatek, fund);
        report.setVisible(pn::NaglowekInfo, fund);
        document.fillReport(report);
    };
    steps.fillOwn = [&document, settings](Report &report) {
        DocumentHeader &header = document.getHeader();
        report.setStringVariable(pn::dDataWystawienia, formatDateDots(header.getIssueDate()));
        // Rows of the oldest generation may hold no sale date; print none rather than zeros.
        report.setStringVariable(pn::sDataWykonaniaUsl, header.getSaleDate().isValid()
                                                            ? header.getSaleDateText()
                                                            : QString());
        report.setStringVariable(
            pn::sDataPlatnosci,
            header.getPaymentTerm(settings && settings->isPrintDateAtPaymentTerm(), true, 0));
        report.setStringVariable(pn::sMiejsce, header.getPlaceOfIssue());
        report.setStringVariable(pn::sForma, header.getPaymentForm(0));
        report.setIntVariable(pn::iRodzaj, document.getItems()->getDocumentTypes().type);
        document.fillBankAccounts(&report, true);
        // Sent as text and not as a number, so the template gets the decimal comma and no trailing
        // zeros: 12.50 arrives as "12,5".
        report.setStringVariable(pn::sPodatek, plainNumberText(document.fundDeduction(false)));
        report.setStringVariable(pn::sNaglowek, document.duplicateText());
    };
    return prepareDocumentPrintout(document, steps, outputMode, pdfKind);
}

std::pair<bool, QString> printInvoiceRRCorrectionLegacy(InvoiceRRCorrectionLegacy &document,
                                                        int outputMode, int pdfKind)
{
    // Unlike the invoice above, no document type is refused here; the layout goes by the
    // correction subtype alone.
    document.setPrintOptions(documentPrintOptions(currentPrintSettings()));
    DocumentPrintoutSteps steps;
    steps.templateNumber = rtFrxInvoiceRRCorrection;
    steps.fileNamePrefix = QStringLiteral("FakturaKR_");
    steps.fillCommon = [&document](Report &report) {
        // Every printout starts from the template as designed, so the bands follow the kind
        // of correction here as they do for the RR correction.
        applyCorrectionSubtypeBands(report, invoiceRRCorrectionBands(),
                                    document.getItems()->getDocumentTypes().correctionSubtype);
        document.fillCorrectionReport(report);
    };
    // Captures nothing, because the corrected items are bound from a work table and not taken from
    // the document.
    steps.fillOwn = [](Report &report) {
        bindWorkTable(report, pn::CorrectedItems, TableIndexes::CorrectedItemsReport);
    };
    return prepareDocumentPrintout(document, steps, outputMode, pdfKind);
}
