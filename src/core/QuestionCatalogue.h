#pragma once

#include "MessageBox.h"

#include <QString>

// One numbered yes/no question: its text, the caption of its box, the icon
// (MB_ICONQUESTION or MB_ICONWARNING) and the default button (MB_DEFBUTTON2 for
// No, 0 for Yes).
struct QuestionResult
{
    QString text;
    QString caption;
    int icon = MB_ICONQUESTION;
    int defaultButton = MB_DEFBUTTON2;
    // The answer that stops the action the question belongs to: Yes for a question whether
    // to stop, else Cancel. A question held back is taken as this answer.
    int stopAnswer = mrCancel;
};

// Replacement captions for the Yes, No and Cancel buttons of a question dialog.
struct QuestionButtonResult
{
    QString yesCaption;
    QString noCaption;
    QString cancelCaption;
};

// Fills `result` with question `number` (0..23) and returns true. Any other
// number gives false and leaves the defaults: empty text, caption "Uwaga!",
// question icon, No as the default button.
bool getQuestion(int number, QuestionResult &result);

// Fills `result` with button set `set` (0..3) and returns true; any other set
// gives false and three empty captions.
bool getQuestionButtons(int set, QuestionButtonResult &result);

// Asks question `number` in a Yes/No box. True only for Yes; a number without a
// question gives false without showing anything.
bool askQuestion(int number);
// The same question with `addition` after its own text, in a paragraph of its own: what the
// answer means in the case at hand. An empty addition asks the question as it is.
bool askQuestion(int number, const QString &addition);

// Confirms an action on `count` selected rows: 1 print, 2 save, 3 send, 5 delete.
// Any other action goes ahead without asking. With no row selected, message 37
// is shown and the answer is false. True only for Yes.
bool confirmSelectedRows(int action, int count);

// Asks question `number` in a dialog whose buttons carry the captions of button
// set `set` (Yes and No, plus Cancel when `withCancel`). Returns mrYes, mrNo or
// mrCancel (also when the dialog is closed otherwise), or -1 without showing
// anything when the question or the set does not exist. In Ukrainian the text and
// the captions the dictionary holds are shown translated.
int askCustomQuestion(int number, int set, bool withCancel);
