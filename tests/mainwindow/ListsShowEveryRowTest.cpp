#include "MainWindowFixture.h"
#include "ShownRows.h"

#include <TComboBoxTav.h>
#include <TDBGridTav.h>
#include <TEditTav.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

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
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid->model()->rowCount() > 0; }, 10000));
        const int all = grid->model()->rowCount();
        const QStringList before = shown(grid, c.field, all);
        ASSERT_FALSE(before.isEmpty());
        const auto sortedRows = [&] {
            QStringList rows = visibleRows(grid, c.field);
            rows.sort();
            return rows;
        };
        typeInto(c.box, QString::fromUtf8(c.letter));
        // The documents' search waits for a pause in the typing.
        QTest::qWaitFor([&] { return sortedRows() == c.found; }, 10000);
        QStringList found = shown(grid, c.field, int(c.found.size()));
        found.sort();
        EXPECT_EQ(found, c.found);
        QTest::keyClick(child<QLineEdit>(c.box), Qt::Key_Backspace);
        ASSERT_TRUE(child<QLineEdit>(c.box)->text().isEmpty());
        QTest::qWaitFor([&] { return visibleRows(grid, c.field) == before; }, 10000);
        EXPECT_EQ(shown(grid, c.field, int(before.size())), before);
    }
}

namespace {

// Documents whose stored codes the basic list shows in words: the paid flag holds 0 for a
// paid document, the amount left is stored as it stood when the document was issued, and cash
// vouchers (KP) are kept beside it.
class PaidShownAsPaid : public MainWindowTest
{
protected:
    void beforeInitAfterLogin() override
    {
        for (const char *sql : {
                 // A paid receipt: nothing is left, though 123 was left when it was issued.
                 "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, "
                 "DATA_PL, ZAPLACONA, RODZAJ, WALUTA, BRUTTO, WPLACONO, POZOSTALO, WPLACONO_KP) "
                 "VALUES ('1/03/2026/PAR', 'V1', 'K1', '2026-03-02', '2026-03-02', 0, 7, 'zł', "
                 "123, 0, 123, 0)",
                 // Paid in full by a voucher.
                 "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, "
                 "DATA_PL, ZAPLACONA, RODZAJ, WALUTA, BRUTTO, WPLACONO, POZOSTALO, WPLACONO_KP) "
                 "VALUES ('2/03/2026', 'V1', 'K1', '2026-03-03', '2026-03-10', 0, 0, 'zł', 123, "
                 "0, 123, 123)",
                 // Unpaid: 200 left at issue, 50 brought by a voucher since.
                 "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, "
                 "DATA_PL, ZAPLACONA, RODZAJ, WALUTA, BRUTTO, WPLACONO, POZOSTALO, WPLACONO_KP) "
                 "VALUES ('3/03/2026', 'V1', 'K2', '2026-03-04', '2026-03-20', 1, 0, 'zł', 250, "
                 "50, 200, 50)",
                 // Unpaid EU invoice, 20 of its 100 paid at issue, no voucher.
                 "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, "
                 "DATA_PL, ZAPLACONA, RODZAJ, WALUTA, BRUTTO, WPLACONO, POZOSTALO, WPLACONO_KP) "
                 "VALUES ('4/03/2026', 'V1', 'K1', '2026-03-05', '2026-03-20', 1, 8, 'zł', 100, "
                 "20, 80, 0)",
                 // Unpaid, vouchers beyond what was left: nothing is left, never below zero.
                 "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, "
                 "DATA_PL, ZAPLACONA, RODZAJ, WALUTA, BRUTTO, WPLACONO, POZOSTALO, WPLACONO_KP) "
                 "VALUES ('5/03/2026', 'V1', 'K1', '2026-03-06', '2026-03-20', 1, 0, 'zł', 100, "
                 "0, 100, 130)",
             })
            ASSERT_EQ(exec(QString::fromUtf8(sql)), QString()) << sql;
        ini->setBool(QStringLiteral("Komunikaty"), QStringLiteral("PaidCheckKsefInfo"), false);
    }
};

// A row as the list and its CSV file show it.
struct ShownPaid
{
    const char *number;
    const char *paid;
    const char *left;
    const char *kind;
    const char *leftInCsv;
    const char *byVouchers; // "Wpłacono KP", money in grosze like every amount
};

const ShownPaid kPaidRows[] = {
    {"1/03/2026/PAR", "tak", "0,00", "paragon", "0", "0,00"},
    {"2/03/2026", "tak", "0,00", "faktura", "0", "123,00"},
    {"3/03/2026", "nie", "150,00", "faktura", "150", "50,00"},
    {"4/03/2026", "nie", "80,00", "faktura unijna", "80", "0,00"},
    {"5/03/2026", "nie", "0,00", "faktura", "0", "130,00"},
};

} // namespace

// "Zapłacona" reads as a person means it, "Pozostało" is what the label above the list says is
// left after payments and vouchers, and "Rodzaj" names the kind: in the grid at 1024 x 768, row
// by row as the user clicks it, and in the CSV file written from the list's button.
TEST_F(PaidShownAsPaid, TheListAndItsCsvShowPaidLeftAndKindInWords)
{
    window->resize(1024, 768);
    window->ZakladkaMain()->setCurrentIndex(TFormMain::Archiwum);
    QCoreApplication::processEvents();
    TDBGridTav *grid = window->activeArchiveGrid();
    ASSERT_EQ(grid->objectName(), QStringLiteral("dbgrdFaktury0"));
    const int rowCount = int(std::size(kPaidRows));
    // A column beyond the grid's right edge is scrolled to, as a person scrolls to it.
    const auto column = [&](const char *field) {
        grid->scrollTo(grid->model()->index(0, grid->fieldColumn(QString::fromLatin1(field))));
        QCoreApplication::processEvents();
        return shownRows(grid, field, rowCount);
    };
    const QStringList paid = column("ZAPLACONA");
    const QStringList left = column("POZOSTALO");
    const QStringList kinds = column("RODZAJ");
    const QStringList vouchers = column("WPLACONO_KP");
    const QStringList numbers = column("NR_FAKTURY");
    ASSERT_EQ(numbers.size(), rowCount);
    auto *label = child<QLabel>("lblKpRemaining");
    for (const auto &row : kPaidRows) {
        SCOPED_TRACE(row.number);
        const int r = int(numbers.indexOf(QString::fromUtf8(row.number)));
        ASSERT_GE(r, 0);
        EXPECT_EQ(paid.at(r), QString::fromUtf8(row.paid));
        EXPECT_EQ(left.at(r), QString::fromUtf8(row.left));
        EXPECT_EQ(kinds.at(r), QString::fromUtf8(row.kind));
        EXPECT_EQ(vouchers.at(r), QString::fromUtf8(row.byVouchers));
        // The row clicked, the label above the list says the same amount.
        const QModelIndex cell
            = grid->model()->index(r, grid->fieldColumn(QStringLiteral("NR_FAKTURY")));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        ASSERT_EQ(grid->currentIndex().row(), r);
        ASSERT_TRUE(label->isVisible());
        EXPECT_EQ(label->text(), QString::fromUtf8(row.left));
    }

    const QString file = folder.filePath(QStringLiteral("dokumenty.csv"));
    // Whatever modal window is left open ends the wait instead of hanging the test; the
    // guard ends with this test, so that it never closes a later test's window.
    QTimer modalGuard;
    modalGuard.setSingleShot(true);
    QObject::connect(&modalGuard, &QTimer::timeout, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    modalGuard.start(30000);
    QTimer::singleShot(0, [file] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(file);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    auto *csvButton = child<QAbstractButton>("sbtnExportToCsv");
    ASSERT_TRUE(csvButton->isVisible() && csvButton->isEnabled());
    QTest::mouseClick(csvButton, Qt::LeftButton);
    const QStringList lines = QString::fromUtf8(TempDataFolder::readFile(file))
                                  .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), rowCount + 1);
    const QStringList header = lines.first().split(u';');
    const qsizetype number = header.indexOf(QStringLiteral("Numer"));
    const qsizetype paidAt = header.indexOf(QStringLiteral("Zapłacona"));
    const qsizetype leftAt = header.indexOf(QStringLiteral("Pozostało"));
    const qsizetype kindAt = header.indexOf(QStringLiteral("Rodzaj"));
    ASSERT_TRUE(number >= 0 && paidAt >= 0 && leftAt >= 0 && kindAt >= 0)
        << lines.first().toStdString();
    for (const auto &row : kPaidRows) {
        SCOPED_TRACE(row.number);
        const auto line = std::find_if(lines.begin() + 1, lines.end(), [&](const QString &l) {
            return l.split(u';').at(number) == QString::fromUtf8(row.number);
        });
        ASSERT_NE(line, lines.end());
        const QStringList fields = line->split(u';');
        ASSERT_EQ(fields.size(), header.size()) << line->toStdString();
        EXPECT_EQ(fields.at(paidAt), QString::fromUtf8(row.paid));
        EXPECT_EQ(fields.at(leftAt), QString::fromUtf8(row.leftInCsv));
        EXPECT_EQ(fields.at(kindAt), QString::fromUtf8(row.kind));
    }
}
