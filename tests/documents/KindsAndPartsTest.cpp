/*
 * Checks, without a database, the small value classes a document carries: the code tables of
 * DocumentTypes, the rate line of CurrencyF, the worded dates and terms of DocumentHeader and the
 * comment of Signature. Apart from the static code lookups, the tests change an object in steps
 * and compare its answers in between, so later expectations rest on the setters above them. The
 * expected strings are exact, Polish letters and spacing included. The header takes its dates from
 * the clock, which FakeClock holds at a fixed day.
 */
#include <CurrencyF.h>
#include <DocumentHeader.h>
#include <DocumentTypes.h>
#include <Signature.h>

#include "FakeClock.h"

#include <gtest/gtest.h>

namespace {

TEST(DocumentTypes, NamesToCodes)
{
    struct Case
    {
        const char *name;
        int type;
    };
    // Case and outer blanks do not matter, Polish letters included. An unknown name such as
    // "cokolwiek" gives 0, the same code as "faktura", so 0 alone does not tell that the name was
    // recognised.
    for (const Case &c :
         {Case{"  Faktura RR  ", 5}, Case{"faktura", 0}, Case{"FAKTURA ZALICZKOWA", 34},
          Case{"faktura rr fundusz", 9}, Case{"WZ", 16}, Case{"Nota Księgowa", 17},
          Case{"FAKTURA WEWNĘTRZNA", 3}, Case{"cokolwiek", 0}})
        EXPECT_EQ(DocumentTypes::typeFromName(QString::fromUtf8(c.name)), c.type) << c.name;
    for (int code : {1, 2, 14, 99})
        EXPECT_EQ(DocumentTypes::typeName(code), QStringLiteral("wszystkie")) << code;
    // Names and codes are not strict inverses: "Faktura RR" reads as 5 above, while 33 is written
    // with that name too.
    EXPECT_EQ(DocumentTypes::typeName(33), QStringLiteral("faktura RR"));
    EXPECT_EQ(DocumentTypes::typeName(12), QStringLiteral("faktura eksport poza UE"));
    // The same holds for subtypes: this name gives 2, but 2 is written "standard". Subtype 7 goes
    // both ways.
    EXPECT_EQ(DocumentTypes::subtypeFromName(QStringLiteral("umowne ceny brutto")), 2);
    EXPECT_EQ(DocumentTypes::subtypeName(2), QStringLiteral("standard"));
    EXPECT_EQ(DocumentTypes::subtypeFromName(QStringLiteral(" Odwrotne Obciążenie ")), 7);
    EXPECT_EQ(DocumentTypes::subtypeName(7), QStringLiteral("odwrotne obciążenie"));
    // A missing name is not the same as "standard": the empty text gives 1, the word gives 0.
    EXPECT_EQ(DocumentTypes::ieTypeFromName(QString()), 1);
    EXPECT_EQ(DocumentTypes::ieTypeFromName(QStringLiteral("standard")), 0);
    EXPECT_EQ(DocumentTypes::gbTypeFromName(QStringLiteral("No VAT")), 0);
    EXPECT_EQ(DocumentTypes::gbTypeFromName(QStringLiteral("VAT")), 1);
    EXPECT_EQ(DocumentTypes::languageFromName(QStringLiteral("Słowacki")), 5);
    EXPECT_EQ(DocumentTypes::languageName(9), QStringLiteral("polski"));
    EXPECT_EQ(DocumentTypes::advanceKindFromName(QStringLiteral("Końcowa")), 2);
    EXPECT_EQ(DocumentTypes::calculationBasisFromText(QStringLiteral("BRUTTO")), 1);
    EXPECT_EQ(DocumentTypes::calculationBasisText(0), QStringLiteral("netto"));
    EXPECT_TRUE(DocumentTypes::subtypePrintNote(0, 0).isEmpty());
    EXPECT_FALSE(DocumentTypes::subtypePrintNote(7, 0).isEmpty());
}

TEST(DocumentTypes, Switches)
{
    // A plain type 0 moves stock (see the loop below); the pro forma flag alone turns that off.
    DocumentTypes proForma(0);
    proForma.proForma = 1;
    DocumentTypes correction(8);
    correction.correctionKind = 1;
    EXPECT_FALSE(proForma.affectsStock());
    EXPECT_FALSE(correction.affectsStock());
    for (int type : {0, 4, 7, 16})
        EXPECT_TRUE(DocumentTypes(type).affectsStock()) << type;
    for (int type : {11, 13, 32, 33})
        EXPECT_FALSE(DocumentTypes(type).affectsStock()) << type;
    // An advance of kind 1 has its items locked, and correctionKind 2 opens them again, so the
    // correction outranks the advance kind.
    DocumentTypes advance(6);
    advance.advanceKind = 1;
    EXPECT_FALSE(advance.itemsEditable());
    advance.correctionKind = 2;
    EXPECT_TRUE(advance.itemsEditable());
    // Documents differing in language alone still count as equal; a different title makes them
    // unequal.
    DocumentTypes a(0), b(0);
    b.language = 2;
    EXPECT_TRUE(a.equals(b));
    b.title = QStringLiteral("Oferta");
    EXPECT_FALSE(a.equals(b));
    EXPECT_FALSE(DocumentTypes(4).printsVatSummary());
    EXPECT_TRUE(DocumentTypes(0).printsVatSummary());
}

TEST(CurrencyF, RateLine)
{
    CurrencyF currency;
    EXPECT_TRUE(currency.getRateLine().isEmpty());
    EXPECT_EQ(currency.getCodeText(1), QStringLiteral("zł"));
    currency.setCode(QStringLiteral("EUR"));
    currency.setRate(4.2512);
    currency.setTable(QStringLiteral("ECB"));
    currency.setTableDate(QStringLiteral("2026-01-15"));
    // The table and its date are already set but stay out of the line until setPrintTable(true).
    EXPECT_EQ(currency.getRateLine(), QStringLiteral("4,2512 zł / 1 EUR"));
    currency.setPrintTable(true);
    EXPECT_EQ(currency.getRateLine(), QStringLiteral("4,2512 zł / 1 EUR    ECB   15.01.2026"));
    // A table number gets the word "tabela" in front, the bare "ECB" above does not.
    currency.setTable(QStringLiteral("009/A/NBP/2026"));
    EXPECT_EQ(currency.getRateLine(),
              QStringLiteral("4,2512 zł / 1 EUR    tabela 009/A/NBP/2026   15.01.2026"));
    // A table's rate keeps the four decimals it is published with.
    currency.setRate(4.121);
    EXPECT_EQ(currency.getRateLine(),
              QStringLiteral("4,1210 zł / 1 EUR    tabela 009/A/NBP/2026   15.01.2026"));
    // The argument picks the spelling of the home currency: 2 gives "PLN", 1 gives "zł", whichever
    // way it was set.
    currency.setCode(QStringLiteral("zł"));
    EXPECT_EQ(currency.getCodeText(2), QStringLiteral("PLN"));
    EXPECT_EQ(currency.getCodeText(1), QStringLiteral("zł"));
}

TEST(DocumentHeader, WordedValues)
{
    // The clock has to exist before the header, whose issue and payment dates start as today.
    FakeClock clock(QDateTime(QDate(2026, 3, 15), QTime(9, 0)));
    DocumentHeader header(true);
    EXPECT_EQ(header.getIssueDate(), QDate(2026, 3, 15));
    EXPECT_EQ(header.getPaymentDate(), QDate(2026, 3, 15));
    EXPECT_TRUE(header.printsPageNumbers());
    EXPECT_EQ(header.getSaleDateText(), QStringLiteral("Marzec 2026"));
    header.setSaleMonth(false);
    EXPECT_EQ(header.getSaleDateText(), QStringLiteral("15.03.2026"));
    header.setPaymentDate(QDate(2026, 3, 29));
    header.setPaymentTerm(QStringLiteral("Dzisiaj"));
    EXPECT_EQ(header.getPaymentTerm(false, false, 0), QStringLiteral("dzisiaj"));
    // For "Dzisiaj" the date replaces the words; for "14 dni" below it follows them in brackets,
    // and "zgodnie z umową" gets no date.
    EXPECT_EQ(header.getPaymentTerm(true, true, 0), QStringLiteral("29.03.2026"));
    header.setPaymentTerm(QStringLiteral("zgodnie z umową"));
    EXPECT_FALSE(header.getPaymentTerm(true, true, 0).contains(QStringLiteral("29.03.2026")));
    header.setPaymentTerm(QStringLiteral("14 dni"));
    EXPECT_TRUE(header.getPaymentTerm(true, true, 0).endsWith(QStringLiteral(" (29.03.2026)")));
    header.setPaymentForm(QStringLiteral("przelewem"));
    EXPECT_EQ(header.getPaymentForm(0), QStringLiteral("przelewem"));
    EXPECT_EQ(header.getPaymentForm(1), QStringLiteral("przelewem - money transfer"));
    // A payment form without a translation is printed once, as entered, with no dash after it.
    header.setPaymentForm(QStringLiteral("barter"));
    EXPECT_EQ(header.getPaymentForm(1), QStringLiteral("barter"));
}

TEST(Signature, CommentText)
{
    Signature blank;
    // A comment of blanks counts as none, so not even the "Uwagi:" label is printed.
    blank.setComment(QStringLiteral("   "));
    EXPECT_TRUE(blank.getCommentText(0).isEmpty());
    Signature signature;
    signature.setComment(QStringLiteral("  Dziękujemy"));
    EXPECT_EQ(signature.getCommentText(0), QStringLiteral("Uwagi:   Dziękujemy"));
    EXPECT_EQ(signature.getComment(), QStringLiteral("Dziękujemy"));
}

} // namespace
