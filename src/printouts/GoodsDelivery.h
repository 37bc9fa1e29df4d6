#pragma once

#include <MainDocument.h>

class FakturyPrintSettings;
class Report;

// The goods-issue note (type 16): a document of its own or one issued for an invoice, kept in
// ZBIORCZE with its free heading, its kind and whether it prints prices, and printed on
// FrxGoodsDelivery. A new note takes its goods out of stock.
class GoodsDelivery : public AMainDocument
{
public:
    // The print settings are not owned (the defaults without them). Heading empty, kind 1,
    // no prices.
    GoodsDelivery(FakturyPrintSettings *printSettings, ADocumentItems *items);
    GoodsDelivery(FakturyPrintSettings *printSettings, const QString &number,
                  const QString &heading, const QString &vendorIdent, const QString &purchaserIdent,
                  ADocumentItems *items, const Signature &signature, const DocumentHeader &header,
                  int kind, bool prices);
    ~GoodsDelivery() override;

    bool save(bool ask) override;
    bool load(const QString &number, bool showMessage) override;
    std::pair<bool, QString> prepare(int outputMode, int pdfKind) override;

    QString getHeading() const { return m_heading; }
    void setHeading(const QString &heading) { m_heading = heading; }
    // 1 a document of its own; any other value a note issued for an invoice.
    int getKind() const { return m_kind; }
    void setKind(int kind) { m_kind = kind; }
    bool getPrices() const { return m_prices; }
    void setPrices(bool prices) { m_prices = prices; }

    // ZBIORCZE positioned on the number (message 56 when missing and asked to).
    static bool exists(const QString &number, bool showMessage);
    static bool locateInList(const QString &number, bool showMessage);

    void applyColumnLayout(Report &report);

protected:
    void writeKindColumns(DocumentRow &row, const DocumentRow &stored) override;
    void readKindColumns(const DocumentRow &row) override;
    int stockDirection() const override;

private:
    void setDefaults();

    FakturyPrintSettings *m_printSettings;
    QString m_heading;
    int m_kind = 1;
    bool m_prices = false;
};
