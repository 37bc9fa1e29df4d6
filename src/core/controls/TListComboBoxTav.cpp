#include "TListComboBoxTav.h"

TListComboBoxTav::TListComboBoxTav(QWidget *parent)
    : TComboBoxTav(parent)
{}

void TListComboBoxTav::DoExit()
{
    const QString text = currentText();
    if (findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        const int index = findText(text, Qt::MatchFixedString);
        setCurrentIndex(-1);
        if (isEditable())
            setEditText(QString());
        if (index == -1 && count() > 0) {
            showInvalidIdentWarning();
            setCurrentIndex(0);
            focusIfPossible(this);
        } else {
            setCurrentIndex(index);
        }
    }
    TComboBoxTav::DoExit();
}
