#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// One file carried by a message: the name the receiver sees and its bytes.
struct MailAttachment
{
    QString fileName;
    QByteArray content;
    QByteArray contentType = "application/pdf";
};

// Everything a message shows its receiver. Envelope recipients (a copy to the sender)
// are not part of it: a copy is never written into a header.
struct MailMessage
{
    QString fromAddress;
    QString fromName;
    QStringList to;
    QString subject;
    QString body;
    QList<MailAttachment> attachments;
    QDateTime date;
    // Without one, a fresh identifier in the sender's domain is made.
    QString messageId;
};

// The message as the bytes sent after DATA: ASCII headers (the sender's name and the
// subject as RFC 2047 words, folded), a UTF-8 text part and each attachment in base64
// with its name in RFC 2231 form. Lines end in CR LF and none is longer than 78
// characters, so a long line or a leading full stop of the text cannot reach the wire
// as it stands. CR and LF inside the name or subject become blanks.
QByteArray composeMailMessage(const MailMessage &message);

// The receiver text split on "," and ";" into trimmed addresses, empty parts dropped.
QStringList splitMailAddresses(const QString &text);

// True when the text is one address that can be put into an SMTP command and a header
// as it stands: the program's address check, and no blank, control character or any of
// <>()[],;:"\ (which would end the address or start a parameter or a new header).
bool isSafeMailAddress(const QString &address);
