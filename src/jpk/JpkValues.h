#pragma once

#include <QString>

// Value rules of the JPK files that do not depend on the database.

// The rate code of a row: the first two characters of its VAT-rate text, unchanged.
QString jpkRateCode(const QString &rateText);
// True when a row of an invoice of the VAT scheme `typ` with that rate code is listed: every
// row of a margin scheme (3 to 6), and otherwise a known rate or "oo" (reverse charge).
bool isJpkRowEligible(int typ, const QString &rateCode);
// The rate as the JPK_FA(4) list spells it (23, 22, 8, 7, 5, 4, 3, 0, zw, oo, np): letters
// in lower case, "nd" as "0"; empty for a code outside the list.
QString jpkSchemaRate(const QString &rateCode);
// P_12 of an invoice row: "oo" under reverse charge (typ 7), else the schema's spelling.
QString jpkInvoiceRowRate(int typ, const QString &rateCode);
// A quantity rounded half away from zero to six decimals, written with six decimals and ".".
QString formatQuantity6(double value);
// True when the text is one of the currency codes that JPK_FA(4) accepts.
bool isJpkCurrencyCode(const QString &code);
// A text cut to the 256 characters that the schemas' text elements hold.
QString jpkText(const QString &text);
