#include "LegacyAdvanceInvoice.h"

#include <DataAccess.h>
#include <MessageCatalogue.h>

#include <QSet>

#include <algorithm>
#include <optional>

namespace {

struct ChainRow
{
    QString number;
    QString previous;
    double paid = 0.0;
    QString ksefNumber;
};

std::optional<ChainRow> readChainRow(const QString &number)
{
    if (number.isEmpty())
        return std::nullopt;
    DataAccessI::Ptr cursor = DataAccessI::openQueryAccess(
        58,
        QStringLiteral("SELECT NR_FAKTURY, NR_POD, WPLACONO, NUMER_KSEF FROM FAKTURY_ZAL WHERE "
                       "NR_FAKTURY = :NR"),
        false, {{QStringLiteral("NR"), number}});
    if (!cursor || cursor->eof())
        return std::nullopt;
    ChainRow row;
    row.number = cursor->getString(QStringLiteral("NR_FAKTURY")).trimmed();
    row.previous = cursor->getString(QStringLiteral("NR_POD")).trimmed();
    row.paid = cursor->getDouble(QStringLiteral("WPLACONO"));
    row.ksefNumber = cursor->getString(QStringLiteral("NUMER_KSEF"), false).trimmed();
    return row;
}

// The stored rows from the number back to the start of its chain, the number's own row
// first; missingPredecessor tells that the walk ended on a predecessor that is not stored.
struct Chain
{
    bool found = false;
    QList<ChainRow> rows;
    QString missingPredecessor;
};

Chain walkChain(const QString &number)
{
    Chain chain;
    std::optional<ChainRow> row = readChainRow(number);
    if (!row)
        return chain;
    chain.found = true;
    QSet<QString> seen;
    while (row) {
        seen.insert(row->number);
        chain.rows << *row;
        const QString previous = row->previous;
        if (previous.isEmpty() || seen.contains(previous))
            break;
        row = readChainRow(previous);
        if (!row)
            chain.missingPredecessor = previous;
    }
    return chain;
}

// The predecessors named along the chain, nearest first (a predecessor that is not stored
// included, as its row names it).
QStringList namedPredecessors(const Chain &chain)
{
    QStringList numbers;
    for (const ChainRow &row : chain.rows) {
        if (!row.previous.isEmpty() && !numbers.contains(row.previous)
            && row.previous != chain.rows.first().number)
            numbers << row.previous;
    }
    return numbers;
}

ADocumentItems *withReference(ADocumentItems *items)
{
    items->addRef();
    return items;
}

} // namespace

// ---- the document ---------------------------------------------------------------------------

InvoiceAdvanceLegacy::InvoiceAdvanceLegacy(bool saleMonthSwitch, ADocumentItems *items)
    : InvoiceAdvanceLegacy(new advanceDocumentItems(), saleMonthSwitch)
{
    if (items)
        items->release();
}

InvoiceAdvanceLegacy::InvoiceAdvanceLegacy(advanceDocumentItems *advanceItems, bool saleMonthSwitch)
    : AMainDocument(saleMonthSwitch, withReference(advanceItems->getItems()))
    , m_advanceItems(advanceItems)
{
    setDefaults();
}

InvoiceAdvanceLegacy::InvoiceAdvanceLegacy(
    bool saleMonthSwitch, const QString &number, advanceDocumentItems *advanceItems,
    const QString &vendorIdent, const QString &purchaserIdent, const Signature &signature,
    const DocumentHeader &header, const QString &recipientIdent, const QString &previousNumber)
    : AMainDocument(saleMonthSwitch, number, vendorIdent, purchaserIdent, recipientIdent, header,
                    signature, advanceItems->getItems())
    , m_advanceItems(advanceItems)
    , m_previousNumber(previousNumber.trimmed())
{
    advanceItems->addRef();
    setDefaults();
    m_firstNumber = firstNumberOfChain();
}

InvoiceAdvanceLegacy::~InvoiceAdvanceLegacy()
{
    m_advanceItems->release();
}

void InvoiceAdvanceLegacy::setDefaults()
{
    m_tableKind = 3;
    m_currencyMode = 2;
    switchRecipient = true;
    switchSplitPayment = true;
    switchDateCollection = true;
}

QString InvoiceAdvanceLegacy::firstNumberOfChain() const
{
    return firstNumberOfChain(m_number, m_previousNumber);
}

int InvoiceAdvanceLegacy::stockDirection() const
{
    return m_items->getDocumentTypes().advanceKind == 2 ? 1 : -1;
}

void InvoiceAdvanceLegacy::writeKindColumns(DocumentRow &row, const DocumentRow &)
{
    const DocumentTypes &types = m_items->getDocumentTypes();
    const QString previous = m_previousNumber.trimmed();
    row.set(QStringLiteral("NR_POD"), previous == m_number.trimmed() ? QString() : previous);
    row.set(QStringLiteral("NR_GLOWNY"), m_firstNumber.trimmed());
    row.set(QStringLiteral("RODZAJ"), 6);
    row.set(QStringLiteral("ITYP"), types.subtype);
    row.set(QStringLiteral("KONCOWA"), types.advanceKind == 2 ? 1 : 0);
}

void InvoiceAdvanceLegacy::readKindColumns(const DocumentRow &row)
{
    DocumentTypes &types = m_items->getDocumentTypes();
    m_previousNumber = row.text(QStringLiteral("NR_POD")).trimmed();
    m_firstNumber = row.text(QStringLiteral("NR_GLOWNY")).trimmed();
    types.type = 6;
    types.subtype = row.integer(QStringLiteral("ITYP"));
    if (row.integer(QStringLiteral("KONCOWA")) != 0)
        types.advanceKind = 2;
    else
        types.advanceKind = m_previousNumber.isEmpty() ? 0 : 1;
}

bool InvoiceAdvanceLegacy::save(bool ask)
{
    if (!m_previousNumber.isEmpty() && m_previousNumber != m_number.trimmed()
        && !readChainRow(m_previousNumber)) {
        showNumberedMessage(56);
        return false;
    }
    m_items->getDocumentTypes().type = 6;
    return saveDocument(ask);
}

bool InvoiceAdvanceLegacy::load(const QString &number, bool showMessage)
{
    m_advanceItems->reset();
    return loadDocument(number, showMessage);
}

// ---- the walks ------------------------------------------------------------------------------

bool InvoiceAdvanceLegacy::exists(const QString &number, bool showMessage)
{
    return AMainDocument::existsInTable(3, QStringLiteral("NR_FAKTURY"), number, showMessage);
}

bool InvoiceAdvanceLegacy::hasFollowingAdvance(const QString &number)
{
    return DataAccessI::exists(QStringLiteral("SELECT 1 FROM FAKTURY_ZAL WHERE NR_POD = :NR"),
                               {{QStringLiteral("NR"), number}});
}

double InvoiceAdvanceLegacy::sumPaidInChain(const QString &number)
{
    if (number.isEmpty())
        return 0.0;
    const Chain chain = walkChain(number);
    if (!chain.found || !chain.missingPredecessor.isEmpty())
        showNumberedMessage(56);
    double sum = 0.0;
    for (const ChainRow &row : chain.rows)
        sum += row.paid;
    return sum;
}

QString InvoiceAdvanceLegacy::firstNumberOfChain(const QString &ownNumber,
                                                 const QString &previousNumber)
{
    const QString previous = previousNumber.trimmed();
    if (previous.isEmpty() || previous == ownNumber.trimmed())
        return ownNumber;
    const Chain chain = walkChain(previous);
    if (!chain.found) {
        showNumberedMessage(56);
        return ownNumber;
    }
    // The walk stops before the own number should the stored chain lead back to it.
    QString first = chain.rows.first().number;
    for (const ChainRow &row : chain.rows) {
        if (row.number == ownNumber.trimmed())
            break;
        first = row.number;
    }
    return first;
}

QString InvoiceAdvanceLegacy::previousNumbersText(const QString &number)
{
    const Chain chain = walkChain(number);
    if (!chain.found) {
        showNumberedMessage(56);
        return QString();
    }
    return namedPredecessors(chain).join(QStringLiteral(", "));
}

QStringList InvoiceAdvanceLegacy::previousNumbers(const QString &number)
{
    const Chain chain = walkChain(number);
    if (!chain.found) {
        showNumberedMessage(56);
        return {};
    }
    QStringList numbers = namedPredecessors(chain);
    std::reverse(numbers.begin(), numbers.end());
    return numbers;
}

QStringList InvoiceAdvanceLegacy::previousKsefNumbers(const QString &number)
{
    const Chain chain = walkChain(number);
    if (!chain.found) {
        showNumberedMessage(56);
        return {};
    }
    QStringList numbers;
    for (qsizetype i = 1; i < chain.rows.size(); ++i) {
        if (!chain.rows.at(i).ksefNumber.isEmpty())
            numbers << chain.rows.at(i).ksefNumber;
    }
    std::reverse(numbers.begin(), numbers.end());
    return numbers;
}
