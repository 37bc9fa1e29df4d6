#include "DataModuleFixture.h"
#include "TestPaths.h"

#include <Attachment.h>
#include <DatabaseFileCheck.h>
#include <IConfiguration.h>
#include <ILogging.h>
#include <MessageCatalogue.h>
#include <StartupError.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>

#include <fcntl.h>
#include <unistd.h>

namespace {

QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

void writeBytes(const QString &path, const QByteArray &bytes, qint64 offset = -1)
{
    QFile file(path);
    ASSERT_TRUE(
        file.open(offset < 0 ? QIODevice::WriteOnly | QIODevice::Truncate : QIODevice::ReadWrite));
    if (offset >= 0) {
        ASSERT_TRUE(file.seek(offset));
    }
    ASSERT_EQ(file.write(bytes), bytes.size());
}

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

class DatabaseFailure : public DataModuleTest
{
protected:
    void SetUp() override
    {
        DataModuleTest::SetUp();
        if (IsSkipped())
            return;
        getLogging()->init(folder.filePath(QStringLiteral("logs")), 1, 0);
    }
    void TearDown() override
    {
        getLogging()->init(QString(), 0, 0);
        DataModuleTest::TearDown();
    }
    QString path() const { return configuration->getDatabasePath(); }
};

struct Breakage
{
    const char *name;
    std::function<void(const QString &path)> damage;
    // The Polish reason the user is shown.
    const char *reason;
    // A piece of the engine's own reason, which goes to the log; empty where the engine's
    // wording depends on where it meets the damage or no engine is asked.
    const char *engine;
};

// Every way the working database can be unusable ends in a failed connection, the file as
// it was, and under message 0 a line that names the file, the cause and the log, which goes
// to standard error as well.
TEST_F(DatabaseFailure, EachBrokenDatabaseIsNamedWithTheEnginesReasonAndLeftAsItWas)
{
    const QString postCodes = QStringLiteral(GARVANTO_PROGRAM_DIR) + QStringLiteral("/kody.fdb");
    const QList<Breakage> cases = {
        {"garbage", [](const QString &p) { writeBytes(p, QByteArray(64 * 1024, '\x5a')); },
         "nie jest bazą danych Firebird", "is not a valid database"},
        {"empty", [](const QString &p) { writeBytes(p, QByteArray()); },
         "plik bazy danych jest pusty", ""},
        {"truncated",
         [](const QString &p) {
             QFile file(p);
             ASSERT_TRUE(file.resize(100000));
         },
         "uszkodzony lub obcięty", "file size is less than expected"},
        {"read-only", [](const QString &p) { QFile::setPermissions(p, QFileDevice::ReadOwner); },
         "brak prawa odczytu lub zapisu", ""},
        {"another program's database",
         [postCodes](const QString &p) {
             QFile::remove(p);
             ASSERT_TRUE(QFile::copy(postCodes, p));
             QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
         },
         "to nie jest baza danych tego programu", ""},
        {"a folder in its place",
         [](const QString &p) {
             QFile::remove(p);
             ASSERT_TRUE(QDir().mkdir(p));
         },
         "w miejscu pliku bazy danych jest folder", ""},
        {"corrupt pages",
         [](const QString &p) {
             // Every page after the first few: the header still reads, the tables do not.
             const qint64 size = QFileInfo(p).size();
             writeBytes(p, QByteArray(int(size - 8 * 4096), '\xa5'), 8 * 4096);
         },
         "", ""},
        {"missing", [](const QString &p) { QFile::remove(p); }, "plik bazy danych nie istnieje",
         ""},
    };
    for (const Breakage &breakage : cases) {
        SCOPED_TRACE(breakage.name);
        module.reset();
        resetStartupError();
        QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (QFileInfo(path()).isDir())
            QDir(path()).removeRecursively();
        QFile::remove(path());
        ASSERT_TRUE(QFile::copy(QStringLiteral(GARVANTO_PROGRAM_DIR "/db/Veverad.fdb"), path()));
        QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        breakage.damage(path());
        const QByteArray before = fileHash(path());
        module = std::make_unique<TFormDatabase>();
        module->setServices(configuration.get(), ini.get(), &logger);

        StderrCapture stderrText;
        EXPECT_FALSE(connectDatabaseFromIni());
        const QString printed = stderrText.text();

        EXPECT_EQ(fileHash(path()), before);
        EXPECT_LE(startupErrorLevel(), 5);
        const QStringList lines
            = getMessageInformation(0, QString()).second.split(QLatin1Char('\n'));
        const QString cause = lines.first();
        EXPECT_TRUE(cause.contains(path())) << cause.toStdString();
        EXPECT_TRUE(cause.contains(QString::fromUtf8(breakage.reason), Qt::CaseInsensitive))
            << cause.toStdString();
        // The reason itself, not an empty dash.
        EXPECT_GT(cause.section(QStringLiteral(" \u2014 "), 1).size(), 20) << cause.toStdString();
        EXPECT_TRUE(cause.contains(folder.filePath(QStringLiteral("logs")))) << cause.toStdString();
        EXPECT_TRUE(printed.contains(cause)) << printed.toStdString();
        // The catalogue's own text follows it, without the advice for Windows.
        EXPECT_EQ(lines.last(),
                  QStringLiteral("Program nie może nawiązać połączenia z bazą danych."));
        // The engine's own words are in the log.
        const QString log = logger.errors.join(QLatin1Char('\n'));
        EXPECT_TRUE(log.contains(QString::fromUtf8(breakage.engine), Qt::CaseInsensitive))
            << log.toStdString();
    }
    QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Another process holds the database (a second program, a backup tool): the user is told
// so in the engine's words, not sent to look for antivirus software.
TEST_F(DatabaseFailure, ADatabaseHeldByAnotherProcessIsNamed)
{
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty())
        GTEST_SKIP() << "isql-fb is not installed";
    QProcess holder;
    holder.start(isql,
                 {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), path()});
    ASSERT_TRUE(holder.waitForStarted());
    holder.write("SELECT 'HELD' FROM RDB$DATABASE;\n");
    QByteArray out;
    while (!out.contains("HELD\n") && holder.waitForReadyRead(10000))
        out += holder.readAllStandardOutput();
    ASSERT_TRUE(out.contains("HELD")) << out.toStdString();

    EXPECT_FALSE(connectDatabaseFromIni());
    const QString cause = getMessageInformation(0, QString()).second.section(QLatin1Char('\n'), 0, 0);
    holder.kill();
    holder.waitForFinished();

    EXPECT_TRUE(cause.contains(path())) << cause.toStdString();
    EXPECT_TRUE(cause.contains(QStringLiteral("otwarty przez inny proces")))
        << cause.toStdString() << "\n"
        << logger.errors.join(QLatin1Char('\n')).toStdString();
}

// The scratch database holds only work tables: a damaged one is put aside and replaced by
// the shipped empty one, and the program connects.
TEST_F(DatabaseFailure, ADamagedScratchDatabaseIsReplacedByTheShippedOne)
{
    const QString scratch = configuration->getTemporaryDatabasePath();
    const QByteArray damaged(32 * 1024, '\x33');
    writeBytes(scratch, damaged);

    connectOk();

    // The program works on the fresh copy; the damaged file is kept aside as it was.
    EXPECT_TRUE(module->connection(1).isAttached());
    EXPECT_EQ(QFileInfo(scratch).size(),
              QFileInfo(QStringLiteral(GARVANTO_PROGRAM_DIR "/db/Vozevedazi.fdb")).size());
    const QStringList aside
        = QDir(QFileInfo(scratch).absolutePath())
              .entryList({QFileInfo(scratch).fileName() + QStringLiteral(".bad-*")});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(TempDataFolder::readFile(QFileInfo(scratch).absolutePath() + QLatin1Char('/')
                                       + aside.first()),
              damaged);
    EXPECT_EQ(QFile::permissions(scratch) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
}

// Which databases the upgrade may change: a new empty one and this program's own; any other
// Firebird database is another program's.
TEST_F(DatabaseFailure, OnlyAnEmptyOrTheProgramsOwnDatabaseCountsAsOurs)
{
    const QString empty = folder.filePath(QStringLiteral("empty.fdb"));
    {
        fb::ConnectionParams params;
        params.path = empty;
        fb::Attachment attachment;
        attachment.create(params);
        attachment.detach();
    }
    const QString privateFolder = folder.path();
    const QList<QPair<QString, DatabaseKind>> cases = {
        {empty, DatabaseKind::Empty},
        {QStringLiteral(GARVANTO_PROGRAM_DIR "/db/Veverad.fdb"), DatabaseKind::Program},
        {QStringLiteral(GARVANTO_TEST_DATA_DIR "/VeveradCore.fdb"), DatabaseKind::Program},
        {QStringLiteral(GARVANTO_PROGRAM_DIR "/kody.fdb"), DatabaseKind::Foreign},
        {QStringLiteral(GARVANTO_PROGRAM_DIR "/db/Vozevedazi.fdb"), DatabaseKind::Foreign},
    };
    for (const auto &[file, kind] : cases) {
        SCOPED_TRACE(file.toStdString());
        const QByteArray before = fileHash(file);
        EXPECT_EQ(databaseFileKind(file, 1, privateFolder), kind);
        EXPECT_EQ(fileHash(file), before);
    }
    // The copies looked at are gone again.
    EXPECT_TRUE(QDir(privateFolder).entryList({QStringLiteral("probe-*")}, QDir::Dirs).isEmpty());
}

// A file found to be this program's is not copied again at the next start; the header's
// creation stamp still tells another database put in its place, which is looked at again
// and refused.
TEST_F(DatabaseFailure, AnAcceptedFileReplacedByAnotherDatabaseIsLookedAtAgain)
{
    const QString postCodes = QStringLiteral(GARVANTO_PROGRAM_DIR "/kody.fdb");
    const QString accepted = QStringLiteral("AcceptedFile");
    connectOk();
    const QString stamp = databaseFileStamp(path());
    ASSERT_FALSE(stamp.isEmpty());
    EXPECT_EQ(ini->getString(QStringLiteral("Connection"), accepted, QString()), stamp);
    module.reset();

    // A copy of the same database elsewhere is the same database; another is not.
    const QString copy = folder.filePath(QStringLiteral("kopia.fdb"));
    ASSERT_TRUE(QFile::copy(path(), copy));
    EXPECT_EQ(databaseFileStamp(copy).section(QLatin1Char('|'), 1),
              stamp.section(QLatin1Char('|'), 1));
    EXPECT_NE(databaseFileStamp(postCodes).section(QLatin1Char('|'), 1),
              stamp.section(QLatin1Char('|'), 1));
    const QString garbage = folder.filePath(QStringLiteral("garbage.fdb"));
    writeBytes(garbage, QByteArray(8192, '\x01'));
    for (const QString &unreadable :
         {garbage, folder.filePath(QStringLiteral("none.fdb")), folder.path()})
        EXPECT_TRUE(databaseFileStamp(unreadable).isEmpty()) << unreadable.toStdString();

    QFile::remove(path());
    ASSERT_TRUE(QFile::copy(postCodes, path()));
    QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray before = fileHash(path());
    resetStartupError();
    module = std::make_unique<TFormDatabase>();
    module->setServices(configuration.get(), ini.get(), &logger);
    EXPECT_FALSE(connectDatabaseFromIni());
    EXPECT_EQ(fileHash(path()), before);
    EXPECT_TRUE(getMessageInformation(0, QString())
                    .second.contains(QStringLiteral("to nie jest baza danych tego programu")));
    EXPECT_EQ(ini->getString(QStringLiteral("Connection"), accepted, QString()), stamp);
}

} // namespace
