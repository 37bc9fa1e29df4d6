// The document model over a generated database of full size: saving a new 20-line invoice
// (stock on) against the raw inserts and updates it consists of, measured in turns in the same
// run; loading it back; the number of a back-dated document; and the totals of a 200-line
// document after one line changes, in memory and over the issue tab's scratch table; loading a
// correction with its corrected document, and the walks along a legacy advance chain of 20
// invoices, each beside the raw keyed reads they consist of. Every figure is a median; the
// summary at the end lists them with the raw figures beside.

#include "BenchSampleDatabase.h"
#include "SampleData.h"
#include "TempDataFolder.h"

#include <AInvoiceDocument.h>
#include <Attachment.h>
#include <CorrectionDocument.h>
#include <ConfigurationFactory.h>
#include <DataAccess.h>
#include <DocumentItems.h>
#include <ILogging.h>
#include <IniFile.h>
#include <LegacyAdvanceInvoice.h>
#include <Numeration.h>
#include <StartupError.h>
#include <Statement.h>
#include <TFormDatabase.h>
#include <Transaction.h>
#include <Ware.h>
#include <TestPaths.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Shared by newInvoice, rawSave and the check in BM_LoadInvoice, so the model and the raw
// statements handle the same number of lines. prepareSampleForIssuing also receives it, because
// the wares of exactly these lines must keep stock.
constexpr int Lines = 20;

// An invoice that can be created directly in the benchmarks. It inherits the constructors and adds
// only a prepare that reports success with an empty message whatever its arguments are, so saving
// and loading run the inherited code.
class BenchInvoice : public AInvoiceDocument
{
public:
    using AInvoiceDocument::AInvoiceDocument;
    std::pair<bool, QString> prepare(int, int) override { return {true, QString()}; }
};

class BenchCorrection : public ASalesCorrectionDocument
{
public:
    using ASalesCorrectionDocument::ASalesCorrectionDocument;
    std::pair<bool, QString> prepare(int, int) override { return {true, QString()}; }
};

// Figures handed from the benchmarks to printSummary, keyed by name. A key written here must match
// the one looked up there letter for letter, otherwise the summary shows 0. Running a benchmark
// again overwrites its figure.
std::map<std::string, double> &medians()
{
    static std::map<std::string, double> figures;
    return figures;
}

using Clock = std::chrono::steady_clock;

// Holds the database and services for the whole run. The constructor returns early when a step
// fails and leaves ready false, so a benchmark that needs the database has to test ready before it
// touches module. Members are destroyed in reverse order: module goes before the ini,
// configuration and logger whose pointers it was given, and those go before the folder.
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
        if (!placeSampleDatabase(configuration.get(), programDir, sample))
            return;
        module = std::make_unique<TFormDatabase>();
        module->setServices(configuration.get(), ini.get(), &logger);
        ready = connectDatabaseFromIni();
        if (!ready) {
            std::fprintf(stderr, "connect failed, start-up level %d\n", startupErrorLevel());
            return;
        }
        // The first issuer numbers with a scheme of the generated numbers' form, and the
        // wares of the benchmark lines keep stock.
        prepareSampleForIssuing(module->connection(0), QStringLiteral("#N/#M/#YYYY/B"), Lines);
        // Makes a model save take the stock path as well, the counterpart of the stock updates in
        // rawSave. Without it the two timings would cover different work.
        Ware::setStockEnabled(true);
    }

    SampleSize size = fullSampleSize();
    TempDataFolder folder;
    QuietLogger logger;
    ReleasePtr<IConfiguration> configuration;
    ReleasePtr<IIniFile> ini;
    std::unique_ptr<TFormDatabase> module;
    bool ready = false;
};

// Built on the first call, so the cost of placing the sample and connecting falls in the set-up of
// the first benchmark that asks for it, before its timed loop. Later calls return the same object,
// even when connecting failed.
Environment &environment()
{
    static Environment env;
    return env;
}

// Builds an unsaved invoice in memory; the caller owns it and holds it with ReleaseDeleter. The
// ware, customer and vendor idents are those rawSave uses too, so both ways of saving address the
// same master rows.
BenchInvoice *newInvoice(const QString &number)
{
    DocumentItems *items = newDocumentItems();
    items->setDefaultVatRate(QStringLiteral("23"));
    for (int i = 0; i < Lines; ++i) {
        IItem *item = items->newItem();
        item->setIdent(sampleWareId(i));
        item->setName(QStringLiteral("Część zamienna %1").arg(i));
        item->setUnit(QStringLiteral("szt."));
        // Quantities run 1, 2, 3, 1 and so on, and rawSave takes the same amounts from stock. Over
        // 20 lines that makes 39 units per invoice.
        item->setQuantity(1 + i % 3);
        item->setNetUnitPrice(10.0 + i);
        item->setVatRate(i % 4 ? QStringLiteral("23") : QStringLiteral("8"));
        items->add(item);
    }
    // Numbering and the per-rate totals depend on the full list, so both follow the loop and come
    // before the invoice is made from the items.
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
    // Prepared once and executed 20 times with new values, as is the item insert below. Parameter
    // indexes start at 0. With the counter, header and delete, one call makes 43 executions.
    fb::Statement stock(db, tx,
                        QStringLiteral("UPDATE TOWARY SET MAGAZYN = MAGAZYN - ? WHERE IDENT = ?"));
    for (int i = 0; i < Lines; ++i) {
        stock.bind(0, double(1 + i % 3)).bind(1, sampleWareId(i));
        stock.execute();
    }
    fb::Statement counter(db, tx,
                          QStringLiteral("UPDATE NUMERACJE SET AKTUALNY_NUMER = AKTUALNY_NUMER + "
                                         "1 WHERE ID_NUMERACJI = ?"));
    // The same numbering row that BM_NumberForBackDatedDocument loads.
    counter.bind(0, QStringLiteral("bench"));
    counter.execute();
    fb::Statement header(
        db, tx,
        QStringLiteral("INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, NETTO, "
                       "WARTOSCVAT, BRUTTO, DATA_WYST, DATA_PL, DATA_SP, FORMA_PL, RODZAJ, "
                       "LICZOD, WALUTA, KURS, WPLACONO, POZOSTALO, ZAPLACONA) VALUES (?, ?, ?, ?, "
                       "?, ?, ?, ?, ?, ?, 0, 'netto', 'zł', 1, 0, 0, 0)"));
    const QDate today = QDate::currentDate();
    // The ten bound values fill the columns up to FORMA_PL; the remaining seven are literals in
    // the SQL. The amounts are fixed and are not sums of the lines, since only the cost of writing
    // the row is measured.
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
    // For a new number this finds nothing to delete. It stays because the save being compared
    // clears the old item rows before it writes the new ones.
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
        // JM is a literal between VAT and NETTO, so index 4 is the VAT rate and index 5 is already
        // NETTO. Anyone adding or removing a placeholder has to shift the indexes after it.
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
    // The commit falls inside the caller's timing, so the raw figure includes making the work
    // permanent.
    tx.commit();
}

// Times one model save and one raw save in each iteration and compares their medians. The invoice
// and the number text are prepared before the clock starts, so only the saving is counted.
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
            // Swaps which side goes first. With i = 0 the model saves in turn 0 and the raw
            // statements follow; with i = 1 the raw statements go first. Drift in the database or
            // the machine thus falls on both sides alike.
            if ((turn + i) % 2 == 0) {
                std::unique_ptr<BenchInvoice, ReleaseDeleter> invoice(
                    newInvoice(QStringLiteral("%1/12/2026/B").arg(i + 1)));
                const Clock::time_point start = Clock::now();
                // The save stands left of && so that it still runs after an earlier failure; the
                // other way round, later iterations would time nothing.
                allSaved = invoice->save(false) && allSaved;
                saveTimes.push_back(millisecondsSince(start));
            } else {
                // The R prefix keeps the raw documents' numbers apart from those of the model's
                // invoices, which share the same tables.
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
// The fixed count is also a contract: it leaves invoices 1/12/2026/B to 200/12/2026/B in the
// database for BM_LoadInvoice. Changing it means changing the 200 there.
BENCHMARK(BM_SaveNewInvoiceVsRaw)->Unit(benchmark::kMillisecond)->Iterations(200);

// Loads the invoices that BM_SaveNewInvoiceVsRaw stored, so that benchmark must run first in the
// same process. Registration order ensures this, but a filter that selects only this one leaves
// nothing to load and it reports an error.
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
        // Wraps within the saved numbers: i = 0 gives 1/12/2026/B, i = 199 gives 200/12/2026/B and
        // i = 200 would start again at 1.
        const bool loaded = invoice->load(QStringLiteral("%1/12/2026/B").arg(i % 200 + 1), false);
        times.push_back(millisecondsSince(start));
        // The line count is checked as well as the result, so a load that brought the header
        // without its items can't pass as a fast one.
        if (!loaded || invoice->getItems()->count() != Lines)
            state.SkipWithError("not loaded");
        ++i;
    }
    state.counters["load_ms"] = median(times);
    medians()["load"] = median(times);
}
BENCHMARK(BM_LoadInvoice)->Unit(benchmark::kMillisecond)->Iterations(200);

// Measures only numberForDate. The scheme is loaded and given its format once, before the loop, so
// neither step is in the figure.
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
                                      QStringLiteral("S0000"));
        times.push_back(millisecondsSince(start));
    }
    // Prints the number from the last iteration, so a reader can check by eye that the timed call
    // gave a sensible answer.
    std::fprintf(stderr, "back-dated number: %s\n", qPrintable(number));
    state.counters["number_ms"] = median(times);
    medians()["numberForDate"] = median(times);
}
BENCHMARK(BM_NumberForBackDatedDocument)->Unit(benchmark::kMillisecond)->Iterations(100);

// Fills either kind of item list through the common base, so the in-memory and scratch-table runs
// total identical data. For 200 lines the prices go from 1.01 to 202.00, and 67 lines have 8
// percent against 133 with 23.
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
        // After first(), a hundred calls of next() make index 100 current, the 101st line.
        // recalculateCurrent below works on that position, so the walk can't be moved after it.
        for (int k = 0; k < 100 && line; ++k)
            line = items.next();
        line->edit();
        // Gives 2 to 8 in turn, then 2 again, so the quantity differs from the previous
        // iteration's and each pass has a real change to work through. The line starts at 1, so
        // the first pass changes it too.
        line->setQuantity(2 + i % 7);
        items.recalculateCurrent();
        items.computeVatRates();
        // Uses the total so that the compiler can't discard the calculation that led to it.
        benchmark::DoNotOptimize(items.getGrossTotal(false));
        times.push_back(millisecondsSince(start));
        ++i;
    }
    state.counters["recompute_ms"] = median(times);
    medians()[figure] = median(times);
}

// Works without the database, so unlike the other benchmarks it doesn't test environment().ready.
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
    // Empties the list before filling, so that the totals cover just the 200 lines added here.
    items->clear();
    fillLines(*items, 200);
    recomputeAfterOneChange(state, *items, "recompute 200 in POZYCJE");
}
BENCHMARK(BM_Recompute200LinesInScratchTable)->Unit(benchmark::kMillisecond)->Iterations(50);

// Reads the rows of keyed SELECTs in one read-only transaction, as a load or a walk does.
void rawReads(fb::Attachment &db, const std::vector<std::pair<QString, QString>> &reads)
{
    fb::TransactionOptions options = fb::TransactionOptions::readCommitted(true);
    options.readOnly = true;
    fb::Transaction tx(db, options);
    tx.start();
    for (const auto &[sql, key] : reads) {
        fb::Statement select(db, tx, sql);
        select.bind(0, key);
        auto cursor = select.openCursor();
        while (cursor->fetch())
            for (int c = 0; c < cursor->columnCount(); ++c)
                benchmark::DoNotOptimize(cursor->value(c));
        cursor->close();
    }
    tx.commit();
}

constexpr int Corrections = 50;

QString correctionNumber(int i)
{
    return QStringLiteral("KB/%1").arg(i + 1);
}

// Corrections of sample invoices, each with one line less of the first item, saved through
// the model once per run.
bool makeCorrections()
{
    static bool made = false;
    if (made)
        return true;
    // Tells the correction class how to create the document it corrects. It has to be in place
    // before any correction is loaded; the benchmark then checks that getCorrectedDocument returns
    // one.
    ACorrectionDocument::setCorrectedDocumentMaker(
        [](int, const QString &) -> IMainDocument * { return new BenchInvoice(false, nullptr); });
    for (int i = 0; i < Corrections; ++i) {
        std::unique_ptr<BenchInvoice, ReleaseDeleter> invoice(new BenchInvoice(false, nullptr));
        // Picks invoices 37 apart, from index 1000 to 2813, so the corrections don't all refer to
        // neighbouring rows. BM_LoadCorrectionWithCorrectedDocument repeats this formula to find
        // the corrected number, so the two must change together.
        if (!invoice->load(sampleInvoiceNumber(1000 + i * 37), false))
            return false;
        DocumentItems *items = newDocumentItems();
        items->copyFrom(*invoice->getItems(), 0);
        items->getDocumentTypes().correctionKind = 1;
        if (IItem *first = items->first())
            first->setQuantity(first->getQuantity() + 1);
        items->renumber(true);
        items->computeVatRates();
        // The correction receives a plain pointer to the invoice. It is declared after the invoice
        // and is therefore destroyed before it at the end of each pass.
        std::unique_ptr<BenchCorrection, ReleaseDeleter> correction(
            new BenchCorrection(false, correctionNumber(i), items, invoice->getHeader(),
                                Signature(), invoice.get(), QStringLiteral("Zwrot"), QString()));
        items->release();
        if (!correction->save(false))
            return false;
    }
    made = true;
    return true;
}

void BM_LoadCorrectionWithCorrectedDocument(benchmark::State &state)
{
    Environment &env = environment();
    // The order matters: makeCorrections loads and saves through the connection, so it may run
    // only once ready is known to be true.
    if (!env.ready || !makeCorrections()) {
        state.SkipWithError("no database or no corrections");
        return;
    }
    fb::Attachment &db = env.module->connection(0);
    std::vector<double> ours;
    std::vector<double> raw;
    int i = 0;
    for (auto _ : state) {
        // With 200 iterations each of the 50 corrections is read four times.
        const QString number = correctionNumber(i % Corrections);
        const QString corrected = sampleInvoiceNumber(1000 + (i % Corrections) * 37);
        Clock::time_point start = Clock::now();
        // Creating the object is part of this timing, whereas BM_LoadInvoice creates its invoice
        // before starting the clock.
        std::unique_ptr<BenchCorrection, ReleaseDeleter> correction(
            new BenchCorrection(false, nullptr));
        const bool loaded = correction->load(number, false);
        ours.push_back(millisecondsSince(start));
        if (!loaded || !correction->getCorrectedDocument())
            state.SkipWithError("not loaded");
        start = Clock::now();
        // The four reads are the correction's header and lines and the corrected invoice's header
        // and lines, the rows a load with its corrected document has to bring.
        rawReads(db, {{QStringLiteral("SELECT * FROM FAKTURY_KORYG WHERE NR_F_KORYG = ?"), number},
                      {QStringLiteral("SELECT * FROM WYST_POZYCJE_KORYG WHERE NR_F_KORYG = ? "
                                      "ORDER BY LP"),
                       number},
                      {QStringLiteral("SELECT * FROM FAKTURY WHERE NR_FAKTURY = ?"), corrected},
                      {QStringLiteral("SELECT * FROM WYST_POZYCJE WHERE NR_FAKTURY = ? ORDER BY "
                                      "LP"),
                       corrected}});
        raw.push_back(millisecondsSince(start));
        ++i;
    }
    state.counters["load_ms"] = median(ours);
    state.counters["raw_ms"] = median(raw);
    medians()["correction load"] = median(ours);
    medians()["raw correction load"] = median(raw);
}
BENCHMARK(BM_LoadCorrectionWithCorrectedDocument)->Unit(benchmark::kMillisecond)->Iterations(200);

constexpr int ChainLength = 20;

QString chainNumber(int i)
{
    return QStringLiteral("CH/%1/2026").arg(i + 1);
}

// A legacy advance chain of 20 invoices beside the 100,000 sample invoices.
bool makeChain()
{
    static bool made = false;
    if (made)
        return true;
    fb::Attachment &db = environment().module->connection(0);
    fb::Transaction tx(db);
    tx.start();
    fb::Statement insert(db, tx,
                         QStringLiteral("INSERT INTO FAKTURY_ZAL (NR_FAKTURY, NR_POD, NR_GLOWNY, "
                                        "WPLACONO, NUMER_KSEF, KONCOWA, ID_SPRZEDAWCY, "
                                        "ID_KONTRAHENTA, DATA_WYST) VALUES (?, ?, ?, 100, ?, ?, "
                                        "'S0000', ?, '2026-03-01')"));
    for (int i = 0; i < ChainLength; ++i) {
        insert.bind(0, chainNumber(i));
        // The first invoice gets NULL as its predecessor, which marks the start of the chain; the
        // second gets CH/1/2026, the third CH/2/2026, and so on.
        insert.bind(1, i == 0 ? QVariant() : QVariant(chainNumber(i - 1)));
        insert.bind(2, chainNumber(0));
        insert.bind(3, QStringLiteral("KSEF-%1").arg(i + 1));
        insert.bind(4, i == ChainLength - 1 ? 1 : 0);
        insert.bind(5, sampleCustomerId(7));
        insert.execute();
    }
    // Rows have to be committed before the measurements, because rawReads opens a transaction of
    // its own and wouldn't see them otherwise.
    tx.commit();
    made = true;
    return true;
}

// Each walk runs from the last invoice of the chain to its first.
void BM_AdvanceChainWalks(benchmark::State &state)
{
    Environment &env = environment();
    if (!env.ready || !makeChain()) {
        state.SkipWithError("no database");
        return;
    }
    const QString last = chainNumber(ChainLength - 1);
    const QString previous = chainNumber(ChainLength - 2);
    std::map<std::string, std::vector<double>> times;
    // Runs one walk and files its time under the given name. The names become the counters and,
    // with "chain " in front, the keys printSummary looks up.
    const auto timed = [&](const std::string &name, auto walk) {
        const Clock::time_point start = Clock::now();
        walk();
        times[name].push_back(millisecondsSince(start));
    };
    fb::Attachment &db = env.module->connection(0);
    bool ok = true;
    for (auto _ : state) {
        timed("sumPaidInChain", [&] {
            // Once ok is false the walks are skipped by &&, so the later times mean nothing; the
            // error set after the loop marks the run as failed. The tolerance allows for
            // floating-point sums.
            ok = ok && std::abs(InvoiceAdvanceLegacy::sumPaidInChain(last) - 2000) < 1e-6;
        });
        timed("firstNumberOfChain", [&] {
            ok = ok && InvoiceAdvanceLegacy::firstNumberOfChain(last, previous) == chainNumber(0);
        });
        timed("previousNumbersText",
              [&] { ok = ok && !InvoiceAdvanceLegacy::previousNumbersText(last).isEmpty(); });
        timed("previousNumbers", [&] {
            // Expects 19, since the invoice the walk starts from is not among its own
            // predecessors. The KSeF numbers below are counted the same way.
            ok = ok && InvoiceAdvanceLegacy::previousNumbers(last).size() == ChainLength - 1;
        });
        timed("previousKsefNumbers", [&] {
            ok = ok && InvoiceAdvanceLegacy::previousKsefNumbers(last).size() == ChainLength - 1;
        });
        timed("raw", [&] {
            std::vector<std::pair<QString, QString>> reads;
            // The keys are known in advance, so this reads the 20 rows from last to first without
            // following NR_POD. It is the bare cost of the reads, against which the walks are set.
            for (int i = ChainLength - 1; i >= 0; --i)
                reads.emplace_back(QStringLiteral("SELECT NR_FAKTURY, NR_POD, WPLACONO, "
                                                  "NUMER_KSEF FROM FAKTURY_ZAL WHERE NR_FAKTURY "
                                                  "= ?"),
                                   chainNumber(i));
            rawReads(db, reads);
        });
    }
    if (!ok)
        state.SkipWithError("a walk gave a wrong answer");
    for (const auto &[name, values] : times) {
        state.counters[name + "_ms"] = median(values);
        medians()["chain " + name] = median(values);
    }
}
BENCHMARK(BM_AdvanceChainWalks)->Unit(benchmark::kMillisecond)->Iterations(100);

void printSummary()
{
    const auto &m = medians();
    auto value = [&](const char *name) {
        const auto it = m.find(name);
        // A benchmark left out by a filter or skipped before storing its median shows as 0 here,
        // and the ratios below test the raw figure first to avoid dividing by zero.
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
    std::printf("%-40s median %9.3f ms   raw %9.3f ms   ratio %5.2f\n",
                "load a correction with its corrected one", value("correction load"),
                value("raw correction load"),
                value("raw correction load") > 0
                    ? value("correction load") / value("raw correction load")
                    : 0.0);
    // These names must equal those passed to timed. All five walks are set beside the same raw
    // figure, that of reading the whole chain once by key.
    for (const char *walk : {"sumPaidInChain", "firstNumberOfChain", "previousNumbersText",
                             "previousNumbers", "previousKsefNumbers"})
        std::printf("%-40s median %9.3f ms   raw %9.3f ms (20 keyed reads)\n",
                    (std::string("20-invoice chain: ") + walk).c_str(),
                    value((std::string("chain ") + walk).c_str()), value("chain raw"));
}

} // namespace

int main(int argc, char **argv)
{
    // The application object exists before any benchmark runs, because the environment and its
    // database connection are first created inside them.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Must follow the run, since the benchmarks fill medians() only as they finish.
    printSummary();
    benchmark::Shutdown();
    return 0;
}
