/*
 * Covers wares and groups against the test database: how stock is kept, reduced and limited, how
 * wares are told apart, and what removal and renaming do to packages and memberships. Stock
 * keeping is a switch shared by all Ware objects, which the stock tests turn on and off as they
 * go. A minimum of -1 marks a ware whose stock is not tracked.
 */
#include "PartiesDbFixture.h"

#include <Group.h>
#include <Ware.h>

namespace {

class WareGroupTest : public PartiesDbTest
{
protected:
    // Builds a ware named Nazwa plus its ident, which the searches by name rely on. A ware that is
    // no package is its own content, hence content falls back to ident.
    Ware ware(const QString &ident, double stock, double minimum, const QString &stored = {},
              int package = 1, const QString &content = {})
    {
        return Ware(ident, "Nazwa " + ident, "", "szt.", "", "", stock, minimum, 10, 12.3, "23", "",
                    package, content.isEmpty() ? ident : content, stored, false);
    }
};

TEST_F(WareGroupTest, SavingWithStockKeepingOffKeepsTheStoredStock)
{
    Ware::setStockEnabled(true);
    ASSERT_TRUE(ware("OIL", 40, 5).save());
    Ware::setStockEnabled(false);
    // The editor without stock keeping offers neither stock nor minimum.
    ASSERT_TRUE(ware("OIL", 0, -1, "OIL").save());
    EXPECT_EQ(rows("SELECT MAGAZYN, MINIMUM FROM TOWARY WHERE IDENT = 'OIL'"), QStringList{"40|5"});
    Ware::setStockEnabled(true);
    ASSERT_TRUE(ware("OIL", 7, 1, "OIL").save());
    EXPECT_EQ(rows("SELECT MAGAZYN, MINIMUM FROM TOWARY WHERE IDENT = 'OIL'"), QStringList{"7|1"});
}

TEST_F(WareGroupTest, StockMovesOfDocuments)
{
    ASSERT_TRUE(ware("T", 10, 0).save());
    ASSERT_TRUE(ware("U", 10, -1).save());
    ASSERT_TRUE(ware("S", 2, 0).save());
    // An item finds its ware by ident or, when that is empty, by name regardless of case: nazwa u
    // is ware U. An item matching nothing is skipped without failing the call.
    const std::vector<StockItem> sale{{"T", "", 4}, {"", "nazwa u", 3}, {"none", "none", 1}};

    Ware::setStockEnabled(false);
    EXPECT_TRUE(Ware::updateStockForItems(sale, 1));
    EXPECT_EQ(scalar("SELECT MAGAZYN FROM TOWARY WHERE IDENT = 'T'"), "10");

    Ware::setStockEnabled(true);
    EXPECT_TRUE(Ware::updateStockForItems(sale, 1));
    // T drops from 10 to 6. U stays at 10 because its minimum is -1, and S is not in the sale.
    EXPECT_EQ(rows("SELECT IDENT, MAGAZYN FROM TOWARY ORDER BY IDENT"),
              QStringList({"S|2", "T|6", "U|10"}));
    // A correction of 4 units to 1 puts 3 back.
    EXPECT_TRUE(Ware::applyStockChange({{"T", "", 4}}, {{"T", "", 1}}));
    // The old quantity goes back and the new one comes off: 6 + 4 - 1 = 9.
    EXPECT_EQ(scalar("SELECT MAGAZYN FROM TOWARY WHERE IDENT = 'T'"), "9");
    // Taking 3 from a stock of 2 stops at zero.
    EXPECT_TRUE(Ware::updateStockForItems({{"s", "", 3}}, 1));
    EXPECT_EQ(scalar("SELECT MAGAZYN FROM TOWARY WHERE IDENT = 'S'"), "0");
    EXPECT_EQ(messages.texts(),
              QStringList{"Ilość towarów spadła poniżej zera. Zweryfikuj stan magazynu."});
}

TEST_F(WareGroupTest, LimitToStock)
{
    Ware::setStockEnabled(true);
    struct Case
    {
        double stock;
        double minimum;
        double quantity;
        double result;
        QString message;
    };
    // The result is the smaller of stock and wish, with a message only when something was cut: 3
    // wanted of 2.5 gives 2.5, and an empty stock has wording of its own. Asking for 0 of 0 cuts
    // nothing. Minimum -1 lets 4 through from a stock of 0.
    const std::vector<Case> cases{
        {5, 0, 5, 5, ""},
        {2.5, 0, 3, 2.5, "Brak wystarczającej ilości towaru w magazynie !\nStan magazynu: 2,50"},
        {0, 0, 0, 0, ""},
        {0, 0, 1, 0, "Brak towaru (Nazwa W) w magazynie."},
        {0, -1, 4, 4, ""},
    };
    for (const Case &c : cases) {
        MessageRecorder recorder;
        EXPECT_EQ(ware("W", c.stock, c.minimum).limitToStock(c.quantity), c.result);
        EXPECT_EQ(recorder.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
    Ware::setStockEnabled(false);
    EXPECT_EQ(ware("W", 0, 0).limitToStock(4), 4);
}

TEST_F(WareGroupTest, IdentsDifferingOnlyInCaseAreOneWare)
{
    ASSERT_TRUE(ware("ABC", 0, -1).save());
    ASSERT_TRUE(ware("xyz", 0, -1).save());
    MessageRecorder recorder;
    EXPECT_FALSE(ware("abc", 0, -1).save());
    EXPECT_FALSE(ware("XYZ", 0, -1, "xyz").save());
    EXPECT_EQ(recorder.texts().size(), 2);
    EXPECT_EQ(count("TOWARY"), 2);
    Ware byName;
    // The ident x belongs to no ware, so only the second call, which also gives a name, finds xyz,
    // again regardless of case.
    EXPECT_FALSE(byName.load("x", "", false));
    EXPECT_TRUE(byName.load("x", "NAZWA xyz", false));
    EXPECT_EQ(byName.getIdent(), "xyz");
}

TEST_F(WareGroupTest, RemovalStopsAtAMissingIdentAndKeepsPackageContents)
{
    for (const char *ident : {"a", "b", "content"})
        ASSERT_TRUE(ware(ident, 0, -1).save());
    ASSERT_TRUE(ware("box", 0, -1, {}, 6, "content").save());
    // Idents are taken in list order, and what was removed before the missing one stays removed: a
    // is gone, b was not reached.
    EXPECT_FALSE(Ware::remove({"a", "missing", "b"}));
    EXPECT_EQ(rows("SELECT IDENT FROM TOWARY ORDER BY IDENT"),
              QStringList({"b", "box", "content"}));
    // content is still inside box when its turn comes, so it is kept with a message, while the
    // call goes on to box and returns true.
    EXPECT_TRUE(Ware::remove({"content", "box"}));
    EXPECT_EQ(rows("SELECT IDENT FROM TOWARY ORDER BY IDENT"), QStringList({"b", "content"}));
    EXPECT_EQ(messages.texts(),
              QStringList{"Nie można usunąć towaru, który należy do opakowania zbiorczego."});
}

TEST_F(WareGroupTest, NewPackageJoinsTheGroupsOfItsContent)
{
    exec("INSERT INTO GRUPYT (IDENT) VALUES ('A')");
    exec("INSERT INTO GRUPYT (IDENT) VALUES ('B')");
    exec("INSERT INTO GRUPYT (IDENT) VALUES ('C')");
    ASSERT_TRUE(ware("content", 0, -1).save());
    exec("INSERT INTO GRUPY_TOWARY (ID_TOWARU, ID_GRUPY) VALUES ('content', 'A')");
    exec("INSERT INTO GRUPY_TOWARY (ID_TOWARU, ID_GRUPY) VALUES ('content', 'B')");
    Ware box = ware("box", 0, -1, {}, 6, "content");
    ASSERT_TRUE(box.save());
    box.addToGroups("C");
    // The groups come from the content, A and B; C is not joined although it exists and was asked
    // for.
    EXPECT_EQ(rows("SELECT ID_GRUPY FROM GRUPY_TOWARY WHERE ID_TOWARU = 'box' ORDER BY 1"),
              QStringList({"A", "B"}));
}

TEST_F(WareGroupTest, GroupRenameMovesMembershipsAndTheAllLabelIsNoGroup)
{
    for (const int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        const GroupSettings &settings = groupSettingsOf(kind);
        std::unique_ptr<GroupI> a = createGroup(kind, "A'1", "opis", "");
        ASSERT_TRUE(a->save());
        ASSERT_TRUE(createGroup(kind, "C", "", "")->save());
        a->addMember("m1");
        a->addMember("m_2");

        MessageRecorder recorder;
        EXPECT_FALSE(createGroup(kind, "C", "", "A'1")->save());
        EXPECT_FALSE(createGroup(kind, settings.allLabel, "", "")->save());
        EXPECT_FALSE(groupExists(settings.allLabel, true, settings.allLabel, settings.groupIndex));
        // One message for each refused save; groupExists turns the label down without one.
        EXPECT_EQ(recorder.texts().size(), 2);

        ASSERT_TRUE(createGroup(kind, "B", "nowy", "A'1")->save());
        EXPECT_EQ(rows("SELECT ID_GRUPY FROM " + settings.memberTable + " ORDER BY 1"),
                  QStringList({"B", "B"}));
        std::unique_ptr<GroupI> b = createEmptyGroup(kind);
        ASSERT_TRUE(b->load("B", true));
        EXPECT_EQ(b->getDescription2(), "nowy");
        b->removeMember("m_2");
        EXPECT_EQ(count(settings.memberTable), 1);

        // Deleting asks for confirmation, so the answer has to be queued before the call.
        recorder.queueAnswer(mrYes);
        EXPECT_TRUE(deleteGroupOfKind(kind, "B"));
        EXPECT_EQ(count(settings.memberTable), 0);
        EXPECT_EQ(rows("SELECT IDENT FROM " + settings.groupTable), QStringList{"C"});
    }
}

} // namespace
