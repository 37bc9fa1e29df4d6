/*
 * Runs the fb client wrappers against real Firebird databases through the embedded engine and
 * checks values, column metadata, error details and transaction states. A test that needs a
 * database builds its own FbTestDatabase, so no tables or rows pass from one test to the next. The
 * usual path is to create a table with exec, commit with commitRetaining so that later statements
 * can use it, prepare a Statement with ? markers, bind by zero-based index, execute, and read back
 * through a cursor. A cursor depends on its transaction and a transaction on its attachment, so
 * the order in which they end matters. The connection string, ICU lookup and NamedSql tests need
 * no database at all.
 */
#include "FbTestDatabase.h"

#include <FbClient.h>
#include <FbError.h>
#include <NamedSql.h>
#include <Statement.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <dlfcn.h>

namespace {

// Returns column 0 of the first row, so it suits SELECT COUNT(*) and similar one-row queries. It
// checks the fetch with EXPECT because the ASSERT macros return without a value, which a function
// returning int does not allow. The statement runs in db's own transaction and so sees its
// uncommitted rows.
int countRows(FbTestDatabase &db, const QString &sql)
{
    fb::Statement st(db.attachment, db.transaction, sql);
    auto cursor = st.openCursor();
    EXPECT_TRUE(cursor->fetch());
    return cursor->value(0).toInt();
}

} // namespace

TEST(FbAttachment, CreatesWin1250DatabaseWithPolishCollationAndReattaches)
{
    FbTestDatabase db;
    {
        // The inner block destroys this statement and its cursor before the transaction is
        // committed and the attachment detached further down. TRIM removes the padding of the
        // system table's fixed-width name column, which would break the exact comparison.
        fb::Statement st(db.attachment, db.transaction,
                         QStringLiteral("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE"));
        auto cursor = st.openCursor();
        ASSERT_TRUE(cursor->fetch());
        EXPECT_EQ(cursor->value(0).toString(), QStringLiteral("WIN1250"));
    }
    db.exec(QStringLiteral("CREATE TABLE WORDS (W VARCHAR(20))"));
    // Firebird finishes creating a table at commit, so the INSERT below could not be prepared
    // before this. The retaining form keeps the same transaction object active, with no new
    // start() needed.
    db.transaction.commitRetaining();
    fb::Statement insert(db.attachment, db.transaction,
                         QStringLiteral("INSERT INTO WORDS (W) VALUES (?)"));
    for (const char *w : {"Żaba", "Mak", "Łoś", "Lis", "Źdźbło", "Zebra", "ćma", "Cebula"})
        insert.bind(0, QString::fromUtf8(w)).execute();
    // A full commit this time: the rows must be in the file and the transaction over before the
    // attachment goes away. After the reattach it has to be started again by hand.
    db.transaction.commit();
    db.attachment.detach();
    EXPECT_FALSE(db.attachment.isAttached());

    db.attachment.attach(db.params);
    EXPECT_EQ(db.attachment.databaseName(), db.params.path);
    db.transaction.start();
    // No COLLATE clause here, so the order comes from the collation the column got when the table
    // was created, read back from the file after the reattach.
    fb::Statement select(db.attachment, db.transaction,
                         QStringLiteral("SELECT W FROM WORDS ORDER BY W"));
    auto cursor = select.openCursor();
    QStringList order;
    while (cursor->fetch())
        order << cursor->value(0).toString();
    // Polish order: Ł after L, ć after C, Ź before Ż, all after Z; binary WIN1250 differs.
    EXPECT_EQ(order.join(QLatin1Char(' ')),
              QString::fromUtf8("Cebula ćma Lis Łoś Mak Zebra Źdźbło Żaba"));
}

// An empty server or exactly "localhost" gives the bare path, which the embedded engine opens
// itself. The match is case-sensitive: "LOCALHOST" counts as a remote name and is put before the
// path with a colon. A port given as "srv/3051" stays part of the server name.
TEST(FbAttachment, ConnectionStringNamesTheServerOnlyWhenRemote)
{
    EXPECT_EQ(fb::connectionString(QString(), QStringLiteral("/d/a.fdb")), "/d/a.fdb");
    EXPECT_EQ(fb::connectionString(QStringLiteral("localhost"), QStringLiteral("/d/a.fdb")),
              "/d/a.fdb");
    EXPECT_EQ(fb::connectionString(QStringLiteral("LOCALHOST"), QStringLiteral("/d/a.fdb")),
              "LOCALHOST:/d/a.fdb");
    EXPECT_EQ(fb::connectionString(QStringLiteral("srv/3051"), QStringLiteral("/d/a.fdb")),
              "srv/3051:/d/a.fdb");
}

TEST(FbAttachment, FailuresCarryTheServerMessage)
{
    TempDataFolder folder;
    fb::ConnectionParams params;
    params.path = folder.filePath(QStringLiteral("missing.fdb"));
    fb::Attachment attachment;
    try {
        attachment.attach(params);
        // FAIL() returns from the test at once, so an attach that wrongly succeeds ends it here
        // and the later checks do not run.
        FAIL() << "attached to a missing file";
    } catch (const fb::Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("missing.fdb"))) << e.what();
        EXPECT_NE(e.gdsCode(), 0);
    }
    EXPECT_FALSE(attachment.isAttached());

    // The fixture has already created test.fdb and is still attached to it, so create() with the
    // same params meets an existing file and must throw instead of replacing it.
    FbTestDatabase db;
    fb::Attachment second;
    EXPECT_THROW(second.create(db.params), fb::Error) << "created over an existing file";
}

// The engine asks for hundreds of ICU versions by bare name at its first attach; the
// program answers them from the folder of its own ICU instead of the loader's search.
TEST(FbClient, IcuLibrariesByBareNameComeFromTheLoadedIcuFolder)
{
    // The engine, loaded later, binds to the program's lookup only if the program exports it.
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "dlopen"), reinterpret_cast<void *>(&dlopen));

    const QString folder = fb::icuLibraryFolder();
    ASSERT_FALSE(folder.isEmpty()) << "Qt loads ICU, so this process has one";
    // The trailing slash is part of the contract: the code below joins folder and file name
    // directly, without adding a separator.
    ASSERT_TRUE(folder.endsWith(QLatin1Char('/'))) << folder.toStdString();
    // The installed version by its bare name ("libicuuc.so.72") is the very library loaded.
    QString installed;
    // Two dots pick the name with the major version only: "libicuuc.so.72" has two, while a full
    // name such as "libicuuc.so.72.1" has three and is passed over.
    for (const QString &name : QDir(folder).entryList({QStringLiteral("libicuuc.so.*")}))
        if (name.count(QLatin1Char('.')) == 2)
            installed = name;
    ASSERT_FALSE(installed.isEmpty());
    // RTLD_NOLOAD returns a handle only for a library that is already in the process and loads
    // nothing. Equal handles for the bare name and the full path therefore prove that both lead to
    // the same loaded library.
    void *byName = dlopen(installed.toLocal8Bit().constData(), RTLD_LAZY | RTLD_NOLOAD);
    void *byPath = dlopen((folder + installed).toLocal8Bit().constData(), RTLD_LAZY | RTLD_NOLOAD);
    EXPECT_NE(byName, nullptr) << installed.toStdString();
    EXPECT_EQ(byName, byPath);
    // Each successful dlopen adds a reference even with RTLD_NOLOAD, so both handles are closed
    // although they are expected to be equal.
    if (byName)
        dlclose(byName);
    if (byPath)
        dlclose(byPath);

    // A version that is not installed fails with the loader's own message.
    dlerror();
    EXPECT_EQ(dlopen("libicuuc.so.4_19", RTLD_LAZY), nullptr);
    // dlerror() returns the latest message and clears it, so it is read once and kept. The call
    // before dlopen discarded any older message. The full path in the text shows that the bare
    // name was turned into one in the ICU folder.
    const char *error = dlerror();
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(QString::fromLocal8Bit(error).contains(folder + QStringLiteral("libicuuc.so.4_19")))
        << error;

    // Every other name is the loader's as before.
    void *self = dlopen(nullptr, RTLD_LAZY);
    // A null name asks for the main program itself, so the program's dlopen has to cope with a
    // null pointer before it looks at the name.
    EXPECT_NE(self, nullptr);
    void *zlib = dlopen("libz.so.1", RTLD_LAZY);
    EXPECT_NE(zlib, nullptr) << dlerror();
    for (void *handle : {self, zlib})
        if (handle)
            dlclose(handle);
    EXPECT_EQ(dlopen("libgarvanto-no-such-library.so", RTLD_LAZY), nullptr);
}

TEST(FbStatement, ErrorsGiveMessageSqlCodeAndKind)
{
    FbTestDatabase db;
    try {
        // The constructor itself has to throw, since nothing is executed before FAIL(): a syntax
        // error shows up when the statement is prepared.
        fb::Statement st(db.attachment, db.transaction,
                         QStringLiteral("SELEKT 1 FROM RDB$DATABASE"));
        FAIL();
    } catch (const fb::Error &e) {
        EXPECT_EQ(e.sqlCode(), -104);
        EXPECT_TRUE(e.message().contains(QStringLiteral("Token unknown"))) << e.what();
    }
    db.exec(QStringLiteral("CREATE TABLE K (ID INTEGER NOT NULL PRIMARY KEY)"));
    db.transaction.commitRetaining();
    fb::Statement insert(db.attachment, db.transaction, QStringLiteral("INSERT INTO K VALUES (?)"));
    insert.bind(0, 1).execute();
    try {
        // Bound values stay in place after execute(), so this second run inserts ID 1 again and
        // hits the primary key.
        insert.execute();
        FAIL();
    } catch (const fb::Error &e) {
        EXPECT_TRUE(e.isUniqueViolation()) << e.what();
        EXPECT_FALSE(e.isTransliterationError());
        EXPECT_EQ(e.sqlCode(), -803);
    }
    try {
        // The same statement and transaction are used again after the failed insert: an error
        // undoes that one statement and leaves the transaction usable. Here the NOT NULL column
        // refuses the value and the message names it.
        insert.bindNull(0).execute();
        FAIL();
    } catch (const fb::Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("ID"))) << e.what();
    }
    // A parameter that was never bound is our own error, not a NULL.
    fb::Statement twoParams(db.attachment, db.transaction,
                            QStringLiteral("SELECT ID FROM K WHERE ID = ? OR ID = ?"));
    // Only index 0 is bound, which leaves index 1 open for the first check. With two markers the
    // valid indexes are 0 and 1, so bind(2, ...) is out of range.
    twoParams.bind(0, 1);
    EXPECT_THROW(twoParams.openCursor(), fb::Error);
    EXPECT_THROW(twoParams.bind(2, 1), fb::Error);
}

// Writes one row with a value for each column type, many of them at the edge of their range, then
// reads it back and compares the column descriptions. The bind order, the SELECT list and the
// expected table all follow the same column order, so a new column has to be added at the same
// place in each.
TEST(FbStatement, EveryTypeRoundTripsWithMetadata)
{
    FbTestDatabase db;
    db.exec(QStringLiteral(
        "CREATE TABLE ALLTYPES (ID INTEGER NOT NULL PRIMARY KEY, S SMALLINT, I INTEGER, "
        "L BIGINT, F FLOAT, D DOUBLE PRECISION, N NUMERIC(18,4), DC DECIMAL(9,2), "
        "NS NUMERIC(4,1), C CHAR(5), V VARCHAR(30), DT DATE, TM TIME, TS TIMESTAMP, "
        "BT BLOB SUB_TYPE TEXT, BB BLOB SUB_TYPE BINARY, B BOOLEAN, O VARCHAR(8) CHARACTER SET "
        "OCTETS)"));
    db.transaction.commitRetaining();

    // All 256 byte values once, zero included, so a blob cut at a zero byte or passed through a
    // character conversion would not compare equal.
    const QByteArray binary = [] {
        QByteArray b;
        for (int i = 0; i < 256; ++i)
            b.append(char(i));
        return b;
    }();
    const QDate date(2024, 2, 29);
    const QTime time(23, 59, 58, 123);
    const QDateTime stamp(QDate(1899, 12, 30), QTime(7, 5, 0));

    fb::Statement insert(
        db.attachment, db.transaction,
        QStringLiteral(
            "INSERT INTO ALLTYPES (ID, S, I, L, F, D, N, DC, NS, C, V, DT, TM, TS, "
            "BT, BB, B, O) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    EXPECT_EQ(insert.paramCount(), 18);
    // Index 3 takes the lowest BIGINT plus one, as the lowest itself cannot be written as a plain
    // literal. Index 6 gives the unscaled integer and a power of ten: 123456789012345678 with -4
    // means 12345678901234.5678. The bytes for index 17 carry an explicit length of 3, because
    // their first byte is zero and would end a C string.
    insert.bind(0, 1)
        .bind(1, -32768)
        .bind(2, 2147483647)
        .bind(3, qint64(-9223372036854775807LL))
        .bind(4, 1.5)
        .bind(5, 1.0 / 3.0)
        .bind(6, fb::ScaledInt{123456789012345678LL, -4})
        .bind(7, 1234567.891) // rounded by the server to two places
        .bind(8, QStringLiteral("-12.3"))
        .bind(9, QString::fromUtf8("żó"))
        .bind(10, QString::fromUtf8("Zażółć gęślą jaźń"))
        .bind(11, date)
        .bind(12, time)
        .bind(13, stamp)
        .bind(14, QString::fromUtf8("tekst ąę\nwiersz"))
        .bind(15, binary)
        .bindBool(16, true)
        .bind(17, QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(insert.execute(), 1u);

    fb::Statement select(db.attachment, db.transaction,
                         QStringLiteral("SELECT ID, S, I, L, F, D, N, DC, NS, C, V, DT, TM, TS, "
                                        "BT, BB, B, O, V AS ALIASED, I + 1 AS EXPR FROM ALLTYPES"));
    auto c = select.openCursor();
    ASSERT_TRUE(c->fetch());
    EXPECT_EQ(c->value(1).toInt(), -32768);
    EXPECT_EQ(c->value(2).toInt(), 2147483647);
    EXPECT_EQ(c->value(3).toLongLong(), -9223372036854775807LL);
    EXPECT_DOUBLE_EQ(c->value(4).toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(c->value(5).toDouble(), 1.0 / 3.0);
    // scaled() returns the exact stored integer with its scale, while value() turns it into a
    // double that may lose the last digits. That is why the first is compared exactly and the
    // second with EXPECT_DOUBLE_EQ.
    EXPECT_EQ(c->scaled(6), (fb::ScaledInt{123456789012345678LL, -4}));
    EXPECT_DOUBLE_EQ(c->value(6).toDouble(), 12345678901234.5678);
    // 1234567.891 becomes 1234567.89 in a DECIMAL(9,2), stored as 123456789 with scale -2.
    EXPECT_EQ(c->scaled(7), (fb::ScaledInt{123456789, -2}));
    EXPECT_DOUBLE_EQ(c->value(8).toDouble(), -12.3);
    // CHAR(5) is padded to its declared length and the padding is kept on reading: two letters
    // plus three spaces.
    EXPECT_EQ(c->value(9).toString(), QString::fromUtf8("żó   "));
    EXPECT_EQ(c->value(10).toString(), QString::fromUtf8("Zażółć gęślą jaźń"));
    EXPECT_EQ(c->value(11).toDate(), date);
    EXPECT_EQ(c->value(12).toTime(), time);
    EXPECT_EQ(c->value(13).toDateTime(), stamp);
    EXPECT_EQ(c->value(14).toString(), QString::fromUtf8("tekst ąę\nwiersz"));
    EXPECT_EQ(c->value(15).toByteArray(), binary);
    EXPECT_EQ(c->value(16).toBool(), true);
    EXPECT_EQ(c->value(17).toByteArray(), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(c->value(19).toLongLong(), 2147483648LL);
    EXPECT_FALSE(c->fetch());

    struct Expected
    {
        const char *name;
        fb::ColumnType type;
        int length;
        int scale;
        int subType;
    };
    // Lists the first 18 selected columns in order; the alias and the expression are checked
    // separately below. NUMERIC and DECIMAL arrive as plain integers: their precision picks the
    // width (18 digits take 8 bytes, 9 take 4, 4 take 2), the scale is negative, and subtype 1
    // marks NUMERIC, 2 DECIMAL. For blobs, subtype 1 is text and 0 binary.
    const Expected expected[] = {
        {"ID", fb::ColumnType::Integer, 4, 0, 0},   {"S", fb::ColumnType::SmallInt, 2, 0, 0},
        {"I", fb::ColumnType::Integer, 4, 0, 0},    {"L", fb::ColumnType::BigInt, 8, 0, 0},
        {"F", fb::ColumnType::Float, 4, 0, 0},      {"D", fb::ColumnType::Double, 8, 0, 0},
        {"N", fb::ColumnType::BigInt, 8, -4, 1},    {"DC", fb::ColumnType::Integer, 4, -2, 2},
        {"NS", fb::ColumnType::SmallInt, 2, -1, 1}, {"C", fb::ColumnType::Char, 5, 0, 0},
        {"V", fb::ColumnType::VarChar, 30, 0, 0},   {"DT", fb::ColumnType::Date, 4, 0, 0},
        {"TM", fb::ColumnType::Time, 4, 0, 0},      {"TS", fb::ColumnType::Timestamp, 8, 0, 0},
        {"BT", fb::ColumnType::Blob, 8, 0, 1},      {"BB", fb::ColumnType::Blob, 8, 0, 0},
        {"B", fb::ColumnType::Boolean, 1, 0, 0},    {"O", fb::ColumnType::VarChar, 8, 0, 0},
    };
    for (int i = 0; i < int(std::size(expected)); ++i) {
        const fb::ColumnInfo &info = c->column(i);
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(info.name, QString::fromLatin1(expected[i].name));
        EXPECT_EQ(info.fieldName, QString::fromLatin1(expected[i].name));
        EXPECT_EQ(info.relationName, QStringLiteral("ALLTYPES"));
        EXPECT_EQ(info.type, expected[i].type);
        EXPECT_EQ(info.length, expected[i].length);
        EXPECT_EQ(info.scale, expected[i].scale);
        EXPECT_EQ(info.subType, expected[i].subType);
        // Only ID, at index 0, was declared NOT NULL.
        EXPECT_EQ(info.nullable, i != 0);
    }
    // name follows the alias given in the query, while fieldName keeps the column behind it. An
    // expression has no table, so its relationName is empty. indexOf() searches by the alias,
    // ignores case and returns -1 when nothing matches.
    EXPECT_EQ(c->column(18).name, QStringLiteral("ALIASED"));
    EXPECT_EQ(c->column(18).fieldName, QStringLiteral("V"));
    EXPECT_EQ(c->column(19).relationName, QString());
    EXPECT_EQ(c->indexOf(QStringLiteral("aliased")), 18);
    EXPECT_EQ(c->indexOf(QStringLiteral("nothing")), -1);
}

TEST(FbStatement, NullsRoundTripInEveryType)
{
    FbTestDatabase db;
    db.exec(
        QStringLiteral("CREATE TABLE NULLS (S SMALLINT, I INTEGER, L BIGINT, D DOUBLE PRECISION, "
                       "N NUMERIC(18,4), C CHAR(3), V VARCHAR(10), DT DATE, TM TIME, TS TIMESTAMP, "
                       "BT BLOB SUB_TYPE TEXT, BB BLOB, B BOOLEAN)"));
    db.transaction.commitRetaining();
    fb::Statement insert(db.attachment, db.transaction,
                         QStringLiteral("INSERT INTO NULLS VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (int i = 0; i < insert.paramCount(); ++i)
        insert.bind(i, QVariant());
    insert.execute();
    // Invalid dates and times are NULL too, not year 0.
    insert.bind(7, QDate()).bind(8, QTime()).bind(9, QDateTime()).execute();

    // Both rows must read as all NULL. The first was bound with empty QVariants; the second
    // replaced only indexes 7 to 9 and kept the NULLs still bound to the others.
    fb::Statement select(db.attachment, db.transaction, QStringLiteral("SELECT * FROM NULLS"));
    auto c = select.openCursor();
    for (int row = 0; row < 2; ++row) {
        ASSERT_TRUE(c->fetch());
        for (int i = 0; i < c->columnCount(); ++i) {
            EXPECT_TRUE(c->isNull(i)) << i;
            EXPECT_TRUE(c->value(i).isNull()) << i;
        }
    }
    EXPECT_FALSE(c->fetch());
}

TEST(FbStatement, TextThatWin1250CannotHoldIsRefusedNotMangled)
{
    FbTestDatabase db;
    db.exec(QStringLiteral("CREATE TABLE T (V VARCHAR(40), M BLOB SUB_TYPE TEXT)"));
    db.transaction.commitRetaining();
    fb::Statement insert(db.attachment, db.transaction,
                         QStringLiteral("INSERT INTO T (V, M) VALUES (?, ?)"));
    const QString cyrillic = QString::fromUtf8("Привіт");
    const QString emoji = QString::fromUtf8("auto \xF0\x9F\x9A\x97");
    // The six letters that cannot be stored come after 40000 plain ones, so a check that looked
    // only at the start of the text would miss them.
    const QString longCyrillic = QString(40000, QLatin1Char('a')) + cyrillic;
    struct Case
    {
        const char *what;
        QString v;
        QString m;
    };
    const Case cases[] = {
        {"cyrillic in varchar", cyrillic, QStringLiteral("ok")},
        {"emoji in varchar", emoji, QStringLiteral("ok")},
        {"cyrillic in text blob", QStringLiteral("ok"), cyrillic},
        {"emoji in text blob", QStringLiteral("ok"), emoji},
        {"long text blob", QStringLiteral("ok"), longCyrillic},
    };
    // Each case has one bad value and one good one, so the error can only come from the column
    // named in what. ADD_FAILURE() is used instead of FAIL() because it does not return, and the
    // remaining cases still run.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        try {
            insert.bind(0, c.v).bind(1, c.m).execute();
            ADD_FAILURE() << "stored";
        } catch (const fb::Error &e) {
            EXPECT_TRUE(e.isTransliterationError()) << e.what();
            EXPECT_TRUE(e.message().contains(QStringLiteral("transliterate"))) << e.what();
        }
    }
    // Counts inside the same transaction, so a row left behind by a refused insert would show up
    // even without a commit.
    EXPECT_EQ(countRows(db, QStringLiteral("SELECT COUNT(*) FROM T")), 0);

    // A long Polish text goes in as a blob and comes back unchanged.
    const QString longPolish = QString::fromUtf8("Zażółć gęślą jaźń. ").repeated(3000);
    insert.bind(0, QStringLiteral("long")).bind(1, longPolish).execute();
    fb::Statement select(db.attachment, db.transaction,
                         QStringLiteral("SELECT M, CHAR_LENGTH(M), OCTET_LENGTH(M) FROM T"));
    auto cursor = select.openCursor();
    ASSERT_TRUE(cursor->fetch());
    EXPECT_EQ(cursor->value(0).toString(), longPolish);
    // One byte a character: the server holds it in WIN1250, not as UTF-8 bytes.
    EXPECT_EQ(cursor->value(1).toLongLong(), longPolish.size());
    // The sample has 19 characters, so 3000 copies give 57000. In WIN1250 that is also 57000
    // bytes; in UTF-8 the nine accented letters take two bytes each, which would make 84000.
    EXPECT_EQ(cursor->value(2).toLongLong(), longPolish.size());
}

TEST(FbStatement, SpecialCharactersAreStoredAndFoundExactly)
{
    FbTestDatabase db;
    db.exec(QStringLiteral("CREATE TABLE P (ID INTEGER, V VARCHAR(60))"));
    db.transaction.commitRetaining();
    const QStringList values = {
        QString::fromUtf8("ĄĆĘŁŃÓŚŹŻąćęłńóśźż"),
        QStringLiteral("O'Reilly"),
        QStringLiteral("''"),
        QStringLiteral("100% rabatu"),
        QStringLiteral("C:\\Dane\\faktury\\"),
        QStringLiteral("a_b"),
        QStringLiteral("x'; DELETE FROM P; --"),
        QStringLiteral("  spacje  "),
        QString(),
    };
    fb::Statement insert(db.attachment, db.transaction,
                         QStringLiteral("INSERT INTO P (ID, V) VALUES (?, ?)"));
    // The ID is the position in the list, which the lookup below relies on. The last entry is a
    // null QString and is replaced by an empty one here and in the search, because V = ? never
    // matches a stored NULL.
    for (int i = 0; i < values.size(); ++i)
        insert.bind(0, i).bind(1, values[i].isNull() ? QStringLiteral("") : values[i]).execute();

    fb::Statement find(db.attachment, db.transaction,
                       QStringLiteral("SELECT ID, V FROM P WHERE V = ?"));
    for (int i = 0; i < values.size(); ++i) {
        const QString value = values[i].isNull() ? QStringLiteral("") : values[i];
        SCOPED_TRACE(value.toStdString());
        auto cursor = find.bind(0, value).openCursor();
        ASSERT_TRUE(cursor->fetch());
        EXPECT_EQ(cursor->value(0).toInt(), i);
        EXPECT_EQ(cursor->value(1).toString(), value);
        // Exactly one row may match, so characters such as % and _ must have been compared
        // literally and not as wildcards.
        EXPECT_FALSE(cursor->fetch());
    }
    // The value containing DELETE FROM P was bound as a parameter, so it stayed data and all nine
    // rows are still there.
    EXPECT_EQ(countRows(db, QStringLiteral("SELECT COUNT(*) FROM P")), values.size());
}

TEST(FbTransaction, CommitRetainingKeepsCursorsAndShowsChangesToOthers)
{
    FbTestDatabase db;
    db.exec(QStringLiteral("CREATE TABLE R (ID INTEGER)"));
    db.transaction.commitRetaining();
    fb::Statement insert(db.attachment, db.transaction, QStringLiteral("INSERT INTO R VALUES (?)"));
    for (int i = 0; i < 5; ++i)
        insert.bind(0, i).execute();

    fb::Statement select(db.attachment, db.transaction,
                         QStringLiteral("SELECT ID FROM R ORDER BY ID"));
    auto cursor = select.openCursor();
    ASSERT_TRUE(cursor->fetch());
    // Commits between two fetches of the same cursor, which must stay open and go on from the
    // second row.
    db.transaction.commitRetaining();
    EXPECT_TRUE(db.transaction.isActive());
    // Starts at 1 for the row fetched before the commit; the loop adds the other four.
    int seen = 1;
    while (cursor->fetch())
        ++seen;
    EXPECT_EQ(seen, 5);

    // A second connection (another program on the same file would be refused by the
    // embedded engine's exclusive lock; a second attachment in this process is fine).
    fb::Attachment other;
    other.attach(db.params);
    fb::Transaction reader(other, fb::TransactionOptions::readCommitted(true));
    reader.start();
    // This count runs in another attachment and transaction, so it can see the five rows only
    // because commitRetaining() really committed them.
    fb::Statement count(other, reader, QStringLiteral("SELECT COUNT(*) FROM R"));
    auto c = count.openCursor();
    ASSERT_TRUE(c->fetch());
    EXPECT_EQ(c->value(0).toInt(), 5);
}

TEST(FbTransaction, GuardRollsBackUnlessCommitted)
{
    FbTestDatabase db;
    db.exec(QStringLiteral("CREATE TABLE G (ID INTEGER)"));
    // Makes the table visible to the transactions below and leaves the fixture's own one ended. It
    // stays inactive until it is started again to read the result.
    db.transaction.commit();
    {
        // Goes out of scope while still active, so its destructor has to roll back and row 1 must
        // not remain. The unnamed Statement is gone by the end of its own line, before the
        // transaction ends.
        fb::Transaction tx(db.attachment);
        tx.start();
        fb::Statement(db.attachment, tx, QStringLiteral("INSERT INTO G VALUES (1)")).execute();
    }
    {
        fb::Transaction tx(db.attachment);
        tx.start();
        fb::Statement(db.attachment, tx, QStringLiteral("INSERT INTO G VALUES (2)")).execute();
        tx.commit();
        EXPECT_FALSE(tx.isActive());
    }
    {
        fb::Transaction tx(db.attachment);
        tx.start();
        fb::Statement(db.attachment, tx, QStringLiteral("INSERT INTO G VALUES (3)")).execute();
        // Undoes row 3 but keeps the transaction active, so row 4 can be inserted without another
        // start(). The commit that follows covers only row 4, and the destructor's rollback then
        // has nothing left to undo.
        tx.rollbackRetaining();
        EXPECT_TRUE(tx.isActive());
        fb::Statement(db.attachment, tx, QStringLiteral("INSERT INTO G VALUES (4)")).execute();
        tx.commitRetaining();
    }
    db.transaction.start();
    fb::Statement select(db.attachment, db.transaction,
                         QStringLiteral("SELECT ID FROM G ORDER BY ID"));
    auto c = select.openCursor();
    QList<int> ids;
    while (c->fetch())
        ids << c->value(0).toInt();
    // Row 1 was dropped by the destructor and row 3 by the retaining rollback, which leaves 2 and
    // 4.
    EXPECT_EQ(ids, (QList<int>{2, 4}));
}

TEST(FbTransaction, HardEndInvalidatesCursorsAndDetachEndsTransactions)
{
    FbTestDatabase db;
    db.exec(QStringLiteral("CREATE TABLE H (ID INTEGER)"));
    db.transaction.commitRetaining();
    fb::Statement(db.attachment, db.transaction, QStringLiteral("INSERT INTO H VALUES (1)"))
        .execute();
    fb::Statement(db.attachment, db.transaction, QStringLiteral("INSERT INTO H VALUES (2)"))
        .execute();
    fb::Statement select(db.attachment, db.transaction, QStringLiteral("SELECT ID FROM H"));
    auto cursor = select.openCursor();
    // Only one of the two rows is read here. The second is still waiting when the transaction
    // ends, so the later fetch() has to throw and cannot simply report the end of the data.
    ASSERT_TRUE(cursor->fetch());
    int signals = 0;
    QObject::connect(&db.transaction, &fb::Transaction::aboutToEnd, [&] { ++signals; });
    // A hard commit emits aboutToEnd once and closes the cursor on the server. commitRetaining()
    // then throws because no transaction is active.
    db.transaction.commit();
    EXPECT_EQ(signals, 1);
    EXPECT_THROW(cursor->fetch(), fb::Error);
    EXPECT_THROW(db.transaction.commitRetaining(), fb::Error);

    // The same statement works in the next transaction.
    db.transaction.start();
    auto again = select.openCursor();
    EXPECT_TRUE(again->fetch());
    // Releases the cursor while its transaction and attachment are still alive.
    again.reset();
    // Detaching with an active transaction ends it first, which is the second aboutToEnd. The
    // statement object outlives the attachment, but opening a cursor on it must throw.
    db.attachment.detach();
    EXPECT_EQ(signals, 2);
    EXPECT_FALSE(db.transaction.isActive());
    EXPECT_THROW(select.openCursor(), fb::Error);
}

TEST(FbTransaction, ParameterBlockDecidesConflictsAndReadOnly)
{
    FbTestDatabase db;
    db.exec(QStringLiteral("CREATE TABLE C (ID INTEGER NOT NULL PRIMARY KEY, V INTEGER)"));
    db.transaction.commitRetaining();
    db.exec(QStringLiteral("INSERT INTO C VALUES (1, 10)"));
    // The row has to be committed before the other attachment can update it.
    db.transaction.commitRetaining();

    fb::Attachment other;
    other.attach(db.params);
    fb::TransactionOptions nowait = fb::TransactionOptions::readCommitted(true);
    // Without waiting, a conflict is reported at once. A waiting transaction would block here for
    // good, because the writer's commit comes later in this same thread.
    nowait.wait = false;
    fb::Transaction writer(other, nowait);
    writer.start();
    // Left uncommitted through the next three blocks, so each of them meets the same pending
    // change from 10 to 20.
    fb::Statement(other, writer, QStringLiteral("UPDATE C SET V = 20 WHERE ID = 1")).execute();

    // rec_version reads the last committed value past the pending change.
    {
        fb::Transaction reader(db.attachment, fb::TransactionOptions::readCommitted(true));
        reader.start();
        fb::Statement st(db.attachment, reader, QStringLiteral("SELECT V FROM C"));
        auto c = st.openCursor();
        ASSERT_TRUE(c->fetch());
        EXPECT_EQ(c->value(0).toInt(), 10);
    }
    // no_rec_version without waiting refuses to read a row another transaction changes.
    {
        fb::TransactionOptions options = fb::TransactionOptions::readCommitted(false);
        options.wait = false;
        fb::Transaction reader(db.attachment, options);
        reader.start();
        fb::Statement st(db.attachment, reader, QStringLiteral("SELECT V FROM C"));
        // Both the opening and the fetch are inside the try, so the conflict is caught whichever
        // of them the server reports it on.
        try {
            auto c = st.openCursor();
            c->fetch();
            ADD_FAILURE() << "read a row under change";
        } catch (const fb::Error &e) {
            EXPECT_TRUE(e.isLockConflict()) << e.what();
        }
    }
    // A second writer without waiting fails at once.
    {
        fb::Transaction second(db.attachment, nowait);
        second.start();
        try {
            fb::Statement(db.attachment, second, QStringLiteral("UPDATE C SET V = 30 WHERE ID = 1"))
                .execute();
            ADD_FAILURE() << "updated a locked row";
        } catch (const fb::Error &e) {
            EXPECT_TRUE(e.isLockConflict()) << e.what();
        }
    }
    // Ends the row lock first, so the failure below comes from the read-only setting and not from
    // a lock conflict.
    writer.commit();
    {
        fb::TransactionOptions options;
        options.readOnly = true;
        fb::Transaction readOnly(db.attachment, options);
        readOnly.start();
        EXPECT_THROW(fb::Statement(db.attachment, readOnly,
                                   QStringLiteral("UPDATE C SET V = 40 WHERE ID = 1"))
                         .execute(),
                     fb::Error);
    }
}

TEST(FbStatement, ReturningAndDdl)
{
    FbTestDatabase db;
    db.exec(QStringLiteral("CREATE TABLE RET (ID INTEGER GENERATED BY DEFAULT AS IDENTITY, "
                           "NAME VARCHAR(10))"));
    db.transaction.commitRetaining();
    fb::Statement insert(db.attachment, db.transaction,
                         QStringLiteral("INSERT INTO RET (NAME) VALUES (?) RETURNING ID, NAME"));
    insert.bind(0, QString::fromUtf8("łąka")).execute();
    // The values from RETURNING are kept in the statement and read by index after execute(), with
    // no cursor. The identity column counts from 1, so the two inserts give 1 and 2. Only indexes
    // 0 and 1 exist, hence the throw for 2.
    EXPECT_EQ(insert.returned(0).toInt(), 1);
    EXPECT_EQ(insert.returned(1).toString(), QString::fromUtf8("łąka"));
    insert.bind(0, QStringLiteral("b")).execute();
    EXPECT_EQ(insert.returned(0).toInt(), 2);
    EXPECT_THROW(insert.returned(2), fb::Error);

    fb::Statement update(db.attachment, db.transaction,
                         QStringLiteral("UPDATE RET SET NAME = NAME || 'x'"));
    // execute() returns the number of rows changed, here both. An UPDATE without RETURNING yields
    // no rows, so openCursor() refuses it.
    EXPECT_EQ(update.execute(), 2u);
    EXPECT_FALSE(update.isSelect());
    EXPECT_THROW(update.openCursor(), fb::Error);
}

TEST(FbNamedSql, NamedParametersBecomeMarkers)
{
    struct Case
    {
        const char *in;
        const char *sql;
        QStringList names;
    };
    // A colon inside a string literal, a quoted identifier or either kind of comment is left
    // alone, and a doubled quote does not end its literal. A name used twice gives two markers and
    // two entries, so the list always matches the markers by position. Names keep the case they
    // were written in.
    const Case cases[] = {
        {"UPDATE T SET A = :NEW_A WHERE K = :OLD_K",
         "UPDATE T SET A = ? WHERE K = ?",
         {"NEW_A", "OLD_K"}},
        {"SELECT ':X', \"a:b\" FROM T WHERE A = :A -- :C\n AND B = :A /* :D */",
         "SELECT ':X', \"a:b\" FROM T WHERE A = ? -- :C\n AND B = ? /* :D */",
         {"A", "A"}},
        {"SELECT 'it''s :no' FROM T WHERE X=:x1", "SELECT 'it''s :no' FROM T WHERE X=?", {"x1"}},
        {"SELECT 1 FROM T", "SELECT 1 FROM T", {}},
    };
    for (const Case &c : cases) {
        const fb::NamedSql parsed = fb::NamedSql::parse(QString::fromUtf8(c.in));
        EXPECT_EQ(parsed.sql, QString::fromUtf8(c.sql));
        EXPECT_EQ(parsed.names, c.names);
    }
    const fb::NamedSql parsed
        = fb::NamedSql::parse(QStringLiteral("SELECT * FROM T WHERE A = :a OR B = :b OR C = :A"));
    // The names are a, b and A. The search ignores case, so "A" finds positions 0 and 2, the
    // indexes to bind the same value to; an unknown name gives an empty list.
    EXPECT_EQ(parsed.positionsOf(QStringLiteral("A")), (QList<int>{0, 2}));
    EXPECT_EQ(parsed.positionsOf(QStringLiteral("z")), QList<int>());
}

TEST(FbStatement, LargeBinaryBlobsRoundTripInSegments)
{
    FbTestDatabase db;
    db.exec(QStringLiteral("CREATE TABLE IMG (ID INTEGER, IMAGE BLOB SUB_TYPE BINARY)"));
    db.transaction.commitRetaining();
    QByteArray picture;
    // 200000 bytes exceed the 65535 that one blob segment can hold, so the data needs at least
    // four. The multiplier is odd, so all 256 byte values occur, and the largest product,
    // 1583792081, still fits a 32-bit int.
    for (int i = 0; i < 200000; ++i)
        picture.append(char((i * 7919) & 0xff));
    fb::Statement insert(db.attachment, db.transaction,
                         QStringLiteral("INSERT INTO IMG (ID, IMAGE) VALUES (?, ?)"));
    insert.bind(0, 1).bind(1, picture).execute();
    // An empty array must be stored as a blob of length zero; the second row read below checks
    // this.
    insert.bind(0, 2).bind(1, QByteArray()).execute();
    fb::Statement select(db.attachment, db.transaction,
                         QStringLiteral("SELECT IMAGE, OCTET_LENGTH(IMAGE) FROM IMG ORDER BY ID"));
    auto cursor = select.openCursor();
    ASSERT_TRUE(cursor->fetch());
    EXPECT_EQ(cursor->value(1).toLongLong(), picture.size());
    EXPECT_EQ(cursor->value(0).toByteArray(), picture);
    ASSERT_TRUE(cursor->fetch());
    EXPECT_FALSE(cursor->isNull(0)) << "an empty blob is not NULL";
    EXPECT_TRUE(cursor->value(0).toByteArray().isEmpty());
}
