#include "WorkstationProcess.h"

#include "App.h"
#include "TestPaths.h"

#include <FirebirdServer.h>
#include <MessageRecorder.h>
#include <SharedDatabase.h>
#include <TempDataFolder.h>
#include <TestDocuments.h>

#include <Attachment.h>
#include <ConfigurationFactory.h>
#include <DataAccess.h>
#include <IConfiguration.h>
#include <IniFile.h>
#include <SaveSteps.h>
#include <StartupError.h>
#include <Statement.h>
#include <TFormMain.h>
#include <Transaction.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <signal.h>

// A workstation's computer stops in the middle of a save of a sales invoice (it hangs, or its
// cable is pulled): its transaction stays open on the server, holding the numbers' lock row,
// the issuer's, the customer's and the numbering scheme's rows and the new invoice. Two other
// workstations start the program meanwhile and save invoices of their own. Each workstation
// is the program started in a process of its own against the loopback server.

namespace {

constexpr int kWorkshop = 1;
const QString kVersion = QStringLiteral("2026.08");
const QString kLogin = QStringLiteral("GARVANTO");
const QString kPassword = QStringLiteral("Sprzeglo 2026 tarcza");

const char *const kServerVariable = "GARVANTO_FROZEN_SAVE_SERVER";
const char *const kPathVariable = "GARVANTO_FROZEN_SAVE_PATH";
// "freeze": the workstation stops inside its save; "save": it saves as usual.
const char *const kRoleVariable = "GARVANTO_FROZEN_SAVE_ROLE";
const char *const kNumberVariable = "GARVANTO_FROZEN_SAVE_NUMBER";

// A start or save longer than this hangs.
constexpr int kLimitMs = 300000;

using InvoicePtr = std::unique_ptr<TestInvoice, ReleaseDeleter>;

struct Outcome
{
    int exitCode = -1;
    bool ready = false;
    bool saved = false;
    QString number;
    int lines = -1;
    int listed = -1;
    qint64 waitedMs = -1;
    QString told;
    QString output;
};

// The workstation's "RESULT ..." line and the messages it was shown ("TOLD ..." lines).
Outcome readOutcome(const QString &output)
{
    Outcome outcome;
    outcome.output = output;
    static const QRegularExpression line(
        QStringLiteral("RESULT code=(-?\\d+) ready=(\\d) saved=(\\d) number=(\\S*) lines=(-?\\d+) "
                       "listed=(-?\\d+) waited=(-?\\d+)"));
    const QRegularExpressionMatch match = line.match(output);
    if (match.hasMatch()) {
        outcome.exitCode = match.captured(1).toInt();
        outcome.ready = match.captured(2) == QLatin1String("1");
        outcome.saved = match.captured(3) == QLatin1String("1");
        outcome.number = match.captured(4);
        outcome.lines = match.captured(5).toInt();
        outcome.listed = match.captured(6).toInt();
        outcome.waitedMs = match.captured(7).toLongLong();
    }
    for (const QString &text : output.split(u'\n'))
        if (text.startsWith(QLatin1String("TOLD ")))
            outcome.told += text.mid(5) + u'\n';
    return outcome;
}

std::unique_ptr<QProcess> startWorkstation(const FirebirdServer &server, const QString &path,
                                           const QString &role, const QString &number)
{
    return workstation::start(
        QStringLiteral("DISABLED_FrozenSaveWorkstation.StartAndSave"),
        {{QLatin1String(kServerVariable), server.server()},
         {QLatin1String(kPathVariable), path},
         {QLatin1String(kRoleVariable), role},
         {QLatin1String(kNumberVariable), number}});
}

} // namespace

// One workstation: a computer of its own (data folder, program folder, settings naming the
// server and the login) that starts the program and, once its main window is up, reads the
// documents list and saves an invoice of 1 x 100,00 at 23 % under the number it was given.
// Run only by the test below.
TEST(DISABLED_FrozenSaveWorkstation, StartAndSave)
{
    const QString server = qEnvironmentVariable(kServerVariable);
    const QString path = qEnvironmentVariable(kPathVariable);
    const QString role = qEnvironmentVariable(kRoleVariable);
    const QString number = qEnvironmentVariable(kNumberVariable);
    if (server.isEmpty() || path.isEmpty())
        GTEST_SKIP() << "run by FrozenSave only";

    const workstation::Computer computer(kWorkshop, kVersion, server, path, kLogin, kPassword);
    ASSERT_TRUE(computer.isValid());
    const QString programPath = computer.programPath();

    MessageRecorder messages;
    QStringList dialogs;
    // Any window that would stop a start is closed so the start can end, and told.
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] { workstation::closeModal(dialogs); });
    watcher.start(10);

    // The frozen workstation's computer stops once its save holds every row it writes, and
    // goes on when the test lets it.
    const SaveStepObserver previousObserver = setSaveStepObserver([&](const QString &step) {
        if (role != QLatin1String("freeze") || step != QLatin1String("rows held"))
            return;
        std::printf("HOLDING %s\n",
                    qPrintable(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss"))));
        std::fflush(stdout);
        ::raise(SIGSTOP);
    });

    bool ready = false;
    bool saved = false;
    QString stored;
    int lines = -1;
    int listed = -1;
    qint64 waitedMs = -1;
    const MessageLoopRunner previous = setMessageLoopRunner([&](TFormMain *window) {
        ready = isDatabaseReady();
        // The list reads the documents, the one being saved elsewhere among them.
        listed = DataAccessI::countRows(QStringLiteral("SELECT NR_FAKTURY FROM FAKTURY"));
        InvoicePtr invoice(makeInvoice(number, 0, {{"T1", "Olej", 1, 100, "23"}}));
        const QDate today = QDate::currentDate();
        invoice->getHeader().setIssueDate(today);
        invoice->getHeader().setSaleDate(today);
        invoice->getHeader().setPaymentDate(today.addDays(14));
        std::printf("BEGAN %s\n",
                    qPrintable(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss"))));
        std::fflush(stdout);
        QElapsedTimer waited;
        waited.start();
        saved = invoice->save(false);
        waitedMs = waited.elapsed();
        stored = invoice->getNumber();
        lines = invoice->getItems()->count();
        window->close();
    });
    const int code = runProgram(kWorkshop, kVersion, programPath);
    setMessageLoopRunner(previous);
    setSaveStepObserver(previousObserver);
    resetStartupError();

    workstation::printTold(messages.texts(), dialogs);
    std::printf("RESULT code=%d ready=%d saved=%d number=%s lines=%d listed=%d waited=%lld\n", code,
                int(ready), int(saved), qPrintable(stored), lines, listed,
                static_cast<long long>(waitedMs));
    std::fflush(stdout);
}

// B stops inside its save. C and D start: both starts go on and open the data, and each
// save waits its bounded time for B's lock and is then told that B's workstation is saving
// a sales document and since when; the typed invoice stays as it was, to be saved again.
// B, let go, finishes its save: its invoice alone is stored.
TEST(FrozenSave, StartsGoOnAndASaveIsToldWhoHoldsTheLockWhileAWorkstationHangsInASave)
{
    FirebirdServer server;
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    shareddb::Database database;
    ASSERT_NO_FATAL_FAILURE(shareddb::put(server, kLogin, kPassword, &database));
    const QString &path = database.path;
    // The firm's issuer with its numbering scheme, a customer and a ware.
    shareddb::addFirm(database);

    std::unique_ptr<QProcess> frozen
        = startWorkstation(server, path, QStringLiteral("freeze"), QStringLiteral("B/1"));
    const workstation::ResumeAtEnd resume{*frozen, kLimitMs};
    QDeadlineTimer limit(kLimitMs);
    const QByteArray frozenOutput = workstation::readUntil(*frozen, "HOLDING ", limit);
    ASSERT_TRUE(frozenOutput.contains("HOLDING ")) << frozenOutput.toStdString();
    ASSERT_TRUE(workstation::waitUntilStopped(*frozen, limit));
    const QString frozenText = QString::fromUtf8(frozenOutput);
    const QString began = frozenText.section(QStringLiteral("BEGAN "), 1).left(8);
    const QString holding = frozenText.section(QStringLiteral("HOLDING "), 1).left(8);

    const QStringList others{QStringLiteral("C/1"), QStringLiteral("D/1")};
    std::vector<std::unique_ptr<QProcess>> starts;
    for (const QString &number : others)
        starts.push_back(startWorkstation(server, path, QStringLiteral("save"), number));
    for (size_t i = 0; i < starts.size(); ++i) {
        QProcess &process = *starts[i];
        SCOPED_TRACE(others[int(i)].toStdString());
        if (!process.waitForFinished(kLimitMs)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "the workstation did not end";
        }
        const Outcome outcome = readOutcome(QString::fromUtf8(process.readAll()));
        const std::string output = outcome.output.toStdString();
        // The start went on and opened the data, the documents list included.
        EXPECT_EQ(process.exitCode(), 0) << output;
        EXPECT_EQ(outcome.exitCode, 0) << output;
        EXPECT_TRUE(outcome.ready) << output;
        EXPECT_EQ(outcome.listed, 0) << output;
        // The save waited a bounded time, then was told who holds it and since when, once.
        EXPECT_FALSE(outcome.saved) << output;
        EXPECT_LT(outcome.waitedMs, 60000) << output;
        static const QRegularExpression told(
            QStringLiteral("^Na stanowisku (.+) \\(od (\\d\\d:\\d\\d:\\d\\d)\\) trwa zapisywanie "
                           "dokumentu sprzedaży, .* Dokument nie został zapisany i pozostaje "
                           "otwarty"));
        const QRegularExpressionMatch match = told.match(outcome.told);
        ASSERT_TRUE(match.hasMatch()) << output;
        EXPECT_EQ(outcome.told.count(u'\n'), 1) << output;
        EXPECT_EQ(match.captured(1), QSysInfo::machineHostName());
        EXPECT_GE(match.captured(2), began) << output;
        EXPECT_LE(match.captured(2), holding) << output;
        // The typed invoice stays as it was.
        EXPECT_EQ(outcome.number, others[int(i)]) << output;
        EXPECT_EQ(outcome.lines, 1) << output;
    }
    // Nothing of theirs is stored while B holds the lock.
    EXPECT_EQ(database
                  .run(QStringLiteral("SELECT COUNT(*) FROM FAKTURY WHERE NR_FAKTURY IN ('C/1', "
                                      "'D/1')"))
                  .toInt(),
              0);

    ::kill(pid_t(frozen->processId()), SIGCONT);
    ASSERT_TRUE(frozen->waitForFinished(kLimitMs));
    const Outcome finished = readOutcome(frozenText + QString::fromUtf8(frozen->readAll()));
    const std::string output = finished.output.toStdString();
    EXPECT_EQ(frozen->exitCode(), 0) << output;
    EXPECT_TRUE(finished.saved) << output;
    EXPECT_EQ(finished.number, QStringLiteral("B/1")) << output;
    EXPECT_TRUE(finished.told.isEmpty()) << output;
    EXPECT_EQ(database.run(QStringLiteral("SELECT LIST(TRIM(NR_FAKTURY)) FROM FAKTURY")).toString(),
              QStringLiteral("B/1"));
}
