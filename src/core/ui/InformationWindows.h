#pragma once

#include <QString>
#include <QStringList>

class IConfiguration;
class IIniFile;
class QWidget;

// What the about box's support ticket needs of the e-mail and database sides,
// which sit above this library: the send-e-mail window addressed to support
// (with the logger, ini store and the current issuer's sender data the caller
// holds), the message it prepared, and the database facts for the diagnostics.
class ISupportMail
{
public:
    // Opens the e-mail window; true when the user confirmed the message.
    virtual bool showSupportMailDialog(QWidget *owner) = 0;
    virtual void appendToBody(const QString &text) = 0;
    // Sends the prepared message with the listed files that exist.
    virtual void send(const QStringList &files) = 0;
    virtual int readSchemaVersion() = 0;
    virtual QString getDatabasePath() = 0;
    virtual ~ISupportMail() = default;
};

// The about box; its support ticket goes through `mail` (may be null: then the
// ticket link does nothing).
void showAboutDialog(QWidget *owner, IConfiguration *configuration, ISupportMail *mail);
// Runs the support ticket: the e-mail window, then the diagnostics, then the
// message with a copy of the ini file and the log attached.
void sendSupportTicket(QWidget *owner, IConfiguration *configuration, ISupportMail *mail);
// The ini file as the support ticket carries it: every key that holds a password, token
// or key left out, written afresh into a file only its owner can read. False when it could
// not be made.
bool writeSupportIniCopy(const QString &iniPath, const QString &copyPath);
// The diagnostics block appended to the ticket's body.
QString supportDiagnostics(const QString &secondDisplayName, const QString &version,
                           const QString &buildDate, const QString &buildTime, int schemaVersion,
                           qint64 databaseSize);

// One-time notice `number`, shown while its flag in [Komunikaty] reads true;
// ticking "Nie pokazuj tego okna ponownie" and OK writes false.
void showAnnouncement(QWidget *owner, int number, IIniFile *ini);
// The key of a notice in [Komunikaty] (empty for notice 4 and for unknown numbers).
QString announcementKey(int number);
// The text and window height of a notice; empty text and 0 for unknown numbers.
QString announcementText(int number);
int announcementHeight(int number);

// What's new in this version.
void showGreetingsDialog(QWidget *owner, IConfiguration *configuration);
// How to keep the database backup in a Dropbox or Google Drive folder.
void showCloudInfoDialog(QWidget *owner, const QString &displayName);
