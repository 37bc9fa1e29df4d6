#pragma once

#include "Address.h"
#include "Bank.h"
#include "ISmartClass.h"
#include "IdentityCard.h"
#include "RecordRow.h"

#include <Converter.h>

#include <QString>
#include <QStringList>

#include <optional>

class DataAccessI;
class TavComboBox;
class TComboBoxSmartPurchaser;
class TListBoxTav;
class Vendor;
namespace Envelope {
struct Person;
}

// The label that stands for all customers in group choices; never a group.
inline const QString kAllPurchasersLabel = QStringLiteral("-- wszyscy --");

// The history ident of a party row: the first 80 characters of the ident followed by the
// date and time "yyyy-MM-dd hh:mm:ss". When that ident is already taken in the table
// (two saves within one second), a counter "#n" makes it unique; the result never exceeds
// the 100 characters of the ident columns.
QString makeArchivedIdent(const QString &ident);

// The customer: one row of KONTRAHENCI. Documents name it in ID_KONTRAHENTA/ID_ODBIORCY and
// its history rows in ID_KONTRAHENTA2/ID_ODBIORCY2. A save (with its history row, the
// re-pointed documents and every renamed reference) is one transaction.
namespace fb {
class Attachment;
class Transaction;
} // namespace fb

class Purchaser : public ISmartClass
{
public:
    Purchaser();
    // Values in the order ident, NIP, address, identity card, first name, surname, company,
    // phone, fax, printed e-mail, REGON, bank name, account number, discount, remarks,
    // registration number, SWIFT, bank address, web address, internal id, payment form,
    // payment term, document kind, currency, PESEL, sending e-mail, note, default account,
    // receiver, split payment, company type, JST, GV, stored ident, visible, show comments.
    Purchaser(const QString &ident, const QString &nip, const Address &address,
              const IdentityCard &identityCard, const QString &firstName, const QString &surname,
              const QString &company, const QString &phone, const QString &fax,
              const QString &email, const QString &regon, const QString &bankName,
              const QString &bankNumber, double discount, const QString &remarks,
              const QString &registrationNumber, const QString &bankSwift,
              const QString &bankAddress, const QString &www, const QString &internalId,
              const QString &paymentForm, const QString &paymentTerm, const QString &documentKind,
              const QString &currency, const QString &pesel, const QString &sendingEmail,
              const QString &note, const QString &defaultAccount, const QString &receiver,
              bool splitPayment, int companyType, bool jst, bool gv, const QString &storedIdent,
              bool visible, bool showComments);
    ~Purchaser() override;

    void clear();

    // ---- storage --------------------------------------------------------------------
    // Positions table KONTRAHENCI on the row (message 112 when asked and missing).
    bool locate(const QString &ident, bool showMessage, bool caseInsensitive = false);
    // Message 69 on a read failure; the object is cleared when nothing is loaded. The row
    // read is remembered as loaded.
    bool load(const QString &ident, bool showMessage);
    // This record is the customer `loaded` showed, edited: an update replaces the stored
    // customer only while it still holds, in every column the update writes, what `loaded`
    // read (or last saved).
    void setLoadedFrom(const Purchaser &loaded) { m_loaded = loaded.m_loaded; }
    // Writes every field into the cursor's row (append or edit state) and posts it.
    void post(DataAccessI &cursor);
    // Message 41 for an empty ident; insert or update by the stored ident. False (message
    // 65, nothing changed) when the database refused the save.
    bool save(int historyFlag);
    // Message 70 when the ident is taken (live, removed or history row).
    bool insert();
    // historyFlag 1 writes a history row when documents name the stored ident. A customer
    // loaded (or set loaded) and changed on another workstation since is not written: the
    // user is told so and it gives false; message 112 when it was deleted meanwhile.
    bool update(int historyFlag);
    // Other customers' ODBIORCA follows a changed ident (its own transaction).
    void renameReceiverReferences();
    // Deletes customers no document names; only marks the others removed (message 109).
    // Each customer in one transaction that holds its row while it looks for documents, so a
    // document saved meanwhile on another workstation is either seen (the customer is only
    // marked) or refused as naming a record that is gone. Message 38 (with the cause) when a
    // customer is no longer stored or the transaction fails: then it gives false.
    static bool remove(const QStringList &idents, bool showMessage);
    static bool isReceiverOfOthers(const QString &ident);

    // ---- comparison and copying -----------------------------------------------------
    // 1 printed data differs, 2 other data differs, 0 equal.
    int differs(const Purchaser &other) const;
    // Fills this new customer from an issuer, under the first free of X, X_1, X_2 ...
    void assignFromVendor(const Vendor &vendor);
    void addToGroup(const QString &groupName);
    bool hasIdent() const { return !m_ident.isEmpty(); }

    // ---- module state and lists -------------------------------------------------------
    static void setDefaultIdent(const QString &ident);
    static QString getDefaultIdent();
    static void setFilterGroup(const QString &groupName);
    static QString getFilterGroup();
    // A grid column title; anything not a column of the list sorts by NOTATKA.
    static void setSortColumn(const QString &column);
    static QString getSortClause();
    // " WHERE WIDOCZNY = 1 [AND (...)]" with the phrase as bound values.
    static SqlFragment buildSearchCondition(const QString &phrase);
    // Reopens the customer list query (customer tab) and returns its row count; -1 when no
    // list could be read (the server away), the rows shown staying as they were.
    static int refreshList(const QString &phrase);
    // The same query as the search dialog uses it.
    static int searchList(const QString &phrase);
    static bool locateInList(const QString &ident, bool showMessage);
    // The visible customer whose NIP without dashes equals the given one (dashes, blanks
    // and a country prefix are ignored); empty when none.
    static QString findIdentByNip(const QString &nip);
    // While one lives, the customer lists the selectors are filled with are read once per
    // group: the selectors one action fills (start-up fills six of them) show the
    // same reading. Only for spans that store no customer.
    class ListReadingScope
    {
    public:
        ListReadingScope();
        ~ListReadingScope();
        ListReadingScope(const ListReadingScope &) = delete;
        ListReadingScope &operator=(const ListReadingScope &) = delete;
    };
    // Reads the selectors' customer list ahead, on a connection of its own (the start-up's,
    // on its thread), together with the state of the customer table it was read in. The
    // first shared reading of a reading scope takes it instead of reading the list again
    // when the table is still in that state (no row added, changed or removed since).
    static void readListAhead(fb::Attachment &db, fb::Transaction &tx);
    // Whether a list read ahead waits to be taken (or refused as out of date).
    static bool hasListReadAhead();
    static void fillIdentCombo(TavComboBox *combo, const QString &groupName, bool withEmptyItem);
    static void fillSmartCombo(TComboBoxSmartPurchaser *combo, const QString &groupName,
                               bool withEmptyItem);
    // Chooses the default customer among the combo's entries, as a fill does for an empty
    // field; with none set (or not stored) the field stays empty.
    static void chooseDefaultIn(TavComboBox *combo);
    // Fills the combo with the entries another selector was just filled with for the same
    // group (its own empty first entry when asked), without reading the customers again.
    static void fillSmartComboFrom(TComboBoxSmartPurchaser *combo,
                                   const TComboBoxSmartPurchaser &filled, bool withEmptyItem);
    static void fillIdentList(TListBoxTav *list, const QString &groupName);

    // ---- printout texts ---------------------------------------------------------------
    QString getDetailsBlock(bool withBankExtras, int language, bool withPesel) const;
    QString getForeignDetailsBlock(int language) const;
    QString getPayerBlock() const;
    QString getNameLine() const;
    QString getDisplayName() const;
    QString getPersonName() const;
    QString getNameAndAddress() const;
    QString getBankText(bool withSwiftLine) const;
    void fillEnvelopePerson(Envelope::Person &person) const;

    // ---- getters ----------------------------------------------------------------------
    QString getIdent() const { return m_ident; }
    QString getStoredIdent() const { return m_storedIdent; }
    QString getNip() const { return m_nip; }
    QString getFirstName() const { return m_firstName; }
    QString getSurname() const { return m_surname; }
    QString getCompany() const { return m_company; }
    QString getPhone() const { return m_phone; }
    QString getFax() const { return m_fax; }
    QString getEmail() const { return m_email; }
    QString getRegon() const { return m_regon; }
    QString getWww() const { return m_www; }
    QString getPesel() const { return m_pesel; }
    QString getNote() const { return m_note; }
    QString getRemarks() const { return m_remarks; }
    QString getInternalId() const { return m_internalId; }
    QString getRegistrationNumber() const { return m_registrationNumber; }
    QString getPaymentForm() const { return m_paymentForm; }
    QString getPaymentTerm() const { return m_paymentTerm; }
    QString getDocumentKind() const { return m_documentKind; }
    QString getCurrency() const { return m_currency; }
    QString getSendingEmail() const { return m_sendingEmail; }
    QString getDefaultAccount() const { return m_defaultAccount; }
    QString getReceiver() const { return m_receiver; }
    double getDiscount() const { return m_discount; }
    bool isVisible() const { return m_visible; }
    bool isSplitPayment() const { return m_splitPayment; }
    int getCompanyType() const { return m_companyType; }
    bool showsComments() const { return m_showComments; }
    bool isJst() const { return m_jst; }
    bool isGv() const { return m_gv; }
    QString getBankName() const { return m_bank.getName(); }
    QString getBankNumber() const { return m_bank.getNumber(); }
    QString getBankSwift() const { return m_bank.getSwift(); }
    QString getBankAddress() const { return m_bank.getAddress(); }
    const Bank &getBank() const { return m_bank; }
    const Address &getAddress() const { return m_address; }
    const IdentityCard &getIdentityCard() const { return m_identityCard; }

    // The record's columns (USUNIETY not included) as written by post.
    void writeRow(RecordRow &row) const;
    void readRow(const RecordRow &row);

private:
    Bank m_bank;
    Address m_address;
    IdentityCard m_identityCard;
    QString m_ident;
    QString m_storedIdent;
    QString m_nip;
    QString m_firstName;
    QString m_surname;
    QString m_company;
    QString m_phone;
    QString m_fax;
    QString m_email;
    QString m_regon;
    QString m_www;
    QString m_pesel;
    QString m_note;
    QString m_remarks;
    QString m_internalId;
    QString m_registrationNumber;
    QString m_paymentForm;
    QString m_paymentTerm;
    QString m_documentKind;
    QString m_currency;
    QString m_sendingEmail;
    QString m_defaultAccount;
    QString m_receiver;
    double m_discount = 0.0;
    bool m_visible = true;
    bool m_splitPayment = false;
    int m_companyType = 0;
    bool m_showComments = false;
    bool m_jst = false;
    bool m_gv = false;
    // The stored row as load() read it or the last update wrote it.
    std::optional<RecordRow> m_loaded;
};
