/*
 * Gives a tool button one focus step, beforeClick(), that Click() and a left-button mouse release
 * run before QToolButton delivers the click.
 */
#include "TSpeedButtonTav.h"

#include <QEvent>
#include <QMouseEvent>

TSpeedButtonTav::TSpeedButtonTav(QWidget *parent)
    : QToolButton(parent)
{
    setAutoRaise(true);
}

void TSpeedButtonTav::Click()
{
    beforeClick();
    click();
}

void TSpeedButtonTav::beforeClick()
{
    focusParentControl(this);
}

void TSpeedButtonTav::translateDesignTexts()
{
    setText(translateCaption(text()));
    setToolTip(translateCaption(toolTip()));
}

bool TSpeedButtonTav::event(QEvent *event)
{
    if (event->type() == QEvent::Polish)
        Loaded();
    return QToolButton::event(event);
}

void TSpeedButtonTav::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the button, or without a prior press on it, makes no click, so the focus
    // stays put.
    if (event->button() == Qt::LeftButton && isDown() && hitButton(event->position().toPoint()))
        beforeClick();
    QToolButton::mouseReleaseEvent(event);
}
