#include "ReportIndexes.h"

#include "ReportViews.h"

#include "SchemaEdit.h"
#include "UpgradeContext.h"

namespace {

ReportIndex index(const char *name, const char *table, const char *columns)
{
    return {QString::fromLatin1(name), QString::fromLatin1(table),
            QString::fromLatin1(columns).split(QLatin1Char(' '), Qt::SkipEmptyParts)};
}

// Whether an index's stored source ("(expression)", as the server keeps it) is expression,
// blanks aside.
bool sameExpression(const QString &source, QString expression)
{
    QString stored = source.simplified();
    if (stored.startsWith(QLatin1Char('(')) && stored.endsWith(QLatin1Char(')')))
        stored = stored.mid(1, stored.size() - 2).simplified();
    return stored == expression.simplified();
}

} // namespace

const std::vector<ReportIndex> &reportIndexes()
{
    // The statements, the ledger and the registers (which start from the header before
    // they sum its item lines) select a period of issue dates from the document tables;
    // without these the server reads every document of a table to find one month's.
    static const std::vector<ReportIndex> indexes{
        index("IX_FAKTURY_DATA_WYST", "FAKTURY", "DATA_WYST"),
        index("IX_FAKTURY_ZAL_DATA_WYST", "FAKTURY_ZAL", "DATA_WYST"),
        index("IX_FAKTURY_KORYG_DATA_WYST", "FAKTURY_KORYG", "DATA_WYST"),
        index("IX_INVOICE_ADVANCE_DATA_WYST", "INVOICE_ADVANCE", "DATA_WYST"),
        index("IX_ZAKUPOWE_DATA_WYST", "ZAKUPOWE", "DATA_WYST"),
        index("IX_FAKTURY_KORYG_RR_DATA_WYST", "FAKTURY_KORYG_RR", "DATA_WYST"),
        index("IX_KSIEGA_DATA_WYST", "KSIEGA", "DATA_WYST"),
        // A numbering period not kept yet is read from its documents by their date (made at
        // every start with the numbering's months, where missing).
        index("IX_FAKTURY_PROFORMA_DATA_WYST", "FAKTURY_PROFORMA", "DATA_WYST"),
        index("IX_FAKTURY_EXPO_DATA_WYST", "FAKTURY_EXPO", "DATA_WYST"),
        index("IX_FAKTURY_ZAGR_DATA_WYST", "FAKTURY_ZAGR", "DATA_WYST"),
        index("IX_ZLECENIA_DATA_WYST", "ZLECENIA", "DATA_WYST"),
        index("IX_FAKTURY_NOTY_DATA_WYST", "FAKTURY_NOTY", "DATA_WYST"),
        index("IX_NOTYKSG_DATA_WY", "NOTYKSG", "DATA_WY"),
        index("IX_KP_DATA", "KP", "DATA"),
        // The corrections of one invoice, the advances of one chain and the cash receipts
        // of one invoice are looked up by these for every row of the item and statement
        // views; the primary keys cover only the documents' own numbers.
        index("IX_FAKTURY_KORYG_NR_FAKTURY", "FAKTURY_KORYG", "NR_FAKTURY"),
        // The same for the RR corrections: the state before an older RR correction left among
        // them is the latest earlier one of its invoice.
        index("IX_FAKTURY_KORYG_RR_NR_FAKTURY", "FAKTURY_KORYG_RR", "NR_FAKTURY"),
        index("IX_INVOICE_ADVANCE_NR_GLOWNY", "INVOICE_ADVANCE", "NR_GLOWNY"),
        index("IX_KP_FAKTURA", "KP", "FAKTURA"),
        // The JPK file selects the sales invoices of a month by their date of sale.
        index("IX_FAKTURY_DATA_SP", "FAKTURY", "DATA_SP"),
        // The sales register groups the item lines of a header by its number, dates and
        // issuer (where the numbers are keyed): in this order the server walks the index
        // instead of sorting the lines, and a month or an issuer is narrowed on the header.
        index("IX_FAKTURY_NR_DATY_SPRZEDAWCY", "FAKTURY",
              "NR_FAKTURY DATA_WYST DATA_SP ID_SPRZEDAWCY"),
        // The older RR invoices are kept with the sales invoices, a few among very many: the
        // purchase register, the purchase statement and the JPK files reach them (and their
        // corrections) by their kind, in a month by their issue date, without reading the
        // sales.
        index("IX_FAKTURY_RODZAJ_DATA_WYST", "FAKTURY", "RODZAJ DATA_WYST"),
        // The workshop's vehicles tab lists the service orders of one car after every step
        // through its vehicle list, and the issue tab lists the cars of one customer.
        index("IX_ZLECENIA_SP_WYSYLKI", "ZLECENIA", "SP_WYSYLKI"),
        index("IX_SAMOCHODY_ID_KONTRAHENTA", "SAMOCHODY", "ID_KONTRAHENTA"),
    };
    return indexes;
}

const std::vector<ExpressionIndex> &expressionIndexes()
{
    // The customer list and the customer search dialog are read in the order of the
    // lower-cased ident; with this index the first rows of a search come without sorting
    // every customer first.
    static const std::vector<ExpressionIndex> indexes{
        {QStringLiteral("IX_KONTRAHENCI_LOWER_IDENT"), QStringLiteral("KONTRAHENCI"),
         QStringLiteral("IDENT"), QStringLiteral("LOWER(IDENT)")},
        // The purchase statement (read by the JPK_V7 and JPK_VAT writers) selects a month of
        // the older RR invoices, kept with the sales invoices, by the date their tax is
        // declared at, an expression of their kind, event and dates: over the same
        // expression, which leaves every other invoice out, the server reads that month's RR
        // invoices and no sales invoice, whatever it estimates.
        {QStringLiteral("IX_FAKTURY_DATA_ZAKUPU_VAT"), QStringLiteral("FAKTURY"),
         QStringLiteral("ZDARZENIE"), ViewSql::olderRrDeclarationDate(QString())},
        // The purchase register selects a month of the same RR invoices by their issue date:
        // the index over it holds theirs only, where the one over the kind and the date would
        // be passed over for the date's alone (and every sales invoice of the month) when the
        // statistics are not current.
        {QStringLiteral("IX_FAKTURY_RR_DATA_WYST"), QStringLiteral("FAKTURY"),
         QStringLiteral("DATA_WYST"), ViewSql::olderRrIssueDate(QString())},
    };
    return indexes;
}

bool ensureReportIndexes(IUpgradeContext &db)
{
    bool all = true;
    for (const ReportIndex &ix : reportIndexes()) {
        QList<QStringList> found;
        if (!db.selectRows(QStringLiteral("SELECT RDB$INDEX_NAME FROM RDB$INDICES "
                                          "WHERE RDB$INDEX_NAME = ?"),
                           {ix.name}, found)) {
            all = false;
            continue;
        }
        bool columnsExist = true;
        for (const QString &column : ix.columns)
            columnsExist = columnsExist && columnExists(db, ix.table, column);
        if (!found.isEmpty() || !columnsExist)
            continue;
        // The names come from the fixed list above, never from the database or a user.
        if (!db.useDynamic(QStringLiteral("CREATE INDEX ") + ix.name + QStringLiteral(" ON ")
                               + ix.table + QStringLiteral(" (")
                               + ix.columns.join(QStringLiteral(", ")) + QStringLiteral(")"),
                           true, true))
            all = false;
    }
    for (const ExpressionIndex &ix : expressionIndexes()) {
        QList<QStringList> found;
        if (!db.selectRows(QStringLiteral("SELECT RDB$INDEX_NAME, RDB$EXPRESSION_SOURCE FROM "
                                          "RDB$INDICES WHERE RDB$INDEX_NAME = ?"),
                           {ix.name}, found)) {
            all = false;
            continue;
        }
        if (!columnExists(db, ix.table, ix.column))
            continue;
        if (!found.isEmpty()) {
            // The server uses the index only for the very expression the views compute; one
            // made by an older version over another expression is made again.
            const QString source = found.first().value(1);
            if (sameExpression(source, ix.expression))
                continue;
            if (!db.useDynamic(QStringLiteral("DROP INDEX ") + ix.name, true, true)) {
                all = false;
                continue;
            }
        }
        if (!db.useDynamic(QStringLiteral("CREATE INDEX ") + ix.name + QStringLiteral(" ON ")
                               + ix.table + QStringLiteral(" COMPUTED BY (") + ix.expression
                               + QStringLiteral(")"),
                           true, true))
            all = false;
    }
    return all;
}
