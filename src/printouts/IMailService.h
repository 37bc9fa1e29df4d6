#pragma once

#include <ReleaseDeleter.h>

#include <QList>
#include <QString>
#include <QStringList>

class IBasicReport;
class IIniFile;
class ILogging;
class ISendableReport;

// What a message is for; it chooses the issuer's subject and body templates (kind n uses
// template n + 1) and which options the send dialog offers.
enum MailKind : int {
    MailDocument = 0,
    MailPaymentConfirmation = 1,
    MailPaymentTermPassed = 2,
    MailPaymentDemand = 3,
    MailInterestNote = 4,
    MailWarrantyCard = 5,
    MailKsefNotice = 6,
    MailSupportRequest = 7
};

// The program's one e-mail sender. A message goes out in three steps: the send dialog
// calls prepare and connect; the caller then sends one message per document (sendDocument,
// sendReport, sendReports) or ready files (send, sendFile). The connection stays open and
// serves the next messages of the same account.
class IMailService
{
public:
    // Deletes the object.
    virtual void release() = 0;
    // Opens and authenticates the encrypted SMTP connection of the account (the user is
    // the sender's address); a server that offers no encryption is used only when it asks
    // no login, and never gets the password. False after telling the user why.
    virtual bool connect(const QString &user, const QString &password, const QString &host,
                         quint16 port)
        = 0;
    virtual void disconnect() = 0;
    // Stores the texts and options of the next messages. Unless receiverPerDocument, the
    // receivers must be valid (message 12 otherwise, nothing stored).
    virtual bool prepare(const QString &senderName, const QString &receivers,
                         const QString &subject, const QString &body, bool copyToSender,
                         bool printAfterSend, bool receiverPerDocument, bool attachDocument)
        = 0;
    // Sends the prepared message with the listed files; true when it went out. Files the
    // program made as attachments (mode 3 printouts) are then deleted; any other file is
    // never touched.
    virtual bool send(const QStringList &files) = 0;
    virtual bool sendFile(const QString &path) = 0;
    // Renders each report as a PDF and sends them in one message. A receiver other than
    // "0" is the document's own receiver (used with receiverPerDocument); the receiver
    // name names it in message 13.
    virtual bool sendReports(const QList<IBasicReport *> &reports, const QString &receiver,
                             const QString &receiverName)
        = 0;
    virtual bool sendReport(IBasicReport *report, const QString &receiver,
                            const QString &receiverName)
        = 0;
    // sendReport with the subject and body filled from the document's own values.
    virtual bool sendDocument(ISendableReport *document, const QString &receiver,
                              const QString &receiverName)
        = 0;
    // Every address of the text (split on "," and ";") is a valid, safe address.
    virtual bool isValidAddress(const QString &text) = 0;
    // The body becomes the prepared body followed by the text.
    virtual void appendToBody(const QString &text) = 0;
    // True when the service may ask the user (windows, questions).
    virtual bool isInteractive() const = 0;
    // Why the last operation failed, in Polish, for the caller's summary; empty after a
    // success.
    virtual QString lastError() const = 0;
    // Stops the message being sent (the progress window's Cancel; any thread may call it)
    // and every further one until the next prepare.
    virtual void cancelSending() = 0;
    // The last message that failed was handed over whole, but the server's answer to it
    // never came (a time-out, a cancel or a broken link): it may have been delivered and is
    // not to be reported as not sent.
    virtual bool deliveryUnknown() const = 0;
    virtual ~IMailService() = default;
};

// A mail service that logs through `logger` (not owned). Opens no connection. caFile names
// further trusted certificate authorities (a PEM file; empty for the system's only).
ReleasePtr<IMailService> createMailService(ILogging *logger, bool interactive,
                                           const QString &caFile = QString());

// The support mailbox: ini [Mail] "SupportAddress", else the maker's.
QString supportMailAddress(IIniFile *iniFile);
// Further trusted certificate authorities for the mail server (a PEM file): ini [Mail]
// "CaFile", empty by default.
QString mailCaFile(IIniFile *iniFile);
