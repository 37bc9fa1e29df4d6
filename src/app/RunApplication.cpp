#include "App.h"

#include "DataModuleUpgradeContext.h"

#include <DatabaseCleaner.h>
#include <FakturyPrintSettings.h>
#include <SchemaUpgrade.h>
#include <IConfiguration.h>
#include <IExportImport.h>
#include <TFormDatabase.h>
#include <TFormDatabaseLogin.h>
#include <TFormMain.h>
#include <TFormReports.h>
#include <TFormSplashScreen.h>

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>

namespace {

QPointer<TFormMain> g_formMain;
TFormDatabase *g_formDatabase = nullptr;
QPointer<TFormReports> g_formReports;

// Runs the application's loop until the main window has closed. Other windows closing
// (a message box, a dialog) do not end it.
void runUntilMainWindowCloses(TFormMain *mainWindow)
{
    QEventLoop loop;
    QObject::connect(mainWindow, &TFormMain::closed, &loop, &QEventLoop::quit);
    if (mainWindow->isVisible())
        loop.exec();
}

MessageLoopRunner &messageLoopRunner()
{
    static MessageLoopRunner runner = runUntilMainWindowCloses;
    return runner;
}

// The lower layers ask for windows and steps of later ones through hooks; this is the
// one place that knows both sides.
void wireSubsystems()
{
    setDatabaseLoginHook([](TFormDatabase *, IConfiguration *configuration, IIniFile *iniFile,
                            bool) { showDatabaseLogin(g_formMain, configuration, iniFile); });
    setUpdateDatabaseHook([](fb::Attachment &mainDatabase, ILogging *logging,
                             IConfiguration *configuration, IIniFile *iniFile) {
        DataModuleUpgradeContext context(mainDatabase, logging);
        return updateDatabase(context, logging, configuration, iniFile);
    });
    installArchiveAndRebuild();
}

} // namespace

TFormMain *mainForm()
{
    return g_formMain;
}

MessageLoopRunner setMessageLoopRunner(MessageLoopRunner runner)
{
    MessageLoopRunner previous = std::move(messageLoopRunner());
    messageLoopRunner() = runner ? std::move(runner) : MessageLoopRunner(runUntilMainWindowCloses);
    return previous;
}

void runApplication(IConfiguration *configuration, IPostCodes *postCodes, ISettings *settings,
                    ILogging *logging, IMailService *mailService, IIniFile *iniFile,
                    IExportImport *exportImport)
{
    wireSubsystems();

    auto *printSettings = new FakturyPrintSettings(iniFile);
    setCurrentPrintSettings(printSettings);

    QApplication::setApplicationDisplayName(configuration->getDisplayName());
    // The loop ends when the main window closes, not when the splash goes.
    QApplication::setQuitOnLastWindowClosed(false);

    auto splash = std::make_unique<TFormSplashScreen>(nullptr, configuration->getProductCode());
    splash->show();
    splash->repaint();
    stepSplashProgress(splash.get());

    g_formMain = new TFormMain;
    g_formMain->init(configuration, postCodes, settings, logging, mailService, iniFile,
                     printSettings, exportImport);
    stepSplashProgress(splash.get());

    g_formDatabase = new TFormDatabase;
    g_formDatabase->setServices(configuration, iniFile, logging);
    connectDatabaseFromIni();
    stepSplashProgress(splash.get());

    g_formReports = new TFormReports;
    g_formReports->init(printSettings, configuration, iniFile);
    stepSplashProgress(splash.get());

    g_formMain->show();
    g_formMain->initAfterLogin();
    stepSplashProgress(splash.get());

    // Lets the full gauge be seen before the splash goes.
    QThread::msleep(100);
    splash->hide();
    splash.reset();

    if (g_formMain)
        messageLoopRunner()(g_formMain);
}

void freeApplicationForms()
{
    delete g_formReports;
    g_formReports = nullptr;
    delete g_formDatabase;
    g_formDatabase = nullptr;
    delete g_formMain;
    g_formMain = nullptr;
    FakturyPrintSettings *printSettings = currentPrintSettings();
    setCurrentPrintSettings(nullptr);
    delete printSettings;
}
