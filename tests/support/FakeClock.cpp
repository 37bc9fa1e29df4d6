#include "FakeClock.h"

#include "Weakmethods.h"

FakeClock::FakeClock(const QDateTime &moment)
    : m_moment(moment)
{
    setClockSource([this] { return m_moment; });
}

FakeClock::~FakeClock()
{
    setClockSource({});
}
