#include "FamilyDocuments.h"
#include "JpkDbFixture.h"

#include <CorrectionChainRules.h>
#include <DocumentFactory.h>
#include <InvoiceRR.h>
#include <InvoiceRRCorrection.h>

#include <DeclarationClass.h>
#include <JpkFa4.h>
#include <JpkVat2.h>
#include <ReleaseDeleter.h>
#include <Vendor.h>
#include <XsdValidator.h>

#include <cmath>
#include <map>

// A quarter of purchases, April to June 2026, computed by hand from the VAT act (art. 17,
// 28b, 86 ust. 10 and 10b, 19a), the notes of the JPK_V7 schema and, for the ledger, the PIT
// act (art. 14 ust. 1m, 22 ust. 7d). Every amount is in PLN, every rate line's VAT its net
// times the rate.
//
// April
//   FV/1/04  sale, 10.04, 2000 at 23 %                        K_19 2000, K_20 460; col. 07
//   Z/1      invoice FA 101/04/2026 of 08.04 (delivered 08.04): 1000 at 23 % (230) and 500 at
//            8 % (40)                                          K_42 1500, K_43 270; col. 10
//   Z/2      invoice FA 150/04/2026 of 20.04: 800 at 23 %     K_42 800, K_43 184; col. 10
//   Z/3      invoice FA 160/04/2026 of 28.04 for a delivery of 03.05: 200 at 23 % (46): its tax
//            is deductible once delivered, so in May; the ledger books it at its date, April
// May
//   FV/1/05  sale, 05.05, 500 at 23 %                         K_19 500, K_20 115; col. 07
//   KOR 7/05/2026  correction of Z/2 of 12.05: 800 -> 700    K_42 -100, K_43 -23; col. 10 in May
//   RR/1/05  RR invoice to a farmer, 15.05, 5000 at 7 %      K_42 5000, K_43 350; col. 10
//   Z/4      invoice FA 77/06/2026 of 01.06 for a delivery of 29.05: 400 at 23 % (92): not
//            deductible before its invoice exists, so in June (ledger: June too)
// June
//   FV/1/06  sale, 03.06, 2000 at 23 %                        K_19 2000, K_20 460; col. 07
//   KOR/1/06 correction of FV/1/05 of 20.06: 500 -> 400      K_19 -100, K_20 -23; col. 07 in June
//   Z/5      import of services, INV-2026-0612 of 10.06 from a US firm: 3000 at 23 % (690)
//            sales row K_27 3000, K_28 690; purchase row K_42 3000, K_43 690; col. 13
//   Z/6      services of a German VAT taxpayer (art. 28b), RE 2026/118 of 12.06, performed
//            11.06: 1000 at 23 % (230)  sales row K_29 1000, K_30 230; K_42 1000, K_43 230; col. 13
//            (declared when performed, 11.06)
//   Z/7      intra-Community acquisition from the same German firm, RE 2026/120 of 16.06,
//            delivered 15.06: 2000 at 23 % (460)  K_23 2000, K_24 460; K_42 2000, K_43 460; col. 10
//   Z/8      domestic reverse charge, FA 200/06/2026 of 22.06: 600 at 23 % (138)
//            K_31 600, K_32 138; K_42 600, K_43 138; col. 10
//   Z/9      fixed asset, FA 210/06/2026 of 25.06: 12000 at 23 %   K_40 12000, K_41 2760
//   KRR/1    correction of RR/1/05 of 18.06: 5000 -> 4000 at 7 %  K_42 -1000, K_43 -70; col. 10
//
// Declarations (P_37 and P_38 sum the boxes, P_48 = P_41 + P_43; d = P_38 - P_48, P_51 = d
// when positive, else P_53 = P_62 = -d):
//   April: P_19 2000, P_20 460, P_37 2000, P_38 460; P_42 1500 + 800 = 2300, P_43 270 + 184 =
//          454; P_48 454; d = 6 -> P_51 6
//   May:   P_19 500, P_20 115, P_37 500, P_38 115; P_42 200 - 100 + 5000 = 5100, P_43 46 - 23
//          + 350 = 373; P_48 373; d = -258 -> P_53 = P_62 = 258
//   June:  P_19 2000 - 100 = 1900, P_20 460 - 23 = 437; P_23 2000, P_24 460; P_27 3000, P_28
//          690; P_29 1000, P_30 230; P_31 600, P_32 138;
//          P_37 = 1900 + 2000 + 3000 + 1000 + 600 = 8500; P_38 = 437 + 460 + 690 + 230 + 138 =
//          1955; P_40 12000, P_41 2760; P_42 = 400 + 3000 + 1000 + 2000 + 600 - 1000 = 6000,
//          P_43 = 92 + 690 + 230 + 460 + 138 - 70 = 1540; P_48 = 2760 + 1540 = 4300;
//          d = 1955 - 4300 = -2345 -> P_53 = P_62 = 2345
//   Quarter (VAT-7K for June): P_19 2000 + 500 + 1900 = 4400, P_20 460 + 115 + 437 = 1012; the
//          June self-assessed boxes; P_37 = 4400 + 2000 + 3000 + 1000 + 600 = 11000; P_38 =
//          1012 + 460 + 690 + 230 + 138 = 2530; P_40 12000, P_41 2760; P_42 2300 + 5100 + 6000
//          = 13400, P_43 454 + 373 + 1540 = 2367; P_48 = 2760 + 2367 = 5127; d = -2597 ->
//          P_53 = P_62 = 2597
// Control sums: PodatekNalezny April 460.00, May 115.00, June 460 - 23 + 690 + 230 + 460 + 138
// = 1955.00; PodatekNaliczony April 454.00, May 373.00, June 2760 + 1540 = 4300.00.
// Ledger (net by month and column):
//   April col. 07 2000; col. 10 1500 + 800 + 200 = 2500
//   May   col. 07 500;  col. 10 -100 + 5000 = 4900
//   June  col. 07 2000 - 100 = 1900; col. 10 400 + 2000 + 600 - 1000 = 2000; col. 13 3000 +
//         1000 = 4000

namespace {

using KMap = std::map<int, double>;
using PMap = std::map<QString, int>;
using DocumentPtr = std::unique_ptr<TestInvoice, ReleaseDeleter>;
using PurchasePtr = std::unique_ptr<TestPurchase, ReleaseDeleter>;

const char *const kV7M3 = "jpk_v7m_3/Schemat_JPK_V7M(3)_v1-0E.xsd";
const char *const kV7K3 = "jpk_v7k_3/Schemat_JPK_V7K(3)_v1-0E.xsd";

struct Line
{
    double net;
    const char *rate;
};

struct Month
{
    const char *name;
    QDate from;
    std::map<QString, KMap> sales;     // by DowodSprzedazy
    std::map<QString, KMap> purchases; // by DowodZakupu
    PMap boxes;
    const char *outputTax;
    const char *inputTax;
};

// The boxes every declaration writes, with the register's boxes added.
PMap declarationBoxes(PMap registerBoxes)
{
    PMap boxes{{"P_39", 0}, {"P_46", 0}, {"P_49", 0}, {"P_50", 0},
               {"P_51", 0}, {"P_68", 0}, {"P_69", 0}};
    for (const auto &[name, value] : registerBoxes)
        boxes[name] = value;
    return boxes;
}

const PMap kJuneSelfAssessed{{"P_23", 2000}, {"P_24", 460}, {"P_27", 3000}, {"P_28", 690},
                             {"P_29", 1000}, {"P_30", 230}, {"P_31", 600},  {"P_32", 138}};

PMap with(PMap boxes, const PMap &more)
{
    for (const auto &[name, value] : more)
        boxes[name] = value;
    return boxes;
}

} // namespace

class JpkPurchaseQuarterTest : public JpkDbTest
{
protected:
    void SetUp() override
    {
        JpkDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        execAll({"INSERT INTO KONTRAHENCI (IDENT, NIP, FIRMA, MIEJSCOWOSC, COUNTRY_CODE) VALUES "
                 "('KUS', '98-7654321', 'Cloud Tools Inc.', 'Austin', 'US')",
                 "INSERT INTO KONTRAHENCI (IDENT, NIP, FIRMA, MIEJSCOWOSC, COUNTRY_CODE) VALUES "
                 "('KDE', 'DE123456789', 'Teile Müller GmbH', 'Berlin', 'DE')",
                 "UPDATE KONTRAHENCI SET NIP = '526-025-02-74' WHERE IDENT = 'K1'",
                 "UPDATE KONTRAHENCI SET NAME = 'Jan', NAZWISKO = 'Rolnik' WHERE IDENT = 'K2'"});
        addQuarter();
    }

    void addSale(const QString &number, const QDate &date, double net)
    {
        DocumentPtr invoice(makeInvoice(number, 0, {{"", "Naprawa", 1, net, "23"}}));
        DocumentHeader &header = invoice->getHeader();
        header.setIssueDate(date);
        header.setSaleDate(date);
        header.setEconomicEvent(QStringLiteral("Sprzedaż wyrobów, usług i towarów"));
        header.setLedgerColumn(QStringLiteral("07"));
        ASSERT_TRUE(invoice->save(false)) << messages.texts().join('\n').toStdString();
    }

    void addPurchase(const QString &number, int type, const char *supplier, const QDate &issued,
                     const QDate &delivered, const char *supplierNumber, const char *event,
                     const char *column, std::initializer_list<Line> lines)
    {
        DocumentItems *items = newDocumentItems();
        items->getDocumentTypes().type = type;
        items->setDefaultVatRate(QStringLiteral("23"));
        for (const Line &line : lines) {
            IItem *item = items->newItem();
            item->setName(QStringLiteral("Pozycja"));
            item->setUnit(QStringLiteral("szt."));
            item->setQuantity(1);
            item->setNetUnitPrice(line.net);
            item->setVatRate(QString::fromLatin1(line.rate));
            items->add(item);
        }
        items->renumber(true);
        items->computeVatRates();
        DocumentHeader header(false);
        header.setIssueDate(issued);
        header.setSaleDate(delivered);
        header.setOrderReference(QString::fromUtf8(supplierNumber));
        header.setEconomicEvent(QString::fromUtf8(event));
        header.setLedgerColumn(QString::fromLatin1(column));
        PurchasePtr document(new TestPurchase(false, number, items, QStringLiteral("V1"),
                                              QString::fromLatin1(supplier), header));
        items->release();
        ASSERT_TRUE(document->save(false)) << messages.texts().join('\n').toStdString();
    }

    // A sales correction: its header holds the change, its lines the state after it.
    void addSalesCorrection(const QString &number, const QString &corrected, const QDate &date,
                            double change, double after)
    {
        const double vat = std::round(change * 23) / 100.0;
        const double afterVat = std::round(after * 23) / 100.0;
        QString error = exec(
            QStringLiteral("INSERT INTO FAKTURY_KORYG (NR_F_KORYG, NR_FAKTURY, ID_SPRZEDAWCY, "
                           "ID_KONTRAHENTA, ID_KONTRAHENTA2, DATA_WYST, DATA_SP, DATA_PL, NETTO, "
                           "WARTOSCVAT, BRUTTO, LICZOD, KURS, WALUTA, RODZAJ_KOR, PRZYCZ_KOR, "
                           "FORMA_PL, TYP_ZWOLNIENIA, SUB_TYPE_OF_CORRECTION) VALUES ('%1', '%2', "
                           "'V1', 'K1', '', '%3', '%3', '%3', %4, %5, %6, 'netto', 1, 'PLN', 'F', "
                           "'rabat', 'przelew', 0, 0)")
                .arg(number, corrected, date.toString(Qt::ISODate), QString::number(change),
                     QString::number(vat), QString::number(change + vat)));
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        error = exec(QStringLiteral("INSERT INTO WYST_POZYCJE_KORYG (NR_F_KORYG, LP, NAZWA, ILOSC, "
                                    "VAT, JM, NETTO, NETTO_JEDN, KWOTAVAT, BRUTTO, CODE, "
                                    "BRUTTO_JEDN, PKWIU) VALUES ('%1', 1, 'Naprawa', 1, '23', "
                                    "'szt', %2, %2, %3, %4, '', 0, '')")
                         .arg(number, QString::number(after), QString::number(afterVat),
                              QString::number(after + afterVat)));
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }

    // A correction of a purchase or RR invoice: its header holds the change, its lines the
    // state after it.
    void addPurchaseCorrection(const QString &number, const QString &corrected,
                               const char *supplierNumber, const QDate &date, int rate,
                               double change, double after, const char *currency = "PLN",
                               double exchangeRate = 1)
    {
        const double vat = std::round(change * rate) / 100.0;
        const double afterVat = std::round(after * rate) / 100.0;
        QString error = exec(
            QStringLiteral("INSERT INTO FAKTURY_KORYG_RR (NR_F_KORYG, NR_FAKTURY, ZAMOWIENIE, "
                           "DATA_WYST, DATA_SP, DATA_PL, NETTO, WARTOSCVAT, BRUTTO, KURS, LICZOD, "
                           "WALUTA) VALUES ('%1', '%2', '%3', '%4', '%4', '%4', %5, %6, %7, %8, "
                           "'netto', '%9')")
                .arg(number, corrected, QString::fromUtf8(supplierNumber),
                     date.toString(Qt::ISODate), QString::number(change), QString::number(vat),
                     QString::number(change + vat), QString::number(exchangeRate),
                     QString::fromLatin1(currency)));
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        error = exec(QStringLiteral("INSERT INTO WYST_POZYCJE_KORYG_RR (NR_F_KORYG, LP, NAZWA, "
                                    "ILOSC, VAT, JM, NETTO, NETTO_JEDN, KWOTAVAT, BRUTTO) VALUES "
                                    "('%1', 1, 'Pozycja', 1, '%2', 'szt', %3, %3, %4, %5)")
                         .arg(number, QString::number(rate), QString::number(after),
                              QString::number(afterVat), QString::number(after + afterVat)));
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }

    void addQuarter()
    {
        const char *materials = "Zakup materiałów";
        addSale(QStringLiteral("FV/1/04"), QDate(2026, 4, 10), 2000);
        addPurchase(QStringLiteral("Z/1"), 11, "K1", QDate(2026, 4, 8), QDate(2026, 4, 8),
                    "FA 101/04/2026", materials, "10", {{1000, "23"}, {500, "8"}});
        addPurchase(QStringLiteral("Z/2"), 11, "K1", QDate(2026, 4, 20), QDate(2026, 4, 20),
                    "FA 150/04/2026", materials, "10", {{800, "23"}});
        addPurchase(QStringLiteral("Z/3"), 11, "K1", QDate(2026, 4, 28), QDate(2026, 5, 3),
                    "FA 160/04/2026", materials, "10", {{200, "23"}});

        addSale(QStringLiteral("FV/1/05"), QDate(2026, 5, 5), 500);
        addPurchaseCorrection(QStringLiteral("KZ/1"), QStringLiteral("Z/2"), "KOR 7/05/2026",
                              QDate(2026, 5, 12), 23, -100, 700);
        addPurchase(QStringLiteral("RR/1/05"), 32, "K2", QDate(2026, 5, 15), QDate(2026, 5, 15), "",
                    "Kupno wyrobów, usług i towarów", "10", {{5000, "7"}});
        addPurchase(QStringLiteral("Z/4"), 11, "K1", QDate(2026, 6, 1), QDate(2026, 5, 29),
                    "FA 77/06/2026", materials, "10", {{400, "23"}});

        addSale(QStringLiteral("FV/1/06"), QDate(2026, 6, 3), 2000);
        addSalesCorrection(QStringLiteral("KOR/1/06"), QStringLiteral("FV/1/05"),
                           QDate(2026, 6, 20), -100, 400);
        addPurchase(QStringLiteral("Z/5"), 11, "KUS", QDate(2026, 6, 10), QDate(2026, 6, 10),
                    "INV-2026-0612", "Import usług", "13", {{3000, "23"}});
        addPurchase(QStringLiteral("Z/6"), 11, "KDE", QDate(2026, 6, 12), QDate(2026, 6, 11),
                    "RE 2026/118", "Import usług", "13", {{1000, "23"}});
        addPurchase(QStringLiteral("Z/7"), 11, "KDE", QDate(2026, 6, 16), QDate(2026, 6, 15),
                    "RE 2026/120", "Wewnątrzwspólnotowe nabycie towarów", "10", {{2000, "23"}});
        addPurchase(QStringLiteral("Z/8"), 11, "K1", QDate(2026, 6, 22), QDate(2026, 6, 22),
                    "FA 200/06/2026", "Zakup stali - odwrotne obciążenie", "10", {{600, "23"}});
        addPurchase(QStringLiteral("Z/9"), 11, "K1", QDate(2026, 6, 25), QDate(2026, 6, 25),
                    "FA 210/06/2026", "Zakup środków trwałych", "", {{12000, "23"}});
        addPurchaseCorrection(QStringLiteral("KRR/1"), QStringLiteral("RR/1/05"), "",
                              QDate(2026, 6, 18), 7, -1000, 4000);
    }

    static std::vector<Month> months()
    {
        return {
            {"April",
             QDate(2026, 4, 1),
             {{"FV/1/04", {{19, 2000}, {20, 460}}}},
             {{"FA 101/04/2026", {{42, 1500}, {43, 270}}},
              {"FA 150/04/2026", {{42, 800}, {43, 184}}}},
             declarationBoxes({{"P_19", 2000},
                               {"P_20", 460},
                               {"P_37", 2000},
                               {"P_38", 460},
                               {"P_42", 2300},
                               {"P_43", 454},
                               {"P_48", 454},
                               {"P_51", 6}}),
             "460.00",
             "454.00"},
            {"May",
             QDate(2026, 5, 1),
             {{"FV/1/05", {{19, 500}, {20, 115}}}},
             {{"FA 160/04/2026", {{42, 200}, {43, 46}}},
              {"KOR 7/05/2026", {{42, -100}, {43, -23}}},
              {"RR/1/05", {{42, 5000}, {43, 350}}}},
             declarationBoxes({{"P_19", 500},
                               {"P_20", 115},
                               {"P_37", 500},
                               {"P_38", 115},
                               {"P_42", 5100},
                               {"P_43", 373},
                               {"P_48", 373},
                               {"P_53", 258},
                               {"P_62", 258}}),
             "115.00",
             "373.00"},
            {"June",
             QDate(2026, 6, 1),
             {{"FV/1/06", {{19, 2000}, {20, 460}}},
              {"KOR/1/06", {{19, -100}, {20, -23}}},
              {"INV-2026-0612", {{27, 3000}, {28, 690}}},
              {"RE 2026/118", {{29, 1000}, {30, 230}}},
              {"RE 2026/120", {{23, 2000}, {24, 460}}},
              {"FA 200/06/2026", {{31, 600}, {32, 138}}}},
             {{"FA 77/06/2026", {{42, 400}, {43, 92}}},
              {"INV-2026-0612", {{42, 3000}, {43, 690}}},
              {"RE 2026/118", {{42, 1000}, {43, 230}}},
              {"RE 2026/120", {{42, 2000}, {43, 460}}},
              {"FA 200/06/2026", {{42, 600}, {43, 138}}},
              {"FA 210/06/2026", {{40, 12000}, {41, 2760}}},
              {"KRR/1", {{42, -1000}, {43, -70}}}},
             declarationBoxes(with({{"P_19", 1900},
                                    {"P_20", 437},
                                    {"P_37", 8500},
                                    {"P_38", 1955},
                                    {"P_40", 12000},
                                    {"P_41", 2760},
                                    {"P_42", 6000},
                                    {"P_43", 1540},
                                    {"P_48", 4300},
                                    {"P_53", 2345},
                                    {"P_62", 2345}},
                                   kJuneSelfAssessed)),
             "1955.00",
             "4300.00"},
        };
    }

    QString writeFile(JpkVat2 &writer, bool declaration, const QString &name)
    {
        writer.writeHeader(QStringLiteral("1471"));
        Vendor vendor;
        EXPECT_TRUE(vendor.load(QStringLiteral("V1"), true));
        EXPECT_TRUE(writer.writeSubject(vendor, QStringLiteral("biuro@warsztat.pl")));
        if (declaration) {
            DeclarationClass d;
            EXPECT_TRUE(writer.fillDeclaration(QStringLiteral("V1"), d))
                << writer.failureText().toStdString();
            EXPECT_TRUE(writer.writeDeclaration(d)) << writer.failureText().toStdString();
        }
        EXPECT_TRUE(writer.generateContent(QStringLiteral("V1")))
            << writer.failureText().toStdString();
        const QString path = folder.filePath(name);
        writer.save(path);
        return path;
    }

    static void expectValid(const char *schema, const QString &path)
    {
        XsdValidator validator(QString::fromLatin1(schema));
        ASSERT_TRUE(validator.isLoaded()) << validator.errorText().toStdString();
        EXPECT_TRUE(validator.validateFile(path)) << validator.errorText().toStdString();
    }

    static QString localName(const QDomElement &element)
    {
        return element.tagName().section(QLatin1Char(':'), -1);
    }

    // The K_ elements of each row by the row's document number.
    static std::map<QString, KMap> registerRows(const QDomDocument &xml, const char *row,
                                                const char *number)
    {
        std::map<QString, KMap> rows;
        for (const QDomElement &element : elements(xml, QString::fromLatin1(row))) {
            KMap k;
            for (QDomElement child = element.firstChildElement(); !child.isNull();
                 child = child.nextSiblingElement()) {
                const QString name = localName(child);
                if (name.startsWith(QLatin1String("K_")))
                    k[name.mid(2).toInt()] = child.text().toDouble();
            }
            const QString key = childText(element, QString::fromLatin1(number));
            EXPECT_EQ(rows.count(key), 0u) << key.toStdString();
            rows[key] = k;
        }
        return rows;
    }

    static PMap writtenBoxes(const QDomDocument &xml)
    {
        PMap boxes;
        const QDomElement boxesElement
            = elements(xml, QStringLiteral("PozycjeSzczegolowe")).value(0);
        for (QDomElement child = boxesElement.firstChildElement(); !child.isNull();
             child = child.nextSiblingElement())
            boxes[localName(child)] = child.text().toInt();
        return boxes;
    }

    static QDomElement rowOf(const QDomDocument &xml, const char *row, const char *numberElement,
                             const char *number)
    {
        for (const QDomElement &element : elements(xml, QString::fromLatin1(row))) {
            if (childText(element, QString::fromLatin1(numberElement)) == QString::fromUtf8(number))
                return element;
        }
        return QDomElement();
    }
};

TEST_F(JpkPurchaseQuarterTest, EveryMonthlyFileHoldsTheHandComputedRowsAndBoxes)
{
    for (const Month &month : months()) {
        SCOPED_TRACE(month.name);
        const QDateTime from(month.from, QTime(0, 0));
        const QDateTime to(month.from.addMonths(1).addDays(-1), QTime(23, 59, 59, 999));
        JpkVat2M26 writer(from, to, &logger, QStringLiteral("1"), true, true, true, false);
        const QString path = writeFile(writer, true, QString::fromLatin1(month.name) + ".xml");
        expectValid(kV7M3, path);
        const QDomDocument xml = readXml(path);
        EXPECT_EQ(registerRows(xml, "SprzedazWiersz", "DowodSprzedazy"), month.sales);
        EXPECT_EQ(registerRows(xml, "ZakupWiersz", "DowodZakupu"), month.purchases);
        EXPECT_EQ(writtenBoxes(xml), month.boxes);
        EXPECT_EQ(texts(xml, QStringLiteral("PodatekNalezny")),
                  QStringList{QString::fromLatin1(month.outputTax)});
        EXPECT_EQ(texts(xml, QStringLiteral("PodatekNaliczony")),
                  QStringList{QString::fromLatin1(month.inputTax)});
    }
}

TEST_F(JpkPurchaseQuarterTest, SelfAssessedRowsAndLateInvoicesSayWhoAndWhen)
{
    const QDateTime from(QDate(2026, 6, 1), QTime(0, 0));
    const QDateTime to(QDate(2026, 6, 30), QTime(23, 59, 59, 999));
    JpkVat2M26 writer(from, to, &logger, QStringLiteral("1"), true, true, true, false);
    const QString path = writeFile(writer, true, QStringLiteral("june.xml"));
    expectValid(kV7M3, path);
    const QDomDocument xml = readXml(path);

    // The sales rows stand by date among the sales documents: the import of services of
    // 10.06, the art. 28b services performed 11.06, the acquisition at its invoice's 16.06,
    // the correction of 20.06, the reverse charge of 22.06.
    EXPECT_EQ(texts(xml, QStringLiteral("DowodSprzedazy")),
              (QStringList{"FV/1/06", "INV-2026-0612", "RE 2026/118", "RE 2026/120", "KOR/1/06",
                           "FA 200/06/2026"}));
    // A self-assessed row names the supplier, the invoice's date and, when it differs, the
    // date of the delivery; an invoice from abroad is never in KSeF (BFK), a domestic one
    // without its KSeF number is OFF, in both registers alike.
    const struct
    {
        const char *number;
        const char *nip;
        const char *name;
        const char *issued;
        const char *delivered;
        const char *mark;
    } sales[] = {
        {"INV-2026-0612", "987654321", "Cloud Tools Inc.", "2026-06-10", "<missing>", "BFK"},
        {"RE 2026/118", "DE123456789", "Teile Müller GmbH", "2026-06-12", "2026-06-11", "BFK"},
        {"RE 2026/120", "DE123456789", "Teile Müller GmbH", "2026-06-16", "2026-06-15", "BFK"},
        {"FA 200/06/2026", "5260250274", "Transport Nowak", "2026-06-22", "<missing>", "OFF"},
    };
    for (const auto &c : sales) {
        SCOPED_TRACE(c.number);
        const QDomElement row = rowOf(xml, "SprzedazWiersz", "DowodSprzedazy", c.number);
        ASSERT_FALSE(row.isNull());
        EXPECT_EQ(childText(row, QStringLiteral("NrKontrahenta")), QString::fromUtf8(c.nip));
        EXPECT_EQ(childText(row, QStringLiteral("NazwaKontrahenta")), QString::fromUtf8(c.name));
        EXPECT_EQ(childText(row, QStringLiteral("DataWystawienia")), QString::fromUtf8(c.issued));
        EXPECT_EQ(childText(row, QStringLiteral("DataSprzedazy")), QString::fromUtf8(c.delivered));
        EXPECT_EQ(childText(row, QString::fromLatin1(c.mark)), QStringLiteral("1"));
        const QDomElement purchase = rowOf(xml, "ZakupWiersz", "DowodZakupu", c.number);
        ASSERT_FALSE(purchase.isNull());
        EXPECT_EQ(childText(purchase, QString::fromLatin1(c.mark)), QStringLiteral("1"));
    }
    // The late invoice: DataZakupu is its issue date, as the schema's note says; the date it
    // was received is not recorded, so there is no DataWplywu.
    const QDomElement late = rowOf(xml, "ZakupWiersz", "DowodZakupu", "FA 77/06/2026");
    EXPECT_EQ(childText(late, QStringLiteral("DataZakupu")), QStringLiteral("2026-06-01"));
    EXPECT_TRUE(texts(xml, QStringLiteral("DataWplywu")).isEmpty());
    EXPECT_EQ(texts(xml, QStringLiteral("LiczbaWierszySprzedazy")), QStringList{"6"});
    EXPECT_EQ(texts(xml, QStringLiteral("LiczbaWierszyZakupow")), QStringList{"7"});
}

TEST_F(JpkPurchaseQuarterTest, TheQuarterlyFilesHoldEachMonthAndTheQuarterDeclaration)
{
    const std::vector<Month> all = months();
    for (const Month &month : all) {
        SCOPED_TRACE(month.name);
        const bool last = month.from.month() == 6;
        const QDateTime from(month.from, QTime(0, 0));
        const QDateTime to(month.from.addMonths(1).addDays(-1), QTime(23, 59, 59, 999));
        JpkVat2K26 writer(from, to, &logger, QStringLiteral("1"), last, true, true, false);
        const QString path
            = writeFile(writer, last, QStringLiteral("k_%1.xml").arg(QLatin1String(month.name)));
        expectValid(kV7K3, path);
        const QDomDocument xml = readXml(path);
        EXPECT_EQ(registerRows(xml, "SprzedazWiersz", "DowodSprzedazy"), month.sales);
        EXPECT_EQ(registerRows(xml, "ZakupWiersz", "DowodZakupu"), month.purchases);
        if (!last) {
            EXPECT_TRUE(elements(xml, QStringLiteral("Deklaracja")).isEmpty());
            continue;
        }
        EXPECT_EQ(texts(xml, QStringLiteral("Kwartal")), QStringList{"2"});
        EXPECT_EQ(writtenBoxes(xml), declarationBoxes(with({{"P_19", 4400},
                                                            {"P_20", 1012},
                                                            {"P_37", 11000},
                                                            {"P_38", 2530},
                                                            {"P_40", 12000},
                                                            {"P_41", 2760},
                                                            {"P_42", 13400},
                                                            {"P_43", 2367},
                                                            {"P_48", 5127},
                                                            {"P_53", 2597},
                                                            {"P_62", 2597}},
                                                           kJuneSelfAssessed)));
    }
}

// A purchase documented by an RR invoice, and its correction, is marked so (the schema's
// DokumentZakupu VAT_RR); no other purchase carries a mark.
TEST_F(JpkPurchaseQuarterTest, PurchasesFromAFarmerAreMarkedAsDocumentedByAnRrInvoice)
{
    for (const QDate &month : {QDate(2026, 5, 1), QDate(2026, 6, 1)}) {
        SCOPED_TRACE(month.month());
        const QDateTime from(month, QTime(0, 0));
        const QDateTime to(month.addMonths(1).addDays(-1), QTime(23, 59, 59, 999));
        JpkVat2M26 writer(from, to, &logger, QStringLiteral("1"), false, true, true, false);
        const QString path
            = writeFile(writer, false, QStringLiteral("rr_%1.xml").arg(month.month()));
        expectValid(kV7M3, path);
        const QDomDocument xml = readXml(path);
        for (const QDomElement &row : elements(xml, QStringLiteral("ZakupWiersz"))) {
            const QString number = childText(row, QStringLiteral("DowodZakupu"));
            const bool rr = number == QLatin1String("RR/1/05") || number == QLatin1String("KRR/1");
            EXPECT_EQ(childText(row, QStringLiteral("DokumentZakupu")),
                      rr ? QStringLiteral("VAT_RR") : QStringLiteral("<missing>"))
                << number.toStdString();
        }
    }
}

TEST_F(JpkPurchaseQuarterTest, TheLedgerBooksEachCorrectionInItsOwnMonth)
{
    // Net by month and column, as the ledger view gives it for the issuer.
    std::map<std::pair<int, QString>, double> columns;
    for (const QVariantList &row :
         rows(QStringLiteral("SELECT EXTRACT(MONTH FROM DATA_WYSTAWIENIA), TRIM(KOL), "
                             "SUM(KWOTA_NETTO) FROM V_PKPIR WHERE IDENT_SPRZEDAWCY = 'V1' "
                             "GROUP BY 1, 2"))) {
        columns[{row.at(0).toInt(), row.at(1).toString()}] = row.at(2).toDouble();
    }
    const std::map<std::pair<int, QString>, double> expected{
        {{4, "07"}, 2000}, {{4, "10"}, 2500}, {{5, "07"}, 500},  {{5, "10"}, 4900},
        {{6, "07"}, 1900}, {{6, "10"}, 2000}, {{6, "13"}, 4000}, {{6, ""}, 12000},
    };
    EXPECT_EQ(columns, expected);

    // Each correction at its own date, with the counterparty, event and column of the
    // document it corrects.
    const struct
    {
        const char *number;
        const char *date;
        const char *counterparty;
        const char *column;
        double net;
    } corrections[] = {
        {"KOR 7/05/2026", "2026-05-12", "K1", "10", -100},
        {"KOR/1/06", "2026-06-20", "K1", "07", -100},
        {"KRR/1", "2026-06-18", "K2", "10", -1000},
    };
    for (const auto &c : corrections) {
        SCOPED_TRACE(c.number);
        const QList<QVariantList> found = rows(
            QStringLiteral("SELECT DATA_WYSTAWIENIA, IDENT_KONTRAHENTA, TRIM(KOL), KWOTA_NETTO "
                           "FROM V_PKPIR WHERE NR_FAKTURY = ?"),
            {QString::fromUtf8(c.number)});
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(found.at(0).at(0).toDate(),
                  QDate::fromString(QLatin1String(c.date), Qt::ISODate));
        EXPECT_EQ(found.at(0).at(1).toString(), QLatin1String(c.counterparty));
        EXPECT_EQ(found.at(0).at(2).toString(), QLatin1String(c.column));
        EXPECT_DOUBLE_EQ(found.at(0).at(3).toDouble(), c.net);
    }
}

// The older RR invoices, kept with the sales invoices (type 5, and type 9 with the fund
// deduction), are purchases from a farmer: neither they nor their corrections are sales rows
// or JPK_FA invoices. By hand, December 2026:
//   FV/1/12   sale, 03.12, 2000 at 23 %                       K_19 2000, K_20 460
//   RR/9/12   type 9, 12.12, 5000 kg × 1,00 at 7 %: VAT 350, fund 5; the header holds the
//             amount paid, 4995 / 350 / 5345                 K_42 5000, K_43 350 (the fund is
//             the farmer's levy: the product's value stays 5000); ledger col. 10 5000
//   RR/5/12   type 5, 15.12, 400 at 7 %                       K_42 400, K_43 28
//   KRR/9/12  correction of RR/9/12 to 4000 kg, 20.12: fund 4, paid 3996; its header holds
//             the change paid, −999 / −70 / −1069            K_42 −1000, K_43 −70; col. 10 −1000
//   P_19 2000, P_20 460, P_37 2000, P_38 460; P_42 5000 + 400 − 1000 = 4400, P_43 350 + 28 −
//   70 = 308; P_48 308; P_51 460 − 308 = 152. Every purchase row is marked VAT_RR.
TEST_F(JpkPurchaseQuarterTest, OlderRrInvoicesAreDeclaredOnceAsPurchasesAtTheProductsValue)
{
    addSale(QStringLiteral("FV/1/12"), QDate(2026, 12, 3), 2000);
    const auto rr = [this](const char *number, int kind, const char *date, double net, double vat,
                           double lineNet, double lineVat) {
        QString error = exec(
            QStringLiteral("INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                           "ID_KONTRAHENTA2, DATA_WYST, DATA_SP, DATA_PL, NETTO, WARTOSCVAT, "
                           "BRUTTO, LICZOD, KURS, WALUTA, ZAPLACONA, RODZAJ, ZDARZENIE, KOL, "
                           "JPK_FLAG, FORMA_PL) VALUES ('%1', 'V1', 'K2', '', '%2', '%2', '%2', "
                           "%3, %4, %5, 'netto', 1, 'PLN', 1, %6, 'Kupno wyrobów, usług i "
                           "towarów', '10', 0, 'gotówka')")
                .arg(QString::fromLatin1(number), QString::fromLatin1(date), QString::number(net),
                     QString::number(vat), QString::number(net + vat), QString::number(kind)));
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        error = exec(QStringLiteral("INSERT INTO WYST_POZYCJE (NR_FAKTURY, LP, NAZWA, ILOSC, VAT, "
                                    "JM, NETTO, NETTO_JEDN, KWOTAVAT, BRUTTO, CODE, BRUTTO_JEDN, "
                                    "PKWIU) VALUES ('%1', 1, 'Pszenica', %2, '7', 'kg', %2, 1, %3, "
                                    "%4, '', 0, '')")
                         .arg(QString::fromLatin1(number), QString::number(lineNet),
                              QString::number(lineVat), QString::number(lineNet + lineVat)));
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    };
    rr("RR/9/12", 9, "2026-12-12", 4995, 350, 5000, 350);
    rr("RR/5/12", 5, "2026-12-15", 400, 28, 400, 28);
    execAll({"INSERT INTO FAKTURY_KORYG (NR_F_KORYG, NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
             "ID_KONTRAHENTA2, DATA_WYST, DATA_SP, DATA_PL, NETTO, WARTOSCVAT, BRUTTO, LICZOD, "
             "KURS, WALUTA, RODZAJ_KOR, PRZYCZ_KOR, FORMA_PL, TYP_ZWOLNIENIA, "
             "SUB_TYPE_OF_CORRECTION) VALUES ('KRR/9/12', 'RR/9/12', 'V1', 'K2', '', "
             "'2026-12-20', '2026-12-20', '2026-12-20', -999, -70, -1069, 'netto', 1, 'PLN', "
             "'F', 'ilość', 'gotówka', 0, 0)",
             "INSERT INTO WYST_POZYCJE_KORYG (NR_F_KORYG, LP, NAZWA, ILOSC, VAT, JM, NETTO, "
             "NETTO_JEDN, KWOTAVAT, BRUTTO, CODE, BRUTTO_JEDN, PKWIU) VALUES ('KRR/9/12', 1, "
             "'Pszenica', 4000, '7', 'kg', 4000, 1, 280, 4280, '', 0, '')"});

    const QDateTime from(QDate(2026, 12, 1), QTime(0, 0));
    const QDateTime to(QDate(2026, 12, 31), QTime(23, 59, 59, 999));
    JpkVat2M26 writer(from, to, &logger, QStringLiteral("1"), true, true, true, false);
    const QString path = writeFile(writer, true, QStringLiteral("december.xml"));
    expectValid(kV7M3, path);
    const QDomDocument xml = readXml(path);
    EXPECT_EQ(registerRows(xml, "SprzedazWiersz", "DowodSprzedazy"),
              (std::map<QString, KMap>{{"FV/1/12", {{19, 2000}, {20, 460}}}}));
    EXPECT_EQ(registerRows(xml, "ZakupWiersz", "DowodZakupu"),
              (std::map<QString, KMap>{{"RR/9/12", {{42, 5000}, {43, 350}}},
                                       {"RR/5/12", {{42, 400}, {43, 28}}},
                                       {"KRR/9/12", {{42, -1000}, {43, -70}}}}));
    EXPECT_EQ(texts(xml, QStringLiteral("DokumentZakupu")),
              (QStringList{"VAT_RR", "VAT_RR", "VAT_RR"}));
    EXPECT_EQ(writtenBoxes(xml), declarationBoxes({{"P_19", 2000},
                                                   {"P_20", 460},
                                                   {"P_37", 2000},
                                                   {"P_38", 460},
                                                   {"P_42", 4400},
                                                   {"P_43", 308},
                                                   {"P_48", 308},
                                                   {"P_51", 152}}));
    EXPECT_EQ(texts(xml, QStringLiteral("PodatekNalezny")), QStringList{"460.00"});
    EXPECT_EQ(texts(xml, QStringLiteral("PodatekNaliczony")), QStringList{"308.00"});

    // JPK_FA(4) of the month lists the sale alone, with its row.
    JpkFa4 fa(from, to, &logger);
    fa.writeHeader(QStringLiteral("1471"));
    Vendor vendor;
    ASSERT_TRUE(vendor.load(QStringLiteral("V1"), true));
    ASSERT_TRUE(fa.writeSubject(vendor, QString()));
    ASSERT_TRUE(fa.generateContent(QStringLiteral("V1"))) << fa.failureText().toStdString();
    const QString faPath = folder.filePath(QStringLiteral("december_fa.xml"));
    fa.save(faPath);
    expectValid("jpk_fa_4/Schemat_JPK_FA(4)_v1-0.xsd", faPath);
    const QDomDocument faXml = readXml(faPath);
    EXPECT_EQ(texts(faXml, QStringLiteral("P_2A")), QStringList{"FV/1/12"});
    EXPECT_EQ(texts(faXml, QStringLiteral("LiczbaFaktur")), QStringList{"1"});
    EXPECT_EQ(texts(faXml, QStringLiteral("WartoscFaktur")), QStringList{"2460.00"});
    EXPECT_EQ(texts(faXml, QStringLiteral("LiczbaWierszyFaktur")), QStringList{"1"});

    // The ledger books the invoice and its correction at the product's value.
    for (const auto &[number, net] : {std::pair{"RR/9/12", 5000.0}, {"KRR/9/12", -1000.0}}) {
        const QList<QVariantList> found = rows(
            QStringLiteral("SELECT TRIM(KOL), KWOTA_NETTO FROM V_PKPIR WHERE NR_FAKTURY = ?"),
            {QString::fromLatin1(number)});
        ASSERT_EQ(found.size(), 1) << number;
        EXPECT_EQ(found.at(0).at(0).toString(), QStringLiteral("10")) << number;
        EXPECT_DOUBLE_EQ(found.at(0).at(1).toDouble(), net) << number;
    }
}

// The third quarter of 2026 and the two months after it, by hand from the VAT act (art. 19a
// ust. 1, 20 ust. 5, 28b, 31a ust. 2a, 86 ust. 10b) and, for the ledger, the PIT act (art. 22
// ust. 7d):
// July
//   FV/1/07  sale of 1000 EUR at 23 %, rate 4,2500, 10.07     K_19 4250, K_20 977.50; col. 07
//   FA 500/07/2026  purchase of 1000 EUR at 23 %, rate 4,2500, 10.07
//                                                             K_42 4250, K_43 977.50; col. 10
// August
//   FV/1/08  sale, 12.08, 2000 at 23 %                        K_19 2000, K_20 460
//   KOR/1/08 correction of FV/1/07 to 900 EUR, 20.08, on a day of 4,3000: its change of −100 EUR
//            at the invoice's 4,2500                         K_19 −425, K_20 −97.75; col. 07
//            −425 (not 900 × 4,30 − 1000 × 4,25 = −380)
//   FA 610/08/2026  purchase, 14.08, 1000 at 23 %            K_42 1000, K_43 230
//   KOR 12/08/2026  correction of FA 500/07/2026 to 900 EUR, 20.08, at 4,3000: −100 EUR at the
//            invoice's 4,2500                                K_42 −425, K_43 −97.75; col. 10 −425
// September (the buyer owes the tax: sales and input rows at the tax point)
//   INV-0929 US import of services, performed 29.09, invoiced 02.10: 1000 at 23 %
//            K_27 1000, K_28 230; K_42 1000, K_43 230 (art. 19a ust. 1, 28b: when performed)
//   RE 2026/301  intra-Community acquisition invoiced 28.09 for a delivery of 05.10: 2000 at
//            23 %  K_23 2000, K_24 460; K_42 2000, K_43 460 (art. 20 ust. 5: the invoice)
// October
//   RE 2026/355  intra-Community acquisition delivered 10.09, invoiced 03.11: 500 at 23 %:
//            no invoice by 15.10, so its tax point is 15.10
//                                            K_23 500, K_24 115; K_42 500, K_43 115
// November: nothing.
// Declarations (boxes in whole złoty, each the rounded sum of its rows):
//   July:  P_19 4250, P_20 977.50 → 978, P_37 4250, P_38 978; P_42 4250, P_43 978; P_48 978;
//          d = 0 → P_51 0
//   Aug.:  P_19 2000 − 425 = 1575, P_20 460 − 97.75 = 362.25 → 362; P_37 1575, P_38 362; P_42
//          1000 − 425 = 575, P_43 230 − 97.75 = 132.25 → 132; P_48 132; P_51 362 − 132 = 230
//   Sept.: P_23 2000, P_24 460, P_27 1000, P_28 230; P_37 3000, P_38 690; P_42 3000, P_43 690;
//          P_48 690; P_51 0
//   Oct.:  P_23 500, P_24 115; P_37 500, P_38 115; P_42 500, P_43 115; P_48 115; P_51 0
//   Quarter (VAT-7K for September): P_19 4250 + 1575 = 5825, P_20 977.50 + 362.25 = 1339.75 →
//          1340; P_23 2000, P_24 460, P_27 1000, P_28 230; P_37 5825 + 2000 + 1000 = 8825, P_38
//          1340 + 460 + 230 = 2030; P_42 4250 + 575 + 3000 = 7825, P_43 977.50 + 132.25 + 690 =
//          1799.75 → 1800; P_48 1800; P_51 2030 − 1800 = 230
// (The second quarter's documents of the fixture above stay in their months.)
class JpkPurchaseTaxPointTest : public JpkPurchaseQuarterTest
{
protected:
    void SetUp() override
    {
        JpkPurchaseQuarterTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addThirdQuarter();
    }

    void addThirdQuarter()
    {
        const char *materials = "Zakup materiałów";
        // The euro sale and its correction the way the issue tab makes them: the correction
        // in the invoice's currency at its own day's rate.
        DocumentPtr sale(
            makeInvoice(QStringLiteral("FV/1/07"), 0, {{"", "Naprawa", 1, 1000, "23"}}));
        sale->getItems()->getCurrency().setCode(QStringLiteral("EUR"));
        sale->getItems()->getCurrency().setRate(4.25);
        DocumentHeader &header = sale->getHeader();
        header.setIssueDate(QDate(2026, 7, 10));
        header.setSaleDate(QDate(2026, 7, 10));
        header.setEconomicEvent(QStringLiteral("Sprzedaż wyrobów, usług i towarów"));
        header.setLedgerColumn(QStringLiteral("07"));
        ASSERT_TRUE(sale->save(false)) << messages.texts().join('\n').toStdString();
        std::unique_ptr<TestSalesCorrection, ReleaseDeleter> correction(
            makeCorrection(QStringLiteral("KOR/1/08"), sale.get(), 1,
                           {{"", "Naprawa", 1, 900, "23"}}, QStringLiteral("Rabat"), 4.30));
        correction->getHeader().setIssueDate(QDate(2026, 8, 20));
        correction->getHeader().setSaleDate(QDate(2026, 8, 20));
        ASSERT_TRUE(correction->save(false)) << messages.texts().join('\n').toStdString();

        addPurchase(QStringLiteral("Z/10"), 11, "K1", QDate(2026, 7, 10), QDate(2026, 7, 10),
                    "FA 500/07/2026", materials, "10", {{1000, "23"}});
        execAll({"UPDATE ZAKUPOWE SET WALUTA = 'EUR', KURS = 4.25 WHERE NR_FAKTURY = 'Z/10'"});

        addSale(QStringLiteral("FV/1/08"), QDate(2026, 8, 12), 2000);
        addPurchase(QStringLiteral("Z/11"), 11, "K1", QDate(2026, 8, 14), QDate(2026, 8, 14),
                    "FA 610/08/2026", materials, "10", {{1000, "23"}});
        addPurchaseCorrection(QStringLiteral("KZ/10"), QStringLiteral("Z/10"), "KOR 12/08/2026",
                              QDate(2026, 8, 20), 23, -100, 900, "EUR", 4.30);

        addPurchase(QStringLiteral("Z/12"), 11, "KUS", QDate(2026, 10, 2), QDate(2026, 9, 29),
                    "INV-0929", "Import usług", "13", {{1000, "23"}});
        addPurchase(QStringLiteral("Z/13"), 11, "KDE", QDate(2026, 9, 28), QDate(2026, 10, 5),
                    "RE 2026/301", "Wewnątrzwspólnotowe nabycie towarów", "10", {{2000, "23"}});
        addPurchase(QStringLiteral("Z/14"), 11, "KDE", QDate(2026, 11, 3), QDate(2026, 9, 10),
                    "RE 2026/355", "Wewnątrzwspólnotowe nabycie towarów", "10", {{500, "23"}});
    }

    static std::vector<Month> laterMonths()
    {
        return {
            {"July",
             QDate(2026, 7, 1),
             {{"FV/1/07", {{19, 4250}, {20, 977.50}}}},
             {{"FA 500/07/2026", {{42, 4250}, {43, 977.50}}}},
             declarationBoxes({{"P_19", 4250},
                               {"P_20", 978},
                               {"P_37", 4250},
                               {"P_38", 978},
                               {"P_42", 4250},
                               {"P_43", 978},
                               {"P_48", 978}}),
             "977.50",
             "977.50"},
            {"August",
             QDate(2026, 8, 1),
             {{"FV/1/08", {{19, 2000}, {20, 460}}}, {"KOR/1/08", {{19, -425}, {20, -97.75}}}},
             {{"FA 610/08/2026", {{42, 1000}, {43, 230}}},
              {"KOR 12/08/2026", {{42, -425}, {43, -97.75}}}},
             declarationBoxes({{"P_19", 1575},
                               {"P_20", 362},
                               {"P_37", 1575},
                               {"P_38", 362},
                               {"P_42", 575},
                               {"P_43", 132},
                               {"P_48", 132},
                               {"P_51", 230}}),
             "362.25",
             "132.25"},
            {"September",
             QDate(2026, 9, 1),
             {{"INV-0929", {{27, 1000}, {28, 230}}}, {"RE 2026/301", {{23, 2000}, {24, 460}}}},
             {{"INV-0929", {{42, 1000}, {43, 230}}}, {"RE 2026/301", {{42, 2000}, {43, 460}}}},
             declarationBoxes({{"P_23", 2000},
                               {"P_24", 460},
                               {"P_27", 1000},
                               {"P_28", 230},
                               {"P_37", 3000},
                               {"P_38", 690},
                               {"P_42", 3000},
                               {"P_43", 690},
                               {"P_48", 690}}),
             "690.00",
             "690.00"},
            {"October",
             QDate(2026, 10, 1),
             {{"RE 2026/355", {{23, 500}, {24, 115}}}},
             {{"RE 2026/355", {{42, 500}, {43, 115}}}},
             declarationBoxes({{"P_23", 500},
                               {"P_24", 115},
                               {"P_37", 500},
                               {"P_38", 115},
                               {"P_42", 500},
                               {"P_43", 115},
                               {"P_48", 115}}),
             "115.00",
             "115.00"},
            {"November",
             QDate(2026, 11, 1),
             {},
             {},
             declarationBoxes({{"P_37", 0}, {"P_38", 0}, {"P_48", 0}}),
             "0.00",
             "0.00"},
        };
    }
};

TEST_F(JpkPurchaseTaxPointTest, EveryMonthDeclaresSelfAssessedPurchasesAtTheirTaxPoint)
{
    for (const Month &month : laterMonths()) {
        SCOPED_TRACE(month.name);
        const QDateTime from(month.from, QTime(0, 0));
        const QDateTime to(month.from.addMonths(1).addDays(-1), QTime(23, 59, 59, 999));
        JpkVat2M26 writer(from, to, &logger, QStringLiteral("1"), true, true, true, false);
        const QString path
            = writeFile(writer, true, QStringLiteral("m_%1.xml").arg(QLatin1String(month.name)));
        expectValid(kV7M3, path);
        const QDomDocument xml = readXml(path);
        EXPECT_EQ(registerRows(xml, "SprzedazWiersz", "DowodSprzedazy"), month.sales);
        EXPECT_EQ(registerRows(xml, "ZakupWiersz", "DowodZakupu"), month.purchases);
        EXPECT_EQ(writtenBoxes(xml), month.boxes);
        EXPECT_EQ(texts(xml, QStringLiteral("PodatekNalezny")),
                  QStringList{QString::fromLatin1(month.outputTax)});
        EXPECT_EQ(texts(xml, QStringLiteral("PodatekNaliczony")),
                  QStringList{QString::fromLatin1(month.inputTax)});
    }
}

TEST_F(JpkPurchaseTaxPointTest, TheQuarterDeclaresEachPurchaseInTheMonthOfItsTaxPoint)
{
    for (const Month &month : laterMonths()) {
        SCOPED_TRACE(month.name);
        const bool last = month.from.month() == 9;
        const QDateTime from(month.from, QTime(0, 0));
        const QDateTime to(month.from.addMonths(1).addDays(-1), QTime(23, 59, 59, 999));
        JpkVat2K26 writer(from, to, &logger, QStringLiteral("1"), last, true, true, false);
        const QString path
            = writeFile(writer, last, QStringLiteral("k_%1.xml").arg(QLatin1String(month.name)));
        expectValid(kV7K3, path);
        const QDomDocument xml = readXml(path);
        EXPECT_EQ(registerRows(xml, "SprzedazWiersz", "DowodSprzedazy"), month.sales);
        EXPECT_EQ(registerRows(xml, "ZakupWiersz", "DowodZakupu"), month.purchases);
        if (!last)
            continue;
        EXPECT_EQ(texts(xml, QStringLiteral("Kwartal")), QStringList{"3"});
        EXPECT_EQ(writtenBoxes(xml), declarationBoxes({{"P_19", 5825},
                                                       {"P_20", 1340},
                                                       {"P_23", 2000},
                                                       {"P_24", 460},
                                                       {"P_27", 1000},
                                                       {"P_28", 230},
                                                       {"P_37", 8825},
                                                       {"P_38", 2030},
                                                       {"P_42", 7825},
                                                       {"P_43", 1800},
                                                       {"P_48", 1800},
                                                       {"P_51", 230}}));
    }
}

TEST_F(JpkPurchaseTaxPointTest, TheLedgerBooksAForeignCurrencyCorrectionsChangeAtTheInvoicesRate)
{
    const struct
    {
        const char *number;
        const char *column;
        double net;
    } booked[] = {
        {"FV/1/07", "07", 4250},
        {"KOR/1/08", "07", -425},
        {"FA 500/07/2026", "10", 4250},
        {"KOR 12/08/2026", "10", -425},
    };
    for (const auto &b : booked) {
        SCOPED_TRACE(b.number);
        const QList<QVariantList> found = rows(
            QStringLiteral("SELECT TRIM(KOL), KWOTA_NETTO FROM V_PKPIR WHERE NR_FAKTURY = ?"),
            {QString::fromUtf8(b.number)});
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(found.at(0).at(0).toString(), QLatin1String(b.column));
        EXPECT_DOUBLE_EQ(found.at(0).at(1).toDouble(), b.net);
    }
}

// RR invoices of every kind and two corrections of each, stored through the document model as
// the windows store them: the corrections of the older RR invoices (types 5 and 9, kept with
// the sales invoices) start from the state the earlier correction left, those of the RR
// invoices of the purchases (types 32 and 33) from the invoice. Every correction is declared,
// listed and booked at the change of the product's value from the state the earlier
// correction left; the fund of 0,1 % withheld from the farmer (types 9 and 33) changes
// neither. By hand (VAT act art. 116: the tax is 7 % of the product's value, rounded to the
// grosz), issuer V1, farmer K2, all at 7 %:
// November 2026
//   FV/1/11   sale, 03.11, 20 000 at 23 %                    K_19 20 000, K_20 4 600
//   RR/9/11   type 9, 05.11, 7 400 kg × 1,00: fund 7          K_42 7 400, K_43 518
//   RR/33/11  type 33, 10.11, 3 000 kg × 2,00: fund 6         K_42 6 000, K_43 420
//   RR/5/11   type 5, 12.11, 1 000 kg × 1,50                  K_42 1 500, K_43 105
//   RR/32/11  type 32, 14.11, 2 000 kg × 0,80                 K_42 1 600, K_43 112
//   KRR/9/1   RR/9/11 to 9 600 kg, 20.11: 9 600 − 7 400       K_42 2 200, K_43 672 − 518 = 154
//   P_42 7 400 + 6 000 + 1 500 + 1 600 + 2 200 = 18 700; P_43 518 + 420 + 105 + 112 + 154 =
//   1 309 = P_48; P_51 4 600 − 1 309 = 3 291
// December 2026
//   FV/1/12   sale, 02.12, 10 000 at 23 %                    K_19 10 000, K_20 2 300
//   Z/1/12    purchase, 05.12, 8 000 at 23 %                  K_42 8 000, K_43 1 840
//   KRR/33/1  RR/33/11 to 2 500 kg, 03.12: 5 000 − 6 000      K_42 −1 000, K_43 350 − 420 = −70
//   KRR/9/2   from KRR/9/1's 9 600 kg to 5 300, 04.12         K_42 −4 300, K_43 371 − 672 = −301
//   KRR/5/1   RR/5/11 to 800 kg, 07.12: 1 200 − 1 500         K_42 −300, K_43 84 − 105 = −21
//   KRR/32/1  RR/32/11 to 1 500 kg, 09.12: 1 200 − 1 600      K_42 −400, K_43 84 − 112 = −28
//   KRR/33/2  to 2 800 kg, 15.12, from KRR/33/1's 2 500 kg: 5 600 − 5 000
//                                                             K_42 600, K_43 392 − 350 = 42
//   KRR/5/2   from KRR/5/1's 800 kg to 1 000 kg, 18.12        K_42 300, K_43 105 − 84 = 21
//   KRR/32/2  to 1 750 kg, 21.12, from KRR/32/1's 1 500 kg: 1 400 − 1 200
//                                                             K_42 200, K_43 98 − 84 = 14
//   P_42 8 000 − 1 000 − 4 300 − 300 − 400 + 600 + 300 + 200 = 3 100; P_43 1 840 − 70 − 301 −
//   21 − 28 + 42 + 21 + 14 = 1 497 = P_48; P_51 2 300 − 1 497 = 803
// The fourth quarter: P_19 30 000, P_20 6 900, P_42 21 800, P_43 2 806, P_48 2 806, P_51 4 094.
// The ledger books each RR document in column 10 at its K_42; the purchase register and the
// purchase statement give each its K_42 and K_43 and their sum as the gross, an own correction
// under its own number; JPK_FA(4) lists the sales alone.
class JpkRrCorrectionChains : public JpkPurchaseQuarterTest
{
protected:
    void SetUp() override
    {
        JpkDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        execAll({"UPDATE KONTRAHENCI SET NAME = 'Jan', NAZWISKO = 'Rolnik' WHERE IDENT = 'K2'"});
        addSale(QStringLiteral("FV/1/11"), QDate(2026, 11, 3), 20000);
        addRr(QStringLiteral("RR/9/11"), 9, QDate(2026, 11, 5), 7400, 1.00);
        addRr(QStringLiteral("RR/33/11"), 33, QDate(2026, 11, 10), 3000, 2.00);
        addRr(QStringLiteral("RR/5/11"), 5, QDate(2026, 11, 12), 1000, 1.50);
        addRr(QStringLiteral("RR/32/11"), 32, QDate(2026, 11, 14), 2000, 0.80);
        addRrCorrection(QStringLiteral("KRR/9/1"), QStringLiteral("RR/9/11"), 9,
                        QDate(2026, 11, 20), 9600, 1.00);
        addSale(QStringLiteral("FV/1/12"), QDate(2026, 12, 2), 10000);
        addPurchase(QStringLiteral("Z/1/12"), 11, "K1", QDate(2026, 12, 5), QDate(2026, 12, 5),
                    "FA 12/12/2026", "Zakup materiałów", "10", {{8000, "23"}});
        addRrCorrection(QStringLiteral("KRR/33/1"), QStringLiteral("RR/33/11"), 33,
                        QDate(2026, 12, 3), 2500, 2.00);
        addRrCorrection(QStringLiteral("KRR/9/2"), QStringLiteral("RR/9/11"), 9,
                        QDate(2026, 12, 4), 5300, 1.00);
        addRrCorrection(QStringLiteral("KRR/5/1"), QStringLiteral("RR/5/11"), 5,
                        QDate(2026, 12, 7), 800, 1.50);
        addRrCorrection(QStringLiteral("KRR/32/1"), QStringLiteral("RR/32/11"), 32,
                        QDate(2026, 12, 9), 1500, 0.80);
        addRrCorrection(QStringLiteral("KRR/33/2"), QStringLiteral("RR/33/11"), 33,
                        QDate(2026, 12, 15), 2800, 2.00);
        addRrCorrection(QStringLiteral("KRR/5/2"), QStringLiteral("RR/5/11"), 5,
                        QDate(2026, 12, 18), 1000, 1.50);
        addRrCorrection(QStringLiteral("KRR/32/2"), QStringLiteral("RR/32/11"), 32,
                        QDate(2026, 12, 21), 1750, 0.80);
    }

    static DocumentItems *grainLines(int type, int correctionKind, double kilograms, double price)
    {
        DocumentItems *items = newDocumentItems();
        items->getDocumentTypes().type = type;
        items->getDocumentTypes().correctionKind = correctionKind;
        items->setDefaultVatRate(QStringLiteral("7"));
        IItem *item = items->newItem();
        item->setName(QStringLiteral("Pszenica"));
        item->setUnit(QStringLiteral("kg"));
        item->setQuantity(kilograms);
        item->setNetUnitPrice(price);
        item->setVatRate(QStringLiteral("7"));
        items->add(item);
        items->renumber(true);
        items->computeVatRates();
        return items;
    }

    static DocumentHeader headerOn(const QDate &date)
    {
        DocumentHeader header(false);
        header.setIssueDate(date);
        header.setSaleDate(date);
        header.setPaymentDate(date);
        header.setPaymentForm(QStringLiteral("gotówka"));
        header.setEconomicEvent(QStringLiteral("Kupno wyrobów, usług i towarów"));
        header.setLedgerColumn(QStringLiteral("10"));
        return header;
    }

    // An RR invoice as the issue window stores it: the kinds of the purchases in ZAKUPOWE,
    // the older ones in FAKTURY.
    void addRr(const QString &number, int type, const QDate &date, double kilograms,
               double price)
    {
        DocumentItems *items = grainLines(type, 0, kilograms, price);
        std::unique_ptr<AMainDocument, ReleaseDeleter> document;
        if (type == 5 || type == 9)
            document.reset(new InvoiceRRLegacy(false, number, items, QStringLiteral("V1"),
                                               QStringLiteral("K2"), Signature(), headerOn(date),
                                               QString()));
        else
            document.reset(new InvoiceRR(nullptr, number, items, QStringLiteral("V1"),
                                         QStringLiteral("K2"), Signature(), headerOn(date),
                                         QString()));
        items->release();
        ASSERT_TRUE(document->save(false)) << messages.texts().join('\n').toStdString();
    }

    // A correction as the documents tab prepares it and the issue window stores it: the
    // corrected invoice loaded, with the state of its newest correction where its kind's
    // corrections build on one another, and the lines after the correction typed.
    void addRrCorrection(const QString &number, const QString &corrected, int type,
                         const QDate &date, double kilograms, double price)
    {
        const bool legacy = type == 5 || type == 9;
        const int correctionKind = legacy ? 1 : 3;
        DocumentTypes kind;
        kind.type = type;
        std::unique_ptr<IMainDocument, ReleaseDeleter> base(createMainDocument(nullptr, kind));
        ASSERT_TRUE(base->load(corrected, true)) << corrected.toStdString();
        if (correctionKindChains(correctionKind)) {
            const QString previous = latestValueCorrection(corrected, correctionKind);
            if (!previous.isEmpty()) {
                ASSERT_TRUE(loadCorrectionState(base->getItems(), previous, correctionKind));
            }
        }
        DocumentItems *after = grainLines(type, correctionKind, kilograms, price);
        std::unique_ptr<ACorrectionDocument, ReleaseDeleter> correction;
        if (legacy)
            correction.reset(new InvoiceRRCorrectionLegacy(false, number, after, headerOn(date),
                                                           Signature(), base.get(),
                                                           QStringLiteral("waga")));
        else
            correction.reset(new InvoiceRRCorrection(nullptr, number, after, headerOn(date),
                                                     Signature(), base.get(),
                                                     QStringLiteral("waga")));
        after->release();
        ASSERT_TRUE(correction->save(false))
            << number.toStdString() << ": " << messages.texts().join('\n').toStdString();
    }
};

namespace {

struct RrFigures
{
    const char *number;
    double net;
    double vat;
};

const RrFigures kNovemberRr[] = {{"RR/9/11", 7400, 518},  {"RR/33/11", 6000, 420},
                                 {"RR/5/11", 1500, 105},  {"RR/32/11", 1600, 112},
                                 {"KRR/9/1", 2200, 154}};
const RrFigures kDecemberRr[] = {{"KRR/33/1", -1000, -70}, {"KRR/9/2", -4300, -301},
                                 {"KRR/5/1", -300, -21},   {"KRR/32/1", -400, -28},
                                 {"KRR/33/2", 600, 42},    {"KRR/5/2", 300, 21},
                                 {"KRR/32/2", 200, 14}};

} // namespace

TEST_F(JpkRrCorrectionChains, EachMonthDeclaresEveryRrDocumentAtTheChangeOfTheProductsValue)
{
    struct RrMonth
    {
        QDate from;
        std::vector<RrFigures> rr;
        std::map<QString, KMap> others;
        PMap boxes;
    };
    const RrMonth months[] = {
        {QDate(2026, 11, 1),
         {std::begin(kNovemberRr), std::end(kNovemberRr)},
         {},
         declarationBoxes({{"P_19", 20000},
                           {"P_20", 4600},
                           {"P_37", 20000},
                           {"P_38", 4600},
                           {"P_42", 18700},
                           {"P_43", 1309},
                           {"P_48", 1309},
                           {"P_51", 3291}})},
        {QDate(2026, 12, 1),
         {std::begin(kDecemberRr), std::end(kDecemberRr)},
         {{"FA 12/12/2026", {{42, 8000}, {43, 1840}}}},
         declarationBoxes({{"P_19", 10000},
                           {"P_20", 2300},
                           {"P_37", 10000},
                           {"P_38", 2300},
                           {"P_42", 3100},
                           {"P_43", 1497},
                           {"P_48", 1497},
                           {"P_51", 803}})},
    };
    for (const RrMonth &month : months) {
        SCOPED_TRACE(month.from.month());
        const QDateTime from(month.from, QTime(0, 0));
        const QDateTime to(month.from.addMonths(1).addDays(-1), QTime(23, 59, 59, 999));
        std::map<QString, KMap> purchases = month.others;
        for (const RrFigures &rr : month.rr)
            purchases[QString::fromLatin1(rr.number)] = {{42, rr.net}, {43, rr.vat}};

        JpkVat2M26 writer(from, to, &logger, QStringLiteral("1"), true, true, true, false);
        const QString path
            = writeFile(writer, true, QStringLiteral("m_%1.xml").arg(month.from.month()));
        expectValid(kV7M3, path);
        const QDomDocument xml = readXml(path);
        EXPECT_EQ(registerRows(xml, "ZakupWiersz", "DowodZakupu"), purchases);
        EXPECT_EQ(writtenBoxes(xml), month.boxes);
        for (const QDomElement &row : elements(xml, QStringLiteral("ZakupWiersz"))) {
            const QString number = childText(row, QStringLiteral("DowodZakupu"));
            EXPECT_EQ(childText(row, QStringLiteral("DokumentZakupu")),
                      month.others.count(number) ? QStringLiteral("<missing>")
                                                 : QStringLiteral("VAT_RR"))
                << number.toStdString();
        }

        // The quarterly file lists the same rows; the last month declares the quarter.
        const bool last = month.from.month() == 12;
        JpkVat2K26 quarterly(from, to, &logger, QStringLiteral("1"), last, true, true, false);
        const QString quarterPath
            = writeFile(quarterly, last, QStringLiteral("k_%1.xml").arg(month.from.month()));
        expectValid(kV7K3, quarterPath);
        const QDomDocument quarterXml = readXml(quarterPath);
        EXPECT_EQ(registerRows(quarterXml, "ZakupWiersz", "DowodZakupu"), purchases);
        if (last) {
            EXPECT_EQ(writtenBoxes(quarterXml), declarationBoxes({{"P_19", 30000},
                                                                  {"P_20", 6900},
                                                                  {"P_37", 30000},
                                                                  {"P_38", 6900},
                                                                  {"P_42", 21800},
                                                                  {"P_43", 2806},
                                                                  {"P_48", 2806},
                                                                  {"P_51", 4094}}));
        }

        // JPK_FA(4) of the month lists the sale alone: the RR documents are purchases.
        JpkFa4 fa(from, to, &logger);
        fa.writeHeader(QStringLiteral("1471"));
        Vendor vendor;
        ASSERT_TRUE(vendor.load(QStringLiteral("V1"), true));
        ASSERT_TRUE(fa.writeSubject(vendor, QString()));
        ASSERT_TRUE(fa.generateContent(QStringLiteral("V1"))) << fa.failureText().toStdString();
        const QString faPath = folder.filePath(QStringLiteral("fa_%1.xml").arg(month.from.month()));
        fa.save(faPath);
        expectValid("jpk_fa_4/Schemat_JPK_FA(4)_v1-0.xsd", faPath);
        EXPECT_EQ(texts(readXml(faPath), QStringLiteral("P_2A")),
                  QStringList{QStringLiteral("FV/1/%1").arg(month.from.month())});
    }
}

// The purchase register, the purchase statement and the ledger give every RR document the
// figures its JPK row declares: the register and the statement the net, the tax and their sum
// as the gross, the ledger the net in column 10; each under its own number.
TEST_F(JpkRrCorrectionChains, RegisterStatementAndLedgerAgreeWithTheDeclaredFigures)
{
    std::vector<RrFigures> all(std::begin(kNovemberRr), std::end(kNovemberRr));
    all.insert(all.end(), std::begin(kDecemberRr), std::end(kDecemberRr));
    for (const RrFigures &rr : all) {
        SCOPED_TRACE(rr.number);
        const QString number = QString::fromLatin1(rr.number);
        const QList<QVariantList> statement = rows(
            QStringLiteral("SELECT KWOTA_NETTO, KWOTA_VAT, KWOTA_BRUTTO FROM "
                           "V_ZESTAWIENIE_FAKTUR_ZAK WHERE NR_FAKTURY = ?"),
            {number});
        ASSERT_EQ(statement.size(), 1);
        EXPECT_DOUBLE_EQ(statement.at(0).at(0).toDouble(), rr.net);
        EXPECT_DOUBLE_EQ(statement.at(0).at(1).toDouble(), rr.vat);
        EXPECT_DOUBLE_EQ(statement.at(0).at(2).toDouble(), rr.net + rr.vat);

        const QList<QVariantList> reg
            = rows(QStringLiteral("SELECT KWOTA_VAT, KWOTA_BRUTTO, KWOTA_NETTO_STAWKA_X FROM "
                                  "V_REJESTR_FAKTUR_ZAK_ALL WHERE ID_SPRZEDAWCY = 'V1' AND "
                                  "NR_FAKTURY = ?"),
                   {number});
        ASSERT_EQ(reg.size(), 1);
        EXPECT_DOUBLE_EQ(reg.at(0).at(0).toDouble(), rr.vat);
        EXPECT_DOUBLE_EQ(reg.at(0).at(1).toDouble(), rr.net + rr.vat);
        EXPECT_DOUBLE_EQ(reg.at(0).at(2).toDouble(), rr.net);

        const QList<QVariantList> ledger = rows(
            QStringLiteral("SELECT TRIM(KOL), KWOTA_NETTO FROM V_PKPIR WHERE NR_FAKTURY = ?"),
            {number});
        ASSERT_EQ(ledger.size(), 1);
        EXPECT_EQ(ledger.at(0).at(0).toString(), QStringLiteral("10"));
        EXPECT_DOUBLE_EQ(ledger.at(0).at(1).toDouble(), rr.net);
    }
}

// The header each RR purchase correction stores (made as the documents tab makes it, each
// from the state the one before left) holds the change its JPK row declares: the document
// handed to the farmer says what the firm declares.
TEST_F(JpkRrCorrectionChains, TheStoredHeaderOfEachRrPurchaseCorrectionIsWhatItsRowDeclares)
{
    JpkVat2M26 writer(QDateTime(QDate(2026, 12, 1), QTime(0, 0)),
                      QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 999)), &logger,
                      QStringLiteral("1"), true, true, true, false);
    const QDomDocument xml = readXml(writeFile(writer, true, QStringLiteral("headers.xml")));
    const std::map<QString, KMap> declared = registerRows(xml, "ZakupWiersz", "DowodZakupu");
    const QList<QVariantList> headers
        = rows(QStringLiteral("SELECT TRIM(NR_F_KORYG), NETTO, WARTOSCVAT, BRUTTO FROM "
                              "FAKTURY_KORYG_RR ORDER BY NR_F_KORYG"));
    ASSERT_EQ(headers.size(), 4);
    for (const QVariantList &header : headers) {
        const QString number = header.at(0).toString();
        SCOPED_TRACE(number.toStdString());
        ASSERT_EQ(declared.count(number), 1u);
        const KMap &k = declared.at(number);
        EXPECT_DOUBLE_EQ(header.at(1).toDouble(), k.at(42));
        EXPECT_DOUBLE_EQ(header.at(2).toDouble(), k.at(43));
        EXPECT_DOUBLE_EQ(header.at(3).toDouble(), k.at(42) + k.at(43));
    }
}
