#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace fb {
class Attachment;
class Transaction;
} // namespace fb

// A stored document keeps its own copy of an issuer or customer whose data changed after it
// was issued: a hidden row (WIDOCZNY 0) of SPRZEDAWCY or KONTRAHENCI, and its comment
// picture in IMAGES. When documents are deleted, the copies and pictures that only they used
// go with them. These run inside the deletion's own transaction, so the rows it has already
// deleted no longer count as users, and a later failure takes the clean-up back as well.
// They show nothing; every failure is an fb::Error for the caller's transaction.

// A hidden issuer copy: deleted when no document names it any more (its logo, signature and
// background pictures too, when they are marked deleted and unused), else marked removed
// (USUNIETY 1). A live issuer, an empty or unknown ident: nothing.
void removeOneOffVendor(fb::Attachment &db, fb::Transaction &tx, const QString &ident);
void removeOneOffVendors(fb::Attachment &db, fb::Transaction &tx, const QStringList &idents);
// A hidden customer copy: deleted with its group memberships when no document names it, else
// marked removed. A copy still named as another customer's recipient is only marked removed
// (deleting it would silently change that customer).
void removeOneOffPurchaser(fb::Attachment &db, fb::Transaction &tx, const QString &ident);
void removeOneOffPurchasers(fb::Attachment &db, fb::Transaction &tx, const QStringList &idents);
// A comment picture marked deleted: removed from IMAGES when no row names it. An active
// picture, id 0 or an unknown id: nothing.
void removeUnusedCommentImage(fb::Attachment &db, fb::Transaction &tx, int id);
// Every id in ascending order.
void removeUnusedCommentImages(fb::Attachment &db, fb::Transaction &tx, const QSet<int> &ids);
