#pragma once

#include "IExportImport.h"

#include <Attachment.h>
#include <ReleaseDeleter.h>

#include <QDate>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class ExportImportExecutor;
class IConfiguration;
class IIniFile;
class ILogging;
class TProgressBarForm;

class ExportImport : public IExportImport
{
public:
    ExportImport(IConfiguration *configuration, ILogging *logging, IIniFile *ini);
    ~ExportImport() override;

    void setOwner(QWidget *owner) override;
    void release() override;
    void setConnection(const fb::ConnectionParams &params) override;
    QString getArchiveFileName() override;
    bool exportData(const QString &databasePath, const QString &archivePath) override;
    bool importData(const QString &databasePath, const QString &sourcePath) override;
    void archive(const QString &databasePath, const QString &folder, int frequency,
                 int targetKind) override;

private:
    bool runExport(const QString &source, const QString &target, TProgressBarForm *window);
    // Runs the worker to its end while the window is stepped and kept painted; the
    // messages the worker raised are shown before this returns. The worker's result.
    bool waitForExecutor(ExportImportExecutor &executor, TProgressBarForm *window);
    // The server connection of the database at that path, when it lies on a server.
    std::optional<fb::ConnectionParams> serverConnectionFor(const QString &databasePath) const;
    // A safety-archive path in the data folder that names no existing file.
    QString safetyArchivePath();

    QPointer<QWidget> m_owner;
    IConfiguration *m_configuration;
    ILogging *m_logging;
    IIniFile *m_ini;
    std::optional<fb::ConnectionParams> m_connection;
};

// The service over the configuration, logger and ini store (all borrowed); null when one
// of them is missing.
ReleasePtr<IExportImport> createExportImport(IConfiguration *configuration, ILogging *logging,
                                             IIniFile *ini);

// Whether an automatic archive is due: frequency 1 always; 2, 3 and 4 when the last date
// plus 0, 6 or 29 days lies before today; never for 0 and any other code.
bool isArchiveDue(int frequency, const QDate &lastDate, const QDate &today);

// The ini key suffix of a target kind: "local", "dropbox" or "google" ("local" for others).
QString archiveTargetSuffix(int targetKind);

// The folder to offer for a cloud target: the Dropbox client's folder (~/Dropbox/) for
// kind 1 when it exists; otherwise empty, and the user picks the folder.
QString cloudClientFolder(int targetKind);
