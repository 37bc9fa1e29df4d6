/*
 * Keeps one online KSeF session usable across runs: it is read from the cache file at
 * construction, handed out while valid, replaced when not, and closed or forgotten on request.
 * Opening is a chain: an access token, a fresh symmetric key made by an external program, the POST
 * that opens the session, then the key file renamed after the session and the session saved.
 * m_session is the state shared by these steps, and an opening replaces it only once the key file
 * is in place. An opening that fails after the key was made removes the plain key again.
 */
#include "KsefSessionClient.h"

#include "KsefAuthClient.h"
#include "KsefCache.h"
#include "KsefCrypto.h"
#include "KsefFiles.h"

#include <ExternalPrograms.h>
#include <ILogging.h>
#include <Weakmethods.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <cstdio>

namespace {

// A session this close to its end counts as expired already, so that a request started with it
// does not outlive it on the way.
constexpr int kValidityMarginSeconds = 10;

void logError(const QString &text)
{
    getLogging()->error(text);
}

void logDebug(const QString &text)
{
    getLogging()->debug(text);
}

// One fixed name for the key of a session still being opened: KSeF assigns the reference number
// only in its answer, so the key cannot bear its final name yet.
QString plainKeyPath(const QString &workingFolder)
{
    return workingFolder + QStringLiteral("session_key.plain");
}

} // namespace

bool KsefSession::isValid() const
{
    // The margin is turned into milliseconds: with 10 seconds, 10000 ms left is already invalid
    // and 10001 ms is still valid. A default-constructed session has no reference number and so is
    // invalid whatever its deadline says.
    return !referenceNumber.isEmpty() && expires.remainingMs() > kValidityMarginSeconds * 1000;
}

KsefSessionClient::KsefSessionClient(IConfiguration *configuration, KsefAuthClient *authClient,
                                     const KsefEndpoint &endpoint)
    : m_authClient(authClient)
    , m_configuration(configuration)
    , m_endpoint(endpoint)
    , m_rest(endpoint)
    , m_sessionPath(endpoint.workingFolder + QStringLiteral("session.json"))
{
    // Needs m_authClient, m_endpoint and m_sessionPath set, as the cache entry is looked up by the
    // auth client's cache key. The auth client is therefore used from construction on and must
    // outlive this object.
    loadSessionFromFile();
}

QString KsefSessionClient::sessionKeyPath(const QString &workingFolder,
                                          const QString &referenceNumber)
{
    // The folder is joined without a separator, so it must end with one: "/data/" and reference
    // "ABC" give "/data/session_ABC.key".
    return workingFolder + QStringLiteral("session_") + referenceNumber + QStringLiteral(".key");
}

QString KsefSessionClient::getSessionReferenceNumber()
{
    // Both conditions are tested on every call, because the session can expire and its key file
    // can disappear while this object lives.
    if (m_session.isValid()
        && QFileInfo::exists(sessionKeyPath(m_endpoint.workingFolder, m_session.referenceNumber))) {
        logDebug(QStringLiteral("Returning valid session reference number"));
        return m_session.referenceNumber;
    }
    // An expired session, or one whose key is gone, is of no use: forget it with its key.
    if (!m_session.referenceNumber.isEmpty())
        dropSession();
    logDebug(QStringLiteral("Invalid or no session, opening a new one"));
    // OpenSession returns nothing: its success is read from m_session. As no usable session is
    // left in it at this point, a failure at any step shows as an invalid session below.
    OpenSession(QStringLiteral("FA (3)"), QStringLiteral("1-0E"), QStringLiteral("FA"));
    if (m_session.isValid())
        return m_session.referenceNumber;
    logError(QStringLiteral("KsefSessionClient::getSessionReferenceNumber no session could be "
                            "opened"));
    return {};
}

void KsefSessionClient::dropSession()
{
    // The reference becomes part of a file name, so only one of the proper form may lead to a
    // removal.
    if (KsefCrypto::isReferenceNumber(m_session.referenceNumber))
        KsefFiles::removeIfExists(
            sessionKeyPath(m_endpoint.workingFolder, m_session.referenceNumber));
    // The session must be emptied before saving: saveSessionToJson then writes an entry without a
    // session, and the next run does not load the forgotten one.
    m_session = KsefSession();
    saveSessionToJson();
}

void KsefSessionClient::closeSession()
{
    // Copied because dropSession empties m_session, while the reference is still needed for the
    // path and the log texts.
    const QString reference = m_session.referenceNumber;
    if (reference.isEmpty())
        return;
    // No request is sent for an expired session, nor for a malformed reference, which would
    // otherwise go into the request path.
    if (!m_session.isValid() || !KsefCrypto::isReferenceNumber(reference)) {
        dropSession();
        return;
    }
    QString access = m_authClient->getAccessToken();
    if (access.isEmpty()) {
        logError(QStringLiteral("KsefSessionClient::closeSession session ") + reference
                 + QStringLiteral(" not closed: no access token; kept for the next run"));
        return;
    }
    const QString path = QStringLiteral("sessions/online/") + reference + QStringLiteral("/close");
    KsefReply reply = m_rest.send("POST", path, access.toUtf8(), nullptr);
    // A 401 is taken as a refused token, not a refused close: one new token and one more try. If
    // no new token comes, reply keeps the first 401 and the session is kept below.
    if (reply.completed && reply.status == 401) {
        m_authClient->invalidateAccessToken();
        access = m_authClient->getAccessToken();
        if (!access.isEmpty())
            reply = m_rest.send("POST", path, access.toUtf8(), nullptr);
    }
    if (reply.ok()) {
        // Success falls through to dropSession at the end, as the refusal branch does; only the
        // branch that keeps the session returns early.
        logDebug(QStringLiteral("Closed session ") + reference);
    } else if (reply.completed && reply.status >= 400 && reply.status < 500 && reply.status != 401
               && reply.status != 429) {
        logError(QStringLiteral("KsefSessionClient::closeSession session ") + reference
                 + QStringLiteral(" not closed, forgotten: ") + reply.describe());
    } else {
        // Reached by a request that did not complete, a 5xx, a 401 that outlasted the retry, and a
        // 429. So 404 forgets the session, while 503 keeps it for another try.
        logError(QStringLiteral("KsefSessionClient::closeSession session ") + reference
                 + QStringLiteral(" not closed, kept for the next run: ") + reply.describe());
        return;
    }
    dropSession();
}

bool KsefSessionClient::GenerateEncryptedSymmetricKey(QString *encryptedKey,
                                                      QString *initializationVector)
{
    const QString keyJson = m_endpoint.workingFolder + QStringLiteral("session_key.json");
    // Both files must be gone before the program runs. Otherwise leftovers of an earlier run could
    // pass the checks below as its result, pairing an old key with a new session.
    if (!KsefFiles::removeIfExists(keyJson)
        || !KsefFiles::removeIfExists(plainKeyPath(m_endpoint.workingFolder))) {
        logError(QStringLiteral("KsefSessionClient::GenerateEncryptedSymmetricKey cannot remove "
                                "the key files of an earlier run"));
        return false;
    }
    const QStringList arguments{QStringLiteral("generate-session-key"),
                                QStringLiteral("--session_type"),
                                m_endpoint.environmentName,
                                QStringLiteral("--app_name"),
                                m_endpoint.appName,
                                QStringLiteral("--working_folder"),
                                m_endpoint.workingFolder};
    if (!executeExternalProgram(m_endpoint.clientExePath, arguments, m_endpoint.programTimeoutMs)) {
        logError(
            QStringLiteral("GenerateEncryptedSymmetricKey: Failed to execute ksef_client_cli"));
        return false;
    }
    QByteArray content;
    QString error;
    if (!KsefFiles::readSmall(keyJson, 64 * 1024, &content, &error)) {
        logError(QStringLiteral("KsefSessionClient::GenerateEncryptedSymmetricKey ") + error);
        return false;
    }
    // Malformed JSON gives an empty object here, whose values are not strings, so it ends in the
    // same error as a missing field.
    const QJsonObject o = QJsonDocument::fromJson(content).object();
    const QJsonValue key = o.value(QLatin1String("encryptedSymmetricKey"));
    const QJsonValue iv = o.value(QLatin1String("initializationVector"));
    // The output pointers are written only after every check has passed, so on false the caller's
    // strings are unchanged. The plain key file must exist too, since extractSession has to rename
    // it.
    if (!key.isString() || !iv.isString() || key.toString().isEmpty() || iv.toString().isEmpty()
        || !QFileInfo::exists(plainKeyPath(m_endpoint.workingFolder))) {
        logError(QStringLiteral("KsefSessionClient::GenerateEncryptedSymmetricKey ") + keyJson
                 + QStringLiteral(" lacks encryptedSymmetricKey or initializationVector"));
        return false;
    }
    *encryptedKey = key.toString();
    *initializationVector = iv.toString();
    logDebug(QStringLiteral("GenerateEncryptedSymmetricKey: Successfully generated key and IV"));
    return true;
}

void KsefSessionClient::OpenSession(const QString &systemCode, const QString &schemaVersion,
                                    const QString &value)
{
    // The token is asked for first: without one, no key is generated and no key file is left to
    // remove.
    QString access = m_authClient->getAccessToken();
    if (access.isEmpty()) {
        logDebug(QStringLiteral("OpenSession: Access token is empty"));
        return;
    }
    QString key;
    QString iv;
    if (!GenerateEncryptedSymmetricKey(&key, &iv)) {
        logError(QStringLiteral("OpenSession: Failed to generate encrypted symmetric key"));
        KsefFiles::removeIfExists(plainKeyPath(m_endpoint.workingFolder));
        return;
    }
    QJsonObject formCode;
    formCode.insert(QStringLiteral("systemCode"), systemCode);
    formCode.insert(QStringLiteral("schemaVersion"), schemaVersion);
    formCode.insert(QStringLiteral("value"), value);
    QJsonObject encryption;
    encryption.insert(QStringLiteral("encryptedSymmetricKey"), key);
    encryption.insert(QStringLiteral("initializationVector"), iv);
    QJsonObject request;
    request.insert(QStringLiteral("formCode"), formCode);
    request.insert(QStringLiteral("encryption"), encryption);
    // Built once and used by both tries, so the retry sends the same key and IV that belong to the
    // plain key file on disk.
    const QByteArray body = QJsonDocument(request).toJson(QJsonDocument::Compact);

    KsefReply reply
        = m_rest.send("POST", QStringLiteral("sessions/online"), access.toUtf8(), &body);
    if (reply.completed && reply.status == 401) {
        // The access token was refused before its time: one new token, one more try.
        m_authClient->invalidateAccessToken();
        access = m_authClient->getAccessToken();
        if (!access.isEmpty())
            reply = m_rest.send("POST", QStringLiteral("sessions/online"), access.toUtf8(), &body);
    }
    // Covers a refused retry, a lost connection and a success whose body is not a JSON object. The
    // plain key belongs to no session then and is removed.
    if (!reply.ok() || !reply.isObject) {
        logError(QStringLiteral("KsefSessionClient::OpenSession Exception: ") + reply.describe());
        KsefFiles::removeIfExists(plainKeyPath(m_endpoint.workingFolder));
        return;
    }
    const QString written = KsefFiles::writeOwnerOnly(
        m_endpoint.workingFolder + QStringLiteral("open_session.json"), reply.body);
    // Failing to write this copy of the answer is only logged; the session is taken from the reply
    // in memory.
    if (!written.isEmpty())
        logError(QStringLiteral("KsefSessionClient::OpenSession ") + written);
    extractSession(reply);
}

void KsefSessionClient::extractSession(const KsefReply &reply)
{
    const QString plain = plainKeyPath(m_endpoint.workingFolder);
    // Stays empty unless the reply passes each check, so all the failures meet in the one isValid
    // test below.
    KsefSession fresh;
    const QJsonValue reference = reply.object.value(QLatin1String("referenceNumber"));
    const QJsonValue until = reply.object.value(QLatin1String("validUntil"));
    if (reference.isString() && until.isString()
        && KsefCrypto::isReferenceNumber(reference.toString())) {
        bool ok = false;
        // validUntil is on KSeF's clock, so the remaining life is worked out with the reply's
        // server date and its moment of receipt, then kept as a deadline.
        const qint64 life
            = KsefClock::lifeMs(until.toString(), reply.serverDate, reply.received, &ok);
        if (ok)
            fresh = KsefSession{reference.toString(), until.toString(),
                                KsefClock::Deadline::after(life)};
        else
            logError(QStringLiteral("Failed to parse session validUntil: ") + until.toString());
    }
    if (!fresh.isValid()) {
        logError(QStringLiteral("KsefSessionClient::extractSession the reply holds no valid "
                                "referenceNumber and validUntil"));
        KsefFiles::removeIfExists(plain);
        return;
    }
    const QString keyPath = sessionKeyPath(m_endpoint.workingFolder, fresh.referenceNumber);
    // The rename comes before m_session is set and saved: a session is recorded only when its key
    // is stored under its name. Renaming also leaves no second copy of the key under the temporary
    // name.
    if (std::rename(QFile::encodeName(plain).constData(), QFile::encodeName(keyPath).constData())
        != 0) {
        logError(QStringLiteral("KsefSessionClient::extractSession cannot keep the session key in ")
                 + keyPath);
        KsefFiles::removeIfExists(plain);
        return;
    }
    m_session = fresh;
    logDebug(QStringLiteral("Extracted session: ") + m_session.referenceNumber
             + QStringLiteral("  ") + m_session.validUntil);
    saveSessionToJson();
}

void KsefSessionClient::saveSessionToJson()
{
    // An invalid session leaves the entry empty, and storing that is how a dropped session is
    // erased from the cache.
    QJsonObject entry;
    if (m_session.isValid()) {
        QJsonObject session;
        session.insert(QStringLiteral("referenceNumber"), m_session.referenceNumber);
        session.insert(QStringLiteral("validUntil"), m_session.validUntil);
        session.insert(QStringLiteral("life"), m_session.expires.toJson());
        entry.insert(QStringLiteral("session"), session);
    }
    const QString written = KsefCache::store(m_sessionPath, m_authClient->cacheKey(), entry);
    if (!written.isEmpty())
        logError(QStringLiteral("KsefSessionClient::saveSessionToJson ") + written);
}

KsefSession KsefSessionClient::sessionFromJson(const QJsonObject &object)
{
    // A missing or mistyped "session" becomes an empty object, so an empty cache entry yields an
    // empty session.
    const QJsonObject session = object.value(QLatin1String("session")).toObject();
    const QJsonValue reference = session.value(QLatin1String("referenceNumber"));
    const QJsonValue until = session.value(QLatin1String("validUntil"));
    if (!reference.isString() || !until.isString()
        || !KsefCrypto::isReferenceNumber(reference.toString()))
        return {};
    // A session kept by an earlier version has no life of its own: it is not used.
    return KsefSession{
        reference.toString(), until.toString(),
        KsefClock::Deadline::fromJson(session.value(QLatin1String("life")).toObject())};
}

void KsefSessionClient::loadSessionFromFile()
{
    // Without a folder the cache path would be a bare "session.json", relative to the current
    // directory.
    if (m_endpoint.workingFolder.isEmpty())
        return;
    QString error;
    const QJsonObject entry = KsefCache::load(m_sessionPath, m_authClient->cacheKey(), &error);
    if (!error.isEmpty()) {
        logError(QStringLiteral("KsefSessionClient::loadSessionFromFile ") + error);
        return;
    }
    // An expired session is kept in memory on purpose: its reference is needed to find and remove
    // its key file when it is dropped.
    m_session = sessionFromJson(entry);
    if (!entry.isEmpty())
        logDebug(QStringLiteral("Loaded ")
                 + (m_session.isValid() ? QStringLiteral("VALID") : QStringLiteral("INVALID"))
                 + QStringLiteral(" session from file"));
}
