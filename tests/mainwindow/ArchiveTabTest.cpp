/*
 * Drives the archive page of the main window through its widgets and checks what the grid, the
 * database and the stored settings hold afterwards. The fixture seeds four invoices and offers
 * helpers that read the grid by field name, select documents by number and act on a modal window
 * from inside its own event loop. The window tests call enterArchive before they touch the filter
 * boxes, because the filter decides which rows the helpers can find. In this data ZAPLACONA = 1
 * means still to be paid and 0 means paid. One test without a window checks the Polish wording of
 * the search result.
 */
#include "MainWindowFixture.h"

#include <ArchiveListModel.h>
#include <Dataset.h>
#include <FilterData.h>
#include <Sorting.h>
#include <TDBGridTav.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <PdfText.h>
#include <TFormKasa.h>
#include <TFormReports.h>

#include <functional>

namespace {

// Invoices of February and March 2026 (today is 2026-03-15); K1 has the NIP 5260250274.
const char *const kInvoices[] = {
    "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, DATA_SP, DATA_PL, "
    "ZAPLACONA, RODZAJ, WALUTA, BRUTTO, NOTATKA) VALUES ('1/02/2026', 'V1', 'K1', '2026-02-03', "
    "'2026-02-03', '2026-02-10', 1, 0, 'zł', 100, 'zadzwonić; \"pilne\"')",
    "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, DATA_SP, DATA_PL, "
    "ZAPLACONA, RODZAJ, WALUTA, BRUTTO) VALUES ('2/02/2026', 'V1', 'K2', '2026-02-10', "
    "'2026-02-10', '2026-02-17', 0, 0, 'zł', 200)",
    "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, DATA_SP, DATA_PL, "
    "ZAPLACONA, RODZAJ, WALUTA, BRUTTO) VALUES ('10/02/2026', 'V1', 'K1', '2026-02-20', "
    "'2026-02-20', '2026-03-15', 1, 0, 'zł', 300)",
    "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, DATA_SP, DATA_PL, "
    "ZAPLACONA, RODZAJ, WALUTA, BRUTTO) VALUES ('1/03/2026', 'V1', 'K1', '2026-03-02', "
    "'2026-03-02', '2026-03-14', 1, 0, 'zł', 400)",
};

// The four invoices differ just enough to tell the filters apart: 2/02/2026 is the one that is
// paid and the one of K2, 1/03/2026 is the one outside February, and 10/02/2026 is due on the
// test's today. A further seeded row would change the expected lists of several tests.
class ArchiveTab : public MainWindowTest
{
protected:
    // The inserts leave POZOSTALO unset, so a test that needs an amount still owed has to write it
    // itself. An empty string from exec means success; otherwise the assertion prints the returned
    // text beside the statement.
    void beforeInitAfterLogin() override
    {
        // The statements hold UTF-8 text such as 'zł' and the note, so reading them as Latin-1
        // would store other characters than the tests expect.
        for (const char *sql : kInvoices)
            ASSERT_EQ(exec(QString::fromUtf8(sql)), QString()) << sql;
        // The first tick of the paid box shows a notice once; these tests have seen it.
        ini->setBool(QStringLiteral("Komunikaty"), QStringLiteral("PaidCheckKsefInfo"), false);
    }

    // The assertion in here ends only this helper, not the calling test; it pins the start of the
    // window tests to list 0, the one the seeded invoices appear in.
    void enterArchive()
    {
        window->ZakladkaMain()->setCurrentIndex(TFormMain::Archiwum);
        ASSERT_EQ(window->activeArchiveList(), 0);
    }

    // Asked anew on each use, because the active grid changes with the page of the archive.
    TDBGridTav *grid() const { return window->activeArchiveGrid(); }

    // The document numbers the grid shows, in order.
    QStringList shown(const char *keyColumn = "NR_FAKTURY") const
    {
        // The model may hand out its rows in portions, and rowCount counts only those already
        // loaded. Fetching until nothing is left makes the result the whole filtered list, and
        // lets callers use a position in it as a row number.
        QAbstractItemModel *model = grid()->model();
        while (model->canFetchMore(QModelIndex()))
            model->fetchMore(QModelIndex());
        // The column is looked up by field name, so the helper does not depend on the order of the
        // columns.
        const int column = grid()->fieldColumn(QString::fromLatin1(keyColumn));
        QStringList keys;
        for (int row = 0; row < model->rowCount(); ++row)
            keys << model->index(row, column).data(Qt::EditRole).toString().trimmed();
        return keys;
    }

    // Reads the current row, which Qt keeps apart from the selection: several rows can be selected
    // while one is current, and clearing the selection leaves the current row as it was.
    QString currentKey() const
    {
        return grid()->currentFieldText(QStringLiteral("NR_FAKTURY")).trimmed();
    }

    // Clicks only when the state differs, so calling it twice does not switch the box back. A real
    // click is used because setChecked does not emit clicked(), and a handler tied to that signal
    // would not run.
    void tick(const char *name, bool on)
    {
        auto *box = child<QAbstractButton>(name);
        if (box->isChecked() != on)
            box->click();
    }

    // Emits the header's signal directly, so the column need not be scrolled into view. A field
    // the grid lacks fails the assertion here, before a section of -1 could be reported as
    // clicked.
    void clickTitle(const char *field)
    {
        const int column = grid()->fieldColumn(QString::fromLatin1(field));
        ASSERT_GE(column, 0) << field;
        Q_EMIT grid()->horizontalHeader()->sectionClicked(column);
    }

    // Runs `act` on the modal window that opens next and notes its class; a window that
    // never opens leaves the class empty.
    void onNextModal(std::function<void(QWidget *)> act = {})
    {
        // Cleared first, so that a class noted for an earlier window cannot pass for the new one.
        modalClass.clear();
        // The action that opens the window blocks until it closes, so this must be called just
        // before it. The zero timer then fires inside the modal window's own event loop. The
        // function is captured by value because onNextModal has returned by that time.
        QTimer::singleShot(0, qApp, [this, act] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            modalClass = QString::fromLatin1(modal->metaObject()->className());
            if (act)
                act(modal);
            // If the action has already closed the window, for example by saving, there is nothing
            // to reject. If it is still open, it has to be closed here, or the call that opened it
            // would not return and the test would hang.
            if (modal->isVisible())
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->reject();
        });
    }

    // Needs at least one key, and each key must be in the filtered list, since a missing one gives
    // row -1. The first key also becomes the current document: {"1/02/2026", "10/02/2026"} selects
    // both and makes 1/02/2026 current.
    void selectKeys(const QStringList &keys)
    {
        const QStringList all = shown();
        QList<int> rows;
        for (const QString &key : keys)
            rows << int(all.indexOf(key));
        // Set before the selection, because moving the current index in a view can itself change
        // what is selected. The selectRows call then clears that and builds the wanted selection,
        // while the current row stays.
        grid()->setCurrentIndex(grid()->model()->index(rows.constFirst(), 0));
        selectRows(rows);
    }

    // Filled in while the window is open, so it is read after the call that opened the window has
    // returned.
    QString modalClass;

    // Select adds to what is there, so the old selection is cleared once and the rows then pile
    // up; ClearAndSelect in the loop would leave just the last one. The Rows flag widens column 0
    // to the whole row. The current index is not moved.
    void selectRows(const QList<int> &rows)
    {
        grid()->clearSelection();
        for (int row : rows)
            grid()->selectionModel()->select(grid()->model()->index(row, 0),
                                             QItemSelectionModel::Select
                                                 | QItemSelectionModel::Rows);
    }
};

// Follows one search from start to finish, each step narrowing or reordering the list of the step
// before. The order of the steps matters, as the filters add up and the state at the close is what
// gets stored.
TEST_F(ArchiveTab, ABookkeeperFindsLastMonthsUnpaidInvoicesOfACustomerByNip)
{
    enterArchive();
    tick("checkFiltruj0", true);
    // Entry 7 is the previous month: with today at 2026-03-15 it gives 1 to 28 February, which
    // leaves out 1/03/2026.
    child<QComboBox>("cbbOkres0")->setCurrentIndex(7);
    EXPECT_EQ(child<QDateEdit>("sortDateOd0")->date(), QDate(2026, 2, 1));
    EXPECT_EQ(child<QDateEdit>("sortDateDo0")->date(), QDate(2026, 2, 28));
    EXPECT_EQ(shown(), (QStringList{"10/02/2026", "2/02/2026", "1/02/2026"}));

    // Drops 2/02/2026, whose ZAPLACONA is 0; the other two February invoices hold 1.
    tick("checkNiezaplacone0", true);
    EXPECT_EQ(shown(), (QStringList{"10/02/2026", "1/02/2026"}));

    child<QRadioButton>("rbPurchaser")->click();
    // Typed with dashes while the customer's number is stored as plain digits, so the search has
    // to match regardless of them. Both remaining invoices belong to K1, so the list stays the
    // same.
    child<QLineEdit>("edtWantedInvoice")->setText(QStringLiteral("526-025-02-74"));
    window->gbSearchInvoicesClick();
    EXPECT_EQ(shown(), (QStringList{"10/02/2026", "1/02/2026"}));

    // The first click leaves the order as it stands and the second turns it round, so both are
    // needed to see that the title sorts.
    clickTitle("NR_FAKTURY");
    EXPECT_EQ(shown(), (QStringList{"10/02/2026", "1/02/2026"}));
    clickTitle("NR_FAKTURY");
    EXPECT_EQ(shown(), (QStringList{"1/02/2026", "10/02/2026"}));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();

    // A date picker turns the period to "Inne"; "from" after "to" moves "to" on.
    child<QDateEdit>("sortDateOd0")->setDate(QDate(2026, 3, 20));
    // Entry 0 is "Inne". "To" stood at 28 February, so a "from" of 20 March pushes it to the day
    // after, 21 March. No invoice was issued on those two days.
    EXPECT_EQ(child<QComboBox>("cbbOkres0")->currentIndex(), 0);
    EXPECT_EQ(child<QDateEdit>("sortDateDo0")->date(), QDate(2026, 3, 21));
    EXPECT_TRUE(shown().isEmpty());

    // What was chosen comes back at the next start, except the search and the dates.
    window->close();
    // A second filter object reads the same settings, so the checks see what closing the window
    // stored and not what the panel still holds in memory.
    ReleasePtr<FilterDataI> kept = createFilterData(ini.get());
    kept->load();
    EXPECT_TRUE(kept->isFilterOn());
    EXPECT_TRUE(kept->isUnpaidOnly());
    EXPECT_EQ(kept->getPeriod(), 5) << "\"Inne\" is never restored";
    EXPECT_TRUE(kept->getSearchText().isEmpty());
}

// Walks through the 13 pages and compares the controls each one offers with a table. A new page
// needs a row here at its tab position, and the loop bound has to grow with it.
TEST_F(ArchiveTab, PagesShowTheirOwnControlsAndLists)
{
    enterArchive();
    struct Page
    {
        // The list number is not the tab position: the second tab shows list 8 and the eleventh
        // list 11.
        int list;
        const char *key;
        // Notes and vouchers are output one by one: no merged PDF there.
        bool paid, finalOnly, filter, payment, parties, merge;
    };
    // The position in this array is the tab index. The key differs by kind of document:
    // corrections are found by NR_F_KORYG, notes by NR_NOTY and vouchers by ID.
    const Page pages[] = {
        {0, "NR_FAKTURY", true, false, true, true, true, true},
        {8, "NR_FAKTURY", true, false, true, true, true, true},
        {1, "NR_FAKTURY", true, false, true, true, true, true},
        {2, "NR_FAKTURY", true, false, true, true, true, true},
        {3, "NR_FAKTURY", true, false, true, true, true, true},
        {4, "NR_F_KORYG", false, false, true, false, true, true},
        {10, "NR_FAKTURY", true, true, true, true, true, true},
        {5, "NR_FAKTURY", true, true, true, true, true, true},
        {6, "NR_FAKTURY", true, false, true, true, true, true},
        {12, "NR_NOTY", false, false, false, true, true, false},
        {11, "ID", false, false, true, false, false, false},
        {7, "NR_FAKTURY", true, false, true, true, true, true},
        {9, "NR_F_KORYG", false, false, true, false, true, true},
    };
    QTabWidget *tabs = window->ZakladkiArchiwum();
    for (int page = 0; page < 13; ++page) {
        SCOPED_TRACE(page);
        // A page can be hidden while it has no documents, as the voucher page is, so it is made
        // visible before it is chosen.
        tabs->setTabVisible(page, true);
        tabs->setCurrentIndex(page);
        // Called by hand because setCurrentIndex emits nothing when the page is already current,
        // which is the case for page 0 at the start.
        window->ZakladkiArchiwumChange();
        const Page &p = pages[page];
        EXPECT_EQ(window->activeArchiveList(), p.list);
        EXPECT_EQ(window->activeArchiveKeyColumn(), QString::fromLatin1(p.key));
        EXPECT_EQ(window->activeArchiveGrid(), window->archiveGrid(page));
        // isHidden tells whether the widget itself was hidden, whatever its parents do. isVisible
        // would also depend on the window and the page around it being shown.
        EXPECT_EQ(!child<QWidget>("checkZaplacona0")->isHidden(), p.paid);
        EXPECT_EQ(!child<QWidget>("checkAdvanceInvoiceLast")->isHidden(), p.finalOnly);
        EXPECT_EQ(!child<QWidget>("gbFiltruj0")->isHidden(), p.filter);
        EXPECT_EQ(!child<QWidget>("gbSearchInvoices")->isHidden(), p.filter);
        EXPECT_EQ(!child<QWidget>("checkNiezaplacone0")->isHidden(), p.payment);
        EXPECT_EQ(!child<QWidget>("checkDataSprzedazy0")->isHidden(), p.payment);
        EXPECT_EQ(!child<QWidget>("cbbNabywca0")->isHidden(), p.parties);
        EXPECT_EQ(!child<QWidget>("rbItem")->isHidden(), p.parties);
        EXPECT_FALSE(child<QWidget>("btnPDFArchiveDocument")->isHidden());
        EXPECT_EQ(!child<QWidget>("cbMergePDFs")->isHidden(), p.merge);
        EXPECT_EQ(!child<QWidget>("lblKpRemaining")->isHidden() && page != 0, false);
        // A person looks at the pages: with a folder named, each page is saved as a picture.
        const QString shots = qEnvironmentVariable("GARVANTO_SCREENSHOT_DIR");
        // Without the variable the text is empty and no picture is made. The pending events are
        // processed first so that the new size takes effect before the grab.
        if (!shots.isEmpty()) {
            window->resize(1280, 800);
            QApplication::processEvents();
            window->grab().save(QStringLiteral("%1/archive-page-%2.png").arg(shots).arg(page));
        }
    }
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
}

// The colours depend on the due date against today, 2026-03-15: the 15th itself is not yet late,
// the 14th is. A paid invoice gets no colour although its date, 17 February, has long passed.
TEST_F(ArchiveTab, RowsAreColouredByPaymentAndDueDate)
{
    enterArchive();
    tick("checkFiltruj0", false);
    auto *model = qobject_cast<ArchiveListModel *>(grid()->model());
    ASSERT_NE(model, nullptr);
    // Looks the row up by number on each call, so it does not rely on the sort order. A null brush
    // becomes an invalid QColor, which is how "no colour" is written in the table below.
    const auto colourOf = [&](const char *number) {
        const QStringList keys = shown();
        const int row = int(keys.indexOf(QString::fromLatin1(number)));
        const QVariant brush = model->index(row, 0).data(Qt::ForegroundRole);
        return brush.isNull() ? QColor() : brush.value<QBrush>().color();
    };
    struct Case
    {
        const char *number;
        QColor colour;
    };
    const Case cases[] = {
        {"10/02/2026", Qt::darkGreen}, // unpaid, due today
        {"1/03/2026", Qt::red},        // unpaid, due yesterday
        {"2/02/2026", QColor()},       // paid
    };
    for (const Case &c : cases)
        EXPECT_EQ(colourOf(c.number), c.colour) << c.number;
    // The note column shows the icon of a row with a note.
    const int noteRow = int(shown().indexOf(QStringLiteral("1/02/2026")));
    EXPECT_FALSE(model->index(noteRow, model->noteColumn()).data(Qt::DecorationRole).isNull());
    EXPECT_TRUE(model->headerData(model->noteColumn(), Qt::Horizontal).toString().isEmpty());

    // "koloruj dokumenty w archiwum" switched off.
    if (auto *box = window->findChild<QAbstractButton *>(QStringLiteral("checkKolorujFaktury")))
        box->setChecked(false);
    // Set on the filter data directly, so the check does not depend on the box being found. The
    // list is not refreshed in between: the model has to give up the colour on the next read.
    window->sorting()->getFilterData()->setColouring(false);
    EXPECT_EQ(colourOf("1/03/2026"), QColor());
}

// Three parts that build on each other: refresh keeps the current document, the paid box writes to
// the selected rows, and refresh copes with the current document leaving the list. The last part
// relies on the payments marked in the second.
TEST_F(ArchiveTab, RefreshStaysOnTheDocumentAndThePaidBoxMarksTheSelection)
{
    enterArchive();
    tick("checkFiltruj0", false);
    const QStringList keys = shown();
    const int row = int(keys.indexOf(QStringLiteral("2/02/2026")));
    grid()->setCurrentIndex(grid()->model()->index(row, 0));
    ASSERT_EQ(currentKey(), QStringLiteral("2/02/2026"));
    // Written past the window, so the grid learns of it only through the refresh. The newer
    // invoice goes above 2/02/2026 and moves it down a row, so restoring the old row number
    // instead of the document would land on its neighbour.
    ASSERT_EQ(exec(QStringLiteral("INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, "
                                  "ID_KONTRAHENTA, DATA_WYST, ZAPLACONA, RODZAJ) VALUES "
                                  "('2/03/2026', 'V1', 'K1', '2026-03-10', 1, 0)")),
              QString());
    child<QAbstractButton>("btnFakturyPRefresh")->click();
    EXPECT_EQ(shown().size(), 5);
    EXPECT_EQ(currentKey(), QStringLiteral("2/02/2026"));
    EXPECT_TRUE(child<QAbstractButton>("checkZaplacona0")->isChecked()) << "2/02/2026 is paid";

    // Two unpaid invoices marked paid at once.
    selectRows({int(shown().indexOf(QStringLiteral("1/03/2026"))),
                int(shown().indexOf(QStringLiteral("10/02/2026")))});
    auto *paid = child<QAbstractButton>("checkZaplacona0");
    // Clearing the box first makes the click end in the ticked state, whatever the box showed for
    // this selection. setChecked does not emit clicked(), so that preparation alone is not a click
    // of the user.
    paid->setChecked(false);
    paid->click();
    // Here 0 is paid: both selected invoices change from 1 to 0, while 1/02/2026, which was not
    // selected, keeps its 1.
    EXPECT_EQ(rows(QStringLiteral("SELECT NR_FAKTURY, ZAPLACONA FROM FAKTURY WHERE NR_FAKTURY IN "
                                  "('1/03/2026', '10/02/2026', '1/02/2026') ORDER BY DATA_WYST")),
              (QStringList{"1/02/2026|1", "10/02/2026|0", "1/03/2026|0"}));

    // A document that no longer matches leaves the list on its first row, without a message.
    tick("checkFiltruj0", true);
    // This period takes in 10 and 12 March but not 3 February, so the unpaid 1/02/2026 is out. The
    // invoice 1/03/2026 was just marked paid, which leaves 2/03/2026 alone.
    child<QComboBox>("cbbOkres0")->setCurrentIndex(3);
    tick("checkNiezaplacone0", true);
    ASSERT_EQ(shown(), QStringList{"2/03/2026"});
    ASSERT_EQ(exec(QStringLiteral("INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, "
                                  "ID_KONTRAHENTA, DATA_WYST, ZAPLACONA, RODZAJ) VALUES "
                                  "('3/03/2026', 'V1', 'K1', '2026-03-12', 1, 0)")),
              QString());
    // The current document is paid behind the window's back and no longer fits the unpaid filter,
    // while 3/03/2026 now does. After the refresh there is no old row to return to, so the first
    // one becomes current.
    ASSERT_EQ(exec(QStringLiteral("UPDATE FAKTURY SET ZAPLACONA = 0 WHERE NR_FAKTURY = "
                                  "'2/03/2026'")),
              QString());
    messages.clear();
    child<QAbstractButton>("btnFakturyPRefresh")->click();
    EXPECT_EQ(shown(), QStringList{"3/03/2026"});
    EXPECT_EQ(currentKey(), QStringLiteral("3/03/2026"));
    EXPECT_TRUE(messages.texts().isEmpty());
}

// Checks first what happens without a selection, then which window each action opens for
// 1/02/2026, and last that opening and rejecting them left the invoice unpaid.
TEST_F(ArchiveTab, SideDocumentsOpenForTheSelectedInvoice)
{
    enterArchive();
    tick("checkFiltruj0", false);
    for (const char *name : {"btnKasa", "btnWezwanie", "btnNotaKsiegowa", "btnNotaKorygujaca"})
        EXPECT_FALSE(child<QWidget>(name)->isHidden()) << name;
    EXPECT_TRUE(child<QWidget>("btnWezwanieZaliczkowe")->isHidden());

    // Without a selection the demand and the correcting note say so.
    grid()->clearSelection();
    for (const char *name : {"btnWezwanie", "btnNotaKorygujaca"}) {
        messages.clear();
        child<QAbstractButton>(name)->click();
        EXPECT_EQ(messages.texts(), QStringList{"Dokument nie został wybrany."}) << name;
    }

    // Pairs each action with the class name of the modal window it must open. Some go through a
    // button of the page and others call the window's handler directly.
    const struct
    {
        std::function<void()> action;
        const char *window;
    } opens[] = {
        {[this] { child<QAbstractButton>("btnWezwanie")->click(); }, "TFormPaymentDemand"},
        {[this] { window->nowa1Click(); }, "TFormAccountingNote"},
        {[this] { window->archiwum3Click(); }, "TFormAccountingNoteArchive"},
        {[this] { child<QAbstractButton>("btnNotaKorygujaca")->click(); },
         "TFormCorrectingNote"},
        {[this] { child<QAbstractButton>("btnKasa")->click(); }, "TFormKasa"},
    };
    for (const auto &open : opens) {
        // Selected again for each action, so that none depends on what the previous window left
        // behind.
        selectKeys({QStringLiteral("1/02/2026")});
        messages.clear();
        // Without a function the helper notes the class and rejects the window, so nothing is
        // entered or saved.
        onNextModal();
        open.action();
        EXPECT_EQ(modalClass, QString::fromLatin1(open.window))
            << messages.texts().join(u'|').toStdString();
    }
    // Closed without a voucher: nothing is marked paid.
    EXPECT_EQ(scalar(QStringLiteral("SELECT ZAPLACONA FROM FAKTURY WHERE NR_FAKTURY = "
                                    "'1/02/2026'")),
              QStringLiteral("1"));
}

// Selects two unpaid invoices but pays one: the first key is the current document, and the voucher
// belongs to it. The second shows that the selection as a whole is not marked.
TEST_F(ArchiveTab, ACashVoucherMarksPaidOnlyTheInvoiceItPays)
{
    // The whole gross value becomes the amount left to pay, before the archive is opened.
    // 1/02/2026 then owes 100, so the payment of 100,00 below settles it completely.
    ASSERT_EQ(exec(QStringLiteral("UPDATE FAKTURY SET POZOSTALO = BRUTTO")), QString());
    enterArchive();
    tick("checkFiltruj0", false);
    EXPECT_FALSE(window->ZakladkiArchiwum()->isTabVisible(10)) << "no voucher yet";
    selectKeys({QStringLiteral("1/02/2026"), QStringLiteral("10/02/2026")});
    onNextModal([](QWidget *modal) {
        auto *form = qobject_cast<TFormKasa *>(modal);
        ASSERT_NE(form, nullptr);
        form->findChild<QLineEdit *>(QStringLiteral("edtWplata0"))->setText(QStringLiteral("100,00"));
        form->btnZapiszClick();
    });
    child<QAbstractButton>("btnKasa")->click();
    EXPECT_EQ(modalClass, QStringLiteral("TFormKasa"));
    EXPECT_EQ(rows(QStringLiteral("SELECT NR_FAKTURY, ZAPLACONA FROM FAKTURY WHERE NR_FAKTURY IN "
                                  "('1/02/2026', '10/02/2026') ORDER BY DATA_WYST")),
              (QStringList{"1/02/2026|0", "10/02/2026|1"}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM KP WHERE FAKTURA = '1/02/2026'")),
              QStringLiteral("1"));
    // The voucher page was hidden while there was no voucher, and the first one saved brings it up
    // without a restart.
    EXPECT_TRUE(window->ZakladkiArchiwum()->isTabVisible(10));
    EXPECT_EQ(currentKey(), QStringLiteral("1/02/2026"));
}

// "Połącz pliki PDF" writes the selected invoices as one file, in list order, one after the
// other; a bill among them refuses the batch before anything is written.
TEST_F(ArchiveTab, SelectedInvoicesAreMergedIntoOnePdf)
{
    TFormReports reports;
    reports.init(printSettings.get(), configuration.get(), nullptr);
    QTemporaryDir outFolder;
    QStringList proposed;
    // Stands in for the save dialog and records each proposal, so a single entry proves that the
    // merged batch asks for one file. The name is returned without an ending; the file is read
    // back below as scalone.pdf.
    reports.setSaveDialog([&](const QString &path) {
        proposed << path;
        return outFolder.filePath(QStringLiteral("scalone"));
    });
    enterArchive();
    tick("checkFiltruj0", false);
    selectRows({int(shown().indexOf(QStringLiteral("1/02/2026"))),
                int(shown().indexOf(QStringLiteral("2/02/2026")))});
    tick("cbMergePDFs", true);
    // Queued before the click, since the question is asked while the click is still being handled.
    messages.queueAnswer(mrYes);
    child<QAbstractButton>("btnPDFArchiveDocument")->click();
    ASSERT_EQ(proposed.size(), 1) << messages.texts().join(u'|').toStdString();
    EXPECT_TRUE(proposed.constFirst().contains(QStringLiteral("Veverad")))
        << proposed.constFirst().toStdString();
    const QString text = pdfText(outFolder.filePath(QStringLiteral("scalone.pdf")));
    const qsizetype first = text.indexOf(QStringLiteral("1/02/2026"));
    const qsizetype second = text.indexOf(QStringLiteral("2/02/2026"));
    EXPECT_GE(first, 0) << text.toStdString();
    EXPECT_GE(second, 0) << text.toStdString();
    // Pages are parted by a form feed, and the text may or may not end with one. "A\fB" counts 1 +
    // 1 and "A\fB\f" counts 2 + 0, so two pages give 2 either way.
    EXPECT_EQ(text.count(u'\f') + (text.endsWith(u'\f') ? 0 : 1), 2) << "one page each";
}

// Exports February with the unpaid filter off, then moves to a month without invoices and checks
// the buttons and the export on the empty list.
TEST_F(ArchiveTab, EmptyPagesAndExportsOfTheFilteredList)
{
    enterArchive();
    tick("checkFiltruj0", true);
    child<QComboBox>("cbbOkres0")->setCurrentIndex(7);
    const QString file = folder.path() + QStringLiteral("/eksport.csv");
    ASSERT_TRUE(grid()->ExportToCSVVisibleColumns(file));
    QFile csv(file);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // The file ends its lines with CR LF, so the split leaves an empty last piece, which is
    // skipped to keep the count at one header plus three invoices.
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(QStringLiteral("\r\n"),
                                                                      Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << "a header and the three February invoices, not the selection";
    // A note holding the separator and quotes is one quoted field.
    const int note = grid()->fieldColumn(QStringLiteral("NOTATKA"));
    if (note >= 0 && !grid()->isColumnHidden(note)) {
        EXPECT_TRUE(lines.at(3).contains(QStringLiteral("\"zadzwonić; \"\"pilne\"\"\";")))
            << lines.at(3).toStdString();
    }

    // A month without documents: there is nothing to show, print or save, so the actions
    // cannot be pressed.
    child<QComboBox>("cbbOkres0")->setCurrentIndex(10);
    // Picking a date switches the period to "Inne", so these two dates decide. "From" is set
    // first: should it pass "to", "to" moves on, and the next line gives it its final value
    // anyway.
    child<QDateEdit>("sortDateOd0")->setDate(QDate(2025, 1, 1));
    child<QDateEdit>("sortDateDo0")->setDate(QDate(2025, 1, 31));
    ASSERT_TRUE(shown().isEmpty());
    for (const char *button : {"btnShowArchiveDocument", "btnPrintArchiveDocument",
                               "btnPDFArchiveDocument"})
        EXPECT_FALSE(child<QAbstractButton>(button)->isEnabled()) << button;
    // An empty list is still a successful export, not an error.
    ASSERT_TRUE(grid()->ExportToCSVVisibleColumns(file));
}

// A kept filter state naming a period, an issuer and a currency the panel no longer has.
class ArchiveTabKeptState : public ArchiveTab
{
protected:
    // The base version runs first for its invoices and the notice setting. The filter state is
    // then written straight into the settings, as if an earlier session had left it there.
    void beforeInitAfterLogin() override
    {
        ArchiveTab::beforeInitAfterLogin();
        const QString section = QStringLiteral("Filtruj_0");
        ini->setInt(section, QStringLiteral("okres"), 11);
        ini->setString(section, QStringLiteral("sprzedawca"), QStringLiteral("GONE"));
        ini->setString(section, QStringLiteral("waluta"), QStringLiteral("XYZ"));
        ini->setBool(section, QStringLiteral("checkFiltruj"), true);
        ini->setBool(section, QStringLiteral("checkNiezaplacone"), true);
    }
};

// Period 11 falls back to entry 5, the whole year 2026, and the unknown issuer and currency leave
// their filters empty. The unpaid box is still valid and stays ticked, so 2/02/2026, which is
// paid, is the one invoice missing.
TEST_F(ArchiveTabKeptState, WhatTheListsNoLongerHoldFiltersNothing)
{
    enterArchive();
    EXPECT_EQ(child<QComboBox>("cbbOkres0")->currentIndex(), 5);
    EXPECT_EQ(child<QDateEdit>("sortDateOd0")->date(), QDate(2026, 1, 1));
    EXPECT_EQ(child<QDateEdit>("sortDateDo0")->date(), QDate(2026, 12, 31));
    EXPECT_TRUE(child<QComboBox>("cbbSprzedawca0")->currentText().isEmpty());
    EXPECT_TRUE(child<QAbstractButton>("checkNiezaplacone0")->isChecked());
    EXPECT_EQ(shown(), (QStringList{"1/03/2026", "10/02/2026", "1/02/2026"}));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
}

// One record takes "rekord". Counts ending in 2 to 4 take "rekordy", unless the last two digits
// are 12 to 14; the rest take "rekordów". So 22 gives "rekordy", while 112 ends in 12 and gives
// "rekordów". The rows above 100 show that the last two digits decide, not the whole number.
TEST(FoundRecordsText, CountsTakeThePolishPlural)
{
    const std::pair<int, const char *> cases[] = {
        {0, "Brak rekordów z szukanym hasłem: \"ol\""},
        {1, "Znaleziono 1 rekord"},
        {3, "Znaleziono 3 rekordy"},
        {5, "Znaleziono 5 rekordów"},
        {12, "Znaleziono 12 rekordów"},
        {14, "Znaleziono 14 rekordów"},
        {22, "Znaleziono 22 rekordy"},
        {34, "Znaleziono 34 rekordy"},
        {111, "Znaleziono 111 rekordów"},
        {112, "Znaleziono 112 rekordów"},
        {1002, "Znaleziono 1002 rekordy"},
    };
    for (const auto &[count, text] : cases)
        EXPECT_EQ(TFormMain::foundRecordsText(count, QStringLiteral("ol")), QString::fromUtf8(text))
            << count;
    // Without a search text there is nothing to report, even when the count is not zero.
    EXPECT_TRUE(TFormMain::foundRecordsText(7, QString()).isEmpty());
}

// "Kasa / KP" asks for what is owed after the corrections and shows the value after them.
// 5/03/2026: 100,00 net at 23 % = 123,00 gross, paid in cash at issue (nothing left), then
// corrected up by 50,00 net + 11,50 VAT = 61,50: its value is 123,00 + 61,50 = 184,50 and
// 61,50 is owed, so saving a voucher asks nothing. 2/02/2026 is marked paid with nothing
// owed: saving a voucher for it asks first.
TEST_F(ArchiveTab, TheCashWindowTakesTheOwedAmountAndTheValueAfterCorrections)
{
    // Neighbouring literals join into one, so this list holds two statements: the invoice and the
    // correction that refers to it.
    for (const char *sql :
         {"INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, DATA_SP, "
          "DATA_PL, ZAPLACONA, RODZAJ, WALUTA, KURS, NETTO, WARTOSCVAT, BRUTTO, WPLACONO, "
          "POZOSTALO, WPLACONO_KP, FORMA_PL) VALUES ('5/03/2026', 'V1', 'K1', '2026-03-02', "
          "'2026-03-02', '2026-03-02', 1, 0, 'zł', 1, 100, 23, 123, 123, 0, 0, "
          "'zapłacono gotówką')",
          "INSERT INTO FAKTURY_KORYG (NR_F_KORYG, NR_FAKTURY, DATA_WYST, NETTO, WARTOSCVAT, "
          "BRUTTO, RODZAJ_KOR) VALUES ('KOR/5/03/2026', '5/03/2026', '2026-03-05', 50, 11.50, "
          "61.50, 'F')"})
        ASSERT_EQ(exec(QString::fromUtf8(sql)), QString()) << sql;
    enterArchive();
    tick("checkFiltruj0", false);

    // "stored" is the number of vouchers afterwards. For 2/02/2026 the window asks a question, no
    // answer is queued for it, and no voucher is written.
    const struct
    {
        const char *number;
        const char *value;
        const char *owed;
        int questions;
        const char *stored;
    } cases[] = {{"5/03/2026", "184,50", "61,50", 0, "1"}, {"2/02/2026", "200,00", "0,00", 1, "0"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        selectKeys({QString::fromLatin1(c.number)});
        messages.clear();
        QString value, owed, copied;
        // Capturing by reference works because the function runs during the click on btnKasa
        // below, while these locals still exist.
        onNextModal([&](QWidget *modal) {
            auto *form = qobject_cast<TFormKasa *>(modal);
            ASSERT_NE(form, nullptr);
            value = form->findChild<QLineEdit *>(QStringLiteral("edtCalkowitaWartoscFaktury"))->text();
            owed = form->findChild<QLineEdit *>(QStringLiteral("edtKwotaDoZaplaty"))->text();
            auto *copy = form->findChild<QAbstractButton *>(QStringLiteral("btnCalkowitaWartoscFaktury"));
            // A simulated mouse click does nothing on a hidden or disabled button, so this is
            // checked first; otherwise the test would fail later for a less obvious reason.
            ASSERT_TRUE(copy->isVisible() && copy->isEnabled());
            QTest::mouseClick(copy, Qt::LeftButton);
            auto *paid = form->findChild<QLineEdit *>(QStringLiteral("edtWplata0"));
            copied = paid->text();
            // The copy button has put the full value, 184,50, into the payment. It is replaced by
            // the amount owed, 61,50, because that is the payment whose effect is checked.
            paid->setText(owed);
            auto *save = form->findChild<QAbstractButton *>(QStringLiteral("btnZapisz"));
            ASSERT_TRUE(save->isVisible() && save->isEnabled());
            QTest::mouseClick(save, Qt::LeftButton);
        });
        child<QAbstractButton>("btnKasa")->click();
        EXPECT_EQ(modalClass, QStringLiteral("TFormKasa"));
        EXPECT_EQ(value, QString::fromLatin1(c.value));
        EXPECT_EQ(owed, QString::fromLatin1(c.owed));
        EXPECT_EQ(copied, QString::fromLatin1(c.value));
        ASSERT_EQ(messages.questions().size(), c.questions);
        if (c.questions)
            EXPECT_TRUE(messages.questions().first().text.startsWith(
                QStringLiteral("Dokument powiązany z wpłatą KP jest już zapłacony.")));
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM KP WHERE FAKTURA = '%1'")
                             .arg(QString::fromLatin1(c.number))),
                  QString::fromLatin1(c.stored));
    }
    // The voucher of 61,50 pays what the correction added.
    EXPECT_EQ(scalar(QStringLiteral("SELECT ZAPLACONA || '|' || CAST(WPLACONO_KP AS "
                                    "NUMERIC(18,2)) FROM FAKTURY WHERE NR_FAKTURY = '5/03/2026'")),
              QStringLiteral("0|61.50"));
}

// The paid box of the list keeps what a mark set by hand covers: all that was owed when it
// was ticked (1/03/2026: 400,00 gross, nothing paid), nothing once it is taken back.
TEST_F(ArchiveTab, APaidMarkTickedInTheListKeepsWhatItCovers)
{
    enterArchive();
    tick("checkFiltruj0", false);
    selectKeys({QStringLiteral("1/03/2026")});
    auto *paid = child<QAbstractButton>("checkZaplacona0");
    ASSERT_TRUE(paid->isVisible() && paid->isEnabled());
    ASSERT_FALSE(paid->isChecked());
    // Joining with NULL gives NULL in SQL, which would hide the first column too, so a missing
    // amount is turned into the word 'NULL'.
    const QString stored = QStringLiteral(
        "SELECT ZAPLACONA || '|' || COALESCE(CAST(ZAPLACONA_KWOTA AS NUMERIC(18,2)), 'NULL') "
        "FROM FAKTURY WHERE NR_FAKTURY = '1/03/2026'");
    paid->click();
    EXPECT_EQ(scalar(stored), QStringLiteral("0|400.00"));
    paid->click();
    EXPECT_EQ(scalar(stored), QStringLiteral("1|NULL"));
}

} // namespace
