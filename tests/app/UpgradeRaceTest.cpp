#include "WorkstationProcess.h"

#include "App.h"
#include "TestPaths.h"

#include <FirebirdServer.h>
#include <MessageRecorder.h>
#include <SharedDatabase.h>
#include <TempDataFolder.h>
#include <WorkstationRace.h>

#include <Attachment.h>
#include <ConfigurationFactory.h>
#include <DataAccess.h>
#include <IConfiguration.h>
#include <IniFile.h>
#include <SchemaUpgrade.h>
#include <StartupError.h>
#include <Statement.h>
#include <TFormMain.h>
#include <TFormSplashScreen.h>
#include <Transaction.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <signal.h>
#include <cstdio>
#include <memory>
#include <vector>

// Workstations started while the shared database is being upgraded, as after "Napraw bazę
// danych", whose first start replays every upgrade step: each workstation is the program
// started in a process of its own against the loopback server, at the same moment as the
// others or a few hundred milliseconds after them.

namespace {

const QString kVersion = QStringLiteral("2026.08");
constexpr int kWorkshop = 1;
const QString kLogin = QStringLiteral("GARVANTO");
const QString kPassword = QStringLiteral("Rozrusznik 2026 alternator");
const QString kWaitText
    = QStringLiteral("Baza danych jest aktualizowana na innym stanowisku\u2026");

// What the race hands each workstation.
const char *const kServerVariable = "GARVANTO_UPGRADE_RACE_SERVER";
const char *const kPathVariable = "GARVANTO_UPGRADE_RACE_PATH";
const char *const kStartVariable = "GARVANTO_UPGRADE_RACE_START";
// What a workstation does besides starting: "freeze" stops its process inside its upgrade,
// "stop" stops waiting for another workstation's upgrade as soon as the splash offers it.
const char *const kRoleVariable = "GARVANTO_UPGRADE_RACE_ROLE";

// A start longer than this is a start that hangs.
constexpr int kStartLimitMs = 300000;

struct StartOutcome
{
    bool ended = false;
    int exitCode = -1;
    bool ready = false;
    int version = -1;
    bool waited = false;
    QString told;
    QString output;
    // What the splash said about the other workstation's upgrade ("SPLASH ..." lines).
    QString splash;
};

// Reads the line a workstation printed: "RACE code=0 ready=1 version=207 waited=1" and the
// messages it was shown on the lines "TOLD ...".
StartOutcome readOutcome(QProcess &process)
{
    StartOutcome outcome;
    outcome.ended = process.exitStatus() == QProcess::NormalExit;
    outcome.output = QString::fromUtf8(process.readAll());
    static const QRegularExpression line(
        QStringLiteral("RACE code=(-?\\d+) ready=(\\d) version=(-?\\d+) waited=(\\d)"));
    const QRegularExpressionMatch match = line.match(outcome.output);
    if (match.hasMatch()) {
        outcome.exitCode = match.captured(1).toInt();
        outcome.ready = match.captured(2) == QLatin1String("1");
        outcome.version = match.captured(3).toInt();
        outcome.waited = match.captured(4) == QLatin1String("1");
    }
    for (const QString &text : outcome.output.split(u'\n')) {
        if (text.startsWith(QLatin1String("TOLD ")))
            outcome.told += text.mid(5) + u'\n';
        if (text.startsWith(QLatin1String("SPLASH ")))
            outcome.splash += text.mid(7) + u'\n';
    }
    return outcome;
}

// Puts the program's built database on the server with the firm's login and a customer of
// before the repair.
void shareBuiltDatabase(FirebirdServer &server, shareddb::Database *database)
{
    ASSERT_NO_FATAL_FAILURE(shareddb::put(server, kLogin, kPassword, database));
    database->run(
        QStringLiteral("INSERT INTO KONTRAHENCI (IDENT, FIRMA) VALUES ('W1', 'Przed naprawą')"));
}

// Starts a workstation that starts the program at `startAt` (ms since the epoch) in the role.
std::unique_ptr<QProcess> startWorkstation(const FirebirdServer &server, const QString &path,
                                           qint64 startAt, const QString &role = QString())
{
    return workstation::start(
        QStringLiteral("DISABLED_UpgradeRaceWorkstation.Start"),
        {{QLatin1String(kServerVariable), server.server()},
         {QLatin1String(kPathVariable), path},
         {QLatin1String(kStartVariable), QString::number(startAt)},
         {QLatin1String(kRoleVariable), role}});
}

} // namespace

// One workstation: a computer of its own (data folder, program folder, settings naming the
// server and the login), the program started at the tick the race gave, and what it came to
// printed for the race. Run only by the race below.
TEST(DISABLED_UpgradeRaceWorkstation, Start)
{
    const QString server = qEnvironmentVariable(kServerVariable);
    const QString path = qEnvironmentVariable(kPathVariable);
    const qint64 startAt = qEnvironmentVariable(kStartVariable).toLongLong();
    if (server.isEmpty() || path.isEmpty())
        GTEST_SKIP() << "run by UpgradeRace only";

    const workstation::Computer computer(kWorkshop, kVersion, server, path, kLogin, kPassword);
    ASSERT_TRUE(computer.isValid());
    const QString programPath = computer.programPath();

    const QString role = qEnvironmentVariable(kRoleVariable);
    // The upgrading workstation's computer stops (a hang) in the middle of its upgrade, its
    // lock held, and goes on when the race lets it.
    const UpgradeProgress upgradeProgress
        = setUpgradeProgress([&](int step, int, const QString &) {
              if (role != QLatin1String("freeze") || step != 3)
                  return;
              std::printf("FROZEN %s\n",
                          qPrintable(QDateTime::currentDateTime().toString(u"HH:mm:ss")));
              std::fflush(stdout);
              ::raise(SIGSTOP);
          });

    MessageRecorder messages;
    bool waited = false;
    bool stopped = false;
    QStringList dialogs;
    // Looks at the screen as the start goes on: the splash's line, and any window that
    // would stop a start (none should open), closed so the start can end.
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *splash = qobject_cast<TFormSplashScreen *>(top);
                splash && splash->isVisible() && splash->statusLabel()->text() == kWaitText) {
                // Set GARVANTO_SCREENSHOT_DIR to keep a picture of the waiting splash.
                if (const QString folder = qEnvironmentVariable("GARVANTO_SCREENSHOT_DIR");
                    !waited && !folder.isEmpty())
                    splash->grab().save(
                        QDir(folder).filePath(QStringLiteral("waiting-splash.png")));
                waited = true;
                QLabel *holder = splash->upgradeHolderLabel();
                QPushButton *stop = splash->stopWaitingButton();
                if (role == QLatin1String("stop") && !stopped && holder->isVisible()
                    && stop->isVisible() && stop->isEnabled()) {
                    stopped = true;
                    std::printf("SPLASH %s\n", qPrintable(holder->text().replace(u'\n', u' ')));
                    std::fflush(stdout);
                    QTest::mouseClick(stop, Qt::LeftButton);
                }
            }
        workstation::closeModal(dialogs);
    });
    watcher.start(10);

    bool ready = false;
    int version = -1;
    const MessageLoopRunner previous = setMessageLoopRunner([&](TFormMain *window) {
        ready = isDatabaseReady();
        version = DataAccessI::readSchemaVersion();
        window->close();
    });
    race::sleepUntil(startAt);
    const int code = runProgram(kWorkshop, kVersion, programPath);
    setMessageLoopRunner(previous);
    setUpgradeProgress(upgradeProgress);
    resetStartupError();

    workstation::printTold(messages.texts(), dialogs);
    std::printf("RACE code=%d ready=%d version=%d waited=%d\n", code, int(ready), version,
                int(waited));
    std::fflush(stdout);
}

// Two or three workstations started together, or a few hundred milliseconds apart, on a
// database whose version a repair has just reset: one upgrades it, every other start waits
// for it with the splash saying so and then opens the data; none ends the program, none is
// refused, and every row stays.
TEST(UpgradeRace, StartsDuringAnUpgradeWaitForItAndOpenTheData)
{
    FirebirdServer server;
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    shareddb::Database database;
    ASSERT_NO_FATAL_FAILURE(shareBuiltDatabase(server, &database));
    const QString &path = database.path;

    // Milliseconds after the round's tick at which each workstation starts.
    const std::vector<std::vector<int>> rounds = {
        {0, 0}, {0, 0, 0}, {0, 300, 600}, {0, 250}, {0, 0, 400},
    };
    for (size_t round = 0; round < rounds.size(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        // What a repair leaves: the whole schema, its version reset, so the next start
        // replays every step.
        database.run(QStringLiteral("UPDATE VERSION SET VERSION = 0"));

        const qint64 tick = QDateTime::currentMSecsSinceEpoch() + 3000;
        std::vector<std::unique_ptr<QProcess>> starts;
        for (const int offset : rounds[round]) {
            auto process = std::make_unique<QProcess>();
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QLatin1String(kServerVariable), server.server());
            environment.insert(QLatin1String(kPathVariable), path);
            environment.insert(QLatin1String(kStartVariable), QString::number(tick + offset));
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            process->setProcessEnvironment(environment);
            process->setProcessChannelMode(QProcess::MergedChannels);
            process->start(QCoreApplication::applicationFilePath(),
                           {QStringLiteral("--gtest_filter=DISABLED_UpgradeRaceWorkstation.Start"),
                            QStringLiteral("--gtest_also_run_disabled_tests")});
            ASSERT_TRUE(process->waitForStarted()) << process->errorString().toStdString();
            starts.push_back(std::move(process));
        }
        int withoutWaiting = 0;
        for (size_t i = 0; i < starts.size(); ++i) {
            QProcess &process = *starts[i];
            SCOPED_TRACE("workstation " + std::to_string(i + 1));
            if (!process.waitForFinished(kStartLimitMs)) {
                process.kill();
                process.waitForFinished();
                ADD_FAILURE() << "the start did not end";
            }
            const StartOutcome outcome = readOutcome(process);
            EXPECT_TRUE(outcome.ended) << outcome.output.toStdString();
            EXPECT_EQ(process.exitCode(), 0) << outcome.output.toStdString();
            EXPECT_EQ(outcome.exitCode, int(ExitNormal)) << outcome.output.toStdString();
            EXPECT_TRUE(outcome.ready) << outcome.output.toStdString();
            EXPECT_EQ(outcome.version, RequiredSchemaVersion) << outcome.output.toStdString();
            EXPECT_TRUE(outcome.told.isEmpty()) << outcome.told.toStdString();
            withoutWaiting += outcome.waited ? 0 : 1;
        }
        // One upgraded; every other start came while it ran, and waited for it.
        EXPECT_EQ(withoutWaiting, 1);
        EXPECT_EQ(database.run(QStringLiteral("SELECT VERSION FROM VERSION")).toInt(),
                  RequiredSchemaVersion);
    }
    EXPECT_EQ(
        database.run(QStringLiteral("SELECT COUNT(*) FROM KONTRAHENCI WHERE IDENT = 'W1'")).toInt(),
        1);
}

// The computer upgrading the shared database hangs in the middle of the upgrade, its lock
// held. Another workstation that starts meanwhile waits with the splash naming the one
// upgrading and since when, and stops waiting at its user's word: the program closes without
// touching the database, whose upgrade the hanging one finishes once it goes on.
TEST(UpgradeRace, AStartWaitingForAHangingUpgradeNamesItAndMayCloseLeavingItTheDatabase)
{
    FirebirdServer server;
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    shareddb::Database database;
    ASSERT_NO_FATAL_FAILURE(shareBuiltDatabase(server, &database));
    const QString &path = database.path;
    database.run(QStringLiteral("UPDATE VERSION SET VERSION = 0"));

    std::unique_ptr<QProcess> upgrading
        = startWorkstation(server, path, QDateTime::currentMSecsSinceEpoch(),
                           QStringLiteral("freeze"));
    // Whatever happens below, the hanging workstation goes on and ends with the test.
    const workstation::ResumeAtEnd resume{*upgrading, kStartLimitMs};
    QDeadlineTimer limit(kStartLimitMs);
    const QByteArray upgradingOutput = workstation::readUntil(*upgrading, "FROZEN ", limit);
    ASSERT_TRUE(upgradingOutput.contains("FROZEN ")) << upgradingOutput.toStdString();
    ASSERT_TRUE(workstation::waitUntilStopped(*upgrading, limit));
    const int versionWhileFrozen
        = database.run(QStringLiteral("SELECT VERSION FROM VERSION")).toInt();

    std::unique_ptr<QProcess> waiting = startWorkstation(
        server, path, QDateTime::currentMSecsSinceEpoch(), QStringLiteral("stop"));
    if (!waiting->waitForFinished(kStartLimitMs)) {
        waiting->kill();
        waiting->waitForFinished();
        FAIL() << "the waiting start did not end: " << waiting->readAll().toStdString();
    }
    const StartOutcome stoppedStart = readOutcome(*waiting);
    // It waited with the splash naming this computer and when its upgrade began, closed
    // without a message, and never opened the data.
    EXPECT_TRUE(stoppedStart.ended) << stoppedStart.output.toStdString();
    EXPECT_EQ(waiting->exitCode(), 0) << stoppedStart.output.toStdString();
    EXPECT_TRUE(stoppedStart.waited) << stoppedStart.output.toStdString();
    EXPECT_FALSE(stoppedStart.ready) << stoppedStart.output.toStdString();
    EXPECT_TRUE(stoppedStart.told.isEmpty()) << stoppedStart.told.toStdString();
    const QString frozenAt = QString::fromUtf8(upgradingOutput)
                                 .section(QStringLiteral("FROZEN "), 1)
                                 .left(8);
    static const QRegularExpression named(
        QStringLiteral("^Aktualizuje ją stanowisko (.+) \\(od (\\d\\d:\\d\\d:\\d\\d)\\)\\."));
    const QRegularExpressionMatch match = named.match(stoppedStart.splash);
    ASSERT_TRUE(match.hasMatch()) << stoppedStart.output.toStdString();
    EXPECT_EQ(match.captured(1), QSysInfo::machineHostName());
    // The upgrade began before it hung.
    EXPECT_LE(match.captured(2), frozenAt);
    // The hanging workstation still holds the database as it left it.
    EXPECT_EQ(database.run(QStringLiteral("SELECT VERSION FROM VERSION")).toInt(),
              versionWhileFrozen);

    ::kill(pid_t(upgrading->processId()), SIGCONT);
    ASSERT_TRUE(upgrading->waitForFinished(kStartLimitMs));
    const StartOutcome upgraded = readOutcome(*upgrading);
    const QString upgradedOutput = QString::fromUtf8(upgradingOutput) + upgraded.output;
    EXPECT_EQ(upgrading->exitCode(), 0) << upgradedOutput.toStdString();
    EXPECT_TRUE(upgraded.ready) << upgradedOutput.toStdString();
    EXPECT_EQ(upgraded.version, RequiredSchemaVersion) << upgradedOutput.toStdString();
    EXPECT_TRUE(upgraded.told.isEmpty()) << upgraded.told.toStdString();
    EXPECT_EQ(database.run(QStringLiteral("SELECT VERSION FROM VERSION")).toInt(),
              RequiredSchemaVersion);
    EXPECT_EQ(
        database.run(QStringLiteral("SELECT COUNT(*) FROM KONTRAHENCI WHERE IDENT = 'W1'")).toInt(),
        1);
}
