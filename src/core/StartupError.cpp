#include "StartupError.h"

#include <mutex>

namespace {

// Level and detail change together, so one lock guards the pair.
struct StartupErrorState
{
    std::mutex mutex;
    int level = static_cast<int>(StartupErrorLevel::None);
    int detail = 0;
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
