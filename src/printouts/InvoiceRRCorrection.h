#pragma once

#include <CorrectionDocument.h>

class FakturyPrintSettings;
class Report;

// The correction of an RR invoice (types 32 and 33), kept in FAKTURY_KORYG_RR and printed on
// FrxInvoiceRRCorrection. Its stock moves the purchase way (see ACorrectionDocument).
class InvoiceRRCorrection : public ACorrectionDocument
{
public:
    InvoiceRRCorrection(FakturyPrintSettings *printSettings, ADocumentItems *items);
    InvoiceRRCorrection(FakturyPrintSettings *printSettings, const QString &number,
                        ADocumentItems *items, const DocumentHeader &header,
                        const Signature &signature, IMainDocument *corrected,
                        const QString &reason);
    ~InvoiceRRCorrection() override;

    std::pair<bool, QString> prepare(int outputMode, int pdfKind) override;
    // The bands by correction subtype.
    void applyBandLayout(Report &report);

    // FAKTURY_KORYG_RR (and its list) positioned on the correction number; message 56 when
    // missing and asked to.
    static bool exists(const QString &number, bool showMessage);
    static bool locateInList(const QString &number, bool showMessage);
    // An RR invoice that has a correction may not be deleted.
    static bool existsForInvoice(const QString &invoiceNumber);

private:
    void setDefaults();

    FakturyPrintSettings *m_printSettings;
};
