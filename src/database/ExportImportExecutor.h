#pragma once

#include <Attachment.h>

#include <QLockFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <memory>
#include <optional>

class IConfiguration;
class IIniFile;
class ILogging;

// The archive worker as its caller sees it: started once, asked whether it still runs,
// then asked for its result and released.
class IExportImportExecutor
{
public:
    virtual void release() = 0;
    // Stores both paths and starts the worker; isRunning is true when this returns.
    virtual void start(const QString &firstPath, const QString &secondPath) = 0;
    virtual bool isRunning() const = 0;
    // Meaningful once isRunning is false.
    virtual bool getResult() const = 0;

protected:
    virtual ~IExportImportExecutor() = default;
};

// The program's one worker thread: packs or unpacks the database file with the external
// zip and unzip programs. The worker never shows a window: a catalogue message it raises
// travels to the thread that created the executor (the user-interface thread) through a
// queued signal and is shown there, at the latest by deliverMessages().
class ExportImportExecutor : public QThread, public IExportImportExecutor
{
    Q_OBJECT
public:
    ExportImportExecutor(IConfiguration *configuration, ILogging *logging, IIniFile *ini);
    ~ExportImportExecutor() override;

    void start(const QString &firstPath, const QString &secondPath) override;
    bool isRunning() const override { return m_running.load(); }
    bool getResult() const override { return m_result.load(); }
    // The working database lies on a Firebird server reached through this connection: the
    // backup and the restore go through the server's service manager. Set before start().
    void setServerConnection(const fb::ConnectionParams &params) { m_server = params; }
    // Where the safety archive of the data this import replaces was written, for the note
    // the restore leaves in the database.
    void setSafetyArchive(const QString &path) { m_safetyArchive = path; }
    // Waits for the worker to end, then shows on the calling thread the messages it raised
    // that are still queued. Call from the thread that created the executor.
    void deliverMessages();

Q_SIGNALS:
    // A catalogue message for the user (number and its extra text), raised on the worker.
    void messageRaised(int number, const QString &extra);

protected:
    void run() override;
    // The work itself; true on success. Reports its own failures and throws nothing.
    virtual bool execute() = 0;

    // Finds the program (zip or unzip) and stores its path; false when it is not there.
    bool locateArchiver(QString &programPath, const QString &programName);
    void report(int number, const QString &extra = QString());

    IConfiguration *m_configuration;
    ILogging *m_logging;
    IIniFile *m_ini;
    QString m_zipPath;
    QString m_unzipPath;
    QString m_firstPath;
    QString m_secondPath;
    std::optional<fb::ConnectionParams> m_server;
    QString m_safetyArchive;

private:
    std::atomic<bool> m_result{false};
    std::atomic<bool> m_running{false};
};

// Packs the database (first path) with the user's settings files into a new zip archive
// (second path). A database of this computer goes in as its file; a database on a server
// as the server's online backup of it ("<name>.fbk"). The archive appears under its name
// only complete and checked: it is written under a temporary name, its directory must list
// exactly the files packed at their full sizes and unzip must find them intact, and only
// then is it renamed into place.
class ExportExecutor : public ExportImportExecutor
{
    Q_OBJECT
public:
    using ExportImportExecutor::ExportImportExecutor;
    void release() override;

protected:
    bool execute() override;

private:
    bool packFiles(const QStringList &files, const QString &archive);
};

// Replaces the working database (first path) from a zip archive or a database file (second
// path); the archive holds the database file or its backup, and may hold the user's
// settings files, which are put in place after the database. The working database is
// replaced only by a complete copy that the engine opens as a database of this program;
// until then it is not touched, so every failure leaves it exactly as it was. A database on
// a server is replaced by the server restoring the backup over it, which the server refuses
// while anyone is attached.
class ImportExecutor : public ExportImportExecutor
{
    Q_OBJECT
public:
    using ExportImportExecutor::ExportImportExecutor;
    void release() override;

protected:
    bool execute() override;

private:
    // Message 31 naming the file read and why it could not be.
    void reportFailure(const QString &cause);
    bool importZip();
    bool copyDatabaseFile();
    // Puts the database file or backup file in place of the working database; `work` is a
    // private folder for intermediate files. `refusal` is the message for a file that is no
    // database of ours.
    bool installDatabase(const QString &source, bool isBackup, const QString &work, int refusal);
    // Copies the file beside the working database, checks the copy and renames it over
    // the working database.
    bool placeDatabase(const QString &source, int refusal);
    // Checks a new database file beside the working database and renames it over it.
    bool putInPlace(const QString &staging, int refusal);
    bool installOnServer(const QString &source, bool isBackup, const QString &work, int refusal);
};

// Kind 1: an ExportExecutor; kind 0: an ImportExecutor; null for any other kind.
IExportImportExecutor *createExportImportExecutor(int kind, IConfiguration *configuration,
                                                  ILogging *logging, IIniFile *ini);

// A working folder of an import ("import-XXXXXX") in the data folder, mode 0700, locked for as
// long as it lives, so that a start meanwhile (another process) leaves it alone, and removed
// with everything in it; a start removes the one a process cut short left behind. Whatever
// unpacks an archive (the user's data) works in one.
class ImportFolder
{
public:
    explicit ImportFolder(const QString &dataFolder);
    ~ImportFolder();
    ImportFolder(const ImportFolder &) = delete;
    ImportFolder &operator=(const ImportFolder &) = delete;
    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString errorString() const { return m_dir.errorString(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QLockFile> m_lock;
};

// Copies source into a new file target of mode 0600 and checks that the copy is whole: the
// copy of the user's data is never readable by others, not even while it is being written (a
// plain file copy takes the source's mode). false with the reason when it cannot.
bool copyWhole(const QString &source, const QString &target, QString *reason);

// The working folders ("import-XXXXXX") that imports make in the data folder hold unpacked
// archives, whole copies of the user's data. Each is locked by the process using it; the ones
// whose process is gone (an import killed or cut short) are removed, each noted in the log,
// and their paths answered. A folder of an import running now in another process is left.
QStringList removeAbandonedImportFolders(const QString &dataFolder);
