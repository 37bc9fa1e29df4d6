#pragma once

#include "KsefApiClient.h"
#include "KsefDocumentState.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>

// One prepared e-invoice: the stored document, its FA(3) file (a bare name in the data
// folder), the file's SHA-256 (Base64, as KSeF computes it) and the issue date the file
// carries (P_1).
struct KsefSendItem
{
    KsefDocumentKey key;
    QString fileName;
    QString hash;
    QDate issueDate;
};

struct KsefSendResult
{
    enum Outcome {
        Sent,            // KSeF gave a reference; status holds the first status query
        AlreadyPending,  // sent before and not yet processed: nothing sent
        AlreadyAccepted, // accepted before: nothing sent
        NotSent,         // KSeF did not take the file (the client told why); free to send again
        NoSession,       // no session could be had (the client told why); nothing claimed
        Unsettled,       // sent but KSeF's answer was lost: settled by the next refresh
        Missing,         // the document is no longer stored
        Failed,          // the database refused; nothing sent
        Interrupted,     // stopped by the interruption hook
        Blocked,         // KSeF's rate limit refused the send: nothing sent, the row as before
        AfterKsefsDate   // issued after KSeF's today (the computer's clock is ahead of KSeF's):
                         // KSeF would refuse it; nothing claimed or sent, the row as before
    };
    Outcome outcome = Failed;
    // NotSent or Unsettled after a send request that failed: the file name and KSeF's answer
    // (or the connection's failure), told once KSeF's list shows the file was not taken, or
    // as the cause when that list could not be read either.
    QString failure;
    // KSeF answered that send request with an error (rather than the answer being lost).
    bool failureAnswered = false;
    // Unsettled: KSeF took the file and gave its reference, but the connection to the
    // database server was lost while the reference was stored.
    bool databaseLost = false;
    QString reference;
    // Blocked: the time before which KSeF takes no request (the program's clock).
    QDateTime blockedUntil;
    // AfterKsefsDate: KSeF's today, and how far the computer's clock is ahead of KSeF's (s).
    QDate ksefDate;
    qint64 clockAheadSeconds = 0;
    KsefStatusWrite status;
    InvoiceStatusInfo info;
};

// Sends prepared e-invoices to KSeF so that each goes exactly once and its state is never
// lost: the row is claimed before the send request ("Wysłano" with session and hash), the
// reference stored the moment KSeF gives it, and a claim left without reference (a crash, a
// lost answer) settled from the session's invoice list by the file's hash. Blocks while it
// waits on KSeF: run it on a worker thread that owns the store's connection and the client.
// Steps of a send after which the interruption hook is asked.
enum class KsefSendStep { Claimed, Sent, ReferenceStored };

class KsefInvoiceSender
{
public:
    using Step = KsefSendStep;

    KsefInvoiceSender(KsefDocumentStore &store, KsefApiClient &client);

    // The pause between the send and the first status query (KSeF needs a moment).
    void setPauseMs(int ms) { m_pauseMs = ms; }
    // Asked during the pause; true ends it early (the status query still runs).
    void setCancelled(std::function<bool()> cancelled) { m_cancelled = std::move(cancelled); }
    // Asked after each step; true stops the send there, as a crash would (tests of recovery).
    void setInterruption(std::function<bool(Step)> hook) { m_interruption = std::move(hook); }

    KsefSendResult send(const KsefSendItem &item);

    // Brings one stored row in step with KSeF (the status query of a sent document):
    // reference and session without KSeF number: its status; "Wysłano" without reference:
    // settled from the session's list by hash; no reference, session and KSeF number:
    // "Nie wysłano"; anything else: nothing. info receives KSeF's answer when there was one.
    KsefStatusWrite queryKsefStatus(const KsefDocumentKey &key, const KsefDocumentRow &row,
                                    InvoiceStatusInfo *info = nullptr);

private:
    // Settles a claim without reference; Sent, NotSent or Unsettled.
    KsefSendResult settle(const KsefDocumentKey &key, const QString &session, const QString &hash);
    // A duplicate's answer (440) names KSeF's original: its hash, from the list of the
    // original's session, tells whether the original is this very file. Left empty when the
    // list cannot be had; "-" when the list holds no such invoice (so it cannot be this file).
    void findOriginalHash(InvoiceStatusInfo &info);
    bool interrupted(Step step) const { return m_interruption && m_interruption(step); }

    KsefDocumentStore &m_store;
    KsefApiClient &m_client;
    int m_pauseMs = 1000;
    std::function<bool()> m_cancelled;
    std::function<bool(Step)> m_interruption;
};
