/*
 * Gives its caller a KSeF access token that still has life left, by the cheapest way that works:
 * the one in memory, then one renewed with the refresh token, then a full login. The constructor
 * judges the KSeF token and loads what an earlier run stored, and getAccessToken decides between
 * the three ways. The login steps hand their result on through m_accessToken and m_refreshToken
 * rather than a return value, so callers test isValid afterwards. Certificates and the encrypted
 * token pass through files in the working folder. No lock guards the tokens, so calls on one
 * client must not overlap.
 */
#include "KsefAuthClient.h"

#include "KsefBlock.h"
#include "KsefCache.h"
#include "KsefCodeTables.h"
#include "KsefCrypto.h"
#include "KsefFiles.h"

#include <ExternalPrograms.h>
#include <ILogging.h>
#include <MessageBox.h>
#include <MessageCatalogue.h>
#include <Weakmethods.h>

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>

namespace {

// Tokens expire a little before the moment KSeF names, so a request never leaves with a
// token that runs out on its way.
constexpr int kValidityMarginSeconds = 10;
// Limit given to readSmall for the helper's output: 16 * 1024 = 16384 bytes.
constexpr qint64 kMaxEncryptedTokenBytes = 16 * 1024;

void logError(const QString &text)
{
    getLogging()->error(text);
}

void logDebug(const QString &text)
{
    getLogging()->debug(text);
}

// The client's requests are made for its seller, whoever made the endpoint.
KsefEndpoint forTaxpayer(KsefEndpoint endpoint, const QString &nip)
{
    // The parameter is a copy, so the caller's endpoint keeps its own NIP. KsefBlock builds the
    // block's file name from this field, so with another NIP in it the client would look up the
    // wrong block.
    endpoint.taxpayerNip = nip;
    return endpoint;
}

// Takes the ten digits out of the token's nip segment: "|nip-1234567890|" gives "1234567890". Both
// bars and exactly ten digits are needed. Without a match captured(1) is an empty string, which
// the constructor then compares with the seller's NIP like any other result.
QString tokenNip(const QString &ksefToken)
{
    static const QRegularExpression pattern(QStringLiteral("\\|nip-([0-9]{10})\\|"));
    return pattern.match(ksefToken).captured(1);
}

} // namespace

// The comparison is strict and in milliseconds: with a margin of 10 * 1000 = 10000, a token with
// 10001 ms left is valid and one with 10000 ms is not. An empty token is invalid whatever its
// life.
bool Token::isValid() const
{
    return !token.isEmpty() && expires.remainingMs() > kValidityMarginSeconds * 1000;
}

// Has three results that callers tell apart: an empty Token when the member lacks either string, a
// Token with its text but no life when validUntil cannot be parsed, and a complete one. The last
// may still be invalid, when too little of its life is left.
Token Token::fromReply(const QJsonObject &member, const KsefReply &reply)
{
    const QJsonValue token = member.value(QLatin1String("token"));
    const QJsonValue until = member.value(QLatin1String("validUntil"));
    if (!token.isString() || !until.isString())
        return {};
    // The empty third value leaves the life unset, and the early return below relies on that.
    Token result{token.toString(), until.toString(), {}};
    bool ok = false;
    const qint64 life = KsefClock::lifeMs(result.validUntil, reply.serverDate, reply.received, &ok);
    // The text is kept although the life is unknown: a non-empty token that is not valid is what
    // makes AuthKsefToken try a second time, while noteExpiredOnArrival passes over it because its
    // life is not set.
    if (!ok) {
        logError(QStringLiteral("Failed to parse token validUntil: ") + result.validUntil);
        return result;
    }
    if (!reply.serverDate.isValid())
        logDebug(QStringLiteral("KSeF's answer has no Date: the token's life is counted by the "
                                "computer's clock"));
    // Counted from now, not from when the answer came: the moments between are its margin.
    result.expires = KsefClock::Deadline::after(life);
    return result;
}

// Members are initialised in the order of their declaration in the class, and three of them rely
// on it: m_rest needs m_endpoint, and m_cacheKey needs the trimmed m_ksefToken. The file names are
// joined to workingFolder without a separator, so the folder must end with one.
KsefAuthClient::KsefAuthClient(IConfiguration *configuration, const QString &nip,
                               const QString &ksefToken, const KsefEndpoint &endpoint)
    : m_configuration(configuration)
    , m_nip(nip)
    , m_ksefToken(ksefToken.trimmed())
    , m_endpoint(forTaxpayer(endpoint, nip))
    , m_rest(m_endpoint)
    , m_encryptedTokenPath(endpoint.workingFolder + QStringLiteral("encrypted_token.txt"))
    , m_tokensPath(endpoint.workingFolder + QStringLiteral("tokens.json"))
    , m_cacheKey(KsefCache::keyOf(endpoint.environmentName, nip, m_ksefToken))
{
    // The form is judged first, so a malformed token is reported as 197 even though its NIP would
    // not match either.
    if (!isValidKsefTokenFormat(m_ksefToken))
        m_tokenProblem = 197;
    else if (tokenNip(m_ksefToken) != m_nip)
        m_tokenProblem = 194;
    // Must come after the checks above, because loadTokensFromFile reads m_tokenProblem and loads
    // nothing for a token that failed them.
    loadTokensFromFile();
}

// Returns an empty string on every failure. The order of the checks matters: faults that no
// request can cure come first, then the token in memory, and only then the ways that send
// something to KSeF.
QString KsefAuthClient::getAccessToken()
{
    if (m_tokenProblem != 0) {
        logError(m_tokenProblem == 197
                     ? QStringLiteral("KsefAuthClient::getAccessToken the KSeF token has not the "
                                      "form of a KSeF token")
                     : QStringLiteral("KsefAuthClient::getAccessToken the KSeF token was made for "
                                      "another NIP than the seller's ")
                           + m_nip);
        return {};
    }
    if (m_endpoint.baseUrl.isEmpty() || m_endpoint.workingFolder.isEmpty()) {
        logError(
            QStringLiteral("KsefAuthClient::getAccessToken no KSeF address or working folder"));
        return {};
    }
    // Stands before the block check on purpose of order: a token already held costs no login
    // request, so it is handed out during a block too.
    if (m_accessToken.isValid()) {
        logDebug(QStringLiteral("Returning valid access token"));
        return m_accessToken.token;
    }
    // Inside KSeF's block a login would only lengthen it; the caller tells the block.
    const auto blocked = [this] {
        // Asked anew at each call of the lambda, since the block's end can change between the two
        // checks below.
        const QDateTime until = KsefBlock::until(m_endpoint);
        if (until.isValid())
            logError(QStringLiteral("KsefAuthClient::getAccessToken no login: KSeF blocks the "
                                    "requests of NIP ")
                     + m_nip + QStringLiteral(" until ")
                     + until.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        return until.isValid();
    };
    if (blocked())
        return {};
    if (refreshAccessTokenInternal()) {
        logDebug(QStringLiteral("Returning refreshed access token"));
        return m_accessToken.token;
    }
    // A block may have come into force since the first check, met by the refresh or by another
    // client, as the memory of blocks is shared. Without this second look the login would send its
    // requests into that block.
    if (blocked())
        return {};
    logDebug(QStringLiteral("Refreshing both tokens"));
    // Returns nothing, so its success is read from m_accessToken. False allows it one repetition.
    AuthKsefToken(false);
    if (m_accessToken.isValid()) {
        logDebug(QStringLiteral("Returning new access token"));
        return m_accessToken.token;
    }
    logError(QStringLiteral("KsefAuthClient::getAccessToken no valid access token"));
    return {};
}

// The refresh token stays. Since saveTokens leaves out a token that is not valid, the stored entry
// loses the refused access token as well, and a restart does not bring it back.
void KsefAuthClient::invalidateAccessToken()
{
    m_accessToken = Token();
    saveTokens();
}

void KsefAuthClient::showConnectionMessage(const QString &outcome)
{
    if (m_connectionMessageShown)
        return;
    // The class does not reset this flag, so later connection failures of the same client show no
    // box. AuthKsefToken reads it too: once the user has been told, it makes no second attempt.
    m_connectionMessageShown = true;
    // Message 202 sends the user to the internet connection: only when that failed.
    const QString text = ksefLoginFailureText(m_endpoint.faults.get(), outcome);
    if (text.isEmpty()) {
        showNumberedMessage(202);
        return;
    }
    logError(QStringLiteral("KsefAuthClient ") + text);
    showInterfaceMessageBox(mtWarning, text);
}

// Runs the login in the order its data needs. The certificates must lie in the working folder
// before the helper is started there, and the challenge's time stamp goes into the encryption
// while the challenge itself goes into the request. A step that fails ends the attempt, having
// written its reason to the log.
void KsefAuthClient::AuthKsefToken(bool retried)
{
    if (!getPublicKeyJson()) {
        logError(QStringLiteral("Auth: Failed to get public key"));
        return;
    }
    QString challenge;
    QString timestampMs;
    if (!getAuthorisationChallenge(&challenge, &timestampMs)) {
        logError(QStringLiteral("Auth: Failed to get authorisation challenge"));
        return;
    }
    const QString encrypted = encryptToken(timestampMs);
    if (encrypted.isEmpty()) {
        logError(QStringLiteral("AuthKsefToken: Failed to encrypt token"));
        return;
    }
    QString referenceNumber;
    QString authenticationToken;
    if (!authKsefTokenInternal(challenge, encrypted, &referenceNumber, &authenticationToken))
        return;
    redeemAuthTokenInternal(referenceNumber, authenticationToken);
    // Tokens that came back already expired (a clock far off) are asked for once more.
    if (!m_accessToken.isValid() && !retried && !m_connectionMessageShown
        && !m_accessToken.token.isEmpty()) {
        // The second attempt starts from the beginning with a new challenge. Passing true is what
        // keeps the recursion to one repetition.
        logError(QStringLiteral("AuthKsefToken: Fetched Invalid accessToken"));
        AuthKsefToken(true);
    }
}

// Makes sure that the environment's certificate file holds a usable set: a stored file that passes
// the check saves the request, otherwise the set is downloaded, checked and stored. True means the
// file itself is usable, not merely the answer.
bool KsefAuthClient::getPublicKeyJson()
{
    const QString path = m_endpoint.workingFolder + QStringLiteral("public_keys_")
                         + m_endpoint.environmentName + QStringLiteral(".json");
    // One moment in UTC serves the check of the stored file and of the downloaded set, so both are
    // judged alike.
    const QDateTime now = currentDateTime().toUTC();
    const auto usable = [&now](const QByteArray &json, QString *error) {
        QList<KsefCrypto::PublicKeyCertificate> certificates;
        if (!KsefCrypto::parsePublicKeyCertificates(json, &certificates, error))
            return false;
        // Both usages are required, although the login itself encrypts only the token. A file
        // whose certificate for either usage is no longer valid is therefore fetched again.
        if (!KsefCrypto::selectCertificate(certificates, QLatin1String(KsefCrypto::TokenUsage), now)
            || !KsefCrypto::selectCertificate(certificates,
                                              QLatin1String(KsefCrypto::SymmetricKeyUsage), now)) {
            *error = QStringLiteral("no valid certificate for each usage");
            return false;
        }
        return true;
    };
    if (QFileInfo::exists(path)) {
        QByteArray content;
        QString error;
        // usable runs only when the file could be read, up to 1024 * 1024 = 1048576 bytes. Neither
        // failure ends the method: the reason goes to the debug log and the download follows.
        if (KsefFiles::readSmall(path, 1024 * 1024, &content, &error) && usable(content, &error))
            return true;
        logDebug(QStringLiteral("KsefAuthClient::getPublicKeyJson stored certificates not usable: ")
                 + error);
    }
    const KsefReply reply = m_rest.send("GET", QStringLiteral("security/public-key-certificates"),
                                        QByteArray(), nullptr);
    if (!reply.ok()) {
        logError(QStringLiteral("KsefAuthClient::getPublicKeyJson ") + reply.describe());
        return false;
    }
    QString error;
    // Checked before it is written, so an unusable answer does not replace the stored file.
    if (!usable(reply.body, &error)) {
        logError(QStringLiteral("KsefAuthClient::getPublicKeyJson ") + error);
        return false;
    }
    // An empty string means success. A failed write fails the whole step, because this class hands
    // the certificates on through the file alone.
    const QString written = KsefFiles::writeOwnerOnly(path, reply.body);
    if (!written.isEmpty()) {
        logError(QStringLiteral("KsefAuthClient::getPublicKeyJson ") + written);
        return false;
    }
    return true;
}

// Fills both outputs only on success; on failure they stay as the caller set them.
bool KsefAuthClient::getAuthorisationChallenge(QString *challenge, QString *timestampMs)
{
    // The challenge request of API 2.0 carries no body.
    const KsefReply reply
        = m_rest.send("POST", QStringLiteral("auth/challenge"), QByteArray(), nullptr);
    if (!reply.ok()) {
        logError(QStringLiteral("KsefAuthClient::getAuthorisationChallenge ") + reply.describe());
        // Message 198 is for an answer in which KSeF itself names an exception. A block is left
        // out here because the caller reports it with its end.
        if (!reply.blockedUntil.isValid() && reply.isObject
            && reply.object.contains(QLatin1String("exception")))
            showNumberedMessage(198);
        return false;
    }
    const QJsonValue c = reply.object.value(QLatin1String("challenge"));
    // JSON numbers arrive as double, which holds whole milliseconds exactly up to 2^53. The cast
    // to qint64 before formatting keeps every digit: 1754300000000 stays so, where formatting the
    // double directly would give 1.7543e+12.
    const QJsonValue ms = reply.object.value(QLatin1String("timestampMs"));
    if (!reply.isObject || !c.isString() || c.toString().isEmpty() || !ms.isDouble()
        || ms.toDouble() <= 0) {
        logError(QStringLiteral("KsefAuthClient::getAuthorisationChallenge the reply lacks "
                                "challenge or timestampMs"));
        return false;
    }
    *challenge = c.toString();
    *timestampMs = QString::number(qint64(ms.toDouble()));
    return true;
}

// Lets the helper program encrypt the KSeF token together with the challenge's time stamp. The
// result comes back through the file at m_encryptedTokenPath, not through the helper's output, and
// an empty return means failure.
QString KsefAuthClient::encryptToken(const QString &timestampMs)
{
    // A stale file of an earlier run must never pass for this one.
    if (!KsefFiles::removeIfExists(m_encryptedTokenPath)) {
        logError(QStringLiteral("KsefAuthClient::encryptToken cannot remove ")
                 + m_encryptedTokenPath);
        return {};
    }
    const QStringList arguments{QStringLiteral("encrypt-token"),
                                QStringLiteral("--timestamp"),
                                timestampMs,
                                QStringLiteral("--session_type"),
                                m_endpoint.environmentName,
                                QStringLiteral("--app_name"),
                                m_endpoint.appName,
                                QStringLiteral("--working_folder"),
                                m_endpoint.workingFolder};
    // The token goes on the helper's input: a command line is visible to every user.
    if (!executeExternalProgram(m_endpoint.clientExePath, arguments, m_endpoint.programTimeoutMs,
                                {}, m_ksefToken.toUtf8() + '\n')) {
        logError(
            QStringLiteral("KsefAuthClient::encryptToken ksef_client_cli encrypt-token failed"));
        return {};
    }
    QByteArray content;
    QString error;
    // An empty file is treated as an error of its own. readSmall then reports no reason, so the
    // message below names the file instead.
    if (!KsefFiles::readSmall(m_encryptedTokenPath, kMaxEncryptedTokenBytes, &content, &error)
        || content.isEmpty()) {
        logError(QStringLiteral("KsefAuthClient::encryptToken ")
                 + (error.isEmpty() ? m_encryptedTokenPath + QStringLiteral(" is empty") : error));
        return {};
    }
    // The result is not checked: a file left behind is met by the removal at the start of the next
    // call, which does stop on failure.
    KsefFiles::removeIfExists(m_encryptedTokenPath);
    return QString::fromLatin1(content);
}

// Puts the seller's NIP in as the context of the login. For challenge C, encrypted token E and NIP
// 1234567890 the body is
// {"challenge":"C","contextIdentifier":{"type":"Nip","value":"1234567890"},"encryptedToken":"E"}.
QByteArray KsefAuthClient::buildAuthKsefTokenRequest(const QString &challenge,
                                                     const QString &encryptedToken) const
{
    QJsonObject context;
    context.insert(QStringLiteral("type"), QStringLiteral("Nip"));
    context.insert(QStringLiteral("value"), m_nip);
    QJsonObject body;
    body.insert(QStringLiteral("challenge"), challenge);
    body.insert(QStringLiteral("contextIdentifier"), context);
    body.insert(QStringLiteral("encryptedToken"), encryptedToken);
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

// Starts the authentication and returns its reference number and the temporary token that the
// status and redeem requests carry. The outputs are set only after both values have been checked.
bool KsefAuthClient::authKsefTokenInternal(const QString &challenge, const QString &encryptedToken,
                                           QString *referenceNumber, QString *authenticationToken)
{
    const QByteArray body = buildAuthKsefTokenRequest(challenge, encryptedToken);
    const KsefReply reply
        = m_rest.send("POST", QStringLiteral("auth/ksef-token"), QByteArray(), &body);
    if (!reply.ok()) {
        logError(QStringLiteral("KsefAuthClient::authKsefTokenInternal ") + reply.describe());
        return false;
    }
    // The body holds the authentication token, hence the owner-only file. It is stored before it
    // is examined, and a failed write ends the login.
    const QString written = KsefFiles::writeOwnerOnly(
        m_endpoint.workingFolder + QStringLiteral("auth_ksef_token.json"), reply.body);
    if (!written.isEmpty()) {
        logError(QStringLiteral("KsefAuthClient::authKsefTokenInternal ") + written);
        return false;
    }
    // A missing or wrongly typed member becomes an empty object or string in Qt, so the single
    // check below catches every such case.
    const QString reference = reply.object.value(QLatin1String("referenceNumber")).toString();
    const QString token = reply.object.value(QLatin1String("authenticationToken"))
                              .toObject()
                              .value(QLatin1String("token"))
                              .toString();
    // The reference number becomes part of the address of the status request, so its form is
    // checked before it is used or logged.
    if (!KsefCrypto::isReferenceNumber(reference) || token.isEmpty()) {
        logError(QStringLiteral("KsefAuthClient::authKsefTokenInternal the reply lacks "
                                "referenceNumber or authenticationToken"));
        return false;
    }
    logDebug(QStringLiteral("Authentication started: ") + reference);
    *referenceNumber = reference;
    *authenticationToken = token;
    return true;
}

// Asks for the status until KSeF names a code other than 100, the time limit passes or the wait is
// broken off, then exchanges the authentication token for the access and refresh tokens. The
// tokens held so far stay untouched unless the redeem succeeds.
void KsefAuthClient::redeemAuthTokenInternal(const QString &referenceNumber,
                                             const QString &authenticationToken)
{
    // Starts before the first request but is tested only after an answer, so the status is asked
    // at least once even with a limit of 0.
    const QDeadlineTimer limit(m_endpoint.authPollLimitMs);
    // These three outlive the loop because the report after it speaks of the last answer received.
    int code = 0;
    QString description;
    QString outcome;
    for (;;) {
        const KsefReply reply = m_rest.send("GET", QStringLiteral("auth/") + referenceNumber,
                                            authenticationToken.toUtf8(), nullptr);
        if (!reply.ok()) {
            logError(QStringLiteral("KsefAuthClient::redeemAuthTokenInternal ") + reply.describe());
            // KSeF's block is no connection fault: the caller tells it with its time.
            if (!reply.blockedUntil.isValid())
                showConnectionMessage();
            return;
        }
        if (!reply.isObject) {
            logError(QStringLiteral("redeemAuthTokenInternal: no json"));
            showConnectionMessage(reply.userText());
            return;
        }
        const QJsonObject status = reply.object.value(QLatin1String("status")).toObject();
        const QJsonValue c = status.value(QLatin1String("code"));
        // A status without a numeric code counts as 0, which leaves the loop and is reported as a
        // failed authentication.
        code = c.isDouble() ? c.toInt() : 0;
        description = reply.describe();
        outcome = reply.userText();
        logDebug(QStringLiteral("Received authentication status code: ") + QString::number(code));
        // Only 100 keeps the loop going: the answers 100, 100, 200 mean three requests with two
        // waits between them. When the limit passes, code is still 100 and the end is reported as
        // unsuccessful.
        if (code != 100 || limit.hasExpired())
            break;
        // False ends the waiting early. The code is then still 100, so nothing is redeemed.
        if (!KsefRest::wait(m_endpoint.authPollIntervalMs, m_endpoint.cancelled))
            break;
    }
    // Only a finished authentication can be redeemed; any other end is reported once with
    // KSeF's own description in the log.
    if (code != 200) {
        logError(QStringLiteral("KsefAuthClient::redeemAuthTokenInternal authentication ")
                 + referenceNumber + QStringLiteral(" ended with ") + description);
        showConnectionMessage(outcome);
        return;
    }
    const KsefReply reply = m_rest.send("POST", QStringLiteral("auth/token/redeem"),
                                        authenticationToken.toUtf8(), nullptr);
    if (!reply.ok() || !reply.isObject) {
        logError(QStringLiteral("KsefAuthClient::redeemAuthTokenInternal redeem ")
                 + reply.describe());
        return;
    }
    // The whole reply is passed on, since the tokens' life is counted with its Date and its time
    // of arrival.
    saveTokensFromRedeemResponse(reply);
}

// Acts only on a token that has its text and a known life and is still not valid. One that arrives
// with 8 s left is such a case, as 8000 ms is below the margin of 10000 ms. Missing tokens and
// unreadable expiries are logged elsewhere.
void KsefAuthClient::noteExpiredOnArrival(const Token &token, const KsefReply &reply)
{
    if (token.token.isEmpty() || !token.expires.isSet() || token.isValid())
        return;
    const KsefClock::UnusableToken unusable = KsefClock::unusableToken(
        token.validUntil, reply.serverDate, reply.received, kValidityMarginSeconds);
    logError(QStringLiteral("KsefAuthClient: KSeF's token valid until ") + token.validUntil
             + QStringLiteral(" came at ") + reply.received.toString(Qt::ISODate)
             + (reply.serverDate.isValid()
                    ? QStringLiteral(" (KSeF's Date ") + reply.serverDate.toString(Qt::ISODate)
                          + QLatin1Char(')')
                    : QStringLiteral(" (no Date in KSeF's answer)"))
             + (unusable.ksefMomentsDisagree
                    ? QStringLiteral(", past its validity by KSeF's own Date")
                    : QStringLiteral(", unusable on arrival (")
                          + QString::number(kValidityMarginSeconds)
                          + QStringLiteral(" s of its life must be left)")));
    if (unusable.ksefMomentsDisagree)
        KsefClock::forgetClockAhead();
    // The record of faults is optional; without it the log line above is all that remains.
    if (!m_endpoint.faults)
        return;
    // Copies of the endpoint point to the same record, so its two fields are tested and set
    // together under its mutex.
    std::lock_guard lock(m_endpoint.faults->mutex);
    // The first reason is kept, and the flag is set along with it so that both describe the same
    // token.
    if (m_endpoint.faults->expiredToken.isEmpty()) {
        m_endpoint.faults->expiredToken = unusable.text;
        m_endpoint.faults->tokenMomentsDisagree = unusable.ksefMomentsDisagree;
    }
}

// Replaces both tokens at once, even when the reply lacks one of them, so tokens of two different
// logins are not mixed.
void KsefAuthClient::saveTokensFromRedeemResponse(const KsefReply &reply)
{
    m_accessToken
        = Token::fromReply(reply.object.value(QLatin1String("accessToken")).toObject(), reply);
    m_refreshToken
        = Token::fromReply(reply.object.value(QLatin1String("refreshToken")).toObject(), reply);
    // Only the access token is examined: it is the one this login was made for, and the refresh
    // token is tested when it is next needed.
    noteExpiredOnArrival(m_accessToken, reply);
    if (m_accessToken.token.isEmpty())
        logError(QStringLiteral("KsefAuthClient::saveTokensFromRedeemResponse the reply lacks "
                                "accessToken"));
    logDebug(QStringLiteral("Tokens redeemed; access valid until ") + m_accessToken.validUntil
             + QStringLiteral(", refresh valid until ") + m_refreshToken.validUntil);
    saveTokens();
}

// Renews the access token alone; the refresh token stays as it is for the next time. With no
// refresh token held it returns false without a request, and getAccessToken goes on to the full
// login.
bool KsefAuthClient::refreshAccessTokenInternal()
{
    if (!m_refreshToken.isValid()) {
        logDebug(QStringLiteral("Refresh token expired on: ") + m_refreshToken.validUntil);
        return false;
    }
    const KsefReply reply = m_rest.send("POST", QStringLiteral("auth/token/refresh"),
                                        m_refreshToken.token.toUtf8(), nullptr);
    if (!reply.ok()) {
        logError(QStringLiteral("KsefAuthClient::refreshAccessTokenInternal ") + reply.describe());
        // A completed answer of 401 or 403 refuses the refresh token itself, so it is dropped from
        // memory and file and not tried again. After other failures, such as a status of 500, it
        // is kept for a later call.
        if (reply.completed && (reply.status == 401 || reply.status == 403)) {
            m_refreshToken = Token();
            saveTokens();
        }
        return false;
    }
    const Token fresh
        = Token::fromReply(reply.object.value(QLatin1String("accessToken")).toObject(), reply);
    // The new token stays in a local variable until it proves valid, so a poor answer does not
    // overwrite m_accessToken or the stored entry.
    if (!fresh.isValid()) {
        noteExpiredOnArrival(fresh, reply);
        logError(QStringLiteral("KsefAuthClient::refreshAccessTokenInternal the reply holds no "
                                "valid accessToken"));
        return false;
    }
    m_accessToken = fresh;
    logDebug(QStringLiteral("Access token refreshed, valid until ") + fresh.validUntil);
    saveTokens();
    return true;
}

// Builds the entry from both members each time, so it must be called after every change to either.
// A failed write is only logged: the tokens in memory still serve this run.
void KsefAuthClient::saveTokens()
{
    QJsonObject entry;
    addTokenToJson(entry, QStringLiteral("accessToken"), m_accessToken);
    addTokenToJson(entry, QStringLiteral("refreshToken"), m_refreshToken);
    const QString written = KsefCache::store(m_tokensPath, m_cacheKey, entry);
    if (!written.isEmpty())
        logError(QStringLiteral("KsefAuthClient::saveTokens ") + written);
}

// Counterpart of addTokenToJson. A member that was left out on saving reads as an empty object and
// gives an empty Token. The life comes from the stored deadline; validUntil is kept as text and
// not counted anew.
Token KsefAuthClient::tokenFromJson(const QJsonObject &object, const QString &name)
{
    const QJsonObject member = object.value(name).toObject();
    const QJsonValue token = member.value(QLatin1String("token"));
    const QJsonValue until = member.value(QLatin1String("validUntil"));
    if (!token.isString() || !until.isString())
        return {};
    // A token kept by an earlier version has no life of its own: it is not used.
    return Token{token.toString(), until.toString(),
                 KsefClock::Deadline::fromJson(member.value(QLatin1String("life")).toObject())};
}

// A token that is not valid is left out altogether, so the stored entry may hold both members, one
// or none.
void KsefAuthClient::addTokenToJson(QJsonObject &object, const QString &name, const Token &token)
{
    if (!token.isValid())
        return;
    QJsonObject member;
    member.insert(QStringLiteral("token"), token.token);
    member.insert(QStringLiteral("validUntil"), token.validUntil);
    member.insert(QStringLiteral("life"), token.expires.toJson());
    object.insert(name, member);
}

// Takes the tokens as stored without dropping expired ones, since getAccessToken tests them at
// use. An expired access token beside a valid refresh token thus leads to a renewal instead of a
// login.
void KsefAuthClient::loadTokensFromFile()
{
    if (m_tokenProblem != 0 || m_endpoint.workingFolder.isEmpty())
        return;
    QString error;
    const QJsonObject entry = KsefCache::load(m_tokensPath, m_cacheKey, &error);
    // On an error both tokens stay empty, so the next getAccessToken makes a full login.
    if (!error.isEmpty()) {
        logError(QStringLiteral("KsefAuthClient::loadTokensFromFile ") + error);
        return;
    }
    m_accessToken = tokenFromJson(entry, QStringLiteral("accessToken"));
    m_refreshToken = tokenFromJson(entry, QStringLiteral("refreshToken"));
    logDebug(QStringLiteral("Loaded tokens from file: access ")
             + (m_accessToken.isValid() ? QStringLiteral("valid") : QStringLiteral("invalid"))
             + QStringLiteral(", refresh ")
             + (m_refreshToken.isValid() ? QStringLiteral("valid") : QStringLiteral("invalid")));
}
