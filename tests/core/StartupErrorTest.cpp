/*
 * Checks the program's startup error record, which holds one level with one detail, where level 7
 * stands for nothing recorded and a smaller number is more severe. The tests write it with
 * recordStartupError and read it back through startupErrorLevel, startupErrorDetail and
 * isDatabaseReady. The record outlives a single test, so the fixture resets it before and after
 * each one.
 */
#include "StartupError.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

class StartupErrorTest : public ::testing::Test
{
protected:
    void SetUp() override { resetStartupError(); }
    void TearDown() override { resetStartupError(); }
};

} // namespace

TEST_F(StartupErrorTest, StartsWithNothingRecordedAndTheDatabaseUsable)
{
    EXPECT_EQ(startupErrorLevel(), 7);
    EXPECT_EQ(startupErrorDetail(), 0);
    EXPECT_TRUE(isDatabaseReady());
}

TEST_F(StartupErrorTest, KeepsTheMostSevereRecord)
{
    struct Case
    {
        const char *what;
        std::vector<std::pair<int, int>> records;
        int level;
        int detail;
    };
    // A record is taken when its level is equal to or below the stored one. After {4, 180} and {4,
    // 206} the level stays 4 and the detail becomes 206; after {2, 0} and {4, 206} both first
    // values stay, because 4 is milder than 2.
    const Case cases[] = {
        {"a milder level does not replace a severer one", {{0, 0}, {3, 0}}, 0, 0},
        {"the same level twice keeps its detail", {{1, 1060}, {1, 1060}}, 1, 1060},
        {"a repeat of the level replaces the detail", {{4, 180}, {4, 206}}, 4, 206},
        {"a severer level replaces level and detail", {{4, 206}, {3, 0}}, 3, 0},
        {"a milder level with a detail changes nothing", {{2, 0}, {4, 206}}, 2, 0},
        {"level 6 from the main window after a clean start", {{6, 0}}, 6, 0},
        {"nothing above level 7 is taken", {{9, 5}}, 7, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        resetStartupError();
        for (const auto &[level, detail] : c.records)
            recordStartupError(level, detail);
        EXPECT_EQ(startupErrorLevel(), c.level);
        EXPECT_EQ(startupErrorDetail(), c.detail);
    }
}

TEST_F(StartupErrorTest, ResetForgetsLevelAndDetail)
{
    recordStartupError(StartupErrorLevel::ServiceNotOpened, 1060);
    recordStartupError(StartupErrorLevel::ServiceNotOpened, 1060);
    EXPECT_EQ(startupErrorLevel(), 1);
    EXPECT_EQ(startupErrorDetail(), 1060);
    resetStartupError();
    EXPECT_EQ(startupErrorLevel(), 7);
    EXPECT_EQ(startupErrorDetail(), 0);
}

TEST_F(StartupErrorTest, DatabaseIsUsableOnlyAtLevelsSixAndSeven)
{
    const bool ready[] = {false, false, false, false, false, false, true, true};
    for (int level = 0; level <= 7; ++level) {
        SCOPED_TRACE(level);
        // The levels rise in this loop, so without the reset the 0 of the first round would refuse
        // all later ones.
        resetStartupError();
        recordStartupError(level);
        EXPECT_EQ(isDatabaseReady(), ready[level]);
    }
}

TEST_F(StartupErrorTest, ChangeRuleAllowsOnlyEqualOrSeverer)
{
    for (int current = 0; current <= 7; ++current)
        for (int next = 0; next <= 7; ++next)
            EXPECT_EQ(startupErrorReplaces(current, next), next <= current)
                << current << " -> " << next;
}
