/*
 * Runs HttpTransport against servers on the loopback address and checks what its answer holds when
 * a request succeeds, fails or is broken off. Ordinary answers come from FakeHttpServer, the
 * untrusted certificate from an openssl process, and connections closed midway from raw sockets.
 * The cases keep apart two questions: completed tells whether an answer arrived, isSuccess()
 * whether its status was a good one. Later cases share an HttpConnectionCache between requests and
 * look at the server's side to see which connection was used and how often a request arrived.
 */
#include "HttpTransport.h"

#include "FakeHttpServer.h"
#include "TempDataFolder.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <mutex>
#include <set>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Lets the system pick a free port and gives it up again, so that a connection to it is refused.
// The number is read before close(), since a server that no longer listens reports port 0.
int closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    const int port = server.serverPort();
    server.close();
    return port;
}

} // namespace

TEST(HttpTransport, GetReturnsStatusHeadersAndBodyAndSendsHeaders)
{
    FakeHttpServer server;
    // The pattern is matched against the path alone; the query "?format=xml" arrives in the
    // request's params.
    server.on("GET", "/rates/[A-Z]+", [](const httplib::Request &req, httplib::Response &res) {
        res.set_header("X-Table", "A");
        res.set_content("table of " + req.path + " for " + req.get_header_value("X-Client"),
                        "text/xml");
    });

    const HttpResponse r = HttpTransport::get(server.url("/rates/EUR?format=xml"),
                                              {{"X-Client", "garvanto"}});
    EXPECT_TRUE(r.completed);
    EXPECT_TRUE(r.isSuccess());
    EXPECT_EQ(r.statusCode, 200);
    EXPECT_EQ(r.body, "table of /rates/EUR for garvanto");
    // The server sent "X-Table": names of headers are found whatever their case.
    EXPECT_EQ(r.header("x-table"), "A");
    EXPECT_EQ(r.header("content-type"), "text/xml");
    EXPECT_TRUE(r.errorText.isEmpty());

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].params.find("format")->second, "xml");
}

TEST(HttpTransport, PostAndOtherMethodsSendTheirBody)
{
    FakeHttpServer server;
    server.on("POST", "/auth/challenge", [](const httplib::Request &req, httplib::Response &res) {
        res.status = 202;
        res.set_content("got " + req.body, "application/json");
    });
    server.reply("DELETE", "/auth/sessions/current", 204, "");

    const HttpResponse posted = HttpTransport::post(server.url("/auth/challenge"), "{\"a\":1}",
                                                    {{"Content-Type", "application/json"}});
    EXPECT_EQ(posted.statusCode, 202);
    EXPECT_EQ(posted.body, "got {\"a\":1}");

    // An empty body is still a POST the server answers, here with "got " and nothing after it.
    const HttpResponse emptyPost = HttpTransport::post(server.url("/auth/challenge"), {});
    EXPECT_EQ(emptyPost.statusCode, 202);
    EXPECT_EQ(emptyPost.body, "got ");

    HttpRequest del;
    del.method = "DELETE";
    del.url = server.url("/auth/sessions/current");
    const HttpResponse deleted = HttpTransport::perform(del);
    EXPECT_TRUE(deleted.isSuccess());
    EXPECT_EQ(deleted.statusCode, 204);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].headers.find("Content-Type")->second, "application/json");
    EXPECT_EQ(requests[2].method, "DELETE");
}

TEST(HttpTransport, AnErrorStatusIsACompletedAnswer)
{
    FakeHttpServer server;
    server.reply("GET", "/broken", 500, "internal");
    // No handler is set for "/missing", so the server itself answers 404; "/broken" has a handler
    // that answers 500.
    for (const char *path : {"/missing", "/broken"}) {
        SCOPED_TRACE(path);
        const HttpResponse r = HttpTransport::get(server.url(QString::fromLatin1(path)));
        EXPECT_TRUE(r.completed);
        EXPECT_FALSE(r.isSuccess());
        EXPECT_EQ(r.statusCode, QByteArray(path) == "/missing" ? 404 : 500);
    }
}

TEST(HttpTransport, GivesUpAtTheTotalTimeOut)
{
    FakeHttpServer server;
    server.on("GET", "/slow", [&server](const httplib::Request &, httplib::Response &res) {
        server.pause(30000);
        res.set_content("late", "text/plain");
    });
    HttpRequest request;
    request.url = server.url("/slow");
    // A hundredth of the handler's pause, so the two ways to end cannot be mistaken for each
    // other.
    request.totalTimeoutMs = 300;

    QElapsedTimer clock;
    clock.start();
    const HttpResponse r = HttpTransport::perform(request);
    // Ended by the time-out, not by the answer 30 s later.
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_FALSE(r.completed);
    EXPECT_TRUE(r.body.isEmpty());
    EXPECT_FALSE(r.errorText.isEmpty());
}

TEST(HttpTransport, ReportsARefusedConnection)
{
    const HttpResponse r = HttpTransport::get(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()));
    EXPECT_FALSE(r.completed);
    // No answer came, so there is no status; an error status such as 500 would have set completed.
    EXPECT_EQ(r.statusCode, 0);
    EXPECT_FALSE(r.errorText.isEmpty());
}

TEST(HttpTransport, AbortsABodyLargerThanTheLimit)
{
    // Declared before the server, so it outlives the handler that refers to it.
    const std::string big(256 * 1024, 'x');
    FakeHttpServer server;
    server.reply("GET", "/sized", 200, big);
    server.on("GET", "/chunked", [&big](const httplib::Request &, httplib::Response &res) {
        // No Content-Length: the limit must hold while the body streams in.
        res.set_chunked_content_provider("text/plain", [&big](size_t offset, httplib::DataSink &sink) {
            // Called again with the offset reached so far: 16 pieces of 16 KiB, then done() at
            // offset 262144 ends the body.
            if (offset < big.size())
                sink.write(big.data() + offset, std::min<size_t>(16 * 1024, big.size() - offset));
            else
                sink.done();
            return true;
        });
    });

    for (const char *path : {"/sized", "/chunked"}) {
        SCOPED_TRACE(path);
        HttpRequest request;
        request.url = server.url(QString::fromLatin1(path));
        // 128 * 1024 is the 131072 named in the error text, half of what the server sends.
        request.maxBodyBytes = 128 * 1024;
        const HttpResponse tooBig = HttpTransport::perform(request);
        EXPECT_FALSE(tooBig.completed);
        EXPECT_TRUE(tooBig.errorText.contains("larger than 131072 bytes")) << tooBig.errorText.toStdString();

        // The limit itself is still allowed: 262144 bytes pass a limit of 262144.
        request.maxBodyBytes = static_cast<qint64>(big.size());
        const HttpResponse exact = HttpTransport::perform(request);
        EXPECT_TRUE(exact.isSuccess());
        EXPECT_EQ(exact.body.size(), static_cast<qsizetype>(big.size()));
    }
}

TEST(HttpTransport, FollowsRedirectsAndKeepsOnlyTheFinalHeaders)
{
    FakeHttpServer server;
    // The target is a bare path, which the client must resolve against the address it asked. X-Old
    // goes out with the redirect and must not show up among the headers of "/new".
    server.on("GET", "/old", [](const httplib::Request &, httplib::Response &res) {
        res.set_redirect("/new");
        res.set_header("X-Old", "1");
    });
    server.reply("GET", "/new", 200, "moved here");
    const HttpResponse r = HttpTransport::get(server.url("/old"));
    EXPECT_EQ(r.statusCode, 200);
    EXPECT_EQ(r.body, "moved here");
    EXPECT_TRUE(r.header("X-Old").isEmpty());
}

TEST(HttpTransport, RefusesAddressesThatAreNotHttp)
{
    for (const char *url : {"ftp://127.0.0.1/file", "file:///etc/passwd", "no scheme", ""}) {
        SCOPED_TRACE(url);
        const HttpResponse r = HttpTransport::get(QString::fromLatin1(url));
        EXPECT_FALSE(r.completed);
        // A failed connection would leave completed false too; the start of the text shows that
        // the address itself was turned down.
        EXPECT_TRUE(r.errorText.startsWith("invalid address")) << r.errorText.toStdString();
    }
}

TEST(HttpTransport, RefusesAServerWithAnUntrustedCertificate)
{
    TempDataFolder dir;
    const QString key = dir.filePath("key.pem");
    const QString cert = dir.filePath("cert.pem");
    QProcess make;
    // The certificate is signed with its own key, so no known authority vouches for it. -nodes
    // leaves the key without a passphrase, which s_server would otherwise ask for.
    make.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                           "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1"});
    // Also taken when openssl is not installed: the test is then skipped, not failed.
    if (!make.waitForFinished(30000) || make.exitCode() != 0)
        GTEST_SKIP() << "openssl cannot make a test certificate";

    const int port = closedPort();
    QProcess tls;
    tls.start("openssl", {"s_server", "-quiet", "-accept", QString::number(port), "-cert", cert,
                          "-key", key, "-www"});
    ASSERT_TRUE(tls.waitForStarted());
    bool up = false;
    // A started process does not listen yet, so the port is probed until it accepts. With up to
    // 100 ms for a try and 50 ms between tries, this gives up after about 15 s.
    for (int i = 0; i < 100 && !up; ++i) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
        up = probe.waitForConnected(100);
        if (!up)
            QThread::msleep(50);
    }
    ASSERT_TRUE(up);

    const HttpResponse r = HttpTransport::get(QStringLiteral("https://127.0.0.1:%1/").arg(port));
    // Ended before the checks, so that the process is gone whatever they find.
    tls.kill();
    tls.waitForFinished();
    EXPECT_FALSE(r.completed);
    EXPECT_TRUE(r.errorText.contains("certificate", Qt::CaseInsensitive)) << r.errorText.toStdString();
    // The kind of failure is checked besides the text, as httpFailureText() chooses the user's
    // message by it.
    EXPECT_EQ(r.failure, HttpFailure::Certificate);
}

// A server that takes the connection and closes it before the handshake (a relay going down)
// refused no certificate: the user is never told one was.
TEST(HttpTransport, AHandshakeBrokenOffIsNotToldAsARefusedCertificate)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is left at 0, so the system picks one; getsockname() below reads it back into
    // address.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length), 0);
    // accept() blocks until the request connects, so it needs a thread of its own. The connection
    // is closed without a byte sent, and the client's handshake finds no certificate to judge.
    std::thread closer([listener] {
        const int connection = ::accept(listener, nullptr, nullptr);
        if (connection >= 0)
            ::close(connection);
    });
    const HttpResponse r
        = HttpTransport::get(QStringLiteral("https://127.0.0.1:%1/").arg(ntohs(address.sin_port)));
    closer.join();
    ::close(listener);
    EXPECT_FALSE(r.completed);
    EXPECT_NE(r.failure, HttpFailure::Certificate) << r.errorText.toStdString();
    // "certyfikat" is the Polish for certificate, the word the user would read.
    EXPECT_FALSE(httpFailureText(r.failure).contains(QStringLiteral("certyfikat")))
        << httpFailureText(r.failure).toStdString();
}

TEST(HttpTransport, CanBeUsedFromSeveralThreadsAtOnce)
{
    FakeHttpServer server;
    server.on("GET", "/n/[0-9]+", [](const httplib::Request &req, httplib::Response &res) {
        res.set_content(req.path.substr(3), "text/plain");
    });
    std::vector<std::thread> threads;
    // Sized beforehand, so each thread writes its own element without a lock and nothing is moved
    // meanwhile.
    std::vector<QByteArray> bodies(8);
    for (int i = 0; i < 8; ++i) {
        // i is captured by value, since the loop changes it while the threads run.
        threads.emplace_back([&, i] {
            bodies[i] = HttpTransport::get(server.url(QStringLiteral("/n/%1").arg(i))).body;
        });
    }
    for (auto &t : threads)
        t.join();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(bodies[i], QByteArray::number(i));
}

// A client's series of requests goes over the connection its first request opened, also
// when several threads share the cache; requests without a cache each open their own.
TEST(HttpTransport, RequestsThroughOneCacheKeepTheirConnection)
{
    FakeHttpServer server;
    server.on("GET", "/port/[0-9]+", [](const httplib::Request &req, httplib::Response &res) {
        // Answers with the number asked for and the client's port, such as "1 40312". The port
        // tells connections apart: the same port means the same connection.
        res.set_content(req.path.substr(6) + ' ' + std::to_string(req.remote_port), "text/plain");
    });
    auto portOf = [&](const std::shared_ptr<HttpConnectionCache> &cache, int n) {
        HttpRequest request;
        request.url = server.url(QStringLiteral("/port/%1").arg(n));
        request.connections = cache;
        const QList<QByteArray> answer = HttpTransport::perform(request).body.split(' ');
        // Empty unless the answer carries the number asked for, so an answer that reached the
        // wrong request counts as a failure.
        return answer.size() == 2 && answer.first() == QByteArray::number(n) ? answer.last()
                                                                            : QByteArray();
    };
    const auto cache = std::make_shared<HttpConnectionCache>();
    const QByteArray first = portOf(cache, 1);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(portOf(cache, 2), first);
    EXPECT_EQ(portOf(cache, 3), first);
    const QByteArray alone = portOf(nullptr, 4);
    EXPECT_FALSE(alone.isEmpty());
    EXPECT_NE(portOf(nullptr, 5), alone);

    std::vector<std::thread> threads;
    std::vector<int> answered(6, 0);
    // Thread 2 asks for 200 to 204: no two requests share a number, so a mixed-up answer is
    // noticed. Only right answers are counted here, not the ports.
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5; ++i)
                answered[size_t(t)] += portOf(cache, 100 * t + i).isEmpty() ? 0 : 1;
        });
    }
    for (auto &t : threads)
        t.join();
    for (int t = 0; t < 6; ++t)
        EXPECT_EQ(answered[size_t(t)], 5) << "thread " << t;
}

namespace {

// A plain HTTP/1.1 server on loopback that reads each request whole and answers it, except
// the requests it is told to drop: those it reads to the last byte of their body and then
// closes the connection without a word, as a server does that takes a request and dies.
class DroppingServer
{
public:
    // Takes the numbers of the requests to drop, counted from 1 over all connections together.
    explicit DroppingServer(std::set<int> dropped)
        : m_dropped(std::move(dropped))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int yes = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_listener, 8);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        // Started last, when the socket already listens and the port is known, so a client may
        // connect as soon as the constructor returns.
        m_thread = std::thread([this] { serve(); });
    }
    // shutdown() wakes the blocked accept(), which then fails and ends serve(). The join also
    // waits for a connection still being served, so clients must let go of theirs first.
    ~DroppingServer()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        m_thread.join();
    }

    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
    }
    // The request lines received, in order.
    QStringList received() const
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }

private:
    // Serves one connection at a time: another waits in the queue until answerOne() returns false
    // for the current one.
    void serve()
    {
        for (;;) {
            const int connection = ::accept(m_listener, nullptr, nullptr);
            if (connection < 0)
                return;
            while (answerOne(connection)) {
            }
            ::close(connection);
        }
    }

    // False when the connection is to be closed.
    bool answerOne(int connection)
    {
        QByteArray data;
        char buffer[4096];
        qsizetype end = -1;
        while ((end = data.indexOf("\r\n\r\n")) < 0) {
            const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
            // Also the usual end of a kept connection, when the client closes it between requests.
            if (n <= 0)
                return false;
            data.append(buffer, n);
        }
        qsizetype bodyLength = 0;
        for (const QByteArray &line : data.left(end).split('\n')) {
            // 15 is the length of "content-length:"; trimmed() removes the blank and the "\r" left
            // by the split. Without this header the body counts as empty.
            if (line.toLower().startsWith("content-length:"))
                bodyLength = line.mid(15).trimmed().toLongLong();
        }
        // The 4 is the blank line "\r\n\r\n" after the headers. Reading the whole body makes sure
        // that a dropped request had arrived in full.
        while (data.size() < end + 4 + bodyLength) {
            const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0)
                return false;
            data.append(buffer, n);
        }
        int index = 0;
        {
            // Noted before the decision to drop, so received() lists dropped requests too. The
            // size after the append is this request's number, 1 for the first.
            std::lock_guard lock(m_mutex);
            m_received << QString::fromLatin1(data.left(data.indexOf("\r\n")));
            index = int(m_received.size());
        }
        if (m_dropped.count(index))
            return false;
        // The length tells the client where the answer ends, so the connection can stay open for
        // the next request.
        const QByteArray answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
        // With MSG_NOSIGNAL a client that has gone makes send() fail; a SIGPIPE would end the
        // whole test program.
        return ::send(connection, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL)
               == answer.size();
    }

    std::set<int> m_dropped;
    int m_listener = -1;
    int m_port = 0;
    // Started in the constructor's body, when the mutex and the list declared below it already
    // exist.
    std::thread m_thread;
    mutable std::mutex m_mutex;
    QStringList m_received;
};

} // namespace

// A kept connection breaks after the server read the second request whole: a POST (with a
// body or without) may have reached the server and goes no second time; a GET is asked again
// on a new connection and answered.
TEST(HttpTransport, ARequestThatMayHaveReachedTheServerIsNotSentAgain)
{
    struct Case
    {
        const char *name;
        QByteArray method;
        QByteArray body;
        int timesReceived;
        bool answered;
    } cases[] = {
        {"POST with a body", "POST", QByteArray(200000, 'x'), 1, false},
        {"POST without a body", "POST", QByteArray(), 1, false},
        {"GET", "GET", QByteArray(), 2, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Request 1 is "/first" and is answered, request 2 is dropped. A GET comes back as request
        // 3 and is answered, so "/invoices" is received twice; a POST stays at one.
        DroppingServer server({2});
        // The cache and the requests that hold it are declared after the server and so destroyed
        // before it, whose destructor waits for the connection being served.
        const auto cache = std::make_shared<HttpConnectionCache>();
        HttpRequest first;
        first.url = server.url(QStringLiteral("/first"));
        first.connections = cache;
        // Opens the connection to be kept; without it the next request would not be number 2.
        ASSERT_TRUE(HttpTransport::perform(first).isSuccess());

        HttpRequest request;
        request.method = c.method;
        request.url = server.url(QStringLiteral("/invoices"));
        request.body = c.body;
        request.connections = cache;
        const HttpResponse response = HttpTransport::perform(request);
        EXPECT_EQ(response.isSuccess(), c.answered) << response.errorText.toStdString();
        const QStringList received = server.received();
        // Compares the whole request line, so "/first" is not counted.
        EXPECT_EQ(received.count(QString::fromLatin1(c.method + " /invoices HTTP/1.1")),
                  c.timesReceived)
            << received.join('|').toStdString();
        if (!c.answered) {
            EXPECT_TRUE(response.errorText.contains(QStringLiteral("not sent again")))
                << response.errorText.toStdString();
        }
    }
}

TEST(HttpTransport, AnHttpsOnlyRequestRefusesPlainHttpBeforeConnecting)
{
    FakeHttpServer server;
    // The server would answer with 200, so an empty list of requests shows that the refusal came
    // before anything was sent.
    server.reply("POST", "/v2/auth/challenge", 200, "{}");
    HttpRequest request;
    request.method = "POST";
    request.url = server.url(QStringLiteral("/v2/auth/challenge"));
    request.httpsOnly = true;
    const HttpResponse response = HttpTransport::perform(request);
    EXPECT_FALSE(response.completed);
    EXPECT_TRUE(response.errorText.contains(QStringLiteral("https://")));
    EXPECT_TRUE(server.requests().empty());
}
