// The FA(3) writer over a generated database of full size: the e-invoices of 10,000 stored
// invoices in a row, each timed, beside the raw reads of the same invoices (the view's row,
// its item rows, the issuer and the customer records) timed alone in the same run; and one
// invoice of 1,000 lines. Every figure is a median; the summary at the end lists them.

#include "BenchSampleDatabase.h"
#include "SampleData.h"
#include "TempDataFolder.h"

#include <EInvoice.h>

#include <AInvoiceDocument.h>
#include <Attachment.h>
#include <ConfigurationFactory.h>
#include <DataAccess.h>
#include <DocumentItems.h>
#include <IniFile.h>
#include <StartupError.h>
#include <Statement.h>
#include <TFormDatabase.h>
#include <Transaction.h>
#include <Weakmethods.h>

#include <QCoreApplication>

#include <benchmark/benchmark.h>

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

constexpr int Invoices = 10000;
constexpr int LongInvoiceLines = 1000;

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
        if (!placeSampleDatabase(configuration.get(), programDir, sample))
            return;
        module = std::make_unique<TFormDatabase>();
        module->setServices(configuration.get(), ini.get(), &logger);
        ready = connectDatabaseFromIni();
        if (!ready) {
            std::fprintf(stderr, "connect failed, start-up level %d\n", startupErrorLevel());
            return;
        }
        // The e-invoices are dated today: no question about another issue date.
        setClockSource([] { return QDateTime(QDate(2026, 3, 15), QTime(10, 0)); });
        DataAccessI::Ptr numbers = DataAccessI::openQueryAccess(
            59,
            QStringLiteral("SELECT FIRST %1 NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA FROM "
                           "FAKTURY ORDER BY NR_FAKTURY")
                .arg(Invoices),
            true);
        if (!numbers)
            return;
        for (numbers->first(); !numbers->eof(); numbers->next())
            invoices.push_back({numbers->getString(QStringLiteral("NR_FAKTURY")),
                                numbers->getString(QStringLiteral("ID_SPRZEDAWCY")),
                                numbers->getString(QStringLiteral("ID_KONTRAHENTA"))});
        numbers.reset();
        ready = int(invoices.size()) == Invoices && storeLongInvoice();
    }

    bool storeLongInvoice()
    {
        DocumentItems *items = newDocumentItems();
        items->setDefaultVatRate(QStringLiteral("23"));
        for (int i = 0; i < LongInvoiceLines; ++i) {
            IItem *item = items->newItem();
            item->setName(QStringLiteral("Część zamienna nr %1").arg(i + 1));
            item->setUnit(QStringLiteral("szt."));
            item->setQuantity(1 + i % 3);
            item->setNetUnitPrice(10.0 + i % 50);
            item->setVatRate(i % 4 ? QStringLiteral("23") : QStringLiteral("8"));
            items->add(item);
        }
        items->renumber(true);
        items->computeVatRates();
        std::unique_ptr<BenchInvoice, ReleaseDeleter> invoice(new BenchInvoice(false, items));
        invoice->setNumber(longNumber);
        invoice->setVendorIdent(invoices.front().issuer);
        invoice->setPurchaserIdent(sampleCustomerId(42));
        invoice->getHeader().setIssueDate(QDate(2026, 3, 15));
        invoice->getHeader().setSaleDate(QDate(2026, 3, 15));
        invoice->getHeader().setPaymentDate(QDate(2026, 3, 29));
        invoice->getHeader().setPaymentForm(QStringLiteral("przelewem"));
        return invoice->save(false);
    }

    struct Stored
    {
        QString number;
        QString issuer;
        QString customer;
    };

    SampleSize size = fullSize();
    TempDataFolder folder;
    QuietLogger logger;
    ReleasePtr<IConfiguration> configuration;
    ReleasePtr<IIniFile> ini;
    std::unique_ptr<TFormDatabase> module;
    std::vector<Stored> invoices;
    const QString longNumber = QStringLiteral("1000/03/2026/B");
    bool ready = false;
};

Environment &environment()
{
    static Environment env;
    return env;
}

// The e-invoice of one stored invoice, written to memory; false when it could not be made.
bool writeEInvoice(const QString &number, ILogging *logger, QByteArray &out)
{
    std::unique_ptr<IEInvoiceDocument> writer = newEInvoice(currentDateTime(), logger, 0);
    writer->writeHeader();
    if (writer->generateContent(number) != 0)
        return false;
    out = static_cast<EInvoice *>(writer.get())->toXml();
    return true;
}

// What the writer has to read of one invoice, with bound parameters and nothing else.
void rawReads(fb::Attachment &db, const Environment::Stored &stored)
{
    fb::Transaction tx(db);
    tx.start();
    auto readAll = [&](const QString &sql, const QString &key) {
        fb::Statement statement(db, tx, sql);
        statement.bind(0, key);
        auto cursor = statement.openCursor();
        int rows = 0;
        while (cursor->fetch())
            ++rows;
        cursor->close();
        return rows;
    };
    readAll(QStringLiteral("SELECT * FROM V_E_INVOICES WHERE NR_FAKTURY = ?"), stored.number);
    readAll(QStringLiteral("SELECT * FROM V_E_INVOICES_ITEMS WHERE NR_FAKTURY = ?"),
            stored.number);
    readAll(QStringLiteral("SELECT * FROM SPRZEDAWCY WHERE IDENT = ?"), stored.issuer);
    readAll(QStringLiteral("SELECT * FROM KONTRAHENCI WHERE IDENT = ?"), stored.customer);
    tx.commit();
}

void BM_EInvoicesOfStoredInvoicesVsRawReads(benchmark::State &state)
{
    Environment &env = environment();
    if (!env.ready) {
        state.SkipWithError("no database");
        return;
    }
    std::vector<double> writeTimes;
    std::vector<double> rawTimes;
    bool allWritten = true;
    for (auto _ : state) {
        for (int i = 0; i < Invoices; ++i) {
            const Environment::Stored &stored = env.invoices[size_t(i)];
            // Alternated, so a slower moment of the loaded machine falls on both.
            for (int turn = 0; turn < 2; ++turn) {
                const Clock::time_point start = Clock::now();
                if ((turn + i) % 2 == 0) {
                    QByteArray xml;
                    allWritten = writeEInvoice(stored.number, &env.logger, xml) && allWritten;
                    writeTimes.push_back(millisecondsSince(start));
                } else {
                    rawReads(env.module->connection(0), stored);
                    rawTimes.push_back(millisecondsSince(start));
                }
            }
        }
    }
    if (!allWritten)
        state.SkipWithError("an e-invoice could not be written");
    state.counters["fa3_ms"] = median(writeTimes);
    state.counters["raw_ms"] = median(rawTimes);
    medians()["FA(3) of a stored invoice"] = median(writeTimes);
    medians()["raw reads of the same invoice"] = median(rawTimes);
}
BENCHMARK(BM_EInvoicesOfStoredInvoicesVsRawReads)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_EInvoiceOfThousandLines(benchmark::State &state)
{
    Environment &env = environment();
    if (!env.ready) {
        state.SkipWithError("no database");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        QByteArray xml;
        const Clock::time_point start = Clock::now();
        if (!writeEInvoice(env.longNumber, &env.logger, xml))
            state.SkipWithError("not written");
        times.push_back(millisecondsSince(start));
    }
    state.counters["fa3_ms"] = median(times);
    medians()["FA(3) of a 1,000-line invoice"] = median(times);
}
BENCHMARK(BM_EInvoiceOfThousandLines)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fprintf(stderr, "\nmedians (ms):\n");
    for (const auto &[name, value] : medians())
        std::fprintf(stderr, "  %-34s %8.3f\n", name.c_str(), value);
    return 0;
}
