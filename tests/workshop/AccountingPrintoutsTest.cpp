/*
 * Stores invoices, corrections and ledger entries in the test database, prints the VAT registers
 * and the ledger from them, and reads the amounts back out of the printed memos. The tests first
 * fill a period through the fixture's helpers or direct SQL, then print, and only then ask for the
 * page model, which holds what was printed. Page sums are compared in whole grosz with the printed
 * rows, with the page before and with a sum that SQL takes over the same period. The other tests
 * pin down which documents belong in which printout, in which column they stand, and what happens
 * with empty periods, rejected input and idents that hold an apostrophe.
 */
#include "SideDocumentsFixture.h"

#include <Converter.h>
#include <Dataset.h>
#include <TableIndex.h>
#include <TFormDatabase.h>
#include <Ledger.h>
#include <LedgerRecord.h>
#include <Registry.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The amount a memo prints ("-1234,57 zł").
double printedAmount(const PlacedItem *item)
{
    // A memo that is not on the page must not read as 0, because 0,00 is a legitimate total. The
    // check also lets callers pass the result of firstNamed straight in.
    if (!item)
        return 1e300;
    QString text = item->plainText;
    // The unit goes first, together with its space. Were the spaces removed before it, " zł" would
    // no longer match and the letters would stay in the number. "1 234,57 zł" becomes "1 234,57",
    // then "1234,57", and is parsed as 1234.57.
    text.remove(QStringLiteral(" zł"));
    text.remove(QLatin1Char(0x20)); // the thousands are set apart for the reader
    return parseAmount(text.trimmed(), 2);
}

bool sameGrosz(double a, double b)
{
    return std::llround(a * 100) == std::llround(b * 100);
}

// Each name is used twice: as the ending of the memo names ("edt", "MemoPageSum",
// "MemoCarriedSum", "MemoRunningSum") and as the column summed in the SQL view. A name changed on
// one side only breaks the check for that column.
const char *const registerColumns[] = {"KWOTA_BRUTTO",          "KWOTA_VAT",
                                       "KWOTA_NETTO_STAWKA_23", "KWOTA_VAT_STAWKA_23",
                                       "KWOTA_NETTO_STAWKA_8",  "KWOTA_VAT_STAWKA_8",
                                       "KWOTA_NETTO_STAWKA_5",  "KWOTA_VAT_STAWKA_5",
                                       "KWOTA_NETTO_STAWKA_X",  "KWOTA_VAT_STAWKA_X",
                                       "KWOTA_NETTO_STAWKA_0",  "KWOTA_NETTO_ZWOLNIENIE",
                                       "KWOTA_NETTO_NIEDOTYCZY"};

// Here the names are only endings of memo names. K09 and K15 are sums of other columns, so the
// ledger test translates each name into a condition on KOL instead of using it as an SQL column.
const char *const ledgerColumns[] = {"K07", "K08", "K09", "K10", "K11", "K12", "K13", "K14", "K15"};

// A month of documents of issuer V1 with every rate, half-grosz amounts, negative corrections
// and customers whose names fill three lines; purchases and ledger entries beside them.
class AccountingPrintouts : public SideDocumentsTest
{
protected:
    // Gives customer K2 a very long name while K1 keeps its short one, so that a printout of both
    // mixes tall and low rows and its page breaks do not fall after a fixed number of rows.
    void SetUp() override
    {
        SideDocumentsTest::SetUp();
        // A skip or a fatal failure in the base SetUp leaves only that function, so it has to be
        // asked for here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The phrase has 53 characters; six copies make 318, cut to 200. It holds no apostrophe,
        // so it can be put between SQL quotes as it is.
        const QString longName = QString(QStringLiteral("Przedsiębiorstwo Usług Źródlanych "
                                                        "Łączność i Żegluga "))
                                     .repeated(6)
                                     .left(200);
        ASSERT_EQ(exec(QStringLiteral("UPDATE KONTRAHENCI SET FIRMA = '%1' WHERE IDENT = 'K2'")
                           .arg(longName)),
                  QString());
        // The test body starts with an empty error list, whatever was logged during the set-up.
        logger.errors.clear();
    }

    // Stores one sales invoice of issuer V1 in March 2026 with a single line, so header and line
    // carry the same amounts. The gross is worked out here as net + vat; the caller passes a VAT
    // that is already rounded.
    void addSale(int n, double net, const char *rate, double vat, const QString &customer, int day)
    {
        const QString number = QStringLiteral("FV %1/03/2026").arg(n);
        const QString date = QStringLiteral("2026-03-%1").arg(day, 2, 10, QLatin1Char('0'));
        // The first arg call fills %1 to %3, and the later ones fill the lowest number still left,
        // so their order must follow %4, %5, %6. Four fixed decimals keep the half grosz: 100.005
        // is stored from the text 100.0050.
        ASSERT_EQ(exec(QStringLiteral(
                           "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                           "ID_KONTRAHENTA2, DATA_WYST, DATA_SP, DATA_PL, NETTO, WARTOSCVAT, "
                           "BRUTTO, LICZOD, KURS, WALUTA, ZAPLACONA, WPLACONO, POZOSTALO, "
                           "WPLACONO_KP, RODZAJ, ITYP, SPLIT_PAYMENT, JPK_FLAG, ZDARZENIE, KOL) "
                           "VALUES ('%1', 'V1', '%2', '', '%3', '%3', '%3', %4, %5, %6, 'netto', "
                           "1, 'PLN', 0, 0, 0, 0, 0, 0, 0, 0, 'Sprzedaż', '07')")
                           .arg(number, customer, date)
                           .arg(net, 0, 'f', 4)
                           .arg(vat, 0, 'f', 4)
                           .arg(net + vat, 0, 'f', 4)),
                  QString());
        // The quantity is 1, so %2 serves as both the unit price and the line's net. The rate is
        // stored as text because "zw." and "np." are rates too.
        ASSERT_EQ(exec(QStringLiteral("INSERT INTO WYST_POZYCJE (NR_FAKTURY, LP, NAZWA, JM, ILOSC, "
                                      "NETTO_JEDN, NETTO, VAT, KWOTAVAT, BRUTTO, CODE, "
                                      "BRUTTO_JEDN, PKWIU) VALUES ('%1', 1, 'towar', 'szt', 1, "
                                      "%2, %2, '%3', %4, %5, '', 0, '')")
                           .arg(number)
                           .arg(net, 0, 'f', 4)
                           .arg(QString::fromLatin1(rate))
                           .arg(vat, 0, 'f', 4)
                           .arg(net + vat, 0, 'f', 4)),
                  QString());
    }

    // The purchase counterpart of addSale, with customer K1 throughout and KOL '10' where a sale
    // has '07'. The amounts again go in with four decimals and the gross is net + vat.
    void addPurchase(int n, double net, const char *rate, double vat, int day)
    {
        const QString number = QStringLiteral("FZ %1/2026").arg(n);
        const QString date = QStringLiteral("2026-03-%1").arg(day, 2, 10, QLatin1Char('0'));
        ASSERT_EQ(
            exec(QStringLiteral("INSERT INTO ZAKUPOWE (NR_FAKTURY, ID_SPRZEDAWCY, "
                                "ID_KONTRAHENTA, ID_KONTRAHENTA2, DATA_WYST, DATA_SP, "
                                "ZAMOWIENIE, NETTO, WARTOSCVAT, BRUTTO, LICZOD, KURS, RODZAJ, "
                                "ZDARZENIE, KOL) VALUES ('%1', 'V1', 'K1', '', '%2', '%2', "
                                "'', %3, %4, %5, 'netto', 1, 11, 'Zakup', '10')")
                     .arg(number, date)
                     .arg(net, 0, 'f', 4)
                     .arg(vat, 0, 'f', 4)
                     .arg(net + vat, 0, 'f', 4)),
            QString());
        ASSERT_EQ(exec(QStringLiteral("INSERT INTO POZYCJE_ZAK (NR_FAKTURY, LP, VAT, NETTO, "
                                      "KWOTAVAT, BRUTTO, CODE) VALUES ('%1', 1, '%2', %3, %4, %5, "
                                      "'')")
                           .arg(number, QString::fromLatin1(rate))
                           .arg(net, 0, 'f', 4)
                           .arg(vat, 0, 'f', 4)
                           .arg(net + vat, 0, 'f', 4)),
                  QString());
    }

    // Spreads the wanted number of documents over March by taking remainders of the loop index.
    // Nothing is random, so a failing row can be worked out again from its number.
    void fillMonth(int sales, int purchases, int entries)
    {
        // Runs parallel to rateValue: the same index must give the text of a rate and its value.
        // The 7 % rate has no register column of its own and prints under STAWKA_X.
        const char *const rates[] = {"23", "8", "5", "7", "0", "zw.", "np."};
        const double rateValue[] = {0.23, 0.08, 0.05, 0.07, 0, 0, 0};
        for (int i = 0; i < sales; ++i) {
            // Rates repeat after 7 invoices and the negative sign after 5. As 7 and 5 share no
            // divisor, 35 invoices are enough to show each rate with both signs.
            const int r = i % 7;
            // Half a grosz in the net amount, every fifth a negative correction.
            const double net = (i % 5 == 4 ? -1 : 1) * (100.005 + i * 13.1);
            // For i = 9 the rate is "5" and the net −(100.005 + 117.9) = −217.905; the VAT of
            // −10.89525 is rounded to −10.90. The invoice is FV 10/03/2026 for K2, dated the 10th.
            // The remainder by 28 keeps the days within 1 to 28, however many invoices are asked
            // for.
            addSale(i + 1, net, rates[r], roundHalfUp(net * rateValue[r], 2),
                    i % 3 == 0 ? QStringLiteral("K2") : QStringLiteral("K1"), 1 + i % 28);
        }
        for (int i = 0; i < purchases; ++i) {
            // Purchases use only the first four rates: 23, 8, 5 and 7. For i = 1 the net is 57.425
            // at 8 %, and the VAT of 4.594 is rounded to 4.59.
            const int r = i % 4;
            const double net = 50.125 + i * 7.3;
            addPurchase(i + 1, net, rates[r], roundHalfUp(net * rateValue[r], 2), 1 + i % 28);
        }
        // Columns 09 and 15 are left out because the ledger derives them: 9 from 7 and 8, 15 from
        // 12, 13 and 14.
        const char *const columns[] = {"07", "08", "10", "11", "12", "13", "14"};
        for (int i = 0; i < entries; ++i) {
            // For i = 1 this is entry "2/2026" of customer K1 in column 08, 13.338 on 2 March. The
            // third decimal makes rounding matter for the ledger's sums as well.
            LedgerRecord entry(
                QStringLiteral("V1"), i % 2 ? QStringLiteral("K1") : QStringLiteral("K2"),
                QStringLiteral("%1/2026").arg(i + 1), QStringLiteral("D %1").arg(i + 1),
                QStringLiteral("Zakup materiałów"), QString::fromLatin1(columns[i % 7]),
                10.005 + i * 3.333, QDate(2026, 3, 1 + i % 28));
            ASSERT_TRUE(entry.post());
        }
    }

    // Every page: "Suma folio" is the sum of the page's printed rows, the carried sum is 0 on
    // page 1 and then the previous page's total, and the last total is SQL's sum of the
    // rounded column.
    void checkPageTotals(int templateNumber, const char *const *columns, size_t columnCount,
                         const std::function<double(const char *)> &sqlTotal)
    {
        // The model belongs to the printout last made with this template, so the test has to print
        // before it calls this.
        const PageModel &model = pages(templateNumber);
        // On a single page the carried sum would only ever be compared with 0, and the hand-over
        // from page to page would go untested.
        ASSERT_GT(model.pageCount(), 1);
        for (size_t k = 0; k < columnCount; ++k) {
            const QString column = QString::fromLatin1(columns[k]);
            SCOPED_TRACE(columns[k]);
            // Starts at 0 because nothing is carried onto the first page of the table. A title
            // page is skipped without touching it, so the first page after the title must also
            // show a carried sum of 0.
            double previousTotal = 0;
            int rowsSeen = 0;
            for (int p = 0; p < model.pageCount(); ++p) {
                const PlacedItem *pageSum
                    = model.firstNamed(QStringLiteral("MemoPageSum") + column, p);
                if (!pageSum)
                    continue; // the title page
                // The rows are added up as printed, already rounded, which is what a reader with a
                // calculator would do. Two rows of 1,005 printed as 1,01 must give 2,02, not the
                // 2,01 of the unrounded amounts.
                double rows = 0;
                for (const PlacedItem *row : model.itemsNamed(QStringLiteral("edt") + column, p)) {
                    rows += printedAmount(row);
                    ++rowsSeen;
                }
                EXPECT_TRUE(sameGrosz(printedAmount(pageSum), rows)) << "page " << p + 1;
                // Must come before previousTotal is replaced below, while it still holds the total
                // of the page before.
                EXPECT_TRUE(sameGrosz(
                    printedAmount(model.firstNamed(QStringLiteral("MemoCarriedSum") + column, p)),
                    previousTotal))
                    << "page " << p + 1;
                previousTotal
                    = printedAmount(model.firstNamed(QStringLiteral("MemoRunningSum") + column, p));
                // Ties the page together: the total must be the carried sum plus the rows of this
                // page, all three taken from the printed text.
                EXPECT_TRUE(sameGrosz(
                    previousTotal,
                    printedAmount(model.firstNamed(QStringLiteral("MemoCarriedSum") + column, p))
                        + rows));
            }
            // Without a single row memo the page sums would be compared with an empty sum of 0,
            // and a misspelt column name could pass unnoticed.
            EXPECT_GT(rowsSeen, 0);
            // After the loop previousTotal is the running total of the last page, and so the total
            // of the whole printout.
            EXPECT_TRUE(sameGrosz(previousTotal, sqlTotal(columns[k])))
                << previousTotal << " != " << sqlTotal(columns[k]);
        }
    }
};

TEST_F(AccountingPrintouts, SalesRegisterPagesAddUpToTheGrosz)
{
    // 90 sales cover the full cycle of rates and signs and are meant to fill more than one page,
    // which checkPageTotals insists on.
    fillMonth(90, 0, 0);
    Registry registry(0, QDate(2026, 3, 1), QDate(2026, 3, 31), QStringLiteral("V1"), QString());
    print(registry, QStringLiteral("rejestr_sprzedazy"));
    checkPageTotals(rtFrxRegistry, registerColumns, std::size(registerColumns),
                    [this](const char *column) {
                        // ROUND stands inside SUM, so SQL adds rounded rows just as the printout
                        // does; rounding the finished sum could differ by some grosz. The sales
                        // register picks its period by the date of sale, in keeping with its
                        // heading "Data sprzedaży".
                        return scalar(QStringLiteral("SELECT SUM(ROUND(%1, 2)) FROM "
                                                     "V_REJESTR_FAKTUR_ALL_SUMAN WHERE "
                                                     "ID_SPRZEDAWCY = 'V1' AND DATA_SPRZEDAZY "
                                                     "BETWEEN '2026-03-01' AND '2026-03-31'")
                                          .arg(QString::fromLatin1(column)))
                            .toDouble();
                    });
    const PageModel &model = pages(rtFrxRegistry);
    EXPECT_EQ(model.firstNamed("MemoTitle")->plainText, "Rejestr sprzedaży VAT");
    EXPECT_EQ(model.firstNamed("lblData")->plainText.simplified(), "Data sprzedaży");
    EXPECT_TRUE(model.firstNamed("MemoVendor")->plainText.startsWith("Auto-Serwis Zażółć\n"));
    // No page is given, so the rows of all pages are counted. The last one reading "90" shows that
    // the numbering runs on over the page breaks instead of starting again on each page.
    EXPECT_EQ(model.itemsNamed("edtNr").size(), 90u);
    EXPECT_EQ(model.itemsNamed("edtNr").back()->plainText, "90");
}

TEST_F(AccountingPrintouts, PurchaseRegisterPagesAddUpAndSwapTheHeadings)
{
    fillMonth(0, 60, 0);
    Registry registry(1, QDate(2026, 3, 1), QDate(2026, 3, 31), QStringLiteral("V1"), QString());
    print(registry, QStringLiteral("rejestr_zakupow"));
    checkPageTotals(rtFrxRegistry, registerColumns, std::size(registerColumns),
                    [this](const char *column) {
                        // The same check against the purchase view, where the period goes by the
                        // date of issue. That is why the date heading tested below changes to
                        // "Data wystawienia", although both registers share one template.
                        return scalar(QStringLiteral("SELECT SUM(ROUND(%1, 2)) FROM "
                                                     "V_REJESTR_FAKTUR_ZAK_ALL WHERE "
                                                     "ID_SPRZEDAWCY = 'V1' AND DATA_WYST "
                                                     "BETWEEN '2026-03-01' AND '2026-03-31'")
                                          .arg(QString::fromLatin1(column)))
                            .toDouble();
                    });
    const PageModel &model = pages(rtFrxRegistry);
    EXPECT_EQ(model.firstNamed("MemoTitle")->plainText, "Rejestr zakupów VAT");
    EXPECT_EQ(model.firstNamed("lblData")->plainText.simplified(), "Data wystawienia");
}

// The older RR invoices, kept with the sales invoices (type 5, and type 9 with the fund
// deduction), document purchases from a farmer: the purchase register lists them and their
// corrections at the product's value, the sales register none of them. By hand, December 2026:
//   FV/1/12   sale, 03.12, 2000 at 23 %                       sales: 2460 / 460
//   RR/9/12   type 9, 12.12, 5000 kg × 1,00 at 7 %, fund 5: the header holds the amount paid,
//             4995 / 350 / 5345; the product's value is 5000   5000 / 350 / 5350
//   RR/5/12   type 5, 15.12, 400 at 7 %                       400 / 28 / 428
//   KRR/9/12  correction of RR/9/12 to 4000 kg, 20.12, fund 4: its header holds the change
//             paid, −999 / −70 / −1069; the product's value changes by −1000
//                                                             −1000 / −70 / −1070
TEST_F(AccountingPrintouts, OlderRrInvoicesStandInThePurchaseRegisterOnly)
{
    ASSERT_EQ(exec(QStringLiteral(
                  "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                  "ID_KONTRAHENTA2, DATA_WYST, DATA_SP, DATA_PL, NETTO, WARTOSCVAT, BRUTTO, "
                  "LICZOD, KURS, WALUTA, ZAPLACONA, WPLACONO, POZOSTALO, WPLACONO_KP, RODZAJ, "
                  "ITYP, SPLIT_PAYMENT, JPK_FLAG, ZDARZENIE, KOL) VALUES ('FV/1/12', 'V1', "
                  "'K1', '', '2026-12-03', '2026-12-03', '2026-12-03', 2000, 460, 2460, "
                  "'netto', 1, 'PLN', 0, 0, 0, 0, 0, 0, 0, 0, 'Sprzedaż', '07')")),
              QString());
    ASSERT_EQ(exec(QStringLiteral("INSERT INTO WYST_POZYCJE (NR_FAKTURY, LP, NAZWA, JM, ILOSC, "
                                  "NETTO_JEDN, NETTO, VAT, KWOTAVAT, BRUTTO, CODE, BRUTTO_JEDN, "
                                  "PKWIU) VALUES ('FV/1/12', 1, 'usługa', 'szt', 1, 2000, 2000, "
                                  "'23', 460, 2460, '', 0, '')")),
              QString());
    // Stores an RR invoice whose header and line may differ: net and vat go to the header, lineNet
    // and lineVat to the line. Without a format, arg writes a double with six significant digits,
    // which is enough for 5345, but 12345.67 would become 12345.7.
    const auto rr = [this](const char *number, int kind, const char *date, double net, double vat,
                           double lineNet, double lineVat) {
        ASSERT_EQ(exec(QStringLiteral(
                           "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                           "ID_KONTRAHENTA2, DATA_WYST, DATA_SP, DATA_PL, NETTO, WARTOSCVAT, "
                           "BRUTTO, LICZOD, KURS, WALUTA, ZAPLACONA, WPLACONO, POZOSTALO, "
                           "WPLACONO_KP, RODZAJ, ITYP, SPLIT_PAYMENT, JPK_FLAG, ZDARZENIE, KOL) "
                           "VALUES ('%1', 'V1', 'K2', '', '%2', '%2', '%2', %3, %4, %5, "
                           "'netto', 1, 'PLN', 1, 0, 0, 0, %6, 0, 0, 0, 'Kupno wyrobów, usług "
                           "i towarów', '10')")
                           .arg(QString::fromLatin1(number), QString::fromLatin1(date))
                           .arg(net)
                           .arg(vat)
                           .arg(net + vat)
                           .arg(kind)),
                  QString());
        // The price is 1 per kilogram, so the quantity and the line's net are the same number and
        // share %2.
        ASSERT_EQ(exec(QStringLiteral("INSERT INTO WYST_POZYCJE (NR_FAKTURY, LP, NAZWA, JM, "
                                      "ILOSC, NETTO_JEDN, NETTO, VAT, KWOTAVAT, BRUTTO, CODE, "
                                      "BRUTTO_JEDN, PKWIU) VALUES ('%1', 1, 'Pszenica', 'kg', "
                                      "%2, 1, %2, '7', %3, %4, '', 0, '')")
                           .arg(QString::fromLatin1(number))
                           .arg(lineNet)
                           .arg(lineVat)
                           .arg(lineNet + lineVat)),
                  QString());
    };
    rr("RR/9/12", 9, "2026-12-12", 4995, 350, 5000, 350);
    rr("RR/5/12", 5, "2026-12-15", 400, 28, 400, 28);
    // The header of the correction holds the change in what is paid: 4000 − 4 = 3996 after it,
    // 5000 − 5 = 4995 before it, hence −999. The VAT changes by 280 − 350 = −70.
    ASSERT_EQ(exec(QStringLiteral(
                  "INSERT INTO FAKTURY_KORYG (NR_F_KORYG, NR_FAKTURY, ID_SPRZEDAWCY, "
                  "ID_KONTRAHENTA, ID_KONTRAHENTA2, DATA_WYST, DATA_SP, DATA_PL, NETTO, "
                  "WARTOSCVAT, BRUTTO, LICZOD, KURS, WALUTA, RODZAJ_KOR, PRZYCZ_KOR, FORMA_PL, "
                  "TYP_ZWOLNIENIA, SUB_TYPE_OF_CORRECTION) VALUES ('KRR/9/12', 'RR/9/12', "
                  "'V1', 'K2', '', '2026-12-20', '2026-12-20', '2026-12-20', -999, -70, -1069, "
                  "'netto', 1, 'PLN', 'F', 'ilość', 'gotówka', 0, 0)")),
              QString());
    // The line, unlike the header, holds the state after the correction, not the change. The
    // register gets its row by comparing it with the corrected invoice's line: 4000 − 5000 = −1000
    // net and 4280 − 5350 = −1070 gross.
    ASSERT_EQ(exec(QStringLiteral("INSERT INTO WYST_POZYCJE_KORYG (NR_F_KORYG, LP, NAZWA, "
                                  "ILOSC, VAT, JM, NETTO, NETTO_JEDN, KWOTAVAT, BRUTTO, CODE, "
                                  "BRUTTO_JEDN, PKWIU) VALUES ('KRR/9/12', 1, 'Pszenica', 4000, "
                                  "'7', 'kg', 4000, 1, 280, 4280, '', 0, '')")),
              QString());
    // Gathers the printed texts of one column in row order. It asks for the pages anew at each
    // call, so the same lambda reads the sales register first and, after the second print, the
    // purchase register.
    const auto column = [this](const char *name) {
        QStringList texts;
        for (const PlacedItem *item : pages(rtFrxRegistry).itemsNamed(QString::fromLatin1(name)))
            texts << item->plainText;
        return texts;
    };

    Registry sales(0, QDate(2026, 12, 1), QDate(2026, 12, 31), QStringLiteral("V1"), QString());
    print(sales, QStringLiteral("rejestr_sprzedazy_rr"));
    EXPECT_EQ(column("edtNrFaktury"), QStringList{QStringLiteral("FV/1/12")});
    EXPECT_EQ(printed(rtFrxRegistry, "MemoRunningSumKWOTA_BRUTTO"), "2 460,00 zł");
    EXPECT_EQ(printed(rtFrxRegistry, "MemoRunningSumKWOTA_VAT"), "460,00 zł");

    Registry purchases(1, QDate(2026, 12, 1), QDate(2026, 12, 31), QStringLiteral("V1"), QString());
    print(purchases, QStringLiteral("rejestr_zakupow_rr"));
    // The rows follow the dates 12, 15 and 20 December, not the numbers, and the sale FV/1/12 is
    // not among them.
    EXPECT_EQ(column("edtNrFaktury"),
              (QStringList{QStringLiteral("RR/9/12"), QStringLiteral("RR/5/12"),
                           QStringLiteral("KRR/9/12")}));
    // 5 350,00 is the line's 5000 + 350; a register that took the header would show 5 345,00 here,
    // and −1 069,00 for the correction.
    EXPECT_EQ(column("edtKWOTA_BRUTTO"),
              (QStringList{QStringLiteral("5 350,00 zł"), QStringLiteral("428,00 zł"),
                           QStringLiteral("-1 070,00 zł")}));
    EXPECT_EQ(column("edtKWOTA_VAT"),
              (QStringList{QStringLiteral("350,00 zł"), QStringLiteral("28,00 zł"),
                           QStringLiteral("-70,00 zł")}));
    EXPECT_EQ(column("edtKWOTA_NETTO_STAWKA_X"),
              (QStringList{QStringLiteral("5 000,00 zł"), QStringLiteral("400,00 zł"),
                           QStringLiteral("-1 000,00 zł")}));
    // 5350 + 428 − 1070 = 4708.
    EXPECT_EQ(printed(rtFrxRegistry, "MemoRunningSumKWOTA_BRUTTO"), "4 708,00 zł");
}

TEST_F(AccountingPrintouts, LedgerPagesAddUpAndEveryRowAddsUp)
{
    fillMonth(40, 30, 70);
    // Both variants print the same entries, so the sums and the number of rows must not depend on
    // the title page.
    for (bool titlePage : {false, true}) {
        SCOPED_TRACE(titlePage);
        Ledger ledger(QStringLiteral("V1"), QDate(2026, 3, 1), QDate(2026, 3, 31), titlePage);
        print(ledger, titlePage ? QStringLiteral("ksiega_tytul") : QStringLiteral("ksiega"));
        checkPageTotals(
            rtFrxLedger, ledgerColumns, std::size(ledgerColumns), [this](const char *column) {
                // Turns a memo name into the condition for its ledger column: "K10" loses its
                // first letter and selects KOL '10', while K09 and K15 collect the columns they
                // add up.
                const QString c = QString::fromLatin1(column);
                QString cond;
                if (c == u"K09")
                    cond = QStringLiteral("KOL IN ('07', '08')");
                else if (c == u"K15")
                    cond = QStringLiteral("KOL IN ('12', '13', '14')");
                else
                    cond = QStringLiteral("KOL = '%1'").arg(c.mid(1));
                // The statement ends in AND and the condition is appended to it. SUM over no rows
                // gives NULL, which COALESCE turns into the 0 that an empty column prints.
                return scalar(QStringLiteral("SELECT COALESCE(SUM(ROUND(KWOTA_NETTO, 2)), 0) "
                                             "FROM V_PKPIR WHERE IDENT_SPRZEDAWCY = 'V1' AND "
                                             "DATA_WYSTAWIENIA BETWEEN '2026-03-01' AND "
                                             "'2026-03-31' AND ")
                              + cond)
                    .toDouble();
            });
        const PageModel &model = pages(rtFrxLedger);
        // Rows: 9 = 7 + 8 and 15 = 12 + 13 + 14 as printed.
        const auto amounts = [&](const char *column) {
            return model.itemsNamed(QString("edt") + column);
        };
        // Each ledger row prints a memo in all of these columns, with 0,00 zł where it has no
        // amount. So the lists run in step, and index i means the same row in each of them.
        const auto k07 = amounts("K07"), k08 = amounts("K08"), k09 = amounts("K09");
        const auto k12 = amounts("K12"), k13 = amounts("K13"), k14 = amounts("K14"),
                   k15 = amounts("K15");
        // 40 sales + 30 purchases + 70 entries = 140 rows. This has to be a fatal check, because
        // the loop below indexes the other lists by the length of this one.
        ASSERT_EQ(k07.size(), 140u);
        for (size_t i = 0; i < k07.size(); ++i) {
            EXPECT_TRUE(
                sameGrosz(printedAmount(k09[i]), printedAmount(k07[i]) + printedAmount(k08[i])));
            EXPECT_TRUE(
                sameGrosz(printedAmount(k15[i]),
                          printedAmount(k12[i]) + printedAmount(k13[i]) + printedAmount(k14[i])));
        }
        if (titlePage) {
            // Page 1 holds the title alone.
            EXPECT_EQ(model.firstNamed("MemoTitlePKPiR", 0)->plainText,
                      "Podatkowa księga przychodów i rozchodów");
            // The title page carries no table heading, no rows and no page number; the table
            // begins on the page with index 1.
            EXPECT_TRUE(model.itemsNamed("lblLp", 0).empty());
            EXPECT_TRUE(model.itemsNamed("edtLp", 0).empty());
            EXPECT_TRUE(model.itemsNamed("MemoPage", 0).empty());
            EXPECT_FALSE(model.itemsNamed("lblLp", 1).empty());
        } else {
            EXPECT_TRUE(model.itemsNamed("MemoTitlePKPiR").empty());
        }
    }
}

TEST_F(AccountingPrintouts, ALedgerRowOfColumn13PrintsIn13And15Only)
{
    // The amount ends in half a grosz: rounded it prints as 1 234,57, while cutting it off would
    // give 1 234,56.
    ASSERT_TRUE(LedgerRecord(QStringLiteral("V1"), QStringLiteral("K1"), QStringLiteral("1/2026"),
                             QStringLiteral("R 1"), QStringLiteral("Lista płac"),
                             QStringLiteral("13"), 1234.565, QDate(2026, 3, 3))
                    .post());
    Ledger ledger(QStringLiteral("V1"), QDate(2026, 3, 1), QDate(2026, 3, 31), false);
    print(ledger, QString());
    const PageModel &model = pages(rtFrxLedger);
    for (const char *column : ledgerColumns) {
        SCOPED_TRACE(column);
        // Column 15 is the sum of 12, 13 and 14, so an entry in 13 shows there too. The remaining
        // columns must print a zero and not stay blank.
        const bool shown = QByteArray(column) == "K13" || QByteArray(column) == "K15";
        EXPECT_EQ(model.firstNamed(QString("edt") + column)->plainText,
                  shown ? "1 234,57 zł" : "0,00 zł");
    }
    EXPECT_EQ(model.firstNamed("edtKontrahent")->plainText, "Nowak S.A.");
    EXPECT_EQ(model.firstNamed("edtAdres")->plainText, "Długa 5\n00-950 Warszawa");
}

TEST_F(AccountingPrintouts, EmptyPeriodsAndBadInputPrintNothingOrAnEmptyPage)
{
    // No row: one page whose totals are zero.
    Registry empty(0, QDate(2026, 2, 1), QDate(2026, 2, 28), QStringLiteral("V1"), QString());
    print(empty, QString());
    // A period without documents still gives a printout; only the rejected input below gives none.
    EXPECT_EQ(pages(rtFrxRegistry).pageCount(), 1);
    EXPECT_EQ(printed(rtFrxRegistry, "MemoRunningSumKWOTA_BRUTTO"), "0,00 zł");

    struct Case
    {
        const char *what;
        Registry registry;
        const char *message;
    };
    // Two of the idents contain an apostrophe on purpose. Put raw between SQL quotes, V1' OR ''='
    // would make the condition true for any issuer, and the case would not end in "Nie znaleziono
    // rekordu". It has to be looked up as one plain text, which matches nobody.
    const Case cases[] = {
        {"reversed range",
         Registry(0, QDate(2026, 3, 31), QDate(2026, 3, 1), QStringLiteral("V1"), QString()),
         "Niewłaściwe daty"},
        {"no issuer", Registry(0, QDate(2026, 3, 1), QDate(2026, 3, 31), QString(), QString()),
         "Rekord nie został wybrany."},
        {"unknown issuer",
         Registry(0, QDate(2026, 3, 1), QDate(2026, 3, 31), QStringLiteral("V1' OR ''='"),
                  QString()),
         "Nie znaleziono rekordu"},
        {"unknown customer",
         Registry(1, QDate(2026, 3, 1), QDate(2026, 3, 31), QStringLiteral("V1"),
                  QStringLiteral("K'9")),
         "Nie znaleziono rekordu"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case must see its own message alone; one left from the case before would upset the
        // comparison with a list of exactly one text.
        messages.clear();
        // The table is const, so each case works on its own copy.
        Registry registry = c.registry;
        EXPECT_FALSE(registry.prepare(omPdfIntoDataFolder, pkSingle).first);
        EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(c.message)});
    }
}

TEST_F(AccountingPrintouts, AnIssuerIdentWithAnApostropheGetsItsOwnRows)
{
    // The doubled apostrophe is SQL's way of writing one, so the stored ident is O'Neil, as the
    // printouts below are asked for it.
    ASSERT_EQ(exec("INSERT INTO SPRZEDAWCY (IDENT, ID_NUMERACJI, FIRMA, WIDOCZNY, USUNIETY) "
                   "VALUES ('O''Neil', 'standard', 'O''Neil sp. z o.o.', 1, 0)"),
              QString());
    addSale(1, 100, "23", 23, QStringLiteral("K1"), 5);
    // addSale always stores for V1, so the invoice is handed over to O'Neil afterwards. The
    // statement has no WHERE and moves all the invoices there are; it must therefore run before
    // the second sale is added, which has to stay with V1.
    ASSERT_EQ(exec("UPDATE FAKTURY SET ID_SPRZEDAWCY = 'O''Neil'"), QString());
    addSale(2, 200, "23", 46, QStringLiteral("K1"), 6);
    Registry registry(0, QDate(2026, 3, 1), QDate(2026, 3, 31), QStringLiteral("O'Neil"),
                      QStringLiteral("K1"));
    print(registry, QString());
    EXPECT_EQ(printed(rtFrxRegistry, "edtNrFaktury"), "FV 1/03/2026");
    EXPECT_EQ(pages(rtFrxRegistry).itemsNamed("edtNr").size(), 1u);
    // 100 + 23 of the first sale alone; with the second one of V1 it would be 123 + 246 = 369.
    EXPECT_EQ(printed(rtFrxRegistry, "MemoRunningSumKWOTA_BRUTTO"), "123,00 zł");

    ASSERT_TRUE(LedgerRecord(QStringLiteral("O'Neil"), QStringLiteral("K1"),
                             QStringLiteral("1/O'N/2026"), QStringLiteral("R 1"),
                             QStringLiteral("Lista płac"), QStringLiteral("13"), 10,
                             QDate(2026, 3, 3))
                    .post());
    Ledger ledger(QStringLiteral("O'Neil"), QDate(2026, 3, 1), QDate(2026, 3, 31), false);
    print(ledger, QString());
    // The sale moved to O'Neil and the entry just posted; the sale left with V1 is not counted.
    EXPECT_EQ(pages(rtFrxLedger).itemsNamed("edtLp").size(), 2u);
}

// A foreign-language invoice and an export invoice are sales like any other: the ledger of
// their month books each in column 7 (and 9) at its net in złoty at the invoice's rate, as the
// register and the JPK declare it, as a sale, and the ledger list lists them. Z/1/03: 1000,00 EUR
// at 23 % and 4,2512 = 4251,20 zł; E/1/03: 2000,00 USD at 0 % and 3,9876 = 7975,20 zł. February's
// ledger has neither.
TEST_F(AccountingPrintouts, ForeignLanguageAndExportInvoicesAreBookedAsSalesInZloty)
{
    // Each invoice needs its header and its line. None of these statements names a ledger column
    // or an amount in złoty, so both must come from the program.
    for (const char *sql : {
             "INSERT INTO FAKTURY_ZAGR (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, "
             "DATA_SP, NETTO, WARTOSCVAT, BRUTTO, LICZOD, ZAPLACONA, WALUTA, KURS) VALUES "
             "('Z/1/03', 'V1', 'K1', '2026-03-05', '2026-03-05', 1000, 230, 1230, 'netto', 1, "
             "'EUR', 4.2512)",
             "INSERT INTO WYST_POZYCJE_ZAGR (NR_FAKTURY, LP, NAZWA, ILOSC, VAT, JM, NETTO, "
             "NETTO_JEDN, KWOTAVAT, BRUTTO) VALUES ('Z/1/03', 1, 'Car repair', 1, '23', 'pcs', "
             "1000, 1000, 230, 1230)",
             "INSERT INTO FAKTURY_EXPO (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, "
             "DATA_SP, NETTO, WARTOSCVAT, BRUTTO, KURS, WALUTA, JPK_FLAG) VALUES ('E/1/03', "
             "'V1', 'K1', '2026-03-20', '2026-03-20', 2000, 0, 2000, 3.9876, 'USD', 0)",
             "INSERT INTO WYST_POZYCJE_EXPO (NR_FAKTURY, LP, NAZWA, ILOSC, VAT, JM, NETTO, "
             "NETTO_JEDN, KWOTAVAT, BRUTTO) VALUES ('E/1/03', 1, 'Gearbox', 2, '0', 'szt', "
             "2000, 1000, 0, 2000)",
         })
        ASSERT_EQ(exec(QString::fromUtf8(sql)), QString()) << sql;

    Ledger ledger(QStringLiteral("V1"), QDate(2026, 3, 1), QDate(2026, 3, 31), false);
    print(ledger, QStringLiteral("ksiega_zagraniczne"));
    const PageModel &model = pages(rtFrxLedger);
    const std::vector<const PlacedItem *> numbers = model.itemsNamed("edtNrDowodu");
    // The rows are indexed next, so a wrong number of them has to end the test here.
    ASSERT_EQ(numbers.size(), 2u);
    EXPECT_EQ(numbers[0]->plainText, "Z/1/03");
    EXPECT_EQ(numbers[1]->plainText, "E/1/03");
    const char *const expected[][2] = {{"4 251,20 zł", "7 975,20 zł"}};
    for (const char *column : ledgerColumns) {
        SCOPED_TRACE(column);
        const auto amounts = model.itemsNamed(QString("edt") + column);
        ASSERT_EQ(amounts.size(), 2u);
        // Column 9 repeats column 7, since nothing stands in column 8; the other columns must
        // print zeros for both invoices.
        const bool sales = QByteArray(column) == "K07" || QByteArray(column) == "K09";
        for (int row = 0; row < 2; ++row)
            EXPECT_EQ(amounts[row]->plainText,
                      sales ? QString::fromUtf8(expected[0][row]) : QStringLiteral("0,00 zł"));
    }
    EXPECT_EQ(model.firstNamed("edtKontrahent")->plainText, "Nowak S.A.");
    // The column wraps the text into lines.
    for (const PlacedItem *event : model.itemsNamed("edtZdarzenie"))
        EXPECT_EQ(QString(event->plainText).replace(u'\n', u' '),
                  "Sprzedaż wyrobów, usług i towarów");
    // The loop above would also pass with no memo at all, so the number of rows is checked apart
    // from the texts.
    EXPECT_EQ(model.itemsNamed("edtZdarzenie").size(), 2u);

    // Runs the list's query for the period; the data set fetched next is read as it left it, so
    // the order of the two calls matters.
    ASSERT_TRUE(LedgerRecord::queryPeriod(QDate(2026, 3, 1), QDate(2026, 3, 31), "V1"));
    Dataset *list = getDatabaseQuery(TableIndexes::Ksiega);
    ASSERT_TRUE(list && list->isActive());
    QStringList listed;
    // Puts each row into one text of number, column and net, so that a single comparison covers
    // the values, the order and the number of rows.
    for (list->first(); !list->eof(); list->next())
        listed << list->fieldByName(QStringLiteral("NR_FAKTURY"))->asString().trimmed() + u'|'
                      + list->fieldByName(QStringLiteral("KOL"))->asString().trimmed() + u'|'
                      + QString::number(list->fieldByName(QStringLiteral("KWOTA_NETTO"))->asFloat(),
                                        'f', 2);
    EXPECT_EQ(listed, (QStringList{"Z/1/03|07|4251.20", "E/1/03|07|7975.20"}));
    // The same data set is filled again for February. It has to be moved to its first row once
    // more, and being at the end right away means that it is empty.
    ASSERT_TRUE(LedgerRecord::queryPeriod(QDate(2026, 2, 1), QDate(2026, 2, 28), "V1"));
    list->first();
    EXPECT_TRUE(list->eof());
}

} // namespace
