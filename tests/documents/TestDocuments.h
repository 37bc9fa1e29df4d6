#pragma once

#include <AInvoiceDocument.h>
#include <DocumentItems.h>

#include <QString>

#include <initializer_list>
#include <utility>

// An invoice-family document as the printout classes make it: the printing itself is not
// what these tests look at.
class TestInvoice : public AInvoiceDocument
{
public:
    using AInvoiceDocument::AInvoiceDocument;
    std::pair<bool, QString> prepare(int, int) override { return {true, QString()}; }
};

struct TestLine
{
    const char *ident;
    const char *name;
    double quantity;
    double netUnit;
    const char *rate;
};

// A document of the type over an in-memory list with the lines, issuer V1 and the customer.
inline TestInvoice *makeInvoice(const QString &number, int type,
                                std::initializer_list<TestLine> lines,
                                const QString &customer = QStringLiteral("K1"))
{
    DocumentItems *items = newDocumentItems();
    items->getDocumentTypes().type = type;
    items->setDefaultVatRate(QStringLiteral("23"));
    for (const TestLine &line : lines) {
        IItem *item = items->newItem();
        item->setIdent(QString::fromUtf8(line.ident));
        item->setName(QString::fromUtf8(line.name));
        item->setUnit(QStringLiteral("szt."));
        item->setQuantity(line.quantity);
        item->setNetUnitPrice(line.netUnit);
        item->setVatRate(QString::fromUtf8(line.rate));
        items->add(item);
    }
    items->renumber(true);
    items->computeVatRates();
    auto *document = new TestInvoice(false, items);
    document->setNumber(number);
    document->setVendorIdent(QStringLiteral("V1"));
    document->setPurchaserIdent(customer);
    return document;
}
