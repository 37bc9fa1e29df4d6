#include "ReportViewsPurchases.h"

#include "CorrectionChain.h"
#include "OlderRrCorrectionMark.h"
#include "OlderRrCorrectionsInPlace.h"
#include "ReportViews.h"
#include "ViewBuilders.h"

#include <functional>

// The purchase side's views: the purchase statement, the purchase registers and the amount
// formulas they share with the ledger. The older RR invoices (types 5 and 9) and their
// corrections are kept with the sales invoices, but the firm buys with them from a farmer:
// the register and the statement list them among the purchases, both reaching them the ways
// olderRrInvoiceBranches and olderRrCorrections build.

namespace {

using ViewSql::convCorrected;
using ViewSql::headerCase;
using ViewSql::legacyRrFundAddedBack;
using ViewSql::rrCorrectionChange;
using ViewSql::rrFundAddedBack;
using ViewSql::rrOrHeader;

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

using OlderRrCorrectionMark::isOlderRrKind;

// A scalar subquery: the number of the purchase correction (FAKTURY_KORYG_RR) whose state
// after is the state before the one of alias, NULL for the first correction of its invoice.
// The documents find it the same way, so what is printed and what is declared cannot part.
QString previousPurchaseCorrection(const QString &alias)
{
    return CorrectionChain::previousCorrectionNumber(
        alias, QString::fromLatin1(CorrectionChain::RrPurchaseCorrections));
}

// The RR invoices FKT whose corrections change the product's value: of the purchases
// (ZAKUPOWE, types 32 and 33) or, legacy, the older kinds kept with the sales invoices
// (FAKTURY, types 5 and 9).
QString isRrInvoice(bool legacy, const QString &alias = QStringLiteral("FKT"))
{
    if (legacy)
        return isOlderRrKind(alias + QLatin1Char('.'));
    const QString kind = alias + QStringLiteral(".RODZAJ = ");
    return QStringLiteral("(") + kind + QStringLiteral("32 OR ") + kind + QStringLiteral("33)");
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

// ---- the ways to the older RR rows kept with the sales ----

// Where a branch of older RR rows reads them from.
struct OlderRrSource
{
    // The FROM source with its aliases, and the condition that keeps the older RR rows.
    QString from;
    QString filter;
};

// The invoices of the kind, as invoice. A reader's period lands on an index that holds the RR
// invoices' dates only, every other invoice's being NULL (olderRrIssueDate for the register,
// olderRrDeclarationDate for the statement): the kind is read past its own index ("+ 0"), so
// that the server does not add every invoice of the kind ever issued to the month's.
OlderRrSource olderRrInvoices(int kind, const QString &invoice)
{
    return {QStringLiteral("FAKTURY ") + invoice,
            invoice + QStringLiteral(".RODZAJ + 0 = ") + QString::number(kind)};
}

// The branches of the older RR invoices, one per kind, each built by branch from the source
// of its kind, joined by UNION.
QStringList olderRrInvoiceBranches(const QString &invoice,
                                   const std::function<QStringList(const OlderRrSource &)> &branch)
{
    QStringList l;
    for (const int kind : OlderRrCorrectionMark::Kinds) {
        if (!l.isEmpty())
            l << QStringLiteral(" UNION");
        l << branch(olderRrInvoices(kind, invoice));
    }
    return l;
}

// The corrections (corrections, a table or a derived table of FAKTURY_KORYG, as correction)
// of the older RR invoices (as invoice). A reader's period lands on the corrections' own dates
// through the index over their mark (OlderRrCorrectionMark::periodDate), which leaves the
// sales corrections out; the corrected invoice is then read by its number. Reached from the
// invoices instead, every RR invoice ever issued would be read to find a month's corrections.
// The outer join keeps that order, whatever the statistics say.
OlderRrSource olderRrCorrections(const QString &corrections, const QString &correction,
                                 const QString &invoice)
{
    return {corrections + QLatin1Char(' ') + correction + QStringLiteral(" LEFT JOIN FAKTURY ")
                + invoice + QStringLiteral(" ON ") + invoice + QStringLiteral(".NR_FAKTURY = ")
                + correction + QStringLiteral(".NR_FAKTURY"),
            isOlderRrKind(invoice + QLatin1Char('.'))};
}

// The sales register's rows (in PLN) of the older RR invoices and of their corrections: a
// select of their branches, without a view line.
QString olderRrRegisterRows()
{
    // The register sums a document's lines grouped with its period columns; a reader's period
    // reaches an index over an expression only through a plain column, so the issue date over
    // the RR rows alone is a column of a derived table of their own.
    QStringList l = olderRrInvoiceBranches(QStringLiteral("RRH"), [](const OlderRrSource &source) {
        return ViewSql::olderRrInvoiceRegisterSelect(
            QStringLiteral("(SELECT RRH.RDB$DB_KEY AS HEADER_KEY, RRH.NR_FAKTURY, ")
                + ViewSql::olderRrIssueDate(QStringLiteral("RRH."))
                + QStringLiteral(" AS DATA_WYST, RRH.DATA_SP, RRH.ID_SPRZEDAWCY FROM ")
                + source.from + QStringLiteral(" WHERE ") + source.filter + QStringLiteral(") H"),
            QStringLiteral("H.HEADER_KEY"));
    });
    l << QStringLiteral(" UNION");
    const OlderRrSource corrections = olderRrCorrections(
        QStringLiteral("(SELECT RRK.RDB$DB_KEY AS HEADER_KEY, RRK.NR_F_KORYG, RRK.NR_FAKTURY, ")
            + OlderRrCorrectionMark::periodDate(QStringLiteral("RRK."))
            + QStringLiteral(" AS DATA_WYST FROM FAKTURY_KORYG RRK)"),
        QStringLiteral("H"), QStringLiteral("RRI"));
    l << ViewSql::olderRrCorrectionRegisterSelect(corrections.filter, corrections.from,
                                                  QStringLiteral("H.HEADER_KEY"),
                                                  QStringLiteral("RRI.ID_SPRZEDAWCY"));
    return joined(l);
}

} // namespace

namespace ViewSql {

// CASE WHEN FKT is computed from gross prices THEN fromGross ELSE fromNet END.
QString headerCase(const QString &fromGross, const QString &fromNet)
{
    return QStringLiteral("CASE WHEN ") + kBrutto + QStringLiteral(" THEN ") + fromGross
           + QStringLiteral(" ELSE ") + fromNet + QStringLiteral(" END");
}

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
QString rrFundAddedBack(const QString &alias)
{
    return QStringLiteral(" + IIF(") + alias
           + QStringLiteral(".RODZAJ = 33, COALESCE((SELECT CAST(ROUND(ROUND(SUM(RRP.NETTO) * ")
           + alias
           + QStringLiteral(".KURS, 0) * 0.001, 0) AS NUMERIC(18,2)) FROM POZYCJE_ZAK RRP WHERE "
                            "RRP.NR_FAKTURY = ")
           + alias + QStringLiteral(".NR_FAKTURY), 0), 0)");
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
QString rrCorrectionChange(bool legacy, const QString &column, const QString &invoice,
                           const QString &correction)
{
    const QString inv = invoice + QLatin1Char('.');
    const QString corr = correction + QLatin1Char('.');
    auto sum
        = [&column](const QString &items, const QString &key, const QString &number) -> QString {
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
    const QString after
        = sum(correctionItems, QStringLiteral("NR_F_KORYG"), corr + QStringLiteral("NR_F_KORYG"));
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

QString olderRrIssueDate(const QString &prefix)
{
    return QStringLiteral("IIF(") + isOlderRrKind(prefix) + QStringLiteral(", ") + prefix
           + QStringLiteral("DATA_WYST, NULL)");
}

QString olderRrDeclarationDate(const QString &prefix)
{
    return QStringLiteral("IIF(") + isOlderRrKind(prefix) + QStringLiteral(", ")
           + purchaseDeclarationDate(prefix) + QStringLiteral(", NULL)");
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
    const auto addRrCorrectionColumns = [&](QStringList &out, bool legacy, const QString &date) {
        out << QStringLiteral(" FKTK.NR_F_KORYG,") << QStringLiteral(" FKTK.ZAMOWIENIE,")
            << QStringLiteral(" FKTK.JPK_FLAG,") << QStringLiteral(" FKT.ID_SPRZEDAWCY,")
            << QStringLiteral(" ") + date + QStringLiteral(",") << QStringLiteral(" FKTK.DATA_SP,")
            << QStringLiteral(" FKT.ID_KONTRAHENTA,");
        addCaseWhen(out, QStringLiteral("FKT.ID_KONTRAHENTA2 <> ''"),
                    QStringLiteral("FKT.ID_KONTRAHENTA2"), QStringLiteral("FKT.ID_KONTRAHENTA"),
                    true);
        const QString net = rrCorrectionChange(legacy, QStringLiteral("NETTO"));
        const QString vat = rrCorrectionChange(legacy, QStringLiteral("KWOTAVAT"));
        const QString vatK = convCorrected(QStringLiteral("FKTK.WARTOSCVAT"));
        out << rrOrHeader(legacy, QStringLiteral("FKT"), net,
                          headerCase(convCorrected(QStringLiteral("FKTK.BRUTTO"))
                                         + QStringLiteral(" - ") + vatK,
                                     convCorrected(QStringLiteral("FKTK.NETTO"))))
                   + QStringLiteral(",");
        out << rrOrHeader(legacy, QStringLiteral("FKT"), net + QStringLiteral(" + ") + vat,
                          headerCase(convCorrected(QStringLiteral("FKTK.BRUTTO")), grossK))
                   + QStringLiteral(",");
        out << rrOrHeader(legacy, QStringLiteral("FKT"), vat, vatK) + QStringLiteral(",");
        out << QStringLiteral(" FKT.ZAPLACONA,");
        addCaseWhen(out, kBrutto, convK(QStringLiteral("FKTK.BRUTTO")), leftK, true);
        out << QStringLiteral(" FKTK.FORMA_PL,") << QStringLiteral(" FKTK.DATA_PL,")
            << QStringLiteral(" ") + date + QStringLiteral(",") << QStringLiteral(" FKT.ZDARZENIE,")
            << QStringLiteral(" FKT.RODZAJ");
    };
    addRrCorrectionColumns(l, false, QStringLiteral("FKTK.DATA_WYST"));
    l << QStringLiteral(
        " FROM FAKTURY_KORYG_RR FKTK LEFT JOIN ZAKUPOWE FKT ON FKTK.NR_FAKTURY = FKT.NR_FAKTURY");
    // The older RR invoices (types 5 and 9) are kept with the sales invoices, but the firm
    // buys with them from a farmer: they are purchases, at the product's value, and so are
    // their corrections, at their change converted at the corrected invoice's rate. A month
    // of the invoices is read through the index over their declaration date, which holds
    // theirs only.
    l << QStringLiteral(" UNION");
    l << olderRrInvoiceBranches(QStringLiteral("FKT"), [](const OlderRrSource &source) {
        QStringList b;
        b << QStringLiteral(" SELECT");
        b << QStringLiteral(" FKT.NR_FAKTURY,") << QStringLiteral(" FKT.ZAMOWIENIE,")
          << QStringLiteral(" FKT.JPK_FLAG,");
        addPartyColumns(b, true);
        b << decimalAmount(headerCase(conv(QStringLiteral("FKT.BRUTTO")) + QStringLiteral("-")
                                          + conv(QStringLiteral("FKT.WARTOSCVAT")),
                                      conv(QStringLiteral("FKT.NETTO")))
                           + legacyRrFundAddedBack(true))
                 + QStringLiteral(",");
        b << decimalAmount(headerCase(conv(QStringLiteral("FKT.BRUTTO")),
                                      conv(QStringLiteral("FKT.NETTO")) + QStringLiteral("+")
                                          + conv(QStringLiteral("FKT.WARTOSCVAT")))
                           + legacyRrFundAddedBack(true))
                 + QStringLiteral(",");
        b << conv(QStringLiteral("FKT.WARTOSCVAT")) + QStringLiteral(",");
        b << QStringLiteral(" FKT.ZAPLACONA,");
        b << conv(QStringLiteral("FKT.POZOSTALO")) + QStringLiteral(",");
        b << QStringLiteral(" FKT.FORMA_PL,") << QStringLiteral(" FKT.DATA_PL,");
        b << QStringLiteral(" ") + ViewSql::olderRrDeclarationDate(QStringLiteral("FKT."))
                 + QStringLiteral(",");
        b << QStringLiteral(" FKT.ZDARZENIE,") << QStringLiteral(" FKT.RODZAJ");
        b << QStringLiteral(" FROM ") + source.from + QStringLiteral(" WHERE ") + source.filter;
        return b;
    });
    l << QStringLiteral(" UNION");
    // Their corrections, a month of them read by their own dates (the same dates, NULL for a
    // correction marked as none of theirs).
    const OlderRrSource corrections = olderRrCorrections(
        QStringLiteral("FAKTURY_KORYG"), QStringLiteral("FKTK"), QStringLiteral("FKT"));
    l << QStringLiteral(" SELECT");
    addRrCorrectionColumns(l, true, OlderRrCorrectionMark::periodDate(QStringLiteral("FKTK.")));
    l << QStringLiteral(" FROM ") + corrections.from + QStringLiteral(" WHERE ")
             + corrections.filter;
    // And those an earlier build left among the RR purchase corrections under a number the
    // sales corrections hold, read where they are.
    l << QStringLiteral(" UNION");
    l << OlderRrCorrectionsInPlace::statementSelect();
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
    const QString vatChange
        = decimalAmount(rrOrHeader(false, QStringLiteral("INV"), rrChange("KWOTAVAT"),
                                   convInvoice(QStringLiteral("FKT.WARTOSCVAT + INV.WARTOSCVAT"))
                                       + QStringLiteral(" - INV_ITEMS.KWOTA_VAT")));
    const QString invoiceGross
        = QStringLiteral(" - INV_ITEMS.KWOTA_BRUTTO") + rrFundAddedBack(QStringLiteral("INV"));
    l << decimalAmount(rrOrHeader(
             false, QStringLiteral("INV"),
             rrChange("NETTO") + QStringLiteral(" + ") + rrChange("KWOTAVAT"),
             headerCase(convInvoice(QStringLiteral("FKT.BRUTTO + INV.BRUTTO")) + invoiceGross,
                        convInvoice(QStringLiteral("FKT.NETTO + INV.NETTO")) + QStringLiteral(" + ")
                            + convInvoice(QStringLiteral("FKT.WARTOSCVAT + INV.WARTOSCVAT"))
                            + invoiceGross)))
             + QStringLiteral(",");
    l << vatChange + QStringLiteral(",");
    // Each rate's amount is the state after (the correction's lines, VRFV) less the state
    // before: the lines of the latest correction stored before it (PV), else the invoice's
    // register row.
    const auto change = [](const std::function<QString(const QString &)> &amount,
                           const QString &column) -> QString {
        return amount(QStringLiteral("VRFV"))
               + QStringLiteral(" - CASE WHEN PK.NR_F_KORYG IS "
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
                     return QStringLiteral("(")
                            + headerCase(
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
                                             + QStringLiteral(" * ") + r + QStringLiteral("/100"))))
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
    l << QStringLiteral(" LEFT JOIN V_REJESTR_FKTR_ZAK_KOR_S PV ON PV.NR_FAKTURY = PK.NR_F_KORYG");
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
    l << QStringLiteral(" UNION");
    l << OlderRrCorrectionsInPlace::registerSelect();
    l << QStringLiteral(";");
    return joined(l);
}

} // namespace ViewSql
