/*
 * Builds a running main window for a test and takes it down again. SetUp creates the
 * configuration, ini file, databases and services in the order they depend on each other, hands
 * raw pointers to the window, connects the database, writes base rows and lets a derived fixture
 * add its own through beforeInitAfterLogin before the window starts. TearDown releases them with
 * the window first. The SQL helpers turn errors into text, so a test can compare results directly
 * and see the cause when it fails.
 */
#include "MainWindowFixture.h"
#include "TestPaths.h"

#include <MailService.h>

#include <ControlsQueryInstaller.h>
#include <ExportImport.h>
#include <FakturyPrintSettings.h>
#include <IConfiguration.h>
#include <IniFile.h>
#include <KsefClock.h>
#include <Settings.h>
#include <ShippedDatabases.h>
#include <StartupError.h>
#include <TDBGridTav.h>
#include <Statement.h>
#include <TFormMain.h>
#include <Transaction.h>
#include <Ware.h>

void MainWindowTest::SetUp()
{
    // The startup error outlives a single test, so it is cleared here and again in TearDown; one
    // test's failure must not be seen by the next.
    resetStartupError();
    // Every test is a start of the program: nothing KSeF told an earlier one is known.
    KsefClock::forgetClockAhead();
    configuration = createConfiguration(productCode(), QStringLiteral("2026.08"),
                                        QStringLiteral(GARVANTO_PROGRAM_DIR "/garvanto"));
    ASSERT_TRUE(configuration);
    setCurrentConfiguration(configuration.get());
    ini = createIniFile(configuration->getIniPath(), &logger);
    setCurrentIniFile(ini.get());
    bool templatesMissing = false;
    const QString copyFailure = installShippedDatabases(configuration.get(), &templatesMissing);
    // Missing database templates mean that the test cannot run here, so it is skipped. Another
    // copy error is a real failure and is asserted below.
    if (templatesMissing)
        GTEST_SKIP() << copyFailure.toStdString();
    ASSERT_TRUE(copyFailure.isEmpty()) << copyFailure.toStdString();

    // What a user who has started the program before has seen already.
    for (const char *key : {"ImgReplacementInfo", "KsefOneSellerWarning", "InvoicdeOrderInfo"})
        ini->setBool(QStringLiteral("Komunikaty"), QString::fromLatin1(key), false);
    ini->setString(QStringLiteral("Admin"), QStringLiteral("Powitanie2015"),
                   configuration->getVersion());
    // No automatic archive at every close of a test's window; the archive tests ask for one.
    ini->setInt(QStringLiteral("Admin"), QStringLiteral("rgArchiwizacja1"), 0);

    settings = createSettings(configuration->getSettingsXmlPath());
    postCodes = createPostCodes(configuration->getPostCodesDatabasePath(), &logger);
    {
        // Mail goes only to a test's own loopback server, which needs no network beyond it.
        auto *mail = new MailService(&logger, true);
        mail->setNetworkCheck([] { return true; });
        mail->setTimeoutSeconds(1);
        mailService.reset(mail);
    }
    exportImport = createExportImport(configuration.get(), &logger, ini.get());
    printSettings = std::make_unique<FakturyPrintSettings>(ini.get());
    setCurrentPrintSettings(printSettings.get());

    window = std::make_unique<TFormMain>();
    window->init(configuration.get(), postCodes.get(), settings.get(), &logger, mailService.get(),
                 ini.get(), printSettings.get(), exportImport.get());

    module = std::make_unique<TFormDatabase>();
    module->setServices(configuration.get(), ini.get(), &logger);
    installControlsQueryReader();
    const race::ServerLogin server = serverLogin();
    // An empty server name means the local database. Otherwise the login has to be in the ini file
    // before connectDatabaseFromIni reads it.
    if (!server.server.isEmpty()) {
        const QString section = QStringLiteral("Connection");
        ini->setString(section, QStringLiteral("Server"), server.server);
        ini->setString(section, QStringLiteral("Database"), server.path);
        ini->setString(section, QStringLiteral("User"), server.user);
        ini->setString(section, QStringLiteral("Password"), server.password);
    }
    ASSERT_TRUE(connectDatabaseFromIni()) << logger.errors.join(QLatin1Char('\n')).toStdString();
    // On a server the base rows below are not inserted; the derived fixture's hook still runs
    // before the window starts.
    if (!server.server.isEmpty()) {
        beforeInitAfterLogin();
        if (HasFatalFailure())
            return;
        window->show();
        window->initAfterLogin();
        return;
    }

    // The numbering comes before the issuer, which refers to it as 'standard'. With the format
    // #N/#MM/#YYYY and the counter at 1, the first invoice of March 2026 gets 1/03/2026.
    const QString failure = exec(QStringLiteral(
        "INSERT INTO NUMERACJE (ID_NUMERACJI, FORMAT, AKTUALNY_NUMER, NRFAKTURYPR, NRFAKTURYKOR, "
        "NRFAKTURYEXPO, NRFAKTURYWEW, NRFAKTURYZAL, NRNOTYKOR, NR_NK, NR_RRFUN, NR_KP, NR_ZAK, "
        "NR_PKPIR, NRZLECENIA, NR_ZBIORCZEJ, NRPARAGONU, NOWY_MIESIAC, NR_ZAGRANICZNA, NR_UNIJNA, "
        "WSP_UNIJNE_PODST, NR_KORYGUJACE_RR) VALUES ('standard', '#N/#MM/#YYYY', 1, 1, 1, 1, 1, "
        "1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1)"));
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    // The goods' prices agree with their rates: 10 net at 23 % is 12.3 gross, and 20 net at 8 % is
    // 21.6.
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
    beforeInitAfterLogin();
    if (HasFatalFailure())
        return;

    window->show();
    window->initAfterLogin();
}

void MainWindowTest::TearDown()
{
    // SetUp may have ended early, so the window can be missing. It goes before the module and the
    // services it was given, and the current print settings and ini file are unset before the
    // objects behind them are freed.
    if (window)
        window->close();
    window.reset();
    module.reset();
    setCurrentPrintSettings(nullptr);
    printSettings.reset();
    exportImport.reset();
    mailService.reset();
    postCodes.reset();
    settings.reset();
    setCurrentIniFile(nullptr);
    ini.reset();
    setCurrentConfiguration(nullptr);
    // The stock switch is static and would carry over into the next test.
    Ware::setStockEnabled(false);
    resetStartupError();
}

// Returns an empty string on success and the error text otherwise. An UPDATE that matches no row
// also counts as success. commitRetaining makes the change visible to other transactions while
// this one stays open.
QString MainWindowTest::exec(const QString &sql)
{
    try {
        fb::Statement statement(module->connection(0), module->transaction(0), sql);
        statement.execute();
        module->transaction(0).commitRetaining();
        return QString();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

QStringList MainWindowTest::rows(const QString &sql)
{
    try {
        // A transaction of its own, started now, sees what the program has committed up to this
        // point.
        fb::Transaction tx(module->connection(0));
        tx.start();
        QStringList result;
        {
            // The inner block destroys the cursor and the statement before the transaction they
            // belong to is committed.
            fb::Statement statement(module->connection(0), tx, sql);
            auto cursor = statement.openCursor();
            while (cursor->fetch()) {
                QStringList values;
                for (int i = 0; i < cursor->columnCount(); ++i)
                    values << (cursor->isNull(i) ? QStringLiteral("<null>")
                                                 : cursor->value(i).toString());
                result << values.join(QLatin1Char('|'));
            }
            cursor->close();
        }
        tx.commit();
        return result;
    } catch (const std::exception &e) {
        // An error comes back as a single row, so a comparison in a test fails and prints the
        // cause.
        return {QStringLiteral("<error> ") + QString::fromUtf8(e.what())};
    }
}

QString MainWindowTest::scalar(const QString &sql)
{
    const QStringList result = rows(sql);
    return result.isEmpty() ? QStringLiteral("<none>") : result.first();
}

int MainWindowTest::archiveRowOf(const QString &number) const
{
    TDBGridTav *grid = window->activeArchiveGrid();
    QAbstractItemModel *model = grid->model();
    // The model loads rows in portions, and rowCount covers just those loaded so far. Without this
    // loop a document further down would be reported as missing with -1.
    while (model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    const int column = grid->fieldColumn(window->activeArchiveKeyColumn());
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, column).data(Qt::EditRole).toString().trimmed() == number)
            return row;
    return -1;
}
