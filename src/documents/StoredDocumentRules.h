#pragma once

#include <QString>

#include <optional>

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

// The first stored correction that names the document (a sales correction an invoice, an
// advance invoice or a final invoice; an RR correction a purchase invoice), read in the
// caller's transaction; empty when none does or when corrections never name documents of the
// table. The tables are those whose deletion a correction refuses.
QString storedCorrectionOf(fb::Attachment &db, fb::Transaction &tx, const QString &table,
                           const QString &number);

// The paid state of a FAKTURY row as far as its vouchers go.
struct VoucherPaidState
{
    double paidByVouchers = 0; // WPLACONO_KP
    double left = 0;           // POZOSTALO
    bool paid = false;         // ZAPLACONA 0
};

// Whether the vouchers pay the amount left: the part they pay is at least what is left. A
// document with nothing left is covered.
bool vouchersCover(double paidByVouchers, double left);

// Whether the paid mark of the state is the vouchers' doing. FAKTURY keeps one mark, whoever
// set it, so a mark is taken as the vouchers' when they paid part of the document and that
// part covered the amount left; a mark on a document the vouchers did not cover was set by
// hand.
bool paidByVouchers(const VoucherPaidState &state);

// After a change of the invoice or of its vouchers, in the caller's transaction: the invoice's
// row is locked, WPLACONO_KP becomes the smaller of its vouchers' sum and its POZOSTALO, and a
// paid mark the vouchers had set (judged on `before`, or on the row as it stands when none is
// given) is taken back once they no longer cover the amount left; with markWhenCovered the
// document is marked paid when they do. `paidNow` (when given) receives whether the row is
// marked paid afterwards. False when the invoice is not stored.
bool recomputeVoucherPayments(fb::Attachment &db, fb::Transaction &tx, const QString &invoice,
                              bool markWhenCovered = false,
                              const std::optional<VoucherPaidState> &before = std::nullopt,
                              bool *paidNow = nullptr);

// The texts of the refusals, each naming the document.
QString ksefKnownReplaceText(const QString &number, const QString &status);
QString deletedMeanwhileText(const QString &number);
QString changedMeanwhileText(const QString &number);
// A document another one names was deleted before that one could be stored.
QString namedDocumentDeletedText(const QString &number);
// A document that a stored correction names is not saved again.
QString correctedResaveText(const QString &number, const QString &correction);
