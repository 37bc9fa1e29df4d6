/*
 * Keeps the items of a document and computes their amounts, VAT summary and totals. The base class
 * does the calculations through first(), next() and newItem(); one subclass keeps the items in
 * memory, the other works on the rows of a table cursor through a single shared row item. A list
 * has one position and one walk counter, so a walk must not be started inside another walk of the
 * same list. Totals are read from the VAT summary, not from the items, so computeVatRates() has to
 * run after item amounts change and before a total is asked for. Bulk changes are bracketed by
 * beginUpdate() and endUpdate().
 */
#include "DocumentItems.h"

#include "ItemsTableModel.h"
#include "TableColumns.h"

#include <Converter.h>
#include <DataAccess.h>
#include <DataSource.h>
#include <FbError.h>
#include <ILogging.h>
#include <MessageCatalogue.h>
#include <TFormDatabase.h>
#include <SaveFailure.h>
#include <Statement.h>
#include <Transaction.h>
#include <Ware.h>

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

double round2(double value)
{
    return roundHalfUp(value, 2);
}

// The general number format: decimal comma, no trailing zeros.
QString generalNumber(double value)
{
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 gives "0,3", and 12.5 gives
    // "12,5".
    return QString::number(value, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

// ---- ADocumentItems -------------------------------------------------------------------------

QString ADocumentItems::defaultVatRate() const
{
    return m_types.type == 8 ? QStringLiteral("0") : m_defaultVatRate;
}

// Runs after the item has its own or the default rate and before appendItem(), so that subtype 7
// overrides that rate and the recalculation already sees it. A list discount of zero leaves the
// item's own discount alone.
void ADocumentItems::applyItemDefaults(IItem *item)
{
    if (m_discount != 0.0)
        item->setDiscount(m_discount);
    if (m_types.subtype == 7)
        item->setVatRate(QStringLiteral("0"));
}

// Expects an item from newItem() that is filled but not yet added. The in-memory list counts the
// items before it, so the third item gets 3; the table list is editing the new row at this point
// and its count() returns the walk counter instead. copyFrom() and loadFromSql() therefore
// renumber when all items are in.
void ADocumentItems::appendItem(IItem *item)
{
    item->setLineNumber(std::int16_t(count() + 1));
    item->recalculate(m_basis, defaultVatRate());
    add(item);
}

// Mode 0 takes every item, 1 those whose issued flag is 1, 2 those whose flag is 0; another mode
// takes none. The source must be a different list, because this one is emptied first. Types and
// basis are copied before the items, since appendItem() calculates with them.
void ADocumentItems::copyFrom(ADocumentItems &other, int mode)
{
    clear();
    m_types = other.m_types;
    m_currency.assign(other.m_currency);
    m_basis = other.m_basis;
    m_paid = other.m_paid;
    m_leftToPay = other.m_leftToPay;
    m_discount = other.m_discount;
    m_stockTaken = other.m_stockTaken;
    // Asks the method rather than copying the flag, so the source's type, amount left to pay and
    // stored state are already taken into account.
    m_unpaid = other.isUnpaid();
    for (IItem *source = other.first(); source; source = other.next()) {
        const bool take = mode == 0 || (mode == 1 && source->getIssued() == 1)
                          || (mode == 2 && source->getIssued() == 0);
        if (!take)
            continue;
        IItem *item = newItem();
        item->copyFrom(*source);
        appendItem(item);
    }
    // Passing true keeps the copied quantities from being cut to the stock at hand.
    renumber(true);
    computeVatRates();
}

// Writes the summary as computeVatRates() last built it; it is not rebuilt here.
void ADocumentItems::writeVatRates(int tableIndex)
{
    m_vatRates.writeToTable(tableIndex);
}

// Replaces the whole content of the table with the current items. If the table can't be opened, it
// returns without a message and writes nothing.
void ADocumentItems::saveToTable(int tableIndex)
{
    DataAccessI::Ptr cursor = DataAccessI::openTableAccess(tableIndex, false);
    if (!cursor)
        return;
    cursor->emptyTable();
    for (IItem *item = first(); item; item = next()) {
        cursor->append();
        cursor->setInt(QStringLiteral("LP"), item->getLineNumber());
        cursor->setString(QStringLiteral("NAZWA"), item->getName());
        cursor->setDouble(QStringLiteral("ILOSC"), item->getQuantity());
        cursor->setString(QStringLiteral("VAT"), vatRateWithPercent(item->getVatRate()));
        cursor->setString(QStringLiteral("JM"), item->getUnit());
        cursor->setDouble(QStringLiteral("NETTO"), item->getNetAmount());
        cursor->setDouble(QStringLiteral("NETTO_JEDN"), item->getNetUnitPrice());
        cursor->setDouble(QStringLiteral("KWOTAVAT"), item->getVatAmount());
        cursor->setDouble(QStringLiteral("BRUTTO"), item->getGrossAmount());
        cursor->setDouble(QStringLiteral("BRUTTO_JEDN"), item->getGrossUnitPrice());
        cursor->setString(QStringLiteral("PKWIU"), item->getPkwiu());
        cursor->setString(QStringLiteral("KLASA"), item->getItemClass());
        cursor->setString(QStringLiteral("OPIS"), item->getDescription());
        cursor->setString(QStringLiteral("RABATPR"),
                          generalNumber(item->getDiscount()) + QLatin1Char('%'));
        cursor->setDouble(QStringLiteral("NETTOPR"), item->getPriceBeforeDiscount());
        cursor->setString(QStringLiteral("KRAJ"), item->getCountry());
        cursor->setString(QStringLiteral("KODTARYFY"), item->getTariffCode());
        // The discount per unit, not per line: a price of 100 lowered to 90 gives 10 whatever the
        // quantity.
        cursor->setDouble(QStringLiteral("DISCOUNT"),
                          item->getPriceBeforeDiscount() - item->getNetUnitPrice());
        cursor->setString(QStringLiteral("CODE"), item->getCode());
        cursor->post();
    }
}

// Inserts the items within the caller's transaction and neither commits nor rolls back. Database
// errors go out as fb::Error, possibly after some rows were inserted, so the caller has to undo
// those.
void ADocumentItems::appendToDocument(fb::Attachment &db, fb::Transaction &tx,
                                      DocumentTableKind kind, const QString &number)
{
    const int type = m_types.type;
    const bool correction = m_types.correctionKind != 0;
    QStringList columns{correction ? QStringLiteral("NR_F_KORYG") : QStringLiteral("NR_FAKTURY"),
                        QStringLiteral("LP"),
                        QStringLiteral("NAZWA"),
                        QStringLiteral("ILOSC"),
                        QStringLiteral("VAT"),
                        QStringLiteral("JM"),
                        QStringLiteral("NETTO"),
                        QStringLiteral("NETTO_JEDN"),
                        QStringLiteral("KWOTAVAT"),
                        QStringLiteral("BRUTTO"),
                        QStringLiteral("BRUTTO_JEDN"),
                        QStringLiteral("OPIS")};
    const QString table = DataAccessI::itemsTableName(kind);
    const QSet<QString> present = tableColumns(db, tx, table);
    // The purchase and foreign item tables keep no gross unit price.
    const bool withGrossUnit = present.contains(QStringLiteral("BRUTTO_JEDN"));
    if (!withGrossUnit)
        columns.removeOne(QStringLiteral("BRUTTO_JEDN"));
    // These switches decide both the column list and the binds below. Optional columns are added
    // only where the document type uses them and, for CODE and WYDANO, only where the table really
    // has them.
    const bool withCode = type != 11 && present.contains(QStringLiteral("CODE"));
    const bool withClass = type != 12;
    const bool withDiscount = type != 12 && !correction;
    const bool withIssued = type != 11 && type != 12 && type != 13 && type != 16 && !correction
                            && present.contains(QStringLiteral("WYDANO"));
    const bool withExport = type == 12;
    if (withCode)
        columns << QStringLiteral("CODE");
    if (withClass)
        columns << QStringLiteral("PKWIU") << QStringLiteral("KLASA");
    if (withDiscount)
        columns << QStringLiteral("RABATPR");
    if (withIssued)
        columns << QStringLiteral("WYDANO");
    if (withExport)
        columns << QStringLiteral("KODTARYFY") << QStringLiteral("KRAJ");
    // One mark for each column, counted after the optional columns are settled, so the number of
    // marks follows the list.
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    fb::Statement insert(db, tx,
                         QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (")
                             + columns.join(QLatin1Char(',')) + QStringLiteral(") VALUES (")
                             + marks.join(QLatin1Char(',')) + QLatin1Char(')'));
    for (IItem *item = first(); item; item = next()) {
        // Binding goes by position, so the order must repeat the column list exactly. BRUTTO_JEDN
        // stands before OPIS, and the other optional columns follow OPIS in the order CODE, PKWIU,
        // KLASA, RABATPR, WYDANO, KODTARYFY, KRAJ. A new column needs its name and its bind in the
        // same place.
        int p = 0;
        insert.bind(p++, number);
        insert.bind(p++, int(item->getLineNumber()));
        insert.bind(p++, item->getName());
        insert.bind(p++, item->getQuantity());
        insert.bind(p++, item->getVatRate());
        insert.bind(p++, item->getUnit());
        insert.bind(p++, item->getNetAmount());
        insert.bind(p++, item->getNetUnitPrice());
        insert.bind(p++, item->getVatAmount());
        insert.bind(p++, item->getGrossAmount());
        if (withGrossUnit)
            insert.bind(p++, item->getGrossUnitPrice());
        insert.bind(p++, item->getDescription());
        if (withCode)
            insert.bind(p++, item->getCode());
        if (withClass) {
            insert.bind(p++, item->getPkwiu());
            insert.bind(p++, item->getItemClass());
        }
        if (withDiscount)
            insert.bind(p++, item->getDiscount());
        if (withIssued)
            insert.bind(p++, int(item->getIssued()));
        if (withExport) {
            insert.bind(p++, item->getTariffCode());
            insert.bind(p++, item->getCountry());
        }
        insert.execute();
    }
}

// Runs the insert in the main transaction, commits it, and returns false after telling the user
// when there is no connection or a database error occurs. After a failed insert the transaction is
// left open with the earlier pending work still in it.
bool ADocumentItems::appendToDocument(DocumentTableKind kind, const QString &number)
{
    TFormDatabase *module = dataModule();
    if (!module || !module->isConnected()) {
        getLogging()->error(QStringLiteral("ADocumentItems::appendToDocument no database "
                                           "connection"));
        showNumberedMessage(65);
        return false;
    }
    fb::Attachment &db = module->connection(0);
    fb::Transaction &tx = module->transaction(0);
    try {
        if (!tx.isActive())
            tx.start();
        // Other work may be pending in the main transaction: a savepoint takes back only the
        // rows of this call when one of them fails.
        fb::Statement(db, tx, QStringLiteral("SAVEPOINT APPEND_ITEMS")).execute();
        try {
            appendToDocument(db, tx, kind, number);
        } catch (const fb::Error &) {
            // The savepoint is undone before the error goes on to the outer handler, which only
            // logs and reports it.
            fb::Statement(db, tx, QStringLiteral("ROLLBACK TO SAVEPOINT APPEND_ITEMS")).execute();
            throw;
        }
        fb::Statement(db, tx, QStringLiteral("RELEASE SAVEPOINT APPEND_ITEMS")).execute();
    } catch (const fb::Error &e) {
        getLogging()->error(QStringLiteral("ADocumentItems::appendToDocument ") + e.message());
        showSaveFailure(saveFailureOf(e, db.databaseName()));
        return false;
    }
    // This ends the main transaction, so work that was already pending there is committed together
    // with the items.
    DataAccessI::commitDatabase(0);
    return true;
}

// Reads items from a query, appending to the present ones unless clearFirst is set, and returns
// whether the document needs an exemption basis. The query has to supply the columns that the
// document type reads below, so m_types must be set before the call. When no cursor opens, the
// items already in the list are still renumbered and summed.
bool ADocumentItems::loadFromSql(const QString &sql, bool clearFirst, const QVariantMap &params)
{
    if (clearFirst)
        clear();
    DataAccessI::Ptr cursor = DataAccessI::openQueryAccess(58, sql, false, params);
    if (cursor) {
        const int type = m_types.type;
        const bool correction = m_types.correctionKind != 0;
        for (cursor->first(); !cursor->eof(); cursor->next()) {
            IItem *item = newItem();
            item->setName(cursor->getString(QStringLiteral("NAZWA")));
            const double quantity = cursor->getDouble(QStringLiteral("ILOSC"));
            item->setQuantity(quantity);
            item->setVatRate(cursor->getString(QStringLiteral("VAT")));
            item->setUnit(cursor->getString(QStringLiteral("JM")));
            item->setNetAmount(cursor->getDouble(QStringLiteral("NETTO")));
            item->setNetUnitPrice(cursor->getDouble(QStringLiteral("NETTO_JEDN")));
            item->setVatAmount(cursor->getDouble(QStringLiteral("KWOTAVAT")));
            const double gross = cursor->getDouble(QStringLiteral("BRUTTO"));
            item->setGrossAmount(gross);
            // Order, purchase and foreign item tables keep no gross unit price: not an error.
            double grossUnit = cursor->getDouble(QStringLiteral("BRUTTO_JEDN"), false);
            // A missing or zero unit price is derived from the line: gross 246 for quantity 2
            // gives 123.
            if (grossUnit == 0.0)
                grossUnit = divideOrKeep(gross, quantity);
            item->setGrossUnitPrice(grossUnit);
            item->setDescription(cursor->getString(QStringLiteral("OPIS")));
            if (type != 11)
                item->setCode(cursor->getString(QStringLiteral("CODE"), false));
            if (type != 12) {
                item->setPkwiu(cursor->getString(QStringLiteral("PKWIU")));
                item->setItemClass(cursor->getString(QStringLiteral("KLASA")));
            }
            if (type != 12 && !correction) {
                // The percentage is stored both as the wanted and as the applied discount before
                // renumber() calls applyDiscount() on the row.
                const double discount = cursor->getDouble(QStringLiteral("RABATPR"));
                item->setDiscount(discount);
                item->setAppliedDiscount(discount);
            }
            if (type != 11 && type != 12 && type != 13 && type != 16 && !correction)
                item->setIssued(std::int16_t(cursor->getInt(QStringLiteral("WYDANO"), false)));
            if (type == 12) {
                item->setTariffCode(cursor->getString(QStringLiteral("KODTARYFY")));
                item->setCountry(cursor->getString(QStringLiteral("KRAJ")));
            }
            appendItem(item);
        }
    }
    cursor.reset();
    // A stored document keeps its quantities as saved; for one not yet stored, renumber() may cut
    // them to the stock.
    renumber(m_stored);
    computeVatRates();
    return needsExemptionBasis();
}

// True when some item has a discount above 0 and below 100 and none has a negative one. Discounts
// 5, 0 and 100 give true; 5 and -3 give false, because a negative value ends the search at once.
bool ADocumentItems::hasDiscount()
{
    bool found = false;
    for (IItem *item = first(); item; item = next()) {
        const double discount = item->getDiscount();
        if (discount < 0.0) {
            // Leaving a walk early needs the counter set to zero, because the table list's count()
            // returns it while a row is being edited.
            m_walk = 0;
            return false;
        }
        if (discount > 0.0 && discount < 100.0)
            found = true;
    }
    return found;
}

namespace {
template<class Getter>
bool anyText(ADocumentItems &list, Getter getter)
{
    // The walk goes on to the end after a match, so the walk counter is used up and the position
    // is on the last item, as after other full walks.
    bool found = false;
    for (IItem *item = list.first(); item; item = list.next()) {
        if (!found && !(item->*getter)().isEmpty())
            found = true;
    }
    return found;
}
} // namespace

bool ADocumentItems::hasPkwiu()
{
    return anyText(*this, &IItem::getPkwiu);
}

bool ADocumentItems::hasCode()
{
    return anyText(*this, &IItem::getCode);
}

bool ADocumentItems::hasDescription()
{
    return anyText(*this, &IItem::getDescription);
}

bool ADocumentItems::hasClass()
{
    return anyText(*this, &IItem::getItemClass);
}

// Records in m_exemptFound whether any item has the rate "zw.", which getExemptionBasis() later
// relies on. The flag is set for every document type; only the returned answer leaves out the
// types listed at the end.
bool ADocumentItems::needsExemptionBasis()
{
    m_exemptFound = false;
    beginUpdate();
    for (IItem *item = first(); item; item = next()) {
        if (item->getVatRate() == QLatin1String("zw.")) {
            m_exemptFound = true;
            m_walk = 0;
            break;
        }
    }
    endUpdate();
    const int t = m_types.type;
    return m_exemptFound && t != 31 && t != 12 && t != 7 && t != 4 && t != 16 && t != 13;
}

// An empty list counts as complete, so a caller that needs at least one item has to check that
// separately.
bool ADocumentItems::allQuantitiesSet()
{
    bool all = true;
    for (IItem *item = first(); item; item = next()) {
        if (item->getQuantity() == 0.0)
            all = false;
    }
    return all;
}

// Tests the rate text of the items themselves, whereas allRatesKnown() asks the VAT summary. An
// empty list gives true.
bool ADocumentItems::allRatesReadable()
{
    bool all = true;
    for (IItem *item = first(); item; item = next()) {
        if (!isReadableVatRate(item->getVatRate()))
            all = false;
    }
    return all;
}

void ADocumentItems::recalculateCurrent()
{
    if (IItem *item = current())
        item->recalculate(m_basis, defaultVatRate());
}

void ADocumentItems::applyDiscountToCurrent()
{
    if (IItem *item = current())
        item->applyDiscount(m_basis);
}

// Empties the list and clears the correction and advance kinds; document type, currency, basis and
// list discount stay for the next document.
void ADocumentItems::reset()
{
    clear();
    m_stockTaken = false;
    m_types.correctionKind = 0;
    m_types.advanceKind = 0;
}

// Gives the items the numbers 1, 2, 3 in walk order, cuts quantities to the stock where that
// applies, then recalculates each item.
void ADocumentItems::renumber(bool noStockLimit)
{
    beginUpdate();
    // Numbers go below zero first so that a new number can't meet an old one in a later row. With
    // rows numbered 2 and 1, writing 1 straight into the first row would leave two rows with 1 for
    // a moment.
    int p = 0;
    for (IItem *item = first(); item; item = next()) {
        item->edit();
        item->setLineNumber(std::int16_t(-(++p)));
        item->post();
    }
    // Quantities are limited only with stock keeping on, for a document type that affects stock,
    // before its stock has been taken, and when the caller allows it.
    const bool limit
        = Ware::isStockEnabled() && m_types.affectsStock() && !m_stockTaken && !noStockLimit;
    p = 0;
    for (IItem *item = first(); item; item = next()) {
        item->edit();
        item->setLineNumber(std::int16_t(++p));
        if (limit) {
            Ware ware;
            // An item not found among the wares keeps its quantity.
            if (ware.load(item->getIdent(), item->getName(), false))
                item->setQuantity(ware.limitToStock(item->getQuantity()));
        }
        item->post();
    }
    // Runs after the stock limit because the amounts depend on the final quantity, and applies the
    // discount first because the amounts also depend on the discounted price.
    for (IItem *item = first(); item; item = next()) {
        item->applyDiscount(m_basis);
        item->recalculate(m_basis, defaultVatRate());
    }
    endUpdate();
}

// Rebuilds the summary from nothing, adding up net amounts for basis 0 and gross amounts
// otherwise. setZeroVatRate(), restoreVatRates(), zeroQuantities(), setDiscountForAll() and
// scaleToTotal() don't call it, so their callers must before reading totals.
void ADocumentItems::computeVatRates()
{
    beginUpdate();
    m_vatRates.clear();
    for (IItem *item = first(); item; item = next())
        m_vatRates.add(item->getVatRate(), m_basis,
                       m_basis == 0 ? item->getNetAmount() : item->getGrossAmount());
    endUpdate();
}

// Not a pure read: the discount is applied to each item on the net basis first. Only the sum is
// rounded: a price of 100 lowered to 90 for quantity 3 gives 30.
double ADocumentItems::getDiscountTotal()
{
    setEditHandling(false);
    double sum = 0.0;
    for (IItem *item = first(); item; item = next()) {
        item->applyDiscount(0);
        sum += (item->getPriceBeforeDiscount() - item->getNetUnitPrice()) * item->getQuantity();
    }
    return round2(sum);
}

double ADocumentItems::getTotalBeforeDiscount()
{
    double sum = 0.0;
    for (IItem *item = first(); item; item = next())
        sum += item->getPriceBeforeDiscount() * item->getQuantity();
    return round2(sum);
}

void ADocumentItems::setZeroVatRate()
{
    setEditHandling(false);
    beginUpdate();
    for (IItem *item = first(); item; item = next()) {
        item->edit();
        item->setVatRate(QStringLiteral("0"));
        item->recalculate(m_basis, QStringLiteral("0"));
    }
    endUpdate();
    // endUpdate() has already run with handling still off, so the edit source is attached again
    // only now, when all rows are done.
    setEditHandling(true);
}

// Takes each rate back from the ware with the item's ident. Without such a ware the plain default
// rate is used, not defaultVatRate(), so type 8 doesn't force "0" here.
void ADocumentItems::restoreVatRates()
{
    setEditHandling(false);
    beginUpdate();
    for (IItem *item = first(); item; item = next()) {
        item->edit();
        Ware ware;
        if (ware.loadByIdent(item->getIdent(), false))
            item->setVatRate(ware.getVatRate());
        else
            item->setVatRate(m_defaultVatRate);
        item->recalculate(m_basis, m_defaultVatRate);
    }
    endUpdate();
    setEditHandling(true);
}

void ADocumentItems::zeroQuantities()
{
    setEditHandling(false);
    beginUpdate();
    for (IItem *item = first(); item; item = next()) {
        item->edit();
        item->setQuantity(0.0);
        item->applyDiscount(m_basis);
        item->recalculate(m_basis, defaultVatRate());
    }
    endUpdate();
    setEditHandling(true);
}

void ADocumentItems::addNewItem()
{
    IItem *item = newItem();
    item->setVatRate(defaultVatRate());
    applyItemDefaults(item);
    appendItem(item);
}

// The list discount and the zero rate of subtype 7 are applied after the ware's data and so
// override it.
void ADocumentItems::addWare(const QString &ident)
{
    IItem *item = newItem();
    item->fillFromWare(ident, Ware::isStockEnabled() && m_types.affectsStock());
    applyItemDefaults(item);
    appendItem(item);
}

// Returns without a change for 100 or more and for the discount already set, so repeating the same
// value doesn't reset items edited one by one. Zero removes an earlier discount from all items.
// Items added later take the new value through applyItemDefaults().
void ADocumentItems::setDiscountForAll(double percent)
{
    if (percent == m_discount || percent >= 100.0)
        return;
    beginUpdate();
    m_discount = percent;
    setEditHandling(false);
    for (IItem *item = first(); item; item = next()) {
        item->edit();
        item->setDiscount(percent);
        item->applyDiscount(m_basis);
    }
    endUpdate();
}

// A rate of 1.0 leaves the total in the document's currency; inPln converts it with the document's
// exchange rate.
double ADocumentItems::getNetTotal(bool inPln)
{
    return m_vatRates.getNetTotal(m_basis, inPln ? m_currency.getRate() : 1.0);
}

double ADocumentItems::getVatTotal(bool inPln)
{
    return m_vatRates.getVatTotal(inPln ? m_currency.getRate() : 1.0);
}

double ADocumentItems::getGrossTotal(bool inPln)
{
    return m_vatRates.getGrossTotal(m_basis, inPln ? m_currency.getRate() : 1.0);
}

// With nothing left to pay, or for type 7, the answer is false whatever the flag says. A document
// not yet stored counts as unpaid; a stored one follows m_unpaid.
bool ADocumentItems::isUnpaid() const
{
    if (m_leftToPay == 0.0 || m_types.type == 7)
        return false;
    return m_stored ? m_unpaid : true;
}

// Depends on the last needsExemptionBasis() call; without an exempt item found there, the text is
// withheld even if one is set.
QString ADocumentItems::getExemptionBasis() const
{
    return m_exemptFound ? m_exemptionBasis.trimmed() : QString();
}

bool ADocumentItems::allRatesKnown()
{
    if (m_types.type == 31 || m_types.type == 12)
        return true;
    return m_vatRates.allRatesKnown();
}

namespace {

// The rounded prices of a proportional split leave the total a few grosze off; the remainder
// goes to the row with the largest amount (the last of equals) whose price can carry it
// exactly.
void spreadRemainder(ADocumentItems &items, int basis, const QString &defaultVatRate, double target)
{
    // A row is remembered by its place in the walk, not by pointer, because the table list returns
    // the same item object for every row. Zero-quantity rows are left out, since no unit price can
    // change their amount, but they still count in the positions.
    struct Row
    {
        int position;
        double amount;
        double quantity;
    };
    std::vector<Row> rows;
    double total = 0.0;
    int position = 0;
    for (IItem *item = items.first(); item; item = items.next(), ++position) {
        const double amount = basis == 0 ? item->getNetAmount() : item->getGrossAmount();
        total += amount;
        if (item->getQuantity() != 0.0)
            rows.push_back({position, amount, item->getQuantity()});
    }
    // Three rows of 33.33 against a target of 100.00 add up to 99.99 and leave 0.01.
    const double remainder = round2(target - total);
    if (remainder == 0.0 || rows.empty())
        return;
    // Sorting by absolute amount lets large negative lines take part. It must be stable, because
    // the reversal below relies on equal amounts still being in list order.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        return std::abs(a.amount) > std::abs(b.amount);
    });
    // Among rows of one amount the last comes first.
    for (size_t i = 0; i + 1 < rows.size();) {
        // Amounts 50, 30, 30 at positions 0, 1, 2 are tried in the order 0, 2, 1.
        size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1].amount == rows[i].amount)
            ++j;
        std::reverse(rows.begin() + qsizetype(i), rows.begin() + qsizetype(j) + 1);
        i = j + 1;
    }
    for (const Row &row : rows) {
        const double wanted = round2(row.amount + remainder);
        // The lists have no access by index, so the row is reached by walking from the start.
        IItem *item = items.first();
        for (int p = 0; item && p < row.position; ++p)
            item = items.next();
        if (!item)
            return;
        const double before = basis == 0 ? item->getNetUnitPrice() : item->getGrossUnitPrice();
        const double price = roundHalfUp(wanted / row.quantity, 4);
        // The unit price keeps four decimals; the amount is rounded to the grosz, so a price
        // a ten-thousandth away may be the one that gives it.
        for (const double step : {0.0, 0.0001, -0.0001, 0.0002, -0.0002}) {
            item->edit();
            if (basis == 0)
                item->setNetUnitPrice(roundHalfUp(price + step, 4));
            else
                item->setGrossUnitPrice(roundHalfUp(price + step, 4));
            item->recalculate(basis, defaultVatRate);
            const double amount = basis == 0 ? item->getNetAmount() : item->getGrossAmount();
            if (round2(amount) == wanted)
                return;
        }
        // No step gave the wanted amount, so the old price returns and the next row is tried. For
        // quantity 1000 and 333.34 wanted, the price 0.3333 gives 333.30 and 0.3334 gives 333.40,
        // so that row can't carry it. If no row can, the difference stays.
        item->edit();
        if (basis == 0)
            item->setNetUnitPrice(before);
        else
            item->setGrossUnitPrice(before);
        item->recalculate(basis, defaultVatRate);
    }
}

} // namespace

// Scales unit prices so that the net total (basis 0) or gross total reaches the target. Three
// single items of 10.00 scaled to 100.00 become 33.33 each, and spreadRemainder() raises the last
// to 33.34. The VAT summary must be current beforehand, as the factor comes from it; a zero total
// gives no factor and changes nothing.
void ADocumentItems::scaleToTotal(double target)
{
    const double total = m_basis == 0 ? getNetTotal(false) : getGrossTotal(false);
    if (total == 0.0)
        return;
    const double factor = target / total;
    setEditHandling(false);
    beginUpdate();
    for (IItem *item = first(); item; item = next()) {
        item->edit();
        if (m_basis == 0)
            item->setNetUnitPrice(round2(factor * item->getNetUnitPrice()));
        else
            item->setGrossUnitPrice(round2(factor * item->getGrossUnitPrice()));
        item->recalculate(m_basis, m_defaultVatRate);
    }
    spreadRemainder(*this, m_basis, m_defaultVatRate, round2(target));
    endUpdate();
    setEditHandling(true);
}

// ---- DocumentItems --------------------------------------------------------------------------

DocumentItems::~DocumentItems()
{
    for (IItem *item : m_items)
        item->release();
}

IItem *DocumentItems::first()
{
    m_walk = count();
    if (m_items.empty())
        return nullptr;
    m_pos = 0;
    return m_items[0];
}

// The counter is tested before the position moves, so after a full walk current() is the last
// item. Setting m_walk to zero ends a walk early.
IItem *DocumentItems::next()
{
    if (--m_walk <= 0)
        return nullptr;
    ++m_pos;
    return m_pos < m_items.size() ? m_items[m_pos] : nullptr;
}

IItem *DocumentItems::previous()
{
    if (m_pos == 0 || m_items.empty())
        return nullptr;
    --m_pos;
    return m_items[m_pos];
}

IItem *DocumentItems::newItem()
{
    return createItem();
}

// Only the pointers change places and the position follows the moved item. Line numbers travel
// with the items until renumber() is called.
void DocumentItems::moveUp()
{
    if (m_pos == 0 || m_pos >= m_items.size())
        return;
    std::swap(m_items[m_pos], m_items[m_pos - 1]);
    --m_pos;
}

void DocumentItems::moveDown()
{
    if (m_pos + 1 >= m_items.size())
        return;
    std::swap(m_items[m_pos], m_items[m_pos + 1]);
    ++m_pos;
}

// The list now holds the item's reference and releases it in clear() or the destructor. The
// position goes past the end: current() is null until the next walk, while previous() gives the
// new item.
void DocumentItems::add(IItem *item)
{
    m_items.push_back(item);
    m_pos = m_items.size();
}

void DocumentItems::clear()
{
    m_vatRates.clear();
    for (IItem *item : m_items)
        item->release();
    m_items.clear();
    m_pos = 0;
}

IItem *DocumentItems::current()
{
    return m_pos < m_items.size() ? m_items[m_pos] : nullptr;
}

// ---- DocumentItemsDB ------------------------------------------------------------------------

DataSource *itemEditSource(int tableIndex)
{
    // Only table 62 has a data source to switch; lists on other tables get null and skip that
    // step.
    TFormDatabase *module = dataModule();
    if (!module || tableIndex != 62)
        return nullptr;
    return module->dataSource(QStringLiteral("DS_pozycje"));
}

// The cursor is taken out of its smart pointer and released in the destructor. m_rowItem is a view
// of whatever row the cursor stands on. editSwitch may be null; otherwise it is written through
// later and must outlive the list.
DocumentItemsDB::DocumentItemsDB(int tableIndex, bool *editSwitch, ItemsTableModel *grid)
    : m_tableIndex(tableIndex)
    , m_grid(grid)
    , m_switch(editSwitch)
{
    m_cursor = DataAccessI::openTableAccess(tableIndex, false).release();
    m_rowItem = createItemDB(m_cursor);
}

DocumentItemsDB::~DocumentItemsDB()
{
    delete m_rowItem;
    if (m_cursor)
        m_cursor->release();
}

// While a row is being edited the cursor must not leave it, so the walk counter is returned
// instead. Otherwise counting moves the cursor to the last row, and callers that need their row
// have to bookmark it.
int DocumentItemsDB::count()
{
    if (!m_cursor)
        return 0;
    if (m_cursor->isEditing())
        return m_walk;
    m_cursor->last();
    return m_cursor->count();
}

IItem *DocumentItemsDB::first()
{
    m_walk = count();
    if (m_walk <= 0)
        return nullptr;
    m_cursor->first();
    return m_rowItem;
}

IItem *DocumentItemsDB::next()
{
    if (--m_walk <= 0)
        return nullptr;
    m_cursor->next();
    return m_rowItem;
}

// The start is recognised by line number 1, not by the cursor, so the rows must be numbered
// correctly.
IItem *DocumentItemsDB::previous()
{
    if (!m_cursor || m_rowItem->getLineNumber() == 1)
        return nullptr;
    m_cursor->prior();
    return m_rowItem;
}

// Opens a new row that stays pending until add() posts it. The returned item is the shared row
// item, so the caller must not release it, and edit handling stays off afterwards.
IItem *DocumentItemsDB::newItem()
{
    m_cursor->append();
    setEditHandling(false);
    return m_rowItem;
}

void DocumentItemsDB::moveUp()
{
    if (!m_cursor || m_rowItem->getLineNumber() <= 1)
        return;
    // The two rows exchange contents through in-memory copies, as the single row item can't hold
    // both. The lower row is written first, then the upper, so the cursor ends on the moved item.
    Item a;
    a.copyFrom(*m_rowItem);
    Item b;
    b.copyFrom(*previous());
    m_cursor->next();
    ItemDB other(m_cursor);
    other.edit();
    other.copyFrom(b);
    m_cursor->prior();
    m_rowItem->edit();
    m_rowItem->copyFrom(a);
}

void DocumentItemsDB::moveDown()
{
    if (!m_cursor)
        return;
    // Counting moves the cursor to the last row: the current row is found again after it.
    m_cursor->saveBookmark();
    const int rows = count();
    m_cursor->gotoBookmark();
    if (m_rowItem->getLineNumber() >= rows)
        return;
    // The same exchange in the other direction: the current row gets the next one's contents
    // first, and the cursor ends one row down on the moved item.
    Item a;
    a.copyFrom(*m_rowItem);
    m_cursor->next();
    Item b;
    b.copyFrom(*m_rowItem);
    m_cursor->prior();
    ItemDB other(m_cursor);
    other.edit();
    other.copyFrom(b);
    m_cursor->next();
    m_rowItem->edit();
    m_rowItem->copyFrom(a);
}

// The argument is ignored, because the data already sits in the cursor's pending row; posting it
// is all that is left.
void DocumentItemsDB::add(IItem *)
{
    if (m_cursor && m_cursor->isEditing())
        m_cursor->post();
}

void DocumentItemsDB::clear()
{
    m_vatRates.clear();
    if (m_cursor)
        m_cursor->emptyTable();
}

void DocumentItemsDB::setEditHandling(bool on)
{
    m_handling = on;
    if (m_switch)
        *m_switch = on;
    applyEditSource();
}

void DocumentItemsDB::applyEditSource()
{
    // The source is attached only with handling on and no update running, so neither
    // setEditHandling(true) inside an update nor endUpdate() with handling off attaches it.
    if (DataSource *source = itemEditSource(m_tableIndex))
        source->setAttached(m_handling && m_updateDepth == 0);
}

IItem *DocumentItemsDB::current()
{
    return m_rowItem;
}

// Updates can nest, and each call needs its endUpdate(), or the depth stays above zero and the
// edit source stays detached.
void DocumentItemsDB::beginUpdate()
{
    ++m_updateDepth;
    applyEditSource();
    if (m_cursor)
        m_cursor->saveBookmark();
    if (m_grid)
        m_grid->detach();
}

void DocumentItemsDB::endUpdate()
{
    if (m_grid)
        m_grid->attach();
    if (m_cursor) {
        // The row shown before the update may be gone (the list was emptied or the row
        // removed): the cursor then stays where the update left it.
        try {
            m_cursor->gotoBookmark();
        } catch (const std::exception &) {
        }
    }
    // The depth drops only after the cursor is back, so the edit source is still detached while
    // the cursor moves.
    if (m_updateDepth > 0)
        --m_updateDepth;
    applyEditSource();
}

DocumentItems *newDocumentItems()
{
    return new DocumentItems();
}

DocumentItemsDB *newDocumentItemsDB(int tableIndex, bool *editSwitch, ItemsTableModel *grid)
{
    return new DocumentItemsDB(tableIndex, editSwitch, grid);
}
