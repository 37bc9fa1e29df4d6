#pragma once

#include <Converter.h>

#include <QDate>
#include <QList>
#include <QString>

// One advance invoice of INVOICE_ADVANCE as the chain walks read it.
struct AdvanceChainRow
{
    QString number;
    QString previous;
    QString main;
    QDate issueDate;
    double net = 0.0;
    double vat = 0.0;
    double gross = 0.0;
    QString currency; // as stored ("zł", "PLN" or nothing for the złoty)
    double rate = 1.0;
    bool grossBasis = false; // LICZOD 'brutto'
};

// The row's amounts in the currency of a final invoice at that invoice's rate: an advance in
// that currency as it is; one in another currency in złoty at its own rate, as its register
// row declares it (net and VAT each converted, the gross their sum or, priced from gross, the
// gross converted), brought back at the final invoice's rate when that is not the złoty.
AdvanceChainRow advanceRowInCurrency(const AdvanceChainRow &row, const QString &currency,
                                     double rate);

// The walk back along a chain of advance invoices from one number: every advance names the
// one it continues in NR_POPRZEDNI and the first of its chain in NR_GLOWNY.
//
// Stored chains are not always whole: a middle advance may be gone, two rows may name each
// other, or a number may have been issued again to an advance of another chain after the
// first was deleted. The walk therefore ends at a row without a predecessor, at a row it has
// met before, at a predecessor that is not stored, and at a predecessor whose chain (its
// NR_GLOWNY) is not the chain walked; it never follows a number into another chain. All
// values are bound, and the walk reads through one prepared statement.
class AdvanceChain
{
public:
    enum class End {
        NotStored,  // the number itself is not stored (or the database cannot be read)
        Start,      // the walk reached the chain's first advance
        Cycle,      // a row named an advance met before
        Missing,    // a predecessor is not stored
        OtherChain, // a predecessor belongs to another chain
    };

    static AdvanceChain walk(const QString &number);

    bool isStored() const { return m_end != End::NotStored; }
    End end() const { return m_end; }
    // The chain ends somewhere other than at its first advance.
    bool isBroken() const { return m_end != End::Start && m_end != End::NotStored; }
    // The number's own row first, then its predecessors, nearest first.
    const QList<AdvanceChainRow> &rows() const { return m_rows; }
    // The predecessor at which a broken walk stopped (missing, of another chain, met before).
    QString brokenAt() const { return m_brokenAt; }
    // The row that names that predecessor.
    QString brokenFrom() const { return m_brokenFrom; }
    // A sentence for the user that says where and why the chain is broken; empty when whole.
    QString brokenText() const;
    // Logs the break (operation names the caller); shows it to the user when asked.
    void reportBreak(const QString &operation, bool showUser) const;

private:
    End m_end = End::NotStored;
    QList<AdvanceChainRow> m_rows;
    QString m_brokenAt;
    QString m_brokenFrom;
};

// The rows of the advance history of a number: the advance itself and every earlier advance
// of its chain (as far as the walk reaches), ordered by issue date, length of the number and
// number, amounts negated when asked. The same rows the history query selects.
QList<AdvanceChainRow> advanceHistoryRows(const AdvanceChain &chain, bool negate);
// The same rows in the currency of a final invoice at its rate (advanceRowInCurrency).
QList<AdvanceChainRow> advanceHistoryRows(const AdvanceChain &chain, bool negate,
                                          const QString &currency, double rate);

// The history query of the chain: the rows above read from INVOICE_ADVANCE, with the numbers
// bound. An empty chain selects no row.
SqlFragment advanceHistoryQuery(const AdvanceChain &chain, bool negate);
