/*
 * Fills the parts that a foreign-language invoice adds to the common sections of a printout. A
 * caller gives prepareForeign a template number, variable names and a layout step; these go into
 * the own step that prepareDocumentPrintout runs after the common sections. That step writes the
 * party blocks, the seller's bank for the invoice currency, the dates and payment texts, and last
 * the amounts in złoty. The print settings may be null, which leaves the options at their
 * defaults.
 */
#include "ForeignInvoice.h"

#include "DocumentPrintout.h"
#include "FakturyPrintSettings.h"
#include "Report.h"

#include <Bank.h>
#include <Converter.h>
#include <CurrencyF.h>
#include <Dictionary.h>
#include <PrintoutNames.h>
#include <Purchaser.h>
#include <Vendor.h>

#include <QDate>

namespace pn = PrintoutNames;

// Without settings the month-only switch counts as off.
ForeignInvoice::ForeignInvoice(FakturyPrintSettings *printSettings, ADocumentItems *items,
                               int printLanguage)
    : AForeignDocument(printSettings && printSettings->isDeliveryMonthOnly(), items, printLanguage)
    , m_printSettings(printSettings)
{
    setPrintOptions(documentPrintOptions(m_printSettings));
}

ForeignInvoice::ForeignInvoice(FakturyPrintSettings *printSettings, const QString &number,
                               ADocumentItems *items, const QString &vendorIdent,
                               const QString &purchaserIdent, const DocumentHeader &header,
                               const Signature &signature, int printLanguage)
    : AForeignDocument(printSettings && printSettings->isDeliveryMonthOnly(), number, items,
                       vendorIdent, purchaserIdent, signature, header, printLanguage)
    , m_printSettings(printSettings)
{
    setPrintOptions(documentPrintOptions(m_printSettings));
}

ForeignInvoice::~ForeignInvoice() = default;

// Both parties are loaded by the document's idents at print time, and their blocks are asked for
// in its print language.
void ForeignInvoice::fillForeignParties(Report &report)
{
    Vendor vendor;
    vendor.load(m_vendorIdent, false);
    Purchaser purchaser;
    purchaser.load(m_purchaserIdent, false);
    report.setMemoText(pn::MemoSellerForeignData, vendor.getForeignDetailsBlock(getLanguage()),
                       true);
    report.setMemoText(pn::MemoPurchaserForeignData,
                       purchaser.getForeignDetailsBlock(getLanguage()), true);
}

// The multiplier opens the text because the rate is the złoty price of that many units: with
// multiplier 100 the line reads "100", the currency code, " = ", the rate and " PLN".
QString ForeignInvoice::rateText(const CurrencyF &currency)
{
    return QString::number(currency.getMultiplier()) + QLatin1Char(' ') + currency.getCodeText(0)
           + QStringLiteral(" = ") + CurrencyF::rateText(currency.getRate())
           + QStringLiteral(" PLN");
}

// Without a table name the result is empty, even if a date is stored. "ECB" stands alone, while
// another name gets the translated term in front of it.
QString ForeignInvoice::rateTableText(const CurrencyF &currency, int language)
{
    const QString table = currency.getTable().trimmed();
    if (table.isEmpty())
        return QString();
    QString text = table == QLatin1String("ECB")
                       ? table
                       : getPrintTerm(termRateTable, language) + QLatin1Char(' ') + table;
    const QString day = currency.getTableDate().trimmed();
    if (!day.isEmpty()) {
        // Dated as the printout's other dates are.
        const QDate date = QDate::fromString(day, Qt::ISODate);
        // A day that is not an ISO date is printed as stored: "2024-03-05" is reformatted, "5
        // March" passes unchanged.
        text += QLatin1Char(' ') + getPrintTerm(termOfDate, language) + QLatin1Char(' ')
                + (date.isValid() ? formatDateSlashes(date) : day);
    }
    return text;
}

// The labels are set before either return, so their variables hold texts in the current language
// even when no amounts follow.
void ForeignInvoice::fillPlnAmounts(Report &report)
{
    const int language = getLanguage();
    report.setStringVariable(QStringLiteral("sPlnTitle"), getPrintTerm(termAmountsInPln, language));
    report.setStringVariable(QStringLiteral("sPlnRateLabel"),
                             getPrintTerm(termExchangeRate, language));
    report.setStringVariable(QStringLiteral("sPlnNetLabel"), getPrintTerm(39, language));
    report.setStringVariable(QStringLiteral("sPlnVatLabel"), getPrintTerm(10, language));
    report.setStringVariable(QStringLiteral("sPlnGrossLabel"), getPrintTerm(38, language));
    // The common step has decided whether the band prints (a VAT invoice in another currency).
    if (!printsExchangeRate())
        return;
    const CurrencyF &currency = m_items->getCurrency();
    // No rate was found for the document's date: no złoty figure is made up from a rate of 0.
    if (currency.getRate() <= 0) {
        report.setVisible(pn::ReportCurrency, false);
        return;
    }
    report.setMemoText(QStringLiteral("MemoPlnRate"), rateText(currency), true);
    report.setMemoText(QStringLiteral("MemoPlnTable"), rateTableText(currency, language), true);
    // The totals come from the document and are not multiplied out from the printed rate; here
    // they are only formatted to two decimals.
    report.setMemoText(QStringLiteral("MemoPlnNet"), formatNumber(getNetTotal(true), 2), true);
    report.setMemoText(QStringLiteral("MemoPlnVat"), formatNumber(getVatTotal(true), 2), true);
    report.setMemoText(QStringLiteral("MemoPlnGross"), formatNumber(getGrossTotal(true), 2), true);
}

std::pair<bool, QString> ForeignInvoice::prepareForeign(int templateNumber, const QString &prefix,
                                                        const VariableNames &names,
                                                        const LayoutStep &layout, int outputMode,
                                                        int pdfKind)
{
    // Read again because the settings may have changed since construction. This has to precede
    // prepareDocumentPrintout, which fills the common sections from this document.
    setPrintOptions(documentPrintOptions(m_printSettings));
    DocumentPrintoutSteps steps;
    steps.templateNumber = templateNumber;
    steps.fileNamePrefix = prefix;
    // Capturing by reference is enough, since prepareDocumentPrintout runs the step before it
    // returns and keeps no copy.
    steps.fillOwn = [&](Report &report) {
        const int language = getLanguage();
        fillForeignParties(report);

        Vendor vendor;
        vendor.load(m_vendorIdent, false);
        // The account is picked by the invoice currency. Name, number and address are tested
        // separately, so a bank with no address loses just that label.
        const Bank bank = vendor.getBankForCurrency(m_items->getCurrency().getCodeText(1));
        const bool bankName = !bank.getName().isEmpty();
        const bool account = !bank.getNumber().isEmpty();
        const bool bankAddress = !bank.getAddress().isEmpty();
        // A comment that is an image does not count as a notice: the label is hidden and sNotice
        // is set empty below.
        const bool notice = !m_signature.getComment().isEmpty() && !m_signature.isCommentImage();

        report.setVisible(QStringLiteral("lblNotice"), notice);
        report.setVisible(QStringLiteral("lblPaymentInfo"), bankName);
        report.setVisible(QStringLiteral("lblBankAccount"), account);
        report.setVisible(QStringLiteral("lblBankAddress"), bankAddress);
        // Runs after the labels are shown or hidden and gets the same four flags, so the layout
        // can be fitted to the labels that remain.
        layout(report, notice, bankName, account, bankAddress);

        const bool dateAtTerm = m_printSettings && m_printSettings->isPrintDateAtPaymentTerm();
        // An empty name marks a value this printout does not use, so it is skipped; the two
        // discount sums below follow the same rule.
        const auto text = [&](const QString &name, const QString &value) {
            if (!name.isEmpty())
                report.setStringVariable(name, value);
        };
        text(names.issueDate, formatDateSlashes(m_header.getIssueDate()));
        text(names.saleDate, formatDateSlashes(m_header.getSaleDate()));
        text(names.paymentForm, getPaymentFormText(m_header.getPaymentForm(0), language, false));
        text(names.paymentTerm, m_header.getPaymentTerm(dateAtTerm, true, language));
        text(names.dueDate, formatDateSlashes(m_header.getPaymentDate()));
        text(names.placeOfIssue, m_header.getPlaceOfIssue());
        if (!names.totalBeforeDiscount.isEmpty())
            report.setDoubleVariable(names.totalBeforeDiscount, m_items->getTotalBeforeDiscount());
        if (!names.discountTotal.isEmpty())
            report.setDoubleVariable(names.discountTotal, m_items->getDiscountTotal());
        const QString comment = notice ? m_signature.getComment() : QString();
        report.setStringVariable(QStringLiteral("sNotice"),
                                 names.trimNotice ? comment.trimmed() : comment);
        report.setStringVariable(QStringLiteral("sBank"), bank.getName());
        report.setStringVariable(QStringLiteral("sBankAccount"), bank.getNumber());
        report.setStringVariable(QStringLiteral("sBankAddress"), bank.getAddress());
        fillPlnAmounts(report);
    };
    return prepareDocumentPrintout(*this, steps, outputMode, pdfKind);
}
