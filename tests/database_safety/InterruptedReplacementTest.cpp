#include "SafetyFixture.h"

#include "FirebirdServer.h"

#include <DatabaseCleaner.h>
#include <DatabaseFileCheck.h>
#include <ExportImport.h>
#include <FbError.h>
#include <ServerMaintenance.h>
#include <TFormDatabase.h>

#include <Attachment.h>
#include <AttachmentAccess.h>
#include <Statement.h>
#include <Transaction.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QThread>

#include <cstdio>
#include <functional>
#include <iostream>
#include <string>

#include <signal.h>
#include <unistd.h>

// A workstation killed, with its gbak, at every step of a restore or a repair of the
// database a Firebird server shares: the program is run in a child process that stops at a
// named step, and is killed there or once its gbak is at work. The next start, wherever it
// runs, finds the database whole, holding the data before or the data the restore brought,
// and nothing left beside it.

namespace {

const QString kLogin = QStringLiteral("GARVANTO");
const QString kLoginPassword = QStringLiteral("Sklep7Warsztat");
const char *const kChildVariable = "GARVANTO_REPLACEMENT_CHILD";
const QByteArray kStepPrefix = "REPLACEMENT-STEP ";
const QByteArray kResultPrefix = "REPLACEMENT-RESULT ";

bool waitFor(const std::function<bool()> &condition, int ms = 120000)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

QStringList customersOn(const fb::ConnectionParams &params)
{
    QStringList names;
    withConnection(params, [&](fb::Attachment &db, fb::Transaction &tx) {
        fb::Statement select(db, tx, QStringLiteral("SELECT NAZWA FROM KONTRAHENCI ORDER BY NR"));
        auto cursor = select.openCursor();
        while (cursor->fetch())
            names << cursor->value(0).toString();
    });
    return names;
}

// The gbak this process started, if one runs now.
pid_t gbakChildOf(pid_t parent)
{
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const qsizetype open = text.indexOf('(');
        const qsizetype close = text.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        if (text.mid(open + 1, close - open - 1) == "gbak" && fields.size() > 1
            && fields.at(1).toInt() == parent)
            return pid;
    }
    return 0;
}

// How far the gbak has read the backup it restores from (its standard input).
qint64 inputPosition(pid_t pid)
{
    QFile info(QStringLiteral("/proc/%1/fdinfo/0").arg(pid));
    if (!info.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : info.readAll().split('\n'))
        if (line.startsWith("pos:"))
            return line.mid(4).trimmed().toLongLong();
    return -1;
}

enum class KillAt {
    StepBoundary, // stopped before the step, killed there
    ToolStarted,  // let go, killed as soon as its gbak runs
    ToolReading,  // let go, killed once its gbak has read part of the backup
};

struct Round
{
    const char *operation; // "restore" or "repair"
    const char *step;
    KillAt when;
    // What the database holds after the next start: the data before, the archive's data, or
    // either (a gbak killed while it runs may or may not have touched the database yet); the
    // next start says which: the archive's data only when it finished the replacement.
    enum Data { Before, Archive, Either } data;
};

// The database the server shares, as a firm's is: the program's own login administers it
// by its role and may create databases.
class InterruptedReplacementTest : public SafetyTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
        fb::ConnectionParams administrator;
        administrator.server = server.server();
        administrator.path = server.dataFolder() + QStringLiteral("Veverad.fdb");
        administrator.user = server.user();
        administrator.password = server.password();
        fb::Attachment attachment;
        attachment.create(administrator);
        {
            fb::Transaction ddl(attachment);
            ddl.start();
            for (const char *sql :
                 {"CREATE TABLE VERSION (VERSION INTEGER)",
                  "CREATE TABLE KONTRAHENCI (NR INTEGER, NAZWA VARCHAR(100))",
                  "CREATE TABLE FAKTURY (ID INTEGER)", "CREATE TABLE TOWARY (ID INTEGER)",
                  "CREATE TABLE SPRZEDAWCY (ID INTEGER)", "CREATE TABLE NUMERACJE (ID INTEGER)",
                  "CREATE TABLE POZYCJE (FAKTURA INTEGER, KWOTA NUMERIC(15,2))"})
                attachment.executeImmediate(ddl, QString::fromLatin1(sql));
            ddl.commit();
            fb::Transaction tx(attachment);
            tx.start();
            for (const char *sql : {"INSERT INTO VERSION (VERSION) VALUES (207)",
                                    "INSERT INTO KONTRAHENCI (NR, NAZWA) VALUES (1, 'Alfa')",
                                    "INSERT INTO KONTRAHENCI (NR, NAZWA) VALUES (2, 'Beta')"})
                attachment.executeImmediate(tx, QString::fromLatin1(sql));
            tx.commit();
        }
        attachment.detach();
        ASSERT_TRUE(server.addLogin(kLogin, kLoginPassword, administrator.path))
            << server.error().toStdString();
        ASSERT_TRUE(server.allowCreatingDatabases(kLogin)) << server.error().toStdString();
        shared = administrator;
        shared.user = kLogin;
        shared.password = kLoginPassword;
        shared.role = QStringLiteral("RDB$ADMIN");
    }

    // Runs the operation in a child process of this test program, stops it at the step and
    // kills it with its gbak as the round says. False when the child ended before.
    // Starts the operation in a child process of this test program, to stop before the step.
    void startChild(QProcess &child, const char *operation, const char *step,
                    const QString &archive)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
        environment.insert(QStringLiteral("CHILD_SERVER"), shared.server);
        environment.insert(QStringLiteral("CHILD_PATH"), shared.path);
        environment.insert(QStringLiteral("CHILD_USER"), shared.user);
        environment.insert(QStringLiteral("CHILD_PASSWORD"), shared.password);
        environment.insert(QStringLiteral("CHILD_OPERATION"), QString::fromLatin1(operation));
        environment.insert(QStringLiteral("CHILD_ARCHIVE"), archive);
        environment.insert(QStringLiteral("CHILD_STEP"), QString::fromLatin1(step));
        child.setProcessEnvironment(environment);
        // A group of its own: the kill takes its gbak too, as a workstation's end would.
        child.setChildProcessModifier([] { ::setpgid(0, 0); });
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=InterruptedReplacementChild.Run")});
    }

    bool killDuring(const Round &round, const QString &archive)
    {
        QProcess child;
        startChild(child, round.operation, round.step, archive);
        if (!child.waitForStarted())
            return false;
        const pid_t pid = pid_t(child.processId());
        QByteArray output;
        const QByteArray stopped = kStepPrefix + round.step + '\n';
        const bool reached = waitFor([&] {
            child.waitForReadyRead(50);
            output += child.readAllStandardOutput();
            return output.contains(stopped) || child.state() == QProcess::NotRunning;
        });
        if (!reached || !output.contains(stopped)) {
            ADD_FAILURE() << "the child never reached " << round.step << ":\n"
                          << output.toStdString() << child.readAllStandardError().toStdString();
            child.kill();
            child.waitForFinished();
            return false;
        }
        if (round.when != KillAt::StepBoundary) {
            child.write("go\n");
            child.waitForBytesWritten();
            // A gbak done before it was seen leaves the child stopped at the next step.
            waitFor([&] {
                output += child.readAllStandardOutput();
                if (output.count(kStepPrefix) > 1 || child.state() == QProcess::NotRunning)
                    return true;
                const pid_t gbak = gbakChildOf(pid);
                return gbak
                       && (round.when == KillAt::ToolStarted || inputPosition(gbak) > 0);
            });
        }
        ::kill(-pid, SIGKILL);
        child.waitForFinished();
        return true;
    }

    // The next start of the program on any workstation: what it finds, once the server has
    // let go of what the killed workstation held.
    serverdb::RecoveryOutcome nextStart()
    {
        serverdb::RecoveryOutcome outcome;
        const QString work = folder.filePath(QStringLiteral("next-start"));
        QDir().mkpath(work);
        const bool settled = waitFor([&] {
            outcome = serverdb::recoverInterruptedReplacement(shared, work);
            return outcome.what != serverdb::Recovery::Busy && !leftoversOnServer();
        });
        EXPECT_TRUE(settled) << "left on the server: " << leftoversOnServer() << ", "
                             << outcome.detail.toStdString();
        return outcome;
    }

    bool leftoversOnServer() const
    {
        return QFileInfo::exists(serverdb::trialPath(shared.path))
               || QFileInfo::exists(serverdb::markerPath(shared.path));
    }

    void expectWholeProgramDatabase(const QStringList &customers)
    {
        fb::Attachment attachment;
        attachment.attach(shared);
        EXPECT_EQ(databaseKind(attachment, 1), DatabaseKind::Program);
        // Open to every workstation again, not left shut down for a replacement.
        {
            fb::Transaction tx(attachment);
            tx.start();
            fb::Statement select(attachment, tx,
                                 QStringLiteral("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE"));
            auto cursor = select.openCursor();
            ASSERT_TRUE(cursor->fetch());
            EXPECT_EQ(cursor->value(0).toInt(), 0);
        }
        attachment.detach();
        EXPECT_EQ(customersOn(shared), customers);
    }

    // The newest replacement note in the database the server shares.
    std::optional<ReplacementNote::Note> noteOnServer()
    {
        fb::Attachment attachment;
        attachment.attach(shared);
        auto note = ReplacementNote::newest(attachment);
        attachment.detach();
        return note;
    }

    void killAtEveryStep(const QList<Round> &rounds)
    {
        QStringList current{QStringLiteral("Alfa"), QStringLiteral("Beta")};
        int number = 0;
        for (const Round &round : rounds) {
            ++number;
            SCOPED_TRACE(std::string(round.operation) + " killed at " + round.step + " ("
                         + std::to_string(int(round.when)) + ")");
            // Each restore brings data of its own, so its data is told from what was there.
            const QStringList archived{QStringLiteral("Nowy %1").arg(number)};
            const QString archive = folder.filePath(QStringLiteral("archiwum%1.fdb").arg(number));
            createProgramDatabase(archive, archived);
            const bool repair = QLatin1String(round.operation) == QLatin1String("repair");

            ASSERT_TRUE(killDuring(round, archive));
            const serverdb::RecoveryOutcome outcome = nextStart();
            const bool finished = outcome.what == serverdb::Recovery::Finished;
            if (round.data == Round::Archive)
                EXPECT_TRUE(finished) << outcome.detail.toStdString();
            else if (round.data == Round::Before)
                EXPECT_FALSE(finished) << outcome.detail.toStdString();
            // A repair brings back the same data it started from.
            const QStringList expected = finished && !repair ? archived : current;
            expectWholeProgramDatabase(expected);
            // The data put in place says who replaced it, however it was finished.
            const auto note = noteOnServer();
            if (finished) {
                ASSERT_TRUE(note);
                EXPECT_EQ(note->kind, repair ? ReplacementNote::Kind::Repair
                                             : ReplacementNote::Kind::Restore);
                EXPECT_TRUE(note->who.contains(QSysInfo::machineHostName()))
                    << note->who.toStdString();
            } else {
                EXPECT_FALSE(note);
            }
            current = expected;
            if (HasFailure())
                return;
        }
        // And the database goes on working: a restore that runs to its end replaces it.
        const QString archive = folder.filePath(QStringLiteral("koniec.fdb"));
        createProgramDatabase(archive, {QStringLiteral("Koniec")});
        auto service = createExportImport(configuration.get(), getLogging(), ini.get());
        service->setConnection(shared);
        EXPECT_TRUE(service->importData(shared.path, archive))
            << recorder.texts().join('|').toStdString();
        expectWholeProgramDatabase({QStringLiteral("Koniec")});
        EXPECT_FALSE(leftoversOnServer());
    }

    struct Ended
    {
        bool reached = false; // the child stopped at the step
        bool ok = false;      // the operation answered success
        QString told;         // what it told the user
    };

    // Runs the operation in a child process to its end, with `meanwhile` done while the
    // child waits before the step.
    Ended runWithVisitAt(const char *operation, const char *step, const QString &archive,
                         const std::function<void()> &meanwhile)
    {
        Ended ended;
        QProcess child;
        startChild(child, operation, step, archive);
        if (!child.waitForStarted())
            return ended;
        QByteArray output;
        const QByteArray stopped = kStepPrefix + step + '\n';
        waitFor([&] {
            child.waitForReadyRead(50);
            output += child.readAllStandardOutput();
            return output.contains(stopped) || child.state() == QProcess::NotRunning;
        });
        ended.reached = output.contains(stopped);
        if (ended.reached)
            meanwhile();
        // Stopped at every later step too: each is let go as it comes.
        qsizetype answered = 0;
        waitFor([&] {
            child.waitForReadyRead(50);
            output += child.readAllStandardOutput();
            for (qsizetype steps = output.count(kStepPrefix); answered < steps; ++answered)
                child.write("go\n");
            return child.state() == QProcess::NotRunning;
        });
        child.waitForFinished();
        output += child.readAllStandardOutput();
        const qsizetype at = output.indexOf(kResultPrefix);
        if (at >= 0) {
            const QByteArray line = output.mid(at + kResultPrefix.size()).split('\n').constFirst();
            ended.ok = line.startsWith('1');
            ended.told = QString::fromUtf8(line.mid(2));
        } else {
            ADD_FAILURE() << "the child ended without a result:\n"
                          << output.toStdString() << child.readAllStandardError().toStdString();
        }
        return ended;
    }

    FirebirdServer server;
    fb::ConnectionParams shared;
};

// The child's side: the operation as the program runs it, stopping before the named step
// until told to go on (or killed).
class InterruptedReplacementChild : public SafetyTest
{
};

} // namespace

TEST_F(InterruptedReplacementChild, Run)
{
    if (qEnvironmentVariableIsEmpty(kChildVariable))
        GTEST_SKIP() << "run by InterruptedReplacementTest only";
    fb::ConnectionParams shared;
    shared.server = qEnvironmentVariable("CHILD_SERVER");
    shared.path = qEnvironmentVariable("CHILD_PATH");
    shared.user = qEnvironmentVariable("CHILD_USER");
    shared.password = qEnvironmentVariable("CHILD_PASSWORD");
    shared.role = QStringLiteral("RDB$ADMIN");
    const QString stopAt = qEnvironmentVariable("CHILD_STEP");
    // Stopped at the step and at every one after it, so that a kill meant for a step's gbak
    // lands no later than the next step when the gbak is quicker than the test.
    serverdb::setReplacementStepObserver([stopAt, reached = false](const QString &step) mutable {
        reached = reached || step == stopAt;
        if (!reached)
            return;
        std::cout << kStepPrefix.constData() << step.toStdString() << std::endl;
        std::string line;
        std::getline(std::cin, line);
    });
    bool ok = false;
    QString told;
    if (qEnvironmentVariable("CHILD_OPERATION") == QLatin1String("repair")) {
        auto cleaner = createDatabaseCleaner(getLogging(), configuration.get());
        cleaner->setServerConnection(shared);
        ok = cleaner->repairDatabase(shared.server, shared.path);
        told = lastRepairFailure();
    } else {
        auto service = createExportImport(configuration.get(), getLogging(), ini.get());
        service->setConnection(shared);
        ok = service->importData(shared.path, qEnvironmentVariable("CHILD_ARCHIVE"));
        told = recorder.texts().join(QLatin1Char(' '));
    }
    serverdb::setReplacementStepObserver(nullptr);
    // For the test that races another workstation against this one.
    std::cout << kResultPrefix.constData() << (ok ? "1 " : "0 ") << told.simplified().toStdString()
              << std::endl;
}

// Killed at every step of a restore from an archive and of a repair, the workstation leaves
// a database that the next start opens whole, with the data before or the archive's, told
// to the user when something was finished or undone; nothing stays beside it.
TEST_F(InterruptedReplacementTest, RestoreKilledAtEveryStepLeavesAWholeDatabase)
{
    killAtEveryStep({
        {"restore", "trial", KillAt::StepBoundary, Round::Before},
        {"restore", "trial", KillAt::ToolReading, Round::Before},
        {"restore", "mark", KillAt::StepBoundary, Round::Before},
        // Marked, but gbak not yet started: the database is as it was, and is kept.
        {"restore", "replace", KillAt::StepBoundary, Round::Before},
        {"restore", "replace", KillAt::ToolStarted, Round::Either},
        {"restore", "replace", KillAt::ToolReading, Round::Either},
        // Replaced, its note not yet stored: the next start stores it from the marker.
        {"restore", "note", KillAt::StepBoundary, Round::Archive},
        {"restore", "drop-trial", KillAt::StepBoundary, Round::Archive},
        {"restore", "unmark", KillAt::StepBoundary, Round::Archive},
    });
}

// A repair goes through the same replacement; what it brings back is the data it started
// from, so the next start finds that data whatever the moment of the kill.
TEST_F(InterruptedReplacementTest, RepairKilledWhileItReplacesLeavesAWholeDatabase)
{
    killAtEveryStep({
        {"repair", "mark", KillAt::StepBoundary, Round::Before},
        {"repair", "replace", KillAt::ToolStarted, Round::Either},
        {"repair", "replace", KillAt::ToolReading, Round::Either},
    });
}

// A restore stopped after its marker but before gbak touched the database, the database it
// had closed then opened by hand (as gfix -online does) and a day's work written on it as it
// was: the next start keeps that work and clears the restore's leftovers, instead of putting
// the archive over it.
TEST_F(InterruptedReplacementTest, WorkWrittenAfterARestoreThatNeverReplacedIsKept)
{
    const QString archive = folder.filePath(QStringLiteral("archiwum.fdb"));
    createProgramDatabase(archive, {QStringLiteral("Nowy")});
    ASSERT_TRUE(killDuring({"restore", "replace", KillAt::StepBoundary, Round::Before}, archive));
    ASSERT_TRUE(leftoversOnServer());
    {
        fb::Attachment opening;
        fb::attachWithAccess(opening, shared, fb::Access::Online);
        opening.detach();
    }
    withConnection(shared, [](fb::Attachment &db, fb::Transaction &tx) {
        fb::Statement insert(db, tx,
                             QStringLiteral("INSERT INTO KONTRAHENCI (NR, NAZWA) VALUES (3, "
                                            "'Wpisany po przerwaniu')"));
        insert.execute();
    });
    const serverdb::RecoveryOutcome outcome = nextStart();
    EXPECT_EQ(outcome.what, serverdb::Recovery::Undone) << outcome.detail.toStdString();
    expectWholeProgramDatabase({QStringLiteral("Alfa"), QStringLiteral("Beta"),
                                QStringLiteral("Wpisany po przerwaniu")});
    EXPECT_FALSE(leftoversOnServer());
}

// While the workstation that replaces the database is alive, another one starting meanwhile
// leaves its work alone and is told who is at it.
TEST_F(InterruptedReplacementTest, AStartDuringAReplacementWaitsForIt)
{
    const QString archive = folder.filePath(QStringLiteral("archiwum.fdb"));
    createProgramDatabase(archive, {QStringLiteral("Nowy")});
    // The marker as the restoring workstation holds it.
    fb::ConnectionParams marker = shared;
    marker.path = serverdb::markerPath(shared.path);
    fb::Attachment holder;
    holder.create(marker);
    const serverdb::RecoveryOutcome outcome
        = serverdb::recoverInterruptedReplacement(shared, folder.path());
    EXPECT_EQ(outcome.what, serverdb::Recovery::Busy);
    EXPECT_TRUE(outcome.detail.contains(kLogin)) << outcome.detail.toStdString();
    EXPECT_EQ(customersOn(shared), (QStringList{QStringLiteral("Alfa"), QStringLiteral("Beta")}));
    holder.dropDatabase();
}

// Another workstation at each moment of a restore or a repair: the program started there
// (its start's two looks for a replacement, before it attaches and once attached), saving and
// closing or staying open, or a tool that asks for nothing and writes. Whatever it was told
// saved is in the database afterwards, or it was kept out before it saved and told who holds
// the database; the restore or repair that finds it in its way stops, keeps the database and
// says why.
TEST_F(InterruptedReplacementTest, NothingAnotherWorkstationSavesIsLostToARestoreOrRepair)
{
    enum Kind {
        Start,      // the program starts, saves and closes
        StartStays, // the program starts, saves and stays open until the operation has ended
        Tool,       // attaches without the program's looks, writes and goes
        ToolStays,  // the same, staying attached
    };
    struct Visit
    {
        const char *operation;
        const char *step;
        Kind kind;
    };
    const QList<Visit> visits{
        // Confirmed, but the marker not yet made: the visitor gets in and is found.
        {"restore", "mark", Start},
        {"restore", "mark", StartStays},
        {"repair", "mark", Start},
        {"repair", "mark", StartStays},
        // The marker is there: every start is kept out, at every step to the last.
        {"restore", "guard-check", StartStays},
        {"restore", "safety-archive", Start},
        {"restore", "trial", Start},
        {"restore", "last-check", Start},
        {"restore", "replace", Start},
        {"restore", "unmark", Start},
        {"repair", "trial", StartStays},
        {"repair", "replace", Start},
        // What never looks for the marker is caught by the last look before replacing.
        {"restore", "safety-archive", Tool},
        {"restore", "last-check", ToolStays},
        {"repair", "trial", Tool},
    };
    const QString work = folder.filePath(QStringLiteral("visitor"));
    QDir().mkpath(work);
    int number = 0;
    for (const Visit &visit : visits) {
        ++number;
        SCOPED_TRACE(std::string(visit.operation) + " visited at " + visit.step + " ("
                     + std::to_string(int(visit.kind)) + ")");
        const QString archive = folder.filePath(QStringLiteral("archiwum%1.fdb").arg(number));
        createProgramDatabase(archive, {QStringLiteral("Nowy %1").arg(number)});
        const QString name = QStringLiteral("Gość %1").arg(number);
        QStringList saved;
        QString keptOut;
        fb::Attachment visitor;
        const bool starts = visit.kind == Start || visit.kind == StartStays;
        const bool stays = visit.kind == StartStays || visit.kind == ToolStays;
        const Ended ended = runWithVisitAt(visit.operation, visit.step, archive, [&] {
            if (starts) {
                const serverdb::RecoveryOutcome outcome
                    = serverdb::recoverInterruptedReplacement(shared, work);
                if (outcome.what == serverdb::Recovery::Busy) {
                    keptOut = outcome.detail;
                    return;
                }
            }
            visitor.attach(shared);
            if (starts) {
                if (const auto holder = serverdb::replacementUnderway(shared)) {
                    visitor.detach();
                    keptOut = *holder;
                    return;
                }
            }
            // Three invoices, each told saved once its transaction is committed.
            for (int i = 1; i <= 3; ++i) {
                fb::Transaction tx(visitor);
                tx.start();
                fb::Statement insert(visitor, tx,
                                     QStringLiteral("INSERT INTO KONTRAHENCI (NR, NAZWA) "
                                                    "VALUES (?, ?)"));
                insert.bind(0, 100 * number + i);
                insert.bind(1, QStringLiteral("%1/%2").arg(name).arg(i));
                insert.execute();
                tx.commit();
                saved << QStringLiteral("%1/%2").arg(name).arg(i);
            }
            if (!stays)
                visitor.detach();
        });
        ASSERT_TRUE(ended.reached);
        if (visitor.isAttached())
            visitor.detach();
        nextStart();
        const QStringList stored = customersOn(shared);
        for (const QString &invoice : saved)
            EXPECT_TRUE(stored.contains(invoice)) << invoice.toStdString() << " lost";
        if (saved.isEmpty()) {
            // Kept out, and told by whom; the operation went on to its end.
            EXPECT_TRUE(keptOut.contains(kLogin)) << keptOut.toStdString();
            EXPECT_TRUE(ended.ok) << ended.told.toStdString();
        } else {
            // The operation found the visitor, stopped and said so.
            EXPECT_FALSE(ended.ok);
            EXPECT_TRUE(ended.told.contains(stays ? kLogin : QStringLiteral("zapisał")))
                << ended.told.toStdString();
        }
        EXPECT_FALSE(leftoversOnServer());
        if (HasFailure())
            return;
    }
}

// A workstation whose connection was dropped attaches again through the data layer (as its
// automatic reconnect, a "Połącz" or an upgrade's reopen do) at each step of a restore or a
// repair run by another workstation. Before the marker it gets in, and the operation finds it
// and stops, keeping what it saved; from the marker to the end it is refused, told who is at
// it, and the database is whole. Coming back after the replacement it is told, once, that
// the data was replaced, by whom and where the data before it is kept.
TEST_F(InterruptedReplacementTest, AWorkstationAttachingAgainAtEveryStepIsKeptOutAndTold)
{
    struct Case
    {
        const char *operation;
        const char *step;
        bool keptOut;
    };
    const QList<Case> cases{
        {"restore", "mark", false},       {"restore", "guard-check", true},
        {"restore", "safety-archive", true}, {"restore", "trial", true},
        {"restore", "last-check", true},  {"restore", "replace", true},
        {"restore", "note", true},        {"restore", "drop-trial", true},
        {"restore", "unmark", true},      {"repair", "mark", false},
        {"repair", "trial", true},        {"repair", "last-check", true},
        {"repair", "replace", true},      {"repair", "unmark", true},
    };
    const QString section = QStringLiteral("Connection");
    ini->setString(section, QStringLiteral("Server"), shared.server);
    ini->setString(section, QStringLiteral("Database"), shared.path);
    ini->setString(section, QStringLiteral("User"), shared.user);
    ini->setString(section, QStringLiteral("Password"), shared.password);
    TFormDatabase workstation;
    workstation.setServices(configuration.get(), ini.get(), getLogging());
    workstation.setDatabaseName(shared.server, shared.path);
    QStringList current{QStringLiteral("Alfa"), QStringLiteral("Beta")};
    int number = 0;
    for (const Case &c : cases) {
        ++number;
        SCOPED_TRACE(std::string(c.operation) + " at " + c.step);
        const bool repair = QLatin1String(c.operation) == QLatin1String("repair");
        const QString archive = folder.filePath(QStringLiteral("archiwum%1.fdb").arg(number));
        const QStringList archived{QStringLiteral("Nowy %1").arg(number)};
        createProgramDatabase(archive, archived);
        // Working, then cut off.
        ASSERT_NO_THROW(workstation.reconnect());
        workstation.disconnectDatabase(false);
        recorder.clear();

        QString refusedBy;
        QString saved;
        const Ended ended = runWithVisitAt(c.operation, c.step, archive, [&] {
            if (QLatin1String(c.step) == QLatin1String("replace")) {
                // Closed to every connection: none can hold the database from gbak.
                fb::Attachment first;
                try {
                    first.attach(shared);
                    ADD_FAILURE() << "let in while the database is replaced";
                } catch (const fb::Error &e) {
                    EXPECT_TRUE(e.isDatabaseShutDown()) << e.message().toStdString();
                }
            }
            try {
                workstation.reconnect();
            } catch (const serverdb::ReplacementUnderway &e) {
                refusedBy = e.holder();
                return;
            }
            // In: an invoice's customer saved as the data layer saves, and the window open.
            saved = QStringLiteral("Wpisany %1").arg(number);
            fb::Statement insert(workstation.connection(0), workstation.transaction(0),
                                 QStringLiteral("INSERT INTO KONTRAHENCI (NR, NAZWA) VALUES (?, "
                                                "?)"));
            insert.bind(0, 100 + number);
            insert.bind(1, saved);
            insert.execute();
            workstation.commitConnection(0);
        });
        ASSERT_TRUE(ended.reached);
        const QStringList told = recorder.texts();
        if (c.keptOut) {
            EXPECT_TRUE(refusedBy.contains(kLogin)) << refusedBy.toStdString();
            ASSERT_EQ(told.size(), 1) << told.join('|').toStdString();
            EXPECT_TRUE(told.constFirst().contains(QStringLiteral("odtwarzana lub naprawiana")))
                << told.constFirst().toStdString();
            EXPECT_TRUE(told.constFirst().contains(kLogin)) << told.constFirst().toStdString();
            EXPECT_FALSE(workstation.isConnected());
            EXPECT_TRUE(ended.ok) << ended.told.toStdString();
            if (!repair)
                current = archived;
        } else {
            // In before the marker: the operation sees it, stops and names it.
            EXPECT_TRUE(refusedBy.isEmpty());
            EXPECT_TRUE(told.isEmpty()) << told.join('|').toStdString();
            EXPECT_FALSE(ended.ok);
            EXPECT_TRUE(ended.told.contains(kLogin)) << ended.told.toStdString();
            current << saved;
            workstation.disconnectDatabase(true);
        }
        nextStart();
        expectWholeProgramDatabase(current);
        EXPECT_FALSE(leftoversOnServer());

        // Back at work: told of a replacement made meanwhile, and only once.
        recorder.clear();
        ASSERT_NO_THROW(workstation.reconnect());
        const QStringList back = recorder.texts();
        if (c.keptOut) {
            ASSERT_EQ(back.size(), 1) << back.join('|').toStdString();
            const QString notice = back.constFirst();
            EXPECT_TRUE(notice.contains(repair ? QStringLiteral("naprawiona")
                                               : QStringLiteral("archiwum archiwum%1.fdb")
                                                     .arg(number)))
                << notice.toStdString();
            EXPECT_TRUE(notice.contains(QSysInfo::machineHostName())) << notice.toStdString();
            EXPECT_TRUE(notice.contains(QStringLiteral("dokumentów zapisanych później nie ma")))
                << notice.toStdString();
            if (!repair) {
                EXPECT_TRUE(notice.contains(QStringLiteral("archiwum bezpieczeństwa")))
                    << notice.toStdString();
            }
        } else {
            EXPECT_TRUE(back.isEmpty()) << back.join('|').toStdString();
        }
        workstation.disconnectDatabase(false);
        recorder.clear();
        ASSERT_NO_THROW(workstation.reconnect());
        EXPECT_TRUE(recorder.texts().isEmpty()) << recorder.texts().join('|').toStdString();
        workstation.disconnectDatabase(false);
        if (HasFailure())
            return;
    }
}

// On this computer a restore puts the database in place by one rename: a copy left beside it
// by a restore cut short is removed at the next start and told, the database untouched.
TEST_F(SafetyTest, LocalLeftoversOfACutShortRestoreAreRemovedAndTold)
{
    const QByteArray before = fileHash(workingPath);
    for (const QString &suffix : {QStringLiteral(".import~"), QStringLiteral(".restore~")})
        QFile::copy(workingPath, workingPath + suffix);
    const QStringList removed = serverdb::clearLocalReplacementLeftovers(workingPath);
    EXPECT_EQ(removed.size(), 2);
    EXPECT_FALSE(QFileInfo::exists(workingPath + QStringLiteral(".import~")));
    EXPECT_FALSE(QFileInfo::exists(workingPath + QStringLiteral(".restore~")));
    EXPECT_EQ(fileHash(workingPath), before);
    EXPECT_TRUE(serverdb::clearLocalReplacementLeftovers(workingPath).isEmpty());
}
