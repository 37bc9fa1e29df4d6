/*
 * Composes pieces of SQL text for the reporting views: amount, currency and rate expressions, CASE
 * columns appended to a list of lines, and the column lists that name a view's row. Nothing here
 * touches a database; the functions only join strings and insert their arguments as they are. The
 * expressions rely on fixed aliases (FKT, FKTK, VRFV, S and R) that the statement using them has
 * to define. The column lists are built once, the longer ones from the shorter, so a shared part
 * keeps the same names and order wherever it appears.
 */
#include "ViewBuilders.h"

QString convertedAmount(const QString &formula, bool convert, bool correctionRate)
{
    if (!convert)
        return QStringLiteral(" ") + formula + QStringLiteral(" ");
    // "FKT.NETTO + FKT.WARTOSCVAT" becomes CAST((FKT.NETTO + FKT.WARTOSCVAT) * FKT.KURS AS
    // NUMERIC(18,2)); without the inner brackets only the last term would be multiplied by the
    // rate.
    const QString alias = correctionRate ? QStringLiteral("FKTK") : QStringLiteral("FKT");
    return QStringLiteral(" CAST((") + formula + QStringLiteral(") * ") + alias
           + QStringLiteral(".KURS AS NUMERIC(18,2)) ");
}

// A document's currency as a code, for comparing two documents' currencies: the program
// stores the złoty as "zł" (the only code of two characters), "PLN" or nothing. The texts of
// the views are kept in ASCII.
QString currencyCode(const QString &column)
{
    // NULL becomes an empty text first, so it takes the 'PLN' branch. "zł" is caught by its length
    // of two and its leading Z, which avoids writing the letter ł into the statement; " eur "
    // comes out as EUR.
    const QString t = QStringLiteral("UPPER(TRIM(COALESCE(") + column + QStringLiteral(", '')))");
    return QStringLiteral("(CASE WHEN ") + t + QStringLiteral(" IN ('', 'PLN') OR (CHAR_LENGTH(")
           + t + QStringLiteral(") = 2 AND ") + t
           + QStringLiteral(" STARTING WITH 'Z') THEN 'PLN' ELSE ") + t + QStringLiteral(" END)");
}

QString decimalAmount(const QString &formula)
{
    return QStringLiteral(" CAST((") + formula + QStringLiteral(") AS NUMERIC(18,2)) ");
}

QString rateNumber(const QString &column)
{
    // The pattern is tested before the cast, so the cast sees only text it can convert: "8,5"
    // gives 8.50, while "zw." and "23%" give 0. For NULL the test is unknown, which CASE treats as
    // not met, so that too ends in 0.
    const QString text = QStringLiteral("TRIM(") + column + QStringLiteral(")");
    return QStringLiteral("CASE WHEN ") + text
           + QStringLiteral(" SIMILAR TO '[-+]?[0-9]+([.,][0-9]+)?' THEN CAST(REPLACE(") + text
           + QStringLiteral(", ',', '.') AS NUMERIC(18,2)) ELSE 0 END");
}

void addCaseWhen(QStringList &lines, const QString &condition, const QString &thenFormula,
                 const QString &elseFormula, bool comma)
{
    lines << QStringLiteral(" CASE WHEN ") + condition;
    lines << QStringLiteral("  THEN ") + thenFormula;
    lines << QStringLiteral("  ELSE ") + elseFormula;
    lines << (comma ? QStringLiteral(" END,") : QStringLiteral(" END"));
}

void addPartyColumns(QStringList &lines, bool withSaleDate)
{
    lines << QStringLiteral(" FKT.ID_SPRZEDAWCY,");
    lines << QStringLiteral(" FKT.DATA_WYST,");
    if (withSaleDate)
        lines << QStringLiteral(" FKT.DATA_SP,");
    lines << QStringLiteral(" FKT.ID_KONTRAHENTA,");
    // A NULL copy makes the comparison unknown and so falls to ELSE just as an empty one does.
    // With the sale date the five columns stand in the same order as ID_SPRZEDAWCY to
    // IDENT_KONTRAHENTA_DANE in registerRow.
    addCaseWhen(lines, QStringLiteral("FKT.ID_KONTRAHENTA2 <> ''"),
                QStringLiteral("FKT.ID_KONTRAHENTA2"), QStringLiteral("FKT.ID_KONTRAHENTA"), true);
}

void addGtuColumns(QStringList &lines)
{
    for (const QString &gtu : ViewColumns::gtuColumns())
        lines << QStringLiteral(" VRFV.") + gtu + QStringLiteral(",");
}

void addNetAmountColumn(QStringList &lines, bool convert)
{
    // Each part is rounded before the subtraction, so net, VAT and gross agree to the grosz: gross
    // 1.12 and VAT 0.21 at a rate of 4.3 give 4.82 - 0.90 = 3.92, where converting the net of 0.91
    // directly would give 3.91.
    addCaseWhen(lines, QStringLiteral("FKT.LICZOD = 'brutto'"),
                convertedAmount(QStringLiteral("FKT.BRUTTO"), convert) + QStringLiteral("-")
                    + convertedAmount(QStringLiteral("FKT.WARTOSCVAT"), convert),
                convertedAmount(QStringLiteral("FKT.NETTO"), convert), true);
}

void addGrossAmountColumn(QStringList &lines, bool convert)
{
    addCaseWhen(lines, QStringLiteral("FKT.LICZOD = 'brutto'"),
                convertedAmount(QStringLiteral("FKT.BRUTTO"), convert),
                convertedAmount(QStringLiteral("FKT.NETTO"), convert) + QStringLiteral("+")
                    + convertedAmount(QStringLiteral("FKT.WARTOSCVAT"), convert),
                true);
}

QString notAmongRowsOf(const QString &source, const QStringList &columns,
                       const QStringList &textColumns)
{
    // The list of columns must not be empty, or the WHERE inside the subquery would have no
    // condition. The outer query has to name its row R, and values compared as text must fit in 40
    // characters.
    QStringList equal;
    for (const QString &column : columns) {
        if (textColumns.contains(column)) {
            equal << QStringLiteral("CAST(S.") + column
                         + QStringLiteral(" AS VARCHAR(40)) IS NOT DISTINCT FROM CAST(R.") + column
                         + QStringLiteral(" AS VARCHAR(40))");
        } else {
            equal << QStringLiteral("S.") + column + QStringLiteral(" IS NOT DISTINCT FROM R.")
                         + column;
        }
    }
    return QStringLiteral(" WHERE NOT EXISTS (SELECT 1 FROM ") + source + QStringLiteral(" WHERE ")
           + equal.join(QStringLiteral(" AND ")) + QStringLiteral(")");
}

QString createViewLine(const QString &viewName, const QStringList &columns)
{
    return QStringLiteral("CREATE VIEW ") + viewName + QStringLiteral(" (")
           + columns.join(QStringLiteral(", ")) + QStringLiteral(")");
}

namespace ViewColumns {

const QStringList &gtuColumns()
{
    static const QStringList columns = [] {
        QStringList list;
        // Pads the number to two digits with zeros: 1 gives GTU_01 and 13 gives GTU_13.
        for (int i = 1; i <= 13; ++i)
            list << QStringLiteral("GTU_%1").arg(i, 2, 10, QLatin1Char('0'));
        return list;
    }();
    return columns;
}

const QStringList &rateSplitAmounts()
{
    // SQL matches a view's column names to its selected values by position, so a change of order
    // here needs the same change in the SELECT lists that fill these columns.
    static const QStringList columns{
        QStringLiteral("KWOTA_BRUTTO_STAWKA_23"), QStringLiteral("KWOTA_BRUTTO_STAWKA_8"),
        QStringLiteral("KWOTA_BRUTTO_STAWKA_5"),  QStringLiteral("KWOTA_NETTO_STAWKA_23"),
        QStringLiteral("KWOTA_NETTO_STAWKA_8"),   QStringLiteral("KWOTA_NETTO_STAWKA_5"),
        QStringLiteral("KWOTA_NETTO_STAWKA_0"),   QStringLiteral("KWOTA_NETTO_ZWOLNIENIE"),
        QStringLiteral("KWOTA_NETTO_NIEDOTYCZY"), QStringLiteral("KWOTA_NETTO_STAWKA_X"),
        QStringLiteral("KWOTA_VAT_STAWKA_23"),    QStringLiteral("KWOTA_VAT_STAWKA_8"),
        QStringLiteral("KWOTA_VAT_STAWKA_5"),     QStringLiteral("KWOTA_VAT_STAWKA_X"),
    };
    return columns;
}

const QStringList &rateSplitRow()
{
    // Made of 1 + 14 + 13 names. The parts come through functions, so they are sure to be built
    // before they are joined.
    static const QStringList columns
        = QStringList{QStringLiteral("NR_FAKTURY")} + rateSplitAmounts() + gtuColumns();
    return columns;
}

const QStringList &registerAmounts()
{
    static const QStringList columns{
        QStringLiteral("KWOTA_BRUTTO"),           QStringLiteral("KWOTA_VAT"),
        QStringLiteral("KWOTA_NETTO_STAWKA_23"),  QStringLiteral("KWOTA_NETTO_STAWKA_8"),
        QStringLiteral("KWOTA_NETTO_STAWKA_5"),   QStringLiteral("KWOTA_NETTO_STAWKA_0"),
        QStringLiteral("KWOTA_NETTO_ZWOLNIENIE"), QStringLiteral("KWOTA_NETTO_NIEDOTYCZY"),
        QStringLiteral("KWOTA_NETTO_STAWKA_X"),   QStringLiteral("KWOTA_VAT_STAWKA_23"),
        QStringLiteral("KWOTA_VAT_STAWKA_8"),     QStringLiteral("KWOTA_VAT_STAWKA_5"),
        QStringLiteral("KWOTA_VAT_STAWKA_X"),
    };
    return columns;
}

const QStringList &registerRow()
{
    // Made of 6 + 13 + 5 + 13 names, which gives the 37 columns of the register row.
    static const QStringList columns
        = QStringList{QStringLiteral("NR_FAKTURY"),    QStringLiteral("NUMER_KSEF"),
                      QStringLiteral("RODZAJ"),        QStringLiteral("TYP"),
                      QStringLiteral("SPLIT_PAYMENT"), QStringLiteral("JPK_FLAG")}
          + gtuColumns()
          + QStringList{QStringLiteral("ID_SPRZEDAWCY"), QStringLiteral("DATA_WYST"),
                        QStringLiteral("DATA_SPRZEDAZY"), QStringLiteral("IDENT_KONTRAHENTA"),
                        QStringLiteral("IDENT_KONTRAHENTA_DANE")}
          + registerAmounts();
    return columns;
}

} // namespace ViewColumns
