#pragma once

#include <AInvoiceDocument.h>

class FakturyPrintSettings;
class Report;

// The receipt ("paragon", type 7), kept in FAKTURY and printed on FrxReceipt. A receipt may
// have no named customer; it prints the customer's NIP only when asked to.
class Receipt : public AInvoiceDocument
{
public:
    // The print settings are not owned (the defaults without them).
    Receipt(FakturyPrintSettings *printSettings, ADocumentItems *items);
    Receipt(FakturyPrintSettings *printSettings, const QString &number, ADocumentItems *items,
            const QString &vendorIdent, const QString &purchaserIdent,
            const QString &recipientIdent, const DocumentHeader &header,
            const Signature &signature);
    ~Receipt() override;

    // Only the issuer must be stored: a receipt without a customer prints all the same.
    std::pair<bool, QString> prepare(int outputMode, int pdfKind) override;

private:
    void setDefaults();
    void fillReceipt(Report &report);

    FakturyPrintSettings *m_printSettings;
};
