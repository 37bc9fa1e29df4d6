#pragma once

#include "AdvanceChain.h"

#include <MainDocument.h>

#include <QDate>
#include <QString>
#include <QStringList>

class FakturyPrintSettings;
class QListWidget;
class Report;

// The advance invoice (type 34) kept in INVOICE_ADVANCE. Advances for one order form a chain:
// each continuation names the advance before it (NR_POPRZEDNI) and the first of the chain
// (NR_GLOWNY), and the final invoice settles all of them. The printout lists the chain on a
// continuation and a final invoice.
//
// The goods of a chain leave the stock once, with its final invoice: that one settles the
// delivery, while the earlier advances only document money paid ahead.
class InvoiceAdvance : public AMainDocument
{
public:
    InvoiceAdvance(FakturyPrintSettings *printSettings, ADocumentItems *items);
    // The main number follows from the previous one (findChainStart).
    InvoiceAdvance(FakturyPrintSettings *printSettings, const QString &number,
                   ADocumentItems *items, const QString &vendorIdent, const QString &purchaserIdent,
                   const QString &recipientIdent, const DocumentHeader &header,
                   const Signature &signature, const QString &previousNumber);
    ~InvoiceAdvance() override;

    std::pair<bool, QString> prepare(int outputMode, int pdfKind) override;
    // The previous advance must be stored (message 56).
    bool save(bool ask) override;
    bool load(const QString &number, bool showMessage) override;
    // The gross of the items; for a final invoice less the gross of the earlier advances of
    // its chain; always shown positive.
    double getAmountDue(bool inPln) override;
    // The item columns by VAT scheme, discount and description.
    void applyColumnLayout(Report &report);

    QString getPreviousNumber() const { return m_previousNumber; }
    QString getMainNumber() const { return m_mainNumber; }
    // The main number: the first advance of the chain the previous number belongs to; the own
    // number when there is no previous number or it is not stored (message 56).
    void findChainStart();

    // INVOICE_ADVANCE (and the advance list) positioned on the number; message 56 when
    // missing and asked to.
    static bool exists(const QString &number, bool showMessage);
    static bool locateInList(const QString &number, bool showMessage);
    // The earlier advances of the number's chain, nearest first, joined by ", "; empty when
    // the number is not stored (message 56). A broken chain ends the list (logged).
    static QString getPreviousNumbers(const QString &number);
    // The history query of the number (it and every earlier advance), amounts negated when
    // asked; the numbers are bound values.
    static SqlFragment historyQuery(const QString &number, bool negate);
    // The gross of the number and every earlier advance of its chain; 0 for an empty number.
    static double sumPreviousGross(const QString &number);
    // An advance that a later advance continues may not be deleted.
    static bool isReferenced(const QString &number);
    // The open ends of chains (not final, not continued), newest first; empty when the
    // database is not ready. With byDate only those issued from..to.
    static QStringList openAdvances(bool byDate, const QDate &from, const QDate &to);
    static void fillOpenAdvances(QListWidget *listBox, bool byDate, const QDate &from,
                                 const QDate &to);

protected:
    void setDefaults();
    void writeKindColumns(DocumentRow &row, const DocumentRow &stored) override;
    void readKindColumns(const DocumentRow &row) override;
    int stockDirection() const override;

private:
    FakturyPrintSettings *m_printSettings = nullptr;
    QString m_previousNumber;
    QString m_mainNumber;
};
