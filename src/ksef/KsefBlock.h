#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

struct KsefEndpoint;

// KSeF's block of one taxpayer. After a 429 KSeF takes no request for that taxpayer until the
// time its Retry-After names, and lengthens the block for every request made inside it. Every
// 429 is kept, a short one the client waits out on its own included (kept before the wait
// begins and ended when it is over), so a program that dies during the wait does not come
// back inside it. The block is kept in a file of the working folder (0600), one for each
// environment and taxpayer, with when it was received and how long KSeF said it lasts, so
// every client of this run, every later action and a program started again hold to it alike.
// The process that met the 429 also holds it in memory, timed by the steady clock from the
// answer's arrival: neither a file damaged, replaced or removed meanwhile nor the computer's
// clock put right ends it sooner. A file that cannot be read is a block, never no block.
namespace KsefBlock {

// The longest block believed: a longer wait KSeF names, or a kept block ending further ahead,
// is cut to this (a wait of decades is a fault of the answer or of a clock, and the user
// would never send again).
constexpr qint64 CeilingSeconds = 24 * 3600;
// The block taken when a 429 names no wait the program can read (no Retry-After, or one
// that is neither a count of seconds nor an HTTP date): long enough not to lengthen KSeF's
// block by coming back at once, short enough to try again the same working day.
constexpr qint64 UnreadableWaitSeconds = 600;

// The wait a 429's Retry-After names, in seconds: a count of seconds (read as 64 bits; one
// beyond them is the largest count) or an HTTP date (IMF-fixdate and the obsolete RFC 850 and
// asctime forms), counted from the answer's Date when it has one (KSeF's own clock, so a
// workstation's wrong clock does not stretch or cut it), else from now; a date already past
// is 0. -1 when the value is none of these.
qint64 retryAfterSeconds(const QByteArray &retryAfter, const QByteArray &date,
                         const QDateTime &now);

// A block in force.
struct Block
{
    // Its end (the program's clock, local time); invalid when there is none.
    QDateTime until;
    // The file that keeps it (or would have kept it).
    QString file;
    // Why it could not be written to that file: it holds only until the program ends. Empty
    // when the file keeps it.
    QString notKept;
    // Why the file was found damaged (not a regular file, unreadable, no block in it) while
    // the block lasts; empty when it was not. endUnknown: nothing told its end then, so it is
    // the block of an unreadable wait from that moment.
    QString damaged;
    bool endUnknown = false;

    bool isValid() const { return until.isValid(); }
};

// The block in force now for the taxpayer of the environment: the one this process met (its
// end on the steady clock) or the later one its file keeps. A kept end further ahead than the
// wait KSeF gave counted from when it came, or received "later" than now (the clock was ahead
// then), counts from now; one further ahead than the ceiling is cut to it; either is written
// back so the end stays where it was put. The file is read only when it is a regular file,
// opened without blocking. One that cannot be read or holds no block is logged and counts as
// a block: the end this process knows, else one of UnreadableWaitSeconds from now; a good
// file is written in its place.
Block current(const QString &workingFolder, const QString &environmentName, const QString &nip);
// Its end alone; invalid when there is none.
QDateTime until(const QString &workingFolder, const QString &environmentName, const QString &nip);
// The same for the endpoint's environment and taxpayer.
QDateTime until(const KsefEndpoint &endpoint);

// Keeps a block of that many seconds (at most the ceiling) from now for the endpoint's
// taxpayer; a later end in force already stays. The end in force. When the file cannot be
// written (logged) the block is held in memory for the rest of the run. own, when given, is
// set to whether the end returned is the one this call kept (not a later one already there).
QDateTime note(const KsefEndpoint &endpoint, qint64 seconds, bool *own = nullptr);

// Ends the block of the endpoint's taxpayer that note() kept with that end, once its wait is
// over: the file (or this run's hold) goes when it still holds that very end; a later block
// noted meanwhile stays.
void release(const KsefEndpoint &endpoint, const QDateTime &end);

// The file that keeps the block of the taxpayer in the environment.
QString path(const QString &workingFolder, const QString &environmentName, const QString &nip);

// What the user is told: KSeF takes no requests of that NIP now, and when to try again ("HH:mm:ss"
// today, else with the date). what, when not empty, says what was stopped and goes before the
// time. Then that its file was found damaged, when it was, and where the block is kept and
// how to end it sooner, or that it could not be kept and holds only until the program is
// closed.
QString message(const Block &block, const QString &nip, const QString &what = QString());

} // namespace KsefBlock
