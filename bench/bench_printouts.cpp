// The report engine from a filled invoice template to a finished PDF: a one-page
// invoice, a 1,000-line invoice, and a batch of 100 invoices into one file. The peak
// resident memory of the process is reported beside each figure; run the 1,000-line
// case alone (--benchmark_filter=Lines1000) for its own peak.

#include "TempDataFolder.h"

#include <ConfigurationFactory.h>
#include <FakturyPrintSettings.h>
#include <Report.h>
#include <ReportComponent.h>
#include <ReportDataset.h>
#include <TFormReports.h>

#include <QApplication>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>

namespace {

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
    double net = 0;
    for (int i = 1; i <= lines; ++i) {
        const double value = 100.0 + i;
        net += value;
        items->appendRow(QVariantList{i, QString("Wymiana oleju silnikowego, pozycja %1").arg(i), 1,
                                      "23", "szt.", value, value, value * 0.23, value * 1.23,
                                      QString()});
    }
    report->bindDataset(items);
    auto rates = std::make_shared<ReportDataset>("stawkiVAT",
                                                 QStringList{"NETTO", "VAT", "KWOTAVAT", "BRUTTO"});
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

struct Environment
{
    TempDataFolder folder;
    ReleasePtr<IConfiguration> configuration
        = createConfiguration(1, "2026.08", folder.filePath("bin/garvanto"));
    FakturyPrintSettings settings{nullptr};
    TFormReports form;
    Environment() { form.init(&settings, configuration.get(), nullptr); }
};

void runInvoice(benchmark::State &state, int lines)
{
    Environment env;
    for (auto _ : state) {
        auto report = filledInvoice(lines, 1);
        QString name = "Faktura_1_12_2026";
        if (!outputReport(omPdfIntoDataFolder, report.get(), name, pkSingle))
            state.SkipWithError("PDF not written");
    }
    state.counters["pages"] = env.form.getTemplate(rtFrxInvoice)->prepared.pageCount();
    state.counters["peak_rss_MB"] = peakMegabytes();
}

void BM_InvoiceOnePage(benchmark::State &state)
{
    runInvoice(state, 3);
}
BENCHMARK(BM_InvoiceOnePage)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_InvoiceLines1000(benchmark::State &state)
{
    runInvoice(state, 1000);
}
BENCHMARK(BM_InvoiceLines1000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Batch100InvoicesOneFile(benchmark::State &state)
{
    Environment env;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            auto report = filledInvoice(3, i + 1);
            QString name = QString("Faktura_%1").arg(i + 1);
            const int kind = i == 0 ? pkFirst : i == 99 ? pkLast : pkNext;
            if (!outputReport(omPdfIntoDataFolder, report.get(), name, kind))
                state.SkipWithError("batch output failed");
        }
    }
    state.counters["pages"] = env.form.getTemplate(rtFrxInvoice)->prepared.pageCount();
    state.counters["peak_rss_MB"] = peakMegabytes();
}
BENCHMARK(BM_Batch100InvoicesOneFile)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
