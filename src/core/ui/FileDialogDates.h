#pragma once

class QModelIndex;
class QString;

// Qt's own file dialogs write a file's date with the system's locale (English month names
// under LANG=C, whatever the interface language) in a column too narrow for it. Once this is
// installed, every file dialog the program shows writes the date in the interface's locale
// (QLocale()), and the column is wide enough for it whole.
void installFileDialogDates();

// The date a dialog's list shows for a file of its model (empty for other models or columns).
QString fileDialogDateText(const QModelIndex &index);
