#pragma once

#include "ForeignInvoice.h"

// The foreign invoice for a customer in Great Britain (type 31, country 0), printed in English on
// the template InvoiceGB; its GB type chooses a VAT (1) or a no-VAT (0) layout.
class InvoiceGB : public ForeignInvoice
{
public:
    InvoiceGB(FakturyPrintSettings *printSettings, ADocumentItems *items);
    InvoiceGB(FakturyPrintSettings *printSettings, const QString &number, ADocumentItems *items,
              const QString &vendorIdent, const QString &purchaserIdent,
              const DocumentHeader &header, const Signature &signature);
    ~InvoiceGB() override;

    std::pair<bool, QString> prepare(int outputMode, int pdfKind) override;
    void applyLayout(Report &report, bool notice, bool bankName, bool account, bool bankAddress);
};
