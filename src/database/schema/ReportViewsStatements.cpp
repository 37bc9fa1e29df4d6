#include "ReportViews.h"

#include "AmountOwed.h"
#include "ReportViewsPurchases.h"
#include "ViewBuilders.h"

// The sales statements (one row per document with its totals in PLN and in the document
// currency) and the ledger view; the purchase side's views are in ReportViewsPurchases.cpp.

namespace {

using ViewSql::convCorrected;
using ViewSql::headerCase;
using ViewSql::legacyRrFundAddedBack;

QString joined(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
}

QString conv(const QString &formula)
{
    return convertedAmount(formula, true);
}

const QString kBrutto = QStringLiteral("FKT.LICZOD = 'brutto'");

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
                l << rrOrHeader(
                         legacy, QStringLiteral("FKT"),
                         rrCorrectionChange(legacy, QStringLiteral("NETTO")),
                         QStringLiteral("CASE WHEN FKTK.LICZOD = 'brutto' THEN ")
                             + convCorrected(QStringLiteral("FKTK.BRUTTO")) + QStringLiteral(" - ")
                             + convCorrected(QStringLiteral("FKTK.WARTOSCVAT"))
                             + QStringLiteral(" ELSE ")
                             + convCorrected(QStringLiteral("FKTK.NETTO")) + QStringLiteral(" END"))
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
