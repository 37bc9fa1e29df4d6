/*
 * Builds a small invoice-like report in memory, writes it as PDF and examines the finished file
 * from outside, through its extracted text, the pdffonts and pdfinfo tools and the folder listing.
 * The pages come from samplePages, or from an empty PageModel where having nothing to write is the
 * point. Each test works in its own TempDataFolder. The failure tests check that no new file
 * appears, or that the earlier file keeps its content, and that a reason is given where writing
 * itself fails.
 */
#include <ReportModel.h>
#include <PdfText.h>
#include <ReportPainter.h>

#include <TempDataFolder.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

namespace {

// Returns standard output only. A tool that cannot be started yields an empty string, so a missing
// tool shows up as a failed text check in the caller.
QString runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Lays out a title band and a list with one fixed row followed by "Pozycja 1" to "Pozycja rows-1".
// A count of 1 or less still gives the fixed row.
PageModel samplePages(int rows)
{
    ReportTemplateModel model("Pdf");
    ReportBand title;
    title.kind = ReportBandKind::ReportTitle;
    title.name = "Tytul";
    title.height = 40;
    ReportObject heading;
    heading.name = "MemoTitle";
    heading.rect = {0, 0, 600, 30};
    heading.text = "Faktura VAT [sNumer]";
    heading.font = ReportFont{"DejaVu Sans", 16, true};
    title.objects.push_back(heading);
    model.bands.push_back(title);

    ReportBand rowsBand;
    rowsBand.kind = ReportBandKind::MasterData;
    rowsBand.name = "Wiersze";
    rowsBand.height = 18;
    rowsBand.dataSet = "Items";
    ReportObject name;
    name.name = "RowName";
    name.rect = {0, 0, 450, 18};
    name.text = "[Items.\"NAZWA\"]";
    rowsBand.objects.push_back(name);
    ReportObject value;
    value.name = "RowValue";
    value.rect = {450, 0, 250, 18};
    value.text = "[Items.\"NETTO\"]";
    // The pattern is written with a comma and a dot, but the printed amount is expected with
    // spaces between thousands and a decimal comma.
    value.displayFormat = "#,##0.00 zł";
    value.alignment = Qt::AlignRight | Qt::AlignTop;
    rowsBand.objects.push_back(value);
    model.bands.push_back(rowsBand);

    // The inner double quotes belong to the value, yet the heading is expected to read "Faktura
    // VAT 12/2026" without them.
    model.setVariable("sNumer", QString("\"12/2026\""));
    auto items = std::make_shared<ReportDataset>("Items", QStringList{"NAZWA", "NETTO"});
    // This row mixes Polish letters with &, <, > and quotes, so both lost glyphs and wrongly
    // escaped text would be noticed.
    items->appendRow(QVariantList{QString::fromUtf8("Zażółć gęślą jaźń & <ŁĄKA> \"cudzysłów\""),
                                  12345678901234.56});
    // Starts at 1 because the fixed row is already counted: 300 rows end with "Pozycja 299".
    for (int i = 1; i < rows; ++i)
        items->appendRow(QVariantList{QString("Pozycja %1").arg(i), double(i)});
    model.bindDataset(items);
    return layoutReport(model);
}

TEST(ReportPdf, PolishLettersAndAmountsAreInTheTextWithTheFontEmbedded)
{
    TempDataFolder folder;
    const QString path = folder.filePath("faktura.pdf");
    QString error;
    ASSERT_TRUE(writeReportPdf(samplePages(3), path, "Faktura", &error)) << error.toStdString();
    const QString text = pdfText(path);
    EXPECT_TRUE(text.contains("Faktura VAT 12/2026")) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("Zażółć gęślą jaźń & <ŁĄKA> \"cudzysłów\"")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("12 345 678 901 234,56 zł")));
    const QString fonts = runTool("pdffonts", {path});
    // The loop below looks only at lines naming DejaVu and would pass on empty output, so the
    // font's presence is checked first.
    EXPECT_TRUE(fonts.contains("DejaVuSans")) << fonts.toStdString();
    for (const QString &line : fonts.split('\n')) {
        if (line.contains("DejaVu")) {
            EXPECT_TRUE(line.contains(" yes ")) << "not embedded: " << line.toStdString();
        }
    }
    // No temporary file stays beside the PDF.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"faktura.pdf"});
}

TEST(ReportPdf, EveryPageReachesTheFile)
{
    TempDataFolder folder;
    const QString path = folder.filePath("lista.pdf");
    const PageModel pages = samplePages(300);
    // Guards the test itself: with a single page, a writer that dropped later pages would go
    // unnoticed.
    ASSERT_GT(pages.pageCount(), 3);
    ASSERT_TRUE(writeReportPdf(pages, path, "Lista", nullptr));
    const QString info = runTool("pdfinfo", {path});
    // The closing \b stops a count such as 12 from matching 120.
    EXPECT_TRUE(
        info.contains(QRegularExpression(QString("Pages:\\s+%1\\b").arg(pages.pageCount()))))
        << info.toStdString();
    EXPECT_TRUE(pdfText(path).contains("Pozycja 299"));
}

TEST(ReportPdf, AFolderThatCannotBeWrittenGivesAReasonAndNoFile)
{
    TempDataFolder folder;
    // A regular file stands where the folder should be: nothing can be created there.
    const QString blocker = folder.writeFile("plik", "x");
    const QString path = blocker + "/faktura.pdf";
    QString error;
    EXPECT_FALSE(writeReportPdf(samplePages(1), path, "Faktura", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(ReportPdf, AFullDiskLeavesNeitherAHalfFileNorTheOldOneDamaged)
{
    TempDataFolder folder;
    const QString mountPoint = folder.filePath("small");
    QDir().mkpath(mountPoint);
    // Mounting usually needs root rights, so a refusal skips the test. The 16k limit is what makes
    // the 400-row report run out of space.
    if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=16k", "tmpfs", mountPoint}) != 0)
        GTEST_SKIP() << "a small file system cannot be mounted here";
    const QString path = mountPoint + "/lista.pdf";
    {
        // The inner scope closes the file, so the old content is on disk before the report is
        // written over it.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("stary");
    }
    QString error;
    // The result is stored, not asserted, so that the unmount below is reached whatever it is.
    const bool written = writeReportPdf(samplePages(400), path, "Lista", &error);
    // Content and listing must be read before umount, because a tmpfs loses its files with the
    // mount.
    const QByteArray content = TempDataFolder::readFile(path);
    const QStringList left = QDir(mountPoint).entryList(QDir::Files);
    QProcess::execute("umount", {mountPoint});
    EXPECT_FALSE(written);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(content, QByteArray("stary"));
    EXPECT_EQ(left, QStringList{"lista.pdf"});
}

TEST(ReportPdf, PrinterOutputDrawsTheSamePages)
{
    TempDataFolder folder;
    const QString path = folder.filePath("drukarka.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    QString error;
    ASSERT_TRUE(printReport(samplePages(2), printer, &error)) << error.toStdString();
    EXPECT_TRUE(pdfText(path).contains(QString::fromUtf8("Zażółć gęślą jaźń")));
}

TEST(ReportPdf, NoPagesIsAFailure)
{
    TempDataFolder folder;
    QString error;
    EXPECT_FALSE(writeReportPdf(PageModel(), folder.filePath("pusty.pdf"), "", &error));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("pusty.pdf")));
}

} // namespace
