#pragma once

#include <ReleaseDeleter.h>

#include <QDate>
#include <QString>

class IIniFile;

// The one filter and search state of the documents tab, shared by every document list: the
// period and its dates, issuer, customer, currency, the check boxes and the search. Part of it
// is kept in the ini store (section "Filtruj_0"); the dates, the search mode and the search
// text always start afresh. Nothing is validated: the object stores what it is given.
class FilterDataI
{
public:
    virtual void release() = 0;
    // Reads the kept fields; a missing or unreadable key keeps the field as it is, and a
    // stored period 0 ("Inne") comes back as 5.
    virtual void load() = 0;
    virtual void save() = 0;
    virtual void setFilterOn(bool on) = 0;
    virtual bool isFilterOn() const = 0;
    virtual void setPeriod(int period) = 0;
    virtual int getPeriod() const = 0;
    virtual void setDateFrom(const QDate &date) = 0;
    virtual QDate getDateFrom() const = 0;
    virtual void setDateTo(const QDate &date) = 0;
    virtual QDate getDateTo() const = 0;
    virtual void setVendor(const QString &vendor) = 0;
    virtual QString getVendor() const = 0;
    virtual void setPurchaser(const QString &purchaser) = 0;
    virtual QString getPurchaser() const = 0;
    virtual void setTransferOnly(bool on) = 0;
    virtual bool isTransferOnly() const = 0;
    virtual void setUnpaidOnly(bool on) = 0;
    virtual bool isUnpaidOnly() const = 0;
    virtual void setOverdueOnly(bool on) = 0;
    virtual bool isOverdueOnly() const = 0;
    virtual void setBySaleDate(bool on) = 0;
    virtual bool isBySaleDate() const = 0;
    virtual void setFinalOnly(bool on) = 0;
    virtual bool isFinalOnly() const = 0;
    // 0 document number, 1 customer data, 2 issued items.
    virtual void setSearchMode(int mode) = 0;
    virtual int getSearchMode() const = 0;
    virtual void setSearchText(const QString &text) = 0;
    virtual QString getSearchText() const = 0;
    virtual void setColouring(bool on) = 0;
    virtual bool isColouring() const = 0;
    // A currency code, "Wszystkie" or empty.
    virtual void setCurrency(const QString &currency) = 0;
    virtual QString getCurrency() const = 0;
    virtual ~FilterDataI() = default;
};

class FilterData : public FilterDataI
{
public:
    // The ini store is borrowed and must outlive the object. Both dates start at today.
    explicit FilterData(IIniFile *iniStore);

    void release() override { delete this; }
    void load() override;
    void save() override;
    void setFilterOn(bool on) override { m_filterOn = on; }
    bool isFilterOn() const override { return m_filterOn; }
    void setPeriod(int period) override { m_period = period; }
    int getPeriod() const override { return m_period; }
    void setDateFrom(const QDate &date) override { m_dateFrom = date; }
    QDate getDateFrom() const override { return m_dateFrom; }
    void setDateTo(const QDate &date) override { m_dateTo = date; }
    QDate getDateTo() const override { return m_dateTo; }
    void setVendor(const QString &vendor) override { m_vendor = vendor; }
    QString getVendor() const override { return m_vendor; }
    void setPurchaser(const QString &purchaser) override { m_purchaser = purchaser; }
    QString getPurchaser() const override { return m_purchaser; }
    void setTransferOnly(bool on) override { m_transferOnly = on; }
    bool isTransferOnly() const override { return m_transferOnly; }
    void setUnpaidOnly(bool on) override { m_unpaidOnly = on; }
    bool isUnpaidOnly() const override { return m_unpaidOnly; }
    void setOverdueOnly(bool on) override { m_overdueOnly = on; }
    bool isOverdueOnly() const override { return m_overdueOnly; }
    void setBySaleDate(bool on) override { m_bySaleDate = on; }
    bool isBySaleDate() const override { return m_bySaleDate; }
    void setFinalOnly(bool on) override { m_finalOnly = on; }
    bool isFinalOnly() const override { return m_finalOnly; }
    void setSearchMode(int mode) override { m_searchMode = mode; }
    int getSearchMode() const override { return m_searchMode; }
    void setSearchText(const QString &text) override { m_searchText = text; }
    QString getSearchText() const override { return m_searchText; }
    void setColouring(bool on) override { m_colouring = on; }
    bool isColouring() const override { return m_colouring; }
    void setCurrency(const QString &currency) override { m_currency = currency; }
    QString getCurrency() const override { return m_currency; }

private:
    IIniFile *m_iniStore = nullptr;
    bool m_filterOn = false;
    int m_period = 5;
    QDate m_dateFrom;
    QDate m_dateTo;
    QString m_vendor;
    QString m_purchaser;
    bool m_transferOnly = false;
    bool m_unpaidOnly = false;
    bool m_overdueOnly = false;
    bool m_bySaleDate = false;
    bool m_finalOnly = false;
    bool m_colouring = true;
    int m_searchMode = 0;
    QString m_searchText;
    QString m_currency;
};

// A new filter state over the ini store (borrowed).
ReleasePtr<FilterDataI> createFilterData(IIniFile *iniStore);
