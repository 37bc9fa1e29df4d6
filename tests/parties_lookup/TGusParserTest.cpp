/*
 * Tests the register client itself, below the dialog, against the loopback register. The normal
 * path is Login, which obtains a session id, and then Search, which sends that id in the sid
 * header, looks up the number in searchNip and fetches a full report for the kinds of subject that
 * have one. What was found is read by element name through value(); failures show in the return
 * value, in message numbers collected with takeMessages and in the log. Tests change the fake's
 * mode, key or answers between these steps.
 */
#include "FakeGusService.h"

#include <RecordingLog.h>
#include <TGusParser.h>

#include <gtest/gtest.h>

#include <QString>

namespace {

// Equal to the key the fake accepts by default, so the tests can log in without calling
// setAcceptedKey; the two have to change together.
const std::string kKey = "abcde12345abcde12345";

struct GusFixture : ::testing::Test
{
    FakeGusService service;
    RecordingLog log;
    // Built from the service's address and the log, so both must be declared above it.
    TGusParser parser{service.address(), &log};

    void SetUp() override
    {
        // The last value is 1 MiB, which the fake's 10 MB answer exceeds; the first two are below
        // the 6000 ms the slow mode waits.
        parser.setLimits(2000, 3000, 1024 * 1024);
        service.addSubject("5261040828", FakeGusService::fixture("search-legal-person.xml"));
        service.addSubject("5260001246", FakeGusService::fixture("search-natural-person.xml"));
        service.addSubject("7770000005", FakeGusService::fixture("search-entities.xml"));
        // This number stands for an ambiguous search here, whereas the dialog's fixture leaves it
        // unknown.
        service.addSubject("1111111111", FakeGusService::fixture("search-several.xml"));
        service.addReport("BIR12OsPrawna", FakeGusService::fixture("report-legal-person.xml"));
        service.addReport("BIR12OsFizycznaDzialalnoscCeidg",
                          FakeGusService::fixture("report-natural-person.xml"));
    }

    TGusParser::SearchResult search(const QString &nip)
    {
        // Search takes no argument: the number is passed through this field, which must be set
        // beforehand.
        parser.searchNip = nip;
        return parser.Search();
    }

    // No log line may carry the user key or any session id the service handed out.
    void expectNoSecretLogged()
    {
        // Looks for every id handed out so far, including those from repeated logins. An empty log
        // passes, so tests that expect a log line check for it separately.
        for (const QString &line : log.errors) {
            EXPECT_FALSE(line.contains(QString::fromStdString(kKey))) << qPrintable(line);
            for (const std::string &sid : service.sessions())
                EXPECT_FALSE(line.contains(QString::fromStdString(sid))) << qPrintable(line);
        }
    }
};

} // namespace

TEST(TGusParserStatic, StripQuotesDropsTheEndsOfTextsOfThreeOrMoreCharacters)
{
    // The first and last characters are dropped whatever they are: abc becomes b. Two quotation
    // marks alone stay, as that text is shorter than three characters.
    const std::vector<std::pair<QString, QString>> cases
        = {{"", ""}, {"a", "a"}, {"\"\"", "\"\""}, {"abc", "b"}, {"\"x1\"", "x1"}};
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(TGusParser::StripQuotes(text), expected) << qPrintable(text);
}

TEST_F(GusFixture, LoginSendsTheKeyInASoapEnvelopeAndLaterCallsCarryTheSession)
{
    ASSERT_TRUE(parser.Login(QString::fromStdString(kKey)));
    EXPECT_TRUE(parser.takeMessages().isEmpty());
    ASSERT_EQ(search("5261040828"), TGusParser::SearchResult::Found);

    const auto logins = service.requestsOf("Zaloguj");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].path, FakeGusService::ServicePath);
    EXPECT_EQ(FakeGusService::parameter(logins[0].body, "pKluczUzytkownika"), kKey);
    EXPECT_NE(logins[0].headers.find("Content-Type")->second.find("application/soap+xml"),
              std::string::npos);
    EXPECT_NE(logins[0].body.find("http://CIS/BIR/PUBL/2014/07/IUslugaBIRzewnPubl/Zaloguj"),
              std::string::npos);
    // The session id comes from this very call, so the login cannot carry one yet.
    EXPECT_EQ(logins[0].headers.count("sid"), 0u);

    const auto searches = service.requestsOf("DaneSzukajPodmioty");
    ASSERT_EQ(searches.size(), 1u);
    // The id sent with the search is the one the login was given, not merely some value.
    EXPECT_EQ(searches[0].headers.find("sid")->second, service.sessions().at(0));
    EXPECT_EQ(FakeGusService::parameter(searches[0].body, "Nip"), "5261040828");
}

TEST_F(GusFixture, ARefusedKeyGivesFalseWithoutAMessage)
{
    // A refused key is a proper answer from the register and not a communication failure, so it
    // gives false without the message 176 that a broken answer queues.
    EXPECT_FALSE(parser.Login(QStringLiteral("zly-klucz")));
    EXPECT_FALSE(parser.isLoggedIn());
    EXPECT_TRUE(parser.takeMessages().isEmpty());
}

TEST_F(GusFixture, LegalPersonIsReadFromTheSearchAndItsFullReport)
{
    ASSERT_TRUE(parser.Login(QString::fromStdString(kKey)));
    ASSERT_EQ(search("5261040828"), TGusParser::SearchResult::Found)
        << qPrintable(log.errors.join('\n'));
    EXPECT_EQ(parser.value("Nazwa"), QString::fromUtf8("ZAKŁAD MALARSKI TEST"));
    EXPECT_EQ(parser.value("Wojewodztwo"), QString::fromUtf8("DOLNOŚLĄSKIE"));
    EXPECT_EQ(parser.value("KodPocztowy"), "50-038");
    EXPECT_EQ(parser.value("Regon"), "02092251199990");
    // The parser hands values over as the report has them, spaces included; trimming is left to
    // the caller.
    EXPECT_EQ(parser.value("praw_adSiedzNumerNieruchomosci"), " 208A ");
    EXPECT_EQ(parser.value("praw_adSiedzNumerLokalu"), "12");
    EXPECT_EQ(parser.value("praw_adresEmail"), "biuro@example.com");
    // Asking for an element that the answer did not contain gives an empty text. This one belongs
    // to natural persons.
    EXPECT_EQ(parser.value("fiz_adSiedzNumerNieruchomosci"), "");

    const auto reports = service.requestsOf("DanePobierzPelnyRaport");
    ASSERT_EQ(reports.size(), 1u);
    // The report is requested with the REGON that the search returned, so it depends on the search
    // having been read first.
    EXPECT_EQ(FakeGusService::parameter(reports[0].body, "pRegon"), "02092251199990");
    EXPECT_EQ(FakeGusService::parameter(reports[0].body, "pNazwaRaportu"), "BIR12OsPrawna");
    // The fake's 10-12-2026 is read day first, giving 10 December; both numbers could be months,
    // so a swapped order would yield a valid but wrong date.
    EXPECT_EQ(parser.GetDataState(), QDate(2026, 12, 10));
}

TEST_F(GusFixture, NaturalPersonIsReadFromItsBusinessReport)
{
    ASSERT_TRUE(parser.Login(QString::fromStdString(kKey)));
    ASSERT_EQ(search("5260001246"), TGusParser::SearchResult::Found);
    EXPECT_EQ(parser.value("fiz_adSiedzNumerNieruchomosci"), "99");
    EXPECT_EQ(parser.value("fiz_numerFaksu"), "9999999999");
    // The search's own number stays beside the report's.
    EXPECT_EQ(parser.value("NrNieruchomosci"), "98");
    const auto reports = service.requestsOf("DanePobierzPelnyRaport");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(FakeGusService::parameter(reports[0].body, "pNazwaRaportu"),
              "BIR12OsFizycznaDzialalnoscCeidg");
}

TEST_F(GusFixture, EntitiesAndPolishLettersArriveAsWritten)
{
    ASSERT_TRUE(parser.Login(QString::fromStdString(kKey)));
    ASSERT_EQ(search("7770000005"), TGusParser::SearchResult::Found);
    // The ampersand is escaped twice on its way here, once in the data document and again when
    // that document is placed inside the envelope, so both layers have to be undone.
    EXPECT_EQ(parser.value("Nazwa"), QString::fromUtf8("A&B \"Żółć\" Sp. z o.o."));
    EXPECT_EQ(parser.value("Ulica"), QString::fromUtf8("ul. O'Neilla"));
    EXPECT_EQ(parser.value("Gmina"), QString::fromUtf8("Kraków-Śródmieście"));
    // A local unit has no report of the kinds read here.
    EXPECT_TRUE(service.requestsOf("DanePobierzPelnyRaport").empty());
}

TEST_F(GusFixture, UnknownNumberIsNotFoundAndSeveralBusinessesAreAmbiguous)
{
    ASSERT_TRUE(parser.Login(QString::fromStdString(kKey)));
    // The check digit is wrong (it should be 8), yet Search reports it as not found instead of
    // refusing it. Refusing bad numbers beforehand is done by the dialog.
    EXPECT_EQ(search("5261040827"), TGusParser::SearchResult::NotFound);
    EXPECT_TRUE(parser.takeMessages().isEmpty());
    EXPECT_TRUE(parser.results().empty());

    EXPECT_EQ(search("1111111111"), TGusParser::SearchResult::Ambiguous);
    // Ambiguity has a message number of its own, while a number that is not found queues none.
    // Neither leaves data behind.
    EXPECT_EQ(parser.takeMessages(), QList<int>{2});
    EXPECT_TRUE(parser.results().empty());
}

TEST_F(GusFixture, ExpiredSessionLogsInAgainOnceAndRepeatsTheSearch)
{
    ASSERT_TRUE(parser.Login(QString::fromStdString(kKey)));
    // Called after the login, so the first search meets the expired session. What follows is a
    // second login and the same search again, hence two sessions and two searches.
    service.expireSessionOnce();
    ASSERT_EQ(search("5261040828"), TGusParser::SearchResult::Found);
    EXPECT_EQ(service.sessions().size(), 2u);
    const auto searches = service.requestsOf("DaneSzukajPodmioty");
    ASSERT_EQ(searches.size(), 2u);
    // The repeated search must carry the new id; with the old one it would be refused again.
    EXPECT_EQ(searches[1].headers.find("sid")->second, service.sessions().at(1));
    expectNoSecretLogged();
}

TEST_F(GusFixture, SessionRefusedTwiceIsAFailure)
{
    ASSERT_TRUE(parser.Login(QString::fromStdString(kKey)));
    // The key is changed after the first login, so the login that Search repeats on its own is
    // refused and the search cannot be sent again.
    service.setAcceptedKey("inny-klucz");
    service.expireSessionOnce();
    EXPECT_EQ(search("5261040828"), TGusParser::SearchResult::Failed);
    // Unlike a key refused in a direct Login, a refusal in the middle of a search does queue a
    // message.
    EXPECT_EQ(parser.takeMessages(), QList<int>{176});
    expectNoSecretLogged();
}

TEST_F(GusFixture, BrokenAnswersFailTheLoginWithMessage176AndALogLine)
{
    // Beside each mode stands the reason looked for in the log line, for instance the status 500
    // of a server error.
    const std::vector<std::pair<FakeGusService::Mode, const char *>> cases = {
        {FakeGusService::Mode::CaptivePortal, "not a SOAP envelope"},
        {FakeGusService::Mode::ServerError, "HTTP status 500"},
        {FakeGusService::Mode::Slow, ""},
        {FakeGusService::Mode::Truncated, ""},
        {FakeGusService::Mode::Huge, ""},
        {FakeGusService::Mode::NoResult, "holds no ZalogujResult"},
    };
    // The second limit is halved from the fixture's 3000 so that the slow round ends sooner, far
    // ahead of the answer after 6000 ms.
    parser.setLimits(2000, 1500, 1024 * 1024);
    for (const auto &[mode, reason] : cases) {
        service.setMode(mode, 6000);
        // Emptied each round, since exactly one line per failed login is expected below.
        log.errors.clear();
        EXPECT_FALSE(parser.Login(QString::fromStdString(kKey))) << int(mode);
        EXPECT_FALSE(parser.isLoggedIn());
        // Exactly one number in each round also shows that takeMessages empties the queue;
        // otherwise the second round would find two.
        EXPECT_EQ(parser.takeMessages(), QList<int>{176}) << int(mode);
        ASSERT_EQ(log.errors.size(), 1) << int(mode);
        EXPECT_TRUE(log.errors[0].startsWith("TGusParser::SendSoap Zaloguj: ")) << int(mode);
        EXPECT_TRUE(log.errors[0].contains(QString::fromUtf8(reason))) << qPrintable(log.errors[0]);
        expectNoSecretLogged();
    }
}

TEST_F(GusFixture, BrokenSearchAnswersFailWithoutKeepingData)
{
    const std::vector<FakeGusService::Mode> modes
        = {FakeGusService::Mode::CaptivePortal, FakeGusService::Mode::ServerError,
           FakeGusService::Mode::Slow, FakeGusService::Mode::Truncated, FakeGusService::Mode::Huge};
    parser.setLimits(2000, 1500, 1024 * 1024);
    for (const FakeGusService::Mode mode : modes) {
        // The login needs a working service, so the mode goes back to normal for it and is broken
        // again just before the search.
        service.setMode(FakeGusService::Mode::Normal);
        ASSERT_TRUE(parser.Login(QString::fromStdString(kKey)));
        service.setMode(mode, 6000);
        EXPECT_EQ(search("5261040828"), TGusParser::SearchResult::Failed) << int(mode);
        EXPECT_EQ(parser.takeMessages(), QList<int>{176}) << int(mode);
        // A failed search leaves no partial data that a caller could take for a result.
        EXPECT_TRUE(parser.results().empty());
    }
    expectNoSecretLogged();
}

TEST_F(GusFixture, AnUnreadableDataDocumentIsAFailureNamedInTheLog)
{
    ASSERT_TRUE(parser.Login(QString::fromStdString(kKey)));
    // The envelope around this text stays intact and just the inner document breaks off inside a
    // closing tag. The failure therefore arises when the data is read, and the log line names
    // Search and not SendSoap.
    service.setRawSearchResult("<root><dane><Nazwa>Ucięta firma</Naz");
    EXPECT_EQ(search("5261040828"), TGusParser::SearchResult::Failed);
    EXPECT_EQ(parser.takeMessages(), QList<int>{176});
    ASSERT_FALSE(log.errors.isEmpty());
    EXPECT_TRUE(log.errors.last().startsWith("TGusParser::Search "));
}

TEST_F(GusFixture, AFailedReportKeepsTheSearchDataAndQueuesMessage176)
{
    ASSERT_TRUE(parser.Login(QString::fromStdString(kKey)));
    // Installed after the login, because this handler answers anything but a report request with a
    // search result, which a login could not use.
    service.server().on(
        "POST", FakeGusService::ServicePath,
        [this](const httplib::Request &request, httplib::Response &response) {
            if (FakeGusService::operationOf(request.body) == "DanePobierzPelnyRaport") {
                response.status = 500;
                return;
            }
            response.status = 200;
            // The data document is escaped once inside the result element, as the register sends
            // it. It describes a subject of type P, for which Search goes on to request a report,
            // and that request meets the status 500 above.
            response.set_content(
                "--b\r\n\r\n<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\">"
                "<s:Body><DaneSzukajPodmiotyResponse xmlns=\"http://CIS/BIR/PUBL/2014/07\">"
                "<DaneSzukajPodmiotyResult>&lt;root&gt;&lt;dane&gt;&lt;Regon&gt;020922511"
                "&lt;/Regon&gt;&lt;Nazwa&gt;X&lt;/Nazwa&gt;&lt;Typ&gt;P&lt;/Typ&gt;"
                "&lt;NrNieruchomosci&gt;7&lt;/NrNieruchomosci&gt;&lt;/dane&gt;&lt;/root&gt;"
                "</DaneSzukajPodmiotyResult></DaneSzukajPodmiotyResponse></s:Body>"
                "</s:Envelope>\r\n--b--",
                "multipart/related");
        });
    // The search counts as found although its report failed, so a caller has to look at the queued
    // messages as well as at the return value.
    ASSERT_EQ(search("5261040828"), TGusParser::SearchResult::Found);
    EXPECT_EQ(parser.takeMessages(), QList<int>{176});
    EXPECT_EQ(parser.value("Nazwa"), "X");
    // The number from the search is still there to fall back on, while the report's field reads as
    // empty.
    EXPECT_EQ(parser.value("NrNieruchomosci"), "7");
    EXPECT_EQ(parser.value("praw_adSiedzNumerNieruchomosci"), "");
}
