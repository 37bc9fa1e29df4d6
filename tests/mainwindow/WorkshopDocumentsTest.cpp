/*
 * Drives a real main window with simulated clicks and checks what then appears on the screen, in
 * the database and in a test mail server. A shared fixture prepares one issuer, V1, and two
 * customers, K1 and K2, and derived fixtures add the documents or settings their tests need. Tests
 * follow one pattern: show a page, select rows by key, register a handler for the modal dialog,
 * then click the button that opens it. The handler must be registered first, because the click
 * returns only after the dialog has closed. Results are read afterwards from widgets, SQL queries
 * and the collected messages.
 */
#include "MainWindowFixture.h"
#include "ModalAnswer.h"

#include <FakeSmtpServer.h>

#include <IssueItemsPanel.h>
#include <MailService.h>
#include <TDBGridTav.h>
#include <InformationWindows.h>
#include <TFormMailServiceConfig.h>
#include <TFormReports.h>
#include <TIssueTab.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Saves a picture of the widget when GARVANTO_SCREENSHOT_DIR names a folder.
void shoot(QWidget *widget, const char *file)
{
    // An unset variable reads as an empty string, so an ordinary run writes no pictures.
    const QString target = qEnvironmentVariable("GARVANTO_SCREENSHOT_DIR");
    if (target.isEmpty() || !widget)
        return;
    QDir().mkpath(target);
    // Delivers pending layout and show events first, so the picture has the widget's current
    // state.
    QApplication::processEvents();
    // The result of save() is ignored: a picture that cannot be written does not fail a test.
    widget->grab().save(QDir(target).filePath(QString::fromLatin1(file)));
}

// A control a person can use: shown on screen and enabled.
::testing::AssertionResult usable(QWidget *widget)
{
    // The null check comes first because the later checks and their messages dereference the
    // widget.
    if (!widget)
        return ::testing::AssertionFailure() << "no such control";
    // isVisible() is also false when a parent is hidden, so a control on a tab page that is not in
    // front counts as not shown.
    if (!widget->isVisible())
        return ::testing::AssertionFailure()
               << widget->objectName().toStdString() << " is not shown";
    if (!widget->isEnabled())
        return ::testing::AssertionFailure()
               << widget->objectName().toStdString() << " is disabled";
    return ::testing::AssertionSuccess();
}

// The workshop's main window at 1024 x 768 with the issuer's and customers' records as their
// editors store them.
class WorkshopWindow : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // A fatal assertion leaves only the function it stands in, so a failed or skipped base
        // SetUp() still returns here. Without this check the code below would use a window that
        // may not exist.
        if (IsSkipped() || HasFatalFailure())
            return;
        window->resize(1024, 768);
        QApplication::setActiveWindow(window.get());
        tab = window->findChild<TIssueTab *>();
        ASSERT_NE(tab, nullptr);
        reports = std::make_unique<TFormReports>();
        reports->init(printSettings.get(), configuration.get(), nullptr);
        // Drops what was collected during start-up, so a test that expects no messages judges only
        // its own actions.
        messages.clear();
    }

    // exec() returns an empty string on success, which the assertion compares against. The rows
    // V1, K1 and K2 must already exist: an UPDATE that matches no row is no SQL error and would
    // pass unnoticed here. The address given to K1 is the one the mail test later expects as
    // recipient.
    void beforeInitAfterLogin() override
    {
        for (const char *sql :
             {"UPDATE SPRZEDAWCY SET WIDOCZNY = 1, USUNIETY = 0, FIRMA = 'Auto-Serwis Zażółć', "
              "MIEJSCOWOSC = 'Kraków' WHERE IDENT = 'V1'",
              "UPDATE KONTRAHENCI SET WIDOCZNY = 1, USUNIETY = 0, FIRMA = 'Nowak S.A.', "
              "EMAIL2 = 'nowak@klient.pl' WHERE IDENT = 'K1'",
              "UPDATE KONTRAHENCI SET WIDOCZNY = 1, USUNIETY = 0, FIRMA = 'Kowalski' WHERE "
              "IDENT = 'K2'"})
            ASSERT_EQ(exec(QString::fromUtf8(sql)), QString()) << sql;
        ini->setBool(QStringLiteral("Komunikaty"), QStringLiteral("PaidCheckKsefInfo"), false);
        for (const char *key : {"NewInvoiceDomestic", "NewInvoiceOrder"})
            ini->setBool(QStringLiteral("Komunikaty"), QString::fromLatin1(key), false);
    }

    // Checking first turns a hidden or disabled button into a clear failure. The assertion ends
    // only this helper, not the calling test, so callers still have to check the effect of the
    // click, for instance through their answered flag.
    void click(QWidget *button)
    {
        ASSERT_TRUE(usable(button));
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void click(const char *name) { click(child<QAbstractButton>(name)); }

    // The main tab is switched before the inner one, so the archive page is really on screen when
    // its grid is looked up. QTabWidget ignores an index out of range; the final comparison
    // catches that.
    void showArchivePage(int page)
    {
        window->ZakladkaMain()->setCurrentIndex(TFormMain::Archiwum);
        window->ZakladkiArchiwum()->setCurrentIndex(page);
        QApplication::processEvents();
        ASSERT_EQ(window->ZakladkiArchiwum()->currentIndex(), page);
    }

    // Selects the rows of the shown page's grid holding the keys, as Ctrl+clicks do.
    void selectKeys(const char *keyColumn, const QStringList &keys)
    {
        // The grid depends on the page in front, so showArchivePage() has to run before this.
        TDBGridTav *grid = window->activeArchiveGrid();
        ASSERT_TRUE(usable(grid));
        QAbstractItemModel *model = grid->model();
        // A model may load its rows in batches, and rowCount() covers only the loaded ones.
        // Fetching until nothing is left keeps a key further down from being reported as missing.
        while (model->canFetchMore(QModelIndex()))
            model->fetchMore(QModelIndex());
        const int column = grid->fieldColumn(QString::fromLatin1(keyColumn));
        ASSERT_GE(column, 0) << keyColumn;
        grid->clearSelection();
        bool first = true;
        for (const QString &key : keys) {
            int found = -1;
            // Stops at the first match. The cell text is trimmed, so padding around a stored value
            // does not hide it, while the key passed in must come without padding.
            for (int row = 0; row < model->rowCount() && found < 0; ++row)
                if (model->index(row, column).data(Qt::EditRole).toString().trimmed() == key)
                    found = row;
            ASSERT_GE(found, 0) << key.toStdString();
            // Only the first key moves the current index, since setCurrentIndex() can itself
            // replace the selection. Doing it for each key could drop the rows already picked.
            // With the keys of K1 and K2, K1 stays current and both rows end up selected.
            if (first)
                grid->setCurrentIndex(model->index(found, 0));
            first = false;
            // Select without Clear adds the whole row to those chosen in earlier rounds.
            grid->selectionModel()->select(model->index(found, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    // Found among the window's children and owned by it, so it must not be deleted here.
    TIssueTab *tab = nullptr;
    std::unique_ptr<TFormReports> reports;
};

// ---- the issue tab -------------------------------------------------------------------

// A new user with no issuer yet adds the first one on the issuers tab: the issue tab then
// shows its place of issue and a number of its scheme, as after editing an issuer.
class FirstIssuer : public WorkshopWindow
{
protected:
    void beforeInitAfterLogin() override
    {
        // The base step still runs for its settings; the DELETE after it removes every issuer, V1
        // included, so tests of this class cannot refer to V1.
        WorkshopWindow::beforeInitAfterLogin();
        ASSERT_EQ(exec(QStringLiteral("DELETE FROM SPRZEDAWCY")), QString());
        // The one-time notice of the issuer editor's first save has been read.
        ini->setBool(QStringLiteral("Komunikaty"), announcementKey(2), false);
    }
};

TEST_F(FirstIssuer, TheIssuerAddedFirstIsLoadedIntoTheIssueTab)
{
    // The empty box proves the starting state; otherwise the later check could pass on an issuer
    // that was there before.
    EXPECT_EQ(child<QComboBox>("cbbSetVendor")->currentText(), QString());
    window->ZakladkaMain()->setCurrentIndex(TFormMain::Sprzedawcy);
    bool answered = false;
    whenModalShown(
        "TFormVendor",
        [](QWidget *dialog) {
            dialog->findChild<QLineEdit *>(QStringLiteral("edtIdent"))
                ->setText(QStringLiteral("Warsztat"));
            dialog->findChild<QPlainTextEdit *>(QStringLiteral("edtCompany"))
                ->setPlainText(QStringLiteral("Auto-Serwis Zażółć"));
            dialog->findChild<QComboBox *>(QStringLiteral("cbbPlace"))
                ->setEditText(QStringLiteral("Kraków"));
            // findText() gives -1 when there is no such entry, and setCurrentIndex(-1) would leave
            // no scheme chosen. The document number checked at the end depends on this choice.
            auto *scheme = dialog->findChild<QComboBox *>(QStringLiteral("cbbNumerationId"));
            scheme->setCurrentIndex(scheme->findText(QStringLiteral("standard")));
            // Comes last in the handler: it submits the filled form, and the outer click cannot
            // return until the dialog is closed.
            QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("btnOK")),
                              Qt::LeftButton);
        },
        &answered);
    click("pnDodajSprzedawce");
    ASSERT_TRUE(answered);
    // Checks the stored row before the issue tab, so a failed save is told apart from a tab that
    // was not refreshed.
    ASSERT_EQ(scalar(QStringLiteral("SELECT IDENT FROM SPRZEDAWCY")), QStringLiteral("Warsztat"));

    window->ZakladkaMain()->setCurrentIndex(TFormMain::Wystaw);
    EXPECT_EQ(child<QComboBox>("cbbSetVendor")->currentText(), QStringLiteral("Warsztat"));
    EXPECT_EQ(child<QLineEdit>("edtSetPlaceOfIssue")->text(), QStringLiteral("Kraków"));
    // The first number in March 2026. The text is a literal, so it holds only while the date used
    // by the issue tab lies in that month.
    EXPECT_EQ(child<QLineEdit>("edtSetDocumentNr")->text(), QStringLiteral("1/03/2026"));
    shoot(window.get(), "first-issuer-issue-tab.png");
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
}

// A service order names the customer's car; the car's order history then lists it.
TEST_F(WorkshopWindow, AServiceOrderNamesTheCarAndEntersItsHistory)
{
    // One car for each customer: KR 9000 of K2 is there so that a list not filtered by customer
    // would show up as wrong.
    ASSERT_EQ(exec(QStringLiteral("INSERT INTO SAMOCHODY (NR_REJ, ID_KONTRAHENTA, MARKA) VALUES "
                                  "('KR 4711', 'K1', 'Škoda Octavia')")),
              QString());
    ASSERT_EQ(exec(QStringLiteral("INSERT INTO SAMOCHODY (NR_REJ, ID_KONTRAHENTA, MARKA) VALUES "
                                  "('KR 9000', 'K2', 'Fiat')")),
              QString());
    // The cars were inserted with the window already open, so the tab is reset before the parties
    // are chosen.
    tab->resetIssueParties();
    auto *car = child<QComboBox>("cbbRegistration");
    auto *carLabel = child<QLabel>("lblRegistration");
    // Shown on every kind of this product, usable on a service order only.
    EXPECT_TRUE(car->isVisible() && carLabel->isVisible());
    EXPECT_FALSE(car->isEnabled());

    tab->selectDocumentType(QStringLiteral("zlecenie"));
    tab->selectIssueVendor(QStringLiteral("V1"));
    tab->selectIssuePurchaser(QStringLiteral("K1"));
    ASSERT_TRUE(usable(car));
    ASSERT_TRUE(usable(carLabel));
    // The customer's cars only, after an empty entry.
    QStringList listed;
    for (int i = 0; i < car->count(); ++i)
        listed << car->itemText(i);
    // Compares the whole list, order included: the empty entry, then KR 4711. KR 9000 belongs to
    // K2 and must be absent.
    EXPECT_EQ(listed, (QStringList{QString(), QStringLiteral("KR 4711")}));
    car->setCurrentIndex(car->findText(QStringLiteral("KR 4711")));
    shoot(window.get(), "service-order-car.png");

    click("btnAddItem");
    QAbstractItemModel *items = tab->itemsPanel()->grid()->model();
    // The new item is expected in the last row. With no row at all this gives -1, which the
    // assertion below stops before it is used as an index.
    const int row = items->rowCount() - 1;
    ASSERT_GE(row, 0);
    // Writes through the model with the edit role, as a cell editor would. A missing column ends
    // only this lambda, so the test goes on with that field unfilled and the failure recorded.
    const auto type = [&](const char *field, const QString &text) {
        const int column = tab->itemsPanel()->grid()->fieldColumn(QString::fromLatin1(field));
        ASSERT_GE(column, 0) << field;
        EXPECT_TRUE(items->setData(items->index(row, column), text, Qt::EditRole)) << field;
    };
    type("NAZWA", QStringLiteral("Wymiana klocków"));
    type("ILOSC", QStringLiteral("1"));
    type("NETTO_JEDN", QStringLiteral("200"));
    type("VAT", QStringLiteral("23"));
    // Read before saving, so the later checks do not depend on what the field shows afterwards.
    const QString number = child<QLineEdit>("edtSetDocumentNr")->text();
    click("btnSave");
    // Columns are joined with a bar, and the one-element list also demands that exactly one order
    // exists. The car's registration is stored in SP_WYSYLKI.
    EXPECT_EQ(rows(QStringLiteral("SELECT NR_FAKTURY, ID_KONTRAHENTA, SP_WYSYLKI FROM ZLECENIA")),
              QStringList{number + QStringLiteral("|K1|KR 4711")})
        << messages.texts().join(u'|').toStdString();

    window->ZakladkaMain()->setCurrentIndex(TFormMain::Pojazdy);
    QApplication::processEvents();
    auto *vehicles = child<TDBGridTav>("dbgridVehicle");
    ASSERT_TRUE(usable(vehicles));
    QAbstractItemModel *listed2 = vehicles->model();
    const int registration = vehicles->fieldColumn(QStringLiteral("NR_REJ"));
    // Stays -1 when the car is not listed, which the assertion after the loop reports.
    int carRow = -1;
    for (int r = 0; r < listed2->rowCount(); ++r)
        if (listed2->index(r, registration).data().toString().trimmed() == QLatin1String("KR 4711"))
            carRow = r;
    ASSERT_GE(carRow, 0);
    // Selecting the car is what should fill the history grid below, so it has to come before the
    // row count is read.
    vehicles->selectRow(carRow);
    auto *history = child<TDBGridTav>("dbgridVehicleArchives");
    ASSERT_TRUE(usable(history));
    const int orderColumn = history->fieldColumn(QStringLiteral("NR_FAKTURY"));
    ASSERT_GE(orderColumn, 0);
    // Exactly one row: the order just saved, found again by the number noted before saving.
    ASSERT_EQ(history->model()->rowCount(), 1);
    EXPECT_EQ(history->model()->index(0, orderColumn).data().toString().trimmed(), number);
    shoot(window.get(), "service-order-car-history.png");

    // Loaded back for a correction, the order shows its car again.
    showArchivePage(1);
    // Page 1 is the page of ZLECENIA, where the order was saved.
    selectKeys("NR_FAKTURY", {number});
    // Loading brings the issue tab to the front. The car pointer from the start of the test is
    // used again, so the combo box must be the same object after loading.
    click("btnWczytajFakture");
    EXPECT_EQ(window->ZakladkaMain()->currentIndex(), int(TFormMain::Wystaw));
    EXPECT_EQ(car->currentText(), QStringLiteral("KR 4711"));
    EXPECT_TRUE(usable(car));
}

// ---- the documents tab ---------------------------------------------------------------

// One table of every documents page whose rows are addressed to a customer: two documents
// each, one per customer.
struct EnvelopePage
{
    // Index of the page in the archive's tab widget, as showArchivePage() takes it.
    int page;
    const char *table;
    // Column holding the document number. It differs by table: NR_F_KORYG for FAKTURY_KORYG,
    // NR_FAKTURY for the others.
    const char *key;
};
// The indexes have gaps at 4, 9 and 10, so the page is stored with each entry and cannot be taken
// from its position. Page 9 holds the correcting notes tested further below.
const EnvelopePage kEnvelopePages[] = {
    {0, "FAKTURY", "NR_FAKTURY"},       {1, "ZLECENIA", "NR_FAKTURY"},
    {2, "ZBIORCZE", "NR_FAKTURY"},      {3, "FAKTURY_PROFORMA", "NR_FAKTURY"},
    {5, "FAKTURY_KORYG", "NR_F_KORYG"}, {6, "INVOICE_ADVANCE", "NR_FAKTURY"},
    {7, "FAKTURY_ZAL", "NR_FAKTURY"},   {8, "FAKTURY_EXPO", "NR_FAKTURY"},
    {11, "FAKTURY_ZAGR", "NR_FAKTURY"},
};

// Fills the nine tables with two documents each, 18 in all, before the tests act. The page index
// at the start of each number keeps the numbers distinct across tables.
class DocumentPages : public WorkshopWindow
{
protected:
    void beforeInitAfterLogin() override
    {
        WorkshopWindow::beforeInitAfterLogin();
        for (const EnvelopePage &p : kEnvelopePages) {
            for (const char *customer : {"K1", "K2"}) {
                // The customer fills %4 in two places, the number and ID_KONTRAHENTA. For page 5
                // and K1 the row goes into FAKTURY_KORYG with NR_F_KORYG '5 K1/03/2026', issuer V1
                // and customer K1.
                const QString sql
                    = QStringLiteral("INSERT INTO %1 (%2, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                                     "DATA_WYST) VALUES ('%3 %4/03/2026', 'V1', '%4', "
                                     "'2026-03-02')")
                          .arg(QString::fromLatin1(p.table), QString::fromLatin1(p.key),
                               QString::number(p.page), QString::fromLatin1(customer));
                ASSERT_EQ(exec(sql), QString()) << sql.toStdString();
            }
        }
    }

    // Has to build the same text as the INSERT above, or selectKeys() finds no row: key(5, "K2")
    // gives "5 K2/03/2026".
    QString key(int page, const char *customer) const
    {
        return QStringLiteral("%1 %2/03/2026").arg(page).arg(QString::fromLatin1(customer));
    }
};

TEST_F(DocumentPages, EnvelopesArePrintedForTheRowsSelectedOnEachPage)
{
    for (const EnvelopePage &p : kEnvelopePages) {
        // Adds the table's name to failures inside the loop, which would otherwise not tell which
        // page went wrong.
        SCOPED_TRACE(p.table);
        showArchivePage(p.page);
        selectKeys(p.key, {key(p.page, "K1"), key(p.page, "K2")});
        QString info;
        bool answered = false;
        whenModalShown(
            "TFormEnvelopeF",
            [&](QWidget *dialog) {
                auto *label = dialog->findChild<QLabel *>(QStringLiteral("printedEnvelopesInfo"));
                // The text counts only when the label is visible; a missing or hidden label leaves
                // info empty and fails the comparison below.
                info = label && label->isVisible() ? label->text() : QString();
                if (p.page == 0)
                    shoot(dialog, "envelopes-two-documents.png");
            },
            &answered);
        click("btnMainKoperty");
        EXPECT_TRUE(answered);
        // Two selected rows, one for each customer, must give two envelopes.
        EXPECT_EQ(info, QStringLiteral("Liczba wybranych kopert: 2"));

        // One row: the dialog over that document's issuer and customer.
        selectKeys(p.key, {key(p.page, "K2")});
        // Starts empty for each page, so K2 can only come from the dialog opened for this row.
        QString receiver;
        whenModalShown(
            "TFormEnvelopeF",
            [&](QWidget *dialog) {
                receiver
                    = dialog->findChild<QComboBox *>(QStringLiteral("cbbOdbiorca"))->currentText();
            },
            &answered);
        click("btnMainKoperty");
        EXPECT_TRUE(answered);
        EXPECT_EQ(receiver, QStringLiteral("K2"));
    }
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
}

// A correcting note is corrected in its own editor, opened with "Popraw dokument".
class CorrectingNotes : public WorkshopWindow
{
protected:
    void beforeInitAfterLogin() override
    {
        // The base step comes first, as it prepares V1 and K1, which the invoice names. The
        // invoice is in turn inserted before the note that refers to it.
        WorkshopWindow::beforeInitAfterLogin();
        for (const char *sql :
             {"INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, "
              "DATA_SP, DATA_PL, ZAPLACONA, RODZAJ, WALUTA, BRUTTO) VALUES ('1/02/2026', 'V1', "
              "'K1', '2026-02-03', '2026-02-03', '2026-02-10', 1, 0, 'zł', 100)",
              "INSERT INTO FAKTURY_NOTY (NR_NOTY, NR_FAKTURY, DATA_WYST, TRESCPRZED, TRESCPO, "
              "TYP) VALUES ('1/03/2026', '1/02/2026', '2026-03-10', 'Nowak SA', 'Nowak S.A.', "
              "0)"}) {
            ASSERT_EQ(exec(QString::fromUtf8(sql)), QString()) << sql;
        }
    }
};

TEST_F(CorrectingNotes, PoprawOpensTheSelectedNoteInItsEditor)
{
    showArchivePage(9);
    selectKeys("NR_NOTY", {QStringLiteral("1/03/2026")});
    QString before;
    QString after;
    bool answered = false;
    whenModalShown(
        "TFormCorrectingNote",
        [&](QWidget *dialog) {
            // The two text boxes must show the note's stored TRESCPRZED and TRESCPO. They are
            // copied out here because the dialog is gone by the time the test compares them.
            before
                = dialog->findChild<QPlainTextEdit *>(QStringLiteral("mTextBefore"))->toPlainText();
            auto *text = dialog->findChild<QPlainTextEdit *>(QStringLiteral("mTextAfter"));
            after = text->toPlainText();
            shoot(dialog, "correcting-note-popraw.png");
            // Replaces the text only after the stored one was read into after; the other way round
            // the test would compare its own input.
            text->setPlainText(QStringLiteral("Nowak Spółka Akcyjna"));
            QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("btnSave")),
                              Qt::LeftButton);
        },
        &answered);
    // A stored note saved again is replaced only when the user agrees.
    messages.setDefaultAnswer(mrYes);
    click("btnWczytajFakture");
    ASSERT_TRUE(answered);
    EXPECT_EQ(before, QStringLiteral("Nowak SA"));
    EXPECT_EQ(after, QStringLiteral("Nowak S.A."));
    // Reads the row back by its number, which proves that the stored note itself was changed.
    EXPECT_EQ(scalar(QStringLiteral("SELECT TRESCPO FROM FAKTURY_NOTY WHERE NR_NOTY = "
                                    "'1/03/2026'")),
              QStringLiteral("Nowak Spółka Akcyjna"));
    // The note never reaches the issue tab.
    EXPECT_EQ(window->ZakladkaMain()->currentIndex(), int(TFormMain::Archiwum));
    EXPECT_FALSE(tab->isDocumentStored());
}

// The notes page shown for the first time: the row drawn selected is the grid's current row
// and its selection, so "Popraw dokument" opens that note without a further click.
TEST_F(CorrectingNotes, PoprawActsOnTheRowDrawnSelectedWhenThePageIsFirstShown)
{
    // selectKeys() is left out on purpose: it sets the current row and the selection itself and
    // would hide the state this test is about.
    showArchivePage(9);
    TDBGridTav *grid = window->activeArchiveGrid();
    ASSERT_TRUE(usable(grid));
    ASSERT_EQ(grid->model()->rowCount(), 1);
    // Three views of the same state have to agree on row 0: the selection model, the grid's own
    // list of selected rows and the current index. A difference would mean the button acts on
    // another row than the one highlighted.
    QList<int> drawn;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        if (grid->selectionModel()->isSelected(grid->model()->index(row, 0)))
            drawn << row;
    EXPECT_EQ(drawn, QList<int>{0});
    EXPECT_EQ(grid->selectedRowNumbers(), QList<int>{0});
    EXPECT_EQ(grid->currentIndex().row(), 0);

    bool answered = false;
    // The handler does nothing; it is enough that the editor appears.
    whenModalShown("TFormCorrectingNote", [](QWidget *) {}, &answered);
    // Cleared just before the click, so the check below sees only messages caused by the button.
    messages.clear();
    click("btnWczytajFakture");
    EXPECT_TRUE(answered);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
}

// The payment demand window sends its letter by e-mail through the program's mail service.
class DemandMail : public WorkshopWindow
{
protected:
    void SetUp() override
    {
        WorkshopWindow::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The cast is unchecked, so mailService must really hold a MailService. The fake server's
        // CA file is set before any mail is sent.
        static_cast<MailService *>(mailService.get())->setCaFile(FakeSmtpServer::caFile());
        // Started before the UPDATE below, which stores the server's port and user in the issuer's
        // record.
        server = std::make_unique<FakeSmtpServer>();
        ASSERT_TRUE(server->isRunning());
        // Gives the issuer two different letters, numbered 3 and 4, so the test can tell from
        // subject and body which one was sent.
        ASSERT_EQ(exec(QStringLiteral("UPDATE SPRZEDAWCY SET EMAIL2 = '%1', MNADAWCA = "
                                      "'Auto-Serwis', SERWER = 'localhost', PORT = %2, MTEMAT3 = "
                                      "'Minął termin płatności', MTRESC3 = 'Informujemy, że "
                                      "minął termin płatności.', MTEMAT4 = 'Wezwanie do "
                                      "zapłaty', MTRESC4 = 'Wzywamy do uregulowania płatności "
                                      "za zaległe faktury' WHERE IDENT = 'V1'")
                           .arg(server->options().user)
                           .arg(server->port())),
                  QString());
        // Stands in for a person at the mail dialog: enters the password, presses send and reports
        // whether the dialog was accepted. The lambda holds this and uses server, so both must
        // outlive its last call.
        setMailDialogPresenter([this](TFormMailServiceConfig &dialog) {
            dialog.findChild<QLineEdit *>(QStringLiteral("edtNadawcaPassword"))
                ->setText(server->options().password);
            dialog.sbtnMailClick();
            return dialog.result() == QDialog::Accepted;
        });
    }
    void TearDown() override
    {
        // Removes the presenter before the fixture is destroyed, since it would otherwise keep a
        // dangling pointer to it for later tests.
        setMailDialogPresenter({});
        WorkshopWindow::TearDown();
    }
    void beforeInitAfterLogin() override
    {
        WorkshopWindow::beforeInitAfterLogin();
        ASSERT_EQ(exec(QStringLiteral(
                      "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                      "DATA_WYST, DATA_SP, DATA_PL, ZAPLACONA, RODZAJ, WALUTA, BRUTTO, "
                      "POZOSTALO) VALUES ('1/02/2026', 'V1', 'K1', '2026-02-03', '2026-02-03', "
                      "'2026-02-10', 1, 0, 'PLN', 100, 100)")),
                  QString());
    }

    // Lives as long as the fixture object, and so is still there while TearDown() removes the
    // presenter that uses it.
    std::unique_ptr<FakeSmtpServer> server;
};

TEST_F(DemandMail, ADemandForPaymentIsMailedToTheCustomer)
{
    showArchivePage(0);
    selectKeys("NR_FAKTURY", {QStringLiteral("1/02/2026")});
    bool answered = false;
    whenModalShown(
        "TFormPaymentDemand",
        [](QWidget *dialog) {
            // The page with the mail button has to be in front, or usable() would report the
            // button as not shown.
            dialog->findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
            shoot(dialog, "payment-demand.png");
            auto *mail = dialog->findChild<QAbstractButton *>(QStringLiteral("btnEmail"));
            ASSERT_TRUE(usable(mail));
            QTest::mouseClick(mail, Qt::LeftButton);
        },
        &answered);
    click("btnWezwanie");
    ASSERT_TRUE(answered);
    const auto received = server->received();
    // Stops the test when nothing or more than one mail arrived, since first() on an empty list is
    // not allowed. The collected messages are printed as a hint to the cause.
    ASSERT_EQ(received.size(), 1) << messages.texts().join(u'|').toStdString();
    // The address in EMAIL2 of K1, the customer of invoice 1/02/2026.
    EXPECT_EQ(received.first().recipients, QStringList{QStringLiteral("nowak@klient.pl")});
    const FakeSmtpServer::Parsed mail = server->parse(received.first());
    // The subject comes from MTEMAT4 and the body text below from MTRESC4; letter 3 would have
    // given 'Minął termin płatności'.
    EXPECT_EQ(mail.subject, QStringLiteral("Wezwanie do zapłaty"));
    EXPECT_TRUE(mail.body.contains(QStringLiteral("Wzywamy do uregulowania płatności")))
        << mail.body.toStdString();
    // One attachment is required before first() is used on the list; it has to be the demand
    // itself as a PDF.
    ASSERT_EQ(mail.attachments.size(), 1);
    EXPECT_EQ(mail.attachments.first().type, QStringLiteral("application/pdf"));
    EXPECT_TRUE(mail.attachments.first().name.startsWith(QStringLiteral("Wezwanie")))
        << mail.attachments.first().name.toStdString();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
}

} // namespace
