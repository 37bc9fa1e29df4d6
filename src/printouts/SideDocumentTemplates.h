#pragma once

#include <memory>

struct ReportComponent;

// The templates of the side documents: the cash-in voucher (11, twice on one page), the
// correcting note (13), the accounting note (14), the payment demand (20) and the warranty
// card (32). Null for any other number.
std::unique_ptr<ReportComponent> buildSideDocumentTemplate(int n);
