/*
 * These tests drive the items panel of the issue tab through its own buttons, grid model and
 * fields, over a real item table in a throwaway database. Rows go in by button and grid cell, a
 * confirm makes the panel bring its summary up to date, and the results are read from the panel's
 * text fields, from the item list or from the recording host. The panel, its model and the item
 * list share one table, so a test sets the document's type, currency or counting basis on the list
 * or the panel before the step that depends on it. Most expected figures are written out as
 * literal amounts, and several tests also compare them with what the list computes. Prompts and
 * logged errors are captured, so a test can check that an action stayed silent as well as what it
 * said.
 */
#include "FakeClock.h"
#include "MessageRecorder.h"
#include "TempDataFolder.h"
#include "TestPaths.h"
#include <RecordingLog.h>

#include <IssueItemsPanel.h>

#include <Attachment.h>
#include <ConfigurationFactory.h>
#include <Converter.h>
#include <Dataset.h>
#include <DocumentItems.h>
#include <FakturyPrintSettings.h>
#include <IniFile.h>
#include <ItemsTableModel.h>
#include <ShippedDatabases.h>
#include <StartupError.h>
#include <Statement.h>
#include <TDBGridTav.h>
#include <TavComboBox.h>
#include <TFormDatabase.h>
#include <Transaction.h>
#include <Ware.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QDialog>
#include <QPushButton>
#include <QLocale>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The issue tab as the panel sees it: payment form, corrected document, split-payment box and
// exemption page, recorded.
class RecordingHost : public IIssueItemsHost
{
public:
    QString paymentFormText() override { return paymentForm; }
    ADocumentItems *correctionBaseItems() override { return correctionBase; }
    bool isSplitPaymentChangedByUser() override { return splitChangedByUser; }
    void setSplitPaymentTicked(bool ticked) override
    {
        splitTicked = ticked;
        ++splitCalls;
    }
    void setExemptionBasisNeeded(bool needed) override { exemptionNeeded = needed; }

    // An ordinary transfer that is still to be paid, so by default nothing counts as paid in.
    QString paymentForm = QStringLiteral("przelew");
    // Not owned: the correction test points it at a document that it holds itself.
    ADocumentItems *correctionBase = nullptr;
    bool splitChangedByUser = false;
    bool splitTicked = false;
    // Counts the calls, because splitTicked alone cannot tell a box that was unticked from one
    // that was left alone.
    int splitCalls = 0;
    // Keeps only the last value the panel sent.
    bool exemptionNeeded = false;
};

// The panel over the data module's item table of a throwaway copy of the shipped databases,
// with the tab's item list built over the panel's model, as the issue tab builds it.
class IssueItemsPanelTest : public ::testing::Test
{
protected:
    // The steps depend on each other: configuration, ini file, database files, data module and
    // connection, then the panel, whose model the item list needs. A failed assertion or a skip
    // here leaves the later members null and the test body does not run, but TearDown still does.
    void SetUp() override
    {
        // Startup errors are kept outside the fixture, so they are cleared before and after each
        // test to stop one test's failure from reaching the next.
        resetStartupError();
        configuration = createConfiguration(1, QStringLiteral("2026.08"),
                                            QStringLiteral(GARVANTO_PROGRAM_DIR "/garvanto"));
        ASSERT_TRUE(configuration);
        ini = createIniFile(configuration->getIniPath(), &logger);
        // Tells two failures apart: without the database templates the test is skipped, while any
        // other copying failure fails it.
        bool templatesMissing = false;
        const QString copyFailure = installShippedDatabases(configuration.get(), &templatesMissing);
        if (templatesMissing)
            GTEST_SKIP() << copyFailure.toStdString();
        ASSERT_TRUE(copyFailure.isEmpty()) << copyFailure.toStdString();
        module = std::make_unique<TFormDatabase>();
        module->setServices(configuration.get(), ini.get(), &logger);
        ASSERT_TRUE(connectDatabaseFromIni()) << logger.errors.join(u'\n').toStdString();
        printSettings = std::make_unique<FakturyPrintSettings>(ini.get());
        // Switched on for every test; the split payment test sets it again for each of its cases.
        printSettings->setAutoSplitPayment(true);
        panel = std::make_unique<TIssueItemsPanel>();
        panel->init(configuration.get(), ini.get(), &logger, printSettings.get());
        panel->setHost(&host);
        // The model exists only after this call, and the item list below is built over it, so the
        // list cannot be created earlier.
        ItemsTableModel *model = panel->initAfterLogin();
        ASSERT_TRUE(model);
        // The list works on table 62, the same table whose record number the row moving test sets
        // by hand.
        items.reset(newDocumentItemsDB(62, model->editSwitch(), model));
        items->setDefaultVatRate(QStringLiteral("23"));
        // The panel gets a plain pointer; the fixture keeps ownership of the list.
        panel->setDocumentItems(items.get());
        // Each test starts from an empty document, so the first row added is row 0.
        panel->clearForNewDocument();
        panel->resize(1100, 420);
    }

    void TearDown() override
    {
        // The panel goes first because it points at the item list. Left to the members' own
        // destruction, items, declared last, would go before the panel.
        panel.reset();
        items.reset();
        // The data module goes last of the three, since the list works on its table.
        module.reset();
        resetStartupError();
    }

    // A row as the "Dodaj pozycję" button makes it, then filled as typed into the grid.
    void addRow(const QString &name, const QString &quantity, const QString &unitPrice,
                const QString &rate)
    {
        // The click appends an empty row, which is why the row to fill is taken as the last one.
        panel->btnAddItemClick();
        const int row = gridModel()->rowCount() - 1;
        // Only the unit price on the side the document is counted from takes typing, so the price
        // goes to the gross column for basis 1 and to the net column otherwise. A test must
        // therefore set the basis before it adds rows.
        const bool gross = items->getCalculationBasis() == 1;
        // The results of type() are not checked here; a refused value shows up in the figures the
        // test expects later.
        type(row, QStringLiteral("NAZWA"), name);
        type(row, QStringLiteral("ILOSC"), quantity);
        type(row, gross ? QStringLiteral("BRUTTO_JEDN") : QStringLiteral("NETTO_JEDN"), unitPrice);
        type(row, QStringLiteral("VAT"), rate);
        // Confirming brings the summary, paid-in amount and split payment up to date, so calling
        // addRow already triggers the host callbacks once or more.
        panel->btnConfirmItemClick();
    }

    QAbstractItemModel *gridModel() const { return panel->grid()->model(); }

    int column(const QString &field) const { return panel->grid()->fieldColumn(field); }

    // What a typed cell gives the model: the grid hands its editor's text over.
    bool type(int row, const QString &field, const QString &text)
    {
        // Returns what setData returns: true when the model took the text, false when it refused
        // it.
        return gridModel()->setData(gridModel()->index(row, column(field)), text, Qt::EditRole);
    }

    QString cell(int row, const QString &field) const
    {
        // This is the edit value, not the display text, so numbers come back without fixed
        // decimals, such as 10 rather than 10,00.
        return gridModel()->index(row, column(field)).data(Qt::EditRole).toString();
    }

    // Rows selected one after another, as ctrl-clicks do; the last one is current.
    void selectRows(const QList<int> &rows)
    {
        TDBGridTav *grid = panel->grid();
        const int name = column(QStringLiteral("NAZWA"));
        // Clear drops the earlier selection and moves the current cell without selecting it. This
        // comes first so that the loop can build up exactly the rows asked for; the list must not
        // be empty, because last() is read here.
        grid->selectionModel()->setCurrentIndex(gridModel()->index(rows.last(), name),
                                                QItemSelectionModel::Clear);
        for (int row : rows)
            grid->selectionModel()->select(gridModel()->index(row, name),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // The names from top to bottom, which makes the order of the rows easy to compare.
    QStringList names()
    {
        QStringList all;
        for (int row = 0; row < gridModel()->rowCount(); ++row)
            all << cell(row, QStringLiteral("NAZWA"));
        return all;
    }

    FakeClock clock{QDateTime(QDate(2026, 3, 15), QTime(10, 0))};
    // Members are destroyed in reverse order, so the clock, folder, recorder and logger outlive
    // the ini file, data module and panel declared after them. The logger in particular is handed
    // to those three as a plain pointer.
    TempDataFolder folder;
    MessageRecorder messages;
    RecordingLog logger;
    ReleasePtr<IConfiguration> configuration;
    ReleasePtr<IIniFile> ini;
    std::unique_ptr<TFormDatabase> module;
    std::unique_ptr<FakturyPrintSettings> printSettings;
    // Declared before the panel, which keeps its address. Tests may assign a new value to it,
    // since the object stays where it is.
    RecordingHost host;
    std::unique_ptr<TIssueItemsPanel> panel;
    std::unique_ptr<DocumentItemsDB, ReleaseDeleter> items;
};

TEST_F(IssueItemsPanelTest, GridShowsTheItemColumnsInOrderWithTheirTitles)
{
    // Attached before the row is added, so that the tester sees the insertion and the edits and
    // can check the signals the model sends for them.
    QAbstractItemModelTester tester(gridModel());
    addRow(QStringLiteral("Olej"), QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("23"));
    QHeaderView *header = panel->grid()->horizontalHeader();
    QStringList titles;
    // Walks the columns as they stand on screen and maps each to its model column, so a changed
    // order or a wrongly hidden column shows up in the list of titles.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            titles << gridModel()->headerData(logical, Qt::Horizontal).toString();
    }
    EXPECT_EQ(titles, (QStringList{"Lp.", "Nazwa (rodzaj) towaru lub usługi", "PKWiU",
                                   "Ilość/Zakres", "Miara", "Netto jedn.", "Netto", "VAT",
                                   "Kwota VAT", "Brutto jedn.", "Brutto", "Rabat/Narzut %", "Klasa",
                                   "Kod towaru", "Kraj", "Kod taryfy celnej", "Opis"}));
}

// The panel computes nothing itself: it shows, to the grosz, what the item list computes, on
// documents counted from net and from gross alike.
TEST_F(IssueItemsPanelTest, TotalsAreTheItemListsFiguresToTheGrosz)
{
    struct Line
    {
        const char *name, *quantity, *price, *rate;
    };
    struct Case
    {
        int basis;
        std::vector<Line> lines;
        // Totals of the lines: in the first case net is 99,99 + 49,98 + 0,01 + 7,77 = 157,75 and
        // VAT 23,00 + 4,00 = 27,00. In the second, gross is 36,90 + 10,80 + 1,98 = 49,68, VAT 6,90
        // + 0,80 + 0,37 = 8,07, and net is what remains, 41,61.
        const char *net, *vat, *gross;
    };
    const Case cases[] = {
        // Net: 3 × 33,33 = 99,99 at 23 % (23,00) + 2,5 × 19,99 = 49,975 → 49,98 at 8 % (4,00)
        // + 1 × 0,01 at 5 % (0,00) + 7 × 1,11 = 7,77 exempt.
        {0,
         {{"A", "3", "33,33", "23"},
          {"B", "2,5", "19.99", "8"},
          {"C", "1", "0,01", "5"},
          {"D", "7", "1,11", "zw."}},
         "157,75",
         "27,00",
         "184,75"},
        // Gross: 3 × 12,30 = 36,90 at 23 % (VAT 6,90) + 1 × 10,80 at 8 % (VAT 0,80)
        // + 2 × 0,99 = 1,98 at 23 % (VAT 0,37).
        {1,
         {{"A", "3", "12,30", "23"}, {"B", "1", "10,80", "8"}, {"C", "2", "0,99", "23"}},
         "41,61",
         "8,07",
         "49,68"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.basis);
        panel->clearForNewDocument();
        // Set while the document is empty and before addRow, which picks the price column by this
        // basis.
        panel->setCountFrom(c.basis);
        for (const Line &line : c.lines)
            addRow(QString::fromUtf8(line.name), QString::fromUtf8(line.quantity),
                   QString::fromUtf8(line.price), QString::fromUtf8(line.rate));
        // The literal figures pin the arithmetic, and the comparisons with the list below pin that
        // the panel shows the list's own totals. Both are needed, as either alone would pass if
        // the two sides were wrong together or merely agreed by chance.
        EXPECT_EQ(panel->netTotalText(), QString::fromUtf8(c.net));
        EXPECT_EQ(panel->vatTotalText(), QString::fromUtf8(c.vat));
        EXPECT_EQ(panel->grossTotalText(), QString::fromUtf8(c.gross));
        EXPECT_EQ(panel->netTotalText(), formatFixed(items->getNetTotal(false), 2));
        EXPECT_EQ(panel->vatTotalText(), formatFixed(items->getVatTotal(false), 2));
        EXPECT_EQ(panel->grossTotalText(), formatFixed(items->getGrossTotal(false), 2));
    }
    EXPECT_TRUE(logger.errors.isEmpty()) << logger.errors.join(u'\n').toStdString();
}

TEST_F(IssueItemsPanelTest, TypingIntoACellUpdatesTheTotalsAtOnce)
{
    addRow(QStringLiteral("Olej"), QStringLiteral("2"), QStringLiteral("10"), QStringLiteral("23"));
    // 2 × 10 = 20,00 net plus 4,60 VAT at 23 %.
    EXPECT_EQ(panel->grossTotalText(), QStringLiteral("24,60"));
    // Created after addRow, so it counts only the signals caused by the typing below, where no
    // confirm is clicked.
    QSignalSpy totals(panel.get(), &TIssueItemsPanel::totalsChanged);
    ASSERT_TRUE(type(0, QStringLiteral("ILOSC"), QStringLiteral("3")));
    // At least one signal: how many the panel sends for a single edit is left open.
    EXPECT_GE(totals.count(), 1);
    // 3 × 10 = 30,00 net plus 6,90 VAT; at 8 % the VAT falls to 2,40, which gives the 32,40 below.
    EXPECT_EQ(panel->grossTotalText(), QStringLiteral("36,90"));
    ASSERT_TRUE(type(0, QStringLiteral("VAT"), QStringLiteral("8")));
    EXPECT_EQ(panel->grossTotalText(), QStringLiteral("32,40"));
    // An edited amount gives the unit price.
    ASSERT_TRUE(type(0, QStringLiteral("NETTO"), QStringLiteral("45")));
    // 45 divided by the quantity 3 is 15; the gross is then 45,00 plus 3,60 VAT at 8 %.
    EXPECT_EQ(cell(0, QStringLiteral("NETTO_JEDN")).toDouble(), 15.0);
    EXPECT_EQ(panel->grossTotalText(), QStringLiteral("48,60"));
    // An exempt rate asks the tab for the exemption page.
    EXPECT_FALSE(host.exemptionNeeded);
    ASSERT_TRUE(type(0, QStringLiteral("VAT"), QStringLiteral("zw.")));
    EXPECT_TRUE(host.exemptionNeeded);
    // An exempt row carries no VAT, so its gross equals its net of 45,00.
    EXPECT_EQ(panel->grossTotalText(), QStringLiteral("45,00"));
}

// Gross PLN from 15000,00 ticks split payment; a foreign currency is compared after its rate;
// a decision of the customer or the user, or the setting off, leaves the box alone.
TEST_F(IssueItemsPanelTest, AutomaticSplitPaymentFollowsTheGrossInZloty)
{
    struct Case
    {
        const char *currency;
        double rate;
        const char *price;
        bool changedByUser;
        bool automatic;
        // Either one call or none; the tick is compared only when a call is expected.
        int expectedCalls;
        bool expectedTick;
    };
    const Case cases[] = {
        {"PLN", 1.0, "14999,99", false, true, 1, false},
        {"PLN", 1.0, "15000,00", false, true, 1, true},
        {"EUR", 4.2858, "3500,00", false, true, 1, true},  // 15000,30 PLN
        {"EUR", 4.2857, "3500,00", false, true, 1, false}, // 14999,95 PLN
        {"PLN", 1.0, "20000,00", true, true, 0, false},
        {"PLN", 1.0, "20000,00", false, false, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.currency) + " " + c.price);
        panel->clearForNewDocument();
        // Counting from gross makes the typed price the gross itself, so the cases can sit one
        // grosz below the limit and exactly on it without any rounding of VAT.
        panel->setCountFrom(1);
        items->getCurrency().setCode(QString::fromLatin1(c.currency));
        items->getCurrency().setRate(c.rate);
        // A fresh value in the same object: the panel's pointer to the host stays valid, and
        // nothing recorded in the previous case is left over.
        host = RecordingHost();
        host.splitChangedByUser = c.changedByUser;
        printSettings->setAutoSplitPayment(c.automatic);
        addRow(QStringLiteral("Usługa"), QStringLiteral("1"), QString::fromLatin1(c.price),
               QStringLiteral("23"));
        // addRow has already made the panel work out the split payment, so the counter is cleared
        // to measure the single confirm below.
        host.splitCalls = 0;
        panel->btnConfirmItemClick();
        EXPECT_EQ(host.splitCalls, c.expectedCalls);
        if (c.expectedCalls) {
            EXPECT_EQ(host.splitTicked, c.expectedTick);
        }
    }
}

// Paid-in follows the payment form, is capped at what is due and never negative; a final
// advance invoice owes its gross less the earlier advances.
TEST_F(IssueItemsPanelTest, PaidInAndRemaining)
{
    // The rate 0 makes gross equal to net, a round 1000,00 to measure the payments against.
    addRow(QStringLiteral("Usługa"), QStringLiteral("1"), QStringLiteral("1000"),
           QStringLiteral("0"));
    ASSERT_EQ(panel->grossTotalText(), QStringLiteral("1 000,00"));

    // This form says that the transfer has already been made, so the confirm fills in the whole
    // gross and nothing remains.
    host.paymentForm = QStringLiteral("zapłacono przelewem");
    panel->btnConfirmItemClick();
    EXPECT_EQ(panel->paidInText(), QStringLiteral("1 000,00"));
    EXPECT_EQ(panel->remainingText(), QStringLiteral("0,00"));
    // Not for an advance invoice of the KSeF pattern.
    items->getDocumentTypes().type = 6;
    // The step before left 1000,00 paid in. It is cleared so that the 0,00 below shows that the
    // confirm did not fill it in again.
    panel->setAmountPaidIn(0);
    panel->btnConfirmItemClick();
    EXPECT_EQ(panel->paidInText(), QStringLiteral("0,00"));
    // Type and payment form go back to ordinary ones, otherwise they would affect the amounts
    // typed below.
    items->getDocumentTypes().type = 0;
    host.paymentForm = QStringLiteral("przelew");

    struct Typed
    {
        const char *text, *paid, *remaining;
    };
    const Typed typed[] = {
        {"250,5", "250,50", "749,50"},   {"5000", "1000,00", "0,00"},
        {"-20", "0,00", "1000,00"},      {"abc", "0,00", "1000,00"},
        // Not one amount: refused, and the amount taken before (1000,00) stays.
        {"1.234,56", "1000,00", "0,00"}, {"12,34,56", "1000,00", "0,00"},
    };
    for (const Typed &t : typed) {
        SCOPED_TRACE(t.text);
        auto *paidIn = panel->findChild<QLineEdit *>(QStringLiteral("edtAmountPaidIn"));
        ASSERT_TRUE(paidIn);
        // Setting the text alone is not enough: the confirm that follows reads the field, limits
        // the amount and writes it back. With 1000,00 due, 5000 becomes 1000,00 and -20 becomes
        // 0,00, while 250,5 leaves 749,50.
        paidIn->setText(QString::fromUtf8(t.text));
        panel->btnConfirmItemClick();
        // The fields show the amounts with their thousands apart.
        EXPECT_EQ(panel->paidInText(), formatNumber(items->getPaid(), 2));
        EXPECT_EQ(panel->remainingText(), formatNumber(items->getLeftToPay(), 2));
        // The table holds amounts without a thousands separator, hence formatFixed here and
        // formatNumber for the fields above.
        EXPECT_EQ(formatFixed(items->getPaid(), 2), QString::fromUtf8(t.paid));
        EXPECT_EQ(formatFixed(items->getLeftToPay(), 2), QString::fromUtf8(t.remaining));
    }

    // Final advance invoice: 1000,00 gross, earlier advances 600,00, nothing paid in.
    panel->setAmountPaidIn(0);
    items->getDocumentTypes().type = 34;
    items->getDocumentTypes().advanceKind = 2;
    // What remains is the gross less the earlier advances and the amount paid in: 1000,00 - 600,00
    // - 0,00 = 400,00.
    panel->setPreviousAdvancesTotal(600.0);
    panel->btnConfirmItemClick();
    EXPECT_EQ(panel->previousAdvancesText(), QStringLiteral("600,00"));
    EXPECT_EQ(panel->remainingText(), QStringLiteral("400,00"));
}

TEST_F(IssueItemsPanelTest, MovingRowsKeepsTheEndsAndSwapsNeighbours)
{
    for (const char *name : {"A", "B", "C"})
        addRow(QString::fromLatin1(name), QStringLiteral("1"), QStringLiteral("1"),
               QStringLiteral("23"));
    const int name = column(QStringLiteral("NAZWA"));
    // Sets the row in both places: the grid's current cell and the table's record. Grid rows count
    // from 0 and records from 1, hence row + 1.
    auto current = [&](int row) {
        panel->grid()->setCurrentIndex(gridModel()->index(row, name));
        getDatabaseTable(62)->setRecNo(row + 1);
    };
    // The first row cannot go up and the last cannot go down; both clicks leave the order alone
    // and, as checked at the end, show no message.
    current(0);
    panel->btnMoveUpClick();
    EXPECT_EQ(names(), (QStringList{"A", "B", "C"}));
    current(2);
    panel->btnMoveDownClick();
    EXPECT_EQ(names(), (QStringList{"A", "B", "C"}));
    current(1);
    panel->btnMoveUpClick();
    EXPECT_EQ(names(), (QStringList{"B", "A", "C"}));
    // A now stands in row 1, so moving it down swaps it with C and gives B, C, A.
    current(1);
    panel->btnMoveDownClick();
    EXPECT_EQ(names(), (QStringList{"B", "C", "A"}));
    // The ordinal numbers follow the new positions and do not travel with the rows.
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(cell(row, QStringLiteral("LP")).toInt(), row + 1);
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_TRUE(logger.errors.isEmpty()) << logger.errors.join(u'\n').toStdString();
}

TEST_F(IssueItemsPanelTest, RemovingRowsAsksAndDeletesExactlyTheSelectedOnes)
{
    for (const char *name : {"A", "B", "C", "D", "E"})
        addRow(QString::fromLatin1(name), QStringLiteral("1"), QStringLiteral("10"),
               QStringLiteral("23"));
    // No: nothing removed.
    selectRows({1});
    // The answer is queued before the click, because the question is asked and answered inside it.
    messages.queueAnswer(mrNo);
    panel->btnRemoveItemClick();
    ASSERT_EQ(messages.questions().size(), 1);
    EXPECT_TRUE(messages.questions().last().text.endsWith(QStringLiteral("wybraną pozycję?")));
    EXPECT_EQ(names().size(), 5);
    // Selected in the order D, B: both go, the rows between them stay.
    selectRows({3, 1});
    messages.queueAnswer(mrYes);
    panel->btnRemoveItemClick();
    EXPECT_TRUE(messages.questions().last().text.contains(QStringLiteral("2 wybrane pozycje?")));
    EXPECT_EQ(names(), (QStringList{"A", "C", "E"}));
    // Three rows are left at 12,30 gross each.
    EXPECT_EQ(panel->grossTotalText(), QStringLiteral("36,90"));
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(cell(row, QStringLiteral("LP")).toInt(), row + 1);

    // A correction keeps its rows: the current one gets quantity 0.
    items->getDocumentTypes().correctionKind = 1;
    // Row 1 is now C, since B and D are gone.
    selectRows({1});
    messages.clear();
    panel->btnRemoveItemClick();
    EXPECT_EQ(messages.texts(),
              QStringList{"Nie można usuwać pozycji na fakturze korygującej.\nIlość zostanie "
                          "ustawiona na 0."});
    EXPECT_EQ(names(), (QStringList{"A", "C", "E"}));
    EXPECT_EQ(cell(1, QStringLiteral("ILOSC")).toDouble(), 0.0);
    // C keeps its place but counts for nothing, so two rows of 12,30 remain.
    EXPECT_EQ(panel->grossTotalText(), QStringLiteral("24,60"));
    messages.clear();
    panel->btnMoveUpClick();
    EXPECT_EQ(messages.texts(), QStringList{"Operacja niedozwolona na fakturze korygującej."});
}

TEST_F(IssueItemsPanelTest, ContinuedAdvanceInvoiceRefusesItemChanges)
{
    addRow(QStringLiteral("Zaliczka"), QStringLiteral("1"), QStringLiteral("100"),
           QStringLiteral("23"));
    // Set only after the row is in, because adding one is among the actions refused from here on.
    items->getDocumentTypes().type = 6;
    items->getDocumentTypes().advanceKind = 1;
    // Each action must give the same single refusal. The messages are cleared before every click,
    // so one action cannot pass on the text left by another.
    for (auto action : {&TIssueItemsPanel::btnAddItemClick, &TIssueItemsPanel::btnRemoveItemClick,
                        &TIssueItemsPanel::btnMoveUpClick, &TIssueItemsPanel::btnMoveDownClick}) {
        messages.clear();
        (panel.get()->*action)();
        EXPECT_EQ(messages.texts(),
                  QStringList{"Nie można modyfikować towarów na kontynuacji faktury zaliczkowej"});
    }
    EXPECT_EQ(names(), QStringList{"Zaliczka"});
}

TEST_F(IssueItemsPanelTest, CountFromDecidesWhichPriceColumnsTakeTyping)
{
    addRow(QStringLiteral("Olej"), QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("23"));
    // Asks the model's flags, which decide whether a cell can be edited at all.
    auto editable = [&](const char *field) {
        return bool(gridModel()->flags(gridModel()->index(0, column(QString::fromLatin1(field))))
                    & Qt::ItemIsEditable);
    };
    // Presses 5 on the cell as a user starting to type would, and returns the messages that this
    // key alone caused.
    auto pressDigit = [&](const char *field) {
        messages.clear();
        panel->grid()->setCurrentIndex(gridModel()->index(0, column(QString::fromLatin1(field))));
        QTest::keyClick(panel->grid(), Qt::Key_5);
        return messages.texts();
    };
    const QStringList refused{
        "Niepoprawne pole, proszę sprawdzić ustawienia licz od brutto/netto."};
    EXPECT_TRUE(editable("NETTO"));
    EXPECT_TRUE(editable("NETTO_JEDN"));
    EXPECT_FALSE(editable("BRUTTO"));
    EXPECT_FALSE(editable("BRUTTO_JEDN"));
    EXPECT_FALSE(editable("KWOTAVAT"));
    EXPECT_EQ(pressDigit("BRUTTO"), refused);
    // The VAT amount is locked too but stays silent: the hint about the counting basis appears
    // only for a price column of the other side.
    EXPECT_TRUE(pressDigit("KWOTAVAT").isEmpty());

    auto *countFrom = panel->findChild<QComboBox *>(QStringLiteral("cbbCountFrom"));
    ASSERT_TRUE(countFrom);
    // The index is set first and the signal sent by hand afterwards, so the panel's handler finds
    // the new choice in place. Index 1 matches basis 1, counting from gross, and swaps the
    // editable price columns.
    countFrom->setCurrentIndex(1);
    Q_EMIT static_cast<TavComboBox *>(countFrom)->OnChange();
    EXPECT_EQ(items->getCalculationBasis(), 1);
    EXPECT_TRUE(editable("BRUTTO"));
    EXPECT_TRUE(editable("BRUTTO_JEDN"));
    EXPECT_FALSE(editable("NETTO"));
    EXPECT_FALSE(editable("NETTO_JEDN"));
    EXPECT_EQ(pressDigit("NETTO_JEDN"), refused);
    EXPECT_TRUE(pressDigit("BRUTTO").isEmpty());
}

TEST_F(IssueItemsPanelTest, ColumnMenuSwitchesOnlyTheOptionalColumns)
{
    QStringList offered;
    // The menu also holds actions that are not visible; only the visible ones are offered to the
    // user.
    for (QAction *action : panel->columnMenu()->actions()) {
        if (action->isVisible())
            offered << action->text();
    }
    EXPECT_EQ(offered, (QStringList{"PKWiU", "Rabat/Narzut %", "Klasa", "Kod towaru", "Kraj",
                                    "Kod taryfy celnej", "Opis"}));
    // Actions are looked up by column constant, which works because the hidden ones keep their
    // places in the list. Leaving them out of the menu would shift this index.
    QAction *pkwiu = panel->columnMenu()->actions().at(TIssueItemsPanel::colPkwiu);
    pkwiu->trigger();
    EXPECT_TRUE(panel->grid()->isColumnHidden(column(QStringLiteral("PKWIU"))));
    pkwiu->trigger();
    EXPECT_FALSE(panel->grid()->isColumnHidden(column(QStringLiteral("PKWIU"))));
}

TEST_F(IssueItemsPanelTest, CorrectionShowsItsDifferenceToTheCorrectedDocument)
{
    // The corrected document is a plain list in memory, not tied to the database table that the
    // panel's own list uses.
    ReleasePtr<DocumentItems> before(newDocumentItems());
    before->setDefaultVatRate(QStringLiteral("23"));
    IItem *item = before->newItem();
    item->setName(QStringLiteral("Olej"));
    item->setQuantity(5);
    item->setNetUnitPrice(10);
    item->setVatRate(QStringLiteral("23"));
    before->add(item);
    before->renumber(true);
    // The base and the correction kind are set before addRow, whose confirm is the last thing here
    // that makes the panel work out the differences.
    host.correctionBase = before.get();
    items->getDocumentTypes().correctionKind = 1;
    addRow(QStringLiteral("Olej"), QStringLiteral("3"), QStringLiteral("10"), QStringLiteral("23"));
    // Differences are new minus old: net 30,00 - 50,00 = -20,00, VAT 6,90 - 11,50 = -4,60 and
    // gross 36,90 - 61,50 = -24,60.
    EXPECT_EQ(panel->netDifferenceText(), QStringLiteral("-20,00"));
    EXPECT_EQ(panel->vatDifferenceText(), QStringLiteral("-4,60"));
    EXPECT_EQ(panel->grossDifferenceText(), QStringLiteral("-24,60"));
}

TEST_F(IssueItemsPanelTest, CopiesGoToThePrintSettings)
{
    auto *copies = panel->findChild<QComboBox *>(QStringLiteral("cbbSetPrintCopy"));
    ASSERT_TRUE(copies);
    EXPECT_EQ(copies->currentText(), QStringLiteral("2"));
    EXPECT_EQ(copies->count(), 10);
    // The entries run from 1 to 10, so index 4 stands for 5 copies.
    copies->setCurrentIndex(4);
    Q_EMIT static_cast<TavComboBox *>(copies)->OnChange();
    EXPECT_EQ(printSettings->getCopies(), 5);
}

TEST_F(IssueItemsPanelTest, NewDocumentEmptiesTheItemsAndTheSummary)
{
    addRow(QStringLiteral("Olej"), QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("23"));
    // The stored mark and the advances are set so that clearing has something to undo besides the
    // row.
    items->setStored(true);
    panel->setPreviousAdvancesTotal(50);
    panel->clearForNewDocument();
    EXPECT_EQ(gridModel()->rowCount(), 0);
    EXPECT_FALSE(items->isStored());
    for (const QString &text :
         {panel->netTotalText(), panel->vatTotalText(), panel->grossTotalText(),
          panel->paidInText(), panel->remainingText(), panel->previousAdvancesText()})
        EXPECT_EQ(text, QStringLiteral("0,00"));
}

} // namespace

namespace {

// Bad typing in the cells: letters count as 0, the first comma is the decimal one, negative
// quantities, prices and discounts (markups) are figures like any other; a rate the arithmetic
// cannot read, or a number too large for the amount columns, is refused and the row keeps its
// figures. The totals always show what the item list holds.
TEST_F(IssueItemsPanelTest, BadInputInCells)
{
    const QString twentyDigits = QStringLiteral("12345678901234567890");
    struct Case
    {
        const char *field;
        QString typed;
        bool accepted;
        // For a refused value this is what addRow had typed or what the list had worked out from
        // it, such as 20 for NETTO.
        const char *shown; // the cell afterwards
        // The starting row is 2 × 10 at 23 %, so 24,60. A discount of -2 raises the price by 2 %:
        // 20,40 net plus 4,69 VAT gives 25,09. An empty quantity is taken as 0 and brings the
        // gross to 0,00.
        const char *gross;
    };
    // A number that cannot be read is refused with a message: the row keeps its figures.
    const Case cases[] = {
        {"ILOSC", "abc", false, "2", "24,60"},
        {"ILOSC", "1,2,3", false, "2", "24,60"},
        {"ILOSC", twentyDigits, false, "2", "24,60"},
        {"ILOSC", "-2", true, "-2", "-24,60"},
        {"ILOSC", "", true, "0", "0,00"},
        {"NETTO_JEDN", "abc", false, "10", "24,60"},
        {"NETTO_JEDN", "1,2,3", false, "10", "24,60"},
        {"NETTO_JEDN", twentyDigits, false, "10", "24,60"},
        {"NETTO_JEDN", "-2", true, "-2", "-4,92"},
        {"NETTO", "999999999999,99", false, "20", "24,60"},
        {"RABATPR", "abc", false, "0", "24,60"},
        {"RABATPR", "1,2,3", false, "0", "24,60"},
        {"RABATPR", "-2", true, "-2", "25,09"},
        {"VAT", "abc", false, "23", "24,60"},
        {"VAT", "1,2,3", false, "23", "24,60"},
        {"VAT", twentyDigits, false, "23", "24,60"},
        {"VAT", "-2", false, "23", "24,60"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed.toStdString());
        // Each case gets a new row, so an accepted value cannot spill over into the next one.
        panel->clearForNewDocument();
        addRow(QStringLiteral("Olej"), QStringLiteral("2"), QStringLiteral("10"),
               QStringLiteral("23"));
        messages.clear();
        EXPECT_EQ(type(0, QString::fromLatin1(c.field), c.typed), c.accepted);
        // Confirming after the edit shows that a refused value does not come back when the panel
        // recalculates.
        panel->btnConfirmItemClick();
        EXPECT_EQ(cell(0, QString::fromLatin1(c.field)), QString::fromLatin1(c.shown));
        EXPECT_EQ(panel->grossTotalText(), QString::fromLatin1(c.gross));
        EXPECT_EQ(panel->grossTotalText(), formatFixed(items->getGrossTotal(false), 2));
        EXPECT_EQ(panel->netTotalText(), formatFixed(items->getNetTotal(false), 2));
        // A refused rate is turned down without a message, while any other refused number gives
        // exactly one.
        const bool refusedNumber
            = !c.accepted && QString::fromLatin1(c.field) != QLatin1String("VAT");
        EXPECT_EQ(messages.texts().size(), refusedNumber ? 1 : 0);
    }
    EXPECT_TRUE(logger.errors.isEmpty()) << logger.errors.join(u'\n').toStdString();
}

// Numbers typed into the cell editors read the same whatever the system's language: "25,50"
// is never 2550 under an English locale.
TEST_F(IssueItemsPanelTest, TypedNumbersReadTheSameUnderEverySystemLanguage)
{
    // Holds the default locale in force at the start. The default applies to the whole process, so
    // it is put back after the loop for the tests that follow.
    const QLocale original;
    struct Typed
    {
        const char *field;
        const char *text;
        double value;
    };
    // A comma or a lone point is the decimal mark, but a point followed later by a comma separates
    // thousands: 25.50 is 25.5, while 1.234,50 is 1234.5. Spaces between digits are skipped.
    const Typed typed[] = {
        {"NETTO_JEDN", "25,50", 25.5},
        {"NETTO_JEDN", "25.50", 25.5},
        {"NETTO_JEDN", "1 234,50", 1234.5},
        {"NETTO_JEDN", "1.234,50", 1234.5},
        {"NETTO_JEDN", "9 999 999,99", 9999999.99},
        {"NETTO_JEDN", "0,0001", 0.0001},
        {"ILOSC", "0,125", 0.125},
        {"ILOSC", "99 999", 99999},
        {"RABATPR", "2,5", 2.5},
    };
    for (const QLocale &locale :
         {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
          QLocale(QLocale::Polish, QLocale::Poland), QLocale(QLocale::German, QLocale::Germany)}) {
        SCOPED_TRACE(locale.name().toStdString());
        // Set before the editor is created, so the editor and the conversion both run under the
        // locale being tested.
        QLocale::setDefault(locale);
        for (const Typed &t : typed) {
            SCOPED_TRACE(t.text);
            panel->clearForNewDocument();
            addRow(QStringLiteral("Olej"), QStringLiteral("2"), QStringLiteral("10"),
                   QStringLiteral("23"));
            messages.clear();
            // Typed into the cell's own editor, key by key, as a person does.
            const QModelIndex index = gridModel()->index(0, column(QString::fromLatin1(t.field)));
            QAbstractItemDelegate *delegate = panel->grid()->itemDelegate();
            // The viewport is the editor's parent, yet the unique_ptr may delete it first, because
            // a Qt widget removes itself from its parent when destroyed.
            std::unique_ptr<QWidget> editor(
                delegate->createEditor(panel->grid()->viewport(), QStyleOptionViewItem(), index));
            ASSERT_TRUE(editor);
            delegate->setEditorData(editor.get(), index);
            // Selecting all and deleting empties the editor first; otherwise the keys would be
            // added to the value already there, such as 10.
            QTest::keyClick(editor.get(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(editor.get(), Qt::Key_Delete);
            // Sent as key presses rather than with setText, so whatever the editor does to single
            // keys takes part in the test.
            QTest::keyClicks(editor.get(), QString::fromUtf8(t.text));
            delegate->setModelData(editor.get(), gridModel(), index);
            panel->btnConfirmItemClick();
            EXPECT_DOUBLE_EQ(gridModel()
                                 ->index(0, column(QString::fromLatin1(t.field)))
                                 .data(Qt::EditRole)
                                 .toDouble(),
                             t.value);
            // No message means that the number was read and not refused, which the value alone
            // would not show if it happened to match.
            EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
        }
        // The editor shows the stored number with the decimal comma.
        const QModelIndex price = gridModel()->index(0, column(QStringLiteral("NETTO_JEDN")));
        ASSERT_TRUE(gridModel()->setData(price, QStringLiteral("12,5"), Qt::EditRole));
        std::unique_ptr<QWidget> editor(panel->grid()->itemDelegate()->createEditor(
            panel->grid()->viewport(), QStyleOptionViewItem(), price));
        panel->grid()->itemDelegate()->setEditorData(editor.get(), price);
        auto *line = qobject_cast<QLineEdit *>(editor.get());
        ASSERT_TRUE(line);
        // The comma must appear under every locale of the loop, including the English one, where a
        // number is usually written 12.5.
        EXPECT_EQ(line->text(), QStringLiteral("12,5"));
    }
    QLocale::setDefault(original);
}

// 10,000 characters pasted into a description or a name: the cell keeps what its column holds.
TEST_F(IssueItemsPanelTest, PastingAVeryLongTextKeepsWhatTheColumnHolds)
{
    addRow(QStringLiteral("Olej"), QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("23"));
    QString pasted;
    for (int i = 0; i < 1000; ++i)
        pasted += QStringLiteral("Żółć 1234 ");
    // Ten characters repeated 1000 times. They include Polish letters, so a limit counted in UTF-8
    // bytes would cut the text at another place than one counted in characters.
    ASSERT_EQ(pasted.size(), 10000);
    for (const char *field : {"OPIS", "NAZWA"}) {
        SCOPED_TRACE(field);
        const QModelIndex index = gridModel()->index(0, column(QString::fromLatin1(field)));
        // Through the cell editor, as a paste does.
        std::unique_ptr<QWidget> editor(panel->grid()->itemDelegate()->createEditor(
            panel->grid()->viewport(), QStyleOptionViewItem(), index));
        auto *line = qobject_cast<QLineEdit *>(editor.get());
        ASSERT_TRUE(line);
        line->setText(QString());
        // insert() puts the text in at the cursor as a paste does, and the editor's length limit
        // cuts it at 1000 characters.
        line->insert(pasted);
        EXPECT_EQ(line->text().size(), 1000);
        panel->grid()->itemDelegate()->setModelData(line, gridModel(), index);
        EXPECT_EQ(cell(0, QString::fromLatin1(field)), pasted.left(1000));
        // And a value set on the grid directly.
        EXPECT_TRUE(type(0, QString::fromLatin1(field), pasted));
        panel->btnConfirmItemClick();
        EXPECT_EQ(cell(0, QString::fromLatin1(field)), pasted.left(1000));
    }
    // The long texts leave the amounts alone: 10,00 net plus 2,30 VAT.
    EXPECT_EQ(panel->grossTotalText(), QStringLiteral("12,30"));
    EXPECT_TRUE(logger.errors.isEmpty()) << logger.errors.join(u'\n').toStdString();
}

// "Rozbij" in the calculator scales the prices; the grid and the totals follow at once.
TEST_F(IssueItemsPanelTest, CalculatorSplitRefreshesTheTotals)
{
    addRow(QStringLiteral("Olej"), QStringLiteral("2"), QStringLiteral("10"), QStringLiteral("23"));
    addRow(QStringLiteral("Filtr"), QStringLiteral("1"), QStringLiteral("30"), QStringLiteral("8"));
    ASSERT_EQ(panel->netTotalText(), QStringLiteral("50,00"));
    // Scheduled before the calculator opens, because btnCalculatorClick returns only after the
    // dialog is done. The timer then fires in the dialog's own event loop, finds the form under
    // the panel's window and works it as a user would.
    QTimer::singleShot(0, [this] {
        auto *form = panel->window()->findChild<QDialog *>(QStringLiteral("TFormCalculate"));
        ASSERT_TRUE(form);
        form->findChild<QLineEdit *>(QStringLiteral("edtSplitDesired"))->setText("100,00");
        form->findChild<QPushButton *>(QStringLiteral("btnSplit"))->click();
    });
    panel->btnCalculatorClick();
    // Going from 50,00 to 100,00 net doubles the prices: 2 × 20 = 40,00 at 23 % is 49,20 and 1 ×
    // 60,00 at 8 % is 64,80, together 114,00 gross.
    EXPECT_EQ(panel->netTotalText(), QStringLiteral("100,00"));
    EXPECT_EQ(cell(0, QStringLiteral("NETTO_JEDN")).toDouble(), 20.0);
    EXPECT_EQ(panel->grossTotalText(), QStringLiteral("114,00"));
}

} // namespace
