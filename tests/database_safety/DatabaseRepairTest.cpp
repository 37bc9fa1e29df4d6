/*
 * Runs the rebuild of a Firebird database by backup and restore, with the real gbak and with
 * scripts put in its place. Each test calls repairDatabase() on the fixture's working file and
 * compares its rows, its inode or its hash with what was there before. Success has to give back
 * the same rows in a file that its owner alone can read. A failure or a refusal has to leave the
 * old file in place, and neither the backup nor the .restore~ file may stay behind.
 */
#include "SafetyFixture.h"

#include <DatabaseCleaner.h>
#include <ExternalTools.h>

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

namespace {

class DatabaseRepairTest : public SafetyTest
{
protected:
    ReleasePtr<IDatabaseCleaner> cleaner{createDatabaseCleaner(getLogging(), configuration.get())};
    QString backupPath() const { return configuration->getTempFolder() + "tmp_backup.fbk"; }
    // A file put in place of another by renaming brings its own inode, so a changed number shows
    // that the database was replaced. A failed stat gives 0.
    static quint64 fileIdentity(const QString &path)
    {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? quint64(info.st_ino) : 0;
    }
    QString realGbak() const { return QStandardPaths::findExecutable(QStringLiteral("gbak")); }
};

} // namespace

TEST_F(DatabaseRepairTest, RebuildKeepsEveryRow)
{
    addCustomer(workingPath, QStringLiteral("Zażółć gęślą jaźń"));
    // Read after the insert, so the Polish letters are part of what the rebuild must bring back.
    const QStringList rows = customers(workingPath);
    // An older installation left the file readable by others; the rebuilt one is not.
    QFile::setPermissions(workingPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                           | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    EXPECT_TRUE(cleaner->repairDatabase(QStringLiteral("localhost"), workingPath));
    EXPECT_EQ(customers(workingPath), rows);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(workingPath).constData(), &info), 0);
    // The mask drops the file type bits. The 0644 set above must not be carried over to the new
    // file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_FALSE(QFileInfo::exists(backupPath()));
    EXPECT_FALSE(QFileInfo::exists(workingPath + QStringLiteral(".restore~")));
}

// gbak failing at either step, after writing part of its output, or not there at all: the
// working file stays the same file and the backup file goes.
TEST_F(DatabaseRepairTest, FailedToolLeavesTheDatabaseAsItWas)
{
    const QString gbak = realGbak();
    ASSERT_FALSE(gbak.isEmpty());
    struct Case
    {
        const char *what;
        QString script;
    };
    // The scripts get gbak's own arguments: $1 is -b for a backup, $2 the source, $3 the target.
    // In both restore cases the real gbak, whose path fills %1, makes the backup, so only the
    // second step goes wrong. Junk with exit code 0 checks that the exit code alone is not
    // believed.
    const Case cases[] = {
        {"backup fails halfway", QStringLiteral("head -c 5000 \"$2\" > \"$3\"; exit 1")},
        {"restore fails halfway",
         QStringLiteral("if [ \"$1\" = -b ]; then exec '%1' \"$@\"; fi\n"
                        "head -c 5000 \"$2\" > \"$3\"; exit 1")
             .arg(gbak)},
        {"restore writes junk and claims success",
         QStringLiteral("if [ \"$1\" = -b ]; then exec '%1' \"$@\"; fi\n"
                        "head -c 5000 \"$2\" > \"$3\"; exit 0")
             .arg(gbak)},
        {"killed by a signal", QStringLiteral("kill -9 $$")},
    };
    const QStringList rows = customers(workingPath);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fakeTool(QStringLiteral("gbak"), c.script);
        // A real backup run reads the file through the engine, which moves the transaction
        // counters in its header: the file is the same one when its inode is.
        const quint64 before = fileIdentity(workingPath);
        EXPECT_FALSE(cleaner->repairDatabase(QString(), workingPath));
        EXPECT_EQ(fileIdentity(workingPath), before);
        EXPECT_EQ(customers(workingPath), rows);
        EXPECT_FALSE(QFileInfo::exists(backupPath()));
        EXPECT_FALSE(QFileInfo::exists(workingPath + QStringLiteral(".restore~")));
    }
}

TEST_F(DatabaseRepairTest, PasswordTravelsInTheEnvironmentOnly)
{
    const QString gbak = realGbak();
    const QString seen = folder.filePath(QStringLiteral("seen.txt"));
    // Each call adds an args line and an env line to the log, then hands its unchanged arguments
    // to the real gbak, so the rebuild itself works as usual.
    fakeTool(QStringLiteral("gbak"),
             QStringLiteral("echo \"args: $*\" >> '%1'\necho \"env: $ISC_USER $ISC_PASSWORD\" >> "
                            "'%1'\nexec '%2' \"$@\"")
                 .arg(seen, gbak));
    cleaner->setCredentials(QStringLiteral("SYSDBA"), QStringLiteral("s3cret-pass"));
    EXPECT_TRUE(cleaner->repairDatabase(QString(), workingPath));
    const QString log = QString::fromUtf8(TempDataFolder::readFile(seen));
    // One rebuild runs gbak twice, for the backup and for the restore.
    EXPECT_EQ(log.count(QStringLiteral("env: SYSDBA s3cret-pass")), 2);
    for (const QString &line : log.split('\n')) {
        if (line.startsWith(QStringLiteral("args:"))) {
            EXPECT_FALSE(line.contains(QStringLiteral("s3cret"))) << line.toStdString();
        }
    }
}

TEST_F(DatabaseRepairTest, DatabaseOnAnotherServerIsNotTouched)
{
    const QByteArray before = fileHash(workingPath);
    EXPECT_FALSE(cleaner->repairDatabase(QStringLiteral("dbhost"), workingPath));
    // Even a backup, which only reads, would move the counters in the header, so an equal hash
    // also shows that none was run.
    EXPECT_EQ(fileHash(workingPath), before);
}
