/*
 * Gives FAKTURY_KORYG its mark column, marks the rows that have none, indexes them, and builds the
 * SQL texts that test the kind of an invoice and the date of a marked row. ensure works in a fixed
 * order: column, reconnection, marks, index, since the later statements name the column. One list,
 * Kinds, feeds both the test in C++ and the condition in SQL, so the two agree on what an older RR
 * invoice is. Only a failure over the column ends ensure with false; later ones are logged and
 * passed over.
 */
#include "OlderRrCorrectionMark.h"

#include "ViewCreation.h"

#include <ILogging.h>

#include <QStringList>

namespace OlderRrCorrectionMark {

namespace {

// The constant false lets a caller log and give up in one return; the steps for marks and index
// ignore it and go on.
bool logFailure(const QString &what, const QString &message)
{
    getLogging()->error(QStringLiteral("OlderRrCorrectionMark::ensure ") + what
                        + QStringLiteral(": ") + message);
    return false;
}

} // namespace

bool isOlderRrType(int type)
{
    for (const int kind : Kinds) {
        if (type == kind)
            return true;
    }
    return false;
}

QString isOlderRrKind(const QString &prefix)
{
    QStringList kinds;
    for (const int kind : Kinds)
        kinds << prefix + QStringLiteral("RODZAJ = ") + QString::number(kind);
    // The brackets hold the OR together when a caller joins the text to other conditions with AND,
    // as the marking in ensure does.
    return QStringLiteral("(") + kinds.join(QStringLiteral(" OR ")) + QStringLiteral(")");
}

// With the mark NULL the comparison with 0 is unknown, so IIF takes its last branch. Marks 0, 1
// and NULL thus give NULL, the date and the date.
QString periodDate(const QString &prefix)
{
    // A row no save has marked yet (NULL) keeps its date: it may be an RR correction.
    return QStringLiteral("IIF(") + prefix + QString::fromLatin1(Column)
           + QStringLiteral(" = 0, NULL, ") + prefix + QStringLiteral("DATA_WYST)");
}

bool ensure(ISchemaExecutor &db)
{
    const QString column = QString::fromLatin1(Column);
    const QString index = QString::fromLatin1(Index);
    QString message;
    QStringList present;
    if (!db.selectTexts(QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                                       "WHERE RDB$RELATION_NAME = 'FAKTURY_KORYG' AND "
                                       "RDB$FIELD_NAME = ?"),
                        {column}, present, message))
        return logFailure(QStringLiteral("the columns of FAKTURY_KORYG could not be read"),
                          message);
    if (present.isEmpty()) {
        if (!db.execute(QStringLiteral("ALTER TABLE FAKTURY_KORYG ADD ") + column
                            + QStringLiteral(" SMALLINT"),
                        message))
            return logFailure(QStringLiteral("FAKTURY_KORYG got no column ") + column, message);
        if (!db.reconnect(message))
            return logFailure(QStringLiteral("the column ") + column
                                  + QStringLiteral(" could not be committed"),
                              message);
    }
    // The corrections stored before the column came (and any written by other means since)
    // are marked as a save marks them: by the kind of the invoice their NR_FAKTURY names.
    QStringList unmarked;
    // One row is enough to tell whether the UPDATE has work, so a start with every row marked
    // writes nothing. EXISTS yields true or false, never NULL: a correction of an invoice with
    // RODZAJ 9 gets 1, while one whose invoice is not stored gets 0 and is not looked at again, as
    // only NULL rows are taken.
    if (!db.selectTexts(QStringLiteral("SELECT FIRST 1 NR_F_KORYG FROM FAKTURY_KORYG WHERE ")
                            + column + QStringLiteral(" IS NULL"),
                        {}, unmarked, message)) {
        logFailure(QStringLiteral("the corrections not yet marked could not be read"), message);
    } else if (!unmarked.isEmpty()
               && !db.execute(QStringLiteral("UPDATE FAKTURY_KORYG K SET K.") + column
                                  + QStringLiteral(" = IIF(EXISTS(SELECT 1 FROM FAKTURY F WHERE "
                                                   "F.NR_FAKTURY = K.NR_FAKTURY AND ")
                                  + isOlderRrKind(QStringLiteral("F."))
                                  + QStringLiteral("), 1, 0) WHERE K.") + column
                                  + QStringLiteral(" IS NULL"),
                              message)) {
        logFailure(QStringLiteral("the stored corrections could not be marked; they are read "
                                  "as corrections not yet marked"),
                   message);
    }
    QStringList indexes;
    if (!db.selectTexts(QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE "
                                       "RDB$INDEX_NAME = ?"),
                        {index}, indexes, message)) {
        // When the list of indexes can't be read, no CREATE INDEX is tried, and ensure still
        // succeeds because the column is there.
        logFailure(QStringLiteral("the indexes could not be read"), message);
    } else if (indexes.isEmpty()
               && !db.execute(QStringLiteral("CREATE INDEX ") + index
                                  + QStringLiteral(" ON FAKTURY_KORYG COMPUTED BY (")
                                  + periodDate(QString()) + QStringLiteral(")"),
                              message)) {
        logFailure(QStringLiteral("FAKTURY_KORYG got no index ") + index, message);
    }
    // The marks and the index are kept by the reconnection that ends the making of the views.
    return true;
}

} // namespace OlderRrCorrectionMark
