/*
 * Drives DataAccessI and the access objects it hands out against a real Firebird database:
 * locating, editing, posting, counting, navigation, blobs and commits. Tests write rows through an
 * access object or by direct SQL and often read them back the other way, so that stored data is
 * checked and not just a buffer. Access objects for the same main table share its current row, so
 * a locate shows through objects opened before or after it. Logged errors and shown messages pile
 * up during a test, which makes their exact counts depend on the order of calls.
 */
#include "DataModuleFixture.h"

#include <Converter.h>
#include <DataAccess.h>
#include <Field.h>
#include <MessageCatalogue.h>
#include <StartupError.h>
#include <Statement.h>

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// These are the table indexes that openTableAccess and locateInTable take; the SQL in the tests
// shows which tables they reach.
constexpr int Kontrahenci = 16;
constexpr int Faktury = 0;

} // namespace

class DataAccessTest : public DataModuleTest
{
protected:
    // The base prepares the module without connecting it, so the connection has to follow here.
    void SetUp() override
    {
        DataModuleTest::SetUp();
        // A skip in the base SetUp returns only from that function. Without this check connectOk
        // would go on with a module that was never created.
        if (IsSkipped())
            return;
        connectOk();
    }

    // Stores one row through the shared table and leaves the table standing on a row of its own
    // choosing, so tests locate or call first before they rely on a position. FIRMA gets a null
    // string when no firm is given.
    void addParty(const QString &ident, const QString &firm = QString())
    {
        auto table = DataAccessI::openTableAccess(Kontrahenci, false);
        table->append();
        table->setString(QStringLiteral("IDENT"), ident);
        table->setString(QStringLiteral("FIRMA"), firm);
        table->post();
    }
};

// Runs the searches in a fixed order on one table, because a search that fails must leave the
// table on the row the previous one reached.
TEST_F(DataAccessTest, LocateInTableFindsByKeyWithEveryOption)
{
    for (const char *ident : {"ABc", "Abd", "xyz", "ab"})
        addParty(QString::fromLatin1(ident));
    struct Case
    {
        const char *value;
        // 0 asks for the exact text, 1 ignores case, and 2 accepts a row that begins with the
        // value.
        int options;
        bool found;
        const char *reached; // the row the table stands on afterwards
    };
    // The order matters: "abc" with 0 finds nothing and stays on "xyz" from the case before, while
    // the same text with 1 moves to "ABc". Later "zz" fails and stays on the "xyz" that "xy" had
    // found.
    const Case cases[] = {
        {"xyz", 0, true, "xyz"}, {"abc", 0, false, "xyz"}, {"abc", 1, true, "ABc"},
        {"ABD", 1, true, "Abd"}, {"xy", 2, true, "xyz"},   {"zz", 2, false, "xyz"},
        {"", 0, false, "xyz"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(DataAccessI::locateInTable(Kontrahenci, QStringLiteral("IDENT"),
                                             QString::fromLatin1(c.value), c.options),
                  c.found);
        // The access object is opened after the locate, so the row it shows comes from the shared
        // table and not from anything the object remembers.
        auto table = DataAccessI::openTableAccess(Kontrahenci, false);
        EXPECT_EQ(table->getString(QStringLiteral("IDENT")), QString::fromLatin1(c.reached));
    }
    // Partial and case-insensitive: any row whose text starts with "ab" in any case.
    EXPECT_TRUE(DataAccessI::locateInTable(Kontrahenci, QStringLiteral("IDENT"),
                                           QStringLiteral("ab"), 2));
    auto table = DataAccessI::openTableAccess(Kontrahenci, false);
    // "ABc", "Abd" and "ab" all qualify, so only the beginning is checked and not which of them
    // came first.
    EXPECT_TRUE(table->getString(QStringLiteral("IDENT")).startsWith(QStringLiteral("ab"),
                                                                     Qt::CaseInsensitive));
    // After a keyed locate the cursor still reaches every row from the first.
    table->first();
    int rows = 0;
    while (!table->eof()) {
        ++rows;
        table->next();
    }
    // The walk and count() are checked apart: a table still narrowed to the located row could give
    // 1 for either of them.
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(table->count(), 4);
    // A field the table does not have is a logged failure.
    EXPECT_FALSE(DataAccessI::locateInTable(Kontrahenci, QStringLiteral("NO_SUCH"),
                                            QStringLiteral("x"), 0));
    // Exactly one error also shows that the searches above that found no row logged nothing; only
    // the unknown field counts as a failure.
    ASSERT_EQ(logger.errors.size(), 1);
    EXPECT_TRUE(logger.errors.first().startsWith(QStringLiteral("locateInternal ")));
}

// A keyed locate narrows the shared table in place; what a caller does next on it must
// work as on a table opened afresh, and each table keeps its own row.
TEST_F(DataAccessTest, LocatedRowIsEditedPostedAndReReadWhileEachTableKeepsItsRow)
{
    for (const char *ident : {"K1", "K2", "K3"})
        addParty(QString::fromLatin1(ident), QStringLiteral("Firma ") + QString::fromLatin1(ident));
    // exec returns a null string on success and the database's message otherwise, so a failed
    // insert prints its cause in the assertion.
    ASSERT_EQ(exec(QStringLiteral("INSERT INTO FAKTURY (NR_FAKTURY, BRUTTO) VALUES ('F/1', 10)")),
              QString());
    ASSERT_EQ(exec(QStringLiteral("INSERT INTO FAKTURY (NR_FAKTURY, BRUTTO) VALUES ('F/2', 20)")),
              QString());

    // Both tables are located before either access object exists. The positions must therefore
    // live in the tables, and the second locate must not disturb the first.
    ASSERT_TRUE(
        DataAccessI::locateInTable(Kontrahenci, QStringLiteral("IDENT"), QStringLiteral("K2"), 0));
    ASSERT_TRUE(DataAccessI::locateInTable(Faktury, QStringLiteral("NR_FAKTURY"),
                                           QStringLiteral("F/2"), 0));
    auto parties = DataAccessI::openTableAccess(Kontrahenci, false);
    auto invoices = DataAccessI::openTableAccess(Faktury, false);
    EXPECT_EQ(parties->getString(QStringLiteral("FIRMA")), QStringLiteral("Firma K2"));
    EXPECT_EQ(invoices->getDouble(QStringLiteral("BRUTTO")), 20.0);

    parties->edit();
    parties->setString(QStringLiteral("FIRMA"), QStringLiteral("Nowa"));
    parties->post();
    EXPECT_FALSE(parties->isEditing());
    // A separate statement reads the value, so the check does not rest on what the table holds in
    // its own buffer.
    EXPECT_EQ(scalar(QStringLiteral("SELECT FIRMA FROM KONTRAHENCI WHERE IDENT = 'K2'")),
              QStringLiteral("Nowa"));

    // Rows written past the table are found as they are now.
    ASSERT_EQ(
        exec(QStringLiteral("UPDATE KONTRAHENCI SET FIRMA = 'Z zewnątrz' WHERE IDENT = 'K1'")),
        QString());
    // K1 was changed by plain SQL after the table had been read. The locate has to fetch the row
    // again, or the old "Firma K1" would still show.
    ASSERT_TRUE(
        DataAccessI::locateInTable(Kontrahenci, QStringLiteral("IDENT"), QStringLiteral("K1"), 0));
    EXPECT_EQ(parties->getString(QStringLiteral("FIRMA")), QStringLiteral("Z zewnątrz"));
    ASSERT_TRUE(
        DataAccessI::locateInTable(Kontrahenci, QStringLiteral("IDENT"), QStringLiteral("K2"), 0));
    EXPECT_EQ(parties->getString(QStringLiteral("FIRMA")), QStringLiteral("Nowa"));
    // A miss keeps the party table on K2, the last row found, and the searches among parties never
    // move the invoice table off F/2.
    EXPECT_FALSE(
        DataAccessI::locateInTable(Kontrahenci, QStringLiteral("IDENT"), QStringLiteral("K9"), 0));
    EXPECT_EQ(parties->getString(QStringLiteral("IDENT")), QStringLiteral("K2"));
    EXPECT_EQ(invoices->getString(QStringLiteral("NR_FAKTURY")), QStringLiteral("F/2"));

    // A new row appended after a locate is stored, and the whole table is reached again.
    addParty(QStringLiteral("K4"));
    // addParty worked through an access object of its own, yet the one held here counts the new
    // row: three at the start and one more.
    EXPECT_EQ(parties->count(), 4);
    parties->first();
    QStringList seen;
    while (!parties->eof()) {
        seen << parties->getString(QStringLiteral("IDENT"));
        parties->next();
    }
    // Sorting before the comparison keeps the test free of any assumption about the order in which
    // the table gives its rows.
    seen.sort();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("K1"), QStringLiteral("K2"), QStringLiteral("K3"),
                                 QStringLiteral("K4")}));
    EXPECT_TRUE(logger.errors.isEmpty());
}

// The schema upgrade adds columns and reconnects; a statement run without reconnecting is
// seen as well.
TEST_F(DataAccessTest, LocateSeesAColumnAddedWhileTheTableWasOpen)
{
    addParty(QStringLiteral("K1"));
    // Each pass needs a new column name, EXTRA_1 and then EXTRA_2, since the first column still
    // exists in the second pass.
    int added = 0;
    for (const bool reconnect : {true, false}) {
        SCOPED_TRACE(reconnect);
        // This locate opens the table with its old set of columns, so the ALTER below happens
        // behind a table already in use.
        ASSERT_TRUE(DataAccessI::locateInTable(Kontrahenci, QStringLiteral("IDENT"),
                                               QStringLiteral("K1"), 0));
        const QString column = QStringLiteral("EXTRA_%1").arg(++added);
        ASSERT_TRUE(DataAccessI::useDynamic(
            QStringLiteral("ALTER TABLE KONTRAHENCI ADD %1 VARCHAR(20)").arg(column), reconnect,
            true));
        // Firebird completes a schema change at commit, so the column has to be committed before
        // the UPDATE can name it.
        DataAccessI::commitDatabase(0);
        ASSERT_EQ(exec(QStringLiteral("UPDATE KONTRAHENCI SET %1 = 'nowa' WHERE IDENT = 'K1'")
                           .arg(column)),
                  QString());
        // The second locate is the step under test: it must notice that the columns changed, even
        // in the pass without a reconnect.
        ASSERT_TRUE(DataAccessI::locateInTable(Kontrahenci, QStringLiteral("IDENT"),
                                               QStringLiteral("K1"), 0));
        auto parties = DataAccessI::openTableAccess(Kontrahenci, false);
        // The second argument asks for a log entry if the field is unknown, which the check for an
        // empty error log at the end would catch.
        EXPECT_EQ(parties->getString(column, true), QStringLiteral("nowa"));
        // Reading the new column is not enough. Editing and posting show that the table can also
        // write it back.
        parties->edit();
        parties->setString(column, QStringLiteral("zmieniona"));
        parties->post();
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT %1 FROM KONTRAHENCI WHERE IDENT = 'K1'").arg(column)),
            QStringLiteral("zmieniona"));
    }
    EXPECT_TRUE(logger.errors.isEmpty());
}

// A located row is a place inside the whole table: walking on from it with next or prior
// reaches the rows before and after it, whichever locate found it and however many rows
// matched the search.
TEST_F(DataAccessTest, WalkingOnFromALocatedRowSeesTheWholeTable)
{
    for (const char *ident : {"P1", "P2", "P3", "P4", "P5"})
        addParty(QString::fromLatin1(ident), QStringLiteral("Firma ") + QString::fromLatin1(ident));
    auto table = DataAccessI::openTableAccess(Kontrahenci, false);
    // The order is taken from a full walk before any search and serves as the reference for what
    // lies before and after each located row.
    QStringList order;
    for (table->first(); !table->eof(); table->next())
        order << table->getString(QStringLiteral("IDENT"));
    ASSERT_EQ(order.size(), 5);

    struct Case
    {
        const char *value;
        int options;
        const char *found;
    };
    // The cases cover a row in the middle, a search ignoring case, a beginning that all five rows
    // share, and the last row, after which nothing follows.
    const Case cases[] = {{"P3", 0, "P3"}, {"p4", 1, "P4"}, {"P", 2, "P1"}, {"P5", 0, "P5"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        const QString found = QString::fromLatin1(c.found);
        // With the rows in the order P1 to P5, "P3" gives 2: the walk forward must then see P4 and
        // P5, and the walk back P1 and P2.
        const int at = int(order.indexOf(found));
        ASSERT_TRUE(DataAccessI::locateInTable(Kontrahenci, QStringLiteral("IDENT"),
                                               QString::fromLatin1(c.value), c.options));
        EXPECT_EQ(table->getString(QStringLiteral("IDENT")), found);
        EXPECT_EQ(table->count(), 5);
        QStringList after;
        // The loop starts with next, so the located row itself is left out. For the last row it
        // ends at once, and mid(5) is an empty list too.
        for (table->next(); !table->eof(); table->next())
            after << table->getString(QStringLiteral("IDENT"));
        EXPECT_EQ(after, order.mid(at + 1));

        // The walk forward ended past the last row, so the row is located again before walking
        // back.
        ASSERT_TRUE(DataAccessI::locateInTable(Kontrahenci, QStringLiteral("IDENT"),
                                               QString::fromLatin1(c.value), c.options));
        QStringList before;
        // Exactly as many steps as there are rows before the located one, so prior never runs past
        // the first. Prepending turns the backward walk into table order.
        for (int i = 0; i < at; ++i) {
            table->prior();
            before.prepend(table->getString(QStringLiteral("IDENT")));
        }
        EXPECT_EQ(before, order.mid(0, at));
        // A step back from the located row and forward again returns to it.
        ASSERT_TRUE(DataAccessI::locateInTable(Kontrahenci, QStringLiteral("IDENT"),
                                               QString::fromLatin1(c.value), c.options));
        table->next();
        // From the last row next reaches the end, and there is no following row to step back from.
        if (!table->eof()) {
            table->prior();
            EXPECT_EQ(table->getString(QStringLiteral("IDENT")), found);
        }
    }
    EXPECT_TRUE(logger.errors.isEmpty()) << logger.errors.join(QLatin1Char('\n')).toStdString();
}

// Scratch tables with cached updates are searched in memory: a locate must not drop rows
// that are not applied yet.
TEST_F(DataAccessTest, LocateInACachedTableKeepsItsPendingRows)
{
    constexpr int Pozycje = 62;
    // The posted rows stay in the table's cache and are not applied, so reopening the table for a
    // search would lose them.
    auto items = DataAccessI::openTableAccess(Pozycje, false);
    for (const char *name : {"Olej", "Filtr"}) {
        items->append();
        items->setString(QStringLiteral("NAZWA"), QString::fromUtf8(name));
        items->post();
    }
    EXPECT_TRUE(
        DataAccessI::locateInTable(Pozycje, QStringLiteral("NAZWA"), QStringLiteral("olej"), 1));
    EXPECT_EQ(items->getString(QStringLiteral("NAZWA")), QStringLiteral("Olej"));
    EXPECT_FALSE(
        DataAccessI::locateInTable(Pozycje, QStringLiteral("NAZWA"), QStringLiteral("Pasek"), 0));
    // Checked after one search that hit and one that missed: neither may apply the pending rows or
    // throw them away.
    EXPECT_TRUE(module->getTable(Pozycje)->updatesPending());
    EXPECT_EQ(items->count(), 2);
    EXPECT_TRUE(logger.errors.isEmpty());
}

// Each text is stored in both IDENT and FIRMA. Locating by the first and comparing the second
// proves that the right row was reached and that the text came back unchanged.
TEST_F(DataAccessTest, TextsWithQuotesPercentAndBackslashAreStoredAndFoundExactly)
{
    // The texts hold characters with a meaning in SQL or LIKE: a quote, a percent sign, a
    // backslash, an underscore and a comment mark. The last one holds Polish letters outside
    // ASCII.
    const QString texts[] = {QStringLiteral("O'Brien & Syn"), QStringLiteral("100% pewności"),
                             QStringLiteral("C:\\dane\\x_y"), QStringLiteral("'; DROP TABLE X; --"),
                             QStringLiteral("Łódź żółć")};
    for (const QString &text : texts)
        addParty(text, text);
    // A second text beginning with "100" makes the prefix count at the end 2, while only one text
    // begins with "100%".
    addParty(QStringLiteral("100 zł"));
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        ASSERT_TRUE(DataAccessI::locateInTable(Kontrahenci, QStringLiteral("IDENT"), text, 0));
        auto table = DataAccessI::openTableAccess(Kontrahenci, false);
        EXPECT_EQ(table->getString(QStringLiteral("FIRMA")), text);
        EXPECT_TRUE(DataAccessI::exists(
            QStringLiteral("SELECT * FROM KONTRAHENCI WHERE IDENT = :IDENT"),
            {{QStringLiteral("IDENT"), text}}));
    }
    // Wildcards of LIKE mean nothing to a partial locate.
    EXPECT_TRUE(DataAccessI::locateInTable(Kontrahenci, QStringLiteral("IDENT"),
                                           QStringLiteral("100%"), 2));
    // Taken as a wildcard, "%" would match every row; taken as text, it matches none, since no
    // IDENT begins with it.
    EXPECT_FALSE(DataAccessI::locateInTable(Kontrahenci, QStringLiteral("IDENT"),
                                            QStringLiteral("%"), 2));
    EXPECT_FALSE(DataAccessI::locateInTable(Kontrahenci, QStringLiteral("IDENT"),
                                            QStringLiteral("C:\\dane\\x%"), 2));
    // STARTING WITH compares a plain beginning and knows no wildcards, so it finds "100% pewności"
    // and "100 zł".
    EXPECT_EQ(DataAccessI::countRows(QStringLiteral("SELECT * FROM KONTRAHENCI WHERE IDENT "
                                                    "STARTING WITH :P"),
                                     {{QStringLiteral("P"), QStringLiteral("100")}}),
              2);
}

// A refused post shows one message, logs one error and leaves the row in editing, so that the
// input is still there to correct.
TEST_F(DataAccessTest, TextTheDatabaseCannotHoldIsRefusedWithTheSaveMessageAndItsCause)
{
    auto table = DataAccessI::openTableAccess(Kontrahenci, false);
    table->append();
    table->setString(QStringLiteral("IDENT"), QStringLiteral("日本"));
    table->post();
    EXPECT_TRUE(table->isEditing());
    ASSERT_EQ(messages.texts().size(), 1);
    // The save message, then why: the character the database cannot hold.
    EXPECT_TRUE(messages.texts().first().startsWith(getMessageInformation(65, QString()).second
                                                    + QStringLiteral("\n\n")))
        << messages.texts().first().toStdString();
    EXPECT_TRUE(messages.texts().first().contains(QStringLiteral("nie może przechować")));
    ASSERT_EQ(logger.errors.size(), 1);
    EXPECT_TRUE(logger.errors.first().startsWith(QStringLiteral("DataAccess::post ")));
    // The refused row is still being edited. Cancelling drops it, and the count then shows that
    // nothing of it reached the database.
    module->getTable(Kontrahenci)->cancel();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM KONTRAHENCI")), QStringLiteral("0"));
}

TEST_F(DataAccessTest, CountRowsCountsEveryRowAndLogsAFailingStatement)
{
    ASSERT_EQ(exec(QStringLiteral("EXECUTE BLOCK AS DECLARE I INT = 0; BEGIN WHILE (I < 250) DO "
                                  "BEGIN INSERT INTO KONTRAHENCI (IDENT) VALUES ('K' || :I); I = I "
                                  "+ 1; END END")),
              QString());
    EXPECT_EQ(DataAccessI::countRows(QStringLiteral("SELECT * FROM KONTRAHENCI ORDER BY IDENT")),
              250);
    // An unnamed expression cannot stand in a derived table: counted by reading instead.
    EXPECT_EQ(DataAccessI::countRows(QStringLiteral("SELECT RABAT + 1 FROM KONTRAHENCI")), 250);
    // Falling back to reading the rows is a normal path, so the first attempt must leave nothing
    // in the error log.
    EXPECT_TRUE(logger.errors.isEmpty());
    // A failing statement counts as 0, just like an empty result; the log entry is what tells the
    // two apart.
    EXPECT_EQ(DataAccessI::countRows(QStringLiteral("SELEC * FROM KONTRAHENCI")), 0);
    ASSERT_EQ(logger.errors.size(), 1);
    EXPECT_TRUE(logger.errors.first().startsWith(QStringLiteral("DataAccessI::openQuery ")));
    // The entry ends with the statement itself, so a failure can be traced to its SQL.
    EXPECT_TRUE(logger.errors.first().endsWith(QStringLiteral(" >> SQL: SELEC * FROM KONTRAHENCI")));
    // exists answers false for a statement that cannot run as well as for one without rows.
    EXPECT_FALSE(DataAccessI::exists(QStringLiteral("SELECT * FROM NO_SUCH_TABLE")));
    EXPECT_TRUE(DataAccessI::exists(QStringLiteral("SELECT * FROM KONTRAHENCI")));
}

TEST_F(DataAccessTest, OpenQueryAccessFollowsTheStartupState)
{
    ASSERT_TRUE(DataAccessI::openQuery(58, QStringLiteral("SELECT 1 AS ONE FROM RDB$DATABASE")));
    // With this error recorded, new SQL is refused and the query keeps its former text, as the
    // next two checks show.
    recordStartupError(5);
    EXPECT_FALSE(DataAccessI::openQueryAccess(58, QStringLiteral("SELECT 2 FROM RDB$DATABASE"), false));
    EXPECT_EQ(module->getQuery(58)->sql(), QStringLiteral("SELECT 1 AS ONE FROM RDB$DATABASE"));
    // A null SQL text asks for the query as it stands, which is allowed even while the error is
    // recorded.
    auto current = DataAccessI::openQueryAccess(58, QString(), false);
    ASSERT_TRUE(current);
    EXPECT_EQ(current->getInt(QStringLiteral("ONE")), 1);
    resetStartupError();
    EXPECT_FALSE(DataAccessI::openQuery(65, QStringLiteral("SELECT 1 FROM RDB$DATABASE")));
}

TEST_F(DataAccessTest, GettersGiveNeutralValuesAndLogAsAsked)
{
    ASSERT_EQ(exec(QStringLiteral("INSERT INTO FAKTURY (NR_FAKTURY, ZAPLACONA, RODZAJ) VALUES "
                                  "('N/1', -1, 2)")),
              QString());
    ASSERT_TRUE(DataAccessI::locateInTable(Faktury, QStringLiteral("NR_FAKTURY"),
                                           QStringLiteral("N/1"), 0));
    auto row = DataAccessI::openTableAccess(Faktury, false);
    // -1 reads as false and 2 as true, so getBool is neither a test for nonzero nor a comparison
    // with 1.
    EXPECT_FALSE(row->getBool(QStringLiteral("ZAPLACONA")));
    EXPECT_TRUE(row->getBool(QStringLiteral("RODZAJ")));
    // NULL fields are no failure.
    EXPECT_EQ(row->getString(QStringLiteral("WALUTA")), QString());
    EXPECT_EQ(row->getInt(QStringLiteral("MIES_SP")), 0);
    EXPECT_EQ(row->getDouble(QStringLiteral("NETTO")), 0.0);
    // A NULL date gives 0.0, while a field that does not exist gives 1.0 below. Callers can tell
    // the two apart by value.
    EXPECT_EQ(row->getDate(QStringLiteral("DATA_WYST")), 0.0);
    EXPECT_TRUE(logger.errors.isEmpty());
    // With false as the second argument an unknown field gives the same neutral value but writes
    // nothing to the log.
    EXPECT_EQ(row->getInt(QStringLiteral("NO_SUCH"), false), 0);
    EXPECT_EQ(row->getString(QStringLiteral("NO_SUCH"), false), QString());
    EXPECT_TRUE(logger.errors.isEmpty());
    EXPECT_EQ(row->getDate(QStringLiteral("NO_SUCH")), 1.0);
    EXPECT_EQ(row->getDouble(QStringLiteral("NO_SUCH")), 0.0);
    // Only the two calls without that argument are logged, in call order, each under the name of
    // its getter.
    ASSERT_EQ(logger.errors.size(), 2);
    EXPECT_TRUE(logger.errors[0].startsWith(QStringLiteral("DataAccess::getDate ")));
    EXPECT_TRUE(logger.errors[1].startsWith(QStringLiteral("DataAccess::getDouble ")));
}

TEST_F(DataAccessTest, SettersWriteWhatTheyPromise)
{
    auto table = DataAccessI::openTableAccess(Faktury, false);
    table->append();
    // The last argument trims both ends, tab included, and keeps the space inside: "  F/1 x \t"
    // becomes "F/1 x".
    table->setString(QStringLiteral("NR_FAKTURY"), QStringLiteral("  F/1 x \t"), true);
    // The value comes as a double and loses its fraction toward zero: -2.7 is stored as -2, and
    // 1234567.9 further down as 1234567.
    table->setLargeInt(QStringLiteral("RODZAJ"), -2.7);
    table->setBool(QStringLiteral("ZAPLACONA"), true);
    table->setDouble(QStringLiteral("NETTO"), 12.34);
    table->setDate(QStringLiteral("DATA_WYST"), dateToSerial(QDate(2026, 8, 31)));
    table->setString(QStringLiteral("WALUTA"), QStringLiteral("PLN"));
    // The field is filled first, so clearing has something to remove. COALESCE below then tells
    // NULL from an empty text.
    table->clearField(QStringLiteral("WALUTA"));
    table->post();
    EXPECT_FALSE(table->isEditing());
    // The brackets make any space left at either end visible. No WHERE is needed, as the table
    // holds this one row.
    EXPECT_EQ(scalar(QStringLiteral("SELECT '[' || NR_FAKTURY || ']' FROM FAKTURY")),
              QStringLiteral("[F/1 x]"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT RODZAJ FROM FAKTURY")), QStringLiteral("-2"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ZAPLACONA FROM FAKTURY")), QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COALESCE(WALUTA, 'null') FROM FAKTURY")),
              QStringLiteral("null"));
    EXPECT_DOUBLE_EQ(table->getDouble(QStringLiteral("NETTO")), 12.34);
    EXPECT_EQ(serialToDate(table->getDate(QStringLiteral("DATA_WYST"))), QDate(2026, 8, 31));
    table->edit();
    table->setLargeInt(QStringLiteral("RODZAJ"), 1234567.9);
    table->post();
    EXPECT_EQ(scalar(QStringLiteral("SELECT RODZAJ FROM FAKTURY")), QStringLiteral("1234567"));
    EXPECT_TRUE(logger.errors.isEmpty()) << logger.errors.join(QLatin1Char('\n')).toStdString();
    table->setInt(QStringLiteral("RODZAJ"), 5, false); // not editing: silent failure
    EXPECT_TRUE(logger.errors.isEmpty());
    // Without the quiet flag the same misuse is logged, so the count goes from zero to exactly
    // one.
    table->setBool(QStringLiteral("RODZAJ"), true);
    EXPECT_EQ(logger.errors.size(), 1);
}

TEST_F(DataAccessTest, NavigationBookmarksAndDeletion)
{
    for (const char *ident : {"A", "B", "C"})
        addParty(QString::fromLatin1(ident));
    auto table = DataAccessI::openTableAccess(Kontrahenci, false);
    EXPECT_TRUE(table->hasRecords());
    EXPECT_EQ(table->count(), 3);
    table->first();
    table->next();
    // The bookmark is taken on the second of three rows, so that last really moves away from it
    // before gotoBookmark returns.
    table->saveBookmark();
    const QString second = table->getString(QStringLiteral("IDENT"));
    table->last();
    EXPECT_NE(table->getString(QStringLiteral("IDENT")), second);
    table->gotoBookmark();
    EXPECT_EQ(table->getString(QStringLiteral("IDENT")), second);
    // Stepping back from the second row reaches the first, so that is the row deleted and two
    // remain.
    table->prior();
    table->deleteRecord();
    // Deleting through a main table commits at once.
    module->transaction(0).rollbackRetaining();
    // The rollback would bring the row back if the delete were still uncommitted, so a count of 2
    // proves the commit.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM KONTRAHENCI")), QStringLiteral("2"));
    EXPECT_TRUE(messages.texts().isEmpty());
}

// A rollback follows each step and undoes whatever is not committed: the posted item disappears,
// while the deleted one stays deleted.
TEST_F(DataAccessTest, ItemTablesCommitDeletesButNotPosts)
{
    auto items = DataAccessI::openItemsTableAccess(0);
    items->append();
    items->setString(QStringLiteral("NR_FAKTURY"), QStringLiteral("F/9"));
    items->setInt(QStringLiteral("LP"), 1);
    items->post();
    module->transaction(0).rollbackRetaining();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM WYST_POZYCJE")), QStringLiteral("0"));
    // exec commits on its own, so this row survives the rollbacks and is there to be deleted.
    ASSERT_EQ(exec(QStringLiteral("INSERT INTO WYST_POZYCJE (NR_FAKTURY, LP) VALUES ('F/9', 1)")),
              QString());
    items.reset(); // closes the item table
    EXPECT_FALSE(module->getItemsTable(0)->isActive());
    // The table was closed, so opening it again reads the row inserted by SQL in the meantime.
    items = DataAccessI::openItemsTableAccess(0);
    ASSERT_TRUE(items->hasRecords());
    items->deleteRecord();
    module->transaction(0).rollbackRetaining();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM WYST_POZYCJE")), QStringLiteral("0"));
}

TEST_F(DataAccessTest, BlobsRoundTripAsRawBytes)
{
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    auto images = DataAccessI::openTableAccess(63, false);
    images->append();
    images->setInt(QStringLiteral("ID"), 1);
    images->setString(QStringLiteral("NAME"), QStringLiteral("logo"));
    images->setInt(QStringLiteral("DELETED"), 0);
    images->setInt(QStringLiteral("TYPE"), 1);
    // setImage also takes a device, so a bare nullptr would not say which overload is meant. A
    // null picture must not disturb the row being filled.
    images->setImage(QStringLiteral("IMAGE"), static_cast<const QImage *>(nullptr));
    images->setImage(QStringLiteral("IMAGE"), &picture);
    images->post();
    auto stream = images->createBlobStream(QStringLiteral("IMAGE"));
    ASSERT_TRUE(stream);
    QImage back;
    // Loading as PNG shows the format in which setImage stores a picture.
    ASSERT_TRUE(back.load(stream.get(), "PNG"));
    EXPECT_EQ(back.size(), picture.size());

    // 70000 bytes are more than the 65535 a single Firebird blob segment can hold, so the value
    // has to be written and read in parts.
    QByteArray bytes(70000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    // A device is stored byte for byte. Since 7 is odd, i * 7 runs through all 256 byte values,
    // zero included, so a stop at a zero byte or a text conversion would show.
    QBuffer source(&bytes);
    source.open(QIODevice::ReadOnly);
    images->edit();
    images->setImage(QStringLiteral("IMAGE"), &source);
    images->post();
    EXPECT_EQ(images->createBlobStream(QStringLiteral("IMAGE"))->readAll(), bytes);
    EXPECT_EQ(images->createBlobStream(QStringLiteral("NO_SUCH")), nullptr);
}

TEST_F(DataAccessTest, UseDynamicAndCommits)
{
    // The second argument asks for a reconnect, which a failed statement does not get. The third,
    // false, sends the failure to the debug log instead of the error log.
    EXPECT_FALSE(DataAccessI::useDynamic(QStringLiteral("DROP TABLE NO_SUCH_TABLE"), true, false));
    EXPECT_TRUE(logger.errors.isEmpty());
    ASSERT_FALSE(logger.debugs.isEmpty());
    EXPECT_TRUE(logger.debugs.last().startsWith(QStringLiteral("DataAccessI::useDynamic ")));
    // Not reconnected: the main tables stay open.
    EXPECT_TRUE(module->getTable(Kontrahenci)->isActive());

    // The closing semicolon is accepted, and the quote in a'b needs no escaping because the value
    // goes in as a parameter.
    EXPECT_TRUE(DataAccessI::useDynamic(
        QStringLiteral("INSERT INTO KONTRAHENCI (IDENT) VALUES (:IDENT);"), false, true,
        {{QStringLiteral("IDENT"), QStringLiteral("a'b")}}));
    for (int which : {0, 7}) {
        DataAccessI::commitDatabase(which);
        // The rollback undoes anything still uncommitted, so a count of 1 shows that the row is
        // stored for good.
        module->transaction(0).rollbackRetaining();
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM KONTRAHENCI")), QStringLiteral("1"));
    }
    // The scratch connection commits on its own.
    {
        fb::Statement insert(module->connection(1), module->transaction(1),
                             QStringLiteral("INSERT INTO WZ (NR_FAKTURY) VALUES ('W/1')"));
        insert.execute();
    }
    DataAccessI::commitDatabase(1);
    module->transaction(1).rollbackRetaining();
    fb::Statement count(module->connection(1), module->transaction(1),
                        QStringLiteral("SELECT COUNT(*) FROM WZ"));
    auto cursor = count.openCursor();
    ASSERT_TRUE(cursor->fetch());
    EXPECT_EQ(cursor->value(0).toInt(), 1);

    // emptyTable empties a scratch table and shows it empty: the whole table, also when only
    // some of its rows were shown.
    {
        fb::Statement insert(module->connection(1), module->transaction(1),
                             QStringLiteral("INSERT INTO WZ (NR_FAKTURY) VALUES ('W/2')"));
        insert.execute();
    }
    auto wz = DataAccessI::openTableAccess(30, false);
    // This is the same table that wz works on, so a filter set here limits what wz shows.
    Dataset *table = module->getTable(TableIndex(30));
    // The filter is set while the table is closed and takes effect when it opens. W/1 is then
    // hidden and only W/2 shown.
    table->close();
    table->setTableFilter(QStringLiteral("NR_FAKTURY = 'W/2'"));
    table->open();
    EXPECT_TRUE(wz->hasRecords());
    wz->emptyTable();
    EXPECT_FALSE(wz->hasRecords());
    EXPECT_TRUE(table->tableFilter().isEmpty());
    // Counted by SQL, past any filter: 0 means that W/1, which was not shown, was deleted as well.
    fb::Statement left(module->connection(1), module->transaction(1),
                       QStringLiteral("SELECT COUNT(*) FROM WZ"));
    auto rows = left.openCursor();
    ASSERT_TRUE(rows->fetch());
    EXPECT_EQ(rows->value(0).toInt(), 0);
}

TEST_F(DataAccessTest, ListQueryWithPersistentFieldsRefusesOtherFields)
{
    // The list's own fields, the amount still to pay among them, and one more.
    ASSERT_TRUE(DataAccessI::openQuery(
        0, QStringLiteral("SELECT f.*, 0 AS DO_ZAPLATY, 1 AS EXTRA FROM FAKTURY f")));
    // The null SQL text takes over the query opened just above with its fields already set up.
    auto list = DataAccessI::openQueryAccess(0, QString(), false);
    // The column holds 1 in the result, but it is not among the list's fields, so the getter gives
    // its neutral 0.
    EXPECT_EQ(list->getInt(QStringLiteral("EXTRA"), false), 0);
    EXPECT_EQ(module->getQuery(0)->findField(QStringLiteral("EXTRA")), nullptr);
    EXPECT_NE(module->getQuery(0)->findField(QStringLiteral("STATUS_KSEF")), nullptr);
}
