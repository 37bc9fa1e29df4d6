#pragma once

#include "ReportPageModel.h"

#include <QRectF>
#include <QString>

#include <functional>

class QPainter;
class QPrinter;
class QWidget;

// Draws one page of the page model into the device rectangle that stands for
// the whole sheet. Fonts are given in points and so keep their size on every
// device; positions are scaled from report units.
void paintReportPage(QPainter &painter, const PageModelPage &page, const QRectF &target);

// Writes every page into a PDF file with its fonts embedded. The file appears
// only complete: it is written under a temporary name beside the target and
// renamed into place when everything was written. False with the reason in
// `error` when the folder cannot be written, the disk is full or there is no page.
bool writeReportPdf(const PageModel &pages, const QString &path, const QString &title,
                    QString *error);

// Draws every page on a printer set up by the caller (printer name, copies,
// output file). False with the reason when the printer cannot be opened.
bool printReport(const PageModel &pages, QPrinter &printer, QString *error);

// Shows the pages in the print preview window, which can print them; the
// window's "Zapisz PDF" action calls savePdf. Returns when the user closes it.
void previewReport(const PageModel &pages, QPrinter &printer, QWidget *parent,
                   const std::function<void()> &savePdf);
