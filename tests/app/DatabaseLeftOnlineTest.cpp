#include "WorkstationProcess.h"

#include "App.h"
#include "TestPaths.h"

#include <FirebirdServer.h>
#include <MessageRecorder.h>
#include <SharedDatabase.h>
#include <TempDataFolder.h>
#include <TestDocuments.h>

#include <Attachment.h>
#include <AttachmentAccess.h>
#include <ConfigurationFactory.h>
#include <DatabaseCleaner.h>
#include <ExportImport.h>
#include <FbError.h>
#include <IConfiguration.h>
#include <IniFile.h>
#include <Logging.h>
#include <SchemaUpgrade.h>
#include <ServerMaintenance.h>
#include <StartupError.h>
#include <Statement.h>
#include <TFormDatabase.h>
#include <TFormMain.h>
#include <Transaction.h>

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <signal.h>
#include <vector>

// A database a Firebird server shares is never left shut down: not by a restore that meets a
// workstation hanging with a connection to it, not by whatever left it so before (then the
// next start brings it back), and not after a repair, when the first start replays the
// upgrade while another starts. Each workstation is the program started in a process of its
// own against the loopback server; the restoring and repairing workstation is this process.

namespace {

constexpr int kWorkshop = 1;
const QString kVersion = QStringLiteral("2026.08");
const QString kLogin = QStringLiteral("GARVANTO");
const QString kPassword = QStringLiteral("Tuleja 2026 wahacz");

const char *const kServerVariable = "GARVANTO_ONLINE_SERVER";
const char *const kPathVariable = "GARVANTO_ONLINE_PATH";
const char *const kNumberVariable = "GARVANTO_ONLINE_NUMBER";
// When the workstation starts the program (ms since the epoch); at once when empty.
const char *const kStartVariable = "GARVANTO_ONLINE_START";

// A start, a save or a restore longer than this hangs.
constexpr int kLimitMs = 300000;

using InvoicePtr = std::unique_ptr<TestInvoice, ReleaseDeleter>;

struct Outcome
{
    bool ended = false;
    int exitCode = -1;
    bool ready = false;
    bool saved = false;
    QString number;
    QString told;
    QString output;
};

// The workstation's "RESULT ..." line and the messages it was shown ("TOLD ..." lines).
Outcome readOutcome(QProcess &process, const QByteArray &before = QByteArray())
{
    Outcome outcome;
    if (!process.waitForFinished(kLimitMs)) {
        process.kill();
        process.waitForFinished();
    }
    outcome.ended = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    outcome.output = QString::fromUtf8(before + process.readAll());
    static const QRegularExpression line(
        QStringLiteral("RESULT code=(-?\\d+) ready=(\\d) saved=(\\d) number=(\\S*)"));
    const QRegularExpressionMatch match = line.match(outcome.output);
    if (match.hasMatch()) {
        outcome.exitCode = match.captured(1).toInt();
        outcome.ready = match.captured(2) == QLatin1String("1");
        outcome.saved = match.captured(3) == QLatin1String("1");
        outcome.number = match.captured(4);
    }
    for (const QString &text : outcome.output.split(u'\n'))
        if (text.startsWith(QLatin1String("TOLD ")))
            outcome.told += text.mid(5) + u'\n';
    return outcome;
}

// A whole start: the program came up on the data, saved the invoice under its number, ended
// normally, and nobody told its user anything.
void expectCameUpAndSaved(const Outcome &outcome, const QString &number)
{
    const std::string output = outcome.output.toStdString();
    EXPECT_TRUE(outcome.ended) << output;
    EXPECT_EQ(outcome.exitCode, 0) << output;
    EXPECT_TRUE(outcome.ready) << output;
    EXPECT_TRUE(outcome.saved) << output;
    EXPECT_EQ(outcome.number, number) << output;
    EXPECT_TRUE(outcome.told.isEmpty()) << output;
}

} // namespace

// One workstation: a computer of its own that starts the program (at the moment given, or at
// once) and, once its main window is up, saves an invoice of 1 x 100,00 at 23 % under the
// number it was given. It prints each step of an upgrade it runs ("UPGRADE step/steps").
// Run only by the tests below.
TEST(DISABLED_DatabaseLeftOnlineWorkstation, StartAndSave)
{
    const QString server = qEnvironmentVariable(kServerVariable);
    const QString path = qEnvironmentVariable(kPathVariable);
    const QString number = qEnvironmentVariable(kNumberVariable);
    if (server.isEmpty() || path.isEmpty())
        GTEST_SKIP() << "run by DatabaseLeftOnline only";

    const workstation::Computer computer(kWorkshop, kVersion, server, path, kLogin, kPassword);
    ASSERT_TRUE(computer.isValid());

    MessageRecorder messages;
    QStringList dialogs;
    // Any window that would stop a start is closed so the start can end, and told.
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] { workstation::closeModal(dialogs); });
    watcher.start(10);

    const UpgradeProgress previousProgress
        = setUpgradeProgress([](int step, int steps, const QString &) {
              std::printf("UPGRADE %d/%d\n", step, steps);
              std::fflush(stdout);
          });
    bool ready = false;
    bool saved = false;
    QString stored;
    const MessageLoopRunner previous = setMessageLoopRunner([&](TFormMain *window) {
        ready = isDatabaseReady();
        InvoicePtr invoice(makeInvoice(number, 0, {{"T1", "Olej", 1, 100, "23"}}));
        const QDate today = QDate::currentDate();
        invoice->getHeader().setIssueDate(today);
        invoice->getHeader().setSaleDate(today);
        invoice->getHeader().setPaymentDate(today.addDays(14));
        saved = invoice->save(false);
        stored = invoice->getNumber();
        window->close();
    });
    if (const qint64 startAt = qEnvironmentVariable(kStartVariable).toLongLong(); startAt > 0)
        race::sleepUntil(startAt);
    const int code = runProgram(kWorkshop, kVersion, computer.programPath());
    setMessageLoopRunner(previous);
    setUpgradeProgress(previousProgress);
    resetStartupError();

    workstation::printTold(messages.texts(), dialogs);
    std::printf("RESULT code=%d ready=%d saved=%d number=%s\n", code, int(ready), int(saved),
                qPrintable(stored));
    std::fflush(stdout);
}

// A workstation that hangs right after it attached to the database, before it could look
// whether anyone is replacing it: it holds its connection until the test lets it go on.
TEST(DISABLED_DatabaseLeftOnlineWorkstation, AttachAndHang)
{
    const QString server = qEnvironmentVariable(kServerVariable);
    const QString path = qEnvironmentVariable(kPathVariable);
    if (server.isEmpty() || path.isEmpty())
        GTEST_SKIP() << "run by DatabaseLeftOnline only";
    fb::Attachment attachment;
    try {
        attachment.attach(TFormDatabase::serverLoginParams(server, path, kLogin, kPassword));
    } catch (const fb::Error &e) {
        std::printf("REFUSED %s\n", qPrintable(e.message().simplified()));
        std::fflush(stdout);
        return;
    }
    std::printf("ATTACHED\n");
    std::fflush(stdout);
    ::raise(SIGSTOP);
    try {
        attachment.detach();
    } catch (const fb::Error &) {
        // Ended by the server meanwhile.
    }
}

namespace {

// The firm's database on the loopback server, with its issuer, numbering scheme, a customer
// and a ware, and the program's login, which may create databases as a restore needs. This
// process plays the workstation that restores or repairs it.
class DatabaseLeftOnline : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
        ASSERT_NO_FATAL_FAILURE(shareddb::put(server, kLogin, kPassword, &database));
        path = database.path;
        ASSERT_TRUE(server.allowCreatingDatabases(kLogin)) << server.error().toStdString();
        shareddb::addFirm(database);

        QDir().mkpath(folder.filePath(QStringLiteral("tmp")));
        oldTemp = qgetenv("TEMP");
        qputenv("TEMP", folder.filePath(QStringLiteral("tmp")).toUtf8());
        configuration = createConfiguration(kWorkshop, kVersion,
                                            folder.filePath(QStringLiteral("program/garvanto")));
        ini = createIniFile(configuration->getIniPath(), getLogging());
    }

    void TearDown() override
    {
        if (configuration)
            qputenv("TEMP", oldTemp);
    }

    // The shutdown mode a newcomer finds the database in (0: open to everyone), or -1 when the
    // server refuses it (the reason then in `refusal`).
    int shutdownMode(QString *refusal) const
    {
        try {
            return database.run(QStringLiteral("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE"))
                .toInt();
        } catch (const fb::Error &e) {
            *refusal = e.message();
            return -1;
        }
    }

    bool leftoversOnServer() const
    {
        return QFileInfo::exists(serverdb::trialPath(path))
               || QFileInfo::exists(serverdb::markerPath(path));
    }

    std::unique_ptr<QProcess> startWorkstation(const QString &number, qint64 startAt = 0) const
    {
        return workstation::start(
            QStringLiteral("DISABLED_DatabaseLeftOnlineWorkstation.StartAndSave"),
            {{QLatin1String(kServerVariable), server.server()},
             {QLatin1String(kPathVariable), path},
             {QLatin1String(kNumberVariable), number},
             {QLatin1String(kStartVariable), startAt > 0 ? QString::number(startAt) : QString()}});
    }

    // Two workstations start at the same moment and each saves an invoice: both come up on the
    // data and save, and neither is told anything.
    void expectTwoStartsAtOnceSave(const QString &first, const QString &second)
    {
        const qint64 tick = QDateTime::currentMSecsSinceEpoch() + 2000;
        std::unique_ptr<QProcess> a = startWorkstation(first, tick);
        std::unique_ptr<QProcess> b = startWorkstation(second, tick);
        expectCameUpAndSaved(readOutcome(*a), first);
        expectCameUpAndSaved(readOutcome(*b), second);
    }

    QString storedNumbers() const
    {
        return database
            .run(QStringLiteral("SELECT LIST(TRIM(NR_FAKTURY), ',') FROM (SELECT "
                                "NR_FAKTURY FROM FAKTURY ORDER BY NR_FAKTURY)"))
            .toString();
    }

    FirebirdServer server;
    shareddb::Database database;
    QString path;
    TempDataFolder folder;
    QByteArray oldTemp;
    ReleasePtr<IConfiguration> configuration;
    ReleasePtr<IIniFile> ini;
};

} // namespace

// A database left shut down with nobody restoring or repairing it (to one connection, as a
// restore cut short left it, or to none): two workstations starting at the same moment both
// come up and save, and it is open to everyone afterwards.
TEST_F(DatabaseLeftOnline, StartsBringADatabaseShutDownWithoutARestoreOnline)
{
    const struct
    {
        const char *name;
        fb::Access access;
    } cases[] = {{"one connection", fb::Access::Single}, {"no connection", fb::Access::Closed}};
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ++round;
        try {
            fb::Attachment shutting;
            fb::attachWithAccess(shutting, database.params(), c.access);
            shutting.detach();
        } catch (const fb::Error &) {
            // Refused to the one who asked, as a shutdown to no connection is.
        }
        QString refusal;
        ASSERT_NE(shutdownMode(&refusal), 0);

        expectTwoStartsAtOnceSave(QStringLiteral("A/%1").arg(round),
                                  QStringLiteral("B/%1").arg(round));
        EXPECT_EQ(shutdownMode(&refusal), 0) << refusal.toStdString();
        if (HasFailure())
            return;
    }
    EXPECT_EQ(storedNumbers(), QStringLiteral("A/1,A/2,B/1,B/2"));
}

// A restore from an archive meets a workstation that attached to the database and hung there
// at once: at the restore's last look (the restore is withdrawn, naming it), and right after
// that look, when the database is being replaced (the workstation is kept out and the
// restore goes on). Either way the database is open to everyone afterwards, while the hung
// workstation still hangs, nothing is left beside it, and the next two workstations starting
// at the same moment both come up and save.
TEST_F(DatabaseLeftOnline, ARestoreMeetingAHungWorkstationLeavesTheDatabaseOnline)
{
    auto service = createExportImport(configuration.get(), getLogging(), ini.get());
    ASSERT_TRUE(service);
    service->setConnection(database.params());
    const QString archive = folder.filePath(QStringLiteral("archiwum.zip"));
    {
        MessageRecorder recorder;
        ASSERT_TRUE(service->exportData(path, archive))
            << recorder.texts().join(u'|').toStdString();
    }

    const struct
    {
        const char *step;
        bool withdrawn;
    } cases[] = {{"last-check", true}, {"replace", false}};
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.step);
        ++round;
        std::unique_ptr<QProcess> hung;
        QByteArray hungOutput;
        const auto previous = serverdb::setReplacementStepObserver([&](const QString &step) {
            if (hung || step != QLatin1String(c.step))
                return;
            hung = workstation::start(QStringLiteral("DISABLED_DatabaseLeftOnlineWorkstation."
                                                     "AttachAndHang"),
                                      {{QLatin1String(kServerVariable), server.server()},
                                       {QLatin1String(kPathVariable), path}});
            const QDeadlineTimer limit(kLimitMs);
            while (!hungOutput.contains("ATTACHED\n") && !hungOutput.contains("REFUSED ")
                   && !limit.hasExpired() && hung->state() == QProcess::Running) {
                hung->waitForReadyRead(100);
                hungOutput += hung->readAll();
            }
            if (hungOutput.contains("ATTACHED\n"))
                workstation::waitUntilStopped(*hung, limit);
        });
        MessageRecorder recorder;
        const bool restored = service->importData(path, archive);
        serverdb::setReplacementStepObserver(previous);
        ASSERT_TRUE(hung) << "the restore never reached " << c.step;
        const workstation::ResumeAtEnd resume{*hung, kLimitMs};
        const std::string told = recorder.texts().join(u'|').toStdString();
        if (c.withdrawn) {
            ASSERT_TRUE(hungOutput.contains("ATTACHED\n")) << hungOutput.toStdString();
            EXPECT_FALSE(restored) << told;
            EXPECT_TRUE(QString::fromStdString(told).contains(kLogin)) << told;
        } else {
            EXPECT_TRUE(hungOutput.contains("REFUSED ")) << hungOutput.toStdString();
            EXPECT_TRUE(restored) << told << hungOutput.toStdString();
        }

        // Open to everyone while the hung workstation still hangs.
        QString refusal;
        EXPECT_EQ(shutdownMode(&refusal), 0) << refusal.toStdString();
        EXPECT_FALSE(leftoversOnServer());
        expectTwoStartsAtOnceSave(QStringLiteral("A/%1").arg(round),
                                  QStringLiteral("B/%1").arg(round));
        if (HasFailure())
            return;
    }
}

// Right after a repair, whose first start replays every upgrade step, a second workstation
// starts while the first one is at a step of its upgrade (at its beginning, halfway): both
// come up on the data and save, neither is told anything (no restore or repair is going on),
// and the database is open to everyone. Each round replays the whole upgrade, which takes
// most of a minute on a busy machine: two rounds.
TEST_F(DatabaseLeftOnline, TwoStartsAfterARepairBothComeUpAndSave)
{
    const double secondStartsAt[] = {0.05, 0.5};
    int round = 0;
    QStringList expected;
    for (const double share : secondStartsAt) {
        ++round;
        SCOPED_TRACE("round " + std::to_string(round));
        {
            MessageRecorder recorder;
            auto cleaner = createDatabaseCleaner(getLogging(), configuration.get());
            cleaner->setServerConnection(database.params());
            cleaner->setResetVersionOnRebuild(true);
            ASSERT_TRUE(cleaner->repairDatabase(server.server(), path))
                << lastRepairFailure().toStdString();
        }
        ASSERT_EQ(database.run(QStringLiteral("SELECT VERSION FROM VERSION")).toInt(), 0);

        const QString first = QStringLiteral("A/%1").arg(round);
        const QString second = QStringLiteral("B/%1").arg(round);
        std::unique_ptr<QProcess> upgrading = startWorkstation(first);
        // The second starts once the first has come that far in its upgrade.
        static const QRegularExpression progress(QStringLiteral("UPGRADE (\\d+)/(\\d+)\n"));
        QByteArray upgradingOutput;
        const QDeadlineTimer limit(kLimitMs);
        bool far = false;
        while (!far && !limit.hasExpired() && upgrading->state() == QProcess::Running) {
            upgrading->waitForReadyRead(100);
            upgradingOutput += upgrading->readAll();
            for (auto it = progress.globalMatch(QString::fromUtf8(upgradingOutput));
                 it.hasNext();) {
                const QRegularExpressionMatch step = it.next();
                far = far || step.captured(1).toInt() >= share * step.captured(2).toInt();
            }
        }
        std::unique_ptr<QProcess> starting = startWorkstation(second);
        expectCameUpAndSaved(readOutcome(*upgrading, upgradingOutput), first);
        expectCameUpAndSaved(readOutcome(*starting), second);
        EXPECT_TRUE(far) << "the second started after the first's upgrade";
        QString refusal;
        EXPECT_EQ(shutdownMode(&refusal), 0) << refusal.toStdString();
        EXPECT_EQ(database.run(QStringLiteral("SELECT VERSION FROM VERSION")).toInt(),
                  RequiredSchemaVersion);
        expected << first << second;
        if (HasFailure())
            return;
    }
    expected.sort();
    EXPECT_EQ(storedNumbers(), expected.join(u','));
}
