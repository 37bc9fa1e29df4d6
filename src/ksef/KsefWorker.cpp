#include "KsefWorker.h"

#include "KsefBlock.h"
#include "KsefCodeTables.h"

#include <FbError.h>
#include <Statement.h>
#include <Transaction.h>
#include <Converter.h>
#include <ILogging.h>

#include <algorithm>

namespace {

void logError(const QString &text)
{
    if (ILogging *log = getLogging())
        log->error(text);
}

const int kRegistered = qRegisterMetaType<KsefWorkResult>("KsefWorkResult");

} // namespace

KsefWorker::KsefWorker(const fb::ConnectionParams &database, const KsefEndpoint &endpoint,
                       IConfiguration *configuration, const QString &token, Mode mode,
                       const QList<KsefWorkItem> &items, QObject *parent)
    : QThread(parent)
    , m_database(database)
    , m_endpoint(endpoint)
    , m_configuration(configuration)
    , m_token(token)
    , m_mode(mode)
    , m_items(items)
{
    Q_UNUSED(kRegistered);
    m_endpoint.cancelled = [this] {
        return m_cancel.load();
    };
}

KsefWorker::~KsefWorker()
{
    m_cancel.store(true);
    wait();
}

KsefApiClient *KsefWorker::clientFor(const QString &nip)
{
    if (!m_client || nip != m_clientNip) {
        releaseClient();
        m_client = std::make_unique<KsefApiClient>(m_configuration, nip, m_token, m_endpoint);
        m_clientNip = nip;
        // A session an earlier run left open (a crash, a lost connection) is closed before
        // this run's work: KSeF then prepares its collective UPO.
        m_client->closeSession();
    }
    return m_client.get();
}

void KsefWorker::noteBlocked(const QDateTime &until, const QString &nip, const KsefDocumentRow &row,
                             bool atClose)
{
    if (!until.isValid())
        return;
    const QString key = normalizeNip(nip);
    auto block = std::find_if(m_blocks.begin(), m_blocks.end(),
                              [&](const KsefWorkerBlock &b) { return b.nip == key; });
    if (block == m_blocks.end()) {
        m_blocks.append(KsefWorkerBlock{key, until, 0, false, {}, {}});
        block = m_blocks.end() - 1;
    }
    block->until = qMax(block->until, until);
    block->atClose = block->atClose || atClose;
    if (!row.found)
        return;
    ++block->unsent;
    // An invoice KSeF gave a number to has nothing left to tell.
    if (!row.ksefNumber.isEmpty())
        return;
    QStringList &numbers = row.session.isEmpty() && row.reference.isEmpty()
                               ? block->unsentNumbers
                               : block->uncheckedNumbers;
    if (!numbers.contains(row.number))
        numbers << row.number;
}

QDateTime KsefWorker::blockedUntil() const
{
    QDateTime last;
    for (const KsefWorkerBlock &b : m_blocks)
        last = qMax(last, b.until);
    return last;
}

QString KsefWorker::blockedNip() const
{
    for (const KsefWorkerBlock &b : m_blocks) {
        if (b.until == blockedUntil())
            return b.nip;
    }
    return {};
}

QDateTime KsefWorker::blockOf(const QString &nip) const
{
    if (m_client && nip == m_clientNip)
        return m_client->blockedUntil();
    return KsefBlock::until(m_endpoint.workingFolder, m_endpoint.environmentName,
                            normalizeNip(nip));
}

QDateTime KsefWorker::sellerBlocked(const QString &nip, const KsefDocumentRow &row)
{
    const QDateTime until = blockOf(nip);
    noteBlocked(until, nip, row);
    return until;
}

void KsefWorker::releaseClient()
{
    if (!m_client)
        return;
    // The seller's documents of this run are done (or the run was cancelled): the session
    // they went into is closed. Inside KSeF's block the close would only lengthen it: the
    // session is kept and closed by the next run.
    if (!m_client->blockedUntil().isValid()) {
        m_client->closeSession();
        // KSeF's rate limit answered the close itself: this run tells it, not the next one.
        noteBlocked(m_client->blockedUntil(), m_clientNip, KsefDocumentRow(), true);
    } else {
        // A block met by the client's work is told by this run, not by the user's next action.
        noteBlocked(m_client->blockedUntil(), m_clientNip);
    }
    m_client.reset();
}

void KsefWorker::run()
{
    fb::Attachment db;
    try {
        db.attach(m_database);
    } catch (const fb::Error &e) {
        logError(QStringLiteral("KsefWorker::run cannot open the database: ") + e.message());
        for (int i = 0; i < m_items.size(); ++i) {
            KsefWorkResult result;
            result.index = i;
            result.key = m_items[i].send.key;
            result.send.outcome = KsefSendResult::Failed;
            Q_EMIT itemDone(result);
        }
        return;
    }
    if (m_mode != Mode::Send)
        compileEInvoiceReading(db);
    KsefDocumentStore store(db);
    switch (m_mode) {
    case Mode::Send:
        runSend(store);
        break;
    case Mode::RefreshItems:
        runRefreshItems(store);
        break;
    case Mode::RefreshPending:
        runRefreshPending(store);
        break;
    }
    releaseClient();
    try {
        db.detach();
    } catch (const fb::Error &e) {
        logError(QStringLiteral("KsefWorker::run ") + e.message());
    }
}

void KsefWorker::compileEInvoiceReading(fb::Attachment &db)
{
    try {
        fb::Transaction transaction(db);
        transaction.start();
        const fb::Statement header(db, transaction, QStringLiteral("SELECT * FROM P_E_INVOICE(?)"));
        const fb::Statement items(db, transaction,
                                  QStringLiteral("SELECT * FROM P_E_INVOICE_ITEMS(?)"));
        Q_UNUSED(header);
        Q_UNUSED(items);
        transaction.rollback();
    } catch (const fb::Error &e) {
        // Only the first check of the window will wait for it.
        logError(QStringLiteral("KsefWorker::compileEInvoiceReading ") + e.message());
    }
}

void KsefWorker::runSend(KsefDocumentStore &store)
{
    const int total = int(m_items.size());
    // A document of the send as the block's notes take it: one to be sent, or one that went
    // (KSeF has a session of it) whose state is what the block left unknown.
    const auto toSend = [](const KsefWorkItem &item, bool went = false) {
        KsefDocumentRow row;
        row.found = true;
        row.number = item.send.key.number;
        if (went)
            row.session = QStringLiteral("sent");
        return row;
    };
    for (int i = 0; i < total && !m_cancel.load(); ++i) {
        Q_EMIT progress(i + 1, total);
        const KsefWorkItem &item = m_items[i];
        // Inside KSeF's block of this seller no client is made (its start closes an old
        // session): the seller's documents wait for the user's next try after the block,
        // another seller's go. One accepted or sent already needs no request and is told as
        // it is, never as one the block kept from being sent.
        if (const QDateTime until = blockOf(item.nip); until.isValid()) {
            KsefWorkResult result;
            result.index = i;
            result.key = item.send.key;
            const KsefDocumentRow stored = store.read(item.send.key);
            if (stored.found && stored.status == KsefDocumentStore::AcceptedStatus) {
                result.send.outcome = KsefSendResult::AlreadyAccepted;
            } else if (stored.found && isKsefPendingStatus(stored.status)) {
                result.send.outcome = KsefSendResult::AlreadyPending;
            } else {
                noteBlocked(until, item.nip, toSend(item));
                result.send.outcome = KsefSendResult::Blocked;
                result.send.blockedUntil = until;
                m_unsent.fetch_add(1);
            }
            Q_EMIT itemDone(result);
            continue;
        }
        KsefInvoiceSender sender(store, *clientFor(item.nip));
        sender.setPauseMs(m_pauseMs);
        sender.setCancelled([this] { return m_cancel.load(); });
        if (m_interruption)
            sender.setInterruption(m_interruption);
        KsefWorkResult result;
        result.index = i;
        result.key = item.send.key;
        // The cause told when this document stops the send is what its own requests met.
        m_client->clearFault();
        result.send = sender.send(item.send);
        result.anyStatusWritten = result.send.status.written;
        if (result.anyStatusWritten)
            m_anyWritten.store(true);
        Q_EMIT itemDone(result);
        if (result.send.outcome == KsefSendResult::Interrupted)
            return;
        // Sent, and its first status query met KSeF's limit: its state is asked after it.
        if (result.send.outcome == KsefSendResult::Sent && !result.send.status.written
            && m_client->blockedUntil().isValid())
            noteBlocked(m_client->blockedUntil(), item.nip, toSend(item, true));
        // KSeF blocks the seller's requests for longer than is worth waiting: every further
        // request for the seller would lengthen the block, so this document and the seller's
        // next ones wait for the user's next try.
        if (result.send.outcome == KsefSendResult::Blocked) {
            noteBlocked(result.send.blockedUntil, item.nip, toSend(item));
            m_unsent.fetch_add(1);
            continue;
        }
        // KSeF answered, the database server is gone: none of the rest can be claimed, and
        // KSeF is not to blame.
        if (result.send.outcome == KsefSendResult::Unsettled && result.send.databaseLost) {
            m_databaseLost = true;
            for (int left = i + 1; left < total; ++left)
                m_unreached << m_items[left].send.key.number;
            m_unsent.fetch_add(total - i - 1);
            break;
        }
        if (result.send.outcome == KsefSendResult::NoSession
            || result.send.outcome == KsefSendResult::Unsettled) {
            // KSeF answered with its rate limit on the way (the session's list that was to
            // settle this document, a login): it was reached, and the seller's documents left
            // are held by the block, each noted as the block's, another seller's go.
            if (const QDateTime until = m_client->blockedUntil(); until.isValid()) {
                if (result.send.outcome == KsefSendResult::Unsettled) {
                    noteBlocked(until, item.nip, toSend(item, true));
                } else {
                    noteBlocked(until, item.nip, toSend(item));
                    m_unsent.fetch_add(1);
                }
                continue;
            }
            // KSeF cannot be reached (or answers with errors, or takes no session of this
            // seller): the rest stay as they are instead of each failing alike.
            m_connectionLost = true;
            m_stopCause = m_client->firstFault();
            m_stopClockKnown = m_client->clockAheadSeconds(&m_stopClockAhead);
            // No session: this document was not sent either, and is named with the rest.
            const int firstLeft = result.send.outcome == KsefSendResult::NoSession ? i : i + 1;
            for (int left = firstLeft; left < total; ++left)
                m_unreached << m_items[left].send.key.number;
            m_unsent.fetch_add(total - firstLeft);
            break;
        }
    }
    // A block KSeF set after a send (at its status query, or the session's list) is told as
    // well: what was left is asked once it is over.
    if (m_client)
        noteBlocked(m_client->blockedUntil(), m_clientNip);
}

void KsefWorker::runRefreshItems(KsefDocumentStore &store)
{
    const int total = int(m_items.size());
    QList<KsefDocumentRow> rows;
    for (int i = 0; i < total && !m_cancel.load(); ++i) {
        Q_EMIT progress(i + 1, total);
        const KsefWorkItem &item = m_items[i];
        KsefWorkResult result;
        result.index = i;
        result.key = item.send.key;
        const KsefDocumentRow row = store.read(item.send.key);
        if (row.found && !sellerBlocked(item.nip, row).isValid()) {
            KsefApiClient *client = clientFor(item.nip);
            KsefInvoiceSender sender(store, *client);
            result.send.status = sender.queryKsefStatus(item.send.key, row, &result.send.info);
            result.anyStatusWritten = result.send.status.written;
            m_asked.fetch_add(1);
            // KSeF's rate limit answered this very query: the run tells it with its end.
            if (!result.anyStatusWritten)
                noteBlocked(client->blockedUntil(), item.nip, row);
        }
        if (result.anyStatusWritten)
            m_anyWritten.store(true);
        Q_EMIT itemDone(result);
        rows << row;
    }
    // The selection is the one a send follows: a seller's invoice never sent before, whose
    // row the refresh marked "Nie wysłano" before the block came, is held by it as well.
    for (KsefWorkerBlock &block : m_blocks) {
        for (int i = 0; i < rows.size(); ++i) {
            const KsefDocumentRow &row = rows[i];
            if (row.found && row.ksefNumber.isEmpty() && row.session.isEmpty()
                && row.reference.isEmpty() && normalizeNip(m_items[i].nip) == block.nip
                && !block.unsentNumbers.contains(row.number))
                block.unsentNumbers << row.number;
        }
    }
}

bool KsefWorker::refreshKsefStatusesOfTable(KsefDocumentStore &store, const QString &table,
                                            const QString &keyColumn, int &budget)
{
    bool written = false;
    const QList<KsefDocumentRow> rows = store.pendingRows(table, keyColumn);
    for (const KsefDocumentRow &row : rows) {
        if (budget <= 0 || m_cancel.load())
            break;
        // A row whose seller is gone has no NIP to log in with and costs nothing; nor does
        // one of a seller KSeF blocks now, which is asked on a later visit.
        if (row.sellerNip.isEmpty() || sellerBlocked(row.sellerNip, row).isValid())
            continue;
        const KsefDocumentKey key{table, keyColumn, row.number};
        KsefApiClient *client = clientFor(row.sellerNip);
        KsefInvoiceSender sender(store, *client);
        KsefWorkResult result;
        result.key = key;
        result.send.status = sender.queryKsefStatus(key, row, &result.send.info);
        result.anyStatusWritten = result.send.status.written;
        // KSeF's rate limit answered this very query: the run tells it with its end.
        if (!result.anyStatusWritten)
            noteBlocked(client->blockedUntil(), row.sellerNip, row);
        written = written || result.anyStatusWritten;
        m_asked.fetch_add(1);
        --budget;
        Q_EMIT itemDone(result);
    }
    return written;
}

void KsefWorker::runRefreshPending(KsefDocumentStore &store)
{
    // The budget is shared: FAKTURY comes first and may use all of it; the later tables are
    // asked with what is left, on later visits.
    int budget = m_budget;
    for (const int page : {0, 5, 7}) {
        const auto [table, keyColumn] = invoiceTableForArchivePage(page);
        if (refreshKsefStatusesOfTable(store, table, keyColumn, budget))
            m_anyWritten.store(true);
        if (budget <= 0 || m_cancel.load())
            break;
    }
}
