/*
 * Supplies the time in two forms: wall-clock moments turned to Polish time by a computed offset,
 * and a separate forward-only millisecond count. Each draws on a replaceable source, and on a
 * system clock while that source is empty. One mutex guards both sources.
 */
#include "Weakmethods.h"

#include <chrono>
#include <mutex>

namespace {

std::mutex &clockMutex()
{
    static std::mutex m;
    return m;
}

std::function<QDateTime()> &clockSource()
{
    static std::function<QDateTime()> source;
    return source;
}

// The moment the clock shows, in whatever form its source gives it.
QDateTime clockMoment()
{
    // Held while the source runs, and not recursive: a source that reads this clock or replaces a
    // source would deadlock.
    std::lock_guard<std::mutex> lock(clockMutex());
    if (clockSource())
        return clockSource()();
    return QDateTime::currentDateTimeUtc();
}

// 01:00 UTC on the last Sunday of the month: when Poland's clock turns.
QDateTime turnOf(int year, int month)
{
    const QDate first(year, month, 1);
    // The step back from the last day is its weekday modulo 7: 31 March 2024 is a Sunday, 0 days
    // back; 31 October 2024 is a Thursday, 4 days back to the 27th.
    const QDate last(year, month, first.daysInMonth());
    // dayOfWeek: Monday 1 ... Sunday 7.
    return QDateTime(last.addDays(-(last.dayOfWeek() % 7)), QTime(1, 0), Qt::UTC);
}

} // namespace

int polishOffsetSeconds(const QDateTime &moment)
{
    const QDateTime utc = moment.toUTC();
    const int year = utc.date().year();
    // Compared in UTC, where the local hour that occurs twice in October is unambiguous.
    const bool summer = utc >= turnOf(year, 3) && utc < turnOf(year, 10);
    return summer ? 2 * 3600 : 3600;
}

QDateTime polishTime(const QDateTime &moment)
{
    if (!moment.isValid())
        return {};
    return moment.toOffsetFromUtc(polishOffsetSeconds(moment));
}

QDate polishDate(const QDateTime &moment)
{
    return polishTime(moment).date();
}

QDateTime currentDateTime()
{
    return polishTime(clockMoment());
}

QDateTime currentLocalDateTime()
{
    return clockMoment().toLocalTime();
}

QDate currentDate()
{
    return currentDateTime().date();
}

QTime currentTime()
{
    // A reading separate from currentDate()'s; a date and time that belong together need one
    // currentDateTime(), or midnight may fall between them.
    return currentDateTime().time();
}

void setClockSource(std::function<QDateTime()> source)
{
    std::lock_guard<std::mutex> lock(clockMutex());
    clockSource() = std::move(source);
}

namespace {

std::function<qint64()> &monotonicSource()
{
    static std::function<qint64()> source;
    return source;
}

} // namespace

qint64 monotonicMilliseconds()
{
    {
        std::lock_guard<std::mutex> lock(clockMutex());
        if (monotonicSource())
            return monotonicSource()();
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void setMonotonicSource(std::function<qint64()> source)
{
    std::lock_guard<std::mutex> lock(clockMutex());
    monotonicSource() = std::move(source);
}
