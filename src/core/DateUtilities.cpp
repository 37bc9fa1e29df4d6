/*
 * Compares two date-times and turns a preset number into the first and last day of a period. It is
 * date arithmetic on the arguments alone: no clock is read, so the caller supplies today.
 */
#include "DateUtilities.h"

namespace {

QDate quarterStart(const QDate &day)
{
    // Integer division numbers the quarters 0 to 3: August gives (8 - 1) / 3 = 2, then 2 * 3 + 1 =
    // 7, so 1 July.
    return QDate(day.year(), (day.month() - 1) / 3 * 3 + 1, 1);
}

} // namespace

int compareDateTimes(const QDateTime &first, const QDateTime &second)
{
    const QDate d1 = first.date();
    const QDate d2 = second.date();
    if (d1 != d2)
        return d1 > d2 ? 1 : -1;
    const int t1 = first.time().msecsSinceStartOfDay();
    const int t2 = second.time().msecsSinceStartOfDay();
    if (t1 != t2)
        return t1 > t2 ? 1 : -1;
    return 0;
}

bool periodPresetDates(int preset, const QDate &today, QDate &from, QDate &to)
{
    // Monday of this week; a Sunday belongs to the week that ends on it.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    const QDate monthStart(today.year(), today.month(), 1);
    const QDate yearStart(today.year(), 1, 1);
    QDate start;
    QDate end;
    switch (preset) {
    case 1:
        start = end = today;
        break;
    case 2:
    case 6:
        start = preset == 2 ? monday : monday.addDays(-7);
        end = start.addDays(6);
        break;
    case 3:
    case 7:
        start = preset == 3 ? monthStart : monthStart.addMonths(-1);
        end = start.addMonths(1).addDays(-1);
        break;
    case 4:
    case 8:
        // For 15 January 2026, preset 8 steps from 1 January back to 1 October 2025, and the end
        // becomes 31 December 2025.
        start = preset == 4 ? quarterStart(today) : quarterStart(today).addMonths(-3);
        end = start.addMonths(3).addDays(-1);
        break;
    case 5:
    case 9:
        start = preset == 5 ? yearStart : yearStart.addYears(-1);
        end = start.addYears(1).addDays(-1);
        break;
    case 10:
        start = QDate(2000, 1, 1);
        end = today.addDays(365);
        break;
    default:
        return false;
    }
    // Written after the last use of today, which may therefore refer to the same object as from or
    // to.
    from = start;
    to = end;
    return true;
}
