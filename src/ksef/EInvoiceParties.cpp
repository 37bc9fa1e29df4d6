/*
 * Writes the parties of the invoice, its issue date, the footer and free key and value notes into
 * the document tree. The seller, buyer and third party each become a Purchaser and pass through
 * writeContact and writeParty, where a role of 0, 1 or 2 selects the rules for identification and
 * address. Writing the buyer also sets m_euVatBuyer, which the VAT rate lookups for rows and
 * totals read, so the buyer has to come before them. Elements appear in the order of the calls.
 */
#include "EInvoice.h"

#include "KsefClock.h"
#include "KsefCodeTables.h"

#include <Address.h>
#include <Purchaser.h>
#include <Vendor.h>

#include <Converter.h>
#include <IdentifierChecks.h>
#include <MessageBox.h>
#include <QuestionCatalogue.h>
#include <TextUtilities.h>

namespace {

// The country code of an address as the schema's country list names it: Greece is "GR"
// there, while its VAT prefix is "EL".
QString addressCountryCode(const QString &storedCode)
{
    const QString code = ksefCountryCode(storedCode);
    return code == QLatin1String("EL") ? QStringLiteral("GR") : code;
}

} // namespace

bool EInvoice::loadVendor(Vendor &vendor, const QString &ident)
{
    return vendor.load(ident, true);
}

bool EInvoice::loadPurchaser(Purchaser &purchaser, const QString &ident)
{
    return purchaser.load(ident, true);
}

void EInvoice::writeSeller(const QString &sellerIdent)
{
    Vendor vendor;
    loadVendor(vendor, sellerIdent);
    EInvoiceElement *seller = m_root->appendChild(QStringLiteral("tns:Podmiot1"));
    // The vendor is copied into a Purchaser so that the seller shares the writing code of the
    // other parties; role 0 brings back the seller's own rules.
    Purchaser party;
    party.assignFromVendor(vendor);
    writeContact(seller, party, 0, vendor.includesVatPlPrefix());
}

// Writes the buyer and returns the buyer's country code as mapped by ksefCountryCode. The receiver
// is loaded here just for the two flags at the end of the element.
QString EInvoice::writeBuyer(const QString &buyerIdent, const QString &receiverIdent)
{
    Purchaser buyer;
    loadPurchaser(buyer, buyerIdent);
    EInvoiceElement *element = m_root->appendChild(QStringLiteral("tns:Podmiot2"));
    writeContact(element, buyer, 1, false);
    Purchaser receiver;
    // An empty identifier skips the load. Without a loaded receiver both flags below become "2",
    // the same as for a receiver that is neither.
    const bool receiverLoaded = !receiverIdent.isEmpty() && loadPurchaser(receiver, receiverIdent);
    element->appendChild(QStringLiteral("tns:JST"))
        ->setText(receiverLoaded && receiver.isJst() ? QStringLiteral("1") : QStringLiteral("2"));
    element->appendChild(QStringLiteral("tns:GV"))
        ->setText(receiverLoaded && receiver.isGv() ? QStringLiteral("1") : QStringLiteral("2"));
    // Must be set before computeTaxTotals, writeInvoiceRows or writeOrderRow run, since they pass
    // it to ksefVatRateCode and would otherwise pick codes from an old value.
    m_euVatBuyer = isEuVatRegisteredBuyer(buyer.getAddress().getCountryCode(), buyer.getNip());
    return ksefCountryCode(buyer.getAddress().getCountryCode());
}

void EInvoice::writeThirdParty(const QString &receiverIdent)
{
    // No receiver, or one that cannot be loaded, means no Podmiot3 at all.
    Purchaser receiver;
    if (receiverIdent.isEmpty() || !loadPurchaser(receiver, receiverIdent))
        return;
    EInvoiceElement *third = m_root->appendChild(QStringLiteral("tns:Podmiot3"));
    writeContact(third, receiver, 2, false);
    // The role starts at "2" and is replaced by "8" for a JST or else by "10" for a GV, so JST
    // wins when both hold.
    QString role = QStringLiteral("2");
    if (receiver.isJst())
        role = QStringLiteral("8");
    else if (receiver.isGv())
        role = QStringLiteral("10");
    third->appendChild(QStringLiteral("tns:Rola"))->setText(role);
    // One element carries one role, so a receiver that is both gets a second complete Podmiot3:
    // the first has role "8", this one "10".
    if (receiver.isJst() && receiver.isGv()) {
        EInvoiceElement *second = m_root->appendChild(QStringLiteral("tns:Podmiot3"));
        writeContact(second, receiver, 2, false);
        second->appendChild(QStringLiteral("tns:Rola"))->setText(QStringLiteral("10"));
    }
}

void EInvoice::writeContact(EInvoiceElement *parent, const Purchaser &party, int role,
                            bool withPrefix)
{
    writeParty(parent, party, role, withPrefix, true);
}

void EInvoice::writeParty(EInvoiceElement *parent, const Purchaser &party, int role,
                          bool withPrefix, bool withContactData)
{
    // The prefix has to be written first to stand ahead of the identification, as children keep
    // their order of creation.
    if (withPrefix)
        parent->setChildValue(QStringLiteral("tns:PrefiksPodatnika"), QStringLiteral("PL"));
    writeIdentification(parent, party, role);
    writeAddress(parent, party.getAddress(), role);
    // The container is created only when there is an email or a phone to put in it.
    if (withContactData && (!party.getEmail().isEmpty() || !party.getPhone().isEmpty())) {
        EInvoiceElement *contact = parent->appendChild(QStringLiteral("tns:DaneKontaktowe"));
        addTextElement(contact, QStringLiteral("tns:Email"), party.getEmail(), false);
        addTextElement(contact, QStringLiteral("tns:Telefon"), party.getPhone(), false);
    }
}

// Picks one kind of identifier by the first rule that fits: the internal number of a third party,
// the seller's NIP whatever the country, BrakID when no number is stored, NIP for Poland, KodUE
// with NrVatUE for a country with an EU VAT prefix, and NrID for the rest. The order of the tests
// is the priority, so a third party with both an internal number and a NIP is identified by the
// former.
void EInvoice::writeIdentification(EInvoiceElement *parent, const Purchaser &party, int role)
{
    EInvoiceElement *identification
        = parent->appendChild(QStringLiteral("tns:DaneIdentyfikacyjne"));
    const QString country = ksefCountryCode(party.getAddress().getCountryCode());
    const QString nip = normalizeNip(party.getNip());
    if (role == 2 && !party.getInternalId().isEmpty()) {
        identification->setChildValue(QStringLiteral("tns:IDWew"), party.getInternalId());
    } else if (role == 0) {
        identification->setChildValue(QStringLiteral("tns:NIP"), nip);
    } else if (party.getNip().isEmpty()) {
        identification->setChildValue(QStringLiteral("tns:BrakID"), QStringLiteral("1"));
    } else if (country == QLatin1String("PL")) {
        identification->setChildValue(QStringLiteral("tns:NIP"), nip);
    } else if (!findEuVatPrefix(country).isEmpty()) {
        // The country is not passed through addressCountryCode here: a Greek "EL" is the VAT
        // prefix wanted in this place, while writeAddress turns the same code into "GR".
        identification->setChildValue(QStringLiteral("tns:KodUE"), country);
        identification->setChildValue(QStringLiteral("tns:NrVatUE"), stripCountryPrefix(nip));
    } else {
        // The country is optional before NrID; an empty one would not be a country code.
        if (!country.isEmpty())
            identification->setChildValue(QStringLiteral("tns:KodKraju"),
                                          addressCountryCode(country));
        identification->setChildValue(QStringLiteral("tns:NrID"), nip);
    }
    QString name;
    // Type 0 is named by its company, any other by first name and surname. Trimming removes the
    // joining space when one of the two is empty, and with both empty no Nazwa is written.
    if (party.getCompanyType() == 0)
        name = leftText(party.getCompany(), 512);
    else
        name = QString(party.getFirstName() + QLatin1Char(' ') + party.getSurname()).trimmed();
    addTextElement(identification, QStringLiteral("tns:Nazwa"), name, false);
}

void EInvoice::writeAddress(EInvoiceElement *parent, const Address &address, int role)
{
    QString country = addressCountryCode(address.getCountryCode());
    const QString line = leftText(address.getOneLine(false), 512).trimmed();
    if (role != 0 && (country.isEmpty() || line.isEmpty()))
        return; // optional for the buyer and third parties, and unusable without both
    if (country.isEmpty())
        country = QStringLiteral("PL"); // the seller is a Polish taxpayer
    EInvoiceElement *element = parent->appendChild(QStringLiteral("tns:Adres"));
    element->setChildValue(QStringLiteral("tns:KodKraju"), country);
    element->setChildValue(QStringLiteral("tns:AdresL1"), line);
}

// Returns false only when the user cancels. P_1 has not been set by then, so the caller must not
// go on with the document.
bool EInvoice::writeIssueDate(EInvoiceElement *fa, const QDate &issueDate)
{
    // P_1 is a Polish date: "today" is Poland's, whatever zone the computer is set to, and
    // KSeF's own once its clock is known to differ from this computer's: a date put right is
    // one KSeF takes.
    const QDate today = KsefClock::sendToday();
    if (issueDate == today) {
        fa->setChildValue(QStringLiteral("tns:P_1"), formatDateIso(today));
        return true;
    }
    // Asked only when the stored date differs from today. "No" keeps the stored date, cancel
    // stops, and any other answer moves the invoice to today.
    const int answer = askCustomQuestion(20, 1, false);
    if (answer == mrNo) {
        fa->setChildValue(QStringLiteral("tns:P_1"), formatDateIso(issueDate));
        return true;
    }
    if (answer == mrCancel)
        return false;
    fa->setChildValue(QStringLiteral("tns:P_1"), formatDateIso(today));
    return true;
}

void EInvoice::writeFooter(Vendor vendor, const QString &footerText)
{
    const QString bdo = vendor.getBdo();
    const QString regon = vendor.getRegon();
    // Leaving early avoids an empty Stopka. The inner containers are likewise created only when
    // they will hold something.
    if (bdo.isEmpty() && regon.isEmpty() && footerText.isEmpty())
        return;
    EInvoiceElement *footer = m_root->appendChild(QStringLiteral("tns:Stopka"));
    if (!footerText.isEmpty())
        footer->appendChild(QStringLiteral("tns:Informacje"))
            ->setChildValue(QStringLiteral("tns:StopkaFaktury"), footerText);
    if (!regon.isEmpty() || !bdo.isEmpty()) {
        EInvoiceElement *registers = footer->appendChild(QStringLiteral("tns:Rejestry"));
        if (!regon.isEmpty())
            registers->setChildValue(QStringLiteral("tns:REGON"), regon);
        if (!bdo.isEmpty())
            registers->setChildValue(QStringLiteral("tns:BDO"), bdo);
    }
}

void EInvoice::writeAdditionalDescription(EInvoiceElement *fa, const QString &key,
                                          const QString &value)
{
    if (value.isEmpty())
        return;
    // Uses appendChild and not setChildValue, so each call adds a further entry, even under a key
    // already used.
    EInvoiceElement *description = fa->appendChild(QStringLiteral("tns:DodatkowyOpis"));
    description->setChildValue(QStringLiteral("tns:Klucz"), key);
    // The schema's text holds at most 256 characters.
    description->setChildValue(QStringLiteral("tns:Wartosc"), leftText(value, 256));
}
