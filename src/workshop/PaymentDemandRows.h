#pragma once

#include "InterestCalculation.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// One invoice chosen for a payment demand, as its list row holds it.
struct DemandInvoice
{
    QString number;
    QString vendorIdent;
    QString purchaserIdent;
    QString currency;
    // ZAPLACONA: 0 marks a paid invoice.
    int unpaid = 0;
    // What is still to pay after the stored corrections, payments and vouchers.
    double remaining = 0;
    // KONCOWA of an advance invoice: 0 for one that is not the final one.
    int final = 1;
    QDate issueDate;
    QDate dueDate;
    double net = 0;
    double gross = 0;
};

// How a letter's invoices stand against today. A letter speaks of arrears only when every
// invoice is past its due date; an invoice without a due date counts as past it.
enum class DemandDue {
    // Every invoice is past its due date.
    Overdue = 0,
    // None is past it, and one is due today.
    DueToday = 1,
    // Every invoice is due after today.
    NotYetDue = 2,
    // Some are past it, some are not.
    Mixed = 3,
};

// The state of the due dates against today.
DemandDue demandDueState(const QList<QDate> &dueDates, const QDate &today);

// The reminder's own text of its state (the text the window proposes): arrears only for
// invoices all past their due date, else the coming or today's due date.
QString reminderText(DemandDue due);

// The reminder's text of the letter as the window first proposes it ("Przypominamy o
// zaległych fakturach..."), the one replaced for invoices not all past their due date.
QString overdueReminderText();

// The invoices of the numbers, in the given order, from the basic invoice list (FAKTURY) or
// the advance-invoice list (INVOICE_ADVANCE). A number no longer stored is left out and
// named in missing. False (logged) when the database cannot be read.
bool readDemandInvoices(const QStringList &numbers, bool advanceList, QList<DemandInvoice> &rows,
                        QStringList &missing);

// The remaining amount the documents tab shows after cash-in vouchers: 0 for a paid invoice,
// else the remaining amount (readDemandInvoices gives it with the vouchers already taken off).
double remainingAfterVouchers(const DemandInvoice &invoice);

// 0 when the invoices can go into one letter, else the catalogue message that refuses them:
// 192 a non-final advance invoice with nothing left on it, 137 two issuers, 117 two customers, 133 two currencies,
// 177 advance invoices of different payment states.
int checkDemandInvoices(const QList<DemandInvoice> &rows, bool advanceList);

// Empties the scratch table WZ and fills it with one row per invoice in one transaction.
// The basic list's remaining amount is the one after cash-in vouchers. False (message 65
// with the reason) when the scratch database refused.
bool fillDemandTable(const QList<DemandInvoice> &rows, bool advanceList, const QDate &today);

// The result of one interest calculation over table WZ.
struct DemandCalculation
{
    bool ok = false;
    // The rate text read as no rate: nothing was changed.
    QString error;
    qint64 totalGrosze = 0;
    // Rows that have no due date: they get no interest.
    QStringList withoutDueDate;
};

// Recalculates every row of WZ in one transaction: days = counted-to date minus due date (not
// below 0); interest on BRUTTO for an interest note, else on POZOSTALO; KWOTA and DATA_DO
// written. The total sums the interests for an interest note, else the remaining amounts
// plus, when shown, the interests.
DemandCalculation calculateDemandInterest(const QString &rateText, const QDate &countedTo,
                                          bool interestNote, bool showInterest);

// Empties table WZ (when the window closes).
void emptyDemandTable();
