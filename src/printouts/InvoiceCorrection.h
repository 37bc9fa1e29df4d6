#pragma once

#include <CorrectionDocument.h>

#include <memory>

class FakturyPrintSettings;
class Report;

// The correction of a sales invoice of any kind that has no correction class of its own,
// printed on FrxInvoiceCorrection: the items before and after, the difference and the
// amount to pay back or to pay extra.
class InvoiceCorrection : public ASalesCorrectionDocument
{
public:
    InvoiceCorrection(FakturyPrintSettings *printSettings, ADocumentItems *items,
                      std::unique_ptr<IKsefQrCode> ksefQr);
    InvoiceCorrection(FakturyPrintSettings *printSettings, const QString &number,
                      ADocumentItems *items, const DocumentHeader &header,
                      const Signature &signature, IMainDocument *corrected, const QString &reason,
                      const QString &correctedKsefNumber, std::unique_ptr<IKsefQrCode> ksefQr);
    ~InvoiceCorrection() override;

    std::pair<bool, QString> prepare(int outputMode, int pdfKind) override;
    // The item columns by VAT scheme and the bands by correction subtype.
    void applyColumnLayout(Report &report);

private:
    void setDefaults();

    FakturyPrintSettings *m_printSettings;
};
