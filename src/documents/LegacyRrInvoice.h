#pragma once

#include "AInvoiceDocument.h"
#include "CorrectionDocument.h"

// The VAT RR invoice kept the older way in FAKTURY (types 5 and 9): the firm buys from a
// flat-rate farmer. Type 9 takes the fund deduction off its net and gross totals. As a
// purchase, a new one puts its quantities into stock.
class InvoiceRRLegacy : public AInvoiceDocument
{
public:
    InvoiceRRLegacy(bool saleMonthSwitch, ADocumentItems *items);
    InvoiceRRLegacy(bool saleMonthSwitch, const QString &number, ADocumentItems *items,
                    const QString &vendorIdent, const QString &purchaserIdent,
                    const Signature &signature, const DocumentHeader &header,
                    const QString &recipientIdent);

    // Types other than 5 and 9 are no RR invoice and total 0.
    double getNetTotal(bool inPln) override;
    double getGrossTotal(bool inPln) override;
    // 0.1 % of the items' net total in whole złoty.
    double fundDeduction(bool inPln);

protected:
    int stockDirection() const override;
};

// The correction of a legacy RR invoice, kept in FAKTURY_KORYG. Its totals are the
// difference of the items' totals, without the fund deduction; its stock moves in the
// purchase direction (see ACorrectionDocument).
class InvoiceRRCorrectionLegacy : public ASalesCorrectionDocument
{
public:
    InvoiceRRCorrectionLegacy(bool saleMonthSwitch, ADocumentItems *items);
    InvoiceRRCorrectionLegacy(bool saleMonthSwitch, const QString &number, ADocumentItems *items,
                              const DocumentHeader &header, const Signature &signature,
                              IMainDocument *corrected, const QString &reason);
};
