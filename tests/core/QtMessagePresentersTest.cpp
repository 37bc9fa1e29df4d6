/*
 * Checks the Qt windows behind messages and questions at two levels. Some tests build a window
 * directly with createMessageBox or createQuestionDialog and inspect its captions, icon, buttons
 * and geometry. The QtPresenters tests install the real presenters and go through the catalogue
 * calls, which block until the modal window is closed. For those, whenModalAppears has to be
 * called first: it arms a timer that finds the window from inside its event loop and answers it. A
 * QApplication must exist before any of this runs.
 */
#include <MessageCatalogue.h>
#include <PlainMessageBox.h>
#include <QuestionCatalogue.h>
#include <QtMessagePresenters.h>
#include <QtTranslations.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

namespace {

// Installs the real presenters for one test and puts the previous ones back.
class QtPresenters : public ::testing::Test
{
protected:
    // Each setter returns the presenter it replaces. The old ones must be taken out before the Qt
    // ones go in, or TearDown would put the Qt presenters back.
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
    // The timer has no parent and outlives this function, which returns before any window exists.
    // It deletes itself once it has served one window, so every expected window needs its own
    // call.
    auto *timer = new QTimer;
    timer->setInterval(10);
    // Both captures are copies, because the parameter and the local pointer are gone by the time
    // the timer fires.
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            // Stopped before act runs, since act may process events and a further timeout would
            // call it a second time. deleteLater is needed because the timer is still emitting the
            // signal that runs this lambda.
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
        // Without a parent the returned unique_ptr is the sole owner of the box.
        EXPECT_EQ(box->parentWidget(), nullptr);
    }
    // A kind outside the known ones yields no box at all, so callers have to test the pointer.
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
    // MB_DEFBUTTON2 makes the second button, No, the one Enter presses; 0 leaves the first button,
    // Yes. The two pairs cover both choices together with both icons.
    for (const auto &[icon, defaultButton] :
         {std::pair{MB_ICONWARNING, MB_DEFBUTTON2}, std::pair{MB_ICONQUESTION, 0}}) {
        QuestionRequest request;
        request.text = QStringLiteral("Czy?");
        request.caption = QStringLiteral("Potwierdzenie");
        request.icon = icon;
        request.defaultButton = defaultButton;
        std::unique_ptr<QDialog> dialog = createQuestionDialog(request);
        // A request whose custom flag is left alone becomes a standard message box. A custom one
        // becomes a different dialog, as the three-button test checks.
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

// Two buttons of one width, 145 pixels or what the longer caption needs, 5 apart, centred.
TEST(QtMessagePresenters, CustomDialogWithoutCancelCentresTwoWideButtons)
{
    // The longer captions let the size hint decide the width if it exceeds 145 pixels; the short
    // pair leaves room for the 145 minimum to apply.
    const struct
    {
        const char *yes;
        const char *no;
    } cases[] = {{"Tak", "Nie"}, {"Popraw datę", "Wystaw w trybie offline"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.no);
        QuestionRequest request;
        request.custom = true;
        request.text = QStringLiteral("?");
        request.yesCaption = QString::fromUtf8(c.yes);
        request.noCaption = QString::fromUtf8(c.no);
        std::unique_ptr<QDialog> dialog = createQuestionDialog(request);
        dialog->show();
        // The geometry is final only after the show and layout events have been handled.
        QApplication::processEvents();

        // Buttons are found by object name, which stays the same whatever caption the request
        // gives them.
        auto *yes = dialog->findChild<QPushButton *>(QStringLiteral("Yes"));
        auto *no = dialog->findChild<QPushButton *>(QStringLiteral("No"));
        ASSERT_TRUE(yes && no);
        EXPECT_FALSE(dialog->findChild<QPushButton *>(QStringLiteral("Cancel")));
        EXPECT_EQ(yes->text(), request.yesCaption);
        EXPECT_EQ(no->text(), request.noCaption);
        // Worked out from the real size hints, so the test holds with any font. With hints of 80
        // and 190 both buttons must be 190 wide, and No starts 195 pixels right of Yes.
        const int width = std::max({145, yes->sizeHint().width(), no->sizeHint().width()});
        EXPECT_EQ(yes->width(), width);
        EXPECT_EQ(no->width(), width);
        EXPECT_EQ(no->x(), yes->x() + width + 5);
        // With both buttons at the 145 minimum this asks for at least 2 * 145 + 5 + 10 = 305
        // pixels.
        EXPECT_GE(dialog->width(), 2 * width + 5 + 10);
        // Centred: the space left of Yes and right of No differ by rounding at most.
        EXPECT_LE(std::abs(yes->x() - (dialog->width() - (no->x() + no->width()))), 1);
    }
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
    // Collected by name in the order Yes, No, Cancel, so one comparison shows that each caption
    // reached its own button. It says nothing about their order on the screen.
    QStringList captions;
    for (const char *name : {"Yes", "No", "Cancel"}) {
        auto *button = dialog->findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        captions.append(button->text());
    }
    EXPECT_EQ(captions,
              (QStringList{request.yesCaption, request.noCaption, request.cancelCaption}));
}

// Every question of the catalogue, as a Yes/No box and with each set of its own buttons, with
// and without Cancel: with Qt's Polish texts loaded no button reads English, every caption is
// whole and the window fits the screen. GARVANTO_SCREENSHOT_DIR keeps a picture of each.
TEST(QtMessagePresenters, EveryQuestionWindowSpeaksPolishAndFitsTheScreen)
{
    // Has to come before the dialogs are built, because a standard button takes its text from the
    // translator installed at that moment.
    ASSERT_TRUE(installQtTranslations(0)) << "install qt6-translations-l10n";
    const QString shots = qEnvironmentVariable("GARVANTO_SCREENSHOT_DIR");
    const QStringList english{QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Cancel"),
                              QStringLiteral("OK")};
    QList<QuestionRequest> requests;
    // Runs until the first number without a question, so new questions are picked up by
    // themselves. A gap in the numbering would end the walk early.
    for (int number = 0;; ++number) {
        QuestionResult question;
        if (!getQuestion(number, question))
            break;
        QuestionRequest plain;
        plain.text = question.text;
        plain.caption = question.caption;
        plain.icon = question.icon;
        plain.defaultButton = question.defaultButton;
        requests.append(plain);
        // The button sets are walked the same way. With 25 questions and 4 sets this gives 25 * (1
        // + 4 * 2) = 225 requests.
        for (int set = 0;; ++set) {
            QuestionButtonResult buttons;
            if (!getQuestionButtons(set, buttons))
                break;
            for (const bool withCancel : {false, true}) {
                // Starts from the plain request, so text, caption, icon and default button stay
                // the same and only the buttons vary.
                QuestionRequest custom = plain;
                custom.custom = true;
                custom.withCancel = withCancel;
                custom.yesCaption = buttons.yesCaption;
                custom.noCaption = buttons.noCaption;
                custom.cancelCaption = buttons.cancelCaption;
                requests.append(custom);
            }
        }
    }
    // If the catalogue loop stopped at once, the checks below would pass without having looked at
    // a window.
    ASSERT_GT(requests.size(), 20);
    int shown = 0;
    for (const QuestionRequest &request : requests) {
        SCOPED_TRACE(request.text.left(60).toStdString() + " / " + request.yesCaption.toStdString()
                     + (request.withCancel ? " +cancel" : ""));
        std::unique_ptr<QDialog> dialog = createQuestionDialog(request);
        dialog->show();
        QApplication::processEvents();
        const QRect screen = dialog->screen()->availableGeometry();
        // frameGeometry includes the title bar and borders, and availableGeometry leaves out areas
        // such as panels, so the whole window is compared with the usable space.
        EXPECT_LE(dialog->frameGeometry().width(), screen.width());
        EXPECT_LE(dialog->frameGeometry().height(), screen.height());
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            // A hidden button has no meaningful laid-out width, and the user does not read its
            // caption.
            if (!button->isVisible())
                continue;
            // The ampersand marks the shortcut letter. Left in, "&Yes" would not match "Yes" and
            // an untranslated button would go unnoticed.
            const QString caption = QString(button->text()).remove(u'&');
            EXPECT_FALSE(english.contains(caption)) << caption.toStdString();
            EXPECT_GE(button->width(), button->sizeHint().width()) << caption.toStdString();
        }
        // A line that fits in a fair share of the screen is never broken.
        if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("Message"))) {
            for (const QString &line : request.text.split(u'\n')) {
                const int advance = label->fontMetrics().horizontalAdvance(line);
                if (advance <= screen.width() * 3 / 5) {
                    EXPECT_GE(label->width(), advance) << line.toStdString();
                }
            }
        }
        if (!shots.isEmpty())
            dialog->grab().save(QDir(shots).filePath(QStringLiteral("question-%1.png").arg(shown)));
        // Counts every request whether or not pictures are kept, so the number in a file name is
        // the request's place in the list.
        ++shown;
    }
}

TEST_F(QtPresenters, ShowsARealMessageBoxAndWaitsForIt)
{
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Runs while showNumberedMessage below is still blocked, so the locals captured by reference
    // are alive. Caption and icon are read before the click, which ends the box.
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

    // reject() is what Escape or closing the window leads to. This dialog has no Cancel button,
    // yet the answer is still mrCancel.
    whenModalAppears([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
    EXPECT_EQ(askCustomQuestion(22, 2, false), mrCancel);
}

TEST_F(QtPresenters, PlainQuestionIsYesOnlyWhenYesIsClicked)
{
    whenModalAppears([](QWidget *modal) {
        qobject_cast<QMessageBox *>(modal)->button(QMessageBox::Yes)->click();
    });
    EXPECT_TRUE(askQuestion(6));

    // Dismissing a Yes/No box without picking a button must count as a refusal.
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
    // Written by the worker and read by this thread's loop, hence atomic. It turns true only after
    // showNumberedMessage has returned in the worker.
    std::atomic<bool> done = false;
    std::thread worker([&] {
        showNumberedMessage(29, QString());
        done = true;
    });
    QElapsedTimer clock;
    clock.start();
    // This thread has to keep handling events, because the box lives here and the worker gets no
    // further until it is answered. Joining straight away would leave both threads waiting for
    // each other. The loop gives up after ten seconds.
    while (!done && clock.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    worker.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(shownOn, QApplication::instance()->thread());
}
