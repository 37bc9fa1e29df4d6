#pragma once

#include <QDateTime>

// Fixes the program clock at a moment for the life of the object, and with it the steady
// clock: time passes only when the test says so.
class FakeClock
{
public:
    explicit FakeClock(const QDateTime &moment);
    ~FakeClock();
    FakeClock(const FakeClock &) = delete;
    FakeClock &operator=(const FakeClock &) = delete;

    // Time passes up to the moment (the steady clock moves by as much).
    void set(const QDateTime &moment);
    void advanceSeconds(qint64 seconds);
    // The computer's clock is put forward (or back, negative) while no time passes: the
    // steady clock stands.
    void moveWallClock(qint64 seconds) { m_moment = m_moment.addSecs(seconds); }

private:
    QDateTime m_moment;
    qint64 m_steadyMs = 1000000;
};
