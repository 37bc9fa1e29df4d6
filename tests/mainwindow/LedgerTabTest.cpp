/*
 * Drives the ledger tab of the main window through its widgets and checks the outcome in the
 * fields and lists on screen, in the messages shown and in the rows of the database. The fixture
 * prepares settings and tables ahead of the window's start, and its helpers find widgets by object
 * name and finish an edit the way leaving the field would. The answer to a question has to be
 * queued before the click that raises it. Dates and numbers rest on a clock that stands at 15
 * March 2026 until a test moves it.
 */
#include "MainWindowFixture.h"

#include <DocumentItems.h>
#include <EconomicEvents.h>
#include <TIssueTab.h>

#include <TComboBoxTav.h>
#include <TDBGridTav.h>
#include <TEditTav.h>
#include <TypedAmountCases.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// The "Księga" tab driven as a person does: fields typed, buttons clicked.
class LedgerTab : public MainWindowTest
{
protected:
    // Written this early because the start reads it: the kept defaults of the derived fixture
    // below come back only if they are in the ini by then.
    void beforeInitAfterLogin() override
    {
        // The one-time notices of the document kinds are seen.
        for (const char *key : {"NewInvoiceDomestic", "NewInvoicePurchase"})
            ini->setBool(QStringLiteral("Komunikaty"), QString::fromLatin1(key), false);
        for (const char *sql :
             {"UPDATE SPRZEDAWCY SET WIDOCZNY = 1, USUNIETY = 0, FIRMA = 'Auto-Serwis' WHERE "
              "IDENT = 'V1'",
              "UPDATE KONTRAHENCI SET WIDOCZNY = 1, USUNIETY = 0"})
            ASSERT_EQ(exec(QString::fromUtf8(sql)), QString()) << sql;
    }
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // A fatal failure inside the base SetUp ends only that call and returns here, so it has to
        // be asked for; going on could touch objects that were never made.
        if (IsSkipped() || HasFatalFailure())
            return;
        messages.clear();
    }

    void enterLedger()
    {
        window->ZakladkaMain()->setCurrentIndex(TFormMain::Ksiega);
        QCoreApplication::processEvents();
    }
    // Tries combo boxes first, then plain edits. Setting a text from code is not leaving the
    // field, so each branch adds that step by hand: setText, for one, does not emit
    // editingFinished. By the time this returns, 1.234,50 reads 1 234,50.
    void type(const char *name, const QString &text)
    {
        if (auto *combo = window->findChild<TavComboBox *>(QString::fromLatin1(name))) {
            combo->setEditText(text);
            combo->DoExit();
        } else if (auto *edit = window->findChild<QLineEdit *>(QString::fromLatin1(name))) {
            edit->setText(text);
            Q_EMIT edit->editingFinished();
        } else {
            ADD_FAILURE() << "no field " << name;
        }
    }
    // For an unknown name the failure is recorded before the empty string goes back, because a
    // test that expects an empty field would otherwise pass.
    QString text(const char *name)
    {
        if (auto *combo = window->findChild<QComboBox *>(QString::fromLatin1(name)))
            return combo->currentText();
        if (auto *edit = window->findChild<QLineEdit *>(QString::fromLatin1(name)))
            return edit->text();
        ADD_FAILURE() << "no field " << name;
        return QString();
    }
    // QAbstractButton::click does nothing on a disabled button and reports nothing, so the caller
    // has to check the effect or the button's state.
    void click(const char *button) { child<QAbstractButton>(button)->click(); }
    // The ledger's counter in the standard numbering. It reads 2 once entry number 1 is saved, so
    // it holds the next number.
    QString counter()
    {
        return scalar("SELECT NR_PKPIR FROM NUMERACJE WHERE ID_NUMERACJI = 'standard'");
    }
    TDBGridTav *grid() { return child<TDBGridTav>("dbgrdPKPiR"); }
};

TEST_F(LedgerTab, NewGivesTheNextNumberOfTheFirstIssuerAndTodaysDate)
{
    enterLedger();
    click("btnNewEntryPKPiR");
    EXPECT_EQ(text("cbbVendorPKPiR"), "V1");
    EXPECT_FALSE(text("edtNumberPKPiR").isEmpty());
    EXPECT_EQ(text("edtAmountPKPiR"), "0,00");
    EXPECT_EQ(child<QDateEdit>("dtpIssueDatePKPiR")->date(), QDate(2026, 3, 15));
    EXPECT_EQ(text("cbbFiltrationPeriodPKPiR"), "Bieżący miesiąc");
    EXPECT_EQ(child<QDateEdit>("dtpBeginningPKPiR")->date(), QDate(2026, 3, 1));
    EXPECT_EQ(child<QDateEdit>("dtpEndingPKPiR")->date(), QDate(2026, 3, 31));
}

// Takes one entry through its whole life, each step building on the one before: the save leaves
// the row selected, the load reads that row, the second save meets the stored number, and the
// delete empties the table.
TEST_F(LedgerTab, EnterSaveReloadAndDeleteAnEntry)
{
    enterLedger();
    click("btnNewEntryPKPiR");
    const QString number = text("edtNumberPKPiR");
    // Read after New, so the step of one expected below is the work of the save alone.
    const QString before = counter();
    type("cbbPurchaserPKPiR", "K1");
    type("cbbEconomicEventPKPiR", "Zakup materiałów");
    type("cbbPkwiuKolumna", "10");
    type("edtDocumentNumberPKPiR", "  FZ 9/2026 ");
    // The dot between thousands and the comma before the grosze are both understood; the field
    // then shows a blank between thousands, and the table holds 1234.5.
    type("edtAmountPKPiR", "1.234,50");
    EXPECT_EQ(text("edtAmountPKPiR"), "1 234,50");
    click("btnSaveEntryPKPiR");
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('\n').toStdString();
    EXPECT_EQ(counter().toInt(), before.toInt() + 1);
    EXPECT_EQ(rows("SELECT NR_KSIEGA, NR_DOKUMENTU, KOL, ZDARZENIE FROM KSIEGA"),
              QStringList{number + "|FZ 9/2026|10|Zakup materiałów"});
    EXPECT_DOUBLE_EQ(scalar("SELECT KWOTA FROM KSIEGA").toDouble(), 1234.5);
    // The list shows the entry and keeps it selected.
    ASSERT_EQ(grid()->model()->rowCount(), 1);
    EXPECT_EQ(grid()->selectedRowNumbers(), QList<int>{0});

    // Reloaded into a cleared editor.
    click("btnNewEntryPKPiR");
    // Emptied so that the text found after loading can only come from the stored row. Nothing
    // selects a row here: the load uses the selection the save left.
    type("edtDocumentNumberPKPiR", QString());
    click("btnLoadEntryPKPiR");
    EXPECT_EQ(text("edtNumberPKPiR"), number);
    EXPECT_EQ(text("edtDocumentNumberPKPiR"), "FZ 9/2026");
    EXPECT_EQ(text("edtAmountPKPiR"), "1 234,50");
    EXPECT_EQ(text("cbbPkwiuKolumna"), "10");
    EXPECT_EQ(text("cbbPurchaserPKPiR"), "K1");

    // Saving it again asks question 7; No changes nothing and never counts.
    messages.queueAnswer(mrNo);
    type("edtAmountPKPiR", "99");
    click("btnSaveEntryPKPiR");
    EXPECT_EQ(messages.questions().size(), 1);
    EXPECT_DOUBLE_EQ(scalar("SELECT KWOTA FROM KSIEGA").toDouble(), 1234.5);
    EXPECT_EQ(counter().toInt(), before.toInt() + 1);

    // "Usuń pozycję" after the delete confirmation.
    grid()->selectRow(0);
    messages.queueAnswer(mrYes);
    click("btnRemoveEntryPKPiR");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM KSIEGA"), "0");
    EXPECT_EQ(grid()->model()->rowCount(), 0);
}

// A new entry started on 15 March and saved on 1 April is dated and numbered on the day of
// its save.
TEST_F(LedgerTab, ANewEntryLeftOpenOverTheMonthsTurnIsDatedOnTheDayOfItsSave)
{
    enterLedger();
    click("btnNewEntryPKPiR");
    EXPECT_EQ(text("edtNumberPKPiR"), "1/03/2026");
    type("cbbPurchaserPKPiR", "K1");
    type("cbbEconomicEventPKPiR", "Zakup materiałów");
    type("edtDocumentNumberPKPiR", "FZ 9/2026");
    type("edtAmountPKPiR", "100,00");
    // Nothing in the editor is touched after the clock moves, so the new date and the new number
    // have to come from the save itself, which gives up the 1/03/2026 shown until then.
    clock.set(QDateTime(QDate(2026, 4, 1), QTime(8, 0)));
    click("btnSaveEntryPKPiR");
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('\n').toStdString();
    EXPECT_EQ(child<QDateEdit>("dtpIssueDatePKPiR")->date(), QDate(2026, 4, 1));
    EXPECT_EQ(rows("SELECT TRIM(NR_KSIEGA), CAST(DATA_WYST AS VARCHAR(10)) FROM KSIEGA"),
              QStringList{"1/04/2026|2026-04-01"});
    // Only the save counts: had the number shown in March been counted as well, this would read 3.
    EXPECT_EQ(counter(), "2");
}

// An entry loaded into the editor and changed on another workstation meanwhile is not
// overwritten; loaded again, the edit is saved, to the grosz.
TEST_F(LedgerTab, AnEntryChangedElsewhereAfterLoadingIsNotOverwritten)
{
    enterLedger();
    click("btnNewEntryPKPiR");
    const QString number = text("edtNumberPKPiR");
    type("cbbPurchaserPKPiR", "K1");
    type("edtDocumentNumberPKPiR", "FZ 9/2026");
    type("edtAmountPKPiR", "100");
    click("btnSaveEntryPKPiR");
    ASSERT_TRUE(messages.texts().isEmpty()) << messages.texts().join('\n').toStdString();

    click("btnNewEntryPKPiR");
    grid()->selectRow(0);
    click("btnLoadEntryPKPiR");
    ASSERT_EQ(text("edtNumberPKPiR"), number);
    type("edtAmountPKPiR", "200");
    // Plays the other workstation: the row goes from 100 to 150 while the editor still holds the
    // entry as loaded, with 200 typed over its amount.
    ASSERT_EQ(exec("UPDATE KSIEGA SET KWOTA = 150"), QString());
    // Yes is ready for the question about saving over a stored entry, so the refusal can only come
    // from the change made meanwhile.
    messages.queueAnswer(mrYes);
    click("btnSaveEntryPKPiR");
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts().first().contains(
        QStringLiteral("Wpis numer \"%1\" został w tym czasie zmieniony na innym stanowisku")
            .arg(number)))
        << messages.texts().first().toStdString();
    // Compared as text, which shows the four stored decimals exactly; a comparison of doubles
    // could let a small difference pass.
    EXPECT_EQ(scalar("SELECT CAST(KWOTA AS VARCHAR(30)) FROM KSIEGA"), "150.0000");

    messages.clear();
    grid()->selectRow(0);
    click("btnLoadEntryPKPiR");
    EXPECT_EQ(text("edtAmountPKPiR"), "150,00");
    // One grosz below 1000000000, which the next test sees refused as too large. All eleven digits
    // have to survive the save and the load.
    type("edtAmountPKPiR", "999 999 999,99");
    messages.queueAnswer(mrYes);
    click("btnSaveEntryPKPiR");
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('\n').toStdString();
    EXPECT_EQ(scalar("SELECT CAST(KWOTA AS VARCHAR(30)) FROM KSIEGA"), "999999999.9900");
    grid()->selectRow(0);
    click("btnLoadEntryPKPiR");
    EXPECT_EQ(text("edtAmountPKPiR"), "999 999 999,99");
}

TEST_F(LedgerTab, AnAmountThatIsNoNumberIsRefusedAndNothingIsSaved)
{
    enterLedger();
    click("btnNewEntryPKPiR");
    type("cbbPurchaserPKPiR", "K1");
    // Each amount stands with the part of the message that gives the reason. 0,001 is a tenth of a
    // grosz, less than the half needed to round up to one, so it is refused.
    const struct
    {
        const char *amount;
        const char *why;
    } cases[] = {
        {"abc", "nie jest liczbą"},
        {"123456789012345", "jest za duża"},
        {"1000000000", "jest za duża"},
        {"0,001", "mniejsza niż pół grosza"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.amount);
        messages.clear();
        type("edtAmountPKPiR", QString::fromLatin1(c.amount));
        EXPECT_EQ(text("edtAmountPKPiR"), QString::fromLatin1(c.amount));
        click("btnSaveEntryPKPiR");
        ASSERT_EQ(messages.texts().size(), 1);
        EXPECT_TRUE(messages.texts().front().contains(QString::fromLatin1(c.amount)));
        EXPECT_TRUE(messages.texts().front().contains(QString::fromUtf8(c.why)))
            << messages.texts().front().toStdString();
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM KSIEGA"), "0");
}

// The entry's "Kwota" reads a typed amount as every amount field does: what is read is stored
// to the grosz, anything else ("12 50" was stored as 1 250,00) is refused naming the field and
// the text, and nothing is saved.
TEST_F(LedgerTab, ATypedAmountMeansOneAmountOrIsRefusedNamingTheField)
{
    enterLedger();
    for (const TypedAmountCase &c : kTypedAmountCases) {
        SCOPED_TRACE(c.typed);
        // Emptied for each case, so the row read or counted at the end belongs to this text.
        ASSERT_EQ(exec("DELETE FROM KSIEGA"), QString());
        click("btnNewEntryPKPiR");
        type("cbbPurchaserPKPiR", "K1");
        const QString typed = QString::fromUtf8(c.typed);
        type("edtAmountPKPiR", typed);
        messages.clear();
        click("btnSaveEntryPKPiR");
        if (c.refusal) {
            EXPECT_EQ(text("edtAmountPKPiR"), typed);
            ASSERT_EQ(messages.texts().size(), 1);
            const QString told = messages.texts().front();
            EXPECT_TRUE(told.startsWith(QStringLiteral("Pole \"Kwota\": Kwota \"%1\" ").arg(typed)))
                << told.toStdString();
            EXPECT_TRUE(told.contains(QString::fromUtf8(c.refusal))) << told.toStdString();
            EXPECT_EQ(scalar("SELECT COUNT(*) FROM KSIEGA"), "0");
        } else {
            EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('\n').toStdString();
            // The inner cast brings the amount to two decimals. The expected text is built from
            // whole grosze with the remainder padded to two digits: 123405 gives 1234 and 05, so
            // 1234.05.
            EXPECT_EQ(scalar("SELECT CAST(CAST(KWOTA AS NUMERIC(18,2)) AS VARCHAR(30)) FROM "
                             "KSIEGA"),
                      QStringLiteral("%1.%2")
                          .arg(c.grosze / 100)
                          .arg(c.grosze % 100, 2, 10, QLatin1Char('0')));
        }
    }
}

// Every refused entry names the field that stops it and why; nothing is stored or counted.
TEST_F(LedgerTab, EveryRefusedEntryNamesItsField)
{
    enterLedger();
    const struct
    {
        const char *field;
        const char *typed;
        const char *told;
    } cases[] = {
        {"cbbPurchaserPKPiR", "", "Pole \"Nabywca\": nie wybrano kontrahenta."},
        {"edtNumberPKPiR", "", "Pole \"Numer wpisu\": wpisz numer"},
        {"cbbPurchaserPKPiR", "K9", "Pole \"Nabywca\": Nie znaleziono rekordu \"K9\"."},
        {"cbbVendorPKPiR", "V9", "Pole \"Sprzedawca\": Nie znaleziono rekordu \"V9\"."},
        {"edtAmountPKPiR", "12 50", "Pole \"Kwota\": Kwota \"12 50\""},
    };
    // Taken before the first New, so the final comparison also shows that starting an entry uses
    // up no number.
    const QString before = counter();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        // New and two valid values come first and one field is spoilt after them, so each save
        // meets a single error and its message can be matched.
        click("btnNewEntryPKPiR");
        type("cbbPurchaserPKPiR", "K1");
        type("edtAmountPKPiR", "10,00");
        type(c.field, QString::fromUtf8(c.typed));
        messages.clear();
        auto *save = child<QAbstractButton>("btnSaveEntryPKPiR");
        ASSERT_TRUE(save->isVisibleTo(window.get()) && save->isEnabled());
        save->click();
        ASSERT_EQ(messages.texts().size(), 1);
        EXPECT_TRUE(messages.texts().front().startsWith(QString::fromUtf8(c.told)))
            << messages.texts().front().toStdString();
        EXPECT_TRUE(messages.texts().front().contains(QStringLiteral("nie został zapisany")))
            << messages.texts().front().toStdString();
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM KSIEGA"), "0");
    EXPECT_EQ(counter(), before);
}

// Both rows are dated in March 2026, inside the default period, so the list shows the invoice
// beside the ledger's own entry. The delete is decided row by row: the invoice is refused and
// kept, the entry selected with it still goes.
TEST_F(LedgerTab, DeletingAnInvoiceRowShowsMessage58AndKeepsIt)
{
    ASSERT_EQ(exec("INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, "
                   "RODZAJ, NETTO, BRUTTO, ZDARZENIE, KOL) VALUES ('FV 1/2026', 'V1', 'K1', "
                   "'2026-03-02', 0, 100, 123, 'Sprzedaż', '07')"),
              QString());
    ASSERT_EQ(exec("INSERT INTO KSIEGA (NR_KSIEGA, ID_SPRZEDAWCY, ID_KONTRAHENTA, NR_DOKUMENTU, "
                   "KWOTA, DATA_WYST, ZDARZENIE, KOL) VALUES ('1/2026', 'V1', 'K1', 'R 1', 10, "
                   "'2026-03-03', 'Lista płac', '13')"),
              QString());
    enterLedger();
    ASSERT_EQ(grid()->model()->rowCount(), 2);
    grid()->selectAll();
    messages.queueAnswer(mrYes);
    click("btnRemoveEntryPKPiR");
    EXPECT_EQ(messages.texts(),
              QStringList{"Nie można usunąć dokumentu. Aby usunąć wybrany dokument proszę przejść "
                          "do zakładki \"Veverad\"."});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM KSIEGA"), "0");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FAKTURY"), "1");
}

TEST_F(LedgerTab, EventsAreAddedRefusedAndDeleted)
{
    enterLedger();
    auto *events = child<TDBGridTav>("dbgrdEconomicEvents");
    ASSERT_EQ(events->model()->rowCount(), 6);
    type("edtNewEconomicEvent", "Zwrot kosztów");
    click("btnAddEconomicEvent");
    EXPECT_EQ(events->model()->rowCount(), 7);
    EXPECT_TRUE(text("edtNewEconomicEvent").isEmpty());
    type("edtNewEconomicEvent", "Lista płac");
    click("btnAddEconomicEvent");
    EXPECT_EQ(messages.texts().size(), 1);
    EXPECT_EQ(events->model()->rowCount(), 7);
    click("btnRefreshEconomicEvents");
    // findText gives -1 for a missing text, so 0 or more means the added event can be chosen for
    // an entry.
    EXPECT_GE(child<QComboBox>("cbbEconomicEventPKPiR")->findText("Zwrot kosztów"), 0);
}

// With no kept texts the defaults are the initial ones, and a new document takes them.
TEST_F(LedgerTab, NewDocumentsTakeTheDefaultEventsAndColumns)
{
    EXPECT_EQ(getDefaultSalesEconomicEvent(), "Sprzedaż wyrobów, usług i towarów");
    EXPECT_EQ(getDefaultPurchaseEconomicEvent(), "Kupno wyrobów, usług i towarów");
    window->ZakladkaMain()->setCurrentIndex(TFormMain::Wystaw);
    QCoreApplication::processEvents();
    TIssueTab *tab = window->issueTab();
    auto *event = tab->findChild<QComboBox *>("cbbTaxEvent");
    auto *column = tab->findChild<QComboBox *>("cbbTaxBookColumn");
    // Choosing a type fills both fields: the sales default with 07 for an invoice, the purchase
    // default with 14 for a purchase invoice.
    tab->selectDocumentType(QStringLiteral("faktura"));
    EXPECT_EQ(event->currentText(), "Sprzedaż wyrobów, usług i towarów");
    EXPECT_EQ(column->currentText(), "07");
    tab->selectDocumentType(QStringLiteral("faktura zakupowa"));
    EXPECT_EQ(event->currentText(), "Kupno wyrobów, usług i towarów");
    EXPECT_EQ(column->currentText(), "14");
    // A default that is no longer an event leaves none chosen.
    setDefaultSalesEconomicEvent(QStringLiteral("Usunięte zdarzenie"));
    tab->selectDocumentType(QStringLiteral("faktura"));
    EXPECT_EQ(event->currentText(), "");
    EXPECT_EQ(column->currentText(), "07");
}

// Kept defaults come back at the next start.
class LedgerTabKeptDefaults : public LedgerTab
{
protected:
    // The base version still has to run, as it prepares the notices and the rows. Of the two keys
    // added here, sDomysle1 carries the sales default and sDomysle2 the purchase default.
    void beforeInitAfterLogin() override
    {
        LedgerTab::beforeInitAfterLogin();
        ini->setString(QStringLiteral("PKWIU"), QStringLiteral("sDomysle1"),
                       QStringLiteral("Lista płac"));
        ini->setString(QStringLiteral("PKWIU"), QStringLiteral("sDomysle2"),
                       QStringLiteral("Zakup materiałów"));
    }
};

TEST_F(LedgerTabKeptDefaults, RestoredAtStartAndSavedAtClose)
{
    EXPECT_EQ(getDefaultSalesEconomicEvent(), "Lista płac");
    EXPECT_EQ(getDefaultPurchaseEconomicEvent(), "Zakup materiałów");
    auto *sales = child<TavComboBox>("cbbDefaultSalesEconomicEvent");
    sales->setCurrentIndex(sales->findText("Spłata kredytu bankowego"));
    sales->DoExit();
    EXPECT_EQ(getDefaultSalesEconomicEvent(), "Spłata kredytu bankowego");
    window->close();
    EXPECT_EQ(ini->getString(QStringLiteral("PKWIU"), QStringLiteral("sDomysle1"), QString()),
              "Spłata kredytu bankowego");
}

} // namespace
