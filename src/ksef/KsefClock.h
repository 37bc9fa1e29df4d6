#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <Weakmethods.h>

// KSeF's times (when a token or a session expires) are read on KSeF's clock, and the
// computer's clock may be anything: a wrong time zone, summer time, a clock set by hand. A
// life KSeF gives is therefore measured from when it arrived, by a clock that setting the
// computer's time cannot move, never by comparing KSeF's moments with the computer's clock.
namespace KsefClock {

// When something ends, kept so that the computer's clock cannot move it: by the boot-time
// clock in this run and in any later run of the same start of the computer (its boot id
// says which start), and by the computer's clock only after the computer was started again.
struct Deadline
{
    QString bootId;
    qint64 bootEndMs = 0;
    // The computer's clock (UTC) when it ends, as that clock stood when it was set.
    QDateTime wallEnd;

    bool isSet() const { return wallEnd.isValid(); }
    // The milliseconds left now; 0 or less once over (or never set).
    qint64 remainingMs() const;
    // The end that many milliseconds from now.
    static Deadline after(qint64 ms);
    // {"boot": id, "bootEnd": ms, "end": ISO time}; an object without them reads as unset.
    QJsonObject toJson() const;
    static Deadline fromJson(const QJsonObject &object);
};

// The moment an HTTP Date (or a Retry-After given as a date) names, in any of its three forms
// (UTC); invalid when it is none. now decides the century of a two-digit year.
QDateTime httpDate(const QByteArray &value, const QDateTime &now);

// How long is left of what KSeF says ends at validUntil (its ISO 8601 form), counted on
// KSeF's clock from serverDate (its answer's Date), or, when that is unknown, from the
// computer's now; ok false when validUntil is no moment.
qint64 lifeMs(const QString &validUntil, const QDateTime &serverDate, const QDateTime &now,
              bool *ok);

// How far the computer's clock is ahead of KSeF's (behind: negative), in seconds, from an
// answer's Date and the computer's clock when it came; 0 when the Date is unknown.
qint64 aheadSeconds(const QDateTime &serverDate, const QDateTime &received);

// A difference worth telling: a minute or more (a Date has whole seconds, and an answer
// takes its time).
bool differenceMatters(qint64 aheadSeconds);

// Poland's offset, time and day at a moment: the program clock's rule (Weakmethods.h). KSeF
// judges an invoice's date (P_1) by Poland's calendar, so every day meant for KSeF is read in
// Poland, whatever zone the computer is set to.
using ::polishDate;
using ::polishOffsetSeconds;
using ::polishTime;

// Poland's day by the computer's clock (the program's today): KSeF's date as far as it is
// known before KSeF has answered.
QDate polishToday();
// KSeF's day: its clock (the computer's clock less how far it is ahead of KSeF's) in Poland.
QDate ksefDate(qint64 aheadSeconds);

// What KSeF's answers showed of this computer's clock, kept for the run: every answer with a
// Date notes how far the clock was ahead of KSeF's (behind: negative); a Date KSeF's own
// token contradicts is forgotten, as it measures nothing.
void noteClockAhead(qint64 aheadSeconds);
void forgetClockAhead();
// How far the computer's clock is ahead of KSeF's now, by the last Date noted: moved by as
// much as the computer's clock was set since (measured against the boot-time clock, which
// setting it does not move), so a clock put right reads as right. false when no Date was
// noted in this run, or the computer was started again since.
bool knownClockAhead(qint64 *aheadSeconds);

// The day a send judges an invoice's date by: KSeF's day once its Date has shown this
// computer's clock off by a difference worth telling, else Poland's day by the computer's
// clock. An invoice the user dated on KSeF's day is then neither refused as dated in the
// future nor asked about, and a date put right is put on KSeF's day.
QDate sendToday();

// The user's sentence: the computer's clock differs from KSeF's by so many minutes, and
// what to do. Translated into the interface language.
QString differenceText(qint64 aheadSeconds);

// Why a token KSeF gave (valid until validUntil, its ISO 8601 form) could not be used when it
// came, judged as the program judged it: by KSeF's own moments when its answer had a Date
// (serverDate), else by the computer's clock when it came (received). A token is used only
// while more than marginSeconds of its life are left.
struct UnusableToken
{
    // The user's sentence, translated into the interface language.
    QString text;
    // KSeF's Date is at or after the end KSeF gave the token: KSeF's own moments disagree,
    // so that Date says nothing trustworthy about the computer's clock either.
    bool ksefMomentsDisagree = false;
};
UnusableToken unusableToken(const QString &validUntil, const QDateTime &serverDate,
                            const QDateTime &received, int marginSeconds);

} // namespace KsefClock
