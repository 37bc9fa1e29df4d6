#pragma once

// Shared plumbing of the Firebird layer; included only by its own .cpp files.

#include "FbClient.h"
#include "FbError.h"

#include <firebird/Interface.h>

#include <QString>

#include <memory>
#include <vector>

namespace fb {

class Transaction;

namespace detail {

// One status object per call site: check() turns a reported error into fb::Error.
class Status : public Firebird::CheckStatusWrapper
{
public:
    Status()
        : Firebird::CheckStatusWrapper(master()->getStatus())
    {}
    ~Status() { status->dispose(); }
    Status(const Status &) = delete;
    Status &operator=(const Status &) = delete;

    bool failed() const { return (getState() & Firebird::IStatus::STATE_ERRORS) != 0; }
    void check()
    {
        if (failed()) {
            Error error(this);
            init();
            throw error;
        }
    }
};

struct AttachmentState
{
    Firebird::IAttachment *handle = nullptr;
    QString databaseName;
    // Live transactions, so a detach can end them first (Firebird refuses otherwise).
    std::vector<Transaction *> transactions;
    // See Attachment::schemaGeneration.
    quint64 schemaGeneration = 0;

    Firebird::IAttachment *checked() const
    {
        if (!handle)
            throw Error(QStringLiteral("The database is not connected"));
        return handle;
    }
};

struct TransactionState
{
    std::shared_ptr<AttachmentState> attachment;
    Firebird::ITransaction *handle = nullptr;
    // Grows with every hard end, so cursors and statements can tell they are stale.
    quint64 generation = 0;

    Firebird::ITransaction *checked() const
    {
        if (!handle)
            throw Error(QStringLiteral("The transaction is not active"));
        return handle;
    }
};

QByteArray utf8(const QString &text);

} // namespace detail
} // namespace fb
