/*
 * Turns an issuer's fields into printed blocks, account texts, mail data and envelope data, and
 * builds the queries behind the issuer list and the ident combo. The sort key and the current
 * ident live in file-level variables shared by every Vendor object, so a call to setSortColumn
 * affects the next refreshList whoever makes it. Search text travels from buildSearchCondition as
 * placeholders with separate values, while the sort key is pasted into the statement. The text
 * methods read members only, so the issuer must be filled before they are called.
 */
#include "Vendor.h"

#include "ImageHandler.h"
#include "PartyDatabase.h"
#include "PartyLists.h"
#include "PartyPrintRecords.h"

#include <DataAccess.h>
#include <Dictionary.h>
#include <IdentifierChecks.h>
#include <TavComboBox.h>

namespace {

const QString kBullet = QStringLiteral(" \u2022 ");
const QString kCrLf = QStringLiteral("\r\n");

// Fallback choice of fillIdentCombo; empty means that no issuer is preselected.
QString g_currentIdent;
QString g_sortKey = QStringLiteral("lower(IDENT)");

// Ends before WHERE, because refreshList appends either the search condition or the plain
// visibility test.
const QString kListColumns = QStringLiteral(
    "SELECT IDENT, NAZWISKO, FIRMA, NIP, PESEL, MIEJSCOWOSC, ULICA, TELEFON, NOTATKA, USUNIETY "
    "FROM SPRZEDAWCY");

// The caller keeps lineStarted between calls: false puts the item on a new line, true joins it to
// the current one with a bullet. Starting from false, REGON 1 and BDO 2 give one new line "REGON:
// 1 • BDO: 2".
void appendItem(QString &text, bool &lineStarted, const QString &item)
{
    text = lineStarted ? text + kBullet : appendNewLine(text);
    text += item;
    lineStarted = true;
}

// A missing cursor becomes -1, which keeps a failed query distinct from an empty list with count
// 0.
int openList(const QString &sql, const QVariantMap &params)
{
    auto cursor = DataAccessI::openQueryAccess(TableIndexes::Sprzedawcy, sql, false, params);
    return cursor ? cursor->count() : -1;
}

} // namespace

void Vendor::setCurrentIdent(const QString &ident)
{
    g_currentIdent = ident;
}

QString Vendor::getCurrentIdent()
{
    return g_currentIdent;
}

// An empty or unknown column falls back to NOTATKA. The four names tested first are matched in
// exact upper case and sorted through lower(), so "FIRMA" gives lower(FIRMA), while "nip" gives
// NIP.
void Vendor::setSortColumn(const QString &column)
{
    // Only the list's own columns reach the statement text.
    static const QStringList columns{QStringLiteral("IDENT"),   QStringLiteral("NAZWISKO"),
                                     QStringLiteral("FIRMA"),   QStringLiteral("NIP"),
                                     QStringLiteral("PESEL"),   QStringLiteral("MIEJSCOWOSC"),
                                     QStringLiteral("ULICA"),   QStringLiteral("TELEFON"),
                                     QStringLiteral("NOTATKA"), QStringLiteral("USUNIETY")};
    if (column == QLatin1String("NAZWISKO") || column == QLatin1String("FIRMA")
        || column == QLatin1String("MIEJSCOWOSC") || column == QLatin1String("ULICA"))
        g_sortKey = QStringLiteral("lower(") + column + QLatin1Char(')');
    else if (column.isEmpty() || !columns.contains(column.toUpper()))
        g_sortKey = QStringLiteral("NOTATKA");
    else
        g_sortKey = column.toUpper();
}

// Gives the bare sort expression, without the words ORDER BY.
QString Vendor::getSortClause()
{
    return g_sortKey;
}

SqlFragment Vendor::buildSearchCondition(const QString &text)
{
    SqlFragment result{QStringLiteral(" WHERE WIDOCZNY = 1"), {}};
    if (text.isEmpty())
        return result;
    // The NIP is compared with dashes removed on both sides, so typing 12-34 finds a number stored
    // as 1234 or 1-234.
    const SqlFragment any
        = PartyLists::containsAny({{QStringLiteral("Ident"), text},
                                   {QStringLiteral("Firma"), text},
                                   {QStringLiteral("Nazwisko"), text},
                                   {QStringLiteral("REPLACE(NIP, '-', '')"), removeDashes(text)},
                                   {QStringLiteral("Miejscowosc"), text},
                                   {QStringLiteral("Ulica"), text},
                                   {QStringLiteral("Telefon"), text}},
                                  hasNonAsciiChars(text));
    // The parentheses keep the visibility test in force for the whole group of alternatives. That
    // test has no placeholder, so the values of the group alone match the statement.
    result.text += QStringLiteral(" AND (") + any.text + QLatin1Char(')');
    result.values = any.values;
    return result;
}

int Vendor::refreshList(const QString &text)
{
    QVariantMap params;
    const QString sql = kListColumns
                        + PartyLists::toNamedParameters(buildSearchCondition(text), params)
                        + QStringLiteral(" ORDER BY ") + g_sortKey;
    // If the filtered and sorted query cannot be opened, a second attempt drops both the search
    // and the order and lists the visible issuers. Issuers marked USUNIETY stay in this list,
    // unlike in fillIdentCombo.
    int count = openList(sql, params);
    if (count < 0)
        count = openList(kListColumns + QStringLiteral(" WHERE WIDOCZNY = 1"), {});
    return count;
}

void Vendor::fillIdentCombo(TavComboBox *combo, bool emptyFirstItem)
{
    if (!combo)
        return;
    // Must be read before clear(), which discards the text. It takes precedence over the current
    // ident, which is tried only when the combo was empty.
    const QString remembered = combo->currentText();
    combo->clear();
    if (emptyFirstItem)
        combo->addItem(QString());
    combo->addItems(PartyLists::readColumn(
        QStringLiteral("Vendor::fillIdentCombo"),
        QStringLiteral("SELECT IDENT FROM SPRZEDAWCY WHERE WIDOCZNY = 1 AND USUNIETY = 0 ORDER BY "
                       "LOWER(IDENT)")));
    if (!remembered.isEmpty())
        combo->setCurrentIndex(combo->findText(remembered));
    else if (!g_currentIdent.isEmpty())
        combo->setCurrentIndex(combo->findText(g_currentIdent));
    const QString current = combo->currentText();
    // A removed issuer is not among the items, so it is never left chosen.
    const bool known = !current.isEmpty() && combo->findText(current) >= 0
                       && PartyDatabase::readExists(QStringLiteral("Vendor::fillIdentCombo"),
                                                    QStringLiteral("SELECT 1 FROM SPRZEDAWCY "
                                                                   "WHERE IDENT = ?"),
                                                    {current});
    // Index 0 is the blank item when emptyFirstItem was asked for, otherwise the first ident in
    // the list.
    if (!known) {
        if (combo->isEditable())
            combo->setEditText(QString());
        combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
    }
}

// ---- texts ----------------------------------------------------------------------------------

QString Vendor::getPersonName() const
{
    return m_firstName.isEmpty() ? m_surname : m_firstName + QLatin1Char(' ') + m_surname;
}

QString Vendor::getPrintName() const
{
    return m_company.isEmpty() ? getPersonName() : m_company;
}

QString Vendor::getDisplayName() const
{
    return getPrintName();
}

QString Vendor::getNameAndAddress() const
{
    return m_company + QStringLiteral(", ") + m_address.getOneLine(false);
}

QString Vendor::getIssuerBlock() const
{
    const QString text = QStringLiteral("Nazwa i adres wystawcy:") + kCrLf + getPrintName();
    return appendNewLine(text) + m_address.getOneLine(false);
}

QString Vendor::getDetailsBlock(int documentLanguage, bool includePesel) const
{
    QString text = m_address.getOneLine(true);
    bool line = false;
    if (!m_nip.isEmpty())
        appendItem(text, line, getPrintTerm(16, documentLanguage) + QStringLiteral(": ") + m_nip);
    if (!m_regon.isEmpty())
        appendItem(text, line, QStringLiteral("REGON: ") + m_regon);
    if (!m_bdo.isEmpty())
        appendItem(text, line, QStringLiteral("BDO: ") + m_bdo);
    if (includePesel && !m_pesel.isEmpty())
        appendItem(text, line, QStringLiteral("PESEL: ") + m_pesel);
    // Starts a new group, so the phone opens its own line instead of joining the registration
    // numbers with a bullet.
    line = false;
    if (!m_phone.isEmpty())
        appendItem(text, line, QStringLiteral("tel.: ") + m_phone);
    if (!m_fax.isEmpty())
        appendItem(text, line, QStringLiteral("fax: ") + m_fax);
    if (!m_email.isEmpty())
        text = appendNewLine(text) + QStringLiteral("e-mail: ") + m_email;
    if (!m_www.isEmpty())
        text = appendNewLine(text) + m_www;
    return text;
}

// The layout selects the labels of the web address and the NIP, and the REGON is printed in layout
// 1 only.
QString Vendor::getForeignDetailsBlock(int layout) const
{
    QString text = m_address.getLayoutText(layout);
    if (!m_phone.isEmpty())
        text = appendNewLine(text) + QStringLiteral("tel.: ") + m_phone;
    if (!m_fax.isEmpty())
        text = appendNewLine(text) + QStringLiteral("fax: ") + m_fax;
    if (!m_email.isEmpty())
        text = appendNewLine(text) + QStringLiteral("e-mail: ") + m_email;
    if (!m_www.isEmpty()) {
        text = appendNewLine(text);
        if (layout == 1)
            text += m_www;
        else if (layout == 2)
            text += QStringLiteral("www: ") + m_www;
    }
    if (!m_regon.isEmpty() && layout == 1)
        text = appendNewLine(text) + QStringLiteral("Company Registration No: ") + m_regon;
    if (!m_nip.isEmpty()) {
        text = appendNewLine(text);
        if (layout == 1)
            text += QStringLiteral("VAT Registration No: ") + m_nip;
        else if (layout == 2)
            text += getPrintTerm(16, 2) + QStringLiteral(": ") + m_nip;
    }
    return text;
}

// The foreign account needs its flag, a non-empty ident and a currency other than "zł"; otherwise
// the main account is used. The result refers to a member, so it must not outlive this issuer.
const Bank &Vendor::getBankForCurrency(const QString &currency) const
{
    if (m_foreignAccount && !m_foreignBank.getIdent().isEmpty() && currency != QStringLiteral("zł"))
        return m_foreignBank;
    return m_mainBank;
}

std::pair<QString, QString> Vendor::getBankAccountTexts(const QString &currency,
                                                        bool withDetails) const
{
    // With both flags on, "zł" gives the main and second accounts, while "EUR" gives one account
    // and an empty second text. With the foreign flag off, "EUR" also gives the pair.
    if (m_twoAccounts && !m_mainBank.getIdent().isEmpty()
        && (currency == QStringLiteral("zł") || !m_foreignAccount))
        return {m_mainBank.getPrintText(withDetails), m_secondBank.getPrintText(withDetails)};
    return {getBankForCurrency(currency).getPrintText(withDetails), QString()};
}

// templateIndex counts from 0, unlike getMailSubject and getMailBody, which count from 1: index 2
// is template 3. Any other index empties subject and body, so no text from an earlier fill remains
// in data.
void Vendor::fillMailSenderData(MailServiceSenderData &data, int templateIndex) const
{
    data.senderAddress = m_sendingEmail;
    data.senderName = m_mailSenderName;
    data.smtpServer = m_mailServer;
    // Ports 0 to 65535 pass through this narrowing unchanged.
    data.smtpPort = static_cast<quint16>(m_mailPort);
    if (templateIndex >= 0 && templateIndex < 7) {
        data.subject = m_mailSubjects[templateIndex];
        data.body = m_mailBodies[templateIndex];
    } else {
        data.subject.clear();
        data.body.clear();
    }
}

void Vendor::fillEnvelopeSender(Envelope::Sender &sender) const
{
    sender.company = m_company;
    sender.personName = getPersonName();
    sender.streetLine = m_address.getStreetLine();
    sender.postalCode = m_address.getPostalCode();
    sender.place = m_address.getPlace(false);
    sender.country = m_address.getCountry();
    // Cleared first, so a sender filled before does not keep its old logo when this issuer prints
    // none or the picture fails to load.
    sender.logo.clear();
    if (m_printLogo) {
        ImageHandler logo;
        // An inactive picture is accepted only for an issuer that is not visible.
        if (logo.load(m_logoImage) && (logo.isActive() || !m_visible))
            sender.logo = logo.getBytes();
    }
}

// Offers the person's full name, then the surnames of persons 2 to 4, leaving out empty ones. The
// earlier choice returns only if it is still among the items; when nothing is chosen after that,
// the person's name is used.
void Vendor::fillSignatureCombo(TavComboBox *combo) const
{
    if (!combo)
        return;
    const QString remembered = combo->currentText();
    combo->clear();
    const QString person = getPersonName();
    for (const QString &name : {person, m_surname2, m_surname3, m_surname4})
        if (!name.isEmpty())
            combo->addItem(name);
    const int index = combo->findText(remembered);
    if (!remembered.isEmpty() && index >= 0)
        combo->setCurrentIndex(index);
    if (combo->currentText().isEmpty()) {
        const int personIndex = combo->findText(person);
        if (personIndex >= 0)
            combo->setCurrentIndex(personIndex);
        else if (combo->isEditable())
            combo->setEditText(person);
    }
}

// Nine values must be filled in. The street is not one of them, so an address with only a place
// and a house number can pass.
bool Vendor::hasCompleteAddress() const
{
    for (const QString &value :
         {m_nip, m_company, m_address.getPlace(false), m_address.getCommune(),
          m_address.getDistrict(), m_address.getProvince(), m_address.getHouseNumber(),
          m_address.getPostalCode(), m_address.getCountryCode()})
        if (value.isEmpty())
            return false;
    return true;
}

QString Vendor::getBirthDateFromPesel() const
{
    return birthDateFromPesel(m_pesel);
}
