/*
 * Purchase documents on top of AMainDocument: the base class does the storing and loading, and
 * this code supplies the table, the column that tells the kinds apart, and a guard on the number.
 * A save first looks up who already holds the number and goes on to saveDocument only when nobody
 * does or the same party does.
 */
#include "PurchaseDocuments.h"

#include <DataAccess.h>
#include <ILogging.h>
#include <MessageBox.h>

AReversedInvoice::AReversedInvoice(bool saleMonthSwitch, ADocumentItems *items)
    : AMainDocument(saleMonthSwitch, items)
{
    setDefaults();
}

AReversedInvoice::AReversedInvoice(bool saleMonthSwitch, const QString &number,
                                   ADocumentItems *items, const QString &vendorIdent,
                                   const QString &purchaserIdent, const DocumentHeader &header)
    : AMainDocument(saleMonthSwitch, number, vendorIdent, purchaserIdent, QString(), header,
                    Signature(), items)
{
    setDefaults();
}

AReversedInvoice::AReversedInvoice(bool saleMonthSwitch, const QString &number,
                                   ADocumentItems *items, const QString &vendorIdent,
                                   const QString &purchaserIdent, const Signature &signature,
                                   const DocumentHeader &header, const QString &recipientIdent)
    : AMainDocument(saleMonthSwitch, number, vendorIdent, purchaserIdent, recipientIdent, header,
                    signature, items)
{
    setDefaults();
}

// Called from the constructor bodies, after the base constructor, so these values replace whatever
// the base has set.
void AReversedInvoice::setDefaults()
{
    m_tableKind = 1;
    m_currencyMode = 2;
}

// ZAKUPOWE holds several document types, so RODZAJ has to be written and read back under the same
// name for a loaded document to regain its type.
void AReversedInvoice::writeKindColumns(DocumentRow &row, const DocumentRow &)
{
    row.set(QStringLiteral("RODZAJ"), m_items->getDocumentTypes().type);
}

void AReversedInvoice::readKindColumns(const DocumentRow &row)
{
    m_items->getDocumentTypes().type = row.integer(QStringLiteral("RODZAJ"));
}

bool AReversedInvoice::save(bool ask)
{
    DataAccessI::Ptr cursor = DataAccessI::openQueryAccess(
        58, QStringLiteral("SELECT ID_KONTRAHENTA FROM ZAKUPOWE WHERE NR_FAKTURY = :NR"), false,
        {{QStringLiteral("NR"), m_number}});
    if (cursor && !cursor->eof()) {
        const QString storedParty = cursor->getString(QStringLiteral("ID_KONTRAHENTA")).trimmed();
        // Both sides are trimmed, so padding does not make one party look like two: with "ABC "
        // stored, "ABC" may save again, while "XYZ" is refused before anything is written,
        // whatever ask says.
        if (storedParty != m_purchaserIdent.trimmed()) {
            const QString text
                = QStringLiteral("Pod numerem \"%1\" jest już zapisany dokument kontrahenta "
                                 "\"%2\". Dokument nie został zapisany; nadaj mu inny numer.")
                      .arg(m_number, storedParty);
            getLogging()->error(QStringLiteral("AReversedInvoice::save ") + text);
            showMessageBox(1, text);
            return false;
        }
    }
    // Releases the lookup before the save starts its own work.
    cursor.reset();
    return saveDocument(ask);
}

bool AReversedInvoice::load(const QString &number, bool showMessage)
{
    return loadDocument(number, showMessage);
}

// Static, so it has no m_tableKind to read; the 1 here and in locateInList must match setDefaults.
bool AReversedInvoice::exists(const QString &number, bool showMessage)
{
    return existsInTable(1, QStringLiteral("NR_FAKTURY"), number, showMessage);
}

bool AReversedInvoice::locateInList(const QString &number, bool showMessage)
{
    return locateInQuery(1, QStringLiteral("NR_FAKTURY"), number, showMessage);
}
