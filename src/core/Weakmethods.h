#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <functional>

// The program's clock. Every "today" and "now" that dates a document, a file
// or a filter goes through these, so tests can fix the moment.
//
// The program's day is Poland's, whatever zone the computer is set to: a document's date, its
// number's period, the declaration's month and KSeF's P_1 are all read on one calendar, the
// one KSeF and the tax office judge by. Only what belongs to this computer alone (its log's
// lines, the names of files it writes for itself) reads the computer's own clock.

// Today in Poland.
QDate currentDate();
// The time of day in Poland.
QTime currentTime();
// Now, as Poland's clock shows it (a fixed offset from UTC); one reading of the clock.
QDateTime currentDateTime();
// Now, as this computer's clock shows it in the zone it is set to.
QDateTime currentLocalDateTime();

// Poland's offset from UTC at a moment, in seconds: CET (UTC+1), or CEST (UTC+2) from 01:00
// UTC on the last Sunday of March to 01:00 UTC on the last Sunday of October. The rule is
// fixed, so it is computed here rather than read from the system's zone data, which a
// computer may lack: no missing file turns Poland's day into no day, and every workstation
// reads the same day whatever its zone data.
int polishOffsetSeconds(const QDateTime &moment);
// The moment as Poland's clock shows it (a fixed offset from UTC); invalid for an invalid one.
QDateTime polishTime(const QDateTime &moment);
// Poland's day at a moment.
QDate polishDate(const QDateTime &moment);

// Replaces the clock source; an empty function restores the system clock.
void setClockSource(std::function<QDateTime()> source);

// Milliseconds of a clock that only goes forward, whatever is done to the computer's clock
// meanwhile; counted from an arbitrary start, so only differences mean anything. Waits that
// must not end early when the clock is put right are timed by it.
qint64 monotonicMilliseconds();
// Replaces its source; an empty function restores the system's steady clock.
void setMonotonicSource(std::function<qint64()> source);
