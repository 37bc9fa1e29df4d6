#pragma once

#include <QDate>
#include <QString>

namespace fb {
class Attachment;
class Transaction;
} // namespace fb

class ADocumentItems;

// The value corrections of a sales document build on one another: the state before a
// correction is the state after the newest earlier value correction of the same document and
// kind (its stored lines), the document's own lines only for the first. The order is the one
// the views use (CorrectionChain). Corrections of an invoice of FAKTURY (correction kind 1,
// RODZAJ_KOR 'F'), of an advance or final invoice of FAKTURY_ZAL (2, 'ZAL_KSEF') and of one of
// INVOICE_ADVANCE (4, 'ZAL') chain in FAKTURY_KORYG; those of an RR invoice of the purchases
// (3, lines of POZYCJE_ZAK) chain in FAKTURY_KORYG_RR, whose lines are WYST_POZYCJE_KORYG_RR.

// Whether corrections of the correction kind build on one another.
bool correctionKindChains(int correctionKind);

// The newest value correction of the kind stored for the document, empty when there is none;
// read through the data module.
QString latestValueCorrection(const QString &invoiceNumber, int correctionKind = 1);

// The correction whose state after is the state before the stored correction of the kind,
// empty for the first of its invoice (or for a correction that is not stored).
QString previousValueCorrection(const QString &correctionNumber, int correctionKind = 1);

// Replaces the lines of items by the stored lines of the correction of the kind, its state
// after. False when they cannot be read.
bool loadCorrectionState(ADocumentItems *items, const QString &correctionNumber,
                         int correctionKind = 1);

// Where a correction about to be saved stands in its invoice's chain, read in the caller's
// transaction. previous: the newest other value correction earlier than it (empty for the
// first); later: the first other value correction after it, which builds on a state this
// one would change (empty when none).
struct CorrectionChainPosition
{
    QString previous;
    QString later;
};
CorrectionChainPosition correctionChainPosition(fb::Attachment &db, fb::Transaction &tx,
                                                int correctionKind, const QString &invoiceNumber,
                                                const QString &correctionNumber,
                                                const QDate &issueDate);

// Whether the lines of items are a state as stored, read in the caller's transaction: the
// lines of the correction previous, or, when previous is empty, of the corrected document in
// the item table of the correction kind that corrects its kind (1 WYST_POZYCJE, 2
// WYST_POZYCJE_ZAL, 3 POZYCJE_ZAK, 4 INVOICE_ADVANCE_ITEMS). Line by line, in order: the name,
// quantity, unit, net unit price and VAT rate, and the line's net, VAT and gross. A state whose
// totals agree but whose lines do not is another state: a correction prepared from it moves other
// goods and restates other lines.
bool matchesStoredState(fb::Attachment &db, fb::Transaction &tx, int correctionKind,
                        const QString &invoiceNumber, const QString &previous,
                        ADocumentItems *items);

// The first value correction of the same document that builds on the stored correction of
// the kind, in the caller's transaction; empty when none (or when it is no value correction
// of a kind that chains).
QString laterValueCorrection(fb::Attachment &db, fb::Transaction &tx,
                             const QString &correctionNumber, int correctionKind = 1);

// The refusal texts, each naming the documents.
QString laterCorrectionDeletionText(const QString &number, const QString &later);
QString laterCorrectionSaveText(const QString &number, const QString &later);
QString stateBeforeChangedText(const QString &number, const QString &previous);
