#pragma once

#include "KsefClock.h"
#include "KsefRest.h"

#include <QJsonObject>
#include <QString>

class IConfiguration;
class KsefAuthClient;

// One online session of KSeF: its reference number and the moment it expires.
struct KsefSession
{
    QString referenceNumber;
    // As KSeF sends it, on KSeF's clock.
    QString validUntil;
    // When it expires, measured from the opening's answer as a token's life is.
    KsefClock::Deadline expires;

    // The rule of Token::isValid applied to the session.
    bool isValid() const;
};

// Keeps the online session into which invoices are sent. The session is cached in
// session.json of the working folder under the environment, the seller and a hash of the
// KSeF token; its plain symmetric key lives beside it in a 0600 file named after the
// session and is removed with it.
class KsefSessionClient
{
public:
    KsefSessionClient(IConfiguration *configuration, KsefAuthClient *authClient,
                      const KsefEndpoint &endpoint);

    // The reference of a valid session, opening one when needed; empty when none could be
    // opened (the reason logged). An expired session is never returned.
    QString getSessionReferenceNumber();
    // KSeF refused the session: it is forgotten with its key.
    void dropSession();
    // Closes the cached session, so that KSeF prepares its collective UPO, and forgets it.
    // An expired session (KSeF closed it itself) is only forgotten. When KSeF cannot be
    // reached the session is kept, logged, for the next run to close; an answer that refuses
    // the close (KSeF no longer knows it) forgets it. Nothing is told the user.
    void closeSession();
    // The reference of the cached session, valid or not; empty when none.
    QString cachedSession() const { return m_session.referenceNumber; }

    // The file of a session's plain key (32 bytes key, 16 bytes IV) in the working folder.
    static QString sessionKeyPath(const QString &workingFolder, const QString &referenceNumber);

private:
    void OpenSession(const QString &systemCode, const QString &schemaVersion, const QString &value);
    bool GenerateEncryptedSymmetricKey(QString *encryptedKey, QString *initializationVector);
    void extractSession(const KsefReply &reply);
    void saveSessionToJson();
    static KsefSession sessionFromJson(const QJsonObject &object);
    void loadSessionFromFile();

    KsefAuthClient *m_authClient;
    IConfiguration *m_configuration;
    KsefSession m_session;
    KsefEndpoint m_endpoint;
    KsefRest m_rest;
    QString m_sessionPath;
};
