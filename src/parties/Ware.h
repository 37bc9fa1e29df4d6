#pragma once

#include "ISmartClass.h"
#include "RecordRow.h"

#include <Converter.h>

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class DataAccessI;
class QComboBox;
class TavComboBox;
class TComboBoxSmart;
class TListBoxTav;
namespace fb {
class Attachment;
class Transaction;
} // namespace fb

// The label that stands for all goods in group choices; never a group.
inline const QString kAllWaresLabel = QStringLiteral("--wszystkie--");

// One line of a document as the stock sees it: the ware by ident (or, when no ident
// matches, by name) and the quantity.
struct StockItem
{
    QString ident;
    QString name;
    double quantity = 0.0;
};

// One entry of the goods and services catalogue (table TOWARY) with its optional stock:
// a minimum of -1 means the stock is not tracked.
class Ware : public ISmartClass
{
public:
    Ware();
    Ware(const QString &ident, const QString &name, const QString &code, const QString &unit,
         const QString &wareClass, const QString &pkwiu, double stock, double minimum,
         double netPrice, double grossPrice, const QString &vatRate, const QString &description,
         int packageQuantity, const QString &packageContent, const QString &storedIdent,
         bool deleted);
    ~Ware() override;

    QString getIdent() const { return m_ident; }
    QString getName() const { return m_name; }
    QString getCode() const { return m_code; }
    QString getUnit() const { return m_unit; }
    QString getClass() const { return m_class; }
    QString getPkwiu() const { return m_pkwiu; }
    double getStock() const { return m_stock; }
    double getMinimum() const { return m_minimum; }
    double getNetPrice() const { return m_netPrice; }
    double getGrossPrice() const { return m_grossPrice; }
    QString getVatRate() const { return m_vatRate; }
    QString getDescription() const { return m_description; }
    int getPackageQuantity() const { return m_packageQuantity; }
    QString getPackageContent() const { return m_packageContent; }
    QString getStoredIdent() const { return m_storedIdent; }
    bool isDeleted() const { return m_deleted; }
    bool isTracked() const { return m_minimum != -1.0; }
    void setIdent(const QString &ident) { m_ident = ident; }

    // Fields back to their defaults; the deleted flag keeps its value.
    void clear();
    bool equals(const Ware &other) const;
    // "name, 120.50"
    QString getNameWithGrossPrice() const;

    // ---- storage --------------------------------------------------------------------
    // By ident exactly, then ident without letter case, then (when given) by name without
    // letter case; message 112 when asked and nothing matched.
    bool locate(const QString &ident, const QString &name, bool showMessage);
    // The row read is remembered as loaded.
    bool load(const QString &ident, const QString &name, bool showMessage);
    // This record is the ware `loaded` showed, edited: an update replaces the stored ware only
    // while it still holds, in every column the update writes, what `loaded` read (or last
    // saved).
    void setLoadedFrom(const Ware &loaded) { m_loaded = loaded.m_loaded; }
    bool loadByIdent(const QString &ident, bool showMessage);
    // Message 41 (no ident); insert or update by the stored ident. While stock tracking is
    // off an update keeps the stored stock and minimum.
    bool save();
    // Message 93 when the ident exists (letter case ignored).
    bool insert();
    // Message 112 when the ware is gone. A loaded ware writes its stock only when it differs
    // from the loaded one (typed by hand), and then only over that same stored stock: the
    // stock that sales and returns move is never written back. A loaded ware changed on
    // another workstation since (its stock aside, unless typed) is not written: the user is
    // told so and it gives false.
    bool update();
    void post(DataAccessI &cursor);
    // Deletes the wares in order (message 95 keeps a package's content); false at the first
    // ident not found.
    static bool remove(const QStringList &idents);
    static bool isUsedInPackage(const QString &ident);
    void addToGroups(const QString &groupName);

    // ---- module state and lists -------------------------------------------------------
    static bool isStockEnabled();
    static void setStockEnabled(bool enabled);
    static void setDefaultIdent(const QString &ident);
    static QString getDefaultIdent();
    static QString getFilterGroup();
    static void setFilterGroup(const QString &groupName);
    static void setSortColumn(const QString &column);
    static QString getSortClause();
    static void fillIdentCombo(TavComboBox *combo, const QString &groupName, bool onlyOrdinary);
    // Chooses the default ware among the combo's entries, as a fill does for an empty field.
    static void chooseDefaultIn(QComboBox *combo);
    static void fillSmartCombo(TComboBoxSmart *combo, const QString &groupName, bool onlyOrdinary);
    static void fillIdentList(TListBoxTav *list, const QString &groupName);
    static bool locateInList(const QString &ident, bool prefixMatch);
    // Reopens the goods list query and returns its row count; -1 when no list could be read
    // (the server away), the rows shown staying as they were.
    static int refreshList(const QString &text);
    static int searchList(const QString &text);
    // Empty for an empty text; otherwise the clauses over Ident, Nazwa, PKWIU, Opis, Kod.
    static SqlFragment buildSearchCondition(const QString &text);

    // ---- stock --------------------------------------------------------------------------
    // The quantity limited to the stock of a tracked ware (messages 97, 98).
    double limitToStock(double quantity) const;
    // Direction 0 adds, 1 takes away; below zero: message 96 and 0. Nothing is saved.
    void changeStock(double quantity, int direction);
    // A document's lines applied to the stock of every tracked ware (direction 0 in,
    // 1 out), nothing while stock tracking is off. In a transaction of its own; false
    // (logged, nothing changed) when the database refused it.
    static bool updateStockForItems(const std::vector<StockItem> &items, int direction);
    // A correction: the corrected lines go back in, the correction's lines go out.
    static bool applyStockChange(const std::vector<StockItem> &correctedItems,
                                 const std::vector<StockItem> &newItems);
    // The same inside the caller's transaction (a document's save); throws fb::Error.
    static void updateStockForItems(fb::Attachment &db, fb::Transaction &tx,
                                    const std::vector<StockItem> &items, int direction);
    static void applyStockChange(fb::Attachment &db, fb::Transaction &tx,
                                 const std::vector<StockItem> &correctedItems,
                                 const std::vector<StockItem> &newItems);

    void writeRow(RecordRow &row) const;
    void readRow(const RecordRow &row);

private:
    QString m_ident;
    QString m_name;
    QString m_code;
    QString m_unit;
    QString m_class;
    QString m_pkwiu;
    double m_stock = 0.0;
    double m_minimum = -1.0;
    double m_netPrice = 0.0;
    double m_grossPrice = 0.0;
    QString m_vatRate = QStringLiteral("23");
    QString m_description;
    int m_packageQuantity = 1;
    QString m_packageContent;
    QString m_storedIdent;
    bool m_deleted = false;
    // The stored row as load() read it or the last update wrote it.
    std::optional<RecordRow> m_loaded;
};
