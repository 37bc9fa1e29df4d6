#include <AConfiguration.h>
#include <ConfigurationFactory.h>
#include <IConfiguration.h>
#include <IniFile.h>
#include <Logging.h>
#include <MessageCatalogue.h>
#include <Password.h>
#include <StartupError.h>

#include "MessageRecorder.h"
#include "TempDataFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What the process writes to standard error while it lives.
class StderrCapture
{
public:
    StderrCapture()
    {
        std::fflush(stderr);
        m_saved = ::dup(2);
        const int fd = ::open(QFile::encodeName(m_dir.filePath("stderr")).constData(),
                              O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    ~StderrCapture() { restore(); }
    QString text()
    {
        restore();
        QFile file(m_dir.filePath("stderr"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        m_saved = -1;
    }
    QTemporaryDir m_dir;
    int m_saved = -1;
};

class LogAt
{
public:
    explicit LogAt(const QString &path) { getLogging()->init(path, 1, 0); }
    ~LogAt() { getLogging()->init(QString(), 0, 0); }
};

int modeOf(const QString &path)
{
    struct stat info
    {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

} // namespace

// Message 0 keeps the catalogue's text and, once a cause is recorded, gains one line before
// it that names the file, the reason and the log; the line also goes to standard error, and
// a reset forgets it.
TEST(FailureReport, MessageZeroGainsTheCauseLineUntilTheNextReset)
{
    TempDataFolder folder;
    LogAt log(folder.filePath(QStringLiteral("logs")));
    resetStartupError();
    const QString plain = getMessageInformation(0, QString()).second;

    recordStartupError(StartupErrorLevel::NoConnection);
    StderrCapture err;
    recordStartupErrorCause(QStringLiteral("/dane/db/Veverad.fdb"),
                            QStringLiteral("file /dane/db/Veverad.fdb is not a valid database"));
    const QString printed = err.text();

    const QString text = getMessageInformation(0, QString()).second;
    const QString line = QStringLiteral("Plik: \u201E/dane/db/Veverad.fdb\u201D \u2014 file "
                                        "/dane/db/Veverad.fdb is not a valid database "
                                        "(szczegóły w dzienniku: ")
                         + folder.filePath(QStringLiteral("logs")) + QLatin1Char(')');
    EXPECT_EQ(text, line + QLatin1Char('\n') + plain);
    EXPECT_EQ(printed, line + QLatin1Char('\n'));
    // Other messages are not touched.
    EXPECT_EQ(getMessageInformation(1, QString()).second.count(QLatin1Char('\n')), 0);

    resetStartupError();
    EXPECT_EQ(getMessageInformation(0, QString()).second, plain);
    EXPECT_TRUE(startupErrorCause().isEmpty());
}

// Every line that sends the user to the log finds its cause there: the one recorded for the
// start, and the one the connection window shows for a server that does not answer.
TEST(FailureReport, TheLineThatPointsToTheLogFindsItsCauseThere)
{
    TempDataFolder folder;
    const QString logPath = folder.filePath(QStringLiteral("logs"));
    LogAt log(logPath);
    resetStartupError();
    const QString reason = QStringLiteral("serwer bazy danych na komputerze „biuro” nie "
                                          "odpowiada na porcie 3050");
    const QString shown = startupErrorCauseLine(QStringLiteral("biuro:/srv/Veverad.fdb"), reason);
    recordStartupError(StartupErrorLevel::NoConnection);
    StderrCapture err;
    recordStartupErrorCause(QStringLiteral("biuro:/srv/Faktury.fdb"), reason);
    err.text();

    QFile file(logPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(shown.contains(logPath)) << shown.toStdString();
    for (const char *database : {"biuro:/srv/Veverad.fdb", "biuro:/srv/Faktury.fdb"})
        EXPECT_TRUE(logged.contains(QString::fromLatin1(database) + QStringLiteral("\u201D \u2014 ")
                                    + reason))
            << logged.toStdString();
    resetStartupError();
}

// A log that cannot be written (a folder in its place, a folder that is not there) does
// not swallow the line: it goes to standard error with the reason.
TEST(FailureReport, LinesTheLogFileCannotTakeGoToStandardError)
{
    TempDataFolder folder;
    for (const QString &logPath : {folder.path(), folder.filePath(QStringLiteral("none/logs"))}) {
        SCOPED_TRACE(logPath.toStdString());
        LogAt log(logPath);
        StderrCapture err;
        getLogging()->error(QStringLiteral("App::init the data folder is not writable"));
        const QString printed = err.text();
        EXPECT_TRUE(printed.contains(QStringLiteral("App::init the data folder is not writable")))
            << printed.toStdString();
        EXPECT_TRUE(printed.contains(logPath)) << printed.toStdString();
    }
}

// Log and settings hold paths, server names and the database login: owner only.
TEST(FailureReport, LogAndSettingsFilesAreTheOwnersAlone)
{
    TempDataFolder folder;
    const QString logPath = folder.filePath(QStringLiteral("logs"));
    {
        LogAt log(logPath);
        getLogging()->error(QStringLiteral("a line"));
    }
    EXPECT_EQ(modeOf(logPath), 0600);

    const QString iniPath = folder.filePath(QStringLiteral("Veverad.ini"));
    folder.writeFile(QStringLiteral("Veverad.ini"), "[Main]\n");
    QFile::setPermissions(iniPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                       | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    auto ini = createIniFile(iniPath, nullptr);
    ini->setString(QStringLiteral("Connection"), QStringLiteral("Server"), QStringLiteral("srv"));
    EXPECT_EQ(modeOf(iniPath), 0600);
}

// A password file that is not what the program writes accepts no password: the user is
// told it is damaged, which file it is and how to get in again, never that the password is
// wrong.
TEST(FailureReport, ADamagedPasswordFileIsReportedAsDamaged)
{
    TempDataFolder folder;
    MessageRecorder recorder;
    setPasswordRetryDelay(0);
    const QString path = folder.filePath(QStringLiteral("Vireziz8.dat"));
    const QString wrong = getMessageInformation(10, QString()).second;

    ASSERT_TRUE(createPassword(PasswordKindSet, path, nullptr)->accept(QStringLiteral("Abcdefgh")));
    EXPECT_TRUE(passwordFileDamage(path).isEmpty());
    const QByteArray sound = TempDataFolder::readFile(path);

    for (const QByteArray &content : {sound.left(sound.size() / 2), QByteArray(),
                                      QByteArray("Abcdefgh"), QByteArray(200, '\0')}) {
        SCOPED_TRACE(content.toHex().toStdString());
        folder.writeFile(QStringLiteral("Vireziz8.dat"), content);
        recorder.clear();
        EXPECT_FALSE(passwordFileDamage(path).isEmpty());
        EXPECT_FALSE(createPassword(PasswordKindValidate, path, nullptr)
                         ->accept(QStringLiteral("Abcdefgh")));
        ASSERT_EQ(recorder.texts().size(), 1);
        const QString text = recorder.texts().first();
        EXPECT_NE(text, wrong);
        EXPECT_TRUE(text.contains(QStringLiteral("uszkodzony"))) << text.toStdString();
        EXPECT_TRUE(text.contains(path)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("usuń ten plik"))) << text.toStdString();
        EXPECT_EQ(recorder.messages().first().kind, mtError);
    }
    // No file at all is no damage: no password is set.
    QFile::remove(path);
    EXPECT_TRUE(passwordFileDamage(path).isEmpty());
}

// Without HOME (a service, a cron job) the data folder goes to the account's home, never
// to the root of the file system.
TEST(FailureReport, WithoutHomeTheDataFolderIsInTheAccountsHome)
{
    const passwd *account = ::getpwuid(::getuid());
    ASSERT_NE(account, nullptr);
    const QString home = QFile::decodeName(account->pw_dir);
    const QString base = home + QStringLiteral("/.local/share");
    const QString made = base + QStringLiteral("/Tavrenco");
    const bool existed = QFileInfo::exists(made);
    const bool baseExisted = QFileInfo::exists(base);

    std::optional<QByteArray> saved[4];
    const char *names[] = {"PUBLIC", "ALLUSERSPROFILE", "XDG_DATA_HOME", "HOME"};
    for (int i = 0; i < 4; ++i) {
        if (qEnvironmentVariableIsSet(names[i]))
            saved[i] = qgetenv(names[i]);
        qunsetenv(names[i]);
    }
    auto configuration
        = createConfiguration(1, QStringLiteral("2026.08"), QStringLiteral("/opt/gz/garvanto"));
    const QString dataFolder = configuration->getDataFolder();
    for (int i = 0; i < 4; ++i) {
        if (saved[i])
            qputenv(names[i], *saved[i]);
    }
    // Only what this test made goes again.
    if (!existed)
        QDir(made).removeRecursively();
    if (!baseExisted)
        QDir(base).removeRecursively();

    EXPECT_EQ(dataFolder, made + QStringLiteral("/Garvanto Zelto/"));
    EXPECT_FALSE(dataFolder.startsWith(QStringLiteral("/.local")));
}
