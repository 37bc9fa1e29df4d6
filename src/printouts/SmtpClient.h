#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

// How a connection is made: TLS from the first byte (port 465), a plain start that must
// switch to TLS with STARTTLS before anything else is said, or plain throughout (only for
// a server that offers no encryption and asks no login; no password is ever given then).
enum class SmtpTlsMode { Implicit, StartTls, None };

// Why the last call failed, so the caller can tell the user in words of his own.
enum class SmtpFailure {
    None,
    // A short step (greeting, a command, a stalled upload) got no answer in time.
    Timeout,
    // The server answered a command with an error code (responseCode, failedCommand).
    Refused,
    // The server refused the login.
    Login,
    // The server's certificate is not trusted or names another host.
    Certificate,
    // The encrypted connection could not be set up.
    Tls,
    // The server does not offer STARTTLS.
    NoStartTls,
    // A plain connection found that the server asks a login: no password goes unencrypted.
    LoginWithoutTls,
    HostNotFound,
    // Nothing answers at the host and port.
    Connect,
    // The connection broke off while sending or receiving.
    LinkBroken,
    // Stopped by cancel().
    Cancelled,
    // The server did not answer the end of the message within the data answer time-out.
    DataAnswerTimeout,
    Other
};

// The program's one SMTP client over libcurl. A connection is encrypted (implicit TLS or
// STARTTLS) unless opened in SmtpTlsMode::None; the server's certificate and host name are
// checked against the system's trusted authorities plus an optional CA file, and TLS 1.2
// is the lowest version spoken. The password is handed to libcurl only on an encrypted
// connection; it never enters an error text, a URL or a log. One connection serves every
// message while it stands; libcurl opens a new one when the server has closed it.
//
// The greeting and each command wait the short time-out for their answer; the answer to
// the end of a message, which a server gives only after checking the message, is waited
// for as RFC 5321 allows (10 minutes unless changed). cancel() stops any wait at once.
//
// Calls block the calling thread; one object must not be used by two threads at once,
// except cancel(), which any thread may call.
class SmtpClient
{
public:
    SmtpClient();
    ~SmtpClient();
    SmtpClient(const SmtpClient &) = delete;
    SmtpClient &operator=(const SmtpClient &) = delete;

    // A PEM file of further trusted authorities (empty: the system's only).
    void setCaFile(const QString &path) { m_caFile = path; }
    // The wait for a connection and for each short answer of the server, in seconds; a
    // transfer that moves no byte for that long is also given up.
    void setTimeoutSeconds(int seconds) { m_timeoutSeconds = seconds; }
    // The wait for the answer to the end of a message, in seconds (600 unless changed).
    void setDataAnswerTimeoutSeconds(int seconds) { m_dataAnswerSeconds = seconds; }
    int timeoutSeconds() const { return m_timeoutSeconds; }
    int dataAnswerTimeoutSeconds() const { return m_dataAnswerSeconds; }

    // Connects, encrypts and authenticates; true when the account is proven. tls12Only
    // offers TLS 1.2 alone for this connection. In SmtpTlsMode::None no login is made and
    // the open fails (LoginWithoutTls) when the server offers one.
    bool open(const QString &host, quint16 port, const QString &user, const QString &password,
              SmtpTlsMode mode, bool tls12Only);
    // True after a successful open until close.
    bool isOpen() const { return m_open; }
    SmtpTlsMode mode() const { return m_mode; }
    // Sends one message over the open connection; freshConnection forces a new one.
    bool sendMail(const QString &from, const QStringList &recipients, const QByteArray &message,
                  bool freshConnection = false);
    // QUIT and the connection closed; nothing happens when none is open.
    void close();

    // Stops the wait of the running call (from any thread); every later call fails as
    // cancelled until clearCancel.
    void cancel() { m_cancelRequested = true; }
    void clearCancel() { m_cancelRequested = false; }

    // Why the last call failed, as libcurl and the server said it (for the log); empty after
    // a success.
    QString errorText() const { return m_errorText; }
    SmtpFailure failure() const { return m_failure; }
    // The server's answer code to the failed command (0 when none came).
    int responseCode() const { return m_responseCode; }
    // The command the server refused: "MAIL", "RCPT", "DATA" (the message itself), "AUTH" …
    QString failedCommand() const { return m_failedCommand; }
    // The receiver of a refused RCPT command.
    QString refusedRecipient() const { return m_refusedRecipient; }
    // The last failure was the server refusing the login.
    bool authenticationFailed() const { return m_failure == SmtpFailure::Login; }
    // The last failure was the link itself (sending or receiving broke off) before the
    // whole message was handed over, not an answer of the server.
    bool transportFailed() const { return m_transportFailed; }
    // The whole message was handed over but no answer to its end came (a time-out, a cancel
    // or a broken link): the server may have accepted it.
    bool deliveryUnknown() const { return m_deliveryUnknown; }

    QString host() const { return m_host; }
    quint16 port() const { return m_port; }
    QString user() const { return m_user; }
    bool hasPassword(const QString &password) const { return m_password == password; }

    struct Handle;

private:
    bool perform(bool upload);
    void applyCommonOptions();

    std::unique_ptr<Handle> m_handle;
    QString m_caFile;
    int m_timeoutSeconds = 5;
    int m_dataAnswerSeconds = 600;
    QString m_host;
    quint16 m_port = 0;
    QString m_user;
    QString m_password;
    SmtpTlsMode m_mode = SmtpTlsMode::StartTls;
    bool m_tls12Only = false;
    bool m_open = false;
    bool m_freshNext = false;
    std::atomic<bool> m_cancelRequested{false};
    QString m_errorText;
    SmtpFailure m_failure = SmtpFailure::None;
    int m_responseCode = 0;
    QString m_failedCommand;
    QString m_refusedRecipient;
    bool m_transportFailed = false;
    bool m_deliveryUnknown = false;
};
