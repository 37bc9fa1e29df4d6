// The JPK_V7M rows of advance chains: a final invoice declares its order less its advances,
// and a correction of a final or an advance invoice declares its own change once, a later one
// starting from the earlier one's state. Every figure is computed by hand.

#include "FamilyDocuments.h"
#include "JpkDbFixture.h"

#include <CorrectionChainRules.h>
#include <DeclarationClass.h>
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
    AdvancePtr final
        = store(makeAdvance(QStringLiteral("ZE/2"), QStringLiteral("ZE/1"), 2, 0, order, eur,
                            4.2512));
    setLeft("ZE/2", 1270);
    storeCorrection(makeCorrection(QStringLiteral("KE/1"), final.get(), 2,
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
