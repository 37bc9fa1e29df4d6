// Start-up to a usable issue tab over the generated database of full size (100,000
// invoices): the services, the main window and its init, the data module's connect of a
// returning user (the file is known as this program's by its header; a new file's first
// start checks it on a private copy, measured once apart), the report form, and the set-up
// after login until the issue tab is enabled and painted. Each phase is the median of
// several starts in one process, and the first start is printed too; the time from the
// process start to main() is added once, as the program pays it once.

#include "BenchSampleDatabase.h"
#include "SampleData.h"
#include "TempDataFolder.h"

#include <App.h>
#include <ConfigurationFactory.h>
#include <ControlsQueryInstaller.h>
#include <DatabaseFileCheck.h>
#include <ExportImport.h>
#include <FakturyPrintSettings.h>
#include <IConfiguration.h>
#include <IMailService.h>
#include <IPostCodes.h>
#include <IniFile.h>
#include <MessageBox.h>
#include <QtTranslations.h>
#include <StartupConnections.h>
#include <Settings.h>
#include <StartupError.h>
#include <TFormDatabase.h>
#include <TFormMain.h>
#include <TFormReports.h>
#include <TestPaths.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds from the process start (as the kernel recorded it) to now.
double msSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // Field 22 of the file (start time in clock ticks since boot); fields here start at 3.
    const double startTicks = fields.value(22 - 3).toDouble();
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
    return nowMs - startTicks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

} // namespace

int main(int argc, char **argv)
{
    const double beforeMain = msSinceProcessStart();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const Clock::time_point appStart = Clock::now();
    QApplication app(argc, argv);
    const double applicationMs = millisecondsSince(appStart);
    // Qt's own Polish texts and the Polish default locale, loaded once at start-up.
    const Clock::time_point translationsStart = Clock::now();
    if (!installQtTranslations(0))
        std::fprintf(stderr, "Qt's translations are missing (qt6-translations-l10n)\n");
    const double translationsMs = millisecondsSince(translationsStart);

    const QString programDir = QStringLiteral(GARVANTO_PROGRAM_DIR);
    const QString sample = sampleDatabase(programDir, fullSampleSize());
    if (sample.isEmpty())
        return 1;
    // No message box may wait for a user here.
    setMessageBoxPresenter([](int, const QString &caption, const QString &text) {
        std::fprintf(stderr, "message: %s: %s\n", caption.toUtf8().constData(),
                     text.toUtf8().constData());
    });

    TempDataFolder folder;
    QuietLogger logger;
    std::map<std::string, std::vector<double>> phases;
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    double firstFileCheck = 0;
    for (int run = 0; run < runs; ++run) {
        ReleasePtr<IConfiguration> configuration = createConfiguration(
            1, QStringLiteral("2026.08"), programDir + QStringLiteral("/garvanto"));
        setCurrentConfiguration(configuration.get());
        if (run == 0 && !placeSampleDatabase(configuration.get(), programDir, sample))
            return 1;
        resetStartupError();

        Clock::time_point start = Clock::now();
        const Clock::time_point total = start;
        ReleasePtr<IIniFile> ini = createIniFile(configuration->getIniPath(), &logger);
        setCurrentIniFile(ini.get());
        // The notices a returning user has seen already.
        for (const char *key : {"ImgReplacementInfo", "KsefOneSellerWarning"})
            ini->setBool(QStringLiteral("Komunikaty"), QString::fromLatin1(key), false);
        ini->setString(QStringLiteral("Admin"), QStringLiteral("Powitanie2015"),
                       configuration->getVersion());
        ini->setString(QStringLiteral("Connection"), QStringLiteral("AcceptedFile"),
                       databaseFileStamp(configuration->getDatabasePath()));
        ReleasePtr<ISettings> settings = createSettings(configuration->getSettingsXmlPath());
        ReleasePtr<IPostCodes> postCodes
            = createPostCodes(configuration->getPostCodesDatabasePath(), &logger);
        ReleasePtr<IMailService> mail = createMailService(&logger, true);
        ReleasePtr<IExportImport> exportImport
            = createExportImport(configuration.get(), &logger, ini.get());
        auto printSettings = std::make_unique<FakturyPrintSettings>(ini.get());
        setCurrentPrintSettings(printSettings.get());
        phases["1 services"].push_back(millisecondsSince(start));

        start = Clock::now();
        // As the program does, the databases are opened on threads of their own while the
        // window is built.
        App::startStartupConnections(configuration.get(), ini.get());
        auto window = std::make_unique<TFormMain>();
        window->init(configuration.get(), postCodes.get(), settings.get(), &logger, mail.get(),
                     ini.get(), printSettings.get(), exportImport.get());
        phases["2 window and init"].push_back(millisecondsSince(start));

        start = Clock::now();
        auto module = std::make_unique<TFormDatabase>();
        module->setServices(configuration.get(), ini.get(), &logger);
        installControlsQueryReader();
        const bool connected = connectDatabaseFromIni();
        phases["3 connect"].push_back(millisecondsSince(start));

        start = Clock::now();
        auto reports = std::make_unique<TFormReports>();
        reports->init(printSettings.get(), configuration.get(), ini.get());
        phases["4 report form"].push_back(millisecondsSince(start));

        start = Clock::now();
        window->show();
        window->initAfterLogin();
        QApplication::processEvents();
        phases["5 initAfterLogin and first paint"].push_back(millisecondsSince(start));
        phases["total"].push_back(millisecondsSince(total));

        if (!connected || !window->TabSheet1()->isEnabled())
            std::fprintf(stderr, "run %d: issue tab not usable (level %d)\n", run,
                         startupErrorLevel());

        window->close();
        dropStartupConnections();
        reports.reset();
        window.reset();
        module.reset();
        setCurrentPrintSettings(nullptr);
        setCurrentIniFile(nullptr);
        setCurrentConfiguration(nullptr);
    }

    // The check a database file meets at its first start, on a copy made in the data folder
    // as the connect makes it; later starts know the file by its header. Measured last, so
    // that the starts above find the file as a returning user's start does.
    {
        ReleasePtr<IConfiguration> configuration = createConfiguration(
            1, QStringLiteral("2026.08"), programDir + QStringLiteral("/garvanto"));
        const Clock::time_point check = Clock::now();
        try {
            databaseFileKind(configuration->getDatabasePath(), 1, configuration->getDataFolder());
        } catch (const std::exception &e) {
            std::fprintf(stderr, "file check: %s\n", e.what());
        }
        firstFileCheck = millisecondsSince(check);
    }

    std::printf("Start-up to a usable issue tab, 100,000-invoice database, median of %d:\n", runs);
    std::printf("  process start to main():     %8.1f ms (once)\n", beforeMain);
    std::printf("  QApplication:                %8.1f ms (once)\n", applicationMs);
    std::printf("  Qt's translations, locale:   %8.1f ms (once)\n", translationsMs);
    for (auto &[name, values] : phases)
        std::printf("  %-38s %8.1f ms (first %8.1f)\n", name.c_str(), median(values),
                    values.front());
    std::printf("  process start to usable tab: %8.1f ms (median total + once)\n",
                median(phases["total"]) + beforeMain + applicationMs + translationsMs);
    std::printf("  the same, first start in the process: %8.1f ms\n",
                phases["total"].front() + beforeMain + applicationMs + translationsMs);
    std::printf("  a new database file's first start adds its check (copy, attach): %8.1f ms\n",
                firstFileCheck);
    return 0;
}
