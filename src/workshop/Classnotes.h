#pragma once

#include <QDate>
#include <QString>

#include <array>
#include <optional>

// The weekly planner's notes (table NOTES): one row per calendar week, found by the date of
// the week's Sunday, one text column per day. Days are counted the planner's way throughout:
// index 0 is Sunday, 1 to 6 Monday to Saturday.
namespace Classnotes {

// The longest note a day column holds.
constexpr int kNoteWidth = 4000;

// The day of the week of the date, 1 Sunday to 7 Saturday (the planner's count; QDate counts
// 1 Monday to 7 Sunday). 0 for an invalid date.
int dayOfWeek(const QDate &date);

// The seven dates of the week from the Monday on or before the date to the Sunday on or
// after it: element 0 the Sunday, 1 to 6 Monday to Saturday. Invalid dates for an invalid
// date.
std::array<QDate, 7> weekOf(const QDate &date);

// The day column of a day index (0 "ND", 1 "PN" ... 6 "SO"); empty outside 0..6.
QString dayColumn(int day);

// Makes sure a row exists for each date. Safe when another workstation adds the same rows at
// the same time. False (logged, reason given) when the database refused.
bool ensureRows(const std::array<QDate, 7> &dates, QString *reason = nullptr);

// The seven notes of the week whose Sunday is given (index 0 Sunday), after making sure its
// row exists; empty texts for empty columns. Nothing (logged) when the database refused.
std::optional<std::array<QString, 7>> loadWeek(const QDate &sunday);

// Writes one day's note of the week and nothing else, so another workstation's note of
// another day of the same week stays. `loaded` is the note as this window read it: when
// another workstation changed the day meanwhile, its changes are merged in (mergeNotes),
// and `stored` (when given) receives what the day now holds. A text over 4000 characters
// (the merged one included) or with a character the database cannot hold is refused with
// the reason; false (logged) when refused.
bool saveDay(const QDate &sunday, int day, const QString &loaded, const QString &text,
             QString *stored = nullptr, QString *reason = nullptr);

// The note of a day that two workstations edited from the same `loaded` text, merged line by
// line: what only one of them changed (lines added, changed or deleted) is taken from it;
// where both changed the same lines, this one's lines come first, then the other's lines
// this one does not hold, and text both appended to the same loaded line is appended once
// each ("x" edited into "x A" here and "x B" there gives "x A B"), so shared text is never
// repeated.
QString mergeNotes(const QString &loaded, const QString &mine, const QString &theirs);

} // namespace Classnotes

// The start-up reminder: today's note, when the database is ready and there is one, in a
// plain box captioned "Terminarz".
void showTodayNote();
