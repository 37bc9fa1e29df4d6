/*
 * Makes the owner-only working folder and writes, reads and removes single files, mostly through
 * POSIX calls so that modes, flushing and error codes stay under its control. Writing goes to a
 * temporary file that is renamed over the target as the last step. Both readers take a byte limit
 * from the caller and hand out content only after the whole file has passed it. Failures come back
 * as return values with a reason; where the reason is taken from errno, it must be read before
 * another system call can change it.
 */
#include "KsefFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace KsefFiles {

namespace {

// The system's reason in the user's words: the reasons end up in messages of the program,
// which speaks Polish whatever the system's locale.
QString systemError()
{
    // The number is copied before any text is built, because later calls may change errno and the
    // default branch still prints it.
    switch (const int code = errno) {
    case EISDIR:
        return QStringLiteral("w miejscu pliku jest folder");
    case EACCES:
    case EPERM:
        return QStringLiteral("brak uprawnień do zapisu");
    case ENOSPC:
        return QStringLiteral("brak miejsca na dysku");
    case EDQUOT:
        return QStringLiteral("wyczerpany przydział miejsca na dysku");
    case EROFS:
        return QStringLiteral("dysk jest tylko do odczytu");
    case ENOENT:
        return QStringLiteral("folder nie istnieje");
    case ENOTDIR:
        return QStringLiteral("część ścieżki nie jest folderem");
    case ENAMETOOLONG:
        return QStringLiteral("za długa ścieżka");
    case EIO:
        return QStringLiteral("błąd zapisu na dysku");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("za dużo otwartych plików");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("plik jest używany");
    default:
        return QStringLiteral("błąd systemu nr %1").arg(code);
    }
}

// A folder that already exists counts as success. The chmod runs in both cases, as the mode given
// to mkdir is reduced by the process umask and has no effect on an existing folder.
bool makeOwnerOnlyFolder(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    // An existing folder of an older version may be open to others: close it.
    return ::chmod(name.constData(), 0700) == 0;
}

} // namespace

QString workingFolder(const QString &dataFolder)
{
    QString base = dataFolder;
    if (base.isEmpty())
        return {};
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    if (!QDir().mkpath(base))
        return {};
    // The parent comes first because mkdir makes one level at a time, and both levels are closed
    // to others.
    if (!makeOwnerOnlyFolder(base + QStringLiteral("KSeF"))
        || !makeOwnerOnlyFolder(base + QStringLiteral("KSeF/API")))
        return {};
    return base + QStringLiteral("KSeF/API/");
}

QString writeOwnerOnly(const QString &path, const QByteArray &content, bool durable)
{
    // mkstemp replaces the six X characters in this array, so afterwards it holds the real name
    // used by rename and unlink. The temporary file lies beside the target, which keeps the rename
    // within one folder.
    QByteArray temporary = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return path + QStringLiteral(": ") + systemError();
    const char *data = content.constData();
    qsizetype left = content.size();
    QString reason;
    while (left > 0) {
        // One call may take fewer bytes than asked: with 10000 left and 4096 written, the pointer
        // moves on by 4096 and 5904 remain for the next turn.
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            reason = systemError();
            break;
        }
        data += written;
        left -= written;
    }
    // The flush has to come before the rename, or after a power cut the final name could stand for
    // data that never reached the disk.
    if (reason.isEmpty() && durable && ::fsync(fd) != 0)
        reason = systemError();
    // The descriptor is closed even after an error. A failed close can be the first sign of a lost
    // write, so it counts, but it doesn't replace an earlier reason.
    if (::close(fd) != 0 && reason.isEmpty())
        reason = systemError();
    // The rename replaces an existing target in one step and is reached only when everything
    // before it succeeded.
    if (reason.isEmpty()
        && ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0)
        reason = systemError();
    if (!reason.isEmpty()) {
        ::unlink(temporary.constData());
        return path + QStringLiteral(": ") + reason;
    }
    return {};
}

bool readSmall(const QString &path, qint64 maxBytes, QByteArray *content, QString *error)
{
    content->clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    if (file.size() > maxBytes) {
        if (error)
            *error = path + QStringLiteral(": larger than %1 bytes").arg(maxBytes);
        return false;
    }
    // One byte more than allowed is requested, which catches a file that grew after the size
    // check: with a limit of 100, getting 101 bytes means too large.
    QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes) {
        if (error)
            *error = path + QStringLiteral(": larger than %1 bytes").arg(maxBytes);
        return false;
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    *content = bytes;
    return true;
}

Found readRegular(const QString &path, qint64 maxBytes, QByteArray *content, QString *reason)
{
    content->clear();
    reason->clear();
    // O_NONBLOCK: opening a named pipe for reading would otherwise wait for a writer forever.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Just ENOENT means Missing; a path through something that is not a folder is Unusable.
        // Lack of permission gets its own text here because systemError speaks of writing.
        if (errno == ENOENT)
            return Found::Missing;
        *reason = errno == EACCES || errno == EPERM ? QStringLiteral("brak uprawnień do odczytu")
                                                    : systemError();
        return Found::Unusable;
    }
    struct stat st;
    Found found = Found::Read;
    // The check uses the open descriptor, not the path, so the file examined is the very one read
    // below even if the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        *reason = systemError();
        found = Found::Unusable;
    } else if (S_ISDIR(st.st_mode)) {
        *reason = QStringLiteral("w miejscu pliku jest folder");
        found = Found::Unusable;
    } else if (!S_ISREG(st.st_mode)) {
        *reason = QStringLiteral("w miejscu pliku jest plik specjalny (np. potok)");
        found = Found::Unusable;
    } else if (st.st_size > maxBytes) {
        *reason = QStringLiteral("plik jest większy niż %1 B").arg(maxBytes);
        found = Found::Unusable;
    }
    QByteArray bytes;
    // The limit is tested again while reading, since the file may grow after fstat. The loop stops
    // once the limit is passed, by at most one buffer.
    while (found == Found::Read && bytes.size() <= maxBytes) {
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *reason = systemError();
            found = Found::Unusable;
        } else if (n == 0) {
            break;
        } else {
            bytes.append(buffer, qsizetype(n));
        }
    }
    ::close(fd);
    if (found == Found::Read && bytes.size() > maxBytes) {
        *reason = QStringLiteral("plik jest większy niż %1 B").arg(maxBytes);
        found = Found::Unusable;
    }
    // Bytes gathered before a failure are dropped, so the caller's content stays empty unless the
    // result is Read.
    if (found == Found::Read)
        *content = bytes;
    return found;
}

bool removeIfExists(const QString &path)
{
    if (!QFileInfo::exists(path))
        return true;
    return QFile::remove(path);
}

} // namespace KsefFiles
