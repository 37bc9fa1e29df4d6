#pragma once

#include <QString>

// The value corrections of one document build on one another: the state before a correction
// is the state after the newest earlier value correction of the same document and kind, and
// the document's own lines only for the first. A correction of the buyer's data alone
// (SUB_TYPE_OF_CORRECTION 1) changes no value and is no link of the chain.
//
// "Earlier" is by issue date, then by number: the shorter number first, then text order, so
// that "9/K/2026" comes before "10/K/2026" on the same day. The views and the documents use
// these same texts, so the register, the e-invoice and the printout agree on the chain.
namespace CorrectionChain {

// A condition that holds when the correction of issue date earlierDate and number
// earlierNumber comes before the one of laterDate and laterNumber (SQL expressions: columns or
// parameters).
QString earlierCondition(const QString &earlierDate, const QString &earlierNumber,
                         const QString &laterDate, const QString &laterNumber);

// The condition that the FAKTURY_KORYG row of alias is a value correction.
QString valueCorrectionCondition(const QString &alias);

// The table of the corrections of the RR invoices of the purchases: every row there corrects
// such an invoice, so its chains are not told apart by RODZAJ_KOR.
inline constexpr const char *RrPurchaseCorrections = "FAKTURY_KORYG_RR";

// A scalar subquery: the NR_F_KORYG of the correction whose state after is the state before
// the row of alias in table (FAKTURY_KORYG, or RrPurchaseCorrections), NULL for the first
// correction of its document.
QString previousCorrectionNumber(const QString &alias,
                                 const QString &table = QStringLiteral("FAKTURY_KORYG"));

} // namespace CorrectionChain
