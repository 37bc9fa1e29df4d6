/*
 * Opens the side documents' windows for documents picked elsewhere: cash voucher, payment demand,
 * accounting note and correcting note. Where only a document number is given, the functions first
 * read the row or the stored note, then load the parties they need, and open the window last. A
 * step that fails ends the function before a window is shown. The parties and notes are held by
 * local variables here, so they live until the window call returns.
 */
#include "SideDocumentEntry.h"

#include "TFormAccountingNote.h"
#include "TFormCorrectingNote.h"
#include "TFormKasa.h"
#include "TFormPaymentDemand.h"

#include <AmountOwed.h>
#include <Converter.h>
#include <CorrectingNote.h>
#include <DataAccess.h>
#include <MessageCatalogue.h>
#include <PaymentDemandRows.h>
#include <Purchaser.h>
#include <TableIndex.h>
#include <Vendor.h>
#include <Weakmethods.h>

#include <cmath>

// False covers a missing document, a party that does not load and a form closed without OK alike.
// The owed amount is rounded to two places before it is compared with 0: 0.004 becomes 0.00 and
// the form is told the document is paid, while 0.006 becomes 0.01 and is still asked for.
bool showCashVoucherForDocument(QWidget *owner, const QString &documentNumber)
{
    // The alias goes into the AmountOwed expressions and has to match the F written out in the
    // FROM clause below; change both together.
    const QString table = QStringLiteral("FAKTURY");
    const QString alias = QStringLiteral("F");
    DataAccessI::Ptr row = DataAccessI::openQueryAccess(
        TableIndexes::StaticQuery,
        // The document's value and what is still to pay as the documents list shows them:
        // after the stored corrections, payments and vouchers.
        QStringLiteral("SELECT F.RODZAJ, F.ID_SPRZEDAWCY, F.ID_KONTRAHENTA, F.MIEJSCE_WYST, "
                       "F.DATA_WYST, F.WALUTA, ")
            + AmountOwed::grossAfterCorrections(table, alias) + QStringLiteral(" AS WARTOSC, ")
            + AmountOwed::owed(table, alias)
            + QStringLiteral(" AS DO_ZAPLATY FROM FAKTURY F WHERE F.NR_FAKTURY = :NR"),
        false, {{QStringLiteral("NR"), documentNumber}});
    if (!row || row->eof()) {
        showNumberedMessage(56);
        return false;
    }
    // Whole grosze: what is owed is asked for, anything less than a grosz is nothing.
    const double owed = std::round(row->getDouble(QStringLiteral("DO_ZAPLATY")) * 100.0) / 100.0;
    const int kind = row->getInt(QStringLiteral("RODZAJ"));
    const QString vendorIdent = row->getString(QStringLiteral("ID_SPRZEDAWCY")).trimmed();
    const QString purchaserIdent = row->getString(QStringLiteral("ID_KONTRAHENTA")).trimmed();
    const QString place = row->getString(QStringLiteral("MIEJSCE_WYST"));
    const QDate issueDate = serialToDate(row->getDate(QStringLiteral("DATA_WYST")));
    const double gross = row->getDouble(QStringLiteral("WARTOSC"));
    // Trimmed so that a padded "PLN" still matches the comparison below and is shown as "zł";
    // another code, such as "EUR", is passed on as it stands.
    const QString currency = row->getString(QStringLiteral("WALUTA")).trimmed();
    // The values needed were copied into locals above, because the row cannot be read after this
    // reset.
    row.reset();
    // The form gets only the raw pointers, so these two references must stay in scope until exec
    // has returned.
    SmartRef<Vendor> vendor = SmartRef<Vendor>::adopt(new Vendor);
    if (!vendor->load(vendorIdent, true))
        return false;
    SmartRef<Purchaser> purchaser = SmartRef<Purchaser>::adopt(new Purchaser);
    if (!purchaser->load(purchaserIdent, true))
        return false;
    // The document counts as paid when nothing is owed on it, whatever paid it.
    TFormKasa form(owner, kind, vendor.get(), purchaser.get(), place, issueDate, documentNumber,
                   gross, currency == QLatin1String("PLN") ? QStringLiteral("zł") : currency,
                   formatNumber(owed, 2), owed <= 0);
    return form.exec() == QDialog::Accepted;
}

void showPaymentDemandForDocuments(QWidget *owner, FakturyPrintSettings *printSettings,
                                   IMailService *mailService, IConfiguration *configuration,
                                   IIniFile *ini, ILogging *logger, const QString &placeOfIssue,
                                   const QStringList &numbers, bool advanceList)
{
    if (numbers.isEmpty()) {
        showNumberedMessage(85);
        return;
    }
    // The window is built first because preparePaymentDemand works on it; it is shown only when
    // that call returns true.
    TFormPaymentDemand window(owner, printSettings, mailService, configuration, ini, logger,
                              placeOfIssue);
    if (preparePaymentDemand(&window, numbers, advanceList))
        window.exec();
}

void showAccountingNoteForDocument(QWidget *owner, FakturyPrintSettings *printSettings,
                                   const QString &vendorIdent, const QString &purchaserIdent)
{
    SmartRef<Vendor> vendor = SmartRef<Vendor>::adopt(new Vendor);
    if (!vendor->load(vendorIdent, true))
        return;
    SmartRef<Purchaser> purchaser = SmartRef<Purchaser>::adopt(new Purchaser);
    if (!purchaser->load(purchaserIdent, true))
        return;
    showAccountingNoteForm(owner, printSettings, vendor.get(), purchaser.get());
}

void showCorrectingNoteForDocument(QWidget *owner, FakturyPrintSettings *printSettings,
                                   const QString &documentNumber, bool purchase)
{
    // A table name cannot be bound as a query parameter, so it is chosen from two fixed literals;
    // the document number is bound as :NR.
    DataAccessI::Ptr row = DataAccessI::openQueryAccess(
        TableIndexes::StaticQuery,
        QStringLiteral("SELECT ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST FROM ")
            + (purchase ? QStringLiteral("ZAKUPOWE") : QStringLiteral("FAKTURY"))
            + QStringLiteral(" WHERE NR_FAKTURY = :NR"),
        false, {{QStringLiteral("NR"), documentNumber}});
    if (!row || row->eof()) {
        showNumberedMessage(85);
        return;
    }
    const QString vendorIdent = row->getString(QStringLiteral("ID_SPRZEDAWCY")).trimmed();
    const QString purchaserIdent = row->getString(QStringLiteral("ID_KONTRAHENTA")).trimmed();
    const QDate issueDate = serialToDate(row->getDate(QStringLiteral("DATA_WYST")));
    row.reset();
    SmartRef<Vendor> vendor = SmartRef<Vendor>::adopt(new Vendor);
    if (!vendor->load(vendorIdent, true))
        return;
    SmartRef<Purchaser> purchaser = SmartRef<Purchaser>::adopt(new Purchaser);
    if (!purchaser->load(purchaserIdent, true))
        return;
    // The new note is dated today and also carries the invoice's own issue date; the last argument
    // is 1 for a purchase invoice and 0 for one from FAKTURY. It lives on this function's stack,
    // so the pointer passed on is good only until this function returns.
    CorrectingNote note(printSettings, vendor.get(), purchaser.get(), QString(), documentNumber,
                        QString(), QString(), currentDate(), issueDate, purchase ? 1 : 0);
    showCorrectingNoteForm(owner, printSettings, &note);
}

void showStoredCorrectingNote(QWidget *owner, FakturyPrintSettings *printSettings,
                              const QString &noteNumber)
{
    // Starts with the print settings alone and gets its contents from load; when load returns
    // false no form opens.
    CorrectingNote note(printSettings);
    if (note.load(noteNumber, true))
        showCorrectingNoteForm(owner, printSettings, &note);
}
