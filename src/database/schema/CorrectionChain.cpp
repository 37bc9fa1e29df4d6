/*
 * Builds the SQL text that orders the corrections of a document and finds the one just before a
 * given row. previousCorrectionNumber joins the other two pieces: the value condition filters the
 * candidates and the earlier condition keeps those before the outer row. Arguments are
 * concatenated unquoted, so they must be SQL expressions or names, not raw values.
 */
#include "CorrectionChain.h"

namespace CorrectionChain {

QString earlierCondition(const QString &earlierDate, const QString &earlierNumber,
                         const QString &laterDate, const QString &laterNumber)
{
    const QString earlierLength = QStringLiteral("CHAR_LENGTH(TRIM(") + earlierNumber
                                  + QStringLiteral("))");
    const QString laterLength = QStringLiteral("CHAR_LENGTH(TRIM(") + laterNumber
                                + QStringLiteral("))");
    // Two rows with the same date and trimmed number satisfy no branch, so a correction never
    // precedes itself. The outer parentheses keep the ORs together when a caller appends this with
    // AND.
    return QStringLiteral("(") + earlierDate + QStringLiteral(" < ") + laterDate
           + QStringLiteral(" OR (") + earlierDate + QStringLiteral(" = ") + laterDate
           + QStringLiteral(" AND (") + earlierLength + QStringLiteral(" < ") + laterLength
           + QStringLiteral(" OR (") + earlierLength + QStringLiteral(" = ") + laterLength
           + QStringLiteral(" AND TRIM(") + earlierNumber + QStringLiteral(") < TRIM(")
           + laterNumber + QStringLiteral(")))))");
}

QString valueCorrectionCondition(const QString &alias)
{
    // A NULL subtype counts as 2 and passes; a bare <> 1 would be unknown for NULL and drop the
    // row.
    return QStringLiteral("COALESCE(") + alias
           + QStringLiteral(".SUB_TYPE_OF_CORRECTION, 2) <> 1");
}

QString previousCorrectionNumber(const QString &alias, const QString &table)
{
    // The earlier corrections are found through the index over the corrected invoice's
    // number, which selects a handful of rows; "+ 0" keeps the engine off the date's index,
    // whose range would read the key of every correction issued before.
    const QString a = alias + QLatin1Char('.');
    const bool byKind = table != QLatin1String(RrPurchaseCorrections);
    // The sort repeats the keys of earlierCondition in descending order, so FIRST 1 is the nearest
    // predecessor; change both together.
    return QStringLiteral("(SELECT FIRST 1 PK_.NR_F_KORYG FROM ") + table
           + QStringLiteral(" PK_ WHERE PK_.NR_FAKTURY = ") + a + QStringLiteral("NR_FAKTURY AND ")
           + (byKind ? QStringLiteral("PK_.RODZAJ_KOR = ") + a + QStringLiteral("RODZAJ_KOR AND ")
                     : QString())
           + valueCorrectionCondition(QStringLiteral("PK_")) + QStringLiteral(" AND ")
           + earlierCondition(QStringLiteral("PK_.DATA_WYST + 0"), QStringLiteral("PK_.NR_F_KORYG"),
                              a + QStringLiteral("DATA_WYST"), a + QStringLiteral("NR_F_KORYG"))
           + QStringLiteral(" ORDER BY PK_.DATA_WYST DESC, CHAR_LENGTH(TRIM(PK_.NR_F_KORYG)) "
                            "DESC, TRIM(PK_.NR_F_KORYG) DESC)");
}

} // namespace CorrectionChain
