#pragma once

#include <QString>

// What the data module's list and item-row events need from the main window, the goods
// catalogue and the workshop. The main window implements it and hands it to the data
// module (TFormDatabase::setEventTarget); without one the events change nothing outside.
class IDataModuleEvents
{
public:
    virtual ~IDataModuleEvents() = default;

    // Documents tab: the paid box checkZaplacona0 follows the current document.
    virtual void setPaidBox(bool ticked) = 0;
    // Documents tab: the amount still to pay of the current invoice.
    virtual void showRemainingAfterKp(double amount, const QString &currency) = 0;
    // Purchase documents: whether the current purchase document has the output buttons (only
    // the program's own RR invoices have); the purchase page alone follows it.
    virtual void setArchiveButtonsVisible(bool visible) = 0;
    // The grid of a list was attached again to its data source and should repaint.
    virtual void repaintListGrid(int tableIndex) = 0;

    // Issue tab: confirm (post) the item row being edited and refresh the totals.
    virtual void btnConfirmItemClick() = 0;
    // Issue tab: recalculate the items and totals after an item field changed.
    virtual void refreshAfterItemChange() = 0;
    // Issue tab's item list: apply the current item's discount to its prices.
    virtual void applyDiscountToCurrent() = 0;
    // Issue tab: the document was read from the database.
    virtual bool isDocumentStored() = 0;
    // Issue tab: the document's type takes goods from stock.
    virtual bool documentAffectsStock() = 0;

    // Goods catalogue: stock tracking is switched on.
    virtual bool isStockEnabled() = 0;
    // Goods catalogue: finds the ware by identifier and name; when found, returns true and
    // sets quantity to what the stock allows (may tell the user).
    virtual bool limitToStock(const QString &ident, const QString &name, double &quantity) = 0;

    // Workshop: show the service orders of the vehicle.
    virtual void openOrderHistory(const QString &registration) = 0;
};
