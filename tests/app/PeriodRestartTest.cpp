#include "WorkstationProcess.h"

#include "App.h"
#include "TestPaths.h"

#include <FakeClock.h>
#include <FirebirdServer.h>
#include <MessageRecorder.h>
#include <SharedDatabase.h>
#include <TestDocuments.h>

#include <Numeration.h>
#include <SaveSteps.h>
#include <StartupError.h>
#include <TFormMain.h>
#include <Transaction.h>

#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <signal.h>

// The numbering scheme restarts every month. March ends at 2/03/2026. On 2 April a
// workstation open since March saves an invoice and hangs inside the save, holding the
// scheme's row; another workstation starts meanwhile, so its start cannot restart the
// counters; the hung one is killed and its save given up. The first invoice of April is
// 1/04/2026 all the same, and the next one, from another workstation, 2/04/2026. Each
// workstation is the program started in a process of its own against the loopback server,
// on a program clock of its own.

namespace {

constexpr int kWorkshop = 1;
const QString kVersion = QStringLiteral("2026.08");
const QString kLogin = QStringLiteral("GARVANTO");
const QString kPassword = QStringLiteral("Sprzeglo 2026 tarcza");

const char *const kServerVariable = "GARVANTO_PERIOD_SERVER";
const char *const kPathVariable = "GARVANTO_PERIOD_PATH";
// The day the program starts on, and the day it saves on (ISO dates).
const char *const kStartDayVariable = "GARVANTO_PERIOD_START_DAY";
const char *const kSaveDayVariable = "GARVANTO_PERIOD_SAVE_DAY";
// "freeze": the workstation stops inside its save; "save": it saves as usual.
const char *const kRoleVariable = "GARVANTO_PERIOD_ROLE";
const char *const kCountVariable = "GARVANTO_PERIOD_COUNT";
// A file the workstation waits for, once started, before it saves (none: it saves at once).
const char *const kGoVariable = "GARVANTO_PERIOD_GO";

constexpr int kLimitMs = 300000;

using InvoicePtr = std::unique_ptr<TestInvoice, ReleaseDeleter>;

std::unique_ptr<QProcess> startWorkstation(const FirebirdServer &server, const QString &path,
                                           const QString &startDay, const QString &saveDay,
                                           const QString &role, int count,
                                           const QString &go = QString())
{
    return workstation::start(QStringLiteral("DISABLED_PeriodWorkstation.StartAndSave"),
                              {{QLatin1String(kServerVariable), server.server()},
                               {QLatin1String(kPathVariable), path},
                               {QLatin1String(kStartDayVariable), startDay},
                               {QLatin1String(kSaveDayVariable), saveDay},
                               {QLatin1String(kRoleVariable), role},
                               {QLatin1String(kCountVariable), QString::number(count)},
                               {QLatin1String(kGoVariable), go}});
}

// What a workstation that ended printed: its "SAVED"/"REFUSED" lines and what it was told.
struct Ended
{
    QStringList saved;
    QString told;
    QString output;
};

Ended waitForEnd(QProcess &process, const QByteArray &before = QByteArray())
{
    if (!process.waitForFinished(kLimitMs)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "the workstation did not end";
    }
    Ended ended;
    ended.output = QString::fromUtf8(before + process.readAll());
    for (const QString &line : ended.output.split(u'\n')) {
        if (line.startsWith(QLatin1String("SAVED ")) || line.startsWith(QLatin1String("REFUSED")))
            ended.saved << line;
        else if (line.startsWith(QLatin1String("TOLD ")))
            ended.told += line.mid(5) + u'\n';
    }
    return ended;
}

} // namespace

// One workstation: a computer of its own that starts the program on its start day and, once
// the main window is up (and the go file is there, when it is given one), saves invoices of
// 1 x 100,00 at 23 % dated on its save day under the numbers the issuer's scheme proposes,
// as the issue tab does. Run only by the test below.
TEST(DISABLED_PeriodWorkstation, StartAndSave)
{
    const QString server = qEnvironmentVariable(kServerVariable);
    const QString path = qEnvironmentVariable(kPathVariable);
    if (server.isEmpty() || path.isEmpty())
        GTEST_SKIP() << "run by PeriodRestart only";
    const QDate startDay = QDate::fromString(qEnvironmentVariable(kStartDayVariable), Qt::ISODate);
    const QDate saveDay = QDate::fromString(qEnvironmentVariable(kSaveDayVariable), Qt::ISODate);
    const QString role = qEnvironmentVariable(kRoleVariable);
    const int count = qEnvironmentVariableIntValue(kCountVariable);
    const QString go = qEnvironmentVariable(kGoVariable);

    FakeClock clock(QDateTime(startDay, QTime(10, 0)));
    const workstation::Computer computer(kWorkshop, kVersion, server, path, kLogin, kPassword);
    ASSERT_TRUE(computer.isValid());

    MessageRecorder messages;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    watcher.start(10);

    const SaveStepObserver previousObserver = setSaveStepObserver([&](const QString &step) {
        if (role != QLatin1String("freeze") || step != QLatin1String("rows held"))
            return;
        std::printf("HOLDING\n");
        std::fflush(stdout);
        ::raise(SIGSTOP);
    });

    const MessageLoopRunner previous = setMessageLoopRunner([&](TFormMain *window) {
        std::printf("READY\n");
        std::fflush(stdout);
        if (!go.isEmpty()) {
            QDeadlineTimer limit(kLimitMs);
            while (!QFile::exists(go) && !limit.hasExpired())
                QThread::msleep(20);
        }
        clock.set(QDateTime(saveDay, QTime(10, 0)));
        for (int i = 0; i < count; ++i) {
            // The proposal as the issue tab makes it: the issuer's scheme loaded now.
            Numeration scheme;
            scheme.load(QStringLiteral("standard"));
            DocumentTypes kind;
            const QString proposal = scheme.numberForDate(kind, saveDay, QStringLiteral("K1"),
                                                          QStringLiteral("V1"));
            InvoicePtr invoice(makeInvoice(proposal, 0, {{"T1", "Olej", 1, 100, "23"}}));
            invoice->getHeader().setIssueDate(saveDay);
            invoice->getHeader().setSaleDate(saveDay);
            invoice->getHeader().setPaymentDate(saveDay.addDays(14));
            invoice->setNumberedByScheme(true);
            const bool saved = invoice->save(false);
            std::printf("%s %s (proposed %s)\n", saved ? "SAVED" : "REFUSED",
                        qPrintable(invoice->getNumber()), qPrintable(proposal));
            std::fflush(stdout);
        }
        window->close();
    });
    const int code = runProgram(kWorkshop, kVersion, computer.programPath());
    setMessageLoopRunner(previous);
    setSaveStepObserver(previousObserver);
    resetStartupError();

    workstation::printTold(messages.texts());
    std::printf("RESULT code=%d\n", code);
    std::fflush(stdout);
}

TEST(PeriodRestart, EveryWorkstationsFirstInvoiceOfAMonthIsOneWhoeverStartedHungOrWasKilledBefore)
{
    FirebirdServer server;
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    shareddb::Database database;
    ASSERT_NO_FATAL_FAILURE(shareddb::put(server, kLogin, kPassword, &database));
    const QString &path = database.path;
    // The firm's issuer with its scheme restarting every month, a customer and a ware.
    shareddb::addFirm(database);
    const QString march = QStringLiteral("2026-03-31");
    const QString april = QStringLiteral("2026-04-02");

    // March ends at 2/03/2026.
    {
        std::unique_ptr<QProcess> first
            = startWorkstation(server, path, march, march, QStringLiteral("save"), 2);
        const Ended ended = waitForEnd(*first);
        EXPECT_EQ(ended.saved,
                  (QStringList{QStringLiteral("SAVED 1/03/2026 (proposed 1/03/2026)"),
                               QStringLiteral("SAVED 2/03/2026 (proposed 2/03/2026)")}))
            << ended.output.toStdString();
    }

    // B, open since March, saves on 2 April and hangs holding the scheme's row.
    std::unique_ptr<QProcess> hung
        = startWorkstation(server, path, march, april, QStringLiteral("freeze"), 1);
    const workstation::ResumeAtEnd resume{*hung, kLimitMs};
    QDeadlineTimer limit(kLimitMs);
    const QByteArray hungOutput = workstation::readUntil(*hung, "HOLDING", limit);
    ASSERT_TRUE(hungOutput.contains("HOLDING")) << hungOutput.toStdString();
    ASSERT_TRUE(workstation::waitUntilStopped(*hung, limit));

    // W starts meanwhile (its start cannot restart the counters), then B is killed.
    QTemporaryDir goFolder;
    ASSERT_TRUE(goFolder.isValid());
    const QString go = goFolder.filePath(QStringLiteral("go"));
    std::unique_ptr<QProcess> started
        = startWorkstation(server, path, april, april, QStringLiteral("save"), 1, go);
    const QByteArray startedOutput = workstation::readUntil(*started, "READY", limit);
    ASSERT_TRUE(startedOutput.contains("READY")) << startedOutput.toStdString();
    ::kill(pid_t(hung->processId()), SIGKILL);
    ASSERT_TRUE(hung->waitForFinished(kLimitMs));
    QFile goFile(go);
    ASSERT_TRUE(goFile.open(QIODevice::WriteOnly));
    goFile.close();

    const Ended first = waitForEnd(*started, startedOutput);
    EXPECT_EQ(first.saved, QStringList{QStringLiteral("SAVED 1/04/2026 (proposed 1/04/2026)")})
        << first.output.toStdString();
    EXPECT_TRUE(first.told.isEmpty()) << first.output.toStdString();

    // Another workstation, started on 2 April, gives the period's second number.
    std::unique_ptr<QProcess> other
        = startWorkstation(server, path, april, april, QStringLiteral("save"), 1);
    const Ended second = waitForEnd(*other);
    EXPECT_EQ(second.saved, QStringList{QStringLiteral("SAVED 2/04/2026 (proposed 2/04/2026)")})
        << second.output.toStdString();

    EXPECT_EQ(database
                  .run(QStringLiteral("SELECT LIST(TRIM(NR_FAKTURY), ' ') FROM (SELECT NR_FAKTURY "
                                      "FROM FAKTURY ORDER BY DATA_WYST, NR_FAKTURY)"))
                  .toString(),
              QStringLiteral("1/03/2026 2/03/2026 1/04/2026 2/04/2026"));
}
