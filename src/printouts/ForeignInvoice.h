#pragma once

#include <ForeignDocument.h>

#include <QString>

#include <functional>

class CurrencyF;
class FakturyPrintSettings;
class Report;

// What the three foreign-language printouts (InvoiceGB, InvoiceIE, Rechnung) share: the
// parties in the print language, the issuer's account for the document's currency, the
// notice from the comment, the dates and the payment in the print language.
class ForeignInvoice : public AForeignDocument
{
public:
    // The names one layout gives its variables; empty: the layout has none.
    struct VariableNames
    {
        QString issueDate;
        QString saleDate;
        QString paymentForm;
        QString paymentTerm;
        QString dueDate;
        QString placeOfIssue;
        QString totalBeforeDiscount;
        QString discountTotal;
        // Rechnung prints its notice trimmed.
        bool trimNotice = false;
    };

    // The print settings are not owned (the defaults without them).
    ForeignInvoice(FakturyPrintSettings *printSettings, ADocumentItems *items, int printLanguage);
    ForeignInvoice(FakturyPrintSettings *printSettings, const QString &number,
                   ADocumentItems *items, const QString &vendorIdent, const QString &purchaserIdent,
                   const DocumentHeader &header, const Signature &signature, int printLanguage);
    ~ForeignInvoice() override;

    // MemoSellerForeignData and MemoPurchaserForeignData in the print language.
    void fillForeignParties(Report &report);

    // "1 EUR = 4,1210 PLN": the rate as an invoice in another language prints it.
    static QString rateText(const CurrencyF &currency);
    // "table 241/A/NBP/2026 of 11/12/2026" in the language; empty without a table.
    static QString rateTableText(const CurrencyF &currency, int language);

protected:
    // The shared prepare: the class's layout step gets the notice, bank-name, account and
    // bank-address flags.
    using LayoutStep
        = std::function<void(Report &, bool notice, bool bankName, bool account, bool bankAddress)>;
    std::pair<bool, QString> prepareForeign(int templateNumber, const QString &prefix,
                                            const VariableNames &names, const LayoutStep &layout,
                                            int outputMode, int pdfKind);

    FakturyPrintSettings *m_printSettings;

private:
    // The złoty band's captions in the print language and, when it prints, its values.
    void fillPlnAmounts(Report &report);
};
