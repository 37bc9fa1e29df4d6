#include "App.h"

#include "DataModuleUpgradeContext.h"

#include <ControlsQueryInstaller.h>
#include <Converter.h>
#include <DatabaseCleaner.h>
#include <DocumentFactory.h>
#include <FakturyPrintSettings.h>
#include <SchemaUpgrade.h>
#include <IConfiguration.h>
#include <IExportImport.h>
#include <InvoiceAdvanceLegacyPrintout.h>
#include <MessageBox.h>
#include <TFormDatabase.h>
#include <TFormDatabaseLogin.h>
#include <TFormMain.h>
#include <TFormNumeration.h>
#include <TFormReports.h>
#include <TFormSplashScreen.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QWindow>

#include <utility>

namespace {

// An upgrade that replays every step takes a minute or two; a wait past this bound is a wait
// for a workstation that may hang.
constexpr qint64 kLongUpgradeWaitMs = 5 * 60 * 1000;
// How long the splash waits for the system to show it: a window manager answers within
// milliseconds; a display that never does must not hold the start.
constexpr int kExposureWaitMs = 3000;

QPointer<TFormMain> g_formMain;
TFormDatabase *g_formDatabase = nullptr;
QPointer<TFormReports> g_formReports;
// Runs before the database login dialog opens (the splash steps aside).
std::function<void()> g_beforeLogin;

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

QString otherUpgradeText()
{
    return translateText(
        QStringLiteral("Baza danych jest aktualizowana na innym stanowisku\u2026"));
}

// The lower layers ask for windows and steps of later ones through hooks; this is the
// one place that knows both sides.
void wireSubsystems()
{
    setDatabaseLoginHook(
        [](TFormDatabase *, IConfiguration *configuration, IIniFile *iniFile, bool) {
            if (g_beforeLogin)
                g_beforeLogin();
            showDatabaseLogin(g_formMain, configuration, iniFile);
        });
    setUpdateDatabaseHook([](fb::Attachment &mainDatabase, ILogging *logging,
                             IConfiguration *configuration, IIniFile *iniFile) {
        DataModuleUpgradeContext context(mainDatabase, logging);
        return updateDatabase(context, logging, configuration, iniFile);
    });
    installArchiveAndRebuild();
    // While a start waits for another workstation's upgrade, the windows stay painted; what
    // the user clicks meanwhile waits too.
    setUpgradeWait([](const std::optional<WorkstationActivity::Holder> &) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
        return true;
    });
    // The issuer editor's numbering button opens the numbering window of the document model.
    installNumerationEditorForVendors();
}

// While the splash is up it says what the long work of start-up (the schema upgrade, the
// archive and rebuild) is doing, and it steps aside for every message box and dialog,
// which it would otherwise cover.
class SplashDuringStartup
{
public:
    explicit SplashDuringStartup(TFormSplashScreen *splash)
        : m_splash(splash)
    {
        QPointer<TFormSplashScreen> guarded(splash);
        auto hideSplash = [guarded] {
            if (guarded && guarded->isVisible())
                guarded->hide();
        };
        m_messages
            = setMessageBoxPresenter([hideSplash, previous = currentMessagePresenter()](
                                         int kind, const QString &caption, const QString &text) {
                  hideSplash();
                  if (previous)
                      previous(kind, caption, text);
              });
        m_questions = setQuestionPresenter(
            [hideSplash, previous = currentQuestionPresenter()](const QuestionRequest &request) {
                hideSplash();
                return previous ? previous(request) : int(mrCancel);
            });
        m_upgrade = setUpgradeProgress(nullptr);
        setUpgradeProgress(
            [guarded, previous = m_upgrade](int step, int steps, const QString &name) {
                if (guarded) {
                    guarded->showStepProgress(step, steps);
                    guarded->showStatus(splashStepText(QStringLiteral("Aktualizacja bazy danych"),
                                                       step, steps, name));
                }
                if (previous)
                    previous(step, steps, name);
            });
        m_repair = setRepairProgress(nullptr);
        setRepairProgress([guarded, previous = m_repair](int step, int steps, const QString &name) {
            if (guarded) {
                guarded->showStepProgress(step, steps);
                guarded->showStatus(
                    splashStepText(QStringLiteral("Naprawa bazy danych"), step, steps, name));
            }
            if (previous)
                previous(step, steps, name);
        });
        // A start that meets another workstation's upgrade waits for it, and says whose it
        // is and since when. That workstation may hang: the user may stop waiting at any
        // moment, and once the wait has lasted longer than an upgrade takes the splash
        // offers it.
        m_wait = setUpgradeWait(nullptr);
        if (splash)
            QObject::connect(splash->stopWaitingButton(), &QPushButton::clicked, splash,
                             [this] { m_stopWaiting = true; });
        setUpgradeWait([this, guarded, previous = m_wait](
                           const std::optional<WorkstationActivity::Holder> &holder) {
            if (!m_waiting.isValid())
                m_waiting.start();
            if (guarded) {
                if (guarded->statusLabel()->text() != otherUpgradeText())
                    guarded->showStatus(otherUpgradeText());
                guarded->showOtherUpgrade(holder ? WorkstationActivity::describe(*holder)
                                                 : QString(),
                                          m_waiting.elapsed() >= kLongUpgradeWaitMs);
                // The button must be able to take the click while the start waits.
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            }
            if (previous && !previous(holder))
                m_stopWaiting = true;
            return !m_stopWaiting;
        });
        m_login = std::exchange(g_beforeLogin, hideSplash);
    }
    ~SplashDuringStartup() { release(); }
    SplashDuringStartup(const SplashDuringStartup &) = delete;
    SplashDuringStartup &operator=(const SplashDuringStartup &) = delete;

    // Puts back what was there before the splash.
    void release()
    {
        if (!m_splash)
            return;
        m_splash = nullptr;
        setMessageBoxPresenter(std::move(m_messages));
        setQuestionPresenter(std::move(m_questions));
        setUpgradeProgress(std::move(m_upgrade));
        setRepairProgress(std::move(m_repair));
        setUpgradeWait(std::move(m_wait));
        g_beforeLogin = std::move(m_login);
    }

private:
    // The presenter in place now, read without changing it.
    static MessageBoxPresenter currentMessagePresenter()
    {
        MessageBoxPresenter current = setMessageBoxPresenter(nullptr);
        setMessageBoxPresenter(current);
        return current;
    }
    static QuestionPresenter currentQuestionPresenter()
    {
        QuestionPresenter current = setQuestionPresenter(nullptr);
        setQuestionPresenter(current);
        return current;
    }

    TFormSplashScreen *m_splash;
    MessageBoxPresenter m_messages;
    QuestionPresenter m_questions;
    UpgradeProgress m_upgrade;
    RepairProgress m_repair;
    UpgradeWait m_wait;
    std::function<void()> m_login;
    QElapsedTimer m_waiting;
    bool m_stopWaiting = false;

public:
    // The user stopped waiting for another workstation's upgrade: the program closes.
    bool stoppedWaiting() const { return m_stopWaiting; }
};

// The start keeps the event loop busy until the main window shows (an upgrade that replays
// every step after a repair takes a minute): a window the system has not yet exposed takes
// no paint, and would stay black all that time. So the splash waits here for its exposure,
// which needs the events, and from then on each repaint reaches the screen.
void waitUntilPainted(QWidget *window)
{
    QDeadlineTimer deadline(kExposureWaitMs);
    while (!(window->windowHandle() && window->windowHandle()->isExposed())
           && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    window->repaint();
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
    // Corrections build the documents they correct through the document factory.
    installDocumentFactory(printSettings);

    // The application's name, not its display name: the platform appends a display name
    // to every window title, and the main window's caption already begins with it.
    QApplication::setApplicationName(configuration->getDisplayName());
    // The loop ends when the main window closes, not when the splash goes.
    QApplication::setQuitOnLastWindowClosed(false);

    auto splash = std::make_unique<TFormSplashScreen>(nullptr, configuration->getProductCode());
    splash->show();
    waitUntilPainted(splash.get());
    SplashDuringStartup splashGuard(splash.get());
    stepSplashProgress(splash.get());

    g_formMain = new TFormMain;
    g_formMain->init(configuration, postCodes, settings, logging, mailService, iniFile,
                     printSettings, exportImport);
    stepSplashProgress(splash.get());

    g_formDatabase = new TFormDatabase;
    g_formDatabase->setServices(configuration, iniFile, logging);
    // Combo and list boxes of every window fill themselves from the working database.
    installControlsQueryReader();
    connectDatabaseFromIni();
    // Closed at the user's word while another workstation upgrades the database: nothing of
    // the data was opened, and the database stays with the one upgrading.
    if (splashGuard.stoppedWaiting()) {
        splashGuard.release();
        splash.reset();
        return;
    }
    stepSplashProgress(splash.get());

    g_formReports = new TFormReports;
    g_formReports->init(printSettings, configuration, iniFile);
    // The legacy advance and RR documents print through the printouts above them.
    installLegacyPrintouts();
    stepSplashProgress(splash.get());

    g_formMain->show();
    g_formMain->initAfterLogin();
    stepSplashProgress(splash.get());

    // Lets the full gauge be seen before the splash goes.
    QThread::msleep(100);
    splashGuard.release();
    splash->hide();
    splash.reset();

    // Only now: a notice shown while the splash stood could open behind it.
    if (g_formMain)
        g_formMain->showStartupNotices();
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
    installDocumentFactory(nullptr);
    delete printSettings;
}
