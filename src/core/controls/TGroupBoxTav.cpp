/*
 * Passes the title and tooltip through translateCaption when the polish event reaches Loaded(),
 * and a title set by SetCaption at the time of the call, unless translation is disabled.
 */
#include "TGroupBoxTav.h"

#include <QEvent>

TGroupBoxTav::TGroupBoxTav(QWidget *parent)
    : QGroupBox(parent)
{}

void TGroupBoxTav::SetCaption(const QString &text)
{
    markLoaded();
    setTitle(m_disableTranslation ? text : translateCaption(text));
}

void TGroupBoxTav::translateDesignTexts()
{
    if (m_disableTranslation)
        return;
    setTitle(translateCaption(title()));
    setToolTip(translateCaption(toolTip()));
}

bool TGroupBoxTav::event(QEvent *event)
{
    if (event->type() == QEvent::Polish)
        Loaded();
    return QGroupBox::event(event);
}
