#pragma once

#include <UpgradeContext.h>
#include <ViewCreation.h>

#include <memory>

class ILogging;

namespace fb {
class Attachment;
class Transaction;
} // namespace fb

// The schema upgrade and the view cycle working on the data module's main connection.
// Statements run in one transaction of their own on that connection, which commit(),
// rollback() and reconnect() end; the data module's own steps (constraints, triggers,
// rebuild) run after that work is committed, so the two never wait on each other.
class DataModuleUpgradeContext : public IUpgradeContext, public ISchemaExecutor
{
public:
    DataModuleUpgradeContext(fb::Attachment &mainDatabase, ILogging *logger);
    ~DataModuleUpgradeContext() override;

    bool open(QString &message) override;
    bool isConnected() override;
    bool useDynamic(const QString &sql, bool reconnectAfter, bool logAsError,
                    const QVariantList &parameters = {}) override;
    void reconnect() override;
    bool commit() override;
    void rollback() override;
    QStringList userTableNames() override;
    QStringList fieldNames(const QString &table) override;
    bool selectRows(const QString &sql, const QVariantList &parameters,
                    QList<QStringList> &rows) override;
    void dropAllViews() override;
    bool createViews() override;
    void dropAllConstraints() override;
    void dropAllTriggers() override;
    bool archiveAndRebuildDatabase() override;
    bool connectDatabaseFromIni() override;

    // ISchemaExecutor
    bool execute(const QString &sql, QString &message) override;
    bool selectTexts(const QString &sql, const QStringList &parameters, QStringList &values,
                     QString &message) override;
    bool reconnect(QString &message) override;

private:
    fb::Transaction &transaction();
    // Ends the open work: committed, or rolled back when the commit is refused.
    bool endWork(bool commitIt, QString *message);
    bool runSelect(const QString &sql, const QVariantList &parameters, QList<QStringList> &rows,
                   QString &message);

    fb::Attachment &m_mainDatabase;
    ILogging *m_logger;
    std::unique_ptr<fb::Transaction> m_transaction;
};
