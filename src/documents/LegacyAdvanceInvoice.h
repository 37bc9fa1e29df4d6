#pragma once

#include <QString>
#include <QStringList>

// The advance invoices kept in FAKTURY_ZAL form chains: each row names its predecessor in
// NR_POD. The walks below go back along a chain from a number. A walk ends at a row without
// a predecessor, at a predecessor that is not stored, and on a row met before, so a damaged
// chain that loops (through any number of rows) still ends.
class InvoiceAdvanceLegacy
{
public:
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
};
