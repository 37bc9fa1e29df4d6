#pragma once

#include <QDateTime>

// Fixes the program clock at a moment for the life of the object.
class FakeClock
{
public:
    explicit FakeClock(const QDateTime &moment);
    ~FakeClock();
    FakeClock(const FakeClock &) = delete;
    FakeClock &operator=(const FakeClock &) = delete;

    void set(const QDateTime &moment) { m_moment = moment; }
    void advanceSeconds(qint64 seconds) { m_moment = m_moment.addSecs(seconds); }

private:
    QDateTime m_moment;
};
