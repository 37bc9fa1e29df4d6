#include "DataModuleFixture.h"

#include <FirebirdServer.h>

#include <Attachment.h>
#include <AttachmentUpgradeContext.h>
#include <ConnectionLoss.h>
#include <SchemaUpgrade.h>
#include <DataAccess.h>
#include <IniFile.h>
#include <MessageCatalogue.h>
#include <ServerMaintenance.h>
#include <StartupError.h>
#include <TableIndex.h>
#include <Statement.h>
#include <Transaction.h>

#include <QElapsedTimer>

#include <functional>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <gtest/gtest.h>

namespace {

constexpr int Kontrahenci = 16;

} // namespace

// The working database on a Firebird server shared by several workstations: the data module
// reaches it as "host/port:path" through the ini settings, over a real server the test
// starts on loopback.
class ServerDatabaseTest : public DataModuleTest
{
protected:
    void SetUp() override
    {
        DataModuleTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
        serverPath = server.dataFolder() + QStringLiteral("Veverad.fdb");
        ASSERT_TRUE(QFile::copy(configuration->getDatabasePath(), serverPath));
        QFile::setPermissions(serverPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The local copy is gone: whatever the module reads must come through the server.
        ASSERT_TRUE(QFile::remove(configuration->getDatabasePath()));
        const QString section = QStringLiteral("Connection");
        ini->setString(section, QStringLiteral("Server"), server.server());
        ini->setString(section, QStringLiteral("Database"), serverPath);
        // The program's own login, not the server's administrator.
        ASSERT_TRUE(server.addLogin(kLogin, kPassword, serverPath)) << server.error().toStdString();
        ini->setString(section, QStringLiteral("User"), kLogin);
        ini->setString(section, QStringLiteral("Password"), kPassword);
        connectOk();
    }

    fb::ConnectionParams otherWorkstation() const
    {
        return TFormDatabase::serverLoginParams(server.server(), serverPath, kLogin, kPassword);
    }

    const QString kLogin = QStringLiteral("GARVANTO");
    const QString kPassword = QStringLiteral("Warsztat 2026 haslo");

    // Reads one value as another workstation sees it now (committed data only).
    QString readElsewhere(const QString &sql)
    {
        fb::Attachment other;
        other.attach(otherWorkstation());
        fb::Transaction tx(other, fb::TransactionOptions::readCommitted(true));
        tx.start();
        QString value = QStringLiteral("<none>");
        {
            fb::Statement statement(other, tx, sql);
            auto cursor = statement.openCursor();
            if (cursor->fetch())
                value = cursor->value(0).toString();
        }
        tx.commit();
        other.detach();
        return value;
    }

    void addParty(const QString &ident, const QString &firm)
    {
        auto table = DataAccessI::openTableAccess(Kontrahenci, false);
        table->append();
        table->setString(QStringLiteral("IDENT"), ident);
        table->setString(QStringLiteral("FIRMA"), firm);
        table->post();
    }

    FirebirdServer server;
    QString serverPath;
    int saves = 0;
};

TEST_F(ServerDatabaseTest, DataAccessWorksThroughTheServer)
{
    EXPECT_EQ(DataAccessI::getServerName(), server.server());
    // Logged in as the program's login, with the database administrator's rights that the
    // upgrade and every table need.
    EXPECT_EQ(scalar(QStringLiteral("SELECT TRIM(CURRENT_USER) || ' ' || TRIM(CURRENT_ROLE) "
                                    "FROM RDB$DATABASE")),
              QStringLiteral("GARVANTO RDB$ADMIN"));
    EXPECT_EQ(module->connection(0).databaseName(),
              server.server() + QLatin1Char(':') + serverPath);
    EXPECT_EQ(DataAccessI::readSchemaVersion(), 207);

    for (const char *ident : {"S1", "S2", "S3"})
        addParty(QString::fromLatin1(ident), QStringLiteral("Firma ") + QString::fromLatin1(ident));
    DataAccessI::commitDatabase(0);
    EXPECT_EQ(readElsewhere(QStringLiteral("SELECT COUNT(*) FROM KONTRAHENCI WHERE IDENT "
                                           "STARTING WITH 'S'")),
              QStringLiteral("3"));

    EXPECT_TRUE(
        DataAccessI::locateInTable(Kontrahenci, QStringLiteral("IDENT"), QStringLiteral("S2"), 0));
    auto table = DataAccessI::openTableAccess(Kontrahenci, false);
    EXPECT_EQ(table->getString(QStringLiteral("FIRMA")), QStringLiteral("Firma S2"));
    table->edit();
    table->setString(QStringLiteral("FIRMA"), QStringLiteral("Zażółć gęślą"));
    table->post();
    DataAccessI::commitDatabase(0);
    EXPECT_EQ(readElsewhere(QStringLiteral("SELECT FIRMA FROM KONTRAHENCI WHERE IDENT = 'S2'")),
              QStringLiteral("Zażółć gęślą"));

    EXPECT_TRUE(DataAccessI::useDynamic(
        QStringLiteral("UPDATE KONTRAHENCI SET FIRMA = :FIRMA WHERE IDENT = :IDENT"), false, true,
        {{QStringLiteral("FIRMA"), QStringLiteral("Zmieniona")},
         {QStringLiteral("IDENT"), QStringLiteral("S3")}}));
    DataAccessI::commitDatabase(0);
    EXPECT_TRUE(DataAccessI::exists(QStringLiteral("SELECT 1 FROM KONTRAHENCI WHERE FIRMA = :F"),
                                    {{QStringLiteral("F"), QStringLiteral("Zmieniona")}}));
    EXPECT_EQ(DataAccessI::countRows(
                  QStringLiteral("SELECT IDENT FROM KONTRAHENCI WHERE IDENT STARTING WITH 'S'")),
              3);
    auto query = DataAccessI::openQueryAccess(
        TableIndexes::StaticQuery,
        QStringLiteral("SELECT IDENT, FIRMA FROM KONTRAHENCI WHERE IDENT "
                       "STARTING WITH 'S' ORDER BY IDENT"),
        true);
    ASSERT_TRUE(query);
    QStringList seen;
    for (query->first(); !query->eof(); query->next())
        seen << query->getString(QStringLiteral("FIRMA"));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Firma S1"), QStringLiteral("Zażółć gęślą"),
                                 QStringLiteral("Zmieniona")}));
    query.reset();

    table = DataAccessI::openTableAccess(Kontrahenci, false);
    ASSERT_TRUE(
        DataAccessI::locateInTable(Kontrahenci, QStringLiteral("IDENT"), QStringLiteral("S1"), 0));
    table->deleteRecord();
    DataAccessI::commitDatabase(0);
    EXPECT_EQ(readElsewhere(QStringLiteral("SELECT COUNT(*) FROM KONTRAHENCI WHERE IDENT = 'S1'")),
              QStringLiteral("0"));
    EXPECT_TRUE(logger.errors.isEmpty()) << logger.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(messages.texts().isEmpty());
}

// The server goes away under a running program (restarted by its administrator, or
// crashed): once it is back, connecting again must work without restarting the program,
// although the old connection can no longer be closed politely.
TEST_F(ServerDatabaseTest, ConnectsAgainAfterTheServerWasLost)
{
    for (const bool crash : {false, true}) {
        SCOPED_TRACE(crash ? "crashed" : "stopped");
        if (crash)
            server.kill();
        else
            server.stop();
        ASSERT_TRUE(server.start()) << server.error().toStdString();

        ASSERT_TRUE(module->connect(server.server(), serverPath))
            << logger.errors.join(QLatin1Char('\n')).toStdString()
            << messages.texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(DataAccessI::readSchemaVersion(), 207);
        const QString ident = crash ? QStringLiteral("K2") : QStringLiteral("K1");
        addParty(ident, QStringLiteral("Po przerwie"));
        DataAccessI::commitDatabase(0);
        EXPECT_EQ(readElsewhere(QStringLiteral("SELECT FIRMA FROM KONTRAHENCI WHERE IDENT = '")
                                + ident + QLatin1Char('\'')),
                  QStringLiteral("Po przerwie"));
    }
}

// Two workstations change one customer: the later save must not silently overwrite what
// the other committed after this one read the row, and a row the other holds changed but
// uncommitted is waited for only as long as the lock time-out.
TEST_F(ServerDatabaseTest, TwoWorkstationsOnOneRow)
{
    addParty(QStringLiteral("W1"), QStringLiteral("Pierwsza"));
    DataAccessI::commitDatabase(0);
    ASSERT_TRUE(
        DataAccessI::locateInTable(Kontrahenci, QStringLiteral("IDENT"), QStringLiteral("W1"), 0));
    auto table = DataAccessI::openTableAccess(Kontrahenci, false);
    ASSERT_EQ(table->getString(QStringLiteral("FIRMA")), QStringLiteral("Pierwsza"));

    fb::Attachment other;
    other.attach(otherWorkstation());
    {
        fb::Transaction tx(other, fb::TransactionOptions::readCommitted(false));
        tx.start();
        fb::Statement(other, tx,
                      QStringLiteral("UPDATE KONTRAHENCI SET FIRMA = 'Druga' WHERE IDENT = 'W1'"))
            .execute();
        tx.commit();
    }

    table->edit();
    table->setString(QStringLiteral("FIRMA"), QStringLiteral("Trzecia"));
    table->post();
    // Refused with the save-failure message; the typed value stays in the row being edited.
    EXPECT_TRUE(table->isEditing());
    EXPECT_EQ(messages.texts().size(), 1);
    EXPECT_FALSE(logger.errors.isEmpty());
    module->getTable(TableIndex(Kontrahenci))->cancel();
    table->refresh();
    DataAccessI::commitDatabase(0);
    EXPECT_EQ(readElsewhere(QStringLiteral("SELECT FIRMA FROM KONTRAHENCI WHERE IDENT = 'W1'")),
              QStringLiteral("Druga"));

    // A column nobody else changed is still written.
    ASSERT_TRUE(
        DataAccessI::locateInTable(Kontrahenci, QStringLiteral("IDENT"), QStringLiteral("W1"), 0));
    table = DataAccessI::openTableAccess(Kontrahenci, false);
    table->edit();
    table->setString(QStringLiteral("MIEJSCOWOSC"), QStringLiteral("Kraków"));
    table->post();
    DataAccessI::commitDatabase(0);
    EXPECT_EQ(readElsewhere(QStringLiteral("SELECT FIRMA || ' ' || MIEJSCOWOSC FROM KONTRAHENCI "
                                           "WHERE IDENT = 'W1'")),
              QStringLiteral("Druga Kraków"));

    fb::Transaction holding(other, fb::TransactionOptions::readCommitted(false));
    holding.start();
    fb::Statement(other, holding,
                  QStringLiteral("UPDATE KONTRAHENCI SET FIRMA = 'Czwarta' WHERE IDENT = 'W1'"))
        .execute();
    QElapsedTimer waited;
    waited.start();
    logger.errors.clear();
    EXPECT_FALSE(DataAccessI::useDynamic(
        QStringLiteral("UPDATE KONTRAHENCI SET FIRMA = 'Piąta' WHERE IDENT = 'W1'"), false, true,
        {}));
    EXPECT_LT(waited.elapsed(), 30000);
    EXPECT_FALSE(logger.errors.isEmpty());
    holding.rollback();
    other.detach();
}

// A server connection whose settings hold no password asks for the login in the window
// instead of trying the server's administrator with a password anyone may know; until the
// login is given nothing is connected, and the reason says where to give it.
// A workstation killed while it replaced the shared database (a restore or a repair) left
// the trial copy, and the marker when the replacement had begun. The next start finishes
// the replacement from the trial when the marker says the database may be half written,
// and drops the trial when the database was never touched; it says which, and opens a
// whole database.
TEST_F(ServerDatabaseTest, AStartFinishesOrUndoesAReplacementCutShortAndSaysSo)
{
    struct Case
    {
        bool replacing;
        int message;
        QString firm;
    };
    // A restore needs the right to create databases; the marker is made with it.
    ASSERT_TRUE(server.allowCreatingDatabases(kLogin)) << server.error().toStdString();
    for (const Case &c : {Case{true, 241, QStringLiteral("Z archiwum")},
                          Case{false, 240, QStringLiteral("Firma S2")}}) {
        SCOPED_TRACE(c.replacing ? "replacing" : "trial only");
        addParty(QStringLiteral("S2"), QStringLiteral("Firma S2"));
        DataAccessI::commitDatabase(0);
        module->disconnectDatabase(true);
        const QString trial = serverdb::trialPath(serverPath);
        const QString marker = serverdb::markerPath(serverPath);
        ASSERT_TRUE(QFile::copy(serverPath, trial));
        fb::ConnectionParams side = otherWorkstation();
        side.path = trial;
        {
            fb::Attachment db;
            db.attach(side);
            fb::Transaction tx(db);
            tx.start();
            db.executeImmediate(tx, QStringLiteral("UPDATE KONTRAHENCI SET FIRMA = 'Z archiwum' "
                                                   "WHERE IDENT = 'S2'"));
            tx.commit();
            db.detach();
        }
        if (c.replacing) {
            side.path = marker;
            fb::Attachment db;
            db.create(side);
            db.detach();
            // What a gbak killed while it replaced the database may leave: a file of zeros.
            QFile file(serverPath);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray(819200, '\0'));
            file.close();
        }
        messages.clear();

        ASSERT_TRUE(module->connect(server.server(), serverPath))
            << logger.errors.join(QLatin1Char('\n')).toStdString()
            << messages.texts().join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(messages.texts().size(), 1) << messages.texts().join('|').toStdString();
        EXPECT_TRUE(messages.texts().constFirst().startsWith(
            getMessageInformation(c.message, QString()).second))
            << messages.texts().constFirst().toStdString();
        EXPECT_EQ(readElsewhere(QStringLiteral("SELECT FIRMA FROM KONTRAHENCI WHERE IDENT = 'S2'")),
                  c.firm);
        EXPECT_FALSE(QFileInfo::exists(trial));
        EXPECT_FALSE(QFileInfo::exists(marker));
        EXPECT_TRUE(DataAccessI::useDynamic(
            QStringLiteral("DELETE FROM KONTRAHENCI WHERE IDENT = 'S2'"), false, true));
        DataAccessI::commitDatabase(0);
    }
}

TEST_F(ServerDatabaseTest, NoStoredPasswordAsksForTheLoginInsteadOfTryingABuiltInOne)
{
    module->disconnectDatabase(true);
    ini->removeValue(QStringLiteral("Connection"), QStringLiteral("Password"));
    int shown = 0;
    setDatabaseLoginHook([&](TFormDatabase *, IConfiguration *, IIniFile *, bool) { ++shown; });

    EXPECT_FALSE(connectDatabaseFromIni());
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(module->isConnected());
    EXPECT_EQ(startupErrorLevel(), 3);
    EXPECT_TRUE(startupErrorCause().contains(QStringLiteral("nie podano użytkownika i hasła")))
        << startupErrorCause().toStdString();

    // The login given in the window is what the next connect uses.
    setDatabaseLoginHook([&](TFormDatabase *, IConfiguration *, IIniFile *store, bool) {
        store->setString(QStringLiteral("Connection"), QStringLiteral("Password"), kPassword);
    });
    EXPECT_TRUE(connectDatabaseFromIni()) << startupErrorCause().toStdString();
    EXPECT_EQ(DataAccessI::readSchemaVersion(), 207);
}

// A stored login the server refuses, met at start-up: told as the login it is (not as a
// missing server service or a missing file), and the password is not written to the log.
TEST_F(ServerDatabaseTest, ARefusedStoredLoginIsToldAsSuch)
{
    module->disconnectDatabase(true);
    const QString wrong = QStringLiteral("stare haslo 2025");
    ini->setString(QStringLiteral("Connection"), QStringLiteral("Password"), wrong);

    EXPECT_FALSE(connectDatabaseFromIni());
    EXPECT_EQ(startupErrorLevel(), 3);
    EXPECT_TRUE(startupErrorCause().contains(
        QStringLiteral("nie przyjął użytkownika \u201EGARVANTO\u201D z podanym hasłem")))
        << startupErrorCause().toStdString();
    for (const QStringList *lines : {&logger.errors, &logger.debugs})
        for (const QString &line : *lines)
            EXPECT_FALSE(line.contains(wrong)) << line.toStdString();
}

// Two workstations starting on one database: while one holds the upgrade's lock, the other's
// upgrade waits (told again and again, so its window stays painted), and goes on once the
// lock is free, reading the version the first one left.
TEST_F(ServerDatabaseTest, AnUpgradeWaitsWhileAnotherWorkstationHoldsItsLock)
{
    fb::Attachment first;
    fb::Attachment second;
    AttachmentUpgradeContext upgrading(first, &logger, otherWorkstation());
    AttachmentUpgradeContext starting(second, &logger, otherWorkstation());
    QString message;
    ASSERT_EQ(upgrading.takeUpgradeLock(message), UpgradeLockState::Taken)
        << message.toStdString();
    EXPECT_EQ(starting.takeUpgradeLock(message), UpgradeLockState::Busy) << message.toStdString();

    int waits = 0;
    const UpgradeWait previous = setUpgradeWait([&](const auto &) {
        if (++waits == 3)
            upgrading.releaseUpgradeLock();
        return true;
    });
    const std::vector<UpgradeStep> noSteps;
    const bool upgraded = updateDatabase(starting, &logger, 1, ini.get(), &noSteps);
    setUpgradeWait(previous);

    EXPECT_TRUE(upgraded) << logger.errors.join(u'\n').toStdString();
    EXPECT_EQ(waits, 3);
    EXPECT_EQ(readElsewhere(QStringLiteral("SELECT VERSION FROM VERSION")), QStringLiteral("207"));
    // Free again once the upgrade ended: the next start takes it at once.
    EXPECT_EQ(upgrading.takeUpgradeLock(message), UpgradeLockState::Taken) << message.toStdString();
}

// The workstation upgrading may hang: a start that waits for it is told which workstation it
// is and since when, and may stop waiting. It then leaves the database as it is, to the one
// upgrading, and the lock stays with that one.
TEST_F(ServerDatabaseTest, AStartWaitingForAnUpgradeIsToldWhoseItIsAndMayStop)
{
    fb::Attachment first;
    fb::Attachment second;
    AttachmentUpgradeContext upgrading(first, &logger, otherWorkstation());
    AttachmentUpgradeContext starting(second, &logger, otherWorkstation());
    QString message;
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    ASSERT_EQ(upgrading.takeUpgradeLock(message), UpgradeLockState::Taken)
        << message.toStdString();
    // What a start of an earlier build left: a version below the program's.
    ASSERT_EQ(readElsewhere(QStringLiteral("SELECT VERSION FROM VERSION")), QStringLiteral("207"));
    {
        fb::Attachment other;
        other.attach(otherWorkstation());
        fb::Transaction tx(other);
        tx.start();
        fb::Statement(other, tx, QStringLiteral("UPDATE VERSION SET VERSION = 206")).execute();
        tx.commit();
    }

    std::vector<std::optional<WorkstationActivity::Holder>> told;
    const UpgradeWait previous = setUpgradeWait([&](const auto &holder) {
        told.push_back(holder);
        return told.size() < 3;
    });
    resetStartupError();
    const std::vector<UpgradeStep> noSteps;
    const bool upgraded = updateDatabase(starting, &logger, 1, ini.get(), &noSteps);
    setUpgradeWait(previous);

    EXPECT_FALSE(upgraded);
    ASSERT_EQ(told.size(), 3u);
    for (const auto &holder : told) {
        ASSERT_TRUE(holder.has_value());
        EXPECT_EQ(holder->workstation, QSysInfo::machineHostName());
        EXPECT_GE(holder->since, before);
        EXPECT_LE(holder->since, QDateTime::currentDateTime());
    }
    EXPECT_TRUE(startupErrorCause().contains(QStringLiteral("przerwano oczekiwanie na "
                                                            "aktualizację bazy danych")))
        << startupErrorCause().toStdString();
    EXPECT_TRUE(startupErrorCause().contains(QSysInfo::machineHostName()))
        << startupErrorCause().toStdString();
    resetStartupError();
    // Nothing was changed, and the one upgrading holds its lock still.
    EXPECT_EQ(readElsewhere(QStringLiteral("SELECT VERSION FROM VERSION")), QStringLiteral("206"));
    EXPECT_EQ(starting.takeUpgradeLock(message), UpgradeLockState::Busy) << message.toStdString();
    upgrading.releaseUpgradeLock();
    // Once it has ended nobody is named.
    EXPECT_EQ(starting.takeUpgradeLock(message), UpgradeLockState::Taken) << message.toStdString();
    starting.releaseUpgradeLock();
    fb::Attachment look;
    look.attach(otherWorkstation());
    EXPECT_FALSE(WorkstationActivity::find(look, WorkstationActivity::SchemaUpgrade).has_value());
    look.detach();
}

// The server goes away while the program works. Every kind of use of the database tells it
// as the lost connection, with what to do, once per action and never as a missing record;
// the next action with the server still away says why it cannot attach again; once the
// server is back the next action attaches again by itself and works. The scratch database,
// which holds the document being typed, keeps its connection and its unsaved rows throughout.
TEST_F(ServerDatabaseTest, ALostServerIsToldAndTheNextActionAttachesAgain)
{
    addParty(QStringLiteral("K7"), QStringLiteral("Serwis Nowak"));
    DataAccessI::commitDatabase(0);
    // A line typed into the document: kept in the scratch table's cache, not applied yet.
    auto items = DataAccessI::openTableAccess(TableIndexes::Pozycje, false);
    items->append();
    items->setString(QStringLiteral("NAZWA"), QStringLiteral("Wymiana oleju"));
    items->post();
    const QString scratchConnection
        = scalarOn(1, QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"));

    // Each use answers what it answers when it finds nothing: "found" is what the same use
    // answers with the server there.
    const struct
    {
        const char *use;
        std::function<QString()> run;
        const char *found;
    } uses[] = {
        {"locate",
         [] {
             return DataAccessI::locateInTable(Kontrahenci, QStringLiteral("IDENT"),
                                               QStringLiteral("K7"), LocateExact)
                        ? QStringLiteral("found")
                        : QStringLiteral("not found");
         },
         "found"},
        {"list",
         [] {
             auto list = DataAccessI::openQueryAccess(
                 TableIndexes::StaticQuery,
                 QStringLiteral("SELECT FIRMA FROM KONTRAHENCI WHERE IDENT = 'K7'"), true);
             return list ? list->getString(QStringLiteral("FIRMA")) : QStringLiteral("<none>");
         },
         "Serwis Nowak"},
        {"count",
         [] {
             return QString::number(DataAccessI::countRows(
                 QStringLiteral("SELECT IDENT FROM KONTRAHENCI WHERE IDENT = 'K7'")));
         },
         "1"},
        {"save",
         [this] {
             const QString ident = QStringLiteral("N%1").arg(++saves);
             DataAccessI::useDynamic(
                 QStringLiteral("INSERT INTO KONTRAHENCI (IDENT, FIRMA) VALUES (:IDENT, 'Nowy')"),
                 false, true, {{QStringLiteral("IDENT"), ident}});
             DataAccessI::commitDatabase(0);
             try {
                 return readElsewhere(QStringLiteral("SELECT COUNT(*) FROM KONTRAHENCI WHERE "
                                                     "IDENT = '%1'")
                                          .arg(ident));
             } catch (const std::exception &) {
                 return QStringLiteral("<no server>");
             }
         },
         "1"},
    };
    const QString lost = QStringLiteral("Utracono połączenie z serwerem bazy danych \u201E")
                         + server.server() + QStringLiteral("\u201D (baza \u201E") + serverPath
                         + QStringLiteral("\u201D). Proszę uruchomić serwer bazy danych");
    for (const auto &use : uses) {
        SCOPED_TRACE(use.use);
        server.stop();
        messages.clear();
        ConnectionLoss::beginUserAction();
        const QString stopped = use.run();
        EXPECT_NE(stopped, QString::fromLatin1(use.found));
        // Told once, as the lost server; not as a record that is missing.
        ASSERT_EQ(messages.texts().size(), 1) << messages.texts().join('|').toStdString();
        EXPECT_TRUE(messages.texts().constFirst().startsWith(lost))
            << messages.texts().constFirst().toStdString();
        EXPECT_TRUE(messages.texts().constFirst().endsWith(QStringLiteral("Dokument pozostaje w "
                                                                          "oknie.")));

        // The next action, the server still away: why it cannot attach again.
        messages.clear();
        ConnectionLoss::beginUserAction();
        use.run();
        ASSERT_EQ(messages.texts().size(), 1) << messages.texts().join('|').toStdString();
        const QString still = messages.texts().constFirst();
        EXPECT_TRUE(still.startsWith(QStringLiteral("Nadal brak połączenia z serwerem bazy danych "
                                                    "\u201E")
                                     + server.server()))
            << still.toStdString();
        EXPECT_TRUE(still.contains(QStringLiteral("nie przyjmuje połączeń")))
            << still.toStdString();

        ASSERT_TRUE(server.start()) << server.error().toStdString();
        messages.clear();
        ConnectionLoss::beginUserAction();
        EXPECT_EQ(use.run(), QString::fromLatin1(use.found));
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
        EXPECT_FALSE(ConnectionLoss::isLost());
    }
    for (const char *text : {"Nie znaleziono", "Błąd podczas"})
        EXPECT_FALSE(logger.errors.join('\n').contains(QString::fromUtf8(text)));
    EXPECT_EQ(scalarOn(1, QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")),
              scratchConnection);
    EXPECT_EQ(items->count(), 1);
    EXPECT_EQ(items->getString(QStringLiteral("NAZWA")), QStringLiteral("Wymiana oleju"));
}

// Stopped and started again while the program waited: the next action attaches again before
// it uses the database, and works with nothing to tell.
TEST_F(ServerDatabaseTest, AServerRestartedWhileIdleIsNotNoticed)
{
    for (const bool crash : {false, true}) {
        SCOPED_TRACE(crash ? "crashed" : "stopped");
        if (crash)
            server.kill();
        else
            server.stop();
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        messages.clear();
        ConnectionLoss::beginUserAction();
        const QString ident = crash ? QStringLiteral("I2") : QStringLiteral("I1");
        addParty(ident, QStringLiteral("Po przerwie"));
        DataAccessI::commitDatabase(0);
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
        EXPECT_EQ(readElsewhere(QStringLiteral("SELECT FIRMA FROM KONTRAHENCI WHERE IDENT = '")
                                + ident + QLatin1Char('\'')),
                  QStringLiteral("Po przerwie"));
    }
}
