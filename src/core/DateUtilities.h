#pragma once

#include <QDate>
#include <QDateTime>

// 1 when first is later, -1 when earlier, 0 when equal; the day decides first, then the
// time of day to the millisecond.
int compareDateTimes(const QDateTime &first, const QDateTime &second);

// The period that the date pickers' preset number stands for, relative to today:
// 1 today, 2 this week (Monday to Sunday), 3 this month, 4 this quarter, 5 this year,
// 6 last week, 7 last month, 8 last quarter, 9 last year, 10 everything (from
// 2000-01-01 to a year after today). False for any other number, leaving from and to.
bool periodPresetDates(int preset, const QDate &today, QDate &from, QDate &to);
