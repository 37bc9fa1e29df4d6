/*
 * Adapts the shared invoice handling of AMainDocument to foreign invoices. Both constructors apply
 * the same settings, and saving and loading are handed to the base class. The two column methods
 * mirror each other, moving the exchange table, country and invoice type between a row and the
 * document's items, so a change to one needs the same change in the other.
 */
#include "ForeignDocument.h"

AForeignDocument::AForeignDocument(bool saleMonthSwitch, ADocumentItems *items, int printLanguage)
    : AMainDocument(saleMonthSwitch, items)
    , m_printLanguage(printLanguage)
{
    // Runs in the body because these members are inherited: the base constructor has finished, so
    // the values set here replace its own.
    setDefaults();
}

AForeignDocument::AForeignDocument(bool saleMonthSwitch, const QString &number,
                                   ADocumentItems *items, const QString &vendorIdent,
                                   const QString &purchaserIdent, const Signature &signature,
                                   const DocumentHeader &header, int printLanguage)
    : AMainDocument(saleMonthSwitch, number, vendorIdent, purchaserIdent, QString(), header,
                    signature, items)
    , m_printLanguage(printLanguage)
{
    setDefaults();
}

void AForeignDocument::setDefaults()
{
    m_tableKind = 6;
    m_currencyMode = 1;
    switchSignatures = false;
    switchOrderReference = false;
    switchPlaceOfIssue = false;
    switchEconomicEvent = false;
    switchExemption = false;
    switchJpkFlag = false;
}

void AForeignDocument::writeKindColumns(DocumentRow &row, const DocumentRow &)
{
    const DocumentTypes &types = m_items->getDocumentTypes();
    const CurrencyF &currency = m_items->getCurrency();
    row.set(QStringLiteral("KURSZ"), currency.getTable().trimmed());
    const QString tableDate = currency.getTableDate().trimmed();
    // A day that is blank after trimming is written as a null value, not as empty text.
    row.set(QStringLiteral("KURS_DATA"), tableDate.isEmpty() ? QVariant() : QVariant(tableDate));
    row.set(QStringLiteral("KRAJ"), types.country);
    // One column serves two type lists, told apart by KRAJ. With country 1 the column is not set
    // here.
    if (types.country == 0)
        row.set(QStringLiteral("ITYPGB"), types.gbType);
    else if (types.country == 2)
        row.set(QStringLiteral("ITYPGB"), types.ieType);
}

void AForeignDocument::readKindColumns(const DocumentRow &row)
{
    DocumentTypes &types = m_items->getDocumentTypes();
    CurrencyF &currency = m_items->getCurrency();
    currency.setTable(row.text(QStringLiteral("KURSZ")));
    // NULL in a row stored before the day was kept: the table is printed without one.
    currency.setTableDate(row.text(QStringLiteral("KURS_DATA")));
    types.country = row.integer(QStringLiteral("KRAJ"));
    // The country must be read first, as it decides where ITYPGB goes: KRAJ 2 with ITYPGB 3 sets
    // ieType to 3 and leaves gbType as it was.
    if (types.country == 0)
        types.gbType = row.integer(QStringLiteral("ITYPGB"));
    else if (types.country == 2)
        types.ieType = row.integer(QStringLiteral("ITYPGB"));
}

bool AForeignDocument::save(bool ask)
{
    return saveDocument(ask);
}

bool AForeignDocument::load(const QString &number, bool showMessage)
{
    return loadDocument(number, showMessage);
}

bool AForeignDocument::exists(const QString &number, bool showMessage)
{
    // Static, so it cannot read m_tableKind; the 6 must stay equal to the value in setDefaults.
    return existsInTable(6, QStringLiteral("NR_FAKTURY"), number, showMessage);
}

bool AForeignDocument::locateInList(const QString &number, bool showMessage)
{
    return locateInQuery(6, QStringLiteral("NR_FAKTURY"), number, showMessage);
}
