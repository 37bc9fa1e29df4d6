#include "MainWindowFixture.h"
#include "ModalAnswer.h"
#include "TestPaths.h"

#include <DataAccess.h>
#include <DatabaseCleaner.h>
#include <ExternalPrograms.h>
#include <FakeHttpServer.h>
#include <FirebirdServer.h>
#include <IConfiguration.h>
#include <IIniFile.h>
#include <SharedDatabase.h>
#include <TFormDatabase.h>
#include <IssueItemsPanel.h>
#include <TIssueTab.h>

#include <MessageBox.h>
#include <QtMessagePresenters.h>
#include <TDBGridTav.h>
#include <TEditTav.h>

#include <Attachment.h>
#include <Statement.h>
#include <Transaction.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QUrl>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A document typed in the issue tab at the edges of a working day.
class TypedDocument : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        tab = window->findChild<TIssueTab *>();
        ASSERT_NE(tab, nullptr);
        ASSERT_EQ(exec(QStringLiteral("UPDATE KONTRAHENCI SET WIDOCZNY = 1, USUNIETY = 0, FIRMA = "
                                      "'Nowak S.A.' WHERE IDENT = 'K1'")),
                  QString());
        ASSERT_EQ(exec(QStringLiteral("UPDATE SPRZEDAWCY SET WIDOCZNY = 1, USUNIETY = 0, FIRMA = "
                                      "'Auto-Serwis' WHERE IDENT = 'V1'")),
                  QString());
        tab->resetIssueParties();
        tab->btnNewClick();
        QApplication::processEvents();
        messages.clear();
    }

    // A sale typed as a person does it: the customer chosen, one item row added and filled in
    // the grid, and the next ware picked in its field.
    void typeInvoice()
    {
        tab->selectIssueVendor(QStringLiteral("V1"));
        tab->selectIssuePurchaser(QStringLiteral("K1"));
        QTest::mouseClick(child<QAbstractButton>("btnAddItem"), Qt::LeftButton);
        QAbstractItemModel *model = tab->itemsPanel()->grid()->model();
        const int row = model->rowCount() - 1;
        ASSERT_GE(row, 0);
        const auto type = [&](const char *field, const QString &text) {
            const int column = tab->itemsPanel()->grid()->fieldColumn(QString::fromLatin1(field));
            ASSERT_GE(column, 0) << field;
            model->setData(model->index(row, column), text, Qt::EditRole);
        };
        type("NAZWA", QStringLiteral("Naprawa zamka"));
        type("ILOSC", QStringLiteral("1"));
        type("NETTO_JEDN", QStringLiteral("100"));
        type("VAT", QStringLiteral("23"));
        // The next ware is already picked in its field.
        child<QComboBox>("cbbSetWare")->setEditText(QStringLiteral("T2"));
    }

    int itemRows() const { return tab->itemsPanel()->grid()->model()->rowCount(); }

    TIssueTab *tab = nullptr;
};

// Closing the window over a typed document, and the connection window opened over one. The
// question about the document is the real window the user sees, answered by clicking its
// buttons.
class DayEdges : public TypedDocument
{
protected:
    void SetUp() override
    {
        TypedDocument::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The question shows as the window it is; every other message is recorded.
        previousQuestions = setQuestionPresenter([](const QuestionRequest &request) {
            std::unique_ptr<QDialog> dialog = createQuestionDialog(request);
            return execQuestionDialog(*dialog);
        });
    }

    void TearDown() override
    {
        setQuestionPresenter(previousQuestions);
        MainWindowTest::TearDown();
    }

    QuestionPresenter previousQuestions;
};

struct CloseCase
{
    const char *name;
    const char *button; // the question's button the user clicks
    bool byExitButton;  // "WYJŚCIE", else the window's close box
    bool closes;
    int storedInvoices;
};

class CloseOverTypedDocument : public DayEdges, public ::testing::WithParamInterface<CloseCase>
{
};

TEST_P(CloseOverTypedDocument, AsksAndDoesWhatTheUserChose)
{
    const CloseCase c = GetParam();
    typeInvoice();
    UnansweredModalGuard guard;
    ASSERT_EQ(itemRows(), 1);
    QString asked;
    bool shown = false;
    whenModalShown(
        "QDialog",
        [&](QWidget *question) {
            if (auto *text = question->findChild<QLabel *>(QStringLiteral("Message")))
                asked = text->text();
            for (const char *name : {"Yes", "No", "Cancel"}) {
                auto *button = question->findChild<QAbstractButton *>(QLatin1String(name));
                ASSERT_TRUE(button && button->isVisible()) << name;
            }
            QTest::mouseClick(question->findChild<QAbstractButton *>(QLatin1String(c.button)),
                              Qt::LeftButton);
        },
        &shown);
    if (c.byExitButton)
        QTest::mouseClick(child<QAbstractButton>("btnWyjscie"), Qt::LeftButton);
    else
        window->close();
    ASSERT_TRUE(shown);
    EXPECT_EQ(asked, QString::fromUtf8("Wystawiany dokument nie został zapisany.\nCzy zapisać go "
                                       "przed zamknięciem programu?"));
    EXPECT_EQ(!window->isVisible(), c.closes) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY")),
              QString::number(c.storedInvoices));
    if (c.storedInvoices == 1) {
        EXPECT_EQ(scalar(QStringLiteral("SELECT ID_KONTRAHENTA FROM FAKTURY")),
                  QStringLiteral("K1"));
    }
    if (!c.closes) {
        // Staying keeps everything typed, on the tab the user sees.
        EXPECT_EQ(window->ZakladkaMain()->currentIndex(), int(TFormMain::Wystaw));
        EXPECT_EQ(child<QComboBox>("cbbSetPurchaser")->currentText(), QStringLiteral("K1"));
        EXPECT_EQ(itemRows(), 1);
        EXPECT_TRUE(tab->hasUnsavedChanges());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CloseOverTypedDocument,
    ::testing::Values(CloseCase{"SaveThenClose", "Yes", true, true, 1},
                      CloseCase{"DiscardAndClose", "No", true, true, 0},
                      CloseCase{"Stay", "Cancel", true, false, 0},
                      CloseCase{"CloseBoxAsksToo", "Cancel", false, false, 0}),
    [](const auto &test) { return std::string(test.param.name); });

// Nothing typed: the window closes without a question.
TEST_F(DayEdges, NothingTypedClosesWithoutAQuestion)
{
    UnansweredModalGuard guard;
    EXPECT_FALSE(tab->hasUnsavedChanges());
    QTest::mouseClick(child<QAbstractButton>("btnWyjscie"), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
}

// A customer chosen but no line: a save would be refused for want of lines, so there is
// nothing to keep and nothing to ask.
TEST_F(DayEdges, ADocumentWithoutLinesClosesWithoutAQuestion)
{
    tab->selectIssueVendor(QStringLiteral("V1"));
    tab->selectIssuePurchaser(QStringLiteral("K1"));
    ASSERT_EQ(child<QComboBox>("cbbSetPurchaser")->currentText(), QStringLiteral("K1"));
    ASSERT_EQ(itemRows(), 0);
    UnansweredModalGuard guard;
    EXPECT_FALSE(tab->hasUnsavedChanges());
    QTest::mouseClick(child<QAbstractButton>("btnWyjscie"), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(messages.questions().isEmpty());
}

// Everything typed is stored: the window closes without a question.
TEST_F(DayEdges, ASavedDocumentClosesWithoutAQuestion)
{
    typeInvoice();
    EXPECT_TRUE(tab->hasUnsavedChanges());
    UnansweredModalGuard guard;
    QTest::mouseClick(child<QAbstractButton>("btnSave"), Qt::LeftButton);
    ASSERT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY")), QStringLiteral("1"))
        << messages.texts().join(u'|').toStdString();
    EXPECT_FALSE(tab->hasUnsavedChanges());
    QTest::mouseClick(child<QAbstractButton>("btnWyjscie"), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
}

// "BAZA DANYCH", then "Anuluj": the document being typed stays as it was.
TEST_F(DayEdges, ACancelledConnectionWindowLeavesTheDocumentAlone)
{
    typeInvoice();
    bool shown = false;
    whenModalShown(
        "TFormDatabaseLogin",
        [](QWidget *login) {
            auto *cancel = login->findChild<QAbstractButton *>(QStringLiteral("btnAnuluj"));
            ASSERT_TRUE(cancel && cancel->isVisible());
            QTest::mouseClick(cancel, Qt::LeftButton);
        },
        &shown);
    QTest::mouseClick(child<QAbstractButton>("btnMainPolacz"), Qt::LeftButton);
    ASSERT_TRUE(shown);
    EXPECT_EQ(child<QComboBox>("cbbSetPurchaser")->currentText(), QStringLiteral("K1"));
    EXPECT_EQ(child<QComboBox>("cbbSetWare")->currentText(), QStringLiteral("T2"));
    EXPECT_EQ(itemRows(), 1);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
}

// Connecting to another database without a restart: the settings the database keeps (the
// printout's footer, the documents' default remarks) are those of the database connected.
TEST_F(DayEdges, ConnectingToAnotherDatabaseShowsItsOwnSettingsAtOnce)
{
    const QString other = folder.filePath(QStringLiteral("druga/Veverad.fdb"));
    QDir().mkpath(QFileInfo(other).absolutePath());
    ASSERT_TRUE(QFile::copy(QStringLiteral(GARVANTO_PROGRAM_DIR "/db/Veverad.fdb"), other));
    QFile::setPermissions(other, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        fb::ConnectionParams params;
        params.path = other;
        fb::Attachment attachment;
        attachment.attach(params);
        fb::Transaction transaction(attachment);
        transaction.start();
        fb::Statement(attachment, transaction,
                      QStringLiteral("UPDATE UWAGI SET STOPKA = 'Stopka drugiej firmy', "
                                     "UWAGI = 'Uwagi drugiej firmy'"))
            .execute();
        transaction.commit();
        attachment.detach();
    }
    ASSERT_EQ(exec(QStringLiteral("UPDATE UWAGI SET STOPKA = 'Stopka pierwszej'")), QString());
    window->ZakladkaMain()->setCurrentIndex(TFormMain::Ustawienia);

    bool shown = false;
    whenModalShown(
        "TFormDatabaseLogin",
        [&](QWidget *login) {
            login->findChild<QLineEdit *>(QStringLiteral("Server"))->setText(QStringLiteral("localhost"));
            login->findChild<QLineEdit *>(QStringLiteral("Database"))->setText(other);
            QTest::mouseClick(login->findChild<QAbstractButton *>(QStringLiteral("btnPolacz")),
                              Qt::LeftButton);
        },
        &shown);
    QTest::mouseClick(child<QAbstractButton>("btnMainPolacz"), Qt::LeftButton);
    ASSERT_TRUE(shown);
    ASSERT_EQ(DataAccessI::getDatabasePath(), other) << messages.texts().join(u'|').toStdString();

    window->ZakladkaMain()->setCurrentIndex(TFormMain::Ustawienia);
    EXPECT_EQ(child<TEditTav>("edtStopka")->text(), QStringLiteral("Stopka drugiej firmy"));
    EXPECT_EQ(child<QPlainTextEdit>("edtComments")->toPlainText(),
              QStringLiteral("Uwagi drugiej firmy"));
}

// ---- Switching the database over a typed document ------------------------------------------

struct SwitchCase
{
    const char *name;
    int answer;        // the answer to the question about the typed document
    bool switched;     // the program works in the other file afterwards
    int storedInFirst; // invoices stored in the file the program started with
};

// "BAZA DANYCH", another file, "Połącz": the typed document is asked about first, and the
// window then shows the document it holds, its total line included.
class SwitchOverTypedDocument : public TypedDocument,
                                public ::testing::WithParamInterface<SwitchCase>
{
protected:
    // The invoices stored in a database file, read on a connection of their own.
    static int invoicesIn(const QString &path)
    {
        fb::ConnectionParams params;
        params.path = path;
        fb::Attachment attachment;
        attachment.attach(params);
        int count = -1;
        {
            fb::Transaction transaction(attachment);
            transaction.start();
            fb::Statement select(attachment, transaction,
                                 QStringLiteral("SELECT COUNT(*) FROM FAKTURY"));
            auto cursor = select.openCursor();
            if (cursor->fetch())
                count = cursor->value(0).toInt();
            cursor->close();
            transaction.commit();
        }
        attachment.detach();
        return count;
    }
};

TEST_P(SwitchOverTypedDocument, AsksFirstAndShowsTheDocumentOfTheDatabaseInUse)
{
    const SwitchCase c = GetParam();
    const QString first = configuration->getDatabasePath();
    const QString other = folder.filePath(QStringLiteral("druga/Veverad.fdb"));
    QDir().mkpath(QFileInfo(other).absolutePath());
    ASSERT_TRUE(QFile::copy(QStringLiteral(GARVANTO_PROGRAM_DIR "/db/Veverad.fdb"), other));
    QFile::setPermissions(other, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    auto *place = child<QLabel>("lblDataPlace");
    ASSERT_TRUE(place->isVisible());
    EXPECT_EQ(place->text(), QStringLiteral("Baza danych: dane lokalne, plik \u201E") + first
                                 + QStringLiteral("\u201D"));

    typeInvoice();
    ASSERT_TRUE(tab->hasUnsavedChanges());
    auto *total = child<QLabel>("lblDocumentTotal");
    ASSERT_EQ(total->text(), QStringLiteral("Wartość brutto: 123,00 PLN"));

    messages.queueAnswer(c.answer);
    bool shown = false;
    bool stayedOpen = false;
    whenModalShown(
        "TFormDatabaseLogin",
        [&](QWidget *login) {
            login->findChild<QLineEdit *>(QStringLiteral("Server"))
                ->setText(QStringLiteral("localhost"));
            login->findChild<QLineEdit *>(QStringLiteral("Database"))->setText(other);
            QTest::mouseClick(login->findChild<QAbstractButton *>(QStringLiteral("btnPolacz")),
                              Qt::LeftButton);
            stayedOpen = login->isVisible();
            if (stayedOpen)
                QTest::mouseClick(login->findChild<QAbstractButton *>(QStringLiteral("btnAnuluj")),
                                  Qt::LeftButton);
        },
        &shown);
    QTest::mouseClick(child<QAbstractButton>("btnMainPolacz"), Qt::LeftButton);
    ASSERT_TRUE(shown);

    const QList<QuestionRequest> questions = messages.questions();
    ASSERT_EQ(questions.size(), 1) << messages.texts().join(u'|').toStdString();
    // The program goes on, on the other database: nothing is said of closing it.
    EXPECT_EQ(questions.first().text,
              QString::fromUtf8("Wystawiany dokument nie został zapisany, a program przełączy się "
                                "na wybraną bazę danych.\nCzy zapisać go przed przełączeniem "
                                "bazy danych?"));
    EXPECT_EQ(QStringList({questions.first().yesCaption, questions.first().noCaption,
                           questions.first().cancelCaption}),
              QStringList({QStringLiteral("Zapisz"), QStringLiteral("Nie zapisuj"),
                           QStringLiteral("Anuluj")}));
    // The other file is a new database without numbering schemes: its new document says so.
    QStringList told = messages.texts();
    told.removeAll(QStringLiteral("Nie znaleziono numeracji."));
    EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
    EXPECT_EQ(stayedOpen, !c.switched);
    EXPECT_EQ(DataAccessI::getDatabasePath(), c.switched ? other : first);
    EXPECT_EQ(module->mainParams().path, c.switched ? other : first);
    EXPECT_EQ(place->text(), QStringLiteral("Baza danych: dane lokalne, plik \u201E")
                                 + (c.switched ? other : first) + QStringLiteral("\u201D"));
    EXPECT_EQ(invoicesIn(first), c.storedInFirst);
    EXPECT_EQ(invoicesIn(other), 0);
    EXPECT_EQ(window->ZakladkaMain()->currentIndex(), int(TFormMain::Wystaw));
    if (c.switched) {
        // A new document in the new database: nothing of the old one, its total included.
        EXPECT_EQ(itemRows(), 0);
        EXPECT_EQ(child<QComboBox>("cbbSetPurchaser")->currentText(), QString());
        EXPECT_EQ(total->text(), QStringLiteral("Wartość brutto: 0,00 PLN"));
        EXPECT_FALSE(tab->hasUnsavedChanges());
    } else {
        // Nothing switched: everything typed is there, and nothing was stored.
        EXPECT_EQ(child<QComboBox>("cbbSetPurchaser")->currentText(), QStringLiteral("K1"));
        EXPECT_EQ(itemRows(), 1);
        EXPECT_EQ(total->text(), QStringLiteral("Wartość brutto: 123,00 PLN"));
        EXPECT_TRUE(tab->hasUnsavedChanges());
        EXPECT_EQ(ini->getString(QStringLiteral("Connection"), QStringLiteral("Database"),
                                 QStringLiteral("<none>")),
                  QStringLiteral("<none>"));
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, SwitchOverTypedDocument,
                         ::testing::Values(SwitchCase{"SaveThenSwitch", mrYes, true, 1},
                                           SwitchCase{"DiscardAndSwitch", mrNo, true, 0},
                                           SwitchCase{"Stay", mrCancel, false, 0}),
                         [](const auto &test) { return std::string(test.param.name); });

// ---- Which data the window works on --------------------------------------------------------

// Set GARVANTO_SCREENSHOT_DIR to keep a picture of the window and of each question asked.
void keepScreenshot(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("GARVANTO_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

void keepQuestionScreenshot(const QuestionRequest &request, const QString &name)
{
    if (qEnvironmentVariable("GARVANTO_SCREENSHOT_DIR").isEmpty())
        return;
    std::unique_ptr<QDialog> dialog = createQuestionDialog(request);
    dialog->show();
    QApplication::processEvents();
    keepScreenshot(dialog.get(), name);
}

// This computer's own database with a stored invoice, and a shared database on a Firebird
// server on loopback with the program's login. Going to the shared one and back names what is
// left behind, and the status line always says where the data is.
class SharedAndLocalData : public TypedDocument
{
protected:
    void SetUp() override
    {
        TypedDocument::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
        ASSERT_NO_FATAL_FAILURE(shareddb::put(server, kLogin, kPassword, &database));
        serverPath = database.path;
    }

    // Opens "BAZA DANYCH", lets `fill` set the fields as a user would, clicks "Połącz" with
    // `answer` ready for a question, and closes the window when it stayed open. The questions
    // asked meanwhile.
    QList<QuestionRequest> connectThroughWindow(const std::function<void(QWidget *)> &fill,
                                                int answer)
    {
        messages.clear();
        messages.queueAnswer(answer);
        bool shown = false;
        whenModalShown(
            "TFormDatabaseLogin",
            [&](QWidget *login) {
                fill(login);
                QTest::mouseClick(login->findChild<QAbstractButton *>(QStringLiteral("btnPolacz")),
                                  Qt::LeftButton);
                if (login->isVisible())
                    QTest::mouseClick(
                        login->findChild<QAbstractButton *>(QStringLiteral("btnAnuluj")),
                        Qt::LeftButton);
            },
            &shown);
        QTest::mouseClick(child<QAbstractButton>("btnMainPolacz"), Qt::LeftButton);
        EXPECT_TRUE(shown);
        return messages.questions();
    }

    void typeServer(QWidget *login)
    {
        const std::pair<const char *, QString> fields[] = {{"Server", server.server()},
                                                           {"Database", serverPath},
                                                           {"User", kLogin},
                                                           {"Password", kPassword}};
        for (const auto &[name, text] : fields) {
            auto *field = login->findChild<QLineEdit *>(QLatin1String(name));
            ASSERT_TRUE(field && field->isVisible() && field->isEnabled()) << name;
            field->setText(text);
        }
    }

    QString placeText() { return child<QLabel>("lblDataPlace")->text(); }

    const QString kLogin = QStringLiteral("GARVANTO");
    const QString kPassword = QStringLiteral("Hamulce 2026 tarcze");
    FirebirdServer server;
    shareddb::Database database;
    QString serverPath;
};

TEST_F(SharedAndLocalData, LeavingDocumentsBehindIsToldAndAskedBothWays)
{
    const QString local = configuration->getDatabasePath();
    const QString localPlace = QStringLiteral("Baza danych: dane lokalne, plik \u201E") + local
                               + QStringLiteral("\u201D");
    const QString sharedPlace = QStringLiteral("Baza danych: serwer \u201E") + server.server()
                                + QStringLiteral("\u201D, plik \u201E") + serverPath
                                + QStringLiteral("\u201D");
    // The firm's first invoice, issued on this computer alone.
    typeInvoice();
    QTest::mouseClick(child<QAbstractButton>("btnSave"), Qt::LeftButton);
    ASSERT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY")), QStringLiteral("1"))
        << messages.texts().join(u'|').toStdString();
    ASSERT_FALSE(tab->hasUnsavedChanges());
    EXPECT_EQ(placeText(), localPlace);

    const struct
    {
        const char *what;
        bool toShared;
        int answer;
        QString placeAfter;
        QStringList said;
    } steps[] = {
        {"to the shared database, answered no",
         true,
         mrNo,
         localPlace,
         {QStringLiteral("wspólną bazą danych (serwer \u201E") + server.server(),
          QStringLiteral("w pliku \u201E") + local
              + QStringLiteral("\u201D, zapisano wcześniej 1 dokument."),
          QStringLiteral("Nie zostaną one przeniesione do wspólnej bazy ani z nią połączone"),
          QStringLiteral("\u201EKilka stanowisk\u201D w pliku README.md")}},
        {"to the shared database, answered yes", true, mrYes, sharedPlace, {}},
        {"back to the local file, answered no",
         false,
         mrNo,
         sharedPlace,
         {QStringLiteral("na dane lokalne tego komputera (plik \u201E") + local,
          QStringLiteral("W tym pliku zapisano 1 dokument."),
          QStringLiteral("Dane lokalne i wspólna baza nie są połączone"),
          QStringLiteral("mogą powtórzyć numery wspólnej bazy")}},
        {"back to the local file, answered yes", false, mrYes, localPlace, {}},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        const QList<QuestionRequest> asked = connectThroughWindow(
            [&](QWidget *login) {
                if (step.toShared)
                    typeServer(login);
                else
                    // "Przywróć ustawienia": this computer's own file.
                    QTest::mouseClick(
                        login->findChild<QAbstractButton *>(QStringLiteral("btnReset")),
                        Qt::LeftButton);
            },
            step.answer);
        ASSERT_EQ(asked.size(), 1) << messages.texts().join(u'|').toStdString();
        keepQuestionScreenshot(asked.first(), QStringLiteral("data-left-behind-")
                                                  + QString::number(int(&step - steps)));
        keepScreenshot(window.get(),
                       QStringLiteral("data-place-") + QString::number(int(&step - steps)));
        EXPECT_EQ(asked.first().caption, QStringLiteral("Uwaga!"));
        EXPECT_EQ(asked.first().defaultButton, MB_DEFBUTTON2);
        for (const QString &part : step.said)
            EXPECT_TRUE(asked.first().text.contains(part)) << part.toStdString() << "\n"
                                                           << asked.first().text.toStdString();
        // The shared database is new, without numbering schemes: its new document says so.
        QStringList told = messages.texts();
        told.removeAll(QStringLiteral("Nie znaleziono numeracji."));
        EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
        EXPECT_EQ(placeText(), step.placeAfter);
        const bool onShared = step.placeAfter == sharedPlace;
        EXPECT_EQ(module->mainParams().path, onShared ? serverPath : local);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY")),
                  onShared ? QStringLiteral("0") : QStringLiteral("1"));
    }
}

// ---- Steps that end the program or replace its data ----------------------------------------

// The steps of the settings tab and the top panel after which the document being typed would
// be gone: the program ends (update, repair, reset) or the data is replaced (import).
enum class Step { Update, Repair, Import, Reset };

struct StepCase
{
    const char *name;
    Step step;
    bool typed; // a document is typed and not saved
    int answer; // the answer to the question about it (Zapisz, Nie zapisuj, Anuluj)
};

// Answers come from the catalogue's question recorder; a step's own question after the one
// about the document is answered "Nie", which ends the step there.
class StepOverTypedDocument : public TypedDocument, public ::testing::WithParamInterface<StepCase>
{
protected:
    void TearDown() override
    {
        setArchiveAndRebuildHook({});
        TFormMain::setArchiveFileChooser({});
        setUrlOpener({});
        TypedDocument::TearDown();
    }

    const char *buttonOf(Step step) const
    {
        switch (step) {
        case Step::Update:
            return "pnlAktualizuj";
        case Step::Repair:
            return "btnRepairDatabase";
        case Step::Import:
            return "btnMainImport";
        case Step::Reset:
            return "btnClearProgram";
        }
        return "";
    }

    // The invoices stored in the database file, read afresh: after a repair the window's own
    // connection is gone.
    QString storedInvoices() const
    {
        fb::ConnectionParams params;
        params.path = configuration->getDatabasePath();
        fb::Attachment attachment;
        attachment.attach(params);
        QString result;
        {
            fb::Transaction transaction(attachment);
            transaction.start();
            fb::Statement select(attachment, transaction,
                                 QStringLiteral("SELECT COUNT(*) || '|' || "
                                                "COALESCE(MAX(ID_KONTRAHENTA), '') FROM FAKTURY"));
            auto cursor = select.openCursor();
            if (cursor->fetch())
                result = cursor->value(0).toString().trimmed();
            cursor->close();
            transaction.commit();
        }
        attachment.detach();
        return result;
    }

    FakeHttpServer server;
};

TEST_P(StepOverTypedDocument, AsksAboutTheDocumentFirstAndDoesWhatTheUserChose)
{
    const StepCase c = GetParam();
    if (c.typed)
        typeInvoice();
    ASSERT_EQ(tab->hasUnsavedChanges(), c.typed);
    const int typedRows = itemRows();

    window->ZakladkaMain()->setCurrentIndex(TFormMain::Ustawienia);
    if (c.step == Step::Update) {
        // The first click only reads the newest version: it ends nothing and asks nothing.
        server.reply("GET", "/wersja.txt", 200, "2026.10");
        ini->setString(QStringLiteral("Admin"), QStringLiteral("VersionFileAddress"),
                       server.url(QStringLiteral("/wersja.txt")));
        child<QAbstractButton>("pnlAktualizuj")->click();
        ASSERT_EQ(child<QAbstractButton>("pnlAktualizuj")->text(), QStringLiteral("Aktualizuj"));
        ASSERT_TRUE(messages.questions().isEmpty());
    }
    // The repair is the real one, with its archive and rebuild of the database file.
    if (c.step == Step::Repair)
        installArchiveAndRebuild();
    bool chooserShown = false;
    TFormMain::setArchiveFileChooser(
        [&](QWidget *, bool, const QString &, const QString &, const QString &) {
            chooserShown = true;
            return folder.filePath(QStringLiteral("kopia.zip"));
        });
    QStringList opened;
    setUrlOpener([&opened](const QUrl &url) {
        opened << url.toString();
        return true;
    });
    const int pageBefore = window->ZakladkaMain()->currentIndex();

    if (c.typed)
        messages.queueAnswer(c.answer);
    auto *button = child<QAbstractButton>(buttonOf(c.step));
    ASSERT_TRUE(button->isVisible() && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);

    const QList<QuestionRequest> questions = messages.questions();
    const QString told = messages.texts().join(u'|');
    if (c.typed) {
        ASSERT_FALSE(questions.isEmpty()) << told.toStdString();
        const QuestionRequest &asked = questions.first();
        EXPECT_EQ(asked.text, QString::fromUtf8("Wystawiany dokument nie został zapisany.\nCzy "
                                                "zapisać go przed zamknięciem programu?"));
        EXPECT_TRUE(asked.withCancel);
        EXPECT_EQ(QStringList({asked.yesCaption, asked.noCaption, asked.cancelCaption}),
                  QStringList({QStringLiteral("Zapisz"), QStringLiteral("Nie zapisuj"),
                               QStringLiteral("Anuluj")}));
    }
    const qsizetype ownQuestion = c.typed ? 1 : 0;

    if (c.answer == mrCancel) {
        // Nothing ran, and everything typed is there.
        EXPECT_EQ(questions.size(), 1);
        EXPECT_TRUE(messages.texts().isEmpty()) << told.toStdString();
        EXPECT_FALSE(chooserShown);
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(QFile::exists(configuration->getIniPath()));
        EXPECT_TRUE(QDir(configuration->getDataFolder())
                        .entryList({QStringLiteral("dane_*.zip")})
                        .isEmpty())
            << "no safety archive of a step that did not run";
        // The document kept is shown.
        EXPECT_EQ(window->ZakladkaMain()->currentIndex(), int(TFormMain::Wystaw));
        EXPECT_EQ(child<QComboBox>("cbbSetPurchaser")->currentText(), QStringLiteral("K1"));
        EXPECT_EQ(child<QComboBox>("cbbSetWare")->currentText(), QStringLiteral("T2"));
        EXPECT_EQ(itemRows(), typedRows);
        EXPECT_TRUE(tab->hasUnsavedChanges());
        EXPECT_EQ(storedInvoices(), QStringLiteral("0|"));
        return;
    }

    // The step went on: its own question came next, or (the repair, which has none) it ran
    // to its end and the program closed.
    switch (c.step) {
    case Step::Update:
    case Step::Import:
    case Step::Reset: {
        ASSERT_EQ(questions.size(), ownQuestion + 1) << told.toStdString();
        const QString next = questions.at(ownQuestion).text;
        const char *expected = c.step == Step::Update   ? "Czy chcesz pobrać i zainstalować"
                               : c.step == Step::Import ? "Czy zastąpić aktualne dane"
                                                        : "Ta operacja wyczyści WSZYSTKIE";
        EXPECT_TRUE(next.startsWith(QString::fromUtf8(expected))) << next.toStdString();
        EXPECT_EQ(chooserShown, c.step == Step::Import);
        // Answered "Nie": the program goes on, on the page the step was started from.
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->ZakladkaMain()->currentIndex(),
                  c.step == Step::Import ? int(TFormMain::Wystaw) : pageBefore);
        break;
    }
    case Step::Repair:
        EXPECT_EQ(questions.size(), ownQuestion);
        EXPECT_TRUE(told.startsWith(QStringLiteral("Naprawa bazy danych przebiegła pomyślnie.")))
            << told.toStdString();
        EXPECT_FALSE(window->isVisible());
        break;
    }
    // "Zapisz" stored the invoice before the step (and it is in the repaired database too);
    // "Nie zapisuj" stored nothing.
    EXPECT_EQ(storedInvoices(),
              c.typed && c.answer == mrYes ? QStringLiteral("1|K1") : QStringLiteral("0|"));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, StepOverTypedDocument,
    ::testing::Values(StepCase{"RepairSave", Step::Repair, true, mrYes},
                      StepCase{"RepairDiscard", Step::Repair, true, mrNo},
                      StepCase{"RepairCancel", Step::Repair, true, mrCancel},
                      StepCase{"RepairNothingTyped", Step::Repair, false, mrNo},
                      StepCase{"ImportSave", Step::Import, true, mrYes},
                      StepCase{"ImportDiscard", Step::Import, true, mrNo},
                      StepCase{"ImportCancel", Step::Import, true, mrCancel},
                      StepCase{"ImportNothingTyped", Step::Import, false, mrNo},
                      StepCase{"ResetSave", Step::Reset, true, mrYes},
                      StepCase{"ResetDiscard", Step::Reset, true, mrNo},
                      StepCase{"ResetCancel", Step::Reset, true, mrCancel},
                      StepCase{"ResetNothingTyped", Step::Reset, false, mrNo},
                      StepCase{"UpdateSave", Step::Update, true, mrYes},
                      StepCase{"UpdateDiscard", Step::Update, true, mrNo},
                      StepCase{"UpdateCancel", Step::Update, true, mrCancel},
                      StepCase{"UpdateNothingTyped", Step::Update, false, mrNo}),
    [](const auto &test) { return std::string(test.param.name); });

} // namespace
