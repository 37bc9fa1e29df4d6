#include "App.h"
#include "TestPaths.h"

#include <FirebirdRows.h>
#include <FirebirdServer.h>
#include <MessageRecorder.h>
#include <PdfText.h>
#include <TempDataFolder.h>

#include <ConfigurationFactory.h>
#include <DataAccess.h>
#include <IConfiguration.h>
#include <IMutex.h>
#include <IniFile.h>
#include <InformationWindows.h>
#include <MessageCatalogue.h>
#include <Password.h>
#include <StartupError.h>
#include <IssueItemsPanel.h>
#include <TDBGridTav.h>
#include <TFormMain.h>
#include <TFormNumeration.h>
#include <TFormNumerationGenerator.h>
#include <TFormPurchaser.h>
#include <TFormVendor.h>
#include <PieGauge.h>
#include <TFormSplashScreen.h>
#include <SchemaUpgrade.h>
#include <MessageBox.h>

#include <Attachment.h>
#include <Statement.h>
#include <Transaction.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTemporaryDir>
#include <QDeadlineTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <sys/stat.h>

namespace {

// Runs one statement on a database file (no other process may hold it) and gives the first
// column of its first row; sql may be a change, which is committed.
QVariant onDatabase(const QString &path, const QString &sql, const QVariantList &parameters = {},
                    int forcedWrites = -1)
{
    fb::ConnectionParams params;
    params.path = path;
    params.forcedWrites = forcedWrites;
    return firstValueOn(params, sql, parameters);
}

// The mode bits of a file as chmod sets them; -1 when it is not there.
// What a person does, as events rather than slots: the window is made active as a window
// manager would, the field is clicked (its focus moves, its neighbour's focus-out runs),
// its text selected and typed over key by key.
void activate(QWidget *widget)
{
    QWidget *window = widget->window();
    QApplication::setActiveWindow(window);
    // A platform that never activates it still takes the events below.
    if (!QTest::qWaitForWindowActive(window, 2000))
        qWarning("window not active: %s", qPrintable(window->objectName()));
}

// Key by key; Qt's key-click helper takes ASCII only, so a Polish letter goes as a key
// event that carries its text, as a keyboard layout gives it.
void typeKeys(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void userClick(QWidget *widget)
{
    activate(widget);
    QTest::mouseClick(widget, Qt::LeftButton);
}

void userType(QWidget *field, const QString &text)
{
    QWidget *target = field;
    if (auto *plain = qobject_cast<QPlainTextEdit *>(field))
        target = plain->viewport();
    else if (auto *combo = qobject_cast<QComboBox *>(field); combo && combo->lineEdit())
        target = combo->lineEdit();
    userClick(target);
    QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : target;
    QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
    typeKeys(focus, text);
}

// A grid cell as a person fills it: the cell is brought into view and double-clicked, the
// editor that opens takes the focus, its text is selected and typed over key by key, and
// Tab hands it to the model and moves on (the editor's focus-out runs as it does for a user).
void typeIntoCell(QTableView *grid, const QModelIndex &cell, const QString &text)
{
    activate(grid);
    grid->scrollTo(cell);
    QApplication::processEvents();
    const QPoint centre = grid->visualRect(cell).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre);
    QWidget *editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor, grid) << "a double click opened no editor";
    ASSERT_TRUE(grid->isAncestorOf(editor)) << qPrintable(editor->objectName());
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    typeKeys(editor, text);
    QTest::keyClick(editor, Qt::Key_Tab);
    QApplication::processEvents();
}

// Set GARVANTO_SCREENSHOT_DIR to keep pictures of the windows a test meets.
void keepScreenshot(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("GARVANTO_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// A window a person meets opens whole on the screen it is on, its title bar included. The
// program is made for screens from 1024 x 768 up (the main window alone needs 800 x 560), so
// a smaller screen, such as the test platform's default, is not checked.
void expectFitsTheScreen(QWidget *window)
{
    const QRect screen = window->screen()->availableGeometry();
    if (screen.width() < 1024 || screen.height() < 768)
        return;
    const QRect frame = window->frameGeometry();
    EXPECT_LE(frame.width(), screen.width()) << qPrintable(window->metaObject()->className());
    EXPECT_LE(frame.height(), screen.height()) << qPrintable(window->metaObject()->className());
}

int unixMode(const QString &path)
{
    struct stat info
    {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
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
    QString dataPlace; // the status line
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
            // The start-up notices (what is new, the announcements) are part of every
            // first start; they are read and closed, and what the tests look at is the rest.
            if (dialog->objectName() == QLatin1String("FormGreetings")
                || dialog->objectName() == QLatin1String("FormAnnouncement")) {
                m_notices << dialog->objectName();
                m_noticePlaces << noticePlace(dialog);
                const auto *text = dialog->findChild<QLabel *>(QStringLiteral("lblStatement"));
                m_noticeTexts << (text ? text->text() : QString());
                dialog->reject();
                return;
            }
            m_current = dialog;
            m_seen << dialog->objectName();
            m_handler(dialog);
            m_current = nullptr;
        });
        m_timer.start(20);
    }
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    QStringList seen() const { return m_seen; }
    QStringList notices() const { return m_notices; }
    // Where each notice opened: "over the main window", or what stood in its way.
    QStringList noticePlaces() const { return m_noticePlaces; }
    // What each announcement said.
    QStringList noticeTexts() const { return m_noticeTexts; }

private:
    static QString noticePlace(QDialog *dialog)
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (qobject_cast<TFormSplashScreen *>(top) && top->isVisible())
                return QStringLiteral("with the splash still shown");
        auto *owner = qobject_cast<TFormMain *>(dialog->parentWidget());
        if (!owner || !owner->isVisible())
            return QStringLiteral("without the main window under it");
        return QStringLiteral("over the main window");
    }

    QTimer m_timer;
    QDialog *m_current = nullptr;
    QStringList m_seen;
    QStringList m_notices;
    QStringList m_noticePlaces;
    QStringList m_noticeTexts;
    Handler m_handler = [](QDialog *dialog) {
        dialog->reject();
    };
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
            if (auto *place = window->findChild<QLabel *>(QStringLiteral("lblDataPlace")))
                m_window.dataPlace = place->isVisible() ? place->text() : QString();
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
    // The e-invoice folders (tokens, session data) are private from the first start on.
    for (const char *folder : {"KSeF", "KSeF/API"})
        EXPECT_EQ(unixMode(dataFolder() + QLatin1String(folder)), 0700) << folder;
    EXPECT_TRUE(m_window.shown);
    EXPECT_EQ(m_startupErrorLevel, 7) << m_messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(m_window.currentPage, TFormMain::Wystaw);
    EXPECT_TRUE(m_window.issueTabEnabled);
    EXPECT_EQ(m_window.caption, QStringLiteral("Garvanto Zelto 2026"));
    EXPECT_EQ(m_window.versionLabel, QStringLiteral("wer. 2026.08"));
    EXPECT_TRUE(m_messages.messages().isEmpty());
    EXPECT_TRUE(m_modals.seen().isEmpty()) << m_modals.seen().join(QLatin1Char(',')).toStdString();
    // The what's-new box belongs to the invoicing product; this one has no text for it.
    EXPECT_EQ(m_modals.notices().count(QStringLiteral("FormGreetings")), 0);
    // Of the start-up notices only the KSeF one: with no issuer there is no logo to tell of.
    EXPECT_EQ(m_modals.notices().count(QStringLiteral("FormAnnouncement")), 1);
    // It opens once the splash has gone, over the window it belongs to.
    EXPECT_EQ(m_modals.noticePlaces(), QStringList{QStringLiteral("over the main window")});
    // Shutdown wrote the settings store before releasing it, and nothing is left running.
    EXPECT_EQ(getApp(), nullptr);
    EXPECT_EQ(mainForm(), nullptr);
}

// The notice of the kind the last session ended on (here the advance invoice) waits with the
// other start-up notices until the main window is finished, and opens after them, over it.
TEST_F(AppStartup, TheLastKindsNoticeOpensWithTheOtherNoticesOverTheFinishedWindow)
{
    shipDatabases();
    auto configuration = createConfiguration(kWorkshop, kVersion, programPath());
    {
        auto ini = createIniFile(configuration->getIniPath(), nullptr);
        ini->setString(QStringLiteral("Main"), QStringLiteral("CB_Rodzaj"),
                       QStringLiteral("faktura zaliczkowa"));
    }

    EXPECT_EQ(run(), ExitNormal);

    EXPECT_EQ(m_modals.noticeTexts(), (QStringList{announcementText(7), announcementText(1)}));
    EXPECT_EQ(m_modals.noticePlaces(), (QStringList{QStringLiteral("over the main window"),
                                                    QStringLiteral("over the main window")}));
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
        QStringLiteral(" - UWAGA! Program uruchomiony w trybie awaryjnym, bez danych. Przyczyna "
                       "i co zrobić: u dołu okna.")));
    // There the cause is, with the file, and what to do once it is mended.
    EXPECT_TRUE(m_window.dataPlace.startsWith(QStringLiteral("Baza danych: brak połączenia")))
        << m_window.dataPlace.toStdString();
    EXPECT_TRUE(m_window.dataPlace.contains(workingDatabasePath()));
    EXPECT_TRUE(m_window.dataPlace.contains(QStringLiteral("plik bazy danych jest uszkodzony")))
        << m_window.dataPlace.toStdString();
    EXPECT_TRUE(m_window.dataPlace.contains(QStringLiteral("BAZA DANYCH")));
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
    EXPECT_TRUE(m_modals.seen().isEmpty()) << m_modals.seen().join(QLatin1Char(',')).toStdString();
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
        int refusals; // message 10 shown this many times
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
    // No database, no issuer: no notice about an issuer's logo.
    EXPECT_EQ(m_modals.notices().count(QStringLiteral("FormAnnouncement")), 1);
    // The cause comes first and names the missing file; no advice for Windows follows.
    EXPECT_TRUE(m_message0.section(QLatin1Char('\n'), 0, 0).contains(workingDatabasePath()))
        << m_message0.toStdString();
    EXPECT_TRUE(m_message0.contains(QStringLiteral("nie istnieje"))) << m_message0.toStdString();
    EXPECT_FALSE(m_message0.contains(QStringLiteral("antywirus"))) << m_message0.toStdString();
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
        // A login is stored, so the program tries the server instead of asking for one.
        ini->setString(QStringLiteral("Connection"), QStringLiteral("User"),
                       QStringLiteral("GARVANTO"));
        ini->setString(QStringLiteral("Connection"), QStringLiteral("Password"),
                       QStringLiteral("haslo-stanowiska"));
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
    EXPECT_TRUE(m_modals.seen().isEmpty()) << m_modals.seen().join(QLatin1Char(',')).toStdString();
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
    EXPECT_EQ(
        onDatabase(workingDatabasePath(), QStringLiteral("SELECT VERSION FROM VERSION")).toInt(),
        207);
    EXPECT_EQ(onDatabase(workingDatabasePath(),
                         QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS "
                                        "NOT NULL AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0"))
                  .toInt(),
              47);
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
    EXPECT_EQ(
        onDatabase(workingDatabasePath(), QStringLiteral("SELECT VERSION FROM VERSION")).toInt(),
        210);
    EXPECT_EQ(onDatabase(workingDatabasePath(),
                         QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS "
                                        "NOT NULL AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0"))
                  .toInt(),
              47);
}

// The databases the build ships are read by every user of the machine, who copies them into
// a data folder of their own.
TEST(ShippedDatabases, AreReadableByAllAndWritableByTheOwnerOnly)
{
    for (const char *name : {"db/Veverad.fdb", "db/Vozevedazi.fdb", "kody.fdb"}) {
        SCOPED_TRACE(name);
        const QString path = QStringLiteral(GARVANTO_PROGRAM_DIR "/") + QLatin1String(name);
        ASSERT_TRUE(QFileInfo(path).isFile());
        EXPECT_EQ(unixMode(path), 0644);
    }
}

// Another program's Firebird file in place of the working database is refused and left
// byte for byte as it was; the emergency message names it.
TEST_F(AppStartup, AnotherProgramsDatabaseIsRefusedAndLeftUnchanged)
{
    shipDatabases();
    QDir().mkpath(dataFolder() + QStringLiteral("db"));
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(GARVANTO_PROGRAM_DIR "/kody.fdb"), workingDatabasePath()));
    QFile::setPermissions(workingDatabasePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray before = TempDataFolder::readFile(workingDatabasePath());

    EXPECT_EQ(run(), ExitNormal);

    EXPECT_EQ(TempDataFolder::readFile(workingDatabasePath()), before);
    EXPECT_EQ(m_startupErrorLevel, 3);
    EXPECT_FALSE(m_window.issueTabEnabled);
    ASSERT_FALSE(m_messages.texts().isEmpty());
    const QString cause = m_messages.texts().last().section(QLatin1Char('\n'), 0, 0);
    EXPECT_TRUE(cause.contains(workingDatabasePath())) << cause.toStdString();
    EXPECT_TRUE(cause.contains(QStringLiteral("to nie jest baza danych tego programu")))
        << cause.toStdString();
}

// No message box opens behind the splash: it steps aside first.
TEST_F(AppStartup, TheSplashIsHiddenBeforeAnyMessageBox)
{
    shipDatabases();
    m_data.writeFile(QStringLiteral("Tavrenco/Garvanto Zelto/db/Veverad.fdb"), "not a database");
    int shownOverSplash = 0;
    int boxes = 0;
    MessageBoxPresenter recorder = setMessageBoxPresenter(nullptr);
    setMessageBoxPresenter([&](int kind, const QString &caption, const QString &text) {
        ++boxes;
        for (QWidget *widget : QApplication::topLevelWidgets())
            shownOverSplash += widget->inherits("TFormSplashScreen") && widget->isVisible();
        recorder(kind, caption, text);
    });

    EXPECT_EQ(run(), ExitNormal);
    setMessageBoxPresenter(recorder);

    EXPECT_GE(boxes, 1);
    EXPECT_EQ(shownOverSplash, 0);
}

// The main window cannot be made too small to use, opens within the screen whatever size
// the settings hold, and keeps its size for the next start.
TEST_F(AppStartup, MainWindowSizeIsBoundedAndKeptOnClose)
{
    shipDatabases();
    auto configuration = createConfiguration(kWorkshop, kVersion, programPath());
    {
        auto ini = createIniFile(configuration->getIniPath(), nullptr);
        ini->setInt(QStringLiteral("MainForm"), QStringLiteral("Width1"), 100000);
        ini->setInt(QStringLiteral("MainForm"), QStringLiteral("Height1"), 100);
    }
    QSize opened;
    QSize minimum;
    QSize screen;
    m_loopHook = [&](TFormMain *window) {
        opened = window->size();
        minimum = window->minimumSize();
        screen = window->screen()->availableGeometry().size();
        window->resize(minimum.width() + 10, minimum.height() + 20);
    };

    EXPECT_EQ(run(), ExitNormal);

    EXPECT_GE(minimum.width(), 800);
    EXPECT_GE(minimum.height(), 500);
    EXPECT_LE(opened.width(), std::max(screen.width(), minimum.width()));
    EXPECT_GE(opened.height(), minimum.height());
    auto ini = createIniFile(configuration->getIniPath(), nullptr);
    EXPECT_EQ(ini->getInt(QStringLiteral("MainForm"), QStringLiteral("Width1"), 0),
              minimum.width() + 10);
    EXPECT_EQ(ini->getInt(QStringLiteral("MainForm"), QStringLiteral("Height1"), 0),
              minimum.height() + 20);
    EXPECT_FALSE(ini->getBool(QStringLiteral("MainForm"), QStringLiteral("InitMax1"), true));
}

// A data folder left open to others by an older installation or a copy is made private:
// folders 0700, files 0600.
TEST_F(AppStartup, AnOpenDataFolderIsMadePrivate)
{
    shipDatabases();
    const QString ini
        = m_data.writeFile(QStringLiteral("Tavrenco/Garvanto Zelto/Veverad.ini"), "[Main]\n");
    const QString log = m_data.writeFile(QStringLiteral("Tavrenco/Garvanto Zelto/logs"), "");
    QDir().mkpath(dataFolder() + QStringLiteral("Settings"));
    const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                      | QFileDevice::ReadOther;
    for (const QString &file : {ini, log})
        QFile::setPermissions(file, open);
    for (const QString &folder :
         QStringList{dataFolder(), dataFolder() + QStringLiteral("Settings")})
        QFile::setPermissions(folder, open | QFileDevice::ExeOwner | QFileDevice::ExeGroup
                                          | QFileDevice::ExeOther);

    EXPECT_EQ(run(), ExitNormal);

    for (const QString &folder :
         QStringList{dataFolder(), dataFolder() + QStringLiteral("Settings"),
                     dataFolder() + QStringLiteral("db")}) {
        SCOPED_TRACE(folder.toStdString());
        EXPECT_EQ(unixMode(folder), 0700);
    }
    for (const QString &file : {ini, log, workingDatabasePath()}) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_EQ(unixMode(file), 0600);
    }
}

// Start-up failures the user can act on name the file or folder and the cause before the
// catalogue's text, and say it on standard error too. A data folder the database cannot take
// ends the program with code 1; a settings file an upgrade step cannot read is told with its
// cause and leaves the database for the next start, without ending the program.
TEST_F(AppStartup, StartupFailuresNameTheFileAndTheCause)
{
    shipDatabases();
    struct Case
    {
        const char *what;
        std::function<QString()> prepare; // gives the path the message must name
        const char *cause;
        bool ends = true;
    };
    const Case cases[] = {
        {"a data folder with a colon",
         [this] {
             const QString base = m_data.filePath(QStringLiteral("dane:2026"));
             QDir().mkpath(base);
             qputenv("PUBLIC", base.toUtf8());
             return base;
         },
         "\u201E:\u201D"},
        {"a folder in place of the settings file",
         [this] {
             const QString ini = dataFolder() + QStringLiteral("Veverad.ini");
             QDir().mkpath(ini);
             return ini;
         },
         "w jego miejscu jest folder", false},
    };
    const QByteArray oldPublic = qgetenv("PUBLIC");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        m_messages.clear();
        m_window = {};
        const QString named = c.prepare();

        if (!c.ends) {
            run();
            qputenv("PUBLIC", oldPublic);
            const QString told = m_messages.texts().join(QLatin1Char('\n'));
            EXPECT_TRUE(told.contains(named)) << told.toStdString();
            EXPECT_TRUE(told.contains(QString::fromUtf8(c.cause))) << told.toStdString();
            EXPECT_FALSE(told.contains(QStringLiteral("zainstalować"))) << told.toStdString();
            QDir(dataFolder() + QStringLiteral("Veverad.ini")).removeRecursively();
            continue;
        }

        EXPECT_EQ(run(), ExitFailed);
        // What escaped start-up released its App and with it the instance guard: a new
        // start may take it at once.
        EXPECT_EQ(getApp(), nullptr);
        {
            auto configuration = createConfiguration(kWorkshop, kVersion, programPath());
            EXPECT_TRUE(createMutex(configuration->getMutexName()));
        }

        qputenv("PUBLIC", oldPublic);
        EXPECT_FALSE(m_window.shown);
        ASSERT_EQ(m_messages.texts().size(), 1);
        const QStringList lines = m_messages.texts().first().split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 2);
        // The cause first, then the catalogue's text without the advice to install again,
        // which mends no settings file or folder.
        EXPECT_TRUE(lines.first().contains(named)) << lines.first().toStdString();
        EXPECT_TRUE(lines.first().contains(QString::fromUtf8(c.cause)))
            << lines.first().toStdString();
        EXPECT_TRUE(lines.last().startsWith(QStringLiteral("Wystąpił błąd podczas startowania "
                                                           "programu.")));
        EXPECT_FALSE(lines.last().contains(QStringLiteral("zainstalować")))
            << lines.last().toStdString();
        QDir(dataFolder() + QStringLiteral("Veverad.ini")).removeRecursively();
    }
}

// A damaged start-up password file stops the start with a message that says so and how to
// go on, instead of a prompt that no password passes.
TEST_F(AppStartup, ADamagedPasswordFileIsToldInsteadOfAskedFor)
{
    shipDatabases();
    auto configuration = createConfiguration(kWorkshop, kVersion, programPath());
    m_data.writeFile(configuration->getPasswordFilePath().mid(m_data.path().size() + 1),
                     "pbkdf2-sha256$200000$AAAA");

    EXPECT_EQ(run(), ExitStopped);

    EXPECT_TRUE(m_modals.seen().isEmpty()) << m_modals.seen().join(QLatin1Char(',')).toStdString();
    ASSERT_EQ(m_messages.texts().size(), 1);
    EXPECT_TRUE(m_messages.texts().first().contains(configuration->getPasswordFilePath()));
    EXPECT_TRUE(m_messages.texts().first().contains(QStringLiteral("uszkodzony")));
    EXPECT_NE(m_messages.texts().first(), QStringLiteral("Hasło jest niepoprawne."));
}

// The database client is told that file names are UTF-8: under LANG=C a data folder with
// Polish letters opens like any other. Run in a child process that has the C locale from
// its start, as the engine reads it then.
TEST_F(AppStartup, StartsUnderTheCLocaleFromAFolderWithPolishLetters)
{
    if (qEnvironmentVariableIsSet("GARVANTO_CHILD_START")) {
        shipDatabases();
        qputenv("PUBLIC", m_data.filePath(QStringLiteral("Zażółć gęślą")).toUtf8());
        QDir().mkpath(m_data.filePath(QStringLiteral("Zażółć gęślą")));
        EXPECT_EQ(run(), ExitNormal);
        EXPECT_EQ(m_startupErrorLevel, 7) << m_messages.texts().join('|').toStdString();
        EXPECT_TRUE(m_window.issueTabEnabled);
        return;
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    environment.remove(QStringLiteral("LANGUAGE"));
    environment.insert(QStringLiteral("GARVANTO_CHILD_START"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral(
            "--gtest_filter=AppStartup.StartsUnderTheCLocaleFromAFolderWithPolishLetters")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

// The upgrade tells its progress step by step, so the splash can show it: each step's
// place, the number of steps and its name, ending with the views.
TEST_F(AppStartup, TheUpgradeReportsItsStepsToTheSplash)
{
    shipDatabases();
    QDir().mkpath(dataFolder() + QStringLiteral("db"));
    ASSERT_TRUE(QFile::copy(templatePath(), workingDatabasePath()));
    QFile::setPermissions(workingDatabasePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    onDatabase(workingDatabasePath(), QStringLiteral("UPDATE VERSION SET VERSION = 205"));
    QStringList reported;
    QStringList onSplash;
    QList<int> gauge;
    UpgradeProgress previous = setUpgradeProgress([&](int step, int steps, const QString &name) {
        reported << QStringLiteral("%1/%2 %3").arg(step).arg(steps).arg(name);
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *splash = qobject_cast<TFormSplashScreen *>(widget);
                splash && splash->isVisible()) {
                onSplash << splash->statusLabel()->text();
                gauge << splash->progressBar()->percentDone();
            }
        }
    });

    EXPECT_EQ(run(), ExitNormal);
    setUpgradeProgress(previous);

    EXPECT_EQ(m_startupErrorLevel, 7) << m_messages.texts().join('|').toStdString();
    ASSERT_GE(reported.size(), 2) << reported.join('|').toStdString();
    EXPECT_EQ(reported.first(), QStringLiteral("1/%1 wersja 205 \u2192 206").arg(reported.size()));
    EXPECT_EQ(reported.last(), QStringLiteral("%1/%1 widoki raportów").arg(reported.size()));
    ASSERT_EQ(onSplash.size(), reported.size());
    EXPECT_EQ(onSplash.first(),
              QStringLiteral("Aktualizacja bazy danych\nkrok 1 z %1: wersja 205 \u2192 206")
                  .arg(reported.size()));
    // The gauge moves with the steps through the connection's stage, from two fifths
    // towards three, never back.
    ASSERT_EQ(gauge.size(), reported.size());
    EXPECT_GT(gauge.first(), 40);
    EXPECT_EQ(gauge.last(), 60);
    EXPECT_TRUE(std::is_sorted(gauge.begin(), gauge.end()));
}

// What a person does on a fresh machine: the first start, the first issuer made from the
// issuer button, a customer added from the tab, two items typed into the grid, then PDF
// into a file chosen in the save dialog. The stored invoice and the PDF's text are checked
// after the program has closed.
TEST_F(AppStartup, AFreshStartIssuesAVatInvoiceToPdfFromANewIssuerAndCustomer)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    shipDatabases();
    const QString pdf = m_data.filePath(QStringLiteral("faktury/pierwsza faktura.pdf"));
    QDir().mkpath(QFileInfo(pdf).path());
    QStringList answered;
    QString fileDialogTitle;
    QString fileDialogFolder;
    // OK is pressed once the answerer is free again, so that the notices the editor shows
    // on saving (data missing for a printout) are read and closed too. A refused save keeps
    // its window open: it is closed, and the checks below tell.
    const auto confirm = [](QDialog *dialog, std::function<void()> ok) {
        QTimer::singleShot(0, dialog, [dialog, ok] {
            ok();
            if (dialog->isVisible())
                dialog->reject();
        });
    };
    const auto field = [](QWidget *dialog, const char *name) {
        QWidget *found = dialog->findChild<QWidget *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    };
    // A window is answered once, also when it is the active one again after a window it
    // opened has closed.
    QList<QPointer<QDialog>> handled;
    m_modals.setHandler([&](QDialog *dialog) {
        if (handled.contains(dialog))
            return;
        handled << dialog;
        if (auto *vendor = qobject_cast<TFormVendor *>(dialog)) {
            // A fresh database has no numbering scheme: the default one is offered, ready to
            // pick, and no scheme must be invented first.
            answered << QStringLiteral("issuer");
            confirm(vendor, [vendor, field] {
                expectFitsTheScreen(vendor);
                keepScreenshot(vendor, QStringLiteral("TFormVendor"));
                EXPECT_EQ(
                    qobject_cast<QComboBox *>(field(vendor, "cbbNumerationId"))->currentText(),
                    QStringLiteral("standard"));
                userType(field(vendor, "edtIdent"), QStringLiteral("Warsztat"));
                userType(field(vendor, "edtCompany"), QStringLiteral("Auto-Serwis Zażółć"));
                userType(field(vendor, "edtNip"), QStringLiteral("1234563218"));
                userClick(field(vendor, "btnOK"));
            });
        } else if (auto *numbering = qobject_cast<TFormNumeration *>(dialog)) {
            // A new scheme comes from "+" and its pattern builder, then OK takes it. The
            // empty identifier had the focus: "+" takes it away.
            answered << QStringLiteral("numbering");
            confirm(numbering, [numbering, field] {
                expectFitsTheScreen(numbering);
                keepScreenshot(numbering, QStringLiteral("TFormNumeration"));
                userClick(field(numbering, "edtFormat"));
                userClick(qobject_cast<QComboBox *>(field(numbering, "cbbIdent"))->lineEdit());
                userClick(field(numbering, "btnAddNumeration"));
                userClick(field(numbering, "btnOk"));
            });
        } else if (auto *pattern = qobject_cast<TFormNumerationGenerator *>(dialog)) {
            answered << QStringLiteral("pattern");
            confirm(pattern, [pattern, field] {
                userType(field(pattern, "edtIdent"), QStringLiteral("standard"));
                userClick(field(pattern, "btnOK"));
            });
        } else if (auto *customer = qobject_cast<TFormPurchaser *>(dialog)) {
            answered << QStringLiteral("customer");
            confirm(customer, [customer, field] {
                expectFitsTheScreen(customer);
                keepScreenshot(customer, QStringLiteral("TFormPurchaser"));
                userType(field(customer, "edtIdent"), QStringLiteral("Kowalski"));
                userType(field(customer, "edtCompany"), QStringLiteral("Jan Kowalski Mechanika"));
                userClick(field(customer, "btnOk"));
            });
        } else if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
            answered << QStringLiteral("file");
            // Qt's own dialog speaks the interface's language and opens where PDFs go.
            fileDialogTitle = files->windowTitle();
            fileDialogFolder = files->directory().absolutePath();
            confirm(files, [files, &pdf] {
                expectFitsTheScreen(files);
                keepScreenshot(files, QStringLiteral("QFileDialog"));
                auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                ASSERT_NE(name, nullptr);
                userType(name, pdf);
                QTest::keyClick(name, Qt::Key_Return);
            });
        } else {
            dialog->reject();
        }
    });
    QString number;
    m_loopHook = [&](TFormMain *window) {
        keepScreenshot(window, QStringLiteral("TFormMain"));
        expectFitsTheScreen(window);
        const auto click = [window](const char *name) {
            auto *button = window->findChild<QAbstractButton *>(QString::fromLatin1(name));
            ASSERT_NE(button, nullptr) << name;
            ASSERT_TRUE(button->isEnabled()) << name;
            userClick(button);
        };
        click("btnEditSetVendor");
        click("btnAddPurchaser");
        auto *panel = window->findChild<TIssueItemsPanel *>();
        ASSERT_NE(panel, nullptr);
        TDBGridTav *grid = panel->grid();
        // The unit price with a decimal comma, as a Polish user types it.
        const QList<QStringList> items{{"Wymiana oleju", "1", "100", "23"},
                                       {"Filtr powietrza", "2", "25,50", "8"}};
        for (const QStringList &item : items) {
            click("btnAddItem");
            const int row = grid->model()->rowCount() - 1;
            ASSERT_GE(row, 0);
            const char *fields[] = {"NAZWA", "ILOSC", "NETTO_JEDN", "VAT"};
            for (int i = 0; i < 4; ++i) {
                SCOPED_TRACE(fields[i]);
                const QModelIndex cell
                    = grid->model()->index(row, grid->fieldColumn(QString::fromLatin1(fields[i])));
                ASSERT_NO_FATAL_FAILURE(typeIntoCell(grid, cell, item.at(i)));
                EXPECT_FALSE(grid->model()->data(cell, Qt::EditRole).toString().isEmpty());
            }
        }
        number = window->findChild<QLineEdit *>(QStringLiteral("edtSetDocumentNr"))->text();
        click("sbtnPrintPDF");
    };

    EXPECT_EQ(run(), ExitNormal);

    EXPECT_EQ(answered.join(u','), QStringLiteral("issuer,customer,file"));
    EXPECT_EQ(onDatabase(workingDatabasePath(),
                         QStringLiteral("SELECT LIST(ID_NUMERACJI || '|' || FORMAT) FROM "
                                        "NUMERACJE"))
                  .toString(),
              QStringLiteral("standard|#N/#MM/#YYYY"));
    EXPECT_EQ(fileDialogTitle, QStringLiteral("Zachowaj jako"));
    EXPECT_EQ(QDir(fileDialogFolder).absolutePath(), QDir(dataFolder()).absolutePath());
    EXPECT_TRUE(m_messages.texts().isEmpty()) << m_messages.texts().join('|').toStdString();
    ASSERT_FALSE(number.isEmpty());
    EXPECT_EQ(onDatabase(workingDatabasePath(),
                         QStringLiteral("SELECT ID_SPRZEDAWCY || '|' || ID_KONTRAHENTA || '|' || "
                                        "CAST(BRUTTO AS NUMERIC(18,2)) FROM FAKTURY "
                                        "WHERE NR_FAKTURY = ?"),
                         {number})
                  .toString(),
              QStringLiteral("Warsztat|Kowalski|178.08"));
    ASSERT_TRUE(QFileInfo(pdf).isFile());
    const QString printed = pdfText(pdf);
    for (const QString &expected :
         {number, QStringLiteral("Auto-Serwis Zażółć"), QStringLiteral("Jan Kowalski Mechanika"),
          QStringLiteral("Wymiana oleju"), QStringLiteral("Filtr powietrza"),
          QStringLiteral("178,08")})
        EXPECT_TRUE(printed.contains(expected)) << expected.toStdString() << "\n"
                                                << printed.toStdString();
}

// ---- The first start after the data was shared -----------------------------------------

const QString kShareLogin = QStringLiteral("GARVANTO");
const QString kSharePassword = QStringLiteral("Sprzeglo i 2 klocki");

// The project's sharing script, run as on the computer that holds the data, against the
// test's own server (the system's packages, service and firebird.conf are left alone).
int runShareScript(FirebirdServer &server, const QString &database, const QString &sysdbaFile,
                   QString *output, const QString &password = kSharePassword)
{
    QProcess script;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SHARE_DB_NO_SYSTEM"), QStringLiteral("1"));
    environment.insert(QStringLiteral("SHARE_DB_DATA_DIR"), server.dataFolder());
    environment.insert(QStringLiteral("SHARE_DB_SERVER"), server.server());
    environment.insert(QStringLiteral("SHARE_DB_SYSDBA_FILE"), sysdbaFile);
    environment.remove(QStringLiteral("ISC_USER"));
    environment.remove(QStringLiteral("ISC_PASSWORD"));
    script.setProcessEnvironment(environment);
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral("bash"),
                 {QStringLiteral(GARVANTO_SOURCE_DIR "/scripts/share_database.sh"), database});
    script.write((password + u'\n' + password + u'\n').toUtf8());
    script.closeWriteChannel();
    if (!script.waitForFinished(120000)) {
        script.kill();
        script.waitForFinished();
    }
    *output = QString::fromUtf8(script.readAll());
    return script.exitStatus() == QProcess::NormalExit ? script.exitCode() : -1;
}

class FirstStartAfterSharing : public AppStartup
{
protected:
    void SetUp() override
    {
        AppStartup::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
        sysdbaFile = m_data.writeFile(QStringLiteral("SYSDBA.password"),
                                      QStringLiteral("ISC_USER=sysdba\nISC_PASSWORD=\"%1\"\n")
                                          .arg(server.password())
                                          .toUtf8());
        QFile::setPermissions(sysdbaFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        serverPath = server.dataFolder() + QStringLiteral("Veverad.fdb");
        shipDatabases();
        // The firm's first days on this computer alone: the program made its database, and a
        // customer was entered.
        ASSERT_EQ(run(), ExitNormal);
        ASSERT_TRUE(QFileInfo(workingDatabasePath()).isFile());
        onDatabase(workingDatabasePath(), QStringLiteral("INSERT INTO KONTRAHENCI (IDENT, FIRMA) "
                                                         "VALUES ('K9', 'Przed udostępnieniem')"));
        QString output;
        ASSERT_EQ(runShareScript(server, workingDatabasePath(), sysdbaFile, &output), 0)
            << output.toStdString();
        ASSERT_FALSE(QFileInfo::exists(workingDatabasePath()));
        m_messages.clear();
    }

    QString iniValue(const QString &key)
    {
        return IniFile(dataFolder() + QStringLiteral("Veverad.ini"), nullptr)
            .getString(QStringLiteral("Connection"), key, QStringLiteral("<none>"));
    }

    // Every line the program's log holds.
    QString logText() const
    {
        QFile file(dataFolder() + QStringLiteral("logs"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    FirebirdServer server;
    QString sysdbaFile;
    QString serverPath;
};

// The script leaves the program of the user whose data it moved pointing at the server: the
// next start asks only for the password, once, with the cursor already in its field, and
// works in the shared database; no empty database appears where the moved one was. A
// password typed into the wrong field first is told back to the user, never logged.
TEST_F(FirstStartAfterSharing, TheProgramWhoseDataMovedWorksInTheSharedDatabase)
{
    EXPECT_EQ(iniValue(QStringLiteral("Server")), server.server());
    EXPECT_EQ(iniValue(QStringLiteral("Database")), serverPath);
    EXPECT_EQ(iniValue(QStringLiteral("User")), kShareLogin);
    EXPECT_EQ(iniValue(QStringLiteral("Password")), QStringLiteral("<none>"));

    QStringList shownFields;
    QString cursorIn;
    int windows = 0;
    m_modals.setHandler([&](QDialog *dialog) {
        if (dialog->objectName() != QLatin1String("FormDatabaseLogin") || ++windows > 1) {
            dialog->reject();
            return;
        }
        activate(dialog);
        for (const char *name : {"Server", "Database", "User", "Password"})
            shownFields << dialog->findChild<QLineEdit *>(QLatin1String(name))->text();
        QWidget *focus = QApplication::focusWidget();
        cursorIn = focus ? focus->objectName() : QStringLiteral("<none>");
        keepScreenshot(dialog, QStringLiteral("first-start-after-sharing"));
        // First the password typed over the host, as a user who did not look would.
        auto *host = dialog->findChild<QLineEdit *>(QStringLiteral("Server"));
        userType(host, kSharePassword);
        QTest::keyClick(host, Qt::Key_Return);
        if (!dialog->isVisible())
            return;
        userType(host, server.server());
        // Then where it belongs; Enter connects.
        auto *password = dialog->findChild<QLineEdit *>(QStringLiteral("Password"));
        userType(password, kSharePassword);
        QTest::keyClick(password, Qt::Key_Return);
        if (dialog->isVisible())
            dialog->reject();
    });
    bool customerFound = false;
    QString connectedTo;
    m_loopHook = [&](TFormMain *) {
        connectedTo = DataAccessI::getServerName() + u'|' + DataAccessI::getDatabasePath();
        customerFound
            = DataAccessI::exists(QStringLiteral("SELECT 1 FROM KONTRAHENCI WHERE IDENT = 'K9'"));
    };
    EXPECT_EQ(run(), ExitNormal);

    EXPECT_EQ(m_modals.seen(), QStringList{QStringLiteral("FormDatabaseLogin")});
    EXPECT_EQ(shownFields, (QStringList{server.server(), serverPath, kShareLogin, QString()}));
    EXPECT_EQ(cursorIn, QStringLiteral("Password"));
    // The host that was a password: the user is told it names no computer.
    ASSERT_EQ(m_messages.texts().size(), 1) << m_messages.texts().join(u'|').toStdString();
    EXPECT_TRUE(m_messages.texts().constFirst().contains(kSharePassword))
        << m_messages.texts().constFirst().toStdString();
    EXPECT_EQ(connectedTo, server.server() + u'|' + serverPath);
    EXPECT_TRUE(customerFound);
    EXPECT_TRUE(m_window.issueTabEnabled) << m_messages.texts().join(u'|').toStdString();
    EXPECT_FALSE(QFileInfo::exists(workingDatabasePath()));
    // The password was typed once and is kept for the next starts, for the user's eyes only.
    EXPECT_EQ(iniValue(QStringLiteral("Password")), kSharePassword);
    EXPECT_EQ(unixMode(dataFolder() + QStringLiteral("Veverad.ini")), 0600);
    const QString log = logText();
    EXPECT_FALSE(log.isEmpty());
    EXPECT_FALSE(log.contains(kSharePassword)) << log.toStdString();
}

// A program still set to the moved file (its settings were not the script's to change) says
// where the data went and opens the connection window filled from the note the script left,
// "Przywróć ustawienia" included; a connect to the old file points to the server, and
// nothing advises restoring an archive there. It makes no empty database there.
TEST_F(FirstStartAfterSharing, AProgramLeftOnTheMovedFileIsToldWhereTheDataWent)
{
    {
        IniFile ini(dataFolder() + QStringLiteral("Veverad.ini"), nullptr);
        ini.setString(QStringLiteral("Connection"), QStringLiteral("Server"),
                      QStringLiteral("localhost"));
        ini.setString(QStringLiteral("Connection"), QStringLiteral("Database"),
                      workingDatabasePath());
    }
    const QStringList noted{server.server(), serverPath, kShareLogin};
    QStringList shown;
    QStringList afterReset;
    QStringList afterOldPath;
    QString cursorIn;
    QString toldInWindow;
    m_modals.setHandler([&](QDialog *dialog) {
        if (dialog->objectName() != QLatin1String("FormDatabaseLogin")) {
            dialog->reject();
            return;
        }
        activate(dialog);
        const auto fields = [dialog] {
            QStringList texts;
            for (const char *name : {"Server", "Database", "User"})
                texts << dialog->findChild<QLineEdit *>(QLatin1String(name))->text();
            return texts;
        };
        shown = fields();
        keepScreenshot(dialog, QStringLiteral("left-on-the-moved-file"));
        QWidget *focus = QApplication::focusWidget();
        cursorIn = focus ? focus->objectName() : QStringLiteral("<none>");
        userClick(dialog->findChild<QAbstractButton *>(QStringLiteral("btnReset")));
        afterReset = fields();
        // The old place typed back by hand: "Połącz" says where the data is.
        userType(dialog->findChild<QLineEdit *>(QStringLiteral("Server")),
                 QStringLiteral("localhost"));
        userType(dialog->findChild<QLineEdit *>(QStringLiteral("Database")), workingDatabasePath());
        const qsizetype before = m_messages.texts().size();
        userClick(dialog->findChild<QAbstractButton *>(QStringLiteral("btnPolacz")));
        if (m_messages.texts().size() > before)
            toldInWindow = m_messages.texts().constLast();
        afterOldPath = fields();
        userClick(dialog->findChild<QAbstractButton *>(QStringLiteral("btnAnuluj")));
    });
    EXPECT_EQ(run(), ExitNormal);

    EXPECT_EQ(m_modals.seen(), QStringList{QStringLiteral("FormDatabaseLogin")});
    EXPECT_FALSE(QFileInfo::exists(workingDatabasePath()));
    ASSERT_FALSE(m_messages.texts().isEmpty());
    const QString told = m_messages.texts().constFirst();
    EXPECT_TRUE(told.contains(QStringLiteral("przeniesiona na serwer"))) << told.toStdString();
    EXPECT_TRUE(told.contains(serverPath)) << told.toStdString();
    EXPECT_TRUE(told.contains(server.server())) << told.toStdString();
    EXPECT_TRUE(told.contains(workingDatabasePath() + QStringLiteral(".przeniesiona-")))
        << told.toStdString();
    EXPECT_FALSE(told.contains(kSharePassword));

    EXPECT_EQ(shown, noted);
    EXPECT_EQ(cursorIn, QStringLiteral("Password"));
    EXPECT_EQ(afterReset, noted);
    EXPECT_TRUE(toldInWindow.contains(QStringLiteral("przeniesiona na serwer")))
        << toldInWindow.toStdString();
    EXPECT_TRUE(toldInWindow.contains(serverPath)) << toldInWindow.toStdString();
    EXPECT_EQ(afterOldPath, noted);
    // The window was cancelled: the program waits in emergency mode, with nothing to lose,
    // and tells where the data is rather than advising a restore into the old place.
    EXPECT_FALSE(m_window.issueTabEnabled);
    EXPECT_TRUE(m_message0.contains(serverPath)) << m_message0.toStdString();
    for (const QString &text : m_messages.texts())
        EXPECT_FALSE(text.contains(QStringLiteral("archiwum"))) << text.toStdString();
}

// The server stopped on the computer with the data: one message that names the cause and
// says what to do, and the program waits in emergency mode; once the server runs again, the
// next start works as before.
TEST_F(FirstStartAfterSharing, AServerThatIsNotRunningIsToldOnceWithWhatToDo)
{
    {
        IniFile ini(dataFolder() + QStringLiteral("Veverad.ini"), nullptr);
        ini.setString(QStringLiteral("Connection"), QStringLiteral("Password"), kSharePassword);
    }
    server.stop();
    EXPECT_EQ(run(), ExitNormal);

    EXPECT_TRUE(m_modals.seen().isEmpty()) << m_modals.seen().join(u',').toStdString();
    EXPECT_EQ(m_startupErrorLevel, 3);
    EXPECT_FALSE(m_window.issueTabEnabled);
    ASSERT_EQ(m_messages.texts().size(), 1) << m_messages.texts().join(u'|').toStdString();
    const QString told = m_messages.texts().constFirst();
    EXPECT_EQ(told, m_message0);
    EXPECT_EQ(m_messages.messages().constFirst().caption,
              QStringLiteral("Brak połączenia z bazą danych"));
    for (const QString &part :
         {QStringLiteral("nie przyjmuje połączeń na porcie %1").arg(server.port()),
          QStringLiteral("na komputerze z bazą danych uruchomić serwer"),
          QStringLiteral("sudo systemctl start firebird3.0"),
          QStringLiteral("zob. w pliku README.md rozdział \u201EKilka stanowisk\u201D")})
        EXPECT_TRUE(told.contains(part)) << part.toStdString() << "\n" << told.toStdString();
    EXPECT_FALSE(told.contains(kSharePassword));

    ASSERT_TRUE(server.start()) << server.error().toStdString();
    m_messages.clear();
    EXPECT_EQ(run(), ExitNormal);
    EXPECT_TRUE(m_window.issueTabEnabled) << m_messages.texts().join(u'|').toStdString();
}

// The script run again sets a new password and says that every workstation will be asked for
// it; the next start of a program that keeps the old one says so and opens the connection
// window with the cursor in "Hasło", and the new password typed there works and is kept.
TEST_F(FirstStartAfterSharing, TheScriptRunAgainChangesThePasswordAndTheNextStartAsksForIt)
{
    {
        IniFile ini(dataFolder() + QStringLiteral("Veverad.ini"), nullptr);
        ini.setString(QStringLiteral("Connection"), QStringLiteral("Password"), kSharePassword);
    }
    const QString newPassword = QStringLiteral("Nowe 2 tarcze");
    QString output;
    ASSERT_EQ(runShareScript(server, workingDatabasePath(), sysdbaFile, &output, newPassword), 0)
        << output.toStdString();
    for (const QString &said :
         {QStringLiteral("Hasło użytkownika GARVANTO serwera bazy danych zostało zmienione"),
          QStringLiteral("każde stanowisko, także ten komputer"),
          QStringLiteral("zapyta o nowe w oknie \"Połączenie z bazą danych\"")})
        EXPECT_TRUE(output.contains(said)) << said.toStdString() << "\n" << output.toStdString();
    EXPECT_FALSE(output.contains(newPassword));

    QString cursorIn;
    m_modals.setHandler([&](QDialog *dialog) {
        if (dialog->objectName() != QLatin1String("FormDatabaseLogin")) {
            dialog->reject();
            return;
        }
        activate(dialog);
        QWidget *focus = QApplication::focusWidget();
        cursorIn = focus ? focus->objectName() : QStringLiteral("<none>");
        auto *password = dialog->findChild<QLineEdit *>(QStringLiteral("Password"));
        userType(password, newPassword);
        QTest::keyClick(password, Qt::Key_Return);
        if (dialog->isVisible())
            dialog->reject();
    });
    EXPECT_EQ(run(), ExitNormal);

    EXPECT_EQ(m_modals.seen(), QStringList{QStringLiteral("FormDatabaseLogin")});
    EXPECT_EQ(cursorIn, QStringLiteral("Password"));
    ASSERT_EQ(m_messages.messages().size(), 1) << m_messages.texts().join(u'|').toStdString();
    const MessageRecorder::Message told = m_messages.messages().constFirst();
    EXPECT_EQ(told.caption, QStringLiteral("Brak połączenia z bazą danych"));
    EXPECT_TRUE(told.text.contains(QStringLiteral("nie jest już właściwe")))
        << told.text.toStdString();
    EXPECT_TRUE(m_window.issueTabEnabled) << m_messages.texts().join(u'|').toStdString();
    EXPECT_EQ(m_window.dataPlace, QStringLiteral("Baza danych: serwer \u201E") + server.server()
                                      + QStringLiteral("\u201D, plik \u201E") + serverPath
                                      + QStringLiteral("\u201D"));
    EXPECT_EQ(iniValue(QStringLiteral("Password")), newPassword);
    EXPECT_FALSE(logText().contains(newPassword));
    EXPECT_FALSE(logText().contains(kSharePassword));
}

} // namespace
