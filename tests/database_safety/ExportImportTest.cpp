#include "SafetyFixture.h"

#include "FakeClock.h"

#include <ExportImport.h>
#include <ExternalTools.h>
#include <MessageCatalogue.h>
#include <ZipDirectory.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sys/stat.h>

namespace {

QString messageText(int number, const QString &extra = QString())
{
    return getMessageInformation(number, extra).second;
}

QStringList archivesIn(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("dane_*.zip")}, QDir::Files, QDir::Name);
}

class ExportImportTest : public SafetyTest
{
protected:
    ReleasePtr<IExportImport> service{createExportImport(configuration.get(), getLogging(),
                                                         ini.get())};

    QString exportWorking()
    {
        const QString archive = folder.filePath(QStringLiteral("out/") + service->getArchiveFileName());
        QDir().mkpath(folder.filePath(QStringLiteral("out")));
        EXPECT_TRUE(service->exportData(workingPath, archive));
        return archive;
    }
};

} // namespace

TEST_F(ExportImportTest, ExportedStateComesBackAfterChanges)
{
    const QString archive = exportWorking();
    QString reason;
    const auto entries = readZipDirectory(archive, &reason);
    ASSERT_TRUE(entries) << reason.toStdString();
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ(entries->front().name, QStringLiteral("Veverad.fdb"));
    // The archive holds the whole database: the owner's alone, whatever the umask.
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(archive).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(ini->getString(QStringLiteral("MainForm"), QStringLiteral("DatabaseDir"), {}),
              folder.filePath(QStringLiteral("out/")));

    addCustomer(workingPath, QStringLiteral("Gamma"));
    ASSERT_EQ(customers(workingPath).size(), 3);

    EXPECT_TRUE(service->importData(workingPath, archive));
    EXPECT_EQ(customers(workingPath), (QStringList{QStringLiteral("Alfa"), QStringLiteral("Beta")}));
    // The state before the import is kept as a safety archive in the data folder.
    EXPECT_EQ(archivesIn(configuration->getDataFolder()).size(), 1);
    EXPECT_TRUE(recorder.texts().isEmpty()) << recorder.texts().join('|').toStdString();
}

TEST_F(ExportImportTest, ImportOfADatabaseFileReplacesTheWorkingOne)
{
    const QString other = folder.filePath(QStringLiteral("other.FDB"));
    createProgramDatabase(other, {QStringLiteral("Inny")});
    EXPECT_TRUE(service->importData(workingPath, other));
    EXPECT_EQ(customers(workingPath), QStringList{QStringLiteral("Inny")});
    EXPECT_TRUE(QFileInfo::exists(other));
}

TEST_F(ExportImportTest, ArchiveOfAnOlderProductIsRestored)
{
    const QString older = folder.filePath(QStringLiteral("older.fdb"));
    createProgramDatabase(older, {QStringLiteral("Stary")});
    const QString archive = writeZip(QStringLiteral("old.ZIP"),
                                     {{QStringLiteral("db/Faktury7.fdb"),
                                       TempDataFolder::readFile(older)}});
    EXPECT_TRUE(service->importData(workingPath, archive));
    EXPECT_EQ(customers(workingPath), QStringList{QStringLiteral("Stary")});
}

TEST_F(ExportImportTest, ImportOfTheWorkingFileOntoItselfTouchesNothing)
{
    const QByteArray before = fileHash(workingPath);
    EXPECT_TRUE(service->importData(workingPath, workingPath));
    EXPECT_EQ(fileHash(workingPath), before);
    EXPECT_TRUE(archivesIn(configuration->getDataFolder()).isEmpty());
}

// Every refused source: the user is told, and the working database is the same file with
// the same rows.
TEST_F(ExportImportTest, BadSourcesLeaveTheWorkingDatabaseAsItWas)
{
    const QString foreign = folder.filePath(QStringLiteral("foreign/Veverad.fdb"));
    QDir().mkpath(QFileInfo(foreign).absolutePath());
    createForeignDatabase(foreign);
    const QString goodArchive = exportWorking();
    QByteArray truncated = TempDataFolder::readFile(goodArchive);
    truncated.truncate(truncated.size() / 2);

    struct Case
    {
        const char *what;
        QString source;
        int message;
        QString extra;
    };
    const Case cases[] = {
        {"not a zip", folder.writeFile(QStringLiteral("notes.zip"), "just some text"), 31, {}},
        {"truncated", folder.writeFile(QStringLiteral("cut.zip"), truncated), 31, {}},
        {"no database inside",
         writeZip(QStringLiteral("empty.zip"), {{QStringLiteral("readme.txt"), "hello"}}), 32, {}},
        {"parent folder entry",
         writeZip(QStringLiteral("climb.zip"), {{QStringLiteral("../Veverad.fdb"), "x"}}), 31,
         QStringLiteral("../Veverad.fdb")},
        {"nested parent folder entry",
         writeZip(QStringLiteral("climb2.zip"), {{QStringLiteral("db/../../evil.txt"), "x"}}), 31,
         QStringLiteral("db/../../evil.txt")},
        {"absolute entry",
         writeZip(QStringLiteral("absolute.zip"), {{QStringLiteral("/tmp/Veverad.fdb"), "x"}}), 31,
         QStringLiteral("/tmp/Veverad.fdb")},
        {"symbolic link entry",
         writeZip(QStringLiteral("link.zip"), {{QStringLiteral("Veverad.fdb"), "/etc/passwd"}},
                  {QStringLiteral("Veverad.fdb")}),
         31, QStringLiteral("Veverad.fdb")},
        {"another program's database",
         writeZip(QStringLiteral("foreign.zip"),
                  {{QStringLiteral("Veverad.fdb"), TempDataFolder::readFile(foreign)}}),
         32, {}},
        {"random bytes under the database name",
         writeZip(QStringLiteral("junk.zip"), {{QStringLiteral("db/Veverad.fdb"),
                                                QByteArray(70000, 'j')}}),
         32, {}},
        {"database file of another program", foreign, 30, {}},
        {"neither zip nor fdb", folder.writeFile(QStringLiteral("data.txt"), "x"), 30, {}},
    };

    const QStringList rows = customers(workingPath);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray before = fileHash(workingPath);
        recorder.clear();
        EXPECT_FALSE(service->importData(workingPath, c.source));
        EXPECT_EQ(recorder.texts(), QStringList{messageText(c.message, c.extra)});
        EXPECT_EQ(fileHash(workingPath), before);
        EXPECT_FALSE(QFileInfo::exists(workingPath + QStringLiteral(".import~")));
    }
    EXPECT_EQ(customers(workingPath), rows);
    // Nothing was unpacked beside the temporary folder.
    EXPECT_FALSE(QFileInfo::exists(configuration->getTempFolder() + QStringLiteral("../evil.txt")));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("evil.txt"))));
}

TEST_F(ExportImportTest, FailingZipIsReportedAndLeavesNoArchive)
{
    // Writes part of an archive, then fails as on a full disk.
    fakeTool(QStringLiteral("zip"), QStringLiteral("printf 'PK' > \"$3\"; exit 12"));
    const Qt::HANDLE uiThread = QThread::currentThreadId();
    QList<Qt::HANDLE> shownOn;
    const MessageBoxPresenter previous = setMessageBoxPresenter(
        [&](int, const QString &, const QString &) { shownOn << QThread::currentThreadId(); });

    const QString archive = folder.filePath(QStringLiteral("dane.zip"));
    EXPECT_FALSE(service->exportData(workingPath, archive));
    setMessageBoxPresenter(previous);

    EXPECT_EQ(shownOn, QList<Qt::HANDLE>{uiThread});
    EXPECT_FALSE(QFileInfo::exists(archive));
    EXPECT_FALSE(QFileInfo::exists(archive + QStringLiteral(".part")));
    EXPECT_FALSE(ini->valueExists(QStringLiteral("MainForm"), QStringLiteral("DatabaseDir")));
}

TEST_F(ExportImportTest, MissingArchiverIsReported)
{
    setExternalToolPath(QStringLiteral("zip"), folder.filePath(QStringLiteral("no-such-zip")));
    replacedTools << QStringLiteral("zip");
    EXPECT_FALSE(service->exportData(workingPath, folder.filePath(QStringLiteral("a.zip"))));
    EXPECT_EQ(recorder.texts(), QStringList{messageText(27)});

    setExternalToolPath(QStringLiteral("unzip"), folder.filePath(QStringLiteral("no-such-unzip")));
    replacedTools << QStringLiteral("unzip");
    recorder.clear();
    recorder.queueAnswer(mrYes);
    const QByteArray before = fileHash(workingPath);
    EXPECT_FALSE(service->importData(workingPath, folder.filePath(QStringLiteral("a.zip"))));
    EXPECT_EQ(recorder.texts(), (QStringList{messageText(27), messageText(35)}));
    EXPECT_EQ(fileHash(workingPath), before);
}

TEST_F(ExportImportTest, FailedSafetyArchiveAsksAndNoStopsTheImport)
{
    const QString other = folder.filePath(QStringLiteral("other.fdb"));
    createProgramDatabase(other, {QStringLiteral("Inny")});
    fakeTool(QStringLiteral("zip"), QStringLiteral("exit 1"));
    const QByteArray before = fileHash(workingPath);

    recorder.queueAnswer(mrNo);
    EXPECT_FALSE(service->importData(workingPath, other));
    EXPECT_EQ(recorder.texts(), QStringList{messageText(29)});
    ASSERT_EQ(recorder.questions().size(), 1);
    EXPECT_TRUE(recorder.questions().first().text.contains(QStringLiteral("kopii")));
    EXPECT_EQ(fileHash(workingPath), before);
}

TEST_F(ExportImportTest, UnzipFailingHalfwayLeavesTheWorkingDatabase)
{
    const QString archive = exportWorking();
    addCustomer(workingPath, QStringLiteral("Gamma"));
    const QByteArray before = fileHash(workingPath);
    // Leaves half a database file in the target folder and reports an error.
    fakeTool(QStringLiteral("unzip"),
             QStringLiteral("case \"$1\" in -t*) exit 0;; esac\n"
                            "head -c 1000 \"$3\" > \"$5/Veverad.fdb\"; exit 2"));

    EXPECT_FALSE(service->importData(workingPath, archive));
    EXPECT_EQ(recorder.texts(), QStringList{messageText(31)});
    EXPECT_EQ(fileHash(workingPath), before);
    EXPECT_EQ(customers(workingPath).size(), 3);
}

TEST_F(ExportImportTest, ArchiveNameCarriesProductDateAndTime)
{
    FakeClock clock(QDateTime(QDate(2026, 8, 14), QTime(9, 5, 33)));
    EXPECT_EQ(service->getArchiveFileName(), QStringLiteral("dane_Garvanto_2026-08-14_09_05_33.zip"));
}

TEST(ArchiveSchedule, DueByFrequencyAndLastDate)
{
    const QDate today(2026, 8, 14);
    struct Case
    {
        int frequency;
        int daysAgo;
        bool due;
    };
    const Case cases[] = {{0, 100, false}, {1, 0, true},  {2, 1, true},   {2, 0, false},
                          {3, 7, true},    {3, 6, false}, {4, 30, true},  {4, 29, false},
                          {5, 100, false}, {-1, 100, false}};
    for (const Case &c : cases)
        EXPECT_EQ(isArchiveDue(c.frequency, today.addDays(-c.daysAgo), today), c.due)
            << c.frequency << " " << c.daysAgo;
}

TEST_F(ExportImportTest, AutomaticArchivingKeepsItsDatePerTarget)
{
    FakeClock clock(QDateTime(QDate(2026, 8, 14), QTime(10, 0, 0)));
    const QString key = QStringLiteral("Data_archiwizacji_local");
    const QString dataFolder = configuration->getDataFolder();

    ini->setDate(QStringLiteral("Admin"), key, QDate(2026, 8, 13));
    service->archive(workingPath, QString(), 2, 0);
    EXPECT_EQ(archivesIn(dataFolder).size(), 1);
    EXPECT_EQ(ini->getDate(QStringLiteral("Admin"), key, {}), QDate(2026, 8, 14));

    clock.advanceSeconds(5);
    service->archive(workingPath, QString(), 2, 0);
    EXPECT_EQ(archivesIn(dataFolder).size(), 1);

    // A folder given without its closing separator still receives the archive.
    const QString cloud = folder.filePath(QStringLiteral("Dropbox"));
    QDir().mkpath(cloud);
    service->archive(workingPath, cloud, 3, 1);
    EXPECT_EQ(archivesIn(cloud).size(), 1);
    EXPECT_EQ(ini->getDate(QStringLiteral("Admin"), QStringLiteral("Data_archiwizacji_dropbox"), {}),
              QDate(2026, 8, 14));

    service->archive(workingPath, QString(), 1, 2);
    service->archive(workingPath, folder.filePath(QStringLiteral("missing")), 1, 0);
    EXPECT_EQ(recorder.texts(), QStringList{messageText(17)});

    recorder.clear();
    fakeTool(QStringLiteral("zip"), QStringLiteral("exit 1"));
    service->archive(workingPath, QString(), 1, 0);
    EXPECT_EQ(recorder.texts(), (QStringList{messageText(29), messageText(34)}));
    EXPECT_EQ(ini->getDate(QStringLiteral("Admin"), key, {}), QDate(2026, 8, 14));
}

TEST(ZipEntryNames, OnlyNamesThatStayInsideTheFolder)
{
    EXPECT_TRUE(isSafeZipEntryName(QStringLiteral("Veverad.fdb")));
    EXPECT_TRUE(isSafeZipEntryName(QStringLiteral("db/Veverad.fdb")));
    EXPECT_TRUE(isSafeZipEntryName(QStringLiteral("a..b/x")));
    for (const char *bad : {"", "/etc/x", "\\x", "..", "../x", "db/../../x", "db\\..\\x", "C:x"})
        EXPECT_FALSE(isSafeZipEntryName(QString::fromLatin1(bad))) << bad;
}
