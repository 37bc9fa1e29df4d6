/*
 * Creates a report and replaces its form's model with a newly built one.
 */
#include "SideDocumentPrintout.h"

#include <Report.h>
#include <ReportComponent.h>
#include <ReportTemplates.h>
#include <TFormReports.h>

std::unique_ptr<Report> createSideDocumentReport(int templateNumber)
{
    std::unique_ptr<Report> report = createReport(templateNumber);
    if (!report || !report->getFrxReport())
        return nullptr;
    // Without a fresh template the report keeps the model it came with.
    if (std::unique_ptr<ReportComponent> fresh = buildReportTemplate(templateNumber))
        report->getFrxReport()->model = std::move(fresh->model);
    return report;
}
