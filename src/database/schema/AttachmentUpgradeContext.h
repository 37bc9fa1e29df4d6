#pragma once

#include "UpgradeContext.h"
#include "ViewCreation.h"

#include <Attachment.h>

#include <memory>

class ILogging;

namespace fb {
class Transaction;
} // namespace fb

// The schema upgrade and the view cycle over one Firebird attachment. Statements run in
// one transaction of their own, which commit(), rollback() and reconnect() end.
//
// On its own it reopens the attachment with the parameters it was given and drops keys
// and triggers with its own statements: that is how the template database is built. The
// data module's context derives from it and reopens, drops and rebuilds through the data
// module instead.
class AttachmentUpgradeContext : public IUpgradeContext, public ISchemaExecutor
{
public:
    // params are what reconnect() attaches with again; an empty path leaves reopening to
    // a subclass.
    AttachmentUpgradeContext(fb::Attachment &attachment, ILogging *logger,
                             fb::ConnectionParams params = {});
    ~AttachmentUpgradeContext() override;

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
    // Only the user tables' constraints and triggers: the system tables' own are not ours
    // to drop (the server refuses, and each refusal would be a logged error).
    void dropAllConstraints() override;
    void dropAllTriggers() override;
    // A file rebuild needs the data module's backup and restore: false here.
    bool archiveAndRebuildDatabase() override;
    bool connectDatabaseFromIni() override;

    // A row of the table UPGRADE_LOCK changed in a transaction of a connection of its own,
    // kept open until released: the server keeps the row locked for that long, and frees it
    // when the connection goes, however this process ends.
    UpgradeLockState takeUpgradeLock(QString &message) override;
    void releaseUpgradeLock() override;
    std::optional<WorkstationActivity::Holder> upgradeLockHolder() override;
    QString databaseName() override;

    // ISchemaExecutor
    bool execute(const QString &sql, QString &message) override;
    bool selectTexts(const QString &sql, const QStringList &parameters, QStringList &values,
                     QString &message) override;
    bool reconnect(QString &message) override;

protected:
    // Closes and opens the connection again; the open work has been committed. False with
    // the message when it cannot be reopened.
    virtual bool reopen(QString &message);
    // Ends the open work: committed, or rolled back when the commit is refused.
    bool endWork(bool commitIt, QString *message);
    fb::Attachment &attachment() { return m_attachment; }
    ILogging *logger() const { return m_logger; }
    // The open transaction, started when none is.
    fb::Transaction &transaction();
    // Whom the lock's own connection logs in as, to which database; no path: no lock.
    virtual fb::ConnectionParams lockParams() const { return m_params; }

private:
    bool runSelect(const QString &sql, const QVariantList &parameters, QList<QStringList> &rows,
                   QString &message);
    // The first column of every row of a SELECT.
    bool firstColumn(const QString &sql, const QVariantList &parameters, QStringList &values,
                     QString &message);

    fb::Attachment &m_attachment;
    ILogging *m_logger;
    fb::ConnectionParams m_params;
    std::unique_ptr<fb::Transaction> m_transaction;
    fb::Attachment m_lockAttachment;
    std::unique_ptr<fb::Transaction> m_lockTransaction;
};
