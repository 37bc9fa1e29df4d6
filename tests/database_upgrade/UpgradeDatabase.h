#pragma once

#include <TempDataFolder.h>
#include <RecordingLog.h>

#include <Attachment.h>
#include <AttachmentUpgradeContext.h>
#include <ILogging.h>
#include <SchemaUpgrade.h>

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

// The simulated end of the process in the middle of a statement: no exception the program
// handles (the upgrade turns those into a failed run), so nothing below the test catches it.
struct SimulatedCrash
{};

// The files and connections of the fixture, made before the context that works on them.
struct UpgradeDatabaseFiles
{
    UpgradeDatabaseFiles();
    TempDataFolder m_tempFolder;
    fb::ConnectionParams m_databaseParams;
    // Holds the database open while the working attachment reconnects, so the embedded
    // engine does not shut the database down and load it again at every reconnect.
    fb::Attachment m_keepAlive;
    fb::Attachment m_connection;

    // Closes both attachments, lets `change` work on the file, and opens them again.
    void withFileClosed(const std::function<void()> &change);
};

// A copy of the version-0 core database in a throwaway folder, with the upgrade context
// that the template build uses over its own attachment. The view, constraint and trigger
// steps are counted; they run for real only when realSchemaCycle is set (the views of 207
// cannot exist at the versions most tests stop at).
class UpgradeDatabase : private UpgradeDatabaseFiles, public AttachmentUpgradeContext
{
public:
    UpgradeDatabase();
    ~UpgradeDatabase() override;

    bool isOpen() const { return m_connection.isAttached(); }
    QString folder() const { return m_tempFolder.path(); }

    // Test access; each statement commits. Throws fb::Error.
    void exec(const QString &sql, const QVariantList &parameters = {});
    std::vector<QVariantList> rows(const QString &sql, const QVariantList &parameters = {});
    QVariant value(const QString &sql, const QVariantList &parameters = {});
    QStringList texts(const QString &sql, const QVariantList &parameters = {});
    bool hasTable(const QString &table);
    bool hasColumn(const QString &table, const QString &column);
    // "VARCHAR(50)", "INTEGER", "NUMERIC(18,4)", "SMALLINT", "BLOB" ...
    QString columnType(const QString &table, const QString &column);
    int storedVersion();
    void setStoredVersion(int version);
    // Every row of every user table, as text, sorted: a picture of the data.
    QStringList snapshot();

    // The process ends without committing: the open work is lost; then a new start.
    void crashAndRestart();

    // Knobs for failures.
    QString failOn;       // a statement containing this text is refused by the "server"
    QString crashOn;      // a statement containing this text ends the process
    bool connected = true;
    bool viewsCreated = true;
    bool openFails = false;
    bool realSchemaCycle = false;
    // Who restores or repairs the database on another workstation, as a failed step finds.
    std::optional<QString> replacementHolder;

    // What the upgrade did.
    QStringList statements; // every statement handed to useDynamic, in order
    int viewDrops = 0;
    int viewCreations = 0;
    int constraintDrops = 0;
    int triggerDrops = 0;
    RecordingLog log;

    bool open(QString &message) override;
    bool isConnected() override;
    bool useDynamic(const QString &sql, bool reconnectAfter, bool logAsError,
                    const QVariantList &parameters) override;
    void dropAllViews() override;
    bool createViews() override;
    void dropAllConstraints() override;
    void dropAllTriggers() override;
    bool archiveAndRebuildDatabase() override { return true; }
    bool connectDatabaseFromIni() override { return true; }
    std::optional<QString> replacementUnderway() override { return replacementHolder; }

    // The database as it stands, with what the run recorded, saved as a generation to
    // start later fixtures from; and such a saved generation taken in place of this one's
    // file. Both refuse (false) where a knob or a file beside the database would make the
    // copy differ from building the generation anew.
    bool saveGeneration(const QString &basePath, const QString &iniPath);
    bool loadGeneration(const QString &basePath, const QString &iniPath);

private:
    bool plainRun() const;
};

class IniFile;

// The steps that a database reporting version `stop` has been through: every step whose
// target is at most `stop`, and a step that jumps from below `stop` to above it.
std::vector<UpgradeStep> stepsUpTo(int stop);

// Makes a database of the given generation from the core: those steps, then the version
// itself where no step lands on it.
void upgradeTo(UpgradeDatabase &db, IniFile &ini, int version, int productCode);
