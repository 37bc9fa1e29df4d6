/*
 * Carries out one seller's KSeF work: logging in, keeping an online session, having an invoice
 * file encrypted by an external program, posting it and reading back its status. Connection
 * details are gathered into one endpoint, which is handed to the login client, the session client
 * and each request, so they share connections and one mutex-guarded record of faults. Operations
 * check the configured address, the token and KSeF's block before they ask for anything, and a
 * session is opened after a login gave an access token. Failures come back as empty results;
 * opening and sending also show messages, while the status queries write to the log.
 */
#include "KsefApiClient.h"

#include "KsefAuthClient.h"
#include "KsefBlock.h"
#include "KsefCodeTables.h"
#include "KsefCrypto.h"
#include "KsefFiles.h"
#include "KsefSessionClient.h"
#include "KsefSettings.h"

#include <Converter.h>
#include <ExternalPrograms.h>
#include <HttpTransport.h>
#include <IConfiguration.h>
#include <ILogging.h>
#include <IniFile.h>
#include <MessageBox.h>
#include <MessageCatalogue.h>
#include <Weakmethods.h>

#include <QFileInfo>
#include <QJsonArray>

namespace {

void logError(const QString &text)
{
    getLogging()->error(text);
}

void logDebug(const QString &text)
{
    getLogging()->debug(text);
}

// Leaves the field as it was when the member is absent or is not a JSON string, so the caller's
// default survives. A number 12 under the name is not turned into the text "12".
void takeString(const QJsonObject &o, const char *name, QString &field)
{
    const QJsonValue v = o.value(QLatin1String(name));
    if (v.isString())
        field = v.toString();
}

// A member that is absent or not a JSON number leaves the field alone: 200 gives 200, the text
// "200" changes nothing. A number that is no whole int, such as 200.5, becomes 0, because toInt
// falls back to 0.
void takeInt(const QJsonObject &o, const char *name, int &field)
{
    const QJsonValue v = o.value(QLatin1String(name));
    if (v.isDouble())
        field = v.toInt();
}

} // namespace

// A null configuration gives back a default KsefEndpoint. An index outside 0 to 2 still gets its
// folders, CA file and program path, but baseUrl and environmentName keep their defaults.
KsefEndpoint KsefApiClient::endpointFor(IConfiguration *configuration, IIniFile *iniFile,
                                        int environment)
{
    KsefEndpoint e;
    if (!configuration)
        return e;
    e.dataFolder = configuration->getDataFolder();
    const KsefSettings settings(iniFile, e.dataFolder);
    if (environment >= 0 && environment <= 2) {
        QString base = settings.apiAddress(environment);
        // The address is judged as the settings give it, before the slash is added below.
        e.addressProblem = KsefSettings::apiAddressProblem(environment, base);
        // Request paths in this code, such as "sessions/online/", start without a slash, so the
        // base has to end with one.
        if (!base.endsWith(QLatin1Char('/')))
            base += QLatin1Char('/');
        // An address with a problem never reaches baseUrl; the operations look at addressProblem
        // first and stop there.
        if (e.addressProblem.isEmpty())
            e.baseUrl = base;
        e.environmentName = ksefEnvironmentName(environment);
    }
    e.caFile = settings.caFile();
    e.workingFolder = KsefFiles::workingFolder(e.dataFolder);
    e.clientExePath = configuration->getKsefClientExePath();
    // The name is later passed as the value of --app_name to the encryption program, with its
    // whitespace taken out.
    e.appName = removeWhitespace(configuration->getDisplayName());
    return e;
}

KsefApiClient::KsefApiClient(IConfiguration *configuration_, const QString &nip_,
                             const QString &ksefToken_, int environment, IIniFile *iniFile)
    : KsefApiClient(configuration_, nip_, ksefToken_,
                    endpointFor(configuration_, iniFile ? iniFile : currentIniFile(), environment))
{}

// encryptedInvoicePath is built from the parameter endpoint_ and not from the member, because
// endpoint is declared after it and is not constructed yet at that point. The working folder and
// the file name are simply joined, so workingFolder must end with a separator.
KsefApiClient::KsefApiClient(IConfiguration *configuration_, const QString &nip_,
                             const QString &ksefToken_, const KsefEndpoint &endpoint_)
    : configuration(configuration_)
    , nip(normalizeNip(nip_))
    , ksefToken(ksefToken_.trimmed())
    , encryptedInvoicePath(endpoint_.workingFolder + QStringLiteral("encrypted_invoice.json"))
    , endpoint(endpoint_)
{
    // Every request of this client, its login and its session is made for this seller.
    endpoint.taxpayerNip = nip;
    // Login, session, every invoice and its status of this client share their connections.
    if (!endpoint.connections)
        endpoint.connections = std::make_shared<HttpConnectionCache>();
    // From here on faults is never null, which is why the methods below lock its mutex without a
    // check. An endpoint that already brings a fault record keeps it, and clients made from that
    // endpoint then share the first fault.
    if (!endpoint.faults)
        endpoint.faults = std::make_shared<KsefFaults>();
}

// Returns a copy taken under the lock, so the caller can read it while other users of the shared
// record go on writing.
KsefFault KsefApiClient::firstFault() const
{
    std::lock_guard lock(endpoint.faults->mutex);
    return endpoint.faults->first;
}

// The seconds are written even when the result is false; the caller may use them only after true.
// The pointer must not be null.
bool KsefApiClient::clockAheadSeconds(qint64 *seconds) const
{
    std::lock_guard lock(endpoint.faults->mutex);
    *seconds = endpoint.faults->clockAheadSeconds;
    // A token KSeF gave that could not be used was judged by KSeF's own moments (its Date
    // and the token's end), not by this computer's clock; a Date that token contradicts
    // measures nothing.
    return endpoint.faults->clockKnown && endpoint.faults->expiredToken.isEmpty()
           && !endpoint.faults->tokenMomentsDisagree;
}

// The measured clock difference and clockKnown are left as they are: they describe the computer,
// not the operation being forgotten.
void KsefApiClient::clearFault()
{
    std::lock_guard lock(endpoint.faults->mutex);
    endpoint.faults->first = KsefFault();
    endpoint.faults->answered = false;
    endpoint.faults->expiredToken.clear();
    endpoint.faults->tokenMomentsDisagree = false;
}

void KsefApiClient::tellNoSession()
{
    const KsefFault fault = firstFault();
    // An answer below 500 points to the token or the NIP, so it gets message 194, as does having
    // no fault at all. For example 403 leads to 194, while 503 or a connection that gave no answer
    // is told with the fault's own text.
    if (!fault.any || (fault.answered && fault.status < 500)) {
        showNumberedMessage(194);
        return;
    }
    const QString text
        = (fault.answered
               ? translateText(QStringLiteral("Sesja nie została nawiązana: KSeF odpowiedział "
                                              "błędem (%1)."))
               : translateText(QStringLiteral("Sesja nie została nawiązana: %1.")))
              .arg(fault.userText);
    logError(QStringLiteral("KsefApiClient::openSession ") + fault.logText);
    showInterfaceMessageBox(mtWarning, text);
}

void KsefApiClient::tellNoAccess()
{
    // The login client has already told the user about the connection, so a second message for the
    // same failure is left out.
    if (auth()->connectionMessageShown())
        return;
    // Message 202 sends the user to the internet connection: only when that failed.
    const QString text = ksefLoginFailureText(endpoint.faults.get(), QString());
    if (text.isEmpty()) {
        showNumberedMessage(202);
        return;
    }
    const KsefFault fault = firstFault();
    // The log gets both the request that failed and the sentence shown to the user, since the
    // sentence alone may not name the request.
    if (fault.any)
        logError(QStringLiteral("KsefApiClient::getAccessToken ") + fault.logText);
    logError(QStringLiteral("KsefApiClient::getAccessToken ") + text);
    showInterfaceMessageBox(mtWarning, text);
}

// Defaulted here and not in the header, where KsefAuthClient and KsefSessionClient are only
// declared: unique_ptr needs the complete types to delete them.
KsefApiClient::~KsefApiClient() = default;

// Creates the login client on first use and never returns null. This object keeps ownership; the
// session client gets the bare pointer, which stays valid because sessionClient is declared after
// authClient and so is destroyed before it.
KsefAuthClient *KsefApiClient::auth()
{
    if (!authClient)
        authClient = std::make_unique<KsefAuthClient>(configuration, nip, ksefToken, endpoint);
    return authClient.get();
}

QDateTime KsefApiClient::blockedUntil() const
{
    // Kept in its file, or held by this run when it could not be: every client sees it alike.
    return KsefBlock::until(endpoint);
}

// The operation name serves the log line only. Nothing is shown to the user, so a caller that gets
// an empty result has to ask blockedUntil() to tell a block from another failure.
bool KsefApiClient::blocked(const char *operation) const
{
    const QDateTime until = blockedUntil();
    if (!until.isValid())
        return false;
    logError(QStringLiteral("KsefApiClient::") + QLatin1String(operation)
             + QStringLiteral(" not asked: KSeF blocks the requests of NIP ") + nip
             + QStringLiteral(" until ") + until.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    return true;
}

QString KsefApiClient::getAccessToken()
{
    if (blocked("getAccessToken"))
        return {};
    return auth()->getAccessToken();
}

// The first call logs in before it makes the session client, so a failed login leaves
// sessionClient null and the next call tries again. Once the client exists, it is asked directly.
QString KsefApiClient::getSessionReferenceNumber()
{
    if (blocked("getSessionReferenceNumber"))
        return {};
    if (!sessionClient) {
        if (auth()->getAccessToken().isEmpty())
            return {};
        sessionClient = std::make_unique<KsefSessionClient>(configuration, auth(), endpoint);
    }
    return sessionClient->getSessionReferenceNumber();
}

void KsefApiClient::closeSession()
{
    // Without a usable address or token no request could succeed, and closing is not told to the
    // user, so this ends silently.
    if (!endpoint.addressProblem.isEmpty() || auth()->tokenProblem() != 0)
        return;
    // Inside KSeF's block the session is kept and closed by a later run.
    if (blocked("closeSession"))
        return;
    // Made even when this run opened no session, since the session to close may be one an earlier
    // run left in the cache. No login is asked for here first, unlike in
    // getSessionReferenceNumber.
    if (!sessionClient)
        sessionClient = std::make_unique<KsefSessionClient>(configuration, auth(), endpoint);
    sessionClient->closeSession();
}

// Sends with the token the caller already holds and, on a 401, drops it, gets another and repeats
// the same request once. When no new token can be had, the first 401 reply is returned; a second
// 401 is returned as it is. A null body means a request without one.
KsefReply KsefApiClient::sendAuthorized(const QByteArray &method, const QString &path,
                                        const QByteArray *body, const QString &firstToken)
{
    KsefRest rest(endpoint);
    KsefReply reply = rest.send(method, path, firstToken.toUtf8(), body);
    if (reply.completed && reply.status == 401) {
        auth()->invalidateAccessToken();
        const QString access = auth()->getAccessToken();
        if (!access.isEmpty())
            reply = rest.send(method, path, access.toUtf8(), body);
    }
    return reply;
}

bool KsefApiClient::addressRefused(const char *operation)
{
    if (endpoint.addressProblem.isEmpty())
        return false;
    logError(QStringLiteral("KsefApiClient::") + QLatin1String(operation) + QLatin1Char(' ')
             + endpoint.addressProblem);
    showInterfaceMessageBox(mtWarning, endpoint.addressProblem);
    return true;
}

// The checks run from the cheapest to the dearest: address, token, block, login, session. Each
// failure ends the call, so the user gets the message of the first cause and not of its
// consequences.
QString KsefApiClient::openSession()
{
    if (addressRefused("openSession"))
        return {};
    // The problem is itself the number of the message to show; 0 means the token can be used.
    if (const int problem = auth()->tokenProblem()) {
        auth()->getAccessToken(); // logs the cause
        showNumberedMessage(problem);
        return {};
    }
    // KSeF's block (kept, or set by an answer on the way) is told by the caller with its time:
    // it is neither a connection nor a token fault.
    if (blocked("openSession"))
        return {};
    if (getAccessToken().isEmpty()) {
        logError(QStringLiteral("KsefApiClient::openSession Access token is empty"));
        // The block is looked up again because the login just made may have met it. The caller
        // tells a block, so a message here would name the wrong cause.
        if (!blockedUntil().isValid())
            tellNoAccess();
        return {};
    }
    const QString session = getSessionReferenceNumber();
    if (session.isEmpty()) {
        logError(QStringLiteral("KsefApiClient::openSession Session reference number is empty"));
        // Opening the session sends requests of its own, so a block may have begun since the login
        // succeeded.
        if (!blockedUntil().isValid())
            tellNoSession();
    }
    return session;
}

QString KsefApiClient::SendInvoice(const QString &fileName)
{
    // Reset before the first check, so that a call that stops early does not leave the failure of
    // an earlier invoice in sendFailure().
    lastSendFailure.clear();
    lastSendFailureAnswered = false;
    if (addressRefused("SendInvoice"))
        return {};
    if (const int problem = auth()->tokenProblem()) {
        auth()->getAccessToken(); // logs the cause
        showNumberedMessage(problem);
        return {};
    }
    // Returns empty with no message and no sendFailure(); blockedUntil() is what tells the caller
    // why.
    if (blocked("SendInvoice"))
        return {};
    const QString invoicePath = endpoint.dataFolder + fileName;
    // Only a bare name in the data folder is taken: "sub/a.xml" fails for its slash and "../a.xml"
    // for its slash and its leading dot. An empty name is refused too, and so is one that is not a
    // regular file.
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/'))
        || fileName.startsWith(QLatin1Char('.')) || !QFileInfo(invoicePath).isFile()) {
        logError(QStringLiteral("KsefApiClient::SendInvoice no FA(3) file ") + invoicePath);
        showNumberedMessage(196, fileName);
        return {};
    }
    const qint64 size = QFileInfo(invoicePath).size();
    // The limit itself is allowed: 1,000,000 bytes go on, 1,000,001 are refused before any login
    // or encryption.
    if (size > MaxInvoiceBytes) {
        logError(QStringLiteral("KsefApiClient::SendInvoice %1 has %2 bytes; KSeF takes at most "
                                "%3 bytes")
                     .arg(invoicePath)
                     .arg(size)
                     .arg(MaxInvoiceBytes));
        showNumberedMessage(
            196,
            fileName + QStringLiteral(" (%1 B, limit KSeF %2 B)").arg(size).arg(MaxInvoiceBytes));
        return {};
    }
    const QString access = getAccessToken();
    if (access.isEmpty()) {
        logError(QStringLiteral("SendInvoice: Access token is empty"));
        if (!blockedUntil().isValid())
            tellNoAccess();
        return {};
    }
    // The session has to be known before the encryption, because its reference is one of the
    // program's arguments and part of the address the invoice is posted to.
    const QString session = getSessionReferenceNumber();
    if (session.isEmpty()) {
        logError(QStringLiteral("SendInvoice: Session reference number is empty"));
        if (!blockedUntil().isValid())
            tellNoSession();
        return {};
    }

    // A file of an earlier invoice must never be sent for this one.
    if (!KsefFiles::removeIfExists(encryptedInvoicePath)) {
        logError(QStringLiteral("KsefApiClient::SendInvoice cannot remove ")
                 + encryptedInvoicePath);
        showNumberedMessage(195, fileName);
        return {};
    }
    // The program gets the bare file name and both folders separately, and is expected to leave
    // its result at encryptedInvoicePath, which is read below.
    const QStringList arguments{QStringLiteral("encrypt-invoice"),
                                QStringLiteral("--invoice_filename"),
                                fileName,
                                QStringLiteral("--session_reference"),
                                session,
                                QStringLiteral("--app_name"),
                                endpoint.appName,
                                QStringLiteral("--working_folder"),
                                endpoint.workingFolder,
                                QStringLiteral("--data_folder"),
                                endpoint.dataFolder};
    if (!executeExternalExeAndWaitForExitCode(endpoint.clientExePath, arguments,
                                              endpoint.programTimeoutMs)) {
        logError(QStringLiteral("KsefApiClient::SendInvoice ksef_client_cli encrypt-invoice failed "
                                "for ")
                 + fileName);
        showNumberedMessage(195, fileName);
        return {};
    }
    QByteArray body;
    QString error;
    // The cap is 4,000,000 bytes, four times the largest plain invoice, as the encrypted JSON may
    // be larger than the file it was made from.
    if (!KsefFiles::readSmall(encryptedInvoicePath, 4 * MaxInvoiceBytes, &body, &error)) {
        logError(QStringLiteral("KsefApiClient::SendInvoice ") + error);
        showNumberedMessage(195, fileName);
        return {};
    }

    const KsefReply reply = sendAuthorized(
        "POST", QStringLiteral("sessions/online/") + session + QStringLiteral("/invoices"), &body,
        access);
    // Removed whatever the answer was. The result can be ignored here, because the next
    // SendInvoice removes the file again and refuses to go on if it cannot.
    KsefFiles::removeIfExists(encryptedInvoicePath);
    logDebug(QStringLiteral("SendInvoice: HTTP Status Code: ") + QString::number(reply.status));
    if (!reply.ok()) {
        logError(QStringLiteral("KsefApiClient::SendInvoice ") + fileName + QStringLiteral(": ")
                 + reply.describe());
        // A session KSeF refuses invoices into is of no use to the next invoice either: it is
        // closed now (KSeF then prepares the UPO of what it took), or kept for the next run
        // when KSeF cannot close it now.
        if (reply.completed && (reply.status == 400 || reply.status == 404 || reply.status == 410)
            && sessionClient)
            sessionClient->closeSession();
        // Whether KSeF took the file is told by the session's list, not by this answer (a
        // 5xx or a broken connection may come after KSeF took it): the caller tells the user
        // once that is known.
        lastSendFailure = fileName + QStringLiteral(" (") + reply.userText() + QStringLiteral(")");
        // True for an error answer such as 400 or 503, false when the request did not complete and
        // it is open what KSeF did with the file.
        lastSendFailureAnswered = reply.completed;
        return {};
    }
    const QString reference = reply.object.value(QLatin1String("referenceNumber")).toString();
    // A successful reply without a usable number still counts as a failed send, but as an answered
    // one: KSeF may hold the invoice, and without its reference the status cannot be asked for
    // directly.
    if (!KsefCrypto::isReferenceNumber(reference)) {
        logError(QStringLiteral("KsefApiClient::SendInvoice ") + fileName
                 + QStringLiteral(": the reply holds no valid referenceNumber"));
        lastSendFailure = fileName + QStringLiteral(" (") + reply.userText()
                          + QStringLiteral(", bez numeru referencyjnego)");
        lastSendFailureAnswered = true;
        return {};
    }
    logDebug(QStringLiteral("SendInvoice: Invoice sent successfully. ReferenceNumber: ")
             + reference);
    return reference;
}

// Works on the object alone, without a request, so it serves both the single status and the
// entries of a session's list. Missing members leave the defaults, which gives statusCode 0 when
// there is no code; originalInvoiceHash is not filled here.
InvoiceStatusInfo KsefApiClient::parseInvoiceStatus(const QJsonObject &o)
{
    InvoiceStatusInfo info;
    takeInt(o, "ordinalNumber", info.ordinalNumber);
    takeString(o, "invoiceNumber", info.invoiceNumber);
    takeString(o, "referenceNumber", info.referenceNumber);
    takeString(o, "ksefNumber", info.ksefNumber);
    takeString(o, "invoiceHash", info.invoiceHash);
    takeString(o, "acquisitionDate", info.acquisitionDate);
    takeString(o, "invoicingDate", info.invoicingDate);
    takeString(o, "permanentStorageDate", info.permanentStorageDate);
    takeString(o, "upoDownloadUrl", info.upoDownloadUrl);
    takeString(o, "upoDownloadUrlExpirationDate", info.upoDownloadUrlExpirationDate);
    // toObject gives an empty object when the member is absent or of another type, so the reads
    // below then find nothing and need no check. The same holds for "extensions".
    const QJsonObject status = o.value(QLatin1String("status")).toObject();
    takeInt(status, "code", info.statusCode);
    takeString(status, "description", info.statusDescription);
    for (const QJsonValue &d : status.value(QLatin1String("details")).toArray()) {
        // Entries that are not strings are skipped, so positions in statusDetails need not match
        // those in the reply.
        if (d.isString())
            info.statusDetails << d.toString();
    }
    const QJsonObject extensions = status.value(QLatin1String("extensions")).toObject();
    takeString(extensions, "originalKsefNumber", info.originalKsefNumber);
    takeString(extensions, "originalSessionReferenceNumber", info.originalSessionReferenceNumber);

    // Values that will be stored with the document are taken only in KSeF's own form.
    const auto reject = [&](QString &field, bool ok, const char *name) {
        // An empty field was simply not given and is no error; only a filled one of the wrong form
        // is logged and cleared.
        if (field.isEmpty() || ok)
            return;
        logError(QStringLiteral("KsefApiClient::parseInvoiceStatus malformed ")
                 + QLatin1String(name) + QStringLiteral(": ") + field);
        field.clear();
    };
    reject(info.ksefNumber, KsefCrypto::isKsefNumber(info.ksefNumber), "ksefNumber");
    reject(info.invoiceHash, KsefCrypto::isSha256Base64(info.invoiceHash), "invoiceHash");
    reject(info.referenceNumber, KsefCrypto::isReferenceNumber(info.referenceNumber),
           "referenceNumber");
    reject(info.originalKsefNumber, KsefCrypto::isKsefNumber(info.originalKsefNumber),
           "originalKsefNumber");
    return info;
}

// Each failure on the way returns a default InvoiceStatusInfo with statusCode 0 and leaves its
// cause in the log, without a message box from this method.
InvoiceStatusInfo KsefApiClient::GetInvoiceStatusFromSession(const QString &sessionReferenceNumber,
                                                             const QString &invoiceReferenceNumber)
{
    InvoiceStatusInfo info;
    if (!endpoint.addressProblem.isEmpty()) {
        logError(QStringLiteral("KsefApiClient::GetInvoiceStatusFromSession ")
                 + endpoint.addressProblem);
        return info;
    }
    if (auth()->tokenProblem() != 0) {
        auth()->getAccessToken(); // logs the cause
        return info;
    }
    if (blocked("GetInvoiceStatusFromSession"))
        return info;
    const QString access = getAccessToken();
    if (access.isEmpty()) {
        logDebug(QStringLiteral("GetInvoiceStatusFromSession: Access token is empty"));
        return info;
    }
    if (sessionReferenceNumber.isEmpty()) {
        logDebug(QStringLiteral("GetInvoiceStatusFromSession: Session reference number is empty"));
        return info;
    }
    if (invoiceReferenceNumber.isEmpty()) {
        logDebug(QStringLiteral("GetInvoiceStatusFromSession: Invoice reference number is empty"));
        return info;
    }
    // Both go into the address: only KSeF's own form is let through.
    if (!KsefCrypto::isReferenceNumber(sessionReferenceNumber)
        || !KsefCrypto::isReferenceNumber(invoiceReferenceNumber)) {
        logError(QStringLiteral("KsefApiClient::GetInvoiceStatusFromSession malformed reference "
                                "number ")
                 + sessionReferenceNumber + QLatin1Char(' ') + invoiceReferenceNumber);
        return info;
    }
    const KsefReply reply
        = sendAuthorized("GET",
                         QStringLiteral("sessions/") + sessionReferenceNumber
                             + QStringLiteral("/invoices/") + invoiceReferenceNumber,
                         nullptr, access);
    if (!reply.ok()) {
        logError(QStringLiteral("KsefApiClient::GetInvoiceStatusFromSession Exception: ")
                 + reply.describe());
        return info;
    }
    if (!reply.isObject) {
        logDebug(QStringLiteral("GetInvoiceStatusFromSession: Failed to parse JSON response"));
        return info;
    }
    info = KsefApiClient::parseInvoiceStatus(reply.object);
    // The HTTP request succeeded here; this is the invoice's own status. A duplicate, for example,
    // arrives as code 440 inside a good reply: it is logged and still returned in full.
    if (info.statusCode >= 400)
        logError(QStringLiteral("KsefApiClient::GetInvoiceStatusFromSession ")
                 + invoiceReferenceNumber + QStringLiteral(": ") + reply.describe());
    logDebug(
        QStringLiteral("GetInvoiceStatusFromSession: Successfully retrieved invoice status for: ")
        + invoiceReferenceNumber);
    return info;
}

// ok must not be null. It is set to false first and to true only after the last page, so a failure
// on page 3 returns the invoices of pages 1 and 2 with ok false; such a list must not be taken to
// prove that an invoice is missing.
QList<InvoiceStatusInfo> KsefApiClient::GetSessionInvoices(const QString &sessionReferenceNumber,
                                                           bool *ok)
{
    *ok = false;
    QList<InvoiceStatusInfo> invoices;
    if (!endpoint.addressProblem.isEmpty()) {
        logError(QStringLiteral("KsefApiClient::GetSessionInvoices ") + endpoint.addressProblem);
        return invoices;
    }
    if (auth()->tokenProblem() != 0) {
        auth()->getAccessToken(); // logs the cause
        return invoices;
    }
    if (blocked("GetSessionInvoices"))
        return invoices;
    if (!KsefCrypto::isReferenceNumber(sessionReferenceNumber)) {
        logError(QStringLiteral("KsefApiClient::GetSessionInvoices malformed session reference ")
                 + sessionReferenceNumber);
        return invoices;
    }
    const QString access = getAccessToken();
    if (access.isEmpty()) {
        logDebug(QStringLiteral("GetSessionInvoices: Access token is empty"));
        return invoices;
    }
    // A session holds at most 10,000 invoices; pages of 1,000 reach them all.
    QByteArray continuation;
    // Ten full pages hold the 10,000 invoices; the eleventh round leaves room for a closing page
    // after them. The bound also ends the loop if continuation tokens never stop coming.
    for (int page = 0; page < 11; ++page) {
        KsefRest rest(endpoint);
        QList<QPair<QByteArray, QByteArray>> headers;
        // The first page is asked for without the header; later ones repeat the same path and
        // differ only in this token.
        if (!continuation.isEmpty())
            headers.append(qMakePair(QByteArray("x-continuation-token"), continuation));
        const QString path = QStringLiteral("sessions/") + sessionReferenceNumber
                             + QStringLiteral("/invoices?pageSize=1000");
        KsefReply reply = rest.send("GET", path, access.toUtf8(), nullptr, headers);
        // Renews the token and repeats the page once, as sendAuthorized does; it is written out
        // here because that method has no way to pass headers.
        if (reply.completed && reply.status == 401) {
            auth()->invalidateAccessToken();
            const QString renewed = auth()->getAccessToken();
            if (renewed.isEmpty())
                return invoices;
            reply = rest.send("GET", path, renewed.toUtf8(), nullptr, headers);
        }
        if (!reply.ok() || !reply.isObject) {
            logError(QStringLiteral("KsefApiClient::GetSessionInvoices ") + reply.describe());
            return invoices;
        }
        for (const QJsonValue &v : reply.object.value(QLatin1String("invoices")).toArray()) {
            if (v.isObject())
                invoices << parseInvoiceStatus(v.toObject());
        }
        const QJsonValue next = reply.object.value(QLatin1String("continuationToken"));
        // A missing or empty token marks the last page, and this is the only way to a complete
        // list.
        if (!next.isString() || next.toString().isEmpty()) {
            *ok = true;
            return invoices;
        }
        continuation = next.toString().toUtf8();
        // A token is sent back in a header: anything but plain printable text is refused.
        for (const char c : continuation) {
            // Accepts 0x21 to 0x7e, so spaces, line breaks and control characters are refused.
            // Bytes from 0x80 up fail whether char is signed (negative, below 0x21) or unsigned
            // (above 0x7e).
            if (c < 0x21 || c > 0x7e) {
                logError(QStringLiteral("KsefApiClient::GetSessionInvoices malformed continuation "
                                        "token"));
                return invoices;
            }
        }
    }
    // Reached when the eleventh page still names another one; ok stays false although the pages
    // read so far are returned.
    logError(QStringLiteral("KsefApiClient::GetSessionInvoices too many pages"));
    return invoices;
}
