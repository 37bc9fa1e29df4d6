#pragma once

#include <QString>

class IUpgradeContext;

namespace fb {
class Attachment;
class Transaction;
} // namespace fb

// One row that every save of a sales document holds until it commits. Sales documents of all
// issuers and kinds (invoices of every table and their corrections) share one set of numbers:
// the look for another document under a number sees only what is committed, so two saves of
// one number, each in its own table or under its own issuer's scheme, would both find it free.
// Held by each of them first, the row makes them go one after the other, and the later one
// sees the earlier one's document.
namespace SalesNumberLock {

inline constexpr const char *Table = "BLOKADA_NUMEROW";

// Makes the table and its row where the database lacks them (a database of an earlier build,
// or one another workstation is making them in at the same moment). False, logged by the
// context, when they are not there afterwards.
bool ensure(IUpgradeContext &db);

// Gives the table its primary key on the column when it has none (logged by the context on
// failure); true when it has one afterwards.
bool ensurePrimaryKey(IUpgradeContext &db, const QString &table, const QString &column);

// Holds the row in the caller's transaction until it ends, waiting as the transaction waits
// for another workstation's save that holds it. A missing row is made and held.
void take(fb::Attachment &db, fb::Transaction &tx);

} // namespace SalesNumberLock
