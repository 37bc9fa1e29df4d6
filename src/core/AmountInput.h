#pragma once

#include <QString>
#include <QtGlobal>

// Amounts (and quantities and prices) pass as doubles between the screen, the figures and the
// NUMERIC(18,4) and NUMERIC(18,2) columns, so the program takes only those a double carries
// exactly: below 10^9 in magnitude. Below 2^30 doubles lie at most 2^-23 apart (error 2^-24):
// - every amount with up to four decimals comes back from its double through roundHalfUp, and
//   a NUMERIC value read back, or a double bound to one, is the decimal it stands for;
// - a document's totals, running sums over up to 32 767 lines, gather at most
//   2 x 32 767 x 2^-24 < 0,004 and so still round to the grosz their lines add up to.
// One amount alone would still come back to four decimals up to 2^37 (about 1,4 x 10^11), but a
// higher limit for single amounts buys nothing: a line's net and gross go into its document's
// totals, which the bound above holds only below 2^30, and a voucher, a ledger entry or a note
// records or pays one such document; one limit gives one rule and one message. The columns' own
// limit (922 337 203 685 477,5807) is far too high: from 2^46 (70 368 744 177 664) on, a double
// no longer even tells neighbouring grosze apart.
constexpr double kAmountLimit = 1e9;
// The largest amount taken, in grosze: 999 999 999,99.
constexpr qint64 kLargestAmountGrosze = 99999999999;

// The largest amount as the refusals write it: "999 999 999,99".
QString largestAmountText();
// Whether the program takes and stores the amount: finite and below kAmountLimit in magnitude.
bool isStorableAmount(double amount);
// Why an amount is refused as too large, naming the field and what was typed:
// Pole "Klient wpłaca": kwota "1 000 000 000" jest za duża; zapisać można kwoty do
// 999 999 999,99.
QString amountTooLargeText(const QString &field, const QString &text);

// What a point means in a text without a comma.
enum class LonePoint {
    // Typed by a user: the decimal point ("12.5" is 12,50), unless it could as well group
    // thousands: one to three digits, not starting with 0, a point and three digits ("1.234"
    // is 1,234 or 1 234): such a text is refused. Several points group thousands
    // ("1.234.567"); a point after blank-grouped thousands is decimal ("1 234.56").
    Typed,
    // Written by another program into a file: always the decimal point ("1.234" is 1,234).
    Decimal
};

enum class TypedAmount {
    Read,
    NotANumber,
    // A number, but as large as kAmountLimit or larger (however many digits it has).
    TooLarge
};
// tryParseAmount that tells a number too large to be taken from a text that is no number;
// *value is set only when the text is read.
TypedAmount readTypedAmount(const QString &text, int n, double *value);

// Reads an amount or quantity a user typed, the program's way whatever the system's language:
// a comma (or a point alone, see LonePoint) before the decimals; blanks (the no-break ones
// too) or points between thousands, only in groups of three ("1 234,56", "1.234.567,89");
// rounded half away from zero to n decimals (0 to 4). False, and *value untouched, when the
// text is blank, is not such a number ("abc", "25,50 zł") or could stand for two amounts
// ("12 50", "1 2 3", "1,2,3", "1.234"), so a field can refuse it instead of taking 0 or
// another amount. Every reader of typed or imported amounts goes through this one reading.
bool tryParseAmount(const QString &text, int n, double *value,
                    LonePoint lonePoint = LonePoint::Typed);

// Why tryParseAmount does not read a text, naming it: not a number, digits that could be
// two amounts (with the form that is read), or a point that could be decimal or thousands
// (with both ways to write it).
QString amountNotReadReason(const QString &text, LonePoint lonePoint = LonePoint::Typed);
// A refusal naming the field it concerns: Pole "Klient wpłaca": <reason>.
QString namedFieldRefusal(const QString &field, const QString &reason);

// Reads a typed money amount exactly, in whole grosze, as tryParseAmount reads it; a third
// decimal of 5 or more rounds half up and the further ones are dropped ("12,345" is 12,35).
// False with the reason, naming the text, when it is not read (amountNotReadReason), is too
// large (isStorableAmount), or is a non-zero amount under half a grosz ("0,004").
bool readAmountInGrosze(const QString &text, qint64 *grosze, QString *reason);
