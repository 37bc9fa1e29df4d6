/*
 * Finds corrections of older RR invoices stored in FAKTURY_KORYG_RR and moves each, header and
 * lines, to the tables of the sales corrections. The two INSERT statements are built once from the
 * columns both tables share, then run for each number found. A number already in use at the target
 * is left alone and reported through keptInPlace. Each move is committed by itself, so a failed
 * one is rolled back without undoing those before it.
 */
#include "OlderRrCorrectionMove.h"

#include "OlderRrCorrectionMark.h"
#include "UpgradeContext.h"

#include <ILogging.h>

#include <QStringList>

#include <exception>
#include <utility>

namespace OlderRrCorrectionMove {

namespace {

void logFailure(const QString &text)
{
    getLogging()->error(QStringLiteral("OlderRrCorrectionMove::moveMisfiled ") + text);
}

// The columns of from that to has too, in from's order.
QStringList sharedColumns(IUpgradeContext &db, const QString &from, const QString &to)
{
    // Names are trimmed on both sides before they are compared, so padding in the names read can't
    // make a shared column look missing.
    QStringList target;
    for (const QString &name : db.fieldNames(to))
        target << name.trimmed();
    QStringList shared;
    for (const QString &name : db.fieldNames(from)) {
        if (target.contains(name.trimmed()))
            shared << name.trimmed();
    }
    return shared;
}

// "INSERT INTO to (columns) SELECT columns FROM from WHERE NR_F_KORYG = ?", a column's value
// replaced where given.
QString copyStatement(const QString &from, const QString &to, const QStringList &columns,
                      const QList<std::pair<QString, QString>> &replaced)
{
    // The two lists run in parallel: a value at one position goes into the column at the same
    // position. For columns NR_F_KORYG and RODZAJ_KOR, replacing RODZAJ_KOR by 'F' and KOREKTA_RR
    // by 1 gives the names NR_F_KORYG,RODZAJ_KOR,KOREKTA_RR and the values NR_F_KORYG,'F',1.
    QStringList names = columns;
    QStringList values = columns;
    for (const auto &[column, value] : replaced) {
        const qsizetype at = names.indexOf(column);
        if (at >= 0) {
            // The value is put into the statement as SQL text, so a string has to bring its own
            // quotes, as "'F'" does.
            values[at] = value;
        } else {
            // A column the source table lacks is added at the end of both lists, which is how the
            // mark gets in when only the target has it.
            names << column;
            values << value;
        }
    }
    return QStringLiteral("INSERT INTO ") + to + QStringLiteral(" (") + names.join(u',')
           + QStringLiteral(") SELECT ") + values.join(u',') + QStringLiteral(" FROM ") + from
           + QStringLiteral(" WHERE NR_F_KORYG = ?");
}

// False means the query failed, and found is then left as it was. An empty result counts as 0,
// since value(0) of an empty list gives a default.
bool count(IUpgradeContext &db, const QString &sql, const QString &number, int &found)
{
    QList<QStringList> rows;
    if (!db.selectRows(sql, {number}, rows))
        return false;
    found = rows.value(0).value(0).toInt();
    return true;
}

} // namespace

bool moveMisfiled(IUpgradeContext &db, QStringList *keptInPlace)
{
    try {
        // A correction made from the purchase page of an RR invoice of the purchases is of
        // kind 'T'; one made from the sales page is 'F'. A number both tables of invoices
        // hold is told by that kind.
        QList<QStringList> found;
        if (!db.selectRows(
                QStringLiteral("SELECT K.NR_F_KORYG FROM FAKTURY_KORYG_RR K JOIN FAKTURY F ON "
                               "F.NR_FAKTURY = K.NR_FAKTURY WHERE ")
                    + OlderRrCorrectionMark::isOlderRrKind(QStringLiteral("F."))
                    + QStringLiteral(" AND (K.RODZAJ_KOR = 'F' OR NOT EXISTS (SELECT 1 FROM "
                                     "ZAKUPOWE Z WHERE Z.NR_FAKTURY = K.NR_FAKTURY))"),
                {}, found))
            return false;
        // The usual end of a run with nothing to move, reached before any column list is read.
        if (found.isEmpty())
            return true;
        const QStringList headerColumns = sharedColumns(db, QStringLiteral("FAKTURY_KORYG_RR"),
                                                        QStringLiteral("FAKTURY_KORYG"));
        const QStringList lineColumns = sharedColumns(db, QStringLiteral("WYST_POZYCJE_KORYG_RR"),
                                                      QStringLiteral("WYST_POZYCJE_KORYG"));
        QList<std::pair<QString, QString>> replaced{
            {QStringLiteral("RODZAJ_KOR"), QStringLiteral("'F'")}};
        // Comparing the table with itself simply gives all its column names, trimmed.
        const QStringList marked
            = sharedColumns(db, QStringLiteral("FAKTURY_KORYG"), QStringLiteral("FAKTURY_KORYG"));
        // The mark is set only where the column exists; naming a missing column would make every
        // header copy fail.
        if (marked.contains(QString::fromLatin1(OlderRrCorrectionMark::Column)))
            replaced.append(
                {QString::fromLatin1(OlderRrCorrectionMark::Column), QStringLiteral("1")});
        const QString copyHeader
            = copyStatement(QStringLiteral("FAKTURY_KORYG_RR"), QStringLiteral("FAKTURY_KORYG"),
                            headerColumns, replaced);
        const QString copyLines
            = copyStatement(QStringLiteral("WYST_POZYCJE_KORYG_RR"),
                            QStringLiteral("WYST_POZYCJE_KORYG"), lineColumns, {});
        bool allMoved = true;
        for (const QStringList &row : found) {
            const QString number = row.value(0);
            int taken = 0;
            int takenLines = 0;
            // The lines are counted as well as the header: lines stored under this number without
            // a header would otherwise mix with the copied ones.
            if (!count(db,
                       QStringLiteral("SELECT COUNT(*) FROM FAKTURY_KORYG WHERE NR_F_KORYG = ?"),
                       number, taken)
                || !count(
                    db,
                    QStringLiteral("SELECT COUNT(*) FROM WYST_POZYCJE_KORYG WHERE NR_F_KORYG = ?"),
                    number, takenLines)) {
                // Without both counts it is unknown whether the number is free, so this correction
                // is skipped and the run reports false, but the others are still tried.
                allMoved = false;
                continue;
            }
            if (taken > 0 || takenLines > 0) {
                // Moved, it would take another document's number; renumbered, it would no
                // longer be the document the farmer holds. The reports read it where it is.
                getLogging()->info(QStringLiteral("OlderRrCorrectionMove::moveMisfiled the "
                                                  "correction %1 of an older RR invoice stays "
                                                  "among the RR purchase corrections, read "
                                                  "there: a sales correction of the same "
                                                  "number is stored")
                                       .arg(number));
                // Staying in place is an expected outcome, not a failure: allMoved is untouched,
                // so the run can return true with numbers in this list.
                if (keptInPlace)
                    keptInPlace->append(number);
                continue;
            }
            // The chain stops at the first step that fails, so nothing is deleted unless both
            // copies succeeded, and nothing is committed unless both deletes did.
            const bool moved
                = db.useDynamic(copyHeader, false, true, {number})
                  && db.useDynamic(copyLines, false, true, {number})
                  && db.useDynamic(
                      QStringLiteral("DELETE FROM WYST_POZYCJE_KORYG_RR WHERE NR_F_KORYG = ?"),
                      false, true, {number})
                  && db.useDynamic(QStringLiteral("DELETE FROM FAKTURY_KORYG_RR WHERE "
                                                  "NR_F_KORYG = ?"),
                                   false, true, {number})
                  && db.commit();
            if (!moved) {
                // Takes back the steps that did succeed, such as a copied header whose lines
                // failed, before the next correction starts its own work.
                db.rollback();
                logFailure(QStringLiteral("the correction %1 of an older RR invoice could not "
                                          "be moved to the sales corrections; it stays as it "
                                          "was and the next start tries again")
                               .arg(number));
                allMoved = false;
            }
        }
        return allMoved;
    } catch (const std::exception &e) {
        // An exception ends the whole loop, unlike a failed step. Corrections committed before it
        // stay moved, and those not reached are found again by the next run.
        db.rollback();
        logFailure(QString::fromUtf8(e.what()));
        return false;
    }
}

} // namespace OlderRrCorrectionMove
