#include "KsefFixture.h"

#include <FakeClock.h>

#include <BootClock.h>

#include <KsefAuthClient.h>
#include <KsefBlock.h>
#include <KsefClock.h>
#include <KsefCrypto.h>
#include <KsefSessionClient.h>
#include <KsefSettings.h>

#include <IniFile.h>
#include <Translation.h>

#include <HttpTransport.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <atomic>
#include <functional>
#include <limits>
#include <vector>

#include <sys/stat.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

using KsefClient = KsefFixture;

// A session reference of KSeF's form.
QString unknownSession()
{
    return QStringLiteral("20260315-SO-0000000001-0000000001-01");
}

// From nothing: certificates, challenge, token, status, redeem, session, send, status; every
// file the exchange leaves is the owner's only, and the invoice KSeF decrypts is the file.
TEST_F(KsefClient, LoginFromNothingSendsTheInvoiceAndReadsItsStatus)
{
    auto api = client();
    const QString reference = api->SendInvoice(invoiceName);
    ASSERT_TRUE(KsefCrypto::isReferenceNumber(reference)) << log().toStdString();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('\n').toStdString();

    std::vector<std::string> order;
    for (const auto &r : server->requests())
        order.push_back(r.method + ' '
                        + r.path.substr(0, r.path.find('/', 4) == std::string::npos
                                               ? r.path.size()
                                               : r.path.find('/', 4)));
    const std::vector<std::string> expected{
        "GET /v2/security", "POST /v2/auth",     "POST /v2/auth",    "GET /v2/auth",
        "POST /v2/auth",    "POST /v2/sessions", "POST /v2/sessions"};
    EXPECT_EQ(order, expected);
    // The challenge of API 2.0 carries no body.
    EXPECT_TRUE(server->requests().at(1).body.empty());
    ASSERT_EQ(server->invoices().size(), 1);
    EXPECT_EQ(server->invoices().first(), readAll(dataFolder + invoiceName));

    const QString session = api->getSessionReferenceNumber();
    const InvoiceStatusInfo status = api->GetInvoiceStatusFromSession(session, reference);
    EXPECT_EQ(status.statusCode, 200);
    EXPECT_EQ(status.ksefNumber, server->ksefNumberOf(reference));
    EXPECT_TRUE(KsefCrypto::isKsefNumber(status.ksefNumber));
    EXPECT_EQ(
        status.invoiceHash,
        QString::fromLatin1(KsefCrypto::sha256(readAll(dataFolder + invoiceName)).toBase64()));
    EXPECT_EQ(status.referenceNumber, reference);

    EXPECT_EQ(mode(dataFolder + QStringLiteral("KSeF")), 0700);
    EXPECT_EQ(mode(working()), 0700);
    for (const QString &name : QDir(working()).entryList(QDir::Files))
        EXPECT_EQ(mode(working() + name), 0600) << name.toStdString();
    EXPECT_TRUE(QFileInfo::exists(KsefSessionClient::sessionKeyPath(working(), session)));
    EXPECT_FALSE(QFileInfo::exists(working() + QStringLiteral("session_key.plain")));
    EXPECT_FALSE(QFileInfo::exists(working() + QStringLiteral("encrypted_invoice.json")));
}

TEST_F(KsefClient, CachedTokensAndSessionServeTheNextAction)
{
    ASSERT_FALSE(client()->SendInvoice(invoiceName).isEmpty()) << log().toStdString();
    ASSERT_FALSE(client()->SendInvoice(invoiceName).isEmpty()) << log().toStdString();
    EXPECT_EQ(server->count("POST", "auth/challenge"), 1);
    EXPECT_EQ(server->count("POST", "sessions/online"), 1);
    EXPECT_EQ(server->invoices().size(), 2);
}

// The caches are keyed by environment, NIP and token: another seller never gets the first
// seller's tokens or session.
TEST_F(KsefClient, AnotherSellerGetsItsOwnLoginAndSession)
{
    ASSERT_FALSE(client()->SendInvoice(invoiceName).isEmpty());
    const QString otherNip = QStringLiteral("9999999999");
    server->setKsefToken(tokenFor(otherNip));
    KsefApiClient other(configuration.get(), otherNip, tokenFor(otherNip), endpoint());
    ASSERT_FALSE(other.SendInvoice(invoiceName).isEmpty()) << log().toStdString();
    EXPECT_EQ(server->count("POST", "auth/challenge"), 2);
    EXPECT_EQ(server->count("POST", "sessions/online"), 2);
    const QJsonObject cache
        = QJsonDocument::fromJson(readAll(working() + "tokens.json").mid(3)).object();
    EXPECT_EQ(cache.size(), 2);
}

struct ExpiryCase
{
    const char *name;
    int accessLifetime;
    int refreshLifetime;
    int later;
    int refreshRequests;
    int challenges;
};

class KsefExpiry : public KsefFixture, public ::testing::WithParamInterface<ExpiryCase>
{};

TEST_P(KsefExpiry, TheNextActionUsesTheTokensThatAreStillValid)
{
    const ExpiryCase c = GetParam();
    server->setAccessLifetimeSeconds(c.accessLifetime);
    server->setRefreshLifetimeSeconds(c.refreshLifetime);
    ShiftedClock clock;
    ASSERT_FALSE(client()->SendInvoice(invoiceName).isEmpty()) << log().toStdString();
    // Time passes, for the program and for KSeF alike.
    clock.passSeconds(c.later);
    server->setClockOffsetSeconds(c.later);
    ASSERT_FALSE(client()->SendInvoice(invoiceName).isEmpty()) << log().toStdString();
    EXPECT_EQ(server->count("POST", "auth/token/refresh"), c.refreshRequests);
    EXPECT_EQ(server->count("POST", "auth/challenge"), c.challenges);
    EXPECT_TRUE(messages.texts().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(States, KsefExpiry,
                         ::testing::Values(ExpiryCase{"ValidCache", 900, 3600, 60, 0, 1},
                                           ExpiryCase{"AccessExpiredRefreshValid", 120, 3600, 600,
                                                      1, 1},
                                           ExpiryCase{"BothExpired", 120, 300, 600, 0, 2}),
                         [](const auto &param) { return std::string(param.param.name); });

TEST_F(KsefClient, OneSessionCarriesAHundredInvoices)
{
    auto api = client();
    for (int i = 0; i < 100; ++i)
        ASSERT_FALSE(api->SendInvoice(invoiceName).isEmpty()) << i << log().toStdString();
    EXPECT_EQ(server->count("POST", "sessions/online"), 1);
    EXPECT_EQ(server->count("POST", "auth/challenge"), 1);
    EXPECT_EQ(server->invoices().size(), 100);
    // The client keeps its connection: a handful of TLS handshakes, not one per request.
    EXPECT_LE(server->connectionCount(), 4) << server->requests().size() << " requests";
}

class KsefDroppedConnections : public KsefFixture
{
protected:
    std::unique_ptr<FakeKsefServer> makeServer() override
    {
        return std::make_unique<FakeKsefServer>(folder.path(),
                                                QStringList{QStringLiteral("127.0.0.1")}, 1);
    }

    // Waits until the server has dropped the connections the client keeps (a second after
    // their last request), however long the server takes to notice.
    bool idleConnectionsDropped() const
    {
        QDeadlineTimer deadline(30000);
        while (server->openConnections() > 0 && !deadline.hasExpired())
            QThread::msleep(10);
        return server->openConnections() == 0;
    }
};

// The server drops a kept connection while the client waits between two requests: the next
// request goes over a new, checked connection, once, and nothing is lost or sent twice.
TEST_F(KsefDroppedConnections, TheNextRequestGoesOnceOverANewConnection)
{
    auto api = client();
    const QString first = api->SendInvoice(invoiceName);
    ASSERT_TRUE(KsefCrypto::isReferenceNumber(first)) << log().toStdString();
    const int afterLogin = server->connectionCount();
    ASSERT_TRUE(idleConnectionsDropped());
    const InvoiceStatusInfo status
        = api->GetInvoiceStatusFromSession(api->getSessionReferenceNumber(), first);
    EXPECT_EQ(status.statusCode, 200) << log().toStdString();
    ASSERT_TRUE(idleConnectionsDropped());
    const QString second = api->SendInvoice(invoiceName);
    EXPECT_TRUE(KsefCrypto::isReferenceNumber(second)) << log().toStdString();

    EXPECT_EQ(server->connectionCount(), afterLogin + 2);
    EXPECT_EQ(server->count("POST", "sessions/online/.*/invoices"), 2);
    EXPECT_EQ(server->count("GET", "sessions/.*/invoices/.*"), 1);
    EXPECT_EQ(server->invoices().size(), 2);
    EXPECT_EQ(server->count("POST", "auth/challenge"), 1);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('\n').toStdString();
}

struct AuthStatusCase
{
    const char *name;
    std::vector<int> statuses;
    bool sent;
    int redeems;
};

class KsefAuthStatus : public KsefFixture, public ::testing::WithParamInterface<AuthStatusCase>
{};

// The wait ends at the first final code; only 200 is redeemed, any other end is told once
// with KSeF's description (every request was answered: nothing of the internet connection),
// and logged.
TEST_P(KsefAuthStatus, OnlyAFinishedAuthenticationIsRedeemed)
{
    const AuthStatusCase c = GetParam();
    for (int code : c.statuses)
        server->queueAuthStatus(code);
    const QString reference = client()->SendInvoice(invoiceName);
    EXPECT_EQ(!reference.isEmpty(), c.sent) << log().toStdString();
    EXPECT_EQ(server->count("POST", "auth/token/redeem"), c.redeems);
    if (!c.sent) {
        ASSERT_EQ(messages.texts().size(), 1);
        EXPECT_TRUE(messages.texts().first().startsWith(
            QStringLiteral("Nie udało się zalogować do KSeF: uwierzytelnianie zakończyło się "
                           "niepowodzeniem (HTTP 200: ")
            + QString::number(c.statuses.back())))
            << messages.texts().first().toStdString();
        EXPECT_EQ(server->count("POST", "sessions/online"), 0);
        if (c.statuses.back() != 100) {
            EXPECT_TRUE(log().contains(
                QByteArray("ended with HTTP 200: " + QByteArray::number(c.statuses.back()))))
                << log().toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Codes, KsefAuthStatus,
    ::testing::Values(AuthStatusCase{"InProgressThenSuccess", {100, 100, 200}, true, 1},
                      AuthStatusCase{"BadToken450", {100, 450}, false, 0},
                      AuthStatusCase{"NoPermission415", {415}, false, 0},
                      AuthStatusCase{"CancelledBySystem550", {550}, false, 0},
                      AuthStatusCase{"NeverEnds", std::vector<int>(400, 100), false, 0}),
    [](const auto &param) { return std::string(param.param.name); });

struct ScriptCase
{
    const char *name;
    const char *method;
    const char *path;
    int status;
    std::string body;
    std::string retryAfter;
    bool sent;
    int firstMessage; // 0 none, else the catalogue number of the first message (196: kept
                      // for the caller to tell)
    const char *inLog;
};

class KsefScripted : public KsefFixture, public ::testing::WithParamInterface<ScriptCase>
{};

// A failed login told with its cause (KSeF's answer, a refused certificate), never sending
// the user to the internet connection.
constexpr int kLoginCause = 1;

int messageKind(const QString &text)
{
    if (text.startsWith("Nie udało się nawiązać"))
        return 202;
    if (text.startsWith("Nie udało się zalogować do KSeF")
        || text.startsWith("Nie udało się połączyć z KSeF"))
        return kLoginCause;
    if (text.startsWith("Dokument ") && text.contains("nie został wysłany"))
        return 196;
    if (text.startsWith("Błąd żądania autoryzacyjnego"))
        return 198;
    if (text.startsWith("Sesja nie została nawiązana"))
        return 194;
    if (text.startsWith("Token w Krajowym"))
        return 197;
    return -1;
}

TEST_P(KsefScripted, EveryAnswerOfKsefIsHandled)
{
    const ScriptCase c = GetParam();
    FakeKsefServer::Scripted answer;
    answer.status = c.status;
    answer.body = c.body;
    if (!c.retryAfter.empty())
        answer.headers.emplace("Retry-After", c.retryAfter);
    if (c.body.rfind("<html", 0) == 0)
        answer.contentType = "text/html";
    server->script(c.method, c.path, answer);
    QElapsedTimer timer;
    timer.start();
    auto api = client();
    const QString reference = api->SendInvoice(invoiceName);
    EXPECT_LT(timer.elapsed(), 8000);
    EXPECT_EQ(!reference.isEmpty(), c.sent) << log().toStdString();
    if (c.firstMessage == 196) {
        // The send request itself failed: KSeF may still have taken the file, so nothing is
        // told here; the caller tells it (message 196 with this text) once KSeF's list of the
        // session shows the file is not there.
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('\n').toStdString();
        EXPECT_TRUE(api->sendFailure().startsWith(invoiceName + QStringLiteral(" (")))
            << api->sendFailure().toStdString();
    } else if (c.firstMessage == 0) {
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('\n').toStdString();
    } else {
        ASSERT_FALSE(messages.texts().isEmpty());
        EXPECT_EQ(messageKind(messages.texts().first()), c.firstMessage)
            << messages.texts().first().toStdString();
    }
    if (c.inLog[0]) {
        EXPECT_TRUE(log().contains(c.inLog)) << log().toStdString();
    }
}

const std::string kException
    = R"({"exception":{"exceptionDetailList":[{"exceptionCode":21405,"exceptionDescription":"Błąd walidacji danych wejściowych.","details":["Nieprawidłowy NIP."]}],"serviceCode":"x"}})";

INSTANTIATE_TEST_SUITE_P(
    Answers, KsefScripted,
    ::testing::Values(
        ScriptCase{"Forbidden403OnStatus", "GET", "auth/.*", 403,
                   R"({"title":"Forbidden","status":403,"detail":"Brak uprawnień"})", "", false,
                   kLoginCause, "HTTP 403"},
        ScriptCase{"Gone410OnStatus", "GET", "auth/.*", 410,
                   R"({"title":"Gone","status":410,"detail":"Operacja wygasła"})", "", false,
                   kLoginCause, "HTTP 410"},
        ScriptCase{"TooMany429ThenSent", "POST", "sessions/online/.*/invoices", 429,
                   R"({"status":{"code":429,"description":"Too Many Requests"}})", "1", true, 0,
                   ""},
        ScriptCase{"TooMany429BeyondTheLimit", "POST", "sessions/online/.*/invoices", 429,
                   R"({"status":{"code":429,"description":"Too Many Requests"}})", "3600", false,
                   196, "HTTP 429"},
        ScriptCase{"Unauthorized401RefreshesOnce", "POST", "sessions/online/.*/invoices", 401,
                   R"({"title":"Unauthorized","status":401})", "", true, 0, ""},
        ScriptCase{"Exception400OnSend", "POST", "sessions/online/.*/invoices", 400, kException, "",
                   false, 196, "Nieprawidłowy NIP."},
        ScriptCase{"ProxyHtmlOnSend", "POST", "sessions/online/.*/invoices", 200,
                   "<html><body>Proxy</body></html>", "", false, 196, "no valid referenceNumber"},
        ScriptCase{"NoReferenceOnSend", "POST", "sessions/online/.*/invoices", 202,
                   R"({"status":"ok"})", "", false, 196, "no valid referenceNumber"},
        ScriptCase{"TruncatedChallenge", "POST", "auth/challenge", 200,
                   R"({"challenge":"20250514-CR-226FB7B000-3ACF9BE4C0-10","timest)", "", false,
                   kLoginCause, "lacks challenge"},
        ScriptCase{"ChallengeException", "POST", "auth/challenge", 400, kException, "", false, 198,
                   "Nieprawidłowy NIP."},
        ScriptCase{"TenMegabyteChallenge", "POST", "auth/challenge", 200,
                   std::string(10 * 1024 * 1024, 'x'), "", false, 202, "larger than"},
        ScriptCase{"SessionWithoutReference", "POST", "sessions/online", 201,
                   R"({"validUntil":"2099-01-01T00:00:00Z"})", "", false, 194,
                   "no valid referenceNumber"},
        ScriptCase{
            "ExpiredSessionReply", "POST", "sessions/online", 201,
            R"({"referenceNumber":"20250625-SO-2C3E6C8000-B675CF5D68-07","validUntil":"2020-01-01T00:00:00Z"})",
            "", false, 194, "no valid referenceNumber"}),
    [](const auto &param) { return std::string(param.param.name); });

// 401 on the send: the access token is refreshed once and the same request repeated.
TEST_F(KsefClient, ARefusedAccessTokenIsRefreshedOnceAndTheSendRepeated)
{
    FakeKsefServer::Scripted refused;
    refused.status = 401;
    refused.body = R"({"title":"Unauthorized","status":401})";
    server->script("POST", "sessions/online/.*/invoices", refused);
    ASSERT_FALSE(client()->SendInvoice(invoiceName).isEmpty());
    EXPECT_EQ(server->count("POST", "auth/token/refresh"), 1);
    EXPECT_EQ(server->count("POST", "sessions/online/.*/invoices"), 2);
}

struct TokenCase
{
    const char *name;
    QString token;
    int message;
};

class KsefBadToken : public KsefFixture, public ::testing::WithParamInterface<TokenCase>
{};

// A token that cannot be this seller's is refused before anything is sent.
TEST_P(KsefBadToken, IsRefusedBeforeAnyRequest)
{
    const TokenCase c = GetParam();
    EXPECT_TRUE(client(c.token)->SendInvoice(invoiceName).isEmpty());
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_EQ(messageKind(messages.texts().first()), c.message);
    EXPECT_TRUE(server->requests().empty());
}

const QString kHex64
    = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");

INSTANTIATE_TEST_SUITE_P(
    Tokens, KsefBadToken,
    ::testing::Values(
        TokenCase{"Empty", QStringLiteral(""), 197},
        TokenCase{"LowerCaseEc",
                  QStringLiteral("20251010-ec-2A1B3C4D5E-6F7A8B9C0D-1E|nip-5265877635|") + kHex64,
                  197},
        TokenCase{"SixtyThreeHexDigits",
                  QStringLiteral("20251010-EC-2A1B3C4D5E-6F7A8B9C0D-1E|nip-5265877635|")
                      + kHex64.left(63),
                  197},
        TokenCase{
            "InternalIdToken",
            QStringLiteral("20251010-EC-2A1B3C4D5E-6F7A8B9C0D-1E|internalId-5265877635-12345|")
                + kHex64,
            197},
        TokenCase{"AnotherNip",
                  QStringLiteral("20251010-EC-2A1B3C4D5E-6F7A8B9C0D-1E|nip-9999999999|") + kHex64,
                  194}),
    [](const auto &param) { return std::string(param.param.name); });

struct StatusCase
{
    const char *name;
    int code;
    bool numbered;
};

class KsefInvoiceStatus : public KsefFixture, public ::testing::WithParamInterface<StatusCase>
{};

TEST_P(KsefInvoiceStatus, EveryInvoiceStateIsRead)
{
    const StatusCase c = GetParam();
    server->setInvoiceStatus(c.code);
    auto api = client();
    const QString reference = api->SendInvoice(invoiceName);
    ASSERT_FALSE(reference.isEmpty());
    const InvoiceStatusInfo info
        = api->GetInvoiceStatusFromSession(api->getSessionReferenceNumber(), reference);
    EXPECT_EQ(info.statusCode, c.code);
    EXPECT_FALSE(info.statusDescription.isEmpty());
    EXPECT_EQ(!info.ksefNumber.isEmpty(), c.numbered);
    if (c.code == 440) {
        EXPECT_EQ(info.originalKsefNumber, "5265877635-20250826-0100001AF629-AF");
        EXPECT_EQ(info.originalSessionReferenceNumber, api->getSessionReferenceNumber());
        EXPECT_EQ(info.statusDetails.size(), 1);
    }
    if (c.code >= 400) {
        EXPECT_TRUE(log().contains(QByteArray::number(c.code))) << log().toStdString();
    }
    EXPECT_TRUE(messages.texts().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Codes, KsefInvoiceStatus,
    ::testing::Values(StatusCase{"Accepted100", 100, false},
                      StatusCase{"Processing150", 150, false}, StatusCase{"Success200", 200, true},
                      StatusCase{"SessionError405", 405, false},
                      StatusCase{"Permission410", 410, false},
                      StatusCase{"Attachment415", 415, false}, StatusCase{"Schema430", 430, false},
                      StatusCase{"Decryption435", 435, false},
                      StatusCase{"Duplicate440", 440, false}, StatusCase{"Semantic450", 450, false},
                      StatusCase{"Unknown500", 500, false}, StatusCase{"Cancelled550", 550, false}),
    [](const auto &param) { return std::string(param.param.name); });

struct StatusReplyCase
{
    const char *name;
    std::string body;
    int code;
    QString ksefNumber;
    QString hash;
};

class KsefStatusReply : public KsefFixture, public ::testing::WithParamInterface<StatusReplyCase>
{};

// Values stored with the document are taken only in KSeF's own form.
TEST_P(KsefStatusReply, OnlyWellFormedValuesAreTaken)
{
    const StatusReplyCase c = GetParam();
    auto api = client();
    const QString reference = api->SendInvoice(invoiceName);
    ASSERT_FALSE(reference.isEmpty());
    FakeKsefServer::Scripted answer;
    answer.body = c.body;
    server->script("GET", "sessions/.*/invoices/.*", answer);
    const InvoiceStatusInfo info
        = api->GetInvoiceStatusFromSession(api->getSessionReferenceNumber(), reference);
    EXPECT_EQ(info.statusCode, c.code);
    EXPECT_EQ(info.ksefNumber, c.ksefNumber);
    EXPECT_EQ(info.invoiceHash, c.hash);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, KsefStatusReply,
    ::testing::Values(
        StatusReplyCase{
            "Good",
            R"({"ksefNumber":"5265877635-20250826-0100001AF629-AF","invoiceHash":"X+wQflQVyRs1fImlI+xDPnWk1V37hys4O1lkx9iJbSA=","status":{"code":200,"description":"Sukces"}})",
            200, "5265877635-20250826-0100001AF629-AF",
            "X+wQflQVyRs1fImlI+xDPnWk1V37hys4O1lkx9iJbSA="},
        StatusReplyCase{"KsefNumberNull",
                        R"({"ksefNumber":null,"status":{"code":150,"description":"x"}})", 150, "",
                        ""},
        StatusReplyCase{"CodeAsString", R"({"status":{"code":"200","description":"x"}})", 0, "",
                        ""},
        StatusReplyCase{
            "WrongCrc",
            R"({"ksefNumber":"5265877635-20250826-0100001AF629-AE","status":{"code":200}})", 200,
            "", ""},
        StatusReplyCase{
            "ShortHash",
            R"({"invoiceHash":"X+wQflQVyRs1fImlI+xDPnWk1V37hys4O1lkx9iJbSA","status":{"code":200}})",
            200, "", ""},
        StatusReplyCase{"ProxyHtml", "<html>proxy</html>", 0, "", ""},
        StatusReplyCase{"Truncated",
                        R"({"ksefNumber":"5265877635-20250826-0100001AF629-AF","status":{"co)", 0,
                        "", ""}),
    [](const auto &param) { return std::string(param.param.name); });

TEST_F(KsefClient, AStalledServerTimesOutInsteadOfHanging)
{
    FakeKsefServer::Scripted stall;
    stall.stallMs = 20000;
    server->script("POST", "auth/challenge", stall);
    KsefEndpoint e = endpoint();
    e.totalTimeoutMs = 700;
    KsefApiClient api(configuration.get(), nip, token, e);
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(api.SendInvoice(invoiceName).isEmpty());
    // Ended by the time-out, not by the server's answer 20 s later.
    EXPECT_LT(timer.elapsed(), 20000);
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_EQ(messageKind(messages.texts().first()), 202);
}

class KsefWrongHost : public KsefFixture
{
protected:
    std::unique_ptr<FakeKsefServer> makeServer() override
    {
        return std::make_unique<FakeKsefServer>(folder.path(),
                                                QStringList{QStringLiteral("ksef.example.org")});
    }
};

// A certificate of another host is never accepted, even from an authority the client trusts;
// nor, without the test's authority, the loopback one (as a self-signed one would not be).
// The user is told the certificate was refused and why, in the transport's words, never
// that the internet connection failed.
TEST_F(KsefWrongHost, IsRefusedAndToldWithItsCause)
{
    struct Case
    {
        const char *name;
        bool trusted;
    };
    for (const Case c : {Case{"AnotherHostsName", true}, Case{"AnUntrustedAuthority", false}}) {
        SCOPED_TRACE(c.name);
        messages.clear();
        KsefEndpoint e = endpoint();
        if (!c.trusted)
            e.caFile.clear();
        KsefApiClient api(configuration.get(), nip, token, e);
        EXPECT_TRUE(api.SendInvoice(invoiceName).isEmpty());
        EXPECT_TRUE(server->requests().empty());
        ASSERT_EQ(messages.texts().size(), 1);
        const QString told = messages.texts().first();
        EXPECT_TRUE(told.startsWith(QStringLiteral(
            "Nie udało się połączyć z KSeF: nie udało się zestawić bezpiecznego połączenia "
            "(certyfikat serwera nie został przyjęty): ")))
            << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("certificate"), Qt::CaseInsensitive)
                    || told.contains(QStringLiteral("SSL")))
            << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("połączenie internetowe"))) << told.toStdString();
        EXPECT_TRUE(log().contains("certificate") || log().contains("SSL")) << log().toStdString();
    }
}

TEST_F(KsefClient, AnInvoiceOverTheLimitIsRefusedNamingIt)
{
    QFile big(dataFolder + "big.xml");
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(QByteArray(1000001, 'x'));
    big.close();
    EXPECT_TRUE(client()->SendInvoice("big.xml").isEmpty());
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts().first().contains("1000000"))
        << messages.texts().first().toStdString();
    EXPECT_TRUE(server->requests().empty());
}

// The token, the access, refresh and authentication tokens appear nowhere: not in the log,
// not on a command line of the helper, not in a message.
TEST_F(KsefClient, NoSecretInTheLogOnACommandLineOrInAMessage)
{
    const QString arguments = folder.filePath("arguments.txt");
    const QString wrapper = folder.filePath("ksef_client_cli");
    {
        QFile f(wrapper);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + arguments.toUtf8()
                + "'; done\nexec '" + helperProgram().toUtf8() + "' \"$@\"\n");
    }
    QFile::setPermissions(wrapper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    KsefEndpoint e = endpoint();
    e.clientExePath = wrapper;
    server->setAccessLifetimeSeconds(120);
    ShiftedClock clock;
    {
        KsefApiClient api(configuration.get(), nip, token, e);
        const QString reference = api.SendInvoice(invoiceName);
        ASSERT_FALSE(reference.isEmpty()) << log().toStdString();
        api.GetInvoiceStatusFromSession(api.getSessionReferenceNumber(), reference);
    }
    // A refresh, then a refused send.
    clock.passSeconds(600);
    server->setClockOffsetSeconds(600);
    FakeKsefServer::Scripted refused;
    refused.status = 400;
    refused.body = kException;
    server->script("POST", "sessions/online/.*/invoices", refused);
    KsefApiClient(configuration.get(), nip, token, e).SendInvoice(invoiceName);

    QStringList secrets = server->issuedTokens();
    secrets << token << token.section('|', 2);
    ASSERT_GE(secrets.size(), 5);
    const QByteArray logText = log();
    const QByteArray commandLines = readAll(arguments);
    ASSERT_FALSE(commandLines.isEmpty());
    for (const QString &secret : secrets) {
        EXPECT_FALSE(logText.contains(secret.toUtf8())) << secret.toStdString();
        EXPECT_FALSE(commandLines.contains(secret.toUtf8())) << secret.toStdString();
        for (const QString &text : messages.texts())
            EXPECT_FALSE(text.contains(secret));
    }
}

// The fake is as strict as KSeF: only OAEP with SHA-256 opens the token.
TEST_F(KsefClient, TheFakeRefusesAnyOtherPaddingOfTheToken)
{
    for (const auto padding :
         {TestPki::Padding::Pkcs1v15, TestPki::Padding::OaepSha1, TestPki::Padding::OaepSha256}) {
        HttpRequest challenge;
        challenge.method = "POST";
        challenge.url = server->apiAddress() + "/auth/challenge";
        challenge.caFile = server->caFile();
        const HttpResponse c = HttpTransport::perform(challenge);
        ASSERT_EQ(c.statusCode, 200);
        const QJsonObject o = QJsonDocument::fromJson(c.body).object();
        const QByteArray plain
            = (token + '|' + QString::number(qint64(o.value("timestampMs").toDouble()))).toUtf8();
        QJsonObject body{{"challenge", o.value("challenge")},
                         {"contextIdentifier", QJsonObject{{"type", "Nip"}, {"value", nip}}},
                         {"encryptedToken",
                          QString::fromLatin1(TestPki::encryptWithCertificate(
                                                  server->tokenCertificateDer(), plain, padding)
                                                  .toBase64())}};
        HttpRequest send;
        send.method = "POST";
        send.url = server->apiAddress() + "/auth/ksef-token";
        send.caFile = server->caFile();
        send.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
        send.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
        const HttpResponse r = HttpTransport::perform(send);
        EXPECT_EQ(r.statusCode, padding == TestPki::Padding::OaepSha256 ? 202 : 400);
    }
}

struct ValidUntilCase
{
    const char *name;
    const char *validUntil;
    qint64 lifeMs; // KSeF's Date is 2026-12-14T05:00:00Z
    bool read;
};

class KsefTokenLife : public ::testing::TestWithParam<ValidUntilCase>
{};

// A token's life is KSeF's expiry less KSeF's Date, its zone read; the computer's clock,
// here an hour ahead, plays no part.
TEST_P(KsefTokenLife, IsKsefsExpiryLessKsefsDate)
{
    const ValidUntilCase c = GetParam();
    const QDateTime date(QDate(2026, 12, 14), QTime(5, 0, 0), Qt::UTC);
    bool read = false;
    const qint64 life
        = KsefClock::lifeMs(QString::fromLatin1(c.validUntil), date, date.addSecs(3600), &read);
    EXPECT_EQ(read, c.read);
    if (c.read) {
        EXPECT_EQ(life, c.lifeMs);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, KsefTokenLife,
    ::testing::Values(ValidUntilCase{"NineteenCharacters", "2026-12-14T05:00:11", 11000, true},
                      ValidUntilCase{"FractionAndUtc", "2026-12-14T05:00:30.0154302+00:00", 30015,
                                     true},
                      ValidUntilCase{"ZoneAheadOfUtc", "2026-12-14T06:00:05.1+01:00", 5100, true},
                      ValidUntilCase{"ZoneBehindUtc", "2026-12-14T04:01:00-01:00", 60000, true},
                      ValidUntilCase{"Zulu", "2026-12-14T05:01:00Z", 60000, true},
                      ValidUntilCase{"EighteenCharacters", "2026-12-14T05:01:", 0, false},
                      ValidUntilCase{"NotADate", "tomorrow", 0, false},
                      ValidUntilCase{"Empty", "", 0, false}),
    [](const auto &param) { return std::string(param.param.name); });

// A token (and a session) is used while more than ten seconds of its life are left, counted
// from its arrival by a clock that setting the computer's time does not move; one whose life
// is unknown (kept by an earlier version) is never used.
TEST(KsefTokenValidity, TenSecondsOfItsLifeMustBeLeftWhateverTheComputersClockSays)
{
    FakeClock clock(QDateTime(QDate(2026, 12, 14), QTime(6, 0)));
    const Token token{QStringLiteral("t"), QStringLiteral("2026-12-14T05:00:20Z"),
                      KsefClock::Deadline::after(20000)};
    const KsefSession session{QStringLiteral("r"), QStringLiteral("2026-12-14T05:00:20Z"),
                              KsefClock::Deadline::after(20000)};
    EXPECT_FALSE(
        (Token{QStringLiteral("t"), QStringLiteral("2099-01-01T00:00:00Z"), {}}.isValid()));
    for (const qint64 moved : {3600, -7200, 86400 * 365}) {
        clock.moveWallClock(moved);
        EXPECT_TRUE(token.isValid());
        EXPECT_TRUE(session.isValid());
    }
    clock.advanceSeconds(9);
    EXPECT_TRUE(token.isValid());
    clock.advanceSeconds(1);
    EXPECT_FALSE(token.isValid());
    EXPECT_FALSE(session.isValid());
}

} // namespace

// KSeF is reached over https:// only: the tokens travel in every request. Any other address
// of the settings is refused before anything is sent, with a message naming the setting; an
// empty one is the Ministry's address.
TEST_F(KsefClient, AnApiAddressThatIsNotHttpsIsRefusedNamingTheSetting)
{
    const QString plain
        = server->apiAddress().replace(QStringLiteral("https://"), QStringLiteral("http://"));
    struct Case
    {
        QString address;
        bool refused;
        QString used;
    } cases[] = {
        {plain, true, QString()},
        {QStringLiteral("ftp://127.0.0.1/v2"), true, QString()},
        {QStringLiteral("https://"), true, QString()},
        {QString(), false, QStringLiteral("https://api.ksef.mf.gov.pl/v2/")},
        {server->apiAddress(), false, server->apiAddress() + QLatin1Char('/')},
    };
    ReleasePtr<IIniFile> ini
        = createIniFile(folder.filePath(QStringLiteral("garvanto.ini")), getLogging());
    KsefSettings settings(ini.get(), dataFolder);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        messages.clear();
        settings.setApiAddress(0, c.address);
        KsefEndpoint e = KsefApiClient::endpointFor(configuration.get(), ini.get(), 0);
        EXPECT_EQ(e.addressProblem.isEmpty(), !c.refused);
        EXPECT_EQ(e.baseUrl, c.used);
        if (!c.refused)
            continue;
        EXPECT_TRUE(e.addressProblem.contains(QStringLiteral("ApiAddressPRD")));
        EXPECT_TRUE(e.addressProblem.contains(c.address));
        e.caFile = server->caFile();
        e.clientExePath = helperProgram();
        const int before = int(server->requests().size());
        KsefApiClient api(configuration.get(), nip, token, e);
        EXPECT_TRUE(api.SendInvoice(invoiceName).isEmpty());
        EXPECT_TRUE(api.GetInvoiceStatusFromSession(unknownSession(), unknownSession()).statusCode
                    == 0);
        EXPECT_EQ(int(server->requests().size()), before);
        ASSERT_EQ(messages.texts().size(), 1);
        EXPECT_EQ(messages.texts().first(), e.addressProblem);
        EXPECT_TRUE(log().contains("ApiAddressPRD"));
    }
    // A plain-http address set by hand reaches nothing either: the transport refuses it.
    KsefEndpoint direct = endpoint();
    direct.baseUrl = plain + QLatin1Char('/');
    const int before = int(server->requests().size());
    EXPECT_TRUE(
        KsefApiClient(configuration.get(), nip, token, direct).SendInvoice(invoiceName).isEmpty());
    EXPECT_EQ(int(server->requests().size()), before);
}

// The wait a 429 names: a count of seconds of any size, or an HTTP date in any of its three
// forms, counted by KSeF's clock (its Date) when the answer has one. Anything else names no
// wait (-1), which the client takes as a block of the stated default length.
TEST(KsefRetryAfter, IsReadAsSecondsOfAnySizeOrAnHttpDate)
{
    struct Case
    {
        const char *retryAfter;
        const char *date;
        qint64 seconds;
    };
    // The workstation's clock: 2026-03-15 10:00:00 UTC.
    const QDateTime now(QDate(2026, 3, 15), QTime(10, 0), Qt::UTC);
    const Case cases[] = {
        {"120", "", 120},
        {" 30 ", "", 30},
        {"0", "", 0},
        // Beyond 2^31 - 1 = 2147483647: read whole, neither wrapped nor taken as one second.
        {"3000000000", "", 3000000000LL},
        // Beyond 2^63 - 1: still "very long", the largest count.
        {"99999999999999999999", "", std::numeric_limits<qint64>::max()},
        // 10:05:00 - 10:00:00 = 5 min = 300 s, in each of the three forms.
        {"Sun, 15 Mar 2026 10:05:00 GMT", "", 300},
        {"Sunday, 15-Mar-26 10:05:00 GMT", "", 300},
        {"Sun Mar 15 10:05:00 2026", "", 300},
        // asctime pads a one-digit day with a blank; ten days past is no wait.
        {"Thu Mar  5 10:00:00 2026", "", 0},
        // KSeF's Date an hour behind the workstation: 09:05 - 09:00 = 300 s by KSeF's clock
        // (by the workstation's the date would already be past).
        {"Sun, 15 Mar 2026 09:05:00 GMT", "Sun, 15 Mar 2026 09:00:00 GMT", 300},
        // A Date that cannot be read: counted from the workstation's clock.
        {"Sun, 15 Mar 2026 10:05:00 GMT", "yesterday", 300},
        // 2026-03-15 to 2126-03-15: 100 years of 365 days and 24 leap days (2028 to 2124,
        // 25 years divisible by 4, less 2100) = 36524 days x 86400 s = 3155673600 s.
        {"Sun, 15 Mar 2126 10:00:00 GMT", "", 3155673600LL},
        // A two-digit year more than 50 years ahead is the last such year past: 1999.
        {"Monday, 15-Mar-99 10:00:00 GMT", "", 0},
        // Names no wait.
        {"", "", -1},
        {"soon", "", -1},
        {"-5", "", -1},
        {"1.5", "", -1},
        {"12abc", "", -1},
        {"Sun, 31 Feb 2026 10:00:00 GMT", "", -1},
        {"Sun, 15 Mar 2026 25:00:00 GMT", "", -1},
        {"Sun, 15 Mar 2026 10:05:00 CET", "", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.retryAfter) + " / " + c.date);
        EXPECT_EQ(KsefBlock::retryAfterSeconds(c.retryAfter, c.date, now), c.seconds);
    }
}

// A kept block is believed as far as the wait KSeF gave, counted from when it came, and
// never beyond the ceiling of 24 h; a block received "later" than now (the clock was ahead
// then) counts from now. An end not believed is written back: read a minute later it has not
// moved on with the clock. Files of the earlier form (the end alone) are still read.
TEST_F(KsefClient, AKeptBlockIsBelievedOnlyAsFarAsItsWaitAndTheCeiling)
{
    struct Case
    {
        const char *name;
        QDateTime until;
        QDateTime received; // invalid: the earlier form, the end alone
        qint64 seconds;
        QDateTime believed; // invalid: no block
    };
    const QDateTime now(QDate(2026, 3, 15), QTime(10, 0));
    const QDateTime in2100(QDate(2100, 1, 1), QTime(0, 0));
    const QDateTime aYearAhead(QDate(2027, 3, 15), QTime(10, 0));
    // 10:00 + 24 h.
    const QDateTime ceiling(QDate(2026, 3, 16), QTime(10, 0));
    const QTime twoPast(10, 2);
    const Case cases[] = {
        {"KeptWithItsLength", QDateTime(now.date(), twoPast), now, 120,
         QDateTime(now.date(), twoPast)},
        {"EndFarBeyondItsLength", in2100, now, 120, QDateTime(now.date(), twoPast)},
        // Received at 10:00 of a clock a year ahead, which is right again: 120 s from now.
        {"ReceivedWhileTheClockWasAYearAhead", aYearAhead.addSecs(120), aYearAhead, 120,
         QDateTime(now.date(), twoPast)},
        {"WaitBeyondTheCeiling", now.addSecs(3000000000LL), now, 3000000000LL, ceiling},
        {"EarlierFormWithinTheCeiling", QDateTime(now.date(), QTime(10, 30)), QDateTime(), 0,
         QDateTime(now.date(), QTime(10, 30))},
        {"EarlierFormEndingIn2100", in2100, QDateTime(), 0, ceiling},
        {"Over", QDateTime(now.date(), QTime(9, 2)), QDateTime(now.date(), QTime(9, 0)), 120,
         QDateTime()},
    };
    ASSERT_EQ(endpoint().workingFolder, working());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock(now);
        const QString file = KsefBlock::path(working(), QStringLiteral("test"), nip);
        QJsonObject content;
        content.insert(QStringLiteral("until"), c.until.toUTC().toString(Qt::ISODateWithMs));
        if (c.received.isValid()) {
            content.insert(QStringLiteral("received"),
                           c.received.toUTC().toString(Qt::ISODateWithMs));
            content.insert(QStringLiteral("seconds"), double(c.seconds));
        }
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(QJsonDocument(content).toJson());
        out.close();

        EXPECT_EQ(KsefBlock::until(working(), QStringLiteral("test"), nip), c.believed);
        clock.advanceSeconds(60);
        EXPECT_EQ(KsefBlock::until(working(), QStringLiteral("test"), nip), c.believed);
        // The client of a later action holds to it alike.
        EXPECT_EQ(client()->blockedUntil(), c.believed);
    }
}

namespace {

// What the run that is killed is handed by the test that starts it.
const char kKilledApi[] = "GARVANTO_TEST_KSEF_API";
const char kKilledCa[] = "GARVANTO_TEST_KSEF_CA";
const char kKilledToken[] = "GARVANTO_TEST_KSEF_TOKEN";
const char kKilledWaiting[] = "GARVANTO_TEST_KSEF_WAITING";

// The configuration of a run started by a test. Its data folder is the starting test's (PUBLIC
// is inherited).
ReleasePtr<IConfiguration> startedRunConfiguration()
{
    return createConfiguration(1, QStringLiteral("2026.08"),
                               qEnvironmentVariable("PUBLIC") + QStringLiteral("/bin/garvanto"));
}

// The endpoint of a run started by a test: the fake server the starting test handed it.
KsefEndpoint startedRunEndpoint(IConfiguration *configuration)
{
    KsefEndpoint e = KsefApiClient::endpointFor(configuration, nullptr, 2);
    e.baseUrl = qEnvironmentVariable(kKilledApi) + QLatin1Char('/');
    e.caFile = qEnvironmentVariable(kKilledCa);
    e.clientExePath = QStringLiteral(GARVANTO_PROGRAM_DIR "/ksef_client_cli");
    e.authPollIntervalMs = 20;
    return e;
}

// Starts this test executable again as the one disabled test `test`, handed the fake server's
// address and CA, the token and `variables`; its output goes to this one's.
void startRun(QProcess &run, const FakeKsefServer &server, const QString &token,
              const QHash<QString, QString> &variables, const QString &test)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kKilledApi), server.apiAddress());
    environment.insert(QLatin1String(kKilledCa), server.caFile());
    environment.insert(QLatin1String(kKilledToken), token);
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        environment.insert(it.key(), it.value());
    // The one test it runs is never another shard's.
    environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_also_run_disabled_tests"),
               QStringLiteral("--gtest_filter=") + test});
}

} // namespace

// The program's run that dies: it logs in, opens its session and sends the invoice; KSeF
// answers 429 and the run waits it out, leaving a mark once the wait has begun. The test that
// starts it kills it there. Its data folder is the starting test's (PUBLIC is inherited).
TEST(KsefKilledRun, DISABLED_SendsAndWaits)
{
    const QString api = qEnvironmentVariable(kKilledApi);
    if (api.isEmpty())
        GTEST_SKIP() << "started by KsefKilledDuringAWait only";
    auto configuration = startedRunConfiguration();
    KsefEndpoint e = startedRunEndpoint(configuration.get());
    auto armed = std::make_shared<std::atomic<bool>>(false);
    const QString waiting = qEnvironmentVariable(kKilledWaiting);
    e.cancelled = [armed, waiting] {
        if (armed->load() && !QFileInfo::exists(waiting)) {
            QFile mark(waiting);
            mark.open(QIODevice::WriteOnly);
        }
        return false;
    };
    KsefApiClient client(configuration.get(), QStringLiteral("5265877635"),
                         qEnvironmentVariable(kKilledToken), e);
    ASSERT_FALSE(client.openSession().isEmpty());
    // Only the wait of the 429 leaves the mark, not a wait of the login.
    armed->store(true);
    client.SendInvoice(QStringLiteral("e-Faktura_KSeF_1_2026.xml"));
    ADD_FAILURE() << "the run was to be killed during its wait";
}

// The program is killed while it waits out a short 429 (Retry-After 8 s): the next start
// sends nothing before the wait's end, not even the close of the session the dead run left
// open; once it is over, that session is closed.
TEST_F(KsefClient, AProgramKilledDuringAShortWaitStartsAgainOnlyAfterIt)
{
    FakeKsefServer::Scripted busy;
    busy.status = 429;
    busy.body = R"({"status":{"code":429,"description":"Too Many Requests"}})";
    busy.headers.emplace("Retry-After", "8");
    server->script("POST", "sessions/online/.*/invoices", busy);
    const QString waiting = folder.filePath(QStringLiteral("waiting"));
    QProcess run;
    startRun(run, *server, token, {{QLatin1String(kKilledWaiting), waiting}},
             QStringLiteral("KsefKilledRun.DISABLED_SendsAndWaits"));
    ASSERT_TRUE(run.waitForStarted(10000));
    QDeadlineTimer deadline(60000);
    while (!QFileInfo::exists(waiting) && run.state() == QProcess::Running
           && !deadline.hasExpired())
        QThread::msleep(5);
    ASSERT_TRUE(QFileInfo::exists(waiting)) << log().toStdString();
    run.kill();
    ASSERT_TRUE(run.waitForFinished(10000));
    ASSERT_EQ(server->count("POST", "sessions/online/.*/invoices"), 1);
    ASSERT_EQ(server->openedSessions().size(), 1);

    // The next start: its first request would close the dead run's session.
    const size_t before = server->requests().size();
    auto next = client();
    EXPECT_TRUE(next->blockedUntil().isValid());
    next->closeSession();
    EXPECT_EQ(server->requests().size(), before);
    EXPECT_EQ(server->requestsInsideRetryAfter(), 0);

    QDeadlineTimer over(30000);
    while (client()->blockedUntil().isValid() && !over.hasExpired())
        QThread::msleep(20);
    ASSERT_FALSE(client()->blockedUntil().isValid());
    client()->closeSession();
    EXPECT_EQ(server->closedSessions(), server->openedSessions());
    EXPECT_EQ(server->requestsInsideRetryAfter(), 0);
}

// KSeF answers the login's challenge with 429 and Retry-After 100. Whatever then
// stands in the block's file (garbage, blanks, a folder, a named pipe) or however the
// computer's clock is put, the block ends 100 s after the answer came: nothing goes to KSeF
// before; a damaged file is told as damaged, and a good one (holding the end) is written in the
// place of any file that no longer holds the block; the end follows
// a clock that was moved. A named pipe is read without waiting for a writer.
TEST_F(KsefClient, ABlockMetHereHoldsWhateverBecomesOfItsFileOrTheClock)
{
    // KSeF's certificates are dated by the real clock.
    const QDateTime start
        = QDateTime::currentDateTime().addMSecs(-QDateTime::currentDateTime().time().msec());
    FakeClock clock(start);
    FakeKsefServer::Scripted limit;
    limit.status = 429;
    limit.body = R"({"status":{"code":429,"description":"Too Many Requests"}})";
    limit.headers.emplace("Retry-After", "100");
    server->script("POST", "auth/challenge", limit);
    auto api = client();
    EXPECT_TRUE(api->getAccessToken().isEmpty());
    const QDateTime end = start.addSecs(100);
    ASSERT_EQ(api->blockedUntil(), end);
    const size_t asked = server->requests().size();
    const QString file = KsefBlock::path(working(), QStringLiteral("test"), nip);
    const QByteArray name = QFile::encodeName(file);
    const auto writeFile = [&file](const QByteArray &bytes) {
        QFile out(file);
        return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
    };
    struct Case
    {
        const char *name;
        std::function<bool()> damage;
        QString reason;
    };
    // A damage found is told for the rest of the block, so the cases without one come first.
    const Case cases[] = {
        {"Removed", [] { return true; }, QString()},
        {"AnEarlierEnd",
         [&] {
             return writeFile(
                 QJsonDocument(QJsonObject{{QStringLiteral("until"),
                                            start.addSecs(-3600).toUTC().toString(Qt::ISODate)}})
                     .toJson());
         },
         QString()},
        {"Garbage", [&] { return writeFile(R"({"until":"jutro")"); },
         QStringLiteral("plik nie zawiera poprawnego zapisu blokady")},
        {"Blanks", [&] { return writeFile(QByteArray(5000, ' ')); },
         QStringLiteral("plik nie zawiera żadnego zapisu")},
        {"Folder", [&] { return QDir().mkpath(file); },
         QStringLiteral("w miejscu pliku jest folder")},
        {"NamedPipe", [&] { return ::mkfifo(name.constData(), 0600) == 0; },
         QStringLiteral("w miejscu pliku jest plik specjalny (np. potok)")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file);
        ASSERT_TRUE(c.damage());
        const KsefBlock::Block block = KsefBlock::current(working(), QStringLiteral("test"), nip);
        EXPECT_EQ(block.until, end);
        EXPECT_EQ(block.damaged, c.reason);
        EXPECT_TRUE(client()->getAccessToken().isEmpty());
        EXPECT_EQ(server->requests().size(), asked);
        if (!c.reason.isEmpty()) {
            EXPECT_TRUE(KsefBlock::message(block, nip)
                            .contains(QStringLiteral("Plik blokady ") + file
                                      + QStringLiteral(" był uszkodzony (") + c.reason
                                      + QLatin1Char(')')));
            EXPECT_TRUE(log().contains((file + QStringLiteral(" is damaged")).toUtf8()));
        } else {
            // Removed, or an end already past: the block is told as kept in its file, and is.
            EXPECT_TRUE(KsefBlock::message(block, nip)
                            .contains(QStringLiteral("Blokada jest zapisana w pliku ") + file));
        }
        // A good file in its place, holding the end this run keeps.
        EXPECT_TRUE(QFileInfo(file).isFile());
        EXPECT_EQ(mode(file), 0600);
        QFile in(file);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        EXPECT_EQ(QDateTime::fromString(QJsonDocument::fromJson(in.readAll())
                                            .object()
                                            .value(QStringLiteral("until"))
                                            .toString(),
                                        Qt::ISODateWithMs),
                  end);
    }

    // Put forward, or back, the clock moves the end with it: the block stays 100 s long.
    clock.advanceSeconds(30);
    clock.moveWallClock(3600);
    EXPECT_EQ(api->blockedUntil(), end.addSecs(3600));
    clock.moveWallClock(-7200);
    EXPECT_EQ(api->blockedUntil(), end.addSecs(-3600));
    clock.moveWallClock(3600);
    clock.advanceSeconds(69);
    EXPECT_EQ(api->blockedUntil(), end);
    EXPECT_TRUE(client()->getAccessToken().isEmpty());
    EXPECT_EQ(server->requests().size(), asked);
    clock.advanceSeconds(1);
    EXPECT_FALSE(api->blockedUntil().isValid());
    EXPECT_FALSE(client()->getAccessToken().isEmpty());
    EXPECT_GT(server->requests().size(), asked);
}

namespace {

bool sent(const QString &reference)
{
    return KsefCrypto::isReferenceNumber(reference);
}

struct ClockOffCase
{
    const char *name;
    qint64 aheadSeconds; // the computer's clock less KSeF's
};

class KsefClockOff : public KsefFixture, public ::testing::WithParamInterface<ClockOffCase>
{};

} // namespace

// The computer's clock ahead of KSeF's or behind it (a wrong clock, time zone or summer time),
// KSeF's access tokens living 15 minutes: every action sends, one login serves them all, also
// after a restart (new clients over the same files), and the token is refreshed once its life
// is over, not as the computer's clock reads KSeF's times. Nothing is told.
TEST_P(KsefClockOff, OneLoginServesEveryActionAndNothingIsTold)
{
    const ClockOffCase c = GetParam();
    ShiftedClock clock;
    clock.moveWallClock(c.aheadSeconds);
    server->setAccessLifetimeSeconds(900);
    {
        auto api = client();
        ASSERT_TRUE(sent(api->SendInvoice(invoiceName))) << log().toStdString();
        ASSERT_TRUE(sent(api->SendInvoice(invoiceName))) << log().toStdString();
    }
    // Started again: the tokens and the session of its files serve.
    ASSERT_TRUE(sent(client()->SendInvoice(invoiceName))) << log().toStdString();
    // Fourteen minutes on, for the computer and for KSeF: a minute of the token is left.
    clock.passSeconds(840);
    server->setClockOffsetSeconds(840);
    ASSERT_TRUE(sent(client()->SendInvoice(invoiceName))) << log().toStdString();
    EXPECT_EQ(server->count("POST", "auth/token/refresh"), 0);
    // Past its life: refreshed once, no new login.
    clock.passSeconds(120);
    server->setClockOffsetSeconds(960);
    ASSERT_TRUE(sent(client()->SendInvoice(invoiceName))) << log().toStdString();
    // The computer's clock put right meanwhile changes nothing.
    clock.moveWallClock(-c.aheadSeconds);
    ASSERT_TRUE(sent(client()->SendInvoice(invoiceName))) << log().toStdString();

    EXPECT_EQ(server->count("POST", "auth/token/refresh"), 1);
    EXPECT_EQ(server->count("POST", "auth/challenge"), 1);
    EXPECT_EQ(server->count("POST", "sessions/online"), 1);
    EXPECT_EQ(server->invoices().size(), 6);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Clocks, KsefClockOff,
                         ::testing::Values(ClockOffCase{"TwentyMinutesAhead", 1200},
                                           ClockOffCase{"AnHourAhead", 3600},
                                           ClockOffCase{"ADayAhead", 86400},
                                           ClockOffCase{"TwentyMinutesBehind", -1200},
                                           ClockOffCase{"AnHourBehind", -3600}),
                         [](const auto &param) { return std::string(param.param.name); });

// KSeF ends the authentication as failed (every request answered): the user is told KSeF's
// word, and, where the computer's clock differs from KSeF's by a minute or more, by how much;
// never that the internet connection failed.
TEST_F(KsefClient, AFailedLoginNamesTheClocksDifferenceWhenThereIsOne)
{
    struct Case
    {
        qint64 ahead;
        QString clockText; // empty: no word of the clock
    };
    const QString advice
        = QStringLiteral(" Ustaw na komputerze prawidłową datę, godzinę i strefę czasową.");
    const Case cases[] = {
        {3600, QStringLiteral("Zegar tego komputera różni się od zegara KSeF o 60 min.") + advice},
        {-1200, QStringLiteral("Zegar tego komputera różni się od zegara KSeF o 20 min.") + advice},
        {0, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ahead);
        ShiftedClock clock;
        clock.moveWallClock(c.ahead);
        messages.clear();
        server->queueAuthStatus(450);
        EXPECT_TRUE(client()->SendInvoice(invoiceName).isEmpty());
        ASSERT_EQ(messages.texts().size(), 1);
        const QString told = messages.texts().first();
        EXPECT_TRUE(told.startsWith(QStringLiteral("Nie udało się zalogować do KSeF: "
                                                   "uwierzytelnianie zakończyło się "
                                                   "niepowodzeniem (HTTP 200: 450")))
            << told.toStdString();
        EXPECT_EQ(told.contains(QStringLiteral("Zegar")), !c.clockText.isEmpty())
            << told.toStdString();
        if (!c.clockText.isEmpty()) {
            EXPECT_TRUE(told.endsWith(QLatin1Char(' ') + c.clockText)) << told.toStdString();
        }
        EXPECT_FALSE(told.contains(QStringLiteral("internetowe"))) << told.toStdString();
    }
}

// KSeF's answers carry no Date (a proxy dropped it), the computer's clock is 20 minutes ahead
// and every request is answered with success: KSeF's access token lives 15 minutes, so by this
// computer's clock it came already past its validity. The user is told that, with both moments
// and the clock to check, never that the internet connection failed; nothing is sent. The next
// action (the refresh token's way) tells the same, in the interface's language.
TEST_F(KsefClient, ATokenPastItsValidityOnArrivalIsToldAsTheClocksFault)
{
    struct Case
    {
        int language;
        QString head;
        QString tail;
    };
    const Case cases[] = {
        {languagePolish,
         QStringLiteral("Nie udało się zalogować do KSeF: token, który wydał KSeF, według zegara "
                        "tego komputera stracił już ważność (KSeF podał ważność do "),
         QStringLiteral("). Sprawdź datę, godzinę i strefę czasową ustawione na komputerze.")},
        {languageUkrainian,
         QStringLiteral("Не вдалося увійти до KSeF: токен, виданий KSeF, за годинником цього "
                        "комп'ютера вже втратив чинність (KSeF вказав чинність до "),
         QStringLiteral("). Перевірте дату, час і часовий пояс, установлені на комп'ютері.")},
    };
    ShiftedClock clock;
    clock.moveWallClock(1200);
    server->setSendsDate(false);
    server->setAccessLifetimeSeconds(900);
    static const QRegularExpression moments(
        QStringLiteral("(\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2})\\D+"
                       "(\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2})"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        messages.clear();
        setLanguage(c.language);
        const QString reference = client()->SendInvoice(invoiceName);
        setLanguage(languagePolish);
        EXPECT_TRUE(reference.isEmpty());
        ASSERT_EQ(messages.texts().size(), 1) << messages.texts().join('\n').toStdString();
        const QString told = messages.texts().first();
        EXPECT_TRUE(told.startsWith(c.head)) << told.toStdString();
        EXPECT_TRUE(told.endsWith(c.tail)) << told.toStdString();
        // The token's end and the computer's clock when it came, as this computer shows
        // times: the clock five minutes past the end.
        const QRegularExpressionMatch m = moments.match(told);
        ASSERT_TRUE(m.hasMatch()) << told.toStdString();
        const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
        const qint64 past = QDateTime::fromString(m.captured(1), format)
                                .secsTo(QDateTime::fromString(m.captured(2), format));
        EXPECT_NEAR(double(past), 300.0, 5.0) << told.toStdString();
    }
    EXPECT_GE(server->count("POST", "auth/token/refresh"), 1);
    EXPECT_EQ(server->count("POST", "sessions/online"), 0);
    EXPECT_TRUE(server->invoices().isEmpty());
}

namespace {

// What the run started again is handed by the test that starts it: its clocks, and where it
// writes what it saw.
const char kRestartClock[] = "GARVANTO_TEST_KSEF_CLOCK";
const char kRestartResult[] = "GARVANTO_TEST_KSEF_RESULT";

} // namespace

// The program started again on the files of an earlier run, its clocks as the starting test
// sets them (the computer's clock, and which start of the computer with its boot-time clock):
// it tells whether KSeF's block holds, closes the session an earlier run left open and sends
// the invoice, and writes down what it saw.
TEST(KsefRestartedRun, DISABLED_ClosesTheOldSessionAndSends)
{
    const QString api = qEnvironmentVariable(kKilledApi);
    if (api.isEmpty())
        GTEST_SKIP() << "started by KsefBlockAfterARestart only";
    const QStringList clocks = qEnvironmentVariable(kRestartClock).split(QLatin1Char('|'));
    ASSERT_EQ(clocks.size(), 3);
    const QDateTime wall = QDateTime::fromString(clocks[0], Qt::ISODateWithMs).toLocalTime();
    const BootClock boot{clocks[1], clocks[2].toLongLong()};
    setClockSource([wall] { return wall; });
    setMonotonicSource([boot] { return boot.milliseconds; });
    setBootClockSource([boot] { return boot; });
    MessageRecorder messages;
    auto configuration = startedRunConfiguration();
    KsefEndpoint e = startedRunEndpoint(configuration.get());
    KsefApiClient client(configuration.get(), QStringLiteral("5265877635"),
                         qEnvironmentVariable(kKilledToken), e);
    const bool blocked = client.blockedUntil().isValid();
    client.closeSession();
    const QString reference = client.SendInvoice(QStringLiteral("e-Faktura_KSeF_1_2026.xml"));
    QFile out(qEnvironmentVariable(kRestartResult));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write((QStringList{blocked ? QStringLiteral("blocked") : QStringLiteral("free"), reference}
               + messages.texts())
                  .join(QLatin1Char('\n'))
                  .toUtf8());
    setClockSource({});
    setMonotonicSource({});
    setBootClockSource({});
}

namespace {

struct RestartCase
{
    const char *name;
    qint64 aheadAt429;     // the computer's clock less the true time when the 429 came
    bool sameStart;        // the computer was not started again meanwhile
    qint64 secondsLater;   // the restart, after the 429 (Retry-After 100)
    qint64 aheadAtRestart; // the computer's clock less the true time then
    enum File { Kept, Removed, EarlierEnd } file = Kept; // done to the block's file meanwhile
    bool blocked = true;
};

class KsefBlockAfterARestart : public KsefFixture, public ::testing::WithParamInterface<RestartCase>
{
protected:
    // Starts the program again with its clocks and waits for it: blocked or not, the reference
    // of the invoice it sent (empty: none), then the messages it showed.
    QStringList restart(const QDateTime &wall, const QString &bootId, qint64 bootMs)
    {
        const QString result = folder.filePath(QStringLiteral("restarted.txt"));
        QFile::remove(result);
        QProcess run;
        startRun(run, *server, token,
                 {{QLatin1String(kRestartClock), wall.toUTC().toString(Qt::ISODateWithMs)
                                                     + QLatin1Char('|') + bootId + QLatin1Char('|')
                                                     + QString::number(bootMs)},
                  {QLatin1String(kRestartResult), result}},
                 QStringLiteral("KsefRestartedRun.DISABLED_ClosesTheOldSessionAndSends"));
        EXPECT_TRUE(run.waitForStarted(10000));
        EXPECT_TRUE(run.waitForFinished(120000));
        EXPECT_EQ(run.exitCode(), 0);
        return QString::fromUtf8(readAll(result)).split(QLatin1Char('\n'));
    }
};

} // namespace

// KSeF answers an invoice with 429 and Retry-After 100 s; the program is closed, the computer's
// clock put right or moved, and the program started again. On the same start of the computer
// the block is measured by its boot-time clock, whatever the computer's clock says: nothing
// goes to KSeF inside it (not even the close of the session left open), and once it is over
// the invoice goes, once. Only after the computer was started again does the computer's clock
// decide. A block file removed, or holding an earlier end, while the program that met the
// block runs is written again by it, so its message stays true and a restart keeps the block.
TEST_P(KsefBlockAfterARestart, NoRequestGoesInsideTheBlockWhateverWasDoneToTheClock)
{
    const RestartCase c = GetParam();
    // KSeF's certificates are dated by the real clock.
    const QDateTime start
        = QDateTime::currentDateTime().addMSecs(-QDateTime::currentDateTime().time().msec());
    FakeClock clock(start);
    clock.moveWallClock(c.aheadAt429);
    const BootClock at429 = bootClock();
    FakeKsefServer::Scripted limit;
    limit.status = 429;
    limit.body = R"({"status":{"code":429,"description":"Too Many Requests"}})";
    limit.headers.emplace("Retry-After", "100");
    server->script("POST", "sessions/online/.*/invoices", limit);
    {
        auto api = client();
        ASSERT_FALSE(api->openSession().isEmpty()) << log().toStdString();
        EXPECT_TRUE(api->SendInvoice(invoiceName).isEmpty());
        const QDateTime end = start.addSecs(c.aheadAt429 + 100);
        ASSERT_EQ(api->blockedUntil(), end);
        const QString file = KsefBlock::path(working(), QStringLiteral("test"), nip);
        if (c.file != RestartCase::Kept) {
            QFile::remove(file);
            if (c.file == RestartCase::EarlierEnd) {
                QFile out(file);
                ASSERT_TRUE(out.open(QIODevice::WriteOnly));
                out.write(
                    QJsonDocument(QJsonObject{{QStringLiteral("until"),
                                               end.addSecs(-3600).toUTC().toString(Qt::ISODate)}})
                        .toJson());
            }
            // The next action of this run.
            EXPECT_EQ(api->blockedUntil(), end);
            const KsefBlock::Block block
                = KsefBlock::current(working(), QStringLiteral("test"), nip);
            EXPECT_TRUE(block.notKept.isEmpty());
            EXPECT_TRUE(KsefBlock::message(block, nip)
                            .contains(QStringLiteral("Blokada jest zapisana w pliku ") + file));
            EXPECT_EQ(mode(file), 0600);
            EXPECT_EQ(QDateTime::fromString(QJsonDocument::fromJson(readAll(file))
                                                .object()
                                                .value(QStringLiteral("until"))
                                                .toString(),
                                            Qt::ISODateWithMs),
                      end);
        }
    }
    ASSERT_EQ(server->invoices().size(), 0);
    ASSERT_EQ(server->closedSessions().size(), 0);
    const size_t before = server->requests().size();

    const QDateTime wall = start.addSecs(c.secondsLater + c.aheadAtRestart);
    const QStringList seen
        = c.sameStart ? restart(wall, at429.bootId, at429.milliseconds + c.secondsLater * 1000)
                      : restart(wall, QStringLiteral("another-start"), c.secondsLater * 1000);
    ASSERT_GE(seen.size(), 2) << seen.join('|').toStdString();
    if (c.blocked) {
        EXPECT_EQ(seen[0], QStringLiteral("blocked"));
        EXPECT_TRUE(seen[1].isEmpty());
        EXPECT_EQ(server->requests().size(), before);
    } else {
        EXPECT_EQ(seen[0], QStringLiteral("free"));
        EXPECT_TRUE(sent(seen[1])) << seen.join('|').toStdString();
        EXPECT_EQ(server->invoices().size(), 1);
        EXPECT_EQ(server->closedSessions().size(), 1);
    }
    // Inside the block nothing is told by the client: its caller tells the block.
    EXPECT_EQ(seen.size(), 2) << seen.join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Restarts, KsefBlockAfterARestart,
    ::testing::Values(RestartCase{"ClockAnHourBehindPutRight", -3600, true, 35, 0},
                      RestartCase{"ClockPutAnHourForward", 0, true, 32, 3600},
                      RestartCase{"ClockPutAnHourBack", 0, true, 40, -3600},
                      RestartCase{"OverByTheBootClockWhateverTheComputersClockSays", 3600, true,
                                  101, -3600, RestartCase::Kept, false},
                      RestartCase{"AnotherStartOfTheComputerByItsClock", 0, false, 30, 0},
                      // After the computer was started again only its clock is left to measure by.
                      RestartCase{"AnotherStartOfTheComputerPastTheEndByItsClock", 0, false, 30,
                                  3600, RestartCase::Kept, false},
                      RestartCase{"FileRemovedMeanwhile", 0, true, 30, 0, RestartCase::Removed},
                      RestartCase{"FileWithAnEarlierEndMeanwhile", 0, true, 30, 0,
                                  RestartCase::EarlierEnd}),
    [](const auto &param) { return std::string(param.param.name); });
