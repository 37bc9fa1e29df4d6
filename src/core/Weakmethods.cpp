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

} // namespace

QDateTime currentDateTime()
{
    std::lock_guard<std::mutex> lock(clockMutex());
    if (clockSource())
        return clockSource()();
    return QDateTime::currentDateTime();
}

QDate currentDate()
{
    return currentDateTime().date();
}

QTime currentTime()
{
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
