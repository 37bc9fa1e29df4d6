/*
 * Rewrites stored data in two independent steps: one flips the sign of discounts, the other moves
 * document references from archived party rows to the live ones. The discount step stops at the
 * first refusal and must take effect only once, because a second run restores the old signs. The
 * reference step ignores the result of single updates and reconnects after each party table.
 */
#include "DataMigrations.h"

#include "UpgradeContext.h"

#include <QList>
#include <QString>
#include <QStringList>

bool negateDiscounts(IUpgradeContext &db)
{
    static const char *const statements[] = {
        "UPDATE KONTRAHENCI SET RABAT=(-1)*RABAT;",
        "UPDATE POZYCJE SET RABAT=(-1)*RABAT;",
        "UPDATE POZYCJE_ZAK SET RABATPR=(-1)*RABATPR;",
        "UPDATE POZYCJE_ZBIORCZE SET RABATPR=(-1)*RABATPR;",
        "UPDATE POZYCJE_ZLECENIA SET RABATPR=(-1)*RABATPR;",
        "UPDATE WYST_POZYCJE SET RABATPR=(-1)*RABATPR;",
        "UPDATE WYST_POZYCJE_PROFORMA SET RABATPR=(-1)*RABATPR;",
        "UPDATE WYST_POZYCJE_ZAL SET RABATPR=(-1)*RABATPR;",
        "UPDATE ZBIORCZE SET RABAT=(-1)*RABAT;",
    };
    for (const char *statement : statements) {
        // A refusal at POZYCJE_ZAK leaves KONTRAHENCI and POZYCJE already negated, so a retry
        // without a rollback would flip those two back.
        if (!db.useDynamic(QLatin1String(statement), false, true))
            return false;
    }
    return true;
}

namespace {

// Archived rows carry the archiving date and time ("yyyy-MM-dd HH:mm:ss") after the ident.
constexpr int ArchiveSuffixLength = 19;

void movePartyReferences(IUpgradeContext &db, const QString &partyTable, const QString &column)
{
    QList<QStringList> rows;
    // A list that cannot be read is treated as one without archived rows (logged by the
    // context); the step still goes on.
    db.selectRows(QStringLiteral("SELECT IDENT FROM ") + partyTable
                      + QStringLiteral(" WHERE WIDOCZNY = 0;"),
                  {}, rows);
    static const char *const tables[] = {"ZAKUPOWE",         "ZBIORCZE",   "FAKTURY",
                                         "FAKTURY_EXPO",     "FAKTURY_PROFORMA",
                                         "FAKTURY_ZAL"};
    // ID_KONTRAHENTA gives ID_KONTRAHENTA2, so each document table needs both columns.
    const QString copyColumn = column + QStringLiteral("2");
    for (const QStringList &row : rows) {
        const QString archived = row.value(0);
        // An ident of 24 characters has a live part of 5; one of 19 or fewer, or an empty one,
        // leaves nothing to point at and is skipped.
        const qsizetype liveLength = archived.size() - ArchiveSuffixLength;
        if (liveLength < 1)
            continue;
        const QString live = archived.left(liveLength);
        // Idents are bound: an apostrophe in one cannot break or change the statement.
        for (const char *table : tables)
            db.useDynamic(QStringLiteral("UPDATE ") + QLatin1String(table) + QStringLiteral(" SET ")
                              + copyColumn + QStringLiteral(" = ? WHERE ") + column
                              + QStringLiteral(" = ? AND ") + copyColumn
                              + QStringLiteral(" IS NULL;"),
                          false, true, {archived, archived});
        // Must follow the copying pass: a row is changed only when its copy column already holds
        // the archived ident, so a failed copy leaves the reference as it was. Afterwards the two
        // columns differ and the row no longer matches.
        for (const char *table : tables)
            db.useDynamic(QStringLiteral("UPDATE ") + QLatin1String(table) + QStringLiteral(" SET ")
                              + column + QStringLiteral(" = ? WHERE ") + copyColumn
                              + QStringLiteral(" = ? AND ") + copyColumn + QStringLiteral(" = ")
                              + column + QStringLiteral(";"),
                          false, true, {live, archived});
    }
    db.reconnect();
}

} // namespace

void moveArchivedPartyReferences(IUpgradeContext &db)
{
    // Both calls go through the same six document tables, each with its own pair of columns.
    movePartyReferences(db, QStringLiteral("KONTRAHENCI"), QStringLiteral("ID_KONTRAHENTA"));
    movePartyReferences(db, QStringLiteral("SPRZEDAWCY"), QStringLiteral("ID_SPRZEDAWCY"));
}
