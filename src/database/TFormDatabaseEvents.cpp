/*
 * Reacts when the current row of a list changes and when a field of the item grid changes. A
 * list's handler usually goes through scrollDocument, which loads the lines of the current
 * document into the shared dataset wystawionePozycje, or empties it when the list is empty.
 * Changes in pozycje arrive at DS_pozycjeDataChange, which recalculates dependent fields. Effects
 * on the window go through m_events, which may be null and is tested before use. A failed load is
 * logged and kept in m_failedItems, so that reloadFailedDocumentItems can repeat it.
 */
#include "TFormDatabase.h"

#include "AmountOwed.h"
#include "DataModuleEvents.h"
#include "PersistentFields.h"

#include <AmountInput.h>
#include <Converter.h>
#include <FbError.h>
#include <Field.h>
#include <ILogging.h>

#include <QRegularExpression>

// The data module's reactions to its lists and to the issue tab's item grid.

namespace {

// Like the two readers below, gives an empty value when the query has no such column, so a missing
// column cannot be told from a stored zero.
double fieldDouble(Dataset *dataset, const char *name)
{
    Field *field = dataset->findField(QString::fromLatin1(name));
    return field ? field->asFloat() : 0.0;
}

int fieldInt(Dataset *dataset, const char *name)
{
    Field *field = dataset->findField(QString::fromLatin1(name));
    return field ? field->asInteger() : 0;
}

QString fieldText(Dataset *dataset, const char *name)
{
    Field *field = dataset->findField(QString::fromLatin1(name));
    return field ? field->asString() : QString();
}

// Guards names that are joined into SQL text, where a parameter cannot stand. Wyst_pozycje passes;
// an empty name, a leading digit or a space does not.
bool isIdentifier(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    return pattern.match(name).hasMatch();
}

} // namespace

// The result points into m_lists and holds as long as that list is unchanged; null means the index
// has no list.
const TFormDatabase::ListBinding *TFormDatabase::listBinding(TableIndex index) const
{
    for (const ListBinding &list : m_lists) {
        if (list.index == index)
            return &list;
    }
    return nullptr;
}

void TFormDatabase::detachListQuery(TableIndex index)
{
    if (const ListBinding *list = listBinding(index))
        dataSource(list->dataSource)->setAttached(false);
}

// Counterpart of detachListQuery. The source is attached first, so the repaint and the receivers
// of listAttached already work with a connected list.
void TFormDatabase::attachListQuery(TableIndex index)
{
    const ListBinding *list = listBinding(index);
    if (!list)
        return;
    dataSource(list->dataSource)->setAttached(true);
    if (m_events)
        m_events->repaintListGrid(index);
    Q_EMIT listAttached(index);
    // Runs by hand the two steps that createComponents ties to afterScroll, so the window matches
    // the current row after attaching. A closed query has no row and gets neither.
    Dataset *query = component(list->query);
    if (query->isActive()) {
        (this->*(list->handler))(query);
        Q_EMIT listScrolled(index);
    }
}

// Shows the lines of one document, for example FROM Wyst_pozycje WHERE Nr_faktury = :KEY_VALUE.
// Unquoted SQL names ignore case, so the mixed spellings passed by the handlers are fine. A name
// that fails the check leaves the present lines as they are.
void TFormDatabase::loadDocumentItems(const QString &table, const QString &keyColumn,
                                      const QString &value)
{
    // Table and key column come from the program's fixed list; the key value is bound.
    if (!isIdentifier(table) || !isIdentifier(keyColumn))
        return;
    Dataset *preview = component(QStringLiteral("wystawionePozycje"));
    try {
        preview->close();
        preview->setSql(QStringLiteral("SELECT LP, NAZWA, ILOSC, VAT, JM, NETTO, NETTO_JEDN, "
                                       "KWOTAVAT, BRUTTO FROM ")
                        + table + QStringLiteral(" WHERE ") + keyColumn
                        + QStringLiteral(" = :KEY_VALUE"));
        preview->setParam(QStringLiteral("KEY_VALUE"), value);
        m_failedItems.reset();
        preview->open();
    } catch (const std::exception &e) {
        // Keeps the three arguments for a later retry; the exception ends here, so scrolling the
        // list goes on.
        m_failedItems = std::array<QString, 3>{table, keyColumn, value};
        logging()->error(QStringLiteral("TFormDatabase::loadDocumentItems ")
                         + QString::fromUtf8(e.what()));
    }
}

// Works on a copy, because loadDocumentItems takes its texts by reference and resets m_failedItems
// before opening. References into the member would be gone when a second failure has to store them
// again.
void TFormDatabase::reloadFailedDocumentItems()
{
    if (const std::optional<std::array<QString, 3>> failed = m_failedItems)
        loadDocumentItems((*failed)[0], (*failed)[1], (*failed)[2]);
}

void TFormDatabase::clearDocumentItems()
{
    m_failedItems.reset();
    Dataset *preview = component(QStringLiteral("wystawionePozycje"));
    try {
        preview->close();
        // The condition is never true, so the dataset is open with the same columns as a loaded
        // document but has no rows.
        preview->setSql(QStringLiteral("SELECT LP, NAZWA, ILOSC, VAT, JM, NETTO, NETTO_JEDN, "
                                       "KWOTAVAT, BRUTTO FROM WYST_POZYCJE WHERE 1 = 0"));
        preview->open();
    } catch (const std::exception &e) {
        logging()->error(QStringLiteral("TFormDatabase::clearDocumentItems ")
                         + QString::fromUtf8(e.what()));
    }
}

// keyField is the column read from the list's row, keyColumn the one searched in the item table;
// Q_KP uses FAKTURA for the first and Nr_faktury for the second. paidBox is false for lists whose
// paid state is not to be passed on. The box gets true when ZAPLACONA is 0.
void TFormDatabase::scrollDocument(Dataset *query, const QString &itemTable,
                                   const QString &keyColumn, const QString &keyField, bool paidBox)
{
    // An empty list names no document: the items of the one shown before must not stay.
    if (query->isEmpty()) {
        clearDocumentItems();
        return;
    }
    if (paidBox && m_events)
        m_events->setPaidBox(fieldInt(query, "ZAPLACONA") == 0);
    loadDocumentItems(itemTable, keyColumn, fieldText(query, keyField.toLatin1().constData()));
}

void TFormDatabase::Q_FakturyAfterScroll(Dataset *query)
{
    scrollDocument(query, QStringLiteral("Wyst_pozycje"), QStringLiteral("Nr_faktury"),
                   QStringLiteral("NR_FAKTURY"), true);
    if (query->isEmpty())
        return;
    // What is still to pay after the stored corrections and the vouchers, as the list shows;
    // a statement without that column leaves the amount left less the vouchers' part.
    const int unpaid = fieldInt(query, "ZAPLACONA");
    // Without DO_ZAPLATY, a row with POZOSTALO 100 and WPLACONO_KP 30 passes 70 to owedOf.
    const double amount = query->findField(QStringLiteral("DO_ZAPLATY"))
                              ? AmountOwed::owedOf(unpaid, fieldDouble(query, "DO_ZAPLATY"))
                              : AmountOwed::owedOf(unpaid, fieldDouble(query, "POZOSTALO")
                                                               - fieldDouble(query, "WPLACONO_KP"));
    if (m_events)
        m_events->showRemainingAfterKp(amount, fieldText(query, "WALUTA"));
}

void TFormDatabase::Q_ZakupoweAfterScroll(Dataset *query)
{
    scrollDocument(query, QStringLiteral("Pozycje_Zak"), QStringLiteral("NR_FAKTURY"),
                   QStringLiteral("NR_FAKTURY"), true);
    if (query->isEmpty() || !m_events)
        return;
    const int kind = fieldInt(query, "RODZAJ");
    m_events->setArchiveButtonsVisible(kind == 32 || kind == 33);
}

void TFormDatabase::Q_InvoiceAdvanceAfterScroll(Dataset *query)
{
    scrollDocument(query, QStringLiteral("INVOICE_ADVANCE_ITEMS"), QStringLiteral("NR_FAKTURY"),
                   QStringLiteral("NR_FAKTURY"), true);
}

void TFormDatabase::Q_Faktury_zalAfterScroll(Dataset *query)
{
    scrollDocument(query, QStringLiteral("Wyst_pozycje_zal"), QStringLiteral("NR_FAKTURY"),
                   QStringLiteral("NR_FAKTURY"), true);
}

void TFormDatabase::Q_Faktury_proformaAfterScroll(Dataset *query)
{
    scrollDocument(query, QStringLiteral("Wyst_pozycje_proforma"), QStringLiteral("NR_FAKTURY"),
                   QStringLiteral("NR_FAKTURY"), true);
}

void TFormDatabase::Q_Faktury_expoAfterScroll(Dataset *query)
{
    scrollDocument(query, QStringLiteral("Wyst_pozycje_expo"), QStringLiteral("NR_FAKTURY"),
                   QStringLiteral("NR_FAKTURY"), true);
}

void TFormDatabase::Q_ZagraniczneAfterScroll(Dataset *query)
{
    scrollDocument(query, QStringLiteral("Wyst_pozycje_zagr"), QStringLiteral("Nr_faktury"),
                   QStringLiteral("NR_FAKTURY"), true);
}

// Corrections are found by NR_F_KORYG, their own number, and leave the paid box untouched.
void TFormDatabase::Q_Faktury_korygAfterScroll(Dataset *query)
{
    scrollDocument(query, QStringLiteral("Wyst_pozycje_koryg"), QStringLiteral("Nr_f_koryg"),
                   QStringLiteral("NR_F_KORYG"), false);
}

void TFormDatabase::Q_Faktury_koryg_RRAfterScroll(Dataset *query)
{
    scrollDocument(query, QStringLiteral("Wyst_pozycje_koryg_rr"), QStringLiteral("Nr_f_koryg"),
                   QStringLiteral("NR_F_KORYG"), false);
}

void TFormDatabase::Q_ZleceniaAfterScroll(Dataset *query)
{
    scrollDocument(query, QStringLiteral("Pozycje_Zlecenia"), QStringLiteral("Nr_faktury"),
                   QStringLiteral("NR_FAKTURY"), true);
}

void TFormDatabase::Q_Faktury_zbiorczeAfterScroll(Dataset *query)
{
    scrollDocument(query, QStringLiteral("POZYCJE_ZBIORCZE"), QStringLiteral("Nr_faktury"),
                   QStringLiteral("NR_FAKTURY"), true);
}

// Shows the lines of the invoice named in the row's FAKTURA column.
void TFormDatabase::Q_KPAfterScroll(Dataset *query)
{
    scrollDocument(query, QStringLiteral("Wyst_pozycje"), QStringLiteral("Nr_faktury"),
                   QStringLiteral("FAKTURA"), false);
}

void TFormDatabase::Q_NotyAfterScroll(Dataset *query)
{
    scrollDocument(query, QStringLiteral("Wyst_pozycje"), QStringLiteral("Nr_faktury"),
                   QStringLiteral("NR_FAKTURY"), false);
}

// Loads no lines, so the preview keeps what it showed; an empty list does nothing.
void TFormDatabase::Q_PojazdAfterScroll(Dataset *query)
{
    if (!query->isEmpty() && m_events)
        m_events->openOrderHistory(fieldText(query, "NR_REJ"));
}

void TFormDatabase::installItemHandlers()
{
    // Typed amounts are read as every typed amount is; a blank one is 0. A text that is not one
    // amount is refused (the row keeps its value) rather than cleaned into another amount.
    auto setNumber = [](Field &field, const QString &text) {
        double value = 0.0;
        // Throwing here skips setValue below, which is what keeps the old value. Blank text skips
        // the parsing and stores 0.
        if (!text.trimmed().isEmpty() && !tryParseAmount(text, 4, &value))
            throw fb::Error(namedFieldRefusal(field.displayLabel(), amountNotReadReason(text)));
        field.setValue(value);
    };
    const QStringList typed{QStringLiteral("ILOSC"),       QStringLiteral("NETTO_JEDN"),
                            QStringLiteral("NETTO"),       QStringLiteral("KWOTAVAT"),
                            QStringLiteral("BRUTTO"),      QStringLiteral("BRUTTO_JEDN"),
                            QStringLiteral("RABATPR")};
    // The handlers belong to the field definitions, so they survive close and open.
    QList<FieldDef> defs = parsePersistentFields(persistentFieldNotation("pozycje"));
    // Parses the notation afresh and adds the handler to the amount columns by name; a column
    // missing from typed keeps its usual text input.
    for (FieldDef &def : defs) {
        if (typed.contains(def.name))
            def.setTextHandler = setNumber;
    }
    component(QStringLiteral("pozycje"))->setFieldDefs(defs);

    QObject::connect(dataSource(QStringLiteral("DS_pozycje")), &DataSource::dataChange, this,
                     &TFormDatabase::DS_pozycjeDataChange);
}

// Brings the other fields of an item row in line with the one just changed, then lets the window
// refresh. A null field is ignored.
void TFormDatabase::DS_pozycjeDataChange(Field *field)
{
    if (!field || !m_eventsEnabled)
        return;
    // Setting a field below can raise dataChange again; with the flag down such a nested call
    // returns at once. Otherwise a change of NETTO would go on to handle NETTO_JEDN as if it had
    // been typed.
    m_eventsEnabled = false;
    Dataset *pozycje = field->dataset();
    const QString name = field->componentName();
    bool refresh = true;
    try {
        if (name == QLatin1String("pozycjeILOSC") || name == QLatin1String("pozycjeNAZWA")) {
            if (m_events && m_events->isStockEnabled() && !m_events->isDocumentStored()
                && m_events->documentAffectsStock()) {
                // The quantity is checked against stock for a document not yet stored, and written
                // back when limitToStock returns true.
                double quantity = fieldDouble(pozycje, "ILOSC");
                if (m_events->limitToStock(fieldText(pozycje, "IDENT"),
                                           fieldText(pozycje, "NAZWA"), quantity))
                    pozycje->fieldByName(QStringLiteral("ILOSC"))->setValue(quantity);
            }
        } else if (name == QLatin1String("pozycjeNETTO")) {
            // NETTO 100 with ILOSC 4 gives NETTO_JEDN 25; BRUTTO is treated the same way below.
            pozycje->fieldByName(QStringLiteral("NETTO_JEDN"))
                ->setValue(divideOrKeep(fieldDouble(pozycje, "NETTO"),
                                        fieldDouble(pozycje, "ILOSC")));
        } else if (name == QLatin1String("pozycjeBRUTTO")) {
            pozycje->fieldByName(QStringLiteral("BRUTTO_JEDN"))
                ->setValue(divideOrKeep(fieldDouble(pozycje, "BRUTTO"),
                                        fieldDouble(pozycje, "ILOSC")));
        } else if (name == QLatin1String("pozycjeVAT") || name == QLatin1String("pozycjeNETTO_JEDN")
                   || name == QLatin1String("pozycjeBRUTTO_JEDN")) {
        } else if (name == QLatin1String("pozycjeRABATPR")) {
            if (m_events)
                m_events->applyDiscountToCurrent();
        } else {
            // Other fields need no refresh, but a change to one while the row is being inserted
            // confirms the item.
            refresh = false;
            if (pozycje->state() == Dataset::State::Insert && m_events)
                m_events->btnConfirmItemClick();
        }
        if (refresh && m_events)
            m_events->refreshAfterItemChange();
    } catch (const std::exception &e) {
        logging()->error(QStringLiteral("TFormDatabase::DS_pozycjeDataChange ")
                         + QString::fromUtf8(e.what()));
    }
    // Reached after a caught exception too. Left false, later changes in the grid would be
    // ignored.
    m_eventsEnabled = true;
}
