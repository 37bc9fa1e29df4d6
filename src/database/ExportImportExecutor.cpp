#include "ExportImportExecutor.h"

#include "ArchivedDatabase.h"
#include "ArchivedSettings.h"
#include "DatabaseFileCheck.h"
#include "ExternalTools.h"
#include "ServerMaintenance.h"
#include "ZipDirectory.h"

#include <ExternalPrograms.h>
#include <Files.h>
#include <IConfiguration.h>
#include <ILogging.h>
#include <MessageBox.h>
#include <MessageCatalogue.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>

namespace {

namespace fs = std::filesystem;

fs::path toPath(const QString &path)
{
    return fs::path(QFile::encodeName(path).toStdString());
}

// Renames over the target in one step: whoever looks finds the old file or the new one.
bool replaceFile(const QString &source, const QString &target, QString *reason)
{
    std::error_code ec;
    fs::rename(toPath(source), toPath(target), ec);
    if (ec && reason)
        *reason = QString::fromLocal8Bit(ec.message().c_str());
    return !ec;
}


// The name of the lock an import's working folder holds while its import runs.
const QString kOwnerLock = QStringLiteral(".owner.lock");
const QString kImportFolderPrefix = QStringLiteral("import-");
// A folder just made has no lock yet for a moment: one without a lock is taken for a
// leftover only once it is older than this.
constexpr qint64 kUnlockedFolderAgeMs = 60000;

} // namespace

bool copyWhole(const QString &source, const QString &target, QString *reason)
{
    deleteFileIfExists(target);
    QFile in(source);
    QFile out(target);
    auto fail = [&](const QString &text) {
        if (reason)
            *reason = text;
        return false;
    };
    if (!createPrivateFile(target) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(out.errorString());
    if (!in.open(QIODevice::ReadOnly))
        return fail(in.errorString());
    QByteArray buffer;
    while (!(buffer = in.read(1 << 20)).isEmpty()) {
        if (out.write(buffer) != buffer.size())
            return fail(out.errorString());
    }
    if (in.error() != QFileDevice::NoError)
        return fail(in.errorString());
    if (!out.flush())
        return fail(out.errorString());
    out.close();
    if (fileSizeOrMinusOne(source) != fileSizeOrMinusOne(target)) {
        if (reason)
            *reason = QStringLiteral("the copy is shorter than the file");
        return false;
    }
    return true;
}

ImportFolder::ImportFolder(const QString &dataFolder)
    : m_dir(dataFolder + kImportFolderPrefix + QStringLiteral("XXXXXX"))
{
    if (m_dir.isValid()) {
        m_lock = std::make_unique<QLockFile>(m_dir.filePath(kOwnerLock));
        m_lock->setStaleLockTime(0);
        m_lock->tryLock(0);
    }
}

ImportFolder::~ImportFolder()
{
    // The lock goes first, the folder with everything in it after.
    m_lock.reset();
}

ExportImportExecutor::ExportImportExecutor(IConfiguration *configuration, ILogging *logging,
                                           IIniFile *ini)
    : m_configuration(configuration)
    , m_logging(logging)
    , m_ini(ini)
{
    // The receiver is this object, which lives on the creating thread, so the message box
    // opens there and never on the worker.
    connect(
        this, &ExportImportExecutor::messageRaised, this,
        [](int number, const QString &extra) {
            if (number < 0)
                showMessageBox(mtWarning, extra);
            else
                showNumberedMessage(number, extra);
        },
        Qt::QueuedConnection);
}

ExportImportExecutor::~ExportImportExecutor()
{
    wait();
}

void ExportImportExecutor::start(const QString &firstPath, const QString &secondPath)
{
    m_firstPath = firstPath;
    m_secondPath = secondPath;
    m_result = false;
    // Raised before the thread starts, so a caller never sees "finished" too early.
    m_running = true;
    QThread::start();
}

void ExportImportExecutor::run()
{
    bool ok = false;
    try {
        ok = execute();
    } catch (const std::exception &e) {
        m_logging->error(QStringLiteral("ExportImportExecutor::Execute ")
                         + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        m_logging->error(QStringLiteral("ExportImportExecutor::Execute unknown exception"));
    }
    m_result = ok;
    m_running = false;
}

void ExportImportExecutor::deliverMessages()
{
    wait();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

bool ExportImportExecutor::locateArchiver(QString &programPath, const QString &programName)
{
    programPath = externalToolPath(programName);
    return !programPath.isEmpty();
}

void ExportImportExecutor::report(int number, const QString &extra)
{
    Q_EMIT messageRaised(number, extra);
}

void ExportExecutor::release()
{
    delete this;
}

bool ExportExecutor::execute()
{
    const QString operation = QStringLiteral("ExportExecutor::execute ");
    if (m_secondPath.isEmpty())
        return false;
    if (!locateArchiver(m_zipPath, QStringLiteral("zip"))) {
        m_logging->error(QStringLiteral("ExportExecutor::execute")
                         + QStringLiteral(" Nie odnaleziono programu archiwizujacego"));
        report(27);
        return false;
    }
    try {
        // The backup of a server's database and the settings copies are the user's data:
        // they are made in a folder of mode 0700 inside the data folder and go with it.
        QTemporaryDir work(m_configuration->getDataFolder() + QStringLiteral("export-XXXXXX"));
        if (!work.isValid()) {
            m_logging->error(operation + work.errorString());
            report(29);
            return false;
        }
        QString reason;
        QString database = m_firstPath;
        if (m_server) {
            database = work.path() + QLatin1Char('/')
                       + QFileInfo(m_configuration->getDatabaseFileName()).completeBaseName()
                       + QStringLiteral(".fbk");
            if (!serverdb::backup(*m_server, database, &reason)) {
                m_logging->error(operation + reason);
                report(29);
                report(-1, reason);
                return false;
            }
        } else if (!QFileInfo(database).isFile()) {
            m_logging->error(operation + QStringLiteral("no database file: ") + database);
            report(29);
            return false;
        }
        QStringList files{QFileInfo(database).absoluteFilePath()};
        if (!writeArchivedSettings(m_configuration, work.path(), &files, &reason)) {
            m_logging->error(operation + reason);
            report(29);
            return false;
        }
        if (packFiles(files, m_secondPath))
            return true;
    } catch (const std::exception &e) {
        m_logging->error(operation + QString::fromLocal8Bit(e.what()));
    }
    report(29);
    return false;
}

bool ExportExecutor::packFiles(const QStringList &files, const QString &archive)
{
    const QString operation = QStringLiteral("ExportExecutor::execute ");
    const QString target = QFileInfo(archive).absoluteFilePath();
    const QString partial = target + QStringLiteral(".part");
    deleteFileIfExists(partial);

    // -j stores each file under its bare name, so the entries have no folder and the
    // process's current folder stays where it is.
    if (!executeExternalProgram(m_zipPath,
                                QStringList{QStringLiteral("-q"), QStringLiteral("-j"), partial}
                                    + files)) {
        m_logging->error(operation + QStringLiteral("zip failed for ") + target);
        deleteFileIfExists(partial);
        return false;
    }

    QString reason;
    const auto entries = readZipDirectory(partial, &reason);
    bool complete = entries && entries->size() == size_t(files.size());
    for (const QString &file : files) {
        const QFileInfo info(file);
        complete = complete
                   && std::any_of(entries->cbegin(), entries->cend(), [&](const ZipEntry &entry) {
                          return entry.name == info.fileName()
                                 && entry.uncompressedSize == quint64(info.size());
                      });
    }
    if (!complete) {
        m_logging->error(operation + QStringLiteral("the archive does not hold the whole database ")
                         + reason);
        deleteFileIfExists(partial);
        return false;
    }
    // unzip reads every byte back and checks it against the stored checksums.
    if (locateArchiver(m_unzipPath, QStringLiteral("unzip"))
        && !executeExternalProgram(m_unzipPath, {QStringLiteral("-tqq"), partial})) {
        m_logging->error(operation + QStringLiteral("the archive failed its test ") + target);
        deleteFileIfExists(partial);
        return false;
    }
    // The archive holds the whole database: for the owner's eyes only, whatever the umask.
    QFile::setPermissions(partial, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!replaceFile(partial, target, &reason)) {
        m_logging->error(operation + reason);
        deleteFileIfExists(partial);
        return false;
    }
    return true;
}

void ImportExecutor::release()
{
    delete this;
}

bool ImportExecutor::execute()
{
    const QString source = m_secondPath.toLower();
    bool ok = false;
    if (source.contains(QLatin1String(".zip"))) {
        ok = importZip();
    } else if (source.contains(QLatin1String(".fdb"))) {
        ok = copyDatabaseFile();
    } else {
        report(30);
        return false;
    }
    if (ok && !m_server && !QFileInfo::exists(m_firstPath)) {
        m_logging->error(QStringLiteral("ImportExecutor::execute no database at ") + m_firstPath);
        reportFailure(QStringLiteral("po wczytaniu nie ma pliku bazy danych %1")
                          .arg(QDir::toNativeSeparators(m_firstPath)));
        return false;
    }
    return ok;
}

void ImportExecutor::reportFailure(const QString &cause)
{
    report(31, QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(m_secondPath), cause));
}

bool ImportExecutor::copyDatabaseFile()
{
    if (!QFileInfo(m_secondPath).isFile()) {
        m_logging->error(QStringLiteral("ImportExecutor::copyDatabaseFile no such file: ")
                         + m_secondPath);
        report(30);
        return false;
    }
    try {
        ImportFolder work(m_configuration->getDataFolder());
        if (!work.isValid()) {
            m_logging->error(QStringLiteral("ImportExecutor::copyDatabaseFile ")
                             + work.errorString());
            reportFailure(QStringLiteral("nie można utworzyć folderu roboczego: ")
                          + work.errorString());
            return false;
        }
        return installDatabase(m_secondPath, false, work.path(), 30);
    } catch (const std::exception &e) {
        m_logging->error(QStringLiteral("ImportExecutor::copyDatabaseFile ")
                         + QString::fromLocal8Bit(e.what()));
        reportFailure(QString::fromLocal8Bit(e.what()));
        return false;
    }
}

bool ImportExecutor::importZip()
{
    const QString operation = QStringLiteral("ImportExecutor::importZip ");
    if (!locateArchiver(m_unzipPath, QStringLiteral("unzip"))) {
        report(35);
        return false;
    }
    try {
        const QString archive = QFileInfo(m_secondPath).absoluteFilePath();
        QString reason;
        const auto entries = readZipDirectory(archive, &reason);
        if (!entries) {
            m_logging->error(operation + QStringLiteral("not a readable zip archive: ") + reason);
            reportFailure(QStringLiteral("plik nie jest archiwum ZIP albo jest uszkodzony: ")
                          + reason);
            return false;
        }
        // Nothing is unpacked from an archive that would write outside its folder.
        for (const ZipEntry &entry : *entries) {
            if (!isSafeZipEntryName(entry.name) || entry.isSpecial) {
                m_logging->error(operation + QStringLiteral("refused archive entry: ")
                                 + entry.name);
                reportFailure(QStringLiteral("archiwum zapisałoby plik poza swoim folderem: ")
                              + entry.name);
                return false;
            }
        }

        // A fresh folder of our own: no file left from an earlier import can be taken for
        // the one in this archive.
        // Inside the data folder, in a folder of mode 0700: the unpacked database is the
        // user's data and no other user of the machine may read it.
        ImportFolder unpacked(m_configuration->getDataFolder());
        if (!unpacked.isValid()) {
            m_logging->error(operation + unpacked.errorString());
            reportFailure(QStringLiteral("nie można utworzyć folderu roboczego: ")
                          + unpacked.errorString());
            return false;
        }
        if (!executeExternalProgram(m_unzipPath, {QStringLiteral("-o"), QStringLiteral("-qq"),
                                                  archive, QStringLiteral("-d"),
                                                  unpacked.path()})) {
            m_logging->error(operation + QStringLiteral("unzip failed for ") + archive);
            reportFailure(QStringLiteral("program unzip nie rozpakował archiwum"));
            return false;
        }

        // unzip gives the files the modes stored in the archive.
        QDirIterator files(unpacked.path(), QDir::Files | QDir::Hidden,
                           QDirIterator::Subdirectories);
        while (files.hasNext())
            QFile::setPermissions(files.next(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QString root = unpacked.path() + QLatin1Char('/');
        const ArchivedDatabaseNames names = archivedDatabaseNames(m_configuration);
        // What a server's database goes into an archive as: its backup.
        const QString backup = root + names.backup;
        QString found;
        for (const QString &candidate : names.files) {
            const QFileInfo info(root + candidate);
            if (info.isFile() && !info.isSymLink()) {
                found = root + candidate;
                break;
            }
        }
        const bool isBackup = found.isEmpty() && QFileInfo(backup).isFile()
                              && !QFileInfo(backup).isSymLink();
        if (isBackup)
            found = backup;
        if (found.isEmpty()) {
            report(32);
            return false;
        }
        // Apart from the unpacked files, whose names the archive chose.
        ImportFolder work(m_configuration->getDataFolder());
        if (!work.isValid()) {
            m_logging->error(operation + work.errorString());
            reportFailure(QStringLiteral("nie można utworzyć folderu roboczego: ")
                          + work.errorString());
            return false;
        }
        if (!installDatabase(found, isBackup, work.path(), 32))
            return false;
        // The settings follow the database they belong to; an archive of the database
        // alone leaves them as they are.
        QString settingsReason;
        if (!applyArchivedSettings(m_configuration, root, &settingsReason)) {
            m_logging->error(operation + QStringLiteral("settings not restored: ") + settingsReason);
            report(-1, QStringLiteral("Dane wczytano, ale nie udało się przywrócić ustawień "
                                      "programu z archiwum: ")
                           + settingsReason);
        }
        return true;
    } catch (const std::exception &e) {
        m_logging->error(operation + QString::fromLocal8Bit(e.what()));
        reportFailure(QString::fromLocal8Bit(e.what()));
        return false;
    }
}

bool ImportExecutor::installDatabase(const QString &source, bool isBackup, const QString &work,
                                     int refusal)
{
    if (m_server)
        return installOnServer(source, isBackup, work, refusal);
    if (!isBackup)
        return placeDatabase(source, refusal);
    const QString staging = m_firstPath + QStringLiteral(".import~");
    deleteFileIfExists(staging);
    QString reason;
    if (!serverdb::restoreLocalFile(source, staging, &reason)) {
        m_logging->error(QStringLiteral("ImportExecutor::installDatabase ") + reason);
        deleteFileIfExists(staging);
        reportFailure(QStringLiteral("nie udało się odtworzyć bazy danych z kopii: ")
                      + serverdb::toolFailureCause(reason));
        return false;
    }
    QFile::setPermissions(staging, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return putInPlace(staging, refusal);
}

bool ImportExecutor::installOnServer(const QString &source, bool isBackup, const QString &work,
                                     int refusal)
{
    const QString operation = QStringLiteral("ImportExecutor::installOnServer ");
    const int productCode = m_configuration->getProductCode();
    const QString check = work + QStringLiteral("/check.fdb");
    QString reason;
    auto fail = [&](int number, const QString &extra) {
        // The tool's own words go to the log; the user reads what they mean.
        m_logging->error(operation + reason);
        deleteFileIfExists(check);
        if (number == 31)
            reportFailure(serverdb::toolFailureCause(extra));
        else
            report(number, extra);
        return false;
    };
    // The server only ever gets a backup that restores here into a database of this
    // program: the working database is replaced by nothing less.
    QString backupFile = source;
    if (isBackup) {
        if (!serverdb::restoreLocalFile(source, check, &reason))
            return fail(31, reason);
    } else {
        // A copy: reading a file through the engine writes to it, and the user's file stays
        // as it was.
        if (!copyWhole(source, check, &reason))
            return fail(31, reason);
        backupFile = work + QStringLiteral("/import.fbk");
        if (!serverdb::backupLocalFile(check, backupFile, &reason))
            return fail(31, reason);
    }
    if (!isProgramDatabase(check, productCode, &reason))
        return fail(refusal, QString());
    deleteFileIfExists(check);
    // The data is of the moment its file was last written (unpacking keeps the archive's
    // times): what was saved later is not in it.
    const ReplacementNote::Note note = ReplacementNote::newNote(
        ReplacementNote::Kind::Restore, QFileInfo(m_secondPath).fileName(),
        QFileInfo(source).lastModified(), m_safetyArchive);
    if (!serverdb::restoreReplacing(*m_server, backupFile, &reason, note))
        return fail(31, reason);
    return true;
}

bool ImportExecutor::placeDatabase(const QString &source, int refusal)
{
    const QString operation = QStringLiteral("ImportExecutor::placeDatabase ");
    // Beside the working file, so the final rename stays on one file system.
    const QString staging = m_firstPath + QStringLiteral(".import~");
    deleteFileIfExists(staging);

    QString reason;
    if (!copyWhole(source, staging, &reason)) {
        m_logging->error(operation + reason);
        deleteFileIfExists(staging);
        reportFailure(QStringLiteral("nie udało się skopiować bazy danych obok %1: %2")
                          .arg(QDir::toNativeSeparators(m_firstPath), reason));
        return false;
    }
    return putInPlace(staging, refusal);
}

bool ImportExecutor::putInPlace(const QString &staging, int refusal)
{
    const QString operation = QStringLiteral("ImportExecutor::placeDatabase ");
    QString reason;
    if (!isProgramDatabase(staging, m_configuration->getProductCode(), &reason)) {
        m_logging->error(operation + QStringLiteral("not a database of the program: ") + reason);
        deleteFileIfExists(staging);
        report(refusal);
        return false;
    }
    // The restored database keeps the mode of the file it replaces; a new one stays 0600.
    if (QFileInfo::exists(m_firstPath))
        QFile::setPermissions(staging, QFile::permissions(m_firstPath));
    if (!replaceFile(staging, m_firstPath, &reason)) {
        m_logging->error(operation + reason);
        deleteFileIfExists(staging);
        reportFailure(QStringLiteral("nie udało się zastąpić bazy danych %1: %2")
                          .arg(QDir::toNativeSeparators(m_firstPath), reason));
        return false;
    }
    return true;
}

QStringList removeAbandonedImportFolders(const QString &dataFolder)
{
    QStringList removed;
    const QDir folder(dataFolder);
    const QFileInfoList candidates
        = folder.entryInfoList({kImportFolderPrefix + QStringLiteral("??????")},
                               QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &candidate : candidates) {
        if (candidate.isSymLink() || !candidate.isDir())
            continue;
        const QString path = candidate.absoluteFilePath();
        const QString lockPath = QDir(path).filePath(kOwnerLock);
        QLockFile lock(lockPath);
        // Only a process that is gone makes a lock stale, however long an import runs.
        lock.setStaleLockTime(0);
        if (QFileInfo::exists(lockPath)) {
            if (!lock.tryLock(0))
                continue;
        } else if (candidate.lastModified().msecsTo(QDateTime::currentDateTime())
                   < kUnlockedFolderAgeMs) {
            continue;
        }
        lock.unlock();
        if (QDir(path).removeRecursively()) {
            getLogging()->info(QStringLiteral("removeAbandonedImportFolders an import cut short "
                                              "left its working folder ")
                               + path + QStringLiteral("; it is removed"));
            removed << path;
        } else {
            getLogging()->error(QStringLiteral("removeAbandonedImportFolders ") + path
                                + QStringLiteral(" cannot be removed"));
        }
    }
    return removed;
}

IExportImportExecutor *createExportImportExecutor(int kind, IConfiguration *configuration,
                                                  ILogging *logging, IIniFile *ini)
{
    if (kind == 1)
        return new ExportExecutor(configuration, logging, ini);
    if (kind == 0)
        return new ImportExecutor(configuration, logging, ini);
    return nullptr;
}
