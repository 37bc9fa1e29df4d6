#pragma once

#include "KsefClock.h"
#include "KsefRest.h"

#include <QJsonObject>
#include <QString>

class IConfiguration;

// One token of KSeF (access, refresh or authentication) with the moment it expires.
struct Token
{
    QString token;
    // As KSeF sends it: ISO 8601, usually with fractions and a zone; on KSeF's clock.
    QString validUntil;
    // When it expires, measured from its arrival: the life KSeF gave it (validUntil less the
    // answer's Date) on a clock that setting the computer's time cannot move. Unset: a token
    // whose life is unknown, never used.
    KsefClock::Deadline expires;

    // True while more than ten seconds of its life are left.
    bool isValid() const;
    // The token of a member ({"token", "validUntil"}) of KSeF's answer, its life counted from
    // the answer's Date (else from the computer's clock when it came); an expiry that is no
    // ISO 8601 moment leaves its life unset and writes an error line.
    static Token fromReply(const QJsonObject &member, const KsefReply &reply);
};

// Obtains the access token of KSeF by the KSeF-token authentication: public-key
// certificates, challenge, the token encrypted with the challenge's time stamp by the helper
// program, the authentication status, the redeem. The tokens are kept in tokens.json of the
// working folder under the environment, the seller and a hash of the KSeF token, renewed
// with the refresh token when the access token expires. The KSeF token, the access and the
// refresh token are never logged and never go on a command line.
class KsefAuthClient
{
public:
    KsefAuthClient(IConfiguration *configuration, const QString &nip, const QString &ksefToken,
                   const KsefEndpoint &endpoint);

    // A valid access token, or empty (the reason logged; messages 197, 194, 198 or 202
    // shown where the Part names them).
    QString getAccessToken();

    // 0 when the KSeF token has the form of a token of this seller; else the message that
    // tells the user (197: no token of the KSeF form, 194: a token of another NIP). Known
    // before any request is sent.
    int tokenProblem() const { return m_tokenProblem; }
    // True once this client has shown message 202, so its caller does not show it again.
    bool connectionMessageShown() const { return m_connectionMessageShown; }
    // KSeF refused the access token (401): it is dropped, the next getAccessToken refreshes.
    void invalidateAccessToken();

    const KsefEndpoint &endpoint() const { return m_endpoint; }
    const QString &nip() const { return m_nip; }
    const QString &cacheKey() const { return m_cacheKey; }

private:
    void AuthKsefToken(bool retried);
    bool getPublicKeyJson();
    bool getAuthorisationChallenge(QString *challenge, QString *timestampMs);
    QString encryptToken(const QString &timestampMs);
    QByteArray buildAuthKsefTokenRequest(const QString &challenge,
                                         const QString &encryptedToken) const;
    bool authKsefTokenInternal(const QString &challenge, const QString &encryptedToken,
                               QString *referenceNumber, QString *authenticationToken);
    void redeemAuthTokenInternal(const QString &referenceNumber,
                                 const QString &authenticationToken);
    void saveTokensFromRedeemResponse(const KsefReply &reply);
    // Keeps, for the message that tells why no login could be had, why a token KSeF gave
    // could not be used when it came (logged).
    void noteExpiredOnArrival(const Token &token, const KsefReply &reply);
    bool refreshAccessTokenInternal();
    void saveTokens();
    static Token tokenFromJson(const QJsonObject &object, const QString &name);
    static void addTokenToJson(QJsonObject &object, const QString &name, const Token &token);
    void loadTokensFromFile();
    // Tells why no login could be had (once): outcome, when not empty, is KSeF's own word on
    // an authentication it ended as failed.
    void showConnectionMessage(const QString &outcome = QString());

    IConfiguration *m_configuration;
    QString m_nip;
    QString m_ksefToken;
    KsefEndpoint m_endpoint;
    KsefRest m_rest;
    Token m_accessToken;
    Token m_refreshToken;
    QString m_encryptedTokenPath;
    QString m_tokensPath;
    QString m_cacheKey;
    int m_tokenProblem = 0;
    bool m_connectionMessageShown = false;
};
