/*
 * Drives the program's mail features through its real windows and checks what a local fake SMTP
 * server received. MailActions starts the server, writes its user and port into the issuer's row
 * and answers the send dialog through a presenter that records what the dialog showed. Derived
 * fixtures add a ready issue tab, a filled archive, its side pages or a warranty form. A test then
 * triggers one action and compares message boxes, database rows, received mail and leftover files.
 * A SetUp that calls its base must stop when the base skipped or failed, since the services may
 * then not exist.
 */
#include "MainWindowFixture.h"
#include "ModalAnswer.h"

#include <FakeSmtpServer.h>

#include <ArchiveListModel.h>
#include <IssueItemsPanel.h>
#include <IssuePipeline.h>
#include <MailService.h>
#include <TBitBtnTav.h>
#include <MessageCatalogue.h>
#include <StoredDocumentRules.h>
#include <TDBGridTav.h>
#include <TFormMailServiceConfig.h>
#include <TFormReports.h>
#include <TIssueTab.h>
#include <TRadioGroupTav.h>
#include <TWarrantyForm.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <TProgressBarForm.h>
#include <QComboBox>
#include <QDir>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QFileInfo>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

namespace {

// A missing control is reported with EXPECT, which does not end the function, and null is
// returned. The presenter below uses the result straight away, so it relies on the name and the
// type T matching a child of the window; renaming a control in the program means changing the name
// here too.
template<class T>
T *part(QWidget &window, const char *name)
{
    T *found = window.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << "no control " << name;
    return found;
}

// A file that is missing or cannot be opened reads as an empty array, so comparing the result with
// the expected bytes also catches a deleted file.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A person sets up the issuer's account once; the dialog then only needs the password.
class MailActions : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // GTEST_SKIP and ASSERT in the base SetUp leave just that function. Without this check the
        // lines below would run with a mailService that may still be null.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The cast relies on the base SetUp having put a MailService into the holder. The CA file
        // is set before a test can send, so that the service can check the fake server's
        // certificate.
        static_cast<MailService *>(mailService.get())->setCaFile(FakeSmtpServer::caFile());
        server = std::make_unique<FakeSmtpServer>(serverOptions());
        ASSERT_TRUE(server->isRunning());
        // The server has to run first, because its port goes into %2 and its user into %1. The
        // template pairs 1, 2 and 3 serve the invoice, the payment confirmation and the overdue
        // notice; with invoice 1/03/2026 the subject 'Faktura <NR>' has to arrive as "Faktura
        // 1/03/2026". An empty string from exec means success.
        ASSERT_EQ(
            exec(QStringLiteral(
                     "UPDATE SPRZEDAWCY SET WIDOCZNY = 1, USUNIETY = 0, FIRMA = 'Zakład Usług "
                     "Ślusarskich Sp. z o.o.', EMAIL2 = '%1', MNADAWCA = 'Zakład Usług "
                     "Ślusarskich', SERWER = 'localhost', PORT = %2, MTEMAT1 = 'Faktura <NR>', "
                     "MTRESC1 = 'W załączniku przesyłam fakturę.', MTEMAT2 = 'Faktura "
                     "zapłacona', MTRESC2 = 'Dziękujemy za wpłatę za fakturę nr <NR>.', MTEMAT3 "
                     "= 'Minął termin płatności', MTRESC3 = 'Informujemy, że dnia <DATA_PL>, "
                     "minął termin płatności za fakturę nr <NR>.' WHERE IDENT = 'V1'")
                     .arg(server->options().user)
                     .arg(server->port())),
            QString());
        // K1 and K2 get different addresses, so a message sent to the wrong customer shows up in
        // the recipients the server recorded.
        ASSERT_EQ(exec(QStringLiteral("UPDATE KONTRAHENCI SET WIDOCZNY = 1, USUNIETY = 0, FIRMA = "
                                      "'Nowak S.A.', EMAIL2 = 'nowak@klient.pl' WHERE IDENT = "
                                      "'K1'")),
                  QString());
        ASSERT_EQ(exec(QStringLiteral("UPDATE KONTRAHENCI SET WIDOCZNY = 1, USUNIETY = 0, FIRMA = "
                                      "'Kowalski', EMAIL2 = 'jan@kowalski.pl' WHERE IDENT = 'K2'")),
                  QString());
        reports = std::make_unique<TFormReports>();
        reports->init(printSettings.get(), configuration.get(), nullptr);
        // Takes the place of a person at the send dialog. What the dialog shows is recorded before
        // the cancel branch, so a cancelled dialog is counted and can be inspected too.
        setMailDialogPresenter([this](TFormMailServiceConfig &dialog) {
            ++dialogs;
            // isVisibleTo tells whether the panel would be visible if the dialog were shown, so it
            // gives the right answer for a dialog that is not on screen.
            receiverShown = part<QWidget>(dialog, "panelReceiver")->isVisibleTo(&dialog);
            subjectShown = part<QLineEdit>(dialog, "edtMailTemat")->text();
            if (cancelDialog)
                return false;
            part<QLineEdit>(dialog, "edtNadawcaPassword")->setText(server->options().password);
            // The dialog's own handler decides whether the input is good. If it refuses, for
            // example because of a bad address, the result is not Accepted and the program gets
            // false, the same as for a cancel.
            dialog.sbtnMailClick();
            return dialog.result() == QDialog::Accepted;
        });
        messages.clear();
    }

    void TearDown() override
    {
        // The presenter captures this, so it is removed before the fixture is taken apart. The
        // reports form was given raw pointers to the print settings and the configuration and
        // therefore goes before the base TearDown, which frees the print settings.
        setMailDialogPresenter({});
        reports.reset();
        MainWindowTest::TearDown();
    }

    // Called from SetUp, when the object is fully built, so a derived fixture's override takes
    // effect. From the constructor the base version would run instead.
    virtual FakeSmtpOptions serverOptions() const { return FakeSmtpOptions(); }

    // Files and folders left in the program's scratch folder for mail attachments.
    QStringList attachmentFilesLeft() const
    {
        // Hidden entries and folders are listed too, so a leftover temporary folder is found as
        // well as a file. If the mail folder does not exist the list is empty, which the tests
        // read as nothing left.
        return QDir(configuration->getDataFolder() + "mail")
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    std::unique_ptr<FakeSmtpServer> server;
    std::unique_ptr<TFormReports> reports;
    // Counts the presenter's calls, cancelled ones included. A 0 therefore means that the program
    // stopped before it asked for the password.
    int dialogs = 0;
    bool receiverShown = false;
    bool cancelDialog = false;
    // The subject as it stood when the dialog opened, before the send button was pressed; tests
    // compare it with the subject that reached the server.
    QString subjectShown;
};

// ---- the issue tab -----------------------------------------------------------------------

class IssueTabMail : public MailActions
{
protected:
    void SetUp() override
    {
        MailActions::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        tab = window->findChild<TIssueTab *>();
        ASSERT_NE(tab, nullptr);
        tab->resetIssueParties();
        messages.clear();
    }

    // Enters one line, 1 x 100,00 at 23 %, so net 100, VAT 23 and gross 123. An ASSERT that fails
    // here ends just this function or the lambda, not the calling test, which then goes on to its
    // own checks.
    void fillInvoice()
    {
        tab->selectIssueVendor(QStringLiteral("V1"));
        tab->selectIssuePurchaser(QStringLiteral("K1"));
        QTest::mouseClick(child<QAbstractButton>("btnAddItem"), Qt::LeftButton);
        QAbstractItemModel *model = tab->itemsPanel()->grid()->model();
        // The row added by the button is taken to be the last one of the model.
        const int row = model->rowCount() - 1;
        ASSERT_GE(row, 0);
        const auto type = [&](const char *field, const QString &text) {
            // The column is looked up by field name, so the grid's column order does not matter to
            // the test. A negative result stops the lambda before it builds an index from it.
            const int column = tab->itemsPanel()->grid()->fieldColumn(QString::fromLatin1(field));
            ASSERT_GE(column, 0) << field;
            model->setData(model->index(row, column), text, Qt::EditRole);
        };
        type("NAZWA", QString::fromUtf8("Naprawa zamka"));
        type("ILOSC", QStringLiteral("1"));
        type("NETTO_JEDN", QStringLiteral("100"));
        type("VAT", QStringLiteral("23"));
    }

    QString numberShown() { return child<QLineEdit>("edtSetDocumentNr")->text(); }

    TIssueTab *tab = nullptr;
};

// The click returns after the dialog, the save, the PDF, the sending and the clean-up are done, so
// the checks read a finished state without waiting. Success is silent: no message box is expected.
TEST_F(IssueTabMail, EMailSavesTheInvoiceAndSendsItsPdfToTheCustomer)
{
    // A PDF the user saved earlier under the name the attachment gets.
    const QString users = configuration->getDataFolder() + "Faktura_1_03_2026_Nowak_S_A.pdf";
    {
        // The inner block closes the file before the click, so its bytes are on disk when the
        // program builds the attachment.
        QFile file(users);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4 zapisany przez użytkownika");
    }
    fillInvoice();
    ASSERT_EQ(numberShown(), "1/03/2026");
    auto *button = child<QAbstractButton>("sbtnMail");
    ASSERT_TRUE(button->isVisibleTo(window.get()));
    QTest::mouseClick(button, Qt::LeftButton);

    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(receiverShown);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
    EXPECT_EQ(scalar("SELECT NR_FAKTURY FROM FAKTURY"), "1/03/2026");
    const auto received = server->received();
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0].recipients, QStringList{"nowak@klient.pl"});
    const auto mail = server->parse(received[0]);
    EXPECT_EQ(mail.subject, "Faktura 1/03/2026");
    EXPECT_EQ(mail.fromName, QString::fromUtf8("Zakład Usług Ślusarskich"));
    EXPECT_EQ(mail.body, QString::fromUtf8("W załączniku przesyłam fakturę."));
    ASSERT_EQ(mail.attachments.size(), 1);
    EXPECT_EQ(mail.attachments[0].name, "Faktura_1_03_2026_Nowak_S_A.pdf");
    EXPECT_TRUE(mail.attachments[0].content.startsWith("%PDF"));
    // The planted file also begins with %PDF, so the check above would pass for it too. This one
    // proves that the program's own PDF was sent and not the user's file.
    EXPECT_NE(mail.attachments[0].content, QByteArray("%PDF-1.4 zapisany przez użytkownika"));
    // The attachment was the program's own file and is gone; the user's file is untouched;
    // the next number is proposed.
    EXPECT_TRUE(attachmentFilesLeft().isEmpty()) << attachmentFilesLeft().join(',').toStdString();
    EXPECT_EQ(readAll(users), QByteArray("%PDF-1.4 zapisany przez użytkownika"));
    EXPECT_EQ(numberShown(), "2/03/2026");
}

TEST_F(IssueTabMail, ACancelledDialogSavesNothing)
{
    fillInvoice();
    cancelDialog = true;
    // Here the presenter returns false, and that has to happen before the invoice is stored: no
    // row is written and the number 1/03/2026 stays on offer for the next attempt.
    QTest::mouseClick(child<QAbstractButton>("sbtnMail"), Qt::LeftButton);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FAKTURY"), "0");
    EXPECT_TRUE(server->received().isEmpty());
    EXPECT_EQ(numberShown(), "1/03/2026");
}

// "Popraw" on a corrected invoice, a new quantity, "Zapisz" refused: neither "Podgląd" nor
// "E - mail" then shows or sends the edited figures under the stored invoice's number. The
// invoice: 1 x 100,00 at 23 %, gross 123,00; the edit 4 x 100,00 would be 492,00.
TEST_F(IssueTabMail, AnEditOfACorrectedInvoiceIsNeitherPreviewedNorSent)
{
    fillInvoice();
    // A plain save without mail creates the stored state, gross 123, that the refused actions
    // further down must leave alone.
    QTest::mouseClick(child<QAbstractButton>("btnSave"), Qt::LeftButton);
    ASSERT_EQ(scalar("SELECT NR_FAKTURY FROM FAKTURY"), "1/03/2026")
        << messages.texts().join('|').toStdString();
    // Its correction to 0,00, as stored.
    ASSERT_EQ(exec("INSERT INTO FAKTURY_KORYG (NR_F_KORYG, NR_FAKTURY, DATA_WYST, NETTO, "
                   "WARTOSCVAT, BRUTTO, RODZAJ_KOR) VALUES ('1/03/2026/K', '1/03/2026', "
                   "'2026-03-15', -100, -23, -123, 'F')"),
              QString());
    window->ZakladkaMain()->setCurrentIndex(TFormMain::Archiwum);
    window->ZakladkiArchiwum()->setCurrentIndex(0);
    window->btnFakturyPRefreshClick();
    TDBGridTav *grid = window->activeArchiveGrid();
    ASSERT_EQ(grid->model()->rowCount(), 1);
    // Makes the row both current and selected, so the load button finds the invoice whichever of
    // the two it goes by.
    grid->selectionModel()->setCurrentIndex(grid->model()->index(0, 0),
                                            QItemSelectionModel::ClearAndSelect
                                                | QItemSelectionModel::Rows);
    QTest::mouseClick(child<QAbstractButton>("btnWczytajFakture"), Qt::LeftButton);
    // The edit has to start from a stored document. Otherwise the save below would be an ordinary
    // first save and the refusal would not be tested.
    ASSERT_TRUE(tab->isDocumentStored());
    ASSERT_EQ(numberShown(), "1/03/2026");
    QAbstractItemModel *model = tab->itemsPanel()->grid()->model();
    ASSERT_EQ(model->rowCount(), 1);
    model->setData(model->index(0, tab->itemsPanel()->grid()->fieldColumn("ILOSC")), "4",
                   Qt::EditRole);
    // The expected text comes from the program's own function, given the invoice number and the
    // number of its correction, so the test follows a change of the wording.
    const QString refusal = correctedResaveText("1/03/2026", "1/03/2026/K");
    messages.clear();
    QTest::mouseClick(child<QAbstractButton>("btnSave"), Qt::LeftButton);
    EXPECT_EQ(messages.texts(), QStringList{refusal});

    // "Podgląd": refused with the same cause, no preview window.
    int previews = 0;
    QTimer watch;
    // A preview that runs its own event loop would hold up the click below. The timer still fires
    // inside such a loop, counts the window and closes it, so a wrong preview fails the test
    // instead of hanging it.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->isVisible() && QString::fromLatin1(top->metaObject()->className())
                                        .contains("Preview")) {
                ++previews;
                top->close();
            }
        }
    });
    watch.start(10);
    messages.clear();
    auto *preview = child<QAbstractButton>("sbtnPreview");
    ASSERT_TRUE(preview->isVisibleTo(window.get()) && preview->isEnabled());
    QTest::mouseClick(preview, Qt::LeftButton);
    // Lets events left over from the click run before the timer is stopped.
    QApplication::processEvents();
    watch.stop();
    EXPECT_EQ(previews, 0);
    ASSERT_EQ(messages.texts().size(), 1) << messages.texts().join('|').toStdString();
    // Compared by its beginning, which leaves room for text that the preview adds after the
    // refusal. The message of the save itself was compared whole.
    EXPECT_TRUE(messages.texts().constFirst().startsWith(refusal))
        << messages.texts().constFirst().toStdString();

    // "E - mail": refused as the save would be, before the send dialog opens and asks for
    // the password, and before the server is reached; nothing goes out.
    messages.clear();
    dialogs = 0;
    // Counting connections is stricter than counting messages: it also catches a session that was
    // opened and then given up before a message went through.
    const int connections = server->count(QStringLiteral("connections"));
    QTest::mouseClick(child<QAbstractButton>("sbtnMail"), Qt::LeftButton);
    EXPECT_EQ(dialogs, 0);
    ASSERT_EQ(messages.texts().size(), 1) << messages.texts().join('|').toStdString();
    EXPECT_TRUE(messages.texts().constFirst().startsWith(refusal))
        << messages.texts().constFirst().toStdString();
    EXPECT_EQ(server->count(QStringLiteral("connections")), connections);
    EXPECT_TRUE(server->received().isEmpty());
    EXPECT_TRUE(attachmentFilesLeft().isEmpty()) << attachmentFilesLeft().join(',').toStdString();
    // The invoice is stored as it was: 1 x 100,00, gross 123,00.
    EXPECT_EQ(scalar("SELECT CAST(BRUTTO AS INTEGER) FROM FAKTURY"), "123");
    EXPECT_EQ(scalar("SELECT CAST(ILOSC AS INTEGER) FROM WYST_POZYCJE"), "1");
}

class IssueTabMailRefused : public IssueTabMail
{
protected:
    // The set-up is inherited unchanged; the options returned here reach the server through the
    // virtual call in MailActions::SetUp.
    FakeSmtpOptions serverOptions() const override
    {
        FakeSmtpOptions o;
        o.mode = "refuse-data";
        return o;
    }
};

TEST_F(IssueTabMailRefused, ARefusedMessageLeavesTheInvoiceSavedAndSaysItWasNotSent)
{
    fillInvoice();
    // The invoice is stored before the message is sent, so a refusal by the server comes too late
    // to undo the save. The last message therefore has to say both things, saved but not sent, and
    // name the number.
    QTest::mouseClick(child<QAbstractButton>("sbtnMail"), Qt::LeftButton);
    EXPECT_EQ(scalar("SELECT NR_FAKTURY FROM FAKTURY"), "1/03/2026");
    EXPECT_TRUE(server->received().isEmpty());
    const QStringList texts = messages.texts();
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_TRUE(texts.constLast().startsWith(
        QString::fromUtf8("Dokument został zapisany, ale nie został wysłany: 1/03/2026")))
        << texts.join('|').toStdString();
    // The attachment is a private temporary file: it does not stay behind.
    EXPECT_TRUE(attachmentFilesLeft().isEmpty()) << attachmentFilesLeft().join(',').toStdString();
}

class IssueTabMailUnconfirmed : public IssueTabMail
{
protected:
    FakeSmtpOptions serverOptions() const override
    {
        FakeSmtpOptions o;
        o.stallAt = "data";
        // 20 seconds is long beside the 20 ms poll in the test, so the Cancel falls well inside
        // the stall.
        o.stallSeconds = 20;
        return o;
    }
};

// The server checks the message for long: the user stops the wait with the progress
// window's Cancel and is told that it is not known whether the invoice arrived, not that it
// was not sent.
TEST_F(IssueTabMailUnconfirmed, CancelWhileTheServerChecksTheMessageIsToldAsNotKnown)
{
    fillInvoice();
    bool clicked = false;
    QElapsedTimer sinceCancel;
    // Cancel is clicked once the server holds the message's end, however long sending it
    // took: not before, when the message would rightly be told as not sent.
    QTimer watch;
    // The timer is declared after the variables that the lambda captures by reference, so it is
    // destroyed before them and cannot fire into dead ones.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (clicked || server->count(QStringLiteral("stalls")) == 0)
            return;
        // Set before the lookups, because a failing ASSERT ends just this call of the lambda.
        // Later ticks then return at once and neither repeat the failure nor click a second time.
        clicked = true;
        auto *progress = qobject_cast<TProgressBarForm *>(QApplication::activeModalWidget());
        ASSERT_NE(progress, nullptr);
        EXPECT_EQ(progress->operationText(), QString::fromUtf8("Trwa wysyłanie..."));
        auto *cancel = progress->findChild<QPushButton *>("btnCancel");
        ASSERT_NE(cancel, nullptr);
        ASSERT_TRUE(cancel->isVisible() && cancel->isEnabled());
        sinceCancel.start();
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    watch.start(20);
    // This call does not return until the sending has ended. The timer fires from the events
    // handled during that wait, which is how the Cancel gets clicked in the middle of it.
    QTest::mouseClick(child<QAbstractButton>("sbtnMail"), Qt::LeftButton);
    ASSERT_TRUE(clicked);
    // Ended by the Cancel, not by the server's answer 20 s later.
    EXPECT_LT(sinceCancel.elapsed(), 20000);
    EXPECT_EQ(scalar("SELECT NR_FAKTURY FROM FAKTURY"), "1/03/2026");
    const QStringList texts = messages.texts();
    ASSERT_FALSE(texts.isEmpty());
    for (const QString &text : texts)
        EXPECT_FALSE(text.contains(QString::fromUtf8("nie został wysłany"))) << text.toStdString();
    EXPECT_TRUE(texts.constLast().startsWith(
        QString::fromUtf8("Nie wiadomo, czy dotarły do odbiorców:\n1/03/2026")))
        << texts.join('|').toStdString();
    EXPECT_TRUE(attachmentFilesLeft().isEmpty()) << attachmentFilesLeft().join(',').toStdString();
}

// ---- the documents tab -------------------------------------------------------------------

const char *const kStored[] = {
    "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, DATA_SP, DATA_PL, "
    "ZAPLACONA, RODZAJ, WALUTA, BRUTTO, NETTO) VALUES ('1/03/2026', 'V1', 'K1', '2026-03-02', "
    "'2026-03-02', '2026-03-14', 1, 0, 'zł', 123, 100)",
    "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, DATA_SP, DATA_PL, "
    "ZAPLACONA, RODZAJ, WALUTA, BRUTTO, NETTO) VALUES ('2/03/2026', 'V1', 'K2', '2026-03-03', "
    "'2026-03-03', '2026-03-15', 1, 0, 'zł', 246, 200)",
    "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, DATA_SP, DATA_PL, "
    "ZAPLACONA, RODZAJ, WALUTA, BRUTTO, NETTO) VALUES ('3/03/2026', 'V1', 'K2', '2026-03-04', "
    "'2026-03-04', '2026-03-20', 0, 0, 'zł', 50, 50)",
    "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, DATA_SP, DATA_PL, "
    "ZAPLACONA, RODZAJ, WALUTA, BRUTTO, NETTO) VALUES ('4/03/2026', 'V1', 'K1', '2026-03-05', "
    "'2026-03-05', '2026-03-05', 1, 4, 'zł', 10, 10)",
};

class ArchiveMail : public MailActions
{
protected:
    // MainWindowTest::SetUp calls this before initAfterLogin, so the invoices exist when the
    // window starts its work. They all belong to V1; 1 and 4 go to K1, 2 and 3 to K2. Number 4 has
    // RODZAJ 4 where the others have 0, and number 3 alone has ZAPLACONA 0. The terms of 14, 15
    // and 20 March for 1, 2 and 3 carry the overdue test.
    void beforeInitAfterLogin() override
    {
        for (const char *sql : kStored)
            ASSERT_EQ(exec(QString::fromUtf8(sql)), QString()) << sql;
    }

    void SetUp() override
    {
        MailActions::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        window->ZakladkaMain()->setCurrentIndex(TFormMain::Archiwum);
        // The whole period, so every stored invoice is listed.
        child<QComboBox>("cbbOkres0")->setCurrentIndex(10);
        messages.clear();
    }

    TDBGridTav *grid() const { return window->activeArchiveGrid(); }

    // Works on the page that is active now, so a page must be shown first. Rows are found by that
    // page's key column, which lets the same helper pick invoices, notes and vouchers. The list
    // must not be empty, because its first number becomes the current row.
    void select(const QStringList &numbers)
    {
        grid()->clearSelection();
        for (const QString &number : numbers) {
            const int row = archiveRowOf(number);
            ASSERT_GE(row, 0) << number.toStdString();
            // Select adds the row and keeps those chosen in earlier rounds, which is why the old
            // selection is cleared before the loop.
            grid()->selectionModel()->select(grid()->model()->index(row, 0),
                                             QItemSelectionModel::Select
                                                 | QItemSelectionModel::Rows);
        }
        // The current row moves without touching the selection.
        grid()->selectionModel()->setCurrentIndex(
            grid()->model()->index(archiveRowOf(numbers.constFirst()), 0), QItemSelectionModel::NoUpdate);
    }
};

TEST_F(ArchiveMail, TwoInvoicesOfTwoCustomersGoAsTwoMessagesEachToItsCustomer)
{
    select({"1/03/2026", "2/03/2026"});
    // The question is asked during the click, so its answer has to be queued beforehand.
    messages.queueAnswer(mrYes);
    QTest::mouseClick(child<QAbstractButton>("btnEmailArchiveDocument"), Qt::LeftButton);
    EXPECT_EQ(messages.questions().size(), 1);
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(receiverShown) << "each document goes to its own customer";
    const auto received = server->received();
    ASSERT_EQ(received.size(), 2) << messages.texts().join('|').toStdString();
    // The list shows the newest first; whichever goes first, each goes to its own customer.
    QMap<QString, QStringList> receiverOf;
    // The subject carries the invoice number and so serves as the key, which makes the sending
    // order irrelevant.
    for (const auto &message : received) {
        const auto mail = server->parse(message);
        EXPECT_EQ(mail.attachments.size(), 1);
        receiverOf[mail.subject] = message.recipients;
    }
    EXPECT_EQ(receiverOf.value("Faktura 1/03/2026"), QStringList{"nowak@klient.pl"});
    EXPECT_EQ(receiverOf.value("Faktura 2/03/2026"), QStringList{"jan@kowalski.pl"});
    // Both messages travel over one SMTP session, in line with the single dialog that asked for
    // the password.
    EXPECT_EQ(server->count("connections"), 1);
}

// "Wystaw jako nowy" with "Zapisz + E-mail": each selected invoice is issued again as a new
// one, saved and sent to its own customer, one dialog each; saveOnIssue is back on after.
TEST_F(ArchiveMail, ReissuedInvoicesAreSavedAndMailedOneByOne)
{
    // The stored invoices are headers without item lines. Both get one here, 1 x 100 with VAT 23
    // and gross 123, so that there is something to issue again.
    for (const char *number : {"1/03/2026", "2/03/2026"})
        ASSERT_EQ(exec(QStringLiteral("INSERT INTO WYST_POZYCJE (NR_FAKTURY, LP, NAZWA, ILOSC, "
                                      "VAT, JM, NETTO, NETTO_JEDN, KWOTAVAT, BRUTTO, RABATPR) "
                                      "VALUES ('%1', 1, 'Naprawa zamka', 1, '23', 'szt.', 100, "
                                      "100, 23, 123, 0)")
                           .arg(QString::fromLatin1(number))),
                  QString());
    // Numbers 1 to 4 are taken by the stored invoices. With the counter at 4 the two new ones are
    // expected as 5/03/2026 and 6/03/2026.
    ASSERT_EQ(exec(QStringLiteral("UPDATE NUMERACJE SET AKTUALNY_NUMER = 4")), QString());
    window->btnFakturyPRefreshClick();
    select({"1/03/2026", "2/03/2026"});
    bool answered = false;
    // Has to be armed before the click, because the modal dialog holds up the click until it is
    // answered. The flag proves that the dialog really appeared.
    whenModalShown(
        "TFormNewDocument",
        [](QWidget *dialog) {
            dialog->findChild<TRadioGroupTav *>(QStringLiteral("rgOptions"))->setItemIndex(4);
            dialog->findChild<TBitBtnTav *>(QStringLiteral("btnOK"))->click();
        },
        &answered);
    QTest::mouseClick(child<QAbstractButton>("btnWystawNowa"), Qt::LeftButton);
    EXPECT_TRUE(answered);
    EXPECT_EQ(dialogs, 2);
    // LIST folds the two rows into one string, since scalar returns just the first row. The pairs
    // show that 1 became 5 for K1 and 2 became 6 for K2.
    EXPECT_EQ(scalar("SELECT LIST(NR_FAKTURY || ':' || ID_KONTRAHENTA, ',') FROM (SELECT * FROM "
                     "FAKTURY WHERE NR_FAKTURY IN ('5/03/2026', '6/03/2026') ORDER BY "
                     "NR_FAKTURY)"),
              "5/03/2026:K1,6/03/2026:K2")
        << messages.texts().join('|').toStdString();
    QMap<QString, QStringList> receiverOf;
    for (const auto &message : server->received())
        receiverOf[server->parse(message).subject] = message.recipients;
    EXPECT_EQ(receiverOf.value("Faktura 5/03/2026"), QStringList{"nowak@klient.pl"});
    EXPECT_EQ(receiverOf.value("Faktura 6/03/2026"), QStringList{"jan@kowalski.pl"});
    // The map would hold a third entry if a message with another subject had gone out, for example
    // one for an original invoice.
    EXPECT_EQ(receiverOf.size(), 2);
    EXPECT_TRUE(window->issueTab()->pipeline()->saveOnIssue());
}

TEST_F(ArchiveMail, DocumentsOfTwoIssuersAreRefused)
{
    ASSERT_EQ(exec("INSERT INTO SPRZEDAWCY (IDENT, ID_NUMERACJI, FIRMA, WIDOCZNY) VALUES ('V2', "
                   "'standard', 'Inny', 1)"),
              QString());
    // Invoice 2 moves to V2 while invoice 1 stays with V1. The mail account and the templates are
    // columns of the issuer's row, so one dialog could not serve both documents.
    ASSERT_EQ(exec("UPDATE FAKTURY SET ID_SPRZEDAWCY = 'V2' WHERE NR_FAKTURY = '2/03/2026'"),
              QString());
    child<QAbstractButton>("btnFakturyPRefresh")->click();
    select({"1/03/2026", "2/03/2026"});
    // With a yes at hand for a question, the refusal has to come from the comparison of issuers
    // and not from an unanswered box.
    messages.queueAnswer(mrYes);
    QTest::mouseClick(child<QAbstractButton>("btnEmailArchiveDocument"), Qt::LeftButton);
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(messages.texts().contains(QString::fromUtf8(
        "Wybrano dokumenty wystawione przez różnych sprzedawców, proszę zaznaczyć dokumenty "
        "wystawione przez jednego sprzedawcę.")))
        << messages.texts().join('|').toStdString();
    EXPECT_TRUE(server->received().isEmpty());
}

// Uses the issuer's second template pair. The subject has no placeholder and stays as written,
// while <NR> in the body becomes 1/03/2026.
TEST_F(ArchiveMail, APaymentConfirmationGoesWithItsOwnTextAndNoPdf)
{
    select({"1/03/2026"});
    messages.queueAnswer(mrYes);
    window->sendPaymentConfirmation();
    EXPECT_EQ(subjectShown, QString::fromUtf8("Faktura zapłacona"));
    const auto received = server->received();
    ASSERT_EQ(received.size(), 1);
    const auto mail = server->parse(received[0]);
    EXPECT_EQ(mail.subject, QString::fromUtf8("Faktura zapłacona"));
    EXPECT_EQ(mail.body, QString::fromUtf8("Dziękujemy za wpłatę za fakturę nr 1/03/2026."));
    EXPECT_TRUE(mail.attachments.isEmpty());
}

TEST_F(ArchiveMail, TheOverdueNoticeIsSentOnlyForAnUnpaidInvoicePastItsTerm)
{
    struct Case
    {
        const char *number;
        const char *message; // null: the notice is sent
    };
    // Number 3 is marked paid and its term, 20 March, is also still ahead; getting the message
    // about payment shows that this is checked first. Number 2, due on the 15th, shows that the
    // last day itself does not count as overdue.
    const Case cases[] = {
        {"3/03/2026", "Faktura oznaczona jako zapłacona."}, // ZAPLACONA 0: marked paid
        {"2/03/2026", "Termin płatności nie minął."},       // due today
        {"1/03/2026", nullptr},                             // due yesterday
    };
    for (const Case &c : cases) {
        messages.clear();
        select({QString::fromLatin1(c.number)});
        // The refused cases stop before they ask, so they get no answer. One left in the queue
        // could be taken by a later case.
        if (!c.message)
            messages.queueAnswer(mrYes);
        window->sendInfoExpiredPaymentDate();
        if (c.message) {
            EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(c.message)}) << c.number;
        }
    }
    const auto received = server->received();
    // Counted once after the loop: three attempts, one message. In its text the stored term
    // 2026-03-14 appears as 14-03-2026.
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0].recipients, QStringList{"nowak@klient.pl"});
    const auto mail = server->parse(received[0]);
    EXPECT_EQ(mail.subject, QString::fromUtf8("Minął termin płatności"));
    EXPECT_EQ(mail.body, QString::fromUtf8("Informujemy, że dnia 14-03-2026, minął termin "
                                           "płatności za fakturę nr 1/03/2026."));
}

TEST_F(ArchiveMail, AMergedFileLeftByAStoppedBatchIsNeverSent)
{
    const QString merged = configuration->getDataFolder() + "mail/Veverad.pdf";
    // The user's own merged file of an earlier "PDF" in the data folder is not the mail's.
    const QString users = configuration->getDataFolder() + "Veverad.pdf";
    for (const QString &path : {merged, users}) {
        // The mail subfolder may not exist yet, and QFile does not create folders. The file closes
        // at the end of each round, so both are complete on disk before the click.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile stale(path);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("%PDF-1.4 another customer's invoices");
    }
    child<QAbstractButton>("cbMergePDFs")->setChecked(true);
    // An invoice and a bill: the batch stops before it writes anything.
    select({"1/03/2026", "4/03/2026"});
    messages.queueAnswer(mrYes);
    QTest::mouseClick(child<QAbstractButton>("btnEmailArchiveDocument"), Qt::LeftButton);
    EXPECT_TRUE(messages.texts().contains("Wybrano dokumenty różnych typów!"))
        << messages.texts().join('|').toStdString();
    EXPECT_EQ(dialogs, 0);
    // The stale file has to be gone although the batch stopped early; if it stayed, a later send
    // could pick up another customer's invoices. The file of the same name one folder up must keep
    // its bytes.
    EXPECT_FALSE(QFileInfo::exists(merged));
    EXPECT_EQ(readAll(users), QByteArray("%PDF-1.4 another customer's invoices"));
    EXPECT_TRUE(server->received().isEmpty());
}

// ---- the notes and cash-in voucher pages ----------------------------------------------------

class ArchiveSideMail : public ArchiveMail
{
protected:
    void beforeInitAfterLogin() override
    {
        // The invoices come first, because the notes and vouchers refer to them by number. A
        // voucher row names no customer: 1/03/2026/KP leads through invoice 1 to K1, and
        // 2/03/2026/KP through invoice 2 to K2.
        ArchiveMail::beforeInitAfterLogin();
        for (const char *sql :
             {"INSERT INTO FAKTURY_NOTY (NR_NOTY, NR_FAKTURY, TYP, DATA_WYST, TRESCPRZED, "
              "TRESCPO) VALUES ('NK 1/2026', '1/03/2026', 0, '2026-03-10', 'Kowalsky', "
              "'Kowalski')",
              "INSERT INTO KP (ID, FAKTURA, KWOTA, DATA, MIEJSCE) VALUES ('1/03/2026/KP', "
              "'1/03/2026', 123, '2026-03-10', 'Łódź')",
              "INSERT INTO KP (ID, FAKTURA, KWOTA, DATA, MIEJSCE) VALUES ('2/03/2026/KP', "
              "'2/03/2026', 246, '2026-03-11', 'Łódź')"})
            ASSERT_EQ(exec(QString::fromUtf8(sql)), QString()) << sql;
    }

    void showPage(int page)
    {
        window->ZakladkiArchiwum()->setCurrentIndex(page);
        // The change handler is called directly, so the page is prepared even when the index was
        // already the wanted one and the tab control reports no change.
        window->ZakladkiArchiwumChange();
    }
};

TEST_F(ArchiveSideMail, ACorrectingNoteGoesAsOnePdfToItsCustomer)
{
    showPage(9);
    auto *button = child<QAbstractButton>("btnEmailArchiveDocument");
    ASSERT_TRUE(button->isVisibleTo(window.get()));
    select({"NK 1/2026"});
    // No answer is queued, unlike for invoices: the program is expected to go straight to the send
    // dialog.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
    const auto received = server->received();
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0].recipients, QStringList{"nowak@klient.pl"});
    const auto mail = server->parse(received[0]);
    // A note is sent with the subject as the dialog showed it.
    EXPECT_EQ(mail.subject, subjectShown);
    ASSERT_EQ(mail.attachments.size(), 1);
    EXPECT_TRUE(mail.attachments[0].content.startsWith("%PDF"));
}

TEST_F(ArchiveSideMail, VouchersOfTwoCustomersGoEachToItsOwnCustomer)
{
    showPage(10);
    select({"1/03/2026/KP", "2/03/2026/KP"});
    QTest::mouseClick(child<QAbstractButton>("btnEmailArchiveDocument"), Qt::LeftButton);
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(receiverShown) << "each voucher goes to its own customer";
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
    QStringList receivers;
    for (const auto &message : server->received())
        receivers << message.recipients;
    // Sorted because the order of sending is not part of the rule being tested; what counts is one
    // message per customer.
    receivers.sort();
    EXPECT_EQ(receivers, (QStringList{"jan@kowalski.pl", "nowak@klient.pl"}));
}

TEST_F(ArchiveSideMail, VouchersOfTwoIssuersAreRefused)
{
    ASSERT_EQ(exec("INSERT INTO SPRZEDAWCY (IDENT, ID_NUMERACJI, FIRMA, WIDOCZNY) VALUES ('V2', "
                   "'standard', 'Inny', 1)"),
              QString());
    ASSERT_EQ(exec("UPDATE FAKTURY SET ID_SPRZEDAWCY = 'V2' WHERE NR_FAKTURY = '2/03/2026'"),
              QString());
    showPage(10);
    select({"1/03/2026/KP", "2/03/2026/KP"});
    QTest::mouseClick(child<QAbstractButton>("btnEmailArchiveDocument"), Qt::LeftButton);
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(server->received().isEmpty());
    ASSERT_EQ(messages.texts().size(), 1);
    // The text is read from the program's message catalogue by its number, so the test checks
    // which message appears and not its wording.
    EXPECT_EQ(messages.texts().constFirst(), getMessageInformation(137, QString()).second);
}

// ---- the warranty card ---------------------------------------------------------------------

class WarrantyCardMail : public MailActions
{
protected:
    void SetUp() override
    {
        MailActions::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The sixth template pair is written before the form is created and the vendor chosen, so
        // the form can find it however early it reads the issuer.
        ASSERT_EQ(exec(QStringLiteral("UPDATE SPRZEDAWCY SET MTEMAT6 = 'Karta gwarancyjna', "
                                      "MTRESC6 = 'W załączniku karta gwarancyjna.' WHERE IDENT "
                                      "= 'V1'")),
                  QString());
        form = std::make_unique<TWarrantyForm>(window.get(), QStringLiteral("Olej 5W-30 / 1L"),
                                               mailService.get(), &logger, ini.get(),
                                               printSettings.get(), configuration.get());
        form->findChild<QComboBox *>(QStringLiteral("cbpVendor"))->setCurrentText("V1");
        // The vendor's change handler is called by hand after the text is set, so its work is done
        // before the purchaser is chosen.
        form->cbpVendorChange();
        form->findChild<QComboBox *>(QStringLiteral("cbpPurchaser"))->setCurrentText("K1");
        messages.clear();
    }
    void TearDown() override
    {
        // The form holds raw pointers to the window, the mail service and the settings. It has to
        // go before the base TearDown destroys them. After a skipped SetUp the pointer is null and
        // the reset does nothing.
        form.reset();
        MailActions::TearDown();
    }

    QAbstractButton *emailButton() const
    {
        return form->findChild<QAbstractButton *>(QStringLiteral("sbtnEmail"));
    }

    std::unique_ptr<TWarrantyForm> form;
};

TEST_F(WarrantyCardMail, TheCardGoesAsOnePdfWithTheIssuersSixthTemplateToTheCustomer)
{
    ASSERT_TRUE(emailButton()->isVisibleTo(form.get()));
    QTest::mouseClick(emailButton(), Qt::LeftButton);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(receiverShown);
    EXPECT_EQ(subjectShown, "Karta gwarancyjna");
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
    const auto received = server->received();
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0].recipients, QStringList{"nowak@klient.pl"});
    const auto mail = server->parse(received[0]);
    EXPECT_EQ(mail.subject, "Karta gwarancyjna");
    EXPECT_EQ(mail.body, QString::fromUtf8("W załączniku karta gwarancyjna."));
    ASSERT_EQ(mail.attachments.size(), 1);
    // Just the beginning is compared. The rest comes from the product name, "Olej 5W-30 / 1L",
    // whose slash cannot stand in a file name.
    EXPECT_TRUE(mail.attachments[0].name.startsWith("Gwarancja_na_Olej"))
        << mail.attachments[0].name.toStdString();
    EXPECT_TRUE(mail.attachments[0].content.startsWith("%PDF"));
    // Nothing reaches the database.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FAKTURY"), "0");
}

// Two ways to send nothing, run on one form. A cancel is silent, while a bad address must be
// explained to the user.
TEST_F(WarrantyCardMail, ACancelledDialogOrAWrongAddressSendsNothing)
{
    cancelDialog = true;
    QTest::mouseClick(emailButton(), Qt::LeftButton);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(server->received().isEmpty());
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();

    cancelDialog = false;
    // The address has two @ signs. The purchaser is then set again, after the row has changed, so
    // that the choice follows the new address.
    ASSERT_EQ(exec("UPDATE KONTRAHENCI SET EMAIL2 = 'nowak@@klient' WHERE IDENT = 'K1'"),
              QString());
    form->findChild<QComboBox *>(QStringLiteral("cbpPurchaser"))->setCurrentText("K1");
    QTest::mouseClick(emailButton(), Qt::LeftButton);
    EXPECT_TRUE(server->received().isEmpty());
    ASSERT_FALSE(messages.texts().isEmpty());
    // The send dialog refuses the address before anything is built or sent.
    EXPECT_TRUE(messages.texts().contains("Wybrano niewłaściwy adres e-mail"))
        << messages.texts().join('|').toStdString();
}

} // namespace
