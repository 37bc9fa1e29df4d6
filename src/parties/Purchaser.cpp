/*
 * Holds one customer of the table KONTRAHENCI and moves it between memory and the database. load
 * fills the members through readRow and keeps the raw row in m_loaded; save checks the texts and
 * then goes to insert when m_storedIdent is empty, otherwise to update. update locks the stored
 * row, compares it with m_loaded to detect another workstation's change, and writes the row and
 * the references to it in one transaction. remove hides a customer that is in use and deletes one
 * that is not. Message boxes and list refreshes come after the transactions, so no row stays
 * locked while the user reads.
 */
#include "Purchaser.h"

#include "Group.h"
#include "PartyDatabase.h"
#include "PartyReferences.h"
#include "Vendor.h"

#include <DataAccess.h>
#include <DbConnection.h>
#include <ILogging.h>
#include <MessageCatalogue.h>
#include <QuestionCatalogue.h>
#include <TextUtilities.h>
#include <Weakmethods.h>

#include <Attachment.h>
#include <Transaction.h>

#include <stdexcept>

namespace {

const QString kTable = QStringLiteral("KONTRAHENCI");

// Without a log the message is dropped, so the error paths below need no check of their own.
void logError(const QString &operation, const QString &message)
{
    if (ILogging *log = getLogging())
        log->error(operation + QLatin1Char(' ') + message);
}

// Called once the write is over. A failure here is only logged, because the record itself is
// already stored and the caller must not report it as unsaved.
void refreshCustomerList(const QString &ident)
{
    try {
        // The query is reopened first, since a row just inserted or renamed is not in the old
        // result and could not be located there.
        DataAccessI::reopenQuery(TableIndexes::Kontrahenci);
        Purchaser::locateInList(ident, false);
    } catch (const std::exception &e) {
        logError(QStringLiteral("Purchaser::post"), QString::fromUtf8(e.what()));
    }
}

// Works in the caller's transaction, so the answer and the write that depends on it belong
// together. Hidden, removed and history rows count too: their idents are taken as well.
bool customerExists(fb::Attachment &db, fb::Transaction &tx, const QString &ident)
{
    return PartyDatabase::exists(
        db, tx, QStringLiteral("SELECT 1 FROM KONTRAHENCI WHERE IDENT = ?"), {ident});
}

} // namespace

QString makeArchivedIdent(const QString &ident)
{
    // At most 80 characters of the ident plus a 19-character time stamp, 99 in all.
    // uniqueArchivedIdent relies on the same 80 to find where the stamp starts, so both must
    // change together.
    return ident.left(80) + currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

Purchaser::Purchaser() = default;

// storedIdent decides what save() does: empty inserts a new record, anything else updates the row
// with that ident. m_loaded stays empty, so such an update is written without the check for a
// change made meanwhile. Many neighbouring parameters are strings, and the compiler will not
// notice two of them swapped.
Purchaser::Purchaser(const QString &ident, const QString &nip, const Address &address,
                     const IdentityCard &identityCard, const QString &firstName,
                     const QString &surname, const QString &company, const QString &phone,
                     const QString &fax, const QString &email, const QString &regon,
                     const QString &bankName, const QString &bankNumber, double discount,
                     const QString &remarks, const QString &registrationNumber,
                     const QString &bankSwift, const QString &bankAddress, const QString &www,
                     const QString &internalId, const QString &paymentForm,
                     const QString &paymentTerm, const QString &documentKind,
                     const QString &currency, const QString &pesel, const QString &sendingEmail,
                     const QString &note, const QString &defaultAccount, const QString &receiver,
                     bool splitPayment, int companyType, bool jst, bool gv,
                     const QString &storedIdent, bool visible, bool showComments)
    : m_bank(QString(), bankName, bankNumber, bankSwift, bankAddress, QString())
    , m_address(address)
    , m_identityCard(identityCard)
    , m_ident(ident)
    , m_storedIdent(storedIdent)
    , m_nip(nip)
    , m_firstName(firstName)
    , m_surname(surname)
    , m_company(company)
    , m_phone(phone)
    , m_fax(fax)
    , m_email(email)
    , m_regon(regon)
    , m_www(www)
    , m_pesel(pesel)
    , m_note(note)
    , m_remarks(remarks)
    , m_internalId(internalId)
    , m_registrationNumber(registrationNumber)
    , m_paymentForm(paymentForm)
    , m_paymentTerm(paymentTerm)
    , m_documentKind(documentKind)
    , m_currency(currency)
    , m_sendingEmail(sendingEmail)
    , m_defaultAccount(defaultAccount)
    , m_receiver(receiver)
    , m_discount(discount)
    , m_visible(visible)
    , m_splitPayment(splitPayment)
    , m_companyType(companyType)
    , m_showComments(showComments)
    , m_jst(jst)
    , m_gv(gv)
{}

Purchaser::~Purchaser() = default;

// Brings the object back to a new, unsaved customer: with m_storedIdent empty, the next save()
// inserts.
void Purchaser::clear()
{
    m_bank.clear();
    m_address.clear();
    m_identityCard.clear();
    // Each text member must be listed here; one left out would carry the previous customer's value
    // into the next record.
    for (QString *text :
         {&m_ident,        &m_storedIdent,    &m_nip,          &m_firstName,
          &m_surname,      &m_company,        &m_phone,        &m_fax,
          &m_email,        &m_regon,          &m_www,          &m_pesel,
          &m_note,         &m_remarks,        &m_internalId,   &m_registrationNumber,
          &m_paymentForm,  &m_paymentTerm,    &m_documentKind, &m_currency,
          &m_sendingEmail, &m_defaultAccount, &m_receiver})
        text->clear();
    m_discount = 0.0;
    // A new customer is a live row; only history rows are stored with WIDOCZNY = 0.
    m_visible = true;
    m_splitPayment = false;
    m_companyType = 0;
    m_showComments = false;
    m_jst = false;
    m_gv = false;
    // Otherwise a later update could be compared with the row of a customer no longer held here.
    m_loaded.reset();
}

// ---- rows ---------------------------------------------------------------------------------

void Purchaser::readRow(const RecordRow &row)
{
    // The columns read here are those writeRow sets; a field added to one of the two must be added
    // to the other, or it is lost on the way.
    m_address.read(row, false);
    m_identityCard.read(row);
    m_ident = row.text(QStringLiteral("ident"));
    // Remembers the ident the row has in the table. m_ident may be edited afterwards, and update()
    // still finds the row by this one.
    m_storedIdent = m_ident;
    m_nip = row.text(QStringLiteral("nip"));
    m_firstName = row.text(QStringLiteral("NAME"));
    m_surname = row.text(QStringLiteral("nazwisko"));
    // The member may therefore differ from the stored text. The check in update() is not misled,
    // because it compares m_loaded, the row as read.
    m_company = trimControlCharacters(row.text(QStringLiteral("firma")));
    m_phone = row.text(QStringLiteral("telefon"));
    m_fax = row.text(QStringLiteral("faks"));
    m_email = row.text(QStringLiteral("email"));
    m_regon = row.text(QStringLiteral("regon"));
    m_www = row.text(QStringLiteral("www"));
    m_pesel = row.text(QStringLiteral("pesel"));
    m_note = row.text(QStringLiteral("notatka"));
    m_remarks = row.text(QStringLiteral("uwagi"));
    m_internalId = row.text(QStringLiteral("ID_WEW"));
    m_registrationNumber = row.text(QStringLiteral("nr_rej"));
    m_paymentForm = row.text(QStringLiteral("forma"));
    m_paymentTerm = row.text(QStringLiteral("termin"));
    m_documentKind = row.text(QStringLiteral("rodzaj"));
    m_currency = row.text(QStringLiteral("waluta"));
    m_sendingEmail = row.text(QStringLiteral("email2"));
    m_defaultAccount = row.text(QStringLiteral("domyslne_konto"));
    m_receiver = row.text(QStringLiteral("odbiorca"));
    m_bank = Bank(QString(), row.text(QStringLiteral("bank")), row.text(QStringLiteral("nr_rku3")),
                  row.text(QStringLiteral("swift")), row.text(QStringLiteral("adres_banku")),
                  QString());
    m_discount = row.number(QStringLiteral("rabat"));
    // A discount of 100 or more counts as none: 100 becomes 0, 99.5 stays. The next save stores
    // the 0.
    if (m_discount >= 100.0)
        m_discount = 0.0;
    m_jst = row.flag(QStringLiteral("JST"));
    m_gv = row.flag(QStringLiteral("GV"));
    // A row written without the column (an import, an old version) is a live row.
    m_visible
        = row.value(QStringLiteral("widoczny")).isNull() || row.flag(QStringLiteral("widoczny"));
    m_splitPayment = row.flag(QStringLiteral("SPLIT_PAYMENT"));
    m_showComments = row.flag(QStringLiteral("SHOW_COMMENTS"));
    m_companyType = row.integer(QStringLiteral("TYPE_OF_COMPANY"));
}

// Sets every column this class keeps except the removal mark USUNIETY, which insert() and
// archiveAndInsert add themselves and a plain update leaves as stored. A history save inserts the
// live row from these columns, so a column not set here does not reach the new row.
void Purchaser::writeRow(RecordRow &row) const
{
    m_address.write(row, false);
    m_identityCard.write(row);
    row.setText(QStringLiteral("ident"), m_ident);
    row.setText(QStringLiteral("nip"), m_nip);
    row.setText(QStringLiteral("NAME"), m_firstName);
    row.setText(QStringLiteral("nazwisko"), m_surname);
    row.setText(QStringLiteral("firma"), m_company);
    row.setText(QStringLiteral("telefon"), m_phone);
    row.setText(QStringLiteral("faks"), m_fax);
    row.setText(QStringLiteral("email"), m_email);
    row.setText(QStringLiteral("regon"), m_regon);
    row.setText(QStringLiteral("bank"), m_bank.getName());
    row.setText(QStringLiteral("nr_rku3"), m_bank.getNumber());
    // Stored as a double, the type by which post() chooses setDouble.
    row.set(QStringLiteral("rabat"), m_discount);
    row.setText(QStringLiteral("uwagi"), m_remarks);
    row.setText(QStringLiteral("nr_rej"), m_registrationNumber);
    row.setText(QStringLiteral("swift"), m_bank.getSwift());
    row.setText(QStringLiteral("adres_banku"), m_bank.getAddress());
    row.setText(QStringLiteral("www"), m_www);
    row.setText(QStringLiteral("ID_WEW"), m_internalId);
    row.setText(QStringLiteral("forma"), m_paymentForm);
    row.setText(QStringLiteral("termin"), m_paymentTerm);
    row.setText(QStringLiteral("rodzaj"), m_documentKind);
    row.setText(QStringLiteral("waluta"), m_currency);
    row.setText(QStringLiteral("pesel"), m_pesel);
    row.setText(QStringLiteral("email2"), m_sendingEmail);
    row.setText(QStringLiteral("notatka"), m_note);
    row.setText(QStringLiteral("domyslne_konto"), m_defaultAccount);
    row.setFlag(QStringLiteral("widoczny"), m_visible);
    row.setText(QStringLiteral("odbiorca"), m_receiver);
    row.setFlag(QStringLiteral("SPLIT_PAYMENT"), m_splitPayment);
    row.setInteger(QStringLiteral("TYPE_OF_COMPANY"), m_companyType);
    row.setFlag(QStringLiteral("SHOW_COMMENTS"), m_showComments);
    row.setFlag(QStringLiteral("JST"), m_jst);
    row.setFlag(QStringLiteral("GV"), m_gv);
}

// ---- storage ------------------------------------------------------------------------------

bool Purchaser::locate(const QString &ident, bool showMessage, bool caseInsensitive)
{
    // An empty ident gives false without message 112, even when showMessage is set.
    if (ident.isEmpty())
        return false;
    // Only moves the position in the shared customer list; the fields of a Purchaser are filled by
    // load().
    const bool found
        = DataAccessI::locateInTable(TableIndexes::Kontrahenci, QStringLiteral("IDENT"), ident,
                                     caseInsensitive ? LocateCaseInsensitive : LocateExact);
    if (!found && showMessage)
        showNumberedMessage(112);
    return found;
}

// Each way of failing clears the object, so it never goes on showing the customer it held before.
// A database failure is always reported; a missing customer only when showMessage is set.
bool Purchaser::load(const QString &ident, bool showMessage)
{
    if (ident.isEmpty()) {
        clear();
        return false;
    }
    std::optional<RecordRow> row;
    const bool ok = PartyDatabase::inReadTransaction(
        QStringLiteral("Purchaser::load"), [&](fb::Attachment &db, fb::Transaction &tx) {
            row = PartyDatabase::selectRow(
                db, tx, QStringLiteral("SELECT * FROM KONTRAHENCI WHERE IDENT = ?"), {ident});
        });
    // Tested before the row: after a failed read the row is empty too, and would be reported as a
    // customer that does not exist.
    if (!ok) {
        showNumberedMessage(69);
        clear();
        return false;
    }
    if (!row) {
        if (showMessage)
            showNumberedMessage(112);
        clear();
        return false;
    }
    readRow(*row);
    // The row exactly as read is what update() later compares with the stored one.
    m_loaded = row;
    return true;
}

// Writes the fields through a cursor of the data module instead of a transaction of its own. The
// caller must have put the cursor into a state that accepts field values. Unlike save(), it checks
// neither whether the ident is taken nor whether the record was changed meanwhile.
void Purchaser::post(DataAccessI &cursor)
{
    try {
        RecordRow row;
        writeRow(row);
        // The type of each value picks the setter. Null is tested first, because a null value can
        // still carry a type; whatever is no text, double or date must convert to int.
        for (const QString &column : row.columns()) {
            const QVariant value = row.value(column);
            if (value.isNull())
                cursor.clearField(column);
            else if (value.typeId() == QMetaType::QString)
                cursor.setString(column, value.toString(), true, true);
            else if (value.typeId() == QMetaType::Double)
                cursor.setDouble(column, value.toDouble());
            else if (value.typeId() == QMetaType::QDate)
                cursor.setDate(column, dateToSerial(value.toDate()));
            else
                cursor.setInt(column, value.toInt());
        }
        cursor.post();
    } catch (const std::exception &e) {
        logError(QStringLiteral("Purchaser::post"), QString::fromUtf8(e.what()));
        showNumberedMessage(65);
    }
    // Reached after a failure as well, so the list shows what the table really holds.
    refreshCustomerList(m_ident.trimmed());
}

bool Purchaser::save(int historyFlag)
{
    // An ident of blanks only counts as empty, since insert() and update() look records up by the
    // trimmed ident.
    if (m_ident.trimmed().isEmpty()) {
        showNumberedMessage(41);
        return false;
    }
    // A text the database cannot hold is refused naming its field, before anything is written.
    static const QHash<QString, QString> labels = {
        {QStringLiteral("IDENT"), QStringLiteral("Identyfikator")},
        {QStringLiteral("FIRMA"), QStringLiteral("Firma")},
        {QStringLiteral("NAME"), QStringLiteral("Imię")},
        {QStringLiteral("NAZWISKO"), QStringLiteral("Nazwisko")},
        {QStringLiteral("UWAGI"), QStringLiteral("Uwagi")},
        {QStringLiteral("ULICA"), QStringLiteral("Ulica")},
        {QStringLiteral("NR_DOMU"), QStringLiteral("Nr domu")},
        {QStringLiteral("NR_LOKALU"), QStringLiteral("Nr lokalu")},
        {QStringLiteral("KOD"), QStringLiteral("Kod")},
        {QStringLiteral("MIEJSCOWOSC"), QStringLiteral("Miejscowość")},
        {QStringLiteral("NR_REJ"), QStringLiteral("Nr rejestracyjny")},
        {QStringLiteral("ID_WEW"), QStringLiteral("ID wewnętrzne")},
    };
    // Built only for the check; insert() and update() each write a row of their own from the same
    // members.
    RecordRow row;
    writeRow(row);
    const QString refusal = PartyDatabase::unstorableText(kTable, row, labels);
    if (!refusal.isEmpty()) {
        logError(QStringLiteral("Purchaser::save"), refusal);
        showMessageBox(mtWarning, refusal + QStringLiteral(". Nabywca nie został zapisany."));
        return false;
    }
    // historyFlag has a meaning only for a stored record; a new one has no earlier state to keep.
    return m_storedIdent.isEmpty() ? insert() : update(historyFlag);
}

bool Purchaser::insert()
{
    const QString ident = m_ident.trimmed();
    bool taken = false;
    const bool ok = PartyDatabase::inTransaction(QStringLiteral("Purchaser::insert"),
                                                 [&](fb::Attachment &db, fb::Transaction &tx) {
                                                     // Checked in the inserting transaction. Returning
                                                     // early is no failure for inTransaction, which then
                                                     // gives true with nothing written, so the flag has
                                                     // to carry the refusal out.
                                                     if (customerExists(db, tx, ident)) {
                                                         taken = true;
                                                         return;
                                                     }
                                                     RecordRow row;
                                                     writeRow(row);
                                                     // writeRow leaves this column out; a new customer
                                                     // starts as not removed.
                                                     row.setInteger(QStringLiteral("USUNIETY"), 0);
                                                     PartyDatabase::insertRow(db, tx, kTable, row);
                                                 });
    // Tested apart from ok, which is true here too; without this test a refused ident would pass
    // as saved.
    if (taken) {
        showNumberedMessage(70);
        return false;
    }
    if (!ok) {
        showSaveFailure(PartyDatabase::lastFailure());
        return false;
    }
    refreshCustomerList(ident);
    return true;
}

// Saves an edited customer in one transaction: check a new ident, lock the stored row, compare it
// with the loaded one, write, move the references, read the result back. Each refusal only sets a
// flag in outcome and leaves the lambda before anything is written; reportEdit tells the user
// afterwards.
bool Purchaser::update(int historyFlag)
{
    const QString ident = m_ident.trimmed();
    PartyDatabase::EditOutcome outcome;
    std::optional<RecordRow> written;
    // The comparison makes sense only for the row this object was loaded from. An object built by
    // the constructor has none and is written without it.
    const bool loadedHere = m_loaded && m_loaded->text(QStringLiteral("IDENT")) == m_storedIdent;
    // A history row is made only when the caller asks for it with 1 and the customer is in use;
    // otherwise the row is changed in place.
    const bool history
        = historyFlag == 1 && DbConnection::isPurchaserIdentUsed(m_storedIdent, true);
    outcome.ok = PartyDatabase::inTransaction(
        QStringLiteral("Purchaser::update"), [&](fb::Attachment &db, fb::Transaction &tx) {
            // Only a changed ident is checked; an unchanged one would find the customer's own row
            // and count as taken.
            if (ident != m_storedIdent && customerExists(db, tx, ident)) {
                outcome.taken = true;
                return;
            }
            // Locked, the row cannot change between the comparison and the write.
            const auto stored = PartyDatabase::selectRowForUpdate(
                db, tx, kTable, QStringLiteral("IDENT"), m_storedIdent);
            if (!stored) {
                outcome.missing = true;
                return;
            }
            RecordRow row;
            writeRow(row);
            // Compares just the columns about to be written; a change made meanwhile in another
            // column does not refuse the save.
            if (loadedHere
                && !PartyDatabase::holdsLoadedValues(*stored, *m_loaded, row.columns())) {
                outcome.changed = true;
                return;
            }
            // Example: K1 saved as K2 with history. The stored row is renamed to K1 plus a time
            // stamp and hidden, K2 is inserted, then main references go from K1 to K2 and
            // secondary ones to the stamped ident. The archived ident is known only after
            // archiveAndInsert, so moveCustomer has to follow it.
            if (history) {
                const QString archived = PartyReferences::archiveAndInsert(
                    db, tx, kTable, row, m_storedIdent,
                    stored->integer(QStringLiteral("USUNIETY")));
                PartyReferences::moveCustomer(db, tx, ident, archived, m_storedIdent);
            } else {
                PartyDatabase::updateRow(db, tx, kTable, row, QStringLiteral("IDENT"),
                                         m_storedIdent);
                // Passing the new ident twice tells moveCustomer there is no history row: main and
                // secondary references both go to the new ident. With the ident unchanged there is
                // nothing to move.
                if (ident != m_storedIdent)
                    PartyReferences::moveCustomer(db, tx, ident, ident, m_storedIdent);
            }
            // Read back before the commit, while the row is still this transaction's own. The next
            // comparison needs values as a SELECT returns them, not as the members hold them.
            written = PartyDatabase::selectRow(
                db, tx, QStringLiteral("SELECT * FROM KONTRAHENCI WHERE IDENT = ?"), {ident});
        });
    // On false, m_loaded and m_storedIdent stay as they were, so another try still addresses and
    // compares the same stored row.
    if (!PartyDatabase::reportEdit(
            QStringLiteral("Purchaser::update"), outcome, 70, 112,
            PartyDatabase::changedMeanwhileText(QStringLiteral("Kontrahent"), m_storedIdent),
            PartyDatabase::deletedMeanwhileText(QStringLiteral("Kontrahent"), m_storedIdent)))
        return false;
    // Saved again, this record replaces what it wrote now.
    m_loaded = written;
    // Set only after success. From now on the row is found under the new ident, and saving again
    // without edits is no rename.
    m_storedIdent = ident;
    refreshCustomerList(ident);
    return true;
}

// Points customers that have this one as receiver to its new ident. It depends on m_storedIdent
// still being the old one, so after a successful update() it does nothing; update() has by then
// moved these references through moveCustomer.
void Purchaser::renameReceiverReferences()
{
    const QString ident = m_ident.trimmed();
    if (ident == m_storedIdent || m_storedIdent.isEmpty())
        return;
    PartyDatabase::inTransaction(QStringLiteral("Purchaser::renameReceiverReferences"),
                                 [&](fb::Attachment &db, fb::Transaction &tx) {
                                     PartyDatabase::execute(
                                         db, tx,
                                         QStringLiteral("UPDATE KONTRAHENCI SET ODBIORCA = ? "
                                                        "WHERE ODBIORCA = ?"),
                                         {ident, m_storedIdent});
                                 });
}

// A customer that names itself as receiver counts too. A failed read gives false, so remove() asks
// the same question again inside its transaction.
bool Purchaser::isReceiverOfOthers(const QString &ident)
{
    return PartyDatabase::readExists(QStringLiteral("Purchaser::isReceiverOfOthers"),
                                     QStringLiteral("SELECT 1 FROM KONTRAHENCI WHERE ODBIORCA = ?"),
                                     {ident});
}

// Handles each ident in a transaction of its own. With A, B and C where B is missing, A stays
// removed, C is not tried and the result is false. An ident whose question the user declines is
// left as it is and the next one follows, so true does not mean that every customer is gone.
bool Purchaser::remove(const QStringList &idents, bool showMessage)
{
    // What the transaction decided, carried out of the lambda so that messages and questions come
    // after it has ended.
    enum class Removal { Missing, Hidden, Deleted, AskReceiver };
    for (const QString &ident : idents) {
        // Question 5 is asked while no row is held; the transaction decides again on what it
        // holds, and comes back for the question when it meets a receiver it was not asked for.
        bool receiverAgreed = false;
        // A customer in use is only hidden and remains as receiver of others, so there is nothing
        // to ask about.
        if (!DbConnection::isPurchaserIdentUsed(ident, false) && isReceiverOfOthers(ident)) {
            if (!askQuestion(5))
                continue;
            receiverAgreed = true;
        }
        Removal removal = Removal::Missing;
        bool ok = false;
        // Runs at most twice: the second pass starts with receiverAgreed set, and then AskReceiver
        // cannot come up again.
        for (;;) {
            ok = PartyDatabase::inTransaction(
                QStringLiteral("Purchaser::remove"), [&](fb::Attachment &db, fb::Transaction &tx) {
                    // The record is held before documents are looked for: a save naming it
                    // holds it too until it commits, so every document naming it is seen
                    // here, and no save can name it once this one decided.
                    if (!PartyDatabase::selectRowForUpdate(db, tx, kTable, QStringLiteral("IDENT"),
                                                           ident)) {
                        removal = Removal::Missing;
                        return;
                    }
                    // Asks through this transaction, unlike the check above, so the choice between
                    // hiding and deleting rests on the state while the row is held.
                    if (DbConnection::isPurchaserIdentUsed(db, tx, ident)) {
                        PartyDatabase::execute(
                            db, tx,
                            QStringLiteral("UPDATE KONTRAHENCI SET USUNIETY = 1 WHERE IDENT = ?"),
                            {ident});
                        removal = Removal::Hidden;
                        return;
                    }
                    const bool receiver = PartyDatabase::exists(
                        db, tx, QStringLiteral("SELECT 1 FROM KONTRAHENCI WHERE ODBIORCA = ?"),
                        {ident});
                    // Another customer may have taken this one as receiver since the first check.
                    // Nothing has been written yet, so leaving here only releases the row until
                    // the user has answered.
                    if (receiver && !receiverAgreed) {
                        removal = Removal::AskReceiver;
                        return;
                    }
                    // Empties the receiver of the customers naming this one, so none is left
                    // pointing to a deleted record.
                    if (receiver)
                        PartyDatabase::execute(
                            db, tx,
                            QStringLiteral(
                                "UPDATE KONTRAHENCI SET ODBIORCA = '' WHERE ODBIORCA = ?"),
                            {ident});
                    // Group membership goes in the same transaction as the customer, so a failure
                    // keeps both.
                    PartyDatabase::execute(
                        db, tx, QStringLiteral("DELETE FROM GRUPY_KONTR WHERE ID_KONTRAHENTA = ?"),
                        {ident});
                    PartyDatabase::execute(
                        db, tx, QStringLiteral("DELETE FROM KONTRAHENCI WHERE IDENT = ?"), {ident});
                    removal = Removal::Deleted;
                });
            if (!ok || removal != Removal::AskReceiver)
                break;
            if (!askQuestion(5))
                break;
            receiverAgreed = true;
        }
        // Still AskReceiver after the loop means the user declined: this customer stays, the
        // others are still handled.
        if (ok && removal == Removal::AskReceiver)
            continue;
        if (!ok) {
            showSaveFailure(PartyDatabase::lastFailure(), 38);
            return false;
        }
        if (removal == Removal::Missing) {
            showNumberedMessage(38);
            return false;
        }
        if (removal == Removal::Hidden && showMessage)
            showNumberedMessage(109);
    }
    // The removals are committed by now, so a list that cannot be reopened is logged and does not
    // turn the result to false.
    try {
        DataAccessI::reopenQuery(TableIndexes::Kontrahenci);
    } catch (const std::exception &e) {
        logError(QStringLiteral("Purchaser::remove"), QString::fromUtf8(e.what()));
    }
    return true;
}

// ---- comparison and copying --------------------------------------------------------------

int Purchaser::differs(const Purchaser &o) const
{
    // Gives 0 for equal records, 1 when a field of the first group differs and 2 when only fields
    // of the second do. The first group wins: a new phone together with a new discount gives 1,
    // the discount alone 2. m_visible and m_storedIdent are not compared.
    const auto ne = [](const QString &a, const QString &b) {
        return a != b || QString::localeAwareCompare(a, b) != 0;
    };
    // The address grades its own differences in the same way, so its 1 and 2 join the matching
    // group below.
    const int address = m_address.differs(o.m_address);
    if (address == 1 || !m_identityCard.equals(o.m_identityCard) || ne(m_ident, o.m_ident)
        || ne(m_nip, o.m_nip) || ne(m_firstName, o.m_firstName) || ne(m_surname, o.m_surname)
        || ne(m_company.trimmed(), o.m_company.trimmed()) || ne(m_phone, o.m_phone)
        || ne(m_fax, o.m_fax) || ne(m_email, o.m_email) || ne(m_regon, o.m_regon)
        || !m_bank.equals(o.m_bank) || ne(m_registrationNumber, o.m_registrationNumber)
        || ne(m_www, o.m_www) || ne(m_internalId, o.m_internalId) || ne(m_pesel, o.m_pesel)
        || ne(m_defaultAccount, o.m_defaultAccount) || m_companyType != o.m_companyType
        || m_showComments != o.m_showComments || m_jst != o.m_jst || m_gv != o.m_gv)
        return 1;
    if (address == 2 || m_discount != o.m_discount || ne(m_remarks, o.m_remarks)
        || ne(m_paymentForm, o.m_paymentForm) || ne(m_paymentTerm, o.m_paymentTerm)
        || ne(m_documentKind, o.m_documentKind) || ne(m_currency, o.m_currency)
        || ne(m_sendingEmail, o.m_sendingEmail) || ne(m_note, o.m_note)
        || ne(m_receiver, o.m_receiver) || m_splitPayment != o.m_splitPayment)
        return 2;
    return 0;
}

// Takes over the data an issuer shares with a customer. Discount, payment settings, receiver and
// m_storedIdent keep their values, so the object should be new or cleared for save() to insert it.
void Purchaser::assignFromVendor(const Vendor &vendor)
{
    // An issuer ident V1 already used by a customer becomes V1_1. Nothing reserves it; insert()
    // checks it again.
    m_ident = PartyReferences::firstFreeIdent(
        kTable, vendor.getIdent(), PartyDatabase::columnLength(kTable, QStringLiteral("IDENT")));
    m_nip = vendor.getNip();
    m_firstName = vendor.getFirstName();
    m_surname = vendor.getSurname();
    m_company = vendor.getCompany();
    m_address = vendor.getAddress();
    m_phone = vendor.getPhone();
    m_fax = vendor.getFax();
    m_email = vendor.getEmail();
    m_sendingEmail = vendor.getSendingEmail();
    m_regon = vendor.getRegon();
    m_www = vendor.getWww();
    m_identityCard = vendor.getIdentityCard();
    m_pesel = vendor.getPesel();
    m_note = vendor.getNote();
    const Bank &main = vendor.getMainBank();
    // Leaves the first and last bank fields empty, just as readRow does, so differs() sees no
    // difference between a copied and a loaded bank.
    m_bank = Bank(QString(), main.getName(), main.getNumber(), main.getSwift(), main.getAddress(),
                  QString());
    m_companyType = vendor.getCompanyType();
}

// Membership is stored by ident, so the customer must already have the ident it is saved under; a
// later rename through update() carries the membership along.
void Purchaser::addToGroup(const QString &groupName)
{
    // This label stands for the whole customer list and is no group to which a member could be
    // added.
    if (groupName == kAllPurchasersLabel)
        return;
    std::unique_ptr<GroupI> group = createEmptyGroup(1);
    if (group->load(groupName, true))
        group->addMember(m_ident.trimmed());
}
