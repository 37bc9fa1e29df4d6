#include "ArchivedSettings.h"

#include <IConfiguration.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QString kConnection = QStringLiteral("Connection");

// Splits the ini text by sections: each line goes to `kept` or `taken` by whether it lies
// in a section of the name. Lines before the first header belong to no section.
void splitBySection(const QByteArray &ini, const QString &section, QByteArray *kept,
                    QByteArray *taken)
{
    QList<QByteArray> lines = ini.split('\n');
    // A text ending in a line break has no line after it.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    bool inSection = false;
    for (const QByteArray &line : lines) {
        const QByteArray t = line.trimmed();
        if (t.startsWith('[')) {
            const qsizetype close = t.indexOf(']');
            const QString name
                = QString::fromUtf8(close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
        }
        QByteArray *target = inSection ? taken : kept;
        if (target)
            *target += line + '\n';
    }
}

QByteArray readAll(const QString &path, bool *ok)
{
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly);
    return *ok ? file.readAll() : QByteArray();
}

// Written under a temporary name and renamed into place, readable by its owner alone.
bool writePrivate(const QString &path, const QByteArray &content, QString *reason)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *reason = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(content) != content.size() || !file.commit()) {
        *reason = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

QString iniEntryName(IConfiguration *configuration)
{
    return QFileInfo(configuration->getIniPath()).fileName();
}

QString settingsXmlEntryName(IConfiguration *configuration)
{
    return QFileInfo(configuration->getSettingsXmlPath()).fileName();
}

} // namespace

QByteArray iniWithoutSection(const QByteArray &ini, const QString &section)
{
    QByteArray kept;
    splitBySection(ini, section, &kept, nullptr);
    return kept;
}

QByteArray iniSection(const QByteArray &ini, const QString &section)
{
    QByteArray taken;
    splitBySection(ini, section, nullptr, &taken);
    return taken;
}

bool writeArchivedSettings(IConfiguration *configuration, const QString &folder,
                           QStringList *written, QString *reason)
{
    const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    bool ok = false;
    const QByteArray ini = readAll(configuration->getIniPath(), &ok);
    if (ok) {
        const QString target = base + iniEntryName(configuration);
        if (!writePrivate(target, iniWithoutSection(ini, kConnection), reason))
            return false;
        *written << target;
    }
    const QByteArray xml = readAll(configuration->getSettingsXmlPath(), &ok);
    if (ok) {
        const QString target = base + settingsXmlEntryName(configuration);
        if (!writePrivate(target, xml, reason))
            return false;
        *written << target;
    }
    return true;
}

bool applyArchivedSettings(IConfiguration *configuration, const QString &folder, QString *reason)
{
    const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    bool ok = false;
    const QByteArray xml = readAll(base + settingsXmlEntryName(configuration), &ok);
    if (ok && !writePrivate(configuration->getSettingsXmlPath(), xml, reason))
        return false;
    const QByteArray restored = readAll(base + iniEntryName(configuration), &ok);
    if (!ok)
        return true;
    bool present = false;
    const QByteArray current = readAll(configuration->getIniPath(), &present);
    // The restored settings, then this computer's own connection.
    QByteArray merged = iniWithoutSection(restored, kConnection);
    const QByteArray connection = iniSection(current, kConnection);
    if (!connection.isEmpty()) {
        if (!merged.isEmpty() && !merged.endsWith('\n'))
            merged += '\n';
        merged += connection;
    }
    return writePrivate(configuration->getIniPath(), merged, reason);
}
