#pragma once

#include <QByteArray>
#include <QString>

// The KSeF working folder and its files. The folder holds tokens, session keys and the
// invoices on their way, so it is created for its owner only (0700) and every file in it is
// written for its owner only (0600), under a temporary name renamed into place: a crash
// never leaves half a file and nobody else can read one even for a moment.
namespace KsefFiles {

// dataFolder + "KSeF/API/", created (0700) when missing; empty when it cannot be made.
QString workingFolder(const QString &dataFolder);

// Writes the file whole (0600). Empty on success, else the reason with the path. A durable
// file is flushed to the disk before it takes its name; a file that is read at once and
// then removed (the encrypted invoice on its way) skips the flush, which on a busy disk
// costs more than the whole encryption.
QString writeOwnerOnly(const QString &path, const QByteArray &content, bool durable = true);

// The file's bytes, at most maxBytes; false (with the reason) when it cannot be read or is
// larger. A UTF-8 byte-order mark at the start is dropped.
bool readSmall(const QString &path, qint64 maxBytes, QByteArray *content, QString *error);

// What readRegular found.
enum class Found { Read, Missing, Unusable };

// The bytes of a regular file, at most maxBytes. Opened without blocking and checked before
// anything is read, so a named pipe, a device or a folder in the file's place never stops the
// program: Unusable with the reason in Polish (a folder, not a regular file, no permission to
// read, too large), Missing when there is no such file.
Found readRegular(const QString &path, qint64 maxBytes, QByteArray *content, QString *reason);

// Removes the file when it exists; false only when it exists and stays.
bool removeIfExists(const QString &path);

} // namespace KsefFiles
