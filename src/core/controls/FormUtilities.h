#pragma once

#include <IIniFile.h>

#include <QString>

class QDateEdit;
class QMenu;
class QWidget;
class TComboBoxSmart;
class TComboBoxTav;
class TEditTav;
class TMemoTav;

// Gives the control the focus when it can take it.
void focusControl(QWidget *control);

// Opens the drop-down menu under the button that was pressed (above it, or moved sideways,
// where the screen ends); at the mouse pointer when there is no such button on screen.
void popupUnder(QMenu *menu, QWidget *button);

// True when the control is invisible or holds a text other than blanks;
// otherwise shows catalogue message `messageNumber`, focuses the control and
// returns false.
bool checkRequiredField(TEditTav *control, int messageNumber);
bool checkRequiredField(TComboBoxTav *control, int messageNumber);
bool checkRequiredField(TComboBoxSmart *control, int messageNumber);
bool checkRequiredField(TMemoTav *control, int messageNumber);

// Sets both pickers to a period relative to today: 1 today, 2 this week (Monday
// to Sunday), 3 this month, 4 this quarter, 5 this year, 6 to 9 the previous
// week, month, quarter and year, 10 everything (2000-01-01 to a year ahead).
// Any other number changes nothing.
void setPeriodPreset(int preset, QDateEdit *from, QDateEdit *to);
// When from is later than to, moves the picker that did not change to one day
// beyond the one that did.
void keepDateRangeOrdered(QDateEdit *from, QDateEdit *to, QDateEdit *changed);

// Restores (saves) the state of every persistent control inside the container,
// depth first in child order, into one section of the ini store. Group boxes,
// plain panels, page controls (their active page first) and their pages are
// walked; other containers are skipped.
void loadControlStates(QWidget *container, IIniFiler *ini, const QString &section);
void saveControlStates(QWidget *container, IIniFiler *ini, const QString &section);
