// The report engine from a filled invoice template to a finished PDF: a one-page
// invoice, a 1,000-line invoice, and a batch of 100 invoices into one file. The peak
// resident memory of the process is reported beside each figure; run the 1,000-line
// case alone (--benchmark_filter=Lines1000) for its own peak. The Stored cases take the
// whole way of a printout: a stored invoice loaded by its number, the common sections and
// the work tables filled, the template laid out and the PDF written.

#include "BenchSampleDatabase.h"
#include "ShippedDatabases.h"
#include "TempDataFolder.h"

#include <AdvanceChain.h>
#include <Attachment.h>
#include <DocumentItems.h>
#include <IniFile.h>
#include <Invoice.h>
#include <Statement.h>
#include <TFormDatabase.h>
#include <Transaction.h>

#include <ConfigurationFactory.h>
#include <FakturyPrintSettings.h>
#include <Report.h>
#include <QrCodePayment.h>
#include <ReportComponent.h>
#include <ReportDataset.h>
#include <TFormReports.h>
#include <TestPaths.h>

#include <QApplication>
#include <QDate>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>

namespace {

// On Linux ru_maxrss is in kilobytes, so 204800 comes out as 200 MB. It is the process's
// high-water mark and never falls, so a case that runs after a larger one reports at least the
// larger one's peak.
double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Fills the invoice template as the document printout does: header, parties,
// items, the VAT summary, totals and the accounts.
std::unique_ptr<Report> filledInvoice(int lines, int number)
{
    auto report = createReport(rtFrxInvoice);
    report->setMemoText("MemoNumber", QString("nr %1/12/2026").arg(number), false);
    report->setMemoText("MemoHeaderDates", "13.12.2026, Łódź\n13.12.2026\nprzelew, 14 dni", true);
    report->setMemoText("MemoSellerBoldData", "Auto-Serwis Zażółć Sp. z o.o.", true);
    report->setMemoText("MemoSellerData", "ul. Piotrkowska 1\n90-001 Łódź\nNIP: 526-025-02-74",
                        true);
    report->setMemoText("MemoPurchaserBoldData", "Nowak & Syn S.A.", true);
    report->setMemoText("MemoPurchaserData", "ul. Długa 5\n00-950 Warszawa\nNIP: 123-456-32-18",
                        true);
    report->setVisible("lblKwotaVAT", true);
    auto items = std::make_shared<ReportDataset>(
        "Items", QStringList{"LP", "NAZWA", "ILOSC", "VAT", "JM", "NETTO_JEDN", "NETTO", "KWOTAVAT",
                             "BRUTTO", "OPIS"});
    // Summed along with the rows, so that the rate row and the summary memos agree with the items.
    // Three lines give 101 + 102 + 103 = 306 net, hence 70.38 VAT and 376.38 gross.
    double net = 0;
    for (int i = 1; i <= lines; ++i) {
        const double value = 100.0 + i;
        net += value;
        // The values are matched to the column names by position, so both lists must change
        // together. The quantity is 1, which is why the unit net and the line net are the same
        // value.
        items->appendRow(QVariantList{i, QString("Wymiana oleju silnikowego, pozycja %1").arg(i), 1,
                                      "23", "szt.", value, value, value * 0.23, value * 1.23,
                                      QString()});
    }
    report->bindDataset(items);
    auto rates = std::make_shared<ReportDataset>("stawkiVAT",
                                                 QStringList{"NETTO", "VAT", "KWOTAVAT", "BRUTTO"});
    // One row is enough because every line above is at 23 %; a second rate among the items would
    // need its own row here.
    rates->appendRow(QVariantList{net, "23", net * 0.23, net * 1.23});
    report->bindDataset(rates);
    report->setMemoText("MemoSummaryNetto", QString::number(net, 'f', 2), true);
    report->setMemoText("MemoSummaryVat", QString::number(net * 0.23, 'f', 2), true);
    report->setMemoText("MemoSummaryGross", QString::number(net * 1.23, 'f', 2), true);
    report->setMemoText("MemoSummaryValue", QString::number(net * 1.23, 'f', 2) + " zł", true);
    report->setMemoText("MemoSummaryInWordsPl", "słownie złotych", true);
    report->setStringVariable("VarAccountFirst", "PKO BP 61 1090 1014 0000 0712 1981 2874");
    return report;
}

// What the template-only cases need around the report engine. The order of the members matters:
// the configuration's initializer asks the folder for a path, so the folder comes first, and the
// form, which is handed pointers to the settings and the configuration, comes last and is
// destroyed first.
struct Environment
{
    TempDataFolder folder;
    ReleasePtr<IConfiguration> configuration
        = createConfiguration(1, "2026.08", folder.filePath("bin/garvanto"));
    FakturyPrintSettings settings{nullptr};
    TFormReports form;
    Environment() { form.init(&settings, configuration.get(), nullptr); }
};

// Times filling the template together with laying it out and writing the PDF, since both calls
// stand inside the loop; the Environment is built before it and stays out of the figure. Each pass
// writes under the same name.
void runInvoice(benchmark::State &state, int lines)
{
    Environment env;
    for (auto _ : state) {
        auto report = filledInvoice(lines, 1);
        QString name = "Faktura_1_12_2026";
        if (!outputReport(omPdfIntoDataFolder, report.get(), name, pkSingle))
            state.SkipWithError("PDF not written");
    }
    // Read once after the loop, from the form's own invoice template rather than from the report,
    // which is gone by then. The count therefore describes what the last pass left prepared.
    state.counters["pages"] = env.form.getTemplate(rtFrxInvoice)->prepared.pageCount();
    state.counters["peak_rss_MB"] = peakMegabytes();
}

void BM_InvoiceOnePage(benchmark::State &state)
{
    runInvoice(state, 3);
}
// A fixed iteration count replaces the library's own search for a run length, so the slower cases
// below can ask for just a few passes.
BENCHMARK(BM_InvoiceOnePage)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_InvoiceLines1000(benchmark::State &state)
{
    runInvoice(state, 1000);
}
BENCHMARK(BM_InvoiceLines1000)->Unit(benchmark::kMillisecond)->Iterations(3);

// One iteration is the whole batch, so the reported time covers 100 invoices and has to be divided
// by 100 to compare with the one-page case.
void BM_Batch100InvoicesOneFile(benchmark::State &state)
{
    Environment env;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            auto report = filledInvoice(3, i + 1);
            QString name = QString("Faktura_%1").arg(i + 1);
            // The kind tells the engine where the invoice stands in the joint file: i = 0 opens
            // it, 1 to 98 continue it and 99 closes it. The 99 is tied to the loop's bound of 100.
            const int kind = i == 0 ? pkFirst : i == 99 ? pkLast : pkNext;
            if (!outputReport(omPdfIntoDataFolder, report.get(), name, kind))
                state.SkipWithError("batch output failed");
        }
    }
    state.counters["pages"] = env.form.getTemplate(rtFrxInvoice)->prepared.pageCount();
    state.counters["peak_rss_MB"] = peakMegabytes();
}
BENCHMARK(BM_Batch100InvoicesOneFile)->Unit(benchmark::kMillisecond)->Iterations(2);

// A throwaway working database with one issuer, one customer and invoices of 3 and 1,000
// lines stored through the invoice's own save.
struct StoredEnvironment
{
    // Every early return leaves ready false, which is how the benchmarks learn that the setup
    // failed. The steps depend on each other: the databases are installed before the module
    // connects, and the module has its services before connectDatabaseFromIni(), which takes no
    // arguments.
    StoredEnvironment()
    {
        configuration = createConfiguration(1, QStringLiteral("2026.08"),
                                            QStringLiteral(GARVANTO_PROGRAM_DIR "/garvanto"));
        ini = createIniFile(configuration->getIniPath(), &logger);
        if (!installShippedDatabases(configuration.get()).isEmpty())
            return;
        module = std::make_unique<TFormDatabase>();
        module->setServices(configuration.get(), ini.get(), &logger);
        if (!connectDatabaseFromIni())
            return;
        fb::Attachment &db = module->connection(0);
        fb::Transaction tx(db);
        tx.start();
        // The numbering and the bank account go in before the issuer that refers to them as
        // 'bench' and 'B1'. The idents V1 and K1 are the ones store() puts on each invoice.
        for (const char *sql :
             {"INSERT INTO NUMERACJE (ID_NUMERACJI, FORMAT, AKTUALNY_NUMER, NOWY_MIESIAC, "
              "WSP_UNIJNE_PODST) VALUES ('bench', '#N/#MM/#YYYY', 1, 1, 0)",
              "INSERT INTO KONTO_BANKOWE (ID_BANKU, NAZWA, NUMER) VALUES ('B1', 'PKO BP', "
              "'61 1090 1014 0000 0712 1981 2874')",
              "INSERT INTO SPRZEDAWCY (IDENT, ID_NUMERACJI, FIRMA, NIP, WIDOCZNY, ID_BANK_POD, "
              "ULICA, KOD, MIEJSCOWOSC) VALUES ('V1', 'bench', 'Auto-Serwis Zażółć Sp. z o.o.', "
              "'5260250274', 1, 'B1', 'Piotrkowska 1', '90-001', 'Łódź')",
              "INSERT INTO KONTRAHENCI (IDENT, FIRMA, NIP, ULICA, KOD, MIEJSCOWOSC) VALUES ('K1', "
              "'Nowak & Syn S.A.', '1234563218', 'Długa 5', '00-950', 'Warszawa')"})
            db.executeImmediate(tx, QString::fromUtf8(sql));
        // Committed before the first store(), because the invoice's save is not given this
        // transaction and could not see uncommitted parties from another one.
        tx.commit();
        form.init(&settings, configuration.get(), nullptr);
        // The first failed save stops the rest through the short circuit and leaves ready false.
        // The numbers are a contract with the benchmarks below: 1/12/2026 and 2/12/2026 are the
        // single prints, and B1 to B100 are the batch.
        ready = store(QStringLiteral("1/12/2026"), 3) && store(QStringLiteral("2/12/2026"), 1000);
        for (int i = 0; ready && i < 100; ++i)
            ready = store(QStringLiteral("B%1/12/2026").arg(i + 1), 3);
    }

    // Builds the items, then the totals, and only then the invoice around them; returns what the
    // save reports. The rates are computed after the last line is added, and the amount left to
    // pay is set from the gross total, so a line added later would be missing from both.
    bool store(const QString &number, int lines)
    {
        DocumentItems *items = newDocumentItems();
        items->setDefaultVatRate(QStringLiteral("23"));
        for (int i = 1; i <= lines; ++i) {
            IItem *item = items->newItem();
            item->setName(QStringLiteral("Wymiana oleju silnikowego, pozycja %1").arg(i));
            item->setUnit(QStringLiteral("szt."));
            item->setQuantity(1);
            item->setNetUnitPrice(100.0 + i);
            // Every fourth line is at 8 %. An invoice of 3 lines thus has the single rate 23,
            // while the one of 1,000 has 250 lines at 8 % and 750 at 23 %, so its VAT summary
            // covers two rates.
            item->setVatRate(i % 4 ? QStringLiteral("23") : QStringLiteral("8"));
            items->add(item);
        }
        items->renumber(true);
        items->computeVatRates();
        items->setLeftToPay(items->getGrossTotal(false));
        Invoice invoice(&settings, items,
                        std::make_unique<QrCodePayment>(configuration.get(), true), nullptr);
        invoice.setNumber(number);
        invoice.setVendorIdent(QStringLiteral("V1"));
        invoice.setPurchaserIdent(QStringLiteral("K1"));
        invoice.getHeader().setPaymentForm(QStringLiteral("przelew"));
        invoice.getHeader().setPaymentTerm(QStringLiteral("14 dni"));
        return invoice.save(false);
    }

    // Members are destroyed from the last to the first: the form goes before the settings and
    // configuration it points to, the module before the ini file, configuration and logger it was
    // given, and the folder goes last.
    TempDataFolder folder;
    QuietLogger logger;
    ReleasePtr<IConfiguration> configuration;
    ReleasePtr<IIniFile> ini;
    std::unique_ptr<TFormDatabase> module;
    FakturyPrintSettings settings{nullptr};
    TFormReports form;
    bool ready = false;
};

// Made on first use; let go before the application object (its report form is a widget).
std::unique_ptr<StoredEnvironment> storedEnvironmentHolder;

// A failed setup is kept as well, since the holder is then no longer empty. It is not tried again,
// and each stored case reports its own error from the ready flag.
StoredEnvironment &storedEnvironment()
{
    if (!storedEnvironmentHolder)
        storedEnvironmentHolder = std::make_unique<StoredEnvironment>();
    return *storedEnvironmentHolder;
}

// Loads the stored invoice and prints it; false when either fails.
bool printStored(StoredEnvironment &env, const QString &number, int kind)
{
    Invoice invoice(&env.settings, nullptr,
                    std::make_unique<QrCodePayment>(env.configuration.get(), false), nullptr);
    if (!invoice.load(number, false))
        return false;
    // The first member of the returned pair is taken as the success of the print.
    return invoice.prepare(omPdfIntoDataFolder, kind).first;
}

// Shared by the two single-invoice cases. The first stored case to run pays for creating the
// database and saving 102 invoices, but this happens ahead of the loop and so outside the timing;
// loading the invoice is inside it.
void runStored(benchmark::State &state, const QString &number)
{
    StoredEnvironment &env = storedEnvironment();
    if (!env.ready) {
        state.SkipWithError("no stored invoices");
        // Leaving before the loop is allowed only because the error has been set first.
        return;
    }
    for (auto _ : state) {
        if (!printStored(env, number, pkSingle))
            state.SkipWithError("stored invoice not printed");
    }
    state.counters["pages"] = env.form.getTemplate(rtFrxInvoice)->prepared.pageCount();
    state.counters["peak_rss_MB"] = peakMegabytes();
}

void BM_StoredInvoiceOnePage(benchmark::State &state)
{
    runStored(state, QStringLiteral("1/12/2026"));
}
BENCHMARK(BM_StoredInvoiceOnePage)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_StoredInvoiceLines1000(benchmark::State &state)
{
    runStored(state, QStringLiteral("2/12/2026"));
}
BENCHMARK(BM_StoredInvoiceLines1000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StoredBatch100InvoicesOneFile(benchmark::State &state)
{
    StoredEnvironment &env = storedEnvironment();
    if (!env.ready) {
        state.SkipWithError("no stored invoices");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            const int kind = i == 0 ? pkFirst : i == 99 ? pkLast : pkNext;
            // Asks for B1 to B100, exactly the numbers the constructor stored; a larger batch
            // needs more invoices stored there.
            if (!printStored(env, QStringLiteral("B%1/12/2026").arg(i + 1), kind))
                state.SkipWithError("batch output failed");
        }
    }
    state.counters["pages"] = env.form.getTemplate(rtFrxInvoice)->prepared.pageCount();
    state.counters["peak_rss_MB"] = peakMegabytes();
}
BENCHMARK(BM_StoredBatch100InvoicesOneFile)->Unit(benchmark::kMillisecond)->Iterations(2);

// The walk a final invoice's advance history makes along a chain of 20 advances, from the last
// to the first, beside the stored invoices.
void BM_AdvanceChainWalkOfTwenty(benchmark::State &state)
{
    StoredEnvironment &env = storedEnvironment();
    if (!env.ready) {
        state.SkipWithError("no database");
        return;
    }
    // The library may call this function more than once, for instance with repetitions, while the
    // database lives until the end of main. The flag keeps the chain from being inserted twice,
    // and it is set only after the commit.
    static bool chainStored = false;
    if (!chainStored) {
        fb::Attachment &db = env.module->connection(0);
        fb::Transaction tx(db);
        tx.start();
        fb::Statement insert(db, tx,
                             QStringLiteral("INSERT INTO INVOICE_ADVANCE (NR_FAKTURY, NR_POPRZEDNI, "
                                            "NR_GLOWNY, NETTO, WARTOSCVAT, BRUTTO, DATA_WYST, "
                                            "KONCOWA, ID_SPRZEDAWCY, ID_KONTRAHENTA) VALUES (?, ?, "
                                            "'N/1', 100, 23, 123, ?, 0, 'V1', 'K1')"));
        for (int i = 1; i <= 20; ++i) {
            insert.bind(0, QStringLiteral("N/%1").arg(i));
            // The first advance has a null predecessor, which marks the start of the chain; N/2
            // names N/1 and so on up to N/20, where the walk begins.
            insert.bind(1, i == 1 ? QVariant() : QVariant(QStringLiteral("N/%1").arg(i - 1)));
            insert.bind(2, QDate(2026, 1, 1).addDays(i));
            insert.execute();
        }
        tx.commit();
        chainStored = true;
    }
    for (auto _ : state) {
        const AdvanceChain chain = AdvanceChain::walk(QStringLiteral("N/20"));
        // Guards the figure: a walk that broke off early would look fast, so it must give all 20
        // rows and end at the chain's start.
        if (chain.rows().size() != 20 || chain.end() != AdvanceChain::End::Start)
            state.SkipWithError("the walk did not reach the chain's first advance");
        // Building the history rows is timed with the walk, and DoNotOptimize keeps the compiler
        // from dropping the unused result.
        benchmark::DoNotOptimize(advanceHistoryRows(chain, false));
    }
}
BENCHMARK(BM_AdvanceChainWalkOfTwenty)->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace

int main(int argc, char **argv)
{
    // Must come before the QApplication, which picks its platform plugin when constructed. A value
    // already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The application object is a local and dies when main returns, but the holder is a global
    // that would outlive it, so it is emptied here by hand.
    storedEnvironmentHolder.reset();
    return 0;
}
