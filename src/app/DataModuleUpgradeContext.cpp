/*
 * Runs the schema upgrade on the data module's main connection and, for an embedded or localhost
 * database, holds a second attachment from construction until it is released. A successful reopen
 * tries that hold again, in case the first attempt failed or found nothing attached. The steps
 * passed on to free functions of the same name first end this object's transaction: the two drops
 * commit it, while the rebuild and the connect roll it back after giving up the upgrade lock and
 * the hold.
 */
#include "DataModuleUpgradeContext.h"

#include <FbError.h>
#include <MessageBox.h>
#include <MessageCatalogue.h>
#include <SchemaDdl.h>
#include <ServerMaintenance.h>
#include <TFormDatabase.h>

#include <stdexcept>

DataModuleUpgradeContext::DataModuleUpgradeContext(fb::Attachment &mainDatabase, ILogging *logger)
    : AttachmentUpgradeContext(mainDatabase, logger)
{
    holdDatabaseOpen();
}

DataModuleUpgradeContext::~DataModuleUpgradeContext()
{
    releaseDatabase();
}

void DataModuleUpgradeContext::holdDatabaseOpen()
{
    TFormDatabase *module = dataModule();
    // Repeated calls change nothing while the attachment is held, and none is taken again once
    // releaseDatabase has run.
    if (m_released || m_keepAlive.isAttached() || !module || !attachment().isAttached())
        return;
    const fb::ConnectionParams params = module->mainParams();
    // A server keeps its databases open by itself.
    if (!params.server.isEmpty() && params.server != QLatin1String("localhost"))
        return;
    try {
        m_keepAlive.attach(params);
    } catch (const std::exception &) {
        // Only slower without it.
    }
}

void DataModuleUpgradeContext::releaseDatabase()
{
    // Set even when nothing was attached, and never cleared, so a later reopen cannot take the
    // file again.
    m_released = true;
    try {
        m_keepAlive.detach();
    } catch (const std::exception &) {
    }
}

// The data module reopens its connection itself, so that its data sets follow.
bool DataModuleUpgradeContext::reopen(QString &message)
{
    try {
        if (TFormDatabase *module = dataModule())
            module->reconnect();
    } catch (const serverdb::ReplacementUnderway &e) {
        // Kept for the rest of this object's life: replacementUnderway then returns it without
        // asking the server or showing a second message.
        m_replacementHolder = e.holder();
        message = QString::fromUtf8(e.what());
        return false;
    } catch (const fb::Error &e) {
        message = e.message();
        return false;
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
        return false;
    }
    holdDatabaseOpen();
    return true;
}

fb::ConnectionParams DataModuleUpgradeContext::lockParams() const
{
    TFormDatabase *module = dataModule();
    return module ? module->mainParams() : fb::ConnectionParams();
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

// The rebuild replaces the database file: nothing of ours may hold it open.
bool DataModuleUpgradeContext::archiveAndRebuildDatabase()
{
    releaseUpgradeLock();
    releaseDatabase();
    rollback();
    return ::archiveAndRebuildDatabase(false);
}

bool DataModuleUpgradeContext::connectDatabaseFromIni()
{
    releaseUpgradeLock();
    releaseDatabase();
    rollback();
    // Without the leading :: this would call the method itself, without end.
    return ::connectDatabaseFromIni();
}

std::optional<QString> DataModuleUpgradeContext::replacementUnderway()
{
    // Told already by the reconnect it refused.
    if (m_replacementHolder)
        return m_replacementHolder;
    TFormDatabase *module = dataModule();
    if (!module || !serverdb::isServerConnection(module->mainParams()))
        return std::nullopt;
    std::optional<QString> holder;
    try {
        holder = serverdb::replacementUnderway(module->mainParams());
    } catch (const std::exception &) {
        // A check that fails gives the same answer as finding no replacement.
        return std::nullopt;
    }
    if (holder) {
        const Information information = getMessageInformation(243, QString());
        showInterfaceMessageBox(information.first,
                                information.second + QLatin1Char('\n') + *holder);
    }
    return holder;
}
