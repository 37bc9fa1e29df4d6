/*
 * Builds radio buttons from a list of texts and uses each button's place in the list as its id in
 * the button group, so the checked id is the item index. An index set before the items exist waits
 * in m_pendingIndex until setItems uses it. Focus is followed through the application's
 * focusChanged signal, which focusMoved turns into the enter and leave steps.
 */
#include "TRadioGroupTav.h"

#include <QEvent>
#include <QApplication>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QRadioButton>
#include <QVBoxLayout>

TRadioGroupTav::TRadioGroupTav(QWidget *parent)
    : QGroupBox(parent)
    , m_group(new QButtonGroup(this))
    , m_layout(new QVBoxLayout(this))
{
    // idClicked comes from clicks and not from setChecked, so setItemIndex raises no OnClick and
    // Load has to raise it itself.
    connect(m_group, &QButtonGroup::idClicked, this, [this](int) { Q_EMIT OnClick(); });
    // The focus normally sits on a radio button inside the group, so the group's own focus events
    // would not show it coming and going.
    connect(qApp, &QApplication::focusChanged, this, &TRadioGroupTav::focusMoved);
}

void TRadioGroupTav::setItems(const QStringList &items)
{
    const QList<QAbstractButton *> old = m_group->buttons();
    for (QAbstractButton *button : old) {
        m_group->removeButton(button);
        delete button;
    }
    m_items = items;
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items.at(i), this);
        m_group->addButton(button, i);
        m_layout->addWidget(button);
    }
    // An index of 2 set earlier checks the third button here. If there are only two items nothing
    // is checked, and the index is dropped all the same.
    if (QAbstractButton *chosen = m_group->button(m_pendingIndex))
        chosen->setChecked(true);
    m_pendingIndex = -1;
}

int TRadioGroupTav::ItemIndex() const
{
    return m_group->checkedId();
}

void TRadioGroupTav::setItemIndex(int index)
{
    if (QAbstractButton *chosen = m_group->button(index)) {
        chosen->setChecked(true);
        return;
    }
    // A form sets the chosen item before the items' texts: it is chosen once they exist.
    m_pendingIndex = m_group->buttons().isEmpty() ? index : -1;
    // An exclusive group cannot uncheck its last item.
    m_group->setExclusive(false);
    // Also reached when items exist but the index names none of them, so -1 clears the choice.
    for (QAbstractButton *button : m_group->buttons())
        button->setChecked(false);
    m_group->setExclusive(true);
}

QRadioButton *TRadioGroupTav::button(int index) const
{
    return qobject_cast<QRadioButton *>(m_group->button(index));
}

void TRadioGroupTav::Load(IIniFiler *ini, const QString &section)
{
    if (!m_ini.support || !ini)
        return;
    const int stored = iniGetInt(ini, m_ini.section(section), m_ini.key(this), ItemIndex());
    // A stored index that names no item leaves the choice as it was.
    if (stored == -1 || m_group->button(stored))
        setItemIndex(stored);
    Q_EMIT OnClick();
}

void TRadioGroupTav::Save(IIniFiler *ini, const QString &section)
{
    if (!m_ini.support || !ini)
        return;
    iniSetInt(ini, m_ini.section(section), m_ini.key(this), ItemIndex());
}

void TRadioGroupTav::DoEnter()
{
    Q_EMIT OnEnter();
}

void TRadioGroupTav::DoExit()
{
    Q_EMIT OnExit();
}

void TRadioGroupTav::focusMoved(QWidget *old, QWidget *now)
{
    // A move to or from no widget, or between windows, is neither entering nor leaving, so a
    // switch to another application raises no signal.
    if (!old || !now || old->window() != now->window())
        return;
    // isAncestorOf does not count the widget itself, hence the second test. A move between two
    // buttons of the group is inside on both sides and raises nothing.
    const bool wasInside = isAncestorOf(old) || old == this;
    const bool isInside = isAncestorOf(now) || now == this;
    if (wasInside && !isInside)
        DoExit();
    else if (!wasInside && isInside)
        DoEnter();
}

void TRadioGroupTav::translateDesignTexts()
{
    setTitle(translateCaption(title()));
    setToolTip(translateCaption(toolTip()));
}

bool TRadioGroupTav::event(QEvent *event)
{
    if (event->type() == QEvent::Polish)
        Loaded();
    return QGroupBox::event(event);
}

void TRadioGroupTav::keyPressEvent(QKeyEvent *event)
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
    QGroupBox::keyPressEvent(event);
}
