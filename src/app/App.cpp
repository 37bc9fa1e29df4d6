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
#include <Settings.h>
#include <InputDialogs.h>
#include <Translation.h>
#include <ExportImport.h>
#include <IMailService.h>
#include <IPostCodes.h>

#include <QFile>
#include <QFileInfo>

#include <clocale>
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

} // namespace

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

    if (!checkPassword())
        return false;

    initFormatSettings();

    m_iniFile = createIniFile(m_configuration->getIniPath(), getLogging());
    setCurrentIniFile(m_iniFile.get());
    m_settings = createSettings(m_configuration->getSettingsXmlPath());
    m_postCodes = createPostCodes(m_configuration->getPostCodesDatabasePath(), getLogging());
    m_mailService = createMailService(getLogging(), true);
    initLanguage(m_iniFile.get());
    copyEmptyDatabase();
    m_exportImport = createExportImport(m_configuration.get(), getLogging(), m_iniFile.get());

    runApplication(m_configuration.get(), m_postCodes.get(), m_settings.get(), getLogging(),
                   m_mailService.get(), m_iniFile.get(), m_exportImport.get());
    return true;
}

void App::finish()
{
    freeApplicationForms();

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
    return showTextBoxDialog(nullptr, password.get(), QString());
}

// The program's number and date texts come from its own conversion functions, which
// use fixed separators and never consult the locale, so there are no global formats
// to set. What remains is the C library: the numeric locale goes back to "C" so that
// the libraries we call (the database client, libcurl, strtod in parsers) read and write
// numbers with a point whatever the user's locale. Month and day names stay as the
// system gives them.
void App::initFormatSettings()
{
    std::setlocale(LC_NUMERIC, "C");
}

void App::initLanguage(IIniFile *iniFile)
{
    setLanguage(iniFile->getInt(QStringLiteral("GlobalDictionary"),
                                QStringLiteral("CurrentLanguage"), 0));
}

void App::copyEmptyDatabase()
{
    try {
        const QString workingPath = m_configuration->getDatabasePath();
        const QString templatePath = m_configuration->getTemplateDatabasePath();
        if (!QFileInfo::exists(workingPath) && QFileInfo::exists(templatePath))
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

int runProgram(int productCode, const QString &version, const QString &programPath)
{
    try {
        App *app = createApp(productCode, version, programPath);
        const bool ran = app->init();
        app->finish();
        return ran ? ExitNormal : ExitStopped;
    } catch (const std::exception &e) {
        getLogging()->error(QStringLiteral("wWinMain ") + QString::fromLocal8Bit(e.what()));
        showNumberedMessage(1, QString());
    } catch (...) {
        getLogging()->error(QStringLiteral("wWinMain"));
        showMessageBox(mtError, QStringLiteral(" "));
    }
    return ExitFailed;
}
