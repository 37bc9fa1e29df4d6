/*
 * Takes one prepared invoice through a fixed order: read the row, get a session, compare dates,
 * claim the row, send the file, store the reference, ask the first status. Whatever can refuse
 * without touching the row stands before the claim. After the claim, the session and hash kept in
 * the row let an unfinished send be settled later. send() and queryKsefStatus() share settle(),
 * which looks the file up by its hash in the session's list. Both pass a duplicate's answer
 * through findOriginalHash() before the store judges it.
 */
#include "KsefInvoiceSender.h"

#include "KsefClock.h"
#include "KsefCodeTables.h"
#include "KsefCrypto.h"
#include "KsefRest.h"

#include <ILogging.h>

namespace {

// Without a logger the text is dropped and the send goes on: no outcome depends on the log.
void logError(const QString &text)
{
    if (ILogging *log = getLogging())
        log->error(text);
}

} // namespace

KsefInvoiceSender::KsefInvoiceSender(KsefDocumentStore &store, KsefApiClient &client)
    : m_store(store)
    , m_client(client)
{}

KsefSendResult KsefInvoiceSender::send(const KsefSendItem &item)
{
    KsefSendResult result;
    // This copy is needed after the claim too: releaseClaim() puts its values back, and a row read
    // later would already carry the claim.
    const KsefDocumentRow row = m_store.read(item.key);
    if (!row.found) {
        result.outcome = KsefSendResult::Missing;
        return result;
    }
    // This test and the next only spare KSeF a request. The row can still change before claim(),
    // which decides again in one UPDATE, so neither place replaces the other.
    if (row.status == KsefDocumentStore::AcceptedStatus) {
        result.outcome = KsefSendResult::AlreadyAccepted;
        return result;
    }
    if (isKsefPendingStatus(row.status)) {
        result.outcome = KsefSendResult::AlreadyPending;
        return result;
    }
    if (m_client.blockedUntil().isValid()) {
        // A request inside KSeF's block only lengthens it.
        result.outcome = KsefSendResult::Blocked;
        result.blockedUntil = m_client.blockedUntil();
        return result;
    }
    // The session has to exist before the claim, because the claim stores it and settle() later
    // asks for the list of exactly that session.
    const QString session = m_client.openSession();
    if (session.isEmpty()) {
        // KSeF's rate limit answered the login or the session's opening: nothing was claimed
        // or sent, and the time is told, not a connection or token fault.
        result.blockedUntil = m_client.blockedUntil();
        result.outcome
            = result.blockedUntil.isValid() ? KsefSendResult::Blocked : KsefSendResult::NoSession;
        return result;
    }
    // KSeF refuses an invoice issued after its own date, and the computer's clock that dated
    // it may be ahead of KSeF's (near midnight, a wrong zone): nothing is claimed or sent, and
    // the invoice goes once KSeF's date has come. KSeF's date is Poland's, whatever zone the
    // computer is set to.
    qint64 ahead = 0;
    // When the clock difference is not known, the check is skipped and the send goes on. Example:
    // the computer shows 00:30 on 2 May Polish time and is 3600 s ahead, so KSeF still has 1 May,
    // and an invoice dated 2 May stays unsent while one dated 1 May goes.
    if (item.issueDate.isValid() && m_client.clockAheadSeconds(&ahead)) {
        const QDate ksefToday = KsefClock::ksefDate(ahead);
        if (item.issueDate > ksefToday) {
            logError(
                QStringLiteral("KsefInvoiceSender::send ") + item.key.number
                + QStringLiteral(" issued %1, after KSeF's date %2 (the computer's clock "
                                 "is %3 s ahead of KSeF's); not sent")
                      .arg(item.issueDate.toString(Qt::ISODate), ksefToday.toString(Qt::ISODate))
                      .arg(ahead));
            result.outcome = KsefSendResult::AfterKsefsDate;
            result.ksefDate = ksefToday;
            result.clockAheadSeconds = ahead;
            return result;
        }
    }
    // Only Claimed leads on to the send request; the other answers return while the file is still
    // here, so two callers that both passed the tests above cannot both send it.
    switch (m_store.claim(item.key, session, item.hash, item.issueDate)) {
    case KsefDocumentStore::Claim::Claimed:
        break;
    case KsefDocumentStore::Claim::Pending:
        result.outcome = KsefSendResult::AlreadyPending;
        return result;
    case KsefDocumentStore::Claim::Accepted:
        result.outcome = KsefSendResult::AlreadyAccepted;
        return result;
    case KsefDocumentStore::Claim::Missing:
        result.outcome = KsefSendResult::Missing;
        return result;
    case KsefDocumentStore::Claim::Failed:
        result.outcome = KsefSendResult::Failed;
        return result;
    }
    // Stopping here leaves "Wysłano" with session and hash but no reference, the state
    // queryKsefStatus() hands to settle().
    if (interrupted(Step::Claimed)) {
        result.outcome = KsefSendResult::Interrupted;
        return result;
    }

    // An empty reference does not tell whether KSeF has the file. The two branches below must keep
    // their order: the rate limit is a sure refusal, while other failures need the session's list.
    const QString reference = m_client.SendInvoice(item.fileName);
    if (reference.isEmpty() && m_client.blockedUntil().isValid()) {
        // KSeF answers its rate limit before it reads a request: the file was not taken. The
        // claim is given back, so nothing is stored as failed and the document stays free to
        // send once the block is over; asking for the session's list now would only lengthen
        // the block.
        if (!m_store.releaseClaim(item.key, item.hash, row))
            logError(QStringLiteral("KsefInvoiceSender::send ") + item.key.number
                     + QStringLiteral(": the claim of a send KSeF refused could not be given "
                                      "back; the next refresh settles it"));
        result.outcome = KsefSendResult::Blocked;
        result.blockedUntil = m_client.blockedUntil();
        result.failure = m_client.sendFailure();
        return result;
    }
    if (reference.isEmpty()) {
        // Whether KSeF took the file is told by the session's list, not by the failed answer.
        KsefSendResult settled = settle(item.key, session, item.hash);
        // A settlement that ends as Sent drops the failure text: the list proved that the file
        // arrived although its answer failed.
        if (settled.outcome == KsefSendResult::NotSent
            || settled.outcome == KsefSendResult::Unsettled) {
            settled.failure = m_client.sendFailure();
            settled.failureAnswered = m_client.sendFailureAnswered();
        }
        return settled;
    }
    // At this point the reference is known only to this call. If it is lost here, the claim's hash
    // still finds the invoice in the session's list.
    if (interrupted(Step::Sent)) {
        result.outcome = KsefSendResult::Interrupted;
        return result;
    }
    // KSeF opens a new session when the old one expired meanwhile: the reference is kept
    // with the session it belongs to.
    const QString sentSession = m_client.getSessionReferenceNumber();
    result.reference = reference;
    // The claimed session finds the row, and sentSession is the one to be kept in it; swapping
    // them would miss the row whenever KSeF opened a new session.
    if (!m_store.storeReference(item.key, session, item.hash, reference, sentSession)) {
        logError(QStringLiteral("KsefInvoiceSender::send ") + item.key.number
                 + QStringLiteral(" sent as ") + reference
                 + QStringLiteral(" but the reference could not be stored"));
        // Not Failed, which promises that nothing was sent: KSeF holds the file, and a caller must
        // not offer a fresh send.
        result.outcome = KsefSendResult::Unsettled;
        result.databaseLost = m_store.referenceLostWithDatabase();
        return result;
    }
    if (interrupted(Step::ReferenceStored)) {
        result.outcome = KsefSendResult::Interrupted;
        return result;
    }
    KsefRest::wait(m_pauseMs, m_cancelled);
    result.info = m_client.GetInvoiceStatusFromSession(
        sentSession.isEmpty() ? session : sentSession, reference);
    // Must run before storeStatus(), which decides a 440 by comparing the original's hash with
    // this file's.
    findOriginalHash(result.info);
    result.status = m_store.storeStatus(item.key, reference, result.info);
    // Sent says only that KSeF gave a reference. Whether the invoice was then refused, accepted or
    // left pending is in result.status.
    result.outcome = KsefSendResult::Sent;
    return result;
}

KsefSendResult KsefInvoiceSender::settle(const KsefDocumentKey &key, const QString &session,
                                         const QString &hash)
{
    KsefSendResult result;
    // Tells a list that was read and is empty from one that could not be read; only the first
    // proves that the file was not taken.
    bool listed = false;
    const QList<InvoiceStatusInfo> invoices = m_client.GetSessionInvoices(session, &listed);
    const InvoiceStatusInfo *found = nullptr;
    // One file can be listed more than once. The first match is kept until one with code 200
    // replaces it: codes 440 then 200 give the 200 entry, codes 150 then 440 stay with the 150.
    for (const InvoiceStatusInfo &info : invoices) {
        if (info.invoiceHash == hash && !info.referenceNumber.isEmpty()
            && (!found || info.statusCode == 200))
            found = &info;
    }
    if (found) {
        result.reference = found->referenceNumber;
        result.info = *found;
        findOriginalHash(result.info);
        if (!m_store.storeReference(key, session, hash, found->referenceNumber)) {
            result.outcome = KsefSendResult::Unsettled;
            result.databaseLost = m_store.referenceLostWithDatabase();
            return result;
        }
        result.status = m_store.storeStatus(key, found->referenceNumber, result.info);
        result.outcome = KsefSendResult::Sent;
        return result;
    }
    // The row is freed only after a list that was read without the hash in it. Freeing it after a
    // failed read could send the same invoice twice.
    if (listed && m_store.markNotSent(key, hash)) {
        result.status.written = true;
        result.status.status = KsefDocumentStore::NotSentStatus;
        result.outcome = KsefSendResult::NotSent;
        return result;
    }
    logError(QStringLiteral("KsefInvoiceSender::settle ") + key.number
             + QStringLiteral(": KSeF's list of session ") + session
             + QStringLiteral(" could not be read; the document stays \"Wysłano\""));
    result.outcome = KsefSendResult::Unsettled;
    return result;
}

void KsefInvoiceSender::findOriginalHash(InvoiceStatusInfo &info)
{
    // Other codes, and answers that already carry the hash, pass through without a further request
    // to KSeF.
    if (info.statusCode != 440 || info.originalKsefNumber.isEmpty()
        || !info.originalInvoiceHash.isEmpty())
        return;
    if (!KsefCrypto::isReferenceNumber(info.originalSessionReferenceNumber)) {
        logError(QStringLiteral("KsefInvoiceSender::findOriginalHash the duplicate of ")
                 + info.originalKsefNumber + QStringLiteral(" names no session of the original"));
        // A Base64 SHA-256 has 44 characters, so "-" can equal no file's hash, and the duplicate
        // counts as another file's.
        info.originalInvoiceHash = QStringLiteral("-");
        return;
    }
    bool listed = false;
    const QList<InvoiceStatusInfo> invoices
        = m_client.GetSessionInvoices(info.originalSessionReferenceNumber, &listed);
    for (const InvoiceStatusInfo &original : invoices) {
        if (original.ksefNumber == info.originalKsefNumber && !original.invoiceHash.isEmpty()) {
            info.originalInvoiceHash = original.invoiceHash;
            return;
        }
    }
    // With an unread list the hash stays empty: the store then writes nothing for the 440, and a
    // later status query can try again.
    if (listed) {
        logError(QStringLiteral("KsefInvoiceSender::findOriginalHash session ")
                 + info.originalSessionReferenceNumber + QStringLiteral(" holds no invoice ")
                 + info.originalKsefNumber);
        info.originalInvoiceHash = QStringLiteral("-");
    }
}

KsefStatusWrite KsefInvoiceSender::queryKsefStatus(const KsefDocumentKey &key,
                                                   const KsefDocumentRow &row,
                                                   InvoiceStatusInfo *info)
{
    // The reference comes first because it is the surest key. A row that already has its KSeF
    // number fails all three tests and causes no request.
    if (!row.reference.isEmpty() && !row.session.isEmpty() && row.ksefNumber.isEmpty()) {
        InvoiceStatusInfo answer = m_client.GetInvoiceStatusFromSession(row.session, row.reference);
        findOriginalHash(answer);
        if (info)
            *info = answer;
        return m_store.storeStatus(key, row.reference, answer);
    }
    // The hash is required because settle() has nothing else to recognise the file by in the list.
    if (row.status == KsefDocumentStore::ClaimedStatus && row.reference.isEmpty()
        && !row.session.isEmpty() && !row.hash.isEmpty()) {
        const KsefSendResult settled = settle(key, row.session, row.hash);
        if (info)
            *info = settled.info;
        return settled.status;
    }
    // status is filled even when the store changed nothing, so a caller has to look at written
    // before it shows a new state.
    if (row.reference.isEmpty() && row.session.isEmpty() && row.ksefNumber.isEmpty()) {
        KsefStatusWrite write;
        write.written = m_store.markNeverSent(key);
        write.status = KsefDocumentStore::NotSentStatus;
        return write;
    }
    return {};
}
