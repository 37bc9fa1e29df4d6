/*
 * Exercises the data module from outside, first as a bare object and then over real databases in a
 * throwaway folder. The two registry tests build a TFormDatabase that stays unconnected and check
 * what its lookups hand out. The other tests use the fixture's module, mostly after connectOk(),
 * and drive it both directly and through the static DataAccessI calls, which act on that same
 * module. Failed connects are read back from the shared startup error state and from the recorded
 * messages. Row and field events are observed through a fake main window set as the module's event
 * target before the step under test.
 */
#include "DataModuleFixture.h"

#include <DataAccess.h>
#include <DataModuleEvents.h>
#include <MessageCatalogue.h>
#include <Field.h>
#include <StartupConnections.h>
#include <StartupError.h>

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Maps a null dataset to the "-" of the Registry table, so a missing entry compares like any other
// name and a mismatch prints two names instead of a pointer.
QString nameOf(const Dataset *dataset)
{
    return dataset ? dataset->objectName() : QStringLiteral("-");
}

// One index with the object names that getTable, getQuery and getItemsTable must give for it. The
// three answers are independent: index 25 has a query but no table, index 11 a table but no query.
struct RegistryRow
{
    int index;
    const char *table;
    const char *query;
    const char *items;
};

// The registry as the data module's users see it ("-": nothing at that index).
const RegistryRow Registry[] = {
    {0, "Veverad", "Q_Faktury", "Wyst_pozycje"},
    {1, "Zakupowe", "Q_Zakupowe", "Pozycje_zak"},
    {2, "InvoiceAdvance", "Q_InvoiceAdvance", "InvoiceAdvanceItems"},
    {3, "Faktury_zal", "Q_Faktury_zal", "Wyst_pozycje_zal"},
    {4, "Faktury_proforma", "Q_Faktury_proforma", "Wyst_pozycje_proforma"},
    {5, "Faktury_expo", "Q_Faktury_expo", "Wyst_pozycje_expo"},
    {6, "Faktury_zagr", "Q_Zagraniczne", "Wyst_pozycje_zagr"},
    {7, "Faktury_koryg", "Q_Faktury_koryg", "Wyst_pozycje_koryg"},
    {8, "Faktury_koryg_RR", "Q_Faktury_koryg_RR", "Wyst_pozycje_koryg_RR"},
    {9, "Zlecenia", "Q_Zlecenia", "Wyst_pozycje_zlecenia"},
    {10, "Faktury_zbiorcze", "Q_Faktury_zbiorcze", "Wyst_pozycje_zbiorcze"},
    {11, "Bank", "-", "-"},
    {12, "GrupyK", "-", "-"},
    {13, "Grupy_Kontr", "-", "-"},
    {14, "GrupyT", "-", "-"},
    {15, "Grupy_Towary", "-", "-"},
    {16, "Kontrahenci", "L_Kontrahenci", "-"},
    {17, "Ksiega", "Q_Ksiega", "-"},
    {18, "Numeracje", "-", "-"},
    {19, "Sprzedawcy", "L_Sprzedawcy", "-"},
    {20, "stawkiVATZaliczka", "-", "-"},
    {21, "Towary", "L_Towary", "-"},
    {22, "Zdarzenia", "-", "-"},
    {23, "Pojazd", "Q_Pojazd", "-"},
    {24, "NotyKsiegowe", "L_NotyKsiegowe", "-"},
    {25, "-", "Q_AccountingNoteContent", "-"},
    {26, "Noty", "Q_Noty", "-"},
    {27, "Wykresy", "-", "-"},
    {28, "KP", "Q_KP", "-"},
    {29, "-", "ZleceniaArchive", "-"},
    {30, "WZ", "-", "-"},
    {31, "-", "-", "-"},
    {51, "-", "-", "-"},
    {52, "itemsReport", "-", "-"},
    {53, "stawkiVAT", "-", "-"},
    {54, "correctedItemsReport", "-", "-"},
    {55, "PozycjeZbiorcze", "-", "-"},
    {56, "Wykresy", "-", "-"},
    {57, "-", "dynamic", "-"},
    {58, "-", "staticQuery", "-"},
    {59, "-", "staticQueryHelp", "-"},
    {60, "-", "reportSql", "-"},
    {61, "-", "InvoiceAdvanceHistory", "-"},
    {62, "pozycje", "-", "-"},
    {63, "Images", "Q_Images", "-"},
    {64, "VehicleHistory", "Q_VehicleHistory", "-"},
    {65, "-", "-", "-"},
    {-1, "-", "-", "-"},
};

} // namespace

// The module is not connected here, so the lookups have to work from construction alone. Rows 31,
// 51, 65 and -1 expect nothing from all three lookups, which pins the gaps and the ends of the
// range: an index without an entry gives null.
TEST(TFormDatabaseRegistry, AnswersEveryIndexAsTheRegistryTable)
{
    TFormDatabase module;
    for (const RegistryRow &row : Registry) {
        // The three checks below run for every row from the same source lines; the trace adds the
        // index to a failure.
        SCOPED_TRACE(row.index);
        EXPECT_EQ(nameOf(module.getTable(row.index)), QString::fromLatin1(row.table));
        EXPECT_EQ(nameOf(module.getQuery(row.index)), QString::fromLatin1(row.query));
        EXPECT_EQ(nameOf(module.getItemsTable(row.index)), QString::fromLatin1(row.items));
    }
    // Both rows expect the name "Wykresy", which two separate objects could share. Comparing the
    // pointers proves that the indexes lead to one table.
    EXPECT_EQ(module.getTable(27), module.getTable(56));
    // A component added or dropped changes these totals even when no row above names it.
    EXPECT_EQ(module.tableCount(), 48);
    EXPECT_EQ(module.queryCount(), 32);
    EXPECT_EQ(module.updateObjectCount(), 21);
    EXPECT_EQ(module.dataSourceCount(), 28);
    // These are the names of database tables, not of components: index 9 has the component
    // Wyst_pozycje_zlecenia but the table POZYCJE_ZLECENIA. Index 11 has no items table and gives
    // an empty name.
    EXPECT_EQ(DataAccessI::itemsTableName(0), QStringLiteral("WYST_POZYCJE"));
    EXPECT_EQ(DataAccessI::itemsTableName(9), QStringLiteral("POZYCJE_ZLECENIA"));
    EXPECT_EQ(DataAccessI::itemsTableName(11), QString());
}

TEST(TFormDatabaseRegistry, ComponentsCarryTheirBehaviour)
{
    // Cached updates, refresh after post and persistent fields are each checked on two components
    // that differ, so a setting applied to all components, or to none, fails on one side.
    TFormDatabase module;
    EXPECT_TRUE(module.getItemsTable(3)->isUnidirectional());
    EXPECT_TRUE(module.getTable(62)->cachedUpdates());
    EXPECT_FALSE(module.getTable(16)->cachedUpdates());
    EXPECT_TRUE(module.getTable(16)->refreshAfterPost());
    EXPECT_FALSE(module.getTable(64)->refreshAfterPost());
    EXPECT_TRUE(module.getQuery(0)->hasPersistentFields());
    EXPECT_FALSE(module.getQuery(23)->hasPersistentFields());
    // OLD_NR_FAKTURY is the key as it was before the edit, so the row is still found by its former
    // number. The statement writes the note and the paid flag and leaves the other invoice columns
    // alone.
    EXPECT_EQ(module.updateObject(QStringLiteral("update_Q_Faktury")).modifySql,
              QStringLiteral("UPDATE FAKTURY SET NOTATKA = :NOTATKA, ZAPLACONA = :ZAPLACONA WHERE "
                             "NR_FAKTURY = :OLD_NR_FAKTURY"));
    EXPECT_EQ(module.dataSource(QStringLiteral("dsQ_Faktury"))->dataset(), module.getQuery(0));
    EXPECT_EQ(module.dataSource(QStringLiteral("DS_wystawionePozycje"))->dataset(),
              module.component(QStringLiteral("wystawionePozycje")));
}

TEST_F(DataModuleTest, ConnectsOpensMainTablesAndDisconnects)
{
    connectOk();
    EXPECT_TRUE(DataAccessI::isConnected());
    EXPECT_TRUE(module->getTable(16)->isActive());
    EXPECT_TRUE(module->getTable(23)->isActive()); // product 1 keeps vehicles
    EXPECT_FALSE(module->getTable(13)->isActive()); // opened on demand
    // 207 is the version the fixture's schema step stores, so this reads back the result of that
    // step.
    EXPECT_EQ(DataAccessI::readSchemaVersion(), 207);
    EXPECT_EQ(module->getServerName(), QStringLiteral("localhost"));
    EXPECT_EQ(module->getDatabasePath(), configuration->getDatabasePath());
    DataAccessI::disconnect(true);
    EXPECT_FALSE(DataAccessI::isConnected());
    EXPECT_FALSE(module->getTable(16)->isActive());
    // Disconnecting again changes nothing and records nothing.
    DataAccessI::disconnect(true);
    // The level reached by the successful connect survives both disconnects. Failing connects in
    // the tests below stop at 3 or 4.
    EXPECT_EQ(startupErrorLevel(), 7);
    for (const QString &line : logger.debugs)
        EXPECT_FALSE(line.contains(QStringLiteral("plovendix")));
}

// The program opens its databases on threads of their own while its windows are built;
// the connect takes each connection over when it is the one it would open, and otherwise
// opens its own, leaving no second connection behind.
TEST_F(DataModuleTest, TheConnectTakesOverTheConnectionsStartedForIt)
{
    // The working database is opened early only once it is known as the one accepted.
    EXPECT_FALSE(TFormDatabase::acceptedMainParamsFor(configuration.get(), ini.get()));
    connectOk();
    DataAccessI::disconnect(true);
    // The connect above has left the file's stamp in the ini under AcceptedFile, so the parameters
    // are now available although the module is disconnected again.
    const auto main = TFormDatabase::acceptedMainParamsFor(configuration.get(), ini.get());
    ASSERT_TRUE(main);
    EXPECT_EQ(main->path, configuration->getDatabasePath());
    const fb::ConnectionParams scratch
        = TFormDatabase::scratchParamsFor(configuration.get(), ini.get());
    // Takes the parameters by value, so the changed user does not reach main or scratch, which
    // still serve as the expected values.
    auto otherUser = [](fb::ConnectionParams params) {
        params.user = QStringLiteral("PRACOWNIK");
        return params;
    };
    fb::ConnectionParams missing = scratch;
    missing.path = folder.filePath(QStringLiteral("brak.fdb"));
    // "started" is what gets opened ahead of time and "expected" what the connect itself would
    // open. Where the two differ, the early connection must be dropped and the expected one
    // opened.
    const struct
    {
        const char *what;
        StartupConnection which;
        fb::ConnectionParams started;
        fb::ConnectionParams expected;
    } cases[] = {
        {"the working database", StartupConnection::Main, *main, *main},
        {"the working database as another user", StartupConnection::Main, otherUser(*main), *main},
        {"the scratch database", StartupConnection::Scratch, scratch, scratch},
        {"the scratch database as another user", StartupConnection::Scratch, otherUser(scratch),
         scratch},
        {"a scratch file that is not there", StartupConnection::Scratch, missing, scratch},
        // Reads ahead only, and has closed itself by the time the connect is over.
        {"a reading connection", StartupConnection::Reading, *main, *main},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList statements
            = TFormDatabase::startupStatements(configuration->getProductCode());
        // The work runs on a thread of its own, so the lambda keeps its own copy of the list
        // instead of a reference to a variable of this loop pass.
        startStartupConnection(c.which, c.started, [statements](fb::Attachment &db, fb::Transaction &tx) {
            prepareStatements(db, tx, statements);
        });
        connectOk();
        fb::Attachment leftover;
        // By now the connect has either used the early connection or given it up, so another take
        // must find nothing. The attachment is there just to receive one if the check fails.
        EXPECT_FALSE(takeStartupConnection(c.which, leftover, c.expected)) << "taken once only";
        // The main and the reading case both concern the working database, so they are counted on
        // connection 0.
        const int connection = c.which == StartupConnection::Scratch ? 1 : 0;
        // MON$ATTACHMENTS lists the connections to the database being asked, the asking one
        // included, and the flag leaves out the engine's own. A count of 1 therefore means that
        // the module's connection is alone; an early one left open would make it 2.
        EXPECT_EQ(scalarOn(connection, QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS "
                                                      "WHERE MON$SYSTEM_FLAG = 0")),
                  QStringLiteral("1"));
        EXPECT_EQ(module->connection(connection).databaseName(), c.expected.path);
        // Trying to open the absent scratch file must not create it.
        EXPECT_FALSE(QFileInfo::exists(missing.path));
        DataAccessI::disconnect(true);
    }
    // A working database on a server is never opened early.
    ini->setString(QStringLiteral("Connection"), QStringLiteral("Server"),
                   QStringLiteral("serwer"));
    // The same file was accepted earlier in this test, so the server name alone turns the answer
    // to no.
    EXPECT_FALSE(TFormDatabase::acceptedMainParamsFor(configuration.get(), ini.get()));
}

TEST_F(DataModuleTest, ReadSchemaVersionInsertsZeroIntoAnEmptyTable)
{
    connectOk();
    ASSERT_EQ(exec(QStringLiteral("DELETE FROM VERSION")), QString());
    EXPECT_EQ(module->readSchemaVersion(), 0);
    // The first call finds no row, inserts 0 and returns it. The second must read that row instead
    // of inserting another, which the count of 1 below confirms.
    EXPECT_EQ(module->readSchemaVersion(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM VERSION")), QStringLiteral("1"));
}

TEST_F(DataModuleTest, DefaultSchemaStepRecordsAnOldSchema)
{
    connectOk();
    ASSERT_EQ(exec(QStringLiteral("UPDATE VERSION SET VERSION = 150")), QString());
    // The version is examined during a connect, so the changed value takes effect only after
    // closing and connecting again.
    module->disconnectDatabase(true);
    // Takes out the fixture's schema step, which would have raised the version to 207. What
    // remains stops at level 4 and reports the version found, 150, as the detail.
    setUpdateDatabaseHook(nullptr);
    EXPECT_FALSE(connectDatabaseFromIni());
    EXPECT_EQ(startupErrorLevel(), 4);
    EXPECT_EQ(startupErrorDetail(), 150);
    EXPECT_FALSE(isDatabaseReady());
}

TEST_F(DataModuleTest, MissingOrDamagedDatabaseRecordsNoConnection)
{
    struct Case
    {
        const char *name;
        QByteArray content; // empty: no file at all
    };
    const Case cases[] = {
        {"missing", QByteArray()},
        {"not a database", QByteArray(8192, 'x')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The error state is shared between connects; without the reset the second case could pass
        // on the level left by the first.
        resetStartupError();
        const QString path = folder.filePath(QStringLiteral("other/") + QString::fromLatin1(c.name)
                                             + QStringLiteral(".fdb"));
        // The missing case writes nothing. The other writes 8192 letters x, a file that exists and
        // can be read but is no database.
        if (!c.content.isEmpty())
            folder.writeFile(QStringLiteral("other/") + QString::fromLatin1(c.name)
                                 + QStringLiteral(".fdb"),
                             c.content);
        EXPECT_FALSE(DataAccessI::connect(QStringLiteral("localhost"), path));
        EXPECT_EQ(startupErrorLevel(), 3);
        EXPECT_FALSE(isDatabaseReady());
        // Queries are refused while the database is not usable.
        EXPECT_FALSE(DataAccessI::openQueryAccess(58, QStringLiteral("SELECT 1 FROM RDB$DATABASE"),
                                                  true));
    }
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(DataModuleTest, LoginDialogForAMissingLocalFileOrServerLogin)
{
    int shown = 0;
    bool editable = false;
    // Takes the dialog's place: it counts the calls and keeps the hostEditable flag, and changes
    // no setting, so the values set below stay as they are.
    setDatabaseLoginHook([&](TFormDatabase *, IConfiguration *, IIniFile *, bool hostEditable) {
        ++shown;
        editable = hostEditable;
    });
    ini->setString(QStringLiteral("Connection"), QStringLiteral("Database"),
                   folder.filePath(QStringLiteral("nowhere.fdb")));
    module->askDatabaseLocationIfMissing();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(editable);
    // A server's path is the server's business; with its login stored nothing is asked.
    ini->setString(QStringLiteral("Connection"), QStringLiteral("Password"),
                   QStringLiteral("haslo"));
    // Both names count as a server, LocalHost in mixed case included. The path set above still
    // leads nowhere, yet it is not looked at and the count stays at 1.
    for (const char *server : {"LocalHost", "db.example"}) {
        ini->setString(QStringLiteral("Connection"), QStringLiteral("Server"),
                       QString::fromLatin1(server));
        module->askDatabaseLocationIfMissing();
    }
    EXPECT_EQ(shown, 1);
    // Without a password the server's login is asked for: no password compiled into the
    // program is tried on a server.
    ini->removeValue(QStringLiteral("Connection"), QStringLiteral("Password"));
    // The server is still db.example from the loop, so the missing password is the one thing that
    // changed and brings the count to 2.
    module->askDatabaseLocationIfMissing();
    EXPECT_EQ(shown, 2);
}

// The failure is told once, by the caller's message 0, which starts with the cause and what
// to do about it; the connect adds no general box of its own before it.
TEST_F(DataModuleTest, UnreachableHostRecordsLevelThreeAndItsCauseForOneMessage)
{
    // A closed port on this machine answers at once with a refusal.
    EXPECT_FALSE(DataAccessI::connect(QStringLiteral("127.0.0.1/1"), QStringLiteral("/x.fdb")));
    EXPECT_EQ(startupErrorLevel(), 3);
    EXPECT_TRUE(messages.messages().isEmpty()) << messages.texts().join(u'|').toStdString();
    // The /1 after the address is the port, which is why the text must name port 1. It must also
    // give the command that starts the database service.
    const QString told = getMessageInformation(0, QString()).second;
    for (const QString &part : {QStringLiteral("nie przyjmuje połączeń na porcie 1"),
                                QStringLiteral("sudo systemctl start firebird3.0")})
        EXPECT_TRUE(told.contains(part)) << told.toStdString();
}

TEST_F(DataModuleTest, ArchiveAndRebuildRefusesARemoteServer)
{
    ini->setString(QStringLiteral("Connection"), QStringLiteral("Server"),
                   QStringLiteral("LOCALHOST"));
    EXPECT_FALSE(archiveAndRebuildDatabase(true));
    // Stops the test when nothing was recorded, since first() on an empty list is not allowed.
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_EQ(messages.messages().first().kind, 2);
}

TEST_F(DataModuleTest, ConnectionSelector)
{
    // Number 1 selects the scratch database, and 0, 2 and -1 all fall back to the main one.
    // Comparing addresses shows that the module's own connection objects are handed out, not
    // copies.
    EXPECT_EQ(&getDatabaseConnection(1), &module->connection(1));
    for (int which : {0, 2, -1})
        EXPECT_EQ(&getDatabaseConnection(which), &module->connection(0));
    EXPECT_NE(&module->connection(0), &module->connection(1));
}

namespace {

// Plays the main window for the module. Notifications are kept in public fields for the tests to
// read, while the questions about documents and stock get fixed answers or ones a test sets
// beforehand.
class FakeMainWindow : public IDataModuleEvents
{
public:
    void setPaidBox(bool ticked) override { paid = ticked; }
    void showRemainingAfterKp(double value, const QString &currency) override
    {
        // Keeps every amount in order of arrival, so a test sees how often the handler ran as well
        // as the values it passed.
        amounts << value;
        lastCurrency = currency;
    }
    void setArchiveButtonsVisible(bool visible) override { buttons = visible; }
    void repaintListGrid(int) override { ++repaints; }
    void btnConfirmItemClick() override { ++confirms; }
    void refreshAfterItemChange() override { ++refreshes; }
    void applyDiscountToCurrent() override { ++discounts; }
    bool isDocumentStored() override { return false; }
    bool documentAffectsStock() override { return true; }
    bool isStockEnabled() override { return stockEnabled; }
    // The quantity is passed in and out and is cut to the stock at hand: with a stock of 3, 7
    // becomes 3 and 2 stays 2.
    bool limitToStock(const QString &, const QString &, double &quantity) override
    {
        if (quantity > stock)
            quantity = stock;
        return true;
    }
    void openOrderHistory(const QString &registration) override { histories << registration; }

    bool paid = false;
    QList<double> amounts;
    QString lastCurrency;
    bool buttons = true;
    int repaints = 0;
    int confirms = 0;
    int refreshes = 0;
    int discounts = 0;
    // While this is false the stock figure has no effect: the item test stores a quantity of
    // 1234.5 with stock at 0.
    bool stockEnabled = false;
    double stock = 0;
    QStringList histories;
};

} // namespace

TEST_F(DataModuleTest, InvoiceListPassesTheAmountLeftToPay)
{
    connectOk();
    struct Row
    {
        const char *number;
        int paid;
        double left;
        double byKp;
        // An invoice with paid 0 passes 0 whatever is left, as A/1 does with 500. Otherwise it is
        // the amount left less the part paid by KP, not below zero: A/2 gives 100 - 30 = 70, and
        // A/4 gives 0 because 150 exceeds 100.
        double expected;
    };
    const Row rows[] = {
        {"A/1", 0, 500, 0, 0},   {"A/2", 1, 100, 30, 70}, {"A/3", 1, 100, 100, 0},
        {"A/4", 1, 100, 150, 0}, {"A/5", 1, 100, 0, 100},
    };
    for (const Row &row : rows)
        ASSERT_EQ(exec(QStringLiteral("INSERT INTO FAKTURY (NR_FAKTURY, ZAPLACONA, POZOSTALO, "
                                      "WPLACONO_KP, WALUTA, DATA_WYST) VALUES ('%1', %2, %3, %4, "
                                      "'EUR', '2026-08-01')")
                           .arg(QString::fromLatin1(row.number))
                           .arg(row.paid)
                           .arg(row.left)
                           .arg(row.byKp)),
                  QString());
    FakeMainWindow window;
    // Has to come before the query is opened, because opening already reports the first row.
    module->setEventTarget(&window);
    // Opening stands on the first row: its handler runs.
    ASSERT_TRUE(DataAccessI::openQuery(0, module->getQuery(0)->sql()
                                              + QStringLiteral(" ORDER BY NR_FAKTURY")));
    auto cursor = DataAccessI::openQueryAccess(0, QString(), false);
    // The box is ticked for a row whose ZAPLACONA is 0, here A/1, and cleared for one with 1, such
    // as A/5 at the end.
    EXPECT_TRUE(window.paid);
    // Four moves lead from A/1 to A/5. With the call made on opening, that gives the five amounts
    // compared below.
    for (int i = 1; i < 5; ++i)
        cursor->next();
    EXPECT_FALSE(window.paid);
    EXPECT_EQ(window.amounts, (QList<double>{0, 70, 0, 0, 100}));
    EXPECT_EQ(window.lastCurrency, QStringLiteral("EUR"));

    // Locating in the list runs the handler once, for the row reached.
    window.amounts.clear();
    EXPECT_TRUE(DataAccessI::locateInQuery(0, QStringLiteral("NR_FAKTURY"), QStringLiteral("A/2"), 0));
    EXPECT_EQ(window.amounts, QList<double>{70});
    // The counter was not cleared, so the opening, the four moves and the locate together asked
    // for a single repaint.
    EXPECT_EQ(window.repaints, 1);
}

TEST_F(DataModuleTest, PurchaseListShowsArchiveButtonsForOwnRrInvoices)
{
    connectOk();
    ASSERT_EQ(exec(QStringLiteral("INSERT INTO ZAKUPOWE (NR_FAKTURY, RODZAJ, DATA_WYST) VALUES "
                                  "('RR/1', 32, '2026-01-01')")),
              QString());
    ASSERT_EQ(exec(QStringLiteral("INSERT INTO ZAKUPOWE (NR_FAKTURY, RODZAJ, DATA_WYST) VALUES "
                                  "('Z/2', 11, '2026-01-02')")),
              QString());
    FakeMainWindow window;
    module->setEventTarget(&window);
    // Reads the list anew after the inserts. No ORDER BY is added here, so the query's own order
    // must put RR/1 before Z/2.
    DataAccessI::reopenQuery(1);
    auto cursor = DataAccessI::openQueryAccess(1, QString(), false);
    cursor->first();
    // RODZAJ 32 shows the buttons, and the 11 of the next row hides them.
    EXPECT_TRUE(window.buttons);
    cursor->next();
    EXPECT_FALSE(window.buttons);
}

TEST_F(DataModuleTest, ItemPreviewBindsTheDocumentNumber)
{
    connectOk();
    // The doubled apostrophe is SQL quoting, so the stored number is O'Brien/1. The preview gets
    // it with the single one, which would end a string literal if the number were pasted into the
    // statement instead of bound.
    ASSERT_EQ(exec(QStringLiteral("INSERT INTO WYST_POZYCJE (NR_FAKTURY, LP, NAZWA, ILOSC) "
                                  "VALUES ('O''Brien/1', 1, 'Olej', 2)")),
              QString());
    module->loadDocumentItems(QStringLiteral("Wyst_pozycje"), QStringLiteral("Nr_faktury"),
                              QStringLiteral("O'Brien/1"));
    Dataset *preview = module->component(QStringLiteral("wystawionePozycje"));
    ASSERT_TRUE(preview->isActive());
    EXPECT_EQ(preview->recordCount(), 1);
    EXPECT_EQ(preview->fieldByName(QStringLiteral("NAZWA"))->asString(), QStringLiteral("Olej"));
}

TEST_F(DataModuleTest, ItemRowEvents)
{
    connectOk();
    FakeMainWindow window;
    module->setEventTarget(&window);
    Dataset *pozycje = module->getTable(62);
    pozycje->open();
    // The row stays in insert state until post() near the end, because the fake window's confirm
    // merely counts. Each step below therefore starts from the values the previous one left.
    pozycje->append();
    // A new row starts with the defaults; LP cannot be typed.
    EXPECT_EQ(pozycje->fieldByName(QStringLiteral("ILOSC"))->asFloat(), 1.0);
    EXPECT_EQ(pozycje->fieldByName(QStringLiteral("JM"))->asString(), QStringLiteral("szt."));
    EXPECT_EQ(pozycje->fieldByName(QStringLiteral("RABATPR"))->asFloat(), 0.0);
    EXPECT_TRUE(pozycje->fieldByName(QStringLiteral("LP"))->isReadOnly());

    // "stored" is the quantity after the attempt. For a refused text it is the value from before:
    // "abc" and "12 50" both leave the 1234.5 that "1.234,5" put there.
    struct Typed
    {
        const char *text;
        double stored;
        bool refused;
    };
    // Points group thousands in threes, a lone point is the decimal one; a text that is not
    // one amount is refused and the row keeps what it had.
    for (const Typed &t : {Typed{"1.234,5", 1234.5, false}, Typed{"abc", 1234.5, true},
                           Typed{"12 50", 1234.5, true}, Typed{"12.5", 12.5, false}}) {
        if (t.refused)
            EXPECT_ANY_THROW(
                pozycje->fieldByName(QStringLiteral("ILOSC"))->setText(QString::fromLatin1(t.text)))
                << t.text;
        else
            pozycje->fieldByName(QStringLiteral("ILOSC"))->setText(QString::fromLatin1(t.text));
        // Checked after a refusal too, so a text that throws but still changes the field fails
        // here.
        EXPECT_DOUBLE_EQ(pozycje->fieldByName(QStringLiteral("ILOSC"))->asFloat(), t.stored)
            << t.text;
    }
    pozycje->fieldByName(QStringLiteral("ILOSC"))->setValue(4.0);
    pozycje->fieldByName(QStringLiteral("NETTO"))->setValue(100.0);
    // The unit price follows from the amount and the quantity already in the row: 100 / 4 = 25.
    EXPECT_DOUBLE_EQ(pozycje->fieldByName(QStringLiteral("NETTO_JEDN"))->asFloat(), 25.0);
    // With a quantity of 0 there is nothing to divide by, and the unit price becomes the whole
    // amount, 100.
    pozycje->fieldByName(QStringLiteral("ILOSC"))->setValue(0.0);
    pozycje->fieldByName(QStringLiteral("BRUTTO"))->setValue(100.0);
    EXPECT_DOUBLE_EQ(pozycje->fieldByName(QStringLiteral("BRUTTO_JEDN"))->asFloat(), 100.0);

    // Switched on only now, since a stock of 3 would have cut the larger quantities typed above.
    window.stockEnabled = true;
    window.stock = 3;
    pozycje->fieldByName(QStringLiteral("ILOSC"))->setValue(7.0);
    EXPECT_DOUBLE_EQ(pozycje->fieldByName(QStringLiteral("ILOSC"))->asFloat(), 3.0);
    EXPECT_GT(window.refreshes, 0);

    // OPIS of a row being inserted confirms it; of a row being edited nothing more.
    pozycje->fieldByName(QStringLiteral("OPIS"))->setValue(QStringLiteral("x"));
    EXPECT_EQ(window.confirms, 1);
    pozycje->post();
    // Puts the same row into edit state, where a change of OPIS must leave the count of
    // confirmations at 1.
    pozycje->edit();
    pozycje->fieldByName(QStringLiteral("OPIS"))->setValue(QStringLiteral("y"));
    EXPECT_EQ(window.confirms, 1);
    // Drops the "y" and ends the edit, so no half-finished row is left for the teardown.
    pozycje->cancel();
}
