/*
 * Exercises the data set classes against a real Firebird database, so what a test expects of the
 * buffer can be compared with what the server holds. A test opens one or more data sets on the
 * fixture's attachment and transaction, moves, edits and posts through them, then reads the table
 * with a separate statement in the same transaction, which sees writes not yet committed. A small
 * goods table serves the tests of navigation, editing, lookup and signals; a table of 20000 rows
 * serves those where it matters how many rows have been read. Tables are committed before rows go
 * into them, because Firebird finishes a schema change at commit.
 */
#include "FbTestDatabase.h"

#include <Dataset.h>
#include <DatasetModel.h>
#include <FbError.h>
#include <Statement.h>

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace {

// A goods table like the program's: a text key, a default, a computed column.
class DatasetFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Builds the table and five rows whose values can be worked out from the key: the row at
        // position n has ILOSC n and the date n January 2025. NOTATKA is left out of the insert
        // and so starts as null.
        db.exec(QStringLiteral(
            "CREATE TABLE TOWARY (IDENT VARCHAR(100) NOT NULL PRIMARY KEY, NAZWA VARCHAR(100), "
            "NETTO NUMERIC(18,4), ILOSC INTEGER DEFAULT 5, DATA_WYST DATE, "
            "NOTATKA VARCHAR(250), NAZWA_UP COMPUTED BY (UPPER(NAZWA)))"));
        // The insert below is prepared against TOWARY, so the table must be committed first. The
        // retaining commit keeps the transaction running for that statement.
        db.transaction.commitRetaining();
        fb::Statement insert(db.attachment, db.transaction,
                             QStringLiteral("INSERT INTO TOWARY (IDENT, NAZWA, NETTO, ILOSC, "
                                            "DATA_WYST) VALUES (?, ?, ?, ?, ?)"));
        // The names are picked for the lookup tests: "abc" and "ABD" begin with the same two
        // letters in different case, and "Łożysko" starts with a letter outside ASCII.
        const struct
        {
            const char *ident;
            const char *name;
            double netto;
            int quantity;
        } rows[] = {{"A1", "Olej", 10.5, 1},
                    {"B2", "Filtr", 20, 2},
                    {"C3", "abc", 1.25, 3},
                    {"D4", "ABD", 3, 4},
                    {"E5", "Łożysko", 99.99, 5}};
        // One prepared statement runs once per row with fresh values. The quantity doubles as the
        // day of the month, so E5 gets ILOSC 5 and the date 2025-01-05.
        for (const auto &r : rows)
            insert.bind(0, QString::fromUtf8(r.ident))
                .bind(1, QString::fromUtf8(r.name))
                .bind(2, r.netto)
                .bind(3, r.quantity)
                .bind(4, QDate(2025, 1, r.quantity))
                .execute();
        db.transaction.commitRetaining();
    }

    // What the database holds now, read past the data set.
    QVariant stored(const QString &sql)
    {
        // Runs in the data sets' own transaction, so posted but uncommitted rows are visible here.
        // The result is the first column of the first row; with no row it is an invalid QVariant,
        // which is why tests check that a row is gone with isValid().
        fb::Statement st(db.attachment, db.transaction, sql);
        auto cursor = st.openCursor();
        return cursor->fetch() ? cursor->value(0) : QVariant();
    }

    // Collects the keys in the order the data set delivers them. It moves the data set and leaves
    // it at the end, so a caller that needs a certain row afterwards has to position again.
    QStringList idents(Dataset &ds)
    {
        QStringList list;
        ds.first();
        while (!ds.eof()) {
            list << ds.fieldByName(QStringLiteral("IDENT"))->asString();
            ds.next();
        }
        return list;
    }

    // The test framework builds a new fixture object for each test, so changes made by one test do
    // not reach the next through this member. Data sets are locals of the test body and are
    // destroyed before it, which matters because they are given pointers to its attachment and
    // transaction.
    FbTestDatabase db;
};

} // namespace

// Walks the five rows in both directions to pin down bof, eof and the record number at the edges,
// then repeats the questions on a closed and on an empty data set.
TEST_F(DatasetFixture, NavigatesWithBofEofAndScrollSignals)
{
    Dataset ds(&db.attachment, &db.transaction);
    ds.setSql(QStringLiteral("SELECT * FROM TOWARY ORDER BY IDENT"));
    QSignalSpy scrolls(&ds, &Dataset::afterScroll);
    ds.open();
    // Opening already lands on the first row, and that arrival counts as one scroll.
    EXPECT_EQ(scrolls.count(), 1);
    EXPECT_TRUE(ds.bof());
    EXPECT_FALSE(ds.eof());
    EXPECT_EQ(ds.recNo(), 1);
    // The column is IDENT but is asked for in lower case: field names are matched without regard
    // to case.
    EXPECT_EQ(ds.fieldByName(QStringLiteral("ident"))->asString(), QStringLiteral("A1"));
    EXPECT_EQ(ds.fieldCount(), 7);

    ds.next();
    ds.next();
    EXPECT_EQ(ds.recNo(), 3);
    EXPECT_FALSE(ds.bof());
    ds.prior();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("IDENT"))->asString(), QStringLiteral("B2"));
    ds.last();
    // eof is raised by last() while the data set still stands on row 5. It is a flag about
    // reaching the end, not a position after the last row, so the fields stay readable.
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(ds.recNo(), 5);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NAZWA"))->asString(), QString::fromUtf8("Łożysko"));
    // Stepping on from the last row keeps both the flag and the row: the record number stays 5
    // instead of becoming 6.
    ds.next();
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(ds.recNo(), 5);
    ds.first();
    ds.prior();
    EXPECT_TRUE(ds.bof());
    EXPECT_EQ(ds.recNo(), 1);
    // From row 1 a move by 3 ends on row 4, and the call returns the 3 rows moved.
    EXPECT_EQ(ds.moveBy(3), 3);
    EXPECT_EQ(ds.recNo(), 4);
    EXPECT_EQ(ds.recordCount(), 5);
    EXPECT_EQ(idents(ds), (QStringList{"A1", "B2", "C3", "D4", "E5"}));

    ds.close();
    EXPECT_FALSE(ds.isActive());
    // Navigation on a closed data set is an error, not a silent no-op.
    EXPECT_THROW(ds.next(), fb::Error);

    // An empty result is at both ends at once and has record number 0. Its fields still exist and
    // read as null, while deleting is refused because there is no row to delete.
    Dataset empty(&db.attachment, &db.transaction);
    empty.setSql(QStringLiteral("SELECT * FROM TOWARY WHERE 1 = 0"));
    empty.open();
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(empty.eof());
    EXPECT_TRUE(empty.bof());
    EXPECT_EQ(empty.recNo(), 0);
    EXPECT_TRUE(empty.fieldByName(QStringLiteral("IDENT"))->isNull());
    EXPECT_THROW(empty.deleteRecord(), fb::Error);
}

// Reads the first row through the typed accessors, then repeats this on a row of nulls to fix the
// neutral value given by each accessor used.
TEST_F(DatasetFixture, FieldsReadTypedValuesAndNullsAsNeutral)
{
    // Gives the key alone, so the server fills ILOSC with its default 5 and the other stored
    // columns stay null. Z9 sorts after E5, which lets last() find it.
    fb::Statement(db.attachment, db.transaction,
                  QStringLiteral("INSERT INTO TOWARY (IDENT) VALUES ('Z9')"))
        .execute();
    Dataset ds(&db.attachment, &db.transaction);
    ds.setSql(QStringLiteral("SELECT * FROM TOWARY ORDER BY IDENT"));
    ds.open();
    // The pointer is kept across navigation on purpose: the field object belongs to the column,
    // and its value follows the current row.
    Field *netto = ds.fieldByName(QStringLiteral("NETTO"));
    EXPECT_EQ(netto->type(), FieldType::Bcd);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("IDENT"))->size(), 100);
    EXPECT_DOUBLE_EQ(netto->asFloat(), 10.5);
    // Text uses a decimal comma and drops the unused digits of the scale: 10.5 in a NUMERIC(18,4)
    // column reads as "10,5", not "10,5000".
    EXPECT_EQ(netto->asString(), QStringLiteral("10,5"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("ILOSC"))->asInteger(), 1);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("DATA_WYST"))->asDate(), QDate(2025, 1, 1));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("DATA_WYST"))->asString(),
              QStringLiteral("2025-01-01"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NAZWA_UP"))->asString(), QStringLiteral("OLEJ"));
    // The two lookups differ on an unknown name: findField returns nullptr, fieldByName throws.
    EXPECT_EQ(ds.findField(QStringLiteral("NOPE")), nullptr);
    EXPECT_THROW(ds.fieldByName(QStringLiteral("NOPE")), fb::Error);

    ds.last();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("IDENT"))->asString(), QStringLiteral("Z9"));
    // A null amount reads as 0.0 and as empty text, so isNull() is what tells it from a stored
    // zero.
    EXPECT_TRUE(netto->isNull());
    EXPECT_EQ(netto->asFloat(), 0.0);
    EXPECT_EQ(netto->asString(), QString());
    EXPECT_EQ(ds.fieldByName(QStringLiteral("ILOSC"))->asInteger(), 5);
    EXPECT_FALSE(ds.fieldByName(QStringLiteral("DATA_WYST"))->asDate().isValid());
}

// Gives the data set a table name instead of a query, so its writes have to find their rows by the
// table's primary key. The checks go through update, insert, delete and a write whose row no
// longer exists.
TEST_F(DatasetFixture, TablePostsInsertsAndDeletesThroughItsKey)
{
    Dataset ds(&db.attachment, &db.transaction);
    ds.setObjectName(QStringLiteral("Towary"));
    ds.setTableName(QStringLiteral("towary"));
    // Without reading the row back, the buffer could not know values the server works out, such as
    // the computed NAZWA_UP or the default of ILOSC.
    ds.setRefreshAfterPost(true);
    ds.open();
    ASSERT_TRUE(ds.locate(QStringLiteral("IDENT"), QStringLiteral("B2")));
    EXPECT_TRUE(ds.fieldByName(QStringLiteral("NAZWA_UP"))->isReadOnly());
    EXPECT_THROW(ds.fieldByName(QStringLiteral("NAZWA"))->setValue(QStringLiteral("x")), fb::Error)
        << "set outside edit state";

    ds.edit();
    ds.fieldByName(QStringLiteral("NAZWA"))->setValue(QStringLiteral("Filtr oleju"));
    // Text input takes the decimal comma. All four decimals fit NUMERIC(18,4), so nothing is
    // rounded.
    ds.fieldByName(QStringLiteral("NETTO"))->setAsString(QStringLiteral("12,3456"));
    // Changing the key itself: the row is found by the key it had.
    ds.fieldByName(QStringLiteral("IDENT"))->setValue(QStringLiteral("B2-NEW"));
    // A computed column refuses a value even in edit state. The refusal leaves the edit going, and
    // the post below still writes the other three fields.
    EXPECT_THROW(ds.fieldByName(QStringLiteral("NAZWA_UP"))->setValue(QStringLiteral("x")),
                 fb::Error);
    ds.post();
    EXPECT_EQ(ds.state(), Dataset::State::Browse);
    // Joining both columns checks them in one read. The conversion to text is the server's here,
    // so the amount has a decimal point, not the comma of the field's own text.
    EXPECT_EQ(
        stored(QStringLiteral("SELECT NAZWA || '|' || NETTO FROM TOWARY WHERE IDENT = 'B2-NEW'"))
            .toString(),
        QStringLiteral("Filtr oleju|12.3456"));
    // Together with the check above this shows that the row was renamed: the new key exists and
    // the old one is gone.
    EXPECT_FALSE(stored(QStringLiteral("SELECT 1 FROM TOWARY WHERE IDENT = 'B2'")).isValid());
    // Re-read after post: the computed column follows.
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NAZWA_UP"))->asString(),
              QStringLiteral("FILTR OLEJU"));

    ds.append();
    EXPECT_EQ(ds.state(), Dataset::State::Insert);
    ds.fieldByName(QStringLiteral("IDENT"))->setValue(QStringLiteral("N1"));
    ds.fieldByName(QStringLiteral("NAZWA"))->setValue(QString::fromUtf8("Świeca"));
    ds.post();
    // ILOSC was not given, so the column default applies and the re-read shows it.
    EXPECT_EQ(ds.fieldByName(QStringLiteral("ILOSC"))->asInteger(), 5);
    EXPECT_EQ(stored(QStringLiteral("SELECT ILOSC FROM TOWARY WHERE IDENT = 'N1'")).toInt(), 5);
    EXPECT_EQ(ds.recordCount(), 6);

    ASSERT_TRUE(ds.locate(QStringLiteral("IDENT"), QStringLiteral("C3")));
    const int before = ds.recNo();
    // The row that followed C3 moves into its place, so the record number stays the same while the
    // count drops from 6 to 5.
    ds.deleteRecord();
    EXPECT_FALSE(stored(QStringLiteral("SELECT 1 FROM TOWARY WHERE IDENT = 'C3'")).isValid());
    EXPECT_EQ(ds.recNo(), before);
    EXPECT_EQ(ds.recordCount(), 5);

    // The row vanished under us: the change is refused, not reported as saved.
    ASSERT_TRUE(ds.locate(QStringLiteral("IDENT"), QStringLiteral("D4")));
    // Deletes the row past the data set, whose buffer still shows D4. edit() therefore succeeds,
    // and it is the post, with no row left to update, that throws.
    fb::Statement(db.attachment, db.transaction,
                  QStringLiteral("DELETE FROM TOWARY WHERE IDENT = 'D4'"))
        .execute();
    ds.edit();
    ds.fieldByName(QStringLiteral("NAZWA"))->setValue(QStringLiteral("x"));
    EXPECT_THROW(ds.post(), fb::Error);
    // The refused change stays in edit state, so the caller decides what to do with it; cancel()
    // is what ends it here.
    EXPECT_EQ(ds.state(), Dataset::State::Edit);
    ds.cancel();
}

// Two rows with the same values in both columns can be told apart by nothing but the row's own
// database key. If the update matched on values, both would change.
TEST_F(DatasetFixture, TableWithoutPrimaryKeyUsesTheRowsDbKey)
{
    db.exec(QStringLiteral("CREATE TABLE POZYCJE (LP INTEGER, NAZWA VARCHAR(50))"));
    db.transaction.commitRetaining();
    db.exec(QStringLiteral("INSERT INTO POZYCJE VALUES (1, 'a')"));
    db.exec(QStringLiteral("INSERT INTO POZYCJE VALUES (1, 'a')"));
    Dataset ds(&db.attachment, &db.transaction);
    ds.setTableName(QStringLiteral("POZYCJE"));
    ds.open();
    EXPECT_EQ(ds.fieldCount(), 2) << "the row key stays hidden";
    // Moves to the second of the two equal rows, so the edit has to hit that one and leave the
    // first alone.
    ds.next();
    ds.edit();
    ds.fieldByName(QStringLiteral("NAZWA"))->setValue(QStringLiteral("b"));
    ds.post();
    // Exactly one row changed: "a,b" and not "b,b".
    EXPECT_EQ(stored(QStringLiteral("SELECT LIST(NAZWA, ',') FROM (SELECT NAZWA FROM POZYCJE "
                                    "ORDER BY NAZWA)"))
                  .toString(),
              QStringLiteral("a,b"));
    ds.append();
    ds.fieldByName(QStringLiteral("LP"))->setValue(2);
    ds.post();
    // Edits the row just appended without reopening, so the data set must have learnt its database
    // key when it was inserted.
    ds.edit();
    ds.fieldByName(QStringLiteral("NAZWA"))->setValue(QStringLiteral("c"));
    ds.post();
    // The first row is the untouched "a". Removing it from "a", "b" and "c" leaves "b,c".
    ds.first();
    ds.deleteRecord();
    EXPECT_EQ(stored(QStringLiteral("SELECT LIST(NAZWA, ',') FROM (SELECT NAZWA FROM POZYCJE "
                                    "ORDER BY NAZWA)"))
                  .toString(),
              QStringLiteral("b,c"));
}

// The rows come from a query, so the caller supplies the statements that write them. A parameter
// takes its value from a field: the plain name and the NEW_ prefix give the edited value, OLD_ the
// value before the edit.
TEST_F(DatasetFixture, QueryWritesThroughUpdateStatementsWithOldAndNewValues)
{
    Dataset ds(&db.attachment, &db.transaction);
    ds.setObjectName(QStringLiteral("L_Towary"));
    ds.setSql(QStringLiteral("SELECT IDENT, NAZWA, NOTATKA, NAZWA_UP FROM TOWARY ORDER BY IDENT"));
    UpdateSql update;
    // Both forms of IDENT are needed to change the key: for A1 renamed to A1x the SET part gets
    // A1x and the WHERE part A1. NAZWA is left out, so an edit of it does not reach the server.
    update.modifySql = QStringLiteral(
        "UPDATE TOWARY SET IDENT = :IDENT, NOTATKA = :NEW_NOTATKA WHERE IDENT = :OLD_IDENT");
    update.insertSql = QStringLiteral("INSERT INTO TOWARY (IDENT, NAZWA, NOTATKA) VALUES "
                                      "(:IDENT, :NAZWA, :NOTATKA)");
    update.deleteSql = QStringLiteral("DELETE FROM TOWARY WHERE IDENT = :OLD_IDENT");
    // Runs after the write, so it looks the row up by the new key. With the old key it would find
    // nothing once the row is renamed.
    update.refreshSql = QStringLiteral("SELECT IDENT, NAZWA, NOTATKA, NAZWA_UP FROM TOWARY "
                                       "WHERE IDENT = :IDENT");
    ds.setUpdateSql(update);
    ds.setRefreshAfterPost(true);
    ds.open();

    ds.edit();
    ds.fieldByName(QStringLiteral("IDENT"))->setValue(QStringLiteral("A1x"));
    // The percent sign, the quote and the backslash would be the first to suffer if values were
    // pasted into the SQL text. They must arrive unchanged.
    ds.fieldByName(QStringLiteral("NOTATKA"))->setValue(QString::fromUtf8("50% taniej, O'Neil \\"));
    ds.fieldByName(QStringLiteral("NAZWA"))->setValue(QStringLiteral("not written"));
    ds.post();
    EXPECT_EQ(stored(QStringLiteral("SELECT NOTATKA FROM TOWARY WHERE IDENT = 'A1x'")).toString(),
              QString::fromUtf8("50% taniej, O'Neil \\"));
    // The refresh statement brings back what the server holds: the name was not written.
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NAZWA"))->asString(), QStringLiteral("Olej"));
    // The row read back also becomes the new base for old values, so the next edit compares with
    // the server's state and not with the unwritten text.
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NAZWA"))->oldValue().toString(),
              QStringLiteral("Olej"));

    ds.insert();
    ds.fieldByName(QStringLiteral("IDENT"))->setValue(QStringLiteral("Q1"));
    ds.fieldByName(QStringLiteral("NAZWA"))->setValue(QStringLiteral("nowy"));
    ds.post();
    // NOWY is computed by the server, so seeing it here shows that the refresh statement runs
    // after an insert as well.
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NAZWA_UP"))->asString(), QStringLiteral("NOWY"));
    ds.deleteRecord();
    EXPECT_FALSE(stored(QStringLiteral("SELECT 1 FROM TOWARY WHERE IDENT = 'Q1'")).isValid());

    // With neither a table name nor update statements there is no way to write, so editing is
    // refused at the start instead of at the post.
    Dataset readOnly(&db.attachment, &db.transaction);
    readOnly.setSql(QStringLiteral("SELECT * FROM TOWARY"));
    readOnly.open();
    EXPECT_THROW(readOnly.edit(), fb::Error);
    EXPECT_THROW(readOnly.deleteRecord(), fb::Error);
}

// A post can fail on the text itself or on a constraint. In both cases the data set must keep what
// was typed, so that it can be corrected or cancelled.
TEST_F(DatasetFixture, FailedPostKeepsTheRowInEditStateAndNothingMangled)
{
    Dataset ds(&db.attachment, &db.transaction);
    ds.setTableName(QStringLiteral("TOWARY"));
    ds.open();
    ds.edit();
    // Cyrillic letters have no place in the WIN1250 character set, so the conversion has to fail
    // instead of storing question marks.
    ds.fieldByName(QStringLiteral("NAZWA"))->setValue(QString::fromUtf8("Масло"));
    try {
        ds.post();
        FAIL() << "posted a text WIN1250 cannot hold";
    } catch (const fb::Error &e) {
        EXPECT_TRUE(e.isTransliterationError()) << e.what();
    }
    EXPECT_EQ(ds.state(), Dataset::State::Edit);
    // The buffer still holds the text the server refused; the old name returns with cancel().
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NAZWA"))->asString(), QString::fromUtf8("Масло"));
    ds.cancel();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NAZWA"))->asString(), QStringLiteral("Olej"));
    EXPECT_EQ(stored(QStringLiteral("SELECT NAZWA FROM TOWARY WHERE IDENT = 'A1'")).toString(),
              QStringLiteral("Olej"));

    ds.append();
    ds.fieldByName(QStringLiteral("IDENT"))->setValue(QStringLiteral("A1"));
    EXPECT_THROW(ds.post(), fb::Error) << "duplicate key";
    EXPECT_EQ(ds.state(), Dataset::State::Insert);
    // The failed insert is still open, so correcting the key is enough to post it again.
    ds.fieldByName(QStringLiteral("IDENT"))->setValue(QStringLiteral("A2"));
    ds.post();
    // Five rows plus A2 make 6: the refused attempt left no row behind.
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM TOWARY")).toInt(), 6);
}

// Leaving a row settles its pending state. A changed row is posted, and an inserted row that
// nobody filled in is dropped.
TEST_F(DatasetFixture, NavigationPostsAChangedRowAndCancelsAnUntouchedInsert)
{
    Dataset ds(&db.attachment, &db.transaction);
    ds.setSql(QStringLiteral("SELECT * FROM TOWARY ORDER BY IDENT"));
    ds.setTableName(QStringLiteral("TOWARY"));
    ds.open();
    ds.edit();
    ds.fieldByName(QStringLiteral("NOTATKA"))->setValue(QStringLiteral("n"));
    // There is no explicit post: the move itself writes the note and returns the data set to
    // browse state.
    ds.next();
    EXPECT_EQ(ds.state(), Dataset::State::Browse);
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM TOWARY WHERE NOTATKA = 'n'")).toInt(), 1);
    const int count = ds.recordCount();
    ds.insert();
    // No field was set since insert(), so the new row disappears. Posting it would fail, because
    // IDENT must not be null.
    ds.next();
    EXPECT_EQ(ds.recordCount(), count);
}

// Makes the same kind of changes twice, first to discard them and then to apply them, and compares
// the buffer with the database at each stage.
TEST_F(DatasetFixture, CachedUpdatesStayInMemoryUntilApplied)
{
    Dataset ds(&db.attachment, &db.transaction);
    ds.setTableName(QStringLiteral("TOWARY"));
    ds.setCachedUpdates(true);
    ds.open();
    ASSERT_TRUE(ds.locate(QStringLiteral("IDENT"), QStringLiteral("A1")));
    ds.edit();
    ds.fieldByName(QStringLiteral("NAZWA"))->setValue(QStringLiteral("zmieniony"));
    // With cached updates a post ends the edit in memory. The server hears nothing until
    // applyUpdates().
    ds.post();
    ASSERT_TRUE(ds.locate(QStringLiteral("IDENT"), QStringLiteral("B2")));
    ds.deleteRecord();
    ds.append();
    ds.fieldByName(QStringLiteral("IDENT"))->setValue(QStringLiteral("NEW"));
    ds.post();
    ds.append();
    ds.fieldByName(QStringLiteral("IDENT"))->setValue(QStringLiteral("GONE"));
    ds.post();
    ds.deleteRecord(); // an unapplied insert just disappears
    EXPECT_TRUE(ds.updatesPending());
    // The count in memory is 5 - 1 + 1 + 1 - 1 = 5: B2 deleted, NEW and GONE added, GONE deleted
    // again. The database also has 5 rows, so the name of A1 is read below to show that it is
    // unchanged.
    EXPECT_EQ(ds.recordCount(), 5);
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM TOWARY")).toInt(), 5);
    EXPECT_EQ(stored(QStringLiteral("SELECT NAZWA FROM TOWARY WHERE IDENT = 'A1'")).toString(),
              QStringLiteral("Olej"));
    // A refresh would throw the pending changes away, so it keeps them.
    ds.refresh();
    EXPECT_TRUE(ds.updatesPending());

    // Undoes the three kinds of change at once: A1 gets its name back, B2 returns to its old place
    // and NEW vanishes.
    ds.cancelUpdates();
    EXPECT_FALSE(ds.updatesPending());
    EXPECT_EQ(idents(ds), (QStringList{"A1", "B2", "C3", "D4", "E5"}));
    // idents() left the data set at its end, and locate still finds A1, which lies before that
    // position.
    ASSERT_TRUE(ds.locate(QStringLiteral("IDENT"), QStringLiteral("A1")));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NAZWA"))->asString(), QStringLiteral("Olej"));

    ds.edit();
    ds.fieldByName(QStringLiteral("NAZWA"))->setValue(QStringLiteral("zmieniony"));
    ds.post();
    ASSERT_TRUE(ds.locate(QStringLiteral("IDENT"), QStringLiteral("B2")));
    ds.deleteRecord();
    ds.append();
    ds.fieldByName(QStringLiteral("IDENT"))->setValue(QStringLiteral("NEW"));
    ds.post();
    // Sends the edit, the delete and the insert to the server inside the current transaction.
    // Committing remains the caller's step.
    ds.applyUpdates();
    EXPECT_FALSE(ds.updatesPending());
    db.transaction.commitRetaining();
    EXPECT_EQ(stored(QStringLiteral("SELECT LIST(IDENT, ',') FROM (SELECT IDENT FROM TOWARY "
                                    "ORDER BY IDENT)"))
                  .toString(),
              QStringLiteral("A1,C3,D4,E5,NEW"));
    EXPECT_EQ(stored(QStringLiteral("SELECT NAZWA FROM TOWARY WHERE IDENT = 'A1'")).toString(),
              QStringLiteral("zmieniony"));
}

// A bookmark is good for one opening of the data set: it survives navigation but not closing and
// opening again.
TEST_F(DatasetFixture, BookmarksReturnToTheirRow)
{
    Dataset ds(&db.attachment, &db.transaction);
    ds.setSql(QStringLiteral("SELECT * FROM TOWARY ORDER BY IDENT"));
    ds.open();
    ds.next();
    ds.next();
    // Two steps from A1, so the mark stands for C3.
    const Bookmark mark = ds.bookmark();
    ds.last();
    EXPECT_TRUE(ds.bookmarkValid(mark));
    ds.gotoBookmark(mark);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("IDENT"))->asString(), QStringLiteral("C3"));
    // last() had raised eof; jumping back to a row in the middle has to clear it.
    EXPECT_FALSE(ds.eof());
    ds.close();
    // The query returns the same rows, yet the old mark is refused, so it cannot be applied to a
    // different opening. A default-made bookmark is refused the same way.
    ds.open();
    EXPECT_FALSE(ds.bookmarkValid(mark));
    EXPECT_THROW(ds.gotoBookmark(mark), fb::Error);
    EXPECT_THROW(ds.gotoBookmark(Bookmark()), fb::Error);
}

// Runs a table of lookups from the same starting row, so a miss can be seen both in the return
// value and in the position.
TEST_F(DatasetFixture, LocateMatchesExactlyCaseInsensitivelyOrByLeadingPart)
{
    Dataset ds(&db.attachment, &db.transaction);
    ds.setSql(QStringLiteral("SELECT * FROM TOWARY ORDER BY IDENT"));
    ds.open();
    struct Case
    {
        const char *field;
        QVariant value;
        bool caseInsensitive;
        bool partial;
        const char *found; // IDENT of the row found, nullptr for none
    };
    // "AB" as a case-sensitive leading part skips "abc" and finds "ABD", while "ab" without regard
    // to case stops at "abc" first. Values are converted to the column's type, so the text "2"
    // matches the number 2; text that is no number, such as "x", finds nothing and does not throw.
    const Case cases[] = {
        {"NAZWA", QStringLiteral("abc"), false, false, "C3"},
        {"NAZWA", QStringLiteral("ABC"), false, false, nullptr},
        {"NAZWA", QStringLiteral("ABC"), true, false, "C3"},
        {"NAZWA", QStringLiteral("ab"), true, true, "C3"},
        {"NAZWA", QStringLiteral("AB"), false, true, "D4"},
        {"NAZWA", QStringLiteral("ab"), false, false, nullptr},
        {"NAZWA", QString::fromUtf8("łoż"), true, true, "E5"},
        {"ILOSC", 4, false, false, "D4"},
        {"ILOSC", QStringLiteral("2"), false, false, "B2"},
        {"NETTO", 1.25, false, false, "C3"},
        {"DATA_WYST", QDate(2025, 1, 5), false, false, "E5"},
        {"ILOSC", QStringLiteral("x"), false, false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.value.toString().toStdString());
        // Every case starts on B2. The case that looks for ILOSC "2" expects that very row, so the
        // current row is part of the search.
        ds.first();
        ds.next(); // stays here when nothing matches
        LocateOptions options;
        options.caseInsensitive = c.caseInsensitive;
        options.partialKey = c.partial;
        const bool found = ds.locate(QString::fromLatin1(c.field), c.value, options);
        EXPECT_EQ(found, c.found != nullptr);
        EXPECT_EQ(ds.fieldByName(QStringLiteral("IDENT"))->asString(),
                  QString::fromLatin1(c.found ? c.found : "B2"));
    }
    // Several fields are separated by semicolons and need a list with a value for each. They must
    // match in the same row: ABD has ILOSC 4, so ABD with 3 finds nothing.
    EXPECT_TRUE(ds.locate(QStringLiteral("NAZWA;ILOSC"), QVariantList{QStringLiteral("ABD"), 4}));
    EXPECT_FALSE(ds.locate(QStringLiteral("NAZWA;ILOSC"), QVariantList{QStringLiteral("ABD"), 3}));
    // One plain value for two fields is a mistake by the caller and throws, unlike a value that is
    // simply not found.
    EXPECT_THROW(ds.locate(QStringLiteral("NAZWA;ILOSC"), QStringLiteral("ABD")), fb::Error);
}

// Field definitions given before opening replace the columns the result would otherwise offer.
// They fix the order, the labels, the defaults and which fields exist at all.
TEST_F(DatasetFixture, PersistentFieldsDecideOrderDefaultsAndRules)
{
    Dataset ds(&db.attachment, &db.transaction);
    ds.setObjectName(QStringLiteral("pozycje"));
    ds.setTableName(QStringLiteral("TOWARY"));
    FieldDef ident = FieldDef::make(QStringLiteral("IDENT"), FieldType::String, 100);
    ident.required = true;
    FieldDef quantity = FieldDef::make(QStringLiteral("ILOSC"), FieldType::Integer);
    // The definition's default wins over the column's: a new row starts with 1, not with the 5
    // from the table.
    quantity.defaultExpression = QStringLiteral("1");
    FieldDef note = FieldDef::make(QStringLiteral("NOTATKA"), FieldType::String, 250);
    // The default is an SQL expression, hence the inner quotes; the field receives szt. without
    // them.
    note.defaultExpression = QStringLiteral("'szt.'");
    note.displayLabel = QStringLiteral("Notatka");
    note.visible = false;
    FieldDef netto = FieldDef::make(QStringLiteral("NETTO"), FieldType::Bcd);
    netto.displayFormat = QStringLiteral("#0.00");
    // Typed text goes through the handler: here it doubles what was typed.
    netto.setTextHandler = [](Field &field, const QString &text) {
        // Stores the result with setValue. Calling setText here would come back into this handler.
        field.setValue(Field::parse(FieldType::Float, text, field.fieldName()).toDouble() * 2);
    };
    FieldDef discount = FieldDef::make(QStringLiteral("DISCOUNT"), FieldType::Bcd);
    // TOWARY has no column DISCOUNT. The kind is what lets the data set open regardless, while a
    // plain field missing from the result makes open() throw, as the end of this test shows.
    discount.kind = FieldKind::InternalCalc;
    // The list order is the field order: NETTO is field 0 and IDENT field 1, whatever order the
    // table has. NAZWA is not listed and so cannot be found.
    ds.setFieldDefs({netto, ident, quantity, note, discount});
    // Taken before open() to show that code may hold on to a field object while the data set is
    // opened.
    Field *nettoField = ds.field(0);
    ds.open();
    ASSERT_EQ(ds.fieldCount(), 5);
    EXPECT_EQ(ds.field(0), nettoField) << "persistent fields keep their objects";
    EXPECT_EQ(ds.field(1)->fieldName(), QStringLiteral("IDENT"));
    EXPECT_EQ(ds.field(3)->displayLabel(), QStringLiteral("Notatka"));
    EXPECT_EQ(ds.field(1)->displayLabel(), QStringLiteral("IDENT"));
    // The component name is the data set's object name followed by the field name.
    EXPECT_EQ(ds.field(0)->componentName(), QStringLiteral("pozycjeNETTO"));
    EXPECT_EQ(ds.findField(QStringLiteral("NAZWA")), nullptr);

    ASSERT_TRUE(ds.locate(QStringLiteral("IDENT"), QStringLiteral("E5")));
    EXPECT_EQ(nettoField->displayText(), QStringLiteral("99,99"));
    ds.field(4)->setValue(7.5); // calculated: allowed in browse state, never written
    EXPECT_DOUBLE_EQ(ds.field(4)->asFloat(), 7.5);

    ds.append();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("ILOSC"))->asInteger(), 1);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NOTATKA"))->asString(), QStringLiteral("szt."));
    // The text goes through the handler: "1,5" is read as 1.5, doubled to 3.0 and shown as "3,00"
    // by the display format.
    nettoField->setText(QStringLiteral("1,5"));
    EXPECT_DOUBLE_EQ(nettoField->asFloat(), 3.0);
    EXPECT_EQ(nettoField->displayText(), QStringLiteral("3,00"));
    // The required field is empty, so the post fails and the insert stays open with the values
    // entered so far.
    EXPECT_THROW(ds.post(), fb::Error) << "IDENT is required";
    EXPECT_EQ(ds.state(), Dataset::State::Insert);
    ds.fieldByName(QStringLiteral("IDENT"))->setValue(QStringLiteral("P1"));
    ds.post();
    // The two defaults and the doubled amount reached the table. DISCOUNT took no part in the
    // insert, which would otherwise name an unknown column.
    EXPECT_EQ(stored(QStringLiteral("SELECT ILOSC || '|' || NOTATKA || '|' || NETTO FROM TOWARY "
                                    "WHERE IDENT = 'P1'"))
                  .toString(),
              QStringLiteral("1|szt.|3.0000"));

    Dataset broken(&db.attachment, &db.transaction);
    broken.setSql(QStringLiteral("SELECT IDENT FROM TOWARY"));
    broken.setFieldDefs({ident, quantity});
    EXPECT_THROW(broken.open(), fb::Error) << "ILOSC is not in the result";
    // A failed open must not leave the data set half open.
    EXPECT_FALSE(broken.isActive());
}

// Tests the static conversions between text and value, which need no open data set. The name "F"
// passed to parse is just a label.
TEST_F(DatasetFixture, FieldTextConversionFollowsTheProgramFormats)
{
    struct Case
    {
        FieldType type;
        const char *text;
        QVariant value;
    };
    // A decimal comma and a decimal point are both accepted, and blanks around a number are
    // ignored. 9000000000 does not fit 32 bits, so it shows that LargeInt is read in full width.
    // Empty text for a number means null, not zero.
    const Case cases[] = {
        {FieldType::Bcd, "12,5", 12.5},
        {FieldType::Bcd, "12.5", 12.5},
        {FieldType::Float, "-0,001", -0.001},
        {FieldType::Integer, " 42 ", 42},
        {FieldType::LargeInt, "9000000000", qint64(9000000000LL)},
        {FieldType::Date, "2024-02-29", QDate(2024, 2, 29)},
        {FieldType::DateTime, "2024-02-29 13:05:00", QDateTime(QDate(2024, 2, 29), QTime(13, 5))},
        {FieldType::Boolean, "1", true},
        {FieldType::Integer, "", QVariant()},
        {FieldType::String, "", QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QVariant parsed
            = Field::parse(c.type, QString::fromUtf8(c.text), QStringLiteral("F"));
        EXPECT_EQ(parsed.isNull(), c.value.isNull());
        // Null results are settled by the comparison above; values are compared only where one is
        // expected.
        if (!c.value.isNull()) {
            EXPECT_EQ(parsed, c.value);
        }
    }
    // The whole text must be a number: "12a" is refused, not cut to 12.
    EXPECT_THROW(Field::parse(FieldType::Integer, QStringLiteral("12a"), QStringLiteral("F")),
                 fb::Error);
    // 40000 is a good number but lies above 32767, the largest value of a 16-bit integer.
    EXPECT_THROW(Field::parse(FieldType::SmallInt, QStringLiteral("40000"), QStringLiteral("F")),
                 fb::Error);
    // A real date, but written day first; the accepted order is year, month, day.
    EXPECT_THROW(Field::parse(FieldType::Date, QStringLiteral("29.02.2024"), QStringLiteral("F")),
                 fb::Error);
    // Plain field text has no thousands separator, unlike the display text checked further down.
    EXPECT_EQ(Field::textOf(FieldType::Bcd, 1234.5), QStringLiteral("1234,5"));
    // At midnight the time is left out, so a date and time without a time part reads like a plain
    // date.
    EXPECT_EQ(Field::textOf(FieldType::DateTime, QDateTime(QDate(2024, 1, 2), QTime(0, 0))),
              QStringLiteral("2024-01-02"));
    // The double nearest to 2.675 lies slightly below it, so rounding the binary value would give
    // 2,67. The expected 2,68 needs rounding of the decimal value.
    EXPECT_EQ(Field::displayTextOf(FieldType::Bcd, QStringLiteral("#0.00"), 2.675),
              QStringLiteral("2,68"));
    // -0.001 rounds to zero and must not keep its minus sign. The text after the digits in the
    // format is carried over as it stands.
    EXPECT_EQ(Field::displayTextOf(FieldType::Bcd, QStringLiteral("#0.00 zł"), -0.001),
              QString::fromUtf8("0,00 zł"));
    // Amounts in the grids have their thousands apart, as everywhere they are shown.
    EXPECT_EQ(Field::displayTextOf(FieldType::Bcd, QStringLiteral("#0.00"), -1234567.891),
              QStringLiteral("-1 234 567,89"));
    EXPECT_EQ(Field::displayTextOf(FieldType::Float, QStringLiteral("#0.00 zł"), 1230.0),
              QString::fromUtf8("1 230,00 zł"));
}

// Records the field passed with each data change: a pointer names the one field that changed,
// nullptr means the row as a whole.
TEST_F(DatasetFixture, SignalsTellWhichFieldChangedAndWhenTheRowMoved)
{
    Dataset ds(&db.attachment, &db.transaction);
    ds.setTableName(QStringLiteral("TOWARY"));
    ds.open();
    QList<Field *> changes;
    // Connected after open(), so signals from opening do not shift the positions checked below.
    QObject::connect(&ds, &Dataset::dataChange, [&](Field *field) { changes << field; });
    QSignalSpy posts(&ds, &Dataset::afterPost);
    QSignalSpy deletes(&ds, &Dataset::afterDelete);
    ds.edit();
    Field *name = ds.fieldByName(QStringLiteral("NAZWA"));
    name->setValue(QStringLiteral("x"));
    ds.post();
    ds.next();
    ds.deleteRecord();
    // A lower bound, because the step and the delete may add signals of their own. It also guards
    // the indexing that follows.
    ASSERT_GE(changes.size(), 3);
    EXPECT_EQ(changes[0], name);
    EXPECT_EQ(changes[1], nullptr); // the posted row as a whole
    EXPECT_EQ(changes.last(), nullptr);
    EXPECT_EQ(posts.count(), 1);
    EXPECT_EQ(deletes.count(), 1);
}

// Parameter names ignore case both ways: :MIN is set as "min" and :name as "NAME".
TEST_F(DatasetFixture, QueryParametersAreBoundByName)
{
    Dataset ds(&db.attachment, &db.transaction);
    ds.setSql(QStringLiteral("SELECT IDENT FROM TOWARY WHERE ILOSC >= :MIN AND NAZWA <> :name "
                             "ORDER BY IDENT"));
    ds.setParam(QStringLiteral("min"), 3);
    ds.setParam(QStringLiteral("NAME"), QStringLiteral("abc"));
    ds.open();
    // ILOSC of at least 3 gives C3, D4 and E5, and the name condition removes C3, which is called
    // abc.
    EXPECT_EQ(idents(ds), (QStringList{"D4", "E5"}));
    ds.setParam(QStringLiteral("MIN"), 0);
    // Runs the query again with the new minimum. The name was not set again and still applies, so
    // C3 stays out.
    ds.refresh();
    EXPECT_EQ(idents(ds), (QStringList{"A1", "B2", "D4", "E5"}));
}

// In this mode a row is dropped when the next one is read, which keeps memory flat but rules out
// stepping back.
TEST_F(DatasetFixture, ForwardOnlyKeepsOneRowAndRefusesToStepBack)
{
    Dataset ds(&db.attachment, &db.transaction);
    ds.setSql(QStringLiteral("SELECT * FROM TOWARY ORDER BY IDENT"));
    ds.setUnidirectional(true);
    ds.open();
    QStringList seen;
    while (!ds.eof()) {
        seen << ds.fieldByName(QStringLiteral("IDENT"))->asString();
        // Holds on every step: the row just read replaces the one before it.
        EXPECT_EQ(ds.fetchedCount(), 1);
        ds.next();
    }
    EXPECT_EQ(seen, (QStringList{"A1", "B2", "C3", "D4", "E5"}));
    EXPECT_THROW(ds.prior(), fb::Error);
    // The first row is no longer in memory, so going back to it means reading the result from the
    // start.
    ds.first();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("IDENT"))->asString(), QStringLiteral("A1"));
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_TRUE(ds.locate(QStringLiteral("IDENT"), QStringLiteral("D4")));
    // The record number counts rows passed, not rows kept: it is 4 although one row is held.
    EXPECT_EQ(ds.recNo(), 4);
}

TEST_F(DatasetFixture, EmptyTableDeletesEveryRowAndShowsTheEmptyTable)
{
    Dataset ds(&db.attachment, &db.transaction);
    ds.setTableName(QStringLiteral("TOWARY"));
    ds.open();
    // Emptying a table changes no schema: the other tables keep the key columns they read.
    const quint64 schema = db.attachment.schemaGeneration();
    // Deletes the rows on the server and leaves the data set open on the now empty table.
    ds.emptyTable();
    EXPECT_TRUE(ds.isActive());
    EXPECT_TRUE(ds.isEmpty());
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM TOWARY")).toInt(), 0);
    EXPECT_EQ(db.attachment.schemaGeneration(), schema);

    // A query names no table that could be emptied, so the call is refused.
    Dataset query(&db.attachment, &db.transaction);
    query.setSql(QStringLiteral("SELECT * FROM TOWARY"));
    EXPECT_THROW(query.emptyTable(), fb::Error);
}

// A retaining commit keeps cursors alive and a hard commit ends them, so the data set has to close
// itself in the second case.
TEST_F(DatasetFixture, AHardCommitClosesTheDataset)
{
    Dataset ds(&db.attachment, &db.transaction);
    ds.setSql(QStringLiteral("SELECT * FROM TOWARY"));
    ds.open();
    db.transaction.commitRetaining();
    ds.next();
    EXPECT_TRUE(ds.isActive());
    db.transaction.commit();
    EXPECT_FALSE(ds.isActive());
    ds.open(); // starts the transaction again
    EXPECT_TRUE(db.transaction.isActive());
    EXPECT_EQ(ds.recordCount(), 5);
}

// selectRows puts a condition on an open table. The last argument decides what a miss does: true
// keeps the rows shown before, false shows the empty result.
TEST_F(DatasetFixture, SelectRowsNarrowsTheOpenTableAndLeavesItWhenNothingMatches)
{
    Dataset ds(&db.attachment, &db.transaction);
    ds.setTableName(QStringLiteral("TOWARY"));
    ds.open();
    ds.next();
    // Created after open(), so it counts only resets caused by the lookups.
    QSignalSpy resets(&ds, &Dataset::aboutToReset);
    const QString byKey = QStringLiteral("IDENT = :K");

    // A miss leaves no trace: no reset is announced and the data set stays on B2, its second row.
    EXPECT_FALSE(ds.selectRows(byKey, {{QStringLiteral("K"), QStringLiteral("ZZ")}}, true));
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("IDENT"))->asString(), QStringLiteral("B2"));
    EXPECT_EQ(ds.recNo(), 2);

    ASSERT_TRUE(ds.selectRows(byKey, {{QStringLiteral("K"), QStringLiteral("D4")}}, true));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NAZWA"))->asString(), QStringLiteral("ABD"));
    EXPECT_EQ(ds.recordCount(), 1);
    // The narrowed row is edited and posted through the table's key as any other.
    ds.edit();
    ds.fieldByName(QStringLiteral("NAZWA"))->setValue(QStringLiteral("Pasek"));
    ds.post();
    EXPECT_EQ(stored(QStringLiteral("SELECT NAZWA FROM TOWARY WHERE IDENT = 'D4'")).toString(),
              QStringLiteral("Pasek"));
    // A refresh reads the same rows again, with the value kept for the condition.
    ds.refresh();
    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NAZWA_UP"))->asString(), QStringLiteral("PASEK"));

    // A result read only in part keeps its cursor open while the next lookup of the same
    // text runs: each time both rows are still reached.
    const QString byQuantity = QStringLiteral("ILOSC >= :Q");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // ILOSC of at least 4 matches D4 and E5. Only the first is read by the lookup, so the
        // cursor is still open when the data set moves on.
        ASSERT_TRUE(ds.selectRows(byQuantity, {{QStringLiteral("Q"), 4}}, true));
        QStringList seen{ds.fieldByName(QStringLiteral("IDENT"))->asString()};
        ds.next();
        seen << ds.fieldByName(QStringLiteral("IDENT"))->asString();
        // The condition asks for no order, so the two keys are sorted before comparing.
        seen.sort();
        EXPECT_EQ(seen, (QStringList{QStringLiteral("D4"), QStringLiteral("E5")}));
        ds.next();
        EXPECT_TRUE(ds.eof());
    }

    // Without onlyWhenFound an empty result is shown as it is.
    EXPECT_FALSE(ds.selectRows(byKey, {{QStringLiteral("K"), QStringLiteral("ZZ")}}, false));
    EXPECT_TRUE(ds.isEmpty());
    // An empty condition lifts the restriction and brings back all five rows.
    EXPECT_TRUE(ds.selectRows(QString(), {}, false));
    EXPECT_EQ(ds.tableFilter(), QString());
    EXPECT_EQ(ds.recordCount(), 5);

    Dataset query(&db.attachment, &db.transaction);
    query.setSql(QStringLiteral("SELECT * FROM TOWARY"));
    EXPECT_THROW(query.selectRows(byKey, {{QStringLiteral("K"), QStringLiteral("A1")}}, true),
                 fb::Error);
}

// The key and computed columns are cached with the data set; a schema change, made on this
// connection or on another one before this one reconnects, must be seen.
TEST_F(DatasetFixture, KeyAndComputedColumnsAreReadAgainAfterASchemaChange)
{
    // The first round changes the schema on this connection, the second on another one. Separate
    // tables let both rounds start without the column B.
    for (const bool otherConnection : {false, true}) {
        SCOPED_TRACE(otherConnection);
        const QString table
            = otherConnection ? QStringLiteral("T_OTHER") : QStringLiteral("T_HERE");
        db.exec(QStringLiteral("CREATE TABLE %1 (ID INTEGER NOT NULL, A INTEGER)").arg(table));
        db.transaction.commitRetaining();
        db.exec(QStringLiteral("INSERT INTO %1 VALUES (1, 10)").arg(table));
        db.transaction.commitRetaining();
        Dataset ds(&db.attachment, &db.transaction);
        ds.setTableName(table);
        // The first opening reads which columns are key or computed. A is an ordinary column at
        // this point, and B does not exist yet.
        ds.open();
        EXPECT_FALSE(ds.fieldByName(QStringLiteral("A"))->isReadOnly());
        // Closed before the ALTER, so that no open cursor keeps the table in use.
        ds.close();

        const QString addComputed
            = QStringLiteral("ALTER TABLE %1 ADD B COMPUTED BY (A * 2)").arg(table);
        if (otherConnection) {
            // Ends this connection's transaction, which has touched the table, before the other
            // connection changes it. It also leaves nothing running when this connection detaches
            // below.
            db.transaction.commit();
            fb::Attachment other;
            other.attach(db.params);
            fb::Transaction tx(other);
            tx.start();
            other.executeImmediate(tx, addComputed);
            tx.commit();
            other.detach();
            // The same attachment object connects again, so the data set's pointer to it stays
            // good while anything remembered from the earlier connection may be out of date.
            db.attachment.detach();
            db.attachment.attach(db.params);
            db.transaction.start();
        } else {
            // The data set is not told of this change, so the next opening has to notice that what
            // it remembered is stale.
            fb::Statement ddl(db.attachment, db.transaction, addComputed);
            ddl.execute();
            db.transaction.commitRetaining();
        }

        ds.open();
        Field *computed = ds.fieldByName(QStringLiteral("B"));
        // If the old column list were still used, B would count as writable here.
        EXPECT_TRUE(computed->isReadOnly());
        EXPECT_EQ(computed->asInteger(), 20);
        ds.edit();
        EXPECT_THROW(computed->setValue(5), fb::Error);
        // B follows A on the server: 11 * 2 = 22. The update must leave B out, because Firebird
        // refuses to write a computed column.
        ds.fieldByName(QStringLiteral("A"))->setValue(11);
        ds.post();
        EXPECT_EQ(stored(QStringLiteral("SELECT B FROM %1").arg(table)).toInt(), 22);
    }
}

// Every table's key is read with one statement for the whole connection: a table made
// since on another connection still has its key, its columns in the key's order.
TEST_F(DatasetFixture, ATableMadeOnAnotherConnectionMeanwhileHasItsKeyInOrder)
{
    // Opened first, so that the keys have been read before T_PAIR exists.
    Dataset goods(&db.attachment, &db.transaction);
    goods.setTableName(QStringLiteral("towary"));
    goods.open();
    EXPECT_EQ(goods.keyFields(), QStringList{QStringLiteral("IDENT")});

    fb::Attachment other;
    other.attach(db.params);
    fb::Transaction tx(other);
    tx.start();
    // The key is declared as (B, A), so a list sorted by name would show up as wrong.
    other.executeImmediate(tx, QStringLiteral("CREATE TABLE T_PAIR (B INTEGER NOT NULL, "
                                              "A INTEGER NOT NULL, X INTEGER, "
                                              "CONSTRAINT PK_T_PAIR PRIMARY KEY (B, A))"));
    tx.commit();
    // The hard commit ended the transaction, so it has to be started again before the row goes in.
    tx.start();
    other.executeImmediate(tx, QStringLiteral("INSERT INTO T_PAIR VALUES (1, 2, 3)"));
    tx.commit();
    other.detach();

    Dataset pair(&db.attachment, &db.transaction);
    pair.setTableName(QStringLiteral("T_PAIR"));
    pair.open();
    EXPECT_EQ(pair.keyFields(), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
    pair.edit();
    pair.fieldByName(QStringLiteral("X"))->setValue(4);
    pair.post();
    // The row is found by both key columns, which shows that each value went to its own column: B
    // = 1 and A = 2.
    EXPECT_EQ(stored(QStringLiteral("SELECT X FROM T_PAIR WHERE B = 1 AND A = 2")).toInt(), 4);
}

// Holds one table large enough that reading it whole differs visibly from reading it as needed.
class LargeDataset : public ::testing::Test
{
protected:
    // Also the highest ID, so tests work out the last row from it: its amount is 20000 / 100 =
    // 200.
    static constexpr int rows = 20000;
    void SetUp() override
    {
        db.exec(QStringLiteral("CREATE TABLE BIG (ID INTEGER NOT NULL PRIMARY KEY, "
                               "NAME VARCHAR(30), AMOUNT NUMERIC(18,4))"));
        db.transaction.commitRetaining();
        // The loop runs on the server, so the rows cost one statement instead of 20000. The names
        // with a colon are variables of the block, not parameters to bind.
        db.exec(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                               "WHILE (I <= %1) DO BEGIN "
                               "INSERT INTO BIG VALUES (:I, 'Pozycja ' || :I, :I / 100.0); "
                               "I = I + 1; END END")
                    .arg(rows));
        db.transaction.commitRetaining();
    }
    FbTestDatabase db;
};

// Counts the rows fetched after each kind of move. What matters is that the work grows with the
// distance moved, not with the size of the table.
TEST_F(LargeDataset, ReadsRowsOnlyAsNavigationNeedsThem)
{
    Dataset ds(&db.attachment, &db.transaction);
    ds.setSql(QStringLiteral("SELECT * FROM BIG ORDER BY ID"));
    ds.open();
    EXPECT_EQ(ds.fetchedCount(), 1);
    EXPECT_FALSE(ds.isFetchedAll());
    for (int i = 0; i < 10; ++i)
        ds.next();
    // One row from opening plus ten steps makes 11.
    EXPECT_EQ(ds.fetchedCount(), 11);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("ID"))->asInteger(), 11);
    EXPECT_TRUE(ds.locate(QStringLiteral("ID"), 500));
    // The lookup reads on until ID 500 matches. The bound leaves room for reading ahead but not
    // for reading the whole table.
    EXPECT_LT(ds.fetchedCount(), 1000);
    EXPECT_EQ(ds.fetchMore(100), 100);
    // The end can be known only after reading everything, so this is the one costly move here.
    ds.last();
    EXPECT_TRUE(ds.isFetchedAll());
    EXPECT_EQ(ds.recordCount(), rows);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NAME"))->asString(),
              QStringLiteral("Pozycja %1").arg(rows));
    EXPECT_DOUBLE_EQ(ds.fieldByName(QStringLiteral("AMOUNT"))->asFloat(), rows / 100.0);
}

// Puts the table model between a view's requests and the data set, and checks that rows fetched,
// edited, added and removed show up in the model's row count and data.
TEST_F(LargeDataset, ModelFetchesAsTheViewAsks)
{
    Dataset ds(&db.attachment, &db.transaction);
    ds.setTableName(QStringLiteral("BIG"));
    FieldDef id = FieldDef::make(QStringLiteral("ID"), FieldType::Integer);
    id.readOnly = true;
    FieldDef name = FieldDef::make(QStringLiteral("NAME"), FieldType::String, 30);
    name.displayLabel = QStringLiteral("Nazwa");
    FieldDef amount = FieldDef::make(QStringLiteral("AMOUNT"), FieldType::Bcd);
    amount.displayFormat = QStringLiteral("#0.00");
    ds.setFieldDefs({id, name, amount});
    DatasetModel model(&ds);
    model.setBatchSize(500);
    // Attached before open(), so it watches the opening and every later change, and aborts the run
    // as soon as the model breaks the rules of Qt's item models.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ds.open();
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_TRUE(model.canFetchMore(QModelIndex()));
    model.fetchMore(QModelIndex());
    // The one row read by opening plus a batch of 500.
    EXPECT_EQ(model.rowCount(), 501);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nazwa"));
    // Model rows count from 0, so row 149 is ID 150, with the amount 150 / 100 in the format
    // #0.00.
    EXPECT_EQ(model.data(model.index(149, 2)).toString(), QStringLiteral("1,50"));
    EXPECT_FALSE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(model.flags(model.index(0, 1)).testFlag(Qt::ItemIsEditable));

    // Navigation past the rows shown reads more and the view hears of it.
    ds.setRecNo(600);
    EXPECT_GE(model.rowCount(), 600);

    // Writing through the model moves the data set to that row, number 10, and starts an edit.
    // Nothing reaches the server until post().
    EXPECT_TRUE(model.setData(model.index(9, 1), QString::fromUtf8("Zmieniona ł")));
    EXPECT_EQ(ds.recNo(), 10);
    EXPECT_EQ(ds.state(), Dataset::State::Edit);
    ds.post();
    EXPECT_EQ(model.data(model.index(9, 1)).toString(), QString::fromUtf8("Zmieniona ł"));
    fb::Statement check(db.attachment, db.transaction,
                        QStringLiteral("SELECT NAME FROM BIG WHERE ID = 10"));
    auto cursor = check.openCursor();
    ASSERT_TRUE(cursor->fetch());
    EXPECT_EQ(cursor->value(0).toString(), QString::fromUtf8("Zmieniona ł"));
    // Text that is no amount makes setData return false; the error does not escape as an exception
    // into the view. The cancel after it ends the edit that the attempt may have begun.
    EXPECT_FALSE(model.setData(model.index(9, 2), QStringLiteral("abc")));
    ds.cancel();

    const int before = model.rowCount();
    ds.append();
    // The appended row appears in the model at once, before any post, and cancel() takes it away
    // again.
    EXPECT_EQ(model.rowCount(), before + 1);
    ds.cancel();
    EXPECT_EQ(model.rowCount(), before);
    ds.first();
    ds.deleteRecord();
    EXPECT_EQ(model.rowCount(), before - 1);
    ds.refresh();
    // A refresh starts reading anew, so the model goes back to fewer rows than had been fetched
    // before.
    EXPECT_LT(model.rowCount(), before);
    ds.close();
    EXPECT_EQ(model.rowCount(), 0);
}

// Right after opening, the buffer holds one row. Deleting it empties the buffer although the table
// has more, so the data set must read the next row instead of reporting the end.
TEST_F(LargeDataset, DeletingTheLastRowReadStepsOntoTheNextOne)
{
    Dataset ds(&db.attachment, &db.transaction);
    ds.setTableName(QStringLiteral("BIG"));
    ds.open();
    ASSERT_EQ(ds.fetchedCount(), 1);
    const int first = ds.fieldByName(QStringLiteral("ID"))->asInteger();
    ds.deleteRecord();
    // Again one row in the buffer, but a different one: it was read to replace the deleted row and
    // takes over record number 1.
    EXPECT_EQ(ds.fetchedCount(), 1);
    EXPECT_FALSE(ds.eof());
    EXPECT_NE(ds.fieldByName(QStringLiteral("ID"))->asInteger(), first);
    EXPECT_EQ(ds.recNo(), 1);
}
