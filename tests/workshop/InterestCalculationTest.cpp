/*
 * Checks interest on an overdue amount from the typed percentage to the result in whole grosze. A
 * rate is parsed first, days are counted from the due date, and the interest is computed from both
 * with halves rounded up. The parsing and money functions return an empty optional for input they
 * refuse, so the tests cover refusals as well as values at the rounding limits.
 */
#include <InterestCalculation.h>

#include <gtest/gtest.h>

namespace {

// Gives -1 for a refused rate or refused interest. No row of the table below expects -1, so a
// refusal cannot pass for a result.
qint64 interestOf(const char *rate, qint64 baseGrosze, int days)
{
    const std::optional<InterestRate> r = parseInterestRate(QString::fromUtf8(rate));
    EXPECT_TRUE(r.has_value()) << rate;
    // EXPECT_TRUE only records the failure and goes on, so this return keeps the empty optional
    // from being dereferenced.
    if (!r)
        return -1;
    return interestInGrosze(baseGrosze, *r, days).value_or(-1);
}

} // namespace

TEST(InterestCalculation, RatesAsTypedGiveTheInterestToTheGrosz)
{
    // The results follow base × rate × days / 36500, so 100 grosze at 18,25 % for 10 days is 18250
    // / 36500 = 0,5, which becomes 1.
    const struct
    {
        const char *rate;
        qint64 base;
        int days;
        qint64 interest;
    } cases[] = {
        {"11,25", 100000, 31, 955},       // 9,5547 -> 9,55
        {"18,25", 100, 10, 1},            // exactly half a grosz -> up
        {"18,25", 100, 9, 0},             // 0,45 of a grosz -> down
        {"0", 100000, 365, 0},            // the default rate
        {"12.5", 100000, 365, 12500},     // a point alone is the decimal separator
        {"12,5", 100000, 365, 12500},
        {"1.234,5", 100, 365, 1235},      // points before the comma group thousands
        {"100000", 100, 1, 274},          // 1000 % a day of 1,00: 2,7397
        {"10", 100000, 366, 10027},       // a leap year still counts 365 days
        {"10", 100000, 0, 0},
        {" 7 ", 1234567, 45, 10654},      // 12 345,67 × 7 % × 45 / 365 = 106,5448
        {"11,25", 9999999999999999, 1, 3082191780822},
    };
    for (const auto &c : cases)
        EXPECT_EQ(interestOf(c.rate, c.base, c.days), c.interest)
            << c.rate << " " << c.base << " " << c.days;
}

TEST(InterestCalculation, TextsThatAreNoRateAreRefused)
{
    // The last text is all digits, so it is refused for its size and not its form.
    for (const char *text : {"abc", "-3", "", "  ", "1,2,3", "12a", ",", "1234567890123"})
        EXPECT_FALSE(parseInterestRate(QString::fromUtf8(text)).has_value()) << text;
}

TEST(InterestCalculation, InterestTooLargeForTheGroszeIsRefusedNotWrapped)
{
    // About 1e16 grosze × 1000 a year × 100 years is 1e21, while qint64 ends near 9,2e18.
    const InterestRate rate = *parseInterestRate(QStringLiteral("100000"));
    EXPECT_FALSE(interestInGrosze(9999999999999999, rate, 36500).has_value());
}

TEST(InterestCalculation, DaysCountFromTheDueDateAndNeverGoBelowZero)
{
    // Both a date before the due date and an invalid due date count as 0 days.
    const struct
    {
        QDate due;
        QDate countedTo;
        int days;
    } cases[] = {
        {QDate(2026, 3, 15), QDate(2026, 3, 15), 0},
        {QDate(2026, 3, 15), QDate(2026, 3, 16), 1},
        {QDate(2026, 3, 15), QDate(2026, 3, 14), 0},
        {QDate(2028, 2, 28), QDate(2028, 3, 1), 2}, // across 29 February 2028
        {QDate(2026, 3, 1), QDate(2027, 3, 1), 365},
        {QDate(2027, 3, 1), QDate(2028, 3, 1), 366},
        {QDate(), QDate(2026, 3, 1), 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(interestDays(c.due, c.countedTo), c.days)
            << c.due.toString().toStdString() << " " << c.countedTo.toString().toStdString();
}

TEST(InterestCalculation, AmountsBecomeGroszeHalfUp)
{
    EXPECT_EQ(amountToGrosze(1000.0), 100000);
    EXPECT_EQ(amountToGrosze(0.005), 1);
    EXPECT_EQ(amountToGrosze(1.005), 101); // the double holds 1.00499999...
    EXPECT_EQ(amountToGrosze(-2.5), -250);
    // 1e16 would be 1e18 grosze, which qint64 could still hold, so the accepted range is narrower
    // than the type.
    EXPECT_FALSE(amountToGrosze(1e16).has_value());
}
