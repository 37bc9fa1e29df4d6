// Data access over a generated database: a keyed locate against the raw keyed SELECT it
// stands for, opening the invoice list and reading its first rows, and appending rows
// through a cursor against raw prepared inserts.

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

#include <QCoreApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int Customers = 20000;
constexpr int Documents = 20000;

class QuietLogger : public ILogging
{
public:
    void init(const QString &, int, int) override {}
    void error(const QString &text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    void debug(const QString &) override {}
};

// One generated database for the whole program, connected through the data module.
struct Environment
{
    Environment()
    {
        const QString programDir = QStringLiteral(GARVANTO_PROGRAM_DIR);
        configuration = createConfiguration(1, QStringLiteral("2026.08"),
                                            programDir + QStringLiteral("/garvanto"));
        ini = createIniFile(configuration->getIniPath(), &logger);
        QFile::copy(programDir + QStringLiteral("/db/Veverad.fdb"), configuration->getDatabasePath());
        QFile::copy(programDir + QStringLiteral("/db/Vozevedazi.fdb"),
                    configuration->getTemporaryDatabasePath());
        for (const QString &path :
             {configuration->getDatabasePath(), configuration->getTemporaryDatabasePath()})
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        {
            fb::Attachment attachment;
            fb::ConnectionParams params;
            params.path = configuration->getDatabasePath();
            attachment.attach(params);
            SampleSize size;
            size.customers = Customers;
            size.documents = Documents;
            QString failure = completeSampleSchema(attachment);
            if (failure.isEmpty())
                failure = fillSampleData(attachment, size);
            if (!failure.isEmpty())
                std::fprintf(stderr, "sample data: %s\n", qPrintable(failure));
            attachment.detach();
        }
        module = std::make_unique<TFormDatabase>();
        module->setServices(configuration.get(), ini.get(), &logger);
        ready = connectDatabaseFromIni();
        if (!ready)
            std::fprintf(stderr, "connect failed, start-up level %d\n", startupErrorLevel());
    }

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

QString customerId(int i)
{
    return QStringLiteral("K%1").arg(i, 7, 10, QLatin1Char('0'));
}

void BM_LocateInTableByKey(benchmark::State &state)
{
    Environment &env = environment();
    if (!env.ready) {
        state.SkipWithError("no database");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        const bool found = DataAccessI::locateInTable(TableIndexes::Kontrahenci,
                                                      QStringLiteral("IDENT"),
                                                      customerId((i * 7919) % Customers), 0);
        benchmark::DoNotOptimize(found);
        ++i;
    }
}
BENCHMARK(BM_LocateInTableByKey);

void BM_RawKeyedSelect(benchmark::State &state)
{
    Environment &env = environment();
    if (!env.ready) {
        state.SkipWithError("no database");
        return;
    }
    fb::Statement select(env.module->connection(0), env.module->transaction(0),
                         QStringLiteral("SELECT * FROM KONTRAHENCI WHERE IDENT = ?"));
    int i = 0;
    for (auto _ : state) {
        select.bind(0, customerId((i * 7919) % Customers));
        auto cursor = select.openCursor();
        benchmark::DoNotOptimize(cursor->fetch());
        ++i;
    }
}
BENCHMARK(BM_RawKeyedSelect);

void BM_OpenInvoiceListFirst100(benchmark::State &state)
{
    Environment &env = environment();
    if (!env.ready) {
        state.SkipWithError("no database");
        return;
    }
    for (auto _ : state) {
        DataAccessI::reopenQuery(TableIndexes::Faktury);
        auto list = DataAccessI::openQueryAccess(TableIndexes::Faktury, QString(), false);
        list->first();
        double sum = 0;
        for (int row = 0; row < 100 && !list->eof(); ++row) {
            sum += list->getDouble(QStringLiteral("BRUTTO"));
            list->next();
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_OpenInvoiceListFirst100)->Unit(benchmark::kMillisecond);

void BM_AppendPost10000(benchmark::State &state)
{
    Environment &env = environment();
    if (!env.ready) {
        state.SkipWithError("no database");
        return;
    }
    int round = 0;
    for (auto _ : state) {
        auto table = DataAccessI::openTableAccess(TableIndexes::GrupyK, false);
        for (int i = 0; i < 10000; ++i) {
            table->append();
            table->setString(QStringLiteral("IDENT"), QStringLiteral("G%1-%2").arg(round).arg(i));
            table->setString(QStringLiteral("OPIS"), QStringLiteral("grupa"));
            table->post();
        }
        ++round;
    }
}
BENCHMARK(BM_AppendPost10000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RawPreparedInsert10000(benchmark::State &state)
{
    Environment &env = environment();
    if (!env.ready) {
        state.SkipWithError("no database");
        return;
    }
    int round = 0;
    for (auto _ : state) {
        fb::Statement insert(env.module->connection(0), env.module->transaction(0),
                             QStringLiteral("INSERT INTO GRUPYT (IDENT, OPIS) VALUES (?, ?)"));
        for (int i = 0; i < 10000; ++i) {
            insert.bind(0, QStringLiteral("R%1-%2").arg(round).arg(i)).bind(1, QStringLiteral("grupa"));
            insert.execute();
            // The cursor commits every post; the raw loop does the same for a fair comparison.
            env.module->transaction(0).commitRetaining();
        }
        ++round;
    }
}
BENCHMARK(BM_RawPreparedInsert10000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
