#pragma once

#include <QString>
#include <QThread>

#include <atomic>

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

private:
    std::atomic<bool> m_result{false};
    std::atomic<bool> m_running{false};
};

// Packs the database file (first path) into a new zip archive (second path). The archive
// appears under its name only complete and checked: it is written under a temporary name,
// its directory must list exactly the database file at its full size and unzip must find
// it intact, and only then is it renamed into place.
class ExportExecutor : public ExportImportExecutor
{
    Q_OBJECT
public:
    using ExportImportExecutor::ExportImportExecutor;
    void release() override;

protected:
    bool execute() override;

private:
    bool packDatabase(const QString &database, const QString &archive);
};

// Replaces the working database file (first path) from a zip archive or a database file
// (second path). The working file is replaced only by a complete copy that the embedded
// engine opens as a database of this program; until then it is not touched, so every
// failure leaves it exactly as it was.
class ImportExecutor : public ExportImportExecutor
{
    Q_OBJECT
public:
    using ExportImportExecutor::ExportImportExecutor;
    void release() override;

protected:
    bool execute() override;

private:
    bool importZip();
    bool copyDatabaseFile();
    // Copies the file beside the working database, checks the copy and renames it over
    // the working database. `refusal` is the message for a file that is no database of ours.
    bool placeDatabase(const QString &source, int refusal);
};

// Kind 1: an ExportExecutor; kind 0: an ImportExecutor; null for any other kind.
IExportImportExecutor *createExportImportExecutor(int kind, IConfiguration *configuration,
                                                  ILogging *logging, IIniFile *ini);
