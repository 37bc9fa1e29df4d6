#pragma once

#include "RecordRow.h"

#include <QString>

namespace fb {
class Attachment;
class Transaction;
} // namespace fb

// What a party save does to the rows that refer to it, as steps of the save's transaction.
// Each throws fb::Error; the caller's transaction then leaves every table as it was.
namespace PartyReferences {

// In every base table that has the column: rows holding `from` there get `to`.
void renameInColumn(fb::Attachment &db, fb::Transaction &tx, const QString &column,
                    const QString &from, const QString &to);

// A customer's ident change or history row: documents (buyer and receiver, main and
// secondary columns), other customers' receiver, group members, vehicles and every other
// column naming customers follow. archivedIdent equal to newIdent means no history row.
void moveCustomer(fb::Attachment &db, fb::Transaction &tx, const QString &newIdent,
                  const QString &archivedIdent, const QString &storedIdent);
// The same for an issuer: ID_SPRZEDAWCY, ID_SPRZEDAWCY2 and WYSTAWCA.
void moveVendor(fb::Attachment &db, fb::Transaction &tx, const QString &newIdent,
                const QString &archivedIdent, const QString &storedIdent);

// A history ident not yet used in the table: makeArchivedIdent, and when two saves fall in
// the same second a "#n" counter, the base shortened so the whole fits maxLength.
QString uniqueArchivedIdent(fb::Attachment &db, fb::Transaction &tx, const QString &table,
                            const QString &ident, int maxLength);

// The history rule of a party save: the stored row stays, hidden, as a history row under a
// unique archived ident, and the changed row is inserted as the live one with the stored
// removal mark. Returns the archived ident, for re-pointing the documents.
QString archiveAndInsert(fb::Attachment &db, fb::Transaction &tx, const QString &table,
                         RecordRow &row, const QString &storedIdent, int storedRemovedMark);

// The first free of X, X_1, X_2 ... in the table's IDENT; a suffix that would overflow the
// column shortens the base instead.
QString firstFreeIdent(const QString &table, const QString &ident, int maxLength);

} // namespace PartyReferences
