#pragma once

#include "DocumentsDbFixture.h"

#include <FirebirdServer.h>

#include <Attachment.h>
#include <Statement.h>
#include <TFormDatabase.h>
#include <Transaction.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <vector>

// Two workstations racing over one Firebird server: each is a process of its own (this test
// executable again, running one disabled test as its side of the race), connected through
// the ini settings as a workstation of the firm would be. Both meet at the same tick in every
// round and act on that round's document; each prints one line per round, "ROUND <n>
// <outcome>", which the race's test then judges together with what the server holds.

namespace race {

inline const char *const ServerVariable = "GARVANTO_RACE_SERVER";
inline const char *const PathVariable = "GARVANTO_RACE_PATH";
inline const char *const PasswordVariable = "GARVANTO_RACE_PASSWORD";
inline const char *const FolderVariable = "GARVANTO_RACE_FOLDER";
inline const char *const SideVariable = "GARVANTO_RACE_SIDE";

constexpr int Rounds = 20;
constexpr int RoundMs = 400;

inline void sleepUntil(qint64 epochMs)
{
    const qint64 wait = epochMs - QDateTime::currentMSecsSinceEpoch();
    if (wait > 0)
        QThread::msleep(static_cast<unsigned long>(wait));
}

// One side of a race, run as a process of its own by the race's test.
class Station : public DocumentsDbTest
{
protected:
    // Connects this process's data module to the server and waits for the other side; false
    // (the test skips) when the process was not started by a race.
    bool joinRace()
    {
        const QString server = qEnvironmentVariable(ServerVariable);
        if (server.isEmpty())
            return false;
        module.reset();
        const QString section = QStringLiteral("Connection");
        ini->setString(section, QStringLiteral("Server"), server);
        ini->setString(section, QStringLiteral("Database"), qEnvironmentVariable(PathVariable));
        ini->setString(section, QStringLiteral("User"), QStringLiteral("SYSDBA"));
        ini->setString(section, QStringLiteral("Password"), qEnvironmentVariable(PasswordVariable));
        module = std::make_unique<TFormDatabase>();
        module->setServices(configuration.get(), ini.get(), &logger);
        if (!connectDatabaseFromIni()) {
            ADD_FAILURE() << logger.errors.join(u'\n').toStdString();
            return false;
        }
        // Each side leaves a mark once connected; both start a moment after the later mark,
        // so both count the same rounds from the same tick.
        const QDir marks(qEnvironmentVariable(FolderVariable));
        const QString side = qEnvironmentVariable(SideVariable);
        QFile mark(marks.filePath(QStringLiteral("ready_") + side));
        if (!mark.open(QIODevice::WriteOnly)) {
            ADD_FAILURE() << "cannot write " << mark.fileName().toStdString();
            return false;
        }
        mark.write(QByteArray::number(QDateTime::currentMSecsSinceEpoch()));
        mark.close();
        const QString other = marks.filePath(
            side == QStringLiteral("A") ? QStringLiteral("ready_B") : QStringLiteral("ready_A"));
        const qint64 giveUp = QDateTime::currentMSecsSinceEpoch() + 120000;
        qint64 later = 0;
        while (QDateTime::currentMSecsSinceEpoch() < giveUp) {
            QFile theirs(other);
            if (theirs.open(QIODevice::ReadOnly)) {
                const QByteArray text = theirs.readAll();
                if (!text.isEmpty()) {
                    QFile mine(mark.fileName());
                    mine.open(QIODevice::ReadOnly);
                    later = std::max(text.toLongLong(), mine.readAll().toLongLong());
                    break;
                }
            }
            QThread::msleep(20);
        }
        if (later == 0) {
            ADD_FAILURE() << "the other side never came";
            return false;
        }
        m_start = later + 1000;
        return true;
    }

    // The tick of the round (both sides meet there). The second side acts a few milliseconds
    // before or after it, varying from round to round, so the rounds try both orders and the
    // moments when both are under way.
    qint64 tick(int round) const { return m_start + qint64(round) * RoundMs; }
    // Odd rounds lead or trail by up to 100 ms, so a loaded machine, where one side's work
    // takes longer, still sees both orders.
    static int shift(int round) { return (round % 5 - 2) * (round % 2 ? 50 : 5); }

    static void report(int round, const QString &outcome)
    {
        std::cout << "ROUND " << round << ' ' << outcome.toStdString() << std::endl;
    }

    static QString side() { return qEnvironmentVariable(SideVariable); }

private:
    qint64 m_start = 0;
};

// The race's test: seeds the database, moves it to the server, runs both sides and gathers
// their outcomes per round.
class Race : public DocumentsDbTest
{
protected:
    // Moves the seeded database to the server; the local data module is closed.
    void moveToServer()
    {
        ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
        const QString localPath = configuration->getDatabasePath();
        module.reset();
        serverPath = server.dataFolder() + QStringLiteral("Veverad.fdb");
        ASSERT_TRUE(QFile::copy(localPath, serverPath));
        QFile::setPermissions(serverPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // Runs the two sides (test names of this executable) at once; outcomes[side][round].
    void run(const char *sideA, const char *sideB, QHash<QString, QHash<int, QString>> &outcomes)
    {
        std::vector<std::unique_ptr<QProcess>> stations;
        const QString marks = folder.path() + QStringLiteral("/race") + QString::number(++m_runs);
        QDir().mkpath(marks);
        for (const auto &[name, filter] : {std::pair{"A", sideA}, std::pair{"B", sideB}}) {
            auto process = std::make_unique<QProcess>();
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QString::fromLatin1(ServerVariable), server.server());
            environment.insert(QString::fromLatin1(PathVariable), serverPath);
            environment.insert(QString::fromLatin1(PasswordVariable), server.password());
            environment.insert(QString::fromLatin1(FolderVariable), marks);
            environment.insert(QString::fromLatin1(SideVariable), QString::fromLatin1(name));
            process->setProcessEnvironment(environment);
            process->start(QCoreApplication::applicationFilePath(),
                           {QStringLiteral("--gtest_also_run_disabled_tests"),
                            QStringLiteral("--gtest_filter=") + QString::fromLatin1(filter)});
            ASSERT_TRUE(process->waitForStarted());
            stations.push_back(std::move(process));
        }
        for (qsizetype i = 0; i < 2; ++i) {
            QProcess &process = *stations[i];
            const QString name = i == 0 ? QStringLiteral("A") : QStringLiteral("B");
            ASSERT_TRUE(process.waitForFinished(240000)) << name.toStdString();
            const QString output = QString::fromUtf8(process.readAllStandardOutput());
            EXPECT_EQ(process.exitCode(), 0)
                << output.toStdString() << process.readAllStandardError().toStdString();
            for (const QString &line : output.split(u'\n')) {
                if (!line.startsWith(QStringLiteral("ROUND ")))
                    continue;
                const QStringList parts = line.split(u' ');
                outcomes[name][parts.value(1).toInt()] = parts.mid(2).join(u' ');
            }
            EXPECT_EQ(outcomes[name].size(), Rounds) << name.toStdString() << '\n'
                                                     << output.toStdString();
        }
    }

    // One value as any workstation sees it now.
    QString read(const QString &sql)
    {
        fb::Attachment other;
        fb::ConnectionParams params;
        params.server = server.server();
        params.path = serverPath;
        params.user = server.user();
        params.password = server.password();
        other.attach(params);
        fb::Transaction tx(other, fb::TransactionOptions::readCommitted(true));
        tx.start();
        QString value = QStringLiteral("<none>");
        {
            fb::Statement statement(other, tx, sql);
            auto cursor = statement.openCursor();
            if (cursor->fetch())
                value = cursor->value(0).toString().trimmed();
        }
        tx.commit();
        other.detach();
        return value;
    }

    FirebirdServer server;
    QString serverPath;

private:
    int m_runs = 0;
};

// The number of the invoice a round races over.
inline QString roundInvoice(int round)
{
    return QStringLiteral("%1/03/2026").arg(round + 1);
}

} // namespace race
