/*
 * Drives the e-invoice writer through unusual input and checks the XML it produces: buyers and
 * receivers, the issue date question, rows, payment, bank accounts, exemption, corrections,
 * advances and failures. Most tests store a document with the fixture's helpers, sometimes change
 * the tables by SQL, and then write the document by its number. The result is left in shared
 * fixture members (file, savedPath, logger.errors), and the next write replaces the file, so
 * expectations have to come before it. Tests that count log lines depend on the log being empty
 * before the write. The last three tests need no saved file and call the writer directly.
 */
#include "EInvoiceFixture.h"

#include <Converter.h>
#include <DataAccess.h>
#include <MessageBox.h>

namespace {

using Values = QList<std::pair<QString, QString>>;

// One customer row and what the written file must say about it. The insert text is only the VALUES
// half of the statement, so its order must match the column list in the test below: ident, tax
// number, company, street, postal code, city, country, company type, first name, surname.
struct PartyCase
{
    const char *name;
    const char *insert; // a customer "C"
    // Paths that must hold exactly this text; a missing element reads as <missing> and so fails
    // too.
    Values values;
    // Paths that must not exist at all, which an empty text in values could not express.
    QStringList absent;
};

// A customer named by its country: identification form, name and address as the schema
// takes them.
TEST_F(EInvoiceTest, BuyersAreIdentifiedByTheirCountry)
{
    const QString prefix = QStringLiteral("Podmiot2/DaneIdentyfikacyjne/");
    // Country and number together choose the form. EU: the prefix is cut off and goes to KodUE, so
    // EL123456789 gives EL and 123456789 while the Greek address keeps GR. Outside the EU:
    // KodKraju with NrID, where "NO 123-456-789" loses spaces and dashes but keeps its prefix. The
    // country "--" counts as PL, an empty one gives a bare NrID and no address. No tax number
    // gives BrakID. With company type 1 the name is first name plus surname, never the company,
    // and is left out when both are empty.
    const PartyCase cases[] = {
        {"Germany",
         "VALUES ('C', 'DE123456789', 'Müller GmbH', 'Allee 1', '10115', 'Berlin', 'DE', 0, '', '')",
         {{prefix + QStringLiteral("KodUE"), QStringLiteral("DE")},
          {prefix + QStringLiteral("NrVatUE"), QStringLiteral("123456789")}},
         {}},
        {"Greece",
         "VALUES ('C', 'EL123456789', 'Papadopoulos AE', 'Odos 3', '10431', 'Ateny', 'GR', 0, '', '')",
         {{prefix + QStringLiteral("KodUE"), QStringLiteral("EL")},
          {prefix + QStringLiteral("NrVatUE"), QStringLiteral("123456789")},
          {QStringLiteral("Podmiot2/Adres/KodKraju"), QStringLiteral("GR")}},
         {}},
        {"UnknownCountryIsPoland",
         "VALUES ('C', '5260250274', 'Kowalski', 'Polna 1', '00-001', 'Warszawa', '--', 0, '', '')",
         {{prefix + QStringLiteral("NIP"), QStringLiteral("5260250274")},
          {QStringLiteral("Podmiot2/Adres/KodKraju"), QStringLiteral("PL")}},
         {}},
        {"Norway",
         "VALUES ('C', 'NO 123-456-789', 'Fjord AS', 'Gate 2', '0150', 'Oslo', 'NO', 0, '', '')",
         {{prefix + QStringLiteral("KodKraju"), QStringLiteral("NO")},
          {prefix + QStringLiteral("NrID"), QStringLiteral("NO123456789")}},
         {}},
        {"NoCountry",
         "VALUES ('C', '5260250274', 'Bez Kraju', 'Polna 1', '00-001', 'Warszawa', '', 0, '', '')",
         {{prefix + QStringLiteral("NrID"), QStringLiteral("5260250274")}},
         {prefix + QStringLiteral("KodKraju"), QStringLiteral("Podmiot2/Adres")}},
        {"NoTaxNumber",
         "VALUES ('C', '', 'Jan Bez NIP', 'Polna 1', '00-001', 'Warszawa', 'PL', 0, '', '')",
         {{prefix + QStringLiteral("BrakID"), QStringLiteral("1")}},
         {prefix + QStringLiteral("NIP")}},
        {"PrefixedDashedNip",
         "VALUES ('C', 'PL 123-456-78-90', 'Firma', 'Polna 1', '00-001', 'Warszawa', 'PL', 0, '', '')",
         {{prefix + QStringLiteral("NIP"), QStringLiteral("1234567890")}},
         {}},
        {"PersonWithoutNames",
         "VALUES ('C', '5260250274', '', 'Polna 1', '00-001', 'Warszawa', 'PL', 1, '', '')",
         {{prefix + QStringLiteral("NIP"), QStringLiteral("5260250274")}},
         {prefix + QStringLiteral("Nazwa")}},
        {"Person",
         "VALUES ('C', '5260250274', 'Ignored Company', 'Polna 1', '00-001', 'Warszawa', 'PL', 1, "
         "'Jan', 'Kowalski')",
         {{prefix + QStringLiteral("Nazwa"), QStringLiteral("Jan Kowalski")}},
         {}},
    };
    int n = 0;
    for (const PartyCase &c : cases) {
        // The cases share the same assertion lines, so only this name tells which one failed.
        SCOPED_TRACE(c.name);
        // Every case reuses the ident C, so the previous case's row has to go before the next is
        // inserted.
        exec(QStringLiteral("DELETE FROM KONTRAHENCI WHERE IDENT = 'C'"));
        // exec returns the error text, empty on success. The test stops here on an error because
        // without the customer the later checks would say nothing.
        ASSERT_EQ(exec(QStringLiteral("INSERT INTO KONTRAHENCI (IDENT, NIP, FIRMA, ULICA, KOD, "
                                      "MIEJSCOWOSC, COUNTRY_CODE, TYPE_OF_COMPANY, NAME, "
                                      "NAZWISKO) ")
                       + QString::fromUtf8(c.insert)),
                  QString());
        EInvoiceSpec spec;
        // Numbers run P/1 to P/9, so each case stores a new invoice and does not meet the one
        // before.
        spec.number = QStringLiteral("P/%1").arg(++n);
        spec.customer = QStringLiteral("C");
        spec.lines = {{QStringLiteral("Usługa"), 1, 100}};
        storeInvoice(spec);
        writeValid(spec.number);
        for (const auto &[path, text] : c.values)
            EXPECT_EQ(file.value(path), text) << path.toStdString();
        for (const QString &path : c.absent)
            EXPECT_FALSE(file.has(path)) << path.toStdString();
    }
}

// Three receivers in turn: one with an internal number, one flagged as both JST and GV, and one
// that matches no customer. They give one, two and no Podmiot3 elements.
TEST_F(EInvoiceTest, ReceiversNameThirdParties)
{
    // The row has both a NIP and an ID_WEW, so the test shows which of the two identifies the
    // third party.
    ASSERT_EQ(exec(QStringLiteral("INSERT INTO KONTRAHENCI (IDENT, NIP, FIRMA, ULICA, KOD, "
                                  "MIEJSCOWOSC, COUNTRY_CODE, ID_WEW) VALUES ('KW', '5260250274', "
                                  "'Oddział', 'Polna 1', '00-001', 'Warszawa', 'PL', "
                                  "'5260250274-00001')")),
              QString());
    EInvoiceSpec spec;
    spec.lines = {{QStringLiteral("Usługa"), 1, 100}};
    spec.number = QStringLiteral("R/1");
    spec.recipient = QStringLiteral("KW");
    storeInvoice(spec);
    writeValid(spec.number);
    EXPECT_EQ(file.value(QStringLiteral("Podmiot3/DaneIdentyfikacyjne/IDWew")),
              QStringLiteral("5260250274-00001"));
    // The internal number replaces the NIP; the two are not written side by side.
    EXPECT_FALSE(file.has(QStringLiteral("Podmiot3/DaneIdentyfikacyjne/NIP")));
    EXPECT_EQ(file.value(QStringLiteral("Podmiot3/Rola")), QStringLiteral("2"));

    // The spec is reused with a new number and receiver. KJST comes from SetUp with JST and GV
    // both 1 and an empty ID_WEW, so one receiver yields two third parties, role 8 first and role
    // 10 second.
    spec.number = QStringLiteral("R/2");
    spec.recipient = QStringLiteral("KJST");
    storeInvoice(spec);
    writeValid(spec.number);
    const QList<QDomElement> thirds = file.elements(QStringLiteral("Podmiot3"));
    // Has to be fatal, because at(1) below would reach past the end of a shorter list.
    ASSERT_EQ(thirds.size(), 2);
    EXPECT_EQ(thirds.at(0).firstChildElement(QStringLiteral("Rola")).text(), QStringLiteral("8"));
    EXPECT_EQ(thirds.at(1).firstChildElement(QStringLiteral("Rola")).text(), QStringLiteral("10"));

    // A receiver that names no customer: no third party, and the buyer is neither.
    ASSERT_EQ(exec(QStringLiteral("UPDATE FAKTURY SET ID_ODBIORCY = 'NOBODY' WHERE NR_FAKTURY = "
                                  "'R/2'")),
              QString());
    // The invoice is written again without being stored again: the writer reads the receiver from
    // the table at writing time, so the UPDATE is enough.
    writeValid(QStringLiteral("R/2"));
    EXPECT_FALSE(file.has(QStringLiteral("Podmiot3")));
    EXPECT_EQ(file.value(QStringLiteral("Podmiot2/JST")), QStringLiteral("2"));
    EXPECT_EQ(file.value(QStringLiteral("Podmiot2/GV")), QStringLiteral("2"));
}

// An issue date other than today asks question 20: the stored date, today, or a stop.
TEST_F(EInvoiceTest, IssueDateOtherThanTodayAsksTheUser)
{
    EInvoiceSpec spec;
    spec.number = QStringLiteral("D/1");
    spec.lines = {{QStringLiteral("Usługa"), 1, 100}};
    // One day before 2026-03-15, the date the yes answer yields as today. With equal dates there
    // would be no question to answer.
    spec.issueDate = QDate(2026, 3, 14);
    storeInvoice(spec);
    // Each entry is the answer, the expected result of write, and the expected P_1. A null date
    // means the content is not checked, as after a cancel, which returns 1.
    const std::tuple<int, int, const char *> cases[] = {
        {mrNo, 0, "2026-03-14"}, {mrYes, 0, "2026-03-15"}, {mrCancel, 1, nullptr}};
    for (const auto &[answer, result, date] : cases) {
        messages.clear();
        // The answer must be queued before the write, since the question is asked while the
        // content is generated. The clear above keeps the count of questions at one for each
        // answer.
        messages.queueAnswer(answer);
        EXPECT_EQ(write(spec.number), result) << answer;
        ASSERT_EQ(messages.questions().size(), 1);
        EXPECT_TRUE(messages.questions().first().text.startsWith(
            QStringLiteral("Wystawiono fakturę z datą inną niż dzisiejsza.")));
        if (date) {
            EXPECT_TRUE(validator.validateFile(savedPath)) << validator.errorText().toStdString();
            EXPECT_EQ(file.value(QStringLiteral("Fa/P_1")), QString::fromLatin1(date));
        }
    }
}

// Four rows, each with its own difficulty: special characters, an overlong name, a negative price
// with a lower-case GTU code, and a GTU code that has to be dropped.
TEST_F(EInvoiceTest, RowsCarryQuantitiesNamesCodesAndGtu)
{
    // Expected back at its full 300 characters, neither cut nor refused by the schema.
    const QString longName = QString(300, u'x');
    EInvoiceSpec spec;
    spec.number = QStringLiteral("W/1");
    // The first name mixes markup characters, quotes, Polish letters and a tab, which must all
    // survive, with the control characters 0x01 and 0x7F, which must vanish. XML 1.0 does not
    // allow 0x01 even in escaped form, so leaving it in would make the file unreadable.
    spec.lines = {
        {QStringLiteral("A&B <C> \"D\" 'E' Zażółć\tgęś") + QChar(0x01) + QChar(0x7F), 0.125, 10},
        {longName, 2.5, 20},
        {QStringLiteral("Rabat"), 3, -5, QStringLiteral("23"), QStringLiteral("gtu_05"),
         QStringLiteral("5901234123457")},
        {QStringLiteral("Paliwo"), 1, 5, QStringLiteral("23"), QStringLiteral("GTU_14")},
    };
    storeInvoice(spec);
    // With product code kind 1 the code stored with the third line comes out as GTIN.
    writeValid(spec.number, 1);
    const QList<QDomElement> rows = file.elements(QStringLiteral("Fa/FaWiersz"));
    ASSERT_EQ(rows.size(), 4);
    // Gives an empty text for a missing element as well as for an empty one, so the checks for
    // absence below use isNull instead.
    auto field = [&](int row, const char *name) {
        return rows.at(row).firstChildElement(QString::fromLatin1(name)).text();
    };
    EXPECT_EQ(field(0, "P_7"), QStringLiteral("A&B <C> \"D\" 'E' Zażółć\tgęś"));
    // Quantities keep the decimals they need and no trailing zeros: 0.125, 2.5 and 3. Prices are
    // different, with two decimals even for a whole number: -5 becomes -5.00.
    EXPECT_EQ(field(0, "P_8B"), QStringLiteral("0.125"));
    EXPECT_EQ(field(1, "P_8B"), QStringLiteral("2.5"));
    EXPECT_EQ(field(2, "P_8B"), QStringLiteral("3"));
    EXPECT_EQ(field(1, "P_7"), longName);
    EXPECT_EQ(field(2, "P_9A"), QStringLiteral("-5.00"));
    // Stored as gtu_05; the writer turns it into upper case.
    EXPECT_EQ(field(2, "GTU"), QStringLiteral("GTU_05"));
    EXPECT_EQ(field(2, "GTIN"), QStringLiteral("5901234123457"));
    // GTU codes run from 01 to 13, so GTU_14 is left out and the row is written without a code.
    EXPECT_TRUE(rows.at(3).firstChildElement(QStringLiteral("GTU")).isNull());
    EXPECT_TRUE(rows.at(0).firstChildElement(QStringLiteral("GTIN")).isNull());
    // The code comes right after the name.
    EXPECT_EQ(file.childNames(QStringLiteral("Fa/FaWiersz")).mid(0, 2),
              (QStringList{QStringLiteral("NrWierszaFa"), QStringLiteral("P_7")}));

    // The same stored invoice with kind 4: the product code must not appear under any of the four
    // element names, although the third line still has one.
    writeValid(spec.number, 4);
    for (const char *code : {"PKWiU", "GTIN", "CN", "PKOB"})
        EXPECT_FALSE(file.has(QStringLiteral("Fa/FaWiersz/") + QString::fromLatin1(code)));
}

// One payment state and the Fa/Platnosc element it must produce. The children are the complete
// list in document order, and the paths in values are relative to Fa/Platnosc.
struct PaymentCase
{
    const char *name;
    bool unpaid;
    // The part already paid. It is 0 for a fully paid invoice too, where unpaid is false and the
    // invoice is stored with nothing left to pay.
    double paid;
    QDate sale;
    // A null date stands for an invoice without a due date; TerminPlatnosci is then left out.
    QDate due;
    const char *form;
    QStringList children;
    Values values;
};

TEST_F(EInvoiceTest, PaymentStatusDueDateAndForm)
{
    // Ends every list below, because SetUp gives the seller V1 the account B1, whatever the
    // payment state is.
    const QStringList account{QStringLiteral("RachunekBankowy")};
    // A paid invoice takes its payment date from the sale if the due date is still ahead (sale 14
    // March, due 25 March: 14 March), and from the due date once that has passed (due 12 March: 12
    // March). Part payment reports the 100 paid out of 123 gross. Cash becomes code 1. A form
    // without a code, such as barter, goes out as PlatnoscInna with its text, and no Zaplacono is
    // written although nothing is left to pay.
    const PaymentCase cases[] = {
        {"PaidBeforeItIsDue", false, 0, QDate(2026, 3, 14), QDate(2026, 3, 25), "przelewem",
         QStringList{QStringLiteral("Zaplacono"), QStringLiteral("DataZaplaty"),
                     QStringLiteral("TerminPlatnosci"), QStringLiteral("FormaPlatnosci")}
             + account,
         {{QStringLiteral("DataZaplaty"), QStringLiteral("2026-03-14")}}},
        {"PaidAndDue", false, 0, QDate(2026, 3, 10), QDate(2026, 3, 12), "przelewem",
         QStringList{QStringLiteral("Zaplacono"), QStringLiteral("DataZaplaty"),
                     QStringLiteral("TerminPlatnosci"), QStringLiteral("FormaPlatnosci")}
             + account,
         {{QStringLiteral("DataZaplaty"), QStringLiteral("2026-03-12")}}},
        {"PartlyPaid", true, 100, QDate(2026, 3, 14), QDate(2026, 3, 25), "przelewem",
         QStringList{QStringLiteral("ZnacznikZaplatyCzesciowej"), QStringLiteral("ZaplataCzesciowa"),
                     QStringLiteral("TerminPlatnosci"), QStringLiteral("FormaPlatnosci")}
             + account,
         {{QStringLiteral("ZaplataCzesciowa/KwotaZaplatyCzesciowej"), QStringLiteral("100.00")}}},
        {"Unpaid", true, 0, QDate(2026, 3, 14), QDate(2026, 3, 25), "gotówką",
         QStringList{QStringLiteral("TerminPlatnosci"), QStringLiteral("FormaPlatnosci")} + account,
         {{QStringLiteral("FormaPlatnosci"), QStringLiteral("1")}}},
        {"FormWithoutCode", false, 0, QDate(2026, 3, 14), QDate(2026, 3, 25), "barter",
         QStringList{QStringLiteral("TerminPlatnosci"), QStringLiteral("PlatnoscInna"),
                     QStringLiteral("OpisPlatnosci")}
             + account,
         {{QStringLiteral("OpisPlatnosci"), QStringLiteral("barter")}}},
        {"NoFormNoDueDate", true, 0, QDate(2026, 3, 14), QDate(), "", account, {}},
    };
    int n = 0;
    for (const PaymentCase &c : cases) {
        SCOPED_TRACE(c.name);
        EInvoiceSpec spec;
        spec.number = QStringLiteral("PL/%1").arg(++n);
        spec.lines = {{QStringLiteral("Usługa"), 1, 100}};
        spec.unpaid = c.unpaid;
        spec.paid = c.paid;
        spec.saleDate = c.sale;
        spec.paymentDate = c.due;
        spec.paymentForm = QString::fromUtf8(c.form);
        storeInvoice(spec);
        writeValid(spec.number);
        // Comparing the whole list checks the order and also that nothing else is there, so a new
        // child of Platnosc has to be added to every case it affects.
        EXPECT_EQ(file.childNames(QStringLiteral("Fa/Platnosc")), c.children);
        for (const auto &[path, text] : c.values)
            EXPECT_EQ(file.value(QStringLiteral("Fa/Platnosc/") + path), text) << path.toStdString();
    }
    // The payment follows the rows.
    EXPECT_EQ(file.childNames(QStringLiteral("Fa")).last(), QStringLiteral("Platnosc"));
}

// One invoice is stored once and written three times while the seller's accounts change, so the
// accounts must be read at writing time.
TEST_F(EInvoiceTest, BankAccountsAreWrittenOnlyWhenTheyAreAccounts)
{
    EInvoiceSpec spec;
    spec.number = QStringLiteral("B/1");
    spec.lines = {{QStringLiteral("Usługa"), 1, 100}};
    storeInvoice(spec);
    writeValid(spec.number);
    // Stored with spaces between the digit groups; they are removed and the PL prefix stays.
    EXPECT_EQ(file.value(QStringLiteral("Fa/Platnosc/RachunekBankowy/NrRB")),
              QStringLiteral("PL61109010140000071219812874"));
    EXPECT_EQ(file.value(QStringLiteral("Fa/Platnosc/RachunekBankowy/SWIFT")),
              QStringLiteral("BPKOPLPW"));

    ASSERT_EQ(exec(QStringLiteral("INSERT INTO KONTO_BANKOWE (ID_BANKU, NAZWA, NUMER) VALUES "
                                  "('B2', 'mBank', '12-1140-2004-0000-3002-0135-5387')")),
              QString());
    // The second account needs both the link to B2 and DWA_KONTA set to 1.
    ASSERT_EQ(exec(QStringLiteral("UPDATE SPRZEDAWCY SET ID_BANK_SEC = 'B2', DWA_KONTA = 1 WHERE "
                                  "IDENT = 'V1'")),
              QString());
    writeValid(spec.number);
    const QList<QDomElement> accounts = file.elements(QStringLiteral("Fa/Platnosc/RachunekBankowy"));
    ASSERT_EQ(accounts.size(), 2);
    // The dashes go as the spaces did, and no PL is added to a number stored without it.
    EXPECT_EQ(accounts.at(1).firstChildElement(QStringLiteral("NrRB")).text(),
              QStringLiteral("12114020040000300201355387"));

    // A text with six digits is no account: it is left out, and the log says why.
    ASSERT_EQ(exec(QStringLiteral("UPDATE KONTO_BANKOWE SET NUMER = 'konto: 12 3456' WHERE "
                                  "ID_BANKU = 'B1'")),
              QString());
    // Switches the second account off again. B2 still has a usable number, so with DWA_KONTA left
    // at 1 it could be written and the check for no account at all would not hold.
    ASSERT_EQ(exec(QStringLiteral("UPDATE SPRZEDAWCY SET DWA_KONTA = 0 WHERE IDENT = 'V1'")),
              QString());
    logger.errors.clear();
    writeValid(spec.number);
    EXPECT_FALSE(file.has(QStringLiteral("Fa/Platnosc/RachunekBankowy")));
    // Fatal, since first() below needs an entry.
    ASSERT_EQ(logger.errors.size(), 1);
    EXPECT_TRUE(logger.errors.first().contains(QStringLiteral("konto: 12 3456")));
}

TEST_F(EInvoiceTest, ARatesNetAndVatComeAsAPair)
{
    EInvoiceSpec spec;
    spec.number = QStringLiteral("A/1");
    // VAT on 0.02 at 23 % is 0.0046, which rounds to 0.00. P_14_1 must be written all the same,
    // because P_13_1 is there.
    spec.lines = {{QStringLiteral("Podkładka"), 1, 0.02}};
    storeInvoice(spec);
    writeValid(spec.number);
    EXPECT_EQ(file.value(QStringLiteral("Fa/P_13_1")), QStringLiteral("0.02"));
    EXPECT_EQ(file.value(QStringLiteral("Fa/P_14_1")), QStringLiteral("0.00"));
}

TEST_F(EInvoiceTest, ExemptionFollowsAnyExemptAmountAndNeedsItsBasis)
{
    EInvoiceSpec spec;
    spec.number = QStringLiteral("Z/1");
    // Half a zloty, so that an amount below 1 is still seen as an exempt sale.
    spec.lines = {{QStringLiteral("Opłata"), 1, 0.50, QStringLiteral("zw.")}};
    spec.exemptionType = 2;
    spec.exemptionBasis = QStringLiteral("art. 113 ust. 1");
    storeInvoice(spec);
    writeValid(spec.number);
    EXPECT_EQ(file.value(QStringLiteral("Fa/P_13_7")), QStringLiteral("0.50"));
    EXPECT_EQ(file.childNames(QStringLiteral("Fa/Adnotacje/Zwolnienie")),
              (QStringList{QStringLiteral("P_19"), QStringLiteral("P_19C")}));

    // Without a basis the sale cannot be declared exempt: the file stays valid, the log says so.
    spec.number = QStringLiteral("Z/2");
    // The exemption type stays 2; only the basis text is gone, so the missing text alone must
    // switch Zwolnienie from P_19 with P_19C to P_19N.
    spec.exemptionBasis.clear();
    storeInvoice(spec);
    // Cleared after storing, so the single line counted below comes from the write.
    logger.errors.clear();
    writeValid(spec.number);
    EXPECT_EQ(file.childNames(QStringLiteral("Fa/Adnotacje/Zwolnienie")),
              QStringList{QStringLiteral("P_19N")});
    EXPECT_EQ(logger.errors.size(), 1);
}

TEST_F(EInvoiceTest, CorrectionDataWithoutReasonAndWithTheCorrectedKsefNumber)
{
    EInvoiceSpec spec;
    spec.number = QStringLiteral("K/1");
    spec.lines = {{QStringLiteral("Olej"), 2, 10}, {QStringLiteral("Filtr"), 1, 20, QStringLiteral("8")}};
    // The returned invoice is kept because storeCorrection reads its types, currency and
    // purchaser.
    auto invoice = storeInvoice(spec);
    const QString ksef = QStringLiteral("1234563218-20260315-ABCDEF-123456-7F");
    // Olej goes from 2 to 1 and Filtr stays as it was. The empty reason must leave out
    // PrzyczynaKorekty instead of writing an empty element.
    storeCorrection(QStringLiteral("KOR/K/1"), invoice.get(), 1,
                    {{QStringLiteral("Olej"), 1, 10}, {QStringLiteral("Filtr"), 1, 20, QStringLiteral("8")}},
                    QString(), ksef);
    writeValid(QStringLiteral("KOR/K/1"));
    EXPECT_FALSE(file.has(QStringLiteral("Fa/PrzyczynaKorekty")));
    // NrKSeF is only the marker 1; the number itself stands in the element checked next.
    EXPECT_EQ(file.value(QStringLiteral("Fa/DaneFaKorygowanej/NrKSeF")), QStringLiteral("1"));
    EXPECT_EQ(file.value(QStringLiteral("Fa/DaneFaKorygowanej/NrKSeFFaKorygowanej")), ksef);
    EXPECT_EQ(file.value(QStringLiteral("Fa/DaneFaKorygowanej/DataWystFaKorygowanej")),
              QStringLiteral("2026-03-15"));
    // Each corrected line: its state before, then after, numbered in the file's order.
    const QList<QDomElement> rows = file.elements(QStringLiteral("Fa/FaWiersz"));
    // Two lines with two states each give four rows, so the unchanged Filtr is written as a pair
    // too.
    ASSERT_EQ(rows.size(), 4);
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows.at(i).firstChildElement(QStringLiteral("NrWierszaFa")).text(),
                  QString::number(i + 1));
        // StanPrzed marks the state before, at indexes 0 and 2, and must be missing at 1 and 3.
        EXPECT_EQ(rows.at(i).firstChildElement(QStringLiteral("StanPrzed")).isNull(), i % 2 == 1)
            << i;
    }
    EXPECT_FALSE(file.has(QStringLiteral("Fa/Platnosc/Zaplacono")));
}

TEST_F(EInvoiceTest, AdvanceInForeignCurrencyKeepsTheRatesFourDecimals)
{
    // A first advance, with no previous one, of 200 towards an order of 1000 net. The rate has
    // four significant decimals, so rounding it to two would show as 4.25.
    storeAdvance(QStringLiteral("ZE/1"), QString(), 0, 200,
                 {{QStringLiteral("Naprawa"), 1, 1000, QStringLiteral("23"), QStringLiteral("gtu_05")}},
                 QStringLiteral("EUR"), 4.2512);
    writeValid(QStringLiteral("ZE/1"));
    EXPECT_EQ(file.value(QStringLiteral("Fa/KursWalutyZ")), QStringLiteral("4.2512"));
    // In an advance the ordered lines stand under Zamowienie, where the element is named GTUZ, and
    // the code is turned into upper case as in ordinary rows.
    EXPECT_EQ(file.value(QStringLiteral("Fa/Zamowienie/ZamowienieWiersz/GTUZ")),
              QStringLiteral("GTU_05"));
}

TEST_F(EInvoiceTest, WithoutADateOfSaleTheSaleIsOnTheIssueDate)
{
    EInvoiceSpec spec;
    spec.number = QStringLiteral("S/1");
    spec.lines = {{QStringLiteral("Usługa"), 1, 100}};
    // A null date, stored as no date of sale, so P_6 has to fall back to the issue date.
    spec.saleDate = QDate();
    storeInvoice(spec);
    writeValid(spec.number);
    EXPECT_EQ(file.value(QStringLiteral("Fa/P_6")), QStringLiteral("2026-03-15"));
}

// The correction's tax is converted at the corrected invoice's rate: the line before and the
// line after both name it, not the correction's own day's rate.
TEST_F(EInvoiceTest, CorrectionRowsInForeignCurrencyCarryTheCorrectedInvoicesRate)
{
    EInvoiceSpec spec;
    spec.number = QStringLiteral("E/1");
    spec.lines = {{QStringLiteral("Olej"), 2, 10}};
    spec.currency = QStringLiteral("EUR");
    spec.rate = 4.0;
    auto invoice = storeInvoice(spec);
    // The correction is stored at 4.5 and the invoice at 4.0, so the two rates cannot be confused:
    // a row showing 4.5000 would have taken the correction's own.
    storeCorrection(QStringLiteral("KOR/E/1"), invoice.get(), 1, {{QStringLiteral("Olej"), 1, 10}},
                    QStringLiteral("Zwrot"), QString(), QString(), 2, 4.5);
    writeValid(QStringLiteral("KOR/E/1"));
    const QList<QDomElement> rows = file.elements(QStringLiteral("Fa/FaWiersz"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).firstChildElement(QStringLiteral("StanPrzed")).text(), QStringLiteral("1"));
    EXPECT_EQ(rows.at(0).firstChildElement(QStringLiteral("KursWaluty")).text(),
              QStringLiteral("4.0000"));
    EXPECT_EQ(rows.at(1).firstChildElement(QStringLiteral("KursWaluty")).text(),
              QStringLiteral("4.0000"));
}

// A correction of a final advance invoice in a foreign currency keeps its amounts in the
// currency and converts its tax at the corrected invoice's rate, whatever rate its own day
// had: stored at a rate of 0, lowering the repair from 1000 to 900 EUR at 23 % is
// -100.00 / -23.00 / -123.00 EUR and P_14_1W -23 × 4 = -92.00 at the final invoice's 4,0.
TEST_F(EInvoiceTest, ACorrectionStoredAtARateOfZeroStillConvertsAtTheCorrectedInvoicesRate)
{
    const QList<EItem> lines{{QStringLiteral("Naprawa"), 1, 1000}};
    // The first advance pays 500. The second names it as its predecessor and closes the order, and
    // it is the document corrected below.
    storeAdvance(QStringLiteral("ZR/1"), QString(), 0, 500, lines, QStringLiteral("EUR"), 4.0);
    auto last = storeAdvance(QStringLiteral("ZR/2"), QStringLiteral("ZR/1"), 2, 0, lines,
                             QStringLiteral("EUR"), 4.0);
    // The last argument is a real rate of 0: storeCorrection ignores only negative rates and would
    // otherwise keep the 4.0 copied from the corrected document.
    storeCorrection(QStringLiteral("KZR/1"), last.get(), 2, {{QStringLiteral("Naprawa"), 1, 900}},
                    QStringLiteral("Rabat"), QString(), QString(), 2, 0.0);
    // The log must be empty at the end, so what storing the three documents may have logged is
    // dropped first.
    logger.errors.clear();
    writeValid(QStringLiteral("KZR/1"));
    EXPECT_EQ(file.value(QStringLiteral("Fa/P_13_1")), QStringLiteral("-100.00"));
    EXPECT_EQ(file.value(QStringLiteral("Fa/P_14_1")), QStringLiteral("-23.00"));
    EXPECT_EQ(file.value(QStringLiteral("Fa/P_14_1W")), QStringLiteral("-92.00"));
    EXPECT_EQ(file.value(QStringLiteral("Fa/P_15")), QStringLiteral("-123.00"));
    for (const QDomElement &row : file.elements(QStringLiteral("Fa/FaWiersz")))
        EXPECT_EQ(row.firstChildElement(QStringLiteral("KursWaluty")).text(),
                  QStringLiteral("4.0000"));
    EXPECT_TRUE(logger.errors.isEmpty()) << logger.errors.join(u'\n').toStdString();
}

TEST_F(EInvoiceTest, NumberNotInTheViewGivesTwoAndOneLogLine)
{
    std::unique_ptr<IEInvoiceDocument> writer = newEInvoice(QDateTime(), &logger, 0);
    writer->writeHeader();
    // The number contains an apostrophe, which would end a string literal if it were put into SQL
    // unescaped. The lookup must find nothing and report that once, with result 2.
    EXPECT_EQ(writer->generateContent(QStringLiteral("NIE/MA'1")), 2);
    EXPECT_EQ(logger.errors.size(), 1) << logger.errors.join(u'\n').toStdString();
    EXPECT_EQ(writer->getInvoiceKind(QStringLiteral("NIE/MA'1")), QString());
}

TEST_F(EInvoiceTest, KindOfAStoredDocument)
{
    EInvoiceSpec spec;
    spec.number = QStringLiteral("KD/1");
    spec.lines = {{QStringLiteral("Usługa"), 1, 100}};
    storeInvoice(spec);
    storeAdvance(QStringLiteral("KD/2"), QString(), 0, 100, {{QStringLiteral("Naprawa"), 1, 1000}});
    // The kind is asked for without writing a header or content first, so it depends on the stored
    // document alone: an ordinary sale is VAT and a first advance is ZAL.
    std::unique_ptr<IEInvoiceDocument> writer = newEInvoice(QDateTime(), &logger, 0);
    EXPECT_EQ(writer->getInvoiceKind(QStringLiteral("KD/1")), QStringLiteral("VAT"));
    EXPECT_EQ(writer->getInvoiceKind(QStringLiteral("KD/2")), QStringLiteral("ZAL"));
}

TEST_F(EInvoiceTest, FailureWhileWritingIsLoggedAndGivesTwo)
{
    EInvoiceSpec spec;
    spec.number = QStringLiteral("X/1");
    spec.lines = {{QStringLiteral("Usługa"), 1, 100}};
    storeInvoice(spec);
    // Cut only after the invoice is stored, so the failure comes from the lost connection and not
    // from an unknown number, which would also give 2.
    DataAccessI::disconnect(false);
    logger.errors.clear();
    std::unique_ptr<IEInvoiceDocument> writer = newEInvoice(QDateTime(), &logger, 0);
    writer->writeHeader();
    EXPECT_EQ(writer->generateContent(spec.number), 2);
    ASSERT_FALSE(logger.errors.isEmpty());
    // Only the last entry is compared, which leaves room for other lines logged before the writer
    // reports its own failure.
    EXPECT_TRUE(logger.errors.last().startsWith(QStringLiteral("EInvoice::generateContent ")))
        << logger.errors.join(u'\n').toStdString();
}

} // namespace
