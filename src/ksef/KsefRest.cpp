#include "KsefRest.h"

#include "KsefBlock.h"
#include "KsefClock.h"

#include <Converter.h>
#include <HttpTransport.h>
#include <ILogging.h>
#include <Weakmethods.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>

namespace {

void logError(const QString &text)
{
    if (ILogging *log = getLogging())
        log->error(text);
}

// KSeF's answers are small; a larger one is a proxy page or a fault, never read whole.
constexpr qint64 kMaxReplyBytes = 2 * 1024 * 1024;
constexpr int kMaxRetries = 3;

QString joinDetails(const QJsonArray &details)
{
    QStringList parts;
    for (const QJsonValue &d : details) {
        if (d.isString())
            parts << d.toString();
    }
    return parts.join(QStringLiteral("; "));
}

} // namespace

bool KsefReply::ok() const
{
    return completed && (status == 200 || status == 201 || status == 202 || status == 204);
}

QString KsefReply::describe() const
{
    if (!completed)
        return transportError;
    QString text = QStringLiteral("HTTP %1").arg(status);
    if (!isObject) {
        if (!body.isEmpty())
            text += QStringLiteral(", not a JSON object (%1 bytes)").arg(body.size());
        return text;
    }
    QStringList parts;
    const QJsonObject exception = object.value(QLatin1String("exception")).toObject();
    for (const QJsonValue &v : exception.value(QLatin1String("exceptionDetailList")).toArray()) {
        const QJsonObject d = v.toObject();
        QString part = QString::number(d.value(QLatin1String("exceptionCode")).toInt())
                       + QLatin1Char(' ')
                       + d.value(QLatin1String("exceptionDescription")).toString();
        const QString details = joinDetails(d.value(QLatin1String("details")).toArray());
        if (!details.isEmpty())
            part += QStringLiteral(" (") + details + QLatin1Char(')');
        parts << part;
    }
    if (object.contains(QLatin1String("title")) || object.contains(QLatin1String("detail"))) {
        QString part = object.value(QLatin1String("title")).toString();
        const QString detail = object.value(QLatin1String("detail")).toString();
        if (!detail.isEmpty())
            part += QStringLiteral(": ") + detail;
        for (const QJsonValue &v : object.value(QLatin1String("errors")).toArray()) {
            const QJsonObject e = v.toObject();
            part += QStringLiteral("; ") + QString::number(e.value(QLatin1String("code")).toInt())
                    + QLatin1Char(' ') + e.value(QLatin1String("description")).toString();
        }
        parts << part;
    }
    const QJsonObject statusObject = object.value(QLatin1String("status")).toObject();
    if (!statusObject.isEmpty()) {
        QString part = QString::number(statusObject.value(QLatin1String("code")).toInt())
                       + QLatin1Char(' ')
                       + statusObject.value(QLatin1String("description")).toString();
        const QString details = joinDetails(statusObject.value(QLatin1String("details")).toArray());
        if (!details.isEmpty())
            part += QStringLiteral(" (") + details + QLatin1Char(')');
        parts << part;
    }
    if (!parts.isEmpty())
        text += QStringLiteral(": ") + parts.join(QStringLiteral(" | "));
    return text;
}

QString KsefReply::userText() const
{
    if (completed) {
        // KSeF's codes and descriptions are its own Polish words; a body that is no JSON
        // object (a proxy's page) says nothing worth showing.
        return isObject ? describe() : QStringLiteral("HTTP %1").arg(status);
    }
    // The program's own words in the interface's language, as the sentence they stand in.
    if (blockedUntil.isValid())
        return translateText(QStringLiteral("KSeF nie przyjmuje żądań do %1 (przekroczony "
                                            "limit); nic nie wysłano"))
            .arg(blockedUntil.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    switch (failure) {
    case HttpFailure::None:
        // Refused before any connection: the address of the settings, told in Polish.
        return transportError;
    case HttpFailure::Certificate:
        // Which certificate and why is the transport's (OpenSSL's) own text: the user or
        // whoever helps needs it to tell a wrong address from a missing authority.
        return translateText(httpFailureText(failure)) + QStringLiteral(": ") + transportError;
    case HttpFailure::ConnectionLost:
        // The transport never repeats a request that may have reached KSeF.
        return translateText(QStringLiteral("połączenie z KSeF zostało przerwane, zanim "
                                            "nadeszła odpowiedź; KSeF mógł otrzymać żądanie, więc "
                                            "nie zostało ono powtórzone"));
    default:
        return translateText(httpFailureText(failure));
    }
}

QString ksefLoginFailureText(KsefFaults *faults, const QString &outcome)
{
    KsefFault fault;
    bool answered = false;
    bool clockKnown = false;
    qint64 clockAheadSeconds = 0;
    QString expiredToken;
    if (faults) {
        std::lock_guard lock(faults->mutex);
        fault = faults->first;
        answered = faults->answered;
        clockKnown = faults->clockKnown;
        clockAheadSeconds = faults->clockAheadSeconds;
        expiredToken = faults->expiredToken;
    }
    // Every part of the sentence in the interface's language, as the clock's sentence is.
    QString text;
    if (fault.any && fault.answered)
        text = translateText(QStringLiteral(
                                 "Nie udało się zalogować do KSeF: KSeF odpowiedział błędem (%1)."))
                   .arg(fault.userText);
    else if (fault.any && fault.failure == HttpFailure::Certificate)
        text = translateText(QStringLiteral("Nie udało się połączyć z KSeF: %1."))
                   .arg(fault.userText);
    else if (!outcome.isEmpty())
        text = translateText(QStringLiteral("Nie udało się zalogować do KSeF: uwierzytelnianie "
                                            "zakończyło się niepowodzeniem (%1)."))
                   .arg(outcome);
    else if (!fault.any && !expiredToken.isEmpty())
        text = expiredToken;
    // KSeF's answers tell that the connection works, with a Date or without one.
    else if (!fault.any && (answered || clockKnown))
        text = translateText(QStringLiteral("Nie udało się zalogować do KSeF, choć KSeF "
                                            "odpowiedział na każde żądanie."));
    // The token's sentence judged the clock itself: by KSeF's own moments, which no setting
    // of this computer's clock changes (and a Date KSeF's own token contradicts measures
    // nothing), or by this computer's clock with its own advice.
    if (!expiredToken.isEmpty() && text == expiredToken)
        clockKnown = false;
    if (!text.isEmpty() && clockKnown && KsefClock::differenceMatters(clockAheadSeconds))
        text += QLatin1Char(' ') + KsefClock::differenceText(clockAheadSeconds);
    return text;
}

KsefRest::KsefRest(const KsefEndpoint &endpoint)
    : m_endpoint(endpoint)
{}

bool KsefRest::wait(int ms, const std::function<bool()> &cancelled)
{
    QDeadlineTimer deadline(ms);
    const bool withEvents = QCoreApplication::instance()
                            && QThread::currentThread() == QCoreApplication::instance()->thread();
    while (!deadline.hasExpired()) {
        if (cancelled && cancelled())
            return false;
        const int step = int(qMin<qint64>(50, deadline.remainingTime()));
        if (withEvents)
            QCoreApplication::processEvents(QEventLoop::AllEvents, step);
        QThread::msleep(ulong(qMax(0, qMin<qint64>(step, deadline.remainingTime()))));
    }
    return !(cancelled && cancelled());
}

KsefReply KsefRest::send(const QByteArray &method, const QString &path, const QByteArray &bearer,
                         const QByteArray *jsonBody) const
{
    return send(method, path, bearer, jsonBody, {});
}

KsefReply KsefRest::send(const QByteArray &method, const QString &path, const QByteArray &bearer,
                         const QByteArray *jsonBody,
                         const QList<QPair<QByteArray, QByteArray>> &extraHeaders) const
{
    if (!m_endpoint.addressProblem.isEmpty()) {
        KsefReply refused;
        refused.transportError = m_endpoint.addressProblem;
        return refused;
    }
    HttpRequest request;
    request.method = method;
    request.url = m_endpoint.baseUrl + path;
    // The tokens go in every request: never over plain http, whatever the address says.
    request.httpsOnly = true;
    request.connectTimeoutMs = m_endpoint.connectTimeoutMs;
    request.totalTimeoutMs = m_endpoint.totalTimeoutMs;
    request.maxBodyBytes = kMaxReplyBytes;
    request.followRedirects = false;
    request.caFile = m_endpoint.caFile;
    request.connections = m_endpoint.connections;
    request.headers.append(qMakePair(QByteArray("Accept"), QByteArray("application/json")));
    if (!bearer.isEmpty())
        request.headers.append(
            qMakePair(QByteArray("Authorization"), QByteArray("Bearer ") + bearer));
    request.headers.append(extraHeaders);
    if (jsonBody) {
        request.headers.append(
            qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
        request.body = *jsonBody;
    }

    KsefReply reply;
    for (int attempt = 0;; ++attempt) {
        // A request inside KSeF's block would only lengthen it; the block may also have been
        // noted by another client while this one waited to retry.
        if (const QDateTime until = KsefBlock::until(m_endpoint); until.isValid()) {
            KsefReply refused;
            refused.blockedUntil = until;
            refused.transportError = QStringLiteral("KSeF blocks the requests of NIP ")
                                     + m_endpoint.taxpayerNip + QStringLiteral(" until ")
                                     + until.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                     + QStringLiteral("; nothing sent");
            return refused;
        }
        const HttpResponse response = HttpTransport::perform(request);
        reply = KsefReply();
        reply.completed = response.completed;
        reply.status = response.statusCode;
        reply.body = response.body;
        reply.transportError = response.errorText;
        reply.failure = response.failure;
        reply.received = currentDateTime();
        if (reply.completed && m_endpoint.faults) {
            std::lock_guard lock(m_endpoint.faults->mutex);
            m_endpoint.faults->answered = true;
        }
        if (reply.completed) {
            reply.serverDate = KsefClock::httpDate(response.header("Date"), reply.received);
            if (reply.serverDate.isValid() && m_endpoint.faults) {
                std::lock_guard lock(m_endpoint.faults->mutex);
                m_endpoint.faults->clockKnown = true;
                m_endpoint.faults->clockAheadSeconds
                    = KsefClock::aheadSeconds(reply.serverDate, reply.received);
                KsefClock::noteClockAhead(m_endpoint.faults->clockAheadSeconds);
            }
            const QJsonDocument doc = QJsonDocument::fromJson(reply.body);
            reply.isObject = doc.isObject();
            if (reply.isObject)
                reply.object = doc.object();
        }
        if (!reply.completed || reply.status != 429) {
            // A 401 is answered by a new login; the rest is a cause worth telling.
            if (!reply.ok() && reply.status != 401 && m_endpoint.faults) {
                std::lock_guard lock(m_endpoint.faults->mutex);
                KsefFault &first = m_endpoint.faults->first;
                if (!first.any) {
                    first.any = true;
                    first.answered = reply.completed;
                    first.status = reply.status;
                    first.failure = reply.failure;
                    first.logText = QString::fromLatin1(method) + QLatin1Char(' ') + path
                                    + QStringLiteral(": ") + reply.describe();
                    first.userText = reply.userText();
                }
            }
            return reply;
        }
        // KSeF names the wait in seconds, or (as HTTP allows) as a date. A wait that cannot be
        // read is no reason to come back at once: coming back inside the block lengthens it.
        const QByteArray named = response.header("Retry-After");
        qint64 seconds
            = KsefBlock::retryAfterSeconds(named, response.header("Date"), currentDateTime());
        const bool readable = seconds >= 0;
        if (!readable) {
            seconds = KsefBlock::UnreadableWaitSeconds;
            logError(
                QStringLiteral("KsefRest::send %1 %2: HTTP 429 with Retry-After \"%3\", "
                               "which names no wait; taken as a block of %4 s")
                    .arg(QString::fromLatin1(method), path, QString::fromLatin1(named.left(80)))
                    .arg(seconds));
        }
        reply.retryAfterSeconds = seconds;
        // Every 429 is the taxpayer's block until the wait KSeF named is over, and it is kept
        // before any of that wait goes by: a program that dies while it waits here (killed,
        // the computer switched off) must not come back inside the block, not even to close
        // its old session, as a request inside it lengthens it.
        bool own = false;
        reply.blockedUntil = KsefBlock::note(m_endpoint, seconds, &own);
        // A 429 that is not waited out here (too long, or the repeats are spent, or the wait
        // was cancelled, or a longer block was set meanwhile) holds the next request of any
        // client, the next invoice's included, until its end.
        if (!own || !readable || seconds > m_endpoint.retryAfterLimitSeconds
            || attempt >= kMaxRetries
            || !wait(int(seconds) * m_endpoint.retryAfterSecondMs, m_endpoint.cancelled))
            return reply;
        // Waited out: the block kept for this wait is over (unless another client set a later
        // one meanwhile, which the next round refuses).
        KsefBlock::release(m_endpoint, reply.blockedUntil);
    }
}
