/*
 * Keeps a list of checkable entries and separates marks set by code from those set by the user.
 * Both kinds of change arrive through itemChanged, and m_settingByCode tells them apart. The flag
 * is raised just around the change, so the handler, which runs synchronously, sees it.
 */
#include "TCheckListBoxTav.h"

#include "Customcontrolslogic.h"

#include <QKeyEvent>

TCheckListBoxTav::TCheckListBoxTav(QWidget *parent)
    : QListWidget(parent)
{
    connect(this, &QListWidget::itemChanged, this, &TCheckListBoxTav::itemChangedByUser);
}

void TCheckListBoxTav::addCheckItem(const QString &text, bool checked)
{
    // The entry is created without a list, so setting its flags and mark raises no signal yet.
    auto *item = new QListWidgetItem(text);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    m_settingByCode = true;
    addItem(item);
    m_settingByCode = false;
}

bool TCheckListBoxTav::isChecked(int row) const
{
    const QListWidgetItem *entry = item(row);
    // A row out of range has no item and counts as unchecked.
    return entry && entry->checkState() == Qt::Checked;
}

void TCheckListBoxTav::setChecked(int row, bool checked)
{
    QListWidgetItem *entry = item(row);
    if (!entry)
        return;
    m_settingByCode = true;
    entry->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    m_settingByCode = false;
}

QString TCheckListBoxTav::itemTextAt(int row) const
{
    const QListWidgetItem *entry = item(row);
    return entry ? entry->text() : QString();
}

void TCheckListBoxTav::itemChangedByUser(QListWidgetItem *item)
{
    if (m_settingByCode)
        return;
    // The entry is made current first, so a handler of OnClickCheck can read currentRow() to learn
    // which one changed.
    setCurrentItem(item);
    Q_EMIT OnClickCheck();
}

void TCheckListBoxTav::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        event->accept();
        closeOwnerForm(this);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        if (currentRow() >= 0)
            setChecked(currentRow(), !isChecked(currentRow()));
        return;
    default:
        QListWidget::keyPressEvent(event);
    }
}
