// The issue pipeline over a generated database of full size: Save of a new 20-line invoice
// from the issue tab's scratch table, including validation and the next-number proposal, and
// the same invoice's PDF through the report form. Every figure is a median; the summary at the
// end lists them beside the document model's own save of the same invoice.

#include "BenchSampleDatabase.h"
#include "IssuePipelineFakeTab.h"
#include "SampleData.h"
#include "TempDataFolder.h"
#include "FakeSmtpServer.h"

#include <IssuePipeline.h>

#include <Attachment.h>
#include <ConfigurationFactory.h>
#include <DataAccess.h>
#include <DocumentItems.h>
#include <FakturyPrintSettings.h>
#include <IniFile.h>
#include <MailService.h>
#include <MainDocument.h>
#include <DocumentFactoryByType.h>
#include <ItemsTableModel.h>
#include <MessageBox.h>
#include <StartupError.h>
#include <Statement.h>
#include <TFormDatabase.h>
#include <TFormReports.h>
#include <Transaction.h>
#include <Ware.h>
#include <TestPaths.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Lines = 20;

std::map<std::string, double> &medians()
{
    static std::map<std::string, double> figures;
    return figures;
}

using Clock = std::chrono::steady_clock;

struct Environment
{
    Environment()
    {
        const QString programDir = QStringLiteral(GARVANTO_PROGRAM_DIR);
        configuration = createConfiguration(1, QStringLiteral("2026.08"),
                                            programDir + QStringLiteral("/garvanto"));
        ini = createIniFile(configuration->getIniPath(), &logger);
        const QString sample = sampleDatabase(programDir, fullSampleSize());
        if (sample.isEmpty())
            return;
        if (!placeSampleDatabase(configuration.get(), programDir, sample))
            return;
        module = std::make_unique<TFormDatabase>();
        module->setServices(configuration.get(), ini.get(), &logger);
        ready = connectDatabaseFromIni();
        if (!ready) {
            std::fprintf(stderr, "connect failed, start-up level %d\n", startupErrorLevel());
            return;
        }
        prepareSampleForIssuing(module->connection(0), QStringLiteral("#N/#MM/#YYYY/P"), Lines);
        Ware::setStockEnabled(true);

        // No message box may wait for a person during a run.
        setMessageBoxPresenter([](int, const QString &, const QString &text) {
            std::fprintf(stderr, "message: %s\n", qPrintable(text));
        });
        setQuestionPresenter([](const QuestionRequest &) { return int(mrNo); });

        model = std::make_unique<ItemsTableModel>(getDatabaseTable(TableIndexes::Pozycje));
        items = newDocumentItemsDB(TableIndexes::Pozycje, model->editSwitch(), model.get());
        model->setItems(items);
        tab.items = items;
        tab.vendor = QStringLiteral("S0000");
        tab.purchaser = sampleCustomerId(42);
        tab.refreshAfter = false;
        tab.header.placeOfIssue = QStringLiteral("Łódź");
        tab.header.paymentForm = QStringLiteral("przelewem");
        tab.header.paymentTerm = QStringLiteral("14 dni");
        const QDate today = QDate::currentDate();
        tab.header.issueDate = today;
        tab.header.paymentDate = today.addDays(14);
        tab.header.deliveryDate = today;
        tab.currentNumeration().load(QStringLiteral("bench"));
        tab.refreshDocumentNumber(false);
        fillLines();

        settings.setAutoSavePdf(true);
        pdfFolder = folder.path() + QStringLiteral("/pdf");
        QDir().mkpath(pdfFolder);
        settings.setPdfFolder(pdfFolder);
        reports.init(&settings, configuration.get(), nullptr);
        pipeline = std::make_unique<IssuePipeline>(&tab, &settings, configuration.get(), nullptr,
                                                   &logger);
    }

    void fillLines()
    {
        items->clear();
        items->setDefaultVatRate(QStringLiteral("23"));
        for (int i = 0; i < Lines; ++i) {
            items->addNewItem();
            IItem *item = items->current();
            item->edit();
            item->setIdent(sampleWareId(i));
            item->setName(QStringLiteral("Część zamienna %1").arg(i));
            item->setUnit(QStringLiteral("szt."));
            item->setQuantity(1 + i % 3);
            item->setNetUnitPrice(10.0 + i);
            item->setVatRate(i % 4 ? QStringLiteral("23") : QStringLiteral("8"));
            item->post();
        }
        items->renumber(true);
        items->computeVatRates();
    }

    TempDataFolder folder;
    QuietLogger logger;
    ReleasePtr<IConfiguration> configuration;
    ReleasePtr<IIniFile> ini;
    std::unique_ptr<TFormDatabase> module;
    std::unique_ptr<ItemsTableModel> model;
    DocumentItemsDB *items = nullptr;
    FakturyPrintSettings settings{nullptr};
    TFormReports reports;
    QString pdfFolder;
    FakeTab tab;
    std::unique_ptr<IssuePipeline> pipeline;
    bool ready = false;
};

Environment &environment()
{
    static Environment env;
    return env;
}

// Save (output mode 4): validation, the document's save over the 20 scratch rows, the
// scheme read again and the next number proposed. The tab keeps its rows, so each turn
// stores a new invoice under the next number.
void BM_SaveFromIssueTab(benchmark::State &state)
{
    Environment &env = environment();
    if (!env.ready) {
        state.SkipWithError("no database");
        return;
    }
    std::vector<double> times;
    bool allSaved = true;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        allSaved = env.pipeline->issueDocument(IssuePipeline::SaveOnly) && allSaved;
        times.push_back(millisecondsSince(start));
    }
    if (!allSaved)
        state.SkipWithError("a save failed");
    std::fprintf(stderr, "next number after the run: %s\n", qPrintable(env.tab.number));
    state.counters["save_ms"] = median(times);
    medians()["save from the issue tab"] = median(times);
}
BENCHMARK(BM_SaveFromIssueTab)->Unit(benchmark::kMillisecond)->Iterations(100);

// Save of a proposal that another workstation stored meanwhile: the save finds the number
// taken under the scheme's lock and gives the document the scheme's next free number.
void BM_SaveWhenTheProposalWasTaken(benchmark::State &state)
{
    Environment &env = environment();
    if (!env.ready) {
        state.SkipWithError("no database");
        return;
    }
    std::vector<double> times;
    bool allSaved = true;
    for (auto _ : state) {
        // Another workstation's document takes the number the tab shows.
        const QString taken = env.tab.number;
        allSaved = env.pipeline->issueDocument(IssuePipeline::SaveOnly) && allSaved;
        env.tab.number = taken;
        env.tab.proposed = true;
        const Clock::time_point start = Clock::now();
        allSaved = env.pipeline->issueDocument(IssuePipeline::SaveOnly) && allSaved;
        times.push_back(millisecondsSince(start));
        env.tab.proposed = false;
    }
    if (!allSaved)
        state.SkipWithError("a save failed");
    state.counters["renumbered_save_ms"] = median(times);
    medians()["save of a proposal taken meanwhile"] = median(times);
}
BENCHMARK(BM_SaveWhenTheProposalWasTaken)->Unit(benchmark::kMillisecond)->Iterations(50);

// PDF (output mode 2): the same plus a second document object that fills the invoice
// template and writes the PDF file.
void BM_PdfFromIssueTab(benchmark::State &state)
{
    Environment &env = environment();
    if (!env.ready) {
        state.SkipWithError("no database");
        return;
    }
    std::vector<double> times;
    bool allWritten = true;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        allWritten = env.pipeline->issueDocument(IssuePipeline::Pdf) && allWritten;
        times.push_back(millisecondsSince(start));
    }
    if (!allWritten)
        state.SkipWithError("an output failed");
    state.counters["pdf_ms"] = median(times);
    medians()["save and PDF from the issue tab"] = median(times);

    // The printout alone, for the part of the figure the save does not explain.
    std::vector<double> printTimes;
    for (int i = 0; i < 20; ++i) {
        const Clock::time_point start = Clock::now();
        env.pipeline->printDocument(env.items->getDocumentTypes(), IssuePipeline::Pdf);
        printTimes.push_back(millisecondsSince(start));
    }
    medians()["PDF alone"] = median(printTimes);
}
BENCHMARK(BM_PdfFromIssueTab)->Unit(benchmark::kMillisecond)->Iterations(30);

// "E - mail" for one invoice once the send dialog has proven the account: the save, the
// document object rendered as a PDF into the data folder, and the message with the PDF sent
// to a real SMTP server on loopback (STARTTLS, checked certificate).
void BM_MailFromIssueTab(benchmark::State &state)
{
    Environment &env = environment();
    if (!env.ready) {
        state.SkipWithError("no database");
        return;
    }
    FakeSmtpServer server;
    MailService service(&env.logger, false, FakeSmtpServer::caFile());
    service.setNetworkCheck([] { return true; });
    if (!server.isRunning()
        || !service.prepare(QStringLiteral("Warsztat"), QStringLiteral("k@firma.pl"),
                            QStringLiteral("Faktura <NR>"), QStringLiteral("W załączniku."),
                            false, false, false, true)
        || !service.connect(server.options().user, server.options().password,
                            QStringLiteral("localhost"), server.port())) {
        state.SkipWithError("no SMTP server");
        return;
    }
    std::vector<double> times;
    bool allSent = true;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        bool ok = env.pipeline->ZapiszWystaw(true);
        std::unique_ptr<IMainDocument, ReleaseDeleter> document(
            env.pipeline->factory().createDocument(env.items->getDocumentTypes(),
                                                   IssuePipeline::PdfForMail));
        ok = ok && document && service.sendDocument(document.get(), "0", "0");
        document.reset();
        env.pipeline->proposeNextNumber();
        times.push_back(millisecondsSince(start));
        allSent = ok && allSent;
    }
    if (!allSent)
        state.SkipWithError("a mail failed");
    state.counters["mail_ms"] = median(times);
    medians()["save, PDF and mail from the issue tab"] = median(times);
}
BENCHMARK(BM_MailFromIssueTab)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fprintf(stderr, "\nmedians (ms):\n");
    for (const auto &[name, value] : medians())
        std::fprintf(stderr, "  %-34s %8.2f\n", name.c_str(), value);
    return 0;
}
