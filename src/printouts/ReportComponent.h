#pragma once

#include <ReportModel.h>
#include <ReportPageModel.h>

#include <QString>

// One report template of the report form with what its output needs besides
// the template itself: the pages prepared so far (a batch appends to them) and
// the printer options of the next print.
struct ReportComponent
{
    ReportTemplateModel model;
    PageModel prepared;
    QString printerName;
    int copies = 1;
    bool showPrintDialog = false;

    // Lays the template out; with clearLast false the pages are appended to
    // those prepared before. Always succeeds once the template exists.
    bool prepare(bool clearLast);
};
