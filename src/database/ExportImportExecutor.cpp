#include "ExportImportExecutor.h"

#include "DatabaseFileCheck.h"
#include "ExternalTools.h"
#include "ZipDirectory.h"

#include <ExternalPrograms.h>
#include <Files.h>
#include <IConfiguration.h>
#include <ILogging.h>
#include <MessageCatalogue.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <exception>
#include <filesystem>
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

// Copies into a new file of mode 0600: the copy of the user's data is never readable by
// others, not even while it is being written (a plain file copy takes the source's mode).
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

// Older products wrote their database under these names, at the archive's root or in
// "db/"; the workshop and invoicing products still read them.
const char *const kLegacyNames[] = {"Dizadav6.fdb", "Faktury7.fdb", "Vireziz8.fdb",
                                     "Rachunki.fdb"};

} // namespace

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
        [](int number, const QString &extra) { showNumberedMessage(number, extra); },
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
    if (m_secondPath.isEmpty())
        return false;
    if (!locateArchiver(m_zipPath, QStringLiteral("zip"))) {
        m_logging->error(QStringLiteral("ExportExecutor::execute")
                         + QStringLiteral(" Nie odnaleziono programu archiwizujacego"));
        report(27);
        return false;
    }
    try {
        if (packDatabase(m_firstPath, m_secondPath))
            return true;
    } catch (const std::exception &e) {
        m_logging->error(QStringLiteral("ExportExecutor::execute ")
                         + QString::fromLocal8Bit(e.what()));
    }
    report(29);
    return false;
}

bool ExportExecutor::packDatabase(const QString &database, const QString &archive)
{
    const QString operation = QStringLiteral("ExportExecutor::execute ");
    const QFileInfo source(database);
    if (!source.isFile()) {
        m_logging->error(operation + QStringLiteral("no database file: ") + database);
        return false;
    }
    const QString target = QFileInfo(archive).absoluteFilePath();
    const QString partial = target + QStringLiteral(".part");
    deleteFileIfExists(partial);

    // -j stores the file under its bare name, so the entry has no folder and the process's
    // current folder stays where it is.
    if (!executeExternalProgram(m_zipPath,
                                {QStringLiteral("-q"), QStringLiteral("-j"), partial,
                                 source.absoluteFilePath()})) {
        m_logging->error(operation + QStringLiteral("zip failed for ") + target);
        deleteFileIfExists(partial);
        return false;
    }

    QString reason;
    const auto entries = readZipDirectory(partial, &reason);
    const bool complete = entries && entries->size() == 1
                          && entries->front().name == source.fileName()
                          && entries->front().uncompressedSize == quint64(source.size());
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
    return ok && QFileInfo::exists(m_firstPath);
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
        return placeDatabase(m_secondPath, 30);
    } catch (const std::exception &e) {
        m_logging->error(QStringLiteral("ImportExecutor::copyDatabaseFile ")
                         + QString::fromLocal8Bit(e.what()));
        report(31);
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
            report(31);
            return false;
        }
        // Nothing is unpacked from an archive that would write outside its folder.
        for (const ZipEntry &entry : *entries) {
            if (!isSafeZipEntryName(entry.name) || entry.isSpecial) {
                m_logging->error(operation + QStringLiteral("refused archive entry: ")
                                 + entry.name);
                report(31, entry.name);
                return false;
            }
        }

        // A fresh folder of our own: no file left from an earlier import can be taken for
        // the one in this archive.
        // Inside the data folder, in a folder of mode 0700: the unpacked database is the
        // user's data and no other user of the machine may read it.
        QTemporaryDir unpacked(m_configuration->getDataFolder() + QStringLiteral("import-XXXXXX"));
        if (!unpacked.isValid()) {
            m_logging->error(operation + unpacked.errorString());
            report(31);
            return false;
        }
        if (!executeExternalProgram(m_unzipPath, {QStringLiteral("-o"), QStringLiteral("-qq"),
                                                  archive, QStringLiteral("-d"),
                                                  unpacked.path()})) {
            m_logging->error(operation + QStringLiteral("unzip failed for ") + archive);
            report(31);
            return false;
        }

        // unzip gives the files the modes stored in the archive.
        QDirIterator files(unpacked.path(), QDir::Files | QDir::Hidden,
                           QDirIterator::Subdirectories);
        while (files.hasNext())
            QFile::setPermissions(files.next(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QString root = unpacked.path() + QLatin1Char('/');
        const QString name = m_configuration->getDatabaseFileName();
        QStringList candidates{root + name, root + QStringLiteral("db/") + name};
        if (m_configuration->getProductCode() != 2) {
            for (const char *legacy : kLegacyNames)
                candidates << root + QStringLiteral("db/") + QLatin1String(legacy);
            for (const char *legacy : kLegacyNames)
                candidates << root + QLatin1String(legacy);
        }
        for (const QString &candidate : candidates) {
            const QFileInfo info(candidate);
            if (info.isFile() && !info.isSymLink())
                return placeDatabase(candidate, 32);
        }
        report(32);
        return false;
    } catch (const std::exception &e) {
        m_logging->error(operation + QString::fromLocal8Bit(e.what()));
        report(31);
        return false;
    }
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
        report(31);
        return false;
    }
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
        report(31);
        return false;
    }
    return true;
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
