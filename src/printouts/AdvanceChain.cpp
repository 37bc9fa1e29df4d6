/*
 * Follows advance invoices backwards through INVOICE_ADVANCE, one stored row at a time, and turns
 * the result into sorted rows, a matching SQL query or a message about a break. The walk opens its
 * own read-only transaction and fills the chain object, which the other functions then only read.
 * Currency conversion is applied to rows already collected, so it needs no further database
 * access.
 */
#include "AdvanceChain.h"

#include <Attachment.h>
#include <FbError.h>
#include <ILogging.h>
#include <MessageBox.h>
#include <Statement.h>
#include <TFormDatabase.h>
#include <Transaction.h>

#include <QSet>

#include <algorithm>
#include <optional>

namespace {

QString trimmedText(const QVariant &value)
{
    return value.toString().trimmed();
}

// Binds the number and copies the first matching row, or returns nullopt when there is none. The
// column indexes follow the SELECT list in walk, so the two must change together.
std::optional<AdvanceChainRow> readRow(fb::Statement &select, const QString &number)
{
    select.bind(0, number);
    auto cursor = select.openCursor();
    if (!cursor->fetch())
        return std::nullopt;
    AdvanceChainRow row;
    row.number = trimmedText(cursor->value(0));
    row.previous = trimmedText(cursor->value(1));
    row.main = trimmedText(cursor->value(2));
    const QVariant date = cursor->value(3);
    row.issueDate
        = date.typeId() == QMetaType::QDateTime ? date.toDateTime().date() : date.toDate();
    row.net = cursor->value(4).toDouble();
    row.vat = cursor->value(5).toDouble();
    row.gross = cursor->value(6).toDouble();
    row.currency = trimmedText(cursor->value(7));
    const double rate = cursor->value(8).toDouble();
    // A missing, zero or negative rate becomes 1, so multiplying by it leaves the amounts
    // unchanged.
    row.rate = rate > 0 ? rate : 1.0;
    row.grossBasis = trimmedText(cursor->value(9)) == QLatin1String("brutto");
    // walk binds this same statement again for the next predecessor, so the cursor is closed once
    // the row is copied.
    cursor->close();
    return row;
}

// A currency as a code: the złoty is stored as "zł", "PLN" or nothing.
QString currencyCode(const QString &stored)
{
    const QString code = stored.trimmed().toUpper();
    // Upper-casing turns "zł" into "ZŁ", so one comparison covers both spellings.
    if (code.isEmpty() || code == QLatin1String("PLN") || code == QStringLiteral("ZŁ"))
        return QStringLiteral("PLN");
    return code;
}

double grosz(double value)
{
    return roundHalfUp(value, 2);
}

} // namespace

AdvanceChainRow advanceRowInCurrency(const AdvanceChainRow &row, const QString &currency,
                                     double rate)
{
    const QString target = currencyCode(currency);
    // Codes are compared, not stored texts, so "zł" and "PLN" match; the row then keeps its own
    // rate and currency text.
    if (currencyCode(row.currency) == target)
        return row;
    AdvanceChainRow converted = row;
    converted.net = grosz(row.net * row.rate);
    converted.vat = grosz(row.vat * row.rate);
    // Priced from gross, the gross is rounded on its own and may differ from net plus VAT by a
    // grosz.
    converted.gross = row.grossBasis ? grosz(row.gross * row.rate) : converted.net + converted.vat;
    // Net 100.00 and VAT 23.00 at rate 4.30 give 430.00, 98.90 and 528.90 in złoty; for a foreign
    // target at rate 5 they become 86.00, 19.78 and 105.78. Without a positive rate this step is
    // skipped and the złoty amounts stay.
    if (target != QLatin1String("PLN") && rate > 0) {
        converted.net = grosz(converted.net / rate);
        converted.vat = grosz(converted.vat / rate);
        converted.gross = grosz(converted.gross / rate);
    }
    converted.currency = currency;
    converted.rate = rate;
    return converted;
}

AdvanceChain AdvanceChain::walk(const QString &number)
{
    AdvanceChain chain;
    const QString start = number.trimmed();
    TFormDatabase *module = dataModule();
    if (start.isEmpty() || !module || !module->isConnected())
        return chain;
    try {
        fb::Attachment &db = module->connection(0);
        fb::TransactionOptions options = fb::TransactionOptions::readCommitted(true);
        options.readOnly = true;
        fb::Transaction tx(db, options);
        tx.start();
        fb::Statement select(
            db, tx,
            QStringLiteral(
                "SELECT NR_FAKTURY, NR_POPRZEDNI, NR_GLOWNY, DATA_WYST, "
                "NETTO, WARTOSCVAT, BRUTTO, WALUTA, KURS, LICZOD FROM INVOICE_ADVANCE WHERE "
                "NR_FAKTURY = ?"));
        std::optional<AdvanceChainRow> row = readRow(select, start);
        if (!row) {
            tx.commit();
            return chain;
        }
        QSet<QString> seen;
        // The chain's first advance as the rows name it; the first row that names one decides.
        QString chainMain;
        // Start is assumed from here on; each break below overwrites it and records both numbers.
        chain.m_end = End::Start;
        while (row) {
            seen.insert(row->number);
            // An advance with an empty main leaves the choice to the next older row that has one.
            if (chainMain.isEmpty())
                chainMain = row->main;
            chain.m_rows << *row;
            const QString previous = row->previous;
            // A row naming itself as its predecessor counts as the first advance, not as a cycle.
            if (previous.isEmpty() || previous == row->number)
                break;
            // Checked before the next read: if A continues B and B continues A, the walk stops at
            // B with both rows kept, instead of looping forever.
            if (seen.contains(previous)) {
                chain.m_end = End::Cycle;
                chain.m_brokenAt = previous;
                chain.m_brokenFrom = row->number;
                break;
            }
            std::optional<AdvanceChainRow> before = readRow(select, previous);
            if (!before) {
                chain.m_end = End::Missing;
                chain.m_brokenAt = previous;
                chain.m_brokenFrom = row->number;
                break;
            }
            // An empty main on either side cannot prove a different chain, so the walk goes on.
            // The foreign row is not added to the chain.
            if (!chainMain.isEmpty() && !before->main.isEmpty() && before->main != chainMain) {
                chain.m_end = End::OtherChain;
                chain.m_brokenAt = previous;
                chain.m_brokenFrom = row->number;
                break;
            }
            row = before;
        }
        tx.commit();
    } catch (const fb::Error &e) {
        getLogging()->error(QStringLiteral("AdvanceChain::walk ") + e.message());
        // Rows read before the error are dropped, so callers get the same result as for a number
        // that is not stored, never a partial chain.
        return AdvanceChain();
    }
    return chain;
}

QString AdvanceChain::brokenText() const
{
    switch (m_end) {
    case End::Missing:
        // The two-argument form of arg fills both places in one pass, so a percent sign inside an
        // invoice number is not taken for a placeholder.
        return QStringLiteral("Łańcuch faktur zaliczkowych jest przerwany: faktura \"%1\" "
                              "kontynuuje fakturę \"%2\", której nie ma w bazie.")
            .arg(m_brokenFrom, m_brokenAt);
    case End::OtherChain:
        return QStringLiteral("Łańcuch faktur zaliczkowych jest przerwany: faktura \"%1\" "
                              "kontynuuje fakturę \"%2\", ale pod tym numerem zapisana jest "
                              "faktura zaliczkowa innego łańcucha.")
            .arg(m_brokenFrom, m_brokenAt);
    case End::Cycle:
        return QStringLiteral("Łańcuch faktur zaliczkowych jest uszkodzony: faktura \"%1\" "
                              "kontynuuje fakturę \"%2\", która należy już do tego łańcucha.")
            .arg(m_brokenFrom, m_brokenAt);
    case End::NotStored:
    case End::Start:
        break;
    }
    return QString();
}

void AdvanceChain::reportBreak(const QString &operation, bool showUser) const
{
    if (!isBroken())
        return;
    const QString text = brokenText();
    getLogging()->error(operation + QLatin1Char(' ') + text);
    if (showUser)
        showMessageBox(mtWarning, text);
}

QList<AdvanceChainRow> advanceHistoryRows(const AdvanceChain &chain, bool negate,
                                          const QString &currency, double rate)
{
    // Sorting comes first and stays valid, because conversion changes neither dates nor numbers.
    QList<AdvanceChainRow> rows = advanceHistoryRows(chain, negate);
    for (AdvanceChainRow &row : rows)
        row = advanceRowInCurrency(row, currency, rate);
    return rows;
}

QList<AdvanceChainRow> advanceHistoryRows(const AdvanceChain &chain, bool negate)
{
    QList<AdvanceChainRow> rows = chain.rows();
    if (negate) {
        for (AdvanceChainRow &row : rows) {
            row.net = -row.net;
            row.vat = -row.vat;
            row.gross = -row.gross;
        }
    }
    // Shorter numbers go first within a day, so "9/2024" precedes "10/2024", which plain text
    // order would reverse. The query's ORDER BY uses the same keys; keep them in step.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const AdvanceChainRow &a, const AdvanceChainRow &b) {
                         if (a.issueDate != b.issueDate)
                             return a.issueDate < b.issueDate;
                         if (a.number.size() != b.number.size())
                             return a.number.size() < b.number.size();
                         return a.number < b.number;
                     });
    return rows;
}

SqlFragment advanceHistoryQuery(const AdvanceChain &chain, bool negate)
{
    SqlFragment query;
    // The sign is one of two fixed literals, so only the numbers need binding.
    const QString m = negate ? QStringLiteral("-1") : QStringLiteral("1");
    QStringList marks;
    for (const AdvanceChainRow &row : chain.rows()) {
        marks << QStringLiteral("?");
        query.values << row.number;
    }
    // SQL does not accept an empty IN list, so one placeholder with a null string stands in.
    if (marks.isEmpty()) {
        marks << QStringLiteral("?");
        query.values << QString();
    }
    query.text = QStringLiteral("SELECT NR_FAKTURY, DATA_WYST, NETTO * ") + m
                 + QStringLiteral(" AS NETTO, WARTOSCVAT * ") + m
                 + QStringLiteral(" AS WARTOSCVAT, BRUTTO * ") + m
                 + QStringLiteral(" AS BRUTTO FROM INVOICE_ADVANCE WHERE NR_FAKTURY IN (")
                 + marks.join(QStringLiteral(", "))
                 + QStringLiteral(") ORDER BY DATA_WYST, char_length(trim(NR_FAKTURY)), "
                                  "NR_FAKTURY");
    return query;
}
