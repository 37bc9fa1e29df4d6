#include "DocumentsDbFixture.h"
#include "TestDocuments.h"
#include "TestPaths.h"

#include <DataAccess.h>
#include <FirebirdServer.h>
#include <IniFile.h>
#include <Numeration.h>
#include <ShippedDatabases.h>
#include <StartupError.h>
#include <Statement.h>
#include <TFormDatabaseLogin.h>
#include <Transaction.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>

#include <gtest/gtest.h>

// How a firm shares one computer's data: the project's script puts the database on the
// Firebird server with a login for the program, and every workstation, the computer holding
// the file included, connects through the connection window with that login. The script
// runs here against the test's own server with the system left alone (package, service and
// firebird.conf steps are skipped; they need root and the system's server).

namespace {

const QString kLogin = QStringLiteral("GARVANTO");
const QString kPassword = QStringLiteral("Sprzeglo i 2 klocki");

struct ScriptRun
{
    int exitCode = -1;
    QString output;
};

class SharedDatabase : public DocumentsDbTest
{
protected:
    void SetUp() override
    {
        DocumentsDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
        // The administrator's password as Debian keeps it for its server.
        sysdbaFile = folder.writeFile(
            QStringLiteral("SYSDBA.password"),
            QStringLiteral("# Password for firebird SYSDBA user\nISC_USER=sysdba\n"
                           "ISC_PASSWORD=\"%1\"\n")
                .arg(server.password())
                .toUtf8());
        QFile::setPermissions(sysdbaFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        serverPath = server.dataFolder() + QStringLiteral("Veverad.fdb");
    }

    // Runs the script on `database` with what the user types on its standard input; the
    // administrator's password is read from `administratorFile` (sysdbaFile when empty).
    ScriptRun share(const QString &database, const QString &typed,
                    const QString &administratorFile = QString())
    {
        QProcess script;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("SHARE_DB_NO_SYSTEM"), QStringLiteral("1"));
        environment.insert(QStringLiteral("SHARE_DB_DATA_DIR"), server.dataFolder());
        environment.insert(QStringLiteral("SHARE_DB_SERVER"), server.server());
        environment.insert(QStringLiteral("SHARE_DB_SYSDBA_FILE"),
                           administratorFile.isEmpty() ? sysdbaFile : administratorFile);
        environment.remove(QStringLiteral("ISC_USER"));
        environment.remove(QStringLiteral("ISC_PASSWORD"));
        script.setProcessEnvironment(environment);
        script.setProcessChannelMode(QProcess::MergedChannels);
        script.start(QStringLiteral("bash"),
                     {QStringLiteral(GARVANTO_SOURCE_DIR "/scripts/share_database.sh"), database});
        script.write(typed.toUtf8());
        script.closeWriteChannel();
        ScriptRun run;
        if (!script.waitForFinished(120000)) {
            script.kill();
            script.waitForFinished();
        }
        run.output = QString::fromUtf8(script.readAll());
        if (script.exitStatus() == QProcess::NormalExit)
            run.exitCode = script.exitCode();
        return run;
    }

    // Fills the window's fields as the user would, each one shown and open, and connects.
    static void connectThroughWindow(TFormDatabaseLogin &window, const QString &host,
                                     const QString &path)
    {
        window.show();
        const std::pair<const char *, QString> typed[] = {
            {"Server", host}, {"Database", path}, {"User", kLogin}, {"Password", kPassword}};
        for (const auto &[name, text] : typed) {
            auto *field = window.findChild<QLineEdit *>(QLatin1String(name));
            ASSERT_TRUE(field && field->isVisible() && field->isEnabled()) << name;
            field->setText(text);
        }
        window.findChild<QAbstractButton *>(QStringLiteral("btnPolacz"))->click();
    }

    // Saves a sale of one T1 under the issuer's numbering; the number it was stored under.
    QString saveInvoice(const QString &tag)
    {
        DataAccessI::reopenTable(18);
        Numeration scheme;
        if (!scheme.load(QStringLiteral("standard")))
            return QStringLiteral("<no scheme>");
        DocumentTypes kind(0);
        const QString proposal = scheme.numberForDate(kind, QDate(2026, 3, 15), QStringLiteral("K1"),
                                                      QStringLiteral("V1"));
        std::unique_ptr<TestInvoice, ReleaseDeleter> invoice(
            makeInvoice(proposal, 0, {{"T1", "x", 1, 10, "23"}}));
        invoice->getItems()->first()->setName(tag);
        invoice->getHeader().setIssueDate(QDate(2026, 3, 15));
        invoice->getHeader().setOrderReference(tag);
        invoice->setNumberedByScheme(true);
        if (!invoice->save(true))
            return QStringLiteral("<not saved> ") + messages.texts().join(u'\n');
        return invoice->getNumber();
    }

    // One value as any workstation logged in with the program's login sees it now.
    QString read(const QString &sql) const
    {
        fb::Attachment other;
        other.attach(TFormDatabase::serverLoginParams(server.server(), serverPath, kLogin,
                                                      kPassword));
        fb::Transaction tx(other, fb::TransactionOptions::readCommitted(true));
        tx.start();
        QString value = QStringLiteral("<none>");
        {
            fb::Statement statement(other, tx, sql);
            auto cursor = statement.openCursor();
            if (cursor->fetch())
                value = cursor->value(0).toString().trimmed();
        }
        tx.commit();
        other.detach();
        return value;
    }

    FirebirdServer server;
    QString sysdbaFile;
    QString serverPath;
};

} // namespace

TEST_F(SharedDatabase, TwoWorkstationsConnectThroughTheWindowWithTheScriptsLoginAndEachSaves)
{
    const QString localPath = configuration->getDatabasePath();
    // The program is closed while its database is moved.
    module.reset();
    const ScriptRun run = share(localPath, kPassword + u'\n' + kPassword + u'\n');
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();

    // It says exactly what to type, and never a password.
    const QStringList told = {QStringLiteral("Host:         ") + server.server(),
                              QStringLiteral("Baza danych:  ") + serverPath,
                              QStringLiteral("Użytkownik:   ") + kLogin};
    for (const QString &line : told)
        EXPECT_TRUE(run.output.contains(line)) << line.toStdString() << "\n" << run.output.toStdString();
    EXPECT_FALSE(run.output.contains(kPassword));
    EXPECT_FALSE(run.output.contains(server.password()));
    // The database is on the server; the original is kept aside, so that "localhost" finds
    // no stale copy to work in.
    EXPECT_TRUE(QFileInfo(serverPath).isFile());
    EXPECT_FALSE(QFileInfo::exists(localPath));
    const QStringList aside = QDir(QFileInfo(localPath).absolutePath())
                                  .entryList({QStringLiteral("Veverad.fdb.przeniesiona-*")});
    EXPECT_EQ(aside.size(), 1) << aside.join(u',').toStdString();

    // This computer: the program finds no file here and opens the window by itself; the user
    // types the server, the path and the login the script printed.
    int windows = 0;
    setDatabaseLoginHook([&](TFormDatabase *, IConfiguration *shownFor, IIniFile *store, bool) {
        ++windows;
        TFormDatabaseLogin window(nullptr, shownFor, store);
        connectThroughWindow(window, server.server(), serverPath);
        EXPECT_FALSE(window.isVisible()) << messages.texts().join(u'\n').toStdString();
    });
    module = std::make_unique<TFormDatabase>();
    module->setServices(configuration.get(), ini.get(), &logger);
    ASSERT_TRUE(connectDatabaseFromIni()) << messages.texts().join(u'\n').toStdString();
    setDatabaseLoginHook(nullptr);
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(saveInvoice(QStringLiteral("A1")), QStringLiteral("1/03/2026"));
    module.reset();

    // Another computer, with its own data folder, settings and an empty database of its own:
    // the user opens the window and connects it to the shared database.
    {
        TempDataFolder otherComputer;
        ReleasePtr<IConfiguration> otherConfiguration = createConfiguration(
            1, QStringLiteral("2026.08"), QStringLiteral(GARVANTO_PROGRAM_DIR "/garvanto"));
        ReleasePtr<IIniFile> otherIni = createIniFile(otherConfiguration->getIniPath(), &logger);
        ASSERT_TRUE(installShippedDatabases(otherConfiguration.get()).isEmpty());
        module = std::make_unique<TFormDatabase>();
        module->setServices(otherConfiguration.get(), otherIni.get(), &logger);
        ASSERT_TRUE(connectDatabaseFromIni());
        {
            TFormDatabaseLogin window(nullptr, otherConfiguration.get(), otherIni.get());
            connectThroughWindow(window, server.server(), serverPath);
            EXPECT_FALSE(window.isVisible()) << messages.texts().join(u'\n').toStdString();
        }
        EXPECT_EQ(saveInvoice(QStringLiteral("B1")), QStringLiteral("2/03/2026"));
        // The login is kept in the settings for this user's eyes only.
        EXPECT_EQ(QFileInfo(otherConfiguration->getIniPath()).permissions()
                      & (QFileDevice::ReadGroup | QFileDevice::WriteGroup
                         | QFileDevice::ReadOther | QFileDevice::WriteOther),
                  QFileDevice::Permissions());
        module.reset();
    }

    // Both invoices are on the server, each under its own number; the stock of T1 went down by
    // one for each: 100 - 1 - 1 = 98.
    EXPECT_EQ(read(QStringLiteral("SELECT LIST(NR_FAKTURY, ',') FROM (SELECT NR_FAKTURY FROM "
                                  "FAKTURY ORDER BY ZAMOWIENIE)")),
              QStringLiteral("1/03/2026,2/03/2026"));
    EXPECT_EQ(read(QStringLiteral("SELECT CAST(MAGAZYN AS INTEGER) FROM TOWARY WHERE IDENT = 'T1'")),
              QStringLiteral("98"));
    for (const QStringList *lines : {&logger.errors, &logger.debugs})
        for (const QString &line : *lines)
            EXPECT_FALSE(line.contains(kPassword)) << line.toStdString();

    // Restoring an archive and repairing create a database on the server: the script's login
    // may do so.
    fb::Attachment created;
    const QString probe = server.dataFolder() + QStringLiteral("probe.fdb");
    EXPECT_NO_THROW(created.create(
        TFormDatabase::serverLoginParams(server.server(), probe, kLogin, kPassword)));
    if (created.isAttached())
        created.detach();
    EXPECT_TRUE(QFileInfo::exists(probe));
}

// What the script refuses leaves the user's database where it was and the server's folder as
// it was; a copy made before the refusal is taken away again.
TEST_F(SharedDatabase, ScriptRefusalsChangeNothing)
{
    const QString localPath = configuration->getDatabasePath();
    module.reset();
    const QByteArray original = TempDataFolder::readFile(localPath);
    const QString typedTwice = kPassword + u'\n' + kPassword + u'\n';
    const QString wrongAdministrator = folder.writeFile(
        QStringLiteral("wrong.password"), QByteArrayLiteral("ISC_PASSWORD=\"nie-to\"\n"));
    const struct
    {
        const char *what;
        QString typed;
        QString administratorFile;
        bool serverHoldsOne;
        QString said;
    } cases[] = {
        {"passwords differ", kPassword + QStringLiteral("\ninne\n"), sysdbaFile, false,
         QStringLiteral("hasła się różnią")},
        {"empty password", QStringLiteral("\n\n"), sysdbaFile, false,
         QStringLiteral("hasło nie może być puste")},
        {"quote in the password", QStringLiteral("a'b\na'b\n"), sysdbaFile, false,
         QStringLiteral("apostrofu")},
        {"administrator password wrong", typedTwice, wrongAdministrator, false,
         QStringLiteral("nie udało się utworzyć użytkownika")},
        {"server holds a database of the name", typedTwice, sysdbaFile, true,
         QStringLiteral("nic nie zmieniono")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(serverPath);
        if (c.serverHoldsOne) {
            ASSERT_TRUE(QFile::copy(QStringLiteral(GARVANTO_PROGRAM_DIR "/db/Veverad.fdb"),
                                    serverPath));
        }
        const QByteArray onServer = c.serverHoldsOne ? TempDataFolder::readFile(serverPath)
                                                     : QByteArray();
        const ScriptRun run = share(localPath, c.typed, c.administratorFile);

        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(run.output.contains(c.said)) << run.output.toStdString();
        EXPECT_EQ(TempDataFolder::readFile(localPath), original);
        EXPECT_EQ(QFileInfo::exists(serverPath), c.serverHoldsOne);
        if (c.serverHoldsOne)
            EXPECT_EQ(TempDataFolder::readFile(serverPath), onServer);
        EXPECT_EQ(QDir(server.dataFolder()).entryList(QDir::Files).size(), c.serverHoldsOne ? 1 : 0);
    }
}
