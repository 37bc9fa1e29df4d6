#pragma once

#include <QString>

// Reads an amount or quantity a user typed, the program's way whatever the system's language:
// a comma or a point before the decimals, points before a comma and blanks (the no-break ones
// too) between thousands, rounded half away from zero to n decimals (0 to 4). False, and
// *value untouched, when the text is blank or is not such a number ("abc", "1,2,3",
// "12,5.0", "25,50 zł"), so a field can refuse it instead of taking 0 or another amount.
bool tryParseAmount(const QString &text, int n, double *value);
