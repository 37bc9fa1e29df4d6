/*
 * Resolves a program name to a path: an override set for that name decides alone, and without one
 * PATH is searched. Both functions reach the shared override table under one mutex.
 */
#include "ExternalTools.h"

#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <mutex>

namespace {

std::mutex &toolMutex()
{
    static std::mutex mutex;
    return mutex;
}

QHash<QString, QString> &toolOverrides()
{
    static QHash<QString, QString> overrides;
    return overrides;
}

} // namespace

QString externalToolPath(const QString &name)
{
    {
        // The archive worker asks from its own thread.
        std::lock_guard<std::mutex> lock(toolMutex());
        const auto it = toolOverrides().constFind(name);
        if (it != toolOverrides().cend()) {
            const QFileInfo info(it.value());
            // A set path that is no executable file gives an empty text; PATH is not tried in its
            // place.
            return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
        }
    }
    return QStandardPaths::findExecutable(name);
}

void setExternalToolPath(const QString &name, const QString &path)
{
    std::lock_guard<std::mutex> lock(toolMutex());
    if (path.isEmpty())
        toolOverrides().remove(name);
    else
        toolOverrides().insert(name, path);
}
