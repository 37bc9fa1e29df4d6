#pragma once

#include "EInvoiceDocument.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

class Address;
class DataAccessI;
class Purchaser;
class Vendor;

// The per-rate sums of an invoice's item lines.
struct TaxValues
{
    double net = 0.0;
    double gross = 0.0;
    double vat = 0.0;
};

// One item line of an invoice as the e-invoice takes it from P_E_INVOICE_ITEMS.
struct EInvoiceItem
{
    int line = 0;        // LP: a line keeps its number in the corrections of its document
    QString name;        // NAZWA_TOWARU
    QString productCode; // PKWIU
    QString unit;        // MIARA
    QString vatRate;     // STAWKA_VAT
    QString gtu;         // GTU
    double quantity = 0.0;  // ILOSC
    double netUnit = 0.0;   // NET_UNIT
    double net = 0.0;       // NET
    double grossUnit = 0.0; // GROSS_UNIT
    double gross = 0.0;     // GROSS
    // PREVIOUS_STATE "1": the line as it stood before a correction.
    bool before = false;
};

// The FA(3) writer of one stored invoice, correction or advance invoice. It reads the
// document through the views V_E_INVOICES and V_E_INVOICES_ITEMS and the party records, and
// builds the e-invoice in memory; the caller saves it. One writer serves one document.
// The views' rows of one document come through the procedures P_E_INVOICE and
// P_E_INVOICE_ITEMS, compiled once by the server instead of at every read.
class EInvoice : public EInvoiceDocument
{
public:
    // productCodeKind: the element under which an item's classification code is written,
    // 0 PKWiU, 1 GTIN, 2 CN, 3 PKOB, any other value none.
    EInvoice(const QDateTime &creationDate, ILogging *logger, int productCodeKind);
    ~EInvoice() override;

    void writeHeader() override;
    // Writes the body; any failure is logged as "EInvoice::generateContent …" and gives 2.
    int generateContent(const QString &number) override;
    QString getInvoiceKind(const QString &number) override;

    // Everything after `Naglowek`: 0 written, 1 the user cancelled the issue-date question,
    // 2 the document or its issuer cannot be read. Failures of the database or of a stored
    // value are thrown as std::exception.
    int writeBody(const QString &number);

    // ---- parties and footer ----------------------------------------------------------------
    void writeSeller(const QString &sellerIdent);
    // Returns the buyer's country code as FA(3) identifies it, and notes whether the buyer is
    // identified for VAT in another EU state.
    QString writeBuyer(const QString &buyerIdent, const QString &receiverIdent);
    void writeThirdParty(const QString &receiverIdent);
    // role: 0 seller, 1 buyer, 2 third party.
    void writeContact(EInvoiceElement *parent, const Purchaser &party, int role, bool withPrefix);
    void writeIdentification(EInvoiceElement *parent, const Purchaser &party, int role);
    // role as for writeContact: the seller's address is required, the others' optional.
    void writeAddress(EInvoiceElement *parent, const Address &address, int role);
    // The stored issue date, or today when it is today or the user chooses today; false when
    // the user closed the question about an issue date other than today. Corrections are
    // asked as invoices are.
    bool writeIssueDate(EInvoiceElement *fa, const QDate &issueDate);
    void writeFooter(Vendor vendor, const QString &footerText);
    void writeAdditionalDescription(EInvoiceElement *fa, const QString &key,
                                    const QString &value);

    // ---- rows and orders --------------------------------------------------------------------
    // The items are read once per document (readItems) and serve the not-taxable kind, the
    // per-rate totals and the rows.
    void writeInvoiceRows(EInvoiceElement *fa, const QList<EInvoiceItem> &items,
                          const QString &currencyCode, double exchangeRate,
                          double secondExchangeRate, bool margin, int documentType,
                          const QString &kind, const QString &countryCode);
    void writeOrderRows(EInvoiceElement *order, const QList<EInvoiceItem> &items,
                        const QString &countryCode);
    // The order of a correction of an advance invoice: its value after the correction, then
    // each line's state before (StanPrzedZ) and after, paired by the line's number.
    void writeCorrectedOrderRows(EInvoiceElement *order, const QList<EInvoiceItem> &items,
                                 const QString &countryCode);
    void writeOrderValue(EInvoiceElement *order, const QList<EInvoiceItem> &items);
    // One ZamowienieWiersz; before marks the state before a correction.
    void writeOrderRow(EInvoiceElement *order, const EInvoiceItem &item, int number,
                       const QString &countryCode, bool before);
    QString productCodeElementName(bool orderRow) const;

    // ---- payment and per-rate totals --------------------------------------------------------
    void writePayment(EInvoiceElement *payment, DataAccessI &header, const QString &kind);
    void writeBankAccount(EInvoiceElement *payment, const QString &number,
                          const QString &bankName, const QString &swift,
                          const QString &description);
    // Keys "23", "8", "5", "0", "np", "zw" (each only when a line has that rate) and "total";
    // empty when the items could not be read.
    QMap<QString, TaxValues> computeTaxTotals(const QList<EInvoiceItem> &items,
                                              const QString &countryCode);
    // The document's item lines in their order; false when they cannot be read.
    static bool readItems(const QString &number, QList<EInvoiceItem> *items);
    // A correction's lines as pairs, by line number: each line's state before (empty for a
    // line the correction added) and after (a zero line when the correction has none).
    struct CorrectedLine
    {
        std::optional<EInvoiceItem> before;
        EInvoiceItem after;
    };
    static QList<CorrectedLine> pairCorrectedLines(const QList<EInvoiceItem> &items);

private:
    struct BodyFacts;
    void writeAmounts(EInvoiceElement *fa, DataAccessI &header, const BodyFacts &facts);
    // The boxes of a correction of an advance invoice that is not final.
    void writeAdvanceCorrectionAmounts(EInvoiceElement *fa, const BodyFacts &facts);
    void writeAnnotations(EInvoiceElement *fa, DataAccessI &header, const BodyFacts &facts);
    void writeCorrectionData(EInvoiceElement *fa, DataAccessI &header, const BodyFacts &facts);
    void writeParty(EInvoiceElement *parent, const Purchaser &party, int role, bool withPrefix,
                    bool withContactData);
    bool loadVendor(Vendor &vendor, const QString &ident);
    bool loadPurchaser(Purchaser &purchaser, const QString &ident);

    int m_productCodeKind = 0;
    // The buyer is identified for VAT in another EU state (writeBuyer): "np." is np II.
    bool m_euVatBuyer = false;
    // A final invoice ("ROZ") of an order priced from gross: its rows go out gross (P_9B,
    // P_11A); those of an order priced from net go out net (P_9A, P_11).
    bool m_finalGrossRows = false;
};

// A new FA(3) writer; the creation date is kept with the form's constants.
std::unique_ptr<IEInvoiceDocument> newEInvoice(const QDateTime &creationDate, ILogging *logger,
                                               int productCodeKind);
