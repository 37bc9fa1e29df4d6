#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

enum class FakeSmtpTls { Implicit, StartTls, None };
// Which certificate the server shows: its own, one of an authority the client does not
// know, or one made for another host name.
enum class FakeSmtpCertificate { Good, UnknownAuthority, OtherHost };

struct FakeSmtpOptions
{
    FakeSmtpTls tls = FakeSmtpTls::StartTls;
    FakeSmtpCertificate certificate = FakeSmtpCertificate::Good;
    // "accept", "refuse-auth" (535), "refuse-rcpt" (550 for refuseAddress),
    // "refuse-data" (554 after DATA), "drop" (the connection is cut after DATA).
    QString mode = QStringLiteral("accept");
    QString refuseAddress;
    // "", "greeting", "ehlo", "auth", "mail" or "data": the server waits that long
    // before answering that step.
    QString stallAt;
    double stallSeconds = 0;
    // False: the server asks no login (it offers no AUTH and accepts mail without one).
    bool login = true;
    QString user = QStringLiteral("biuro@warsztat.pl");
    QString password = QStringLiteral("Tajne;hasło-ą");
};

// A real SMTP server (Python's aiosmtpd) on 127.0.0.1 and a free port for one test,
// encrypted with a throwaway certificate authority made once per test run (OpenSSL; the
// server's certificate names 127.0.0.1 and localhost). AUTH PLAIN and LOGIN check one
// account and are offered only over TLS. Every accepted message is kept raw with its
// envelope in the server's folder; tests read it back through Python's e-mail parser.
class FakeSmtpServer
{
public:
    using Tls = FakeSmtpTls;
    using Certificate = FakeSmtpCertificate;

    using Options = FakeSmtpOptions;

    struct Received
    {
        QString mailFrom;
        QStringList recipients;
        QByteArray raw;
    };

    // As read by Python's e-mail parser (policy default).
    struct Parsed
    {
        QString subject;
        QString fromName;
        QString fromAddress;
        QStringList to;
        QStringList headers;
        QString body;
        int maxLineLength = 0;
        QStringList defects;
        struct File
        {
            QString name;
            QString type;
            QByteArray content;
        };
        QList<File> attachments;
    };

    FakeSmtpServer();
    explicit FakeSmtpServer(const Options &options);
    ~FakeSmtpServer();
    FakeSmtpServer(const FakeSmtpServer &) = delete;
    FakeSmtpServer &operator=(const FakeSmtpServer &) = delete;

    bool isRunning() const { return m_port > 0; }
    quint16 port() const { return m_port; }
    const Options &options() const { return m_options; }
    // The PEM file of the throwaway authority that signed the good certificate.
    static QString caFile();

    QList<Received> received() const;
    // Counts of the server: "connections", "tls_handshakes", "messages", "auth_attempts",
    // "stalls" (steps received whose answer the server holds back as stallAt asks).
    int count(const QString &what) const;
    Parsed parse(const Received &message) const;
    // Everything the server process wrote to its error output (its log).
    QByteArray serverLog();

private:
    Options m_options;
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};
