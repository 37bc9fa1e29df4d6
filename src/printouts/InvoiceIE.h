#pragma once

#include "ForeignInvoice.h"

// The foreign invoice for a customer in Ireland (type 31, country 2), printed in English on the
// template InvoiceIE; its IE type chooses the standard (0) or the "rachunek" (1) layout.
class InvoiceIE : public ForeignInvoice
{
public:
    InvoiceIE(FakturyPrintSettings *printSettings, ADocumentItems *items);
    InvoiceIE(FakturyPrintSettings *printSettings, const QString &number, ADocumentItems *items,
              const QString &vendorIdent, const QString &purchaserIdent,
              const DocumentHeader &header, const Signature &signature);
    ~InvoiceIE() override;

    std::pair<bool, QString> prepare(int outputMode, int pdfKind) override;
    void applyLayout(Report &report, bool notice, bool bankName, bool account, bool bankAddress);
};
