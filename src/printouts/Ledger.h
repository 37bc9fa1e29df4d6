#pragma once

#include <IBasicReport.h>

#include <QDate>
#include <QString>

#include <utility>

// The revenue and expense ledger (PKPiR) of one issuer for a date range (template 12), with
// an optional title page. Each row's net amount stands in the column its ledger column names;
// columns 9 and 15 add the rounded amounts of 7 + 8 and 12 + 13 + 14.
class Ledger : public IBasicReport
{
public:
    Ledger(const QString &issuer, const QDate &from, const QDate &to, bool titlePage);
    // An issuer that cannot be loaded shows its message and outputs nothing. The PDF kind is
    // not used.
    std::pair<bool, QString> prepare(int outputMode, int pdfKind) override;

private:
    QString m_issuer;
    QDate m_from;
    QDate m_to;
    bool m_titlePage;
};
