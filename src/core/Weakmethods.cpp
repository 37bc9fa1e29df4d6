#include "Weakmethods.h"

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
