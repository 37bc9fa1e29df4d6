/*
 * Checks which invoice data is refused for KSeF, by the result of the validators and by the exact
 * text shown to the user. Single validators run as table rows through runCases, while the
 * KsefValidatorDb tests store whole invoices and pass their numbers to validateInvoiceForKsef.
 * Those tests clear the recorded messages after storing and before checking, so that only the
 * check's own text is compared. The interface language and the known lead of the workstation's
 * clock outlive a single call, so a test that changes them sets them back.
 */
#include "EInvoiceFixture.h"

#include <Address.h>
#include <KsefClock.h>
#include <KsefInvoiceValidator.h>
#include <FakeClock.h>
#include <MessageRecorder.h>

#include <Translation.h>

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// One single check with its input, whether it passes, and the message it must show.
struct CheckCase
{
    // Printed when a row fails; the loop in runCases is shared, so this is what tells the rows
    // apart.
    const char *name;
    // Called by runCases and not while the table is built, so the language and the recorder in
    // force are those of that moment. A std::function, unlike a plain function pointer, lets a row
    // capture a local, as the address row does.
    std::function<bool()> check;
    bool passes;
    const char *message; // empty: none
};

// Goes on after a failed row, since it uses EXPECT and not ASSERT. A row passes only when both the
// result and the whole list of messages match, so a refusal shown twice fails just like one not
// shown at all.
void runCases(const std::vector<CheckCase> &cases)
{
    for (const CheckCase &c : cases) {
        // Made anew for each row and before the check runs, so a message from one row cannot be
        // counted in the next.
        MessageRecorder recorder;
        // The one call of the check: a second one would show the refusal again and the list below
        // would hold two texts.
        EXPECT_EQ(c.check(), c.passes) << c.name;
        const QStringList shown = recorder.texts();
        // The expected texts are UTF-8 bytes and must be decoded as such, since they hold Polish
        // and Cyrillic letters.
        if (QString::fromUtf8(c.message).isEmpty())
            EXPECT_TRUE(shown.isEmpty()) << c.name << ": " << shown.join('|').toStdString();
        else
            EXPECT_EQ(shown, QStringList{QString::fromUtf8(c.message)}) << c.name;
    }
}

// Shared by the rows with 5 and with 35 characters, one on either side of the 10-34 it names.
const char *const k206 = "Nieprawidłowy numer rachunku. W edycji sprzedawcy, w sekcji Konta "
                         "bankowe, w polu Numer rachunku bankowego wpisz tylko numer konta lub "
                         "IBAN (10-34 znaki) i spróbuj ponownie.";
// The same text answers each SWIFT mistake in the table, be it length, case or country, so those
// rows show that a code is refused but not for which reason.
const char *const k207 = "Nieprawidłowy kod SWIFT. W edycji sprzedawcy, w sekcji Konta bankowe, "
                         "w polu SWIFT wpisz tylko kod SWIFT (8 lub 11 znaków) i spróbuj ponownie.";

} // namespace

// An empty SWIFT, account or NIP passes here, for the account even one of blanks only. These
// checks judge the form of what was entered; a missing NIP of the seller is refused by
// validateKsefSellerIdentity instead.
TEST(KsefValidator, IdentifiersAndAccountsFollowTheFa3Limits)
{
    // Limits are tried at their edges: a GTIN of 20 digits passes, one of 21 does not. Characters
    // 5 and 6 of a SWIFT code are the country, hence the rows with 12 and QQ there. REGON
    // 123456785 is valid because 8*1 + 9*2 + 2*3 + 3*4 + 4*5 + 5*6 + 6*7 + 7*8 = 192 and 192 mod
    // 11 = 5, its last digit; ending in 6 it fails. The last argument of validateKsefProductId
    // decides the limit: 20 characters with 1, 50 with 0.
    runCases({
        {"SWIFT 11 upper", [] { return validateKsefSwift("BPKOPLPWXXX"); }, true, ""},
        {"SWIFT 8", [] { return validateKsefSwift("BPKOPLPW"); }, true, ""},
        {"SWIFT empty", [] { return validateKsefSwift(""); }, true, ""},
        {"SWIFT lower case", [] { return validateKsefSwift("bpkoplpwxxx"); }, false, k207},
        {"SWIFT digits as country", [] { return validateKsefSwift("BPKO12PWXXX"); }, false, k207},
        {"SWIFT unknown country", [] { return validateKsefSwift("BPKOQQPWXXX"); }, false, k207},
        {"SWIFT digit in bank code", [] { return validateKsefSwift("BP1OPLPWXXX"); }, false, k207},
        {"SWIFT 9 characters", [] { return validateKsefSwift("BPKOPLPWX"); }, false, k207},
        {"account in groups",
         [] { return validateKsefBankAccount("PL61 1090 1014 0000 0712 1981 2874"); }, true, ""},
        {"account empty", [] { return validateKsefBankAccount("   "); }, true, ""},
        {"account of five digits", [] { return validateKsefBankAccount("12345"); }, false, k206},
        {"account of 35", [] { return validateKsefBankAccount(QString(35, '1')); }, false, k206},
        {"GTIN 20 digits", [] { return validateKsefProductId(QString(20, '5'), 1); }, true, ""},
        {"GTIN 21 digits", [] { return validateKsefProductId(QString(21, QLatin1Char('5')), 1); },
         false, "Identyfikator towaru w KSeF może zawierać maksymalnie 20 znaków."},
        {"GTIN with a letter", [] { return validateKsefProductId("590123A", 1); }, false,
         "Identyfikator GTIN w KSeF może zawierać tylko cyfry."},
        {"PKWiU 51", [] { return validateKsefProductId(QString(51, 'x'), 0); }, false,
         "Identyfikator towaru w KSeF może zawierać maksymalnie 50 znaków."},
        {"NIP with prefix, blank, dashes",
         [] { return validateKsefNip("DE 123-456-789-0", "nabywcy"); }, true, ""},
        {"NIP of 13 digits", [] { return validateKsefNip("1234567890123", "nabywcy"); }, false,
         "NIP nabywcy został wprowadzony w nieprawidłowym formacie."},
        {"NIP empty", [] { return validateKsefNip("", "sprzedawcy"); }, true, ""},
        {"recipient id", [] { return validateKsefRecipientId("1234563218-00001"); }, true, ""},
        {"recipient id with _", [] { return validateKsefRecipientId("1234563218_00001"); }, false,
         "Identyfikator wewnętrzny odbiorcy został wprowadzony w nieprawidłowym formacie."},
        {"REGON 9 valid", [] { return validateKsefRegon("123456785"); }, true, ""},
        {"REGON wrong check digit", [] { return validateKsefRegon("123456786"); }, false,
         "REGON sprzedawcy jest niepoprawny."},
        {"REGON 10 digits", [] { return validateKsefRegon("1234567850"); }, false,
         "REGON sprzedawcy został wprowadzony w nieprawidłowym formacie."},
        {"phone 17", [] { return validateKsefPhone(QString(17, '1'), "odbiorcy"); }, false,
         "Numer telefonu odbiorcy w KSeF może mieć maksymalnie 16 znaków"},
    });
}

// Blanks are not treated alike: " EUR " passes as a currency but "23 " is refused as a rate, and
// an exemption basis or a seller's NIP of one blank counts as missing.
TEST(KsefValidator, RatesTextsDatesAndWhatKsefRefuses)
{
    // Expected for both "zw" and "23 ", so a rate has to match an allowed spelling to the
    // character. The stored exempt invoice further down has "zw." with a dot and is not refused
    // for its rate.
    const char *const k205 = "Stawka VAT jest niezgodna ze strukturą logiczną FA(3) KSeF.";
    // The remarks limit counts characters and not bytes: 256 times U+0105 passes although it takes
    // 512 bytes in UTF-8. The file limit is in bytes and includes its bound, so 1000000 passes and
    // 1000001 does not. The refusals for remarks and additional text end with the length entered,
    // so the expected text has to follow the input.
    runCases({
        {"rate 23", [] { return validateKsefVatRate("23"); }, true, ""},
        {"rate np II", [] { return validateKsefVatRate("np II"); }, true, ""},
        {"rate zw", [] { return validateKsefVatRate("zw"); }, false, k205},
        {"rate with blank", [] { return validateKsefVatRate("23 "); }, false, k205},
        {"remarks 256", [] { return validateKsefRemarksLength(QString(256, QChar(0x105))); }, true,
         ""},
        {"remarks 257", [] { return validateKsefRemarksLength(QString(257, 'a')); }, false,
         "Uwagi w KSeF mogą zawierać maksymalnie 256 znaków. Obecnie wprowadzono: 257"},
        {"additional text 1001",
         [] { return validateKsefAdditionalTextLength(QString(1001, 'a')); }, false,
         "Dodatkowy tekst w KSeF może zawierać maksymalnie 1000 znaków. Obecnie wprowadzono: 1001"},
        {"currency EUR", [] { return validateKsefCurrency(" EUR "); }, true, ""},
        {"currency zł is the złoty", [] { return validateKsefCurrency("zł"); }, true, ""},
        {"currency EURO", [] { return validateKsefCurrency("EURO"); }, false,
         "Waluta faktury „EURO” nie jest kodem waluty ISO 4217 (np. PLN, EUR), którego wymaga "
         "KSeF."},
        {"seller without NIP", [] { return validateKsefSellerIdentity(" ", "Warsztat"); }, false,
         "Nie wprowadzono numeru NIP dla sprzedawcy.\nWprowadź NIP w edycji sprzedawcy."},
        {"seller without name", [] { return validateKsefSellerIdentity("1234563218", ""); }, false,
         "Nie wprowadzono nazwy firmy ani imienia i nazwiska dla sprzedawcy.\nWprowadź nazwę w "
         "edycji sprzedawcy."},
        {"buyer without country", [] { return validateKsefCountry("", "nabywcy"); }, false,
         "Nie wprowadzono kraju dla nabywcy.\nWybierz kraj w edycji nabywcy."},
        {"exempt without basis", [] { return validateKsefExemptionBasis(100, 0, " "); }, false,
         "Faktura zawiera sprzedaż zwolnioną z VAT bez podstawy zwolnienia.\nWpisz podstawę "
         "zwolnienia z VAT na fakturze i zapisz ją ponownie."},
        {"exempt with basis", [] { return validateKsefExemptionBasis(100, 0, "art. 43"); }, true,
         ""},
        {"nothing exempt", [] { return validateKsefExemptionBasis(0.001, 9, ""); }, true, ""},
        {"file of 1000000", [] { return validateKsefFileSize("a.xml", 1000000); }, true, ""},
        {"file of 1000001", [] { return validateKsefFileSize("a.xml", 1000001); }, false,
         "Plik a.xml ma 1000001 bajtów. KSeF przyjmuje pliki faktur do 1000000 bajtów."},
    });
    // Arguments go by position. Street, postal code, town and country are filled in, so the
    // refusal expected is the one about the house number.
    Address noHouse(QStringLiteral("Długa"), QString(), QString(), QStringLiteral("00-950"),
                    QStringLiteral("Warszawa"), QString(), QString(), QString(),
                    QStringLiteral("Polska"), QStringLiteral("PL"), false, QString());
    // The recorders of runCases ended with their rows, so this check needs its own, made before
    // the call.
    MessageRecorder recorder;
    // The party is passed in the genitive because the message uses the word as it is, once in each
    // of its two sentences.
    EXPECT_FALSE(validateKsefAddress(noHouse, QStringLiteral("nabywcy")));
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("Nie wprowadzono numeru domu dla "
                                                           "nabywcy.\nWprowadź numer domu w "
                                                           "edycji nabywcy.")});
}

// In the Ukrainian interface a refusal is read in Ukrainian, the party it names too; what
// names the case (a number, a code, a length) stays as it is.
TEST(KsefValidator, TheRefusalsSpeakTheInterfacesLanguage)
{
    // The address row below captures this by reference, so it has to live until runCases returns.
    Address noHouse(QStringLiteral("Długa"), QString(), QString(), QStringLiteral("00-950"),
                    QStringLiteral("Warszawa"), QString(), QString(), QString(),
                    QStringLiteral("Polska"), QStringLiteral("PL"), false, QString());
    // Set before the rows run, because the text is put together when the check is called.
    setLanguage(languageUkrainian);
    // Callers name the party in Polish in either language: nabywcy comes out as покупця and
    // odbiorcy as одержувача. The address refusal names the party twice, and both places must be
    // translated.
    runCases({
        {"NIP of 13 digits", [] { return validateKsefNip("1234567890123", "nabywcy"); }, false,
         "NIP покупця введено в неправильному форматі."},
        {"phone 17", [] { return validateKsefPhone(QString(17, '1'), "odbiorcy"); }, false,
         "Номер телефону одержувача у KSeF може мати щонайбільше 16 символів"},
        {"address without house", [&] { return validateKsefAddress(noHouse, "nabywcy"); }, false,
         "Не введено номер будинку для покупця.\nВведіть номер будинку в редагуванні покупця."},
        {"remarks 257", [] { return validateKsefRemarksLength(QString(257, 'a')); }, false,
         "Примітки в KSeF можуть містити щонайбільше 256 символів. Зараз введено: 257"},
        {"currency EURO", [] { return validateKsefCurrency("EURO"); }, false,
         "Валюта фактури «EURO» не є кодом валюти ISO 4217 (напр., PLN, EUR), якого вимагає "
         "KSeF."},
        {"SWIFT lower case", [] { return validateKsefSwift("bpkoplpwxxx"); }, false,
         "Неправильний код SWIFT. У редагуванні продавця, у розділі «Банківські рахунки», у полі "
         "«SWIFT» впишіть лише код SWIFT (8 або 11 символів) і спробуйте ще раз."},
        {"file of 1000001", [] { return validateKsefFileSize("a.xml", 1000001); }, false,
         "Файл a.xml має 1000001 байтів. KSeF приймає файли фактур до 1000000 байтів."},
    });
    // The other tests expect Polish texts. The rows use EXPECT, so a failed one still lets the run
    // reach this line.
    setLanguage(languagePolish);
}

// Stored documents checked through the views: the first failing check speaks, once.
class KsefValidatorDb : public EInvoiceTest
{};

// The steps depend on their order: the invoices pile up in one database, the copies start from
// plain, and the seller's NIP is emptied only after the checks that need it. The count at the end
// relies on exactly four invoices having been stored.
TEST_F(KsefValidatorDb, StoredInvoicesPassOrNameTheirFirstProblem)
{
    // The baseline, shown to pass before anything is changed; a refusal of a copy then comes from
    // what the copy changed.
    EInvoiceSpec plain;
    plain.number = QStringLiteral("FV/1/2026");
    plain.lines = {{QStringLiteral("Olej"), 2, 10.0}};
    storeInvoice(plain);
    // Storing may leave messages of its own, and the checks below compare the whole list.
    messages.clear();
    // The second argument is the kind of product identifier, numbered as for
    // validateKsefProductId: 1 is GTIN, 0 the kind in the PKWiU row.
    EXPECT_TRUE(validateInvoiceForKsef(plain.number, 0))
        << messages.texts().join('|').toStdString();
    EXPECT_TRUE(messages.texts().isEmpty());

    // Tomorrow's invoice: message 208 naming it, and nothing else.
    EInvoiceSpec future = plain;
    future.number = QStringLiteral("FV/2/2026");
    // One day after the fixture's date, which the expected message gives as 2026-03-15.
    future.issueDate = QDate(2026, 3, 16);
    storeInvoice(future);
    messages.clear();
    EXPECT_FALSE(validateInvoiceForKsef(future.number, 0));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral(
                                    "Faktura FV/2/2026: data wystawienia 2026-03-16 jest "
                                    "późniejsza niż dzisiejsza data w Polsce (2026-03-15). "
                                    "KSeF nie przyjmuje faktur z przyszłą datą wystawienia.")});

    // A margin-scheme invoice is not checked for its rates; a plain one is.
    EInvoiceSpec margin = plain;
    margin.number = QStringLiteral("FV/3/2026");
    margin.subtype = 3;
    margin.lines = {{QStringLiteral("Auto"), 1, 100.0, QStringLiteral("7")}};
    storeInvoice(margin);
    messages.clear();
    EXPECT_TRUE(validateInvoiceForKsef(margin.number, 0))
        << messages.texts().join('|').toStdString();

    // Kind 4 ("Inny") never looks at the product identifier; GTIN does.
    EInvoiceSpec gtin = plain;
    gtin.number = QStringLiteral("FV/4/2026");
    // The last field is the product identifier: its ten characters are within the GTIN limit of
    // 20, but its dots are not digits.
    gtin.lines = {{QStringLiteral("Olej"), 1, 10.0, QStringLiteral("23"), QString(),
                   QStringLiteral("29.32.30.0")}};
    storeInvoice(gtin);
    messages.clear();
    // The same stored invoice is checked twice with no clear in between. The list below holds one
    // text, so the call with 4 added none.
    EXPECT_TRUE(validateInvoiceForKsef(gtin.number, 4));
    EXPECT_FALSE(validateInvoiceForKsef(gtin.number, 1));
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("Identyfikator GTIN w KSeF może zawierać tylko cyfry.")});

    // What KSeF refuses though the writer would write it: the seller's NIP.
    ASSERT_EQ(exec(QStringLiteral("UPDATE SPRZEDAWCY SET NIP = '' WHERE IDENT = 'V1'")), QString());
    messages.clear();
    // This invoice passed at the top of the test and only the seller has been changed since. An
    // empty NIP gets by the format check, so it is the check for a missing one that speaks.
    EXPECT_FALSE(validateInvoiceForKsef(plain.number, 0));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Nie wprowadzono numeru NIP dla "
                                                           "sprzedawcy.\nWprowadź NIP w edycji "
                                                           "sprzedawcy.")});

    // A number no document holds, an apostrophe included, is named, never spliced into SQL.
    messages.clear();
    // An unknown number must be refused with a message, not with a silent false.
    EXPECT_FALSE(validateInvoiceForKsef(QStringLiteral("FV/9'; DELETE FROM FAKTURY; --"), 0));
    // ASSERT, because first() below must not be called on an empty list.
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts().first().contains(QStringLiteral("FV/9'")));
    // FV/1 to FV/4 were all stored, the refused ones too; had the text run as SQL, the table would
    // be empty.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY")), QStringLiteral("4"));
}

// Both invoices have the same exempt line and differ, apart from the number, only in their
// exemption data, so that data alone turns the refusal into acceptance.
TEST_F(KsefValidatorDb, ExemptSaleWithoutBasisIsRefused)
{
    EInvoiceSpec exempt;
    exempt.number = QStringLiteral("FV/5/2026");
    exempt.lines = {{QStringLiteral("Szkolenie"), 1, 100.0, QStringLiteral("zw.")}};
    // A null string here, a single blank in the table above: both count as no basis.
    exempt.exemptionBasis = QString();
    storeInvoice(exempt);
    messages.clear();
    EXPECT_FALSE(validateInvoiceForKsef(exempt.number, 0));
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("Faktura zawiera sprzedaż zwolnioną z VAT bez podstawy "
                                         "zwolnienia.\nWpisz podstawę zwolnienia z VAT na fakturze "
                                         "i zapisz ją ponownie.")});
    EInvoiceSpec withBasis = exempt;
    withBasis.number = QStringLiteral("FV/6/2026");
    withBasis.exemptionType = 0;
    withBasis.exemptionBasis = QStringLiteral("art. 43 ust. 1 pkt 29 ustawy o VAT");
    storeInvoice(withBasis);
    messages.clear();
    EXPECT_TRUE(validateInvoiceForKsef(withBasis.number, 0))
        << messages.texts().join('|').toStdString();
}

// An issue date is judged by Poland's day, whatever zone the workstation is set to: west of
// Poland its evening is already Poland's next day, east of it its morning is still Poland's
// day before. Once KSeF's clock is known to differ from the workstation's, by KSeF's day in
// Poland. A refusal names the invoice, its date and Poland's, in the interface's language.
TEST_F(KsefValidatorDb, TheIssueDateIsJudgedByPolandsDay)
{
    // One invoice checked at one moment. In March Poland is an hour ahead of UTC: 23:30 on the
    // 15th in UTC is 00:30 on the 16th there, so the 16th is accepted and the 17th refused. Kyiv
    // is an hour ahead of Poland, so 00:30 on the 17th is still 23:30 on the 16th in Poland. In
    // July Poland is two hours ahead of UTC, so 22:30 on the 15th is 00:30 on the 16th.
    struct Case
    {
        const char *zone;
        QDateTime workstationClock; // local time in that zone
        QDate issueDate;
        int language;
        // Holds %1 in place of the invoice's number, which is known only in the loop.
        QString told; // empty: accepted
        // How far the workstation's clock is known to be ahead of KSeF's; 0: nothing known.
        qint64 ahead = 0;
    };
    // In the order of time: the fixture's clock only goes forward.
    const Case cases[] = {
        {"UTC", QDateTime(QDate(2026, 3, 15), QTime(23, 30)), QDate(2026, 3, 16), languagePolish,
         QString()},
        {"UTC", QDateTime(QDate(2026, 3, 15), QTime(23, 30)), QDate(2026, 3, 17), languagePolish,
         QStringLiteral("Faktura FV/%1/2026: data wystawienia 2026-03-17 jest późniejsza niż "
                        "dzisiejsza data w Polsce (2026-03-16). KSeF nie przyjmuje faktur z "
                        "przyszłą datą wystawienia.")},
        {"Europe/Kyiv", QDateTime(QDate(2026, 3, 17), QTime(0, 30)), QDate(2026, 3, 17),
         languageUkrainian,
         QStringLiteral("Фактура FV/%1/2026: дата виставлення 2026-03-17 пізніша за сьогоднішню "
                        "дату в Польщі (2026-03-16). KSeF не приймає фактур із майбутньою датою "
                        "виставлення.")},
        {"UTC", QDateTime(QDate(2026, 7, 15), QTime(22, 30)), QDate(2026, 7, 16), languagePolish,
         QString()},
        // 01:00 on 17 July in Poland by a clock a day ahead: KSeF's day is the 16th.
        {"UTC", QDateTime(QDate(2026, 7, 16), QTime(23, 0)), QDate(2026, 7, 17), languagePolish,
         QStringLiteral("Faktura FV/%1/2026: data wystawienia 2026-07-17 jest późniejsza niż "
                        "dzisiejsza data w Polsce (2026-07-16). KSeF nie przyjmuje faktur z "
                        "przyszłą datą wystawienia."),
         86400},
        // 23:30 on 17 July in Poland by a clock an hour behind: KSeF's day is the 18th.
        {"UTC", QDateTime(QDate(2026, 7, 17), QTime(21, 30)), QDate(2026, 7, 18), languagePolish,
         QString(), -3600},
    };
    // Each case stores an invoice of its own, FV/10/2026 to FV/15/2026, so the numbers cannot
    // clash in the shared database.
    int n = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(n);
        // Set before the clock, because the local time below is read in the process's zone.
        const ProcessTimeZone zone(c.zone);
        // Built again from its date and time, as the table's values were made before this zone was
        // set.
        clock.set(QDateTime(c.workstationClock.date(), c.workstationClock.time()));
        EInvoiceSpec spec;
        spec.number = QStringLiteral("FV/%1/2026").arg(n);
        spec.issueDate = c.issueDate;
        spec.lines = {{QStringLiteral("Olej"), 2, 10.0}};
        storeInvoice(spec);
        messages.clear();
        // Noted after the invoice is stored, and not at all for 0: those cases run with no known
        // difference rather than a known one of zero.
        if (c.ahead != 0)
            KsefClock::noteClockAhead(c.ahead);
        setLanguage(c.language);
        // Kept in a variable so that the language and the clock are put back before anything is
        // compared.
        const bool accepted = validateInvoiceForKsef(spec.number, 0);
        setLanguage(languagePolish);
        // The known difference is held by the class and not by this test, so the last case's -3600
        // would otherwise carry over into tests that run later.
        KsefClock::forgetClockAhead();
        EXPECT_EQ(accepted, c.told.isEmpty());
        // An accepted invoice must leave no message at all; a refusal is filled with the same n
        // that went into the stored number.
        EXPECT_EQ(messages.texts(), c.told.isEmpty() ? QStringList() : QStringList{c.told.arg(n)});
        ++n;
    }
}
