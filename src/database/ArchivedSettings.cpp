#include "ArchivedSettings.h"

#include <Converter.h>
#include <IConfiguration.h>
#include <IniFile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>

#include <algorithm>
#include <utility>

namespace {

const QString kConnection = QStringLiteral("Connection");

// The settings folder's files and the column layouts an archive carries.
const QStringList kSettingsFiles{QStringLiteral("*.xml")};
const QStringList kLayoutFiles{QStringLiteral("*.col")};

// The folders the settings name, and the default each gets where it does not exist: a
// folder inside the data folder, or none (empty) where the program chooses when needed.
struct FolderSetting
{
    const char *section;
    const char *key;
    const char *underDataFolder; // null: no default folder
    const char *purpose;         // what the folder is for, as the user is told
};

constexpr FolderSetting kFolderSettings[] = {
    {"Admin", "sciezka", "", "automatyczna archiwizacja danych"},
    {"Admin", "pdfpath", "", "pliki PDF"},
    {"Admin", "ManualDbArchivizationPath", "", "archiwizacja i dearchiwizacja danych"},
    // The folder the archive chooser opens in.
    {"MainForm", "DatabaseDir", "", "wybór pliku archiwum"},
    {"Main", "edtEinvoicesPath", "KSeF/", "e-faktury (KSeF)"},
    {"Clouds", "sciezkaDropbox", nullptr, "kopia danych w Dropbox"},
    {"Clouds", "sciezkaGoogle", nullptr, "kopia danych w Google Drive"},
    {"e-elektryk", "sciezka", nullptr, "pliki zamówień"},
};

QMutex &replacedMutex()
{
    static QMutex mutex;
    return mutex;
}

QList<ReplacedFolder> &replacedFolders()
{
    static QList<ReplacedFolder> list;
    return list;
}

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

QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// The regular files of the folder that match the patterns, by name.
QStringList filesIn(const QString &folder, const QStringList &patterns)
{
    QStringList files;
    const QDir dir(folder);
    for (const QFileInfo &info : dir.entryInfoList(patterns, QDir::Files | QDir::Hidden, QDir::Name))
        if (info.isFile() && !info.isSymLink())
            files << info.absoluteFilePath();
    return files;
}

// Copies each file into `target` under its name, mode 0600; a name taken already (by the
// database, the ini file or another folder's file) is left out and noted in `reason`.
bool copyPrivate(const QStringList &files, const QString &target, QStringList *written,
                 QString *reason)
{
    for (const QString &file : files) {
        const QString name = QFileInfo(file).fileName();
        bool taken = false;
        for (const QString &already : *written)
            taken = taken || QFileInfo(already).fileName().compare(name, Qt::CaseInsensitive) == 0;
        if (taken)
            continue;
        bool ok = false;
        const QByteArray content = readAll(file, &ok);
        if (!ok) {
            *reason = file + QStringLiteral(": nie można odczytać pliku");
            return false;
        }
        const QString path = target + name;
        if (!writePrivate(path, content, reason))
            return false;
        *written << path;
    }
    return true;
}

// The folders of the restored ini that do not exist here get this computer's defaults.
void replaceMissingFolders(IConfiguration *configuration)
{
    IniFile ini(configuration->getIniPath(), nullptr);
    const QString dataFolder = withSlash(configuration->getDataFolder());
    QList<ReplacedFolder> replaced;
    for (const FolderSetting &setting : kFolderSettings) {
        const QString section = QString::fromLatin1(setting.section);
        const QString key = QString::fromLatin1(setting.key);
        const QString was = ini.getString(section, key, QString()).trimmed();
        if (was.isEmpty() || QFileInfo(was).isDir())
            continue;
        const QString now = setting.underDataFolder
                                ? dataFolder + QString::fromLatin1(setting.underDataFolder)
                                : QString();
        if (now.isEmpty())
            ini.removeValue(section, key);
        else
            ini.setString(section, key, now);
        replaced.append({was, now, QString::fromUtf8(setting.purpose)});
    }
    if (replaced.isEmpty())
        return;
    const QMutexLocker lock(&replacedMutex());
    replacedFolders().append(replaced);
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
    // Settings.xml and the lists of the settings folder, then the column layouts.
    return copyPrivate(filesIn(configuration->getSettingsFolder(), kSettingsFiles), base, written,
                       reason)
           && copyPrivate(filesIn(configuration->getColumnsFolder(), kLayoutFiles), base,
                          written, reason);
}

bool applyArchivedSettings(IConfiguration *configuration, const QString &folder, QString *reason)
{
    const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    bool ok = false;
    // Settings.xml and the lists into the settings folder, the layouts into the columns
    // folder; a list or layout the archive lacks stays as this computer has it.
    const struct
    {
        QStringList patterns;
        QString target;
    } copies[] = {
        {kSettingsFiles, withSlash(configuration->getSettingsFolder())},
        {kLayoutFiles, withSlash(configuration->getColumnsFolder())},
    };
    for (const auto &copy : copies) {
        for (const QString &file : filesIn(base, copy.patterns)) {
            const QByteArray content = readAll(file, &ok);
            if (!ok) {
                *reason = file + QStringLiteral(": nie można odczytać pliku");
                return false;
            }
            if (!writePrivate(copy.target + QFileInfo(file).fileName(), content, reason))
                return false;
        }
    }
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
    if (!writePrivate(configuration->getIniPath(), merged, reason))
        return false;
    try {
        replaceMissingFolders(configuration);
    } catch (const std::exception &e) {
        *reason = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

QString replacedFoldersText(const QList<ReplacedFolder> &replaced)
{
    // One line for each old folder and what took its place; several settings that named the
    // same folder share it, each told by what it was for.
    QList<std::pair<const ReplacedFolder *, QStringList>> lines;
    for (const ReplacedFolder &folder : replaced) {
        auto same = std::find_if(lines.begin(), lines.end(), [&](const auto &line) {
            return line.first->was == folder.was && line.first->now == folder.now;
        });
        const QString purpose = translateText(folder.purpose);
        if (same == lines.end())
            lines.append({&folder, QStringList{purpose}});
        else if (!same->second.contains(purpose))
            same->second << purpose;
    }
    QString text = translateText(QStringLiteral(
        "Foldery zapisane w archiwum nie istnieją na tym komputerze; zastąpiono je domyślnymi:"));
    // What it was for on a line of its own, the folders below it: a path never shares a
    // line with words it could be read as part of.
    for (const auto &[folder, purposes] : lines)
        text += QStringLiteral("\n") + purposes.join(QStringLiteral(", ")) + QStringLiteral(":\n    ")
                + folder->was + QStringLiteral(" \u2192 ")
                + (folder->now.isEmpty() ? translateText(QStringLiteral("(brak)")) : folder->now);
    return text;
}

QList<ReplacedFolder> takeReplacedRestoredFolders()
{
    const QMutexLocker lock(&replacedMutex());
    return std::exchange(replacedFolders(), {});
}
