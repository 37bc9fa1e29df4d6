#pragma once

#include <PurchaseDocuments.h>

class FakturyPrintSettings;
class Report;

// The VAT RR invoice the firm issues to a flat-rate farmer (types 32 and 33), kept in
// ZAKUPOWE; the farmer, who sells, is the customer record, the firm the issuer. Type 33 also
// withholds the contribution to the farm-produce promotion fund, taken off its net and gross
// totals.
class InvoiceRR : public AReversedInvoice
{
public:
    InvoiceRR(FakturyPrintSettings *printSettings, ADocumentItems *items);
    InvoiceRR(FakturyPrintSettings *printSettings, const QString &number, ADocumentItems *items,
              const QString &vendorIdent, const QString &purchaserIdent, const Signature &signature,
              const DocumentHeader &header, const QString &recipientIdent);

    std::pair<bool, QString> prepare(int outputMode, int pdfKind) override;
    // Type 33: the items' total less the fund deduction; type 32: the items' total; other
    // types 0.
    double getNetTotal(bool inPln) override;
    double getGrossTotal(bool inPln) override;
    // 0.1 % of the net value in whole złoty: the net total rounded to whole złoty first,
    // then 0.1 % of it rounded again.
    double getFundDeduction(bool inPln);
    // Class column and description line by the items; the fund band and its statement when
    // the fund is withheld.
    void applyColumnLayout(Report &report, bool fundShown);

private:
    void setDefaults();

    FakturyPrintSettings *m_printSettings = nullptr;
};

// An amount rounded to 2 places as a plain number: decimal comma, no thousands separator and
// no trailing zeros ("12", "12,5").
QString plainNumberText(double value);
