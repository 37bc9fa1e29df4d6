/*
 * Plays KSeF's HTTPS interface for tests, with real TLS, encryption and state. Each request enters
 * handle(), which records it and answers either from a test's script or, under /v2/, through
 * route(). There a challenge leads to an authentication, that to access and refresh tokens, an
 * access token to a session, and the session's key to decrypted invoices whose status can be asked
 * for. All this state is shared by the server's threads and the test under m_mutex. route() and
 * the helpers it calls run with the mutex already held, so they must not lock it again.
 */
#include "FakeKsefServer.h"

#include <Weakmethods.h>

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <set>
#include <stdexcept>

namespace {

// The server's connections, each served by one task from accepting it to closing it: counted
// while they run, so that a test can wait until idle ones are dropped.
class CountingTaskQueue : public httplib::TaskQueue
{
public:
    explicit CountingTaskQueue(std::atomic<int> *open)
        : m_open(open)
    {}
    void enqueue(std::function<void()> fn) override
    {
        // Raised before the task is queued, so a connection that still waits for a free thread
        // counts as open too.
        m_open->fetch_add(1);
        // The task holds the counter's address, not the queue's. The counter belongs to the server
        // object and has to outlive the pool's threads.
        m_pool.enqueue([open = m_open, fn = std::move(fn)] {
            fn();
            // Reached once the connection's task has ended, however many requests it served, so
            // the count falls when the connection is closed and not after each answer.
            open->fetch_sub(1);
        });
    }
    void shutdown() override { m_pool.shutdown(); }

private:
    std::atomic<int> *m_open;
    httplib::ThreadPool m_pool{CPPHTTPLIB_THREAD_POOL_COUNT};
};

// Key generation is the slow part; one set of keys serves every server of the process.
struct Keys
{
    TestPki::Credential ca;
    TestPki::Credential server;
    QStringList serverNames;
    QByteArray tokenKey;
    QByteArray symmetricKey;
};

std::mutex &keysMutex()
{
    static std::mutex m;
    return m;
}

const Keys &keysFor(const QStringList &serverNames)
{
    // Entries are added and never changed or removed, and a std::map does not move its elements,
    // so the returned reference stays good after the lock is released.
    static std::map<QString, Keys> cache;
    std::lock_guard lock(keysMutex());
    const QString id = serverNames.join(QLatin1Char(','));
    auto it = cache.find(id);
    if (it != cache.end())
        return it->second;
    // Made by the first call and shared by every entry: servers with different names differ in
    // their server certificate alone, and one authority signs them all.
    static TestPki::Credential ca = TestPki::certificateAuthority();
    static QByteArray tokenKey = TestPki::rsaKeyPem();
    static QByteArray symmetricKey = TestPki::rsaKeyPem();
    Keys keys;
    keys.ca = ca;
    keys.server = TestPki::serverCertificate(ca, serverNames);
    keys.serverNames = serverNames;
    keys.tokenKey = tokenKey;
    keys.symmetricKey = symmetricKey;
    return cache.emplace(id, keys).first->second;
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    // A short write counts as a failure too. The file is closed, and so flushed, when the function
    // returns, which lets the TLS server read it straight afterwards.
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        throw std::runtime_error("FakeKsefServer: cannot write " + path.toStdString());
}

QString isoUtc(const QDateTime &moment)
{
    // Qt gives three decimals and the four literal zeros make them seven: 12:00:00.123 is written
    // as 12:00:00.1230000+00:00. The offset is plain text as well, so the moment has to be turned
    // to UTC first.
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz0000+00:00"));
}

QString crc8(const QByteArray &data)
{
    // A CRC with polynomial 0x07, start value 0 and the highest bit first. The single byte 0x01 is
    // shifted seven times to 0x80; the eighth shift drops the top bit and leaves 0x07, written
    // "07". The result is always two upper-case digits.
    quint8 crc = 0;
    for (char c : data) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80) ? quint8((crc << 1) ^ 0x07) : quint8(crc << 1);
    }
    return QStringLiteral("%1").arg(crc, 2, 16, QLatin1Char('0')).toUpper();
}

// An HTTP date (IMF-fixdate) of the moment.
std::string httpDate(const QDateTime &moment)
{
    // The C locale gives the English day and month names an HTTP date needs, whatever language the
    // machine uses. GMT is quoted text, so the conversion to UTC must come first.
    return QLocale::c()
        .toString(moment.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
        .toStdString();
}

QByteArray sha256b64(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toBase64();
}

} // namespace

FakeKsefServer::FakeKsefServer(const QString &folder, const QStringList &serverNames,
                               int keepAliveSeconds)
{
    // Servers made for the same names get the same keys, so only the first of them in a process
    // pays for generating them.
    const Keys &keys = keysFor(serverNames);
    m_caFile = folder + QStringLiteral("/fake-ksef-ca.pem");
    const QString certFile = folder + QStringLiteral("/fake-ksef-server.pem");
    const QString keyFile = folder + QStringLiteral("/fake-ksef-server.key");
    // The TLS server takes its certificate and key as file paths, so the files must be written
    // before it is made. The authority's file is for the client, which needs it to accept the
    // server.
    writeFile(m_caFile, keys.ca.certificatePem);
    writeFile(certFile, keys.server.certificatePem);
    writeFile(keyFile, keys.server.privateKeyPem);
    m_tokenKeyPem = keys.tokenKey;
    m_symmetricKeyPem = keys.symmetricKey;
    // The real time, as the server's own offset plays no part here. The certificates run from 30
    // days back to 365 days ahead, the same spans the certificate list states in route().
    const QDateTime now = QDateTime::currentDateTimeUtc();
    m_tokenCertDer = TestPki::selfSignedDer(m_tokenKeyPem, now.addDays(-30), now.addDays(365),
                                            QStringLiteral("KSeF token encryption (test)"));
    m_symmetricCertDer
        = TestPki::selfSignedDer(m_symmetricKeyPem, now.addDays(-30), now.addDays(365),
                                 QStringLiteral("KSeF symmetric key (test)"));

    m_server = std::make_unique<httplib::SSLServer>(certFile.toLocal8Bit().constData(),
                                                    keyFile.toLocal8Bit().constData());
    if (!m_server->is_valid())
        throw std::runtime_error("FakeKsefServer: the TLS server cannot start");
    // 32 MiB, far above the 1,000,000 bytes an invoice may have: one slightly too large still
    // arrives in full, base64 and all, and is refused by route() with KSeF's kind of answer
    // instead of by the HTTP library.
    m_server->set_payload_max_length(32 * 1024 * 1024);
    m_server->set_keep_alive_timeout(keepAliveSeconds);
    m_server->set_keep_alive_max_count(100);
    // An answer goes out in two writes (headers, then body): with Nagle's algorithm the
    // second waits for the client's delayed acknowledgement, 40 ms on every request.
    m_server->set_tcp_nodelay(true);
    // The library calls this when it starts to listen and then owns the queue it gets, so it has
    // to be set before the thread below starts.
    m_server->new_task_queue = [this] {
        return new CountingTaskQueue(&m_openConnections);
    };
    const auto handler = [this](const httplib::Request &rq, httplib::Response &rs) {
        handle(rq, rs);
    };
    // One handler takes every path, so that unknown ones are recorded as well and handle() alone
    // decides what is answered.
    m_server->Get(".*", handler);
    m_server->Post(".*", handler);
    m_server->Delete(".*", handler);
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        throw std::runtime_error("FakeKsefServer: no free port");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // The socket listens already; a request sent before the loop runs waits in the backlog.
    for (int i = 0; i < 5000 && !m_server->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeKsefServer::~FakeKsefServer()
{
    // A test may have called stop() already; doing it again is harmless. The join must follow
    // before the members go, because the server's threads still use them.
    stop();
    if (m_thread.joinable())
        m_thread.join();
}

void FakeKsefServer::stop()
{
    {
        // Set under the mutex, so that a stalled answer cannot miss it between testing the flag
        // and falling asleep.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    // Stalled answers are woken first: the listening thread ends only when its connections' tasks
    // have, and a long stall would hold up the join.
    m_stopped.notify_all();
    if (m_server)
        m_server->stop();
}

QString FakeKsefServer::apiAddress() const
{
    return QStringLiteral("https://127.0.0.1:%1/v2").arg(m_port);
}

void FakeKsefServer::script(const std::string &method, const std::string &pathPattern,
                            const Scripted &answer)
{
    std::lock_guard lock(m_mutex);
    // Scripts queue in the order they are added and the first that matches is used, so two scripts
    // for one path answer one after the other. The pattern must match the whole path behind
    // "/v2/". A malformed pattern throws here, in the test's own call.
    m_scripts.push_back(Script{method, std::regex(pathPattern), answer});
}

std::vector<FakeKsefServer::Received> FakeKsefServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

int FakeKsefServer::count(const std::string &method, const std::string &pathPattern) const
{
    const std::regex pattern(pathPattern);
    std::lock_guard lock(m_mutex);
    int n = 0;
    for (const Received &r : m_requests) {
        // The pattern is held against the path without "/v2/", so "auth/challenge" counts requests
        // for /v2/auth/challenge. Paths outside /v2/ never count. Scripted answers do, since
        // handle() records a request before it looks for a script.
        if (r.method == method && r.path.rfind("/v2/", 0) == 0
            && std::regex_match(r.path.substr(4), pattern))
            ++n;
    }
    return n;
}

int FakeKsefServer::connectionCount() const
{
    std::lock_guard lock(m_mutex);
    // A connection keeps its client port for as long as it lives, so five requests sent over one
    // kept-alive connection count once. A connection that never sent a request is not seen here.
    std::set<int> ports;
    for (const Received &r : m_requests)
        ports.insert(r.remotePort);
    return int(ports.size());
}

QList<QByteArray> FakeKsefServer::invoices() const
{
    std::lock_guard lock(m_mutex);
    return m_invoices;
}

QStringList FakeKsefServer::issuedTokens() const
{
    // Holds the tokens of all three kinds (authentication, access and refresh) in the order
    // newToken() made them.
    std::lock_guard lock(m_mutex);
    return m_issued;
}

QString FakeKsefServer::lastSessionReference() const
{
    std::lock_guard lock(m_mutex);
    return m_lastSession;
}

QString FakeKsefServer::lastInvoiceReference() const
{
    std::lock_guard lock(m_mutex);
    return m_lastInvoice;
}

QString FakeKsefServer::ksefNumberOf(const QString &invoiceReference) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_invoiceStates.find(invoiceReference);
    // Empty for an unknown reference. route() makes a number for every invoice it stores, so one
    // with a refused status has a number here too, although invoiceJson() does not show it.
    return it == m_invoiceStates.end() ? QString() : it->second.ksefNumber;
}

void FakeKsefServer::badRequest(httplib::Response &response, int code, const QString &description)
{
    // The error sits two levels down: exception, then a list of details, here always with one
    // entry that holds the code and the text. It is sent with status 400 whatever the code.
    QJsonObject detail;
    detail.insert(QStringLiteral("exceptionCode"), code);
    detail.insert(QStringLiteral("exceptionDescription"), description);
    detail.insert(QStringLiteral("details"), QJsonArray());
    QJsonObject exception;
    exception.insert(QStringLiteral("exceptionDetailList"), QJsonArray{detail});
    exception.insert(QStringLiteral("serviceCode"), QStringLiteral("00-fake"));
    exception.insert(QStringLiteral("timestamp"), isoUtc(QDateTime::currentDateTimeUtc()));
    QJsonObject body;
    body.insert(QStringLiteral("exception"), exception);
    json(response, 400, body);
}

void FakeKsefServer::json(httplib::Response &response, int status, const QJsonObject &object)
{
    response.status = status;
    response.set_content(QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString(),
                         "application/json");
}

QString FakeKsefServer::newReference(const char *kind)
{
    // 20250625-SO-2C3E6C8000-B675CF5D68-07: 36 characters like KSeF's.
    ++m_counter;
    // The counter 5 on port 40000 gives "…-SO-0000000005-0000009C40-05". The kind must have two
    // letters: 8 + 2 + 10 + 10 + 2 characters and four dashes make the 36 that the patterns in
    // route() ask for, and those take upper-case letters only.
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-')
           + QLatin1String(kind) + QLatin1Char('-')
           + QStringLiteral("%1").arg(m_counter, 10, 16, QLatin1Char('0')).toUpper()
           + QLatin1Char('-') + QStringLiteral("%1").arg(m_port, 10, 16, QLatin1Char('0')).toUpper()
           + QStringLiteral("-%1").arg(m_counter % 256, 2, 16, QLatin1Char('0')).toUpper();
}

QString FakeKsefServer::newToken(const char *kind, int lifetimeSeconds, QString *validUntil)
{
    ++m_counter;
    // The hash covers the counter, the port and the kind, so each call gives another token, and
    // servers on different ports do not share theirs.
    const QString token = QStringLiteral("eyJ") + QLatin1String(kind) + QStringLiteral(".")
                          + QString::fromLatin1(QCryptographicHash::hash(
                                                    QByteArray(QByteArray::number(m_counter)
                                                               + QByteArray::number(m_port) + kind),
                                                    QCryptographicHash::Sha256)
                                                    .toHex());
    *validUntil = isoUtc(QDateTime::currentDateTimeUtc().addSecs(m_clockOffset + lifetimeSeconds));
    m_issued << token;
    return token;
}

bool FakeKsefServer::bearer(const httplib::Request &request, const QStringList &accepted,
                            QString *token, httplib::Response &response)
{
    const std::string header = request.get_header_value("Authorization");
    const QString value = QString::fromStdString(header);
    // "Bearer " has seven characters, the rest is the token. With an empty list of accepted tokens
    // every request is refused.
    if (value.startsWith(QStringLiteral("Bearer ")) && accepted.contains(value.mid(7))) {
        *token = value.mid(7);
        return true;
    }
    // On refusal the whole 401 answer is written here, so a caller that gets false has only to
    // return.
    QJsonObject problem;
    problem.insert(QStringLiteral("title"), QStringLiteral("Unauthorized"));
    problem.insert(QStringLiteral("status"), 401);
    problem.insert(QStringLiteral("detail"), QStringLiteral("Brak lub nieważny token."));
    response.status = 401;
    response.set_content(QJsonDocument(problem).toJson(QJsonDocument::Compact).toStdString(),
                         "application/problem+json");
    return false;
}

QJsonObject FakeKsefServer::invoiceJson(const QString &reference, const Invoice &i,
                                        const QDateTime &now) const
{
    QJsonObject status;
    status.insert(QStringLiteral("code"), i.status);
    static const QMap<int, QString> descriptions{
        {100, QStringLiteral("Faktura przyjęta do dalszego przetwarzania")},
        {150, QStringLiteral("Trwa przetwarzanie")},
        {200, QStringLiteral("Sukces")},
        {405, QStringLiteral("Przetwarzanie anulowane z powodu błędu sesji")},
        {410, QStringLiteral("Nieprawidłowy zakres uprawnień")},
        {415, QStringLiteral("Brak możliwości wysyłania faktury z załącznikiem")},
        {430, QStringLiteral("Błąd weryfikacji pliku faktury")},
        {435, QStringLiteral("Błąd odszyfrowania pliku")},
        {440, QStringLiteral("Duplikat faktury")},
        {450, QStringLiteral("Błąd weryfikacji semantyki dokumentu faktury")},
        {500, QStringLiteral("Nieznany błąd")},
        {550, QStringLiteral("Operacja została anulowana przez system")}};
    // A code that is not in the table gets an empty description, so a test may set any number as
    // the status.
    status.insert(QStringLiteral("description"), descriptions.value(i.status));
    QJsonObject o;
    o.insert(QStringLiteral("ordinalNumber"), i.ordinal);
    o.insert(QStringLiteral("referenceNumber"), reference);
    o.insert(QStringLiteral("invoiceHash"), i.hash);
    o.insert(QStringLiteral("invoicingDate"), isoUtc(now));
    // The KSeF number is shown for an accepted invoice only, though one is stored for the others
    // too.
    if (i.status == 200) {
        o.insert(QStringLiteral("ksefNumber"), i.ksefNumber);
        o.insert(QStringLiteral("acquisitionDate"), isoUtc(now));
    }
    if (i.status == 440) {
        // A 440 scripted with no original of its own names a number of KSeF's documents.
        const QString original = i.originalKsefNumber.isEmpty()
                                     ? QStringLiteral("5265877635-20250826-0100001AF629-AF")
                                     : i.originalKsefNumber;
        status.insert(
            QStringLiteral("details"),
            QJsonArray{
                QString(QStringLiteral("Duplikat faktury. Faktura o numerze KSeF: ") + original)});
        QJsonObject extensions;
        extensions.insert(QStringLiteral("originalKsefNumber"), original);
        // Without a known first session the latest one opened is named.
        extensions.insert(QStringLiteral("originalSessionReferenceNumber"),
                          i.originalSession.isEmpty() ? m_lastSession : i.originalSession);
        status.insert(QStringLiteral("extensions"), extensions);
    }
    if (i.status == 450)
        status.insert(QStringLiteral("details"),
                      QJsonArray{i.semanticError.isEmpty()
                                     ? QStringLiteral("Błędny NIP nabywcy "
                                                      "(Podmiot2/DaneIdentyfikacyjne/NIP).")
                                     : i.semanticError});
    // Put in last on purpose: the object is copied here, so details or extensions added to status
    // afterwards would not reach the answer.
    o.insert(QStringLiteral("status"), status);
    return o;
}

void FakeKsefServer::handle(const httplib::Request &request, httplib::Response &response)
{
    Scripted scripted;
    bool isScripted = false;
    {
        // Held only to record the request and choose a script. The hook and the stall of a
        // scripted answer run without it, so other requests and the test go on meanwhile.
        std::lock_guard lock(m_mutex);
        m_requests.push_back(Received{request.method, request.path, request.headers, request.body,
                                      request.remote_port});
        const auto realNow = std::chrono::steady_clock::now();
        const QDateTime programNow = currentDateTime();
        // A wait is in force only while neither of its ends has passed, the real one or the one by
        // currentDateTime(). A test can therefore end it by letting real time go by or by moving
        // that clock. A request inside several waits counts once.
        if (std::any_of(m_retryAfterWaits.cbegin(), m_retryAfterWaits.cend(),
                        [&](const RetryAfterWait &w) {
                            return realNow < w.realEnd && programNow < w.programEnd;
                        }))
            ++m_insideRetryAfter;
        const std::string sub
            = request.path.rfind("/v2/", 0) == 0 ? request.path.substr(4) : request.path;
        // Scripts come before every other rule and before the check for /v2/, so they can also
        // answer a path outside it; such a path is matched in full.
        for (auto it = m_scripts.begin(); it != m_scripts.end(); ++it) {
            if (it->method == request.method && std::regex_match(sub, it->pattern)) {
                scripted = it->answer;
                isScripted = true;
                // The answer was copied above, so the script may go. With times 2 it serves two
                // requests and is removed at the second; with 1 or less it serves one. The loop
                // must end after the erase, which makes the iterator invalid.
                if (--it->answer.times <= 0)
                    m_scripts.erase(it);
                break;
            }
        }
    }
    if (isScripted) {
        // Called without the mutex, so the hook may use this object's locking methods, for example
        // to add a script or read the requests. It runs before the stall and before any part of
        // the answer is made.
        if (scripted.before)
            scripted.before();
        if (scripted.stallMs > 0) {
            std::unique_lock lock(m_mutex);
            // The mutex is given up while this waits, and stop() cuts the wait short.
            m_stopped.wait_for(lock, std::chrono::milliseconds(scripted.stallMs),
                               [this] { return m_stopping; });
        }
        response.status = scripted.status;
        for (const auto &h : scripted.headers)
            response.set_header(h.first, h.second);
        // A Date given by the script is kept; otherwise the server's own goes out, with m_dateSkew
        // added so that it can differ from the clock the tokens and sessions go by.
        if (scripted.headers.find("Date") == scripted.headers.end() && sendsDate()) {
            std::lock_guard lock(m_mutex);
            response.set_header("Date", httpDate(QDateTime::currentDateTimeUtc().addSecs(
                                            m_clockOffset + m_dateSkew)));
        }
        if (scripted.dropConnection) {
            // The status line and headers go; the body never comes, the connection is closed.
            response.set_chunked_content_provider(
                scripted.contentType, [](size_t, httplib::DataSink &) { return false; });
            return;
        }
        response.set_content(scripted.body, scripted.contentType);
        // Noted before the answer leaves, so the wait is on record before the client can send its
        // next request. noteRetryAfter() takes the mutex itself and must be called without it.
        if (scripted.status == 429)
            noteRetryAfter(scripted.headers);
        return;
    }
    if (request.path.rfind("/v2/", 0) != 0) {
        response.status = 404;
        return;
    }
    // Held until the answer is made, so requests that reach route() are handled one at a time and
    // each sees the state the one before it left.
    std::lock_guard lock(m_mutex);
    // Like every HTTP server, KSeF dates its answers by its own clock.
    if (m_sendsDate)
        response.set_header(
            "Date", httpDate(QDateTime::currentDateTimeUtc().addSecs(m_clockOffset + m_dateSkew)));
    route(request.method, request.path.substr(4), request, response);
}

QDateTime FakeKsefServer::ksefNow() const
{
    std::lock_guard lock(m_mutex);
    // The same time route() works with. route() computes it on its own because it already holds
    // the mutex this method takes.
    return QDateTime::currentDateTimeUtc().addSecs(m_clockOffset);
}

void FakeKsefServer::noteRetryAfter(const httplib::Headers &headers)
{
    const auto header = [&headers](const char *name) {
        const auto found = headers.find(name);
        QString text
            = found == headers.end() ? QString() : QString::fromStdString(found->second).trimmed();
        // Qt's RFC 2822 reader takes the zone as a numeric offset, so GMT is rewritten before the
        // dates are parsed.
        return text.replace(QStringLiteral(" GMT"), QStringLiteral(" +0000"));
    };
    const QString value = header("Retry-After");
    // Stays -1 when the header is absent or neither a number nor a date, and then no wait is
    // noted.
    qint64 seconds = -1;
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    if (digits.match(value).hasMatch()) {
        bool ok = false;
        seconds = value.toLongLong(&ok);
        // Digits that do not fit into 64 bits still mean a very long wait; the limit below cuts it
        // down.
        if (!ok)
            seconds = std::numeric_limits<qint64>::max() / 1000000;
    } else {
        const QDateTime at = QDateTime::fromString(value, Qt::RFC2822Date);
        const QDateTime sent = QDateTime::fromString(header("Date"), Qt::RFC2822Date);
        if (at.isValid())
            seconds = std::max<qint64>(
                0, (sent.isValid() ? sent : QDateTime::currentDateTimeUtc()).secsTo(at));
    }
    if (seconds < 0)
        return;
    // Ten years stand for any longer wait: no test runs that long.
    seconds = std::min<qint64>(seconds, 10LL * 365 * 24 * 3600);
    std::lock_guard lock(m_mutex);
    // The real end is scaled, the other is not: with m_retryAfterSecondMs at 10, a Retry-After of
    // 30 ends after 300 real milliseconds or once currentDateTime() is 30 seconds on. The limit
    // above also keeps this product from overflowing.
    m_retryAfterWaits.push_back({std::chrono::steady_clock::now()
                                     + std::chrono::milliseconds(seconds * m_retryAfterSecondMs),
                                 currentDateTime().addSecs(seconds)});
}

void FakeKsefServer::route(const std::string &method, const std::string &path,
                           const httplib::Request &request, httplib::Response &response)
{
    // One reading serves the whole request, so every expiry check in it compares with the same
    // moment.
    const QDateTime now = QDateTime::currentDateTimeUtc().addSecs(m_clockOffset);
    // Only the start is compared, so "application/json; charset=utf-8" passes too.
    const bool jsonBody
        = request.get_header_value("Content-Type").rfind("application/json", 0) == 0;
    const auto liveTokens = [&now](const std::map<QString, QDateTime> &tokens) {
        QStringList live;
        for (const auto &[token, until] : tokens) {
            // A token is dead at the very moment it ends. An expired one is left out of the list
            // and gets the same 401 as one never issued.
            if (until > now)
                live << token;
        }
        return live;
    };
    std::smatch m;

    if (method == "GET" && path == "security/public-key-certificates") {
        QJsonArray list;
        // Describes one of the two certificates made in the constructor. The usage tells the
        // client which key encrypts its token and which the session's symmetric key, and route()
        // decrypts each with the matching private key.
        const auto entry = [&](const QByteArray &der, const char *usage) {
            QJsonObject o;
            o.insert(QStringLiteral("certificate"), QString::fromLatin1(der.toBase64()));
            o.insert(QStringLiteral("certificateId"), QString::fromLatin1(sha256b64(der)));
            o.insert(QStringLiteral("publicKeyId"), TestPki::publicKeyId(der));
            o.insert(QStringLiteral("validFrom"), isoUtc(now.addDays(-30)));
            o.insert(QStringLiteral("validTo"), isoUtc(now.addDays(365)));
            o.insert(QStringLiteral("usage"), QJsonArray{QLatin1String(usage)});
            return o;
        };
        list.append(entry(m_tokenCertDer, "KsefTokenEncryption"));
        list.append(entry(m_symmetricCertDer, "SymmetricKeyEncryption"));
        response.status = 200;
        // The answer is a bare array, which json() cannot send, as it takes an object.
        response.set_content(QJsonDocument(list).toJson(QJsonDocument::Compact).toStdString(),
                             "application/json");
        return;
    }
    if (method == "POST" && path == "auth/challenge") {
        if (!request.body.empty())
            return badRequest(response, 21405, QStringLiteral("Żądanie nie przyjmuje treści."));
        const QString challenge = newReference("CR");
        Challenge c;
        // Kept because the client has to send this exact number back inside its encrypted token.
        c.timestampMs = now.toMSecsSinceEpoch();
        m_challenges[challenge] = c;
        QJsonObject o;
        o.insert(QStringLiteral("challenge"), challenge);
        o.insert(QStringLiteral("timestamp"), isoUtc(now));
        // JSON numbers are doubles here; milliseconds since 1970 are far below 2^53 and so stay
        // exact.
        o.insert(QStringLiteral("timestampMs"), double(c.timestampMs));
        o.insert(QStringLiteral("clientIp"), QStringLiteral("127.0.0.1"));
        return json(response, 200, o);
    }
    if (method == "POST" && path == "auth/ksef-token") {
        if (!jsonBody)
            return badRequest(response, 21405, QStringLiteral("Nieprawidłowy typ treści."));
        const QJsonObject body
            = QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
        const QString challenge = body.value(QStringLiteral("challenge")).toString();
        const QJsonObject context = body.value(QStringLiteral("contextIdentifier")).toObject();
        auto c = m_challenges.find(challenge);
        if (c == m_challenges.end() || c->second.used)
            return badRequest(response, 21401,
                              QStringLiteral("Nieprawidłowe wyzwanie autoryzacyjne."));
        // Spent before the remaining checks, so an attempt that fails further down uses the
        // challenge up as well and the client must ask for a new one. A wrong content type is
        // refused earlier and leaves it usable.
        c->second.used = true;
        if (context.value(QStringLiteral("type")).toString() != QLatin1String("Nip"))
            return badRequest(response, 21405, QStringLiteral("Nieprawidłowy typ identyfikatora."));
        const QByteArray plain = TestPki::oaepSha256Decrypt(
            m_tokenKeyPem, QByteArray::fromBase64(
                               body.value(QStringLiteral("encryptedToken")).toString().toLatin1()));
        if (plain.isEmpty())
            return badRequest(response, 21405, QStringLiteral("Nie można odszyfrować tokena."));
        const QString text = QString::fromUtf8(plain);
        // The token has bars of its own, so the time stamp is what follows the last one:
        // "A|nip-N|B|1750000000000" splits into "A|nip-N|B" and "1750000000000". With no bar at
        // all the position is -1, which is refused below.
        const qsizetype bar = text.lastIndexOf(QLatin1Char('|'));
        const QString token = text.left(bar);
        const QString stamp = text.mid(bar + 1);
        if (bar < 0 || stamp != QString::number(c->second.timestampMs))
            return badRequest(response, 21405, QStringLiteral("Nieprawidłowy czas tokena."));
        if (token != m_ksefToken)
            return badRequest(response, 21405, QStringLiteral("Nieprawidłowy token."));
        // The context has to be the NIP written in the token. The bars on both sides make it match
        // as a whole, so a part of the number is not enough.
        if (!token.contains(QStringLiteral("|nip-")
                            + context.value(QStringLiteral("value")).toString() + QLatin1Char('|')))
            return badRequest(response, 21405, QStringLiteral("Token innego kontekstu."));
        const QString reference = newReference("AU");
        AuthOperation op;
        QString until;
        op.authenticationToken = newToken("auth", 900, &until);
        m_auth[reference] = op;
        QJsonObject auth;
        auth.insert(QStringLiteral("token"), op.authenticationToken);
        auth.insert(QStringLiteral("validUntil"), until);
        QJsonObject o;
        o.insert(QStringLiteral("referenceNumber"), reference);
        o.insert(QStringLiteral("authenticationToken"), auth);
        // The answer is 202 and not yet a success: the client polls the operation by its reference
        // and redeems the token afterwards.
        return json(response, 202, o);
    }
    static const std::regex authStatus("auth/([0-9A-Z-]{36})");
    if (method == "GET" && std::regex_match(path, m, authStatus)) {
        auto op = m_auth.find(QString::fromStdString(m[1]));
        QString token;
        QStringList accepted;
        // For an unknown reference the list stays empty, so bearer() refuses the request and the
        // code below never touches an iterator at the end of the map.
        if (op != m_auth.end())
            accepted << op->second.authenticationToken;
        if (!bearer(request, accepted, &token, response))
            return;
        // Each poll takes one status from the test's queue, and an empty queue means success: with
        // 100 and 100 queued, the first two polls say in progress and the third says 200. The
        // status is stored, since redeeming depends on it.
        if (!m_authStatuses.empty()) {
            op->second.status = m_authStatuses.front();
            m_authStatuses.pop_front();
        } else {
            op->second.status = 200;
        }
        QJsonObject status;
        status.insert(QStringLiteral("code"), op->second.status);
        status.insert(QStringLiteral("description"),
                      op->second.status == 200
                          ? QStringLiteral("Uwierzytelnianie zakończone sukcesem")
                      : op->second.status == 100
                          ? QStringLiteral("Uwierzytelnianie w toku")
                          : QStringLiteral("Uwierzytelnianie zakończone niepowodzeniem"));
        if (op->second.status == 450)
            status.insert(QStringLiteral("details"), QJsonArray{QStringLiteral("Nieważny token.")});
        QJsonObject o;
        o.insert(QStringLiteral("startDate"), isoUtc(now));
        o.insert(QStringLiteral("authenticationMethod"), QStringLiteral("Token"));
        o.insert(QStringLiteral("status"), status);
        return json(response, 200, o);
    }
    if (method == "POST" && path == "auth/token/redeem") {
        QStringList accepted;
        for (const auto &[ref, op] : m_auth)
            accepted << op.authenticationToken;
        QString token;
        if (!bearer(request, accepted, &token, response))
            return;
        // The path carries no reference, so the operation is found by its token. It must have
        // reached status 200 and yields its tokens once; a second attempt is refused.
        for (auto &[ref, op] : m_auth) {
            if (op.authenticationToken != token)
                continue;
            if (op.redeemed || op.status != 200)
                return badRequest(response, 21301,
                                  QStringLiteral("Tokeny zostały już pobrane lub "
                                                 "uwierzytelnianie nie zakończyło się."));
            op.redeemed = true;
        }
        QString accessUntil;
        QString refreshUntil;
        const QString access = newToken("access", m_accessLifetime, &accessUntil);
        const QString refresh = newToken("refresh", m_refreshLifetime, &refreshUntil);
        // These entries, not the texts in the answer, decide how long the tokens are accepted.
        m_accessTokens[access] = now.addSecs(m_accessLifetime);
        m_refreshTokens[refresh] = now.addSecs(m_refreshLifetime);
        QJsonObject a;
        a.insert(QStringLiteral("token"), access);
        a.insert(QStringLiteral("validUntil"), accessUntil);
        QJsonObject r;
        r.insert(QStringLiteral("token"), refresh);
        r.insert(QStringLiteral("validUntil"), refreshUntil);
        QJsonObject o;
        o.insert(QStringLiteral("accessToken"), a);
        o.insert(QStringLiteral("refreshToken"), r);
        return json(response, 200, o);
    }
    if (method == "POST" && path == "auth/token/refresh") {
        QString token;
        // The refresh token stays valid until its own end and is not replaced. Access tokens
        // issued earlier keep working until they expire.
        if (!bearer(request, liveTokens(m_refreshTokens), &token, response))
            return;
        QString until;
        const QString access = newToken("access", m_accessLifetime, &until);
        m_accessTokens[access] = now.addSecs(m_accessLifetime);
        QJsonObject a;
        a.insert(QStringLiteral("token"), access);
        a.insert(QStringLiteral("validUntil"), until);
        QJsonObject o;
        o.insert(QStringLiteral("accessToken"), a);
        return json(response, 200, o);
    }
    if (method == "POST" && path == "sessions/online") {
        QString token;
        // The token is checked before the body, so a client whose token has expired sees 401 even
        // if its request is malformed too.
        if (!bearer(request, liveTokens(m_accessTokens), &token, response))
            return;
        if (!jsonBody)
            return badRequest(response, 21405, QStringLiteral("Nieprawidłowy typ treści."));
        const QJsonObject body
            = QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
        const QJsonObject form = body.value(QStringLiteral("formCode")).toObject();
        if (form.value(QStringLiteral("systemCode")).toString() != QLatin1String("FA (3)")
            || form.value(QStringLiteral("schemaVersion")).toString() != QLatin1String("1-0E")
            || form.value(QStringLiteral("value")).toString() != QLatin1String("FA"))
            return badRequest(response, 21405, QStringLiteral("Nieprawidłowy kod formularza."));
        const QJsonObject encryption = body.value(QStringLiteral("encryption")).toObject();
        const QByteArray key = TestPki::oaepSha256Decrypt(
            m_symmetricKeyPem,
            QByteArray::fromBase64(
                encryption.value(QStringLiteral("encryptedSymmetricKey")).toString().toLatin1()));
        const QByteArray iv = QByteArray::fromBase64(
            encryption.value(QStringLiteral("initializationVector")).toString().toLatin1());
        // A 256-bit AES key and one 16-byte block as the initialization vector; any other size is
        // refused, whether the client sent it so or the decryption gave it.
        if (key.size() != 32 || iv.size() != 16)
            return badRequest(response, 21405, QStringLiteral("Nie można odszyfrować klucza."));
        const QString reference = newReference("SO");
        // The key and vector are kept for the session's whole life, and every invoice sent in it
        // is decrypted with them.
        m_sessions[reference] = Session{key, iv, now.addSecs(m_sessionLifetime), false};
        m_lastSession = reference;
        m_opened << reference;
        QJsonObject o;
        o.insert(QStringLiteral("referenceNumber"), reference);
        o.insert(QStringLiteral("validUntil"), isoUtc(now.addSecs(m_sessionLifetime)));
        return json(response, 201, o);
    }
    static const std::regex closeSession("sessions/online/([0-9A-Z-]{36})/close");
    if (method == "POST" && std::regex_match(path, m, closeSession)) {
        QString token;
        if (!bearer(request, liveTokens(m_accessTokens), &token, response))
            return;
        if (!request.body.empty())
            return badRequest(response, 21405, QStringLiteral("Żądanie nie przyjmuje treści."));
        auto session = m_sessions.find(QString::fromStdString(m[1]));
        // An unknown, a closed and an expired session all get the same answer. At the exact moment
        // of validUntil the session is already over.
        if (session == m_sessions.end() || session->second.closed
            || session->second.validUntil <= now)
            return badRequest(response, 21180,
                              QStringLiteral("Sesja nie istnieje lub jest zamknięta."));
        // The entry is marked and not erased, because the session's invoices can still be listed
        // after it is closed.
        session->second.closed = true;
        m_closed << session->first;
        response.status = 204;
        return;
    }
    static const std::regex sendInvoice("sessions/online/([0-9A-Z-]{36})/invoices");
    if (method == "POST" && std::regex_match(path, m, sendInvoice)) {
        QString token;
        if (!bearer(request, liveTokens(m_accessTokens), &token, response))
            return;
        auto session = m_sessions.find(QString::fromStdString(m[1]));
        if (session == m_sessions.end() || session->second.closed
            || session->second.validUntil <= now)
            return badRequest(response, 21180,
                              QStringLiteral("Sesja nie istnieje lub jest zamknięta."));
        if (!jsonBody)
            return badRequest(response, 21405, QStringLiteral("Nieprawidłowy typ treści."));
        const QJsonObject body
            = QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
        const QByteArray cipher = QByteArray::fromBase64(
            body.value(QStringLiteral("encryptedInvoiceContent")).toString().toLatin1());
        bool ok = false;
        const QByteArray plain
            = TestPki::aesDecrypt(session->second.key, session->second.iv, cipher, &ok);
        if (!ok)
            return badRequest(response, 21405, QStringLiteral("Nie można odszyfrować faktury."));
        // Hash and size are checked for both the plain and the encrypted file. A missing hash
        // reads as an empty string and never matches.
        if (body.value(QStringLiteral("invoiceHash")).toString()
                != QString::fromLatin1(sha256b64(plain))
            || body.value(QStringLiteral("invoiceSize")).toInteger() != plain.size()
            || body.value(QStringLiteral("encryptedInvoiceHash")).toString()
                   != QString::fromLatin1(sha256b64(cipher))
            || body.value(QStringLiteral("encryptedInvoiceSize")).toInteger() != cipher.size())
            return badRequest(response, 21405,
                              QStringLiteral("Skrót lub rozmiar faktury niezgodny."));
        if (plain.startsWith("\xEF\xBB\xBF"))
            return badRequest(response, 21405, QStringLiteral("Faktura zawiera znacznik BOM."));
        // Measured on the decrypted file: 1,000,000 bytes pass, 1,000,001 do not.
        if (plain.size() > 1000000)
            return badRequest(response, 21405, QStringLiteral("Faktura przekracza 1 MB."));
        // From here on the invoice has been received: a duplicate or one refused for its date is
        // kept in this list as well, with the refusal shown only in its status.
        m_invoices << plain;
        const QString reference = newReference("EE");
        Invoice invoice;
        invoice.session = session->first;
        invoice.hash = QString::fromLatin1(sha256b64(plain));
        invoice.status = m_invoiceStatus;
        // Counted over the whole server and not per session: after three invoices in one session,
        // the first of the next has 4. Within a session the numbers still rise in the order of
        // arrival, which the list below sorts by.
        invoice.ordinal = int(m_invoices.size());
        const QString text = QString::fromUtf8(plain);
        // Elements with or without a namespace prefix.
        static const QRegularExpression sellerPattern(
            QStringLiteral("<(?:\\w+:)?Podmiot1>.*?<(?:\\w+:)?NIP>([0-9]{10})<"),
            QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression kindPattern(
            QStringLiteral("<(?:\\w+:)?RodzajFaktury>([^<]*)<"));
        static const QRegularExpression numberPattern(QStringLiteral("<(?:\\w+:)?P_2>([^<]*)<"));
        // The first NIP behind the start of Podmiot1 is taken, across line breaks, so the buyer's
        // number further down is not picked up when the seller has one.
        const QString seller = sellerPattern.match(text).captured(1);
        const QString kind = kindPattern.match(text).captured(1);
        const QString number = numberPattern.match(text).captured(1);
        // All three parts are needed, as in "1234567890|VAT|FV/1". Otherwise the key stays empty,
        // and the loop below never takes such an invoice for a duplicate.
        if (!seller.isEmpty() && !kind.isEmpty() && !number.isEmpty())
            invoice.duplicateKey = seller + QLatin1Char('|') + kind + QLatin1Char('|') + number;
        // KSeF keeps each seller's kind and number once: a second file under them, the same
        // or another, is a duplicate of the one it accepted.
        for (const auto &[earlierReference, earlier] : m_invoiceStates) {
            // Only an accepted invoice blocks its number; after a refused one the same number may
            // be sent again.
            if (invoice.duplicateKey.isEmpty() || earlier.duplicateKey != invoice.duplicateKey
                || earlier.status != 200)
                continue;
            // Only a success turns into a duplicate; another status chosen by the test, such as
            // 430, stays. If the test chose 440 itself, the accepted invoice found here is still
            // named in it.
            if (invoice.status == 200)
                invoice.status = 440;
            if (invoice.status == 440) {
                invoice.originalKsefNumber = earlier.ksefNumber;
                invoice.originalSession = earlier.session;
            }
            break;
        }
        // KSeF refuses an invoice dated after the day it receives it, that day being Poland's.
        static const QRegularExpression issueDatePattern(
            QStringLiteral("<(?:\\w+:)?P_1>([0-9]{4}-[0-9]{2}-[0-9]{2})<"));
        const QDate issued
            = QDate::fromString(issueDatePattern.match(text).captured(1), Qt::ISODate);
        // At 22:30 UTC on 30 June it is 00:30 on 1 July in Warsaw, so an invoice dated 1 July is
        // accepted although the UTC day is still June.
        const QDate polishToday
            = now.toTimeZone(QTimeZone(QByteArrayLiteral("Europe/Warsaw"))).date();
        // A file with no readable P_1 skips this check. It comes after the search for duplicates,
        // so for a future date 450 replaces whatever status was set before.
        if (issued.isValid() && issued > polishToday) {
            invoice.status = 450;
            invoice.semanticError
                = QStringLiteral("Data wystawienia faktury (P_1) %1 nie może być późniejsza niż "
                                 "data przyjęcia dokumentu do systemu KSeF (%2).")
                      .arg(issued.toString(Qt::ISODate), polishToday.toString(Qt::ISODate));
        }
        static const QRegularExpression nipPattern(QStringLiteral("<NIP>([0-9]{10})</NIP>"));
        QString nip = nipPattern.match(text).captured(1);
        if (nip.isEmpty())
            nip = QStringLiteral("5265877635");
        // The counter was raised by newReference() above, so each invoice gets another number,
        // even for the same NIP and day. A counter of 26 is written as 00000000001A.
        const QString first
            = nip + QLatin1Char('-') + now.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-')
              + QStringLiteral("%1").arg(m_counter, 12, 16, QLatin1Char('0')).toUpper();
        // The checksum covers the 32 characters before it, dashes included: 10 + 1 + 8 + 1 + 12.
        // With its own dash and two digits the number has 35.
        invoice.ksefNumber = first + QLatin1Char('-') + crc8(first.toLatin1());
        m_invoiceStates[reference] = invoice;
        m_lastInvoice = reference;
        // Must stay behind the storing above: the client can then find the invoice in the
        // session's list, and sending the same file again meets the duplicate check.
        if (m_lostSendReplies > 0) {
            // The invoice is in; its answer never reaches the program (a proxy's time-out).
            --m_lostSendReplies;
            response.status = m_lostSendStatus;
            // A 504 carries a web page, as from a proxy, so the client has to cope with a body
            // that is not JSON; other statuses carry a JSON problem.
            if (m_lostSendStatus == 504) {
                response.set_content("<html><body>504 Gateway Time-out</body></html>", "text/html");
            } else {
                QJsonObject problem;
                problem.insert(QStringLiteral("title"), QStringLiteral("Internal Server Error"));
                problem.insert(QStringLiteral("status"), m_lostSendStatus);
                problem.insert(QStringLiteral("detail"), QStringLiteral("Wystąpił błąd serwera."));
                response.set_content(
                    QJsonDocument(problem).toJson(QJsonDocument::Compact).toStdString(),
                    "application/problem+json");
            }
            return;
        }
        QJsonObject o;
        o.insert(QStringLiteral("referenceNumber"), reference);
        return json(response, 202, o);
    }
    static const std::regex invoiceStatus("sessions/([0-9A-Z-]{36})/invoices/([0-9A-Z-]{36})");
    if (method == "GET" && std::regex_match(path, m, invoiceStatus)) {
        QString token;
        if (!bearer(request, liveTokens(m_accessTokens), &token, response))
            return;
        auto invoice = m_invoiceStates.find(QString::fromStdString(m[2]));
        // The invoice must belong to the session named in the path; under another session it
        // counts as not found. Whether that session is still open does not matter.
        if (invoice == m_invoiceStates.end()
            || invoice->second.session != QString::fromStdString(m[1]))
            return badRequest(response, 21405, QStringLiteral("Nie znaleziono faktury."));
        return json(response, 200, invoiceJson(invoice->first, invoice->second, now));
    }
    static const std::regex sessionInvoices("sessions/([0-9A-Z-]{36})/invoices");
    if (method == "GET" && std::regex_match(path, m, sessionInvoices)) {
        QString token;
        if (!bearer(request, liveTokens(m_accessTokens), &token, response))
            return;
        const QString session = QString::fromStdString(m[1]);
        if (m_sessions.find(session) == m_sessions.end())
            return badRequest(response, 21180, QStringLiteral("Sesja nie istnieje."));
        std::vector<std::pair<QString, Invoice>> listed;
        for (const auto &[reference, invoice] : m_invoiceStates) {
            if (invoice.session == session)
                listed.emplace_back(reference, invoice);
        }
        // The map is ordered by reference text; sorting by ordinal puts the invoices in the order
        // they were sent.
        std::sort(listed.begin(), listed.end(),
                  [](const auto &a, const auto &b) { return a.second.ordinal < b.second.ordinal; });
        int pageSize = 10;
        if (request.has_param("pageSize"))
            pageSize = std::max(
                10, std::min(1000, std::atoi(request.get_param_value("pageSize").c_str())));
        // The test's own size wins and may be below 10, so a few invoices are enough to make
        // several pages.
        if (m_listPageSize > 0)
            pageSize = m_listPageSize;
        // The continuation token is simply the index of the first invoice of the next page.
        const int first = request.has_header("x-continuation-token")
                              ? std::atoi(request.get_header_value("x-continuation-token").c_str())
                              : 0;
        QJsonArray invoices;
        for (int i = first; i < int(listed.size()) && i < first + pageSize; ++i)
            invoices.append(invoiceJson(listed[size_t(i)].first, listed[size_t(i)].second, now));
        QJsonObject o;
        o.insert(QStringLiteral("invoices"), invoices);
        // With 25 invoices and pages of 10 the answers carry "10", then "20", then no token, which
        // ends the listing. Exactly 20 invoices end with the second page, with no empty third one.
        if (first + pageSize < int(listed.size()))
            o.insert(QStringLiteral("continuationToken"), QString::number(first + pageSize));
        return json(response, 200, o);
    }
    // Reached when no branch took the request, which includes a known path asked for with the
    // wrong method.
    response.status = 404;
}
