/*
 * Wraps Qt and std::filesystem calls so that failures come back as results; the std::filesystem
 * calls take an error_code, which keeps their failures from turning into exceptions. Copying and
 * moving share one retry loop around a single copy attempt, and a move adds a check for identical
 * files before it and the deletion of the source after it. Both ways of making a folder path run
 * through the same level-by-level walk, differing in permissions and the root check. No state is
 * kept between calls.
 */
#include "Files.h"

#include "ILogging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>
#include <QThread>

#include <filesystem>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kCopyTries = 10;
// A move whose copies all fail sleeps 10 × 1000 ms, so it holds its thread for at least ten
// seconds.
constexpr int kMovePauseMs = 1000;
constexpr qint64 kShortTextBytes = 30;

fs::path toPath(const QString &path)
{
    // encodeName gives the bytes Qt's own file calls use, so both libraries address the same file.
    return fs::path(QFile::encodeName(path).toStdString());
}

// One copy: into a temporary name beside the target, then renamed over it.
bool copyOnce(const QString &source, const QString &target)
{
    // The temporary file sits in the target's folder because a rename cannot cross file systems.
    const fs::path tmp = toPath(target + QStringLiteral(".copying~"));
    std::error_code ec;
    // overwrite_existing lets a try replace a temporary file left by an interrupted one.
    if (!fs::copy_file(toPath(source), tmp, fs::copy_options::overwrite_existing, ec) || ec) {
        fs::remove(tmp, ec);
        return false;
    }
    fs::rename(tmp, toPath(target), ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(tmp, ignored);
        return false;
    }
    return true;
}

bool copyWithRetries(const QString &source, const QString &target, int pauseMs)
{
    for (int attempt = 0; attempt < kCopyTries; ++attempt) {
        const bool copied = copyOnce(source, target);
        if (pauseMs > 0)
            QThread::msleep(static_cast<unsigned long>(pauseMs));
        if (copied)
            return true;
    }
    return false;
}

// Compares the files themselves, not the spelling of their paths, so a link and the file it leads
// to match. A missing target gives false, which lets a move to a new name go ahead.
bool sameFile(const QString &a, const QString &b)
{
    std::error_code ec;
    const bool same = fs::equivalent(toPath(a), toPath(b), ec);
    return !ec && same;
}

} // namespace

bool deleteFileIfExists(const QString &path)
{
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one; the second test lets such a link be
    // deleted too.
    if (!info.exists() && !info.isSymLink())
        return false;
    return QFile::remove(path);
}

bool createPrivateFile(const QString &path)
{
    // O_EXCL joins the check and the creation in one step, and the mode applies from creation, so
    // the file is never briefly open to others.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    return QFileInfo::exists(path);
}

bool writeTextFile(const QString &path, const QString &text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text.toUtf8();
    // Compared in bytes, not characters: "ż" is one character but two bytes in UTF-8.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    return QFileInfo::exists(path);
}

QString readShortTextFile(const QString &path)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.read(kShortTextBytes);
    // For the bytes "abc", zero, "xyz" the index is 3 and "abc" remains; -1 means no zero byte,
    // and everything read is kept.
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return QString::fromUtf8(bytes);
}

void copyFileWithRetry(const QString &source, const QString &target, int pauseMs)
{
    copyWithRetries(source, target, pauseMs);
}

bool moveFile(const QString &source, const QString &target)
{
    // Tested first so that a missing source fails at once instead of going through every retry and
    // pause.
    if (!QFileInfo(source).isFile())
        return false;
    // Deleting the "target" first would delete the only copy.
    if (sameFile(source, target))
        return true;
    if (!copyWithRetries(source, target, kMovePauseMs) || !QFileInfo::exists(target))
        return false;
    return deleteFileIfExists(source);
}

void createDirectoryIfMissing(const QString &path)
{
    if (path.isEmpty() || QFileInfo(path).isDir())
        return;
    QDir().mkdir(path);
}

namespace {

// Builds the path from its first level down: "/a/b/" becomes "/a/b", then "/a" and "/a/b" are each
// made if missing. A relative path starts from the current directory. Levels made before a failure
// stay.
bool makeFolders(const QString &path, bool checkRoot,
                 std::optional<QFileDevice::Permissions> permissions)
{
    if (path.isEmpty())
        return false;
    QString folder = path;
    // The size test keeps "/" itself from being cut to an empty path.
    if (folder.size() > 1 && folder.endsWith('/'))
        folder.chop(1);
    if (QFileInfo(folder).isDir())
        return true;
    const bool absolute = folder.startsWith('/');
    if (checkRoot && !absolute)
        return false;

    QString built = absolute ? QStringLiteral("/") : QString();
    const QStringList parts = folder.split('/', Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        built += part;
        if (!QFileInfo(built).isDir()
            && !(permissions ? QDir().mkdir(built, *permissions) : QDir().mkdir(built)))
            return false;
        built += '/';
    }
    return true;
}

} // namespace

bool createDirectoryPath(const QString &path, bool checkRoot)
{
    return makeFolders(path, checkRoot, std::nullopt);
}

bool createPrivateDirectoryPath(const QString &path)
{
    return makeFolders(path, false,
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

bool removeDirectoryTree(const QString &path)
{
    std::error_code ec;
    const fs::path folder = toPath(path);
    if (!fs::is_directory(folder, ec))
        return true;
    // The count includes the folder itself, so removing an empty folder gives 1; the largest value
    // signals an error.
    const std::uintmax_t removed = fs::remove_all(folder, ec);
    if (ec || removed == static_cast<std::uintmax_t>(-1))
        return false;
    return removed > 0;
}

qint64 fileSizeOrMinusOne(const QString &path)
{
    std::error_code ec;
    const fs::path file = toPath(path);
    if (!fs::is_regular_file(file, ec))
        return -1;
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec)
        return -1;
    return static_cast<qint64>(size);
}

bool LoadPicture(const QString &path, QImage &bitmap)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    const QString extension = info.suffix().toLower();
    if (extension != QLatin1String("bmp") && extension != QLatin1String("jpg"))
        return false;

    QImageReader reader(path, extension == QLatin1String("bmp") ? "bmp" : "jpeg");
    QImage image = reader.read();
    if (image.isNull()) {
        getLogging()->error(QStringLiteral("LoadPicture ") + reader.errorString());
        return false;
    }
    // Assigned only after a successful read, so on failure the caller's image keeps its content.
    bitmap = extension == QLatin1String("jpg") ? image.convertToFormat(QImage::Format_RGB888)
                                               : image;
    return true;
}

QString temporaryFolder()
{
    QString folder = qEnvironmentVariable("TEMP");
    if (folder.isEmpty())
        folder = qEnvironmentVariable("TMPDIR");
    if (folder.isEmpty())
        folder = QStringLiteral("/tmp");
    // The closing slash lets callers append a file name directly: "/var/tmp" becomes "/var/tmp/".
    if (!folder.endsWith('/'))
        folder += '/';
    return folder;
}
