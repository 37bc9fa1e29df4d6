/*
 * Builds the SELECT behind a document list from the shared filter state, the search text and the
 * chosen sort column. Text and bound values grow together in an SqlFragment, so the values must
 * stay in the order of their "?" marks. getSelect puts the parts in order: columns and table,
 * search clause, filter conditions, sorting. The receipt list brings its own conditions and
 * search, and the factory at the end picks the builder for a list. toNamedParameters then turns a
 * finished fragment into SQL with named parameters.
 */
#include "FilterPreferences.h"

#include "FilterData.h"

#include <DataAccess.h>
#include <SearchPattern.h>
#include <Weakmethods.h>

#include <QRegularExpression>

namespace {

// LIKE takes the backslashes added by containsPattern as an escape only when the clause declares
// it. The SQL text holds a single backslash.
const QString kEscape = QStringLiteral(" ESCAPE '\\'");

// Joining text and values in one step keeps each value at the position of its "?".
void append(SqlFragment &to, const SqlFragment &part)
{
    to.text += part.text;
    to.values += part.values;
}

// The text must hold exactly one "?", or every later value would be bound to the wrong mark.
void append(SqlFragment &to, const QString &text, const QVariant &value)
{
    to.text += text;
    to.values.append(value);
}

// A case-sensitive "contains" pattern whose own "%", "_" and "\" match themselves.
QString containsPattern(const QString &text)
{
    QString pattern;
    for (QChar c : text) {
        // The backslash is escaped too, or one typed by the user would change the meaning of the
        // character after it. Typing 50%_a gives %50\%\_a%.
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            pattern.append(QLatin1Char('\\'));
        pattern.append(c);
    }
    return QLatin1Char('%') + pattern + QLatin1Char('%');
}

// "column LIKE ?" with room in the parameter for the pattern (bare, the server would size it
// after the column and refuse a longer text).
QString likeParameter(const QString &column, const QString &pattern)
{
    // The leading blank lets the clause follow WHERE or OR directly.
    return QLatin1Char(' ') + column + QStringLiteral(" LIKE ") + likePatternParameter(pattern)
           + kEscape;
}

// A letter, then letters, digits, "_" or "$"; an empty name fails. Column names are put into the
// SQL text itself, since a parameter cannot stand for a name.
bool isIdentifier(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    return pattern.match(name).hasMatch();
}

} // namespace

// The getters read through the filter pointer without a check, so it must not be null and must
// stay valid while they are used. A change to the shared state shows in the next statement built.
// The column list and the table, key and item table names go into the SQL as plain text.
FilterPreferences::FilterPreferences(FilterDataI *filterData, const QString &columns,
                                     const QString &table, const QString &keyColumn,
                                     const QString &itemsTable)
    : m_filterData(filterData)
    , m_keyColumn(keyColumn)
    , m_columns(columns)
    , m_table(table)
    , m_itemsTable(itemsTable)
{
}

bool FilterPreferences::isFilterOn() const
{
    return m_filterData->isFilterOn();
}

QDate FilterPreferences::getDateFrom() const
{
    return m_filterData->getDateFrom();
}

QDate FilterPreferences::getDateTo() const
{
    return m_filterData->getDateTo();
}

QString FilterPreferences::getVendor() const
{
    return m_filterData->getVendor();
}

QString FilterPreferences::getPurchaser() const
{
    return m_filterData->getPurchaser();
}

bool FilterPreferences::isBySaleDate() const
{
    return m_filterData->isBySaleDate();
}

bool FilterPreferences::isTransferOnly() const
{
    return m_filterData->isTransferOnly();
}

bool FilterPreferences::isUnpaidOnly() const
{
    return m_filterData->isUnpaidOnly();
}

bool FilterPreferences::isOverdueOnly() const
{
    return m_filterData->isOverdueOnly();
}

bool FilterPreferences::isFinalOnly() const
{
    // Without the column test a ticked box would make the statement name a column the table lacks.
    // The box is tested first, so the database is asked only when it is ticked.
    return m_filterData->isFinalOnly() && hasFinalColumn();
}

bool FilterPreferences::hasFinalColumn() const
{
    // A negative value means not asked yet; the answer is kept as 0 or 1, so the catalogue is
    // queried once per object.
    if (m_finalColumn < 0)
        m_finalColumn = hasColumn(QStringLiteral("KONCOWA")) ? 1 : 0;
    return m_finalColumn == 1;
}

// Gives the conditions without a leading WHERE or AND, which the caller writes. The two date
// limits are there in every case, so each optional condition can simply start with AND.
SqlFragment FilterPreferences::getWhereClause()
{
    SqlFragment where;
    // One choice of column serves both limits, and both include the day itself.
    const QString column = isBySaleDate() ? QStringLiteral("DATA_SP") : QStringLiteral("DATA_WYST");
    append(where, QStringLiteral(" FKT.") + column + QStringLiteral(" >= ?"), getDateFrom());
    append(where, QStringLiteral(" AND FKT.") + column + QStringLiteral(" <= ?"), getDateTo());
    if (isTransferOnly())
        append(where, QStringLiteral(" AND FKT.FORMA_PL = ?"), QStringLiteral("przelewem"));
    // A nonzero ZAPLACONA counts as unpaid here, and again in the overdue condition below.
    if (isUnpaidOnly())
        where.text += QStringLiteral(" AND FKT.ZAPLACONA <> 0");
    // The comparison is strict: a document due today is not overdue yet. With the unpaid box
    // ticked too, the ZAPLACONA test appears twice, which does not change the result.
    if (isOverdueOnly())
        append(where, QStringLiteral(" AND FKT.DATA_PL < ? AND FKT.ZAPLACONA <> 0"),
               currentDate());
    if (isFinalOnly())
        where.text += QStringLiteral(" AND FKT.KONCOWA = 1");
    // An entry that names no issuer or customer (the boxes' empty or "all" entries, one
    // deleted since it was kept) filters nothing.
    const QString vendor = getVendor();
    if (!vendor.isEmpty()
        && DataAccessI::exists(QStringLiteral("SELECT 1 FROM SPRZEDAWCY WHERE IDENT = :IDENT"),
                               {{QStringLiteral("IDENT"), vendor}}))
        append(where, QStringLiteral(" AND FKT.ID_SPRZEDAWCY = ?"), vendor);
    const QString purchaser = getPurchaser();
    if (!purchaser.isEmpty()
        && DataAccessI::exists(QStringLiteral("SELECT 1 FROM KONTRAHENCI WHERE IDENT = :IDENT"),
                               {{QStringLiteral("IDENT"), purchaser}}))
        append(where, QStringLiteral(" AND FKT.ID_KONTRAHENTA = ?"), purchaser);
    // A local copy, so turning "PLN" into the stored spelling leaves the filter state as it was.
    QString currency = m_filterData->getCurrency();
    if (!currency.isEmpty() && currency != QLatin1String("Wszystkie")) {
        // The zloty is stored as "zł".
        if (currency == QLatin1String("PLN"))
            currency = QStringLiteral("zł");
        append(where, QStringLiteral(" AND FKT.WALUTA = ?"), currency);
    }
    return where;
}

SqlFragment FilterPreferences::getSelect()
{
    // Each row is one document by its key, and the item search asks with EXISTS, so no
    // statement needs DISTINCT.
    SqlFragment statement;
    statement.text = QStringLiteral("SELECT ") + m_columns + QStringLiteral(" FROM ") + m_table
                     + QStringLiteral(" FKT");
    if (!m_filterData->getSearchText().isEmpty()) {
        // The search must come before the filter: mode 1 replaces the whole statement and its
        // values, which would drop conditions already added. The search clause also brings the
        // WHERE, so the filter joins with AND.
        appendSearchClause(statement);
        if (isFilterOn()) {
            statement.text += QStringLiteral(" AND");
            append(statement, getWhereClause());
        }
    } else if (isFilterOn()) {
        statement.text += QStringLiteral(" WHERE");
        append(statement, getWhereClause());
    }
    // Sorting closes the statement and adds no values, so the order of the parameters is
    // unaffected.
    statement.text += orderByClause();
    return statement;
}

void FilterPreferences::appendSearchClause(SqlFragment &statement)
{
    const QString text = m_filterData->getSearchText();
    switch (m_filterData->getSearchMode()) {
    case 0:
        // The pattern is used twice: in the text to size the parameter, and as the value bound to
        // it.
        append(statement,
               QStringLiteral(" WHERE")
                   + likeParameter(QStringLiteral("FKT.") + m_keyColumn, containsPattern(text)),
               containsPattern(text));
        break;
    case 1:
        // The join has to stand before WHERE, so the statement is started again rather than
        // extended. The values are cleared with the text they belonged to.
        statement.text = QStringLiteral("SELECT ") + m_columns + QStringLiteral(" FROM ") + m_table
                         + QStringLiteral(" FKT LEFT JOIN KONTRAHENCI KNT ON FKT.ID_KONTRAHENTA = "
                                          "KNT.IDENT ");
        statement.values.clear();
        append(statement, getPurchaserSearchClause());
        break;
    case 2:
        // The item table must have a column named like the document's key. The bracket opened here
        // is closed after the name condition, so filter conditions added later apply to the
        // document and not to the item.
        statement.text += QStringLiteral(" WHERE EXISTS (SELECT 1 FROM ") + m_itemsTable
                          + QStringLiteral(" I WHERE I.") + m_keyColumn + QStringLiteral(" = FKT.")
                          + m_keyColumn + QStringLiteral(" AND");
        append(statement, sqlLikeClause(QStringLiteral("I.NAZWA"), text, true));
        statement.text += QLatin1Char(')');
        break;
    default:
        break;
    }
}

SqlFragment FilterPreferences::getPurchaserSearchClause()
{
    const QString text = m_filterData->getSearchText();
    QString nip = text.trimmed();
    // Hyphens are taken out of the typed text and, by REPLACE, out of the column, so 123-456-78-90
    // finds 1234567890 and the other way round.
    nip.remove(QLatin1Char('-'));
    SqlFragment clause;
    // The brackets hold the OR parts together; without them an AND from the filter would bind to
    // the last part only.
    clause.text = QStringLiteral("WHERE (");
    append(clause, sqlLikeClause(QStringLiteral("KNT.IDENT"), text, true));
    // "OR" is added without blanks, so the clauses on both sides must bring their own.
    clause.text += QStringLiteral("OR");
    append(clause, sqlLikeClause(QStringLiteral("KNT.FIRMA"), text, true));
    clause.text += QStringLiteral("OR");
    append(clause, sqlLikeClause(QStringLiteral("KNT.NAZWISKO"), text, true));
    clause.text += QStringLiteral("OR");
    append(clause, likeParameter(QStringLiteral("REPLACE(KNT.NIP, '-', '')"), containsPattern(nip)),
           containsPattern(nip));
    clause.text += QStringLiteral(") ");
    return clause;
}

// SQL applies a direction to one sort term only, so it is repeated after each of them.
QString FilterPreferences::orderByClause() const
{
    const QString &s = m_sortColumn;
    const QString &d = m_sortDirection;
    const QString key = QStringLiteral("FKT.") + m_keyColumn;
    // Shorter numbers come first, then equal lengths by text: ascending, "9/2024" stands before
    // "10/2024", which plain text order would reverse.
    const QString byNumber = QStringLiteral(", char_length(trim(") + key + QStringLiteral(")) ") + d
                             + QStringLiteral(", trim(") + key + QStringLiteral(") ") + d;
    // Year and month come before the number and the day is left out, so within a month number 2
    // dated the 10th stands before number 3 dated the 5th.
    if (s == u"NR_FAKTURY" || s == u"NR_F_KORYG" || s == u"ID") {
        const QString date = s == u"ID" ? QStringLiteral("FKT.DATA") : QStringLiteral("FKT.DATA_WYST");
        return QStringLiteral(" ORDER BY extract (year from ") + date + QStringLiteral(") ") + d
               + QStringLiteral(", extract (month from ") + date + QStringLiteral(") ") + d
               + byNumber;
    }
    // Documents of the same date are ordered by number.
    if (s == u"DATA" || s == u"DATA_WYST")
        return QStringLiteral(" ORDER BY FKT.") + s + QLatin1Char(' ') + d + byNumber;
    // UPPER makes the order ignore case.
    if (s == u"ID_SPRZEDAWCY" || s == u"ID_NABYWCY" || s == u"MIEJSCE")
        return QStringLiteral(" ORDER BY UPPER(FKT.") + s + QStringLiteral(") ") + d;
    // The untitled note column sorts by the note.
    if (s.isEmpty())
        return QStringLiteral(" ORDER BY FKT.NOTATKA ") + d;
    return QStringLiteral(" ORDER BY FKT.") + s + QLatin1Char(' ') + d;
}

bool FilterPreferences::hasColumn(const QString &column) const
{
    // Looks the column up in Firebird's system table, where names written without quotes are kept
    // in upper case, so both names must be given that way. A name that is no identifier is refused
    // without a query.
    return isIdentifier(column)
           && DataAccessI::exists(
               QStringLiteral("SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                              ":TABLE_NAME AND RDB$FIELD_NAME = :FIELD_NAME"),
               {{QStringLiteral("TABLE_NAME"), m_table}, {QStringLiteral("FIELD_NAME"), column}});
}

// Choosing the current column again flips the direction; another column keeps the direction in
// force. From DATA ascending, "data " gives DATA descending, and "ID" after that gives ID
// descending. A name the table lacks changes nothing, while an empty one is let through for the
// note column.
void FilterPreferences::setSortColumn(const QString &column)
{
    const QString name = column.trimmed().toUpper();
    if (!name.isEmpty() && !hasColumn(name))
        return;
    if (name == m_sortColumn)
        m_sortDirection = m_sortDirection == u"ASC" ? QStringLiteral("DESC") : QStringLiteral("ASC");
    m_sortColumn = name;
}

FilterPreferencesReceipt::FilterPreferencesReceipt(FilterDataI *filterData, const QString &columns,
                                                   const QString &table, const QString &keyColumn,
                                                   const QString &itemsTable)
    : FilterPreferences(filterData, columns, table, keyColumn, itemsTable)
{
    // Set after the base constructor has run, so it replaces the starting column with the date
    // column this list also filters by.
    m_sortColumn = QStringLiteral("DATA");
}

// Only the period counts for this list; the other filter settings are not looked at.
SqlFragment FilterPreferencesReceipt::getWhereClause()
{
    SqlFragment where;
    append(where, QStringLiteral(" FKT.DATA >= ?"), getDateFrom());
    append(where, QStringLiteral(" AND FKT.DATA <= ?"), getDateTo());
    return where;
}

void FilterPreferencesReceipt::appendSearchClause(SqlFragment &statement)
{
    // Whatever the mode, a voucher is found by the number of the document it paid.
    statement.text += QStringLiteral(" WHERE");
    append(statement, sqlLikeClause(QStringLiteral("FKT.FAKTURA"), m_filterData->getSearchText(), true));
}

// The caller owns the builder through the returned pointer, but the filter state is only passed on
// and has to outlive it. A list without a case of its own gets the general builder.
ReleasePtr<IFilterPreferences> createFilterPreferences(FilterDataI *filterData, int list,
                                                       const QString &columns, const QString &table,
                                                       const QString &keyColumn,
                                                       const QString &itemsTable)
{
    IFilterPreferences *builder = nullptr;
    switch (list) {
    case alFakturyKoryg:
    case alFakturyKorygRR:
        builder = new FilterPreferencesCorrection(filterData, columns, table, keyColumn, itemsTable);
        break;
    case alFakturyZal:
    case alInvoiceAdvance:
        builder = new FilterPreferencesAdvance(filterData, columns, table, keyColumn, itemsTable);
        break;
    case alKP:
        builder = new FilterPreferencesReceipt(filterData, columns, table, keyColumn, itemsTable);
        break;
    default:
        builder = new FilterPreferences(filterData, columns, table, keyColumn, itemsTable);
        break;
    }
    return ReleasePtr<IFilterPreferences>(builder);
}

// Numbers the marks from P1 and leaves quoted text alone: "A = ? AND B = '?'" with the value 5
// becomes "A = :P1 AND B = '?'" with P1 = 5. Entries P1, P2 and so on already in the map are
// overwritten, so two fragments cannot share one map.
QString toNamedParameters(const SqlFragment &fragment, QVariantMap &params)
{
    QString sql;
    sql.reserve(fragment.text.size() + 16);
    int next = 0;
    // Null while outside quotes, otherwise the character that will close them. A doubled quote
    // closes and reopens at once, so it needs no case of its own. A backslash has no effect, which
    // suits the ESCAPE literal.
    QChar quote;
    for (QChar c : fragment.text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('?') && next < fragment.values.size()) {
            // The increment comes first, so names count from 1 while the value is taken from index
            // next - 1. A "?" beyond the last value is copied unchanged.
            const QString name = QStringLiteral("P") + QString::number(++next);
            params.insert(name, fragment.values.at(next - 1));
            sql += QLatin1Char(':') + name;
            continue;
        }
        sql += c;
    }
    return sql;
}
