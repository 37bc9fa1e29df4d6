/*
 * Builds a purchase invoice on AReversedInvoice, which receives the number, items, parties and
 * header; without print settings the delivery-month flag it gets is false.
 */
#include "PurchaseInvoice.h"

#include "FakturyPrintSettings.h"

PurchaseInvoice::PurchaseInvoice(FakturyPrintSettings *printSettings, ADocumentItems *items)
    : AReversedInvoice(printSettings ? printSettings->isDeliveryMonthOnly() : false, items)
{
    setDefaults();
}

PurchaseInvoice::PurchaseInvoice(FakturyPrintSettings *printSettings, const QString &number,
                                 ADocumentItems *items, const QString &vendorIdent,
                                 const QString &purchaserIdent, const DocumentHeader &header)
    : AReversedInvoice(printSettings ? printSettings->isDeliveryMonthOnly() : false, number, items,
                       vendorIdent, purchaserIdent, header)
{
    setDefaults();
}

void PurchaseInvoice::setDefaults()
{
    // Runs after the base constructor, so it overrides whatever value the switch got there.
    switchExemption = false;
}

std::pair<bool, QString> PurchaseInvoice::prepare(int, int)
{
    return {false, QString()};
}
