#pragma once

#include <SaveFailure.h>

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace fb {
class Attachment;
} // namespace fb

// The paid mark a user sets or takes back by hand in a documents list.
//
// A mark covers the amount the user saw: it is written only while every row is stored as the
// list read it (its paid mark, and what it owes as far as the list read that); a row stored
// otherwise since (a correction, a voucher, another workstation's mark) refuses the whole
// change, so the user looks at the list again before anything is covered.
//
// Taking back a mark that this user set a moment before, and that nobody changed since,
// returns to the state before it: what earlier hand marks covered stays covered. Any other
// mark taken back leaves nothing of the document paid by hand: the whole amount after its
// corrections, less what was paid at issue and by vouchers, is owed again.
namespace HandPaidMark {

// A row as the list read it. Fields the list did not read stay unset.
struct ShownRow
{
    QString number;
    bool paid = false;
    // What is still to pay after corrections and vouchers (DO_ZAPLATY).
    std::optional<QVariant> left;
    // The gross (BRUTTO) and the amount left at issue (POZOSTALO).
    std::optional<QVariant> gross;
    std::optional<QVariant> leftAtIssue;
};

// What the hand mark of a row covered before a tick and with it.
struct Step
{
    std::optional<double> coveredBefore;
    double coveredAfter = 0;
};

struct Outcome
{
    enum Kind { Stored, Changed, Failed };
    Kind kind = Failed;
    // Changed: the first row that is not stored as the list read it.
    QString changedNumber;
    // Failed: why the database refused.
    SaveFailure failure;
    // Stored by a tick: what the mark covers now on the rows it marked, by number.
    QHash<QString, Step> steps;
};

// Sets (paid true) or takes back the mark of the rows of the table in one transaction. Rows
// already marked as asked are left as they are. justSet holds the steps of the ticks this user
// made before, by number.
Outcome apply(fb::Attachment &db, const QString &table, const QList<ShownRow> &rows, bool paid,
              const QHash<QString, Step> &justSet);

} // namespace HandPaidMark
