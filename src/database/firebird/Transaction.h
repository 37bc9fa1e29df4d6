#pragma once

#include <QObject>

#include <memory>

namespace fb {

class Attachment;
namespace detail {
struct TransactionState;
}

enum class Isolation {
    Concurrency,   // snapshot: the data as it was when the transaction started
    ReadCommitted, // every statement sees what other transactions have committed
    Consistency,   // snapshot with table stability
};

// The transaction parameter block in words.
struct TransactionOptions
{
    Isolation isolation = Isolation::Concurrency;
    // Read committed only: true reads the last committed version of a row that another
    // transaction is changing (isc_tpb_rec_version); false waits for or refuses such a
    // row (isc_tpb_no_rec_version).
    bool recordVersion = true;
    // Wait for a conflicting transaction to end; false fails at once (isc_tpb_nowait).
    bool wait = true;
    // With wait: give up after this many seconds; 0 waits as long as it takes.
    int lockTimeout = 0;
    bool readOnly = false;

    static TransactionOptions readCommitted(bool recordVersion)
    {
        TransactionOptions options;
        options.isolation = Isolation::ReadCommitted;
        options.recordVersion = recordVersion;
        return options;
    }
};

// A transaction of one attachment, and the guard of a unit of work: when destroyed
// while still active it rolls back, so only an explicit commit keeps the changes.
//
//     fb::Transaction tx(attachment);
//     tx.start();
//     ... statements ...
//     tx.commit();            // leaving the scope without it rolls back
//
// All operations throw fb::Error with the server's message on failure.
class Transaction : public QObject
{
    Q_OBJECT
public:
    explicit Transaction(Attachment &attachment,
                         const TransactionOptions &options = TransactionOptions(),
                         QObject *parent = nullptr);
    ~Transaction() override;

    // Starts the transaction with the current options; an active one is left as it is.
    void start();
    bool isActive() const;

    // Ends the transaction, keeping its changes. Cursors opened in it become unusable.
    void commit();
    // Keeps the changes and the transaction open: open cursors stay valid.
    void commitRetaining();
    // Ends the transaction, dropping its changes.
    void rollback();
    // Drops the changes since the last start or retaining commit and stays open.
    void rollbackRetaining();

    TransactionOptions options() const { return m_options; }
    // Applies from the next start on.
    void setOptions(const TransactionOptions &options) { m_options = options; }

    Attachment &attachment() const { return *m_attachment; }
    std::shared_ptr<detail::TransactionState> state() const { return m_state; }

Q_SIGNALS:
    // Sent just before a commit or rollback that ends the transaction, while cursors are
    // still valid: data sets over it close themselves.
    void aboutToEnd();

private:
    void finish(bool commitIt);

    Attachment *m_attachment;
    TransactionOptions m_options;
    std::shared_ptr<detail::TransactionState> m_state;
};

} // namespace fb
