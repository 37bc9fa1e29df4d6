#pragma once

#include "AdvanceItems.h"
#include "MainDocument.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class QListWidget;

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
    // The printout on template 8; (false, empty name) until the printouts installed theirs.
    std::pair<bool, QString> prepare(int outputMode, int pdfKind) override;
    // The printouts sit above this library, so they hand the printout in.
    using Printer = std::function<std::pair<bool, QString>(InvoiceAdvanceLegacy &document,
                                                           int outputMode, int pdfKind)>;
    static void setPrinter(Printer printer);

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
    // The open legacy advance invoices, newest first: not final and not continued by an
    // advance invoice of INVOICE_ADVANCE; with byDate only those issued from..to. Empty when
    // the database is not ready.
    static QStringList openAdvances(bool byDate, const QDate &from, const QDate &to);
    static void fillOpenAdvances(QListWidget *listBox, bool byDate, const QDate &from,
                                 const QDate &to);

    // One earlier invoice of the chain as the printout lists it.
    struct HistoryRow
    {
        QString number;
        QDate issueDate;
        double paid = 0.0;
    };
    // Reads the earlier invoices of this document's chain for the printout, ordered by issue
    // date, length of the number and number. A predecessor that is not stored ends the
    // history and is reported; false (logged) when the rows cannot be read.
    bool fillHistory();
    const QStringList &getHistoryNumbers() const { return m_historyNumbers; }
    const QList<HistoryRow> &getHistoryRows() const { return m_historyRows; }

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
    QStringList m_historyNumbers;
    QList<HistoryRow> m_historyRows;
};
