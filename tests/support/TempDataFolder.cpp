/*
 * Redirects the PUBLIC environment variable of the process to a temporary folder for the object's
 * lifetime, and reads and writes test files there.
 */
#include "TempDataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TempDataFolder::TempDataFolder()
    : m_oldPublic(qgetenv("PUBLIC"))
    , m_hadPublic(qEnvironmentVariableIsSet("PUBLIC"))
{
    qputenv("PUBLIC", m_dir.path().toUtf8());
}

TempDataFolder::~TempDataFolder()
{
    // An absent variable differs from an empty one, so it is removed again instead of set to
    // empty.
    if (m_hadPublic)
        qputenv("PUBLIC", m_oldPublic);
    else
        qunsetenv("PUBLIC");
}

QString TempDataFolder::writeFile(const QString &name, const QByteArray &content) const
{
    const QString full = QFileInfo(name).isAbsolute() ? name : m_dir.filePath(name);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile f(full);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(content);
    return full;
}

QByteArray TempDataFolder::readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}
