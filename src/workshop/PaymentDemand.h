#pragma once

#include <IBasicReport.h>
#include <ISmartClass.h>

#include <QDate>
#include <QString>

class FakturyPrintSettings;
class Purchaser;
class Report;
class Vendor;

// The letter of a payment demand on template 20: a reminder (kind 0), a demand for payment
// (1) or an interest note (2) about the invoices in the scratch table WZ.
class PaymentDemand : public ISendableReport
{
public:
    PaymentDemand(FakturyPrintSettings *printSettings, Vendor *vendor, Purchaser *purchaser,
                  bool showInterest, bool final, const QString &place, const QString &totalText,
                  const QString &currencyText, const QString &rateText, int kind,
                  const QString &additionalText, const QDate &paymentDate);
    ~PaymentDemand() override;

    std::pair<bool, QString> prepare(int outputMode, int pdfKind) override;
    // "Wezwanie_2026-08-03_Firma ABC": the kind, today, the customer's company; at most 100
    // characters.
    QString fileName() const;

    QString getNumber() const override;
    QDate getIssueDate() const override;
    QDate getSaleDate() const override;
    QDate getPaymentDate() const override { return m_paymentDate; }
    QString getOrderReference() const override { return QString(); }
    double getGrossValue() override;
    double getPaidAmount() const override;
    double getAmountLeft() const override;
    QString getCurrencyText() override { return m_currencyText; }
    QString getKsefNumber() const override { return QString(); }

    void fillAmountLabels(Report *report) const;

private:
    FakturyPrintSettings *m_printSettings;
    SmartRef<Vendor> m_vendor;
    SmartRef<Purchaser> m_purchaser;
    bool m_showInterest;
    bool m_final;
    QString m_place;
    QString m_totalText;
    QString m_currencyText;
    QString m_rateText;
    int m_kind;
    QString m_additionalText;
    QDate m_paymentDate;
};
