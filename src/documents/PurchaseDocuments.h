#pragma once

#include "MainDocument.h"

// The documents by which the firm buys, kept in ZAKUPOWE: the RR invoice the firm issues to a
// flat-rate farmer (types 32, 33) and the purchase invoice received from a supplier (type
// 11). The issuer is the firm, here the buyer; the customer is the farmer or supplier. A new
// one puts its quantities into stock.
class AReversedInvoice : public AMainDocument
{
public:
    AReversedInvoice(bool saleMonthSwitch, ADocumentItems *items);
    // A purchase invoice: no signature, no recipient.
    AReversedInvoice(bool saleMonthSwitch, const QString &number, ADocumentItems *items,
                     const QString &vendorIdent, const QString &purchaserIdent,
                     const DocumentHeader &header);
    AReversedInvoice(bool saleMonthSwitch, const QString &number, ADocumentItems *items,
                     const QString &vendorIdent, const QString &purchaserIdent,
                     const Signature &signature, const DocumentHeader &header,
                     const QString &recipientIdent);

    // Suppliers number their invoices themselves, so two of them may use the same number;
    // a stored document of another supplier under the number is never replaced.
    bool save(bool ask) override;
    bool load(const QString &number, bool showMessage) override;

    static bool exists(const QString &number, bool showMessage);
    static bool locateInList(const QString &number, bool showMessage);

protected:
    void setDefaults();
    void writeKindColumns(DocumentRow &row, const DocumentRow &stored) override;
    void readKindColumns(const DocumentRow &row) override;
    int stockDirection() const override { return 0; }
};
