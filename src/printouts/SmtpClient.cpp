#include "SmtpClient.h"

#include <HttpTransport.h>

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstring>

using SteadyClock = std::chrono::steady_clock;

struct SmtpClient::Handle
{
    CURL *curl = nullptr;
    curl_slist *recipients = nullptr;
    QByteArray upload;
    qsizetype uploaded = 0;
    QByteArray url;
    QByteArray user;
    QByteArray password;
    QByteArray caFile;
    QByteArray from;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // What the callbacks learn of the running transfer (they run on the calling thread).
    const std::atomic<bool> *cancel = nullptr;
    // sendMail keeps the short waits itself, so that libcurl's own limit can be the long
    // one of the answer to the end of the message.
    bool ownShortWaits = false;
    std::chrono::milliseconds shortWait{5000};
    std::chrono::milliseconds dataAnswerWait{600000};
    SteadyClock::time_point lastActivity;
    curl_off_t lastUploaded = 0;
    bool dataHandedOver = false;
    SteadyClock::time_point dataHandedOverAt;
    bool answerAfterData = false;
    SmtpFailure abortReason = SmtpFailure::None;
    QByteArray lastCommand;
    QByteArray lastRecipient;
    QByteArray refusedCommand;
    QByteArray refusedRecipient;
    bool loginOffered = false;

    void startTransfer()
    {
        lastActivity = SteadyClock::now();
        lastUploaded = 0;
        dataHandedOver = false;
        answerAfterData = false;
        abortReason = SmtpFailure::None;
        lastCommand.clear();
        lastRecipient.clear();
        refusedCommand.clear();
        refusedRecipient.clear();
    }

    ~Handle()
    {
        curl_slist_free_all(recipients);
        if (curl)
            curl_easy_cleanup(curl);
        // The password does not outlive its use in memory that is given back.
        password.fill('\0');
    }
};

namespace {

size_t readUpload(char *buffer, size_t size, size_t count, void *user)
{
    auto *handle = static_cast<SmtpClient::Handle *>(user);
    const QByteArray &data = handle->upload;
    const size_t room = size * count;
    const size_t left = size_t(data.size() - handle->uploaded);
    const size_t n = std::min(room, left);
    std::memcpy(buffer, data.constData() + handle->uploaded, n);
    handle->uploaded += qsizetype(n);
    // libcurl stops asking once it has the size it was told, or at a zero read.
    if ((n == 0 || handle->uploaded == data.size()) && !handle->dataHandedOver) {
        // libcurl now ends the message; from here on the server may accept it at any moment.
        handle->dataHandedOver = true;
        handle->dataHandedOverAt = SteadyClock::now();
    }
    return n;
}

size_t discard(char *, size_t size, size_t count, void *)
{
    return size * count;
}

// The commands the client sends and the answers it gets, for the waits and for telling
// which command the server refused. The login's encoded lines are never kept.
int watchProtocol(CURL *, curl_infotype type, char *data, size_t size, void *user)
{
    auto *handle = static_cast<SmtpClient::Handle *>(user);
    switch (type) {
    case CURLINFO_HEADER_OUT: {
        handle->lastActivity = SteadyClock::now();
        const QByteArray line = QByteArray(data, qsizetype(size)).trimmed();
        const qsizetype blank = line.indexOf(' ');
        const QByteArray verb = (blank < 0 ? line : line.left(blank)).toUpper();
        static const char *const verbs[]
            = {"EHLO", "HELO", "STARTTLS", "AUTH", "MAIL", "RCPT", "DATA", "NOOP", "QUIT", "RSET"};
        bool known = false;
        for (const char *v : verbs)
            known = known || verb == v;
        handle->lastCommand = known ? verb : QByteArray("AUTH");
        if (verb == "RCPT") {
            const qsizetype open = line.indexOf('<');
            const qsizetype close = line.lastIndexOf('>');
            handle->lastRecipient
                = open >= 0 && close > open ? line.mid(open + 1, close - open - 1) : QByteArray();
        }
        break;
    }
    case CURLINFO_HEADER_IN: {
        handle->lastActivity = SteadyClock::now();
        if (handle->dataHandedOver)
            handle->answerAfterData = true;
        const QByteArray line = QByteArray(data, qsizetype(size)).toUpper();
        // The first refusal names the command; libcurl may say QUIT after it.
        const int code = line.left(3).toInt();
        if (code >= 400 && handle->refusedCommand.isEmpty()) {
            handle->refusedCommand = handle->lastCommand;
            handle->refusedRecipient = handle->lastRecipient;
        }
        // "250-AUTH PLAIN LOGIN" (or the old "250-AUTH=LOGIN") in the answer to EHLO.
        if (line.size() > 8 && line.startsWith("250") && line.mid(4, 4) == "AUTH"
            && (line.at(8) == ' ' || line.at(8) == '='))
            handle->loginOffered = true;
        break;
    }
    case CURLINFO_DATA_IN:
    case CURLINFO_DATA_OUT:
    case CURLINFO_SSL_DATA_IN:
    case CURLINFO_SSL_DATA_OUT:
        handle->lastActivity = SteadyClock::now();
        break;
    default:
        break;
    }
    return 0;
}

// Called by libcurl at least once a second while a transfer runs; a non-zero result stops it.
int watchProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploadedNow)
{
    auto *handle = static_cast<SmtpClient::Handle *>(user);
    const SteadyClock::time_point now = SteadyClock::now();
    if (handle->cancel && handle->cancel->load()) {
        handle->abortReason = SmtpFailure::Cancelled;
        return 1;
    }
    if (!handle->ownShortWaits)
        return 0;
    if (uploadedNow != handle->lastUploaded) {
        handle->lastUploaded = uploadedNow;
        handle->lastActivity = now;
    }
    if (handle->dataHandedOver) {
        if (!handle->answerAfterData && now - handle->dataHandedOverAt > handle->dataAnswerWait) {
            handle->abortReason = SmtpFailure::DataAnswerTimeout;
            return 1;
        }
        return 0;
    }
    if (now - handle->lastActivity > handle->shortWait) {
        handle->abortReason = SmtpFailure::Timeout;
        return 1;
    }
    return 0;
}

// The system's hashed certificate folder, read beside a CA file of our own.
const char *systemCaPath()
{
    static const QByteArray path = QFileInfo(QStringLiteral("/etc/ssl/certs")).isDir()
                                       ? QByteArray("/etc/ssl/certs")
                                       : QByteArray();
    return path.isEmpty() ? nullptr : path.constData();
}

} // namespace

SmtpClient::SmtpClient()
    : m_handle(std::make_unique<Handle>())
{
    HttpTransport::globalInit();
}

SmtpClient::~SmtpClient()
{
    close();
}

void SmtpClient::applyCommonOptions()
{
    CURL *h = m_handle->curl;
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, m_handle->errorBuffer);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(h, CURLOPT_URL, m_handle->url.constData());
    if (m_mode == SmtpTlsMode::None) {
        // No encryption, so no login: the password is not given to libcurl at all.
        curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_NONE));
    } else {
        // STARTTLS is required: a server that does not offer it gets no password.
        curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        long version = CURL_SSLVERSION_TLSv1_2;
        if (m_tls12Only)
            version |= CURL_SSLVERSION_MAX_TLSv1_2;
        curl_easy_setopt(h, CURLOPT_SSLVERSION, version);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!m_handle->caFile.isEmpty()) {
            curl_easy_setopt(h, CURLOPT_CAINFO, m_handle->caFile.constData());
            if (const char *system = systemCaPath())
                curl_easy_setopt(h, CURLOPT_CAPATH, system);
        }
        curl_easy_setopt(h, CURLOPT_USERNAME, m_handle->user.constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, m_handle->password.constData());
    }
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(m_timeoutSeconds * 6));
    curl_easy_setopt(h, CURLOPT_TIMEOUT, 0L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &discard);
    // The protocol lines and the progress are watched for the waits, a cancel and the cause
    // of a failure; nothing of them is printed.
    curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, &watchProtocol);
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, m_handle.get());
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &watchProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, m_handle.get());
    m_handle->cancel = &m_cancelRequested;
    m_handle->shortWait = std::chrono::seconds(m_timeoutSeconds);
    m_handle->dataAnswerWait = std::chrono::seconds(m_dataAnswerSeconds);
}

bool SmtpClient::perform(bool upload)
{
    CURL *h = m_handle->curl;
    m_handle->errorBuffer[0] = '\0';
    m_handle->startTransfer();
    m_failure = SmtpFailure::None;
    m_responseCode = 0;
    m_failedCommand.clear();
    m_refusedRecipient.clear();
    m_transportFailed = false;
    m_deliveryUnknown = false;
    if (m_cancelRequested) {
        m_failure = SmtpFailure::Cancelled;
        m_errorText = QStringLiteral("cancelled before the transfer");
        return false;
    }
    const CURLcode rc = curl_easy_perform(h);
    if (rc == CURLE_OK) {
        m_errorText.clear();
        return true;
    }
    long code = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
    m_responseCode = int(code);
    m_failedCommand = QString::fromLatin1(
        m_handle->refusedCommand.isEmpty() ? m_handle->lastCommand : m_handle->refusedCommand);
    switch (rc) {
    case CURLE_ABORTED_BY_CALLBACK:
        m_failure = m_handle->abortReason == SmtpFailure::None ? SmtpFailure::Cancelled
                                                               : m_handle->abortReason;
        break;
    case CURLE_OPERATION_TIMEDOUT:
        m_failure = m_handle->dataHandedOver && !m_handle->answerAfterData
                        ? SmtpFailure::DataAnswerTimeout
                        : SmtpFailure::Timeout;
        break;
    case CURLE_LOGIN_DENIED:
    case CURLE_AUTH_ERROR:
        m_failure = SmtpFailure::Login;
        break;
    case CURLE_USE_SSL_FAILED:
        m_failure = SmtpFailure::NoStartTls;
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        m_failure = SmtpFailure::Certificate;
        break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CIPHER:
        m_failure = SmtpFailure::Tls;
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
        m_failure = SmtpFailure::HostNotFound;
        break;
    case CURLE_COULDNT_CONNECT:
        m_failure = SmtpFailure::Connect;
        break;
    default:
        // libcurl reports a refused MAIL, RCPT or DATA as a send error: the answer code tells
        // a refusal from a broken link.
        if (code >= 400)
            m_failure = m_failedCommand == QLatin1String("AUTH") ? SmtpFailure::Login
                                                                 : SmtpFailure::Refused;
        else if (rc == CURLE_SEND_ERROR || rc == CURLE_RECV_ERROR || rc == CURLE_GOT_NOTHING
                 || rc == CURLE_PARTIAL_FILE || (upload && rc == CURLE_UPLOAD_FAILED))
            m_failure = SmtpFailure::LinkBroken;
        else
            m_failure = SmtpFailure::Other;
        break;
    }
    if (m_failure == SmtpFailure::Refused && m_failedCommand == QLatin1String("RCPT"))
        m_refusedRecipient = QString::fromUtf8(m_handle->refusedRecipient);
    // Once the whole message is out, only the server's answer tells whether it took it.
    m_deliveryUnknown = upload && m_handle->dataHandedOver && !m_handle->answerAfterData;
    m_transportFailed = m_failure == SmtpFailure::LinkBroken && !m_deliveryUnknown;
    QString text = m_handle->errorBuffer[0] ? QString::fromUtf8(m_handle->errorBuffer)
                                            : QString::fromUtf8(curl_easy_strerror(rc));
    if (code >= 400 && !text.contains(QString::number(code)))
        text += QStringLiteral(" (%1)").arg(code);
    // A server may echo what it was sent; the password never goes further than here.
    if (!m_password.isEmpty())
        text.replace(m_password, QStringLiteral("***"));
    m_errorText = text;
    return false;
}

bool SmtpClient::open(const QString &host, quint16 port, const QString &user,
                      const QString &password, SmtpTlsMode mode, bool tls12Only)
{
    close();
    m_host = host;
    m_port = port;
    m_user = user;
    m_password = password;
    m_mode = mode;
    m_tls12Only = tls12Only;
    m_failure = SmtpFailure::None;
    m_freshNext = false;
    m_handle = std::make_unique<Handle>();
    m_handle->curl = curl_easy_init();
    if (!m_handle->curl) {
        m_failure = SmtpFailure::Other;
        m_errorText = QStringLiteral("libcurl could not create a handle");
        return false;
    }
    QUrl url;
    url.setScheme(mode == SmtpTlsMode::Implicit ? QStringLiteral("smtps") : QStringLiteral("smtp"));
    url.setHost(host);
    url.setPort(port);
    if (!url.isValid() || host.isEmpty() || host.contains(QLatin1Char('/'))) {
        m_failure = SmtpFailure::HostNotFound;
        m_errorText = QStringLiteral("invalid server name: ") + host;
        return false;
    }
    m_handle->url = url.toEncoded();
    m_handle->user = user.toUtf8();
    if (mode != SmtpTlsMode::None)
        m_handle->password = password.toUtf8();
    m_handle->caFile = QFile::encodeName(m_caFile);
    applyCommonOptions();
    // Every step of the opening has the short wait, kept by libcurl itself.
    CURL *h = m_handle->curl;
    m_handle->ownShortWaits = false;
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(m_timeoutSeconds));
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(m_timeoutSeconds));
    // NOOP after the greeting, TLS and the login: proves the account without a message.
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "NOOP");
    curl_easy_setopt(h, CURLOPT_UPLOAD, 0L);
    m_handle->loginOffered = false;
    m_open = perform(false);
    if (m_open && mode == SmtpTlsMode::None && m_handle->loginOffered) {
        // The server asks a login that would go unencrypted: it is not used.
        close();
        m_failure = SmtpFailure::LoginWithoutTls;
        m_errorText = QStringLiteral("the server offers AUTH without STARTTLS");
        return false;
    }
    return m_open;
}

bool SmtpClient::sendMail(const QString &from, const QStringList &recipients,
                          const QByteArray &message, bool freshConnection)
{
    if (!m_open || !m_handle->curl) {
        m_failure = SmtpFailure::Other;
        m_errorText = QStringLiteral("not connected");
        return false;
    }
    CURL *h = m_handle->curl;
    curl_slist_free_all(m_handle->recipients);
    m_handle->recipients = nullptr;
    for (const QString &r : recipients)
        m_handle->recipients = curl_slist_append(m_handle->recipients,
                                                 QByteArray('<' + r.toUtf8() + '>').constData());
    m_handle->from = '<' + from.toUtf8() + '>';
    m_handle->upload = message;
    m_handle->uploaded = 0;
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, m_handle->from.constData());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, m_handle->recipients);
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &readUpload);
    curl_easy_setopt(h, CURLOPT_READDATA, m_handle.get());
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));
    curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, freshConnection ? 1L : 0L);
    // libcurl's own limit becomes the long wait for the answer to the end of the message;
    // the greeting, the commands and a stalled upload keep the short one (watchProgress).
    m_handle->ownShortWaits = true;
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                     static_cast<long>(std::max(m_dataAnswerSeconds, m_timeoutSeconds)));
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 0L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 0L);
    if (m_freshNext)
        curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
    const bool ok = perform(true);
    // After a failure the connection may stand in the middle of a transaction.
    m_freshNext = !ok;
    m_handle->ownShortWaits = false;
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(m_timeoutSeconds));
    curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 0L);
    curl_easy_setopt(h, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, nullptr);
    curl_easy_setopt(h, CURLOPT_READDATA, nullptr);
    m_handle->upload.clear();
    return ok;
}

void SmtpClient::close()
{
    // Cleaning the handle up sends QUIT on the connection it keeps.
    m_handle = std::make_unique<Handle>();
    m_open = false;
}
