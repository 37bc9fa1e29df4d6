// The workshop's goods issue, order-file import, planner and warranty card over the
// 100,000-invoice sample, each beside the raw statements doing the same database work in the
// same run: a 1,000-line order file read into a confirmed issue tab (raw: 1,000 prepared
// inserts into POZYCJE in one transaction, and the customer list the new document reads),
// the goods-issue dialog opened on a 1,000-line
// invoice (raw: the select of its lines) and its marks written (raw: the same prepared UPDATE
// run bare), the planner switching weeks (raw: the week's select), and the warranty card
// written to PDF, with its default texts and with a ten-thousand-character condition. Medians
// are printed at the end with the machine's load.

#include "BenchSampleDatabase.h"

#include <Attachment.h>
#include <ControlsQueryInstaller.h>
#include <DocumentFactory.h>
#include <DocumentItems.h>
#include <DocumentTypes.h>
#include <ElektrykImport.h>
#include <ExportImport.h>
#include <FakturyPrintSettings.h>
#include <IMailService.h>
#include <IPostCodes.h>
#include <IniFile.h>
#include <MainDocument.h>
#include <MessageBox.h>
#include <RepWarranty.h>
#include <Settings.h>
#include <Statement.h>
#include <TBitBtnTav.h>
#include <TFormDatabase.h>
#include <TFormGoodsDelivery.h>
#include <TFormMain.h>
#include <TFormNotes.h>
#include <TFormReports.h>
#include <TIssueTab.h>
#include <TWarrantyForm.h>
#include <Transaction.h>
#include <Warranty.h>

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// The invoice, the order file, the raw inserts and updates and the checks after each run share
// this count. The labels, error texts and order number spell out 1,000 themselves and do not
// follow it.
constexpr int kLines = 1000;
// Pasted into quoted SQL text in some places and bound as a parameter in others, so it must
// contain no apostrophe.
const QString kInvoice = QStringLiteral("WZ/1000/2026");

// Keyed by the printed label, so the summary comes out in alphabetical order and not in the order
// of the runs.
std::map<std::string, std::vector<double>> &timings()
{
    static std::map<std::string, std::vector<double>> figures;
    return figures;
}

SampleSize sampleSize()
{
    // The same sample as the side documents' benchmark, so one cached file serves both.
    SampleSize size;
    size.issuers = 3;
    size.customers = 10000;
    size.wares = 5000;
    size.documents = 100000;
    return size;
}

// Returns the first column of the first row, trimmed, from a transaction of its own. A query
// without rows gives an empty string, which the environment later treats as a missing NIP.
QString firstText(fb::Attachment &db, const QString &sql)
{
    fb::Transaction tx(db);
    tx.start();
    fb::Statement statement(db, tx, sql);
    auto cursor = statement.openCursor();
    const QString text = cursor->fetch() ? cursor->value(0).toString().trimmed() : QString();
    cursor->close();
    tx.commit();
    return text;
}

// Commits before returning, so the change is there for the transactions that start afterwards. The
// text is executed as it stands: callers paste their values in and are responsible for the
// quoting.
void run(fb::Attachment &db, const QString &sql)
{
    fb::Transaction tx(db);
    tx.start();
    db.executeImmediate(tx, sql);
    tx.commit();
}

// Holds the program, its services and windows for all the benchmarks. The constructor can stop
// early and leave later members null, so a benchmark must check ready before it touches anything
// else.
struct Environment
{
    Environment()
    {
        // ready stays false here, and each benchmark then reports an error and skips its loop.
        if (!program.placed)
            return;
        IIniFile *ini = program.ini.get();
        IConfiguration *configuration = program.configuration.get();
        // The current configuration and ini file are set before the services and windows below are
        // built, and the destructor clears them only after the windows are gone.
        setCurrentConfiguration(configuration);
        setCurrentIniFile(ini);
        // A returning user with the order-file import switched on.
        for (const char *key : {"ImgReplacementInfo", "KsefOneSellerWarning", "InvoicdeOrderInfo"})
            ini->setBool(QStringLiteral("Komunikaty"), QString::fromLatin1(key), false);
        ini->setString(QStringLiteral("Admin"), QStringLiteral("Powitanie2015"),
                       configuration->getVersion());
        ini->setInt(QStringLiteral("Admin"), QStringLiteral("rgArchiwizacja1"), 0);
        ini->setBool(QStringLiteral("e-elektryk"), QStringLiteral("elektryk"), true);
        settings = createSettings(configuration->getSettingsXmlPath());
        postCodes = createPostCodes(configuration->getPostCodesDatabasePath(), &program.logger);
        mail = createMailService(&program.logger, true);
        exportImport = createExportImport(configuration, &program.logger, ini);
        printSettings = std::make_unique<FakturyPrintSettings>(ini);
        setCurrentPrintSettings(printSettings.get());
        window = std::make_unique<TFormMain>();
        window->init(configuration, postCodes.get(), settings.get(), &program.logger, mail.get(),
                     ini, printSettings.get(), exportImport.get());
        installControlsQueryReader();
        if (!program.connect())
            return;
        fb::Attachment &db = program.module->connection(0);
        // This issuer's identifier is also written out in the NIP query below and in the invoice
        // insert, so the three must stay the same.
        vendor = QStringLiteral("S0000");
        vendorNip = firstText(db, QStringLiteral("SELECT NIP FROM SPRZEDAWCY WHERE IDENT = "
                                                 "'S0000'"));
        // Takes a customer whose trimmed NIP has ten characters, as the order file needs one to
        // name its buyer. The ordering makes the choice the same on each run over the same sample.
        customer = firstText(db, QStringLiteral("SELECT FIRST 1 IDENT FROM KONTRAHENCI WHERE "
                                                "CHAR_LENGTH(TRIM(NIP)) = 10 ORDER BY IDENT"));
        customerNip = firstText(
            db, QStringLiteral("SELECT NIP FROM KONTRAHENCI WHERE IDENT = '%1'").arg(customer));
        // The issue tab numbers the imported documents with a scheme of the first issuer.
        prepareSampleForIssuing(db, QStringLiteral("#N/#MM/#YYYY"), 0);
        // The invoice needs the customer identifier and the order file both NIPs, so these two
        // calls must stay below the queries that read them.
        addInvoice(db);
        writeOrderFile();
        reports = std::make_unique<TFormReports>();
        reports->init(printSettings.get(), configuration, ini);
        window->show();
        window->initAfterLogin();
        QApplication::processEvents();
        // The window owns the tab. This pointer is only borrowed and must not be used once the
        // window is reset.
        tab = window->findChild<TIssueTab *>();
        // An empty NIP means its query found nothing, and the order file would then lack its
        // seller or buyer line.
        ready = tab && !vendorNip.isEmpty() && !customerNip.isEmpty();
        if (!ready)
            std::fprintf(stderr, "no issue tab or no NIPs (%s, %s)\n", qPrintable(vendorNip),
                         qPrintable(customerNip));
    }
    // The windows go first, while the settings they were given still exist, and the current
    // pointers are cleared after them. The remaining members are then destroyed in reverse order
    // of declaration, which leaves program for last. The window can be null if the constructor
    // stopped early.
    ~Environment()
    {
        if (window)
            window->close();
        reports.reset();
        window.reset();
        setCurrentPrintSettings(nullptr);
        setCurrentIniFile(nullptr);
        setCurrentConfiguration(nullptr);
    }

    // A sales invoice of the first issuer with 1,000 lines, none issued yet.
    void addInvoice(fb::Attachment &db)
    {
        // The totals are the sums of the lines added below: 1,000 lines of 10 net and 12.30 gross
        // make 10,000 and 12,300. A different kLines needs different totals here.
        run(db, QStringLiteral("INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                               "DATA_WYST, DATA_PL, RODZAJ, WALUTA, NETTO, BRUTTO, POZOSTALO, "
                               "ZAPLACONA, WPLACONO_KP) VALUES ('%1', 'S0000', '%2', "
                               "'2026-03-01', '2026-03-08', 0, 'PLN', 10000, 12300, 12300, 1, "
                               "0)")
                    .arg(kInvoice, customer));
        // The loop runs inside the server, so the lines take one statement and not a thousand. LP
        // runs from 1 to kLines without gaps, which the raw updates rely on, and WYDANO 0 leaves
        // each line open for issue. Net 10 at 23 percent gives 2.30 of VAT and 12.30 gross.
        run(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) "
                               "DO BEGIN INSERT INTO WYST_POZYCJE (NR_FAKTURY, LP, NAZWA, ILOSC, "
                               "VAT, JM, NETTO, NETTO_JEDN, KWOTAVAT, BRUTTO, WYDANO) VALUES "
                               "('%2', :I, 'Towar ' || :I, 1, '23', 'szt.', 10, 10, 2.3, 12.3, "
                               "0); I = I + 1; END END")
                    .arg(kLines)
                    .arg(kInvoice));
    }

    void writeOrderFile()
    {
        // Placed in the program's own folder; the import benchmark's file chooser hands this path
        // back.
        orderFile = program.folder.path() + QStringLiteral("/order-1000.txt");
        // The header is three lines: the seller's NIP, the buyer's NIP and the order number. The
        // item lines follow it directly.
        QByteArray bytes = (vendorNip + u'\n' + customerNip + QStringLiteral("\nZ/1000\n")).toUtf8();
        for (int i = 1; i <= kLines; ++i)
            bytes += QStringLiteral("Pozycja %1 żółta#%2#szt.#%3.50#23\n")
                         .arg(i)
                         .arg(i % 7 + 1)
                         .arg(i)
                         .toUtf8();
        QFile file(orderFile);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }

    // Declared first so that it is built before the constructor body runs and destroyed after all
    // the other members, which hold pointers to its ini file, configuration and logger.
    BenchProgram program{1, sampleSize()};
    ReleasePtr<ISettings> settings;
    ReleasePtr<IPostCodes> postCodes;
    ReleasePtr<IMailService> mail;
    ReleasePtr<IExportImport> exportImport;
    // Declared before the window and the reports, which keep using the pointer they are given.
    std::unique_ptr<FakturyPrintSettings> printSettings;
    std::unique_ptr<TFormMain> window;
    std::unique_ptr<TFormReports> reports;
    TIssueTab *tab = nullptr;
    QString vendor;
    QString vendorNip;
    QString customer;
    QString customerNip;
    QString orderFile;
    // Set only at the end of the constructor, once the tab and both NIPs have been found.
    bool ready = false;
};

// Kept apart from environment() so that main can drop the environment without creating one, for
// instance when a filter selected no benchmark.
std::unique_ptr<Environment> &environmentHolder()
{
    static std::unique_ptr<Environment> env;
    return env;
}

// Made on first use, ended before the application object (its windows need it).
Environment &environment()
{
    // An environment whose setup failed is kept as well, so the setup is not tried again for each
    // benchmark; they all see ready as false.
    if (!environmentHolder())
        environmentHolder() = std::make_unique<Environment>();
    return *environmentHolder();
}

// For use after the ready check only: the connection exists once the program has connected.
fb::Attachment &mainDb()
{
    return environment().program.module->connection(0);
}

// Stores the whole series for the summary and shows its median as a counter in the benchmark's own
// output. A second series under the same name replaces the first.
void record(benchmark::State &state, const std::string &name, const std::vector<double> &times)
{
    timings()[name] = times;
    state.counters[name] = median(times);
}

// ---- Order file --------------------------------------------------------------------------

int importedItems()
{
    // Walks the tab's items from first to last. The import benchmark compares the count with
    // kLines to prove that the whole file arrived.
    int count = 0;
    DocumentItemsDB *items = environment().tab->documentItemsDB();
    for (IItem *item = items->first(); item; item = items->next())
        ++count;
    return count;
}

// The raw counterpart: the 1,000 items written into the issue tab's work table with one
// prepared insert in one transaction.
void rawOrderInserts()
{
    // The work table is reached through connection 1, while the invoices and customers are read
    // through connection 0.
    fb::Attachment &scratch = environment().program.module->connection(1);
    fb::Transaction tx(scratch);
    tx.start();
    // Prepared once, outside the loop, so the measured cost is the thousand executions. The unit
    // and the VAT rate are constants in the text and take no parameter.
    fb::Statement insert(scratch, tx,
                         QStringLiteral("INSERT INTO POZYCJE (LP, NAZWA, ILOSC, JM, NETTO_JEDN, "
                                        "VAT, NETTO, KWOTAVAT, BRUTTO) VALUES (?, ?, ?, 'szt.', "
                                        "?, '23', ?, ?, ?)"));
    for (int i = 1; i <= kLines; ++i) {
        const double quantity = i % 7 + 1;
        const double net = quantity * (i + 0.5);
        // Numbers start at 100001, so the delete after each round can tell these rows from the
        // imported ones. For i = 1 the quantity is 2 and the price 1.50, giving net 3.00, VAT 0.69
        // and gross 3.69.
        insert.bind(0, 100000 + i)
            .bind(1, QStringLiteral("Pozycja %1 żółta").arg(i))
            .bind(2, quantity)
            .bind(3, i + 0.5)
            .bind(4, net)
            .bind(5, net * 0.23)
            .bind(6, net * 1.23);
        insert.execute();
    }
    tx.commit();
}

// The customer list the new document's customer field is filled with, read bare: the order
// import starts a new document, and the list is read again for it.
int rawCustomerList()
{
    fb::Attachment &db = mainDb();
    fb::TransactionOptions options = fb::TransactionOptions::readCommitted(true);
    // Read-only, as the transaction changes nothing.
    options.readOnly = true;
    fb::Transaction tx(db, options);
    tx.start();
    fb::Statement select(db, tx,
                         QStringLiteral("SELECT IDENT, NIP FROM Kontrahenci WHERE Usuniety = 0 "
                                        "AND WIDOCZNY = 1 ORDER BY LOWER(Ident)"));
    auto cursor = select.openCursor();
    int rows = 0;
    while (cursor->fetch()) {
        // The values are read though not used, so the raw time includes getting both columns out
        // of each row.
        cursor->value(0);
        cursor->value(1);
        ++rows;
    }
    cursor->close();
    tx.commit();
    // The count lets the caller check that the select really returned customers.
    return rows;
}

void BM_OrderFileToConfirmedTab(benchmark::State &state)
{
    Environment &env = environment();
    if (!env.ready) {
        state.SkipWithError("no database");
        return;
    }
    // The click would otherwise ask for a file. The replacement returns the prepared path, so the
    // import runs with nobody at the screen.
    const ElektrykFileChooser previous = setElektrykFileChooser(
        [&env](QWidget *, const QString &) { return env.orderFile; });
    auto *button = env.window->findChild<TBitBtnTav *>(QStringLiteral("elektryk"));
    if (!button) {
        state.SkipWithError("no e-elektryk button");
        return;
    }
    std::vector<double> ours;
    std::vector<double> listsAfter;
    std::vector<double> raw;
    std::vector<double> rawList;
    bool ok = true;
    for (auto _ : state) {
        // Each import starts from a new, empty document, as the first one does: not from the
        // 1,000 items the run before left on the tab.
        state.PauseTiming();
        env.window->issueTab()->btnNewClick();
        // Lets the work that the new document leaves to the event loop finish here, so it is not
        // counted in the import that follows.
        QApplication::processEvents();
        // The framework's own time covers everything from here to the end of the round, the raw
        // work and the cleanup included. The figures to compare are the counters, which come from
        // the separate clock readings.
        state.ResumeTiming();
        Clock::time_point start = Clock::now();
        // The import runs inside this call, and the questions it asks are answered by the
        // presenter set in main. Work it posts to the event loop is measured separately below.
        button->click();
        ours.push_back(millisecondsSince(start));
        // The customer and goods lists a new document reads once the import is over.
        start = Clock::now();
        QApplication::processEvents();
        listsAfter.push_back(millisecondsSince(start));
        // The check stands to the left of ok so that it is made in each round, and one failed
        // round keeps ok false to the end.
        ok = importedItems() == kLines && ok;
        start = Clock::now();
        rawOrderInserts();
        raw.push_back(millisecondsSince(start));
        start = Clock::now();
        // The order matters more here, because the call is what is being timed: with ok on the
        // left, one earlier failure would skip the select and record times near zero.
        ok = rawCustomerList() > 0 && ok;
        rawList.push_back(millisecondsSince(start));
        // Removes the raw rows, numbered 100001 and up, outside the timed parts, so the table does
        // not grow from round to round.
        run(env.program.module->connection(1),
            QStringLiteral("DELETE FROM POZYCJE WHERE LP > 100000"));
    }
    setElektrykFileChooser(previous);
    if (!ok)
        state.SkipWithError("the tab did not get 1,000 items");
    // Recorded after a failure too, so the summary can hold figures of a run that the framework
    // reports as an error.
    record(state, "order-file 1,000 lines to a confirmed issue tab", ours);
    record(state, "then the new document's lists read again", listsAfter);
    record(state, "raw 1,000 inserts into POZYCJE", raw);
    record(state, "raw select of the new document's customer list", rawList);
}
// A fixed count keeps the framework from repeating the function with growing counts until it is
// satisfied with the time, which would replace the recorded series each time.
BENCHMARK(BM_OrderFileToConfirmedTab)->Iterations(15)->Unit(benchmark::kMillisecond);

// ---- Goods issue -------------------------------------------------------------------------

std::unique_ptr<IMainDocument, ReleaseDeleter> loadInvoice()
{
    // The owner releases the document on each way out, including a failed load, where the caller
    // gets null.
    std::unique_ptr<IMainDocument, ReleaseDeleter> document(
        createMainDocument(environment().printSettings.get(), DocumentTypes(0)));
    if (!document || !document->load(kInvoice, true))
        return nullptr;
    return document;
}

// Also serves as a check on the marks: it must return 0 once the dialog has saved and kLines after
// unmark. A null WYDANO counts as not issued.
int rawSelectLines()
{
    fb::Attachment &db = mainDb();
    fb::TransactionOptions options = fb::TransactionOptions::readCommitted(true);
    options.readOnly = true;
    fb::Transaction tx(db, options);
    tx.start();
    fb::Statement select(db, tx,
                         QStringLiteral("SELECT * FROM WYST_POZYCJE WHERE NR_FAKTURY = ? AND "
                                        "(WYDANO = 0 OR WYDANO IS NULL) ORDER BY LP"));
    select.bind(0, kInvoice);
    auto cursor = select.openCursor();
    int rows = 0;
    while (cursor->fetch())
        ++rows;
    cursor->close();
    tx.commit();
    return rows;
}

// One transaction for the whole set, with the statement prepared once. The line numbers 1 to
// kLines are those given by addInvoice.
void rawMarks()
{
    fb::Attachment &db = mainDb();
    fb::Transaction tx(db);
    tx.start();
    fb::Statement update(db, tx,
                         QStringLiteral("UPDATE WYST_POZYCJE SET WYDANO = 1 WHERE NR_FAKTURY = ? "
                                        "AND LP = ?"));
    for (int line = 1; line <= kLines; ++line) {
        update.bind(0, kInvoice).bind(1, line);
        update.execute();
    }
    tx.commit();
}

// Puts the whole invoice back to not issued, so that both the dialog and the raw updates change
// each line from 0 to 1.
void unmark()
{
    run(mainDb(), QStringLiteral("UPDATE WYST_POZYCJE SET WYDANO = 0 WHERE NR_FAKTURY = '%1'")
                      .arg(kInvoice));
}

void BM_GoodsIssue(benchmark::State &state)
{
    Environment &env = environment();
    if (!env.ready) {
        state.SkipWithError("no database");
        return;
    }
    std::vector<double> opening;
    std::vector<double> rawOpen;
    std::vector<double> marks;
    std::vector<double> rawMark;
    bool ok = true;
    for (auto _ : state) {
        // Needed at the start of each round, because the round before ended with the raw updates
        // marking every line.
        unmark();
        // Loaded before the clock starts, so the opening time covers the dialog alone and not the
        // reading of the document.
        auto document = loadInvoice();
        if (!document) {
            // Without the document there is nothing to measure, so the loop ends here and the
            // error is reported below it.
            ok = false;
            break;
        }
        Clock::time_point start = Clock::now();
        {
            // The opening time is that of the constructor; the form is not shown. The inner block
            // destroys it before the document it points to, and after both times have been taken.
            TFormGoodsDelivery form(nullptr, document.get(), env.printSettings.get(),
                                    env.settings.get(), env.program.ini.get());
            opening.push_back(millisecondsSince(start));
            ok = form.rows().size() == kLines && ok;
            start = Clock::now();
            ok = form.saveIssuedItems() && ok;
            marks.push_back(millisecondsSince(start));
        }
        // Every line was marked: none is left to issue.
        ok = rawSelectLines() == 0 && ok;
        // The dialog has just marked the lines, so without this the raw select would find none and
        // the raw updates would write values already there.
        unmark();
        start = Clock::now();
        ok = rawSelectLines() == kLines && ok;
        rawOpen.push_back(millisecondsSince(start));
        start = Clock::now();
        rawMarks();
        rawMark.push_back(millisecondsSince(start));
    }
    if (!ok)
        state.SkipWithError("the dialog did not list or mark 1,000 lines");
    record(state, "goods-issue dialog open on 1,000 lines", opening);
    record(state, "raw select of the 1,000 lines", rawOpen);
    record(state, "goods-issue marks of 1,000 lines", marks);
    record(state, "raw 1,000 prepared updates", rawMark);
}
BENCHMARK(BM_GoodsIssue)->Iterations(15)->Unit(benchmark::kMillisecond);

// ---- Planner -----------------------------------------------------------------------------

void BM_PlannerWeekSwitch(benchmark::State &state)
{
    Environment &env = environment();
    if (!env.ready) {
        state.SkipWithError("no database");
        return;
    }
    TFormNotes form(nullptr);
    form.show();
    QApplication::processEvents();
    // Both weeks' rows exist after the first visits, as they do after a week's first use.
    form.btnNextClick();
    // Back to the week the form opened on, so the loop can alternate: even rounds go forward and
    // odd rounds go back, and only these two weeks are visited.
    form.btnPrevClick();
    std::vector<double> ours;
    std::vector<double> raw;
    int i = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        if (i++ % 2 == 0)
            form.btnNextClick();
        else
            form.btnPrevClick();
        // Inside the timed part, so that repainting and other posted work counts towards the
        // switch.
        QApplication::processEvents();
        ours.push_back(millisecondsSince(start));
        start = Clock::now();
        fb::Attachment &db = mainDb();
        fb::TransactionOptions options = fb::TransactionOptions::readCommitted(true);
        options.readOnly = true;
        fb::Transaction tx(db, options);
        tx.start();
        fb::Statement select(db, tx,
                             QStringLiteral("SELECT * FROM NOTES WHERE DATA BETWEEN ? AND ?"));
        // The raw select reads one fixed week, whichever the form is showing. BETWEEN includes
        // both ends, so adding 6 days covers seven, from Sunday 15 to Saturday 21 March 2026.
        const QDate sunday(2026, 3, 15);
        select.bind(0, sunday).bind(1, sunday.addDays(6));
        auto cursor = select.openCursor();
        while (cursor->fetch()) {
        }
        cursor->close();
        tx.commit();
        raw.push_back(millisecondsSince(start));
    }
    form.close();
    record(state, "planner week switch", ours);
    record(state, "raw select of a week", raw);
}
BENCHMARK(BM_PlannerWeekSwitch)->Iterations(100)->Unit(benchmark::kMillisecond);

// ---- Warranty card -----------------------------------------------------------------------

void warrantyToPdf(benchmark::State &state, const QString &condition, const std::string &name)
{
    Environment &env = environment();
    if (!env.ready) {
        state.SkipWithError("no database");
        return;
    }
    // The texts are numbered from 1 but stored from 0, so a given condition replaces text 4 at
    // texts[3]. An empty condition leaves all ten at their defaults.
    QStringList texts;
    for (int n = 1; n <= 10; ++n)
        texts << (n == 4 && !condition.isEmpty() ? condition : TWarrantyForm::defaultText(n));
    const Warranty warranty(QStringLiteral("Olej 5W-30 / 1L"), env.vendor, env.customer, texts[0],
                            texts[1], texts[2], texts[3], texts[4], texts[5], texts[6], texts[7],
                            texts[8], texts[9], QStringLiteral("15.03.2026"),
                            QStringLiteral("Łódź"));
    std::vector<double> times;
    bool ok = true;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        // Built anew in each round within the timed part, so the figure covers setting up the
        // report as well as writing the PDF.
        RepWarranty report(env.printSettings.get(), warranty);
        const auto [written, file] = report.prepare(omPdfIntoDataFolder, pkSingle);
        times.push_back(millisecondsSince(start));
        // The report's own result is not enough: the file it names must also exist on disk.
        ok = written && QFile::exists(file) && ok;
    }
    if (!ok)
        state.SkipWithError("no PDF written");
    record(state, name, times);
}

void BM_WarrantyCardToPdf(benchmark::State &state)
{
    warrantyToPdf(state, QString(), "warranty card to PDF");
}
BENCHMARK(BM_WarrantyCardToPdf)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_WarrantyCardWithALongConditionToPdf(benchmark::State &state)
{
    // The word and its space are 8 characters, and 1,250 repeats make the 10,000 in the label.
    warrantyToPdf(state, QStringLiteral("warunek ").repeated(1250),
                  "warranty card, 10,000-character condition, to PDF");
}
BENCHMARK(BM_WarrantyCardWithALongConditionToPdf)->Iterations(10)->Unit(benchmark::kMillisecond);

void printSummary()
{
    // Exists on Linux. Where it cannot be opened, load stays empty and the heading prints without
    // a figure.
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    QByteArray load;
    if (loadavg.open(QIODevice::ReadOnly))
        load = loadavg.readAll().trimmed();
    std::printf("\nSummary (medians of this run, ms; load average %s)\n", load.constData());
    // Only series that were recorded appear, so a benchmark left out by a filter or skipped for
    // want of a database has no line. The minimum is guarded because an empty series has no
    // element to read.
    for (const auto &[name, times] : timings())
        std::printf("%-52s %9.2f  (min %.2f, %zu runs)\n", name.c_str(), median(times),
                    times.empty() ? 0.0 : *std::min_element(times.begin(), times.end()),
                    times.size());
}

} // namespace

// The presenters must be in place before the benchmarks run, because the first of them builds the
// environment and its windows, and a message box waiting for an answer would stop the run.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // No one to answer: every question is answered Yes and every message goes to the console.
    setQuestionPresenter([](const QuestionRequest &) { return int(mrYes); });
    setMessageBoxPresenter([](int, const QString &, const QString &text) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    printSummary();
    // Pushes the summary out before the windows and the database are taken down, so it is not lost
    // if that goes wrong.
    std::fflush(stdout);
    // Left to itself, the static holder would be destroyed after main has returned, when app no
    // longer exists.
    environmentHolder().reset();
    benchmark::Shutdown();
    return 0;
}
