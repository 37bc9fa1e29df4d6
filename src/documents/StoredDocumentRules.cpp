/*
 * Decides whether a stored document counts as known to KSeF or corrected, and keeps its payment
 * fields in step with its vouchers and corrections. The database functions work in the caller's
 * transaction and leave the commit to it. A caller can take the state with readPaidState before
 * its change and pass it to recomputePaidState afterwards, which locks and reads the row again,
 * sums the vouchers and writes the result. The amounts come from SQL pieces that AmountOwed builds
 * for the row's alias. The functions at the end only word the refusals.
 */
#include "StoredDocumentRules.h"

#include "MainDocument.h"

#include <AmountOwed.h>
#include <Statement.h>
#include <Transaction.h>

#include <algorithm>
#include <cmath>

bool isKnownToKsef(const QString &status, const QString &ksefNumber)
{
    // A KSeF number settles the question alone, whatever the status says.
    if (!ksefNumber.trimmed().isEmpty())
        return true;
    const QString s = status.trimmed();
    return s == QStringLiteral("Wysłano") || s == QStringLiteral("Oczekuje")
           || s == QStringLiteral("Przetwarzanie") || s == QStringLiteral("Przyjęto");
}

bool isKnownToKsef(const DocumentRow &row)
{
    // Without the status column the answer is false, and NUMER_KSEF is not looked at.
    if (!row.has(QStringLiteral("STATUS_KSEF")))
        return false;
    return isKnownToKsef(row.text(QStringLiteral("STATUS_KSEF")),
                         row.text(QStringLiteral("NUMER_KSEF")));
}

bool lockStoredDocument(fb::Attachment &db, fb::Transaction &tx, const QString &table,
                        const QString &keyColumn, const QString &number)
{
    // Names of tables and columns cannot be bound as parameters, so they are joined into the text
    // and have to be names the program chooses; only the number is bound.
    fb::Statement lock(db, tx,
                       QStringLiteral("SELECT ") + keyColumn + QStringLiteral(" FROM ") + table
                           + QStringLiteral(" WHERE ") + keyColumn
                           + QStringLiteral(" = ? WITH LOCK"));
    lock.bind(0, number);
    auto cursor = lock.openCursor();
    // Firebird locks the row of a WITH LOCK select as it is fetched, so this fetch takes the lock.
    // Closing the cursor does not give it up; it lasts until the transaction ends.
    const bool found = cursor->fetch();
    cursor->close();
    return found;
}

QString storedCorrectionOf(fb::Attachment &db, fb::Transaction &tx, const QString &table,
                           const QString &number)
{
    QString corrections;
    if (table == QLatin1String("FAKTURY") || table == QLatin1String("FAKTURY_ZAL")
        || table == QLatin1String("INVOICE_ADVANCE"))
        corrections = QStringLiteral("FAKTURY_KORYG");
    else if (table == QLatin1String("ZAKUPOWE"))
        corrections = QStringLiteral("FAKTURY_KORYG_RR");
    else
        return QString();
    // The earliest issue date comes first and the correction's number breaks a tie, so repeated
    // calls name the same correction.
    fb::Statement select(db, tx,
                         QStringLiteral("SELECT FIRST 1 NR_F_KORYG FROM ") + corrections
                             + QStringLiteral(" WHERE NR_FAKTURY = ? ORDER BY DATA_WYST, "
                                              "NR_F_KORYG"));
    select.bind(0, number.trimmed());
    auto cursor = select.openCursor();
    QString correction;
    if (cursor->fetch())
        correction = cursor->value(0).toString().trimmed();
    cursor->close();
    return correction;
}

namespace {

// Amounts are NUMERIC(18,4): anything closer than half the last place is the same amount.
constexpr double AmountTolerance = 0.00005;
// The alias of the document's row in the statements built from AmountOwed.
const QString Alias = QStringLiteral("D");

} // namespace

// The tolerance absorbs the rounding of doubles: with 100 left, 99.99996 covers it, while 99.9999,
// one last place short, does not.
bool vouchersCover(double paidByVouchers, double left)
{
    return paidByVouchers + AmountTolerance >= left;
}

// With 100 left, a correction of -20 and vouchers paying 80, the mark counts as the program's,
// since 80 covers 80. With neither vouchers nor corrections the result is false even if nothing is
// left. Corrections that are unset count as 0 here, so recomputePaidState fills them in before it
// asks.
bool paidByVouchers(const VoucherPaidState &state)
{
    const double corrections = state.corrections.value_or(0);
    return state.paid
           && (state.paidByVouchers > AmountTolerance || std::fabs(corrections) > AmountTolerance)
           && vouchersCover(state.paidByVouchers, state.left + corrections);
}

// The kind does not follow the table's name: ZAL leads to INVOICE_ADVANCE, while T and ZAL_KSEF
// lead to FAKTURY_ZAL. An empty or other kind falls through to FAKTURY.
QString correctedDocumentTable(const QString &correctionKind)
{
    const QString kind = correctionKind.trimmed();
    if (kind == QLatin1String("ZAL"))
        return QStringLiteral("INVOICE_ADVANCE");
    if (kind == QLatin1String("T") || kind == QLatin1String("ZAL_KSEF"))
        return QStringLiteral("FAKTURY_ZAL");
    return QStringLiteral("FAKTURY");
}

std::optional<VoucherPaidState> readPaidState(fb::Attachment &db, fb::Transaction &tx,
                                              const QString &table, const QString &number)
{
    // WPLACONO_KP is read only from FAKTURY; for other tables a literal 0 takes its place, so the
    // column positions below stay the same.
    const bool vouchers = table == QLatin1String("FAKTURY");
    // The row is held first, so the vouchers and corrections read below are the ones its
    // change sees, and every writer of them meets here: a save of the document, a voucher and
    // a correction each hold this row, so the last one to commit reads what the others wrote.
    VoucherPaidState state;
    {
        fb::Statement lock(
            db, tx,
            QStringLiteral("SELECT ")
                + (vouchers ? QStringLiteral("COALESCE(") + Alias + QStringLiteral(".WPLACONO_KP, 0)")
                            : QStringLiteral("0"))
                // What a paid mark set by hand covers counts as paid at issue.
                + QStringLiteral(", ") + AmountOwed::leftAtIssue(table, Alias)
                + QStringLiteral(", ") + Alias + QStringLiteral(".ZAPLACONA FROM ") + table
                + QLatin1Char(' ') + Alias + QLatin1Char(' ') + QStringLiteral("WHERE ") + Alias
                + QStringLiteral(".NR_FAKTURY = ? WITH LOCK"));
        lock.bind(0, number);
        auto cursor = lock.openCursor();
        if (!cursor->fetch()) {
            cursor->close();
            return std::nullopt;
        }
        state.paidByVouchers = cursor->value(0).toDouble();
        state.left = cursor->value(1).toDouble();
        // 0 stands for paid, and a NULL would also convert to 0, so NULL has to be ruled out
        // first.
        state.paid = !cursor->isNull(2) && cursor->value(2).toInt() == 0;
        cursor->close();
    }
    // A second statement, run only once the row is held. Its WHERE spells the alias as D, as later
    // statements do, so Alias cannot be changed alone.
    fb::Statement select(db, tx,
                         QStringLiteral("SELECT ") + AmountOwed::correctionsGross(table, Alias)
                             + QStringLiteral(" FROM ") + table + QLatin1Char(' ') + Alias
                             + QStringLiteral(" WHERE D.NR_FAKTURY = ?"));
    select.bind(0, number);
    auto cursor = select.openCursor();
    state.corrections = cursor->fetch() ? cursor->value(0).toDouble() : 0.0;
    cursor->close();
    return state;
}

// Works in three steps: lock and read the row, judge from the sums whether the mark is to be set,
// taken back or left, then write. The new state decides whether the document is settled; the state
// before the change decides whether an existing mark may be taken back.
bool recomputePaidState(fb::Attachment &db, fb::Transaction &tx, const QString &table,
                        const QString &number, const std::optional<VoucherPaidState> &before,
                        bool *paidNow)
{
    const bool vouchers = table == QLatin1String("FAKTURY");
    const QString alias = Alias;
    const std::optional<VoucherPaidState> read = readPaidState(db, tx, table, number);
    // Returns before anything is written, and paidNow keeps the value the caller gave it.
    if (!read)
        return false;
    VoucherPaidState now = *read;
    const double corrections = now.corrections.value_or(0);
    double sum = 0;
    if (vouchers) {
        fb::Statement select(db, tx,
                             QStringLiteral("SELECT ") + AmountOwed::vouchersSum(table, alias)
                                 + QStringLiteral(" FROM ") + table + QLatin1Char(' ') + alias
                                 + QStringLiteral(" WHERE D.NR_FAKTURY = ?"));
        select.bind(0, number);
        auto cursor = select.openCursor();
        if (cursor->fetch())
            sum = cursor->value(0).toDouble();
        cursor->close();
    }
    // The state before the change is what tells whose mark it was: once a voucher is deleted, the
    // current sums alone may no longer show that it had paid the document.
    VoucherPaidState judged = before ? *before : now;
    if (!judged.corrections)
        judged.corrections = corrections;
    // Corrections carry their sign: 100 left and a correction of -30 leave 70 to pay, so vouchers
    // of 50 do not settle it.
    const double left = now.left + corrections;
    // Corrections beyond the amount left make it negative; the inner limit then keeps the part at
    // 0. With 100 left and -120 corrected, the part 0 covers -20 and the document is settled.
    const double part = std::min(sum, std::max(left, 0.0));
    // A document whose own amount left is nothing was paid in full when it was issued: what a
    // correction adds to it is owed, and once no correction adds anything it is paid again.
    const bool paidAtIssue = now.left <= AmountTolerance;
    // Catches the removal of the last correction. Suppose nothing was left at issue and a
    // correction had added 50: once it is gone, vouchers and corrections are both 0, and only this
    // earlier state lets the document be marked paid again.
    const bool correctedBefore = std::fabs(judged.corrections.value_or(0)) > AmountTolerance;
    // Covering alone is not enough: a document with nothing left and no vouchers or corrections
    // would otherwise be marked paid although nothing had settled it.
    const bool settled = vouchersCover(part, left)
                         && (sum > AmountTolerance || std::fabs(corrections) > AmountTolerance
                             || (paidAtIssue && correctedBefore));
    // NULL leaves the mark as it is.
    QVariant newMark;
    // The order matters: a settled document is marked 0, paid, whoever set the mark before.
    // Otherwise a mark is taken back with 1 if vouchers or corrections had earned it, or if a
    // correction now adds to a document paid at issue. In the remaining cases, such as a mark set
    // by hand with an amount still left, it stays NULL.
    if (settled)
        newMark = 0;
    else if (now.paid && paidByVouchers(judged))
        newMark = 1;
    else if (now.paid && paidAtIssue && left - part > AmountTolerance)
        newMark = 1;
    if (vouchers) {
        // Runs even when the mark stays, because the vouchers' part may have changed; COALESCE
        // then keeps the stored mark.
        fb::Statement update(db, tx,
                             QStringLiteral("UPDATE FAKTURY D SET WPLACONO_KP = ")
                                 + AmountOwed::vouchersPartDue(table, alias)
                                 + QStringLiteral(", ZAPLACONA = COALESCE(?, ZAPLACONA) WHERE "
                                                  "D.NR_FAKTURY = ?"));
        update.bind(0, newMark);
        update.bind(1, number);
        update.execute();
    } else if (!newMark.isNull()) {
        fb::Statement update(db, tx,
                             QStringLiteral("UPDATE ") + table
                                 + QStringLiteral(" SET ZAPLACONA = ? WHERE NR_FAKTURY = ?"));
        update.bind(0, newMark);
        update.bind(1, number);
        update.execute();
    }
    // Without a new mark the row still has the one read under the lock.
    if (paidNow)
        *paidNow = newMark.isNull() ? now.paid : newMark.toInt() == 0;
    return true;
}

void recordHandPaidMark(fb::Attachment &db, fb::Transaction &tx, const QString &table,
                        const QString &number)
{
    const QString assignment = AmountOwed::handMarkAssignment(table, Alias);
    if (assignment.isEmpty())
        return;
    // The assignment was built for the alias, so the updated table has to carry it too.
    fb::Statement update(db, tx,
                         QStringLiteral("UPDATE ") + table + QLatin1Char(' ') + Alias
                             + QStringLiteral(" SET ") + assignment
                             + QStringLiteral(" WHERE D.NR_FAKTURY = ?"));
    update.bind(0, number);
    update.execute();
}

bool recomputeVoucherPayments(fb::Attachment &db, fb::Transaction &tx, const QString &invoice,
                              const std::optional<VoucherPaidState> &before, bool *paidNow)
{
    return recomputePaidState(db, tx, QStringLiteral("FAKTURY"), invoice, before, paidNow);
}

QString ksefKnownReplaceText(const QString &number, const QString &status)
{
    // A document can be known by its KSeF number alone; a blank status is then shown as accepted.
    const QString shown
        = status.trimmed().isEmpty() ? QStringLiteral("Przyjęto") : status.trimmed();
    // Both values go into one arg call, so a %2 inside the document's number is not taken for a
    // placeholder.
    return QStringLiteral("Dokument \"%1\" jest znany KSeF (status \"%2\"). Takiego dokumentu nie "
                          "można zastąpić ani zmienić, można go tylko skorygować. Dokument nie "
                          "został zapisany.")
        .arg(number.trimmed(), shown);
}

QString deletedMeanwhileText(const QString &number)
{
    return QStringLiteral("Dokument \"%1\" został w tym czasie usunięty (lub przenumerowany) na "
                          "innym stanowisku. Dokument nie został zapisany.")
        .arg(number.trimmed());
}

QString changedMeanwhileText(const QString &number)
{
    return QStringLiteral("Dokument \"%1\" został w tym czasie zmieniony na innym stanowisku. "
                          "Dokument nie został zapisany; wczytaj go ponownie i wprowadź zmiany.")
        .arg(number.trimmed());
}

QString correctedResaveText(const QString &number, const QString &correction)
{
    return QStringLiteral("Dokument \"%1\" został skorygowany korektą \"%2\". Skorygowanego "
                          "dokumentu nie można zapisać ponownie, bo zmieniłyby się kwoty "
                          "korekty; zmianę wprowadź kolejną korektą. Dokument nie został "
                          "zapisany.")
        .arg(number.trimmed(), correction.trimmed());
}

QString namedDocumentDeletedText(const QString &number)
{
    return QStringLiteral("Dokument \"%1\" został w tym czasie usunięty. Dokument nie został "
                          "zapisany.")
        .arg(number.trimmed());
}
