#pragma once

#include <QDate>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class Report;
class ReportDataset;

// Runs the SELECT (":NAME" parameters from params) on the report query and binds its rows to
// the report as ReportData, each completed by extras; false when it could not be run (the
// data access logs why).
bool bindAccountingRows(Report &report, const QString &sql, const QVariantMap &params,
                        const std::function<void(QVariantMap &row)> &extras,
                        const QStringList &extraFields);

// The customer of a row as the registers print it: the company, or first name and surname;
// then the street with the house, then postal code and place.
QString accountingPartyName(const QVariantMap &row);
QString accountingPartyAddress(const QVariantMap &row);
