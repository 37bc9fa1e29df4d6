#pragma once

#include <TempDataFolder.h>

#include <Attachment.h>
#include <ILogging.h>
#include <Transaction.h>
#include <UpgradeContext.h>

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <stdexcept>
#include <vector>

// Collects the lines the upgrade logs.
class RecordingLog : public ILogging
{
public:
    void init(const QString &, int, int) override {}
    void error(const QString &text) override { errors << text; }
    void debug(const QString &text) override { debugs << text; }
    QStringList errors;
    QStringList debugs;
};

// The simulated end of the process in the middle of a statement.
struct SimulatedCrash : std::runtime_error
{
    SimulatedCrash() : std::runtime_error("simulated crash") {}
};

// A copy of the built working-database template (core tables at version 0) in a throwaway
// folder, with an upgrade context over a plain Firebird attachment. The view, constraint
// and trigger functions of the data module are counted, not run: the views of version 207
// cannot exist at the versions tested here.
class UpgradeDatabase : public IUpgradeContext
{
public:
    UpgradeDatabase();
    ~UpgradeDatabase() override;

    bool isOpen() const { return m_attachment.isAttached(); }
    QString folder() const { return m_folder.path(); }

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
    void reconnect() override;
    bool commit() override;
    void rollback() override;
    QStringList userTableNames() override;
    QStringList fieldNames(const QString &table) override;
    bool selectRows(const QString &sql, const QVariantList &parameters,
                    QList<QStringList> &rows) override;
    void dropAllViews() override { ++viewDrops; }
    bool createViews() override
    {
        ++viewCreations;
        return viewsCreated;
    }
    void dropAllConstraints() override { ++constraintDrops; }
    void dropAllTriggers() override { ++triggerDrops; }
    bool archiveAndRebuildDatabase() override { return true; }
    bool connectDatabaseFromIni() override { return true; }

private:
    TempDataFolder m_folder;
    fb::ConnectionParams m_params;
    // Holds the database open while the working attachment reconnects, so the embedded
    // engine does not shut the database down and load it again at every reconnect.
    fb::Attachment m_keepAlive;
    fb::Attachment m_attachment;
    std::unique_ptr<fb::Transaction> m_transaction;
};
