#pragma once

#include <ReleaseDeleter.h>
#include <StartupConnections.h>

#include <QString>

#include <functional>

class IConfiguration;
class IExportImport;
class IIniFile;
class ILogging;
class IMailService;
class IMutex;
class IPostCodes;
class ISettings;
class TFormMain;

// The application object as the rest of the program sees it.
class IApp
{
public:
    // The whole start-up and run of the program; false when start-up stopped and the
    // program is to end with exit code 1.
    virtual bool init() = 0;
    // Frees the forms and the services, then deletes the object.
    virtual void finish() = 0;
    virtual IConfiguration *getConfiguration() const = 0;
    virtual IIniFile *getIniFile() const = 0;
    virtual ~IApp() = default;
};

// Owns the product configuration and the long-lived services. The constructor makes
// only the configuration; init makes the rest in order and runs the program; finish
// releases them in order. Everything happens on the UI thread.
class App : public IApp
{
public:
    // Throws std::runtime_error when the product code names no product.
    App(int productCode, const QString &version, const QString &programPath);
    ~App() override;
    App(const App &) = delete;
    App &operator=(const App &) = delete;

    bool init() override;
    void finish() override;
    IConfiguration *getConfiguration() const override;
    IIniFile *getIniFile() const override;

    // Opens the program's databases on threads of their own while the windows are built
    // (startStartupConnection): the working database, when it is the one accepted before,
    // preparing there the statements of the main tables the connect opens, with a second
    // connection reading the customer list the selectors show; and the scratch database.
    static void startStartupConnections(IConfiguration *configuration, IIniFile *ini);

private:
    void initLogging();
    // False (the user told which folder and why) when no database could be opened in the
    // data folder (its path holds a ':'). A folder that cannot be made or written is
    // logged; a usable one is made private to its owner.
    bool checkDataFolder();
    bool checkPassword();
    void initFormatSettings();
    void initLanguage(IIniFile *iniFile);
    void copyEmptyDatabase();

    ReleasePtr<IMutex> m_mutex;
    ReleasePtr<IConfiguration> m_configuration;
    ReleasePtr<IIniFile> m_iniFile;
    ReleasePtr<ISettings> m_settings;
    ReleasePtr<IPostCodes> m_postCodes;
    ReleasePtr<IMailService> m_mailService;
    ReleasePtr<IExportImport> m_exportImport;
};

// Builds the App (and with it the configuration) and makes it the one getApp returns.
App *createApp(int productCode, const QString &version, const QString &programPath);
// The running App; null before createApp and after finish.
App *getApp();

// Exit codes of the program.
enum ExitCode : int {
    ExitNormal = 0,  // the main window was closed
    ExitStopped = 1, // start-up stopped: another instance runs, or the password was refused
    ExitFailed = 1   // an error escaped start-up (after the user was told)
};

// The forms phase of start-up and the message loop: print settings, splash, main window,
// data module, report form, set-up after login; returns when the main window has closed.
void runApplication(IConfiguration *configuration, IPostCodes *postCodes, ISettings *settings,
                    ILogging *logging, IMailService *mailService, IIniFile *iniFile,
                    IExportImport *exportImport);
// Deletes the report form, the data module and the main window (each when it exists),
// then the print settings.
void freeApplicationForms();

// The main window of the run, null outside runApplication's forms phase.
TFormMain *mainForm();

// What runs the message loop once the main window is shown. The default runs the
// application's loop until the main window closes; tests put in one that looks at the
// window and closes it. Returns the previous runner.
using MessageLoopRunner = std::function<void(TFormMain *mainWindow)>;
MessageLoopRunner setMessageLoopRunner(MessageLoopRunner runner);

// The entry point's work: builds the App, runs it, finishes it, and turns what escaped
// into the exit code (after logging it and telling the user).
int runProgram(int productCode, const QString &version, const QString &programPath);

// Makes the data folder and every folder in it accessible to the owner alone (0700 at
// most) and every file in it readable and writable by the owner alone (0600 at most).
void tightenDataFolder(const QString &folder);

// The text of a failed start: the cause line first, then catalogue message 1. For a file's or
// folder's problem (`fileProblem`) the catalogue's advice to install again, which mends no
// file, gives way to mending the cause.
QString startupFailureText(const QString &cause, bool fileProblem);

// Shows a line that names the file or folder and the cause, then catalogue message 1, and
// writes the line to the log and to standard error.
void reportStartupFailure(const QString &file, const QString &reason);
