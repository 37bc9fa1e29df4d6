#pragma once

#include <QString>

class IUpgradeContext;

// The highest counter a numbering scheme has given in each month, for each of its sequences
// (a counter of the scheme in one table of documents). A proposal and a save read the few
// rows of their document's period instead of every number stored in it, so numbering costs
// the same whatever the period holds.
//
// A row is made the first time a save numbers in its period, from the documents stored then,
// and every save of the scheme moves it past the counter it gives. Rows never go below what
// is stored. A document deleted, or whose number or date is changed, takes its month's rows
// away (a trigger on each numbered table), so the month is read again from what it still
// holds at its next number and a freed last number is given again.
namespace NumberingPeriods {

inline constexpr const char *Table = "NUMERACJE_OKRESY";

// Makes the table, its unique key, its index of months and the triggers of the numbered
// tables where the database lacks them (a database of an earlier build, a repair that
// replayed the upgrade, a workstation starting at the same moment). False, logged by the
// context, when one is missing afterwards: numbering then reads what is stored, as before.
bool ensure(IUpgradeContext &db);

} // namespace NumberingPeriods
