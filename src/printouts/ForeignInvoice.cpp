#include "ForeignInvoice.h"

#include "DocumentPrintout.h"
#include "FakturyPrintSettings.h"
#include "Report.h"

#include <Bank.h>
#include <Converter.h>
#include <Dictionary.h>
#include <PrintoutNames.h>
#include <Purchaser.h>
#include <Vendor.h>

namespace pn = PrintoutNames;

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

std::pair<bool, QString> ForeignInvoice::prepareForeign(int templateNumber, const QString &prefix,
                                                        const VariableNames &names,
                                                        const LayoutStep &layout, int outputMode,
                                                        int pdfKind)
{
    setPrintOptions(documentPrintOptions(m_printSettings));
    DocumentPrintoutSteps steps;
    steps.templateNumber = templateNumber;
    steps.fileNamePrefix = prefix;
    steps.fillOwn = [&](Report &report) {
        const int language = getLanguage();
        fillForeignParties(report);

        Vendor vendor;
        vendor.load(m_vendorIdent, false);
        const Bank bank = vendor.getBankForCurrency(m_items->getCurrency().getCodeText(1));
        const bool bankName = !bank.getName().isEmpty();
        const bool account = !bank.getNumber().isEmpty();
        const bool bankAddress = !bank.getAddress().isEmpty();
        const bool notice = !m_signature.getComment().isEmpty() && !m_signature.isCommentImage();

        report.setVisible(QStringLiteral("lblNotice"), notice);
        report.setVisible(QStringLiteral("lblPaymentInfo"), bankName);
        report.setVisible(QStringLiteral("lblBankAccount"), account);
        report.setVisible(QStringLiteral("lblBankAddress"), bankAddress);
        layout(report, notice, bankName, account, bankAddress);

        const bool dateAtTerm = m_printSettings && m_printSettings->isPrintDateAtPaymentTerm();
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
    };
    return prepareDocumentPrintout(*this, steps, outputMode, pdfKind);
}
