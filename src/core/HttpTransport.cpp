#include "HttpTransport.h"

#include <QFile>
#include <QUrl>

#include <curl/curl.h>

#include <cstring>
#include <mutex>

namespace {

struct Exchange
{
    HttpResponse *response = nullptr;
    qint64 maxBodyBytes = 0;
    bool bodyTooLarge = false;
};

// The body of a request other than GET and HEAD, handed to libcurl piece by piece so that
// the transport knows when the whole of it has gone to the connection.
struct Upload
{
    const QByteArray *body = nullptr;
    qint64 position = 0;
    // Every byte was handed over once (true from the start for an empty body): from then on
    // the server may have the request, and it must not go again.
    bool whole = false;
    bool idempotent = true;
    int attempts = 0;
    bool refusedRepeat = false;
};

size_t sendBody(char *buffer, size_t size, size_t count, void *user)
{
    auto *up = static_cast<Upload *>(user);
    const qint64 left = up->body->size() - up->position;
    const qint64 n = qMin<qint64>(left, static_cast<qint64>(size * count));
    if (n > 0) {
        memcpy(buffer, up->body->constData() + up->position, static_cast<size_t>(n));
        up->position += n;
    }
    if (up->position >= up->body->size())
        up->whole = true;
    return static_cast<size_t>(n);
}

// libcurl rewinds the body before it repeats a request on a new connection.
int rewindBody(void *user, curl_off_t offset, int origin)
{
    auto *up = static_cast<Upload *>(user);
    if ((up->whole && !up->idempotent) || origin != SEEK_SET || offset != 0) {
        up->refusedRepeat = up->whole;
        return CURL_SEEKFUNC_CANTSEEK;
    }
    up->position = 0;
    return CURL_SEEKFUNC_OK;
}

// Called before each attempt of the request goes out; a second attempt of a request that
// may have reached the server is stopped here (an empty body needs no rewind, so libcurl
// would repeat it without asking).
int beforeRequest(void *user, char *, char *, int, int)
{
    auto *up = static_cast<Upload *>(user);
    ++up->attempts;
    if (up->attempts > 1 && !up->idempotent && up->whole) {
        up->refusedRepeat = true;
        return CURL_PREREQFUNC_ABORT;
    }
    return CURL_PREREQFUNC_OK;
}

size_t receiveBody(char *data, size_t size, size_t count, void *user)
{
    auto *ex = static_cast<Exchange *>(user);
    const size_t n = size * count;
    if (ex->maxBodyBytes > 0
        && ex->response->body.size() + static_cast<qint64>(n) > ex->maxBodyBytes) {
        ex->bodyTooLarge = true;
        return 0; // any count other than n makes libcurl abort the transfer
    }
    ex->response->body.append(data, static_cast<qsizetype>(n));
    return n;
}

size_t receiveHeader(char *data, size_t size, size_t count, void *user)
{
    auto *ex = static_cast<Exchange *>(user);
    const size_t n = size * count;
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(n)).trimmed();
    // Each status line starts a new answer (a redirect, a "100 Continue"); only the
    // headers of the last one belong to the response.
    if (line.startsWith("HTTP/")) {
        ex->response->headers.clear();
    } else if (!line.isEmpty()) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            ex->response->headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return n;
}

struct CurlHandle
{
    CURL *handle = curl_easy_init();
    curl_slist *headers = nullptr;
    ~CurlHandle()
    {
        curl_slist_free_all(headers);
        if (handle)
            curl_easy_cleanup(handle);
    }
};

HttpResponse failed(const QString &text, HttpFailure failure)
{
    HttpResponse r;
    r.errorText = text;
    r.failure = failure;
    return r;
}

HttpFailure failureOf(CURLcode rc)
{
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return HttpFailure::HostNotFound;
    case CURLE_COULDNT_CONNECT:
        return HttpFailure::ConnectFailed;
    case CURLE_OPERATION_TIMEDOUT:
        return HttpFailure::TimedOut;
    case CURLE_SSL_CONNECT_ERROR:
        return HttpFailure::Handshake;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        return HttpFailure::Certificate;
    case CURLE_FILESIZE_EXCEEDED:
        return HttpFailure::AnswerTooLarge;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        return HttpFailure::ConnectionLost;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return HttpFailure::InvalidAddress;
    default:
        return HttpFailure::Other;
    }
}

} // namespace

QString httpFailureText(HttpFailure failure)
{
    switch (failure) {
    case HttpFailure::None:
        return QString();
    case HttpFailure::InvalidAddress:
        return QStringLiteral("adres serwisu jest niepoprawny");
    case HttpFailure::HostNotFound:
        return QStringLiteral("nie odnaleziono serwera (sprawdź połączenie z internetem i adres "
                              "serwisu)");
    case HttpFailure::ConnectFailed:
        return QStringLiteral("serwer nie przyjął połączenia");
    case HttpFailure::TimedOut:
        return QStringLiteral("serwer nie odpowiedział w wyznaczonym czasie");
    case HttpFailure::Certificate:
        return QStringLiteral("nie udało się zestawić bezpiecznego połączenia (certyfikat "
                              "serwera nie został przyjęty)");
    case HttpFailure::Handshake:
        return QStringLiteral("nie udało się zestawić bezpiecznego połączenia (serwer przerwał "
                              "uzgadnianie szyfrowania)");
    case HttpFailure::AnswerTooLarge:
        return QStringLiteral("odpowiedź serwera jest za duża");
    case HttpFailure::ConnectionLost:
        return QStringLiteral("połączenie zostało przerwane w trakcie wymiany danych");
    case HttpFailure::Other:
        break;
    }
    return QStringLiteral("błąd połączenia");
}

// libcurl's share object holding the connection cache; libcurl asks it to lock while one
// request takes a connection out or puts one back.
struct HttpConnectionCache::Shared
{
    CURLSH *share = nullptr;
    std::mutex locks[CURL_LOCK_DATA_LAST];

    static void lock(CURL *, curl_lock_data data, curl_lock_access, void *user)
    {
        static_cast<Shared *>(user)->locks[data].lock();
    }
    static void unlock(CURL *, curl_lock_data data, void *user)
    {
        static_cast<Shared *>(user)->locks[data].unlock();
    }
};

HttpConnectionCache::HttpConnectionCache()
    : d(std::make_unique<Shared>())
{
    HttpTransport::globalInit();
    d->share = curl_share_init();
    if (!d->share)
        return;
    curl_share_setopt(d->share, CURLSHOPT_LOCKFUNC, &Shared::lock);
    curl_share_setopt(d->share, CURLSHOPT_UNLOCKFUNC, &Shared::unlock);
    curl_share_setopt(d->share, CURLSHOPT_USERDATA, d.get());
    // Connections only: TLS sessions are not resumed, so each new connection is a full
    // handshake with the server's certificate checked.
    if (curl_share_setopt(d->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT) != CURLSHE_OK) {
        curl_share_cleanup(d->share);
        d->share = nullptr;
    }
}

HttpConnectionCache::~HttpConnectionCache()
{
    if (d->share)
        curl_share_cleanup(d->share);
}

QByteArray HttpResponse::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

void HttpTransport::globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpResponse HttpTransport::get(const QString &url, const HttpHeaders &headers)
{
    HttpRequest request;
    request.url = url;
    request.headers = headers;
    return perform(request);
}

HttpResponse HttpTransport::post(const QString &url, const QByteArray &body,
                                 const HttpHeaders &headers)
{
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.body = body;
    request.headers = headers;
    return perform(request);
}

HttpResponse HttpTransport::perform(const HttpRequest &request)
{
    globalInit();

    const QUrl url(request.url, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != "http" && scheme != "https"))
        return failed(QStringLiteral("invalid address: ") + request.url,
                      HttpFailure::InvalidAddress);
    if (request.httpsOnly && scheme != "https")
        return failed(QStringLiteral("not an https:// address: ") + request.url,
                      HttpFailure::InvalidAddress);
    const QByteArray encodedUrl = url.toEncoded();
    const QByteArray method = request.method.toUpper();

    CurlHandle curl;
    if (!curl.handle)
        return failed(QStringLiteral("libcurl could not create a handle"), HttpFailure::Other);
    CURL *h = curl.handle;

    HttpResponse response;
    Exchange ex;
    ex.response = &response;
    ex.maxBodyBytes = request.maxBodyBytes;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(h, CURLOPT_URL, encodedUrl.constData());
    if (request.connections && request.connections->d->share)
        curl_easy_setopt(h, CURLOPT_SHARE, request.connections->d->share);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, request.httpsOnly ? "https" : "http,https");
    curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    const QByteArray caFile = QFile::encodeName(request.caFile);
    if (!caFile.isEmpty())
        curl_easy_setopt(h, CURLOPT_CAINFO, caFile.constData());
    if (request.connectTimeoutMs > 0)
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeoutMs));
    if (request.totalTimeoutMs > 0)
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(request.totalTimeoutMs));
    if (request.maxBodyBytes > 0) {
        // Refuses at once an answer that announces a larger body.
        curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(request.maxBodyBytes));
    }
    if (request.followRedirects) {
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
        // A secure request must never be redirected to plain http.
        curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR,
                         scheme == "https" || request.httpsOnly ? "https" : "http,https");
    }

    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &receiveBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &ex);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &receiveHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &ex);

    const bool sendsBody = method != "GET" && method != "HEAD";
    Upload upload;
    upload.body = &request.body;
    // The methods that mean the same when they arrive twice.
    upload.idempotent = !sendsBody || method == "PUT" || method == "DELETE" || method == "OPTIONS";
    upload.whole = request.body.isEmpty();
    curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, &beforeRequest);
    curl_easy_setopt(h, CURLOPT_PREREQDATA, &upload);
    if (method == "GET") {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else {
        if (method != "POST")
            curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.constData());
        if (method == "POST" || !request.body.isEmpty()) {
            // Read through a callback, not given whole: libcurl then has to ask before it
            // sends the body a second time.
            curl_easy_setopt(h, CURLOPT_POST, 1L);
            curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(request.body.size()));
            curl_easy_setopt(h, CURLOPT_READFUNCTION, &sendBody);
            curl_easy_setopt(h, CURLOPT_READDATA, &upload);
            curl_easy_setopt(h, CURLOPT_SEEKFUNCTION, &rewindBody);
            curl_easy_setopt(h, CURLOPT_SEEKDATA, &upload);
        }
    }

    for (const auto &hd : request.headers) {
        // "Name;" is libcurl's way to send a header with an empty value.
        const QByteArray line = hd.second.isEmpty() ? QByteArray(hd.first + ';')
                                                    : QByteArray(hd.first + ": " + hd.second);
        curl.headers = curl_slist_append(curl.headers, line.constData());
    }
    if (sendsBody) // no round trip waiting for "100 Continue"
        curl.headers = curl_slist_append(curl.headers, "Expect:");
    if (curl.headers)
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, curl.headers);

    const CURLcode rc = curl_easy_perform(h);
    if (rc != CURLE_OK) {
        HttpResponse r;
        r.failure = failureOf(rc);
        if (ex.bodyTooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
            r.failure = HttpFailure::AnswerTooLarge;
            r.errorText = QStringLiteral("response body larger than %1 bytes")
                              .arg(request.maxBodyBytes);
        } else if (upload.refusedRepeat) {
            r.failure = HttpFailure::ConnectionLost;
            r.errorText = QStringLiteral("the connection broke after the whole request was "
                                         "sent and before any answer; not sent again, the "
                                         "server may have received it");
        } else {
            r.errorText = errorBuffer[0] ? QString::fromUtf8(errorBuffer)
                                         : QString::fromUtf8(curl_easy_strerror(rc));
            // The request had gone out on a connection (a kept one) that broke, and libcurl's
            // new connection for it failed: the broken connection is the cause, not what the
            // attempt to reconnect met.
            if (upload.attempts > 0
                && (r.failure == HttpFailure::Certificate || r.failure == HttpFailure::Handshake
                    || r.failure == HttpFailure::ConnectFailed)) {
                r.failure = HttpFailure::ConnectionLost;
                r.errorText = QStringLiteral("the connection broke during the request and a "
                                             "new one failed: ")
                              + r.errorText;
            }
        }
        long code = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
        r.statusCode = static_cast<int>(code);
        return r;
    }

    long code = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
    response.statusCode = static_cast<int>(code);
    response.completed = true;
    return response;
}
