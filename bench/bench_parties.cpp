// Parties over a generated database of full size (100,000 invoices, 300,000 items, 10,000
// customers, 5,000 wares): loading a customer, an issuer and a ware by ident, the customer
// list with a search phrase to its first 100 rows, saving a customer whose change writes a
// history row and re-points its documents, and the stock movement of a 50-line document.
// Each figure is a median, measured in turns with the raw SQL that does the same work in
// the same run; the summary at the end gives both.

#include "BenchSampleDatabase.h"
#include "SampleData.h"
#include "TempDataFolder.h"

#include <Attachment.h>
#include <ConfigurationFactory.h>
#include <DataAccess.h>
#include <ILogging.h>
#include <IniFile.h>
#include <Purchaser.h>
#include <StartupError.h>
#include <Statement.h>
#include <TFormDatabase.h>
#include <Transaction.h>
#include <Vendor.h>
#include <Ware.h>
#include <TestPaths.h>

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

// Figures shared between compare, which writes them, and printSummary, which reads them after all
// runs. Each benchmark leaves two entries, its name and the same name with "raw " in front. A
// second run under one name would overwrite the first.
std::map<std::string, double> &medians()
{
    static std::map<std::string, double> figures;
    return figures;
}

using Clock = std::chrono::steady_clock;

// Everything the benchmarks need from the database side: a temporary folder, configuration, ini
// file and an open connection. The constructor gives up at the first step that fails and leaves
// ready false, which compare checks before it measures.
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
        // The module gets plain pointers to objects this struct owns, so those must outlive it.
        module->setServices(configuration.get(), ini.get(), &logger);
        ready = connectDatabaseFromIni();
        if (!ready)
            std::fprintf(stderr, "connect failed, start-up level %d\n", startupErrorLevel());
    }

    // Set before the constructor body runs, so the row counts can be read even when the connection
    // failed.
    SampleSize size = fullSampleSize();
    TempDataFolder folder;
    QuietLogger logger;
    ReleasePtr<IConfiguration> configuration;
    ReleasePtr<IIniFile> ini;
    // Declared after the logger, configuration and ini file because members are destroyed in
    // reverse order: the module goes first, while the objects it points to still exist.
    std::unique_ptr<TFormDatabase> module;
    bool ready = false;
};

// Built on the first call, which comes from a benchmark body and so after main has created the
// application object. Later calls share the same database, including the rows that earlier
// benchmarks changed.
Environment &environment()
{
    static Environment env;
    return env;
}

// Scatters consecutive indexes over 0 to count - 1, so neighbouring calls don't read neighbouring
// rows. With count 10000, the indexes 0, 1, 2 give 0, 7919, 5838. The factor shares no divisor
// with 10000 or 5000, so no row repeats within count consecutive indexes. The product is taken in
// 64 bits because warm-up indexes from 1000000 up would overflow an int. count must not be zero.
int spread(int i, int count)
{
    return int((qint64(i) * 7919) % count);
}

// Runs the two in turns, so both see the same cache and load; keeps the medians in ms.
template<class Ours, class Raw>
void compare(benchmark::State &state, const std::string &name, Ours ours, Raw raw, int warmups = 20)
{
    if (!environment().ready) {
        state.SkipWithError("no database");
        return;
    }
    // Untimed calls that fill caches before the first sample; their results are ignored. A
    // benchmark whose calls change data for good must pass 0.
    for (int i = 0; i < warmups; ++i) {
        ours(1000000 + i);
        raw(2000000 + i);
    }
    std::vector<double> ourTimes;
    std::vector<double> rawTimes;
    bool ok = true;
    int i = 0;
    for (auto _ : state) {
        // Each iteration runs both sides once and swaps who goes first: at i = 0 ours runs before
        // raw, at i = 1 raw runs before ours. Neither side always profits from what the other has
        // just loaded.
        for (int turn = 0; turn < 2; ++turn) {
            const Clock::time_point start = Clock::now();
            if ((turn + i) % 2 == 0) {
                // A failure is noted and the loop goes on; the flag becomes a benchmark error only
                // after the loop has ended.
                if (!ours(i)) {
                    std::fprintf(stderr, "%s: ours failed at %d\n", name.c_str(), i);
                    ok = false;
                }
                ourTimes.push_back(millisecondsSince(start));
            } else {
                if (!raw(i)) {
                    std::fprintf(stderr, "%s: raw failed at %d\n", name.c_str(), i);
                    ok = false;
                }
                rawTimes.push_back(millisecondsSince(start));
            }
        }
        ++i;
    }
    if (!ok)
        state.SkipWithError("an operation failed");
    // The library's own time for an iteration covers both sides together, so the separate medians
    // are reported as counters.
    state.counters["ours_ms"] = median(ourTimes);
    state.counters["raw_ms"] = median(rawTimes);
    medians()[name] = median(ourTimes);
    medians()["raw " + name] = median(rawTimes);
}

// Runs one query in its own read-only transaction and reads at most maxRows rows. Returns false
// when no row came back, which compare counts as a failure. A COUNT(*) query yields a row even
// when the count is 0, so it succeeds.
bool rawSelect(const QString &sql, const QVariantList &values, int maxRows = 1)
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
    // The limit is tested before the fetch, so no row past maxRows is requested.
    while (rows < maxRows && cursor->fetch()) {
        // Reads every column, so that the cost of getting the values out is part of the figure and
        // can't be optimised away.
        for (int c = 0; c < cursor->columnCount(); ++c)
            benchmark::DoNotOptimize(cursor->value(c));
        ++rows;
    }
    cursor->close();
    tx.commit();
    return rows > 0;
}

void BM_LoadCustomer(benchmark::State &state)
{
    const int count = environment().size.customers;
    compare(
        state, "load customer",
        [&](int i) { return Purchaser().load(sampleCustomerId(spread(i, count)), false); },
        [&](int i) {
            // The index is shifted by one so that both sides read different rows within an
            // iteration; otherwise the second would find its row already cached.
            return rawSelect(QStringLiteral("SELECT * FROM KONTRAHENCI WHERE IDENT = ?"),
                             {sampleCustomerId(spread(i + 1, count))});
        });
}
BENCHMARK(BM_LoadCustomer)->Iterations(2000);

void BM_LoadIssuer(benchmark::State &state)
{
    compare(
        state, "load issuer",
        [&](int i) {
            // Cycles through three idents, S0000 to S0002: i = 4 gives S0001. With so few, both
            // sides use the same one in an iteration.
            return Vendor().load(QStringLiteral("S%1").arg(i % 3, 4, 10, QChar('0')), false);
        },
        [&](int i) {
            return rawSelect(QStringLiteral("SELECT * FROM SPRZEDAWCY WHERE IDENT = ?"),
                             {QStringLiteral("S%1").arg(i % 3, 4, 10, QChar('0'))});
        });
}
BENCHMARK(BM_LoadIssuer)->Iterations(2000);

void BM_LoadWare(benchmark::State &state)
{
    const int count = environment().size.wares;
    compare(
        state, "load ware",
        [&](int i) { return Ware().loadByIdent(sampleWareId(spread(i, count)), false); },
        [&](int i) {
            return rawSelect(QStringLiteral("SELECT * FROM TOWARY WHERE IDENT = ?"),
                             {sampleWareId(spread(i + 1, count))});
        });
}
BENCHMARK(BM_LoadWare)->Iterations(2000);

// The customer tab's list with a phrase: reopened (which counts its rows) and its first 100
// rows read.
void BM_CustomerListWithPhrase(benchmark::State &state)
{
    const QStringList phrases{QStringLiteral("klient 1"), QStringLiteral("kraków"),
                              QStringLiteral("777000"), QStringLiteral("k00001")};
    compare(
        state, "customer list with phrase, 100 rows",
        [&](int i) {
            // The phrase goes only to refreshList, and the access opened next is given just the
            // table index, so this call has to come first.
            Purchaser::refreshList(phrases.at(i % phrases.size()));
            auto list = DataAccessI::openQueryAccess(TableIndexes::Kontrahenci, QString(), false);
            int rows = 0;
            for (list->first(); rows < 100 && !list->eof(); list->next(), ++rows)
                benchmark::DoNotOptimize(list->getString(QStringLiteral("FIRMA")));
            // A phrase that matches nothing counts as a failure, so each phrase must have hits in
            // the sample data.
            return rows > 0;
        },
        [&](int i) {
            // The same work: the list's row count and its first 100 rows.
            const SqlFragment condition
                = Purchaser::buildSearchCondition(phrases.at((i + 1) % phrases.size()));
            // The condition text is appended straight after the table name, so it has to bring its
            // own leading space and WHERE. Its values are bound in both queries.
            return rawSelect(QStringLiteral("SELECT COUNT(*) FROM KONTRAHENCI") + condition.text,
                             condition.values)
                   && rawSelect(QStringLiteral("SELECT IDENT, NAZWISKO, FIRMA, NIP, MIEJSCOWOSC, "
                                               "ULICA, TELEFON, NOTATKA, USUNIETY FROM KONTRAHENCI")
                                    + condition.text + QStringLiteral(" ORDER BY lower(ident)"),
                                condition.values, 100);
        });
}
// Forty iterations use each of the four phrases ten times per side.
BENCHMARK(BM_CustomerListWithPhrase)->Iterations(40);

// A printed change of a customer named by ten invoices: history row, new live row and the
// documents re-pointed, in one transaction. The raw figure runs the same statements.
void BM_SaveCustomerWithHistory(benchmark::State &state)
{
    Environment &env = environment();
    const int count = env.size.customers;
    compare(
        state, "save customer with history",
        [&](int i) {
            // Ours takes the even indexes and raw the odd ones, so neither saves a customer the
            // other has already changed. At i = 1 ours gets customer 5838 and raw 3757.
            const QString ident = sampleCustomerId(spread(2 * i, count));
            Purchaser p;
            if (!p.load(ident, false))
                return false;
            // The arguments are matched by position, so their order must follow the constructor.
            // The telephone is the value that gets new text, and it gives differs something to
            // find.
            Purchaser edited(
                ident, p.getNip(), p.getAddress(), p.getIdentityCard(), p.getFirstName(),
                p.getSurname(), p.getCompany(), QStringLiteral("tel %1").arg(i), p.getFax(),
                p.getEmail(), p.getRegon(), p.getBankName(), p.getBankNumber(), p.getDiscount(),
                p.getRemarks(), p.getRegistrationNumber(), p.getBankSwift(), p.getBankAddress(),
                p.getWww(), p.getInternalId(), p.getPaymentForm(), p.getPaymentTerm(),
                p.getDocumentKind(), p.getCurrency(), p.getPesel(), p.getSendingEmail(),
                p.getNote(), p.getDefaultAccount(), p.getReceiver(), p.isSplitPayment(),
                p.getCompanyType(), p.isJst(), p.isGv(), ident, true, p.showsComments());
            return edited.save(p.differs(edited));
        },
        [&](int i) {
            const QString ident = sampleCustomerId(spread(2 * i + 1, count));
            const QString history = ident + QStringLiteral("raw%1").arg(i);
            fb::Attachment &db = env.module->connection(0);
            fb::Transaction tx(db, fb::TransactionOptions::readCommitted(false));
            tx.start();
            const auto run = [&](const QString &sql, const QVariantList &values) {
                fb::Statement s(db, tx, sql);
                for (int v = 0; v < values.size(); ++v)
                    s.bind(v, values.at(v));
                return s.execute();
            };
            // The old row must be renamed before the new one is inserted: in the other order, this
            // update would also match the new live row.
            run(QStringLiteral("UPDATE KONTRAHENCI SET IDENT = ?, WIDOCZNY = 0 WHERE IDENT = ?"),
                {history, ident});
            run(QStringLiteral("INSERT INTO KONTRAHENCI (IDENT, FIRMA, TELEFON, WIDOCZNY, "
                               "USUNIETY) VALUES (?, 'Klient', ?, 1, 0)"),
                {ident, QStringLiteral("raw %1").arg(i)});
            quint64 changed = 0;
            // Table names can't be bound as parameters, so each goes into the text and gets its
            // own statement. Rows whose ID_KONTRAHENTA2 is already set keep pointing at their
            // earlier history row.
            for (const char *table :
                 {"FAKTURY", "FAKTURY_EXPO", "FAKTURY_KORYG", "FAKTURY_KORYG_RR",
                  "FAKTURY_PROFORMA", "FAKTURY_ZAGR", "FAKTURY_ZAL", "INVOICE_ADVANCE", "KSIEGA",
                  "ZAKUPOWE", "ZBIORCZE", "ZLECENIA"})
                changed += run(QStringLiteral("UPDATE %1 SET ID_KONTRAHENTA2 = ? WHERE "
                                              "ID_KONTRAHENTA = ? AND ID_KONTRAHENTA2 IS NULL")
                                   .arg(QString::fromLatin1(table)),
                               {history, ident});
            tx.commit();
            // False when no document was re-pointed, since the run would then have skipped part of
            // the work being compared.
            return changed > 0;
        },
        0);
}
BENCHMARK(BM_SaveCustomerWithHistory)->Iterations(30);

// The stock movement of a 50-line sales document inside the document's transaction,
// against 50 raw updates of the same wares.
void BM_StockMovement50Lines(benchmark::State &state)
{
    Environment &env = environment();
    fb::Attachment &db = env.module->connection(0);
    {
        // Prepares the wares that the documents below use and commits, so later transactions see
        // them. MINIMUM = 0 keeps them inside the raw update's MINIMUM <> -1 filter, and the large
        // stock is far more than the runs take out, about 110 pieces per ware.
        fb::Transaction tx(db);
        tx.start();
        fb::Statement(db, tx,
                      QStringLiteral("UPDATE TOWARY SET MINIMUM = 0, MAGAZYN = 1000000 WHERE "
                                     "IDENT <= ?"))
            .bind(0, sampleWareId(199))
            .execute();
        tx.commit();
    }
    // Stays on for the whole comparison and is switched off at the end, so benchmarks run later
    // don't have it on.
    Ware::setStockEnabled(true);
    const auto lines = [](int i) {
        std::vector<StockItem> items;
        // Document i takes 50 consecutive wares out of 200, so no ware occurs twice in it: i = 0
        // gives 0 to 49, i = 3 gives 150 to 199, and i = 4 starts again at 0.
        for (int l = 0; l < 50; ++l)
            items.push_back({sampleWareId((i * 50 + l) % 200), QString(), 1.0});
        return items;
    };
    compare(
        state, "stock movement of 50 lines",
        [&](int i) {
            fb::Transaction tx(db, fb::TransactionOptions::readCommitted(false));
            tx.start();
            Ware::updateStockForItems(db, tx, lines(i), 1);
            tx.commit();
            return true;
        },
        [&](int i) {
            fb::Transaction tx(db, fb::TransactionOptions::readCommitted(false));
            tx.start();
            fb::Statement update(db, tx,
                                 QStringLiteral("UPDATE TOWARY SET MAGAZYN = MAGAZYN - ? WHERE "
                                                "IDENT = ? AND MINIMUM <> -1"));
            // The shift by 7 gives raw another block than ours in the same iteration: at i = 0 it
            // updates wares 150 to 199. One statement is prepared and bound anew for each line.
            for (const StockItem &item : lines(i + 7)) {
                update.bind(0, item.quantity).bind(1, item.ident);
                update.execute();
            }
            tx.commit();
            return true;
        });
    Ware::setStockEnabled(false);
}
BENCHMARK(BM_StockMovement50Lines)->Iterations(200);

// The names listed here must equal those passed to compare, letter for letter, or the row is left
// out.
void printSummary()
{
    std::printf("\nSummary (medians of this run, ms)\n");
    for (const char *name :
         {"load customer", "load issuer", "load ware", "customer list with phrase, 100 rows",
          "save customer with history", "stock movement of 50 lines"}) {
        const auto &m = medians();
        const auto ours = m.find(name);
        const auto raw = m.find(std::string("raw ") + name);
        // Benchmarks that stored no figures, for instance because a command-line filter left them
        // out, are passed over. Using find keeps the lookup from adding empty entries.
        if (ours == m.end() || raw == m.end())
            continue;
        // A ratio above 1 means ours is slower: 0.30 ms against 0.20 ms prints 1.50. A raw median
        // of zero prints 0.00 instead of dividing by it.
        std::printf("%-38s %10.4f   raw SQL %10.4f   ratio %6.2f\n", name, ours->second,
                    raw->second, raw->second > 0 ? ours->second / raw->second : 0.0);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Takes the library's own options out of argc and argv. The summary has to wait until the
    // benchmarks have run, because they fill in the medians.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    printSummary();
    benchmark::Shutdown();
    return 0;
}
