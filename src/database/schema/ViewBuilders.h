#pragma once

#include <QString>
#include <QStringList>

// Formula builders shared by the CREATE VIEW statements of the reporting views, so that
// every view converts, casts and picks the calculation basis the same way. A statement
// is built as a list of lines; the server receives them joined by line breaks.
//
// Amounts are stored NUMERIC(18,4) in the document currency; the PLN amount is the amount
// times the header's KURS, cast to NUMERIC(18,2).

// With convert: the formula in PLN at FKT.KURS (FKTK.KURS when correctionRate is set),
// cast to NUMERIC(18,2). Without: the formula unchanged. The formula is inserted as it
// is, so it may be a sum or a nested cast.
QString convertedAmount(const QString &formula, bool convert, bool correctionRate = false);

// The formula cast to NUMERIC(18,2).
QString decimalAmount(const QString &formula);

// A document's currency column as a code, for comparing two documents' currencies: the
// złoty, stored as "zł", "PLN" or nothing, is 'PLN'.
QString currencyCode(const QString &column);

// The percentage of a VAT-rate text column as NUMERIC(18,2). A number, with blanks around it
// and a decimal point or comma, is read as it stands; the exempt words ("zw.", "np." ...), an
// empty text, NULL and any other text that is not a number count as 0, so one odd line
// cannot make the server refuse a whole read.
QString rateNumber(const QString &column);

// Appends a CASE column of four lines: CASE WHEN condition, THEN, ELSE, END (with a
// trailing comma when comma is set).
void addCaseWhen(QStringList &lines, const QString &condition, const QString &thenFormula,
                 const QString &elseFormula, bool comma);

// Appends the issuer, issue date, (sale date,) customer and customer-data columns of FKT;
// the customer data is the one-off copy ID_KONTRAHENTA2 when it is not empty.
void addPartyColumns(QStringList &lines, bool withSaleDate);

// Appends VRFV.GTU_01 .. VRFV.GTU_13, each with its comma.
void addGtuColumns(QStringList &lines);

// Appends the net amount of FKT as one CASE column: gross less VAT for documents computed
// from gross prices ('brutto'), the net otherwise.
void addNetAmountColumn(QStringList &lines, bool convert);

// Appends the gross amount of FKT as one CASE column: the gross for 'brutto' documents,
// net plus VAT otherwise.
void addGrossAmountColumn(QStringList &lines, bool convert);

// The condition that keeps a row R only when source (a relation with its alias S, or a
// derived table with its alias and column list) holds no row equal to it in every one of
// columns, NULL counting as equal to NULL: what UNION would remove as a repeat of a row of
// source. A column that is a number in S but text in R (a union of a number column with a
// text constant is text) is compared as text, as the union compares it: comparing it as a
// number would fail on the text. One line, starting with " WHERE NOT EXISTS".
QString notAmongRowsOf(const QString &source, const QStringList &columns,
                       const QStringList &textColumns);

// The first line of a statement: "CREATE VIEW " + name + " (" + columns + ")".
QString createViewLine(const QString &viewName, const QStringList &columns);

// Column lists shared by several views.
namespace ViewColumns {

// The rate-split row of the item and rate-sum views (28 columns).
const QStringList &rateSplitRow();
// The 14 amount columns of the rate-split row (gross, net and VAT per rate).
const QStringList &rateSplitAmounts();
// The sales register row (37 columns).
const QStringList &registerRow();
// The 13 amount columns that end a register row (KWOTA_BRUTTO .. KWOTA_VAT_STAWKA_X).
const QStringList &registerAmounts();
// GTU_01 .. GTU_13.
const QStringList &gtuColumns();

} // namespace ViewColumns
