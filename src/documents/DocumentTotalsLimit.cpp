#include "DocumentTotalsLimit.h"

#include <cmath>

namespace {

bool fits(double amount)
{
    return std::isfinite(amount) && std::abs(amount) < kLargestStoredAmount;
}

} // namespace

bool DocumentTotalsLimit::add(const QString &rate, double net, double gross)
{
    const Totals byRate = m_byRate.value(rate.trimmed());
    const Totals next{byRate.net + net, byRate.gross + gross};
    const Totals all{m_all.net + net, m_all.gross + gross};
    if (!fits(next.net) || !fits(next.gross) || !fits(all.net) || !fits(all.gross))
        return false;
    m_byRate.insert(rate.trimmed(), next);
    m_all = all;
    return true;
}
