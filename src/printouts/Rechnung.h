#pragma once

#include "ForeignInvoice.h"

// The foreign invoice for a customer in Germany (type 31, country 1), printed in German on the
// template Rechnung.
class Rechnung : public ForeignInvoice
{
public:
    Rechnung(FakturyPrintSettings *printSettings, ADocumentItems *items);
    Rechnung(FakturyPrintSettings *printSettings, const QString &number, ADocumentItems *items,
             const QString &vendorIdent, const QString &purchaserIdent,
             const DocumentHeader &header, const Signature &signature);
    ~Rechnung() override;

    std::pair<bool, QString> prepare(int outputMode, int pdfKind) override;
    void applyLayout(Report &report, bool notice, bool bankName, bool account, bool bankAddress);
};
