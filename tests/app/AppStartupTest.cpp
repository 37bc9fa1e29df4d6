#include "App.h"

#include <MessageRecorder.h>
#include <TempDataFolder.h>

#include <ConfigurationFactory.h>
#include <IConfiguration.h>
#include <IMutex.h>
#include <IniFile.h>
#include <MessageCatalogue.h>
#include <Password.h>
#include <StartupError.h>
#include <TFormMain.h>

#include <Attachment.h>
#include <Statement.h>
#include <Transaction.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QDeadlineTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs one statement on a database file (no other process may hold it) and gives the first
// column of its first row; sql may be a change, which is committed.
QVariant onDatabase(const QString &path, const QString &sql, const QVariantList &parameters = {},
                    int forcedWrites = -1)
{
    fb::ConnectionParams params;
    params.path = path;
    params.forcedWrites = forcedWrites;
    fb::Attachment attachment;
    attachment.attach(params);
    fb::Transaction transaction(attachment);
    transaction.start();
    QVariant result;
    {
        fb::Statement statement(attachment, transaction, sql);
        for (int i = 0; i < parameters.size(); ++i)
            statement.bind(i, parameters.at(i));
        if (sql.startsWith(QLatin1String("SELECT"))) {
            auto cursor = statement.openCursor();
            if (cursor->fetch())
                result = cursor->value(0);
        } else {
            statement.execute();
        }
    }
    transaction.commit();
    attachment.detach();
    return result;
}

const QString kVersion = QStringLiteral("2026.08");
constexpr int kWorkshop = 1;

// What the main window looked like when the message loop began.
struct MainWindowState
{
    bool shown = false;
    int currentPage = -1;
    bool issueTabEnabled = false;
    QString caption;
    QString versionLabel;
};

// Stands in for the user at modal dialogs: each dialog that opens is recorded by its
// object name and handed to the handler, which by default cancels it.
class ModalAnswerer
{
public:
    using Handler = std::function<void(QDialog *dialog)>;

    ModalAnswerer()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog || dialog == m_current)
                return;
            m_current = dialog;
            m_seen << dialog->objectName();
            m_handler(dialog);
            m_current = nullptr;
        });
        m_timer.start(20);
    }
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    QStringList seen() const { return m_seen; }

private:
    QTimer m_timer;
    QDialog *m_current = nullptr;
    QStringList m_seen;
    Handler m_handler = [](QDialog *dialog) { dialog->reject(); };
};

// One start of the program in-process, from a program folder and a data folder of its
// own: the program folder holds copies of the databases the build made; the runtime
// folder (where the single-instance guard lives) is private to the test.
class AppStartup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_programDir.isValid());
        ASSERT_TRUE(m_runtimeDir.isValid());
        QFile::setPermissions(m_runtimeDir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                       | QFileDevice::ExeOwner);
        m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", m_runtimeDir.path().toLocal8Bit());
        QDir().mkpath(m_programDir.filePath(QStringLiteral("db")));
        setPasswordRetryDelay(0);

        m_previousRunner = setMessageLoopRunner([this](TFormMain *window) {
            m_window.shown = window->isVisible();
            m_window.currentPage = window->ZakladkaMain()->currentIndex();
            m_window.issueTabEnabled = window->ZakladkaMain()->isTabEnabled(0);
            m_window.caption = window->windowTitle();
            m_window.versionLabel = window->lblWerProgramu()->text();
            m_startupErrorLevel = startupErrorLevel();
            m_message0 = getMessageInformation(0, QString()).second;
            if (m_loopHook)
                m_loopHook(window);
            window->close();
        });
    }

    void TearDown() override
    {
        setMessageLoopRunner(m_previousRunner);
        qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
        resetStartupError();
    }

    // Puts the databases the build made into the test's program folder.
    void shipDatabases(bool withTemplate = true)
    {
        const QString built = QStringLiteral(GARVANTO_PROGRAM_DIR) + QStringLiteral("/db/");
        if (withTemplate) {
            ASSERT_TRUE(QFile::copy(built + QStringLiteral("Veverad.fdb"), templatePath()));
        }
        ASSERT_TRUE(QFile::copy(built + QStringLiteral("Vozevedazi.fdb"),
                                m_programDir.filePath(QStringLiteral("db/Vozevedazi.fdb"))));
    }

    QString programPath() const { return m_programDir.filePath(QStringLiteral("garvanto")); }
    QString templatePath() const { return m_programDir.filePath(QStringLiteral("db/Veverad.fdb")); }
    QString dataFolder() const
    {
        return m_data.path() + QStringLiteral("/Tavrenco/Garvanto Zelto/");
    }
    QString workingDatabasePath() const { return dataFolder() + QStringLiteral("db/Veverad.fdb"); }

    int run() { return runProgram(kWorkshop, kVersion, programPath()); }

    TempDataFolder m_data;
    QTemporaryDir m_programDir;
    QTemporaryDir m_runtimeDir;
    QByteArray m_oldRuntime;
    MessageRecorder m_messages;
    ModalAnswerer m_modals;
    MainWindowState m_window;
    int m_startupErrorLevel = -1;
    QString m_message0; // the text of message 0 as the main window met it
    std::function<void(TFormMain *)> m_loopHook;
    MessageLoopRunner m_previousRunner;
};

TEST_F(AppStartup, FirstStartCopiesTheDatabasesAndOpensTheIssueTab)
{
    shipDatabases();

    EXPECT_EQ(run(), ExitNormal);

    EXPECT_TRUE(QFileInfo(workingDatabasePath()).isFile());
    EXPECT_TRUE(QFileInfo(dataFolder() + QStringLiteral("db/Vozevedazi.fdb")).isFile());
    EXPECT_TRUE(m_window.shown);
    EXPECT_EQ(m_startupErrorLevel, 7) << m_messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(m_window.currentPage, TFormMain::Wystaw);
    EXPECT_TRUE(m_window.issueTabEnabled);
    EXPECT_EQ(m_window.caption, QStringLiteral("Garvanto Zelto 2026"));
    EXPECT_EQ(m_window.versionLabel, QStringLiteral("wer. 2026.08"));
    EXPECT_TRUE(m_messages.messages().isEmpty());
    EXPECT_TRUE(m_modals.seen().isEmpty());
    // Shutdown wrote the settings store before releasing it, and nothing is left running.
    EXPECT_EQ(getApp(), nullptr);
    EXPECT_EQ(mainForm(), nullptr);
}

TEST_F(AppStartup, AnExistingWorkingDatabaseIsNeverReplaced)
{
    shipDatabases();
    // Not a database at all: the template must not "repair" it by overwriting.
    const QByteArray content("not a database");
    m_data.writeFile(QStringLiteral("Tavrenco/Garvanto Zelto/db/Veverad.fdb"), content);

    EXPECT_EQ(run(), ExitNormal);

    EXPECT_EQ(TempDataFolder::readFile(workingDatabasePath()), content);
    // The database is not usable: emergency mode on the settings tab, told once.
    EXPECT_LT(m_startupErrorLevel, 6);
    EXPECT_EQ(m_window.currentPage, TFormMain::Ustawienia);
    EXPECT_FALSE(m_window.issueTabEnabled);
    EXPECT_TRUE(m_window.caption.endsWith(
        QStringLiteral(" - UWAGA! Program uruchomiony w trybie awaryjnym. Proszę postępować "
                       "zgodnie z instrukcją.")));
    ASSERT_FALSE(m_messages.texts().isEmpty());
    EXPECT_EQ(m_messages.texts().last(), m_message0);
}

TEST_F(AppStartup, ASecondStartEndsWithCodeOneAndRaisesTheFirstWindow)
{
    shipDatabases();
    auto configuration = createConfiguration(kWorkshop, kVersion, programPath());
    ReleasePtr<IMutex> first = createMutex(configuration->getMutexName());
    ASSERT_TRUE(first);
    TFormMain firstWindow;
    firstWindow.showMinimized();
    QCoreApplication::processEvents();

    EXPECT_EQ(run(), ExitStopped);

    QDeadlineTimer deadline(5000);
    while (firstWindow.isMinimized() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(firstWindow.isMinimized());
    EXPECT_FALSE(m_window.shown);
    EXPECT_TRUE(m_modals.seen().isEmpty());
    EXPECT_TRUE(m_messages.messages().isEmpty());
    // The second start stopped before the logger was set up: no log line.
    EXPECT_FALSE(QFileInfo::exists(configuration->getLogsPath()));
    EXPECT_FALSE(QFileInfo::exists(workingDatabasePath()));
}

// The start-up password: the dialog keeps asking after a wrong entry; cancelling ends the
// program before any store, database or window exists; the right entry lets it start.
TEST_F(AppStartup, StartupPasswordRefusesWrongEntriesAndCancelEndsTheProgram)
{
    shipDatabases();
    auto configuration = createConfiguration(kWorkshop, kVersion, programPath());
    auto setter = createPassword(PasswordKindSet, configuration->getPasswordFilePath(), nullptr);
    ASSERT_TRUE(setter->accept(QStringLiteral("Warsztat")));

    struct Case
    {
        QStringList entries; // typed one after the other; the last dialog answer follows
        bool acceptLast;     // false: Cancel after the entries
        int exitCode;
        int refusals;        // message 10 shown this many times
        bool started;
    };
    const Case cases[] = {
        {{}, false, ExitStopped, 0, false},
        {{QStringLiteral("warsztat"), QStringLiteral("Warsztaty")}, false, ExitStopped, 2, false},
        {{QStringLiteral("zle"), QStringLiteral("Warsztat")}, true, ExitNormal, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entries.join(QLatin1Char(',')).toStdString());
        m_messages.clear();
        m_window = {};
        m_modals.setHandler([&c](QDialog *dialog) {
            auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("edtText"));
            auto *ok = dialog->findChild<QAbstractButton *>(QStringLiteral("btnOk"));
            ASSERT_TRUE(edit && ok);
            for (const QString &entry : c.entries) {
                edit->setText(entry);
                ok->click();
            }
            if (dialog->isVisible() && !c.acceptLast)
                dialog->reject();
        });

        EXPECT_EQ(run(), c.exitCode);

        int refusals = 0;
        for (const MessageRecorder::Message &m : m_messages.messages())
            refusals += m.text == QStringLiteral("Hasło jest niepoprawne.") ? 1 : 0;
        EXPECT_EQ(refusals, c.refusals);
        EXPECT_EQ(m_window.shown, c.started);
        EXPECT_EQ(QFileInfo::exists(workingDatabasePath()), c.started);
        if (c.started)
            QFile::remove(workingDatabasePath());
    }
}

TEST_F(AppStartup, MissingTemplateAsksWhereTheDatabaseIsAndStartsInEmergencyMode)
{
    shipDatabases(false);

    EXPECT_EQ(run(), ExitNormal);

    EXPECT_FALSE(QFileInfo::exists(workingDatabasePath()));
    EXPECT_EQ(m_modals.seen(), QStringList{QStringLiteral("FormDatabaseLogin")});
    EXPECT_TRUE(m_window.shown);
    EXPECT_EQ(m_window.currentPage, TFormMain::Ustawienia);
    EXPECT_FALSE(m_window.issueTabEnabled);
    EXPECT_EQ(m_messages.texts(), QStringList{m_message0});
}

TEST_F(AppStartup, UnreachableServerInTheIniGivesMessageZeroWithinSeconds)
{
    shipDatabases();
    auto configuration = createConfiguration(kWorkshop, kVersion, programPath());
    {
        auto ini = createIniFile(configuration->getIniPath(), nullptr);
        // TEST-NET-1: routed nowhere, so the reachability test runs into its time-out.
        ini->setString(QStringLiteral("Connection"), QStringLiteral("Server"),
                       QStringLiteral("192.0.2.1"));
    }
    QElapsedTimer timer;
    timer.start();

    EXPECT_EQ(run(), ExitNormal);

    EXPECT_LT(timer.elapsed(), 30000);
    EXPECT_EQ(m_startupErrorLevel, 3);
    EXPECT_EQ(m_window.currentPage, TFormMain::Ustawienia);
    EXPECT_FALSE(m_window.issueTabEnabled);
    // The connection attempt names the server problem (22), the main window the state (0).
    ASSERT_FALSE(m_messages.texts().isEmpty());
    EXPECT_EQ(m_messages.texts().last(), m_message0);
    EXPECT_TRUE(m_modals.seen().isEmpty());
}

TEST_F(AppStartup, UnwritableDataFolderStillOpensTheWindowWithoutCrashing)
{
    shipDatabases();
    // The data folder would have to be made below a plain file: nothing can be created
    // there, even by an administrator.
    const QString blocker = m_data.writeFile(QStringLiteral("blocker"), "x");
    qputenv("PUBLIC", blocker.toLocal8Bit());

    EXPECT_EQ(run(), ExitNormal);

    EXPECT_TRUE(m_window.shown);
    EXPECT_EQ(m_window.currentPage, TFormMain::Ustawienia);
    EXPECT_FALSE(m_window.issueTabEnabled);
    ASSERT_FALSE(m_messages.texts().isEmpty());
    EXPECT_EQ(m_messages.texts().last(), m_message0);
}

// A working database left by an old program version is brought to the current schema at
// start, on the data module's own connection, and the program opens ready to work.
TEST_F(AppStartup, AnOldWorkingDatabaseIsUpgradedAtStart)
{
    shipDatabases();
    QDir().mkpath(dataFolder() + QStringLiteral("db"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(GARVANTO_TEST_DATA_DIR "/VeveradCore.fdb"),
                            workingDatabasePath()));
    QFile::setPermissions(workingDatabasePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A throwaway copy: the upgrade need not sync each of its commits to disk here.
    onDatabase(workingDatabasePath(),
               QStringLiteral("INSERT INTO KONTRAHENCI (IDENT, NIP) VALUES ('K1', '1234563218')"),
               {}, 0);

    EXPECT_EQ(run(), ExitNormal);

    EXPECT_EQ(m_startupErrorLevel, 7) << m_messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(m_window.issueTabEnabled);
    EXPECT_TRUE(m_messages.messages().isEmpty());
    EXPECT_EQ(onDatabase(workingDatabasePath(), QStringLiteral("SELECT VERSION FROM VERSION")).toInt(),
              207);
    EXPECT_EQ(onDatabase(workingDatabasePath(),
                         QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS "
                                        "NOT NULL AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0"))
                  .toInt(),
              45);
    EXPECT_EQ(onDatabase(workingDatabasePath(),
                         QStringLiteral("SELECT NIP FROM KONTRAHENCI WHERE IDENT = 'K1'"))
                  .toString(),
              QStringLiteral("1234563218"));
}

// A database that a newer program has already changed is opened as it is: nothing is
// dropped or rewritten, and the version it reports stays.
TEST_F(AppStartup, AWorkingDatabaseOfANewerVersionIsOpenedUnchanged)
{
    shipDatabases();
    QDir().mkpath(dataFolder() + QStringLiteral("db"));
    ASSERT_TRUE(QFile::copy(templatePath(), workingDatabasePath()));
    QFile::setPermissions(workingDatabasePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    onDatabase(workingDatabasePath(), QStringLiteral("UPDATE VERSION SET VERSION = 210"));

    EXPECT_EQ(run(), ExitNormal);

    EXPECT_EQ(m_startupErrorLevel, 7) << m_messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(m_window.issueTabEnabled);
    EXPECT_EQ(onDatabase(workingDatabasePath(), QStringLiteral("SELECT VERSION FROM VERSION")).toInt(),
              210);
    EXPECT_EQ(onDatabase(workingDatabasePath(),
                         QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS "
                                        "NOT NULL AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0"))
                  .toInt(),
              45);
}

} // namespace
