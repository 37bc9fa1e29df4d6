#pragma once

#include <Attachment.h>
#include <ReleaseDeleter.h>

#include <QString>

#include <functional>
#include <optional>

class IConfiguration;
class ILogging;

// Rebuilds the working database by a full backup and restore with gbak, and resets the
// stored schema version so that the next upgrade replays every step.
class IDatabaseCleaner
{
public:
    virtual void release() = 0;
    // Backup and restore of the database the server and path name (server empty or
    // "localhost": the embedded engine). The data module is disconnected first. The
    // working file is replaced only by a restored copy that gbak finished without error
    // and that opens as a database of this program; on any failure it stays exactly as it
    // was. A database on a server is rebuilt by the server: its online backup comes here,
    // is restored here and checked, and only then does the server restore it over its
    // database, which it refuses while anyone else is attached. True on success.
    virtual bool repairDatabase(const QString &server, const QString &path) = 0;
    // Sets the stored schema version to 0 on the data module's main connection, without
    // committing (the caller's disconnect with commit keeps it). False when it failed.
    virtual bool resetVersion() = 0;
    // The account gbak works under; handed over in its environment, never on its command
    // line. SYSDBA with the program's administrator password unless set.
    virtual void setCredentials(const QString &user, const QString &password) = 0;
    // The whole login (user, password, role) of a database on a server, which a repair of
    // that database uses instead of the account above.
    virtual void setServerConnection(const fb::ConnectionParams &params) = 0;
    // A repair of a database on a server sets the schema version to 0 in its rebuilt copy
    // rather than in the database the workstations use: nobody replays the upgrade on the
    // database while it is being repaired, and a repair that fails leaves the version alone.
    virtual void setResetVersionOnRebuild(bool reset) = 0;
    // Where the archive of the database as it was before the repair was written, for the
    // note the repair leaves in a shared database.
    virtual void setSafetyArchive(const QString &path) = 0;

protected:
    virtual ~IDatabaseCleaner() = default;
};

class ADatabaseCleaner : public IDatabaseCleaner
{
public:
    ADatabaseCleaner(ILogging *logging, IConfiguration *configuration);
    void release() override;
    bool repairDatabase(const QString &server, const QString &path) override;
    void setCredentials(const QString &user, const QString &password) override;
    void setServerConnection(const fb::ConnectionParams &params) override { m_server = params; }
    void setResetVersionOnRebuild(bool reset) override { m_resetVersionOnRebuild = reset; }
    void setSafetyArchive(const QString &path) override { m_safetyArchive = path; }
    bool resetVersion() override;

protected:
    // Backup of the database into T + "tmp_backup.fbk", restore of that into a new file
    // beside the database, check of the new file, then the new file renamed over the old.
    // The backup file is deleted in every case.
    bool backupAndRestore(const QString &toolPath, const QString &tempFolder,
                          const QString &databasePath);
    // The same through the server's service manager; the work files go into T.
    bool rebuildOnServer(const fb::ConnectionParams &params, const QString &tempFolder);
    // The statement that sets the product's schema version to 0.
    virtual QString versionResetSql() const = 0;
    // Sets the schema version to 0 in a database file of this computer.
    bool resetVersionInFile(const QString &path, QString *reason);

    ILogging *m_logging;
    IConfiguration *m_configuration;
    QString m_user;
    QString m_password;
    std::optional<fb::ConnectionParams> m_server;
    bool m_resetVersionOnRebuild = false;
    QString m_safetyArchive;
};

// The invoicing schema (this product and the invoicing product): table VERSION.
class DatabaseCleanerF : public ADatabaseCleaner
{
public:
    using ADatabaseCleaner::ADatabaseCleaner;

protected:
    QString versionResetSql() const override;
};

// The contracts schema (product code 2): table ADMIN1.
class DatabaseCleanerU : public ADatabaseCleaner
{
public:
    using ADatabaseCleaner::ADatabaseCleaner;

protected:
    QString versionResetSql() const override;
};

// The cleaner of the configuration's product.
ReleasePtr<IDatabaseCleaner> createDatabaseCleaner(ILogging *logging,
                                                   IConfiguration *configuration);

// Told as an archive-and-rebuild moves on, before each of its steps: the step's place
// (from 1), the number of steps and the step's name. Returns the previous receiver.
using RepairProgress = std::function<void(int step, int steps, const QString &name)>;
RepairProgress setRepairProgress(RepairProgress progress);

// The main window's repair of a database on a server: the archive-and-rebuild above, run
// through the server from any workstation with the login, under the replacement guard from
// its first step to its last. False, after telling the user who holds it, while others are
// attached.
bool rebuildSharedDatabase();

// Why the last repair failed, in Polish, for the user (the tools' own words are in the log);
// empty when it did not fail or gave no cause.
QString lastRepairFailure();

// Installs the data module's archive-and-rebuild: reset the version when asked, disconnect
// with commit, archive the working database into the data folder, and only when that
// archive was written, rebuild the database.
void installArchiveAndRebuild();
