/*
 * Keeps the KSeF columns of an invoice row so that one send at a time owns the document. claim
 * marks the row with a status, session and hash; storeReference then adds KSeF's reference to that
 * claim, and storeStatus records the outcome under that reference, while markNotSent and
 * releaseClaim end a claim that got no reference. Each update names the state it expects in its
 * WHERE clause and counts the changed rows, so a change made elsewhere in between is noticed, not
 * overwritten. Table and column names are joined into the SQL, so each store method checks them
 * with KsefDocumentKey::isValid first; values are bound.
 */
#include "KsefDocumentState.h"

#include "KsefApiClient.h"
#include "KsefCodeTables.h"

#include <ILogging.h>
#include <PartyDatabase.h>
#include <RecordRow.h>

#include <Attachment.h>
#include <FbError.h>
#include <Statement.h>
#include <Transaction.h>

#include <functional>

// These texts are stored in STATUS_KSEF and compared exactly. "Wysłano" and "Przyjęto" also stand
// in sentStatuses and in the tests of KsefCodeTables, so a change has to reach all of them. "Nie
// wysłano" is in none of those lists, which is what lets claim take such a document again.
const QString KsefDocumentStore::ClaimedStatus = QStringLiteral("Wysłano");
const QString KsefDocumentStore::NotSentStatus = QStringLiteral("Nie wysłano");
const QString KsefDocumentStore::AcceptedStatus = QStringLiteral("Przyjęto");

namespace {

// A send waits this long for a row that another workstation is changing, then gives up.
constexpr int kLockTimeoutSeconds = 10;

void logError(const QString &operation, const QString &message)
{
    // Without a logger the message is dropped, and the caller still gets its failure result.
    if (ILogging *log = getLogging())
        log->error(QStringLiteral("KsefDocumentStore::") + operation + QLatin1Char(' ') + message);
}

// Runs the work in one committed read-committed transaction; false (logged) on any failure,
// everything rolled back.
bool inTransaction(fb::Attachment &db, const QString &operation, bool readOnly,
                   const std::function<void(fb::Transaction &)> &work,
                   bool *connectionLost = nullptr)
{
    try {
        fb::TransactionOptions options = fb::TransactionOptions::readCommitted(readOnly);
        options.readOnly = readOnly;
        options.lockTimeout = kLockTimeoutSeconds;
        fb::Transaction tx(db, options);
        tx.start();
        // The work runs before the commit, so whatever it stored in captured variables counts only
        // once this function has returned true. That is why the callers test ok together with the
        // number of changed rows.
        work(tx);
        // A commit that fails throws into the handlers below, so true means that the change is
        // really stored.
        tx.commit();
        return true;
    } catch (const fb::Error &e) {
        logError(operation, e.message());
        // The flag is written only for a database error; the caller has to give it a starting
        // value.
        if (connectionLost)
            *connectionLost = e.isConnectionLost();
    } catch (const std::exception &e) {
        logError(operation, QString::fromUtf8(e.what()));
    }
    return false;
}

// Works on a kept exception, because claim decides what to do after its handler has ended. The
// pointer must not be null, as rethrowing a null one is undefined; claim fills it on every path
// that leaves ok false.
bool isLockConflict(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const fb::Error &e) {
        return e.isLockConflict();
    } catch (...) {
        return false;
    }
}

// Reads the columns by the names selectColumns gives them, the key column as NR whichever table it
// came from. The texts are trimmed because the status is later compared exactly, and a trailing
// blank would make "Przyjęto" look like another status.
KsefDocumentRow rowFrom(const RecordRow &r)
{
    KsefDocumentRow row;
    row.found = true;
    row.number = r.text(QStringLiteral("NR")).trimmed();
    row.sellerIdent = r.text(QStringLiteral("ID_SPRZEDAWCY")).trimmed();
    row.sellerNip = r.text(QStringLiteral("NIP")).trimmed();
    row.status = r.text(QStringLiteral("STATUS_KSEF")).trimmed();
    row.reference = r.text(QStringLiteral("KSEF_REFERENCE_NUMBER")).trimmed();
    row.session = r.text(QStringLiteral("KSEF_SESSION_ID")).trimmed();
    row.ksefNumber = r.text(QStringLiteral("NUMER_KSEF")).trimmed();
    row.hash = r.text(QStringLiteral("KSEF_INVOICE_HASH")).trimmed();
    row.issueDate = r.value(QStringLiteral("DATA_WYST")).toDate();
    return row;
}

// The left join keeps an invoice whose seller is not in SPRZEDAWCY; its NIP is then NULL. The text
// ends in a blank so that a WHERE can follow directly.
QString selectColumns(const QString &table, const QString &keyColumn)
{
    return QStringLiteral("SELECT FKT.") + keyColumn
           + QStringLiteral(" AS NR, FKT.ID_SPRZEDAWCY, SPR.NIP, FKT.STATUS_KSEF, "
                            "FKT.KSEF_REFERENCE_NUMBER, FKT.KSEF_SESSION_ID, FKT.NUMER_KSEF, "
                            "FKT.KSEF_INVOICE_HASH, FKT.DATA_WYST FROM ")
           + table
           + QStringLiteral(" FKT LEFT JOIN SPRZEDAWCY SPR ON SPR.IDENT = FKT.ID_SPRZEDAWCY ");
}

// The pending statuses and "Przyjęto", bound where a statement tests them.
const QStringList &sentStatuses()
{
    // The order and the count matter: pendingRows binds the first three by index, so "Przyjęto"
    // has to stay last, and claim binds all four to a fixed list of four placeholders.
    static const QStringList s{QStringLiteral("Wysłano"), QStringLiteral("Oczekuje"),
                               QStringLiteral("Przetwarzanie"), QStringLiteral("Przyjęto")};
    return s;
}

} // namespace

bool KsefDocumentKey::isValid() const
{
    // A closed list of table and key column pairs, since both names become part of the SQL text.
    // FAKTURY with NR_F_KORYG is refused although each name is known by itself. The number is
    // bound as a value, so it only has to be non-empty.
    return !number.isEmpty()
           && ((table == QLatin1String("FAKTURY") && keyColumn == QLatin1String("NR_FAKTURY"))
               || (table == QLatin1String("FAKTURY_KORYG")
                   && keyColumn == QLatin1String("NR_F_KORYG"))
               || (table == QLatin1String("FAKTURY_ZAL")
                   && keyColumn == QLatin1String("NR_FAKTURY")));
}

KsefDocumentStore::KsefDocumentStore(fb::Attachment &db)
    : m_db(db)
{}

// An invalid key, a missing row and a failed query all come back as a row that is not found; the
// log alone tells the failure apart. Where that difference matters, as at the end of claim, a
// separate query is used.
KsefDocumentRow KsefDocumentStore::read(const KsefDocumentKey &key)
{
    if (!key.isValid())
        return {};
    const QList<KsefDocumentRow> found = rows(key.table, key.keyColumn, {key.number});
    return found.isEmpty() ? KsefDocumentRow() : found.first();
}

QList<KsefDocumentRow> KsefDocumentStore::rows(const QString &table, const QString &keyColumn,
                                               const QStringList &numbers)
{
    QList<KsefDocumentRow> result;
    // The "x" only fills the number, which isValid wants non-empty; the table and the column are
    // what is tested here.
    if (!KsefDocumentKey{table, keyColumn, QStringLiteral("x")}.isValid())
        return result;
    const QString sql = selectColumns(table, keyColumn) + QStringLiteral("WHERE FKT.") + keyColumn
                        + QStringLiteral(" = ?");
    // All numbers are read in one read-only transaction. A number without a row is skipped, so the
    // result can be shorter than the list and has to be matched by row.number, not by position.
    inTransaction(m_db, QStringLiteral("rows"), true, [&](fb::Transaction &tx) {
        for (const QString &number : numbers) {
            const auto row = PartyDatabase::selectRow(m_db, tx, sql, {number});
            if (row)
                result << rowFrom(*row);
        }
    });
    return result;
}

QList<KsefDocumentRow> KsefDocumentStore::pendingRows(const QString &table,
                                                      const QString &keyColumn)
{
    QList<KsefDocumentRow> result;
    if (!KsefDocumentKey{table, keyColumn, QStringLiteral("x")}.isValid())
        return result;
    // Accepted documents are left out, as their status is final. Sorting by NIP brings the
    // documents of one seller together.
    const QString sql = selectColumns(table, keyColumn)
                        + QStringLiteral("WHERE FKT.STATUS_KSEF IN (?, ?, ?) ORDER BY SPR.NIP");
    inTransaction(m_db, QStringLiteral("pendingRows"), true, [&](fb::Transaction &tx) {
        for (const RecordRow &r : PartyDatabase::selectRows(
                 m_db, tx, sql, {sentStatuses()[0], sentStatuses()[1], sentStatuses()[2]}))
            result << rowFrom(r);
    });
    return result;
}

// Takes the document for one send with a single conditional UPDATE, so of two workstations trying
// at once only one sees a changed row. The others learn from the row itself whether it is pending,
// accepted or gone.
KsefDocumentStore::Claim KsefDocumentStore::claim(const KsefDocumentKey &key,
                                                  const QString &session, const QString &hash,
                                                  const QDate &issueDate)
{
    // The session and the hash are the marks by which storeReference recognises this claim later,
    // and markNotSent and releaseClaim look for the hash; a claim without them could not be
    // completed or given back.
    if (!key.isValid() || session.isEmpty() || hash.isEmpty())
        return Claim::Failed;
    const KsefDocumentRow before = read(key);
    if (!before.found)
        return Claim::Missing;
    // The issue date is written only when a valid one is given and it differs from the stored one;
    // an invalid date leaves the column alone.
    const bool newDate = issueDate.isValid() && issueDate != before.issueDate;
    // Clearing the old reference cuts the row off from an earlier send: storeStatus matches by
    // reference, so a late answer to that send no longer finds it.
    QString sql = QStringLiteral("UPDATE ") + key.table
                  + QStringLiteral(" SET STATUS_KSEF = ?, KSEF_SESSION_ID = ?, "
                                   "KSEF_INVOICE_HASH = ?, KSEF_REFERENCE_NUMBER = NULL, "
                                   "NUMER_KSEF = NULL");
    if (newDate)
        sql += QStringLiteral(", DATA_WYST = ?");
    // The NULL test is needed because in SQL NULL NOT IN (...) is not true, and an invoice without
    // a status could not be claimed. A refused one, such as "Błąd semantyki", is not in the list
    // and can be claimed again.
    sql += QStringLiteral(" WHERE ") + key.keyColumn
           + QStringLiteral(" = ? AND (STATUS_KSEF IS NULL OR STATUS_KSEF NOT IN (?, ?, ?, ?))");
    quint64 changed = 0;
    std::exception_ptr failure;
    // Has its own transaction instead of inTransaction, which logs an exception and drops it; here
    // the exception itself is needed afterwards to tell a lock conflict from other failures.
    const bool ok = [&] {
        try {
            fb::TransactionOptions options = fb::TransactionOptions::readCommitted(false);
            options.lockTimeout = kLockTimeoutSeconds;
            fb::Transaction tx(m_db, options);
            tx.start();
            fb::Statement update(m_db, tx, sql);
            // The values must follow the placeholders of the SQL built above: three columns, the
            // date if it is new, the number, then four statuses. That makes 8 values, or 9 with a
            // date.
            QVariantList values{ClaimedStatus, session, hash};
            if (newDate)
                values << issueDate;
            values << key.number;
            for (const QString &status : sentStatuses())
                values << status;
            for (int i = 0; i < values.size(); ++i)
                update.bind(i, values.at(i));
            changed = update.execute();
            tx.commit();
            return true;
        } catch (...) {
            failure = std::current_exception();
            return false;
        }
    }();
    if (!ok) {
        // Another workstation changed the row meanwhile: its claim holds, ours does not.
        if (isLockConflict(failure)) {
            logError(QStringLiteral("claim"),
                     key.number + QStringLiteral(" is being sent elsewhere"));
            // The other workstation may not have committed yet, so the row can still show its old
            // status. Anything but an acceptance is therefore reported as pending.
            const KsefDocumentRow now = read(key);
            if (!now.found)
                return Claim::Missing;
            return now.status == AcceptedStatus ? Claim::Accepted : Claim::Pending;
        }
        try {
            std::rethrow_exception(failure);
        } catch (const fb::Error &e) {
            logError(QStringLiteral("claim"), e.message());
        } catch (const std::exception &e) {
            logError(QStringLiteral("claim"), QString::fromUtf8(e.what()));
        }
        // A deletion committed while the claim waited for the row: Firebird refuses the
        // update of an erased record, and the invoice is simply not there any more.
        bool gone = false;
        // Missing is reported only when this query ran and found no row. If the query failed too,
        // for example because the connection is gone, looked is false and the answer stays Failed.
        const bool looked
            = inTransaction(m_db, QStringLiteral("claim"), true, [&](fb::Transaction &tx) {
                  gone = !PartyDatabase::selectRow(m_db, tx,
                                                   QStringLiteral("SELECT 1 FROM ") + key.table
                                                       + QStringLiteral(" WHERE ") + key.keyColumn
                                                       + QStringLiteral(" = ?"),
                                                   {key.number});
              });
        return looked && gone ? Claim::Missing : Claim::Failed;
    }
    if (changed == 1)
        return Claim::Claimed;
    // The update ran but matched nothing: the row was deleted after the first read, or it already
    // had one of the sent statuses.
    const KsefDocumentRow now = read(key);
    if (!now.found)
        return Claim::Missing;
    return now.status == AcceptedStatus ? Claim::Accepted : Claim::Pending;
}

// Adds KSeF's reference to the claim made with this session and hash. The status is not required
// to be "Wysłano" still: a claim that markNotSent has changed to "Nie wysłano" keeps its session
// and hash, so a reference arriving later is stored and the status set back.
bool KsefDocumentStore::storeReference(const KsefDocumentKey &key, const QString &session,
                                       const QString &hash, const QString &reference,
                                       const QString &sentSession)
{
    if (!key.isValid() || reference.isEmpty())
        return false;
    quint64 changed = 0;
    // Reset before the attempt, because inTransaction sets it only when a database error occurs.
    m_referenceLostWithDatabase = false;
    const bool ok = inTransaction(
        m_db, QStringLiteral("storeReference"), false,
        [&](fb::Transaction &tx) {
            fb::Statement update(
                m_db, tx,
                QStringLiteral("UPDATE ") + key.table
                    + QStringLiteral(" SET KSEF_REFERENCE_NUMBER = ?, STATUS_KSEF = ?, "
                                     "KSEF_SESSION_ID = ? WHERE ")
                    + key.keyColumn
                    + QStringLiteral(" = ? AND KSEF_SESSION_ID = ? AND "
                                     "KSEF_INVOICE_HASH = ? AND "
                                     "(KSEF_REFERENCE_NUMBER IS NULL OR "
                                     "KSEF_REFERENCE_NUMBER = '') AND "
                                     "(STATUS_KSEF IS NULL OR STATUS_KSEF <> ?)"));
            update.bind(0, reference).bind(1, ClaimedStatus);
            // When the file went out in another session than the claimed one, that session is
            // stored from now on. The WHERE clause still looks for the claimed session, which is
            // what the row holds until this update.
            update.bind(2, sentSession.isEmpty() ? session : sentSession);
            update.bind(3, key.number).bind(4, session).bind(5, hash).bind(6, AcceptedStatus);
            changed = update.execute();
        },
        &m_referenceLostWithDatabase);
    // The update ran but the claim was replaced, already had a reference or was accepted. The
    // reference goes to the log, so that it can still be found there.
    if (ok && changed != 1)
        logError(QStringLiteral("storeReference"),
                 key.number + QStringLiteral(": the claim of this send is gone; reference ")
                     + reference + QStringLiteral(" not stored"));
    return ok && changed == 1;
}

// Turns KSeF's answer into a status text and stores it on the row that holds this reference. A
// return before the update leaves the row as it is, so a pending document stays pending and can be
// asked about again.
KsefStatusWrite KsefDocumentStore::storeStatus(const KsefDocumentKey &key, const QString &reference,
                                               const InvoiceStatusInfo &info)
{
    KsefStatusWrite result;
    if (!key.isValid() || reference.isEmpty() || info.statusCode == 0)
        return result;
    const KsefDocumentRow before = read(key);
    if (!before.found)
        return result;
    QString status;
    QString ksefNumber;
    QString hash;
    switch (info.statusCode) {
    case 200:
        status = AcceptedStatus;
        ksefNumber = info.ksefNumber;
        hash = info.invoiceHash;
        break;
    case 440: {
        // KSeF holds an invoice of this seller, kind and number already. Only when that
        // original is this very file is the document accepted under the original's number;
        // another invoice's number would point the printed code at a file KSeF does not hold.
        const QString ours = info.invoiceHash.isEmpty() ? before.hash : info.invoiceHash;
        // KSeF named the original but not its hash, so it cannot be told yet whether it is this
        // file. Nothing is written, and a later answer with the hash can decide.
        if (!info.originalKsefNumber.isEmpty() && info.originalInvoiceHash.isEmpty()) {
            logError(QStringLiteral("storeStatus"),
                     key.number + QStringLiteral(": duplicate of ") + info.originalKsefNumber
                         + QStringLiteral(", whose hash is not known yet; kept pending"));
            return result;
        }
        // If this file and the original both have hash A, the document is accepted under the
        // original's number; if the original has hash B, it is refused. An unknown hash on our
        // side also counts as refused.
        if (!info.originalKsefNumber.isEmpty() && !ours.isEmpty()
            && info.originalInvoiceHash == ours) {
            status = AcceptedStatus;
            ksefNumber = info.originalKsefNumber;
            hash = ours;
        } else {
            // This text is not one of the sent statuses, so the document can be claimed and sent
            // again.
            status = ksefStatusText(440);
            result.rejected = true;
            logError(QStringLiteral("storeStatus"),
                     key.number
                         + QStringLiteral(": KSeF refused the file as a duplicate; it holds ")
                         + (info.originalKsefNumber.isEmpty() ? QStringLiteral("another invoice")
                                                              : info.originalKsefNumber)
                         + QStringLiteral(" (hash ") + info.originalInvoiceHash
                         + QStringLiteral(") under this number, this file has hash ") + ours);
        }
        break;
    }
    // KSeF is still working on the file: the text becomes "Oczekuje" or "Przetwarzanie", both
    // pending, and nothing is reported as refused.
    case 100:
    case 150:
        status = ksefStatusText(info.statusCode);
        break;
    // Any code not handled above counts as a refusal, also one that ksefStatusText does not list,
    // which is stored as "Nieznany błąd".
    default:
        status = ksefStatusText(info.statusCode);
        result.rejected = true;
        break;
    }
    // An acceptance without a KSeF number in its proper form is no acceptance to store.
    if (status == AcceptedStatus && ksefNumber.isEmpty()) {
        logError(QStringLiteral("storeStatus"),
                 key.number
                     + QStringLiteral(": accepted without a valid KSeF number; kept pending"));
        return result;
    }
    // The number and the hash are added only when there is a value, so an answer without them does
    // not erase what the row already holds.
    QString sql = QStringLiteral("UPDATE ") + key.table + QStringLiteral(" SET STATUS_KSEF = ?");
    if (!ksefNumber.isEmpty())
        sql += QStringLiteral(", NUMER_KSEF = ?");
    if (!hash.isEmpty())
        sql += QStringLiteral(", KSEF_INVOICE_HASH = ?");
    // The reference ties the answer to its own send: after a new claim the column is NULL and
    // nothing matches. The last condition keeps an acceptance final, so a later answer cannot
    // replace it.
    sql += QStringLiteral(" WHERE ") + key.keyColumn
           + QStringLiteral(" = ? AND KSEF_REFERENCE_NUMBER = ? AND "
                            "(STATUS_KSEF IS NULL OR STATUS_KSEF <> ?)");
    quint64 changed = 0;
    const bool ok
        = inTransaction(m_db, QStringLiteral("storeStatus"), false, [&](fb::Transaction &tx) {
              fb::Statement update(m_db, tx, sql);
              // The optional values are added under the same conditions and in the same order as
              // their columns above. An acceptance with number and hash binds 6 values, a plain
              // "Przetwarzanie" 4.
              QVariantList values{status};
              if (!ksefNumber.isEmpty())
                  values << ksefNumber;
              if (!hash.isEmpty())
                  values << hash;
              values << key.number << reference << AcceptedStatus;
              for (int i = 0; i < values.size(); ++i)
                  update.bind(i, values.at(i));
              changed = update.execute();
          });
    result.written = ok && changed == 1;
    // Filled even when the update changed no row, so written has to be checked before this status
    // is taken as stored.
    result.status = status;
    // A refusal is told once: asking again for a refusal already stored tells nothing new.
    if (!result.written || before.status == status)
        result.rejected = false;
    return result;
}

// Ends a claim whose file did not get a reference. Only the status changes; the session and the
// hash stay, and by them storeReference can still recognise the claim. False means that the row is
// no longer an open claim with this hash, or that the update failed.
bool KsefDocumentStore::markNotSent(const KsefDocumentKey &key, const QString &hash)
{
    if (!key.isValid())
        return false;
    quint64 changed = 0;
    const bool ok = inTransaction(
        m_db, QStringLiteral("markNotSent"), false, [&](fb::Transaction &tx) {
            fb::Statement update(m_db, tx,
                                 QStringLiteral("UPDATE ") + key.table
                                     + QStringLiteral(" SET STATUS_KSEF = ? WHERE ") + key.keyColumn
                                     + QStringLiteral(" = ? AND STATUS_KSEF = ? AND "
                                                      "KSEF_INVOICE_HASH = ? AND "
                                                      "(KSEF_REFERENCE_NUMBER IS NULL OR "
                                                      "KSEF_REFERENCE_NUMBER = '')"));
            update.bind(0, NotSentStatus).bind(1, key.number).bind(2, ClaimedStatus).bind(3, hash);
            changed = update.execute();
        });
    return ok && changed == 1;
}

// Undoes a claim by writing back the status, session, hash, reference and KSeF number read before
// it, so before has to be the row as it stood ahead of claim. The issue date is not among them.
// The update matches only while the row is still "Wysłano" with this hash and no reference; once a
// reference is stored, it changes nothing.
bool KsefDocumentStore::releaseClaim(const KsefDocumentKey &key, const QString &hash,
                                     const KsefDocumentRow &before)
{
    // claim does not accept an empty hash, so with an empty one there is no claim to release.
    if (!key.isValid() || hash.isEmpty())
        return false;
    // An empty column was NULL or empty before; NULL is what a document never sent holds.
    auto stored = [](const QString &value) {
        return value.isEmpty() ? QVariant() : QVariant(value);
    };
    quint64 changed = 0;
    const bool ok = inTransaction(
        m_db, QStringLiteral("releaseClaim"), false, [&](fb::Transaction &tx) {
            fb::Statement update(m_db, tx,
                                 QStringLiteral("UPDATE ") + key.table
                                     + QStringLiteral(" SET STATUS_KSEF = ?, KSEF_SESSION_ID = ?, "
                                                      "KSEF_INVOICE_HASH = ?, "
                                                      "KSEF_REFERENCE_NUMBER = ?, NUMER_KSEF = ? "
                                                      "WHERE ")
                                     + key.keyColumn
                                     + QStringLiteral(" = ? AND STATUS_KSEF = ? AND "
                                                      "KSEF_INVOICE_HASH = ? AND "
                                                      "COALESCE(KSEF_REFERENCE_NUMBER, '') = ''"));
            // The first five values fill the SET columns, the last three the WHERE clause; the
            // hash appears in both, the old one to be restored and the claimed one to be matched.
            const QVariantList values{stored(before.status),
                                      stored(before.session),
                                      stored(before.hash),
                                      stored(before.reference),
                                      stored(before.ksefNumber),
                                      key.number,
                                      ClaimedStatus,
                                      hash};
            for (int i = 0; i < values.size(); ++i)
                update.bind(i, values.at(i));
            changed = update.execute();
        });
    return ok && changed == 1;
}

// Unlike markNotSent, this does not look at the current status but at the traces of a send: the
// row must have no reference, no session and no KSeF number. A claim stores a non-empty session,
// so a claimed document is not touched. COALESCE makes NULL and an empty text count alike.
bool KsefDocumentStore::markNeverSent(const KsefDocumentKey &key)
{
    if (!key.isValid())
        return false;
    quint64 changed = 0;
    const bool ok
        = inTransaction(m_db, QStringLiteral("markNeverSent"), false, [&](fb::Transaction &tx) {
              fb::Statement update(
                  m_db, tx,
                  QStringLiteral("UPDATE ") + key.table
                      + QStringLiteral(" SET STATUS_KSEF = ? WHERE ") + key.keyColumn
                      + QStringLiteral(" = ? AND COALESCE(KSEF_REFERENCE_NUMBER, '') = '' AND "
                                       "COALESCE(KSEF_SESSION_ID, '') = '' AND "
                                       "COALESCE(NUMER_KSEF, '') = ''"));
              update.bind(0, NotSentStatus).bind(1, key.number);
              changed = update.execute();
          });
    return ok && changed == 1;
}
