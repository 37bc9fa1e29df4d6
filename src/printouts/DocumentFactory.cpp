/*
 * Chooses the class that represents a kind of document and creates an empty object of it.
 * createMainDocument() stores the kind in a new item list, and createDocument() reads it back from
 * there, sending corrections on to createCorrection(). installDocumentFactory() gives the document
 * library a callback, so that a correction can have its corrected document built by the same
 * functions. The callback finds the print settings in a variable of this file, which therefore
 * must be set first.
 */
#include "DocumentFactory.h"

#include "Bill.h"
#include "BillCorrection.h"
#include "FakturyPrintSettings.h"
#include "GoodsDelivery.h"
#include "Invoice.h"
#include "InvoiceAdvance.h"
#include "InvoiceCorrection.h"
#include "InvoiceEU.h"
#include "InvoiceEUCorrection.h"
#include "InvoiceExport.h"
#include "InvoiceGB.h"
#include "InvoiceIE.h"
#include "InvoiceRR.h"
#include "InvoiceRRCorrection.h"
#include "Order.h"
#include "PurchaseInvoice.h"
#include "QrCodePayment.h"
#include "Receipt.h"
#include "Rechnung.h"

#include <AInvoiceDocument.h>
#include <CorrectionDocument.h>
#include <DocumentItems.h>
#include <LegacyAdvanceInvoice.h>
#include <LegacyRrInvoice.h>

namespace {

// Takes the QR maker by reference and moves it only into the two classes that accept it. In the
// other cases it stays with createMainDocument(), whose parameter destroys it on return.
AMainDocument *createCorrection(FakturyPrintSettings *settings, ADocumentItems *items,
                                std::unique_ptr<IKsefQrCode> &ksefQr)
{
    const bool saleMonth = settings && settings->isDeliveryMonthOnly();
    switch (items->getDocumentTypes().type) {
    case 8:
        return new InvoiceEUCorrection(settings, items, std::move(ksefQr));
    case 4:
        return new BillCorrection(settings, items);
    case 5:
    case 9:
        return new InvoiceRRCorrectionLegacy(saleMonth, items);
    case 32:
    case 33:
        return new InvoiceRRCorrection(settings, items);
    default:
        return new InvoiceCorrection(settings, items, std::move(ksefQr));
    }
}

AMainDocument *createDocument(FakturyPrintSettings *settings, ADocumentItems *items,
                              std::unique_ptr<QrCodePayment> &paymentQr,
                              std::unique_ptr<IKsefQrCode> &ksefQr)
{
    const DocumentTypes &types = items->getDocumentTypes();
    // Must come before the switch on the type: type 4 with a correction kind has to become a
    // BillCorrection, not a Bill.
    if (types.correctionKind != 0)
        return createCorrection(settings, items, ksefQr);
    const bool saleMonth = settings && settings->isDeliveryMonthOnly();
    switch (types.type) {
    case 4:
        return new Bill(settings, items);
    case 5:
    case 9:
        return new InvoiceRRLegacy(saleMonth, items);
    case 6: {
        auto *advance = new InvoiceAdvanceLegacy(saleMonth, items);
        // This class takes the QR maker through a setter, not through its constructor.
        advance->setKsefQrCode(std::move(ksefQr));
        return advance;
    }
    case 7:
        return new Receipt(settings, items);
    case 8:
        return new InvoiceEU(settings, items, std::move(ksefQr));
    case 11:
        return new PurchaseInvoice(settings, items);
    case 12:
        return new InvoiceExport(settings, items);
    case 13:
        return new Order(settings, items);
    case 16:
        return new GoodsDelivery(settings, items);
    case 31:
        // A foreign invoice of a country without its own layout is printed as an invoice.
        if (types.country == 0)
            return new InvoiceGB(settings, items);
        if (types.country == 1)
            return new Rechnung(settings, items);
        if (types.country == 2)
            return new InvoiceIE(settings, items);
        // Country 3, for instance, gets here and ends as an Invoice.
        break;
    case 32:
    case 33:
        return new InvoiceRR(settings, items);
    case 34:
        return new InvoiceAdvance(settings, items);
    default:
        break;
    }
    return new Invoice(settings, items, std::move(paymentQr), std::move(ksefQr));
}

// The callback below captures nothing and reads the settings here, so they must outlive its use.
FakturyPrintSettings *factorySettings = nullptr;

} // namespace

IMainDocument *createMainDocument(FakturyPrintSettings *printSettings, const DocumentTypes &types,
                                  std::unique_ptr<QrCodePayment> paymentQr,
                                  std::unique_ptr<IKsefQrCode> ksefQr)
{
    // The list holds its own copy of the kind; the document takes over the list's reference.
    DocumentItems *items = newDocumentItems();
    // Has to precede createDocument(), which reads the kind from the list.
    items->getDocumentTypes() = types;
    return createDocument(printSettings, items, paymentQr, ksefQr);
}

IMainDocument *createMainDocumentForNumber(FakturyPrintSettings *printSettings,
                                           const QString &number)
{
    return createMainDocument(printSettings, DocumentTypes(AInvoiceDocument::readKind(number)));
}

void installDocumentFactory(FakturyPrintSettings *printSettings)
{
    factorySettings = printSettings;
    ACorrectionDocument::setCorrectedDocumentMaker(
        [](int correctionKind, const QString &correctedNumber) -> IMainDocument * {
            // Kind 1 looks up the stored type by number. Kinds 2 to 4 stand for the fixed types 6,
            // 32 and 34 and ignore the number. Any other kind gives null, so the caller has to
            // expect that.
            switch (correctionKind) {
            case 1:
                return createMainDocumentForNumber(factorySettings, correctedNumber);
            case 2:
                return createMainDocument(factorySettings, DocumentTypes(6));
            case 3:
                return createMainDocument(factorySettings, DocumentTypes(32));
            case 4:
                return createMainDocument(factorySettings, DocumentTypes(34));
            default:
                return nullptr;
            }
        });
}
