#pragma once

#include <memory>

struct ReportComponent;

// The accounting printouts' templates: the VAT register (19) and the revenue and expense
// ledger (12), both landscape with page totals, and the chart of a year's monthly sales (22);
// null for any other number.
std::unique_ptr<ReportComponent> buildAccountingTemplate(int n);
