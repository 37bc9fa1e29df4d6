/*
 * Merges by comparing each source item with the target's rows from the first on; rows added on the
 * way take part, so equal items within one source are joined too.
 */
#include "ItemMerge.h"

#include "DocumentItems.h"
#include "Item.h"

#include <Converter.h>

#include <cstdint>

void mergeItemsInto(ADocumentItems &target, ADocumentItems &source)
{
    // The source rows are read first: walking the target moves its cursor only.
    for (IItem *item = source.first(); item; item = source.next()) {
        IItem *same = nullptr;
        for (IItem *row = target.first(); row; row = target.next()) {
            // Rows of other discounts would merge under the first one's discount.
            if (row->getName() == item->getName() && row->getVatRate() == item->getVatRate()
                && row->getNetUnitPrice() == item->getNetUnitPrice()
                && row->getUnit() == item->getUnit() && row->getDiscount() == item->getDiscount()) {
                same = row;
                break;
            }
        }
        if (same) {
            same->edit();
            same->setQuantity(same->getQuantity() + item->getQuantity());
            same->post();
            continue;
        }
        IItem *row = target.newItem();
        row->copyFrom(*item);
        // The count is taken before the row is added, hence the plus one.
        row->setLineNumber(std::int16_t(target.count() + 1));
        const double quantity = item->getQuantity();
        // Replaces the copied unit price with total / quantity: 36.90 for 3 gives 12.30. With
        // quantity 0 the total itself is used.
        row->setGrossUnitPrice(quantity == 0.0 ? item->getGrossAmount()
                                               : roundHalfUp(item->getGrossAmount() / quantity, 2));
        target.add(row);
    }
}
