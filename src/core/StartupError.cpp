#include "StartupError.h"

#include "Logging.h"

#include <cstdio>
#include <mutex>

namespace {

// Level and detail change together, so one lock guards the pair.
struct StartupErrorState
{
    std::mutex mutex;
    int level = static_cast<int>(StartupErrorLevel::None);
    int detail = 0;
    QString cause;
};

StartupErrorState &state()
{
    static StartupErrorState s;
    return s;
}

} // namespace

bool startupErrorReplaces(int current, int next)
{
    return next <= current;
}

void recordStartupError(int level, int detail)
{
    StartupErrorState &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!startupErrorReplaces(s.level, level))
        return;
    s.level = level;
    s.detail = detail;
}

void recordStartupError(StartupErrorLevel level, int detail)
{
    recordStartupError(static_cast<int>(level), detail);
}

void resetStartupError()
{
    StartupErrorState &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.level = static_cast<int>(StartupErrorLevel::None);
    s.detail = 0;
    s.cause.clear();
}

int startupErrorLevel()
{
    StartupErrorState &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.level;
}

int startupErrorDetail()
{
    StartupErrorState &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.detail;
}

bool isDatabaseReady()
{
    return startupErrorLevel() >= static_cast<int>(StartupErrorLevel::MainWindowSettings);
}

QString startupErrorCauseLine(const QString &file, const QString &reason)
{
    QString line = QStringLiteral("Plik: \u201E") + file + QStringLiteral("\u201D");
    if (!reason.isEmpty())
        line += QStringLiteral(" \u2014 ") + reason;
    const QString log = logFilePath();
    if (!log.isEmpty())
        line += QStringLiteral(" (szczeg\u00F3\u0142y w dzienniku: ") + log + QLatin1Char(')');
    return line;
}

void recordStartupErrorCause(const QString &file, const QString &reason)
{
    const QString line = startupErrorCauseLine(file, reason);
    {
        StartupErrorState &s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        // A retry that meets the same cause says nothing new.
        if (s.cause == line)
            return;
        s.cause = line;
    }
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

QString startupErrorCause()
{
    StartupErrorState &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.cause;
}
