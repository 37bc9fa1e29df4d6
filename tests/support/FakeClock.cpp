#include "FakeClock.h"

#include "Weakmethods.h"

FakeClock::FakeClock(const QDateTime &moment)
    : m_moment(moment)
{
    setClockSource([this] { return m_moment; });
    setMonotonicSource([this] { return m_steadyMs; });
}

FakeClock::~FakeClock()
{
    setClockSource({});
    setMonotonicSource({});
}

void FakeClock::set(const QDateTime &moment)
{
    m_steadyMs += m_moment.msecsTo(moment);
    m_moment = moment;
}

void FakeClock::advanceSeconds(qint64 seconds)
{
    m_moment = m_moment.addSecs(seconds);
    m_steadyMs += seconds * 1000;
}
