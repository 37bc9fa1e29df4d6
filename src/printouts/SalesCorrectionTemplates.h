#pragma once

#include <memory>

struct ReportComponent;

// The templates of the corrections, the RR invoices and the advance invoices:
// FrxInvoiceCorrection (2), FrxInvoiceRRCorrection (3), FrxInvoiceEUCorrection (4),
// FrxInvoiceRR (5), FrxInvoiceAdvance (7), FakturaZ (8) and FrxBillCorrection (17). Null for
// any other number.
std::unique_ptr<ReportComponent> buildCorrectionFamilyTemplate(int n);
