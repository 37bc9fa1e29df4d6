#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariantList>

#include <cstdint>
#include <utility>

// Conversion and formatting functions shared by every part of the program.
// They keep no state, open nothing and never throw: unreadable input gives the
// neutral value each function names. Number texts use the program's fixed
// format: decimal ",", thousands " " (a plain blank). Dates are QDate/QTime;
// the serial day number is only produced by the converters at the end.
//
// A "decimals" argument n of 0 to 4 selects that many decimals; any other value
// means 2 decimals (see roundHalfUp).

// ---- Rounding and arithmetic ----------------------------------------------

// The program's one rounding rule: the magnitude is first brought to whole
// ten-thousandths (ties to even), then rounded half away from zero at the
// wanted place, so representation errors never decide a half
// (1.005 -> 1.01, -2.345 -> -2.35). Non-finite values come back unchanged.
double roundHalfUp(double value, int n);
// roundHalfUp to 0 decimals as an integer, clamped to the int range.
int roundToInt(double value);
// a / b; a unchanged when b is 0.
double divideOrKeep(double a, double b);
// The net amount of a gross amount at a rate in percent; 0 when the rate is -100.
double netFromGross(double gross, double rate, int n);
// The gross amount of a net amount at a rate in percent.
double grossFromNet(double net, double rate, int n);
// netFromGross on texts; the result is written with n decimals. An unreadable
// amount text counts as zero.
QString netFromGrossText(const QString &grossText, const QString &rateText, int n);
// grossFromNet on texts; the result is written with n decimals. An unreadable
// amount text counts as zero.
QString grossFromNetText(const QString &netText, const QString &rateText, int n);
// Splits an amount at a VAT rate. Mode 1: gross is given, VAT and net are set
// (net = gross - VAT). Any other mode: net is given, VAT and gross are set
// (gross = net + VAT). Only the VAT is rounded.
void splitVat(int mode, const QString &rateText, double &vat, double &net, double &gross, int n);
// The price before a discount in percent, to 2 decimals.
double priceBeforeDiscount(double price, double discount);
// A price after oldDiscount recomputed for newDiscount, to 2 decimals.
double rediscountPrice(double price, double oldDiscount, double newDiscount);
// The number of a VAT-rate text: 0 for "", "zw.", "nd.", "np.", "np I",
// "np II" and for any text that is not a number ("zw", "23%").
double vatRateValue(const QString &rateText);
// True when value AND mask is not zero.
bool hasBits(std::uint16_t value, std::uint16_t mask);

// ---- Amount texts ----------------------------------------------------------

// roundHalfUp(value, n) in fixed notation with n decimals, decimal ",", no
// thousands separator: 1234.5 -> "1234,50".
QString formatFixed(double value, int n);
// formatFixed with blanks between thousands: 1234.5 -> "1 234,50".
QString formatNumber(double value, int n);
// formatFixed with a decimal point, the form of amounts in XML files.
QString formatFixedDot(double value, int n);
// Reads an amount typed by a user (tryParseAmount) and writes it back with n decimals,
// rounded half away from zero: "1 234.567" -> "1234,57", "1.234,50" -> "1234,50". A text
// that is not read as one amount (letters, "12 50", "1.234", a point after the comma)
// gives zero with n decimals ("0,00").
QString normalizeAmountText(const QString &text, int n);
// normalizeAmountText read as a number; 0 for an unreadable text.
double parseAmount(const QString &text, int n);
// second / first, both read with 4 decimals, in the general number format
// (up to 15 significant digits, decimal ","); "0" when first is zero.
QString divideAmountTexts(const QString &first, const QString &second);
// Drops the zeros that end the decimals, and the separator when nothing is left
// after it: "12,500" -> "12,5", "12,000" -> "12"; a text without "," or "." is
// returned unchanged.
QString stripTrailingZeros(const QString &text);
// Cleans what a user typed into a number field. Decimal mode keeps a leading
// sign, digits and the first decimal comma ("." counts as ","; points that stand
// before a comma group thousands and are dropped). Otherwise digits only.
// "0" when no digit stays.
QString filterNumberInput(const QString &text, bool decimal);
// The whole number of a text, 0 when it is blank or not a whole number.
int toIntOrZero(const QString &text);
// "nd…", "zw…" and "np…" unchanged; any other rate text followed by "%".
QString vatRateWithPercent(const QString &rateText);
// "true" or "false".
QString boolText(bool flag);

// ---- Dates -----------------------------------------------------------------

int dayOfDate(const QDate &date);
int monthOfDate(const QDate &date);
int yearOfDate(const QDate &date);
// The month as two digits.
QString monthText(const QDate &date);
// The year in decimal.
QString yearText(const QDate &date);
// True when month and year are those of today (the program clock).
bool isCurrentMonth(const QDate &date);
// True when the year is today's (the program clock).
bool isCurrentYear(const QDate &date);
// "dd.mm.yyyy"
QString formatDateDots(const QDate &date);
// "dd-mm-yyyy"
QString formatDateDashes(const QDate &date);
// "yyyy-mm-dd", for SQL date values and XML files.
QString formatDateIso(const QDate &date);
// "dd_mm_yyyy", for file names.
QString formatDateUnderscores(const QDate &date);
// "HH_mm_ss", for file names.
QString formatTimeUnderscores(const QTime &time);
// "dd/mm/yyyy"
QString formatDateSlashes(const QDate &date);
// "yyyy-mm-dd" -> "dd.mm.yyyy", read by position; a text without "-" is
// returned unchanged.
QString isoDateToDots(const QString &text);
// "a-b-c" -> "c-b-a", split at the first two dashes; a text with fewer than two
// dashes is returned unchanged.
QString reverseDashedParts(const QString &text);
// Every "-" becomes ".".
QString dashesToDots(const QString &text);
// The Polish month name: form 1 the genitive ("Września"), any other form the
// nominative ("Wrzesień"); "" for an invalid date.
QString monthName(const QDate &date, int form);
// The period line of list printouts: "Marzec 2026" for two days of one month,
// "dd.mm.yyyy - dd.mm.yyyy" otherwise; "" when the months differ and start is
// not before end.
QString periodText(const QDate &start, const QDate &end);

// ---- Texts -----------------------------------------------------------------

QString replaceAll(const QString &text, const QString &oldText, const QString &newText);
// The first count characters; "" for a count of 0 or less.
QString leftText(const QString &text, int count);
QString reverseText(const QString &text);
int countChar(const QString &text, QChar character);
// The text followed by CR LF; unchanged when it is blank.
QString appendNewLine(const QString &text);
// Appends a non-blank text to the buffer, after CR LF when the buffer is not empty.
void appendLine(QString &buffer, const QString &text);
// Trimmed, every "-" removed.
QString removeDashes(const QString &text);
// Trimmed, every "#" removed.
QString removeHashSigns(const QString &text);
// Every blank, tab, CR and LF removed.
QString removeWhitespace(const QString &text);
// Every "/" becomes "_".
QString slashesToUnderscores(const QString &text);
// Trimmed; characters that file systems refuse (path and wildcard characters, control
// characters) become "_", line ends blanks.
QString sanitizeFileName(const QString &text);
// A one-line part of a file name: no path characters, "." and blanks as "_".
QString toFileNamePart(const QString &text);
// A text for a report variable: inner double quotes become typographic opening
// and closing quotes in turn; a one-line text is put in straight double quotes.
QString quoteText(const QString &text);
// Every apostrophe doubled.
QString escapeSqlQuotes(const QString &text);
// Every backslash-double-quote becomes a double quote.
QString unescapeQuotes(const QString &text);
// True when the text holds a character outside ASCII (a Polish letter).
bool hasNonAsciiChars(const QString &text);

// A piece of SQL with "?" placeholders and the values to bind to them, in order.
struct SqlFragment
{
    QString text;
    QVariantList values;
};

// A case-insensitive "column contains value" condition. The value is never put
// into the SQL text: the fragment holds one "?" and the LIKE pattern to bind,
// lower-cased, with "%", "_" and "\" escaped. With castToPolish the column is
// compared in WIN1250 under the Polish collation (use it when the value holds
// Polish letters). The text begins and ends with a blank, so fragments can be
// joined with "OR".
SqlFragment sqlLikeClause(const QString &column, const QString &value, bool castToPolish);

// Splits "first [second] surname [more...]" into first names and surname.
std::pair<QString, QString> splitPersonName(const QString &fullName);
// The last index of the list; 0 for an empty list.
int arrayLastIndex(const QStringList &items);
// A tax number without blanks and dashes; a country prefix is dropped from a
// number longer than 11 characters ("PL 123-456-78-90" -> "1234567890").
QString normalizeNip(const QString &taxNumber);
// The ASCII letters and digits of a tax number, in order, as the JPK files take a
// customer's or supplier's number ("774-000-14-54" -> "7740001454",
// "DE 123.456.789" -> "DE123456789").
QString taxNumberCharacters(const QString &taxNumber);
// A document number from a numbering pattern: "#N…" the counter zero-padded to
// the run length, other "#" runs date fields (#DD, #D, #MM, #M, #YYYY, #YY, #Y),
// everything else copied: (7, 2026-03-05, "#N/#MM/#YYYY") -> "7/03/2026".
QString formatNumberPattern(int counter, const QDate &date, const QString &pattern);
// The text in the interface language; the text itself when there is no
// translation (logged when log is set, as the controls do).
QString translateText(const QString &text, bool log = true);

// ---- Serial day numbers ----------------------------------------------------

// Days since 30 December 1899, with the time of day as the fraction. Before
// that day the whole part is negative and the fraction still counts forward
// from midnight (-1.25 is 29 December 1899, 06:00). An invalid date gives 0.
double dateToSerial(const QDate &date);
double dateTimeToSerial(const QDateTime &dateTime);
// The date of a serial day number (the fraction is ignored); an invalid date for
// a non-finite or out-of-range number.
QDate serialToDate(double serial);
// Date and time of a serial day number, to the millisecond (local time).
QDateTime serialToDateTime(double serial);
