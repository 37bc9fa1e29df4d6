/*
 * Maps a sales document onto its database row and keeps the part paid by vouchers in step with it.
 * Saving and loading go through saveDocument and loadDocument of the base class, while the
 * overrides here deal with the columns that depend on the kind of document and with the voucher
 * recalculation once the row is written. The document types held by m_items are the shared state:
 * they choose the table, decide what ITYP means when writing, and are overwritten when reading.
 * The static functions work on stored invoices by number and need no document object.
 */
#include "AInvoiceDocument.h"

#include "StoredDocumentRules.h"

#include <AmountOwed.h>
#include <DataAccess.h>
#include <MessageCatalogue.h>

#include <algorithm>

AInvoiceDocument::AInvoiceDocument(bool saleMonthSwitch, ADocumentItems *items)
    : AMainDocument(saleMonthSwitch, items)
{
    setDefaults();
}

AInvoiceDocument::AInvoiceDocument(bool saleMonthSwitch, const QString &number,
                                   ADocumentItems *items, const QString &vendorIdent,
                                   const QString &purchaserIdent, const Signature &signature,
                                   const DocumentHeader &header, const QString &recipientIdent)
    : AMainDocument(saleMonthSwitch, number, vendorIdent, purchaserIdent, recipientIdent, header,
                    signature, items)
{
    setDefaults();
}

// Called from the constructor bodies because the pro-forma flag is read through m_items, which the
// base class must hold first. The table kind set here also decides later whether afterRowWritten
// touches vouchers.
void AInvoiceDocument::setDefaults()
{
    const bool proForma = m_items->getDocumentTypes().proForma == 1;
    m_tableKind = proForma ? 4 : 0;
    if (proForma)
        switchEconomicEvent = false;
    m_currencyMode = 2;
    switchRecipient = true;
}

int AInvoiceDocument::stockDirection() const
{
    // Gives 1 only when the type affects stock and the items have not been taken from it yet; in
    // both other cases the result is -1.
    return m_items->getDocumentTypes().affectsStock() && !m_items->isStockTaken() ? 1 : -1;
}

void AInvoiceDocument::writeKindColumns(DocumentRow &row, const DocumentRow &stored)
{
    const DocumentTypes &types = m_items->getDocumentTypes();
    // The vouchers' part is set by afterRowWritten from the vouchers themselves; a new row
    // starts from nothing paid by them.
    if (types.proForma != 1 && !stored.has(QStringLiteral("WPLACONO_KP")))
        row.set(QStringLiteral("WPLACONO_KP"), 0.0);
    row.set(QStringLiteral("RODZAJ"), types.type);
    int kindValue = types.subtype;
    if (types.type == 7) {
        // Cleared first so that a NIP read by an earlier save cannot survive a changed purchaser,
        // a switched-off option or a failed query.
        m_purchaserNip.clear();
        if (types.printPurchaserNip && !m_purchaserIdent.isEmpty()) {
            if (DataAccessI::Ptr cursor = DataAccessI::openQueryAccess(
                    58, QStringLiteral("SELECT NIP FROM KONTRAHENCI WHERE IDENT = :IDENT"), false,
                    {{QStringLiteral("IDENT"), m_purchaserIdent}})) {
                if (!cursor->eof())
                    m_purchaserNip = cursor->getString(QStringLiteral("NIP")).trimmed();
            }
        }
        // The flag is stored as 1 only when there is a NIP to print. With printPurchaserNip set
        // and a blank NIP, ITYP becomes 0, and a later load reads the option back as off.
        kindValue = types.printPurchaserNip && !m_purchaserNip.isEmpty() ? 1 : 0;
    } else if (types.type == 4) {
        kindValue = types.billHeading;
    }
    row.set(QStringLiteral("ITYP"), kindValue);
    row.set(QStringLiteral("JEZYK"), types.language);
}

void AInvoiceDocument::afterRowWritten(fb::Attachment &db, fb::Transaction &tx,
                                       const DocumentRow &stored)
{
    // Only documents of table kind 0 carry a voucher part, so pro-formas stop here.
    if (m_tableKind != 0)
        return;
    // The part the vouchers pay follows the amount left this save wrote, and so does the paid
    // mark: set when the vouchers and corrections settle what is left, taken back when a mark
    // they had set before this save no longer holds. A new row has no mark of theirs to take
    // back.
    VoucherPaidState before;
    if (stored.has(QStringLiteral("ZAPLACONA"))) {
        const QVariant mark = stored.value(QStringLiteral("ZAPLACONA"));
        // These are the values from before this save. The mark counts as set when ZAPLACONA is 0;
        // null or any other number gives false.
        before = {stored.number(QStringLiteral("WPLACONO_KP")),
                  stored.number(QStringLiteral("POZOSTALO")), !mark.isNull() && mark.toInt() == 0,
                  std::nullopt};
    }
    recomputeVoucherPayments(db, tx, m_number, before);
}

void AInvoiceDocument::readKindColumns(const DocumentRow &row)
{
    DocumentTypes &types = m_items->getDocumentTypes();
    // The type has to be read before ITYP, since it selects the field that receives the value. For
    // types 7 and 4 the subtype keeps what it held before.
    types.type = row.integer(QStringLiteral("RODZAJ"));
    const int kindValue = row.integer(QStringLiteral("ITYP"));
    if (types.type == 7)
        types.printPurchaserNip = kindValue;
    else if (types.type == 4)
        types.billHeading = kindValue;
    else
        types.subtype = kindValue;
    types.language = row.integer(QStringLiteral("JEZYK"));
}

bool AInvoiceDocument::save(bool ask)
{
    return saveDocument(ask);
}

bool AInvoiceDocument::load(const QString &number, bool showMessage)
{
    return loadDocument(number, showMessage);
}

bool AInvoiceDocument::exists(const QString &number, bool showMessage)
{
    return existsInTable(0, QStringLiteral("NR_FAKTURY"), number, showMessage);
}

bool AInvoiceDocument::locateInList(const QString &number, bool showMessage)
{
    return locateInQuery(0, QStringLiteral("NR_FAKTURY"), number, showMessage);
}

void AInvoiceDocument::updateCashPayments(const QString &number)
{
    if (!exists(number, true))
        return;
    // The sum of the vouchers, never more than what is left after the corrections.
    const QString alias = QStringLiteral("D");
    // The alias must match the D written in the UPDATE text below, because the generated
    // expression refers to the invoice row through it.
    const QString table = QStringLiteral("FAKTURY");
    if (DataAccessI::useDynamic(QStringLiteral("UPDATE FAKTURY D SET WPLACONO_KP = ")
                                    + AmountOwed::vouchersPartDue(table, alias)
                                    + QStringLiteral(" WHERE D.NR_FAKTURY = :NR"),
                                false, true, {{QStringLiteral("NR"), number}}))
        DataAccessI::commitDatabase(0);
}

int AInvoiceDocument::readKind(const QString &number)
{
    DataAccessI::Ptr cursor = DataAccessI::openQueryAccess(
        58, QStringLiteral("SELECT RODZAJ FROM FAKTURY WHERE NR_FAKTURY = :NR"), false,
        {{QStringLiteral("NR"), number}});
    // A query that could not be opened also gives 0, the same as a missing invoice.
    if (!cursor || cursor->eof())
        return 0;
    return cursor->getInt(QStringLiteral("RODZAJ"));
}

double minAmount(double a, double b)
{
    return std::min(a, b);
}
