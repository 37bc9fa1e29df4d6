#pragma once

#include "CurrencyF.h"
#include "DocumentTypes.h"
#include <ISmartClass.h>
#include "Item.h"
#include "VatRates.h"

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <vector>

class DataAccessI;
class DataSource;
class ItemsTableModel;
namespace fb {
class Attachment;
class Transaction;
} // namespace fb

// The item list of a document: where the items live (walking, creating, adding, clearing,
// moving) is the storage variant's business; everything else is ADocumentItems.
// A walk is first(), then next() until it gives null; one walk at a time per list.
class IDocumentItems : public ISmartClass
{
public:
    virtual int count() = 0;
    virtual IItem *first() = 0;
    virtual IItem *next() = 0;
    virtual IItem *previous() = 0;
    // A new empty item, not yet in the list.
    virtual IItem *newItem() = 0;
    virtual void moveUp() = 0;
    virtual void moveDown() = 0;
    // Puts an item made by newItem into the list.
    virtual void add(IItem *item) = 0;
    // Removes every item and empties the VAT summary.
    virtual void clear() = 0;
};

class ADocumentItems : public IDocumentItems
{
public:
    ADocumentItems() = default;

    // Replaces this list by a copy of another: mode 0 every item, 1 the issued ones, 2 the
    // others, any other mode none.
    virtual void copyFrom(ADocumentItems &other, int mode);
    virtual void writeVatRates(int tableIndex);
    // Empties a printout work table and writes every item into it.
    virtual void saveToTable(int tableIndex);
    // Inserts every item as a row of the kind's item table under the number, inside the
    // caller's transaction, with bound values. Throws fb::Error.
    virtual void appendToDocument(fb::Attachment &db, fb::Transaction &tx, DocumentTableKind kind,
                                  const QString &number);
    // The same through the data module's main transaction, committed with it, for writers
    // outside a document's save: every row or none (a failure takes back this call's rows
    // only, logs the cause, shows message 65 and gives false).
    bool appendToDocument(DocumentTableKind kind, const QString &number);
    // Adds the rows of a query (":NAME" parameters bound from params) as items; returns
    // needsExemptionBasis.
    virtual bool loadFromSql(const QString &sql, bool clearFirst,
                             const QVariantMap &params = QVariantMap());

    VatRates &getVatRates() { return m_vatRates; }
    bool hasDiscount();
    bool hasPkwiu();
    bool hasCode();
    bool hasDescription();
    bool hasClass();
    bool needsExemptionBasis();
    bool allQuantitiesSet();
    // True when every item's rate text is one the arithmetic can read (see isReadableVatRate).
    bool allRatesReadable();
    void recalculateCurrent();
    void applyDiscountToCurrent();
    void reset();
    void renumber(bool noStockLimit);
    void computeVatRates();
    double getDiscountTotal();
    double getTotalBeforeDiscount();
    void setZeroVatRate();
    void restoreVatRates();
    void zeroQuantities();
    void addNewItem();
    void addWare(const QString &ident);
    void setDiscountForAll(double percent);
    double getDiscount() const { return m_discount; }
    void setCalculationBasis(int basis) { m_basis = basis; }
    int getCalculationBasis() const { return m_basis; }
    DocumentTypes &getDocumentTypes() { return m_types; }
    CurrencyF &getCurrency() { return m_currency; }
    double getNetTotal(bool inPln);
    double getVatTotal(bool inPln);
    double getGrossTotal(bool inPln);
    double getPaid() const { return m_paid; }
    double getLeftToPay() const { return m_leftToPay; }
    bool isUnpaid() const;
    void setUnpaid(bool unpaid) { m_unpaid = unpaid; }
    std::int16_t getExemptionType() const { return m_exemptionType; }
    QString getExemptionBasis() const;
    void setExemption(std::int16_t type, const QString &basis)
    {
        m_exemptionType = type;
        m_exemptionBasis = basis;
    }
    void setPaid(double amount) { m_paid = amount; }
    void setLeftToPay(double amount) { m_leftToPay = amount; }
    void setStockTaken(bool taken) { m_stockTaken = taken; }
    bool isStockTaken() const { return m_stockTaken; }
    void setDefaultVatRate(const QString &rate) { m_defaultVatRate = rate; }
    void setStored(bool stored) { m_stored = stored; }
    bool isStored() const { return m_stored; }
    bool allRatesKnown();
    void scaleToTotal(double target);

    virtual void setEditHandling(bool on) = 0;
    virtual IItem *current() = 0;
    virtual void beginUpdate() = 0;
    virtual void endUpdate() = 0;

    // "0" for an EU invoice, else the default rate.
    QString defaultVatRate() const;

protected:
    void applyItemDefaults(IItem *item);
    void appendItem(IItem *item);

    VatRates m_vatRates;
    int m_walk = 0;

private:
    DocumentTypes m_types;
    CurrencyF m_currency;
    int m_basis = 0;
    double m_paid = 0.0;
    double m_leftToPay = 0.0;
    double m_discount = 0.0;
    bool m_unpaid = false;
    bool m_stockTaken = false;
    std::int16_t m_exemptionType = 0;
    QString m_exemptionBasis;
    QString m_defaultVatRate;
    bool m_exemptFound = false;
    bool m_stored = false;
};

// Items kept in memory, in order, with a cursor.
class DocumentItems : public ADocumentItems
{
public:
    DocumentItems() = default;
    ~DocumentItems() override;

    int count() override { return int(m_items.size()); }
    IItem *first() override;
    IItem *next() override;
    IItem *previous() override;
    IItem *newItem() override;
    void moveUp() override;
    void moveDown() override;
    void add(IItem *item) override;
    void clear() override;
    void setEditHandling(bool) override {}
    IItem *current() override;
    void beginUpdate() override {}
    void endUpdate() override {}

private:
    std::vector<IItem *> m_items;
    size_t m_pos = 0;
};

// The rows of one scratch item table as the list, through one cursor and one row item that
// stands for whatever row the cursor is on. The issue tab keeps its document in POZYCJE,
// shown by an ItemsTableModel; the edit switch is the flag that lets the item grid recompute
// a row the user edits.
class DocumentItemsDB : public ADocumentItems
{
public:
    DocumentItemsDB(int tableIndex, bool *editSwitch, ItemsTableModel *grid);
    ~DocumentItemsDB() override;

    int count() override;
    IItem *first() override;
    IItem *next() override;
    IItem *previous() override;
    IItem *newItem() override;
    void moveUp() override;
    void moveDown() override;
    void add(IItem *item) override;
    void clear() override;
    void setEditHandling(bool on) override;
    IItem *current() override;
    void beginUpdate() override;
    void endUpdate() override;

    DataAccessI *cursor() const { return m_cursor; }

private:
    // The data module's own reaction to edits of the issue tab's rows listens while the
    // switch is on and no bulk change runs, so the list's own writes never trigger it.
    void applyEditSource();

    int m_tableIndex = 0;
    int m_updateDepth = 0;
    bool m_handling = true;
    DataAccessI *m_cursor = nullptr;
    ItemsTableModel *m_grid = nullptr;
    ItemDB *m_rowItem = nullptr;
    bool *m_switch = nullptr;
};

// The data module's binding of the rows of a scratch item table (the issue tab's POZYCJE), or
// null when there is none: while it is detached the data module does not react to the rows.
DataSource *itemEditSource(int tableIndex);

DocumentItems *newDocumentItems();
DocumentItemsDB *newDocumentItemsDB(int tableIndex, bool *editSwitch, ItemsTableModel *grid);
