// The documents tab's lists over the generated database of full size (100,000 invoices, about
// 3,400 a month): opening a month's list until the first screen of rows is drawn, ticking
// "niezapłacone", searching "12/3" by number over every row, sorting by number, and the CSV
// export of the month; the filter-off list of every row too. Each figure is the median of
// several runs, beside the same statement run raw through the client library in the same run
// (the statement and its first 40 rows; every row for the export).

#include "BenchSampleDatabase.h"
#include "SampleData.h"
#include "TempDataFolder.h"

#include <ArchiveListModel.h>
#include <Attachment.h>
#include <ConfigurationFactory.h>
#include <Dataset.h>
#include <FilterData.h>
#include <FilterPreferences.h>
#include <IniFile.h>
#include <Sorting.h>
#include <Statement.h>
#include <TDBGridTav.h>
#include <TFormDatabase.h>
#include <Transaction.h>
#include <TestPaths.h>

#include <QApplication>
#include <QFile>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Runs = 7;

// The statement with its values run raw: prepare, bind, open and read `rows` rows (all for -1).
double rawRun(fb::Attachment &db, const SqlFragment &statement, int rows)
{
    const Clock::time_point start = Clock::now();
    fb::Transaction tx(db);
    tx.start();
    fb::Statement st(db, tx, statement.text);
    for (int i = 0; i < statement.values.size(); ++i)
        st.bind(i, statement.values.at(i));
    auto cursor = st.openCursor();
    int read = 0;
    while ((rows < 0 || read < rows) && cursor->fetch()) {
        for (int c = 0; c < cursor->columnCount(); ++c)
            (void)cursor->value(c);
        ++read;
    }
    return millisecondsSince(start);
}

struct Figure
{
    const char *name;
    double ours = 0;
    double raw = 0;
    double limitMs = 0;
    double limitRatio = 0;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString programDir = QStringLiteral(GARVANTO_PROGRAM_DIR);
    TempDataFolder folder;
    QuietLogger logger;
    ReleasePtr<IConfiguration> configuration
        = createConfiguration(1, QStringLiteral("2026.08"), programDir + QStringLiteral("/garvanto"));
    ReleasePtr<IIniFile> ini = createIniFile(configuration->getIniPath(), &logger);
    const QString sample = sampleDatabase(programDir, fullSampleSize());
    if (sample.isEmpty() || !placeSampleDatabase(configuration.get(), programDir, sample))
        return 1;
    TFormDatabase module;
    module.setServices(configuration.get(), ini.get(), &logger);
    if (!connectDatabaseFromIni())
        return 1;
    fb::Attachment &db = module.connection(0);

    ReleasePtr<ISorting> sorting = createSorting(ini.get());
    FilterDataI *filter = sorting->getFilterData();
    IFilterPreferences *builder = sorting->getPreferences(alFaktury);
    Dataset *query = module.component(QStringLiteral("Q_Faktury"));
    ArchiveListModel model(query, true);
    model.setBatchSize(100);
    TDBGridTav grid;
    grid.resize(1000, 700);
    grid.setModel(&model);
    grid.show();

    const auto month = [&] {
        filter->setFilterOn(true);
        filter->setDateFrom(QDate(2024, 3, 1));
        filter->setDateTo(QDate(2024, 3, 31));
        filter->setUnpaidOnly(false);
        filter->setSearchText(QString());
    };
    // One refresh as the tab runs it, until the grid has painted its first screen.
    const auto shown = [&] {
        const Clock::time_point start = Clock::now();
        sorting->refresh(alFaktury, query);
        grid.selectRow(0);
        grid.repaint();
        QApplication::processEvents();
        return millisecondsSince(start);
    };
    const auto measure = [&](Figure &figure, const std::function<void()> &set, int rawRows,
                             const std::function<double()> &ours) {
        std::vector<double> a;
        std::vector<double> b;
        for (int i = 0; i < Runs; ++i) {
            set();
            b.push_back(rawRun(db, builder->getSelect(), rawRows));
            a.push_back(ours());
        }
        figure.ours = median(a);
        figure.raw = median(b);
    };

    std::vector<Figure> figures{{"month list, first screen", 0, 0, 150, 2},
                                {"month, niezapłacone", 0, 0, 100, 0},
                                {"search \"12/3\" by number, all rows", 0, 0, 150, 2},
                                {"month sorted by number", 0, 0, 100, 2},
                                {"CSV export of the month", 0, 0, 500, 3},
                                {"filter off, 100,000 rows, first screen", 0, 0, 0, 0}};
    measure(figures[0], month, 40, shown);
    measure(figures[1], [&] { month(); filter->setUnpaidOnly(true); }, 40, shown);
    measure(figures[2], [&] {
        filter->setFilterOn(false);
        filter->setUnpaidOnly(false);
        filter->setSearchMode(0);
        filter->setSearchText(QStringLiteral("12/3"));
    }, 40, shown);
    filter->setSearchText(QString());
    // Two clicks on the number's title: descending first, so every run sorts the same way.
    measure(figures[3], [&] {
        month();
        builder->setSortColumn(QStringLiteral("NR_FAKTURY"));
        if (builder->getSortDirection() != u"DESC")
            builder->setSortColumn(QStringLiteral("NR_FAKTURY"));
    }, 40, shown);
    builder->setSortColumn(QStringLiteral("DATA_WYST"));
    const QString csv = folder.filePath(QStringLiteral("eksport.csv"));
    measure(figures[4], [&] { month(); sorting->refresh(alFaktury, query); }, -1, [&] {
        const Clock::time_point start = Clock::now();
        grid.ExportToCSVVisibleColumns(csv);
        return millisecondsSince(start);
    });
    measure(figures[5], [&] {
        filter->setFilterOn(false);
        filter->setSearchText(QString());
    }, 40, shown);

    QFile load(QStringLiteral("/proc/loadavg"));
    if (load.open(QIODevice::ReadOnly))
        std::printf("\nload average: %s", load.readAll().constData());
    std::printf("%-42s %10s %10s %7s  %s\n", "figure (median of runs)", "ours ms", "raw ms",
                "ratio", "asked");
    for (const Figure &f : figures) {
        std::printf("%-42s %10.1f %10.1f %7.2f  ", f.name, f.ours, f.raw,
                    f.raw > 0 ? f.ours / f.raw : 0.0);
        if (f.limitMs > 0)
            std::printf("< %.0f ms", f.limitMs);
        if (f.limitRatio > 0)
            std::printf(", <= %.0fx raw", f.limitRatio);
        std::printf("\n");
    }
    return 0;
}
