/*
 * Makes the tables that name a customer or issuer follow when its ident changes or a history row
 * is split off, and finds free idents for such rows. For a save with history, archiveAndInsert
 * runs first and its result goes to moveCustomer or moveVendor as archivedIdent. These treat
 * paired main and secondary columns together in movePairs, then the columns standing alone in
 * renameOutside. Except for firstFreeIdent, the public functions work in the caller's transaction,
 * so a thrown error undoes the whole save.
 */
#include "PartyReferences.h"

#include "PartyDatabase.h"
#include "Purchaser.h"

#include <DbConnection.h>
#include <FbError.h>

#include <QMap>
#include <QStringList>
#include <QVariantList>

namespace PartyReferences {

// The column name becomes part of the SQL text and must be a fixed identifier from the code; only
// the two idents are bound.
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

namespace {

// Two columns of one table naming the same party: the main one follows the live row, the second
// one the history row when there is one.
struct Pair
{
    QString main;
    QString second;
};

// One UPDATE per table covers every pair of reference columns it has, so each table is read
// once however many columns follow the party. Every SET expression sees the row as it was.
// Returns the tables that were handled.
QStringList movePairs(fb::Attachment &db, fb::Transaction &tx, const QList<Pair> &pairs,
                      const QString &newIdent, const QString &archivedIdent,
                      const QString &storedIdent)
{
    // Collects the pairs per table, so a table with both the customer and the receiver pair gets a
    // single UPDATE with both sets of expressions.
    QMap<QString, QList<Pair>> byTable;
    for (const Pair &pair : pairs) {
        QStringList tables;
        DbConnection::getTableNamesContainingFields(db, tables, pair.main, pair.second);
        for (const QString &table : tables)
            byTable[table] << pair;
    }
    // Without a history row the caller passes newIdent as archivedIdent, and the second column
    // then simply follows the rename.
    const bool history = archivedIdent != newIdent;
    const bool renamed = newIdent != storedIdent;
    for (auto it = byTable.cbegin(); it != byTable.cend(); ++it) {
        QStringList sets;
        QStringList conditions;
        QVariantList setValues;
        QVariantList whereValues;
        for (const Pair &pair : it.value()) {
            // With K1 saved as K2 and history ident H, a row (K1, NULL) or (K1, K1) becomes (K2,
            // H), and (X, K1) becomes (X, H). A row (K1, Y) becomes (K2, Y): a secondary reference
            // to another party stays.
            if (history) {
                // Documents without a secondary reference, and those naming the stored row,
                // name the history row.
                sets << pair.second + QStringLiteral(" = IIF(") + pair.second
                            + QStringLiteral(" = ? OR (") + pair.main + QStringLiteral(" = ? AND ")
                            + pair.second + QStringLiteral(" IS NULL), ?, ") + pair.second
                            + QLatin1Char(')');
                // The values follow the question marks of the expression: second column, main
                // column, then the replacement.
                setValues << storedIdent << storedIdent << archivedIdent;
            } else {
                // No history row: K1 in the second column becomes K2, and a NULL stays NULL.
                sets << pair.second + QStringLiteral(" = IIF(") + pair.second
                            + QStringLiteral(" = ?, ?, ") + pair.second + QLatin1Char(')');
                setValues << storedIdent << newIdent;
            }
            // When the ident stays the same, the main column already names the live row and needs
            // no expression.
            if (renamed) {
                sets << pair.main + QStringLiteral(" = IIF(") + pair.main
                            + QStringLiteral(" = ?, ?, ") + pair.main + QLatin1Char(')');
                setValues << storedIdent << newIdent;
            }
            // Limits the UPDATE to rows naming the party in one of the columns; the IIF
            // expressions leave the other columns of such a row at their old value.
            conditions << pair.main + QStringLiteral(" = ? OR ") + pair.second
                              + QStringLiteral(" = ?");
            whereValues << storedIdent << storedIdent;
        }
        // SET stands before WHERE in the text, so setValues must come before whereValues for the
        // binding to match.
        PartyDatabase::execute(db, tx,
                               QStringLiteral("UPDATE \"") + it.key() + QStringLiteral("\" SET ")
                                   + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ")
                                   + conditions.join(QStringLiteral(" OR ")),
                               setValues + whereValues);
    }
    return byTable.keys();
}

// Tables naming the party in the column alone (group members, vehicles, receivers).
void renameOutside(fb::Attachment &db, fb::Transaction &tx, const QString &column,
                   const QStringList &handled, const QString &from, const QString &to)
{
    // A history row alone changes nothing here: these columns name the live row, which keeps its
    // ident.
    if (from == to)
        return;
    QStringList tables;
    DbConnection::getTableNamesContainingFields(db, tables, column);
    for (const QString &table : tables)
        if (!handled.contains(table))
            PartyDatabase::execute(db, tx,
                                   QStringLiteral("UPDATE \"") + table + QStringLiteral("\" SET ")
                                       + column + QStringLiteral(" = ? WHERE ") + column
                                       + QStringLiteral(" = ?"),
                                   {to, from});
}

} // namespace

void moveCustomer(fb::Attachment &db, fb::Transaction &tx, const QString &newIdent,
                  const QString &archivedIdent, const QString &storedIdent)
{
    const QStringList handled
        = movePairs(db, tx,
                    {{QStringLiteral("ID_KONTRAHENTA"), QStringLiteral("ID_KONTRAHENTA2")},
                     {QStringLiteral("ID_ODBIORCY"), QStringLiteral("ID_ODBIORCY2")}},
                    newIdent, archivedIdent, storedIdent);
    // These run after movePairs because they need its list of tables already updated.
    renameOutside(db, tx, QStringLiteral("ID_KONTRAHENTA"), handled, storedIdent, newIdent);
    renameOutside(db, tx, QStringLiteral("ID_ODBIORCY"), handled, storedIdent, newIdent);
    // ODBIORCA belongs to no pair, so the list is empty: a table movePairs has updated may still
    // have this column to rename.
    renameOutside(db, tx, QStringLiteral("ODBIORCA"), {}, storedIdent, newIdent);
}

void moveVendor(fb::Attachment &db, fb::Transaction &tx, const QString &newIdent,
                const QString &archivedIdent, const QString &storedIdent)
{
    const QStringList handled
        = movePairs(db, tx, {{QStringLiteral("ID_SPRZEDAWCY"), QStringLiteral("ID_SPRZEDAWCY2")}},
                    newIdent, archivedIdent, storedIdent);
    renameOutside(db, tx, QStringLiteral("ID_SPRZEDAWCY"), handled, storedIdent, newIdent);
    renameOutside(db, tx, QStringLiteral("WYSTAWCA"), {}, storedIdent, newIdent);
}

QString uniqueArchivedIdent(fb::Attachment &db, fb::Transaction &tx, const QString &table,
                            const QString &ident, int maxLength)
{
    const QString plain = makeArchivedIdent(ident);
    // Cuts the time stamp off the plain ident by position, which relies on makeArchivedIdent
    // keeping at most 80 characters of the ident in front of it.
    const QString stamp = plain.mid(qMin<qsizetype>(ident.size(), 80));
    const QString sql
        = QStringLiteral("SELECT 1 FROM ") + table + QStringLiteral(" WHERE IDENT = ?");
    QString candidate = plain;
    for (int n = 2; PartyDatabase::exists(db, tx, sql, {candidate}); ++n) {
        const QString suffix = stamp + QLatin1Char('#') + QString::number(n);
        // With maxLength 100, the 19-character stamp and "#2" take 21, leaving room for 79
        // characters of the ident; a longer counter shortens it further.
        const int room = qMax(0, qMin(80, maxLength - int(suffix.size())));
        candidate = ident.left(room) + suffix;
        // Ends the search with an exception, so the caller's transaction rolls back instead of
        // looping on.
        if (n > 10000)
            throw fb::Error(QStringLiteral("no free history ident for ") + ident);
    }
    return candidate;
}

QString archiveAndInsert(fb::Attachment &db, fb::Transaction &tx, const QString &table,
                         RecordRow &row, const QString &storedIdent, int storedRemovedMark)
{
    const QString archived = uniqueArchivedIdent(db, tx, table, storedIdent, 100);
    // The rename must come before the insert: when the ident is unchanged, the new live row takes
    // the very ident the stored row gives up here.
    PartyDatabase::execute(db, tx,
                           QStringLiteral("UPDATE ") + table
                               + QStringLiteral(" SET IDENT = ?, WIDOCZNY = 0 WHERE IDENT = ?"),
                           {archived, storedIdent});
    // Changes the caller's row, so that a customer or issuer marked as removed stays marked after
    // the save.
    row.setInteger(QStringLiteral("USUNIETY"), storedRemovedMark);
    PartyDatabase::insertRow(db, tx, table, row);
    return archived;
}

// Each try reads in a transaction of its own and nothing reserves the result, so the save must
// check the ident again. A read that fails counts as free, because readExists then gives false.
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
        // For maxLength 20 and a base of 20 characters, "_1" leaves room for 18 and "_10" for 17.
        // A maxLength of 0 means the length is unknown, and the base is kept whole.
        const int room = maxLength > 0 ? maxLength - int(suffix.size()) : int(base.size());
        candidate = base.left(qMax(0, room)) + suffix;
        if (n > 100000)
            break;
    }
    return candidate;
}

} // namespace PartyReferences
