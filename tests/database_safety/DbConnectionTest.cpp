/*
 * Checks how DbConnection finds the tables that hold an identifier, tells whether one is in use,
 * and renames it across them. The fixture builds a small schema in a temporary Firebird database;
 * exec() and rows() change and read it in transactions of their own, and the tests pass the same
 * attachment to the static functions. Results are compared as whole rows, so a column changed by
 * mistake shows up as well as one left out. The recorder holds the messages for the user, which
 * lets a test check that a rename is silent on success and reported on failure.
 */
#include "MessageRecorder.h"
#include "TempDataFolder.h"

#include <DbConnection.h>
#include <MessageCatalogue.h>

#include <Attachment.h>
#include <Statement.h>
#include <Transaction.h>

#include <gtest/gtest.h>

namespace {

// Documents refer to customers and receivers by pairs of columns, a note table by the main
// column only, a view shows one of them; issuers appear as a pair and as WYSTAWCA.
class DbConnectionTest : public ::testing::Test
{
protected:
    DbConnectionTest()
    {
        params.path = folder.filePath(QStringLiteral("ident.fdb"));
        db.create(params);
        fb::Transaction ddl(db);
        ddl.start();
        // UPPER() makes the view's two identifier columns computed ones, which Firebird cannot
        // update: a rename that took the view for a table would fail.
        for (const char *sql : {
                 "CREATE TABLE FAKTURY (NR INTEGER, ID_KONTRAHENTA VARCHAR(120), "
                 "ID_KONTRAHENTA2 VARCHAR(120), ID_ODBIORCY VARCHAR(120), "
                 "ID_ODBIORCY2 VARCHAR(120), ID_SPRZEDAWCY VARCHAR(120), "
                 "ID_SPRZEDAWCY2 VARCHAR(120), WYSTAWCA VARCHAR(120))",
                 "CREATE TABLE ZLECENIA (NR INTEGER, ID_KONTRAHENTA VARCHAR(120), "
                 "ID_KONTRAHENTA2 VARCHAR(120))",
                 "CREATE TABLE UWAGI (NR INTEGER, ID_KONTRAHENTA VARCHAR(120))",
                 "CREATE TABLE KP (NR INTEGER, WYSTAWCA VARCHAR(120))",
                 "CREATE VIEW V_FAKTURY (NR, ID_KONTRAHENTA, ID_KONTRAHENTA2) AS SELECT NR, "
                 "UPPER(ID_KONTRAHENTA), UPPER(ID_KONTRAHENTA2) FROM FAKTURY",
             })
            db.executeImmediate(ddl, QString::fromLatin1(sql));
        // Other transactions see the new tables only after this commit.
        ddl.commit();
    }

    // Values are bound by position from 0, one for each question mark, so quotes and percent signs
    // reach the table unchanged. The commit makes the change visible to transactions started
    // later.
    void exec(const QString &sql, const QVariantList &values = {})
    {
        fb::Transaction tx(db);
        tx.start();
        fb::Statement statement(db, tx, sql);
        for (int i = 0; i < values.size(); ++i)
            statement.bind(i, values.at(i));
        statement.execute();
        tx.commit();
    }

    // Every row of a table as "column=value" texts, NULL as "-".
    QStringList rows(const QString &table)
    {
        QStringList result;
        fb::Transaction tx(db);
        tx.start();
        // The table name is pasted into the text, so it has to be a plain one, and the table needs
        // a column NR, which gives the rows a fixed order. The values follow the order in which
        // the columns were declared.
        fb::Statement select(db, tx, QStringLiteral("SELECT * FROM ") + table + " ORDER BY NR");
        auto cursor = select.openCursor();
        while (cursor->fetch()) {
            QStringList row;
            for (int i = 0; i < cursor->columnCount(); ++i)
                row << (cursor->isNull(i) ? QStringLiteral("-") : cursor->value(i).toString());
            result << row.join('|');
        }
        return result;
    }

    // Members are destroyed in reverse order, so the attachment goes before the folder that holds
    // its file.
    TempDataFolder folder;
    fb::ConnectionParams params;
    fb::Attachment db;
    MessageRecorder recorder;
};

} // namespace

TEST_F(DbConnectionTest, TableSearchFindsBaseTablesOnly)
{
    QStringList tables;
    // The blank and the tab around the name have to be trimmed. Both columns are asked for, so
    // UWAGI, which has only the first, stays out, and so does V_FAKTURY, which has both but is a
    // view.
    DbConnection::getTableNamesContainingFields(db, tables, QStringLiteral(" ID_KONTRAHENTA\t"),
                                                QStringLiteral("ID_KONTRAHENTA2"));
    // Sorted here, so the test does not depend on the order in which the tables are found.
    tables.sort();
    EXPECT_EQ(tables, (QStringList{QStringLiteral("FAKTURY"), QStringLiteral("ZLECENIA")}));

    tables.clear();
    DbConnection::getTableNamesContainingFields(db, tables, QStringLiteral("WYSTAWCA"));
    tables.sort();
    EXPECT_EQ(tables, (QStringList{QStringLiteral("FAKTURY"), QStringLiteral("KP")}));

    tables.clear();
    // A name made of blanks must find nothing, not every table.
    DbConnection::getTableNamesContainingFields(db, tables, QStringLiteral("  "));
    EXPECT_TRUE(tables.isEmpty());
}

// Identifiers that would break or widen a statement built as text are handled exactly.
TEST_F(DbConnectionTest, AwkwardIdentifiersAreRenamedExactly)
{
    // A quote would end a text literal, % and _ are wildcards of LIKE, and the third text also
    // tries to start a second statement. The last one tests length: 100 characters and the 4 of
    // "-new" make 104, which fits into the 120 of the columns.
    const QString cases[] = {QStringLiteral("O'Brien"), QStringLiteral("100%"),
                             QStringLiteral("_%'; DELETE FROM FAKTURY; --"),
                             QString(100, QLatin1Char('x'))};
    for (const QString &oldIdent : cases) {
        SCOPED_TRACE(oldIdent.toStdString());
        exec(QStringLiteral("DELETE FROM FAKTURY"));
        exec(QStringLiteral("DELETE FROM ZLECENIA"));
        exec(QStringLiteral("DELETE FROM UWAGI"));
        // Row 1 names the identifier as customer and as receiver, so one rename has to change both
        // pairs. Row 2 holds 1000, which 100% would match if it were used as a LIKE pattern.
        exec(QStringLiteral("INSERT INTO FAKTURY (NR, ID_KONTRAHENTA, ID_ODBIORCY) VALUES (1, ?, ?)"),
             {oldIdent, oldIdent});
        exec(QStringLiteral("INSERT INTO FAKTURY (NR, ID_KONTRAHENTA) VALUES (2, ?)"),
             {QStringLiteral("1000")});
        exec(QStringLiteral("INSERT INTO ZLECENIA (NR, ID_KONTRAHENTA, ID_KONTRAHENTA2) "
                            "VALUES (1, ?, 'OLDCOPY')"),
             {oldIdent});
        exec(QStringLiteral("INSERT INTO UWAGI (NR, ID_KONTRAHENTA) VALUES (1, ?)"), {oldIdent});

        EXPECT_TRUE(DbConnection::isPurchaserIdentUsed(db, oldIdent, true));
        // 10 is only the beginning of 1000, so a search by prefix would wrongly say yes.
        EXPECT_FALSE(DbConnection::isPurchaserIdentUsed(db, QStringLiteral("10"), false));

        const QString newIdent = oldIdent + QStringLiteral("-new");
        ASSERT_TRUE(DbConnection::renamePurchaserIdent(db, newIdent, QStringLiteral("ARCH'1"),
                                                       oldIdent));
        // In row 1 both main columns take the new identifier and both empty second columns take
        // ARCH'1. Row 2 stays as it was, and the vendor columns remain NULL.
        EXPECT_EQ(rows(QStringLiteral("FAKTURY")),
                  (QStringList{"1|" + newIdent + "|ARCH'1|" + newIdent + "|ARCH'1|-|-|-",
                               QStringLiteral("2|1000|-|-|-|-|-|-")}));
        // A row that already names its archived copy keeps it.
        EXPECT_EQ(rows(QStringLiteral("ZLECENIA")), QStringList{"1|" + newIdent + "|OLDCOPY"});
        // A table with the main column alone is not part of the customer pair.
        EXPECT_EQ(rows(QStringLiteral("UWAGI")), QStringList{"1|" + oldIdent});
        // UWAGI still holds the old identifier, yet the answer is no: a table without the second
        // column does not count here either.
        EXPECT_FALSE(DbConnection::isPurchaserIdentUsed(db, oldIdent, false));
        // ARCH'1 stands only in second columns, so with true as the last argument those are
        // searched too.
        EXPECT_TRUE(DbConnection::isPurchaserIdentUsed(db, QStringLiteral("ARCH'1"), true));
    }
    EXPECT_TRUE(recorder.texts().isEmpty());
}

TEST_F(DbConnectionTest, VendorRenameCoversThePairAndWystawca)
{
    exec(QStringLiteral("INSERT INTO FAKTURY (NR, ID_SPRZEDAWCY, WYSTAWCA) VALUES (1, 'S1', 'S1')"));
    exec(QStringLiteral("INSERT INTO KP (NR, WYSTAWCA) VALUES (1, 'S1')"));
    ASSERT_TRUE(DbConnection::renameVendorIdent(db, QStringLiteral("S2"), QStringLiteral("S1#1"),
                                                QStringLiteral("S1")));
    EXPECT_EQ(rows(QStringLiteral("FAKTURY")), QStringList{QStringLiteral("1|-|-|-|-|S2|S1#1|S2")});
    // WYSTAWCA has no second column for an archived copy, so KP takes S2 and nothing more.
    EXPECT_EQ(rows(QStringLiteral("KP")), QStringList{QStringLiteral("1|S2")});

    // Same new and old identifier: only the archived copy is recorded.
    exec(QStringLiteral("UPDATE FAKTURY SET ID_SPRZEDAWCY2 = NULL"));
    // Equal identifiers must not be passed over as nothing to do: the second column, emptied
    // above, still has to receive S2#1.
    ASSERT_TRUE(DbConnection::renameVendorIdent(db, QStringLiteral("S2"), QStringLiteral("S2#1"),
                                                QStringLiteral("S2")));
    EXPECT_EQ(rows(QStringLiteral("FAKTURY")), QStringList{QStringLiteral("1|-|-|-|-|S2|S2#1|S2")});
}

// A rename that fails in its last table changes no table at all, and the user is told.
TEST_F(DbConnectionTest, FailureHalfwayLeavesEveryTableAsBefore)
{
    {
        fb::Transaction ddl(db);
        ddl.start();
        // K1 and K1#1 fit into 5 characters, so only the new identifier of 100 can make this table
        // fail, while the 120 of FAKTURY and ZLECENIA would take it.
        db.executeImmediate(ddl, QStringLiteral("CREATE TABLE ZZ_ODBIORCY (NR INTEGER, "
                                                "ID_ODBIORCY VARCHAR(5), ID_ODBIORCY2 VARCHAR(5))"));
        ddl.commit();
    }
    exec(QStringLiteral("INSERT INTO FAKTURY (NR, ID_KONTRAHENTA, ID_ODBIORCY) VALUES (1, 'K1', 'K1')"));
    exec(QStringLiteral("INSERT INTO ZLECENIA (NR, ID_KONTRAHENTA) VALUES (1, 'K1')"));
    exec(QStringLiteral("INSERT INTO ZZ_ODBIORCY (NR, ID_ODBIORCY) VALUES (1, 'K1')"));
    const QStringList faktury = rows(QStringLiteral("FAKTURY"));
    const QStringList zlecenia = rows(QStringLiteral("ZLECENIA"));
    const QStringList odbiorcy = rows(QStringLiteral("ZZ_ODBIORCY"));

    // The new identifier does not fit the receiver column of the last table.
    EXPECT_FALSE(DbConnection::renamePurchaserIdent(db, QString(100, QLatin1Char('N')),
                                                    QStringLiteral("K1#1"), QStringLiteral("K1")));
    // This needs the updates of all tables to share one transaction. With a commit after each
    // table, FAKTURY could already name the new identifier.
    EXPECT_EQ(rows(QStringLiteral("FAKTURY")), faktury);
    EXPECT_EQ(rows(QStringLiteral("ZLECENIA")), zlecenia);
    EXPECT_EQ(rows(QStringLiteral("ZZ_ODBIORCY")), odbiorcy);
    EXPECT_EQ(recorder.texts(), QStringList{getMessageInformation(65, {}).second});
}

// When a table cannot be asked, the identifier counts as still in use, so the record is kept.
TEST_F(DbConnectionTest, UnansweredQuestionCountsAsReferenced)
{
    {
        fb::Transaction ddl(db);
        ddl.start();
        // The columns are named like the customer pair, so the search takes this table in, but
        // they are integers, and a text that is not a number cannot be compared with them.
        db.executeImmediate(ddl, QStringLiteral("CREATE TABLE ZZ_NUMBERS (NR INTEGER, "
                                                "ID_KONTRAHENTA INTEGER, ID_KONTRAHENTA2 INTEGER)"));
        ddl.commit();
    }
    EXPECT_TRUE(DbConnection::isPurchaserIdentUsed(db, QStringLiteral("not a number"), false));
    // Without a usable column name there is nothing to ask, and the answer is again yes. Here the
    // name is empty; in the next call a blank one stands beside A.
    EXPECT_TRUE(DbConnection::isIdentUsed(db, QStringLiteral("x"), QString()));
    EXPECT_TRUE(DbConnection::isIdentUsed(db, QStringLiteral("x"), true, QStringLiteral("A"),
                                          QStringLiteral(" ")));
    // ZZ_NUMBERS has no vendor columns, so this question can be answered, and the doubt about
    // customers must not spread to vendors.
    EXPECT_FALSE(DbConnection::isVendorIdentUsed(db, QStringLiteral("nobody"), false));
}

TEST_F(DbConnectionTest, ImageNumberInAnyImageColumn)
{
    {
        fb::Transaction ddl(db);
        ddl.start();
        db.executeImmediate(ddl, QStringLiteral("CREATE TABLE SPRZEDAWCY (NR INTEGER, "
                                                "LOGO_IMG INTEGER, SIGNATURE_IMG INTEGER)"));
        ddl.commit();
    }
    // LOGO_IMG stays NULL. A search that looked at the first image column only, or wanted a match
    // in both, would miss 7.
    exec(QStringLiteral("INSERT INTO SPRZEDAWCY (NR, SIGNATURE_IMG) VALUES (1, 7)"));
    EXPECT_TRUE(DbConnection::isImageUsed(db, 7));
    // No row holds 8, so the yes for 7 comes from the value and not from the columns being there.
    EXPECT_FALSE(DbConnection::isImageUsed(db, 8));
}
