/*
 * Makes and removes the temporary files that are sent by e-mail. Both create functions end in
 * createRegistered, which makes the file and notes its path in a registry shared under a mutex.
 * Removal acts only on paths found there. The registry lives in memory, so files left by an
 * earlier run are not known to it.
 */
#include "MailAttachments.h"

#include <Files.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

// Every attachment file made in this run, by its absolute path, with whether it has a
// folder of its own. The report form and the mail service may run on different threads.
struct Registry
{
    QMutex mutex;
    QHash<QString, bool> files;
};

Registry &registry()
{
    static Registry r;
    return r;
}

// Makes different spellings of one path equal, so that lookups match what was inserted. Symbolic
// links are not resolved, and the file need not exist.
QString key(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

// An empty file of mode 0600 that did not exist before, registered as ours.
bool createRegistered(const QString &path, bool ownFolder, QString *error)
{
    // O_EXCL makes the call fail when the name is taken, even by a symbolic link, so an existing
    // file is never opened or registered.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return fail(error, path + QStringLiteral(": ") + systemError());
    ::close(fd);
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    r.files.insert(key(path), ownFolder);
    return true;
}

} // namespace

QString mailAttachmentFolder(const QString &dataFolder)
{
    if (dataFolder.isEmpty())
        return QString();
    QString folder = dataFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    folder += QStringLiteral("mail/");
    createPrivateDirectoryPath(folder);
    return folder;
}

QString createMailAttachmentFile(const QString &dataFolder, const QString &fileName, QString *error)
{
    const QString scratch = mailAttachmentFolder(dataFolder);
    // Covers both an empty data folder and a scratch folder that could not be created.
    if (scratch.isEmpty() || !QFileInfo(scratch).isDir()) {
        fail(error, QStringLiteral("Nie można utworzyć folderu ") + scratch);
        return QString();
    }
    // Drops any folder part: a/b/FV1.pdf gives FV1.pdf, while a name ending in "/" gives nothing
    // and is refused.
    const QString name = QFileInfo(fileName).fileName();
    if (name.isEmpty()) {
        fail(error, QStringLiteral("Brak nazwy pliku."));
        return QString();
    }
    // mkdtemp makes the folder for the owner alone and never reuses one that exists.
    QByteArray folder = QFile::encodeName(scratch + QStringLiteral("att-XXXXXX"));
    // mkdtemp writes the chosen suffix over the X's in this buffer, so the path can be built from
    // it only afterwards.
    if (!::mkdtemp(folder.data())) {
        fail(error, scratch + QStringLiteral(": ") + systemError());
        return QString();
    }
    const QString path = QFile::decodeName(folder) + QLatin1Char('/') + name;
    if (!createRegistered(path, true, error)) {
        QDir().rmdir(QFile::decodeName(folder));
        return QString();
    }
    return path;
}

QString mailBatchFilePath(const QString &dataFolder, const QString &fileName)
{
    const QString scratch = mailAttachmentFolder(dataFolder);
    return scratch.isEmpty() ? QString() : scratch + QFileInfo(fileName).fileName();
}

QString createMailBatchFile(const QString &dataFolder, const QString &fileName, QString *error)
{
    const QString path = mailBatchFilePath(dataFolder, fileName);
    if (path.isEmpty()) {
        fail(error, QStringLiteral("Brak folderu danych."));
        return QString();
    }
    // The scratch folder is the program's own: an earlier batch file there is replaced.
    if (QFileInfo(path).exists() || QFileInfo(path).isSymLink()) {
        // exists() is false for a dangling link, hence the second test; a link left here would
        // make createRegistered fail.
        if (!QFile::remove(path)) {
            fail(error, path + QStringLiteral(": nie można usunąć poprzedniego pliku."));
            return QString();
        }
    }
    return createRegistered(path, false, error) ? path : QString();
}

bool isMailAttachmentFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    return r.files.contains(key(path));
}

bool removeMailAttachmentFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString k = key(path);
    bool ownFolder = false;
    {
        Registry &r = registry();
        QMutexLocker lock(&r.mutex);
        const auto it = r.files.constFind(k);
        if (it == r.files.constEnd())
            return false;
        ownFolder = it.value();
        // Taken out under the lock, so of two callers only one goes on to delete. The entry is
        // gone even if deleting then fails.
        r.files.erase(it);
    }
    const bool removed = deleteFileIfExists(k);
    // rmdir removes only an empty folder, so it stays if the file could not be deleted.
    if (ownFolder)
        QDir().rmdir(QFileInfo(k).absolutePath());
    return removed;
}
