#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class IConfiguration;

// The user's settings an archive carries beside the database: the ini file and Settings.xml,
// stored under their bare names. The ini file travels without its [Connection] section: that
// holds the server, the file and the login of the computer the archive was made on, its
// password included, and a restore keeps the restoring computer's own.

// Copies the settings files that exist into `folder` (the ini file without [Connection]),
// each of mode 0600; the paths written go to `written`. False, with the reason, when one
// could not be written.
bool writeArchivedSettings(IConfiguration *configuration, const QString &folder,
                           QStringList *written, QString *reason);

// Puts the settings files found in `folder` (an unpacked archive) in place of this
// computer's, the ini file keeping this computer's [Connection] section. A file the archive
// does not hold is left as it is, so an archive of the database alone changes no setting.
// False, with the reason, when one could not be written.
bool applyArchivedSettings(IConfiguration *configuration, const QString &folder, QString *reason);

// The ini text without the sections of that name (any letter case), and those sections alone.
QByteArray iniWithoutSection(const QByteArray &ini, const QString &section);
QByteArray iniSection(const QByteArray &ini, const QString &section);
