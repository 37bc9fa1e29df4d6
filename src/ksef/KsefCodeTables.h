#pragma once

#include <QString>

#include <utility>

// The small translations between the program's own data and the codes of KSeF and of the
// FA(3) e-invoice. Texts are compared exactly (case and blanks count) unless a function says
// it trims first; trimming removes blanks and control characters at both ends.

// FA(3) FormaPlatnosci code of a payment form text: 1 cash, 2 card, 4 cheque, 6 transfer;
// 0 for any other text (the invoice then names the form in words).
int ksefPaymentFormCode(const QString &paymentForm);

// Table and key column that store a document of an e-invoice kind ("VAT", "KOR", "KOR_ROZ",
// "ZAL", "ROZ"); both empty for any other kind.
std::pair<QString, QString> invoiceTableForKind(const QString &kind);

// Table and key column of the documents tab's archive pages 0, 5 and 7; both empty for any
// other page.
std::pair<QString, QString> invoiceTableForArchivePage(int page);

// True when the whole text has the form of a KSeF token: eight digits, "-EC-", three runs of
// letters or digits joined by dashes, "|nip-" with ten digits, "|" and 64 hexadecimal digits.
bool isValidKsefTokenFormat(const QString &token);

// "prod", "demo" or "test" for the environment 0, 1, 2; "prod" for any other value.
QString ksefEnvironmentName(int environment);

// The FA(3) P_12 code of an item's rate text, for a buyer of the country code: "23", "8",
// "5" unchanged, "zw." -> "zw", "0" -> "0 KR" (Poland), "0 WDT" (EU) or "0 EX" (elsewhere),
// "np." -> "np II" for a buyer identified for VAT in another EU state (euVatBuyer, as
// isEuVatRegisteredBuyer tells it) and "np I" for any other buyer, a private person of
// another EU state included; anything else the trimmed rate.
QString ksefVatRateCode(const QString &rate, const QString &countryCode, bool euVatBuyer);

// "GTU_01" to "GTU_13" for such a code in any letter case; an empty text otherwise.
QString ksefGtuCode(const QString &gtu);

// The STATUS_KSEF text of a KSeF processing status code; "Nieznany błąd" for an unknown one.
QString ksefStatusText(int code);

// True while KSeF has not finished with the document: "Wysłano", "Oczekuje", "Przetwarzanie".
bool isKsefPendingStatus(const QString &status);
// True once the document went to KSeF: the pending statuses and "Przyjęto". Such a document
// may no longer be changed, only corrected.
bool isKsefSentStatus(const QString &status);

// The country code as FA(3) identifies a party's VAT country: "--" (a country the program's
// table does not know) -> "PL", "GR" -> "EL"; any other code unchanged.
QString ksefCountryCode(const QString &countryCode);

// The trimmed tax number without a leading two-letter country prefix.
QString stripCountryPrefix(const QString &taxNumber);
