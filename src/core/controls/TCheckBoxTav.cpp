/*
 * Turns each toggle into OnClick and keeps the check state in an ini store through Load and Save.
 * Both do nothing when ini support is off or no store is given.
 */
#include "TCheckBoxTav.h"

#include <QEvent>
#include <QKeyEvent>

TCheckBoxTav::TCheckBoxTav(QWidget *parent)
    : QCheckBox(parent)
{
    connect(this, &QCheckBox::toggled, this, [this](bool) { Q_EMIT OnClick(); });
}

void TCheckBoxTav::SetCaption(const QString &text)
{
    markLoaded();
    setText(m_disableTranslation ? text : translateCaption(text));
}

void TCheckBoxTav::Load(IIniFiler *ini, const QString &section)
{
    if (!m_ini.support || !ini)
        return;
    // The present state is the fallback value. A state that differs raises OnClick through
    // toggled, before the explicit signal below, so handlers must bear being called twice.
    setChecked(iniGetBool(ini, m_ini.section(section), m_ini.key(this), isChecked()));
    Q_EMIT OnClick();
}

void TCheckBoxTav::Save(IIniFiler *ini, const QString &section)
{
    if (!m_ini.support || !ini)
        return;
    iniSetBool(ini, m_ini.section(section), m_ini.key(this), isChecked());
}

void TCheckBoxTav::translateDesignTexts()
{
    if (m_disableTranslation)
        return;
    setText(translateCaption(text()));
    setToolTip(translateCaption(toolTip()));
}

bool TCheckBoxTav::event(QEvent *event)
{
    if (event->type() == QEvent::Polish)
        Loaded();
    return QCheckBox::event(event);
}

void TCheckBoxTav::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        event->accept();
        closeOwnerForm(this);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        // The change raises toggled, and through it OnClick, but not Qt's clicked signal.
        setChecked(!isChecked());
        return;
    default:
        QCheckBox::keyPressEvent(event);
    }
}
