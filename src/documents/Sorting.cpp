/*
 * Holds the query definition of each document list and opens the resulting statement on the
 * caller's query. The constructor creates the shared filter state first, then twelve builders that
 * each get a pointer to it. A refresh takes the builder's statement, turns its values into named
 * parameters and opens it; a statement that opened is remembered with its values, so that a later
 * failure can bring the previous rows back. The correcting notes go another way, through a
 * callback or by reopening their query.
 */
#include "Sorting.h"

#include <AmountOwed.h>
#include <Dataset.h>

#include <exception>
#include <utility>

namespace {

// The column texts name the header table by the alias FKT, the same alias the constructor passes
// to AmountOwed.
struct ListDefinition
{
    const char *columns;
    const char *table;
    const char *keyColumn;
    const char *itemsTable;
};

const char *const kAllColumns = "FKT.*";

// By list number 0 to 11.
const ListDefinition kLists[] = {
    {"FKT.NR_FAKTURY, FKT.ID_SPRZEDAWCY, FKT.ID_KONTRAHENTA, FKT.NETTO, FKT.WARTOSCVAT, "
     "FKT.BRUTTO, FKT.DATA_WYST, FKT.DATA_PL, FKT.ZAPLACONA, FKT.WPLACONO, FKT.POZOSTALO, "
     "FKT.WALUTA, FKT.KURS, FKT.NOTATKA, FKT.RODZAJ, FKT.WPLACONO_KP, FKT.ID_SPRZEDAWCY2, "
     "FKT.COMMENT_IMG, FKT.ID_KONTRAHENTA2, FKT.ID_ODBIORCY2, FKT.STATUS_KSEF, FKT.NUMER_KSEF",
     "FAKTURY", "NR_FAKTURY", "WYST_POZYCJE"},
    {kAllColumns, "ZBIORCZE", "NR_FAKTURY", "POZYCJE_ZBIORCZE"},
    {kAllColumns, "FAKTURY_PROFORMA", "NR_FAKTURY", "WYST_POZYCJE_PROFORMA"},
    {kAllColumns, "ZAKUPOWE", "NR_FAKTURY", "POZYCJE_ZAK"},
    {kAllColumns, "FAKTURY_KORYG", "NR_F_KORYG", "WYST_POZYCJE_KORYG"},
    {kAllColumns, "FAKTURY_ZAL", "NR_FAKTURY", "WYST_POZYCJE_ZAL"},
    {kAllColumns, "FAKTURY_EXPO", "NR_FAKTURY", "WYST_POZYCJE_EXPO"},
    {kAllColumns, "FAKTURY_ZAGR", "NR_FAKTURY", "WYST_POZYCJE_ZAGR"},
    {"FKT.NR_FAKTURY, FKT.ID_SPRZEDAWCY, FKT.ID_KONTRAHENTA, FKT.BRUTTO, FKT.DATA_WYST, "
     "FKT.DATA_PL, FKT.ZAPLACONA, FKT.WPLACONO, FKT.POZOSTALO, FKT.INFOSPRZEDAWCA, FKT.TYTUL, "
     "FKT.NOTATKA, FKT.ID_SPRZEDAWCY2, FKT.COMMENT_IMG, FKT.ID_KONTRAHENTA2, FKT.ID_ODBIORCY2",
     "ZLECENIA", "NR_FAKTURY", "POZYCJE_ZLECENIA"},
    {kAllColumns, "FAKTURY_KORYG_RR", "NR_F_KORYG", "WYST_POZYCJE_KORYG_RR"},
    {kAllColumns, "INVOICE_ADVANCE", "NR_FAKTURY", "INVOICE_ADVANCE_ITEMS"},
    {kAllColumns, "KP", "ID", ""},
};

// Guards the public methods' access to the twelve-element arrays: 0 and 11 pass, -1 and 12 do not.
bool isBuilderList(int list)
{
    return list >= 0 && list < 12;
}

void openWith(Dataset *query, const QString &sql, const QVariantMap &params)
{
    // While the database server is away the list keeps the rows it shows.
    query->checkConnection();
    // From here on the old rows are gone, so a throw further down leaves it to refresh to restore
    // them.
    query->close();
    query->setSql(sql);
    // Values of the previous statement must not carry over to one with other parameters.
    query->clearParams();
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        query->setParam(it.key(), it.value());
    query->open();
}

} // namespace

Sorting::Sorting(IIniFile *iniStore)
    : m_filterData(createFilterData(iniStore))
{
    for (int list = 0; list < 12; ++list) {
        const ListDefinition &d = kLists[list];
        QString columns = QString::fromLatin1(d.columns);
        // The lists of invoices and of advance invoices show what is still to pay after the
        // stored corrections and the vouchers, computed as everywhere else.
        if (list == alFaktury || list == alInvoiceAdvance)
            columns += QStringLiteral(", ")
                       + AmountOwed::leftToPay(QString::fromLatin1(d.table), QStringLiteral("FKT"))
                       + QStringLiteral(" AS DO_ZAPLATY");
        // m_filterData is declared before the builders, so it is destroyed after them and their
        // pointer to it stays valid.
        m_preferences[size_t(list)] = createFilterPreferences(
            m_filterData.get(), list, columns, QString::fromLatin1(d.table),
            QString::fromLatin1(d.keyColumn), QString::fromLatin1(d.itemsTable));
    }
}

void Sorting::loadFilterData()
{
    m_filterData->load();
}

void Sorting::saveFilterData()
{
    m_filterData->save();
}

bool Sorting::refresh(int list, Dataset *query, QString *error)
{
    if (list == alCorrectingNotes) {
        if (m_notesReload) {
            m_notesReload();
        } else if (query) {
            try {
                query->checkConnection();
                query->close();
                query->open();
            } catch (const std::exception &e) {
                if (error)
                    *error = QString::fromUtf8(e.what());
                return false;
            }
        }
        return true;
    }
    // Having nothing to refresh counts as success, so error stays untouched.
    if (!isBuilderList(list) || !query)
        return true;
    QVariantMap params;
    const QString sql = toNamedParameters(m_preferences[size_t(list)]->getSelect(), params);
    // Read before openWith replaces the statement; a closed query had no rows to bring back, so
    // the text stays empty.
    const QString previousSql = query->isActive() ? query->sql() : QString();
    try {
        openWith(query, sql, params);
        // Remembered only after the open succeeded, so statement and values describe a query that
        // worked.
        m_lastSql[size_t(list)] = sql;
        m_lastParams[size_t(list)] = params;
        return true;
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
    }
    // The list keeps showing what it showed before.
    if (!previousSql.isEmpty() && !query->isActive()) {
        // A query that is still active failed at the connection check, before it was closed, and
        // has kept its rows.
        try {
            // The old values are known only if this class opened that very statement; any other
            // text is reopened without values.
            openWith(query, previousSql,
                     previousSql == m_lastSql[size_t(list)] ? m_lastParams[size_t(list)]
                                                            : QVariantMap());
        } catch (const std::exception &) {
            // The second failure is not reported: error keeps the reason of the first.
            query->close();
        }
    }
    return false;
}

SqlFragment Sorting::getListWhereClause(int list)
{
    if (!isBuilderList(list))
        return {};
    return m_preferences[size_t(list)]->getWhereClause();
}

IFilterPreferences *Sorting::getPreferences(int list)
{
    return isBuilderList(list) ? m_preferences[size_t(list)].get() : nullptr;
}

ReleasePtr<ISorting> createSorting(IIniFile *iniStore)
{
    return ReleasePtr<ISorting>(new Sorting(iniStore));
}
