// The accounting printouts and the ledger over the 100,000-invoice sample, with 10,000 ledger
// entries and 300 purchase invoices of one issuer's month added: the ledger tab's list of one
// issuer and month, the sales register, the purchase register and the month's ledger written
// to PDF, a year's chart of monthly sales, and a ledger entry's save. Each beside the raw read
// (or the raw statements) of the same rows in the same run, so the layout's and the record's
// own share shows. Medians are printed at the end with the machine's load.

#include "BenchSampleDatabase.h"
#include "TempDataFolder.h"

#include <Attachment.h>
#include <ConfigurationFactory.h>
#include <DataAccess.h>
#include <Dataset.h>
#include <FakturyPrintSettings.h>
#include <FilterData.h>
#include <FilterPreferences.h>
#include <IniFile.h>
#include <InvoiceCharts.h>
#include <Ledger.h>
#include <LedgerRecord.h>
#include <MessageBox.h>
#include <Registry.h>
#include <ReportComponent.h>
#include <StartupError.h>
#include <Statement.h>
#include <TFormDatabase.h>
#include <TFormReports.h>
#include <TableIndex.h>
#include <Transaction.h>
#include <Weakmethods.h>
#include <TestPaths.h>

#include <QApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// The issuer whose numbering scheme prepareSampleForIssuing sets to "bench"; the raw save below
// locks and counts that scheme, so the three have to agree.
const QString kIssuer = QStringLiteral("S0000");
const QDate kMonthStart(2025, 3, 1);
const QDate kMonthEnd(2025, 3, 31);

// Milliseconds per figure name, kept across all iterations so that main can take medians after the
// run. The map sorts by name, which sets the order of the printout.
std::map<std::string, std::vector<double>> &timings()
{
    static std::map<std::string, std::vector<double>> figures;
    return figures;
}

// The connected program that the benchmarks here share, set up in one constructor. ready turns
// true only as its last step, so an early return leaves it false and NEED_SAMPLE skips the
// benchmark. The order is fixed: the sample is placed before connecting, and rows are added before
// anything is measured.
struct Environment
{
    Environment()
    {
        const QString programDir = QStringLiteral(GARVANTO_PROGRAM_DIR);
        configuration = createConfiguration(1, QStringLiteral("2026.08"),
                                            programDir + QStringLiteral("/garvanto"));
        ini = createIniFile(configuration->getIniPath(), &logger);
        // The items per document stay at the default of SampleSize, so this shares the cached file
        // of fullSampleSize() only while that default is 3.
        SampleSize size;
        size.issuers = 3;
        size.customers = 10000;
        size.wares = 5000;
        size.documents = 100000;
        const QString sample = sampleDatabase(programDir, size);
        if (sample.isEmpty() || !placeSampleDatabase(configuration.get(), programDir, sample))
            return;
        module = std::make_unique<TFormDatabase>();
        module->setServices(configuration.get(), ini.get(), &logger);
        if (!connectDatabaseFromIni()) {
            std::fprintf(stderr, "connect failed, start-up level %d\n", startupErrorLevel());
            return;
        }
        prepareSampleForIssuing(module->connection(0), QStringLiteral("#N/#MM/#YYYY"), 0);
        fill();
        form.init(&settings, configuration.get(), nullptr);
        // The chart's pages are looked at, not shown.
        form.setPreviewHandler(
            [this](ReportComponent &component) { chartPages = component.prepared.pageCount(); });
        // The preferences are built over this very filter: BM_YearChart sets period and issuer on
        // the filter and passes only the preferences to the chart.
        filter = createFilterData(ini.get());
        preferences = createFilterPreferences(
            filter.get(), alFaktury, QStringLiteral("FKT.*"), QStringLiteral("FAKTURY"),
            QStringLiteral("NR_FAKTURY"), QStringLiteral("WYST_POZYCJE"));
        ready = true;
    }

    // 10,000 ledger entries over the sample's 30 months for the three issuers, 300 purchase
    // invoices of the first issuer in the measured month.
    void fill()
    {
        fb::Attachment &db = module->connection(0);
        fb::Transaction tx(db);
        tx.start();
        {
            // Whichever customer comes first will do, as there is no order; the trimmed identifier
            // goes into the rows added here and into the entries saved by the benchmarks later.
            fb::Statement first(db, tx, QStringLiteral("SELECT FIRST 1 IDENT FROM KONTRAHENCI"));
            auto cursor = first.openCursor();
            cursor->fetch();
            customer = cursor->value(0).toString().trimmed();
            cursor->close();
        }
        // The sales register is dated by the sale date, which the generated invoices lack.
        db.executeImmediate(tx, QStringLiteral("UPDATE FAKTURY SET DATA_SP = DATA_WYST WHERE "
                                               "DATA_SP IS NULL"));
        // The index i % 7 runs through these; as 3 and 7 share no factor, each of the three
        // issuers gets entries with every one of the seven values.
        const char *const columns[] = {"07", "08", "10", "11", "12", "13", "14"};
        fb::Statement entry(db, tx,
                            QStringLiteral("INSERT INTO KSIEGA (NR_KSIEGA, ID_SPRZEDAWCY, "
                                           "ID_KONTRAHENTA, NR_DOKUMENTU, KWOTA, DATA_WYST, "
                                           "ZDARZENIE, KOL) VALUES (?, ?, ?, ?, ?, ?, "
                                           "'Zakup materiałów', ?)"));
        const QDate start(2024, 1, 1);
        // Entry i goes to issuer i % 3 on day i % 900. As 900 is divisible by 3, an issuer gets
        // only every third day: S0000 has offsets 0, 3, 6 and so on. March 2025 covers offsets 425
        // to 455, of which 426 to 453 in steps of 3 are ten days, each hit 11 times, so this loop
        // gives the measured month 110 entries. Changing either divisor changes the row counts of
        // the ledger benchmarks.
        for (int i = 0; i < 10000; ++i) {
            entry.bind(0, QStringLiteral("%1/PK").arg(i + 1))
                .bind(1, QStringLiteral("S%1").arg(i % 3, 4, 10, QLatin1Char('0')))
                .bind(2, customer)
                .bind(3, QStringLiteral("D %1").arg(i + 1))
                .bind(4, 10.005 + (i % 997) * 3.333)
                .bind(5, start.addDays(i % 900))
                .bind(6, QString::fromLatin1(columns[i % 7]));
            entry.execute();
        }
        fb::Statement purchase(db, tx,
                               QStringLiteral("INSERT INTO ZAKUPOWE (NR_FAKTURY, ID_SPRZEDAWCY, "
                                              "ID_KONTRAHENTA, ID_KONTRAHENTA2, DATA_WYST, "
                                              "DATA_SP, ZAMOWIENIE, NETTO, WARTOSCVAT, BRUTTO, "
                                              "LICZOD, KURS, RODZAJ, ZDARZENIE, KOL) VALUES (?, "
                                              "?, ?, '', ?, ?, '', ?, ?, ?, 'netto', 1, 11, "
                                              "'Zakup', '10')"));
        fb::Statement item(db, tx,
                           QStringLiteral("INSERT INTO POZYCJE_ZAK (NR_FAKTURY, LP, VAT, NETTO, "
                                          "KWOTAVAT, BRUTTO, CODE) VALUES (?, 1, '23', ?, ?, ?, "
                                          "'')"));
        for (int i = 0; i < 300; ++i) {
            const QString number = QStringLiteral("FZ %1/03/2025").arg(i + 1);
            const double net = 50.125 + i * 7.3;
            // Tax of 23 percent rounded to two decimals: 50.125 * 23 is 1152.875, rounded 1153, so
            // 11.53. The net keeps its third decimal, which makes the gross 61.655.
            const double vat = std::round(net * 23) / 100;
            // 300 invoices over 31 days give the days 1 to 21 ten each and the rest nine.
            const QDate day = kMonthStart.addDays(i % 31);
            purchase.bind(0, number)
                .bind(1, kIssuer)
                .bind(2, customer)
                .bind(3, day)
                .bind(4, day)
                .bind(5, net)
                .bind(6, vat)
                .bind(7, net + vat);
            purchase.execute();
            item.bind(0, number).bind(1, net).bind(2, vat).bind(3, net + vat);
            item.execute();
        }
        tx.commit();
    }

    // Members are destroyed from the bottom up, so their order matters: form goes before the
    // settings it was given, module before ini, configuration and logger, and the data folder
    // last.
    TempDataFolder folder;
    QuietLogger logger;
    ReleasePtr<IConfiguration> configuration;
    ReleasePtr<IIniFile> ini;
    std::unique_ptr<TFormDatabase> module;
    FakturyPrintSettings settings{nullptr};
    TFormReports form;
    ReleasePtr<FilterDataI> filter;
    ReleasePtr<IFilterPreferences> preferences;
    QString customer;
    int chartPages = 0;
    // Number of the last entry saved, shared by both save benchmarks and never reset, so no entry
    // number comes up twice.
    int next = 0;
    bool ready = false;
};

// Held here and not as a static inside environment(), so that main can destroy it while the
// QApplication still exists.
std::unique_ptr<Environment> environmentHolder;

Environment &environment()
{
    // The first benchmark to run builds the sample here, ahead of its timed loop. After a failed
    // set-up the object stays with ready false, so it is not tried again.
    if (!environmentHolder)
        environmentHolder = std::make_unique<Environment>();
    return *environmentHolder;
}

// Call it right after the measured work, once per iteration: the clock is read on entry. The
// benchmark library wants seconds for manual time, while the list for the medians keeps
// milliseconds, so 250 ms is passed on as 0.25.
void record(benchmark::State &state, const char *name, Clock::time_point start)
{
    const double ms = millisecondsSince(start);
    timings()[name].push_back(ms);
    state.SetIterationTime(ms / 1000.0);
}

// Reads every row of the statement with its values, as a printout's data does; the row count.
int rawRead(const QString &sql, const QVariantList &values)
{
    fb::Attachment &db = environment().module->connection(0);
    fb::TransactionOptions options = fb::TransactionOptions::readCommitted(true);
    options.readOnly = true;
    fb::Transaction tx(db, options);
    tx.start();
    fb::Statement select(db, tx, sql);
    for (int i = 0; i < values.size(); ++i)
        select.bind(i, values.at(i));
    auto cursor = select.openCursor();
    int rows = 0;
    while (cursor->fetch()) {
        // Fetching alone would leave out the cost of converting the columns, so each value is
        // asked for and dropped.
        for (int c = 0; c < cursor->columnCount(); ++c)
            (void)cursor->value(c);
        ++rows;
    }
    cursor->close();
    tx.commit();
    return rows;
}

// A macro because it has to return from the benchmark itself; it expects a variable named state
// there. Use it before the loop.
#define NEED_SAMPLE(env)                                                                           \
    if (!(env).ready) {                                                                            \
        state.SkipWithError("no sample");                                                          \
        return;                                                                                    \
    }

void BM_LedgerList(benchmark::State &state)
{
    Environment &env = environment();
    NEED_SAMPLE(env)
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!LedgerRecord::queryPeriod(kMonthStart, kMonthEnd, kIssuer))
            state.SkipWithError("list not opened");
        // The grid reads the whole month: its last row is selected.
        DataAccessI::Ptr list
            = DataAccessI::openQueryAccess(TableIndexes::Ksiega, QString(), false);
        int rows = 0;
        for (list->first(); !list->eof(); list->next())
            ++rows;
        record(state, "ledger_list", start);
        state.counters["rows"] = rows;
    }
}
BENCHMARK(BM_LedgerList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_LedgerListRaw(benchmark::State &state)
{
    Environment &env = environment();
    NEED_SAMPLE(env)
    for (auto _ : state) {
        const auto start = Clock::now();
        // Sorting by length before text puts 9/PK ahead of 10/PK, which plain text order would
        // reverse.
        const int rows = rawRead(
            QStringLiteral("SELECT * FROM V_PKPIR WHERE DATA_WYSTAWIENIA >= ? AND "
                           "DATA_WYSTAWIENIA <= ? AND IDENT_SPRZEDAWCY = ? ORDER BY "
                           "DATA_WYSTAWIENIA, char_length(trim(NR_KSIEGA)), trim(NR_KSIEGA), "
                           "char_length(trim(NR_FAKTURY)), trim(NR_FAKTURY)"),
            {kMonthStart, kMonthEnd, kIssuer});
        record(state, "ledger_list_raw", start);
        state.counters["rows"] = rows;
    }
}
BENCHMARK(BM_LedgerListRaw)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The report is built by the caller, so the time covers prepare alone, with the PDF written. The
// file is removed after the clock has stopped, which keeps the deletion out of the figure and the
// folder from filling up.
void printOnce(benchmark::State &state, const char *name, IBasicReport &report)
{
    const auto start = Clock::now();
    const auto [ok, file] = report.prepare(omPdfIntoDataFolder, pkSingle);
    if (!ok)
        state.SkipWithError("PDF not written");
    record(state, name, start);
    QFile::remove(file);
}

void BM_SalesRegisterPdf(benchmark::State &state)
{
    Environment &env = environment();
    NEED_SAMPLE(env)
    for (auto _ : state) {
        // The first argument picks the register, 0 for sales and 1 for purchases. Both print
        // through the rtFrxRegistry template, so its page count belongs to whichever ran last and
        // is read right after.
        Registry registry(0, kMonthStart, kMonthEnd, kIssuer, QString());
        printOnce(state, "pdf_sales_register", registry);
        state.counters["pages"] = env.form.getTemplate(rtFrxRegistry)->prepared.pageCount();
    }
}
BENCHMARK(BM_SalesRegisterPdf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Starts with ".*" and ends with "FROM " because the view's name is put on both sides: SELECT
// view.*, the customer's columns FROM view. Both raw register reads use it.
const QString kRegisterJoin = QStringLiteral(
    ".*, KONTRAHENCI.FIRMA, KONTRAHENCI.NAME, KONTRAHENCI.NAZWISKO, KONTRAHENCI.ULICA, "
    "KONTRAHENCI.NR_DOMU, KONTRAHENCI.NR_LOKALU, KONTRAHENCI.KOD, KONTRAHENCI.MIEJSCOWOSC, "
    "KONTRAHENCI.NIP FROM ");

void BM_SalesRegisterRaw(benchmark::State &state)
{
    Environment &env = environment();
    NEED_SAMPLE(env)
    const QString view = QStringLiteral("V_REJESTR_FAKTUR_ALL_SUMAN");
    for (auto _ : state) {
        const auto start = Clock::now();
        // The sales are picked by sale date. A NULL date meets neither comparison, so without the
        // update in fill() the generated invoices would drop out. The left join keeps invoices
        // whose customer is not found.
        const int rows = rawRead(
            QStringLiteral("SELECT ") + view + kRegisterJoin + view
                + QStringLiteral(" LEFT JOIN KONTRAHENCI ON ") + view
                + QStringLiteral(".IDENT_KONTRAHENTA_DANE = KONTRAHENCI.IDENT WHERE "
                                 "ID_SPRZEDAWCY = ? AND DATA_SPRZEDAZY >= ? AND DATA_SPRZEDAZY "
                                 "<= ? ORDER BY DATA_WYST, char_length(trim(NR_FAKTURY)), "
                                 "NR_FAKTURY"),
            {kIssuer, kMonthStart, kMonthEnd});
        record(state, "sales_register_raw", start);
        state.counters["rows"] = rows;
    }
}
BENCHMARK(BM_SalesRegisterRaw)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PurchaseRegisterPdf(benchmark::State &state)
{
    Environment &env = environment();
    NEED_SAMPLE(env)
    for (auto _ : state) {
        Registry registry(1, kMonthStart, kMonthEnd, kIssuer, QString());
        printOnce(state, "pdf_purchase_register", registry);
        state.counters["pages"] = env.form.getTemplate(rtFrxRegistry)->prepared.pageCount();
    }
}
BENCHMARK(BM_PurchaseRegisterPdf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PurchaseRegisterRaw(benchmark::State &state)
{
    Environment &env = environment();
    NEED_SAMPLE(env)
    const QString view = QStringLiteral("V_REJESTR_FAKTUR_ZAK_ALL");
    for (auto _ : state) {
        const auto start = Clock::now();
        const int rows = rawRead(
            QStringLiteral("SELECT ") + view + kRegisterJoin + view
                + QStringLiteral(" LEFT JOIN KONTRAHENCI ON ") + view
                + QStringLiteral(".IDENT_KONTRAHENTA_DANE = KONTRAHENCI.IDENT WHERE "
                                 "ID_SPRZEDAWCY = ? AND DATA_WYST >= ? AND DATA_WYST <= ? ORDER "
                                 "BY DATA_WYST, char_length(trim(NR_FAKTURY)), NR_FAKTURY"),
            {kIssuer, kMonthStart, kMonthEnd});
        record(state, "purchase_register_raw", start);
        state.counters["rows"] = rows;
    }
}
BENCHMARK(BM_PurchaseRegisterRaw)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LedgerPdf(benchmark::State &state)
{
    Environment &env = environment();
    NEED_SAMPLE(env)
    for (auto _ : state) {
        Ledger ledger(kIssuer, kMonthStart, kMonthEnd, false);
        printOnce(state, "pdf_ledger", ledger);
        state.counters["pages"] = env.form.getTemplate(rtFrxLedger)->prepared.pageCount();
    }
}
BENCHMARK(BM_LedgerPdf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LedgerRaw(benchmark::State &state)
{
    Environment &env = environment();
    NEED_SAMPLE(env)
    for (auto _ : state) {
        const auto start = Clock::now();
        // The ledger is ordered by date and document number only, while the list read above sorts
        // by the entry number before it.
        const int rows = rawRead(
            QStringLiteral("SELECT V_PKPIR.*, KONTRAHENCI.FIRMA, KONTRAHENCI.NAME, "
                           "KONTRAHENCI.NAZWISKO, KONTRAHENCI.ULICA, KONTRAHENCI.NR_DOMU, "
                           "KONTRAHENCI.NR_LOKALU, KONTRAHENCI.KOD, KONTRAHENCI.MIEJSCOWOSC FROM "
                           "V_PKPIR LEFT JOIN KONTRAHENCI ON V_PKPIR.IDENT_KONTRAHENTA_DANE = "
                           "KONTRAHENCI.IDENT WHERE V_PKPIR.IDENT_SPRZEDAWCY = ? AND "
                           "V_PKPIR.DATA_WYSTAWIENIA >= ? AND V_PKPIR.DATA_WYSTAWIENIA <= ? "
                           "ORDER BY V_PKPIR.DATA_WYSTAWIENIA, "
                           "char_length(trim(V_PKPIR.NR_FAKTURY)), trim(V_PKPIR.NR_FAKTURY)"),
            {kIssuer, kMonthStart, kMonthEnd});
        record(state, "ledger_raw", start);
        state.counters["rows"] = rows;
    }
}
BENCHMARK(BM_LedgerRaw)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The chart of 2025 for the first issuer, laid out (the preview is not shown).
void BM_YearChart(benchmark::State &state)
{
    Environment &env = environment();
    NEED_SAMPLE(env)
    env.filter->setFilterOn(true);
    env.filter->setDateFrom(QDate(2025, 1, 1));
    env.filter->setDateTo(QDate(2025, 12, 31));
    env.filter->setVendor(kIssuer);
    env.filter->setPurchaser(QString());
    for (auto _ : state) {
        // Cleared each time so that a preview that never came cannot pass with the count of the
        // run before.
        env.chartPages = 0;
        const auto start = Clock::now();
        InvoiceCharts(env.preferences.get()).prepare(omPreview, pkSingle);
        record(state, "year_chart", start);
        if (env.chartPages != 1)
            state.SkipWithError("no chart page");
    }
}
BENCHMARK(BM_YearChart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_YearChartRaw(benchmark::State &state)
{
    Environment &env = environment();
    NEED_SAMPLE(env)
    for (auto _ : state) {
        const auto start = Clock::now();
        // Grouping by month number alone works because the period lies within one year; over two
        // years the same months would be added together. At most 12 rows come back.
        const int rows = rawRead(
            QStringLiteral("SELECT SUM(FKT.KWOTA_NETTO), EXTRACT(MONTH FROM FKT.DATA_WYST) FROM "
                           "V_ZESTAWIENIE_FAKTUR_ALL FKT WHERE FKT.DATA_WYST >= ? AND "
                           "FKT.DATA_WYST <= ? AND FKT.ID_SPRZEDAWCY = ? GROUP BY 2 ORDER BY 2"),
            {QDate(2025, 1, 1), QDate(2025, 12, 31), kIssuer});
        record(state, "year_chart_raw", start);
        state.counters["rows"] = rows;
    }
}
BENCHMARK(BM_YearChartRaw)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_LedgerPost(benchmark::State &state)
{
    Environment &env = environment();
    NEED_SAMPLE(env)
    for (auto _ : state) {
        // The entry is made before the clock starts, so only post() is timed. Its number, such as
        // 1/B/PK, differs from the plain 1/PK of fill().
        LedgerRecord entry(kIssuer, env.customer, QStringLiteral("%1/B/PK").arg(++env.next),
                           QStringLiteral("FZ 1/2026"), QStringLiteral("Zakup materiałów"),
                           QStringLiteral("10"), 123.45, currentDate());
        const auto start = Clock::now();
        if (!entry.post())
            state.SkipWithError("entry not stored");
        record(state, "ledger_post", start);
    }
}
// Every iteration adds a ledger row. The two save benchmarks are registered after the reading
// ones, which by default run first and find the ledger as fill() left it.
BENCHMARK(BM_LedgerPost)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

// What a new entry's save must do at least: the lookups of the issuer, customer, number and
// scheme, then under the scheme's lock the row and the counter, in one transaction.
void BM_LedgerPostRawStatements(benchmark::State &state)
{
    Environment &env = environment();
    NEED_SAMPLE(env)
    fb::Attachment &db = env.module->connection(0);
    // Prepares the statement anew on each call and reads at most one row, dropping it. Finding
    // nothing is no error, as for a number not yet taken.
    const auto one = [&db](fb::Transaction &tx, const QString &sql, const QVariant &value) {
        fb::Statement select(db, tx, sql);
        select.bind(0, value);
        auto cursor = select.openCursor();
        cursor->fetch();
        cursor->close();
    };
    for (auto _ : state) {
        const QString number = QStringLiteral("%1/R/PK").arg(++env.next);
        const auto start = Clock::now();
        {
            // The lookups end with their own commit before the writing transaction starts, so the
            // lock below is not held while they run.
            fb::TransactionOptions options = fb::TransactionOptions::readCommitted(true);
            options.readOnly = true;
            fb::Transaction tx(db, options);
            tx.start();
            one(tx, QStringLiteral("SELECT ID_NUMERACJI FROM SPRZEDAWCY WHERE IDENT = ?"), kIssuer);
            one(tx, QStringLiteral("SELECT IDENT FROM KONTRAHENCI WHERE IDENT = ?"), env.customer);
            one(tx, QStringLiteral("SELECT ID_SPRZEDAWCY FROM KSIEGA WHERE NR_KSIEGA = ?"), number);
            one(tx, QStringLiteral("SELECT ID_NUMERACJI FROM NUMERACJE WHERE ID_NUMERACJI = ?"),
                QStringLiteral("bench"));
            tx.commit();
        }
        fb::Transaction tx(db, fb::TransactionOptions::readCommitted(false));
        tx.start();
        // The row stays locked until the commit, so two savers cannot raise the counter from the
        // same value.
        one(tx,
            QStringLiteral("SELECT ID_NUMERACJI FROM NUMERACJE WHERE ID_NUMERACJI = ? WITH LOCK"),
            QStringLiteral("bench"));
        // The number is looked up again under the lock, since another save could have stored it
        // after the first lookup.
        one(tx, QStringLiteral("SELECT * FROM KSIEGA WHERE NR_KSIEGA = ?"), number);
        // prepareSampleForIssuing sets no NR_PKPIR, so it may be NULL here: NULL + 1 would stay
        // NULL, while COALESCE makes the count start at 1.
        fb::Statement(db, tx,
                      QStringLiteral("UPDATE NUMERACJE SET NR_PKPIR = COALESCE(NR_PKPIR, 0) + 1 "
                                     "WHERE ID_NUMERACJI = 'bench'"))
            .execute();
        fb::Statement(db, tx,
                      QStringLiteral("INSERT INTO KSIEGA (NR_KSIEGA, ID_SPRZEDAWCY, "
                                     "ID_KONTRAHENTA, NR_DOKUMENTU, KWOTA, DATA_WYST, ZDARZENIE, "
                                     "KOL) VALUES (?, ?, ?, 'FZ 1/2026', 123.45, ?, "
                                     "'Zakup materiałów', '10')"))
            .bind(0, number)
            .bind(1, kIssuer)
            .bind(2, env.customer)
            .bind(3, currentDate())
            .execute();
        tx.commit();
        record(state, "ledger_post_raw", start);
    }
}
BENCHMARK(BM_LedgerPostRawStatements)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);

} // namespace

int main(int argc, char **argv)
{
    // Has to come before QApplication, which reads the variable when it is created. A platform
    // chosen by the user stays.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // No message box waits for an answer in a benchmark.
    setMessageBoxPresenter([](int, const QString &, const QString &text) {
        std::fprintf(stderr, "message: %s\n", text.toUtf8().constData());
    });
    // QApplication has taken its own arguments by now; Initialize takes those of the benchmark
    // library from what is left.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Read after the benchmarks, so the load includes their own. The text brings its own line end,
    // which is why the format below has none.
    QFile load(QStringLiteral("/proc/loadavg"));
    load.open(QIODevice::ReadOnly);
    std::printf("\nmedians (ms), load %s", load.readAll().constData());
    for (auto &[name, values] : timings())
        std::printf("  %-24s %8.2f\n", name.c_str(), median(values));
    environmentHolder.reset();
    return 0;
}
