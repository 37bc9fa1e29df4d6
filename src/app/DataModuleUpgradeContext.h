#pragma once

#include <AttachmentUpgradeContext.h>

class ILogging;

namespace fb {
class Attachment;
} // namespace fb

// The schema upgrade and the view cycle working on the data module's main connection.
// Statements run in one transaction of their own on that connection; the data module's
// own steps (reconnect, constraints, triggers, rebuild) run after that work is committed,
// so the two never wait on each other.
class DataModuleUpgradeContext : public AttachmentUpgradeContext
{
public:
    DataModuleUpgradeContext(fb::Attachment &mainDatabase, ILogging *logger);

    void dropAllConstraints() override;
    void dropAllTriggers() override;
    bool archiveAndRebuildDatabase() override;
    bool connectDatabaseFromIni() override;

protected:
    bool reopen(QString &message) override;
};
