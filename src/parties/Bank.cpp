/*
 * Keeps bank accounts as rows of KONTO_BANKOWE and formats them for display and print. load()
 * fills the object and remembers both the ident and the values it found; save() then uses the
 * remembered ident to choose between adding a row and changing one. A change is written only if
 * the locked row still holds the loaded values, and a new ident is carried in the same transaction
 * to the issuer and customer columns that name the account. Database work runs inside
 * PartyDatabase transactions, and the open account table is refreshed only after that work has
 * succeeded.
 */
#include "Bank.h"

#include "PartyDatabase.h"

#include <DataAccess.h>
#include <ILogging.h>
#include <MessageBox.h>
#include <MessageCatalogue.h>
#include <QuestionCatalogue.h>
#include <TavComboBox.h>

#include <Attachment.h>
#include <Transaction.h>

#include <QHash>

namespace {

const QString kBullet = QStringLiteral(" \u2022 ");

// Accounts named by issuers (every row, history rows included) and customers.
void renameAccountReferences(fb::Attachment &db, fb::Transaction &tx, const QString &newIdent,
                             const QString &oldIdent)
{
    // Table and column names cannot be bound as SQL parameters, so they come from this fixed list
    // while the idents are bound. The first pair gives "UPDATE SPRZEDAWCY SET ID_BANK_POD = ?
    // WHERE ID_BANK_POD = ?". The usage checks before a delete cover the same four columns, so a
    // new reference column belongs in both places.
    static const char *const columns[][2] = {{"SPRZEDAWCY", "ID_BANK_POD"},
                                             {"SPRZEDAWCY", "ID_BANK_SEC"},
                                             {"SPRZEDAWCY", "ID_BANK_ZAG"},
                                             {"KONTRAHENCI", "DOMYSLNE_KONTO"}};
    for (const auto &entry : columns) {
        const QString table = QString::fromLatin1(entry[0]);
        const QString column = QString::fromLatin1(entry[1]);
        PartyDatabase::execute(db, tx,
                               QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + column
                                   + QStringLiteral(" = ? WHERE ") + column
                                   + QStringLiteral(" = ?"),
                               {newIdent, oldIdent});
    }
}

bool accountExists(fb::Attachment &db, fb::Transaction &tx, const QString &ident)
{
    return PartyDatabase::exists(
        db, tx, QStringLiteral("SELECT 1 FROM KONTO_BANKOWE WHERE ID_BANKU = ?"), {ident});
}

void refreshAccounts()
{
    // An exception leaving here would make insert(), update() or remove() fail after their
    // database work had already succeeded.
    try {
        DataAccessI::reopenTable(TableIndexes::Bank);
    } catch (...) {
        // The table is shown again the next time it is opened.
    }
}

} // namespace

// A non-empty storedIdent makes save() change that row instead of adding one. m_loaded is not
// filled here, so update() then skips the comparison with loaded values.
Bank::Bank(const QString &ident, const QString &name, const QString &number, const QString &swift,
           const QString &address, const QString &storedIdent)
    : m_ident(ident)
    , m_name(name)
    , m_number(number)
    , m_swift(swift)
    , m_address(address)
    , m_storedIdent(storedIdent)
{}

void Bank::assign(const Bank &other)
{
    *this = other;
}

void Bank::clear()
{
    *this = Bank();
}

// Compares only the five texts. The stored ident and the loaded row are ignored, so a loaded
// account equals a newly typed one with the same contents.
bool Bank::equals(const Bank &other) const
{
    return m_ident == other.m_ident && m_name == other.m_name && m_number == other.m_number
           && m_swift == other.m_swift && m_address == other.m_address;
}

QString Bank::getNameAndNumber() const
{
    if (m_name.isEmpty() && m_number.isEmpty())
        return QString();
    // Trimming removes the joining space when the name or the number is missing.
    return QString(m_name + QLatin1Char(' ') + m_number).trimmed();
}

QString Bank::getPrintText(bool withSwift) const
{
    QString first = m_name;
    // The separator depends on the length of the name: "Bank A" has 6 characters, so the number
    // follows the bullet on the same line, while a name of 17 or more puts the number on a line of
    // its own.
    if (!m_name.isEmpty() && !m_number.isEmpty())
        first += m_name.size() < 17 ? kBullet : QStringLiteral("\r\n");
    first += m_number;
    QString second;
    // The second line brings its own line break. SWIFT and address share it with a bullet between
    // them; without SWIFT, or when it is not wanted, the address stands there alone.
    if (withSwift && !m_swift.isEmpty()) {
        second = QStringLiteral("\r\n") + m_swift;
        if (!m_address.isEmpty())
            second += kBullet + m_address;
    } else if (!m_address.isEmpty()) {
        second = QStringLiteral("\r\n") + m_address;
    }
    return first + second;
}

bool Bank::locate(const QString &ident, bool showMessage)
{
    // An empty ident counts as not found without searching the table. Unlike load(), this leaves
    // the members of the object unchanged.
    const bool found = !ident.isEmpty()
                       && DataAccessI::locateInTable(TableIndexes::Bank, QStringLiteral("ID_BANKU"),
                                                     ident, LocateExact);
    if (!found && showMessage)
        showNumberedMessage(61);
    return found;
}

bool Bank::load(const QString &ident, bool showMessage)
{
    std::optional<RecordRow> row;
    if (!ident.isEmpty())
        row = PartyDatabase::readRow(
            QStringLiteral("Bank::load"),
            QStringLiteral("SELECT ID_BANKU, NAZWA, NUMER, SWIFT, ADRES FROM KONTO_BANKOWE "
                           "WHERE ID_BANKU = ?"),
            {ident});
    // An empty ident and a missing row end the same way. Clearing also drops the stored ident, so
    // a later save() cannot change the account that was held before.
    if (!row) {
        if (showMessage)
            showNumberedMessage(61);
        clear();
        return false;
    }
    m_ident = row->text(QStringLiteral("ID_BANKU"));
    // Remembering the ident as stored is what makes save() choose update(), and it still finds the
    // row after the user has typed a new ident.
    m_storedIdent = m_ident;
    m_name = row->text(QStringLiteral("NAZWA"));
    m_number = row->text(QStringLiteral("NUMER"));
    m_swift = row->text(QStringLiteral("SWIFT"));
    m_address = row->text(QStringLiteral("ADRES"));
    // Kept as a snapshot, so that update() can tell whether the row has changed since it was read.
    m_loaded = row;
    return true;
}

namespace {

// The columns set here are the ones checked by save(), written by insert() and update(), and
// compared with the loaded row. A new column must also go into load() and into both SELECT lists,
// or the snapshot will lack it.
RecordRow accountRow(const Bank &bank)
{
    RecordRow row;
    row.setText(QStringLiteral("ID_BANKU"), bank.getIdent());
    row.setText(QStringLiteral("NAZWA"), bank.getName());
    row.setText(QStringLiteral("NUMER"), bank.getNumber());
    row.setText(QStringLiteral("SWIFT"), bank.getSwift());
    row.setText(QStringLiteral("ADRES"), bank.getAddress());
    return row;
}

} // namespace

bool Bank::save()
{
    if (m_ident.trimmed().isEmpty()) {
        showNumberedMessage(41);
        return false;
    }
    // A text the database cannot hold is refused naming its field, before anything is written.
    static const QHash<QString, QString> labels = {
        {QStringLiteral("ID_BANKU"), QStringLiteral("Identyfikator")},
        {QStringLiteral("NAZWA"), QStringLiteral("Nazwa banku")},
        {QStringLiteral("NUMER"), QStringLiteral("Numer rachunku bankowego")},
        {QStringLiteral("SWIFT"), QStringLiteral("SWIFT")},
        {QStringLiteral("ADRES"), QStringLiteral("Opis rachunku")},
    };
    // The labels turn column names into the field names the user knows. The refusal is shown with
    // a full stop and a closing sentence added.
    const QString refusal
        = PartyDatabase::unstorableText(QStringLiteral("KONTO_BANKOWE"), accountRow(*this), labels);
    if (!refusal.isEmpty()) {
        if (ILogging *log = getLogging())
            log->error(QStringLiteral("Bank::save ") + refusal);
        showMessageBox(mtWarning,
                       refusal + QStringLiteral(". Konto bankowe nie zostało zapisane."));
        return false;
    }
    // The choice rests on the stored ident, not the typed one: stored "A1" with typed "A2" is a
    // rename through update(), while an empty stored ident means a new account.
    return m_storedIdent.isEmpty() ? insert() : update();
}

bool Bank::insert()
{
    bool taken = false;
    const bool ok = PartyDatabase::inTransaction(
        QStringLiteral("Bank::insert"), [&](fb::Attachment &db, fb::Transaction &tx) {
            // Checked in the same transaction as the insert. Returning early ends the transaction
            // without an error, so the flag has to carry the reason out.
            if (accountExists(db, tx, m_ident.trimmed())) {
                taken = true;
                return;
            }
            PartyDatabase::insertRow(db, tx, QStringLiteral("KONTO_BANKOWE"), accountRow(*this));
        });
    // Tested before ok, because the early return above is not a failure of the transaction and
    // must not pass for a saved account.
    if (taken) {
        showNumberedMessage(64);
        return false;
    }
    if (!ok) {
        showSaveFailure(PartyDatabase::lastFailure());
        return false;
    }
    refreshAccounts();
    return true;
}

bool Bank::update()
{
    PartyDatabase::EditOutcome outcome;
    std::optional<RecordRow> written;
    // Trimmed so that blanks around the ident do not count as a rename: " A1 " over the stored
    // "A1" stays the same account.
    const QString newIdent = m_ident.trimmed();
    // The snapshot counts only if it belongs to the row about to be written; otherwise the
    // comparison is skipped.
    const bool loadedHere = m_loaded && m_loaded->text(QStringLiteral("ID_BANKU")) == m_storedIdent;
    outcome.ok = PartyDatabase::inTransaction(
        QStringLiteral("Bank::update"), [&](fb::Attachment &db, fb::Transaction &tx) {
            // Looked up only on a rename, since an unchanged ident would find the account's own
            // row and be refused as taken.
            if (newIdent != m_storedIdent && accountExists(db, tx, newIdent)) {
                outcome.taken = true;
                return;
            }
            // Locked, the row cannot change between the comparison and the write.
            const auto stored = PartyDatabase::selectRowForUpdate(
                db, tx, QStringLiteral("KONTO_BANKOWE"), QStringLiteral("ID_BANKU"), m_storedIdent);
            if (!stored) {
                outcome.missing = true;
                return;
            }
            const RecordRow row = accountRow(*this);
            if (loadedHere
                && !PartyDatabase::holdsLoadedValues(*stored, *m_loaded, row.columns())) {
                outcome.changed = true;
                return;
            }
            // The row already carries the new ident, so it must be found by the old one. Renaming
            // "A1" to "A2" writes ID_BANKU "A2" where it is "A1", then moves the references, then
            // reads "A2" back.
            PartyDatabase::updateRow(db, tx, QStringLiteral("KONTO_BANKOWE"), row,
                                     QStringLiteral("ID_BANKU"), m_storedIdent);
            if (newIdent != m_storedIdent)
                renameAccountReferences(db, tx, newIdent, m_storedIdent);
            // Read back so that the next comparison uses the values the database holds, not the
            // texts as typed.
            written = PartyDatabase::selectRow(
                db, tx,
                QStringLiteral("SELECT ID_BANKU, NAZWA, NUMER, SWIFT, ADRES FROM KONTO_BANKOWE "
                               "WHERE ID_BANKU = ?"),
                {newIdent});
        });
    // Numbers 64 and 61 are the messages this class also shows for a taken ident and for a missing
    // account.
    if (!PartyDatabase::reportEdit(
            QStringLiteral("Bank::update"), outcome, 64, 61,
            PartyDatabase::changedMeanwhileText(QStringLiteral("Konto bankowe"), m_storedIdent,
                                                PartyDatabase::Gender::Neuter),
            PartyDatabase::deletedMeanwhileText(QStringLiteral("Konto bankowe"), m_storedIdent,
                                                PartyDatabase::Gender::Neuter)))
        return false;
    // Changed together and only after success: after a failed update the object still points to
    // the old row and a retry compares with the old snapshot.
    m_loaded = written;
    m_storedIdent = newIdent;
    refreshAccounts();
    return true;
}

// Moves only the references; the account row and m_storedIdent stay as they are. update() does the
// same step within its own transaction. True is also returned when there is nothing to rename.
bool Bank::renameReferences()
{
    if (m_ident == m_storedIdent)
        return true;
    return PartyDatabase::inTransaction(
        QStringLiteral("Bank::renameReferences"), [&](fb::Attachment &db, fb::Transaction &tx) {
            renameAccountReferences(db, tx, m_ident.trimmed(), m_storedIdent);
        });
}

bool Bank::isUsedByHiddenVendor(const QString &accountIdent)
{
    // The ident is bound three times, once for each account column of the issuer.
    return PartyDatabase::readExists(
        QStringLiteral("Bank::isUsedByHiddenVendor"),
        QStringLiteral("SELECT 1 FROM SPRZEDAWCY WHERE WIDOCZNY = 0 AND (ID_BANK_POD = ? OR "
                       "ID_BANK_SEC = ? OR ID_BANK_ZAG = ?)"),
        {accountIdent, accountIdent, accountIdent});
}

bool Bank::isUsedElsewhere(const QString &accountIdent, const QString &vendorIdent)
{
    // Rows of vendorIdent itself are left out, so an account named only by that issuer is not used
    // elsewhere. Its hidden rows are still found by isUsedByHiddenVendor(), which does not filter
    // by issuer.
    if (PartyDatabase::readExists(
            QStringLiteral("Bank::isUsedElsewhere"),
            QStringLiteral("SELECT 1 FROM SPRZEDAWCY WHERE IDENT <> ? AND (ID_BANK_POD = ? OR "
                           "ID_BANK_SEC = ? OR ID_BANK_ZAG = ?)"),
            {vendorIdent, accountIdent, accountIdent, accountIdent}))
        return true;
    // Customers have no such exception: a single one with this default account is enough.
    return PartyDatabase::readExists(QStringLiteral("Bank::isUsedElsewhere"),
                                     QStringLiteral("SELECT 1 FROM KONTRAHENCI WHERE "
                                                    "DOMYSLNE_KONTO = ?"),
                                     {accountIdent});
}

bool Bank::remove(const QString &accountIdent, const QString &vendorIdent)
{
    // The question comes first, so a refusal by the user costs no query. Both usage checks must
    // pass before the delete; references held by vendorIdent do not block it and are not changed
    // here.
    if (!askQuestion(6))
        return false;
    if (isUsedByHiddenVendor(accountIdent)) {
        showNumberedMessage(62);
        return false;
    }
    if (isUsedElsewhere(accountIdent, vendorIdent)) {
        showNumberedMessage(63);
        return false;
    }
    quint64 deleted = 0;
    const bool ok = PartyDatabase::inTransaction(
        QStringLiteral("Bank::remove"), [&](fb::Attachment &db, fb::Transaction &tx) {
            deleted = PartyDatabase::execute(
                db, tx, QStringLiteral("DELETE FROM KONTO_BANKOWE WHERE ID_BANKU = ?"),
                {accountIdent});
        });
    // A delete that matched no row also returns false, and the object keeps its contents.
    if (!ok || deleted == 0)
        return false;
    refreshAccounts();
    // Empties this object whichever accountIdent was passed, so a later save() would start a new
    // account.
    clear();
    return true;
}

void Bank::fillIdentCombo(TavComboBox *combo, const QString &current)
{
    if (!combo)
        return;
    combo->clear();
    // The blank entry comes first so that no account can be chosen.
    combo->addItem(QString());
    combo->FillFromDatabase(QStringLiteral("KONTO_BANKOWE"), QStringLiteral("ID_BANKU"), current);
}
