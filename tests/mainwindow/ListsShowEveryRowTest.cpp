#include "MainWindowFixture.h"
#include "ShownRows.h"

#include <TComboBoxTav.h>
#include <TDBGridTav.h>
#include <TEditTav.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Lists of the main window that are queried again while they are on screen. What they show is
// read off the grid as a person sees it: the event loop runs as it does on screen, and nothing
// here asks the list for rows the grid did not ask for itself.
class ListsShowEveryRow : public MainWindowTest
{
protected:
    void beforeInitAfterLogin() override
    {
        for (const char *sql : {
                 "UPDATE KONTRAHENCI SET WIDOCZNY = 1, USUNIETY = 0",
                 "INSERT INTO KONTRAHENCI (IDENT, FIRMA, WIDOCZNY, USUNIETY) VALUES ('kowal', "
                 "'Kowalski', 1, 0)",
                 "INSERT INTO KONTRAHENCI (IDENT, FIRMA, WIDOCZNY, USUNIETY) VALUES ('KOT', "
                 "'Kotowski', 1, 0)",
                 "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, "
                 "DATA_PL, ZAPLACONA, RODZAJ, WALUTA, KURS, BRUTTO) VALUES ('1/02/2026', 'V1', "
                 "'K1', '2026-02-03', '2026-02-10', 1, 0, 'EUR', 4.2512, 100)",
                 "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, "
                 "DATA_PL, ZAPLACONA, RODZAJ, WALUTA, BRUTTO) VALUES ('2/02/2026', 'V1', 'K2', "
                 "'2026-02-10', '2026-02-17', 0, 0, 'zł', 200)",
                 "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, "
                 "DATA_PL, ZAPLACONA, RODZAJ, WALUTA, BRUTTO) VALUES ('1/03/2026', 'V1', 'K1', "
                 "'2026-03-02', '2026-03-14', 1, 0, 'zł', 400)",
             })
            ASSERT_EQ(exec(QString::fromUtf8(sql)), QString()) << sql;
        ini->setBool(QStringLiteral("Komunikaty"), QStringLiteral("PaidCheckKsefInfo"), false);
    }

    void enter(int page)
    {
        window->ZakladkaMain()->setCurrentIndex(page);
        QCoreApplication::processEvents();
    }

    // What the grid shows, with the program's logged errors beside a wrong count.
    QStringList shown(TDBGridTav *grid, const char *field, int expected)
    {
        return shownRows(grid, field, expected, logger.errors.join(QLatin1Char('|')));
    }

    void typeInto(const char *edit, const QString &text)
    {
        auto *box = child<QLineEdit>(edit);
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isVisible()) << edit;
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    void click(const char *button)
    {
        auto *b = child<QAbstractButton>(button);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isVisible() && b->isEnabled()) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }
};

// The vehicles tab over the shared fixture's customers only.
class VehiclesListShowsEveryRow : public ListsShowEveryRow
{
protected:
    void beforeInitAfterLogin() override {}
    void SetUp() override
    {
        ListsShowEveryRow::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_EQ(exec(QStringLiteral("UPDATE KONTRAHENCI SET WIDOCZNY = 1, USUNIETY = 0")),
                  QString());
    }
};

const char *const kCar1[] = {"WA 100", "K1", "Fiat"};
const char *const kCar2[] = {"KR 200", "K2", "Opel"};
const char *const kCar3[] = {"WA 300", "K2", "Skoda"};

} // namespace

TEST_F(VehiclesListShowsEveryRow, TheVehiclesFilterShowsEveryCarItFinds)
{
    enter(TFormMain::Pojazdy);
    auto *grid = child<TDBGridTav>("dbgridVehicle");
    // The cars are added as a person adds them.
    for (const char *const *car : {kCar1, kCar2, kCar3}) {
        child<QLineEdit>("edtVehicleNumber")->setText(QString::fromUtf8(car[0]));
        child<TComboBoxTav>("cbbVehicleOwner")->setEditText(QString::fromUtf8(car[1]));
        child<QLineEdit>("edtVehicleMark")->setText(QString::fromUtf8(car[2]));
        click("btnVehicleSave");
    }
    ASSERT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    ASSERT_EQ(scalar("SELECT COUNT(*) FROM SAMOCHODY"), QStringLiteral("3"));
    // Saved with no filter typed, every car is listed.
    EXPECT_EQ(shown(grid, "NR_REJ", 3), (QStringList{"KR 200", "WA 100", "WA 300"}));
    typeInto("edtRepairRegNrFilter", QStringLiteral("wa"));
    EXPECT_EQ(shown(grid, "NR_REJ", 2), (QStringList{"WA 100", "WA 300"}));
    typeInto("edtRepairRegNrFilter", QStringLiteral("x"));
    EXPECT_EQ(shown(grid, "NR_REJ", 0), QStringList());
    typeInto("edtRepairRegNrFilter", QStringLiteral("0"));
    EXPECT_EQ(shown(grid, "NR_REJ", 3), (QStringList{"KR 200", "WA 100", "WA 300"}));
    typeInto("edtRepairRegNrFilter", QStringLiteral("k"));
    EXPECT_EQ(shown(grid, "NR_REJ", 1), QStringList{"KR 200"});
    // The filter emptied as a person empties it lists every car again.
    QTest::keyClick(child<QLineEdit>("edtRepairRegNrFilter"), Qt::Key_Backspace);
    ASSERT_TRUE(child<QLineEdit>("edtRepairRegNrFilter")->text().isEmpty());
    EXPECT_EQ(shown(grid, "NR_REJ", 3), (QStringList{"KR 200", "WA 100", "WA 300"}));
    // A car saved while the filter is empty joins the list.
    child<QLineEdit>("edtVehicleNumber")->setText(QStringLiteral("GD 400"));
    child<TComboBoxTav>("cbbVehicleOwner")->setEditText(QStringLiteral("K1"));
    click("btnVehicleSave");
    EXPECT_EQ(shown(grid, "NR_REJ", 4), (QStringList{"GD 400", "KR 200", "WA 100", "WA 300"}));
}

TEST_F(ListsShowEveryRow, TheEventsListShowsEveryEventAfterARefusedAndAnAcceptedAdd)
{
    enter(TFormMain::Ksiega);
    auto *grid = child<TDBGridTav>("dbgrdEconomicEvents");
    const int stored = scalar("SELECT COUNT(*) FROM ZDARZENIA").toInt();
    ASSERT_GE(stored, 2);
    EXPECT_EQ(shown(grid, "IDENT", stored).size(), stored);

    // An event that exists already is refused with a message; the list is read again.
    const QString existing = scalar("SELECT FIRST 1 IDENT FROM ZDARZENIA ORDER BY IDENT");
    child<QLineEdit>("edtNewEconomicEvent")->setText(existing);
    click("btnAddEconomicEvent");
    EXPECT_EQ(messages.texts().size(), 1);
    EXPECT_EQ(shown(grid, "IDENT", stored).size(), stored);

    child<QLineEdit>("edtNewEconomicEvent")->setText(QStringLiteral("Zwrot kosztów"));
    click("btnAddEconomicEvent");
    const QStringList after = shown(grid, "IDENT", stored + 1);
    EXPECT_EQ(after.size(), stored + 1);
    EXPECT_TRUE(after.contains(QStringLiteral("Zwrot kosztów")));
}

TEST_F(ListsShowEveryRow, TheDocumentsFilterShowsEveryDocumentOfThePeriod)
{
    enter(TFormMain::Archiwum);
    TDBGridTav *grid = window->activeArchiveGrid();
    ASSERT_EQ(grid->objectName(), QStringLiteral("dbgrdFaktury0"));
    EXPECT_EQ(shown(grid, "NR_FAKTURY", 3).size(), 3);

    click("checkFiltruj0");
    child<QComboBox>("cbbOkres0")->setCurrentIndex(7);
    EXPECT_EQ(shown(grid, "NR_FAKTURY", 2), (QStringList{"2/02/2026", "1/02/2026"}));
    click("checkFiltruj0");
    EXPECT_EQ(shown(grid, "NR_FAKTURY", 3).size(), 3);
}

TEST_F(ListsShowEveryRow, ThePartySearchShowsEveryCustomerItFinds)
{
    enter(TFormMain::Nabywcy);
    auto *grid = child<TDBGridTav>("DBGrid_Kontrahenci");
    const int all = scalar("SELECT COUNT(*) FROM KONTRAHENCI").toInt();
    EXPECT_EQ(shown(grid, "IDENT", all).size(), all);
    typeInto("edtWantedPurchaser", QStringLiteral("ko"));
    QStringList found = shown(grid, "IDENT", 2);
    found.sort();
    EXPECT_EQ(found, (QStringList{"KOT", "kowal"}));
    click("btnClearSearchNabywcy");
    EXPECT_EQ(shown(grid, "IDENT", all).size(), all);
}

// Every search box over a list: one letter lists what holds it, the box emptied letter by
// letter lists every row again, as the list stood before the search.
TEST_F(ListsShowEveryRow, EachSearchBoxEmptiedListsEveryRowAgain)
{
    struct Case
    {
        int page;
        const char *box;
        const char *grid;
        const char *field;
        const char *letter;
        QStringList found;
    };
    const Case cases[] = {
        {TFormMain::Nabywcy, "edtWantedPurchaser", "DBGrid_Kontrahenci", "IDENT", "t",
         {"KOT"}},
        {TFormMain::Sprzedawcy, "edtWantedVendor", "DBGrid_Sprzedawcy", "IDENT", "v", {"V1"}},
        {TFormMain::Towary, "edtWantedItem", "DBGrid_Towary", "IDENT", "f", {"T2"}},
        {TFormMain::Archiwum, "edtWantedInvoice", "dbgrdFaktury0", "NR_FAKTURY", "1",
         {"1/02/2026", "1/03/2026"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box);
        enter(c.page);
        auto *grid = child<TDBGridTav>(c.grid);
        ASSERT_NE(grid, nullptr);
        QTest::qWait(150);
        const int all = grid->model()->rowCount();
        const QStringList before = shown(grid, c.field, all);
        ASSERT_FALSE(before.isEmpty());
        typeInto(c.box, QString::fromUtf8(c.letter));
        // The documents' search waits for a pause in the typing.
        QTest::qWait(200);
        QStringList found = shown(grid, c.field, int(c.found.size()));
        found.sort();
        EXPECT_EQ(found, c.found);
        QTest::keyClick(child<QLineEdit>(c.box), Qt::Key_Backspace);
        ASSERT_TRUE(child<QLineEdit>(c.box)->text().isEmpty());
        QTest::qWait(200);
        EXPECT_EQ(shown(grid, c.field, int(before.size())), before);
    }
}
