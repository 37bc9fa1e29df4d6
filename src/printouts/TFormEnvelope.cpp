/*
 * Turns sender and receiver pairs into envelope pages and sends them to a preview or a printer.
 * The constructor builds one report template from each row of the layout table, and print() picks
 * one by format and paper. It then fills the logo and both address blocks for each pair and
 * gathers the pages in that template's component, from which preview and printing both read. The
 * form owns the templates, and reports only work on them, so a report has to be dropped before the
 * form. The preview handler is shared by all forms.
 */
#include "TFormEnvelope.h"

#include "Report.h"
#include "ReportComponent.h"

#include <Converter.h>
#include <ILogging.h>
#include <MessageBox.h>
#include <ReportPainter.h>
#include <Weakmethods.h>

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

// One envelope layout: the page in millimetres and where the sender and receiver blocks
// stand, in report units inside the 10 mm margins.
struct EnvelopeLayout
{
    const char *name;
    double widthMm;
    double heightMm;
    int senderLeft;
    int senderTop;
    int receiverLeft;
    int receiverTop;
    // Top of the sender block when the logo is not printed.
    int senderTopWithoutLogo;
};

// By format on envelope paper, then by format on A4 sheets.
const EnvelopeLayout kLayouts[] = {
    {"C4", 324, 229, 30, 140, 667, 530, 50},
    {"C5", 229, 162, 30, 140, 427, 306, 50},
    {"C6", 162, 114, 9, 105, 287, 120, 10},
    {"DL", 220, 110, 20, 114, 438, 159, 20},
    {"C4a", 297, 210, 28, 140, 667, 530, 50},
    {"C5a", 297, 210, 28, 140, 427, 306, 50},
    {"C6a", 210, 297, 5, 105, 287, 68, 10},
    {"DLa", 297, 210, 20, 114, 438, 159, 20},
};
// Also the distance from a format's envelope row to its A4 row: DL is row 3 and DLa is row 3 + 4 =
// 7. Both halves of the table must keep the same order.
constexpr int kFormats = 4;
// Block sizes are in report units of 25.4 / 96 mm, so a logo 200 wide takes about 53 mm.
constexpr double kLogoWidth = 200;
constexpr double kLogoHeight = 100;
constexpr double kSenderWidth = 300;
constexpr double kSenderHeight = 110;
constexpr double kReceiverWidth = 330;
constexpr double kReceiverHeight = 130;

std::unique_ptr<ReportComponent> makeTemplate(const EnvelopeLayout &layout)
{
    auto component = std::make_unique<ReportComponent>();
    ReportTemplateModel &model = component->model;
    model.name = QStringLiteral("Koperta");
    model.title = QStringLiteral("Koperta");
    model.page.name = QStringLiteral("Page1");
    // print() turns this size back into millimetres with 25.4 / 96, so reportUnitsPerMm has to
    // stay the inverse, about 3.78. The 229 mm of C5 become about 865.5 units.
    model.page.size = QSizeF(layout.widthMm * reportUnitsPerMm, layout.heightMm * reportUnitsPerMm);
    model.defaultFont.pointSize = 11;

    ReportBand band;
    band.kind = ReportBandKind::ReportTitle;
    band.name = QStringLiteral("ReportTitle1");
    // One band holds the whole envelope: the page height less the top and bottom margins and 4
    // units more. For DL that is about 415.7 - 75.6 - 4 = 336 units.
    band.height = model.page.size.height() - 20 * reportUnitsPerMm - 4;

    ReportObject logo;
    logo.kind = ReportObjectKind::Picture;
    logo.name = QStringLiteral("Logo");
    // The logo ends 5 units above the sender block: 140 - 100 - 5 = 35 on C4 and 105 - 100 - 5 = 0
    // on C6. qMax keeps a smaller sender top from pushing it out of the band.
    logo.rect = QRectF(layout.senderLeft, qMax(0.0, layout.senderTop - kLogoHeight - 5), kLogoWidth,
                       kLogoHeight);
    logo.visible = false;
    band.objects.push_back(logo);

    ReportObject sender;
    sender.name = QStringLiteral("Memo1");
    const double bandWidth = model.page.size.width() - 20 * reportUnitsPerMm;
    sender.rect = QRectF(layout.senderLeft, layout.senderTop,
                         qMin(kSenderWidth, bandWidth - layout.senderLeft), kSenderHeight);
    sender.font = ReportFont{QStringLiteral("DejaVu Sans"), 9};
    sender.stretch = true;
    band.objects.push_back(sender);

    ReportObject receiver;
    receiver.name = QStringLiteral("Memo2");
    // The width is cut where the block would cross the right margin. On C6 the band is about 537
    // units wide, so from 287 only about 250 of the 330 are left.
    receiver.rect = QRectF(layout.receiverLeft, layout.receiverTop,
                           qMin(kReceiverWidth, bandWidth - layout.receiverLeft), kReceiverHeight);
    receiver.font = ReportFont{QStringLiteral("DejaVu Sans"), 12, true};
    receiver.stretch = true;
    band.objects.push_back(receiver);
    model.bands.push_back(band);

    // Without the logo the sender block moves up into its place.
    const int topWithoutLogo = layout.senderTopWithoutLogo;
    // The number is captured by value because the hook runs later, when this function's locals are
    // gone. It finds the objects by name, so "Logo" and "Memo1" must match the names given above.
    model.beforeLayout = [topWithoutLogo](ReportTemplateModel &copy) {
        const ReportObject *picture = copy.findObject(QStringLiteral("Logo"));
        ReportObject *memo = copy.findObject(QStringLiteral("Memo1"));
        // A missing picture counts as a hidden one. On C6 the sender then moves from 105 up to 10.
        if (memo && (!picture || !picture->visible))
            memo->rect.moveTop(topWithoutLogo);
    };
    return component;
}

// The report quote rule without its string-literal wrapping: an address block is printed
// text, never a variable, so a one-line address keeps no straight quotes around it.
QString printedText(const QString &text)
{
    QString quoted = quoteText(text);
    // Quotes come off only when quoteText() put them there: a text that already had one at both
    // ends is left as returned. The size check keeps a lone quote from being taken for a pair.
    if (!text.contains(QLatin1Char('\n')) && quoted.size() >= 2
        && quoted.startsWith(QLatin1Char('"')) && quoted.endsWith(QLatin1Char('"'))
        && !(text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"'))))
        quoted = quoted.mid(1, quoted.size() - 2);
    return quoted;
}

// Trimming each part lets callers join postal code and place with a space unchecked: with no code
// only the place remains, and with neither the line disappears. A single remaining part has no
// line break, which is the case printedText() strips of quotes.
QString joinLines(const QStringList &parts)
{
    QStringList lines;
    for (const QString &part : parts)
        if (!part.trimmed().isEmpty())
            lines << part.trimmed();
    return lines.join(QStringLiteral("\r\n"));
}

// Returns a reference to the one static handler, so that setPreviewHandler() replaces the very
// object print() calls. It starts empty, which selects the real preview window.
TFormEnvelope::PreviewHandler &previewHandler()
{
    static TFormEnvelope::PreviewHandler handler;
    return handler;
}

} // namespace

TFormEnvelope::TFormEnvelope(QWidget *owner)
    : QWidget(owner)
{
    setObjectName(QStringLiteral("FormEnvelope"));
    hide();
    // m_templates keeps the row order of kLayouts; envelopeTemplate() computes its index from
    // that.
    for (const EnvelopeLayout &layout : kLayouts)
        m_templates.push_back(makeTemplate(layout));
}

TFormEnvelope::~TFormEnvelope() = default;

void TFormEnvelope::setPreviewHandler(PreviewHandler handler)
{
    previewHandler() = std::move(handler);
}

ReportComponent *TFormEnvelope::envelopeTemplate(const Envelope::Data &job) const
{
    // The range is checked before the A4 offset is added: a format of -1 would otherwise become -1
    // + 4 = 3 and pick the DL envelope template.
    if (job.format < 0 || job.format >= kFormats)
        return nullptr;
    return m_templates[size_t(job.traySettings ? job.format : job.format + kFormats)].get();
}

std::unique_ptr<Report> TFormEnvelope::createEnvelopeReport(const Envelope::Data &job)
{
    ReportComponent *component = envelopeTemplate(job);
    return component ? std::make_unique<Report>(component) : nullptr;
}

QString TFormEnvelope::formatAddress(const Envelope::Sender &sender, bool printCountry)
{
    return printedText(joinLines({sender.company, sender.personName, sender.streetLine,
                                  QString(sender.postalCode + QLatin1Char(' ') + sender.place),
                                  printCountry ? sender.country : QString()}));
}

QString TFormEnvelope::formatAddress(const Envelope::Person &person, bool printCountry)
{
    return printedText(joinLines({person.line1, person.line2, person.line3,
                                  QString(person.postalCode + QLatin1Char(' ') + person.place),
                                  printCountry ? person.country : QString()}));
}

// All pages are prepared before anything is output. The result is false for a null or empty list,
// an unknown format, an unknown printer when printing, a cancelled printer dialog or a failed
// print. In preview, true only means that the pages were shown.
bool TFormEnvelope::print(const Envelope::Data &job, int mode)
{
    if (!job.list || job.list->empty())
        return false;
    std::unique_ptr<Report> report = createEnvelopeReport(job);
    if (!report)
        return false;
    ReportComponent *component = report->getFrxReport();
    const bool single = job.list->size() < 2;
    bool first = true;
    // Either half of a pair may be null; its block is then left empty, but the pair still gives a
    // page.
    for (const auto &[sender, person] : *job.list) {
        const QString senderText = sender ? formatAddress(*sender, job.printCountry) : QString();
        const QString receiverText
            = person ? formatAddress(*person, job.printCountry) : QString();
        // The same template serves every pair, so the picture is set each time, with null for a
        // sender without a logo; otherwise the previous sender's logo could stay. The buffer lives
        // only in this branch, so setPicture() has to read it before returning.
        if (sender && !sender->logo.isEmpty()) {
            QBuffer logo;
            logo.setData(sender->logo);
            report->setPicture(QStringLiteral("Logo"), &logo);
        } else {
            report->setPicture(QStringLiteral("Logo"), nullptr);
        }
        // Done after setPicture() so that the option has the last word. Hiding the logo also makes
        // the beforeLayout hook move the sender block up.
        if (!job.printLogo)
            report->setVisible(QStringLiteral("Logo"), false);
        report->setMemoText(QStringLiteral("Memo1"), senderText, true);
        report->setMemoText(QStringLiteral("Memo2"), receiverText, true);
        // A job of n pairs gives n pages: the first clears what an earlier job left.
        report->prepare(single || first);
        first = false;
    }
    component->printerName = job.printerName;
    component->showPrintDialog = job.showPrinterSettings;
    if (mode == 0) {
        if (previewHandler()) {
            previewHandler()(*component);
            return true;
        }
        QPrinter printer(QPrinter::HighResolution);
        // An unknown printer is no error in a preview: Qt's default one stays set.
        if (!job.printerName.isEmpty() && !QPrinterInfo::printerInfo(job.printerName).isNull())
            printer.setPrinterName(job.printerName);
        printer.setPageSize(QPageSize(component->model.page.size * (25.4 / 96.0),
                                      QPageSize::Millimeter));
        previewReport(component->prepared, printer, parentWidget(), [] {});
        return true;
    }
    QPrinter printer(QPrinter::HighResolution);
    if (!job.printerName.isEmpty()) {
        // When printing, an unknown name stops the job, so envelopes don't come out on another
        // printer. An empty name leaves Qt's default.
        if (QPrinterInfo::printerInfo(job.printerName).isNull()) {
            const QString reason = QStringLiteral("Nie znaleziono drukarki „") + job.printerName
                                   + QStringLiteral("”.");
            getLogging()->error(QStringLiteral("TFormEnvelope::print ") + reason);
            showMessageBox(mtWarning, QStringLiteral("Nie udało się wydrukować kopert.\n") + reason);
            return false;
        }
        printer.setPrinterName(job.printerName);
    }
    // The envelope size goes to the driver with the page; which tray takes envelopes is the
    // driver's choice.
    const QSizeF sizeMm = component->model.page.size * (25.4 / 96.0);
    const bool landscape = sizeMm.width() > sizeMm.height();
    // Qt takes the page size upright and the orientation apart: C5, 229 x 162 mm, is passed as 162
    // x 229 with Landscape, while C6a, 210 x 297, goes unchanged as Portrait.
    const QSizeF portrait = landscape ? sizeMm.transposed() : sizeMm;
    printer.setPageLayout(QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                                      landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF()));
    printer.setDocName(QStringLiteral("Koperty"));
    // The dialog opens on the printer already set up, so it starts from the envelope's size, and
    // its choices go into the same object. Cancelling ends the job without a message.
    if (job.showPrinterSettings) {
        QPrintDialog dialog(&printer, parentWidget());
        if (dialog.exec() != QDialog::Accepted)
            return false;
    }
    QString error;
    if (!printReport(component->prepared, printer, &error)) {
        getLogging()->error(QStringLiteral("TFormEnvelope::print ") + error);
        showMessageBox(mtWarning, QStringLiteral("Nie udało się wydrukować kopert.\n") + error);
        return false;
    }
    return true;
}

bool printEnvelopeJob(QWidget *owner, const Envelope::Data &job, int mode)
{
    TFormEnvelope form(owner);
    return form.print(job, mode);
}
