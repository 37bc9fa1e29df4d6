/*
 * Turns message and question requests into modal Qt windows. installQtMessagePresenters registers
 * two callbacks; each moves its work to the UI thread, builds the window through a factory, runs
 * it and destroys it. Questions come as a plain Yes/No box or as a dialog with its own captions,
 * and execQuestionDialog reduces both to the same three answers. The calling thread is held until
 * the window closes, which is why the callbacks can share local variables by reference.
 */
#include "QtMessagePresenters.h"

#include <PlainMessageBox.h>

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int customButtonWidth = 145;
constexpr int customButtonGap = 5;

// Widgets live on the UI thread only; a message from the archive worker waits
// there until the user has answered on the UI thread.
template<typename Function>
void runOnUiThread(Function function)
{
    // Without a QApplication no widget may be created, so the function is skipped and the caller
    // keeps the result it started with.
    QCoreApplication *app = QCoreApplication::instance();
    if (!qobject_cast<QApplication *>(app))
        return;
    // The direct call is needed on the UI thread itself: a blocking queued call to one's own
    // thread would wait for itself forever.
    if (QThread::currentThread() == app->thread())
        function();
    else
        QMetaObject::invokeMethod(app, function, Qt::BlockingQueuedConnection);
}

QPushButton *addCustomButton(QDialog &dialog, QHBoxLayout &row, const QString &name,
                             const QString &caption, int result, bool fixedWidth)
{
    auto *button = new QPushButton(caption, &dialog);
    button->setObjectName(name);
    if (fixedWidth)
        button->setFixedWidth(customButtonWidth);
    row.addWidget(button);
    // The result passed to done() becomes the return value of exec(), which execQuestionDialog
    // reads. The dialog is captured by reference, and as the button's parent it outlives the
    // button.
    QObject::connect(button, &QPushButton::clicked, &dialog,
                     [&dialog, result] { dialog.done(result); });
    return button;
}

std::unique_ptr<QDialog> createCustomQuestionDialog(const QuestionRequest &request)
{
    auto dialog = std::make_unique<QDialog>();
    dialog->setWindowTitle(QGuiApplication::applicationDisplayName());
    auto *layout = new QVBoxLayout(dialog.get());
    auto *label = new QLabel(request.text, dialog.get());
    label->setObjectName(QStringLiteral("Message"));
    label->setTextFormat(Qt::PlainText);
    // A long question wraps instead of making the window wider than the screen; a short one
    // keeps each of its lines whole (a wrapping label alone would pick a narrow width).
    label->setWordWrap(true);
    // Width is measured line by line, since the text may hold its own line breaks. On a screen
    // 1920 wide the room is 1152: a widest line of 300 gives a minimum of 302, while one of 1500
    // is held to 1152 and wraps.
    int widest = 0;
    for (const QString &line : request.text.split(u'\n'))
        widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
    // Used only when no screen is reported.
    int room = 600;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        room = screen->availableGeometry().width() * 3 / 5;
    label->setMinimumWidth(std::min(widest + 2, room));
    layout->addWidget(label);

    // Without Cancel the two captions are long, so the buttons get a fixed
    // width and the dialog is at least as wide as both plus its margins.
    const bool fixedWidth = !request.withCancel;
    auto *row = new QHBoxLayout;
    row->setSpacing(customButtonGap);
    row->addStretch(1);
    QPushButton *yes = addCustomButton(*dialog, *row, QStringLiteral("Yes"), request.yesCaption,
                                       mrYes, fixedWidth);
    QPushButton *no = addCustomButton(*dialog, *row, QStringLiteral("No"), request.noCaption, mrNo,
                                      fixedWidth);
    // The two stay of one width, wider than usual only when a caption needs it.
    if (fixedWidth) {
        // Size hints still follow the captions after the fixed width was set. Hints of 180 and 90
        // make both buttons 180 wide; 120 and 90 leave both at 145.
        const int width = std::max({customButtonWidth, yes->sizeHint().width(),
                                    no->sizeHint().width()});
        yes->setFixedWidth(width);
        no->setFixedWidth(width);
    }
    if (request.withCancel)
        addCustomButton(*dialog, *row, QStringLiteral("Cancel"), request.cancelCaption, mrCancel,
                        false);
    row->addStretch(1);
    layout->addLayout(row);
    if (fixedWidth) {
        // With both buttons at 145, the row takes 145 + 5 + 145 = 295, and side margins of 5 bring
        // the dialog to at least 305.
        layout->setContentsMargins(customButtonGap, layout->contentsMargins().top(),
                                   customButtonGap, layout->contentsMargins().bottom());
    }
    yes->setDefault(true);
    yes->setFocus();
    return dialog;
}

std::unique_ptr<QDialog> createPlainQuestionBox(const QuestionRequest &request)
{
    const QMessageBox::Icon icon
        = request.icon == MB_ICONWARNING ? QMessageBox::Warning : QMessageBox::Question;
    auto box = std::make_unique<QMessageBox>(icon, request.caption, request.text,
                                             QMessageBox::Yes | QMessageBox::No);
    box->setTextFormat(Qt::PlainText);
    box->setDefaultButton(request.defaultButton == MB_DEFBUTTON2 ? QMessageBox::No
                                                                 : QMessageBox::Yes);
    // Naming the escape button makes Esc and the window's close button count as No.
    box->setEscapeButton(QMessageBox::No);
    return box;
}

} // namespace

std::unique_ptr<QMessageBox> createMessageBox(int kind, const QString &caption, const QString &text)
{
    // Stays as it is for mtPlain, which is a valid kind shown without an icon; an unknown kind
    // returns null instead.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (kind) {
    case mtInformation:
        icon = QMessageBox::Information;
        break;
    case mtWarning:
        icon = QMessageBox::Warning;
        break;
    case mtError:
        icon = QMessageBox::Critical;
        break;
    case mtPlain:
        break;
    default:
        return nullptr;
    }
    auto box = std::make_unique<QMessageBox>(icon, caption, text, QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);
    return box;
}

std::unique_ptr<QDialog> createQuestionDialog(const QuestionRequest &request)
{
    return request.custom ? createCustomQuestionDialog(request) : createPlainQuestionBox(request);
}

int execQuestionDialog(QDialog &dialog)
{
    const int code = dialog.exec();
    // A message box reports its own button codes from exec(), not the mr values, so the clicked
    // button is compared instead. The custom dialog returns the mr value given to done(); a
    // rejection by Esc or closing falls through to mrCancel.
    if (auto *box = qobject_cast<QMessageBox *>(&dialog))
        return box->clickedButton() == box->button(QMessageBox::Yes) ? mrYes : mrNo;
    return code == mrYes || code == mrNo ? code : mrCancel;
}

void installQtMessagePresenters()
{
    setMessageBoxPresenter([](int kind, const QString &caption, const QString &text) {
        runOnUiThread([&] {
            // An unknown kind gives no box, and the message is then silently dropped.
            if (std::unique_ptr<QMessageBox> box = createMessageBox(kind, caption, text))
                box->exec();
        });
    });
    setQuestionPresenter([](const QuestionRequest &request) {
        // Remains the answer when runOnUiThread cannot run the question at all.
        int answer = mrCancel;
        runOnUiThread([&] {
            std::unique_ptr<QDialog> dialog = createQuestionDialog(request);
            answer = execQuestionDialog(*dialog);
        });
        return answer;
    });
}
