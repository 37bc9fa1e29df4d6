/*
 * Drives the main window's issuer, customer, goods and settings tabs through their real widgets
 * and checks the outcome in the grids, the database, the recorded messages and the print settings.
 * PartyTabsTest first adds its own records; a test then switches page with showTab, picks rows
 * with selectIdents, clicks a button and reads back the result with gridIdents, rows or scalar.
 * The parameterised suites derive from the same class, so they start from the same five customers.
 * The message recorder keeps what earlier clicks produced, so it is cleared before a click whose
 * exact messages matter, and answers to questions are queued before the click that asks them.
 */
#include "MainWindowFixture.h"
#include "TestPaths.h"

#include <FakeHttpServer.h>

#include <FakturyPrintSettings.h>
#include <IIniFile.h>
#include <Purchaser.h>
#include <IssueItemsPanel.h>
#include <MessageCatalogue.h>
#include <TCheckBoxTav.h>
#include <TComboBoxTav.h>
#include <TDBGridTav.h>
#include <TEditTav.h>
#include <ReportComponent.h>
#include <TFormEnvelope.h>
#include <TFormEnvelopeF.h>
#include <TFormMain.h>
#include <TFormReports.h>
#include <TIssueTab.h>
#include <Ware.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTemporaryDir>
#include <QPlainTextEdit>
#include <QMenu>
#include <QFileDialog>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Expected texts are looked up by number in the message catalogue, so a comparison tells which
// message was shown and goes on passing when its wording is edited.
QString messageText(int number, const QString &extra = QString())
{
    return getMessageInformation(number, extra).second;
}

// The three tabs over a few more records than the shared fixture has: customers whose idents
// differ in case, one with an apostrophe, one named by a stored invoice.
class PartyTabsTest : public MainWindowTest
{
protected:
    // Leaves five customers: K1 and K2 made visible, and kowal, KOT and O'Brien added. Several
    // tests rely on that count, on the idents and on K1's NIP, so a customer added here changes
    // their expected numbers. A failed assertion leaves only this function, and the statements
    // after it are not run.
    void beforeInitAfterLogin() override
    {
        // The apostrophe is doubled only for SQL: 'O''Brien' is stored as O'Brien, and the grid
        // and the tests see that form. Invoice 1/03/2026 is what ties K1 to a document in the
        // deletion test.
        for (const char *sql :
             {"UPDATE KONTRAHENCI SET WIDOCZNY = 1, USUNIETY = 0, FIRMA = 'Nowak S.A.', "
              "NIP = '5260250274' WHERE IDENT = 'K1'",
              "UPDATE KONTRAHENCI SET WIDOCZNY = 1, USUNIETY = 0 WHERE IDENT = 'K2'",
              "INSERT INTO KONTRAHENCI (IDENT, FIRMA, WIDOCZNY, USUNIETY) VALUES ('kowal', "
              "'Kowalski', 1, 0)",
              "INSERT INTO KONTRAHENCI (IDENT, FIRMA, WIDOCZNY, USUNIETY) VALUES ('KOT', "
              "'Kotowski', 1, 0)",
              "INSERT INTO KONTRAHENCI (IDENT, FIRMA, WIDOCZNY, USUNIETY) VALUES ('O''Brien', "
              "'O''Brien Ltd', 1, 0)",
              "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, RODZAJ, "
              "DATA_WYST) VALUES ('1/03/2026', 'V1', 'K1', 0, '2026-03-01')",
              "UPDATE TOWARY SET USUNIETY = 0"}) {
            const QString error = exec(QString::fromUtf8(sql));
            ASSERT_TRUE(error.isEmpty()) << sql << ": " << error.toStdString();
        }
    }

    TDBGridTav *showTab(int page, const char *gridName)
    {
        window->ZakladkaMain()->setCurrentIndex(page);
        // Runs the events that the page change has queued, so the grid is looked at after they are
        // handled.
        QApplication::processEvents();
        return child<TDBGridTav>(gridName);
    }

    // Makes these idents the selected rows of the grid, the first of them current.
    void selectIdents(TDBGridTav *grid, const QStringList &idents)
    {
        // Rows selected by an earlier call are dropped first, because the selecting below only
        // adds rows.
        grid->clearSelection();
        const int column = grid->fieldColumn(QStringLiteral("IDENT"));
        bool first = true;
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            const QModelIndex index = grid->model()->index(row, column);
            // The comparison is exact and case-sensitive, and an ident that is not in the list is
            // passed over silently. A misspelt ident therefore gives a smaller or empty selection,
            // not a failure here.
            if (!idents.contains(index.data(Qt::EditRole).toString()))
                continue;
            // The current row is the first match in grid order, which need not be the first ident
            // passed in. NoUpdate moves the current index without changing the selection.
            if (first)
                grid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
            first = false;
            // Select adds to the rows already chosen, where ClearAndSelect would leave just the
            // last match. Rows widens the single cell to its whole row.
            grid->selectionModel()->select(index, QItemSelectionModel::Select
                                                      | QItemSelectionModel::Rows);
        }
    }

    QStringList gridIdents(TDBGridTav *grid)
    {
        // Reads the model from top to bottom, so comparing the result with a list checks the order
        // of the rows as well as their presence.
        QStringList idents;
        const int column = grid->fieldColumn(QStringLiteral("IDENT"));
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            idents << grid->model()->index(row, column).data(Qt::EditRole).toString();
        return idents;
    }
};

} // namespace

TEST_F(PartyTabsTest, EnteringATabShowsItsListWithTitledColumns)
{
    TDBGridTav *grid = showTab(TFormMain::Nabywcy, "DBGrid_Kontrahenci");
    ASSERT_NE(grid->model(), nullptr);
    // K1 and K2 of the shared fixture plus the three inserted customers.
    EXPECT_EQ(gridIdents(grid).size(), 5);
    const int firm = grid->fieldColumn(QStringLiteral("FIRMA"));
    EXPECT_EQ(grid->model()->headerData(firm, Qt::Horizontal).toString(), QStringLiteral("Firma"));
    // The column has to stay in the model although it is hidden: fieldColumn still finds it.
    EXPECT_TRUE(grid->isColumnHidden(grid->fieldColumn(QStringLiteral("USUNIETY"))));
    TDBGridTav *goods = showTab(TFormMain::Towary, "DBGrid_Towary");
    EXPECT_EQ(gridIdents(goods), (QStringList{QStringLiteral("T1"), QStringLiteral("T2")}));
    TDBGridTav *issuers = showTab(TFormMain::Sprzedawcy, "DBGrid_Sprzedawcy");
    EXPECT_EQ(gridIdents(issuers), QStringList{QStringLiteral("V1")});
}

TEST_F(PartyTabsTest, TypedSearchFindsTheIdentPrefixInAnyCaseAndStartsAfresh)
{
    TDBGridTav *grid = showTab(TFormMain::Nabywcy, "DBGrid_Kontrahenci");
    grid->setFocus();
    // Both kowal and KOT begin with these letters, and which comes first depends on the sort
    // order, so the check accepts either and compares in upper case.
    QTest::keyClicks(grid, QStringLiteral("ko"));
    EXPECT_TRUE(grid->currentFieldText(QStringLiteral("IDENT")).toUpper().startsWith(u"KO"))
        << grid->currentFieldText(QStringLiteral("IDENT")).toStdString();
    // The letter is added to the text typed before: "ko" becomes "kot", which fits KOT alone. It
    // also shows that lower-case typing finds an upper-case ident.
    QTest::keyClicks(grid, QStringLiteral("t"));
    EXPECT_EQ(grid->currentFieldText(QStringLiteral("IDENT")), QStringLiteral("KOT"));
    // A click starts a new search text: "k" alone now finds the first ident beginning with K.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(0, 0)).center());
    // Had the click not started a new text, the search would be for "koto'", which no ident begins
    // with, and the current row could not become O'Brien.
    QTest::keyClicks(grid, QStringLiteral("o'"));
    EXPECT_EQ(grid->currentFieldText(QStringLiteral("IDENT")), QStringLiteral("O'Brien"));
    // Two seconds after the burst began the text is emptied: waited for by its timer, however
    // late a busy machine runs it.
    auto *burst = window->findChild<QTimer *>(QStringLiteral("GridSearchTimer"));
    ASSERT_NE(burst, nullptr);
    // qWaitFor keeps handling events while it waits, so the timer can fire; ten seconds is the
    // limit before the test fails. Without the reset the next keys would make "o'k2", which
    // matches no ident.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !burst->isActive(); }, 10000));
    QTest::keyClicks(grid, QStringLiteral("k2"));
    EXPECT_EQ(grid->currentFieldText(QStringLiteral("IDENT")), QStringLiteral("K2"));
}

// One text typed into the customers' search box, with the number of rows it must leave and the
// exact label that reports them.
struct SearchCase
{
    const char *name;
    const char *typed;
    int rows;
    const char *label;
};

class SearchBoxTest : public PartyTabsTest, public ::testing::WithParamInterface<SearchCase>
{};

TEST_P(SearchBoxTest, FiltersTheListAndSaysHowManyWereFound)
{
    TDBGridTav *grid = showTab(TFormMain::Nabywcy, "DBGrid_Kontrahenci");
    auto *box = child<TEditTav>("edtWantedPurchaser");
    box->setFocus();
    // The rows are counted straight after the keys, with no Enter and no wait, so the filter has
    // to be applied as the text is typed.
    QTest::keyClicks(box, QString::fromUtf8(GetParam().typed));
    EXPECT_EQ(grid->model()->rowCount(), GetParam().rows);
    EXPECT_EQ(child<QLabel>("lblFoundPurchasers")->text(), QString::fromUtf8(GetParam().label));
    // Clearing must bring back all five customers and also empty the label, not leave the last
    // count standing.
    child<QAbstractButton>("btnClearSearchNabywcy")->click();
    EXPECT_EQ(grid->model()->rowCount(), 5);
    EXPECT_TRUE(child<QLabel>("lblFoundPurchasers")->text().isEmpty());
}

// The search is not limited to idents: "nowak" is found in K1's firm name and "526025" is the
// start of its NIP 5260250274. "ko" leaves kowal and KOT, and the label changes from "rekord" to
// "rekordy" for two. "o'b" checks that an apostrophe in the typed text does not break the filter.
INSTANTIATE_TEST_SUITE_P(
    Texts, SearchBoxTest,
    ::testing::Values(SearchCase{"One", "nowak", 1, "Znaleziono 1 rekord"},
                      SearchCase{"Two", "ko", 2, "Znaleziono 2 rekordy"},
                      SearchCase{"Apostrophe", "o'b", 1, "Znaleziono 1 rekord"},
                      SearchCase{"NIPWithoutDashes", "526025", 1, "Znaleziono 1 rekord"},
                      SearchCase{"None", "zzz", 0, "Brak rekordów z szukanym hasłem: \"zzz\""}),
    [](const auto &test) { return std::string(test.param.name); });

TEST_F(PartyTabsTest, HidingSeveralRowsFollowsTheCurrentRowAndIsUndoneByASecondClick)
{
    TDBGridTav *grid = showTab(TFormMain::Nabywcy, "DBGrid_Kontrahenci");
    // None of the three is hidden yet, so the current row, which is the first of them in grid
    // order, makes the click hide them all.
    selectIdents(grid, {QStringLiteral("K2"), QStringLiteral("KOT"), QStringLiteral("O'Brien")});
    child<QAbstractButton>("btnShowHidePurchaser")->click();
    EXPECT_EQ(rows(QStringLiteral("SELECT IDENT FROM KONTRAHENCI WHERE USUNIETY = 1 ORDER BY "
                                  "IDENT")),
              (QStringList{QStringLiteral("K2"), QStringLiteral("KOT"), QStringLiteral("O'Brien")}));
    EXPECT_EQ(gridIdents(grid).size(), 5) << "hidden records stay in the list";
    // No combo of the issue tab offers them any more.
    auto *customers = child<QComboBox>("cbbSetPurchaser");
    // findText compares whole texts with their case, so the idents are spelt as stored. Finding
    // kowal on the next line shows that the combo is filled and that KOT is missing because it was
    // hidden.
    EXPECT_EQ(customers->findText(QStringLiteral("KOT")), -1);
    EXPECT_GE(customers->findText(QStringLiteral("kowal")), 0);
    // Loading a hidden customer is refused.
    messages.clear();
    selectIdents(grid, {QStringLiteral("KOT")});
    child<QAbstractButton>("pnWczytajKontrahenta")->click();
    EXPECT_EQ(messages.texts(), QStringList{messageText(110)});

    // The selection was narrowed to KOT above, so the three rows are chosen again. The current one
    // is now hidden, and the same button therefore brings them all back.
    selectIdents(grid, {QStringLiteral("K2"), QStringLiteral("KOT"), QStringLiteral("O'Brien")});
    child<QAbstractButton>("btnShowHidePurchaser")->click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM KONTRAHENCI WHERE USUNIETY = 1")),
              QStringLiteral("0"));
}

// Issuers and customers share message 111, while both goods buttons answer with 37.
TEST_F(PartyTabsTest, NothingSelectedIsSaidForEachTab)
{
    struct Case
    {
        int page;
        const char *grid;
        const char *button;
        int message;
    };
    for (const Case &c : {Case{TFormMain::Sprzedawcy, "DBGrid_Sprzedawcy", "btnShowHideVendor", 111},
                          Case{TFormMain::Nabywcy, "DBGrid_Kontrahenci", "btnKontrahenciDelete", 111},
                          Case{TFormMain::Towary, "DBGrid_Towary", "btnTowaryDelete", 37},
                          Case{TFormMain::Towary, "DBGrid_Towary", "btnDoFaktury", 37}}) {
        // clearSelection drops the selected rows but leaves the current index alone, so the cases
        // also show that a current row, if there is one, does not count as a choice for these
        // buttons.
        showTab(c.page, c.grid)->clearSelection();
        messages.clear();
        child<QAbstractButton>(c.button)->click();
        EXPECT_EQ(messages.texts(), QStringList{messageText(c.message)}) << c.button;
    }
}

TEST_F(PartyTabsTest, DeletingACustomerOfADocumentOnlyHidesIt)
{
    TDBGridTav *grid = showTab(TFormMain::Nabywcy, "DBGrid_Kontrahenci");
    // One click meets both outcomes: K1 is named by the stored invoice and is only marked with
    // USUNIETY = 1, while O'Brien has no document and its row is removed.
    selectIdents(grid, {QStringLiteral("K1"), QStringLiteral("O'Brien")});
    // The click runs the whole deletion before it returns, so the answer must already be waiting.
    // One "yes" covers both customers.
    messages.queueAnswer(mrYes);
    child<QAbstractButton>("btnKontrahenciDelete")->click();
    EXPECT_TRUE(messages.texts().contains(messageText(109)))
        << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT USUNIETY FROM KONTRAHENCI WHERE IDENT = 'K1'")),
              QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM KONTRAHENCI WHERE IDENT = 'O''Brien'")),
              QStringLiteral("0"));
    EXPECT_FALSE(gridIdents(grid).contains(QStringLiteral("O'Brien")));
}

TEST_F(PartyTabsTest, DeletingIsAskedFirst)
{
    TDBGridTav *grid = showTab(TFormMain::Towary, "DBGrid_Towary");
    selectIdents(grid, {QStringLiteral("T2")});
    // First the refusal: the question is asked once and both goods stay in the table.
    messages.queueAnswer(mrNo);
    child<QAbstractButton>("btnTowaryDelete")->click();
    EXPECT_EQ(messages.questions().size(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TOWARY")), QStringLiteral("2"));
    messages.queueAnswer(mrYes);
    // The row is not selected again, so this click also relies on the refused deletion having left
    // the selection in place.
    child<QAbstractButton>("btnTowaryDelete")->click();
    EXPECT_EQ(gridIdents(grid), QStringList{QStringLiteral("T1")});
}

TEST_F(PartyTabsTest, CopyingCustomersToIssuersFindsTheNextFreeIdent)
{
    // With K2 and K2_1 already taken among the issuers, the copy of customer K2 must become K2_2.
    // O'Brien is free there and keeps its ident.
    ASSERT_EQ(exec(QStringLiteral("INSERT INTO SPRZEDAWCY (IDENT, ID_NUMERACJI, FIRMA, WIDOCZNY) "
                                  "VALUES ('K2', 'standard', 'x', 1)")),
              QString());
    // exec returns the error text, so an empty string means that the statement succeeded.
    ASSERT_EQ(exec(QStringLiteral("INSERT INTO SPRZEDAWCY (IDENT, ID_NUMERACJI, FIRMA, WIDOCZNY) "
                                  "VALUES ('K2_1', 'standard', 'x', 1)")),
              QString());
    TDBGridTav *grid = showTab(TFormMain::Nabywcy, "DBGrid_Kontrahenci");
    selectIdents(grid, {QStringLiteral("K2"), QStringLiteral("O'Brien")});
    messages.clear();
    window->pmCopyToVendorsClick();
    EXPECT_EQ(messages.texts(), QStringList{messageText(53)});
    EXPECT_EQ(rows(QStringLiteral("SELECT IDENT FROM SPRZEDAWCY WHERE IDENT IN ('K2_2', "
                                  "'O''Brien') ORDER BY IDENT")),
              (QStringList{QStringLiteral("K2_2"), QStringLiteral("O'Brien")}));
}

TEST_F(PartyTabsTest, TwoSelectedGoodsAreLoadedIntoTheInvoice)
{
    TDBGridTav *grid = showTab(TFormMain::Towary, "DBGrid_Towary");
    // T2 selected, then T1 made current without being selected: both go in.
    selectIdents(grid, {QStringLiteral("T2")});
    // NoUpdate keeps T2 as the only selected row while T1 becomes current; the assertion below
    // confirms that row 0 is T1.
    grid->selectionModel()->setCurrentIndex(grid->model()->index(0, 0),
                                            QItemSelectionModel::NoUpdate);
    ASSERT_EQ(grid->currentFieldText(QStringLiteral("IDENT")), QStringLiteral("T1"));
    messages.clear();
    child<QAbstractButton>("btnDoFaktury")->click();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    QAbstractItemModel *items = window->issueTab()->itemsPanel()->grid()->model();
    // Asserted, not just expected, because the names are read from rows 0 and 1 next.
    ASSERT_EQ(items->rowCount(), 2);
    const int name = window->issueTab()->itemsPanel()->grid()->fieldColumn(QStringLiteral("NAZWA"));
    EXPECT_EQ(items->index(0, name).data().toString(), QStringLiteral("Olej"));
    EXPECT_EQ(items->index(1, name).data().toString(), QStringLiteral("Filtr"));
    // Loading goods must not switch to the invoice: the goods page stays open, so more can be
    // picked.
    EXPECT_EQ(window->ZakladkaMain()->currentIndex(), int(TFormMain::Towary));
}

struct StockColourCase
{
    const char *name;
    double stock;
    double minimum;
    bool tracking;
    Qt::GlobalColor colour;
};

class StockColourTest : public PartyTabsTest,
                        public ::testing::WithParamInterface<StockColourCase>
{};

TEST_P(StockColourTest, GoodsAreColouredByStockWhileTrackingIsOn)
{
    const StockColourCase &c = GetParam();
    // Stock and tracking are both set before the goods tab is opened, so the list is built with
    // them in place.
    ASSERT_EQ(exec(QStringLiteral("UPDATE TOWARY SET MAGAZYN = %1, MINIMUM = %2 WHERE IDENT = "
                                  "'T1'")
                       .arg(c.stock)
                       .arg(c.minimum)),
              QString());
    child<TCheckBoxTav>("checkMagazyn")->setChecked(c.tracking);
    TDBGridTav *grid = showTab(TFormMain::Towary, "DBGrid_Towary");
    const QVariant colour = grid->model()->index(0, 0).data(Qt::ForegroundRole);
    // With tracking off the model gives no colour at all, which leaves the choice to the view. The
    // colour field of such a case is not looked at.
    if (!c.tracking)
        EXPECT_FALSE(colour.isValid());
    else
        EXPECT_EQ(colour.value<QColor>(), QColor(c.colour));
}

// Stock 5 over a minimum of 2 is black, and 2 against 2 is blue. With 0 and 0, or -1 and -1, stock
// also equals its minimum, yet red is expected: having nothing in stock takes precedence over
// being at the minimum. The untracked case has 0 against 5, so a colour would show if tracking
// were ignored.
INSTANTIATE_TEST_SUITE_P(
    Rows, StockColourTest,
    ::testing::Values(StockColourCase{"AboveMinimumBlack", 5, 2, true, Qt::black},
                      StockColourCase{"AtMinimumBlue", 2, 2, true, Qt::blue},
                      StockColourCase{"NoneRed", 0, 0, true, Qt::red},
                      StockColourCase{"NegativeRed", -1, -1, true, Qt::red},
                      StockColourCase{"TrackingOffPlain", 0, 5, false, Qt::black}),
    [](const auto &test) { return std::string(test.param.name); });

// The state of the caption box, the entry chosen in the combo and the text typed by the user, with
// the column caption that must follow from them.
struct CaptionCase
{
    const char *name;
    bool ticked;
    const char *replacement;
    const char *ownText;
    const char *caption;
};

class PkwiuCaptionTest : public PartyTabsTest, public ::testing::WithParamInterface<CaptionCase>
{};

TEST_P(PkwiuCaptionTest, ClassificationColumnCaption)
{
    const CaptionCase &c = GetParam();
    auto *replacement = child<TComboBoxTav>("cbPkwiuReplacement");
    child<TEditTav>("edtNaglowekPkwiu")->setText(QString::fromUtf8(c.ownText));
    replacement->setCurrentIndex(replacement->findText(QString::fromUtf8(c.replacement)));
    // The signal is emitted by hand to stand for a choice made by a person. The own text and the
    // index are set before it, so its handler finds both.
    Q_EMIT replacement->OnChange();
    child<TCheckBoxTav>("checkNaglowekPkwiu")->setChecked(c.ticked);
    EXPECT_EQ(printSettings->getPkwiuColumnCaption(), QString::fromUtf8(c.caption));
    // The combo can be used only while the box is ticked.
    EXPECT_EQ(replacement->isEnabled(), c.ticked);
}

// The typed text counts only with "Inny": "Kod CPV" is then used as it is, and an empty text falls
// back to PKWiU. The unticked case has both GTIN and "x" set, to show that neither is used.
INSTANTIATE_TEST_SUITE_P(
    Choices, PkwiuCaptionTest,
    ::testing::Values(CaptionCase{"CN", true, "CN", "", "CN"},
                      CaptionCase{"OtherEmpty", true, "Inny", "", "PKWiU"},
                      CaptionCase{"OtherText", true, "Inny", "Kod CPV", "Kod CPV"},
                      CaptionCase{"Unticked", false, "GTIN", "x", "PKWiU"}),
    [](const auto &test) { return std::string(test.param.name); });

TEST_F(PartyTabsTest, UnitCaptionFollowsItsBox)
{
    child<TEditTav>("edtNaglowekMiara")->setText(QStringLiteral("J.m."));
    child<TCheckBoxTav>("checkNaglowekMiara")->setChecked(true);
    EXPECT_EQ(printSettings->getUnitColumnCaption(), QStringLiteral("J.m."));
    // The box still holds "J.m.", but unticking it must bring back the standard "Miara".
    child<TCheckBoxTav>("checkNaglowekMiara")->setChecked(false);
    EXPECT_EQ(printSettings->getUnitColumnCaption(), QStringLiteral("Miara"));
}

TEST_F(PartyTabsTest, WhiteListCheckOfTheCurrentCustomer)
{
    FakeHttpServer server;
    QFile fixture(QStringLiteral(GARVANTO_TEST_FIXTURE_DIR "/white-list/active.json"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    // The pattern accepts whatever number follows the path, so the reply does not depend on K1's
    // NIP.
    server.reply("GET", "/api/search/nip/.*", 200, fixture.readAll().toStdString(),
                 "application/json");
    // The check takes the service's address from the ini file, so pointing it at the local server
    // keeps the test off the network. The base address is given a closing slash here.
    ini->setString(QStringLiteral("Main"), QStringLiteral("whiteListAddress"),
                   server.baseUrl() + u'/');
    TDBGridTav *grid = showTab(TFormMain::Nabywcy, "DBGrid_Kontrahenci");

    ASSERT_EQ(exec(QStringLiteral("UPDATE KONTRAHENCI SET NIP = '123' WHERE IDENT = 'K2'")),
              QString());
    // The NIP was changed directly in the database, so the list has to be read again before the
    // grid knows it.
    child<QAbstractButton>("btnRefreshNabycow")->click();
    selectIdents(grid, {QStringLiteral("K2")});
    messages.clear();
    child<QAbstractButton>("btnCheckWhiteList")->click();
    EXPECT_EQ(messages.texts(), QStringList{messageText(5)});
    // "123" must be turned down before anything is sent: the user gets message 5 and the server
    // sees no request.
    EXPECT_TRUE(server.requests().empty());

    selectIdents(grid, {QStringLiteral("K1")});
    messages.clear();
    child<QAbstractButton>("btnCheckWhiteList")->click();
    // Asserted because first() must not be called on an empty list.
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_EQ(messages.texts().first(),
              QStringLiteral("Status VAT kontrahenta K1 na Białej Liście MF: CZYNNY"));
}

// Pictures of the four tabs for a person to look at: written only when
// GARVANTO_SCREENSHOT_DIR names a folder.
// Each tab's "Zestawienie" previews its list printout with the tab's group; the customers tab
// also previews the debtors.
TEST_F(PartyTabsTest, ListPrintoutsArePreviewedFromTheirTabs)
{
    TFormReports reports;
    reports.init(printSettings.get(), configuration.get(), nullptr);
    QStringList texts;
    int previews = 0;
    // The handler receives the prepared report during the click and only notes it, through
    // references to the two local variables.
    reports.setPreviewHandler([&](ReportComponent &component) {
        ++previews;
        // Only the latest preview is kept, so a case cannot pass on text left by the one before
        // it.
        texts.clear();
        for (int page = 0; page < component.prepared.pageCount(); ++page)
            texts << component.prepared.pageTexts(page);
    });
    struct Case
    {
        int page;
        const char *grid;
        const char *button;
        const char *expected;
    };
    // The customers' list is recognised by a firm from the seeded data, the other three by their
    // titles.
    const Case cases[] = {
        {2, "DBGrid_Sprzedawcy", "btnZestawienie", "Zestawienie sprzedawców"},
        {3, "DBGrid_Kontrahenci", "pnZestawienieKontrahentow", "O'Brien Ltd"},
        {3, "DBGrid_Kontrahenci", "btnDluznicy", "Zestawienie dłużników"},
        {4, "DBGrid_Towary", "pnZestawienieTowarow", "Zestawienie towarów"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        showTab(c.page, c.grid);
        // Comparing with the count before the click shows that each button opens exactly one
        // preview.
        const int before = previews;
        auto *button = child<QAbstractButton>(c.button);
        ASSERT_TRUE(button->isVisibleTo(window.get()));
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(previews, before + 1);
        EXPECT_TRUE(texts.join(u'\n').contains(QString::fromUtf8(c.expected)))
            << texts.join(u'|').toStdString();
    }
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
}

namespace {

// The fields of one CSV line: separators inside quotes do not count.
int csvFieldCount(const QString &line)
{
    // A separator also ends the last field, so the number of separators is the number of fields:
    // a;b; gives 2.
    int fields = 0;
    bool quoted = false;
    for (const QChar c : line) {
        // A doubled quote inside a quoted field flips the state twice and so changes nothing: in
        // "a""b;c"; only the last separator counts, giving 1.
        if (c == u'"')
            quoted = !quoted;
        else if (c == u';' && !quoted)
            ++fields;
    }
    return fields;
}

} // namespace

// Each tab exports its grid's visible columns from its CSV button, offers the export and the
// note editor in its grid's menu, and keeps a note typed in the editor.
TEST_F(PartyTabsTest, CsvExportAndNotesOfEachTab)
{
    // One tab with its widgets, its table and the record that gets the note. A null ident means
    // that the first goods record is looked up in the database.
    struct Case
    {
        int page;
        const char *grid;
        const char *menu;
        const char *csvButton;
        const char *noteButton;
        const char *exportItem;
        const char *table;
        const char *ident;
    };
    const Case cases[] = {
        {2, "DBGrid_Sprzedawcy", "MenuSprzedawcy", "sbtnExportToCsvVendors",
         "sbtnNotatkaSprzedawcy", "Eksport do CSV", "SPRZEDAWCY", "V1"},
        {3, "DBGrid_Kontrahenci", "MenuNabywcy", "sbtnExportToCsvPurchasers",
         "sbtnNotatkaNabywcy", "Export do CSV", "KONTRAHENCI", "O'Brien"},
        {4, "DBGrid_Towary", "MenuTowary", "sbtnExportToCsvWares", "sbtnNotatkaTowary",
         "Eksport do CSV", "TOWARY", nullptr},
    };
    QTemporaryDir outFolder;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.grid);
        TDBGridTav *grid = showTab(c.page, c.grid);
        auto *menu = window->findChild<QMenu *>(QString::fromLatin1(c.menu));
        ASSERT_NE(menu, nullptr);
        QStringList items;
        // Text and shortcut are joined into one string, so a single lookup checks that both belong
        // to the same menu item.
        for (QAction *action : menu->actions())
            items << action->text() + u'=' + action->shortcut().toString();
        EXPECT_TRUE(items.contains(QStringLiteral("Edytuj notatkę=Ctrl+F4"))) << items.join(u'|').toStdString();
        EXPECT_TRUE(items.contains(QString::fromUtf8(c.exportItem) + QStringLiteral("=Ctrl+E")))
            << items.join(u'|').toStdString();

        const QString file
            = outFolder.filePath(QString::fromLatin1(c.table) + QStringLiteral(".csv"));
        // Whatever modal window is left open ends the wait instead of hanging the test; the
        // guard ends with this step, so that it never closes a later step's window.
        QTimer modalGuard;
        modalGuard.setSingleShot(true);
        QObject::connect(&modalGuard, &QTimer::timeout, [] {
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
        modalGuard.start(30000);
        // Must be scheduled before the click, because the click does not return until the file
        // dialog closes. The zero timer fires inside the dialog's own event loop and fills it in
        // there.
        QTimer::singleShot(0, [file] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            // A failure here leaves only the lambda; a window that is still open is then closed by
            // the guard timer.
            ASSERT_NE(dialog, nullptr);
            dialog->selectFile(file);
            // accept is protected in QFileDialog, so it is called by name through the meta-object.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        messages.clear();
        QTest::mouseClick(child<QAbstractButton>(c.csvButton), Qt::LeftButton);
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << file.toStdString();
        // Each line ends with CR LF, so the split leaves an empty last part, which is skipped.
        const QStringList lines = QString::fromUtf8(written.readAll())
                                      .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // There must be at least one record below the header.
        ASSERT_GT(lines.size(), 1);
        const QString header = lines.first();
        EXPECT_TRUE(header.startsWith(QStringLiteral("Identyfikator;"))) << header.toStdString();
        // The untitled note column is named in the header, and every row has the header's
        // fields.
        EXPECT_TRUE(header.endsWith(QStringLiteral(";Notatka;"))) << header.toStdString();
        for (const QString &line : lines) {
            EXPECT_EQ(csvFieldCount(line), csvFieldCount(header)) << line.toStdString();
        }
        EXPECT_EQ(messages.texts(),
                  QStringList{QStringLiteral("Dane zostały zapisane do pliku:\n") + file});

        // The note of the current row, typed into the editor and kept.
        QString ident = c.ident ? QString::fromUtf8(c.ident) : QString();
        if (ident.isEmpty())
            ident = scalar(QStringLiteral("SELECT FIRST 1 IDENT FROM TOWARY ORDER BY IDENT"));
        selectIdents(grid, {ident});
        // Scheduled ahead for the same reason as the file dialog: the click on the note button
        // returns only when the editor is closed.
        QTimer::singleShot(0, [] {
            QWidget *dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            dialog->findChild<QPlainTextEdit *>()->setPlainText(QStringLiteral("Dzwonić po 15"));
            dialog->findChild<QAbstractButton *>(QStringLiteral("btnOk"))->click();
        });
        QTest::mouseClick(child<QAbstractButton>(c.noteButton), Qt::LeftButton);
        // The ident goes into the SQL text, so its apostrophe is doubled: O'Brien becomes
        // O''Brien. The change is made on a copy, because replace alters the string it is called
        // on.
        EXPECT_EQ(scalar(QStringLiteral("SELECT NOTATKA FROM %1 WHERE IDENT = '%2'")
                             .arg(QString::fromLatin1(c.table),
                                  QString(ident).replace(u'\'', QStringLiteral("''")))),
                  QStringLiteral("Dzwonić po 15"));
    }
}

TEST_F(PartyTabsTest, Screenshots)
{
    const QString target = qEnvironmentVariable("GARVANTO_SCREENSHOT_DIR");
    // Without the variable the test is reported as skipped and writes nothing.
    if (target.isEmpty())
        GTEST_SKIP() << "GARVANTO_SCREENSHOT_DIR not set";
    QDir().mkpath(target);
    // A fixed size keeps pictures from different runs comparable.
    window->resize(1024, 700);
    child<TCheckBoxTav>("checkMagazyn")->setChecked(true);
    const struct
    {
        int page;
        const char *file;
    } shots[] = {{TFormMain::Sprzedawcy, "main-issuers.png"},
                 {TFormMain::Nabywcy, "main-customers.png"},
                 {TFormMain::Towary, "main-goods.png"},
                 {TFormMain::Ustawienia, "main-settings.png"}};
    for (const auto &shot : shots) {
        window->ZakladkaMain()->setCurrentIndex(shot.page);
        // Lets the newly shown page finish its pending layout and updates before it is captured.
        QApplication::processEvents();
        EXPECT_TRUE(window->grab().save(QDir(target).filePath(QString::fromLatin1(shot.file))));
    }
}
