#include "TComboBoxSmart.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

TComboBoxSmart::TComboBoxSmart(QWidget *parent)
    : TavComboBox(parent)
{
    if (view())
        view()->installEventFilter(this);
}

void TComboBoxSmart::SetStoredItems(const QStringList &items)
{
    m_storedItems = items;
    if (m_filterAttached)
        FilterItems();
}

QString TComboBoxSmart::upperLatin(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    }
    return result;
}

void TComboBoxSmart::replaceItems(const QStringList &items)
{
    QLineEdit *edit = lineEdit();
    const QString typed = edit ? edit->text() : currentText();
    const int caret = edit ? edit->cursorPosition() : 0;
    const int selectionStart = edit ? edit->selectionStart() : -1;
    const int selectionLength = edit ? int(edit->selectedText().size()) : 0;
    if (view())
        view()->setUpdatesEnabled(false);
    {
        const QSignalBlocker blocker(this);
        clear();
        addItems(items);
        setCurrentIndex(findText(typed, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    if (edit) {
        edit->setText(typed);
        if (selectionStart >= 0)
            edit->setSelection(selectionStart, selectionLength);
        else
            edit->setCursorPosition(caret);
    }
    if (view())
        view()->setUpdatesEnabled(true);
}

void TComboBoxSmart::FilterItems()
{
    const QString typed = currentText();
    if (typed.isEmpty()) {
        replaceItems(m_storedItems);
        return;
    }
    const QString wanted = upperLatin(typed);
    QStringList matching;
    for (const QString &entry : std::as_const(m_storedItems)) {
        if (upperLatin(entry).contains(wanted))
            matching << entry;
    }
    replaceItems(matching);
    // An open list with nothing left in it would only swallow the click meant elsewhere.
    if (matching.isEmpty() && DroppedDown())
        hidePopup();
}

void TComboBoxSmart::DoEnter()
{
    if (m_smart) {
        m_filterAttached = false;
        m_storedItems = itemTexts();
        if (lineEdit())
            setCompleter(nullptr);
        m_filterAttached = true;
    }
    TavComboBox::DoEnter();
}

void TComboBoxSmart::DoExit()
{
    if (m_smart)
        replaceItems(m_storedItems);
    TavComboBox::DoExit();
}

void TComboBoxSmart::textEditedByUser()
{
    if (m_smart)
        FilterItems();
    TavComboBox::textEditedByUser();
}

bool TComboBoxSmart::event(QEvent *event)
{
    // Tab is taken before the widget's focus chain sees it: with items, it picks
    // the first one instead of moving on.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier && count() > 0) {
            setCurrentIndex(0);
            FilterItems();
            key->accept();
            return true;
        }
    }
    return TavComboBox::event(event);
}

void TComboBoxSmart::keyPressEvent(QKeyEvent *event)
{
    if (handleFamilyKey(event))
        return;
    watchUserEdits();
    QComboBox::keyPressEvent(event);
    // Only typed text opens the list: a shortcut such as Ctrl+A carries a control character,
    // and a list opened by it would stay open, empty after the filter, and take the next click.
    const QString typed = event->text();
    if (m_smart && !typed.isEmpty() && typed.at(0).isPrint() && !DroppedDown() && count() > 0) {
        showPopup();
    }
}

bool TComboBoxSmart::eventFilter(QObject *watched, QEvent *event)
{
    // While the list is open the typing still goes into the text, as in the
    // native selector: printable keys and the editing keys are passed on.
    if (m_smart && watched == view() && event->type() == QEvent::KeyPress && lineEdit()) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool editingKey = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete
                                || key->key() == Qt::Key_Left || key->key() == Qt::Key_Right;
        const bool printable = !key->text().isEmpty() && key->text().at(0).isPrint();
        if (editingKey || printable) {
            QApplication::sendEvent(lineEdit(), key);
            return true;
        }
    }
    return TavComboBox::eventFilter(watched, event);
}
