/*
 * Cleans up hidden issuer and customer copies, and their pictures, after the documents that used
 * them have been deleted. Each removal reads the row first, leaves live rows alone, and then
 * either deletes the row or marks it removed, depending on whether something still refers to it.
 * All work uses the caller's transaction, so the documents must be deleted in it before these
 * functions run.
 */
#include "OneOffCopies.h"

#include "PartyDatabase.h"

#include <DbConnection.h>

#include <QList>

#include <algorithm>

namespace {

// A row written without the visibility column (an import, an old version) is a live row.
bool isHiddenRow(const RecordRow &row)
{
    // NULL is tested separately so that it cannot be taken for the number 0, which means hidden.
    return !row.value(QStringLiteral("WIDOCZNY")).isNull()
           && row.integer(QStringLiteral("WIDOCZNY")) == 0;
}

} // namespace

void removeOneOffVendor(fb::Attachment &db, fb::Transaction &tx, const QString &ident)
{
    if (ident.isEmpty())
        return;
    const auto row = PartyDatabase::selectRow(
        db, tx,
        QStringLiteral("SELECT WIDOCZNY, LOGO_IMG, SIGNATURE_IMG, BACKGROUND_IMG FROM SPRZEDAWCY "
                       "WHERE IDENT = ?"),
        {ident});
    if (!row || !isHiddenRow(*row))
        return;
    if (DbConnection::isVendorIdentUsed(db, tx, ident)) {
        PartyDatabase::execute(
            db, tx, QStringLiteral("UPDATE SPRZEDAWCY SET USUNIETY = 1 WHERE IDENT = ?"), {ident});
        return;
    }
    PartyDatabase::execute(db, tx, QStringLiteral("DELETE FROM SPRZEDAWCY WHERE IDENT = ?"),
                           {ident});
    // The picture numbers come from the row read before the DELETE. The pictures follow the
    // issuer, since until then its own row would count as a user of them. One number in two
    // columns does no harm: the second pass finds no row.
    for (const char *column : {"LOGO_IMG", "SIGNATURE_IMG", "BACKGROUND_IMG"})
        removeUnusedCommentImage(db, tx, row->integer(QString::fromLatin1(column)));
}

void removeOneOffVendors(fb::Attachment &db, fb::Transaction &tx, const QStringList &idents)
{
    for (const QString &ident : idents)
        removeOneOffVendor(db, tx, ident);
}

void removeOneOffPurchaser(fb::Attachment &db, fb::Transaction &tx, const QString &ident)
{
    if (ident.isEmpty())
        return;
    const auto row = PartyDatabase::selectRow(
        db, tx, QStringLiteral("SELECT WIDOCZNY FROM KONTRAHENCI WHERE IDENT = ?"), {ident});
    if (!row || !isHiddenRow(*row))
        return;
    // The IDENT <> ? condition keeps a copy that names itself as recipient from blocking its own
    // deletion.
    if (DbConnection::isPurchaserIdentUsed(db, tx, ident)
        || PartyDatabase::exists(db, tx,
                                 QStringLiteral("SELECT 1 FROM KONTRAHENCI WHERE ODBIORCA = ? AND "
                                                "IDENT <> ?"),
                                 {ident, ident})) {
        PartyDatabase::execute(
            db, tx, QStringLiteral("UPDATE KONTRAHENCI SET USUNIETY = 1 WHERE IDENT = ?"), {ident});
        return;
    }
    // Memberships go first, so none is left pointing to a customer that no longer exists.
    PartyDatabase::execute(
        db, tx, QStringLiteral("DELETE FROM GRUPY_KONTR WHERE ID_KONTRAHENTA = ?"), {ident});
    PartyDatabase::execute(db, tx, QStringLiteral("DELETE FROM KONTRAHENCI WHERE IDENT = ?"),
                           {ident});
}

void removeOneOffPurchasers(fb::Attachment &db, fb::Transaction &tx, const QStringList &idents)
{
    for (const QString &ident : idents)
        removeOneOffPurchaser(db, tx, ident);
}

void removeUnusedCommentImage(fb::Attachment &db, fb::Transaction &tx, int id)
{
    if (id == 0)
        return;
    const auto row = PartyDatabase::selectRow(
        db, tx, QStringLiteral("SELECT DELETED FROM IMAGES WHERE ID = ?"), {qint64(id)});
    if (!row || row->integer(QStringLiteral("DELETED")) == 0)
        return;
    if (DbConnection::isImageUsed(db, tx, id))
        return;
    PartyDatabase::execute(db, tx, QStringLiteral("DELETE FROM IMAGES WHERE ID = ?"), {qint64(id)});
}

void removeUnusedCommentImages(fb::Attachment &db, fb::Transaction &tx, const QSet<int> &ids)
{
    QList<int> ordered(ids.begin(), ids.end());
    // A QSet has no fixed order. Sorting makes two transactions that delete the same pictures
    // reach them in the same sequence, so they do not deadlock over them.
    std::sort(ordered.begin(), ordered.end());
    for (int id : ordered)
        removeUnusedCommentImage(db, tx, id);
}
