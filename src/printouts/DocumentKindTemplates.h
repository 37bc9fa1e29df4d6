#pragma once

#include <memory>

struct ReportComponent;

// The templates of the bill (16 FrxBill), the receipt (15 FrxReceipt), the EU invoice
// (6 FrxInvoiceEU), the foreign-language invoices (9 InvoiceGB, 10 InvoiceIE, 18 Rechnung),
// the export invoice (1 FrxInvoiceExport), the service order (31 FrxOrder) and the
// goods-issue note (21 FrxGoodsDelivery). Each starts from the invoice's layout and puts its
// own captions, blocks and rules on it. Null for any other number.
std::unique_ptr<ReportComponent> buildDocumentKindTemplate(int n);
