#pragma once

#include "QrCodePayment.h"

#include <DocumentTypes.h>
#include <IBasicReport.h>

#include <QString>

#include <memory>

class FakturyPrintSettings;
class IMainDocument;

// Builds the empty document object of the class that keeps and prints a kind of document,
// ready to be loaded by number or filled. The caller owns the object (release it, or delete
// it through its virtual destructor).
//
// The document gets its own copy of the kind record; the caller's record is not changed and
// later changes to it do not reach the document. Without print settings the document uses
// the defaults. The QR code makers go only to the classes that print them (the invoice takes
// both, the EU invoice, the sales corrections and the legacy advance invoice the KSeF one);
// any other class lets them go.
IMainDocument *createMainDocument(FakturyPrintSettings *printSettings, const DocumentTypes &types,
                                  std::unique_ptr<QrCodePayment> paymentQr = nullptr,
                                  std::unique_ptr<IKsefQrCode> ksefQr = nullptr);

// The document object for a number kept in FAKTURY, by the type stored there (an invoice when
// the number is not stored).
IMainDocument *createMainDocumentForNumber(FakturyPrintSettings *printSettings,
                                           const QString &number);

// Lets the corrections of the document library build the documents they correct. Start-up
// calls it once with the program's print settings (not owned).
void installDocumentFactory(FakturyPrintSettings *printSettings);
