#pragma once

#include <QString>
#include <QStringList>

// Amount formulas of the purchase side that the ledger and the sales statements share with
// the purchase views (ReportViewsPurchases.cpp), and the sales register's selects the purchase
// register lists the older RR invoices with (ReportViewsRegisters.cpp). Nothing here touches a
// database.

namespace ViewSql {

// CASE WHEN FKT is computed from gross prices THEN fromGross ELSE fromNet END.
QString headerCase(const QString &fromGross, const QString &fromNet);

// A purchase document's amount converted at the rate of the purchase FKT it corrects (for a
// correction whose purchase is missing, at its own, FKTK's).
QString convCorrected(const QString &formula);

// What an RR invoice with the fund deduction (type 33) of ZAKUPOWE alias holds back from the
// farmer, added back (" + ..."); any other document adds nothing.
QString rrFundAddedBack(const QString &alias = QStringLiteral("FKT"));

// The same for the older RR invoice of type 9 kept with the sales invoices in FAKTURY FKT, in
// its currency or, inPln, converted at its rate.
QString legacyRrFundAddedBack(bool inPln);

// The change of an RR correction (alias correction) of an RR invoice (alias invoice) in the
// product's value (column NETTO of the lines) or its tax (KWOTAVAT), in PLN at the invoice's
// rate, from the lines; legacy: the older kinds kept with the sales invoices.
QString rrCorrectionChange(bool legacy, const QString &column,
                           const QString &invoice = QStringLiteral("FKT"),
                           const QString &correction = QStringLiteral("FKTK"));

// An amount of a correction row: fromLines for the correction of an RR invoice (alias
// invoice), fromHeader for any other or where the lines give none.
QString rrOrHeader(bool legacy, const QString &invoice, const QString &fromLines,
                   const QString &fromHeader);

// Appends the net of a purchase FKT in PLN at its rate, at the product's value.
void addPurchaseNetColumn(QStringList &l);

// The sales register's select (in PLN) of the invoices H of FAKTURY that headerSource
// reaches (a derived table H with the columns NR_FAKTURY, DATA_WYST, DATA_SP and
// ID_SPRZEDAWCY, and headerPosition naming each row's RDB$DB_KEY), with the issuer among the
// columns a reader's filter narrows the headers by.
QStringList olderRrInvoiceRegisterSelect(const QString &headerSource,
                                         const QString &headerPosition);

// The sales correction register's select (in PLN) of the corrections H that headerSource
// reaches (a derived table H of FAKTURY_KORYG with the columns NR_F_KORYG, NR_FAKTURY and
// DATA_WYST, and headerPosition naming each row's RDB$DB_KEY) and headerFilter keeps, the
// corrected invoice's issuer read as correctedIssuer.
QStringList olderRrCorrectionRegisterSelect(const QString &headerFilter,
                                            const QString &headerSource,
                                            const QString &headerPosition,
                                            const QString &correctedIssuer);

// The 14 amounts of the rate split (ViewColumns::rateSplitAmounts) of the item line of alias,
// as the registers split a document's lines: each the line's amount where its rate code
// falls in the column, else 0.
QStringList lineRateSplitAmounts(const QString &alias);

} // namespace ViewSql
