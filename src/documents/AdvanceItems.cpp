/*
 * Splits the advance paid on a document into net and VAT, and hands out the amounts in the
 * document's currency or in PLN. The split runs on the first getter call and is then reused, so
 * later changes to the items show only after reset or split. Its rows go to one fixed table,
 * shared by all objects of this class and emptied on reset and destruction.
 */
#include "AdvanceItems.h"

#include <Converter.h>
#include <DataAccess.h>

namespace {

constexpr int AdvanceSplitTable = 20;

void emptySplitTable()
{
    if (DataAccessI::Ptr cursor = DataAccessI::openTableAccess(AdvanceSplitTable, false))
        cursor->emptyTable();
}

} // namespace

advanceDocumentItems::advanceDocumentItems()
    : m_items(newDocumentItems())
{}

advanceDocumentItems::advanceDocumentItems(ADocumentItems *items, double amount)
    : m_items(items ? items : newDocumentItems())
    , m_amount(amount)
{
    // Balances the release in the destructor, as the caller keeps its own reference.
    if (items)
        items->addRef();
}

advanceDocumentItems::~advanceDocumentItems()
{
    m_items->release();
    emptySplitTable();
}

void advanceDocumentItems::reset()
{
    m_net = 0.0;
    m_vat = 0.0;
    m_advance = 0.0;
    m_splitDone = false;
    emptySplitTable();
}

void advanceDocumentItems::split()
{
    reset();
    m_advance = m_items->getPaid();
    // For this kind the advance covers the whole amount: 300 paid and 700 left give 1000.
    if (m_items->getDocumentTypes().advanceKind == 2)
        m_advance += m_items->getLeftToPay();
    m_items->computeVatRates();
    m_items->getVatRates().splitAdvance(AdvanceSplitTable, m_vat, m_net, m_advance);
    m_splitDone = true;
}

double advanceDocumentItems::scaled(double value, bool inPln) const
{
    // Rounding comes after conversion: 10.30 at a rate of 4.33 is 44.599, returned as 44.60.
    return roundHalfUp(inPln ? value * m_items->getCurrency().getRate() : value, 2);
}

double advanceDocumentItems::getNet(bool inPln)
{
    if (!m_splitDone)
        split();
    return scaled(m_net, inPln);
}

double advanceDocumentItems::getVat(bool inPln)
{
    if (!m_splitDone)
        split();
    return scaled(m_vat, inPln);
}

double advanceDocumentItems::getGross(bool inPln)
{
    if (!m_splitDone)
        split();
    return scaled(m_advance, inPln);
}
