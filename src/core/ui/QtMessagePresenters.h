#pragma once

#include <MessageBox.h>

#include <QString>

#include <memory>

class QDialog;
class QMessageBox;

// The window side of the message and question catalogues. The factories build
// the boxes without showing them, so their captions, icons and buttons can be
// checked; the presenters show them modally.

// The box of a plain message of `kind` (0 information, 1 warning, 2 error):
// OK button, the kind's icon, no owner window. Null for any other kind.
std::unique_ptr<QMessageBox> createMessageBox(int kind, const QString &caption,
                                              const QString &text);

// The window of a question. A plain request gives a Yes/No box with its caption,
// icon and default button. A custom request gives a dialog without icon whose
// buttons, named "Yes", "No" and "Cancel", carry the request's captions; without
// Cancel the two buttons are 145 pixels wide (both wider when a caption needs it),
// 5 apart and centred; a long text wraps. Neither has an owner window.
std::unique_ptr<QDialog> createQuestionDialog(const QuestionRequest &request);

// Shows the question window modally and returns mrYes, mrNo or mrCancel. Closing
// a plain box without choosing counts as No, closing the dialog as Cancel.
int execQuestionDialog(QDialog &dialog);

// Makes showMessageBox and showQuestionBox show real windows. Calls from another
// thread are carried over to the UI thread, which must be running its event loop.
void installQtMessagePresenters();
