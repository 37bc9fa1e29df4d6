#pragma once

#include "DocumentItems.h"

// The item list of a legacy advance invoice with the advance paid on it: the advance is split
// over the list's VAT rates (the last rate takes what rounding leaves) into work table 20,
// from which the printout reads the parts.
class advanceDocumentItems : public ISmartClass
{
public:
    // Over a new empty in-memory list.
    advanceDocumentItems();
    // Over the list handed in (one reference taken); amount is the advance the issue tab
    // entered, kept as it is for the printout.
    advanceDocumentItems(ADocumentItems *items, double amount);
    ~advanceDocumentItems() override;

    ADocumentItems *getItems() const { return m_items; }
    void reset();
    void split();
    // The parts, times the list's exchange rate when inPln, rounded to 2 places; split first
    // when the parts are not current.
    double getNet(bool inPln);
    double getVat(bool inPln);
    double getGross(bool inPln);
    double getAmount() const { return m_amount; }

private:
    double scaled(double value, bool inPln) const;

    ADocumentItems *m_items = nullptr;
    double m_net = 0.0;
    double m_vat = 0.0;
    double m_advance = 0.0;
    double m_amount = 0.0;
    bool m_splitDone = false;
};
