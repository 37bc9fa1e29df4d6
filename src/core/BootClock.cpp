/*
 * Answers how long the computer has been running and in which start, from a replaceable source or
 * from the system. bootClock asks the installed source first and falls back to systemBootClock.
 * One mutex guards the source.
 */
#include "BootClock.h"

#include <QFile>

#include <chrono>
#include <mutex>

#include <time.h>

namespace {

std::mutex &sourceMutex()
{
    static std::mutex m;
    return m;
}

std::function<BootClock()> &bootSource()
{
    static std::function<BootClock()> source;
    return source;
}

QString readBootId()
{
#ifdef Q_OS_LINUX
    QFile file(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    if (file.open(QIODevice::ReadOnly))
        return QString::fromLatin1(file.read(64)).trimmed();
#endif
    return QString();
}

} // namespace

BootClock systemBootClock()
{
    // The id is the same for the whole run: read once.
    static const QString id = readBootId();
    BootClock now;
    now.bootId = id;
#ifdef Q_OS_LINUX
    timespec ts{};
    if (!id.isEmpty() && clock_gettime(CLOCK_BOOTTIME, &ts) == 0) {
        now.milliseconds = qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
        return now;
    }
#endif
    // An id next to steady-clock milliseconds would make them look comparable between processes,
    // so it is dropped even when it was read.
    now.bootId.clear();
    now.milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
    return now;
}

BootClock bootClock()
{
    {
        std::lock_guard<std::mutex> lock(sourceMutex());
        // The source runs with the lock held: it may call systemBootClock, but calling bootClock
        // or setBootClockSource from it would lock the same mutex twice.
        if (bootSource())
            return bootSource()();
    }
    return systemBootClock();
}

void setBootClockSource(std::function<BootClock()> source)
{
    std::lock_guard<std::mutex> lock(sourceMutex());
    bootSource() = std::move(source);
}
