#include "JpkDbFixture.h"

#include <JpkVat.h>
#include <Vendor.h>

namespace {

const QDateTime kFrom(QDate(2026, 3, 1), QTime(0, 0));
const QDateTime kTo(QDate(2026, 3, 31), QTime(0, 0));

QString quoted(const char *text)
{
    return QString::fromUtf8(text).replace(QLatin1Char('\''), QStringLiteral("''"));
}

QHash<QString, double> columns(std::initializer_list<std::pair<const char *, double>> values)
{
    QHash<QString, double> map;
    for (const auto &[name, value] : values)
        map.insert(QString::fromLatin1(name), value);
    return map;
}

} // namespace

TEST(JpkVatAmounts, EachNetIsListedOnceByWhatItIs)
{
    const auto mixed = columns({{"KWOTA_NETTO_STAWKA_0", 100}, {"KWOTA_NETTO_STAWKA_23", 50},
                                {"KWOTA_VAT_STAWKA_23", 11.5}, {"KWOTA_NETTO_NIEDOTYCZY", 30},
                                {"KWOTA_NETTO_ZWOLNIENIE", 7}});
    const struct
    {
        int typ;
        int rodzaj;
        JpkVatAmounts amounts; // the non-zero ones
        double outputTax;
    } cases[] = {
        // domestic
        {0, 0, {{10, 7}, {13, 130}, {19, 50}, {20, 11.5}}, 11.5},
        // EU invoice: 0 % supply in K_21, services outside the country in K_11 and K_12
        {0, 8, {{10, 7}, {11, 30}, {12, 30}, {19, 50}, {20, 11.5}, {21, 100}}, 11.5},
        // export
        {0, 12, {{10, 7}, {11, 30}, {19, 50}, {20, 11.5}, {22, 100}}, 11.5},
        // reverse charge, whatever the document type: every net, a line typed at 23 % too
        {7, 8, {{31, 187}}, 0},
        {7, 0, {{31, 187}}, 0},
    };
    for (const auto &c : cases) {
        const JpkVatSalesRow row = jpkVatSalesAmounts(c.typ, c.rodzaj, mixed);
        JpkVatAmounts nonZero;
        for (const auto &[k, v] : row.amounts) {
            if (v != 0)
                nonZero[k] = v;
        }
        EXPECT_EQ(nonZero, c.amounts) << c.typ << "/" << c.rodzaj;
        EXPECT_DOUBLE_EQ(row.outputTax, c.outputTax) << c.typ << "/" << c.rodzaj;
        // No K_12 above its K_11.
        EXPECT_LE(row.amounts.count(12) ? row.amounts.at(12) : 0,
                  row.amounts.count(11) ? row.amounts.at(11) : 0);
    }
}

class JpkVatTest : public JpkDbTest
{
protected:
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

    void addSale(const char *number, int rodzaj, int typ, const char *rate, double net,
                 const char *seller = "V1", const char *customer = "K1")
    {
        const double vat = QString::fromLatin1(rate).toDouble() * net / 100.0;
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
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO WYST_POZYCJE (NR_FAKTURY, LP, NAZWA, ILOSC, "
                                        "VAT, JM, NETTO, NETTO_JEDN, KWOTAVAT, BRUTTO, CODE, "
                                        "BRUTTO_JEDN, PKWIU) VALUES ('%1', 1, 'x', 1, '%2', "
                                        "'szt', %3, %3, %4, %5, '', 0, '')")
                             .arg(quoted(number), QString::fromLatin1(rate),
                                  QString::number(net), QString::number(vat),
                                  QString::number(net + vat)))
                        .isEmpty());
    }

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
    addSale("10/2026", 0, 0, "23", 100);
    addSale("9/2026", 0, 0, "8", 50);
    addSale("UE/1", 8, 0, "0", 200);
    addSale("OO/1", 0, 7, "0", 70);
    addSale("O'X/1", 0, 0, "23", 10);
    addSale("OTHER/1", 0, 0, "23", 999, "V2");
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
    EXPECT_EQ(childNames(xml, QStringLiteral("SprzedazWiersz"), 1),
              (QStringList{"LpSprzedazy", "NrKontrahenta", "NazwaKontrahenta", "AdresKontrahenta",
                           "DowodSprzedazy", "DataWystawienia", "K_21"}));
    EXPECT_EQ(texts(xml, QStringLiteral("K_21")), QStringList{"200.00"});
    EXPECT_TRUE(texts(xml, QStringLiteral("K_12")).isEmpty());
    EXPECT_EQ(texts(xml, QStringLiteral("K_31")), QStringList{"70.00"});
    EXPECT_EQ(texts(xml, QStringLiteral("NrKontrahenta")).value(0), QStringLiteral("5260250274"));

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
    EXPECT_EQ(texts(xml, QStringLiteral("DataWytworzeniaJPK")).value(0),
              QDateTime(QDate(2026, 3, 15), QTime(10, 0)).toUTC().toString("yyyy-MM-ddTHH:mm:ssZ"));
}

TEST_F(JpkVatTest, AnEmptyPeriodHasNeitherRowsNorControls)
{
    const QDomDocument xml = readXml(write());
    for (const char *name : {"SprzedazWiersz", "SprzedazCtrl", "ZakupWiersz", "ZakupCtrl"})
        EXPECT_TRUE(elements(xml, QString::fromLatin1(name)).isEmpty()) << name;
}

TEST_F(JpkVatTest, ASellerIdentWithAnApostropheIsReadAsAValue)
{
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
    EXPECT_EQ(messages.texts(), (QStringList{"Nie znaleziono rekordu", "Nie znaleziono rekordu"}));
    EXPECT_EQ(texts(xml, QStringLiteral("LiczbaWierszySprzedazy")), QStringList{"3"});
    EXPECT_EQ(texts(xml, QStringLiteral("NrKontrahenta")), (QStringList{"brak", "brak", "brak"}));
}
