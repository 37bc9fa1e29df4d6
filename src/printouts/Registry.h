#pragma once

#include <IBasicReport.h>

#include <QDate>
#include <QString>

#include <utility>

// The VAT register of sales (kind 0) or purchases (kind 1) of one issuer, optionally of one
// customer, for a date range (template 19).
class Registry : public IBasicReport
{
public:
    Registry(int kind, const QDate &from, const QDate &to, const QString &issuer,
             const QString &customer);
    // Message 99 for a reversed range, 111 without an issuer, 112 for an issuer or customer
    // that is not stored; then nothing is output. The PDF kind is not used.
    std::pair<bool, QString> prepare(int outputMode, int pdfKind) override;

private:
    int m_kind;
    QDate m_from;
    QDate m_to;
    QString m_issuer;
    QString m_customer;
};
