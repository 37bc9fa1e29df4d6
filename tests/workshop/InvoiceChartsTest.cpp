/*
 * Runs the yearly sales chart against a test database and checks what reaches the preview, the PDF
 * and the message list. Each test inserts sales, sets the filter and calls prepare; the preview
 * handler stores the prepared pages in the fixture, where the helpers read titles, party lines,
 * bars and sums by item name. Bars are indexed by month from 0 and pages from 0. The filter has to
 * be set before prepare is called, because the chart reads it through the preferences object.
 */
#include "SideDocumentsFixture.h"

#include <FilterData.h>
#include <FilterPreferences.h>
#include <InvoiceCharts.h>
#include <ReportPainter.h>

#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Looked up in the text of the finished PDF, to prove that every month label is printed, including
// months without sales.
const char *const kMonths[]
    = {"Styczeń", "Luty",     "Marzec",   "Kwiecień",    "Maj",      "Czerwiec",
       "Lipiec",  "Sierpień", "Wrzesień", "Październik", "Listopad", "Grudzień"};

// The chart of the invoice list's filter, its pages caught where the preview would show them.
class InvoiceChartsTest : public SideDocumentsTest
{
protected:
    void SetUp() override
    {
        SideDocumentsTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be tested here before the database objects are used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The preferences are built on the filter, so the filter is created first. It is also
        // declared first below, so that it is destroyed after them.
        filter = createFilterData(ini.get());
        preferences = createFilterPreferences(
            filter.get(), alFaktury, QStringLiteral("FKT.*"), QStringLiteral("FAKTURY"),
            QStringLiteral("NR_FAKTURY"), QStringLiteral("WYST_POZYCJE"));
        // Stands in for the preview window. The count shows whether a preview was opened at all,
        // which the stored pages cannot, since they stay from one prepare call to the next.
        reportForm.setPreviewHandler([this](ReportComponent &component) {
            ++previews;
            previewed = component.prepared;
        });
    }

    // Inserts one invoice in PLN at rate 1 without VAT, so net and gross are equal, and one date
    // serves for issue, sale and payment. Apostrophes in the three texts are doubled for the SQL
    // literal. The ASSERT inside ends only this helper when the insert fails; the calling test
    // goes on.
    void addSale(const QString &number, const QString &date, double net,
                 const QString &vendor = QStringLiteral("V1"),
                 const QString &customer = QStringLiteral("K1"))
    {
        const QString error = exec(
            QStringLiteral("INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                           "ID_KONTRAHENTA2, DATA_WYST, DATA_SP, DATA_PL, RODZAJ, WALUTA, KURS, "
                           "NETTO, WARTOSCVAT, BRUTTO, POZOSTALO, ZAPLACONA, WPLACONO, "
                           "WPLACONO_KP) VALUES ('%1', '%2', '%3', '', '%4', '%4', '%4', 0, "
                           "'PLN', 1, %5, 0, %5, 0, 0, 0, 0)")
                .arg(QString(number).replace('\'', "''"), QString(vendor).replace('\'', "''"),
                     QString(customer).replace('\'', "''"), date)
                .arg(net, 0, 'f', 4));
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }

    // Left out, the customer is an empty text, and the chart is then not narrowed to one customer.
    void filterOn(const QDate &from, const QDate &to, const QString &vendor,
                  const QString &customer = QString())
    {
        filter->setFilterOn(true);
        filter->setDateFrom(from);
        filter->setDateTo(to);
        filter->setVendor(vendor);
        filter->setPurchaser(customer);
    }

    // The texts of the placed items of that name on a page.
    QString pageText(int page, const char *name) const
    {
        // The marker text separates an item missing from the page from one printed empty. Tests
        // that expect an empty MemoParties rely on that difference.
        const PlacedItem *item = previewed.firstNamed(QString::fromLatin1(name), page);
        return item ? item->plainText : QStringLiteral("<not printed>");
    }
    std::vector<double> bars(int page) const
    {
        // A missing chart gives an empty vector, so tests that go through several months assert
        // the size of 12 before indexing.
        const PlacedItem *chart = previewed.firstNamed(QStringLiteral("Chart1"), page);
        return chart ? chart->chartValues : std::vector<double>();
    }

    // The previewed pages as a PDF and the PNG of each page (kept where GARVANTO_PRINTOUT_DIR
    // names, for a person to look at).
    QString writeAndRender(const QString &name)
    {
        const QString pdf = folder.filePath(name + QStringLiteral(".pdf"));
        QString error;
        EXPECT_TRUE(writeReportPdf(previewed, pdf, QStringLiteral("Wykres"), &error))
            << error.toStdString();
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), pdf,
                           folder.filePath(name)});
        const QString keep = qEnvironmentVariable("GARVANTO_PRINTOUT_DIR");
        if (!keep.isEmpty()) {
            // QFile::copy does not overwrite an existing file, so a copy kept from an earlier run
            // is removed first.
            QFile::remove(keep + u'/' + name + QStringLiteral(".pdf"));
            QFile::copy(pdf, keep + u'/' + name + QStringLiteral(".pdf"));
            for (int p = 1; p <= previewed.pageCount(); ++p) {
                // pdftoppm numbers its pages from 1 and appends "-1", "-2" to the name it was
                // given, unlike the 0-based pages of the model.
                const QString png = QStringLiteral("%1-%2.png").arg(name).arg(p);
                QFile::remove(keep + u'/' + png);
                QFile::copy(folder.filePath(png), keep + u'/' + png);
            }
        }
        return pdfText(pdf);
    }

    // Declared before the preferences that point to it, since members are destroyed in reverse
    // order.
    ReleasePtr<FilterDataI> filter;
    ReleasePtr<IFilterPreferences> preferences;
    PageModel previewed;
    int previews = 0;
};

// Pages are made per year with sales: 2024 and 2026 get one each, and 2025 gets none because its
// only sale belongs to V2. The sale on 31 December 2026 lies on the last day of the range and
// counts; the one on 1 January 2027 does not.
TEST_F(InvoiceChartsTest, ThreeYearsWhoseMiddleYearHasNoSalesGiveTheFirstAndLastYearsPages)
{
    addSale(QStringLiteral("1/2024"), QStringLiteral("2024-01-10"), 1000);
    // Half a grosz on purpose: 234,565 is rounded to 234,57 for this invoice, and with 1000,00
    // January comes to 1234,57.
    addSale(QStringLiteral("2/2024"), QStringLiteral("2024-01-31"), 234.565);
    addSale(QStringLiteral("3/2024"), QStringLiteral("2024-10-02"), 60001);
    // 2025: only another issuer's sales, which the filter leaves out.
    ASSERT_EQ(exec("INSERT INTO KONTRAHENCI (IDENT, FIRMA, WIDOCZNY, USUNIETY) VALUES "
                   "('K''3', 'Kowalski i Syn', 1, 0)"),
              QString());
    addSale(QStringLiteral("1/2025"), QStringLiteral("2025-06-01"), 700, QStringLiteral("V2"),
            QStringLiteral("K'3"));
    addSale(QStringLiteral("1/2026"), QStringLiteral("2026-03-01"), 500);
    addSale(QStringLiteral("2/2026"), QStringLiteral("2026-12-31"), 12.5);
    addSale(QStringLiteral("1/2027"), QStringLiteral("2027-01-01"), 999);

    filterOn(QDate(2024, 1, 1), QDate(2026, 12, 31), QStringLiteral("V1"));
    InvoiceCharts charts(preferences.get());
    // In preview mode the first value is false even on success, so success is read from the
    // preview count and the empty message list.
    const auto [ok, name] = charts.prepare(omPreview, pkSingle);
    // The pages are shown in the preview, not output.
    EXPECT_FALSE(ok);
    EXPECT_EQ(name, "Wykresy");
    EXPECT_EQ(previews, 1);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
    ASSERT_EQ(previewed.pageCount(), 2);
    EXPECT_EQ(pageText(0, "MemoTitle"),
              QString::fromUtf8("Sprzedaż w roku 2024 według wartości netto"));
    EXPECT_EQ(pageText(1, "MemoTitle"),
              QString::fromUtf8("Sprzedaż w roku 2026 według wartości netto"));
    EXPECT_EQ(pageText(0, "MemoParties"), QString::fromUtf8("SPRZEDAWCA: Auto-Serwis Zażółć"));
    const std::vector<double> y2024 = bars(0);
    // Guards the indexing below, as a missing chart would give an empty vector.
    ASSERT_EQ(y2024.size(), 12u);
    // The statement view gives each invoice's net amount in grosze.
    EXPECT_NEAR(y2024[0], 1234.57, 1e-9);
    EXPECT_NEAR(y2024[9], 60001, 1e-9);
    EXPECT_EQ(y2024[1], 0);
    const std::vector<double> y2026 = bars(1);
    ASSERT_EQ(y2026.size(), 12u);
    EXPECT_NEAR(y2026[2], 500, 1e-9);
    EXPECT_NEAR(y2026[11], 12.5, 1e-9);
    // The sum is of the months as shown, to the grosz (1234,57 + 60001,00).
    EXPECT_EQ(pageText(0, "MemoSuma"), QString::fromUtf8("Suma sprzedaży: 61 235,57 zł"));
    EXPECT_EQ(pageText(1, "MemoSuma"), QString::fromUtf8("Suma sprzedaży: 512,50 zł"));

    const QString text = writeAndRender(QStringLiteral("wykres_2024_2026"));
    // Two pages, so each month name has to occur exactly twice.
    for (const char *month : kMonths)
        EXPECT_EQ(text.count(QString::fromUtf8(month)), 2) << month << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("Suma sprzedaży: 61 235,57 zł")));
    // The highest bar is 60 001, so the axis has to go on to the next label, 70 000.
    EXPECT_TRUE(text.contains(QStringLiteral("70 000"))) << text.toStdString();
}

// Corrections count in the month of their own issue date, not that of the invoice they correct.
// The two of February 2025 add up to -400 - 100,25 = -500,25, and the invoice of 2024 adds nothing
// to the page.
TEST_F(InvoiceChartsTest, AYearOfCorrectionsOnlyChartsItsNegativeMonths)
{
    addSale(QStringLiteral("1/2024"), QStringLiteral("2024-05-10"), 1000);
    // The row names no issuer or customer, only the number of the corrected invoice, yet it has to
    // pass a filter on V1 and K1.
    ASSERT_EQ(exec("INSERT INTO FAKTURY_KORYG (NR_F_KORYG, NR_FAKTURY, DATA_WYST, DATA_PL, "
                   "FORMA_PL, NETTO, WARTOSCVAT, BRUTTO, KURS) VALUES ('1/K/2025', '1/2024', "
                   "'2025-02-03', '2025-02-03', 'gotówka', -400, 0, -400, 1)"),
              QString());
    ASSERT_EQ(exec("INSERT INTO FAKTURY_KORYG (NR_F_KORYG, NR_FAKTURY, DATA_WYST, DATA_PL, "
                   "FORMA_PL, NETTO, WARTOSCVAT, BRUTTO, KURS) VALUES ('2/K/2025', '1/2024', "
                   "'2025-02-20', '2025-02-20', 'gotówka', -100.25, 0, -100.25, 1)"),
              QString());
    filterOn(QDate(2025, 1, 1), QDate(2025, 12, 31), QStringLiteral("V1"), QStringLiteral("K1"));
    InvoiceCharts charts(preferences.get());
    charts.prepare(omPreview, pkSingle);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
    ASSERT_EQ(previewed.pageCount(), 1);
    EXPECT_EQ(pageText(0, "MemoTitle"),
              QString::fromUtf8("Sprzedaż w roku 2025 według wartości netto"));
    EXPECT_EQ(pageText(0, "MemoParties"),
              QString::fromUtf8("SPRZEDAWCA: Auto-Serwis Zażółć       NABYWCA: Nowak S.A."));
    const std::vector<double> y2025 = bars(0);
    ASSERT_EQ(y2025.size(), 12u);
    EXPECT_NEAR(y2025[1], -500.25, 1e-9);
    EXPECT_EQ(pageText(0, "MemoSuma"), QString::fromUtf8("Suma sprzedaży: -500,25 zł"));
    const QString text = writeAndRender(QStringLiteral("wykres_korekty_2025"));
    for (const char *month : kMonths)
        EXPECT_TRUE(text.contains(QString::fromUtf8(month))) << month;
    // The value axis runs below zero.
    EXPECT_TRUE(text.contains(QStringLiteral("-500"))) << text.toStdString();
}

// A party narrows the chart only if it is stored. The first filter finds K'3 and charts 100; the
// second names nobody stored and charts 100 + 50 = 150 with an empty party line.
TEST_F(InvoiceChartsTest, FiltersNamingNoStoredPartyChartAllAndAnApostropheIsBound)
{
    ASSERT_EQ(exec("INSERT INTO KONTRAHENCI (IDENT, FIRMA, WIDOCZNY, USUNIETY) VALUES "
                   "('K''3', 'Kowalski i Syn', 1, 0)"),
              QString());
    addSale(QStringLiteral("1/2026"), QStringLiteral("2026-02-01"), 100, QStringLiteral("V1"),
            QStringLiteral("K'3"));
    addSale(QStringLiteral("2/2026"), QStringLiteral("2026-02-02"), 50, QStringLiteral("V2"),
            QStringLiteral("K1"));

    // A customer ident with an apostrophe is a value, not SQL.
    filterOn(QDate(2026, 1, 1), QDate(2026, 12, 31), QString(), QStringLiteral("K'3"));
    InvoiceCharts(preferences.get()).prepare(omPreview, pkSingle);
    ASSERT_EQ(previewed.pageCount(), 1);
    EXPECT_EQ(pageText(0, "MemoParties"), QStringLiteral("NABYWCA: Kowalski i Syn"));
    EXPECT_NEAR(bars(0)[1], 100, 1e-9);

    // The issuer box's "all" entry and an unknown customer name no party: every sale counts.
    filterOn(QDate(2026, 1, 1), QDate(2026, 12, 31), QStringLiteral("-- wszyscy --"),
             QStringLiteral("K' OR ''='"));
    InvoiceCharts(preferences.get()).prepare(omPreview, pkSingle);
    ASSERT_EQ(previewed.pageCount(), 1);
    EXPECT_EQ(pageText(0, "MemoParties"), QString());
    EXPECT_NEAR(bars(0)[1], 150, 1e-9);

    // A range with no sale at all shows nothing.
    previews = 0;
    filterOn(QDate(2020, 1, 1), QDate(2021, 12, 31), QStringLiteral("V1"));
    InvoiceCharts(preferences.get()).prepare(omPreview, pkSingle);
    EXPECT_EQ(previews, 0);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
}

// With the filter off, its dates and issuer are ignored even though they are still set. March 2026
// then holds the sales of both issuers, 100 + 40 = 140, and the 900 of 2025 stays out.
TEST_F(InvoiceChartsTest, WithoutTheFilterTheCurrentYearOfAllIssuersIsOutputInTheMode)
{
    addSale(QStringLiteral("1/2026"), QStringLiteral("2026-03-01"), 100);
    addSale(QStringLiteral("2/2026"), QStringLiteral("2026-03-05"), 40, QStringLiteral("V2"));
    addSale(QStringLiteral("1/2025"), QStringLiteral("2025-03-05"), 900);
    filterOn(QDate(2025, 1, 1), QDate(2025, 12, 31), QStringLiteral("V1"));
    filter->setFilterOn(false);
    // In a file mode the pair means something else than in preview: true, and the path of the PDF
    // written.
    const auto [ok, file] = InvoiceCharts(preferences.get()).prepare(omPdfIntoDataFolder, pkSingle);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
    EXPECT_EQ(previews, 0);
    const PageModel &model = pages(rtFrxChart);
    // The lookups below dereference what firstNamed returns, so a missing page has to stop the
    // test here.
    ASSERT_EQ(model.pageCount(), 1);
    EXPECT_EQ(model.firstNamed("MemoTitle")->plainText,
              QString::fromUtf8("Sprzedaż w roku 2026 według wartości netto"));
    EXPECT_EQ(model.firstNamed("MemoParties")->plainText, QString());
    EXPECT_NEAR(model.firstNamed("Chart1")->chartValues[2], 140, 1e-9);
    const QString text = pdfText(file);
    EXPECT_TRUE(text.contains(QString::fromUtf8("Październik"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("Suma sprzedaży: 140,00 zł")));
}

// Since ok is false in a successful preview too, the failure shows in the preview count of 0 and
// the single message.
TEST_F(InvoiceChartsTest, AYearThatCannotBeReadShowsMessage138AndNothingElse)
{
    addSale(QStringLiteral("1/2026"), QStringLiteral("2026-03-01"), 100);
    filterOn(QDate(2026, 1, 1), QDate(2026, 12, 31), QStringLiteral("V1"));
    // The statement of the year fails inside the database.
    ASSERT_EQ(exec("ALTER VIEW V_ZESTAWIENIE_FAKTUR_ALL (NR_FAKTURY) AS SELECT NR_FAKTURY FROM "
                   "FAKTURY"),
              QString());
    // Drops what was logged during the setup, so the reason found below can only come from this
    // prepare call.
    logger.errors.clear();
    const auto [ok, name] = InvoiceCharts(preferences.get()).prepare(omPreview, pkSingle);
    EXPECT_FALSE(ok);
    EXPECT_EQ(previews, 0);
    EXPECT_EQ(messages.texts(),
              QStringList{QString::fromUtf8("Błąd podczas generowania wykresów.")});
    // The database's own reason is in the log.
    EXPECT_TRUE(logger.errors.join('\n').contains("Column unknown"))
        << logger.errors.join('\n').toStdString();
}

} // namespace
