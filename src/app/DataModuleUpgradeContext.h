#pragma once

#include <Attachment.h>
#include <AttachmentUpgradeContext.h>

#include <QString>

#include <optional>

class ILogging;

// The schema upgrade and the view cycle working on the data module's main connection.
// Statements run in one transaction of their own on that connection; the data module's
// own steps (reconnect, constraints, triggers, rebuild) run after that work is committed,
// so the two never wait on each other.
class DataModuleUpgradeContext : public AttachmentUpgradeContext
{
public:
    DataModuleUpgradeContext(fb::Attachment &mainDatabase, ILogging *logger);
    ~DataModuleUpgradeContext() override;

    void dropAllConstraints() override;
    void dropAllTriggers() override;
    bool archiveAndRebuildDatabase() override;
    bool connectDatabaseFromIni() override;
    std::optional<QString> replacementUnderway() override;

protected:
    bool reopen(QString &message) override;
    fb::ConnectionParams lockParams() const override;

private:
    // The upgrade reconnects after most of its changes. With the embedded engine, a second
    // attachment held for the run keeps the file open, so each reconnect does not shut the
    // database down and load it again. Released before anything that needs the file alone.
    void holdDatabaseOpen();
    void releaseDatabase();

    fb::Attachment m_keepAlive;
    bool m_released = false;
    // Who restores or repairs the database, when a reconnect was refused for it (and the
    // user told so there).
    std::optional<QString> m_replacementHolder;
};
