#include "LedgerRecord.h"

#include "SideDocumentStore.h"

#include <Attachment.h>
#include <Converter.h>
#include <DataAccess.h>
#include <FbError.h>
#include <ILogging.h>
#include <Statement.h>
#include <TFormDatabase.h>
#include <TableIndex.h>
#include <Transaction.h>
#include <Weakmethods.h>

#include <QRegularExpression>

#include <cmath>

namespace {

const QString kClassName = QStringLiteral("LedgerRecord");

// KWOTA is Numeric(18,4): fourteen digits before the decimal comma.
constexpr double kLargestAmount = 99999999999999.99;

} // namespace

LedgerRecord::LedgerRecord()
    : m_issueDate(currentDate())
{
}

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

bool LedgerRecord::post()
{
    SideDocumentSave save;
    save.className = kClassName;
    save.table = QStringLiteral("KSIEGA");
    save.keyColumn = QStringLiteral("NR_KSIEGA");
    save.number = m_number.trimmed();
    save.proposedNumber = m_proposedNumber;
    save.numberWidth = 25;
    save.kind.type = 19;
    save.date = m_issueDate;
    save.vendorIdent = m_vendorId.trimmed();
    save.purchaserIdent = m_purchaserId.trimmed();
    save.ownerSql = QStringLiteral("SELECT ID_SPRZEDAWCY FROM KSIEGA WHERE NR_KSIEGA = ?");
    save.replaceQuestion = 7;
    save.countAlways = true;
    save.foreignOwnerText = QStringLiteral(
        "Wpis numer \"%1\" należy do księgi sprzedawcy \"%2\". Numer wpisu jest wspólny dla "
        "wszystkich sprzedawców, więc nie można go zastąpić; zmień numer. Wpis nie został "
        "zapisany.");
    save.texts = {{QStringLiteral("Numer dokumentu"), m_documentNumber, 30},
                  {QStringLiteral("Zdarzenie gospodarcze"), m_economicEvent, 50},
                  {QStringLiteral("Kol."), m_column, 2}};
    save.columns = {{QStringLiteral("NR_KSIEGA"), save.number},
                    {QStringLiteral("ID_SPRZEDAWCY"), save.vendorIdent},
                    {QStringLiteral("ID_KONTRAHENTA"), save.purchaserIdent},
                    {QStringLiteral("NR_DOKUMENTU"), m_documentNumber.trimmed()},
                    {QStringLiteral("KWOTA"), m_amount},
                    {QStringLiteral("DATA_WYST"), m_issueDate},
                    {QStringLiteral("ZDARZENIE"), m_economicEvent.trimmed()},
                    {QStringLiteral("KOL"), m_column.trimmed()}};
    if (!std::isfinite(m_amount) || std::abs(m_amount) > kLargestAmount) {
        reportSideDocumentFailure(kClassName, QStringLiteral("post"),
                                  QStringLiteral("Kwota jest za duża dla księgi."));
        return false;
    }
    QString saved;
    if (saveSideDocument(save, true, &saved) != SideDocumentSaveResult::Saved)
        return false;
    m_number = saved;
    // The ledger tab refreshes its list after every save, staying on its row; reopening the
    // list here as well read the whole period twice per entry.
    return true;
}

bool LedgerRecord::load(const QString &number)
{
    TFormDatabase *module = dataModule();
    if (number.trimmed().isEmpty() || !module || !module->isConnected())
        return false;
    fb::Attachment &db = module->connection(0);
    try {
        fb::TransactionOptions options = fb::TransactionOptions::readCommitted(true);
        options.readOnly = true;
        fb::Transaction tx(db, options);
        tx.start();
        fb::Statement select(db, tx,
                             QStringLiteral("SELECT NR_KSIEGA, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                                            "NR_DOKUMENTU, KWOTA, DATA_WYST, ZDARZENIE, KOL FROM "
                                            "KSIEGA WHERE NR_KSIEGA = ?"));
        select.bind(0, number);
        auto cursor = select.openCursor();
        if (!cursor->fetch())
            return false;
        m_number = cursor->value(0).toString().trimmed();
        m_vendorId = cursor->value(1).toString().trimmed();
        m_purchaserId = cursor->value(2).toString().trimmed();
        m_documentNumber = cursor->value(3).toString().trimmed();
        m_amount = cursor->value(4).toDouble();
        m_issueDate = cursor->value(5).toDate();
        m_economicEvent = cursor->value(6).toString().trimmed();
        m_column = cursor->value(7).toString().trimmed();
        cursor->close();
        tx.commit();
        return true;
    } catch (const fb::Error &e) {
        getLogging()->error(QStringLiteral("LedgerRecord::load ") + e.message());
        return false;
    }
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
        fb::Statement remove(db, tx, QStringLiteral("DELETE FROM KSIEGA WHERE NR_KSIEGA = ?"));
        for (const QString &number : numbers) {
            remove.bind(0, number);
            remove.execute();
        }
        tx.commit();
    } catch (const fb::Error &e) {
        reportSideDocumentFailure(kClassName, QStringLiteral("remove"), e.message());
        return false;
    }
    return true;
}

bool LedgerRecord::readAmount(const QString &text, double *amount, QString *reason)
{
    // Digits with blanks or points between thousands, one decimal comma or point, a sign.
    static const QRegularExpression number(
        QStringLiteral("^[-+]?\\s*(\\d[\\d .]*)?([,.]\\d*)?$"));
    const QString trimmed = text.trimmed();
    const bool hasDigit = trimmed.contains(QRegularExpression(QStringLiteral("\\d")));
    if (trimmed.isEmpty() || !hasDigit || !number.match(trimmed).hasMatch()
        || trimmed.count(u',') > 1) {
        if (reason)
            *reason = QStringLiteral("Kwota \"%1\" nie jest liczbą. Wpis nie został zapisany.")
                          .arg(trimmed);
        return false;
    }
    const QString tooLong = QStringLiteral("Kwota \"%1\" ma więcej niż 14 cyfr przed "
                                           "przecinkiem. Wpis nie został zapisany.")
                                .arg(trimmed);
    // Counted before reading, so a long text never overflows the reading.
    if (trimmed.count(QRegularExpression(QStringLiteral("\\d"))) > 18) {
        if (reason)
            *reason = tooLong;
        return false;
    }
    if (normalizeAmountText(trimmed, 2) == QStringLiteral("0,00")
        && trimmed.contains(QRegularExpression(QStringLiteral("[1-9]")))) {
        if (reason)
            *reason = QStringLiteral("Kwota \"%1\" nie jest liczbą. Wpis nie został zapisany.")
                          .arg(trimmed);
        return false;
    }
    const double value = parseAmount(trimmed, 2);
    if (std::abs(value) > kLargestAmount) {
        if (reason)
            *reason = tooLong;
        return false;
    }
    *amount = value;
    return true;
}
