#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

class HttpConnectionCache;

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// One HTTP request as every network peer of the program sends it.
struct HttpRequest
{
    // "GET" and "POST" are the usual ones; any other token ("DELETE", "PUT") is sent as is.
    QByteArray method = "GET";
    // An absolute http:// or https:// address; other schemes are refused.
    QString url;
    // Only https:// is let through (a peer that receives secrets); plain http is refused
    // before any connection is made, and never followed by a redirect.
    bool httpsOnly = false;
    HttpHeaders headers;
    // Sent for every method except GET and HEAD (an empty POST sends an empty body).
    QByteArray body;
    // Time-outs in milliseconds; 0 or less means no limit.
    int connectTimeoutMs = 10000;
    int totalTimeoutMs = 60000;
    // The transfer is aborted as soon as the body would grow beyond this; 0 or less: no limit.
    qint64 maxBodyBytes = 32 * 1024 * 1024;
    bool followRedirects = true;
    // An extra file of trusted certificate authorities (PEM) used in place of the system's
    // store; empty: the system store. Peers are verified either way.
    QString caFile;
    // Connections left open by earlier requests through the same cache are used again
    // (keep-alive) instead of a new connection and TLS handshake; null: a connection of its
    // own, closed at the end of the request.
    std::shared_ptr<HttpConnectionCache> connections;
};

// Why an exchange did not complete, in the kinds a user can act on.
enum class HttpFailure {
    None,
    InvalidAddress, // not an http(s) address, or plain http where https is required
    HostNotFound,   // the name does not resolve
    ConnectFailed,  // no connection to the host (refused, unreachable)
    TimedOut,       // no connection or no whole answer within the time allowed
    Certificate,    // the server's certificate was refused
    Handshake,      // the TLS handshake failed otherwise (broken off, nothing in common)
    AnswerTooLarge, // the answer outgrew its limit
    ConnectionLost, // the connection broke during the exchange
    Other
};

// The failure in Polish words for a message box ("nie odnaleziono serwera ...");
// "" when the exchange completed.
QString httpFailureText(HttpFailure failure);

struct HttpResponse
{
    // True when a complete answer arrived, whatever its status code.
    bool completed = false;
    int statusCode = 0;
    // Headers of the final answer (after redirects), in the order received.
    HttpHeaders headers;
    QByteArray body;
    // Why the exchange failed; empty when completed. Never holds request headers or body.
    // libcurl's English words, for the log; `failure` is the kind to tell the user.
    QString errorText;
    HttpFailure failure = HttpFailure::None;

    bool isSuccess() const { return completed && statusCode >= 200 && statusCode < 300; }
    // Value of the first header of that name (case-insensitive); empty when absent.
    QByteArray header(const QByteArray &name) const;
};

// The open connections of one client that sends a series of requests to the same server.
// A connection is only used again for the same host and port under the same trust settings
// (CA file, checks); every new connection has its certificate and host name checked. When
// the server has closed a kept connection, libcurl notices before sending, or repeats the
// request on a new connection when the old one broke before any answer came. A request that
// may have reached the server is never repeated: a method that means the same when it arrives
// twice (GET, HEAD, PUT, DELETE, OPTIONS) may go again, a POST only while its body has not
// been handed over whole (an empty body is whole from the start),
// so an invoice the server took but did not answer is not sent twice. The cache closes its
// connections when the last request holding it is done and the cache is destroyed. Any
// thread may use it.
class HttpConnectionCache
{
public:
    HttpConnectionCache();
    ~HttpConnectionCache();
    HttpConnectionCache(const HttpConnectionCache &) = delete;
    HttpConnectionCache &operator=(const HttpConnectionCache &) = delete;

private:
    friend class HttpTransport;
    struct Shared;
    std::unique_ptr<Shared> d;
};

// The program's one HTTP(S) client over libcurl. Certificates and host names are always
// verified, TLS 1.2 is the lowest version spoken, only http and https are followed.
// Calls block the calling thread; any thread may call, each call uses its own handle.
// Failures are reported in the response, never thrown and never logged here: each caller
// writes its own error line.
class HttpTransport
{
public:
    static HttpResponse perform(const HttpRequest &request);
    static HttpResponse get(const QString &url, const HttpHeaders &headers = {});
    static HttpResponse post(const QString &url, const QByteArray &body,
                             const HttpHeaders &headers = {});

    // libcurl's process-wide initialisation, done once whichever thread comes first.
    // Every other user of libcurl in the program (the mail client) calls it too.
    static void globalInit();
};
