#pragma once

#include <QString>

class QWidget;
namespace fb {
struct ConnectionParams;
}

// The archive service: packs the working database into a zip archive, restores it from
// an archive or a database file, and runs the scheduled automatic archiving. Created once
// at start-up; the caller ends it with release().
class IExportImport
{
public:
    // The window that owns the progress window; without one no progress window is shown.
    virtual void setOwner(QWidget *owner) = 0;
    virtual void release() = 0;
    // The connection to the working database. When it goes through a Firebird server and
    // names the database path given to exportData or importData, the archive holds the
    // server's online backup and the import is the server's restore over its database. Unset,
    // the data module's connection is taken.
    virtual void setConnection(const fb::ConnectionParams &params) = 0;
    // A new archive name without folder: "dane_", the product's short name, "_", today as
    // "yyyy-MM-dd", "_", the time as "HH_mm_ss" and ".zip".
    virtual QString getArchiveFileName() = 0;
    // Packs the database and the user's settings files (the ini file without its
    // connection section, Settings.xml) into a new archive; true on success. The user has
    // been told of a failure by a catalogue message.
    virtual bool exportData(const QString &databasePath, const QString &archivePath) = 0;
    // Replaces the working database from a ".zip" archive or a ".fdb" file, after a safety
    // archive of it in the data folder, then puts the settings files the archive holds in
    // place (this computer's connection section kept); true on success. The caller has
    // closed the connection, and reloads the settings it holds in memory after success.
    // On failure the working database is left exactly as it was, and the user has been told
    // why by a catalogue message naming the file (unless they chose not to go on).
    virtual bool importData(const QString &databasePath, const QString &sourcePath) = 0;
    // Automatic archiving into a folder when the frequency says it is due (0 never,
    // 1 always, 2 daily, 3 weekly, 4 monthly); target kind 0 local, 1 Dropbox, 2 Google.
    // Tells the user of its own failures.
    virtual void archive(const QString &databasePath, const QString &folder, int frequency,
                         int targetKind) = 0;

protected:
    virtual ~IExportImport() = default;
};
