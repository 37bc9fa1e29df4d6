/*
 * Holds the counter columns in one list and builds the insert for a new numbering scheme from it,
 * so that a column added to the list reaches the statement too.
 */
#include "NumerationCounters.h"

const QStringList &numerationCounterColumns()
{
    static const QStringList columns = {
        QStringLiteral("AKTUALNY_NUMER"), QStringLiteral("NRFAKTURYEXPO"),
        QStringLiteral("NRFAKTURYZAL"),   QStringLiteral("NRFAKTURYPR"),
        QStringLiteral("NRFAKTURYKOR"),   QStringLiteral("NRNOTYKOR"),
        QStringLiteral("NR_RRFUN"),       QStringLiteral("NRFAKTURYWEW"),
        QStringLiteral("NRZLECENIA"),     QStringLiteral("NR_ZAK"),
        QStringLiteral("NR_NK"),          QStringLiteral("NR_KP"),
        QStringLiteral("NR_PKPIR"),       QStringLiteral("NR_ZBIORCZEJ"),
        QStringLiteral("NRPARAGONU"),     QStringLiteral("NR_ZAGRANICZNA"),
        QStringLiteral("NR_UNIJNA"),      QStringLiteral("NR_KORYGUJACE_RR")};
    return columns;
}

QString freshNumerationInsertSql()
{
    const QStringList &counters = numerationCounterColumns();
    QString ones;
    // One literal 1 per column keeps names and values equal in number: 18 counters after the four
    // fixed columns, whose values are ?, ?, 0, 0, make 22 of each.
    for (qsizetype i = 0; i < counters.size(); ++i)
        ones += QStringLiteral(", 1");
    return QStringLiteral("INSERT INTO NUMERACJE (ID_NUMERACJI, FORMAT, NOWY_MIESIAC, "
                          "WSP_UNIJNE_PODST, ")
           + counters.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (?, ?, 0, 0")
           + ones + QLatin1Char(')');
}
