// The sales statement and the sales register of foreign-currency corrections: a correction's
// change is converted at the rate of the invoice it corrects, rate by rate, as the JPK
// declares it, and a row's VAT and gross are the sums of its rates. Every figure is computed
// by hand.

#include "DocumentsDbFixture.h"
#include "FamilyDocuments.h"

#include <CorrectionChainRules.h>
#include <FakturyPrintSettings.h>
#include <FilterData.h>
#include <ListPrintouts.h>
#include <Registry.h>
#include <ReleaseDeleter.h>
#include <ReportComponent.h>
#include <Sorting.h>
#include <TFormReports.h>

#include <QRegularExpression>

#include <cmath>
#include <memory>

namespace {

using InvoicePtr = std::unique_ptr<TestInvoice, ReleaseDeleter>;
using AdvancePtr = std::unique_ptr<TestAdvanceLegacy, ReleaseDeleter>;
using CorrectionPtr = std::unique_ptr<TestSalesCorrection, ReleaseDeleter>;

// The number in a printed amount ("-1 234,56 zł").
double printedAmount(const PlacedItem *item)
{
    if (!item)
        return 1e300;
    // The currency and the thousands blanks go; the decimal comma is a point.
    QString text = item->plainText;
    text.remove(QRegularExpression(QStringLiteral("[^0-9,.-]")));
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : 1e300;
}

bool sameGrosz(double a, double b)
{
    return std::llround(a * 100) == std::llround(b * 100);
}

class CorrectionStatement : public DocumentsDbTest
{
protected:
    void SetUp() override
    {
        DocumentsDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        reports.init(&settings, configuration.get(), nullptr);
        reports.setPreviewHandler([this](ReportComponent &component) {
            pages = component.prepared;
            ++previews;
        });
        sorting = createSorting(ini.get());
        sorting->getFilterData()->setFilterOn(false);
    }

    void storeCorrection(TestSalesCorrection *correction)
    {
        CorrectionPtr owned(correction);
        EXPECT_TRUE(owned->save(false)) << messages.texts().join(u'\n').toStdString();
    }

    AdvancePtr store(TestAdvanceLegacy *document)
    {
        AdvancePtr owned(document);
        EXPECT_TRUE(owned->save(false)) << messages.texts().join(u'\n').toStdString();
        return owned;
    }

    // A later correction starts from the state the stored ones left, as the documents tab
    // prepares it.
    void fromLatestState(IMainDocument *corrected)
    {
        const QString latest = latestValueCorrection(corrected->getNumber(), 2);
        ASSERT_FALSE(latest.isEmpty());
        loadCorrectionState(corrected->getItems(), latest);
    }

    // The month's EUR documents of V1 for K1:
    // - FV/E at 4,2512: Naprawa 100 net at 23 %, Przegląd 50 net at 8 %; KOR/E, on a day of
    //   4,3000, lowers Naprawa to 97: -3,00 / -0,69 EUR;
    // - the advance ZE/1 of 500 at 4,3000 on the order Naprawa 1000 at 23 % and Części 500
    //   at 8 %, its final invoice ZE/2 at 4,2512; KE/1 at 4,3300 raises Naprawa to 1100
    //   (+100,00 / +23,00 EUR); KE/2 at 4,3600, from KE/1's state, sets Naprawa to 1000 and
    //   Części to 437,50: 23 % -100,00 / -23,00, 8 % -62,50 / 35,00 - 40,00 = -5,00, in all
    //   -162,50 / -28,00 EUR;
    // - the advance ZD/1 of 500 at 4,2512 on the same order; KD/1 at 4,3000 lowers Naprawa
    //   to 900: the advance's 500 shared over 1107 + 540 = 1647 instead of 1230 + 540 = 1770
    //   changes its 23 % part by -9,26 / -2,13 and its 8 % part by +10,55 / +0,84 EUR.
    void storeTheMonth()
    {
        InvoicePtr invoice(makeInvoice(QStringLiteral("FV/E"), 0,
                                       {{"T1", "Naprawa", 1, 100, "23"},
                                        {"T2", "Przegląd", 1, 50, "8"}}));
        invoice->getItems()->getCurrency().setCode(QStringLiteral("EUR"));
        invoice->getItems()->getCurrency().setRate(4.2512);
        invoice->getHeader().setIssueDate(QDate(2026, 3, 2));
        invoice->getHeader().setSaleDate(QDate(2026, 3, 2));
        invoice->getHeader().setPaymentDate(QDate(2026, 3, 16));
        ASSERT_TRUE(invoice->save(false)) << messages.texts().join(u'\n').toStdString();
        storeCorrection(makeCorrection(QStringLiteral("KOR/E"), invoice.get(), 1,
                                       {{"T1", "Naprawa", 1, 97, "23"},
                                        {"T2", "Przegląd", 1, 50, "8"}},
                                       QStringLiteral("Rabat"), 4.30));

        const std::initializer_list<TestLine> order{{"T1", "Naprawa", 1, 1000, "23"},
                                                    {"T2", "Części", 1, 500, "8"}};
        const QString eur = QStringLiteral("EUR");
        store(makeAdvance(QStringLiteral("ZE/1"), QString(), 0, 500, order, eur, 4.3));
        AdvancePtr final = store(
            makeAdvance(QStringLiteral("ZE/2"), QStringLiteral("ZE/1"), 2, 0, order, eur, 4.2512));
        storeCorrection(makeCorrection(QStringLiteral("KE/1"), final.get(), 2,
                                       {{"T1", "Naprawa", 1, 1100, "23"},
                                        {"T2", "Części", 1, 500, "8"}},
                                       QStringLiteral("Zwrot"), 4.33));
        fromLatestState(final.get());
        storeCorrection(makeCorrection(QStringLiteral("KE/2"), final.get(), 2,
                                       {{"T1", "Naprawa", 1, 1000, "23"},
                                        {"T2", "Części", 1, 437.50, "8"}},
                                       QStringLiteral("Zwrot"), 4.36));

        AdvancePtr advance
            = store(makeAdvance(QStringLiteral("ZD/1"), QString(), 0, 500, order, eur, 4.2512));
        storeCorrection(makeCorrection(QStringLiteral("KD/1"), advance.get(), 2,
                                       {{"T1", "Naprawa", 1, 900, "23"},
                                        {"T2", "Części", 1, 500, "8"}},
                                       QStringLiteral("Zwrot"), 4.30));
    }

    // The printed cell of a column in the row of the document number: the item of that
    // column on the number's page whose top is nearest the number's.
    const PlacedItem *cell(const QString &numberItem, const QString &number,
                           const QString &column)
    {
        for (int page = 0; page < pages.pageCount(); ++page) {
            for (const PlacedItem *item : pages.itemsNamed(numberItem, page)) {
                if (item->plainText.trimmed() != number)
                    continue;
                const PlacedItem *nearest = nullptr;
                for (const PlacedItem *candidate : pages.itemsNamed(column, page)) {
                    if (!nearest
                        || std::abs(candidate->rect.top() - item->rect.top())
                               < std::abs(nearest->rect.top() - item->rect.top()))
                        nearest = candidate;
                }
                return nearest;
            }
        }
        return nullptr;
    }

    double statementColumn(const char *number, const char *column)
    {
        return db(QStringLiteral("SELECT %1 FROM V_ZESTAWIENIE_FAKTUR_ALL WHERE NR_FAKTURY = '%2'")
                      .arg(QString::fromLatin1(column), QString::fromLatin1(number)));
    }

    double db(const QString &sql)
    {
        const QString value = scalar(sql);
        bool ok = false;
        const double number = value.toDouble(&ok);
        EXPECT_TRUE(ok) << sql.toStdString() << " gave " << value.toStdString();
        return number;
    }

    FakturyPrintSettings settings{nullptr};
    TFormReports reports;
    PageModel pages;
    int previews = 0;
    ReleasePtr<ISorting> sorting;
};

// The statement's rows of the corrections, in the view and on its printout, in PLN at the
// corrected invoice's rate (r = 4,2512), rate by rate, rounded half up to the grosz:
// - KOR/E: 23 % net -3,00 × r = -12,7536 → -12,75, VAT -0,69 × r = -2,933 → -2,93; gross
//   -12,75 - 2,93 = -15,68 (at its own 4,3000 the statement said -9,46 / -2,47 / -11,93);
// - KE/1: net 100 × r = 425,12, VAT 23 × r = 97,7776 → 97,78, gross 522,90 (not 551,20 /
//   120,87 at 4,3300 from the invoice's totals);
// - KE/2: 23 % net -100 × r = -425,12, VAT -23 × r = -97,78; 8 % net -62,50 × r = -265,70,
//   VAT -5 × r = -21,256 → -21,26; net -690,82, VAT -97,78 - 21,26 = -119,04, gross
//   -809,86 (not -545,30 / -92,70, which left KE/1 out);
// - KD/1, the change of the advance's tax, not of the order (-100 / -23 EUR): 23 % net
//   -9,26 × r = -39,366 → -39,37, VAT -2,13 × r = -9,055 → -9,06; 8 % net 10,55 × r =
//   44,850 → 44,85, VAT 0,84 × r = 3,571 → 3,57; net 5,48, VAT -5,49, gross -0,01.
// In EUR the rows give the change itself; KD/1's gross is 1,29 - 1,29 = 0,00. A correction
// tells nothing left to pay: that is told on the row of the invoice it corrects.
TEST_F(CorrectionStatement, ForeignCurrencyCorrectionsAreStatedAtTheCorrectedInvoicesRate)
{
    storeTheMonth();
    ASSERT_FALSE(HasFailure());

    const struct
    {
        const char *number;
        double net, vat, gross;
        double netEur, vatEur, grossEur;
    } rows[] = {
        {"KOR/E", -12.75, -2.93, -15.68, -3.00, -0.69, -3.69},
        {"KE/1", 425.12, 97.78, 522.90, 100.00, 23.00, 123.00},
        {"KE/2", -690.82, -119.04, -809.86, -162.50, -28.00, -190.50},
        {"KD/1", 5.48, -5.49, -0.01, 1.29, -1.29, 0.00},
    };

    InvoicesList list(sorting->getPreferences(alFaktury), 0);
    list.prepare(omPreview, pkSingle);
    ASSERT_EQ(previews, 1);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.number);
        const QString number = QString::fromLatin1(row.number);
        EXPECT_NEAR(statementColumn(row.number, "KWOTA_NETTO"), row.net, 1e-9);
        EXPECT_NEAR(statementColumn(row.number, "KWOTA_VAT"), row.vat, 1e-9);
        EXPECT_NEAR(statementColumn(row.number, "KWOTA_BRUTTO"), row.gross, 1e-9);
        EXPECT_NEAR(statementColumn(row.number, "NETTO"), row.netEur, 1e-9);
        EXPECT_NEAR(statementColumn(row.number, "VAT"), row.vatEur, 1e-9);
        EXPECT_NEAR(statementColumn(row.number, "BRUTTO"), row.grossEur, 1e-9);
        EXPECT_NEAR(statementColumn(row.number, "POZOSTALO"), 0, 1e-9);

        const QString numberItem = QStringLiteral("edtNR_FAKTURY");
        ASSERT_NE(cell(numberItem, number, numberItem), nullptr);
        EXPECT_TRUE(sameGrosz(printedAmount(cell(numberItem, number, QStringLiteral("edtNETTO"))),
                              row.net));
        EXPECT_TRUE(sameGrosz(printedAmount(cell(numberItem, number, QStringLiteral("edtVAT"))),
                              row.vat));
        EXPECT_TRUE(
            sameGrosz(printedAmount(cell(numberItem, number, QStringLiteral("edtBRUTTO"))),
                      row.gross))
            << cell(numberItem, number, QStringLiteral("edtBRUTTO"))->plainText.toStdString();
        EXPECT_TRUE(sameGrosz(
            printedAmount(cell(numberItem, number, QStringLiteral("edtPOZOSTALO"))), 0));
    }

    // The same rows in EUR, as the statement in the documents' currency prints them.
    InvoicesList inCurrency(sorting->getPreferences(alFaktury), 1);
    inCurrency.prepare(omPreview, pkSingle);
    ASSERT_EQ(previews, 2);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.number);
        const QString number = QString::fromLatin1(row.number);
        const QString numberItem = QStringLiteral("edtNR_FAKTURY");
        EXPECT_TRUE(sameGrosz(printedAmount(cell(numberItem, number, QStringLiteral("edtNETTO"))),
                              row.netEur));
        EXPECT_TRUE(sameGrosz(printedAmount(cell(numberItem, number, QStringLiteral("edtVAT"))),
                              row.vatEur));
        EXPECT_TRUE(
            sameGrosz(printedAmount(cell(numberItem, number, QStringLiteral("edtBRUTTO"))),
                      row.grossEur));
    }
}

// The register row of KE/2 gives the VAT and gross its rate columns add up to (-119,04 and
// -809,86; from the EUR totals they were -28,00 × 4,2512 = -119,0336 → -119,03 and -190,50 ×
// 4,2512 = -809,8536 → -809,85), and the register printout's totals are the sums of its
// rate columns: the VAT total that of the VAT columns, the gross total that of every net and
// VAT column.
TEST_F(CorrectionStatement, RegisterRowsAndTotalsAddUpToTheirRateColumns)
{
    storeTheMonth();
    ASSERT_FALSE(HasFailure());

    const auto registerColumn = [this](const char *number, const char *column) {
        return db(QStringLiteral("SELECT %1 FROM V_REJESTR_FAKTUR_ALL_SUMAN WHERE NR_FAKTURY = "
                                 "'%2'")
                      .arg(QString::fromLatin1(column), QString::fromLatin1(number)));
    };
    EXPECT_NEAR(registerColumn("KE/2", "KWOTA_NETTO_STAWKA_23"), -425.12, 1e-9);
    EXPECT_NEAR(registerColumn("KE/2", "KWOTA_VAT_STAWKA_23"), -97.78, 1e-9);
    EXPECT_NEAR(registerColumn("KE/2", "KWOTA_NETTO_STAWKA_8"), -265.70, 1e-9);
    EXPECT_NEAR(registerColumn("KE/2", "KWOTA_VAT_STAWKA_8"), -21.26, 1e-9);
    EXPECT_NEAR(registerColumn("KE/2", "KWOTA_VAT"), -119.04, 1e-9);
    EXPECT_NEAR(registerColumn("KE/2", "KWOTA_BRUTTO"), -809.86, 1e-9);
    EXPECT_NEAR(registerColumn("KD/1", "KWOTA_VAT"), -5.49, 1e-9);
    EXPECT_NEAR(registerColumn("KD/1", "KWOTA_BRUTTO"), -0.01, 1e-9);
    EXPECT_NEAR(registerColumn("KOR/E", "KWOTA_BRUTTO"), -15.68, 1e-9);

    Registry registry(0, QDate(2026, 3, 1), QDate(2026, 3, 31), QStringLiteral("V1"), QString());
    registry.prepare(omPreview, pkSingle);
    ASSERT_EQ(previews, 1);
    const QString numberItem = QStringLiteral("edtNrFaktury");
    EXPECT_TRUE(sameGrosz(printedAmount(cell(numberItem, QStringLiteral("KE/2"),
                                             QStringLiteral("edtKWOTA_VAT"))),
                          -119.04));
    EXPECT_TRUE(sameGrosz(printedAmount(cell(numberItem, QStringLiteral("KE/2"),
                                             QStringLiteral("edtKWOTA_BRUTTO"))),
                          -809.86));

    const int last = pages.pageCount() - 1;
    const auto total = [&](const char *column) {
        return printedAmount(
            pages.firstNamed(QStringLiteral("MemoRunningSum") + QString::fromLatin1(column), last));
    };
    double vat = 0;
    for (const char *column : {"KWOTA_VAT_STAWKA_23", "KWOTA_VAT_STAWKA_8", "KWOTA_VAT_STAWKA_5",
                               "KWOTA_VAT_STAWKA_X"})
        vat += total(column);
    double gross = vat;
    for (const char *column : {"KWOTA_NETTO_STAWKA_23", "KWOTA_NETTO_STAWKA_8",
                               "KWOTA_NETTO_STAWKA_5", "KWOTA_NETTO_STAWKA_X",
                               "KWOTA_NETTO_STAWKA_0", "KWOTA_NETTO_ZWOLNIENIE",
                               "KWOTA_NETTO_NIEDOTYCZY"})
        gross += total(column);
    EXPECT_TRUE(sameGrosz(total("KWOTA_VAT"), vat)) << total("KWOTA_VAT") << " != " << vat;
    EXPECT_TRUE(sameGrosz(total("KWOTA_BRUTTO"), gross))
        << total("KWOTA_BRUTTO") << " != " << gross;
}

} // namespace
