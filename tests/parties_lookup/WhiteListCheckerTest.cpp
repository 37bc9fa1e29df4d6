/*
 * Runs the VAT status lookup by tax number against a local fake HTTP server and compares the text
 * that comes back. The fixture writes the server's address into an ini file and the checkers built
 * on that file send their requests there, so a test sets the reply first and checks afterwards.
 * Refusals and failures both give an empty status; the tests tell them apart by the reason text,
 * the requests the server recorded or the time taken. The last test runs the lookup behind a
 * progress window and cancels it.
 */
#include "FakeGusService.h"

#include <FakeClock.h>
#include <FakeHttpServer.h>
#include <IniFile.h>
#include <RecordingLog.h>
#include <TempDataFolder.h>
#include <WhiteListCheckRunner.h>
#include <WhiteListChecker.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressDialog>
#include <QTimer>

namespace {

std::string whiteListFixture(const char *name)
{
    // An unreadable file throws instead of giving an empty body, because an empty body would let
    // the cases that expect an empty status pass for the wrong reason.
    QFile file(lookupFixturePath(QStringLiteral("white-list/") + QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(std::string("missing fixture ") + name);
    return file.readAll().toStdString();
}

struct WhiteListFixture : ::testing::Test
{
    // Members are built in this order and destroyed in reverse: the ini file needs the folder's
    // path and a pointer to the log, so both come before it.
    TempDataFolder folder;
    RecordingLog log;
    IniFile ini{folder.filePath("Faktura.ini"), &log};
    FakeHttpServer server;
    // The request test expects this day as the date parameter, so the two change together.
    FakeClock clock{QDateTime(QDate(2026, 12, 13), QTime(10, 15))};

    void SetUp() override { ini.setString("Main", "whiteListAddress", server.baseUrl()); }

    QString check(const QString &nip)
    {
        WhiteListChecker checker(&ini, nip);
        // The last limit caps the answer at 1024 * 1024 = 1048576 bytes, which the 10 MB case
        // exceeds. The first two lie well below the 5000 that the slow answer pauses for.
        checker.setLimits(2000, 1500, 1024 * 1024);
        return checker.getVatStatus();
    }
};

} // namespace

// The tenth digit is checked against the other nine with the weights 6 5 7 2 3 4 5 6 7. For
// 526104082 the sum is 30+10+42+2+0+16+0+48+14 = 162, and 162 mod 11 = 8, so a final 8 is accepted
// and a final 7 refused.
TEST(LookupNipDigits, KeepsOnlyTenDigitNumbersWithARightCheckDigit)
{
    // Spaces, hyphens and a PL prefix in either case are dropped. Any other letter refuses the
    // whole text: skipping the "a" in 5261a040828 would leave ten valid digits.
    const std::vector<std::pair<QString, QString>> cases = {
        {"5261040828", "5261040828"},
        {"526-104-08-28", "5261040828"},
        {" 526 104 08 28 ", "5261040828"},
        {"PL5261040828", "5261040828"},
        {"pl 526-104-08-28", "5261040828"},
        {"526104082", ""},    // nine digits
        {"52610408280", ""},  // eleven digits
        {"5261040827", ""},   // wrong check digit
        {"526104O828", ""},   // a letter O among the digits
        {"5261a040828", ""},  // letters between digits
        {"DE5261040828", ""}, // another country's prefix
        {"", ""},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(lookupNipDigits(text), expected) << qPrintable(text);
}

TEST_F(WhiteListFixture, StatusIsReadFromEachKindOfAnswer)
{
    struct Case
    {
        const char *name;
        int status;
        std::string body;
        QString expected;
    };
    // The 500 case carries the body of the active one, so its empty result shows that the status
    // code counts even when the body is readable. The error body is sent with both 400 and 200 for
    // the opposite reason: the body alone must be enough to fail.
    const std::vector<Case> cases = {
        {"active", 200, whiteListFixture("active.json"), "Czynny"},
        {"exempt", 200, whiteListFixture("exempt.json"), "Zwolniony"},
        {"unknown", 200, whiteListFixture("unknown.json"), "Nie figuruje w rejestrze VAT"},
        {"error 400", 400, whiteListFixture("error.json"), ""},
        {"error with 200", 200, whiteListFixture("error.json"), ""},
        {"no statusVat", 200, whiteListFixture("no-status.json"), ""},
        {"invalid JSON", 200, "{\"result\":{\"subject\":{\"statusVat\":\"Czyn", ""},
        {"captive portal", 200, "<html><body>Zaloguj się</body></html>", ""},
        {"server error", 500, whiteListFixture("active.json"), ""},
        {"polish letters and quotes", 200,
         "{\"result\":{\"subject\":{\"statusVat\":\"Czynny \\\"Żółć\\\" & co\"}}}",
         QString::fromUtf8("Czynny \"Żółć\" & co")},
        {"status not a text", 200, "{\"result\":{\"subject\":{\"statusVat\":1}}}", ""},
        {"10 MB", 200,
         "{\"result\":{\"subject\":{\"statusVat\":\"Czynny\",\"x\":\"" + std::string(10 << 20, 'x')
             + "\"}}}",
         ""},
    };
    for (const Case &c : cases) {
        // The same path is registered again on each pass, so the loop relies on the newest reply
        // taking the place of the previous one.
        server.reply("GET", "/api/search/nip/.*", c.status, c.body, "application/json");
        EXPECT_EQ(check("5261040828"), c.expected) << c.name;
    }
}

// A failed check tells the user why: the status code, the missing status or the connection.
TEST_F(WhiteListFixture, AFailedCheckSaysWhy)
{
    const std::vector<std::tuple<const char *, int, std::string, QString>> cases = {
        {"server error", 500, whiteListFixture("active.json"), "kodem HTTP 500"},
        {"no statusVat", 200, whiteListFixture("no-status.json"), "bez statusu VAT"},
        {"captive portal", 200, "<html></html>", "bez statusu VAT"},
    };
    for (const auto &[name, status, body, reason] : cases) {
        server.reply("GET", "/api/search/nip/.*", status, body, "application/json");
        // Built here and not through check(), because the reason is read from the same object
        // after getVatStatus().
        WhiteListChecker checker(&ini, "5261040828");
        checker.setLimits(2000, 1500, 1024 * 1024);
        EXPECT_EQ(checker.getVatStatus(), "") << name;
        EXPECT_TRUE(checker.failureReason().contains(reason)) << name << " "
                                                              << qPrintable(checker.failureReason());
    }
    server.reply("GET", "/api/search/nip/.*", 200, whiteListFixture("active.json"),
                 "application/json");
    WhiteListChecker answered(&ini, "5261040828");
    EXPECT_EQ(answered.getVatStatus(), "Czynny");
    EXPECT_EQ(answered.failureReason(), "");

    // A connection that failed is named in Polish; the transport's English words are kept
    // apart, for the log.
    const struct
    {
        // Loopback port 1 normally has no listener and the .invalid domain is reserved, so the
        // first two cases fail without needing the internet.
        QString address;
        // A limit of 10 is shorter than the active answer the server still holds, so the third
        // case connects and then fails on size.
        qint64 maxAnswer;
        QString start;
        QString cause;
    } failures[] = {
        {"http://127.0.0.1:1/", 1024, "Brak połączenia z serwisem ",
         "serwer nie przyjął połączenia."},
        {"http://nie-ma-takiego-serwera.invalid/", 1024, "Brak połączenia z serwisem ",
         "nie odnaleziono serwera (sprawdź połączenie z internetem i adres serwisu)."},
        {server.baseUrl(), 10, "Serwis ", "odpowiedź serwera jest za duża."},
    };
    for (const auto &f : failures) {
        ini.setString("Main", "whiteListAddress", f.address);
        WhiteListChecker failing(&ini, "5261040828");
        failing.setLimits(2000, 2000, f.maxAnswer);
        EXPECT_EQ(failing.getVatStatus(), "");
        EXPECT_EQ(failing.failureReason(), f.start + failing.baseAddress() + ": " + f.cause);
        EXPECT_FALSE(failing.failureDetail().isEmpty()) << qPrintable(f.address);
    }
}

TEST_F(WhiteListFixture, SendsTheDigitsOnlyWithTodaysDate)
{
    server.reply("GET", "/api/search/nip/.*", 200, whiteListFixture("active.json"),
                 "application/json");
    EXPECT_EQ(check("PL 526-104-08-28"), "Czynny");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/api/search/nip/5261040828");
    // Asserted first, since the next line dereferences the result of find().
    ASSERT_EQ(requests[0].params.count("date"), 1u);
    EXPECT_EQ(requests[0].params.find("date")->second, "2026-12-13");
}

TEST_F(WhiteListFixture, BadNumbersAreRefusedBeforeAnyRequest)
{
    // A good answer is ready, so a number that slipped through would come back as "Czynny" as well
    // as being recorded.
    server.reply("GET", "/api/search/nip/.*", 200, whiteListFixture("active.json"),
                 "application/json");
    for (const char *nip : {"526104082", "52610408280", "52610408ab", "5261040827", ""})
        EXPECT_EQ(check(QString::fromLatin1(nip)), "") << nip;
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(WhiteListFixture, ASlowAnswerEndsAtTheTimeOut)
{
    // The late answer is a valid active one, so an empty status shows that it was not waited for.
    server.on("GET", "/api/search/nip/.*",
              [this](const httplib::Request &, httplib::Response &res) {
                  server.pause(5000);
                  res.set_content(whiteListFixture("active.json"), "application/json");
              });
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(check("5261040828"), "");
    // Ended by the time-out, not by the answer 5 s later.
    EXPECT_LT(timer.elapsed(), 5000);
}

TEST_F(WhiteListFixture, SwitchAndAddressComeFromTheIniFile)
{
    // SetUp() writes just the address, so this also fixes the default: without the checkWhiteList
    // key the check is on.
    EXPECT_TRUE(WhiteListChecker(&ini, "5261040828").isEnabled());
    ini.setBool("Main", "checkWhiteList", false);
    EXPECT_FALSE(WhiteListChecker(&ini, "5261040828").isEnabled());

    // The address was stored without a final slash and is returned with one.
    EXPECT_EQ(WhiteListChecker(&ini, "").baseAddress(), server.baseUrl() + "/");
    TempDataFolder other;
    IniFile empty(other.filePath("Faktura.ini"), &log);
    EXPECT_EQ(WhiteListChecker(&empty, "").baseAddress(), "https://wl-api.mf.gov.pl/");
}

TEST_F(WhiteListFixture, TheWindowedCheckReturnsTheStatusOrStopsAtCancel)
{
    server.reply("GET", "/api/search/nip/.*", 200, whiteListFixture("exempt.json"),
                 "application/json");
    // Starts as true so that the false expected below must have been written by the run.
    bool cancelled = true;
    EXPECT_EQ(runWhiteListCheck(nullptr, &ini, "5261040828", &cancelled), "Zwolniony");
    EXPECT_FALSE(cancelled);

    server.on("GET", "/api/search/nip/.*",
              [this](const httplib::Request &, httplib::Response &res) {
                  server.pause(8000);
                  res.set_content(whiteListFixture("active.json"), "application/json");
              });
    // "Anuluj" is clicked as soon as the progress window shows, however long that takes.
    QElapsedTimer sinceCancel;
    // runWhiteListCheck() does not return until the check has ended, so the cancel has to come
    // from a timer that fires while it is running.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Later ticks do nothing once the cancel is sent, even if the window is still visible.
        if (sinceCancel.isValid())
            return;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *progress = qobject_cast<QProgressDialog *>(widget);
            if (progress && progress->isVisible()) {
                // Started just before the cancel, so the time the window took to appear is not
                // counted.
                sinceCancel.start();
                // What a click on "Anuluj" does.
                QMetaObject::invokeMethod(progress, "canceled");
                return;
            }
        }
    });
    watch.start(20);
    EXPECT_EQ(runWhiteListCheck(nullptr, &ini, "5261040828", &cancelled), "");
    ASSERT_TRUE(sinceCancel.isValid()) << "no progress window showed";
    EXPECT_TRUE(cancelled);
    // Ended by the cancel, not by the answer 8 s later.
    EXPECT_LT(sinceCancel.elapsed(), 8000);
}
