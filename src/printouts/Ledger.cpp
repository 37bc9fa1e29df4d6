/*
 * Reads one issuer's ledger rows for a date range, puts each net amount in its numbered column and
 * outputs the report. The report is created and the issuer loaded before the query runs, so a
 * failure of either ends prepare with no output. While the rows are bound, a callback adds the
 * party's name, its address and the columns K07 to K15 to each of them. The period and issuer
 * texts follow, and outputReport comes last.
 */
#include "Ledger.h"

#include "AccountingRows.h"
#include "Report.h"
#include "TFormReports.h"

#include <Converter.h>
#include <Vendor.h>

namespace {

// The net amount of a row in the column its KOL names, rounded as printed; 9 and 15 add the
// rounded amounts, so every row adds up as it stands on paper.
void placeLedgerAmount(QVariantMap &row)
{
    const double amount = roundHalfUp(row.value(QStringLiteral("KWOTA_NETTO")).toDouble(), 2);
    const QString column = row.value(QStringLiteral("KOL")).toString().trimmed();
    // Indexed by the ledger column number itself, so k[7] is column 7 and the lower places stay
    // unused.
    double k[16] = {};
    bool ok = false;
    const int n = column.toInt(&ok);
    // 9 and 15 are sums and therefore not accepted as a row's own column. A KOL that is no number
    // or lies outside these ranges leaves all columns at 0.
    if (ok && ((n >= 7 && n <= 8) || (n >= 10 && n <= 14)))
        k[n] = amount;
    // A net of 100.456 with KOL 13 gives K13 = 100.46 and K15 = 100.46, the others 0.
    k[9] = roundHalfUp(k[7] + k[8], 2);
    k[15] = roundHalfUp(k[12] + k[13] + k[14], 2);
    for (int i = 7; i <= 15; ++i)
        row.insert(QStringLiteral("K%1").arg(i, 2, 10, QLatin1Char('0')), k[i]);
}

} // namespace

Ledger::Ledger(const QString &issuer, const QDate &from, const QDate &to, bool titlePage)
    : m_issuer(issuer)
    , m_from(from)
    , m_to(to)
    , m_titlePage(titlePage)
{
}

std::pair<bool, QString> Ledger::prepare(int outputMode, int)
{
    std::unique_ptr<Report> report = createReport(rtFrxLedger);
    if (!report)
        return {false, QString()};
    Vendor vendor;
    if (!vendor.load(m_issuer, true))
        return {false, QString()};
    // Both end dates are included. The left join keeps rows whose contractor is not found.
    // Ordering by length before text puts number 9/2024 ahead of 10/2024 on the same day.
    const QString sql = QStringLiteral(
        "SELECT V_PKPIR.*, KONTRAHENCI.FIRMA, KONTRAHENCI.NAME, KONTRAHENCI.NAZWISKO, "
        "KONTRAHENCI.ULICA, KONTRAHENCI.NR_DOMU, KONTRAHENCI.NR_LOKALU, KONTRAHENCI.KOD, "
        "KONTRAHENCI.MIEJSCOWOSC FROM V_PKPIR LEFT JOIN KONTRAHENCI ON "
        "V_PKPIR.IDENT_KONTRAHENTA_DANE = KONTRAHENCI.IDENT WHERE V_PKPIR.IDENT_SPRZEDAWCY = "
        ":IDENT_SPRZEDAWCY AND V_PKPIR.DATA_WYSTAWIENIA >= :DATE_FROM AND "
        "V_PKPIR.DATA_WYSTAWIENIA <= :DATE_TO ORDER BY V_PKPIR.DATA_WYSTAWIENIA, "
        "char_length(trim(V_PKPIR.NR_FAKTURY)), trim(V_PKPIR.NR_FAKTURY)");
    const QVariantMap params{{QStringLiteral("IDENT_SPRZEDAWCY"), m_issuer},
                             {QStringLiteral("DATE_FROM"), m_from},
                             {QStringLiteral("DATE_TO"), m_to}};
    // Names the columns the callback adds, which the query does not return; the two must be kept
    // in step, including the two-digit form K07.
    QStringList extra{QStringLiteral("KONTRAHENT"), QStringLiteral("ADRES")};
    for (int i = 7; i <= 15; ++i)
        extra << QStringLiteral("K%1").arg(i, 2, 10, QLatin1Char('0'));
    const bool read = bindAccountingRows(
        *report, sql, params,
        [](QVariantMap &row) {
            const QString company = row.value(QStringLiteral("FIRMA")).toString().trimmed();
            const QString person = QString(row.value(QStringLiteral("NAME")).toString().trimmed()
                                    + QLatin1Char(' ')
                                    + row.value(QStringLiteral("NAZWISKO")).toString().trimmed())
                                       .trimmed();
            // Company and person take two lines when both are known; otherwise the one that is
            // known stands alone.
            row.insert(QStringLiteral("KONTRAHENT"),
                       company.isEmpty() || person.isEmpty()
                           ? (company.isEmpty() ? person : company)
                           : company + QLatin1Char('\n') + person);
            row.insert(QStringLiteral("ADRES"), accountingPartyAddress(row));
            placeLedgerAmount(row);
        },
        extra);
    if (!read)
        return {false, QString()};
    report->setBoolVariable(QStringLiteral("bVisible"), m_titlePage);
    report->setStringVariable(QStringLiteral("Okres"), periodText(m_from, m_to));
    report->setIntVariable(QStringLiteral("dKwota"), 0);
    report->setStringVariable(QStringLiteral("sprzedawca1"), vendor.getPrintName());
    report->setStringVariable(QStringLiteral("sprzedawca2"), vendor.getDetailsBlock(0, false));
    QString name = QStringLiteral("Ksiega");
    const bool ok = outputReport(outputMode, report.get(), name, 0);
    return {ok, name};
}
