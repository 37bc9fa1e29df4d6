#pragma once

#include <QString>

class ISchemaExecutor;

// The older RR invoices (types 5 and 9) are kept with the sales invoices, and their
// corrections with the sales corrections in FAKTURY_KORYG, whose rows do not tell what they
// correct. Each correction row carries a mark of its own: 1 where it corrects an older RR
// invoice, 0 where it does not, NULL where no save of this version has told yet. A month of
// the RR corrections is then read by its own dates, through an index that holds the dates of
// the marked and the untold rows only: neither the sales corrections of the month nor the
// RR invoices of earlier years are read to find them.
namespace OlderRrCorrectionMark {

inline constexpr const char *Column = "KOREKTA_RR";
inline constexpr const char *Index = "IX_FAKTURY_KORYG_KOREKTA_RR";

// The type codes of the older RR invoices kept with the sales invoices.
inline constexpr int Kinds[] = {5, 9};

// Whether a document of the type code is one of them.
bool isOlderRrType(int type);

// Whether the FAKTURY row whose columns are named with prefix ("F.") is an older RR invoice:
// "(F.RODZAJ = 5 OR F.RODZAJ = 9)".
QString isOlderRrKind(const QString &prefix);

// The issue date of the FAKTURY_KORYG row whose columns are named with prefix ("K."), NULL
// for a row marked as no RR correction. The index is over this very expression (prefix
// empty): the server uses it only for the expression the views compute.
QString periodDate(const QString &prefix);

// Makes the column where FAKTURY_KORYG lacks it (kept at once by a reconnection: the views
// name it), marks the rows no save has marked from the kind of the invoice they name, and
// makes the index; the marks and the index are left to the caller's next reconnection. False
// (logged) only when the column is missing afterwards, which the views cannot do without; a
// row left unmarked or an index not made slows a month's read and changes none of its rows,
// and is logged only.
bool ensure(ISchemaExecutor &db);

} // namespace OlderRrCorrectionMark
