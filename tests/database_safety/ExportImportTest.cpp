/*
 * Checks how the program's data is exported to a ZIP archive and brought back from an archive or a
 * database file, with zip and unzip working, failing, missing or hanging. A test typically notes
 * the rows or the hash of the working file, calls exportData(), importData() or archive(), and
 * then looks at the file, the recorded messages and what is left on disk. A refused or failed
 * import has to leave the working file alone, and before a replacement the old state goes into a
 * safety archive in the data folder. The import that hangs runs in a second process, so that it
 * can be killed.
 */
#include "SafetyFixture.h"

#include "FakeClock.h"

#include <ArchivedSettings.h>
#include <DatabaseFileCheck.h>
#include <ExportImport.h>
#include <ExportImportExecutor.h>
#include <ExternalTools.h>
#include <MessageCatalogue.h>
#include <ZipDirectory.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <iostream>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Takes the text from the message catalogue, so a test can expect a message by its number without
// repeating the wording. The extra text goes into the message as its detail.
QString messageText(int number, const QString &extra = QString())
{
    return getMessageInformation(number, extra).second;
}

// Counts only names like those from getArchiveFileName(): dane.zip, used by some tests, has no
// underscore and is left out. QDir gives an empty list for a folder that does not exist, so an
// empty result does not prove that the folder is there.
QStringList archivesIn(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("dane_*.zip")}, QDir::Files, QDir::Name);
}

class ExportImportTest : public SafetyTest
{
protected:
    // The service keeps working with the fixture's settings object, so what it stores there can be
    // read back through ini.
    ReleasePtr<IExportImport> service{createExportImport(configuration.get(), getLogging(),
                                                         ini.get())};

    // Exports into a folder of its own, apart from the data folder, so that this archive is not
    // counted among the safety archives there. ASSERT_TRUE cannot be used in a function that
    // returns a value: a failed export is recorded, and the path is returned all the same.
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
    // The database is the only entry here. The next test, which writes settings, value lists and a
    // column layout before it exports, gets five.
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ(entries->front().name, QStringLiteral("Veverad.fdb"));
    // The archive holds the whole database: the owner's alone, whatever the umask.
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(archive).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // A successful export stores the folder of the archive, closing separator included.
    // FailingZipIsReportedAndLeavesNoArchive checks that a failed one stores nothing.
    EXPECT_EQ(ini->getString(QStringLiteral("MainForm"), QStringLiteral("DatabaseDir"), {}),
              folder.filePath(QStringLiteral("out/")));

    // Added after the export, so the import has something to undo: Alfa and Beta come back and
    // Gamma goes.
    addCustomer(workingPath, QStringLiteral("Gamma"));
    ASSERT_EQ(customers(workingPath).size(), 3);

    EXPECT_TRUE(service->importData(workingPath, archive));
    EXPECT_EQ(customers(workingPath), (QStringList{QStringLiteral("Alfa"), QStringLiteral("Beta")}));
    // The state before the import is kept as a safety archive in the data folder.
    EXPECT_EQ(archivesIn(configuration->getDataFolder()).size(), 1);
    EXPECT_TRUE(recorder.texts().isEmpty()) << recorder.texts().join('|').toStdString();
}

// An archive made on one computer and restored on another, whose user has another home: the
// value lists, the column layouts and the settings file come along; the folders of the old
// computer that the new one does not have become the new computer's defaults, and those
// that exist there stay.
TEST_F(ExportImportTest, TheArchiveCarriesEverySettingAndTheFoldersFitTheNewComputer)
{
    // All four folders exist while the archive is made. Three are removed before the import and
    // the network one stays, which decides whether a setting is replaced or kept.
    const QString oldPdf = folder.filePath(QStringLiteral("stary/pdf"));
    const QString oldArchives = folder.filePath(QStringLiteral("stary/kopie"));
    const QString oldDropbox = folder.filePath(QStringLiteral("stary/Dropbox"));
    const QString network = folder.filePath(QStringLiteral("siec/eksport"));
    for (const QString &path : {oldPdf, oldArchives, oldDropbox, network})
        QDir().mkpath(path);
    ini->setString(QStringLiteral("Admin"), QStringLiteral("pdfpath"), oldPdf);
    ini->setString(QStringLiteral("Admin"), QStringLiteral("sciezka"), oldArchives);
    ini->setString(QStringLiteral("Clouds"), QStringLiteral("sciezkaDropbox"), oldDropbox);
    ini->setString(QStringLiteral("Admin"), QStringLiteral("ManualDbArchivizationPath"), network);
    // A plain number among the folders: the import has to bring it over unchanged.
    ini->setInt(QStringLiteral("Main"), QStringLiteral("CustomPaymentDateLength"), 10);
    const QByteArray terms = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<XML><Record><Type/>"
                             "<Name>Dzisiaj</Name><Value>0</Value></Record></XML>\n";
    const QByteArray units = "<XML><Record><Type/><Name>kpl.</Name><Value>0</Value></Record></XML>\n";
    const QByteArray layout = "{\"columns\":[{\"field\":\"MIEJSCOWOSC\",\"width\":287}]}";
    // A failed ASSERT_TRUE leaves only the lambda, so the test goes on with the failure recorded.
    // The file is closed at the end of each call, which puts its content on disk before the export
    // reads it.
    const auto put = [](const QString &path, const QByteArray &content) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(content);
    };
    put(configuration->getSettingsFolder() + QStringLiteral("PaymentDate.xml"), terms);
    put(configuration->getSettingsFolder() + QStringLiteral("UnitOfMeasure.xml"), units);
    put(configuration->getColumnsFolder() + QStringLiteral("Kontrahenci.col"), layout);
    const QString archive = exportWorking();
    QString reason;
    const auto entries = readZipDirectory(archive, &reason);
    ASSERT_TRUE(entries) << reason.toStdString();
    QStringList names;
    for (const ZipEntry &entry : *entries)
        names << entry.name;
    names.sort();
    // Sorting makes the order inside the archive irrelevant. The settings file is expected under
    // the name it has in the configuration.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Kontrahenci.col"),
                                  QStringLiteral("PaymentDate.xml"),
                                  QStringLiteral("UnitOfMeasure.xml"), QStringLiteral("Veverad.fdb"),
                                  QFileInfo(configuration->getIniPath()).fileName()}));
    // The old computer's own folders are not on the new one; the network folder is.
    for (const QString &path : {oldPdf, oldArchives, oldDropbox})
        ASSERT_TRUE(QDir(path).removeRecursively());
    // Taking the list also empties it. Whatever earlier imports left is dropped here, so the three
    // replacements counted below come from this import alone.
    takeReplacedRestoredFolders();

    // The new computer: another home, its own empty database and connection.
    TempDataFolder newHome;
    // The same configuration object has to answer with paths of the second home from here on. If
    // it still pointed into the first one, the old files would be found in place and the
    // comparisons below would prove nothing.
    const QString newData = configuration->getDataFolder();
    ASSERT_FALSE(newData.startsWith(folder.path()));
    createProgramDatabase(configuration->getDatabasePath(), {});
    ReleasePtr<IIniFile> newIni = createIniFile(configuration->getIniPath(), getLogging());
    // The connection is the setting that has to stay this computer's own. It is compared again
    // after the import, which must not overwrite it with anything from the archive.
    newIni->setString(QStringLiteral("Connection"), QStringLiteral("Database"),
                      configuration->getDatabasePath());
    // The fixture's service holds the old computer's settings object, so the import needs a
    // service made with the new one.
    auto restoring = createExportImport(configuration.get(), getLogging(), newIni.get());
    ASSERT_TRUE(restoring->importData(configuration->getDatabasePath(), archive))
        << recorder.texts().join('|').toStdString();

    EXPECT_EQ(customers(configuration->getDatabasePath()),
              (QStringList{QStringLiteral("Alfa"), QStringLiteral("Beta")}));
    EXPECT_EQ(TempDataFolder::readFile(configuration->getSettingsFolder()
                                       + QStringLiteral("PaymentDate.xml")),
              terms);
    EXPECT_EQ(TempDataFolder::readFile(configuration->getSettingsFolder()
                                       + QStringLiteral("UnitOfMeasure.xml")),
              units);
    EXPECT_EQ(TempDataFolder::readFile(configuration->getColumnsFolder()
                                       + QStringLiteral("Kontrahenci.col")),
              layout);
    EXPECT_EQ(newIni->getInt(QStringLiteral("Main"), QStringLiteral("CustomPaymentDateLength"), 0),
              10);
    // Two of the lost folders fall back to the data folder. The Dropbox folder has no default, so
    // its key is removed instead of being pointed somewhere else.
    EXPECT_EQ(newIni->getString(QStringLiteral("Admin"), QStringLiteral("pdfpath"), {}), newData);
    EXPECT_EQ(newIni->getString(QStringLiteral("Admin"), QStringLiteral("sciezka"), {}), newData);
    EXPECT_FALSE(newIni->valueExists(QStringLiteral("Clouds"), QStringLiteral("sciezkaDropbox")));
    EXPECT_EQ(newIni->getString(QStringLiteral("Admin"), QStringLiteral("ManualDbArchivizationPath"),
                                {}),
              network);
    EXPECT_EQ(newIni->getString(QStringLiteral("Connection"), QStringLiteral("Database"), {}),
              configuration->getDatabasePath());
    // Each replacement is kept for the window to tell, once.
    const QList<ReplacedFolder> replaced = takeReplacedRestoredFolders();
    // One for each folder removed above. The network folder still exists and is not listed.
    ASSERT_EQ(replaced.size(), 3);
    // The archive folder comes before the PDF folder although the test set them the other way
    // round, so the order is not that of the settings calls. An empty new folder stands for a
    // setting that was removed.
    EXPECT_EQ(replaced.at(0).was, oldArchives);
    EXPECT_EQ(replaced.at(0).now, newData);
    EXPECT_EQ(replaced.at(1).was, oldPdf);
    EXPECT_EQ(replaced.at(1).now, newData);
    EXPECT_EQ(replaced.at(2).was, oldDropbox);
    EXPECT_EQ(replaced.at(2).now, QString());
    EXPECT_TRUE(takeReplacedRestoredFolders().isEmpty());
}

TEST_F(ExportImportTest, ImportOfADatabaseFileReplacesTheWorkingOne)
{
    // The suffix in capitals must be recognised as a database file too.
    const QString other = folder.filePath(QStringLiteral("other.FDB"));
    createProgramDatabase(other, {QStringLiteral("Inny")});
    EXPECT_TRUE(service->importData(workingPath, other));
    EXPECT_EQ(customers(workingPath), QStringList{QStringLiteral("Inny")});
    // The chosen file is copied, not moved: it belongs to the user and has to survive the import.
    EXPECT_TRUE(QFileInfo::exists(other));
}

TEST_F(ExportImportTest, ArchiveOfAnOlderProductIsRestored)
{
    const QString older = folder.filePath(QStringLiteral("older.fdb"));
    createProgramDatabase(older, {QStringLiteral("Stary")});
    // The suffix is in capitals, the database lies in a subfolder and it has another name than
    // Veverad.fdb. None of this may keep it from being found.
    const QString archive = writeZip(QStringLiteral("old.ZIP"),
                                     {{QStringLiteral("db/Faktury7.fdb"),
                                       TempDataFolder::readFile(older)}});
    EXPECT_TRUE(service->importData(workingPath, archive));
    EXPECT_EQ(customers(workingPath), QStringList{QStringLiteral("Stary")});
}

TEST_F(ExportImportTest, ImportOfTheWorkingFileOntoItselfTouchesNothing)
{
    const QByteArray before = fileHash(workingPath);
    // Importing a file onto itself counts as success. The equal hash and the missing safety
    // archive show that it ends before the steps of a real import.
    EXPECT_TRUE(service->importData(workingPath, workingPath));
    EXPECT_EQ(fileHash(workingPath), before);
    EXPECT_TRUE(archivesIn(configuration->getDataFolder()).isEmpty());
}

// Every refused source: the user is told, and the working database is the same file with
// the same rows.
TEST_F(ExportImportTest, BadSourcesLeaveTheWorkingDatabaseAsItWas)
{
    // Named like the program's own database, so that only the content can give it away.
    const QString foreign = folder.filePath(QStringLiteral("foreign/Veverad.fdb"));
    QDir().mkpath(QFileInfo(foreign).absolutePath());
    createForeignDatabase(foreign);
    const QString goodArchive = exportWorking();
    QByteArray truncated = TempDataFolder::readFile(goodArchive);
    // A ZIP file keeps its central directory at the end, so half of a good archive has lost its
    // list of entries.
    truncated.truncate(truncated.size() / 2);

    struct Case
    {
        const char *what;
        QString source;
        int message;
        // Message 31: the beginning of the cause told after the file's name.
        QString extra;
    };
    // Message 31 stands for an archive that cannot be read or has an entry leading outside the
    // folder, 32 for one without a database of this program, 30 for a source that is neither an
    // archive nor such a database. The causes ending in a bracket are complete, while the first
    // two end in a colon and leave the detail open. The climbing entries hold just an x, as the
    // name alone has to be enough to refuse them.
    const Case cases[] = {
        {"not a zip", folder.writeFile(QStringLiteral("notes.zip"), "just some text"), 31,
         QStringLiteral("plik nie jest archiwum ZIP albo jest uszkodzony: ")},
        {"truncated", folder.writeFile(QStringLiteral("cut.zip"), truncated), 31,
         QStringLiteral("plik nie jest archiwum ZIP albo jest uszkodzony: ")},
        {"no database inside",
         writeZip(QStringLiteral("empty.zip"), {{QStringLiteral("readme.txt"), "hello"}}), 32, {}},
        {"parent folder entry",
         writeZip(QStringLiteral("climb.zip"), {{QStringLiteral("../Veverad.fdb"), "x"}}), 31,
         QStringLiteral("archiwum zapisałoby plik poza swoim folderem: ../Veverad.fdb)")},
        {"nested parent folder entry",
         writeZip(QStringLiteral("climb2.zip"), {{QStringLiteral("db/../../evil.txt"), "x"}}), 31,
         QStringLiteral("archiwum zapisałoby plik poza swoim folderem: db/../../evil.txt)")},
        {"absolute entry",
         writeZip(QStringLiteral("absolute.zip"), {{QStringLiteral("/tmp/Veverad.fdb"), "x"}}), 31,
         QStringLiteral("archiwum zapisałoby plik poza swoim folderem: /tmp/Veverad.fdb)")},
        {"symbolic link entry",
         writeZip(QStringLiteral("link.zip"), {{QStringLiteral("Veverad.fdb"), "/etc/passwd"}},
                  {QStringLiteral("Veverad.fdb")}),
         31, QStringLiteral("archiwum zapisałoby plik poza swoim folderem: Veverad.fdb)")},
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
        // Hash and messages start afresh for each source, so a failure is reported under the case
        // that caused it.
        const QByteArray before = fileHash(workingPath);
        recorder.clear();
        EXPECT_FALSE(service->importData(workingPath, c.source));
        if (c.message == 31) {
            // The archive named, and why it could not be read.
            ASSERT_EQ(recorder.texts().size(), 1);
            const QString told = recorder.texts().first();
            EXPECT_TRUE(told.startsWith(QStringLiteral("Błąd podczas dearchiwizacji: ")
                                        + QDir::toNativeSeparators(c.source)
                                        + QStringLiteral(" (") + c.extra))
                << told.toStdString();
            EXPECT_TRUE(told.endsWith(QStringLiteral("\nNie udało się wczytać danych.")));
        } else {
            EXPECT_EQ(recorder.texts(), QStringList{messageText(c.message, c.extra)});
        }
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
    // The presenter below notes the thread of each message box. One entry equal to this thread
    // means one message, shown by the thread that called exportData().
    const Qt::HANDLE uiThread = QThread::currentThreadId();
    QList<Qt::HANDLE> shownOn;
    // The lambda refers to local variables, so the former presenter has to be put back before the
    // test returns. The check in between is an EXPECT, which does not leave the function, and so
    // the restoring line is reached.
    const MessageBoxPresenter previous = setMessageBoxPresenter(
        [&](int, const QString &, const QString &) { shownOn << QThread::currentThreadId(); });

    const QString archive = folder.filePath(QStringLiteral("dane.zip"));
    EXPECT_FALSE(service->exportData(workingPath, archive));
    setMessageBoxPresenter(previous);

    EXPECT_EQ(shownOn, QList<Qt::HANDLE>{uiThread});
    // The script wrote two bytes to its target before it failed, so there was a file to clear
    // away.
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
    // Zip is still missing as well, so the safety archive fails first and the import asks whether
    // to go on without it. Yes takes it to the missing unzip, which is why message 35 follows 27.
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
    // A database file needs no unpacking, and zip is used here for the safety archive alone, so it
    // is this failure that brings up the question.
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
    // Makes the working file differ from the archive, so that even a completed import could not
    // pass for an untouched file.
    addCustomer(workingPath, QStringLiteral("Gamma"));
    const QByteArray before = fileHash(workingPath);
    // Leaves half a database file in the target folder and reports an error.
    fakeTool(QStringLiteral("unzip"),
             QStringLiteral("case \"$1\" in -t*) exit 0;; esac\n"
                            "head -c 1000 \"$3\" > \"$5/Veverad.fdb\"; exit 2"));

    // The script answers the -t test with success, so the import gets past the check and fails
    // only while unpacking, with 1000 bytes of a database already in the target folder.
    EXPECT_FALSE(service->importData(workingPath, archive));
    EXPECT_EQ(recorder.texts(),
              QStringList{messageText(31, QDir::toNativeSeparators(archive)
                                              + QStringLiteral(" (program unzip nie rozpakował "
                                                               "archiwum)"))});
    EXPECT_EQ(fileHash(workingPath), before);
    EXPECT_EQ(customers(workingPath).size(), 3);
}

TEST_F(ExportImportTest, ArchiveNameCarriesProductDateAndTime)
{
    // A fixed clock lets the whole name be compared. Each part of the time has two digits, 9:05:33
    // giving 09_05_33, so names sorted as text are also in order of time.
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
    // As the results show, 0 is never due, 1 is due at every check, 2 after a day, 3 after 7 days
    // and 4 after 30. The pairs 7 and 6, 30 and 29 fix the limits. Unknown values such as 5 and -1
    // are not due even after 100 days.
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
    // Frequency 2 asks for an archive a day. The last one is dated the 13th and the clock says the
    // 14th, so one is due; with no folder given it goes to the data folder, and the stored date
    // moves on.
    service->archive(workingPath, QString(), 2, 0);
    EXPECT_EQ(archivesIn(dataFolder).size(), 1);
    EXPECT_EQ(ini->getDate(QStringLiteral("Admin"), key, {}), QDate(2026, 8, 14));

    // Five seconds later the archive would get another name, so a second one would be a second
    // file. The count staying at 1 proves that none was made, not that one was overwritten.
    clock.advanceSeconds(5);
    service->archive(workingPath, QString(), 2, 0);
    EXPECT_EQ(archivesIn(dataFolder).size(), 1);

    // A folder given without its closing separator still receives the archive.
    const QString cloud = folder.filePath(QStringLiteral("Dropbox"));
    QDir().mkpath(cloud);
    // The last argument chooses which date is used: 0 goes with the local key, 1 with the Dropbox
    // one. This test has set no Dropbox date, and a missing one counts as due even at frequency 3.
    service->archive(workingPath, cloud, 3, 1);
    EXPECT_EQ(archivesIn(cloud).size(), 1);
    EXPECT_EQ(ini->getDate(QStringLiteral("Admin"), QStringLiteral("Data_archiwizacji_dropbox"), {}),
              QDate(2026, 8, 14));

    // Frequency 1 is due whatever the stored date says, so neither call is stopped by the
    // schedule. Together they may bring up one message only.
    service->archive(workingPath, QString(), 1, 2);
    service->archive(workingPath, folder.filePath(QStringLiteral("missing")), 1, 0);
    EXPECT_EQ(recorder.texts(), QStringList{messageText(17)});

    recorder.clear();
    fakeTool(QStringLiteral("zip"), QStringLiteral("exit 1"));
    // Frequency 1 again, because the local date is already today's and a daily schedule would
    // never reach the failing zip. The user is told 29 first and then 34.
    service->archive(workingPath, QString(), 1, 0);
    EXPECT_EQ(recorder.texts(), (QStringList{messageText(29), messageText(34)}));
    EXPECT_EQ(ini->getDate(QStringLiteral("Admin"), key, {}), QDate(2026, 8, 14));
}

TEST(ZipEntryNames, OnlyNamesThatStayInsideTheFolder)
{
    EXPECT_TRUE(isSafeZipEntryName(QStringLiteral("Veverad.fdb")));
    EXPECT_TRUE(isSafeZipEntryName(QStringLiteral("db/Veverad.fdb")));
    // Two dots climb only when they are a whole part of the path, so a..b is an ordinary folder
    // name.
    EXPECT_TRUE(isSafeZipEntryName(QStringLiteral("a..b/x")));
    // A backslash separates parts just as a slash does, and a drive letter is refused like a path
    // from the root. In db/../../x one step goes down and two go up, which ends outside the
    // folder. An empty name is refused too.
    for (const char *bad : {"", "/etc/x", "\\x", "..", "../x", "db/../../x", "db\\..\\x", "C:x"})
        EXPECT_FALSE(isSafeZipEntryName(QString::fromLatin1(bad))) << bad;
}

// The note of restored folders that do not exist here: each old folder once, with what it
// was for, even when several settings named it.
TEST(ReplacedFoldersText, EachOldFolderOnceWithWhatItWasFor)
{
    // The first two records share their old and new folder, so they become one entry with both
    // purposes joined by a comma. An empty new folder is written as (brak).
    const QString text = replacedFoldersText({
        {QStringLiteral("/stary/dane"), QStringLiteral("/nowy/dane/"),
         QStringLiteral("automatyczna archiwizacja danych")},
        {QStringLiteral("/stary/dane"), QStringLiteral("/nowy/dane/"), QStringLiteral("pliki PDF")},
        {QStringLiteral("/stary/dropbox"), QString(), QStringLiteral("kopia danych w Dropbox")},
    });
    EXPECT_EQ(text.count(QStringLiteral("/stary/dane")), 1) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(
        "automatyczna archiwizacja danych, pliki PDF:\n    /stary/dane \u2192 /nowy/dane/")))
        << text.toStdString();
    EXPECT_TRUE(
        text.contains(QStringLiteral("kopia danych w Dropbox:\n    /stary/dropbox \u2192 (brak)")))
        << text.toStdString();
}

// The sharing script moved the data of this place onto the server and left its note: an
// archive is never restored there, and the user is told where the data is.
TEST_F(ExportImportTest, ImportIntoThePlaceOfADatabaseMovedToTheServerIsRefused)
{
    // Made while the database is still in its place, since after the rename below there is nothing
    // left to export.
    const QString archive = exportWorking();
    ASSERT_TRUE(
        QFile::rename(workingPath, workingPath + QStringLiteral(".przeniesiona-20261201-1200")));
    // The note lies at a path derived from the database's own path. Its Server and Database values
    // come back in the message joined by a colon.
    QFile note(movedDatabaseNotePath(workingPath));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write("Server=192.168.1.10/3050\nDatabase=/srv/firebird/Veverad.fdb\nUser=GARVANTO\n");
    // Closing writes the buffered text out before the import looks for the note.
    note.close();
    recorder.clear();

    EXPECT_FALSE(service->importData(workingPath, archive));
    EXPECT_FALSE(QFileInfo::exists(workingPath));
    ASSERT_EQ(recorder.texts().size(), 1) << recorder.texts().join('|').toStdString();
    EXPECT_TRUE(recorder.texts().constFirst().startsWith(messageText(270)));
    EXPECT_TRUE(recorder.texts().constFirst().contains(
        QStringLiteral("192.168.1.10/3050:/srv/firebird/Veverad.fdb")))
        << recorder.texts().constFirst().toStdString();
    // Nothing was made in its place, not even a safety archive of nothing.
    EXPECT_TRUE(archivesIn(configuration->getDataFolder()).isEmpty());
}

namespace {

// The variable turns the child test on, and the prefix marks the line in which it reports its
// folders. The prefix is needed because GoogleTest prints lines of its own to the same output.
const char *const kStuckImportVariable = "GARVANTO_STUCK_IMPORT_CHILD";
const QByteArray kFoldersPrefix = "STUCK-IMPORT-FOLDERS ";

} // namespace

// The child's side of the next test: an import whose unzip never ends, until it is killed.
TEST_F(ExportImportTest, StuckImportChild)
{
    // In an ordinary run of all tests the unzip below would hold everything up for its 600
    // seconds, so the test skips itself.
    if (qEnvironmentVariableIsEmpty(kStuckImportVariable))
        GTEST_SKIP() << "run by AKilledImportsWorkingFolderIsRemovedAtTheNextStart only";
    const QString archive
        = writeZip(QStringLiteral("dane.zip"),
                   {{QStringLiteral("Veverad.fdb"), TempDataFolder::readFile(workingPath)}});
    // The safety archive's test passes; the import's unpacking hangs.
    fakeTool(QStringLiteral("unzip"), QStringLiteral("[ \"$1\" = -tqq ] && exit 0\nsleep 600"));
    // Printed before the import, since nothing can be reported once that hangs. std::endl flushes
    // the line, which would otherwise wait in the buffer when the output is a pipe.
    std::cout << kFoldersPrefix.constData() << folder.path().toStdString() << ' '
              << configuration->getDataFolder().toStdString() << std::endl;
    service->importData(workingPath, archive);
}

// An import killed while it unpacks leaves its working folder with the archive's files; the
// next start removes it, but not while the import that uses it still runs in another process.
TEST_F(ExportImportTest, AKilledImportsWorkingFolderIsRemovedAtTheNextStart)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kStuckImportVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    // A group of its own, so that the kill takes its unzip too.
    child.setChildProcessModifier([] { ::setpgid(0, 0); });
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ExportImportTest.StuckImportChild")});
    // The modifier runs before the child's program is started, so from here on the group exists
    // under the child's process id. The kill calls below pass that id negated, which sends the
    // signal to the whole group.
    ASSERT_TRUE(child.waitForStarted());
    QByteArray output;
    auto importFolders = [&](const QString &dataFolder) {
        return QDir(dataFolder)
            .entryList({QStringLiteral("import-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    };
    QString root;
    QString dataFolder;
    // Generous: the child starts the program's services and copies a database first, which a
    // machine busy with other tests can make slow.
    QDeadlineTimer deadline(300000);
    // The loop ends when the import's folder appears, when the child ends by itself, or after five
    // minutes. The output is collected in each round, as the line with the folders may come in
    // pieces.
    while (!deadline.hasExpired() && child.state() != QProcess::NotRunning) {
        child.waitForReadyRead(50);
        output += child.readAllStandardOutput();
        const qsizetype at = output.indexOf(kFoldersPrefix);
        // The line is used only once its newline has arrived, because a half-read line would give
        // a path cut short.
        if (at >= 0 && dataFolder.isEmpty() && output.indexOf('\n', at) > at) {
            // The root has no blank; the data folder may.
            const QByteArray line = output.mid(at + kFoldersPrefix.size()).split('\n').constFirst();
            // Cutting at the first blank turns "/tmp/a /tmp/b c" into the root /tmp/a and the data
            // folder /tmp/b c.
            const qsizetype blank = line.indexOf(' ');
            root = QString::fromUtf8(line.left(blank));
            dataFolder = QString::fromUtf8(line.mid(blank + 1));
        }
        if (!dataFolder.isEmpty() && !importFolders(dataFolder).isEmpty())
            break;
    }
    const bool stuck = !dataFolder.isEmpty() && importFolders(dataFolder).size() == 1;
    // The group has to be killed before the assertion, which leaves the test on failure. The
    // destructor of QProcess would end the child alone and leave its unzip sleeping.
    if (!stuck) {
        ::kill(-pid_t(child.processId()), SIGKILL);
        child.waitForFinished();
    }
    ASSERT_TRUE(stuck) << output.toStdString();

    // The child is still alive here, so the call may neither report nor remove anything.
    EXPECT_TRUE(removeAbandonedImportFolders(dataFolder).isEmpty());
    EXPECT_EQ(importFolders(dataFolder).size(), 1);

    ::kill(-pid_t(child.processId()), SIGKILL);
    // The folder counts as abandoned only when the process using it is gone. Without this wait the
    // next call could come too early and find the folder still in use.
    child.waitForFinished();
    const QStringList removed = removeAbandonedImportFolders(dataFolder);
    EXPECT_EQ(removed.size(), 1);
    EXPECT_TRUE(importFolders(dataFolder).isEmpty());
    // The child's own throwaway folder, which its kill left behind.
    if (root.startsWith(QDir::tempPath()))
        QDir(root).removeRecursively();
}
