#pragma once

#include <QStringList>

// The day a scheme last gave a number (or had its counters set): its counters count in that
// day's period, so a save in a later period starts them again before it numbers. NULL where
// nothing has numbered since the column came; such a scheme restarts at a start only.
inline constexpr const char *LastNumberDateColumn = "DATA_OSTATNIEGO_NUMERU";

// The column of a document's header row that holds the key of the save that wrote it: a
// save whose commit was never answered is found by it, whatever number it was given.
inline constexpr const char *SaveKeyColumn = "KLUCZ_ZAPISU";

// The header tables that keep the key.
const QStringList &saveKeyTables();
