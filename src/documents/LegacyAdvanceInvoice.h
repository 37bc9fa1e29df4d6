#pragma once

#include "AdvanceItems.h"
#include "MainDocument.h"

#include <QString>
#include <QStringList>

// The advance invoice kept the older way in FAKTURY_ZAL (type 6). Advance invoices form
// chains: a first advance, continuations, and the final advance invoice; each row names its
// predecessor in NR_POD and the chain's first invoice in NR_GLOWNY.
//
// The goods of a chain leave the stock once, with its final advance invoice: that is the one
// that settles the whole delivery, while the earlier ones only document money paid ahead.
// A chain that never gets its final invoice has delivered nothing.
//
// The walks go back along a chain from a number. A walk ends at a row without a predecessor,
// at a predecessor that is not stored, and on a row met before, so a damaged chain that
// loops (through any number of rows) still ends.
class InvoiceAdvanceLegacy : public AMainDocument
{
public:
    // The items handed in are not used (the advance items bring their own list); the
    // document takes them over and releases them.
    InvoiceAdvanceLegacy(bool saleMonthSwitch, ADocumentItems *items);
    // The document keeps a reference to the advance items and works on their list.
    InvoiceAdvanceLegacy(bool saleMonthSwitch, const QString &number,
                         advanceDocumentItems *advanceItems, const QString &vendorIdent,
                         const QString &purchaserIdent, const Signature &signature,
                         const DocumentHeader &header, const QString &recipientIdent,
                         const QString &previousNumber);
    ~InvoiceAdvanceLegacy() override;

    bool save(bool ask) override;
    bool load(const QString &number, bool showMessage) override;

    advanceDocumentItems *getAdvanceItems() const { return m_advanceItems; }
    QString getPreviousNumber() const { return m_previousNumber; }
    QString getFirstNumber() const { return m_firstNumber; }
    // The first invoice of this document's chain.
    QString firstNumberOfChain() const;

    // FAKTURY_ZAL is positioned on the number (message 56 when missing and asked to).
    static bool exists(const QString &number, bool showMessage);
    // An advance invoice that another one continues may not be deleted.
    static bool hasFollowingAdvance(const QString &number);
    // Paid on the invoice and all its predecessors; 0 for an empty or unknown number
    // (message 56). A predecessor that is not stored ends the sum with message 56.
    static double sumPaidInChain(const QString &number);
    // The first invoice of the chain of a document whose predecessor is previousNumber: its
    // own number when there is none or it is not stored (message 56 in the latter case).
    static QString firstNumberOfChain(const QString &ownNumber, const QString &previousNumber);
    // The predecessors' numbers, nearest first, joined by ", ".
    static QString previousNumbersText(const QString &number);
    // The predecessors' numbers, first invoice first.
    static QStringList previousNumbers(const QString &number);
    // The predecessors' KSeF numbers that are set, first invoice first.
    static QStringList previousKsefNumbers(const QString &number);

protected:
    void setDefaults();
    void writeKindColumns(DocumentRow &row, const DocumentRow &stored) override;
    void readKindColumns(const DocumentRow &row) override;
    int stockDirection() const override;

private:
    InvoiceAdvanceLegacy(advanceDocumentItems *advanceItems, bool saleMonthSwitch);

    advanceDocumentItems *m_advanceItems = nullptr;
    QString m_previousNumber;
    QString m_firstNumber;
};
