#pragma once

#include "MainDocument.h"

// The sales documents kept in FAKTURY (VAT invoice and its variants, bill, receipt, EU
// invoice) and, as pro-forma, in FAKTURY_PROFORMA. Beside the common header they store the
// type code, one kind-dependent integer, the language and the part paid by cash-in vouchers.
class AInvoiceDocument : public AMainDocument
{
public:
    AInvoiceDocument(bool saleMonthSwitch, ADocumentItems *items);
    AInvoiceDocument(bool saleMonthSwitch, const QString &number, ADocumentItems *items,
                     const QString &vendorIdent, const QString &purchaserIdent,
                     const Signature &signature, const DocumentHeader &header,
                     const QString &recipientIdent);

    bool save(bool ask) override;
    bool load(const QString &number, bool showMessage) override;

    // FAKTURY is positioned on the number (message 56 when missing and asked to).
    static bool exists(const QString &number, bool showMessage);
    static bool locateInList(const QString &number, bool showMessage);
    // Recomputes WPLACONO_KP of a stored invoice from its cash-in vouchers.
    static void updateCashPayments(const QString &number);
    // RODZAJ of the stored invoice; 0 when there is none.
    static int readKind(const QString &number);
    // The purchaser's NIP, read by the last save (a receipt prints it when asked to).
    QString purchaserNip() const { return m_purchaserNip; }

protected:
    void setDefaults();
    void writeKindColumns(DocumentRow &row, const DocumentRow &stored) override;
    void readKindColumns(const DocumentRow &row) override;
    void afterRowWritten(fb::Attachment &db, fb::Transaction &tx,
                         const DocumentRow &stored) override;
    int stockDirection() const override;

private:
    QString m_purchaserNip;
};

double minAmount(double a, double b);
