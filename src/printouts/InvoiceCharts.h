#pragma once

#include <IBasicReport.h>

#include <QString>

#include <array>
#include <utility>

class IFilterPreferences;

// The chart of monthly net sales (template 22) over the filter of the invoice list: with the
// filter on, one page for every year of its date range that has sales, of its issuer and
// customer when they name stored parties, shown in the preview; with the filter off, the
// current year of all issuers, output in the mode given.
class InvoiceCharts : public IBasicReport
{
public:
    // The builder is only read, never owned.
    explicit InvoiceCharts(IFilterPreferences *preferences);

    // Message 138 when a year cannot be read (nothing is shown then). With the filter on the
    // pages are previewed and ok is false; the PDF kind is not used.
    std::pair<bool, QString> prepare(int outputMode, int pdfKind) override;

    // The net sales of each month of the year (January first), of the issuer and the customer
    // when not empty. False when the query failed; `any` tells whether some invoice counted.
    static bool readMonths(int year, const QString &issuer, const QString &customer,
                           std::array<double, 12> &months, bool &any);

private:
    IFilterPreferences *m_preferences;
};
