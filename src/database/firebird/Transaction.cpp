/*
 * Starts, ends and checkpoints a Firebird transaction through the client library's interface
 * objects. The handle sits in a state object that is shared out through state(), so its holders
 * see when the transaction has ended. start() fills the handle, commit() and rollback() clear it
 * through finish(), and the two retaining calls leave it in place. After an end the same object
 * can be started again.
 */
#include "Transaction.h"

#include "Attachment.h"
#include "FbInternal.h"

#include <ibase.h>

#include <algorithm>

namespace fb {

using detail::Status;

namespace {

QByteArray parameterBlock(const TransactionOptions &options)
{
    QByteArray tpb;
    tpb.append(char(isc_tpb_version3));
    tpb.append(char(options.readOnly ? isc_tpb_read : isc_tpb_write));
    switch (options.isolation) {
    case Isolation::Concurrency:
        tpb.append(char(isc_tpb_concurrency));
        break;
    case Isolation::Consistency:
        tpb.append(char(isc_tpb_consistency));
        break;
    // Only this isolation writes a record version item, so recordVersion has no effect on the
    // other two.
    case Isolation::ReadCommitted:
        tpb.append(char(isc_tpb_read_committed));
        tpb.append(char(options.recordVersion ? isc_tpb_rec_version : isc_tpb_no_rec_version));
        break;
    }
    if (options.wait) {
        tpb.append(char(isc_tpb_wait));
        if (options.lockTimeout > 0) {
            const quint32 seconds = static_cast<quint32>(options.lockTimeout);
            tpb.append(char(isc_tpb_lock_timeout));
            tpb.append(char(4));
            // The item is a tag, the length 4 and the value with its lowest byte first: 300
            // seconds become 44, 1, 0, 0.
            for (int shift = 0; shift < 32; shift += 8)
                tpb.append(char((seconds >> shift) & 0xff));
        }
    } else {
        tpb.append(char(isc_tpb_nowait));
    }
    return tpb;
}

} // namespace

Transaction::Transaction(Attachment &attachment, const TransactionOptions &options, QObject *parent)
    : QObject(parent)
    , m_attachment(&attachment)
    , m_options(options)
    , m_state(std::make_shared<detail::TransactionState>())
{
    m_state->attachment = attachment.state();
    m_state->attachment->transactions.push_back(this);
}

Transaction::~Transaction()
{
    if (isActive()) {
        try {
            rollback();
        } catch (const Error &) {
            // finish() has let go of the handle; the server drops the transaction
            // together with the lost connection.
        }
    }
    // The constructor put this pointer into the attachment's list; left there it would dangle.
    auto &list = m_state->attachment->transactions;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void Transaction::start()
{
    if (isActive())
        return;
    Firebird::IAttachment *attachment = m_state->attachment->checked();
    const QByteArray tpb = parameterBlock(m_options);
    Status status;
    Firebird::ITransaction *handle
        = attachment->startTransaction(&status, static_cast<unsigned>(tpb.size()),
                                       reinterpret_cast<const unsigned char *>(tpb.constData()));
    // Throws before the handle is stored, so a failed start does not make the transaction active.
    status.check();
    m_state->handle = handle;
}

bool Transaction::isActive() const
{
    // Once the attachment's handle is gone, a leftover transaction handle no longer counts, and
    // the destructor then attempts no rollback.
    return m_state->handle != nullptr && m_state->attachment->handle != nullptr;
}

void Transaction::commit()
{
    finish(true);
}

void Transaction::rollback()
{
    finish(false);
}

void Transaction::finish(bool commitIt)
{
    Firebird::ITransaction *handle = m_state->checked();
    // Must precede the server call, which invalidates the cursors; it is sent even if the commit
    // then fails.
    Q_EMIT aboutToEnd();
    Status status;
    if (commitIt)
        handle->commit(&status);
    else
        handle->rollback(&status);
    // A failed call leaves the interface unreleased, hence the release() here. A failed commit
    // skips this block and keeps its handle, so the caller can still roll back.
    if (status.failed() && !commitIt) {
        // A rollback that the server refuses (lost connection) still ends it for us.
        handle->release();
        m_state->handle = nullptr;
        ++m_state->generation;
    }
    status.check();
    // On success the server call has already released the interface, so the pointer is only
    // cleared.
    m_state->handle = nullptr;
    ++m_state->generation;
}

void Transaction::commitRetaining()
{
    Firebird::ITransaction *handle = m_state->checked();
    Status status;
    handle->commitRetaining(&status);
    status.check();
}

void Transaction::rollbackRetaining()
{
    Firebird::ITransaction *handle = m_state->checked();
    Status status;
    handle->rollbackRetaining(&status);
    status.check();
}

} // namespace fb
