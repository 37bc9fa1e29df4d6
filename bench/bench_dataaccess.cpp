// Data access over a generated database of full size: keyed locates on the invoice and
// customer tables against the raw keyed SELECT they stand for, opening the invoice list and
// reading its first rows, and posting rows through a cursor against raw prepared inserts.
// Every figure is a median; the summary at the end gives each one with its ratio to the raw
// figure measured in the same run.

#include "BenchSampleDatabase.h"
#include "SampleData.h"
#include "TempDataFolder.h"

#include <Attachment.h>
#include <ConfigurationFactory.h>
#include <DataAccess.h>
#include <IniFile.h>
#include <ILogging.h>
#include <StartupError.h>
#include <Statement.h>
#include <TFormDatabase.h>
#include <Transaction.h>
#include <TestPaths.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int PostedRows = 10000;

// The medians of the run, by figure, for the summary.
std::map<std::string, double> &medians()
{
    static std::map<std::string, double> figures;
    return figures;
}

using Clock = std::chrono::steady_clock;


// One generated database for the whole program, connected through the data module.
struct Environment
{
    Environment()
    {
        const QString programDir = QStringLiteral(GARVANTO_PROGRAM_DIR);
        configuration = createConfiguration(1, QStringLiteral("2026.08"),
                                            programDir + QStringLiteral("/garvanto"));
        ini = createIniFile(configuration->getIniPath(), &logger);
        const QString sample = sampleDatabase(programDir, size);
        if (sample.isEmpty())
            return;
        QDir().mkpath(QFileInfo(configuration->getDatabasePath()).path());
        QDir().mkpath(QFileInfo(configuration->getTemporaryDatabasePath()).path());
        QFile::copy(sample, configuration->getDatabasePath());
        QFile::copy(programDir + QStringLiteral("/db/Vozevedazi.fdb"),
                    configuration->getTemporaryDatabasePath());
        for (const QString &path :
             {configuration->getDatabasePath(), configuration->getTemporaryDatabasePath()})
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        module = std::make_unique<TFormDatabase>();
        module->setServices(configuration.get(), ini.get(), &logger);
        ready = connectDatabaseFromIni();
        if (!ready)
            std::fprintf(stderr, "connect failed, start-up level %d\n", startupErrorLevel());
    }

    SampleSize size = fullSampleSize();
    TempDataFolder folder;
    QuietLogger logger;
    ReleasePtr<IConfiguration> configuration;
    ReleasePtr<IIniFile> ini;
    std::unique_ptr<TFormDatabase> module;
    bool ready = false;
};

Environment &environment()
{
    static Environment env;
    return env;
}

// Keys spread over the whole table, in an order the server's cache does not predict.
int spread(int i, int count)
{
    return int((qint64(i) * 7919) % count);
}

bool rawKeyedSelect(fb::Statement &select, const QString &key)
{
    select.bind(0, key);
    auto cursor = select.openCursor();
    return cursor->fetch();
}

// Each iteration looks one key up through locateInTable and the same key through the raw
// prepared SELECT, in turns, so both see the same cache and the same load of the machine.
// Keeps the median of each in microseconds.
void compareLookups(benchmark::State &state, TableIndex index, const QString &table,
                    const QString &keyColumn, QString (*key)(int), int count)
{
    Environment &env = environment();
    if (!env.ready) {
        state.SkipWithError("no database");
        return;
    }
    fb::Statement select(env.module->connection(0), env.module->transaction(0),
                         QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(table, keyColumn));
    auto locate = [&](int i) {
        return DataAccessI::locateInTable(index, keyColumn, key(spread(i, count)), 0);
    };
    auto raw = [&](int i) {
        return rawKeyedSelect(select, key(spread(i, count)));
    };
    for (int i = 0; i < 200; ++i) {
        locate(i);
        raw(i);
    }
    std::vector<double> locateTimes;
    std::vector<double> rawTimes;
    int i = 0;
    bool allFound = true;
    for (auto _ : state) {
        const QString value = key(spread(i, count));
        // The first of the two may read the row's page from disk for the second: they take
        // turns at going first.
        for (int turn = 0; turn < 2; ++turn) {
            const Clock::time_point start = Clock::now();
            if ((turn + i) % 2 == 0) {
                allFound = DataAccessI::locateInTable(index, keyColumn, value, 0) && allFound;
                locateTimes.push_back(millisecondsSince(start) * 1000.0);
            } else {
                allFound = rawKeyedSelect(select, value) && allFound;
                rawTimes.push_back(millisecondsSince(start) * 1000.0);
            }
        }
        ++i;
    }
    if (!allFound)
        state.SkipWithError("a key was not found");
    const double locateMedian = median(locateTimes);
    const double rawMedian = median(rawTimes);
    state.counters["locate_us"] = locateMedian;
    state.counters["raw_us"] = rawMedian;
    state.counters["ratio"] = rawMedian > 0 ? locateMedian / rawMedian : 0.0;
    medians()["locate " + table.toStdString()] = locateMedian / 1000.0;
    medians()["raw " + table.toStdString()] = rawMedian / 1000.0;
}

void BM_LocateCustomerByKeyVsRaw(benchmark::State &state)
{
    compareLookups(state, TableIndexes::Kontrahenci, QStringLiteral("KONTRAHENCI"),
                   QStringLiteral("IDENT"), sampleCustomerId, environment().size.customers);
}
BENCHMARK(BM_LocateCustomerByKeyVsRaw)->Iterations(5000);

void BM_LocateInvoiceByKeyVsRaw(benchmark::State &state)
{
    compareLookups(state, TableIndexes::Faktury, QStringLiteral("FAKTURY"),
                   QStringLiteral("NR_FAKTURY"), sampleInvoiceNumber, environment().size.documents);
}
BENCHMARK(BM_LocateInvoiceByKeyVsRaw)->Iterations(5000);

// The main window's first view of the invoice list: the query opened again and its first
// 100 rows read, with the list attached (each row loads its item preview).
void BM_OpenInvoiceListFirst100(benchmark::State &state)
{
    Environment &env = environment();
    if (!env.ready) {
        state.SkipWithError("no database");
        return;
    }
    std::vector<double> times;
    int rows = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        DataAccessI::reopenQuery(TableIndexes::Faktury);
        auto list = DataAccessI::openQueryAccess(TableIndexes::Faktury, QString(), false);
        list->first();
        double sum = 0;
        rows = 0;
        for (; rows < 100 && !list->eof(); ++rows) {
            sum += list->getDouble(QStringLiteral("BRUTTO"));
            list->next();
        }
        benchmark::DoNotOptimize(sum);
        times.push_back(millisecondsSince(start));
    }
    if (rows < 100)
        state.SkipWithError("fewer than 100 rows");
    state.counters["median_ms"] = median(times);
    medians()["Q_Faktury open + 100 rows"] = median(times);
}
BENCHMARK(BM_OpenInvoiceListFirst100)->Unit(benchmark::kMillisecond)->Iterations(30);

// The row count of the invoice table through its cursor, which asks the server for
// COUNT(*), against the same statement run raw.
void BM_CountInvoicesVsRaw(benchmark::State &state)
{
    Environment &env = environment();
    if (!env.ready) {
        state.SkipWithError("no database");
        return;
    }
    fb::Statement count(env.module->connection(0), env.module->transaction(0),
                        QStringLiteral("SELECT COUNT(*) FROM FAKTURY"));
    auto table = DataAccessI::openTableAccess(TableIndexes::Faktury, false);
    std::vector<double> countTimes;
    std::vector<double> rawTimes;
    bool same = true;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        const int counted = table->count();
        countTimes.push_back(millisecondsSince(start));
        start = Clock::now();
        auto cursor = count.openCursor();
        same = cursor->fetch() && cursor->value(0).toInt() == counted && same;
        rawTimes.push_back(millisecondsSince(start));
    }
    if (!same)
        state.SkipWithError("the counts differ");
    state.counters["count_ms"] = median(countTimes);
    state.counters["raw_ms"] = median(rawTimes);
    medians()["count FAKTURY"] = median(countTimes);
    medians()["raw count FAKTURY"] = median(rawTimes);
}
BENCHMARK(BM_CountInvoicesVsRaw)->Unit(benchmark::kMillisecond)->Iterations(20);

// Rows posted through a table cursor, each committed by the data module's post handler,
// against the same inserts through one prepared statement with a commit-retaining after
// each, in alternating rounds. Both write the customer groups table, with keys of their own.
void BM_AppendPost10000VsRaw(benchmark::State &state)
{
    Environment &env = environment();
    if (!env.ready) {
        state.SkipWithError("no database");
        return;
    }
    std::vector<double> postTimes;
    std::vector<double> rawTimes;
    int round = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        {
            fb::Statement insert(env.module->connection(0), env.module->transaction(0),
                                 QStringLiteral("INSERT INTO GRUPYK (IDENT, OPIS) VALUES (?, ?)"));
            for (int i = 0; i < PostedRows; ++i) {
                insert.bind(0, QStringLiteral("R%1-%2").arg(round).arg(i))
                    .bind(1, QStringLiteral("grupa"));
                insert.execute();
                env.module->transaction(0).commitRetaining();
            }
        }
        rawTimes.push_back(millisecondsSince(start));

        start = Clock::now();
        auto table = DataAccessI::openTableAccess(TableIndexes::GrupyK, false);
        for (int i = 0; i < PostedRows; ++i) {
            table->append();
            table->setString(QStringLiteral("IDENT"), QStringLiteral("G%1-%2").arg(round).arg(i));
            table->setString(QStringLiteral("OPIS"), QStringLiteral("grupa"));
            table->post();
        }
        postTimes.push_back(millisecondsSince(start));
        ++round;
    }
    const double postMedian = median(postTimes);
    const double rawMedian = median(rawTimes);
    state.counters["post_ms"] = postMedian;
    state.counters["raw_ms"] = rawMedian;
    state.counters["ratio"] = rawMedian > 0 ? postMedian / rawMedian : 0.0;
    medians()["10000 posts"] = postMedian;
    medians()["raw 10000 inserts"] = rawMedian;
}
BENCHMARK(BM_AppendPost10000VsRaw)->Unit(benchmark::kMillisecond)->Iterations(3);

void printSummary()
{
    const auto &m = medians();
    auto value = [&](const char *name) {
        const auto it = m.find(name);
        return it == m.end() ? 0.0 : it->second;
    };
    auto line = [&](const char *what, const char *figure, const char *raw) {
        const double a = value(figure);
        const double b = value(raw);
        std::printf("%-34s median %10.4f ms   raw %10.4f ms   ratio %6.2f\n", what, a, b,
                    b > 0 ? a / b : 0.0);
    };
    std::printf("\nSummary (medians of this run)\n");
    line("locateInTable KONTRAHENCI by key", "locate KONTRAHENCI", "raw KONTRAHENCI");
    line("locateInTable FAKTURY by key", "locate FAKTURY", "raw FAKTURY");
    std::printf("%-34s median %10.4f ms\n", "Q_Faktury open + first 100 rows",
                value("Q_Faktury open + 100 rows"));
    line("count of FAKTURY", "count FAKTURY", "raw count FAKTURY");
    line("10000 posts through DataAccess", "10000 posts", "raw 10000 inserts");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    printSummary();
    benchmark::Shutdown();
    return 0;
}
