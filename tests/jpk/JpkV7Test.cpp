/*
 * Checks the JPK_V7 writers, and JPK_FA in one test, from database rows to finished file. The
 * usual path is to insert documents with the fixture's helpers, run a writer over a period,
 * validate the saved file against its XSD, read it back and compare it with amounts worked out by
 * hand. The writer's calls have an order: header, subject, filling the declaration, writing it,
 * then the register and the save. Other tests stop half-way on purpose and look at the refusal
 * text or the log instead. Expected numbers are tied to the inserted documents, so a changed
 * amount in a helper must be followed through to the tests that use it.
 */
#include "JpkDbFixture.h"
#include "TestDocuments.h"

#include <Converter.h>
#include <DeclarationClass.h>
#include <JpkFa4.h>
#include <JpkFactory.h>
#include <JpkVat2.h>
#include <ReleaseDeleter.h>
#include <Vendor.h>
#include <XsdValidator.h>

#include <QFile>

#include <cmath>
#include <map>

namespace {

using DocumentPtr = std::unique_ptr<TestInvoice, ReleaseDeleter>;
using KMap = std::map<int, double>;

// The period starts at midnight of the first day and ends at the last millisecond of the last one.
// The tests place documents on 20 February and in April to prove that they stay out of the March
// register.
const QDateTime kMarchFrom(QDate(2026, 3, 1), QTime(0, 0));
const QDateTime kMarchTo(QDate(2026, 3, 31), QTime(23, 59, 59, 999));
// The same number stands as a literal in the UPDATE of addRegisterOfEveryKind, so the two must be
// changed together.
const QString kKsefNumber = QStringLiteral("5260250274-20260310-0A1B2C-3D4E5F-A1");

// Doubles apostrophes so that the text can stand inside a single-quoted SQL literal: O'X becomes
// O''X. QString::replace changes its object in place, hence the copy of the const argument.
QString quoted(const QString &text)
{
    return QString(text).replace(QLatin1Char('\''), QStringLiteral("''"));
}

// One invoice line as addSale stores it. The quantity is fixed at 1, so the net is both the line's
// value and its unit price, and the VAT is derived from the rate.
struct SaleLine
{
    // Stored as text in the VAT column, so besides numbers it can be a label such as "np I" or "np
    // II". Read as UTF-8.
    const char *rate;
    double net;
    // Goes to the CODE column; a value such as GTU_12 comes back as the element of that name in
    // the register row.
    const char *code = "";
};

const char *const kV7M3 = "jpk_v7m_3/Schemat_JPK_V7M(3)_v1-0E.xsd";
const char *const kV7K3 = "jpk_v7k_3/Schemat_JPK_V7K(3)_v1-0E.xsd";

} // namespace

// Keeps no data of its own: the helpers write rows straight into the tables and the tests read
// them back through the writers. The helpers that use ASSERT_ macros must return void, and a
// failed ASSERT_ leaves only the helper, so the calling test still runs on.
class JpkV7Test : public JpkDbTest
{
protected:
    // A sales invoice of FAKTURY with its lines, VAT per line at the rate's number.
    void addSale(const QString &number, int rodzaj, int typ, std::initializer_list<SaleLine> lines,
                 int jpkFlag = 0, const QDate &date = QDate(2026, 3, 10),
                 const QString &customer = QStringLiteral("K1"), int split = 0)
    {
        // The header totals are stored as 0 although the lines carry amounts, so the rows the
        // tests expect can only come from the lines. All values go into one arg() call, which
        // replaces the markers in a single pass; a percent sign inside a value is therefore not
        // taken for another marker.
        QString error = exec(
            QStringLiteral("INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                           "ID_KONTRAHENTA2, DATA_WYST, DATA_SP, DATA_PL, NETTO, WARTOSCVAT, "
                           "BRUTTO, LICZOD, KURS, WALUTA, ZAPLACONA, WPLACONO, POZOSTALO, RODZAJ, "
                           "ITYP, SPLIT_PAYMENT, JPK_FLAG, TYP_ZWOLNIENIA, FORMA_PL, TERMIN_PL, "
                           "WPLACONO_KP) VALUES ('%1', 'V1', '%2', '', '%3', '%3', '%3', 0, 0, 0, "
                           "'netto', 1, 'PLN', 0, 0, 0, %4, %5, %6, %7, 0, 'przelew', '7 dni', 0)")
                .arg(quoted(number), quoted(customer), date.toString(Qt::ISODate),
                     QString::number(rodzaj), QString::number(typ), QString::number(split),
                     QString::number(jpkFlag)));
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        int lp = 1;
        for (const SaleLine &line : lines) {
            // Net times the percentage is the tax in grosze, so rounding there and dividing by 100
            // rounds to the grosz: 100.40 at 23 gives 2309.2, then 2309, then 23.09.
            const double vat
                = std::round(line.net * vatRateValue(QString::fromUtf8(line.rate))) / 100.0;
            // Marker 4 fills both NETTO and NETTO_JEDN because the quantity is 1. QString::number
            // writes six significant digits by default, so 12345.67 would be stored as 12345.7;
            // amounts given to this helper have to fit in that.
            error
                = exec(QStringLiteral("INSERT INTO WYST_POZYCJE (NR_FAKTURY, LP, NAZWA, ILOSC, "
                                      "VAT, JM, NETTO, NETTO_JEDN, KWOTAVAT, BRUTTO, CODE, "
                                      "BRUTTO_JEDN, PKWIU) VALUES ('%1', %2, 'x', 1, '%3', "
                                      "'szt', %4, %4, %5, %6, '%7', 0, '')")
                           .arg(quoted(number), QString::number(lp++), QString::fromUtf8(line.rate),
                                QString::number(line.net), QString::number(vat),
                                QString::number(line.net + vat), QString::fromLatin1(line.code)));
            ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        }
    }

    // A correction whose lines hold the corrected invoice's state after it (the register
    // lists the difference).
    void addCorrection(const QString &number, const QString &corrected, const QDate &date,
                       double net23)
    {
        // This is the tax of the state after the correction, not of the change. For FV/FEB,
        // corrected from 80 to 30, it is 6.90, and the register's K_20 becomes 6.90 - 18.40 =
        // -11.50.
        const double vat = std::round(net23 * 23) / 100.0;
        QString error = exec(
            QStringLiteral("INSERT INTO FAKTURY_KORYG (NR_F_KORYG, NR_FAKTURY, ID_SPRZEDAWCY, "
                           "ID_KONTRAHENTA, ID_KONTRAHENTA2, DATA_WYST, DATA_SP, DATA_PL, NETTO, "
                           "WARTOSCVAT, BRUTTO, LICZOD, KURS, WALUTA, RODZAJ_KOR, PRZYCZ_KOR, "
                           "FORMA_PL, TYP_ZWOLNIENIA, SUB_TYPE_OF_CORRECTION) VALUES ('%1', '%2', "
                           "'V1', 'K1', '', '%3', '%3', '%3', %4, %5, %6, 'netto', 1, 'PLN', 'F', "
                           "'rabat', 'przelew', 0, 0)")
                .arg(number, corrected, date.toString(Qt::ISODate), QString::number(net23),
                     QString::number(vat), QString::number(net23 + vat)));
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        // The single 23 % line is the whole state after the correction. Lines of the corrected
        // invoice at other rates have no counterpart here and so count as withdrawn in full, which
        // is how a correction of an invoice with np lines gets negative K_11 and K_12.
        error = exec(QStringLiteral("INSERT INTO WYST_POZYCJE_KORYG (NR_F_KORYG, LP, NAZWA, ILOSC, "
                                    "VAT, JM, NETTO, NETTO_JEDN, KWOTAVAT, BRUTTO, CODE, "
                                    "BRUTTO_JEDN, PKWIU) VALUES ('%1', 1, 'Rabat', 1, '23', 'szt', "
                                    "%2, %2, %3, %4, '', %4, '')")
                         .arg(number, QString::number(net23), QString::number(vat),
                              QString::number(net23 + vat)));
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }

    // Stores a purchase as a header only, with net and tax given separately and not checked
    // against each other. The type is pasted as bare SQL, so "NULL" stores a null and "11" a
    // number. A non-empty order is what the file shows as DowodZakupu; with an empty one the
    // document's own number appears.
    void addPurchase(const QString &number, const char *type, const char *order, const char *event,
                     double net, double vat, const QDate &date = QDate(2026, 3, 6),
                     const char *supplier = "K1")
    {
        // The markers are not numbered in the order of the columns: 7 is the date used three
        // times, 8 the supplier and 9 the unquoted type. Keep the argument list in step when a
        // column is added.
        const QString error = exec(
            QStringLiteral("INSERT INTO ZAKUPOWE (NR_FAKTURY, ZAMOWIENIE, ID_SPRZEDAWCY, "
                           "ID_KONTRAHENTA, ID_KONTRAHENTA2, DATA_WYST, DATA_SP, DATA_PL, NETTO, "
                           "WARTOSCVAT, BRUTTO, ZDARZENIE, RODZAJ, WALUTA, KURS, LICZOD) VALUES "
                           "('%1', '%2', 'V1', '%8', '', '%7', '%7', '%7', %3, %4, %5, '%6', %9, "
                           "'PLN', 1, 'netto')")
                .arg(quoted(number), QString::fromUtf8(order), QString::number(net),
                     QString::number(vat), QString::number(net + vat), QString::fromUtf8(event),
                     date.toString(Qt::ISODate), QString::fromUtf8(supplier),
                     QString::fromUtf8(type)));
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }

    // The register of every kind the declaration reads, in March 2026 (and what must stay out).
    void addRegisterOfEveryKind()
    {
        // A domestic invoice at every rate through the document model, with a goods group.
        DocumentPtr invoice(makeInvoice(QStringLiteral("FV/1"), 0,
                                        {{"T1", "Olej", 1, 100.40, "23"},
                                         {"T2", "Książka", 1, 50.00, "8"},
                                         {"T3", "Gazeta", 1, 20.00, "5"},
                                         {"T4", "Usługa", 1, 10.00, "0"},
                                         {"T5", "Szkolenie", 1, 30.00, "zw."}}));
        // The sale date differs from the issue date so that the row must carry DataSprzedazy. The
        // sale date also decides the row's place in the register, after the documents of 10 March.
        invoice->getHeader().setIssueDate(QDate(2026, 3, 14));
        invoice->getHeader().setSaleDate(QDate(2026, 3, 12));
        ASSERT_TRUE(invoice->save(false)) << messages.texts().join('\n').toStdString();
        // Set by SQL after the save, because the rows must exist first. SPLIT_PAYMENT is switched
        // on so that the absence of MPP in the third-generation file proves something.
        execAll({"UPDATE FAKTURY SET NUMER_KSEF = '5260250274-20260310-0A1B2C-3D4E5F-A1', "
                 "SPLIT_PAYMENT = 1 WHERE NR_FAKTURY = 'FV/1'",
                 "UPDATE WYST_POZYCJE SET CODE = 'GTU_05' WHERE NR_FAKTURY = 'FV/1' AND LP = 1"});
        // The last argument is JPK_FLAG: 4 comes out as document type FP, 8 as WEW, and 1, used
        // for FV/GTU below, as the TP mark. FP stays in the register but out of the boxes, while
        // WEW counts in both.
        addSale("FP/1", 0, 0, {{"23", 200}}, 4);          // to a receipt: out of the boxes
        addSale("WEW/1", 0, 0, {{"23", 300}}, 8);         // internal document
        addSale("UE/1", 8, 0, {{"0", 500}, {"np.", 40}}); // EU goods, services abroad
        addSale("OO/1", 0, 7, {{"23", 1000}});            // reverse charge at a 23 % line
        addSale("EXP/1", 12, 0, {{"0", 700}});            // export, as its register gives it
        // Old rates join the box pair of their present successor: 7 % lands in K_17 and K_18 as
        // 100 and 7, and 22 % in K_19 and K_20 as 10 and 2.20.
        addSale("FV/7", 0, 0, {{"7", 100}}, 0, QDate(2026, 3, 20));
        addSale("FV/22", 0, 0, {{"22", 10}}, 0, QDate(2026, 3, 20));
        addSale("FV/GTU", 0, 0, {{"23", 10, "GTU_12"}}, 1, QDate(2026, 3, 20));
        // An invoice of February corrected in March: the correction counts in March.
        addSale("FV/FEB", 0, 0, {{"23", 80}}, 0, QDate(2026, 2, 20));
        // 30 is the net left after the correction, so the row shows 30 - 80 = -50.
        addCorrection(QStringLiteral("KOR/1"), QStringLiteral("FV/FEB"), QDate(2026, 3, 3), 30);
        // A March invoice corrected in April, and another seller's: not in March.
        addCorrection(QStringLiteral("KOR/APR"), QStringLiteral("FV/1"), QDate(2026, 4, 2), 90);
        // Z/1 and Z/3 are fixed assets by their event text and together give 1100 net and 253 tax;
        // Z/2 is the ordinary purchase with 10 and 2.30. The order number of Z/1 replaces its own
        // number in the file.
        addPurchase(QStringLiteral("Z/1"), "11", "FV 12/03", "Zakup środków trwałych", 1000, 230);
        addPurchase(QStringLiteral("Z/2"), "11", "", "Zakup towarów", 10, 2.3);
        addPurchase(QStringLiteral("Z/3"), "11", "", "ŚRODEK TRWAŁY", 100, 23);
        // A purchase without a document type, as an RR correction whose invoice is gone has.
        addPurchase(QStringLiteral("Z/4"), "NULL", "", "Zakup towarów", 0, 0);
        // One day past the period, so its 99 and 22.77 must show up in neither the boxes nor the
        // control sums.
        addPurchase(QStringLiteral("Z/APR"), "11", "", "Zakup towarów", 99, 22.77,
                    QDate(2026, 4, 1));
    }

    // The rows of the register as the test computes them by hand from the documents above.
    static std::map<QString, KMap> expectedRows()
    {
        // Includes FP/1, since the register lists it; a test that adds up boxes has to skip it
        // itself. OO/1 has no tax although its line is at 23 %, because type 7 puts the whole net
        // in K_11.
        return {
            {"FV/1",
             {{10, 30}, {13, 10}, {15, 20}, {16, 1}, {17, 50}, {18, 4}, {19, 100.40}, {20, 23.09}}},
            {"FP/1", {{19, 200}, {20, 46}}},
            {"WEW/1", {{19, 300}, {20, 69}}},
            // Its buyer is not identified for VAT in another EU state: no K_12.
            {"UE/1", {{11, 40}, {21, 500}}},
            {"OO/1", {{11, 1000}}},
            {"EXP/1", {{22, 700}}},
            {"FV/7", {{17, 100}, {18, 7}}},
            {"FV/22", {{19, 10}, {20, 2.2}}},
            {"FV/GTU", {{19, 10}, {20, 2.3}}},
            {"KOR/1", {{19, -50}, {20, -11.5}}},
        };
    }

    // Runs the writer's full sequence and returns the path of the saved file. It reports problems
    // with EXPECT_, since a function that returns a value cannot use ASSERT_, so a file is saved
    // even after a failed step. With a null declaration the two declaration steps are skipped.
    QString writeFile(JpkVat2 &writer, DeclarationClass *declaration, const QString &name)
    {
        writer.writeHeader(QStringLiteral("1471"));
        Vendor vendor;
        EXPECT_TRUE(vendor.load(QStringLiteral("V1"), true));
        EXPECT_TRUE(writer.writeSubject(vendor, QStringLiteral("biuro@warsztat.pl")));
        if (declaration) {
            // Filling computes the boxes from the database into the caller's object, and writing
            // then puts that object into the file. Swapped, the file would carry a new record's
            // defaults.
            EXPECT_TRUE(writer.fillDeclaration(QStringLiteral("V1"), *declaration))
                << writer.failureText().toStdString();
            EXPECT_TRUE(writer.writeDeclaration(*declaration));
        }
        // generateContent stands first in the condition so that it runs in either case; its false
        // result is a test failure only when a declaration was passed.
        if (writer.generateContent(QStringLiteral("V1")) || !declaration) {
            // a declaration-only file has no register
        } else {
            ADD_FAILURE() << writer.failureText().toStdString();
        }
        const QString path = folder.filePath(name);
        writer.save(path);
        return path;
    }

    // The schema is checked for loading first, so that a missing schema file is reported as such
    // and not as an invalid document.
    void expectValid(const char *schema, const QString &path)
    {
        XsdValidator validator(QString::fromLatin1(schema));
        ASSERT_TRUE(validator.isLoaded()) << validator.errorText().toStdString();
        EXPECT_TRUE(validator.validateFile(path)) << validator.errorText().toStdString();
    }

    // Gives 0 for a box that is absent as well as for one that holds 0. Where the presence of an
    // element matters, as with P_31 or P_68, the tests look at texts() instead.
    static int box(const QDomDocument &xml, const char *name)
    {
        const QStringList values = texts(xml, QString::fromLatin1(name));
        return values.isEmpty() ? 0 : values.first().toInt();
    }
};

TEST_F(JpkV7Test, DeclarationBoxesEqualTheHandComputationAndTheFileIsValid)
{
    addRegisterOfEveryKind();
    // The last argument leaves the BFK box unticked, so domestic rows without a KSeF number are
    // marked OFF. EXP/1 still gets BFK, because exports take that mark in any case.
    JpkVat2M26 writer(kMarchFrom, kMarchTo, &logger, QStringLiteral("1"), true, true, true, false);
    DeclarationClass declaration;
    const QString path = writeFile(writer, &declaration, QStringLiteral("v7m.xml"));
    expectValid(kV7M3, path);
    const QDomDocument xml = readXml(path);

    // Every row as computed by hand, in the order of sale date, number length and number.
    const auto expected = expectedRows();
    const QList<QDomElement> rows = elements(xml, QStringLiteral("SprzedazWiersz"));
    // Guards the loop below: with equal counts, known numbers and the exact list of numbers
    // checked after it, no row can be missing or doubled.
    ASSERT_EQ(rows.size(), int(expected.size()));
    QStringList numbers;
    std::map<int, double> sums; // without the FP row
    double outputTax = 0;
    for (const QDomElement &row : rows) {
        const QString number = childText(row, QStringLiteral("DowodSprzedazy"));
        numbers << number;
        KMap written;
        for (QDomElement child = row.firstChildElement(); !child.isNull();
             child = child.nextSiblingElement()) {
            // Takes the part after the prefix, so "tns:K_19" becomes "K_19" and the number after
            // "K_" is the map's key. A tag without a prefix would give an empty string and be
            // passed over.
            const QString name = child.tagName().section(QLatin1Char(':'), 1);
            if (name.startsWith(QLatin1String("K_")))
                written[name.mid(2).toInt()] = child.text().toDouble();
        }
        ASSERT_TRUE(expected.count(number)) << number.toStdString();
        EXPECT_EQ(written, expected.at(number)) << number.toStdString();
        // The row's own amounts have been compared by now; only the sums for the boxes and the tax
        // control leave it out.
        if (number == QLatin1String("FP/1"))
            continue;
        // The sums are built from the expected rows, not from the ones read, so an error in the
        // file cannot confirm itself in the box checks.
        for (const auto &[k, v] : expected.at(number)) {
            sums[k] += v;
            if (k == 16 || k == 18 || k == 20)
                outputTax += v;
        }
    }
    // Sorting by length before text is what puts FV/7 ahead of FV/22 and FP/1 ahead of EXP/1;
    // plain text order would reverse both pairs.
    EXPECT_EQ(numbers, (QStringList{"KOR/1", "FP/1", "OO/1", "UE/1", "EXP/1", "WEW/1", "FV/1",
                                    "FV/7", "FV/22", "FV/GTU"}));
    // Each box is rounded to whole zloty once, from its sum in grosze: K_19 adds up to 370.40 and
    // gives 370, K_20 to 85.09 and gives 85. A box without rows, such as 12, reads as 0.
    auto rounded = [&sums](int k) {
        return int(std::lround(sums[k]));
    };
    EXPECT_EQ(box(xml, "P_10"), rounded(10));
    EXPECT_EQ(box(xml, "P_11"), rounded(11));
    EXPECT_EQ(box(xml, "P_12"), rounded(12));
    EXPECT_EQ(box(xml, "P_13"), rounded(13));
    EXPECT_EQ(box(xml, "P_15"), rounded(15));
    EXPECT_EQ(box(xml, "P_16"), rounded(16));
    EXPECT_EQ(box(xml, "P_17"), rounded(17));
    EXPECT_EQ(box(xml, "P_18"), rounded(18));
    EXPECT_EQ(box(xml, "P_19"), rounded(19));
    EXPECT_EQ(box(xml, "P_20"), rounded(20));
    EXPECT_EQ(box(xml, "P_21"), rounded(21));
    EXPECT_EQ(box(xml, "P_22"), rounded(22));
    EXPECT_TRUE(texts(xml, QStringLiteral("P_31")).isEmpty());
    EXPECT_TRUE(texts(xml, QStringLiteral("P_32")).isEmpty());
    // Adds boxes already rounded, as the form does, and omits 12 because it is part of 11: 30 +
    // 1040 + 10 + 20 + 150 + 370 + 500 + 700 = 2820.
    const int p37 = rounded(10) + rounded(11) + rounded(13) + rounded(15) + rounded(17)
                    + rounded(19) + rounded(21) + rounded(22);
    // 1 + 11 + 85 = 97, below the input tax of 255, so the checks further down expect P_51 to be 0
    // and P_53 and P_62 to be 158.
    const int p38 = rounded(16) + rounded(18) + rounded(20);
    EXPECT_EQ(box(xml, "P_37"), p37);
    EXPECT_EQ(box(xml, "P_38"), p38);
    // Purchases: fixed assets in any letter case; April stays out.
    EXPECT_EQ(box(xml, "P_40"), 1100);
    EXPECT_EQ(box(xml, "P_41"), 253);
    EXPECT_EQ(box(xml, "P_42"), 10);
    EXPECT_EQ(box(xml, "P_43"), 2);
    // The sum of the rounded P_41 and P_43, 253 + 2, while PodatekNaliczony below keeps the grosze
    // as 255.30.
    EXPECT_EQ(box(xml, "P_48"), 255);
    EXPECT_EQ(box(xml, "P_51"), std::max(p38 - 255, 0));
    EXPECT_EQ(box(xml, "P_53"), std::max(255 - p38, 0));
    EXPECT_EQ(box(xml, "P_62"), std::max(255 - p38, 0));
    // Read through texts() because the element must be present with a 0; box() would accept a
    // missing one too.
    EXPECT_EQ(texts(xml, QStringLiteral("P_68")), QStringList{"0"});
    EXPECT_EQ(texts(xml, QStringLiteral("P_69")), QStringList{"0"});
    EXPECT_EQ(declaration.getP51(), std::max(p38 - 255, 0));

    // The control sums: the tax elements written, FP left out.
    EXPECT_EQ(texts(xml, QStringLiteral("LiczbaWierszySprzedazy")), QStringList{"10"});
    // The control sum keeps grosze and comes to 97.09 without the 46 of FP/1. The row count above
    // it is 10 and does include FP/1.
    EXPECT_EQ(texts(xml, QStringLiteral("PodatekNalezny")),
              QStringList{formatFixedDot(outputTax, 2)});
    EXPECT_EQ(texts(xml, QStringLiteral("LiczbaWierszyZakupow")), QStringList{"4"});
    EXPECT_EQ(texts(xml, QStringLiteral("PodatekNaliczony")), QStringList{"255.30"});
    EXPECT_EQ(texts(xml, QStringLiteral("K_41")), (QStringList{"230.00", "23.00"}));
    EXPECT_EQ(texts(xml, QStringLiteral("DowodZakupu")),
              (QStringList{"FV 12/03", "Z/2", "Z/3", "Z/4"}));
    // The purchase without a type is listed and counted all the same; the log entry is what tells
    // the user about it.
    EXPECT_TRUE(logger.errors.join('\n').contains(QStringLiteral("Z/4")));

    // KSeF marks, types, goods groups and the procedure marks of the third generation.
    const QList<QDomElement> byNumber = rows;
    // Finds a register row by document number, so the checks below do not depend on the row order.
    // An unknown number gives a null element.
    auto row = [&](const char *number) {
        for (const QDomElement &r : byNumber) {
            if (childText(r, QStringLiteral("DowodSprzedazy")) == QLatin1String(number))
                return r;
        }
        return QDomElement();
    };
    EXPECT_EQ(childText(row("FV/1"), QStringLiteral("NrKSeF")), kKsefNumber);
    EXPECT_EQ(childText(row("FV/1"), QStringLiteral("GTU_05")), QStringLiteral("1"));
    EXPECT_EQ(childText(row("FV/1"), QStringLiteral("DataSprzedazy")),
              QStringLiteral("2026-03-12"));
    EXPECT_EQ(childText(row("WEW/1"), QStringLiteral("DI")), QStringLiteral("1"));
    EXPECT_EQ(childText(row("WEW/1"), QStringLiteral("TypDokumentu")), QStringLiteral("WEW"));
    EXPECT_EQ(childText(row("FP/1"), QStringLiteral("TypDokumentu")), QStringLiteral("FP"));
    EXPECT_EQ(childText(row("FP/1"), QStringLiteral("OFF")), QStringLiteral("1"));
    EXPECT_EQ(childText(row("EXP/1"), QStringLiteral("BFK")), QStringLiteral("1"));
    EXPECT_EQ(childText(row("FV/GTU"), QStringLiteral("GTU_12")), QStringLiteral("1"));
    EXPECT_EQ(childText(row("FV/GTU"), QStringLiteral("TP")), QStringLiteral("1"));
    // UE/1 has the same sale and issue date, so no sale date is written; childText answers
    // "<missing>" for a child that is not there.
    EXPECT_EQ(childText(row("UE/1"), QStringLiteral("DataSprzedazy")), QStringLiteral("<missing>"));
    EXPECT_TRUE(texts(xml, QStringLiteral("SW")).isEmpty());
    EXPECT_TRUE(texts(xml, QStringLiteral("MPP")).isEmpty());
    EXPECT_EQ(childNames(xml, QStringLiteral("JPK")),
              (QStringList{"Naglowek", "Podmiot1", "Deklaracja", "Ewidencja"}));
}

// A month computed by hand. Each correction carries its own document's KSeF number (one not
// sent is OFF), never that of the invoice it corrects. Not-taxable nets: np I in K_11, np II
// (services to a buyer identified for VAT in another EU state) in K_11 and K_12; a
// correction's by its lines after minus before.
//   FV/1 (Polish buyer): 23 % 100 | np. 40, np I 10 -> np I 50 | np II 20
//   FV/2 (German company with its VAT number): np. 50 -> np II | np I 30
//   FV/3 (private person living in Germany): np. 25 -> np I
//   KOR/1 of FV/1, after: 23 % 60 -> K_19 -40, K_20 -9.20; np I -50, np II -20
//   KOR/2 of FV/2, after: 23 % 10 -> K_19 10, K_20 2.30; np I -30, np II -50
TEST_F(JpkV7Test, CorrectionsCarryTheirOwnKsefNumberAndNpLinesGoToK11AndK12)
{
    const QString invoiceKsef = kKsefNumber;
    const QString correctionKsef = QStringLiteral("5260250274-20260312-1A2B3C-4D5E6F-B2");
    // KDE has a VAT number with its country prefix and KDEP has none, though both are in Germany.
    // That difference alone decides whether a plain "np." line counts as np II.
    execAll({"INSERT INTO KONTRAHENCI (IDENT, NIP, FIRMA, COUNTRY_CODE) VALUES ('KDE', "
             "'DE123456789', 'Müller GmbH', 'DE')",
             "INSERT INTO KONTRAHENCI (IDENT, NIP, NAME, NAZWISKO, TYPE_OF_COMPANY, "
             "COUNTRY_CODE) VALUES ('KDEP', '', 'Hans', 'Weber', 1, 'DE')"});
    addSale("FV/1", 0, 0, {{"23", 100}, {"np.", 40}, {"np I", 10}, {"np II", 20}});
    addSale("FV/3", 0, 0, {{"np.", 25}}, 0, QDate(2026, 3, 11), QStringLiteral("KDEP"));
    addSale("FV/2", 0, 0, {{"np.", 50}, {"np I", 30}}, 0, QDate(2026, 3, 11),
            QStringLiteral("KDE"));
    // The state after holds one 23 % line of 60, so all 70 of not-taxable net is withdrawn, 20 of
    // it np II. The tax changes by 13.80 - 23 = -9.20.
    addCorrection(QStringLiteral("KOR/1"), QStringLiteral("FV/1"), QDate(2026, 3, 12), 60);
    addCorrection(QStringLiteral("KOR/2"), QStringLiteral("FV/2"), QDate(2026, 3, 13), 10);
    ASSERT_EQ(exec(QStringLiteral("UPDATE FAKTURY SET NUMER_KSEF = '") + invoiceKsef
                   + QStringLiteral("' WHERE NR_FAKTURY = 'FV/1'")),
              QString());
    // KOR/2 is left without a number so that a correction marked OFF is covered beside one with
    // its own number.
    ASSERT_EQ(exec(QStringLiteral("UPDATE FAKTURY_KORYG SET NUMER_KSEF = '") + correctionKsef
                   + QStringLiteral("' WHERE NR_F_KORYG = 'KOR/1'")),
              QString());

    JpkVat2M26 writer(kMarchFrom, kMarchTo, &logger, QStringLiteral("1"), true, true, true, false);
    DeclarationClass declaration;
    const QString path = writeFile(writer, &declaration, QStringLiteral("kor.xml"));
    expectValid(kV7M3, path);
    const QDomDocument xml = readXml(path);
    const std::map<QString, KMap> expected{
        {"FV/1", {{11, 70}, {12, 20}, {19, 100}, {20, 23}}},
        {"FV/2", {{11, 80}, {12, 50}}},
        {"FV/3", {{11, 25}}},
        {"KOR/1", {{11, -70}, {12, -20}, {19, -40}, {20, -9.2}}},
        {"KOR/2", {{11, -80}, {12, -50}, {19, 10}, {20, 2.3}}},
    };
    const std::map<QString, QString> marks{{"FV/1", "NrKSeF=" + invoiceKsef},
                                           {"FV/2", "OFF=1"},
                                           {"FV/3", "OFF=1"},
                                           {"KOR/1", "NrKSeF=" + correctionKsef},
                                           {"KOR/2", "OFF=1"}};
    const QList<QDomElement> rows = elements(xml, QStringLiteral("SprzedazWiersz"));
    ASSERT_EQ(rows.size(), 5);
    for (const QDomElement &row : rows) {
        const QString number = childText(row, QStringLiteral("DowodSprzedazy"));
        KMap written;
        QString mark;
        for (QDomElement child = row.firstChildElement(); !child.isNull();
             child = child.nextSiblingElement()) {
            const QString name = child.tagName().section(QLatin1Char(':'), 1);
            if (name.startsWith(QLatin1String("K_")))
                written[name.mid(2).toInt()] = child.text().toDouble();
            else if (name == QLatin1String("NrKSeF") || name == QLatin1String("OFF"))
                mark = name + QLatin1Char('=') + child.text();
        }
        ASSERT_TRUE(expected.count(number)) << number.toStdString();
        EXPECT_EQ(written, expected.at(number)) << number.toStdString();
        EXPECT_EQ(mark, marks.at(number)) << number.toStdString();
    }
    // Counts the numbers over the whole file, so a KSeF number written to any further row would
    // fail here even if the mark read in the loop looked right.
    EXPECT_EQ(texts(xml, QStringLiteral("NrKSeF")), (QStringList{invoiceKsef, correctionKsef}));
}

// A customer's or supplier's tax number stored with dashes, blanks or dots goes into every
// JPK file as its digits and letters only, as the structures' notes ask ("wyłącznie kod
// cyfrowo-literowy"): 774-000-14-54 is 7740001454, "DE 123.456.789" DE123456789.
TEST_F(JpkV7Test, TaxNumbersAreDigitsAndLettersOnlyInEveryFile)
{
    // Two parties with different separators: dashes in a Polish number for the buyer, a blank and
    // dots behind a country prefix for the supplier. The prefix has to survive the stripping.
    execAll({"INSERT INTO KONTRAHENCI (IDENT, NIP, FIRMA, ULICA, NR_DOMU, KOD, MIEJSCOWOSC, "
             "COUNTRY_CODE) VALUES ('KDASH', '774-000-14-54', 'Myślnik sp. z o.o.', 'Polna', "
             "'1', '00-001', 'Warszawa', 'PL')",
             "INSERT INTO KONTRAHENCI (IDENT, NIP, FIRMA, COUNTRY_CODE) VALUES ('SDOTS', "
             "'DE 123.456.789', 'Lieferant GmbH', 'DE')"});
    addSale(QStringLiteral("FV/1"), 0, 0, {{"23", 100}}, 0, QDate(2026, 3, 10),
            QStringLiteral("KDASH"));
    addPurchase(QStringLiteral("Z/1"), "11", "", "Zakup towarów", 10, 2.3, QDate(2026, 3, 6),
                "SDOTS");

    JpkVat2M26 writer(kMarchFrom, kMarchTo, &logger, QStringLiteral("1"), true, true, true, false);
    DeclarationClass declaration;
    const QString path = writeFile(writer, &declaration, QStringLiteral("nip.xml"));
    expectValid(kV7M3, path);
    const QDomDocument v7 = readXml(path);
    EXPECT_EQ(texts(v7, QStringLiteral("NrKontrahenta")), QStringList{"7740001454"});
    EXPECT_EQ(texts(v7, QStringLiteral("NrDostawcy")), QStringList{"DE123456789"});

    // The same stored customer goes through the invoice file's writer, where P_5B holds the
    // buyer's number. The purchase does not appear there, so a single value is expected.
    JpkFa4 fa(kMarchFrom, kMarchTo, &logger);
    fa.writeHeader(QStringLiteral("1471"));
    Vendor seller;
    ASSERT_TRUE(seller.load(QStringLiteral("V1"), true));
    ASSERT_TRUE(fa.writeSubject(seller, QString()));
    ASSERT_TRUE(fa.generateContent(QStringLiteral("V1"))) << fa.failureText().toStdString();
    const QString faPath = folder.filePath(QStringLiteral("jpk_fa.xml"));
    fa.save(faPath);
    expectValid("jpk_fa_4/Schemat_JPK_FA(4)_v1-0.xsd", faPath);
    EXPECT_EQ(texts(readXml(faPath), QStringLiteral("P_5B")), QStringList{"7740001454"});
}

TEST_F(JpkV7Test, TheQuarterlyFileSumsTheQuarterAndListsTheMonth)
{
    addRegisterOfEveryKind();
    // January lies outside the writer's March period but inside its quarter. With FV/FEB the
    // quarter's K_19 is 100.40 + 10 + 300 + 10 - 50 + 80 + 1000 = 1450.40, so P_19 is 1450.
    addSale("JAN/1", 0, 0, {{"23", 1000}}, 0, QDate(2026, 1, 15));
    addPurchase(QStringLiteral("ZJAN/1"), "11", "", "Zakup towarów", 400, 92, QDate(2026, 1, 20));
    // The writer is given the last month, not the quarter, and works out the longer span for the
    // declaration itself. The last argument ticks the BFK box.
    JpkVat2K26 writer(kMarchFrom, kMarchTo, &logger, QStringLiteral("1"), true, true, true, true);
    DeclarationClass declaration;
    const QString path = writeFile(writer, &declaration, QStringLiteral("v7k.xml"));
    expectValid(kV7K3, path);
    const QDomDocument xml = readXml(path);
    EXPECT_EQ(texts(xml, QStringLiteral("Kwartal")), QStringList{"1"});
    // The February invoice and the January one count in the quarter's declaration ...
    EXPECT_EQ(declaration.getP19(), int(std::lround(100.40 + 10 + 300 + 10 - 50 + 80 + 1000)));
    // 400 from January and 10 from Z/2; the fixed assets belong to P_40 and are not part of this
    // box.
    EXPECT_EQ(declaration.getP42(), 410);
    // ... the register lists March only.
    EXPECT_FALSE(texts(xml, QStringLiteral("DowodSprzedazy")).contains(QStringLiteral("JAN/1")));
    EXPECT_FALSE(texts(xml, QStringLiteral("DowodSprzedazy")).contains(QStringLiteral("FV/FEB")));
    // With the BFK box ticked, the rows without a KSeF number are marked BFK.
    EXPECT_EQ(texts(xml, QStringLiteral("OFF")), QStringList{});
    EXPECT_EQ(texts(xml, QStringLiteral("NrKSeF")), QStringList{kKsefNumber});
}

TEST_F(JpkV7Test, AMonthWithoutDocumentsGivesZeroControlsAndAValidFile)
{
    // Both kinds of file run through the same checks, since an empty period has to give the same
    // zero boxes and control sums in each.
    for (const bool quarterly : {false, true}) {
        std::unique_ptr<JpkVat2> writer;
        if (quarterly)
            writer = std::make_unique<JpkVat2K26>(kMarchFrom, kMarchTo, &logger, "1", true, true,
                                                  true, false);
        else
            writer = std::make_unique<JpkVat2M26>(kMarchFrom, kMarchTo, &logger, "1", true, true,
                                                  true, false);
        DeclarationClass declaration;
        const QString path = writeFile(
            *writer, &declaration, quarterly ? QStringLiteral("k.xml") : QStringLiteral("m.xml"));
        expectValid(quarterly ? kV7K3 : kV7M3, path);
        const QDomDocument xml = readXml(path);
        EXPECT_EQ(texts(xml, QStringLiteral("LiczbaWierszySprzedazy")), QStringList{"0"});
        EXPECT_EQ(texts(xml, QStringLiteral("PodatekNalezny")), QStringList{"0.00"});
        EXPECT_EQ(texts(xml, QStringLiteral("LiczbaWierszyZakupow")), QStringList{"0"});
        EXPECT_EQ(texts(xml, QStringLiteral("PodatekNaliczony")), QStringList{"0.00"});
        // The exact list matters: these boxes are written even when zero, and the other detail
        // boxes have to be left out.
        EXPECT_EQ(childNames(xml, QStringLiteral("PozycjeSzczegolowe")),
                  (QStringList{"P_37", "P_38", "P_39", "P_46", "P_48", "P_49", "P_50", "P_51",
                               "P_68", "P_69"}));
        EXPECT_EQ(texts(xml, QStringLiteral("Pouczenia")), QStringList{"1"});
    }
}

TEST_F(JpkV7Test, MissingPartiesAreWrittenAsBrakAndReportedOncePerIdent)
{
    // Two sales share one missing ident and the purchase has another, so three affected rows must
    // produce two messages.
    addSale("FV/A", 0, 0, {{"23", 100}}, 0, QDate(2026, 3, 10), QStringLiteral("GONE"));
    addSale("FV/B", 0, 0, {{"23", 100}}, 0, QDate(2026, 3, 11), QStringLiteral("GONE"));
    addPurchase(QStringLiteral("Z/1"), "11", "", "Zakup towarów", 10, 2.3, QDate(2026, 3, 6),
                "GONE2");
    JpkVat2M26 writer(kMarchFrom, kMarchTo, &logger, QStringLiteral("1"), true, true, true, false);
    DeclarationClass declaration;
    const QString path = writeFile(writer, &declaration, QStringLiteral("brak.xml"));
    expectValid(kV7M3, path);
    const QDomDocument xml = readXml(path);
    // The placeholder is in capitals in the sales rows and in small letters in the purchase rows,
    // so the comparisons differ on purpose.
    EXPECT_EQ(texts(xml, QStringLiteral("NrKontrahenta")), (QStringList{"BRAK", "BRAK"}));
    EXPECT_EQ(texts(xml, QStringLiteral("NazwaKontrahenta")), (QStringList{"BRAK", "BRAK"}));
    EXPECT_EQ(texts(xml, QStringLiteral("NrDostawcy")), QStringList{"brak"});
    EXPECT_EQ(texts(xml, QStringLiteral("NazwaDostawcy")), QStringList{"brak"});
    // Once for each missing customer or supplier, not for each of its rows.
    EXPECT_EQ(messages.texts().filter(QStringLiteral("Nie znaleziono rekordu")).size(), 2);
}

// The customers of a register are read together, a few dozen at a time: each row still
// names its own customer (also in the last, partly filled group, and for an ident stored with
// a trailing blank), and a gone one is reported once. The register written after the
// declaration is the one the declaration was filled from, even when a document comes in
// between.
TEST_F(JpkV7Test, EachRowNamesItsCustomerAndTheRegisterIsTheOneTheDeclarationCameFrom)
{
    // The same 123 stands as the loop limit in the SQL block below; change both together.
    const int customers = 123;
    // Builds the tax numbers by padding the counter to five digits, so customer 7 has 5260000007.
    // The checks at the end rebuild number and name from the same counter. 'KT ' is stored with
    // its blank while the sale refers to 'KT'.
    execAll({"EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 123) DO BEGIN "
             "INSERT INTO KONTRAHENCI (IDENT, NIP, FIRMA) VALUES ('KB' || :I, "
             "'52600' || LPAD(:I, 5, '0'), 'Firma ' || :I); I = I + 1; END END",
             "INSERT INTO KONTRAHENCI (IDENT, NIP, FIRMA) VALUES ('KT ', '5260099999', "
             "'Z odstępem')"});
    // Inserted from the highest number down, so a row that took its customer by position instead
    // of by ident would get a wrong one.
    for (int i = customers; i >= 1; --i) {
        addSale(QStringLiteral("FV/%1").arg(i), 0, 0, {{"23", 100}}, 0, QDate(2026, 3, 10),
                QStringLiteral("KB%1").arg(i));
    }
    addSale(QStringLiteral("FV/T"), 0, 0, {{"23", 100}}, 0, QDate(2026, 3, 10),
            QStringLiteral("KT"));
    addSale(QStringLiteral("FV/GONE"), 0, 0, {{"23", 100}}, 0, QDate(2026, 3, 10),
            QStringLiteral("GONE"));

    // The steps of writeFile are spelled out here because a sale has to be stored between writing
    // the declaration and generating the register.
    JpkVat2M26 writer(kMarchFrom, kMarchTo, &logger, QStringLiteral("1"), true, true, true, false);
    writer.writeHeader(QStringLiteral("1471"));
    Vendor vendor;
    ASSERT_TRUE(vendor.load(QStringLiteral("V1"), true));
    ASSERT_TRUE(writer.writeSubject(vendor, QStringLiteral("biuro@warsztat.pl")));
    DeclarationClass declaration;
    ASSERT_TRUE(writer.fillDeclaration(QStringLiteral("V1"), declaration));
    ASSERT_TRUE(writer.writeDeclaration(declaration));
    // Stored while the user completes the declaration: it belongs to the next file.
    addSale(QStringLiteral("FV/LATE"), 0, 0, {{"23", 1000}});
    // Must reuse the sales read by fillDeclaration. A fresh read would list FV/LATE with its 1000
    // in the register but not in P_19, and the two parts of one file would disagree.
    ASSERT_TRUE(writer.generateContent(QStringLiteral("V1"))) << writer.failureText().toStdString();
    const QString path = folder.filePath(QStringLiteral("customers.xml"));
    writer.save(path);
    expectValid(kV7M3, path);

    const QDomDocument xml = readXml(path);
    std::map<QString, QString> nipOf;
    std::map<QString, QString> nameOf;
    for (const QDomElement &row : elements(xml, QStringLiteral("SprzedazWiersz"))) {
        const QString number = childText(row, QStringLiteral("DowodSprzedazy"));
        nipOf[number] = childText(row, QStringLiteral("NrKontrahenta"));
        nameOf[number] = childText(row, QStringLiteral("NazwaKontrahenta"));
    }
    // The 123 customers' rows, FV/T and FV/GONE make 125, which at 100 net each gives the P_19 of
    // 12500 checked below.
    ASSERT_EQ(int(nipOf.size()), customers + 2);
    for (int i = 1; i <= customers; ++i) {
        const QString number = QStringLiteral("FV/%1").arg(i);
        EXPECT_EQ(nipOf[number], QStringLiteral("52600%1").arg(i, 5, 10, QLatin1Char('0')))
            << number.toStdString();
        EXPECT_EQ(nameOf[number], QStringLiteral("Firma %1").arg(i)) << number.toStdString();
    }
    EXPECT_EQ(nipOf[QStringLiteral("FV/T")], QStringLiteral("5260099999"));
    EXPECT_EQ(nipOf[QStringLiteral("FV/GONE")], QStringLiteral("BRAK"));
    EXPECT_EQ(nipOf.count(QStringLiteral("FV/LATE")), 0u);
    EXPECT_EQ(messages.texts().filter(QStringLiteral("Nie znaleziono rekordu")).size(), 1);
    // The declaration and the register tell the same sales.
    EXPECT_EQ(texts(xml, QStringLiteral("P_19")),
              QStringList{QString::number((customers + 2) * 100)});
    EXPECT_EQ(texts(xml, QStringLiteral("LiczbaWierszySprzedazy")),
              QStringList{QString::number(customers + 2)});
}

TEST_F(JpkV7Test, AnOtherRateNoBoxTakesRefusesTheFileNamingTheDocuments)
{
    // A tax of 3 on a net of 100 fits none of the box pairs. The sound invoice beside it shows
    // that the refusal names just the documents that cause it.
    addSale("FV/3PROC", 0, 0, {{"3", 100}});
    addSale("FV/OK", 0, 0, {{"23", 100}});
    JpkVat2M26 writer(kMarchFrom, kMarchTo, &logger, QStringLiteral("1"), true, true, true, false);
    writer.writeHeader(QStringLiteral("1471"));
    DeclarationClass declaration;
    EXPECT_FALSE(writer.fillDeclaration(QStringLiteral("V1"), declaration));
    EXPECT_TRUE(writer.failureText().contains(QStringLiteral("FV/3PROC")));
    EXPECT_FALSE(writer.failureText().contains(QStringLiteral("FV/OK")));
    // Here fillDeclaration is not called, so generateContent has to detect the refused rate by
    // itself.
    JpkVat2M26 registerOnly(kMarchFrom, kMarchTo, &logger, QStringLiteral("2"), false, true, true,
                            false);
    registerOnly.writeHeader(QStringLiteral("1471"));
    EXPECT_FALSE(registerOnly.generateContent(QStringLiteral("V1")));
    EXPECT_TRUE(registerOnly.failureText().contains(QStringLiteral("FV/3PROC")));
}

TEST_F(JpkV7Test, AFailedRegisterReadStopsTheDeclaration)
{
    JpkVat2M26 writer(kMarchFrom, kMarchTo, &logger, QStringLiteral("1"), true, true, true, false);
    DeclarationClass declaration;
    // A seller ident the register column cannot hold makes the read fail in the server.
    EXPECT_FALSE(writer.fillDeclaration(QString(200, QLatin1Char('x')), declaration));
    EXPECT_FALSE(writer.failureText().isEmpty());
    // The log names the step that failed, while failureText above is the message for the caller;
    // both have to be filled.
    EXPECT_TRUE(logger.errors.join('\n').contains(QStringLiteral("JpkVat2::fillDeclaration")));
}

TEST_F(JpkV7Test, AQuarterlyDeclarationForAMonthThatEndsNoQuarterIsRefused)
{
    // April is the first month of its quarter, so a quarterly declaration cannot be made for it.
    const QDateTime from(QDate(2026, 4, 1), QTime(0, 0));
    const QDateTime to(QDate(2026, 4, 30), QTime(23, 59, 59, 999));
    for (unsigned variant : {7u, 9u, 15u, 17u, 23u, 25u}) {
        auto document = newJpkDocument(variant, from, to, QString(), &logger, false);
        // The cast pointer only borrows the object; the document variable keeps ownership and must
        // outlive it.
        auto *writer = dynamic_cast<JpkVat2 *>(document.get());
        ASSERT_NE(writer, nullptr);
        // The document still says that it has a declaration; the period is the reason for the
        // refusal, and writeDeclaration must hold to it even when the caller ignores the refusal
        // text.
        EXPECT_TRUE(writer->hasDeclaration());
        EXPECT_FALSE(writer->declarationRefusal().isEmpty()) << variant;
        DeclarationClass declaration;
        EXPECT_FALSE(writer->writeDeclaration(declaration)) << variant;
    }
    // The counter-example: June closes the second quarter, so the same variant 25 gives an empty
    // refusal text.
    auto june
        = newJpkDocument(25, QDateTime(QDate(2026, 6, 1), QTime(0, 0)),
                         QDateTime(QDate(2026, 6, 30), QTime(23, 59)), QString(), &logger, false);
    EXPECT_TRUE(dynamic_cast<JpkVat2 *>(june.get())->declarationRefusal().isEmpty());
}

TEST_F(JpkV7Test, OlderGenerationsKeepTheirHeadersNamespacesAndMarks)
{
    // One sale for each of the two periods, otherwise alike: flag 2 must give the SW mark, and the
    // final 1 sets split payment, which gives MPP only in the files that still have that element.
    addSale("FV/SW", 0, 0, {{"23", 100}}, 2, QDate(2021, 6, 10), QStringLiteral("K1"), 1);
    addSale("FV/SW22", 0, 0, {{"23", 100}}, 2, QDate(2022, 6, 10), QStringLiteral("K1"), 1);
    const struct
    {
        unsigned variant;
        QDate from;
        const char *tns;
        const char *etd;
        const char *systemCode;
        const char *schemaVersion;
        const char *formVariant;
        const char *declarationCode;
        const char *declarationVariant;
        // The three flags state what the generation writes: the quarter element, SW and MPP. June
        // makes the expected quarter 2.
        bool quarter;
        bool sw;
        bool mpp;
    } cases[] = {
        {2, QDate(2021, 6, 1), "http://crd.gov.pl/wzor/2020/05/08/9393/",
         "http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2020/03/11/eD/DefinicjeTypy/",
         "JPK_V7M (1)", "1-2E", "1", "VAT-7 (21)", "21", false, true, true},
        {6, QDate(2021, 6, 1), "http://crd.gov.pl/wzor/2020/05/08/9394/",
         "http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2020/03/11/eD/DefinicjeTypy/",
         "JPK_V7K (1)", "1-2E", "1", "VAT-7K (15)", "15", true, true, true},
        {10, QDate(2022, 6, 1), "http://crd.gov.pl/wzor/2021/12/27/11148/",
         "http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2021/06/08/eD/DefinicjeTypy/",
         "JPK_V7M (2)", "1-0E", "2", "VAT-7 (22)", "22", false, true, false},
        {14, QDate(2022, 6, 1), "http://crd.gov.pl/wzor/2021/12/27/11149/",
         "http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2021/06/08/eD/DefinicjeTypy/",
         "JPK_V7K (2)", "1-0E", "2", "VAT-7K (16)", "16", true, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.variant);
        const QDateTime from(c.from, QTime(0, 0));
        // Going one month on and one day back gives the last day whatever the month's length: 1
        // June, 1 July, 30 June.
        const QDateTime to(c.from.addMonths(1).addDays(-1), QTime(23, 59, 59, 999));
        auto document = newJpkDocument(c.variant, from, to, QString(), &logger, true);
        auto *writer = dynamic_cast<JpkVat2 *>(document.get());
        ASSERT_NE(writer, nullptr);
        EXPECT_FALSE(writer->getKsefMarking());
        DeclarationClass declaration;
        const QString path
            = writeFile(*writer, &declaration, QStringLiteral("old%1.xml").arg(c.variant));
        // The namespace declarations are compared in the raw bytes, because their order and
        // prefixes are part of what must stay unchanged and the parsed document is no guide to
        // that.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const QByteArray declarations
            = QByteArray("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:etd=\"")
              + QByteArray(c.etd) + QByteArray("\" xmlns:tns=\"") + QByteArray(c.tns)
              + QByteArray("\"");
        EXPECT_TRUE(bytes.contains(declarations)) << bytes.left(400).toStdString();
        const QDomDocument xml = readXml(path);
        const QDomElement code = elements(xml, QStringLiteral("KodFormularza")).value(0);
        EXPECT_EQ(code.attribute("kodSystemowy"), QLatin1String(c.systemCode));
        EXPECT_EQ(code.attribute("wersjaSchemy"), QLatin1String(c.schemaVersion));
        EXPECT_EQ(texts(xml, QStringLiteral("WariantFormularza")), QStringList{c.formVariant});
        const QDomElement declarationCode
            = elements(xml, QStringLiteral("KodFormularzaDekl")).value(0);
        EXPECT_EQ(declarationCode.attribute("kodSystemowy"), QLatin1String(c.declarationCode));
        EXPECT_EQ(declarationCode.attribute("wersjaSchemy"), QLatin1String(c.schemaVersion));
        EXPECT_EQ(texts(xml, QStringLiteral("WariantFormularzaDekl")),
                  QStringList{c.declarationVariant});
        EXPECT_EQ(texts(xml, QStringLiteral("Kwartal")),
                  c.quarter ? QStringList{"2"} : QStringList{});
        // The year and month are in the header of quarterly files too; Kwartal, checked just
        // above, is not among the header's children.
        EXPECT_EQ(childNames(xml, QStringLiteral("Naglowek")),
                  (QStringList{"KodFormularza", "WariantFormularza", "DataWytworzeniaJPK",
                               "NazwaSystemu", "CelZlozenia", "KodUrzedu", "Rok", "Miesiac"}));
        // The filter keeps the names that match: ".*" keeps them all, and the negative lookahead
        // drops MPP alone for the generation without it.
        EXPECT_EQ(childNames(xml, QStringLiteral("SprzedazWiersz")),
                  (QStringList{"LpSprzedazy", "NrKontrahenta", "NazwaKontrahenta", "DowodSprzedazy",
                               "DataWystawienia", "SW", "MPP", "K_19", "K_20"})
                      .filter(QRegularExpression(c.mpp ? ".*" : "^(?!MPP).*")));
        EXPECT_TRUE(texts(xml, QStringLiteral("OFF")).isEmpty());
        EXPECT_TRUE(texts(xml, QStringLiteral("BFK")).isEmpty());
        EXPECT_EQ(texts(xml, QStringLiteral("SW")), QStringList{"1"});
    }
}

TEST_F(JpkV7Test, ANaturalPersonSellerNeedsAValidPesel)
{
    // The first six digits of a PESEL are the birth date, here 440514 for 14 May 1944, and the
    // last is a check digit. The telephone has 15 characters and so fits the schema's limit.
    execAll({"UPDATE SPRZEDAWCY SET TYPE_OF_COMPANY = 1, NAME = 'Jan', NAZWISKO = 'Kowalski', "
             "PESEL = 44051401359, TELEFON = '+48 601 234 567' WHERE IDENT = 'V1'"});
    {
        // A complete person: the person's elements, valid against the schema.
        JpkVat2M26 writer(kMarchFrom, kMarchTo, &logger, QStringLiteral("1"), true, true, true,
                          false);
        DeclarationClass declaration;
        const QString path = writeFile(writer, &declaration, QStringLiteral("person.xml"));
        expectValid(kV7M3, path);
        const QDomDocument xml = readXml(path);
        EXPECT_EQ(
            childNames(xml, QStringLiteral("OsobaFizyczna")),
            (QStringList{"NIP", "ImiePierwsze", "Nazwisko", "DataUrodzenia", "Email", "Telefon"}));
        EXPECT_EQ(texts(xml, QStringLiteral("DataUrodzenia")), QStringList{"1944-05-14"});
        // The full name belongs to the element for a company, so a natural person's file must not
        // contain it.
        EXPECT_TRUE(texts(xml, QStringLiteral("PelnaNazwa")).isEmpty());
    }
    // The updates build on one another, so their order matters: the second restores the valid
    // PESEL before emptying the name, the third restores the name before emptying FIRMA, and the
    // last restores FIRMA. Each refusal then has a single cause.
    const struct
    {
        const char *update;
        bool accepted;
    } cases[] = {
        {"UPDATE SPRZEDAWCY SET PESEL = 44051401358 WHERE IDENT = 'V1'", false},
        {"UPDATE SPRZEDAWCY SET PESEL = 44051401359, NAME = '' WHERE IDENT = 'V1'", false},
        {"UPDATE SPRZEDAWCY SET NAME = 'Jan', FIRMA = '' WHERE IDENT = 'V1'", false},
        // A telephone longer than the schema's 16 characters is left out, not refused.
        {"UPDATE SPRZEDAWCY SET FIRMA = 'Jan Kowalski', TELEFON = '+48 601 234 567 wew. 12' "
         "WHERE IDENT = 'V1'",
         true},
    };
    for (const auto &c : cases) {
        execAll({c.update});
        Vendor seller;
        // Loaded again after each update, so that the subject is written from the changed row.
        ASSERT_TRUE(seller.load(QStringLiteral("V1"), true));
        JpkVat2M26 writer(kMarchFrom, kMarchTo, &logger, QStringLiteral("1"), true, true, true,
                          false);
        EXPECT_EQ(writer.writeSubject(seller, QStringLiteral("a@b.pl")), c.accepted) << c.update;
    }
}
