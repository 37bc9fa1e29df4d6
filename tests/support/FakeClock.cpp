/*
 * Puts test-controlled readings behind the program's wall, steady and boot-time clocks, and sets
 * the process time zone. Each clock object installs sources that capture itself and clears them in
 * its destructor. A later object replaces an earlier one's sources, so two clock objects must not
 * overlap.
 */
#include "FakeClock.h"

#include "BootClock.h"
#include "Weakmethods.h"

#include <QTimeZone>
#include <QtGlobal>

#include <chrono>
#include <ctime>

QDateTime inPoland(const QDate &date, const QTime &time)
{
    // Summer time first: at the autumn turn's repeated hour the earlier moment.
    for (const int offset : {2 * 3600, 3600}) {
        const QDateTime moment(date, time, Qt::OffsetFromUTC, offset);
        // An offset counts only if Poland has it at that very moment: 12:00 in January read at +2
        // h is 10:00 UTC, where the offset is 1 h, so the second pass answers.
        if (polishOffsetSeconds(moment) == offset)
            return moment;
    }
    // An hour the spring turn skips: read as winter time.
    return QDateTime(date, time, Qt::OffsetFromUTC, 3600);
}

FakeClock::FakeClock(const QDateTime &moment)
    : m_moment(moment)
{
    setClockSource([this] { return m_moment; });
    setMonotonicSource([this] { return m_steadyMs; });
    setBootClockSource([this] { return BootClock{m_bootId, m_steadyMs - m_bootStartMs}; });
}

FakeClock::~FakeClock()
{
    setClockSource({});
    setMonotonicSource({});
    setBootClockSource({});
}

void FakeClock::set(const QDateTime &moment)
{
    // Must come before m_moment is overwritten, as the difference is taken from the old moment.
    m_steadyMs += m_moment.msecsTo(moment);
    m_moment = moment;
}

void FakeClock::advanceSeconds(qint64 seconds)
{
    m_moment = m_moment.addSecs(seconds);
    m_steadyMs += seconds * 1000;
}

void FakeClock::reboot()
{
    // Counts up the number after the last dash: "fake-boot-1" becomes "fake-boot-2".
    m_bootId
        = QStringLiteral("fake-boot-%1").arg(m_bootId.section(QLatin1Char('-'), -1).toInt() + 1);
    // The steady clock runs on, and the boot-time reading, its distance from here, restarts at 0.
    m_bootStartMs = m_steadyMs;
}

ShiftedClock::ShiftedClock()
{
    setClockSource([this] { return QDateTime::currentDateTime().addMSecs(m_wallMs); });
    setMonotonicSource([this] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
                   .count()
               + m_passedMs;
    });
    setBootClockSource([this] {
        BootClock now = systemBootClock();
        now.milliseconds += m_passedMs;
        return now;
    });
}

ShiftedClock::~ShiftedClock()
{
    setClockSource({});
    setMonotonicSource({});
    setBootClockSource({});
}

ProcessTimeZone::ProcessTimeZone(const char *zone)
    : m_previous(qgetenv("TZ"))
    , m_hadZone(qEnvironmentVariableIsSet("TZ"))
{
    qputenv("TZ", zone);
    tzset();
}

ProcessTimeZone::~ProcessTimeZone()
{
    if (m_hadZone)
        qputenv("TZ", m_previous);
    else
        qunsetenv("TZ");
    tzset();
}
