/*
 * Prints a VAT register from a database view. prepare creates the report, checks the range and the
 * parties, builds one SELECT for sales or purchases, binds its rows to the report, then sets the
 * heading variables and outputs it. The checks stop at the first failure, so one message is shown
 * at a time. Rows and variables must be in the report before outputReport runs.
 */
#include "Registry.h"

#include "AccountingRows.h"
#include "Report.h"
#include "TFormReports.h"

#include <Converter.h>
#include <DataAccess.h>
#include <MessageCatalogue.h>
#include <Vendor.h>

#include <QStringList>

namespace {

// The issuer block of the register's heading: name, address and NIP, each on its own line
// when it is not blank.
QString vendorBlock(const Vendor &vendor)
{
    QStringList lines;
    // A blank NIP gives an empty line, which is dropped, so the label never stands alone.
    for (const QString &line : {vendor.getCompany().trimmed(),
                                vendor.getAddress().getOneLine(false).trimmed(),
                                vendor.getNip().trimmed().isEmpty()
                                    ? QString()
                                    : QStringLiteral("NIP: ") + vendor.getNip().trimmed()}) {
        if (!line.isEmpty())
            lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

Registry::Registry(int kind, const QDate &from, const QDate &to, const QString &issuer,
                   const QString &customer)
    : m_kind(kind)
    , m_from(from)
    , m_to(to)
    , m_issuer(issuer)
    , m_customer(customer)
{
}

std::pair<bool, QString> Registry::prepare(int outputMode, int)
{
    std::unique_ptr<Report> report = createReport(rtFrxRegistry);
    if (!report)
        return {false, QString()};
    if (m_from > m_to) {
        showNumberedMessage(99);
        return {false, QString()};
    }
    if (m_issuer.isEmpty()) {
        showNumberedMessage(111);
        return {false, QString()};
    }
    const QString issuerExists = QStringLiteral("SELECT 1 FROM SPRZEDAWCY WHERE IDENT = :IDENT");
    const QString customerExists = QStringLiteral("SELECT 1 FROM KONTRAHENCI WHERE IDENT = :IDENT");
    // The customer is looked up only when one is given and the issuer was found; both failures
    // share message 112.
    if (!DataAccessI::exists(issuerExists, {{QStringLiteral("IDENT"), m_issuer}})
        || (!m_customer.isEmpty()
            && !DataAccessI::exists(customerExists, {{QStringLiteral("IDENT"), m_customer}}))) {
        showNumberedMessage(112);
        return {false, QString()};
    }
    const bool purchases = m_kind == 1;
    const QString view = purchases ? QStringLiteral("V_REJESTR_FAKTUR_ZAK_ALL")
                                   : QStringLiteral("V_REJESTR_FAKTUR_ALL_SUMAN");
    // Purchases are selected by issue date, sales by sale date: an invoice issued on 2 May for a
    // sale on 30 April belongs to the April sales register.
    const QString dateColumn = purchases ? QStringLiteral("DATA_WYST")
                                         : QStringLiteral("DATA_SPRZEDAZY");
    QString sql = QStringLiteral("SELECT ");
    sql += view;
    sql += QStringLiteral(".*, KONTRAHENCI.FIRMA, KONTRAHENCI.NAME, KONTRAHENCI.NAZWISKO, "
                          "KONTRAHENCI.ULICA, KONTRAHENCI.NR_DOMU, KONTRAHENCI.NR_LOKALU, "
                          "KONTRAHENCI.KOD, KONTRAHENCI.MIEJSCOWOSC, KONTRAHENCI.NIP FROM ");
    sql += view;
    // The left join keeps invoices whose customer is not stored. Names and addresses are matched
    // by IDENT_KONTRAHENTA_DANE, while the customer filter further down tests IDENT_KONTRAHENTA.
    sql += QStringLiteral(" LEFT JOIN KONTRAHENCI ON ");
    sql += view;
    sql += QStringLiteral(".IDENT_KONTRAHENTA_DANE = KONTRAHENCI.IDENT WHERE ID_SPRZEDAWCY = "
                          ":ID_SPRZEDAWCY ");
    // The older RR invoices (types 5 and 9) and their corrections stand in the sales table,
    // but they document purchases from a farmer: the purchase register lists them.
    if (!purchases) {
        // IS DISTINCT FROM also keeps rows where RODZAJ is null, which a plain inequality would
        // drop.
        sql += QStringLiteral(" AND ") + view + QStringLiteral(".RODZAJ IS DISTINCT FROM 5 AND ")
               + view + QStringLiteral(".RODZAJ IS DISTINCT FROM 9 ");
    }
    QVariantMap params{{QStringLiteral("ID_SPRZEDAWCY"), m_issuer},
                       {QStringLiteral("DATE_FROM"), m_from},
                       {QStringLiteral("DATE_TO"), m_to}};
    if (!m_customer.isEmpty()) {
        sql += QStringLiteral(" AND IDENT_KONTRAHENTA = :IDENT_KONTRAHENTA ");
        params.insert(QStringLiteral("IDENT_KONTRAHENTA"), m_customer);
    }
    sql += QStringLiteral(" AND ");
    sql += dateColumn;
    sql += QStringLiteral(" >= :DATE_FROM AND ");
    sql += dateColumn;
    // Both ends of the range are included. Within one issue date shorter numbers come first, so
    // 9/A precedes 10/A, which plain text order would reverse.
    sql += QStringLiteral(" <= :DATE_TO ORDER BY DATA_WYST, char_length(trim(NR_FAKTURY)), "
                          "NR_FAKTURY");
    const bool read = bindAccountingRows(
        *report, sql, params,
        [](QVariantMap &row) {
            // Adds a field made from the row's other columns: the party's name, a line break, then
            // the address.
            row.insert(QStringLiteral("KONTRAHENT"),
                       QString(accountingPartyName(row) + QLatin1Char('\n')
                               + accountingPartyAddress(row)));
        },
        {QStringLiteral("KONTRAHENT")});
    if (!read)
        return {false, QString()};
    Vendor vendor;
    vendor.load(m_issuer, false);
    report->setStringVariable(QStringLiteral("vendor"), vendorBlock(vendor));
    report->setIntVariable(QStringLiteral("bType"), m_kind);
    report->setDoubleVariable(QStringLiteral("dSuma"), 0);
    report->setStringVariable(QStringLiteral("Okres"), periodText(m_from, m_to));
    QString name = QStringLiteral("Rejestr");
    const bool ok = outputReport(outputMode, report.get(), name, 0);
    return {ok, name};
}
