#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A throwaway folder for one test. While it lives, PUBLIC points at it, so the
// program's data folder (PUBLIC + "/Tavrenco/<product>/") lands inside it.
class TempDataFolder
{
public:
    TempDataFolder();
    ~TempDataFolder();
    TempDataFolder(const TempDataFolder &) = delete;
    TempDataFolder &operator=(const TempDataFolder &) = delete;

    // The temporary root, without a trailing "/".
    QString path() const { return m_dir.path(); }
    // A path inside the root; folders are not created.
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    // Writes a file (creating its folders) and returns its full path.
    QString writeFile(const QString &name, const QByteArray &content) const;
    static QByteArray readFile(const QString &path);

private:
    QTemporaryDir m_dir;
    QByteArray m_oldPublic;
    bool m_hadPublic = false;
};
