/*
 * Prints the list reports: debtors, sales and purchase invoices, payments, purchasers, vendors,
 * and wares with or without stock values. Nearly all take one path: prepare creates the report and
 * builds a statement, bindReportData runs it on the common ReportSql query and copies the rows
 * with their computed columns, then titles are set and output writes the result. PaymentsList
 * instead copies the data set behind the KP page. Because rows are copied, the report does not
 * depend on where the query's cursor stands later. A failed read returns false and an empty name.
 */
#include "ListPrintouts.h"

#include "FakturyPrintSettings.h"
#include "Report.h"
#include "TFormReports.h"

#include <AmountOwed.h>
#include <Converter.h>
#include <DataAccess.h>
#include <Dataset.h>
#include <FilterPreferences.h>
#include <ReportDataset.h>
#include <TFormDatabase.h>
#include <TableIndex.h>
#include <Weakmethods.h>

#include <functional>
#include <memory>

namespace {

using RowExtras = std::function<void(const QVariantMap &row, QVariantMap &extra)>;

const QString kReportData = QStringLiteral("ReportData");

// A missing or null field gives an empty text, and padding is cut, so callers can test for a blank
// with isEmpty.
QString text(const QVariantMap &row, const char *field)
{
    return row.value(QString::fromLatin1(field)).toString().trimmed();
}

// A field that is missing, null or not numeric counts as 0.
double number(const QVariantMap &row, const char *field)
{
    return row.value(QString::fromLatin1(field)).toDouble();
}

// Every row of the data set as a report dataset, with the extra columns a row adds.
std::shared_ptr<ReportDataset> copyRows(const QString &name, Dataset *query,
                                        const QStringList &extraFields, const RowExtras &extras)
{
    // Blob fields are left out here and again when the rows are read; both tests must agree, or
    // rows would carry columns the dataset does not declare.
    QStringList fields;
    for (int i = 0; i < query->fieldCount(); ++i) {
        if (query->field(i)->type() != FieldType::Blob)
            fields << query->field(i)->fieldName();
    }
    auto dataset = std::make_shared<ReportDataset>(name, fields + extraFields);
    // Walks the query from first row to last and leaves it at the end, so a caller whose query is
    // also shown on screen has to restore the position itself.
    for (query->first(); !query->eof(); query->next()) {
        QVariantMap row;
        for (int i = 0; i < query->fieldCount(); ++i) {
            if (query->field(i)->type() != FieldType::Blob)
                row.insert(query->field(i)->fieldName(), query->field(i)->value());
        }
        if (extras) {
            QVariantMap extra;
            // The callback sees only the query's own columns. Its results are merged afterwards,
            // and one with the name of a query column replaces that column's value.
            extras(row, extra);
            row.insert(extra);
        }
        dataset->appendRow(row);
    }
    return dataset;
}

// Runs the statement on the report query and binds its rows to the report as ReportData;
// false when it could not be run (the data access logs why).
bool bindReportData(Report &report, const SqlFragment &statement, const QStringList &extraFields,
                    const RowExtras &extras)
{
    QVariantMap params;
    // Fills params as it rewrites the positional "?" marks, so it must run before the query is
    // opened with them.
    const QString sql = toNamedParameters(statement, params);
    DataAccessI::Ptr cursor = DataAccessI::openQueryAccess(TableIndexes::ReportSql, sql, true, params);
    // The rows are read through the data set of the same table index; the cursor is only checked
    // and then kept until the function returns.
    Dataset *query = getDatabaseQuery(TableIndexes::ReportSql);
    if (!cursor || !query || !query->isActive())
        return false;
    // An exception while copying becomes the same false as a query that did not open, so callers
    // have a single failure to handle.
    try {
        report.bindDataset(copyRows(kReportData, query, extraFields, extras));
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

// The name is taken by value and returned as it stands after outputReport.
std::pair<bool, QString> output(int mode, Report &report, QString name)
{
    const bool ok = outputReport(mode, &report, name, 0);
    return {ok, name};
}

// What is left to pay, counted only for an unpaid document.
void addLeftToPay(const QVariantMap &row, QVariantMap &extra)
{
    // A non-zero ZAPLACONA is treated as unpaid. With 1 and a POZOSTALO of 50 the row shows 50 to
    // pay; with 0 it shows 0 whatever POZOSTALO holds.
    const bool unpaid = number(row, "ZAPLACONA") != 0;
    extra.insert(QStringLiteral("DO_ZAPLATY"), unpaid ? number(row, "POZOSTALO") : 0.0);
    extra.insert(QStringLiteral("DO_ZAPLATY_WALUTA"),
                 unpaid ? number(row, "POZOSTALO_WALUTA") : 0.0);
}

// "street house," then postal code and place: the house is the house number, the flat
// number, or both joined by "/".
QString partyAddress(const QVariantMap &row)
{
    const QString house = text(row, "NR_DOMU");
    const QString flat = text(row, "NR_LOKALU");
    // House 12 and flat 3 give "12/3", flat 3 alone gives "3". This local hides the helper
    // function number for the rest of the method.
    QString number = house;
    if (house.isEmpty())
        number = flat;
    else if (!flat.isEmpty())
        number = house + QLatin1Char('/') + flat;
    QString address = text(row, "ULICA") + QLatin1Char(' ') + number;
    // A lone space means neither street nor number is known, and then no comma is put before the
    // postal code.
    if (address != QLatin1String(" "))
        address += QLatin1Char(',');
    return address + QLatin1Char(' ') + text(row, "KOD") + QLatin1Char(' ')
           + text(row, "MIEJSCOWOSC");
}

void addPartyColumns(const QVariantMap &row, QVariantMap &extra)
{
    // The trim below removes the joining space when either name is blank.
    const QString person = text(row, "NAME") + QLatin1Char(' ') + text(row, "NAZWISKO");
    extra.insert(QStringLiteral("IMIE_NAZWISKO"), person.trimmed());
    extra.insert(QStringLiteral("ADRES"), partyAddress(row));
}

// Must name exactly what addPartyColumns inserts; PurchasersList and VendorsList pass the two
// together.
const QStringList kPartyExtras{QStringLiteral("IMIE_NAZWISKO"), QStringLiteral("ADRES")};

// Adds the user's filter and the common order to a select. The select must have no WHERE and no
// "?" of its own, because both are appended or set here. The filter text is joined straight to the
// word WHERE, so it has to bring its own leading space.
SqlFragment filteredStatement(const QString &select, IFilterPreferences *preferences)
{
    SqlFragment statement{select, {}};
    if (preferences && preferences->isFilterOn()) {
        const SqlFragment where = preferences->getWhereClause();
        statement.text += QStringLiteral(" WHERE") + where.text;
        statement.values = where.values;
    }
    // The length of the number is compared before its text, so 9/2024 comes ahead of 10/2024. The
    // column names carry no table prefix, so a joined select must not offer DATA_WYST or
    // NR_FAKTURY twice.
    statement.text += QStringLiteral(" ORDER BY DATA_WYST, extract (month from DATA_WYST), extract "
                                     "(day from DATA_WYST), char_length(trim(NR_FAKTURY)), "
                                     "trim(NR_FAKTURY)");
    return statement;
}

// Uses the preferences without a null check; both callers have returned already when there are
// none.
QString periodTitle(IFilterPreferences *preferences)
{
    return QStringLiteral("Za okres: ")
           + periodText(preferences->getDateFrom(), preferences->getDateTo());
}

} // namespace

// One row per customer, with the debt summed in złoty and the overdue documents counted. With 100
// zł due yesterday and 50 in a currency at rate 4 due tomorrow, SUM is 300 and COUNT is 1. A
// document due today is not yet counted, since the comparison is strictly earlier than the current
// date.
std::pair<bool, QString> DebtorsList::prepare(int outputMode, int)
{
    std::unique_ptr<Report> report = createReport(rtFrxDebtorsList);
    // Every sales document with something still to pay after its corrections, payments and
    // vouchers, whatever its kind, counted in złoty at its own rate; the count is of the
    // documents past their due date (those not yet due are owed, not overdue).
    const SqlFragment statement{
        QStringLiteral("select kontrahenci.ident, kontrahenci.firma, kontrahenci.name, "
                       "kontrahenci.nazwisko, sum(dluzne.do_zaplaty*dluzne.kurs) as \"SUM\", "
                       "sum(iif(dluzne.data_pl < ?, 1, 0)) as \"COUNT\" from (")
            + AmountOwed::debtsSelect()
            + QStringLiteral(") dluzne, kontrahenci where kontrahenci.ident=dluzne.id_kontrahenta "
                             "group by kontrahenci.ident, kontrahenci.firma, kontrahenci.name, "
                             "kontrahenci.nazwisko"),
        {currentDate()}};
    const bool read = bindReportData(*report, statement, {QStringLiteral("NAZWA")},
                                     [](const QVariantMap &row, QVariantMap &extra) {
                                         // The company name comes first; first name and surname
                                         // are used only when it is blank.
                                         QString name = text(row, "FIRMA");
                                         if (name.isEmpty())
                                             name = text(row, "NAME") + QLatin1Char(' ')
                                                    + text(row, "NAZWISKO");
                                         extra.insert(QStringLiteral("NAZWA"), name);
                                     });
    if (!read)
        return {false, QString()};
    return output(outputMode, *report, QStringLiteral("Zestawienie_dłużników"));
}

// The preferences are read when prepare runs, not here, so they must still exist then.
InvoicesList::InvoicesList(IFilterPreferences *preferences, int listKind)
    : m_preferences(preferences)
    , m_listKind(listKind)
{
}

std::pair<bool, QString> InvoicesList::prepare(int outputMode, int)
{
    if (!m_preferences)
        return {false, QString()};
    std::unique_ptr<Report> report = createReport(rtFrxInvoicesList);
    const SqlFragment statement = filteredStatement(
        QStringLiteral("SELECT * FROM V_ZESTAWIENIE_FAKTUR_ALL FKT"), m_preferences);
    // Both declared columns are filled by addLeftToPay, from the złoty and the currency remainder.
    if (!bindReportData(*report, statement,
                        {QStringLiteral("DO_ZAPLATY"), QStringLiteral("DO_ZAPLATY_WALUTA")},
                        addLeftToPay))
        return {false, QString()};
    // The list kind goes to the template only. It does not narrow the query, so which rows appear
    // depends on the preferences alone.
    report->setIntVariable(QStringLiteral("iTyp"), m_listKind);
    report->setIntVariable(QStringLiteral("dSuma"), 0);
    report->setBoolVariable(QStringLiteral("bDataSprzedazy"), m_preferences->isBySaleDate());
    report->setStringVariable(QStringLiteral("sTitle"), periodTitle(m_preferences));
    return output(outputMode, *report, QStringLiteral("Zestawienie"));
}

PurchaseInvoicesList::PurchaseInvoicesList(IFilterPreferences *preferences)
    : m_preferences(preferences)
{
}

std::pair<bool, QString> PurchaseInvoicesList::prepare(int outputMode, int)
{
    if (!m_preferences)
        return {false, QString()};
    std::unique_ptr<Report> report = createReport(rtFrxPurchaseInvoicesList);
    // The left join keeps invoices whose supplier is not found; their name and tax number columns
    // are then empty.
    const SqlFragment statement = filteredStatement(
        QStringLiteral("SELECT FKT.*, KONTRAHENCI.NIP, KONTRAHENCI.FIRMA, KONTRAHENCI.NAZWISKO "
                       "FROM V_ZESTAWIENIE_FAKTUR_ZAK FKT LEFT JOIN KONTRAHENCI ON "
                       "FKT.ID_KONTRAHENTA_DANE = KONTRAHENCI.IDENT"),
        m_preferences);
    const bool read = bindReportData(
        *report, statement, {QStringLiteral("DO_ZAPLATY"), QStringLiteral("NAZWA_KONTRAHENTA")},
        [](const QVariantMap &row, QVariantMap &extra) {
            addLeftToPay(row, extra);
            // Falls back to the surname alone, as the select above does not fetch the first name.
            const QString company = text(row, "FIRMA");
            extra.insert(QStringLiteral("NAZWA_KONTRAHENTA"),
                         company.isEmpty() ? text(row, "NAZWISKO") : company);
        });
    if (!read)
        return {false, QString()};
    report->setIntVariable(QStringLiteral("dSuma"), 0);
    report->setStringVariable(QStringLiteral("sTitle"), periodTitle(m_preferences));
    return output(outputMode, *report, QStringLiteral("Zestawienie"));
}

// The dates serve only for the title, which is made here once. The rows come from the KP query as
// prepare finds it, so the caller must pass the period that query really covers.
PaymentsList::PaymentsList(const QDate &from, const QDate &to)
    : m_periodTitle(QStringLiteral("za okres: ") + periodText(from, to))
{
}

std::pair<bool, QString> PaymentsList::prepare(int outputMode, int)
{
    std::unique_ptr<Report> report = createReport(rtFrxPaymentsList);
    // The list as the KP page shows it, position kept.
    Dataset *query = getDatabaseQuery(TableIndexes::KP);
    if (!query)
        return {false, QString()};
    try {
        // A closed query is opened, while an open one is used as it stands, so that the paper
        // matches the page.
        if (!query->isActive())
            query->open();
        // Must be taken before copyRows, which moves the cursor to the end. The position is
        // restored only if the bookmark is still valid.
        const Bookmark position = query->bookmark();
        // Bound under its own name and not as ReportData, and without computed columns.
        report->bindDataset(copyRows(QStringLiteral("Zestawienie_Kasa"), query, {}, nullptr));
        if (query->bookmarkValid(position))
            query->gotoBookmark(position);
    } catch (const std::exception &) {
        return {false, QString()};
    }
    report->setIntVariable(QStringLiteral("dSuma"), 0);
    report->setStringVariable(QStringLiteral("sTitle"), m_periodTitle);
    return output(outputMode, *report, QStringLiteral("Zestawienie_kasa"));
}

PurchasersList::PurchasersList(const QString &groupName)
    : m_groupName(groupName)
{
}

std::pair<bool, QString> PurchasersList::prepare(int outputMode, int)
{
    std::unique_ptr<Report> report = createReport(rtFrxPurchasersList);
    // An empty name or this exact entry text means everyone. The spaces inside the dashes count:
    // the ware lists compare with "--wszystkie--", which has none.
    const bool all = m_groupName.isEmpty() || m_groupName == u"-- wszyscy --";
    SqlFragment statement{QStringLiteral("SELECT * FROM KONTRAHENCI "), {}};
    if (all) {
        statement.text += QStringLiteral(
            "WHERE WIDOCZNY = 1 AND USUNIETY = 0 ORDER BY LOWER(KONTRAHENCI.IDENT)");
    } else {
        // The inner join keeps purchasers linked to the group, whose name is bound as a parameter
        // and never written into the statement.
        statement.text += QStringLiteral("INNER JOIN Grupy_Kontr ON Grupy_Kontr.id_grupy = ? AND "
                                         "Kontrahenci.ident=Grupy_Kontr.id_kontrahenta ORDER BY "
                                         "LOWER(Kontrahenci.ident)");
        statement.values << m_groupName;
    }
    if (!bindReportData(*report, statement, kPartyExtras, addPartyColumns))
        return {false, QString()};
    report->setStringVariable(QStringLiteral("sTitle"),
                              all ? QStringLiteral("Zestawienie nabywców")
                                  : QStringLiteral("Nabywcy w grupie ") + m_groupName);
    // The group name becomes part of the output name as well as of the title.
    return output(outputMode, *report,
                  all ? QStringLiteral("Zestawienie_nabywców")
                      : QStringLiteral("Nabywcy_") + m_groupName);
}

std::pair<bool, QString> VendorsList::prepare(int outputMode, int)
{
    std::unique_ptr<Report> report = createReport(rtFrxVendorsList);
    const SqlFragment statement{
        QStringLiteral(
            "SELECT * FROM SPRZEDAWCY WHERE WIDOCZNY = 1 AND USUNIETY = 0 ORDER BY LOWER(IDENT)"),
        {}};
    // Shares addPartyColumns with the purchasers, so SPRZEDAWCY has to offer the name and address
    // fields under the same names; one that is absent would print blank.
    if (!bindReportData(*report, statement, kPartyExtras, addPartyColumns))
        return {false, QString()};
    return output(outputMode, *report, QStringLiteral("Zestawienie_sprzedawców"));
}

WarehouseList::WarehouseList(FakturyPrintSettings *printSettings, const QString &groupName)
    : m_printSettings(printSettings)
    , m_groupName(groupName)
{
}

// Lists wares with the value of their stock, for one group or for all. Only the unit caption comes
// from the print settings, so null settings merely bring the caption "Miara".
std::pair<bool, QString> WarehouseList::prepare(int outputMode, int)
{
    std::unique_ptr<Report> report = createReport(rtFrxWarehouseList);
    const bool all = m_groupName.isEmpty() || m_groupName == u"--wszystkie--";
    // Only rows whose IDENT equals IDENT2 are listed, a condition WaresList does not have. As
    // WHERE is always present, the group test below can be added with AND.
    SqlFragment statement{QStringLiteral("SELECT * FROM TOWARY a WHERE a.IDENT = a.IDENT2"), {}};
    if (!all) {
        // EXISTS rather than a join, so a ware that matches several group rows is still listed,
        // and its stock valued, once. LIKE reads % and _ in the group name as wildcards.
        statement.text += QStringLiteral(" AND EXISTS (select * from GRUPY_TOWARY g where "
                                         "a.IDENT=g.ID_TOWARU AND g.ID_GRUPY LIKE ?)");
        statement.values << m_groupName;
    }
    statement.text += QStringLiteral(" ORDER BY LOWER(a.NAZWA) ASC");
    const bool read = bindReportData(
        *report, statement, {QStringLiteral("WARTOSC_NETTO"), QStringLiteral("WARTOSC_BRUTTO")},
        [](const QVariantMap &row, QVariantMap &extra) {
            // Unit price times quantity in stock, not rounded here: a NETTO of 2.50 with a MAGAZYN
            // of 4 gives 10.
            extra.insert(QStringLiteral("WARTOSC_NETTO"), number(row, "NETTO") * number(row, "MAGAZYN"));
            extra.insert(QStringLiteral("WARTOSC_BRUTTO"),
                         number(row, "BRUTTO") * number(row, "MAGAZYN"));
        });
    if (!read)
        return {false, QString()};
    report->setStringVariable(QStringLiteral("MiaraName"),
                              m_printSettings ? m_printSettings->getUnitColumnCaption()
                                              : QStringLiteral("Miara"));
    report->setStringVariable(QStringLiteral("sTitle"),
                              all ? QStringLiteral("Zestawienie towarów")
                                  : QStringLiteral("Towary w grupie ") + m_groupName);
    report->setIntVariable(QStringLiteral("sumaNetto"), 0);
    report->setIntVariable(QStringLiteral("sumaBrutto"), 0);
    report->setIntVariable(QStringLiteral("netto"), 0);
    return output(outputMode, *report,
                  all ? QStringLiteral("Zestawienie_towarów") : QStringLiteral("Towary_") + m_groupName);
}

WaresList::WaresList(FakturyPrintSettings *printSettings, const QString &groupName)
    : m_printSettings(printSettings)
    , m_groupName(groupName)
{
}

// Lists wares without stock values, so no columns are computed and a null callback is passed;
// copyRows then skips the merging step.
std::pair<bool, QString> WaresList::prepare(int outputMode, int)
{
    std::unique_ptr<Report> report = createReport(rtFrxWaresList);
    const bool all = m_groupName.isEmpty() || m_groupName == u"--wszystkie--";
    SqlFragment statement{QStringLiteral("SELECT * FROM TOWARY "), {}};
    if (all) {
        statement.text += QStringLiteral("ORDER BY LOWER(TOWARY.IDENT)");
    } else {
        // Compares the group by equality and joins, so the result has one row for each link
        // between a ware and the group.
        statement.text += QStringLiteral("INNER JOIN Grupy_Towary ON Grupy_Towary.id_grupy = ? AND "
                                         "Towary.ident=Grupy_Towary.id_towaru ORDER BY "
                                         "LOWER(Towary.ident)");
        statement.values << m_groupName;
    }
    if (!bindReportData(*report, statement, {}, nullptr))
        return {false, QString()};
    report->setStringVariable(QStringLiteral("MiaraName"),
                              m_printSettings ? m_printSettings->getUnitColumnCaption()
                                              : QStringLiteral("Miara"));
    // Only the full list carries the current date in its title; a group's list carries the group
    // name.
    report->setStringVariable(QStringLiteral("sTitle"),
                              all ? QStringLiteral("Zestawienie towarów z dnia ")
                                        + formatDateDots(currentDate())
                                  : QStringLiteral("Towary w grupie ") + m_groupName);
    return output(outputMode, *report,
                  all ? QStringLiteral("Zestawienie_towarów") : QStringLiteral("Towarów_") + m_groupName);
}
