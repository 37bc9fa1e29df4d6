#pragma once

#include <AInvoiceDocument.h>

#include <memory>

class FakturyPrintSettings;
class IKsefQrCode;
class Report;

// The intra-EU invoice (type 8), kept in FAKTURY and printed on FrxInvoiceEU: every label in
// Polish with its translation into the document language beside it.
class InvoiceEU : public AInvoiceDocument
{
public:
    // The print settings are not owned (the defaults without them); the KSeF QR code maker is.
    InvoiceEU(FakturyPrintSettings *printSettings, ADocumentItems *items,
              std::unique_ptr<IKsefQrCode> ksefQr);
    InvoiceEU(FakturyPrintSettings *printSettings, const QString &number, ADocumentItems *items,
              const QString &vendorIdent, const QString &purchaserIdent,
              const QString &recipientIdent, const DocumentHeader &header,
              const Signature &signature, std::unique_ptr<IKsefQrCode> ksefQr);
    ~InvoiceEU() override;

    std::pair<bool, QString> prepare(int outputMode, int pdfKind) override;

    // The subtype notes and the translated terms of the document language.
    void setTranslatedLabels(Report &report, int subtype, int language);
    // The item columns by VAT scheme (subtype).
    void applyColumnLayout(Report &report, int subtype);
    // Label widths that fit the translations.
    void applyLanguageWidths(Report &report, int subtype, int language);

private:
    void setDefaults();
    void fillInvoiceEU(Report &report);
    bool extraNetGross() const;

    FakturyPrintSettings *m_printSettings;
};
