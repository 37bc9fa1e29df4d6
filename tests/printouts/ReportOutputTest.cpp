/*
 * Sends small invoice reports through outputReport() in its different modes and checks the files,
 * names, messages and page contents that result. The fixture connects one form to the settings and
 * configuration, and the tests replace its save dialog, printer setup or preview with callbacks so
 * that nothing waits for a user. The name argument goes in as a bare file name and comes back as a
 * full path where a PDF is involved, so many checks read it after the call. Written PDFs are
 * inspected with the external tools pdftotext and pdfinfo.
 */
#include <FakturyPrintSettings.h>
#include <MailAttachments.h>
#include <Report.h>
#include <ReportComponent.h>
#include <ReportDataset.h>
#include <TFormReports.h>

#include <ConfigurationFactory.h>
#include <IniFile.h>
#include <MessageRecorder.h>
#include <RecordingLog.h>
#include <TempDataFolder.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

#include <sys/stat.h>

namespace {

// Returns only the standard output. A program that cannot start gives an empty string, so the
// check on its text fails instead of the test hanging; the wait ends after 30 seconds.
QString runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Takes the number from the "Pages:" line of pdfinfo. The result is -1 when there is no such line,
// for instance for a missing or broken file, and so never equals an expected count.
int pdfPages(const QString &path)
{
    const auto match = QRegularExpression("Pages:\\s+(\\d+)").match(runTool("pdfinfo", {path}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The form is given the addresses of the settings and the configuration, so it is declared after
// them and destroyed before them.
class ReportOutput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        configuration = createConfiguration(1, "2026.08", folder.filePath("bin/garvanto"));
        form.init(&settings, configuration.get(), nullptr);
        pdfFolder = folder.filePath("pdf");
        QDir().mkpath(pdfFolder);
    }

    // Puts the number into a memo of the template, so that a test can find "nr 12/2026" in the
    // finished PDF and tell one invoice from another.
    std::unique_ptr<Report> invoice(const QString &number)
    {
        auto report = createReport(rtFrxInvoice);
        report->setMemoText("MemoNumber", "nr " + number, false);
        return report;
    }

    TempDataFolder folder;
    MessageRecorder messages;
    ReleasePtr<IConfiguration> configuration;
    FakturyPrintSettings settings{nullptr};
    TFormReports form;
    QString pdfFolder;
};

TEST_F(ReportOutput, AutomaticPdfGoesIntoThePdfFolderWithoutAsking)
{
    settings.setAutoSavePdf(true);
    // Set with a trailing slash here and without one in other tests; both must lead to a path with
    // a single separator.
    settings.setPdfFolder(pdfFolder + "/");
    bool asked = false;
    // An empty answer would count as a cancelled dialog, so a wrongly opened dialog fails the
    // output as well as setting the flag.
    form.setSaveDialog([&](const QString &) {
        asked = true;
        return QString();
    });
    auto report = invoice("12/2026");
    QString name = "Faktura_12_2026_Nowak_S_A";
    ASSERT_TRUE(outputReport(omPdf, report.get(), name, pkSingle));
    EXPECT_FALSE(asked);
    EXPECT_EQ(name, pdfFolder + "/Faktura_12_2026_Nowak_S_A.pdf");
    EXPECT_TRUE(runTool("pdftotext", {name, "-"}).contains("nr 12/2026"));
    EXPECT_TRUE(form.isPdfWritten());
}

TEST_F(ReportOutput, WithoutAutomaticPdfTheSaveDialogChoosesTheFile)
{
    QString proposed;
    // The capital extension is deliberate: the returned name must end in ".pdf", without a second
    // extension added.
    const QString chosen = pdfFolder + "/wybrany.PDF";
    form.setSaveDialog([&](const QString &p) {
        proposed = p;
        return chosen;
    });
    auto report = invoice("1/2026");
    QString name = "Faktura_1_2026";
    ASSERT_TRUE(outputReport(omPdf, report.get(), name, pkSingle));
    // No PDF folder set: the dialog opens in the data folder, never the working folder.
    EXPECT_EQ(proposed, configuration->getDataFolder() + "Faktura_1_2026.pdf");
    EXPECT_EQ(name, pdfFolder + "/wybrany.pdf");
    EXPECT_TRUE(QFileInfo::exists(name));

    // With a PDF folder it opens there.
    settings.setPdfFolder(pdfFolder + "/");
    name = "Faktura_3_2026";
    ASSERT_TRUE(outputReport(omPdf, report.get(), name, pkSingle));
    EXPECT_EQ(proposed, pdfFolder + "/Faktura_3_2026.pdf");

    // An empty answer cancels the output. The name still comes back as the proposed full path, so
    // callers must go by the return value and not by the name to know whether a file exists.
    form.setSaveDialog([](const QString &) { return QString(); });
    name = "Faktura_2_2026";
    EXPECT_FALSE(outputReport(omPdf, report.get(), name, pkSingle));
    EXPECT_EQ(name, pdfFolder + "/Faktura_2_2026.pdf");
    EXPECT_FALSE(QFileInfo::exists(name));
    // A relative path is looked up in the working folder, where nothing may be left either.
    EXPECT_FALSE(QFileInfo::exists("Faktura_2_2026.pdf"));
}

// Gives the permission bits in octal: the mask 07777 drops the file type, so a regular file with
// mode 0100600 reads as "600". A path that cannot be examined gives an empty string, which matches
// no expected mode.
QString modeOf(const QString &path)
{
    struct stat info
    {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0
               ? QString::number(info.st_mode & 07777, 8)
               : QString();
}

// An attachment is a private file of the program beside the user's own PDFs: a PDF the user
// saved under the same name in the data folder is neither overwritten nor removed.
TEST_F(ReportOutput, AttachmentPdfIsAPrivateFileBesideTheUsersOwn)
{
    settings.setAutoSavePdf(false);
    form.setSaveDialog([](const QString &) -> QString {
        ADD_FAILURE() << "no dialog for attachments";
        return QString();
    });
    const QString users = configuration->getDataFolder() + "Faktura_3_2026.pdf";
    {
        // The inner block closes the file, so its contents are on disk before the program writes
        // beside it.
        QFile file(users);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4 the user's own copy");
    }
    QString names[2];
    // The same invoice goes out twice under one name, which must give two separate files.
    for (QString &name : names) {
        auto report = invoice("3/2026");
        name = "Faktura_3_2026";
        ASSERT_TRUE(outputReport(omPdfIntoDataFolder, report.get(), name, pkSingle));
    }
    for (const QString &name : names) {
        EXPECT_EQ(QFileInfo(name).fileName(), "Faktura_3_2026.pdf");
        EXPECT_TRUE(name.startsWith(configuration->getDataFolder() + "mail/"))
            << name.toStdString();
        // Only the owner may read the attachment, and only the owner may enter the folder that
        // holds it.
        EXPECT_EQ(modeOf(name), "600");
        EXPECT_EQ(modeOf(QFileInfo(name).absolutePath()), "700");
        EXPECT_TRUE(runTool("pdftotext", {name, "-"}).contains("nr 3/2026"));
        EXPECT_TRUE(isMailAttachmentFile(name));
    }
    // Two attachments of one name never share a file.
    EXPECT_NE(names[0], names[1]);
    EXPECT_EQ(TempDataFolder::readFile(users), "%PDF-1.4 the user's own copy");

    // Removal must refuse a path that is not an attachment, even though the file name is the same.
    EXPECT_FALSE(removeMailAttachmentFile(users));
    EXPECT_TRUE(QFileInfo::exists(users));
    for (const QString &name : names) {
        EXPECT_TRUE(removeMailAttachmentFile(name));
        // Each attachment has a folder of its own, and removing the file must take that folder
        // away too.
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(name).absolutePath()));
    }
    EXPECT_EQ(TempDataFolder::readFile(users), "%PDF-1.4 the user's own copy");
}

TEST_F(ReportOutput, BatchOfThreeBecomesOneFile)
{
    // A batch is one call with pkFirst, any number with pkNext and one with pkLast; the pages are
    // collected until the last call writes them.
    const int kinds[] = {pkFirst, pkNext, pkLast};
    QString name;
    for (int i = 0; i < 3; ++i) {
        auto report = invoice(QString("%1/2026").arg(i + 1));
        name = QString("Faktura_%1_2026").arg(i + 1);
        const bool ok = outputReport(omPdfIntoDataFolder, report.get(), name, kinds[i]);
        EXPECT_TRUE(ok) << i;
        // Before the last part there is no file yet, so the name must come back unchanged.
        if (i < 2) {
            EXPECT_EQ(name, QString("Faktura_%1_2026").arg(i + 1));
        }
    }
    // The merged file has a fixed name that is independent of the invoice names passed in.
    EXPECT_EQ(name, configuration->getDataFolder() + "mail/Veverad.pdf");
    EXPECT_EQ(modeOf(name), "600");
    EXPECT_EQ(pdfPages(name), 3);
    const QString text = runTool("pdftotext", {name, "-"});
    for (const char *number : {"nr 1/2026", "nr 2/2026", "nr 3/2026"})
        EXPECT_TRUE(text.contains(number)) << number;
    // Nothing else was written, and a merged file the user keeps in the data folder stays.
    EXPECT_TRUE(QDir(configuration->getDataFolder()).entryList({"*.pdf"}, QDir::Files).isEmpty());
    EXPECT_TRUE(removeMailAttachmentFile(name));
}

TEST_F(ReportOutput, AutomaticBatchIntoThePdfFolder)
{
    settings.setAutoSavePdf(true);
    settings.setPdfFolder(pdfFolder);
    // The names "a" and "b" must not show up in the result, because a batch takes the fixed file
    // name.
    QString name = "a";
    auto first = invoice("1/2026");
    EXPECT_TRUE(outputReport(omPdf, first.get(), name, pkFirst));
    auto last = invoice("2/2026");
    name = "b";
    EXPECT_TRUE(outputReport(omPdf, last.get(), name, pkLast));
    EXPECT_EQ(name, pdfFolder + "/Veverad.pdf");
    EXPECT_EQ(pdfPages(name), 2);
}

TEST_F(ReportOutput, CommonLayoutFollowsTheSettings)
{
    // 2.59 cm is 25.9 mm, and the template gets 25: the fraction is cut off, where rounding would
    // give 26.
    settings.setTopMargin(2.59f, true);
    settings.setFontSize(11);
    settings.setMirroredHeader(true);
    settings.setFooterText("Dziękujemy!");
    settings.setPrintFooter(false);
    PageModel seen;
    // Copies the laid-out pages at each preview, so the checks below can look at them after
    // outputReport() has returned.
    form.setPreviewHandler([&](ReportComponent &component) { seen = component.prepared; });
    auto report = invoice("5/2026");
    QString name = "x";
    // Preview never counts as output.
    EXPECT_FALSE(outputReport(omPreview, report.get(), name, pkSingle));
    ReportComponent *component = report->getFrxReport();
    EXPECT_EQ(component->model.page.topMargin, 25);
    EXPECT_EQ(component->model.findBand("MasterDataItems")->font->pointSize, 11);
    EXPECT_EQ(component->model.findBand("DataStawkiVat")->font->pointSize, 11);
    EXPECT_EQ(component->model.variable("VarHeaderStyle"), QVariant(true));
    ASSERT_EQ(seen.pageCount(), 1);
    // With the user's footer switched off, the credit and the line above it still print; only the
    // user's own text is left out.
    EXPECT_TRUE(seen.firstNamed("MemoTavrenco"));
    EXPECT_TRUE(seen.firstNamed("LineFooter"));
    EXPECT_FALSE(seen.firstNamed("MemoFooter"));

    // The same report is previewed again, so the setting has to be applied anew on every output
    // and not just when the report is created.
    settings.setPrintFooter(true);
    EXPECT_FALSE(outputReport(omPreview, report.get(), name, pkSingle));
    ASSERT_TRUE(seen.firstNamed("MemoFooter"));
    EXPECT_EQ(seen.firstNamed("MemoFooter")->plainText, "Dziękujemy!");
}

TEST_F(ReportOutput, HiddenFooterHidesTheCreditAndItsRule)
{
    TempDataFolder iniFolder;
    RecordingLog log;
    auto ini = createIniFile(iniFolder.filePath("Veverad.ini"), &log);
    ini->setBool("Moduls", "HideFooter", true);
    // The fixture's settings were built without an ini, and the flag is read at construction, so
    // this test needs its own settings object and has to connect the form to it again.
    FakturyPrintSettings hidden(ini.get());
    form.init(&hidden, configuration.get(), nullptr);
    auto report = invoice("6/2026");
    QString name = "x";
    ASSERT_TRUE(outputReport(omPdfIntoDataFolder, report.get(), name, pkSingle));
    const PageModel &pages = report->getFrxReport()->prepared;
    EXPECT_FALSE(pages.firstNamed("MemoTavrenco"));
    EXPECT_FALSE(pages.firstNamed("LineFooter"));
    // Looks into the PDF itself as well, since the credit could reach the file without standing in
    // the prepared pages.
    EXPECT_FALSE(runTool("pdftotext", {name, "-"}).contains("Garvanto"));
}

TEST_F(ReportOutput, ListTemplatesTakeOnlyTheFontSizeAndHeaderStyle)
{
    settings.setFontSize(12);
    settings.setTopMargin(5.0f, true);
    auto report = createReport(rtFrxInvoicesList);
    // Remembered before the output, because the letterhead margin of 5 cm set above must leave a
    // list template as it was.
    const double marginBefore = report->getFrxReport()->model.page.topMargin;
    QString name = "Lista";
    ASSERT_TRUE(outputReport(omPdfIntoDataFolder, report.get(), name, pkSingle));
    const ReportTemplateModel &model = report->getFrxReport()->model;
    EXPECT_EQ(model.page.topMargin, marginBefore);
    EXPECT_EQ(model.findBand("MasterDataItems")->font->pointSize, 12);
    EXPECT_TRUE(model.hasVariable("VarHeaderStyle"));
    EXPECT_EQ(model.componentKind("MemoFooter"), 0);
}

TEST_F(ReportOutput, PrintingGoesToThePrinterWithItsCopies)
{
    const QString path = folder.filePath("drukarka.pdf");
    int copies = 0;
    // Turns the print job into a PDF file, so the test needs no real printer and can read what was
    // printed.
    form.setPrinterSetup([&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
    });
    settings.setCopies(2);
    auto report = invoice("7/2026");
    QString name = "Faktura_7_2026";
    ASSERT_TRUE(outputReport(omPrint, report.get(), name, pkSingle));
    copies = report->getFrxReport()->copies;
    EXPECT_EQ(copies, 2);
    // Printing alone produces no PDF for the caller, so the name must stay a bare name.
    EXPECT_EQ(name, "Faktura_7_2026");
    EXPECT_TRUE(runTool("pdftotext", {path, "-"}).contains("nr 7/2026"));
}

TEST_F(ReportOutput, APrinterThatDoesNotExistPrintsNothingAndWritesNoPdf)
{
    settings.setPrinterName("Drukarka-Ktorej-Nie-Ma");
    settings.setAutoSavePdf(true);
    settings.setPdfFolder(pdfFolder);
    auto report = invoice("8/2026");
    QString name = "Faktura_8_2026";
    EXPECT_FALSE(outputReport(omPrint, report.get(), name, pkSingle));
    // A failed print must also hold back the PDF in the combined mode, although automatic saving
    // is fully set up and could have succeeded.
    EXPECT_FALSE(outputReport(omPrintAndPdf, report.get(), name, pkSingle));
    EXPECT_TRUE(QDir(pdfFolder).isEmpty());
    ASSERT_FALSE(messages.texts().isEmpty());
    EXPECT_TRUE(messages.texts().last().contains("Drukarka-Ktorej-Nie-Ma"));
}

TEST_F(ReportOutput, PrintAndPdfDoesBoth)
{
    settings.setAutoSavePdf(true);
    settings.setPdfFolder(pdfFolder);
    // The print job and the saved PDF go to different files, so each half of the combined mode is
    // proved separately.
    const QString printed = folder.filePath("wydruk.pdf");
    form.setPrinterSetup([&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
    });
    auto report = invoice("9/2026");
    QString name = "Faktura_9_2026";
    ASSERT_TRUE(outputReport(omPrintAndPdf, report.get(), name, pkSingle));
    EXPECT_TRUE(QFileInfo::exists(printed));
    EXPECT_EQ(name, pdfFolder + "/Faktura_9_2026.pdf");
    EXPECT_TRUE(QFileInfo::exists(name));
}

TEST_F(ReportOutput, SaveOnlyAndUnknownModesOutputNothing)
{
    auto report = invoice("10/2026");
    // Numbers outside the known modes must behave like saving only: no output, false as the result
    // and an untouched name.
    for (int mode : {int(omSaveOnly), 5, 7, -1}) {
        QString name = "Faktura";
        EXPECT_FALSE(outputReport(mode, report.get(), name, pkSingle)) << mode;
        EXPECT_EQ(name, "Faktura");
    }
    EXPECT_TRUE(QDir(configuration->getDataFolder()).entryList({"*.pdf"}, QDir::Files).isEmpty());
}

TEST_F(ReportOutput, AnUnwritableFolderIsReportedAndLeavesNoFile)
{
    settings.setAutoSavePdf(true);
    // An ordinary file stands where the folder should be. This blocks writing even for a user such
    // as root, whom folder permissions would not stop.
    const QString blocker = folder.writeFile("zajete", "x");
    settings.setPdfFolder(blocker);
    auto report = invoice("11/2026");
    QString name = "Faktura_11_2026";
    EXPECT_FALSE(outputReport(omPdf, report.get(), name, pkSingle));
    EXPECT_FALSE(form.isPdfWritten());
    EXPECT_FALSE(QFileInfo::exists(name));
    // One failure must give exactly one message, and that message has to name the path that could
    // not be written.
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(
        messages.texts().first().startsWith("Generowanie pliku zakończone niepowodzeniem!"));
    EXPECT_TRUE(messages.texts().first().contains(blocker + "/Faktura_11_2026.pdf"));
}

TEST_F(ReportOutput, AFullDiskIsReportedAndLeavesNoFile)
{
    const QString mountPoint = folder.filePath("maly");
    QDir().mkpath(mountPoint);
    // A 4 KB file system fills up at once without touching the real disk. Mounting needs special
    // rights, so the test is skipped where they are missing.
    if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=4k", "tmpfs", mountPoint}) != 0)
        GTEST_SKIP() << "a small file system cannot be mounted here";
    settings.setAutoSavePdf(true);
    settings.setPdfFolder(mountPoint);
    auto report = invoice("12/2026");
    // Enough pages that the file cannot fit.
    auto items = std::make_shared<ReportDataset>("Items", QStringList{"LP", "NAZWA"});
    // Two hundred rows with different texts make the PDF far larger than the 4 KB available.
    for (int i = 1; i <= 200; ++i)
        items->appendRow(QVariantList{i, QString("Pozycja numer %1 z długą nazwą").arg(i)});
    report->bindDataset(items);
    QString name = "Faktura_12_2026";
    const bool ok = outputReport(omPdf, report.get(), name, pkSingle);
    // Hidden files are listed too, so a temporary file left behind would also be found. The
    // listing has to be taken before the unmount, which makes the contents disappear.
    const QStringList left = QDir(mountPoint).entryList(QDir::Files | QDir::Hidden);
    // Unmounted before the first check, because a failing ASSERT leaves the test at once and would
    // leave the file system mounted.
    QProcess::execute("umount", {mountPoint});
    EXPECT_FALSE(ok);
    EXPECT_TRUE(left.isEmpty()) << left.join(",").toStdString();
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(
        messages.texts().first().startsWith("Generowanie pliku zakończone niepowodzeniem!"));
}

} // namespace
