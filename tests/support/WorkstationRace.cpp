/*
 * Runs two copies of the current test program as rival workstations on one database server and
 * gathers what each reports. Race copies the database to the server, starts sides A and B with
 * their settings in environment variables, and parses their output. In each child, Workstation
 * reads those settings, meets the other side through mark files in a shared folder, and derives
 * the same start time from the same two marks. A side then waits for a tick, acts, reports, and
 * finishes the round, which delays later ticks for both when a round ran long.
 */
#include "WorkstationRace.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <vector>

namespace race {

namespace {

// Race::run sets these variables in each child and the Workstation constructor reads them back, so
// both ends use the same constants.
const char *const ServerVariable = "GARVANTO_RACE_SERVER";
const char *const PathVariable = "GARVANTO_RACE_PATH";
const char *const UserVariable = "GARVANTO_RACE_USER";
const char *const PasswordVariable = "GARVANTO_RACE_PASSWORD";
const char *const MarksVariable = "GARVANTO_RACE_MARKS";
const char *const SideVariable = "GARVANTO_RACE_SIDE";
const char *const RoundMsVariable = "GARVANTO_RACE_ROUND_MS";

// How long a side waits for the other to connect, and the test for a side to end, on a
// machine busy with other tests.
constexpr int MeetingMs = 120000;
constexpr int SlackMs = 120000;

// Tells report lines from the test framework's own output; report writes it and run looks for it.
const QString RoundPrefix = QStringLiteral("ROUND ");

qint64 now()
{
    // Wall-clock time, because the values are compared between processes; a timer started in one
    // would mean nothing in the other.
    return QDateTime::currentMSecsSinceEpoch();
}

// The time written in a side's mark; 0 while the mark is missing or not written yet.
qint64 markTime(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // Text that is not a number also gives 0, which awaitMark treats as not there yet.
    return file.readAll().toLongLong();
}

// Writes the mark under another name and renames it, so the other side never reads half of
// it; empty on success, otherwise the reason.
QString writeMark(const QString &path, qint64 time)
{
    QFile mark(path + QStringLiteral(".part"));
    if (!mark.open(QIODevice::WriteOnly) || mark.write(QByteArray::number(time)) < 0
        || !mark.flush())
        return QStringLiteral("cannot write ") + mark.fileName() + QStringLiteral(": ")
               + mark.errorString();
    mark.close();
    // QFile::rename does not replace an existing file, so a mark can be written only once under
    // its name. The folder of the run and the round number in the name keep the marks apart.
    if (!QFile::rename(mark.fileName(), path))
        return QStringLiteral("cannot rename ") + mark.fileName();
    return QString();
}

// Waits for the mark and returns its time; 0 when it never came.
qint64 awaitMark(const QString &path)
{
    const qint64 giveUp = now() + MeetingMs;
    while (now() < giveUp) {
        if (const qint64 time = markTime(path))
            return time;
        QThread::msleep(5);
    }
    return 0;
}

} // namespace

void sleepUntil(qint64 epochMs)
{
    // A moment already past gives a negative wait, and the call returns at once.
    const qint64 wait = epochMs - now();
    if (wait > 0)
        QThread::msleep(static_cast<unsigned long>(wait));
}

Workstation::Workstation()
{
    m_login.server = qEnvironmentVariable(ServerVariable);
    m_login.path = qEnvironmentVariable(PathVariable);
    m_login.user = qEnvironmentVariable(UserVariable);
    m_login.password = qEnvironmentVariable(PasswordVariable);
    m_side = qEnvironmentVariable(SideVariable);
    m_marks = qEnvironmentVariable(MarksVariable);
    m_roundMs = qEnvironmentVariableIntValue(RoundMsVariable);
}

// Leaves the mark of this side before waiting for the other's. In the opposite order both sides
// would wait until they gave up.
bool Workstation::meetTheOther(QString *reason)
{
    const QDir marks(m_marks);
    const QString mine = marks.filePath(QStringLiteral("ready_") + m_side);
    *reason = writeMark(mine, now());
    if (!reason->isEmpty())
        return false;
    const QString theirs = marks.filePath(
        m_side == QStringLiteral("A") ? QStringLiteral("ready_B") : QStringLiteral("ready_A"));
    const qint64 other = awaitMark(theirs);
    if (other == 0) {
        *reason = QStringLiteral("the other side never came");
        return false;
    }
    // Both sides take the later of the same two marks, so they agree without talking further:
    // marks 5000 and 5400 give 6400 to each. The added second leaves time for the slower side to
    // notice the mark.
    m_start = std::max(other, markTime(mine)) + 1000;
    return true;
}

// Called by both sides with the same round number, as each waits for the other's mark of that
// round.
bool Workstation::finishRound(int round, QString *reason)
{
    const QDir marks(m_marks);
    const QString suffix = QStringLiteral("_%1").arg(round);
    const QString mine = marks.filePath(QStringLiteral("done_") + m_side + suffix);
    *reason = writeMark(mine, now());
    if (!reason->isEmpty())
        return false;
    const QString theirs = marks.filePath(
        QStringLiteral("done_")
        + (m_side == QStringLiteral("A") ? QStringLiteral("B") : QStringLiteral("A")) + suffix);
    const qint64 other = awaitMark(theirs);
    if (other == 0) {
        *reason = QStringLiteral("the other side never ended round %1").arg(round);
        return false;
    }
    // Both sides read the same two marks, so both move the ticks alike.
    const qint64 earliest = std::max(other, markTime(mine)) + m_roundMs / 4;
    // Ticks are only ever moved later. With rounds of 2000 ms and the later mark at 10000, the
    // next tick may not come before 10500: one planned for 10200 moves the start by 300, one
    // planned for 11000 leaves it alone.
    if (tick(round + 1) < earliest)
        m_start += earliest - tick(round + 1);
    return true;
}

void Workstation::waitForTick(int round, int offsetMs) const
{
    sleepUntil(tick(round) + offsetMs);
}

void Workstation::report(int round, const QString &outcome)
{
    // The form run parses: prefix, round, one blank, outcome. The outcome must stay on one line,
    // since run splits the output at line ends.
    std::cout << RoundPrefix.toStdString() << round << ' ' << outcome.toStdString() << std::endl;
}

Race::Race(int rounds, int roundMs)
    : m_rounds(rounds)
    , m_roundMs(roundMs)
{}

ServerLogin Race::login() const
{
    return {m_server.server(), m_path, m_server.user(), m_server.password()};
}

// Has to succeed before run, which refuses to start without a database path.
QString Race::takeDatabase(const QString &localPath)
{
    if (!m_server.isRunning())
        return QStringLiteral("no server: ") + m_server.error();
    m_path = m_server.dataFolder() + QStringLiteral("Veverad.fdb");
    QFile database(localPath);
    if (!database.copy(m_path))
        return QStringLiteral("cannot copy %1 to %2: %3")
            .arg(localPath, m_path, database.errorString());
    if (!QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return QStringLiteral("cannot restrict ") + m_path;
    return QString();
}

void Race::run(const QString &sideA, const QString &sideB, Outcomes &outcomes)
{
    ASSERT_FALSE(m_path.isEmpty()) << "the database is not on the server";
    ASSERT_TRUE(m_marks.isValid());
    // A new folder for each call, run1, run2 and so on, so marks left by an earlier race cannot be
    // taken for this one's.
    const QString marks = m_marks.filePath(QStringLiteral("run") + QString::number(++m_runs));
    ASSERT_TRUE(QDir().mkpath(marks));
    const QStringList names{QStringLiteral("A"), QStringLiteral("B")};
    // Owns the children: if an assertion returns early, destroying a QProcess kills the program it
    // still runs.
    std::vector<std::unique_ptr<QProcess>> stations;
    for (const QString &name : names) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(ServerVariable), m_server.server());
        environment.insert(QString::fromLatin1(PathVariable), m_path);
        environment.insert(QString::fromLatin1(UserVariable), m_server.user());
        environment.insert(QString::fromLatin1(PasswordVariable), m_server.password());
        environment.insert(QString::fromLatin1(MarksVariable), marks);
        environment.insert(QString::fromLatin1(SideVariable), name);
        environment.insert(QString::fromLatin1(RoundMsVariable), QString::number(m_roundMs));
        process->setProcessEnvironment(environment);
        // Starts this same executable again, with a filter that picks the side's test. Disabled
        // tests are allowed, so a side's test can be kept out of ordinary runs by a DISABLED_
        // name.
        process->start(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_also_run_disabled_tests"),
             QStringLiteral("--gtest_filter=") + (name == names.first() ? sideA : sideB)});
        ASSERT_TRUE(process->waitForStarted()) << name.toStdString();
        stations.push_back(std::move(process));
    }
    // Ten rounds of 2000 ms give 120000 + 20000 + 120000 = 260000 ms for each wait.
    const int timeoutMs = MeetingMs + m_rounds * m_roundMs + SlackMs;
    for (qsizetype i = 0; i < names.size(); ++i) {
        QProcess &process = *stations[i];
        const QString &name = names[i];
        ASSERT_TRUE(process.waitForFinished(timeoutMs)) << name.toStdString();
        const QString output = QString::fromUtf8(process.readAllStandardOutput());
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << name.toStdString();
        EXPECT_EQ(process.exitCode(), 0)
            << output.toStdString() << process.readAllStandardError().toStdString();
        for (const QString &line : output.split(u'\n')) {
            if (!line.startsWith(RoundPrefix))
                continue;
            // In "ROUND 3 saved twice" the number starts at 6 and the blank is at 7, so the round
            // is 3 and the outcome "saved twice", its inner blank kept.
            const qsizetype space = line.indexOf(u' ', RoundPrefix.size());
            const int round = line.mid(RoundPrefix.size(), space - RoundPrefix.size()).toInt();
            outcomes[name][round] = space < 0 ? QString() : line.mid(space + 1);
        }
        // A side that stopped early or skipped a report fails here, with its whole output shown.
        EXPECT_EQ(outcomes[name].size(), m_rounds) << name.toStdString() << '\n'
                                                   << output.toStdString();
    }
}

} // namespace race
