#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace fb {
class Attachment;
class Transaction;
} // namespace fb

// Which workstation is doing a long piece of work that holds rows others need (a save of a
// sales document, an upgrade of the schema), and since when. A workstation that finds such
// a row held is told who holds it instead of only that it waits: the holder may be a
// computer that hangs, and its user is the one who can end the wait.
//
// The mark lives in the server's memory as a variable of the holder's transaction, so it
// goes with the transaction however that ends (a commit, a rollback, a connection the
// server drops) and costs no write another workstation could wait for.
namespace WorkstationActivity {

inline constexpr const char *SalesSave = "GARVANTO_ZAPIS_SPRZEDAZY";
inline constexpr const char *SchemaUpgrade = "GARVANTO_AKTUALIZACJA";

struct Holder
{
    // The computer's name, as its user knows it.
    QString workstation;
    // When the work began, on the holder's clock.
    QDateTime since;
};

// This computer's name as the others are told it.
QString thisWorkstation();

// Marks the transaction as doing the activity until it ends. Throws fb::Error when the
// server refuses.
void mark(fb::Attachment &db, fb::Transaction &tx, const char *activity);

// The workstation whose open transaction, on another attachment than `db`'s, does the
// activity; the one that began first when there are several. None when nobody does, or when
// the server does not show this login the others' attachments; a failure of the look is
// none as well.
std::optional<Holder> find(fb::Attachment &db, const char *activity);

// "<workstation> (od <time>)": the time alone when it is today, else with its date.
QString describe(const Holder &holder, const QDateTime &now = QDateTime::currentDateTime());

} // namespace WorkstationActivity
