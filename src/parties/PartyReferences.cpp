#include "PartyReferences.h"

#include "PartyDatabase.h"
#include "Purchaser.h"

#include <DbConnection.h>
#include <FbError.h>

#include <QStringList>

namespace PartyReferences {

void renameInColumn(fb::Attachment &db, fb::Transaction &tx, const QString &column,
                    const QString &from, const QString &to)
{
    if (from == to)
        return;
    QStringList tables;
    DbConnection::getTableNamesContainingFields(db, tables, column);
    for (const QString &table : tables)
        PartyDatabase::execute(db, tx,
                               QStringLiteral("UPDATE \"") + table + QStringLiteral("\" SET ")
                                   + column + QStringLiteral(" = ? WHERE ") + column
                                   + QStringLiteral(" = ?"),
                               {to, from});
}

void moveCustomer(fb::Attachment &db, fb::Transaction &tx, const QString &newIdent,
                  const QString &archivedIdent, const QString &storedIdent)
{
    // A document whose secondary column named the stored row keeps naming that row, which
    // is now the history row (or, without one, the renamed live row).
    renameInColumn(db, tx, QStringLiteral("ID_KONTRAHENTA2"), storedIdent, archivedIdent);
    renameInColumn(db, tx, QStringLiteral("ID_ODBIORCY2"), storedIdent, archivedIdent);
    DbConnection::renamePurchaserIdentInTransaction(db, tx, newIdent, archivedIdent, storedIdent);
    // Tables that name customers without a secondary column (group members, vehicles).
    renameInColumn(db, tx, QStringLiteral("ID_KONTRAHENTA"), storedIdent, newIdent);
    renameInColumn(db, tx, QStringLiteral("ID_ODBIORCY"), storedIdent, newIdent);
    renameInColumn(db, tx, QStringLiteral("ODBIORCA"), storedIdent, newIdent);
}

void moveVendor(fb::Attachment &db, fb::Transaction &tx, const QString &newIdent,
                const QString &archivedIdent, const QString &storedIdent)
{
    renameInColumn(db, tx, QStringLiteral("ID_SPRZEDAWCY2"), storedIdent, archivedIdent);
    DbConnection::renameVendorIdentInTransaction(db, tx, newIdent, archivedIdent, storedIdent);
    renameInColumn(db, tx, QStringLiteral("ID_SPRZEDAWCY"), storedIdent, newIdent);
}

QString uniqueArchivedIdent(fb::Attachment &db, fb::Transaction &tx, const QString &table,
                            const QString &ident, int maxLength)
{
    const QString plain = makeArchivedIdent(ident);
    const QString stamp = plain.mid(qMin<qsizetype>(ident.size(), 80));
    const QString sql
        = QStringLiteral("SELECT 1 FROM ") + table + QStringLiteral(" WHERE IDENT = ?");
    QString candidate = plain;
    for (int n = 2; PartyDatabase::exists(db, tx, sql, {candidate}); ++n) {
        const QString suffix = stamp + QLatin1Char('#') + QString::number(n);
        const int room = qMax(0, qMin(80, maxLength - int(suffix.size())));
        candidate = ident.left(room) + suffix;
        if (n > 10000)
            throw fb::Error(QStringLiteral("no free history ident for ") + ident);
    }
    return candidate;
}

QString firstFreeIdent(const QString &table, const QString &ident, int maxLength)
{
    const QString sql
        = QStringLiteral("SELECT 1 FROM ") + table + QStringLiteral(" WHERE IDENT = ?");
    const QString base = maxLength > 0 ? ident.left(maxLength) : ident;
    QString candidate = base;
    for (int n = 1;
         PartyDatabase::readExists(table + QStringLiteral("::firstFreeIdent"), sql, {candidate});
         ++n) {
        const QString suffix = QLatin1Char('_') + QString::number(n);
        const int room = maxLength > 0 ? maxLength - int(suffix.size()) : int(base.size());
        candidate = base.left(qMax(0, room)) + suffix;
        if (n > 100000)
            break;
    }
    return candidate;
}

} // namespace PartyReferences
