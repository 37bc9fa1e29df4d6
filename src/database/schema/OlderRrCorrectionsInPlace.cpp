#include "OlderRrCorrectionsInPlace.h"

#include "CorrectionChain.h"
#include "OlderRrCorrectionMark.h"
#include "ReportViewsPurchases.h"

#include <QStringList>

namespace OlderRrCorrectionsInPlace {

namespace {

using CorrectionChain::earlierCondition;
using CorrectionChain::valueCorrectionCondition;

// A scalar subquery: the number of the latest value correction of table (alias PV_) before
// the FAKTURY_KORYG_RR row K of the same invoice that the extra condition keeps.
QString latestBefore(const QString &table, const QString &extra)
{
    return QStringLiteral("(SELECT FIRST 1 PV_.NR_F_KORYG FROM ") + table
           + QStringLiteral(" PV_ WHERE PV_.NR_FAKTURY = K.NR_FAKTURY AND ") + extra
           + QStringLiteral(" AND ") + valueCorrectionCondition(QStringLiteral("PV_"))
           + QStringLiteral(" AND ")
           + earlierCondition(QStringLiteral("PV_.DATA_WYST + 0"), QStringLiteral("PV_.NR_F_KORYG"),
                              QStringLiteral("K.DATA_WYST"), QStringLiteral("K.NR_F_KORYG"))
           + QStringLiteral(" ORDER BY PV_.DATA_WYST DESC, CHAR_LENGTH(TRIM(PV_.NR_F_KORYG)) "
                            "DESC, TRIM(PV_.NR_F_KORYG) DESC)");
}

// The corrections kept in place as the derived table KR: the header's columns, the corrected
// invoice's, the rate the change is converted at (the invoice's, as for every RR correction),
// and where the state before is read (BEFORE_FROM: 1 a correction kept here, PREV_R; 2 one
// among the sales corrections, PREV_K; 3 the invoice's lines).
QString source()
{
    const QString keptHere = condition(QStringLiteral("PV_"), QString());
    const QString previousKept = latestBefore(QStringLiteral("FAKTURY_KORYG_RR"), keptHere);
    // Those moved to the sales corrections are of the kind 'F', as every correction made
    // there of an invoice of FAKTURY.
    const QString previousMoved
        = latestBefore(QStringLiteral("FAKTURY_KORYG"), QStringLiteral("PV_.RODZAJ_KOR = 'F'"));
    const QString inner
        = QStringLiteral(
              "(SELECT K.NR_F_KORYG, K.NR_FAKTURY, K.ZAMOWIENIE, K.JPK_FLAG, K.DATA_WYST, "
              "K.DATA_SP, K.DATA_PL, K.FORMA_PL, K.NETTO, K.WARTOSCVAT, K.BRUTTO, "
              "COALESCE(F.KURS, K.KURS) AS RATE, K.KURS AS OWN_RATE, F.LICZOD, "
              "F.ID_SPRZEDAWCY, F.ID_KONTRAHENTA, F.ID_KONTRAHENTA2, F.ZAPLACONA, F.ZDARZENIE, "
              "F.RODZAJ, PK.NR_F_KORYG AS PREV_K, PK.DATA_WYST AS PREV_K_DATE, PR.NR_F_KORYG AS "
              "PREV_R, PR.DATA_WYST AS PREV_R_DATE FROM FAKTURY_KORYG_RR K JOIN FAKTURY F ON "
              "F.NR_FAKTURY = K.NR_FAKTURY LEFT JOIN FAKTURY_KORYG PK ON PK.NR_F_KORYG = ")
          + previousMoved
          + QStringLiteral(" LEFT JOIN FAKTURY_KORYG_RR PR ON PR.NR_F_KORYG = ") + previousKept
          + QStringLiteral(" WHERE ") + condition(QStringLiteral("K"), QStringLiteral("F"))
          + QStringLiteral(") H");
    return QStringLiteral("(SELECT H.*, CASE WHEN H.PREV_R IS NOT NULL AND (H.PREV_K IS NULL OR ")
           + earlierCondition(QStringLiteral("H.PREV_K_DATE"), QStringLiteral("H.PREV_K"),
                              QStringLiteral("H.PREV_R_DATE"), QStringLiteral("H.PREV_R"))
           + QStringLiteral(") THEN 1 WHEN H.PREV_K IS NOT NULL THEN 2 ELSE 3 END AS "
                            "BEFORE_FROM FROM ")
           + inner + QStringLiteral(") KR");
}

QString sum(const QString &amount, const QString &lines, const QString &key,
            const QString &number)
{
    return QStringLiteral("(SELECT SUM(") + amount + QStringLiteral(") FROM ") + lines
           + QStringLiteral(" P WHERE P.") + key + QStringLiteral(" = ") + number
           + QStringLiteral(")");
}

// The change of amount (an expression over the line P) from the state before KR to its own
// lines, in PLN at the invoice's rate. Every value correction the documents tab stores has its
// lines; the register's view, holding this eleven times, has no room for a second way.
QString change(const QString &amount)
{
    const QString after = sum(amount, QStringLiteral("WYST_POZYCJE_KORYG_RR"),
                              QStringLiteral("NR_F_KORYG"), QStringLiteral("KR.NR_F_KORYG"));
    const QString before
        = QStringLiteral("CASE KR.BEFORE_FROM WHEN 1 THEN ")
          + sum(amount, QStringLiteral("WYST_POZYCJE_KORYG_RR"), QStringLiteral("NR_F_KORYG"),
                QStringLiteral("KR.PREV_R"))
          + QStringLiteral(" WHEN 2 THEN ")
          + sum(amount, QStringLiteral("WYST_POZYCJE_KORYG"), QStringLiteral("NR_F_KORYG"),
                QStringLiteral("KR.PREV_K"))
          + QStringLiteral(" ELSE ")
          + sum(amount, QStringLiteral("WYST_POZYCJE"), QStringLiteral("NR_FAKTURY"),
                QStringLiteral("KR.NR_FAKTURY"))
          + QStringLiteral(" END");
    return QStringLiteral("CAST((COALESCE(") + after + QStringLiteral(", 0) - COALESCE(") + before
           + QStringLiteral(", 0)) * KR.RATE AS NUMERIC(18,2))");
}

QString party()
{
    return QStringLiteral("KR.ID_KONTRAHENTA, CASE WHEN KR.ID_KONTRAHENTA2 <> '' THEN "
                          "KR.ID_KONTRAHENTA2 ELSE KR.ID_KONTRAHENTA END");
}

} // namespace

QString condition(const QString &correction, const QString &invoice)
{
    const QString k = correction + QLatin1Char('.');
    QString kept = QStringLiteral("(") + k
                   + QStringLiteral("RODZAJ_KOR = 'F' OR NOT EXISTS (SELECT 1 FROM ZAKUPOWE Z_ "
                                    "WHERE Z_.NR_FAKTURY = ")
                   + k + QStringLiteral("NR_FAKTURY))");
    if (invoice.isEmpty()) {
        // The invoice read by the number alone.
        return QStringLiteral("EXISTS (SELECT 1 FROM FAKTURY F_ WHERE F_.NR_FAKTURY = ") + k
               + QStringLiteral("NR_FAKTURY AND ")
               + OlderRrCorrectionMark::isOlderRrKind(QStringLiteral("F_."))
               + QStringLiteral(") AND ") + kept;
    }
    return OlderRrCorrectionMark::isOlderRrKind(invoice + QLatin1Char('.'))
           + QStringLiteral(" AND ") + kept;
}

QString statementSelect()
{
    const QString net = change(QStringLiteral("P.NETTO"));
    const QString vat = change(QStringLiteral("P.KWOTAVAT"));
    QStringList l;
    l << QStringLiteral(" SELECT KR.NR_F_KORYG, KR.ZAMOWIENIE, KR.JPK_FLAG, KR.ID_SPRZEDAWCY, "
                        "KR.DATA_WYST, KR.DATA_SP, ")
             + party() + QStringLiteral(",");
    l << QStringLiteral(" ") + net + QStringLiteral(",");
    l << QStringLiteral(" ") + net + QStringLiteral(" + ") + vat + QStringLiteral(",");
    l << QStringLiteral(" ") + vat + QStringLiteral(",");
    // What is left to pay is the correction's own, at its own rate.
    l << QStringLiteral(" KR.ZAPLACONA, CAST(IIF(KR.LICZOD = 'brutto', KR.BRUTTO, KR.NETTO + "
                        "KR.WARTOSCVAT) * KR.OWN_RATE AS NUMERIC(18,2)),");
    // Declared at its issue date, as the corrections moved to the sales corrections are.
    l << QStringLiteral(" KR.FORMA_PL, KR.DATA_PL, KR.DATA_WYST, KR.ZDARZENIE, KR.RODZAJ");
    l << QStringLiteral(" FROM ") + source();
    return l.join(QLatin1Char('\n'));
}

QString registerSelect()
{
    // The rate split's amounts after the three gross columns: the nets of 23, 8 and 5 %, of
    // 0 %, exempt, not taxed here and any other rate (the RR refund's 7 % among them), then
    // the VAT of 23, 8, 5 % and of any other rate.
    const QStringList split = ViewSql::lineRateSplitAmounts(QStringLiteral("P")).mid(3);
    QStringList nets;
    QStringList vats;
    for (int i = 0; i < split.size(); ++i)
        (i >= 7 ? vats : nets) << change(split.at(i));
    const QString vat = QStringLiteral("(") + vats.join(QStringLiteral(" + ")) + QStringLiteral(")");
    QStringList l;
    l << QStringLiteral(" SELECT KR.NR_F_KORYG, KR.NR_F_KORYG, KR.ID_SPRZEDAWCY, KR.DATA_WYST, ")
             + party() + QStringLiteral(",");
    l << QStringLiteral(" ") + nets.join(QStringLiteral(" + ")) + QStringLiteral(" + ") + vat
             + QStringLiteral(",");
    l << QStringLiteral(" ") + vat + QStringLiteral(",");
    l << QStringLiteral(" ") + nets.join(QStringLiteral(",\n "))
             + QStringLiteral(",");
    l << QStringLiteral(" ") + vats.join(QStringLiteral(",\n "));
    l << QStringLiteral(" FROM ") + source();
    return l.join(QLatin1Char('\n'));
}

} // namespace OlderRrCorrectionsInPlace
