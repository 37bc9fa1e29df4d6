/*
 * Builds what the program shows of its customers: statements for the grid, idents for combo and
 * list boxes, and text blocks of one record for printouts. refreshList combines the stored filter
 * group and sort key with a phrase, so both are set before it runs. The selectors take their
 * idents through customerIdents, which reads the table afresh or, while a ListReadingScope is
 * open, keeps one reading per group for reuse. A list that readListAhead prepared at start-up can
 * serve the first unfiltered reading of a scope, provided the table state still matches. Each
 * combo fill ends in finishCombo, which settles the choice.
 */
#include "Purchaser.h"

#include "PartyDatabase.h"
#include "PartyLists.h"
#include "PartyPrintRecords.h"

#include <Attachment.h>
#include <DataAccess.h>
#include <Dictionary.h>
#include <ILogging.h>
#include <MessageCatalogue.h>
#include <StartupConnections.h>
#include <TComboBoxSmartPurchaser.h>
#include <TListBoxTav.h>
#include <TavComboBox.h>
#include <Transaction.h>

#include <QHash>

#include <mutex>
#include <optional>

namespace {

const QString kBullet = QStringLiteral(" \u2022 ");
const QString kCrLf = QStringLiteral("\r\n");

// These values belong to the whole process and not to one Purchaser: a static setter changes them
// for every later list or selector.
QString g_defaultIdent;
QString g_filterGroup = kAllPurchasersLabel;
QString g_sortKey = QStringLiteral("lower(ident)");

const QString kListColumns = QStringLiteral(
    "SELECT IDENT, NAZWISKO, FIRMA, NIP, MIEJSCOWOSC, ULICA, TELEFON, NOTATKA,         "
    "USUNIETY FROM KONTRAHENCI");

// Opens the statement as the query of the Kontrahenci index, on which locateInList later searches,
// and returns its row count. The result -1 means that the query could not be opened, which makes
// refreshList try its plain statement.
int openList(const QString &sql, const QVariantMap &params)
{
    auto cursor = DataAccessI::openQueryAccess(TableIndexes::Kontrahenci, sql, false, params);
    if (!cursor)
        return -1;
    // The server counts the rows: reading every row of a long list into the grid's data set
    // only to count it would keep the first rows waiting for the last.
    return DataAccessI::countRows(sql, params);
}

// An empty name and the label for all purchasers both mean that no group is chosen; any other text
// is taken as an id_grupy value.
bool isGroupFilter(const QString &groupName)
{
    return !groupName.isEmpty() && groupName != kAllPurchasersLabel;
}

// The next item of one printout line: a bullet after an item of the same line, else a
// line break (none in front of a blank text).
void appendItem(QString &text, bool &lineStarted, const QString &item)
{
    text = lineStarted ? text + kBullet : appendNewLine(text);
    text += item;
    lineStarted = true;
}

} // namespace

void Purchaser::setDefaultIdent(const QString &ident)
{
    g_defaultIdent = ident;
}

QString Purchaser::getDefaultIdent()
{
    return g_defaultIdent;
}

void Purchaser::setFilterGroup(const QString &groupName)
{
    g_filterGroup = groupName;
}

QString Purchaser::getFilterGroup()
{
    return g_filterGroup;
}

// Turns a column name into the term refreshList sorts by: FIRMA becomes lower(FIRMA), so letter
// case does not split the order, nip becomes NIP, and an empty or unknown name gives NOTATKA.
void Purchaser::setSortColumn(const QString &column)
{
    // The sort key goes into the statement text, so only the list's own columns are taken.
    static const QStringList columns{
        QStringLiteral("IDENT"),   QStringLiteral("NAZWISKO"),    QStringLiteral("FIRMA"),
        QStringLiteral("NIP"),     QStringLiteral("MIEJSCOWOSC"), QStringLiteral("ULICA"),
        QStringLiteral("TELEFON"), QStringLiteral("NOTATKA"),     QStringLiteral("USUNIETY")};
    if (column == QLatin1String("NAZWISKO") || column == QLatin1String("FIRMA")
        || column == QLatin1String("MIEJSCOWOSC"))
        g_sortKey = QStringLiteral("lower(") + column + QLatin1Char(')');
    else if (column.isEmpty() || !columns.contains(column.toUpper()))
        g_sortKey = QStringLiteral("NOTATKA");
    else
        g_sortKey = column.toUpper();
}

QString Purchaser::getSortClause()
{
    return g_sortKey;
}

// The text opens with WHERE, so a caller adds further tests with AND and no WHERE of its own. An
// empty phrase leaves just the visibility test and no values.
SqlFragment Purchaser::buildSearchCondition(const QString &phrase)
{
    SqlFragment result{QStringLiteral(" WHERE WIDOCZNY = 1"), {}};
    if (phrase.isEmpty())
        return result;
    const bool cast = hasNonAsciiChars(phrase);
    // A match in one of these columns is enough. The tax number is compared without dashes on both
    // sides, so the phrase 123-45 finds a stored 123-456-78-90.
    const SqlFragment any
        = PartyLists::containsAny({{QStringLiteral("Ident"), phrase},
                                   {QStringLiteral("Firma"), phrase},
                                   {QStringLiteral("Nazwisko"), phrase},
                                   {QStringLiteral("REPLACE(NIP, '-', '')"), removeDashes(phrase)},
                                   {QStringLiteral("Miejscowosc"), phrase},
                                   {QStringLiteral("Ulica"), phrase},
                                   {QStringLiteral("Telefon"), phrase}},
                                  cast);
    // The brackets keep the alternatives together. Without them AND would bind tighter than OR,
    // and a match in a later column would pass without the WIDOCZNY test.
    result.text += QStringLiteral(" AND (") + any.text + QLatin1Char(')');
    result.values = any.values;
    return result;
}

// Puts the statement together in the order SQL requires: join, WHERE, ORDER BY. Rows marked
// USUNIETY are not filtered out here, unlike in searchList. The result is the row count, or -1
// when the fallback cannot be opened either.
int Purchaser::refreshList(const QString &phrase)
{
    QVariantMap params;
    QString sql = kListColumns;
    // The join narrows the list to members of the group. The name is bound as :GRUPA and not
    // written into the text, so a quote in it cannot change the statement.
    if (isGroupFilter(g_filterGroup)) {
        sql += QStringLiteral(" INNER JOIN Grupy_Kontr ON Grupy_Kontr.id_grupy = :GRUPA AND "
                              "Kontrahenci.ident=Grupy_Kontr.ID_KONTRAHENTA");
        params.insert(QStringLiteral("GRUPA"), g_filterGroup);
    }
    sql += PartyLists::toNamedParameters(buildSearchCondition(phrase), params);
    sql += QStringLiteral(" ORDER BY ") + g_sortKey;
    int count = openList(sql, params);
    // The fallback drops the group, the phrase and the sort key, which are the variable parts, and
    // lists the visible, undeleted customers in no set order.
    if (count < 0)
        count = openList(QStringLiteral("SELECT IDENT, NAZWISKO, FIRMA, NIP, MIEJSCOWOSC, ULICA, "
                                        "TELEFON, NOTATKA, \t\t\tUSUNIETY FROM KONTRAHENCI WHERE "
                                        "Usuniety = 0 AND WIDOCZNY = 1"),
                         {});
    return count;
}

// Ignores the stored group and sort key: the rows are sorted by ident without regard to letter
// case, and deleted customers are left out.
int Purchaser::searchList(const QString &phrase)
{
    QVariantMap params;
    QString sql = QStringLiteral("SELECT IDENT, NAZWISKO, FIRMA, MIEJSCOWOSC, ULICA, TELEFON, "
                                 "NIP, NOTATKA,         USUNIETY FROM Kontrahenci");
    // With a phrase, buildSearchCondition has already supplied the WHERE and the WIDOCZNY test, so
    // the deletion test follows with AND; the other branch has to write both itself.
    if (!phrase.isEmpty())
        sql += PartyLists::toNamedParameters(buildSearchCondition(phrase), params)
               + QStringLiteral(" AND USUNIETY = 0 ORDER BY lower(Kontrahenci.Ident)");
    else
        sql += QStringLiteral(" WHERE Usuniety = 0 AND WIDOCZNY = 1 ORDER BY LOWER(IDENT);");
    // A query that cannot be opened counts as 0 rows here, whereas refreshList passes -1 on.
    return qMax(0, openList(sql, params));
}

// Searches the query that refreshList or searchList opened last, so one of them must have run
// before.
bool Purchaser::locateInList(const QString &ident, bool showMessage)
{
    const bool found = DataAccessI::locateInQuery(TableIndexes::Kontrahenci,
                                                  QStringLiteral("IDENT"), ident, LocatePartial);
    if (!found && showMessage)
        showNumberedMessage(112);
    return found;
}

// Compares tax numbers without dashes and blanks on the stored side: 123-456 78 90 in the table
// equals 1234567890. An empty ident is returned for a blank number as well as for one without a
// row.
QString Purchaser::findIdentByNip(const QString &nip)
{
    const QString wanted = normalizeNip(removeDashes(nip));
    if (wanted.isEmpty())
        return QString();
    const auto row = PartyDatabase::readRow(
        QStringLiteral("Purchaser::findIdentByNip"),
        QStringLiteral("SELECT IDENT FROM KONTRAHENCI WHERE WIDOCZNY = 1 AND "
                       "REPLACE(REPLACE(NIP, '-', ''), ' ', '') = ? ROWS 1"),
        {wanted});
    return row ? row->text(QStringLiteral("IDENT")) : QString();
}

namespace {

// The readings of the open reading scopes, by group.
struct ScopedReading
{
    // Both lists run in step: the tax number at a position belongs to the ident at the same
    // position.
    QStringList idents;
    QStringList nips;
};
// The number of ListReadingScope objects alive; at 0 customerIdents keeps nothing.
int g_readingScopes = 0;
// The key is the group name, or an empty text for the unfiltered list.
QHash<QString, ScopedReading> g_scopedReadings;

QStringList readCustomerIdents(const QString &groupName, bool withNip, QStringList *nips);

// Used for the direct reading with tax numbers and for readListAhead, so a list read ahead has the
// same filter and order as one read on demand.
const QString kAllCustomersSql = QStringLiteral(
    "SELECT IDENT, NIP FROM Kontrahenci WHERE Usuniety = 0 AND WIDOCZNY = 1 ORDER BY LOWER(Ident)");
// The state of the customer table: any row added, removed or changed by a later transaction
// changes the count or the newest row version.
const QString kCustomerTableStateSql
    = QStringLiteral("SELECT COUNT(*), MAX(RDB$RECORD_VERSION) FROM KONTRAHENCI");

// The idents (trimmed, empty ones left out) and tax numbers of the rows.
QStringList identsOfRows(const std::vector<QStringList> &rows, QStringList *nips)
{
    QStringList idents;
    idents.reserve(qsizetype(rows.size()));
    for (const QStringList &row : rows) {
        const QString ident = row.value(0).trimmed();
        // Skipping the whole row leaves out its tax number too, which keeps the two lists in step.
        if (ident.isEmpty())
            continue;
        idents << ident;
        if (nips)
            *nips << row.value(1);
    }
    return idents;
}

// Joins both figures into one text that can be compared: 120 rows with newest version 9 give
// "120|9". An empty text means that there is no state to compare.
QString customerTableState(fb::Attachment &db, fb::Transaction &tx)
{
    const std::vector<QStringList> rows = PartyDatabase::selectTextRows(db, tx, kCustomerTableStateSql);
    return rows.empty() ? QString() : rows.front().join(QLatin1Char('|'));
}

// The list read ahead (Purchaser::readListAhead); written on the start-up's thread.
struct ListReadAhead
{
    // Guards the fields below, since they are written on one thread and taken on another.
    std::mutex mutex;
    bool present = false;
    ScopedReading reading;
    QString tableState;
};

// The local static is built at the first call, and C++ guarantees a single construction even when
// two threads arrive together.
ListReadAhead &listReadAhead()
{
    static ListReadAhead instance;
    return instance;
}

// The list read ahead when the customer table is still as it was read; it is taken once.
std::optional<ScopedReading> takeListReadAhead()
{
    // Read on the start-up's reading connection, on a thread of its own.
    waitForStartupConnection(StartupConnection::Reading);
    ListReadAhead &ahead = listReadAhead();
    std::unique_lock lock(ahead.mutex);
    if (!ahead.present)
        return std::nullopt;
    // Cleared under the lock before the state is compared, so an outdated list is given up as well
    // and not offered a second time.
    ahead.present = false;
    const ScopedReading reading = std::move(ahead.reading);
    const QString readIn = std::move(ahead.tableState);
    // The lock is released before the database is read; otherwise readListAhead and
    // hasListReadAhead would have to wait for that transaction.
    lock.unlock();
    QString now;
    PartyDatabase::inReadTransaction(QStringLiteral("Purchaser::fillIdentCombo"),
                                     [&](fb::Attachment &db, fb::Transaction &tx) {
                                         now = customerTableState(db, tx);
                                     });
    // A list read at "120|9" is refused when the table now gives "121|9", and customerIdents then
    // reads the table itself. An empty state never counts as current.
    const bool current = !now.isEmpty() && now == readIn;
    if (ILogging *log = getLogging())
        log->debug(current ? QStringLiteral("Purchaser: the customer list read ahead is shown")
                           : QStringLiteral("Purchaser: the customer list read ahead is out of "
                                            "date and is read again"));
    if (!current)
        return std::nullopt;
    return reading;
}

// Without an open scope each call reads the table. Within one, the first call for a group fills
// g_scopedReadings and later calls are answered from it. The tax numbers are appended to nips, not
// put in place of its content.
QStringList customerIdents(const QString &groupName, bool withNip, QStringList *nips)
{
    if (g_readingScopes == 0)
        return readCustomerIdents(groupName, withNip, nips);
    // One reading with the tax numbers serves the selectors with and without them.
    const QString key = isGroupFilter(groupName) ? groupName : QString();
    auto found = g_scopedReadings.constFind(key);
    if (found == g_scopedReadings.constEnd()) {
        // The list read ahead is the unfiltered one, so it may serve the empty key alone; under a
        // group it would bring in customers who are not members.
        std::optional<ScopedReading> ahead = key.isEmpty() ? takeListReadAhead() : std::nullopt;
        ScopedReading reading;
        if (ahead)
            reading = std::move(*ahead);
        else
            reading.idents = readCustomerIdents(groupName, true, &reading.nips);
        found = g_scopedReadings.insert(key, reading);
    }
    if (nips)
        *nips << found->nips;
    return found->idents;
}

// Reads visible, undeleted idents in a transaction of its own. With withNip false the rows have
// one column, so a nips list passed along would receive empty texts.
QStringList readCustomerIdents(const QString &groupName, bool withNip, QStringList *nips)
{
    const QString columns = withNip ? QStringLiteral("IDENT, NIP") : QStringLiteral("IDENT");
    std::vector<QStringList> rows;
    PartyDatabase::inReadTransaction(
        QStringLiteral("Purchaser::fillIdentCombo"), [&](fb::Attachment &db, fb::Transaction &tx) {
            if (isGroupFilter(groupName))
                rows = PartyDatabase::selectTextRows(
                    db, tx,
                    QStringLiteral("SELECT ID_KONTRAHENTA as IDENT")
                        + (withNip ? QStringLiteral(", NIP") : QString())
                        + QStringLiteral(
                            " FROM grupy_kontr INNER JOIN kontrahenci ON "
                            "grupy_kontr.ID_KONTRAHENTA = kontrahenci.Ident WHERE "
                            "kontrahenci.USUNIETY = 0 AND WIDOCZNY = 1 AND "
                            "grupy_kontr.id_grupy = ? ORDER BY LOWER(kontrahenci.Ident)"),
                    {groupName});
            else
                rows = PartyDatabase::selectTextRows(
                    db, tx,
                    withNip ? kAllCustomersSql
                            : QStringLiteral("SELECT IDENT FROM Kontrahenci WHERE Usuniety = 0 "
                                             "AND WIDOCZNY = 1 ORDER BY LOWER(Ident)"));
        });
    return identsOfRows(rows, nips);
}

// The choice falls on the remembered text, else on the default ident, else on nothing. A
// remembered text that has left the list makes findText return -1, and the default is not tried in
// its place.
void finishCombo(TavComboBox *combo, const QString &remembered)
{
    // The combo took its first item as it was filled; with no text and no default customer
    // nothing stays chosen, so a new document never starts with the first customer.
    if (!remembered.isEmpty())
        combo->setCurrentIndex(combo->findText(remembered));
    else if (!Purchaser::getDefaultIdent().isEmpty())
        combo->setCurrentIndex(combo->findText(Purchaser::getDefaultIdent()));
    else
        combo->setCurrentIndex(-1);
    const QString text = combo->currentText();
    // The items may come from a scope's kept reading, so the chosen text is looked up in the table
    // itself. The lookup asks for neither WIDOCZNY nor USUNIETY: the record just has to exist.
    const bool known = !text.isEmpty()
                       && PartyDatabase::readExists(QStringLiteral("Purchaser::fillIdentCombo"),
                                                    QStringLiteral("SELECT 1 FROM KONTRAHENCI "
                                                                   "WHERE IDENT = ?"),
                                                    {text});
    if (!known) {
        combo->setCurrentIndex(-1);
        // If the index was -1 already, setting it again changes nothing, and text in an editable
        // box would stay; it is therefore emptied explicitly.
        if (combo->isEditable())
            combo->setEditText(QString());
    }
}

} // namespace

// While a scope is alive, selectors for the same group share one reading, so changes made to the
// table in the meantime do not show in them.
Purchaser::ListReadingScope::ListReadingScope()
{
    ++g_readingScopes;
}

Purchaser::ListReadingScope::~ListReadingScope()
{
    // Scopes may nest. With two open, the first to end lowers the count to 1 and the readings
    // stay; the second brings it to 0 and they are dropped, so the next scope reads anew.
    if (--g_readingScopes == 0)
        g_scopedReadings.clear();
}

// Tells whether a list is waiting to be taken, not whether it is still current; takeListReadAhead
// checks that when the list is used.
bool Purchaser::hasListReadAhead()
{
    ListReadAhead &ahead = listReadAhead();
    const std::lock_guard lock(ahead.mutex);
    return ahead.present;
}

void Purchaser::readListAhead(fb::Attachment &db, fb::Transaction &tx)
{
    // Both in the one snapshot of the transaction, so the state is the list's.
    ScopedReading reading;
    reading.idents = identsOfRows(PartyDatabase::selectTextRows(db, tx, kAllCustomersSql),
                                  &reading.nips);
    const QString state = customerTableState(db, tx);
    // The database work is done by now, so the mutex is held just for the handover.
    ListReadAhead &ahead = listReadAhead();
    const std::lock_guard lock(ahead.mutex);
    ahead.reading = std::move(reading);
    ahead.tableState = state;
    // Without a state the list could not be shown to be current later, so it is not offered at
    // all.
    ahead.present = !state.isEmpty();
}

void Purchaser::fillIdentCombo(TavComboBox *combo, const QString &groupName, bool withEmptyItem)
{
    if (!combo)
        return;
    // Saved before clear() empties the box, because finishCombo needs the text to restore the
    // choice.
    const QString remembered = combo->currentText();
    combo->clear();
    if (withEmptyItem)
        combo->addItem(QString());
    if (isGroupFilter(groupName))
        combo->addItem(kAllPurchasersLabel);
    combo->addItems(customerIdents(groupName, false, nullptr));
    finishCombo(combo, remembered);
}

// Fills in the same order as fillIdentCombo: empty item, label, idents. What differs is the source
// of the idents and that tax numbers come along when no group is chosen.
void Purchaser::fillSmartCombo(TComboBoxSmartPurchaser *combo, const QString &groupName,
                               bool withEmptyItem)
{
    if (!combo)
        return;
    const QString remembered = combo->currentText();
    combo->clear();
    if (withEmptyItem)
        combo->addItem(QString());
    if (isGroupFilter(groupName))
        combo->addItem(kAllPurchasersLabel);
    if (isGroupFilter(groupName)) {
        // The combo's own fill cannot bind the group name: the members are added without
        // their tax numbers.
        combo->addItems(customerIdents(groupName, false, nullptr));
    } else if (g_readingScopes > 0) {
        // Within a scope the idents and numbers come from the kept reading, already in step, and
        // no further statement is run for them.
        QStringList nips;
        const QStringList idents = customerIdents(groupName, true, &nips);
        combo->AddCustomers(idents, nips);
    } else {
        // Outside a scope the combo runs the statement itself, with the same filter and order as
        // kAllCustomersSql.
        combo->FillFromDatabase(
            QStringLiteral("SELECT IDENT, NIP FROM Kontrahenci WHERE "
                           "Usuniety = 0 AND WIDOCZNY = 1 ORDER BY LOWER(Ident)"),
            QStringLiteral("IDENT"), QStringLiteral("NIP"));
    }
    finishCombo(combo, remembered);
}

// The empty remembered text gives up the present choice, so the default ident is selected, or
// nothing when none is set.
void Purchaser::chooseDefaultIn(TavComboBox *combo)
{
    if (combo)
        finishCombo(combo, QString());
}

// Copies from a selector that is already filled, which spares another reading of the list;
// finishCombo still looks up the chosen ident.
void Purchaser::fillSmartComboFrom(TComboBoxSmartPurchaser *combo,
                                   const TComboBoxSmartPurchaser &filled, bool withEmptyItem)
{
    if (!combo)
        return;
    const QString remembered = combo->currentText();
    combo->clear();
    QStringList entries = filled.StoredItems().isEmpty() ? filled.itemTexts()
                                                         : filled.StoredItems();
    // The filled selector's own empty entry is not copied twice.
    if (!entries.isEmpty() && entries.first().isEmpty())
        entries.removeFirst();
    if (withEmptyItem)
        entries.prepend(QString());
    combo->addItems(entries);
    combo->CopyTaxNumbersFrom(filled);
    finishCombo(combo, remembered);
}

// A list box gets the idents alone, without an empty item or the label for all purchasers, and no
// earlier choice is restored.
void Purchaser::fillIdentList(TListBoxTav *list, const QString &groupName)
{
    if (!list)
        return;
    list->clear();
    list->addItems(customerIdents(groupName, false, nullptr));
}

// ---- printout texts ------------------------------------------------------------------------

QString Purchaser::getPersonName() const
{
    return m_firstName.isEmpty() ? m_surname : m_firstName + QLatin1Char(' ') + m_surname;
}

// A record without an ident gives an empty line even when a name is filled in.
QString Purchaser::getNameLine() const
{
    return m_ident.isEmpty() ? QString() : getDisplayName();
}

QString Purchaser::getDisplayName() const
{
    return m_company.isEmpty() ? getPersonName() : m_company;
}

QString Purchaser::getNameAndAddress() const
{
    return m_company + QStringLiteral(", ") + m_address.getOneLine(false);
}

QString Purchaser::getPayerBlock() const
{
    QString text = QStringLiteral("Nazwa i adres wpłacającego:") + kCrLf + getNameLine();
    return appendNewLine(text) + m_address.getOneLine(false);
}

QString Purchaser::getBankText(bool withSwiftLine) const
{
    return m_bank.getPrintText(withSwiftLine);
}

// Each part that is filled in brings its own line break or bullet, so empty fields leave no gap.
// Without an ident nothing is printed, not even the address.
QString Purchaser::getDetailsBlock(bool withBankExtras, int language, bool withPesel) const
{
    if (m_ident.isEmpty())
        return QString();
    QString text = m_address.getOneLine(true);
    // The flag lets the numbers share a line whichever of them comes first: with no tax number,
    // REGON 12 opens the line and PESEL 34 follows after a bullet.
    bool line = false;
    if (!m_nip.isEmpty())
        appendItem(text, line, getPrintTerm(16, language) + QStringLiteral(": ") + m_nip);
    if (!m_regon.isEmpty())
        appendItem(text, line, QStringLiteral("REGON: ") + m_regon);
    if (withPesel && !m_pesel.isEmpty())
        appendItem(text, line, QStringLiteral("PESEL: ") + m_pesel);
    const QString card = m_identityCard.printText(language);
    if (!card.isEmpty())
        text = appendNewLine(text) + card;
    // Reset so that the phone or fax opens a new line; otherwise it would follow a bullet behind
    // the numbers or the identity card.
    line = false;
    if (!m_phone.isEmpty())
        appendItem(text, line, QStringLiteral("tel.: ") + m_phone);
    if (!m_fax.isEmpty())
        appendItem(text, line, QStringLiteral("fax: ") + m_fax);
    if (!m_email.isEmpty())
        text = appendNewLine(text) + QStringLiteral("e-mail: ") + m_email;
    if (!m_www.isEmpty())
        text = appendNewLine(text) + m_www;
    if (!m_registrationNumber.isEmpty())
        text = appendNewLine(text) + QStringLiteral("Nr rejestracyjny: ") + m_registrationNumber;
    const QString bankName = m_bank.getName();
    // The bank part hangs on the name: without it the account number, SWIFT and bank address are
    // left out too.
    if (!bankName.isEmpty()) {
        // A bank name of up to 16 characters shares its line with the account number; from 17
        // characters on the number goes to the next line.
        text = appendNewLine(text) + bankName + (bankName.size() < 17 ? kBullet : kCrLf)
               + m_bank.getNumber();
        // When extras are wanted and a SWIFT exists, it is joined with the bank address, or
        // labelled when it stands alone. In the other cases the address is printed by itself.
        if (withBankExtras && !m_bank.getSwift().isEmpty()) {
            text = appendNewLine(text)
                   + (m_bank.getAddress().isEmpty()
                          ? QString(QStringLiteral("SWIFT: ") + m_bank.getSwift())
                          : QString(m_bank.getSwift() + kBullet + m_bank.getAddress()));
        } else if (!m_bank.getAddress().isEmpty()) {
            text = appendNewLine(text) + QStringLiteral("Bank: ") + m_bank.getAddress();
        }
    }
    return text;
}

// Differs from getDetailsBlock in that phone and fax get separate lines, no ident is required and
// no bank data is printed. The REGON appears for language 1 alone.
QString Purchaser::getForeignDetailsBlock(int language) const
{
    QString text = m_address.getLayoutText(language);
    if (!m_phone.isEmpty())
        text = appendNewLine(text) + QStringLiteral("tel.: ") + m_phone;
    if (!m_fax.isEmpty())
        text = appendNewLine(text) + QStringLiteral("fax: ") + m_fax;
    if (!m_email.isEmpty())
        text = appendNewLine(text) + QStringLiteral("e-mail: ") + m_email;
    if (!m_www.isEmpty())
        text = appendNewLine(text) + (language == 2 ? QStringLiteral("www: ") : QString()) + m_www;
    if (language == 1 && !m_regon.isEmpty())
        text = appendNewLine(text) + QStringLiteral("Company Registration No: ") + m_regon;
    if (!m_nip.isEmpty()) {
        text = appendNewLine(text);
        if (language == 1)
            text += QStringLiteral("VAT Registration No: ") + m_nip;
        else if (language == 2)
            text += getPrintTerm(16, 2) + QStringLiteral(": ") + m_nip;
    }
    return text;
}

// Sets these fields even when the record has nothing for them, so no text of a person used before
// stays in them.
void Purchaser::fillEnvelopePerson(Envelope::Person &person) const
{
    person.line1 = m_company;
    person.line2 = getPersonName();
    person.line3 = m_address.getStreetLine();
    person.postalCode = m_address.getPostalCode();
    person.place = m_address.getPlace(false);
    person.country = m_address.getCountry();
}
