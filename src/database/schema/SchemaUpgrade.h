#pragma once

#include "WorkstationActivity.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class IConfiguration;
class IIniFile;
class ILogging;
class IUpgradeContext;

// The schema version this program's tables, queries and reports expect.
inline constexpr int TargetSchemaVersion = 207;
// Below this stored version every constraint and trigger is dropped at the start of a run;
// the step from 152 adds the keys back.
inline constexpr int ConstraintsKeptFromVersion = 153;

// The state of one upgrade run; nothing outlives the call.
struct UpgradeRun
{
    IUpgradeContext &db;
    ILogging *logger = nullptr;
    IIniFile *ini = nullptr;
    int productCode = 0;
    int workingVersion = 0;
    // Set by the step that removes oversized pictures: rebuild the file at the end.
    bool rebuild = false;
    // Written to "Komunikaty"/"ImgReplacementInfo" at the end of a run that reaches 207.
    bool imageReplacement = false;
    // False once the reached version could not be stored: the pass stops there.
    bool versionStored = true;
};

// One action of a step: true when it succeeded.
using UpgradeAction = std::function<bool(UpgradeRun &)>;

// How the results of a step's actions count.
enum class StepRule {
    Chain,   // the first failing action ends the step; the version stays
    Collect, // every action runs; the step succeeds when all succeeded
    Always,  // every action runs; the step sets its target whatever they gave
};

// One step of the ordered upgrade: it runs when the working version lies in
// [fromVersion, toVersion] and on success moves the working version to target.
struct UpgradeStep
{
    int fromVersion;
    int toVersion;
    int target;
    StepRule rule;
    std::vector<UpgradeAction> actions;
};

// The steps of each stretch of versions, in ascending order; the run concatenates them.
const std::vector<UpgradeStep> &upgradeStepsTo48();
const std::vector<UpgradeStep> &upgradeStepsTo88();

// Further stretches (versions 89 and above) register here, in ascending order, before the
// first run; each is appended after the stretches above.
void registerUpgradeSteps(const std::vector<UpgradeStep> &steps);

// All steps in the order the pass tests them.
std::vector<UpgradeStep> allUpgradeSteps();

// The base-table chain that runs when the stored version is 0: creates the tables an older
// database may lack (and the seed rows of UWAGI and ZDARZENIA with them). True when every
// missing table could be created.
bool runBaseTableChain(UpgradeRun &run);

// Runs one step's actions by its rule; true when the step succeeded.
bool runStep(UpgradeRun &run, const UpgradeStep &step);

// The single pass over the steps: every step whose range holds the working version runs,
// and each success is stored as the database's version (and committed) at once, so a
// crash or a failure leaves the database at its last completed step. The final version
// 207 is stored only by updateDatabase, after the views have been recreated.
void runUpgradePass(UpgradeRun &run, const std::vector<UpgradeStep> &steps);

// The version in the single row of VERSION; inserts a row with 0 and gives 0 when the
// table is empty; -1 when it cannot be read.
int readSchemaVersion(IUpgradeContext &db);
// Writes the version into VERSION and commits. False when the statement or the commit
// failed (both logged).
bool storeSchemaVersion(IUpgradeContext &db, int version);

// Brings the database from its stored version to 207. True when nothing was recorded in
// the start-up status; false when the connection could not be opened (status 3) or the
// upgrade stopped below 207 (status 4 with the version reached). A version that cannot be
// read changes nothing in the database.
bool updateDatabase(IUpgradeContext &db, ILogging *logger, const IConfiguration *configuration,
                    IIniFile *ini);
// The same with the product code given directly and, when steps is not null, that list of
// steps instead of allUpgradeSteps().
bool updateDatabase(IUpgradeContext &db, ILogging *logger, int productCode, IIniFile *ini,
                    const std::vector<UpgradeStep> *steps = nullptr);

// Told as an upgrade run moves on, before each of its steps: the step's place (from 1),
// the number of steps the run takes and the step's name ("wersja 100 → 101"). A run at
// the current version tells nothing. Returns the previous receiver.
using UpgradeProgress = std::function<void(int step, int steps, const QString &name)>;
UpgradeProgress setUpgradeProgress(UpgradeProgress progress);

// Told again and again, every fraction of a second, while this start waits for the upgrade
// another workstation is running on the same database, with that workstation and since when
// it upgrades (none when the server does not say); the receiver keeps windows painted and
// says why the start waits. It answers false when the user stops waiting: the start then
// ends its upgrade without touching the database, which it leaves to the one upgrading.
// Returns the previous receiver.
using UpgradeWait = std::function<bool(const std::optional<WorkstationActivity::Holder> &holder)>;
UpgradeWait setUpgradeWait(UpgradeWait receiver);

// Creates the vehicle table SAMOCHODY of the workshop product.
bool createVehicleTable(IUpgradeContext &db);
