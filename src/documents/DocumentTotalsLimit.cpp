/*
 * Works out the new totals as copies first and stores them only once all four sums pass.
 */
#include "DocumentTotalsLimit.h"

#include <AmountInput.h>

bool DocumentTotalsLimit::add(const QString &rate, double net, double gross)
{
    // value() gives zero totals for a rate not met yet, and trimming makes "23 " and "23" one
    // entry.
    const Totals byRate = m_byRate.value(rate.trimmed());
    const Totals next{byRate.net + net, byRate.gross + gross};
    const Totals all{m_all.net + net, m_all.gross + gross};
    if (!isStorableAmount(next.net) || !isStorableAmount(next.gross) || !isStorableAmount(all.net)
        || !isStorableAmount(all.gross))
        return false;
    m_byRate.insert(rate.trimmed(), next);
    m_all = all;
    return true;
}
