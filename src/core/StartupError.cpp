/*
 * Holds one process-wide start-up error behind a single mutex: a level with its detail number, and
 * a separate cause line. Levels compete by severity, while the cause is simply the latest one
 * recorded; a reset clears both. Cause lines are composed in one place, go to the log bare, and
 * reach the user with the log's path appended.
 */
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
    // Built on first use, so a record made while other static objects are still being constructed
    // finds it ready.
    static StartupErrorState s;
    return s;
}

} // namespace

bool startupErrorReplaces(int current, int next)
{
    // Lower is more severe: with 3 recorded, a next level of 3 or 1 replaces it and 5 does not.
    // The initial 7 gives way to every level of the enum.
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

namespace {

QString causeLine(const QString &file, const QString &reason)
{
    QString line = QStringLiteral("Plik: \u201E") + file + QStringLiteral("\u201D");
    if (!reason.isEmpty())
        line += QStringLiteral(" \u2014 ") + reason;
    return line;
}

QString withLogPointer(const QString &line)
{
    const QString log = logFilePath();
    // With no log path there is nothing to point to, so the line stays as it is.
    if (log.isEmpty())
        return line;
    return line + QStringLiteral(" (szczeg\u00F3\u0142y w dzienniku: ") + log + QLatin1Char(')');
}

// The line that sends the user to the log is there when the user looks: whatever else
// the failing step wrote, its cause is written under it.
void logCause(const QString &line)
{
    getLogging()->error(QStringLiteral("Start: ") + line);
}

} // namespace

QString startupErrorCauseLine(const QString &file, const QString &reason)
{
    const QString line = causeLine(file, reason);
    logCause(line);
    return withLogPointer(line);
}

QString startupErrorCauseLine(const QString &file, const QString &reason, const QString &loggedFile,
                              const QString &loggedReason)
{
    logCause(causeLine(loggedFile, loggedReason));
    return withLogPointer(causeLine(file, reason));
}

void recordStartupErrorCause(const QString &file, const QString &reason)
{
    // The bare cause is what the log gets; the line with the log's path is what is kept, compared
    // and printed.
    const QString cause = causeLine(file, reason);
    const QString line = withLogPointer(cause);
    {
        // The lock ends with this block, before the log and standard error are written, so slow
        // output does not hold up threads that read the state.
        StartupErrorState &s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        // A retry that meets the same cause says nothing new.
        if (s.cause == line)
            return;
        s.cause = line;
    }
    logCause(cause);
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

QString startupErrorCause()
{
    StartupErrorState &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.cause;
}
