#pragma once

#include <IBasicReport.h>

#include <QDate>
#include <QString>

#include <utility>

class FakturyPrintSettings;
class IFilterPreferences;

// The printouts of the program's lists. Each prepare runs its statement on the report query
// (shown to its template as ReportData), sets the template's variables and outputs it; the
// PDF kind is ignored. A statement that cannot be run gives no printout and (false, "").

// Customers with unpaid invoices and the sum they owe.
class DebtorsList : public IBasicReport
{
public:
    std::pair<bool, QString> prepare(int outputMode, int pdfKind) override;
};

// The sales invoices of the invoice list's filter, in złoty (kind 0) or in their currency
// (kind 1), with page sums.
class InvoicesList : public IBasicReport
{
public:
    InvoicesList(IFilterPreferences *preferences, int listKind);
    std::pair<bool, QString> prepare(int outputMode, int pdfKind) override;

private:
    IFilterPreferences *m_preferences;
    int m_listKind;
};

// The purchase invoices of the purchase list's filter, with page sums.
class PurchaseInvoicesList : public IBasicReport
{
public:
    explicit PurchaseInvoicesList(IFilterPreferences *preferences);
    std::pair<bool, QString> prepare(int outputMode, int pdfKind) override;

private:
    IFilterPreferences *m_preferences;
};

// The cash-in vouchers as the KP page holds them, with their sum.
class PaymentsList : public IBasicReport
{
public:
    PaymentsList(const QDate &from, const QDate &to);
    std::pair<bool, QString> prepare(int outputMode, int pdfKind) override;

private:
    QString m_periodTitle;
};

// The visible customers, or the members of one customer group.
class PurchasersList : public IBasicReport
{
public:
    explicit PurchasersList(const QString &groupName);
    std::pair<bool, QString> prepare(int outputMode, int pdfKind) override;

private:
    QString m_groupName;
};

class VendorsList : public IBasicReport
{
public:
    std::pair<bool, QString> prepare(int outputMode, int pdfKind) override;
};

// Goods with their stock and its value, all or of one goods group.
class WarehouseList : public IBasicReport
{
public:
    WarehouseList(FakturyPrintSettings *printSettings, const QString &groupName);
    std::pair<bool, QString> prepare(int outputMode, int pdfKind) override;

private:
    FakturyPrintSettings *m_printSettings;
    QString m_groupName;
};

// Goods with their prices, all or of one goods group.
class WaresList : public IBasicReport
{
public:
    WaresList(FakturyPrintSettings *printSettings, const QString &groupName);
    std::pair<bool, QString> prepare(int outputMode, int pdfKind) override;

private:
    FakturyPrintSettings *m_printSettings;
    QString m_groupName;
};
