/*
 * Holds a document's dates, terms and wording, and turns the payment term, payment form and sale
 * date into text for use or print. The constructors only fill the fields. The text getters work
 * from the stored values on each call, so a value changed by a setter shows in the next text.
 */
#include "DocumentHeader.h"

#include <Converter.h>
#include <Dictionary.h>
#include <Weakmethods.h>

DocumentHeader::DocumentHeader(bool saleMonth)
    : m_issueDate(currentDate())
    , m_paymentDate(currentDate())
    , m_saleDate(currentDate())
    , m_saleMonth(saleMonth)
{}

// The payment form comes before the payment term here, while the members stand the other way
// round; both are strings, so swapped arguments would still compile.
DocumentHeader::DocumentHeader(const QString &placeOfIssue, const QString &paymentForm,
                               const QString &paymentTerm, const QDate &issueDate,
                               const QDate &paymentDate, const QDate &saleDate,
                               const QString &orderReference, const QString &economicEvent,
                               const QString &ledgerColumn, const QString &shippingMethod,
                               std::int16_t jpkFlag, bool saleMonth, bool splitPayment,
                               bool dateCollection, bool pageNumbers)
    : m_placeOfIssue(placeOfIssue)
    , m_paymentTerm(paymentTerm)
    , m_paymentForm(paymentForm)
    , m_orderReference(orderReference)
    , m_economicEvent(economicEvent)
    , m_ledgerColumn(ledgerColumn)
    , m_shippingMethod(shippingMethod)
    , m_issueDate(issueDate)
    , m_paymentDate(paymentDate)
    , m_saleDate(saleDate)
    , m_jpkFlag(jpkFlag)
    , m_saleMonth(saleMonth)
    , m_splitPayment(splitPayment)
    , m_dateCollection(dateCollection)
    , m_pageNumbers(pageNumbers)
{}

QString DocumentHeader::getPaymentTerm(bool dateAtTerm, bool forPrint, int language) const
{
    const QString term = m_paymentTerm.toLower();
    if (!forPrint)
        return term;
    // These terms say nothing without a date, so print shows the payment date alone, whatever
    // dateAtTerm and language ask for.
    if (term == QStringLiteral("wybierz datę") || term == QLatin1String("dzisiaj")
        || term == QLatin1String("inne") || term == QLatin1String("w dniu wystawienia"))
        return formatDateDots(m_paymentDate);
    QString text = getPaymentTermText(term, language);
    // The two excluded terms depend on a contract or delivery, so they never get the date in
    // parentheses.
    if (term != QStringLiteral("zgodnie z umową") && term != QLatin1String("w dniu dostawy")
        && dateAtTerm)
        text += QStringLiteral(" (") + formatDateDots(m_paymentDate) + QLatin1Char(')');
    return text;
}

QString DocumentHeader::getPaymentForm(int language) const
{
    if (language == 0)
        return m_paymentForm;
    return m_paymentForm + getPaymentFormText(m_paymentForm, language, true);
}

QString DocumentHeader::getSaleDateText() const
{
    // The month text drops the day; m_saleDate itself keeps it.
    if (m_saleMonth)
        return monthName(m_saleDate, 0) + QLatin1Char(' ') + yearText(m_saleDate);
    return formatDateDots(m_saleDate);
}
