#pragma once

class ADocumentItems;

// Adds the items of one source document (a goods-issue note or a pro-forma invoice) to the
// items of the invoice made from several of them: an item equal to a row already there in
// name, VAT rate (both as exact texts), unit net price, unit and discount adds its quantity
// to that row; any other item becomes a new row. The totals of a summed row are worked out
// again when the invoice's items are confirmed.
void mergeItemsInto(ADocumentItems &target, ADocumentItems &source);
