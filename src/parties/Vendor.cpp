/*
 * Keeps issuer records in SPRZEDAWCY: it reads a row into a Vendor, checks and writes it back,
 * deletes or hides it, and keeps bank accounts, numbering schemes and pictures in step with it.
 * readRow and writeRow translate between columns and members, and load, save and post are built on
 * them. save picks insert or update by m_storedIdent, the ident the record had in the table, so a
 * caller that edits a loaded record must set it. m_loaded holds the row as it was last read and
 * lets update notice edits made elsewhere in the meantime. Database work runs in lambdas given to
 * PartyDatabase, which leave their outcome in captured flags; messages, list refreshes and picture
 * purges follow once the transaction has ended.
 */
#include "Vendor.h"

#include "ImageHandler.h"
#include "PartyDatabase.h"
#include "PartyReferences.h"
#include "Purchaser.h"

#include <DataAccess.h>
#include <DbConnection.h>
#include <ILogging.h>
#include <IdentifierChecks.h>
#include <MessageBox.h>
#include <MessageCatalogue.h>
#include <NumerationCounters.h>
#include <TextUtilities.h>

#include <Attachment.h>
#include <FbError.h>
#include <Statement.h>
#include <Transaction.h>

#include <QHash>
#include <QRegularExpression>

#include <stdexcept>

namespace {

const QString kTable = QStringLiteral("SPRZEDAWCY");

// Without a logger the entry is silently dropped, so callers need no check of their own.
void logError(const QString &operation, const QString &message)
{
    if (ILogging *log = getLogging())
        log->error(operation + QLatin1Char(' ') + message);
}

// Runs after the row has been written. A failing list must not turn a finished save into an error,
// so standard exceptions end here as a log entry, and an ident the list does not show gives no
// message.
void refreshVendorList(const QString &ident)
{
    try {
        DataAccessI::reopenQuery(TableIndexes::Sprzedawcy);
        Vendor::locateInList(ident, false);
    } catch (const std::exception &e) {
        logError(QStringLiteral("Vendor::post"), QString::fromUtf8(e.what()));
    }
}

// Works in the caller's transaction, so the answer and the write that depends on it belong to the
// same unit of work.
bool vendorExists(fb::Attachment &db, fb::Transaction &tx, const QString &ident)
{
    return PartyDatabase::exists(db, tx, QStringLiteral("SELECT 1 FROM SPRZEDAWCY WHERE IDENT = ?"),
                                 {ident});
}

// PESEL lives in a BIGINT column: its eleven digits come back with their leading zeros.
QString peselFromColumn(const QVariant &value)
{
    // A null column reads as an empty text, the same empty text that peselToColumn turns back into
    // null.
    if (value.isNull())
        return QString();
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    if (!ok)
        return value.toString();
    // A number loses its leading zeros in the column: 12345678 has eight digits and comes back as
    // 00012345678.
    return QString::number(number).rightJustified(11, QLatin1Char('0'));
}

// The reverse of peselFromColumn. It throws for text that is no whole number, is too large for 64
// bits or is negative, so callers of writeRow must expect an exception.
QVariant peselToColumn(const QString &pesel)
{
    const QString text = pesel.trimmed();
    if (text.isEmpty())
        return QVariant();
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    if (!ok || number < 0)
        throw std::invalid_argument("PESEL is not a number: " + text.toStdString());
    return QVariant(number);
}

// The numbering scheme given to an issuer made from a purchaser. When the database lacks it, it is
// created together with the issuer.
const QString kStandardNumeration = QStringLiteral("standard");

} // namespace

Vendor::Vendor() = default;

// Takes the values as they are, without checking them. m_loaded is not filled, so an update of a
// record built this way overwrites the row without comparing it first. storedIdent decides what
// save does: empty means a new row, anything else names the row to replace.
Vendor::Vendor(const Bank &mainBank, const Bank &secondBank, const Bank &foreignBank,
               const Address &address, const IdentityCard &identityCard, const QString &ident,
               const QString &numerationId, const QString &storedIdent, const QString &nip,
               const QString &firstName, const QString &surname, const QString &surname2,
               const QString &surname3, const QString &surname4, const QString &company,
               const QString &phone, const QString &fax, const QString &sendingEmail,
               const QString &regon, const QString &www, const QString &pesel,
               const QString &mailServer, const QString &mailSenderName,
               const MailTexts &mailBodies, const MailTexts &mailSubjects,
               const QString &defaultDocument, const QString &note, const QString &email,
               const QString &bdo, int logoImage, int signatureImage, int backgroundImage,
               int mailPort, bool printLogo, bool printSignature, bool printBackground,
               bool foreignAccount, bool twoAccounts, bool vatPlPrefix, int companyType)
    : m_mainBank(mainBank)
    , m_secondBank(secondBank)
    , m_foreignBank(foreignBank)
    , m_address(address)
    , m_identityCard(identityCard)
    , m_ident(ident)
    , m_numerationId(numerationId)
    , m_storedIdent(storedIdent)
    , m_nip(nip)
    , m_firstName(firstName)
    , m_surname(surname)
    , m_surname2(surname2)
    , m_surname3(surname3)
    , m_surname4(surname4)
    , m_company(company)
    , m_phone(phone)
    , m_fax(fax)
    , m_sendingEmail(sendingEmail)
    , m_regon(regon)
    , m_www(www)
    , m_pesel(pesel)
    , m_mailServer(mailServer)
    , m_mailSenderName(mailSenderName)
    , m_mailBodies(mailBodies)
    , m_mailSubjects(mailSubjects)
    , m_defaultDocument(defaultDocument)
    , m_note(note)
    , m_email(email)
    , m_bdo(bdo)
    , m_logoImage(logoImage)
    , m_signatureImage(signatureImage)
    , m_backgroundImage(backgroundImage)
    , m_mailPort(mailPort)
    , m_printLogo(printLogo)
    , m_printSignature(printSignature)
    , m_printBackground(printBackground)
    , m_foreignAccount(foreignAccount)
    , m_twoAccounts(twoAccounts)
    , m_vatPlPrefix(vatPlPrefix)
    , m_companyType(companyType)
{}

Vendor::~Vendor() = default;

// Assigning a fresh object also drops m_storedIdent, m_loaded and the pending flags, so a later
// save would insert. A caller that needs the stored ident must keep it aside, as load does.
void Vendor::clear()
{
    *this = Vendor();
}

QString Vendor::getMailSubject(int number) const
{
    // Mail texts are numbered from 1 to 7 while the array starts at 0: number 1 reads element 0,
    // number 7 reads element 6, and 0 or 8 gives an empty text.
    return number >= 1 && number <= 7 ? m_mailSubjects[number - 1] : QString();
}

QString Vendor::getMailBody(int number) const
{
    return number >= 1 && number <= 7 ? m_mailBodies[number - 1] : QString();
}

// ---- rows ---------------------------------------------------------------------------------

void Vendor::readRow(const RecordRow &row)
{
    m_address.read(row, true);
    m_identityCard.read(row);
    m_ident = row.text(QStringLiteral("ident"));
    m_numerationId = row.text(QStringLiteral("id_numeracji"));
    m_nip = row.text(QStringLiteral("nip"));
    m_firstName = row.text(QStringLiteral("NAME"));
    m_surname = row.text(QStringLiteral("nazwisko"));
    m_surname2 = row.text(QStringLiteral("nazwisko2"));
    m_surname3 = row.text(QStringLiteral("nazwisko3"));
    m_surname4 = row.text(QStringLiteral("nazwisko4"));
    // Only the member is cleaned. m_loaded keeps the text as the table holds it, so the cleaning
    // is not mistaken for someone else's edit when update compares rows.
    m_company = trimControlCharacters(row.text(QStringLiteral("firma")));
    m_phone = row.text(QStringLiteral("telefon"));
    m_fax = row.text(QStringLiteral("faks"));
    m_sendingEmail = row.text(QStringLiteral("email2"));
    m_regon = row.text(QStringLiteral("regon"));
    m_www = row.text(QStringLiteral("www"));
    m_pesel = peselFromColumn(row.value(QStringLiteral("pesel")));
    m_mailServer = row.text(QStringLiteral("serwer"));
    m_mailSenderName = row.text(QStringLiteral("mnadawca"));
    // The columns are numbered from 1, so element 0 comes from mtresc1 and mtemat1 and element 6
    // from mtresc7 and mtemat7.
    for (int i = 0; i < 7; ++i) {
        m_mailBodies[i] = row.text(QStringLiteral("mtresc%1").arg(i + 1));
        m_mailSubjects[i] = row.text(QStringLiteral("mtemat%1").arg(i + 1));
    }
    m_defaultDocument = row.text(QStringLiteral("DOMYSLNY_DOKUMENT"));
    m_note = row.text(QStringLiteral("NOTATKA"));
    m_email = row.text(QStringLiteral("email"));
    m_bdo = row.text(QStringLiteral("bdo"));
    m_vatPlPrefix = row.flag(QStringLiteral("INCLUDE_VAT_PL_PREFIX"));
    m_mailPort = row.integer(QStringLiteral("port"));
    m_companyType = row.integer(QStringLiteral("TYPE_OF_COMPANY"));
    m_logoImage = row.integer(QStringLiteral("LOGO_IMG"));
    m_signatureImage = row.integer(QStringLiteral("SIGNATURE_IMG"));
    m_backgroundImage = row.integer(QStringLiteral("BACKGROUND_IMG"));
    m_foreignAccount = row.integer(QStringLiteral("KONTOW")) != 0;
    m_twoAccounts = row.integer(QStringLiteral("DWA_KONTA")) != 0;
    // A row written without the column (an import, an old version) is a live row.
    m_visible = row.value(QStringLiteral("widoczny")).isNull()
                || row.integer(QStringLiteral("widoczny")) != 0;
    m_printLogo = row.integer(QStringLiteral("d_logo")) != 0;
    m_printSignature = row.integer(QStringLiteral("d_podpis")) != 0;
    m_printBackground = row.integer(QStringLiteral("d_tlo")) != 0;
    // The row holds only the idents of the three accounts; their details are fetched here by
    // ident. Loading an issuer therefore reads more than its own row.
    m_mainBank.load(row.text(QStringLiteral("ID_BANK_POD")), false);
    m_secondBank.load(row.text(QStringLiteral("ID_BANK_SEC")), false);
    m_foreignBank.load(row.text(QStringLiteral("ID_BANK_ZAG")), false);
}

// Fills a row with the columns an edit may change. USUNIETY is not among them: insert sets it to 0
// itself, and update hands the stored value to the archiving step.
void Vendor::writeRow(RecordRow &row) const
{
    m_address.write(row, true);
    m_identityCard.write(row);
    row.setText(QStringLiteral("ident"), m_ident);
    row.setText(QStringLiteral("id_numeracji"), m_numerationId);
    row.setText(QStringLiteral("nip"), m_nip);
    row.setText(QStringLiteral("firma"), m_company);
    row.setText(QStringLiteral("NAME"), m_firstName);
    row.setText(QStringLiteral("nazwisko"), m_surname);
    row.setText(QStringLiteral("nazwisko2"), m_surname2);
    row.setText(QStringLiteral("nazwisko3"), m_surname3);
    row.setText(QStringLiteral("nazwisko4"), m_surname4);
    row.setText(QStringLiteral("telefon"), m_phone);
    row.setText(QStringLiteral("faks"), m_fax);
    row.setText(QStringLiteral("email"), m_email);
    row.setText(QStringLiteral("email2"), m_sendingEmail);
    row.setText(QStringLiteral("regon"), m_regon);
    row.setText(QStringLiteral("bdo"), m_bdo);
    row.setFlag(QStringLiteral("INCLUDE_VAT_PL_PREFIX"), m_vatPlPrefix);
    row.setText(QStringLiteral("www"), m_www);
    // The one conversion here that refuses bad input by throwing. Columns set above it stay in the
    // row, and save relies on that to check their texts even when the PESEL is wrong; moving this
    // line changes which texts get checked.
    row.set(QStringLiteral("pesel"), peselToColumn(m_pesel));
    row.setInteger(QStringLiteral("port"), m_mailPort);
    row.setFlag(QStringLiteral("widoczny"), m_visible);
    row.setFlag(QStringLiteral("kontoW"), m_foreignAccount);
    row.setFlag(QStringLiteral("dwa_konta"), m_twoAccounts);
    row.setText(QStringLiteral("notatka"), m_note);
    row.setText(QStringLiteral("DOMYSLNY_DOKUMENT"), m_defaultDocument);
    row.setText(QStringLiteral("serwer"), m_mailServer);
    row.setText(QStringLiteral("mnadawca"), m_mailSenderName);
    for (int i = 0; i < 7; ++i)
        row.setText(QStringLiteral("mtresc%1").arg(i + 1), m_mailBodies[i]);
    for (int i = 0; i < 7; ++i)
        row.setText(QStringLiteral("mtemat%1").arg(i + 1), m_mailSubjects[i]);
    // Only the account's ident goes into the issuer's row. The details of a new main account are
    // stored by insert, in the same transaction.
    row.setText(QStringLiteral("ID_BANK_POD"), m_mainBank.getIdent());
    row.setText(QStringLiteral("ID_BANK_SEC"), m_secondBank.getIdent());
    row.setText(QStringLiteral("ID_BANK_ZAG"), m_foreignBank.getIdent());
    row.setInteger(QStringLiteral("TYPE_OF_COMPANY"), m_companyType);
    row.set(QStringLiteral("LOGO_IMG"), qint64(m_logoImage));
    row.setFlag(QStringLiteral("d_logo"), m_printLogo);
    row.set(QStringLiteral("SIGNATURE_IMG"), qint64(m_signatureImage));
    row.setFlag(QStringLiteral("d_podpis"), m_printSignature);
    row.set(QStringLiteral("BACKGROUND_IMG"), qint64(m_backgroundImage));
    row.setFlag(QStringLiteral("d_tlo"), m_printBackground);
}

// ---- storage ------------------------------------------------------------------------------

bool Vendor::locate(const QString &ident, bool showMessage)
{
    // An empty ident means nothing was chosen, so it is answered without a search and without
    // message 112.
    if (ident.isEmpty())
        return false;
    const bool found = DataAccessI::locateInTable(TableIndexes::Sprzedawcy, QStringLiteral("IDENT"),
                                                  ident, LocateExact);
    if (!found && showMessage)
        showNumberedMessage(112);
    return found;
}

// Searches the list query with a partial match, unlike locate, which needs the exact ident in the
// table. True therefore does not prove that a row with exactly this ident exists.
bool Vendor::locateInList(const QString &ident, bool showMessage)
{
    const bool found = DataAccessI::locateInQuery(TableIndexes::Sprzedawcy, QStringLiteral("IDENT"),
                                                  ident, LocatePartial);
    if (!found && showMessage)
        showNumberedMessage(112);
    return found;
}

// Fills the object from the table but does not make the ident read the stored one: m_storedIdent
// keeps its earlier value on success. To edit the record in place, the caller sets the stored
// ident afterwards, as clearImageFromVendors does; otherwise an object that was empty before would
// be inserted as new.
bool Vendor::load(const QString &ident, bool showMessage)
{
    const QString stored = m_storedIdent;
    if (ident.isEmpty()) {
        clear();
        m_storedIdent = stored;
        return false;
    }
    std::optional<RecordRow> row;
    const bool ok = PartyDatabase::inReadTransaction(
        QStringLiteral("Vendor::load"), [&](fb::Attachment &db, fb::Transaction &tx) {
            row = PartyDatabase::selectRow(
                db, tx, QStringLiteral("SELECT * FROM SPRZEDAWCY WHERE IDENT = ?"), {ident});
        });
    // Two different failures meet here. A read that broke down is reported with message 67 even
    // when the caller asked for silence; a missing row gives 112 only on request.
    if (!ok || !row) {
        if (!ok)
            showNumberedMessage(67);
        else if (showMessage)
            showNumberedMessage(112);
        clear();
        return false;
    }
    readRow(*row);
    // The untouched row is kept next to the members, as the base that update compares the table
    // with before it overwrites anything.
    m_loaded = row;
    m_storedIdent = stored;
    return true;
}

// Writes the record through an open cursor instead of a statement of its own. None of the checks
// of save are made here, and m_loaded and m_storedIdent stay as they were. A PESEL that is no
// number throws in writeRow, before the cursor is touched.
void Vendor::post(DataAccessI &cursor)
{
    RecordRow row;
    writeRow(row);
    // The type held by each value picks the setter, so a column follows whatever writeRow put into
    // it. Null is tested first: an emptied PESEL has to clear the field, or the old number would
    // stay. The 64-bit values pass through a double, which is exact up to 2^53 and so has ample
    // room for eleven digits.
    for (const QString &column : row.columns()) {
        const QVariant value = row.value(column);
        if (value.isNull())
            cursor.clearField(column);
        else if (value.typeId() == QMetaType::QString)
            cursor.setString(column, value.toString(), true, true);
        else if (value.typeId() == QMetaType::LongLong)
            cursor.setLargeInt(column, double(value.toLongLong()));
        else if (value.typeId() == QMetaType::QDate)
            cursor.setDate(column, dateToSerial(value.toDate()));
        else
            cursor.setInt(column, value.toInt());
    }
    cursor.post();
    refreshVendorList(m_ident.trimmed());
}

// Both idents are required, and blanks alone count as empty. Every refusal shows its message and
// returns false before the database is written. historyFlag matters only for an update, where 1
// asks for the old version to be kept when the issuer is in use.
bool Vendor::save(int historyFlag)
{
    if (m_ident.trimmed().isEmpty()) {
        showNumberedMessage(41);
        return false;
    }
    if (m_numerationId.trimmed().isEmpty()) {
        showNumberedMessage(50);
        return false;
    }
    // A text the database cannot hold is refused naming its field, before anything is written.
    static const QHash<QString, QString> labels = {
        {QStringLiteral("IDENT"), QStringLiteral("Identyfikator")},
        {QStringLiteral("ID_NUMERACJI"), QStringLiteral("ID Numeracji")},
        {QStringLiteral("NIP"), QStringLiteral("NIP")},
        {QStringLiteral("FIRMA"), QStringLiteral("Firma")},
        {QStringLiteral("NAME"), QStringLiteral("Imię")},
        {QStringLiteral("NAZWISKO"), QStringLiteral("Nazwisko")},
        {QStringLiteral("NAZWISKO2"), QStringLiteral("Firma")},
        {QStringLiteral("NAZWISKO3"), QStringLiteral("Firma")},
        {QStringLiteral("NAZWISKO4"), QStringLiteral("Firma")},
        {QStringLiteral("TELEFON"), QStringLiteral("Telefon")},
        {QStringLiteral("FAKS"), QStringLiteral("Faks")},
        {QStringLiteral("EMAIL"), QStringLiteral("Adres e-mail - firmowy (widoczny na wydruku)")},
        {QStringLiteral("EMAIL2"), QStringLiteral("Adres e-mail - kontaktowy (wysyłanie maili)")},
        {QStringLiteral("REGON"), QStringLiteral("REGON")},
        {QStringLiteral("BDO"), QStringLiteral("BDO")},
        {QStringLiteral("WWW"), QStringLiteral("Adres www")},
        {QStringLiteral("DOMYSLNY_DOKUMENT"), QStringLiteral("Domyślny rodzaj dokumentu")},
        {QStringLiteral("SERWER"), QStringLiteral("Serwer poczty wychodzącej")},
        {QStringLiteral("MNADAWCA"), QStringLiteral("Nadawca")},
        {QStringLiteral("ULICA"), QStringLiteral("Ulica")},
        {QStringLiteral("NR_DOMU"), QStringLiteral("Nr domu")},
        {QStringLiteral("NR_LOKALU"), QStringLiteral("Nr lokalu")},
        {QStringLiteral("KOD"), QStringLiteral("Kod")},
        {QStringLiteral("MIEJSCOWOSC"), QStringLiteral("Miejscowość")},
        {QStringLiteral("KRAJ"), QStringLiteral("Kraj")},
        {QStringLiteral("COUNTRY_CODE"), QStringLiteral("Kod kraju")},
        {QStringLiteral("GMINA"), QStringLiteral("Gmina")},
        {QStringLiteral("POWIAT"), QStringLiteral("Powiat")},
        {QStringLiteral("WOJEWODZTWO"), QStringLiteral("Województwo")},
        {QStringLiteral("SALTERNATYWNAMIEJSCOWOSC"),
         QStringLiteral("Alternatywne miejsce wystawienia")},
        {QStringLiteral("NR_DOWODU"), QStringLiteral("Nr dowodu")},
        {QStringLiteral("DOWOD_WYDAWCA"), QStringLiteral("Organ wydajacy dowód")},
    };
    // Built once, on the first save that gets this far. The lambda captures nothing and can still
    // read labels because that one is static too. The loop adds the fourteen mail columns, MTEMAT1
    // to MTEMAT7 and MTRESC1 to MTRESC7.
    static const QHash<QString, QString> mailLabels = [] {
        QHash<QString, QString> all = labels;
        for (int i = 1; i <= 7; ++i) {
            all.insert(QStringLiteral("MTEMAT%1").arg(i), QStringLiteral("Temat"));
            all.insert(QStringLiteral("MTRESC%1").arg(i), QStringLiteral("Treść"));
        }
        return all;
    }();
    RecordRow row;
    try {
        writeRow(row);
    } catch (const std::exception &) {
        // A figure that cannot be written (a PESEL that is no number) fails the write itself,
        // which tells it; the texts set before it are still checked here.
    }
    const QString refusal = PartyDatabase::unstorableText(kTable, row, mailLabels);
    if (!refusal.isEmpty()) {
        logError(QStringLiteral("Vendor::save"), refusal);
        showMessageBox(mtWarning, refusal + QStringLiteral(". Wystawca nie został zapisany."));
        return false;
    }
    // An empty stored ident marks a record that has no row yet.
    return m_storedIdent.isEmpty() ? insert() : update(historyFlag);
}

// Stores up to three rows in one transaction: a missing numbering scheme, a new main account and
// the issuer. Either all of them stand or none does.
bool Vendor::insert()
{
    const QString ident = m_ident.trimmed();
    bool taken = false;
    bool accountTaken = false;
    const bool ok = PartyDatabase::inTransaction(
        QStringLiteral("Vendor::insert"), [&](fb::Attachment &db, fb::Transaction &tx) {
            // Checked before anything is written, so a plain return is enough: the transaction
            // ends with nothing to undo, and taken carries the reason out of the lambda.
            if (vendorExists(db, tx, ident)) {
                taken = true;
                return;
            }
            createPendingNumeration(db, tx);
            if (m_pendingMainBank) {
                // assignFromPurchaser found this ident free, but that was before the user saved,
                // and another workstation may have used it since.
                if (PartyDatabase::exists(db, tx,
                                          QStringLiteral("SELECT 1 FROM KONTO_BANKOWE WHERE "
                                                         "ID_BANKU = ?"),
                                          {m_mainBank.getIdent()})) {
                    accountTaken = true;
                    // Throws instead of returning because a numbering scheme may already have been
                    // inserted above, and only a failed transaction takes it back. accountTaken is
                    // set first so that the specific message 64 can be shown.
                    throw std::runtime_error("account ident taken meanwhile");
                }
                RecordRow account;
                account.setText(QStringLiteral("ID_BANKU"), m_mainBank.getIdent());
                account.setText(QStringLiteral("NAZWA"), m_mainBank.getName());
                account.setText(QStringLiteral("NUMER"), m_mainBank.getNumber());
                account.setText(QStringLiteral("SWIFT"), m_mainBank.getSwift());
                account.setText(QStringLiteral("ADRES"), m_mainBank.getAddress());
                PartyDatabase::insertRow(db, tx, QStringLiteral("KONTO_BANKOWE"), account);
            }
            RecordRow row;
            writeRow(row);
            // A new issuer starts as not deleted; remove sets this column to 1 when it has to keep
            // the row.
            row.setInteger(QStringLiteral("USUNIETY"), 0);
            PartyDatabase::insertRow(db, tx, kTable, row);
        });
    // Has to be asked apart from ok, because a taken ident leaves the lambda normally and does not
    // count as a failed transaction.
    if (taken) {
        showNumberedMessage(68);
        return false;
    }
    if (!ok) {
        if (accountTaken)
            showNumberedMessage(64);
        else
            showSaveFailure(PartyDatabase::lastFailure());
        return false;
    }
    // Cleared only after the transaction succeeded. After a failure both flags stay set, so the
    // next attempt creates the account and the scheme again.
    m_pendingMainBank = false;
    m_pendingNumeration = false;
    // The issuer is stored by now, so trouble in reopening the account table must not make the
    // save look failed.
    try {
        DataAccessI::reopenTable(TableIndexes::Bank);
    } catch (...) {
    }
    refreshVendorList(ident);
    return true;
}

// Adds the issuer's numbering scheme if it was marked as missing and still is. It must run inside
// the transaction that stores the issuer. The flag is left alone: insert clears it after success,
// and after an update the existence check keeps a later save from adding the scheme twice.
void Vendor::createPendingNumeration(fb::Attachment &db, fb::Transaction &tx) const
{
    if (!m_pendingNumeration
        || PartyDatabase::exists(db, tx,
                                 QStringLiteral("SELECT 1 FROM NUMERACJE WHERE ID_NUMERACJI = ?"),
                                 {m_numerationId}))
        return;
    // Another workstation may store the same scheme for its own first issuer at this moment:
    // its row then stands (the insert waits for it and is refused as a duplicate), and this
    // issuer is saved with it instead of failing.
    fb::Statement(db, tx, QStringLiteral("SAVEPOINT FRESH_SCHEME")).execute();
    try {
        PartyDatabase::execute(db, tx, freshNumerationInsertSql(),
                               {m_numerationId, QStringLiteral("#N/#MM/#YYYY")});
    } catch (const fb::Error &e) {
        // Only a duplicate means that someone else supplied the scheme. Other errors go on to the
        // caller and fail the whole transaction.
        if (!e.isUniqueViolation())
            throw;
        // Undoes just the refused insert; work done earlier in the transaction remains.
        fb::Statement(db, tx, QStringLiteral("ROLLBACK TO SAVEPOINT FRESH_SCHEME")).execute();
        return;
    }
    fb::Statement(db, tx, QStringLiteral("RELEASE SAVEPOINT FRESH_SCHEME")).execute();
}

// Replaces the row named by m_storedIdent, which may also rename it. Nothing is written when the
// new ident is taken, the row is gone, or it no longer holds the values that were loaded. Each of
// these sets its flag in outcome and leaves the lambda before the first write.
bool Vendor::update(int historyFlag)
{
    const QString ident = m_ident.trimmed();
    PartyDatabase::EditOutcome outcome;
    std::optional<RecordRow> written;
    // The comparison makes sense only if the loaded row is the one being replaced. With no loaded
    // row, or one of another ident, the update goes ahead without looking for foreign edits.
    const bool loadedHere = m_loaded && m_loaded->text(QStringLiteral("IDENT")) == m_storedIdent;
    // An old version is kept only when it was asked for and the issuer is in use; otherwise the
    // row is changed in place.
    const bool history = historyFlag == 1 && DbConnection::isVendorIdentUsed(m_storedIdent, true);
    outcome.ok = PartyDatabase::inTransaction(
        QStringLiteral("Vendor::update"), [&](fb::Attachment &db, fb::Transaction &tx) {
            // Keeping the ident is no conflict, so the test is made only for a rename. Changing
            // ABC to ABD is refused when ABD already exists.
            if (ident != m_storedIdent && vendorExists(db, tx, ident)) {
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
            // Compares the locked row with the row as loaded, not with the edited values, and only
            // in the columns about to be written. Changes in other columns, such as USUNIETY, do
            // not block the save.
            if (loadedHere
                && !PartyDatabase::holdsLoadedValues(*stored, *m_loaded, row.columns())) {
                outcome.changed = true;
                return;
            }
            // Only an edit that is stored brings its new numbering scheme with it.
            createPendingNumeration(db, tx);
            if (history) {
                // The old version gets an ident of its own, which archiveAndInsert returns, and
                // the edited data become the row under the current ident. moveVendor needs both
                // idents to settle which of them existing references should name.
                const QString archived = PartyReferences::archiveAndInsert(
                    db, tx, kTable, row, m_storedIdent,
                    stored->integer(QStringLiteral("USUNIETY")));
                PartyReferences::moveVendor(db, tx, ident, archived, m_storedIdent);
            } else {
                PartyDatabase::updateRow(db, tx, kTable, row, QStringLiteral("IDENT"),
                                         m_storedIdent);
                // Without an archived version there is one row only, so the new ident is passed
                // twice. For ABC renamed to ABD, references to ABC move to ABD; with an unchanged
                // ident there is nothing to move.
                if (ident != m_storedIdent)
                    PartyReferences::moveVendor(db, tx, ident, ident, m_storedIdent);
            }
            // Read back inside the same transaction, so it is the row exactly as the table now
            // holds it. Using the row built above could make the next save see differences that
            // nobody made.
            written = PartyDatabase::selectRow(
                db, tx, QStringLiteral("SELECT * FROM SPRZEDAWCY WHERE IDENT = ?"), {ident});
        });
    // On failure m_loaded and m_storedIdent keep their values, so another attempt is compared with
    // the same base and aimed at the same row.
    if (!PartyDatabase::reportEdit(
            QStringLiteral("Vendor::update"), outcome, 68, 112,
            PartyDatabase::changedMeanwhileText(QStringLiteral("Wystawca"), m_storedIdent),
            PartyDatabase::deletedMeanwhileText(QStringLiteral("Wystawca"), m_storedIdent)))
        return false;
    // Saved again, this record replaces what it wrote now.
    m_loaded = written;
    // From here on the record is known by its new ident. It changes together with m_loaded, which
    // keeps the test for a matching loaded row true for the next save.
    m_storedIdent = ident;
    refreshVendorList(ident);
    return true;
}

// Takes over the table's current values of the given columns into the comparison base, for columns
// the program has changed itself by another route. Without this, update would count them as
// someone else's edit. The members are not touched, so the next save still writes what they hold.
void Vendor::refreshLoaded(const QStringList &columns)
{
    if (!m_loaded)
        return;
    const auto stored
        = PartyDatabase::readRow(QStringLiteral("Vendor::refreshLoaded"),
                                 QStringLiteral("SELECT * FROM SPRZEDAWCY WHERE IDENT = ?"),
                                 {m_loaded->text(QStringLiteral("IDENT"))});
    if (!stored)
        return;
    for (const QString &column : columns)
        m_loaded->set(column, stored->value(column));
}

// Each ident has its own transaction, and the first failure ends the loop. With A, B and C where B
// is missing, A stays removed, message 38 is shown and C is not tried. An empty list only reopens
// the query and returns true.
bool Vendor::remove(const QStringList &idents, bool showMessage)
{
    for (const QString &ident : idents) {
        std::optional<RecordRow> row;
        bool hidden = false;
        const bool ok = PartyDatabase::inTransaction(
            QStringLiteral("Vendor::remove"), [&](fb::Attachment &db, fb::Transaction &tx) {
                // The record is held before documents are looked for: a save naming it holds
                // it too until it commits, so every document naming it is seen here, and no
                // save can name it once this one decided.
                row = PartyDatabase::selectRowForUpdate(db, tx, QStringLiteral("SPRZEDAWCY"),
                                                        QStringLiteral("IDENT"), ident);
                if (!row)
                    return;
                // An issuer that documents still use cannot lose its row, so it is marked with
                // USUNIETY = 1 instead. The choice and the statement share one transaction with
                // the lock.
                hidden = DbConnection::isVendorIdentUsed(db, tx, ident);
                PartyDatabase::execute(
                    db, tx,
                    hidden ? QStringLiteral("UPDATE SPRZEDAWCY SET USUNIETY = 1 WHERE IDENT = ?")
                           : QStringLiteral("DELETE FROM SPRZEDAWCY WHERE IDENT = ?"),
                    {ident});
            });
        if (!ok) {
            showSaveFailure(PartyDatabase::lastFailure(), 38);
            return false;
        }
        // A missing row leaves the lambda normally, so it is told apart from a failed transaction
        // here.
        if (!row) {
            showNumberedMessage(38);
            return false;
        }
        if (hidden) {
            if (showMessage)
                showNumberedMessage(109);
            // A hidden row still refers to its pictures, so the purge below is skipped for it.
            continue;
        }
        // Runs after the row is gone. The picture numbers come from the row read under the lock,
        // since the table can no longer give them.
        purgeImagesIfDeleted(row->integer(QStringLiteral("LOGO_IMG")),
                             row->integer(QStringLiteral("SIGNATURE_IMG")),
                             row->integer(QStringLiteral("BACKGROUND_IMG")));
    }
    try {
        DataAccessI::reopenQuery(TableIndexes::Sprzedawcy);
    } catch (const std::exception &e) {
        logError(QStringLiteral("Vendor::remove"), QString::fromUtf8(e.what()));
    }
    return true;
}

// Changes one column directly, without the checks, history or list refresh of save. A Vendor
// loaded earlier still has the old value in m_loaded, so it needs refreshLoaded for ID_NUMERACJI
// before its next update, or the change looks like a foreign edit.
void Vendor::setNumerationId(const QString &ident, const QString &numerationId)
{
    if (ident.isEmpty())
        return;
    PartyDatabase::inTransaction(
        QStringLiteral("Vendor::setNumerationId"), [&](fb::Attachment &db, fb::Transaction &tx) {
            PartyDatabase::execute(db, tx,
                                   QStringLiteral("UPDATE SPRZEDAWCY SET ID_NUMERACJI = ? "
                                                  "WHERE IDENT = ?"),
                                   {numerationId.trimmed(), ident});
        });
}

// ---- comparison and copying --------------------------------------------------------------

int Vendor::differs(const Vendor &o) const
{
    const auto ne = [](const QString &a, const QString &b) {
        return a != b || QString::localeAwareCompare(a, b) != 0;
    };
    // The address grades itself in the same way, so its 1 and 2 feed the matching groups below. A
    // new phone together with a new note gives 1; a new note alone gives 2. Blanks around the
    // company name do not count.
    const int address = m_address.differs(o.m_address);
    if (address == 1 || !m_identityCard.equals(o.m_identityCard) || ne(m_ident, o.m_ident)
        || ne(m_nip, o.m_nip) || ne(m_company.trimmed(), o.m_company.trimmed())
        || ne(m_phone, o.m_phone) || ne(m_fax, o.m_fax) || ne(m_bdo, o.m_bdo)
        || ne(m_regon, o.m_regon) || m_vatPlPrefix != o.m_vatPlPrefix || ne(m_www, o.m_www)
        || ne(m_pesel, o.m_pesel) || m_printLogo != o.m_printLogo
        || m_printSignature != o.m_printSignature || m_printBackground != o.m_printBackground
        || m_logoImage != o.m_logoImage || m_signatureImage != o.m_signatureImage
        || m_backgroundImage != o.m_backgroundImage || m_foreignAccount != o.m_foreignAccount
        || m_twoAccounts != o.m_twoAccounts || !m_mainBank.equals(o.m_mainBank)
        || !m_foreignBank.equals(o.m_foreignBank) || !m_secondBank.equals(o.m_secondBank)
        || m_companyType != o.m_companyType)
        return 1;
    if (address == 2 || ne(m_numerationId, o.m_numerationId)
        || ne(m_mailSenderName, o.m_mailSenderName) || m_mailSubjects != o.m_mailSubjects
        || m_mailBodies != o.m_mailBodies || ne(m_sendingEmail, o.m_sendingEmail)
        || ne(m_email, o.m_email) || ne(m_mailServer, o.m_mailServer)
        || ne(m_firstName, o.m_firstName) || ne(m_surname, o.m_surname)
        || ne(m_surname2, o.m_surname2) || ne(m_surname3, o.m_surname3)
        || ne(m_surname4, o.m_surname4) || m_mailPort != o.m_mailPort
        || ne(m_defaultDocument, o.m_defaultDocument) || ne(m_note, o.m_note))
        return 2;
    return 0;
}

// Prepares a new issuer from a purchaser's data without writing anything. What the database still
// lacks is only marked as pending, and insert creates it. The stored ident is left alone, so save
// inserts only if it was empty before.
void Vendor::assignFromPurchaser(const Purchaser &purchaser)
{
    // The purchaser's ident may already belong to an issuer, so a free one is looked for within
    // the length of the IDENT column.
    m_ident = PartyReferences::firstFreeIdent(
        kTable, purchaser.getIdent(), PartyDatabase::columnLength(kTable, QStringLiteral("IDENT")));
    m_numerationId = kStandardNumeration;
    m_pendingNumeration = !PartyDatabase::readExists(
        QStringLiteral("Vendor::assignFromPurchaser"),
        QStringLiteral("SELECT 1 FROM NUMERACJE WHERE ID_NUMERACJI = ?"), {kStandardNumeration});
    m_nip = purchaser.getNip();
    m_firstName = purchaser.getFirstName();
    m_surname = purchaser.getSurname();
    m_company = purchaser.getCompany();
    m_address = purchaser.getAddress();
    m_identityCard = purchaser.getIdentityCard();
    m_phone = purchaser.getPhone();
    m_fax = purchaser.getFax();
    m_email = purchaser.getEmail();
    m_sendingEmail = purchaser.getSendingEmail();
    m_regon = purchaser.getRegon();
    m_www = purchaser.getWww();
    m_pesel = purchaser.getPesel();
    m_note = purchaser.getNote();
    QString server;
    QString port = QStringLiteral("0");
    // Server and port are derived from the sending address. The port travels as text and starts as
    // 0; text that is no number also becomes 0.
    guessSmtpServer(m_sendingEmail, server, port);
    m_mailServer = server;
    m_mailPort = port.toInt();
    m_defaultDocument = purchaser.getDocumentKind();
    m_mainBank.clear();
    m_pendingMainBank = false;
    // One filled bank field is enough to call for an account; with all four empty the issuer gets
    // none.
    if (!purchaser.getBankName().isEmpty() || !purchaser.getBankNumber().isEmpty()
        || !purchaser.getBankAddress().isEmpty() || !purchaser.getBankSwift().isEmpty()) {
        // Nine characters of the cleaned ident follow the running number. If the cleaned ident is
        // ABCDEFGHIJK, the first try is bank1_ABCDEFGHI, and if that is taken, bank2_ABCDEFGHI,
        // until a free one turns up. The ident is not reserved, which is why insert checks it
        // again.
        const QString part = sanitizeFileName(m_ident).left(9);
        QString accountIdent;
        for (int n = 1;; ++n) {
            accountIdent = QStringLiteral("bank%1_").arg(n) + part;
            if (!PartyDatabase::readExists(QStringLiteral("Vendor::assignFromPurchaser"),
                                           QStringLiteral("SELECT 1 FROM KONTO_BANKOWE WHERE "
                                                          "ID_BANKU = ?"),
                                           {accountIdent}))
                break;
        }
        // Stored together with the issuer, so an issuer that is never saved leaves no account.
        m_mainBank = Bank(accountIdent, purchaser.getBankName(), purchaser.getBankNumber(),
                          purchaser.getBankSwift(), purchaser.getBankAddress(), QString());
        m_pendingMainBank = true;
    }
    m_companyType = purchaser.getCompanyType();
    // 0 stands for no picture, so the new issuer starts with none and prints none.
    m_logoImage = 0;
    m_signatureImage = 0;
    m_backgroundImage = 0;
    m_printLogo = false;
    m_printSignature = false;
    m_printBackground = false;
}

// ---- pictures -----------------------------------------------------------------------------

void purgeImageIfDeleted(int imageId)
{
    // 0 means that no picture was set, so there is nothing to look up.
    if (imageId == 0)
        return;
    ImageHandler image;
    // A picture still active is kept, and one that cannot be loaded is passed over. In this code
    // the call comes after the issuer rows have been changed, so that they no longer name the
    // picture when it goes.
    if (image.load(imageId) && !image.isActive())
        image.remove();
}

void purgeImagesIfDeleted(int logoId, int signatureId, int backgroundId)
{
    purgeImageIfDeleted(logoId);
    purgeImageIfDeleted(signatureId);
    purgeImageIfDeleted(backgroundId);
}

// Acts only when a chosen picture was changed to none. Every visible issuer using the old one in
// any of its three roles is loaded, freed of it and saved, and then the picture is purged if it
// was marked deleted.
void Vendor::clearImageFromVendors(const QString &newChoice, const QString &oldChoice)
{
    if (!newChoice.isEmpty() || oldChoice.isEmpty())
        return;
    const int id = imageIdFromText(oldChoice, false);
    if (id == 0)
        return;
    const QStringList idents = PartyDatabase::readTexts(
        QStringLiteral("Vendor::clearImageFromVendors"),
        QStringLiteral("SELECT IDENT FROM SPRZEDAWCY WHERE (BACKGROUND_IMG = ? OR LOGO_IMG = ? "
                       "OR SIGNATURE_IMG = ?) AND (WIDOCZNY = 1)"),
        {qint64(id), qint64(id), qint64(id)});
    if (idents.isEmpty())
        return;
    for (const QString &ident : idents) {
        Vendor vendor;
        if (!vendor.load(ident, true))
            continue;
        // load does not set the stored ident. Without this line save would treat the record as new
        // and refuse it, as its ident already exists.
        vendor.setStoredIdent(ident);
        // The roles are tested one by one, because the same picture may serve as background, logo
        // and signature at once, and other pictures must stay.
        if (vendor.m_backgroundImage == id)
            vendor.m_backgroundImage = 0;
        if (vendor.m_logoImage == id)
            vendor.m_logoImage = 0;
        if (vendor.m_signatureImage == id)
            vendor.m_signatureImage = 0;
        // Goes through the full save with history, so an issuer in use keeps its earlier version
        // with the old picture.
        vendor.save(1);
    }
    purgeImageIfDeleted(id);
}

namespace {

// The live row of the issuer and its history rows: the ident itself, or (a prefix of) it
// followed by a history stamp. The ident is compared as text, never used as a pattern.
bool isRowOfVendor(const QString &candidate, const QString &ident)
{
    if (candidate == ident)
        return true;
    // The stamp must end the text, with or without a # and a number after it. The dot option lets
    // an ident that contains a line break match as well.
    static const QRegularExpression stamp(
        QStringLiteral("^(.*)\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}(#\\d+)?$"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = stamp.match(candidate);
    if (!match.hasMatch())
        return false;
    const QString base = match.captured(1);
    // With a # number the ident may have been cut shorter to make room, so a non-empty beginning
    // of it is accepted.
    if (!match.captured(2).isEmpty())
        return ident.startsWith(base) && !base.isEmpty();
    // Without the number the ident is cut at 80 characters at most. For ABC, the row ABC2024-01-31
    // 10:20:30 belongs to it, while ABCD2024-01-31 10:20:30 does not, because ABCD is not ABC.
    return base == ident.left(80);
}

} // namespace

// Sets one picture role on the issuer's live row and on its history rows, in one transaction.
// Unlike save it rewrites the old versions and adds no new one. imageType 1 is the logo, 2 the
// signature and 4 the background; other values are refused with message 186.
void Vendor::replaceImageEverywhere(const QString &ident, int imageId, int imageType)
{
    QString column;
    if (imageType == 1)
        column = QStringLiteral("LOGO_IMG");
    else if (imageType == 2)
        column = QStringLiteral("SIGNATURE_IMG");
    else if (imageType == 4)
        column = QStringLiteral("BACKGROUND_IMG");
    // An imageId of 0 is allowed and takes the picture away. The column can be only one of the
    // three literals above or empty; it is joined into the SQL text because a parameter cannot
    // stand for a column name.
    if (imageId < 0 || column.isEmpty() || ident.isEmpty()) {
        showNumberedMessage(186);
        return;
    }
    QList<int> oldImages;
    const bool ok = PartyDatabase::inTransaction(
        QStringLiteral("Vendor::replaceImageEverywhere"),
        [&](fb::Attachment &db, fb::Transaction &tx) {
            // Fetches more rows than needed and leaves the exact choice to isRowOfVendor. Only the
            // first 60 characters are asked for, because a history row may hold a shortened ident:
            // with one of 90 characters, the full text would miss a row that kept 80. The left
            // join keeps rows that have no picture, so they receive the new one too.
            const std::vector<RecordRow> rows = PartyDatabase::selectRows(
                db, tx,
                QStringLiteral("SELECT s.IDENT, s.") + column
                    + QStringLiteral(" AS IMG, i.DELETED FROM SPRZEDAWCY s LEFT JOIN IMAGES i ON "
                                     "i.ID = s.")
                    + column + QStringLiteral(" WHERE s.IDENT STARTING WITH ?"),
                {ident.left(qMin<qsizetype>(ident.size(), 60))});
            for (const RecordRow &row : rows) {
                const QString candidate = row.text(QStringLiteral("IDENT"));
                if (!isRowOfVendor(candidate, ident))
                    continue;
                const int old = row.integer(QStringLiteral("IMG"));
                // Only pictures already marked deleted are candidates for the purge. Several rows
                // may name the same one, so it is noted once.
                if (row.integer(QStringLiteral("DELETED")) == 1 && !oldImages.contains(old))
                    oldImages << old;
                PartyDatabase::execute(db, tx,
                                       QStringLiteral("UPDATE SPRZEDAWCY SET ") + column
                                           + QStringLiteral(" = ? WHERE IDENT = ?"),
                                       {qint64(imageId), candidate});
            }
        });
    if (!ok) {
        showNumberedMessage(186);
        return;
    }
    // Waits for the transaction to succeed, since until then the rows still name the old pictures.
    for (int id : oldImages)
        purgeImageIfDeleted(id);
}
