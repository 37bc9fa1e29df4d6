#include "DataModuleUpgradeContext.h"

#include <FbError.h>
#include <SchemaDdl.h>
#include <TFormDatabase.h>

#include <stdexcept>

DataModuleUpgradeContext::DataModuleUpgradeContext(fb::Attachment &mainDatabase, ILogging *logger)
    : AttachmentUpgradeContext(mainDatabase, logger)
{}

// The data module reopens its connection itself, so that its data sets follow.
bool DataModuleUpgradeContext::reopen(QString &message)
{
    try {
        if (TFormDatabase *module = dataModule())
            module->reconnect();
    } catch (const fb::Error &e) {
        message = e.message();
        return false;
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

void DataModuleUpgradeContext::dropAllConstraints()
{
    commit();
    ::dropAllConstraints(true);
}

void DataModuleUpgradeContext::dropAllTriggers()
{
    commit();
    ::dropAllTriggers(true);
}

bool DataModuleUpgradeContext::archiveAndRebuildDatabase()
{
    rollback();
    return ::archiveAndRebuildDatabase(false);
}

bool DataModuleUpgradeContext::connectDatabaseFromIni()
{
    rollback();
    return ::connectDatabaseFromIni();
}
