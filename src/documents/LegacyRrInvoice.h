#pragma once

#include "AInvoiceDocument.h"
#include "CorrectionDocument.h"

#include <functional>
#include <utility>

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

    // The printout on template 5; (false, empty name) until the printouts installed theirs,
    // which sit above this library and hand it in.
    std::pair<bool, QString> prepare(int outputMode, int pdfKind) override;
    using Printer = std::function<std::pair<bool, QString>(InvoiceRRLegacy &document,
                                                           int outputMode, int pdfKind)>;
    static void setPrinter(Printer printer);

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

    // The printout on template 3, handed in by the printouts as for the RR invoice.
    std::pair<bool, QString> prepare(int outputMode, int pdfKind) override;
    using Printer = std::function<std::pair<bool, QString>(InvoiceRRCorrectionLegacy &document,
                                                           int outputMode, int pdfKind)>;
    static void setPrinter(Printer printer);
};
