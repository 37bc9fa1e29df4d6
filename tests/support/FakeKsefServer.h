#pragma once

#include "TestPki.h"

#include <httplib.h>

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <functional>
#include <vector>

// A loopback KSeF API 2.0 over HTTPS for one test, made from the official OpenAPI document:
// public-key certificates of its own keys, challenge, KSeF-token authentication, status,
// redeem, refresh, online session, invoice send and invoice status. It is strict the way
// KSeF is: it decrypts the token, the session key and every invoice and answers 400 with an
// ExceptionResponse to a wrong padding, challenge, time stamp, hash, size, content type or a
// byte-order mark, and 401 without a valid Bearer token. Tests script other answers (403,
// 410, 429 with Retry-After, stalls, any body) and the authentication and invoice states.
// Like KSeF it answers 440 (duplicate) to an invoice whose seller's NIP (Podmiot1), kind
// (RodzajFaktury) and number (P_2) match an invoice it accepted, the same file or another,
// naming the original's KSeF number and session; and 450 to an invoice whose issue date (P_1)
// is after its own day in Poland. A session is closed by its close request
// (recorded) and takes no invoice afterwards; its invoices stay readable. It speaks HTTPS
// only: a plain-HTTP request never reaches its handlers.
// Its certificate is issued by a CA of the test, trusted through the client's CA file.
class FakeKsefServer
{
public:
    struct Received
    {
        std::string method;
        std::string path;
        httplib::Headers headers;
        std::string body;
        // The client's port: requests over one kept connection share it.
        int remotePort = -1;
    };

    // PEM files go into folder. The server certificate names serverNames (by default the
    // loopback address the client reaches it by). A connection carries up to 100 requests;
    // one left idle longer than keepAliveSeconds is closed without notice, as servers drop
    // idle connections.
    explicit FakeKsefServer(const QString &folder,
                            const QStringList &serverNames = {QStringLiteral("127.0.0.1")},
                            int keepAliveSeconds = 5);
    ~FakeKsefServer();
    FakeKsefServer(const FakeKsefServer &) = delete;
    FakeKsefServer &operator=(const FakeKsefServer &) = delete;

    // "https://127.0.0.1:<port>/v2"
    QString apiAddress() const;
    // The CA file the client must trust.
    QString caFile() const { return m_caFile; }

    // The KSeF token it accepts (of the NIP inside it).
    void setKsefToken(const QString &token)
    {
        std::lock_guard l(m_mutex);
        m_ksefToken = token;
    }
    void setAccessLifetimeSeconds(int s)
    {
        std::lock_guard l(m_mutex);
        m_accessLifetime = s;
    }
    void setRefreshLifetimeSeconds(int s)
    {
        std::lock_guard l(m_mutex);
        m_refreshLifetime = s;
    }
    void setSessionLifetimeSeconds(int s)
    {
        std::lock_guard l(m_mutex);
        m_sessionLifetime = s;
    }
    // Moves the server's clock (tests that let tokens expire move the client's clock alike).
    // Every answer carries its clock in its Date, as KSeF's do.
    void setClockOffsetSeconds(int s)
    {
        std::lock_guard l(m_mutex);
        m_clockOffset = s;
    }
    QDateTime ksefNow() const;
    // Moves the Date of its answers by s seconds from the clock it dates its tokens by: a
    // KSeF whose Date and validUntil disagree.
    void setDateSkewSeconds(int s)
    {
        std::lock_guard l(m_mutex);
        m_dateSkew = s;
    }
    // Whether its answers carry a Date (they do unless told otherwise; proxies may drop it).
    void setSendsDate(bool sends)
    {
        std::lock_guard l(m_mutex);
        m_sendsDate = sends;
    }
    bool sendsDate() const
    {
        std::lock_guard l(m_mutex);
        return m_sendsDate;
    }
    // The authentication statuses the next status requests report, in order; when the
    // queue is empty: 200.
    void queueAuthStatus(int code)
    {
        std::lock_guard l(m_mutex);
        m_authStatuses.push_back(code);
    }
    // The invoice state of the invoices sent from now on (default 200 with a KSeF number).
    void setInvoiceStatus(int code)
    {
        std::lock_guard l(m_mutex);
        m_invoiceStatus = code;
    }
    // The next `times` invoices sent are received and kept, but instead of their reference
    // the program gets this status (a proxy's 504 by default, or KSeF's own 5xx).
    void loseSendReplies(int times, int status = 504)
    {
        std::lock_guard l(m_mutex);
        m_lostSendReplies = times;
        m_lostSendStatus = status;
    }
    // The sessions opened and the sessions closed, in order.
    QStringList openedSessions() const
    {
        std::lock_guard l(m_mutex);
        return m_opened;
    }
    QStringList closedSessions() const
    {
        std::lock_guard l(m_mutex);
        return m_closed;
    }
    // Pages of the session's invoice list this long (0: as the request asks).
    void setListPageSize(int size)
    {
        std::lock_guard l(m_mutex);
        m_listPageSize = size;
    }
    // The invoice state of the invoice already received under the reference.
    void setInvoiceStatusOf(const QString &reference, int code)
    {
        std::lock_guard l(m_mutex);
        auto i = m_invoiceStates.find(reference);
        if (i != m_invoiceStates.end())
            i->second.status = code;
    }
    // Any answer instead of the real one, for the next `times` requests of the method whose
    // path (after "/v2/") matches the regular expression: status, body, content type, extra
    // headers, and a stall before answering (ms); or no answer at all, the connection broken.
    struct Scripted
    {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
        httplib::Headers headers;
        int stallMs = 0;
        int times = 1;
        // The connection breaks after the request was received whole: no answer arrives.
        bool dropConnection = false;
        // Run on the server's thread before the answer goes (what happens meanwhile on the
        // client's computer).
        std::function<void()> before;
    };
    void script(const std::string &method, const std::string &pathPattern, const Scripted &answer);

    // How long one second of its Retry-After lasts for the client under test (the client's
    // retryAfterSecondMs; 1000 unless the test shortens KSeF's waits).
    void setRetryAfterSecondMs(int ms)
    {
        std::lock_guard l(m_mutex);
        m_retryAfterSecondMs = ms;
    }
    // The requests received while the Retry-After of one of its 429 answers still ran: by
    // the real clock (in seconds of setRetryAfterSecondMs) and by the program's clock alike,
    // so a test that moves the program's clock past the wait ends it. A Retry-After given as
    // an HTTP date counts from the answer's Date (else now); one that names no wait, none.
    int requestsInsideRetryAfter() const
    {
        std::lock_guard l(m_mutex);
        return m_insideRetryAfter;
    }

    // Requests received, in order; and the count of those whose path after "/v2/" matches.
    std::vector<Received> requests() const;
    int count(const std::string &method, const std::string &pathPattern) const;
    // The connections the requests came over (distinct client ports).
    int connectionCount() const;
    // The connections it holds open now, in use or kept idle for the next request.
    int openConnections() const { return m_openConnections.load(); }
    // The plain invoices received, in order.
    QList<QByteArray> invoices() const;
    // Every token handed out (authentication, access, refresh), for tests that search for
    // them where they must not be.
    QStringList issuedTokens() const;
    // The certificates it publishes (DER) and its token key's certificate.
    QByteArray tokenCertificateDer() const { return m_tokenCertDer; }
    QByteArray symmetricCertificateDer() const { return m_symmetricCertDer; }
    // A reference of a session/invoice it knows, for direct status requests.
    QString lastSessionReference() const;
    QString lastInvoiceReference() const;
    // The KSeF number it gave the invoice of that reference.
    QString ksefNumberOf(const QString &invoiceReference) const;

    // A reply body over a thread-stopping wait; used by stalled answers.
    void stop();

private:
    struct Challenge
    {
        qint64 timestampMs = 0;
        bool used = false;
    };
    struct AuthOperation
    {
        QString authenticationToken;
        int status = 100;
        bool redeemed = false;
        qint64 statusPolls = 0;
    };
    struct Session
    {
        QByteArray key;
        QByteArray iv;
        QDateTime validUntil;
        bool closed = false;
    };
    struct Invoice
    {
        QString session;
        QString ksefNumber;
        QString hash;
        int status = 200;
        int ordinal = 0;
        // Seller's NIP, kind and number: what KSeF keeps unique.
        QString duplicateKey;
        // For a 440: the invoice KSeF holds.
        QString originalKsefNumber;
        QString originalSession;
        // A 450's detail when KSeF found the fault itself (the issue date after its day).
        QString semanticError;
    };
    struct Script
    {
        std::string method;
        std::regex pattern;
        Scripted answer;
    };

    QJsonObject invoiceJson(const QString &reference, const Invoice &invoice,
                            const QDateTime &now) const;
    void handle(const httplib::Request &request, httplib::Response &response);
    // Keeps the wait a 429 answer names, from the moment it is answered.
    void noteRetryAfter(const httplib::Headers &headers);
    void route(const std::string &method, const std::string &path, const httplib::Request &request,
               httplib::Response &response);
    bool bearer(const httplib::Request &request, const QStringList &accepted, QString *token,
                httplib::Response &response);
    static void badRequest(httplib::Response &response, int code, const QString &description);
    static void json(httplib::Response &response, int status, const QJsonObject &object);
    QString newReference(const char *kind);
    QString newToken(const char *kind, int lifetimeSeconds, QString *validUntil);

    QString m_caFile;
    QByteArray m_tokenKeyPem;
    QByteArray m_symmetricKeyPem;
    QByteArray m_tokenCertDer;
    QByteArray m_symmetricCertDer;
    std::unique_ptr<httplib::SSLServer> m_server;
    std::thread m_thread;
    int m_port = -1;
    std::atomic<int> m_openConnections{0};

    mutable std::mutex m_mutex;
    bool m_stopping = false;
    std::condition_variable m_stopped;
    QString m_ksefToken;
    int m_accessLifetime = 900;
    int m_refreshLifetime = 7 * 24 * 3600;
    int m_sessionLifetime = 12 * 3600;
    int m_clockOffset = 0;
    int m_dateSkew = 0;
    bool m_sendsDate = true;
    std::deque<int> m_authStatuses;
    int m_invoiceStatus = 200;
    std::vector<Script> m_scripts;
    std::vector<Received> m_requests;
    QList<QByteArray> m_invoices;
    QStringList m_issued;
    std::map<QString, Challenge> m_challenges;
    std::map<QString, AuthOperation> m_auth; // by reference
    std::map<QString, QDateTime> m_accessTokens;
    std::map<QString, QDateTime> m_refreshTokens;
    std::map<QString, Session> m_sessions;
    std::map<QString, Invoice> m_invoiceStates;
    QString m_lastSession;
    QString m_lastInvoice;
    int m_counter = 0;
    int m_lostSendReplies = 0;
    int m_lostSendStatus = 504;
    QStringList m_opened;
    QStringList m_closed;
    int m_listPageSize = 0;
    // The waits its 429 answers named: their ends by the real and by the program's clock.
    struct RetryAfterWait
    {
        std::chrono::steady_clock::time_point realEnd;
        QDateTime programEnd;
    };
    std::vector<RetryAfterWait> m_retryAfterWaits;
    int m_retryAfterSecondMs = 1000;
    int m_insideRetryAfter = 0;
};
