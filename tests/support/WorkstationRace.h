#pragma once

#include "FirebirdServer.h"

#include <QHash>
#include <QString>
#include <QTemporaryDir>

// Two workstations racing over one Firebird server: each is a process of its own (the test
// executable again, running one disabled test as its side of the race), connected to the
// loopback server as a workstation of the firm would be. Both sides meet at the same tick in
// every round and act on that round's record; each reports one line per round, which the
// race's test then judges together with what the server holds.

namespace race {

// What a side logs in to the server with.
struct ServerLogin
{
    QString server;
    QString path;
    QString user;
    QString password;
};

void sleepUntil(qint64 epochMs);

// One side of a race, run as a process of its own by Race::run.
class Workstation
{
public:
    // Reads what the race handed this process; a process not started by a race is not
    // started (isStarted() false).
    Workstation();

    bool isStarted() const { return !m_login.server.isEmpty(); }
    const ServerLogin &login() const { return m_login; }
    // "A" or "B".
    QString side() const { return m_side; }

    // Leaves a mark once connected and waits for the other side's; both then count their
    // rounds from the same tick, a second after the later mark. False, with the reason, when
    // the other side never comes.
    [[nodiscard]] bool meetTheOther(QString *reason);

    // The tick of the round, where both sides meet.
    qint64 tick(int round) const { return m_start + qint64(round) * m_roundMs; }
    int roundMs() const { return m_roundMs; }
    // Sleeps until the round's tick moved by offsetMs.
    void waitForTick(int round, int offsetMs = 0) const;
    // How far a side that moves off the tick acts before or after it: a few milliseconds
    // varying from round to round, so the rounds try both orders and the moments when both
    // are under way; odd rounds lead or trail by up to 100 ms, so a loaded machine, where one
    // side's work takes longer, still sees both orders.
    static int shift(int round) { return (round % 5 - 2) * (round % 2 ? 50 : 5); }

    // Leaves the mark of the round's end and waits for the other side's, so what either side
    // reads next sees both sides' work of the round, however long a busy machine made it take.
    // A round that ran past the next tick moves every later tick, alike on both sides. False,
    // with the reason, when the other side never ends the round.
    [[nodiscard]] bool finishRound(int round, QString *reason);

    // The round's outcome, for the race's test: one line "ROUND <round> <outcome>".
    static void report(int round, const QString &outcome);

private:
    ServerLogin m_login;
    QString m_side;
    QString m_marks;
    int m_roundMs = 0;
    qint64 m_start = 0;
};

// The race's test side: the loopback server, the two processes and their outcomes.
class Race
{
public:
    // Each side reports `rounds` rounds of `roundMs` milliseconds each.
    Race(int rounds, int roundMs);

    const FirebirdServer &server() const { return m_server; }
    // The login to the database once takeDatabase has put it on the server.
    ServerLogin login() const;

    // Copies a closed database file to the server, readable by its owner only as the server
    // wants it; empty on success, otherwise the reason.
    [[nodiscard]] QString takeDatabase(const QString &localPath);

    // side -> round -> what that side reported for the round.
    using Outcomes = QHash<QString, QHash<int, QString>>;

    // Runs the two sides (test names of this executable, gtest filters) at once and gathers
    // their reports. A side that fails, ends with an error or misses a round fails the
    // calling test; a fatal failure when a side cannot start or does not end.
    void run(const QString &sideA, const QString &sideB, Outcomes &outcomes);

private:
    FirebirdServer m_server;
    QTemporaryDir m_marks;
    QString m_path;
    int m_rounds;
    int m_roundMs;
    int m_runs = 0;
};

} // namespace race
