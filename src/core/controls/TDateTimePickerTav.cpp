/*
 * Edits a date as year-month-day and makes Esc close one layer at a time: the open calendar first,
 * otherwise the owner form.
 */
#include "TDateTimePickerTav.h"

#include "Customcontrolslogic.h"

#include <QCalendarWidget>
#include <QKeyEvent>

TDateTimePickerTav::TDateTimePickerTav(QWidget *parent)
    : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
}

bool TDateTimePickerTav::DroppedDown() const
{
    const QCalendarWidget *calendar = calendarWidget();
    // A shared window would be visible whenever the field is, so only a separate one counts.
    return calendar && calendar->window() != window() && calendar->window()->isVisible();
}

void TDateTimePickerTav::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        if (DroppedDown())
            calendarWidget()->window()->hide();
        else
            closeOwnerForm(this);
        return;
    }
    QDateEdit::keyPressEvent(event);
}
