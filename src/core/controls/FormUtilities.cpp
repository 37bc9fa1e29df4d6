/*
 * Serves whole windows built from the control family: it places menus, checks required fields,
 * fills date ranges, and loads or saves the states of the controls in a container. The
 * required-field checks differ only in how they fetch the text and share one helper that warns and
 * moves the focus. Loading and saving share one recursive walk, told apart by a mode value, so
 * both treat a given widget tree alike.
 */
#include "FormUtilities.h"

#include "TCheckBoxTav.h"
#include "TComboBoxSmart.h"
#include "TComboBoxTav.h"
#include "TEditTav.h"
#include "TGroupBoxTav.h"
#include "TMemoTav.h"
#include "TPageControlTav.h"
#include "TRadioGroupTav.h"
#include "TRichEditTav.h"

#include <MessageCatalogue.h>
#include <Weakmethods.h>

#include <QCursor>
#include <QDateEdit>
#include <QMenu>
#include <QScreen>
#include <QFrame>

void focusControl(QWidget *control)
{
    focusIfPossible(control);
}

void popupUnder(QMenu *menu, QWidget *button)
{
    if (!menu)
        return;
    if (!button || !button->isVisible()) {
        menu->popup(QCursor::pos());
        return;
    }
    const QPoint below = button->mapToGlobal(QPoint(0, button->height()));
    // QMenu keeps itself on the screen; where it has no room below, it goes above the button.
    const QRect screen = button->screen()->availableGeometry();
    const int height = menu->sizeHint().height();
    // With the screen's bottom at 1000, a menu 200 high and a button 30 high at 900, 930 + 200
    // passes the bottom and 900 - 200 = 700 is on the screen, so the menu opens at 700. When
    // neither side has room, it is asked for below.
    if (below.y() + height > screen.bottom()
        && button->mapToGlobal(QPoint(0, 0)).y() - height >= screen.top())
        menu->popup(button->mapToGlobal(QPoint(0, -height)));
    else
        menu->popup(below);
}

namespace {

bool checkText(QWidget *control, const QString &text, int messageNumber)
{
    // A field that is not on view passes without a warning. isVisible() is also false when a
    // parent is hidden, so a check made before the window is shown passes whatever the text.
    if (!control->isVisible())
        return true;
    if (!text.trimmed().isEmpty())
        return true;
    showNumberedMessage(messageNumber, QString());
    focusControl(control);
    return false;
}

} // namespace

bool checkRequiredField(TEditTav *control, int messageNumber)
{
    return checkText(control, control->text(), messageNumber);
}

bool checkRequiredField(TComboBoxTav *control, int messageNumber)
{
    return checkText(control, control->currentText(), messageNumber);
}

bool checkRequiredField(TComboBoxSmart *control, int messageNumber)
{
    return checkText(control, control->currentText(), messageNumber);
}

bool checkRequiredField(TMemoTav *control, int messageNumber)
{
    return checkText(control, control->toPlainText(), messageNumber);
}

namespace {

// Takes months outside 1 to 12 and carries the year, so callers can add or subtract months freely:
// month 0 of 2024 is December 2023, month 13 is January 2025.
QDate firstOfMonth(int year, int month)
{
    while (month < 1) {
        month += 12;
        --year;
    }
    while (month > 12) {
        month -= 12;
        ++year;
    }
    return QDate(year, month, 1);
}

void setRange(QDateEdit *from, QDateEdit *to, const QDate &first, const QDate &last)
{
    from->setDate(first);
    to->setDate(last);
}

} // namespace

void setPeriodPreset(int preset, QDateEdit *from, QDateEdit *to)
{
    if (!from || !to)
        return;
    const QDate today = currentDate();
    const int m = today.month();
    const int y = today.year();
    // The week runs from Monday to Sunday; a Sunday ends its week.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    // Integer division drops the remainder and leaves the first month of the quarter: August gives
    // (8 - 1) / 3 * 3 + 1 = 7.
    const int quarterMonth = (m - 1) / 3 * 3 + 1;
    // Presets 1 to 5 are the current day, week, month, quarter and year; 6 to 9 are the previous
    // week, month, quarter and year. An unknown number leaves both fields as they are.
    switch (preset) {
    case 1:
        setRange(from, to, today, today);
        break;
    case 2:
        setRange(from, to, monday, monday.addDays(6));
        break;
    case 6:
        setRange(from, to, monday.addDays(-7), monday.addDays(-1));
        break;
    case 3:
        // The end is the day before the next month's first, which gets month lengths and leap
        // years right without a table.
        setRange(from, to, firstOfMonth(y, m), firstOfMonth(y, m + 1).addDays(-1));
        break;
    case 7:
        setRange(from, to, firstOfMonth(y, m - 1), firstOfMonth(y, m).addDays(-1));
        break;
    case 4:
        setRange(from, to, firstOfMonth(y, quarterMonth),
                 firstOfMonth(y, quarterMonth + 3).addDays(-1));
        break;
    case 8:
        // In February quarterMonth is 1, so month -2 becomes October of the previous year and the
        // range ends on 31 December.
        setRange(from, to, firstOfMonth(y, quarterMonth - 3),
                 firstOfMonth(y, quarterMonth).addDays(-1));
        break;
    case 5:
        setRange(from, to, QDate(y, 1, 1), QDate(y, 12, 31));
        break;
    case 9:
        setRange(from, to, QDate(y - 1, 1, 1), QDate(y - 1, 12, 31));
        break;
    case 10:
        setRange(from, to, QDate(2000, 1, 1), today.addDays(365));
        break;
    default:
        break;
    }
}

void keepDateRangeOrdered(QDateEdit *from, QDateEdit *to, QDateEdit *changed)
{
    if (!from || !to || from->dateTime() <= to->dateTime())
        return;
    // The field that was not changed gives way and lands one day beyond the other: moving `from`
    // to the 10th while `to` is the 8th sets `to` to the 11th. Equal values are left alone above.
    if (changed == from)
        to->setDateTime(from->dateTime().addDays(1));
    else
        from->setDateTime(to->dateTime().addDays(-1));
}

namespace {

enum class WalkMode { Load, Save };

// A template, so that Load() and Save() are called on the control's own class without a common
// base.
template<typename Control>
void persist(Control *control, WalkMode mode, IIniFiler *ini, const QString &section)
{
    if (mode == WalkMode::Load)
        control->Load(ini, section);
    else
        control->Save(ini, section);
}

// Compares the exact class. A qobject_cast to QWidget would match every widget, and one to QFrame
// would also match labels and other derived classes.
bool isPlainPanel(const QWidget *widget)
{
    const QMetaObject *meta = widget->metaObject();
    return meta == &QWidget::staticMetaObject || meta == &QFrame::staticMetaObject;
}

void walkChildren(QWidget *container, WalkMode mode, IIniFiler *ini, const QString &section);

// A widget that matches no branch is skipped together with its children. A group box stores
// nothing here itself; only its contents are walked.
void walkOne(QWidget *child, WalkMode mode, IIniFiler *ini, const QString &section)
{
    if (auto *box = qobject_cast<TCheckBoxTav *>(child)) {
        persist(box, mode, ini, section);
    } else if (auto *combo = qobject_cast<TComboBoxTav *>(child)) {
        persist(combo, mode, ini, section);
    } else if (auto *edit = qobject_cast<TEditTav *>(child)) {
        persist(edit, mode, ini, section);
    } else if (auto *radio = qobject_cast<TRadioGroupTav *>(child)) {
        persist(radio, mode, ini, section);
    } else if (auto *memo = qobject_cast<TMemoTav *>(child)) {
        persist(memo, mode, ini, section);
    } else if (auto *rich = qobject_cast<TRichEditTav *>(child)) {
        persist(rich, mode, ini, section);
    } else if (qobject_cast<TGroupBoxTav *>(child)) {
        walkChildren(child, mode, ini, section);
    } else if (auto *pages = qobject_cast<TPageControlTav *>(child)) {
        persist(pages, mode, ini, section);
        // Pages are fetched by index, so the ones not currently in front are covered too.
        for (int i = 0; i < pages->count(); ++i)
            walkChildren(pages->widget(i), mode, ini, section);
    } else if (isPlainPanel(child)) {
        walkChildren(child, mode, ini, section);
    }
}

void walkChildren(QWidget *container, WalkMode mode, IIniFiler *ini, const QString &section)
{
    if (!container)
        return;
    // Iterates over a copy, so a Load() that adds a child to the container does not disturb the
    // loop.
    const QObjectList children = container->children();
    for (QObject *object : children) {
        if (auto *child = qobject_cast<QWidget *>(object))
            walkOne(child, mode, ini, section);
    }
}

} // namespace

void loadControlStates(QWidget *container, IIniFiler *ini, const QString &section)
{
    walkChildren(container, WalkMode::Load, ini, section);
}

void saveControlStates(QWidget *container, IIniFiler *ini, const QString &section)
{
    walkChildren(container, WalkMode::Save, ini, section);
}
