#pragma once

#include <QDate>
#include <QString>

namespace fb {
class Attachment;
}

// How much to generate.
struct SampleSize
{
    int issuers = 3;
    int customers = 1000;
    int wares = 500;
    int documents = 10000;
    int itemsPerDocument = 3;
    // The workshop's cars (SAMOCHODY) and service orders (ZLECENIA naming a car in
    // SP_WYSYLKI); none unless asked for.
    int vehicles = 0;
    int orders = 0;
    // One issuer's month (issuer S0000, the month of sampleMonthStart) of sales invoices at
    // every rate and purchases, for the JPK_V7 files; none unless asked for.
    int monthSales = 0;
    int monthPurchases = 0;
};

// The first day of the month that monthSales and monthPurchases fill: after every other
// generated document.
QDate sampleMonthStart();
// Issuer i ("S0000").
QString sampleIssuerId(int i);

// The keys the generator gives: customer i ("K0000042"), ware i ("T000042") and
// invoice d ("43/2/2024", numbered from 1 and issued on day d % 900 from 2024-01-01).
QString sampleCustomerId(int i);
QString sampleWareId(int i);
QString sampleInvoiceNumber(int d);
// Car v ("WA00042", "KR00043", "PO00044", "GD00045" in turn), owned by customer v modulo the
// customers; service order o ("Z43/2024") for car o modulo the cars.
QString sampleRegistration(int v);
QString sampleOrderNumber(int o);

// Makes a copy of the template openable by the data module as the upgrade would leave it
// for the lists used here: the tables the upgrade adds, the list columns of FAKTURY, the
// primary keys of the party, goods and invoice tables, an index on the invoice items and
// schema version 207. Returns an empty text on success, else what failed.
QString completeSampleSchema(fb::Attachment &attachment);

// Fills issuers, customers, wares, invoices with their items, cars and service orders
// through prepared statements, in one transaction. Returns an empty text on success, else what failed.
QString fillSampleData(fb::Attachment &attachment, const SampleSize &size);
