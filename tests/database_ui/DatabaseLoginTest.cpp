#include "TFormDatabaseLogin.h"
#include "TestPaths.h"

#include <FirebirdServer.h>
#include <MessageRecorder.h>
#include <RecordingLog.h>
#include <ShippedDatabases.h>
#include <TempDataFolder.h>

#include <ConfigurationFactory.h>
#include <IConfiguration.h>
#include <ILogging.h>
#include <IniFile.h>
#include <MessageCatalogue.h>
#include <StartupError.h>
#include <DataAccess.h>
#include <TFormDatabase.h>
#include <Translation.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The dialog over a data module of its own, in a throwaway data folder whose working
// database is a copy of the template the build made.
class DatabaseLogin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_programDir.isValid());
        m_configuration = createConfiguration(1, QStringLiteral("2026.08"),
                                              m_programDir.filePath(QStringLiteral("garvanto")));
        m_ini = createIniFile(m_configuration->getIniPath(), getLogging());
        m_module = std::make_unique<TFormDatabase>();
        m_module->setServices(m_configuration.get(), m_ini.get(), getLogging());
        m_form = std::make_unique<TFormDatabaseLogin>(nullptr, m_configuration.get(), m_ini.get());
        m_form->show();
    }

    void TearDown() override
    {
        m_form.reset();
        m_module.reset();
        resetStartupError();
    }

    QString copyTemplate() const
    {
        const QString target = m_configuration->getDatabasePath();
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(QStringLiteral(GARVANTO_PROGRAM_DIR) + QStringLiteral("/db/Veverad.fdb"),
                                target));
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return target;
    }

    QLineEdit *edit(const char *name) const
    {
        return m_form->findChild<QLineEdit *>(QLatin1String(name));
    }
    void click(const char *name) const
    {
        m_form->findChild<QAbstractButton *>(QLatin1String(name))->click();
    }
    void enter(const QString &host, const QString &path) const
    {
        edit("Server")->setText(host);
        edit("Database")->setText(path);
    }
    QString stored(const char *key) const
    {
        return m_ini->getString(QStringLiteral("Connection"), QLatin1String(key),
                                QStringLiteral("<none>"));
    }
    QString pathWarning() const
    {
        return QStringLiteral("Ścieżka do bazy danych nie zawiera nazwy pliku z bazą.\nDomyślnym "
                              "plikiem jest \"Veverad.fdb\".");
    }

    TempDataFolder m_data;
    QTemporaryDir m_programDir;
    MessageRecorder m_messages;
    ReleasePtr<IConfiguration> m_configuration;
    ReleasePtr<IIniFile> m_ini;
    std::unique_ptr<TFormDatabase> m_module;
    std::unique_ptr<TFormDatabaseLogin> m_form;
};

TEST_F(DatabaseLogin, ShowsTheStoredConnectionOrTheDefaults)
{
    EXPECT_EQ(edit("Server")->text(), QStringLiteral("localhost"));
    EXPECT_EQ(edit("Database")->text(), m_configuration->getDatabasePath());
    EXPECT_EQ(m_form->windowTitle(), QStringLiteral("Połączenie z bazą danych"));
}

// Paths the name test or the local-file test refuses: the warning names the default file,
// the focus goes back to the path, and nothing is stored.
TEST_F(DatabaseLogin, RefusedPathsWarnAndStoreNothing)
{
    const QString existing = copyTemplate();
    const QString missing = m_configuration->getDataFolder() + QStringLiteral("db/Brak.fdb");
    const QList<QPair<QString, QString>> refused = {
        {m_configuration->getDataFolder() + QStringLiteral("db/"), pathWarning()}, // a folder
        {missing, QStringLiteral("Nie znaleziono pliku bazy danych:\n") + missing},
        {QFileInfo(existing).absolutePath() + QStringLiteral("/Veverad.gdb"), pathWarning()},
    };
    for (const auto &[path, warning] : refused) {
        SCOPED_TRACE(path.toStdString());
        m_messages.clear();
        enter(QStringLiteral("localhost"), path);
        click("btnPolacz");
        ASSERT_EQ(m_messages.messages().size(), 1);
        EXPECT_EQ(m_messages.messages().first().kind, mtWarning);
        EXPECT_EQ(m_messages.messages().first().caption, QStringLiteral("Uwaga!"));
        EXPECT_EQ(m_messages.texts().first(), warning);
        EXPECT_TRUE(m_form->isVisible());
        EXPECT_EQ(stored("Server"), QStringLiteral("<none>"));
        EXPECT_EQ(stored("Database"), QStringLiteral("<none>"));
    }
}

// Hosts no server answers on: message 22 once, after the cause naming the host and its
// port; nothing is stored and the path is not looked at. "LOCALHOST" is a remote name: the
// missing local file is not the point, the server is, and none answers here.
TEST_F(DatabaseLogin, UnreachableHostGivesMessage22WithItsCauseAndStoresNothing)
{
    const struct
    {
        QString host;
        QString path;
        QString named;
    } cases[] = {
        {QStringLiteral("192.0.2.1"), QStringLiteral("no-extension"), QStringLiteral("192.0.2.1")},
        {QStringLiteral("LOCALHOST"),
         m_configuration->getDataFolder() + QStringLiteral("db/BRAK.FDB"),
         QStringLiteral("\u201ELOCALHOST\u201D nie przyjmuje połączeń na porcie 3050")},
        {QStringLiteral("127.0.0.1/1"), QStringLiteral("/x.fdb"),
         QStringLiteral("\u201E127.0.0.1\u201D nie przyjmuje połączeń na porcie 1")},
        {QStringLiteral("127.0.0.1/port"), QStringLiteral("/x.fdb"),
         QStringLiteral("port po ukośniku")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.host.toStdString());
        m_messages.clear();
        enter(c.host, c.path);
        click("btnPolacz");

        ASSERT_EQ(m_messages.messages().size(), 1);
        const QString text = m_messages.texts().first();
        EXPECT_TRUE(text.endsWith(getMessageInformation(22, QString()).second)) << text.toStdString();
        EXPECT_TRUE(text.contains(c.named)) << text.toStdString();
        EXPECT_TRUE(m_form->isVisible());
        EXPECT_EQ(stored("Server"), QStringLiteral("<none>"));
    }
}

// A path that passes both tests (".FDB" in capitals, the file exists) but is no database:
// the values are stored anyway and the failed connection is told by message 0.
TEST_F(DatabaseLogin, FailedConnectionKeepsTheStoredValues)
{
    const QString path = m_configuration->getDataFolder() + QStringLiteral("db/ZEPSUTA.FDB");
    m_data.writeFile(path.mid(m_data.path().size() + 1), "not a database");
    enter(QStringLiteral("localhost"), path);
    click("btnPolacz");

    EXPECT_EQ(stored("Server"), QStringLiteral("localhost"));
    EXPECT_EQ(stored("Database"), path);
    ASSERT_FALSE(m_messages.texts().isEmpty());
    EXPECT_EQ(m_messages.texts().last(), getMessageInformation(0, QString()).second);
    EXPECT_TRUE(m_form->isVisible());
}

TEST_F(DatabaseLogin, ResetThenCancelChangesNothing)
{
    m_ini->setString(QStringLiteral("Connection"), QStringLiteral("Server"), QStringLiteral("srv"));
    m_form->FormShow();
    EXPECT_EQ(edit("Server")->text(), QStringLiteral("srv"));

    click("btnReset");
    EXPECT_EQ(edit("Server")->text(), QStringLiteral("localhost"));
    EXPECT_EQ(edit("Database")->text(), m_configuration->getDatabasePath());
    click("btnAnuluj");

    EXPECT_FALSE(m_form->isVisible());
    EXPECT_EQ(stored("Server"), QStringLiteral("srv"));
    EXPECT_EQ(stored("Database"), QStringLiteral("<none>"));
    EXPECT_TRUE(m_messages.messages().isEmpty());
}

TEST_F(DatabaseLogin, ChangeButtonTakesTheChosenFileOnly)
{
    QString folder;
    QString filter;
    auto previous = TFormDatabaseLogin::setFileChooser(
        [&](QWidget *, const QString &inFolder, const QString &withFilter) {
            folder = inFolder;
            filter = withFilter;
            return QStringLiteral("/srv/firma/Veverad.fdb");
        });
    click("btnChange");
    EXPECT_EQ(edit("Database")->text(), QStringLiteral("/srv/firma/Veverad.fdb"));
    // Opens where the program keeps its databases, with the filter in the user's language.
    EXPECT_EQ(folder + QLatin1Char('/'), m_configuration->getDataFolder() + QStringLiteral("db/"));
    EXPECT_EQ(filter, QStringLiteral("Baza danych Firebird (*.fdb)"));

    TFormDatabaseLogin::setFileChooser(
        [](QWidget *, const QString &, const QString &) { return QString(); });
    click("btnChange");
    EXPECT_EQ(edit("Database")->text(), QStringLiteral("/srv/firma/Veverad.fdb"));
    TFormDatabaseLogin::setFileChooser(previous);
}

} // namespace

// The labels are wider in the system font than in the font the layout was drawn for: each
// shows its whole text and the field beside it starts after it.
TEST_F(DatabaseLogin, LabelsShowTheirWholeTextBesideTheirFields)
{
    for (const auto &[label, field] :
         {std::pair{"lblBaza", "Database"}, std::pair{"lblHost", "Server"},
          std::pair{"lblUser", "User"}, std::pair{"lblPassword", "Password"}}) {
        SCOPED_TRACE(label);
        auto *text = m_form->findChild<QLabel *>(QLatin1String(label));
        ASSERT_NE(text, nullptr);
        EXPECT_GE(text->width(), text->fontMetrics().horizontalAdvance(text->text()));
        EXPECT_GT(edit(field)->x(), text->geometry().right());
        EXPECT_LE(edit(field)->geometry().right(),
                  m_form->findChild<QWidget *>(QStringLiteral("GroupBox2"))->width());
    }
}

// The explanation of the host forms is read whole: the window gives it the lines the system
// font needs, above the buttons, and sends nobody to a manual.
TEST_F(DatabaseLogin, ExplainsTheHostFormsInFullAboveTheButtons)
{
    auto *info = m_form->findChild<QLabel *>(QStringLiteral("lblInfo"));
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->isVisible());
    for (const char *said : {"192.168.1.10/3050", "localhost", "przez serwer"})
        EXPECT_TRUE(info->text().contains(QString::fromUtf8(said))) << said;
    EXPECT_FALSE(info->text().contains(QStringLiteral("instrukcji")));
    EXPECT_GE(info->height(), info->heightForWidth(info->width()));
    EXPECT_LE(info->geometry().bottom(),
              m_form->findChild<QWidget *>(QStringLiteral("btnPolacz"))->y());
    EXPECT_LE(m_form->findChild<QWidget *>(QStringLiteral("btnPolacz"))->geometry().bottom(),
              m_form->height());
}

// In Ukrainian every text of the window is the dictionary's, the login fields and the host
// explanation included, and none is reported missing.
TEST_F(DatabaseLogin, SpeaksUkrainianWholly)
{
    QStringList missing;
    setMissingTranslationReporter([&missing](const QString &line) { missing << line; });
    setLanguage(languageUkrainian);
    {
        TFormDatabaseLogin ukrainian(nullptr, m_configuration.get(), m_ini.get());
        ukrainian.show();
        for (const auto &[name, polish] :
             {std::pair{"lblUser", "Użytkownik:"}, std::pair{"lblPassword", "Hasło:"},
              std::pair{"lblHost", "Host:"}}) {
            const QString expected = lookupTranslation(QString::fromUtf8(polish));
            ASSERT_FALSE(expected.isEmpty()) << polish;
            EXPECT_EQ(ukrainian.findChild<QLabel *>(QLatin1String(name))->text(), expected)
                << name;
        }
        const QString info = ukrainian.findChild<QLabel *>(QStringLiteral("lblInfo"))->text();
        EXPECT_TRUE(info.startsWith(QStringLiteral("Хост: назва або адреса"))) << info.toStdString();
        EXPECT_EQ(ukrainian.windowTitle(), QStringLiteral("Підключення до бази даних"));
        EXPECT_EQ(ukrainian.findChild<QLineEdit *>(QStringLiteral("User"))->placeholderText(),
                  QStringLiteral("логін сервера Firebird"));
        // The longer captions still fit: each label beside its field, each button whole and
        // inside the window.
        for (QLabel *label : ukrainian.findChildren<QLabel *>()) {
            if (label->wordWrap())
                EXPECT_GE(label->height(), label->heightForWidth(label->width()));
            else
                EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
                    << label->objectName().toStdString();
        }
        int previousRight = 0;
        for (const char *name : {"btnPolacz", "btnReset", "btnAnuluj"}) {
            auto *button = ukrainian.findChild<QAbstractButton *>(QLatin1String(name));
            EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()) + 8)
                << name;
            EXPECT_GT(button->x(), previousRight) << name;
            EXPECT_LE(button->geometry().right(), ukrainian.width()) << name;
            previousRight = button->geometry().right();
        }
        EXPECT_LE(ukrainian.findChild<QWidget *>(QStringLiteral("Server"))->geometry().right(),
                  ukrainian.findChild<QWidget *>(QStringLiteral("GroupBox2"))->width());
    }
    setLanguage(languagePolish);
    setMissingTranslationReporter({});
    EXPECT_EQ(missing, QStringList());
}

namespace {

// This computer's database, connected through the embedded engine, and a Firebird server on
// loopback holding another copy, with the program's own login on it (not the server's
// administrator): the window switches between them as a user would, through its fields.
class ServerLogin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetStartupError();
        ASSERT_TRUE(m_server.isRunning()) << m_server.error().toStdString();
        m_configuration = createConfiguration(1, QStringLiteral("2026.08"),
                                              QStringLiteral(GARVANTO_PROGRAM_DIR "/garvanto"));
        m_ini = createIniFile(m_configuration->getIniPath(), &m_logger);
        bool templatesMissing = false;
        const QString failure = installShippedDatabases(m_configuration.get(), &templatesMissing);
        if (templatesMissing)
            GTEST_SKIP() << failure.toStdString();
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        m_serverPath = m_server.dataFolder() + QStringLiteral("Veverad.fdb");
        ASSERT_TRUE(QFile::copy(m_configuration->getDatabasePath(), m_serverPath));
        QFile::setPermissions(m_serverPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ASSERT_TRUE(m_server.addLogin(kLogin, kPassword, m_serverPath))
            << m_server.error().toStdString();
        m_module = std::make_unique<TFormDatabase>();
        m_module->setServices(m_configuration.get(), m_ini.get(), &m_logger);
        ASSERT_TRUE(connectDatabaseFromIni()) << m_logger.errors.join(u'\n').toStdString();
        openWindow();
    }

    void TearDown() override
    {
        m_form.reset();
        m_module.reset();
        resetStartupError();
    }

    void openWindow()
    {
        m_form = std::make_unique<TFormDatabaseLogin>(nullptr, m_configuration.get(), m_ini.get());
        m_form->show();
    }

    QLineEdit *edit(const char *name) const
    {
        return m_form->findChild<QLineEdit *>(QLatin1String(name));
    }
    // Types into a field as a user would: only into one that is shown and open.
    void type(const char *name, const QString &text)
    {
        QLineEdit *field = edit(name);
        ASSERT_TRUE(field && field->isVisible() && field->isEnabled()) << name;
        field->setText(text);
    }
    void connectThrough(const QString &host, const QString &path, const QString &user,
                        const QString &password)
    {
        type("Server", host);
        type("Database", path);
        type("User", user);
        type("Password", password);
        m_form->findChild<QAbstractButton *>(QStringLiteral("btnPolacz"))->click();
    }
    QString stored(const char *key) const
    {
        return m_ini->getString(QStringLiteral("Connection"), QLatin1String(key),
                                QStringLiteral("<none>"));
    }
    // Who the data module's connection is logged in as, as the server tells it.
    QString loggedInAs() const
    {
        auto cursor = DataAccessI::openQueryAccess(
            TableIndexes::StaticQuery,
            QStringLiteral("SELECT TRIM(CURRENT_USER) || ' ' || TRIM(CURRENT_ROLE) AS WHO FROM "
                           "RDB$DATABASE"),
            true);
        return cursor ? cursor->getString(QStringLiteral("WHO")) : QStringLiteral("<none>");
    }
    bool logMentions(const QString &text) const
    {
        for (const QStringList *lines : {&m_logger.errors, &m_logger.debugs})
            for (const QString &line : *lines)
                if (line.contains(text))
                    return true;
        return false;
    }

    const QString kLogin = QStringLiteral("GARVANTO");
    const QString kPassword = QStringLiteral("Hamulce 2026 tarcze");

    FirebirdServer m_server;
    TempDataFolder m_data;
    MessageRecorder m_messages;
    RecordingLog m_logger;
    ReleasePtr<IConfiguration> m_configuration;
    ReleasePtr<IIniFile> m_ini;
    std::unique_ptr<TFormDatabase> m_module;
    std::unique_ptr<TFormDatabaseLogin> m_form;
    QString m_serverPath;
};

} // namespace

TEST_F(ServerLogin, ConnectsWithTheProgramsLoginKeptForTheUserAlone)
{
    // The login belongs to a server: for this computer's file the fields stay closed.
    EXPECT_EQ(edit("Server")->text(), QStringLiteral("localhost"));
    EXPECT_FALSE(edit("User")->isEnabled());
    EXPECT_FALSE(edit("Password")->isEnabled());
    EXPECT_EQ(edit("Password")->echoMode(), QLineEdit::Password);

    connectThrough(m_server.server(), m_serverPath, kLogin, kPassword);

    EXPECT_FALSE(m_form->isVisible()) << m_messages.texts().join(u'\n').toStdString();
    EXPECT_TRUE(m_messages.texts().isEmpty());
    EXPECT_TRUE(isDatabaseReady());
    EXPECT_EQ(loggedInAs(), QStringLiteral("GARVANTO RDB$ADMIN"));
    EXPECT_EQ(m_module->connection(0).databaseName(),
              m_server.server() + QLatin1Char(':') + m_serverPath);
    EXPECT_TRUE(DataAccessI::useDynamic(
        QStringLiteral("INSERT INTO KONTRAHENCI (IDENT, FIRMA) VALUES ('S1', 'Przez serwer')"),
        false, true));
    DataAccessI::commitDatabase(0);

    EXPECT_EQ(stored("Server"), m_server.server());
    EXPECT_EQ(stored("User"), kLogin);
    EXPECT_EQ(stored("Password"), kPassword);
    EXPECT_EQ(QFileInfo(m_configuration->getIniPath()).permissions()
                  & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                     | QFileDevice::WriteOther | QFileDevice::ExeOwner),
              QFileDevice::Permissions());
    EXPECT_FALSE(logMentions(kPassword));

    // Opened again, the window shows the login but never the password; an empty password
    // field keeps the stored one.
    openWindow();
    EXPECT_EQ(edit("User")->text(), kLogin);
    EXPECT_TRUE(edit("Password")->text().isEmpty());
    EXPECT_TRUE(edit("User")->isEnabled());
    m_form->findChild<QAbstractButton *>(QStringLiteral("btnPolacz"))->click();
    EXPECT_FALSE(m_form->isVisible()) << m_messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(DataAccessI::countRows(QStringLiteral("SELECT IDENT FROM KONTRAHENCI WHERE IDENT = 'S1'")), 1);
    EXPECT_FALSE(logMentions(kPassword));
}

// The cursor waits in the first field still to be filled, so that what is typed first lands
// there and never over a filled host; with nothing missing it rests on "Połącz".
TEST_F(ServerLogin, TheCursorStartsInTheFirstEmptyField)
{
    const struct
    {
        const char *what;
        QString server;
        QString user;
        QString password;
        QString cursorIn;
    } cases[] = {
        {"the password missing", m_server.server(), kLogin, QString(), QStringLiteral("Password")},
        {"the login missing", m_server.server(), QString(), QString(), QStringLiteral("User")},
        {"everything stored", m_server.server(), kLogin, kPassword, QStringLiteral("btnPolacz")},
        {"this computer's file", QStringLiteral("localhost"), QString(), QString(),
         QStringLiteral("btnPolacz")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString section = QStringLiteral("Connection");
        m_ini->setString(section, QStringLiteral("Server"), c.server);
        m_ini->setString(section, QStringLiteral("Database"),
                         c.server == QLatin1String("localhost") ? m_configuration->getDatabasePath()
                                                                : m_serverPath);
        for (const auto &[key, value] : {std::pair{QStringLiteral("User"), c.user},
                                         std::pair{QStringLiteral("Password"), c.password}}) {
            if (value.isEmpty())
                m_ini->removeValue(section, key);
            else
                m_ini->setString(section, key, value);
        }
        openWindow();
        QApplication::setActiveWindow(m_form.get());
        QWidget *focus = m_form->focusWidget();
        EXPECT_EQ(focus ? focus->objectName() : QStringLiteral("<none>"), c.cursorIn);
    }
}

// What the server refuses, what is not there and what is no database: one message that names
// the cause and says the program stays with its database; the connection in use and the
// settings are as they were.
TEST_F(ServerLogin, AFailedAttemptKeepsTheWorkingConnectionAndNamesTheCause)
{
    const QString localPath = m_configuration->getDatabasePath();
    const QString broken = m_configuration->getDataFolder() + QStringLiteral("db/Zepsuta.fdb");
    m_data.writeFile(broken.mid(m_data.path().size() + 1), "not a database");
    const struct
    {
        const char *what;
        QString host;
        QString path;
        QString user;
        QString password;
        bool stopServer;
        QString cause;
        const char *cursorAfter; // where the cursor is left; nullptr: anywhere
    } cases[] = {
        {"wrong password", m_server.server(), m_serverPath, kLogin, QStringLiteral("zle haslo"),
         false, QStringLiteral("nie przyjął użytkownika \u201EGARVANTO\u201D z podanym hasłem"),
         "Password"},
        {"unknown login", m_server.server(), m_serverPath, QStringLiteral("NIKT"), kPassword, false,
         QStringLiteral("nie przyjął użytkownika \u201ENIKT\u201D"), "Password"},
        {"no such file on the server", m_server.server(),
         m_server.dataFolder() + QStringLiteral("Brak.fdb"), kLogin, kPassword, false,
         QStringLiteral("nie znalazł pliku bazy danych"), nullptr},
        {"no database in the file", QStringLiteral("localhost"), broken, QString(), QString(),
         false, QStringLiteral("Zepsuta.fdb\u201D \u2014 plik bazy danych jest uszkodzony"),
         nullptr},
        {"server stopped", m_server.server(), m_serverPath, kLogin, kPassword, true,
         QStringLiteral("nie przyjmuje połączeń na porcie %1").arg(m_server.port()), nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        m_messages.clear();
        if (c.stopServer)
            m_server.stop();
        openWindow();
        type("Server", c.host);
        type("Database", c.path);
        if (!c.user.isEmpty()) {
            type("User", c.user);
            type("Password", c.password);
        }
        m_form->findChild<QAbstractButton *>(QStringLiteral("btnPolacz"))->click();

        ASSERT_EQ(m_messages.messages().size(), 1) << m_messages.texts().join(u'\n').toStdString();
        const MessageRecorder::Message told = m_messages.messages().first();
        EXPECT_EQ(told.kind, mtError);
        // A database out of reach is not an error of the program.
        EXPECT_EQ(told.caption, QStringLiteral("Brak połączenia z bazą danych"));
        if (c.cursorAfter) {
            // A refused password is typed again into its own emptied field.
            QApplication::setActiveWindow(m_form.get());
            QWidget *focus = m_form->focusWidget();
            EXPECT_EQ(focus ? focus->objectName() : QStringLiteral("<none>"),
                      QLatin1String(c.cursorAfter));
            EXPECT_TRUE(edit("Password")->text().isEmpty());
        }
        EXPECT_TRUE(told.text.contains(c.cause)) << told.text.toStdString();
        EXPECT_TRUE(told.text.contains(QStringLiteral("pozostaje połączony")))
            << told.text.toStdString();
        EXPECT_TRUE(m_form->isVisible());

        EXPECT_TRUE(isDatabaseReady());
        EXPECT_EQ(m_module->mainParams().path, localPath);
        EXPECT_EQ(DataAccessI::readSchemaVersion(), RequiredSchemaVersion);
        EXPECT_EQ(stored("Server"), QStringLiteral("<none>"));
        EXPECT_EQ(stored("Database"), QStringLiteral("<none>"));
        EXPECT_EQ(stored("Password"), QStringLiteral("<none>"));
        EXPECT_FALSE(logMentions(c.password.isEmpty() ? kPassword : c.password));
    }
}

// The password kept here no longer opens the shared database (it was set anew on the computer
// with the data): connecting from the settings says so under a fitting caption and opens the
// window with the cursor in "Hasło"; the new password typed there connects and is kept.
TEST_F(ServerLogin, AStoredPasswordTheServerRefusesIsAskedForAgain)
{
    const QString section = QStringLiteral("Connection");
    m_ini->setString(section, QStringLiteral("Server"), m_server.server());
    m_ini->setString(section, QStringLiteral("Database"), m_serverPath);
    m_ini->setString(section, QStringLiteral("User"), kLogin);
    m_ini->setString(section, QStringLiteral("Password"), QStringLiteral("stare haslo"));
    m_form.reset();
    QString cursorIn = QStringLiteral("<window not opened>");
    setDatabaseLoginHook([&](TFormDatabase *, IConfiguration *configuration, IIniFile *ini, bool) {
        TFormDatabaseLogin window(nullptr, configuration, ini);
        window.show();
        QApplication::setActiveWindow(&window);
        QWidget *focus = window.focusWidget();
        cursorIn = focus ? focus->objectName() : QStringLiteral("<none>");
        auto *password = window.findChild<QLineEdit *>(QStringLiteral("Password"));
        ASSERT_TRUE(password->isVisible() && password->isEnabled());
        password->setText(kPassword);
        window.findChild<QAbstractButton *>(QStringLiteral("btnPolacz"))->click();
    });
    const bool connected = connectDatabaseFromIni();
    setDatabaseLoginHook({});

    EXPECT_EQ(cursorIn, QStringLiteral("Password"));
    ASSERT_EQ(m_messages.messages().size(), 1) << m_messages.texts().join(u'\n').toStdString();
    const MessageRecorder::Message told = m_messages.messages().first();
    EXPECT_EQ(told.caption, QStringLiteral("Brak połączenia z bazą danych"));
    EXPECT_TRUE(told.text.contains(QStringLiteral("nie przyjął użytkownika \u201EGARVANTO\u201D")))
        << told.text.toStdString();
    EXPECT_TRUE(told.text.contains(QStringLiteral("Proszę wpisać aktualne hasło")))
        << told.text.toStdString();
    EXPECT_TRUE(connected);
    EXPECT_TRUE(isDatabaseReady());
    EXPECT_EQ(m_module->mainParams().path, m_serverPath);
    EXPECT_EQ(stored("Password"), kPassword);
    EXPECT_FALSE(logMentions(kPassword));
    EXPECT_FALSE(logMentions(QStringLiteral("stare haslo")));
}
