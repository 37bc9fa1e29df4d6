#include "DatabaseCleaner.h"

#include "DataAccess.h"
#include "DatabaseFileCheck.h"
#include "ExportImport.h"
#include "ExternalTools.h"
#include "ServerMaintenance.h"
#include "StartupConnections.h"
#include "TFormDatabase.h"

#include <ExternalPrograms.h>
#include <Files.h>
#include <IConfiguration.h>
#include <IIniFile.h>
#include <ILogging.h>
#include <Transaction.h>
#include <Weakmethods.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <exception>
#include <filesystem>
#include <system_error>

namespace {

const QString kDefaultUser = QStringLiteral("SYSDBA");
const QString kDefaultPassword = QStringLiteral("plovendix");

bool isLocalServer(const QString &server)
{
    return server.isEmpty() || server == QLatin1String("localhost");
}

QString &repairFailure()
{
    static QString cause;
    return cause;
}

RepairProgress &repairProgress()
{
    static RepairProgress receiver;
    return receiver;
}

// The archive, the backup, the restore and the check of the restored file.
constexpr int kRepairSteps = 4;

void reportRepairStep(int step, const QString &name)
{
    if (repairProgress())
        repairProgress()(step, kRepairSteps, name);
}

} // namespace

QString lastRepairFailure()
{
    return repairFailure();
}

RepairProgress setRepairProgress(RepairProgress receiver)
{
    RepairProgress previous = std::move(repairProgress());
    repairProgress() = std::move(receiver);
    return previous;
}

ADatabaseCleaner::ADatabaseCleaner(ILogging *logging, IConfiguration *configuration)
    : m_logging(logging)
    , m_configuration(configuration)
    , m_user(kDefaultUser)
    , m_password(kDefaultPassword)
{
}

void ADatabaseCleaner::release()
{
    delete this;
}

void ADatabaseCleaner::setCredentials(const QString &user, const QString &password)
{
    m_user = user;
    m_password = password;
}

bool ADatabaseCleaner::repairDatabase(const QString &server, const QString &path)
{
    repairFailure().clear();
    try {
        // The embedded engine holds the file for this process: gbak can open it only
        // once the program has let go of it.
        if (TFormDatabase *module = dataModule(); module && module->isConnected())
            module->disconnectDatabase(true);
        const QString tool = externalToolPath(QStringLiteral("gbak"));
        if (tool.isEmpty()) {
            m_logging->error(QStringLiteral("ADatabaseCleaner::repairDatabase gbak not found"));
            return false;
        }
        // The backup is a full copy of the user's data: it is written into a folder of
        // mode 0700 inside the data folder, never into a temporary folder that every
        // user of the machine can list, and goes with that folder.
        QTemporaryDir work(m_configuration->getDataFolder() + QStringLiteral("repair-XXXXXX"));
        if (!work.isValid()) {
            m_logging->error(QStringLiteral("ADatabaseCleaner::repairDatabase ")
                             + work.errorString());
            return false;
        }
        if (!isLocalServer(server)) {
            fb::ConnectionParams params;
            if (m_server)
                params = *m_server;
            else {
                params.user = m_user;
                params.password = m_password;
            }
            params.server = server;
            params.path = path;
            return rebuildOnServer(params, work.path() + QLatin1Char('/'));
        }
        return backupAndRestore(tool, work.path() + QLatin1Char('/'), path);
    } catch (const std::exception &e) {
        m_logging->error(QStringLiteral("ADatabaseCleaner::repairDatabase ")
                         + QString::fromLocal8Bit(e.what()));
        return false;
    }
}

bool ADatabaseCleaner::backupAndRestore(const QString &toolPath, const QString &tempFolder,
                                        const QString &databasePath)
{
    const QString operation = QStringLiteral("ADatabaseCleaner::backupAndRestore ");
    const QString database = QFileInfo(databasePath).absoluteFilePath();
    const QString backup = tempFolder + QStringLiteral("tmp_backup.fbk");
    // Beside the database, so that putting it in place is one rename on one file system.
    const QString restored = database + QStringLiteral(".restore~");
    const QMap<QString, QString> account{{QStringLiteral("ISC_USER"), m_user},
                                         {QStringLiteral("ISC_PASSWORD"), m_password}};

    if (!QFileInfo(database).isFile()) {
        m_logging->error(operation + QStringLiteral("no database file: ") + database);
        return false;
    }
    deleteFileIfExists(backup);
    deleteFileIfExists(restored);
    // gbak writes into the file that is there, which keeps its mode: owner only.
    createPrivateFile(backup);

    reportRepairStep(2, QStringLiteral("kopia bazy danych"));
    bool ok = executeExternalProgram(toolPath, {QStringLiteral("-b"), database, backup}, -1,
                                     account);
    if (!ok)
        m_logging->error(operation + QStringLiteral("backup failed"));
    else if (fileSizeOrMinusOne(backup) <= 0) {
        m_logging->error(operation + QStringLiteral("backup file missing"));
        ok = false;
    }

    if (ok) {
        // -c creates a new file and refuses an existing one: the working database is
        // never the file being written.
        reportRepairStep(3, QStringLiteral("odtwarzanie bazy danych z kopii"));
        ok = executeExternalProgram(toolPath, {QStringLiteral("-c"), backup, restored}, -1,
                                    account);
        if (!ok)
            m_logging->error(operation + QStringLiteral("restore failed"));
    }
    if (ok) {
        reportRepairStep(4, QStringLiteral("sprawdzanie odtworzonej bazy"));
        QString reason;
        ok = isProgramDatabase(restored, m_configuration->getProductCode(), &reason);
        if (!ok)
            m_logging->error(operation + QStringLiteral("restored file refused: ") + reason);
    }
    if (ok) {
        // The engine creates files readable by its group; the rebuilt database is its
        // owner's alone, whatever an older installation left on the file it replaces.
        ok = QFile::setPermissions(restored, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (!ok)
            m_logging->error(operation
                             + QStringLiteral("the mode of the restored file cannot "
                                              "be set"));
    }
    if (ok) {
        std::error_code ec;
        std::filesystem::rename(QFile::encodeName(restored).toStdString(),
                                QFile::encodeName(database).toStdString(), ec);
        ok = !ec;
        if (!ok)
            m_logging->error(operation + QString::fromLocal8Bit(ec.message().c_str()));
    }

    if (!ok)
        deleteFileIfExists(restored);
    deleteFileIfExists(backup);
    return ok;
}

bool ADatabaseCleaner::rebuildOnServer(const fb::ConnectionParams &params,
                                       const QString &tempFolder)
{
    const QString operation = QStringLiteral("ADatabaseCleaner::rebuildOnServer ");
    const QString backup = tempFolder + QStringLiteral("tmp_backup.fbk");
    const QString check = tempFolder + QStringLiteral("check.fdb");
    const QString rebuilt = tempFolder + QStringLiteral("rebuilt.fbk");
    QString reason;
    auto fail = [&](const QString &why) {
        // The tool's own words go to the log; the user reads what they mean.
        m_logging->error(operation + why);
        repairFailure() = serverdb::toolFailureCause(why);
        deleteFileIfExists(check);
        deleteFileIfExists(backup);
        deleteFileIfExists(rebuilt);
        return false;
    };
    // Nobody else works in the database from its backup until it is replaced: the guard the
    // main window took before the safety archive, or one taken now.
    serverdb::ReplacementGuard guard(params, tempFolder);
    if (!guard.isHeld())
        return fail(guard.reason());

    reportRepairStep(2, QStringLiteral("kopia bazy danych"));
    // Nobody writes from the guard on: the backup holds everything saved before now.
    const QDateTime backupTime = currentDateTime();
    if (!serverdb::backup(params, backup, &reason))
        return fail(reason);
    // The backup must restore into a database of this program before the server's file is
    // given up for it.
    reportRepairStep(3, QStringLiteral("odtwarzanie bazy danych z kopii"));
    if (!serverdb::restoreLocalFile(backup, check, &reason))
        return fail(reason);
    if (!isProgramDatabase(check, m_configuration->getProductCode(), &reason))
        return fail(QStringLiteral("kopia bazy danych odtworzona na tym komputerze nie jest bazą "
                                   "danych programu (%1)")
                        .arg(reason));
    QString restoreFrom = backup;
    if (m_resetVersionOnRebuild) {
        // The upgrade replays every step on the repaired database, once it is in place.
        if (!resetVersionInFile(check, &reason)
            || !serverdb::backupLocalFile(check, rebuilt, &reason))
            return fail(reason);
        restoreFrom = rebuilt;
    }
    deleteFileIfExists(check);
    reportRepairStep(4, QStringLiteral("sprawdzanie odtworzonej bazy"));
    const ReplacementNote::Note note = ReplacementNote::newNote(
        ReplacementNote::Kind::Repair, QString(), backupTime, m_safetyArchive);
    if (!serverdb::restoreReplacing(params, restoreFrom, &reason, note))
        return fail(reason);
    deleteFileIfExists(backup);
    deleteFileIfExists(rebuilt);
    return true;
}

bool ADatabaseCleaner::resetVersion()
{
    return DataAccessI::useDynamic(versionResetSql(), false, true);
}

bool ADatabaseCleaner::resetVersionInFile(const QString &path, QString *reason)
{
    try {
        fb::ConnectionParams params;
        params.path = QFileInfo(path).absoluteFilePath();
        fb::Attachment attachment;
        attachment.attach(params);
        {
            fb::Transaction tx(attachment);
            tx.start();
            attachment.executeImmediate(tx, versionResetSql());
            tx.commit();
        }
        attachment.detach();
        return true;
    } catch (const std::exception &e) {
        *reason = QStringLiteral("nie udało się ustawić wersji bazy w odbudowanej kopii: ")
                  + QString::fromUtf8(e.what());
        return false;
    }
}

QString DatabaseCleanerF::versionResetSql() const
{
    return QStringLiteral("UPDATE VERSION SET VERSION = 0");
}

QString DatabaseCleanerU::versionResetSql() const
{
    return QStringLiteral("UPDATE ADMIN1 SET VERSION = 0");
}

ReleasePtr<IDatabaseCleaner> createDatabaseCleaner(ILogging *logging,
                                                   IConfiguration *configuration)
{
    if (configuration && configuration->getProductCode() == 2)
        return ReleasePtr<IDatabaseCleaner>(new DatabaseCleanerU(logging, configuration));
    return ReleasePtr<IDatabaseCleaner>(new DatabaseCleanerF(logging, configuration));
}

namespace {

bool archiveAndRebuildModule(TFormDatabase &module, bool resetVersion)
{
    IConfiguration *configuration = module.configuration();
    IIniFile *ini = module.iniFile();
    ILogging *logging = module.logging();
    if (!configuration || !ini || !logging)
        return false;

    auto cleaner = createDatabaseCleaner(logging, configuration);
    // The file on this computer is opened by the embedded engine as its owner, like the data
    // module does; a server login of the ini file has no rights of its own there. A shared
    // database goes through the server with the connection in use.
    cleaner->setCredentials(kDefaultUser, kDefaultPassword);
    const auto server = serverdb::sharedConnection();
    if (server)
        cleaner->setServerConnection(*server);
    if (resetVersion && server)
        cleaner->setResetVersionOnRebuild(true);
    else if (resetVersion)
        cleaner->resetVersion();
    module.disconnectDatabase(true);

    const QString serverName = module.getServerName();
    const QString path = module.getDatabasePath();
    bool archived = false;
    QString target;
    {
        reportRepairStep(1, QStringLiteral("archiwizacja danych"));
        auto exportImport = createExportImport(configuration, logging, ini);
        target = configuration->getDataFolder() + exportImport->getArchiveFileName();
        archived = exportImport->exportData(path, target);
    }
    // No rebuild without a checked archive of the database as it was.
    if (!archived)
        return false;
    logging->debug(QStringLiteral("CZYSZCZENIE BAZY DANYCH. Dane zarchiwizowane: ") + target);
    cleaner->setSafetyArchive(QDir::toNativeSeparators(target));
    return cleaner->repairDatabase(serverName, path);
}

} // namespace

bool rebuildSharedDatabase()
{
    TFormDatabase *module = dataModule();
    if (!module)
        return false;
    // The start-up's reading connection holds the database as well.
    waitForStartupConnection(StartupConnection::Reading);
    const auto server = serverdb::sharedConnection();
    if (!server)
        return false;
    repairFailure().clear();
    // Taken before anything is read or written, and asked who is attached only once its
    // marker keeps every start out: someone may have connected since the user was told.
    QTemporaryDir work(module->configuration()->getDataFolder() + QStringLiteral("finish-XXXXXX"));
    const serverdb::ReplacementGuard guard(*server, work.path());
    if (!guard.isHeld()) {
        repairFailure() = guard.reason();
        return false;
    }
    return archiveAndRebuildModule(*module, true);
}

void installArchiveAndRebuild()
{
    setArchiveAndRebuildHook(&archiveAndRebuildModule);
}
