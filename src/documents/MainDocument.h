#pragma once

#include "DocumentHeader.h"
#include "DocumentItems.h"
#include "DocumentTypes.h"
#include "IBasicReport.h"
#include "NumberAtSave.h"
#include "Signature.h"

#include <SaveFailure.h>

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace fb {
class Attachment;
class Transaction;
} // namespace fb

// The values of one header row by column name (letter case ignored), in the order written.
class DocumentRow
{
public:
    void set(const QString &column, const QVariant &value);
    bool has(const QString &column) const { return m_values.contains(column.toUpper()); }
    QVariant value(const QString &column) const { return m_values.value(column.toUpper()); }
    QString text(const QString &column) const;
    double number(const QString &column) const { return value(column).toDouble(); }
    int integer(const QString &column) const { return value(column).toInt(); }
    QDate date(const QString &column) const;
    const QStringList &columns() const { return m_columns; }

private:
    QStringList m_columns;
    QHash<QString, QVariant> m_values;
};

// A stored document with parties, items, header and signature that is saved and loaded by
// its number.
class IMainDocument : public ISendableReport
{
public:
    virtual void release() = 0;
    virtual bool save(bool ask) = 0;
    virtual bool load(const QString &number, bool showMessage) = 0;
    // The parties are named by their idents; the party records belong to the catalogue.
    virtual QString getVendorIdent() const = 0;
    virtual QString getPurchaserIdent() const = 0;
    virtual QString getRecipientIdent() const = 0;
    virtual ADocumentItems *getItems() const = 0;
    virtual DocumentHeader &getHeader() = 0;
    virtual Signature &getSignature() = 0;
    virtual QString getVendorId() const = 0;
    virtual QString getPurchaserId() const = 0;
    virtual QString getRecipientId() const = 0;
    virtual int getCurrencyMode() const = 0;
    virtual bool storesEconomicEvent() const = 0;
    virtual bool allowsSplitPayment() const = 0;
    virtual bool allowsDateCollection() const = 0;
    // A new document whose number its issuer's scheme proposed: when that number is stored
    // meanwhile (another workstation saved the same proposal), the save takes the scheme's
    // next free number instead of asking to replace the stored document; getNumber() tells
    // the number it got.
    virtual void setNumberedByScheme(bool on) = 0;
};

// What every document kind shares: header, signature, parties, items, the currency mode and
// the switches that say which header columns a kind keeps; the common header columns; and
// the save and load of a header row with its items.
//
// A save is one transaction over the working database: stock movement, numbering count,
// header row with the kind's columns, and item rows commit together or not at all. A failure
// at any step leaves every table as it was, is logged, shows the save-failed message and
// makes save return false. Every value is a bound parameter.
class AMainDocument : public IMainDocument
{
public:
    // saleMonthSwitch: the print settings' switch that prints the sale date as month and year.
    AMainDocument(bool saleMonthSwitch, ADocumentItems *items);
    AMainDocument(bool saleMonthSwitch, const QString &number, const QString &vendorIdent,
                  const QString &purchaserIdent, const QString &recipientIdent,
                  const DocumentHeader &header, const Signature &signature, ADocumentItems *items);
    ~AMainDocument() override;

    void release() override { delete this; }

    QString getNumber() const override { return m_number; }
    void setNumber(const QString &number) { m_number = number; }
    QDate getIssueDate() const override { return m_header.getIssueDate(); }
    QDate getSaleDate() const override { return m_header.getSaleDate(); }
    QDate getPaymentDate() const override { return m_header.getPaymentDate(); }
    QString getOrderReference() const override { return m_header.getOrderReference(); }
    double getGrossValue() override { return m_items->getGrossTotal(false); }
    double getPaidAmount() const override { return m_items->getPaid(); }
    // What an e-mail tells the customer is still to pay: for a stored sales document, its
    // gross after the stored corrections less payments and vouchers (0 when marked paid), as
    // the documents list says; otherwise the amount left when it was issued.
    double getAmountLeft() const override;
    QString getCurrencyText() override { return m_items->getCurrency().getCodeText(1); }
    QString getKsefNumber() const override { return m_ksefNumberForMail; }

    QString getVendorIdent() const override { return m_vendorIdent; }
    void setVendorIdent(const QString &ident) { m_vendorIdent = ident; }
    QString getPurchaserIdent() const override { return m_purchaserIdent; }
    void setPurchaserIdent(const QString &ident) { m_purchaserIdent = ident; }
    QString getRecipientIdent() const override { return m_recipientIdent; }
    void setRecipientIdent(const QString &ident) { m_recipientIdent = ident; }
    ADocumentItems *getItems() const override { return m_items; }
    DocumentHeader &getHeader() override { return m_header; }
    Signature &getSignature() override { return m_signature; }
    // The party columns of the stored row: the live party (ID_SPRZEDAWCY, ID_KONTRAHENTA,
    // ID_ODBIORCY) and its one-off copy (the "2" columns). A load keeps them; a re-save of the
    // same parties writes them back as they were, so the document keeps naming the copy and
    // the live party stays in use.
    struct StoredParties
    {
        QString vendorId, vendorCopy, purchaserId, purchaserCopy, recipientId, recipientCopy;
    };
    const StoredParties &storedParties() const { return m_storedParties; }
    void setStoredParties(const StoredParties &parties) { m_storedParties = parties; }
    QString getVendorId() const override { return m_vendorId; }
    QString getPurchaserId() const override { return m_purchaserId; }
    QString getRecipientId() const override { return m_recipientId; }
    int getCurrencyMode() const override { return m_currencyMode; }
    bool storesEconomicEvent() const override { return switchEconomicEvent; }
    bool allowsSplitPayment() const override;
    bool allowsDateCollection() const override { return switchDateCollection; }
    void setNumberedByScheme(bool on) override { m_numberedByScheme = on; }
    // The key of the typed document a save of it writes with its row: the same for every save
    // of one typed document, so a save whose commit was never answered is found by it. A
    // document given none makes its own.
    void setSaveKey(const QString &key) { m_saveKey = key; }
    QString saveKey() const { return m_saveKey; }
    // Why the last save stored the document under another number than the one asked for.
    NumberAtSave::Change numberChange() const { return m_numberChange; }

    virtual double getNetTotal(bool inPln);
    virtual double getVatTotal(bool inPln);
    virtual double getGrossTotal(bool inPln);
    virtual double getAmountDue(bool inPln);
    virtual int getLanguage() const;
    virtual void writeVatRatesTable();

    DocumentTableKind getTableKind() const { return m_tableKind; }
    QString getKeyColumn() const { return m_keyColumn; }
    QString getKsefInvoiceHash() const { return m_ksefInvoiceHash; }
    // The payment-QR switch of an invoice (ADD_QR_CODE_PAYMENT); only a document that has a
    // payment QR code keeps it.
    void setPaymentQr(bool present, bool addQrCode)
    {
        m_hasPaymentQr = present;
        m_addQrCodePayment = addQrCode;
    }
    bool isAddQrCodePayment() const { return m_addQrCodePayment; }
    // The KSeF number and hash are read by a load only for a document that shows them.
    void setKsefQrPresent(bool present) { m_hasKsefQr = present; }

    // The header table of the kind is positioned on the number (exact match); false for an
    // empty number or none found (message 56 when asked).
    static bool existsInTable(DocumentTableKind kind, const QString &column, const QString &number,
                              bool showMessage);
    static bool locateInQuery(DocumentTableKind kind, const QString &column, const QString &number,
                              bool showMessage);

    // The sections every document printout shares (CommonReportSections.cpp): page, header,
    // parties, items and summary, comments, payment QR and KSeF QR, in that order.
    void fillReport(IReport &report);
    void fillReportPage(IReport &report);
    void fillReportHeader(IReport &report);
    void fillReportParties(IReport &report);
    void fillReportItems(IReport &report);
    void fillReportComments(IReport &report);
    void fillReportPaymentQr(IReport &report);
    void fillReportKsefQr(IReport &report);
    // VarAccountFirst and, when asked, VarAccountSecond; nothing without a report.
    void fillBankAccounts(IReport *report, bool secondAccount);
    QString duplicateText() const;
    bool printsExchangeRate() const;
    // A VAT invoice in a foreign currency: its tax and rate are printed in złoty.
    bool declaresTaxInPln() const;
    bool printsAmountsInPln() const;
    // Pictures numbered below 1 or that do not load hide the object.
    void setReportPicture(IReport &report, const QString &objectName, int pictureNumber);
    void setPrintOptions(const DocumentPrintOptions &options) { m_printOptions = options; }
    const DocumentPrintOptions &printOptions() const { return m_printOptions; }
    // The QR code makers of a document that prints them (owned from here on).
    void setPaymentQrCode(std::unique_ptr<IPaymentQrCode> maker);
    void setKsefQrCode(std::unique_ptr<IKsefQrCode> maker);

    // The common header columns of this document.
    void writeHeader(DocumentRow &row);
    void readHeader(const DocumentRow &row);
    // Replaces the stored item rows of the number inside the caller's transaction.
    void saveItems(fb::Attachment &db, fb::Transaction &tx);
    void loadItems();

    // Why the document stored under this one's number may not be written again (KSeF knows
    // it, or a stored correction names it), read now; empty when it may, or when nothing is
    // stored under the number. An edit of such a document is neither saved nor shown as it.
    QString rewriteRefusal() const;

    // The stored header row of the number in this kind's table, read with the number bound;
    // false (logged) when there is none or it cannot be read.
    bool readStoredRow(const QString &number, DocumentRow &row) const;

    // The stored row this document was loaded from (by load, or by a window that read it):
    // a save under that number writes only while the row is still stored and, when a version
    // is given, unchanged since; otherwise nothing is written and the user is told. An empty
    // number: a new document. A successful save makes the saved row the loaded one.
    void setLoadedState(const QString &number, const QString &version)
    {
        m_loadedNumber = number.trimmed();
        m_loadedVersion = version;
    }
    QString loadedNumber() const { return m_loadedNumber; }
    QString loadedVersion() const { return m_loadedVersion; }
    // What a stored row holds, as one text that changes whenever a column changes; the paid
    // amount of the vouchers (WPLACONO_KP) is left out, it follows the vouchers alone.
    static QString rowVersion(const DocumentRow &row);
    // The switches of the header columns a kind keeps.
    bool switchRecipient = false;
    bool switchComment = true;
    bool switchSignatures = true;
    bool switchPaymentTerm = true;
    bool switchOrderReference = true;
    bool switchSaleMonth = true;
    bool switchPlaceOfIssue = true;
    bool switchEconomicEvent = true;
    bool switchGrossOnly = false;
    bool switchPayments = true;
    bool switchExemption = true;
    bool switchSplitPayment = false;
    bool switchJpkFlag = true;
    bool switchDateCollection = false;

protected:
    void setDefaults();

    // The kind's own columns: what a row holds besides the common header. stored is the row
    // as it is stored now (empty for a new document).
    virtual void writeKindColumns(DocumentRow &row, const DocumentRow &stored) = 0;
    virtual void readKindColumns(const DocumentRow &row) = 0;
    // 1 takes the items' quantities out of stock on the first save, 0 puts them in, -1 moves
    // nothing.
    virtual int stockDirection() const = 0;
    // Any other stock movement of a new document, inside the save's transaction, after the
    // one by stockDirection; none by default.
    virtual void moveStockOfNewDocument(fb::Attachment &, fb::Transaction &) {}
    // Locks the stored document this one names (the one a correction corrects) inside the
    // save's transaction, before anything is written; a refusal text naming that document
    // when it is no longer stored, empty when the save may go on. Nothing by default.
    virtual QString lockNamedDocument(fb::Attachment &, fb::Transaction &) { return QString(); }
    // What follows the written row inside the save's transaction, after the items: `stored`
    // is the row as it was before this save (empty for a new document). Nothing by default.
    virtual void afterRowWritten(fb::Attachment &, fb::Transaction &, const DocumentRow &) {}

    // The save and load pattern over the header table of the kind.
    bool saveDocument(bool ask);
    // Why an amount of the document cannot be stored (a line's figure, the totals, the paid and
    // left amounts beyond isStorableAmount), naming it; empty when every amount can.
    QString unstorableAmount();
    bool loadDocument(const QString &number, bool showMessage);

    DocumentHeader m_header;
    Signature m_signature;
    bool m_saleMonthSwitch = false;
    QString m_vendorIdent;
    QString m_purchaserIdent;
    QString m_recipientIdent;
    ADocumentItems *m_items = nullptr;
    QString m_number;
    StoredParties m_storedParties;
    QString m_vendorId;
    QString m_purchaserId;
    QString m_recipientId;
    QString m_ksefNumber;
    QString m_ksefInvoiceHash;
    QString m_ksefNumberForMail;
    DocumentTableKind m_tableKind = 0;
    QString m_keyColumn;
    int m_currencyMode = 0;
    bool m_hasPaymentQr = false;
    bool m_numberedByScheme = false;
    bool m_addQrCodePayment = false;
    bool m_hasKsefQr = false;
    QString m_loadedNumber;
    QString m_loadedVersion;
    DocumentPrintOptions m_printOptions;
    std::unique_ptr<IPaymentQrCode> m_paymentQrCode;
    std::unique_ptr<IKsefQrCode> m_ksefQrCode;

private:
    enum class Outcome { Saved, Refused, Failed, Retry };
    // What one try of a save knows of the row it writes.
    struct SaveState
    {
        QString table;
        // The stored row the save writes over (empty for a new document) and whether it is.
        DocumentRow stored;
        bool exists = false;
        // The number belongs to a sales document (one number across the sales tables).
        bool salesNumber = false;
        // The columns the table has.
        QSet<QString> present;
    };
    // An issuer or customer record the saved row names: `required` when the save is refused
    // without it (message 112); `foundBefore` whether the save's first look found it.
    struct NamedParty
    {
        QString table;
        QString ident;
        bool issuer = false;
        bool required = false;
        bool foundBefore = false;
    };
    std::vector<NamedParty> namedParties() const;
    // Holds the party's record until the save's transaction ends; false when it is not stored.
    static bool lockParty(fb::Attachment &db, fb::Transaction &tx, const NamedParty &party);
    // Whether the stored row names the party already, as itself or through its copy.
    static bool namesParty(const DocumentRow &stored, const NamedParty &party);
    // Message 112, naming the record that is gone.
    static void refusePartyGone(const NamedParty &party);
    Outcome saveOnce(bool existedBefore, const std::vector<NamedParty> &parties);
    // The steps of one try, inside its transaction; false when the save is refused (told).
    // A new document of the scheme's proposal is numbered anew; anything else saves under
    // its number.
    bool proposedNew() const { return m_numberedByScheme && !m_items->isStored(); }
    void holdSalesNumbers(fb::Attachment &db, fb::Transaction &tx, SaveState &state);
    bool holdStoredRow(fb::Attachment &db, fb::Transaction &tx, bool existedBefore,
                       SaveState &state);
    bool giveNumber(fb::Attachment &db, fb::Transaction &tx, const SaveState &state);
    void moveStockOfNew(fb::Attachment &db, fb::Transaction &tx);
    DocumentRow rowToWrite(const SaveState &state);
    bool holdNamedParties(fb::Attachment &db, fb::Transaction &tx,
                          const std::vector<NamedParty> &parties, const SaveState &state);
    bool writeRow(fb::Attachment &db, fb::Transaction &tx, const DocumentRow &row,
                  const SaveState &state);
    void keepPaidMark(fb::Attachment &db, fb::Transaction &tx, const DocumentRow &row,
                      const SaveState &state);
    void commit(fb::Attachment &db, fb::Transaction &tx, const SaveState &state);
    // A save of this typed document whose commit was never answered, found stored: this save
    // writes over it instead of storing the document twice. False when there was none.
    bool takeOverUncertainSave(fb::Attachment &db, const QString &table);
    // The refusal of rewriteRefusal, of the stored row and the correction naming it.
    QString rewriteRefusalOf(const DocumentRow &stored, const QString &correction) const;
    // Why the latest saveOnce failed, for the user.
    SaveFailure m_saveFailure;
    QString m_saveKey;
    NumberAtSave::Change m_numberChange = NumberAtSave::Change::None;
};

// The header table of a document kind 0..10.
QString documentTableName(DocumentTableKind kind);
