#include "SchemaUpgrade.h"

#include "NumberingColumns.h"
#include "NumberingPeriods.h"
#include "OlderRrCorrectionMove.h"
#include "ReportIndexes.h"
#include "ReplacementNote.h"
#include "SalesNumberLock.h"
#include "SchemaEdit.h"
#include "UpgradeActions.h"
#include "UpgradeContext.h"
#include "ViewRenewal.h"

#include <IConfiguration.h>
#include <IIniFile.h>
#include <ILogging.h>
#include <StartupError.h>

#include <QStringList>
#include <QThread>

#include <algorithm>
#include <exception>

namespace {

std::vector<UpgradeStep> &registeredSteps()
{
    static std::vector<UpgradeStep> steps;
    return steps;
}

void logError(ILogging *logger, const QString &text)
{
    if (logger)
        logger->error(text);
}

// Where the running upgrade stands, for its progress receiver.
struct ProgressState
{
    UpgradeProgress receiver;
    int done = 0;
    int total = 0;
};

ProgressState &progress()
{
    static ProgressState state;
    return state;
}

// How often a start that waits for another workstation's upgrade looks again.
constexpr unsigned long kUpgradeWaitPollMs = 150;

UpgradeWait &upgradeWaitReceiver()
{
    static UpgradeWait receiver;
    return receiver;
}

void reportStep(const QString &name)
{
    ProgressState &state = progress();
    if (state.total <= 0 || !state.receiver)
        return;
    // The count moves before the call reads it twice: as an argument it would be read and
    // written in one call without an order between them.
    ++state.done;
    state.receiver(state.done, std::max(state.total, state.done), name);
}

QString stepName(int from, int to)
{
    return QStringLiteral("wersja %1 \u2192 %2").arg(from).arg(to);
}

// The columns this version gained after its first build, added where missing: the amount
// a paid mark set by hand covers, on the tables of sales documents that are corrected.
bool addColumnsOfThisVersion(IUpgradeContext &db)
{
    bool ok = true;
    for (const char *table : {"FAKTURY", "INVOICE_ADVANCE", "FAKTURY_ZAL"})
        ok = addColumn(db, QString::fromLatin1(table), QStringLiteral("ZAPLACONA_KWOTA"),
                       QStringLiteral("Numeric(18,4)"))
                 != AddFailed
             && ok;
    // The day of the rate table of an invoice in another language, so that a reprint names
    // the table as the first printout did; a row stored before keeps NULL and prints the
    // table without a day.
    ok = addColumn(db, QStringLiteral("FAKTURY_ZAGR"), QStringLiteral("KURS_DATA"),
                   QStringLiteral("Varchar(25)"))
             != AddFailed
         && ok;
    return ok;
}

// The day a numbering scheme last gave a number, by which a save decides whether its
// counters start again, and the key of the save that wrote a document's header row, by which
// a save whose commit was never answered is found.
bool addNumberingColumnsOfThisVersion(IUpgradeContext &db)
{
    const int day = addColumn(db, QStringLiteral("NUMERACJE"),
                              QString::fromLatin1(LastNumberDateColumn), QStringLiteral("DATE"));
    bool ok = day != AddFailed;
    // A scheme of the database from before counts in the period of its latest document: the
    // first save after the upgrade restarts it only when that period is over. This runs at
    // every start while a scheme has no day, so a database that got the column from an
    // earlier version, or whose start stopped before the days were given, gets them too; a
    // start that finds every scheme dated reads only NUMERACJE. A day that cannot be given
    // (logged by the context) leaves the scheme to the start's restart, which dates it; the
    // database is usable all the same.
    if (day != AddFailed) {
        fillLastNumberDays(db);
        db.commit();
    }
    for (const QString &table : saveKeyTables())
        ok = addColumn(db, table, QString::fromLatin1(SaveKeyColumn), QStringLiteral("VARCHAR(40)"))
                 != AddFailed
             && ok;
    return ok;
}

// The number of steps a run from the version takes: the steps it meets in one pass.
int plannedSteps(int version, const std::vector<UpgradeStep> &steps)
{
    int count = 0;
    for (const UpgradeStep &step : steps) {
        if (version >= step.fromVersion && version <= step.toVersion) {
            ++count;
            version = step.target;
        }
    }
    return count;
}

} // namespace

UpgradeProgress setUpgradeProgress(UpgradeProgress receiver)
{
    UpgradeProgress previous = std::move(progress().receiver);
    progress().receiver = std::move(receiver);
    return previous;
}

void registerUpgradeSteps(const std::vector<UpgradeStep> &steps)
{
    auto &all = registeredSteps();
    all.insert(all.end(), steps.begin(), steps.end());
}

std::vector<UpgradeStep> allUpgradeSteps()
{
    void registerLateUpgradeSteps();
    registerLateUpgradeSteps(); // steps from 89 on
    std::vector<UpgradeStep> steps = upgradeStepsTo48();
    const auto &to88 = upgradeStepsTo88();
    steps.insert(steps.end(), to88.begin(), to88.end());
    const auto &later = registeredSteps();
    steps.insert(steps.end(), later.begin(), later.end());
    return steps;
}

int readSchemaVersion(IUpgradeContext &db)
{
    QList<QStringList> rows;
    if (!db.selectRows(QStringLiteral("SELECT VERSION FROM VERSION"), {}, rows))
        return -1;
    if (rows.isEmpty()) {
        db.useDynamic(QStringLiteral("INSERT INTO VERSION (VERSION) VALUES (0);"), false, true);
        return 0;
    }
    bool ok = false;
    const int version = rows.first().value(0).toInt(&ok);
    // A NULL version says nothing about the schema: treat it as unreadable rather than
    // as 0, which would replay every step.
    return ok ? version : -1;
}

bool storeSchemaVersion(IUpgradeContext &db, int version)
{
    if (!db.useDynamic(QStringLiteral("UPDATE VERSION SET VERSION = ?"), false, true, {version}))
        return false;
    return db.commit();
}

bool runBaseTableChain(UpgradeRun &run)
{
    using UpgradeActions::runSql;
    static const char *const tables[]
        = {"NOTYKSG",   "UWAGI",       "STAWKIVAT_ZAL_ROZL", "KP",
           "ZAKUPOWE",  "POZYCJE_ZAK", "ZLECENIA",           "POZYCJE_ZLECENIA",
           "ZDARZENIA", "KSIEGA",      "UWAGI_OBRAZ"};
    for (const char *name : tables) {
        const QString table = QLatin1String(name);
        if (tableExists(run.db, table))
            continue;
        const bool created = createSchemaTable(run.db, table);
        // The seed rows are written only into a table this chain has just made: a table
        // that was already there keeps its rows, so a replay adds no second set.
        if (table == QLatin1String("UWAGI") && created) {
            run.db.reconnect();
            runSql(run,
                   QStringLiteral("INSERT INTO UWAGI (DODATKOWY, UWAGI, STOPKA, ZESTAWIENIE)"
                                  "                    VALUES ('','','','');"),
                   true);
        } else if (table == QLatin1String("ZDARZENIA") && created) {
            run.db.reconnect();
            for (const char *event :
                 {"Lista płac", "Kupno wyrobów, usług i towarów", "Spłata kredytu bankowego",
                  "Sprzedaż wyrobów, usług i towarów", "Zakup materiałów",
                  "Zakup środków trwałych"})
                runSql(run, QStringLiteral("INSERT INTO ZDARZENIA (IDENT) VALUES (?);"), true,
                       {QString::fromUtf8(event)});
        }
        if (!created)
            return false;
    }
    run.workingVersion = 1;
    return true;
}

bool runStep(UpgradeRun &run, const UpgradeStep &step)
{
    bool all = true;
    for (const UpgradeAction &action : step.actions) {
        const bool ok = action(run);
        all = all && ok;
        if (!ok && step.rule == StepRule::Chain)
            return false;
    }
    return step.rule == StepRule::Always || all;
}

void runUpgradePass(UpgradeRun &run, const std::vector<UpgradeStep> &steps)
{
    for (const UpgradeStep &step : steps) {
        if (!run.versionStored)
            return;
        if (run.workingVersion < step.fromVersion || run.workingVersion > step.toVersion)
            continue;
        reportStep(stepName(run.workingVersion, step.target));
        if (!runStep(run, step))
            continue; // later steps test higher numbers: the pass does nothing more
        run.workingVersion = step.target;
        // 207 is stored only after the views are back (updateDatabase).
        if (run.workingVersion < TargetSchemaVersion)
            run.versionStored = storeSchemaVersion(run.db, run.workingVersion);
    }
}

bool createVehicleTable(IUpgradeContext &db)
{
    return db.useDynamic(
        QStringLiteral("CREATE TABLE SAMOCHODY     (NR_REJ Varchar(20),     ID_KONTRAHENTA "
                       "Varchar(100),     MARKA Varchar(100),     ROCZNIK Varchar(10),     "
                       "SILNIK Varchar(50),     NADWOZIE Varchar(50),     POJEMNOSC "
                       "Varchar(20),     PRZEBIEG Varchar(20));"),
        true, true);
}

bool updateDatabase(IUpgradeContext &db, ILogging *logger, const IConfiguration *configuration,
                    IIniFile *ini)
{
    return updateDatabase(db, logger, configuration ? configuration->getProductCode() : 0, ini);
}

namespace {

// Waits a moment for another workstation's upgrade, telling the receiver first. False when
// the user stopped waiting.
bool waitForOtherUpgrade(const std::optional<WorkstationActivity::Holder> &holder)
{
    if (const UpgradeWait &receiver = upgradeWaitReceiver(); receiver && !receiver(holder))
        return false;
    QThread::msleep(kUpgradeWaitPollMs);
    return true;
}

// Takes the upgrade lock, waiting while another workstation's upgrade holds it, for as long
// as the user lets the start wait. Once it is had, the version is read afresh: the other
// upgrade may have finished the work. False when the user stopped waiting (recorded in the
// start-up status, nothing of the database touched).
bool takeLockOrWait(IUpgradeContext &db, ILogging *logger)
{
    QString message;
    UpgradeLockState state = db.takeUpgradeLock(message);
    if (state == UpgradeLockState::Busy) {
        std::optional<WorkstationActivity::Holder> holder = db.upgradeLockHolder();
        if (logger)
            logger->debug(
                QStringLiteral("updateDatabase another workstation is upgrading the "
                               "database (%1); waiting for it")
                    .arg(holder ? WorkstationActivity::describe(*holder) : QStringLiteral("?")));
        while (state == UpgradeLockState::Busy) {
            if (!waitForOtherUpgrade(holder)) {
                const QString who = holder ? WorkstationActivity::describe(*holder)
                                           : QStringLiteral("innym stanowisku");
                logError(logger, QStringLiteral("updateDatabase the user stopped waiting for the "
                                                "upgrade on %1")
                                     .arg(who));
                recordStartupError(StartupErrorLevel::NoConnection);
                recordStartupErrorCause(
                    db.databaseName(),
                    QStringLiteral("przerwano oczekiwanie na aktualizację bazy danych, którą "
                                   "prowadzi stanowisko %1; baza danych pozostaje przy tamtym "
                                   "stanowisku")
                        .arg(who));
                db.rollback();
                return false;
            }
            state = db.takeUpgradeLock(message);
            // Another start may have taken the lock after the one that held it.
            if (state == UpgradeLockState::Busy)
                if (auto now = db.upgradeLockHolder())
                    holder = now;
        }
        if (logger)
            logger->debug(QStringLiteral("updateDatabase the other workstation's upgrade ended"));
        // A connection opened before the other upgrade changed the tables reads them anew.
        db.reconnect();
    }
    if (state == UpgradeLockState::Unavailable)
        logError(logger,
                 QStringLiteral("updateDatabase the upgrade runs without its lock: ") + message);
    // Nothing read before the lock counts: the version is read in work begun after it.
    db.rollback();
    return true;
}

// The engine's message on one line: its parts joined, without their leading dashes.
QString oneLine(const QString &text)
{
    QStringList parts;
    for (QString line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        line = line.trimmed();
        while (line.startsWith(QLatin1Char('-')))
            line.remove(0, 1);
        if (!line.isEmpty())
            parts << line;
    }
    return parts.join(QStringLiteral("; "));
}

bool runUpdate(UpgradeRun &run, const std::vector<UpgradeStep> *steps);

} // namespace

UpgradeWait setUpgradeWait(UpgradeWait receiver)
{
    UpgradeWait previous = std::move(upgradeWaitReceiver());
    upgradeWaitReceiver() = std::move(receiver);
    return previous;
}

bool updateDatabase(IUpgradeContext &db, ILogging *logger, int productCode, IIniFile *ini,
                    const std::vector<UpgradeStep> *steps)
{
    UpgradeRun run{db, logger, ini, productCode};
    // Held from before the version is read until the end, whatever way the run ends.
    struct LockRelease
    {
        IUpgradeContext &db;
        ~LockRelease() { db.releaseUpgradeLock(); }
    } release{db};
    try {
        return runUpdate(run, steps);
    } catch (const std::exception &e) {
        // A step that throws (the server refusing a change, a connection lost) ends this run
        // only: its open work is dropped, the version of the last completed step stays, and
        // the next start goes on from there.
        progress().total = 0;
        db.rollback();
        const QString cause = oneLine(QString::fromUtf8(e.what()));
        // Another workstation's restore or repair shut the database down under the upgrade:
        // not a failure of the upgrade, which the next start goes on with once it is done.
        if (const std::optional<QString> holder = db.replacementUnderway()) {
            logError(logger, QStringLiteral("updateDatabase the upgrade stopped at version %1: "
                                            "the database is being replaced by %2 (%3)")
                                 .arg(run.workingVersion)
                                 .arg(*holder, cause));
            recordStartupError(StartupErrorLevel::NoConnection);
            recordStartupErrorCause(
                db.databaseName(),
                QStringLiteral("baza danych jest właśnie odtwarzana na innym stanowisku: ")
                    + *holder);
            return false;
        }
        logError(logger, QStringLiteral("updateDatabase the upgrade stopped at version %1: %2")
                             .arg(run.workingVersion)
                             .arg(cause));
        recordStartupError(StartupErrorLevel::SchemaTooOld, run.workingVersion);
        recordStartupErrorCause(
            db.databaseName(),
            QStringLiteral("aktualizacja bazy danych zatrzymała się na wersji %1: %2; baza "
                           "pozostaje przy ostatnim ukończonym kroku, a następne uruchomienie "
                           "programu dokończy aktualizację")
                .arg(run.workingVersion)
                .arg(cause));
        return false;
    }
}

namespace {

bool runUpdate(UpgradeRun &run, const std::vector<UpgradeStep> *steps)
{
    IUpgradeContext &db = run.db;
    ILogging *logger = run.logger;
    IIniFile *ini = run.ini;
    const int productCode = run.productCode;

    QString message;
    if (!db.open(message)) {
        recordStartupError(StartupErrorLevel::NoConnection, 0);
        logError(logger, QStringLiteral("updateDatabase ") + message);
        return false;
    }
    if (!takeLockOrWait(db, logger))
        return false;

    if (productCode == 1 && !tableExists(db, QStringLiteral("SAMOCHODY"))) {
        createVehicleTable(db);
        db.reconnect();
    }
    if (!tableExists(db, QStringLiteral("VERSION"))) {
        createSchemaTable(db, QStringLiteral("VERSION"));
        db.reconnect();
    }

    const int storedVersion = readSchemaVersion(db);
    // Without a readable version nothing is known about the schema: dropping views, keys
    // and triggers and writing a version back would leave the database without them for
    // good, since no step would ever match. Leave everything as it is.
    if (storedVersion < 0) {
        logError(logger, QStringLiteral("updateDatabase the schema version cannot be read"));
        recordStartupError(StartupErrorLevel::SchemaTooOld, storedVersion);
        return false;
    }
    run.workingVersion = storedVersion;

    if (storedVersion < TargetSchemaVersion) {
        db.dropAllViews();
        if (storedVersion < ConstraintsKeptFromVersion) {
            db.dropAllConstraints();
            db.dropAllTriggers();
        }
    }

    const std::vector<UpgradeStep> chosenSteps = steps ? *steps : allUpgradeSteps();
    // The base tables, every step of the pass, and the views at the end.
    progress().done = 0;
    progress().total
        = storedVersion == TargetSchemaVersion
              ? 0
              : int(storedVersion == 0) + plannedSteps(std::max(storedVersion, 1), chosenSteps) + 1;
    if (run.workingVersion == 0) {
        reportStep(QStringLiteral("tabele podstawowe"));
        if (runBaseTableChain(run))
            run.versionStored = storeSchemaVersion(db, run.workingVersion);
    }

    runUpgradePass(run, chosenSteps);

    if (run.versionStored && run.workingVersion == TargetSchemaVersion - 1) {
        db.reconnect();
        run.workingVersion = TargetSchemaVersion;
    }

    if (run.workingVersion == TargetSchemaVersion && ini)
        ini->setBool(QStringLiteral("Komunikaty"), QStringLiteral("ImgReplacementInfo"),
                     run.imageReplacement);
    // The columns added within this version are checked on every start: a database of an
    // earlier build of the version gets them too, and its rows keep NULL in them.
    if (run.workingVersion == TargetSchemaVersion && !addColumnsOfThisVersion(db)) {
        logError(logger, QStringLiteral("updateDatabase the columns of version %1 could not "
                                        "be added")
                             .arg(TargetSchemaVersion));
        recordStartupError(StartupErrorLevel::SchemaTooOld, run.workingVersion);
    }
    if (run.workingVersion == TargetSchemaVersion && !addNumberingColumnsOfThisVersion(db)) {
        logError(logger, QStringLiteral("updateDatabase the numbering columns of version %1 "
                                        "could not be added")
                             .arg(TargetSchemaVersion));
        recordStartupError(StartupErrorLevel::SchemaTooOld, run.workingVersion);
    }
    if (run.workingVersion == TargetSchemaVersion && !SalesNumberLock::ensure(db))
        logError(logger, QStringLiteral("updateDatabase the table %1 could not be made; a save "
                                        "of a sales document makes its row or fails naming it")
                             .arg(QString::fromLatin1(SalesNumberLock::Table)));
    if (run.workingVersion == TargetSchemaVersion && !NumberingPeriods::ensure(db))
        logError(logger, QStringLiteral("updateDatabase the table %1 or its triggers could not be "
                                        "made; numbers are proposed and given from what the "
                                        "period stores")
                             .arg(QString::fromLatin1(NumberingPeriods::Table)));
    // An index a later build adds to the reports' list reaches a database already at this
    // version too; where all are there this only looks them up.
    if (run.workingVersion == TargetSchemaVersion && storedVersion == TargetSchemaVersion
        && !ensureReportIndexes(db))
        logError(logger, QStringLiteral("updateDatabase a report index could not be made; the "
                                        "reports read without it"));
    if (run.workingVersion == TargetSchemaVersion && !ReplacementNote::ensure(db))
        logError(logger, QStringLiteral("updateDatabase the table %1 could not be made; a "
                                        "workstation is not told of a restore meanwhile")
                             .arg(QString::fromLatin1(ReplacementNote::Table)));
    // Corrections an earlier build filed with the RR purchase corrections are put where the
    // purchase reads and the next correction look for them; a failure leaves them as they were.
    if (run.workingVersion == TargetSchemaVersion) {
        QStringList keptInPlace;
        if (!OlderRrCorrectionMove::moveMisfiled(db, &keptInPlace))
            logError(logger, QStringLiteral("updateDatabase a correction of an older RR invoice "
                                            "stored among the RR purchase corrections could not "
                                            "be moved to the sales corrections; it is read where "
                                            "it is until it is"));
        // The main window tells of those it has not told of yet.
        if (ini)
            ini->setString(QStringLiteral("Komunikaty"),
                           QString::fromLatin1(OlderRrCorrectionMove::KeptInPlaceKey),
                           keptInPlace.join(QStringLiteral(", ")));
    }
    if (run.workingVersion < TargetSchemaVersion)
        recordStartupError(StartupErrorLevel::SchemaTooOld, run.workingVersion);

    if (storedVersion != TargetSchemaVersion) {
        reportStep(QStringLiteral("widoki raportów"));
        progress().total = 0;
        ensureReportIndexes(db); // a missing index slows the reports but breaks nothing
        if (db.createViews()) {
            // A version that cannot be stored is a failed save, not a success.
            if (!storeSchemaVersion(db, run.workingVersion)) {
                logError(logger, QStringLiteral("updateDatabase the schema version %1 could "
                                                "not be stored")
                                     .arg(run.workingVersion));
                recordStartupError(StartupErrorLevel::SchemaTooOld, run.workingVersion);
            }
            db.reconnect();
        }
    } else if (reportViewsNeedRenewal(db) && !renewReportViews(db)) {
        // Views of an earlier build of this version are replaced by this build's texts;
        // the views created before the failing one are kept, so the next start tries again.
        logError(logger, QStringLiteral("updateDatabase the reporting views could not be "
                                        "created again"));
    }

    if (run.rebuild) {
        if (!db.archiveAndRebuildDatabase() || !db.connectDatabaseFromIni())
            recordStartupError(StartupErrorLevel::SchemaTooOld, run.workingVersion);
    }

    return startupErrorLevel() == static_cast<int>(StartupErrorLevel::None);
}

} // namespace
