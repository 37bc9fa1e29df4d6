/*
 * Translates a label's text and tooltip when the polish event reaches Loaded(), and a text given
 * to SetCaption straight away, unless translation is disabled.
 */
#include "TLabelTav.h"

#include <QEvent>

TLabelTav::TLabelTav(QWidget *parent)
    : QLabel(parent)
{}

void TLabelTav::SetCaption(const QString &text)
{
    markLoaded();
    setText(m_disableTranslation ? text : translateCaption(text));
}

void TLabelTav::translateDesignTexts()
{
    if (m_disableTranslation)
        return;
    setText(translateCaption(text()));
    setToolTip(translateCaption(toolTip()));
}

bool TLabelTav::event(QEvent *event)
{
    if (event->type() == QEvent::Polish)
        Loaded();
    return QLabel::event(event);
}
