/*
 * Checks the lookup functions that turn fixed Polish texts of a printed document into its
 * language. Printed terms are found by number and language, payment terms and forms by their
 * Polish wording, and the remarks label by language alone. The cases run as tables of input and
 * exact expected text, so a changed space or letter in the dictionary fails a test.
 */
#include "Dictionary.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

// Decodes the literals as UTF-8, which the Polish, Czech and other accented letters need in order
// to compare equal.
QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

TEST(PrintTerms, CellsAreStoredExactly)
{
    struct Cell
    {
        int term;
        int language;
        const char *text;
    };
    // Some texts end in a space, such as "DIČ: " and "thousand ", and others do not, such as
    // "tausend". The comparison is exact, so trimming them would fail.
    const Cell cells[] = {
        {0, dlPolish, "Całkowita waga paczki"},
        {0, dlSlovak, "Zásielka hmotnosť"},
        {11, dlFrench, "N°"},
        {16, dlCzech, "DIČ: "},
        {17, dlCzech, "Příjemcee"},
        {23, dlPolish, "Kod Towaru"},
        {23, dlEnglish, "Code"},
        {23, dlGerman, ""},
        {23, dlSlovak, ""},
        {33, dlPolish, "Słownie"},
        {36, dlGerman, "kommentare"},
        {41, dlFrench, "été payé"},
        {62, dlFrench, "cash"},
        {69, dlCzech, "paiement a la livraison"},
        {69, dlFrench, "dobírka"},
        {74, dlEnglish, "thousand "},
        {74, dlGerman, "tausend"},
        {75, dlSlovak, "milión "},
        {76, dlCzech, "miliarda "},
        {77, dlFrench, "jours"},
        {78, dlSlovak, "Dátum prijatia"},
        {termAmountsInPln, dlEnglish, "Amounts in Polish złoty (PLN)"},
        {termOfDate, dlGerman, "vom"},
    };
    for (const Cell &c : cells)
        EXPECT_EQ(getPrintTerm(c.term, c.language), u8(c.text)) << c.term << "/" << c.language;
}

TEST(PrintTerms, EveryCellInRangeIsFilledExceptTheCodeColumn)
{
    for (int term = 0; term < printTermCount; ++term) {
        for (int language = 0; language < printLanguageCount; ++language) {
            // Term 23 is filled for the languages numbered below dlGerman and empty from there on.
            // The test therefore depends on the numeric order of the language constants.
            const bool emptyByDesign = term == 23 && language >= dlGerman;
            EXPECT_EQ(getPrintTerm(term, language).isEmpty(), emptyByDesign)
                << term << "/" << language;
        }
    }
}

TEST(PrintTerms, OutOfRangeGivesEmptyText)
{
    // Both indexes are tried below and above their range. The lookup has to answer with empty text
    // instead of reading outside the table.
    EXPECT_EQ(getPrintTerm(-1, 0), QString());
    EXPECT_EQ(getPrintTerm(printTermCount, 0), QString());
    EXPECT_EQ(getPrintTerm(0, 6), QString());
    EXPECT_EQ(getPrintTerm(0, -1), QString());
}

TEST(PaymentTermText, TranslatesTheKnownTerms)
{
    struct Case
    {
        const char *text;
        int language;
        const char *expected;
    };
    // Whole phrases match in any letter case. A full date gets slashes in English, while "1.5" is
    // no date and stays. "dni" is translated as a separate word after a number, so "30dni" and
    // "dniu" are left alone, and the text around it is kept.
    const Case cases[] = {
        {"W dniu dostawy", dlEnglish, "the delivery date"},
        {"W dniu dostawy", dlPolish, "w dniu dostawy"},
        {"zgodnie z umową", dlGerman, "Übereinstimmung mit dem Vertrag"},
        {"ZGODNIE Z UMOWĄ", dlFrench, "en conformité avec le contrat"},
        {"14.05.2025", dlEnglish, "14/05/2025"},
        {"14.05.2025", dlGerman, "14.05.2025"},
        {"1.5", dlEnglish, "1.5"},
        {"14 dni", dlGerman, "14 Tage"},
        {"7 dni", dlPolish, "7 dni"},
        {"30 DNI", dlFrench, "30 jours"},
        {"30dni", dlFrench, "30dni"},
        {"14 dni.", dlEnglish, "14 days."},
        {"14 dni netto", dlCzech, "14 dny netto"},
        // "dniu" is another word: it is not half-translated.
        {"zapłata w dniu odbioru", dlEnglish, "zapłata w dniu odbioru"},
        {"zapłata w dniu odbioru, 7 dni", dlEnglish, "zapłata w dniu odbioru, 7 days"},
        {"Przelew", dlCzech, "przelew"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(getPaymentTermText(u8(c.text), c.language), u8(c.expected)) << c.text;
}

TEST(PaymentFormText, TranslatesWithAndWithoutSeparator)
{
    struct Case
    {
        const char *text;
        int language;
        bool separator;
        const char *expected;
    };
    // Forms match exactly, including case and trailing spaces. An unknown form comes back
    // unchanged without the separator but as empty text with it. Polish gets no " - " even when
    // the separator is asked for.
    const Case cases[] = {
        {"przelewem", dlEnglish, false, "money transfer"},
        {"przelewem", dlEnglish, true, " - money transfer"},
        {"przelewem", dlPolish, false, "przelewem"},
        {"przelewem", dlPolish, true, "przelewem"},
        {"Przelewem", dlEnglish, false, "Przelewem"},
        {"Przelewem", dlEnglish, true, ""},
        {"bacs", dlGerman, true, " - bacs"},
        {"paypall", dlEnglish, false, "paypall"},
        {"PayPal", dlEnglish, true, ""},
        {"gotówką", dlFrench, false, "cash"},
        {"kompensata", dlSlovak, false, "odškodnenie"},
        {"kartą kredytową", dlGerman, true, " - Kreditkarte"},
        {"przelewem ", dlEnglish, false, "przelewem "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(getPaymentFormText(u8(c.text), c.language, c.separator), u8(c.expected))
            << c.text << " " << c.language << " " << c.separator;
}

TEST(RemarksLabel, NamesTheRemarksInTheLanguage)
{
    // Polish shows the plain word; the other languages tested keep it and add their own in
    // brackets.
    EXPECT_EQ(getRemarksLabel(dlPolish), u8("Uwagi:"));
    EXPECT_EQ(getRemarksLabel(dlEnglish), u8("Uwagi (remarks):"));
    EXPECT_EQ(getRemarksLabel(dlGerman), u8("Uwagi (kommentare):"));
    EXPECT_EQ(getRemarksLabel(dlSlovak), u8("Uwagi (poznámky):"));
}

} // namespace
