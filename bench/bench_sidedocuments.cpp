// The side documents over the 100,000-invoice sample with 20,000 cash-in vouchers and 10,000
// notes of each kind: a voucher's save (row, KP counter and the invoice's paid amount in one
// transaction) against the same three statements run bare, a payment demand prepared with
// interest for 200 invoices, the accounting-note archive opened newest first, and each of the
// four printouts written to PDF. Medians are printed at the end with the machine's load.

#include "BenchSampleDatabase.h"
#include "TempDataFolder.h"

#include <AccountingNote.h>
#include <Attachment.h>
#include <CashRegisterReceipt.h>
#include <ConfigurationFactory.h>
#include <CorrectingNote.h>
#include <DataAccess.h>
#include <FakturyPrintSettings.h>
#include <IniFile.h>
#include <MessageBox.h>
#include <PaymentDemand.h>
#include <PaymentDemandRows.h>
#include <Purchaser.h>
#include <StartupError.h>
#include <Statement.h>
#include <TFormDatabase.h>
#include <TFormReports.h>
#include <Transaction.h>
#include <Vendor.h>
#include <Weakmethods.h>
#include <TestPaths.h>

#include <QApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Holds each measured time in milliseconds under the name passed to record(). main() prints one
// median per key, so two benchmarks that used the same name would have their samples merged.
std::map<std::string, std::vector<double>> &timings()
{
    static std::map<std::string, std::vector<double>> figures;
    return figures;
}

// The state the benchmarks share: the sample database with its data module, the loaded vendor and
// purchaser, and the invoices to work on. Members are destroyed in reverse order of declaration,
// so the module goes before the ini, the configuration and the logger it was handed as plain
// pointers, and the folder goes last. Keep that order when adding a member.
struct Environment
{
    Environment()
    {
        const QString programDir = QStringLiteral(GARVANTO_PROGRAM_DIR);
        configuration = createConfiguration(1, QStringLiteral("2026.08"),
                                            programDir + QStringLiteral("/garvanto"));
        ini = createIniFile(configuration->getIniPath(), &logger);
        SampleSize size;
        size.issuers = 3;
        size.customers = 10000;
        size.wares = 5000;
        size.documents = 100000;
        const QString sample = sampleDatabase(programDir, size);
        // An early return leaves ready false. The benchmarks test it before their loops and skip
        // themselves rather than run on half-built state.
        if (sample.isEmpty() || !placeSampleDatabase(configuration.get(), programDir, sample))
            return;
        module = std::make_unique<TFormDatabase>();
        module->setServices(configuration.get(), ini.get(), &logger);
        if (!connectDatabaseFromIni()) {
            std::fprintf(stderr, "connect failed, start-up level %d\n", startupErrorLevel());
            return;
        }
        prepareSampleForIssuing(module->connection(0), QStringLiteral("#N/#MM/#YYYY/KP"), 0);
        // fill() chooses the customer, so it has to run before the purchaser is loaded by that
        // identifier below.
        fill();
        form.init(&settings, configuration.get(), nullptr);
        vendor->load(QStringLiteral("S0000"), false);
        purchaser->load(customer, false);
        ready = true;
    }

    // 20,000 vouchers, 10,000 notes of each kind, and 200 invoices of one issuer for one
    // customer to demand payment of.
    void fill()
    {
        fb::Attachment &db = module->connection(0);
        // One transaction covers all the sample rows, and each insert is prepared once and rebound
        // per row. Bind indexes count only the question marks: in the NOTYKSG insert the literals
        // 'S0000', 0 and 10 take no index, so the text is parameter 2 and the date parameter 3.
        fb::Transaction tx(db);
        tx.start();
        {
            // The customer of whichever S0000 invoice the server returns first becomes the common
            // customer of the invoices selected next.
            fb::Statement first(db, tx,
                                QStringLiteral("SELECT FIRST 1 ID_KONTRAHENTA FROM FAKTURY WHERE "
                                               "ID_SPRZEDAWCY = 'S0000'"));
            auto cursor = first.openCursor();
            cursor->fetch();
            customer = cursor->value(0).toString().trimmed();
            cursor->close();
            fb::Statement select(db, tx,
                                 QStringLiteral("SELECT FIRST 200 NR_FAKTURY FROM FAKTURY WHERE "
                                                "ID_SPRZEDAWCY = 'S0000'"));
            auto rows = select.openCursor();
            while (rows->fetch())
                demanded << rows->value(0).toString().trimmed();
        }
        // The selected invoices may belong to different customers. They are all moved to the
        // chosen one and to PLN, so that they match the purchaser loaded later and one demand can
        // cover them.
        fb::Statement own(db, tx,
                          QStringLiteral("UPDATE FAKTURY SET ID_KONTRAHENTA = ?, WALUTA = 'PLN', "
                                         "ZAPLACONA = 1 WHERE NR_FAKTURY = ?"));
        for (const QString &number : demanded) {
            own.bind(0, customer).bind(1, number);
            own.execute();
        }
        fb::Statement kp(db, tx,
                         QStringLiteral("INSERT INTO KP (ID, FAKTURA, KWOTA, DATA, MIEJSCE) "
                                        "VALUES (?, ?, 10, ?, 'Łódź')"));
        fb::Statement note(db, tx,
                           QStringLiteral("INSERT INTO NOTYKSG (NR_NK, WYSTAWCA, ODBIORCA, "
                                          "UZNAJE, OBCIAZA, TRESC, DATA_WY) VALUES (?, 'S0000', "
                                          "?, 0, 10, ?, ?)"));
        fb::Statement correcting(db, tx,
                                 QStringLiteral("INSERT INTO FAKTURY_NOTY (NR_NOTY, DATA_WYST, "
                                                "TRESCPRZED, TRESCPO, NR_FAKTURY, TYP) VALUES "
                                                "(?, ?, 'Nowak SA', 'Nowak S.A.', ?, 0)"));
        const QDate start(2024, 1, 1);
        // Every fifth invoice gets a voucher: the last pass, i = 19999, uses index 99995, still
        // inside the 100,000 of the sample, so a higher count needs a smaller step. Dates cycle
        // through 900 days, from 1 January 2024 to 18 June 2026.
        for (int i = 0; i < 20000; ++i) {
            kp.bind(0, QStringLiteral("%1/S/KP").arg(i + 1))
                .bind(1, sampleInvoiceNumber(i * 5))
                .bind(2, start.addDays(i % 900));
            kp.execute();
        }
        // Both kinds of note are written in one pass. The correcting notes step by ten, so i =
        // 9999 names invoice index 99990. The 50 different texts of the accounting notes are each
        // used 200 times.
        for (int i = 0; i < 10000; ++i) {
            note.bind(0, QStringLiteral("%1/NK").arg(i + 1))
                .bind(1, customer)
                .bind(2, QStringLiteral("Obciążenie %1").arg(i % 50))
                .bind(3, start.addDays(i % 900));
            note.execute();
            correcting.bind(0, QStringLiteral("%1/NKOR").arg(i + 1))
                .bind(1, start.addDays(i % 900))
                .bind(2, sampleInvoiceNumber(i * 10));
            correcting.execute();
        }
        tx.commit();
    }

    TempDataFolder folder;
    QuietLogger logger;
    ReleasePtr<IConfiguration> configuration;
    ReleasePtr<IIniFile> ini;
    std::unique_ptr<TFormDatabase> module;
    FakturyPrintSettings settings{nullptr};
    TFormReports form;
    SmartRef<Vendor> vendor = SmartRef<Vendor>::adopt(new Vendor);
    SmartRef<Purchaser> purchaser = SmartRef<Purchaser>::adopt(new Purchaser);
    QString customer;
    QStringList demanded;
    // Last voucher number handed out, shared by BM_KpSave and BM_KpRawStatements. It is raised
    // before use, so numbering starts at 1, and its remainder by 200 picks the invoice: 199 gives
    // the last one and 200 wraps to the first. This relies on demanded holding 200 entries.
    int next = 0;
    bool ready = false;
};

// A pointer rather than a static object, so that main() can destroy the environment while the
// QApplication still exists.
std::unique_ptr<Environment> environmentHolder;

// Builds the environment on the first call. The benchmarks call it ahead of their loops, so the
// setup is never part of a measured time. A failed setup is kept too, with ready false, and is not
// tried again.
Environment &environment()
{
    if (!environmentHolder)
        environmentHolder = std::make_unique<Environment>();
    return *environmentHolder;
}

// Stores one sample for the medians and also hands it to the library, which needs it because the
// benchmarks use manual time. The library counts in seconds, so 12.5 ms is passed on as 0.0125.
void record(benchmark::State &state, const char *name, Clock::time_point start)
{
    const double ms = millisecondsSince(start);
    timings()[name].push_back(ms);
    state.SetIterationTime(ms / 1000.0);
}

void BM_KpSave(benchmark::State &state)
{
    Environment &env = environment();
    if (!env.ready) {
        state.SkipWithError("no sample");
        return;
    }
    for (auto _ : state) {
        // With 50 iterations in a fresh run this stores the vouchers 1/03/2026/KP to
        // 50/03/2026/KP. BM_KpReplace rebuilds exactly these numbers, so the pattern and the count
        // must change in both places.
        const QString number = QStringLiteral("%1/03/2026/KP").arg(++env.next);
        CashRegisterReceipt receipt(number, env.demanded.at(env.next % 200), env.vendor.get(),
                                    env.purchaser.get(), currentDate(), currentDate(),
                                    QStringLiteral("Łódź"), QStringLiteral("zł"), 12.5, 0);
        // The receipt is built before the clock starts, so only post() is measured.
        const auto start = Clock::now();
        if (!receipt.post())
            state.SkipWithError("voucher not stored");
        record(state, "kp_save", start);
    }
}
BENCHMARK(BM_KpSave)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

// A stored voucher replaced after question 8 (the vouchers BM_KpSave stored): the save checks
// under a lock that the voucher is still the one the question was about.
void BM_KpReplace(benchmark::State &state)
{
    Environment &env = environment();
    // Benchmarks run in the order they are registered, so BM_KpSave has normally raised next to 50
    // by now. When a filter selects this benchmark alone, next is still 0 and there is nothing to
    // replace.
    if (!env.ready || env.next < 50) {
        state.SkipWithError("no vouchers to replace");
        return;
    }
    int replaced = 0;
    for (auto _ : state) {
        // Counts from 1 again instead of using next, so each pass meets a stored number. Voucher 7
        // also gets the same invoice as before, index 7, and only its amount changes, from 12.5 to
        // 13.
        ++replaced;
        const QString number = QStringLiteral("%1/03/2026/KP").arg(replaced);
        CashRegisterReceipt receipt(number, env.demanded.at(replaced % 200), env.vendor.get(),
                                    env.purchaser.get(), currentDate(), currentDate(),
                                    QStringLiteral("Łódź"), QStringLiteral("zł"), 13, 0);
        const auto start = Clock::now();
        if (!receipt.post())
            state.SkipWithError("voucher not replaced");
        record(state, "kp_replace", start);
    }
}
BENCHMARK(BM_KpReplace)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

// The statements of a voucher's save alone: the row, the counter and the paid amount.
void BM_KpRawStatements(benchmark::State &state)
{
    Environment &env = environment();
    if (!env.ready) {
        state.SkipWithError("no sample");
        return;
    }
    fb::Attachment &db = env.module->connection(0);
    for (auto _ : state) {
        // The /R/ in the number keeps these rows apart from the vouchers saved through post(),
        // while next goes on counting from where BM_KpSave stopped.
        const QString number = QStringLiteral("%1/R/KP").arg(++env.next);
        const QString invoice = env.demanded.at(env.next % 200);
        const auto start = Clock::now();
        fb::Transaction tx(db, fb::TransactionOptions::readCommitted(false));
        tx.start();
        // Each of the three statements is a temporary that is prepared, run and destroyed in one
        // expression. The preparing is therefore part of the measured time, and no statement is
        // left open at the commit.
        fb::Statement(db, tx,
                      QStringLiteral("INSERT INTO KP (ID, FAKTURA, KWOTA, MIEJSCE, DATA) VALUES "
                                     "(?, ?, 12.5, 'Łódź', ?)"))
            .bind(0, number)
            .bind(1, invoice)
            .bind(2, currentDate())
            .execute();
        // COALESCE lets a counter that is still null start at 1, as null + 1 would stay null.
        fb::Statement(db, tx,
                      QStringLiteral("UPDATE NUMERACJE SET NR_KP = COALESCE(NR_KP, 0) + 1 WHERE "
                                     "ID_NUMERACJI = 'bench'"))
            .execute();
        // Must follow the insert, because the sum has to include the new voucher. The paid amount
        // is capped: vouchers of 10 and 12.5 give 22.5 when POZOSTALO is 100, but 15 when it is
        // 15. Both COALESCE calls are needed, since MINVALUE returns null as soon as one argument
        // is null.
        fb::Statement(db, tx,
                      QStringLiteral("UPDATE FAKTURY SET WPLACONO_KP = MINVALUE(COALESCE((SELECT "
                                     "SUM(KWOTA) FROM KP WHERE FAKTURA = ?), 0), "
                                     "COALESCE(POZOSTALO, 0)) WHERE NR_FAKTURY = ?"))
            .bind(0, invoice)
            .bind(1, invoice)
            .execute();
        tx.commit();
        record(state, "kp_raw", start);
    }
}
BENCHMARK(BM_KpRawStatements)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_PaymentDemand200(benchmark::State &state)
{
    Environment &env = environment();
    if (!env.ready) {
        state.SkipWithError("no sample");
        return;
    }
    for (auto _ : state) {
        const auto start = Clock::now();
        QList<DemandInvoice> rows;
        QStringList missing;
        // The steps depend on each other and stop at the first failure: the rows read are checked,
        // then put in the demand table, and the interest call works without being passed any rows.
        // For checkDemandInvoices zero means success, unlike the others.
        if (!readDemandInvoices(env.demanded, false, rows, missing)
            || checkDemandInvoices(rows, false) != 0
            || !fillDemandTable(rows, false, currentDate())
            || !calculateDemandInterest(QStringLiteral("11,25"), currentDate().addDays(400),
                                        false, true)
                    .ok)
            state.SkipWithError("demand not prepared");
        record(state, "demand_200", start);
    }
}
BENCHMARK(BM_PaymentDemand200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_AccountingNoteArchiveOpen(benchmark::State &state)
{
    Environment &env = environment();
    if (!env.ready) {
        state.SkipWithError("no sample");
        return;
    }
    for (auto _ : state) {
        const auto start = Clock::now();
        // The order is set through a static call and openQueryAccess is given none, so it has to
        // be set before the list is opened.
        AccountingNote::setListOrder(QStringLiteral("NR_NK"));
        DataAccessI::Ptr list
            = DataAccessI::openQueryAccess(TableIndexes::NotyKsiegowe, QString(), false);
        // The grid shows its first screen of rows.
        int shown = 0;
        // Stops after 40 rows or at the end of a shorter list. Reading all 10,000 notes would
        // measure a full fetch, not the opening of the window.
        for (list->first(); !list->eof() && shown < 40; list->next())
            ++shown;
        if (shown == 0)
            state.SkipWithError("empty archive");
        record(state, "archive_open", start);
    }
}
BENCHMARK(BM_AccountingNoteArchiveOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void printOnce(benchmark::State &state, const char *name, IBasicReport &report)
{
    // Times prepare() alone. The PDF is deleted after the time is recorded, so the clean-up does
    // not count and files do not pile up over the iterations.
    const auto start = Clock::now();
    const auto [ok, file] = report.prepare(omPdfIntoDataFolder, pkSingle);
    if (!ok)
        state.SkipWithError("PDF not written");
    record(state, name, start);
    QFile::remove(file);
}

void BM_Printouts(benchmark::State &state)
{
    Environment &env = environment();
    if (!env.ready) {
        state.SkipWithError("no sample");
        return;
    }
    // The PaymentDemand built in the loop is not given any invoices, so the demand table and its
    // interest are prepared here, once and untimed, for the first three invoices.
    QList<DemandInvoice> rows;
    QStringList missing;
    readDemandInvoices(env.demanded.mid(0, 3), false, rows, missing);
    fillDemandTable(rows, false, currentDate());
    calculateDemandInterest(QStringLiteral("11,25"), currentDate(), false, true);
    for (auto _ : state) {
        CashRegisterReceipt receipt(QStringLiteral("1/KP"), env.demanded.first(), env.vendor.get(),
                                    env.purchaser.get(), currentDate(), currentDate(),
                                    QStringLiteral("Łódź"), QStringLiteral("zł"), 150, 0);
        // Each printout records under its own name, so the medians at the end tell the four apart,
        // which the single line of the benchmark cannot.
        printOnce(state, "pdf_kp", receipt);
        AccountingNote note(&env.settings, QStringLiteral("1/NK"), env.vendor.get(),
                            env.purchaser.get(), 0, 100, QStringLiteral("Obciążenie"),
                            currentDate());
        printOnce(state, "pdf_accounting_note", note);
        CorrectingNote correcting(&env.settings, env.vendor.get(), env.purchaser.get(),
                                  QStringLiteral("1/NKOR"), env.demanded.first(),
                                  QStringLiteral("Nowak SA"), QStringLiteral("Nowak S.A."),
                                  currentDate(), currentDate(), 0);
        printOnce(state, "pdf_correcting_note", correcting);
        PaymentDemand demand(&env.settings, env.vendor.get(), env.purchaser.get(), true, true,
                             QStringLiteral("Łódź"), QStringLiteral("100,00"),
                             QStringLiteral("zł"), QStringLiteral("11,25"), 1, QString(),
                             currentDate().addDays(7));
        printOnce(state, "pdf_demand", demand);
    }
}
BENCHMARK(BM_Printouts)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    // Has to precede the QApplication, which picks its platform plugin when constructed. A value
    // already set in the environment is respected, so the run can still be made on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // No message box waits for an answer in a benchmark.
    setMessageBoxPresenter([](int, const QString &, const QString &text) {
        std::fprintf(stderr, "message: %s\n", text.toUtf8().constData());
    });
    // Replacing a stored voucher is confirmed.
    setQuestionPresenter([](const QuestionRequest &) { return int(mrYes); });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QFile load(QStringLiteral("/proc/loadavg"));
    load.open(QIODevice::ReadOnly);
    // The text of /proc/loadavg ends with its own newline, so the format adds none. The list below
    // comes out in alphabetical order, as the map is sorted by name.
    std::printf("\nmedians (ms), load %s", load.readAll().constData());
    for (auto &[name, values] : timings())
        std::printf("  %-22s %8.2f\n", name.c_str(), median(values));
    // Done here and not left to static destruction, which would run after app has been destroyed
    // at the end of main().
    environmentHolder.reset();
    return 0;
}
