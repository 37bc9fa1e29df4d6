/*
 * Fills a list from one column of a query and makes Esc close the owning window.
 */
#include "TListBoxTav.h"

#include "ControlsDatabase.h"
#include "Customcontrolslogic.h"

#include <QKeyEvent>

TListBoxTav::TListBoxTav(QWidget *parent)
    : QListWidget(parent)
{}

void TListBoxTav::FillFromDatabase(const QString &sql, const QString &column)
{
    const auto rows = readControlsQuery(sql, {column});
    if (!rows)
        return;
    for (const QStringList &row : *rows) {
        // value(0) gives an empty string for a row without columns, so such a row is skipped like
        // a blank value.
        const QString value = trimControlCharacters(row.value(0));
        if (!value.isEmpty())
            addItem(value);
    }
}

void TListBoxTav::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        closeOwnerForm(this);
        return;
    }
    QListWidget::keyPressEvent(event);
}
