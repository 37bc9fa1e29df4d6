#include "ViewEquality.h"
#include "ViewsDatabase.h"

#include <ReportViews.h>
#include <ViewCreation.h>

#include <gtest/gtest.h>

#include <QDate>

namespace {

QStringList split(const char *columns)
{
    return QString::fromLatin1(columns).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

const char *const kRateSplit
    = "NR_FAKTURY KWOTA_BRUTTO_STAWKA_23 KWOTA_BRUTTO_STAWKA_8 KWOTA_BRUTTO_STAWKA_5 "
      "KWOTA_NETTO_STAWKA_23 KWOTA_NETTO_STAWKA_8 KWOTA_NETTO_STAWKA_5 KWOTA_NETTO_STAWKA_0 "
      "KWOTA_NETTO_ZWOLNIENIE KWOTA_NETTO_NIEDOTYCZY KWOTA_NETTO_STAWKA_X KWOTA_VAT_STAWKA_23 "
      "KWOTA_VAT_STAWKA_8 KWOTA_VAT_STAWKA_5 KWOTA_VAT_STAWKA_X GTU_01 GTU_02 GTU_03 GTU_04 GTU_05 "
      "GTU_06 GTU_07 GTU_08 GTU_09 GTU_10 GTU_11 GTU_12 GTU_13";
const char *const kAmounts
    = "KWOTA_BRUTTO KWOTA_VAT KWOTA_NETTO_STAWKA_23 KWOTA_NETTO_STAWKA_8 KWOTA_NETTO_STAWKA_5 "
      "KWOTA_NETTO_STAWKA_0 KWOTA_NETTO_ZWOLNIENIE KWOTA_NETTO_NIEDOTYCZY KWOTA_NETTO_STAWKA_X "
      "KWOTA_VAT_STAWKA_23 KWOTA_VAT_STAWKA_8 KWOTA_VAT_STAWKA_5 KWOTA_VAT_STAWKA_X";
const char *const kGtu
    = "GTU_01 GTU_02 GTU_03 GTU_04 GTU_05 GTU_06 GTU_07 GTU_08 GTU_09 GTU_10 GTU_11 GTU_12 GTU_13";
const char *const kStatement
    = "NR_FAKTURY ID_SPRZEDAWCY DATA_WYST ID_KONTRAHENTA ID_KONTRAHENTA_DANE KWOTA_NETTO "
      "KWOTA_BRUTTO KWOTA_VAT ZAPLACONA POZOSTALO FORMA_PL RODZAJ DATA_PL DATA_SP WALUTA NETTO "
      "BRUTTO VAT POZOSTALO_WALUTA";
const char *const kJpkRow
    = "DATA_WYST DATA_SPRZEDAZY NR_FAKTURY ID_SPRZEDAWCY ID_KONTRAHENTA KWOTA_NETTO_STAWKA_23 "
      "KWOTA_VAT_STAWKA_23 KWOTA_NETTO_STAWKA_8 KWOTA_VAT_STAWKA_8 KWOTA_NETTO_STAWKA_5 "
      "KWOTA_VAT_STAWKA_5 KWOTA_NETTO_ZWOLNIENIE KWOTA_NETTO_NIEDOTYCZY KWOTA_NETTO_STAWKA_0 "
      "KWOTA_BRUTTO WALUTA KWOTA_VAT_STAWKA_23_C KWOTA_VAT_STAWKA_8_C KWOTA_VAT_STAWKA_5_C";
const char *const kPositions
    = "NR_FAKTURY LP NAZWA_TOWARU MIARA ILOSC NET_UNIT NET STAWKA_VAT GROSS_UNIT GROSS TYP";

QStringList registerRow(bool withKsefNumber = true)
{
    return split(withKsefNumber ? "NR_FAKTURY NUMER_KSEF RODZAJ TYP SPLIT_PAYMENT JPK_FLAG"
                                : "NR_FAKTURY RODZAJ TYP SPLIT_PAYMENT JPK_FLAG")
           + split(kGtu)
           + split("ID_SPRZEDAWCY DATA_WYST DATA_SPRZEDAZY IDENT_KONTRAHENTA "
                   "IDENT_KONTRAHENTA_DANE")
           + split(kAmounts);
}

QStringList purchaseRow()
{
    return split("IDENT NR_FAKTURY ID_SPRZEDAWCY DATA_WYST IDENT_KONTRAHENTA "
                 "IDENT_KONTRAHENTA_DANE")
           + split(kAmounts);
}

struct ExpectedView
{
    const char *name;
    QStringList columns;
};

// Every view in creation order with its columns, as the readers expect them.
std::vector<ExpectedView> expectedViews()
{
    const QStringList rateSplit = split(kRateSplit);
    const QStringList reg = registerRow();
    const QStringList advanceRegister
        = split("NR_FAKTURY RODZAJ ID_SPRZEDAWCY DATA_WYST DATA_SPRZEDAZY IDENT_KONTRAHENTA "
                "IDENT_KONTRAHENTA_DANE")
          + split(kAmounts);
    return {
        {"V_REJESTR_FAKTUR_ZAL_DANE",
         split("NR_FAKTURY NUMER_KSEF ID_SPRZEDAWCY DATA_WYST DATA_SPRZEDAZY IDENT_KONTRAHENTA "
               "IDENT_KONTRAHENTA_DANE JPK_FLAG WPLACONO NETTO BRUTTO WARTOSCVAT LICZOD KURS "
               "KONCOWA")},
        {"V_REJESTR_FAKTUR_VATN", rateSplit},
        {"V_REJESTR_FAKTUR_VAT_S", rateSplit},
        {"V_REJESTR_FAKTUR_VAT_SUMAN", reg},
        {"V_REJESTR_FAKTUR_VAT_SUMAN_JPK", reg},
        {"V_REG_ADVANCE_ITEMS", rateSplit},
        {"V_REG_ADVANCE_ITEMS_SUM", rateSplit},
        {"V_REG_ADVANCES_SUM", split("NR_FAKTURY NETTO BRUTTO WARTOSCVAT") + rateSplit.mid(1, 14)},
        {"V_REG_ADVANCE_FINAL", reg},
        {"V_REG_ADVANCE_FINAL_JPK", reg},
        {"V_REG_ADVANCE", advanceRegister},
        {"V_REG_ADVANCE_JPK", advanceRegister},
        {"V_REJESTR_FAKTUR_EXP", rateSplit},
        {"V_REJESTR_FAKTUR_EXP_S", rateSplit},
        {"V_REJESTR_FAKTUR_EXP_SUMA", reg},
        {"V_REJESTR_FAKTUR_EXP_SUMA_JPK", reg},
        {"V_REJESTR_FAKTUR_ZAGR_SUMA", reg},
        {"V_REJESTR_FAKTUR_ZAGR_SUMA_JPK", reg},
        {"V_REJESTR_FAKTUR_ZAL", rateSplit},
        {"V_REJESTR_FAKTUR_ZAL_S", rateSplit},
        // Before the register of FAKTURY_ZAL: a final invoice takes off its advances as
        // their corrections left them.
        {"V_REJESTR_FKTR_KORYGUJACYCHN", rateSplit},
        {"V_REJESTR_FKTR_KORYGUJACYCH_S", rateSplit},
        {"V_REJESTR_FAKTUR_ZAL_SUMAN_DOC",
         split("NR_FAKTURY ID_SPRZEDAWCY DATA_WYST IDENT_KONTRAHENTA IDENT_KONTRAHENTA_DANE")
             + split(kAmounts)},
        {"V_REJESTR_FAKTUR_ZAL_SUMAN", reg},
        {"V_REJESTR_FKTR_KOR_SUMN", reg},
        {"V_REJESTR_FKTR_KOR_SUMN_JPK", reg},
        {"V_REJESTR_FAKTUR_ALL_SUMAN", reg},
        {"V_REG_ADVANCE_KSEF", registerRow(false)},
        {"V_REJESTR_FAKTUR_ZAK", rateSplit},
        {"V_REJESTR_FAKTUR_ZAK_S", rateSplit},
        {"V_REJESTR_FAKTUR_ZAK_SUMA", purchaseRow()},
        {"V_REJESTR_FKTR_ZAK_KOR", rateSplit},
        {"V_REJESTR_FKTR_ZAK_KOR_S", rateSplit},
        {"V_REJESTR_FKTR_ZAK_KOR_SUM", purchaseRow()},
        {"V_REJESTR_FAKTUR_ZAK_ALL", purchaseRow()},
        {"V_ZESTAWIENIE_FAKTUR_VAT", split(kStatement)},
        {"V_ZESTAWIENIE_FAKTUR_ZALK", split(kStatement)},
        {"V_ZESTAWIENIE_FKTR_KORYGUJACYCH", split(kStatement)},
        {"V_ZESTAWIENIE_FAKTUR_ALL",
         split("NR_FAKTURY ID_SPRZEDAWCY DATA_WYST ID_KONTRAHENTA KWOTA_NETTO KWOTA_BRUTTO "
               "KWOTA_VAT ZAPLACONA POZOSTALO FORMA_PL RODZAJ DATA_PL DATA_SP WALUTA NETTO BRUTTO "
               "VAT POZOSTALO_WALUTA FIRMA NIP")},
        {"V_ZESTAWIENIE_FAKTUR_ZAK",
         split("NR_FAKTURY ZAMOWIENIE JPK_FLAG ID_SPRZEDAWCY DATA_WYST DATA_SP ID_KONTRAHENTA "
               "ID_KONTRAHENTA_DANE KWOTA_NETTO KWOTA_BRUTTO KWOTA_VAT ZAPLACONA POZOSTALO "
               "FORMA_PL DATA_PL DATA_SPRZEDAZY ZDARZENIE TYPE")},
        {"V_PKPIR",
         split("NR_FAKTURY NR_KSIEGA IDENT_SPRZEDAWCY DATA_WYSTAWIENIA IDENT_KONTRAHENTA "
               "IDENT_KONTRAHENTA_DANE KWOTA_NETTO ZDARZENIE KOL")},
        {"V_JPK_FA", split(kJpkRow)
                         + split("TYP DATA_SP SPLIT_PAYMENT RODZAJ_FAKTURY TYP_ZWOLNIENIA "
                                 "PODSTAWA_ZWOLNIENIA PRZYCZYNA_KOREKTY NR_KORYG DATA_KORYG "
                                 "IS_KSEF_PATTERN")},
        {"V_JPK_FA_POSITIONS", split(kPositions)},
        {"V_JPK_FA_POSITIONS_ZAL", split(kPositions)},
        {"V_INVOICE_ADVANCE_ALL", split("NR_FAKTURY BRUTTO KONCOWA")},
        {"V_E_INVOICES",
         split(kJpkRow)
             + split("ID_ODBIORCY TYP DATA_SP SPLIT_PAYMENT RODZAJ_FAKTURY TYP_ZWOLNIENIA "
                     "PODSTAWA_ZWOLNIENIA PRZYCZYNA_KOREKTY NR_KORYG DATA_KORYG KURS "
                     "MIEJSCE_WYST KURS_DATA KURSZ UWAGI DODATKOWYTEKST ZAMOWIENIE "
                     "NR_KSEF_FA_KORYGOWANEJ DATA_PL TERMIN_PL FORMA_PL ZAPLACONA WPLACONO "
                     "POZOSTALO KURS2 KURSZ2 KURS_DATA2 SUB_TYPE_OF_CORRECTION ID_KONTRAHENTA2")},
        {"V_E_INVOICES_ITEMS", split(kPositions) + split("PKWIU GTU PREVIOUS_STATE")},
    };
}

const QDate kDay(2026, 3, 10);

// A sales invoice header of FAKTURY.
void addInvoice(ViewsDatabase &db, const QString &number, double netto, double vat, double brutto,
                const QString &liczOd, double kurs, int rodzaj = 0,
                const QString &customer = QStringLiteral("K1"))
{
    db.run(
        QStringLiteral(
            "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, ID_KONTRAHENTA2, "
            "DATA_WYST, DATA_SP, DATA_PL, NETTO, WARTOSCVAT, BRUTTO, LICZOD, KURS, WALUTA, "
            "ZAPLACONA, WPLACONO, POZOSTALO, WPLACONO_KP, RODZAJ, ITYP, SPLIT_PAYMENT, JPK_FLAG) "
            "VALUES (?, 'S1', ?, '', ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, 0, ?, 0, 0, 0)"),
        {number, customer, kDay, kDay, kDay, netto, vat, brutto, liczOd, kurs,
         kurs == 1.0 ? QStringLiteral("PLN") : QStringLiteral("EUR"), brutto, rodzaj});
}

// One item line of an item table (the correction lines are keyed by NR_F_KORYG).
void addItem(ViewsDatabase &db, const QString &table, const QString &number, int lp,
             const QString &vatCode, double netto, double vat, double brutto,
             const QString &code = QString(), double ilosc = 1.0)
{
    const QString key = table == QLatin1String("WYST_POZYCJE_KORYG") ? QStringLiteral("NR_F_KORYG")
                                                                     : QStringLiteral("NR_FAKTURY");
    // The e-invoice views read the gross unit price and PKWiU of these three.
    const bool withGrossUnit = table == QLatin1String("WYST_POZYCJE")
                               || table == QLatin1String("WYST_POZYCJE_ZAL")
                               || table == QLatin1String("WYST_POZYCJE_KORYG");
    db.run(
        QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + key
            + QStringLiteral(", LP, NAZWA, JM, ILOSC, NETTO_JEDN, NETTO, VAT, KWOTAVAT, BRUTTO, "
                             "CODE")
            + (withGrossUnit ? QStringLiteral(", BRUTTO_JEDN, PKWIU) VALUES (?, ?, 'towar', "
                                              "'szt', ?, ?, ?, ?, ?, ?, ?, 0, '')")
                             : QStringLiteral(") VALUES (?, ?, 'towar', 'szt', ?, ?, ?, ?, ?, "
                                              "?, ?)")),
        {number, lp, ilosc, ilosc == 0.0 ? 0.0 : netto / ilosc, netto, vatCode, vat, brutto, code});
}

// One line of a rate-only item table (purchase lines, purchase correction lines).
void addRateLine(ViewsDatabase &db, const QString &table, const QString &key, const QString &number,
                 const QString &vatCode, double netto, double vat, double brutto)
{
    db.run(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + key
               + QStringLiteral(", LP, VAT, NETTO, KWOTAVAT, BRUTTO, CODE) "
                                "VALUES (?, 1, ?, ?, ?, ?, '')"),
           {number, vatCode, netto, vat, brutto});
}

class ReportViews : public ::testing::Test
{
protected:
    double amount(const char *view, const char *column, const QString &number,
                  const char *key = "NR_FAKTURY")
    {
        const QVariant v = db.value(QStringLiteral("SELECT ") + QString::fromLatin1(column)
                                        + QStringLiteral(" FROM ") + QString::fromLatin1(view)
                                        + QStringLiteral(" WHERE ") + QString::fromLatin1(key)
                                        + QStringLiteral(" = ?"),
                                    {number});
        EXPECT_FALSE(v.isNull()) << view << "." << column << " of " << number.toStdString();
        return v.toDouble();
    }

    // A copy of the built template: the real tables of the current schema and the views
    // that the program's own upgrade made over them.
    void SetUp() override { ASSERT_EQ(db.userViews().size(), 47); }

    // Whatever rows a case stored, every view gives exactly the rows of its earlier text.
    void TearDown() override
    {
        if (HasFatalFailure())
            return;
        createReferenceViews(db);
        if (!HasFatalFailure())
            expectSameAsReferenceViews(db);
    }

    ViewsDatabase db{ViewsDatabase::TemplateCopy()};
};

TEST_F(ReportViews, CreatesAll47ViewsWithTheirColumnsInOrder)
{
    // Made again from nothing over the real tables, as every upgrade does.
    dropAllViews(db);
    ASSERT_TRUE(db.userViews().isEmpty());
    const int before = db.reconnects();
    ASSERT_TRUE(createViews(db));
    const auto expected = expectedViews();
    ASSERT_EQ(expected.size(), 47u);
    ASSERT_EQ(reportViews().size(), 47u);
    EXPECT_EQ(db.userViews().size(), 47);
    for (size_t i = 0; i < expected.size(); ++i) {
        const QString name = QString::fromLatin1(expected[i].name);
        EXPECT_EQ(reportViews()[i].name, name) << "creation order at " << i;
        EXPECT_EQ(db.columnsOf(name), expected[i].columns) << expected[i].name;
    }
    // One reconnection after the last group.
    EXPECT_EQ(db.reconnects() - before, 1);

    // Every text column must be able to hold its values: a column declared with fewer
    // characters than its bytes fails on every read.
    const auto tooShort = db.rows(QStringLiteral(
        "SELECT TRIM(RF.RDB$RELATION_NAME) || '.' || TRIM(RF.RDB$FIELD_NAME) "
        "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
        "WHERE R.RDB$VIEW_BLR IS NOT NULL AND COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 "
        "AND F.RDB$FIELD_TYPE IN (14, 37) AND F.RDB$FIELD_LENGTH > 0 "
        "AND COALESCE(F.RDB$CHARACTER_LENGTH, 0) = 0"));
    for (const QVariantList &row : tooShort)
        ADD_FAILURE() << row.value(0).toString().toStdString();
}

TEST_F(ReportViews, SalesRegisterSplitsByRateCodeAndConvertsAtTheRate)
{
    // Net-based invoice: one line per rate code.
    addInvoice(db, QStringLiteral("F/1"), 300.0, 23.0, 323.0, QStringLiteral("netto"), 1.0);
    const QString f1 = QStringLiteral("F/1");
    addItem(db, QStringLiteral("WYST_POZYCJE"), f1, 1, QStringLiteral("23"), 100.0, 23.0, 123.0,
            QStringLiteral("GTU_05"));
    addItem(db, QStringLiteral("WYST_POZYCJE"), f1, 2, QStringLiteral("np."), 50.0, 0.0, 50.0,
            QStringLiteral("GTU_05"));
    addItem(db, QStringLiteral("WYST_POZYCJE"), f1, 3, QStringLiteral("0"), 40.0, 0.0, 40.0);
    addItem(db, QStringLiteral("WYST_POZYCJE"), f1, 4, QStringLiteral("7"), 10.0, 0.7, 10.7);
    addItem(db, QStringLiteral("WYST_POZYCJE"), f1, 5, QStringLiteral("zw."), 100.0, 0.0, 100.0);
    // Gross-based invoice: the VAT comes out of the gross total.
    addInvoice(db, QStringLiteral("F/2"), 100.0, 23.0, 123.0, QStringLiteral("brutto"), 1.0);
    addItem(db, QStringLiteral("WYST_POZYCJE"), QStringLiteral("F/2"), 1, QStringLiteral("23"),
            100.0, 23.0, 123.0);
    // Euro invoice at 4.5.
    addInvoice(db, QStringLiteral("F/3"), 100.01, 23.0, 123.01, QStringLiteral("netto"), 4.5);
    addItem(db, QStringLiteral("WYST_POZYCJE"), QStringLiteral("F/3"), 1, QStringLiteral("23"),
            100.01, 23.0, 123.01);

    const char *reg = "V_REJESTR_FAKTUR_VAT_SUMAN";
    EXPECT_NEAR(amount(reg, "KWOTA_NETTO_STAWKA_23", f1), 100.0, 1e-9);
    EXPECT_NEAR(amount(reg, "KWOTA_VAT_STAWKA_23", f1), 23.0, 1e-9);
    EXPECT_NEAR(amount(reg, "KWOTA_NETTO_NIEDOTYCZY", f1), 50.0, 1e-9);
    EXPECT_NEAR(amount(reg, "KWOTA_NETTO_STAWKA_0", f1), 40.0, 1e-9);
    EXPECT_NEAR(amount(reg, "KWOTA_NETTO_ZWOLNIENIE", f1), 100.0, 1e-9);
    EXPECT_NEAR(amount(reg, "KWOTA_NETTO_STAWKA_X", f1), 10.0, 1e-9);
    EXPECT_NEAR(amount(reg, "KWOTA_VAT_STAWKA_X", f1), 0.7, 1e-9);
    EXPECT_NEAR(amount(reg, "KWOTA_BRUTTO", f1), 323.0, 1e-9);
    EXPECT_EQ(db.value(QStringLiteral(
                           "SELECT GTU_05 FROM V_REJESTR_FAKTUR_VAT_SUMAN WHERE NR_FAKTURY = ?"),
                       {f1})
                  .toInt(),
              2);
    EXPECT_EQ(db.value(QStringLiteral(
                           "SELECT GTU_01 FROM V_REJESTR_FAKTUR_VAT_SUMAN WHERE NR_FAKTURY = ?"),
                       {f1})
                  .toInt(),
              0);
    // 'np.' and '0' lines have no VAT of their own.
    EXPECT_NEAR(amount("V_REJESTR_FAKTUR_VAT_S", "KWOTA_NETTO_STAWKA_8", f1), 0.0, 1e-9);

    EXPECT_NEAR(amount(reg, "KWOTA_VAT_STAWKA_23", QStringLiteral("F/2")), 23.0, 1e-9);
    EXPECT_NEAR(amount(reg, "KWOTA_NETTO_STAWKA_23", QStringLiteral("F/2")), 100.0, 1e-9);
    EXPECT_NEAR(amount(reg, "KWOTA_BRUTTO", QStringLiteral("F/2")), 123.0, 1e-9);

    // Each amount is multiplied by KURS and then cast to two decimals: 100.01 * 4.5 = 450.045.
    EXPECT_NEAR(amount(reg, "KWOTA_NETTO_STAWKA_23", QStringLiteral("F/3")), 450.05, 1e-9);
    EXPECT_NEAR(amount(reg, "KWOTA_VAT", QStringLiteral("F/3")), 103.5, 1e-9);
    EXPECT_NEAR(
        amount("V_REJESTR_FAKTUR_VAT_SUMAN_JPK", "KWOTA_NETTO_STAWKA_23", QStringLiteral("F/3")),
        100.01, 1e-9);
    EXPECT_NEAR(amount("V_JPK_FA", "KWOTA_NETTO_STAWKA_23", QStringLiteral("F/3")), 100.01, 1e-9);
    EXPECT_NEAR(amount("V_JPK_FA", "KWOTA_VAT_STAWKA_23_C", QStringLiteral("F/3")), 103.5, 1e-9);
    EXPECT_EQ(
        db.value(QStringLiteral("SELECT WALUTA FROM V_JPK_FA WHERE NR_FAKTURY = 'F/3'")).toString(),
        QStringLiteral("EUR"));

    // The union that the register printout, JPK and KSeF read.
    EXPECT_EQ(db.value(QStringLiteral("SELECT COUNT(*) FROM V_REJESTR_FAKTUR_ALL_SUMAN")).toInt(),
              3);
    // Statement: gross basis takes the gross, net basis net plus VAT, both in PLN.
    EXPECT_NEAR(amount("V_ZESTAWIENIE_FAKTUR_VAT", "KWOTA_BRUTTO", QStringLiteral("F/3")),
                450.05 + 103.5, 1e-9);
    EXPECT_NEAR(amount("V_ZESTAWIENIE_FAKTUR_VAT", "KWOTA_NETTO", QStringLiteral("F/2")), 100.0,
                1e-9);
}

TEST_F(ReportViews, CorrectionHoldsTheChangeAndReportsTheCorrectedLinesNegated)
{
    addInvoice(db, QStringLiteral("F/1"), 100.0, 23.0, 123.0, QStringLiteral("netto"), 1.0);
    addItem(db, QStringLiteral("WYST_POZYCJE"), QStringLiteral("F/1"), 1, QStringLiteral("23"),
            100.0, 23.0, 123.0);
    // The correction header holds the change, its lines the state after correction.
    db.run(QStringLiteral("INSERT INTO FAKTURY_KORYG (NR_F_KORYG, NR_FAKTURY, DATA_WYST, DATA_SP, "
                          "NETTO, WARTOSCVAT, BRUTTO, LICZOD, KURS, WALUTA, RODZAJ_KOR, "
                          "NUMER_KSEF, ID_KONTRAHENTA2) VALUES ('K/1', 'F/1', ?, ?, -20, -4.6, "
                          "-24.6, 'netto', 1, 'PLN', 'F', 'KSEF-K', '')"),
           {kDay, kDay});
    addItem(db, QStringLiteral("WYST_POZYCJE_KORYG"), QStringLiteral("K/1"), 1,
            QStringLiteral("23"), 80.0, 18.4, 98.4);

    const QString k1 = QStringLiteral("K/1");
    const char *reg = "V_REJESTR_FKTR_KOR_SUMN";
    EXPECT_NEAR(amount(reg, "KWOTA_BRUTTO", k1), -24.6, 1e-9);
    EXPECT_NEAR(amount(reg, "KWOTA_VAT", k1), -4.6, 1e-9);
    EXPECT_NEAR(amount(reg, "KWOTA_NETTO_STAWKA_23", k1), -20.0, 1e-9);
    EXPECT_NEAR(amount(reg, "KWOTA_VAT_STAWKA_23", k1), -4.6, 1e-9);
    EXPECT_NEAR(amount("V_REJESTR_FKTR_KOR_SUMN_JPK", "KWOTA_NETTO_STAWKA_23", k1), -20.0, 1e-9);
    EXPECT_NEAR(amount("V_ZESTAWIENIE_FKTR_KORYGUJACYCH", "KWOTA_NETTO", k1), -20.0, 1e-9);
    EXPECT_NEAR(amount("V_ZESTAWIENIE_FKTR_KORYGUJACYCH", "KWOTA_BRUTTO", k1), -24.6, 1e-9);
    EXPECT_NEAR(amount("V_PKPIR", "KWOTA_NETTO", k1), -20.0, 1e-9);
    // The correction's own KSeF number and the corrected invoice's type.
    EXPECT_EQ(
        db.value(QStringLiteral(
                     "SELECT NUMER_KSEF FROM V_REJESTR_FKTR_KOR_SUMN WHERE NR_FAKTURY = 'K/1'"))
            .toString(),
        QStringLiteral("KSEF-K"));
    EXPECT_EQ(
        db.value(QStringLiteral("SELECT RODZAJ_FAKTURY FROM V_JPK_FA WHERE NR_FAKTURY = 'K/1'"))
            .toString(),
        QStringLiteral("KOREKTA"));

    // JPK: the state before negated, then the state after, under the correction's number.
    const auto positions = db.rows(QStringLiteral(
        "SELECT NET, GROSS FROM V_JPK_FA_POSITIONS WHERE NR_FAKTURY = 'K/1' ORDER BY NET"));
    ASSERT_EQ(positions.size(), 2u);
    EXPECT_NEAR(positions[0][0].toDouble(), -100.0, 1e-9);
    EXPECT_NEAR(positions[0][1].toDouble(), -123.0, 1e-9);
    EXPECT_NEAR(positions[1][0].toDouble(), 80.0, 1e-9);
    // E-invoice: the state before positive, marked as previous.
    const auto items = db.rows(QStringLiteral("SELECT NET, PREVIOUS_STATE FROM V_E_INVOICES_ITEMS "
                                              "WHERE NR_FAKTURY = 'K/1' ORDER BY NET"));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_NEAR(items[0][0].toDouble(), 80.0, 1e-9);
    EXPECT_EQ(items[0][1].toString(), QStringLiteral("0"));
    EXPECT_NEAR(items[1][0].toDouble(), 100.0, 1e-9);
    EXPECT_EQ(items[1][1].toString(), QStringLiteral("1"));
}

TEST_F(ReportViews, AdvanceInvoiceCountsItsPaidShare)
{
    // Gross-based, 123.00 at 23 per cent, half paid.
    db.run(QStringLiteral("INSERT INTO FAKTURY_ZAL (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                          "ID_KONTRAHENTA2, DATA_WYST, DATA_SP, NETTO, WARTOSCVAT, BRUTTO, LICZOD, "
                          "KURS, WALUTA, WPLACONO, POZOSTALO, RODZAJ, KONCOWA, JPK_FLAG) VALUES "
                          "('Z/1', 'S1', 'K1', '', ?, ?, 100, 23, 123, 'brutto', 1, 'PLN', 61.5, "
                          "61.5, 6, 0, 0)"),
           {kDay, kDay});
    addItem(db, QStringLiteral("WYST_POZYCJE_ZAL"), QStringLiteral("Z/1"), 1, QStringLiteral("23"),
            100.0, 23.0, 123.0);

    const QString z1 = QStringLiteral("Z/1");
    for (const char *view : {"V_REJESTR_FAKTUR_ZAL_SUMAN", "V_REG_ADVANCE_KSEF"}) {
        EXPECT_NEAR(amount(view, "KWOTA_NETTO_STAWKA_23", z1), 50.0, 1e-9) << view;
        EXPECT_NEAR(amount(view, "KWOTA_VAT_STAWKA_23", z1), 11.5, 1e-9) << view;
        EXPECT_NEAR(amount(view, "KWOTA_BRUTTO", z1), 61.5, 1e-9) << view;
    }
    // The document view keeps the full split and the paid gross.
    EXPECT_NEAR(amount("V_REJESTR_FAKTUR_ZAL_SUMAN_DOC", "KWOTA_BRUTTO", z1), 61.5, 1e-9);
    EXPECT_NEAR(amount("V_REJESTR_FAKTUR_ZAL_SUMAN_DOC", "KWOTA_NETTO_STAWKA_23", z1), 100.0, 1e-9);
}

TEST_F(ReportViews, FinalAdvanceInvoiceSharesWhatIsLeftOverItsRatesByGross)
{
    // Net-based, 1000.00 at 23 per cent and 500.00 at 8 per cent (gross 1770.00): an advance
    // of 1000.00, and 770.00 left for the final invoice.
    for (const char *row : {"('Z/1', 'S1', 'K1', '', ?, ?, 1500, 270, 1770, 'netto', 1, 'PLN', "
                            "1000, 770, 6, 0, 0, 'Z/1')",
                            "('Z/2', 'S1', 'K1', '', ?, ?, 1500, 270, 1770, 'netto', 1, 'PLN', 0, "
                            "770, 6, 1, 0, 'Z/1')"}) {
        db.run(QStringLiteral("INSERT INTO FAKTURY_ZAL (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                              "ID_KONTRAHENTA2, DATA_WYST, DATA_SP, NETTO, WARTOSCVAT, BRUTTO, "
                              "LICZOD, KURS, WALUTA, WPLACONO, POZOSTALO, RODZAJ, KONCOWA, "
                              "JPK_FLAG, NR_GLOWNY) VALUES ")
                   + QString::fromLatin1(row),
               {kDay, kDay});
    }
    for (const char *number : {"Z/1", "Z/2"}) {
        addItem(db, QStringLiteral("WYST_POZYCJE_ZAL"), QString::fromLatin1(number), 1,
                QStringLiteral("23"), 1000.0, 230.0, 1230.0);
        addItem(db, QStringLiteral("WYST_POZYCJE_ZAL"), QString::fromLatin1(number), 2,
                QStringLiteral("8"), 500.0, 40.0, 540.0);
    }

    // The advance by gross shares: 1000 * 1230 / 1770 = 694.92, VAT 694.92 * 23 / 123 =
    // 129.94, net 564.98; the rest 305.08 at 8 %, VAT 22.60, net 282.48. The final invoice is
    // the order less the advance: 1000 - 564.98 = 435.02 / 230 - 129.94 = 100.06 and
    // 500 - 282.48 = 217.52 / 40 - 22.60 = 17.40, together exactly the 770.00 left.
    const struct
    {
        const char *column;
        double expected;
    } cases[] = {
        {"KWOTA_BRUTTO", 770.0},           {"KWOTA_VAT", 117.46},
        {"KWOTA_NETTO_STAWKA_23", 435.02}, {"KWOTA_VAT_STAWKA_23", 100.06},
        {"KWOTA_NETTO_STAWKA_8", 217.52},  {"KWOTA_VAT_STAWKA_8", 17.40},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(amount("V_REJESTR_FAKTUR_ZAL_SUMAN", c.column, QStringLiteral("Z/2")),
                    c.expected, 1e-9)
            << c.column;
    EXPECT_EQ(db.value(QStringLiteral("SELECT KONCOWA FROM V_REJESTR_FAKTUR_ZAL_DANE WHERE "
                                      "NR_FAKTURY = 'Z/2'"))
                  .toInt(),
              1);
}

TEST_F(ReportViews, FinalAdvanceInvoiceCarriesOnlyWhatTheEarlierAdvancesDidNot)
{
    struct Advance
    {
        const char *number;
        double netto;
        int koncowa;
    };
    // Two advances and the final invoice of one chain, net-based at 23 per cent.
    for (const Advance &a :
         {Advance{"A/1", 100.0, 0}, Advance{"A/2", 200.0, 0}, Advance{"A/3", 1000.0, 1}}) {
        const QString number = QString::fromLatin1(a.number);
        db.run(QStringLiteral("INSERT INTO INVOICE_ADVANCE (NR_FAKTURY, ID_SPRZEDAWCY, "
                              "ID_KONTRAHENTA, ID_KONTRAHENTA2, DATA_WYST, DATA_SP, NETTO, "
                              "WARTOSCVAT, BRUTTO, LICZOD, KURS, WALUTA, KONCOWA, NR_GLOWNY, "
                              "POZOSTALO) VALUES (?, 'S1', 'K1', '', ?, ?, ?, ?, ?, 'netto', 1, "
                              "'PLN', ?, 'A/1', 0)"),
               {number, kDay, kDay, a.netto, a.netto * 0.23, a.netto * 1.23, a.koncowa});
        addItem(db, QStringLiteral("INVOICE_ADVANCE_ITEMS"), number, 1, QStringLiteral("23"),
                a.netto, a.netto * 0.23, a.netto * 1.23);
    }

    const QString last = QStringLiteral("A/3");
    EXPECT_EQ(db.value(QStringLiteral("SELECT COUNT(*) FROM V_REG_ADVANCE_FINAL")).toInt(), 3);
    EXPECT_NEAR(amount("V_REG_ADVANCE_FINAL", "KWOTA_NETTO_STAWKA_23", last), 700.0, 1e-9);
    EXPECT_NEAR(amount("V_REG_ADVANCE_FINAL", "KWOTA_VAT_STAWKA_23", last), 161.0, 1e-9);
    EXPECT_NEAR(amount("V_REG_ADVANCE_FINAL", "KWOTA_BRUTTO", last), 861.0, 1e-9);
    EXPECT_NEAR(amount("V_REG_ADVANCE_FINAL", "KWOTA_NETTO_STAWKA_23", QStringLiteral("A/2")),
                200.0, 1e-9);
    // The full amounts of the final invoice, for its corrections.
    EXPECT_NEAR(amount("V_REG_ADVANCE", "KWOTA_NETTO_STAWKA_23", last), 1000.0, 1e-9);
    // JPK reports the earlier advances' lines negated under the final invoice's number.
    const auto lines = db.rows(
        QStringLiteral("SELECT NET FROM V_JPK_FA_POSITIONS WHERE NR_FAKTURY = 'A/3' ORDER BY NET"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NEAR(lines[0][0].toDouble(), -200.0, 1e-9);
    EXPECT_NEAR(lines[1][0].toDouble(), -100.0, 1e-9);
    // The statement of sales declares what the register does: each advance invoice, and the
    // final invoice less the advances, 100 + 200 + 700 = 1000 net in all, the order.
    EXPECT_EQ(db.value(QStringLiteral("SELECT COUNT(*) FROM V_ZESTAWIENIE_FAKTUR_ZALK")).toInt(),
              3);
    EXPECT_EQ(db.value(QStringLiteral("SELECT MAX(RODZAJ) FROM V_ZESTAWIENIE_FAKTUR_ZALK")).toInt(),
              0);
    EXPECT_NEAR(amount("V_ZESTAWIENIE_FAKTUR_ZALK", "KWOTA_NETTO", last), 700.0, 1e-9);
    EXPECT_NEAR(amount("V_ZESTAWIENIE_FAKTUR_ZALK", "KWOTA_BRUTTO", last), 861.0, 1e-9);
    EXPECT_NEAR(db.value(QStringLiteral("SELECT SUM(KWOTA_NETTO) FROM V_ZESTAWIENIE_FAKTUR_ZALK"))
                    .toDouble(),
                1000.0, 1e-9);
    // The ledger takes the final invoice only.
    EXPECT_EQ(db.value(QStringLiteral("SELECT COUNT(*) FROM V_PKPIR")).toInt(), 1);
    EXPECT_NEAR(amount("V_PKPIR", "KWOTA_NETTO", last), 1000.0, 1e-9);
}

TEST_F(ReportViews, CorrectionLineWithoutNetUnitPriceDerivesItFromTheGross)
{
    struct Case
    {
        const char *correction;
        const char *rate;
        double netUnit;
    };
    // Each corrects an invoice of its own: corrections of one invoice would build on one
    // another.
    const Case cases[] = {{"K/23", "23", 100.0}, {"K/ZW", "zw.", 123.0}, {"K/EMPTY", "", 123.0}};
    for (const Case &c : cases) {
        const QString number = QString::fromLatin1(c.correction);
        db.run(QStringLiteral("INSERT INTO FAKTURY_KORYG (NR_F_KORYG, NR_FAKTURY, DATA_WYST, "
                              "RODZAJ_KOR, LICZOD, KURS) VALUES (?, ?, ?, 'F', 'netto', 1)"),
               {number, QString(QStringLiteral("F/") + number), kDay});
        db.run(QStringLiteral("INSERT INTO WYST_POZYCJE_KORYG (NR_F_KORYG, LP, NAZWA, JM, ILOSC, "
                              "NETTO_JEDN, NETTO, VAT, KWOTAVAT, BRUTTO, CODE, BRUTTO_JEDN, PKWIU) "
                              "VALUES (?, 1, 'x', 'szt', 1, 0, 100, ?, 23, 123, '', 123, '')"),
               {number, QString::fromLatin1(c.rate)});
    }
    for (const Case &c : cases) {
        EXPECT_NEAR(db.value(QStringLiteral("SELECT NET_UNIT FROM V_E_INVOICES_ITEMS "
                                            "WHERE NR_FAKTURY = ? AND PREVIOUS_STATE = '0'"),
                             {QString::fromLatin1(c.correction)})
                        .toDouble(),
                    c.netUnit, 1e-9)
            << c.correction;
    }
}

TEST_F(ReportViews, ExportRegisterStartsIn2017AndTakesTheVatFromTheNet)
{
    for (const QDate &issued : {QDate(2016, 12, 31), QDate(2017, 1, 1)}) {
        const QString number = QStringLiteral("E/") + QString::number(issued.year());
        db.run(QStringLiteral("INSERT INTO FAKTURY_EXPO (NR_FAKTURY, ID_SPRZEDAWCY, "
                              "ID_KONTRAHENTA, ID_KONTRAHENTA2, DATA_WYST, DATA_SP, NETTO, "
                              "WARTOSCVAT, KURS, WALUTA, JPK_FLAG) VALUES (?, 'S1', 'K1', '', ?, "
                              "?, 100, 23, 4, 'EUR', 0)"),
               {number, issued, issued});
        addItem(db, QStringLiteral("WYST_POZYCJE_EXPO"), number, 1, QStringLiteral("23"), 100.0,
                22.0, 122.0);
    }

    const auto rows = db.rows(QStringLiteral(
        "SELECT NR_FAKTURY, RODZAJ, SPLIT_PAYMENT, KWOTA_BRUTTO, KWOTA_VAT_STAWKA_23 "
        "FROM V_REJESTR_FAKTUR_EXP_SUMA"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].toString(), QStringLiteral("E/2017"));
    EXPECT_EQ(rows[0][1].toInt(), 12);
    EXPECT_EQ(rows[0][2].toString(), QStringLiteral("0"));
    EXPECT_NEAR(rows[0][3].toDouble(), 492.0, 1e-9);
    // 23 per cent of the net, not the items' own VAT.
    EXPECT_NEAR(rows[0][4].toDouble(), 92.0, 1e-9);
    EXPECT_NEAR(
        amount("V_REJESTR_FAKTUR_EXP_SUMA_JPK", "KWOTA_VAT_STAWKA_23", QStringLiteral("E/2017")),
        23.0, 1e-9);
}

TEST_F(ReportViews, ZeroGrossOrZeroQuantityDoesNotBreakAnyView)
{
    // An advance invoice of gross 0 (its paid share divides by the gross) and lines of
    // quantity 0 (the gross unit price divides by the quantity).
    db.run(QStringLiteral("INSERT INTO FAKTURY_ZAL (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                          "ID_KONTRAHENTA2, DATA_WYST, DATA_SP, NETTO, WARTOSCVAT, BRUTTO, LICZOD, "
                          "KURS, WALUTA, WPLACONO, POZOSTALO, RODZAJ, KONCOWA) VALUES "
                          "('Z/0', 'S1', 'K1', '', ?, ?, 0, 0, 0, 'netto', 1, 'PLN', 0, 0, 6, 1)"),
           {kDay, kDay});
    addItem(db, QStringLiteral("WYST_POZYCJE_ZAL"), QStringLiteral("Z/0"), 1, QStringLiteral("23"),
            100.0, 23.0, 123.0, QString(), 0.0);
    db.run(
        QStringLiteral("INSERT INTO FAKTURY_ZAL (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                       "ID_KONTRAHENTA2, DATA_WYST, DATA_SP, NETTO, WARTOSCVAT, BRUTTO, LICZOD, "
                       "KURS, WALUTA, WPLACONO, POZOSTALO, RODZAJ, KONCOWA) VALUES "
                       "('Z/00', 'S1', 'K1', '', ?, ?, 0, 0, 0, 'brutto', 1, 'PLN', 0, 0, 6, 0)"),
        {kDay, kDay});
    addItem(db, QStringLiteral("WYST_POZYCJE_ZAL"), QStringLiteral("Z/00"), 1, QStringLiteral("23"),
            100.0, 23.0, 123.0);
    addInvoice(db, QStringLiteral("F/0"), 0.0, 0.0, 0.0, QStringLiteral("brutto"), 1.0);
    addItem(db, QStringLiteral("WYST_POZYCJE"), QStringLiteral("F/0"), 1, QStringLiteral("23"),
            100.0, 23.0, 123.0, QString(), 0.0);
    db.run(QStringLiteral("INSERT INTO FAKTURY_KORYG (NR_F_KORYG, NR_FAKTURY, DATA_WYST, NETTO, "
                          "WARTOSCVAT, BRUTTO, LICZOD, KURS, RODZAJ_KOR) VALUES "
                          "('K/0', 'F/0', ?, 0, 0, 0, 'brutto', 1, 'F')"),
           {kDay});
    db.run(QStringLiteral("INSERT INTO WYST_POZYCJE_KORYG (NR_F_KORYG, LP, NAZWA, JM, ILOSC, "
                          "NETTO_JEDN, NETTO, VAT, KWOTAVAT, BRUTTO, CODE, BRUTTO_JEDN, PKWIU) "
                          "VALUES ('K/0', 1, 'x', 'szt', 0, 0, 0, '-100', 0, 0, NULL, 50, '')"));

    for (const ReportViewDefinition &view : reportViews()) {
        EXPECT_NO_THROW(db.rows(QStringLiteral("SELECT * FROM ") + view.name))
            << view.name.toStdString();
    }
    // No paid share without a gross: the amounts are 0.
    EXPECT_NEAR(
        amount("V_REJESTR_FAKTUR_ZAL_SUMAN", "KWOTA_NETTO_STAWKA_23", QStringLiteral("Z/0")), 0.0,
        1e-9);
    EXPECT_NEAR(amount("V_REG_ADVANCE_KSEF", "KWOTA_VAT", QStringLiteral("Z/0")), 0.0, 1e-9);
    // No unit price without a quantity.
    EXPECT_TRUE(db.value(QStringLiteral(
                             "SELECT GROSS_UNIT FROM V_JPK_FA_POSITIONS WHERE NR_FAKTURY = 'F/0'"))
                    .isNull());
}

TEST_F(ReportViews, StatementShowsTheCustomerOrForOwnDocumentsTheIssuer)
{
    const QString party
        = QStringLiteral(" (IDENT, FIRMA, NAME, NAZWISKO, NIP) VALUES (?, ?, ?, ?, ?)");
    db.run(QStringLiteral("INSERT INTO KONTRAHENCI") + party,
           {QStringLiteral("K1"), QString(), QStringLiteral("Jan"), QStringLiteral("Kowalski"),
            QStringLiteral("111")});
    db.run(QStringLiteral("INSERT INTO KONTRAHENCI") + party,
           {QStringLiteral("K2"), QStringLiteral("Firma K2"), QString(), QString(),
            QStringLiteral("222")});
    db.run(QStringLiteral("INSERT INTO SPRZEDAWCY") + party,
           {QStringLiteral("S1"), QStringLiteral("Warsztat"), QString(), QString(),
            QStringLiteral("999")});
    addInvoice(db, QStringLiteral("F/1"), 100.0, 23.0, 123.0, QStringLiteral("netto"), 1.0, 0);
    addInvoice(db, QStringLiteral("F/2"), 100.0, 23.0, 123.0, QStringLiteral("netto"), 1.0, 0,
               QStringLiteral("K2"));
    addInvoice(db, QStringLiteral("RR/1"), 100.0, 0.0, 100.0, QStringLiteral("netto"), 1.0, 5);
    db.run(
        QStringLiteral("INSERT INTO KP (ID, FAKTURA, KWOTA, DATA) VALUES ('KP/1', 'F/2', 20, ?)"),
        {kDay});
    // The part of the invoice the vouchers pay, as every save of a voucher keeps it.
    db.run(QStringLiteral("UPDATE FAKTURY SET WPLACONO_KP = 20 WHERE NR_FAKTURY = 'F/2'"));

    auto firmOf = [this](const char *number) {
        return db
            .value(
                QStringLiteral("SELECT FIRMA FROM V_ZESTAWIENIE_FAKTUR_ALL WHERE NR_FAKTURY = ?"),
                {QString::fromLatin1(number)})
            .toString();
    };
    EXPECT_EQ(firmOf("F/1"), QStringLiteral("Jan Kowalski"));
    EXPECT_EQ(firmOf("F/2"), QStringLiteral("Firma K2"));
    EXPECT_EQ(firmOf("RR/1"), QStringLiteral("Warsztat"));
    // Cash receipts lower what is left to pay.
    EXPECT_NEAR(amount("V_ZESTAWIENIE_FAKTUR_VAT", "POZOSTALO", QStringLiteral("F/2")), 103.0,
                1e-9);
    EXPECT_NEAR(amount("V_ZESTAWIENIE_FAKTUR_VAT", "POZOSTALO", QStringLiteral("F/1")), 123.0,
                1e-9);
}

// A foreign-language invoice is a sales invoice with a payment due, as the debtors' list
// counts it: the sales statement lists it with what is still to pay, in złoty at its rate.
// Z/1: 100,00 EUR net + 23,00 VAT = 123,00 EUR at 4,25: 425,00 + 97,75 = 522,75 zł, 23,00 EUR
// paid at issue, so 100,00 EUR = 425,00 zł left. Z/2: the same, marked paid: nothing left.
TEST_F(ReportViews, StatementListsForeignLanguageInvoicesWithWhatIsLeftToPay)
{
    const QString insert = QStringLiteral(
        "INSERT INTO FAKTURY_ZAGR (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, "
        "DATA_SP, DATA_PL, NETTO, WARTOSCVAT, BRUTTO, LICZOD, WPLACONO, POZOSTALO, ZAPLACONA, "
        "WALUTA, KURS) VALUES (?, 'S1', 'K1', ?, ?, ?, 100, 23, 123, 'netto', 23, 100, ?, 'EUR', "
        "4.25)");
    db.run(insert, {QStringLiteral("Z/1"), kDay, kDay, kDay, 1});
    db.run(insert, {QStringLiteral("Z/2"), kDay, kDay, kDay, 0});
    const char *view = "V_ZESTAWIENIE_FAKTUR_ALL";
    EXPECT_NEAR(amount(view, "KWOTA_BRUTTO", QStringLiteral("Z/1")), 522.75, 1e-9);
    EXPECT_NEAR(amount(view, "KWOTA_NETTO", QStringLiteral("Z/1")), 425.0, 1e-9);
    EXPECT_NEAR(amount(view, "POZOSTALO", QStringLiteral("Z/1")), 425.0, 1e-9);
    EXPECT_NEAR(amount(view, "POZOSTALO_WALUTA", QStringLiteral("Z/1")), 100.0, 1e-9);
    EXPECT_NEAR(amount(view, "RODZAJ", QStringLiteral("Z/1")), 31.0, 1e-9);
    EXPECT_NEAR(amount(view, "POZOSTALO", QStringLiteral("Z/2")), 0.0, 1e-9);
    EXPECT_NEAR(amount(view, "POZOSTALO_WALUTA", QStringLiteral("Z/2")), 0.0, 1e-9);
    // The earlier view texts, which every view is compared with at the end, left them out.
    db.run(QStringLiteral("DELETE FROM FAKTURY_ZAGR"));
}

TEST_F(ReportViews, PurchaseRegisterAndItsCorrection)
{
    db.run(QStringLiteral("INSERT INTO ZAKUPOWE (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                          "ID_KONTRAHENTA2, DATA_WYST, DATA_SP, ZAMOWIENIE, NETTO, WARTOSCVAT, "
                          "BRUTTO, LICZOD, KURS, RODZAJ) VALUES ('Z1', 'S1', 'D1', '', ?, ?, "
                          "'FV 7/2026', 100, 23, 123, 'brutto', 4.3, 11)"),
           {kDay, kDay});
    addRateLine(db, QStringLiteral("POZYCJE_ZAK"), QStringLiteral("NR_FAKTURY"),
                QStringLiteral("Z1"), QStringLiteral("23"), 100.0, 23.0, 123.0);
    db.run(QStringLiteral("INSERT INTO FAKTURY_KORYG_RR (NR_F_KORYG, NR_FAKTURY, ZAMOWIENIE, "
                          "DATA_WYST, DATA_SP, NETTO, WARTOSCVAT, BRUTTO, KURS, LICZOD) VALUES "
                          "('KR1', 'Z1', '', ?, ?, -10, -2.3, -12.3, 1, 'netto')"),
           {kDay.addDays(5), kDay.addDays(4)});
    addRateLine(db, QStringLiteral("WYST_POZYCJE_KORYG_RR"), QStringLiteral("NR_F_KORYG"),
                QStringLiteral("KR1"), QStringLiteral("23"), 90.0, 20.7, 110.7);

    // 123.00 gross at 23 per cent: 100.00 net and 23.00 VAT, each times 4.3.
    EXPECT_NEAR(
        amount("V_REJESTR_FAKTUR_ZAK_SUMA", "KWOTA_NETTO_STAWKA_23", QStringLiteral("Z1"), "IDENT"),
        430.0, 1e-9);
    EXPECT_NEAR(
        amount("V_REJESTR_FAKTUR_ZAK_SUMA", "KWOTA_VAT_STAWKA_23", QStringLiteral("Z1"), "IDENT"),
        98.9, 1e-9);
    EXPECT_EQ(
        db.value(QStringLiteral("SELECT NR_FAKTURY FROM V_REJESTR_FAKTUR_ZAK_SUMA")).toString(),
        QStringLiteral("FV 7/2026"));
    // The correction row: its change of −10.00 net at the invoice's rate 4.3 (the state after,
    // 90.00 × 4.3 = 387.00, less the invoice's 430.00), whatever rate the correction carries.
    EXPECT_NEAR(amount("V_REJESTR_FKTR_ZAK_KOR_SUM", "KWOTA_NETTO_STAWKA_23", QStringLiteral("Z1"),
                       "IDENT"),
                -43.0, 1e-9);
    EXPECT_EQ(db.value(QStringLiteral("SELECT COUNT(*) FROM V_REJESTR_FAKTUR_ZAK_ALL")).toInt(), 2);
    // The statement: the correction's own dates and amounts.
    EXPECT_EQ(
        db
            .value(QStringLiteral(
                "SELECT DATA_SPRZEDAZY FROM V_ZESTAWIENIE_FAKTUR_ZAK WHERE NR_FAKTURY = 'KR1'"))
            .toDate(),
        kDay.addDays(5));
    // −2.30 of VAT at the invoice's 4.3.
    EXPECT_NEAR(amount("V_ZESTAWIENIE_FAKTUR_ZAK", "KWOTA_VAT", QStringLiteral("KR1")), -9.89,
                1e-9);
    // The ledger books the purchase under its supplier's number.
    EXPECT_NEAR(amount("V_PKPIR", "KWOTA_NETTO", QStringLiteral("FV 7/2026")), 430.0, 1e-9);
}

// A purchase's input tax is deductible in the month of its delivery but never before its
// invoice exists: the VAT files declare it at the later of the two dates.
TEST_F(ReportViews, APurchaseIsDeclaredAtTheLaterOfItsDeliveryAndItsInvoice)
{
    const struct
    {
        const char *number;
        QDate issued;
        QVariant delivered;
        QDate declared;
    } cases[] = {
        {"Z/LATE", QDate(2026, 6, 1), QDate(2026, 5, 29), QDate(2026, 6, 1)},
        {"Z/EARLY", QDate(2026, 4, 28), QDate(2026, 5, 3), QDate(2026, 5, 3)},
        {"Z/SAME", kDay, kDay, kDay},
        {"Z/NODELIVERY", kDay, QVariant(QMetaType(QMetaType::QDate)), kDay},
    };
    for (const auto &c : cases) {
        db.run(QStringLiteral("INSERT INTO ZAKUPOWE (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                              "ID_KONTRAHENTA2, DATA_WYST, DATA_SP, NETTO, WARTOSCVAT, BRUTTO, "
                              "LICZOD, KURS, RODZAJ) VALUES (?, 'S1', 'D1', '', ?, ?, 100, 23, "
                              "123, 'netto', 1, 11)"),
               {QString::fromLatin1(c.number), c.issued, c.delivered});
        EXPECT_EQ(db.value(QStringLiteral("SELECT DATA_SPRZEDAZY FROM V_ZESTAWIENIE_FAKTUR_ZAK "
                                          "WHERE NR_FAKTURY = ?"),
                           {QString::fromLatin1(c.number)})
                      .toDate(),
                  c.declared)
            << c.number;
    }
}

// Where the buyer owes the tax, a purchase is declared at its tax point: a service (an import
// of services, art. 28b) or a reverse-charge supply when performed, an intra-Community
// acquisition at its invoice but no later than the 15th of the month after the delivery. The
// event is read in any case and spacing, as the JPK writer reads it.
TEST_F(ReportViews, ASelfAssessedPurchaseIsDeclaredAtItsTaxPoint)
{
    const struct
    {
        const char *number;
        const char *event;
        QDate issued;
        QVariant delivered;
        QDate declared;
    } cases[] = {
        {"S/PERFORMED", "Import usług", QDate(2026, 10, 2), QDate(2026, 9, 29), QDate(2026, 9, 29)},
        {"S/UPPER", "IMPORT  USŁUG", QDate(2026, 10, 2), QDate(2026, 9, 29), QDate(2026, 9, 29)},
        {"S/NODELIVERY", "Import usług", QDate(2026, 10, 2), QVariant(QMetaType(QMetaType::QDate)),
         QDate(2026, 10, 2)},
        {"W/INVOICED", "Wewnątrzwspólnotowe nabycie towarów", QDate(2026, 9, 28),
         QDate(2026, 10, 5), QDate(2026, 9, 28)},
        {"W/LATE", "Wewnątrzwspólnotowe nabycie towarów", QDate(2026, 11, 3), QDate(2026, 9, 10),
         QDate(2026, 10, 15)},
        {"W/ONTHE15TH", "WNT - części", QDate(2026, 10, 15), QDate(2026, 9, 30),
         QDate(2026, 10, 15)},
        {"W/DECEMBER", "nabycie wewnątrzwspólnotowe", QDate(2027, 1, 20), QDate(2026, 12, 31),
         QDate(2027, 1, 15)},
        {"R/PERFORMED", "Zakup stali - odwrotne obciążenie", QDate(2026, 10, 2), QDate(2026, 9, 29),
         QDate(2026, 9, 29)},
        {"D/LATEINVOICE", "Zakup materiałów", QDate(2026, 10, 2), QDate(2026, 9, 29),
         QDate(2026, 10, 2)},
        {"D/WNTOWO", "Zakup wntowo", QDate(2026, 10, 2), QDate(2026, 9, 29), QDate(2026, 10, 2)},
    };
    for (const auto &c : cases) {
        db.run(QStringLiteral("INSERT INTO ZAKUPOWE (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                              "ID_KONTRAHENTA2, DATA_WYST, DATA_SP, NETTO, WARTOSCVAT, BRUTTO, "
                              "LICZOD, KURS, RODZAJ, ZDARZENIE) VALUES (?, 'S1', 'D1', '', ?, ?, "
                              "100, 23, 123, 'netto', 1, 11, ?)"),
               {QString::fromLatin1(c.number), c.issued, c.delivered, QString::fromUtf8(c.event)});
        EXPECT_EQ(db.value(QStringLiteral("SELECT DATA_SPRZEDAZY FROM V_ZESTAWIENIE_FAKTUR_ZAK "
                                          "WHERE NR_FAKTURY = ?"),
                           {QString::fromLatin1(c.number)})
                      .toDate(),
                  c.declared)
            << c.number;
    }
}

// The ledger books every kind of correction at its own date, in its own month, with the
// issuer, counterparty, event and column of the document it corrects.
TEST_F(ReportViews, TheLedgerBooksEachCorrectionAtItsOwnDate)
{
    const QDate later = kDay.addDays(40);
    addInvoice(db, QStringLiteral("F/1"), 100.0, 23.0, 123.0, QStringLiteral("netto"), 1.0);
    db.run(QStringLiteral("INSERT INTO FAKTURY_ZAL (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                          "ID_KONTRAHENTA2, DATA_WYST, NETTO, WARTOSCVAT, BRUTTO, LICZOD, KURS, "
                          "KONCOWA) VALUES ('ZL/1', 'S1', 'K1', '', ?, 100, 23, 123, 'netto', 1, "
                          "1)"),
           {kDay});
    db.run(QStringLiteral("INSERT INTO INVOICE_ADVANCE (NR_FAKTURY, ID_SPRZEDAWCY, "
                          "ID_KONTRAHENTA, ID_KONTRAHENTA2, DATA_WYST, DATA_SP, NETTO, "
                          "WARTOSCVAT, BRUTTO, LICZOD, KURS, WALUTA, KONCOWA, NR_GLOWNY, "
                          "POZOSTALO) VALUES ('A/1', 'S1', 'K1', '', ?, ?, 100, 23, 123, "
                          "'netto', 1, 'PLN', 1, 'A/1', 0)"),
           {kDay, kDay});
    db.run(QStringLiteral("INSERT INTO ZAKUPOWE (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                          "ID_KONTRAHENTA2, DATA_WYST, DATA_SP, NETTO, WARTOSCVAT, BRUTTO, "
                          "LICZOD, KURS, RODZAJ) VALUES ('Z/1', 'S1', 'D1', '', ?, ?, 100, 23, "
                          "123, 'netto', 1, 11)"),
           {kDay, kDay});
    for (const char *table : {"FAKTURY", "FAKTURY_ZAL", "INVOICE_ADVANCE", "ZAKUPOWE"})
        db.run(QStringLiteral("UPDATE ") + QString::fromLatin1(table)
               + QStringLiteral(" SET ZDARZENIE = 'Zdarzenie', KOL = '07'"));
    const struct
    {
        const char *correction;
        const char *corrected;
        const char *kind;
    } sales[] = {{"K/F", "F/1", "F"}, {"K/T", "ZL/1", "T"}, {"K/ZAL", "A/1", "ZAL"}};
    for (const auto &c : sales)
        db.run(QStringLiteral("INSERT INTO FAKTURY_KORYG (NR_F_KORYG, NR_FAKTURY, "
                              "ID_SPRZEDAWCY, ID_KONTRAHENTA, ID_KONTRAHENTA2, DATA_WYST, "
                              "DATA_SP, NETTO, WARTOSCVAT, BRUTTO, LICZOD, KURS, WALUTA, "
                              "RODZAJ_KOR) VALUES (?, ?, 'S9', 'K9', '', ?, ?, -20, -4.6, -24.6, "
                              "'netto', 1, 'PLN', ?)"),
               {QString::fromLatin1(c.correction), QString::fromLatin1(c.corrected), later, later,
                QString::fromLatin1(c.kind)});
    db.run(QStringLiteral("INSERT INTO FAKTURY_KORYG_RR (NR_F_KORYG, NR_FAKTURY, ZAMOWIENIE, "
                          "DATA_WYST, DATA_SP, NETTO, WARTOSCVAT, BRUTTO, KURS, LICZOD) VALUES "
                          "('K/RR', 'Z/1', '', ?, ?, -20, -4.6, -24.6, 1, 'netto')"),
           {later, later});

    const struct
    {
        const char *number;
        const char *counterparty;
    } booked[] = {{"K/F", "K1"}, {"K/T", "K1"}, {"K/ZAL", "K1"}, {"K/RR", "D1"}};
    for (const auto &[number, counterparty] : booked) {
        const auto found = db.rows(
            QStringLiteral("SELECT DATA_WYSTAWIENIA, IDENT_SPRZEDAWCY, IDENT_KONTRAHENTA, "
                           "ZDARZENIE, KOL, KWOTA_NETTO FROM V_PKPIR WHERE NR_FAKTURY = ?"),
            {QString::fromLatin1(number)});
        ASSERT_EQ(found.size(), 1u) << number;
        EXPECT_EQ(found[0][0].toDate(), later) << number;
        EXPECT_EQ(found[0][1].toString(), QStringLiteral("S1")) << number;
        EXPECT_EQ(found[0][2].toString(), QLatin1String(counterparty)) << number;
        EXPECT_EQ(found[0][3].toString(), QStringLiteral("Zdarzenie")) << number;
        EXPECT_EQ(found[0][4].toString().trimmed(), QStringLiteral("07")) << number;
        EXPECT_NEAR(found[0][5].toDouble(), -20.0, 1e-9) << number;
    }
}

// Foreign-language and export invoices are sales like any other: the ledger books each as a
// sale ("Sprzedaż wyrobów, usług i towarów") in the sales column (07) at its issue date, at its net
// in złoty at the invoice's rate, as the register declares it. Z/1: 1000,00 EUR at 23 % and 4,2512
// = 4251,20 zł; Z/2 computed from gross prices, 615,00 EUR at 23 % = 500,00 EUR net = 2125,60 zł;
// E/1: 1234,56 + 765,44 USD at 0 % = 2000,00 USD at 3,9876 = 7975,20 zł; E/2, stored without lines,
// its header's 100,00 USD = 398,76 zł.
TEST_F(ReportViews, TheLedgerBooksForeignLanguageAndExportInvoicesAsSalesInZloty)
{
    const QDate issued(2026, 8, 5);
    const QString foreign = QStringLiteral(
        "INSERT INTO FAKTURY_ZAGR (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, ID_KONTRAHENTA2, "
        "DATA_WYST, DATA_SP, NETTO, WARTOSCVAT, BRUTTO, LICZOD, ZAPLACONA, WALUTA, KURS) VALUES "
        "(?, 'S1', 'K1', '', ?, ?, ?, ?, ?, ?, 1, 'EUR', 4.2512)");
    db.run(foreign,
           {QStringLiteral("Z/1"), issued, issued, 1000.0, 230.0, 1230.0, QStringLiteral("netto")});
    addItem(db, QStringLiteral("WYST_POZYCJE_ZAGR"), QStringLiteral("Z/1"), 1, QStringLiteral("23"),
            1000.0, 230.0, 1230.0);
    db.run(foreign,
           {QStringLiteral("Z/2"), issued, issued, 500.0, 115.0, 615.0, QStringLiteral("brutto")});
    addItem(db, QStringLiteral("WYST_POZYCJE_ZAGR"), QStringLiteral("Z/2"), 1, QStringLiteral("23"),
            500.0, 115.0, 615.0);
    const QString exportInvoice = QStringLiteral(
        "INSERT INTO FAKTURY_EXPO (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, ID_KONTRAHENTA2, "
        "DATA_WYST, DATA_SP, NETTO, WARTOSCVAT, BRUTTO, KURS, WALUTA, JPK_FLAG) VALUES (?, 'S1', "
        "'K1', '', ?, ?, ?, 0, ?, 3.9876, 'USD', 0)");
    db.run(exportInvoice, {QStringLiteral("E/1"), issued, issued, 2000.0, 2000.0});
    addItem(db, QStringLiteral("WYST_POZYCJE_EXPO"), QStringLiteral("E/1"), 1, QStringLiteral("0"),
            1234.56, 0.0, 1234.56);
    addItem(db, QStringLiteral("WYST_POZYCJE_EXPO"), QStringLiteral("E/1"), 2, QStringLiteral("0"),
            765.44, 0.0, 765.44);
    db.run(exportInvoice, {QStringLiteral("E/2"), issued, issued, 100.0, 100.0});

    const struct
    {
        const char *number;
        double net;
    } booked[] = {{"Z/1", 4251.20}, {"Z/2", 2125.60}, {"E/1", 7975.20}, {"E/2", 398.76}};
    for (const auto &[number, net] : booked) {
        const auto found = db.rows(
            QStringLiteral("SELECT DATA_WYSTAWIENIA, IDENT_SPRZEDAWCY, IDENT_KONTRAHENTA, "
                           "NR_KSIEGA, KOL, KWOTA_NETTO, ZDARZENIE FROM V_PKPIR WHERE "
                           "NR_FAKTURY = ?"),
            {QString::fromLatin1(number)});
        ASSERT_EQ(found.size(), 1u) << number;
        EXPECT_EQ(found[0][0].toDate(), issued) << number;
        EXPECT_EQ(found[0][1].toString(), QStringLiteral("S1")) << number;
        EXPECT_EQ(found[0][2].toString(), QStringLiteral("K1")) << number;
        EXPECT_EQ(found[0][3].toString(), QString()) << number;
        EXPECT_EQ(found[0][4].toString(), QStringLiteral("07")) << number;
        EXPECT_NEAR(found[0][5].toDouble(), net, 1e-9) << number;
        EXPECT_EQ(found[0][6].toString(), QStringLiteral("Sprzedaż wyrobów, usług i towarów"))
            << number;
    }
    // The ledger and the sales statement give each the same net.
    for (const char *number : {"Z/1", "Z/2", "E/1"})
        EXPECT_NEAR(amount("V_ZESTAWIENIE_FAKTUR_ALL", "KWOTA_NETTO", QString::fromLatin1(number)),
                    amount("V_PKPIR", "KWOTA_NETTO", QString::fromLatin1(number)), 1e-9)
            << number;
    // The earlier view texts, which every view is compared with at the end, left them out.
    db.run(QStringLiteral("DELETE FROM FAKTURY_ZAGR"));
}

// An RR invoice is listed and booked at the product's value: the fund of 0,1 % withheld from
// the farmer is his levy and lowers neither the value nor the cost. The older kind kept with
// the sales invoices (type 9), 12 345,67 at 7 %: VAT 864,20 (864,1969), fund 12 (12,34567),
// the header holds 12 333,67 and 13 197,87; the statement and the ledger give 12 345,67 net
// and 13 209,87 gross. The RR invoice of the purchases (type 33), 5000,00 at 7 %: fund 5,00,
// the header holds 4995,00 and 5345,00; the purchase register's gross is 5350,00, its rates
// and tax as before.
TEST_F(ReportViews, AnRrInvoiceIsListedAndBookedAtTheProductsValue)
{
    addInvoice(db, QStringLiteral("RR/9"), 12333.67, 864.20, 13197.87, QStringLiteral("netto"), 1.0,
               9);
    addItem(db, QStringLiteral("WYST_POZYCJE"), QStringLiteral("RR/9"), 1, QStringLiteral("7"),
            12345.67, 864.20, 13209.87);
    EXPECT_NEAR(amount("V_ZESTAWIENIE_FAKTUR_VAT", "KWOTA_NETTO", QStringLiteral("RR/9")), 12345.67,
                1e-9);
    EXPECT_NEAR(amount("V_ZESTAWIENIE_FAKTUR_VAT", "KWOTA_BRUTTO", QStringLiteral("RR/9")),
                13209.87, 1e-9);
    EXPECT_NEAR(amount("V_ZESTAWIENIE_FAKTUR_VAT", "KWOTA_VAT", QStringLiteral("RR/9")), 864.20,
                1e-9);
    EXPECT_NEAR(amount("V_ZESTAWIENIE_FAKTUR_VAT", "NETTO", QStringLiteral("RR/9")), 12345.67,
                1e-9);
    EXPECT_NEAR(amount("V_ZESTAWIENIE_FAKTUR_ALL", "KWOTA_NETTO", QStringLiteral("RR/9")), 12345.67,
                1e-9);
    EXPECT_NEAR(amount("V_PKPIR", "KWOTA_NETTO", QStringLiteral("RR/9")), 12345.67, 1e-9);
    // Without the fund (type 5) the header is the value.
    addInvoice(db, QStringLiteral("RR/5"), 400.0, 28.0, 428.0, QStringLiteral("netto"), 1.0, 5);
    addItem(db, QStringLiteral("WYST_POZYCJE"), QStringLiteral("RR/5"), 1, QStringLiteral("7"),
            400.0, 28.0, 428.0);
    EXPECT_NEAR(amount("V_PKPIR", "KWOTA_NETTO", QStringLiteral("RR/5")), 400.0, 1e-9);

    db.run(QStringLiteral("INSERT INTO ZAKUPOWE (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                          "ID_KONTRAHENTA2, DATA_WYST, DATA_SP, ZAMOWIENIE, NETTO, WARTOSCVAT, "
                          "BRUTTO, LICZOD, KURS, RODZAJ) VALUES ('RR/33', 'S1', 'D1', '', ?, ?, "
                          "'', 4995, 350, 5345, 'netto', 1, 33)"),
           {kDay, kDay});
    addRateLine(db, QStringLiteral("POZYCJE_ZAK"), QStringLiteral("NR_FAKTURY"),
                QStringLiteral("RR/33"), QStringLiteral("7"), 5000.0, 350.0, 5350.0);
    EXPECT_NEAR(
        amount("V_REJESTR_FAKTUR_ZAK_SUMA", "KWOTA_BRUTTO", QStringLiteral("RR/33"), "IDENT"),
        5350.0, 1e-9);
    EXPECT_NEAR(amount("V_REJESTR_FAKTUR_ZAK_SUMA", "KWOTA_VAT", QStringLiteral("RR/33"), "IDENT"),
                350.0, 1e-9);
    EXPECT_NEAR(amount("V_ZESTAWIENIE_FAKTUR_ZAK", "KWOTA_BRUTTO", QStringLiteral("RR/33")), 5350.0,
                1e-9);
    // A correction of it to 4000 kg keeps the change of the amount paid its register row
    // always gave (compared with the earlier texts at the end).
    db.run(QStringLiteral("INSERT INTO FAKTURY_KORYG_RR (NR_F_KORYG, NR_FAKTURY, ZAMOWIENIE, "
                          "DATA_WYST, DATA_SP, NETTO, WARTOSCVAT, BRUTTO, KURS, LICZOD) VALUES "
                          "('KRR/33', 'RR/33', '', ?, ?, -999, -70, -1069, 1, 'netto')"),
           {kDay, kDay});
    addRateLine(db, QStringLiteral("WYST_POZYCJE_KORYG_RR"), QStringLiteral("NR_F_KORYG"),
                QStringLiteral("KRR/33"), QStringLiteral("7"), 4000.0, 280.0, 4280.0);
    // Declared and booked, it changes the product's value: 4000 - 5000 = -1000 net (the header's
    // -999 plus the fund's change from 5 to 4), -1070 gross, its tax -70.
    EXPECT_NEAR(amount("V_ZESTAWIENIE_FAKTUR_ZAK", "KWOTA_NETTO", QStringLiteral("KRR/33")),
                -1000.0, 1e-9);
    EXPECT_NEAR(amount("V_ZESTAWIENIE_FAKTUR_ZAK", "KWOTA_BRUTTO", QStringLiteral("KRR/33")),
                -1070.0, 1e-9);
    EXPECT_NEAR(amount("V_ZESTAWIENIE_FAKTUR_ZAK", "KWOTA_VAT", QStringLiteral("KRR/33")), -70.0,
                1e-9);
    EXPECT_NEAR(amount("V_PKPIR", "KWOTA_NETTO", QStringLiteral("KRR/33")), -1000.0, 1e-9);
    // A second correction, to 3500 kg, changes it from the first one's state: fund 4 to 4
    // (3,5 rounds to 4), the header's -500 is the whole change.
    db.run(QStringLiteral("INSERT INTO FAKTURY_KORYG_RR (NR_F_KORYG, NR_FAKTURY, ZAMOWIENIE, "
                          "DATA_WYST, DATA_SP, NETTO, WARTOSCVAT, BRUTTO, KURS, LICZOD) VALUES "
                          "('KRR/34', 'RR/33', '', ?, ?, -500, -35, -535, 1, 'netto')"),
           {kDay.addDays(1), kDay.addDays(1)});
    addRateLine(db, QStringLiteral("WYST_POZYCJE_KORYG_RR"), QStringLiteral("NR_F_KORYG"),
                QStringLiteral("KRR/34"), QStringLiteral("7"), 3500.0, 245.0, 3745.0);
    EXPECT_NEAR(amount("V_ZESTAWIENIE_FAKTUR_ZAK", "KWOTA_NETTO", QStringLiteral("KRR/34")), -500.0,
                1e-9);
    EXPECT_NEAR(amount("V_PKPIR", "KWOTA_NETTO", QStringLiteral("KRR/34")), -500.0, 1e-9);
    // The purchase register's gross of each is the change of the product's value and its
    // tax: 4280 - 5350 = -1070 (its header's -1069 is the change paid), then 3745 - 4280.
    const std::vector<QVariantList> gross
        = db.rows(QStringLiteral("SELECT KWOTA_BRUTTO FROM V_REJESTR_FKTR_ZAK_KOR_SUM WHERE "
                                 "IDENT = 'RR/33' ORDER BY DATA_WYST"));
    ASSERT_EQ(gross.size(), 2);
    EXPECT_NEAR(gross.at(0).at(0).toDouble(), -1070.0, 1e-9);
    EXPECT_NEAR(gross.at(1).at(0).toDouble(), -535.0, 1e-9);
}

TEST(ReportViewCycle, DropAllViewsRemovesEveryViewDependantsFirst)
{
    // The template's own views, as the upgrade left them, over the real tables.
    ViewsDatabase db{ViewsDatabase::TemplateCopy()};
    ASSERT_EQ(db.userViews().size(), 47);
    const QString procedures = QStringLiteral(
        "SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME STARTING WITH 'P_E_INVOICE'");
    ASSERT_EQ(db.value(procedures).toInt(), 2);
    const int before = db.reconnects();
    dropAllViews(db);
    EXPECT_TRUE(db.userViews().isEmpty());
    EXPECT_EQ(db.value(procedures).toInt(), 0);
    // One reconnection after the procedures over the views, one per view dropped and one at
    // the end.
    EXPECT_EQ(db.reconnects() - before, 49);
    // Without views, nothing is dropped and the connection is reopened once.
    dropAllViews(db);
    EXPECT_EQ(db.reconnects() - before, 50);
    // And the views and their procedures can be created again.
    EXPECT_TRUE(createViews(db));
    EXPECT_EQ(db.userViews().size(), 47);
    EXPECT_EQ(db.value(procedures).toInt(), 2);
}

// A view read by a procedure goes with the procedures, which come back with the views.
TEST(ReportViewCycle, DroppingAViewReadByAProcedureDropsTheProceduresFirst)
{
    ViewsDatabase db{ViewsDatabase::TemplateCopy()};
    dropViewWithDependants(db, QStringLiteral("V_E_INVOICES_ITEMS"));
    EXPECT_FALSE(db.userViews().contains(QStringLiteral("V_E_INVOICES_ITEMS")));
    EXPECT_EQ(db.value(QStringLiteral("SELECT COUNT(*) FROM RDB$PROCEDURES WHERE "
                                      "RDB$PROCEDURE_NAME STARTING WITH 'P_E_INVOICE'"))
                  .toInt(),
              0);
}

TEST(ReportViewCycle, AFailingViewStopsTheRunAndIsReportedAsFailure)
{
    // Without KSIEGA the ledger view, last of the third group, cannot be created.
    ViewsDatabase db({QStringLiteral("KSIEGA")});
    EXPECT_FALSE(createViews(db));
    const QStringList views = db.userViews();
    EXPECT_EQ(views.size(), 40);
    EXPECT_TRUE(views.contains(QStringLiteral("V_ZESTAWIENIE_FAKTUR_ZAK")));
    EXPECT_FALSE(views.contains(QStringLiteral("V_PKPIR")));
    EXPECT_FALSE(views.contains(QStringLiteral("V_JPK_FA")));
    // The hand-made tables get their storage-order column and its trigger first, then the
    // corrections' mark of what they correct, each kept by a reconnection, then the one at
    // the end.
    EXPECT_EQ(db.reconnects(), 4);
}

// Runs everything on a real database but cannot reopen the connection afterwards.
class ReconnectFails : public ISchemaExecutor
{
public:
    explicit ReconnectFails(ViewsDatabase &db)
        : m_db(db)
    {}
    bool execute(const QString &sql, QString &message) override
    {
        return m_db.execute(sql, message);
    }
    bool selectTexts(const QString &sql, const QStringList &parameters, QStringList &values,
                     QString &message) override
    {
        return m_db.selectTexts(sql, parameters, values, message);
    }
    bool reconnect(QString &message) override
    {
        message = QStringLiteral("connection lost");
        return false;
    }

private:
    ViewsDatabase &m_db;
};

TEST(ReportViewCycle, ViewsNotKeptByTheReconnectionAreNotReportedAsCreated)
{
    ViewsDatabase db;
    ReconnectFails executor(db);
    EXPECT_FALSE(createViews(executor));
}

TEST(ReportViewCycle, CreatingOverExistingViewsFails)
{
    ViewsDatabase db{ViewsDatabase::TemplateCopy()};
    ASSERT_EQ(db.userViews().size(), 47);
    EXPECT_FALSE(createViews(db));
    EXPECT_EQ(db.userViews().size(), 47);
}

} // namespace

namespace {

// Corrections whose rows the earlier texts computed otherwise (a chain, a foreign currency):
// checked against figures computed by hand, not against the earlier views.
class CorrectionChainViews : public ::testing::Test
{
protected:
    void addCorrection(const QString &number, const QString &invoice, double netto, double vat,
                       double brutto, double kurs)
    {
        db.run(QStringLiteral("INSERT INTO FAKTURY_KORYG (NR_F_KORYG, NR_FAKTURY, DATA_WYST, "
                              "DATA_SP, NETTO, WARTOSCVAT, BRUTTO, LICZOD, KURS, WALUTA, "
                              "RODZAJ_KOR, ID_KONTRAHENTA2, SUB_TYPE_OF_CORRECTION) VALUES (?, ?, "
                              "?, ?, ?, ?, ?, 'netto', ?, ?, 'F', '', 2)"),
               {number, invoice, kDay, kDay, netto, vat, brutto, kurs,
                kurs == 1.0 ? QStringLiteral("PLN") : QStringLiteral("EUR")});
    }
    double amount(const char *view, const char *column, const QString &number)
    {
        const QVariant v = db.value(QStringLiteral("SELECT ") + QString::fromLatin1(column)
                                        + QStringLiteral(" FROM ") + QString::fromLatin1(view)
                                        + QStringLiteral(" WHERE NR_FAKTURY = ?"),
                                    {number});
        EXPECT_FALSE(v.isNull()) << view << "." << column << " of " << number.toStdString();
        return v.toDouble();
    }

    ViewsDatabase db{ViewsDatabase::TemplateCopy()};
};

struct ExpectedAmount
{
    const char *number;
    const char *view;
    const char *column;
    double value;
};

// Invoice 3 x 10,15 at 23 % (30,45 / 7,00 / 37,45); K/1 sets 9,15 (27,45 / 6,31 / 33,76), K/2
// sets 8,15 (24,45 / 5,62 / 30,07) on the same day. Each changes the state before it by
// -3,00 / -0,69 / -3,69: the second starts from the first one's state, not from the invoice.
TEST_F(CorrectionChainViews, ASecondCorrectionChangesTheStateTheFirstLeft)
{
    addInvoice(db, QStringLiteral("F/C"), 30.45, 7.00, 37.45, QStringLiteral("netto"), 1.0);
    addItem(db, QStringLiteral("WYST_POZYCJE"), QStringLiteral("F/C"), 1, QStringLiteral("23"),
            30.45, 7.00, 37.45, QString(), 3);
    addCorrection(QStringLiteral("K/1"), QStringLiteral("F/C"), -3.00, -0.69, -3.69, 1.0);
    addItem(db, QStringLiteral("WYST_POZYCJE_KORYG"), QStringLiteral("K/1"), 1,
            QStringLiteral("23"), 27.45, 6.31, 33.76, QString(), 3);
    addCorrection(QStringLiteral("K/2"), QStringLiteral("F/C"), -3.00, -0.69, -3.69, 1.0);
    addItem(db, QStringLiteral("WYST_POZYCJE_KORYG"), QStringLiteral("K/2"), 1,
            QStringLiteral("23"), 24.45, 5.62, 30.07, QString(), 3);

    const ExpectedAmount expected[] = {
        {"K/1", "V_REJESTR_FKTR_KOR_SUMN", "KWOTA_NETTO_STAWKA_23", -3.00},
        {"K/1", "V_REJESTR_FKTR_KOR_SUMN", "KWOTA_VAT_STAWKA_23", -0.69},
        {"K/1", "V_REJESTR_FKTR_KOR_SUMN", "KWOTA_BRUTTO", -3.69},
        {"K/2", "V_REJESTR_FKTR_KOR_SUMN", "KWOTA_NETTO_STAWKA_23", -3.00},
        {"K/2", "V_REJESTR_FKTR_KOR_SUMN", "KWOTA_VAT_STAWKA_23", -0.69},
        {"K/2", "V_REJESTR_FKTR_KOR_SUMN", "KWOTA_VAT", -0.69},
        {"K/2", "V_REJESTR_FKTR_KOR_SUMN", "KWOTA_BRUTTO", -3.69},
        {"K/2", "V_REJESTR_FKTR_KOR_SUMN_JPK", "KWOTA_NETTO_STAWKA_23", -3.00},
        // What JPK_V7 reads (K_19, K_20) and JPK_FA and FA(3) read (P_13_1, P_14_1, P_15).
        {"K/2", "V_REJESTR_FAKTUR_ALL_SUMAN", "KWOTA_NETTO_STAWKA_23", -3.00},
        {"K/2", "V_REJESTR_FAKTUR_ALL_SUMAN", "KWOTA_VAT_STAWKA_23", -0.69},
        {"K/2", "V_JPK_FA", "KWOTA_NETTO_STAWKA_23", -3.00},
        {"K/2", "V_JPK_FA", "KWOTA_VAT_STAWKA_23", -0.69},
        {"K/2", "V_JPK_FA", "KWOTA_BRUTTO", -3.69},
        {"K/2", "V_E_INVOICES", "KWOTA_NETTO_STAWKA_23", -3.00},
        {"K/2", "V_E_INVOICES", "KWOTA_VAT_STAWKA_23", -0.69},
    };
    for (const ExpectedAmount &e : expected) {
        EXPECT_NEAR(amount(e.view, e.column, QString::fromLatin1(e.number)), e.value, 1e-9)
            << e.number << " " << e.view << "." << e.column;
    }

    // JPK_FA: the state before negated is the first correction's lines; the rows add up to
    // the change.
    const auto positions = db.rows(QStringLiteral(
        "SELECT NET, GROSS FROM V_JPK_FA_POSITIONS WHERE NR_FAKTURY = 'K/2' ORDER BY NET"));
    ASSERT_EQ(positions.size(), 2u);
    EXPECT_NEAR(positions[0][0].toDouble(), -27.45, 1e-9);
    EXPECT_NEAR(positions[0][1].toDouble(), -33.76, 1e-9);
    EXPECT_NEAR(positions[1][0].toDouble(), 24.45, 1e-9);
    // FA(3): StanPrzed is the first correction's line, the first correction's the invoice's.
    const auto before = [&](const char *number) {
        return db
            .value(QStringLiteral("SELECT NET FROM V_E_INVOICES_ITEMS WHERE NR_FAKTURY = ? "
                                  "AND PREVIOUS_STATE = '1'"),
                   {QString::fromLatin1(number)})
            .toDouble();
    };
    EXPECT_NEAR(before("K/1"), 30.45, 1e-9);
    EXPECT_NEAR(before("K/2"), 27.45, 1e-9);
    EXPECT_EQ(db.value(QStringLiteral("SELECT COUNT(*) FROM V_E_INVOICES_ITEMS WHERE "
                                      "NR_FAKTURY = 'K/2'"))
                  .toInt(),
              2);
}

// EUR invoice at 4,2512: 100 net at 23 % (23 VAT) and 50 net at 8 % (4 VAT). The correction,
// on a day of 4,3000, lowers the 23 % line to 97 net (22,31 VAT): -3,00 / -0,69 / -3,69 EUR.
// In PLN at the invoice's rate: net -3,00 x 4,2512 = -12,7536 -> -12,75; VAT -0,69 x 4,2512
// = -2,933 -> -2,93; the gross is what they add up to, -12,75 - 2,93 = -15,68 (not -3,69 x
// 4,2512 = -15,687 -> -15,69). The 8 % rate did not change. The sales statement gives the
// same, in PLN and in EUR.
TEST_F(CorrectionChainViews, AForeignCurrencyChangeIsConvertedAtTheInvoicesRate)
{
    addInvoice(db, QStringLiteral("F/E"), 150, 27, 177, QStringLiteral("netto"), 4.2512);
    addItem(db, QStringLiteral("WYST_POZYCJE"), QStringLiteral("F/E"), 1, QStringLiteral("23"), 100,
            23, 123);
    addItem(db, QStringLiteral("WYST_POZYCJE"), QStringLiteral("F/E"), 2, QStringLiteral("8"), 50,
            4, 54);
    addCorrection(QStringLiteral("K/E"), QStringLiteral("F/E"), -3.00, -0.69, -3.69, 4.30);
    addItem(db, QStringLiteral("WYST_POZYCJE_KORYG"), QStringLiteral("K/E"), 1,
            QStringLiteral("23"), 97, 22.31, 119.31);
    addItem(db, QStringLiteral("WYST_POZYCJE_KORYG"), QStringLiteral("K/E"), 2, QStringLiteral("8"),
            50, 4, 54);

    const ExpectedAmount expected[] = {
        {"K/E", "V_REJESTR_FKTR_KOR_SUMN", "KWOTA_NETTO_STAWKA_23", -12.75},
        {"K/E", "V_REJESTR_FKTR_KOR_SUMN", "KWOTA_VAT_STAWKA_23", -2.93},
        {"K/E", "V_REJESTR_FKTR_KOR_SUMN", "KWOTA_NETTO_STAWKA_8", 0},
        {"K/E", "V_REJESTR_FKTR_KOR_SUMN", "KWOTA_VAT_STAWKA_8", 0},
        {"K/E", "V_REJESTR_FKTR_KOR_SUMN", "KWOTA_VAT", -2.93},
        {"K/E", "V_REJESTR_FKTR_KOR_SUMN", "KWOTA_BRUTTO", -15.68},
        {"K/E", "V_REJESTR_FAKTUR_ALL_SUMAN", "KWOTA_BRUTTO", -15.68},
        {"K/E", "V_ZESTAWIENIE_FKTR_KORYGUJACYCH", "KWOTA_NETTO", -12.75},
        {"K/E", "V_ZESTAWIENIE_FKTR_KORYGUJACYCH", "KWOTA_VAT", -2.93},
        {"K/E", "V_ZESTAWIENIE_FKTR_KORYGUJACYCH", "KWOTA_BRUTTO", -15.68},
        {"K/E", "V_ZESTAWIENIE_FKTR_KORYGUJACYCH", "NETTO", -3.00},
        {"K/E", "V_ZESTAWIENIE_FKTR_KORYGUJACYCH", "VAT", -0.69},
        {"K/E", "V_ZESTAWIENIE_FKTR_KORYGUJACYCH", "BRUTTO", -3.69},
        {"K/E", "V_REJESTR_FAKTUR_ALL_SUMAN", "KWOTA_VAT_STAWKA_23", -2.93},
        {"K/E", "V_REJESTR_FAKTUR_ALL_SUMAN", "KWOTA_VAT_STAWKA_8", 0},
        {"K/E", "V_REJESTR_FKTR_KOR_SUMN_JPK", "KWOTA_NETTO_STAWKA_23", -3.00},
        {"K/E", "V_REJESTR_FKTR_KOR_SUMN_JPK", "KWOTA_VAT_STAWKA_23", -0.69},
        {"K/E", "V_REJESTR_FKTR_KOR_SUMN_JPK", "KWOTA_NETTO_STAWKA_8", 0},
        // FA(3): P_13_1 / P_14_1 in EUR, P_14_1W in PLN, nothing at 8 %.
        {"K/E", "V_E_INVOICES", "KWOTA_NETTO_STAWKA_23", -3.00},
        {"K/E", "V_E_INVOICES", "KWOTA_VAT_STAWKA_23_C", -2.93},
        {"K/E", "V_E_INVOICES", "KWOTA_VAT_STAWKA_8_C", 0},
        {"K/E", "V_JPK_FA", "KWOTA_VAT_STAWKA_23_C", -2.93},
    };
    for (const ExpectedAmount &e : expected) {
        EXPECT_NEAR(amount(e.view, e.column, QString::fromLatin1(e.number)), e.value, 1e-9)
            << e.number << " " << e.view << "." << e.column;
    }
}

} // namespace
