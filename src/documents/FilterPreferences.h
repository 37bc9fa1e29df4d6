#pragma once

#include <Converter.h>
#include <ReleaseDeleter.h>

#include <QDate>
#include <QString>
#include <QVariantMap>

class FilterDataI;

// The lists of stored documents, by their number.
enum ArchiveList : int {
    alFaktury = 0,
    alZbiorcze = 1,
    alFakturyProforma = 2,
    alZakupowe = 3,
    alFakturyKoryg = 4,
    alFakturyZal = 5,
    alFakturyExpo = 6,
    alFakturyZagr = 7,
    alZlecenia = 8,
    alFakturyKorygRR = 9,
    alInvoiceAdvance = 10,
    alKP = 11,
    // The correcting notes: their list is reloaded by their own service.
    alCorrectingNotes = 12,
    // No list: every operation on it does nothing.
    alNone = 13
};

// The statement of one document list, built from the shared filter state, the search and the
// list's own sort column. Every value (dates, issuer, customer, currency, search text) is a
// bound parameter: the texts hold "?" and the values come with them in order.
class IFilterPreferences
{
public:
    virtual void release() = 0;
    // The filter conditions without the word WHERE.
    virtual SqlFragment getWhereClause() = 0;
    // The complete statement of the list.
    virtual SqlFragment getSelect() = 0;
    // The grid column's field name. The same column again flips the direction; a column the
    // list's table does not have keeps the current sort.
    virtual void setSortColumn(const QString &column) = 0;
    virtual bool isFilterOn() const = 0;
    virtual QDate getDateFrom() const = 0;
    virtual QDate getDateTo() const = 0;
    virtual QString getVendor() const = 0;
    virtual QString getPurchaser() const = 0;
    virtual bool isBySaleDate() const = 0;
    virtual ~IFilterPreferences() = default;
    virtual bool isTransferOnly() const = 0;
    virtual bool isUnpaidOnly() const = 0;
    virtual bool isOverdueOnly() const = 0;
    virtual bool isFinalOnly() const = 0;
    // Turns the statement into the search of the current search mode.
    virtual void appendSearchClause(SqlFragment &statement) = 0;
    virtual SqlFragment getPurchaserSearchClause() = 0;
    virtual QString getSortColumn() const = 0;
    virtual QString getSortDirection() const = 0;
};

class FilterPreferences : public IFilterPreferences
{
public:
    FilterPreferences(FilterDataI *filterData, const QString &columns, const QString &table,
                      const QString &keyColumn, const QString &itemsTable);

    void release() override { delete this; }
    SqlFragment getWhereClause() override;
    SqlFragment getSelect() override;
    void setSortColumn(const QString &column) override;
    bool isFilterOn() const override;
    QDate getDateFrom() const override;
    QDate getDateTo() const override;
    QString getVendor() const override;
    QString getPurchaser() const override;
    bool isBySaleDate() const override;
    bool isTransferOnly() const override;
    bool isUnpaidOnly() const override;
    bool isOverdueOnly() const override;
    bool isFinalOnly() const override;
    void appendSearchClause(SqlFragment &statement) override;
    SqlFragment getPurchaserSearchClause() override;
    QString getSortColumn() const override { return m_sortColumn; }
    QString getSortDirection() const override { return m_sortDirection; }

protected:
    QString orderByClause() const;
    // Whether the list's table has the column (the grid's field names come from a layout
    // file the user can edit, so they are checked before they reach the statement).
    bool hasColumn(const QString &column) const;
    // Only the advance tables know the final invoice; elsewhere the box filters nothing.
    bool hasFinalColumn() const;

    FilterDataI *m_filterData = nullptr;
    QString m_sortColumn = QStringLiteral("DATA_WYST");
    QString m_sortDirection = QStringLiteral("DESC");
    QString m_keyColumn;
    QString m_columns;
    QString m_table;
    QString m_itemsTable;
    mutable int m_finalColumn = -1;
};

// Advance invoices have no sale date of their own.
class FilterPreferencesAdvance : public FilterPreferences
{
public:
    using FilterPreferences::FilterPreferences;
    bool isBySaleDate() const override { return false; }
};

// Corrections are found by their issue date, issuer, customer and currency only.
class FilterPreferencesCorrection : public FilterPreferences
{
public:
    using FilterPreferences::FilterPreferences;
    bool isBySaleDate() const override { return false; }
    bool isTransferOnly() const override { return false; }
    bool isUnpaidOnly() const override { return false; }
    bool isOverdueOnly() const override { return false; }
    bool isFinalOnly() const override { return false; }
};

// Cash-in vouchers: a date range only, and the search looks for the paid document's number.
class FilterPreferencesReceipt : public FilterPreferences
{
public:
    FilterPreferencesReceipt(FilterDataI *filterData, const QString &columns, const QString &table,
                             const QString &keyColumn, const QString &itemsTable);
    SqlFragment getWhereClause() override;
    void appendSearchClause(SqlFragment &statement) override;
    SqlFragment getPurchaserSearchClause() override { return {}; }
};

// The builder of a list: corrections for 4 and 9, advances for 5 and 10, vouchers for 11.
ReleasePtr<IFilterPreferences> createFilterPreferences(FilterDataI *filterData, int list,
                                                       const QString &columns, const QString &table,
                                                       const QString &keyColumn,
                                                       const QString &itemsTable);

// The statement with every "?" outside quotes named ":P1", ":P2"… and the values under those
// names, for the data sets, which bind by name.
QString toNamedParameters(const SqlFragment &fragment, QVariantMap &params);
