#include "HandPaidMark.h"

#include <AmountOwed.h>
#include <Attachment.h>
#include <FbError.h>
#include <ILogging.h>
#include <Statement.h>
#include <Transaction.h>

#include <cmath>

namespace HandPaidMark {

namespace {

// Amounts are NUMERIC(18,4): anything closer than half the last place is the same amount.
constexpr double AmountTolerance = 0.00005;
// A row another workstation is writing is waited for this long before the lock is retried.
constexpr int LockTimeoutSeconds = 10;
// The change is tried again after a lock conflict: the next try reads what the other
// workstation committed, and refuses when it changed a row.
constexpr int Attempts = 3;

const QString Alias = QStringLiteral("D");

bool sameAmount(const QVariant &stored, const QVariant &shown)
{
    if (stored.isNull() || shown.isNull())
        return stored.isNull() == shown.isNull();
    return std::fabs(stored.toDouble() - shown.toDouble()) < AmountTolerance;
}

struct StoredRow
{
    bool found = false;
    bool paid = false;
    QVariant gross;
    QVariant leftAtIssue;
    std::optional<double> covered;
    QVariant left;
};

// Holds the row and reads what the list shows of it.
StoredRow readHeld(fb::Attachment &db, fb::Transaction &tx, const QString &table,
                   const ShownRow &shown, bool handAmount)
{
    StoredRow row;
    QString columns = Alias + QStringLiteral(".ZAPLACONA, ") + Alias + QStringLiteral(".BRUTTO, ")
                      + Alias + QStringLiteral(".POZOSTALO");
    if (handAmount)
        columns += QStringLiteral(", ") + Alias + QLatin1Char('.')
                   + QString::fromLatin1(AmountOwed::HandMarkColumn);
    // Only the list's fields are compared; BRUTTO and POZOSTALO are read where the list has
    // them, and every list with a paid box reads them from its table.
    if (!shown.gross)
        columns.replace(Alias + QStringLiteral(".BRUTTO"), QStringLiteral("NULL"));
    if (!shown.leftAtIssue)
        columns.replace(Alias + QStringLiteral(".POZOSTALO"), QStringLiteral("NULL"));
    {
        fb::Statement lock(db, tx,
                           QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + table
                               + QLatin1Char(' ') + Alias + QStringLiteral(" WHERE ") + Alias
                               + QStringLiteral(".NR_FAKTURY = ? WITH LOCK"));
        lock.bind(0, shown.number);
        auto cursor = lock.openCursor();
        if (!cursor->fetch())
            return row;
        row.found = true;
        row.paid = !cursor->isNull(0) && cursor->value(0).toInt() == 0;
        row.gross = cursor->isNull(1) ? QVariant() : cursor->value(1);
        row.leftAtIssue = cursor->isNull(2) ? QVariant() : cursor->value(2);
        if (handAmount && !cursor->isNull(3))
            row.covered = cursor->value(3).toDouble();
        cursor->close();
    }
    // What is still to pay reads the corrections and vouchers too: a correction's or a
    // voucher's save holds this row before it commits, so none of them commits meanwhile.
    // A list of a table without an owed figure (pro-forma, purchases, orders) compares the
    // mark and the amounts it read only.
    if (!shown.left && !handAmount)
        return row;
    fb::Statement select(db, tx,
                         QStringLiteral("SELECT ") + AmountOwed::leftToPay(table, Alias)
                             + QStringLiteral(" FROM ") + table + QLatin1Char(' ') + Alias
                             + QStringLiteral(" WHERE ") + Alias
                             + QStringLiteral(".NR_FAKTURY = ?"));
    select.bind(0, shown.number);
    auto cursor = select.openCursor();
    if (cursor->fetch()) {
        row.left = cursor->isNull(0) ? QVariant(0.0) : cursor->value(0);
        cursor->close();
    }
    return row;
}

bool storedAsShown(const StoredRow &stored, const ShownRow &shown)
{
    if (!stored.found || stored.paid != shown.paid)
        return false;
    if (shown.left && !sameAmount(stored.left, *shown.left))
        return false;
    if (shown.gross && !sameAmount(stored.gross, *shown.gross))
        return false;
    if (shown.leftAtIssue && !sameAmount(stored.leftAtIssue, *shown.leftAtIssue))
        return false;
    return true;
}

} // namespace

Outcome apply(fb::Attachment &db, const QString &table, const QList<ShownRow> &rows, bool paid,
              const QHash<QString, Step> &justSet)
{
    const bool handAmount = AmountOwed::keepsHandMark(table);
    const QString column = QString::fromLatin1(AmountOwed::HandMarkColumn);
    Outcome outcome;
    for (int attempt = 1; attempt <= Attempts; ++attempt) {
        try {
            fb::TransactionOptions options = fb::TransactionOptions::readCommitted(false);
            options.lockTimeout = LockTimeoutSeconds;
            fb::Transaction tx(db, options);
            tx.start();
            QHash<QString, Step> steps;
            for (const ShownRow &shown : rows) {
                const StoredRow stored = readHeld(db, tx, table, shown, handAmount);
                if (!storedAsShown(stored, shown)) {
                    getLogging()->debug(
                        QStringLiteral("HandPaidMark::apply %1 %2 is no longer stored as the "
                                       "list read it: the paid mark is not changed")
                            .arg(table, shown.number));
                    outcome.kind = Outcome::Changed;
                    outcome.changedNumber = shown.number;
                    return outcome;
                }
                if (stored.paid == paid)
                    continue;
                QVariant covered;
                if (paid) {
                    // The mark covers, besides what earlier hand marks covered, what the list
                    // showed as still to pay (the same as stored, checked above).
                    Step step;
                    step.coveredBefore = stored.covered;
                    step.coveredAfter = stored.covered.value_or(0) + stored.left.toDouble();
                    steps.insert(shown.number, step);
                    covered = step.coveredAfter;
                } else {
                    const auto set = justSet.constFind(shown.number);
                    const bool asTickLeftIt = set != justSet.constEnd() && stored.covered
                                              && std::fabs(*stored.covered - set->coveredAfter)
                                                     < AmountTolerance;
                    if (asTickLeftIt && set->coveredBefore)
                        covered = *set->coveredBefore;
                }
                fb::Statement update(db, tx,
                                     QStringLiteral("UPDATE ") + table
                                         + QStringLiteral(" SET ZAPLACONA = ?")
                                         + (handAmount ? QStringLiteral(", ") + column
                                                             + QStringLiteral(" = ?")
                                                       : QString())
                                         + QStringLiteral(" WHERE NR_FAKTURY = ?"));
                int p = 0;
                update.bind(p++, paid ? 0 : 1);
                if (handAmount)
                    update.bind(p++, covered);
                update.bind(p, shown.number);
                update.execute();
            }
            tx.commit();
            outcome.kind = Outcome::Stored;
            outcome.steps = steps;
            return outcome;
        } catch (const fb::Error &e) {
            getLogging()->error(QStringLiteral("HandPaidMark::apply ") + table
                                + QStringLiteral(": ") + e.message());
            if (e.isLockConflict() && attempt < Attempts)
                continue;
            outcome.kind = Outcome::Failed;
            outcome.failure = saveFailureOf(e, db.databaseName());
            return outcome;
        }
    }
    return outcome;
}

} // namespace HandPaidMark
