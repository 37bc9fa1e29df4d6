// The document model over a generated database of full size: saving a new 20-line invoice
// (stock on) against the raw inserts and updates it consists of, measured in turns in the same
// run; loading it back; the number of a back-dated document; and the totals of a 200-line
// document after one line changes, in memory and over the issue tab's scratch table. Every
// figure is a median; the summary at the end lists them with the raw figure beside the save.

#include "BenchSampleDatabase.h"
#include "SampleData.h"
#include "TempDataFolder.h"

#include <AInvoiceDocument.h>
#include <Attachment.h>
#include <ConfigurationFactory.h>
#include <DataAccess.h>
#include <DocumentItems.h>
#include <ILogging.h>
#include <IniFile.h>
#include <Numeration.h>
#include <StartupError.h>
#include <Statement.h>
#include <TFormDatabase.h>
#include <Transaction.h>
#include <Ware.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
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

SampleSize fullSize()
{
    SampleSize size;
    size.issuers = 3;
    size.customers = 10000;
    size.wares = 5000;
    size.documents = 100000;
    size.itemsPerDocument = 3;
    return size;
}

constexpr int Lines = 20;

class BenchInvoice : public AInvoiceDocument
{
public:
    using AInvoiceDocument::AInvoiceDocument;
    std::pair<bool, QString> prepare(int, int) override { return {true, QString()}; }
};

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
        if (!ready) {
            std::fprintf(stderr, "connect failed, start-up level %d\n", startupErrorLevel());
            return;
        }
        // The first issuer numbers with a scheme of the generated numbers' form, and the
        // wares of the benchmark lines keep stock.
        fb::Attachment &db = module->connection(0);
        fb::Transaction tx(db);
        tx.start();
        db.executeImmediate(
            tx, QStringLiteral("INSERT INTO NUMERACJE (ID_NUMERACJI, FORMAT, AKTUALNY_NUMER, "
                               "NOWY_MIESIAC, WSP_UNIJNE_PODST) VALUES ('bench', "
                               "'#N/#M/#YYYY/B', 1, 1, 0)"));
        db.executeImmediate(tx, QStringLiteral("UPDATE SPRZEDAWCY SET ID_NUMERACJI = 'bench' "
                                               "WHERE IDENT = 'S0000'"));
        fb::Statement tracked(db, tx,
                              QStringLiteral("UPDATE TOWARY SET MINIMUM = 0, MAGAZYN = 1000000 "
                                             "WHERE IDENT = ?"));
        for (int i = 0; i < Lines; ++i) {
            tracked.bind(0, sampleWareId(i));
            tracked.execute();
        }
        tx.commit();
        Ware::setStockEnabled(true);
    }

    SampleSize size = fullSize();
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

BenchInvoice *newInvoice(const QString &number)
{
    DocumentItems *items = newDocumentItems();
    items->setDefaultVatRate(QStringLiteral("23"));
    for (int i = 0; i < Lines; ++i) {
        IItem *item = items->newItem();
        item->setIdent(sampleWareId(i));
        item->setName(QStringLiteral("Część zamienna %1").arg(i));
        item->setUnit(QStringLiteral("szt."));
        item->setQuantity(1 + i % 3);
        item->setNetUnitPrice(10.0 + i);
        item->setVatRate(i % 4 ? QStringLiteral("23") : QStringLiteral("8"));
        items->add(item);
    }
    items->renumber(true);
    items->computeVatRates();
    auto *invoice = new BenchInvoice(false, items);
    invoice->setNumber(number);
    invoice->setVendorIdent(QStringLiteral("S0000"));
    invoice->setPurchaserIdent(sampleCustomerId(42));
    invoice->getHeader().setPaymentForm(QStringLiteral("przelewem"));
    return invoice;
}

// What the save consists of, as raw prepared statements in one transaction: the stock of each
// line, the counter, the header row, the old item rows and the new ones.
void rawSave(fb::Attachment &db, const QString &number)
{
    fb::Transaction tx(db, fb::TransactionOptions::readCommitted(false));
    tx.start();
    fb::Statement stock(db, tx,
                        QStringLiteral("UPDATE TOWARY SET MAGAZYN = MAGAZYN - ? WHERE IDENT = ?"));
    for (int i = 0; i < Lines; ++i) {
        stock.bind(0, double(1 + i % 3)).bind(1, sampleWareId(i));
        stock.execute();
    }
    fb::Statement counter(db, tx,
                          QStringLiteral("UPDATE NUMERACJE SET AKTUALNY_NUMER = AKTUALNY_NUMER + "
                                         "1 WHERE ID_NUMERACJI = ?"));
    counter.bind(0, QStringLiteral("bench"));
    counter.execute();
    fb::Statement header(
        db, tx,
        QStringLiteral("INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, NETTO, "
                       "WARTOSCVAT, BRUTTO, DATA_WYST, DATA_PL, DATA_SP, FORMA_PL, RODZAJ, "
                       "LICZOD, WALUTA, KURS, WPLACONO, POZOSTALO, ZAPLACONA) VALUES (?, ?, ?, ?, "
                       "?, ?, ?, ?, ?, ?, 0, 'netto', 'zł', 1, 0, 0, 0)"));
    const QDate today = QDate::currentDate();
    header.bind(0, number)
        .bind(1, QStringLiteral("S0000"))
        .bind(2, sampleCustomerId(42))
        .bind(3, 100.0)
        .bind(4, 23.0)
        .bind(5, 123.0)
        .bind(6, today)
        .bind(7, today)
        .bind(8, today)
        .bind(9, QStringLiteral("przelewem"));
    header.execute();
    fb::Statement remove(db, tx, QStringLiteral("DELETE FROM WYST_POZYCJE WHERE NR_FAKTURY = ?"));
    remove.bind(0, number);
    remove.execute();
    fb::Statement item(
        db, tx,
        QStringLiteral("INSERT INTO WYST_POZYCJE (NR_FAKTURY, LP, NAZWA, ILOSC, VAT, "
                       "JM, NETTO, NETTO_JEDN, KWOTAVAT, BRUTTO, BRUTTO_JEDN, OPIS, "
                       "CODE, PKWIU, KLASA, RABATPR, WYDANO) VALUES (?, ?, ?, ?, ?, "
                       "'szt.', ?, ?, ?, ?, ?, '', '', '', '', 0, 0)"));
    for (int i = 0; i < Lines; ++i) {
        item.bind(0, number)
            .bind(1, i + 1)
            .bind(2, QStringLiteral("Część zamienna %1").arg(i))
            .bind(3, double(1 + i % 3))
            .bind(4, QStringLiteral("23"))
            .bind(5, 10.0)
            .bind(6, 10.0)
            .bind(7, 2.3)
            .bind(8, 12.3)
            .bind(9, 12.3);
        item.execute();
    }
    tx.commit();
}

void BM_SaveNewInvoiceVsRaw(benchmark::State &state)
{
    Environment &env = environment();
    if (!env.ready) {
        state.SkipWithError("no database");
        return;
    }
    std::vector<double> saveTimes;
    std::vector<double> rawTimes;
    int i = 0;
    bool allSaved = true;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn + i) % 2 == 0) {
                std::unique_ptr<BenchInvoice, ReleaseDeleter> invoice(
                    newInvoice(QStringLiteral("%1/12/2026/B").arg(i + 1)));
                const Clock::time_point start = Clock::now();
                allSaved = invoice->save(false) && allSaved;
                saveTimes.push_back(millisecondsSince(start));
            } else {
                const QString number = QStringLiteral("R%1/12/2026").arg(i + 1);
                const Clock::time_point start = Clock::now();
                rawSave(env.module->connection(0), number);
                rawTimes.push_back(millisecondsSince(start));
            }
        }
        ++i;
    }
    if (!allSaved)
        state.SkipWithError("a save failed");
    state.counters["save_ms"] = median(saveTimes);
    state.counters["raw_ms"] = median(rawTimes);
    medians()["save"] = median(saveTimes);
    medians()["raw save"] = median(rawTimes);
}
BENCHMARK(BM_SaveNewInvoiceVsRaw)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_LoadInvoice(benchmark::State &state)
{
    Environment &env = environment();
    if (!env.ready) {
        state.SkipWithError("no database");
        return;
    }
    std::vector<double> times;
    int i = 0;
    for (auto _ : state) {
        std::unique_ptr<BenchInvoice, ReleaseDeleter> invoice(new BenchInvoice(false, nullptr));
        const Clock::time_point start = Clock::now();
        const bool loaded = invoice->load(QStringLiteral("%1/12/2026/B").arg(i % 200 + 1), false);
        times.push_back(millisecondsSince(start));
        if (!loaded || invoice->getItems()->count() != Lines)
            state.SkipWithError("not loaded");
        ++i;
    }
    state.counters["load_ms"] = median(times);
    medians()["load"] = median(times);
}
BENCHMARK(BM_LoadInvoice)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_NumberForBackDatedDocument(benchmark::State &state)
{
    Environment &env = environment();
    if (!env.ready) {
        state.SkipWithError("no database");
        return;
    }
    Numeration scheme;
    scheme.load(QStringLiteral("bench"));
    scheme.setFormat(QStringLiteral("#N/#M/#YYYY"));
    std::vector<double> times;
    QString number;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        number = scheme.numberForDate(DocumentTypes(0), QDate(2025, 6, 30), QString(),
                                      QStringLiteral("S0000"), true);
        times.push_back(millisecondsSince(start));
    }
    std::fprintf(stderr, "back-dated number: %s\n", qPrintable(number));
    state.counters["number_ms"] = median(times);
    medians()["numberForDate"] = median(times);
}
BENCHMARK(BM_NumberForBackDatedDocument)->Unit(benchmark::kMillisecond)->Iterations(100);

void fillLines(ADocumentItems &items, int count)
{
    for (int i = 0; i < count; ++i) {
        IItem *item = items.newItem();
        item->setName(QStringLiteral("Pozycja %1").arg(i));
        item->setQuantity(1 + i % 5);
        item->setNetUnitPrice(1.01 * (i + 1));
        item->setVatRate(i % 3 ? QStringLiteral("23") : QStringLiteral("8"));
        items.add(item);
    }
    items.renumber(true);
    items.computeVatRates();
}

// One line's quantity changes; the line is recalculated and the per-rate totals rebuilt.
void recomputeAfterOneChange(benchmark::State &state, ADocumentItems &items, const char *figure)
{
    std::vector<double> times;
    int i = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        IItem *line = items.first();
        for (int k = 0; k < 100 && line; ++k)
            line = items.next();
        line->edit();
        line->setQuantity(2 + i % 7);
        items.recalculateCurrent();
        items.computeVatRates();
        benchmark::DoNotOptimize(items.getGrossTotal(false));
        times.push_back(millisecondsSince(start));
        ++i;
    }
    state.counters["recompute_ms"] = median(times);
    medians()[figure] = median(times);
}

void BM_Recompute200LinesInMemory(benchmark::State &state)
{
    std::unique_ptr<DocumentItems, ReleaseDeleter> items(newDocumentItems());
    fillLines(*items, 200);
    recomputeAfterOneChange(state, *items, "recompute 200 in memory");
}
BENCHMARK(BM_Recompute200LinesInMemory)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_Recompute200LinesInScratchTable(benchmark::State &state)
{
    Environment &env = environment();
    if (!env.ready) {
        state.SkipWithError("no database");
        return;
    }
    std::unique_ptr<DocumentItemsDB, ReleaseDeleter> items(
        newDocumentItemsDB(62, nullptr, nullptr));
    items->clear();
    fillLines(*items, 200);
    recomputeAfterOneChange(state, *items, "recompute 200 in POZYCJE");
}
BENCHMARK(BM_Recompute200LinesInScratchTable)->Unit(benchmark::kMillisecond)->Iterations(50);

void printSummary()
{
    const auto &m = medians();
    auto value = [&](const char *name) {
        const auto it = m.find(name);
        return it == m.end() ? 0.0 : it->second;
    };
    std::printf("\nSummary (medians of this run)\n");
    std::printf("%-40s median %9.3f ms   raw %9.3f ms   ratio %5.2f\n",
                "save new 20-line invoice, stock on", value("save"), value("raw save"),
                value("raw save") > 0 ? value("save") / value("raw save") : 0.0);
    std::printf("%-40s median %9.3f ms\n", "load it back", value("load"));
    std::printf("%-40s median %9.3f ms\n", "numberForDate, back-dated", value("numberForDate"));
    std::printf("%-40s median %9.3f ms\n", "totals of 200 lines after one change",
                value("recompute 200 in memory"));
    std::printf("%-40s median %9.3f ms\n", "the same over the scratch table POZYCJE",
                value("recompute 200 in POZYCJE"));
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
