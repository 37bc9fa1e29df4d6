/*
 * Decides whether a stored invoice fits what KSeF accepts and tells the user what stands in the
 * way. The small checks take plain values and return true when they fit; on a misfit they show the
 * message themselves, so a caller only passes the false on. validateInvoiceForKsef() reads the
 * document and its lines and runs the checks in order: parties, currency, exemption basis, lines,
 * a correction's prices, then date and texts. It stops at the first false, so one call shows one
 * message at most. Nothing is written to the database.
 */
#include "KsefInvoiceValidator.h"

#include "KsefClock.h"

#include <Address.h>
#include <Bank.h>
#include <CountriesCodes.h>
#include <Converter.h>
#include <DataAccess.h>
#include <IdentifierChecks.h>
#include <ILogging.h>
#include <MessageBox.h>
#include <MessageCatalogue.h>
#include <Purchaser.h>
#include <TableIndex.h>
#include <Vendor.h>

#include <QHash>
#include <QRegularExpression>

namespace {

// Genitive forms, since they are set into sentences such as "Nie wprowadzono miasta dla %1". They
// are translated separately from the sentence, by roleText().
const QString kBuyer = QStringLiteral("nabywcy");
const QString kSeller = QStringLiteral("sprzedawcy");
const QString kRecipient = QStringLiteral("odbiorcy");

// Every refusal is told in the interface's language: the caller hands the Polish text, its
// places (%1…) filled by what names the case.
bool refuse(const QString &text)
{
    // The constant false lets a check end in "condition || refuse(…)": the right side runs, and
    // the message appears, only when the condition fails.
    showInterfaceMessageBox(mtInformation, text);
    return false;
}

// The party's role ("nabywcy", "sprzedawcy", "odbiorcy") as the interface names it.
QString roleText(const QString &role)
{
    return translateText(role);
}

bool refuseNumbered(int number)
{
    showNumberedMessage(number);
    return false;
}

// Types 3, 4, 5 and 6. For these validateInvoiceForKsef() does not check the VAT rate of the
// lines.
bool isMarginType(int type)
{
    return type >= 3 && type <= 6;
}

} // namespace

bool validateKsefProductId(const QString &productId, int productCodeKind)
{
    // Kind 1 is a GTIN: at most 20 characters, digits only. Other kinds may have 50 characters of
    // any sort, so an identifier of 21 digits is refused as kind 1 and accepted as kind 2. An
    // empty one passes.
    const int limit = productCodeKind == 1 ? 20 : 50;
    if (productId.size() > limit)
        return refuse(translateText(QStringLiteral("Identyfikator towaru w KSeF może zawierać "
                                                   "maksymalnie %1 znaków."))
                          .arg(limit));
    if (productCodeKind == 1) {
        for (const QChar c : productId) {
            // Compared with '0' to '9' because QChar::isDigit() would also accept the digits of
            // other scripts.
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return refuse(translateText(
                    QStringLiteral("Identyfikator GTIN w KSeF może zawierać tylko cyfry.")));
        }
    }
    return true;
}

// The text must match exactly, blanks and dots included: "np." and "zw." pass, "np", "zw" and
// "23%" do not. A rate added to the program has to be added here too before its lines can go to
// KSeF.
bool validateKsefVatRate(const QString &rate)
{
    static const QStringList accepted{QStringLiteral("23"),    QStringLiteral("8"),
                                      QStringLiteral("5"),     QStringLiteral("0"),
                                      QStringLiteral("zw."),   QStringLiteral("np I"),
                                      QStringLiteral("np II"), QStringLiteral("np.")};
    return accepted.contains(rate) || refuseNumbered(205);
}

bool validateKsefIssueDate(const QDate &issueDate, const QString &number)
{
    // KSeF dates by Poland's calendar, whatever zone the computer is set to, and by its own
    // clock once that is known to differ from this computer's.
    const QDate today = KsefClock::sendToday();
    // Only a date known to be later than today is refused. An invoice dated today passes, and an
    // invalid date is not judged here.
    if (!issueDate.isValid() || issueDate <= today)
        return true;
    // Of several invoices sent at once, each one held back is named.
    showNumberedMessage(208, translateText(QStringLiteral("Faktura %1: data wystawienia %2 jest "
                                                          "późniejsza niż dzisiejsza data w "
                                                          "Polsce (%3). "))
                                 .arg(number, formatDateIso(issueDate), formatDateIso(today)));
    return false;
}

// A text of exactly the limit passes. The present length is appended to the translated head, so
// the head has to end where a number can follow. size() counts UTF-16 units, so an emoji outside
// the basic plane counts as two.
bool checkKsefTextLength(const QString &text, const QString &messageHead, int limit)
{
    return text.size() <= limit
           || refuse(translateText(messageHead) + QString::number(text.size()));
}

bool validateKsefRemarksLength(const QString &remarks)
{
    return checkKsefTextLength(
        remarks,
        QStringLiteral("Uwagi w KSeF mogą zawierać maksymalnie 256 znaków. Obecnie wprowadzono: "),
        256);
}

bool validateKsefAdditionalTextLength(const QString &additionalText)
{
    return checkKsefTextLength(additionalText,
                               QStringLiteral("Dodatkowy tekst w KSeF może zawierać maksymalnie "
                                              "1000 znaków. Obecnie wprowadzono: "),
                               1000);
}

// Blanks and signs count as well: "0048 123 456 789" has 16 characters and passes, "+48 (12) 345
// 67 89" has 18 and is refused. An empty number passes.
bool validateKsefPhone(const QString &phone, const QString &role)
{
    return phone.size() <= 16
           || refuse(translateText(
                         QStringLiteral("Numer telefonu %1 w KSeF może mieć maksymalnie 16 znaków"))
                         .arg(roleText(role)));
}

bool validateKsefAddress(const Address &address, const QString &role)
{
    // The order decides which gap is told when several parts are missing: house number, postal
    // code, then place. The texts are plain UTF-8 literals, hence fromUtf8() before the
    // translation. A street is not demanded.
    const struct
    {
        QString value;
        const char *head;
        const char *second;
    } parts[] = {
        {address.getHouseNumber(), "Nie wprowadzono numeru domu dla %1.",
         "Wprowadź numer domu w edycji %1."},
        {address.getPostalCode(), "Nie wprowadzono kodu pocztowego dla %1.",
         "Wprowadź kod pocztowy w edycji %1."},
        {address.getPlace(false), "Nie wprowadzono miasta dla %1.", "Wprowadź miasto w edycji %1."},
    };
    for (const auto &part : parts) {
        if (part.value.isEmpty())
            return refuse(translateText(QString::fromUtf8(part.head)).arg(roleText(role))
                          + QLatin1Char('\n')
                          + translateText(QString::fromUtf8(part.second)).arg(roleText(role)));
    }
    return true;
}

// Checks the size only, not the check digit. After the separators are removed, "PL1234563218" has
// 12 characters and 10 digits and passes; "1234567890123" is short enough at 13 characters but has
// more than 12 digits and is refused. Empty passes here, since a buyer may have no NIP; the
// seller's is demanded by validateKsefSellerIdentity().
bool validateKsefNip(const QString &nip, const QString &role)
{
    if (nip.isEmpty())
        return true;
    QString bare = nip;
    removeSeparators(bare);
    return (bare.size() <= 14 && digitsOnly(bare).size() <= 12)
           || refuse(
               translateText(QStringLiteral("NIP %1 został wprowadzony w nieprawidłowym formacie."))
                   .arg(roleText(role)));
}

// Only blanks are taken out before counting, so other separators count towards the 34. A Polish
// IBAN, "PL" and 26 digits, has 28 characters. No account at all is accepted.
bool validateKsefBankAccount(const QString &account)
{
    QString bare = account;
    bare.remove(QLatin1Char(' '));
    return bare.isEmpty() || (bare.size() >= 10 && bare.size() <= 34) || refuseNumbered(206);
}

// Shows no message, unlike the checks around it. It is true for an empty text, so the caller must
// have settled the length first.
bool isUpperAlnumText(const QString &text, bool digitsAllowed)
{
    for (const QChar c : text) {
        const bool letter = c >= QLatin1Char('A') && c <= QLatin1Char('Z');
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!letter && !(digitsAllowed && digit))
            return false;
    }
    return true;
}

bool validateKsefSwift(const QString &swift)
{
    if (swift.isEmpty())
        return true;
    // The length is tested first, so the pieces below are complete when they are examined:
    // "ABCDPLPW" is read as ABCD, PL and PW, and an 11-character code has three more letters or
    // digits. Positions 5 and 6 must name a country getCountryName() knows. Lower case is refused.
    const bool ok
        = (swift.size() == 8 || swift.size() == 11) && isUpperAlnumText(swift.left(4), false)
          && isUpperAlnumText(swift.mid(4, 2), false) && !getCountryName(swift.mid(4, 2)).isEmpty()
          && isUpperAlnumText(swift.mid(6, 2), true)
          && (swift.size() == 8 || isUpperAlnumText(swift.mid(8, 3), true));
    return ok || refuseNumbered(207);
}

bool validateKsefRegon(const QString &regon)
{
    if (regon.isEmpty())
        return true;
    // A wrong length gets a message of its own, so that the user can tell a missing digit from a
    // number of 9 or 14 characters that is wrong in itself.
    if (regon.size() != 9 && regon.size() != 14)
        return refuse(translateText(
            QStringLiteral("REGON sprzedawcy został wprowadzony w nieprawidłowym formacie.")));
    return isValidRegon(regon)
           || refuse(translateText(QStringLiteral("REGON sprzedawcy jest niepoprawny.")));
}

// The form is ten characters, a hyphen and five more, as in "1234567890-12345"; the size is
// compared before at(10), which must not be asked beyond the end. The other characters are not
// examined.
bool validateKsefRecipientId(const QString &internalId)
{
    return internalId.isEmpty()
           || (internalId.size() == 16 && internalId.at(10) == QLatin1Char('-'))
           || refuse(translateText(QStringLiteral("Identyfikator wewnętrzny odbiorcy został "
                                                  "wprowadzony w nieprawidłowym formacie.")));
}

// Both values are needed, and blanks alone count as missing. This is what refuses a seller without
// NIP, because validateKsefNip() lets an empty one through.
bool validateKsefSellerIdentity(const QString &nip, const QString &name)
{
    if (nip.trimmed().isEmpty())
        return refuse(translateText(QStringLiteral("Nie wprowadzono numeru NIP dla "
                                                   "sprzedawcy.\nWprowadź NIP w edycji "
                                                   "sprzedawcy.")));
    if (name.trimmed().isEmpty())
        return refuse(translateText(QStringLiteral("Nie wprowadzono nazwy firmy ani imienia i "
                                                   "nazwiska dla sprzedawcy.\nWprowadź nazwę w "
                                                   "edycji sprzedawcy.")));
    return true;
}

bool validateKsefCountry(const QString &countryCode, const QString &role)
{
    return !countryCode.trimmed().isEmpty()
           || refuse(
               translateText(QStringLiteral("Nie wprowadzono kraju dla %1.")).arg(roleText(role))
               + QLatin1Char('\n')
               + translateText(QStringLiteral("Wybierz kraj w edycji %1.")).arg(roleText(role)));
}

// Tests the form, not whether the currency exists: "EUR" passes, "eur" and "euro" are refused.
bool validateKsefCurrency(const QString &currency)
{
    static const QRegularExpression iso(QStringLiteral("^[A-Z]{3}$"));
    // The program stores the złoty as "zł" (or nothing); the e-invoice names it PLN.
    const QString code = currency.trimmed();
    return code.isEmpty() || code == QStringLiteral("zł") || iso.match(code).hasMatch()
           || refuse(translateText(QStringLiteral("Waluta faktury „%1” nie jest kodem waluty "
                                                  "ISO 4217 (np. PLN, EUR), którego wymaga "
                                                  "KSeF."))
                         .arg(currency.trimmed()));
}

bool validateKsefExemptionBasis(double exemptNet, int basisKind, const QString &basis)
{
    // Rounded first, so that a remainder of a calculation does not demand a basis: 0.004 becomes
    // 0.00 and passes, 0.01 needs one. Negative amounts, as on a correction, need one too.
    if (roundHalfUp(exemptNet, 2) == 0.0)
        return true;
    return (basisKind >= 0 && basisKind <= 2 && !basis.trimmed().isEmpty())
           || refuse(translateText(QStringLiteral("Faktura zawiera sprzedaż zwolnioną z VAT bez "
                                                  "podstawy zwolnienia.\nWpisz podstawę "
                                                  "zwolnienia z VAT na fakturze i zapisz ją "
                                                  "ponownie.")));
}

bool validateKsefItemName(const QString &name, int line, const QString &number)
{
    // Outer blanks do not count towards the limit, so a name at the limit followed by a space
    // still passes.
    const qsizetype length = name.trimmed().size();
    if (length <= kMaxKsefItemNameLength)
        return true;
    getLogging()->error(QStringLiteral("validateKsefItemName ") + number + QStringLiteral(" line ")
                        + QString::number(line) + QStringLiteral(": ") + QString::number(length)
                        + QStringLiteral(" characters"));
    return refuse(translateText(QStringLiteral("Nazwa towaru w pozycji %1 ma %2 znaków. KSeF "
                                               "przyjmuje nazwy do %3 znaków."))
                      .arg(line)
                      .arg(length)
                      .arg(kMaxKsefItemNameLength));
}

// The limit is in bytes, not characters: a letter such as "ł" takes two bytes in UTF-8. A file of
// exactly 1000000 bytes passes.
bool validateKsefFileSize(const QString &fileName, qint64 bytes)
{
    return bytes <= 1000000
           || refuse(translateText(QStringLiteral("Plik %1 ma %2 bajtów. KSeF przyjmuje pliki "
                                                  "faktur do 1000000 bajtów."))
                         .arg(fileName)
                         .arg(bytes));
}

// Checks the parties from their stored records, in the order buyer, seller, recipient. A party
// whose record does not load is passed over here. The conditions within a party are chained with
// &&, so the first misfit ends the whole check with its one message.
bool validateKsefParties(DataAccessI &row, bool buyerDataCorrection)
{
    QString buyerIdent = row.getString(QStringLiteral("ID_KONTRAHENTA")).trimmed();
    // A correction of the buyer's data may name a new buyer, and that record is then the one to
    // check. If ID_KONTRAHENTA2 is empty, the buyer of ID_KONTRAHENTA stays.
    if (buyerDataCorrection) {
        const QString changed = row.getString(QStringLiteral("ID_KONTRAHENTA2")).trimmed();
        if (!changed.isEmpty())
            buyerIdent = changed;
    }
    if (!buyerIdent.isEmpty()) {
        Purchaser buyer;
        if (buyer.load(buyerIdent, false)
            && !(validateKsefPhone(buyer.getPhone(), kBuyer)
                 && validateKsefAddress(buyer.getAddress(), kBuyer)
                 && validateKsefNip(buyer.getNip(), kBuyer)
                 && validateKsefCountry(buyer.getAddress().getCountryCode(), kBuyer)))
            return false;
    }

    Vendor seller;
    if (seller.load(row.getString(QStringLiteral("ID_SPRZEDAWCY")).trimmed(), false)) {
        // The invoice's currency chooses the account, so the same seller can pass for one currency
        // and be refused for another.
        const Bank &main
            = seller.getBankForCurrency(row.getString(QStringLiteral("WALUTA")).trimmed());
        const bool second = seller.printsTwoAccounts();
        const Bank &secondBank = seller.getSecondBank();
        // Identity comes first, so a missing NIP or name is told before a fault in the details.
        // The second account counts only when the seller prints two; otherwise an empty text
        // stands in for its number, which passes, and its SWIFT is not looked at.
        if (!(validateKsefSellerIdentity(seller.getNip(), seller.getPrintName())
              && validateKsefPhone(seller.getPhone(), kSeller)
              && validateKsefNip(seller.getNip(), kSeller)
              && validateKsefBankAccount(main.getNumber())
              && validateKsefBankAccount(second ? secondBank.getNumber() : QString())
              && validateKsefSwift(main.getSwift())
              && (!second || validateKsefSwift(secondBank.getSwift()))
              && validateKsefRegon(seller.getRegon())))
            return false;
    }

    // A recipient is optional. When there is one, it has to meet the buyer's conditions and also
    // have a well-formed internal identifier, or none.
    const QString recipientIdent = row.getString(QStringLiteral("ID_ODBIORCY"), false).trimmed();
    if (!recipientIdent.isEmpty()) {
        Purchaser recipient;
        if (recipient.load(recipientIdent, false)
            && !(validateKsefPhone(recipient.getPhone(), kRecipient)
                 && validateKsefAddress(recipient.getAddress(), kRecipient)
                 && validateKsefNip(recipient.getNip(), kRecipient)
                 && validateKsefRecipientId(recipient.getInternalId())
                 && validateKsefCountry(recipient.getAddress().getCountryCode(), kRecipient)))
            return false;
    }
    return true;
}

bool validateInvoiceForKsef(const QString &number, int productCodeKind)
{
    const QVariantMap byNumber{{QStringLiteral("NR_FAKTURY"), number}};
    // Read through the views' procedures, as the writer does: the server compiles them once,
    // while preparing the wide views themselves costs tens of milliseconds on every call.
    DataAccessI::Ptr row = DataAccessI::openQueryAccess(
        TableIndexes::StaticQuery, QStringLiteral("SELECT * FROM P_E_INVOICE(:NR_FAKTURY)"), true,
        byNumber);
    if (!row || row->eof()) {
        getLogging()->error(QStringLiteral("validateInvoiceForKsef no e-invoice document ")
                            + number);
        return refuse(translateText(QStringLiteral("Nie znaleziono dokumentu %1 wśród faktur, "
                                                   "które można wysłać do KSeF."))
                          .arg(number));
    }
    const int type = row->getInt(QStringLiteral("TYP"));
    const QString kind = row->getString(QStringLiteral("RODZAJ_FAKTURY")).trimmed();
    const QDate issueDate = serialToDate(row->getDate(QStringLiteral("DATA_WYST")));
    const bool correction = kind == QLatin1String("KOR") || kind == QLatin1String("KOR_ROZ");
    // The subtype has a meaning only for the kinds KOR and KOR_ROZ; on other documents it is not
    // even read, so a stray 1 there cannot switch the buyer.
    const bool buyerDataCorrection
        = correction && row->getInt(QStringLiteral("SUB_TYPE_OF_CORRECTION")) == 1;
    bool margin = isMarginType(type);

    if (!validateKsefParties(*row, buyerDataCorrection))
        return false;
    if (!validateKsefCurrency(row->getString(QStringLiteral("WALUTA"))))
        return false;
    if (!validateKsefExemptionBasis(row->getDouble(QStringLiteral("KWOTA_NETTO_ZWOLNIENIE")),
                                    row->getInt(QStringLiteral("TYP_ZWOLNIENIA")),
                                    row->getString(QStringLiteral("PODSTAWA_ZWOLNIENIA"))))
        return false;
    // Copied now because the row is let go below, while the texts are judged only after the lines.
    const QString remarks = row->getString(QStringLiteral("UWAGI"));
    const QString additionalText = row->getString(QStringLiteral("DODATKOWYTEKST"));
    const QString corrected = row->getString(QStringLiteral("NR_KORYG")).trimmed();
    row.reset();

    // Type 254 does not tell by itself whether the corrected sale was a margin one, so the type of
    // the corrected invoice is looked up. Without this its lines would be held to the list of VAT
    // rates.
    if (type == 254) {
        DataAccessI::Ptr base = DataAccessI::openQueryAccess(
            TableIndexes::StaticQuery,
            QStringLiteral(
                "SELECT TYP FROM V_REJESTR_FAKTUR_ALL_SUMAN WHERE NR_FAKTURY = :NR_KORYG"),
            true, {{QStringLiteral("NR_KORYG"), corrected}});
        if (base && !base->eof()) {
            const int baseType = base->getString(QStringLiteral("TYP")).trimmed().toInt();
            // baseType is read before this step, which only tests for a second row. The type is
            // trusted only if the number is found exactly once: a single row of type 4 sets
            // margin, while two rows leave it as it was and the rates are checked.
            base->next();
            if (base->eof() && isMarginType(baseType))
                margin = true;
        }
    }

    DataAccessI::Ptr items = DataAccessI::openQueryAccess(
        TableIndexes::StaticQuery, QStringLiteral("SELECT * FROM P_E_INVOICE_ITEMS(:NR_FAKTURY)"),
        true, byNumber);
    // A correction's line is zeroed by its quantity: an after-state with both unit prices 0
    // beside a priced state before would tell KSeF the goods cost nothing. The states of a
    // line are paired by its number, whatever else the correction changed.
    struct UnitPrices
    {
        double net = 0;
        double gross = 0;
    };
    // Both maps are keyed by LP, with one entry for each number: insert() replaces an earlier one,
    // so a repeated number in the same state keeps its last prices.
    QHash<int, UnitPrices> before;
    QHash<int, UnitPrices> after;
    for (; items && !items->eof(); items->next()) {
        // Kind 4 leaves PKWIU unchecked; for the others the kind also chooses the limit.
        if (productCodeKind != 4
            && !validateKsefProductId(items->getString(QStringLiteral("PKWIU")), productCodeKind))
            return false;
        if (!margin && !validateKsefVatRate(items->getString(QStringLiteral("STAWKA_VAT"))))
            return false;
        const int line = items->getInt(QStringLiteral("LP"));
        if (!validateKsefItemName(items->getString(QStringLiteral("NAZWA_TOWARU")), line, number))
            return false;
        const UnitPrices prices{items->getDouble(QStringLiteral("NET_UNIT")),
                                items->getDouble(QStringLiteral("GROSS_UNIT"))};
        // Only "1" marks the state before the correction. Lines of ordinary invoices go to the
        // other map, which is not looked at unless the document is a correction.
        const bool stateBefore
            = items->getString(QStringLiteral("PREVIOUS_STATE")).trimmed() == QLatin1String("1");
        (stateBefore ? before : after).insert(line, prices);
    }
    if (correction) {
        // Example: 100 net before and 0 net, 0 gross after is refused with message 212. It passes
        // if one of the later prices is not 0, if both were already 0 before, or if the line has
        // no state after. A line reduced to quantity 0 that keeps its price of 100 passes as well.
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            const auto changed = after.constFind(it.key());
            if (changed != after.cend() && changed->net == 0 && changed->gross == 0
                && (it->net != 0 || it->gross != 0))
                return refuseNumbered(212);
        }
    }
    items.reset();

    // These need no further query and come last, so a date that is too late is told only once the
    // document's data and lines are in order.
    return validateKsefIssueDate(issueDate, number) && validateKsefRemarksLength(remarks)
           && validateKsefAdditionalTextLength(additionalText);
}
