#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <atomic>

// A moment as Poland's clock reads it: the program's day and time of day.
QDateTime inPoland(const QDate &date, const QTime &time);

// Fixes the program clock at a moment for the life of the object, and with it the steady and
// the boot-time clock: time passes only when the test says so.
class FakeClock
{
public:
    explicit FakeClock(const QDateTime &moment);
    ~FakeClock();
    FakeClock(const FakeClock &) = delete;
    FakeClock &operator=(const FakeClock &) = delete;

    // Time passes up to the moment (the steady and boot-time clocks move by as much).
    void set(const QDateTime &moment);
    void advanceSeconds(qint64 seconds);
    // The computer's clock is put forward (or back, negative) while no time passes: the
    // steady and boot-time clocks stand.
    void moveWallClock(qint64 seconds) { m_moment = m_moment.addSecs(seconds); }
    // The computer is started again: a new boot id, its boot-time clock from the start.
    void reboot();

private:
    QDateTime m_moment;
    qint64 m_steadyMs = 1000000;
    qint64 m_bootStartMs = 0;
    QString m_bootId = QStringLiteral("fake-boot-1");
};

// The real clocks, shifted: time goes on as it does, and the test can make time pass at once
// (the computer's clock, the steady and the boot-time clock alike) or move the computer's
// clock alone, as a user who sets it does. KSeF's fake is moved by the test alike.
class ShiftedClock
{
public:
    ShiftedClock();
    ~ShiftedClock();
    ShiftedClock(const ShiftedClock &) = delete;
    ShiftedClock &operator=(const ShiftedClock &) = delete;

    void passSeconds(qint64 seconds)
    {
        m_passedMs.fetch_add(seconds * 1000);
        m_wallMs.fetch_add(seconds * 1000);
    }
    void moveWallClock(qint64 seconds) { m_wallMs.fetch_add(seconds * 1000); }

private:
    // Read by the worker's and the fake server's threads.
    std::atomic<qint64> m_wallMs{0};
    std::atomic<qint64> m_passedMs{0};
};

// The zone the computer is set to (TZ), as a workstation set to it has it, for the life of the
// object; the earlier setting comes back after. Make it before any local time the test means
// in that zone.
class ProcessTimeZone
{
public:
    explicit ProcessTimeZone(const char *zone);
    ~ProcessTimeZone();
    ProcessTimeZone(const ProcessTimeZone &) = delete;
    ProcessTimeZone &operator=(const ProcessTimeZone &) = delete;

private:
    QByteArray m_previous;
    bool m_hadZone = false;
};
