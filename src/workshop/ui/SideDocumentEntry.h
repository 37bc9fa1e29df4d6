#pragma once

#include <QString>
#include <QStringList>

class FakturyPrintSettings;
class IConfiguration;
class IIniFile;
class ILogging;
class IMailService;
class QWidget;

// What the documents tab calls to open the side documents' windows for its selected rows.

// "Kasa / KP" for the document of the number in FAKTURY: loads its issuer and customer (the
// form opens only when both load) and shows the cash-in voucher form. True when the form
// ended with OK, that is when a voucher was stored and the document is marked paid (the
// voucher's save marks it when the vouchers cover what is left).
bool showCashVoucherForDocument(QWidget *owner, const QString &documentNumber);

// "Windykacja" for the selected invoices of the basic list or, with advanceList, of the
// advance-invoice list, in the list's order; message 85 when none is selected.
void showPaymentDemandForDocuments(QWidget *owner, FakturyPrintSettings *printSettings,
                                   IMailService *mailService, IConfiguration *configuration,
                                   IIniFile *ini, ILogging *logger, const QString &placeOfIssue,
                                   const QStringList &numbers, bool advanceList);

// "Nota księgowa" / "nowa" for the current invoice: its issuer and customer (message 112 when
// either is gone).
void showAccountingNoteForDocument(QWidget *owner, FakturyPrintSettings *printSettings,
                                   const QString &vendorIdent, const QString &purchaserIdent);

// A new correcting note for the invoice of the number, from the basic invoice list (FAKTURY)
// or, with purchase, the purchase-invoice list (ZAKUPOWE).
void showCorrectingNoteForDocument(QWidget *owner, FakturyPrintSettings *printSettings,
                                   const QString &documentNumber, bool purchase);

// The stored correcting note of the number, from the note list.
void showStoredCorrectingNote(QWidget *owner, FakturyPrintSettings *printSettings,
                              const QString &noteNumber);
