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
//
// Then (BM_PurchaseSideScaling) the register's and the statement's month reads by page
// fetches over the sample and over one with twice the sales (the invoices, the month's sales
// and the month's sales corrections doubled, the purchases kept), each without and with the
// older RR invoices, and with the older RR invoices over twice their history before the month
// (the month's own the same), with the index statistics as the data were generated and as
// recomputed for every index (as a restore leaves them): a month's purchase read should cost
// what the month holds, whatever the sales and however long the history, so each figure of
// twice the sales or of twice the history should stay within 10 % of the single one's. A
// table of them is printed after the benchmarks, with the rough times of the reads.
// GARVANTO_PURCHASE_SIDE_DOCUMENTS sets a smaller sample for a quick run (the month's sales a tenth
// of it, its purchases a fiftieth).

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
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// The sample's invoices: 100,000 unless GARVANTO_PURCHASE_SIDE_DOCUMENTS names fewer.
int sampleDocuments()
{
    bool ok = false;
    const int documents = qEnvironmentVariableIntValue("GARVANTO_PURCHASE_SIDE_DOCUMENTS", &ok);
    return ok && documents >= 1000 ? documents : 100000;
}

// The sample with salesScale times its sales (the invoices and the month's sales), the
// month's purchases kept.
SampleSize purchaseSideSize(int salesScale = 1)
{
    const int documents = sampleDocuments();
    SampleSize size;
    size.issuers = 3;
    size.customers = 5000;
    size.wares = 500;
    size.documents = documents * salesScale;
    size.itemsPerDocument = 3;
    size.monthSales = documents / 10 * salesScale;
    size.monthPurchases = documents / 50;
    return size;
}

const QDate kFrom = sampleMonthStart();
const QDate kTo = kFrom.addMonths(1).addDays(-1);

// Older RR invoices added over the 30 months before the sample's month and in it: one a day
// for each issuer, a correction of every fourth.
const int kRrDays = 930;

// The days of older RR invoices with historyScale times the history before the month, the
// month's own the same.
int rrDays(int historyScale)
{
    return kRrDays * historyScale;
}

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

// Recomputes the statistics of every index of the tables, or of the whole database when
// none are named, as a restore leaves them.
void recomputeStatistics(fb::Attachment &db, const QString &tables = QString())
{
    fb::Transaction statistics(db);
    statistics.start();
    fb::Statement(db, statistics,
                  QStringLiteral("EXECUTE BLOCK AS DECLARE N CHAR(63); BEGIN FOR SELECT "
                                 "RDB$INDEX_NAME FROM RDB$INDICES")
                      + (tables.isEmpty() ? QString()
                                          : QStringLiteral(" WHERE RDB$RELATION_NAME IN (") + tables
                                                + QLatin1Char(')'))
                      + QStringLiteral(" INTO N DO EXECUTE STATEMENT 'SET STATISTICS INDEX ' "
                                       "|| TRIM(N); END"))
        .execute();
    statistics.commit();
}

// Adds the older RR invoices of the given days up to the month's end with their lines, and
// their corrections, in one transaction; with takeStatistics the statistics of the indexes of
// their tables are taken afterwards. Each row is numbered and valued by its day's distance
// from the month, so that the month's rows are the same however long the history. The
// corrections carry the mark the save of a correction of an RR invoice writes.
QString addOlderRrInvoices(fb::Attachment &db, int issuers, int days = kRrDays,
                           bool takeStatistics = true)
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
                       "FORMA_PL, TYP_ZWOLNIENIA, SUB_TYPE_OF_CORRECTION, KOREKTA_RR) VALUES (?, "
                       "?, ?, ?, '', ?, ?, ?, -100, -7, -107, 'netto', 1, 'PLN', 'F', 'waga', "
                       "'gotówka', 0, 0, 1)"));
    fb::Statement correctionLine(
        db, tx,
        QStringLiteral("INSERT INTO WYST_POZYCJE_KORYG (NR_F_KORYG, LP, NAZWA, ILOSC, VAT, JM, "
                       "NETTO, NETTO_JEDN, KWOTAVAT, BRUTTO, CODE, BRUTTO_JEDN, PKWIU) VALUES "
                       "(?, 1, 'Pszenica', ?, '7', 'kg', ?, 1, ?, ?, '', 0, '')"));
    const QDate first = kFrom.addDays(-(days - 30));
    // Far enough before the longest history that every number is positive.
    const int dayZero = 4 * kRrDays;
    for (int day = 0; day < days; ++day) {
        const QDate date = first.addDays(day);
        if (date > kTo)
            break;
        for (int i = 0; i < issuers; ++i) {
            const int n = int(kFrom.daysTo(date) + dayZero) * issuers + i;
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
    if (takeStatistics)
        recomputeStatistics(db, QStringLiteral("'FAKTURY', 'WYST_POZYCJE', 'FAKTURY_KORYG', "
                                               "'WYST_POZYCJE_KORYG'"));
    return QString();
}

// Adds a correction of every twentieth of the month's sales invoices, a line each, so that
// the month's sales corrections grow with its sales, as they do in a firm.
void addSalesCorrections(fb::Attachment &db, int monthSales)
{
    fb::Transaction tx(db);
    tx.start();
    fb::Statement correction(
        db, tx,
        QStringLiteral("INSERT INTO FAKTURY_KORYG (NR_F_KORYG, NR_FAKTURY, ID_SPRZEDAWCY, "
                       "ID_KONTRAHENTA, ID_KONTRAHENTA2, DATA_WYST, DATA_SP, DATA_PL, NETTO, "
                       "WARTOSCVAT, BRUTTO, LICZOD, KURS, WALUTA, RODZAJ_KOR, PRZYCZ_KOR, "
                       "FORMA_PL, TYP_ZWOLNIENIA, SUB_TYPE_OF_CORRECTION, KOREKTA_RR) VALUES (?, "
                       "?, ?, ?, '', ?, ?, ?, -10, -2.3, -12.3, 'netto', 1, 'PLN', 'F', 'rabat', "
                       "'przelew', 0, 0, 0)"));
    fb::Statement line(db, tx,
                       QStringLiteral("INSERT INTO WYST_POZYCJE_KORYG (NR_F_KORYG, LP, NAZWA, "
                                      "ILOSC, VAT, JM, NETTO, NETTO_JEDN, KWOTAVAT, BRUTTO, CODE, "
                                      "BRUTTO_JEDN, PKWIU) VALUES (?, 1, 'Usługa 1', 1, '23', "
                                      "'szt.', 100, 100, 23, 123, '', 0, '')"));
    const int days = kFrom.daysInMonth();
    for (int d = 0; d < monthSales; d += 20) {
        const QString invoice
            = QStringLiteral("M%1/%2/%3").arg(d + 1).arg(kFrom.month()).arg(kFrom.year());
        const QString number = QStringLiteral("KS/%1/B").arg(d + 1);
        const QDate on = std::min(kFrom.addDays(d % days + 2), kTo);
        correction.clearBindings();
        correction.bind(0, number)
            .bind(1, invoice)
            .bind(2, sampleIssuerId(0))
            .bind(3, sampleCustomerId(d % purchaseSideSize().customers))
            .bind(4, on)
            .bind(5, on)
            .bind(6, on);
        correction.execute();
        line.clearBindings();
        line.bind(0, number);
        line.execute();
    }
    tx.commit();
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

// ---- the purchase side's reads with twice the sales, and with twice the RR history ----

// One figure of the scaling table: a read over one sample, with or without the older RR
// invoices, its statistics as generated or recomputed.
struct ScaledFigure
{
    const char *read;
    bool rrInvoices;
    bool recomputed;
    int salesScale;
    int historyScale;
    int rows;
    qint64 fetches;
    double milliseconds;
};

std::vector<ScaledFigure> &scaledFigures()
{
    static std::vector<ScaledFigure> figures;
    return figures;
}

// The page fetches of one read of every row, on an attachment that has read it once, and the
// middle time of three more reads.
ScaledFigure fetchesOfRead(fb::Attachment &db, const QString &sql)
{
    readAll(db, sql);
    const qint64 first = pageFetches(db);
    const qint64 asking = pageFetches(db) - first;
    const qint64 before = pageFetches(db);
    ScaledFigure f{};
    f.rows = readAll(db, sql);
    f.fetches = pageFetches(db) - before - asking;
    std::vector<double> times;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        readAll(db, sql);
        times.push_back(millisecondsSince(start));
    }
    f.milliseconds = median(times);
    return f;
}

// Measures the register's and the statement's month reads over a copy of the sample with
// salesScale times the sales, with or without the older RR invoices (historyScale times their
// history before the month), first with the statistics as generated, then recomputed; the
// figures go to scaledFigures(). Empty on success, else what failed.
QString measureScaled(int salesScale, bool rrInvoices, int historyScale)
{
    const SampleSize size = purchaseSideSize(salesScale);
    const QString sample = sampleDatabase(QStringLiteral(GARVANTO_PROGRAM_DIR), size);
    if (sample.isEmpty())
        return QStringLiteral("no sample of %1 invoices").arg(size.documents);
    TempDataFolder folder;
    const QString path = folder.filePath(QStringLiteral("purchase_scaled.fdb"));
    if (!QFile::copy(sample, path))
        return QStringLiteral("cannot copy %1").arg(sample);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    try {
        fb::ConnectionParams params;
        params.path = path;
        fb::Attachment db;
        db.attach(params);
        addSalesCorrections(db, size.monthSales);
        if (rrInvoices) {
            const QString failure
                = addOlderRrInvoices(db, size.issuers, rrDays(historyScale), false);
            if (!failure.isEmpty())
                return failure;
        }
        for (const bool recomputed : {false, true}) {
            if (recomputed)
                recomputeStatistics(db);
            // Read on an attachment of its own, as a workstation reads.
            db.detach();
            db.attach(params);
            for (const Read *read : {&kReads[0], &kReads[2]}) {
                ScaledFigure f = fetchesOfRead(db, read->sql);
                f.read = read->name;
                f.rrInvoices = rrInvoices;
                f.recomputed = recomputed;
                f.salesScale = salesScale;
                f.historyScale = historyScale;
                scaledFigures().push_back(f);
            }
        }
        db.detach();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

void BM_PurchaseSideScaling(benchmark::State &state)
{
    // The sample, twice its sales, and (with the RR invoices) twice their history.
    struct Scales
    {
        int sales;
        bool rr;
        int history;
    };
    const Scales runs[] = {{1, false, 1}, {1, true, 1}, {2, false, 1}, {2, true, 1}, {1, true, 2}};
    for (auto _ : state) {
        scaledFigures().clear();
        for (const Scales &run : runs) {
            const QString failure = measureScaled(run.sales, run.rr, run.history);
            if (!failure.isEmpty()) {
                state.SkipWithError(qPrintable(failure));
                return;
            }
        }
    }
}

// The figure of the read, RR invoices and statistics of single at the given scales; null when
// it was not measured.
const ScaledFigure *scaledFigure(const ScaledFigure &single, int salesScale, int historyScale)
{
    for (const ScaledFigure &f : scaledFigures()) {
        if (f.salesScale == salesScale && f.historyScale == historyScale
            && f.rrInvoices == single.rrInvoices && f.recomputed == single.recomputed
            && std::strcmp(f.read, single.read) == 0)
            return &f;
    }
    return nullptr;
}

// The scaling table: per read, RR invoices and statistics, the fetches over the sample, over
// twice its sales and (with RR invoices) over twice their history, each change and whether it
// is within 10 %; then the rows and the rough times.
void printScalingTable()
{
    const std::vector<ScaledFigure> &figures = scaledFigures();
    if (figures.empty())
        return;
    std::printf("\nPurchase side month reads by page fetches, %d and %d sales invoices "
                "(%d and %d in the month), older RR invoices over %d and %d days\n",
                purchaseSideSize(1).documents, purchaseSideSize(2).documents,
                purchaseSideSize(1).monthSales, purchaseSideSize(2).monthSales, rrDays(1),
                rrDays(2));
    std::printf("%-20s %-8s %-13s %10s %10s %8s %10s %8s  %-11s %-17s %s\n", "read", "RR",
                "statistics", "fetches", "sales 2x", "change", "RR hist 2x", "change",
                "within 10 %", "rows", "ms (1x / 2x / hist 2x)");
    const auto change = [](const ScaledFigure &single, const ScaledFigure *other) {
        return other && single.fetches
                   ? 100.0 * double(other->fetches - single.fetches) / double(single.fetches)
                   : 0.0;
    };
    for (const ScaledFigure &single : figures) {
        if (single.salesScale != 1 || single.historyScale != 1)
            continue;
        const ScaledFigure *sales = scaledFigure(single, 2, 1);
        const ScaledFigure *history = single.rrInvoices ? scaledFigure(single, 1, 2) : nullptr;
        const double salesChange = change(single, sales);
        const double historyChange = change(single, history);
        const bool within = std::abs(salesChange) <= 10.0 && std::abs(historyChange) <= 10.0;
        char historyText[16] = "-";
        char historyChangeText[16] = "-";
        if (history) {
            std::snprintf(historyText, sizeof historyText, "%lld",
                          static_cast<long long>(history->fetches));
            std::snprintf(historyChangeText, sizeof historyChangeText, "%+.1f%%", historyChange);
        }
        char rows[32];
        std::snprintf(rows, sizeof rows, "%d/%d/%s", single.rows, sales ? sales->rows : -1,
                      history ? QByteArray::number(history->rows).constData() : "-");
        char times[48];
        std::snprintf(times, sizeof times, "%.1f / %.1f / %s", single.milliseconds,
                      sales ? sales->milliseconds : 0.0,
                      history ? QByteArray::number(history->milliseconds, 'f', 1).constData()
                              : "-");
        std::printf("%-20s %-8s %-13s %10lld %10lld %+7.1f%% %10s %8s  %-11s %-17s %s\n",
                    single.read, single.rrInvoices ? "with" : "without",
                    single.recomputed ? "recomputed" : "as generated",
                    static_cast<long long>(single.fetches),
                    static_cast<long long>(sales ? sales->fetches : 0), salesChange, historyText,
                    historyChangeText, within ? "yes" : "NO", rows, times);
    }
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
    benchmark::RegisterBenchmark("BM_PurchaseSideScaling", BM_PurchaseSideScaling)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printScalingTable();
    return 0;
}
