/*
 * Drives the vehicle history window through its widgets, found by object name, and checks the
 * fields, the message boxes, the module's list and the VEHICLE_HISTORY table. The fixture stores
 * the vehicle WA1; tests that need operations store them first and then open the window, which
 * lists them on opening. Clicks and key presses run the form's own handlers, and the outcome is
 * read back from the widgets or by SQL. The sort state behind VehicleHistory is shared by the
 * whole process, so the fixture clears it around each test.
 */
#include "VehicleFixture.h"

#include <TVehicleHistoryForm.h>
#include <VehicleHistory.h>

#include <MessageBox.h>
#include <TCheckBoxTav.h>
#include <TDBGridTav.h>
#include <TDateTimePickerTav.h>
#include <TEditTav.h>
#include <TMemoTav.h>

#include <QAbstractButton>
#include <QDir>
#include <QItemSelectionModel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class VehicleHistoryWindow : public VehicleDbTest
{
protected:
    void SetUp() override
    {
        VehicleDbTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked here
        // before the database is used.
        if (IsSkipped())
            return;
        VehicleHistory().clear();
        addVehicle(QStringLiteral("WA1"), QStringLiteral("K1"));
    }
    void TearDown() override
    {
        // The window is destroyed first, so it no longer exists when the base fixture tears down.
        form.reset();
        VehicleHistory().clear();
        VehicleDbTest::TearDown();
    }

    void open(const QString &registration = QStringLiteral("WA1"))
    {
        // A second call within one test replaces the window; the new one is built before the old
        // one is destroyed, so both exist for a moment.
        form = std::make_unique<TVehicleHistoryForm>(nullptr, registration);
        form->show();
        QCoreApplication::processEvents();
    }
    template<class T>
    T *child(const char *name)
    {
        // The object name and the type must both match; the name is added to the failure so that a
        // renamed widget is easy to spot.
        T *found = form->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    TDBGridTav *grid() { return child<TDBGridTav>("dbgridVehicleHistory"); }
    // Taken from the module's query and not from the grid, so rows the grid has not fetched yet
    // count too.
    QStringList titles() { return listColumn(TableIndexes::VehicleHistory, "TITLE"); }
    void click(const char *button) { child<QAbstractButton>(button)->click(); }
    void typeTitle(const QString &title) { child<TEditTav>("edtTitle")->setText(title); }
    // Every row read into the grid, as scrolling through it does.
    void fetchAll()
    {
        QAbstractItemModel *model = grid()->model();
        while (model->canFetchMore(QModelIndex()))
            model->fetchMore(QModelIndex());
    }
    // Makes the row the grid's current one, as a click on it does.
    void selectRow(int row)
    {
        // A row the model has not fetched has no index yet, and selecting it would do nothing.
        fetchAll();
        grid()->selectRow(row);
    }

    std::unique_ptr<TVehicleHistoryForm> form;
};

TEST_F(VehicleHistoryWindow, AVehicleWithoutOperationsOpensOnANewOperationOfToday)
{
    open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Historia Pojazdu"));
    EXPECT_GE(form->minimumWidth(), 700);
    EXPECT_GE(form->minimumHeight(), 530);
    // Without fetching first, a row count of 0 could also mean that the rows have not been read
    // yet.
    fetchAll();
    EXPECT_EQ(grid()->model()->rowCount(), 0);
    EXPECT_EQ(child<TEditTav>("edtVehicleId")->text(), QStringLiteral("WA1"));
    EXPECT_FALSE(child<TEditTav>("edtVehicleId")->isEnabled());
    EXPECT_FALSE(child<TEditTav>("edtId")->isEnabled());
    // "Today" is expected to be the fixed day 2026-03-15, not the date of the machine; the stored
    // rows of the next test count on the same day.
    EXPECT_EQ(child<TDateTimePickerTav>("dtpDateOfOperation")->date(), QDate(2026, 3, 15));
    EXPECT_FALSE(child<QAbstractButton>("btnEdit")->isVisible());
    EXPECT_FALSE(child<TDateTimePickerTav>("dtpFromDate")->isEnabled());
    EXPECT_FALSE(child<TCheckBoxTav>("cbDateFilter")->isChecked());
    EXPECT_EQ(child<TEditTav>("edtTitle")->maxLength(), 25);

    // A blank registration opens nothing (no modal loop is entered).
    showVehicleHistory(nullptr, QStringLiteral("   "));
}

TEST_F(VehicleHistoryWindow, AddShowsTheNewNumberAndASecondAddStoresAnotherOperation)
{
    open();
    // The title is still empty, so this click must only bring up the message and store nothing.
    click("btnAdd");
    EXPECT_EQ(messages.texts(), QStringList{"Nie podano tytułu operacji!"});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM VEHICLE_HISTORY"), QStringLiteral("0"));

    messages.clear();
    typeTitle(QStringLiteral("Wymiana oleju"));
    child<TMemoTav>("memoDescription")->setPlainText(QStringLiteral("5W30"));
    click("btnAdd");
    const QString first = scalar("SELECT MAX(ID) FROM VEHICLE_HISTORY");
    EXPECT_EQ(child<TEditTav>("edtId")->text(), first);
    EXPECT_TRUE(child<QAbstractButton>("btnEdit")->isVisible());
    EXPECT_EQ(titles(), QStringList{"Wymiana oleju"});

    // The form now shows the stored operation, yet Add must insert again with the same contents
    // rather than overwrite: two equal rows, the second numbered one higher.
    click("btnAdd");
    EXPECT_EQ(rows("SELECT TITLE, OPERATION_DATE, \"DESC\", NR_REJ FROM VEHICLE_HISTORY"),
              (QStringList{"Wymiana oleju|2026-03-15|5W30|WA1", "Wymiana oleju|2026-03-15|5W30|WA1"}));
    EXPECT_EQ(child<TEditTav>("edtId")->text().toInt(), first.toInt() + 1);
    EXPECT_TRUE(messages.messages().isEmpty());
}

TEST_F(VehicleHistoryWindow, LoadAndOverwriteChangeTheOperationInPlace)
{
    // The January operation becomes row 0 and the February one row 1, as the list starts out
    // sorted by date ascending.
    addOperation("WA1", "Olej", "2026-01-10", "stary opis");
    const int id = addOperation("WA1", "Hamulce", "2026-02-01", "klocki");
    open();
    click("btnLoad");
    // The first row (oldest) is current after opening.
    EXPECT_EQ(child<TEditTav>("edtTitle")->text(), QStringLiteral("Olej"));
    selectRow(1);
    click("btnLoad");
    EXPECT_EQ(child<TEditTav>("edtId")->text(), QString::number(id));
    EXPECT_EQ(child<TMemoTav>("memoDescription")->toPlainText(), QStringLiteral("klocki"));
    EXPECT_EQ(child<TDateTimePickerTav>("dtpDateOfOperation")->date(), QDate(2026, 2, 1));
    EXPECT_TRUE(form->isEditMode());
    typeTitle(QStringLiteral("Hamulce przód"));
    click("btnEdit");
    EXPECT_EQ(scalar(QStringLiteral("SELECT TITLE FROM VEHICLE_HISTORY WHERE ID = %1").arg(id)),
              QStringLiteral("Hamulce przód"));
    // Still two rows: the edit updated the loaded operation and did not insert a third.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM VEHICLE_HISTORY"), QStringLiteral("2"));
    click("btnClear");
    EXPECT_FALSE(form->isEditMode());
    EXPECT_TRUE(child<TEditTav>("edtTitle")->text().isEmpty());
}

TEST_F(VehicleHistoryWindow, LoadOnAnEmptyListShowsMessage37)
{
    open();
    click("btnLoad");
    EXPECT_EQ(messages.texts(), QStringList{"Nie wybrano żadnej pozycji!"});
    EXPECT_FALSE(form->isEditMode());
}

TEST_F(VehicleHistoryWindow, DeletingTheLoadedOperationLeavesEditModeWhicheverRowIsCurrent)
{
    struct Case
    {
        const char *name;
        QList<int> selected; // rows selected; the last one is current
        bool editModeAfter;
    };
    // The loaded operation is row 1.
    const Case cases[] = {
        {"the loaded row", {1}, false},
        {"another row", {0}, true},
        {"several rows with the loaded one, another current", {1, 2}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from three rows, and the number of the loaded one is taken anew.
        exec("DELETE FROM VEHICLE_HISTORY");
        addOperation("WA1", "A", "2026-01-01");
        const int loaded = addOperation("WA1", "B", "2026-01-02");
        addOperation("WA1", "C", "2026-01-03");
        open();
        form->showOperation(loaded);
        ASSERT_TRUE(form->isEditMode());
        fetchAll();
        // A row still selected from opening the window would be deleted as well and spoil the
        // count below.
        grid()->clearSelection();
        // Select without Clear adds each row to the selection while moving the current index, so
        // the last row of the list ends up current and the earlier ones stay selected.
        for (int row : c.selected)
            grid()->selectionModel()->setCurrentIndex(grid()->model()->index(row, 0),
                                                      QItemSelectionModel::Select
                                                          | QItemSelectionModel::Rows);
        messages.clear();
        // The answer has to be waiting before the click, because the confirmation is asked while
        // the click is being handled.
        messages.queueAnswer(mrYes);
        click("btnRemove");
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM VEHICLE_HISTORY").toInt(), 3 - c.selected.size());
        EXPECT_EQ(form->isEditMode(), c.editModeAfter);
        EXPECT_EQ(child<TEditTav>("edtId")->text().isEmpty(), !c.editModeAfter);
        // What was typed stays, ready to be added again.
        EXPECT_EQ(child<TEditTav>("edtTitle")->text(), QStringLiteral("B"));
    }
}

TEST_F(VehicleHistoryWindow, TheDateFilterAndTheKeywordsNarrowTheList)
{
    addOperation("WA1", "Olej", "2026-03-01", "filtr oleju");
    addOperation("WA1", "Opony", "2026-03-10", "zimowe");
    addOperation("WA1", "Przegląd", "2026-03-15", "");
    open();
    EXPECT_EQ(titles().size(), 3);
    auto *from = child<TDateTimePickerTav>("dtpFromDate");
    auto *to = child<TDateTimePickerTav>("dtpToDate");
    from->setDate(QDate(2026, 3, 1));
    // Off: the dates are ignored.
    EXPECT_EQ(titles().size(), 3);
    child<TCheckBoxTav>("cbDateFilter")->click();
    EXPECT_TRUE(from->isEnabled());
    // From 1 March on, with the upper date left as the window set it, the operation of 15 March is
    // still listed.
    EXPECT_EQ(titles(), (QStringList{"Olej", "Opony", "Przegląd"}));
    // The upper limit counts as inside the range: "Opony" of 10 March stays and "Przegląd" of 15
    // March drops out.
    to->setDate(QDate(2026, 3, 10));
    EXPECT_EQ(titles(), (QStringList{"Olej", "Opony"}));
    child<TCheckBoxTav>("cbDateFilter")->click();
    EXPECT_EQ(titles().size(), 3);

    auto *search = child<TEditTav>("edtSearchBar");
    search->setFocus();
    // Real key presses, as the list must follow the typing. "o" occurs in the first two operations
    // and nowhere in "Przegląd"; after the second key, "ol" is left only in "Olej".
    QTest::keyClicks(search, QStringLiteral("o"));
    EXPECT_EQ(titles(), (QStringList{"Olej", "Opony"}));
    QTest::keyClicks(search, QStringLiteral("l"));
    EXPECT_EQ(titles(), QStringList{"Olej"});
    click("btnClearSearchBar");
    EXPECT_EQ(titles().size(), 3);
    EXPECT_TRUE(search->text().isEmpty());
}

TEST_F(VehicleHistoryWindow, Screenshot)
{
    addOperation("WA1", "Wymiana oleju", "2026-03-01", "Olej 5W30, filtr oleju, uszczelka");
    addOperation("WA1", "Przegląd źródła światła", "2026-03-10", "Żarówki H7 – wymiana obu");
    open();
    form->resize(760, 600);
    form->showOperation(scalar("SELECT MIN(ID) FROM VEHICLE_HISTORY").toInt());
    // Lets the resize and the loaded operation reach the screen before the window is grabbed.
    QCoreApplication::processEvents();
    const QString shots = qEnvironmentVariable("GARVANTO_SCREENSHOTS");
    // The picture is written only when the variable names a directory, which is created if needed;
    // otherwise the test just goes through opening, resizing and loading.
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        EXPECT_TRUE(form->grab().save(shots + QStringLiteral("/vehicle-history.png")));
    }
}

} // namespace
