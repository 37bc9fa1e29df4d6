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

// The paid state of a sales document as far as its vouchers and corrections go.
struct VoucherPaidState
{
    double paidByVouchers = 0; // WPLACONO_KP (0 outside FAKTURY)
    double left = 0;           // POZOSTALO: the document's own amount left
    bool paid = false;         // ZAPLACONA 0
    // The gross change of its stored corrections; unset: as they stand now.
    std::optional<double> corrections;
};

// Whether the vouchers pay the amount left: the part they pay is at least what is left. A
// document with nothing left is covered.
bool vouchersCover(double paidByVouchers, double left);

// Whether the paid mark of the state is the program's doing. A document keeps one mark,
// whoever set it, so a mark is taken as the program's when vouchers or corrections settle the
// document: the vouchers' part covers the amount left after the corrections, and there are
// vouchers or corrections to do so. A mark on a document they did not settle was set by hand.
bool paidByVouchers(const VoucherPaidState &state);

// The header table of the document a sales correction (FAKTURY_KORYG) of this RODZAJ_KOR
// corrects: FAKTURY, INVOICE_ADVANCE or FAKTURY_ZAL.
QString correctedDocumentTable(const QString &correctionKind);

// The paid state of a stored sales document of the table, its row locked in the caller's
// transaction, with its corrections as stored now; none when the document is not stored.
std::optional<VoucherPaidState> readPaidState(fb::Attachment &db, fb::Transaction &tx,
                                              const QString &table, const QString &number);

// After a change of a sales document, of its vouchers or of its corrections, in the caller's
// transaction: the document's row is locked; in FAKTURY, WPLACONO_KP becomes the smaller of
// its vouchers' sum and its amount left after corrections (not below 0). The paid mark then
// follows what is stored, whatever the order of the changes: the document is marked paid when
// vouchers or corrections settle it, and a mark they had set (judged on `before`, or on the
// row as it stands when none is given) is taken back once they no longer do; a mark set by
// hand on a document they do not settle stays. `paidNow` (when given) receives whether the row
// is marked paid afterwards. False when the document is not stored.
bool recomputePaidState(fb::Attachment &db, fb::Transaction &tx, const QString &table,
                        const QString &number,
                        const std::optional<VoucherPaidState> &before = std::nullopt,
                        bool *paidNow = nullptr);

// After the paid mark of a stored sales document was set or taken back by hand (or written
// by a save of the document), in the caller's transaction: a set mark covers what it covered
// before and all that is still to pay now; a mark taken back covers nothing. Nothing for a
// table that keeps no such amount.
void recordHandPaidMark(fb::Attachment &db, fb::Transaction &tx, const QString &table,
                        const QString &number);

// recomputePaidState of an invoice of FAKTURY.
bool recomputeVoucherPayments(fb::Attachment &db, fb::Transaction &tx, const QString &invoice,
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
