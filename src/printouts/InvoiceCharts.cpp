/*
 * Draws the net sales per month as a chart, one year at a time. prepare picks the years and the
 * parties from the filter, readMonths sums each year into twelve amounts, and these go to the
 * report as a dataset. With the filter on, the pages of several years gather in one report that is
 * shown once at the end; with it off, or without preferences, the current year goes through
 * outputReport. Failures are thrown inside prepare and end in its single handler, which logs them
 * and shows a message.
 */
#include "InvoiceCharts.h"

#include "Report.h"
#include "TFormReports.h"

#include <DataAccess.h>
#include <FilterPreferences.h>
#include <ILogging.h>
#include <MessageCatalogue.h>
#include <Purchaser.h>
#include <ReportDataset.h>
#include <TableIndex.h>
#include <Vendor.h>
#include <Weakmethods.h>

#include <QDate>

#include <exception>
#include <stdexcept>

namespace {

// The parties of the filter are looked up by these before they narrow the chart; the identifier is
// a bound value.
const QString kIssuerExists = QStringLiteral("SELECT 1 FROM SPRZEDAWCY WHERE IDENT = :IDENT");
const QString kCustomerExists = QStringLiteral("SELECT 1 FROM KONTRAHENCI WHERE IDENT = :IDENT");

// The twelve months as the chart's dataset: MIESIAC 1 to 12 with their KWOTA.
std::shared_ptr<ReportDataset> monthsDataset(const std::array<double, 12> &months)
{
    auto dataset = std::make_shared<ReportDataset>(
        QStringLiteral("Wykresy"), QStringList{QStringLiteral("MIESIAC"), QStringLiteral("KWOTA")});
    // All twelve rows are written, so a month without sales appears as 0 instead of missing from
    // the axis.
    for (int m = 0; m < 12; ++m)
        dataset->appendRow(QVariantList{m + 1, months[size_t(m)]});
    return dataset;
}

// One year's page (or pages) of the chart onto the report; clearLast drops what was prepared
// before.
void prepareYear(Report &report, int year, const std::array<double, 12> &months,
                 const QString &issuerName, const QString &customerName, bool issuerOk,
                 bool customerOk, bool clearLast)
{
    // The data and variables must be in place before prepare builds the page from them, because
    // the next year overwrites them in the same report.
    report.bindDataset(monthsDataset(months));
    report.setStringVariable(QStringLiteral("sRok"), QString::number(year));
    report.setBoolVariable(QStringLiteral("bSprzedawca"), issuerOk);
    report.setBoolVariable(QStringLiteral("bNabywca"), customerOk);
    report.setStringVariable(QStringLiteral("sSprzedawca"), issuerName);
    report.setStringVariable(QStringLiteral("sNabywca"), customerName);
    report.prepare(clearLast);
}

} // namespace

InvoiceCharts::InvoiceCharts(IFilterPreferences *preferences)
    : m_preferences(preferences)
{}

bool InvoiceCharts::readMonths(int year, const QString &issuer, const QString &customer,
                               std::array<double, 12> &months, bool &any)
{
    // The caller reuses one array for year after year; without the reset a month without sales
    // would keep the amount of the year before.
    months.fill(0);
    any = false;
    // The year as a closed range of issue dates: the same rows as comparing the extracted year,
    // and an index on the date can serve it.
    QString sql = QStringLiteral(
        "SELECT SUM(FKT.KWOTA_NETTO) AS KWOTA, EXTRACT(MONTH FROM FKT.DATA_WYST) AS MIESIAC "
        "FROM V_ZESTAWIENIE_FAKTUR_ALL FKT WHERE FKT.DATA_WYST >= :DATE_FROM AND "
        "FKT.DATA_WYST <= :DATE_TO");
    QVariantMap params{{QStringLiteral("DATE_FROM"), QDate(year, 1, 1)},
                       {QStringLiteral("DATE_TO"), QDate(year, 12, 31)}};
    // An empty identifier adds no condition, so the sums then cover all issuers or, below, all
    // customers. Text and parameter are added together to keep them matched.
    if (!issuer.isEmpty()) {
        sql += QStringLiteral(" AND FKT.ID_SPRZEDAWCY = :ID_SPRZEDAWCY");
        params.insert(QStringLiteral("ID_SPRZEDAWCY"), issuer);
    }
    if (!customer.isEmpty()) {
        sql += QStringLiteral(" AND FKT.ID_KONTRAHENTA = :ID_KONTRAHENTA");
        params.insert(QStringLiteral("ID_KONTRAHENTA"), customer);
    }
    // 2 is the position of the month in the select list; reordering the selected columns would
    // change what is grouped.
    sql += QStringLiteral(" GROUP BY 2 ORDER BY 2");
    DataAccessI::Ptr query = DataAccessI::openQueryAccess(TableIndexes::Dynamic, sql, true, params);
    if (!query)
        return false;
    for (query->first(); !query->eof(); query->next()) {
        const int month = query->getInt(QStringLiteral("MIESIAC"));
        // Keeps the index inside the array, whose months start at 0: March, month 3, goes to
        // months[2].
        if (month < 1 || month > 12)
            continue;
        months[size_t(month - 1)] = query->getDouble(QStringLiteral("KWOTA"));
        // Set by the presence of a row, not by its amount: a year whose invoices sum to 0 still
        // counts as having sales.
        any = true;
    }
    return true;
}

std::pair<bool, QString> InvoiceCharts::prepare(int outputMode, int)
{
    QString name = QStringLiteral("Wykresy");
    try {
        std::unique_ptr<Report> report = createReport(rtFrxChart);
        if (!report)
            throw std::runtime_error("no chart template");
        std::array<double, 12> months{};
        bool any = false;
        // Missing preferences are treated like a filter that is off.
        if (m_preferences && m_preferences->isFilterOn()) {
            const QString issuer = m_preferences->getVendor();
            const QString customer = m_preferences->getPurchaser();
            // An identifier that is empty or not stored does not narrow the chart: readMonths then
            // gets an empty string and the report's flag for the party stays false.
            const bool issuerOk
                = !issuer.isEmpty()
                  && DataAccessI::exists(kIssuerExists, {{QStringLiteral("IDENT"), issuer}});
            const bool customerOk
                = !customer.isEmpty()
                  && DataAccessI::exists(kCustomerExists, {{QStringLiteral("IDENT"), customer}});
            QString issuerName;
            QString customerName;
            if (issuerOk) {
                Vendor vendor;
                if (vendor.load(issuer, false))
                    issuerName = vendor.getCompany().trimmed();
            }
            if (customerOk) {
                Purchaser purchaser;
                if (purchaser.load(customer, false))
                    customerName = purchaser.getCompany().trimmed();
            }
            // Stays true until a year has been put on the report, so that page clears older ones
            // and the later pages are appended. With years 2021 to 2023 and no sales in 2021, 2022
            // is prepared with true and 2023 with false.
            bool first = true;
            // Only the years of the filter dates matter; a range from November 2022 to February
            // 2023 gives two full years.
            for (int year = m_preferences->getDateFrom().year();
                 year <= m_preferences->getDateTo().year(); ++year) {
                // The throw leaves the loop before showPrepared, so a failure in a later year also
                // withholds the pages already prepared.
                if (!readMonths(year, issuerOk ? issuer : QString(),
                                customerOk ? customer : QString(), months, any))
                    throw std::runtime_error("the sales of a year could not be read");
                // A year without invoices adds no page.
                if (!any)
                    continue;
                prepareYear(*report, year, months, issuerName, customerName, issuerOk, customerOk,
                            first);
                first = false;
            }
            // Without any prepared page there is nothing to preview, and the method returns
            // quietly.
            if (!first)
                report->showPrepared();
            return {false, name};
        }
        const int year = currentDate().year();
        if (!readMonths(year, QString(), QString(), months, any))
            throw std::runtime_error("the sales of the year could not be read");
        // A year without invoices is not an error: no output and no message.
        if (!any)
            return {false, name};
        report->bindDataset(monthsDataset(months));
        report->setStringVariable(QStringLiteral("sRok"), QString::number(year));
        report->setBoolVariable(QStringLiteral("bSprzedawca"), false);
        report->setBoolVariable(QStringLiteral("bNabywca"), false);
        const bool ok = outputReport(outputMode, report.get(), name, 0);
        return {ok, name};
    } catch (const std::exception &e) {
        // No exception derived from std::exception leaves prepare; the caller gets false with the
        // chart's name.
        getLogging()->error(QStringLiteral("InvoiceCharts::prepare ")
                            + QString::fromUtf8(e.what()));
        showNumberedMessage(138);
        return {false, name};
    }
}
