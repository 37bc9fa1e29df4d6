#pragma once

#include <ISmartClass.h>

#include <QDate>
#include <QString>

#include <cstdint>

// The dated and worded facts of one document that are neither parties nor items.
class DocumentHeader : public ISmartClass
{
public:
    // Dates today (the program clock); the sale-month switch as given.
    explicit DocumentHeader(bool saleMonth = false);
    DocumentHeader(const QString &placeOfIssue, const QString &paymentForm,
                   const QString &paymentTerm, const QDate &issueDate, const QDate &paymentDate,
                   const QDate &saleDate, const QString &orderReference,
                   const QString &economicEvent, const QString &ledgerColumn,
                   const QString &shippingMethod, std::int16_t jpkFlag, bool saleMonth,
                   bool splitPayment, bool dateCollection, bool pageNumbers);

    QString getPlaceOfIssue() const { return m_placeOfIssue; }
    void setPlaceOfIssue(const QString &v) { m_placeOfIssue = v; }
    void setPaymentTerm(const QString &v) { m_paymentTerm = v; }
    void setPaymentForm(const QString &v) { m_paymentForm = v; }
    QString getOrderReference() const { return m_orderReference; }
    void setOrderReference(const QString &v) { m_orderReference = v; }
    QString getEconomicEvent() const { return m_economicEvent; }
    void setEconomicEvent(const QString &v) { m_economicEvent = v; }
    QString getLedgerColumn() const { return m_ledgerColumn; }
    void setLedgerColumn(const QString &v) { m_ledgerColumn = v; }
    QString getShippingMethod() const { return m_shippingMethod; }
    void setShippingMethod(const QString &v) { m_shippingMethod = v; }
    QDate getIssueDate() const { return m_issueDate; }
    void setIssueDate(const QDate &v) { m_issueDate = v; }
    QDate getPaymentDate() const { return m_paymentDate; }
    void setPaymentDate(const QDate &v) { m_paymentDate = v; }
    QDate getSaleDate() const { return m_saleDate; }
    void setSaleDate(const QDate &v) { m_saleDate = v; }
    std::int16_t getJpkFlag() const { return m_jpkFlag; }
    void setJpkFlag(std::int16_t v) { m_jpkFlag = v; }
    bool getSaleMonth() const { return m_saleMonth; }
    void setSaleMonth(bool v) { m_saleMonth = v; }
    bool getSplitPayment() const { return m_splitPayment; }
    void setSplitPayment(bool v) { m_splitPayment = v; }
    bool getDateCollection() const { return m_dateCollection; }
    void setDateCollection(bool v) { m_dateCollection = v; }
    bool printsPageNumbers() const { return m_pageNumbers; }

    // The term lower-cased; for print the payment date for the date-picking terms, else the
    // term in the language, followed by the payment date in parentheses when asked.
    QString getPaymentTerm(bool dateAtTerm, bool forPrint, int language) const;
    // The stored form; for a language other than Polish followed by its translation.
    QString getPaymentForm(int language) const;
    // "Marzec 2026" with the sale-month switch, else "dd.mm.yyyy".
    QString getSaleDateText() const;

private:
    QString m_placeOfIssue;
    QString m_paymentTerm;
    QString m_paymentForm;
    QString m_orderReference;
    QString m_economicEvent;
    QString m_ledgerColumn;
    QString m_shippingMethod;
    QDate m_issueDate;
    QDate m_paymentDate;
    QDate m_saleDate;
    std::int16_t m_jpkFlag = 0;
    bool m_saleMonth = false;
    bool m_splitPayment = false;
    bool m_dateCollection = false;
    bool m_pageNumbers = true;
};
