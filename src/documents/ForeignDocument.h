#pragma once

#include "MainDocument.h"

// The foreign invoices (type 31) for customers in Great Britain, Germany and Ireland, kept in
// FAKTURY_ZAGR and printed in English or German. The printing class fixes the language.
class AForeignDocument : public AMainDocument
{
public:
    // printLanguage: 1 English, 2 German.
    AForeignDocument(bool saleMonthSwitch, ADocumentItems *items, int printLanguage);
    AForeignDocument(bool saleMonthSwitch, const QString &number, ADocumentItems *items,
                     const QString &vendorIdent, const QString &purchaserIdent,
                     const Signature &signature, const DocumentHeader &header, int printLanguage);

    bool save(bool ask) override;
    bool load(const QString &number, bool showMessage) override;
    int getLanguage() const override { return m_printLanguage; }

    static bool exists(const QString &number, bool showMessage);
    static bool locateInList(const QString &number, bool showMessage);

protected:
    void setDefaults();
    void writeKindColumns(DocumentRow &row, const DocumentRow &stored) override;
    void readKindColumns(const DocumentRow &row) override;
    // Every new foreign invoice takes its goods out of stock.
    int stockDirection() const override { return 1; }

private:
    int m_printLanguage = 1;
};
