#include "MainWindowFixture.h"
#include "ModalAnswer.h"
#include "TestPaths.h"

#include <DataAccess.h>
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
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The edges of a working day in the main window: closing it over a document typed in the
// issue tab, and the connection window opened over one. The question about the document is
// the real window the user sees, answered by clicking its buttons.
class DayEdges : public MainWindowTest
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

    QuestionPresenter previousQuestions;
    TIssueTab *tab = nullptr;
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

} // namespace
