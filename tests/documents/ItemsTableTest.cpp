/*
 * Tests the item list that works on a database table together with the grid model showing the same
 * rows. The fixture ties the two to table 62: the list gets the model and its edit switch, and the
 * model gets the list, so changes pass in both directions. The tests fill rows through the list or
 * edit cells through the model, then check the rows, totals and signals. Others use in-memory
 * lists and the rate summary, and read back the work tables that these write.
 */
#include "DocumentsDbFixture.h"

#include <DataAccess.h>
#include <DocumentItems.h>
#include <ItemsTableModel.h>
#include <VatRates.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using ItemsPtr = std::unique_ptr<DocumentItemsDB, ReleaseDeleter>;

class ItemsTable : public DocumentsDbTest
{
protected:
    void SetUp() override
    {
        DocumentsDbTest::SetUp();
        // Googletest runs a derived SetUp on even after the base one has skipped or failed, so
        // this stops before touching tables that may not be there.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The model comes first because the list is built with its edit switch and a pointer to
        // it.
        model = std::make_unique<ItemsTableModel>(getDatabaseTable(62));
        items.reset(newDocumentItemsDB(62, model->editSwitch(), model.get()));
        model->setItems(items.get());
        items->clear();
        items->setDefaultVatRate(QStringLiteral("23"));
    }
    void TearDown() override
    {
        // The list goes before the model it points to, and both go before the base fixture is torn
        // down.
        items.reset();
        model.reset();
        DocumentsDbTest::TearDown();
    }

    // Appends a row and fills it between edit and post, as a table row is changed. The returned
    // item belongs to the list; the caller must not release it.
    IItem *add(const char *name, double quantity, double netUnit)
    {
        items->addNewItem();
        IItem *item = items->current();
        item->edit();
        item->setName(QString::fromUtf8(name));
        item->setQuantity(quantity);
        item->setNetUnitPrice(netUnit);
        item->post();
        return item;
    }

    // Joins the names in list order. The walk runs off the end, so a test must call first() again
    // before it moves relative to a row.
    QString names()
    {
        QString all;
        for (IItem *i = items->first(); i; i = items->next())
            all += i->getName();
        return all;
    }

    std::unique_ptr<ItemsTableModel> model;
    ItemsPtr items;
};

TEST_F(ItemsTable, RowItemKeepsWhatTheScratchColumnsHold)
{
    IItem *item = add("  Olej \n", 3, 10.123456);
    items->renumber(true);
    items->computeVatRates();
    item = items->first();
    EXPECT_EQ(item->getName(), QStringLiteral("Olej"));
    // The unit price keeps four decimals, and the amounts follow from what is kept.
    EXPECT_DOUBLE_EQ(item->getNetUnitPrice(), 10.1235);
    // 3 x 10.1235 is 30.3705, kept as 30.37. The tax of 6.9851 becomes 6.99, which gives the total
    // of 37.36 checked below.
    EXPECT_DOUBLE_EQ(item->getNetAmount(), 30.37);
    item->edit();
    item->setIssued(1);
    item->post();
    // The row has no place for this value, so it reads back as 0 even after a post.
    EXPECT_EQ(item->getIssued(), 0);
    EXPECT_DOUBLE_EQ(items->getGrossTotal(false), 37.36);
}

TEST_F(ItemsTable, WalkMoveAndCount)
{
    EXPECT_EQ(items->first(), nullptr);
    add("A", 1, 1);
    add("B", 1, 2);
    add("C", 1, 3);
    items->renumber(true);
    EXPECT_EQ(names(), QStringLiteral("ABC"));
    EXPECT_EQ(items->first()->getLineNumber(), 1);
    EXPECT_EQ(items->previous(), nullptr);
    items->first();
    items->next();
    // Moves B above A. The moved row is posted and the list renumbered before the order is read
    // again.
    items->moveUp();
    items->current()->post();
    items->renumber(true);
    EXPECT_EQ(names(), QStringLiteral("BAC"));
    items->first();
    items->moveDown();
    items->current()->post();
    items->renumber(true);
    EXPECT_EQ(names(), QStringLiteral("ABC"));
    EXPECT_EQ(items->count(), 3);
}

TEST_F(ItemsTable, GridEditRecomputesTheRowWhileTheSwitchIsOn)
{
    // The tester listens to the model for the whole test and reports it when its signals and its
    // contents disagree.
    QAbstractItemModelTester tester(model.get());
    add("A", 4, 10);
    items->renumber(true);
    items->computeVatRates();
    // The issue tab confirms the new row and hands edits back to the grid.
    items->setEditHandling(true);
    ASSERT_EQ(model->rowCount(), 1);
    const int netColumn = model->columnOf(QStringLiteral("NETTO"));
    const int rateColumn = model->columnOf(QStringLiteral("VAT"));
    ASSERT_GE(netColumn, 0);
    ASSERT_GE(rateColumn, 0);

    // An unreadable rate is refused, so the row keeps 23 until the next edit sets 8; then 8% of 4
    // x 10 is 3.20.
    EXPECT_FALSE(model->setData(model->index(0, rateColumn), QStringLiteral("oo")));
    EXPECT_TRUE(model->setData(model->index(0, rateColumn), QStringLiteral("8")));
    EXPECT_DOUBLE_EQ(items->getVatTotal(false), 3.20);

    // An edited amount sets the unit price, then the row and the totals follow.
    EXPECT_TRUE(model->setData(model->index(0, netColumn), QStringLiteral("50")));
    // The recalculation writes to the row being edited, and the switch must be on again, or still
    // on, once it is done.
    EXPECT_TRUE(model->isEditHandling());
    IItem *item = items->first();
    // 50 over a quantity of 4 gives 12.5, and with 8% tax the total is 54.00.
    EXPECT_DOUBLE_EQ(item->getNetUnitPrice(), 12.5);
    EXPECT_DOUBLE_EQ(items->getGrossTotal(false), 54.00);

    // With the switch off the typed value stays as it is.
    items->setEditHandling(false);
    EXPECT_TRUE(model->setData(model->index(0, netColumn), QStringLiteral("70")));
    EXPECT_DOUBLE_EQ(items->first()->getNetUnitPrice(), 12.5);
    EXPECT_DOUBLE_EQ(items->first()->getNetAmount(), 70);
}

TEST_F(ItemsTable, StoredRowWithoutGrossUnitPriceGetsItFromTheAmount)
{
    // The gross unit price is stored as 0 while the gross amount is 10 for 3 pieces, so loading
    // has to derive 10 / 3 = 3.33.
    ASSERT_TRUE(
        exec(QStringLiteral("INSERT INTO WYST_POZYCJE (NR_FAKTURY, LP, NAZWA, ILOSC, VAT, NETTO, "
                            "NETTO_JEDN, KWOTAVAT, BRUTTO, BRUTTO_JEDN) VALUES ('X/1', 1, 'A', 3, "
                            "'zw.', 10, 3.3333, 0, 10, 0)"))
            .isEmpty());
    ReleasePtr<DocumentItems> memory(newDocumentItems());
    memory->setStored(true);
    memory->loadFromSql(QStringLiteral("SELECT * FROM WYST_POZYCJE WHERE NR_FAKTURY = :NR"), true,
                        {{QStringLiteral("NR"), QStringLiteral("X/1")}});
    ASSERT_EQ(memory->count(), 1);
    EXPECT_DOUBLE_EQ(memory->first()->getGrossUnitPrice(), 3.33);
    EXPECT_DOUBLE_EQ(memory->getGrossTotal(false), 10.00);
}

} // namespace

namespace {

TEST_F(ItemsTable, SummaryAndAdvanceSplitGoToTheirWorkTables)
{
    VatRates rates;
    rates.add(QStringLiteral("23"), 1, 123.00);
    rates.add(QStringLiteral("8"), 1, 108.00);
    rates.writeToTable(53);
    // Starting from values other than 0 shows that splitAdvance adds to both sums instead of
    // overwriting them.
    double vat = 1.0;
    double net = 2.0;
    rates.splitAdvance(20, vat, net, 100.00);
    // The parts follow the gross shares; the last rate takes the remainder.
    EXPECT_NEAR(vat, 1.0 + 9.96 + 3.46, 1e-9);
    // The 23% part is 100 x 123 / 231 = 53.25, with 9.96 tax and 43.29 net. The 8% part is the
    // remaining 46.75, with 3.46 tax and again 43.29 net.
    EXPECT_NEAR(net, 2.0 + 43.29 + 43.29, 1e-9);
    // Reads a work table back in its stored order, one entry for each rate, so both the order and
    // the added percent sign are checked.
    auto rows = [](int table) {
        QString all;
        DataAccessI::Ptr cursor = DataAccessI::openTableAccess(table, false);
        for (cursor->first(); !cursor->eof(); cursor->next())
            all += cursor->getString(QStringLiteral("VAT")) + QLatin1Char('=')
                   + QString::number(cursor->getDouble(QStringLiteral("BRUTTO")))
                   + QLatin1Char(';');
        return all;
    };
    EXPECT_EQ(rows(53), QStringLiteral("23%=123;8%=108;"));
    EXPECT_EQ(rows(20), QStringLiteral("23%=53.25;8%=46.75;"));

    VatRates three;
    for (const char *rate : {"23", "8", "5"})
        three.add(QString::fromLatin1(rate), 1, 100.00);
    vat = net = 0.0;
    three.splitAdvance(20, vat, net, 100.00);
    // Three equal shares of 33.33 would lose a grosz, so the last rate gets 33.34. The rows of the
    // earlier split are gone, as each split refills the table.
    EXPECT_EQ(rows(20), QStringLiteral("23%=33.33;8%=33.33;5%=33.34;"));
    // An advance of zero still writes a row for each rate, with zero amounts.
    three.splitAdvance(20, vat, net, 0.0);
    EXPECT_EQ(rows(20), QStringLiteral("23%=0;8%=0;5%=0;"));
}

} // namespace

namespace {

TEST_F(ItemsTable, PrintoutWorkTableHoldsPrintableValues)
{
    ReleasePtr<DocumentItems> memory(newDocumentItems());
    memory->setDefaultVatRate(QStringLiteral("23"));
    IItem *item = memory->newItem();
    item->setName(QStringLiteral("Olej"));
    item->setQuantity(2);
    item->setNetUnitPrice(100.00);
    item->setVatRate(QStringLiteral("23"));
    item->setDiscount(12.5);
    memory->add(item);
    // A line left empty is printed as well: it gets the default rate, a discount of 0% and the
    // number 2.
    memory->addNewItem();
    memory->renumber(true);
    memory->saveToTable(52);
    DataAccessI::Ptr cursor = DataAccessI::openTableAccess(52, false);
    QStringList rows;
    for (cursor->first(); !cursor->eof(); cursor->next())
        rows << cursor->getString(QStringLiteral("LP")) + QLatin1Char('|')
                    + cursor->getString(QStringLiteral("VAT")) + QLatin1Char('|')
                    + cursor->getString(QStringLiteral("RABATPR")) + QLatin1Char('|')
                    + QString::number(cursor->getDouble(QStringLiteral("NETTO_JEDN")))
                    + QLatin1Char('|')
                    + QString::number(cursor->getDouble(QStringLiteral("DISCOUNT")));
    // The texts carry a percent sign and a decimal comma, while the discount also stays as a
    // number. The net unit price is the discounted one: 100.00 less 12.5% is 87.5.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("1|23%|12,5%|87.5|12.5"),
                                 QStringLiteral("2|23%|0%|0|0")}));
}

// The item list's passes over its rows hold the grid's notices back: a pass that keeps the
// rows repaints them (the grid keeps its current cell and scroll position), one that adds
// or removes rows resets the grid once, at the end of the outermost pass.
TEST_F(ItemsTable, TheGridFollowsTheItemListsPassesOnceAtTheirEnd)
{
    QAbstractItemModelTester tester(model.get());
    add("A", 4, 10);
    add("B", 2, 5);
    ASSERT_EQ(model->rowCount(), 2);
    const int quantityColumn = model->columnOf(QStringLiteral("ILOSC"));
    ASSERT_GE(quantityColumn, 0);
    // The spies are created after the two rows are added, so they count only the signals of the
    // passes that follow.
    QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(model.get(), &QAbstractItemModel::dataChanged);

    items->zeroQuantities();
    EXPECT_EQ(resets.count(), 0);
    // One signal covers both rows, from the first cell of row 0 down to row 1, instead of one
    // signal for each row.
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.first().at(0).toModelIndex(), model->index(0, 0));
    EXPECT_EQ(changes.first().at(1).toModelIndex().row(), 1);
    EXPECT_EQ(model->index(1, quantityColumn).data(Qt::EditRole).toDouble(), 0.0);

    changes.clear();
    // Passes nest, and each beginUpdate needs its own endUpdate. The inner end below must stay
    // silent although a row has been added by then.
    items->beginUpdate();
    items->beginUpdate();
    add("C", 1, 1);
    items->endUpdate();
    EXPECT_EQ(resets.count() + changes.count(), 0) << "nothing before the outermost pass ends";
    items->endUpdate();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->index(2, model->columnOf(QStringLiteral("NAZWA"))).data().toString(),
              QStringLiteral("C"));
}

} // namespace
