/*
 * Prints the legacy advance invoice and hands the legacy printouts to their document classes.
 * After installLegacyPrintouts has registered the printing functions, a print call sets the print
 * options, has the document fill its advance history and passes a set of steps to
 * prepareDocumentPrintout. The fill step lays out the item columns, then writes amounts, dates,
 * payment data and the list of advances. For a stored final invoice the net and VAT come from the
 * register views where these hold its row, otherwise from the document's own advance items.
 */
#include "InvoiceAdvanceLegacyPrintout.h"

#include "DocumentPrintout.h"
#include "FakturyPrintSettings.h"
#include "Report.h"
#include "TFormReports.h"

#include <Converter.h>
#include <DataAccess.h>
#include <Dictionary.h>
#include <LegacyAdvanceInvoice.h>
#include <LegacyRrInvoice.h>
#include <PrintoutNames.h>
#include <ReportDataset.h>

namespace pn = PrintoutNames;

namespace {

// The item labels of the legacy advance invoice by VAT scheme; X the extra net/gross switch.
void setItemLabels(Report &report, ADocumentItems &items, const FakturyPrintSettings *settings)
{
    // Without settings the switch counts as off, and so does the ware description below.
    const bool x = settings && settings->isPrintExtraNetGross();
    report.setVisible(pn::lblRabat, items.hasDiscount());
    report.setVisible(pn::edtOpis,
                      settings && settings->isPrintWareDescription() && items.hasDescription());
    const int subtype = items.getDocumentTypes().subtype;
    struct Labels
    {
        // The braced lists below fill these fields by position, so a field that is added or moved
        // has to be added or moved in all four lists.
        bool vat, vatAmount, net, grossPrice, grossValue;
        int vatLeft;
        bool summary, grossSummary;
    } labels;
    // Subtypes 3 to 6 show gross columns only and subtype 7 net columns only, both without the
    // summary bands. Subtypes 8 and 9 show the VAT rate beside the gross, and with the extra
    // switch the net columns too, which moves lblVAT from 300 to 460. The last branch takes the
    // remaining subtypes, where the switch adds the gross price: subtype 0 with it off shows VAT,
    // VAT amount, net columns and gross value.
    if (subtype == 8 || subtype == 9)
        labels = {true, false, x, true, true, x ? 460 : 300, true, true};
    else if (subtype >= 3 && subtype <= 6)
        labels = {false, false, false, true, true, 500, false, false};
    else if (subtype == 7)
        labels = {false, false, true, false, false, 500, false, false};
    else
        labels = {true, true, true, x, true, 500, true, false};
    report.setVisible(pn::lblVAT, labels.vat);
    report.setVisible(pn::lblKwotaVAT, labels.vatAmount);
    report.setVisible(pn::lblCenaNetto, labels.net);
    report.setVisible(pn::lblWartNetto, labels.net);
    report.setVisible(pn::lblCenaBrutto, labels.grossPrice);
    report.setVisible(pn::lblWartBrutto, labels.grossValue);
    report.setLeft(pn::lblVAT, labels.vatLeft);
    report.setVisible(pn::DataStawkiVat, labels.summary);
    report.setVisible(pn::Podsumowanie, labels.grossSummary);
    report.setVisible(pn::lblPodsBrutto, labels.grossSummary);
}

// What a stored final invoice settles, net and VAT, as its register row gives it: per rate the
// order's net and VAT less those of the chain's advances, so the printout shows the figures
// the registers and the e-invoice declare. view: V_REG_ADVANCE_KSEF in the document's currency,
// V_REJESTR_FAKTUR_ZAL_SUMAN in PLN. False when the row cannot be read.
bool settledByRegister(const QString &view, const QString &number, double &net, double &vat)
{
    // The view name becomes part of the SQL text, since a table name cannot be a bound value; pass
    // only fixed names here. The invoice number is bound. The VAT sum has fewer terms than the net
    // sum because rate 0, exempt and not-applicable sales carry no VAT.
    DataAccessI::Ptr cursor = DataAccessI::openQueryAccess(
        59,
        QStringLiteral("SELECT KWOTA_NETTO_STAWKA_23 + KWOTA_NETTO_STAWKA_8 + "
                       "KWOTA_NETTO_STAWKA_5 + KWOTA_NETTO_STAWKA_0 + KWOTA_NETTO_ZWOLNIENIE + "
                       "KWOTA_NETTO_NIEDOTYCZY + KWOTA_NETTO_STAWKA_X AS N, KWOTA_VAT_STAWKA_23 + "
                       "KWOTA_VAT_STAWKA_8 + KWOTA_VAT_STAWKA_5 + KWOTA_VAT_STAWKA_X AS V FROM ")
            + view + QStringLiteral(" WHERE NR_FAKTURY = :NR"),
        true, {{QStringLiteral("NR"), number.trimmed()}});
    // net and vat stay untouched when there is no row, so a caller can preload them with a
    // fallback.
    if (!cursor || cursor->eof())
        return false;
    // Rounded once, after the sum over the rates, to clear the binary remainders of adding
    // doubles.
    net = roundHalfUp(cursor->getDouble(QStringLiteral("N")), 2);
    vat = roundHalfUp(cursor->getDouble(QStringLiteral("V")), 2);
    return true;
}

} // namespace

void installLegacyPrintouts()
{
    // Only function addresses are handed over, so nothing created here has to outlive the call.
    InvoiceAdvanceLegacy::setPrinter(&printInvoiceAdvanceLegacy);
    InvoiceRRLegacy::setPrinter(&printInvoiceRRLegacy);
    InvoiceRRCorrectionLegacy::setPrinter(&printInvoiceRRCorrectionLegacy);
}

std::pair<bool, QString> printInvoiceAdvanceLegacy(InvoiceAdvanceLegacy &document, int outputMode,
                                                   int pdfKind)
{
    FakturyPrintSettings *settings = currentPrintSettings();
    document.setPrintOptions(documentPrintOptions(settings));
    // The history has to be filled before the steps run, as the last of them lists its rows. On
    // failure the printout ends here with an empty name.
    if (!document.fillHistory())
        return {false, QString()};

    DocumentPrintoutSteps steps;
    steps.templateNumber = rtFakturaZ;
    steps.fileNamePrefix = QStringLiteral("Faktura_");
    // The step refers to the document by reference and reads its state when it runs, not when it
    // is set up here.
    steps.fillOwn = [&document, settings](Report &report) {
        ADocumentItems &items = *document.getItems();
        advanceDocumentItems &advance = *document.getAdvanceItems();
        setItemLabels(report, items, settings);

        const CurrencyF &currency = items.getCurrency();
        // These figures stand for every invoice that is not a stored final one, and as the
        // fallback for one whose register row cannot be read.
        double net = advance.getNet(false);
        double vat = advance.getVat(false);
        double netPln = advance.getNet(true);
        double vatPln = advance.getVat(true);
        double grossPln = advance.getGross(true);
        const QString number = document.getNumber().trimmed();
        // The register describes the invoice as stored, so it is consulted only when the document
        // was loaded under the very number it now carries. A new or renumbered document keeps the
        // computed amounts.
        if (items.getDocumentTypes().advanceKind == 2 && !number.isEmpty()
            && document.loadedNumber() == number) {
            // The result may be ignored: without a row, net and vat keep the values computed
            // above. The PLN pair below needs the check, because its gross must be rebuilt only
            // from register figures. With netPln 100.00 and vatPln 23.00 grossPln becomes 123.00,
            // even if the amount converted whole gave 123.01.
            settledByRegister(QStringLiteral("V_REG_ADVANCE_KSEF"), number, net, vat);
            // In złoty the final invoice's remainder is converted rate by rate: its gross is
            // what those converted nets and VAT add up to, not the remaining amount converted
            // whole, which may differ by a grosz.
            if (settledByRegister(QStringLiteral("V_REJESTR_FAKTUR_ZAL_SUMAN"), number, netPln,
                                  vatPln))
                grossPln = roundHalfUp(netPln + vatPln, 2);
        }
        report.setMemoText(pn::MemoCourseAdvance, currency.getRateLine(), true);
        report.setMemoText(pn::MemoCourseAdvanceNet, formatNumber(netPln, 2), true);
        report.setMemoText(pn::MemoCourseAdvanceVat, formatNumber(vatPln, 2), true);
        report.setMemoText(pn::MemoCourseAdvanceGross, formatNumber(grossPln, 2), true);
        report.setMemoText(pn::MemoPaidLeft,
                           formatNumber(items.getLeftToPay(), 2) + u' ' + currency.getCodeText(1),
                           true);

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
        report.setIntVariable(pn::iTypFaktury, items.getDocumentTypes().subtype);

        report.setDoubleVariable(pn::sZALNetto, net);
        report.setDoubleVariable(pn::sZALVAT, vat);
        report.setDoubleVariable(pn::sZALBrutto, advance.getGross(false));
        // What was paid on the items plus the amount of this advance. The same sum goes into the
        // figure and into the words, so the two cannot differ.
        const double paid = items.getPaid() + advance.getAmount();
        report.setDoubleVariable(pn::sZALKwota, paid);
        // The words must name the currency the amounts are printed in, which may be złoty even
        // when the items hold another one.
        const QString code
            = document.printsAmountsInPln() ? QStringLiteral("zł") : currency.getCodeText(1);
        report.setMemoText(pn::MemoPaidInWordsPl, amountInWords(paid, code, 0), true);

        document.fillBankAccounts(&report, true);
        report.setStringVariable(pn::sNaglowek, document.duplicateText());
        report.setBoolVariable(pn::bKoncowa, items.getDocumentTypes().advanceKind == 2);

        // Each row is matched to these columns by position: number, issue date, amount paid. The
        // date goes in as ready text.
        auto rows = std::make_shared<ReportDataset>(pn::InvoiceAdvanceHistoryLegacy,
                                                    QStringList{QStringLiteral("NR_FAKTURY"),
                                                                QStringLiteral("DATA_WYST"),
                                                                QStringLiteral("WPLACONO")});
        for (const InvoiceAdvanceLegacy::HistoryRow &row : document.getHistoryRows())
            rows->appendRow(QVariantList{row.number, formatDateDots(row.issueDate), row.paid});
        report.bindDataset(rows);
    };
    return prepareDocumentPrintout(document, steps, outputMode, pdfKind);
}
