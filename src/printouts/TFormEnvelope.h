#pragma once

#include <PartyPrintRecords.h>

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class Report;
struct PageModel;
struct ReportComponent;

namespace Envelope {

// One envelope per pair, in list order; every pair has its own sender.
using PersonsList = std::vector<std::pair<std::unique_ptr<Sender>, std::unique_ptr<Person>>>;

// One print job over a list (not owned) with the dialog's options.
struct Data
{
    const PersonsList *list = nullptr;
    QString printerName;
    bool printCountry = false;
    bool printLogo = false;
    // Envelope paper in the printer: the page is the envelope itself; without it the
    // envelope is laid out on an A4 sheet.
    bool traySettings = false;
    bool showPrinterSettings = false;
    // 0 C4, 1 C5, 2 C6, 3 DL.
    int format = 0;
};

} // namespace Envelope

// The hidden form with the eight envelope templates ("C4", "C5", "C6", "DL" on envelope
// paper, "C4a", "C5a", "C6a", "DLa" on A4 sheets). Each job gets a fresh form, so nothing
// of one job is left on the templates for the next.
class TFormEnvelope : public QWidget
{
    Q_OBJECT

public:
    explicit TFormEnvelope(QWidget *owner = nullptr);
    ~TFormEnvelope() override;

    // The template for the job's format and paper; null for a format outside 0 to 3.
    ReportComponent *envelopeTemplate(const Envelope::Data &job) const;
    // A new report over that template, or null.
    std::unique_ptr<Report> createEnvelopeReport(const Envelope::Data &job);
    // One page per pair; mode 0 preview, 1 print. False when nothing was output.
    bool print(const Envelope::Data &job, int mode);

    // Sender or receiver block: company, name, street line, postal code and place, and the
    // country when asked, one per line, blank parts left out.
    static QString formatAddress(const Envelope::Sender &sender, bool printCountry);
    static QString formatAddress(const Envelope::Person &person, bool printCountry);

    // Stands in for the preview window (tests look at the prepared pages).
    using PreviewHandler = std::function<void(const ReportComponent &component)>;
    static void setPreviewHandler(PreviewHandler handler);

private:
    std::vector<std::unique_ptr<ReportComponent>> m_templates;
};

// Makes the form for one job, prints and frees it.
bool printEnvelopeJob(QWidget *owner, const Envelope::Data &job, int mode);
