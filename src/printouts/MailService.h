#pragma once

#include "IMailService.h"
#include "SmtpClient.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

// The e-mail service over our SMTP client. Network work runs on a worker thread while the
// calling (window) thread keeps painting; messages to the user come from the calling
// thread.
class MailService : public IMailService
{
public:
    MailService(ILogging *logger, bool interactive, const QString &caFile = QString());
    ~MailService() override;

    void release() override;
    bool connect(const QString &user, const QString &password, const QString &host,
                 quint16 port) override;
    void disconnect() override;
    bool prepare(const QString &senderName, const QString &receivers, const QString &subject,
                 const QString &body, bool copyToSender, bool printAfterSend,
                 bool receiverPerDocument, bool attachDocument) override;
    bool send(const QStringList &files) override;
    bool sendFile(const QString &path) override;
    bool sendReports(const QList<IBasicReport *> &reports, const QString &receiver,
                     const QString &receiverName) override;
    bool sendReport(IBasicReport *report, const QString &receiver,
                    const QString &receiverName) override;
    bool sendDocument(ISendableReport *document, const QString &receiver,
                      const QString &receiverName) override;
    bool isValidAddress(const QString &text) override;
    void appendToBody(const QString &text) override;
    bool isInteractive() const override;
    QString lastError() const override { return m_lastError; }
    void cancelSending() override;
    bool deliveryUnknown() const override { return m_deliveryUnknown; }

    // The subject or body template with the document's values in place of the
    // placeholders "<NR>", "<DATA_WYST>" and the others.
    static QString fillPlaceholders(const QString &text, ISendableReport *document);

    // Further trusted authorities for connections made from now on (a PEM file).
    void setCaFile(const QString &path)
    {
        m_caFile = path;
        m_smtpClient.reset();
    }
    // Replaces the check for a working network (tests); empty restores the system's.
    void setNetworkCheck(std::function<bool()> check) { m_networkCheck = std::move(check); }
    // The wait for a connection and for each short answer, in seconds (5 unless changed).
    void setTimeoutSeconds(int seconds);
    // The wait for the server's answer to the end of a message, in seconds (600 unless
    // changed, as RFC 5321 allows).
    void setDataAnswerTimeoutSeconds(int seconds);
    // The subject and body of the next message (after sendDocument filled them).
    QString currentSubject() const { return m_subject; }
    QString currentBody() const { return m_body; }
    QString currentReceivers() const { return m_receivers; }

private:
    bool isAuthenticated() const;
    // One message sent; cause in m_lastError (and m_deliveryUnknown) when not.
    bool transmit(const QByteArray &message, const QStringList &recipients);
    void reportSendFailure();
    // The cause of the client's last failure in the user's words (the client's own text
    // goes to the log).
    QString describeFailure(const SmtpClient &client) const;

    ILogging *m_logging;
    std::unique_ptr<SmtpClient> m_smtpClient;
    QString m_senderName;
    QString m_receivers;
    QString m_subjectTemplate;
    QString m_subject;
    QString m_bodyTemplate;
    QString m_body;
    bool m_interactive;
    bool m_copyToSender = false;
    bool m_printAfterSend = false;
    bool m_receiverPerDocument = false;
    bool m_attachDocument = false;
    QString m_caFile;
    int m_timeoutSeconds = 5;
    int m_dataAnswerSeconds = 600;
    std::atomic<bool> m_cancelled{false};
    bool m_deliveryUnknown = false;
    std::function<bool()> m_networkCheck;
    QString m_lastError;
};
