#include "SmtpClient.h"

#include <HttpTransport.h>

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <curl/curl.h>

#include <cstring>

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
    auto *state = static_cast<std::pair<const QByteArray *, qsizetype *> *>(user);
    const QByteArray &data = *state->first;
    qsizetype &done = *state->second;
    const size_t room = size * count;
    const size_t left = size_t(data.size() - done);
    const size_t n = std::min(room, left);
    std::memcpy(buffer, data.constData() + done, n);
    done += qsizetype(n);
    return n;
}

size_t discard(char *, size_t size, size_t count, void *)
{
    return size * count;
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
    curl_easy_setopt(h, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, m_handle->errorBuffer);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(h, CURLOPT_URL, m_handle->url.constData());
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
    // Whole transfers may take long on a slow line; each step may not.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(m_timeoutSeconds * 6));
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(m_timeoutSeconds));
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(m_timeoutSeconds));
    curl_easy_setopt(h, CURLOPT_TIMEOUT, 0L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &discard);
}

bool SmtpClient::perform(bool upload)
{
    CURL *h = m_handle->curl;
    m_handle->errorBuffer[0] = '\0';
    const CURLcode rc = curl_easy_perform(h);
    if (rc == CURLE_OK) {
        m_errorText.clear();
        m_authFailed = false;
        m_transportFailed = false;
        return true;
    }
    m_authFailed = rc == CURLE_LOGIN_DENIED || rc == CURLE_AUTH_ERROR;
    m_transportFailed = rc == CURLE_SEND_ERROR || rc == CURLE_RECV_ERROR || rc == CURLE_GOT_NOTHING
                        || rc == CURLE_PARTIAL_FILE || (upload && rc == CURLE_UPLOAD_FAILED);
    QString text = m_handle->errorBuffer[0] ? QString::fromUtf8(m_handle->errorBuffer)
                                            : QString::fromUtf8(curl_easy_strerror(rc));
    long code = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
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
    m_handle = std::make_unique<Handle>();
    m_handle->curl = curl_easy_init();
    if (!m_handle->curl) {
        m_errorText = QStringLiteral("libcurl could not create a handle");
        return false;
    }
    QUrl url;
    url.setScheme(mode == SmtpTlsMode::Implicit ? QStringLiteral("smtps") : QStringLiteral("smtp"));
    url.setHost(host);
    url.setPort(port);
    if (!url.isValid() || host.isEmpty() || host.contains(QLatin1Char('/'))) {
        m_errorText = QStringLiteral("invalid server name: ") + host;
        return false;
    }
    m_handle->url = url.toEncoded();
    m_handle->user = user.toUtf8();
    m_handle->password = password.toUtf8();
    m_handle->caFile = QFile::encodeName(m_caFile);
    applyCommonOptions();
    // NOOP after the greeting, TLS and the login: proves the account without a message.
    curl_easy_setopt(m_handle->curl, CURLOPT_CUSTOMREQUEST, "NOOP");
    curl_easy_setopt(m_handle->curl, CURLOPT_UPLOAD, 0L);
    m_open = perform(false);
    return m_open;
}

bool SmtpClient::sendMail(const QString &from, const QStringList &recipients,
                          const QByteArray &message, bool freshConnection)
{
    if (!m_open || !m_handle->curl) {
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
    std::pair<const QByteArray *, qsizetype *> state{&m_handle->upload, &m_handle->uploaded};
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, m_handle->from.constData());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, m_handle->recipients);
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &readUpload);
    curl_easy_setopt(h, CURLOPT_READDATA, &state);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));
    curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, freshConnection ? 1L : 0L);
    const bool ok = perform(true);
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
