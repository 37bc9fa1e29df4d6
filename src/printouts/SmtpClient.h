#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

// How a connection becomes encrypted: TLS from the first byte (port 465), or a plain
// start that must switch to TLS with STARTTLS before anything else is said.
enum class SmtpTlsMode { Implicit, StartTls };

// The program's one SMTP client over libcurl. Every connection is encrypted (STARTTLS
// required, never plain), the server's certificate and host name are checked against the
// system's trusted authorities plus an optional CA file, and TLS 1.2 is the lowest version
// spoken. The password is handed to libcurl only; it never enters an error text, a URL or
// a log. One connection serves every message while it stands; libcurl opens a new one
// when the server has closed it.
//
// Calls block the calling thread; one object must not be used by two threads at once.
class SmtpClient
{
public:
    SmtpClient();
    ~SmtpClient();
    SmtpClient(const SmtpClient &) = delete;
    SmtpClient &operator=(const SmtpClient &) = delete;

    // A PEM file of further trusted authorities (empty: the system's only).
    void setCaFile(const QString &path) { m_caFile = path; }
    // The wait for a connection and for each answer of the server, in seconds; a transfer
    // that moves no byte for that long is also given up.
    void setTimeoutSeconds(int seconds) { m_timeoutSeconds = seconds; }

    // Connects, encrypts and authenticates; true when the account is proven. tls12Only
    // offers TLS 1.2 alone for this connection.
    bool open(const QString &host, quint16 port, const QString &user, const QString &password,
              SmtpTlsMode mode, bool tls12Only);
    // True after a successful open until close.
    bool isOpen() const { return m_open; }
    // Sends one message over the open connection; freshConnection forces a new one.
    bool sendMail(const QString &from, const QStringList &recipients, const QByteArray &message,
                  bool freshConnection = false);
    // QUIT and the connection closed; nothing happens when none is open.
    void close();

    // Why the last call failed; empty after a success.
    QString errorText() const { return m_errorText; }
    // The last failure was the server refusing the login.
    bool authenticationFailed() const { return m_authFailed; }
    // The last failure was the link itself (sending or receiving broke off), not an answer
    // of the server.
    bool transportFailed() const { return m_transportFailed; }

    QString host() const { return m_host; }
    quint16 port() const { return m_port; }
    QString user() const { return m_user; }
    bool hasPassword(const QString &password) const { return m_password == password; }

private:
    struct Handle;
    bool perform(bool upload);
    void applyCommonOptions();

    std::unique_ptr<Handle> m_handle;
    QString m_caFile;
    int m_timeoutSeconds = 5;
    QString m_host;
    quint16 m_port = 0;
    QString m_user;
    QString m_password;
    SmtpTlsMode m_mode = SmtpTlsMode::StartTls;
    bool m_tls12Only = false;
    bool m_open = false;
    QString m_errorText;
    bool m_authFailed = false;
    bool m_transportFailed = false;
};
