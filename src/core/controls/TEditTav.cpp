/*
 * Runs a single-line input in which focus changes and Enter lead to DoEnter and DoExit, which
 * handle the colour and raise the signals. Load and Save pass the text between the field and the
 * ini store, and do nothing when ini support is off or no store is given.
 */
#include "TEditTav.h"

#include <QFocusEvent>
#include <QKeyEvent>

TEditTav::TEditTav(QWidget *parent)
    : QLineEdit(parent)
{}

void TEditTav::SetText(const QString &text)
{
    QString shown = trimControlCharacters(text);
    // The length is measured after trimming, so with a maxLength() of 5 the text "  abcde" is
    // shown whole and without a warning.
    const bool tooLong = shown.size() > maxLength();
    if (tooLong)
        shown.truncate(maxLength());
    setText(shown);
    if (tooLong)
        showTextTruncatedWarning();
}

void TEditTav::Load(IIniFiler *ini, const QString &section)
{
    if (!m_ini.support || !ini)
        return;
    setText(iniGetString(ini, m_ini.section(section), m_ini.key(this), text()));
}

void TEditTav::Save(IIniFiler *ini, const QString &section)
{
    if (!m_ini.support || !ini)
        return;
    iniSetString(ini, m_ini.section(section), m_ini.key(this), text());
}

void TEditTav::DoEnter()
{
    setFocusColour(this);
    Q_EMIT OnEnter();
}

void TEditTav::DoExit()
{
    Q_EMIT OnExit();
    resetFocusColour(this);
}

void TEditTav::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        event->accept();
        closeOwnerForm(this);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        DoExit();
        DoEnter();
        break;
    default:
        break;
    }
    // Enter also gets here after its two steps, so QLineEdit can still raise returnPressed.
    QLineEdit::keyPressEvent(event);
}

void TEditTav::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (m_focus.entering(event))
        DoEnter();
}

void TEditTav::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (m_focus.leaving(event))
        DoExit();
}
