/*
 * Keeps one hand-typed ledger entry in memory and moves it to and from the table KSIEGA. The
 * amount has two forms: whole grosze in m_grosze, which win whenever they are set, and the double
 * m_amount, which counts only until then. load() fills the fields and keeps the row it read;
 * post() hands that row to saveSideDocument with the new column values, and after a successful
 * save keeps the row it gets back, so that load, edit and repeated saves form one chain. The
 * static methods work on the table or the ledger list without a record.
 */
#include "LedgerRecord.h"

#include "SideDocumentStore.h"

#include <AmountInput.h>
#include <Attachment.h>
#include <Converter.h>
#include <DataAccess.h>
#include <FbError.h>
#include <ILogging.h>
#include <MessageBox.h>
#include <Statement.h>
#include <TFormDatabase.h>
#include <TableIndex.h>
#include <Transaction.h>
#include <Weakmethods.h>

#include <cmath>

namespace {

const QString kClassName = QStringLiteral("LedgerRecord");

// Grosze of an amount held as a double: rounded half up to the grosz first.
qint64 groszeOf(double amount)
{
    // The second rounding removes the error the multiplication brings back: 0.29 * 100.0 is
    // 28.999999999999996 as a double, and llround makes it 29 where a plain cast would give 28.
    return std::llround(roundHalfUp(amount, 2) * 100.0);
}

// A stored NUMERIC amount in grosze, a further decimal rounding half away from zero.
qint64 groszeOf(const fb::ScaledInt &stored)
{
    // The scale is a negative power of ten, so -2 means grosze. A finer value loses one decimal
    // per pass: 1234500 at scale -4 becomes 123450, then 12345, which is 123,45. The division cuts
    // towards zero, so the 5 added first must carry the sign of the value.
    qint64 value = stored.value;
    for (int scale = stored.scale; scale < -2; ++scale)
        value = (value + (value < 0 ? -5 : 5)) / 10;
    // Runs only for a value coarser than grosze: 12 at scale 0 becomes 120, then 1200.
    for (int scale = stored.scale; scale > -2; --scale)
        value *= 10;
    return value;
}

// Written exactly from the whole grosze, thousands apart as every amount shown.
QString groszeText(qint64 grosze)
{
    // The sign is taken off first and put back as text, because an amount under one złoty has a
    // whole part of 0 that cannot carry it: -5 grosze must give "-0,05".
    const qint64 magnitude = grosze < 0 ? -grosze : grosze;
    QString whole = QString::number(magnitude / 100);
    // Goes from the right, so a space put in does not shift the places still to come: "1234567"
    // becomes "1234 567" and then "1 234 567".
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, QLatin1Char(' '));
    return (grosze < 0 ? QStringLiteral("-") : QString()) + whole + QLatin1Char(',')
           + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

// Leaves m_grosze unset, so the amount is the 0 of m_amount until setAmountInGrosze is called.
LedgerRecord::LedgerRecord()
    : m_issueDate(currentDate())
{
}

// Takes the amount as a double and leaves m_grosze unset; a caller that has the exact grosze calls
// setAmountInGrosze afterwards, and that value then wins.
LedgerRecord::LedgerRecord(const QString &vendorId, const QString &purchaserId,
                           const QString &number, const QString &documentNumber,
                           const QString &economicEvent, const QString &column, double amount,
                           const QDate &issueDate)
    : m_vendorId(vendorId)
    , m_purchaserId(purchaserId)
    , m_number(number)
    , m_documentNumber(documentNumber)
    , m_economicEvent(economicEvent)
    , m_column(column)
    , m_amount(amount)
    , m_issueDate(issueDate)
{
}

// Describes the entry in a SideDocumentSave and leaves the writing to saveSideDocument. The amount
// is checked before that call, so one out of range returns false with the record unchanged.
bool LedgerRecord::post()
{
    SideDocumentSave save;
    save.className = kClassName;
    save.table = QStringLiteral("KSIEGA");
    save.keyColumn = QStringLiteral("NR_KSIEGA");
    save.number = m_number.trimmed();
    save.proposedNumber = m_proposedNumber;
    // Passed by address, so the key lives in this record and lasts from one call of post() to the
    // next.
    save.saveKey = &m_saveKey;
    save.numberWidth = 25;
    save.kind.type = 19;
    save.date = m_issueDate;
    save.dateColumn = QStringLiteral("DATA_WYST");
    save.vendorIdent = m_vendorId.trimmed();
    save.purchaserIdent = m_purchaserId.trimmed();
    save.ownerSql = QStringLiteral("SELECT ID_SPRZEDAWCY FROM KSIEGA WHERE NR_KSIEGA = ?");
    save.replaceQuestion = 7;
    save.foreignOwnerText = QStringLiteral(
        "Wpis numer \"%1\" należy do księgi sprzedawcy \"%2\". Numer wpisu jest wspólny dla "
        "wszystkich sprzedawców, więc nie można go zastąpić; zmień numer. Wpis nie został "
        "zapisany.");
    save.texts = {{QStringLiteral("Numer dokumentu"), m_documentNumber, 30},
                  {QStringLiteral("Zdarzenie gospodarcze"), m_economicEvent, 50},
                  {QStringLiteral("Kol."), m_column, 2}};
    // KWOTA holds an empty value at first and is filled in below, once the amount has passed the
    // range check.
    save.columns = {{QStringLiteral("NR_KSIEGA"), save.number},
                    {QStringLiteral("ID_SPRZEDAWCY"), save.vendorIdent},
                    {QStringLiteral("ID_KONTRAHENTA"), save.purchaserIdent},
                    {QStringLiteral("NR_DOKUMENTU"), m_documentNumber.trimmed()},
                    {QStringLiteral("KWOTA"), QVariant()},
                    {QStringLiteral("DATA_WYST"), m_issueDate},
                    {QStringLiteral("ZDARZENIE"), m_economicEvent.trimmed()},
                    {QStringLiteral("KOL"), m_column.trimmed()}};
    // Must come before the conversion to grosze and the multiplication by 100 below, which need an
    // amount that fits 64 bits. The exact grosze are judged when there are some, otherwise the
    // double.
    const bool inRange
        = m_grosze ? std::abs(*m_grosze) <= kLargestAmountGrosze : isStorableAmount(m_amount);
    if (!inRange) {
        refuseAmountTooLarge(kClassName, QStringLiteral("Kwota"),
                             m_grosze ? groszeText(*m_grosze) : formatNumber(m_amount, 2),
                             QStringLiteral("Wpis nie został zapisany."));
        return false;
    }
    // Bound as the exact decimal, never as the double's nearest NUMERIC(18,4).
    const qint64 grosze = m_grosze ? *m_grosze : groszeOf(m_amount);
    // Two more decimals bring grosze to the scale of the column: 1234,50 is 123450 grosze and is
    // bound as 12345000 at scale -4.
    for (auto &column : save.columns)
        if (column.first == QLatin1String("KWOTA"))
            column.second = QVariant::fromValue(fb::ScaledInt{grosze * 100, -4});
    save.loaded = m_loadedRow;
    save.recordName = QStringLiteral("Wpis");
    save.numberLabel = QStringLiteral("Numer wpisu");
    save.amountLabel = QStringLiteral("Kwota");
    QString saved;
    QVariantMap row;
    const SideDocumentSaveResult result = saveSideDocument(save, true, &saved, &row);
    // The row to compare with is gone from the table, so it is forgotten here; a further post()
    // then runs without a loaded row.
    if (result == SideDocumentSaveResult::DeletedMeanwhile)
        m_loadedRow.reset();
    if (result != SideDocumentSaveResult::Saved)
        return false;
    // The stored number can differ from the typed one when it was a proposal. The row kept next is
    // the one just saved, so a second save from the same record compares with that and not with
    // the older state.
    m_number = saved;
    m_loadedRow = row;
    // The ledger tab refreshes its list after every save, staying on its row; reopening the
    // list here as well read the whole period twice per entry.
    return true;
}

bool LedgerRecord::load(const QString &number)
{
    if (number.trimmed().isEmpty())
        return false;
    // One read gives both the fields and the row a later save compares with.
    const std::optional<QVariantMap> row = readSideDocumentRow(
        kClassName, QStringLiteral("KSIEGA"), QStringLiteral("NR_KSIEGA"), number);
    // No field has been touched up to here, which is what keeps the record unchanged when no row
    // is found.
    if (!row)
        return false;
    const auto text = [&](const char *column) {
        return row->value(QLatin1String(column)).toString().trimmed();
    };
    m_number = text("NR_KSIEGA");
    m_vendorId = text("ID_SPRZEDAWCY");
    m_purchaserId = text("ID_KONTRAHENTA");
    m_documentNumber = text("NR_DOKUMENTU");
    const QVariant amount = row->value(QStringLiteral("KWOTA"));
    // An exact decimal goes to grosze without passing through a double. Any other value is read as
    // a double, and a null amount becomes 0.
    setAmountInGrosze(amount.canConvert<fb::ScaledInt>() && !amount.isNull()
                          ? groszeOf(amount.value<fb::ScaledInt>())
                          : groszeOf(amount.toDouble()));
    m_issueDate = row->value(QStringLiteral("DATA_WYST")).toDate();
    m_economicEvent = text("ZDARZENIE");
    m_column = text("KOL");
    m_loadedRow = row;
    return true;
}

double LedgerRecord::getAmount() const
{
    return m_grosze ? double(*m_grosze) / 100.0 : m_amount;
}

QString LedgerRecord::getAmountText() const
{
    return m_grosze ? groszeText(*m_grosze) : formatNumber(m_amount, 2);
}

QString LedgerRecord::amountText(qint64 grosze)
{
    return groszeText(grosze);
}

// Sets both forms together, so m_amount agrees with the grosze to within the precision of a
// double.
void LedgerRecord::setAmountInGrosze(qint64 grosze)
{
    m_grosze = grosze;
    m_amount = double(grosze) / 100.0;
}

bool LedgerRecord::exists(const QString &number)
{
    if (number.isEmpty())
        return false;
    return DataAccessI::locateInTable(TableIndexes::Ksiega, QStringLiteral("NR_KSIEGA"), number,
                                      0);
}

bool LedgerRecord::locateInList(const QString &number)
{
    return DataAccessI::locateInQuery(TableIndexes::Ksiega, QStringLiteral("NR_KSIEGA"), number,
                                      0);
}

// Both end dates belong to the period. Sorting by the length of a number before its text puts "9"
// ahead of "10", which plain text order would reverse.
bool LedgerRecord::queryPeriod(const QDate &from, const QDate &to, const QString &issuer)
{
    const QString sql = QStringLiteral(
        "SELECT * FROM V_PKPIR WHERE DATA_WYSTAWIENIA >= :DATE_FROM AND DATA_WYSTAWIENIA <= "
        ":DATE_TO AND IDENT_SPRZEDAWCY = :IDENT_SPRZEDAWCY ORDER BY DATA_WYSTAWIENIA, "
        "char_length(trim(NR_KSIEGA)), trim(NR_KSIEGA), char_length(trim(NR_FAKTURY)), "
        "trim(NR_FAKTURY);");
    const QVariantMap params{{QStringLiteral("DATE_FROM"), from},
                             {QStringLiteral("DATE_TO"), to},
                             {QStringLiteral("IDENT_SPRZEDAWCY"), issuer}};
    return DataAccessI::openQuery(TableIndexes::Ksiega, sql, params);
}

// An empty list succeeds without needing a connection. A number that matches no row deletes
// nothing and does not count as a failure.
bool LedgerRecord::removeEntries(const QStringList &numbers)
{
    if (numbers.isEmpty())
        return true;
    TFormDatabase *module = dataModule();
    if (!module || !module->isConnected()) {
        reportSideDocumentFailure(kClassName, QStringLiteral("remove"),
                                  QStringLiteral("Brak połączenia z bazą danych."));
        return false;
    }
    fb::Attachment &db = module->connection(0);
    try {
        fb::TransactionOptions options = fb::TransactionOptions::readCommitted(false);
        options.lockTimeout = 10;
        fb::Transaction tx(db, options);
        tx.start();
        // Prepared once and run again for each number; the single commit after the loop makes the
        // deletions take effect together.
        fb::Statement remove(db, tx, QStringLiteral("DELETE FROM KSIEGA WHERE NR_KSIEGA = ?"));
        for (const QString &number : numbers) {
            remove.bind(0, number);
            remove.execute();
        }
        tx.commit();
    } catch (const fb::Error &e) {
        reportSideDocumentFailure(kClassName, QStringLiteral("remove"), e);
        return false;
    }
    return true;
}

// The caller may pass null for `reason`, so the explanation is collected in a local text first.
bool LedgerRecord::readAmount(const QString &text, qint64 *grosze, QString *reason)
{
    QString why;
    if (readAmountInGrosze(text, grosze, &why))
        return true;
    if (reason)
        *reason = why + QStringLiteral(" Wpis nie został zapisany.");
    return false;
}
