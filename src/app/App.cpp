#include "App.h"

#include <ConfigurationFactory.h>
#include <Files.h>
#include <IConfiguration.h>
#include <IIniFile.h>
#include <ILogging.h>
#include <IMutex.h>
#include <ISettings.h>
#include <IniFile.h>
#include <MessageBox.h>
#include <MessageCatalogue.h>
#include <Password.h>
#include <QtTranslations.h>
#include <FileDialogDates.h>
#include <Settings.h>
#include <InputDialogs.h>
#include <Translation.h>
#include <ExportImport.h>
#include <IMailService.h>
#include <IPostCodes.h>
#include <Purchaser.h>
#include <DatabaseFileCheck.h>
#include <StartupConnections.h>
#include <TFormDatabase.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <clocale>
#include <langinfo.h>
#include <cstdio>
#include <exception>
#include <stdexcept>

namespace {

App *g_app = nullptr;

// The scratch database is per user and lives in the data folder; a fresh user gets the
// empty one the program ships beside the template.
QString shippedScratchDatabasePath(IConfiguration *configuration)
{
    return QFileInfo(configuration->getTemplateDatabasePath()).absolutePath()
           + QLatin1Char('/') + QFileInfo(configuration->getTemporaryDatabasePath()).fileName();
}

// Copies a shipped file into place unless a file is already there. A copy of a file that
// is read-only in the program folder is made writable for its owner.
bool copyShippedFile(const QString &source, const QString &target)
{
    if (QFileInfo::exists(target) || !QFileInfo::exists(source))
        return false;
    // Copy under a temporary name first, so an interrupted copy never leaves a half
    // database where the program would take it for a working one.
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    if (!QFile::copy(source, partial))
        return false;
    QFile::setPermissions(partial, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        return false;
    }
    return true;
}

constexpr QFileDevice::Permissions kOwnerOnlyFolder
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kOwnerOnlyFile
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Takes away what others and the group may do, keeping what the owner may.
void restrictToOwner(const QString &path, QFileDevice::Permissions ownerAtMost)
{
    const QFileDevice::Permissions current = QFile::permissions(path);
    const QFileDevice::Permissions wanted = current & ownerAtMost;
    if (current != wanted)
        QFile::setPermissions(path, wanted);
}

} // namespace

void tightenDataFolder(const QString &folder)
{
    // The folder holds the working database, the settings with the database login, the
    // mail password and the log: for its owner alone, also when an older installation or
    // a copy left it open to others.
    restrictToOwner(folder, kOwnerOnlyFolder);
    QDirIterator folders(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                         QDirIterator::Subdirectories);
    while (folders.hasNext()) {
        const QString path = folders.next();
        if (!QFileInfo(path).isSymLink())
            restrictToOwner(path, kOwnerOnlyFolder);
    }
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (!QFileInfo(path).isSymLink())
            restrictToOwner(path, kOwnerOnlyFile);
    }
}

QString startupFailureText(const QString &cause, bool fileProblem)
{
    QString text = getMessageInformation(1, QString()).second;
    // Installing again changes no settings file, data folder or disk: where the cause is
    // one of those, the advice is to mend what the cause line names.
    static const QString reinstall = QStringLiteral(" Proszę zainstalować program ponownie.");
    if (fileProblem && text.endsWith(reinstall)) {
        text.chop(reinstall.size());
        text += QStringLiteral(" Proszę usunąć przyczynę podaną powyżej i uruchomić program "
                               "ponownie.");
    }
    return cause.isEmpty() ? text : cause + QLatin1Char('\n') + text;
}

void reportStartupFailure(const QString &file, const QString &reason)
{
    const QString line
        = QStringLiteral("Plik: \u201E") + file + QStringLiteral("\u201D \u2014 ") + reason;
    getLogging()->error(QStringLiteral("App::init ") + line);
    // The log itself may be what cannot be written.
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    std::fflush(stderr);
    showMessageBox(mtError, startupFailureText(line, true));
}

void App::startStartupConnections(IConfiguration *configuration, IIniFile *ini)
{
    if (const auto main = TFormDatabase::acceptedMainParamsFor(configuration, ini)) {
        const QStringList statements
            = TFormDatabase::startupStatements(configuration->getProductCode());
        startStartupConnection(StartupConnection::Main, *main,
                               [statements](fb::Attachment &db, fb::Transaction &tx) {
                                   prepareStatements(db, tx, statements);
                               });
        // Only over the current schema: an upgrade may change the customer table while the
        // list is read, and would find the table in use.
        startStartupConnection(StartupConnection::Reading, *main,
                               [](fb::Attachment &db, fb::Transaction &tx) {
                                   if (TFormDatabase::schemaVersionOf(db, tx)
                                       == RequiredSchemaVersion)
                                       Purchaser::readListAhead(db, tx);
                               });
    }
    startStartupConnection(StartupConnection::Scratch,
                           TFormDatabase::scratchParamsFor(configuration, ini));
}

App::App(int productCode, const QString &version, const QString &programPath)
    : m_configuration(createConfiguration(productCode, version, programPath))
{
    if (!m_configuration)
        throw std::runtime_error("App::App unknown product code " + std::to_string(productCode));
    setCurrentConfiguration(m_configuration.get());
}

// Releases nothing: the services end in finish.
App::~App()
{
    (void) m_mutex.release();
    (void) m_configuration.release();
    (void) m_iniFile.release();
    (void) m_settings.release();
    (void) m_postCodes.release();
    (void) m_mailService.release();
    (void) m_exportImport.release();
}

bool App::init()
{
    m_mutex = createMutex(m_configuration->getMutexName());
    if (!m_mutex)
        return false;

    initLogging();
    if (!checkDataFolder())
        return false;

    if (!checkPassword())
        return false;

    initFormatSettings();

    m_iniFile = createIniFile(m_configuration->getIniPath(), getLogging());
    setCurrentIniFile(m_iniFile.get());
    m_settings = createSettings(m_configuration->getSettingsXmlPath());
    m_postCodes = createPostCodes(m_configuration->getPostCodesDatabasePath(), getLogging());
    m_mailService = createMailService(getLogging(), true, mailCaFile(m_iniFile.get()));
    initLanguage(m_iniFile.get());
    copyEmptyDatabase();
    // The engine starts and the databases are opened while the windows are built; the
    // connect takes the connections over.
    startStartupConnections(m_configuration.get(), m_iniFile.get());
    m_exportImport = createExportImport(m_configuration.get(), getLogging(), m_iniFile.get());

    runApplication(m_configuration.get(), m_postCodes.get(), m_settings.get(), getLogging(),
                   m_mailService.get(), m_iniFile.get(), m_exportImport.get());
    return true;
}

void App::finish()
{
    freeApplicationForms();
    // A start that ended before the connect still waits for the connections it began.
    dropStartupConnections();

    m_mailService.reset();
    m_postCodes.reset();
    if (m_settings)
        m_settings->save();
    m_settings.reset();
    setCurrentIniFile(nullptr);
    m_iniFile.reset();
    setCurrentConfiguration(nullptr);
    m_configuration.reset();
    m_mutex.reset();
    m_exportImport.reset();

    if (g_app == this)
        g_app = nullptr;
    delete this;
}

IConfiguration *App::getConfiguration() const
{
    return m_configuration.get();
}

IIniFile *App::getIniFile() const
{
    return m_iniFile.get();
}

void App::initLogging()
{
    int errorMode = 0;
    int debugMode = 0;
    {
        // The ini store proper does not exist yet; a plain one over the same file, whose
        // failures are not logged (the logger is not set up).
        ReleasePtr<IIniFile> ini = createIniFile(m_configuration->getIniPath(), nullptr);
        if (ini) {
            try {
                errorMode = ini->getInt(QStringLiteral("Debug"), QStringLiteral("ErrorLogin"), 1);
            } catch (...) {
                errorMode = 0;
            }
            try {
                debugMode = ini->getInt(QStringLiteral("Debug"), QStringLiteral("DebugLogin"), 0);
            } catch (...) {
                debugMode = 0;
            }
        }
    }
    getLogging()->init(m_configuration->getLogsPath(), errorMode, debugMode);
    setMissingTranslationReporter([](const QString &line) { getLogging()->debug(line); });
}

bool App::checkPassword()
{
    ReleasePtr<IPassword> password = createPassword(PasswordKindValidate,
                                                    m_configuration->getPasswordFilePath(),
                                                    getLogging());
    if (!password)
        return false;
    if (!password->isSet())
        return true;
    // A dialog that no password can pass helps nobody: the damage is told at once.
    const QString damage = passwordFileDamage(m_configuration->getPasswordFilePath());
    if (!damage.isEmpty()) {
        reportDamagedPasswordFile(m_configuration->getPasswordFilePath(), damage, getLogging());
        return false;
    }
    return showTextBoxDialog(nullptr, password.get(), QString());
}

// The program's number and date texts come from its own conversion functions, which
// use fixed separators and never consult the locale, so there are no global formats
// to set. What remains is the C library: the numeric locale goes back to "C" so that
// the libraries we call (the database client, libcurl, strtod in parsers) read and write
// numbers with a point whatever the user's locale. Month and day names stay as the
// system gives them.
bool App::checkDataFolder()
{
    const QString folder = m_configuration->getDataFolder();
    // The database client reads "name:path" as a server and a path on it: no database in
    // such a folder could ever be opened.
    if (folder.contains(QLatin1Char(':'))) {
        reportStartupFailure(folder,
                             QStringLiteral("ścieżka zawiera znak \u201E:\u201D, którego baza "
                                            "danych nie przyjmuje w nazwie pliku; proszę ustawić "
                                            "inny folder danych (zmienna PUBLIC lub "
                                            "XDG_DATA_HOME)"));
        return false;
    }
    // A folder that cannot be made or written still lets the program show its window in
    // emergency mode, where the database problem that follows is told; the folder's own
    // problem goes to the log, and to standard error when the log cannot be written there.
    QString reason;
    if (!QFileInfo(folder).isDir())
        reason = QStringLiteral("nie można utworzyć folderu danych");
    else if (!QFileInfo(folder).isWritable())
        reason = QStringLiteral("brak prawa zapisu w folderze danych");
    if (!reason.isEmpty()) {
        getLogging()->error(QStringLiteral("App::init ") + folder + QStringLiteral(": ") + reason);
        return true;
    }
    tightenDataFolder(folder);
    return true;
}

void App::initFormatSettings()
{
    std::setlocale(LC_NUMERIC, "C");
    // File names are UTF-8 to Qt whatever the locale; the database engine converts them
    // through the locale's character set, which under LANG=C cannot hold a Polish letter.
    if (QByteArray(nl_langinfo(CODESET)) != "UTF-8")
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

void App::initLanguage(IIniFile *iniFile)
{
    setLanguage(iniFile->getInt(QStringLiteral("GlobalDictionary"),
                                QStringLiteral("CurrentLanguage"), 0));
    // Qt's own buttons, file dialogs and date pickers speak the interface language too,
    // whatever LANG says.
    installQtTranslations(getLanguage());
    installFileDialogDates();
}

void App::copyEmptyDatabase()
{
    try {
        const QString workingPath = m_configuration->getDatabasePath();
        const QString templatePath = m_configuration->getTemplateDatabasePath();
        // Where the sharing script moved the database onto the server, an empty one in its
        // place would take the invoices issued before the user connects, under numbers the
        // shared database already has.
        if (!QFileInfo::exists(workingPath) && QFileInfo::exists(templatePath)
            && movedDatabaseNotice(workingPath).isEmpty())
            copyShippedFile(templatePath, workingPath);
        copyShippedFile(shippedScratchDatabasePath(m_configuration.get()),
                        m_configuration->getTemporaryDatabasePath());
    } catch (const std::exception &e) {
        getLogging()->error(QStringLiteral("App::copyEmptyDatabase ")
                            + QString::fromLocal8Bit(e.what()));
    }
}

App *createApp(int productCode, const QString &version, const QString &programPath)
{
    auto *app = new App(productCode, version, programPath);
    g_app = app;
    return app;
}

App *getApp()
{
    return g_app;
}

namespace {

// What escaped start-up leaves behind is released before the user is told, so that the
// instance guard and the database are free while the message is on screen and a new start
// works at once.
void finishAfterFailure()
{
    App *app = getApp();
    if (!app)
        return;
    try {
        app->finish();
    } catch (...) {
        getLogging()->error(QStringLiteral("wWinMain the shutdown after a failed start failed"));
    }
}

} // namespace

int runProgram(int productCode, const QString &version, const QString &programPath)
{
    try {
        App *app = createApp(productCode, version, programPath);
        const bool ran = app->init();
        app->finish();
        return ran ? ExitNormal : ExitStopped;
    } catch (const std::exception &e) {
        const QString reason = QString::fromUtf8(e.what());
        getLogging()->error(QStringLiteral("wWinMain ") + reason);
        std::fprintf(stderr, "%s\n", reason.toUtf8().constData());
        std::fflush(stderr);
        finishAfterFailure();
        // The cause (which file and why) comes first; "install again" fixes no settings
        // file that is a folder or read-only, so that advice gives way to mending it.
        showMessageBox(mtError,
                       startupFailureText(reason, dynamic_cast<const IniFileError *>(&e)));
    } catch (...) {
        getLogging()->error(QStringLiteral("wWinMain"));
        finishAfterFailure();
        showMessageBox(mtError, QStringLiteral(" "));
    }
    return ExitFailed;
}
