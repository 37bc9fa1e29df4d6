#pragma once

#include <HttpTransport.h>

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

class HttpConnectionCache;

// Why a request of a client failed: the first such failure since the client last cleared it
// is the cause the user is told when an operation gives up, not what a later request (a
// reconnection, the session's list) met after it.
struct KsefFault
{
    // No request failed (none may have been made at all).
    bool any = false;
    // KSeF answered, with an error status; else the connection failed (failure says how).
    bool answered = false;
    int status = 0;
    HttpFailure failure = HttpFailure::None;
    // For the log (the transport's words, or the status with KSeF's codes and descriptions)
    // and for the user (in Polish).
    QString logText;
    QString userText;
};

// Shared by the requests of one client across its helpers; the first fault is kept, and
// how far the computer's clock is from KSeF's, as KSeF's last answer with a Date showed it.
struct KsefFaults
{
    std::mutex mutex;
    KsefFault first;
    // Some request got KSeF's answer (whatever its status).
    bool answered = false;
    bool clockKnown = false;
    qint64 clockAheadSeconds = 0;
    // The user's sentence on a token KSeF gave that could not be used when it came
    // (KsefClock::unusableToken); empty when none was.
    QString expiredToken;
    // That token's end was at or before KSeF's own Date: the Date tells nothing about the
    // computer's clock then.
    bool tokenMomentsDisagree = false;
};

// Everything a KSeF client needs to know about where and how it talks: the API of one
// environment, the working folder, the helper program, the limits of waiting.
struct KsefEndpoint
{
    // The API address of the environment, ending with "/" (paths are appended).
    QString baseUrl;
    // Why the configured address cannot be used (it is not https://), naming the setting;
    // every request then fails with this text and nothing is sent.
    QString addressProblem;
    // "prod", "demo" or "test"; names the public-key file and keys the caches.
    QString environmentName;
    // The taxpayer (NIP) the requests are made for. KSeF counts its limits by taxpayer: a
    // block it sets for one holds every request made for that taxpayer (KsefBlock).
    QString taxpayerNip;
    // A PEM file of trusted authorities in place of the system store; empty: the system's.
    QString caFile;
    // The data folder (ending with "/") and its KSeF working folder.
    QString dataFolder;
    QString workingFolder;
    QString clientExePath;
    QString appName;
    int connectTimeoutMs = 10000;
    int totalTimeoutMs = 60000;
    // The helper program gets this long for one run.
    int programTimeoutMs = 60000;
    // An answer 429 is repeated after its Retry-After as long as the wait is at most this
    // and no more than three times; a longer wait, one that cannot be read, or the wait of
    // the answer after the last repeat is kept as the taxpayer's block.
    int retryAfterLimitSeconds = 60;
    // How long one second of a Retry-After lasts here (tests shorten KSeF's waits).
    int retryAfterSecondMs = 1000;
    // The wait for the end of an authentication: one status request each interval.
    int authPollIntervalMs = 1000;
    int authPollLimitMs = 120000;
    // Asked during every wait: true stops it (the request then counts as failed).
    std::function<bool()> cancelled;
    // The connections kept open between the requests of one client (login, session, every
    // invoice and status): one TLS handshake serves many requests. Null: each request opens
    // and closes its own.
    std::shared_ptr<HttpConnectionCache> connections;
    // Where its requests note their first failure; null: not noted.
    std::shared_ptr<KsefFaults> faults;
};

// One answer of KSeF.
struct KsefReply
{
    bool completed = false;
    int status = 0;
    QByteArray body;
    // The transport failure; empty when an answer arrived. The transport's own (English)
    // words, for the log.
    QString transportError;
    // Its kind, which the user is told in words of their own (userText).
    HttpFailure failure = HttpFailure::None;
    // The body as a JSON object; isObject false when it is none.
    QJsonObject object;
    bool isObject = false;
    // A 429's wait in seconds as its Retry-After names it (KsefBlock::retryAfterSeconds), or
    // KsefBlock::UnreadableWaitSeconds when it names none that can be read; -1 for any other
    // answer.
    qint64 retryAfterSeconds = -1;
    // KSeF blocks the taxpayer's requests until then: this answer was a 429 beyond the waits
    // taken here, or (not completed) the request was not sent at all, as a block kept from
    // an earlier answer was still in force. Invalid otherwise.
    QDateTime blockedUntil;

    // KSeF's clock when it answered (its Date, UTC), and the computer's clock when the answer
    // came; serverDate is invalid when the answer has no Date.
    QDateTime serverDate;
    QDateTime received;

    // KSeF's successes: 200, 201, 202 and 204.
    bool ok() const;
    // Why the exchange failed, for the log: the transport error, or the status with KSeF's
    // own codes and descriptions (never a token: error answers carry none).
    QString describe() const;
    // The same for the user, in Polish: the connection's failure as its cause ("połączenie
    // zostało przerwane…"), or the status with KSeF's own descriptions.
    QString userText() const;
};

// What the user is told when no login could be had, by what the client's requests met
// (faults, may be null): KSeF's error answer, a server certificate that was refused (with the
// transport's cause), or the end of an authentication KSeF reports as failed (outcome, KSeF's
// own description). Where KSeF answered every request, a token that could not be used when it
// came is the cause (told as KsefClock::unusableToken judged it), else the answers themselves
// are told. Empty when
// the connection itself failed: message 202 is the text then. A difference of a minute or more
// between the computer's clock and KSeF's (known from a Date) is added, except when KSeF's Date
// contradicts the end it gave its own token.
QString ksefLoginFailureText(KsefFaults *faults, const QString &outcome);

// One blocking HTTPS request at a time to one KSeF environment: peers always verified,
// time-outs and a size limit on every answer, 429 waited out and repeated; a longer 429 is
// kept as the taxpayer's block, and nothing is sent for that taxpayer while it lasts.
class KsefRest
{
public:
    explicit KsefRest(const KsefEndpoint &endpoint);

    // method "GET" or "POST"; path without a leading "/"; bearer empty: no Authorization;
    // body null: none sent (KSeF takes no body where it expects none), else JSON.
    KsefReply send(const QByteArray &method, const QString &path, const QByteArray &bearer,
                   const QByteArray *jsonBody) const;
    // The same with further request headers (such as a continuation token).
    KsefReply send(const QByteArray &method, const QString &path, const QByteArray &bearer,
                   const QByteArray *jsonBody,
                   const QList<QPair<QByteArray, QByteArray>> &extraHeaders) const;

    // Waits up to ms while the window stays painted; false when the wait was cancelled.
    static bool wait(int ms, const std::function<bool()> &cancelled);

private:
    KsefEndpoint m_endpoint;
};
