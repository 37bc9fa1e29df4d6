/*
 * Lays the template out, then replaces or extends the prepared pages.
 */
#include "ReportComponent.h"

bool ReportComponent::prepare(bool clearLast)
{
    PageModel pages = layoutReport(model);
    if (clearLast)
        prepared = std::move(pages);
    else
        prepared.append(pages);
    return true;
}
