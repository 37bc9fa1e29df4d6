#include "DocumentDeletion.h"

#include "CorrectionChainRules.h"
#include "FilterPreferences.h"
#include "Numeration.h"
#include "StoredDocumentRules.h"

#include <ConnectionLoss.h>
#include <FbError.h>
#include <ILogging.h>
#include <OneOffCopies.h>
#include <Statement.h>
#include <TFormDatabase.h>
#include <Transaction.h>

#include <QSet>

#include <algorithm>
#include <exception>
#include <memory>

namespace {

// A row held by another workstation is waited for this long; then nothing is deleted.
constexpr int kLockTimeoutSeconds = 3;

enum Refusal : unsigned {
    RefuseKsef = 1u << 0,
    RefuseCorrection = 1u << 1,    // 160: a sales correction names the invoice
    RefuseRrCorrection = 1u << 2,  // 160: an RR correction names the purchase invoice
    RefuseFollowingKsef = 1u << 3, // 161: a later KSeF advance continues it (NR_POD)
    RefuseFollowingAdv = 1u << 4,  // 161: a later advance names it (NR_POPRZEDNI)
    RefuseVoucher = 1u << 5,       // 162: a cash-in voucher pays it
    RefuseNote = 1u << 6,          // 163: a correcting note names it
};

enum class Rewind { None, Collected, Fixed, FirstAdvance };

// What deleting a document of one list means.
struct ListRules
{
    int list;
    const char *table;
    const char *key;
    const char *items; // null: no item table
    // The customer-side copy columns, in their clean-up order.
    QStringList customerCopies;
    bool vendorCopy;
    unsigned refusals;
    Rewind rewind;
    DocumentTypes fixedKind;
};

DocumentTypes kindOf(int type, int correctionKind = 0, int proForma = 0)
{
    DocumentTypes kind;
    kind.type = type;
    kind.correctionKind = correctionKind;
    kind.proForma = proForma;
    return kind;
}

const QList<ListRules> &allRules()
{
    const QString k2 = QStringLiteral("ID_KONTRAHENTA2");
    const QString o2 = QStringLiteral("ID_ODBIORCY2");
    const QString k = QStringLiteral("ID_KONTRAHENTA");
    static const QList<ListRules> rules{
        {alFaktury,
         "FAKTURY",
         "NR_FAKTURY",
         "WYST_POZYCJE",
         {k2, o2},
         true,
         RefuseKsef | RefuseCorrection | RefuseVoucher | RefuseNote,
         Rewind::Collected,
         {}},
        {alZlecenia,
         "ZLECENIA",
         "NR_FAKTURY",
         "POZYCJE_ZLECENIA",
         {k2, o2},
         true,
         0,
         Rewind::None,
         {}},
        {alZbiorcze,
         "ZBIORCZE",
         "NR_FAKTURY",
         "POZYCJE_ZBIORCZE",
         {k2, o2},
         true,
         0,
         Rewind::None,
         {}},
        {alFakturyProforma,
         "FAKTURY_PROFORMA",
         "NR_FAKTURY",
         "WYST_POZYCJE_PROFORMA",
         {k2, o2},
         true,
         0,
         Rewind::Fixed,
         kindOf(0, 0, 1)},
        {alZakupowe,
         "ZAKUPOWE",
         "NR_FAKTURY",
         "POZYCJE_ZAK",
         {k2},
         true,
         RefuseRrCorrection | RefuseNote,
         Rewind::Fixed,
         kindOf(11)},
        {alFakturyKoryg,
         "FAKTURY_KORYG",
         "NR_F_KORYG",
         "WYST_POZYCJE_KORYG",
         {k, k2},
         true,
         RefuseKsef,
         Rewind::Fixed,
         kindOf(254)},
        {alInvoiceAdvance,
         "INVOICE_ADVANCE",
         "NR_FAKTURY",
         "INVOICE_ADVANCE_ITEMS",
         {k2, o2},
         true,
         RefuseFollowingAdv | RefuseCorrection,
         Rewind::Fixed,
         kindOf(34)},
        {alFakturyZal,
         "FAKTURY_ZAL",
         "NR_FAKTURY",
         "WYST_POZYCJE_ZAL",
         {k2, o2},
         true,
         RefuseKsef | RefuseFollowingKsef | RefuseCorrection,
         Rewind::FirstAdvance,
         {}},
        {alFakturyExpo,
         "FAKTURY_EXPO",
         "NR_FAKTURY",
         "WYST_POZYCJE_EXPO",
         {k2, o2},
         true,
         0,
         Rewind::Fixed,
         kindOf(12)},
        {alCorrectingNotes,
         "FAKTURY_NOTY",
         "NR_NOTY",
         nullptr,
         {},
         false,
         0,
         Rewind::Fixed,
         kindOf(18)},
        {alKP, "KP", "ID", nullptr, {}, false, 0, Rewind::Fixed, kindOf(20)},
        {alFakturyZagr,
         "FAKTURY_ZAGR",
         "NR_FAKTURY",
         "WYST_POZYCJE_ZAGR",
         {k2},
         true,
         0,
         Rewind::Fixed,
         kindOf(31)},
        {alFakturyKorygRR,
         "FAKTURY_KORYG_RR",
         "NR_F_KORYG",
         "WYST_POZYCJE_KORYG_RR",
         {k, k2},
         true,
         0,
         Rewind::Fixed,
         kindOf(32, 3)},
    };
    return rules;
}

const ListRules *rulesOf(int list)
{
    for (const ListRules &rules : allRules()) {
        if (rules.list == list)
            return &rules;
    }
    return nullptr;
}

bool anyRow(fb::Attachment &db, fb::Transaction &tx, const QString &sql, const QVariantList &values)
{
    fb::Statement select(db, tx, sql);
    for (int i = 0; i < values.size(); ++i)
        select.bind(i, values.at(i));
    auto cursor = select.openCursor();
    const bool found = cursor->fetch();
    if (found)
        cursor->close();
    return found;
}

QString trimmed(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString().trimmed();
}

// The first refusal that holds for the document, 0 when none does. The KSeF columns are
// those of the row the deletion has locked, so no claim can slip in between.
int refusalOf(fb::Attachment &db, fb::Transaction &tx, const ListRules &rules,
              const QString &number)
{
    const auto holds = [&](unsigned refusal, const char *sql, bool notItself = false) {
        if (!(rules.refusals & refusal))
            return false;
        QVariantList values{number};
        if (notItself)
            values << number;
        return anyRow(db, tx, QString::fromLatin1(sql), values);
    };
    // The Part's order of the checks per list: later advance before correction.
    if (holds(RefuseFollowingKsef, "SELECT 1 FROM FAKTURY_ZAL WHERE NR_POD = ? AND NR_FAKTURY <> ?",
              true)
        || holds(RefuseFollowingAdv,
                 "SELECT 1 FROM INVOICE_ADVANCE WHERE NR_POPRZEDNI = ? AND NR_FAKTURY <> ?", true))
        return 161;
    if (holds(RefuseCorrection, "SELECT 1 FROM FAKTURY_KORYG WHERE NR_FAKTURY = ?")
        || holds(RefuseRrCorrection, "SELECT 1 FROM FAKTURY_KORYG_RR WHERE NR_FAKTURY = ?"))
        return 160;
    if (holds(RefuseVoucher, "SELECT 1 FROM KP WHERE FAKTURA = ?"))
        return 162;
    if (holds(RefuseNote, "SELECT 1 FROM FAKTURY_NOTY WHERE NR_FAKTURY = ?"))
        return 163;
    return 0;
}

bool containsKind(const QList<DocumentTypes> &kinds, const DocumentTypes &kind)
{
    for (const DocumentTypes &k : kinds) {
        if (k.equals(kind))
            return true;
    }
    return false;
}

// Holds the invoice a voucher pays before the voucher itself is locked: a save of the invoice
// and a voucher's save take the invoice first too, so none of them waits for another in a
// circle.
void lockPaidInvoice(fb::Attachment &db, fb::Transaction &tx, const QString &voucher)
{
    fb::Statement select(db, tx, QStringLiteral("SELECT FAKTURA FROM KP WHERE ID = ?"));
    select.bind(0, voucher);
    auto cursor = select.openCursor();
    QString invoice;
    if (cursor->fetch() && !cursor->isNull(0))
        invoice = cursor->value(0).toString().trimmed();
    cursor->close();
    if (!invoice.isEmpty())
        lockStoredDocument(db, tx, QStringLiteral("FAKTURY"), QStringLiteral("NR_FAKTURY"),
                           invoice);
}

// Holds the document a sales correction corrects before the correction itself, as a save of
// the correction does, and returns that document's table, number and paid state as they are
// before the deletion (none when the correction or its document is not stored).
struct CorrectedState
{
    QString table;
    QString number;
    VoucherPaidState before;
};
std::optional<CorrectedState> lockCorrectedDocument(fb::Attachment &db, fb::Transaction &tx,
                                                    const QString &correction)
{
    fb::Statement select(
        db, tx,
        QStringLiteral("SELECT NR_FAKTURY, RODZAJ_KOR FROM FAKTURY_KORYG WHERE NR_F_KORYG = ?"));
    select.bind(0, correction);
    auto cursor = select.openCursor();
    CorrectedState state;
    if (cursor->fetch() && !cursor->isNull(0)) {
        state.number = cursor->value(0).toString().trimmed();
        state.table = correctedDocumentTable(cursor->value(1).toString());
    }
    cursor->close();
    if (state.number.isEmpty())
        return std::nullopt;
    const std::optional<VoucherPaidState> before = readPaidState(db, tx, state.table, state.number);
    if (!before)
        return std::nullopt;
    state.before = *before;
    return state;
}

void logError(const QString &text)
{
    if (ILogging *log = getLogging())
        log->error(QStringLiteral("deleteStoredDocuments ") + text);
}

} // namespace

QString ksefDeletionRefusalText(const QString &number)
{
    return QStringLiteral("Brak możliwości usunięcia faktury ") + number
           + QStringLiteral(", ponieważ została wysłana do KSeF.");
}

bool deletionRefreshesIssueNumber(int list)
{
    return list == alFaktury || list == alFakturyZal;
}

namespace {

// One try of deleteStoredDocuments. `again` is set when it failed on a row another workstation
// committed while this one waited for it: a new try works over what is stored now.
DocumentDeletionResult deleteOnce(int list, const QStringList &keys, bool *again)
{
    DocumentDeletionResult result;
    const ListRules *rules = rulesOf(list);
    TFormDatabase *module = dataModule();
    if (!rules) {
        result.error = QStringLiteral("no documents list ") + QString::number(list);
        logError(result.error);
        return result;
    }
    if (!module || !module->isConnected()) {
        result.error = QStringLiteral("Brak połączenia z bazą danych.");
        logError(result.error);
        return result;
    }
    // A connection lost earlier is attached again first; one that cannot be has been told.
    if (!ConnectionLoss::ensureAttached()) {
        result.error = QStringLiteral("Brak połączenia z serwerem bazy danych.");
        result.connectionLost = true;
        logError(result.error);
        return result;
    }
    fb::Attachment &db = module->connection(0);
    const QString table = QLatin1String(rules->table);
    const QString key = QLatin1String(rules->key);
    QString current;
    try {
        fb::TransactionOptions options = fb::TransactionOptions::readCommitted(false);
        options.lockTimeout = kLockTimeoutSeconds;
        fb::Transaction tx(db, options);
        tx.start();

        QStringList vendorCopies;
        QStringList customerCopies;
        QSet<int> images;
        QList<DocumentTypes> kinds;
        QString columns = QStringLiteral("COMMENT_IMG, ID_SPRZEDAWCY2");
        for (const QString &column : rules->customerCopies)
            columns += QStringLiteral(", ") + column;
        if (rules->rewind == Rewind::Collected)
            columns += QStringLiteral(", RODZAJ");
        else if (rules->rewind == Rewind::FirstAdvance)
            columns += QStringLiteral(", KONCOWA");
        if (list == alKP)
            columns = QStringLiteral("FAKTURA");
        else if (!rules->vendorCopy)
            columns = key;
        const bool ksefColumns = (rules->refusals & RefuseKsef) != 0;
        if (ksefColumns)
            columns += QStringLiteral(", STATUS_KSEF, NUMER_KSEF");
        // Every row is locked before anything is decided about it: a KSeF claim, a save of the
        // document or of one naming it, and another deletion wait for this transaction or
        // make it fail as a whole, so what is decided here is what gets deleted.
        fb::Statement read(db, tx,
                           QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + table
                               + QStringLiteral(" WHERE ") + key
                               + QStringLiteral(" = ? WITH LOCK"));
        std::unique_ptr<fb::Statement> removeItems;
        if (rules->items)
            removeItems = std::make_unique<fb::Statement>(
                db, tx,
                QStringLiteral("DELETE FROM ") + QLatin1String(rules->items)
                    + QStringLiteral(" WHERE ") + key + QStringLiteral(" = ?"));
        fb::Statement removeHeader(db, tx,
                                   QStringLiteral("DELETE FROM ") + table
                                       + QStringLiteral(" WHERE ") + key + QStringLiteral(" = ?"));

        QSet<QString> seen;
        for (const QString &number : keys) {
            if (seen.contains(number))
                continue;
            seen.insert(number);
            current = number;
            if (list == alKP)
                lockPaidInvoice(db, tx, number);
            std::optional<CorrectedState> corrected;
            if (list == alFakturyKoryg)
                corrected = lockCorrectedDocument(db, tx, number);
            read.bind(0, number);
            auto cursor = read.openCursor();
            if (!cursor->fetch())
                continue; // deleted meanwhile, elsewhere
            QVariantList values;
            for (int i = 0; i < cursor->columnCount(); ++i)
                values << cursor->value(i);
            cursor->close();
            if (ksefColumns
                && isKnownToKsef(trimmed(values.at(values.size() - 2)), trimmed(values.last()))) {
                result.refused.push_back({number, 0, QString()});
                continue;
            }
            const int refusal = refusalOf(db, tx, *rules, number);
            if (refusal != 0) {
                result.refused.push_back({number, refusal, QString()});
                continue;
            }
            // The state a later correction of the invoice starts from would be lost.
            if (list == alFakturyKoryg || list == alFakturyKorygRR) {
                const QString later
                    = laterValueCorrection(db, tx, number, list == alFakturyKorygRR ? 3 : 1);
                if (!later.isEmpty()) {
                    result.refused.push_back(
                        {number, 0, laterCorrectionDeletionText(number, later)});
                    continue;
                }
            }
            QString paidInvoice;
            if (list == alKP) {
                paidInvoice = trimmed(values.at(0));
            } else if (rules->vendorCopy) {
                images.insert(values.at(0).toInt());
                const QString vendor = trimmed(values.at(1));
                if (!vendor.isEmpty() && !vendorCopies.contains(vendor))
                    vendorCopies << vendor;
                int column = 2;
                for (qsizetype i = 0; i < rules->customerCopies.size(); ++i) {
                    const QString customer = trimmed(values.at(column++));
                    if (!customer.isEmpty() && !customerCopies.contains(customer))
                        customerCopies << customer;
                }
                if (rules->rewind == Rewind::Collected) {
                    const DocumentTypes kind = kindOf(values.at(column).toInt());
                    if (!containsKind(kinds, kind))
                        kinds << kind;
                } else if (rules->rewind == Rewind::FirstAdvance && kinds.isEmpty()) {
                    DocumentTypes kind = kindOf(6);
                    kind.advanceKind = values.at(column).toInt() > 0 ? 2 : 0;
                    kinds << kind;
                }
            }
            if (removeItems) {
                removeItems->bind(0, number);
                removeItems->execute();
            }
            removeHeader.bind(0, number);
            removeHeader.execute();
            // The invoice is paid by the vouchers that remain, never more than it has left, and
            // a paid mark the vouchers set goes when those that remain do not cover it.
            if (list == alKP && !paidInvoice.isEmpty())
                recomputeVoucherPayments(db, tx, paidInvoice);
            // The corrected document owes what it owed without this correction: a paid mark
            // the correction settled goes when what remains does not settle it.
            if (corrected)
                recomputePaidState(db, tx, corrected->table, corrected->number, corrected->before);
            result.deleted << number;
        }
        current.clear();

        std::sort(vendorCopies.begin(), vendorCopies.end());
        removeOneOffVendors(db, tx, vendorCopies);
        removeOneOffPurchasers(db, tx, customerCopies);
        images.remove(0);
        removeUnusedCommentImages(db, tx, images);

        if (rules->rewind == Rewind::Fixed)
            kinds = {rules->fixedKind};
        // Notes rewind only after a deletion; the other fixed kinds whether or not.
        if (list == alCorrectingNotes && result.deleted.isEmpty())
            kinds.clear();
        if (!kinds.isEmpty())
            Numeration::rewindCounters(db, tx, kinds);
        tx.commit();
        result.rewoundKinds = kinds;
        result.committed = true;
        return result;
    } catch (const fb::Error &e) {
        result.locked = e.isLockConflict();
        result.error = e.message();
        // A connection lost under the deletion is told as the loss, at once.
        result.connectionLost = ConnectionLoss::note(e);
        // A row still held when the wait ran out fails the deletion.
        *again = result.locked && !e.isLockTimeout();
    } catch (const std::exception &e) {
        result.error = QString::fromUtf8(e.what());
    }
    // A failure after every row was read (at the numbering counters) concerns the documents
    // being deleted.
    const QString named = current.isEmpty() ? result.deleted.join(QStringLiteral(", ")) : current;
    const bool several = current.isEmpty() && result.deleted.size() > 1;
    logError(QStringLiteral("list ") + QString::number(list)
             + (named.isEmpty() ? QString() : QStringLiteral(" document ") + named)
             + QStringLiteral(": ") + result.error);
    result.deleted.clear();
    result.refused.clear();
    result.rewoundKinds.clear();
    if (result.locked)
        result.error = several ? QStringLiteral("Dokumenty ") + named
                                     + QStringLiteral(" są w tej chwili zmieniane na innym "
                                                      "stanowisku.")
                               : QStringLiteral("Dokument ") + named
                                     + QStringLiteral(" jest w tej chwili zmieniany na innym "
                                                      "stanowisku.");
    return result;
}

} // namespace

DocumentDeletionResult deleteStoredDocuments(int list, const QStringList &keys)
{
    // A save numbering by a scheme whose counter the deletion steps back holds that scheme's
    // row for a moment; once it committed, the deletion starts again.
    constexpr int kAttempts = 3;
    DocumentDeletionResult result;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        bool again = false;
        result = deleteOnce(list, keys, &again);
        if (!again)
            break;
    }
    return result;
}
