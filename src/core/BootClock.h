#pragma once

#include <QString>

#include <functional>

// The computer's clock of its own start: which start this is (Linux's boot id, new at every
// start of the computer) and the milliseconds since it (the boot-time clock, which runs on
// through suspend and is never moved by setting the computer's clock). Unlike the steady
// clock it means the same to every process of one start, so a later run can measure a time
// an earlier one kept. bootId is empty where the system tells none (the milliseconds are then
// the steady clock's, meaningful within this run only).
struct BootClock
{
    QString bootId;
    qint64 milliseconds = 0;
};
BootClock bootClock();
// The system's reading, whatever source is set (tests that shift it start from it).
BootClock systemBootClock();
// Replaces its source, so tests can let time run on while the computer's clock is moved; an
// empty function restores the system's.
void setBootClockSource(std::function<BootClock()> source);
