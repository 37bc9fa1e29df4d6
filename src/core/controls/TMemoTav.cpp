/*
 * Keeps a memo's text in the ini store and wraps the selected text in a tag pair.
 */
#include "TMemoTav.h"

#include <QTextCursor>

TMemoTav::TMemoTav(QWidget *parent)
    : TavPlainTextEdit(parent)
{}

void TMemoTav::Load(IIniFiler *ini, const QString &section)
{
    if (!m_ini.support || !ini)
        return;
    const QString value = iniGetString(ini, m_ini.section(section), m_ini.key(this), toPlainText());
    // Setting the text again would reset the cursor and the undo history, so an equal value is
    // left alone.
    if (value != toPlainText())
        setPlainText(value);
}

void TMemoTav::Save(IIniFiler *ini, const QString &section)
{
    if (!m_ini.support || !ini)
        return;
    iniSetString(ini, m_ini.section(section), m_ini.key(this), toPlainText());
}

void TMemoTav::SetTag(const QString &tag)
{
    const int length = int(tag.size());
    QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    // The edit block makes both insertions one undo step.
    cursor.beginEditBlock();
    cursor.setPosition(start);
    cursor.insertText(tag);
    // The opening tag has moved the end: with "bc" selected in "abcd" and a tag of 3 characters,
    // the end goes from 3 to 6.
    cursor.setPosition(end + length);
    cursor.insertText(tag.left(1) + QLatin1Char('/') + tag.mid(1));
    cursor.endEditBlock();
    cursor.setPosition(start + length);
    cursor.setPosition(end + length, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    setFocus();
}
