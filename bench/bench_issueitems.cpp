// The issue tab's item grid on a 200-line document: one cell typed into (quantity, unit price,
// rate) until the totals show the new figures and the grid has repainted, which must fit in one
// frame (16 ms). Beside it, the item list's own recomputation of the same change, without the
// window. Every figure is a median.

#include "BenchSampleDatabase.h"
#include "TempDataFolder.h"

#include <ConfigurationFactory.h>
#include <DocumentItems.h>
#include <FakturyPrintSettings.h>
#include <IniFile.h>
#include <IssueItemsPanel.h>
#include <ItemsTableModel.h>
#include <ShippedDatabases.h>
#include <StartupError.h>
#include <TDBGridTav.h>
#include <TFormDatabase.h>
#include <TestPaths.h>

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// The edited row is derived from this count: Lines / 2 is row 100, counted from 0, so the typed
// cell has as many rows before it as the list walk has steps.
constexpr int Lines = 200;

// Figures shared by the benchmarks and read by printSummary after they have run. The map is
// ordered by name, so the summary comes out alphabetically and not in run order, and a second run
// of a benchmark overwrites its earlier figure.
std::map<std::string, double> &medians()
{
    static std::map<std::string, double> figures;
    return figures;
}

// Stands in for the issue tab around the panel: the answers are constant and the notifications are
// dropped, so the timings contain no work of a surrounding tab.
class Host : public IIssueItemsHost
{
public:
    QString paymentFormText() override { return QStringLiteral("przelew"); }
    ADocumentItems *correctionBaseItems() override { return nullptr; }
    bool isSplitPaymentChangedByUser() override { return false; }
    void setSplitPaymentTicked(bool) override {}
    void setExemptionBasisNeeded(bool) override {}
};

// Fields are destroyed in reverse order, so the configuration, settings, logger and host that the
// panel holds pointers to are declared before it and outlive it. The document items are declared
// last.
struct Environment
{
    // Builds the chain from data folder to visible panel. An early return leaves ready false, and
    // the benchmarks then skip with an error instead of touching objects that were not created.
    Environment()
    {
        configuration = createConfiguration(1, QStringLiteral("2026.08"),
                                            QStringLiteral(GARVANTO_PROGRAM_DIR "/garvanto"));
        ini = createIniFile(configuration->getIniPath(), &logger);
        bool missing = false;
        const QString failure = installShippedDatabases(configuration.get(), &missing);
        if (!failure.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(failure));
            return;
        }
        module = std::make_unique<TFormDatabase>();
        module->setServices(configuration.get(), ini.get(), &logger);
        if (!connectDatabaseFromIni()) {
            std::fprintf(stderr, "connect failed, start-up level %d\n", startupErrorLevel());
            return;
        }
        printSettings = std::make_unique<FakturyPrintSettings>(ini.get());
        printSettings->setAutoSplitPayment(true);
        panel = std::make_unique<TIssueItemsPanel>();
        panel->init(configuration.get(), ini.get(), &logger, printSettings.get());
        panel->setHost(&host);
        // The item list is built over the model and edit switch that the panel hands out here, so
        // this call has to come before newDocumentItemsDB.
        ItemsTableModel *model = panel->initAfterLogin();
        items.reset(newDocumentItemsDB(62, model->editSwitch(), model));
        items->setDefaultVatRate(QStringLiteral("23"));
        panel->setDocumentItems(items.get());
        panel->clearForNewDocument();
        // Gives the rows differing figures: quantities run 1 to 5, prices 1.01 to 202.00, and the
        // rate is 8 where i is divisible by 3, otherwise 23. Row 100 starts with quantity 1, price
        // 102.01 and rate 23.
        for (int i = 0; i < Lines; ++i) {
            IItem *item = items->newItem();
            item->setName(QStringLiteral("Pozycja %1").arg(i));
            item->setQuantity(1 + i % 5);
            item->setNetUnitPrice(1.01 * (i + 1));
            item->setVatRate(i % 3 ? QStringLiteral("23") : QStringLiteral("8"));
            items->add(item);
        }
        panel->btnConfirmItemClick();
        panel->resize(1200, 600);
        panel->show();
        // Handles the pending show and layout events now, so the first timed edit does not pay for
        // them.
        QApplication::processEvents();
        ready = panel->grid()->model()->rowCount() == Lines;
    }

    TempDataFolder folder;
    QuietLogger logger;
    ReleasePtr<IConfiguration> configuration;
    ReleasePtr<IIniFile> ini;
    std::unique_ptr<TFormDatabase> module;
    std::unique_ptr<FakturyPrintSettings> printSettings;
    Host host;
    std::unique_ptr<TIssueItemsPanel> panel;
    std::unique_ptr<DocumentItemsDB, ReleaseDeleter> items;
    bool ready = false;
};

Environment &environment()
{
    // Built on the first call and then shared, so edits made by one benchmark remain in the
    // document for the next.
    static Environment env;
    return env;
}

// Types a value into one cell of the middle row the way the grid's editor hands it over, then
// lets the window repaint.
void typeIntoCell(benchmark::State &state, const char *field, const QStringList &values,
                  const char *figure)
{
    Environment &env = environment();
    if (!env.ready) {
        state.SkipWithError("no database");
        return;
    }
    QAbstractItemModel *model = env.panel->grid()->model();
    const QModelIndex cell = model->index(Lines / 2, env.panel->grid()->fieldColumn(field));
    std::vector<double> times;
    std::vector<double> edits;
    int i = 0;
    QString lastGross;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        // Cycles through the values, so with four different texts two successive edits never write
        // the same one; 100 iterations use each text 25 times.
        model->setData(cell, values.at(i++ % values.size()), Qt::EditRole);
        edits.push_back(millisecondsSince(start));
        // repaint() paints at once, whereas update() would only queue the painting. The event loop
        // then handles whatever the edit left posted, before the second time is taken.
        env.panel->grid()->viewport()->repaint();
        QApplication::processEvents();
        times.push_back(millisecondsSince(start));
        // Read after the clock has been stopped, so fetching the text is not part of the sample.
        benchmark::DoNotOptimize(lastGross = env.panel->grossTotalText());
    }
    state.counters["ms"] = median(times);
    medians()[figure] = median(times);
    medians()[std::string(figure) + ", totals shown (before the repaint)"] = median(edits);
}

void BM_TypeQuantity(benchmark::State &state)
{
    // The fraction is written with a decimal comma, as text, so parsing it belongs to the measured
    // edit.
    typeIntoCell(state, "ILOSC", {"3", "7", "2,5", "11"}, "quantity typed");
}
BENCHMARK(BM_TypeQuantity)->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_TypeUnitPrice(benchmark::State &state)
{
    typeIntoCell(state, "NETTO_JEDN", {"12,34", "99,99", "0,01", "1000"}, "unit price typed");
}
BENCHMARK(BM_TypeUnitPrice)->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_TypeRate(benchmark::State &state)
{
    // One of the rates is not a number, so the cycle also covers the change from a numeric rate to
    // a text one and back.
    typeIntoCell(state, "VAT", {"8", "23", "zw.", "5"}, "rate typed");
}
BENCHMARK(BM_TypeRate)->Unit(benchmark::kMillisecond)->Iterations(100);

// The item list alone: the same line recalculated and the per-rate totals rebuilt.
void BM_ItemListAloneRecomputes(benchmark::State &state)
{
    Environment &env = environment();
    if (!env.ready) {
        state.SkipWithError("no database");
        return;
    }
    std::vector<double> times;
    int i = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        // Walks from the first line to row 100, the same row the typing benchmarks edit. The walk
        // lies inside the measured time.
        IItem *line = env.items->first();
        for (int k = 0; k < Lines / 2 && line; ++k)
            line = env.items->next();
        line->edit();
        // Yields 2 to 8 in turn, so the quantity differs from the one set in the previous turn.
        line->setQuantity(2 + i++ % 7);
        line->post();
        env.items->recalculateCurrent();
        env.items->computeVatRates();
        benchmark::DoNotOptimize(env.items->getGrossTotal(false));
        times.push_back(millisecondsSince(start));
    }
    state.counters["ms"] = median(times);
    medians()["item list alone"] = median(times);
}
BENCHMARK(BM_ItemListAloneRecomputes)->Unit(benchmark::kMillisecond)->Iterations(100);

void printSummary()
{
    std::printf("\nSummary (medians of this run, 200-line document, target 16 ms)\n");
    for (const auto &[name, value] : medians())
        std::printf("%-40s median %9.3f ms\n", name.c_str(), value);
}

} // namespace

int main(int argc, char **argv)
{
    // The platform plugin is chosen when QApplication is constructed, so the default has to be set
    // before it. A value already in the environment is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    printSummary();
    // The environment is a static that outlives main's locals, but widgets must be destroyed while
    // the QApplication still exists, so the panel is dropped here.
    environment().panel.reset();
    benchmark::Shutdown();
    return 0;
}
