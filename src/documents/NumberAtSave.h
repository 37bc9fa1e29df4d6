#pragma once

#include "DocumentTypes.h"

#include <QDate>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace fb {
class Attachment;
class Transaction;
} // namespace fb

// How a save gives a new document its number, decided in one place: inside the save's
// transaction, with the issuer's scheme row held, so new documents of one scheme are numbered
// one at a time and each sees what the one before it stored.
//
// - The period: a document is numbered in its own date's period, after the documents of the
//   kind stored there, whatever any workstation's clock says. The scheme's counters count in
//   the period of the day it last gave a number; a document of a later period starts them
//   again, once, and one of an earlier period (back-dated, or from a clock behind) leaves
//   them alone.
// - The proposal: a number the scheme proposed is the scheme's number as the data stand now
//   (after a restore elsewhere, the restored data's next one); a proposal stored meanwhile
//   goes on to the next free number. A number the user typed is kept, or refused when taken.
// - The count: the scheme's counter moves past the number given, and the day is recorded.
class NumberAtSave
{
public:
    // Why the number given differs from the one asked for.
    enum class Change {
        None,
        // Another document carries the number asked for.
        Taken,
        // The scheme gives another number now: a new period began, or the data were replaced.
        SchemeMoved,
        // An earlier save of the document, whose commit was never answered, stored it.
        StoredBefore
    };

    struct Request
    {
        QString number;
        // The scheme proposed the number; the user did not type it.
        bool proposed = false;
        // The issuer's scheme; empty when the issuer names none.
        QString schemeId;
        QString issuerIdent;
        QString customerIdent;
        DocumentTypes kind;
        QDate issueDate;
        // Why a number may not be given: the refusal to tell for a typed number that another
        // stored document carries; empty when the number is free. Read in the transaction.
        std::function<QString(const QString &number)> takenBy;
    };

    struct Result
    {
        // The number the document is stored under; empty with a refusal.
        QString number;
        Change change = Change::None;
        // Why the document cannot be numbered (nothing is written then).
        QString refusal;
    };

    // Gives the number and counts it in the scheme. Throws fb::Error.
    static Result give(fb::Attachment &db, fb::Transaction &tx, const Request &request);

    // The refusal of a number whose counter is the last one the scheme's column holds.
    static QString exhaustedText(const QString &schemeId, const QString &number);
    // The texts the user is told when the number given is not the one asked for.
    static QString changeText(Change change, const QString &asked, const QString &given);
    // The same text as the user is shown it: in the interface's language (the wording is
    // translated whole with places for the numbers), both numbers as they are.
    static QString changeNotice(Change change, const QString &asked, const QString &given);
};

// A save whose commit was under way when the connection to the server broke: the server may
// have kept it or not. It is found by what it wrote, the number it was given and the key of
// the typed document it carried, whatever number the window shows by the next save.
namespace UncertainSave {

// Remembers the save of the key in the table under the number given.
void remember(const QString &table, const QString &key, const QString &number);

// Commits the save's transaction (the "rows held" save step first). A commit whose answer the
// lost connection took is remembered under the key (when there is one) before the error goes
// on: the server may have kept it. `written` is the row as the transaction leaves it, by which
// a later save tells the row it stored from one changed since.
void commit(fb::Transaction &tx, const QString &table, const QString &key, const QString &number,
            const QVariantMap &written = QVariantMap());

// What a save whose commit was never answered wrote: the number it was given and its row as
// its transaction left it (every column by upper-case name; empty when not recorded).
struct Pending
{
    QString number;
    QVariantMap written;
};

// The uncertain save of the key in the table, left uncertain; nothing when there is none.
std::optional<Pending> pending(const QString &table, const QString &key);
// The uncertain save of the key in the table is settled: found, or known not stored.
void settle(const QString &table, const QString &key);

// The number under which the uncertain save of the key was stored: looked for under its number
// first, then by its key. Nothing when no save of the key is uncertain, or when it was not
// stored (the save is then no longer uncertain either). Throws fb::Error while that cannot be
// known (the save stays uncertain).
std::optional<QString> resolve(fb::Attachment &db, const QString &table, const QString &keyColumn,
                               const QString &key);

} // namespace UncertainSave
