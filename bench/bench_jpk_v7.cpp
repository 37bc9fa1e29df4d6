// JPK_V7M with its declaration of one issuer's month of 10,000 sales invoices and 2,000
// purchases over a generated database (make_sample_data's month of one issuer, beside three
// issuers' background of invoices), end to end without the dialog: header, subject, the
// declaration filled from the registers and written, the register streamed, the file saved.
// Beside it, in the same run: the two register reads the writer makes and the customer
// reads alone (read together as the writer reads them, and one record load each). The file's SHA-1
// is printed, so two builds that must write the same bytes can be compared (the clock is fixed).

#include "BenchSampleDatabase.h"
#include "SampleData.h"
#include "TempDataFolder.h"

#include <ConfigurationFactory.h>
#include <DeclarationClass.h>
#include <IniFile.h>
#include <JpkQuery.h>
#include <JpkVat2.h>
#include <Purchaser.h>
#include <PurchaserRecords.h>
#include <StartupError.h>
#include <TFormDatabase.h>
#include <Vendor.h>
#include <Weakmethods.h>
#include <TestPaths.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

SampleSize monthSize()
{
    SampleSize size;
    size.issuers = 3;
    size.customers = 5000;
    size.wares = 500;
    size.documents = 30000;
    size.itemsPerDocument = 3;
    size.monthSales = 10000;
    size.monthPurchases = 2000;
    return size;
}

const QDate kFrom = sampleMonthStart();
const QDate kTo = kFrom.addMonths(1).addDays(-1);

const QString kSales = QStringLiteral(
    "SELECT * FROM V_REJESTR_FAKTUR_ALL_SUMAN INV WHERE INV.DATA_SPRZEDAZY >= ? AND "
    "INV.DATA_SPRZEDAZY <= ? AND INV.ID_SPRZEDAWCY = ? ORDER BY INV.DATA_SPRZEDAZY, "
    "CHAR_LENGTH(INV.NR_FAKTURY), INV.NR_FAKTURY");
const QString kPurchases = QStringLiteral(
    "SELECT * FROM V_ZESTAWIENIE_FAKTUR_ZAK INV WHERE INV.DATA_SPRZEDAZY >= ? AND "
    "INV.DATA_SPRZEDAZY <= ? AND INV.ID_SPRZEDAWCY = ? ORDER BY INV.DATA_SPRZEDAZY, "
    "CHAR_LENGTH(INV.NR_FAKTURY), INV.NR_FAKTURY");

struct Environment
{
    Environment()
    {
        const QString programDir = QStringLiteral(GARVANTO_PROGRAM_DIR);
        configuration = createConfiguration(1, QStringLiteral("2026.08"),
                                            programDir + QStringLiteral("/garvanto"));
        setCurrentConfiguration(configuration.get());
        ini = createIniFile(configuration->getIniPath(), &logger);
        const QString sample = sampleDatabase(programDir, size);
        if (sample.isEmpty() || !placeSampleDatabase(configuration.get(), programDir, sample))
            return;
        module = std::make_unique<TFormDatabase>();
        module->setServices(configuration.get(), ini.get(), &logger);
        ready = connectDatabaseFromIni();
        if (!ready)
            std::fprintf(stderr, "connect failed, start-up level %d\n", startupErrorLevel());
        // The file's creation stamp comes from the clock: fixed, the bytes can be compared.
        setClockSource([] { return QDateTime(kTo.addDays(10), QTime(10, 0)); });
    }

    SampleSize size = monthSize();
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

const QVariantList &period()
{
    static const QVariantList values{kFrom, kTo, sampleIssuerId(0)};
    return values;
}

void BM_V7mWithDeclaration(benchmark::State &state)
{
    Environment &env = environment();
    if (!env.ready) {
        state.SkipWithError("no database");
        return;
    }
    Vendor vendor;
    if (!vendor.load(sampleIssuerId(0), false)) {
        state.SkipWithError("no issuer");
        return;
    }
    qint64 bytes = 0;
    int salesBox = 0;
    QByteArray digest;
    for (auto _ : state) {
        JpkVat2M26 writer(QDateTime(kFrom, QTime(0, 0)), QDateTime(kTo, QTime(23, 59, 59, 999)),
                          &env.logger, QStringLiteral("1"), true, true, true, false);
        writer.writeHeader(QStringLiteral("1471"));
        writer.writeSubject(vendor, QStringLiteral("biuro@warsztat.pl"));
        DeclarationClass declaration;
        if (!writer.fillDeclaration(sampleIssuerId(0), declaration)
            || !writer.writeDeclaration(declaration)
            || !writer.generateContent(sampleIssuerId(0))) {
            state.SkipWithError(qPrintable(writer.failureText()));
            return;
        }
        const QString file = env.folder.filePath(QStringLiteral("jpk_v7m.xml"));
        writer.save(file);
        bytes = QFileInfo(file).size();
        QFile written(file);
        if (written.open(QIODevice::ReadOnly))
            digest = QCryptographicHash::hash(written.readAll(), QCryptographicHash::Sha1).toHex();
        salesBox = declaration.getP19();
    }
    state.counters["file_MB"] = double(bytes) / 1e6;
    state.counters["P_19"] = salesBox;
    state.SetLabel("sha1 " + digest.toStdString());
}
BENCHMARK(BM_V7mWithDeclaration)->Unit(benchmark::kMillisecond)->Iterations(3);

void readAll(benchmark::State &state, const QString &sql, const char *column)
{
    if (!environment().ready) {
        state.SkipWithError("no database");
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        rows = 0;
        JpkQuery query(sql, period());
        while (query.next()) {
            benchmark::DoNotOptimize(query.getString(column));
            ++rows;
        }
    }
    state.counters["rows"] = rows;
}

void BM_SalesRegisterRead(benchmark::State &state)
{
    readAll(state, kSales, "NR_FAKTURY");
}
BENCHMARK(BM_SalesRegisterRead)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PurchaseRegisterRead(benchmark::State &state)
{
    readAll(state, kPurchases, "NR_FAKTURY");
}
BENCHMARK(BM_PurchaseRegisterRead)->Unit(benchmark::kMillisecond)->Iterations(3);

QStringList monthCustomers()
{
    QSet<QString> idents;
    for (const auto &[sql, column] : {std::pair{kSales, "IDENT_KONTRAHENTA_DANE"},
                                      std::pair{kPurchases, "ID_KONTRAHENTA_DANE"}}) {
        JpkQuery query(sql, period());
        while (query.next())
            idents.insert(query.getString(column));
    }
    return QStringList(idents.begin(), idents.end());
}

// The customer records of the month's sales and purchases read together, as the writer
// reads them.
void BM_CustomerReads(benchmark::State &state)
{
    if (!environment().ready) {
        state.SkipWithError("no database");
        return;
    }
    const QStringList idents = monthCustomers();
    for (auto _ : state) {
        QHash<QString, std::shared_ptr<Purchaser>> records;
        if (!loadPurchasers(idents, records))
            state.SkipWithError("not read");
        benchmark::DoNotOptimize(records);
    }
    state.counters["customers"] = idents.size();
}
BENCHMARK(BM_CustomerReads)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same records each loaded on its own, as the writer loaded them before.
void BM_CustomerReadsOneByOne(benchmark::State &state)
{
    if (!environment().ready) {
        state.SkipWithError("no database");
        return;
    }
    const QStringList idents = monthCustomers();
    for (auto _ : state) {
        for (const QString &ident : idents) {
            Purchaser customer;
            benchmark::DoNotOptimize(customer.load(ident, false));
        }
    }
    state.counters["customers"] = idents.size();
}
BENCHMARK(BM_CustomerReadsOneByOne)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
