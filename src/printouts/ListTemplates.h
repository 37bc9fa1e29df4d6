#pragma once

#include <memory>

struct ReportComponent;

// The list printouts' templates (23 to 30): a title, column headings repeated on every
// page, one row per record of their data and, where the list has them, sums per page,
// carried from earlier pages and running; null for any other number.
std::unique_ptr<ReportComponent> buildListTemplate(int n);
