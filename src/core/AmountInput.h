#pragma once

#include <QString>
#include <QtGlobal>

// Reads an amount or quantity a user typed, the program's way whatever the system's language:
// a comma or a point before the decimals, points before a comma and blanks (the no-break ones
// too) between thousands, rounded half away from zero to n decimals (0 to 4). False, and
// *value untouched, when the text is blank or is not such a number ("abc", "1,2,3",
// "12,5.0", "25,50 zł"), so a field can refuse it instead of taking 0 or another amount.
bool tryParseAmount(const QString &text, int n, double *value);

// Reads a typed money amount exactly, in whole grosze: digits with blanks or points between
// thousands, one decimal comma or point, a sign; a third decimal of 5 or more rounds half up
// and the further ones are dropped ("12,345" is 12,35). False with the reason, naming the
// text, when it is no number, has more than 14 digits before the comma, or is a non-zero
// amount under half a grosz ("0,004").
bool readAmountInGrosze(const QString &text, qint64 *grosze, QString *reason);
