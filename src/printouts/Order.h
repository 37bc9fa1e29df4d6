#pragma once

#include <MainDocument.h>

class FakturyPrintSettings;
class Report;

// The workshop's service order ("zlecenie", type 13): work and parts for a customer's
// vehicle, kept in ZLECENIA with the issuer's extra information, a title and the vehicle's
// registration number, and printed on FrxOrder. An order moves no stock.
class Order : public AMainDocument
{
public:
    // The print settings are not owned (the defaults without them). Both texts empty.
    Order(FakturyPrintSettings *printSettings, ADocumentItems *items);
    Order(FakturyPrintSettings *printSettings, const QString &number, ADocumentItems *items,
          const QString &vendorIdent, const QString &purchaserIdent, const QString &recipientIdent,
          const DocumentHeader &header, const Signature &signature, const QString &sellerInfo,
          const QString &title);
    ~Order() override;

    bool save(bool ask) override;
    bool load(const QString &number, bool showMessage) override;
    std::pair<bool, QString> prepare(int outputMode, int pdfKind) override;

    QString getSellerInfo() const { return m_sellerInfo; }
    void setSellerInfo(const QString &text) { m_sellerInfo = text; }
    QString getTitle() const { return m_title; }
    void setTitle(const QString &text) { m_title = text; }

    // ZLECENIA positioned on the number (message 56 when missing and asked to).
    static bool exists(const QString &number, bool showMessage);
    static bool locateInList(const QString &number, bool showMessage);

    // In this workshop product, the make and model, three blanks and the body number of the
    // stored vehicle with the order's registration number; else empty.
    QString getVehicleText() const;
    void applyColumnLayout(Report &report);

protected:
    void writeKindColumns(DocumentRow &row, const DocumentRow &stored) override;
    void readKindColumns(const DocumentRow &row) override;
    int stockDirection() const override { return -1; }

private:
    void setDefaults();

    FakturyPrintSettings *m_printSettings;
    QString m_sellerInfo;
    QString m_title;
};
