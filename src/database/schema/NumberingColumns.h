#pragma once

#include <QStringList>

class IUpgradeContext;

// The day a scheme last gave a number (or had its counters set): its counters count in that
// day's period, so a save in a later period starts them again before it numbers. NULL for a
// scheme that has numbered nothing since the column came and whose documents gave no day when
// it came; such a scheme restarts at a start only.
inline constexpr const char *LastNumberDateColumn = "DATA_OSTATNIEGO_NUMERU";

// Gives every scheme without a day the latest issue date (up to today) that a document
// numbered by it carries, of whatever kind with a counter: the documents of the issuers that
// name the scheme. Run at a start while a scheme has no day, so the first save after the
// upgrade judges the period as every later one does. A scheme whose issuers stored nothing
// keeps NULL (the start's restart dates it). False (logged by the context) when a statement failed; the other schemes and
// tables are still done.
bool fillLastNumberDays(IUpgradeContext &db);

// The column of a document's header row that holds the key of the save that wrote it: a
// save whose commit was never answered is found by it, whatever number it was given.
inline constexpr const char *SaveKeyColumn = "KLUCZ_ZAPISU";

// The tables that keep the key: the main documents' headers and the side documents' rows
// (notes, vouchers, ledger records).
const QStringList &saveKeyTables();
