// The comparison the restore's question makes on a shared database: which documents of the
// working database its archive lacks, over the generated database of full size (100,000
// invoices). The archive is the same database without its latest 1,000 invoices. The working
// database is read through a Firebird server on loopback, as a shared database is, and the
// archive's copy by the embedded engine, as the program reads it; beside it, the bare read of
// every document number of the working database over the same connection, which the
// comparison cannot do without. Medians of several runs.

#include "BenchSampleDatabase.h"
#include "SampleData.h"
#include "TempDataFolder.h"

#include <Attachment.h>
#include <DataPlace.h>
#include <FirebirdServer.h>
#include <Statement.h>
#include <TFormDatabase.h>
#include <Transaction.h>
#include <TestPaths.h>

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int Runs = 5;
constexpr int Removed = 1000;

const QString kLogin = QStringLiteral("GARVANTO");
const QString kPassword = QStringLiteral("Bench 2026 hamulce");

struct Environment
{
    Environment()
    {
        const QString sample = sampleDatabase(QStringLiteral(GARVANTO_PROGRAM_DIR), fullSampleSize());
        if (sample.isEmpty() || !server.isRunning()) {
            std::fprintf(stderr, "no sample or no server: %s\n", qPrintable(server.error()));
            return;
        }
        const QString shared = server.dataFolder() + QStringLiteral("Veverad.fdb");
        archive.path = folder.filePath(QStringLiteral("archiwum.fdb"));
        for (const QString &copy : {shared, archive.path}) {
            if (!QFile::copy(sample, copy))
                return;
            QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        if (!server.addLogin(kLogin, kPassword, shared))
            return;
        current = TFormDatabase::serverLoginParams(server.server(), shared, kLogin, kPassword);
        try {
            // The archive was made before the latest invoices were issued.
            fb::Attachment db;
            db.attach(archive);
            fb::Transaction tx(db);
            tx.start();
            // The numbers first: a subquery in the DELETE would be run again for every row.
            QStringList latest;
            {
                fb::Statement select(db, tx,
                                     QStringLiteral("SELECT FIRST %1 NR_FAKTURY FROM FAKTURY "
                                                    "ORDER BY DATA_WYST DESC, NR_FAKTURY DESC")
                                         .arg(Removed));
                auto cursor = select.openCursor();
                while (cursor->fetch())
                    latest << cursor->value(0).toString();
            }
            fb::Statement remove(db, tx,
                                 QStringLiteral("DELETE FROM FAKTURY WHERE NR_FAKTURY = ?"));
            for (const QString &number : latest) {
                remove.bind(0, number);
                removed += int(remove.execute());
            }
            tx.commit();
            db.detach();
            ready = true;
        } catch (const std::exception &e) {
            std::fprintf(stderr, "archive: %s\n", e.what());
        }
    }

    TempDataFolder folder;
    FirebirdServer server;
    fb::ConnectionParams current;
    fb::ConnectionParams archive;
    int removed = 0;
    bool ready = false;
};

// Every document number and issue date of the working database, read and dropped.
int readNumbers(const fb::ConnectionParams &params)
{
    fb::Attachment db;
    db.attach(params);
    int rows = 0;
    {
        fb::TransactionOptions options;
        options.readOnly = true;
        fb::Transaction tx(db, options);
        tx.start();
        for (const char *sql : {"SELECT NR_FAKTURY, DATA_WYST FROM FAKTURY",
                                "SELECT NR_F_KORYG, DATA_WYST FROM FAKTURY_KORYG"}) {
            fb::Statement st(db, tx, QString::fromLatin1(sql));
            auto cursor = st.openCursor();
            while (cursor->fetch()) {
                benchmark::DoNotOptimize(cursor->value(0));
                benchmark::DoNotOptimize(cursor->value(1));
                ++rows;
            }
        }
        tx.rollback();
    }
    db.detach();
    return rows;
}

void BM_DocumentsNotInArchive(benchmark::State &state)
{
    static Environment env;
    if (!env.ready) {
        state.SkipWithError("no database");
        return;
    }
    MissingDocuments missing;
    std::vector<double> compared;
    std::vector<double> read;
    int rows = 0;
    for (auto _ : state) {
        for (int run = 0; run < Runs; ++run) {
            auto start = std::chrono::steady_clock::now();
            QString reason;
            const std::optional<MissingDocuments> found
                = documentsNotInArchive(env.current, env.archive, &reason);
            compared.push_back(millisecondsSince(start));
            if (!found) {
                state.SkipWithError(qPrintable(reason));
                return;
            }
            missing = *found;
            start = std::chrono::steady_clock::now();
            rows = readNumbers(env.current);
            read.push_back(millisecondsSince(start));
        }
    }
    state.counters["documents"] = rows;
    state.counters["missing"] = missing.count;
    state.counters["removed"] = env.removed;
    state.counters["ms"] = median(compared);
    state.counters["read_ms"] = median(read);
    state.SetLabel(missing.lastNumber.toStdString());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::RegisterBenchmark("BM_DocumentsNotInArchive", BM_DocumentsNotInArchive)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
