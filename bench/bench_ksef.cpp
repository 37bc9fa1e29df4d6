// The FA(3) writer over a generated database of full size: the e-invoices of 10,000 stored
// invoices in a row, each timed, beside the raw reads of the same invoices (the document's
// row, its item rows, the issuer and the customer records) timed alone in the same run: read
// as the writer reads them (the procedures over the views) and, for every tenth invoice, by
// a statement over the views themselves, prepared at each read; and one invoice of 1,000
// lines. Every figure is a median; the summary at the end lists them.
//
// With GARVANTO_FA3_DIGESTS naming a file, the number and SHA-1 of every e-invoice written
// go into it, one line each: two builds that must write the same bytes compare their files.

#include "BenchSampleDatabase.h"
#include "MessageRecorder.h"
#include "SampleData.h"
#include "TempDataFolder.h"

#include <EInvoice.h>
#include <FakeKsefServer.h>
#include <KsefApiClient.h>
#include <KsefCrypto.h>

#include <ExternalPrograms.h>
#include <HttpTransport.h>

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
#include <TestPaths.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// GARVANTO_FA3_INVOICES may ask for fewer (a quick comparison of two builds' bytes).
const int Invoices = [] {
    bool ok = false;
    const int asked = qEnvironmentVariableIntValue("GARVANTO_FA3_INVOICES", &ok);
    return ok && asked > 0 && asked < 10000 ? asked : 10000;
}();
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
        setClockSource([] { return QDateTime(QDate(2026, 3, 15), QTime(10, 0)); });
        // An invoice issued on another day asks whether to keep its date: the user keeps it,
        // and the whole e-invoice is written.
        answers.setDefaultAnswer(mrNo);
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

    SampleSize size = fullSampleSize();
    TempDataFolder folder;
    QuietLogger logger;
    MessageRecorder answers;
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

// What the writer has to read of one invoice, with bound parameters and nothing else:
// through the procedures the writer reads, or through statements over the views.
void rawReads(TFormDatabase &module, const Environment::Stored &stored, bool throughViews)
{
    // In the data module's open transaction, as the writer reads: a transaction of their own
    // would add the commit's write to the disk.
    fb::Attachment &db = module.connection(0);
    fb::Transaction &tx = module.transaction(0);
    if (!tx.isActive())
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
    if (throughViews) {
        readAll(QStringLiteral("SELECT * FROM V_E_INVOICES WHERE NR_FAKTURY = ?"), stored.number);
        readAll(QStringLiteral("SELECT * FROM V_E_INVOICES_ITEMS WHERE NR_FAKTURY = ?"),
                stored.number);
    } else {
        readAll(QStringLiteral("SELECT * FROM P_E_INVOICE(?)"), stored.number);
        readAll(QStringLiteral("SELECT * FROM P_E_INVOICE_ITEMS(?)"), stored.number);
    }
    readAll(QStringLiteral("SELECT * FROM SPRZEDAWCY WHERE IDENT = ?"), stored.issuer);
    readAll(QStringLiteral("SELECT * FROM KONTRAHENCI WHERE IDENT = ?"), stored.customer);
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
    std::vector<double> viewTimes;
    double wholeRun = 0.0;
    bool allWritten = true;
    QFile digests(qEnvironmentVariable("GARVANTO_FA3_DIGESTS"));
    if (!digests.fileName().isEmpty() && !digests.open(QIODevice::WriteOnly)) {
        state.SkipWithError("the digest file cannot be written");
        return;
    }
    for (auto _ : state) {
        const Clock::time_point runStart = Clock::now();
        for (int i = 0; i < Invoices; ++i) {
            const Environment::Stored &stored = env.invoices[size_t(i)];
            // Alternated, so a slower moment of the loaded machine falls on both.
            for (int turn = 0; turn < 2; ++turn) {
                const Clock::time_point start = Clock::now();
                if ((turn + i) % 2 == 0) {
                    QByteArray xml;
                    if (!writeEInvoice(stored.number, &env.logger, xml)) {
                        if (allWritten)
                            std::fprintf(stderr, "not written: %s\n", qPrintable(stored.number));
                        allWritten = false;
                    }
                    writeTimes.push_back(millisecondsSince(start));
                    if (digests.isOpen())
                        digests.write(
                            stored.number.toUtf8() + ' '
                            + QCryptographicHash::hash(xml, QCryptographicHash::Sha1).toHex()
                            + '\n');
                } else {
                    rawReads(*env.module, stored, false);
                    rawTimes.push_back(millisecondsSince(start));
                }
            }
            if (i % 10 == 0) {
                const Clock::time_point start = Clock::now();
                rawReads(*env.module, stored, true);
                viewTimes.push_back(millisecondsSince(start));
            }
        }
        wholeRun = millisecondsSince(runStart);
    }
    if (!allWritten)
        state.SkipWithError("an e-invoice could not be written");
    state.counters["fa3_ms"] = median(writeTimes);
    state.counters["raw_ms"] = median(rawTimes);
    state.counters["raw_views_ms"] = median(viewTimes);
    state.counters["run_s"] = wholeRun / 1000.0;
    medians()["FA(3) of a stored invoice"] = median(writeTimes);
    medians()["raw reads of the same invoice"] = median(rawTimes);
    medians()["the same reads over the views"] = median(viewTimes);
    medians()["whole run of 10,000 (all reads)"] = wholeRun;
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
    std::vector<double> rawTimes;
    std::vector<double> viewTimes;
    const Environment::Stored stored{env.longNumber, env.invoices.front().issuer,
                                     sampleCustomerId(42)};
    for (auto _ : state) {
        QByteArray xml;
        const Clock::time_point start = Clock::now();
        if (!writeEInvoice(env.longNumber, &env.logger, xml))
            state.SkipWithError("not written");
        times.push_back(millisecondsSince(start));
        Clock::time_point rawStart = Clock::now();
        rawReads(*env.module, stored, false);
        rawTimes.push_back(millisecondsSince(rawStart));
        rawStart = Clock::now();
        rawReads(*env.module, stored, true);
        viewTimes.push_back(millisecondsSince(rawStart));
    }
    state.counters["fa3_ms"] = median(times);
    state.counters["raw_ms"] = median(rawTimes);
    state.counters["raw_views_ms"] = median(viewTimes);
    medians()["FA(3) of a 1,000-line invoice"] = median(times);
    medians()["raw reads of the 1,000-line invoice"] = median(rawTimes);
    medians()["the same over the views"] = median(viewTimes);
}
BENCHMARK(BM_EInvoiceOfThousandLines)->Unit(benchmark::kMillisecond)->Iterations(20);

// 100 FA(3) files sent into one online session of the loopback KSeF (no rate limit): per
// invoice the encryption run of the helper program, the send and the first status request
// (the send action's one-second pause left out); beside it, in the same run, the raw
// in-process crypto of the same files (AES-256-CBC, two SHA-256, Base64) and the bare loopback
// round trip of one HTTPS request on a new connection. Where the time goes: the same
// encryption run of the helper alone, the helper's bare start (no command: it only loads and
// exits) and one round trip over a connection kept open.
struct SendEnvironment
{
    SendEnvironment()
    {
        // The FA(3) benchmarks before this one fix the program's clock to a day in March;
        // the loopback KSeF issues its certificates and tokens by the real clock, and a
        // client living in March finds no certificate valid yet and opens no session.
        setClockSource({});
        configuration = createConfiguration(1, QStringLiteral("2026.08"),
                                            folder.filePath(QStringLiteral("bin/garvanto")));
        server = std::make_unique<FakeKsefServer>(folder.path());
        const QString nip = QStringLiteral("5265877635");
        token = QStringLiteral("20251010-EC-2A1B3C4D5E-6F7A8B9C0D-1E|nip-") + nip
                + QStringLiteral("|0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
        server->setKsefToken(token);
        QFile plain(QStringLiteral(GARVANTO_TEST_FIXTURE_DIR
                                   "/ksef/test-vectors/session-encryption/plain-invoice.xml"));
        if (!plain.open(QIODevice::ReadOnly))
            return;
        const QByteArray xml = plain.readAll();
        for (int i = 0; i < 100; ++i) {
            QByteArray copy = xml;
            copy.replace("<P_2>FV2026/02/150</P_2>", QByteArray("<P_2>FV2026/02/" + QByteArray::number(1000 + i) + "</P_2>"));
            const QString name = QStringLiteral("e-Faktura_KSeF_%1.xml").arg(i);
            QFile f(configuration->getDataFolder() + name);
            if (!f.open(QIODevice::WriteOnly))
                return;
            f.write(copy);
            files.push_back(name);
            contents.push_back(copy);
        }
        endpoint = KsefApiClient::endpointFor(configuration.get(), nullptr, 2);
        endpoint.baseUrl = server->apiAddress() + QLatin1Char('/');
        endpoint.caFile = server->caFile();
        endpoint.clientExePath = QStringLiteral(GARVANTO_PROGRAM_DIR "/ksef_client_cli");
        endpoint.authPollIntervalMs = 20;
        ready = true;
    }

    TempDataFolder folder;
    ReleasePtr<IConfiguration> configuration;
    std::unique_ptr<FakeKsefServer> server;
    QString token;
    KsefEndpoint endpoint;
    std::vector<QString> files;
    std::vector<QByteArray> contents;
    bool ready = false;
};

void BM_HundredInvoicesInOneSession(benchmark::State &state)
{
    SendEnvironment env;
    if (!env.ready) {
        state.SkipWithError("no invoices");
        return;
    }
    std::vector<double> sendTimes;
    std::vector<double> cryptoTimes;
    std::vector<double> roundTrips;
    std::vector<double> keptRoundTrips;
    std::vector<double> helperRuns;
    std::vector<double> helperStarts;
    bool allSent = true;
    bool helperRan = true;
    for (auto _ : state) {
        KsefApiClient api(env.configuration.get(), QStringLiteral("5265877635"), env.token,
                          env.endpoint);
        // Login and session are made once, before the timed invoices.
        if (api.getSessionReferenceNumber().isEmpty()) {
            state.SkipWithError("no session");
            return;
        }
        const QString session = api.getSessionReferenceNumber();
        const QByteArray key = KsefCrypto::randomBytes(32);
        const QByteArray iv = KsefCrypto::randomBytes(16);
        HttpRequest ping;
        ping.url = env.server->apiAddress() + QStringLiteral("/ping");
        ping.caFile = env.server->caFile();
        HttpRequest keptPing = ping;
        keptPing.connections = std::make_shared<HttpConnectionCache>();
        HttpTransport::perform(keptPing); // opens the connection the timed ones keep using
        for (size_t i = 0; i < env.files.size(); ++i) {
            Clock::time_point start = Clock::now();
            const QString reference = api.SendInvoice(env.files[i]);
            const InvoiceStatusInfo status = api.GetInvoiceStatusFromSession(session, reference);
            sendTimes.push_back(millisecondsSince(start));
            allSent = allSent && !reference.isEmpty() && status.statusCode == 200;

            start = Clock::now();
            const QByteArray cipher = KsefCrypto::aes256CbcEncrypt(key, iv, env.contents[i], nullptr);
            const QByteArray body = KsefCrypto::sha256(env.contents[i]).toBase64()
                                    + KsefCrypto::sha256(cipher).toBase64() + cipher.toBase64();
            benchmark::DoNotOptimize(body);
            cryptoTimes.push_back(millisecondsSince(start));

            start = Clock::now();
            benchmark::DoNotOptimize(HttpTransport::perform(ping));
            roundTrips.push_back(millisecondsSince(start));

            start = Clock::now();
            benchmark::DoNotOptimize(HttpTransport::perform(keptPing));
            keptRoundTrips.push_back(millisecondsSince(start));

            const QStringList encrypt{QStringLiteral("encrypt-invoice"),
                                      QStringLiteral("--invoice_filename"), env.files[i],
                                      QStringLiteral("--session_reference"), session,
                                      QStringLiteral("--app_name"), env.endpoint.appName,
                                      QStringLiteral("--working_folder"),
                                      env.endpoint.workingFolder,
                                      QStringLiteral("--data_folder"), env.endpoint.dataFolder};
            start = Clock::now();
            helperRan = executeExternalProgram(env.endpoint.clientExePath, encrypt, 60000)
                        && helperRan;
            helperRuns.push_back(millisecondsSince(start));

            start = Clock::now();
            executeExternalProgram(env.endpoint.clientExePath, {}, 60000); // exit code 2
            helperStarts.push_back(millisecondsSince(start));
        }
    }
    if (!allSent)
        state.SkipWithError("an invoice was not sent or not accepted");
    if (!helperRan)
        state.SkipWithError("an encryption run of the helper failed");
    state.counters["send_ms"] = median(sendTimes);
    state.counters["crypto_ms"] = median(cryptoTimes);
    state.counters["roundtrip_ms"] = median(roundTrips);
    state.counters["kept_roundtrip_ms"] = median(keptRoundTrips);
    state.counters["helper_run_ms"] = median(helperRuns);
    state.counters["helper_start_ms"] = median(helperStarts);
    medians()["KSeF send + first status"] = median(sendTimes);
    medians()["in-process crypto of the file"] = median(cryptoTimes);
    medians()["bare loopback HTTPS round trip"] = median(roundTrips);
    medians()["round trip, kept connection"] = median(keptRoundTrips);
    medians()["helper encryption run alone"] = median(helperRuns);
    medians()["helper bare start (no command)"] = median(helperStarts);
}
BENCHMARK(BM_HundredInvoicesInOneSession)->Unit(benchmark::kMillisecond)->Iterations(1);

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
