#include "TFormDatabaseLogin.h"
#include "TestPaths.h"

#include <MessageRecorder.h>
#include <TempDataFolder.h>

#include <ConfigurationFactory.h>
#include <IConfiguration.h>
#include <ILogging.h>
#include <IniFile.h>
#include <MessageCatalogue.h>
#include <StartupError.h>
#include <TFormDatabase.h>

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

TEST_F(DatabaseLogin, UnreachableHostGivesMessage22AndStoresNothing)
{
    enter(QStringLiteral("192.0.2.1"), QStringLiteral("no-extension"));
    click("btnPolacz");

    EXPECT_EQ(m_messages.texts(), QStringList{getMessageInformation(22, QString()).second});
    EXPECT_TRUE(m_form->isVisible());
    EXPECT_EQ(stored("Server"), QStringLiteral("<none>"));
}

// "LOCALHOST" is a remote name: the missing local file is not the point, the server is,
// and no server answers here.
TEST_F(DatabaseLogin, CapitalLocalhostIsARemoteHostTestedForReachability)
{
    enter(QStringLiteral("LOCALHOST"), m_configuration->getDataFolder() + QStringLiteral("db/BRAK.FDB"));
    click("btnPolacz");

    EXPECT_EQ(m_messages.texts(), QStringList{getMessageInformation(22, QString()).second});
    EXPECT_EQ(stored("Server"), QStringLiteral("<none>"));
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
         {std::pair{"lblBaza", "Database"}, std::pair{"lblHost", "Server"}}) {
        SCOPED_TRACE(label);
        auto *text = m_form->findChild<QLabel *>(QLatin1String(label));
        ASSERT_NE(text, nullptr);
        EXPECT_GE(text->width(), text->fontMetrics().horizontalAdvance(text->text()));
        EXPECT_GT(edit(field)->x(), text->geometry().right());
        EXPECT_LE(edit(field)->geometry().right(),
                  m_form->findChild<QWidget *>(QStringLiteral("GroupBox2"))->width());
    }
}
