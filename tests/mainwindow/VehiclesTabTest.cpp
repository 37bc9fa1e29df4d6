/*
 * Drives the vehicles tab of a real main window through its widgets and compares what comes out:
 * grid rows, message texts, the tables behind them, and at the end a printed PDF. The fixture
 * makes one seller (V1) and two customers (K1, K2) usable, and its helpers fill the edit area,
 * click buttons and read grid columns back. Cars mostly enter through the form, while orders and
 * history operations are inserted by SQL, so a refresh, a filter or a tab change has to bring them
 * into view. Messages are collected in a shared list, and an answer to a question must be queued
 * before the click that raises it.
 */
#include "MainWindowFixture.h"

#include <IssueItemsPanel.h>
#include <PdfText.h>
#include <TIssueTab.h>

#include <TFormReports.h>
#include <ReportComponent.h>

#include <TComboBoxTav.h>
#include <TDBGridTav.h>
#include <TEditTav.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The vehicles tab of the workshop product, driven as a person does: fields typed, buttons
// clicked, filters typed.
class VehiclesTab : public MainWindowTest
{
protected:
    // Runs after the base fixture, which supplies the window, the database and the settings used
    // here.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // A skip or a fatal failure in the base SetUp() only returns from that function, so it has
        // to be asked for here before anything the base should have made is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // An UPDATE that matches no row is no SQL error, so the check catches a failing statement,
        // not a missing V1, K1 or K2. The tests rely on all three idents.
        for (const char *sql :
             {"UPDATE SPRZEDAWCY SET WIDOCZNY = 1, USUNIETY = 0, FIRMA = 'Auto-Serwis Zażółć' "
              "WHERE IDENT = 'V1'",
              "UPDATE KONTRAHENCI SET WIDOCZNY = 1, USUNIETY = 0, FIRMA = 'Nowak S.A.' WHERE "
              "IDENT = 'K1'",
              "UPDATE KONTRAHENCI SET WIDOCZNY = 1, USUNIETY = 0, FIRMA = 'Kowalski' WHERE "
              "IDENT = 'K2'"})
            ASSERT_EQ(exec(QString::fromUtf8(sql)), QString()) << sql;
        // The report form gets plain pointers; the fixture goes on owning the settings and the
        // configuration.
        reports = std::make_unique<TFormReports>();
        reports->init(printSettings.get(), configuration.get(), nullptr);
        // Several tests compare the complete list of messages, so anything recorded during
        // start-up must be gone before the test body begins.
        messages.clear();
    }

    // Pending events are processed after the switch, so work the tab has posted for later is done
    // before the test touches its fields.
    void enterVehicles()
    {
        window->ZakladkaMain()->setCurrentIndex(TFormMain::Pojazdy);
        QCoreApplication::processEvents();
    }
    // Replaces the whole text in one go, without single key events. The assertion leaves only this
    // helper when the field is missing; the calling test is marked failed but runs on.
    void type(const char *edit, const QString &text)
    {
        auto *field = child<QLineEdit>(edit);
        ASSERT_NE(field, nullptr);
        field->setText(text);
    }
    // Sets the text of the combo box instead of picking an item, so a test can also enter an empty
    // owner.
    void typeOwner(const QString &owner) { child<TComboBoxTav>("cbbVehicleOwner")->setEditText(owner); }
    // The press and the release are delivered before this returns, so the result can be checked on
    // the next line and an answer has to be queued beforehand.
    void click(const char *button)
    {
        auto *b = child<QAbstractButton>(button);
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The registrations the vehicle grid shows, top to bottom.
    QStringList listedVehicles() { return gridColumn("dbgridVehicle", "NR_REJ"); }
    // The order numbers in the history grid, which follows the current row of the vehicle grid:
    // the result depends on which car is current at the call.
    QStringList listedOrders() { return gridColumn("dbgridVehicleArchives", "NR_FAKTURY"); }
    // Reads one field of every row as displayed, without surrounding blanks. A missing grid or
    // model gives an empty list, the same result as a grid without rows.
    QStringList gridColumn(const char *gridName, const char *field)
    {
        auto *grid = child<TDBGridTav>(gridName);
        QStringList values;
        if (!grid || !grid->model())
            return values;
        const int column = grid->fieldColumn(QString::fromLatin1(field));
        QAbstractItemModel *model = grid->model();
        // rowCount() counts just the rows read so far, so a model that loads in portions is read
        // to its end first. This has a lasting effect: the rows stay loaded in the grid after the
        // call.
        while (model->canFetchMore(QModelIndex()))
            model->fetchMore(QModelIndex());
        for (int row = 0; row < model->rowCount(); ++row)
            values << model->index(row, column).data().toString().trimmed();
        return values;
    }
    // Fills the edit area and saves, with the vehicles tab already shown. The body number is
    // written even when it is left out, so the text of the car added before does not carry over to
    // the next one. Success is not checked here; tests look at the messages or the table.
    void addVehicle(const QString &registration, const QString &owner, const QString &make,
                    const QString &body = QString())
    {
        type("edtVehicleNumber", registration);
        typeOwner(owner);
        type("edtVehicleMark", make);
        type("edtVehicleChassicNumber", body);
        click("btnVehicleSave");
    }
    // Writes the order past the program. The car is tied to it by its registration in SP_WYSYLKI,
    // and the customer is K1 whoever owns the car. The grids do not learn of the new row from this
    // call.
    void addOrder(const QString &number, const QString &registration)
    {
        // Both values are put in by one arg() call, so a percent sign in the number is not taken
        // for a placeholder. They land inside SQL quotes and must not contain an apostrophe.
        ASSERT_EQ(exec(QStringLiteral("INSERT INTO ZLECENIA (NR_FAKTURY, ID_SPRZEDAWCY, "
                                      "ID_KONTRAHENTA, DATA_WYST, BRUTTO, SP_WYSYLKI) VALUES "
                                      "('%1', 'V1', 'K1', '2026-03-01', 246, '%2')")
                           .arg(number, registration)),
                  QString());
    }

    std::unique_ptr<TFormReports> reports;
};

// The registration is asked for first: with both fields empty only its message appears, and the
// owner's message comes once a registration is there.
TEST_F(VehiclesTab, SavingNeedsARegistrationAndAnOwner)
{
    enterVehicles();
    click("btnVehicleSave");
    EXPECT_EQ(messages.texts(), QStringList{"Wprowadź numer rejestracyjny"});
    // Without this the second comparison would see both messages instead of the new one alone.
    messages.clear();
    type("edtVehicleNumber", QStringLiteral("WA1"));
    typeOwner(QString());
    click("btnVehicleSave");
    EXPECT_EQ(messages.texts(), QStringList{"Wybierz właściciela"});
    // Neither of the two refused saves left a row behind.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM SAMOCHODY"), QStringLiteral("0"));
}

// Follows one car through adding, filtering, loading and a change of owner. Its order and its
// operation hang on the registration, so they must survive the new owner.
TEST_F(VehiclesTab, ACarAddedIsFoundByItsPlateAndKeepsItsHistoryUnderANewOwner)
{
    enterVehicles();
    addVehicle(QStringLiteral("WA 12345"), QStringLiteral("K1"), QStringLiteral("Škoda Octavia"));
    addVehicle(QStringLiteral("KR 777"), QStringLiteral("K2"), QStringLiteral("Fiat"));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
    // The list is in order of registration, not of entry: KR 777 was added second and stands
    // first.
    EXPECT_EQ(listedVehicles(), (QStringList{"KR 777", "WA 12345"}));
    // Saving keeps the current vehicle current.
    EXPECT_EQ(child<TDBGridTav>("dbgridVehicle")->currentFieldText("NR_REJ"),
              QStringLiteral("WA 12345"));

    addOrder(QStringLiteral("1/03/2026"), QStringLiteral("WA 12345"));
    ASSERT_EQ(exec("INSERT INTO VEHICLE_HISTORY (TITLE, OPERATION_DATE, NR_REJ) VALUES "
                   "('Olej', '2026-03-01', 'WA 12345')"),
              QString());
    auto *filter = child<TEditTav>("edtRepairRegNrFilter");
    filter->setFocus();
    // Typed in small letters on purpose: "wa" has to find "WA 12345", so the filter ignores case.
    // It acts on the typing itself, with no button clicked.
    QTest::keyClicks(filter, QStringLiteral("wa"));
    EXPECT_EQ(listedVehicles(), QStringList{"WA 12345"});
    EXPECT_EQ(listedOrders(), QStringList{"1/03/2026"});

    click("btnVehicleLoad");
    EXPECT_EQ(child<QLineEdit>("edtVehicleMark")->text(), QStringLiteral("Škoda Octavia"));
    typeOwner(QStringLiteral("K2"));
    // Saving over a registration that already exists asks first; the answer waits in the queue
    // because the click does not return until the question is settled.
    messages.queueAnswer(mrYes);
    click("btnVehicleSave");
    EXPECT_EQ(messages.questions().size(), 1);
    // A single row with the new owner shows that the car was changed in place and not added a
    // second time.
    EXPECT_EQ(rows("SELECT NR_REJ, ID_KONTRAHENTA FROM SAMOCHODY WHERE NR_REJ = 'WA 12345'"),
              QStringList{"WA 12345|K2"});
    // The order was written for customer K1 and the car now belongs to K2, yet it is still listed,
    // because the history goes by registration.
    EXPECT_EQ(listedOrders(), QStringList{"1/03/2026"});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM VEHICLE_HISTORY WHERE NR_REJ = 'WA 12345'"),
              QStringLiteral("1"));

    // A filter that lists no vehicle shows no orders either.
    QTest::keyClicks(filter, QStringLiteral("x"));
    // The "x" is added to the "wa" still in the field, and no registration contains "wax".
    EXPECT_TRUE(listedVehicles().isEmpty());
    EXPECT_TRUE(listedOrders().isEmpty());
}

// A car loaded for editing and changed on another workstation meanwhile is not overwritten:
// "Zapisz" says so and writes nothing; loaded again, the edit is saved.
TEST_F(VehiclesTab, ACarChangedElsewhereAfterLoadingIsNotOverwritten)
{
    enterVehicles();
    addVehicle(QStringLiteral("WA 12345"), QStringLiteral("K1"), QStringLiteral("Škoda Octavia"));
    messages.clear();
    click("btnVehicleLoad");
    type("edtVehicleCourse", QStringLiteral("150000"));
    // Stands in for the other workstation. It must come after the load and before the save, as the
    // conflict lies in the stored row differing from the one that was loaded.
    ASSERT_EQ(exec("UPDATE SAMOCHODY SET PRZEBIEG = '149000' WHERE NR_REJ = 'WA 12345'"),
              QString());
    // With a yes ready, a question about overwriting cannot be what stops the save.
    messages.queueAnswer(mrYes);
    click("btnVehicleSave");
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts().first().contains(
        QStringLiteral("Pojazd \"WA 12345\" został w tym czasie zmieniony na innym stanowisku")))
        << messages.texts().first().toStdString();
    // The other workstation's 149000 is still stored; the typed 150000 did not reach the table.
    EXPECT_EQ(rows("SELECT PRZEBIEG FROM SAMOCHODY"), QStringList{"149000"});
    // The edit area keeps what was typed.
    EXPECT_EQ(child<QLineEdit>("edtVehicleCourse")->text(), QStringLiteral("150000"));

    messages.clear();
    click("btnVehicleLoad");
    // Loading again drops the typed 150000 and takes over the stored 149000, and from this state
    // the next save is allowed.
    EXPECT_EQ(child<QLineEdit>("edtVehicleCourse")->text(), QStringLiteral("149000"));
    type("edtVehicleCourse", QStringLiteral("150000"));
    messages.queueAnswer(mrYes);
    click("btnVehicleSave");
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
    EXPECT_EQ(rows("SELECT PRZEBIEG FROM SAMOCHODY"), QStringList{"150000"});
    // Saved again over its own save, it goes through.
    type("edtVehicleCourse", QStringLiteral("150500"));
    // There is no load between the two saves, so the save has to take its own result as the new
    // state to compare with. Otherwise the 150000 it wrote itself would look like a foreign
    // change.
    messages.queueAnswer(mrYes);
    click("btnVehicleSave");
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
    EXPECT_EQ(rows("SELECT PRZEBIEG FROM SAMOCHODY"), QStringList{"150500"});
}

// The owner filter compares whole idents, unlike the registration filter, which accepts a part.
TEST_F(VehiclesTab, TheOwnerFilterMatchesTheWholeIdent)
{
    enterVehicles();
    addVehicle(QStringLiteral("WA1"), QStringLiteral("K1"), QStringLiteral("A"));
    addVehicle(QStringLiteral("WA2"), QStringLiteral("K2"), QStringLiteral("B"));
    auto *owner = child<TComboBoxTav>("cbbVehicleOwnerFilter");
    EXPECT_TRUE(owner->itemTexts().contains("K1"));
    struct Case
    {
        const char *owner;
        QStringList listed;
    };
    // "K" begins both idents and still lists nothing, which a prefix match would not do. The empty
    // text lifts the filter, and coming right after the empty result it also shows that the list
    // fills again.
    const Case cases[] = {{"K1", {"WA1"}}, {"K", {}}, {"", {"WA1", "WA2"}}, {"K2", {"WA2"}}};
    for (const Case &c : cases) {
        owner->setEditText(QString::fromUtf8(c.owner));
        // The change handler is called directly once the text is set, so the result does not hang
        // on which signal the combo box sends.
        window->cbbVehicleOwnerFilterChange();
        EXPECT_EQ(listedVehicles(), c.listed) << c.owner;
    }
}

TEST_F(VehiclesTab, StepsThroughTheListShowEachCarsOrdersAndADoubleClickPreviewsTheOneClicked)
{
    enterVehicles();
    addVehicle(QStringLiteral("WA1"), QStringLiteral("K1"), QStringLiteral("A"));
    addVehicle(QStringLiteral("WA2"), QStringLiteral("K1"), QStringLiteral("B"));
    addOrder(QStringLiteral("1/03/2026"), QStringLiteral("WA1"));
    addOrder(QStringLiteral("2/03/2026"), QStringLiteral("WA2"));
    addOrder(QStringLiteral("3/03/2026"), QStringLiteral("WA2"));
    // The orders were inserted behind the grid's back, so the lists are read anew before stepping
    // through them.
    click("btnVehicleRefresh");
    // Both rows read into the grid, as scrolling through it does.
    ASSERT_EQ(listedVehicles(), (QStringList{"WA1", "WA2"}));
    auto *grid = child<TDBGridTav>("dbgridVehicle");
    grid->selectRow(0);
    EXPECT_EQ(listedOrders(), QStringList{"1/03/2026"});
    grid->selectRow(1);
    EXPECT_EQ(grid->currentFieldText("NR_REJ"), QStringLiteral("WA2"));
    // Both orders of WA2 carry the same date, so their order in the grid is not relied on and the
    // numbers are sorted before the comparison.
    QStringList orders = listedOrders();
    orders.sort();
    EXPECT_EQ(orders, (QStringList{"2/03/2026", "3/03/2026"}));

    QString previewed;
    // Notes the number printed on the document handed to the preview. If no item has that name,
    // the text stays empty and the check below fails. The lambda refers to a local variable, so no
    // preview may be opened after the test body ends.
    reports->setPreviewHandler([&](ReportComponent &component) {
        if (const PlacedItem *item = component.prepared.firstNamed(QStringLiteral("MemoNumber")))
            previewed = item->plainText;
    });
    auto *history = child<TDBGridTav>("dbgridVehicleArchives");
    // The row is looked up by number, not assumed, because the order of the two entries is not
    // fixed.
    const int row = listedOrders().indexOf(QStringLiteral("3/03/2026"));
    history->selectRow(row);
    window->dbgridVehicleArchivesDblClick();
    // Only the end is compared, as the printed item may have other words before the number.
    EXPECT_TRUE(previewed.endsWith(QStringLiteral("3/03/2026"))) << previewed.toStdString();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
}

// The operations in VEHICLE_HISTORY go with the car, but orders are documents of their own and
// stay in ZLECENIA, even though no car is left to list them under.
TEST_F(VehiclesTab, DeletingACarRemovesItsOperationsAndKeepsItsOrders)
{
    enterVehicles();
    addVehicle(QStringLiteral("WA1"), QStringLiteral("K1"), QStringLiteral("A"));
    addOrder(QStringLiteral("1/03/2026"), QStringLiteral("WA1"));
    ASSERT_EQ(exec("INSERT INTO VEHICLE_HISTORY (TITLE, OPERATION_DATE, NR_REJ) VALUES "
                   "('Olej', '2026-03-01', 'WA1')"),
              QString());
    click("btnVehicleRefresh");
    child<TDBGridTav>("dbgridVehicle")->selectRow(0);
    // Deleting asks first, so the yes is queued before the click.
    messages.queueAnswer(mrYes);
    click("btnVehicleDelete");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM SAMOCHODY"), QStringLiteral("0"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM VEHICLE_HISTORY"), QStringLiteral("0"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZLECENIA"), QStringLiteral("1"));
    EXPECT_TRUE(listedVehicles().isEmpty());
    EXPECT_TRUE(listedOrders().isEmpty());
    // "Historia" on an empty list opens nothing (no modal loop is entered).
    click("btnVehicleHistory");
}

// The registrations offered on the issue tab depend on the chosen customer and are renewed when
// the tab is entered again.
TEST_F(VehiclesTab, TheIssueTabOffersTheCustomersCars)
{
    enterVehicles();
    addVehicle(QStringLiteral("WA 12345"), QStringLiteral("K1"), QStringLiteral("Ford Focus"),
               QStringLiteral("WF0AXXGCDA1234567"));
    addVehicle(QStringLiteral("KR 1"), QStringLiteral("K2"), QStringLiteral("Fiat"));

    window->ZakladkaMain()->setCurrentIndex(TFormMain::Wystaw);
    TIssueTab *tab = window->issueTab();
    // The customers were made visible after the tab filled its lists.
    tab->resetIssueParties();
    tab->selectIssueVendor(QStringLiteral("V1"));
    tab->selectIssuePurchaser(QStringLiteral("K1"));
    auto *registration = child<TComboBoxTav>("cbbRegistration");
    // The empty first entry stands for no car. KR 1 is missing because it belongs to K2.
    EXPECT_EQ(registration->itemTexts(), (QStringList{"", "WA 12345"}));

    // A car added meanwhile is offered on coming back to the tab.
    enterVehicles();
    addVehicle(QStringLiteral("WA 2"), QStringLiteral("K1"), QStringLiteral("Opel"));
    window->ZakladkaMain()->setCurrentIndex(TFormMain::Wystaw);
    // The customer is not chosen again here, so returning to the tab must itself have renewed the
    // list.
    EXPECT_EQ(registration->itemTexts(), (QStringList{"", "WA 12345", "WA 2"}));
}

// A new service order for the customer of the document before: "Nowy" empties the customer,
// a car is added on the vehicles tab, and the same customer chosen again offers it at once.
TEST_F(VehiclesTab, ANewOrdersCarListOffersACarAddedMeanwhile)
{
    // Switches off the notice for a new order, so no message comes between the steps.
    ini->setBool(QStringLiteral("Komunikaty"), QStringLiteral("NewInvoiceOrder"), false);
    window->ZakladkaMain()->setCurrentIndex(TFormMain::Wystaw);
    TIssueTab *tab = window->issueTab();
    tab->resetIssueParties();
    tab->selectIssueVendor(QStringLiteral("V1"));
    tab->selectDocumentType(QStringLiteral("zlecenie"));
    tab->selectIssuePurchaser(QStringLiteral("K1"));
    click("btnNew");

    enterVehicles();
    addVehicle(QStringLiteral("WA 3"), QStringLiteral("K1"), QStringLiteral("Opel"));
    // Makes sure the car was really stored, so that a failure below can only concern the list.
    ASSERT_EQ(scalar("SELECT COUNT(*) FROM SAMOCHODY"), QStringLiteral("1"));
    window->ZakladkaMain()->setCurrentIndex(TFormMain::Wystaw);
    tab->selectDocumentType(QStringLiteral("zlecenie"));
    tab->selectIssuePurchaser(QStringLiteral("K1"));
    auto *registration = child<TComboBoxTav>("cbbRegistration");
    EXPECT_TRUE(registration->isVisible() && registration->isEnabled());
    EXPECT_EQ(registration->itemTexts(), (QStringList{"", "WA 3"}));
}

// First, previous, next and last move the vehicle grid, also past the rows read so far, and
// the order history follows the car they reach.
TEST_F(VehiclesTab, TheStepButtonsMoveTheGridAndTheOrdersFollow)
{
    // The number is padded to three digits, so 7 becomes "WA 007" and sorting by text gives the
    // same order as counting: "WA 009" comes before "WA 010".
    for (int i = 1; i <= 70; ++i)
        ASSERT_EQ(exec(QStringLiteral("INSERT INTO SAMOCHODY (NR_REJ, ID_KONTRAHENTA, MARKA) "
                                      "VALUES ('WA %1', 'K1', 'Fiat')")
                           .arg(i, 3, 10, QChar(u'0'))),
                  QString());
    // Only the four cars the buttons stop at get an order, each its own, so a history left over
    // from the previous car is noticed.
    addOrder(QStringLiteral("1/03/2026"), QStringLiteral("WA 001"));
    addOrder(QStringLiteral("2/03/2026"), QStringLiteral("WA 002"));
    addOrder(QStringLiteral("3/03/2026"), QStringLiteral("WA 069"));
    addOrder(QStringLiteral("4/03/2026"), QStringLiteral("WA 070"));
    enterVehicles();
    click("btnVehicleRefresh");
    auto *grid = child<TDBGridTav>("dbgridVehicle");
    struct Step
    {
        const char *button;
        const char *car;
        const char *order;
    };
    // Last goes to 070, back to 069, first to 001, next to 002, back to 001. The final step back
    // is made on the first car already and must leave it current.
    const Step steps[] = {{"btnVehicleLast", "WA 070", "4/03/2026"},
                          {"btnVehiclePrior", "WA 069", "3/03/2026"},
                          {"btnVehicleFirst", "WA 001", "1/03/2026"},
                          {"btnVehicleNext", "WA 002", "2/03/2026"},
                          {"btnVehiclePrior", "WA 001", "1/03/2026"},
                          {"btnVehiclePrior", "WA 001", "1/03/2026"}};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.button);
        click(step.button);
        EXPECT_EQ(grid->currentFieldText("NR_REJ"), QString::fromUtf8(step.car));
        EXPECT_EQ(listedOrders(), QStringList{QString::fromUtf8(step.order)});
    }
    // Clicked from the keyboard (space on the focused button) as well.
    auto *last = child<QAbstractButton>("btnVehicleLast");
    last->setFocus();
    // The grid stands on WA 001 at this point, so arriving at WA 070 can only come from the key
    // press.
    QTest::keyClick(last, Qt::Key_Space);
    EXPECT_EQ(grid->currentFieldText("NR_REJ"), QStringLiteral("WA 070"));
}

// Each column title is readable whole: a column is as wide as the list gives it, or as its
// title needs where that is more.
TEST_F(VehiclesTab, ColumnTitlesAreNotCut)
{
    enterVehicles();
    addVehicle(QStringLiteral("WA1"), QStringLiteral("K1"), QStringLiteral("Fiat"));
    for (const char *gridName : {"dbgridVehicle", "dbgridVehicleArchives"}) {
        auto *grid = child<TDBGridTav>(gridName);
        QHeaderView *header = grid->horizontalHeader();
        for (int column = 0; column < header->count(); ++column) {
            // A hidden column has a width of 0 and would fail both comparisons.
            if (header->isSectionHidden(column))
                continue;
            const QString title = grid->model()->headerData(column, Qt::Horizontal).toString();
            SCOPED_TRACE(title.toStdString());
            // The 8 pixels are room beside the bare text, so that a title exactly as wide as its
            // column does not pass.
            EXPECT_GE(header->sectionSize(column),
                      QFontMetrics(header->font()).horizontalAdvance(title) + 8);
            EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column));
        }
    }
    // A title that fits keeps the width the list gives.
    auto *vehicles = child<TDBGridTav>("dbgridVehicle");
    EXPECT_EQ(vehicles->columnWidth(vehicles->fieldColumn(QStringLiteral("MARKA"))), 150);
}

// The whole road of a car to paper: saved on "Pojazdy", chosen for a service order on the issue
// tab, the order saved to PDF names the car's make and body number under its registration.
TEST_F(VehiclesTab, AServiceOrderForACarChosenOnTheIssueTabPrintsItsMakeAndBody)
{
    enterVehicles();
    addVehicle(QStringLiteral("WA 12345"), QStringLiteral("K1"), QStringLiteral("Škoda Octavia"),
               QStringLiteral("TMBJJ7NE1F0123456"));
    addVehicle(QStringLiteral("KR 777"), QStringLiteral("K1"), QStringLiteral("Fiat"));
    // Both cars must be stored: the second belongs to the same customer and serves as the
    // counter-check in the printout.
    ASSERT_EQ(scalar("SELECT COUNT(*) FROM SAMOCHODY"), QStringLiteral("2"));
    messages.clear();

    const QString pdfFolder = folder.path() + QStringLiteral("/pdf");
    QDir().mkpath(pdfFolder);
    // The print button is to write a file into the test's own folder, created above, where it can
    // be counted and read.
    printSettings->setAutoSavePdf(true);
    printSettings->setPdfFolder(pdfFolder);
    window->ZakladkaMain()->setCurrentIndex(TFormMain::Wystaw);
    QCoreApplication::processEvents();
    auto *tab = window->findChild<TIssueTab *>();
    ASSERT_NE(tab, nullptr);
    // The party lists as they are once the customers above are listed.
    tab->resetIssueParties();
    // A returning user: the service order's first-use notice was read before.
    ini->setBool(QStringLiteral("Komunikaty"), QStringLiteral("NewInvoiceOrder"), false);
    tab->selectIssueVendor(QStringLiteral("V1"));
    tab->selectDocumentType(QStringLiteral("zlecenie"));
    tab->selectIssuePurchaser(QStringLiteral("K1"));
    auto *registration = child<QComboBox>("cbbRegistration");
    ASSERT_TRUE(registration->isEnabled());
    // Gives -1 when the text is not in the list, hence the check before the index is used.
    const int car = registration->findText(QStringLiteral("WA 12345"));
    ASSERT_GE(car, 0) << "the customer's cars are offered";
    registration->setCurrentIndex(car);

    click("btnAddItem");
    TDBGridTav *grid = tab->itemsPanel()->grid();
    QAbstractItemModel *items = grid->model();
    // The item just added is taken to be the last row; an empty grid gives -1 and stops the test.
    const int row = items->rowCount() - 1;
    ASSERT_GE(row, 0);
    // The first entry is spelled out as a pair because the element type is deduced from it; the
    // bare braces after it could not supply one. Each value goes in through the edit role, as from
    // a cell editor, and setData() returns false if it is refused.
    for (const auto &[field, text] : {std::pair{"NAZWA", "Wymiana oleju"}, {"ILOSC", "1"},
                                      {"NETTO_JEDN", "100"}, {"VAT", "23"}})
        EXPECT_TRUE(items->setData(
            items->index(row, grid->fieldColumn(QString::fromLatin1(field))),
            QString::fromUtf8(text), Qt::EditRole))
            << field;
    click("sbtnPrintPDF");
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();

    // The joined rows equal one registration, so exactly one order was stored and it carries the
    // chosen car.
    EXPECT_EQ(rows(QStringLiteral("SELECT SP_WYSYLKI FROM ZLECENIA")).join(u','),
              QStringLiteral("WA 12345"));
    const QStringList pdfs = QDir(pdfFolder).entryList({QStringLiteral("*.pdf")});
    ASSERT_EQ(pdfs.size(), 1) << pdfs.join(u'|').toStdString();
    // Without the tool the text cannot be read, so the test is skipped from here on. The checks
    // above have already run, and a failure among them still counts.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const QString printed = pdfText(pdfFolder + u'/' + pdfs.first());
    // Any run of blanks or line breaks is accepted between make and body number, since text
    // extraction decides how the gap comes out.
    EXPECT_TRUE(printed.contains(QRegularExpression(QStringLiteral("Škoda Octavia\\s+TMBJJ7NE1F0123456"))))
        << printed.toStdString();
    // The Fiat belongs to the same customer, so its absence shows that the printout takes the
    // chosen car and not all of the customer's cars.
    EXPECT_FALSE(printed.contains(QStringLiteral("Fiat"))) << printed.toStdString();
}

// Lays out the tab with two cars and an order at a fixed window size. The picture is saved only
// when the environment variable names a folder; otherwise the steps just run through.
TEST_F(VehiclesTab, Screenshot)
{
    enterVehicles();
    addVehicle(QStringLiteral("WA 12345"), QStringLiteral("K1"), QStringLiteral("Škoda Octavia"));
    // Polish letters in the registration show whether such characters are drawn properly in the
    // grid.
    addVehicle(QStringLiteral("ŁÓD 99ż"), QStringLiteral("K2"), QStringLiteral("Fiat Punto"));
    addOrder(QStringLiteral("1/03/2026"), QStringLiteral("WA 12345"));
    click("btnVehicleRefresh");
    window->resize(1024, 700);
    QCoreApplication::processEvents();
    const QString folderName = qEnvironmentVariable("GARVANTO_SCREENSHOTS");
    if (!folderName.isEmpty()) {
        QDir().mkpath(folderName);
        EXPECT_TRUE(window->grab().save(folderName + QStringLiteral("/vehicles-tab.png")));
    }
}

} // namespace
