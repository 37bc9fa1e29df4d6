#pragma once

#include <AInvoiceDocument.h>

class FakturyPrintSettings;
class Report;

// The bill ("rachunek", type 4): a sales document without VAT columns, kept in FAKTURY and
// printed on FrxBill with gross amounts. A bill prints no QR code.
class Bill : public AInvoiceDocument
{
public:
    // The print settings are not owned (the defaults without them).
    Bill(FakturyPrintSettings *printSettings, ADocumentItems *items);
    Bill(FakturyPrintSettings *printSettings, const QString &number, ADocumentItems *items,
         const QString &vendorIdent, const QString &purchaserIdent, const QString &recipientIdent,
         const DocumentHeader &header, const Signature &signature);
    ~Bill() override;

    std::pair<bool, QString> prepare(int outputMode, int pdfKind) override;
    // The discount and description columns.
    void applyColumnLayout(Report &report);

private:
    void setDefaults();

    FakturyPrintSettings *m_printSettings;
};
