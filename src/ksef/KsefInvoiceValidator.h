#pragma once

#include <QDate>
#include <QString>

class Address;
class DataAccessI;

// The checks a stored invoice must pass before its FA(3) file is built: the limits of the
// FA(3) schema that the program's own data can break. Every check shows its own message on
// failure and returns false; the validator stops at the first failure, so the user sees one
// problem at a time.

// Reads the document of the number (V_E_INVOICES, V_E_INVOICES_ITEMS) and its parties and
// runs every check in order. productCodeKind: 0 PKWiU, 1 GTIN, 2 CN, 3 PKOB, 4 other.
// A number that names no e-invoice document fails with a message that names it.
bool validateInvoiceForKsef(const QString &number, int productCodeKind);

// The parties of the row of V_E_INVOICES: buyer (after a buyer-data correction the new
// one), seller with its accounts, recipient. A party whose record does not load is skipped.
bool validateKsefParties(DataAccessI &row, bool buyerDataCorrection);

bool validateKsefProductId(const QString &productId, int productCodeKind);
bool validateKsefVatRate(const QString &rate);
// An issue date after Poland's today is refused by message 208 naming the invoice.
bool validateKsefIssueDate(const QDate &issueDate, const QString &number);
bool validateKsefRemarksLength(const QString &remarks);
bool validateKsefAdditionalTextLength(const QString &additionalText);
// The information box head + length when the text is longer than the limit.
bool checkKsefTextLength(const QString &text, const QString &messageHead, int limit);
// role: "nabywcy", "sprzedawcy" or "odbiorcy".
bool validateKsefPhone(const QString &phone, const QString &role);
bool validateKsefAddress(const Address &address, const QString &role);
bool validateKsefNip(const QString &nip, const QString &role);
bool validateKsefBankAccount(const QString &account);
bool validateKsefSwift(const QString &swift);
// Every character a capital letter A-Z, or a digit when digits are allowed.
bool isUpperAlnumText(const QString &text, bool digitsAllowed);
bool validateKsefRegon(const QString &regon);
bool validateKsefRecipientId(const QString &internalId);

// What KSeF refuses although the writer could still write it: a seller without NIP or
// name, a buyer or recipient without country, a currency that is no ISO 4217 code, a sale
// exempt from VAT without its legal basis. Each names the field.
bool validateKsefSellerIdentity(const QString &nip, const QString &name);
bool validateKsefCountry(const QString &countryCode, const QString &role);
bool validateKsefCurrency(const QString &currency);
bool validateKsefExemptionBasis(double exemptNet, int basisKind, const QString &basis);
// The longest item name FA(3) takes.
inline constexpr int kMaxKsefItemNameLength = 512;
// A longer item name (blanks at its ends aside) is refused naming the line, the length and
// the limit, and logged with the document's number.
bool validateKsefItemName(const QString &name, int line, const QString &number);
// A file larger than KSeF takes (1,000,000 bytes without attachments) is refused naming its
// size.
bool validateKsefFileSize(const QString &fileName, qint64 bytes);
