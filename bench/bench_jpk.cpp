// The JPK writers on the full-size database of the view benchmarks (100,000 invoices over 30
// months, three issuers, corrections, advances, exports): JPK_FA(4) of one issuer's month and
// year and JPK_VAT(3) of a month, each written to a file, beside the reads of the views that
// the writers make, measured in the same run. The year's run reports the process's peak
// memory.

#include <TestPaths.h>

#include <QCoreApplication>
#include <QDate>
#include <QFile>

#include <benchmark/benchmark.h>

// The view benchmarks' database and reads come along; their own main() is not used.
#define main benchViewsMain
#include "bench_views.cpp"
#undef main

#include <ConfigurationFactory.h>
#include <IConfiguration.h>
#include <IIniFile.h>
#include <IniFile.h>
#include <JpkFa4.h>
#include <JpkVat.h>
#include <ShippedDatabases.h>
#include <TFormDatabase.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

// Peak and current resident memory of the process in MB, from /proc/self/status.
double statusMegabytes(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').value(0).toDouble()
                   / 1024.0;
    }
    return 0;
}

// The data module of the program over a copy of the filled database with the report indexes.
struct Program
{
    Program()
    {
        const QString source = filledDatabase(Sizes());
        if (source.isEmpty())
            return;
        configuration = createConfiguration(1, QStringLiteral("2026.08"),
                                            QStringLiteral(GARVANTO_PROGRAM_DIR "/garvanto"));
        setCurrentConfiguration(configuration.get());
        ini = createIniFile(configuration->getIniPath(), &logger);
        bool missing = false;
        if (!installShippedDatabases(configuration.get(), &missing).isEmpty())
            return;
        const QString path = configuration->getDatabasePath();
        QFile::remove(path);
        if (!QFile::copy(source, path))
            return;
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        {
            fb::ConnectionParams params;
            params.path = path;
            fb::Attachment db;
            db.attach(params);
            AttachmentUpgradeContext context(db, &logger, params);
            QString message;
            context.open(message);
            for (const ReportIndex &ix : reportIndexes())
                context.useDynamic(QStringLiteral("DROP INDEX ") + ix.name, true, false);
            ensureReportIndexes(context);
            context.commit();
        }
        module = std::make_unique<TFormDatabase>();
        module->setServices(configuration.get(), ini.get(), &logger);
        ready = connectDatabaseFromIni();
    }

    TempDataFolder folder;
    QuietLogger logger;
    ReleasePtr<IConfiguration> configuration;
    ReleasePtr<IIniFile> ini;
    std::unique_ptr<TFormDatabase> module;
    bool ready = false;
};

Program &program()
{
    static Program p;
    return p;
}

template<class Writer, class... Extra>
void runWriter(benchmark::State &state, const char *tag, const QDate &from, const QDate &to,
               Extra... extra)
{
    Program &p = program();
    if (!p.ready) {
        state.SkipWithError("no database");
        return;
    }
    const double before = statusMegabytes("VmRSS:");
    qint64 bytes = 0;
    for (auto _ : state) {
        Writer writer(QDateTime(from, QTime(0, 0)), QDateTime(to, QTime(0, 0)), extra...,
                      &p.logger);
        writer.writeHeader(QStringLiteral("1471"));
        if (!writer.generateContent(issuer(0))) {
            state.SkipWithError(qPrintable(writer.failureText()));
            return;
        }
        const QString file = p.folder.filePath(QStringLiteral("jpk.xml"));
        writer.save(file);
        bytes = QFileInfo(file).size();
        // The file kept for comparing two builds' output, when a folder is named.
        const QString keep = qEnvironmentVariable("BENCH_JPK_KEEP");
        if (!keep.isEmpty()) {
            const QString copy = QDir(keep).filePath(QString::fromLatin1(tag)
                                                     + QStringLiteral(".xml"));
            QFile::remove(copy);
            QFile::copy(file, copy);
        }
    }
    state.counters["file_MB"] = double(bytes) / 1e6;
    state.counters["rss_before_MB"] = before;
    state.counters["peak_MB"] = statusMegabytes("VmHWM:");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::RegisterBenchmark("JPK_FA(4) month of one issuer", [](benchmark::State &state) {
        runWriter<JpkFa4>(state, "jpk_fa_month", kMonthStart, kMonthEnd);
    })->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("JPK_VAT(3) month of one issuer", [](benchmark::State &state) {
        runWriter<JpkVat>(state, "jpk_vat_month", kMonthStart, kMonthEnd, QStringLiteral("0"));
    })->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("JPK_FA(4) year of one issuer", [](benchmark::State &state) {
        runWriter<JpkFa4>(state, "jpk_fa_year", QDate(2025, 1, 1), QDate(2025, 12, 31));
    })->Unit(benchmark::kMillisecond)->Iterations(1);
    // The reads the writers make, on the same data, for comparison (plain and keyed texts).
    for (const Read &read : reads()) {
        const std::string name(read.name);
        if (name.find("writer") == std::string::npos)
            continue;
        benchmark::RegisterBenchmark((name + " / new texts").c_str(),
                                     [read](benchmark::State &state) {
                                         runPlainAndKeyed(state, read);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    }
    for (const char *name : {"V_REJESTR_FAKTUR_ALL_SUMAN writer", "V_ZESTAWIENIE_FAKTUR_ZAK writer"}) {
        const bool sales = QByteArray(name).startsWith("V_REJ");
        const Read read{name,
                        QStringLiteral("SELECT * FROM ")
                            + (sales ? QStringLiteral("V_REJESTR_FAKTUR_ALL_SUMAN")
                                     : QStringLiteral("V_ZESTAWIENIE_FAKTUR_ZAK"))
                            + QStringLiteral(" INV WHERE INV.DATA_SPRZEDAZY >= ? AND "
                                             "INV.DATA_SPRZEDAZY <= ? AND INV.ID_SPRZEDAWCY = ? "
                                             "ORDER BY INV.DATA_SPRZEDAZY, "
                                             "CHAR_LENGTH(INV.NR_FAKTURY), INV.NR_FAKTURY"),
                        {kMonthStart, kMonthEnd, issuer(0)}};
        benchmark::RegisterBenchmark((std::string(name) + " / new texts").c_str(),
                                     [read](benchmark::State &state) {
                                         runPlainAndKeyed(state, read);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
