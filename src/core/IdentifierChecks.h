#pragma once

#include <QString>

// Checks of identifiers that users type: tax number (NIP), personal number
// (PESEL), statistical number (REGON), e-mail addresses, VAT-rate codes and EU
// VAT prefixes. Pure functions: a malformed input gives false or an empty text,
// and nothing is shown; the caller decides what to tell the user.

// A Polish NIP: ten digits with a valid checksum; blanks, dashes and a leading
// "PL" may stand around and between them. The text must begin with a digit or "P".
bool isValidNip(const QString &text);
// Why the text is not a valid NIP, in Polish words for the user ("ma 9 cyfr zamiast 10",
// "cyfra kontrolna (ostatnia) powinna wynosić 0, a jest 1"); "" for a valid NIP.
QString nipFault(const QString &text);
// Eleven digits (after trimming) with a valid PESEL checksum.
bool isValidPesel(const QString &text);
// The birth date a valid PESEL encodes, as "yyyy-mm-dd"; "" for an invalid
// PESEL or one whose date fields name no calendar day.
QString birthDateFromPesel(const QString &text);
// A 9- or 14-digit REGON (the text exactly, no blanks) with a valid checksum.
bool isValidRegon(const QString &text);
// True for a blank text (the field is optional) or one with a "." after its
// last "@" that is not the last character.
bool isValidEmail(const QString &text);
// isValidEmail and the text is not empty.
bool isValidNonEmptyEmail(const QString &text);
// Fills host and port for an address of a known public mail provider; leaves
// both unchanged for any other (or invalid) address.
void guessSmtpServer(const QString &address, QString &host, QString &port);
// True when the first two characters of the text, lower-cased, are a VAT-rate
// code the program knows ("23", "zw", "np", ...): "8" and "NP I" yes, "8%" no.
bool isKnownVatRate(const QString &rateText);
// The text itself when it is an EU VAT prefix ("PL", "EL", "XI"; exact case),
// else "".
QString findEuVatPrefix(const QString &prefix);
// Whether a buyer of the country code ("GR" read as "EL") with that tax number is
// identified for VAT in another EU state, as a service taxed where its buyer is (np II)
// needs: the country is an EU state other than Poland and the buyer has a VAT number (one
// with a digit); a private person has none.
bool isEuVatRegisteredBuyer(const QString &countryCode, const QString &taxNumber);
// The longest run of digits in a free text (blanks, "-" and "_" inside it are
// dropped), with an EU prefix kept when it stands directly before the last run.
// Used to pick an account or tax number out of pasted text; "" without digits.
QString extractLongestNumber(const QString &text);
// Removes every "-", "_", ",", ".", ":" and ";".
void removeSeparators(QString &text);
// The digits 0-9 of the text, in order.
QString digitsOnly(const QString &text);
