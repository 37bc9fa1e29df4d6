#pragma once

#include <QTest>

#include <gtest/gtest.h>

// Waits for what a queued step of the program brings about. Qt's own QTRY_* macros report to
// QTest, not to GoogleTest: a failed wait would return from the test silently, as a pass.
// These wait as long as a busy machine may need, stop as soon as the condition holds, and
// report through GoogleTest.
inline constexpr int kEventuallyMs = 30000;

#define EXPECT_EVENTUALLY_TRUE(condition)                                                          \
    do {                                                                                           \
        (void)QTest::qWaitFor([&] { return bool(condition); }, kEventuallyMs);                     \
        EXPECT_TRUE(condition);                                                                    \
    } while (false)

#define ASSERT_EVENTUALLY_TRUE(condition)                                                          \
    do {                                                                                           \
        (void)QTest::qWaitFor([&] { return bool(condition); }, kEventuallyMs);                     \
        ASSERT_TRUE(condition);                                                                    \
    } while (false)

#define EXPECT_EVENTUALLY_EQ(actual, expected)                                                     \
    do {                                                                                           \
        (void)QTest::qWaitFor([&] { return (actual) == (expected); }, kEventuallyMs);              \
        EXPECT_EQ(actual, expected);                                                               \
    } while (false)
