#include "FakeClock.h"
#include "Weakmethods.h"

#include <gtest/gtest.h>

TEST(Clock, FollowsTheFakeClockAndReturnsToTheSystemClock)
{
    {
        FakeClock clock(QDateTime(QDate(2026, 8, 14), QTime(9, 5, 33)));
        EXPECT_EQ(currentDate(), QDate(2026, 8, 14));
        EXPECT_EQ(currentTime(), QTime(9, 5, 33));
        clock.advanceSeconds(3600 * 15);
        EXPECT_EQ(currentDate(), QDate(2026, 8, 15));
    }
    EXPECT_EQ(currentDate(), QDate::currentDate());
}
