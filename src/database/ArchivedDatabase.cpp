#include "ArchivedDatabase.h"

#include "ExportImportExecutor.h"
#include "ExternalTools.h"
#include "ServerMaintenance.h"
#include "ZipDirectory.h"

#include <Attachment.h>
#include <ExternalPrograms.h>
#include <Files.h>
#include <IConfiguration.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// Older products wrote their database under these names, at the archive's root or in
// "db/"; the workshop and invoicing products still read them.
const char *const kLegacyNames[] = {"Dizadav6.fdb", "Faktury7.fdb", "Vireziz8.fdb", "Rachunki.fdb"};

std::optional<QString> refuse(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
    return std::nullopt;
}


} // namespace

ArchivedDatabaseNames archivedDatabaseNames(IConfiguration *configuration)
{
    const QString name = configuration->getDatabaseFileName();
    ArchivedDatabaseNames names;
    names.files << name << QStringLiteral("db/") + name;
    if (configuration->getProductCode() != 2) {
        for (const char *legacy : kLegacyNames)
            names.files << QStringLiteral("db/") + QLatin1String(legacy);
        for (const char *legacy : kLegacyNames)
            names.files << QLatin1String(legacy);
    }
    names.backup = QFileInfo(name).completeBaseName() + QStringLiteral(".fbk");
    return names;
}

std::optional<QString> unpackArchivedDatabase(const QString &archive, const QString &folder,
                                              IConfiguration *configuration, QString *reason)
{
    const QString database = QDir(folder).filePath(QStringLiteral("archiwum.fdb"));
    const QString lower = archive.toLower();
    QString why;
    // The import tells the kinds of file apart the same way.
    if (!lower.contains(QLatin1String(".zip"))) {
        if (!lower.contains(QLatin1String(".fdb")))
            return refuse(reason,
                          QStringLiteral("plik nie jest archiwum ZIP ani bazą danych (*.fdb)"));
        // A copy: the engine writes to a file it opens, so the user's own file is never
        // handed to it.
        if (!copyWhole(archive, database, &why))
            return refuse(reason, QStringLiteral("nie można odczytać pliku: ") + why);
        return database;
    }
    const auto entries = readZipDirectory(archive, &why);
    if (!entries)
        return refuse(reason,
                      QStringLiteral("plik nie jest archiwum ZIP albo jest uszkodzony: ") + why);
    const auto holds = [&](const QString &name) {
        return std::any_of(entries->cbegin(), entries->cend(), [&](const ZipEntry &entry) {
            return entry.name == name && !entry.isDirectory && !entry.isSpecial
                   && isSafeZipEntryName(entry.name);
        });
    };
    const ArchivedDatabaseNames names = archivedDatabaseNames(configuration);
    QString entry;
    for (const QString &name : names.files) {
        if (holds(name)) {
            entry = name;
            break;
        }
    }
    const bool isBackup = entry.isEmpty() && holds(names.backup);
    if (isBackup)
        entry = names.backup;
    if (entry.isEmpty())
        return refuse(reason, QStringLiteral("w archiwum nie ma pliku bazy danych (%1 ani %2)")
                                  .arg(configuration->getDatabaseFileName(), names.backup));
    const QString unzip = externalToolPath(QStringLiteral("unzip"));
    if (unzip.isEmpty())
        return refuse(reason, QStringLiteral("nie odnaleziono programu unzip"));
    // The one entry alone: the settings the archive carries are not needed to compare.
    if (!executeExternalProgram(unzip, {QStringLiteral("-o"), QStringLiteral("-qq"), archive, entry,
                                        QStringLiteral("-d"), folder}))
        return refuse(reason, QStringLiteral("program unzip nie rozpakował pliku ") + entry
                                  + QStringLiteral(" z archiwum"));
    const QString unpacked = QDir(folder).filePath(entry);
    QFile::setPermissions(unpacked, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!isBackup)
        return unpacked;
    if (!serverdb::restoreLocalFile(unpacked, database, &why))
        return refuse(reason, QStringLiteral("nie udało się odtworzyć bazy danych z kopii: ")
                                  + serverdb::toolFailureCause(why));
    QFile::remove(unpacked);
    return database;
}

std::optional<MissingDocuments> documentsSavedAfterArchive(const fb::ConnectionParams &current,
                                                           const QString &archive,
                                                           IConfiguration *configuration,
                                                           QString *reason)
{
    // In the data folder, mode 0700, as an import's: the unpacked database is the user's data,
    // and a start after a crash removes what is left of it.
    ImportFolder work(configuration->getDataFolder());
    if (!work.isValid()) {
        if (reason)
            *reason = QStringLiteral("nie można utworzyć folderu roboczego: ") + work.errorString();
        return std::nullopt;
    }
    const std::optional<QString> database
        = unpackArchivedDatabase(archive, work.path(), configuration, reason);
    if (!database)
        return std::nullopt;
    fb::ConnectionParams archived;
    archived.path = *database;
    const std::optional<MissingDocuments> missing
        = documentsNotInArchive(current, archived, reason);
    // The engine names the file it was given, a copy nobody knows: the user chose the archive.
    if (!missing && reason)
        reason->replace(QDir::toNativeSeparators(*database), QDir::toNativeSeparators(archive));
    return missing;
}
