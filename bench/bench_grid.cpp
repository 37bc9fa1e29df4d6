// The list grid over a table of 100,000 rows: opening shows the first screen after reading
// only a few batches, and reaching the last row (Ctrl+End repeated, or the scroll bar
// dragged to its end repeatedly) reads the rest batch by batch.

#include "TempDataFolder.h"

#include <Attachment.h>
#include <Dataset.h>
#include <DatasetModel.h>
#include <TDBGridTav.h>
#include <Transaction.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int Rows = 100000;

// One database of 100,000 documents for the whole program.
struct Environment
{
    Environment()
    {
        params.path = folder.filePath(QStringLiteral("grid.fdb"));
        params.password = QStringLiteral("masterkey");
        attachment.create(params);
        transaction.start();
        attachment.executeImmediate(
            transaction, QStringLiteral("CREATE TABLE DOKUMENTY (ID INTEGER NOT NULL PRIMARY KEY, "
                                        "NR_FAKTURY VARCHAR(40), NABYWCA VARCHAR(100), "
                                        "DATA_WYST DATE, BRUTTO NUMERIC(18,2))"));
        transaction.commitRetaining();
        attachment.executeImmediate(
            transaction,
            QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN "
                           "WHILE (i < %1) DO BEGIN "
                           "INSERT INTO DOKUMENTY VALUES (:i, 'FV ' || :i || '/2026', "
                           "'Kontrahent ' || MOD(:i, 977), DATEADD(MOD(:i, 365) DAY TO "
                           "DATE '2026-01-01'), :i * 1.23); i = i + 1; END END")
                .arg(Rows));
        transaction.commitRetaining();
    }

    TempDataFolder folder;
    fb::ConnectionParams params;
    fb::Attachment attachment;
    fb::Transaction transaction{attachment, fb::TransactionOptions::readCommitted(false)};
};

Environment &environment()
{
    static Environment env;
    return env;
}

// A shown list grid over the open table, the first screen painted.
struct List
{
    List()
        : dataset(&environment().attachment, &environment().transaction)
    {
        dataset.setSql(QStringLiteral("SELECT * FROM DOKUMENTY ORDER BY ID"));
        dataset.open();
        model = std::make_unique<DatasetModel>(&dataset);
        grid.setModel(model.get());
        grid.resize(900, 600);
        grid.show();
        (void)QTest::qWaitForWindowExposed(&grid);
        QApplication::processEvents();
        grid.First();
        QApplication::processEvents();
    }
    Dataset dataset;
    std::unique_ptr<DatasetModel> model;
    TDBGridTav grid;
};

void BM_GridFirstScreen(benchmark::State &state)
{
    environment();
    int fetched = 0;
    for (auto _ : state) {
        List list;
        fetched = list.dataset.fetchedCount();
    }
    state.counters["rows_fetched_first_screen"] = fetched;
    state.counters["rows_in_table"] = Rows;
}

void BM_GridCtrlEndToLastRow(benchmark::State &state)
{
    environment();
    int presses = 0;
    int firstScreen = 0;
    for (auto _ : state) {
        state.PauseTiming();
        List list;
        firstScreen = list.dataset.fetchedCount();
        state.ResumeTiming();
        presses = 0;
        // Each Ctrl+End lands on the last row read so far; scrolling there reads the next
        // batch, so the key is pressed until the last row of the table is current.
        while (list.grid.currentIndex().row() != Rows - 1 && presses < Rows) {
            QTest::keyClick(list.grid.viewport(), Qt::Key_End, Qt::ControlModifier);
            QApplication::processEvents();
            ++presses;
        }
        if (list.grid.currentIndex().row() != Rows - 1)
            state.SkipWithError("the last row was not reached");
    }
    state.counters["rows_fetched_first_screen"] = firstScreen;
    state.counters["key_presses"] = presses;
}

void BM_GridScrollBarToBottom(benchmark::State &state)
{
    environment();
    int drags = 0;
    for (auto _ : state) {
        state.PauseTiming();
        List list;
        state.ResumeTiming();
        drags = 0;
        QScrollBar *bar = list.grid.verticalScrollBar();
        while (list.model->canFetchMore(QModelIndex()) && drags < Rows) {
            bar->setValue(bar->maximum());
            QApplication::processEvents();
            ++drags;
        }
        bar->setValue(bar->maximum());
        QApplication::processEvents();
        if (list.model->rowCount() != Rows)
            state.SkipWithError("not every row was reached");
    }
    state.counters["scroll_drags"] = drags;
}

} // namespace

BENCHMARK(BM_GridFirstScreen)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GridCtrlEndToLastRow)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_GridScrollBarToBottom)->Unit(benchmark::kMillisecond)->Iterations(2);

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
