#pragma once

#include <QString>

namespace fb {
class Attachment;
class Transaction;
} // namespace fb

class DocumentRow;

// The rules every write of a stored document keeps, whichever window or workstation starts
// it: a document KSeF knows is never deleted nor replaced, only corrected; a document that
// another one names (the invoice of a correction, a voucher or a note) is locked by that
// save, so a deletion and the save exclude each other and the lock decides which one wins.

// Whether KSeF knows the document: claimed for a send ("Wysłano"), waiting or being
// processed, accepted ("Przyjęto"), or given a KSeF number. A refusal ("Błąd semantyki" …)
// or "Nie wysłano" leaves the document the program's own.
bool isKnownToKsef(const QString &status, const QString &ksefNumber);
// The same for a stored header row (false for a table without KSeF columns).
bool isKnownToKsef(const DocumentRow &row);

// Locks the header row of the stored document inside the caller's transaction; false when
// no such row is stored (deleted meanwhile). A row another workstation holds is waited for
// as long as the transaction's lock time-out, then the lock conflict is thrown (fb::Error).
bool lockStoredDocument(fb::Attachment &db, fb::Transaction &tx, const QString &table,
                        const QString &keyColumn, const QString &number);

// Sets WPLACONO_KP of the invoice to the smaller of its vouchers' sum and its POZOSTALO, in
// the caller's transaction; false when the invoice is not stored.
bool recomputeVoucherPayments(fb::Attachment &db, fb::Transaction &tx, const QString &invoice);

// The texts of the refusals, each naming the document.
QString ksefKnownReplaceText(const QString &number, const QString &status);
QString deletedMeanwhileText(const QString &number);
QString changedMeanwhileText(const QString &number);
// A document another one names was deleted before that one could be stored.
QString namedDocumentDeletedText(const QString &number);
