// The workshop's vehicles over a generated database of full size (100,000 invoices, 10,000
// customers, 20,000 cars, 100,000 service orders naming a car): one keystroke of the
// registration filter, the order history of one car (with its index, and the same query
// made unable to use it), the registration combo of one customer, entering the vehicles tab
// (both owner lists over every customer and the vehicle list), and one step down the
// vehicle list with the order history that follows it. Each figure is a median, measured in
// turns with the raw SQL that does the same work in the same run.

#include "BenchSampleDatabase.h"
#include "SampleData.h"

#include <Attachment.h>
#include <DataAccess.h>
#include <Dataset.h>
#include <Purchaser.h>
#include <Service.h>
#include <Statement.h>
#include <TComboBoxTav.h>
#include <TFormDatabase.h>
#include <Transaction.h>
#include <Vehicle.h>

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Takes the common full-size figures and adds cars and service orders, on average five orders to a
// car.
SampleSize fullSize()
{
    SampleSize size = fullSampleSize();
    size.vehicles = 20000;
    size.orders = 100000;
    return size;
}

// Medians in milliseconds. compare() stores two entries per benchmark, one under its name and one
// under the same name with "raw " in front, and printSummary() looks both up.
std::map<std::string, double> &medians()
{
    static std::map<std::string, double> figures;
    return figures;
}

using Clock = std::chrono::steady_clock;

// Members are initialised in the order they stand: program needs size, and module is only a
// reference to the one inside program. The constructor body runs last, so its result replaces the
// default false of ready.
struct Environment
{
    Environment()
    {
        ready = program.connect();
    }

    SampleSize size = fullSize();
    BenchProgram program{1, size};
    std::unique_ptr<TFormDatabase> &module = program.module;
    bool ready = false;
};

Environment &environment()
{
    static Environment env;
    return env;
}

// Scatters consecutive indexes over the range: with 20,000 cars, 1, 2 and 3 give 7919, 15838 and
// 3757. As 7919 shares no factor with 20,000 or 10,000, no value repeats until all have been used.
// The product is taken in 64 bits because the warm-up index 1,000,000 already gives 7,919,000,000,
// beyond the range of int.
int spread(int i, int count)
{
    return int((qint64(i) * 7919) % count);
}

// Runs the program's operation and its raw SQL counterpart in turn and stores the median of each.
// Both callables take the iteration index and return whether they succeeded. The time the library
// itself reports covers the two together, so the counters and the summary are the figures to
// compare.
template<class Ours, class Raw>
void compare(benchmark::State &state, const std::string &name, Ours ours, Raw raw, int warmups = 5)
{
    if (!environment().ready) {
        state.SkipWithError("no database");
        return;
    }
    // Untimed runs, so that first-use costs and cold caches stay out of the medians.
    for (int i = 0; i < warmups; ++i) {
        ours(1000000 + i);
        raw(2000000 + i);
    }
    std::vector<double> ourTimes;
    std::vector<double> rawTimes;
    bool ok = true;
    int i = 0;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            const Clock::time_point start = Clock::now();
            // The side that goes first alternates: in iteration 0 the program's operation runs
            // before the raw SQL, in iteration 1 after it. Neither side always profits from what
            // the other has just loaded.
            if ((turn + i) % 2 == 0) {
                // The call stands before ok so that it still runs after an earlier failure. The
                // other way round, the short circuit would skip the work and record times near
                // zero.
                ok = ours(i) && ok;
                ourTimes.push_back(millisecondsSince(start));
            } else {
                ok = raw(i) && ok;
                rawTimes.push_back(millisecondsSince(start));
            }
        }
        ++i;
    }
    if (!ok)
        state.SkipWithError("an operation failed");
    state.counters["ours_ms"] = median(ourTimes);
    state.counters["raw_ms"] = median(rawTimes);
    medians()[name] = median(ourTimes);
    medians()["raw " + name] = median(rawTimes);
}

// Rows read as a grid shows them: the first screenful.
constexpr int kScreenRows = 30;

// Returns the number of rows read, never more than maxRows. Every call opens its own read-only
// transaction and prepares the statement anew, so the raw figures include both.
int rawSelect(const QString &sql, const QVariantList &values, int maxRows)
{
    Environment &env = environment();
    fb::TransactionOptions options = fb::TransactionOptions::readCommitted(true);
    options.readOnly = true;
    fb::Transaction tx(env.module->connection(0), options);
    tx.start();
    fb::Statement statement(env.module->connection(0), tx, sql);
    for (int i = 0; i < values.size(); ++i)
        statement.bind(i, values.at(i));
    auto cursor = statement.openCursor();
    int rows = 0;
    // The limit is tested before the fetch, so no row beyond maxRows is requested. Reading each
    // column through DoNotOptimize keeps the compiler from dropping the values as unused.
    while (rows < maxRows && cursor->fetch()) {
        for (int c = 0; c < cursor->columnCount(); ++c)
            benchmark::DoNotOptimize(cursor->value(c));
        ++rows;
    }
    cursor->close();
    tx.commit();
    return rows;
}

// Counts the rows up to maxRows. It reads NR_REJ by name, so the index must be of a list that has
// that column.
int readList(TableIndex index, int maxRows)
{
    DataAccessI::Ptr list = DataAccessI::openQueryAccess(index, QString(), false);
    int rows = 0;
    for (list->first(); rows < maxRows && !list->eof(); list->next(), ++rows)
        benchmark::DoNotOptimize(list->getString(QStringLiteral("NR_REJ"), false));
    return rows;
}

QString filterText(int i)
{
    // What a person has typed after one, two or three keystrokes.
    static const char *const typed[] = {"w", "wa", "wa0", "k", "kr1", "po00"};
    return QString::fromLatin1(typed[i % 6]);
}

void BM_FilterKeystroke(benchmark::State &state)
{
    compare(
        state, "filter keystroke over all cars",
        [](int i) {
            // readList() gets no filter text, so the search must come first to set what the list
            // shows.
            Vehicle::search(filterText(i), QString());
            return readList(TableIndexes::Pojazd, kScreenRows) > 0;
        },
        [](int i) {
            // The pattern is one ahead of the other side's: in iteration 0 that side looks for "w"
            // and this one for "wa". Over 60 iterations each side uses each of the six texts ten
            // times. They are in lower case, as the comparison with LOWER(NR_REJ) needs.
            return rawSelect(QStringLiteral("SELECT * FROM SAMOCHODY WHERE LOWER(NR_REJ) LIKE ? "
                                            "ORDER BY LOWER(NR_REJ)"),
                             {QString(QStringLiteral("%") + filterText(i + 1) + QStringLiteral("%"))},
                             kScreenRows)
                   > 0;
        });
}
BENCHMARK(BM_FilterKeystroke)->Iterations(60);

void BM_OrderHistory(benchmark::State &state)
{
    const int cars = environment().size.vehicles;
    compare(
        state, "order history of one car",
        [&](int i) {
            // The result is left in the data module's own dataset, which is fetched and checked
            // next. A car without orders would count as a failure.
            Service::openOrderHistory(sampleRegistration(spread(i, cars)));
            Dataset *orders = environment().module->getQuery(TableIndexes::ZleceniaArchive);
            return orders && orders->isActive() && !orders->isEmpty();
        },
        [&](int i) {
            return rawSelect(QStringLiteral("SELECT * FROM ZLECENIA WHERE SP_WYSYLKI = ?"),
                             {sampleRegistration(spread(i + 1, cars))}, kScreenRows)
                   > 0;
        });
}
BENCHMARK(BM_OrderHistory)->Iterations(20);

// The same query made unable to use the index, to show that the history uses it.
void BM_OrderHistoryWithoutTheIndex(benchmark::State &state)
{
    const int cars = environment().size.vehicles;
    compare(
        state, "order history without the index",
        [&](int i) {
            // Both sides are raw SQL here, and the slow one takes the place of the program's
            // operation, so it appears in the first column of the summary. The concatenation turns
            // the column into an expression, which an index on the bare column cannot serve.
            return rawSelect(QStringLiteral("SELECT * FROM ZLECENIA WHERE SP_WYSYLKI || '' = ?"),
                             {sampleRegistration(spread(i + 2, cars))}, kScreenRows)
                   > 0;
        },
        [&](int i) {
            return rawSelect(QStringLiteral("SELECT * FROM ZLECENIA WHERE SP_WYSYLKI = ?"),
                             {sampleRegistration(spread(i + 3, cars))}, kScreenRows)
                   > 0;
        },
        1);
}
BENCHMARK(BM_OrderHistoryWithoutTheIndex)->Iterations(20);

void BM_RegistrationCombo(benchmark::State &state)
{
    const int customers = environment().size.customers;
    TComboBoxTav combo;
    compare(
        state, "registration combo of one customer",
        [&](int i) {
            // The same combo is refilled each time for another customer. The check wants at least
            // two entries in it, while the raw query needs only one row.
            Vehicle::fillRegistrationCombo(&combo, sampleCustomerId(spread(i, customers)));
            return combo.count() > 1;
        },
        [&](int i) {
            return rawSelect(QStringLiteral("SELECT NR_REJ FROM SAMOCHODY WHERE ID_KONTRAHENTA = "
                                            "? ORDER BY NR_REJ"),
                             {sampleCustomerId(spread(i + 1, customers))}, 1000)
                   > 0;
        });
}
BENCHMARK(BM_RegistrationCombo)->Iterations(200);

void BM_EnterVehiclesTab(benchmark::State &state)
{
    TComboBoxTav owner;
    TComboBoxTav ownerFilter;
    owner.setEditable(true);
    ownerFilter.setEditable(true);
    compare(
        state, "entering the vehicles tab",
        [&](int) {
            // What the page switch runs: both owner lists refilled, the list searched again.
            Purchaser::fillIdentCombo(&owner, QStringLiteral("-- wszyscy --"), true);
            Purchaser::fillIdentCombo(&ownerFilter, QStringLiteral("-- wszyscy --"), true);
            // Reads the filter's text after the refill, as the refill may change it.
            Vehicle::search(QString(), ownerFilter.currentText());
            return owner.count() > 1000 && readList(TableIndexes::Pojazd, kScreenRows) > 0;
        },
        [&](int) {
            const QString idents = QStringLiteral("SELECT IDENT FROM Kontrahenci WHERE Usuniety = "
                                                  "0 AND WIDOCZNY = 1 ORDER BY LOWER(Ident)");
            // The owner query runs twice to match the two combos. Its limit of 1,000,000 reads
            // every customer, and more than 1000 rows are demanded so that a nearly empty list
            // cannot pass. The vehicles stop at the first screen.
            return rawSelect(idents, {}, 1000000) > 1000 && rawSelect(idents, {}, 1000000) > 1000
                   && rawSelect(QStringLiteral("SELECT * FROM SAMOCHODY ORDER BY LOWER(NR_REJ)"),
                                {}, kScreenRows)
                          > 0;
        },
        2);
}
BENCHMARK(BM_EnterVehiclesTab)->Iterations(20);

void BM_StepDownTheList(benchmark::State &state)
{
    Vehicle::search(QString(), QString());
    // May be null when the connection failed, but compare() then returns before it calls either
    // side.
    Dataset *list = environment().ready
                        ? environment().module->getQuery(TableIndexes::Pojazd)
                        : nullptr;
    compare(
        state, "one step down the vehicle list",
        [&](int) {
            // The data module's scroll handler reruns the order history of the new row.
            list->next();
            // Goes back to the first row at the end, so the step always lands on a row whose
            // registration can be read.
            if (list->eof())
                list->first();
            Service::openOrderHistory(list->fieldByName(QStringLiteral("NR_REJ"))->value().toString());
            return true;
        },
        [&](int i) {
            // Takes the cars in sequence, not spread. Zero rows are accepted, since a car may have
            // no orders.
            return rawSelect(QStringLiteral("SELECT * FROM ZLECENIA WHERE SP_WYSYLKI = ?"),
                             {sampleRegistration(i)}, kScreenRows)
                   >= 0;
        });
}
BENCHMARK(BM_StepDownTheList)->Iterations(200);

void printSummary()
{
    std::printf("\nSummary (medians of this run, ms)\n");
    // These names must match the ones given to compare() letter for letter. A benchmark left out
    // by a filter has no entry and is passed over; find() is used because indexing the map would
    // add a zero.
    for (const char *name :
         {"filter keystroke over all cars", "order history of one car",
          "order history without the index", "registration combo of one customer",
          "entering the vehicles tab", "one step down the vehicle list"}) {
        const auto &m = medians();
        const auto ours = m.find(name);
        const auto raw = m.find(std::string("raw ") + name);
        if (ours == m.end() || raw == m.end())
            continue;
        std::printf("%-38s %10.4f   raw SQL %10.4f\n", name, ours->second, raw->second);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Comes first because the benchmarks create combo boxes, and widgets need an existing
    // QApplication.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    printSummary();
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
