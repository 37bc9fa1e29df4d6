/*
 * Keeps one replaceable query function for the controls and calls it only when the database is
 * ready.
 */
#include "ControlsDatabase.h"

#include <StartupError.h>

namespace {

ControlsQueryReader &installedReader()
{
    // Built on first use, so an installer that runs during static initialisation finds it ready.
    static ControlsQueryReader reader;
    return reader;
}

} // namespace

ControlsQueryReader setControlsQueryReader(ControlsQueryReader reader)
{
    ControlsQueryReader old = std::move(installedReader());
    installedReader() = std::move(reader);
    return old;
}

std::optional<QList<QStringList>> readControlsQuery(const QString &sql, const QStringList &columns)
{
    // Calling an empty std::function throws, so a reader that was not installed is caught here.
    if (!isDatabaseReady() || !installedReader())
        return std::nullopt;
    return installedReader()(sql, columns);
}
