#pragma once

#include <CorrectionDocument.h>

class FakturyPrintSettings;
class Report;

// The correction of a bill (type 4), printed on FrxBillCorrection with gross amounts only.
class BillCorrection : public ASalesCorrectionDocument
{
public:
    BillCorrection(FakturyPrintSettings *printSettings, ADocumentItems *items);
    BillCorrection(FakturyPrintSettings *printSettings, const QString &number,
                   ADocumentItems *items, const DocumentHeader &header, const Signature &signature,
                   IMainDocument *corrected, const QString &reason);
    ~BillCorrection() override;

    std::pair<bool, QString> prepare(int outputMode, int pdfKind) override;
    // The bands by correction subtype.
    void applyBandLayout(Report &report);

private:
    void setDefaults();

    FakturyPrintSettings *m_printSettings;
};
