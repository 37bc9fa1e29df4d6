#include "ReferenceViewTexts.h"
#include "ViewEquality.h"
#include "ViewsDatabase.h"
#include "TestPaths.h"

#include <RecordingLog.h>
#include <TempDataFolder.h>

#include <AttachmentUpgradeContext.h>
#include <ILogging.h>
#include <ReportViews.h>
#include <ViewCreation.h>
#include <ViewRenewal.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <memory>

namespace {

// A sample of every kind of document the views read, made by the server itself: sales
// invoices computed from net and from gross prices, in PLN and EUR, some with NULL amounts,
// with 0 to 4 lines over every rate code (and odd ones: "7", an empty code, NULL) and GTU
// codes; headers without lines and lines without a header in every item table;
// corrections of every kind; advance invoices of FAKTURY_ZAL, final and not; advance chains
// of INVOICE_ADVANCE with their final invoices; export invoices, some before 2017.
const char *const kSample[] = {
    R"sql(EXECUTE BLOCK AS
DECLARE d INTEGER = 0; DECLARE lp INTEGER; DECLARE n INTEGER; DECLARE nr VARCHAR(25);
DECLARE v VARCHAR(10); DECLARE net NUMERIC(18,4); DECLARE rate INTEGER; DECLARE dt DATE;
BEGIN
  WHILE (d < 1500) DO BEGIN
    nr = 'FV/' || (d + 1);
    dt = DATEADD(MOD(d * 7, 400) DAY TO DATE '2024-11-15');
    INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, ID_KONTRAHENTA2, DATA_WYST,
      DATA_SP, DATA_PL, NETTO, WARTOSCVAT, BRUTTO, LICZOD, KURS, WALUTA, ZAPLACONA, WPLACONO,
      POZOSTALO, RODZAJ, ITYP, SPLIT_PAYMENT, JPK_FLAG, TYP_ZWOLNIENIA, FORMA_PL, TERMIN_PL,
      WPLACONO_KP, NUMER_KSEF)
    VALUES (:nr, 'S' || MOD(:d, 3), 'K' || MOD(:d, 200), IIF(MOD(:d, 9) = 0, 'K9' || :d, ''),
      :dt, DATEADD(MOD(:d, 3) DAY TO :dt), :dt,
      IIF(MOD(:d, 97) = 5, NULL, 100 + MOD(:d, 50)), IIF(MOD(:d, 89) = 3, NULL, 23),
      123 + MOD(:d, 50), IIF(MOD(:d, 4) = 0, 'brutto', 'netto'),
      IIF(MOD(:d, 20) = 7, 4.3, 1), IIF(MOD(:d, 20) = 7, 'EUR', 'PLN'), 0, 10, 20,
      MOD(:d, 5), MOD(:d, 3), MOD(:d, 2), MOD(:d, 2), 0, 'przelew', '14 dni', 0,
      IIF(MOD(:d, 6) = 0, 'KSEF-' || :d, NULL));
    n = MOD(:d, 5); lp = 1;
    WHILE (lp <= n) DO BEGIN
      v = DECODE(MOD(:d + :lp * 3, 14), 0, '23', 1, '23', 2, '8', 3, '5', 4, '0', 5, 'zw.',
        6, 'np.', 7, 'np I', 8, 'np II', 9, 'nd.', 10, '7', 11, '', 12, '23', NULL);
      rate = DECODE(v, '23', 23, '8', 8, '5', 5, '7', 7, 0);
      net = 10 + MOD(:d * 7 + :lp * 13, 97) * 3.5;
      INSERT INTO WYST_POZYCJE (NR_FAKTURY, LP, NAZWA, ILOSC, VAT, JM, NETTO, NETTO_JEDN,
        KWOTAVAT, BRUTTO, CODE, BRUTTO_JEDN, PKWIU)
      VALUES (:nr, :lp, 'Usługa ' || :lp, IIF(MOD(:d + :lp, 11) = 0, 0, 1 + MOD(:lp, 3)), :v,
        'szt', :net, :net, :net * :rate / 100, :net * (100 + :rate) / 100,
        IIF(:lp = 1 AND MOD(:d, 10) = 0, 'GTU_05', IIF(MOD(:d, 13) = 1, 'GTU_12', '')),
        IIF(MOD(:d, 7) = 0, :net * 1.23, 0), '');
      lp = lp + 1;
    END
    d = d + 1;
  END
END)sql",
    // Corrections: of sales invoices (F), of INVOICE_ADVANCE documents (ZAL), of FAKTURY_ZAL
    // documents (T, ZAL_KSEF); one whose corrected invoice is missing.
    R"sql(EXECUTE BLOCK AS
DECLARE k INTEGER = 0; DECLARE nr VARCHAR(25); DECLARE inv VARCHAR(25); DECLARE kind VARCHAR(10);
DECLARE lp INTEGER; DECLARE net NUMERIC(18,4);
BEGIN
  WHILE (k < 140) DO BEGIN
    nr = 'KOR/' || (k + 1);
    kind = DECODE(MOD(k, 7), 0, 'ZAL', 1, 'T', 2, 'ZAL_KSEF', 'F');
    inv = DECODE(kind, 'ZAL', 'ZA/' || (MOD(k, 20) + 1) || '/' || (MOD(k, 3) + 1),
      'T', 'ZAL/' || (MOD(k, 60) + 1), 'ZAL_KSEF', 'ZAL/' || (MOD(k, 60) + 1),
      'FV/' || (k * 10 + 1));
    IF (k = 139) THEN inv = 'FV/NONE';
    INSERT INTO FAKTURY_KORYG (NR_F_KORYG, NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA,
      ID_KONTRAHENTA2, DATA_WYST, DATA_SP, DATA_PL, NETTO, WARTOSCVAT, BRUTTO, LICZOD, KURS,
      WALUTA, RODZAJ_KOR, PRZYCZ_KOR, FORMA_PL, TYP_ZWOLNIENIA, SUB_TYPE_OF_CORRECTION,
      NUMER_KSEF, NR_KSEF_FA_KORYGOWANEJ)
    VALUES (:nr, :inv, 'S' || MOD(:k, 3), 'K' || MOD(:k, 200), '',
      DATEADD(MOD(:k * 11, 380) DAY TO DATE '2024-12-01'),
      DATEADD(MOD(:k * 11, 380) DAY TO DATE '2024-12-01'), DATE '2025-01-01',
      -10 - MOD(:k, 9), -2.3, -12.3 - MOD(:k, 9), IIF(MOD(:k, 4) = 0, 'brutto', 'netto'),
      IIF(MOD(:k, 10) = 3, 4.25, 1), 'PLN', :kind, 'rabat', 'przelew', 0, MOD(:k, 2),
      IIF(MOD(:k, 5) = 0, 'KSEF-K' || :k, NULL), '');
    lp = 1;
    WHILE (lp <= MOD(:k, 3) + 1) DO BEGIN
      net = 9 + MOD(:k * 5 + :lp, 40);
      INSERT INTO WYST_POZYCJE_KORYG (NR_F_KORYG, LP, NAZWA, ILOSC, VAT, JM, NETTO, NETTO_JEDN,
        KWOTAVAT, BRUTTO, CODE, BRUTTO_JEDN, PKWIU)
      VALUES (:nr, :lp, 'Po korekcie', 1, IIF(MOD(:lp, 2) = 0, '8', '23'), 'szt', :net,
        IIF(MOD(:k, 6) = 2, 0, :net), :net * 0.23, :net * 1.23, IIF(:lp = 2, 'GTU_01', ''),
        :net * 1.23, '');
      lp = lp + 1;
    END
    k = k + 1;
  END
END)sql",
    // Advance invoices of FAKTURY_ZAL (every other one final) and chains of INVOICE_ADVANCE:
    // two advances and the final invoice.
    R"sql(EXECUTE BLOCK AS
DECLARE a INTEGER = 0; DECLARE c INTEGER = 0; DECLARE part INTEGER; DECLARE nr VARCHAR(25);
DECLARE dt DATE;
BEGIN
  WHILE (a < 60) DO BEGIN
    nr = 'ZAL/' || (a + 1);
    dt = DATEADD(a * 6 DAY TO DATE '2024-12-01');
    INSERT INTO FAKTURY_ZAL (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, ID_KONTRAHENTA2,
      DATA_WYST, DATA_SP, DATA_PL, NETTO, WARTOSCVAT, BRUTTO, LICZOD, KURS, WALUTA, ZAPLACONA,
      WPLACONO, POZOSTALO, RODZAJ, ITYP, SPLIT_PAYMENT, JPK_FLAG, TYP_ZWOLNIENIA, FORMA_PL,
      TERMIN_PL, KONCOWA, NUMER_KSEF)
    VALUES (:nr, 'S' || MOD(:a, 3), 'K' || :a, '', :dt, :dt, :dt, 100, 23,
      IIF(MOD(:a, 15) = 4, 0, 123), IIF(MOD(:a, 3) = 0, 'brutto', 'netto'),
      IIF(MOD(:a, 8) = 1, 4.3, 1), 'PLN', 0, 50 + :a, 73 - :a, 6, 0, 0, 0, 0, 'przelew', '7 dni',
      MOD(:a, 2), NULL);
    INSERT INTO WYST_POZYCJE_ZAL (NR_FAKTURY, LP, NAZWA, ILOSC, VAT, JM, NETTO, NETTO_JEDN,
      KWOTAVAT, BRUTTO, CODE, BRUTTO_JEDN, PKWIU)
    VALUES (:nr, 1, 'Zaliczka', IIF(MOD(:a, 9) = 2, 0, 1), IIF(MOD(:a, 5) = 1, '8', '23'),
      'szt', 100, 100, 23, 123, '', 0, '');
    a = a + 1;
  END
  WHILE (c < 20) DO BEGIN
    part = 1;
    WHILE (part <= 3) DO BEGIN
      nr = 'ZA/' || (c + 1) || '/' || part;
      dt = DATEADD(c * 17 + part * 7 DAY TO DATE '2024-12-01');
      INSERT INTO INVOICE_ADVANCE (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, ID_KONTRAHENTA2,
        DATA_WYST, DATA_SP, DATA_PL, NETTO, WARTOSCVAT, BRUTTO, LICZOD, KURS, WALUTA, KONCOWA,
        NR_GLOWNY, ZAPLACONA, WPLACONO, POZOSTALO, ITYP, SPLIT_PAYMENT, JPK_FLAG,
        TYP_ZWOLNIENIA)
      VALUES (:nr, 'S' || MOD(:c, 3), 'K' || :c, '', :dt, :dt, :dt, 100 * :part, 23 * :part,
        123 * :part, IIF(MOD(:c, 4) = 0, 'brutto', 'netto'), IIF(MOD(:c, 5) = 2, 4.3, 1), 'PLN',
        IIF(:part = 3, 1, 0), 'ZA/' || (:c + 1) || '/1', 0, 0, 0, 0, 0, 0, 0);
      INSERT INTO INVOICE_ADVANCE_ITEMS (NR_FAKTURY, LP, NAZWA, ILOSC, VAT, JM, NETTO, NETTO_JEDN,
        KWOTAVAT, BRUTTO, CODE)
      VALUES (:nr, 1, 'Zaliczka', 1, IIF(MOD(:c, 3) = 1, '5', '23'), 'szt', 100 * :part,
        100 * :part, 23 * :part, 123 * :part, '');
      part = part + 1;
    END
    c = c + 1;
  END
END)sql",
    // Export invoices, some issued before 2017.
    R"sql(EXECUTE BLOCK AS
DECLARE e INTEGER = 0; DECLARE nr VARCHAR(25); DECLARE dt DATE;
BEGIN
  WHILE (e < 40) DO BEGIN
    nr = 'EXP/' || (e + 1);
    dt = IIF(MOD(e, 10) = 9, DATE '2016-06-01', DATEADD(e * 9 DAY TO DATE '2024-12-01'));
    INSERT INTO FAKTURY_EXPO (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, ID_KONTRAHENTA2,
      DATA_WYST, DATA_SP, NETTO, WARTOSCVAT, BRUTTO, KURS, WALUTA, JPK_FLAG)
    VALUES (:nr, 'S' || MOD(:e, 3), 'K' || :e, '', :dt, :dt, 200, 0, 200, 4.3, 'EUR', 0);
    INSERT INTO WYST_POZYCJE_EXPO (NR_FAKTURY, LP, NAZWA, ILOSC, VAT, JM, NETTO, NETTO_JEDN,
      KWOTAVAT, BRUTTO, CODE)
    VALUES (:nr, 1, 'Eksport', 2, IIF(MOD(:e, 4) = 0, 'np II', '0'), 'szt', 200, 100, 0, 200, '');
    e = e + 1;
  END
END)sql",
    // Lines without a header in every item table.
    R"sql(EXECUTE BLOCK AS
BEGIN
  INSERT INTO WYST_POZYCJE (NR_FAKTURY, LP, NAZWA, ILOSC, VAT, JM, NETTO, NETTO_JEDN, KWOTAVAT,
    BRUTTO, CODE, BRUTTO_JEDN, PKWIU) VALUES ('BEZ/1', 1, 'x', 1, '23', 'szt', 10, 10, 2.3, 12.3,
    'GTU_05', 0, '');
  INSERT INTO WYST_POZYCJE (NR_FAKTURY, LP, NAZWA, ILOSC, VAT, JM, NETTO, NETTO_JEDN, KWOTAVAT,
    BRUTTO, CODE, BRUTTO_JEDN, PKWIU) VALUES ('BEZ/1', 2, 'y', 1, 'zw.', 'szt', 5, 5, 0, 5, '',
    0, '');
  INSERT INTO WYST_POZYCJE_KORYG (NR_F_KORYG, LP, NAZWA, ILOSC, VAT, JM, NETTO, NETTO_JEDN,
    KWOTAVAT, BRUTTO, CODE, BRUTTO_JEDN, PKWIU) VALUES ('BEZ/K', 1, 'x', 1, '23', 'szt', 10, 10,
    2.3, 12.3, '', 0, '');
  INSERT INTO WYST_POZYCJE_ZAL (NR_FAKTURY, LP, NAZWA, ILOSC, VAT, JM, NETTO, NETTO_JEDN,
    KWOTAVAT, BRUTTO, CODE, BRUTTO_JEDN, PKWIU) VALUES ('BEZ/Z', 1, 'x', 1, '8', 'szt', 10, 10,
    0.8, 10.8, '', 0, '');
  INSERT INTO WYST_POZYCJE_EXPO (NR_FAKTURY, LP, NAZWA, ILOSC, VAT, JM, NETTO, NETTO_JEDN,
    KWOTAVAT, BRUTTO, CODE) VALUES ('BEZ/E', 1, 'x', 1, '0', 'szt', 10, 10, 0, 10, '');
  INSERT INTO INVOICE_ADVANCE_ITEMS (NR_FAKTURY, LP, NAZWA, ILOSC, VAT, JM, NETTO, NETTO_JEDN,
    KWOTAVAT, BRUTTO, CODE) VALUES ('BEZ/A', 1, 'x', 1, '23', 'szt', 10, 10, 2.3, 12.3, '');
END)sql",
    // A header without a rate and lines without amounts; a sales invoice and an export
    // invoice under one number whose register rows are equal in every column (the union
    // shows the row once).
    R"sql(EXECUTE BLOCK AS
BEGIN
  INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, ID_KONTRAHENTA2, DATA_WYST,
    DATA_SP, NETTO, WARTOSCVAT, BRUTTO, LICZOD, KURS, WALUTA, RODZAJ, ITYP, SPLIT_PAYMENT,
    JPK_FLAG) VALUES ('NUL/1', 'S1', 'K1', '', '2025-03-05', '2025-03-05', NULL, NULL, NULL,
    'brutto', NULL, 'PLN', 0, 0, 0, 0);
  INSERT INTO WYST_POZYCJE (NR_FAKTURY, LP, NAZWA, ILOSC, VAT, JM, NETTO, NETTO_JEDN, KWOTAVAT,
    BRUTTO, CODE, BRUTTO_JEDN, PKWIU) VALUES ('NUL/1', 1, 'n', NULL, '23', 'szt', NULL, NULL,
    NULL, NULL, '', NULL, '');
  INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, ID_KONTRAHENTA2, DATA_WYST,
    DATA_SP, NETTO, WARTOSCVAT, BRUTTO, LICZOD, KURS, WALUTA, RODZAJ, ITYP, SPLIT_PAYMENT,
    JPK_FLAG) VALUES ('DUP/1', 'S1', 'K7', '', '2025-03-10', '2025-03-10', 100, 23, 123,
    'netto', 4.3, 'EUR', 12, 0, 0, 0);
  INSERT INTO WYST_POZYCJE (NR_FAKTURY, LP, NAZWA, ILOSC, VAT, JM, NETTO, NETTO_JEDN, KWOTAVAT,
    BRUTTO, CODE, BRUTTO_JEDN, PKWIU) VALUES ('DUP/1', 1, 'd', 1, '23', 'szt', 100, 100, 23,
    123, '', 0, '');
  INSERT INTO FAKTURY_EXPO (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, ID_KONTRAHENTA2,
    DATA_WYST, DATA_SP, NETTO, WARTOSCVAT, BRUTTO, KURS, WALUTA, JPK_FLAG)
  VALUES ('DUP/1', 'S1', 'K7', '', '2025-03-10', '2025-03-10', 100, 23, 123, 4.3, 'EUR', 0);
  INSERT INTO WYST_POZYCJE_EXPO (NR_FAKTURY, LP, NAZWA, ILOSC, VAT, JM, NETTO, NETTO_JEDN,
    KWOTAVAT, BRUTTO, CODE) VALUES ('DUP/1', 1, 'd', 1, '23', 'szt', 100, 100, 23, 123, '');
END)sql",
};

// Lines whose number has a trailing blank that their header's number lacks. The earlier
// texts showed such a document under the lines' number, the present ones under the header's
// (both equal for the server): the keyed texts are held to the present ones here.
const char *const kTrailingBlankLines = R"sql(EXECUTE BLOCK AS
BEGIN
  INSERT INTO WYST_POZYCJE (NR_FAKTURY, LP, NAZWA, ILOSC, VAT, JM, NETTO, NETTO_JEDN, KWOTAVAT,
    BRUTTO, CODE, BRUTTO_JEDN, PKWIU) VALUES ('FV/2 ', 9, 'z', 1, '8', 'szt', 10, 10, 0.8, 10.8,
    '', 0, '');
  INSERT INTO WYST_POZYCJE_ZAL (NR_FAKTURY, LP, NAZWA, ILOSC, VAT, JM, NETTO, NETTO_JEDN,
    KWOTAVAT, BRUTTO, CODE, BRUTTO_JEDN, PKWIU) VALUES ('ZAL/2 ', 9, 'z', 1, '23', 'szt', 10, 10,
    2.3, 12.3, '', 0, '');
END)sql";

std::string textsName(const ::testing::TestParamInfo<ViewTexts> &info)
{
    return info.param == ViewTexts::Keyed ? "Keyed" : "Plain";
}

// A copy of the template (its invoice tables keyed, its views made from the keyed texts)
// with the views made from the texts of the parameter.
class ViewEquality : public ::testing::TestWithParam<ViewTexts>
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(chooseViewTexts(db), ViewTexts::Keyed);
        if (GetParam() == ViewTexts::Plain) {
            dropAllViews(db);
            ASSERT_TRUE(createViews(db, ViewTexts::Plain));
        }
    }

    ViewsDatabase db{ViewsDatabase::TemplateCopy()};
};

INSTANTIATE_TEST_SUITE_P(BothTexts, ViewEquality,
                         ::testing::Values(ViewTexts::Plain, ViewTexts::Keyed), textsName);

// Every view gives the rows and column types of the earlier texts over a sample of every
// kind of document, read whole and for a period, an issuer's month of sale and single
// documents, as the registers, the JPK writer and the e-invoice writer select them.
TEST_P(ViewEquality, EveryViewGivesTheRowsOfTheEarlierTexts)
{
    for (const char *statement : kSample)
        db.run(QString::fromUtf8(statement));
    createReferenceViews(db);
    ASSERT_FALSE(HasFatalFailure());
    expectSameAsReferenceViews(db);

    struct Selection
    {
        const char *view;
        const char *where;
        QVariantList parameters;
    };
    const QDate from(2025, 3, 1);
    const QDate to(2025, 3, 31);
    const Selection selections[] = {
        {"V_REJESTR_FAKTUR_ALL_SUMAN", "DATA_WYST BETWEEN ? AND ?", {from, to}},
        {"V_REJESTR_FKTR_KOR_SUMN_JPK", "DATA_WYST BETWEEN ? AND ?", {from, to}},
        {"V_REJESTR_FAKTUR_EXP_SUMA", "DATA_SPRZEDAZY BETWEEN ? AND ?", {from, to}},
        {"V_JPK_FA",
         "DATA_SPRZEDAZY >= ? AND DATA_SPRZEDAZY <= ? AND ID_SPRZEDAWCY = ?",
         {from, to, QStringLiteral("S1")}},
        {"V_E_INVOICES", "DATA_WYST BETWEEN ? AND ?", {from, to}},
        {"V_REJESTR_FAKTUR_VAT_SUMAN", "NR_FAKTURY = ?", {QStringLiteral("FV/12")}},
        {"V_REJESTR_FAKTUR_VAT_SUMAN_JPK", "NR_FAKTURY = ?", {QStringLiteral("BEZ/1")}},
        {"V_REJESTR_FAKTUR_VAT_SUMAN", "DATA_WYST IS NULL", {}},
        {"V_E_INVOICES", "NR_FAKTURY = ?", {QStringLiteral("KOR/4")}},
        {"V_E_INVOICES_ITEMS", "NR_FAKTURY = ?", {QStringLiteral("KOR/4")}},
        {"V_JPK_FA_POSITIONS", "NR_FAKTURY = ?", {QStringLiteral("ZA/3/3")}},
    };
    for (const Selection &s : selections) {
        const QString view = QString::fromLatin1(s.view);
        const QString kept = rowsKeptByTheEarlierTexts(view);
        const QString where = QStringLiteral(" WHERE ") + QString::fromLatin1(s.where)
                              + (kept.isEmpty() ? QString() : QStringLiteral(" AND ") + kept);
        auto read = [&](const QString &relation) {
            QStringList rows;
            for (const QVariantList &row :
                 db.rows(QStringLiteral("SELECT * FROM ") + relation + where, s.parameters)) {
                QStringList cells;
                for (const QVariant &value : row)
                    cells << (value.isNull() ? QStringLiteral("<null>") : value.toString());
                rows << cells.join(QStringLiteral(" | "));
            }
            rows.sort();
            return rows;
        };
        const QStringList now = read(view);
        EXPECT_FALSE(now.isEmpty()) << s.view << s.where;
        EXPECT_EQ(now, read(referenceName(view))) << s.view << s.where;
    }
}

// The e-invoice writer reads one document through the procedures: for every number they give
// the view's rows of that number, the items in the view's order.
TEST_P(ViewEquality, TheEInvoiceProceduresGiveTheViewsRowsOfEachDocument)
{
    for (const char *statement : kSample)
        db.run(QString::fromUtf8(statement));
    db.run(QString::fromUtf8(kTrailingBlankLines));
    auto texts = [](const std::vector<QVariantList> &rows, bool sorted) {
        QStringList lines;
        for (const QVariantList &row : rows) {
            QStringList cells;
            for (const QVariant &value : row)
                cells << (value.isNull() ? QStringLiteral("<null>") : value.toString());
            lines << cells.join(QStringLiteral(" | "));
        }
        if (sorted)
            lines.sort();
        return lines;
    };
    // The items come by line, each line's state before the correction first.
    const struct
    {
        const char *view;
        const char *procedure;
        const char *order;
    } pairs[] = {{"V_E_INVOICES", "P_E_INVOICE", ""},
                 {"V_E_INVOICES_ITEMS", "P_E_INVOICE_ITEMS", " ORDER BY LP, PREVIOUS_STATE DESC"}};
    for (const auto &pair : pairs) {
        const QString view = QString::fromLatin1(pair.view);
        const QString procedure = QString::fromLatin1(pair.procedure);
        // The outputs are the view's columns, of the same types in the same order.
        const QString type = QStringLiteral(
            " || ' ' || F.RDB$FIELD_TYPE || '/' || COALESCE(F.RDB$FIELD_SUB_TYPE, 0) || '/' || "
            "F.RDB$FIELD_LENGTH || '/' || COALESCE(F.RDB$FIELD_SCALE, 0) || '/' || "
            "COALESCE(F.RDB$CHARACTER_SET_ID, 0) FROM ");
        const QStringList viewColumns = texts(
            db.rows(QStringLiteral("SELECT TRIM(C.RDB$FIELD_NAME)") + type
                        + QStringLiteral("RDB$RELATION_FIELDS C JOIN RDB$FIELDS F ON "
                                         "F.RDB$FIELD_NAME = C.RDB$FIELD_SOURCE WHERE "
                                         "C.RDB$RELATION_NAME = ? ORDER BY C.RDB$FIELD_POSITION"),
                    {view}),
            false);
        const QStringList outputs = texts(
            db.rows(QStringLiteral("SELECT TRIM(C.RDB$PARAMETER_NAME)") + type
                        + QStringLiteral("RDB$PROCEDURE_PARAMETERS C JOIN RDB$FIELDS F ON "
                                         "F.RDB$FIELD_NAME = C.RDB$FIELD_SOURCE WHERE "
                                         "C.RDB$PROCEDURE_NAME = ? AND C.RDB$PARAMETER_TYPE = 1 "
                                         "ORDER BY C.RDB$PARAMETER_NUMBER"),
                    {procedure}),
            false);
        EXPECT_EQ(viewColumns.size(), db.columnsOf(view).size());
        EXPECT_EQ(outputs, viewColumns) << pair.procedure;
        // Every number once, each with the procedure's rows of it.
        const QStringList all = texts(db.rows(QStringLiteral("SELECT * FROM ") + view
                                              + QStringLiteral(" WHERE NR_FAKTURY IS NOT NULL")),
                                      true);
        const QStringList byNumber
            = texts(db.rows(QStringLiteral("SELECT P.* FROM (SELECT DISTINCT NR_FAKTURY FROM ")
                            + view + QStringLiteral(" WHERE NR_FAKTURY IS NOT NULL) N LEFT JOIN ")
                            + procedure + QStringLiteral("(N.NR_FAKTURY) P ON 1 = 1")),
                    true);
        EXPECT_GT(all.size(), 1000) << pair.view;
        EXPECT_EQ(byNumber, all) << pair.procedure;
        // One document of each kind, in the order read.
        for (const char *number : {"FV/1", "FV/2", "FV/8", "FV/12", "KOR/1", "KOR/2", "KOR/3",
                                   "KOR/4", "ZAL/1", "ZAL/2", "NIE/MA", "O'Neil"}) {
            const QVariantList key{QString::fromLatin1(number)};
            EXPECT_EQ(
                texts(db.rows(QStringLiteral("SELECT * FROM ") + procedure + QStringLiteral("(?)"),
                              key),
                      false),
                texts(db.rows(QStringLiteral("SELECT * FROM ") + view
                                  + QStringLiteral(" WHERE NR_FAKTURY = ?")
                                  + QString::fromLatin1(pair.order),
                              key),
                      false))
                << pair.procedure << " " << number;
        }
    }
}

// The JPK writer reads a period's documents first and then each one's positions and
// advances; those reads give the rows of the reads that start from the positions.
TEST_P(ViewEquality, DocumentsFirstReadsGiveTheRowsOfThePositionsFirstReads)
{
    for (const char *statement : kSample)
        db.run(QString::fromUtf8(statement));
    const QString period = QStringLiteral(
        " WHERE INV.DATA_SPRZEDAZY >= ? AND INV.DATA_SPRZEDAZY <= ? AND INV.ID_SPRZEDAWCY = ?");
    const QVariantList parameters{QDate(2025, 1, 1), QDate(2025, 6, 30), QStringLiteral("S0")};
    struct Pair
    {
        QString before;
        QString after;
    };
    const Pair pairs[] = {
        {QStringLiteral("SELECT POS.*, INV.DATA_SPRZEDAZY FROM V_JPK_FA_POSITIONS POS "
                        "LEFT JOIN V_JPK_FA INV ON POS.NR_FAKTURY = INV.NR_FAKTURY")
             + period,
         QStringLiteral("SELECT POS.*, INV.DATA_SPRZEDAZY FROM V_JPK_FA INV "
                        "LEFT JOIN V_JPK_FA_POSITIONS POS ON POS.NR_FAKTURY = INV.NR_FAKTURY")
             + period + QStringLiteral(" AND POS.NR_FAKTURY IS NOT NULL")},
        {QStringLiteral("SELECT IA.NR_FAKTURY, IA.BRUTTO, INV.DATA_SPRZEDAZY "
                        "FROM V_INVOICE_ADVANCE_ALL IA "
                        "LEFT JOIN V_JPK_FA INV ON IA.NR_FAKTURY = INV.NR_FAKTURY")
             + period + QStringLiteral(" AND IA.KONCOWA = '0'"),
         QStringLiteral("SELECT IA.NR_FAKTURY, IA.BRUTTO, INV.DATA_SPRZEDAZY FROM V_JPK_FA INV "
                        "LEFT JOIN V_INVOICE_ADVANCE_ALL IA ON IA.NR_FAKTURY = INV.NR_FAKTURY")
             + period + QStringLiteral(" AND IA.KONCOWA = '0'")},
    };
    for (const Pair &pair : pairs) {
        auto read = [&](const QString &sql) {
            QStringList rows;
            for (const QVariantList &row : db.rows(sql, parameters)) {
                QStringList cells;
                for (const QVariant &value : row)
                    cells << (value.isNull() ? QStringLiteral("<null>") : value.toString());
                rows << cells.join(QStringLiteral(" | "));
            }
            rows.sort();
            return rows;
        };
        const QStringList before = read(pair.before);
        EXPECT_FALSE(before.isEmpty()) << pair.before.toStdString();
        EXPECT_EQ(read(pair.after), before) << pair.after.toStdString();
    }
}

// A line whose rate text is not a number, on a document computed from net prices, used to
// make the server refuse the whole read of the position and e-invoice item views. Its rate
// now counts as 0, as everywhere else in the program, and the other lines are unchanged.
TEST_P(ViewEquality, ARateTextThatIsNotANumberDoesNotFailTheItemViews)
{
    db.run(QStringLiteral(
        "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, ID_KONTRAHENTA2, "
        "DATA_WYST, DATA_SP, NETTO, WARTOSCVAT, BRUTTO, LICZOD, KURS, WALUTA, ITYP) "
        "VALUES ('F/1', 'S1', 'K1', '', '2025-03-03', '2025-03-03', 300, 30, 330, 'netto', 1, "
        "'PLN', 0)"));
    db.run(QStringLiteral(
        "INSERT INTO FAKTURY_KORYG (NR_F_KORYG, NR_FAKTURY, DATA_WYST, NETTO, WARTOSCVAT, "
        "BRUTTO, LICZOD, KURS, RODZAJ_KOR) VALUES ('K/1', 'F/1', '2025-03-04', 0, 0, 0, "
        "'netto', 1, 'F')"));
    struct Line
    {
        int lp;
        const char *rate;
        double grossUnit; // expected GROSS_UNIT: net unit 100 * (100 + rate) / 100
    };
    const Line lines[] = {
        {1, "23", 123.0},  {2, "oo", 100.0},  {3, "23%", 100.0},
        {4, " 8 ", 108.0}, {5, "8,5", 108.5}, {6, "np I", 100.0},
    };
    for (const Line &line : lines) {
        for (const char *table : {"WYST_POZYCJE", "WYST_POZYCJE_KORYG"}) {
            const bool correction = QString::fromLatin1(table).endsWith(QLatin1String("KORYG"));
            db.run(
                QStringLiteral("INSERT INTO ") + QString::fromLatin1(table)
                    + (correction ? QStringLiteral(" (NR_F_KORYG") : QStringLiteral(" (NR_FAKTURY"))
                    + QStringLiteral(", LP, NAZWA, ILOSC, VAT, JM, NETTO, NETTO_JEDN, KWOTAVAT, "
                                     "BRUTTO, CODE, BRUTTO_JEDN, PKWIU) VALUES (?, ?, 'x', 1, ?, "
                                     "'szt', 100, ?, 10, 110, '', 0, '')"),
                {correction ? QStringLiteral("K/1") : QStringLiteral("F/1"), line.lp,
                 QString::fromLatin1(line.rate), correction ? 0.0 : 100.0});
        }
    }
    for (const char *view : {"V_JPK_FA_POSITIONS", "V_E_INVOICES_ITEMS"}) {
        for (const Line &line : lines) {
            const QVariant gross
                = db.value(QStringLiteral("SELECT GROSS_UNIT FROM ") + QString::fromLatin1(view)
                               + QStringLiteral(" WHERE NR_FAKTURY = 'F/1' AND LP = ?"),
                           {line.lp});
            EXPECT_NEAR(gross.toDouble(), line.grossUnit, 1e-9) << view << " rate " << line.rate;
        }
    }
    // A correction line without a net unit price derives it from its gross one (0 here: the
    // line holds 0), through the same reading of the rate.
    for (const Line &line : lines) {
        const QVariant net = db.value(QStringLiteral("SELECT NET_UNIT FROM V_E_INVOICES_ITEMS "
                                                     "WHERE NR_FAKTURY = 'K/1' AND LP = ? "
                                                     "AND PREVIOUS_STATE = '0'"),
                                      {line.lp});
        EXPECT_FALSE(net.isNull()) << line.rate;
    }
}

// The keyed texts give the rows of the plain texts byte for byte, over the sample, lines
// whose number has a trailing blank and a line whose rate text is not a number (which the
// earlier texts could not read at all).
TEST(KeyedViewTexts, GiveTheRowsOfThePlainTextsByteForByte)
{
    ViewsDatabase db{ViewsDatabase::TemplateCopy()};
    ASSERT_EQ(chooseViewTexts(db), ViewTexts::Keyed);
    for (const char *statement : kSample)
        db.run(QString::fromUtf8(statement));
    db.run(QString::fromUtf8(kTrailingBlankLines));
    db.run(QStringLiteral(
        "INSERT INTO WYST_POZYCJE (NR_FAKTURY, LP, NAZWA, ILOSC, VAT, JM, NETTO, NETTO_JEDN, "
        "KWOTAVAT, BRUTTO, CODE, BRUTTO_JEDN, PKWIU) VALUES ('FV/3', 8, 'r', 1, 'oo', 'szt', 10, "
        "10, 1, 11, '', 0, '')"));
    createRenamedViews(db, ViewTexts::Plain, QLatin1Char('P'));
    ASSERT_FALSE(HasFatalFailure());
    expectSameAsRenamedViews(db, QLatin1Char('P'));
}

// The global log written to a file of a throwaway folder while it lives.
class LogFile
{
public:
    LogFile() { getLogging()->init(m_dir.filePath(QStringLiteral("logs")), 1, 0); }
    ~LogFile() { getLogging()->init(QString(), 0, 0); }
    QString text() const
    {
        QFile file(m_dir.filePath(QStringLiteral("logs")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    QTemporaryDir m_dir;
};

// The keyed texts are chosen only where both invoice tables have an active unique index
// whose one segment is the number; otherwise the log names the table without it.
TEST(KeyedViewTexts, AreChosenOnlyWhereBothInvoiceTablesAreKeyedByTheNumberAlone)
{
    struct Case
    {
        const char *what;
        QStringList statements;
        ViewTexts expected;
        const char *logged; // the table the log names, when the plain texts are chosen
    };
    const QString fakturyKey = QStringLiteral("CREATE UNIQUE INDEX UX_F ON FAKTURY (NR_FAKTURY)");
    const QString zalKey = QStringLiteral("CREATE UNIQUE INDEX UX_Z ON FAKTURY_ZAL (NR_FAKTURY)");
    const Case cases[] = {
        {"no index", {}, ViewTexts::Plain, "FAKTURY, FAKTURY_ZAL"},
        {"both keyed", {fakturyKey, zalKey}, ViewTexts::Keyed, nullptr},
        {"only FAKTURY keyed", {fakturyKey}, ViewTexts::Plain, "FAKTURY_ZAL"},
        {"the FAKTURY key inactive",
         {fakturyKey, zalKey, QStringLiteral("ALTER INDEX UX_F INACTIVE")},
         ViewTexts::Plain,
         "FAKTURY"},
        {"the FAKTURY key over the number and the date",
         {QStringLiteral("CREATE UNIQUE INDEX UX_F ON FAKTURY (NR_FAKTURY, DATA_WYST)"), zalKey},
         ViewTexts::Plain,
         "FAKTURY"},
        {"an index on the FAKTURY_ZAL number that is not unique",
         {fakturyKey, QStringLiteral("CREATE INDEX IX_Z ON FAKTURY_ZAL (NR_FAKTURY)")},
         ViewTexts::Plain,
         "FAKTURY_ZAL"},
        {"a unique FAKTURY index over an expression of the number",
         {QStringLiteral("CREATE UNIQUE INDEX UX_F ON FAKTURY COMPUTED BY (UPPER(NR_FAKTURY))"),
          zalKey},
         ViewTexts::Plain,
         "FAKTURY"},
    };
    for (const Case &c : cases) {
        ViewsDatabase db;
        for (const QString &sql : c.statements)
            db.run(sql);
        LogFile log;
        EXPECT_EQ(chooseViewTexts(db), c.expected) << c.what;
        if (c.logged) {
            EXPECT_TRUE(log.text().contains(QLatin1String("createViews ") + QLatin1String(c.logged)
                                            + QLatin1String(" without an active unique index")))
                << c.what << ": " << log.text().toStdString();
        } else {
            EXPECT_TRUE(log.text().isEmpty()) << c.what << ": " << log.text().toStdString();
        }
    }
}

// A copy of the template with the upgrade's context over a plain attachment.
class TemplateContext
{
public:
    TemplateContext()
    {
        m_params.path = m_folder.filePath(QStringLiteral("renew.fdb"));
        QFile::copy(QStringLiteral(GARVANTO_PROGRAM_DIR "/db/Veverad.fdb"), m_params.path);
        QFile::setPermissions(m_params.path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        m_attachment.attach(m_params);
        m_context = std::make_unique<AttachmentUpgradeContext>(m_attachment, &log, m_params);
        QString message;
        m_context->open(message);
    }

    AttachmentUpgradeContext &context() { return *m_context; }

    // The statement texts the server keeps for the views, by name.
    QMap<QString, QString> viewTexts()
    {
        QList<QStringList> rows;
        m_context->selectRows(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME), RDB$VIEW_SOURCE "
                                             "FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS NOT NULL "
                                             "AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
                              {}, rows);
        QMap<QString, QString> texts;
        for (const QStringList &row : rows)
            texts.insert(row.value(0), row.value(1));
        return texts;
    }

    RecordingLog log;

private:
    TempDataFolder m_folder;
    fb::ConnectionParams m_params;
    fb::Attachment m_attachment;
    std::unique_ptr<AttachmentUpgradeContext> m_context;
};

// A database already at the current version keeps the views an earlier build wrote until
// the upgrade sees that their texts differ from this build's; then it makes them again,
// with the indexes they read through.
TEST(ViewRenewal, ViewsOfAnEarlierBuildAreRenewedAndCurrentOnesLeftAlone)
{
    TemplateContext db;
    IUpgradeContext &context = db.context();
    // The template's views are this build's.
    EXPECT_FALSE(reportViewsNeedRenewal(context));
    const QMap<QString, QString> current = db.viewTexts();
    ASSERT_EQ(current.size(), 47);

    const QString procedureCount = QStringLiteral(
        "SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME STARTING WITH 'P_E_INVOICE'");
    QList<QStringList> found;
    ASSERT_TRUE(context.selectRows(procedureCount, {}, found));
    ASSERT_EQ(found.value(0).value(0), QStringLiteral("2"));

    // One view with its earlier text, and an index the earlier texts did not need missing;
    // the earlier build had no procedures over the views.
    const QString items = QStringLiteral("V_E_INVOICES_ITEMS");
    dropReportProcedures(db.context());
    ASSERT_TRUE(context.useDynamic(QStringLiteral("DROP VIEW ") + items, false, true));
    for (const ReferenceView &view : referenceViews()) {
        if (items == QLatin1String(view.name)) {
            ASSERT_TRUE(context.useDynamic(QString::fromUtf8(view.statement), false, true));
        }
    }
    ASSERT_TRUE(context.useDynamic(QStringLiteral("DROP INDEX IX_FAKTURY_DATA_SP"), false, true));
    context.reconnect();
    ASSERT_NE(db.viewTexts().value(items), current.value(items));

    ASSERT_TRUE(reportViewsNeedRenewal(context));
    ASSERT_TRUE(renewReportViews(context));
    EXPECT_EQ(db.viewTexts(), current);
    EXPECT_FALSE(reportViewsNeedRenewal(context));
    found.clear();
    ASSERT_TRUE(context.selectRows(procedureCount, {}, found));
    EXPECT_EQ(found.value(0).value(0), QStringLiteral("2"));
    found.clear();
    context.selectRows(QStringLiteral("SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = "
                                      "'IX_FAKTURY_DATA_SP'"),
                       {}, found);
    EXPECT_EQ(found.size(), 1);
    EXPECT_TRUE(db.log.errors.isEmpty()) << db.log.errors.join(QLatin1Char('\n')).toStdString();

    // A procedure missing, or of another text, is made again with the views.
    ASSERT_TRUE(context.useDynamic(QStringLiteral("DROP PROCEDURE P_E_INVOICE_ITEMS"), true, true));
    EXPECT_TRUE(reportViewsNeedRenewal(context));
    ASSERT_TRUE(renewReportViews(context));
    EXPECT_FALSE(reportViewsNeedRenewal(context));
    ASSERT_TRUE(context.useDynamic(
        QStringLiteral("ALTER PROCEDURE P_E_INVOICE (NR VARCHAR(25)) RETURNS (NR_FAKTURY "
                       "VARCHAR(25)) AS BEGIN NR_FAKTURY = NR; SUSPEND; END"),
        true, true));
    EXPECT_TRUE(reportViewsNeedRenewal(context));
    ASSERT_TRUE(renewReportViews(context));
    EXPECT_FALSE(reportViewsNeedRenewal(context));

    // One view missing among the others is made again too. (A database without any of them
    // is left to the upgrade's own cycle.)
    dropReportProcedures(db.context());
    ASSERT_TRUE(context.useDynamic(QStringLiteral("DROP VIEW ") + items, true, true));
    EXPECT_TRUE(reportViewsNeedRenewal(context));
}

// The texts follow the keys: a key dropped after the views were made brings the plain texts
// at the next renewal (and says so in the log), and the key made again brings the keyed
// ones back.
TEST(ViewRenewal, AKeyDroppedAfterTheViewsWereMadeBringsThePlainTextsAndBack)
{
    TemplateContext db;
    IUpgradeContext &context = db.context();
    ASSERT_FALSE(reportViewsNeedRenewal(context));
    auto unionAll = [&db] {
        return db.viewTexts()
            .value(QStringLiteral("V_E_INVOICES"))
            .contains(QLatin1String("UNION ALL"));
    };
    ASSERT_TRUE(unionAll());

    QList<QStringList> key;
    ASSERT_TRUE(context.selectRows(
        QStringLiteral("SELECT TRIM(RDB$CONSTRAINT_NAME) FROM RDB$RELATION_CONSTRAINTS WHERE "
                       "RDB$RELATION_NAME = 'FAKTURY_ZAL' AND RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"),
        {}, key));
    ASSERT_EQ(key.size(), 1);
    const QString keyName = key.value(0).value(0);
    ASSERT_TRUE(context.useDynamic(
        QStringLiteral("ALTER TABLE FAKTURY_ZAL DROP CONSTRAINT ") + keyName, true, true));

    LogFile log;
    ASSERT_TRUE(reportViewsNeedRenewal(context));
    ASSERT_TRUE(renewReportViews(context));
    EXPECT_FALSE(reportViewsNeedRenewal(context));
    EXPECT_FALSE(unionAll());
    EXPECT_TRUE(log.text().contains(QLatin1String("FAKTURY_ZAL without an active unique index")))
        << log.text().toStdString();

    ASSERT_TRUE(context.useDynamic(QStringLiteral("ALTER TABLE FAKTURY_ZAL ADD CONSTRAINT ")
                                       + keyName + QStringLiteral(" PRIMARY KEY (NR_FAKTURY)"),
                                   true, true));
    ASSERT_TRUE(reportViewsNeedRenewal(context));
    ASSERT_TRUE(renewReportViews(context));
    EXPECT_FALSE(reportViewsNeedRenewal(context));
    EXPECT_TRUE(unionAll());
    EXPECT_TRUE(db.log.errors.isEmpty()) << db.log.errors.join(QLatin1Char('\n')).toStdString();
}

} // namespace
