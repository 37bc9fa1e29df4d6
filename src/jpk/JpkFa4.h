#pragma once

#include "JpkDocument.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QVariantList>

#include <memory>

class JpkQuery;
class Purchaser;
class JpkCustomerReader;

// The JPK_FA file, version 4 of the schema: the sales invoices of one seller whose date of
// sale lies in the period, their rows, the orders of their advance invoices and the three
// control sums.
class JpkFa4 : public JpkDocument
{
public:
    JpkFa4(const QDateTime &dateFrom, const QDateTime &dateTo, ILogging *logger);
    ~JpkFa4() override;

    void writeHeader(const QString &taxOfficeCode) override;
    // Invoices, rows and orders; false (logged, reason in failureText) when a read fails or a
    // document cannot be written as the schema demands.
    bool generateContent(const QString &sellerIdent) override;
    bool writeSubject(const Vendor &vendor, const QString &email) override;
    bool writeDeclaration(DeclarationClass &) override { return false; }
    bool fillDeclaration(const QString &, DeclarationClass &) override { return false; }
    bool hasDeclaration() override { return false; }

    // Each runs its statement with the bound values and writes its elements and control
    // element; a read failure passes to generateContent as an exception. writeInvoices also
    // finds, for each invoice it writes, the advance invoices of that number that are not
    // final: the orders that writeOrders then writes, in the order of the invoices.
    bool writeInvoices(const QString &sql, const QVariantList &parameters);
    void writeInvoiceControl(int count, double total);
    bool writeInvoiceRows(const QString &sql, const QVariantList &parameters);
    void writeInvoiceRowControl(int count, double total);
    bool writeOrders();
    // The rows of one order into its element; returns how many were written.
    int writeOrderRows(JpkElement &order, const QString &sql, const QVariantList &parameters);
    void writeOrderControl(int count, double total);

private:
    void writeInvoice(const JpkQuery &row, const Vendor &seller);
    const Purchaser *customer(const QString &ident);
    void append(const JpkElement &element);

    QHash<QString, std::shared_ptr<Purchaser>> m_customers;
    std::unique_ptr<JpkCustomerReader> m_customerReader;
    QHash<QString, std::shared_ptr<Vendor>> m_sellers;
    // The order rows' statement, prepared for the first order and run again for the others.
    std::unique_ptr<JpkQuery> m_orderRows;
    QString m_orderRowsSql;
    // The advance invoices found by writeInvoices: number and gross amount.
    QList<QPair<QString, double>> m_advances;
};
