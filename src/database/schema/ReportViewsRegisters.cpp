#include "ReportViews.h"

#include "ViewBuilders.h"

// The sales VAT registers: item rate split, rate sums per document and the register rows
// of sales, advance, export and correction documents.

namespace {

QString joined(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
}

// The three rates whose VAT the registers recompute from the rate totals.
const int kRates[] = {23, 8, 5};

QString num(int value)
{
    return QString::number(value);
}

QString grossShare(int rate)
{
    return QStringLiteral(" * ") + num(rate) + QStringLiteral("/") + num(100 + rate);
}

QString netShare(int rate)
{
    return QStringLiteral(" * ") + num(rate) + QStringLiteral("/100");
}

QString brutto(int rate)
{
    return QStringLiteral("KWOTA_BRUTTO_STAWKA_") + num(rate);
}

QString netto(int rate)
{
    return QStringLiteral("KWOTA_NETTO_STAWKA_") + num(rate);
}

QString vat(int rate)
{
    return QStringLiteral("KWOTA_VAT_STAWKA_") + num(rate);
}

const QString kBrutto = QStringLiteral("FKT.LICZOD = 'brutto'");

// The net columns that are taken as they are (no recomputation from the gross).
const QStringList &plainNetColumns()
{
    static const QStringList columns{
        QStringLiteral("KWOTA_NETTO_STAWKA_0"), QStringLiteral("KWOTA_NETTO_ZWOLNIENIE"),
        QStringLiteral("KWOTA_NETTO_NIEDOTYCZY"), QStringLiteral("KWOTA_NETTO_STAWKA_X")};
    return columns;
}

// The split-payment marker of documents that have none. Written as a cast: a bare literal
// that is the only source of a view column gets a character length of 0 from the server
// when the client talks UTF8, and every read of that column then fails with a truncation.
const QString kNoSplitPayment = QStringLiteral(" CAST('0' AS CHAR(1)),");

// A FAKTURY_ZAL document with gross 0 has no paid share: the share is taken as 0 instead
// of dividing by zero, which would make every read of the register fail.
const QString kPaidRate
    = QStringLiteral("(CASE WHEN FKT.BRUTTO = 0 THEN 0 ELSE CAST (FKT.WPLACONO/FKT.BRUTTO*FKT.KURS "
                     "as double precision) END)");
const QString kPaidShare = QStringLiteral("(CASE WHEN FKT.BRUTTO = 0 THEN 0 ELSE CAST "
                                          "(FKT.WPLACONO/FKT.BRUTTO as double precision) END)");

// amount * WPLACONO / BRUTTO computed in double precision, 0 for a gross of 0.
QString paidPart(const QString &amount)
{
    return QStringLiteral("CASE WHEN FKT.BRUTTO = 0 THEN 0 ELSE CAST(CAST(") + amount
           + QStringLiteral(
               " as double precision) * FKT.WPLACONO / FKT.BRUTTO AS NUMERIC(18,2)) END");
}

} // namespace

namespace ViewSql {

QString createItemRateView(const QString &viewName, const QString &itemsTable,
                           const QString &keyColumn)
{
    QStringList l;
    l << createViewLine(viewName, ViewColumns::rateSplitRow());
    l << QStringLiteral(" AS");
    l << QStringLiteral(" SELECT");
    l << QStringLiteral(" WSTPZC.") + keyColumn + QStringLiteral(",");

    const QString other = QStringLiteral(
        "WSTPZC.VAT <> '23' AND WSTPZC.VAT <> '8' AND WSTPZC.VAT <> '5' AND WSTPZC.VAT <> '0'"
        " AND WSTPZC.VAT <> 'nd.' AND WSTPZC.VAT <> 'zw.' AND WSTPZC.VAT <> 'np.'"
        " AND WSTPZC.VAT <> 'np I' AND WSTPZC.VAT <> 'np II'");
    const QString zero = QStringLiteral("0.0");
    auto rateIs = [](const QString &code) -> QString {
        return QStringLiteral("WSTPZC.VAT = '") + code + QStringLiteral("'");
    };

    for (int rate : kRates)
        addCaseWhen(l, rateIs(num(rate)), QStringLiteral("WSTPZC.BRUTTO"), zero, true);
    for (int rate : kRates)
        addCaseWhen(l, rateIs(num(rate)), QStringLiteral("WSTPZC.NETTO"), zero, true);
    addCaseWhen(l, rateIs(QStringLiteral("0")), QStringLiteral("WSTPZC.NETTO"), zero, true);
    addCaseWhen(l, rateIs(QStringLiteral("zw.")), QStringLiteral("WSTPZC.NETTO"), zero, true);
    addCaseWhen(l,
                QStringLiteral("WSTPZC.VAT = 'np I' OR WSTPZC.VAT = 'np II' OR WSTPZC.VAT = 'np.'"
                               " OR WSTPZC.VAT = 'nd.'"),
                QStringLiteral("WSTPZC.NETTO"), zero, true);
    addCaseWhen(l, other, QStringLiteral("WSTPZC.NETTO"), zero, true);
    for (int rate : kRates)
        addCaseWhen(l, rateIs(num(rate)), QStringLiteral("WSTPZC.KWOTAVAT"), zero, true);
    addCaseWhen(l, other, QStringLiteral("WSTPZC.KWOTAVAT"), zero, true);

    const QStringList &gtu = ViewColumns::gtuColumns();
    for (int i = 0; i < gtu.size(); ++i) {
        addCaseWhen(l, QStringLiteral("WSTPZC.CODE = '") + gtu.at(i) + QStringLiteral("'"),
                    QStringLiteral("1"), QStringLiteral("0"), i + 1 < gtu.size());
    }
    l << QStringLiteral(" FROM ") + itemsTable + QStringLiteral(" WSTPZC");
    l << QStringLiteral(";");
    return joined(l);
}

QString createRateSumView(const QString &viewName, const QString &itemRateView)
{
    QStringList l;
    l << createViewLine(viewName, ViewColumns::rateSplitRow());
    l << QStringLiteral(" AS");
    l << QStringLiteral(" SELECT");
    l << QStringLiteral(" REJ.NR_FAKTURY,");
    const QStringList &columns = ViewColumns::rateSplitRow();
    for (int i = 1; i < columns.size(); ++i) {
        l << QStringLiteral(" SUM(REJ.") + columns.at(i)
                 + (i + 1 < columns.size() ? QStringLiteral("),") : QStringLiteral(")"));
    }
    l << QStringLiteral(" FROM ") + itemRateView + QStringLiteral(" REJ GROUP BY REJ.NR_FAKTURY ");
    l << QStringLiteral(";");
    return joined(l);
}

void addRegisterAmountColumns(QStringList &lines, bool convert)
{
    auto c = [convert](const QString &formula) {
        return convertedAmount(formula, convert);
    };
    addGrossAmountColumn(lines, convert);
    lines << c(QStringLiteral("FKT.WARTOSCVAT")) + QStringLiteral(",");
    for (int rate : kRates) {
        addCaseWhen(lines, kBrutto,
                    c(brutto(rate) + QStringLiteral(" - ")
                      + decimalAmount(QStringLiteral("VRFV.") + brutto(rate) + grossShare(rate))),
                    c(QStringLiteral("VRFV.") + netto(rate)), true);
    }
    for (const QString &column : plainNetColumns())
        lines << c(QStringLiteral("VRFV.") + column) + QStringLiteral(",");
    for (int rate : kRates) {
        addCaseWhen(lines, kBrutto,
                    c(decimalAmount(QStringLiteral("VRFV.") + brutto(rate) + grossShare(rate))),
                    c(decimalAmount(QStringLiteral("VRFV.") + netto(rate) + netShare(rate))), true);
    }
    lines << c(QStringLiteral("VRFV.KWOTA_VAT_STAWKA_X"));
}

QString createSalesRegisterView(const QString &viewName, bool convert)
{
    QStringList l;
    l << createViewLine(viewName, ViewColumns::registerRow());
    l << QStringLiteral(" AS");
    l << QStringLiteral(" SELECT");
    l << QStringLiteral(" VRFV.NR_FAKTURY,") << QStringLiteral(" FKT.NUMER_KSEF,")
      << QStringLiteral(" FKT.RODZAJ,") << QStringLiteral(" FKT.ITYP,")
      << QStringLiteral(" FKT.SPLIT_PAYMENT,") << QStringLiteral(" FKT.JPK_FLAG,");
    addGtuColumns(l);
    addPartyColumns(l, true);
    addRegisterAmountColumns(l, convert);
    l << QStringLiteral(" FROM V_REJESTR_FAKTUR_VAT_S VRFV LEFT JOIN FAKTURY FKT ON "
                        "VRFV.NR_FAKTURY = FKT.NR_FAKTURY");
    l << QStringLiteral(";");
    return joined(l);
}

QString createAdvancePaymentsSumView()
{
    QStringList l;
    l << createViewLine(QStringLiteral("V_REG_ADVANCES_SUM"),
                        QStringList{QStringLiteral("NR_FAKTURY"), QStringLiteral("NETTO"),
                                    QStringLiteral("BRUTTO"), QStringLiteral("WARTOSCVAT")}
                            + ViewColumns::rateSplitAmounts());
    l << QStringLiteral(" AS");
    l << QStringLiteral(" SELECT");
    l << QStringLiteral(" FKT.NR_GLOWNY,") << QStringLiteral(" SUM(FKT.NETTO),")
      << QStringLiteral(" SUM(FKT.BRUTTO),") << QStringLiteral(" SUM(FKT.WARTOSCVAT),");
    const QStringList &amounts = ViewColumns::rateSplitAmounts();
    for (int i = 0; i < amounts.size(); ++i) {
        l << QStringLiteral(" SUM(REJ.") + amounts.at(i)
                 + (i + 1 < amounts.size() ? QStringLiteral("),") : QStringLiteral(")"));
    }
    l << QStringLiteral(" FROM V_REG_ADVANCE_ITEMS_SUM REJ LEFT JOIN INVOICE_ADVANCE FKT ON "
                        "REJ.NR_FAKTURY = FKT.NR_FAKTURY");
    l << QStringLiteral(" WHERE FKT.KONCOWA = 0 GROUP BY FKT.NR_GLOWNY");
    l << QStringLiteral(";");
    return joined(l);
}

QString createFinalAdvanceRegisterView(const QString &viewName, bool convert)
{
    auto c = [convert](const QString &formula) {
        return convertedAmount(formula, convert);
    };
    auto head = [](QStringList &l) {
        l << QStringLiteral(" VRFV.NR_FAKTURY,") << QStringLiteral(" CAST(NULL AS VARCHAR(50)),")
          << QStringLiteral(" 34,") << QStringLiteral(" 0,")
          << QStringLiteral(" FKT.SPLIT_PAYMENT,") << QStringLiteral(" FKT.JPK_FLAG,");
        addGtuColumns(l);
        addPartyColumns(l, true);
    };

    QStringList l;
    l << createViewLine(viewName, ViewColumns::registerRow());
    l << QStringLiteral(" AS");
    l << QStringLiteral(" SELECT");
    head(l);
    addRegisterAmountColumns(l, convert);
    l << QStringLiteral(" FROM V_REG_ADVANCE_ITEMS_SUM VRFV LEFT JOIN INVOICE_ADVANCE FKT ON "
                        "VRFV.NR_FAKTURY = FKT.NR_FAKTURY");
    l << QStringLiteral(" WHERE FKT.KONCOWA = 0");
    l << QStringLiteral(" UNION");
    l << QStringLiteral(" SELECT");
    head(l);
    // The final invoice carries only what the earlier advances of its chain did not.
    auto diff = [](const QString &column) -> QString {
        return QStringLiteral("VRFV.") + column + QStringLiteral(" - ADV.") + column;
    };
    addCaseWhen(l, kBrutto, c(QStringLiteral("FKT.BRUTTO - ADV.BRUTTO")),
                c(QStringLiteral("FKT.NETTO - ADV.NETTO")) + QStringLiteral("+")
                    + c(QStringLiteral("FKT.WARTOSCVAT - ADV.WARTOSCVAT")),
                true);
    l << c(QStringLiteral("FKT.WARTOSCVAT - ADV.WARTOSCVAT")) + QStringLiteral(",");
    for (int rate : kRates) {
        addCaseWhen(l, kBrutto,
                    c(diff(brutto(rate)) + QStringLiteral(" - ")
                      + decimalAmount(QStringLiteral("(") + diff(brutto(rate)) + QStringLiteral(")")
                                      + grossShare(rate))),
                    c(diff(netto(rate))), true);
    }
    for (const QString &column : plainNetColumns())
        l << c(diff(column)) + QStringLiteral(",");
    for (int rate : kRates) {
        addCaseWhen(l, kBrutto,
                    c(decimalAmount(QStringLiteral("(") + diff(brutto(rate)) + QStringLiteral(")")
                                    + grossShare(rate))),
                    c(decimalAmount(QStringLiteral("(") + diff(netto(rate)) + QStringLiteral(")")
                                    + netShare(rate))),
                    true);
    }
    l << c(diff(QStringLiteral("KWOTA_VAT_STAWKA_X")));
    l << QStringLiteral(" FROM V_REG_ADVANCE_ITEMS_SUM VRFV LEFT JOIN INVOICE_ADVANCE FKT ON "
                        "VRFV.NR_FAKTURY = FKT.NR_FAKTURY");
    l << QStringLiteral(" LEFT JOIN V_REG_ADVANCES_SUM ADV ON ADV.NR_FAKTURY = FKT.NR_GLOWNY");
    l << QStringLiteral(" WHERE FKT.KONCOWA = 1");
    l << QStringLiteral(";");
    return joined(l);
}

QString createAdvanceRegisterView(const QString &viewName, bool convert)
{
    QStringList l;
    l << createViewLine(
        viewName, QStringList{QStringLiteral("NR_FAKTURY"), QStringLiteral("RODZAJ"),
                              QStringLiteral("ID_SPRZEDAWCY"), QStringLiteral("DATA_WYST"),
                              QStringLiteral("DATA_SPRZEDAZY"), QStringLiteral("IDENT_KONTRAHENTA"),
                              QStringLiteral("IDENT_KONTRAHENTA_DANE")}
                      + ViewColumns::registerAmounts());
    l << QStringLiteral(" AS");
    l << QStringLiteral(" SELECT");
    l << QStringLiteral(" VRFV.NR_FAKTURY,");
    l << QString::number(34) + QStringLiteral(",");
    addPartyColumns(l, true);
    addRegisterAmountColumns(l, convert);
    l << QStringLiteral(" FROM V_REG_ADVANCE_ITEMS_SUM VRFV LEFT JOIN INVOICE_ADVANCE FKT ON "
                        "VRFV.NR_FAKTURY = FKT.NR_FAKTURY");
    l << QStringLiteral(" WHERE FKT.KONCOWA = 1");
    l << QStringLiteral(";");
    return joined(l);
}

QString createExportRegisterView(const QString &viewName, bool convert)
{
    auto c = [convert](const QString &formula) {
        return convertedAmount(formula, convert);
    };
    QStringList l;
    l << createViewLine(viewName, ViewColumns::registerRow());
    l << QStringLiteral(" AS");
    l << QStringLiteral(" SELECT");
    l << QStringLiteral(" VRFV.NR_FAKTURY,") << QStringLiteral(" CAST(NULL AS VARCHAR(50)),")
      << QStringLiteral(" 12,") << QStringLiteral(" 0,") << kNoSplitPayment
      << QStringLiteral(" FKT.JPK_FLAG,");
    addGtuColumns(l);
    addPartyColumns(l, true);
    // Export invoices ignore the calculation basis: gross is net plus VAT and the VAT per
    // rate comes from the net.
    l << c(QStringLiteral("FKT.NETTO")) + QStringLiteral("+") + c(QStringLiteral("FKT.WARTOSCVAT"))
             + QStringLiteral(",");
    l << c(QStringLiteral("FKT.WARTOSCVAT")) + QStringLiteral(",");
    for (int rate : kRates)
        l << c(QStringLiteral("VRFV.") + netto(rate)) + QStringLiteral(",");
    for (const QString &column : plainNetColumns())
        l << c(QStringLiteral("VRFV.") + column) + QStringLiteral(",");
    for (int rate : kRates) {
        l << c(QStringLiteral("CAST(VRFV.") + netto(rate) + netShare(rate)
               + QStringLiteral(" AS NUMERIC(18,2))"))
                 + QStringLiteral(",");
    }
    l << c(QStringLiteral("VRFV.KWOTA_VAT_STAWKA_X"));
    l << QStringLiteral(" FROM V_REJESTR_FAKTUR_EXP_S VRFV LEFT JOIN FAKTURY_EXPO FKT ON "
                        "VRFV.NR_FAKTURY = FKT.NR_FAKTURY");
    l << QStringLiteral(" WHERE FKT.DATA_WYST >= '2017-01-01'");
    l << QStringLiteral(";");
    return joined(l);
}

QString createAdvanceInvoiceDataView()
{
    QStringList l;
    l << createViewLine(
        QStringLiteral("V_REJESTR_FAKTUR_ZAL_DANE"),
        QStringList{QStringLiteral("NR_FAKTURY"), QStringLiteral("NUMER_KSEF"),
                    QStringLiteral("ID_SPRZEDAWCY"), QStringLiteral("DATA_WYST"),
                    QStringLiteral("DATA_SPRZEDAZY"), QStringLiteral("IDENT_KONTRAHENTA"),
                    QStringLiteral("IDENT_KONTRAHENTA_DANE"), QStringLiteral("JPK_FLAG"),
                    QStringLiteral("WPLACONO"), QStringLiteral("NETTO"), QStringLiteral("BRUTTO"),
                    QStringLiteral("WARTOSCVAT"), QStringLiteral("LICZOD"),
                    QStringLiteral("KURS")});
    l << QStringLiteral(" AS");
    l << QStringLiteral(" SELECT");
    l << QStringLiteral(" FKT.NR_FAKTURY,") << QStringLiteral(" FKT.NUMER_KSEF,");
    addPartyColumns(l, true);
    l << QStringLiteral(" FKT.JPK_FLAG,");
    // A final invoice counts what was still left as paid.
    addCaseWhen(l, QStringLiteral("FKT.KONCOWA = 1"),
                QStringLiteral("FKT.WPLACONO + FKT.POZOSTALO"), QStringLiteral("FKT.WPLACONO"),
                true);
    l << QStringLiteral(" FKT.NETTO,") << QStringLiteral(" FKT.BRUTTO,")
      << QStringLiteral(" FKT.WARTOSCVAT,") << QStringLiteral(" FKT.LICZOD,")
      << QStringLiteral(" FKT.KURS");
    l << QStringLiteral(" FROM FAKTURY_ZAL FKT");
    l << QStringLiteral(";");
    return joined(l);
}

QString createAdvanceInvoiceDocumentView()
{
    QStringList l;
    l << createViewLine(QStringLiteral("V_REJESTR_FAKTUR_ZAL_SUMAN_DOC"),
                        QStringList{QStringLiteral("NR_FAKTURY"), QStringLiteral("ID_SPRZEDAWCY"),
                                    QStringLiteral("DATA_WYST"),
                                    QStringLiteral("IDENT_KONTRAHENTA"),
                                    QStringLiteral("IDENT_KONTRAHENTA_DANE")}
                            + ViewColumns::registerAmounts());
    l << QStringLiteral(" AS");
    l << QStringLiteral(" SELECT");
    l << QStringLiteral(" VRFV.NR_FAKTURY,");
    addPartyColumns(l, false);
    l << convertedAmount(QStringLiteral("FKT.WPLACONO"), true) + QStringLiteral(",");
    l << convertedAmount(QStringLiteral("FKT.WARTOSCVAT"), true) + QStringLiteral(",");
    for (int rate : kRates) {
        addCaseWhen(l, kBrutto,
                    QStringLiteral("CAST((") + brutto(rate) + QStringLiteral(" - (CAST(")
                        + brutto(rate) + grossShare(rate)
                        + QStringLiteral(" AS NUMERIC(18,2)))) * FKT.KURS AS NUMERIC(18,2))"),
                    QStringLiteral("CAST(VRFV.") + netto(rate)
                        + QStringLiteral(" * FKT.KURS AS NUMERIC(18,2))"),
                    true);
    }
    for (const QString &column : plainNetColumns())
        l << convertedAmount(QStringLiteral("VRFV.") + column, true) + QStringLiteral(",");
    for (int rate : kRates) {
        addCaseWhen(l, kBrutto,
                    QStringLiteral("CAST(CAST(") + brutto(rate) + grossShare(rate)
                        + QStringLiteral(" AS NUMERIC(18,2)) * FKT.KURS AS NUMERIC(18,2))"),
                    QStringLiteral("CAST(CAST(VRFV.") + netto(rate) + netShare(rate)
                        + QStringLiteral(" AS NUMERIC(18,2)) * FKT.KURS AS NUMERIC(18,2))"),
                    true);
    }
    l << QStringLiteral(" CAST(VRFV.KWOTA_VAT_STAWKA_X AS NUMERIC(18,2))");
    l << QStringLiteral(" FROM V_REJESTR_FAKTUR_ZAL_S VRFV LEFT JOIN FAKTURY_ZAL FKT ON "
                        "FKT.NR_FAKTURY = VRFV.NR_FAKTURY");
    l << QStringLiteral(";");
    return joined(l);
}

QString createAdvanceInvoiceRegisterView()
{
    const QString &q = kPaidRate;
    auto scaled = [&q](const QString &amount) -> QString {
        return QStringLiteral("CAST(") + amount + QStringLiteral(" * ") + q
               + QStringLiteral(" AS NUMERIC(18,2))");
    };
    QStringList l;
    l << createViewLine(QStringLiteral("V_REJESTR_FAKTUR_ZAL_SUMAN"), ViewColumns::registerRow());
    l << QStringLiteral(" AS");
    l << QStringLiteral(" SELECT");
    l << QStringLiteral(" VRFV.NR_FAKTURY,") << QStringLiteral(" FKT.NUMER_KSEF,")
      << QStringLiteral(" 6,") << QStringLiteral(" 0,") << kNoSplitPayment
      << QStringLiteral(" FKT.JPK_FLAG,");
    addGtuColumns(l);
    l << QStringLiteral(" FKT.ID_SPRZEDAWCY,") << QStringLiteral(" FKT.DATA_WYST,")
      << QStringLiteral(" FKT.DATA_SPRZEDAZY,") << QStringLiteral(" FKT.IDENT_KONTRAHENTA,")
      << QStringLiteral(" FKT.IDENT_KONTRAHENTA_DANE,");
    addCaseWhen(l, kBrutto, QStringLiteral("CAST(FKT.WPLACONO * FKT.KURS AS NUMERIC(18,2))"),
                scaled(QStringLiteral("FKT.NETTO")) + QStringLiteral(" + ")
                    + scaled(QStringLiteral("FKT.WARTOSCVAT")),
                true);
    l << QStringLiteral(" ") + scaled(QStringLiteral("FKT.WARTOSCVAT")) + QStringLiteral(",");
    for (int rate : kRates) {
        addCaseWhen(l, kBrutto,
                    scaled(QStringLiteral("(") + brutto(rate) + QStringLiteral(" - CAST(")
                           + brutto(rate) + grossShare(rate)
                           + QStringLiteral(" AS NUMERIC(18,2)))")),
                    scaled(QStringLiteral("VRFV.") + netto(rate)), true);
    }
    for (const QString &column : plainNetColumns())
        l << QStringLiteral(" ") + scaled(QStringLiteral("VRFV.") + column) + QStringLiteral(",");
    for (int rate : kRates) {
        addCaseWhen(l, kBrutto,
                    scaled(QStringLiteral("CAST(") + brutto(rate) + grossShare(rate)
                           + QStringLiteral(" AS NUMERIC(18,2))")),
                    scaled(QStringLiteral("CAST(VRFV.") + netto(rate) + netShare(rate)
                           + QStringLiteral(" AS NUMERIC(18,2))")),
                    true);
    }
    l << QStringLiteral(" CAST(VRFV.KWOTA_VAT_STAWKA_X AS NUMERIC(18,2))");
    l << QStringLiteral(" FROM V_REJESTR_FAKTUR_ZAL_S VRFV LEFT JOIN V_REJESTR_FAKTUR_ZAL_DANE FKT "
                        "ON FKT.NR_FAKTURY = VRFV.NR_FAKTURY");
    return joined(l);
}

QString createAdvanceKsefRegisterView()
{
    const QString &p = kPaidShare;
    auto scaled = [&p](const QString &amount) -> QString {
        return QStringLiteral("CAST(") + amount + QStringLiteral(" * ") + p
               + QStringLiteral(" AS NUMERIC(18,2))");
    };
    QStringList columns = ViewColumns::registerRow();
    columns.removeAt(1); // no NUMER_KSEF
    QStringList l;
    l << createViewLine(QStringLiteral("V_REG_ADVANCE_KSEF"), columns);
    l << QStringLiteral(" AS");
    l << QStringLiteral(" SELECT");
    l << QStringLiteral(" VRFV.NR_FAKTURY,") << QStringLiteral(" 6,") << QStringLiteral(" 0,")
      << kNoSplitPayment << QStringLiteral(" FKT.JPK_FLAG,");
    addGtuColumns(l);
    l << QStringLiteral(" FKT.ID_SPRZEDAWCY,") << QStringLiteral(" FKT.DATA_WYST,")
      << QStringLiteral(" FKT.DATA_SPRZEDAZY,") << QStringLiteral(" FKT.IDENT_KONTRAHENTA,")
      << QStringLiteral(" FKT.IDENT_KONTRAHENTA_DANE,");
    addCaseWhen(l, kBrutto, QStringLiteral("CAST(FKT.WPLACONO AS NUMERIC(18,2))"),
                paidPart(QStringLiteral("FKT.NETTO + FKT.WARTOSCVAT")), true);
    l << QStringLiteral(" ") + scaled(QStringLiteral("FKT.WARTOSCVAT")) + QStringLiteral(",");
    for (int rate : kRates) {
        addCaseWhen(l, kBrutto,
                    scaled(QStringLiteral("(") + brutto(rate) + QStringLiteral(" - CAST(")
                           + brutto(rate) + grossShare(rate)
                           + QStringLiteral(" AS NUMERIC(18,2)))")),
                    paidPart(QStringLiteral("VRFV.") + netto(rate)), true);
    }
    for (const QString &column : plainNetColumns())
        l << QStringLiteral(" ") + paidPart(QStringLiteral("VRFV.") + column) + QStringLiteral(",");
    for (int rate : kRates) {
        addCaseWhen(l, kBrutto,
                    scaled(QStringLiteral("CAST(") + brutto(rate) + grossShare(rate)
                           + QStringLiteral(" AS NUMERIC(18,2))")),
                    scaled(QStringLiteral("CAST(VRFV.") + netto(rate) + netShare(rate)
                           + QStringLiteral(" AS NUMERIC(18,2))")),
                    true);
    }
    l << QStringLiteral(" CAST(VRFV.KWOTA_VAT_STAWKA_X AS NUMERIC(18,2))");
    l << QStringLiteral(" FROM V_REJESTR_FAKTUR_ZAL_S VRFV LEFT JOIN V_REJESTR_FAKTUR_ZAL_DANE FKT "
                        "ON FKT.NR_FAKTURY = VRFV.NR_FAKTURY");
    return joined(l);
}

void addCorrectionRegisterColumns(QStringList &lines, bool convert)
{
    auto c = [convert](const QString &formula) {
        return convertedAmount(formula, convert);
    };
    lines << QStringLiteral(" INV_ITEMS.ID_SPRZEDAWCY,") << QStringLiteral(" FKT.DATA_WYST,")
          << QStringLiteral(" FKT.DATA_WYST,") << QStringLiteral(" INV_ITEMS.IDENT_KONTRAHENTA,")
          << QStringLiteral(" INV_ITEMS.IDENT_KONTRAHENTA_DANE,");

    const QString afterNetAndVat = c(QStringLiteral("FKT.NETTO + INV.NETTO"))
                                   + QStringLiteral(" + ")
                                   + c(QStringLiteral("FKT.WARTOSCVAT + INV.WARTOSCVAT"));
    lines << QStringLiteral(" CASE ");
    lines << QStringLiteral(" WHEN FKT.LICZOD = 'brutto' AND FKT.RODZAJ_KOR = 'ZAL_KSEF'");
    lines << QStringLiteral(" THEN ");
    lines << decimalAmount(c(QStringLiteral("FKT.BRUTTO + INV.BRUTTO")) + QStringLiteral(" - ")
                           + c(QStringLiteral("INV.BRUTTO")));
    lines << QStringLiteral(" WHEN FKT.LICZOD = 'brutto' AND NOT FKT.RODZAJ_KOR = 'ZAL_KSEF'");
    lines << QStringLiteral(" THEN ");
    lines << decimalAmount(c(QStringLiteral("FKT.BRUTTO + INV.BRUTTO"))
                           + QStringLiteral(" - INV_ITEMS.KWOTA_BRUTTO"));
    lines << QStringLiteral(" WHEN NOT FKT.LICZOD = 'brutto' AND FKT.RODZAJ_KOR = 'ZAL_KSEF'");
    lines << QStringLiteral(" THEN ");
    lines << decimalAmount(afterNetAndVat + QStringLiteral(" - ") + c(QStringLiteral("INV.NETTO"))
                           + QStringLiteral(" - ") + c(QStringLiteral("INV.WARTOSCVAT")));
    lines << QStringLiteral(" ELSE ");
    lines << decimalAmount(afterNetAndVat + QStringLiteral(" - INV_ITEMS.KWOTA_BRUTTO"));
    lines << QStringLiteral(" END,");

    lines << decimalAmount(c(QStringLiteral("FKT.WARTOSCVAT + INV.WARTOSCVAT"))
                           + QStringLiteral(" - INV_ITEMS.KWOTA_VAT"))
                 + QStringLiteral(",");
    for (int rate : kRates) {
        addCaseWhen(
            lines, kBrutto,
            c(QStringLiteral("VRFV.") + brutto(rate)) + QStringLiteral(" - ")
                + c(decimalAmount(QStringLiteral("VRFV.") + brutto(rate) + grossShare(rate)))
                + QStringLiteral(" - INV_ITEMS.") + netto(rate),
            c(QStringLiteral("VRFV.") + netto(rate)) + QStringLiteral(" - INV_ITEMS.")
                + netto(rate),
            true);
    }
    for (const QString &column : plainNetColumns()) {
        lines << c(QStringLiteral("VRFV.") + column) + QStringLiteral(" - INV_ITEMS.") + column
                     + QStringLiteral(",");
    }
    for (int rate : kRates) {
        addCaseWhen(lines, kBrutto,
                    c(decimalAmount(QStringLiteral("VRFV.") + brutto(rate) + grossShare(rate)))
                        + QStringLiteral(" - INV_ITEMS.") + vat(rate),
                    c(decimalAmount(QStringLiteral("VRFV.") + netto(rate) + netShare(rate)))
                        + QStringLiteral(" - INV_ITEMS.") + vat(rate),
                    true);
    }
    lines << c(QStringLiteral("VRFV.KWOTA_VAT_STAWKA_X"))
                 + QStringLiteral(" - INV_ITEMS.KWOTA_VAT_STAWKA_X");
}

QString createCorrectionRegisterView(const QString &viewName, bool convert)
{
    struct Branch
    {
        const char *invoiceTable;
        QString invoiceItems;
        const char *filter;
        const char *numerKsef;
        const char *rodzaj;
        const char *typ;
        bool convert;
    };
    const QString suffix = convert ? QString() : QStringLiteral("_JPK");
    // The corrected document of a FAKTURY_ZAL advance is always read converted: its
    // register row exists in PLN only.
    const Branch branches[] = {
        {"FAKTURY", QStringLiteral("V_REJESTR_FAKTUR_VAT_SUMAN") + suffix,
         " WHERE FKT.RODZAJ_KOR = 'F'", " INV.NUMER_KSEF,", " INV.RODZAJ,", " INV.ITYP,", convert},
        {"INVOICE_ADVANCE", QStringLiteral("V_REG_ADVANCE") + suffix,
         " WHERE FKT.RODZAJ_KOR = 'ZAL'", " FKT.NUMER_KSEF,", " 34,", " 0,", convert},
        {"FAKTURY_ZAL", QStringLiteral("V_REJESTR_FAKTUR_ZAL_SUMAN_DOC"),
         " WHERE FKT.RODZAJ_KOR = 'T' OR FKT.RODZAJ_KOR = 'ZAL_KSEF'", " FKT.NUMER_KSEF,", " 6,",
         " 0,", true},
    };

    QStringList l;
    l << createViewLine(viewName, ViewColumns::registerRow());
    l << QStringLiteral(" AS");
    bool first = true;
    for (const Branch &branch : branches) {
        if (!first)
            l << QStringLiteral(" UNION");
        first = false;
        l << QStringLiteral(" SELECT");
        l << QStringLiteral(" VRFV.NR_FAKTURY,") << QString::fromLatin1(branch.numerKsef)
          << QString::fromLatin1(branch.rodzaj) << QString::fromLatin1(branch.typ)
          << QStringLiteral(" '0',") << QStringLiteral(" INV.JPK_FLAG,");
        addGtuColumns(l);
        addCorrectionRegisterColumns(l, branch.convert);
        l << QStringLiteral(" FROM V_REJESTR_FKTR_KORYGUJACYCH_S VRFV LEFT JOIN FAKTURY_KORYG FKT "
                            "ON FKT.NR_F_KORYG = VRFV.NR_FAKTURY");
        l << QStringLiteral(" LEFT JOIN ") + QString::fromLatin1(branch.invoiceTable)
                 + QStringLiteral(" INV ON INV.NR_FAKTURY = FKT.NR_FAKTURY");
        l << QStringLiteral(" LEFT JOIN ") + branch.invoiceItems
                 + QStringLiteral(" INV_ITEMS ON INV.NR_FAKTURY = INV_ITEMS.NR_FAKTURY");
        l << QString::fromLatin1(branch.filter);
    }
    l << QStringLiteral(";");
    return joined(l);
}

QString createAllSalesRegisterView()
{
    QStringList l;
    l << createViewLine(QStringLiteral("V_REJESTR_FAKTUR_ALL_SUMAN"), ViewColumns::registerRow());
    l << QStringLiteral(" AS");
    l << QStringLiteral(" SELECT * FROM V_REJESTR_FAKTUR_VAT_SUMAN") << QStringLiteral(" UNION")
      << QStringLiteral(" SELECT * FROM V_REG_ADVANCE_FINAL") << QStringLiteral(" UNION")
      << QStringLiteral(" SELECT * FROM V_REJESTR_FKTR_KOR_SUMN") << QStringLiteral(" UNION")
      << QStringLiteral(" SELECT * FROM V_REJESTR_FAKTUR_ZAL_SUMAN") << QStringLiteral(" UNION")
      << QStringLiteral(" SELECT * FROM V_REJESTR_FAKTUR_EXP_SUMA");
    l << QStringLiteral(";");
    return joined(l);
}

} // namespace ViewSql
