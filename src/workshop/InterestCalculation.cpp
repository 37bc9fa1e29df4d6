#include "InterestCalculation.h"

#include <cmath>
#include <limits>

std::optional<InterestRate> parseInterestRate(const QString &text)
{
    QString t;
    for (const QChar c : text) {
        if (!c.isSpace())
            t += c;
    }
    if (t.isEmpty())
        return std::nullopt;
    // With a comma present, points before it group thousands.
    if (t.contains(u','))
        t.remove(u'.');
    else
        t.replace(u'.', u',');
    if (t.count(u',') > 1)
        return std::nullopt;
    InterestRate rate;
    bool afterComma = false;
    int digits = 0;
    for (const QChar c : t) {
        if (c == u',') {
            afterComma = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        if (rate.mantissa == 0 && c == u'0' && !afterComma) {
            // Leading zeros of the whole part count for nothing.
        } else if (++digits > 12) {
            return std::nullopt;
        }
        rate.mantissa = rate.mantissa * 10 + (c.unicode() - u'0');
        if (afterComma)
            ++rate.scale;
        if (rate.scale > 12)
            return std::nullopt;
    }
    if (digits == 0 && !t.contains(u'0'))
        return std::nullopt;
    return rate;
}

std::optional<qint64> amountToGrosze(double amount)
{
    if (!std::isfinite(amount) || std::fabs(amount) >= 1e15)
        return std::nullopt;
    // Amounts come from NUMERIC(18,4) columns and typed texts: the tiny error of the double
    // is taken off before the half is judged.
    const double scaled = amount * 100.0;
    const double rounded = std::round(scaled + (scaled >= 0 ? 1e-7 : -1e-7));
    return static_cast<qint64>(rounded);
}

int interestDays(const QDate &dueDate, const QDate &countedTo)
{
    if (!dueDate.isValid() || !countedTo.isValid())
        return 0;
    const qint64 days = dueDate.daysTo(countedTo);
    return days > 0 ? int(days) : 0;
}

std::optional<qint64> interestInGrosze(qint64 baseGrosze, const InterestRate &rate, int days)
{
    if (days <= 0 || rate.mantissa == 0 || baseGrosze == 0)
        return 0;
    // 128 bits hold 15 digits of grosze × 12 digits of rate × 6 digits of days with room.
    __int128 divisor = 100 * 365;
    for (int i = 0; i < rate.scale; ++i)
        divisor *= 10;
    const bool negative = baseGrosze < 0;
    const __int128 numerator
        = static_cast<__int128>(negative ? -baseGrosze : baseGrosze) * rate.mantissa * days;
    __int128 quotient = numerator / divisor;
    if ((numerator % divisor) * 2 >= divisor)
        ++quotient;
    if (quotient > std::numeric_limits<qint64>::max())
        return std::nullopt;
    const qint64 result = static_cast<qint64>(quotient);
    return negative ? -result : result;
}
