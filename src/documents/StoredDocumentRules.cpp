#include "StoredDocumentRules.h"

#include "MainDocument.h"

#include <Statement.h>
#include <Transaction.h>

#include <algorithm>

bool isKnownToKsef(const QString &status, const QString &ksefNumber)
{
    if (!ksefNumber.trimmed().isEmpty())
        return true;
    const QString s = status.trimmed();
    return s == QStringLiteral("Wysłano") || s == QStringLiteral("Oczekuje")
           || s == QStringLiteral("Przetwarzanie") || s == QStringLiteral("Przyjęto");
}

bool isKnownToKsef(const DocumentRow &row)
{
    if (!row.has(QStringLiteral("STATUS_KSEF")))
        return false;
    return isKnownToKsef(row.text(QStringLiteral("STATUS_KSEF")),
                         row.text(QStringLiteral("NUMER_KSEF")));
}

bool lockStoredDocument(fb::Attachment &db, fb::Transaction &tx, const QString &table,
                        const QString &keyColumn, const QString &number)
{
    fb::Statement lock(db, tx,
                       QStringLiteral("SELECT ") + keyColumn + QStringLiteral(" FROM ") + table
                           + QStringLiteral(" WHERE ") + keyColumn
                           + QStringLiteral(" = ? WITH LOCK"));
    lock.bind(0, number);
    auto cursor = lock.openCursor();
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

} // namespace

bool vouchersCover(double paidByVouchers, double left)
{
    return paidByVouchers + AmountTolerance >= left;
}

bool paidByVouchers(const VoucherPaidState &state)
{
    return state.paid && state.paidByVouchers > AmountTolerance
           && vouchersCover(state.paidByVouchers, state.left);
}

bool recomputeVoucherPayments(fb::Attachment &db, fb::Transaction &tx, const QString &invoice,
                              bool markWhenCovered, const std::optional<VoucherPaidState> &before,
                              bool *paidNow)
{
    // The row is held first, so the vouchers summed below are the ones its change sees.
    VoucherPaidState now;
    {
        fb::Statement lock(
            db, tx,
            QStringLiteral("SELECT COALESCE(WPLACONO_KP, 0), COALESCE(POZOSTALO, 0), "
                           "ZAPLACONA FROM FAKTURY WHERE NR_FAKTURY = ? WITH LOCK"));
        lock.bind(0, invoice);
        auto cursor = lock.openCursor();
        if (!cursor->fetch()) {
            cursor->close();
            return false;
        }
        now.paidByVouchers = cursor->value(0).toDouble();
        now.left = cursor->value(1).toDouble();
        now.paid = !cursor->isNull(2) && cursor->value(2).toInt() == 0;
        cursor->close();
    }
    double sum = 0;
    {
        fb::Statement select(db, tx,
                             QStringLiteral("SELECT COALESCE(SUM(KWOTA), 0) FROM KP WHERE "
                                            "FAKTURA = ?"));
        select.bind(0, invoice);
        auto cursor = select.openCursor();
        if (cursor->fetch())
            sum = cursor->value(0).toDouble();
        cursor->close();
    }
    const VoucherPaidState judged = before ? *before : now;
    const bool covered = vouchersCover(std::min(sum, now.left), now.left);
    // NULL leaves the mark as it is.
    QVariant newMark;
    if (now.paid && paidByVouchers(judged) && !covered)
        newMark = 1;
    else if (markWhenCovered && covered)
        newMark = 0;
    fb::Statement update(db, tx,
                         QStringLiteral("UPDATE FAKTURY SET WPLACONO_KP = MINVALUE(COALESCE(("
                                        "SELECT SUM(KWOTA) FROM KP WHERE FAKTURA = ?), 0), "
                                        "COALESCE(POZOSTALO, 0)), ZAPLACONA = COALESCE(?, "
                                        "ZAPLACONA) WHERE NR_FAKTURY = ?"));
    update.bind(0, invoice);
    update.bind(1, newMark);
    update.bind(2, invoice);
    update.execute();
    if (paidNow)
        *paidNow = newMark.isNull() ? now.paid : newMark.toInt() == 0;
    return true;
}

QString ksefKnownReplaceText(const QString &number, const QString &status)
{
    const QString shown
        = status.trimmed().isEmpty() ? QStringLiteral("Przyjęto") : status.trimmed();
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
