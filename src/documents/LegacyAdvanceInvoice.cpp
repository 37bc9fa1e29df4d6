/*
 * Handles advance invoices stored in FAKTURY_ZAL, where a row names the invoice it continues in
 * NR_POD, so that the rows form chains. walkChain follows these links back from one number with a
 * query per row, and the paid sum, the first number, the predecessor lists and the printed history
 * are drawn from its result. A document holds its predecessor and the chain's first number, writes
 * both when its row is saved and reads them back on loading. Printing goes through a function
 * shared by all documents, which setPrinter has to install before prepare is called.
 */
#include "LegacyAdvanceInvoice.h"

#include <Converter.h>
#include <DataAccess.h>
#include <ILogging.h>
#include <MessageBox.h>
#include <MessageCatalogue.h>
#include <StartupError.h>

#include <QListWidget>
#include <QSet>

#include <algorithm>
#include <optional>

namespace {

// One stored invoice of a chain. The texts are trimmed on reading, so padding in the columns
// cannot make equal numbers differ when the walk compares them.
struct ChainRow
{
    QString number;
    QString previous;
    // The payment of this invoice alone, not a running total.
    double paid = 0.0;
    QString ksefNumber;
};

std::optional<ChainRow> readChainRow(const QString &number)
{
    // An empty number, a query that cannot be opened and a number that is not stored all give the
    // same empty result, so callers treat each of them as a missing invoice.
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
    // Tells only whether the starting number is stored. A chain can be found and still be broken
    // further back, in which case missingPredecessor is set.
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
    // Stored links may lead back to an invoice already visited, and without this set the walk
    // would not end. Such a loop counts as an ordinary end: missingPredecessor stays empty.
    QSet<QString> seen;
    while (row) {
        seen.insert(row->number);
        chain.rows << *row;
        const QString previous = row->previous;
        if (previous.isEmpty() || seen.contains(previous))
            break;
        // If 3 continues 2 and 2 continues 1, but 1 is not stored, the rows are 3 and 2 and
        // missingPredecessor is 1.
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
        // The starting number is left out, so an invoice in a loop is not listed as its own
        // predecessor.
        if (!row.previous.isEmpty() && !numbers.contains(row.previous)
            && row.previous != chain.rows.first().number)
            numbers << row.previous;
    }
    return numbers;
}

ADocumentItems *withReference(ADocumentItems *items)
{
    // Lets a reference be added inside a constructor's initializer list, where a separate
    // statement cannot stand.
    items->addRef();
    return items;
}

} // namespace

// ---- the document ---------------------------------------------------------------------------

InvoiceAdvanceLegacy::InvoiceAdvanceLegacy(bool saleMonthSwitch, ADocumentItems *items)
    : InvoiceAdvanceLegacy(new advanceDocumentItems(), saleMonthSwitch)
{
    // The list passed in is not used, as the document works on a newly created one. The reference
    // handed over is given up here, so a caller that still needs the list must hold another.
    if (items)
        items->release();
}

InvoiceAdvanceLegacy::InvoiceAdvanceLegacy(advanceDocumentItems *advanceItems, bool saleMonthSwitch)
    : AMainDocument(saleMonthSwitch, withReference(advanceItems->getItems()))
    , m_advanceItems(advanceItems)
{
    // The advance items are taken over without addRef; the destructor's release gives up the
    // reference that came with them.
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
    // Here the advance items are shared with the caller, so the document takes a reference of its
    // own to match the release in the destructor.
    advanceItems->addRef();
    setDefaults();
    // Needs the own and the previous number in place, so it comes last. It reads the database and
    // may show message 56.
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
    // Kind 2, the one stored with KONCOWA 1, moves stock the opposite way from the other kinds.
    return m_items->getDocumentTypes().advanceKind == 2 ? 1 : -1;
}

void InvoiceAdvanceLegacy::writeKindColumns(DocumentRow &row, const DocumentRow &)
{
    const DocumentTypes &types = m_items->getDocumentTypes();
    const QString previous = m_previousNumber.trimmed();
    // An invoice that names itself as predecessor starts a chain, and is stored with an empty
    // link.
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
    // The kind is not stored as such but rebuilt: 2 when KONCOWA is set, otherwise 1 with a
    // predecessor and 0 without. The previous number must therefore be read first.
    if (row.integer(QStringLiteral("KONCOWA")) != 0)
        types.advanceKind = 2;
    else
        types.advanceKind = m_previousNumber.isEmpty() ? 0 : 1;
}

bool InvoiceAdvanceLegacy::save(bool ask)
{
    // A link to an invoice that is not stored would break the chain, so saving stops before
    // anything is written. An invoice naming itself is let through, because it may not be stored
    // yet.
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
    // Runs before the document is looked up, so a load that fails has already reset the advance
    // items.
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
    // Looks one step forward, the direction walkChain cannot go, since a row knows only its
    // predecessor.
    return DataAccessI::exists(QStringLiteral("SELECT 1 FROM FAKTURY_ZAL WHERE NR_POD = :NR"),
                               {{QStringLiteral("NR"), number}});
}

double InvoiceAdvanceLegacy::sumPaidInChain(const QString &number)
{
    if (number.isEmpty())
        return 0.0;
    const Chain chain = walkChain(number);
    // The message does not stop the sum: with a gap in the chain the result covers the rows that
    // were reached, and it is 0 when the number itself is not stored.
    if (!chain.found || !chain.missingPredecessor.isEmpty())
        showNumberedMessage(56);
    double sum = 0.0;
    // The starting invoice's own payment is included.
    for (const ChainRow &row : chain.rows)
        sum += row.paid;
    return sum;
}

QString InvoiceAdvanceLegacy::firstNumberOfChain(const QString &ownNumber,
                                                 const QString &previousNumber)
{
    const QString previous = previousNumber.trimmed();
    // Without a predecessor, or with itself as one, the invoice is the first of its chain and no
    // query is needed.
    if (previous.isEmpty() || previous == ownNumber.trimmed())
        return ownNumber;
    const Chain chain = walkChain(previous);
    if (!chain.found) {
        showNumberedMessage(56);
        return ownNumber;
    }
    // The walk stops before the own number should the stored chain lead back to it.
    QString first = chain.rows.first().number;
    // The rows run from nearest to oldest, so the last one accepted is the start. For own number 5
    // and stored rows 4, 3, 5 the result is 3.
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
    // Nearest predecessor first, the reverse of the order previousNumbers gives.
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
    // Starts at 1 to skip the invoice itself. Rows without a KSeF number are left out, so the
    // positions here need not match those of previousNumbers.
    for (qsizetype i = 1; i < chain.rows.size(); ++i) {
        if (!chain.rows.at(i).ksefNumber.isEmpty())
            numbers << chain.rows.at(i).ksefNumber;
    }
    std::reverse(numbers.begin(), numbers.end());
    return numbers;
}

// ---- open advances and the printout's history -----------------------------------------------

QStringList InvoiceAdvanceLegacy::openAdvances(bool byDate, const QDate &from, const QDate &to)
{
    QStringList numbers;
    if (!isDatabaseReady())
        return numbers;
    QString sql = QStringLiteral(
        "SELECT NR_FAKTURY FROM FAKTURY_ZAL INV WHERE INV.KONCOWA = '0' ");
    QVariantMap params;
    if (byDate) {
        // Both end dates belong to the range.
        sql += QStringLiteral("AND INV.DATA_WYST >= :OD AND INV.DATA_WYST <= :DO ");
        params.insert(QStringLiteral("OD"), from);
        params.insert(QStringLiteral("DO"), to);
    }
    // An advance invoice of INVOICE_ADVANCE names the one it continues in NR_POPRZEDNI.
    sql += QStringLiteral("AND NOT EXISTS (SELECT NR_POPRZEDNI FROM INVOICE_ADVANCE WHERE "
                          "INV.NR_FAKTURY=NR_POPRZEDNI) ORDER BY extract (year from "
                          "INV.DATA_WYST) DESC, extract (month from INV.DATA_WYST) DESC, "
                          "CHAR_LENGTH(INV.NR_FAKTURY) DESC, INV.NR_FAKTURY DESC");
    DataAccessI::Ptr cursor = DataAccessI::openQueryAccess(57, sql, true, params);
    if (!cursor)
        return numbers;
    for (; !cursor->eof(); cursor->next())
        numbers << cursor->getString(QStringLiteral("NR_FAKTURY")).trimmed();
    return numbers;
}

void InvoiceAdvanceLegacy::fillOpenAdvances(QListWidget *listBox, bool byDate, const QDate &from,
                                            const QDate &to)
{
    // Without a database the list box keeps its old entries; they are cleared only when new ones
    // can be asked for.
    if (!listBox || !isDatabaseReady())
        return;
    listBox->clear();
    listBox->addItems(openAdvances(byDate, from, to));
}

bool InvoiceAdvanceLegacy::fillHistory()
{
    // Emptied first, so that a failed or repeated call does not leave the history of an earlier
    // one behind.
    m_historyNumbers.clear();
    m_historyRows.clear();
    const QString own = m_number.trimmed();
    const Chain chain = walkChain(m_previousNumber);
    for (const ChainRow &row : chain.rows) {
        if (row.number == own)
            break;
        m_historyNumbers << row.number;
    }
    // Fewer numbers than rows means that the loop above met this invoice in its own chain and
    // stopped there.
    const bool endedAtOwn = m_historyNumbers.size() < chain.rows.size();
    // If not even the direct predecessor is stored, the walk has no rows and that number itself is
    // the missing one.
    QString missing = chain.found ? chain.missingPredecessor : m_previousNumber.trimmed();
    // No warning is due for a document without a number, nor when the chain leads back to this
    // invoice, which may simply not be stored yet.
    if (own.isEmpty() || missing == own || endedAtOwn)
        missing.clear();
    if (!missing.isEmpty()) {
        const QString text
            = QStringLiteral("Łańcuch faktur zaliczkowych jest przerwany: nie znaleziono faktury "
                             "zaliczkowej \"%1\", którą kontynuuje ten łańcuch. Rozliczenie "
                             "pokazuje tylko faktury zapisane w bazie.")
                  .arg(missing);
        getLogging()->error(QStringLiteral("InvoiceAdvanceLegacy::fillHistory ") + text);
        // A gap is only reported: the history goes on with the invoices that were found, and the
        // result can still be true.
        showMessageBox(mtWarning, text);
    }
    if (m_historyNumbers.isEmpty())
        return true;
    QStringList conditions;
    QVariantMap params;
    // Each number gets its own parameter, NR0, NR1 and so on, so the texts never become part of
    // the SQL.
    for (qsizetype i = 0; i < m_historyNumbers.size(); ++i) {
        const QString name = QStringLiteral("NR%1").arg(i);
        conditions << QStringLiteral("NR_FAKTURY = :") + name;
        params.insert(name, m_historyNumbers.at(i));
    }
    const QString sql = QStringLiteral("SELECT NR_FAKTURY, DATA_WYST, WPLACONO FROM FAKTURY_ZAL "
                                       "WHERE ")
                        + conditions.join(QStringLiteral(" OR "))
                        + QStringLiteral(" ORDER BY DATA_WYST, char_length(trim(NR_FAKTURY)), "
                                         "NR_FAKTURY");
    DataAccessI::Ptr cursor = DataAccessI::openQueryAccess(58, sql, false, params);
    if (!cursor) {
        getLogging()->error(QStringLiteral("InvoiceAdvanceLegacy::openQuery the chain's "
                                           "history cannot be read"));
        // Only an unreadable history gives false. The numbers are then already filled in while the
        // rows are empty.
        return false;
    }
    for (; !cursor->eof(); cursor->next()) {
        HistoryRow row;
        row.number = cursor->getString(QStringLiteral("NR_FAKTURY")).trimmed();
        row.issueDate = serialToDate(cursor->getDate(QStringLiteral("DATA_WYST")));
        row.paid = cursor->getDouble(QStringLiteral("WPLACONO"));
        m_historyRows << row;
    }
    return true;
}

// ---- the printout ---------------------------------------------------------------------------

namespace {

InvoiceAdvanceLegacy::Printer &advancePrinter()
{
    // Created on first use, so a printer can be installed even while other static objects are
    // still being set up.
    static InvoiceAdvanceLegacy::Printer printer;
    return printer;
}

} // namespace

void InvoiceAdvanceLegacy::setPrinter(Printer printer)
{
    // Replaces the printer for all documents at once; an empty one makes prepare fail again.
    advancePrinter() = std::move(printer);
}

std::pair<bool, QString> InvoiceAdvanceLegacy::prepare(int outputMode, int pdfKind)
{
    // Calling an empty printer is avoided: the lack is logged and reported as false with an empty
    // text.
    if (!advancePrinter()) {
        getLogging()->error(QStringLiteral("InvoiceAdvanceLegacy::prepare no printout installed"));
        return {false, QString()};
    }
    return advancePrinter()(*this, outputMode, pdfKind);
}
