#include "FakeClock.h"
#include "Weakmethods.h"

#include <gtest/gtest.h>

namespace {

QDateTime utc(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
}

} // namespace

TEST(Clock, FollowsTheFakeClockAndReturnsToTheSystemClock)
{
    {
        // 07:05:33 UTC is 09:05:33 in Poland under summer time.
        FakeClock clock(utc(2026, 8, 14, 7, 5).addSecs(33));
        EXPECT_EQ(currentDate(), QDate(2026, 8, 14));
        EXPECT_EQ(currentTime(), QTime(9, 5, 33));
        clock.advanceSeconds(3600 * 15);
        EXPECT_EQ(currentDate(), QDate(2026, 8, 15));
    }
    EXPECT_EQ(currentDateTime().toUTC().date(), QDateTime::currentDateTimeUtc().date());
}

// The program's today and now are Poland's on a computer set to any zone, while the log's and
// the file names' clock is the computer's own; the moment is the same on both.
TEST(Clock, TodayIsPolandsDayWhateverTheComputersZone)
{
    struct Case
    {
        QDateTime moment;
        // By hand: UTC+2 from 01:00 UTC on the last Sunday of March to 01:00 UTC on the last
        // Sunday of October, UTC+1 otherwise.
        QDate polishDay;
        QTime polishTime;
        QDate newYorkDay;
    };
    const Case cases[] = {
        {utc(2027, 3, 31, 22, 30), QDate(2027, 4, 1), QTime(0, 30), QDate(2027, 3, 31)},
        {utc(2026, 10, 31, 23, 30), QDate(2026, 11, 1), QTime(0, 30), QDate(2026, 10, 31)},
        {utc(2026, 10, 24, 22, 30), QDate(2026, 10, 25), QTime(0, 30), QDate(2026, 10, 24)},
        {utc(2026, 10, 25, 23, 30), QDate(2026, 10, 26), QTime(0, 30), QDate(2026, 10, 25)},
        {utc(2027, 3, 27, 23, 30), QDate(2027, 3, 28), QTime(0, 30), QDate(2027, 3, 27)},
        {utc(2027, 3, 28, 22, 30), QDate(2027, 3, 29), QTime(0, 30), QDate(2027, 3, 28)},
        // A minute before Poland's midnight stays on its day.
        {utc(2026, 12, 31, 22, 59), QDate(2026, 12, 31), QTime(23, 59), QDate(2026, 12, 31)},
    };
    for (const char *zone : {"UTC", "America/New_York", "Europe/Warsaw"}) {
        const ProcessTimeZone workstation(zone);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(zone) + ' ' + c.moment.toString(Qt::ISODate).toStdString());
            // The test's clock given in the computer's zone, as a workstation's clock reads.
            FakeClock clock(c.moment.toLocalTime());
            EXPECT_EQ(currentDate(), c.polishDay);
            EXPECT_EQ(currentTime(), c.polishTime);
            EXPECT_EQ(currentDateTime().date(), c.polishDay);
            EXPECT_EQ(currentDateTime().toUTC(), c.moment);
            EXPECT_EQ(currentLocalDateTime().toUTC(), c.moment);
            if (std::string(zone) == "America/New_York") {
                EXPECT_EQ(currentLocalDateTime().date(), c.newYorkDay);
            }
            if (std::string(zone) == "UTC") {
                EXPECT_EQ(currentLocalDateTime().date(), c.moment.date());
            }
        }
    }
}
