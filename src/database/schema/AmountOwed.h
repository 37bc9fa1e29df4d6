#pragma once

#include <QString>
#include <QStringList>

// What is still to pay on a sales document, as one SQL expression that every place telling
// it uses: the documents list and its remaining-amount label, the debtors' list, payment
// demands and the cash-in voucher form, and the paid mark kept in step with vouchers and
// corrections.
//
// The amount left after corrections is the document's own amount left (POZOSTALO: its gross
// less what was paid when it was issued) plus the gross changes of its stored corrections
// (FAKTURY_KORYG.BRUTTO holds the change each one makes, and each starts from the state the
// earlier ones left, so their sum is the whole change). What is still owed is that less the
// part the cash-in vouchers pay (KP, which pay documents of FAKTURY only), never below 0, and
// 0 for a document marked paid. Amounts are in the document's currency.
//
// Of an advance chain kept in INVOICE_ADVANCE every invoice is a debt for what is left on it:
// the final invoice asks for the order less the earlier advances' gross, so an advance
// invoice's own amount left (its gross less what was paid) is owed besides it, and the two
// add up to the order less the money received. Of the older chains kept in FAKTURY_ZAL only
// the final invoice is: its amount left is the order less every payment of the chain, so
// an earlier advance invoice there documents money received.
namespace AmountOwed {

// A paid mark set by hand covers what was owed when it was set: ZAPLACONA_KWOTA of the row
// keeps that amount (NULL when the mark was not set by hand, or was set before the program
// kept it: such a mark covers whatever is left). It is taken off the amount left like a
// payment at issue, so a later correction that raises the document leaves the raise owed.
inline constexpr const char *HandMarkColumn = "ZAPLACONA_KWOTA";

// The header tables of sales documents that can carry a payment due.
QStringList debtTables();

// True for the tables whose rows keep what a paid mark set by hand covers (those whose
// documents are corrected).
bool keepsHandMark(const QString &table);

// SQL assignment for an UPDATE of the row of alias in table, run once the row's paid mark
// was set or taken back by hand: a set mark covers, besides what it covered before, all that
// is still to pay; a mark taken back covers nothing. Empty for a table that keeps no amount.
QString handMarkAssignment(const QString &table, const QString &alias);

// SQL scalar: the sum of the gross changes of the stored corrections of the header row of
// alias in table ("0" for a table whose documents are not corrected). Of an advance chain only
// the final invoice's corrections count: an earlier advance invoice documents money received.
// A condition on the correction row (alias OWED_KOR), when given, narrows the sum.
QString correctionsGross(const QString &table, const QString &alias,
                         const QString &condition = QString());

// SQL scalar: the sum of the cash-in vouchers of the row ("0" outside FAKTURY).
QString vouchersSum(const QString &table, const QString &alias);

// SQL scalar: the part of the row the vouchers pay as stored (WPLACONO_KP, "0" outside
// FAKTURY). Every change of the document, its vouchers or its corrections sets it to the
// smaller of vouchersSum and the amount left after corrections (not below 0).
QString vouchersPart(const QString &table, const QString &alias);

// SQL scalar: what the document left to pay when issued, less what a paid mark set by hand
// covers.
QString leftAtIssue(const QString &table, const QString &alias);

// SQL scalar: the amount left after the stored corrections, before vouchers.
QString leftAfterCorrections(const QString &table, const QString &alias);

// SQL scalar: the document's gross after its stored corrections (what the customer is asked
// for in all, before any payment).
QString grossAfterCorrections(const QString &table, const QString &alias);

// SQL scalar: what WPLACONO_KP must hold for the row: the smaller of vouchersSum and the
// amount left after corrections, not below 0.
QString vouchersPartDue(const QString &table, const QString &alias);

// SQL scalar: what is left after the corrections less the vouchers, never below 0, whatever
// the paid mark says; a list that lets its user change the mark applies it as the row stands.
QString leftToPay(const QString &table, const QString &alias);

// SQL scalar: what is still to pay on the row (see above): leftToPay, 0 for a row marked paid.
QString owed(const QString &table, const QString &alias);

// The same rule in the program, over a row read with leftToPay: ZAPLACONA 0 marks it paid.
double owedOf(int zaplacona, double leftToPay);

// SQL condition: the row is a document on which a customer owes what is left: not an internal
// or RR invoice (RR invoices are bought from a farmer), not an advance invoice of an older
// FAKTURY_ZAL chain before its final one (it documents money received).
QString isDebtDocument(const QString &table, const QString &alias);

// A SELECT of every sales document with something still to pay, one row each with the columns
// NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, WALUTA, KURS, DATA_PL (the due date) and
// DO_ZAPLATY (the amount owed, in the document's currency, above 0): the branches of
// debtTables() joined by UNION ALL.
QString debtsSelect();

} // namespace AmountOwed
