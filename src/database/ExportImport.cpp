#include "ExportImport.h"

#include "DatabaseFileCheck.h"
#include "ExportImportExecutor.h"
#include "ServerMaintenance.h"

#include <Converter.h>
#include <IConfiguration.h>
#include <IIniFile.h>
#include <ILogging.h>
#include <InputDialogs.h>
#include <MessageCatalogue.h>
#include <QuestionCatalogue.h>
#include <Weakmethods.h>

#include <MessageBox.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <exception>
#include <memory>

namespace {

constexpr int kPollMs = 100;
constexpr int kProgressStep = 2;

// The server and the path there that the sharing script's note beside `databasePath`
// names, as "server:path"; the note's own name when it names none.
QString serverCopyNamedBy(const QString &databasePath)
{
    const MovedDatabaseNote note = readMovedDatabaseNote(databasePath);
    if (note.database.isEmpty())
        return QDir::toNativeSeparators(movedDatabaseNotePath(databasePath));
    return note.server.isEmpty() ? note.database : note.server + QLatin1Char(':') + note.database;
}

QString withSeparator(const QString &folder)
{
    return folder.endsWith('/') ? folder : folder + QLatin1Char('/');
}

} // namespace

ExportImport::ExportImport(IConfiguration *configuration, ILogging *logging, IIniFile *ini)
    : m_configuration(configuration)
    , m_logging(logging)
    , m_ini(ini)
{}

ExportImport::~ExportImport() = default;

void ExportImport::setOwner(QWidget *owner)
{
    m_owner = owner;
}

void ExportImport::release()
{
    delete this;
}

void ExportImport::setConnection(const fb::ConnectionParams &params)
{
    m_connection = params;
}

std::optional<fb::ConnectionParams>
ExportImport::serverConnectionFor(const QString &databasePath) const
{
    const std::optional<fb::ConnectionParams> params
        = m_connection ? m_connection : serverdb::sharedConnection();
    if (!params || !serverdb::isServerConnection(*params) || params->path != databasePath)
        return std::nullopt;
    return params;
}

QString ExportImport::getArchiveFileName()
{
    // Named by this computer's clock, as the file manager shows the file's time.
    const QDateTime now = currentLocalDateTime();
    return QStringLiteral("dane_") + m_configuration->getShortName() + QLatin1Char('_')
           + formatDateIso(now.date()) + QLatin1Char('_') + formatTimeUnderscores(now.time())
           + QStringLiteral(".zip");
}

bool ExportImport::exportData(const QString &databasePath, const QString &archivePath)
{
    TProgressBarForm *window
        = showProgressForm(m_owner, QStringLiteral("Trwa archiwizacja danych..."));
    const bool ok = runExport(databasePath, archivePath, window);
    closeProgressForm(window);
    return ok;
}

bool ExportImport::importData(const QString &databasePath, const QString &sourcePath)
{
    if (databasePath == sourcePath)
        return true;
    if (databasePath.isEmpty()) {
        showNumberedMessage(31, QStringLiteral("%1 (nie wiadomo, którą bazę danych zastąpić)")
                                    .arg(QDir::toNativeSeparators(sourcePath)));
        return false;
    }

    const std::optional<fb::ConnectionParams> server = serverConnectionFor(databasePath);
    // The sharing script moved the data of this place onto the server and left a note: an
    // archive restored here would start a second, separate copy of the data.
    if (const QString note = movedDatabaseNotePath(databasePath);
        !server && QFileInfo::exists(note)) {
        m_logging->error(QStringLiteral("ExportImport::importData refused: ") + databasePath
                         + QStringLiteral(" was moved to the server (") + note
                         + QStringLiteral(")"));
        const Information message = getMessageInformation(270, QString());
        showMessageBox(message.first,
                       message.second + QLatin1Char('\n') + serverCopyNamedBy(databasePath));
        return false;
    }
    // From here until the restore ends no other workstation writes to the server's database:
    // what it saved meanwhile would be lost under the archive's data.
    std::unique_ptr<serverdb::ReplacementGuard> guard;
    if (server) {
        // Finishing a replacement cut short before brings its backup through this computer.
        const QTemporaryDir work(m_configuration->getDataFolder()
                                 + QStringLiteral("finish-XXXXXX"));
        guard = serverdb::guardForReplacement(*server, work.path());
        if (!guard)
            return false;
    }

    TProgressBarForm *window
        = showProgressForm(m_owner, QStringLiteral("Trwa dearchiwizacja danych..."));
    serverdb::enterReplacementStep(QStringLiteral("safety-archive"), databasePath);
    const QString safetyArchive = safetyArchivePath();
    const bool safe = runExport(databasePath, safetyArchive, window);
    if (!safe && !askQuestion(3)) {
        closeProgressForm(window);
        return false;
    }

    ImportExecutor executor(m_configuration, m_logging, m_ini);
    if (server)
        executor.setServerConnection(*server);
    if (safe)
        executor.setSafetyArchive(QDir::toNativeSeparators(safetyArchive));
    executor.start(databasePath, sourcePath);
    const bool ok = waitForExecutor(executor, window);
    closeProgressForm(window);
    return ok;
}

void ExportImport::archive(const QString &databasePath, const QString &folder, int frequency,
                           int targetKind)
{
    QString target = folder;
    if (target.isEmpty()) {
        if (targetKind != 0)
            return;
        target = m_configuration->getDataFolder();
    }
    if (!QFileInfo(target).isDir()) {
        m_logging->debug(QStringLiteral("ExportImport::archive")
                         + QStringLiteral(" Nie udało się zarchiwizować danych. Wskazany katalog "
                                          "nie istnieje"));
        showNumberedMessage(17);
        return;
    }

    const QString key = QStringLiteral("Data_archiwizacji_") + archiveTargetSuffix(targetKind);
    const QDate today = currentDate();
    const QDate last = m_ini->getDate(QStringLiteral("Admin"), key, today.addDays(-100));
    if (!isArchiveDue(frequency, last, today))
        return;

    // A folder typed without its closing separator would otherwise put the archive beside
    // it under a name made of both.
    if (exportData(databasePath, withSeparator(target) + getArchiveFileName()))
        m_ini->setDate(QStringLiteral("Admin"), key, today);
    else
        showNumberedMessage(34);
}

bool ExportImport::runExport(const QString &source, const QString &target, TProgressBarForm *window)
{
    ExportExecutor executor(m_configuration, m_logging, m_ini);
    if (const auto server = serverConnectionFor(source))
        executor.setServerConnection(*server);
    executor.start(source, target);
    const bool ok = waitForExecutor(executor, window);
    if (ok) {
        try {
            m_ini->setString(QStringLiteral("MainForm"), QStringLiteral("DatabaseDir"),
                             QFileInfo(target).absolutePath() + QLatin1Char('/'));
        } catch (const std::exception &e) {
            // The archive is written; only the folder the dialogs open in is not remembered.
            m_logging->error(QStringLiteral("ExportImport::runExport ")
                             + QString::fromLocal8Bit(e.what()));
        }
    }
    return ok;
}

bool ExportImport::waitForExecutor(ExportImportExecutor &executor, TProgressBarForm *window)
{
    if (executor.isRunning()) {
        // A local loop keeps the progress window painted; user input waits until the
        // archive work is over.
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(kPollMs);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&]() {
            if (!executor.isRunning())
                loop.quit();
            else
                stepProgressForm(window, kProgressStep);
        });
        QObject::connect(&executor, &QThread::finished, &loop, &QEventLoop::quit);
        poll.start();
        if (executor.isRunning())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    executor.deliverMessages();
    return executor.getResult();
}

QString ExportImport::safetyArchivePath()
{
    const QString folder = m_configuration->getDataFolder();
    const QString name = getArchiveFileName();
    QString path = folder + name;
    // Two imports within one second must not let the second safety archive take the place
    // of the first, which holds the older data.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder + name.chopped(4) + QLatin1Char('_') + QString::number(n)
               + QStringLiteral(".zip");
    return path;
}

ReleasePtr<IExportImport> createExportImport(IConfiguration *configuration, ILogging *logging,
                                             IIniFile *ini)
{
    if (!configuration || !logging || !ini)
        return nullptr;
    return ReleasePtr<IExportImport>(new ExportImport(configuration, logging, ini));
}

bool isArchiveDue(int frequency, const QDate &lastDate, const QDate &today)
{
    switch (frequency) {
    case 1:
        return true;
    case 2:
        return lastDate < today;
    case 3:
        return lastDate.addDays(6) < today;
    case 4:
        return lastDate.addDays(29) < today;
    default:
        return false;
    }
}

QString archiveTargetSuffix(int targetKind)
{
    switch (targetKind) {
    case 1:
        return QStringLiteral("dropbox");
    case 2:
        return QStringLiteral("google");
    default:
        return QStringLiteral("local");
    }
}

QString cloudClientFolder(int targetKind)
{
    if (targetKind != 1)
        return {};
    const QString dropbox = QDir::homePath() + QStringLiteral("/Dropbox");
    return QFileInfo(dropbox).isDir() ? dropbox + QLatin1Char('/') : QString();
}
