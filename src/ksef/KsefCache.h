#pragma once

#include <QJsonObject>
#include <QString>

// tokens.json and session.json keep one entry per environment, seller and KSeF token, so a
// token or session of one seller is never used for another. The key holds a hash of the
// token, never the token.
namespace KsefCache {

// environment + "|" + NIP + "|" + the first 16 hexadecimal digits of SHA-256 of the token.
QString keyOf(const QString &environmentName, const QString &nip, const QString &ksefToken);

// The entry of the key; empty when the file or the entry is missing or unreadable.
QJsonObject load(const QString &path, const QString &key, QString *error);
// Replaces the entry (an empty one removes it), keeping the other entries; the file is
// written whole (0600). Empty text on success, else the reason.
QString store(const QString &path, const QString &key, const QJsonObject &entry);

} // namespace KsefCache
