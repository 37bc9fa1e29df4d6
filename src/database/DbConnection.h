#pragma once

#include <QString>
#include <QStringList>

namespace fb {
class Attachment;
class Transaction;
} // namespace fb

// Identifiers of customers, issuers and images are referred to from many tables by their
// text. These functions find the base tables that carry given reference columns (from
// RDB$RELATION_FIELDS, so tables added by later schema versions take part), rename an
// identifier in all of them, and tell whether an identifier is still referred to.
//
// Values always travel as bound parameters, so any identifier (apostrophes, "%", up to the
// column's length) is compared and written exactly. Every rename runs in one transaction of
// its own: it is kept whole or, on any failure, not at all. A reference test that cannot be
// answered counts as "referred to", so a record is never removed on a failed question.
//
// The forms without an attachment work on the data module's main connection.
namespace DbConnection {

// The data module's main connection, attached again first when it was lost earlier; null
// (logged under the operation) when there is no usable connection.
fb::Attachment *mainConnection(const QString &operation);

// Appends the base tables (never views) that have column1 and, when given, column2 (and
// column3 when both are given). Nothing is added for an empty column1 (logged) or when the
// question fails (logged).
void getTableNamesContainingFields(fb::Attachment &db, QStringList &tables, const QString &column1,
                                   const QString &column2 = QString(),
                                   const QString &column3 = QString());
void getTableNamesContainingFields(QStringList &tables, const QString &column1,
                                   const QString &column2 = QString(),
                                   const QString &column3 = QString());
QStringList getTableNamesContainingFields(const QString &column1,
                                          const QString &column2 = QString(),
                                          const QString &column3 = QString());

// In every table with both columns (or with the main column alone when secondColumn is
// empty): rows whose main column holds oldIdent get newIdent; then rows whose main column
// holds newIdent and whose second column is NULL get archivedIdent there (only when the
// archived identifier differs from the new one and a second column is given). One
// transaction, committed at the end; false (logged, nothing changed) on any failure.
[[nodiscard]] bool renameIdent(fb::Attachment &db, const QString &newIdent,
                               const QString &archivedIdent, const QString &oldIdent,
                               const QString &mainColumn, const QString &secondColumn);
[[nodiscard]] bool renameIdent(const QString &newIdent, const QString &archivedIdent,
                               const QString &oldIdent, const QString &mainColumn,
                               const QString &secondColumn);

// The issuer pair ID_SPRZEDAWCY/ID_SPRZEDAWCY2 and the column WYSTAWCA, or the customer
// pair ID_KONTRAHENTA/ID_KONTRAHENTA2 and the receiver pair ID_ODBIORCY/ID_ODBIORCY2, all
// in one transaction. On failure nothing is changed and the user sees message 65.
[[nodiscard]] bool renameVendorIdent(fb::Attachment &db, const QString &newIdent,
                                     const QString &archivedIdent, const QString &oldIdent);
[[nodiscard]] bool renameVendorIdent(const QString &newIdent, const QString &archivedIdent,
                                     const QString &oldIdent);
[[nodiscard]] bool renamePurchaserIdent(fb::Attachment &db, const QString &newIdent,
                                        const QString &archivedIdent, const QString &oldIdent);
[[nodiscard]] bool renamePurchaserIdent(const QString &newIdent, const QString &archivedIdent,
                                        const QString &oldIdent);

// Whether a table with the column holds the value there. True also for an empty column and
// when a question fails.
bool isIdentUsed(fb::Attachment &db, const QString &value, const QString &column);
bool isIdentUsed(const QString &value, const QString &column);
// Over the tables with both columns. effectiveOnly: some row stands for this record (second
// column holds it, or the main column holds it and the second is NULL); otherwise: some row
// mentions it in either column. True also for an empty column and when a question fails.
bool isIdentUsed(fb::Attachment &db, const QString &value, bool effectiveOnly,
                 const QString &mainColumn, const QString &secondColumn);
bool isIdentUsed(const QString &value, bool effectiveOnly, const QString &mainColumn,
                 const QString &secondColumn);

bool isVendorIdentUsed(fb::Attachment &db, const QString &value, bool effectiveOnly);
bool isVendorIdentUsed(const QString &value, bool effectiveOnly);
// The customer pair, then the receiver pair.
bool isPurchaserIdentUsed(fb::Attachment &db, const QString &value, bool effectiveOnly);
bool isPurchaserIdentUsed(const QString &value, bool effectiveOnly);
// The image number in COMMENT_IMG, LOGO_IMG, SIGNATURE_IMG or BACKGROUND_IMG.
bool isImageUsed(fb::Attachment &db, int imageNumber);
bool isImageUsed(int imageNumber);
// The same questions inside the caller's transaction, so that rows it has already deleted
// no longer count (a deletion removes the documents and then the copies they alone used, in
// one transaction). Any mention in either column counts. Throw fb::Error on failure.
bool isVendorIdentUsed(fb::Attachment &db, fb::Transaction &tx, const QString &value);
bool isPurchaserIdentUsed(fb::Attachment &db, fb::Transaction &tx, const QString &value);
bool isImageUsed(fb::Attachment &db, fb::Transaction &tx, int imageNumber);

} // namespace DbConnection
