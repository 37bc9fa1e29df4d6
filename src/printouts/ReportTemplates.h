#pragma once

#include <memory>

struct ReportComponent;

// The report template of number n (0 to 32) as the report form holds it; null
// for any other number.
std::unique_ptr<ReportComponent> buildReportTemplate(int n);
