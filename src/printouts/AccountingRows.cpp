/*
 * Turns the result of a query into the in-memory dataset that a report prints, and composes the
 * customer's name and address from a row's fields. The rows are copied, so the report does not
 * read from the cursor afterwards.
 */
#include "AccountingRows.h"

#include "Report.h"

#include <DataAccess.h>
#include <Dataset.h>
#include <ReportDataset.h>
#include <TFormDatabase.h>
#include <TableIndex.h>

namespace {

QString text(const QVariantMap &row, const char *field)
{
    return row.value(QString::fromLatin1(field)).toString().trimmed();
}

} // namespace

// Reads all rows before binding, so when an exception interrupts the reading the report gets no
// dataset. Fields added by extras must be named in extraFields, as the dataset's columns are fixed
// before the first row is read.
bool bindAccountingRows(Report &report, const QString &sql, const QVariantMap &params,
                        const std::function<void(QVariantMap &row)> &extras,
                        const QStringList &extraFields)
{
    DataAccessI::Ptr cursor
        = DataAccessI::openQueryAccess(TableIndexes::ReportSql, sql, true, params);
    Dataset *query = getDatabaseQuery(TableIndexes::ReportSql);
    if (!cursor || !query || !query->isActive())
        return false;
    try {
        QStringList fields;
        for (int i = 0; i < query->fieldCount(); ++i) {
            // Blob fields are left out of the column list here and out of each row below; the two
            // tests must agree.
            if (query->field(i)->type() != FieldType::Blob)
                fields << query->field(i)->fieldName();
        }
        auto dataset = std::make_shared<ReportDataset>(QStringLiteral("ReportData"),
                                                       fields + extraFields);
        for (query->first(); !query->eof(); query->next()) {
            QVariantMap row;
            for (int i = 0; i < query->fieldCount(); ++i) {
                if (query->field(i)->type() != FieldType::Blob)
                    row.insert(query->field(i)->fieldName(), query->field(i)->value());
            }
            // An empty function is allowed and leaves the row as it was read.
            if (extras)
                extras(row);
            dataset->appendRow(row);
        }
        report.bindDataset(dataset);
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

QString accountingPartyName(const QVariantMap &row)
{
    const QString company = text(row, "FIRMA");
    // The outer trim removes the joining space when either name is missing.
    const QString person = QString(text(row, "NAME") + QLatin1Char(' ') + text(row, "NAZWISKO")).trimmed();
    return company.isEmpty() ? person : company;
}

// House 12 and flat 3 give "12/3"; with only one of them, that one stands alone. The street line
// and the place line are joined by a line break only when both have text, so no blank line is
// printed.
QString accountingPartyAddress(const QVariantMap &row)
{
    const QString house = text(row, "NR_DOMU");
    const QString flat = text(row, "NR_LOKALU");
    QString number = house;
    if (house.isEmpty())
        number = flat;
    else if (!flat.isEmpty())
        number = house + QLatin1Char('/') + flat;
    const QString street = QString(text(row, "ULICA") + QLatin1Char(' ') + number).trimmed();
    const QString place
        = QString(text(row, "KOD") + QLatin1Char(' ') + text(row, "MIEJSCOWOSC")).trimmed();
    if (street.isEmpty())
        return place;
    if (place.isEmpty())
        return street;
    return street + QLatin1Char('\n') + place;
}
