#include "SafetyFixture.h"

#include <DatabaseCleaner.h>
#include <ExportImport.h>
#include <ExternalTools.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

namespace {

QString modeOf(const QString &path)
{
    struct stat info
    {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0
               ? QString::number(info.st_mode & 07777, 8)
               : QString();
}

// Copies of the user's data made on the way (the repair's backup, an unpacked archive, a
// restored file) are readable by their owner only, inside a private folder of the data
// folder, while they exist and after, and are gone at the end.
class PrivateCopies : public SafetyTest
{
protected:
    // Stands a script in for the tool that runs the real one, then writes the mode of the
    // file or folder its last argument names, and of that folder's parent, to a log.
    void watchTool(const QString &name, const QString &lastArgumentIs)
    {
        const QString real = QStandardPaths::findExecutable(name);
        ASSERT_FALSE(real.isEmpty()) << name.toStdString();
        fakeTool(name, QStringLiteral("'%1' \"$@\"; rc=$?\n"
                                      "for a; do last=$a; done\n"
                                      "stat -c '%3 %a %n' \"$last\" >> '%2'\n"
                                      "stat -c '%3-folder %a %n' \"$(dirname \"$last\")\" >> '%2'\n"
                                      "exit $rc")
                           .arg(real, watchLog(), lastArgumentIs));
    }
    QString watchLog() const { return folder.filePath(QStringLiteral("modes.log")); }
    QStringList watched() const
    {
        return QString::fromUtf8(TempDataFolder::readFile(watchLog()))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Leftovers of private work folders in the data folder.
    QStringList workFolders() const
    {
        return QDir(configuration->getDataFolder())
            .entryList(
                {QStringLiteral("repair-*"), QStringLiteral("import-*"), QStringLiteral("probe-*")},
                QDir::Dirs | QDir::Hidden);
    }
};

} // namespace

TEST_F(PrivateCopies, RepairWritesItsBackupPrivatelyAndLeavesTheDatabaseTheOwnersAlone)
{
    for (const QFileDevice::Permissions mode :
         {QFileDevice::ReadOwner | QFileDevice::WriteOwner,
          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup}) {
        SCOPED_TRACE(int(mode));
        QFile::remove(watchLog());
        QFile::setPermissions(workingPath, mode);
        watchTool(QStringLiteral("gbak"), QStringLiteral("out"));
        ReleasePtr<IDatabaseCleaner> cleaner
            = createDatabaseCleaner(getLogging(), configuration.get());

        ASSERT_TRUE(cleaner->repairDatabase(QString(), workingPath));

        const QStringList seen = watched();
        ASSERT_EQ(seen.size(), 4) << seen.join('\n').toStdString();
        // The backup, while it exists: owner only, in a folder of the owner's, inside the
        // data folder rather than the machine's shared temporary folder.
        EXPECT_TRUE(
            seen.at(0).startsWith(QStringLiteral("out 600 ") + configuration->getDataFolder()))
            << seen.at(0).toStdString();
        EXPECT_TRUE(seen.at(1).startsWith(QStringLiteral("out-folder 700 ")))
            << seen.at(1).toStdString();
        // The rebuilt database is the owner's alone, also where an older installation left
        // the file it replaces readable by the group.
        EXPECT_EQ(modeOf(workingPath), QStringLiteral("600"));
        EXPECT_TRUE(workFolders().isEmpty()) << workFolders().join(',').toStdString();
        EXPECT_TRUE(QDir(configuration->getTempFolder())
                        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                        .isEmpty());
    }
}

TEST_F(PrivateCopies, RestoredDatabaseKeepsTheModeOfTheOneItReplaces)
{
    QFile::setPermissions(workingPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ReleasePtr<IExportImport> service
        = createExportImport(configuration.get(), getLogging(), ini.get());
    // A database file and an archive as they come from elsewhere: readable by all.
    const QString other = folder.filePath(QStringLiteral("elsewhere/Veverad.fdb"));
    QDir().mkpath(QFileInfo(other).absolutePath());
    createProgramDatabase(other, {QStringLiteral("Gamma")});
    QFile::setPermissions(other, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                     | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const QString archive = folder.filePath(QStringLiteral("elsewhere/dane.zip"));
    ASSERT_TRUE(service->exportData(other, archive));
    QFile::setPermissions(archive, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                       | QFileDevice::ReadGroup | QFileDevice::ReadOther);

    for (const QString &source : {other, archive}) {
        SCOPED_TRACE(source.toStdString());
        QFile::remove(watchLog());
        // unzip's last argument is the folder it unpacks into.
        watchTool(QStringLiteral("unzip"), QStringLiteral("into"));

        ASSERT_TRUE(service->importData(workingPath, source));

        EXPECT_EQ(customers(workingPath), QStringList{QStringLiteral("Gamma")});
        EXPECT_EQ(modeOf(workingPath), QStringLiteral("600"));
        int unpacking = 0;
        for (const QString &line : watched()) {
            // The archive test of the safety copy runs unzip too; only unpacking counts.
            if (!line.contains(QStringLiteral("/import-")))
                continue;
            ++unpacking;
            EXPECT_TRUE(line.startsWith(QStringLiteral("into 700 "))
                        || line.startsWith(QStringLiteral("into-folder 700 ")))
                << line.toStdString();
        }
        EXPECT_EQ(unpacking, source == archive ? 1 : 0);
        EXPECT_TRUE(workFolders().isEmpty()) << workFolders().join(',').toStdString();
        EXPECT_FALSE(QFileInfo::exists(workingPath + QStringLiteral(".import~")));
    }
}
