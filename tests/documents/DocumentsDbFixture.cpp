/*
 * Gives each test a freshly seeded Firebird database behind a connected data module, plus the
 * means to look at it from outside that module. SetUp goes from configuration to ini file to
 * installed databases to module, each step using the one before, and then inserts the seed rows
 * through exec. Tests change data through the module's own transaction, while scalar and
 * readOnServer read in transactions of their own and so see committed work only. For races,
 * moveToServer gives up the local database and joinRace rebuilds the module against the server;
 * between the two there is no module to query.
 */
#include "DocumentsDbFixture.h"
#include "TestPaths.h"

#include <FirebirdRows.h>
#include <Attachment.h>
#include <DataAccess.h>
#include <DocumentItems.h>
#include <IniFile.h>
#include <ShippedDatabases.h>
#include <StartupError.h>
#include <Statement.h>
#include <Transaction.h>
#include <Ware.h>
#include <WorkstationRace.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <thread>

void DocumentsDbTest::SetUp()
{
    resetStartupError();
    configuration = createConfiguration(1, QStringLiteral("2026.08"),
                                        QStringLiteral(GARVANTO_PROGRAM_DIR "/garvanto"));
    ASSERT_TRUE(configuration);
    ini = createIniFile(configuration->getIniPath(), &logger);
    bool templatesMissing = false;
    const QString copyFailure = installShippedDatabases(configuration.get(), &templatesMissing);
    // Missing templates skip the test, while another copy failure fails it below. Either way SetUp
    // returns early with module still null, so a derived SetUp has to check IsSkipped() before
    // going on.
    if (templatesMissing)
        GTEST_SKIP() << copyFailure.toStdString();
    ASSERT_TRUE(copyFailure.isEmpty()) << copyFailure.toStdString();
    module = std::make_unique<TFormDatabase>();
    module->setServices(configuration.get(), ini.get(), &logger);
    ASSERT_TRUE(connectDatabaseFromIni()) << logger.errors.join(QLatin1Char('\n')).toStdString();
    // The numbering scheme goes in first because the issuer row below names it as 'standard'.
    const QString failure = exec(QStringLiteral(
        "INSERT INTO NUMERACJE (ID_NUMERACJI, FORMAT, AKTUALNY_NUMER, NRFAKTURYPR, NRFAKTURYKOR, "
        "NRFAKTURYEXPO, NRFAKTURYWEW, NRFAKTURYZAL, NRNOTYKOR, NR_NK, NR_RRFUN, NR_KP, NR_ZAK, "
        "NR_PKPIR, NRZLECENIA, NR_ZBIORCZEJ, NRPARAGONU, NOWY_MIESIAC, NR_ZAGRANICZNA, NR_UNIJNA, "
        "WSP_UNIJNE_PODST, NR_KORYGUJACE_RR) VALUES ('standard', '#N/#MM/#YYYY', 1, 1, 1, 1, 1, "
        "1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1)"));
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    for (const char *sql :
         {"INSERT INTO SPRZEDAWCY (IDENT, ID_NUMERACJI, FIRMA, NIP, WIDOCZNY) VALUES ('V1', "
          "'standard', 'Warsztat', '1234563218', 1)",
          "INSERT INTO KONTRAHENCI (IDENT, NIP) VALUES ('K1', '5260250274')",
          "INSERT INTO KONTRAHENCI (IDENT) VALUES ('K2')",
          "INSERT INTO TOWARY (IDENT, NAZWA, JM, VAT, NETTO, BRUTTO, MAGAZYN, MINIMUM) VALUES "
          "('T1', 'Olej', 'l', '23', 10, 12.3, 100, 0)",
          "INSERT INTO TOWARY (IDENT, NAZWA, JM, VAT, NETTO, BRUTTO, MAGAZYN, MINIMUM) VALUES "
          "('T2', 'Filtr', 'szt.', '8', 20, 21.6, 100, 0)"}) {
        const QString error = exec(QString::fromUtf8(sql));
        ASSERT_TRUE(error.isEmpty()) << sql << ": " << error.toStdString();
    }
    // This switch is not a member of the fixture and outlives it, so TearDown turns it off again.
    // With it on, saving an invoice for 3 of T1 takes the stock from 100 to 97.
    Ware::setStockEnabled(true);
    // Drops what setup logged, so a test that inspects the errors finds only its own.
    logger.errors.clear();
}

// GoogleTest runs this after a skipped or failed SetUp too, so it must cope with a null module.
void DocumentsDbTest::TearDown()
{
    Ware::setStockEnabled(false);
    module.reset();
    resetStartupError();
}

QString DocumentsDbTest::exec(const QString &sql)
{
    try {
        fb::Statement statement(module->connection(0), module->transaction(0), sql);
        statement.execute();
        // Commits but keeps the transaction usable, so the next exec needs no start, and scalar
        // can see the change.
        module->transaction(0).commitRetaining();
        return QString();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

// Failures come back as text starting with "<error> ", so a comparison in a test fails showing the
// database's message. Unlike readOnServer, the value is not trimmed.
QString DocumentsDbTest::scalar(const QString &sql)
{
    try {
        fb::Transaction tx(module->connection(0));
        tx.start();
        fb::Statement statement(module->connection(0), tx, sql);
        auto cursor = statement.openCursor();
        const QString value
            = cursor->fetch() ? cursor->value(0).toString() : QStringLiteral("<none>");
        cursor->close();
        tx.commit();
        return value;
    } catch (const std::exception &e) {
        return QStringLiteral("<error> ") + QString::fromUtf8(e.what());
    }
}

std::unique_ptr<fb::Attachment> DocumentsDbTest::secondConnection()
{
    auto attachment = std::make_unique<fb::Attachment>();
    attachment->attach(module->mainParams());
    return attachment;
}

bool DocumentsDbTest::waitUntilAnotherAttachmentWaits(fb::Attachment &db)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        // The monitoring tables are a snapshot of the transaction that reads them: each look
        // is a transaction of its own.
        fb::Transaction look(db, fb::TransactionOptions::readCommitted(true));
        look.start();
        // This query's own text contains 'WITH LOCK', so without the CURRENT_CONNECTION condition
        // it would find itself and report a wait at once. MON$STATE = 1 limits the match to
        // statements being executed.
        fb::Statement waiting(db, look,
                              QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS WHERE "
                                             "MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND "
                                             "MON$STATE = 1 AND MON$SQL_TEXT CONTAINING "
                                             "'WITH LOCK'"));
        auto cursor = waiting.openCursor();
        const bool found = cursor->fetch() && cursor->value(0).toInt() > 0;
        cursor->close();
        look.commit();
        if (found)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool DocumentsDbTest::joinRace(race::Workstation &station)
{
    if (!station.isStarted())
        return false;
    // The old module goes before the settings change, since the connection is made from the ini
    // values when the new one is set up.
    module.reset();
    const QString section = QStringLiteral("Connection");
    ini->setString(section, QStringLiteral("Server"), station.login().server);
    ini->setString(section, QStringLiteral("Database"), station.login().path);
    ini->setString(section, QStringLiteral("User"), station.login().user);
    ini->setString(section, QStringLiteral("Password"), station.login().password);
    module = std::make_unique<TFormDatabase>();
    module->setServices(configuration.get(), ini.get(), &logger);
    if (!connectDatabaseFromIni()) {
        // ADD_FAILURE is used because the ASSERT macros return void and cannot leave a function
        // that returns bool.
        ADD_FAILURE() << logger.errors.join(u'\n').toStdString();
        return false;
    }
    QString reason;
    // Meeting comes after connecting, so this side is already on the server's database when the
    // two go on.
    if (!station.meetTheOther(&reason)) {
        ADD_FAILURE() << reason.toStdString();
        return false;
    }
    return true;
}

void DocumentsDbTest::moveToServer(race::Race &race)
{
    const QString localPath = configuration->getDatabasePath();
    // The module is closed before the race takes the file over, and stays null afterwards: exec,
    // scalar and secondConnection must not be called until a new one is made.
    module.reset();
    const QString failure = race.takeDatabase(localPath);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
}

QString DocumentsDbTest::readOnServer(const race::ServerLogin &login, const QString &sql,
                                      const QVariantList &parameters)
{
    fb::Attachment other;
    other.attach(loginParams(login));
    fb::Transaction tx(other, fb::TransactionOptions::readCommitted(true));
    tx.start();
    QString value = QStringLiteral("<none>");
    {
        // The inner block destroys the cursor and statement before the commit and detach they
        // depend on.
        fb::Statement statement(other, tx, sql);
        for (qsizetype i = 0; i < parameters.size(); ++i)
            statement.bind(int(i), parameters.at(i));
        auto cursor = statement.openCursor();
        if (cursor->fetch())
            value = cursor->value(0).toString().trimmed();
    }
    tx.commit();
    other.detach();
    return value;
}
