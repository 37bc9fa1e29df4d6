#pragma once

#include "QrCodePayment.h"

#include <AInvoiceDocument.h>

#include <memory>

class FakturyPrintSettings;
class IKsefQrCode;
class Report;

// The VAT invoice and every other sales kind that has no printout class of its own,
// pro-forma invoices included; printed on the template FrxInvoice.
class Invoice : public AInvoiceDocument
{
public:
    // The columns of the item table an invoice prints.
    struct ColumnLayout
    {
        bool vat = true;
        bool vatAmount = true;
        bool netPrice = true;
        bool netValue = true;
        bool grossPrice = false;
        bool grossValue = true;
        bool narrowGrossPrice = false;
        bool netBeforeDiscountAllowed = false;
    };

    // For the document factory and the archive. The print settings are not owned (the
    // defaults without them); the QR code makers are.
    Invoice(FakturyPrintSettings *printSettings, ADocumentItems *items,
            std::unique_ptr<QrCodePayment> paymentQr, std::unique_ptr<IKsefQrCode> ksefQr);
    // For the issue tab, from the document's parts.
    Invoice(FakturyPrintSettings *printSettings, const QString &number, ADocumentItems *items,
            const QString &vendorIdent, const QString &purchaserIdent, const Signature &signature,
            const DocumentHeader &header, const QString &recipientIdent,
            std::unique_ptr<QrCodePayment> paymentQr, std::unique_ptr<IKsefQrCode> ksefQr);
    ~Invoice() override;

    std::pair<bool, QString> prepare(int outputMode, int pdfKind) override;

    // The columns of a VAT scheme (subtype) under the print settings.
    static ColumnLayout columnLayoutFor(int subtype, const FakturyPrintSettings *printSettings);
    // Shows the column labels of the layout and the parts of the table that go with them
    // (the template's cells follow their labels).
    void applyColumnLayout(Report &report, const ColumnLayout &layout);
    // The purchaser's balance with the current-balance setting on, else 0.
    double getBalance();
    // What the purchaser owes on unpaid invoices, with this invoice's own amount left to pay
    // when it is not stored yet.
    double computeBalance();
    // No other invoice of the same issuer and purchaser comes later (issue date, then length
    // of the number, then the number).
    bool isLatestForPurchaser();

private:
    void setDefaults();
    void fillInvoice(Report &report);

    FakturyPrintSettings *m_printSettings;
};

// The pro-forma invoices of FAKTURY_PROFORMA, which have no class of their own.
class ProformaInvoice
{
public:
    // FAKTURY_PROFORMA positioned on the number (message 56 when missing and asked to);
    // false at once for an empty number.
    static bool exists(const QString &number, bool showMessage);
    // The same on the pro-forma list.
    static bool locateInList(const QString &number, bool showMessage);
};
