// The three period reads of the purchase side over a generated database of 110,000 sales
// invoices (one issuer's month of 10,000 sales and 2,000 purchases among three issuers'
// background): the purchase register (the printout's view), the purchase statement as the
// JPK_V7 and JPK_VAT writers read it, and the JPK_FA(4) writer's read of the month's sales
// invoices, each reading every column of every row for that issuer and month. Beside each,
// a raw read of the same rows from their tables (headers with their item lines), so the
// figures can be set side by side.
//
// The generated data has no RR invoice: the program adds older RR invoices (types 5 and 9,
// kept with the sales invoices) over every month and issuer, with a correction of every
// fourth, so that the reads that list them have their rows to find among the sales.
//
// Reported per read: the rows, the page fetches the server made for it (the attachment's
// MON$PAGE_FETCHES before and after, less the cost of asking), the time (the mean of the
// iterations) and the ratio of both to the raw read's; for the register and the statement
// also a raw read of the older RR rows they add (added_raw_*). Built in another checkout of
// the project, the same program gives that build's figures over the same data.

#include "BenchSampleDatabase.h"
#include "SampleData.h"

#include <Attachment.h>
#include <Statement.h>
#include <Transaction.h>
#include <TestPaths.h>

#include <QCoreApplication>
#include <QDate>
#include <QFile>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

SampleSize purchaseSideSize()
{
    SampleSize size;
    size.issuers = 3;
    size.customers = 5000;
    size.wares = 500;
    size.documents = 100000;
    size.itemsPerDocument = 3;
    size.monthSales = 10000;
    size.monthPurchases = 2000;
    return size;
}

const QDate kFrom = sampleMonthStart();
const QDate kTo = kFrom.addMonths(1).addDays(-1);

// Older RR invoices added over the 30 months before the sample's month and in it: one a day
// for each issuer, a correction of every fourth.
const int kRrDays = 930;

struct Read
{
    const char *name;
    QString sql;
};

const Read kReads[] = {
    {"purchase register",
     QStringLiteral("SELECT * FROM V_REJESTR_FAKTUR_ZAK_ALL WHERE ID_SPRZEDAWCY = ? AND "
                    "DATA_WYST >= ? AND DATA_WYST <= ?")},
    {"purchase register raw",
     QStringLiteral("SELECT * FROM ZAKUPOWE H LEFT JOIN POZYCJE_ZAK P ON P.NR_FAKTURY = "
                    "H.NR_FAKTURY WHERE H.ID_SPRZEDAWCY = ? AND H.DATA_WYST >= ? AND "
                    "H.DATA_WYST <= ?")},
    {"purchase statement",
     QStringLiteral("SELECT * FROM V_ZESTAWIENIE_FAKTUR_ZAK INV WHERE INV.ID_SPRZEDAWCY = ? "
                    "AND INV.DATA_SPRZEDAZY >= ? AND INV.DATA_SPRZEDAZY <= ?")},
    {"purchase statement raw",
     QStringLiteral("SELECT * FROM ZAKUPOWE H WHERE H.ID_SPRZEDAWCY = ? AND H.DATA_WYST >= ? "
                    "AND H.DATA_WYST <= ?")},
    {"JPK_FA(4) invoices",
     QStringLiteral("SELECT * FROM V_JPK_FA INV WHERE INV.ID_SPRZEDAWCY = ? AND "
                    "INV.DATA_SPRZEDAZY >= ? AND INV.DATA_SPRZEDAZY <= ?")},
    {"JPK_FA(4) invoices raw",
     QStringLiteral("SELECT * FROM FAKTURY H LEFT JOIN WYST_POZYCJE P ON P.NR_FAKTURY = "
                    "H.NR_FAKTURY WHERE H.ID_SPRZEDAWCY = ? AND H.DATA_SP >= ? AND "
                    "H.DATA_SP <= ?")},
};

// The rows the register and the statement add to the purchases' own: the older RR invoices
// of the issuer's month and their corrections, each with its item lines, read raw. What a
// view costs beyond its purchases is set beside what these cost.
const Read kAddedRows[] = {
    {"older RR invoices raw",
     QStringLiteral("SELECT * FROM FAKTURY H LEFT JOIN WYST_POZYCJE P ON P.NR_FAKTURY = "
                    "H.NR_FAKTURY WHERE (H.RODZAJ = 5 OR H.RODZAJ = 9) AND H.ID_SPRZEDAWCY = ? "
                    "AND H.DATA_WYST >= ? AND H.DATA_WYST <= ?")},
    {"their corrections raw",
     QStringLiteral("SELECT * FROM FAKTURY_KORYG K JOIN FAKTURY H ON H.NR_FAKTURY = "
                    "K.NR_FAKTURY LEFT JOIN WYST_POZYCJE_KORYG P ON P.NR_F_KORYG = K.NR_F_KORYG "
                    "WHERE (H.RODZAJ = 5 OR H.RODZAJ = 9) AND H.ID_SPRZEDAWCY = ? AND "
                    "K.DATA_WYST >= ? AND K.DATA_WYST <= ?")},
};

// Adds the older RR invoices with their lines, and their corrections, in one transaction.
QString addOlderRrInvoices(fb::Attachment &db, int issuers)
{
    fb::Transaction tx(db);
    tx.start();
    fb::Statement invoice(
        db, tx,
        QStringLiteral("INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                       "ID_KONTRAHENTA2, DATA_WYST, DATA_SP, DATA_PL, NETTO, WARTOSCVAT, BRUTTO, "
                       "LICZOD, KURS, WALUTA, ZAPLACONA, RODZAJ, ITYP, ZDARZENIE, KOL, JPK_FLAG, "
                       "FORMA_PL) VALUES (?, ?, ?, '', ?, ?, ?, ?, ?, ?, 'netto', 1, 'PLN', 1, ?, "
                       "0, 'Kupno', '10', 0, 'gotówka')"));
    fb::Statement line(db, tx,
                       QStringLiteral("INSERT INTO WYST_POZYCJE (NR_FAKTURY, LP, NAZWA, ILOSC, "
                                      "VAT, JM, NETTO, NETTO_JEDN, KWOTAVAT, BRUTTO, CODE, "
                                      "BRUTTO_JEDN, PKWIU) VALUES (?, 1, 'Pszenica', ?, '7', "
                                      "'kg', ?, 1, ?, ?, '', 0, '')"));
    fb::Statement correction(
        db, tx,
        QStringLiteral("INSERT INTO FAKTURY_KORYG (NR_F_KORYG, NR_FAKTURY, ID_SPRZEDAWCY, "
                       "ID_KONTRAHENTA, ID_KONTRAHENTA2, DATA_WYST, DATA_SP, DATA_PL, NETTO, "
                       "WARTOSCVAT, BRUTTO, LICZOD, KURS, WALUTA, RODZAJ_KOR, PRZYCZ_KOR, "
                       "FORMA_PL, TYP_ZWOLNIENIA, SUB_TYPE_OF_CORRECTION) VALUES (?, ?, ?, ?, "
                       "'', ?, ?, ?, -100, -7, -107, 'netto', 1, 'PLN', 'F', 'waga', 'gotówka', "
                       "0, 0)"));
    fb::Statement correctionLine(
        db, tx,
        QStringLiteral("INSERT INTO WYST_POZYCJE_KORYG (NR_F_KORYG, LP, NAZWA, ILOSC, VAT, JM, "
                       "NETTO, NETTO_JEDN, KWOTAVAT, BRUTTO, CODE, BRUTTO_JEDN, PKWIU) VALUES "
                       "(?, 1, 'Pszenica', ?, '7', 'kg', ?, 1, ?, ?, '', 0, '')"));
    const QDate first = kFrom.addDays(-(kRrDays - 30));
    for (int day = 0; day < kRrDays; ++day) {
        const QDate date = first.addDays(day);
        if (date > kTo)
            break;
        for (int i = 0; i < issuers; ++i) {
            const int n = day * issuers + i;
            const QString number = QStringLiteral("RR/%1/B").arg(n + 1);
            const double net = 1000.0 + (n % 50) * 10.0;
            const double vat = net * 0.07;
            invoice.clearBindings();
            invoice.bind(0, number)
                .bind(1, sampleIssuerId(i))
                .bind(2, sampleCustomerId(n % 1000))
                .bind(3, date)
                .bind(4, date)
                .bind(5, date)
                .bind(6, net)
                .bind(7, vat)
                .bind(8, net + vat)
                .bind(9, n % 2 ? 9 : 5);
            invoice.execute();
            line.clearBindings();
            line.bind(0, number).bind(1, net).bind(2, net).bind(3, vat).bind(4, net + vat);
            line.execute();
            if (n % 4 != 0)
                continue;
            const QString corrected = QStringLiteral("KRR/%1/B").arg(n + 1);
            const QDate on = std::min(date.addDays(3), kTo);
            correction.clearBindings();
            correction.bind(0, corrected)
                .bind(1, number)
                .bind(2, sampleIssuerId(i))
                .bind(3, sampleCustomerId(n % 1000))
                .bind(4, on)
                .bind(5, on)
                .bind(6, on);
            correction.execute();
            correctionLine.clearBindings();
            correctionLine.bind(0, corrected)
                .bind(1, net - 100)
                .bind(2, net - 100)
                .bind(3, (net - 100) * 0.07)
                .bind(4, (net - 100) * 1.07);
            correctionLine.execute();
        }
    }
    tx.commit();
    // The new rows' statistics, so the server's choice of index sees them.
    fb::Transaction statistics(db);
    statistics.start();
    fb::Statement(db, statistics,
                  QStringLiteral("EXECUTE BLOCK AS DECLARE N CHAR(63); BEGIN FOR SELECT "
                                 "RDB$INDEX_NAME FROM RDB$INDICES WHERE RDB$RELATION_NAME IN "
                                 "('FAKTURY', 'WYST_POZYCJE', 'FAKTURY_KORYG', "
                                 "'WYST_POZYCJE_KORYG') INTO N DO EXECUTE STATEMENT 'SET "
                                 "STATISTICS INDEX ' || TRIM(N); END"))
        .execute();
    statistics.commit();
    return QString();
}

struct Environment
{
    Environment()
    {
        const QString programDir = QStringLiteral(GARVANTO_PROGRAM_DIR);
        const QString sample = sampleDatabase(programDir, purchaseSideSize());
        if (sample.isEmpty())
            return;
        path = folder.filePath(QStringLiteral("purchase_side.fdb"));
        if (!QFile::copy(sample, path))
            return;
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        try {
            fb::ConnectionParams params;
            params.path = path;
            db.attach(params);
            const QString failure = addOlderRrInvoices(db, purchaseSideSize().issuers);
            if (!failure.isEmpty()) {
                std::fprintf(stderr, "purchase side: %s\n", qPrintable(failure));
                return;
            }
            // The reads are measured on an attachment of their own, opened after the rows
            // were added and their statistics taken, as a workstation reads: in the
            // attachment that wrote them the server's choices and costs are not those.
            db.detach();
            db.attach(params);
            ready = true;
        } catch (const std::exception &e) {
            std::fprintf(stderr, "purchase side: %s\n", e.what());
        }
    }

    TempDataFolder folder;
    QString path;
    fb::Attachment db;
    bool ready = false;
};

Environment &environment()
{
    static Environment env;
    return env;
}

// The page fetches of this attachment so far, read in a transaction of its own so that the
// monitoring tables are read afresh.
qint64 pageFetches(fb::Attachment &db)
{
    fb::Transaction tx(db);
    tx.start();
    fb::Statement st(db, tx,
                     QStringLiteral("SELECT I.MON$PAGE_FETCHES FROM MON$ATTACHMENTS A JOIN "
                                    "MON$IO_STATS I ON I.MON$STAT_ID = A.MON$STAT_ID WHERE "
                                    "A.MON$ATTACHMENT_ID = CURRENT_CONNECTION"));
    auto cursor = st.openCursor();
    qint64 fetches = 0;
    if (cursor->fetch())
        fetches = cursor->value(0).toLongLong();
    cursor.reset();
    tx.commit();
    return fetches;
}

// Reads every column of every row; the rows read.
int readAll(fb::Attachment &db, const QString &sql)
{
    fb::Transaction tx(db);
    tx.start();
    fb::Statement st(db, tx, sql);
    st.bind(0, sampleIssuerId(0)).bind(1, kFrom).bind(2, kTo);
    auto cursor = st.openCursor();
    int rows = 0;
    while (cursor->fetch()) {
        for (int c = 0; c < cursor->columnCount(); ++c)
            benchmark::DoNotOptimize(cursor->value(c));
        ++rows;
    }
    cursor.reset();
    tx.commit();
    return rows;
}

struct Figures
{
    int rows = 0;
    qint64 fetches = 0;
    double milliseconds = 0;
};

void BM_Read(benchmark::State &state, const Read *read, const Read *raw, bool addsRrRows)
{
    Environment &env = environment();
    if (!env.ready) {
        state.SkipWithError("no database");
        return;
    }
    const auto measure = [&env](const QString &sql, int iterations) {
        Figures f;
        // The cost of asking for the count, taken off the read's.
        const qint64 first = pageFetches(env.db);
        const qint64 asking = pageFetches(env.db) - first;
        const qint64 before = pageFetches(env.db);
        f.rows = readAll(env.db, sql);
        f.fetches = pageFetches(env.db) - before - asking;
        std::vector<double> times;
        for (int i = 0; i < iterations; ++i) {
            const auto start = std::chrono::steady_clock::now();
            readAll(env.db, sql);
            times.push_back(millisecondsSince(start));
        }
        f.milliseconds = median(times);
        return f;
    };
    // Each read once before it is measured, so the metadata and the pages are in the cache.
    readAll(env.db, read->sql);
    readAll(env.db, raw->sql);
    Figures view;
    Figures table;
    Figures added;
    for (auto _ : state) {
        view = measure(read->sql, 5);
        table = measure(raw->sql, 5);
        if (addsRrRows) {
            for (const Read &rows : kAddedRows) {
                readAll(env.db, rows.sql);
                const Figures part = measure(rows.sql, 5);
                added.rows += part.rows;
                added.fetches += part.fetches;
                added.milliseconds += part.milliseconds;
            }
        }
    }
    if (addsRrRows) {
        state.counters["added_raw_rows"] = added.rows;
        state.counters["added_raw_fetches"] = double(added.fetches);
        state.counters["added_raw_ms"] = added.milliseconds;
    }
    state.counters["rows"] = view.rows;
    state.counters["fetches"] = double(view.fetches);
    state.counters["ms"] = view.milliseconds;
    state.counters["raw_rows"] = table.rows;
    state.counters["raw_fetches"] = double(table.fetches);
    state.counters["raw_ms"] = table.milliseconds;
    state.counters["fetch_ratio"] = table.fetches ? double(view.fetches) / table.fetches : 0.0;
    state.counters["time_ratio"]
        = table.milliseconds > 0 ? view.milliseconds / table.milliseconds : 0.0;
    state.SetLabel(read->name);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::RegisterBenchmark("BM_PurchaseRegister", BM_Read, &kReads[0], &kReads[1], true)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_PurchaseStatement", BM_Read, &kReads[2], &kReads[3], true)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_JpkFaInvoices", BM_Read, &kReads[4], &kReads[5], false)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
