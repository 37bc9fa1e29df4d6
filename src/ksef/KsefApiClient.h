#pragma once

#include "KsefRest.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class IConfiguration;
class IIniFile;
class KsefAuthClient;
class KsefSessionClient;

// The status of one invoice in a session as KSeF reports it. Text fields are filled only
// from JSON strings and numbers only from JSON numbers; the KSeF number, the hash and the
// reference are taken only when they have KSeF's form (else left empty, logged).
struct InvoiceStatusInfo
{
    int ordinalNumber = 0;
    QString invoiceNumber;
    QString referenceNumber;
    QString ksefNumber;
    QString invoiceHash;
    QString acquisitionDate;
    QString invoicingDate;
    QString permanentStorageDate;
    QString upoDownloadUrl;
    QString upoDownloadUrlExpirationDate;
    int statusCode = 0;
    QString statusDescription;
    QStringList statusDetails;
    QString originalKsefNumber;
    QString originalSessionReferenceNumber;
    // Not part of the answer: the hash of the original a duplicate (440) names, as KSeF's
    // list of the original's session gives it; empty until looked up, "-" when that list
    // holds no such invoice.
    QString originalInvoiceHash;
};

// The one object through which the program talks to KSeF for one user action: it sends
// encrypted FA(3) files into the seller's online session and asks for their status.
class KsefApiClient
{
public:
    // The largest FA(3) file KSeF takes without attachments.
    static constexpr qint64 MaxInvoiceBytes = 1000000;

    // The environment 0 (production), 1 (demo) or 2 (test) as the [KSeF] settings of the ini
    // store name it (null: the current ini); another index leaves the address empty, so
    // every request fails.
    KsefApiClient(IConfiguration *configuration, const QString &nip, const QString &ksefToken,
                  int environment, IIniFile *iniFile = nullptr);
    // The same with every connection detail given.
    KsefApiClient(IConfiguration *configuration, const QString &nip, const QString &ksefToken,
                  const KsefEndpoint &endpoint);
    ~KsefApiClient();
    KsefApiClient(const KsefApiClient &) = delete;
    KsefApiClient &operator=(const KsefApiClient &) = delete;

    // What the clients of one environment use; its working folder is created (0700).
    static KsefEndpoint endpointFor(IConfiguration *configuration, IIniFile *iniFile,
                                    int environment);

    QString getAccessToken();
    QString getSessionReferenceNumber();
    // The online session the next invoice goes into, opened when needed; empty after a
    // message that names the failure (the same messages as SendInvoice's).
    QString openSession();
    // Sends the FA(3) file (a bare name in the data folder); the invoice's reference number,
    // or empty. A failure before the file went out is told by a message that names it; a
    // failed answer to the send itself is not told (KSeF may have taken the file): its text
    // is kept in sendFailure() for the caller, who tells it once KSeF's list has settled it.
    QString SendInvoice(const QString &fileName);
    // The file name and KSeF's answer of the last SendInvoice whose send request failed;
    // empty when it did not get that far or succeeded.
    QString sendFailure() const { return lastSendFailure; }
    // Whether KSeF answered that send request (with an error), rather than the answer being
    // lost on the way.
    bool sendFailureAnswered() const { return lastSendFailureAnswered; }
    // The first request of this client that failed since clearFault (or its making): the
    // cause to tell when an operation gives up; any false when none failed (none may have
    // been made).
    KsefFault firstFault() const;
    // Forgets that fault, and a token that came past its validity by the computer's clock.
    void clearFault();
    // How far the computer's clock is ahead of KSeF's (seconds; behind: negative), as the Date
    // of KSeF's last answer to this client showed it; false when no answer told it yet, or
    // when KSeF's token made the login fail (its own sentence says whether the clock is to
    // blame).
    bool clockAheadSeconds(qint64 *seconds) const;
    // While KSeF blocks this seller's requests (a 429 with a Retry-After beyond the waits the
    // client takes on itself, answered to any client of this run or kept from an earlier
    // one): the time
    // (the program's clock) before which KSeF takes no further request; invalid otherwise.
    // Every request inside the block lengthens it, so nothing is sent: the operations return
    // their empty results without a message, and the caller tells the block with its time.
    QDateTime blockedUntil() const;
    // Closes the online session this client's cache holds (one of this run, or one an
    // earlier run left open), so that KSeF prepares its collective UPO; nothing when none is
    // held. A session that cannot be closed is logged and forgotten, never told the user.
    void closeSession();
    InvoiceStatusInfo GetInvoiceStatusFromSession(const QString &sessionReferenceNumber,
                                                  const QString &invoiceReferenceNumber);
    // Every invoice KSeF received in the session (all pages); ok false when the list could
    // not be had whole.
    QList<InvoiceStatusInfo> GetSessionInvoices(const QString &sessionReferenceNumber, bool *ok);
    // One invoice's status object as KSeF describes it; values to be stored are taken only in
    // KSeF's own form.
    static InvoiceStatusInfo parseInvoiceStatus(const QJsonObject &object);

private:
    KsefAuthClient *auth();
    // True (logged and told) when the configured address is not KSeF's kind of address.
    bool addressRefused(const char *operation);
    KsefReply sendAuthorized(const QByteArray &method, const QString &path, const QByteArray *body,
                             const QString &firstToken);
    // True (logged) while KSeF blocks this seller's requests: the operation asks nothing.
    bool blocked(const char *operation) const;
    // No session could be had after a login: the failure a request met is told as it is
    // (a connection that failed or broke, KSeF's error answer); else message 194, as the cause
    // then lies with the token or the NIP.
    void tellNoSession();
    // No login: KSeF's error answer as it is; else message 202 (once).
    void tellNoAccess();

    std::unique_ptr<KsefAuthClient> authClient;
    std::unique_ptr<KsefSessionClient> sessionClient;
    IConfiguration *configuration;
    QString nip;
    QString ksefToken;
    QString encryptedInvoicePath;
    QString lastSendFailure;
    bool lastSendFailureAnswered = false;
    KsefEndpoint endpoint;
};
