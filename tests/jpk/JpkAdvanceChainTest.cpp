// The JPK_V7M rows of advance chains: a final invoice declares its order less its advances,
// and a correction of a final or an advance invoice declares its own change once, a later one
// starting from the earlier one's state. Every figure is computed by hand.

#include "FamilyDocuments.h"
#include "JpkDbFixture.h"

#include <CorrectionChainRules.h>
#include <DeclarationClass.h>
#include <JpkFa4.h>
#include <JpkVat2.h>
#include <ReleaseDeleter.h>
#include <Vendor.h>
#include <XsdValidator.h>

#include <cmath>
#include <map>
#include <memory>

namespace {

using KMap = std::map<int, double>;

const QDateTime kMarchFrom(QDate(2026, 3, 1), QTime(0, 0));
const QDateTime kMarchTo(QDate(2026, 3, 31), QTime(23, 59, 59, 999));

// An INVOICE_ADVANCE row of V1 for K1 with one line of the quantity at 189.90 net, 23 %.
QStringList invoiceAdvanceSql(const char *number, const char *first, const char *previous,
                              int final, int quantity)
{
    const double net = quantity * 189.90;
    const double vat = std::round(net * 23) / 100.0;
    const QString n = QString::number(net, 'f', 2);
    const QString v = QString::number(vat, 'f', 2);
    const QString g = QString::number(net + vat, 'f', 2);
    return {QStringLiteral("INSERT INTO INVOICE_ADVANCE (NR_FAKTURY, ID_SPRZEDAWCY, "
                           "ID_KONTRAHENTA, ID_KONTRAHENTA2, DATA_WYST, DATA_SP, DATA_PL, NETTO, "
                           "WARTOSCVAT, BRUTTO, LICZOD, KURS, WALUTA, KONCOWA, NR_GLOWNY, "
                           "NR_POPRZEDNI, ZAPLACONA, WPLACONO, POZOSTALO, ITYP, SPLIT_PAYMENT, "
                           "JPK_FLAG, TYP_ZWOLNIENIA) VALUES ('%1', 'V1', 'K1', '', '2026-03-16', "
                           "'2026-03-16', '2026-03-16', %2, %3, %4, 'netto', 1, 'PLN', %5, '%6', "
                           "'%7', 0, 0, 0, 0, 0, 0, 0)")
                .arg(QString::fromLatin1(number), n, v, g, QString::number(final),
                     QString::fromLatin1(first), QString::fromLatin1(previous)),
            QStringLiteral("INSERT INTO INVOICE_ADVANCE_ITEMS (NR_FAKTURY, LP, NAZWA, ILOSC, VAT, "
                           "JM, NETTO, NETTO_JEDN, KWOTAVAT, BRUTTO, CODE) VALUES ('%1', 1, "
                           "'Opona', %2, '23', 'szt', %3, 189.90, %4, %5, '')")
                .arg(QString::fromLatin1(number), QString::number(quantity), n, v, g)};
}

// A correction of an INVOICE_ADVANCE advance, stored as its lines after it: one line of
// 1 × the net at 23 %.
QStringList advanceCorrectionSql(const char *number, const char *corrected, const char *date,
                                 double net)
{
    const double vat = std::round(net * 23) / 100.0;
    const QString n = QString::number(net, 'f', 2);
    const QString v = QString::number(vat, 'f', 2);
    const QString g = QString::number(net + vat, 'f', 2);
    return {QStringLiteral("INSERT INTO FAKTURY_KORYG (NR_F_KORYG, NR_FAKTURY, ID_SPRZEDAWCY, "
                           "ID_KONTRAHENTA, ID_KONTRAHENTA2, DATA_WYST, DATA_SP, DATA_PL, NETTO, "
                           "WARTOSCVAT, BRUTTO, LICZOD, KURS, WALUTA, RODZAJ_KOR, PRZYCZ_KOR, "
                           "FORMA_PL, TYP_ZWOLNIENIA, SUB_TYPE_OF_CORRECTION) VALUES ('%1', '%2', "
                           "'V1', 'K1', '', '%3', '%3', '%3', 0, 0, 0, 'netto', 1, 'PLN', 'ZAL', "
                           "'cena', 'przelew', 0, 2)")
                .arg(QString::fromLatin1(number), QString::fromLatin1(corrected),
                     QString::fromLatin1(date)),
            QStringLiteral("INSERT INTO WYST_POZYCJE_KORYG (NR_F_KORYG, LP, NAZWA, ILOSC, VAT, JM, "
                           "NETTO, NETTO_JEDN, KWOTAVAT, BRUTTO, CODE, BRUTTO_JEDN, PKWIU) VALUES "
                           "('%1', 1, 'Opona', 1, '23', 'szt', %2, %2, %3, %4, '', %4, '')")
                .arg(QString::fromLatin1(number), n, v, g)};
}

// An INVOICE_ADVANCE row of V1 for the customer with one line of the quantity at 500.00 net,
// 0 %.
QStringList zeroRateAdvanceSql(const char *number, const char *first, const char *previous,
                               int final, int quantity, const char *customer)
{
    const QString n = QString::number(quantity * 500.0, 'f', 2);
    return {QStringLiteral("INSERT INTO INVOICE_ADVANCE (NR_FAKTURY, ID_SPRZEDAWCY, "
                           "ID_KONTRAHENTA, ID_KONTRAHENTA2, DATA_WYST, DATA_SP, DATA_PL, NETTO, "
                           "WARTOSCVAT, BRUTTO, LICZOD, KURS, WALUTA, KONCOWA, NR_GLOWNY, "
                           "NR_POPRZEDNI, ZAPLACONA, WPLACONO, POZOSTALO, ITYP, SPLIT_PAYMENT, "
                           "JPK_FLAG, TYP_ZWOLNIENIA) VALUES ('%1', 'V1', '%6', '', '2026-03-16', "
                           "'2026-03-16', '2026-03-16', %2, 0, %2, 'netto', 1, 'PLN', %3, '%4', "
                           "'%5', 0, 0, 0, 0, 0, 0, 0)")
                .arg(QString::fromLatin1(number), n, QString::number(final),
                     QString::fromLatin1(first), QString::fromLatin1(previous),
                     QString::fromLatin1(customer)),
            QStringLiteral("INSERT INTO INVOICE_ADVANCE_ITEMS (NR_FAKTURY, LP, NAZWA, ILOSC, VAT, "
                           "JM, NETTO, NETTO_JEDN, KWOTAVAT, BRUTTO, CODE) VALUES ('%1', 1, "
                           "'Opona', %2, '0', 'szt', %3, 500, 0, %3, '')")
                .arg(QString::fromLatin1(number), QString::number(quantity), n)};
}

// An INVOICE_ADVANCE row of V1 for K1 issued on 16 March with one line of the net at 23 %, in
// the currency at the rate.
QStringList legacyAdvanceSql(const char *number, const char *first, const char *previous, int final,
                             double net, const char *currency, double rate)
{
    const double vat = std::round(net * 23) / 100.0;
    const QString n = QString::number(net, 'f', 2);
    const QString v = QString::number(vat, 'f', 2);
    const QString g = QString::number(net + vat, 'f', 2);
    return {QStringLiteral("INSERT INTO INVOICE_ADVANCE (NR_FAKTURY, ID_SPRZEDAWCY, "
                           "ID_KONTRAHENTA, ID_KONTRAHENTA2, DATA_WYST, DATA_SP, DATA_PL, NETTO, "
                           "WARTOSCVAT, BRUTTO, LICZOD, KURS, WALUTA, KONCOWA, NR_GLOWNY, "
                           "NR_POPRZEDNI, ZAPLACONA, WPLACONO, POZOSTALO, ITYP, SPLIT_PAYMENT, "
                           "JPK_FLAG, TYP_ZWOLNIENIA) VALUES ('%1', 'V1', 'K1', '', '2026-03-16', "
                           "'2026-03-16', '2026-03-16', %2, %3, %4, 'netto', %8, '%9', %5, '%6', "
                           "'%7', 0, 0, 0, 0, 0, 0, 0)")
                .arg(QString::fromLatin1(number), n, v, g, QString::number(final),
                     QString::fromLatin1(first), QString::fromLatin1(previous),
                     QString::number(rate, 'f', 4), QString::fromLatin1(currency)),
            QStringLiteral("INSERT INTO INVOICE_ADVANCE_ITEMS (NR_FAKTURY, LP, NAZWA, ILOSC, VAT, "
                           "JM, NETTO, NETTO_JEDN, KWOTAVAT, BRUTTO, CODE) VALUES ('%1', 1, "
                           "'Naprawa', 1, '23', 'szt', %2, %2, %3, %4, '')")
                .arg(QString::fromLatin1(number), n, v, g)};
}

} // namespace

class JpkAdvanceChainTest : public JpkDbTest
{
protected:
    using AdvancePtr = std::unique_ptr<TestAdvanceLegacy, ReleaseDeleter>;

    AdvancePtr store(TestAdvanceLegacy *document)
    {
        AdvancePtr owned(document);
        EXPECT_TRUE(owned->save(false)) << messages.texts().join(u'\n').toStdString();
        return owned;
    }

    void storeCorrection(TestSalesCorrection *correction)
    {
        std::unique_ptr<TestSalesCorrection, ReleaseDeleter> owned(correction);
        EXPECT_TRUE(owned->save(false)) << messages.texts().join(u'\n').toStdString();
    }

    // A later correction starts from the state the stored ones left, as the documents tab
    // prepares it.
    void fromLatestState(IMainDocument *corrected)
    {
        const QString latest = latestValueCorrection(corrected->getNumber(), 2);
        ASSERT_FALSE(latest.isEmpty());
        loadCorrectionState(corrected->getItems(), latest);
    }

    // The JPK_V7M file of V1 for the period, checked against the schema.
    QDomDocument writeV7m(const QDateTime &from, const QDateTime &to)
    {
        JpkVat2M26 writer(from, to, &logger, QStringLiteral("1"), true, true, true, false);
        writer.writeHeader(QStringLiteral("1471"));
        Vendor vendor;
        EXPECT_TRUE(vendor.load(QStringLiteral("V1"), true));
        EXPECT_TRUE(writer.writeSubject(vendor, QStringLiteral("biuro@warsztat.pl")));
        DeclarationClass declaration;
        EXPECT_TRUE(writer.fillDeclaration(QStringLiteral("V1"), declaration))
            << writer.failureText().toStdString();
        EXPECT_TRUE(writer.writeDeclaration(declaration));
        EXPECT_TRUE(writer.generateContent(QStringLiteral("V1")))
            << writer.failureText().toStdString();
        const QString path = folder.filePath(QStringLiteral("v7m.xml"));
        writer.save(path);
        XsdValidator validator(QStringLiteral("jpk_v7m_3/Schemat_JPK_V7M(3)_v1-0E.xsd"));
        EXPECT_TRUE(validator.isLoaded()) << validator.errorText().toStdString();
        EXPECT_TRUE(validator.validateFile(path)) << validator.errorText().toStdString();
        return readXml(path);
    }

    // Each sales row's K_ boxes by its document number, compared with the expected ones.
    static void expectRows(const QDomDocument &xml, const std::map<QString, KMap> &expected)
    {
        std::map<QString, KMap> written;
        for (const QDomElement &row : elements(xml, QStringLiteral("SprzedazWiersz"))) {
            KMap boxes;
            for (QDomElement child = row.firstChildElement(); !child.isNull();
                 child = child.nextSiblingElement()) {
                const QString name = child.tagName().section(QLatin1Char(':'), 1);
                if (name.startsWith(QLatin1String("K_")))
                    boxes[name.mid(2).toInt()] = child.text().toDouble();
            }
            written[childText(row, QStringLiteral("DowodSprzedazy"))] = boxes;
        }
        EXPECT_EQ(written.size(), expected.size());
        for (const auto &[number, boxes] : expected) {
            ASSERT_TRUE(written.count(number)) << number.toStdString();
            const KMap &got = written.at(number);
            EXPECT_EQ(got.size(), boxes.size()) << number.toStdString();
            for (const auto &[k, value] : boxes) {
                ASSERT_TRUE(got.count(k)) << number.toStdString() << " K_" << k;
                EXPECT_NEAR(got.at(k), value, 0.001) << number.toStdString() << " K_" << k;
            }
        }
    }

    void setLeft(const char *number, double left)
    {
        EXPECT_EQ(exec(QStringLiteral("UPDATE FAKTURY_ZAL SET WPLACONO = 0, POZOSTALO = %1 "
                                      "WHERE NR_FAKTURY = '%2'")
                           .arg(QString::number(left, 'f', 2), QString::fromLatin1(number))),
                  QString());
    }
};

// Rows by hand (net at 23 % K_19, its VAT K_20; at 8 % K_17, K_18):
// ZF/1 advance of 233.58 on 2 × 189.90 at 23 % (379.80 / 87.35 / 467.15): VAT 233.58 × 23 /
// 123 = 43.68, net 189.90. ZF/2 final, 233.57 left: 379.80 − 189.90 = 189.90, 87.35 − 43.68 =
// 43.67. IA/1 and IA/2, the same chain of INVOICE_ADVANCE: the advance of 1 × 189.90 is
// taxed 43.68 (189.90 × 23 %), the final invoice of 2 × 189.90 (87.35) 87.35 − 43.68 = 43.67.
// Advance and final invoice together declare the order's 87.35.
// ZR/1 advance of 500 on 1000 at 23 % + 500 at 8 % (1230 + 540 = 1770): 23 % 500 × 1230 /
// 1770 = 347.46, VAT 64.97, net 282.49; 8 % the rest 152.54, VAT 11.30, net 141.24. ZR/2
// final, 1270 left: 1000 − 282.49 = 717.51 / 230 − 64.97 = 165.03; 500 − 141.24 = 358.76 /
// 40 − 11.30 = 28.70. KZ/1 (repair 1100) and KZ/2 (1200, from KZ/1): +100.00 / +23.00 each.
// ZB/1 advance as ZR/1; KB/1 (repair 900): the 500 over 1107 + 540 = 1647: 23 % 336.07, VAT
// 62.84, net 273.23; 8 % 163.93, VAT 12.14, net 151.79; change −9.26 / −2.13, +10.55 / +0.84.
// KB/2 (800, from KB/1): 984 + 540 = 1524: 23 % 322.83, VAT 60.37, net 262.46; 8 % 177.17,
// VAT 13.12, net 164.05; change −10.77 / −2.47, +12.26 / +0.98.
// IB/1, an advance of INVOICE_ADVANCE for 1 × 189.90 (VAT 43.68), corrected by KA/1 to 200.00
// (VAT 46.00: +10.10 / +2.32) and then by KA/2, from KA/1's state, to 210.00 (VAT 48.30:
// +10.00 / +2.30, not +20.10 / +4.62).
TEST_F(JpkAdvanceChainTest, AdvanceChainsDeclareTheOrdersTaxOnceAndCorrectionsTheirOwnChange)
{
    store(makeAdvance(QStringLiteral("ZF/1"), QString(), 0, 233.58,
                      {{"T1", "Opona", 2, 189.90, "23"}}));
    store(makeAdvance(QStringLiteral("ZF/2"), QStringLiteral("ZF/1"), 2, 0,
                      {{"T1", "Opona", 2, 189.90, "23"}}));
    setLeft("ZF/2", 233.57);
    for (const QStringList &sql : {invoiceAdvanceSql("IA/1", "IA/1", "", 0, 1),
                                   invoiceAdvanceSql("IA/2", "IA/1", "IA/1", 1, 2),
                                   invoiceAdvanceSql("IB/1", "IB/1", "", 0, 1),
                                   advanceCorrectionSql("KA/1", "IB/1", "2026-03-17", 200),
                                   advanceCorrectionSql("KA/2", "IB/1", "2026-03-18", 210)}) {
        for (const QString &statement : sql)
            ASSERT_EQ(exec(statement), QString()) << statement.toStdString();
    }

    store(makeAdvance(QStringLiteral("ZR/1"), QString(), 0, 500,
                      {{"T1", "Naprawa", 1, 1000, "23"}, {"T2", "Części", 1, 500, "8"}}));
    AdvancePtr final
        = store(makeAdvance(QStringLiteral("ZR/2"), QStringLiteral("ZR/1"), 2, 0,
                            {{"T1", "Naprawa", 1, 1000, "23"}, {"T2", "Części", 1, 500, "8"}}));
    setLeft("ZR/2", 1270);
    storeCorrection(
        makeCorrection(QStringLiteral("KZ/1"), final.get(), 2,
                       {{"T1", "Naprawa", 1, 1100, "23"}, {"T2", "Części", 1, 500, "8"}}));
    fromLatestState(final.get());
    storeCorrection(
        makeCorrection(QStringLiteral("KZ/2"), final.get(), 2,
                       {{"T1", "Naprawa", 1, 1200, "23"}, {"T2", "Części", 1, 500, "8"}}));

    AdvancePtr advance
        = store(makeAdvance(QStringLiteral("ZB/1"), QString(), 0, 500,
                            {{"T1", "Naprawa", 1, 1000, "23"}, {"T2", "Części", 1, 500, "8"}}));
    storeCorrection(
        makeCorrection(QStringLiteral("KB/1"), advance.get(), 2,
                       {{"T1", "Naprawa", 1, 900, "23"}, {"T2", "Części", 1, 500, "8"}}));
    fromLatestState(advance.get());
    storeCorrection(
        makeCorrection(QStringLiteral("KB/2"), advance.get(), 2,
                       {{"T1", "Naprawa", 1, 800, "23"}, {"T2", "Części", 1, 500, "8"}}));
    ASSERT_FALSE(HasFailure());

    const QDomDocument xml = writeV7m(kMarchFrom, kMarchTo);
    ASSERT_FALSE(HasFailure());

    const std::map<QString, KMap> expected{
        {"ZF/1", {{19, 189.90}, {20, 43.68}}},
        {"ZF/2", {{19, 189.90}, {20, 43.67}}},
        {"IA/1", {{19, 189.90}, {20, 43.68}}},
        {"IA/2", {{19, 189.90}, {20, 43.67}}},
        {"ZR/1", {{17, 141.24}, {18, 11.30}, {19, 282.49}, {20, 64.97}}},
        {"ZR/2", {{17, 358.76}, {18, 28.70}, {19, 717.51}, {20, 165.03}}},
        {"KZ/1", {{19, 100.00}, {20, 23.00}}},
        {"KZ/2", {{19, 100.00}, {20, 23.00}}},
        {"ZB/1", {{17, 141.24}, {18, 11.30}, {19, 282.49}, {20, 64.97}}},
        {"KB/1", {{17, 10.55}, {18, 0.84}, {19, -9.26}, {20, -2.13}}},
        {"KB/2", {{17, 12.26}, {18, 0.98}, {19, -10.77}, {20, -2.47}}},
        {"IB/1", {{19, 189.90}, {20, 43.68}}},
        {"KA/1", {{19, 10.10}, {20, 2.32}}},
        {"KA/2", {{19, 10.00}, {20, 2.30}}},
    };
    expectRows(xml, expected);
    // The output tax of the month: the sums of the rows' VAT boxes, by hand
    // 43.68 + 43.67 + 43.68 + 43.67 + 64.97 + 11.30 + 165.03 + 28.70 + 23 + 23 + 64.97 +
    // 11.30 − 2.13 + 0.84 − 2.47 + 0.98 + 43.68 + 2.32 + 2.30 = 612.49.
    const QStringList tax = texts(xml, QStringLiteral("PodatekNalezny"));
    ASSERT_EQ(tax.size(), 1);
    EXPECT_NEAR(tax.first().toDouble(), 612.49, 0.001);
}

// The chains in EUR, each document at its own day's rate (rows by hand: net at 23 % K_19, its
// VAT K_20; at 8 % K_17, K_18). The EUR figures are those of ZR/1, ZR/2, KZ/1, ZB/1 and KB/1.
// March: advance ZE/1 of 500 at 4,3000, its final invoice ZE/2 at 4,2512 (1270 left) and KE/1,
// stored at 4,3000, raising the repair to 1100. The advance's part stays at the advance's rate;
// the final invoice converts its remainder, and the correction its change, at 4,2512:
//   ZE/1 K_19 282.49 × 4.3 = 1214.707 → 1214.71, K_20 64.97 × 4.3 = 279.371 → 279.37,
//        K_17 141.24 × 4.3 = 607.332 → 607.33,   K_18 11.30 × 4.3 = 48.59
//   ZE/2 K_19 717.51 × 4.2512 = 3050.278512 → 3050.28, K_20 165.03 × 4.2512 = 701.575536 →
//        701.58, K_17 358.76 × 4.2512 = 1525.160512 → 1525.16, K_18 28.70 × 4.2512 =
//        122.00944 → 122.01
//   KE/1 K_19 100 × 4.2512 = 425.12, K_20 23 × 4.2512 = 97.7776 → 97.78
// The month's tax in whole złoty per box: 23 % 279.37 + 701.58 + 97.78 = 1078.73 → 1079, 8 %
// 48.59 + 122.01 = 170.60 → 171; P_51 = 1079 + 171 = 1250 (nothing to deduct).
// April: advance ZD/1 of 500 at 4,2512 and KD/1, stored at 4,3000, lowering the repair to 900
// (−9.26 / −2.13 at 23 %, +10.55 / +0.84 at 8 % in EUR), converted at the advance's 4,2512:
//   ZD/1 K_19 282.49 × 4.2512 = 1200.921488 → 1200.92, K_20 64.97 × 4.2512 = 276.200464 →
//        276.20, K_17 141.24 × 4.2512 = 600.439488 → 600.44, K_18 11.30 × 4.2512 = 48.03856
//        → 48.04
//   KD/1 K_19 −9.26 × 4.2512 = −39.366112 → −39.37, K_20 −2.13 × 4.2512 = −9.055056 → −9.06,
//        K_17 10.55 × 4.2512 = 44.85016 → 44.85,    K_18 0.84 × 4.2512 = 3.571008 → 3.57
// 23 % 276.20 − 9.06 = 267.14 → 267, 8 % 48.04 + 3.57 = 51.61 → 52; P_51 = 319.
TEST_F(JpkAdvanceChainTest, ForeignCurrencyChainsDeclareEachPartAtTheRateItWasTaxedAt)
{
    const std::initializer_list<TestLine> order{{"T1", "Naprawa", 1, 1000, "23"},
                                                {"T2", "Części", 1, 500, "8"}};
    const QString eur = QStringLiteral("EUR");
    store(makeAdvance(QStringLiteral("ZE/1"), QString(), 0, 500, order, eur, 4.3));
    AdvancePtr final = store(
        makeAdvance(QStringLiteral("ZE/2"), QStringLiteral("ZE/1"), 2, 0, order, eur, 4.2512));
    setLeft("ZE/2", 1270);
    storeCorrection(
        makeCorrection(QStringLiteral("KE/1"), final.get(), 2,
                       {{"T1", "Naprawa", 1, 1100, "23"}, {"T2", "Części", 1, 500, "8"}},
                       QStringLiteral("Zwrot"), 4.3));
    AdvancePtr advance
        = store(makeAdvance(QStringLiteral("ZD/1"), QString(), 0, 500, order, eur, 4.2512));
    storeCorrection(makeCorrection(QStringLiteral("KD/1"), advance.get(), 2,
                                   {{"T1", "Naprawa", 1, 900, "23"}, {"T2", "Części", 1, 500, "8"}},
                                   QStringLiteral("Zwrot"), 4.3));
    execAll({"UPDATE FAKTURY_ZAL SET DATA_WYST = '2026-04-10', DATA_SP = '2026-04-10' WHERE "
             "NR_FAKTURY = 'ZD/1'",
             "UPDATE FAKTURY_KORYG SET DATA_WYST = '2026-04-20', DATA_SP = '2026-04-20' WHERE "
             "NR_F_KORYG = 'KD/1'"});
    ASSERT_FALSE(HasFailure());

    const struct
    {
        QDateTime from;
        QDateTime to;
        std::map<QString, KMap> rows;
        const char *outputTax; // PodatekNalezny: the rows' VAT
        const char *p51;
    } months[] = {
        {kMarchFrom,
         kMarchTo,
         {{"ZE/1", {{17, 607.33}, {18, 48.59}, {19, 1214.71}, {20, 279.37}}},
          {"ZE/2", {{17, 1525.16}, {18, 122.01}, {19, 3050.28}, {20, 701.58}}},
          {"KE/1", {{19, 425.12}, {20, 97.78}}}},
         // 279.37 + 48.59 + 701.58 + 122.01 + 97.78
         "1249.33",
         "1250"},
        {QDateTime(QDate(2026, 4, 1), QTime(0, 0)),
         QDateTime(QDate(2026, 4, 30), QTime(23, 59, 59, 999)),
         {{"ZD/1", {{17, 600.44}, {18, 48.04}, {19, 1200.92}, {20, 276.20}}},
          {"KD/1", {{17, 44.85}, {18, 3.57}, {19, -39.37}, {20, -9.06}}}},
         // 276.20 + 48.04 − 9.06 + 3.57
         "318.75",
         "319"},
    };
    for (const auto &month : months) {
        SCOPED_TRACE(month.from.toString(Qt::ISODate).toStdString());
        const QDomDocument xml = writeV7m(month.from, month.to);
        ASSERT_FALSE(HasFailure());
        expectRows(xml, month.rows);
        EXPECT_EQ(texts(xml, QStringLiteral("PodatekNalezny")),
                  QStringList{QString::fromLatin1(month.outputTax)});
        EXPECT_EQ(texts(xml, QStringLiteral("P_51")), QStringList{QString::fromLatin1(month.p51)});
    }
}

// A correction of a final invoice prepared from the invoice alone, after two corrections were
// stored, would restate from the invoice's 1000: it is refused, naming the correction whose
// state it must start from, and nothing is stored.
TEST_F(JpkAdvanceChainTest, ACorrectionFromAStaleStateOfAFinalInvoiceIsRefused)
{
    const std::initializer_list<TestLine> order{{"T1", "Naprawa", 1, 1000, "23"},
                                                {"T2", "Części", 1, 500, "8"}};
    store(makeAdvance(QStringLiteral("ZR/1"), QString(), 0, 500, order));
    AdvancePtr final
        = store(makeAdvance(QStringLiteral("ZR/2"), QStringLiteral("ZR/1"), 2, 0, order));
    storeCorrection(
        makeCorrection(QStringLiteral("KZ/1"), final.get(), 2,
                       {{"T1", "Naprawa", 1, 1100, "23"}, {"T2", "Części", 1, 500, "8"}}));
    ASSERT_FALSE(HasFailure());

    AdvancePtr stale(new TestAdvanceLegacy(false, nullptr));
    ASSERT_TRUE(stale->load(QStringLiteral("ZR/2"), true));
    messages.clear();
    std::unique_ptr<TestSalesCorrection, ReleaseDeleter> correction(
        makeCorrection(QStringLiteral("KZ/2"), stale.get(), 2,
                       {{"T1", "Naprawa", 1, 1200, "23"}, {"T2", "Części", 1, 500, "8"}}));
    EXPECT_FALSE(correction->save(false));
    EXPECT_TRUE(messages.texts().join(u'\n').contains(QStringLiteral("KZ/1")))
        << messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY_KORYG")), QStringLiteral("1"));

    // Loaded back, the stored correction's state before is the invoice's own lines.
    ACorrectionDocument::setCorrectedDocumentMaker([](int, const QString &) -> IMainDocument * {
        return new TestAdvanceLegacy(false, nullptr);
    });
    std::unique_ptr<TestSalesCorrection, ReleaseDeleter> loaded(
        new TestSalesCorrection(false, nullptr));
    ASSERT_TRUE(loaded->load(QStringLiteral("KZ/1"), true));
    EXPECT_NEAR(loaded->getGrossTotal(false), 123.00, 1e-9);
    ACorrectionDocument::setCorrectedDocumentMaker({});
}

// Chains whose figures depend on where the chain came from, in one month of JPK_V7M (rows by
// hand: 0 % in the country K_13, intra-Community K_21, export K_22; net at 23 % K_19, its VAT
// K_20; at 8 % K_17, K_18). The EUR parts are those of ZR/1 and KB/1 above.
// ZP/1, advance of 500 EUR at 4,3000 on 1000 at 23 % + 500 at 8 %: 1214.71 / 279.37 and
// 607.33 / 48.59 (as ZE/1). ZP/2, its final invoice in złoty with the order restated at
// 4,2512 (4251.20, VAT 977.78; 2125.60, VAT 170.05), takes the advance's parts off in złoty:
// 4251.20 − 1214.71 = 3036.49, 977.78 − 279.37 = 698.41, 2125.60 − 607.33 = 1518.27, 170.05 −
// 48.59 = 121.46.
// ZK/1, advance of 500 EUR at 4,2512 (1200.92 / 276.20, 600.44 / 48.04, as ZD/1); KK/1 lowers
// the repair to 900, converted at 4,2512 (−39.37 / −9.06, +44.85 / +3.57, as KD/1); ZK/2, the
// final invoice at 4,2512 (1147 EUR left), takes off the advance as corrected: 900 − 273.23 =
// 626.77 × 4.2512 = 2664.5246 → 2664.52, 207 − 62.84 = 144.16 → 612.853 → 612.85; 500 −
// 151.79 = 348.21 → 1480.310 → 1480.31, 40 − 12.14 = 27.86 → 118.438 → 118.44.
// ZX/1 and ZX/2: 3414.07 at 0 % to a buyer in the United States, 1155.24 paid on the advance
// and 3414.07 − 1155.24 = 2258.83 on the final invoice: an export, K_22 (art. 41 ust. 9a).
// ZW/1 and ZW/2: 2500.00 at 0 % to a buyer in Germany with a VAT number, 1000.00 paid and
// 1500.00 left: an intra-Community supply, K_21. ZN/1: 100.00 paid on 300.00 at 0 % to the
// Polish K1 stays in K_13. IX/1 and IX/2, the INVOICE_ADVANCE chain of 500.00 and 2 × 500.00
// at 0 % to the buyer in the United States: 500.00 and 1000 − 500 = 500.00 in K_22.
// Declaration, in whole złoty: P_13 100; P_21 1000 + 1500 = 2500; P_22 1155.24 + 2258.83 +
// 500 + 500 = 4414.07 → 4414; P_17 607.33 + 1518.27 + 600.44 + 44.85 + 1480.31 = 4251.20 →
// 4251; P_18 48.59 + 121.46 + 48.04 + 3.57 + 118.44 = 340.10 → 340; P_19 1214.71 + 3036.49 +
// 1200.92 − 39.37 + 2664.52 = 8077.27 → 8077; P_20 279.37 + 698.41 + 276.20 − 9.06 + 612.85 =
// 1857.77 → 1858; P_51 = 340 + 1858 = 2198.
TEST_F(JpkAdvanceChainTest, ChainsDeclareAdvancesInZlotyAsCorrectedAndZeroRateByTheBuyer)
{
    execAll({"INSERT INTO KONTRAHENCI (IDENT, NIP, FIRMA, COUNTRY_CODE) VALUES ('KUS', "
             "'98-7654321', 'Acme Inc.', 'US')",
             "INSERT INTO KONTRAHENCI (IDENT, NIP, FIRMA, COUNTRY_CODE) VALUES ('KDE', "
             "'DE123456789', 'Müller GmbH', 'DE')"});
    const std::initializer_list<TestLine> order{{"T1", "Naprawa", 1, 1000, "23"},
                                                {"T2", "Części", 1, 500, "8"}};
    const QString eur = QStringLiteral("EUR");
    store(makeAdvance(QStringLiteral("ZP/1"), QString(), 0, 500, order, eur, 4.3));
    store(makeAdvance(QStringLiteral("ZP/2"), QStringLiteral("ZP/1"), 2, 0,
                      {{"T1", "Naprawa", 1, 4251.20, "23"}, {"T2", "Części", 1, 2125.60, "8"}}));
    setLeft("ZP/2", 5374.63);
    AdvancePtr advance
        = store(makeAdvance(QStringLiteral("ZK/1"), QString(), 0, 500, order, eur, 4.2512));
    storeCorrection(makeCorrection(QStringLiteral("KK/1"), advance.get(), 2,
                                   {{"T1", "Naprawa", 1, 900, "23"}, {"T2", "Części", 1, 500, "8"}},
                                   QStringLiteral("Zwrot"), 4.3));
    store(makeAdvance(QStringLiteral("ZK/2"), QStringLiteral("ZK/1"), 2, 0,
                      {{"T1", "Naprawa", 1, 900, "23"}, {"T2", "Części", 1, 500, "8"}}, eur,
                      4.2512));
    setLeft("ZK/2", 1147);
    store(makeAdvance(QStringLiteral("ZX/1"), QString(), 0, 1155.24,
                      {{"T1", "Opony", 1, 3414.07, "0"}}));
    store(makeAdvance(QStringLiteral("ZX/2"), QStringLiteral("ZX/1"), 2, 0,
                      {{"T1", "Opony", 1, 3414.07, "0"}}));
    setLeft("ZX/2", 2258.83);
    store(makeAdvance(QStringLiteral("ZW/1"), QString(), 0, 1000, {{"T1", "Opony", 1, 2500, "0"}}));
    store(makeAdvance(QStringLiteral("ZW/2"), QStringLiteral("ZW/1"), 2, 0,
                      {{"T1", "Opony", 1, 2500, "0"}}));
    setLeft("ZW/2", 1500);
    store(makeAdvance(QStringLiteral("ZN/1"), QString(), 0, 100, {{"T1", "Opony", 1, 300, "0"}}));
    execAll({"UPDATE FAKTURY_ZAL SET ID_KONTRAHENTA = 'KUS' WHERE NR_FAKTURY IN ('ZX/1', 'ZX/2')",
             "UPDATE FAKTURY_ZAL SET ID_KONTRAHENTA = 'KDE' WHERE NR_FAKTURY IN ('ZW/1', 'ZW/2')"});
    for (const QStringList &sql : {zeroRateAdvanceSql("IX/1", "IX/1", "", 0, 1, "KUS"),
                                   zeroRateAdvanceSql("IX/2", "IX/1", "IX/1", 1, 2, "KUS")}) {
        for (const QString &statement : sql)
            ASSERT_EQ(exec(statement), QString()) << statement.toStdString();
    }
    ASSERT_FALSE(HasFailure());

    const QDomDocument xml = writeV7m(kMarchFrom, kMarchTo);
    ASSERT_FALSE(HasFailure());
    expectRows(xml, {
                        {"ZP/1", {{17, 607.33}, {18, 48.59}, {19, 1214.71}, {20, 279.37}}},
                        {"ZP/2", {{17, 1518.27}, {18, 121.46}, {19, 3036.49}, {20, 698.41}}},
                        {"ZK/1", {{17, 600.44}, {18, 48.04}, {19, 1200.92}, {20, 276.20}}},
                        {"KK/1", {{17, 44.85}, {18, 3.57}, {19, -39.37}, {20, -9.06}}},
                        {"ZK/2", {{17, 1480.31}, {18, 118.44}, {19, 2664.52}, {20, 612.85}}},
                        {"ZX/1", {{22, 1155.24}}},
                        {"ZX/2", {{22, 2258.83}}},
                        {"ZW/1", {{21, 1000.00}}},
                        {"ZW/2", {{21, 1500.00}}},
                        {"ZN/1", {{13, 100.00}}},
                        {"IX/1", {{22, 500.00}}},
                        {"IX/2", {{22, 500.00}}},
                    });
    const struct
    {
        const char *box;
        const char *value;
    } boxes[] = {{"P_13", "100"},  {"P_17", "4251"}, {"P_18", "340"},  {"P_19", "8077"},
                 {"P_20", "1858"}, {"P_21", "2500"}, {"P_22", "4414"}, {"P_51", "2198"}};
    for (const auto &b : boxes) {
        EXPECT_EQ(texts(xml, QString::fromLatin1(b.box)), QStringList{QString::fromLatin1(b.value)})
            << b.box;
    }
}

// JPK_FA(4) of both families of advance chains: an advance invoice is "ZAL", a final invoice
// (art. 106f ust. 3) "VAT", each naming its chain's earlier advance invoices. The final
// invoice in złoty after an advance in EUR (ZP above) carries its order less the advance's
// złoty: P_13_1 3036.49, P_14_1 698.41, P_13_2 1518.27, P_14_2 121.46, P_15 5374.63 (their sum).
TEST_F(JpkAdvanceChainTest, JpkFaMarksFinalInvoicesVatAndAdvanceInvoicesZal)
{
    store(makeAdvance(QStringLiteral("ZP/1"), QString(), 0, 500,
                      {{"T1", "Naprawa", 1, 1000, "23"}, {"T2", "Części", 1, 500, "8"}},
                      QStringLiteral("EUR"), 4.3));
    store(makeAdvance(QStringLiteral("ZP/2"), QStringLiteral("ZP/1"), 2, 0,
                      {{"T1", "Naprawa", 1, 4251.20, "23"}, {"T2", "Części", 1, 2125.60, "8"}}));
    setLeft("ZP/2", 5374.63);
    for (const QStringList &sql : {invoiceAdvanceSql("IA/1", "IA/1", "", 0, 1),
                                   invoiceAdvanceSql("IA/2", "IA/1", "IA/1", 0, 1),
                                   invoiceAdvanceSql("IA/3", "IA/1", "IA/2", 1, 3)}) {
        for (const QString &statement : sql)
            ASSERT_EQ(exec(statement), QString()) << statement.toStdString();
    }
    ASSERT_FALSE(HasFailure());

    JpkFa4 writer(kMarchFrom, kMarchTo, &logger);
    writer.writeHeader(QStringLiteral("1471"));
    Vendor seller;
    ASSERT_TRUE(seller.load(QStringLiteral("V1"), true));
    ASSERT_TRUE(writer.writeSubject(seller, QString()));
    ASSERT_TRUE(writer.generateContent(QStringLiteral("V1"))) << writer.failureText().toStdString();
    const QString path = folder.filePath(QStringLiteral("jpk_fa.xml"));
    writer.save(path);
    XsdValidator validator(QStringLiteral("jpk_fa_4/Schemat_JPK_FA(4)_v1-0.xsd"));
    ASSERT_TRUE(validator.isLoaded()) << validator.errorText().toStdString();
    EXPECT_TRUE(validator.validateFile(path)) << validator.errorText().toStdString();
    const QDomDocument xml = readXml(path);

    QMap<QString, QDomElement> byNumber;
    for (const QDomElement &invoice : elements(xml, QStringLiteral("Faktura")))
        byNumber.insert(childText(invoice, QStringLiteral("P_2A")), invoice);
    const struct
    {
        const char *number;
        const char *kind;
        const char *previous; // NrFaZaliczkowej, "<missing>" for none
    } cases[]
        = {
            {"ZP/1", "ZAL", "<missing>"},  {"ZP/2", "VAT", "ZP/1"},
            {"IA/1", "ZAL", "<missing>"},  {"IA/2", "ZAL", "IA/1"},
            {"IA/3", "VAT", "IA/2, IA/1"}, // nearest first, as the chain is walked
        };
    ASSERT_EQ(byNumber.size(), int(std::size(cases)));
    for (const auto &c : cases) {
        const QDomElement invoice = byNumber.value(QString::fromLatin1(c.number));
        EXPECT_EQ(childText(invoice, QStringLiteral("RodzajFaktury")), QString::fromLatin1(c.kind))
            << c.number;
        EXPECT_EQ(childText(invoice, QStringLiteral("NrFaZaliczkowej")),
                  QString::fromLatin1(c.previous))
            << c.number;
    }
    const QDomElement final = byNumber.value(QStringLiteral("ZP/2"));
    QStringList boxes;
    for (const char *box : {"KodWaluty", "P_13_1", "P_14_1", "P_13_2", "P_14_2", "P_14_1W", "P_15"})
        boxes << childText(final, QString::fromLatin1(box));
    EXPECT_EQ(boxes.join(u'|'),
              QStringLiteral("PLN|3036.49|698.41|1518.27|121.46|<missing>|5374.63"));
}

// The older advance family (INVOICE_ADVANCE) takes an advance in another currency off a złoty
// final invoice in złoty at the advance's own rate, in every output of the chain. By hand:
// IE/1, an advance of 1000 EUR at 23 % at 4,3000: 4300.00 / 989.00 (230 × 4.3), 1230 EUR.
// IE/2, the final invoice in złoty over the order restated, 8502.40 / 1955.55 (8502.40 × 23 %
// = 1955.552): 8502.40 − 4300.00 = 4202.40, 1955.55 − 989.00 = 966.55, gross 5168.95.
// Advance and final invoice declare 989.00 + 966.55 = 1955.55, the order's tax.
TEST_F(JpkAdvanceChainTest, TheOlderFamilyTakesAForeignCurrencyAdvanceOffInZlotyAtItsOwnRate)
{
    for (const QStringList &sql :
         {legacyAdvanceSql("IE/1", "IE/1", "", 0, 1000, "EUR", 4.3),
          legacyAdvanceSql("IE/2", "IE/1", "IE/1", 1, 8502.40, "PLN", 1)}) {
        for (const QString &statement : sql)
            ASSERT_EQ(exec(statement), QString()) << statement.toStdString();
    }

    const QDomDocument v7 = writeV7m(kMarchFrom, kMarchTo);
    ASSERT_FALSE(HasFailure());
    expectRows(v7,
               {{"IE/1", {{19, 4300.00}, {20, 989.00}}}, {"IE/2", {{19, 4202.40}, {20, 966.55}}}});
    EXPECT_EQ(texts(v7, QStringLiteral("PodatekNalezny")), QStringList{QStringLiteral("1955.55")});

    JpkFa4 writer(kMarchFrom, kMarchTo, &logger);
    writer.writeHeader(QStringLiteral("1471"));
    Vendor seller;
    ASSERT_TRUE(seller.load(QStringLiteral("V1"), true));
    ASSERT_TRUE(writer.writeSubject(seller, QString()));
    ASSERT_TRUE(writer.generateContent(QStringLiteral("V1"))) << writer.failureText().toStdString();
    const QString path = folder.filePath(QStringLiteral("jpk_fa.xml"));
    writer.save(path);
    XsdValidator validator(QStringLiteral("jpk_fa_4/Schemat_JPK_FA(4)_v1-0.xsd"));
    ASSERT_TRUE(validator.isLoaded()) << validator.errorText().toStdString();
    EXPECT_TRUE(validator.validateFile(path)) << validator.errorText().toStdString();
    QMap<QString, QString> invoices;
    for (const QDomElement &invoice : elements(readXml(path), QStringLiteral("Faktura"))) {
        QStringList boxes;
        for (const char *box :
             {"RodzajFaktury", "KodWaluty", "P_13_1", "P_14_1", "P_14_1W", "P_15"})
            boxes << childText(invoice, QString::fromLatin1(box));
        invoices.insert(childText(invoice, QStringLiteral("P_2A")), boxes.join(u'|'));
    }
    EXPECT_EQ(invoices.value(QStringLiteral("IE/1")),
              QStringLiteral("ZAL|EUR|1000.00|230.00|989.00|1230.00"));
    EXPECT_EQ(invoices.value(QStringLiteral("IE/2")),
              QStringLiteral("VAT|PLN|4202.40|966.55|<missing>|5168.95"));

    // The register and the statement give the final invoice the same figures.
    for (const char *sql :
         {"SELECT KWOTA_NETTO_STAWKA_23, KWOTA_VAT, KWOTA_BRUTTO FROM V_REJESTR_FAKTUR_ALL_SUMAN "
          "WHERE NR_FAKTURY = 'IE/2'",
          "SELECT KWOTA_NETTO, KWOTA_VAT, KWOTA_BRUTTO FROM V_ZESTAWIENIE_FAKTUR_ALL WHERE "
          "NR_FAKTURY = 'IE/2'"}) {
        const QList<QVariantList> found = rows(QString::fromLatin1(sql));
        ASSERT_EQ(found.size(), 1) << sql;
        QStringList values;
        for (const QVariant &value : found.first())
            values << QString::number(value.toDouble(), 'f', 2);
        EXPECT_EQ(values.join(u'|'), QStringLiteral("4202.40|966.55|5168.95")) << sql;
    }
}

// A final invoice takes off only the advance corrections stored before it, whatever their
// dates: a date cannot order two documents of one day, and a correction stored later never
// moves a final invoice already issued. Each chain: an advance of 500 on 1000 at 23 % + 500 at
// 8 % (ZR/1 above: 282.49 / 64.97 and 141.24 / 11.30), its final invoice with 1270 left, and a
// correction of the advance lowering the repair to 900 (KB/1 above: the advance's shares
// become 273.23 / 62.84 and 151.79 / 12.14). By hand, the final invoice
//   without the correction: 1000 − 282.49 = 717.51, 230 − 64.97 = 165.03; 500 − 141.24 =
//   358.76, 40 − 11.30 = 28.70;
//   with it: 1000 − 273.23 = 726.77, 230 − 62.84 = 167.16; 500 − 151.79 = 348.21, 40 − 12.14 =
//   27.86.
TEST_F(JpkAdvanceChainTest, AFinalInvoiceTakesOffOnlyTheAdvanceCorrectionsStoredBeforeIt)
{
    const std::initializer_list<TestLine> order{{"T1", "Naprawa", 1, 1000, "23"},
                                                {"T2", "Części", 1, 500, "8"}};
    const std::initializer_list<TestLine> corrected{{"T1", "Naprawa", 1, 900, "23"},
                                                    {"T2", "Części", 1, 500, "8"}};
    const KMap without{{17, 358.76}, {18, 28.70}, {19, 717.51}, {20, 165.03}};
    const KMap with{{17, 348.21}, {18, 27.86}, {19, 726.77}, {20, 167.16}};
    const struct
    {
        const char *chain; // the advance is <chain>/0, its final invoice <chain>/1
        bool correctionFirst;
        const char *correctionDate;
        bool finalStoredBeforeTheOrderWasKept;
        KMap final;
    } cases[] = {
        // The same day, stored after the final invoice: the final invoice stays as issued.
        {"ZAL", false, "2026-03-15", false, without},
        // The same day, stored before it: taken off.
        {"ZBL", true, "2026-03-15", false, with},
        // Dated the day before, stored after: the date does not put it before.
        {"ZCL", false, "2026-03-14", false, without},
        // Dated the day after, stored before: taken off all the same.
        {"ZDL", true, "2026-03-16", false, with},
        // A final invoice stored before the program kept the order (as every one in a database
        // of an earlier build) precedes every correction stored since.
        {"ZEL", false, "2026-03-15", true, without},
    };
    std::map<QString, KMap> expected;
    for (const auto &c : cases) {
        const QString chain = QString::fromLatin1(c.chain);
        const QString correction = QStringLiteral("K") + chain;
        AdvancePtr advance
            = store(makeAdvance(chain + QStringLiteral("/0"), QString(), 0, 500, order));
        auto storeCorrectionOfAdvance = [&] {
            storeCorrection(makeCorrection(correction, advance.get(), 2, corrected));
            ASSERT_EQ(exec(QStringLiteral("UPDATE FAKTURY_KORYG SET DATA_WYST = '%1', DATA_SP = "
                                          "'%1' WHERE NR_F_KORYG = '%2'")
                               .arg(QString::fromLatin1(c.correctionDate), correction)),
                      QString());
        };
        if (c.correctionFirst)
            storeCorrectionOfAdvance();
        store(makeAdvance(chain + QStringLiteral("/1"), chain + QStringLiteral("/0"), 2, 0, order));
        setLeft((chain + QStringLiteral("/1")).toLatin1().constData(), 1270);
        if (c.finalStoredBeforeTheOrderWasKept) {
            ASSERT_EQ(exec(QStringLiteral("UPDATE FAKTURY_ZAL SET STORED_ORDER = NULL WHERE "
                                          "NR_FAKTURY STARTING WITH '%1/'")
                               .arg(chain)),
                      QString());
        }
        if (!c.correctionFirst)
            storeCorrectionOfAdvance();
        expected[chain + QStringLiteral("/0")]
            = {{17, 141.24}, {18, 11.30}, {19, 282.49}, {20, 64.97}};
        expected[chain + QStringLiteral("/1")] = c.final;
        expected[correction] = {{17, 10.55}, {18, 0.84}, {19, -9.26}, {20, -2.13}};
    }
    ASSERT_FALSE(HasFailure());

    const QDomDocument xml = writeV7m(kMarchFrom, kMarchTo);
    ASSERT_FALSE(HasFailure());
    expectRows(xml, expected);
    // The register the e-invoice and the printouts read gives the final invoices the same.
    for (const auto &c : cases) {
        const QString final = QString::fromLatin1(c.chain) + QStringLiteral("/1");
        const QList<QVariantList> found
            = rows(QStringLiteral("SELECT KWOTA_NETTO_STAWKA_23, KWOTA_VAT_STAWKA_23, "
                                  "KWOTA_NETTO_STAWKA_8, KWOTA_VAT_STAWKA_8 FROM "
                                  "V_REG_ADVANCE_KSEF WHERE NR_FAKTURY = ?"),
                   {final});
        ASSERT_EQ(found.size(), 1) << final.toStdString();
        const QVariantList &row = found.first();
        EXPECT_NEAR(row.at(0).toDouble(), c.final.at(19), 0.001) << final.toStdString();
        EXPECT_NEAR(row.at(1).toDouble(), c.final.at(20), 0.001) << final.toStdString();
        EXPECT_NEAR(row.at(2).toDouble(), c.final.at(17), 0.001) << final.toStdString();
        EXPECT_NEAR(row.at(3).toDouble(), c.final.at(18), 0.001) << final.toStdString();
    }
}
