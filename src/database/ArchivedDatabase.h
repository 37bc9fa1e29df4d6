#pragma once

#include "DataPlace.h"

#include <QString>
#include <QStringList>

#include <optional>

class IConfiguration;

namespace fb {
struct ConnectionParams;
}

// Where an archive may hold the working database, relative to its root, in the order the
// import takes them: the database file itself (at the root, in "db/", then under the older
// products' names), else the backup a database on a server is archived as.
struct ArchivedDatabaseNames
{
    QStringList files;
    QString backup;
};
ArchivedDatabaseNames archivedDatabaseNames(IConfiguration *configuration);

// Unpacks only the database an archive (".zip", or a bare ".fdb" the import takes as well) holds
// into `folder`, as a database file this computer's engine opens: a backup is restored, a bare
// file copied, so the user's archive is never written to. Its path, or nothing when the
// archive cannot be read, holds no database or its backup does not restore; `reason` then
// says why, in Polish.
std::optional<QString> unpackArchivedDatabase(const QString &archive, const QString &folder,
                                              IConfiguration *configuration, QString *reason);

// The documents of the working database (`current`) that the archive's database lacks:
// those saved after the archive was made. The archive's database is unpacked into a folder of
// its own in the data folder and removed with it. Nothing written anywhere; nothing returned
// when either database cannot be read, `reason` then saying why, in Polish.
std::optional<MissingDocuments> documentsSavedAfterArchive(const fb::ConnectionParams &current,
                                                           const QString &archive,
                                                           IConfiguration *configuration,
                                                           QString *reason);
