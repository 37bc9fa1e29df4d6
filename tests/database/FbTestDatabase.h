#pragma once

#include "TempDataFolder.h"

#include <Attachment.h>
#include <Transaction.h>

#include <QString>

// A fresh database file in a throwaway folder, connected through the embedded engine,
// with one read-committed transaction already started (the data module's usual setting).
class FbTestDatabase
{
public:
    FbTestDatabase()
    {
        params.path = folder.filePath(QStringLiteral("test.fdb"));
        params.password = QStringLiteral("masterkey");
        attachment.create(params);
        transaction.start();
    }
    ~FbTestDatabase()
    {
        if (transaction.isActive())
            transaction.rollback();
    }

    void exec(const QString &sql) { attachment.executeImmediate(transaction, sql); }

    TempDataFolder folder;
    fb::ConnectionParams params;
    fb::Attachment attachment;
    fb::Transaction transaction{attachment, fb::TransactionOptions::readCommitted(false)};
};
