/*
 * Turns a prepared report into a preview, a print, a PDF or an e-mail attachment. Callers get a
 * Report over one of the templates from createReport and pass it to outputReport, which forwards
 * to the single registered TFormReports. There output applies the common layout, resets the state
 * of the run and branches on mode and kind. The file name without extension, the wish for a save
 * dialog and the success of the PDF travel between the methods in members, so one run must end
 * before the next begins.
 */
#include "TFormReports.h"

#include "FakturyPrintSettings.h"
#include "MailAttachments.h"
#include "Report.h"
#include "ReportComponent.h"
#include "ReportTemplates.h"

#include <IConfiguration.h>
#include <ILogging.h>
#include <MessageCatalogue.h>
#include <ReportPainter.h>

#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

// Points to the instance built last and is null when that one is gone; createReport and
// outputReport both allow for null.
TFormReports *FormReports = nullptr;

namespace {

const QString batchFileName = QStringLiteral("Veverad");

// A folder text and a file name joined by exactly one "/".
QString joinFolder(const QString &folder, const QString &name)
{
    // An empty folder adds no slash, since "/" in front would turn a relative name into one at the
    // root.
    if (folder.isEmpty() || folder.endsWith(u'/'))
        return folder + name;
    return folder + u'/' + name;
}

// The file the PDF save dialog proposes: the engine's file name where PDFs are kept (the PDF
// folder, else the data folder), not in whatever folder the process was started from.
QString proposedPdfPath(const QString &engineFileName, FakturyPrintSettings *printSettings,
                        IConfiguration *configuration)
{
    const QString name = engineFileName + QStringLiteral(".pdf");
    // The name is already absolute once a file has been chosen, for example on a second save from
    // the same preview; that path is then proposed again.
    if (QFileInfo(name).isAbsolute())
        return name;
    QString folder = printSettings ? printSettings->getPdfFolder() : QString();
    // A PDF folder that is set but does not exist is passed over for the data folder. With
    // neither, the bare name is proposed.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = configuration ? configuration->getDataFolder() : QString();
    return folder.isEmpty() ? name : joinFolder(folder, name);
}

} // namespace

TFormReports::TFormReports(QWidget *owner)
    : QWidget(owner)
{
    setObjectName(QStringLiteral("FormReports"));
    // The position in the vector is the template number that getTemplate takes, so the order must
    // stay that of buildReportTemplate.
    for (int n = 0; n < reportTemplateCount; ++n)
        m_templates.push_back(buildReportTemplate(n));
    FormReports = this;
}

TFormReports::~TFormReports()
{
    // Clears the pointer only if it is this instance's own, so destroying an older one leaves a
    // newer one registered.
    if (FormReports == this)
        FormReports = nullptr;
}

// Keeps the pointers without owning them. Print settings and configuration may be null: layout,
// printer name and folders then fall back to defaults.
void TFormReports::init(FakturyPrintSettings *printSettings, IConfiguration *configuration,
                        IIniFile *iniFile)
{
    m_printSettings = printSettings;
    m_configuration = configuration;
    m_iniFile = iniFile;
}

// The template stays owned by m_templates, so the pointer is valid only while this object lives. A
// number out of range gives null.
ReportComponent *TFormReports::getTemplate(int n) const
{
    if (n < 0 || n >= int(m_templates.size()))
        return nullptr;
    return m_templates[size_t(n)].get();
}

// The handler takes the place of the file dialog: it gets the proposed path and returns the chosen
// one, or an empty text to cancel.
void TFormReports::setSaveDialog(SaveDialog dialog)
{
    m_saveDialogHandler = std::move(dialog);
}

// When set, print leaves the choice of printer to this function and skips its own checks that one
// exists.
void TFormReports::setPrinterSetup(PrinterSetup setup)
{
    m_printerSetup = std::move(setup);
}

void TFormReports::setPreviewHandler(PreviewHandler handler)
{
    m_previewHandler = std::move(handler);
}

// "C:/out/A1.PDF" becomes "C:/out/A1", while "A.1" stays whole because only ".pdf" is cut.
// writePdf adds the extension back.
void TFormReports::setEngineFileName(const QString &name)
{
    // The engine keeps the name without its extension, whatever its letter case.
    m_engineFileName = name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)
                           ? name.left(name.size() - 4)
                           : name;
}

void TFormReports::applyCommonLayout(Report *report)
{
    // Reset before the early return: exportPdf returns this flag, and a true left from an earlier
    // run would report a file that was not written.
    m_pdfWritten = false;
    if (!m_printSettings)
        return;
    const bool footerShown = !m_printSettings->isFooterHidden();
    report->setVisible(QStringLiteral("MemoTavrenco"), footerShown);
    report->setVisible(QStringLiteral("LineFooter"), footerShown);
    report->setMemoText(QStringLiteral("MemoFooter"), m_printSettings->getFooterText(), true);
    const int fontSize = m_printSettings->getFontSize();
    report->setFontSize(QStringLiteral("MasterDataItems"), fontSize);
    report->setFontSize(QStringLiteral("DataStawkiVAT"), fontSize);
    report->setFontSize(QStringLiteral("MasterDataCorrectedItems"), fontSize);
    // The margin is cut to a whole number, not rounded: 12.7 becomes 12.
    report->setTopMargin(QStringLiteral("ReportPage"),
                         int(std::trunc(m_printSettings->getTopMargin())));
    report->setBoolVariable(QStringLiteral("VarHeaderStyle"), m_printSettings->isMirroredHeader());
}

void TFormReports::preparePrint(Report *report)
{
    ReportComponent *component = report->getFrxReport();
    component->printerName = m_printSettings ? m_printSettings->getPrinterName() : QString();
    component->prepare(true);
    // Set explicitly because a preview of the same component turns the dialog on.
    component->showPrintDialog = false;
    component->copies = m_printSettings ? m_printSettings->getCopies() : 1;
}

// Without automatic saving the user will be asked for the file and the report is prepared now.
// With it, only the path is set here, and exportPdf does the preparing for pkSingle.
void TFormReports::preparePdfFileName(Report *report)
{
    if (!m_printSettings || !m_printSettings->isAutoSavePdf()) {
        m_saveDialog = true;
        report->prepare(true);
    } else {
        m_engineFileName = joinFolder(m_printSettings->getPdfFolder(), m_engineFileName);
    }
}

// Sets m_pdfWritten on success but does not clear it on failure; that is done at the start of each
// run by applyCommonLayout.
bool TFormReports::writePdf(ReportComponent *component)
{
    const QString path = m_engineFileName + QStringLiteral(".pdf");
    QString error;
    const QString title
        = component->model.title.isEmpty() ? component->model.name : component->model.title;
    if (writeReportPdf(component->prepared, path, title, &error)) {
        m_pdfWritten = true;
        return true;
    }
    getLogging()->error(QStringLiteral("TFormReports::exportPdf ") + path + u' ' + error);
    // The user learns that no file was made, which file and why.
    const Information information = getMessageInformation(73, QString());
    showMessageBox(information.first, information.second + u'\n' + path + u'\n' + error);
    return false;
}

// Takes the file created for the attachment as the target of writePdf. An empty path means it
// could not be created; the user is told and the caller must stop.
bool TFormReports::useAttachmentFile(const QString &path, const QString &error)
{
    if (path.isEmpty()) {
        getLogging()->error(QStringLiteral("TFormReports::exportPdf ") + error);
        const Information information = getMessageInformation(73, QString());
        showMessageBox(information.first, information.second + u'\n' + error);
        return false;
    }
    setEngineFileName(path);
    return true;
}

// The name is also a result: it returns the full path written, or the proposed path when the user
// cancels. With the PDF folder "D:/pdf" and automatic saving, "A1" comes back as "D:/pdf/A1.pdf".
bool TFormReports::exportPdf(Report *report, QString &name, int kind)
{
    ReportComponent *component = report->getFrxReport();
    const bool autoPdf = m_printSettings && m_printSettings->isAutoSavePdf();
    if (kind == pkSingle && autoPdf)
        component->prepare(true);
    if (m_saveDialog) {
        const QString proposed
            = proposedPdfPath(m_engineFileName, m_printSettings, m_configuration);
        const QString chosen = m_saveDialogHandler
                                   ? m_saveDialogHandler(proposed)
                                   : QFileDialog::getSaveFileName(nullptr, QString(), proposed,
                                                                  QStringLiteral("PDF (*.pdf)"));
        // Cancelling is not an error, so nothing is logged or shown.
        if (chosen.isEmpty()) {
            name = proposed;
            return false;
        }
        setEngineFileName(chosen);
    }
    writePdf(component);
    // Set even when writing failed, so the caller must go by the return value and not by the name.
    name = m_engineFileName + QStringLiteral(".pdf");
    return m_pdfWritten;
}

// Picks the printer in this order: the setup function, the printer named in the component, the
// system default.
bool TFormReports::print(ReportComponent *component)
{
    auto fail = [&](const QString &reason) {
        getLogging()->error(QStringLiteral("TFormReports::print ") + reason);
        showMessageBox(mtWarning, QStringLiteral("Nie udało się wydrukować dokumentu.\n") + reason);
        return false;
    };
    QPrinter printer(QPrinter::HighResolution);
    if (m_printerSetup) {
        m_printerSetup(printer);
    } else if (!component->printerName.isEmpty()) {
        // A named printer that is not installed stops the print with a message, so the document
        // does not come out on some other printer.
        if (QPrinterInfo::printerInfo(component->printerName).isNull())
            return fail(QStringLiteral("Nie znaleziono drukarki „") + component->printerName
                        + QStringLiteral("”."));
        printer.setPrinterName(component->printerName);
    } else if (QPrinterInfo::defaultPrinter().isNull()) {
        return fail(QStringLiteral("Nie zainstalowano żadnej drukarki."));
    }
    // A copy count of 0 or less still prints one copy.
    printer.setCopyCount(std::max(1, component->copies));
    printer.setDocName(component->model.title.isEmpty() ? component->model.name
                                                        : component->model.title);
    if (component->showPrintDialog) {
        // The dialog works on this same printer object, so what the user changes there applies to
        // the print below. Cancelling returns false without a message.
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() != QDialog::Accepted)
            return false;
    }
    QString error;
    if (!printReport(component->prepared, printer, &error))
        return fail(error);
    return true;
}

void TFormReports::showPreview(ReportComponent *component)
{
    if (!component)
        return;
    if (m_previewHandler) {
        m_previewHandler(*component);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    // Unlike in print, an unknown printer is no error here: the preview goes on with the default
    // one.
    if (!component->printerName.isEmpty()
        && !QPrinterInfo::printerInfo(component->printerName).isNull())
        printer.setPrinterName(component->printerName);
    // The callback holds the component by pointer, so the component must live as long as the
    // preview can still call it.
    previewReport(component->prepared, printer, nullptr, [this, component] {
        // A PDF saved from the preview is written by the same painter, asking for the file.
        m_saveDialog = true;
        const QString proposed
            = proposedPdfPath(m_engineFileName, m_printSettings, m_configuration);
        const QString chosen = m_saveDialogHandler
                                   ? m_saveDialogHandler(proposed)
                                   : QFileDialog::getSaveFileName(nullptr, QString(), proposed,
                                                                  QStringLiteral("PDF (*.pdf)"));
        if (chosen.isEmpty())
            return;
        setEngineFileName(chosen);
        writePdf(component);
    });
}

// The return value tells whether the requested step succeeded; for the modes that write a PDF,
// name then holds its path.
bool TFormReports::output(int mode, Report *report, QString &name, int kind)
{
    if (!report || !report->getFrxReport())
        return false;
    ReportComponent *component = report->getFrxReport();
    applyCommonLayout(report);
    // The added extension is cut off again at once, so the engine name equals the name passed in.
    setEngineFileName(name + QStringLiteral(".pdf"));
    m_saveDialog = false;
    m_currentReport = component;
    const QString dataFolder = m_configuration ? m_configuration->getDataFolder() : QString();
    const bool autoPdf = m_printSettings && m_printSettings->isAutoSavePdf();

    switch (mode) {
    case omPreview:
        m_saveDialog = true;
        component->printerName = m_printSettings ? m_printSettings->getPrinterName() : QString();
        component->showPrintDialog = true;
        component->prepare(true);
        showPreview(component);
        // A preview reports false even if the user printed or saved from it.
        return false;
    case omPrint:
        preparePrint(report);
        return print(component);
    case omPdf:
        switch (kind) {
        case pkSingle:
            preparePdfFileName(report);
            return exportPdf(report, name, pkSingle);
        // A batch runs pkFirst, then pkNext for those between, then pkLast. The earlier steps only
        // prepare the component; the file is written in the last one.
        case pkFirst:
            m_engineFileName = batchFileName;
            return component->prepare(true);
        case pkNext:
            m_engineFileName = batchFileName;
            return component->prepare(false);
        case pkLast:
            m_engineFileName = batchFileName;
            // exportPdf prepares only for pkSingle, so both branches do it here, and they differ
            // only in where the file name comes from.
            if (autoPdf) {
                component->prepare(false);
                m_engineFileName = joinFolder(m_printSettings->getPdfFolder(), m_engineFileName);
            } else {
                m_saveDialog = true;
                component->prepare(false);
            }
            return exportPdf(report, name, pkLast);
        default:
            return false;
        }
    case omPdfIntoDataFolder:
        // E-mail attachments: private temporary files in the data folder's scratch folder for
        // mail, never a file the user saved under the same name.
        switch (kind) {
        case pkSingle: {
            QString error;
            // The file is created before the report is prepared, so a folder that cannot be
            // written to ends the run early.
            const QString path = createMailAttachmentFile(
                dataFolder, m_engineFileName + QStringLiteral(".pdf"), &error);
            if (!useAttachmentFile(path, error))
                return false;
            component->prepare(true);
            // The file already exists at this point, so a failed write has to remove it or it
            // would be left behind.
            if (!writePdf(component))
                removeMailAttachmentFile(path);
            name = m_engineFileName + QStringLiteral(".pdf");
            return m_pdfWritten;
        }
        case pkFirst:
            m_engineFileName = batchFileName;
            return component->prepare(true);
        case pkNext:
            m_engineFileName = batchFileName;
            return component->prepare(false);
        case pkLast: {
            component->prepare(false);
            QString error;
            const QString path
                = createMailBatchFile(dataFolder, batchFileName + QStringLiteral(".pdf"), &error);
            if (!useAttachmentFile(path, error))
                return false;
            if (!writePdf(component))
                removeMailAttachmentFile(path);
            name = m_engineFileName + QStringLiteral(".pdf");
            return m_pdfWritten;
        }
        default:
            return false;
        }
    case omPrintAndPdf: {
        preparePrint(report);
        preparePdfFileName(report);
        // Printing comes first, and the PDF is made only if it succeeded; cancelling in the print
        // step leaves no file.
        const bool printed = print(component);
        if (!printed)
            return false;
        return exportPdf(report, name, pkSingle);
    }
    default:
        return false;
    }
}

// Without a registered TFormReports, or with an unknown number, the Report is built over a null
// template, so the result itself is not null.
std::unique_ptr<Report> createReport(int n)
{
    return std::make_unique<Report>(FormReports ? FormReports->getTemplate(n) : nullptr);
}

// Gives false and leaves name untouched when no TFormReports exists.
bool outputReport(int mode, Report *report, QString &name, int kind)
{
    return FormReports && FormReports->output(mode, report, name, kind);
}
