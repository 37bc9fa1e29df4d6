#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <functional>

// The program's clock. Every "today" and "now" that dates a document, a file
// or a filter goes through these two, so tests can fix the moment.

// Today's local date.
QDate currentDate();
// The current local time of day.
QTime currentTime();
// Both at once, read from one reading of the clock.
QDateTime currentDateTime();

// Replaces the clock source; an empty function restores the system clock.
void setClockSource(std::function<QDateTime()> source);

// Milliseconds of a clock that only goes forward, whatever is done to the computer's clock
// meanwhile; counted from an arbitrary start, so only differences mean anything. Waits that
// must not end early when the clock is put right are timed by it.
qint64 monotonicMilliseconds();
// Replaces its source; an empty function restores the system's steady clock.
void setMonotonicSource(std::function<qint64()> source);
