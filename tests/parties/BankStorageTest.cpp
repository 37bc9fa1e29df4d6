/*
 * Tests saving, renaming and removing bank accounts against a real database. The set-up stores two
 * accounts and lets three issuers and one customer point at account A, so the tests can follow
 * what happens to those references. A rename has to carry them along, a clash of idents has to
 * leave them alone, and a removal is refused while certain others still hold them.
 */
#include "PartiesDbFixture.h"

#include <Bank.h>

namespace {

class BankStorageTest : public PartiesDbTest
{
protected:
    void SetUp() override
    {
        PartiesDbTest::SetUp();
        // A skip in the base set-up returns from that function only, so without this check the
        // inserts would run with no connected module.
        if (IsSkipped())
            return;
        // The three issuers refer to A through three different columns, and one of them is an
        // archived row with WIDOCZNY 0. A rename that misses a column or the hidden row therefore
        // shows up.
        for (const char *sql :
             {"INSERT INTO KONTO_BANKOWE (ID_BANKU, NAZWA, NUMER) VALUES ('A', 'PKO', '1')",
              "INSERT INTO KONTO_BANKOWE (ID_BANKU, NAZWA, NUMER) VALUES ('C', 'ING', '2')",
              "INSERT INTO SPRZEDAWCY (IDENT, ID_BANK_POD, WIDOCZNY) VALUES ('V', 'A', 1)",
              "INSERT INTO SPRZEDAWCY (IDENT, ID_BANK_ZAG, WIDOCZNY) VALUES ('V2025-01-01 "
              "10:00:00', 'A', 0)",
              "INSERT INTO SPRZEDAWCY (IDENT, ID_BANK_SEC, WIDOCZNY) VALUES ('W', 'A', 1)",
              "INSERT INTO KONTRAHENCI (IDENT, DOMYSLNE_KONTO, WIDOCZNY) VALUES ('K', 'A', 1)"})
            exec(QString::fromUtf8(sql));
    }
    // Gives one text per issuer in ident order, with the columns POD, SEC and ZAG side by side and
    // "-" for null, then the customers' default accounts. After the set-up this is "A--", "--A",
    // "-A-", "A".
    QStringList references()
    {
        return rows("SELECT COALESCE(ID_BANK_POD, '-') || COALESCE(ID_BANK_SEC, '-') || "
                    "COALESCE(ID_BANK_ZAG, '-') FROM SPRZEDAWCY ORDER BY IDENT")
               + rows("SELECT DOMYSLNE_KONTO FROM KONTRAHENCI");
    }
};

TEST_F(BankStorageTest, RenameCarriesIntoIssuersOfEveryVisibilityAndCustomers)
{
    Bank bank;
    ASSERT_TRUE(bank.load("A", true));
    bank.setIdent("B");
    ASSERT_TRUE(bank.save());
    EXPECT_EQ(references(), QStringList({"B--", "--B", "-B-", "B"}));
    EXPECT_EQ(rows("SELECT ID_BANKU, NAZWA FROM KONTO_BANKOWE ORDER BY 1"),
              QStringList({"B|PKO", "C|ING"}));

    // Saving under the unchanged ident touches no other table.
    exec("UPDATE KONTRAHENCI SET DOMYSLNE_KONTO = 'X'");
    Bank same;
    ASSERT_TRUE(same.load("B", true));
    same.setName("PKO BP");
    ASSERT_TRUE(same.save());
    EXPECT_EQ(scalar("SELECT DOMYSLNE_KONTO FROM KONTRAHENCI"), "X");
}

TEST_F(BankStorageTest, TakenIdentsAreRefused)
{
    // The clash is tried by both routes, renaming a loaded account and saving a new one. Both must
    // give the same message and leave the references at A.
    Bank renamed;
    ASSERT_TRUE(renamed.load("A", true));
    renamed.setIdent("C");
    EXPECT_FALSE(renamed.save());
    Bank fresh("C", "x", "y", "", "", "");
    EXPECT_FALSE(fresh.save());
    const QString taken = "Konto bankowe o takim identyfikatorze już istnieje!\nProszę "
                          "wprowadzić inny identyfikator.";
    EXPECT_EQ(messages.texts(), QStringList({taken, taken}));
    EXPECT_EQ(references(), QStringList({"A--", "--A", "-A-", "A"}));
}

TEST_F(BankStorageTest, RemovalRules)
{
    exec("INSERT INTO KONTO_BANKOWE (ID_BANKU) VALUES ('OWN')");
    exec("INSERT INTO KONTO_BANKOWE (ID_BANKU) VALUES ('CUST')");
    exec("INSERT INTO KONTO_BANKOWE (ID_BANKU) VALUES ('HIST')");
    exec("INSERT INTO KONTO_BANKOWE (ID_BANKU) VALUES ('OTHER')");
    // W now holds OTHER, V holds OWN, the customer holds CUST and the archived issuer holds HIST,
    // so each account added here has exactly one kind of user.
    exec("UPDATE SPRZEDAWCY SET ID_BANK_POD = 'OTHER' WHERE IDENT = 'W'");
    exec("UPDATE SPRZEDAWCY SET ID_BANK_SEC = 'OWN' WHERE IDENT = 'V'");
    exec("UPDATE KONTRAHENCI SET DOMYSLNE_KONTO = 'CUST'");
    exec("UPDATE SPRZEDAWCY SET ID_BANK_POD = 'HIST' WHERE WIDOCZNY = 0");
    struct Case
    {
        QString account;
        int answer;
        bool removed;
        QString message;
    };
    // Answering mrNo keeps the account without a further message. After mrYes the kind of user
    // decides: an archived issuer, another issuer or a customer blocks the removal.
    const std::vector<Case> cases{
        {"C", mrNo, false, ""},
        {"HIST", mrYes, false, "Nie można usunąć banku przypisanego do dokumentów archiwalnych."},
        {"OTHER", mrYes, false,
         "Nie można usunąć banku przypisanego do innych sprzedawców lub nabywców."},
        {"CUST", mrYes, false,
         "Nie można usunąć banku przypisanego do innych sprzedawców lub nabywców."},
        {"OWN", mrYes, true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.account.toStdString());
        MessageRecorder recorder;
        recorder.queueAnswer(c.answer);
        Bank bank;
        // "V" is the issuer on whose behalf the account is removed, so its own reference to OWN
        // does not block.
        EXPECT_EQ(bank.remove(c.account, "V"), c.removed);
        EXPECT_EQ(recorder.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(count("KONTO_BANKOWE", "ID_BANKU = '" + c.account + "'"), c.removed ? 0 : 1);
    }
}

} // namespace
