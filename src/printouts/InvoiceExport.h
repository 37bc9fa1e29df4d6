#pragma once

#include <MainDocument.h>

class FakturyPrintSettings;
class Report;

// The invoice for an export outside the EU (type 12), kept in FAKTURY_EXPO (a pro-forma in
// FAKTURY_PROFORMA) with its package weight and delivery terms, and printed on
// FrxInvoiceExport in the document language with Polish beside it.
class InvoiceExport : public AMainDocument
{
public:
    // The print settings are not owned (the defaults without them). Weight and terms empty.
    InvoiceExport(FakturyPrintSettings *printSettings, ADocumentItems *items);
    InvoiceExport(FakturyPrintSettings *printSettings, const QString &number, ADocumentItems *items,
                  const QString &vendorIdent, const QString &purchaserIdent,
                  const QString &recipientIdent, const DocumentHeader &header,
                  const Signature &signature, const QString &weight, const QString &terms);
    ~InvoiceExport() override;

    bool save(bool ask) override;
    bool load(const QString &number, bool showMessage) override;
    std::pair<bool, QString> prepare(int outputMode, int pdfKind) override;

    QString getWeight() const { return m_weight; }
    void setWeight(const QString &weight) { m_weight = weight; }
    QString getTerms() const { return m_terms; }
    void setTerms(const QString &terms) { m_terms = terms; }

    // FAKTURY_EXPO positioned on the number (message 56 when missing and asked to).
    static bool exists(const QString &number, bool showMessage);
    static bool locateInList(const QString &number, bool showMessage);

    void applyColumnLayout(Report &report);
    void setTranslatedLabels(Report &report, int language);

protected:
    void writeKindColumns(DocumentRow &row, const DocumentRow &stored) override;
    void readKindColumns(const DocumentRow &row) override;
    int stockDirection() const override;

private:
    void setDefaults();
    void fillExport(Report &report);

    FakturyPrintSettings *m_printSettings;
    QString m_weight;
    QString m_terms;
};
