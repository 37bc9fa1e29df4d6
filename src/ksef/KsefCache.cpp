/*
 * Keeps several JSON entries side by side in one file, each under a key made by keyOf. load and
 * store both parse the whole file through readAll, and store then writes all of it back.
 */
#include "KsefCache.h"

#include "KsefCrypto.h"
#include "KsefFiles.h"

#include <QFileInfo>
#include <QJsonDocument>

namespace KsefCache {

namespace {

constexpr qint64 kMaxCacheBytes = 1024 * 1024;

QJsonObject readAll(const QString &path, QString *error)
{
    // A file not there yet is an empty cache, not a failure, so error stays untouched.
    if (!QFileInfo::exists(path))
        return {};
    QByteArray content;
    if (!KsefFiles::readSmall(path, kMaxCacheBytes, &content, error))
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(content);
    if (!doc.isObject()) {
        if (error)
            *error = path + QStringLiteral(": not a JSON object");
        return {};
    }
    return doc.object();
}

} // namespace

QString keyOf(const QString &environmentName, const QString &nip, const QString &ksefToken)
{
    const QByteArray hash = KsefCrypto::sha256(ksefToken.toUtf8()).toHex().left(16);
    return environmentName + QLatin1Char('|') + nip + QLatin1Char('|') + QString::fromLatin1(hash);
}

QJsonObject load(const QString &path, const QString &key, QString *error)
{
    // An absent key, or a value that is no object, also comes out as an empty object.
    return readAll(path, error).value(key).toObject();
}

QString store(const QString &path, const QString &key, const QJsonObject &entry)
{
    QJsonObject all = readAll(path, nullptr);
    if (entry.isEmpty())
        all.remove(key);
    else
        all.insert(key, entry);
    return KsefFiles::writeOwnerOnly(path, QByteArray("\xEF\xBB\xBF")
                                               + QJsonDocument(all).toJson(QJsonDocument::Compact));
}

} // namespace KsefCache
