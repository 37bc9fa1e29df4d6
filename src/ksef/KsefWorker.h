#pragma once

#include "KsefInvoiceSender.h"
#include "KsefRest.h"

#include <Attachment.h>

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QStringList>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>

class IConfiguration;

// One document for the worker: to send (item with its seller's NIP) or to refresh (key and
// seller NIP; the row is read on the worker).
struct KsefWorkItem
{
    KsefSendItem send;
    QString nip;
};

// What the worker did with one document, handed to the thread that started it.
struct KsefWorkResult
{
    int index = -1;
    KsefDocumentKey key;
    KsefSendResult send;
    bool anyStatusWritten = false;
};
Q_DECLARE_METATYPE(KsefWorkResult)

// KSeF's block of one seller met by a run.
struct KsefWorkerBlock
{
    QString nip;
    // When KSeF takes the seller's requests again (the program's clock).
    QDateTime until;
    // The seller's documents it left unsent (a send) or unasked (a refresh).
    int unsent = 0;
    // It came at the close of the seller's session: the session is left open and closed by
    // the first run after the block.
    bool atClose = false;
    // The numbers of the documents it left: those never sent (a send stopped before them, or
    // a refresh before a send that now will not go), and those sent earlier whose state KSeF
    // was not asked or did not give (a pending status, or a send whose answer was lost).
    QStringList unsentNumbers;
    QStringList uncheckedNumbers;
};

// Everything that waits on KSeF, its helper program or the pause between send and status
// runs here, off the user-interface thread, over the worker's own database connection (the
// data module's shared queries stay with the window). One client serves the consecutive
// documents of one seller; the online session a seller's documents went into is closed when
// they are done or the run is cancelled, and one an earlier run left open is closed when the
// seller's client is made. Messages the client raises reach the user-interface thread through
// the message presenters; results come back as queued signals. Cancel stops before the next
// document and ends any wait; a document in flight is finished and recorded.
class KsefWorker : public QThread
{
    Q_OBJECT
public:
    enum class Mode {
        Send,          // send every item
        RefreshItems,  // bring every item's row in step with KSeF
        RefreshPending // the pending rows of FAKTURY, FAKTURY_KORYG, FAKTURY_ZAL, budget 30
    };

    // endpoint: where KSeF is (its cancel hook is set by the worker); token: the user's KSeF
    // token; configuration is borrowed and must outlive the worker.
    KsefWorker(const fb::ConnectionParams &database, const KsefEndpoint &endpoint,
               IConfiguration *configuration, const QString &token, Mode mode,
               const QList<KsefWorkItem> &items = {}, QObject *parent = nullptr);
    ~KsefWorker() override;

    void cancel() { m_cancel.store(true); }
    bool isCancelled() const { return m_cancel.load(); }
    // The pause between send and first status query (1000 ms).
    void setPauseMs(int ms) { m_pauseMs = ms; }
    // Refresh budget of the pending rows (30).
    void setBudget(int budget) { m_budget = budget; }
    // Recovery tests stop a send after a step, as a crash would.
    void setInterruption(std::function<bool(KsefInvoiceSender::Step)> hook)
    {
        m_interruption = std::move(hook);
    }

    // After the run: whether any stored status changed, and how many rows were asked.
    bool anyStatusWritten() const { return m_anyWritten.load(); }
    int asked() const { return m_asked.load(); }
    // Documents a send left unsent because KSeF could not be reached or blocked requests.
    int unsent() const { return m_unsent.load(); }
    // The numbers of those KSeF could not be reached for, the one the send stopped at
    // included when it was not sent (the blocked ones are in blocks()). Read after the run.
    QStringList unreachedNumbers() const { return m_unreached; }
    // True when a send stopped as KSeF could not be reached or answered with an error (not
    // its limit), or no session could be had, even with nothing left after it.
    bool connectionLost() const { return m_connectionLost; }
    // True when a send stopped as the connection to the database server was lost while KSeF's
    // answer was stored: the rest were not claimed (unreachedNumbers names them).
    bool databaseLost() const { return m_databaseLost; }
    // Why it stopped: the first request of that document that failed; any false when none
    // did (nothing was asked: the token does not fit the seller's NIP, or the cause lay here).
    KsefFault stopCause() const { return m_stopCause; }
    // How far the computer's clock was ahead of KSeF's (seconds) when the send stopped;
    // false when no answer of KSeF told it.
    bool stopClockAhead(qint64 *seconds) const
    {
        *seconds = m_stopClockAhead;
        return m_stopClockKnown;
    }
    // The blocks of KSeF's rate limit the run met, one for each seller, in the order met: a
    // block keeps only its seller's documents, the others' go. Read after the run.
    QList<KsefWorkerBlock> blocks() const { return m_blocks; }
    // The block of those that ends last: its end and its seller's NIP; invalid and empty when
    // there was none.
    QDateTime blockedUntil() const;
    QString blockedNip() const;

Q_SIGNALS:
    // Before each document: its position (1-based) and the count.
    void progress(int current, int total);
    void itemDone(const KsefWorkResult &result);

protected:
    void run() override;

private:
    KsefApiClient *clientFor(const QString &nip);
    // The end of KSeF's block of the seller now; invalid when there is none.
    QDateTime blockOf(const QString &nip) const;
    // The end of KSeF's block of the seller while there is one (kept as the run's block to
    // tell, the document counted as left): the seller's documents are left as they are, and
    // nothing is asked for them. Invalid when the seller is not blocked.
    QDateTime sellerBlocked(const QString &nip, const KsefDocumentRow &row);
    // A block of the seller's requests; row, when found, is the document it left (counted
    // as unsent).
    void noteBlocked(const QDateTime &until, const QString &nip,
                     const KsefDocumentRow &row = KsefDocumentRow(), bool atClose = false);
    // Closes the session of the current client and drops it.
    void releaseClient();
    // The refreshed documents are the ones the user sends next, and the window checks and
    // builds their files: the server compiles the procedures those read once for every
    // connection, so compiling them here spares the window that wait (a tenth of a second
    // under load) on its first document.
    void compileEInvoiceReading(fb::Attachment &db);
    void runSend(KsefDocumentStore &store);
    void runRefreshItems(KsefDocumentStore &store);
    void runRefreshPending(KsefDocumentStore &store);
    // The pending rows of one table, ordered by their seller's NIP, one client per seller;
    // each asked row costs one of the budget. True when a status was written.
    bool refreshKsefStatusesOfTable(KsefDocumentStore &store, const QString &table,
                                    const QString &keyColumn, int &budget);

    fb::ConnectionParams m_database;
    KsefEndpoint m_endpoint;
    IConfiguration *m_configuration;
    QString m_token;
    Mode m_mode;
    QList<KsefWorkItem> m_items;
    int m_pauseMs = 1000;
    int m_budget = 30;
    std::function<bool(KsefInvoiceSender::Step)> m_interruption;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_anyWritten{false};
    std::atomic<int> m_asked{0};
    std::atomic<int> m_unsent{0};
    std::unique_ptr<KsefApiClient> m_client;
    QString m_clientNip;
    QList<KsefWorkerBlock> m_blocks;
    QStringList m_unreached;
    bool m_connectionLost = false;
    bool m_databaseLost = false;
    KsefFault m_stopCause;
    bool m_stopClockKnown = false;
    qint64 m_stopClockAhead = 0;
};
