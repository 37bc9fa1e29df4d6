// The settings that stick and the party tabs over the generated database of 100,000 invoices
// and 20,000 customers: start-up with every setting loaded (ini written by an earlier close),
// the close with every saving step but the archive, entering the customers tab until its
// first screen is painted, one key typed into its search box, beside the raw list statement,
// and the preview of 100 envelopes for a group. Each figure is the median of several runs.

#include "BenchSampleDatabase.h"
#include "SampleData.h"
#include "TempDataFolder.h"

#include <ConfigurationFactory.h>
#include <ControlsQueryInstaller.h>
#include <DataAccess.h>
#include <DatabaseFileCheck.h>
#include <ExportImport.h>
#include <FakturyPrintSettings.h>
#include <IConfiguration.h>
#include <IMailService.h>
#include <IPostCodes.h>
#include <IniFile.h>
#include <MessageBox.h>
#include <ReportComponent.h>
#include <Settings.h>
#include <StartupError.h>
#include <TEditTav.h>
#include <TFormDatabase.h>
#include <TFormEnvelope.h>
#include <TFormMain.h>
#include <TableIndex.h>
#include <TestPaths.h>

#include <QApplication>
#include <QTabWidget>
#include <QTest>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The size asked of the generated database: three items on each of 100,000 documents make 300,000
// item rows. The heading printed at the end repeats the counts of invoices and customers as fixed
// text, so a change here has to be made there too.
SampleSize sampleSize()
{
    SampleSize size;
    size.issuers = 3;
    size.customers = 20000;
    size.wares = 5000;
    size.documents = 100000;
    size.itemsPerDocument = 3;
    return size;
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform while QApplication is constructed, so the default must be set before
    // that. A platform already named in the environment is kept, which lets the bench run on a
    // real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString programDir = QStringLiteral(GARVANTO_PROGRAM_DIR);
    const QString sample = sampleDatabase(programDir, sampleSize());
    if (sample.isEmpty())
        return 1;
    // Messages go to stderr instead of a box on the screen, so an unattended run still leaves
    // their text behind.
    setMessageBoxPresenter([](int, const QString &caption, const QString &text) {
        std::fprintf(stderr, "message: %s: %s\n", caption.toUtf8().constData(),
                     text.toUtf8().constData());
    });

    // Declared outside the loop, so the folder outlasts the single runs.
    TempDataFolder folder;
    QuietLogger logger;
    // The map prints in key order, so the digit leading each name sets its place in the report; "3
    // " sorts before "3a" because a space precedes a letter.
    std::map<std::string, std::vector<double>> figures;
    // At least two runs are needed, since run 0 fills only the figure without stored settings. An
    // argument of 1, or one that is not a number, gives 2; the default 5 gives one first start and
    // four later ones.
    const int runs = argc > 1 ? std::max(2, std::atoi(argv[1])) : 5;
    for (int run = 0; run < runs; ++run) {
        ReleasePtr<IConfiguration> configuration = createConfiguration(
            1, QStringLiteral("2026.08"), programDir + QStringLiteral("/garvanto"));
        setCurrentConfiguration(configuration.get());
        // The sample is placed in run 0 only; later runs work on the same database, with whatever
        // the earlier ones left in it.
        if (run == 0 && !placeSampleDatabase(configuration.get(), programDir, sample))
            return 1;
        resetStartupError();
        ReleasePtr<IIniFile> ini = createIniFile(configuration->getIniPath(), &logger);
        setCurrentIniFile(ini.get());
        // These entries are written anew in every run, before the window exists, so they replace
        // whatever the previous close stored under the same keys.
        for (const char *key : {"ImgReplacementInfo", "KsefOneSellerWarning"})
            ini->setBool(QStringLiteral("Komunikaty"), QString::fromLatin1(key), false);
        ini->setString(QStringLiteral("Admin"), QStringLiteral("Powitanie2015"),
                       configuration->getVersion());
        // The stamp is taken from the file at the configured path, so this has to follow the
        // placing of the sample.
        ini->setString(QStringLiteral("Connection"), QStringLiteral("AcceptedFile"),
                       databaseFileStamp(configuration->getDatabasePath()));
        // Every saving step but the archive.
        ini->setInt(QStringLiteral("Admin"), QStringLiteral("rgArchiwizacja1"), 0);
        ReleasePtr<ISettings> settings = createSettings(configuration->getSettingsXmlPath());
        ReleasePtr<IPostCodes> postCodes
            = createPostCodes(configuration->getPostCodesDatabasePath(), &logger);
        ReleasePtr<IMailService> mail = createMailService(&logger, true);
        ReleasePtr<IExportImport> exportImport
            = createExportImport(configuration.get(), &logger, ini.get());
        auto printSettings = std::make_unique<FakturyPrintSettings>(ini.get());
        setCurrentPrintSettings(printSettings.get());
        auto module = std::make_unique<TFormDatabase>();
        module->setServices(configuration.get(), ini.get(), &logger);
        installControlsQueryReader();
        // The call takes no arguments, so the current ini file and the form's services must be set
        // before it.
        if (!connectDatabaseFromIni())
            return 1;

        // Timing starts once the database is connected: the figure covers building, initialising
        // and showing the window, not the opening of files or the connection.
        Clock::time_point start = Clock::now();
        auto window = std::make_unique<TFormMain>();
        window->init(configuration.get(), postCodes.get(), settings.get(), &logger, mail.get(),
                     ini.get(), printSettings.get(), exportImport.get());
        window->show();
        window->initAfterLogin();
        // Showing a window only queues its painting; handling the events here brings that work
        // into the measured time.
        QApplication::processEvents();
        // The first run starts without stored settings; the later ones load what it saved.
        figures[run == 0 ? "0 start-up, no settings stored (first run)"
                         : "1 start-up with every setting loaded"]
            .push_back(millisecondsSince(start));

        start = Clock::now();
        window->ZakladkaMain()->setCurrentIndex(TFormMain::Nabywcy);
        QApplication::processEvents();
        figures["2 customers tab to its first screen"].push_back(millisecondsSince(start));

        auto *box = window->findChild<TEditTav *>(QStringLiteral("edtWantedPurchaser"));
        // Focus is set before the clock starts, so the figure holds just the key and what it
        // triggers.
        box->setFocus();
        start = Clock::now();
        QTest::keyClick(box, Qt::Key_K);
        QApplication::processEvents();
        figures["3 one key in the search box"].push_back(millisecondsSince(start));
        // Takes the letter out again, after the figure has been stored.
        QTest::keyClick(box, Qt::Key_Backspace);

        start = Clock::now();
        // Searches for the same letter as the key typed above, for comparison. A pattern that
        // starts with % cannot use an index, so the rows have to be read through.
        DataAccessI::countRows(QStringLiteral("SELECT IDENT FROM KONTRAHENCI WHERE "
                                              "UPPER(FIRMA) LIKE '%K%' OR UPPER(IDENT) LIKE '%K%'"));
        figures["3a raw statement: count of a search"].push_back(millisecondsSince(start));

        // A hundred envelopes of one issuer to customers of a group, prepared for the preview.
        Envelope::PersonsList list;
        // Each entry takes ownership of its own sender and person, so the same sender is built a
        // hundred times. This happens before the clock starts.
        for (int i = 0; i < 100; ++i) {
            auto sender = std::make_unique<Envelope::Sender>();
            sender->company = QStringLiteral("Warsztat Samochodowy");
            sender->streetLine = QStringLiteral("ul. Długa 5");
            sender->postalCode = QStringLiteral("00-950");
            sender->place = QStringLiteral("Warszawa");
            auto person = std::make_unique<Envelope::Person>();
            person->line1 = QStringLiteral("Klient %1 Sp. z o.o.").arg(i);
            person->line3 = QStringLiteral("ul. Krótka %1").arg(i);
            person->postalCode = QStringLiteral("30-001");
            person->place = QStringLiteral("Kraków");
            list.emplace_back(std::move(sender), std::move(person));
        }
        size_t pages = 0;
        TFormEnvelope::setPreviewHandler(
            [&pages](const ReportComponent &component) { pages = component.prepared.pages.size(); });
        Envelope::Data data;
        // Only the address is stored, so the list must outlive the print call.
        data.list = &list;
        data.format = 3;
        start = Clock::now();
        printEnvelopeJob(nullptr, data, 0);
        figures["4 preview of 100 envelopes"].push_back(millisecondsSince(start));
        // The handler holds a reference to the local page count and must be removed before that
        // variable goes out of scope.
        TFormEnvelope::setPreviewHandler({});
        // One page per envelope is expected; any other count, including 0 when the handler was not
        // called, is reported, but the figure stays in the results.
        if (pages != 100)
            std::fprintf(stderr, "envelopes: %zu pages\n", pages);

        start = Clock::now();
        // The services handed to the window are still alive here, as the saving needs them;
        // destroying the window comes after the clock is read.
        window->close();
        figures["5 close, every saving step but the archive"].push_back(millisecondsSince(start));
        // The window goes before the database form, and the shared pointers are cleared before
        // their objects are destroyed at the end of this pass, so none is left dangling for the
        // next run.
        window.reset();
        module.reset();
        setCurrentPrintSettings(nullptr);
        setCurrentIniFile(nullptr);
        setCurrentConfiguration(nullptr);
    }

    std::printf("Settings and party tabs, 100,000 invoices, 20,000 customers, median of runs:\n");
    // The last column is the earliest value of each figure; for the start-up with settings loaded,
    // that is the second run.
    for (auto &[name, values] : figures)
        std::printf("  %-46s %8.1f ms (first %8.1f)\n", name.c_str(), median(values),
                    values.front());
    return 0;
}
