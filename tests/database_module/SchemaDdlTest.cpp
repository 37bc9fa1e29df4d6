/*
 * Checks the helpers that build and change a Firebird schema, from the bottom up. The first two
 * tests call only the text functions that turn table and column names into constraint and sequence
 * names, and numeric codes into SQL words. The fixture tests then run the DDL helpers on small
 * tables they create themselves and judge the outcome by the RDB$ system tables, by the rows left
 * behind and by the messages collected in logger.errors. Their steps build on one another, so a
 * later expectation relies on the rows and constraints left by earlier ones.
 */
#include "DataModuleFixture.h"

#include <DataAccess.h>
#include <SchemaDdl.h>

#include <gtest/gtest.h>

// The expected names are spelled out in full because dropping or replacing a constraint by name
// depends on the same inputs giving the same text.
TEST(SchemaDdlNames, AbbreviationsAndConstraintNames)
{
    struct Case
    {
        const char *text;
        int n;
        const char *expected;
    };
    // With n characters kept at each end, a trimmed name of up to 2n stays whole and a longer one
    // loses its middle: ABCDEFG with 3 gives ABC + EFG. VEHICLE_HISTORY with 7 loses just the
    // underscore, as 15 is one more than 14. Zero or a negative n gives an empty string.
    const Case cases[] = {
        {"ABCDEF", 3, "ABCDEF"},          {"ABCDEFG", 3, "ABCEFG"},
        {"SAMOCHODY", 3, "SAMODY"},       {"NR_REJ", 3, "NR_REJ"},
        {"VEHICLE_HISTORY", 3, "VEHORY"}, {"VEHICLE_HISTORY", 7, "VEHICLEHISTORY"},
        {" \tABCDEFG \n", 3, "ABCEFG"},   {"ABC", 0, ""},
        {"ABC", -1, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(abbreviateName(QString::fromLatin1(c.text), c.n), QString::fromLatin1(c.expected))
            << c.text << " " << c.n;
    // Each of the four parts is cut to at most 6 characters, so the longest result is 3 + 4 * 6 +
    // 3 underscores = 30 characters.
    EXPECT_EQ(foreignKeyName(QStringLiteral("SAMOCHODY"), QStringLiteral("NR_REJ"),
                             QStringLiteral("VEHICLE_HISTORY"), QStringLiteral("NR_REJ")),
              QStringLiteral("FK_SAMODY_NR_REJ_VEHORY_NR_REJ"));
    // The table part matches n = 7 in the table above, not the 3 used for foreign keys.
    EXPECT_EQ(uniqueConstraintName(QStringLiteral("VEHICLE_HISTORY"), QStringLiteral("ID")),
              QStringLiteral("UQ_VEHICLEHISTORY_ID"));
    EXPECT_EQ(sequenceName(QStringLiteral("IMAGES"), QStringLiteral("ID")),
              QStringLiteral("IMAGES_ID_SEQ"));
    EXPECT_EQ(primaryKeyName(QStringLiteral("FAKTURY"), QStringLiteral("NR_FAKTURY"), QString()),
              QStringLiteral("PK_FAKTURY_NR_FAKTURY"));
    // The full text would be 35 characters; the cut at 30 leaves NR_F_ with its trailing
    // underscore.
    EXPECT_EQ(primaryKeyName(QStringLiteral("WYST_POZYCJE_KORYG_RR"), QStringLiteral("NR_F_KORYG"),
                             QString()),
              QStringLiteral("PK_WYST_POZYCJE_KORYG_RR_NR_F_"));
    // The second column vanishes when the first name already fills 30 characters.
    EXPECT_EQ(primaryKeyName(QStringLiteral("WYST_POZYCJE_KORYG_RR"), QStringLiteral("NR_F_KORYG"),
                             QStringLiteral("LP")),
              QStringLiteral("PK_WYST_POZYCJE_KORYG_RR_NR_F_"));
    EXPECT_EQ(primaryKeyName(QStringLiteral("NOTES"), QStringLiteral("DATA"), QStringLiteral("LP")),
              QStringLiteral("PK_NOTES_DATA_LP"));
}

TEST(SchemaDdlNames, ActionAndTypeTexts)
{
    // Code 3 and the out-of-range -1 both give NO ACTION.
    const std::pair<int, const char *> actions[]
        = {{0, "SET NULL"}, {1, "CASCADE"}, {2, "SET DEFAULT"}, {3, "NO ACTION"}, {-1, "NO ACTION"}};
    for (const auto &[code, text] : actions)
        EXPECT_EQ(referentialActionText(code), QString::fromLatin1(text));
    // The length 12 shows up only in CHAR and VARCHAR; the other types ignore it, and an unknown
    // code gives an empty string.
    const std::pair<int, const char *> types[] = {
        {7, "SMALLINT"},    {8, "INTEGER"},    {10, "FLOAT"},       {12, "DATE"},
        {13, "TIME"},       {14, "CHAR(12)"},  {16, "BIGINT"},      {27, "FLOAT(40)"},
        {35, "TIMESTAMP"},  {37, "VARCHAR(12)"}, {261, "BLOB SUB_TYPE 0"}, {99, ""},
    };
    for (const auto &[code, text] : types)
        EXPECT_EQ(columnTypeText(code, 12), QString::fromLatin1(text));
    // Firebird stores the scale as a negative number, so -4 becomes 4 decimal places. The second
    // argument picks the word: 1 is NUMERIC, 2 is DECIMAL, and 0 returns the plain type text.
    EXPECT_EQ(numericTypeText(16, 1, 18, -4, QStringLiteral("BIGINT")),
              QStringLiteral("NUMERIC(18,4)"));
    EXPECT_EQ(numericTypeText(8, 2, 9, -2, QStringLiteral("INTEGER")), QStringLiteral("DECIMAL(9,2)"));
    EXPECT_EQ(numericTypeText(8, 0, 0, 0, QStringLiteral("INTEGER")), QStringLiteral("INTEGER"));
    // A subtype of 1 on a text column does not make it NUMERIC; the type text passed in comes back
    // unchanged.
    EXPECT_EQ(numericTypeText(37, 1, 0, 0, QStringLiteral("VARCHAR(5)")), QStringLiteral("VARCHAR(5)"));
}

class SchemaDdlTest : public DataModuleTest
{
protected:
    void SetUp() override
    {
        DataModuleTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the
        // connection would still be attempted.
        if (IsSkipped())
            return;
        connectOk();
    }

    // Both arguments go into quoted literals as they are, so the table name must be in the upper
    // case in which Firebird stores unquoted names.
    int constraints(const QString &table, const QString &type)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE "
                                     "RDB$RELATION_NAME = '%1' AND RDB$CONSTRAINT_TYPE = '%2'")
                          .arg(table, type))
            .toInt();
    }
};

TEST_F(SchemaDdlTest, PrimaryKeyKeepsRowsWithoutAKey)
{
    ASSERT_EQ(exec(QStringLiteral("CREATE TABLE T_KEYS (K VARCHAR(10), V INTEGER)")), QString());
    ASSERT_EQ(exec(QStringLiteral("INSERT INTO T_KEYS VALUES ('a', 1)")), QString());
    ASSERT_EQ(exec(QStringLiteral("INSERT INTO T_KEYS VALUES (NULL, 2)")), QString());
    addPrimaryKey(QStringLiteral("T_KEYS"), QStringLiteral("K"), QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_KEYS")), QStringLiteral("2"));
    EXPECT_EQ(constraints(QStringLiteral("T_KEYS"), QStringLiteral("PRIMARY KEY")), 0);
    EXPECT_FALSE(logger.errors.isEmpty());
    // The number is the count of rows whose key is NULL. The space after it keeps 10 or more from
    // matching.
    EXPECT_TRUE(logger.errors.first().startsWith(QStringLiteral("deleteNullKeyRows T_KEYS.K: 1 ")));

    // Emptied so that the check after the second attempt sees only that attempt's errors.
    logger.errors.clear();
    ASSERT_EQ(exec(QStringLiteral("UPDATE T_KEYS SET K = 'b' WHERE K IS NULL")), QString());
    DataAccessI::reconnect();
    addPrimaryKey(QStringLiteral("T_KEYS"), QStringLiteral("K"), QString());
    EXPECT_TRUE(logger.errors.isEmpty()) << logger.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT TRIM(RDB$CONSTRAINT_NAME) FROM RDB$RELATION_CONSTRAINTS "
                                    "WHERE RDB$RELATION_NAME = 'T_KEYS' AND RDB$CONSTRAINT_TYPE = "
                                    "'PRIMARY KEY'")),
              QStringLiteral("PK_T_KEYS_K"));
    // The lookups take names in either case, unlike constraints() above.
    EXPECT_TRUE(tableExists(QStringLiteral("t_keys")));
    EXPECT_TRUE(columnExists(QStringLiteral("T_KEYS"), QStringLiteral("v")));
    EXPECT_FALSE(columnExists(QStringLiteral("T_KEYS"), QStringLiteral("W")));

    dropAllConstraints(true);
    EXPECT_EQ(constraints(QStringLiteral("T_KEYS"), QStringLiteral("PRIMARY KEY")), 0);
    // A primary key column must be NOT NULL, which Firebird records as a constraint of its own; it
    // has to go as well.
    EXPECT_EQ(constraints(QStringLiteral("T_KEYS"), QStringLiteral("NOT NULL")), 0);
}

TEST_F(SchemaDdlTest, ForeignKeyAddsAMissingColumnAndReplacesItsConstraint)
{
    ASSERT_EQ(exec(QStringLiteral("CREATE TABLE T_HIST (ID INTEGER)")), QString());
    ASSERT_EQ(exec(QStringLiteral("INSERT INTO SAMOCHODY (NR_REJ) VALUES ('WA 1')")), QString());
    // Codes 1, 1 mean CASCADE for both update and delete.
    const auto add = [](bool addMissing) {
        return addForeignKey(QStringLiteral("SAMOCHODY"), QStringLiteral("NR_REJ"),
                             QStringLiteral("T_HIST"), QStringLiteral("NR_REJ"), 1, 1, addMissing);
    };
    EXPECT_FALSE(add(false));
    EXPECT_FALSE(columnExists(QStringLiteral("T_HIST"), QStringLiteral("NR_REJ")));
    EXPECT_TRUE(add(true));
    // Run a second time to show that the existing key is replaced, not doubled; the count below
    // must stay 1.
    EXPECT_TRUE(add(true));
    EXPECT_EQ(constraints(QStringLiteral("T_HIST"), QStringLiteral("FOREIGN KEY")), 1);
    // The call passes no column type, yet the added column must end up with this one.
    EXPECT_EQ(columnTypeText(QStringLiteral("T_HIST"), QStringLiteral("NR_REJ")),
              QStringLiteral("VARCHAR(20)"));
    // A missing referenced table is refused even when missing columns may be added.
    EXPECT_FALSE(addForeignKey(QStringLiteral("NO_TABLE"), QStringLiteral("X"),
                               QStringLiteral("T_HIST"), QStringLiteral("NR_REJ"), 1, 1, true));
    // A cascading delete reaches the history.
    ASSERT_EQ(exec(QStringLiteral("INSERT INTO T_HIST (ID, NR_REJ) VALUES (1, 'WA 1')")), QString());
    ASSERT_EQ(exec(QStringLiteral("DELETE FROM SAMOCHODY")), QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_HIST")), QStringLiteral("0"));
}

TEST_F(SchemaDdlTest, SequenceAndTriggersNumberRowsAndResync)
{
    ASSERT_EQ(exec(QStringLiteral("CREATE TABLE T_SEQ (ID BIGINT, NAME VARCHAR(10))")), QString());
    ASSERT_EQ(exec(QStringLiteral("INSERT INTO T_SEQ VALUES (5, 'old')")), QString());
    // The table already holds ID 5, so numbering has to continue from there.
    EXPECT_TRUE(addSequenceAndTrigger(QStringLiteral("T_SEQ"), QStringLiteral("ID"), true));
    EXPECT_TRUE(systemObjectExists(QStringLiteral("generators"), QStringLiteral("generator_name"),
                                   QStringLiteral("t_seq_id_seq")));
    // The trigger overrides the supplied 100: the row gets 5 + 1 = 6.
    ASSERT_EQ(exec(QStringLiteral("INSERT INTO T_SEQ (ID, NAME) VALUES (100, 'new')")), QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID FROM T_SEQ WHERE NAME = 'new'")), QStringLiteral("6"));
    // A sequence that already exists gives 1, an empty name 0.
    EXPECT_EQ(createSequence(QStringLiteral("T_SEQ_ID_SEQ"), true), 1);
    EXPECT_EQ(createSequence(QString(), true), 0);
    // Run again: nothing new, the sequence follows the column.
    ASSERT_EQ(exec(QStringLiteral("UPDATE T_SEQ SET ID = 40 WHERE NAME = 'old'")), QString());
    // The highest ID is now 40, so the next row must get 41 rather than 7.
    EXPECT_TRUE(addSequenceAndTrigger(QStringLiteral("T_SEQ"), QStringLiteral("ID"), true));
    ASSERT_EQ(exec(QStringLiteral("INSERT INTO T_SEQ (NAME) VALUES ('third')")), QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID FROM T_SEQ WHERE NAME = 'third'")), QStringLiteral("41"));
    EXPECT_FALSE(addSequenceAndTrigger(QStringLiteral("T_SEQ"), QStringLiteral("NOPE"), true));
    dropAllTriggers(true);
    EXPECT_FALSE(systemObjectExists(QStringLiteral("TRIGGERS"), QStringLiteral("TRIGGER_NAME"),
                                    QStringLiteral("T_SEQ_ID_TRG1")));
    // Covers the whole test: neither the repeated run nor the refused column NOPE may log an
    // error.
    EXPECT_TRUE(logger.errors.isEmpty()) << logger.errors.join(QLatin1Char('\n')).toStdString();
}
