// What a document's number costs, whatever the period already holds. For 100, 10,000 and
// 100,000 documents of the kind in the period, with a scheme that starts again every month
// ("#N/#MM/#YYYY") and one that starts again every year ("#N/#YYYY", no monthly restart),
// embedded and through a Firebird server on loopback:
//   - the proposal: the scheme read and Numeration::numberForDate, as the issue tab proposes
//     a VAT invoice's number and the accounting-note window a note's (kind 17);
//   - the save with its proposal: a 20-line VAT invoice saved as the issue tab saves it
//     (validation, the save with the number given under the scheme's lock, the next number
//     proposed), and an accounting note saved as its window saves it (the note's save, then
//     the next proposal).
// Two more histories: another issuer's 10,000 invoices in the month beside the issuer's 100
// (the proposal for the issuer with few), and 100 notes in the month with 10,000 in the year
// before. Each operation is reported with its wall time and the page fetches the server
// made for it (every attachment of the database but the one that asks, from the monitoring
// tables), medians of the iterations, and a table of them at the end.
//
// Last, four workstations (processes of this program, each with its own data folder and
// connection) issue 20-line invoices at once on the loopback server for a while on a year
// holding 50,000 invoices: invoices a second per workstation, the longest save, and the saves
// refused.
//
// Each history is generated once and kept in the build folder beside the other samples,
// named after the month it was made for (its documents are dated up to today).
// GARVANTO_NUMBERING_SIZES ("100,10000") limits the sizes; GARVANTO_NUMBERING_SECONDS sets how
// long the workstations issue (60 s).

#include "BenchSampleDatabase.h"
#include "IssuePipelineFakeTab.h"
#include "SampleData.h"
#include "TempDataFolder.h"
#include "WorkstationProcess.h"

#include <FirebirdServer.h>
#include <IssuePipeline.h>

#include <AccountingNote.h>
#include <Attachment.h>
#include <ConfigurationFactory.h>
#include <DataAccess.h>
#include <DocumentItems.h>
#include <FakturyPrintSettings.h>
#include <IniFile.h>
#include <ItemsTableModel.h>
#include <MessageBox.h>
#include <Numeration.h>
#include <Purchaser.h>
#include <StartupError.h>
#include <Statement.h>
#include <TFormDatabase.h>
#include <Transaction.h>
#include <Vendor.h>
#include <Ware.h>
#include <Weakmethods.h>
#include <TestPaths.h>

#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Lines = 20;
const QString kIssuer = QStringLiteral("S0000");
const QString kOtherIssuer = QStringLiteral("S0001");
const QString kScheme = QStringLiteral("NUMERY");
const QString kOtherScheme = QStringLiteral("NUMERY_B");
const QString kLogin = QStringLiteral("GARVANTO");
const QString kPassword = QStringLiteral("Bench 2026 numeracja");
const char *const kWorkstationArgument = "--numbering-workstation";

QString customer()
{
    return sampleCustomerId(42);
}

enum class Period { Month, Year };

// What the database holds when the numbers are asked for.
struct History
{
    QString key;
    Period period = Period::Month;
    // The issuer's invoices and notes in the period that holds today.
    int invoices = 0;
    int notes = 0;
    // Another issuer's invoices in today's month, numbered by a scheme of its own.
    int otherInvoices = 0;
    // The issuer's notes of the year before, numbered month by month.
    int notesYearBefore = 0;
};

QDate periodStart(Period period, const QDate &day)
{
    return period == Period::Month ? QDate(day.year(), day.month(), 1) : QDate(day.year(), 1, 1);
}

// The number the scheme's format gives the counter on the date.
QString numberOf(Period period, int counter, const QDate &date, const QString &ending = QString())
{
    return (period == Period::Month ? QStringLiteral("%1/%2/%3")
                                          .arg(counter)
                                          .arg(date.month(), 2, 10, QLatin1Char('0'))
                                          .arg(date.year())
                                    : QStringLiteral("%1/%2").arg(counter).arg(date.year()))
           + ending;
}

// The day of the i-th of n documents spread evenly from `from` to `to`, in order.
QDate spreadDay(const QDate &from, const QDate &to, int i, int n)
{
    return from.addDays(from.daysTo(to) * qint64(i) / std::max(n, 1));
}

bool columnExists(fb::Attachment &db, const QString &table, const QString &column)
{
    fb::Transaction tx(db);
    tx.start();
    fb::Statement st(db, tx,
                     QStringLiteral("SELECT 1 FROM RDB$RELATION_FIELDS WHERE "
                                    "TRIM(RDB$RELATION_NAME) = ? AND TRIM(RDB$FIELD_NAME) = ?"));
    st.bind(0, table).bind(1, column);
    auto cursor = st.openCursor();
    const bool found = cursor->fetch();
    cursor.reset();
    tx.commit();
    return found;
}

// Fills a copy of the base sample with the history, as the program would have stored it:
// the schemes with their counters after the stored numbers, the documents with one line each.
void seedHistory(fb::Attachment &db, const History &history, const QDate &today)
{
    const QDate from = periodStart(history.period, today);
    fb::Transaction tx(db);
    tx.start();
    fb::Statement scheme(db, tx,
                         QStringLiteral("INSERT INTO NUMERACJE (ID_NUMERACJI, FORMAT, "
                                        "AKTUALNY_NUMER, NR_NK, NOWY_MIESIAC, WSP_UNIJNE_PODST) "
                                        "VALUES (?, ?, ?, ?, ?, 0)"));
    scheme.bind(0, kScheme)
        .bind(1, history.period == Period::Month ? QStringLiteral("#N/#MM/#YYYY")
                                                 : QStringLiteral("#N/#YYYY"))
        .bind(2, history.invoices + 1)
        .bind(3, history.notes + 1)
        .bind(4, history.period == Period::Month ? 1 : 0);
    scheme.execute();
    scheme.bind(0, kOtherScheme)
        .bind(1, QStringLiteral("#N/#MM/#YYYY/B"))
        .bind(2, history.otherInvoices + 1)
        .bind(3, 1)
        .bind(4, 1);
    scheme.execute();
    db.executeImmediate(tx, QStringLiteral("UPDATE SPRZEDAWCY SET ID_NUMERACJI = '%1' WHERE "
                                           "IDENT = '%2'")
                                .arg(kScheme, kIssuer));
    db.executeImmediate(tx, QStringLiteral("UPDATE SPRZEDAWCY SET ID_NUMERACJI = '%1' WHERE "
                                           "IDENT = '%2'")
                                .arg(kOtherScheme, kOtherIssuer));
    fb::Statement stocked(db, tx,
                          QStringLiteral("UPDATE TOWARY SET MINIMUM = 0, MAGAZYN = 10000000 "
                                         "WHERE IDENT = ?"));
    for (int i = 0; i < Lines; ++i) {
        stocked.bind(0, sampleWareId(i));
        stocked.execute();
    }

    fb::Statement header(
        db, tx,
        QStringLiteral("INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, NETTO, "
                       "WARTOSCVAT, BRUTTO, DATA_WYST, DATA_SP, DATA_PL, ZAPLACONA, POZOSTALO, "
                       "WALUTA, RODZAJ) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 0, 'PLN', 0)"));
    fb::Statement item(db, tx,
                       QStringLiteral("INSERT INTO WYST_POZYCJE (NR_FAKTURY, LP, NAZWA, ILOSC, "
                                      "VAT, JM, NETTO, NETTO_JEDN, KWOTAVAT, BRUTTO) VALUES (?, 1, "
                                      "?, 1, '23', 'szt.', ?, ?, ?, ?)"));
    const auto addInvoice
        = [&](const QString &number, const QString &issuer, const QDate &day, int i) {
              const double net = 100.0 + i % 400;
              header.bind(0, number)
                  .bind(1, issuer)
                  .bind(2, sampleCustomerId(i % 200))
                  .bind(3, net)
                  .bind(4, net * 0.23)
                  .bind(5, net * 1.23)
                  .bind(6, day)
                  .bind(7, day)
                  .bind(8, day.addDays(14));
              header.execute();
              item.bind(0, number)
                  .bind(1, QStringLiteral("Część zamienna %1").arg(i % 100))
                  .bind(2, net)
                  .bind(3, net)
                  .bind(4, net * 0.23)
                  .bind(5, net * 1.23);
              item.execute();
          };
    for (int i = 0; i < history.invoices; ++i) {
        const QDate day = spreadDay(from, today, i, history.invoices);
        addInvoice(numberOf(history.period, i + 1, day), kIssuer, day, i);
    }
    const QDate month(today.year(), today.month(), 1);
    for (int i = 0; i < history.otherInvoices; ++i) {
        const QDate day = spreadDay(month, today, i, history.otherInvoices);
        addInvoice(numberOf(Period::Month, i + 1, day, QStringLiteral("/B")), kOtherIssuer, day, i);
    }

    fb::Statement note(db, tx,
                       QStringLiteral("INSERT INTO NOTYKSG (NR_NK, WYSTAWCA, ODBIORCA, UZNAJE, "
                                      "OBCIAZA, TRESC, DATA_WY) VALUES (?, ?, ?, 0, ?, ?, ?)"));
    const auto addNote = [&](const QString &number, const QDate &day, int i) {
        note.bind(0, number)
            .bind(1, kIssuer)
            .bind(2, sampleCustomerId(i % 200))
            .bind(3, 10.0 + i % 90)
            .bind(4, QStringLiteral("Obciążenie za opóźnienie %1").arg(i % 50))
            .bind(5, day);
        note.execute();
    };
    for (int i = 0; i < history.notes; ++i) {
        const QDate day = spreadDay(from, today, i, history.notes);
        addNote(numberOf(history.period, i + 1, day), day, i);
    }
    // The year before, month by month as the monthly scheme numbered them.
    const QDate yearBefore(today.year() - 1, 1, 1);
    int counter = 0;
    int lastMonth = 0;
    for (int i = 0; i < history.notesYearBefore; ++i) {
        const QDate day
            = spreadDay(yearBefore, QDate(today.year() - 1, 12, 31), i, history.notesYearBefore);
        counter = day.month() == lastMonth ? counter + 1 : 1;
        lastMonth = day.month();
        addNote(numberOf(Period::Month, counter, day), day, i);
    }
    tx.commit();

    // The day of the last number given, where the schema keeps it: today, as after the
    // history's last document.
    const QString lastDay = QStringLiteral("DATA_OSTATNIEGO_NUMERU");
    if (columnExists(db, QStringLiteral("NUMERACJE"), lastDay)) {
        fb::Transaction days(db);
        days.start();
        fb::Statement update(db, days,
                             QStringLiteral("UPDATE NUMERACJE SET %1 = ? WHERE ID_NUMERACJI IN "
                                            "('%2', '%3')")
                                 .arg(lastDay, kScheme, kOtherScheme));
        update.bind(0, today);
        update.execute();
        days.commit();
    }
    // The statistics of every index, as a database in use (or restored) has them.
    fb::Transaction statistics(db);
    statistics.start();
    db.executeImmediate(statistics,
                        QStringLiteral("EXECUTE BLOCK AS DECLARE N CHAR(63); BEGIN FOR SELECT "
                                       "RDB$INDEX_NAME FROM RDB$INDICES WHERE "
                                       "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 INTO N DO EXECUTE "
                                       "STATEMENT 'SET STATISTICS INDEX ' || TRIM(N); END"));
    statistics.commit();
}

// The database of the history, generated once (for the month of today) from the base sample
// and kept in the build folder; empty when it cannot be made (the reason on standard error).
QString historyDatabase(const History &history)
{
    const QString programDir = QStringLiteral(GARVANTO_PROGRAM_DIR);
    SampleSize base;
    base.issuers = 3;
    base.customers = 200;
    base.wares = 100;
    base.documents = 0;
    const QString sample = sampleDatabase(programDir, base);
    if (sample.isEmpty())
        return QString();
    const QDate today = currentDate();
    // Raised whenever the seeding writes other rows.
    const QString cached
        = QStringLiteral("%1/../bench-data/numbering-s1-%2-%3-%4.fdb")
              .arg(programDir, history.key, today.toString(QStringLiteral("yyyyMM")),
                   QFileInfo(sample).completeBaseName());
    if (QFileInfo::exists(cached)) {
        std::fprintf(stderr, "numbering history: cached %s\n", qPrintable(cached));
        return cached;
    }
    const QString building = cached + QStringLiteral(".part");
    QFile::remove(building);
    if (!QFile::copy(sample, building))
        return QString();
    QFile::setPermissions(building, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const auto start = Clock::now();
    try {
        fb::Attachment db;
        fb::ConnectionParams params;
        params.path = building;
        db.attach(params);
        seedHistory(db, history, today);
        db.detach();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "numbering history %s: %s\n", qPrintable(history.key), e.what());
        QFile::remove(building);
        return QString();
    }
    std::fprintf(stderr, "numbering history %s generated in %.1f s\n", qPrintable(history.key),
                 millisecondsSince(start) / 1000.0);
    if (!QFile::rename(building, cached))
        return QString();
    return cached;
}

// The loopback server of the run, started at its first use and stopped at the end of main.
std::unique_ptr<FirebirdServer> &serverHolder()
{
    static std::unique_ptr<FirebirdServer> server;
    return server;
}

FirebirdServer *loopbackServer()
{
    std::unique_ptr<FirebirdServer> &server = serverHolder();
    if (!server) {
        server = std::make_unique<FirebirdServer>();
        if (!server->isRunning())
            std::fprintf(stderr, "no loopback server: %s\n", qPrintable(server->error()));
    }
    return server->isRunning() ? server.get() : nullptr;
}

// Copies the history to the loopback server (once per run) for the program's login; the
// path there, empty when it cannot.
QString onServer(const History &history)
{
    FirebirdServer *server = loopbackServer();
    const QString local = historyDatabase(history);
    if (!server || local.isEmpty())
        return QString();
    const QString path = server->dataFolder() + QStringLiteral("numbering-%1.fdb").arg(history.key);
    if (QFileInfo::exists(path))
        return path;
    if (!QFile::copy(local, path))
        return QString();
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!server->addLogin(kLogin, kPassword, path)) {
        std::fprintf(stderr, "%s\n", qPrintable(server->error()));
        return QString();
    }
    return path;
}

// The issue tab as the pipeline sees it, holding a 20-line VAT invoice of the issuer for the
// customer, dated today; the pipeline saves it as the tab's Save does.
struct InvoiceDesk
{
    InvoiceDesk(IConfiguration *configuration, ILogging *logger)
    {
        Ware::setStockEnabled(true);
        model = std::make_unique<ItemsTableModel>(getDatabaseTable(TableIndexes::Pozycje));
        items = newDocumentItemsDB(TableIndexes::Pozycje, model->editSwitch(), model.get());
        model->setItems(items);
        tab.items = items;
        tab.vendor = kIssuer;
        tab.purchaser = customer();
        // The tab keeps its rows after a save, so each save stores the same lines anew.
        tab.refreshAfter = false;
        tab.header.placeOfIssue = QStringLiteral("Łódź");
        tab.header.paymentForm = QStringLiteral("przelewem");
        tab.header.paymentTerm = QStringLiteral("14 dni");
        const QDate today = currentDate();
        tab.header.issueDate = today;
        tab.header.paymentDate = today.addDays(14);
        tab.header.deliveryDate = today;
        items->clear();
        items->setDefaultVatRate(QStringLiteral("23"));
        for (int i = 0; i < Lines; ++i) {
            items->addNewItem();
            IItem *item = items->current();
            item->edit();
            item->setIdent(sampleWareId(i));
            item->setName(QStringLiteral("Część zamienna %1").arg(i));
            item->setUnit(QStringLiteral("szt."));
            item->setQuantity(1 + i % 3);
            item->setNetUnitPrice(10.0 + i);
            item->setVatRate(i % 4 ? QStringLiteral("23") : QStringLiteral("8"));
            item->post();
        }
        items->renumber(true);
        items->computeVatRates();
        pipeline = std::make_unique<IssuePipeline>(&tab, &settings, configuration, nullptr, logger);
        // The number shown is the scheme's proposal, as the tab shows it.
        tab.proposed = true;
        propose();
    }

    // The tab's proposal: the scheme read again, then the number for the invoice's date.
    QString propose()
    {
        tab.currentNumeration().load(kScheme);
        tab.refreshDocumentNumber(false);
        return tab.number;
    }

    // Save: the invoice stored under the number given at the save, the next one proposed.
    bool save() { return pipeline->issueDocument(IssuePipeline::SaveOnly); }

    std::unique_ptr<ItemsTableModel> model;
    DocumentItemsDB *items = nullptr;
    FakturyPrintSettings settings{nullptr};
    FakeTab tab;
    std::unique_ptr<IssuePipeline> pipeline;
};

// The accounting-note window's part: its issuer and receiver, its proposal and its save.
struct NoteDesk
{
    NoteDesk()
    {
        vendor->load(kIssuer, false);
        purchaser->load(customer(), false);
        proposal = propose();
    }

    QString propose()
    {
        Numeration scheme;
        if (!scheme.load(vendor->getNumerationId()))
            return QString();
        return scheme.numberForDate(DocumentTypes(17), currentDate(), customer(), kIssuer);
    }

    // The window's Save of a new note under the proposal, then its proposal of the next.
    bool save()
    {
        AccountingNote note(&settings, proposal, vendor.get(), purchaser.get(), 0, 125.5,
                            QStringLiteral("Obciążenie za opóźnienie"), currentDate());
        note.setProposedNumber(true);
        const bool saved = note.post();
        proposal = propose();
        return saved;
    }

    FakturyPrintSettings settings{nullptr};
    SmartRef<Vendor> vendor = SmartRef<Vendor>::adopt(new Vendor);
    SmartRef<Purchaser> purchaser = SmartRef<Purchaser>::adopt(new Purchaser);
    QString proposal;
};

// The program connected to one history, embedded or on the loopback server, with the issue
// tab and the note window ready, and an attachment of its own that reads the page fetches.
class Environment
{
public:
    Environment(const History &history, bool server)
        : key(history.key + (server ? QStringLiteral("/server") : QStringLiteral("/embedded")))
    {
        const QString programDir = QStringLiteral(GARVANTO_PROGRAM_DIR);
        const QString local = historyDatabase(history);
        const QString serverPath = server ? onServer(history) : QString();
        if (local.isEmpty() || (server && serverPath.isEmpty()))
            return;
        configuration = createConfiguration(1, QStringLiteral("2026.08"),
                                            programDir + QStringLiteral("/garvanto"));
        ini = createIniFile(configuration->getIniPath(), &logger);
        if (!placeSampleDatabase(configuration.get(), programDir, local))
            return;
        if (server) {
            // The local copy goes: whatever the program reads comes through the server.
            QFile::remove(configuration->getDatabasePath());
            const QString section = QStringLiteral("Connection");
            ini->setString(section, QStringLiteral("Server"), loopbackServer()->server());
            ini->setString(section, QStringLiteral("Database"), serverPath);
            ini->setString(section, QStringLiteral("User"), kLogin);
            ini->setString(section, QStringLiteral("Password"), kPassword);
            meterParams = TFormDatabase::serverLoginParams(loopbackServer()->server(), serverPath,
                                                           kLogin, kPassword);
        } else {
            meterParams.path = configuration->getDatabasePath();
        }
        module = std::make_unique<TFormDatabase>();
        module->setServices(configuration.get(), ini.get(), &logger);
        if (!connectDatabaseFromIni()) {
            std::fprintf(stderr, "connect failed, start-up level %d\n", startupErrorLevel());
            return;
        }
        try {
            meter.attach(meterParams);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "no attachment for the page fetches: %s\n", e.what());
            return;
        }
        invoices = std::make_unique<InvoiceDesk>(configuration.get(), &logger);
        notes = std::make_unique<NoteDesk>();
        ready = !invoices->tab.number.isEmpty() && !notes->proposal.isEmpty();
        std::fprintf(stderr, "%s: proposals %s and %s\n", qPrintable(key),
                     qPrintable(invoices->tab.number), qPrintable(notes->proposal));
    }

    ~Environment()
    {
        notes.reset();
        invoices.reset();
        try {
            meter.detach();
        } catch (const std::exception &) {
        }
        module.reset();
    }

    // The page fetches every attachment of the database but the meter's made so far, read in
    // a transaction of its own so the monitoring tables are taken afresh.
    qint64 pageFetches()
    {
        fb::Transaction tx(meter);
        tx.start();
        fb::Statement st(meter, tx,
                         QStringLiteral("SELECT SUM(I.MON$PAGE_FETCHES) FROM MON$ATTACHMENTS A "
                                        "JOIN MON$IO_STATS I ON I.MON$STAT_ID = A.MON$STAT_ID "
                                        "WHERE A.MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND "
                                        "A.MON$SYSTEM_FLAG = 0"));
        auto cursor = st.openCursor();
        qint64 fetches = 0;
        if (cursor->fetch())
            fetches = cursor->value(0).toLongLong();
        cursor.reset();
        tx.commit();
        return fetches;
    }

    QString key;
    TempDataFolder folder;
    QuietLogger logger;
    ReleasePtr<IConfiguration> configuration;
    ReleasePtr<IIniFile> ini;
    std::unique_ptr<TFormDatabase> module;
    fb::ConnectionParams meterParams;
    fb::Attachment meter;
    std::unique_ptr<InvoiceDesk> invoices;
    std::unique_ptr<NoteDesk> notes;
    bool ready = false;
};

std::unique_ptr<Environment> &environmentHolder()
{
    static std::unique_ptr<Environment> environment;
    return environment;
}

// The environment of the history and place, the one before it closed first: one program is
// connected at a time.
Environment &environmentFor(const History &history, bool server)
{
    auto &holder = environmentHolder();
    const QString key
        = history.key + (server ? QStringLiteral("/server") : QStringLiteral("/embedded"));
    if (!holder || holder->key != key) {
        holder.reset();
        holder = std::make_unique<Environment>(history, server);
    }
    return *holder;
}

struct Figures
{
    std::vector<double> ms;
    std::vector<double> fetches;
    QString last;
    int failed = 0;
};

std::map<std::string, Figures> &figures()
{
    static std::map<std::string, Figures> all;
    return all;
}

std::vector<std::string> &order()
{
    static std::vector<std::string> names;
    return names;
}

enum class Operation { InvoiceProposal, NoteProposal, InvoiceSave, NoteSave };

void BM_Numbering(benchmark::State &state, History history, bool server, Operation operation,
                  std::string name)
{
    Environment &env = environmentFor(history, server);
    if (!env.ready) {
        state.SkipWithError("no database");
        return;
    }
    Figures &f = figures()[name];
    for (auto _ : state) {
        const qint64 before = env.pageFetches();
        const auto start = Clock::now();
        bool ok = true;
        switch (operation) {
        case Operation::InvoiceProposal:
            f.last = env.invoices->propose();
            ok = !f.last.isEmpty();
            break;
        case Operation::NoteProposal:
            f.last = env.notes->propose();
            ok = !f.last.isEmpty();
            break;
        case Operation::InvoiceSave:
            ok = env.invoices->save();
            f.last = env.invoices->tab.number;
            break;
        case Operation::NoteSave:
            ok = env.notes->save();
            f.last = env.notes->proposal;
            break;
        }
        const double ms = millisecondsSince(start);
        const qint64 fetches = env.pageFetches() - before;
        state.SetIterationTime(ms / 1000.0);
        f.ms.push_back(ms);
        f.fetches.push_back(double(fetches));
        if (!ok)
            ++f.failed;
    }
    if (f.failed)
        state.SkipWithError("an operation failed");
    state.counters["fetches"] = median(f.fetches);
    state.counters["ms"] = median(f.ms);
}

// The sizes asked for by GARVANTO_NUMBERING_SIZES, else all three.
std::vector<int> sizes()
{
    std::vector<int> chosen;
    for (const QString &part :
         qEnvironmentVariable("GARVANTO_NUMBERING_SIZES").split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        if (ok && n > 0)
            chosen.push_back(n);
    }
    return chosen.empty() ? std::vector<int>{100, 10000, 100000} : chosen;
}

void registerHistory(const History &history, int proposals, int saves)
{
    for (const bool server : {false, true}) {
        const std::pair<Operation, const char *> operations[]
            = {{Operation::InvoiceProposal, "invoice_proposal"},
               {Operation::NoteProposal, "note_proposal"},
               {Operation::InvoiceSave, "invoice_save"},
               {Operation::NoteSave, "note_save"}};
        for (const auto &[operation, what] : operations) {
            const std::string name = std::string(server ? "server/" : "embedded/")
                                     + history.key.toStdString() + "/" + what;
            order().push_back(name);
            const bool save
                = operation == Operation::InvoiceSave || operation == Operation::NoteSave;
            benchmark::RegisterBenchmark(("BM_Numbering/" + name).c_str(), BM_Numbering, history,
                                         server, operation, name)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(save ? saves : proposals);
        }
    }
}

// ---- four workstations ----------------------------------------------------------------------

const History kWorkstationHistory{QStringLiteral("year-ws-50000"), Period::Year, 50000, 0, 0, 0};

struct WorkstationFigures
{
    int saved = 0;
    int refused = 0;
    int renumbered = 0;
    double longestMs = 0;
    double seconds = 0;
    QStringList told;
};

std::vector<WorkstationFigures> &workstationFigures()
{
    static std::vector<WorkstationFigures> all;
    return all;
}

int workstationSeconds()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("GARVANTO_NUMBERING_SECONDS", &ok);
    return ok && seconds > 0 ? seconds : 60;
}

// One workstation, run as a process of its own: its computer's data folder and settings
// connecting it to the server, the issue tab with its invoice; once the go file is there it
// saves the invoice again and again until the time is up, one line a save.
int workstationMain()
{
    const QString server = qEnvironmentVariable("GARVANTO_NUMBERING_SERVER");
    const QString path = qEnvironmentVariable("GARVANTO_NUMBERING_PATH");
    const QString go = qEnvironmentVariable("GARVANTO_NUMBERING_GO");
    const int seconds = qEnvironmentVariableIntValue("GARVANTO_NUMBERING_SECONDS");
    const workstation::Computer computer(1, QStringLiteral("2026.08"), server, path, kLogin,
                                         kPassword);
    if (!computer.isValid()) {
        std::printf("FAILED computer\n");
        return 1;
    }
    QuietLogger logger;
    auto configuration = createConfiguration(1, QStringLiteral("2026.08"), computer.programPath());
    auto ini = createIniFile(configuration->getIniPath(), &logger);
    // The scratch database is the computer's own, as the program's first start leaves it.
    const QString scratch = configuration->getTemporaryDatabasePath();
    QDir().mkpath(QFileInfo(scratch).path());
    if (!QFile::exists(scratch)
        && !QFile::copy(QStringLiteral(GARVANTO_PROGRAM_DIR "/db/Vozevedazi.fdb"), scratch)) {
        std::printf("FAILED scratch database\n");
        return 1;
    }
    QFile::setPermissions(scratch, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QStringList told;
    setMessageBoxPresenter([&told](int, const QString &, const QString &text) { told << text; });
    setQuestionPresenter([](const QuestionRequest &) { return int(mrNo); });
    TFormDatabase module;
    module.setServices(configuration.get(), ini.get(), &logger);
    if (!connectDatabaseFromIni()) {
        std::printf("FAILED connect %s\n", qPrintable(startupErrorCause()));
        return 1;
    }
    int result = 0;
    {
        InvoiceDesk desk(configuration.get(), &logger);
        std::printf("READY %s\n", qPrintable(desk.tab.number));
        std::fflush(stdout);
        const QDeadlineTimer wait(120000);
        while (!QFileInfo::exists(go) && !wait.hasExpired())
            QThread::msleep(5);
        const auto start = Clock::now();
        while (millisecondsSince(start) < seconds * 1000.0) {
            told.clear();
            const auto saveStart = Clock::now();
            const bool saved = desk.save();
            const double ms = millisecondsSince(saveStart);
            const bool renumbered = saved && !told.isEmpty();
            std::printf("SAVE %s %.1f %s\n",
                        !saved       ? "refused"
                        : renumbered ? "renumbered"
                                     : "saved",
                        ms, qPrintable(told.join(u' ').replace(u'\n', u' ')));
            std::fflush(stdout);
        }
        std::printf("END %.3f\n", millisecondsSince(start) / 1000.0);
        std::fflush(stdout);
    }
    module.disconnectDatabase(true);
    return result;
}

void BM_FourWorkstations(benchmark::State &state)
{
    constexpr int Stations = 4;
    FirebirdServer *server = loopbackServer();
    const QString path = onServer(kWorkstationHistory);
    if (!server || path.isEmpty()) {
        state.SkipWithError("no loopback server");
        return;
    }
    {
        // Connected once alone first, so the schema is brought up to date before the
        // workstations start.
        Environment &env = environmentFor(kWorkstationHistory, true);
        if (!env.ready) {
            state.SkipWithError("no database");
            return;
        }
        environmentHolder().reset();
    }
    QTemporaryDir marks;
    const QString go = marks.filePath(QStringLiteral("go"));
    for (auto _ : state) {
        std::vector<std::unique_ptr<QProcess>> stations;
        for (int i = 0; i < Stations; ++i) {
            auto process = std::make_unique<QProcess>();
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("GARVANTO_NUMBERING_SERVER"), server->server());
            environment.insert(QStringLiteral("GARVANTO_NUMBERING_PATH"), path);
            environment.insert(QStringLiteral("GARVANTO_NUMBERING_GO"), go);
            environment.insert(QStringLiteral("GARVANTO_NUMBERING_SECONDS"),
                               QString::number(workstationSeconds()));
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            process->setProcessEnvironment(environment);
            process->setProcessChannelMode(QProcess::MergedChannels);
            process->start(QCoreApplication::applicationFilePath(),
                           {QString::fromLatin1(kWorkstationArgument)});
            process->waitForStarted();
            stations.push_back(std::move(process));
        }
        std::vector<QByteArray> output(Stations);
        const QDeadlineTimer ready(180000);
        for (int i = 0; i < Stations; ++i) {
            output[size_t(i)] = workstation::readUntil(*stations[size_t(i)], "READY", ready);
            if (!output[size_t(i)].contains("READY")) {
                std::fprintf(stderr, "workstation %d: %s\n", i + 1, output[size_t(i)].constData());
                state.SkipWithError("a workstation did not start");
            }
        }
        QFile(go).open(QIODevice::WriteOnly);
        for (int i = 0; i < Stations; ++i) {
            QProcess &process = *stations[size_t(i)];
            if (!process.waitForFinished((workstationSeconds() + 600) * 1000))
                process.kill();
            output[size_t(i)] += process.readAll();
        }
        workstationFigures().clear();
        for (int i = 0; i < Stations; ++i) {
            WorkstationFigures f;
            for (const QByteArray &raw : output[size_t(i)].split('\n')) {
                const QString line = QString::fromUtf8(raw);
                const QStringList words = line.split(u' ');
                if (words.value(0) == QLatin1String("SAVE")) {
                    const QString outcome = words.value(1);
                    f.longestMs = std::max(f.longestMs, words.value(2).toDouble());
                    if (outcome == QLatin1String("refused")) {
                        ++f.refused;
                        f.told << line.section(u' ', 3);
                    } else {
                        ++f.saved;
                        f.renumbered += outcome == QLatin1String("renumbered");
                    }
                } else if (words.value(0) == QLatin1String("END")) {
                    f.seconds = words.value(1).toDouble();
                } else if (words.value(0) == QLatin1String("FAILED")) {
                    std::fprintf(stderr, "workstation %d: %s\n", i + 1, qPrintable(line));
                }
            }
            workstationFigures().push_back(f);
        }
        QFile::remove(go);
    }
    double slowest = 1e9;
    double fastest = 0;
    double longest = 0;
    int refused = 0;
    for (const WorkstationFigures &f : workstationFigures()) {
        const double rate = f.seconds > 0 ? f.saved / f.seconds : 0;
        slowest = std::min(slowest, rate);
        fastest = std::max(fastest, rate);
        longest = std::max(longest, f.longestMs);
        refused += f.refused;
    }
    state.counters["slowest_per_s"] = slowest;
    state.counters["fastest_per_s"] = fastest;
    state.counters["longest_save_ms"] = longest;
    state.counters["refused"] = refused;
}

void printSummary()
{
    QFile load(QStringLiteral("/proc/loadavg"));
    load.open(QIODevice::ReadOnly);
    std::printf("\nmedians per operation, load %s", load.readAll().constData());
    std::printf("%-52s %10s %10s %10s %10s  %s\n", "case", "fetches", "ms", "ms min", "ms max",
                "last number");
    for (const std::string &name : order()) {
        const auto it = figures().find(name);
        if (it == figures().end() || it->second.ms.empty())
            continue;
        const Figures &f = it->second;
        std::printf("%-52s %10.0f %10.1f %10.1f %10.1f  %s%s\n", name.c_str(), median(f.fetches),
                    median(f.ms), *std::min_element(f.ms.begin(), f.ms.end()),
                    *std::max_element(f.ms.begin(), f.ms.end()), qPrintable(f.last),
                    f.failed ? " (failures)" : "");
    }
    if (!workstationFigures().empty()) {
        std::printf("\nfour workstations on the loopback server, a year of %d invoices:\n",
                    kWorkstationHistory.invoices);
        std::printf("%-12s %8s %12s %10s %10s %16s\n", "workstation", "saved", "invoices/s",
                    "renumbered", "refused", "longest save ms");
        int n = 0;
        for (const WorkstationFigures &f : workstationFigures()) {
            std::printf("%-12d %8d %12.2f %10d %10d %16.0f\n", ++n, f.saved,
                        f.seconds > 0 ? f.saved / f.seconds : 0.0, f.renumbered, f.refused,
                        f.longestMs);
            for (const QString &text : f.told.mid(0, 3))
                std::printf("    refused: %s\n", qPrintable(text));
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], kWorkstationArgument) == 0)
            return workstationMain();
    }
    // No message box waits for a person during a run.
    setMessageBoxPresenter([](int, const QString &, const QString &text) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    });
    setQuestionPresenter([](const QuestionRequest &) { return int(mrNo); });

    for (const Period period : {Period::Month, Period::Year}) {
        for (const int n : sizes()) {
            History history;
            history.key = QStringLiteral("%1-%2")
                              .arg(period == Period::Month ? QStringLiteral("month")
                                                           : QStringLiteral("year"))
                              .arg(n);
            history.period = period;
            history.invoices = n;
            history.notes = n;
            const int iterations = n <= 1000 ? 20 : n <= 10000 ? 10 : 3;
            registerHistory(history, iterations, iterations);
        }
    }
    // The issuer's 100 invoices beside another issuer's 10,000 in the month; its 100 notes of
    // the month beside 10,000 of the year before.
    registerHistory(
        {QStringLiteral("month-100-beside-10000"), Period::Month, 100, 100, 10000, 10000}, 20, 20);
    benchmark::RegisterBenchmark("BM_FourWorkstations/server/year-50000", BM_FourWorkstations)
        ->Unit(benchmark::kSecond)
        ->Iterations(1);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
    environmentHolder().reset();
    serverHolder().reset();
    return 0;
}
