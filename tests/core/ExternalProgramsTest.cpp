/*
 * Tests the helpers that start programs, open addresses, probe hosts and download text, using real
 * shell commands, loopback servers and a replaced URL hook. The two functions that start a program
 * share one signature and go through the same checks from a table. Their shell scripts leave a
 * file behind, holding the input, the pid or the arguments they got, and the test reads it once
 * the call returns. The error log and the URL hook are process-wide, so they are redirected before
 * the call under test and released afterwards.
 */
#include "ExternalPrograms.h"

#include "ErrorLogCapture.h"
#include "FakeHttpServer.h"
#include "MessageRecorder.h"
#include "TempDataFolder.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>

#include <csignal>
#include <stdexcept>
#include <thread>

#include <sys/types.h>

namespace {

using Runner = bool (*)(const QString &, const QStringList &, int, const QMap<QString, QString> &,
                       const QByteArray &);

// Pairs a function with its name, because the name is also the expected first word of the error
// lines that function logs.
struct RunnerCase
{
    const char *name;
    Runner run;
};

// A function added here goes through the input, exit code, time-out and missing program tests, and
// has to log under exactly the name given.
const RunnerCase kRunners[] = {
    {"executeExternalProgram", &executeExternalProgram},
    {"executeExternalExeAndWaitForExitCode", &executeExternalExeAndWaitForExitCode},
};

const QString kShell = QStringLiteral("/bin/sh");

// Signal 0 delivers nothing and just checks that the process can be signalled. An ended child that
// nobody has waited for still counts as existing, so false for a child also shows that it was
// reaped.
bool processAlive(qint64 pid)
{
    return ::kill(static_cast<pid_t>(pid), 0) == 0;
}

// Records what openFile hands to the desktop instead of starting a browser.
class OpenedUrls
{
public:
    // The hook keeps a pointer to this object, so it must not outlive it; the destructor clears
    // it. Returning true reports the address as taken.
    OpenedUrls()
    {
        setUrlOpener([this](const QUrl &url) {
            urls << url;
            return true;
        });
    }
    ~OpenedUrls() { setUrlOpener({}); }
    QList<QUrl> urls;
};

// A loopback port on which nobody listens.
int closedPort()
{
    // Listening without a port number lets the system pick a free one. It has to be read before
    // close(), because a server that is not listening reports port 0.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    const int port = server.serverPort();
    server.close();
    return port;
}

} // namespace

// A secret handed to a program goes on its input, never into an argument; without an input
// the program reads end-of-file at once.
TEST(ExternalPrograms, HandsTheInputOverAndEndsItWithEndOfFile)
{
    TempDataFolder folder;
    const QString out = folder.filePath("input.txt");
    for (const RunnerCase &runner : kRunners) {
        SCOPED_TRACE(runner.name);
        QFile::remove(out);
        // With sh -c the first argument after the script becomes $0, so the path reaches the
        // script without being pasted into its text.
        EXPECT_TRUE(runner.run(kShell, {"-c", "cat > \"$0\"", out}, 5000, {}, "sekret|123\n"));
        EXPECT_EQ(TempDataFolder::readFile(out), QByteArray("sekret|123\n"));
        // The file still holds the 11 bytes of the first run. The redirection truncates it, so
        // finding it empty shows that cat did run and got nothing.
        EXPECT_TRUE(runner.run(kShell, {"-c", "cat > \"$0\"", out}, 5000, {}, {}));
        EXPECT_TRUE(TempDataFolder::readFile(out).isEmpty());
    }
}

TEST(ExternalPrograms, SucceedsOnlyOnExitCodeZeroWithoutLoggingOtherCodes)
{
    for (const RunnerCase &runner : kRunners) {
        SCOPED_TRACE(runner.name);
        // A new capture per runner keeps the first runner's lines out of the second one's count.
        ErrorLogCapture log;
        EXPECT_TRUE(runner.run(kShell, {"-c", "exit 0"}, 5000, {}, {}));
        EXPECT_FALSE(runner.run(kShell, {"-c", "exit 3"}, 5000, {}, {}));
        // $$ is the shell's own pid, so the shell dies by a signal instead of exiting with a code.
        // This is the run that yields the one logged line.
        EXPECT_FALSE(runner.run(kShell, {"-c", "kill -KILL $$"}, 5000, {}, {}));
        // A time-out of -1 means no limit: the program may take its 200 ms and still succeeds.
        EXPECT_TRUE(runner.run(kShell, {"-c", "sleep 0.2"}, -1, {}, {}));
        // Exit code 3 is the caller's business; only the crash is logged.
        ASSERT_EQ(log.errors().size(), 1);
        EXPECT_TRUE(log.errors().first().startsWith(QString::fromLatin1(runner.name) + ' '));
    }
}

TEST(ExternalPrograms, KillsAProgramStillRunningAtTheTimeOut)
{
    for (const RunnerCase &runner : kRunners) {
        SCOPED_TRACE(runner.name);
        TempDataFolder dir;
        ErrorLogCapture log;
        const QString pidFile = dir.filePath("pid");
        QElapsedTimer clock;
        clock.start();
        // exec puts sleep in the shell's place under the same pid, so the number in the file
        // belongs to the process that has to die. Without exec, sleep could be a child that
        // survives the killed shell.
        EXPECT_FALSE(runner.run(kShell, {"-c", "echo $$ > \"$0\"; exec sleep 60", pidFile}, 500, {}, {}));
        // The bound lies far above the 500 ms time-out, to allow for a slow machine, and well
        // below the 60 s sleep, so a call that waited for the program to end would fail.
        EXPECT_LT(clock.elapsed(), 30000);
        const qint64 pid = TempDataFolder::readFile(pidFile).trimmed().toLongLong();
        // Missing or unreadable text converts to 0, and kill() with pid 0 addresses the caller's
        // own process group, so the check below would say nothing about the program.
        ASSERT_GT(pid, 0);
        EXPECT_FALSE(processAlive(pid));
        EXPECT_EQ(log.errors(), QStringList{QString::fromLatin1(runner.name) + " 258"});
    }
}

TEST(ExternalPrograms, MissingProgramIsLoggedAndFalse)
{
    for (const RunnerCase &runner : kRunners) {
        SCOPED_TRACE(runner.name);
        ErrorLogCapture log;
        EXPECT_FALSE(runner.run("/nonexistent/garvanto-no-such-program", {}, 1000, {}, {}));
        ASSERT_EQ(log.errors().size(), 1);
        EXPECT_TRUE(log.errors().first().startsWith(QString::fromLatin1(runner.name) + ' '));
    }
}

TEST(ExternalPrograms, PassesEveryArgumentIntact)
{
    TempDataFolder dir;
    const QString out = dir.filePath("args");
    // Values that a shell would split, expand or unquote if the arguments were joined into one
    // command line. The empty one has to arrive as an argument of its own.
    const QStringList args = {"with blank", "\"quoted\"", "it's", "a;b & c", "$HOME", "",
                              "*", "back\\slash", "zażółć"};
    // The script writes each argument followed by a zero byte; $0 is the output file.
    const QString script = QStringLiteral("for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$0\"");
    // The path takes the place of $0, so "$@" holds exactly the elements of args.
    ASSERT_TRUE(executeExternalProgram(kShell, QStringList{"-c", script, out} + args, 5000));

    // An argument cannot contain a zero byte, so the separator is unambiguous. split gives one
    // piece more than there are zeros: "a\0b\0" becomes "a", "b" and an empty piece.
    QList<QByteArray> written = TempDataFolder::readFile(out).split('\0');
    ASSERT_FALSE(written.isEmpty());
    written.removeLast(); // after the last terminator
    QStringList received;
    for (const QByteArray &a : written)
        received << QString::fromUtf8(a);
    EXPECT_EQ(received, args);
}

TEST(ExternalPrograms, AddsEnvironmentVariablesAndGivesEmptyInput)
{
    // The script exits with 0 when the added variable arrives with its blank and PATH is still
    // set, so the map has to extend the inherited environment, not replace it.
    EXPECT_TRUE(executeExternalExeAndWaitForExitCode(
        kShell, {"-c", "test \"$GARVANTO_TEST_SECRET\" = 'a b' && test -n \"$PATH\""}, 5000,
        {{"GARVANTO_TEST_SECRET", "a b"}}));
    // A program reading its input sees its end instead of waiting until it is killed.
    EXPECT_TRUE(executeExternalProgram("cat", {}, 60000));
}

TEST(ExternalPrograms, OpensAddressesThroughTheReplaceableHook)
{
    TempDataFolder dir;
    const QString file = dir.writeFile("my file.pdf", "x");
    OpenedUrls opened;

    openWebPage("www.example.pl/sklep?a=1");
    openMailTo("biuro@example.pl");
    openFile(file);
    downloadInstaller("www.example.pl");

    ASSERT_EQ(opened.urls.size(), 4);
    EXPECT_EQ(opened.urls[0].toString(), "https://www.example.pl/sklep?a=1");
    EXPECT_EQ(opened.urls[1].toString(), "mailto:biuro@example.pl");
    EXPECT_EQ(opened.urls[2].toLocalFile(), file);
    EXPECT_EQ(opened.urls[3].toString(), "https://www.example.pl");
}

TEST(ExternalPrograms, OpenFileLogsAFailureOfTheHandler)
{
    ErrorLogCapture log;
    // The handler throws instead of returning false. openFile has to catch this and log its own
    // name followed by the text of what().
    setUrlOpener([](const QUrl &) -> bool { throw std::runtime_error("no handler"); });
    openFile("https://www.example.pl");
    setUrlOpener({});
    EXPECT_EQ(log.errors(), QStringList{"openFile no handler"});
}

// A file that is not there (a manual not installed) and an address no program takes (no
// browser on the desktop) are told to the user with the file or address, not dropped.
TEST(ExternalPrograms, AMissingFileOrAnAddressNobodyTakesIsTold)
{
    TempDataFolder dir;
    MessageRecorder messages;
    const QString missing = dir.filePath("Instrukcja/instrukcja.html");
    const struct
    {
        QString target;
        // True in the row of the missing file, so the message expected there cannot come from a
        // refused address.
        bool handlerTakes;
        QString told; // empty: nothing said
    } cases[] = {
        {missing, true, "Nie znaleziono pliku: \u201E" + missing + "\u201D."},
        {"https://www.example.pl", false,
         "Nie można uruchomić przeglądarki internetowej dla strony: "
         "\u201Ehttps://www.example.pl\u201D."},
        {"mailto:biuro@example.pl", false,
         "Nie można uruchomić programu pocztowego dla: \u201Emailto:biuro@example.pl\u201D."},
        {"https://www.example.pl", true, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        messages.clear();
        int handed = 0;
        // The lambda refers to handed and c, which belong to this pass of the loop, so the hook is
        // cleared before the pass ends.
        setUrlOpener([&](const QUrl &) {
            ++handed;
            return c.handlerTakes;
        });
        openFile(c.target);
        setUrlOpener({});
        EXPECT_EQ(messages.texts(), c.told.isEmpty() ? QStringList() : QStringList{c.told});
        // A missing file is not handed to the desktop at all.
        EXPECT_EQ(handed, c.target == missing ? 0 : 1);
    }
}

TEST(ExternalPrograms, HostIsReachableWhenItsPortAcceptsAConnection)
{
    FakeHttpServer listening;
    const QString open = QString::number(listening.port());
    const QString closed = QString::number(closedPort());
    // A port may follow the host after a slash. The rows include one that is not a number and
    // 70000, which is above the highest port, 65535.
    const struct
    {
        QString host;
        bool reachable;
    } cases[] = {
        {"localhost", true},
        {"127.0.0.1/" + open, true},
        {"LOCALHOST/" + open, true},
        {"127.0.0.1/" + closed, false},
        {"127.0.0.1/notaport", false},
        {"127.0.0.1/70000", false},
        {"no-such-host.invalid", false},
        {"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.host.toStdString());
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(isHostReachable(c.host), c.reachable);
        EXPECT_LT(clock.elapsed(), 10000);
    }
}

TEST(ExternalPrograms, DownloadTextDecodesTheBodyOrGivesEmptyText)
{
    FakeHttpServer server;
    server.reply("GET", "/version.txt", 200, "2026.09");
    server.reply("GET", "/utf8", 200, "zażółć", "text/plain; charset=UTF-8");
    // The byte E9 is é in ISO-8859-1 but not valid on its own in UTF-8, so the right text shows
    // that the charset named in the reply was followed.
    server.reply("GET", "/latin1", 200, "caf\xe9", "text/plain; charset=ISO-8859-1");
    server.reply("GET", "/error", 500, "oops");

    EXPECT_EQ(downloadText(server.url("/version.txt")), "2026.09");
    EXPECT_EQ(downloadText(server.url("/utf8")), QString::fromUtf8("zażółć"));
    EXPECT_EQ(downloadText(server.url("/latin1")), QString::fromUtf8("café"));
    EXPECT_EQ(downloadText(server.url("/missing")), QString());
    EXPECT_EQ(downloadText(server.url("/error")), QString());
    // Without a scheme the address is fetched over https, which a plain server cannot answer.
    EXPECT_EQ(downloadText(QStringLiteral("127.0.0.1:%1/version.txt").arg(server.port())),
              QString());
}

TEST(ExternalPrograms, DownloadUnicodeTextReadsUtf16AndDropsOnlyAByteOrderMark)
{
    FakeHttpServer server;
    // The literal is split because a hex escape swallows every hex digit after it, and A is one.
    // The length 6 keeps the zero bytes: FF FE is the little-endian mark, then 41 00 and 42 00
    // give AB.
    server.reply("GET", "/bom", 200, std::string("\xff\xfe" "A\0B\0", 6), "application/octet-stream");
    server.reply("GET", "/nobom", 200, std::string("A\0B\0", 4), "application/octet-stream");

    EXPECT_EQ(downloadUnicodeText(server.url("/bom")), "AB");
    EXPECT_EQ(downloadUnicodeText(server.url("/nobom")), "AB");
    EXPECT_EQ(downloadUnicodeText(server.url("/missing")), QString());
}

TEST(ExternalPrograms, RunsFromAThreadWithoutEventLoop)
{
    // The archive worker runs zip and unzip from its own thread.
    bool finished = false;
    // Holds the call's result, so false is what a program killed at the time-out gives. It starts
    // as true so that a missing assignment cannot pass.
    bool killed = true;
    // A plain std::thread runs no Qt event loop, so waiting for the program must not depend on
    // one.
    std::thread worker([&] {
        finished = executeExternalProgram(kShell, {"-c", "exit 0"}, 5000);
        killed = executeExternalProgram(kShell, {"-c", "exec sleep 30"}, 300);
    });
    worker.join();
    EXPECT_TRUE(finished);
    EXPECT_FALSE(killed);
}
