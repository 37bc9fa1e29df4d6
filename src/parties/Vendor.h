#pragma once

#include "Address.h"
#include "Bank.h"
#include "ISmartClass.h"
#include "IdentityCard.h"
#include "RecordRow.h"

#include <Converter.h>

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <utility>

class DataAccessI;
class TavComboBox;
class Purchaser;
struct MailServiceSenderData;
namespace Envelope {
struct Sender;
}
namespace fb {
class Attachment;
class Transaction;
}

// The seven mail templates of an issuer: 1 basic message, 2 payment confirmation,
// 3 payment reminder, 4 demand for payment, 5 interest note, 6 warranty card, 7 KSeF notice.
using MailTexts = std::array<QString, 7>;

// The issuer: one row of SPRZEDAWCY. Documents name it in ID_SPRZEDAWCY (and WYSTAWCA) and
// its history rows in ID_SPRZEDAWCY2. A save (with its history row, the re-pointed documents
// and every renamed reference) is one transaction.
class Vendor : public ISmartClass
{
public:
    Vendor();
    // Every field (visible is always true): the three accounts, address, identity card,
    // ident, numbering scheme, stored ident, NIP, first name, surname, persons 2 to 4,
    // company, phone, fax, sending e-mail, REGON, web address, PESEL, mail server, mail
    // sender name, mail bodies 1-7, mail subjects 1-7, default document, note, printed
    // e-mail, BDO, logo, signature and background image IDs, mail port, print logo, print
    // signature, print background, foreign account, two accounts, VAT prefix, company type.
    Vendor(const Bank &mainBank, const Bank &secondBank, const Bank &foreignBank,
           const Address &address, const IdentityCard &identityCard, const QString &ident,
           const QString &numerationId, const QString &storedIdent, const QString &nip,
           const QString &firstName, const QString &surname, const QString &surname2,
           const QString &surname3, const QString &surname4, const QString &company,
           const QString &phone, const QString &fax, const QString &sendingEmail,
           const QString &regon, const QString &www, const QString &pesel,
           const QString &mailServer, const QString &mailSenderName, const MailTexts &mailBodies,
           const MailTexts &mailSubjects, const QString &defaultDocument, const QString &note,
           const QString &email, const QString &bdo, int logoImage, int signatureImage,
           int backgroundImage, int mailPort, bool printLogo, bool printSignature,
           bool printBackground, bool foreignAccount, bool twoAccounts, bool vatPlPrefix,
           int companyType);
    ~Vendor() override;

    void clear();

    // ---- storage --------------------------------------------------------------------
    bool locate(const QString &ident, bool showMessage);
    static bool locateInList(const QString &ident, bool showMessage);
    // Message 67 on a read failure. Leaves the stored ident as it was. The row read is
    // remembered as loaded.
    bool load(const QString &ident, bool showMessage);
    // This record is the issuer `loaded` showed, edited: an update replaces the stored issuer
    // only while it still holds, in every column the update writes, what `loaded` read (or
    // last saved).
    void setLoadedFrom(const Vendor &loaded) { m_loaded = loaded.m_loaded; }
    // The columns named are taken as loaded from what is stored now: for a change the
    // editing window itself stored meanwhile (a renamed numbering scheme or bank account, a
    // picture replaced in every row of the issuer).
    void refreshLoaded(const QStringList &columns);
    void post(DataAccessI &cursor);
    // Message 41 (no ident), 50 (no numbering scheme); insert or update by the stored ident.
    // False (message 65, nothing changed) when the database refused the save.
    bool save(int historyFlag);
    // Message 68 when the ident is taken. A main account prepared by assignFromPurchaser is
    // stored with the issuer, as is the numbering scheme "standard" it names.
    bool insert();
    // An issuer loaded (or set loaded) and changed on another workstation since is not
    // written: the user is told so and it gives false; message 112 when it was deleted.
    bool update(int historyFlag);
    // The numbering scheme the issuer names is created with its save, in the default format
    // "#N/#MM/#YYYY", unless a scheme of that name exists by then: a fresh database has none.
    void createNumerationWithSave() { m_pendingNumeration = true; }
    // Deletes issuers no document names (purging their deleted pictures); only marks the
    // others removed (message 109). Each issuer in one transaction that holds its row while
    // it looks for documents, as Purchaser::remove does.
    static bool remove(const QStringList &idents, bool showMessage);
    static void setNumerationId(const QString &ident, const QString &numerationId);

    // ---- comparison and copying -----------------------------------------------------
    int differs(const Vendor &other) const;
    // Fills this new issuer from a customer under the first free of X, X_1, X_2 ...; the
    // main account (when the customer has bank data) and the numbering scheme "standard"
    // are prepared here and stored only when the issuer is saved.
    void assignFromPurchaser(const Purchaser &purchaser);

    // ---- pictures ---------------------------------------------------------------------
    void setLogoImage(int id) { m_logoImage = id; }
    void setSignatureImage(int id) { m_signatureImage = id; }
    void setBackgroundImage(int id) { m_backgroundImage = id; }
    void setStoredIdent(const QString &ident) { m_storedIdent = ident; }
    // Takes a deleted picture (old choice "ID: NAME", new choice empty) off every visible
    // issuer that uses it, then purges it.
    static void clearImageFromVendors(const QString &newChoice, const QString &oldChoice);
    // Gives the live row and every history row of the issuer the picture in the column of
    // the type (1 logo, 2 signature, 4 background); message 186 on failure.
    static void replaceImageEverywhere(const QString &ident, int imageId, int imageType);

    // ---- module state and lists -------------------------------------------------------
    static void setCurrentIdent(const QString &ident);
    static QString getCurrentIdent();
    static void setSortColumn(const QString &column);
    static QString getSortClause();
    static SqlFragment buildSearchCondition(const QString &text);
    // Reopens the issuer list query and returns its row count; -1 when no list could be
    // read (the server away), the rows shown staying as they were.
    static int refreshList(const QString &text);
    static void fillIdentCombo(TavComboBox *combo, bool emptyFirstItem);

    // ---- printout texts, accounts, mail -----------------------------------------------
    QString getPersonName() const;
    QString getPrintName() const;
    QString getDisplayName() const;
    QString getNameAndAddress() const;
    QString getIssuerBlock() const;
    QString getDetailsBlock(int documentLanguage, bool includePesel) const;
    QString getForeignDetailsBlock(int layout) const;
    const Bank &getBankForCurrency(const QString &currency) const;
    std::pair<QString, QString> getBankAccountTexts(const QString &currency,
                                                    bool withDetails) const;
    void fillMailSenderData(MailServiceSenderData &data, int templateIndex) const;
    void fillEnvelopeSender(Envelope::Sender &sender) const;
    void fillSignatureCombo(TavComboBox *combo) const;
    bool hasCompleteAddress() const;
    QString getBirthDateFromPesel() const;

    // ---- getters ----------------------------------------------------------------------
    QString getIdent() const { return m_ident; }
    QString getStoredIdent() const { return m_storedIdent; }
    QString getNumerationId() const { return m_numerationId; }
    QString getFirstName() const { return m_firstName; }
    QString getSurname() const { return m_surname; }
    QString getSurname2() const { return m_surname2; }
    QString getSurname3() const { return m_surname3; }
    QString getSurname4() const { return m_surname4; }
    QString getCompany() const { return m_company; }
    QString getNip() const { return m_nip; }
    QString getRegon() const { return m_regon; }
    QString getBdo() const { return m_bdo; }
    QString getPesel() const { return m_pesel; }
    QString getPhone() const { return m_phone; }
    QString getFax() const { return m_fax; }
    QString getWww() const { return m_www; }
    QString getEmail() const { return m_email; }
    QString getSendingEmail() const { return m_sendingEmail; }
    QString getMailServer() const { return m_mailServer; }
    QString getMailSenderName() const { return m_mailSenderName; }
    // Template number 1..7; empty for any other.
    QString getMailSubject(int number) const;
    QString getMailBody(int number) const;
    QString getMailSubject1() const { return getMailSubject(1); }
    QString getMailSubject2() const { return getMailSubject(2); }
    QString getMailSubject3() const { return getMailSubject(3); }
    QString getMailSubject4() const { return getMailSubject(4); }
    QString getMailSubject5() const { return getMailSubject(5); }
    QString getMailSubject6() const { return getMailSubject(6); }
    QString getMailSubject7() const { return getMailSubject(7); }
    QString getMailBody1() const { return getMailBody(1); }
    QString getMailBody2() const { return getMailBody(2); }
    QString getMailBody3() const { return getMailBody(3); }
    QString getMailBody4() const { return getMailBody(4); }
    QString getMailBody5() const { return getMailBody(5); }
    QString getMailBody6() const { return getMailBody(6); }
    QString getMailBody7() const { return getMailBody(7); }
    const MailTexts &getMailSubjects() const { return m_mailSubjects; }
    const MailTexts &getMailBodies() const { return m_mailBodies; }
    QString getDefaultDocument() const { return m_defaultDocument; }
    QString getNote() const { return m_note; }
    int getLogoImage() const { return m_logoImage; }
    int getSignatureImage() const { return m_signatureImage; }
    int getBackgroundImage() const { return m_backgroundImage; }
    int getMailPort() const { return m_mailPort; }
    int getCompanyType() const { return m_companyType; }
    bool printsLogo() const { return m_printLogo; }
    bool printsSignature() const { return m_printSignature; }
    bool printsBackground() const { return m_printBackground; }
    bool usesForeignAccount() const { return m_foreignAccount; }
    bool printsTwoAccounts() const { return m_twoAccounts; }
    bool includesVatPlPrefix() const { return m_vatPlPrefix; }
    bool isVisible() const { return m_visible; }
    const Bank &getMainBank() const { return m_mainBank; }
    const Bank &getSecondBank() const { return m_secondBank; }
    const Bank &getForeignBank() const { return m_foreignBank; }
    const Address &getAddress() const { return m_address; }
    const IdentityCard &getIdentityCard() const { return m_identityCard; }
    // True while a main account made by assignFromPurchaser waits to be stored with it.
    bool hasPendingMainBank() const { return m_pendingMainBank; }

    void writeRow(RecordRow &row) const;
    void readRow(const RecordRow &row);

private:
    void createPendingNumeration(fb::Attachment &db, fb::Transaction &tx) const;

    Bank m_mainBank;
    Bank m_secondBank;
    Bank m_foreignBank;
    Address m_address;
    IdentityCard m_identityCard;
    QString m_ident;
    QString m_numerationId;
    QString m_storedIdent;
    QString m_nip;
    QString m_firstName;
    QString m_surname;
    QString m_surname2;
    QString m_surname3;
    QString m_surname4;
    QString m_company;
    QString m_phone;
    QString m_fax;
    QString m_sendingEmail;
    QString m_regon;
    QString m_www;
    QString m_pesel;
    QString m_mailServer;
    QString m_mailSenderName;
    MailTexts m_mailBodies;
    MailTexts m_mailSubjects;
    QString m_defaultDocument;
    QString m_note;
    QString m_email;
    QString m_bdo;
    int m_logoImage = 0;
    int m_signatureImage = 0;
    int m_backgroundImage = 0;
    int m_mailPort = 0;
    bool m_printLogo = false;
    bool m_printSignature = false;
    bool m_printBackground = false;
    bool m_foreignAccount = false;
    bool m_twoAccounts = false;
    bool m_vatPlPrefix = false;
    bool m_visible = true;
    int m_companyType = 0;
    bool m_pendingMainBank = false;
    bool m_pendingNumeration = false;
    // The stored row as load() read it or the last update wrote it.
    std::optional<RecordRow> m_loaded;
};

// Picture housekeeping after an issuer let go of a picture: a picture marked deleted
// leaves the table once nothing refers to it any more.
void purgeImageIfDeleted(int imageId);
void purgeImagesIfDeleted(int logoId, int signatureId, int backgroundId);
