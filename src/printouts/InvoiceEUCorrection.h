#pragma once

#include <CorrectionDocument.h>

#include <memory>

class FakturyPrintSettings;
class Report;

// The correction of an intra-EU invoice (type 8), printed on FrxInvoiceEUCorrection in
// Polish and in the document's language.
class InvoiceEUCorrection : public ASalesCorrectionDocument
{
public:
    InvoiceEUCorrection(FakturyPrintSettings *printSettings, ADocumentItems *items,
                        std::unique_ptr<IKsefQrCode> ksefQr);
    InvoiceEUCorrection(FakturyPrintSettings *printSettings, const QString &number,
                        ADocumentItems *items, const DocumentHeader &header,
                        const Signature &signature, IMainDocument *corrected, const QString &reason,
                        const QString &correctedKsefNumber, std::unique_ptr<IKsefQrCode> ksefQr);
    ~InvoiceEUCorrection() override;

    std::pair<bool, QString> prepare(int outputMode, int pdfKind) override;
    // The item columns by VAT scheme, the subtype label and the bands by correction subtype.
    void applyColumnLayout(Report &report);
    // Label widths that let the longer translations fit (language 0 Polish .. 5 Slovak).
    static void applyLanguageWidths(Report &report, int language, int subtype, bool extraNetGross);
    // The translated labels from the print-term dictionary.
    void setTranslatedLabels(Report &report);

private:
    void setDefaults();

    FakturyPrintSettings *m_printSettings;
};
