// Deleting stored invoices over the generated database of full size (100,000 invoices): one
// invoice (refusal checks, items, header, party copies, pictures, counter rewind and commit)
// beside the bare item and header deletes of another invoice committed raw through the client
// library in the same run; then 100 invoices in one action. Also the merge of 40 goods-issue
// notes of 10 lines into one invoice's items. Each figure is the median of several runs.

#include "BenchSampleDatabase.h"
#include "SampleData.h"
#include "TempDataFolder.h"

#include <Attachment.h>
#include <ConfigurationFactory.h>
#include <DocumentDeletion.h>
#include <DocumentItems.h>
#include <FilterPreferences.h>
#include <IniFile.h>
#include <Item.h>
#include <ItemMerge.h>
#include <Statement.h>
#include <TFormDatabase.h>
#include <Transaction.h>
#include <TestPaths.h>

#include <QApplication>
#include <QFile>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// One run uses up 2 invoices in the single comparison and 100 in the batch, so 9 runs need 18 +
// 900 = 918 stored invoices.
constexpr int Runs = 9;

// Returns fewer numbers than asked for when the table is smaller, so the caller has to check the
// size. The numbers are trimmed of padding before they serve as keys.
QStringList newestInvoices(fb::Attachment &db, int count)
{
    fb::Transaction tx(db);
    tx.start();
    fb::Statement select(db, tx,
                         QStringLiteral("SELECT FIRST %1 NR_FAKTURY FROM FAKTURY ORDER BY "
                                        "DATA_WYST DESC")
                             .arg(count));
    auto cursor = select.openCursor();
    QStringList numbers;
    while (cursor->fetch())
        numbers << cursor->value(0).toString().trimmed();
    cursor->close();
    tx.commit();
    return numbers;
}

// Items are deleted before their header, so no item is left without one at any step. The clock
// runs from before the transaction's start until after its commit, so the cost of making the
// deletion permanent is included.
double rawDelete(fb::Attachment &db, const QString &number)
{
    const Clock::time_point start = Clock::now();
    fb::Transaction tx(db);
    tx.start();
    for (const char *sql : {"DELETE FROM WYST_POZYCJE WHERE NR_FAKTURY = ?",
                            "DELETE FROM FAKTURY WHERE NR_FAKTURY = ?"}) {
        fb::Statement st(db, tx, QString::fromLatin1(sql));
        st.bind(0, number);
        st.execute();
    }
    tx.commit();
    return millisecondsSince(start);
}

void fillNote(DocumentItems &note, int index)
{
    for (int line = 0; line < 10; ++line) {
        IItem *item = note.newItem();
        // Half of the lines repeat across notes, so the merge both sums and appends.
        item->setName(QStringLiteral("Towar %1").arg(line < 5 ? line : index * 10 + line));
        item->setVatRate(QStringLiteral("23"));
        item->setNetUnitPrice(10.0 + line);
        item->setUnit(QStringLiteral("szt."));
        item->setQuantity(1 + line);
        item->setGrossAmount((10.0 + line) * (1 + line) * 1.23);
        note.add(item);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString programDir = QStringLiteral(GARVANTO_PROGRAM_DIR);
    TempDataFolder folder;
    QuietLogger logger;
    ReleasePtr<IConfiguration> configuration = createConfiguration(
        1, QStringLiteral("2026.08"), programDir + QStringLiteral("/garvanto"));
    ReleasePtr<IIniFile> ini = createIniFile(configuration->getIniPath(), &logger);
    const QString sample = sampleDatabase(programDir, fullSampleSize());
    // The order of the two tests matters: with no sample there is no path to place.
    if (sample.isEmpty() || !placeSampleDatabase(configuration.get(), programDir, sample))
        return 1;
    TFormDatabase module;
    module.setServices(configuration.get(), ini.get(), &logger);
    if (!connectDatabaseFromIni())
        return 1;
    fb::Attachment &db = module.connection(0);

    QStringList numbers = newestInvoices(db, 2 * Runs + 100 * Runs);
    // This check keeps the loops below from running out: takeFirst must not be called on an empty
    // list, and a short batch would spoil the figure for 100.
    if (numbers.size() < 2 * Runs + 100 * Runs) {
        std::fprintf(stderr, "the sample holds too few invoices\n");
        return 1;
    }
    std::vector<double> one;
    std::vector<double> raw;
    for (int i = 0; i < Runs; ++i) {
        // The raw delete and ours take neighbouring invoices from the list in turn, so both work
        // on invoices of similar age under the same load. Each number is used once, since its
        // invoice is gone afterwards.
        raw.push_back(rawDelete(db, numbers.takeFirst()));
        const QString number = numbers.takeFirst();
        const Clock::time_point start = Clock::now();
        const DocumentDeletionResult result = deleteStoredDocuments(alFaktury, {number});
        one.push_back(millisecondsSince(start));
        if (!result.committed)
            std::fprintf(stderr, "not deleted: %s\n", qPrintable(result.error));
    }
    std::vector<double> hundred;
    for (int i = 0; i < Runs; ++i) {
        const QStringList batch = numbers.mid(0, 100);
        numbers = numbers.mid(100);
        const Clock::time_point start = Clock::now();
        const DocumentDeletionResult result = deleteStoredDocuments(alFaktury, batch);
        hundred.push_back(millisecondsSince(start));
        // Refused invoices count as handled; the message appears only if the action was not
        // committed or some number is in neither list. The time is kept in either case.
        if (!result.committed || result.deleted.size() + result.refused.size() != 100)
            std::fprintf(stderr, "batch not deleted whole: %s\n", qPrintable(result.error));
    }
    std::vector<double> merge;
    for (int i = 0; i < Runs; ++i) {
        // The notes are built anew for each run and outside the clock, because the merge receives
        // them as changeable objects and only its own time is wanted.
        std::vector<std::unique_ptr<DocumentItems>> notes;
        for (int n = 0; n < 40; ++n) {
            notes.push_back(std::make_unique<DocumentItems>());
            fillNote(*notes.back(), n);
        }
        const Clock::time_point start = Clock::now();
        DocumentItems merged;
        for (auto &note : notes)
            mergeItemsInto(merged, *note);
        merge.push_back(millisecondsSince(start));
    }

    QFile load(QStringLiteral("/proc/loadavg"));
    if (load.open(QIODevice::ReadOnly))
        std::printf("\nload average: %s", load.readAll().constData());
    std::printf("%-44s %10s %10s %7s  %s\n", "figure (median of runs)", "ours ms", "raw ms",
                "ratio", "asked");
    // A ratio of 3.00, say 6 ms against 2 ms, still meets the printed limit. The limits are there
    // for the reader; the program returns 0 whatever the figures are.
    std::printf("%-44s %10.1f %10.1f %7.2f  < 50 ms, <= 3x raw\n", "delete one invoice",
                median(one), median(raw), median(one) / median(raw));
    std::printf("%-44s %10.1f %10s %7s  < 2000 ms\n", "delete 100 invoices in one action",
                median(hundred), "-", "-");
    std::printf("%-44s %10.1f %10s %7s  < 500 ms (items only)\n", "merge 40 notes of 10 lines",
                median(merge), "-", "-");
    return 0;
}
