#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace fb {
class Attachment;
}
struct InvoiceStatusInfo;

// Which stored document: one of FAKTURY/NR_FAKTURY, FAKTURY_KORYG/NR_F_KORYG,
// FAKTURY_ZAL/NR_FAKTURY (as invoiceTableForKind or invoiceTableForArchivePage give them).
struct KsefDocumentKey
{
    QString table;
    QString keyColumn;
    QString number;
    // One of the three table and key pairs above.
    bool isValid() const;
};

// The KSeF columns of one stored document, trimmed.
struct KsefDocumentRow
{
    bool found = false;
    QString number;
    QString sellerIdent;
    QString sellerNip;
    QString status;
    QString reference;
    QString session;
    QString ksefNumber;
    QString hash;
    QDate issueDate;
};

// What a status answer did to the stored row.
struct KsefStatusWrite
{
    // A status was stored.
    bool written = false;
    // KSeF refused the invoice for good: its description and details are worth telling once.
    bool rejected = false;
    QString status;
};

// The KSeF state of stored documents, kept so that an invoice goes to KSeF exactly once and
// its state is never lost between the send and the store. Every change is one committed
// transaction of the connection given (the caller's own attachment, so a worker thread never
// touches the data module's shared queries). Values go in as bound parameters; table and key
// column only from the three known pairs. Failures are logged under the operation and give
// the neutral result.
class KsefDocumentStore
{
public:
    // The status a claimed row carries until KSeF's reference is stored; nothing else writes it.
    static const QString ClaimedStatus;  // "Wysłano"
    static const QString NotSentStatus;  // "Nie wysłano"
    static const QString AcceptedStatus; // "Przyjęto"

    explicit KsefDocumentStore(fb::Attachment &db);

    KsefDocumentRow read(const KsefDocumentKey &key);

    enum class Claim { Claimed, Pending, Accepted, Missing, Failed };
    // Claims the row for one send: one UPDATE … WHERE the status is neither pending nor
    // "Przyjęto" sets "Wysłano", the session, the file's hash, clears an earlier reference and
    // KSeF number and, when issueDate is valid and differs, stores it as the issue date (the
    // date the e-invoice carries in P_1). Claimed only when exactly this call changed the row;
    // a second click, a retry or another workstation gets Pending or Accepted.
    Claim claim(const KsefDocumentKey &key, const QString &session, const QString &hash,
                const QDate &issueDate);
    // Stores KSeF's reference of the claimed send the moment it is known (matched by session
    // and hash, so it also restores a row that a settlement elsewhere marked not sent).
    // sentSession: the session the invoice really went into, when KSeF had to open another.
    bool storeReference(const KsefDocumentKey &key, const QString &session, const QString &hash,
                        const QString &reference, const QString &sentSession = QString());
    // Stores the answer of a status request for the reference: 200 accepted with KSeF number
    // and hash; 440 (duplicate) accepted under the original KSeF number only when the
    // original's hash (info.originalInvoiceHash) is this file's hash, a refusal ("Duplikat
    // faktury") when it is another file, nothing while the original's hash is not known;
    // 100 and 150 pending; any other code KSeF's final refusal. Code 0 (no answer) writes
    // nothing: the row stays pending. A row already "Przyjęto" is never changed. rejected is
    // set only when the refusal is new to the row, so one refusal is told once.
    KsefStatusWrite storeStatus(const KsefDocumentKey &key, const QString &reference,
                                const InvoiceStatusInfo &info);
    // "Nie wysłano" for a claim whose invoice KSeF never received; free to send again.
    bool markNotSent(const KsefDocumentKey &key, const QString &hash);
    // Gives back the claim of the hash whose send KSeF refused before reading it (a rate
    // limit): status, session, hash, reference and KSeF number as they were before (the row
    // read before the claim). Only while the row is still that claim without reference.
    bool releaseClaim(const KsefDocumentKey &key, const QString &hash,
                      const KsefDocumentRow &before);
    // "Nie wysłano" for a row without reference, session and KSeF number.
    bool markNeverSent(const KsefDocumentKey &key);

    // The pending rows of the table with their seller's NIP (empty when the seller is gone),
    // ordered by that NIP.
    QList<KsefDocumentRow> pendingRows(const QString &table, const QString &keyColumn);
    // The rows of the numbers (in the order given; a missing one is left out).
    QList<KsefDocumentRow> rows(const QString &table, const QString &keyColumn,
                                const QStringList &numbers);

    // The last reference that could not be stored met a connection to the database server
    // that is lost: KSeF took the file, storing its answer failed.
    bool referenceLostWithDatabase() const { return m_referenceLostWithDatabase; }

private:
    fb::Attachment &m_db;
    bool m_referenceLostWithDatabase = false;
};
