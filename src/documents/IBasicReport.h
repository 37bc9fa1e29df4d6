#pragma once

#include <QDate>
#include <QString>

#include <utility>

// Anything that can be printed: prepare builds the printout and outputs it in a mode (0
// preview, 1 print, 2 PDF file, 3 PDF into the data folder, 4 save only, 8 print and PDF) and
// gives whether it worked and the file written. The printout classes implement it.
class IBasicReport
{
public:
    virtual std::pair<bool, QString> prepare(int outputMode, int pdfKind) = 0;
    virtual ~IBasicReport() = default;
};

// A printout that can be e-mailed, with the values the e-mail texts need.
class ISendableReport : public IBasicReport
{
public:
    virtual QString getNumber() const = 0;
    virtual QDate getIssueDate() const = 0;
    virtual QDate getSaleDate() const = 0;
    virtual QDate getPaymentDate() const = 0;
    virtual QString getOrderReference() const = 0;
    virtual double getGrossValue() = 0;
    virtual double getPaidAmount() const = 0;
    virtual double getAmountLeft() const = 0;
    virtual QString getCurrencyText() = 0;
    virtual QString getKsefNumber() const = 0;
};
