/*
 * Checks the JPK_VAT(3) writer at two levels. The first test calls jpkVatSalesAmounts directly
 * with hand-made column sums; the others insert invoices into a test database, let JpkVat write a
 * file and read the XML back. There, addSale and addPurchase supply the rows and write() runs the
 * writer, so all rows must be in place before write() is called. The expected figures are worked
 * out by hand from the amounts inserted.
 */
#include "JpkDbFixture.h"

#include <JpkVat.h>
#include <Vendor.h>

namespace {

// The helpers below date sales 5 March and purchases 6 March 2026, so their rows fall inside this
// period; moving it means changing those dates too.
const QDateTime kFrom(QDate(2026, 3, 1), QTime(0, 0));
const QDateTime kTo(QDate(2026, 3, 31), QTime(0, 0));

// Doubles apostrophes, because the values are pasted into the SQL text and not bound: O'X/1 is
// sent as O''X/1 and stored as O'X/1.
QString quoted(const char *text)
{
    return QString::fromUtf8(text).replace(QLatin1Char('\''), QStringLiteral("''"));
}

} // namespace

// Each net once by what it is, in the boxes the JPK_VAT(3) structure names: exempt K_10;
// supplies outside the country K_11, of them services of art. 100 ust. 1 pkt 4 (to a buyer
// identified for VAT in another EU state) K_12; 0 % at home K_13; 7 % with 8 % in K_17/K_18,
// 22 % with 23 % in K_19/K_20; WDT K_21; export K_22; the supplier's domestic reverse charge
// K_31.
TEST(JpkVatAmounts, EachNetIsListedOnceByWhatItIs)
{
    JpkV7SalesColumns mixed;
    mixed.zero = 100;
    mixed.net23 = 50;
    mixed.vat23 = 11.5;
    mixed.notApplicable = 30;
    // A part of the 30 above, not an addition to it. The whole row is therefore 100 + 50 + 30 + 7
    // = 187, the figure the reverse-charge cases expect in one box.
    mixed.notApplicableEu = 10;
    mixed.exempt = 7;
    JpkV7SalesColumns others; // 7 % of 1000.00, 22 % of 500.00 and "oo" 300.00 in three rows
    const struct
    {
        const char *name;
        int typ;
        int rodzaj;
        // Set for the buyer of the whole row: it raises K_12 from the 10 known as EU services to
        // all 30 of K_11, and sends a reverse charge to K_11 and K_12 instead of K_31.
        bool euVatBuyer;
        JpkVatAmounts amounts;
        // Zero for the reverse-charge cases although the columns still hold 11.50 of VAT at 23 %,
        // since the buyer accounts for the tax.
        double outputTax;
    } cases[] = {
        {"domestic", 0, 0, false,
         {{10, 7}, {11, 30}, {12, 10}, {13, 100}, {19, 50}, {20, 11.5}}, 11.5},
        {"EU invoice to a company", 0, 8, true,
         {{10, 7}, {11, 30}, {12, 30}, {19, 50}, {20, 11.5}, {21, 100}}, 11.5},
        {"EU invoice to a private person", 0, 8, false,
         {{10, 7}, {11, 30}, {12, 10}, {19, 50}, {20, 11.5}, {21, 100}}, 11.5},
        {"export", 0, 12, false,
         {{10, 7}, {11, 30}, {12, 10}, {19, 50}, {20, 11.5}, {22, 100}}, 11.5},
        // reverse charge: every net of the row, a line typed at 23 % too
        {"domestic reverse charge", 7, 0, false, {{31, 187}}, 0},
        {"EU reverse-charge service", 7, 0, true, {{11, 187}, {12, 187}}, 0},
        {"reverse charge on an EU invoice", 7, 8, false, {{11, 187}, {12, 187}}, 0},
        {"reverse charge on an export", 7, 12, false, {{11, 187}}, 0},
    };
    for (const auto &c : cases) {
        // A fresh copy for each case, so that the buyer flag is the one thing that differs between
        // the column sums.
        JpkV7SalesColumns columns = mixed;
        columns.euVatBuyer = c.euVatBuyer;
        const JpkVatSalesRow row = jpkVatSalesAmounts(c.typ, c.rodzaj, columns);
        // The whole set of boxes is compared, so a surplus box fails as surely as a missing one.
        // The 100 at 0 % must move from K_13 to K_21 for kind 8 or to K_22 for kind 12, not appear
        // in two places.
        EXPECT_EQ(row.amounts, c.amounts) << c.name;
        EXPECT_DOUBLE_EQ(row.outputTax, c.outputTax) << c.name;
        EXPECT_FALSE(row.otherRateRefused) << c.name;
    }
    const struct
    {
        const char *name;
        // No rate is handed over, just sums, so the rate has to follow from the tax against netX
        // less netReverseCharge. For "22 % and oo" that is 800 - 300 = 500, and 110 / 500 gives 22
        // %; taken on the full 800 it would be 13.75 % and fit no box. The 3 % row fits none
        // either and is refused.
        double netX, vatX, netReverseCharge;
        JpkVatAmounts amounts;
        double outputTax;
        bool refused;
    } otherRates[] = {
        {"7 %", 1000, 70, 0, {{17, 1000}, {18, 70}}, 70, false},
        {"22 %", 500, 110, 0, {{19, 500}, {20, 110}}, 110, false},
        {"oo", 300, 0, 300, {{31, 300}}, 0, false},
        {"22 % and oo", 800, 110, 300, {{19, 500}, {20, 110}, {31, 300}}, 110, false},
        {"3 %", 100, 3, 0, {}, 0, true},
    };
    for (const auto &c : otherRates) {
        // The same object serves every case, so all three fields are set each time and nothing
        // carries over from the case before.
        others.netX = c.netX;
        others.vatX = c.vatX;
        others.netReverseCharge = c.netReverseCharge;
        const JpkVatSalesRow row = jpkVatSalesAmounts(0, 0, others);
        EXPECT_EQ(row.otherRateRefused, c.refused) << c.name;
        // For a refused row the flag is the result that counts; its amounts and tax are left
        // unchecked.
        if (!c.refused) {
            EXPECT_EQ(row.amounts, c.amounts) << c.name;
            EXPECT_DOUBLE_EQ(row.outputTax, c.outputTax) << c.name;
        }
    }
}

// Adds to the database fixture the steps the tests share: inserting one sale or purchase, and
// running the writer from header to saved file.
class JpkVatTest : public JpkDbTest
{
protected:
    // Runs the writer in file order: header, subject, content, then save. The checks are EXPECT
    // because the ASSERT macros return without a value and cannot be used in a function returning
    // QString. A test that expects generateContent to fail has to drive the writer itself.
    QString write(const QString &seller = QStringLiteral("V1"))
    {
        JpkVat writer(kFrom, kTo, QStringLiteral("0"), &logger);
        writer.writeHeader(QStringLiteral("1471"));
        Vendor vendor;
        EXPECT_TRUE(vendor.load(seller, true));
        EXPECT_TRUE(writer.writeSubject(vendor, QStringLiteral("biuro@warsztat.pl")));
        EXPECT_TRUE(writer.generateContent(seller)) << writer.failureText().toStdString();
        const QString path = folder.filePath(QStringLiteral("jpk_vat.xml"));
        writer.save(path);
        return path;
    }

    // Inserts an invoice with a single line, both with the same net, tax and gross. An ASSERT that
    // fails in here ends this helper but not the calling test.
    void addSale(const char *number, int rodzaj, int typ, const char *rate, double net,
                 const char *seller = "V1", const char *customer = "K1")
    {
        const double vat = QString::fromLatin1(rate).toDouble() * net / 100.0;
        // All values go into one arg() call, which replaces the placeholders in a single pass, so
        // a percent sign inside a value is not taken for another placeholder. QString::number
        // keeps six significant digits by default, so test amounts should not need more.
        ASSERT_TRUE(exec(QStringLiteral(
                             "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                             "ID_KONTRAHENTA2, DATA_WYST, DATA_SP, DATA_PL, NETTO, WARTOSCVAT, "
                             "BRUTTO, LICZOD, KURS, WALUTA, ZAPLACONA, WPLACONO, POZOSTALO, "
                             "RODZAJ, ITYP, SPLIT_PAYMENT, JPK_FLAG, TYP_ZWOLNIENIA, FORMA_PL, "
                             "TERMIN_PL, WPLACONO_KP) VALUES ('%1', '%2', '%3', '', '2026-03-05', "
                             "'2026-03-05', '2026-03-05', %4, %5, %6, 'netto', 1, 'PLN', 0, 0, "
                             "0, %7, %8, 0, 0, 0, 'przelew', '7 dni', 0)")
                             .arg(quoted(number), quoted(seller), quoted(customer), QString::number(net),
                                  QString::number(vat), QString::number(net + vat),
                                  QString::number(rodzaj), QString::number(typ)))
                        .isEmpty());
        // The quantity is 1, so the net fills both the line total and the unit price. The rate is
        // stored as the text given, which is how "np." and "oo" reach the writer.
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO WYST_POZYCJE (NR_FAKTURY, LP, NAZWA, ILOSC, "
                                        "VAT, JM, NETTO, NETTO_JEDN, KWOTAVAT, BRUTTO, CODE, "
                                        "BRUTTO_JEDN, PKWIU) VALUES ('%1', 1, 'x', 1, '%2', "
                                        "'szt', %3, %3, %4, %5, '', 0, '')")
                             .arg(quoted(number), QString::fromLatin1(rate),
                                  QString::number(net), QString::number(vat),
                                  QString::number(net + vat)))
                        .isEmpty());
    }

    // The document type is a string put into the SQL without quotes, so that a test can pass
    // "NULL" as well as a number. Seller and supplier are fixed to V1 and K1; a test needing
    // another supplier updates the row afterwards.
    void addPurchase(const char *number, const char *type, const char *order, const char *event,
                     double net, double vat)
    {
        const QString error = exec(
            QStringLiteral("INSERT INTO ZAKUPOWE (NR_FAKTURY, ZAMOWIENIE, ID_SPRZEDAWCY, "
                           "ID_KONTRAHENTA, ID_KONTRAHENTA2, DATA_WYST, DATA_SP, DATA_PL, NETTO, "
                           "WARTOSCVAT, BRUTTO, ZDARZENIE, RODZAJ, WALUTA, KURS, LICZOD) VALUES ('%1', "
                           "'%2', 'V1', 'K1', '', '2026-03-06', '2026-03-06', '2026-03-06', %3, "
                           "%4, %5, '%6', %7, 'PLN', 1, 'netto')")
                .arg(QString::fromUtf8(number), QString::fromUtf8(order), QString::number(net),
                     QString::number(vat), QString::number(net + vat), QString::fromUtf8(event),
                     QString::fromUtf8(type)));
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }
};

TEST_F(JpkVatTest, TheRegistersAreListedInOrderWithTheirControlSums)
{
    // Inserted out of the expected order on purpose of the sorting check. The tax is 23.00 + 4.00
    // + 0 + 0 + 2.30 = 29.30; the V2 invoice would add 229.77 if sellers were not kept apart.
    addSale("10/2026", 0, 0, "23", 100);
    addSale("9/2026", 0, 0, "8", 50);
    addSale("UE/1", 8, 0, "0", 200);
    addSale("OO/1", 0, 7, "0", 70);
    addSale("O'X/1", 0, 0, "23", 10);
    addSale("OTHER/1", 0, 0, "23", 999, "V2");
    // The two events naming fixed assets, in different wording and case, go to K_43 and the goods
    // purchase to the other boxes. Input tax is 230.00 + 2.30 + 0 = 232.30. The first purchase has
    // an order text, which is listed as its document number in place of Z/1.
    addPurchase("Z/1", "11", "FV 12/03", "Zakup środków trwałych", 1000, 230);
    addPurchase("Z/2", "11", "", "Zakup towarów", 10, 2.3);
    // A purchase without a document type, as a correction whose invoice is gone has.
    addPurchase("Z/3", "NULL", "", "ŚRODEK TRWAŁY", 0, 0);
    const QDomDocument xml = readXml(write());

    // By date, then by the length of the number, then by the number.
    EXPECT_EQ(texts(xml, QStringLiteral("DowodSprzedazy")),
              (QStringList{"OO/1", "UE/1", "O'X/1", "9/2026", "10/2026"}));
    EXPECT_EQ(texts(xml, QStringLiteral("LpSprzedazy")), (QStringList{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(texts(xml, QStringLiteral("LiczbaWierszySprzedazy")), QStringList{"5"});
    EXPECT_EQ(texts(xml, QStringLiteral("PodatekNalezny")), QStringList{"29.30"});
    // Index 1 is UE/1, the second row after sorting. It has K_21 and no other box: a supply of
    // goods at 0 % must show up neither in K_13 nor, as a service, in K_12.
    EXPECT_EQ(childNames(xml, QStringLiteral("SprzedazWiersz"), 1),
              (QStringList{"LpSprzedazy", "NrKontrahenta", "NazwaKontrahenta", "AdresKontrahenta",
                           "DowodSprzedazy", "DataWystawienia", "K_21"}));
    EXPECT_EQ(texts(xml, QStringLiteral("K_21")), QStringList{"200.00"});
    EXPECT_TRUE(texts(xml, QStringLiteral("K_12")).isEmpty());
    EXPECT_EQ(texts(xml, QStringLiteral("K_31")), QStringList{"70.00"});
    EXPECT_EQ(texts(xml, QStringLiteral("NrKontrahenta")).value(0), QStringLiteral("5260250274"));

    // Z/2 has an empty order text and so appears under its own number.
    EXPECT_EQ(texts(xml, QStringLiteral("DowodZakupu")), (QStringList{"FV 12/03", "Z/2", "Z/3"}));
    EXPECT_EQ(texts(xml, QStringLiteral("K_43")), (QStringList{"1000.00", "0.00"}));
    EXPECT_EQ(texts(xml, QStringLiteral("K_46")), QStringList{"2.30"});
    EXPECT_EQ(texts(xml, QStringLiteral("LiczbaWierszyZakupow")), QStringList{"3"});
    EXPECT_EQ(texts(xml, QStringLiteral("PodatekNaliczony")), QStringList{"232.30"});
    // The purchase whose type is no number is listed under its own number, and logged.
    EXPECT_TRUE(logger.errors.join('\n').contains(QStringLiteral("Z/3")));

    EXPECT_EQ(childNames(xml, QStringLiteral("Naglowek")),
              (QStringList{"KodFormularza", "WariantFormularza", "CelZlozenia",
                           "DataWytworzeniaJPK", "DataOd", "DataDo", "NazwaSystemu"}));
    EXPECT_EQ(texts(xml, QStringLiteral("Email")), QStringList{"biuro@warsztat.pl"});
    // The expected stamp is 10:00 local time on 15 March 2026 converted to UTC, so it follows the
    // time zone of the machine running the test.
    EXPECT_EQ(texts(xml, QStringLiteral("DataWytworzeniaJPK")).value(0),
              QDateTime(QDate(2026, 3, 15), QTime(10, 0)).toUTC().toString("yyyy-MM-ddTHH:mm:ssZ"));
}

TEST_F(JpkVatTest, AnEmptyPeriodHasNeitherRowsNorControls)
{
    // write() also expects generateContent to succeed, so a period without documents is a valid
    // file and not a failure. The control elements must be absent, not present with a count of 0.
    const QDomDocument xml = readXml(write());
    for (const char *name : {"SprzedazWiersz", "SprzedazCtrl", "ZakupWiersz", "ZakupCtrl"})
        EXPECT_TRUE(elements(xml, QString::fromLatin1(name)).isEmpty()) << name;
}

TEST_F(JpkVatTest, ASellerIdentWithAnApostropheIsReadAsAValue)
{
    // The apostrophe is doubled by hand in this literal, while addSale doubles it for the seller
    // it is given. The same ident then goes through both Vendor::load and generateContent, and one
    // listed row shows that the lookup matched.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE SPRZEDAWCY SET IDENT = 'O''Brien' WHERE IDENT = 'V1'"))
                    .isEmpty());
    addSale("1/2026", 0, 0, "23", 100, "O'Brien");
    const QDomDocument xml = readXml(write(QStringLiteral("O'Brien")));
    EXPECT_EQ(texts(xml, QStringLiteral("LiczbaWierszySprzedazy")), QStringList{"1"});
}

TEST_F(JpkVatTest, ACustomerThatIsGoneIsReportedOnceAndItsRowsAreWritten)
{
    addSale("1/2026", 0, 0, "23", 100, "V1", "GONE");
    addSale("2/2026", 0, 0, "23", 50, "V1", "GONE");
    addSale("3/2026", 0, 0, "8", 10, "V1", "LOST");
    const QDomDocument xml = readXml(write());
    // Three rows but two messages: GONE is used twice and reported once, LOST once. The missing
    // data is written as "brak", and generateContent still returns true, as write() checks.
    EXPECT_EQ(messages.texts(), (QStringList{"Nie znaleziono rekordu", "Nie znaleziono rekordu"}));
    EXPECT_EQ(texts(xml, QStringLiteral("LiczbaWierszySprzedazy")), QStringList{"3"});
    EXPECT_EQ(texts(xml, QStringLiteral("NrKontrahenta")), (QStringList{"brak", "brak", "brak"}));
}

// A month with a row of each kind, each figure by hand: "np." at home (K_11 100.00), to a
// German company with its VAT number (K_11 and K_12 200.00) and to a private person living
// in Germany (K_11 50.00, no K_12); 7 % of 1 000.00 (K_17 1 000.00, K_18 70.00); 22 % of
// 500.00 (K_19 500.00, K_20 110.00); an "oo" line (K_31 300.00); a domestic reverse-charge
// invoice (K_31 400.00); a reverse-charge service to the German company (K_11 and K_12
// 600.00, not K_31); 23 % of 10.00 to a customer whose NIP is stored with dashes (its number
// digits only). Output tax 70.00 + 110.00 + 2.30 = 182.30. No row in K_13.
TEST_F(JpkVatTest, EachKindOfSaleIsInTheBoxesTheStructureNames)
{
    // KDE carries its country prefix inside the number, KDEP has no number and is marked as a
    // person, and the last two hold separators that the file must not show. They differ in
    // outcome: the customer's number is written as digits alone, the supplier's keeps its PL
    // prefix.
    execAll({"INSERT INTO KONTRAHENCI (IDENT, NIP, FIRMA, ULICA, NR_DOMU, KOD, MIEJSCOWOSC, "
             "COUNTRY_CODE) VALUES ('KDE', 'DE123456789', 'Müller GmbH', 'Hauptstraße', '1', "
             "'10115', 'Berlin', 'DE')",
             "INSERT INTO KONTRAHENCI (IDENT, NIP, NAME, NAZWISKO, TYPE_OF_COMPANY, ULICA, "
             "NR_DOMU, KOD, MIEJSCOWOSC, COUNTRY_CODE) VALUES ('KDEP', '', 'Hans', 'Weber', 1, "
             "'Gartenweg', '4', '80331', 'München', 'DE')",
             "INSERT INTO KONTRAHENCI (IDENT, NIP, FIRMA, COUNTRY_CODE) VALUES ('KDASH', "
             "'774-000-14-54', 'Myślnik sp. z o.o.', 'PL')",
             "INSERT INTO KONTRAHENCI (IDENT, NIP, FIRMA, COUNTRY_CODE) VALUES ('SDASH', "
             "'PL 526-025-02-74', 'Dostawca', 'PL')"});
    addSale("NP/1", 0, 0, "np.", 100);
    addSale("NP/2", 0, 0, "np.", 200, "V1", "KDE");
    addSale("NP/3", 0, 0, "np.", 50, "V1", "KDEP");
    addSale("S7/1", 0, 0, "7", 1000);
    addSale("S22/1", 0, 0, "22", 500);
    // Two ways into K_31: here the line's rate says "oo" on an ordinary invoice, in the next one
    // the invoice type 7 decides and the line's rate is "0".
    addSale("OO/1", 0, 0, "oo", 300);
    addSale("OO/2", 0, 7, "0", 400);
    // Same type and rate as OO/2; the buyer alone moves the amount from K_31 to K_11 and K_12.
    addSale("UE/1", 0, 7, "0", 600, "V1", "KDE");
    addSale("FV/1", 0, 0, "23", 10, "V1", "KDASH");
    addPurchase("Z/1", "11", "", "Zakup towarów", 10, 2.3);
    // addPurchase always writes K1, so the supplier is switched afterwards. Without a WHERE this
    // changes every purchase, which is right while there is just one.
    ASSERT_EQ(exec(QStringLiteral("UPDATE ZAKUPOWE SET ID_KONTRAHENTA = 'SDASH'")), QString());
    const QDomDocument xml = readXml(write());

    // Turns each sales row into one line of text, the document number followed by its K_ boxes in
    // file order, so that a misplaced or surplus box shows up in the comparison.
    QStringList rows;
    for (const QDomElement &row : elements(xml, QStringLiteral("SprzedazWiersz"))) {
        QStringList boxes{childText(row, QStringLiteral("DowodSprzedazy"))};
        for (QDomElement child = row.firstChildElement(); !child.isNull();
             child = child.nextSiblingElement()) {
            // Drops the namespace prefix; a name without a colon stays whole.
            const QString name = child.tagName().section(QLatin1Char(':'), -1);
            if (name.startsWith(QStringLiteral("K_")))
                boxes << name + QLatin1Char('=') + child.text();
        }
        rows << boxes.join(u' ');
    }
    // Sorted by length before text, which is why S22/1 comes after UE/1.
    EXPECT_EQ(rows, (QStringList{"FV/1 K_19=10.00 K_20=2.30",
                                 "NP/1 K_11=100.00",
                                 "NP/2 K_11=200.00 K_12=200.00",
                                 "NP/3 K_11=50.00",
                                 "OO/1 K_31=300.00",
                                 "OO/2 K_31=400.00",
                                 "S7/1 K_17=1000.00 K_18=70.00",
                                 "UE/1 K_11=600.00 K_12=600.00",
                                 "S22/1 K_19=500.00 K_20=110.00"}))
        << rows.join('\n').toStdString();
    EXPECT_EQ(texts(xml, QStringLiteral("PodatekNalezny")), QStringList{"182.30"});
    // Index 0 is FV/1, the sale to KDASH, because it sorts first.
    EXPECT_EQ(texts(xml, QStringLiteral("NrKontrahenta")).value(0), QStringLiteral("7740001454"));
    EXPECT_EQ(texts(xml, QStringLiteral("NrDostawcy")), QStringList{"PL5260250274"});
}

// An amount at a rate no box takes is never left out silently: the file is refused naming
// the document.
TEST_F(JpkVatTest, ARateNoBoxTakesRefusesTheFileNamingTheDocument)
{
    addSale("S3/1", 0, 0, "3", 100);
    // The writer is driven directly because write() expects success. The tax is 3.00 on 100.00,
    // the same case as the "3 %" row of the amounts test, now followed up to the failure text the
    // user would need to find the invoice.
    JpkVat writer(kFrom, kTo, QStringLiteral("0"), &logger);
    writer.writeHeader(QStringLiteral("1471"));
    EXPECT_FALSE(writer.generateContent(QStringLiteral("V1")));
    EXPECT_TRUE(writer.failureText().contains(QStringLiteral("S3/1")))
        << writer.failureText().toStdString();
}
