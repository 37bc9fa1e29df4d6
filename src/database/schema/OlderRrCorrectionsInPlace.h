#pragma once

#include <QString>

// A correction of an older RR invoice (types 5 and 9) that an earlier build stored among the
// RR purchase corrections (FAKTURY_KORYG_RR) and that the start cannot move to the sales
// corrections, because a sales correction holds its number there, stays where it is: it was
// printed and handed to the farmer under that number, so it is not renumbered. The purchase
// register and statement (and so JPK_V7M) read it in place, as the change of its lines from
// the state before it: the lines of the latest earlier value correction of the same invoice,
// kept here or among the sales corrections, else the invoice's.
namespace OlderRrCorrectionsInPlace {

// The condition that the FAKTURY_KORYG_RR row of correction corrects the older RR invoice of
// FAKTURY invoice (joined by its number). A purchase of the same number is told apart by the
// kind of the correction: 'F' was made from the sales page.
QString condition(const QString &correction, const QString &invoice);

// The purchase statement's select (the columns of V_ZESTAWIENIE_FAKTUR_ZAK) of these
// corrections, from " SELECT" to its WHERE clause, without a view line.
QString statementSelect();

// The purchase register's select (the columns of V_REJESTR_FAKTUR_ZAK_ALL) of these
// corrections, split by rate as the register splits a document.
QString registerSelect();

} // namespace OlderRrCorrectionsInPlace
