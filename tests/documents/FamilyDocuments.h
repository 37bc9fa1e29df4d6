#pragma once

#include "TestDocuments.h"

#include <CorrectionDocument.h>
#include <LegacyAdvanceInvoice.h>
#include <LegacyRrInvoice.h>
#include <ForeignDocument.h>
#include <PurchaseDocuments.h>

// The document families as their printout classes make them; the printing is not what these
// tests look at.
class TestSalesCorrection : public ASalesCorrectionDocument
{
public:
    using ASalesCorrectionDocument::ASalesCorrectionDocument;
    std::pair<bool, QString> prepare(int, int) override { return {true, QString()}; }
};

class TestPurchase : public AReversedInvoice
{
public:
    using AReversedInvoice::AReversedInvoice;
    std::pair<bool, QString> prepare(int, int) override { return {true, QString()}; }
};

class TestForeign : public AForeignDocument
{
public:
    using AForeignDocument::AForeignDocument;
    std::pair<bool, QString> prepare(int, int) override { return {true, QString()}; }
};

class TestRrLegacy : public InvoiceRRLegacy
{
public:
    using InvoiceRRLegacy::InvoiceRRLegacy;
    std::pair<bool, QString> prepare(int, int) override { return {true, QString()}; }
};

class TestRrCorrectionLegacy : public InvoiceRRCorrectionLegacy
{
public:
    using InvoiceRRCorrectionLegacy::InvoiceRRCorrectionLegacy;
    std::pair<bool, QString> prepare(int, int) override { return {true, QString()}; }
};

class TestAdvanceLegacy : public InvoiceAdvanceLegacy
{
public:
    using InvoiceAdvanceLegacy::InvoiceAdvanceLegacy;
    std::pair<bool, QString> prepare(int, int) override { return {true, QString()}; }
};

// An invoice that counts the live copies, so a test sees whether every one was released.
class CountedInvoice : public TestInvoice
{
public:
    CountedInvoice(bool saleMonthSwitch, ADocumentItems *items)
        : TestInvoice(saleMonthSwitch, items)
    {
        ++live;
    }
    ~CountedInvoice() override { --live; }
    static inline int live = 0;
};

// An item list of the type with the lines, as makeInvoice fills it.
inline DocumentItems *makeItems(int type, std::initializer_list<TestLine> lines)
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
    return items;
}

// A correction of the given kind of the corrected document, with the lines as they are now;
// with an exchange rate given, in the corrected document's currency at that rate.
inline TestSalesCorrection *makeCorrection(const QString &number, IMainDocument *corrected,
                                           int correctionKind,
                                           std::initializer_list<TestLine> lines,
                                           const QString &reason = QStringLiteral("Zwrot"),
                                           double exchangeRate = -1)
{
    DocumentItems *items = makeItems(corrected->getItems()->getDocumentTypes().type, lines);
    if (exchangeRate >= 0) {
        items->getCurrency() = corrected->getItems()->getCurrency();
        items->getCurrency().setRate(exchangeRate);
    }
    items->getDocumentTypes().correctionKind = correctionKind;
    items->getDocumentTypes().correctionSubtype = 2;
    DocumentHeader header(false);
    header.setIssueDate(QDate(2026, 3, 15));
    header.setSaleDate(QDate(2026, 3, 15));
    header.setPaymentDate(QDate(2026, 3, 29));
    auto *correction = new TestSalesCorrection(false, number, items, header, Signature(), corrected,
                                               reason, QString());
    items->release();
    return correction;
}

// A legacy advance invoice of V1 for K1 over the lines, continuing previous; in PLN unless a
// currency and its rate are given.
inline TestAdvanceLegacy *makeAdvance(const QString &number, const QString &previous,
                                      int advanceKind, double paid,
                                      std::initializer_list<TestLine> lines,
                                      const QString &currency = QString(), double rate = 1.0)
{
    DocumentItems *items = makeItems(6, lines);
    if (!currency.isEmpty()) {
        items->getCurrency().setCode(currency);
        items->getCurrency().setRate(rate);
    }
    items->getDocumentTypes().advanceKind = advanceKind;
    items->setPaid(paid);
    auto *advance = new advanceDocumentItems(items, paid);
    items->release();
    DocumentHeader header(false);
    header.setIssueDate(QDate(2026, 3, 15));
    auto *document
        = new TestAdvanceLegacy(false, number, advance, QStringLiteral("V1"), QStringLiteral("K1"),
                                Signature(), header, QString(), previous);
    advance->release();
    return document;
}
