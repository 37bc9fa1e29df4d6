#include "ReportViews.h"

#include "CorrectionChain.h"
#include "ReportViewsPurchases.h"
#include "ViewBuilders.h"

#include <vector>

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

// One column of the rate split of an item line: its value when the condition holds.
struct RateSplitCase
{
    QString condition;
    QString value;
    QString otherwise;
};

// The 27 columns after the document number of the rate-split row, for the item line of
// alias: gross, net and VAT in the columns of its rate code, then a 1 for its GTU code.
std::vector<RateSplitCase> rateSplitCases(const QString &alias)
{
    const QString a = alias + QLatin1Char('.');
    auto rateIs = [&a](const QString &code) -> QString {
        return a + QStringLiteral("VAT = '") + code + QStringLiteral("'");
    };
    QString other;
    for (const char *code : {"23", "8", "5", "0", "nd.", "zw.", "np.", "np I", "np II"}) {
        if (!other.isEmpty())
            other += QStringLiteral(" AND ");
        other += a + QStringLiteral("VAT <> '") + QString::fromLatin1(code) + QStringLiteral("'");
    }
    const QString zero = QStringLiteral("0.0");
    std::vector<RateSplitCase> cases;
    for (int rate : kRates)
        cases.push_back({rateIs(num(rate)), a + QStringLiteral("BRUTTO"), zero});
    for (int rate : kRates)
        cases.push_back({rateIs(num(rate)), a + QStringLiteral("NETTO"), zero});
    cases.push_back({rateIs(QStringLiteral("0")), a + QStringLiteral("NETTO"), zero});
    cases.push_back({rateIs(QStringLiteral("zw.")), a + QStringLiteral("NETTO"), zero});
    cases.push_back({rateIs(QStringLiteral("np I")) + QStringLiteral(" OR ")
                         + rateIs(QStringLiteral("np II")) + QStringLiteral(" OR ")
                         + rateIs(QStringLiteral("np.")) + QStringLiteral(" OR ")
                         + rateIs(QStringLiteral("nd.")),
                     a + QStringLiteral("NETTO"), zero});
    cases.push_back({other, a + QStringLiteral("NETTO"), zero});
    for (int rate : kRates)
        cases.push_back({rateIs(num(rate)), a + QStringLiteral("KWOTAVAT"), zero});
    cases.push_back({other, a + QStringLiteral("KWOTAVAT"), zero});
    for (const QString &gtu : ViewColumns::gtuColumns()) {
        cases.push_back({a + QStringLiteral("CODE = '") + gtu + QStringLiteral("'"),
                         QStringLiteral("1"), QStringLiteral("0")});
    }
    return cases;
}

// Where a register reads one document's rate sums together with its header.
struct DocumentSums
{
    const char *header;    // the header table
    const char *headerKey; // its document number
    const char *items;     // the item table
    const char *itemKey;   // the item line's document number
    // The header's date columns by which the register's readers select a period; the view
    // reads them from the sums, where a filter reaches the header's index. A column of
    // another table of the header's source is named with its alias ("RRI.ID_SPRZEDAWCY").
    QStringList periodColumns;
    // Item lines whose document has no header make a row of their own (header columns
    // NULL), as the rate sums of the register do; a register whose filter needs the header
    // leaves them out.
    bool linesWithoutHeader;
    // The header table holds each number at most once: the number alone identifies a
    // header, so the groups are the number and the period columns (in the order of an
    // index that holds them) and the header is fetched by its number.
    bool keyedByNumber = false;
    // Where only some headers are read: the condition on the header H, and the table and
    // join H is reached through (H's table alone when empty), so that a few rows of a large
    // table are found through an index on what selects them, never by the whole table.
    QString headerFilter = QString();
    QString headerSource = QString();
    // What names a header's row in headerSource where H is not a table (its RDB$DB_KEY).
    QString headerPosition = QString();
};

// The row position of the header whose lines were summed (empty for lines without one).
const QString kHeaderPosition = QStringLiteral("SUMS_HEADER");

// The FROM clause of a register: the derived table VRFV with one row per document (the
// item lines' document number as NR_FAKTURY, the header's period columns and the rate-split
// sums under the column names of the rate-sum views), then the header FKT joined by its row
// position.
//
// The header drives: a filter on a period column (or on the number) narrows the headers
// through their indexes before any item line is read, where summing every item line first
// and joining the headers afterwards read all of them on every read. The groups are kept
// small (row position, number and dates): the other header columns, texts among them, are
// fetched by row position after the sums, since sorting on them costs more than the sums.
// Each header is a group of its own, so two headers that repeat a number in a database
// without its primary key both keep the sums of all the number's lines. The rows of lines
// without a header come from a one-row source of typed NULL period columns: a period
// filter empties that branch before any item line is read.
QString documentSumsSource(const DocumentSums &sums)
{
    const QString header = QString::fromLatin1(sums.header);
    const QString items = QString::fromLatin1(sums.items);
    const QString itemKey = QStringLiteral("W.") + QString::fromLatin1(sums.itemKey);
    const std::vector<RateSplitCase> cases = rateSplitCases(QStringLiteral("W"));
    const QStringList &names = ViewColumns::rateSplitRow();

    // A period column as read in the sums' select, and the name it has there.
    const auto periodSource = [](const QString &periodAlias, const QString &column) {
        return column.contains(QLatin1Char('.')) ? column : periodAlias + QLatin1Char('.') + column;
    };
    const auto periodName = [](const QString &column) {
        return column.section(QLatin1Char('.'), -1);
    };
    auto selectFrom = [&](const QString &number, const QString &position,
                          const QString &periodAlias) -> QString {
        QStringList select;
        select << number + QStringLiteral(" AS NR_FAKTURY");
        if (!sums.keyedByNumber)
            select << position + QStringLiteral(" AS ") + kHeaderPosition;
        for (const QString &column : sums.periodColumns)
            select << periodSource(periodAlias, column) + QStringLiteral(" AS ")
                          + periodName(column);
        for (std::size_t i = 0; i < cases.size(); ++i) {
            select << QStringLiteral("SUM(CASE WHEN ") + cases[i].condition
                          + QStringLiteral(" THEN ") + cases[i].value + QStringLiteral(" ELSE ")
                          + cases[i].otherwise + QStringLiteral(" END) AS ") + names.at(int(i) + 1);
        }
        return QStringLiteral(" SELECT ") + select.join(QStringLiteral(",\n  "));
    };
    auto groupBy = [&](const QString &headerPosition, const QString &number,
                       const QString &periodAlias) -> QString {
        QStringList groups;
        if (!headerPosition.isEmpty())
            groups << headerPosition;
        groups << number;
        for (const QString &column : sums.periodColumns)
            groups << periodSource(periodAlias, column);
        return QStringLiteral(" GROUP BY ") + groups.join(QStringLiteral(", "));
    };

    // The header's number stands for the lines' one, which equals it: a filter on the number
    // then reaches the header's key. The outer join fixes the order (the engine never
    // reorders one), whatever the statistics of the indexes say; the condition on W keeps
    // only headers with lines, as the join of the sums did.
    const QString headerNumber = QStringLiteral("H.") + QString::fromLatin1(sums.headerKey);
    QStringList l;
    const QString position
        = sums.headerPosition.isEmpty() ? QStringLiteral("H.RDB$DB_KEY") : sums.headerPosition;
    l << QStringLiteral(" (") + selectFrom(headerNumber, position, QStringLiteral("H"));
    l << QStringLiteral(" FROM ")
             + (sums.headerSource.isEmpty() ? header + QStringLiteral(" H") : sums.headerSource)
             + QStringLiteral(" LEFT JOIN ") + items + QStringLiteral(" W ON ") + itemKey
             + QStringLiteral(" = ") + headerNumber;
    l << QStringLiteral(" WHERE ") + itemKey + QStringLiteral(" IS NOT NULL")
             + (sums.headerFilter.isEmpty() ? QString()
                                            : QStringLiteral(" AND ") + sums.headerFilter);
    l << groupBy(sums.keyedByNumber ? QString() : position, headerNumber, QStringLiteral("H"));
    if (sums.linesWithoutHeader) {
        QStringList nulls;
        for (const QString &column : sums.periodColumns) {
            nulls << QStringLiteral("CAST(NULL AS TYPE OF COLUMN ") + header + QLatin1Char('.')
                         + periodName(column) + QStringLiteral(") AS ") + periodName(column);
        }
        l << QStringLiteral(" UNION ALL");
        l << selectFrom(itemKey, QStringLiteral("CAST(NULL AS CHAR(8) CHARACTER SET OCTETS)"),
                        QStringLiteral("X"));
        l << QStringLiteral(" FROM (SELECT ") + nulls.join(QStringLiteral(", "))
                 + QStringLiteral(" FROM RDB$DATABASE) X CROSS JOIN ") + items
                 + QStringLiteral(" W");
        l << QStringLiteral(" WHERE NOT EXISTS (SELECT 1 FROM ") + header
                 + QStringLiteral(" NH WHERE NH.") + QString::fromLatin1(sums.headerKey)
                 + QStringLiteral(" = ") + itemKey + QStringLiteral(")");
        l << groupBy(QString(), itemKey, QStringLiteral("X"));
    }
    if (sums.keyedByNumber) {
        l << QStringLiteral(" ) VRFV LEFT JOIN ") + header + QStringLiteral(" FKT ON FKT.")
                 + QString::fromLatin1(sums.headerKey) + QStringLiteral(" = VRFV.NR_FAKTURY");
    } else {
        l << QStringLiteral(" ) VRFV LEFT JOIN ") + header
                 + QStringLiteral(" FKT ON FKT.RDB$DB_KEY = VRFV.") + kHeaderPosition;
    }
    return joined(l);
}

// Points the select lines from the given line on at the period columns of the sums instead
// of the same columns of the header, so that a period filter on the view reaches them.
void readPeriodFromSums(QStringList &lines, int from, const QStringList &periodColumns)
{
    for (int i = from; i < lines.size(); ++i) {
        for (const QString &column : periodColumns) {
            lines[i].replace(QStringLiteral("FKT.") + column + QLatin1Char(','),
                             QStringLiteral("VRFV.") + column + QLatin1Char(','));
        }
    }
}

// ---- the state of a document as its register gives it, for the corrections' changes ----

// The per-rate amounts of one state of a document, in its currency: SQL expressions.
struct StateAmounts
{
    QString net[3];   // 23, 8, 5 per cent
    QString vat[3];   // 23, 8, 5 per cent
    QString plain[4]; // the plainNetColumns
    QString vatX;
};

// A VAT worked out of an amount in double precision and rounded to the grosz: a division of
// exact numbers would cut it instead of rounding it.
QString roundedShare(const QString &amount, const QString &factor)
{
    return QStringLiteral("CAST(CAST(") + amount + QStringLiteral(" AS DOUBLE PRECISION)") + factor
           + QStringLiteral(" AS NUMERIC(18,2))");
}

// A state kept as item lines: the rate sums of alias, priced from gross when grossBasis holds,
// each rate's VAT out of its total as the registers compute it. Missing sums (a state without
// lines) read as 0.
StateAmounts linesState(const QString &alias, const QString &grossBasis)
{
    auto col = [&alias](const QString &column) -> QString {
        return QStringLiteral("COALESCE(") + alias + QLatin1Char('.') + column
               + QStringLiteral(", 0)");
    };
    StateAmounts state;
    for (int i = 0; i < 3; ++i) {
        const int rate = kRates[i];
        const QString grossVat = decimalAmount(col(brutto(rate)) + grossShare(rate));
        const QString netVat = decimalAmount(col(netto(rate)) + netShare(rate));
        state.vat[i] = QStringLiteral("(CASE WHEN ") + grossBasis + QStringLiteral(" THEN ")
                       + grossVat + QStringLiteral(" ELSE ") + netVat + QStringLiteral(" END)");
        state.net[i] = QStringLiteral("(CASE WHEN ") + grossBasis + QStringLiteral(" THEN ")
                       + col(brutto(rate)) + QStringLiteral(" - ") + grossVat
                       + QStringLiteral(" ELSE ") + col(netto(rate)) + QStringLiteral(" END)");
    }
    for (int i = 0; i < 4; ++i)
        state.plain[i] = col(plainNetColumns().at(i));
    state.vatX = col(QStringLiteral("KWOTA_VAT_STAWKA_X"));
    return state;
}

// The codes of an advance's order in the order in which the e-invoice shares the advance out
// (the other rates first): its share columns and the rate sums that make the code's gross. The
// last code present takes what the others leave.
struct ShareCode
{
    const char *share;
    const char *gross;
};
const ShareCode kShareCodes[] = {
    {"SX", "S.KWOTA_NETTO_STAWKA_X + S.KWOTA_VAT_STAWKA_X"},
    {"S0", "S.KWOTA_NETTO_STAWKA_0"},
    {"S23", "S.KWOTA_BRUTTO_STAWKA_23"},
    {"S5", "S.KWOTA_BRUTTO_STAWKA_5"},
    {"S8", "S.KWOTA_BRUTTO_STAWKA_8"},
    {"SNP", "S.KWOTA_NETTO_NIEDOTYCZY"},
    {"SZW", "S.KWOTA_NETTO_ZWOLNIENIE"},
};

// The advance paid on an order of FAKTURY_ZAL shared out over the order's rates by gross, as
// the e-invoice of a correction of an advance invoice gives it: one row per state (a
// FAKTURY_ZAL document by its number, K 0, a correction of one by its number, K 1) with the
// share of each code. Only the documents themselves when withCorrections is false (read by a
// document's number alone).
QString advanceSharesSource(bool withCorrections = true)
{
    QStringList gross;
    for (const ShareCode &code : kShareCodes)
        gross << QString::fromLatin1(code.gross) + QStringLiteral(" AS G")
                     + QString::fromLatin1(code.share);
    const QString grossColumns = gross.join(QStringLiteral(", "));
    const QString total = QStringLiteral(
        "S.KWOTA_BRUTTO_STAWKA_23 + S.KWOTA_BRUTTO_STAWKA_8 + S.KWOTA_BRUTTO_STAWKA_5 + "
        "S.KWOTA_NETTO_STAWKA_0 + S.KWOTA_NETTO_ZWOLNIENIE + S.KWOTA_NETTO_NIEDOTYCZY + "
        "S.KWOTA_NETTO_STAWKA_X + S.KWOTA_VAT_STAWKA_X AS T");
    auto part = [](const char *share) -> QString {
        return QStringLiteral("(CASE WHEN X.T = 0 THEN 0 ELSE CAST(CAST(X.W AS DOUBLE PRECISION) * "
                              "X.G")
               + QString::fromLatin1(share) + QStringLiteral(" / X.T AS NUMERIC(18,2)) END)");
    };
    QStringList shares;
    const int count = int(std::size(kShareCodes));
    for (int i = 0; i < count; ++i) {
        QStringList later;
        for (int j = i + 1; j < count; ++j)
            later << QStringLiteral("X.G") + QString::fromLatin1(kShareCodes[j].share)
                         + QStringLiteral(" = 0");
        QStringList others;
        for (int j = 0; j < count; ++j) {
            if (j != i)
                others << part(kShareCodes[j].share);
        }
        const QString last
            = QStringLiteral("X.G") + QString::fromLatin1(kShareCodes[i].share)
              + QStringLiteral(" <> 0")
              + (later.isEmpty() ? QString()
                                 : QStringLiteral(" AND ") + later.join(QStringLiteral(" AND ")));
        shares << QStringLiteral("CASE WHEN ") + last + QStringLiteral(" THEN X.W - ")
                      + others.join(QStringLiteral(" - ")) + QStringLiteral(" ELSE ")
                      + part(kShareCodes[i].share) + QStringLiteral(" END AS ")
                      + QString::fromLatin1(kShareCodes[i].share);
    }
    QString states = QStringLiteral("SELECT Z.NR_FAKTURY AS NR, 0 AS K, Z.WPLACONO AS W, ")
                     + grossColumns + QStringLiteral(", ") + total
                     + QStringLiteral(" FROM FAKTURY_ZAL Z JOIN V_REJESTR_FAKTUR_ZAL_S S ON "
                                      "S.NR_FAKTURY = Z.NR_FAKTURY");
    if (withCorrections) {
        states += QStringLiteral(" UNION ALL SELECT K.NR_F_KORYG, 1, Z.WPLACONO, ") + grossColumns
                  + QStringLiteral(", ") + total
                  + QStringLiteral(" FROM FAKTURY_KORYG K JOIN FAKTURY_ZAL Z ON Z.NR_FAKTURY = "
                                   "K.NR_FAKTURY JOIN V_REJESTR_FKTR_KORYGUJACYCH_S S ON "
                                   "S.NR_FAKTURY = K.NR_F_KORYG WHERE K.RODZAJ_KOR = 'ZAL_KSEF'");
    }
    return QStringLiteral("(SELECT X.NR, X.K, ") + shares.join(QStringLiteral(", "))
           + QStringLiteral(" FROM (") + states + QStringLiteral(") X)");
}

// A state of an advance that is not final: the shares of alias (advanceSharesSource), each
// rate's VAT out of its share and its net the rest.
StateAmounts sharesState(const QString &alias)
{
    auto col = [&alias](const char *share) -> QString {
        return QStringLiteral("COALESCE(") + alias + QLatin1Char('.') + QString::fromLatin1(share)
               + QStringLiteral(", 0)");
    };
    StateAmounts state;
    const char *rateShares[] = {"S23", "S8", "S5"};
    for (int i = 0; i < 3; ++i) {
        const QString vatPart = roundedShare(col(rateShares[i]), grossShare(kRates[i]));
        state.vat[i] = vatPart;
        state.net[i] = QStringLiteral("(") + col(rateShares[i]) + QStringLiteral(" - ") + vatPart
                       + QStringLiteral(")");
    }
    state.plain[0] = col("S0");
    state.plain[1] = col("SZW");
    state.plain[2] = col("SNP");
    state.plain[3] = col("SX");
    state.vatX = QStringLiteral("0");
    return state;
}

// One state or the other, by the condition.
StateAmounts chooseState(const QString &condition, const StateAmounts &yes, const StateAmounts &no)
{
    auto pick = [&condition](const QString &a, const QString &b) -> QString {
        return QStringLiteral("(CASE WHEN ") + condition + QStringLiteral(" THEN ") + a
               + QStringLiteral(" ELSE ") + b + QStringLiteral(" END)");
    };
    StateAmounts state;
    for (int i = 0; i < 3; ++i) {
        state.net[i] = pick(yes.net[i], no.net[i]);
        state.vat[i] = pick(yes.vat[i], no.vat[i]);
    }
    for (int i = 0; i < 4; ++i)
        state.plain[i] = pick(yes.plain[i], no.plain[i]);
    state.vatX = pick(yes.vatX, no.vatX);
    return state;
}

QString caseWhen(const QString &condition, const QString &yes, const QString &no)
{
    return QStringLiteral("CASE WHEN ") + condition + QStringLiteral(" THEN ") + yes
           + QStringLiteral(" ELSE ") + no + QStringLiteral(" END");
}

// The per-rate amounts of a FAKTURY_ZAL row of a register: nets of 23, 8 and 5 per cent, the
// plainNetColumns, VAT of 23, 8 and 5 per cent.
struct AdvanceRowAmounts
{
    QString net[3];
    QString plain[4];
    QString vat[3];
};

// The amounts of an advance (not final) of FAKTURY_ZAL: the advance paid shared out over its
// order's rates by gross (advanceSharesSource, joined as alias), each rate's VAT out of its
// share, converted at rate when one is given; the same split as the e-invoice of a correction
// of it, adding up to the advance.
AdvanceRowAmounts paidShareAmounts(const QString &alias, const QString &rate)
{
    auto conv = [&rate](const QString &formula) -> QString {
        if (rate.isEmpty())
            return QStringLiteral("CAST((") + formula + QStringLiteral(") AS NUMERIC(18,2))");
        return QStringLiteral("CAST((") + formula + QStringLiteral(") * ") + rate
               + QStringLiteral(" AS NUMERIC(18,2))");
    };
    auto col = [&alias](const char *share) -> QString {
        return QStringLiteral("COALESCE(") + alias + QLatin1Char('.') + QString::fromLatin1(share)
               + QStringLiteral(", 0)");
    };
    AdvanceRowAmounts amounts;
    const char *rateShares[] = {"S23", "S8", "S5"};
    for (int i = 0; i < 3; ++i) {
        const QString vatPart = roundedShare(col(rateShares[i]), grossShare(kRates[i]));
        amounts.vat[i] = conv(vatPart);
        amounts.net[i] = conv(col(rateShares[i]) + QStringLiteral(" - ") + vatPart);
    }
    const char *plainShares[] = {"S0", "SZW", "SNP", "SX"};
    for (int i = 0; i < 4; ++i)
        amounts.plain[i] = conv(col(plainShares[i]));
    return amounts;
}

// Whether the document of alias `earlier` was stored before that of alias `later`, by the
// storage order both tables number their rows in. A row stored before the order was kept has
// none and counts as stored before every row that has one; between two such rows the issue
// dates decide, as they did when they were stored. A date alone cannot order two documents
// of one day.
QString storedBefore(const QString &earlier, const QString &later)
{
    const QString column = QString::fromLatin1(kStoredOrderColumn);
    const QString e = earlier + QLatin1Char('.') + column;
    const QString l = later + QLatin1Char('.') + column;
    return QStringLiteral("(COALESCE(") + e + QStringLiteral(", 0) < COALESCE(") + l
           + QStringLiteral(", 0) OR (") + e + QStringLiteral(" IS NULL AND ") + l
           + QStringLiteral(" IS NULL AND ") + earlier + QStringLiteral(".DATA_WYST <= ") + later
           + QStringLiteral(".DATA_WYST))");
}

// The shares of the row's own document as SHO, and what the advances (not final) of its
// chain took as ADVZ, joined to the row's own FAKTURY_ZAL header FZ when that is a final
// invoice. Each advance counts as its newest value correction stored before the final invoice
// left it (the tax shown on the advance invoice as corrected), else as issued: a correction
// stored later, whatever its date, never changes a final invoice already issued. An
// advance in the final invoice's currency gives its parts in that currency (A0 to A9): they
// are taken off the order in the currency, and the remainder is converted at the final
// invoice's rate. An advance in another currency gives its parts in złoty at its own rate,
// as its register row declares them (P0 to P9): the final invoice takes them off in złoty.
QString advanceSharesJoins()
{
    const QString shares = advanceSharesSource(true);
    const AdvanceRowAmounts same = paidShareAmounts(QStringLiteral("SH"), QString());
    const AdvanceRowAmounts home
        = paidShareAmounts(QStringLiteral("SH"), QStringLiteral("AV.KURS"));
    QStringList sums;
    auto add = [&](const QString &prefix, int column, const QString &condition,
                   const QString &formula) {
        sums << QStringLiteral("SUM(CASE WHEN ") + condition + QStringLiteral(" THEN ") + formula
                    + QStringLiteral(" ELSE 0 END) AS ") + prefix + QString::number(column);
    };
    auto addAll
        = [&](const QString &prefix, const QString &condition, const AdvanceRowAmounts &amounts) {
              int column = 0;
              for (const QString &f : amounts.net)
                  add(prefix, column++, condition, f);
              for (const QString &f : amounts.plain)
                  add(prefix, column++, condition, f);
              for (const QString &f : amounts.vat)
                  add(prefix, column++, condition, f);
          };
    addAll(QStringLiteral("A"), QStringLiteral("AV.SAME = 1"), same);
    addAll(QStringLiteral("P"), QStringLiteral("AV.SAME = 0"), home);
    const QString corrected
        = QStringLiteral("(SELECT FIRST 1 K.NR_F_KORYG FROM FAKTURY_KORYG K WHERE K.NR_FAKTURY = "
                         "A.NR_FAKTURY AND K.RODZAJ_KOR = 'ZAL_KSEF' AND ")
          + CorrectionChain::valueCorrectionCondition(QStringLiteral("K")) + QStringLiteral(" AND ")
          + storedBefore(QStringLiteral("K"), QStringLiteral("F"))
          + QStringLiteral(" ORDER BY COALESCE(K.") + QString::fromLatin1(kStoredOrderColumn)
          + QStringLiteral(", 0) DESC, K.DATA_WYST DESC, CHAR_LENGTH(TRIM(K.NR_F_KORYG)) DESC, "
                           "TRIM(K.NR_F_KORYG) DESC)");
    const QString advances
        = QStringLiteral("(SELECT F.RDB$DB_KEY AS FK, A.KURS AS KURS, COALESCE(") + corrected
          + QStringLiteral(", A.NR_FAKTURY) AS STATE_NR, CASE WHEN ") + corrected
          + QStringLiteral(" IS NULL THEN 0 ELSE 1 END AS STATE_K, CASE WHEN ")
          + currencyCode(QStringLiteral("A.WALUTA")) + QStringLiteral(" = ")
          + currencyCode(QStringLiteral("F.WALUTA"))
          + QStringLiteral(" THEN 1 ELSE 0 END AS SAME FROM FAKTURY_ZAL F JOIN FAKTURY_ZAL A ON "
                           "A.NR_GLOWNY = F.NR_GLOWNY AND A.KONCOWA = 0 WHERE F.KONCOWA = 1) AV");
    return QStringLiteral(" LEFT JOIN ") + advanceSharesSource(false)
           + QStringLiteral(" SHO ON SHO.NR = VRFV.NR_FAKTURY")
           + QStringLiteral(" LEFT JOIN FAKTURY_ZAL FZ ON FZ.NR_FAKTURY = VRFV.NR_FAKTURY"
                            " LEFT JOIN (SELECT AV.FK AS FK, ")
           + sums.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + advances
           + QStringLiteral(" JOIN ") + shares
           + QStringLiteral(" SH ON SH.NR = AV.STATE_NR AND SH.K = AV.STATE_K GROUP BY AV.FK) "
                            "ADVZ ON ADVZ.FK = "
                            "FZ.RDB$DB_KEY AND FZ.KONCOWA = 1");
}

// A final invoice of FAKTURY_ZAL: per rate, its order's net and VAT (the lines' rate sums, the
// VAT out of each rate's total) less what the chain's advances took (ADVZ, advanceSharesJoins),
// so that advances and final invoice together declare the order's tax. The advances in the
// final invoice's currency are taken off in it and, when convert, the remainder is converted at
// the final invoice's rate: their parts stay at the rates they were taxed at. Those in another
// currency are taken off in złoty; in the document's currency (a final invoice in złoty, the
// usual case) their złoty are brought back at the final invoice's rate.
AdvanceRowAmounts finalAdvanceAmounts(bool convert)
{
    auto c = [](const QString &formula) -> QString {
        return QStringLiteral("CAST((") + formula + QStringLiteral(") AS NUMERIC(18,2))");
    };
    int column = 0;
    // Nothing left, nothing declared: the e-invoice writes no rate either.
    auto less = [&column, convert](const QString &order) -> QString {
        const QString n = QString::number(column++);
        const QString remainder
            = order + QStringLiteral(" - COALESCE(ADVZ.A") + n + QStringLiteral(", 0)");
        const QString other = QStringLiteral("COALESCE(ADVZ.P") + n + QStringLiteral(", 0)");
        return QStringLiteral("(CASE WHEN FKT.WPLACONO = 0 THEN 0 ELSE ")
               + (convert ? QStringLiteral("CAST((") + remainder
                                + QStringLiteral(") * FKT.KURS AS NUMERIC(18,2)) - ") + other
                          : remainder + QStringLiteral(" - CAST(") + other
                                + QStringLiteral(" / COALESCE(NULLIF(FKT.KURS, 0), 1) AS "
                                                 "NUMERIC(18,2))"))
               + QStringLiteral(" END)");
    };
    AdvanceRowAmounts final;
    QString vat[3];
    for (int i = 0; i < 3; ++i) {
        const int rate = kRates[i];
        vat[i] = caseWhen(kBrutto,
                          QStringLiteral("CAST(VRFV.") + brutto(rate) + grossShare(rate)
                              + QStringLiteral(" AS NUMERIC(18,2))"),
                          QStringLiteral("CAST(VRFV.") + netto(rate) + netShare(rate)
                              + QStringLiteral(" AS NUMERIC(18,2))"));
        final.net[i] = less(c(caseWhen(
            kBrutto, QStringLiteral("VRFV.") + brutto(rate) + QStringLiteral(" - ") + vat[i],
            QStringLiteral("VRFV.") + netto(rate))));
    }
    for (int i = 0; i < 4; ++i)
        final.plain[i] = less(c(QStringLiteral("VRFV.") + plainNetColumns().at(i)));
    for (int i = 0; i < 3; ++i)
        final.vat[i] = less(c(vat[i]));
    return final;
}

QStringList words(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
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
    const std::vector<RateSplitCase> cases = rateSplitCases(QStringLiteral("WSTPZC"));
    for (std::size_t i = 0; i < cases.size(); ++i)
        addCaseWhen(l, cases[i].condition, cases[i].value, cases[i].otherwise,
                    i + 1 < cases.size());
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

void addRegisterAmountColumns(QStringList &lines, bool convert, const QString &grossAddition)
{
    auto c = [convert](const QString &formula) {
        return convertedAmount(formula, convert);
    };
    if (grossAddition.isEmpty()) {
        addGrossAmountColumn(lines, convert);
    } else {
        lines << decimalAmount(caseWhen(kBrutto, c(QStringLiteral("FKT.BRUTTO")),
                                        c(QStringLiteral("FKT.NETTO")) + QStringLiteral("+")
                                            + c(QStringLiteral("FKT.WARTOSCVAT")))
                               + grossAddition)
                     + QStringLiteral(",");
    }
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

namespace {

// The sales register's select over FAKTURY, from " SELECT" to its FROM clause; headerFilter,
// headerSource and headerPosition select the headers read, as DocumentSums has them (every
// one when all are empty).
QStringList salesRegisterSelect(bool convert, ViewTexts texts, const QString &headerFilter,
                                const QString &headerSource = QString(),
                                const QString &headerPosition = QString())
{
    QStringList l;
    l << QStringLiteral(" SELECT");
    l << QStringLiteral(" VRFV.NR_FAKTURY,") << QStringLiteral(" FKT.NUMER_KSEF,")
      << QStringLiteral(" FKT.RODZAJ,") << QStringLiteral(" FKT.ITYP,")
      << QStringLiteral(" FKT.SPLIT_PAYMENT,") << QStringLiteral(" FKT.JPK_FLAG,");
    addGtuColumns(l);
    addPartyColumns(l, true);
    addRegisterAmountColumns(l, convert);
    const bool keyed = texts == ViewTexts::Keyed;
    // With the numbers keyed, the issuer joins the period in the groups: the JPK writer's
    // selection of one issuer's month then narrows the headers before their lines are
    // summed, through the index over the number, the dates and the issuer. So it does for
    // the few headers a filter selects: the other issuers' ones are left before their lines.
    const bool some = !headerFilter.isEmpty() || !headerSource.isEmpty();
    const QStringList period
        = keyed || some ? words("DATA_WYST DATA_SP ID_SPRZEDAWCY") : words("DATA_WYST DATA_SP");
    readPeriodFromSums(l, 1, period);
    l << QStringLiteral(" FROM");
    l << documentSumsSource({"FAKTURY", "NR_FAKTURY", "WYST_POZYCJE", "NR_FAKTURY", period, !some,
                             keyed, headerFilter, headerSource, headerPosition});
    return l;
}

} // namespace

QString createSalesRegisterView(const QString &viewName, bool convert, ViewTexts texts)
{
    QStringList l;
    l << createViewLine(viewName, ViewColumns::registerRow());
    l << QStringLiteral(" AS");
    l << salesRegisterSelect(convert, texts, QString());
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
    // The advances of one chain are found by NR_GLOWNY before their sums are read: the
    // filter on the header keeps only documents with sums, as the join of the sums did.
    l << QStringLiteral(" FROM INVOICE_ADVANCE FKT LEFT JOIN V_REG_ADVANCE_ITEMS_SUM REJ ON "
                        "REJ.NR_FAKTURY = FKT.NR_FAKTURY");
    l << QStringLiteral(" WHERE FKT.KONCOWA = 0 AND REJ.NR_FAKTURY IS NOT NULL "
                        "GROUP BY FKT.NR_GLOWNY");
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

    // Both branches filter on the header: lines without one have no row here.
    const QStringList period = words("DATA_WYST DATA_SP");
    const DocumentSums sums{"INVOICE_ADVANCE", "NR_FAKTURY", "INVOICE_ADVANCE_ITEMS",
                            "NR_FAKTURY",      period,       false};
    QStringList l;
    l << createViewLine(viewName, ViewColumns::registerRow());
    l << QStringLiteral(" AS");
    int branchStart = int(l.size());
    l << QStringLiteral(" SELECT");
    head(l);
    addRegisterAmountColumns(l, convert);
    readPeriodFromSums(l, branchStart, period);
    l << QStringLiteral(" FROM");
    l << documentSumsSource(sums);
    l << QStringLiteral(" WHERE FKT.KONCOWA = 0");
    l << QStringLiteral(" UNION");
    branchStart = int(l.size());
    l << QStringLiteral(" SELECT");
    head(l);
    // The final invoice carries only what the earlier advances of its chain did not: per rate
    // the order's net and VAT less the sums of the advances' net and VAT (each advance's VAT
    // as its own row gives it), so that the advances and the final invoice together declare
    // the order's tax. Advances in the final invoice's currency are taken off in it (ADV's
    // plain columns); those in another currency in złoty at their own rates, as their own
    // rows declare them (ADV's O_ columns), and in the document's currency their złoty are
    // brought back at the final invoice's rate.
    auto diff = [](const QString &column) -> QString {
        return QStringLiteral("VRFV.") + column + QStringLiteral(" - ADV.") + column;
    };
    auto other = [convert](const char *column) -> QString {
        const QString pln = QStringLiteral("COALESCE(ADV.O_") + QString::fromLatin1(column)
                            + QStringLiteral(", 0)");
        if (convert)
            return QStringLiteral(" - ") + pln;
        return QStringLiteral(" - CAST(") + pln
               + QStringLiteral(" / COALESCE(NULLIF(FKT.KURS, 0), 1) AS NUMERIC(18,2))");
    };
    const char *otherNet[] = {"N23", "N8", "N5"};
    const char *otherVat[] = {"V23", "V8", "V5"};
    const char *otherPlain[] = {"N0", "NZW", "NNP", "NX"};
    QString finalVat[3];
    for (int i = 0; i < 3; ++i) {
        const int rate = kRates[i];
        finalVat[i]
            = QStringLiteral("(")
              + caseWhen(kBrutto,
                         decimalAmount(QStringLiteral("VRFV.") + brutto(rate) + grossShare(rate)),
                         decimalAmount(QStringLiteral("VRFV.") + netto(rate) + netShare(rate)))
              + QStringLiteral(" - COALESCE(ADV.V") + num(rate) + QStringLiteral(", 0))");
    }
    addCaseWhen(l, kBrutto, c(QStringLiteral("FKT.BRUTTO - ADV.BRUTTO")) + other("BRUTTO"),
                c(QStringLiteral("FKT.NETTO - ADV.NETTO")) + QStringLiteral("+")
                    + c(QStringLiteral("FKT.WARTOSCVAT - ADV.WARTOSCVAT")) + other("BRUTTO"),
                true);
    l << c(QStringLiteral("FKT.WARTOSCVAT - ADV.WARTOSCVAT")) + other("VAT") + QStringLiteral(",");
    for (int i = 0; i < 3; ++i) {
        addCaseWhen(l, kBrutto,
                    c(diff(brutto(kRates[i])) + QStringLiteral(" - ") + finalVat[i])
                        + other(otherNet[i]),
                    c(diff(netto(kRates[i]))) + other(otherNet[i]), true);
    }
    for (int i = 0; i < 4; ++i)
        l << c(diff(plainNetColumns().at(i))) + other(otherPlain[i]) + QStringLiteral(",");
    for (int i = 0; i < 3; ++i)
        l << c(finalVat[i]) + other(otherVat[i]) + QStringLiteral(",");
    l << c(diff(QStringLiteral("KWOTA_VAT_STAWKA_X"))) + other("VX");
    readPeriodFromSums(l, branchStart, period);
    l << QStringLiteral(" FROM");
    l << documentSumsSource(sums);

    // Per final invoice (by its row position), what its chain's advances took: in its
    // currency, and in złoty at each advance's rate for the others, rate by rate as each
    // advance's own register row gives it.
    const QString same = currencyCode(QStringLiteral("IA.WALUTA")) + QStringLiteral(" = ")
                         + currencyCode(QStringLiteral("F.WALUTA"));
    const QString grossBasis = QStringLiteral("IA.LICZOD = 'brutto'");
    auto pln = [](const QString &formula) -> QString {
        return QStringLiteral("CAST((") + formula + QStringLiteral(") * IA.KURS AS NUMERIC(18,2))");
    };
    QStringList sumsOfAdvances;
    auto sum = [&sumsOfAdvances](const QString &condition, const QString &formula,
                                 const QString &name) {
        sumsOfAdvances << QStringLiteral("SUM(CASE WHEN ") + condition + QStringLiteral(" THEN ")
                              + formula + QStringLiteral(" ELSE 0 END) AS ") + name;
    };
    for (const char *column : {"NETTO", "BRUTTO", "WARTOSCVAT"})
        sum(same, QStringLiteral("IA.") + QString::fromLatin1(column), QString::fromLatin1(column));
    for (const QString &column : ViewColumns::rateSplitAmounts())
        sum(same, QStringLiteral("S.") + column, column);
    QString advanceVat[3];
    for (int i = 0; i < 3; ++i) {
        const int rate = kRates[i];
        advanceVat[i] = caseWhen(
            grossBasis, decimalAmount(QStringLiteral("S.") + brutto(rate) + grossShare(rate)),
            decimalAmount(QStringLiteral("S.") + netto(rate) + netShare(rate)));
        sum(same, advanceVat[i], QStringLiteral("V") + num(rate));
    }
    const QString otherCurrency = QStringLiteral("NOT (") + same + QStringLiteral(")");
    sum(otherCurrency,
        caseWhen(grossBasis, pln(QStringLiteral("IA.BRUTTO")),
                 pln(QStringLiteral("IA.NETTO")) + QStringLiteral(" + ")
                     + pln(QStringLiteral("IA.WARTOSCVAT"))),
        QStringLiteral("O_BRUTTO"));
    sum(otherCurrency, pln(QStringLiteral("IA.WARTOSCVAT")), QStringLiteral("O_VAT"));
    for (int i = 0; i < 3; ++i) {
        const int rate = kRates[i];
        sum(otherCurrency,
            caseWhen(
                grossBasis,
                pln(QStringLiteral("S.") + brutto(rate) + QStringLiteral(" - ") + advanceVat[i]),
                pln(QStringLiteral("S.") + netto(rate))),
            QStringLiteral("O_") + QString::fromLatin1(otherNet[i]));
        sum(otherCurrency, pln(advanceVat[i]),
            QStringLiteral("O_") + QString::fromLatin1(otherVat[i]));
    }
    for (int i = 0; i < 4; ++i) {
        sum(otherCurrency, pln(QStringLiteral("S.") + plainNetColumns().at(i)),
            QStringLiteral("O_") + QString::fromLatin1(otherPlain[i]));
    }
    sum(otherCurrency, pln(QStringLiteral("S.KWOTA_VAT_STAWKA_X")), QStringLiteral("O_VX"));
    l << QStringLiteral(" LEFT JOIN (SELECT F.RDB$DB_KEY AS FK, ")
             + sumsOfAdvances.join(QStringLiteral(", "))
             + QStringLiteral(" FROM INVOICE_ADVANCE F JOIN INVOICE_ADVANCE IA ON IA.NR_GLOWNY = "
                              "F.NR_GLOWNY AND IA.KONCOWA = 0 JOIN V_REG_ADVANCE_ITEMS_SUM S ON "
                              "S.NR_FAKTURY = IA.NR_FAKTURY WHERE F.KONCOWA = 1 GROUP BY "
                              "F.RDB$DB_KEY) ADV ON ADV.FK = FKT.RDB$DB_KEY");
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
    const QStringList period = words("DATA_WYST DATA_SP");
    readPeriodFromSums(l, 3, period);
    // The filter needs the header: lines without one have no row here.
    l << QStringLiteral(" FROM");
    l << documentSumsSource(
        {"INVOICE_ADVANCE", "NR_FAKTURY", "INVOICE_ADVANCE_ITEMS", "NR_FAKTURY", period, false});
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
    const QStringList period = words("DATA_WYST DATA_SP");
    readPeriodFromSums(l, 3, period);
    // The filter needs the header: lines without one have no row here.
    l << QStringLiteral(" FROM");
    l << documentSumsSource(
        {"FAKTURY_EXPO", "NR_FAKTURY", "WYST_POZYCJE_EXPO", "NR_FAKTURY", period, false});
    l << QStringLiteral(" WHERE VRFV.DATA_WYST >= '2017-01-01'");
    l << QStringLiteral(";");
    return joined(l);
}

QString createForeignRegisterView(const QString &viewName, bool convert)
{
    // A foreign-language invoice is a sales invoice of the issuer's own like any other: its
    // lines carry the rates, its header the basis and the rate of its currency. It is never
    // sent to KSeF and has no split payment, JPK marks or type of its own.
    QStringList l;
    l << createViewLine(viewName, ViewColumns::registerRow());
    l << QStringLiteral(" AS");
    l << QStringLiteral(" SELECT");
    l << QStringLiteral(" VRFV.NR_FAKTURY,") << QStringLiteral(" CAST(NULL AS VARCHAR(50)),")
      << QStringLiteral(" 31,") << QStringLiteral(" 0,") << kNoSplitPayment
      << QStringLiteral(" 0,");
    addGtuColumns(l);
    addPartyColumns(l, true);
    addRegisterAmountColumns(l, convert);
    const QStringList period = words("DATA_WYST DATA_SP");
    readPeriodFromSums(l, 3, period);
    // Lines without a header have no row here.
    l << QStringLiteral(" FROM");
    l << documentSumsSource(
        {"FAKTURY_ZAGR", "NR_FAKTURY", "WYST_POZYCJE_ZAGR", "NR_FAKTURY", period, false});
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
                    QStringLiteral("WARTOSCVAT"), QStringLiteral("LICZOD"), QStringLiteral("KURS"),
                    QStringLiteral("KONCOWA")});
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
      << QStringLiteral(" FKT.KURS,") << QStringLiteral(" FKT.KONCOWA");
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

// The register row of a FAKTURY_ZAL document: an advance carries the advance paid shared out
// over its order's rates by gross, a final invoice its order less the chain's advances. In PLN
// at the document's rate when convert.
static QString advanceRegisterView(const QString &viewName, bool convert)
{
    const AdvanceRowAmounts paid
        = paidShareAmounts(QStringLiteral("SHO"), convert ? QStringLiteral("FKT.KURS") : QString());
    const AdvanceRowAmounts final = finalAdvanceAmounts(convert);
    const QString finalInvoice = QStringLiteral("FKT.KONCOWA = 1");
    QStringList columns = ViewColumns::registerRow();
    if (!convert)
        columns.removeAt(1); // no NUMER_KSEF
    QStringList l;
    l << createViewLine(viewName, columns);
    l << QStringLiteral(" AS");
    l << QStringLiteral(" SELECT");
    l << QStringLiteral(" VRFV.NR_FAKTURY,");
    if (convert)
        l << QStringLiteral(" FKT.NUMER_KSEF,");
    l << QStringLiteral(" 6,") << QStringLiteral(" 0,") << kNoSplitPayment
      << QStringLiteral(" FKT.JPK_FLAG,");
    addGtuColumns(l);
    l << QStringLiteral(" FKT.ID_SPRZEDAWCY,") << QStringLiteral(" FKT.DATA_WYST,")
      << QStringLiteral(" FKT.DATA_SPRZEDAZY,") << QStringLiteral(" FKT.IDENT_KONTRAHENTA,")
      << QStringLiteral(" FKT.IDENT_KONTRAHENTA_DANE,");
    // The amount received, or left on a final invoice (V_REJESTR_FAKTUR_ZAL_DANE). In złoty
    // a final invoice's gross is what its converted nets and VAT add up to, as its printout
    // gives it: the remainder converted whole may differ from that by a grosz.
    if (convert) {
        QStringList parts;
        for (int i = 0; i < 3; ++i)
            parts << final.net[i] << final.vat[i];
        for (int i = 0; i < 4; ++i)
            parts << final.plain[i];
        l << QStringLiteral(" CAST(CASE WHEN ") + finalInvoice + QStringLiteral(" THEN ")
                 + parts.join(QStringLiteral(" + "))
                 + QStringLiteral(" ELSE FKT.WPLACONO * FKT.KURS END AS NUMERIC(18,2)),");
    } else {
        l << QStringLiteral(" CAST(FKT.WPLACONO AS NUMERIC(18,2)),");
    }
    // Cast as the registers always gave this column.
    l << QStringLiteral(" CAST(CASE WHEN ") + finalInvoice;
    l << QStringLiteral("  THEN ") + final.vat[0] + QStringLiteral(" + ") + final.vat[1]
             + QStringLiteral(" + ") + final.vat[2];
    l << QStringLiteral("  ELSE ") + paid.vat[0] + QStringLiteral(" + ") + paid.vat[1]
             + QStringLiteral(" + ") + paid.vat[2];
    l << QStringLiteral(" END AS NUMERIC(18,2)),");
    for (int i = 0; i < 3; ++i)
        addCaseWhen(l, finalInvoice, final.net[i], paid.net[i], true);
    for (int i = 0; i < 4; ++i)
        addCaseWhen(l, finalInvoice, final.plain[i], paid.plain[i], true);
    for (int i = 0; i < 3; ++i)
        addCaseWhen(l, finalInvoice, final.vat[i], paid.vat[i], true);
    l << QStringLiteral(" CAST(VRFV.KWOTA_VAT_STAWKA_X AS NUMERIC(18,2))");
    l << QStringLiteral(" FROM V_REJESTR_FAKTUR_ZAL_S VRFV LEFT JOIN V_REJESTR_FAKTUR_ZAL_DANE FKT "
                        "ON FKT.NR_FAKTURY = VRFV.NR_FAKTURY");
    l << advanceSharesJoins();
    return joined(l);
}

QString createAdvanceInvoiceRegisterView()
{
    return advanceRegisterView(QStringLiteral("V_REJESTR_FAKTUR_ZAL_SUMAN"), true);
}

QString createAdvanceKsefRegisterView()
{
    return advanceRegisterView(QStringLiteral("V_REG_ADVANCE_KSEF"), false);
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

void addChainedCorrectionRegisterColumns(QStringList &lines, bool convert)
{
    // Every amount is the change in the document currency, state after less state before,
    // converted with convert at the corrected invoice's rate (INV.KURS): a change of the tax
    // base is converted at the rate used for the invoice, whatever rate the day of the
    // correction has.
    auto c = [convert](const QString &formula) -> QString {
        if (convert)
            return QStringLiteral(" CAST((") + formula
                   + QStringLiteral(") * INV.KURS AS NUMERIC(18,2)) ");
        return QStringLiteral(" ") + formula + QStringLiteral(" ");
    };
    // The amounts by rate keep the column type the registers always gave them: the result
    // of a sum, not of a cast.
    auto sum = [&c](const QString &formula) -> QString {
        return c(formula) + QStringLiteral("+ 0");
    };
    // The state before: the corrected invoice's register row in its currency (INV_ITEMS)
    // for the first correction, else the lines of the previous correction (sums PS, basis of
    // its header PK).
    auto before = [](const QString &first, const QString &chained) -> QString {
        return QStringLiteral("(CASE WHEN PK.NR_F_KORYG IS NULL THEN ") + first
               + QStringLiteral(" ELSE ") + chained + QStringLiteral(" END)");
    };
    const QString prevBrutto = QStringLiteral("PK.LICZOD = 'brutto'");
    // A previous correction without lines left nothing.
    auto ps = [](const QString &column) -> QString {
        return QStringLiteral("COALESCE(PS.") + column + QStringLiteral(", 0)");
    };
    auto basis = [](const QString &condition, const QString &gross, const QString &net) -> QString {
        return QStringLiteral("(CASE WHEN ") + condition + QStringLiteral(" THEN ") + gross
               + QStringLiteral(" ELSE ") + net + QStringLiteral(" END)");
    };

    lines << QStringLiteral(" INV_ITEMS.ID_SPRZEDAWCY,") << QStringLiteral(" FKT.DATA_WYST,")
          << QStringLiteral(" FKT.DATA_WYST,") << QStringLiteral(" INV_ITEMS.IDENT_KONTRAHENTA,")
          << QStringLiteral(" INV_ITEMS.IDENT_KONTRAHENTA_DANE,");

    // The change of each rate column in the currency, state after less state before.
    QStringList netChanges;
    for (int rate : kRates) {
        const QString after
            = basis(kBrutto,
                    QStringLiteral("VRFV.") + brutto(rate) + QStringLiteral(" - ")
                        + decimalAmount(QStringLiteral("VRFV.") + brutto(rate) + grossShare(rate)),
                    QStringLiteral("VRFV.") + netto(rate));
        const QString previous = basis(prevBrutto,
                                       ps(brutto(rate)) + QStringLiteral(" - ")
                                           + decimalAmount(ps(brutto(rate)) + grossShare(rate)),
                                       ps(netto(rate)));
        netChanges << after + QStringLiteral(" - ")
                          + before(QStringLiteral("INV_ITEMS.") + netto(rate), previous);
    }
    for (const QString &column : plainNetColumns()) {
        netChanges << QStringLiteral("VRFV.") + column + QStringLiteral(" - ")
                          + before(QStringLiteral("INV_ITEMS.") + column, ps(column));
    }
    QStringList vatChanges;
    for (int rate : kRates) {
        const QString after = basis(
            kBrutto, decimalAmount(QStringLiteral("VRFV.") + brutto(rate) + grossShare(rate)),
            decimalAmount(QStringLiteral("VRFV.") + netto(rate) + netShare(rate)));
        const QString previous
            = basis(prevBrutto, decimalAmount(ps(brutto(rate)) + grossShare(rate)),
                    decimalAmount(ps(netto(rate)) + netShare(rate)));
        vatChanges << after + QStringLiteral(" - ")
                          + before(QStringLiteral("INV_ITEMS.") + vat(rate), previous);
    }
    vatChanges << QStringLiteral("VRFV.KWOTA_VAT_STAWKA_X - ")
                      + before(QStringLiteral("INV_ITEMS.KWOTA_VAT_STAWKA_X"),
                               ps(QStringLiteral("KWOTA_VAT_STAWKA_X")));

    if (convert) {
        // In PLN every rate's change is converted on its own, as the JPK declares it; the
        // row's VAT is the sum of its rates' converted VAT and its gross the sum of every
        // converted net and VAT, so the row adds up to its columns.
        QStringList convertedVat;
        for (const QString &change : vatChanges)
            convertedVat << c(change);
        QStringList convertedGross;
        for (const QString &change : netChanges)
            convertedGross << c(change);
        convertedGross << convertedVat;
        lines << decimalAmount(convertedGross.join(QLatin1Char('+'))) + QStringLiteral(",");
        lines << decimalAmount(convertedVat.join(QLatin1Char('+'))) + QStringLiteral(",");
    } else {
        // The header of a correction holds the change itself; the first one's is read
        // against the invoice's header and register row, as it always was.
        const QString firstGross
            = basis(kBrutto, QStringLiteral("FKT.BRUTTO + INV.BRUTTO - INV_ITEMS.KWOTA_BRUTTO"),
                    QStringLiteral("FKT.NETTO + INV.NETTO + FKT.WARTOSCVAT + INV.WARTOSCVAT - "
                                   "INV_ITEMS.KWOTA_BRUTTO"));
        const QString chainedGross = basis(kBrutto, QStringLiteral("FKT.BRUTTO"),
                                           QStringLiteral("FKT.NETTO + FKT.WARTOSCVAT"));
        lines << c(decimalAmount(before(firstGross, chainedGross))) + QStringLiteral(",");
        lines << c(decimalAmount(
                     before(QStringLiteral("FKT.WARTOSCVAT + INV.WARTOSCVAT - INV_ITEMS.KWOTA_VAT"),
                            QStringLiteral("FKT.WARTOSCVAT"))))
                     + QStringLiteral(",");
    }
    for (const QString &change : netChanges)
        lines << sum(change) + QStringLiteral(",");
    for (int i = 0; i < vatChanges.size(); ++i)
        lines << sum(vatChanges.at(i))
                     + (i + 1 < vatChanges.size() ? QStringLiteral(",") : QString());
}

// The register columns of a correction from its party's header (alias) and the change from the
// state before to the state after.
static void addStateChangeColumns(QStringList &lines, bool convert, const QString &partyAlias,
                                  const StateAmounts &after, const StateAmounts &before)
{
    // Converted at the corrected document's rate (INV.KURS), as an invoice's corrections are:
    // a change of the tax base is converted at the rate used for the document it corrects,
    // whatever rate the day of the correction has.
    auto c = [convert](const QString &formula) -> QString {
        if (convert)
            return QStringLiteral(" CAST((") + formula
                   + QStringLiteral(") * INV.KURS AS NUMERIC(18,2)) ");
        return QStringLiteral(" ") + formula + QStringLiteral(" ");
    };
    auto sum = [&c](const QString &formula) -> QString {
        return c(formula) + QStringLiteral("+ 0");
    };
    const QString p = partyAlias + QLatin1Char('.');
    lines << QStringLiteral(" ") + p + QStringLiteral("ID_SPRZEDAWCY,")
          << QStringLiteral(" FKT.DATA_WYST,") << QStringLiteral(" FKT.DATA_WYST,")
          << QStringLiteral(" ") + p + QStringLiteral("ID_KONTRAHENTA,");
    addCaseWhen(lines, p + QStringLiteral("ID_KONTRAHENTA2 <> ''"),
                p + QStringLiteral("ID_KONTRAHENTA2"), p + QStringLiteral("ID_KONTRAHENTA"), true);

    // Each column is the state after less the state before; the totals are the sums of the
    // columns, so that the row adds up.
    QStringList net;
    QStringList vat;
    QStringList vatChanges;
    for (int i = 0; i < 3; ++i) {
        net << QStringLiteral("(") + after.net[i] + QStringLiteral(" - ") + before.net[i]
                   + QStringLiteral(")");
        vat << QStringLiteral("(") + after.vat[i] + QStringLiteral(" - ") + before.vat[i]
                   + QStringLiteral(")");
    }
    QStringList plain;
    for (int i = 0; i < 4; ++i)
        plain << QStringLiteral("(") + after.plain[i] + QStringLiteral(" - ") + before.plain[i]
                     + QStringLiteral(")");
    const QString vatX = QStringLiteral("(") + after.vatX + QStringLiteral(" - ") + before.vatX
                         + QStringLiteral(")");
    if (convert) {
        // In PLN each column is converted on its own, as the JPK declares it, and the totals
        // add up the converted columns.
        QStringList convertedVat;
        for (const QString &change : vat)
            convertedVat << c(change);
        convertedVat << c(vatX);
        QStringList convertedGross;
        for (const QString &change : net + plain)
            convertedGross << c(change);
        convertedGross << convertedVat;
        lines << decimalAmount(convertedGross.join(QLatin1Char('+'))) + QStringLiteral(",");
        lines << decimalAmount(convertedVat.join(QLatin1Char('+'))) + QStringLiteral(",");
    } else {
        const QString vatTotal = vat.join(QStringLiteral(" + ")) + QStringLiteral(" + ") + vatX;
        lines << c(decimalAmount(net.join(QStringLiteral(" + ")) + QStringLiteral(" + ")
                                 + plain.join(QStringLiteral(" + ")) + QStringLiteral(" + ")
                                 + vatTotal))
                     + QStringLiteral(",");
        lines << c(decimalAmount(vatTotal)) + QStringLiteral(",");
    }
    for (const QString &change : net)
        lines << sum(change) + QStringLiteral(",");
    for (const QString &change : plain)
        lines << sum(change) + QStringLiteral(",");
    for (const QString &change : vat)
        lines << sum(change) + QStringLiteral(",");
    lines << sum(vatX);
}

namespace {

enum class Chain { None, Invoice, Lines };

// One kind of correction of the correction register.
struct CorrectionBranch
{
    const char *invoiceTable;
    QString invoiceItems;
    const char *filter;
    const char *numerKsef;
    const char *rodzaj;
    const char *typ;
    bool convert;
    // The corrections of an invoice build on one another and convert their change at the
    // invoice's rate; those of an advance or final invoice build on one another from the
    // rate sums (invoiceItems) of the corrected document's lines.
    Chain chain = Chain::None;
    bool advanceShares = false;
};

// The corrections of sales invoices (kind F) in the register, in PLN or in the currency.
CorrectionBranch invoiceCorrections(bool convert)
{
    return {"FAKTURY",
            QStringLiteral("V_REJESTR_FAKTUR_VAT_SUMAN_JPK"),
            " WHERE FKT.RODZAJ_KOR = 'F'",
            " FKT.NUMER_KSEF,",
            " INV.RODZAJ,",
            " INV.ITYP,",
            convert,
            Chain::Invoice};
}

// One branch of the correction register from " SELECT" to its filter. headerFilter,
// headerSource and headerPosition select the corrections read, as DocumentSums has them
// (every one when empty).
QStringList correctionRegisterBranch(const CorrectionBranch &branch,
                                     const QString &headerFilter = QString(),
                                     const QString &headerSource = QString(),
                                     const QString &headerPosition = QString(),
                                     const QString &correctedIssuer = QString())
{
    QStringList l;
    l << QStringLiteral(" SELECT");
    l << QStringLiteral(" VRFV.NR_FAKTURY,") << QString::fromLatin1(branch.numerKsef)
      << QString::fromLatin1(branch.rodzaj) << QString::fromLatin1(branch.typ)
      << QStringLiteral(" '0',") << QStringLiteral(" INV.JPK_FLAG,");
    addGtuColumns(l);
    if (branch.chain == Chain::Invoice) {
        addChainedCorrectionRegisterColumns(l, branch.convert);
    } else if (branch.chain == Chain::Lines) {
        // The state before is the corrected document's lines for the first correction,
        // else the previous correction's; an advance that is not final changes by what
        // its advance shares out over the rates, a final invoice by its lines.
        const StateAmounts linesBefore = chooseState(
            QStringLiteral("PK.NR_F_KORYG IS NULL"),
            linesState(QStringLiteral("INV_ITEMS"), QStringLiteral("INV.LICZOD = 'brutto'")),
            linesState(QStringLiteral("PS"), QStringLiteral("PK.LICZOD = 'brutto'")));
        const StateAmounts linesAfter = linesState(QStringLiteral("VRFV"), kBrutto);
        if (branch.advanceShares) {
            const QString final = QStringLiteral("INV.KONCOWA = 1");
            addStateChangeColumns(
                l, branch.convert, QStringLiteral("INV"),
                chooseState(final, linesAfter, sharesState(QStringLiteral("SHA"))),
                chooseState(final, linesBefore, sharesState(QStringLiteral("SHB"))));
        } else {
            addStateChangeColumns(l, branch.convert, QStringLiteral("INV"), linesAfter,
                                  linesBefore);
        }
    } else {
        addCorrectionRegisterColumns(l, branch.convert);
    }
    QStringList period = words("DATA_WYST");
    readPeriodFromSums(l, 0, period);
    // The issuer is the corrected invoice's; where the header's source joins that invoice,
    // it is read in the sums, so that a reader's issuer narrows the corrections before
    // their lines and the corrected invoice's register are read.
    if (!correctedIssuer.isEmpty()) {
        period << correctedIssuer;
        for (QString &line : l)
            line.replace(QStringLiteral("INV_ITEMS.ID_SPRZEDAWCY,"),
                         QStringLiteral("VRFV.ID_SPRZEDAWCY,"));
    }
    // Every branch filters on the correction kind of the header: lines without one have
    // no row here.
    l << QStringLiteral(" FROM");
    l << documentSumsSource({"FAKTURY_KORYG", "NR_F_KORYG", "WYST_POZYCJE_KORYG", "NR_F_KORYG",
                             period, false, false, headerFilter, headerSource, headerPosition});
    l << QStringLiteral(" LEFT JOIN ") + QString::fromLatin1(branch.invoiceTable)
             + QStringLiteral(" INV ON INV.NR_FAKTURY = FKT.NR_FAKTURY");
    l << QStringLiteral(" LEFT JOIN ") + branch.invoiceItems
             + QStringLiteral(" INV_ITEMS ON INV.NR_FAKTURY = INV_ITEMS.NR_FAKTURY");
    if (branch.chain != Chain::None) {
        l << QStringLiteral(" LEFT JOIN FAKTURY_KORYG PK ON PK.NR_F_KORYG = ")
                 + CorrectionChain::previousCorrectionNumber(QStringLiteral("FKT"));
        l << QStringLiteral(" LEFT JOIN V_REJESTR_FKTR_KORYGUJACYCH_S PS ON PS.NR_FAKTURY = "
                            "PK.NR_F_KORYG");
    }
    if (branch.advanceShares) {
        const QString shares = advanceSharesSource();
        l << QStringLiteral(" LEFT JOIN ") + shares
                 + QStringLiteral(" SHA ON SHA.NR = VRFV.NR_FAKTURY");
        l << QStringLiteral(" LEFT JOIN ") + shares
                 + QStringLiteral(" SHB ON SHB.NR = COALESCE(PK.NR_F_KORYG, FKT.NR_FAKTURY)");
    }
    l << QString::fromLatin1(branch.filter);
    return l;
}

} // namespace

QString createCorrectionRegisterView(const QString &viewName, bool convert)
{
    const QString suffix = convert ? QString() : QStringLiteral("_JPK");
    // The corrected document of an older FAKTURY_ZAL correction is always read converted:
    // its register row exists in PLN only. A correction of a FAKTURY_ZAL document built from
    // lines gives its change in the currency, converted in the PLN register only.
    const CorrectionBranch branches[] = {
        invoiceCorrections(convert),
        {"INVOICE_ADVANCE", QStringLiteral("V_REG_ADVANCE_ITEMS_SUM"),
         " WHERE FKT.RODZAJ_KOR = 'ZAL'", " FKT.NUMER_KSEF,", " 34,", " 0,", convert, Chain::Lines},
        {"FAKTURY_ZAL", QStringLiteral("V_REJESTR_FAKTUR_ZAL_SUMAN_DOC"),
         " WHERE FKT.RODZAJ_KOR = 'T'", " FKT.NUMER_KSEF,", " 6,", " 0,", true},
        {"FAKTURY_ZAL", QStringLiteral("V_REJESTR_FAKTUR_ZAL_S"),
         " WHERE FKT.RODZAJ_KOR = 'ZAL_KSEF'", " FKT.NUMER_KSEF,", " 6,", " 0,", convert,
         Chain::Lines, true},
    };

    QStringList l;
    l << createViewLine(viewName, ViewColumns::registerRow());
    l << QStringLiteral(" AS");
    bool first = true;
    for (const CorrectionBranch &branch : branches) {
        if (!first)
            l << QStringLiteral(" UNION");
        first = false;
        l << correctionRegisterBranch(branch);
    }
    l << QStringLiteral(";");
    return joined(l);
}

QStringList lineRateSplitAmounts(const QString &alias)
{
    const std::vector<RateSplitCase> cases = rateSplitCases(alias);
    QStringList amounts;
    for (int i = 0; i < ViewColumns::rateSplitAmounts().size(); ++i) {
        const RateSplitCase &c = cases.at(std::size_t(i));
        amounts << QStringLiteral("CASE WHEN ") + c.condition + QStringLiteral(" THEN ") + c.value
                       + QStringLiteral(" ELSE ") + c.otherwise + QStringLiteral(" END");
    }
    return amounts;
}

QStringList olderRrInvoiceRegisterSelect(const QString &headerSource, const QString &headerPosition)
{
    return salesRegisterSelect(true, ViewTexts::Plain, QString(), headerSource, headerPosition);
}

QStringList olderRrCorrectionRegisterSelect(const QString &headerFilter,
                                            const QString &headerSource,
                                            const QString &headerPosition,
                                            const QString &correctedIssuer)
{
    return correctionRegisterBranch(invoiceCorrections(true), headerFilter, headerSource,
                                    headerPosition, correctedIssuer);
}

QString createAllSalesRegisterView(ViewTexts texts)
{
    QStringList l;
    l << createViewLine(QStringLiteral("V_REJESTR_FAKTUR_ALL_SUMAN"), ViewColumns::registerRow());
    l << QStringLiteral(" AS");
    if (texts == ViewTexts::Keyed) {
        // With the sales numbers keyed, the sales register has no repeated rows: it joins as
        // it is, and of the other registers' rows (repeats among them removed) only those
        // the sales register does not hold already are added. The rows are those of the
        // union of all six, without sorting the sales rows, the most of them, to find
        // repeats.
        l << QStringLiteral(" SELECT * FROM V_REJESTR_FAKTUR_VAT_SUMAN")
          << QStringLiteral(" UNION ALL") << QStringLiteral(" SELECT * FROM (")
          << QStringLiteral(" SELECT * FROM V_REG_ADVANCE_FINAL") << QStringLiteral(" UNION")
          << QStringLiteral(" SELECT * FROM V_REJESTR_FKTR_KOR_SUMN") << QStringLiteral(" UNION")
          << QStringLiteral(" SELECT * FROM V_REJESTR_FAKTUR_ZAL_SUMAN") << QStringLiteral(" UNION")
          << QStringLiteral(" SELECT * FROM V_REJESTR_FAKTUR_EXP_SUMA") << QStringLiteral(" UNION")
          << QStringLiteral(" SELECT * FROM V_REJESTR_FAKTUR_ZAGR_SUMA") << QStringLiteral(" ) R");
        l << notAmongRowsOf(QStringLiteral("V_REJESTR_FAKTUR_VAT_SUMAN S"),
                            ViewColumns::registerRow(), {QStringLiteral("SPLIT_PAYMENT")});
        l << QStringLiteral(";");
        return joined(l);
    }
    l << QStringLiteral(" SELECT * FROM V_REJESTR_FAKTUR_VAT_SUMAN") << QStringLiteral(" UNION")
      << QStringLiteral(" SELECT * FROM V_REG_ADVANCE_FINAL") << QStringLiteral(" UNION")
      << QStringLiteral(" SELECT * FROM V_REJESTR_FKTR_KOR_SUMN") << QStringLiteral(" UNION")
      << QStringLiteral(" SELECT * FROM V_REJESTR_FAKTUR_ZAL_SUMAN") << QStringLiteral(" UNION")
      << QStringLiteral(" SELECT * FROM V_REJESTR_FAKTUR_EXP_SUMA") << QStringLiteral(" UNION")
      << QStringLiteral(" SELECT * FROM V_REJESTR_FAKTUR_ZAGR_SUMA");
    l << QStringLiteral(";");
    return joined(l);
}

} // namespace ViewSql
