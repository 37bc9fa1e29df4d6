#pragma once

#include <QDate>
#include <QString>

#include <optional>

// Statutory-style interest for late payment, worked out in whole numbers so that a debtor can
// check every grosz: simple interest over a 365-day year, one rounding half up at the end.

// An annual rate in per cent exactly as typed: mantissa × 10^-scale ("11,25" is 1125 and 2).
struct InterestRate
{
    qint64 mantissa = 0;
    int scale = 0;
};

// Reads a typed rate: digits with one decimal comma or point; a text holding both uses the
// points as thousands separators ("1.234,5" is 1234,5). Blanks are ignored. Nothing for an
// empty text, a text that is no number, a negative rate or more than 12 significant digits.
std::optional<InterestRate> parseInterestRate(const QString &text);

// An amount of money in grosze, rounded half away from zero; nothing for NaN, infinity or
// more than 15 digits of złoty.
std::optional<qint64> amountToGrosze(double amount);

// Days of delay: counted-to date minus due date, never below 0; 0 when a date is missing.
int interestDays(const QDate &dueDate, const QDate &countedTo);

// base × rate × days ÷ (100 × 365), rounded half up to the grosz once. Negative bases keep
// their sign (rounded half away from zero). Nothing when the interest does not fit 64 bits.
std::optional<qint64> interestInGrosze(qint64 baseGrosze, const InterestRate &rate, int days);
