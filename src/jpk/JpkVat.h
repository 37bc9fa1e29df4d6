#pragma once

#include "JpkDocument.h"
#include "JpkV7Rules.h"

#include <QHash>
#include <QVariantList>

#include <map>
#include <memory>

class JpkQuery;
class Purchaser;

// The amounts of one sales row of the VAT register by column K_n.
using JpkVatAmounts = std::map<int, double>;

// The register amounts of a sales row, each net once by what it is and rounded to the grosz,
// and the output tax the row adds to the control sum (its K_16 + K_18 + K_20). `rodzaj` is
// the document type (8 EU, 12 export), `typ` the VAT scheme (7 reverse charge).
struct JpkVatSalesRow
{
    JpkVatAmounts amounts;
    double outputTax = 0.0;
    // An amount at a rate that no box takes (3 %, 4 %): the row cannot be declared.
    bool otherRateRefused = false;
};
// Exempt K_10; not subject to the Polish tax (np I, np II) K_11, np II also K_12; 0 % K_13 at
// home, K_21 on an EU invoice, K_22 on an export; 5 % K_15/K_16; 7 % and 8 % K_17/K_18; 22 %
// and 23 % K_19/K_20; domestic reverse charge ("oo" lines, or the whole net of a `typ` 7
// document of a domestic buyer) K_31; a reverse-charge service to a buyer identified for VAT
// in another EU state, or on an EU invoice, K_11 and K_12.
JpkVatSalesRow jpkVatSalesAmounts(int typ, int rodzaj, const JpkV7SalesColumns &columns);

// The JPK_VAT file, version 3: the sales and purchase registers of one issuer for a range of
// dates of sale, each followed by its control sums.
class JpkVat : public JpkDocument
{
public:
    JpkVat(const QDateTime &dateFrom, const QDateTime &dateTo, const QString &purpose,
           ILogging *logger);
    ~JpkVat() override;

    void writeHeader(const QString &taxOfficeCode) override;
    bool generateContent(const QString &sellerIdent) override;
    bool writeSubject(const Vendor &vendor, const QString &email) override;
    bool writeDeclaration(DeclarationClass &) override { return false; }
    bool fillDeclaration(const QString &, DeclarationClass &) override { return false; }
    bool hasDeclaration() override { return false; }

    QString getPurpose() const { return purpose; }

    void writeSalesRow(const QString &sql, const QVariantList &parameters);
    void writeSalesControl(int count, double total);
    void writePurchaseRow(const QString &sql, const QVariantList &parameters);
    void writePurchaseControl(int count, double total);

private:
    // The customer or supplier of the ident; null when the ident is empty or gone (message 112
    // for every row that names a customer that is gone).
    const Purchaser *party(const QString &ident);
    void writeParty(JpkElement &row, const Purchaser *party, const char *number,
                    const char *name, const char *address);
    void append(const JpkElement &element);

    QString purpose;
    QHash<QString, std::shared_ptr<Purchaser>> m_parties;
};
