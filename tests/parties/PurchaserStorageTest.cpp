/*
 * Checks what storing, renaming, loading and removing a customer does to the rows of the test
 * database. The tests seed rows with plain SQL, act through Purchaser, then read the tables back
 * as joined strings, so a forgotten column shows up in the comparison. The number passed to save
 * picks the path for a stored customer: 1 for a change that reaches printed documents, 2 for one
 * that does not. History rows carry the old ident followed by the fixture clock's time, which is
 * why expected names hold 2026-03-05 14:07:30.
 */
#include "PartiesDbFixture.h"
#include "PartyBuilders.h"

#include <Group.h>
#include <Purchaser.h>

namespace {

class PurchaserStorageTest : public PartiesDbTest
{
protected:
    // A customer with one invoice as buyer, one as receiver, a group membership, a vehicle
    // and another customer naming it as receiver.
    void storeUsedCustomer(const QString &ident)
    {
        // A failed ASSERT leaves only this helper, and the calling test runs on. The keys G1,
        // 1/2026, 2/2026 and WA1 repeat on each call, so tests that loop empty the tables between
        // rounds.
        ASSERT_TRUE(makePurchaser({.ident = ident, .phone = "111"}).save(0));
        exec("INSERT INTO GRUPYK (IDENT) VALUES ('G1')");
        exec("INSERT INTO GRUPY_KONTR (ID_GRUPY, ID_KONTRAHENTA) VALUES ('G1', '" + esc(ident)
             + "')");
        exec("INSERT INTO FAKTURY (NR_FAKTURY, ID_KONTRAHENTA) VALUES ('1/2026', '" + esc(ident)
             + "')");
        exec("INSERT INTO FAKTURY (NR_FAKTURY, ID_KONTRAHENTA, ID_ODBIORCY) VALUES ('2/2026', "
             "'OTHER', '"
             + esc(ident) + "')");
        exec("INSERT INTO SAMOCHODY (NR_REJ, ID_KONTRAHENTA) VALUES ('WA1', '" + esc(ident) + "')");
        exec("INSERT INTO KONTRAHENCI (IDENT, ODBIORCA, WIDOCZNY, USUNIETY) VALUES ('OTHER', '"
             + esc(ident) + "', 1, 0)");
    }
    // Doubles apostrophes for an SQL literal: O'Brien becomes O''Brien.
    static QString esc(QString text) { return text.replace("'", "''"); }
};

// A printed change splits the customer in two: the row as it was gets the history name and turns
// invisible, and the edited data goes live under the old ident. ID_KONTRAHENTA keeps naming the
// live customer, while ID_KONTRAHENTA2 ties the invoice to the data it was issued with; the
// receiver columns form a second pair of the same kind.
TEST_F(PurchaserStorageTest, PrintedChangeOfUsedCustomerKeepsOldRowForItsDocuments)
{
    storeUsedCustomer("NOWAK");
    Purchaser loaded;
    ASSERT_TRUE(loaded.load("NOWAK", true));
    Purchaser edited = makePurchaser({.ident = "NOWAK", .phone = "222", .storedIdent = "NOWAK"});
    ASSERT_EQ(loaded.differs(edited), 1);
    ASSERT_TRUE(edited.save(loaded.differs(edited)));

    const QString history = "NOWAK2026-03-05 14:07:30";
    EXPECT_EQ(rows("SELECT IDENT, TELEFON, WIDOCZNY, USUNIETY FROM KONTRAHENCI WHERE IDENT "
                   "STARTING WITH 'NOWAK' ORDER BY WIDOCZNY"),
              QStringList({history + "|111|0|0", "NOWAK|222|1|0"}));
    EXPECT_EQ(rows("SELECT NR_FAKTURY, ID_KONTRAHENTA, ID_KONTRAHENTA2, ID_ODBIORCY, "
                   "ID_ODBIORCY2 FROM FAKTURY ORDER BY NR_FAKTURY"),
              QStringList({"1/2026|NOWAK|" + history + "|<null>|<null>",
                           "2/2026|OTHER|<null>|NOWAK|" + history}));
    EXPECT_EQ(rows("SELECT ID_KONTRAHENTA FROM GRUPY_KONTR"), QStringList{"NOWAK"});
    EXPECT_EQ(scalar("SELECT ODBIORCA FROM KONTRAHENCI WHERE IDENT = 'OTHER'"), "NOWAK");

    // Nothing was issued since: the next printed change overwrites the live row.
    clock.advanceSeconds(60);
    // Both invoices already point to the history row from the first save, so no document needs the
    // live row as it stands and flag 1 makes no second copy. With the clock a minute ahead, a
    // needless copy would get a name of its own and push the count from 2 to 3.
    Purchaser again = makePurchaser({.ident = "NOWAK", .phone = "333", .storedIdent = "NOWAK"});
    ASSERT_TRUE(again.save(1));
    EXPECT_EQ(count("KONTRAHENCI", "IDENT STARTING WITH 'NOWAK'"), 2);
    EXPECT_EQ(scalar("SELECT TELEFON FROM KONTRAHENCI WHERE IDENT = 'NOWAK'"), "333");
}

TEST_F(PurchaserStorageTest, ChangeThatDoesNotReachDocumentsOverwrites)
{
    storeUsedCustomer("K");
    Purchaser loaded;
    ASSERT_TRUE(loaded.load("K", false));
    // The phone stays 111 and only note and discount differ, so differs answers 2 although
    // invoices use this customer.
    Purchaser edited = makePurchaser({.ident = "K",
                                      .phone = "111",
                                      .note = "nowa notatka",
                                      .storedIdent = "K",
                                      .discount = -30});
    ASSERT_EQ(loaded.differs(edited), 2);
    ASSERT_TRUE(edited.save(2));
    EXPECT_EQ(rows("SELECT IDENT, NOTATKA FROM KONTRAHENCI WHERE IDENT STARTING WITH 'K'"),
              QStringList{"K|nowa notatka"});
    EXPECT_EQ(count("FAKTURY", "ID_KONTRAHENTA2 IS NOT NULL"), 0);
    Purchaser reloaded;
    ASSERT_TRUE(reloaded.load("K", false));
    EXPECT_EQ(reloaded.getDiscount(), -30.0);
}

TEST_F(PurchaserStorageTest, RenameCarriesIntoEveryReferringColumn)
{
    for (const int historyFlag : {1, 2}) {
        SCOPED_TRACE(historyFlag);
        storeUsedCustomer("OLD");
        Purchaser edited = makePurchaser({.ident = "NEW", .phone = "999", .storedIdent = "OLD"});
        ASSERT_TRUE(edited.save(historyFlag));
        EXPECT_EQ(count("KONTRAHENCI", "IDENT = 'OLD'"), 0);
        EXPECT_EQ(count("KONTRAHENCI", "IDENT = 'NEW' AND WIDOCZNY = 1"), 1);
        EXPECT_EQ(rows("SELECT ID_KONTRAHENTA, ID_ODBIORCY FROM FAKTURY ORDER BY NR_FAKTURY"),
                  QStringList({"NEW|<null>", "OTHER|NEW"}));
        EXPECT_EQ(rows("SELECT ID_KONTRAHENTA FROM GRUPY_KONTR"), QStringList{"NEW"});
        EXPECT_EQ(rows("SELECT ID_KONTRAHENTA FROM SAMOCHODY"), QStringList{"NEW"});
        EXPECT_EQ(scalar("SELECT ODBIORCA FROM KONTRAHENCI WHERE IDENT = 'OTHER'"), "NEW");
        // Every secondary reference names a row that exists.
        EXPECT_EQ(count("FAKTURY", "ID_KONTRAHENTA2 IS NOT NULL AND ID_KONTRAHENTA2 NOT IN "
                                   "(SELECT IDENT FROM KONTRAHENCI)"),
                  0);
        // The second round renames OLD to NEW again; a NEW left over from the first would make
        // that save refuse the ident as taken. Tables that refer to others are emptied before the
        // ones they refer to.
        exec("DELETE FROM FAKTURY");
        exec("DELETE FROM SAMOCHODY");
        exec("DELETE FROM GRUPY_KONTR");
        exec("DELETE FROM GRUPYK");
        exec("DELETE FROM KONTRAHENCI");
    }
}

// The clock is not moved between the saves, so both history rows would be called K2026-03-05
// 14:07:30 if the name were built from ident and time alone.
TEST_F(PurchaserStorageTest, TwoSavesInOneSecondGetDistinctHistoryRows)
{
    storeUsedCustomer("K");
    ASSERT_TRUE(makePurchaser({.ident = "K", .phone = "2", .storedIdent = "K"}).save(1));
    // A new invoice puts the live row in use again; without it the second save would overwrite in
    // place and leave a single history row.
    exec("INSERT INTO FAKTURY (NR_FAKTURY, ID_KONTRAHENTA) VALUES ('3/2026', 'K')");
    ASSERT_TRUE(makePurchaser({.ident = "K", .phone = "3", .storedIdent = "K"}).save(1));
    EXPECT_EQ(rows("SELECT TELEFON FROM KONTRAHENCI WHERE WIDOCZNY = 0 ORDER BY TELEFON"),
              QStringList({"111", "2"}));
    // Following the second reference gives the phone valid when each invoice was issued: 111 for
    // 1/2026, 2 for 3/2026. 2/2026 drops out because its buyer is OTHER.
    EXPECT_EQ(rows("SELECT K.TELEFON FROM FAKTURY F JOIN KONTRAHENCI K ON K.IDENT = "
                   "F.ID_KONTRAHENTA2 WHERE F.ID_KONTRAHENTA = 'K' ORDER BY F.NR_FAKTURY"),
              QStringList({"111", "2"}));
}

TEST_F(PurchaserStorageTest, FailedSaveLeavesEveryTableAsBefore)
{
    storeUsedCustomer("K");
    const QStringList before = rows("SELECT IDENT, TELEFON, WIDOCZNY FROM KONTRAHENCI ORDER BY 1");
    const QStringList documents = rows("SELECT * FROM FAKTURY ORDER BY NR_FAKTURY");
    // A company name the database's code page cannot hold fails the new row after the old
    // one was already turned into a history row.
    Purchaser edited = makePurchaser(
        {.ident = "K2", .company = QString::fromUtf8("会社"), .phone = "5", .storedIdent = "K"});
    // The edit is also a rename with flag 1, so it would touch invoices, the group membership and
    // the receiver of OTHER; after false all of that has to be as it was. The message names the
    // first character that does not fit, not the whole text.
    EXPECT_FALSE(edited.save(1));
    EXPECT_TRUE(messages.texts().contains("Pole \"Firma\" zawiera znak \"会\", którego baza danych "
                                          "nie może przechować. Nabywca nie został zapisany."))
        << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(rows("SELECT IDENT, TELEFON, WIDOCZNY FROM KONTRAHENCI ORDER BY 1"), before);
    EXPECT_EQ(rows("SELECT * FROM FAKTURY ORDER BY NR_FAKTURY"), documents);
    EXPECT_EQ(rows("SELECT ID_KONTRAHENTA FROM GRUPY_KONTR"), QStringList{"K"});
}

TEST_F(PurchaserStorageTest, AwkwardIdentsAreStoredAndFoundExactly)
{
    // An apostrophe ends an SQL literal, % and _ are wildcards in LIKE, and the last ident fills
    // the column to its limit of 100 characters. Each must be matched literally.
    const QStringList idents{"O'Brien",     "100%",      "a_b",
                             "back\\slash", "Łódź Żółć", QString(100, QLatin1Char('x'))};
    for (const QString &ident : idents) {
        SCOPED_TRACE(ident.toStdString());
        storeUsedCustomer(ident);
        ASSERT_TRUE(makePurchaser({.ident = ident, .phone = "2", .storedIdent = ident}).save(1));
        Purchaser live;
        ASSERT_TRUE(live.load(ident, true));
        EXPECT_EQ(live.getPhone(), "2");
        // A long ident is cut to 80 characters before the 19 of the time are added: 80 + 19 = 99,
        // which fits into 100. Shorter idents go in whole.
        const QString history = ident.left(80) + "2026-03-05 14:07:30";
        Purchaser old;
        ASSERT_TRUE(old.load(history, true));
        EXPECT_EQ(old.getPhone(), "111");
        EXPECT_FALSE(old.isVisible());
        EXPECT_EQ(scalar("SELECT ID_KONTRAHENTA2 FROM FAKTURY WHERE NR_FAKTURY = '1/2026'"),
                  history);
        EXPECT_EQ(count("KONTRAHENCI"), 3);
        exec("DELETE FROM FAKTURY");
        exec("DELETE FROM SAMOCHODY");
        exec("DELETE FROM GRUPY_KONTR");
        exec("DELETE FROM GRUPYK");
        exec("DELETE FROM KONTRAHENCI");
    }
}

TEST_F(PurchaserStorageTest, RefusedSaves)
{
    ASSERT_TRUE(makePurchaser({.ident = "A"}).save(0));
    exec("INSERT INTO KONTRAHENCI (IDENT, WIDOCZNY) VALUES ('H2026-01-01 10:00:00', 0)");
    struct Case
    {
        const char *name;
        Purchaser purchaser;
        QString message;
    };
    const QString taken = "Nabywca o takim identyfikatorze już istnieje lub znajduje się w "
                          "zbiorze nabywców niewidocznych!\nProszę wprowadzić inny identyfikator.";
    // A single space counts as empty. A rename is refused when the new ident belongs to a row
    // other than the edited one: A exists, while the stored ident is the H row. The last ident is
    // 101 characters long, one over the limit.
    const std::vector<Case> cases{
        {"empty ident", makePurchaser({.ident = " "}), "Pole 'Identyfikator' nie może być puste!"},
        {"live ident", makePurchaser({.ident = "A"}), taken},
        {"history ident", makePurchaser({.ident = "H2026-01-01 10:00:00"}), taken},
        {"rename onto another",
         makePurchaser({.ident = "A", .storedIdent = "H2026-01-01 10:00:00"}), taken},
        {"too long", makePurchaser({.ident = QString(101, QLatin1Char('y'))}),
         "Pole \"Identyfikator\" ma 101 znaków, a mieści się najwyżej 100. Nabywca nie został "
         "zapisany."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MessageRecorder recorder;
        Purchaser p = c.purchaser;
        EXPECT_FALSE(p.save(1));
        EXPECT_EQ(recorder.texts(), QStringList{c.message});
        EXPECT_EQ(count("KONTRAHENCI"), 2);
    }
}

TEST_F(PurchaserStorageTest, DiscountOfHundredOrMoreLoadsAsZero)
{
    for (const auto &[stored, loaded] : {std::pair{100.0, 0.0}, {150.0, 0.0}, {-30.0, -30.0}}) {
        exec(QStringLiteral("UPDATE OR INSERT INTO KONTRAHENCI (IDENT, RABAT) VALUES ('R', %1) "
                            "MATCHING (IDENT)")
                 .arg(stored));
        Purchaser p;
        ASSERT_TRUE(p.load("R", false));
        EXPECT_EQ(p.getDiscount(), loaded) << stored;
    }
}

TEST_F(PurchaserStorageTest, RemovalHidesUsedCustomersAndDeletesTheOthers)
{
    storeUsedCustomer("USED");
    exec("INSERT INTO KONTRAHENCI (IDENT, WIDOCZNY, USUNIETY) VALUES ('FREE', 1, 0)");
    exec("INSERT INTO GRUPY_KONTR (ID_GRUPY, ID_KONTRAHENTA) VALUES ('G1', 'FREE')");
    exec("INSERT INTO KONTRAHENCI (IDENT, WIDOCZNY, USUNIETY) VALUES ('RECV', 1, 0)");
    exec("UPDATE KONTRAHENCI SET ODBIORCA = 'RECV' WHERE IDENT = 'FREE'");

    // The No is for RECV, which FREE still names as receiver when its turn comes, since RECV
    // stands before FREE in the list. Declining keeps RECV but neither stops the run nor makes
    // remove return false: FREE is still deleted along with its group membership.
    messages.queueAnswer(mrNo);
    EXPECT_TRUE(Purchaser::remove({"USED", "RECV", "FREE"}, true));
    EXPECT_EQ(scalar("SELECT USUNIETY FROM KONTRAHENCI WHERE IDENT = 'USED'"), "1");
    EXPECT_EQ(count("KONTRAHENCI", "IDENT = 'FREE'"), 0);
    EXPECT_EQ(count("GRUPY_KONTR", "ID_KONTRAHENTA = 'FREE'"), 0);
    EXPECT_EQ(count("KONTRAHENCI", "IDENT = 'RECV'"), 1) << "question 5 answered No";
    EXPECT_EQ(messages.texts().first(), "Istnieją dokumenty powiązane z wybranym rekordem. "
                                        "Rekord nie może zostać usuniety, będzie jedynie "
                                        "niewidoczny.");

    // FREE is gone by now, so X takes its place as the row naming RECV and the question comes up
    // again. After Yes the receiver of X is emptied, so it does not name a deleted row.
    exec("INSERT INTO KONTRAHENCI (IDENT, ODBIORCA, WIDOCZNY) VALUES ('X', 'RECV', 1)");
    messages.queueAnswer(mrYes);
    EXPECT_TRUE(Purchaser::remove({"RECV"}, true));
    EXPECT_EQ(count("KONTRAHENCI", "IDENT = 'RECV'"), 0);
    EXPECT_EQ(scalar("SELECT ODBIORCA FROM KONTRAHENCI WHERE IDENT = 'X'"), "");

    EXPECT_FALSE(Purchaser::remove({"MISSING"}, true));
}

// An accounting note names its customer in a column of its own: the customer stays, hidden.
TEST_F(PurchaserStorageTest, ACustomerNamedOnlyByAnAccountingNoteIsHidden)
{
    exec("INSERT INTO KONTRAHENCI (IDENT, WIDOCZNY, USUNIETY) VALUES ('NOTED', 1, 0)");
    exec("INSERT INTO NOTYKSG (NR_NK, WYSTAWCA, ODBIORCA) VALUES ('1/NK', 'V', 'NOTED')");
    EXPECT_TRUE(Purchaser::remove({"NOTED"}, false));
    EXPECT_EQ(scalar("SELECT USUNIETY FROM KONTRAHENCI WHERE IDENT = 'NOTED'"), "1");
}

TEST_F(PurchaserStorageTest, OnlyReceiverHistoryReferenceStillHides)
{
    exec("INSERT INTO KONTRAHENCI (IDENT, WIDOCZNY, USUNIETY) VALUES ('R2', 1, 0)");
    // Only the history column of the receiver is set. A check for use that looked at ID_ODBIORCY
    // alone would delete a row the invoice still points to.
    exec("INSERT INTO FAKTURY (NR_FAKTURY, ID_ODBIORCY2) VALUES ('9/2026', 'R2')");
    EXPECT_TRUE(Purchaser::remove({"R2"}, false));
    EXPECT_EQ(scalar("SELECT USUNIETY FROM KONTRAHENCI WHERE IDENT = 'R2'"), "1");
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(PurchaserStorageTest, GroupMembershipIgnoresTheAllLabelAndMissingGroups)
{
    exec("INSERT INTO GRUPYK (IDENT) VALUES ('VIP')");
    Purchaser p = makePurchaser({.ident = "M"});
    ASSERT_TRUE(p.save(0));
    p.addToGroup(kAllPurchasersLabel);
    p.addToGroup("NONE");
    p.addToGroup("VIP");
    EXPECT_EQ(rows("SELECT ID_GRUPY FROM GRUPY_KONTR WHERE ID_KONTRAHENTA = 'M'"),
              QStringList{"VIP"});
    // The single message comes from NONE: the label is passed over silently, and a group that is
    // not found does not prevent the next call from working.
    EXPECT_EQ(messages.texts(), QStringList{"Nie znaleziono grupy."});
}

} // namespace

namespace {

TEST_F(PurchaserStorageTest, RowsWithoutVisibilityAreLiveAndStayListed)
{
    exec("INSERT INTO KONTRAHENCI (IDENT, FIRMA, USUNIETY) VALUES ('IMP', 'Import', 0)");
    exec("INSERT INTO SPRZEDAWCY (IDENT, FIRMA, ID_NUMERACJI) VALUES ('VIMP', 'Import', "
         "'standard')");
    Purchaser customer;
    ASSERT_TRUE(customer.load("IMP", true));
    EXPECT_TRUE(customer.isVisible());
    Vendor vendor;
    ASSERT_TRUE(vendor.load("VIMP", true));
    EXPECT_TRUE(vendor.isVisible());
    Purchaser edited = makePurchaser({.ident = "IMP", .note = "n", .storedIdent = "IMP"});
    ASSERT_TRUE(edited.save(2));
    // Saving writes the flag out, so after the first edit the row also matches queries asking for
    // WIDOCZNY = 1.
    EXPECT_EQ(scalar("SELECT WIDOCZNY FROM KONTRAHENCI WHERE IDENT = 'IMP'"), "1");
}

} // namespace
