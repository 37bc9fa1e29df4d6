#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class FakturyPrintSettings;
class IConfiguration;
class IIniFile;
class QPrinter;
class Report;
struct ReportComponent;

// The numbers of the report templates held by the report form.
enum ReportTemplate : int {
    rtFrxInvoice = 0,
    rtFrxInvoiceExport = 1,
    rtFrxInvoiceCorrection = 2,
    rtFrxInvoiceRRCorrection = 3,
    rtFrxInvoiceEUCorrection = 4,
    rtFrxInvoiceRR = 5,
    rtFrxInvoiceEU = 6,
    rtFrxInvoiceAdvance = 7,
    rtFakturaZ = 8,
    rtInvoiceGB = 9,
    rtInvoiceIE = 10,
    rtFrxCashRegisterReceipt = 11,
    rtFrxLedger = 12,
    rtFrxCorrectingNote = 13,
    rtFrxAccountingNote = 14,
    rtFrxReceipt = 15,
    rtFrxBill = 16,
    rtFrxBillCorrection = 17,
    rtRechnung = 18,
    rtFrxRegistry = 19,
    rtFrxDemand = 20,
    rtFrxGoodsDelivery = 21,
    rtFrxChart = 22,
    rtFrxDebtorsList = 23,
    rtFrxPurchaseInvoicesList = 24,
    rtFrxInvoicesList = 25,
    rtFrxPaymentsList = 26,
    rtFrxPurchasersList = 27,
    rtFrxWarehouseList = 28,
    rtFrxVendorsList = 29,
    rtFrxWaresList = 30,
    rtFrxOrder = 31,
    rtFrxWarranty = 32,
    reportTemplateCount = 33
};

// Output modes of a printout.
enum OutputMode : int {
    omPreview = 0,
    omPrint = 1,
    omPdf = 2,
    omPdfIntoDataFolder = 3,
    omSaveOnly = 4,
    omPrintAndPdf = 8
};

// PDF kinds: a single document, or the first, a next and the last of a batch
// that becomes one file named "Veverad".
enum PdfKind : int { pkSingle = 0, pkFirst = 1, pkNext = 2, pkLast = 3 };

// The never-shown form that holds every report template and the one routine
// through which every printout reaches the preview, the printer or a PDF file.
class TFormReports : public QWidget
{
    Q_OBJECT

public:
    explicit TFormReports(QWidget *owner = nullptr);
    ~TFormReports() override;

    // Keeps the three services (not owned); called once, right after creation.
    void init(FakturyPrintSettings *printSettings, IConfiguration *configuration,
              IIniFile *iniFile);

    FakturyPrintSettings *printSettings() const { return m_printSettings; }
    IConfiguration *configuration() const { return m_configuration; }
    IIniFile *iniFile() const { return m_iniFile; }

    // The template of number n (0 to 32); null for any other number.
    ReportComponent *getTemplate(int n) const;

    // Outputs a filled report by mode and PDF kind (see OutputMode, PdfKind).
    // `name` comes in as the printout's file name without folder and extension;
    // after PDF output it is the full path of the file with ".pdf". True only
    // when the output really happened: preview and save-only give false, and a
    // PDF counts only when the whole file was written.
    bool output(int mode, Report *report, QString &name, int kind);

    // The preview window over the pages already prepared on the template.
    void showPreview(ReportComponent *component);

    bool isPdfWritten() const { return m_pdfWritten; }

    // The file chooser of PDFs written with the save dialog: gets the proposed
    // path, returns the chosen path or the empty text when cancelled.
    using SaveDialog = std::function<QString(const QString &proposedPath)>;
    void setSaveDialog(SaveDialog dialog);
    // Prepares the printer in place of the printer lookup (tests print into a file).
    using PrinterSetup = std::function<void(QPrinter &printer)>;
    void setPrinterSetup(PrinterSetup setup);
    // Stands in for the preview window (tests look at the prepared pages).
    using PreviewHandler = std::function<void(ReportComponent &component)>;
    void setPreviewHandler(PreviewHandler handler);

private:
    void applyCommonLayout(Report *report);
    void preparePrint(Report *report);
    void preparePdfFileName(Report *report);
    bool exportPdf(Report *report, QString &name, int kind);
    bool print(ReportComponent *component);
    // Writes the prepared pages into the engine's file name + ".pdf".
    bool writePdf(ReportComponent *component);
    void setEngineFileName(const QString &name);
    // Makes the attachment file of mode 3 the engine's file; false after telling the user
    // why none could be made.
    bool useAttachmentFile(const QString &path, const QString &error);

    FakturyPrintSettings *m_printSettings = nullptr;
    IConfiguration *m_configuration = nullptr;
    IIniFile *m_iniFile = nullptr;
    ReportComponent *m_currentReport = nullptr;
    bool m_pdfWritten = false;

    std::vector<std::unique_ptr<ReportComponent>> m_templates;
    // The PDF file name without ".pdf" and whether the save dialog asks for it.
    QString m_engineFileName;
    bool m_saveDialog = false;
    SaveDialog m_saveDialogHandler;
    PrinterSetup m_printerSetup;
    PreviewHandler m_previewHandler;
};

// The one report form of the program (null before it is made and after it is gone).
extern TFormReports *FormReports;

// A new report over template n of the report form; over no template (every
// operation then does nothing) when n is out of range or there is no form.
std::unique_ptr<Report> createReport(int n);
// TFormReports::output on the report form; false without a form.
bool outputReport(int mode, Report *report, QString &name, int kind);
