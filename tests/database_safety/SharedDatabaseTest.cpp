#include "SafetyFixture.h"

#include "FirebirdServer.h"

#include <ArchivedSettings.h>
#include <DatabaseCleaner.h>
#include <ExportImport.h>
#include <ISettings.h>
#include <ServerMaintenance.h>
#include <Settings.h>
#include <ZipDirectory.h>

#include <Attachment.h>
#include <Statement.h>
#include <Transaction.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <functional>
#include <memory>

namespace {

const QString kLogin = QStringLiteral("GARVANTO");
const QString kLoginPassword = QStringLiteral("Sklep7Warsztat");

// What the tests compare before and after: every document, its items and the counter the
// next number comes from.
struct Figures
{
    int documents = 0;
    int counter = 0;
    // Documents that do not have exactly their two items.
    int incomplete = 0;
    qint64 itemGrosze = 0;
    QStringList customers;
    bool operator==(const Figures &) const = default;
    friend void PrintTo(const Figures &f, std::ostream *out)
    {
        *out << "{documents " << f.documents << ", counter " << f.counter << ", incomplete "
             << f.incomplete << ", grosze " << f.itemGrosze << ", customers "
             << f.customers.join(',').toStdString() << "}";
    }
};

QVariant single(fb::Attachment &db, fb::Transaction &tx, const QString &sql)
{
    fb::Statement select(db, tx, sql);
    auto cursor = select.openCursor();
    return cursor->fetch() ? cursor->value(0) : QVariant();
}

QStringList customersOf(const fb::ConnectionParams &params)
{
    QStringList names;
    withConnection(params, [&](fb::Attachment &db, fb::Transaction &tx) {
        fb::Statement select(db, tx, QStringLiteral("SELECT NAZWA FROM KONTRAHENCI ORDER BY NR"));
        auto cursor = select.openCursor();
        while (cursor->fetch())
            names << cursor->value(0).toString();
    });
    return names;
}

Figures figuresOf(const fb::ConnectionParams &params)
{
    Figures f;
    withConnection(params, [&](fb::Attachment &db, fb::Transaction &tx) {
        f.documents = single(db, tx, QStringLiteral("SELECT COUNT(*) FROM FAKTURY")).toInt();
        f.counter = single(db, tx, QStringLiteral("SELECT ID FROM NUMERACJE")).toInt();
        f.incomplete = single(db, tx,
                              QStringLiteral("SELECT COUNT(*) FROM FAKTURY F WHERE (SELECT "
                                             "COUNT(*) FROM POZYCJE P WHERE P.FAKTURA = F.ID) "
                                             "<> 2"))
                           .toInt();
        f.itemGrosze = single(db, tx,
                              QStringLiteral("SELECT CAST(COALESCE(SUM(KWOTA), 0) * 100 AS "
                                             "BIGINT) FROM POZYCJE"))
                           .toLongLong();
    });
    f.customers = customersOf(params);
    return f;
}

// One document as a workstation saves it: the counter moves, the header and its two items
// are written, all in one transaction. 100,10 + 23,02 = 123,12 zł, 12312 grosze a document.
const QByteArray kDocumentScript
    = "UPDATE NUMERACJE SET ID = ID + 1;\n"
      "INSERT INTO FAKTURY (ID) SELECT ID FROM NUMERACJE;\n"
      "INSERT INTO POZYCJE (FAKTURA, KWOTA) SELECT ID, 100.10 FROM NUMERACJE;\n"
      "INSERT INTO POZYCJE (FAKTURA, KWOTA) SELECT ID, 23.02 FROM NUMERACJE;\n"
      "COMMIT;\n";
constexpr qint64 kGroszePerDocument = 10010 + 2302;

// Another workstation: a Firebird client of its own (isql), logged in with the program's
// login, running the statements given and staying connected until it leaves.
class OtherWorkstation
{
public:
    OtherWorkstation(const fb::ConnectionParams &params, const QByteArray &statements)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ISC_USER"), params.user);
        environment.insert(QStringLiteral("ISC_PASSWORD"), params.password);
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral("isql-fb"),
                        {QStringLiteral("-q"), QStringLiteral("-role"), params.role,
                         params.server + QLatin1Char(':') + params.path});
        m_process.waitForStarted();
        m_process.write(statements);
        m_process.waitForBytesWritten();
    }
    ~OtherWorkstation() { leave(); }

    void leave()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(120000))
            m_process.kill();
        m_process.waitForFinished();
    }
    QString output() { return QString::fromLocal8Bit(m_process.readAll()); }

private:
    QProcess m_process;
};

// Waits for a condition on a busy machine, without a fixed pause.
bool waitFor(const std::function<bool()> &condition)
{
    QDeadlineTimer deadline(120000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

int attachmentsTo(const fb::ConnectionParams &params)
{
    int count = 0;
    withConnection(params, [&](fb::Attachment &db, fb::Transaction &tx) {
        count = single(db, tx,
                       QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE "
                                      "MON$SYSTEM_FLAG = 0 AND MON$ATTACHMENT_ID <> "
                                      "CURRENT_CONNECTION"))
                    .toInt();
    });
    return count;
}

QByteArray unzipEntry(const QString &archive, const QString &entry)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, entry});
    unzip.waitForFinished();
    return unzip.readAllStandardOutput();
}

// The database on a loopback Firebird server as the data of a firm is shared: the file
// belongs to the server's administrator, and the program's own login administers it by its
// role and may create databases (which restoring a backup over it needs).
class SharedDatabaseTest : public SafetyTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
        fb::ConnectionParams administrator;
        administrator.server = server.server();
        administrator.path = server.dataFolder() + QStringLiteral("Veverad.fdb");
        administrator.user = server.user();
        administrator.password = server.password();
        fb::Attachment attachment;
        attachment.create(administrator);
        {
            fb::Transaction ddl(attachment);
            ddl.start();
            for (const char *sql :
                 {"CREATE TABLE VERSION (VERSION INTEGER)",
                  "CREATE TABLE KONTRAHENCI (NR INTEGER, NAZWA VARCHAR(100))",
                  "CREATE TABLE FAKTURY (ID INTEGER)", "CREATE TABLE TOWARY (ID INTEGER)",
                  "CREATE TABLE SPRZEDAWCY (ID INTEGER)", "CREATE TABLE NUMERACJE (ID INTEGER)",
                  "CREATE TABLE POZYCJE (FAKTURA INTEGER, KWOTA NUMERIC(15,2))"})
                attachment.executeImmediate(ddl, QString::fromLatin1(sql));
            ddl.commit();
            fb::Transaction tx(attachment);
            tx.start();
            for (const char *sql :
                 {"INSERT INTO VERSION (VERSION) VALUES (207)",
                  "INSERT INTO NUMERACJE (ID) VALUES (0)",
                  "INSERT INTO KONTRAHENCI (NR, NAZWA) VALUES (1, 'Alfa')",
                  "INSERT INTO KONTRAHENCI (NR, NAZWA) VALUES (2, 'Beta')"})
                attachment.executeImmediate(tx, QString::fromLatin1(sql));
            tx.commit();
        }
        attachment.detach();
        ASSERT_TRUE(server.addLogin(kLogin, kLoginPassword, administrator.path))
            << server.error().toStdString();
        ASSERT_TRUE(server.allowCreatingDatabases(kLogin)) << server.error().toStdString();
        shared = administrator;
        shared.user = kLogin;
        shared.password = kLoginPassword;
        shared.role = QStringLiteral("RDB$ADMIN");
    }

    // Saves documents as another workstation would, and waits until it has left.
    void saveDocuments(int count)
    {
        OtherWorkstation station(shared, kDocumentScript.repeated(count));
        station.leave();
    }

    ReleasePtr<IExportImport> serviceOverServer()
    {
        auto service = createExportImport(configuration.get(), getLogging(), ini.get());
        service->setConnection(shared);
        return service;
    }

    // The settings a user made on the computer that shares the data.
    void makeSettings()
    {
        ini->setBool(QStringLiteral("Admin"), QStringLiteral("NettoPrzedRabatem"), true);
        ini->setBool(QStringLiteral("Komunikaty"), QStringLiteral("Komunikat5"), false);
        ini->setString(QStringLiteral("Wezwanie"), QStringLiteral("MemoWezwanie"),
                       QStringLiteral("Proszę o wpłatę w ciągu 7 dni."));
        ini->setString(QStringLiteral("Connection"), QStringLiteral("Server"), shared.server);
        ini->setString(QStringLiteral("Connection"), QStringLiteral("Database"), shared.path);
        ini->setString(QStringLiteral("Connection"), QStringLiteral("User"), kLogin);
        ini->setString(QStringLiteral("Connection"), QStringLiteral("Password"), kLoginPassword);
        auto settings = createSettings(configuration->getSettingsXmlPath());
        settings->set(QStringLiteral("TaxExemption"), true, QStringLiteral("art. 113 ust. 1"));
        settings->save();
    }

    FirebirdServer server;
    fb::ConnectionParams shared;
};

} // namespace

// Two workstations connected, one of them saving documents the whole time: the archive
// made through the server holds a consistent state (every document whole, the counter at
// the last one) and the settings, and restores on a fresh computer.
TEST_F(SharedDatabaseTest, ArchiveMadeWhileOthersWorkRestoresOnAFreshComputer)
{
    saveDocuments(3);
    makeSettings();
    OtherWorkstation idle(shared, "SELECT COUNT(*) FROM FAKTURY;\n");
    OtherWorkstation writer(shared, kDocumentScript.repeated(600));
    ASSERT_TRUE(waitFor([&] { return figuresOf(shared).counter >= 10; }));

    const QString archive = folder.filePath(QStringLiteral("out/dane.zip"));
    QDir().mkpath(folder.filePath(QStringLiteral("out")));
    EXPECT_TRUE(serviceOverServer()->exportData(shared.path, archive))
        << recorder.texts().join('|').toStdString();
    writer.leave();
    idle.leave();
    const Figures onServer = figuresOf(shared);

    const QString iniName = QFileInfo(configuration->getIniPath()).fileName();
    QString reason;
    const auto entries = readZipDirectory(archive, &reason);
    ASSERT_TRUE(entries) << reason.toStdString();
    QStringList names;
    for (const ZipEntry &entry : *entries)
        names << entry.name;
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Settings.xml"), QStringLiteral("Veverad.fbk"),
                                  iniName}));
    const QByteArray archivedIni = unzipEntry(archive, iniName);
    EXPECT_TRUE(archivedIni.contains("NettoPrzedRabatem"));
    EXPECT_FALSE(archivedIni.contains(kLoginPassword.toUtf8()));
    EXPECT_FALSE(archivedIni.contains("[Connection]"));

    // The fresh computer: an empty database of its own, its own connection, no settings.
    QFile::remove(configuration->getIniPath());
    QFile::remove(configuration->getSettingsXmlPath());
    QFile::remove(workingPath);
    createProgramDatabase(workingPath, {});
    ini->setString(QStringLiteral("Connection"), QStringLiteral("Server"),
                   QStringLiteral("localhost"));
    ini->setString(QStringLiteral("Connection"), QStringLiteral("Database"), workingPath);

    auto fresh = createExportImport(configuration.get(), getLogging(), ini.get());
    EXPECT_TRUE(fresh->importData(workingPath, archive)) << recorder.texts().join('|').toStdString();

    fb::ConnectionParams local;
    local.path = workingPath;
    const Figures restored = figuresOf(local);
    EXPECT_GE(restored.documents, 10);
    EXPECT_LE(restored.documents, onServer.documents);
    // The next number follows the last document the archive holds, and every document
    // came with both its items.
    EXPECT_EQ(restored.counter, restored.documents);
    EXPECT_EQ(restored.incomplete, 0);
    EXPECT_EQ(restored.itemGrosze, restored.documents * kGroszePerDocument);
    EXPECT_EQ(restored.customers, (QStringList{QStringLiteral("Alfa"), QStringLiteral("Beta")}));

    EXPECT_TRUE(ini->getBool(QStringLiteral("Admin"), QStringLiteral("NettoPrzedRabatem"), false));
    EXPECT_FALSE(ini->getBool(QStringLiteral("Komunikaty"), QStringLiteral("Komunikat5"), true));
    EXPECT_EQ(ini->getString(QStringLiteral("Wezwanie"), QStringLiteral("MemoWezwanie"), {}),
              QStringLiteral("Proszę o wpłatę w ciągu 7 dni."));
    EXPECT_EQ(ini->getString(QStringLiteral("Connection"), QStringLiteral("Server"), {}),
              QStringLiteral("localhost"));
    EXPECT_EQ(ini->getString(QStringLiteral("Connection"), QStringLiteral("Database"), {}),
              workingPath);
    EXPECT_FALSE(TempDataFolder::readFile(configuration->getIniPath())
                     .contains(kLoginPassword.toUtf8()));
    EXPECT_EQ(createSettings(configuration->getSettingsXmlPath())
                  ->get(QStringLiteral("TaxExemption")),
              std::make_pair(true, QStringLiteral("art. 113 ust. 1")));
}

// While another workstation is attached, the operations that need the database to
// themselves say who holds it and change nothing; once it has left they run.
TEST_F(SharedDatabaseTest, RestoreAndRepairWaitForTheOthers)
{
    saveDocuments(4);
    const Figures before = figuresOf(shared);
    // An archive of the database alone, as archives were made before.
    const QString older = folder.filePath(QStringLiteral("older.fdb"));
    createProgramDatabase(older, {QStringLiteral("Nowy")});
    const QString archive = writeZip(QStringLiteral("old.zip"),
                                     {{QStringLiteral("Veverad.fdb"),
                                       TempDataFolder::readFile(older)}});
    auto cleaner = createDatabaseCleaner(getLogging(), configuration.get());
    cleaner->setServerConnection(shared);

    {
        OtherWorkstation other(shared, "SELECT COUNT(*) FROM FAKTURY;\n");
        ASSERT_TRUE(waitFor([&] { return attachmentsTo(shared) >= 1; }));

        EXPECT_TRUE(serverdb::refuseWhileOthersAttached(shared));
        ASSERT_EQ(recorder.texts().size(), 1);
        const QString told = recorder.texts().constFirst();
        EXPECT_TRUE(told.contains(kLogin)) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("isql-fb"))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("Proszę poczekać"))) << told.toStdString();

        // Tried anyway (someone connected after the check): the server refuses, and the
        // database is as it was.
        recorder.clear();
        EXPECT_FALSE(serviceOverServer()->importData(shared.path, archive));
        EXPECT_FALSE(recorder.texts().isEmpty());
        EXPECT_FALSE(cleaner->repairDatabase(shared.server, shared.path));
        // The main window tells this with its failure message: who holds the database.
        EXPECT_TRUE(lastRepairFailure().contains(QStringLiteral("isql-fb")))
            << lastRepairFailure().toStdString();
        EXPECT_EQ(figuresOf(shared), before);
    }
    ASSERT_TRUE(waitFor([&] { return attachmentsTo(shared) == 0; }));
    EXPECT_FALSE(serverdb::refuseWhileOthersAttached(shared));

    recorder.clear();
    EXPECT_TRUE(cleaner->repairDatabase(shared.server, shared.path));
    EXPECT_EQ(figuresOf(shared), before);

    EXPECT_TRUE(serviceOverServer()->importData(shared.path, archive))
        << recorder.texts().join('|').toStdString();
    EXPECT_EQ(customersOf(shared), QStringList{QStringLiteral("Nowy")});
    EXPECT_TRUE(recorder.texts().isEmpty()) << recorder.texts().join('|').toStdString();
    // The import that ran kept the state before it as a safety archive; the refused one was
    // refused before it began.
    EXPECT_EQ(QDir(configuration->getDataFolder())
                  .entryList({QStringLiteral("dane_*.zip")}, QDir::Files)
                  .size(),
              1);
}

// The ini file travels without its connection section, and a restore keeps the restoring
// computer's.
TEST(ArchivedSettingsTest, ConnectionSectionStaysWithItsComputer)
{
    const QByteArray archived = "[Admin]\nNettoPrzedRabatem=1\n[connection]\nServer=stary\n"
                                "Password=tajne\n[Wezwanie]\nMemo=tekst\n";
    EXPECT_EQ(iniWithoutSection(archived, QStringLiteral("Connection")),
              QByteArray("[Admin]\nNettoPrzedRabatem=1\n[Wezwanie]\nMemo=tekst\n"));
    EXPECT_EQ(iniSection(archived, QStringLiteral("Connection")),
              QByteArray("[connection]\nServer=stary\nPassword=tajne\n"));
    EXPECT_EQ(iniSection("[Admin]\nA=1", QStringLiteral("Connection")), QByteArray());
}

// Replacing a database on the server drops it before creating the new one: with a login
// that may not create databases the server would drop it and then refuse the rest. The
// restore finds that out on a file of its own first, and the database stays.
TEST_F(SharedDatabaseTest, LoginThatMayNotCreateDatabasesLeavesTheDatabaseInPlace)
{
    saveDocuments(2);
    const Figures before = figuresOf(shared);
    const QString older = folder.filePath(QStringLiteral("older.fdb"));
    createProgramDatabase(older, {QStringLiteral("Nowy")});
    fb::ConnectionParams limited = shared;
    limited.user = QStringLiteral("KSIEGOWA");
    limited.password = QStringLiteral("Ksiegi2026");
    ASSERT_TRUE(server.addLogin(limited.user, limited.password, shared.path))
        << server.error().toStdString();

    auto service = createExportImport(configuration.get(), getLogging(), ini.get());
    service->setConnection(limited);
    EXPECT_FALSE(service->importData(shared.path, older));
    EXPECT_EQ(figuresOf(shared), before);
    ASSERT_FALSE(recorder.texts().isEmpty());
    EXPECT_TRUE(recorder.texts().constLast().contains(QStringLiteral("prawa tworzenia baz")))
        << recorder.texts().join('|').toStdString();
}

// An archive whose backup of the server's database was cut short or damaged: the user reads
// what that means, in Polish, and never the tool's prompt or its lines; the database stays.
TEST_F(SharedDatabaseTest, ADamagedBackupInTheArchiveIsToldInPolish)
{
    const Figures before = figuresOf(shared);
    const QString backupFile = folder.filePath(QStringLiteral("whole.fbk"));
    QString reason;
    ASSERT_TRUE(serverdb::backup(shared, backupFile, &reason)) << reason.toStdString();
    const QByteArray whole = TempDataFolder::readFile(backupFile);
    QByteArray damaged = whole;
    for (qsizetype i = damaged.size() / 3; i < damaged.size() / 3 + 64; ++i)
        damaged[i] = char(0x5a);
    const QString entry = QFileInfo(configuration->getDatabaseFileName()).completeBaseName()
                          + QStringLiteral(".fbk");
    for (const auto &[name, content] :
         {std::pair{"cut short", whole.left(whole.size() / 2)}, std::pair{"damaged", damaged}}) {
        SCOPED_TRACE(name);
        const QString archive
            = writeZip(QStringLiteral("%1.zip").arg(QString::fromLatin1(name).remove(' ')),
                       {{entry, content}});
        recorder.clear();
        EXPECT_FALSE(serviceOverServer()->importData(shared.path, archive));
        const QString told = recorder.texts().join(QLatin1Char('|'));
        EXPECT_TRUE(told.contains(QStringLiteral("ucięta albo uszkodzona"))) << told.toStdString();
        for (const char *toolWords : {"Press return", "gbak", "attribute"})
            EXPECT_FALSE(told.contains(QLatin1String(toolWords))) << told.toStdString();
        EXPECT_EQ(figuresOf(shared), before);
    }
}

// A repair has the upgrade replayed on the repaired database: the version is set to 0 in the
// rebuilt copy only, so the database the workstations use keeps its version at every step
// until it is replaced (a start meanwhile replays nothing on it).
TEST_F(SharedDatabaseTest, RepairResetsTheVersionOnlyInWhatReplacesTheDatabase)
{
    const Figures before = figuresOf(shared);
    auto versionOnServer = [&] {
        int version = -1;
        withConnection(shared, [&](fb::Attachment &db, fb::Transaction &tx) {
            version = single(db, tx, QStringLiteral("SELECT VERSION FROM VERSION")).toInt();
        });
        return version;
    };
    auto cleaner = createDatabaseCleaner(getLogging(), configuration.get());
    cleaner->setServerConnection(shared);
    cleaner->setResetVersionOnRebuild(true);
    QStringList seen;
    const auto previous = serverdb::setReplacementStepObserver([&](const QString &step) {
        if (step == QLatin1String("mark") || step == QLatin1String("trial")
            || step == QLatin1String("last-check"))
            seen << QStringLiteral("%1 %2").arg(step).arg(versionOnServer());
    });
    const bool repaired = cleaner->repairDatabase(shared.server, shared.path);
    serverdb::setReplacementStepObserver(previous);
    ASSERT_TRUE(repaired) << lastRepairFailure().toStdString();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("mark 207"), QStringLiteral("trial 207"),
                                 QStringLiteral("last-check 207")}));
    EXPECT_EQ(versionOnServer(), 0);
    Figures after = figuresOf(shared);
    EXPECT_EQ(after, before);
}
