#pragma once

#include <QString>

// Languages of a printout. The document model derives one from the document's
// language name; printouts with a fixed layout pass their own.
enum DocumentLanguage {
    dlPolish = 0,
    dlEnglish = 1,
    dlGerman = 2,
    dlCzech = 3,
    dlFrench = 4,
    dlSlovak = 5,
};

constexpr int printTermCount = 83;
constexpr int printLanguageCount = 6;

// Terms of the złoty band of a printout in another language.
constexpr int termAmountsInPln = 79;
constexpr int termExchangeRate = 80;
constexpr int termRateTable = 81;
constexpr int termOfDate = 82;

// The fixed vocabulary of the printouts: term 0..82 in language 0..5, exactly as
// stored (possibly empty, possibly ending in a blank). Out of range: empty text.
QString getPrintTerm(int term, int language);

// The payment term typed on a document ("14 dni", "w dniu dostawy", a date) as it
// is printed in the language. Unknown texts come back lower-cased.
QString getPaymentTermText(const QString &text, int language);

// The Polish payment form translated into the language. With the separator the
// result is a suffix " - <translation>" to append to the Polish text, or empty
// when there is no translation; without it, the translation or the text itself.
QString getPaymentFormText(const QString &text, int language, bool withSeparator);

// The heading printed before a document's remarks.
QString getRemarksLabel(int language);

// The amount due in words for the "Słownie" line: the integer part spelled in
// the language, then the currency ("PLN" printed as "zł", an empty currency
// adds nothing), then the grosze as "nn/100". Amounts from zero up to
// 999 999 999 999 999,99 are spelled; anything larger, NaN or infinity gives
// the empty text. The value is first written by formatFixed with two decimals.
QString amountInWords(double value, const QString &currency, int language);

// The same for an amount already written as text with the decimal comma and no
// thousands separator ("1234,56", "-0,50", "1234"). More than two decimals are
// rounded half up; a text that is not such a number gives the empty text.
QString amountTextInWords(const QString &amountText, const QString &currency, int language);
