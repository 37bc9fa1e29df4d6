#pragma once

#include <QString>

#include <functional>

// Kinds of a plain message box: 0 information, 1 warning, 2 error.
enum MessageType { mtInformation = 0, mtWarning = 1, mtError = 2 };

// Every plain message box of the program goes through here. The window layer
// installs a presenter that shows a real box; tests install one that records.
// Without a presenter, the call does nothing. A kind outside 0..2 shows nothing.
// Returns when the presenter returns, that is when the user has closed the box.
void showMessageBox(int kind, const QString &text);

// The same box under its own caption where the kind's caption would misname what happened
// (a database that cannot be reached is no error of the application).
void showTitledMessageBox(int kind, const QString &caption, const QString &text);

// The box of showMessageBox with the kind's caption in the interface's language: the notices
// a lost server, a restore or a renumbering brings are read whole in that language.
void showInterfaceMessageBox(int kind, const QString &text);

using MessageBoxPresenter
    = std::function<void(int kind, const QString &caption, const QString &text)>;
// Installs the presenter and returns the one it replaces.
MessageBoxPresenter setMessageBoxPresenter(MessageBoxPresenter presenter);

// Style values of a Yes/No question box; the numbers are the ones the stored
// question records carry.
constexpr int MB_ICONQUESTION = 32;
constexpr int MB_ICONWARNING = 48;
// Makes the second button (No) the default one; 0 leaves it on Yes.
constexpr int MB_DEFBUTTON2 = 256;

// Answers of a question box or dialog.
enum ModalResult { mrCancel = 2, mrYes = 6, mrNo = 7 };

// One question to put to the user. Two shapes exist:
// - the plain Yes/No box (custom false): text, caption, icon and default button;
// - the button dialog (custom true): text without icon, its own caption and
//   default, and buttons Yes and No (and Cancel when withCancel) relabelled with
//   yesCaption, noCaption and cancelCaption.
struct QuestionRequest
{
    QString text;
    QString caption;
    int icon = MB_ICONQUESTION;
    int defaultButton = MB_DEFBUTTON2;
    bool custom = false;
    bool withCancel = false;
    QString yesCaption;
    QString noCaption;
    QString cancelCaption;
    // The answer of a question held back (by the gate of a lost database server): the choice
    // that stops the action. Cancel, unless Yes is what stops it ("przerwać?").
    int heldBackAnswer = mrCancel;
};

// Every question of the program goes through here. Returns the answer: mrYes,
// mrNo, or mrCancel when the box was closed without a choice. Without a
// presenter nothing is shown and the answer is mrCancel.
int showQuestionBox(const QuestionRequest &request);

using QuestionPresenter = std::function<int(const QuestionRequest &request)>;
// Installs the presenter and returns the one it replaces.
QuestionPresenter setQuestionPresenter(QuestionPresenter presenter);
