#pragma once

#include <PurchaseDocuments.h>

class FakturyPrintSettings;

// A purchase invoice received from a supplier (type 11), kept in ZAKUPOWE: it is recorded,
// never printed.
class PurchaseInvoice : public AReversedInvoice
{
public:
    PurchaseInvoice(FakturyPrintSettings *printSettings, ADocumentItems *items);
    // No signature and no recipient.
    PurchaseInvoice(FakturyPrintSettings *printSettings, const QString &number,
                    ADocumentItems *items, const QString &vendorIdent,
                    const QString &purchaserIdent, const DocumentHeader &header);

    // Every output mode gives (false, empty name).
    std::pair<bool, QString> prepare(int outputMode, int pdfKind) override;

private:
    void setDefaults();
};
