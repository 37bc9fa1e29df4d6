// Advance chains of FAKTURY_ZAL in FA(3) and in the register the JPK files read: a final
// invoice carries its order less its advances, and the corrections of a final or an advance
// invoice build on one another. Every figure is computed by hand; every file is checked
// against the schema.

#include "EInvoiceFixture.h"

#include <CorrectionChainRules.h>

#include <QStringList>

namespace {

// The register columns a test compares, as one text.
const QString kRegisterColumns = QStringLiteral(
    "CAST(KWOTA_BRUTTO AS NUMERIC(18,2)) || '|' || CAST(KWOTA_VAT AS NUMERIC(18,2)) || '|' || "
    "CAST(KWOTA_NETTO_STAWKA_23 AS NUMERIC(18,2)) || '|' || "
    "CAST(KWOTA_VAT_STAWKA_23 AS NUMERIC(18,2)) || '|' || "
    "CAST(KWOTA_NETTO_STAWKA_8 AS NUMERIC(18,2)) || '|' || "
    "CAST(KWOTA_VAT_STAWKA_8 AS NUMERIC(18,2))");

// Naprawa 1000.00 net at 23 % (VAT 230.00, gross 1230.00), Części 500.00 at 8 % (VAT 40.00,
// gross 540.00): 1770.00 in all.
const QList<EItem> kOrder{{QStringLiteral("Naprawa"), 1, 1000.00},
                          {QStringLiteral("Części"), 1, 500.00, QStringLiteral("8")}};

QList<EItem> orderWithRepair(double net)
{
    return {{QStringLiteral("Naprawa"), 1, net}, kOrder.at(1)};
}

struct Expected
{
    const char *number;
    const char *p13_1;
    const char *p14_1;
    const char *p13_2; // "<missing>" when the rate has no boxes
    const char *p14_2;
    const char *p15;
    const char *p15zk;     // "<missing>" on a document that corrects nothing
    const char *register_; // gross|VAT|net 23|VAT 23|net 8|VAT 8
};

class EInvoiceAdvanceChain : public EInvoiceTest
{
protected:
    // The chain's first advance and its final invoice, stored as the issue tab stores a final
    // invoice: nothing paid on it, the order's gross less the advances left. In a currency
    // other than PLN each at its own rate.
    std::unique_ptr<TestAdvanceLegacy, ReleaseDeleter>
    storeChain(const QString &first, const QString &final, double advance,
               const QList<EItem> &order, double left, const QString &currency = QString(),
               double advanceRate = 1.0, double finalRate = 1.0)
    {
        storeAdvance(first, QString(), 0, advance, order, currency, advanceRate);
        auto last = storeAdvance(final, first, 2, 0, order, currency, finalRate);
        EXPECT_EQ(exec(QStringLiteral("UPDATE FAKTURY_ZAL SET WPLACONO = 0, POZOSTALO = %1 "
                                      "WHERE NR_FAKTURY = '%2'")
                           .arg(QString::number(left, 'f', 2), final)),
                  QString());
        return last;
    }

    // A later correction prepared as the documents tab prepares it: from the state the
    // stored corrections of the document left.
    void storeNextCorrection(const QString &number, IMainDocument *corrected,
                             const QList<EItem> &after)
    {
        const QString latest = latestValueCorrection(corrected->getNumber(), 2);
        ASSERT_FALSE(latest.isEmpty());
        loadCorrectionState(corrected->getItems(), latest);
        storeCorrection(number, corrected, 2, after);
    }

    void expectDocument(const Expected &e)
    {
        const QString number = QString::fromLatin1(e.number);
        SCOPED_TRACE(e.number);
        writeValid(number);
        EXPECT_EQ(file.value(QStringLiteral("Fa/P_13_1")), QString::fromLatin1(e.p13_1));
        EXPECT_EQ(file.value(QStringLiteral("Fa/P_14_1")), QString::fromLatin1(e.p14_1));
        EXPECT_EQ(file.value(QStringLiteral("Fa/P_13_2")), QString::fromLatin1(e.p13_2));
        EXPECT_EQ(file.value(QStringLiteral("Fa/P_14_2")), QString::fromLatin1(e.p14_2));
        EXPECT_EQ(file.value(QStringLiteral("Fa/P_15")), QString::fromLatin1(e.p15));
        EXPECT_EQ(file.value(QStringLiteral("Fa/P_15ZK")), QString::fromLatin1(e.p15zk));
        // The register every JPK file reads.
        EXPECT_EQ(scalar(QStringLiteral("SELECT ") + kRegisterColumns
                         + QStringLiteral(" FROM V_REJESTR_FAKTUR_ALL_SUMAN WHERE NR_FAKTURY = '")
                         + number + QStringLiteral("'")),
                  QString::fromLatin1(e.register_));
    }

    // The change a correction stored in its header: net|VAT|gross.
    QString storedTotals(const char *number)
    {
        return scalar(QStringLiteral("SELECT CAST(NETTO AS NUMERIC(18,2)) || '|' || "
                                     "CAST(WARTOSCVAT AS NUMERIC(18,2)) || '|' || "
                                     "CAST(BRUTTO AS NUMERIC(18,2)) FROM FAKTURY_KORYG WHERE "
                                     "NR_F_KORYG = '")
                      + QString::fromLatin1(number) + QStringLiteral("'"));
    }
};

} // namespace

// Advance ZR/1 of 500.00 on the order: shared out by the order's gross, the last rate taking
// the rest, VAT out of each share (the split of the FA(3) correction of an advance):
//   23 %: 500 × 1230 / 1770 = 347.46, VAT 347.46 × 23 / 123 = 64.97, net 282.49
//   8 %:  500 − 347.46     = 152.54, VAT 152.54 × 8 / 108  = 11.30, net 141.24
// Final invoice ZR/2, 1770 − 500 = 1270.00 left: the order less the advance (art. 106f
// ust. 3):
//   23 %: net 1000 − 282.49 = 717.51, VAT 230 − 64.97 = 165.03
//   8 %:  net 500 − 141.24 = 358.76,  VAT 40 − 11.30 = 28.70; together 1270.00 = P_15.
// KZ/1 raises the repair to 1100: +100.00 net, +23.00 VAT, +123.00, before it 1270.00 left.
// KZ/2, prepared afterwards, sets it to 1200: its state before is KZ/1's (1100, 1270 + 123 =
// 1393.00 left), so again +100.00 / +23.00 / +123.00, not +200.00 / +46.00 / +246.00.
TEST_F(EInvoiceAdvanceChain, ASecondCorrectionOfAFinalInvoiceStartsFromTheFirstOnesState)
{
    auto final = storeChain(QStringLiteral("ZR/1"), QStringLiteral("ZR/2"), 500, kOrder, 1270);
    storeCorrection(QStringLiteral("KZ/1"), final.get(), 2, orderWithRepair(1100));
    storeNextCorrection(QStringLiteral("KZ/2"), final.get(), orderWithRepair(1200));
    ASSERT_FALSE(HasFailure());

    const Expected cases[] = {
        {"ZR/1", "282.49", "64.97", "141.24", "11.30", "500.00", "<missing>",
         "500.00|76.27|282.49|64.97|141.24|11.30"},
        {"ZR/2", "717.51", "165.03", "358.76", "28.70", "1270.00", "<missing>",
         "1270.00|193.73|717.51|165.03|358.76|28.70"},
        {"KZ/1", "100.00", "23.00", "<missing>", "<missing>", "123.00", "1270.00",
         "123.00|23.00|100.00|23.00|0.00|0.00"},
        {"KZ/2", "100.00", "23.00", "<missing>", "<missing>", "123.00", "1393.00",
         "123.00|23.00|100.00|23.00|0.00|0.00"},
    };
    for (const Expected &e : cases)
        expectDocument(e);
    EXPECT_EQ(file.value(QStringLiteral("Fa/RodzajFaktury")), QStringLiteral("KOR_ROZ"));
    // The rows of KZ/2: the repair as KZ/1 left it, then as it is now.
    QStringList repair;
    for (const QDomElement &row : file.elements(QStringLiteral("Fa/FaWiersz"))) {
        if (row.firstChildElement(QStringLiteral("P_7")).text() == QLatin1String("Naprawa"))
            repair << row.firstChildElement(QStringLiteral("StanPrzed")).text() + u'|'
                          + row.firstChildElement(QStringLiteral("P_11")).text();
    }
    EXPECT_EQ(repair, (QStringList{QStringLiteral("1|1100.00"), QStringLiteral("|1200.00")}));
    EXPECT_EQ(storedTotals("KZ/1"), QStringLiteral("100.00|23.00|123.00"));
    EXPECT_EQ(storedTotals("KZ/2"), QStringLiteral("100.00|23.00|123.00"));
}

// Advance ZB/1 of 500.00 on the order (split as above: 282.49 / 64.97 and 141.24 / 11.30).
// KB/1 lowers the repair to 900: the order is 1107 + 540 = 1647, and the same 500 shares
//   23 %: 500 × 1107 / 1647 = 336.07, VAT 62.84, net 273.23
//   8 %:  163.93, VAT 163.93 × 8 / 108 = 12.14, net 151.79
// change −9.26 / −2.13 at 23 %, +10.55 / +0.84 at 8 %, 0.00 in all (not −100.00 / −23.00).
// KB/2 then lowers it to 800 and starts from KB/1: the order is 984 + 540 = 1524,
//   23 %: 500 × 984 / 1524 = 322.83, VAT 60.37, net 262.46
//   8 %:  177.17, VAT 13.12, net 164.05
// change −10.77 / −2.47 at 23 %, +12.26 / +0.98 at 8 %. The advance received stays 500.00.
TEST_F(EInvoiceAdvanceChain, ACorrectionOfAnAdvanceDeclaresTheChangeItsFileShows)
{
    auto advance = storeAdvance(QStringLiteral("ZB/1"), QString(), 0, 500, kOrder);
    storeCorrection(QStringLiteral("KB/1"), advance.get(), 2, orderWithRepair(900));
    storeNextCorrection(QStringLiteral("KB/2"), advance.get(), orderWithRepair(800));
    ASSERT_FALSE(HasFailure());

    const Expected cases[] = {
        {"KB/1", "-9.26", "-2.13", "10.55", "0.84", "0.00", "500.00",
         "0.00|-1.29|-9.26|-2.13|10.55|0.84"},
        {"KB/2", "-10.77", "-2.47", "12.26", "0.98", "0.00", "500.00",
         "0.00|-1.49|-10.77|-2.47|12.26|0.98"},
    };
    for (const Expected &e : cases) {
        expectDocument(e);
        EXPECT_EQ(file.value(QStringLiteral("Fa/RodzajFaktury")), QStringLiteral("KOR_ZAL"));
    }
}

// Advance for 2 × 189.90 at 23 % (379.80 net, 87.35 VAT, 467.15 gross) paid 233.58: VAT
// 233.58 × 23 / 123 = 43.68, net 189.90. The final invoice, 233.57 left, carries the order
// less the advance: net 379.80 − 189.90 = 189.90, VAT 87.35 − 43.68 = 43.67 (the share of the
// remaining gross would give 43.68 and declare 87.36 on a sale taxed 87.35).
TEST_F(EInvoiceAdvanceChain, AFinalInvoiceCarriesItsOrderLessItsAdvance)
{
    storeChain(QStringLiteral("ZF/1"), QStringLiteral("ZF/2"), 233.58,
               {{QStringLiteral("Opona"), 2, 189.90}}, 233.57);
    ASSERT_FALSE(HasFailure());
    const Expected cases[] = {
        {"ZF/1", "189.90", "43.68", "<missing>", "<missing>", "233.58", "<missing>",
         "233.58|43.68|189.90|43.68|0.00|0.00"},
        {"ZF/2", "189.90", "43.67", "<missing>", "<missing>", "233.57", "<missing>",
         "233.57|43.67|189.90|43.67|0.00|0.00"},
    };
    for (const Expected &e : cases)
        expectDocument(e);
    EXPECT_EQ(file.value(QStringLiteral("Fa/RodzajFaktury")), QStringLiteral("ROZ"));
}

// The same order in EUR. Advance ZE/1 of 500.00 at 4,3000 and final invoice ZE/2 at 4,2512
// (1270.00 left): the EUR boxes are those of ZR/1 and ZR/2 above. The advance's part was taxed
// when it was received, at its own rate; the final invoice converts only what it still taxes
// at its own:
//   ZE/1 23 %: VAT 64.97 × 4.3 = 279.371 → 279.37, net 282.49 × 4.3 = 1214.707 → 1214.71
//         8 %: VAT 11.30 × 4.3 = 48.59,              net 141.24 × 4.3 = 607.332 → 607.33
//   ZE/2 23 %: VAT 165.03 × 4.2512 = 701.575536 → 701.58, net 717.51 × 4.2512 = 3050.278512
//              → 3050.28
//         8 %: VAT 28.70 × 4.2512 = 122.00944 → 122.01,   net 358.76 × 4.2512 = 1525.160512
//              → 1525.16
// (not 230 × 4.2512 − 279.37 = 977.78 − 279.37 = 698.41 and 40 × 4.2512 − 48.59 = 121.46).
// KE/1, stored on a day of 4,3000, raises the repair to 1100: +100.00 / +23.00 EUR, converted
// at the corrected invoice's 4,2512: 23 × 4.2512 = 97.7776 → 97.78, 100 × 4.2512 = 425.12;
// every row names 4.2512 and the table named is the final invoice's.
// Advance ZD/1 of 500.00 at 4,2512: 23 % VAT 64.97 × 4.2512 = 276.200464 → 276.20, net
// 282.49 × 4.2512 = 1200.921488 → 1200.92; 8 % VAT 11.30 × 4.2512 = 48.03856 → 48.04, net
// 141.24 × 4.2512 = 600.439488 → 600.44. KD/1, stored at 4,3000, lowers the repair to 900: the
// change of KB/1 above, −9.26 / −2.13 and +10.55 / +0.84 EUR, at 4,2512:
//   23 %: VAT −2.13 × 4.2512 = −9.055056 → −9.06, net −9.26 × 4.2512 = −39.366112 → −39.37
//   8 %:  VAT 0.84 × 4.2512 = 3.571008 → 3.57,    net 10.55 × 4.2512 = 44.85016 → 44.85
// (not −9.16 and 3.61 at 4,3000).
TEST_F(EInvoiceAdvanceChain, ForeignCurrencyChainsConvertEachPartAtTheRateItWasTaxedAt)
{
    const QString eur = QStringLiteral("EUR");
    auto final = storeChain(QStringLiteral("ZE/1"), QStringLiteral("ZE/2"), 500, kOrder, 1270, eur,
                            4.3, 4.2512);
    storeCorrection(QStringLiteral("KE/1"), final.get(), 2, orderWithRepair(1100),
                    QStringLiteral("Zwrot"), QString(), QString(), 2, 4.3);
    auto advance = storeAdvance(QStringLiteral("ZD/1"), QString(), 0, 500, kOrder, eur, 4.2512);
    storeCorrection(QStringLiteral("KD/1"), advance.get(), 2, orderWithRepair(900),
                    QStringLiteral("Zwrot"), QString(), QString(), 2, 4.3);
    // The tables of the final invoice and of its correction's own day.
    ASSERT_EQ(exec(QStringLiteral("UPDATE FAKTURY_ZAL SET KURSZ = '050/A/NBP/2026', KURS_DATA = "
                                  "'2026-03-13' WHERE NR_FAKTURY = 'ZE/2'")),
              QString());
    ASSERT_EQ(exec(QStringLiteral("UPDATE FAKTURY_KORYG SET KURSZ = '051/A/NBP/2026', KURS_DATA = "
                                  "'2026-03-14' WHERE NR_F_KORYG = 'KE/1'")),
              QString());
    ASSERT_FALSE(HasFailure());

    const struct
    {
        const char *number;
        const char *kind;
        // P_13_1|P_14_1|P_14_1W|P_13_2|P_14_2|P_14_2W|P_15
        const char *boxes;
        // The PLN register every JPK file reads: net 23|VAT 23|net 8|VAT 8.
        const char *register_;
        // Every row's KursWaluty; none for a document without rows.
        const char *rowRate;
    } cases[] = {
        {"ZE/1", "ZAL", "282.49|64.97|279.37|141.24|11.30|48.59|500.00",
         "1214.71|279.37|607.33|48.59", nullptr},
        {"ZE/2", "ROZ", "717.51|165.03|701.58|358.76|28.70|122.01|1270.00",
         "3050.28|701.58|1525.16|122.01", "4.2512"},
        {"KE/1", "KOR_ROZ", "100.00|23.00|97.78|<missing>|<missing>|<missing>|123.00",
         "425.12|97.78|0.00|0.00", "4.2512"},
        {"ZD/1", "ZAL", "282.49|64.97|276.20|141.24|11.30|48.04|500.00",
         "1200.92|276.20|600.44|48.04", nullptr},
        {"KD/1", "KOR_ZAL", "-9.26|-2.13|-9.06|10.55|0.84|3.57|0.00", "-39.37|-9.06|44.85|3.57",
         nullptr},
    };
    const char *const boxNames[] = {"Fa/P_13_1", "Fa/P_14_1",  "Fa/P_14_1W", "Fa/P_13_2",
                                    "Fa/P_14_2", "Fa/P_14_2W", "Fa/P_15"};
    for (const auto &c : cases) {
        const QString number = QString::fromLatin1(c.number);
        SCOPED_TRACE(c.number);
        writeValid(number);
        EXPECT_EQ(file.value(QStringLiteral("Fa/RodzajFaktury")), QString::fromLatin1(c.kind));
        QStringList boxes;
        for (const char *box : boxNames)
            boxes << file.value(QString::fromLatin1(box));
        EXPECT_EQ(boxes.join(u'|'), QString::fromLatin1(c.boxes));
        QStringList rates;
        for (const QDomElement &row : file.elements(QStringLiteral("Fa/FaWiersz")))
            rates << row.firstChildElement(QStringLiteral("KursWaluty")).text();
        if (c.rowRate) {
            EXPECT_FALSE(rates.isEmpty());
            EXPECT_EQ(rates.filter(QString::fromLatin1(c.rowRate)).size(), rates.size())
                << rates.join(u' ').toStdString();
        } else {
            EXPECT_TRUE(rates.isEmpty()) << rates.join(u' ').toStdString();
        }
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT CAST(KWOTA_NETTO_STAWKA_23 AS NUMERIC(18,2)) || '|' || "
                                  "CAST(KWOTA_VAT_STAWKA_23 AS NUMERIC(18,2)) || '|' || "
                                  "CAST(KWOTA_NETTO_STAWKA_8 AS NUMERIC(18,2)) || '|' || "
                                  "CAST(KWOTA_VAT_STAWKA_8 AS NUMERIC(18,2)) FROM "
                                  "V_REJESTR_FAKTUR_ALL_SUMAN WHERE NR_FAKTURY = '")
                   + number + QStringLiteral("'")),
            QString::fromLatin1(c.register_));
        if (QLatin1String(c.kind) == QLatin1String("KOR_ROZ")) {
            EXPECT_EQ(file.value(QStringLiteral("Fa/DodatkowyOpis/Wartosc")),
                      QStringLiteral("050/A/NBP/2026, 2026-03-13"));
        }
    }
    // The final invoice's gross in the register is what its converted nets and VAT add up to,
    // 3050.28 + 701.58 + 1525.16 + 122.01 = 5399.03, as its printout says (not the remainder
    // converted whole, 1270 × 4.2512 = 5399.024 → 5399.02).
    EXPECT_EQ(scalar(QStringLiteral("SELECT CAST(KWOTA_BRUTTO AS NUMERIC(18,2)) FROM "
                                    "V_REJESTR_FAKTUR_ALL_SUMAN WHERE NR_FAKTURY = 'ZE/2'")),
              QStringLiteral("5399.03"));
}

// Chains whose final invoice takes off advances that are not in its own currency or were
// corrected, through FA(3) and the PLN register every JPK file, statement and printout reads.
// ZP: the order of ZR above in EUR, advance ZP/1 of 500.00 EUR at 4,3000 (declared, as ZE/1,
// 1214.71 / 279.37 and 607.33 / 48.59 zł); the final invoice ZP/2 is issued in złoty with the
// order restated at 4,2512: 1000 × 4.2512 = 4251.20 at 23 % (VAT 977.776 → 977.78) and 500 ×
// 4.2512 = 2125.60 at 8 % (VAT 170.048 → 170.05), gross 7524.63; left 7524.63 − 500 × 4.3 =
// 5374.63. The advance's parts go off in złoty at its own rate:
//   23 %: 4251.20 − 1214.71 = 3036.49, VAT 977.78 − 279.37 = 698.41
//   8 %:  2125.60 − 607.33 = 1518.27,  VAT 170.05 − 48.59 = 121.46; together 5374.63 = P_15
// (not the euro parts off złoty: 3968.71 / 912.81 and 1984.36 / 158.75, 251.69 zł of tax
// too much).
// ZK: advance ZK/1 of 500.00 EUR at 4,2512 on the order of ZR; KK/1, stored at 4,3000, lowers
// the repair to 900 (the order 1107 + 540 = 1647, the advance's parts as KB/1 above: 273.23 /
// 62.84 and 151.79 / 12.14 EUR); the final invoice ZK/2 at 4,2512, 1647 − 500 = 1147.00 left,
// takes off the advance as corrected (art. 106f ust. 3):
//   23 %: 900 − 273.23 = 626.77, VAT 207 − 62.84 = 144.16; × 4.2512: 2664.5246 → 2664.52,
//         612.853 → 612.85
//   8 %:  500 − 151.79 = 348.21, VAT 40 − 12.14 = 27.86;   × 4.2512: 1480.310 → 1480.31,
//         118.438 → 118.44
// so the chain declares 64.97 − 2.13 + 144.16 = 207.00 EUR of 23 % tax, the order's (not
// 282.49 / 64.97 and 141.24 / 11.30 off, 204.87 EUR).
TEST_F(EInvoiceAdvanceChain, AFinalInvoiceTakesOffItsAdvancesAtTheirOwnRatesAndAsCorrected)
{
    const QString eur = QStringLiteral("EUR");
    storeAdvance(QStringLiteral("ZP/1"), QString(), 0, 500, kOrder, eur, 4.3);
    storeAdvance(QStringLiteral("ZP/2"), QStringLiteral("ZP/1"), 2, 0,
                 {{QStringLiteral("Naprawa"), 1, 4251.20},
                  {QStringLiteral("Części"), 1, 2125.60, QStringLiteral("8")}});
    auto advance = storeAdvance(QStringLiteral("ZK/1"), QString(), 0, 500, kOrder, eur, 4.2512);
    storeCorrection(QStringLiteral("KK/1"), advance.get(), 2, orderWithRepair(900),
                    QStringLiteral("Zwrot"), QString(), QString(), 2, 4.3);
    storeAdvance(QStringLiteral("ZK/2"), QStringLiteral("ZK/1"), 2, 0, orderWithRepair(900), eur,
                 4.2512);
    for (const auto &[number, left] :
         {std::pair{"ZP/2", "5374.63"}, std::pair{"ZK/2", "1147.00"}}) {
        ASSERT_EQ(exec(QStringLiteral("UPDATE FAKTURY_ZAL SET WPLACONO = 0, POZOSTALO = %1 WHERE "
                                      "NR_FAKTURY = '%2'")
                           .arg(QString::fromLatin1(left), QString::fromLatin1(number))),
                  QString());
    }
    ASSERT_FALSE(HasFailure());

    const struct
    {
        const char *number;
        // P_13_1|P_14_1|P_14_1W|P_13_2|P_14_2|P_14_2W|P_15
        const char *boxes;
        // The PLN register: gross|VAT|net 23|VAT 23|net 8|VAT 8.
        const char *register_;
    } cases[] = {
        {"ZP/1", "282.49|64.97|279.37|141.24|11.30|48.59|500.00",
         // 1214.71 + 279.37 + 607.33 + 48.59 = 2150.00 (500 × 4.3)
         "2150.00|327.96|1214.71|279.37|607.33|48.59"},
        {"ZP/2", "3036.49|698.41|<missing>|1518.27|121.46|<missing>|5374.63",
         "5374.63|819.87|3036.49|698.41|1518.27|121.46"},
        {"ZK/2", "626.77|144.16|612.85|348.21|27.86|118.44|1147.00",
         // 2664.52 + 612.85 + 1480.31 + 118.44 = 4876.12
         "4876.12|731.29|2664.52|612.85|1480.31|118.44"},
    };
    const char *const boxNames[] = {"Fa/P_13_1", "Fa/P_14_1",  "Fa/P_14_1W", "Fa/P_13_2",
                                    "Fa/P_14_2", "Fa/P_14_2W", "Fa/P_15"};
    for (const auto &c : cases) {
        const QString number = QString::fromLatin1(c.number);
        SCOPED_TRACE(c.number);
        writeValid(number);
        QStringList boxes;
        for (const char *box : boxNames)
            boxes << file.value(QString::fromLatin1(box));
        EXPECT_EQ(boxes.join(u'|'), QString::fromLatin1(c.boxes));
        EXPECT_EQ(scalar(QStringLiteral("SELECT ") + kRegisterColumns
                         + QStringLiteral(" FROM V_REJESTR_FAKTUR_ALL_SUMAN WHERE NR_FAKTURY = '")
                         + number + QStringLiteral("'")),
                  QString::fromLatin1(c.register_));
    }
    EXPECT_EQ(file.value(QStringLiteral("Fa/RodzajFaktury")), QStringLiteral("ROZ"));
}

// ZAL/730, the advance of ZR above, and its final invoice ZAL/731, both of 15 March; then
// KZ/730, a correction of the advance lowering the repair to 900, also of 15 March but stored
// after the final invoice. The final invoice was issued before the correction existed, so its
// file keeps the advance as issued (as ZR/2 above): 1000 − 282.49 = 717.51, 230 − 64.97 =
// 165.03; 500 − 141.24 = 358.76, 40 − 11.30 = 28.70; P_15 1270.00 (not 726.77 / 167.16 and
// 348.21 / 27.86, the advance as corrected).
TEST_F(EInvoiceAdvanceChain, ACorrectionOfTheAdvanceStoredAfterTheFinalInvoiceLeavesItAsIssued)
{
    auto advance = storeAdvance(QStringLiteral("ZAL/730"), QString(), 0, 500, kOrder);
    storeAdvance(QStringLiteral("ZAL/731"), QStringLiteral("ZAL/730"), 2, 0, kOrder);
    ASSERT_EQ(exec(QStringLiteral("UPDATE FAKTURY_ZAL SET WPLACONO = 0, POZOSTALO = 1270 WHERE "
                                  "NR_FAKTURY = 'ZAL/731'")),
              QString());
    storeCorrection(QStringLiteral("KZ/730"), advance.get(), 2, orderWithRepair(900));
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(scalar(QStringLiteral("SELECT DATA_WYST FROM FAKTURY_KORYG WHERE NR_F_KORYG = "
                                    "'KZ/730'")),
              scalar(QStringLiteral("SELECT DATA_WYST FROM FAKTURY_ZAL WHERE NR_FAKTURY = "
                                    "'ZAL/731'")));

    expectDocument({"ZAL/731", "717.51", "165.03", "358.76", "28.70", "1270.00", "<missing>",
                    "1270.00|193.73|717.51|165.03|358.76|28.70"});
}
