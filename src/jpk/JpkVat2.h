#pragma once

#include "JpkDocument.h"

#include <QDate>
#include <QHash>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <vector>

class Purchaser;
struct JpkV7DeclarationSums;

// The JPK_V7M and JPK_V7K files: header, taxpayer, the VAT declaration ("Deklaracja") when
// asked and the month's sales and purchase registers ("Ewidencja"). The generation classes
// give the header's values, the concrete classes the namespaces, the declaration header and
// the start of the declaration period. The register is streamed row by row.
class JpkVat2 : public JpkDocument
{
public:
    JpkVat2(const QDateTime &dateFrom, const QDateTime &dateTo, ILogging *logger,
            const QString &purpose, const QString &systemCodeText, bool withDeclaration,
            bool withRegister, bool ksefMarking, bool bfkForOff);
    ~JpkVat2() override;

    void writeHeader(const QString &taxOfficeCode) override;
    bool generateContent(const QString &sellerIdent) override;
    bool writeSubject(const Vendor &vendor, const QString &email) override;
    // Writes the declaration; false (the reason in failureText) when the file cannot carry it.
    bool writeDeclaration(DeclarationClass &declaration) override;
    // Fills the register boxes from the registers of the declaration period; false with the
    // reason in failureText when a register cannot be read or holds an amount no box takes.
    bool fillDeclaration(const QString &sellerIdent, DeclarationClass &declaration) override;
    bool hasDeclaration() override { return withDeclaration; }

    virtual void writeDeclarationHeader(JpkElement &header) = 0;
    virtual QDate periodStart() const = 0;
    // Why this file's declaration cannot be written (a quarterly one for a month that ends no
    // quarter); empty when it can.
    virtual QString declarationRefusal() const { return QString(); }

    QString getPurpose() const { return purpose; }
    bool getKsefMarking() const { return ksefMarking; }
    bool getBfkForOff() const { return bfkForOff; }

    // The register parts (the SELECT of a register with all its columns); each throws
    // std::exception when its register cannot be read or written.
    void writeSalesRow(const QString &sql, const QVariantList &parameters);
    void writeSalesControl(int count, double vatSum);
    void writePurchaseRow(const QString &sql, const QVariantList &parameters);
    void writePurchaseControl(int count, double vatSum);

    // One register row as read, for the declaration's sums and the register's rows.
    struct SalesRecord
    {
        QString ident; // IDENT_KONTRAHENTA_DANE
        QString number;
        QString ksefNumber;
        QDate issued;
        QDate sold;
        int rodzaj = 0;
        int flags = 0;
        int typ = 0;
        int splitPayment = 0;
        quint16 gtu = 0; // bit k-1 for GTU_k
        double exempt = 0, zero = 0, notApplicable = 0, net5 = 0, vat5 = 0, net8 = 0, vat8 = 0,
               net23 = 0, vat23 = 0, netX = 0, vatX = 0;
        double notApplicableEu = 0; // the np II part of notApplicable
        bool euVatBuyer = false;    // the buyer is identified for VAT in another EU state
        int zeroRateBox = 0;        // the 0 % box its buyer decides (an advance chain's row)
        // The sales row of a purchase on which the buyer owes the tax (JpkSelfAssessment's
        // value, 0 for a sales document): its supplier, number and dates, and the net and
        // tax of its purchase row; it stands in the register at the date of that row.
        int selfAssessed = 0;
        double selfNet = 0, selfVat = 0;
        QDate declared;
    };
    struct PurchaseRecord
    {
        QString ident; // ID_KONTRAHENTA_DANE
        QString number;
        QString supplierNumber; // ZAMOWIENIE
        QString type;           // TYPE, trimmed
        QString event;          // ZDARZENIE
        QDate issued;           // DATA_WYST: the date of the purchase document
        QDate delivered;        // DATA_SP
        QDate declared;         // DATA_SPRZEDAZY: the date it is declared at
        double net = 0; // KWOTA_NETTO as read
        double vat = 0; // KWOTA_VAT as read
    };

protected:
    // The type-definition ("etd") and schema ("tns") namespaces, declared in that order.
    void declareNamespaces(const QString &etd, const QString &tns);
    // The generation's header values in place of the first generation's.
    void replaceHeader(const QString &schemaVersion, const QString &systemCodeNumber,
                       const QString &formVariant);
    // The generation of the schema: 1, 2 (2022) or 3 (2026).
    virtual int generation() const { return 1; }
    // The quarter of the declaration: the month of date to divided by 3.
    int quarter() const;

private:
    const Purchaser *party(const QString &ident);
    // Loads the records of the idents not loaded yet, all in one read.
    void loadParties(const std::vector<SalesRecord> &sales,
                     const std::vector<PurchaseRecord> &purchases);
    // The rows of a register's SELECT (all the register's columns), its "?" bound in order.
    std::vector<SalesRecord> readSales(const QString &sql, const QVariantList &period) const;
    std::vector<PurchaseRecord> readPurchases(const QString &sql, const QVariantList &period) const;
    // Sets whether each record's buyer is identified for VAT in another EU state, and the np
    // II part of its not-taxable net from its document's lines (JpkSalesLines).
    void splitNotTaxable(std::vector<SalesRecord> &records);
    // Both registers of a period, their parties loaded, with the sales rows of the purchases
    // on which the buyer owes the tax among the sales, in the register's order.
    void readRegisters(const QVariantList &period, std::vector<SalesRecord> &sales,
                       std::vector<PurchaseRecord> &purchases);
    void addSelfAssessedSales(std::vector<SalesRecord> &sales,
                              const std::vector<PurchaseRecord> &purchases);
    // A party whose country is another than Poland: its invoices are never in KSeF.
    bool isForeignParty(const Purchaser *record) const;
    void writeSalesRecords(const std::vector<SalesRecord> &records);
    void writePurchaseRecords(const std::vector<PurchaseRecord> &records);
    void readDeclarationSums(const QString &sellerIdent, JpkV7DeclarationSums &sums);
    void append(const JpkElement &element);
    QString partyName(const Purchaser *record, const QString &missing) const;

    QString purpose;
    bool withDeclaration;
    bool withRegister;
    bool ksefMarking;
    bool bfkForOff;
    QHash<QString, std::shared_ptr<Purchaser>> m_parties;
    QStringList m_otherRateDocuments;
    // The registers the declaration was filled from, kept for the register when both cover
    // the same period and issuer, so the month is read once.
    std::vector<SalesRecord> m_keptSales;
    std::vector<PurchaseRecord> m_keptPurchases;
    QVariantList m_keptPeriod;
};

// Generation 2 (declarations from 2022): its header values.
class JpkVat2022 : public JpkVat2
{
public:
    JpkVat2022(const QDateTime &dateFrom, const QDateTime &dateTo, ILogging *logger,
               const QString &purpose, const QString &systemCodeText, bool withDeclaration,
               bool withRegister);

protected:
    int generation() const override { return 2; }
};

// Generation 3 (from February 2026, with the KSeF marks): its header values.
class JpkVat2026 : public JpkVat2
{
public:
    JpkVat2026(const QDateTime &dateFrom, const QDateTime &dateTo, ILogging *logger,
               const QString &purpose, const QString &systemCodeText, bool withDeclaration,
               bool withRegister, bool ksefMarking, bool bfkForOff);

protected:
    int generation() const override { return 3; }
};

class JpkVat2M : public JpkVat2
{
public:
    JpkVat2M(const QDateTime &dateFrom, const QDateTime &dateTo, ILogging *logger,
             const QString &purpose, bool withDeclaration, bool withRegister);
    void writeDeclarationHeader(JpkElement &header) override;
    QDate periodStart() const override;
};

class JpkVat2K : public JpkVat2
{
public:
    JpkVat2K(const QDateTime &dateFrom, const QDateTime &dateTo, ILogging *logger,
             const QString &purpose, bool withDeclaration, bool withRegister);
    void writeDeclarationHeader(JpkElement &header) override;
    QDate periodStart() const override;
    QString declarationRefusal() const override;
};

class JpkVat2M22 : public JpkVat2022
{
public:
    JpkVat2M22(const QDateTime &dateFrom, const QDateTime &dateTo, ILogging *logger,
               const QString &purpose, bool withDeclaration, bool withRegister);
    void writeDeclarationHeader(JpkElement &header) override;
    QDate periodStart() const override;
};

class JpkVat2K22 : public JpkVat2022
{
public:
    JpkVat2K22(const QDateTime &dateFrom, const QDateTime &dateTo, ILogging *logger,
               const QString &purpose, bool withDeclaration, bool withRegister);
    void writeDeclarationHeader(JpkElement &header) override;
    QDate periodStart() const override;
    QString declarationRefusal() const override;
};

class JpkVat2M26 : public JpkVat2026
{
public:
    JpkVat2M26(const QDateTime &dateFrom, const QDateTime &dateTo, ILogging *logger,
               const QString &purpose, bool withDeclaration, bool withRegister, bool ksefMarking,
               bool bfkForOff);
    void writeDeclarationHeader(JpkElement &header) override;
    QDate periodStart() const override;
};

class JpkVat2K26 : public JpkVat2026
{
public:
    JpkVat2K26(const QDateTime &dateFrom, const QDateTime &dateTo, ILogging *logger,
               const QString &purpose, bool withDeclaration, bool withRegister, bool ksefMarking,
               bool bfkForOff);
    void writeDeclarationHeader(JpkElement &header) override;
    QDate periodStart() const override;
    QString declarationRefusal() const override;
};
