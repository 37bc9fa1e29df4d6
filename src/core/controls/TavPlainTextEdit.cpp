/*
 * Enforces the length limit after the fact: the document reports each change, and cutOverflow
 * takes the excess off the end of the text just added, leaving what was there before. Lowering the
 * limit cuts nothing by itself.
 */
#include "TavPlainTextEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

TavPlainTextEdit::TavPlainTextEdit(QWidget *parent)
    : QPlainTextEdit(parent)
{
    connect(document(), &QTextDocument::contentsChange, this, &TavPlainTextEdit::cutOverflow);
}

void TavPlainTextEdit::setMaxLength(int length)
{
    m_maxLength = qMax(0, length);
}

void TavPlainTextEdit::cutOverflow(int position, int, int charsAdded)
{
    if (m_cutting || m_maxLength <= 0)
        return;
    // The document counts a paragraph end per block; the text does not.
    const int length = document()->characterCount() - 1;
    const int overflow = length - m_maxLength;
    if (overflow <= 0)
        return;
    // The removal below raises contentsChange again; the flag makes that nested call return at
    // once.
    m_cutting = true;
    // A paste into an empty document reports its final paragraph end as added as well, one
    // past the text's end.
    const int end = qMin(position + charsAdded, length);
    QTextCursor cursor(document());
    // With a limit of 10, inserting "abcde" at position 3 of "12345678" gives length 13 and
    // overflow 3; end is 8, so positions 5 to 8 go and "ab" remains. The lower bound keeps the cut
    // from reaching text before the insertion.
    cursor.setPosition(qMax(position, end - overflow));
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    m_cutting = false;
}

void TavPlainTextEdit::DoEnter()
{
    setFocusColour(this);
    Q_EMIT OnEnter();
}

void TavPlainTextEdit::DoExit()
{
    Q_EMIT OnExit();
    resetFocusColour(this);
    viewport()->update();
}

void TavPlainTextEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        closeOwnerForm(this);
        return;
    }
    if (isCtrlA(event->key(), event->modifiers())) {
        event->accept();
        selectAll();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TavPlainTextEdit::focusInEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusInEvent(event);
    if (m_focus.entering(event))
        DoEnter();
}

void TavPlainTextEdit::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (m_focus.leaving(event))
        DoExit();
}
