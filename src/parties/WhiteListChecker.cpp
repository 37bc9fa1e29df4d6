/*
 * Turns a typed NIP into a VAT status with a single HTTP request. getVatStatus cleans the number
 * through lookupNipDigits, fetches the JSON answer with request and reads it with parseStatus; an
 * empty result from one of these steps ends the check. The cause then stays in m_failure, with the
 * transport's own words in m_failureDetail, until the next call. setLimits has to come before
 * getVatStatus, because request copies the limits as it starts.
 */
#include "WhiteListChecker.h"

#include <Converter.h>
#include <HttpTransport.h>
#include <IIniFile.h>
#include <IdentifierChecks.h>
#include <Weakmethods.h>

#include <QJsonDocument>
#include <QJsonObject>

QString lookupNipDigits(const QString &text)
{
    // "PL 123-456-32-18" first becomes "PL1234563218" and then, without its prefix, "1234563218".
    // Blanks must go before the prefix test, or a leading one would hide the "PL".
    QString nip = removeWhitespace(text).remove(QLatin1Char('-'));
    if (nip.startsWith(QLatin1String("PL"), Qt::CaseInsensitive))
        nip = nip.mid(2);
    if (nip.size() != 10)
        return QString();
    // Compared with '0' to '9' directly because QChar::isDigit also accepts the digits of other
    // scripts, and these characters go into the request's URL.
    for (const QChar c : nip)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QString();
    return isValidNip(nip) ? nip : QString();
}

const QString WhiteListChecker::DefaultAddress = QStringLiteral("https://wl-api.mf.gov.pl/");

WhiteListChecker::WhiteListChecker(IIniFile *iniFile, const QString &nip)
    : m_iniFile(iniFile)
    , m_nip(nip)
{
    m_baseAddress = m_iniFile ? m_iniFile
                                    ->getString(QStringLiteral("Main"),
                                                QStringLiteral("whiteListAddress"), DefaultAddress)
                                    .trimmed()
                              : DefaultAddress;
    // An ini entry that is present but blank would otherwise leave only "/" as the address.
    if (m_baseAddress.isEmpty())
        m_baseAddress = DefaultAddress;
    // request appends "api/search/nip/" straight to the address, so the slash must already be
    // there.
    if (!m_baseAddress.endsWith(QLatin1Char('/')))
        m_baseAddress += QLatin1Char('/');
}

void WhiteListChecker::setLimits(int connectTimeoutMs, int totalTimeoutMs, qint64 maxAnswerBytes)
{
    m_connectTimeoutMs = connectTimeoutMs;
    m_totalTimeoutMs = totalTimeoutMs;
    m_maxAnswerBytes = maxAnswerBytes;
}

bool WhiteListChecker::isEnabled() const
{
    return !m_iniFile
           || m_iniFile->getBool(QStringLiteral("Main"), QStringLiteral("checkWhiteList"), true);
}

QString WhiteListChecker::getVatStatus()
{
    // The service takes the ten digits only; anything else would be refused by it anyway,
    // after spending one of the day's limited requests.
    m_failure.clear();
    // Both texts are reset first, so a checker used again does not report the failure of its
    // previous call.
    m_failureDetail.clear();
    const QString digits = lookupNipDigits(m_nip);
    if (digits.isEmpty()) {
        m_failure = QStringLiteral("Niepoprawny NIP: ") + m_nip;
        return QString();
    }
    const QByteArray body = request(digits);
    if (body.isEmpty()) {
        // An empty body has two causes: request failed and already gave its reason, which must be
        // kept, or the service answered 200 with nothing in it, which is explained here.
        if (m_failure.isEmpty())
            m_failure = QStringLiteral("Serwis ") + m_baseAddress
                        + QStringLiteral(" zwrócił pustą odpowiedź.");
        return QString();
    }
    const QString status = parseStatus(body);
    if (status.isEmpty())
        m_failure = QStringLiteral("Serwis ") + m_baseAddress
                    + QStringLiteral(" zwrócił odpowiedź bez statusu VAT.");
    return status;
}

QByteArray WhiteListChecker::request(const QString &digits)
{
    HttpRequest request;
    request.method = "GET";
    request.url = m_baseAddress + QStringLiteral("api/search/nip/") + digits
                  + QStringLiteral("?date=") + formatDateIso(currentDate());
    request.headers = {{"Accept", "application/json"}};
    request.connectTimeoutMs = m_connectTimeoutMs;
    request.totalTimeoutMs = m_totalTimeoutMs;
    request.maxBodyBytes = m_maxAnswerBytes;
    // Blocks the calling thread until the answer is there or a limit set above ends the call.
    const HttpResponse response = HttpTransport::perform(request);
    if (!response.completed) {
        // The user reads the cause in Polish; libcurl's own words go to the log only.
        const bool noConnection = response.failure != HttpFailure::AnswerTooLarge
                                  && response.failure != HttpFailure::ConnectionLost;
        m_failure = (noConnection ? QStringLiteral("Brak połączenia z serwisem ")
                                  : QStringLiteral("Serwis "))
                    + m_baseAddress + QStringLiteral(": ") + httpFailureText(response.failure)
                    + QLatin1Char('.');
        m_failureDetail = response.errorText;
        return QByteArray();
    }
    // A completed exchange can still be a refusal; its body is not parsed, and m_failureDetail
    // stays empty because the connection itself worked.
    if (response.statusCode != 200) {
        m_failure = QStringLiteral("Serwis ") + m_baseAddress
                    + QStringLiteral(" odpowiedział kodem HTTP ")
                    + QString::number(response.statusCode) + QLatin1Char('.');
        return QByteArray();
    }
    return response.body;
}

QString WhiteListChecker::parseStatus(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return QString();
    const QJsonValue result = document.object().value(QStringLiteral("result"));
    if (!result.isObject())
        return QString();
    const QJsonObject resultObject = result.toObject();
    // A missing "subject" and a null one differ: {"result":{}} is an unreadable answer and gives
    // an empty string, while {"result":{"subject":null}} means the register knows no such number.
    if (!resultObject.contains(QStringLiteral("subject")))
        return QString();
    const QJsonValue subject = resultObject.value(QStringLiteral("subject"));
    if (!subject.isObject())
        return QStringLiteral("Nie figuruje w rejestrze VAT");
    const QJsonValue status = subject.toObject().value(QStringLiteral("statusVat"));
    // A "statusVat" that is absent or not a string gives an empty string, which getVatStatus
    // reports as an answer without a status.
    return status.isString() ? status.toString() : QString();
}
