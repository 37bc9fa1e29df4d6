/*
 * Dates numbering schemes from the documents already stored, and lists the tables that carry a
 * save key. fillLastNumberDays takes the schemes whose day is NULL, runs every query of
 * latestDaySelects for each and stores the latest day found. The queries share one parameter
 * order, the scheme and then the day limit, so a single loop can serve tables that reach their
 * issuer in different ways. Both lists are static, built at the first call and returned by
 * reference.
 */
#include "NumberingColumns.h"

#include "UpgradeContext.h"

#include <Weakmethods.h>

#include <QDate>

const QStringList &saveKeyTables()
{
    static const QStringList tables = {QStringLiteral("FAKTURY"),
                                       QStringLiteral("ZAKUPOWE"),
                                       QStringLiteral("INVOICE_ADVANCE"),
                                       QStringLiteral("FAKTURY_ZAL"),
                                       QStringLiteral("FAKTURY_PROFORMA"),
                                       QStringLiteral("FAKTURY_EXPO"),
                                       QStringLiteral("FAKTURY_ZAGR"),
                                       QStringLiteral("FAKTURY_KORYG"),
                                       QStringLiteral("FAKTURY_KORYG_RR"),
                                       QStringLiteral("ZLECENIA"),
                                       QStringLiteral("ZBIORCZE"),
                                       QStringLiteral("NOTYKSG"),
                                       QStringLiteral("FAKTURY_NOTY"),
                                       QStringLiteral("KP"),
                                       QStringLiteral("KSIEGA")};
    return tables;
}

namespace {

// The latest issue date of the scheme's documents in one table, as the server writes a date
// (YYYY-MM-DD): the first parameter is the scheme, the second the latest day counted.
// Documents without an issuer column belong to the issuer of the document they name.
const QStringList &latestDaySelects()
{
    // The date column fills %3 in both places, so the day that is returned and the day that is
    // limited are the same column. For KSIEGA the text selects MAX(T.DATA_WYST) from the rows
    // whose T.ID_SPRZEDAWCY belongs to an issuer of the scheme.
    const auto ofIssuers = [](const char *table, const char *issuer, const char *date) {
        return QStringLiteral("SELECT CAST(MAX(T.%3) AS VARCHAR(10)) FROM %1 T WHERE T.%2 IN "
                              "(SELECT S.IDENT FROM SPRZEDAWCY S WHERE S.ID_NUMERACJI = ?) AND "
                              "T.%3 <= ?")
            .arg(QLatin1String(table), QLatin1String(issuer), QLatin1String(date));
    };
    // The lambda runs once and yields fourteen queries: ten from the loop and four written out for
    // tables with other columns or no issuer of their own. A new entry must keep the two
    // parameters in the same order.
    static const QStringList selects = [&] {
        QStringList list;
        for (const char *table :
             {"FAKTURY", "ZAKUPOWE", "INVOICE_ADVANCE", "FAKTURY_ZAL", "FAKTURY_PROFORMA",
              "FAKTURY_EXPO", "FAKTURY_ZAGR", "ZLECENIA", "FAKTURY_KORYG_RR", "KSIEGA"})
            list << ofIssuers(table, "ID_SPRZEDAWCY", "DATA_WYST");
        list << ofIssuers("NOTYKSG", "WYSTAWCA", "DATA_WY");
        // The join is an inner one, so a correction whose invoice is not in FAKTURY does not count
        // towards the scheme's day.
        list << QStringLiteral(
            "SELECT CAST(MAX(K.DATA_WYST) AS VARCHAR(10)) FROM FAKTURY_KORYG K JOIN FAKTURY F ON "
            "F.NR_FAKTURY = K.NR_FAKTURY WHERE F.ID_SPRZEDAWCY IN (SELECT S.IDENT FROM "
            "SPRZEDAWCY S WHERE S.ID_NUMERACJI = ?) AND K.DATA_WYST <= ?");
        list << QStringLiteral(
            "SELECT CAST(MAX(K.DATA) AS VARCHAR(10)) FROM KP K JOIN FAKTURY F ON F.NR_FAKTURY = "
            "K.FAKTURA WHERE F.ID_SPRZEDAWCY IN (SELECT S.IDENT FROM SPRZEDAWCY S WHERE "
            "S.ID_NUMERACJI = ?) AND K.DATA <= ?");
        // A correcting note of a purchase invoice (TYP 1) belongs to the purchase's issuer.
        list << QStringLiteral(
            "SELECT CAST(MAX(N.DATA_WYST) AS VARCHAR(10)) FROM FAKTURY_NOTY N WHERE EXISTS "
            "(SELECT 1 FROM SPRZEDAWCY S WHERE S.ID_NUMERACJI = ? AND (EXISTS (SELECT 1 FROM "
            "FAKTURY F WHERE F.NR_FAKTURY = N.NR_FAKTURY AND F.ID_SPRZEDAWCY = S.IDENT AND "
            "COALESCE(N.TYP, 0) <> 1) OR EXISTS (SELECT 1 FROM ZAKUPOWE Z WHERE Z.NR_FAKTURY = "
            "N.NR_FAKTURY AND Z.ID_SPRZEDAWCY = S.IDENT AND N.TYP = 1))) AND N.DATA_WYST <= ?");
        return list;
    }();
    return selects;
}

} // namespace

bool fillLastNumberDays(IUpgradeContext &db)
{
    const QString column = QString::fromLatin1(LastNumberDateColumn);
    QList<QStringList> schemes;
    // Without this list nothing can be done, so a failure ends the run here; an empty list skips
    // the loop and gives true.
    if (!db.selectRows(QStringLiteral("SELECT ID_NUMERACJI FROM NUMERACJE WHERE ") + column
                           + QStringLiteral(" IS NULL"),
                       {}, schemes))
        return false;
    // A document dated ahead gave its number from its own month's numbers, not the
    // counters: it does not tell when the counters last counted.
    const QDate today = currentDate();
    bool ok = true;
    for (const QStringList &scheme : std::as_const(schemes)) {
        const QString id = scheme.value(0);
        QDate latest;
        for (const QString &sql : latestDaySelects()) {
            // The limit is the one day read before the loop, so all schemes are judged against the
            // same date even when the run passes midnight.
            const QVariantList parameters{id, today};
            QList<QStringList> rows;
            if (!db.selectRows(sql, parameters, rows)) {
                // Only the result is marked; the remaining tables can still give the scheme a day.
                ok = false;
                continue;
            }
            // MAX over no documents is NULL, which gives no valid date and leaves latest alone.
            // Days 2026-03-31, none and 2026-04-02 in turn end with 2026-04-02.
            const QDate day = QDate::fromString(rows.value(0).value(0), Qt::ISODate);
            if (day.isValid() && (!latest.isValid() || day > latest))
                latest = day;
        }
        // The update stands before "&& ok", so an earlier failure cannot short-circuit it away.
        // Its IS NULL test is repeated so that a day stored since the list was read is not
        // overwritten.
        if (latest.isValid())
            ok = db.useDynamic(QStringLiteral("UPDATE NUMERACJE SET ") + column
                                   + QStringLiteral(" = ? WHERE ID_NUMERACJI = ? AND ") + column
                                   + QStringLiteral(" IS NULL"),
                               false, true, {latest, id})
                 && ok;
    }
    return ok;
}
