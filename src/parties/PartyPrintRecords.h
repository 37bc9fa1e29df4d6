#pragma once

#include <QByteArray>
#include <QString>

// The sender side of one e-mail, filled by the issuer from one of its mail templates.
struct MailServiceSenderData
{
    QString senderAddress;
    QString senderName;
    QString smtpServer;
    QString subject;
    QString body;
    quint16 smtpPort = 0;
};

namespace Envelope {

// The sender of an envelope printout; logo receives the bytes of the issuer's logo picture.
struct Sender
{
    QString company;
    QString personName;
    QString streetLine;
    QString postalCode;
    QString place;
    QString country;
    QByteArray logo;
};

// The receiver of one envelope: three name lines, postal code, place, country.
struct Person
{
    QString line1;
    QString line2;
    QString line3;
    QString postalCode;
    QString place;
    QString country;
};

} // namespace Envelope
