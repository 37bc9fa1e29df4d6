#include <ReportChart.h>
#include <ReportModel.h>
#include <ReportPainter.h>

#include <PdfText.h>
#include <TempDataFolder.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>

#include <vector>

namespace {

const QStringList kMonths{QString::fromUtf8("Styczeń"),
                          "Luty",
                          "Marzec",
                          QString::fromUtf8("Kwiecień"),
                          "Maj",
                          "Czerwiec",
                          "Lipiec",
                          QString::fromUtf8("Sierpień"),
                          QString::fromUtf8("Wrzesień"),
                          QString::fromUtf8("Październik"),
                          "Listopad",
                          QString::fromUtf8("Grudzień")};

// A landscape page with a chart of twelve months as wide as the sales chart's.
PageModel chartPage(const std::vector<double> &values, double width = 1046)
{
    ReportTemplateModel model("Chart");
    model.page.size = QSizeF(a4HeightUnits, a4WidthUnits);
    ReportBand summary;
    summary.kind = ReportBandKind::Summary;
    summary.name = "Summary";
    summary.height = 560;
    ReportObject chart;
    chart.kind = ReportObjectKind::Chart;
    chart.name = "Chart1";
    chart.rect = {0, 0, width, 540};
    chart.dataSet = "Wykresy";
    chart.dataField = "KWOTA";
    chart.chartLabels = kMonths;
    summary.objects.push_back(chart);
    model.bands.push_back(summary);
    auto rows = std::make_shared<ReportDataset>("Wykresy", QStringList{"MIESIAC", "KWOTA"});
    for (size_t m = 0; m < values.size(); ++m)
        rows->appendRow(QVariantList{int(m + 1), values[m]});
    model.bindDataset(rows);
    return layoutReport(model);
}

// The PDF's first page as a PNG beside it (kept where GARVANTO_PRINTOUT_DIR names).
QImage renderPng(const QString &pdf, const QString &keepAs)
{
    const QString base = pdf.left(pdf.size() - 4);
    QProcess::execute("pdftoppm", {"-png", "-r", "60", "-singlefile", pdf, base});
    const QString keep = qEnvironmentVariable("GARVANTO_PRINTOUT_DIR");
    if (!keep.isEmpty()) {
        QFile::remove(keep + '/' + keepAs + ".png");
        QFile::copy(base + ".png", keep + '/' + keepAs + ".png");
    }
    return QImage(base + ".png");
}

} // namespace

TEST(ChartScale, AxisEndsOnRoundNumbersAboveTheLargestValue)
{
    struct Case
    {
        std::vector<double> values;
        double low, high, step;
        int decimals;
        QStringList labels;
    };
    const Case cases[] = {
        // The trial's axis ended at "60001"; a round number with room above the bar instead.
        {{12000, 60001, 3000},
         0,
         70000,
         10000,
         0,
         {"0", "10 000", "20 000", "30 000", "40 000", "50 000", "60 000", "70 000"}},
        // A value exactly on a step gets one step more above it.
        {{0, 50000}, 0, 60000, 10000, 0, {}},
        {{1.2, 4.9}, 0, 5, 1, 0, {}},
        {{0.3, 0.44}, 0, 0.5, 0.1, 1, {"0", "0,1", "0,2", "0,3", "0,4", "0,5"}},
        {{120, 990}, 0, 1000, 200, 0, {}},
        // Corrections only: the axis runs below zero and still shows 0.
        {{-1500.5, -20, 0}, -1600, 0, 200, 0, {}},
        // A bar ending on the lowest line gets a step below it.
        {{-2000, 100}, -2500, 500, 500, 0, {}},
        {{-300, 700}, -400, 800, 200, 0, {}},
        // Nothing sold: one step above zero.
        {{0, 0, 0}, 0, 1, 0.2, 1, {}},
    };
    for (const Case &c : cases) {
        const ChartScale scale = niceChartScale(c.values);
        SCOPED_TRACE(QString::number(c.values.back()).toStdString());
        EXPECT_DOUBLE_EQ(scale.low, c.low);
        EXPECT_DOUBLE_EQ(scale.high, c.high);
        EXPECT_DOUBLE_EQ(scale.step, c.step);
        EXPECT_EQ(scale.decimals, c.decimals);
        if (!c.labels.isEmpty()) {
            EXPECT_EQ(scale.labels(), c.labels);
        }
        EXPECT_TRUE(scale.labels().contains("0"));
    }
}

TEST(ReportChart, ThePageModelHoldsTheBarsAndTheirLabels)
{
    const PageModel pages = chartPage({100, 200.5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 300});
    ASSERT_EQ(pages.pageCount(), 1);
    const PlacedItem *chart = pages.firstNamed("Chart1");
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->kind, PlacedKind::Chart);
    EXPECT_EQ(chart->chartLabels, kMonths);
    EXPECT_EQ(chart->chartValues.size(), 12u);
    EXPECT_DOUBLE_EQ(chart->chartValues[1], 200.5);
    EXPECT_DOUBLE_EQ(chart->chartValues[11], 300);
    EXPECT_FALSE(pages.pagesWithText(QString::fromUtf8("Październik")).empty());
}

// In the PDF the month names and the axis numbers are text (pdftotext reads them whole) and
// the bars are drawn.
TEST(ReportChart, PdfHoldsWholeMonthNamesAndRoundAxisNumbers)
{
    TempDataFolder folder;
    for (double width : {1046.0, 520.0}) {
        SCOPED_TRACE(width);
        const QString path = folder.filePath(QString("wykres_%1.pdf").arg(int(width)));
        const PageModel pages = chartPage(
            {12000, 23000.5, 60001, 0, 1500, 30000, 41000, 15000, 9000, 52000, 33000, 48000},
            width);
        QString error;
        ASSERT_TRUE(writeReportPdf(pages, path, "Wykres", &error)) << error.toStdString();
        const QString text = pdfText(path);
        for (const QString &month : kMonths)
            EXPECT_TRUE(text.contains(month)) << month.toStdString() << "\n" << text.toStdString();
        EXPECT_FALSE(text.contains(QChar(0x2026))) << "a label was cut short";
        EXPECT_TRUE(text.contains("70 000")) << text.toStdString();
        EXPECT_FALSE(text.contains("60001"));

        const QImage png = renderPng(path, QString("chart_engine_%1").arg(int(width)));
        ASSERT_FALSE(png.isNull());
        // The bars: a good share of the picture is the bar colour.
        int barPixels = 0;
        for (int y = 0; y < png.height(); ++y)
            for (int x = 0; x < png.width(); ++x) {
                const QColor c = png.pixelColor(x, y);
                if (c.blue() > c.red() + 40 && c.blue() > 120)
                    ++barPixels;
            }
        EXPECT_GT(barPixels, png.width() * png.height() / (width > 1000 ? 50 : 100));
    }
}
