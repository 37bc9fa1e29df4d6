#pragma once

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
};

// The keys the generator gives: customer i ("K0000042"), ware i ("T000042") and
// invoice d ("43/2/2024", numbered from 1 and issued on day d % 900 from 2024-01-01).
QString sampleCustomerId(int i);
QString sampleWareId(int i);
QString sampleInvoiceNumber(int d);

// Makes a copy of the template openable by the data module as the upgrade would leave it
// for the lists used here: the tables the upgrade adds, the list columns of FAKTURY, the
// primary keys of the party, goods and invoice tables, an index on the invoice items and
// schema version 207. Returns an empty text on success, else what failed.
QString completeSampleSchema(fb::Attachment &attachment);

// Fills issuers, customers, wares and invoices with their items through prepared
// statements, in one transaction. Returns an empty text on success, else what failed.
QString fillSampleData(fb::Attachment &attachment, const SampleSize &size);
