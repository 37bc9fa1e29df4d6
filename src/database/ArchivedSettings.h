#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class IConfiguration;

// The user's settings an archive carries beside the database, each under its bare name: the
// ini file, the XML files of the settings folder (Settings.xml and the lists of payment
// forms, payment terms, VAT rates and units) and the column layouts (".col") of the columns
// folder. The ini file travels without its [Connection] section: that holds the server, the
// file and the login of the computer the archive was made on, its password included, and a
// restore keeps the restoring computer's own.

// Copies the settings files that exist into `folder` (the ini file without [Connection]),
// each of mode 0600; the paths written go to `written`. False, with the reason, when one
// could not be written.
bool writeArchivedSettings(IConfiguration *configuration, const QString &folder,
                           QStringList *written, QString *reason);

// Puts the settings files found in `folder` (an unpacked archive) in place of this
// computer's, the ini file keeping this computer's [Connection] section. A file the archive
// does not hold is left as it is, so an archive of the database alone changes no setting.
// A folder the restored settings name (automatic archive, PDF, export and import,
// e-invoices, cloud copies, order files) that does not exist on this computer is replaced
// by this computer's default; what was replaced is kept for takeReplacedRestoredFolders.
// False, with the reason, when one could not be written.
bool applyArchivedSettings(IConfiguration *configuration, const QString &folder, QString *reason);

// One folder of restored settings that did not exist here, and what took its place (empty:
// none, the program's own choice when it is needed).
struct ReplacedFolder
{
    QString was;
    QString now;
    QString purpose; // what the folder was for, in Polish
};

// The folders the last restores replaced, in their order; the list is emptied. Safe to call
// from any thread.
QList<ReplacedFolder> takeReplacedRestoredFolders();

// What the user is told about them: each old folder once, with what it was for and what
// took its place, in the interface's language.
QString replacedFoldersText(const QList<ReplacedFolder> &replaced);

// The ini text without the sections of that name (any letter case), and those sections alone.
QByteArray iniWithoutSection(const QByteArray &ini, const QString &section);
QByteArray iniSection(const QByteArray &ini, const QString &section);
