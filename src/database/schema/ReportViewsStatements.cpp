#include "ReportViews.h"

#include "AmountOwed.h"
#include "CorrectionChain.h"
#include "ViewBuilders.h"

#include <functional>

// The sales and purchase statements (one row per document with its totals in PLN and in
// the document currency), the purchase VAT registers and the ledger view.

namespace {

QString joined(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
}

QString conv(const QString &formula)
{
    return convertedAmount(formula, true);
}

QString convK(const QString &formula)
{
    return convertedAmount(formula, true, true);
}

const QString kBrutto = QStringLiteral("FKT.LICZOD = 'brutto'");

// A purchase document's amount converted at the rate of the purchase FKT it corrects (for a
// correction whose purchase is missing, at its own): the change of a tax base is converted at
// the rate used for the invoice, whatever rate the day of the correction has.
QString convCorrected(const QString &formula)
{
    return QStringLiteral(" CAST((") + formula
           + QStringLiteral(") * COALESCE(FKT.KURS, FKTK.KURS) AS NUMERIC(18,2)) ");
}

// What an RR invoice with the fund deduction (type 33) of ZAKUPOWE FKT holds back from the
// farmer: 0.1 % of its lines' net in whole złoty, the net rounded to whole złoty first, as
// the invoice computes it. The header keeps the amount paid, less the fund; the product's
// value and the cost are the lines' whole value, so the fund is added back where they are
// declared or booked. Any other document adds nothing.
QString rrFundAddedBack(const QString &alias = QStringLiteral("FKT"))
{
    return QStringLiteral(" + IIF(") + alias
           + QStringLiteral(".RODZAJ = 33, COALESCE((SELECT CAST(ROUND(ROUND(SUM(RRP.NETTO) * ")
           + alias
           + QStringLiteral(".KURS, 0) * 0.001, 0) AS NUMERIC(18,2)) FROM POZYCJE_ZAK RRP WHERE "
                            "RRP.NR_FAKTURY = ")
           + alias + QStringLiteral(".NR_FAKTURY), 0), 0)");
}

// CASE WHEN FKT is computed from gross prices THEN fromGross ELSE fromNet END.
QString headerCase(const QString &fromGross, const QString &fromNet)
{
    return QStringLiteral("CASE WHEN ") + kBrutto + QStringLiteral(" THEN ") + fromGross
           + QStringLiteral(" ELSE ") + fromNet + QStringLiteral(" END");
}

// The same for the older RR invoice kept with the sales invoices in FAKTURY FKT (type 9): its
// header holds the items less the fund of 0.1 % of their net rounded to whole złoty, in the
// invoice's currency; inPln converts it at the invoice's rate.
QString legacyRrFundAddedBack(bool inPln)
{
    const QString fund = QStringLiteral("ROUND(SUM(RRP.NETTO) * 0.001, 0)");
    return QStringLiteral(" + IIF(FKT.RODZAJ = 9, COALESCE((SELECT CAST(")
           + (inPln ? fund + QStringLiteral(" * FKT.KURS") : fund)
           + QStringLiteral(" AS NUMERIC(18,2)) FROM WYST_POZYCJE RRP WHERE RRP.NR_FAKTURY = "
                            "FKT.NR_FAKTURY), 0), 0)");
}

// A scalar subquery: the number of the purchase correction (FAKTURY_KORYG_RR) whose state
// after is the state before the one of alias, NULL for the first correction of its invoice.
QString previousPurchaseCorrection(const QString &alias)
{
    // Found through the index over the invoice's number, never the date's (see
    // previousCorrectionNumber).
    const QString a = alias + QLatin1Char('.');
    return QStringLiteral("(SELECT FIRST 1 PK_.NR_F_KORYG FROM FAKTURY_KORYG_RR PK_ WHERE "
                          "PK_.NR_FAKTURY = ")
           + a + QStringLiteral("NR_FAKTURY AND ")
           + CorrectionChain::earlierCondition(QStringLiteral("PK_.DATA_WYST + 0"),
                                               QStringLiteral("PK_.NR_F_KORYG"),
                                               a + QStringLiteral("DATA_WYST"),
                                               a + QStringLiteral("NR_F_KORYG"))
           + QStringLiteral(" ORDER BY PK_.DATA_WYST DESC, CHAR_LENGTH(TRIM(PK_.NR_F_KORYG)) "
                            "DESC, TRIM(PK_.NR_F_KORYG) DESC)");
}

// The RR invoices FKT whose corrections change the product's value: of the purchases
// (ZAKUPOWE, types 32 and 33) or, legacy, the older kinds kept with the sales invoices
// (FAKTURY, types 5 and 9).
QString isRrInvoice(bool legacy, const QString &alias = QStringLiteral("FKT"))
{
    const QString kind = alias + QStringLiteral(".RODZAJ = ");
    return QStringLiteral("(") + kind + (legacy ? QStringLiteral("5") : QStringLiteral("32"))
           + QStringLiteral(" OR ") + kind + (legacy ? QStringLiteral("9") : QStringLiteral("33"))
           + QStringLiteral(")");
}

// What an RR correction (alias correction) of an RR invoice (alias invoice) changes in the
// product's value (column NETTO of the lines) or in its tax (KWOTAVAT), in PLN at the
// invoice's rate: the sum of its lines, which hold the state after it, less that of the state
// before, the lines of the latest correction stored before it, else the invoice's. The lines
// are read, not the header: the document model stores the change of the product's value
// there, older rows the change of the amount paid (the fund withheld from the farmer left
// out), and a purchase correction's header may count from the invoice rather than from the
// correction before it; the fund lowers neither the value nor its tax. NULL when the
// correction or the state before has no lines. legacy: the older kind kept with the sales
// invoices (correction in FAKTURY_KORYG), else the RR invoice of the purchases (correction in
// FAKTURY_KORYG_RR).
QString rrCorrectionChange(bool legacy, const QString &column,
                           const QString &invoice = QStringLiteral("FKT"),
                           const QString &correction = QStringLiteral("FKTK"))
{
    const QString inv = invoice + QLatin1Char('.');
    const QString corr = correction + QLatin1Char('.');
    auto sum = [&column](const QString &items, const QString &key, const QString &number) -> QString {
        return QStringLiteral("(SELECT SUM(RRP.") + column + QStringLiteral(") FROM ") + items
               + QStringLiteral(" RRP WHERE RRP.") + key + QStringLiteral(" = ") + number
               + QStringLiteral(")");
    };
    const QString correctionItems
        = legacy ? QStringLiteral("WYST_POZYCJE_KORYG") : QStringLiteral("WYST_POZYCJE_KORYG_RR");
    const QString invoiceItems
        = legacy ? QStringLiteral("WYST_POZYCJE") : QStringLiteral("POZYCJE_ZAK");
    const QString previous = legacy ? CorrectionChain::previousCorrectionNumber(correction)
                                    : previousPurchaseCorrection(correction);
    const QString after = sum(correctionItems, QStringLiteral("NR_F_KORYG"),
                              corr + QStringLiteral("NR_F_KORYG"));
    const QString before
        = QStringLiteral("COALESCE(") + sum(correctionItems, QStringLiteral("NR_F_KORYG"), previous)
          + QStringLiteral(", ")
          + sum(invoiceItems, QStringLiteral("NR_FAKTURY"), inv + QStringLiteral("NR_FAKTURY"))
          + QStringLiteral(")");
    return QStringLiteral("CAST((") + after + QStringLiteral(" - ") + before
           + QStringLiteral(") * COALESCE(") + inv + QStringLiteral("KURS, ") + corr
           + QStringLiteral("KURS) AS NUMERIC(18,2))");
}

// An amount of a correction row: for an RR correction its figure from the change of the
// product's value, for any other correction (and an RR correction without lines) the figure
// its header gives.
QString rrOrHeader(bool legacy, const QString &invoice, const QString &fromLines,
                   const QString &fromHeader)
{
    return QStringLiteral(" COALESCE(IIF(") + isRrInvoice(legacy, invoice) + QStringLiteral(", ")
           + fromLines + QStringLiteral(", NULL), ") + fromHeader + QStringLiteral(")");
}

// The net of a purchase FKT in PLN at its rate, at the product's value.
void addPurchaseNetColumn(QStringList &l)
{
    addCaseWhen(l, kBrutto,
                conv(QStringLiteral("FKT.BRUTTO")) + QStringLiteral(" - ")
                    + conv(QStringLiteral("FKT.WARTOSCVAT")),
                conv(QStringLiteral("FKT.NETTO")), false);
    l << rrFundAddedBack() + QStringLiteral(",");
}

// The date the VAT files declare a purchase of ZAKUPOWE FKT at. Where the buyer owes the tax
// (the events the JPK writer reads as self-assessed: an import of services, an
// intra-Community acquisition, a domestic reverse charge), the purchase's sales row and its
// input row both stand at its tax point (VAT act art. 86 ust. 10b pkt 2 and 3): a service or
// a supply when performed (art. 19a ust. 1, 28b), an intra-Community acquisition when the
// supplier's invoice is issued, but no later than the 15th of the month after the delivery
// (art. 20 ust. 5). Any other purchase's input tax is deductible in the month of its
// delivery, but never before the month its invoice was received, which is never before the
// invoice's issue date (art. 86 ust. 10 and 10b pkt 1). The event is matched without its
// Polish letters, so a text stored in any character set and any case is read alike.
void addPurchaseDeclarationDate(QStringList &l)
{
    l << QStringLiteral(" ") + ViewSql::purchaseDeclarationDate(QStringLiteral("FKT."))
             + QStringLiteral(",");
}

const QStringList &statementColumns()
{
    static const QStringList columns{QStringLiteral("NR_FAKTURY"),
                                     QStringLiteral("ID_SPRZEDAWCY"),
                                     QStringLiteral("DATA_WYST"),
                                     QStringLiteral("ID_KONTRAHENTA"),
                                     QStringLiteral("ID_KONTRAHENTA_DANE"),
                                     QStringLiteral("KWOTA_NETTO"),
                                     QStringLiteral("KWOTA_BRUTTO"),
                                     QStringLiteral("KWOTA_VAT"),
                                     QStringLiteral("ZAPLACONA"),
                                     QStringLiteral("POZOSTALO"),
                                     QStringLiteral("FORMA_PL"),
                                     QStringLiteral("RODZAJ"),
                                     QStringLiteral("DATA_PL"),
                                     QStringLiteral("DATA_SP"),
                                     QStringLiteral("WALUTA"),
                                     QStringLiteral("NETTO"),
                                     QStringLiteral("BRUTTO"),
                                     QStringLiteral("VAT"),
                                     QStringLiteral("POZOSTALO_WALUTA")};
    return columns;
}

// The purchase register row (19 columns).
const QStringList &purchaseRegisterRow()
{
    static const QStringList columns = QStringList{QStringLiteral("IDENT"),
                                                   QStringLiteral("NR_FAKTURY"),
                                                   QStringLiteral("ID_SPRZEDAWCY"),
                                                   QStringLiteral("DATA_WYST"),
                                                   QStringLiteral("IDENT_KONTRAHENTA"),
                                                   QStringLiteral("IDENT_KONTRAHENTA_DANE")}
                                       + ViewColumns::registerAmounts();
    return columns;
}

// Columns 6 to 19 of a statement branch over a sales header FKT. rodzaj is the line of column
// 12, left the formula of what is still to pay in the document currency (columns 10 in PLN at
// the document's rate, in a column of scale leftScale, and 19).
void addStatementAmounts(QStringList &l, const QString &rodzaj, const QString &left,
                         int leftScale = 2)
{
    // An RR invoice is listed at the product's value and its tax; the fund withheld from the
    // farmer lowers neither.
    l << decimalAmount(headerCase(conv(QStringLiteral("FKT.BRUTTO")) + QStringLiteral("-")
                                      + conv(QStringLiteral("FKT.WARTOSCVAT")),
                                  conv(QStringLiteral("FKT.NETTO")))
                       + legacyRrFundAddedBack(true))
             + QStringLiteral(",");
    l << decimalAmount(headerCase(conv(QStringLiteral("FKT.BRUTTO")),
                                  conv(QStringLiteral("FKT.NETTO")) + QStringLiteral("+")
                                      + conv(QStringLiteral("FKT.WARTOSCVAT")))
                       + legacyRrFundAddedBack(true))
             + QStringLiteral(",");
    l << conv(QStringLiteral("FKT.WARTOSCVAT")) + QStringLiteral(",");
    l << QStringLiteral(" FKT.ZAPLACONA,");
    // In PLN rounded to the grosz, in a column of the scale the view always gave it.
    l << (leftScale == 2 ? conv(left)
                         : QStringLiteral(" CAST(") + conv(left) + QStringLiteral(" AS NUMERIC(18,")
                               + QString::number(leftScale) + QStringLiteral("))"))
             + QStringLiteral(",");
    l << QStringLiteral(" FKT.FORMA_PL,") << rodzaj << QStringLiteral(" FKT.DATA_PL,")
      << QStringLiteral(" FKT.DATA_SP,") << QStringLiteral(" FKT.WALUTA,");
    l << decimalAmount(QStringLiteral("FKT.NETTO") + legacyRrFundAddedBack(false))
             + QStringLiteral(",");
    l << decimalAmount(QStringLiteral("FKT.BRUTTO") + legacyRrFundAddedBack(false))
             + QStringLiteral(",");
    l << decimalAmount(QStringLiteral("FKT.WARTOSCVAT")) + QStringLiteral(",");
    l << decimalAmount(left);
}

// What is still to pay on a statement row of table FKT, as every place that tells it: after
// the document's stored corrections, vouchers and what a paid mark set by hand covers; the
// printout applies the paid mark as the row stands. A document no customer owes on (an
// internal or RR invoice, an older advance before its final invoice) shows nothing.
QString owedOnRow(const QString &table)
{
    const QString alias = QStringLiteral("FKT");
    return QStringLiteral("IIF(") + AmountOwed::isDebtDocument(table, alias) + QStringLiteral(", ")
           + AmountOwed::leftToPay(table, alias) + QStringLiteral(", 0)");
}

// A correction's net in PLN: its header holds the change, converted at the rate of the
// document FKT it corrects (the register and the JPK files convert it so); the basis is that
// of FKTK.
void correctionNetCase(QStringList &l, const QString &basis)
{
    addCaseWhen(l, basis + QStringLiteral(".LICZOD = 'brutto'"),
                convCorrected(QStringLiteral("FKTK.BRUTTO")) + QStringLiteral(" - ")
                    + convCorrected(QStringLiteral("FKTK.WARTOSCVAT")),
                convCorrected(QStringLiteral("FKTK.NETTO")), true);
}

// The net of a register row: the sum of its rates' nets, a missing one counted as nothing.
QString registerNet(const QString &alias)
{
    QStringList parts;
    for (const char *column :
         {"KWOTA_NETTO_STAWKA_23", "KWOTA_NETTO_STAWKA_8", "KWOTA_NETTO_STAWKA_5",
          "KWOTA_NETTO_STAWKA_0", "KWOTA_NETTO_ZWOLNIENIE", "KWOTA_NETTO_NIEDOTYCZY",
          "KWOTA_NETTO_STAWKA_X"})
        parts << QStringLiteral("COALESCE(") + alias + QLatin1Char('.')
                     + QString::fromLatin1(column) + QStringLiteral(", 0)");
    return parts.join(QStringLiteral(" + "));
}

// One amount column of a register row, nothing when the row is missing.
QString registerAmount(const QString &alias, const char *column)
{
    return QStringLiteral("COALESCE(") + alias + QLatin1Char('.') + QString::fromLatin1(column)
           + QStringLiteral(", 0)");
}

// The statement rows of the foreign-language invoices, as a derived table ZES with the
// statement's columns. They are sales invoices with a payment due, as the debtors' list counts
// them. They are never corrected nor paid by vouchers, so what is still to pay is what was left
// at issue, nothing once marked paid. Their net, VAT and gross are those of their register
// rows (REJ in PLN, REJW in the currency), the figures the JPK declares.
QString foreignStatementRows()
{
    const QString left
        = QStringLiteral("IIF(FKT.ZAPLACONA = 0, 0, MAXVALUE(COALESCE(FKT.POZOSTALO, FKT.BRUTTO - "
                         "COALESCE(FKT.WPLACONO, 0), 0), 0))");
    // An invoice the register has no row of (one stored without lines) keeps its header's
    // totals.
    const auto orHeader = [](const QString &alias, const QString &fromRegister,
                             const QString &fromHeader) -> QString {
        return QStringLiteral(" CASE WHEN ") + alias + QStringLiteral(".NR_FAKTURY IS NULL THEN ")
               + fromHeader + QStringLiteral(" ELSE ") + fromRegister + QStringLiteral(" END");
    };
    // The header's net and gross, in PLN at the invoice's rate or in its currency.
    const auto headerNet = [](bool convert) -> QString {
        return QStringLiteral("(CASE WHEN ") + kBrutto + QStringLiteral(" THEN ")
               + convertedAmount(QStringLiteral("FKT.BRUTTO"), convert) + QStringLiteral(" - ")
               + convertedAmount(QStringLiteral("FKT.WARTOSCVAT"), convert)
               + QStringLiteral(" ELSE ") + convertedAmount(QStringLiteral("FKT.NETTO"), convert)
               + QStringLiteral(" END)");
    };
    const auto headerGross = [](bool convert) -> QString {
        return QStringLiteral("(CASE WHEN ") + kBrutto + QStringLiteral(" THEN ")
               + convertedAmount(QStringLiteral("FKT.BRUTTO"), convert) + QStringLiteral(" ELSE ")
               + convertedAmount(QStringLiteral("FKT.NETTO"), convert) + QStringLiteral(" + ")
               + convertedAmount(QStringLiteral("FKT.WARTOSCVAT"), convert)
               + QStringLiteral(" END)");
    };

    QStringList l;
    l << QStringLiteral("(SELECT") << QStringLiteral(" FKT.NR_FAKTURY,");
    addPartyColumns(l, false);
    l << orHeader(QStringLiteral("REJ"), decimalAmount(registerNet(QStringLiteral("REJ"))),
                  decimalAmount(headerNet(true)))
             + QStringLiteral(",");
    l << orHeader(QStringLiteral("REJ"),
                  decimalAmount(registerAmount(QStringLiteral("REJ"), "KWOTA_BRUTTO")),
                  decimalAmount(headerGross(true)))
             + QStringLiteral(",");
    l << orHeader(QStringLiteral("REJ"),
                  decimalAmount(registerAmount(QStringLiteral("REJ"), "KWOTA_VAT")),
                  decimalAmount(conv(QStringLiteral("FKT.WARTOSCVAT"))))
             + QStringLiteral(",");
    l << QStringLiteral(" FKT.ZAPLACONA,");
    l << conv(left) + QStringLiteral(",");
    l << QStringLiteral(" FKT.FORMA_PL,") << QStringLiteral(" 31,")
      << QStringLiteral(" FKT.DATA_PL,") << QStringLiteral(" FKT.DATA_SP,")
      << QStringLiteral(" FKT.WALUTA,");
    l << orHeader(QStringLiteral("REJW"), decimalAmount(registerNet(QStringLiteral("REJW"))),
                  decimalAmount(headerNet(false)))
             + QStringLiteral(",");
    l << orHeader(QStringLiteral("REJW"),
                  decimalAmount(registerAmount(QStringLiteral("REJW"), "KWOTA_BRUTTO")),
                  decimalAmount(headerGross(false)))
             + QStringLiteral(",");
    l << orHeader(QStringLiteral("REJW"),
                  decimalAmount(registerAmount(QStringLiteral("REJW"), "KWOTA_VAT")),
                  decimalAmount(QStringLiteral("FKT.WARTOSCVAT")))
             + QStringLiteral(",");
    l << decimalAmount(left);
    l << QStringLiteral(" FROM FAKTURY_ZAGR FKT LEFT JOIN V_REJESTR_FAKTUR_ZAGR_SUMA REJ ON "
                        "REJ.NR_FAKTURY = FKT.NR_FAKTURY LEFT JOIN V_REJESTR_FAKTUR_ZAGR_SUMA_JPK "
                        "REJW ON REJW.NR_FAKTURY = FKT.NR_FAKTURY) ZES (")
             + statementColumns().join(QStringLiteral(", ")) + QLatin1Char(')');
    return joined(l);
}

} // namespace

namespace ViewSql {

// The expression of the date above over the columns of a purchase header, each named with
// prefix ("FKT." in the views, nothing in the index over it).
QString purchaseDeclarationDate(const QString &prefix)
{
    const auto c = [&prefix](const char *column) -> QString {
        return prefix + QString::fromLatin1(column);
    };
    const QString event = QStringLiteral("LOWER(") + c("ZDARZENIE") + QStringLiteral(")");
    const QString gap = QStringLiteral("[[:WHITESPACE:]]+");
    const QString service
        = event + QStringLiteral(" SIMILAR TO '%import") + gap + QStringLiteral("us_ug%'");
    const QString acquisition
        = event + QStringLiteral(" SIMILAR TO '%(wewn_trzwsp_lnotowe") + gap
          + QStringLiteral("nabycie|nabycie") + gap
          + QStringLiteral("wewn_trzwsp_lnotowe)%' OR ' ' || ") + event
          + QStringLiteral(" || ' ' SIMILAR TO '%[^[:ALNUM:]]wnt[^[:ALNUM:]]%'");
    const QString reverseCharge
        = event + QStringLiteral(" SIMILAR TO '%odwrotne") + gap + QStringLiteral("obci__enie%'");
    const QString sp = c("DATA_SP");
    const QString issued = c("DATA_WYST");
    const QString fifteenthAfterDelivery
        = QStringLiteral("DATEADD(14 DAY TO DATEADD(1 MONTH TO DATEADD(1 - EXTRACT(DAY FROM %1) "
                         "DAY TO %1)))")
              .arg(sp);
    QString expression = QStringLiteral("CASE WHEN ") + service + QStringLiteral(" OR ");
    expression += reverseCharge;
    expression += QStringLiteral(" THEN COALESCE(%1, %2)").arg(sp, issued);
    expression += QStringLiteral(" WHEN ") + acquisition;
    expression += QStringLiteral(" THEN CASE WHEN %1 IS NULL THEN %2").arg(sp, issued);
    expression += QStringLiteral(" WHEN %1 IS NULL OR %1 > %2 THEN %2 ELSE %1 END")
                      .arg(issued, fifteenthAfterDelivery);
    expression += QStringLiteral(" WHEN %1 IS NULL OR %2 > %1 THEN %2 ELSE %1 END").arg(issued, sp);
    return expression;
}

QString createSalesStatementView()
{
    QStringList l;
    l << createViewLine(QStringLiteral("V_ZESTAWIENIE_FAKTUR_VAT"), statementColumns());
    l << QStringLiteral(" AS SELECT");
    l << QStringLiteral(" FKT.NR_FAKTURY,");
    addPartyColumns(l, false);
    addStatementAmounts(l, QStringLiteral(" FKT.RODZAJ,"), owedOnRow(QStringLiteral("FAKTURY")), 4);
    l << QStringLiteral(" FROM FAKTURY FKT");
    l << QStringLiteral(";");
    return joined(l);
}

QString createAdvanceStatementView()
{
    // Every other sales invoice the VAT register and the JPK declare: advance invoices (of
    // both kinds, before and at the end of their chain) and export invoices. Their net, VAT
    // and gross are those of their register rows, so a final invoice carries its order less
    // the chain's advances and an advance of the older kind the money received, in PLN and in
    // the document currency alike; the statement's totals are those the JPK declares.
    struct Branch
    {
        const char *table;
        const char *registerPln;
        const char *registerCurrency;
        const char *rodzaj;
    };
    // The first branch gives the view its column types, as the earlier view's did: its kind
    // and paid columns are the table's own.
    const Branch branches[] = {
        {"FAKTURY_ZAL", "V_REJESTR_FAKTUR_ZAL_SUMAN", "V_REG_ADVANCE_KSEF", " FKT.RODZAJ,"},
        {"INVOICE_ADVANCE", "V_REG_ADVANCE_FINAL", "V_REG_ADVANCE_FINAL_JPK", " 0,"},
        {"FAKTURY_EXPO", "V_REJESTR_FAKTUR_EXP_SUMA", "V_REJESTR_FAKTUR_EXP_SUMA_JPK", " 12,"},
    };

    QStringList l;
    l << createViewLine(QStringLiteral("V_ZESTAWIENIE_FAKTUR_ZALK"), statementColumns());
    bool first = true;
    for (const Branch &branch : branches) {
        l << (first ? QStringLiteral(" AS SELECT") : QStringLiteral(" SELECT"));
        first = false;
        // The older kind's advance documents money received: its final invoice holds what is
        // left of the order.
        const QString left = owedOnRow(QString::fromLatin1(branch.table));
        l << QStringLiteral(" FKT.NR_FAKTURY,");
        addPartyColumns(l, false);
        l << decimalAmount(registerNet(QStringLiteral("REJ"))) + QStringLiteral(",");
        l << decimalAmount(registerAmount(QStringLiteral("REJ"), "KWOTA_BRUTTO"))
                 + QStringLiteral(",");
        l << decimalAmount(registerAmount(QStringLiteral("REJ"), "KWOTA_VAT"))
                 + QStringLiteral(",");
        l << QStringLiteral(" FKT.ZAPLACONA,");
        l << conv(left) + QStringLiteral(",");
        l << QStringLiteral(" FKT.FORMA_PL,") << QString::fromLatin1(branch.rodzaj)
          << QStringLiteral(" FKT.DATA_PL,") << QStringLiteral(" FKT.DATA_SP,")
          << QStringLiteral(" FKT.WALUTA,");
        l << decimalAmount(registerNet(QStringLiteral("REJW"))) + QStringLiteral(",");
        l << decimalAmount(registerAmount(QStringLiteral("REJW"), "KWOTA_BRUTTO"))
                 + QStringLiteral(",");
        l << decimalAmount(registerAmount(QStringLiteral("REJW"), "KWOTA_VAT"))
                 + QStringLiteral(",");
        l << decimalAmount(left);
        l << QStringLiteral(" FROM ") + QString::fromLatin1(branch.table)
                 + QStringLiteral(" FKT LEFT JOIN ") + QString::fromLatin1(branch.registerPln)
                 + QStringLiteral(" REJ ON REJ.NR_FAKTURY = FKT.NR_FAKTURY LEFT JOIN ")
                 + QString::fromLatin1(branch.registerCurrency)
                 + QStringLiteral(" REJW ON REJW.NR_FAKTURY = FKT.NR_FAKTURY");
        l << QStringLiteral(" UNION");
    }
    l.removeLast();
    l << QStringLiteral(";");
    return joined(l);
}

QString createCorrectionStatementView()
{
    // A correction's amounts are those of its register row, converted as its JPK row is: the
    // change of each rate at the corrected invoice's rate, whatever the rate of the
    // correction's own day, each from the state the earlier corrections left (of an advance
    // invoice, the change of the advance's tax); the row's totals are the sums of its rates.
    // The currency amounts come from the register's row in the currency. What is still to pay
    // after a correction is told once, on the row of the document it corrects.
    const auto net = [](const QString &alias) {
        return decimalAmount(registerNet(alias));
    };
    const auto amount = [](const QString &alias, const char *column) {
        return decimalAmount(registerAmount(alias, column));
    };
    const QString nothingLeft = decimalAmount(QStringLiteral("0"));
    // A correction the register has no row of (one stored without its kind, or without
    // lines) keeps the change its header holds, converted at the corrected document's rate.
    const auto orHeader = [](const QString &alias, const QString &fromRegister,
                             const QString &fromHeader) -> QString {
        return QStringLiteral(" CASE WHEN ") + alias + QStringLiteral(".NR_FAKTURY IS NULL THEN ")
               + fromHeader + QStringLiteral(" ELSE ") + fromRegister + QStringLiteral(" END");
    };
    const QString headerNet = QStringLiteral("(CASE WHEN FKT.LICZOD = 'brutto' THEN FKTK.BRUTTO - "
                                             "FKTK.WARTOSCVAT ELSE FKTK.NETTO END)");

    QStringList l;
    l << createViewLine(QStringLiteral("V_ZESTAWIENIE_FKTR_KORYGUJACYCH"), statementColumns());
    l << QStringLiteral(" AS SELECT");
    l << QStringLiteral(" FKTK.NR_F_KORYG,") << QStringLiteral(" FKT.ID_SPRZEDAWCY,")
      << QStringLiteral(" FKTK.DATA_WYST,") << QStringLiteral(" FKT.ID_KONTRAHENTA,");
    addCaseWhen(l, QStringLiteral("FKT.ID_KONTRAHENTA2 <> ''"),
                QStringLiteral("FKT.ID_KONTRAHENTA2"), QStringLiteral("FKT.ID_KONTRAHENTA"), true);
    // The PLN amounts keep the column type the statement always gave them: the result of a
    // sum, not of a cast.
    const QString asSum = QStringLiteral(" + 0,");
    l << orHeader(QStringLiteral("REJ"), net(QStringLiteral("REJ")), conv(headerNet)) + asSum;
    l << orHeader(QStringLiteral("REJ"), amount(QStringLiteral("REJ"), "KWOTA_BRUTTO"),
                  decimalAmount(conv(headerNet) + QStringLiteral(" + ")
                                + conv(QStringLiteral("FKTK.WARTOSCVAT"))))
             + asSum;
    l << orHeader(QStringLiteral("REJ"), amount(QStringLiteral("REJ"), "KWOTA_VAT"),
                  conv(QStringLiteral("FKTK.WARTOSCVAT")))
             + asSum;
    l << QStringLiteral(" FKT.ZAPLACONA,");
    l << nothingLeft + asSum;
    l << QStringLiteral(" FKTK.FORMA_PL,") << QStringLiteral(" FKT.RODZAJ,")
      << QStringLiteral(" FKTK.DATA_PL,") << QStringLiteral(" FKTK.DATA_WYST,")
      << QStringLiteral(" FKTK.WALUTA,");
    l << orHeader(QStringLiteral("REJW"), net(QStringLiteral("REJW")),
                  decimalAmount(QStringLiteral("FKTK.NETTO")))
             + QStringLiteral(",");
    l << orHeader(QStringLiteral("REJW"), amount(QStringLiteral("REJW"), "KWOTA_BRUTTO"),
                  decimalAmount(QStringLiteral("FKTK.BRUTTO")))
             + QStringLiteral(",");
    l << orHeader(QStringLiteral("REJW"), amount(QStringLiteral("REJW"), "KWOTA_VAT"),
                  decimalAmount(QStringLiteral("FKTK.WARTOSCVAT")))
             + QStringLiteral(",");
    l << nothingLeft;
    // The corrected document is looked up where the correction's kind keeps it: a sales
    // invoice, an advance invoice or an advance invoice of the older kind. Those the JPK
    // declares (F, ZAL, ZAL_KSEF) find it; a kind T correction finds none, as before.
    const char *corrected[][3] = {{"F", "FAKTURY", "RODZAJ"},
                                  {"ZAL", "INVOICE_ADVANCE", "0"},
                                  {"ZAL_KSEF", "FAKTURY_ZAL", "RODZAJ"}};
    l << QStringLiteral(" FROM FAKTURY_KORYG FKTK LEFT JOIN (");
    bool first = true;
    for (const auto &source : corrected) {
        l << QString::fromLatin1(first ? "  " : "  UNION ALL ") + QStringLiteral("SELECT '")
                 + QString::fromLatin1(source[0])
                 + QStringLiteral("' AS RODZAJ_KOR, NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                                  "ID_KONTRAHENTA2, LICZOD, KURS, ZAPLACONA, ")
                 + QString::fromLatin1(source[2]) + QStringLiteral(" AS RODZAJ FROM ")
                 + QString::fromLatin1(source[1]);
        first = false;
    }
    // A correction stored without its kind corrects a sales invoice, as it always did.
    l << QStringLiteral(" ) FKT ON FKTK.NR_FAKTURY = FKT.NR_FAKTURY AND "
                        "COALESCE(NULLIF(FKTK.RODZAJ_KOR, ''), 'F') = FKT.RODZAJ_KOR");
    l << QStringLiteral(
        " LEFT JOIN V_REJESTR_FKTR_KOR_SUMN REJ ON REJ.NR_FAKTURY = FKTK.NR_F_KORYG");
    l << QStringLiteral(
        " LEFT JOIN V_REJESTR_FKTR_KOR_SUMN_JPK REJW ON REJW.NR_FAKTURY = FKTK.NR_F_KORYG");
    l << QStringLiteral(";");
    return joined(l);
}

QString createAllSalesStatementView()
{
    struct Branch
    {
        QString source;
        const char *join;
        const char *filter;
    };
    const char *customer = " LEFT JOIN KONTRAHENCI P ON ZES.ID_KONTRAHENTA_DANE = P.IDENT";
    const char *issuer = " LEFT JOIN SPRZEDAWCY P ON ZES.ID_SPRZEDAWCY = P.IDENT";
    const char *notOwn = " WHERE ZES.RODZAJ <> 3 AND ZES.RODZAJ <> 5 AND ZES.RODZAJ <> 9";
    const char *own = " WHERE ZES.RODZAJ = 3 OR ZES.RODZAJ = 5 OR ZES.RODZAJ = 9";
    // Internal and RR invoices (types 3, 5, 9) and their corrections show the issuer.
    const auto view = [](const char *name) -> QString {
        return QString::fromLatin1(name) + QStringLiteral(" ZES");
    };
    const Branch branches[] = {
        {view("V_ZESTAWIENIE_FAKTUR_VAT"), customer, notOwn},
        {view("V_ZESTAWIENIE_FAKTUR_ZALK"), customer, ""},
        {view("V_ZESTAWIENIE_FAKTUR_VAT"), issuer, own},
        {view("V_ZESTAWIENIE_FKTR_KORYGUJACYCH"), customer, notOwn},
        {view("V_ZESTAWIENIE_FKTR_KORYGUJACYCH"), issuer, own},
        {foreignStatementRows(), customer, ""},
    };

    QStringList columns = statementColumns();
    columns.removeOne(QStringLiteral("ID_KONTRAHENTA_DANE"));
    columns << QStringLiteral("FIRMA") << QStringLiteral("NIP");

    QStringList l;
    l << createViewLine(QStringLiteral("V_ZESTAWIENIE_FAKTUR_ALL"), columns);
    bool first = true;
    for (const Branch &branch : branches) {
        l << (first ? QStringLiteral(" AS SELECT") : QStringLiteral(" SELECT"));
        first = false;
        for (int i = 0; i < 18; ++i)
            l << QStringLiteral(" ZES.") + columns.at(i) + QStringLiteral(",");
        addCaseWhen(l, QStringLiteral("P.FIRMA <> ''"), QStringLiteral("P.FIRMA"),
                    QStringLiteral("P.NAME || ' ' || P.NAZWISKO"), true);
        l << QStringLiteral(" P.NIP");
        l << QStringLiteral(" FROM ") + branch.source + QString::fromLatin1(branch.join);
        if (*branch.filter)
            l << QString::fromLatin1(branch.filter);
        l << QStringLiteral(" UNION");
    }
    l.removeLast();
    l << QStringLiteral(";");
    return joined(l);
}

QString createPurchaseStatementView()
{
    QStringList l;
    l << createViewLine(
        QStringLiteral("V_ZESTAWIENIE_FAKTUR_ZAK"),
        QStringList{
            QStringLiteral("NR_FAKTURY"), QStringLiteral("ZAMOWIENIE"), QStringLiteral("JPK_FLAG"),
            QStringLiteral("ID_SPRZEDAWCY"), QStringLiteral("DATA_WYST"), QStringLiteral("DATA_SP"),
            QStringLiteral("ID_KONTRAHENTA"), QStringLiteral("ID_KONTRAHENTA_DANE"),
            QStringLiteral("KWOTA_NETTO"), QStringLiteral("KWOTA_BRUTTO"),
            QStringLiteral("KWOTA_VAT"), QStringLiteral("ZAPLACONA"), QStringLiteral("POZOSTALO"),
            QStringLiteral("FORMA_PL"), QStringLiteral("DATA_PL"), QStringLiteral("DATA_SPRZEDAZY"),
            QStringLiteral("ZDARZENIE"), QStringLiteral("TYPE")});
    l << QStringLiteral(" AS SELECT");
    l << QStringLiteral(" FKT.NR_FAKTURY,") << QStringLiteral(" FKT.ZAMOWIENIE,")
      << QStringLiteral(" FKT.JPK_FLAG,");
    addPartyColumns(l, true);
    // Net and gross at the product's value; what is left to pay is what the header keeps.
    addPurchaseNetColumn(l);
    addCaseWhen(l, kBrutto, conv(QStringLiteral("FKT.BRUTTO")),
                conv(QStringLiteral("FKT.NETTO")) + QStringLiteral("+")
                    + conv(QStringLiteral("FKT.WARTOSCVAT")),
                false);
    l << rrFundAddedBack() + QStringLiteral(",");
    l << conv(QStringLiteral("FKT.WARTOSCVAT")) + QStringLiteral(",");
    l << QStringLiteral(" FKT.ZAPLACONA,");
    l << conv(QStringLiteral("FKT.POZOSTALO")) + QStringLiteral(",");
    l << QStringLiteral(" FKT.FORMA_PL,") << QStringLiteral(" FKT.DATA_PL,");
    addPurchaseDeclarationDate(l);
    l << QStringLiteral(" FKT.ZDARZENIE,") << QStringLiteral(" FKT.RODZAJ");
    l << QStringLiteral(" FROM ZAKUPOWE FKT");
    l << QStringLiteral(" UNION");
    l << QStringLiteral(" SELECT");
    // A purchase correction carries its change at the rate of the purchase it corrects (what
    // is left to pay at its own), with the invoice's calculation basis.
    const QString grossK = convCorrected(QStringLiteral("FKTK.NETTO")) + QStringLiteral(" + ")
                           + convCorrected(QStringLiteral("FKTK.WARTOSCVAT"));
    const QString leftK = convK(QStringLiteral("FKTK.NETTO")) + QStringLiteral(" + ")
                          + convK(QStringLiteral("FKTK.WARTOSCVAT"));
    // A correction: its change at the rate of the invoice it corrects; an RR correction's at
    // the change of the product's value, whichever table the invoice and its correction are
    // kept in.
    const auto addRrCorrectionColumns = [&](bool legacy) {
        l << QStringLiteral(" FKTK.NR_F_KORYG,") << QStringLiteral(" FKTK.ZAMOWIENIE,")
          << QStringLiteral(" FKTK.JPK_FLAG,") << QStringLiteral(" FKT.ID_SPRZEDAWCY,")
          << QStringLiteral(" FKTK.DATA_WYST,") << QStringLiteral(" FKTK.DATA_SP,")
          << QStringLiteral(" FKT.ID_KONTRAHENTA,");
        addCaseWhen(l, QStringLiteral("FKT.ID_KONTRAHENTA2 <> ''"),
                    QStringLiteral("FKT.ID_KONTRAHENTA2"), QStringLiteral("FKT.ID_KONTRAHENTA"),
                    true);
        const QString net = rrCorrectionChange(legacy, QStringLiteral("NETTO"));
        const QString vat = rrCorrectionChange(legacy, QStringLiteral("KWOTAVAT"));
        const QString vatK = convCorrected(QStringLiteral("FKTK.WARTOSCVAT"));
        l << rrOrHeader(legacy, QStringLiteral("FKT"), net,
                        headerCase(convCorrected(QStringLiteral("FKTK.BRUTTO"))
                                       + QStringLiteral(" - ") + vatK,
                                   convCorrected(QStringLiteral("FKTK.NETTO"))))
                 + QStringLiteral(",");
        l << rrOrHeader(legacy, QStringLiteral("FKT"), net + QStringLiteral(" + ") + vat,
                        headerCase(convCorrected(QStringLiteral("FKTK.BRUTTO")), grossK))
                 + QStringLiteral(",");
        l << rrOrHeader(legacy, QStringLiteral("FKT"), vat, vatK) + QStringLiteral(",");
        l << QStringLiteral(" FKT.ZAPLACONA,");
        addCaseWhen(l, kBrutto, convK(QStringLiteral("FKTK.BRUTTO")), leftK, true);
        l << QStringLiteral(" FKTK.FORMA_PL,") << QStringLiteral(" FKTK.DATA_PL,")
          << QStringLiteral(" FKTK.DATA_WYST,") << QStringLiteral(" FKT.ZDARZENIE,")
          << QStringLiteral(" FKT.RODZAJ");
    };
    addRrCorrectionColumns(false);
    l << QStringLiteral(
        " FROM FAKTURY_KORYG_RR FKTK LEFT JOIN ZAKUPOWE FKT ON FKTK.NR_FAKTURY = FKT.NR_FAKTURY");
    // The older RR invoices (types 5 and 9) are kept with the sales invoices, but the firm
    // buys with them from a farmer: they are purchases, at the product's value, and so are
    // their corrections, at their change converted at the corrected invoice's rate.
    l << QStringLiteral(" UNION");
    l << QStringLiteral(" SELECT");
    l << QStringLiteral(" FKT.NR_FAKTURY,") << QStringLiteral(" FKT.ZAMOWIENIE,")
      << QStringLiteral(" FKT.JPK_FLAG,");
    addPartyColumns(l, true);
    l << decimalAmount(headerCase(conv(QStringLiteral("FKT.BRUTTO")) + QStringLiteral("-")
                                      + conv(QStringLiteral("FKT.WARTOSCVAT")),
                                  conv(QStringLiteral("FKT.NETTO")))
                       + legacyRrFundAddedBack(true))
             + QStringLiteral(",");
    l << decimalAmount(headerCase(conv(QStringLiteral("FKT.BRUTTO")),
                                  conv(QStringLiteral("FKT.NETTO")) + QStringLiteral("+")
                                      + conv(QStringLiteral("FKT.WARTOSCVAT")))
                       + legacyRrFundAddedBack(true))
             + QStringLiteral(",");
    l << conv(QStringLiteral("FKT.WARTOSCVAT")) + QStringLiteral(",");
    l << QStringLiteral(" FKT.ZAPLACONA,");
    l << conv(QStringLiteral("FKT.POZOSTALO")) + QStringLiteral(",");
    l << QStringLiteral(" FKT.FORMA_PL,") << QStringLiteral(" FKT.DATA_PL,");
    addPurchaseDeclarationDate(l);
    l << QStringLiteral(" FKT.ZDARZENIE,") << QStringLiteral(" FKT.RODZAJ");
    // Found through the index over the kind, and a month through the index over the
    // declaration date's expression, never by reading the sales invoices.
    l << QStringLiteral(" FROM FAKTURY FKT WHERE FKT.RODZAJ = 5 OR FKT.RODZAJ = 9");
    l << QStringLiteral(" UNION");
    l << QStringLiteral(" SELECT");
    addRrCorrectionColumns(true);
    // The corrections are reached by their own date first (the reader's period is their
    // issue date, a plain column, so it lands on the index over it) and the corrected
    // invoice's kind is then read by its key: starting from the invoices would read the
    // corrections of every RR invoice ever issued. The outer join keeps that order.
    l << QStringLiteral(" FROM FAKTURY_KORYG FKTK LEFT JOIN FAKTURY FKT ON FKT.NR_FAKTURY = "
                        "FKTK.NR_FAKTURY WHERE FKT.RODZAJ = 5 OR FKT.RODZAJ = 9");
    l << QStringLiteral(";");
    return joined(l);
}

QString createPurchaseItemRateView()
{
    return createItemRateView(QStringLiteral("V_REJESTR_FAKTUR_ZAK"), QStringLiteral("POZYCJE_ZAK"),
                              QStringLiteral("NR_FAKTURY"));
}

QString createPurchaseRateSumView()
{
    return createRateSumView(QStringLiteral("V_REJESTR_FAKTUR_ZAK_S"),
                             QStringLiteral("V_REJESTR_FAKTUR_ZAK"));
}

QString createPurchaseRegisterView()
{
    QStringList l;
    l << createViewLine(QStringLiteral("V_REJESTR_FAKTUR_ZAK_SUMA"), purchaseRegisterRow());
    l << QStringLiteral(" AS");
    l << QStringLiteral(" SELECT");
    l << QStringLiteral(" VRFV.NR_FAKTURY,");
    addCaseWhen(l, QStringLiteral("FKT.ZAMOWIENIE <> ''"), QStringLiteral("FKT.ZAMOWIENIE"),
                QStringLiteral("VRFV.NR_FAKTURY"), true);
    addPartyColumns(l, false);
    // The rates' net is the lines' (the product's value), so the gross is the product's value
    // and its tax too, as the statement gives it; the header keeps the amount paid.
    addRegisterAmountColumns(l, true, rrFundAddedBack());
    l << QStringLiteral(" FROM V_REJESTR_FAKTUR_ZAK_S VRFV LEFT JOIN ZAKUPOWE FKT ON "
                        "VRFV.NR_FAKTURY = FKT.NR_FAKTURY");
    l << QStringLiteral(";");
    return joined(l);
}

QString createPurchaseCorrectionItemRateView()
{
    return createItemRateView(QStringLiteral("V_REJESTR_FKTR_ZAK_KOR"),
                              QStringLiteral("WYST_POZYCJE_KORYG_RR"),
                              QStringLiteral("NR_F_KORYG"));
}

QString createPurchaseCorrectionRateSumView()
{
    return createRateSumView(QStringLiteral("V_REJESTR_FKTR_ZAK_KOR_S"),
                             QStringLiteral("V_REJESTR_FKTR_ZAK_KOR"));
}

QString createPurchaseCorrectionRegisterView()
{
    // The state after the correction and the invoice's register row INV_ITEMS are both at the
    // rate of the purchase INV it corrects, so the row is the change at that rate, as the
    // correction's JPK row gives it; a correction whose purchase is missing keeps its own.
    auto convInvoice = [](const QString &formula) -> QString {
        return QStringLiteral(" CAST((") + formula
               + QStringLiteral(") * COALESCE(INV.KURS, FKT.KURS) AS NUMERIC(18,2)) ");
    };
    QStringList l;
    l << createViewLine(QStringLiteral("V_REJESTR_FKTR_ZAK_KOR_SUM"), purchaseRegisterRow());
    l << QStringLiteral(" AS");
    l << QStringLiteral(" SELECT");
    l << QStringLiteral(" FKT.NR_FAKTURY,");
    // A correction is shown under the supplier's number where it has one; an RR correction
    // is the firm's own document, shown under its own number.
    l << QStringLiteral(" CASE WHEN FKT.ZAMOWIENIE <> '' THEN FKT.ZAMOWIENIE WHEN ")
             + isRrInvoice(false, QStringLiteral("INV"))
             + QStringLiteral(" THEN FKT.NR_F_KORYG ELSE FKT.NR_FAKTURY END,");
    l << QStringLiteral(" INV_ITEMS.ID_SPRZEDAWCY,") << QStringLiteral(" FKT.DATA_WYST,")
      << QStringLiteral(" INV_ITEMS.IDENT_KONTRAHENTA,")
      << QStringLiteral(" INV_ITEMS.IDENT_KONTRAHENTA_DANE,");
    // The header of a correction holds its change from the state before it; the invoice's
    // register gross holds the RR fund, which the invoice's header (the amount paid) leaves
    // out, so the fund is added back. An RR correction's gross is the change of the product's
    // value and of its tax. Here FKT is the correction, INV the invoice.
    const auto rrChange = [](const char *column) -> QString {
        return rrCorrectionChange(false, QString::fromLatin1(column), QStringLiteral("INV"),
                                  QStringLiteral("FKT"));
    };
    const QString vatChange = decimalAmount(rrOrHeader(
        false, QStringLiteral("INV"), rrChange("KWOTAVAT"),
        convInvoice(QStringLiteral("FKT.WARTOSCVAT + INV.WARTOSCVAT"))
            + QStringLiteral(" - INV_ITEMS.KWOTA_VAT")));
    const QString invoiceGross
        = QStringLiteral(" - INV_ITEMS.KWOTA_BRUTTO") + rrFundAddedBack(QStringLiteral("INV"));
    l << decimalAmount(rrOrHeader(
             false, QStringLiteral("INV"),
             rrChange("NETTO") + QStringLiteral(" + ") + rrChange("KWOTAVAT"),
             headerCase(convInvoice(QStringLiteral("FKT.BRUTTO + INV.BRUTTO")) + invoiceGross,
                        convInvoice(QStringLiteral("FKT.NETTO + INV.NETTO"))
                            + QStringLiteral(" + ")
                            + convInvoice(QStringLiteral("FKT.WARTOSCVAT + INV.WARTOSCVAT"))
                            + invoiceGross)))
             + QStringLiteral(",");
    l << vatChange + QStringLiteral(",");
    // Each rate's amount is the state after (the correction's lines, VRFV) less the state
    // before: the lines of the latest correction stored before it (PV), else the invoice's
    // register row.
    const auto change = [](const std::function<QString(const QString &)> &amount,
                           const QString &column) -> QString {
        return amount(QStringLiteral("VRFV")) + QStringLiteral(" - CASE WHEN PK.NR_F_KORYG IS "
                                                               "NULL THEN INV_ITEMS.")
               + column + QStringLiteral(" ELSE ") + amount(QStringLiteral("PV"))
               + QStringLiteral(" END");
    };
    const int rates[] = {23, 8, 5};
    for (int rate : rates) {
        const QString r = QString::number(rate);
        const QString share
            = QStringLiteral(" * ") + r + QStringLiteral("/") + QString::number(100 + rate);
        l << change(
                 [&](const QString &state) -> QString {
                     return QStringLiteral("(") + headerCase(
                                convInvoice(state + QStringLiteral(".KWOTA_BRUTTO_STAWKA_") + r)
                                    + QStringLiteral(" - ")
                                    + convInvoice(decimalAmount(
                                        state + QStringLiteral(".KWOTA_BRUTTO_STAWKA_") + r
                                        + share)),
                                convInvoice(state + QStringLiteral(".KWOTA_NETTO_STAWKA_") + r))
                            + QStringLiteral(")");
                 },
                 QStringLiteral("KWOTA_NETTO_STAWKA_") + r)
                 + QStringLiteral(",");
    }
    for (const char *column : {"KWOTA_NETTO_STAWKA_0", "KWOTA_NETTO_ZWOLNIENIE",
                               "KWOTA_NETTO_NIEDOTYCZY", "KWOTA_NETTO_STAWKA_X"}) {
        const QString c = QString::fromLatin1(column);
        l << decimalAmount(change(
                 [&](const QString &state) -> QString {
                     return convInvoice(state + QStringLiteral(".") + c);
                 },
                 c))
                 + QStringLiteral(",");
    }
    for (int rate : rates) {
        const QString r = QString::number(rate);
        l << change(
                 [&](const QString &state) -> QString {
                     return QStringLiteral("(")
                            + headerCase(convInvoice(decimalAmount(
                                             state + QStringLiteral(".KWOTA_BRUTTO_STAWKA_") + r
                                             + QStringLiteral(" * ") + r + QStringLiteral("/")
                                             + QString::number(100 + rate))),
                                         convInvoice(decimalAmount(
                                             state + QStringLiteral(".KWOTA_NETTO_STAWKA_") + r
                                             + QStringLiteral(" * ") + r
                                             + QStringLiteral("/100"))))
                            + QStringLiteral(")");
                 },
                 QStringLiteral("KWOTA_VAT_STAWKA_") + r)
                 + QStringLiteral(",");
    }
    // The one amount that is not converted: for a correction in a foreign currency it
    // subtracts the invoice's PLN amount from an amount in the correction's currency.
    l << QStringLiteral(" ")
             + change(
                 [](const QString &state) -> QString {
                     return decimalAmount(state + QStringLiteral(".KWOTA_VAT_STAWKA_X"));
                 },
                 QStringLiteral("KWOTA_VAT_STAWKA_X"));
    l << QStringLiteral(" FROM V_REJESTR_FKTR_ZAK_KOR_S VRFV LEFT JOIN FAKTURY_KORYG_RR FKT ON "
                        "FKT.NR_F_KORYG = VRFV.NR_FAKTURY");
    l << QStringLiteral(" LEFT JOIN ZAKUPOWE INV ON INV.NR_FAKTURY = FKT.NR_FAKTURY");
    l << QStringLiteral(
        " LEFT JOIN V_REJESTR_FAKTUR_ZAK_SUMA INV_ITEMS ON INV.NR_FAKTURY = INV_ITEMS.IDENT");
    l << QStringLiteral(" LEFT JOIN FAKTURY_KORYG_RR PK ON PK.NR_F_KORYG = ")
             + previousPurchaseCorrection(QStringLiteral("FKT"));
    l << QStringLiteral(
        " LEFT JOIN V_REJESTR_FKTR_ZAK_KOR_S PV ON PV.NR_FAKTURY = PK.NR_F_KORYG");
    l << QStringLiteral(";");
    return joined(l);
}

QString createAllPurchaseRegisterView()
{
    QStringList l;
    l << createViewLine(QStringLiteral("V_REJESTR_FAKTUR_ZAK_ALL"), purchaseRegisterRow());
    l << QStringLiteral(" AS");
    l << QStringLiteral(" SELECT * FROM V_REJESTR_FAKTUR_ZAK_SUMA");
    l << QStringLiteral(" UNION");
    l << QStringLiteral(" SELECT * FROM V_REJESTR_FKTR_ZAK_KOR_SUM");
    // The older RR invoices (types 5 and 9) and their corrections are kept with the sales
    // invoices, whose register splits them by rate from their lines, the corrections as their
    // change at the corrected invoice's rate; but the firm buys with them from a farmer, so
    // they are purchases. Their gross is the product's value and its tax: the header of a
    // type 9 holds the amount paid, less the fund withheld, which lowers neither. Only their
    // own rows are read, reached by their kind: a purchase read costs what the purchases cost.
    const QStringList nets{
        QStringLiteral("KWOTA_NETTO_STAWKA_23"),  QStringLiteral("KWOTA_NETTO_STAWKA_8"),
        QStringLiteral("KWOTA_NETTO_STAWKA_5"),   QStringLiteral("KWOTA_NETTO_STAWKA_0"),
        QStringLiteral("KWOTA_NETTO_ZWOLNIENIE"), QStringLiteral("KWOTA_NETTO_NIEDOTYCZY"),
        QStringLiteral("KWOTA_NETTO_STAWKA_X"),   QStringLiteral("KWOTA_VAT")};
    QStringList gross;
    for (const QString &column : nets)
        gross << QStringLiteral("COALESCE(RR.") + column + QStringLiteral(", 0)");
    l << QStringLiteral(" UNION");
    l << QStringLiteral(" SELECT RR.NR_FAKTURY, RR.NR_FAKTURY, RR.ID_SPRZEDAWCY, RR.DATA_WYST,"
                        " RR.IDENT_KONTRAHENTA, RR.IDENT_KONTRAHENTA_DANE,");
    l << QStringLiteral(" CAST(") + gross.join(QStringLiteral(" + "))
             + QStringLiteral(" AS NUMERIC(18,2)),");
    QStringList amounts = ViewColumns::registerAmounts().mid(1);
    for (QString &column : amounts)
        column.prepend(QStringLiteral("RR."));
    l << QStringLiteral(" ") + amounts.join(QStringLiteral(", "));
    l << QStringLiteral(" FROM (") + olderRrRegisterRows() + QStringLiteral(") RR (")
             + ViewColumns::registerRow().join(QStringLiteral(", ")) + QStringLiteral(")");
    l << QStringLiteral(";");
    return joined(l);
}

QString createPkpirView()
{
    enum class Number { Document, Ledger, Order, Correction, CorrectionOrder };
    enum class Net { Document, Stored, Correction, Register };
    struct Branch
    {
        Number number;
        Net net;
        const char *source;
        // The corrections of RR invoices among them are booked at the change of the
        // product's value: none, those of ZAKUPOWE, those of FAKTURY (the older kinds).
        enum class Rr { None, Purchase, Legacy } rr = Rr::None;
    };
    // For a correction FKT is the corrected document: the correction is booked with its
    // issuer, counterparty, event and column, but at its own date, in its own month (PIT act
    // art. 14 ust. 1m and 22 ust. 7d).
    const Branch branches[] = {
        {Number::Document, Net::Document, " FROM FAKTURY FKT"},
        {Number::Ledger, Net::Stored, " FROM KSIEGA FKT"},
        {Number::Order, Net::Document, " FROM ZAKUPOWE FKT"},
        {Number::Correction, Net::Correction,
         " FROM FAKTURY_KORYG FKTK LEFT JOIN FAKTURY FKT ON FKTK.NR_FAKTURY = FKT.NR_FAKTURY"
         " WHERE FKTK.RODZAJ_KOR = 'F'",
         Branch::Rr::Legacy},
        {Number::Correction, Net::Correction,
         " FROM FAKTURY_KORYG FKTK LEFT JOIN FAKTURY_ZAL FKT ON FKTK.NR_FAKTURY = FKT.NR_FAKTURY"
         " WHERE (FKTK.RODZAJ_KOR = 'T' OR FKTK.RODZAJ_KOR = 'ZAL_KSEF') AND FKT.KONCOWA = 1"},
        {Number::CorrectionOrder, Net::Correction,
         " FROM FAKTURY_KORYG_RR FKTK LEFT JOIN ZAKUPOWE FKT ON FKTK.NR_FAKTURY = FKT.NR_FAKTURY",
         Branch::Rr::Purchase},
        {Number::Document, Net::Document, " FROM FAKTURY_ZAL FKT WHERE FKT.KONCOWA = 1"},
        {Number::Document, Net::Document, " FROM INVOICE_ADVANCE FKT WHERE FKT.KONCOWA = 1"},
        {Number::Correction, Net::Correction,
         " FROM FAKTURY_KORYG FKTK LEFT JOIN INVOICE_ADVANCE FKT ON FKTK.NR_FAKTURY = "
         "FKT.NR_FAKTURY"
         " WHERE FKTK.RODZAJ_KOR = 'ZAL' AND FKT.KONCOWA = 1"},
        // Foreign-language and export invoices are sales like the others, booked at the net of
        // their register rows (REJ), converted at the invoice's rate as declared.
        {Number::Document, Net::Register,
         " FROM FAKTURY_ZAGR FKT LEFT JOIN V_REJESTR_FAKTUR_ZAGR_SUMA REJ ON REJ.NR_FAKTURY = "
         "FKT.NR_FAKTURY"},
        {Number::Document, Net::Register,
         " FROM FAKTURY_EXPO FKT LEFT JOIN V_REJESTR_FAKTUR_EXP_SUMA REJ ON REJ.NR_FAKTURY = "
         "FKT.NR_FAKTURY"},
    };

    QStringList l;
    l << createViewLine(
        QStringLiteral("V_PKPIR"),
        QStringList{QStringLiteral("NR_FAKTURY"), QStringLiteral("NR_KSIEGA"),
                    QStringLiteral("IDENT_SPRZEDAWCY"), QStringLiteral("DATA_WYSTAWIENIA"),
                    QStringLiteral("IDENT_KONTRAHENTA"), QStringLiteral("IDENT_KONTRAHENTA_DANE"),
                    QStringLiteral("KWOTA_NETTO"), QStringLiteral("ZDARZENIE"),
                    QStringLiteral("KOL")});
    l << QStringLiteral(" AS");
    bool first = true;
    for (const Branch &branch : branches) {
        if (!first)
            l << QStringLiteral(" UNION");
        first = false;
        l << QStringLiteral(" SELECT");
        switch (branch.number) {
        case Number::Document:
            l << QStringLiteral(" FKT.NR_FAKTURY,") << QStringLiteral(" '',");
            break;
        case Number::Ledger:
            l << QStringLiteral(" FKT.NR_DOKUMENTU,") << QStringLiteral(" FKT.NR_KSIEGA,");
            break;
        case Number::Order:
            addCaseWhen(l, QStringLiteral("FKT.ZAMOWIENIE <> ''"), QStringLiteral("FKT.ZAMOWIENIE"),
                        QStringLiteral("FKT.NR_FAKTURY"), true);
            l << QStringLiteral(" '',");
            break;
        case Number::Correction:
            l << QStringLiteral(" FKTK.NR_F_KORYG,") << QStringLiteral(" '',");
            break;
        case Number::CorrectionOrder:
            addCaseWhen(l, QStringLiteral("FKTK.ZAMOWIENIE <> ''"),
                        QStringLiteral("FKTK.ZAMOWIENIE"), QStringLiteral("FKTK.NR_F_KORYG"), true);
            l << QStringLiteral(" '',");
            break;
        }
        if (branch.net == Net::Correction) {
            l << QStringLiteral(" FKT.ID_SPRZEDAWCY,") << QStringLiteral(" FKTK.DATA_WYST,")
              << QStringLiteral(" FKT.ID_KONTRAHENTA,");
            addCaseWhen(l, QStringLiteral("FKT.ID_KONTRAHENTA2 <> ''"),
                        QStringLiteral("FKT.ID_KONTRAHENTA2"), QStringLiteral("FKT.ID_KONTRAHENTA"),
                        true);
        } else {
            addPartyColumns(l, false);
        }
        switch (branch.net) {
        case Net::Document:
            if (branch.number == Number::Order) {
                // A purchase is booked at its cost, an RR invoice's fund included.
                addPurchaseNetColumn(l);
                break;
            }
            if (QString::fromLatin1(branch.source) == QLatin1String(" FROM FAKTURY FKT")) {
                // An RR invoice kept with the sales invoices is booked at the product's value.
                l << decimalAmount(headerCase(conv(QStringLiteral("FKT.BRUTTO"))
                                                  + QStringLiteral(" - ")
                                                  + conv(QStringLiteral("FKT.WARTOSCVAT")),
                                              conv(QStringLiteral("FKT.NETTO")))
                                   + legacyRrFundAddedBack(true))
                         + QStringLiteral(",");
                break;
            }
            addCaseWhen(l, kBrutto,
                        conv(QStringLiteral("FKT.BRUTTO")) + QStringLiteral(" - ")
                            + conv(QStringLiteral("FKT.WARTOSCVAT")),
                        conv(QStringLiteral("FKT.NETTO")), true);
            break;
        case Net::Register:
            // A document stored without lines has no register row: its header's net.
            addCaseWhen(l, QStringLiteral("REJ.NR_FAKTURY IS NULL"),
                        QStringLiteral("(CASE WHEN ") + kBrutto + QStringLiteral(" THEN ")
                            + conv(QStringLiteral("FKT.BRUTTO")) + QStringLiteral(" - ")
                            + conv(QStringLiteral("FKT.WARTOSCVAT")) + QStringLiteral(" ELSE ")
                            + conv(QStringLiteral("FKT.NETTO")) + QStringLiteral(" END)"),
                        decimalAmount(registerNet(QStringLiteral("REJ"))), true);
            break;
        case Net::Stored:
            l << QStringLiteral(" FKT.KWOTA,");
            break;
        case Net::Correction:
            if (branch.rr == Branch::Rr::None) {
                correctionNetCase(l, QStringLiteral("FKTK"));
                break;
            }
            {
                const bool legacy = branch.rr == Branch::Rr::Legacy;
                l << rrOrHeader(legacy, QStringLiteral("FKT"),
                                rrCorrectionChange(legacy, QStringLiteral("NETTO")),
                                QStringLiteral("CASE WHEN FKTK.LICZOD = 'brutto' THEN ")
                                    + convCorrected(QStringLiteral("FKTK.BRUTTO"))
                                    + QStringLiteral(" - ")
                                    + convCorrected(QStringLiteral("FKTK.WARTOSCVAT"))
                                    + QStringLiteral(" ELSE ")
                                    + convCorrected(QStringLiteral("FKTK.NETTO"))
                                    + QStringLiteral(" END"))
                         + QStringLiteral(",");
            }
            break;
        }
        if (branch.net == Net::Register) {
            // These invoices carry no event nor column of their own: the sales invoices' first
            // event, in the column of sales of goods and services. The text is written in
            // hexadecimal UTF-8, so the view's own text stays in ASCII.
            l << QStringLiteral(" CAST(_UTF8 X'")
                     + QString::fromLatin1(
                         QStringLiteral("Sprzedaż wyrobów, usług i towarów").toUtf8().toHex())
                     + QStringLiteral("' AS VARCHAR(50)),")
              << QStringLiteral(" '07'");
        } else {
            l << QStringLiteral(" FKT.ZDARZENIE,") << QStringLiteral(" FKT.KOL");
        }
        l << QString::fromLatin1(branch.source);
    }
    l << QStringLiteral(";");
    return joined(l);
}

} // namespace ViewSql
