#include <MessageCatalogue.h>
#include <PlainMessageBox.h>
#include <QuestionCatalogue.h>
#include <QtMessagePresenters.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>

namespace {

// Installs the real presenters for one test and puts the previous ones back.
class QtPresenters : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_messages = setMessageBoxPresenter({});
        m_questions = setQuestionPresenter({});
        installQtMessagePresenters();
    }
    void TearDown() override
    {
        setMessageBoxPresenter(std::move(m_messages));
        setQuestionPresenter(std::move(m_questions));
    }

private:
    MessageBoxPresenter m_messages;
    QuestionPresenter m_questions;
};

// Waits for the next modal window and hands it to `act`, from inside its event loop.
void whenModalAppears(std::function<void(QWidget *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            act(modal);
        }
    });
    timer->start();
}

} // namespace

TEST(QtMessagePresenters, MessageBoxCaptionAndIconFollowTheKind)
{
    const struct
    {
        int kind;
        QString caption;
        QMessageBox::Icon icon;
    } cases[] = {
        {mtInformation, QStringLiteral("Informacja"), QMessageBox::Information},
        {mtWarning, QStringLiteral("Uwaga!"), QMessageBox::Warning},
        {mtError, QStringLiteral("Błąd aplikacji!"), QMessageBox::Critical},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        std::unique_ptr<QMessageBox> box
            = createMessageBox(c.kind, c.caption, QStringLiteral("a\nb"));
        ASSERT_TRUE(box);
        EXPECT_EQ(box->windowTitle(), c.caption);
        EXPECT_EQ(box->icon(), c.icon);
        EXPECT_EQ(box->text(), QStringLiteral("a\nb"));
        EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
        EXPECT_EQ(box->parentWidget(), nullptr);
    }
    EXPECT_FALSE(createMessageBox(3, QStringLiteral("x"), QStringLiteral("y")));
    // A plain box: its own caption, no icon.
    std::unique_ptr<QMessageBox> plain
        = createMessageBox(mtPlain, QStringLiteral("Terminarz"), QStringLiteral("notatka"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->windowTitle(), QStringLiteral("Terminarz"));
    EXPECT_EQ(plain->icon(), QMessageBox::NoIcon);
}

TEST(QtMessagePresenters, PlainQuestionBoxHasIconAndDefaultButton)
{
    for (const auto &[icon, defaultButton] :
         {std::pair{MB_ICONWARNING, MB_DEFBUTTON2}, std::pair{MB_ICONQUESTION, 0}}) {
        QuestionRequest request;
        request.text = QStringLiteral("Czy?");
        request.caption = QStringLiteral("Potwierdzenie");
        request.icon = icon;
        request.defaultButton = defaultButton;
        std::unique_ptr<QDialog> dialog = createQuestionDialog(request);
        auto *box = qobject_cast<QMessageBox *>(dialog.get());
        ASSERT_TRUE(box);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Potwierdzenie"));
        EXPECT_EQ(box->text(), QStringLiteral("Czy?"));
        EXPECT_EQ(box->icon(),
                  icon == MB_ICONWARNING ? QMessageBox::Warning : QMessageBox::Question);
        EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(box->defaultButton(),
                  box->button(defaultButton == MB_DEFBUTTON2 ? QMessageBox::No : QMessageBox::Yes));
        EXPECT_EQ(box->parentWidget(), nullptr);
    }
}

TEST(QtMessagePresenters, CustomDialogWithoutCancelCentresTwoWideButtons)
{
    QuestionRequest request;
    request.custom = true;
    request.text = QStringLiteral("?");
    request.yesCaption = QStringLiteral("Popraw datę");
    request.noCaption = QStringLiteral("Wystaw w trybie offline");
    std::unique_ptr<QDialog> dialog = createQuestionDialog(request);
    dialog->show();
    QApplication::processEvents();

    auto *yes = dialog->findChild<QPushButton *>(QStringLiteral("Yes"));
    auto *no = dialog->findChild<QPushButton *>(QStringLiteral("No"));
    ASSERT_TRUE(yes && no);
    EXPECT_FALSE(dialog->findChild<QPushButton *>(QStringLiteral("Cancel")));
    EXPECT_EQ(yes->text(), request.yesCaption);
    EXPECT_EQ(no->text(), request.noCaption);
    EXPECT_EQ(yes->width(), 145);
    EXPECT_EQ(no->width(), 145);
    EXPECT_EQ(no->x(), yes->x() + 145 + 5);
    const int total = 145 + 145 + 5;
    EXPECT_GE(dialog->width(), total + 10);
    // Centred: the space left of Yes and right of No differ by rounding at most.
    EXPECT_LE(std::abs(yes->x() - (dialog->width() - (no->x() + no->width()))), 1);
}

TEST(QtMessagePresenters, CustomDialogWithCancelHasThreeButtons)
{
    QuestionRequest request;
    request.custom = true;
    request.withCancel = true;
    request.text = QStringLiteral("?");
    request.yesCaption = QStringLiteral("Dodaj z GUS");
    request.noCaption = QStringLiteral("Dodaj");
    request.cancelCaption = QStringLiteral("Anuluj");
    std::unique_ptr<QDialog> dialog = createQuestionDialog(request);
    EXPECT_FALSE(qobject_cast<QMessageBox *>(dialog.get()));
    EXPECT_EQ(dialog->parentWidget(), nullptr);
    QStringList captions;
    for (const char *name : {"Yes", "No", "Cancel"}) {
        auto *button = dialog->findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        captions.append(button->text());
    }
    EXPECT_EQ(captions,
              (QStringList{request.yesCaption, request.noCaption, request.cancelCaption}));
}

TEST_F(QtPresenters, ShowsARealMessageBoxAndWaitsForIt)
{
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    whenModalAppears([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        ASSERT_TRUE(box);
        caption = box->windowTitle();
        icon = box->icon();
        box->button(QMessageBox::Ok)->click();
    });
    showNumberedMessage(52, QStringLiteral("ABC"));
    EXPECT_EQ(caption, QStringLiteral("Uwaga!"));
    EXPECT_EQ(icon, QMessageBox::Warning);
}

TEST_F(QtPresenters, CustomQuestionAnswersWhatTheUserPicked)
{
    whenModalAppears(
        [](QWidget *modal) { modal->findChild<QPushButton *>(QStringLiteral("Cancel"))->click(); });
    EXPECT_EQ(askCustomQuestion(12, 0, true), mrCancel);

    whenModalAppears(
        [](QWidget *modal) { modal->findChild<QPushButton *>(QStringLiteral("No"))->click(); });
    EXPECT_EQ(askCustomQuestion(20, 1, false), mrNo);

    whenModalAppears([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
    EXPECT_EQ(askCustomQuestion(22, 2, false), mrCancel);
}

TEST_F(QtPresenters, PlainQuestionIsYesOnlyWhenYesIsClicked)
{
    whenModalAppears([](QWidget *modal) {
        qobject_cast<QMessageBox *>(modal)->button(QMessageBox::Yes)->click();
    });
    EXPECT_TRUE(askQuestion(6));

    whenModalAppears([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
    EXPECT_FALSE(askQuestion(6));
}

TEST_F(QtPresenters, MessageFromAWorkerThreadIsShownOnTheUiThread)
{
    QThread *shownOn = nullptr;
    whenModalAppears([&](QWidget *modal) {
        shownOn = modal->thread();
        qobject_cast<QMessageBox *>(modal)->button(QMessageBox::Ok)->click();
    });
    std::atomic<bool> done = false;
    std::thread worker([&] {
        showNumberedMessage(29, QString());
        done = true;
    });
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    worker.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(shownOn, QApplication::instance()->thread());
}
