/*
 * Builds SQL text for the amount still to pay on a sales document; apart from owedOf() nothing
 * here computes an amount itself. The expressions nest: leftAtIssue() and correctionsGross() make
 * up leftAfterCorrections(), leftToPay() takes the vouchers off that, owed() applies the paid
 * mark, and debtsSelect() runs the result over the debt tables. Table names are compared in exact
 * upper case, and table and alias go into the text as given. The subqueries use the aliases
 * OWED_KOR and OWED_KP, so a caller's alias must be neither.
 */
#include "AmountOwed.h"

#include <algorithm>

namespace AmountOwed {

namespace {

bool isAdvanceTable(const QString &table)
{
    return table == QLatin1String("INVOICE_ADVANCE") || table == QLatin1String("FAKTURY_ZAL");
}

// RODZAJ_KOR of the corrections of a table's documents (the correction register reads the
// corrected document by the same texts); empty for a table whose documents are not corrected.
QString correctionKinds(const QString &table)
{
    // The result is pasted between the brackets of an IN list, so the quotes and commas belong to
    // it.
    if (table == QLatin1String("FAKTURY"))
        return QStringLiteral("'F'");
    if (table == QLatin1String("INVOICE_ADVANCE"))
        return QStringLiteral("'ZAL'");
    if (table == QLatin1String("FAKTURY_ZAL"))
        return QStringLiteral("'T', 'ZAL_KSEF'");
    return QString();
}

} // namespace

QStringList debtTables()
{
    // debtsSelect() reads the same column names from each table, so a table added here must have
    // them all.
    return {QStringLiteral("FAKTURY"), QStringLiteral("FAKTURY_EXPO"),
            QStringLiteral("FAKTURY_ZAGR"), QStringLiteral("INVOICE_ADVANCE"),
            QStringLiteral("FAKTURY_ZAL")};
}

bool keepsHandMark(const QString &table)
{
    // A table given correction kinds is from then on also read for ZAPLACONA_KWOTA by
    // leftAtIssue(), so it needs that column.
    return !correctionKinds(table).isEmpty();
}

QString handMarkAssignment(const QString &table, const QString &alias)
{
    if (!keepsHandMark(table))
        return QString();
    const QString column = QString::fromLatin1(HandMarkColumn);
    // leftToPay() has already taken off the old covered amount, so adding the two does not count
    // it twice. With 100 left and nothing covered the column becomes 100; after a correction of
    // +20, 20 is left and setting the mark again gives 100 + 20 = 120.
    return column + QStringLiteral(" = IIF(") + alias + QStringLiteral(".ZAPLACONA = 0, COALESCE(")
           + alias + QLatin1Char('.') + column + QStringLiteral(", 0) + ") + leftToPay(table, alias)
           + QStringLiteral(", NULL)");
}

QString correctionsGross(const QString &table, const QString &alias, const QString &condition)
{
    const QString kinds = correctionKinds(table);
    if (kinds.isEmpty())
        return QStringLiteral("0");
    // SUM over no rows is NULL and would turn every amount built on it into NULL, hence the
    // COALESCE. The kinds keep out corrections of another table's document with the same number.
    // The condition follows a bare AND, so one containing OR must bring its own brackets.
    QString sum = QStringLiteral("COALESCE((SELECT SUM(OWED_KOR.BRUTTO) FROM FAKTURY_KORYG "
                                 "OWED_KOR WHERE OWED_KOR.NR_FAKTURY = ")
                  + alias + QStringLiteral(".NR_FAKTURY AND OWED_KOR.RODZAJ_KOR IN (") + kinds
                  + QLatin1Char(')')
                  + (condition.isEmpty() ? QString() : QStringLiteral(" AND ") + condition)
                  + QStringLiteral("), 0)");
    // A row whose KONCOWA is NULL also takes the 0 branch.
    if (isAdvanceTable(table))
        sum = QStringLiteral("IIF(") + alias + QStringLiteral(".KONCOWA = 1, ") + sum
              + QStringLiteral(", 0)");
    return sum;
}

QString vouchersSum(const QString &table, const QString &alias)
{
    if (table != QLatin1String("FAKTURY"))
        return QStringLiteral("0");
    return QStringLiteral("COALESCE((SELECT SUM(OWED_KP.KWOTA) FROM KP OWED_KP WHERE "
                          "OWED_KP.FAKTURA = ")
           + alias + QStringLiteral(".NR_FAKTURY), 0)");
}

QString vouchersPart(const QString &table, const QString &alias)
{
    if (table != QLatin1String("FAKTURY"))
        return QStringLiteral("0");
    // Reads the stored figure and not the vouchers themselves, so leftToPay() is only right while
    // WPLACONO_KP is kept equal to vouchersPartDue().
    return QStringLiteral("COALESCE(") + alias + QStringLiteral(".WPLACONO_KP, 0)");
}

// The outer brackets let callers add to or subtract from the result. With POZOSTALO NULL, BRUTTO
// 100, WPLACONO 30 and 50 covered by hand it gives 70 - 50 = 20. A stored POZOSTALO of 0 is not
// NULL and stands as it is.
QString leftAtIssue(const QString &table, const QString &alias)
{
    // A row that never recorded its amount left owes its gross less what was paid; what a
    // paid mark set by hand covers is paid as well.
    return QStringLiteral("(COALESCE(") + alias + QStringLiteral(".POZOSTALO, ") + alias
           + QStringLiteral(".BRUTTO - COALESCE(") + alias + QStringLiteral(".WPLACONO, 0), 0)")
           + (keepsHandMark(table) ? QStringLiteral(" - COALESCE(") + alias + QLatin1Char('.')
                                         + QString::fromLatin1(HandMarkColumn)
                                         + QStringLiteral(", 0)")
                                   : QString())
           + QLatin1Char(')');
}

QString leftAfterCorrections(const QString &table, const QString &alias)
{
    // Not floored at 0: corrections that lower the document by more than was left make this
    // negative, and the callers cut it off where they need to.
    return QLatin1Char('(') + leftAtIssue(table, alias) + QStringLiteral(" + ")
           + correctionsGross(table, alias) + QLatin1Char(')');
}

QString grossAfterCorrections(const QString &table, const QString &alias)
{
    return QStringLiteral("(COALESCE(") + alias + QStringLiteral(".BRUTTO, 0) + ")
           + correctionsGross(table, alias) + QLatin1Char(')');
}

QString vouchersPartDue(const QString &table, const QString &alias)
{
    // Vouchers of 90 against 70 left give 70; if corrections bring the amount left to -10,
    // MAXVALUE makes it 0 and the vouchers count for 0. Both functions return NULL if an argument
    // is NULL, which the COALESCE calls further down prevent.
    return QStringLiteral("MINVALUE(") + vouchersSum(table, alias) + QStringLiteral(", MAXVALUE(")
           + leftAfterCorrections(table, alias) + QStringLiteral(", 0))");
}

QString leftToPay(const QString &table, const QString &alias)
{
    // With 100 left at issue, a correction of -30 and 50 from vouchers this gives 20; with 80 from
    // vouchers it would be -10 and becomes 0.
    return QStringLiteral("CAST(MAXVALUE(") + leftAfterCorrections(table, alias)
           + QStringLiteral(" - ") + vouchersPart(table, alias)
           + QStringLiteral(", 0) AS NUMERIC(18,4))");
}

QString owed(const QString &table, const QString &alias)
{
    // ZAPLACONA 0 means paid. A NULL mark fails the comparison and counts as unpaid. The cast
    // gives the 0 the same type as the other branch.
    return QStringLiteral("IIF(") + alias
           + QStringLiteral(".ZAPLACONA = 0, CAST(0 AS NUMERIC(18,4)), ") + leftToPay(table, alias)
           + QLatin1Char(')');
}

double owedOf(int zaplacona, double leftToPay)
{
    return zaplacona == 0 ? 0.0 : std::max(leftToPay, 0.0);
}

QString isDebtDocument(const QString &table, const QString &alias)
{
    // Without the COALESCE a NULL RODZAJ would make NOT IN unknown and drop the row from the list.
    if (table == QLatin1String("FAKTURY"))
        return QStringLiteral("COALESCE(") + alias + QStringLiteral(".RODZAJ, 0) NOT IN (3, 5, 9)");
    if (table == QLatin1String("FAKTURY_ZAL"))
        return alias + QStringLiteral(".KONCOWA = 1");
    // A condition that holds for every row, so callers can put the result after WHERE for any
    // table.
    return QStringLiteral("1 = 1");
}

QString debtsSelect()
{
    QStringList branches;
    const QString alias = QStringLiteral("OWED_DOC");
    for (const QString &table : debtTables()) {
        // The inner SELECT names the amount, because WHERE cannot use an alias of its own SELECT
        // list; the outer one filters on it without repeating the long expression. A missing
        // exchange rate counts as 1.
        branches << QStringLiteral("SELECT * FROM (SELECT ") + alias
                        + QStringLiteral(".NR_FAKTURY, ") + alias
                        + QStringLiteral(".ID_SPRZEDAWCY, ") + alias
                        + QStringLiteral(".ID_KONTRAHENTA, ") + alias
                        + QStringLiteral(".WALUTA, COALESCE(") + alias
                        + QStringLiteral(".KURS, 1) AS KURS, ") + alias
                        + QStringLiteral(".DATA_PL, ") + owed(table, alias)
                        + QStringLiteral(" AS DO_ZAPLATY FROM ") + table + QLatin1Char(' ') + alias
                        + QStringLiteral(" WHERE ") + isDebtDocument(table, alias)
                        + QStringLiteral(") OWED_ROWS WHERE OWED_ROWS.DO_ZAPLATY > 0");
    }
    // UNION ALL matches columns by position, so the branches must keep one column order; unlike
    // plain UNION it also keeps rows that happen to be identical, each of which is a separate
    // debt.
    return branches.join(QStringLiteral(" UNION ALL "));
}

} // namespace AmountOwed
