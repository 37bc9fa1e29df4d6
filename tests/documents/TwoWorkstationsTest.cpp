#include "DocumentsDbFixture.h"
#include "TestDocuments.h"

#include <FirebirdServer.h>

#include <Attachment.h>
#include <DataAccess.h>
#include <IniFile.h>
#include <Numeration.h>
#include <Statement.h>
#include <Transaction.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <iostream>

// Two workstations issue invoices over one Firebird server at the same moment: each is a
// process of its own running the program's save, both numbering by the same scheme. Every
// document must be stored under its own number and none may replace another.

namespace {

constexpr int Rounds = 5;
constexpr int RoundMs = 2000;

const char *const ServerVariable = "GARVANTO_WORKSTATION_SERVER";
const char *const PathVariable = "GARVANTO_WORKSTATION_PATH";
const char *const PasswordVariable = "GARVANTO_WORKSTATION_PASSWORD";
const char *const NameVariable = "GARVANTO_WORKSTATION_NAME";
const char *const StartVariable = "GARVANTO_WORKSTATION_START";

void sleepUntil(qint64 epochMs)
{
    const qint64 wait = epochMs - QDateTime::currentMSecsSinceEpoch();
    if (wait > 0)
        QThread::msleep(static_cast<unsigned long>(wait));
}

// One workstation: its own data module connected to the server through the ini settings, as
// a workstation of the firm would be. Run by the test below as a process of its own.
class Workstation : public DocumentsDbTest
{};

TEST_F(Workstation, DISABLED_SavesFiveInvoicesWithTheSchemesProposals)
{
    const QString server = qEnvironmentVariable(ServerVariable);
    if (server.isEmpty())
        GTEST_SKIP() << "started by TwoWorkstations only";
    const QString name = qEnvironmentVariable(NameVariable);
    const qint64 start = qEnvironmentVariable(StartVariable).toLongLong();

    module.reset();
    const QString section = QStringLiteral("Connection");
    ini->setString(section, QStringLiteral("Server"), server);
    ini->setString(section, QStringLiteral("Database"), qEnvironmentVariable(PathVariable));
    ini->setString(section, QStringLiteral("User"), QStringLiteral("SYSDBA"));
    ini->setString(section, QStringLiteral("Password"), qEnvironmentVariable(PasswordVariable));
    module = std::make_unique<TFormDatabase>();
    module->setServices(configuration.get(), ini.get(), &logger);
    ASSERT_TRUE(connectDatabaseFromIni()) << logger.errors.join(u'\n').toStdString();

    for (int round = 0; round < Rounds; ++round) {
        // Both workstations read the proposal at the same tick and save a moment later.
        sleepUntil(start + qint64(round) * RoundMs);
        DataAccessI::reopenTable(18);
        Numeration scheme;
        ASSERT_TRUE(scheme.load(QStringLiteral("standard")));
        DocumentTypes kind(0);
        const QString proposal = scheme.numberForDate(
            kind, QDate(2026, 3, 15), QStringLiteral("K1"), QStringLiteral("V1"), false);
        sleepUntil(start + qint64(round) * RoundMs + RoundMs / 3);
        const QString tag = name + QString::number(round + 1);
        std::unique_ptr<TestInvoice, ReleaseDeleter> invoice(
            makeInvoice(proposal, 0, {{"T1", "x", 1, 10, "23"}}));
        invoice->getItems()->first()->setName(tag);
        invoice->getHeader().setIssueDate(QDate(2026, 3, 15));
        invoice->getHeader().setOrderReference(tag);
        invoice->setNumberedByScheme(true);
        ASSERT_TRUE(invoice->save(true)) << messages.texts().join(u'\n').toStdString();
        std::cout << "SAVED " << tag.toStdString() << ' ' << proposal.toStdString() << ' '
                  << invoice->getNumber().toStdString() << std::endl;
    }
    EXPECT_TRUE(messages.questions().isEmpty());
    EXPECT_TRUE(logger.errors.isEmpty()) << logger.errors.join(u'\n').toStdString();
}

class TwoWorkstations : public DocumentsDbTest
{
protected:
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
};

TEST_F(TwoWorkstations, SavingTheSameProposalsAtOnceStoresEveryInvoiceUnderItsOwnNumber)
{
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    const QString localPath = configuration->getDatabasePath();
    module.reset();
    serverPath = server.dataFolder() + QStringLiteral("Veverad.fdb");
    ASSERT_TRUE(QFile::copy(localPath, serverPath));
    QFile::setPermissions(serverPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // Time enough for both processes to start and connect on a busy machine.
    const qint64 start = QDateTime::currentMSecsSinceEpoch() + 20000;
    std::vector<std::unique_ptr<QProcess>> stations;
    for (const char *name : {"A", "B"}) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(ServerVariable), server.server());
        environment.insert(QString::fromLatin1(PathVariable), serverPath);
        environment.insert(QString::fromLatin1(PasswordVariable), server.password());
        environment.insert(QString::fromLatin1(NameVariable), QString::fromLatin1(name));
        environment.insert(QString::fromLatin1(StartVariable), QString::number(start));
        process->setProcessEnvironment(environment);
        process->start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--gtest_also_run_disabled_tests"),
                        QStringLiteral("--gtest_filter=Workstation."
                                       "DISABLED_SavesFiveInvoicesWithTheSchemesProposals")});
        ASSERT_TRUE(process->waitForStarted());
        stations.push_back(std::move(process));
    }
    QStringList saved;
    bool sameProposalAtOnce = false;
    QHash<QString, QStringList> proposalsOfRound;
    for (auto &process : stations) {
        ASSERT_TRUE(process->waitForFinished(120000));
        const QString output = QString::fromUtf8(process->readAllStandardOutput());
        EXPECT_EQ(process->exitCode(), 0)
            << output.toStdString() << process->readAllStandardError().toStdString();
        for (const QString &line : output.split(u'\n')) {
            if (!line.startsWith(QStringLiteral("SAVED ")))
                continue;
            const QStringList parts = line.split(u' ');
            ASSERT_EQ(parts.size(), 4) << line.toStdString();
            saved << parts[3];
            QStringList &proposals = proposalsOfRound[parts[1].mid(1)];
            proposals << parts[2];
            if (proposals.size() == 2 && proposals[0] == proposals[1])
                sameProposalAtOnce = true;
        }
    }
    ASSERT_EQ(saved.size(), 2 * Rounds);
    EXPECT_TRUE(sameProposalAtOnce) << "the workstations never met on one proposal";
    QSet<QString> expected;
    for (int i = 1; i <= 2 * Rounds; ++i)
        expected << QStringLiteral("%1/03/2026").arg(i);
    EXPECT_EQ(QSet<QString>(saved.begin(), saved.end()), expected)
        << saved.join(u',').toStdString();

    // Every invoice keeps its own header and its own item: none was replaced.
    EXPECT_EQ(read(QStringLiteral("SELECT COUNT(*) FROM FAKTURY")), QStringLiteral("10"));
    EXPECT_EQ(read(QStringLiteral("SELECT COUNT(*) FROM FAKTURY F WHERE (SELECT COUNT(*) FROM "
                                  "WYST_POZYCJE P WHERE P.NR_FAKTURY = F.NR_FAKTURY AND P.NAZWA "
                                  "= F.ZAMOWIENIE) = 1 AND (SELECT COUNT(*) FROM WYST_POZYCJE P "
                                  "WHERE P.NR_FAKTURY = F.NR_FAKTURY) = 1")),
              QStringLiteral("10"));
    EXPECT_EQ(read(QStringLiteral("SELECT COUNT(DISTINCT ZAMOWIENIE) FROM FAKTURY")),
              QStringLiteral("10"));
    EXPECT_EQ(read(QStringLiteral("SELECT AKTUALNY_NUMER FROM NUMERACJE")), QStringLiteral("11"));
    EXPECT_EQ(read(QStringLiteral("SELECT CAST(MAGAZYN AS INTEGER) FROM TOWARY WHERE IDENT = "
                                  "'T1'")),
              QStringLiteral("90"));
}

} // namespace
