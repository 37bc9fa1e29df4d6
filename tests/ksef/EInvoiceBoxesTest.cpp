// The boxes of FA(3) files against amounts computed by hand, and the pre-send check of the
// same documents: every file written here is checked against the schema.

#include "EInvoiceFixture.h"

#include <CorrectionChainRules.h>
#include <KsefInvoiceValidator.h>
#include <MessageBox.h>

#include <QStringList>

#include <tuple>
#include <utility>

namespace {

using Boxes = QList<std::pair<const char *, const char *>>;

// A FaWiersz as "name|StanPrzed|P_8B|P_9A|P_11" ("-" for an element the row has not).
QStringList invoiceRows(const Fa3File &file, const char *rowPath, const QStringList &fields)
{
    QStringList rows;
    for (const QDomElement &row : file.elements(QString::fromLatin1(rowPath))) {
        QStringList cells;
        for (const QString &field : fields) {
            const QDomElement child = row.firstChildElement(field);
            cells << (child.isNull() ? QStringLiteral("-") : child.text());
        }
        rows << cells.join(u'|');
    }
    return rows;
}

// Readable in a failure message.
std::string shown(const QStringList &rows)
{
    return rows.join(QStringLiteral(" / ")).toStdString();
}

const QStringList kRowFields{QStringLiteral("P_7"), QStringLiteral("StanPrzed"),
                             QStringLiteral("P_8B"), QStringLiteral("P_9A"),
                             QStringLiteral("P_11")};

class EInvoiceBoxes : public EInvoiceTest
{
protected:
    // The pre-send check passes with no message shown.
    void expectAccepted(const QString &number)
    {
        messages.clear();
        EXPECT_TRUE(validateInvoiceForKsef(number, 0))
            << number.toStdString() << ": " << messages.texts().join(u'|').toStdString();
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    }

    void expectBoxes(const Boxes &boxes, const QString &what)
    {
        for (const auto &[path, text] : boxes)
            EXPECT_EQ(file.value(QString::fromLatin1(path)), QString::fromUtf8(text))
                << what.toStdString() << " " << path;
    }
};

// Olej 2 × 100.00 and Filtr 4 × 25.00 at 23 %, Praca 1 × 300.00 at 8 %.
const EItem kOil{QStringLiteral("Olej"), 2, 100.00, QStringLiteral("23")};
const EItem kFilter{QStringLiteral("Filtr"), 4, 25.00, QStringLiteral("23")};
const EItem kLabour{QStringLiteral("Praca"), 1, 300.00, QStringLiteral("8")};

struct CorrectionCase
{
    const char *name;
    QList<EItem> after;
    Boxes boxes;
    QStringList absent;
    QStringList rows; // name|StanPrzed|P_8B|P_9A|P_11
};

const QStringList kUnchangedFilter{"Filtr|1|4|25.00|100.00", "Filtr|-|4|25.00|100.00"};
const QStringList kUnchangedLabour{"Praca|1|1|300.00|300.00", "Praca|-|1|300.00|300.00"};

} // namespace

// Raising and lowering price and quantity on the first, middle and last line, a line added
// and one taken off: each passes the pre-send check and its file pairs every line's state
// before with its state after.
TEST_F(EInvoiceBoxes, EveryCorrectionPassesTheCheckAndPairsItsLines)
{
    const CorrectionCase cases[] = {
        {"first line's price up",
         {{kOil.name, 2, 120.00}, kFilter, kLabour},
         {{"Fa/P_13_1", "40.00"}, {"Fa/P_14_1", "9.20"}, {"Fa/P_15", "49.20"}},
         {"Fa/P_13_2"},
         QStringList{"Olej|1|2|100.00|200.00", "Olej|-|2|120.00|240.00"} + kUnchangedFilter
             + kUnchangedLabour},
        {"middle line's quantity up",
         {kOil, {kFilter.name, 6, 25.00}, kLabour},
         {{"Fa/P_13_1", "50.00"}, {"Fa/P_14_1", "11.50"}, {"Fa/P_15", "61.50"}},
         {"Fa/P_13_2"},
         QStringList{"Olej|1|2|100.00|200.00", "Olej|-|2|100.00|200.00", "Filtr|1|4|25.00|100.00",
                     "Filtr|-|6|25.00|150.00"}
             + kUnchangedLabour},
        {"last line's price down",
         {kOil, kFilter, {kLabour.name, 1, 250.00, QStringLiteral("8")}},
         {{"Fa/P_13_2", "-50.00"}, {"Fa/P_14_2", "-4.00"}, {"Fa/P_15", "-54.00"}},
         {"Fa/P_13_1"},
         QStringList{"Olej|1|2|100.00|200.00", "Olej|-|2|100.00|200.00"} + kUnchangedFilter
             + QStringList{"Praca|1|1|300.00|300.00", "Praca|-|1|250.00|250.00"}},
        {"first line's quantity down",
         {{kOil.name, 1, 100.00}, kFilter, kLabour},
         {{"Fa/P_13_1", "-100.00"}, {"Fa/P_14_1", "-23.00"}, {"Fa/P_15", "-123.00"}},
         {},
         QStringList{"Olej|1|2|100.00|200.00", "Olej|-|1|100.00|100.00"} + kUnchangedFilter
             + kUnchangedLabour},
        {"a line added",
         {kOil, kFilter, kLabour, {QStringLiteral("Płyn"), 2, 15.00}},
         {{"Fa/P_13_1", "30.00"}, {"Fa/P_14_1", "6.90"}, {"Fa/P_15", "36.90"}},
         {},
         QStringList{"Olej|1|2|100.00|200.00", "Olej|-|2|100.00|200.00"} + kUnchangedFilter
             + kUnchangedLabour + QStringList{"Płyn|-|2|15.00|30.00"}},
        {"the middle line taken off",
         {kOil, {kFilter.name, 0, 25.00}, kLabour},
         {{"Fa/P_13_1", "-100.00"}, {"Fa/P_14_1", "-23.00"}, {"Fa/P_15", "-123.00"}},
         {},
         QStringList{"Olej|1|2|100.00|200.00", "Olej|-|2|100.00|200.00", "Filtr|1|4|25.00|100.00",
                     "Filtr|-|0|25.00|0.00"}
             + kUnchangedLabour},
    };
    int n = 0;
    for (const CorrectionCase &c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        EInvoiceSpec original;
        original.number = QStringLiteral("FV/%1").arg(n);
        original.lines = {kOil, kFilter, kLabour};
        auto invoice = storeInvoice(original);
        const QString number = QStringLiteral("KOR/%1").arg(n);
        storeCorrection(number, invoice.get(), 1, c.after);
        ASSERT_FALSE(HasFailure());
        expectAccepted(number);
        writeValid(number);
        expectBoxes(c.boxes, number);
        for (const QString &path : c.absent)
            EXPECT_FALSE(file.has(path)) << path.toStdString();
        EXPECT_EQ(shown(invoiceRows(file, "Fa/FaWiersz", kRowFields)), shown(c.rows));
        const QList<QDomElement> rows = file.elements(QStringLiteral("Fa/FaWiersz"));
        for (int i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows.at(i).firstChildElement(QStringLiteral("NrWierszaFa")).text(),
                      QString::number(i + 1));
    }
}

// Zeroing a line by its price instead of its quantity is refused with the program's hint.
TEST_F(EInvoiceBoxes, ALineZeroedByItsPriceIsRefused)
{
    EInvoiceSpec original;
    original.number = QStringLiteral("FV/Z");
    original.lines = {kOil, kFilter};
    auto invoice = storeInvoice(original);
    storeCorrection(QStringLiteral("KOR/Z"), invoice.get(), 1, {kOil, {kFilter.name, 4, 0.0}});
    messages.clear();
    EXPECT_FALSE(validateInvoiceForKsef(QStringLiteral("KOR/Z"), 0));
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("Aby wyzerować towar proszę wpisać w ilości zero.")});
}

// The final invoice of an advance chain corrected upwards goes out like any correction.
TEST_F(EInvoiceBoxes, ACorrectionOfAFinalInvoicePassesTheCheck)
{
    const QList<EItem> order{{QStringLiteral("Naprawa"), 1, 1000.00}};
    storeAdvance(QStringLiteral("ZA/1"), QString(), 0, 300, order);
    auto last = storeAdvance(QStringLiteral("ZA/2"), QStringLiteral("ZA/1"), 2, 0, order);
    storeCorrection(QStringLiteral("KZ/2"), last.get(), 2,
                    {{QStringLiteral("Naprawa"), 1, 1200.00}});
    ASSERT_FALSE(HasFailure());
    expectAccepted(QStringLiteral("KZ/2"));
    writeValid(QStringLiteral("KZ/2"));
    EXPECT_EQ(file.value(QStringLiteral("Fa/RodzajFaktury")), QStringLiteral("KOR_ROZ"));
    EXPECT_EQ(invoiceRows(file, "Fa/FaWiersz", kRowFields),
              (QStringList{"Naprawa|1|1|1000.00|1000.00", "Naprawa|-|1|1200.00|1200.00"}));
}

// The advance received (500) did not change; the order moved from 1230 + 1080 to
// 1230 + 540. Shares of the advance by the order's gross, VAT taken out of each share:
//   before 23 %: 500 × 1230 / 2310 = 266.23, VAT 266.23 × 23 / 123 = 49.78, net 216.45
//          8 %:  500 − 266.23   = 233.77, VAT 233.77 × 8 / 108  = 17.32, net 216.45
//   after  23 %: 500 × 1230 / 1770 = 347.46, VAT 64.97, net 282.49
//          8 %:  152.54, VAT 11.30, net 141.24
TEST_F(EInvoiceBoxes, ACorrectionOfAnAdvanceShowsTheAdvancesChangeAndTheOrderBeforeAndAfter)
{
    auto advance = storeAdvance(QStringLiteral("ZA/1"), QString(), 0, 500,
                                {{QStringLiteral("Naprawa"), 1, 1000.00},
                                 {QStringLiteral("Części"), 1, 1000.00, QStringLiteral("8")}});
    storeCorrection(QStringLiteral("KZ/1"), advance.get(), 2,
                    {{QStringLiteral("Naprawa"), 1, 1000.00},
                     {QStringLiteral("Części"), 1, 500.00, QStringLiteral("8")}});
    ASSERT_FALSE(HasFailure());
    expectAccepted(QStringLiteral("KZ/1"));
    writeValid(QStringLiteral("KZ/1"));
    expectBoxes({{"Fa/RodzajFaktury", "KOR_ZAL"},
                 {"Fa/P_13_1", "66.04"},
                 {"Fa/P_14_1", "15.19"},
                 {"Fa/P_13_2", "-75.21"},
                 {"Fa/P_14_2", "-6.02"},
                 {"Fa/P_15", "0.00"},
                 {"Fa/P_15ZK", "500.00"},
                 {"Fa/Zamowienie/WartoscZamowienia", "1770.00"}},
                QStringLiteral("KZ/1"));
    EXPECT_FALSE(file.has(QStringLiteral("Fa/FaWiersz")));
    EXPECT_EQ(invoiceRows(file, "Fa/Zamowienie/ZamowienieWiersz",
                          {QStringLiteral("NrWierszaZam"), QStringLiteral("P_7Z"),
                           QStringLiteral("StanPrzedZ"), QStringLiteral("P_11NettoZ"),
                           QStringLiteral("P_11VatZ"), QStringLiteral("P_12Z")}),
              (QStringList{"1|Naprawa|1|1000.00|230.00|23", "2|Naprawa|-|1000.00|230.00|23",
                           "3|Części|1|1000.00|80.00|8", "4|Części|-|500.00|40.00|8"}));
}

// np I and np II each from their own lines; a plain "np." is np II only for a buyer
// identified for VAT in another EU state (art. 100 ust. 1 pkt 4): a German company with its
// VAT number, not a private person living in Germany.
TEST_F(EInvoiceBoxes, NotTaxableLinesGoToTheirOwnBoxes)
{
    const struct
    {
        const char *customer;
        const char *p13_8;
        const char *p13_9;
        QStringList codes;
    } cases[] = {
        {"K1", "400.00", "200.00", {"np I", "np II", "np I"}},
        {"KDE", "100.00", "500.00", {"np I", "np II", "np II"}},
        {"KDEP", "400.00", "200.00", {"np I", "np II", "np I"}},
    };
    ASSERT_EQ(exec(QStringLiteral("UPDATE KONTRAHENCI SET NR_DOMU = '1' WHERE IDENT = 'KDE'")),
              QString());
    ASSERT_EQ(exec(QStringLiteral(
                  "INSERT INTO KONTRAHENCI (IDENT, NIP, NAME, NAZWISKO, TYPE_OF_COMPANY, ULICA, "
                  "NR_DOMU, KOD, MIEJSCOWOSC, COUNTRY_CODE) VALUES ('KDEP', '', 'Hans', 'Weber', "
                  "1, 'Gartenweg', '4', '80331', 'München', 'DE')")),
              QString());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.customer);
        EInvoiceSpec spec;
        spec.number = QStringLiteral("NP/") + QString::fromLatin1(c.customer);
        spec.customer = QString::fromLatin1(c.customer);
        spec.lines
            = {{QStringLiteral("Usługa poza krajem"), 1, 100.00, QStringLiteral("np I")},
               {QStringLiteral("Usługa dla podatnika UE"), 1, 200.00, QStringLiteral("np II")},
               {QStringLiteral("Odsetki"), 1, 300.00, QStringLiteral("np.")}};
        storeInvoice(spec);
        expectAccepted(spec.number);
        writeValid(spec.number);
        expectBoxes({{"Fa/P_13_8", c.p13_8}, {"Fa/P_13_9", c.p13_9}, {"Fa/P_15", "600.00"}},
                    spec.number);
        EXPECT_EQ(invoiceRows(file, "Fa/FaWiersz", {QStringLiteral("P_12")}), c.codes);
        if (QByteArray(c.customer) == "KDEP") {
            EXPECT_EQ(file.value(QStringLiteral("Podmiot2/DaneIdentyfikacyjne/BrakID")),
                      QStringLiteral("1"));
        }
    }
}

// The final invoice of an order of 307 500.00 net at 8 % (VAT 24 600.00, gross 332 100.00)
// and 4 500.00 net at 23 % (VAT 1 035.00, gross 5 535.00), 337 635.00 in all, after an
// advance of 30 000.00: 307 635.00 is left (the ministry's example 14). The advance shares
// out by the order's gross, the last rate taking the rest, VAT out of each share:
//   23 %: 30 000 × 5 535 / 337 635 = 491.80, VAT × 23 / 123 = 91.96, net 399.84
//   8 %:  30 000 − 491.80 = 29 508.20, VAT × 8 / 108 = 2 185.79, net 27 322.41
// The final invoice is the order less the advance (art. 106f ust. 3):
//   8 %:  net 307 500 − 27 322.41 = 280 177.59, VAT 24 600.00 − 2 185.79 = 22 414.21
//   23 %: net 4 500 − 399.84 = 4 100.16,        VAT 1 035.00 − 91.96 = 943.04
// 280 177.59 + 22 414.21 + 4 100.16 + 943.04 = 307 635.00, P_15. The order is priced from
// net: its rows go out net. The sales register the JPK files read holds the same figures.
TEST_F(EInvoiceBoxes, AFinalInvoiceCarriesItsOrderLessItsAdvancesRateByRate)
{
    const QList<EItem> order{{QStringLiteral("Remont silnika"), 1, 307500.00, QStringLiteral("8")},
                             {QStringLiteral("Części"), 1, 4500.00, QStringLiteral("23")}};
    storeAdvance(QStringLiteral("ZA/1"), QString(), 0, 30000.00, order);
    storeAdvance(QStringLiteral("ZA/2"), QStringLiteral("ZA/1"), 2, 0, order);
    // As the issue tab stores a final invoice: the order's gross less the advances is left.
    ASSERT_EQ(exec(QStringLiteral("UPDATE FAKTURY_ZAL SET WPLACONO = 0, POZOSTALO = 307635 "
                                  "WHERE NR_FAKTURY = 'ZA/2'")),
              QString());
    ASSERT_FALSE(HasFailure());
    expectAccepted(QStringLiteral("ZA/2"));
    writeValid(QStringLiteral("ZA/2"));
    expectBoxes({{"Fa/RodzajFaktury", "ROZ"},
                 {"Fa/P_13_1", "4100.16"},
                 {"Fa/P_14_1", "943.04"},
                 {"Fa/P_13_2", "280177.59"},
                 {"Fa/P_14_2", "22414.21"},
                 {"Fa/P_15", "307635.00"}},
                QStringLiteral("ZA/2"));
    EXPECT_EQ(invoiceRows(file, "Fa/FaWiersz",
                          {QStringLiteral("P_7"), QStringLiteral("P_9A"), QStringLiteral("P_11"),
                           QStringLiteral("P_9B"), QStringLiteral("P_11A"),
                           QStringLiteral("P_12")}),
              (QStringList{"Remont silnika|307500.00|307500.00|-|-|8",
                           "Części|4500.00|4500.00|-|-|23"}));
    EXPECT_EQ(scalar(QStringLiteral(
                  "SELECT CAST(KWOTA_NETTO_STAWKA_8 AS NUMERIC(18,2)) || '|' || "
                  "CAST(KWOTA_VAT_STAWKA_8 AS NUMERIC(18,2)) || '|' || "
                  "CAST(KWOTA_NETTO_STAWKA_23 AS NUMERIC(18,2)) || '|' || "
                  "CAST(KWOTA_VAT_STAWKA_23 AS NUMERIC(18,2)) FROM V_REJESTR_FAKTUR_ALL_SUMAN "
                  "WHERE NR_FAKTURY = 'ZA/2'")),
              QStringLiteral("280177.59|22414.21|4100.16|943.04"));

    // An order priced from gross is repeated gross.
    ASSERT_EQ(exec(QStringLiteral(
                  "UPDATE FAKTURY_ZAL SET LICZOD = 'brutto' WHERE NR_FAKTURY = 'ZA/2'")),
              QString());
    writeValid(QStringLiteral("ZA/2"));
    EXPECT_EQ(invoiceRows(file, "Fa/FaWiersz",
                          {QStringLiteral("P_9A"), QStringLiteral("P_11"), QStringLiteral("P_11A"),
                           QStringLiteral("P_12")}),
              (QStringList{"-|-|332100.00|8", "-|-|5535.00|23"}));
    EXPECT_EQ(file.value(QStringLiteral("Fa/P_13_2")), QStringLiteral("280177.59"));
}

// Reverse charge, the lines typed at 23 % or at "0": every line "oo", no tax, the net due.
TEST_F(EInvoiceBoxes, ReverseChargeCarriesNoTax)
{
    for (const char *rate : {"23", "0"}) {
        SCOPED_TRACE(rate);
        EInvoiceSpec spec;
        spec.number = QStringLiteral("OO/") + QString::fromLatin1(rate);
        spec.subtype = 7;
        spec.lines = {{QStringLiteral("Stal"), 10, 100.00, QString::fromLatin1(rate)},
                      {QStringLiteral("Pręty"), 2, 50.00, QString::fromLatin1(rate)}};
        storeInvoice(spec);
        expectAccepted(spec.number);
        writeValid(spec.number);
        expectBoxes({{"Fa/P_13_10", "1100.00"}, {"Fa/P_15", "1100.00"}, {"Fa/Adnotacje/P_18", "1"}},
                    spec.number);
        for (const char *absent : {"Fa/P_13_1", "Fa/P_14_1", "Fa/P_13_6_1", "Fa/P_14_1W"})
            EXPECT_FALSE(file.has(QString::fromLatin1(absent))) << absent;
        EXPECT_EQ(invoiceRows(file, "Fa/FaWiersz", {QStringLiteral("P_12")}),
                  (QStringList{"oo", "oo"}));
    }
}

// 2.125 × 12.3456 = 26.2344: the price as stored, to its four decimals, lets the line
// multiply out (VAT 6.03, gross 32.26).
TEST_F(EInvoiceBoxes, UnitPricesAreWrittenAsStored)
{
    EInvoiceSpec spec;
    spec.number = QStringLiteral("C/1");
    spec.lines = {{QStringLiteral("Płyn chłodniczy"), 2.125, 12.3456}};
    storeInvoice(spec);
    // The item model rounds a typed price to the grosz; a stored one may hold more.
    ASSERT_EQ(exec(QStringLiteral("UPDATE WYST_POZYCJE SET NETTO_JEDN = 12.3456, NETTO = 26.23, "
                                  "KWOTAVAT = 6.03, BRUTTO = 32.26 WHERE NR_FAKTURY = 'C/1'")),
              QString());
    ASSERT_EQ(exec(QStringLiteral("UPDATE FAKTURY SET NETTO = 26.23, WARTOSCVAT = 6.03, "
                                  "BRUTTO = 32.26 WHERE NR_FAKTURY = 'C/1'")),
              QString());
    writeValid(spec.number);
    EXPECT_EQ(shown(invoiceRows(file, "Fa/FaWiersz", kRowFields)),
              "Płyn chłodniczy|-|2.125|12.3456|26.23");
    expectBoxes({{"Fa/P_13_1", "26.23"}, {"Fa/P_14_1", "6.03"}, {"Fa/P_15", "32.26"}}, spec.number);
}

// Names up to the schema's 512 characters go out whole; a longer one is refused naming its
// line and the limit.
TEST_F(EInvoiceBoxes, LongNamesGoOutWholeOrAreRefused)
{
    for (const int length : {511, 512, 513}) {
        SCOPED_TRACE(length);
        const QString name = QString(length - 3, u'ż') + QStringLiteral("Łęś");
        EInvoiceSpec spec;
        spec.number = QStringLiteral("N/%1").arg(length);
        spec.lines = {kOil, {name, 1, 10.00}};
        storeInvoice(spec);
        messages.clear();
        const bool accepted = validateInvoiceForKsef(spec.number, 0);
        if (length <= 512) {
            EXPECT_TRUE(accepted) << messages.texts().join(u'|').toStdString();
            writeValid(spec.number);
            EXPECT_EQ(file.elements(QStringLiteral("Fa/FaWiersz"))
                          .at(1)
                          .firstChildElement(QStringLiteral("P_7"))
                          .text(),
                      name);
        } else {
            EXPECT_FALSE(accepted);
            EXPECT_EQ(messages.texts(),
                      QStringList{QStringLiteral("Nazwa towaru w pozycji 2 ma 513 znaków. KSeF "
                                                 "przyjmuje nazwy do 512 znaków.")});
        }
    }
}

// Invoice 3 x 10,15 at 23 %; KOR/1 sets 9,15, KOR/2 then 8,15. KOR/2 starts from KOR/1's state:
// StanPrzed 9,15 / 27,45 and the change 24,45 - 27,45 = -3,00 net, 5,62 - 6,31 = -0,69 VAT,
// -3,69 gross (the invoice itself would give -6,00 / -1,38 / -7,38).
TEST_F(EInvoiceBoxes, ASecondCorrectionStartsFromTheFirstOnesState)
{
    const EItem oil{QStringLiteral("Olej"), 3, 10.15, QStringLiteral("23")};
    auto invoice = storeInvoice({QStringLiteral("FV/C"), {oil}});
    storeCorrection(QStringLiteral("KOR/1"), invoice.get(), 1, {{oil.name, 3, 9.15}});
    // Prepared as the documents tab prepares it: the state the stored corrections left.
    ASSERT_EQ(latestValueCorrection(QStringLiteral("FV/C")), QStringLiteral("KOR/1"));
    loadCorrectionState(invoice->getItems(), QStringLiteral("KOR/1"));
    storeCorrection(QStringLiteral("KOR/2"), invoice.get(), 1, {{oil.name, 3, 8.15}});

    struct Case
    {
        const char *number;
        Boxes boxes;
        QStringList rows;
    };
    const Case cases[] = {
        {"KOR/1",
         {{"Fa/P_13_1", "-3.00"}, {"Fa/P_14_1", "-0.69"}, {"Fa/P_15", "-3.69"}},
         {"Olej|1|3|10.15|30.45", "Olej|-|3|9.15|27.45"}},
        {"KOR/2",
         {{"Fa/P_13_1", "-3.00"}, {"Fa/P_14_1", "-0.69"}, {"Fa/P_15", "-3.69"}},
         {"Olej|1|3|9.15|27.45", "Olej|-|3|8.15|24.45"}},
    };
    for (const Case &c : cases) {
        const QString number = QString::fromLatin1(c.number);
        SCOPED_TRACE(c.number);
        writeValid(number);
        expectBoxes(c.boxes, number);
        EXPECT_EQ(shown(invoiceRows(file, "Fa/FaWiersz", kRowFields)), shown(c.rows));
        expectAccepted(number);
    }
}

// EUR invoice at 4,2512 with a 23 % line (100 net) and an 8 % line (50 net); the correction,
// at its own day's 4,3000, lowers the 23 % line to 97 net: -3,00 net and -0,69 VAT in EUR.
// P_14_1W is -0,69 x 4,2512 = -2,933 -> -2,93 at the invoice's rate; the 8 % rate did not
// change and has no boxes. The table named is the invoice's; without one, none is named.
TEST_F(EInvoiceBoxes, AForeignCurrencyCorrectionConvertsItsChangeAtTheInvoicesRate)
{
    EInvoiceSpec spec;
    spec.number = QStringLiteral("FV/E");
    spec.currency = QStringLiteral("EUR");
    spec.rate = 4.2512;
    spec.lines = {{QStringLiteral("Naprawa"), 1, 100, QStringLiteral("23")},
                  {QStringLiteral("Przegląd"), 1, 50, QStringLiteral("8")}};
    auto invoice = storeInvoice(spec);
    storeCorrection(QStringLiteral("KOR/E"), invoice.get(), 1,
                    {{QStringLiteral("Naprawa"), 1, 97, QStringLiteral("23")},
                     {QStringLiteral("Przegląd"), 1, 50, QStringLiteral("8")}},
                    QStringLiteral("Rabat"), QString(), QString(), 2, 4.30);
    writeValid(QStringLiteral("KOR/E"));
    expectBoxes({{"Fa/KodWaluty", "EUR"},
                 {"Fa/P_13_1", "-3.00"},
                 {"Fa/P_14_1", "-0.69"},
                 {"Fa/P_14_1W", "-2.93"},
                 {"Fa/P_15", "-3.69"},
                 {"Fa/DodatkowyOpis/Klucz", "Numer tabeli"},
                 {"Fa/DodatkowyOpis/Wartosc", "050/A/NBP/2026, 2026-03-13"}},
                QStringLiteral("KOR/E"));
    for (const char *box : {"Fa/P_13_2", "Fa/P_14_2", "Fa/P_14_2W"})
        EXPECT_FALSE(file.has(QString::fromLatin1(box))) << box;

    ASSERT_TRUE(exec(QStringLiteral("UPDATE FAKTURY SET KURSZ = '', KURS_DATA = '' WHERE "
                                    "NR_FAKTURY = 'FV/E'"))
                    .isEmpty());
    writeValid(QStringLiteral("KOR/E"));
    for (const QDomElement &note : file.elements(QStringLiteral("Fa/DodatkowyOpis")))
        EXPECT_NE(note.firstChildElement(QStringLiteral("Klucz")).text(),
                  QStringLiteral("Numer tabeli"))
            << note.firstChildElement(QStringLiteral("Wartosc")).text().toStdString();
}

// EUR invoice at 4,2512: Naprawa 100 net at 23 %, Przegląd 50 net at 8 %. KOR/1, stored at its
// day's 4,3000, lowers Naprawa to 97; KOR/2, stored at 4,3500 and starting from KOR/1's state,
// lowers Naprawa to 90 and Przegląd to 40. The tax of both is converted at the invoice's
// 4,2512, so every row, before and after, names 4.2512:
//   KOR/1 23 %: -3,00 net, 97 x 0,23 - 100 x 0,23 = 22,31 - 23,00 = -0,69 VAT;
//               P_14_1W = -0,69 x 4,2512 = -2,933 -> -2,93.
//   KOR/2 23 %: -7,00 net, 90 x 0,23 - 22,31 = 20,70 - 22,31 = -1,61 VAT;
//               P_14_1W = -1,61 x 4,2512 = -6,844 -> -6,84.
//          8 %: -10,00 net, 40 x 0,08 - 50 x 0,08 = 3,20 - 4,00 = -0,80 VAT;
//               P_14_2W = -0,80 x 4,2512 = -3,401 -> -3,40.
TEST_F(EInvoiceBoxes, EveryRowOfAForeignCurrencyCorrectionNamesTheInvoicesRate)
{
    EInvoiceSpec spec;
    spec.number = QStringLiteral("FV/EK");
    spec.currency = QStringLiteral("EUR");
    spec.rate = 4.2512;
    spec.lines = {{QStringLiteral("Naprawa"), 1, 100, QStringLiteral("23")},
                  {QStringLiteral("Przegląd"), 1, 50, QStringLiteral("8")}};
    auto invoice = storeInvoice(spec);
    storeCorrection(QStringLiteral("KOR/EK/1"), invoice.get(), 1,
                    {{QStringLiteral("Naprawa"), 1, 97, QStringLiteral("23")},
                     {QStringLiteral("Przegląd"), 1, 50, QStringLiteral("8")}},
                    QStringLiteral("Rabat"), QString(), QString(), 2, 4.30);
    ASSERT_EQ(latestValueCorrection(QStringLiteral("FV/EK")), QStringLiteral("KOR/EK/1"));
    loadCorrectionState(invoice->getItems(), QStringLiteral("KOR/EK/1"));
    storeCorrection(QStringLiteral("KOR/EK/2"), invoice.get(), 1,
                    {{QStringLiteral("Naprawa"), 1, 90, QStringLiteral("23")},
                     {QStringLiteral("Przegląd"), 1, 40, QStringLiteral("8")}},
                    QStringLiteral("Rabat"), QString(), QString(), 2, 4.35);

    struct Case
    {
        const char *number;
        Boxes boxes;
        QStringList rows; // name|StanPrzed|P_11|KursWaluty
    };
    const Case cases[] = {
        {"KOR/EK/1",
         {{"Fa/P_13_1", "-3.00"}, {"Fa/P_14_1", "-0.69"}, {"Fa/P_14_1W", "-2.93"}},
         {"Naprawa|1|100.00|4.2512", "Naprawa|-|97.00|4.2512", "Przegląd|1|50.00|4.2512",
          "Przegląd|-|50.00|4.2512"}},
        {"KOR/EK/2",
         {{"Fa/P_13_1", "-7.00"},
          {"Fa/P_14_1", "-1.61"},
          {"Fa/P_14_1W", "-6.84"},
          {"Fa/P_13_2", "-10.00"},
          {"Fa/P_14_2", "-0.80"},
          {"Fa/P_14_2W", "-3.40"}},
         {"Naprawa|1|97.00|4.2512", "Naprawa|-|90.00|4.2512", "Przegląd|1|50.00|4.2512",
          "Przegląd|-|40.00|4.2512"}},
    };
    const QStringList fields{QStringLiteral("P_7"), QStringLiteral("StanPrzed"),
                             QStringLiteral("P_11"), QStringLiteral("KursWaluty")};
    for (const Case &c : cases) {
        const QString number = QString::fromLatin1(c.number);
        SCOPED_TRACE(c.number);
        writeValid(number);
        expectBoxes(c.boxes, number);
        EXPECT_EQ(shown(invoiceRows(file, "Fa/FaWiersz", fields)), shown(c.rows));
    }
}

// A correction's FA(3) issue date is its stored one; another day than today is asked about
// as for an invoice (question 20): the stored date, today, or a stop.
TEST_F(EInvoiceBoxes, ACorrectionIssuedOnAnotherDayAsksAsAnInvoiceDoes)
{
    auto invoice = storeInvoice({QStringLiteral("FV/D"), {kOil}});
    storeCorrection(QStringLiteral("KOR/D"), invoice.get(), 1, {{kOil.name, 1, 100.00}});
    ASSERT_TRUE(exec(QStringLiteral("UPDATE FAKTURY_KORYG SET DATA_WYST = '2026-03-14' WHERE "
                                    "NR_F_KORYG = 'KOR/D'"))
                    .isEmpty());
    const std::tuple<int, int, const char *> cases[] = {
        {mrNo, 0, "2026-03-14"}, {mrYes, 0, "2026-03-15"}, {mrCancel, 1, nullptr}};
    for (const auto &[answer, result, date] : cases) {
        messages.clear();
        messages.queueAnswer(answer);
        EXPECT_EQ(write(QStringLiteral("KOR/D")), result) << answer;
        ASSERT_EQ(messages.questions().size(), 1);
        EXPECT_TRUE(messages.questions().first().text.startsWith(
            QStringLiteral("Wystawiono fakturę z datą inną niż dzisiejsza.")));
        if (date) {
            EXPECT_TRUE(validator.validateFile(savedPath)) << validator.errorText().toStdString();
            EXPECT_EQ(file.value(QStringLiteral("Fa/P_1")), QString::fromLatin1(date));
        }
    }
    // Issued today: no question.
    messages.clear();
    ASSERT_TRUE(exec(QStringLiteral("UPDATE FAKTURY_KORYG SET DATA_WYST = '2026-03-15' WHERE "
                                    "NR_F_KORYG = 'KOR/D'"))
                    .isEmpty());
    writeValid(QStringLiteral("KOR/D"));
    EXPECT_TRUE(messages.questions().isEmpty());
    EXPECT_EQ(file.value(QStringLiteral("Fa/P_1")), QStringLiteral("2026-03-15"));
}
