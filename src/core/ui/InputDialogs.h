#pragma once

#include <QString>

#include <functional>

class IConfigurableList;
class IMemoBox;
class ITextBox;
class QWidget;
class TEditTav;
class TProgressBarForm;

// The small dialogs that ask for one thing. Each entry function builds its
// window over the owner, shows it modally, reads the result and frees it.

// One line of text or a password; true when closed through OK (the text object
// accepted the entry).
bool showTextBoxDialog(QWidget *owner, ITextBox *textBox, const QString &initialText);
// The note of a list row; true when the note was saved.
bool showMemoBoxDialog(QWidget *owner, IMemoBox *memoBox);
// The entries of a configurable value list; true when closed through OK.
bool showCheckListBoxDialog(QWidget *owner, IConfigurableList *list);
// A folder; on OK the edit shows the chosen folder, ending with "/". The
// browser starts at the edit's folder, or at the fallback when that one
// cannot be opened.
void showSelectDirectoryDialog(QWidget *owner, TEditTav *target, const QString &fallbackFolder);
// What to do with new documents made from selected rows: 6 load, 4 save, 1 save
// and print, 2 save and PDF, 3 save and e-mail, 7 nothing. Without outputs only
// loading and saving are offered; without mail the e-mail option is hidden.
int showNewDocumentDialog(QWidget *owner, int selectedRows, bool outputsShown,
                          bool mailShown = true);
// A window that shows that work is in progress, shown without blocking; null
// when the owner is null. The caller closes it with closeProgressForm.
TProgressBarForm *showProgressForm(QWidget *owner, const QString &operation);
// The same window with "Anuluj", which calls onCancel; the rest of the program is blocked
// while it stands.
TProgressBarForm *showProgressForm(QWidget *owner, const QString &operation,
                                   std::function<void()> onCancel);
void stepProgressForm(TProgressBarForm *form, int delta);
// Hides and frees the window; a null window is ignored.
void closeProgressForm(TProgressBarForm *form);
