#include "TListComboBoxTav.h"

#include "FieldCaption.h"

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
        // Nothing typed is no wrong identifier: the user passed through the box (or opened
        // its list and closed it) without choosing, and the first item is nobody's choice.
        if (index == -1 && count() > 0 && !text.trimmed().isEmpty()) {
            showListItemRefusal(this, text);
            setCurrentIndex(0);
            focusIfPossible(this);
        } else {
            setCurrentIndex(index);
        }
    }
    TComboBoxTav::DoExit();
}
