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
namespace AmountOwed {

// The header tables of sales documents that can carry a payment due.
QStringList debtTables();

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

// SQL scalar: the amount left after the stored corrections, before vouchers.
QString leftAfterCorrections(const QString &table, const QString &alias);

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
// or RR invoice (RR invoices are bought from a farmer), not an advance invoice before the
// final one (it documents money received).
QString isDebtDocument(const QString &table, const QString &alias);

// A SELECT of every sales document with something still to pay, one row each with the columns
// NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, WALUTA, KURS and DO_ZAPLATY (the amount owed, in
// the document's currency, above 0): the branches of debtTables() joined by UNION ALL.
QString debtsSelect();

} // namespace AmountOwed
