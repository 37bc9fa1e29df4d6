#pragma once

#include "Warranty.h"

#include <IBasicReport.h>

#include <QDate>

#include <memory>

class FakturyPrintSettings;
class Purchaser;
class Vendor;

// The warranty-card printout (template 32): header with the ware, date and place, the two
// parties, the ten paragraphs and the signatures. As a sendable report it has no number and
// no amounts.
class RepWarranty : public ISendableReport
{
public:
    // The print settings are not owned.
    RepWarranty(FakturyPrintSettings *printSettings, const Warranty &warranty);
    ~RepWarranty() override;

    // Loads both parties by their idents (message 112 for one no longer stored; the card is
    // printed all the same, without that party's data) and outputs the card; (ok, file name).
    std::pair<bool, QString> prepare(int outputMode, int pdfKind) override;

    QString getNumber() const override { return QString(); }
    QDate getIssueDate() const override;
    QDate getSaleDate() const override;
    QDate getPaymentDate() const override;
    QString getOrderReference() const override { return QString(); }
    double getGrossValue() override { return 0.0; }
    double getPaidAmount() const override { return 0.0; }
    double getAmountLeft() const override { return 0.0; }
    QString getCurrencyText() override { return QString(); }
    QString getKsefNumber() const override { return QString(); }

    // "Gwarancja_na_" and the ware as a file-name part, at most 100 characters.
    QString fileName() const;

private:
    FakturyPrintSettings *m_printSettings;
    Warranty m_warranty;
    std::unique_ptr<Vendor> m_vendor;
    std::unique_ptr<Purchaser> m_purchaser;
};
