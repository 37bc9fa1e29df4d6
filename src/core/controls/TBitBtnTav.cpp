/*
 * Puts captions and hints through translation unless it is switched off, and closes the owning
 * form on Esc. The Polish event, sent before the widget is first shown, triggers Loaded().
 */
#include "TBitBtnTav.h"

#include <QEvent>
#include <QKeyEvent>

TBitBtnTav::TBitBtnTav(QWidget *parent)
    : QPushButton(parent)
{
    setAutoDefault(false);
}

QString TBitBtnTav::shownText(const QString &text) const
{
    return m_disableTranslation ? text : translateCaption(text);
}

void TBitBtnTav::SetCaption(const QString &text)
{
    markLoaded();
    setText(shownText(text));
}

void TBitBtnTav::SetHint(const QString &text)
{
    markLoaded();
    setToolTip(shownText(text));
}

bool TBitBtnTav::IsCaptionEqual(const QString &text) const
{
    // The argument is the untranslated text; it goes through the same step as in SetCaption before
    // being compared with the caption on screen.
    return this->text() == shownText(text);
}

void TBitBtnTav::translateDesignTexts()
{
    if (m_disableTranslation)
        return;
    setText(translateCaption(text()));
    setToolTip(translateCaption(toolTip()));
}

bool TBitBtnTav::event(QEvent *event)
{
    if (event->type() == QEvent::Polish)
        Loaded();
    return QPushButton::event(event);
}

void TBitBtnTav::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        closeOwnerForm(this);
        return;
    }
    QPushButton::keyPressEvent(event);
}
