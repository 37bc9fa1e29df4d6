/*
 * Lets the user fill in a warranty card for one ware and preview, print, export or e-mail it. The
 * constructor fills the party lists, date, place and ten paragraphs with defaults and then lets
 * the stored control states replace them. Every output path calls buildReport, which reads the
 * controls afresh, so a card shows what the window holds at that moment. The vendor object loaded
 * by takeVendorPlace is shared: it supplies the place of issue and later the sender data of the
 * e-mail. Only btnOkClick writes the control states back.
 */
#include "TWarrantyForm.h"
#include "ui_TWarrantyForm.h"

#include <ConnectionLoss.h>

#include <RepWarranty.h>
#include <Warranty.h>

#include <Converter.h>
#include <IMailService.h>
#include <ILogging.h>
#include <InputDialogs.h>
#include <MessageBox.h>
#include <TFormMailServiceConfig.h>
#include <FormUtilities.h>
#include <Purchaser.h>
#include <TMemoTav.h>
#include <Vendor.h>
#include <Weakmethods.h>

namespace {

// Reading in the constructor and writing in btnOkClick must use the same section, or the saved
// states would not be found again.
const QString kSection = QStringLiteral("Warranty");

// The order matters: entry 0 is paragraph 1, and the ninth text refers to "ust. 2" and "ust. 3",
// so moving entries would change what it points to. Adjacent literals join without a separator,
// hence the blank at the end of the pieces; a comma starts the next paragraph.
const char *const kDefaults[10] = {
    "Odpowiedzialność z tytułu gwarancji obejmuje wady powstałe z przyczyn tkwiących w "
    "sprzedanym towarze. W ramach gwarancji Wykonawca zobowiązany jest do bezpłatnego usunięcia "
    "wad.",
    "Okres gwarancji wynosi 24 miesięcy na cały przedmiot Zided, licząc od dnia odbioru "
    "końcowego lub daty usunięcia usterek i wad. Okres gwarancji jest jednakowy dla całego "
    "zakresu rzeczowego.",
    "Usunięcie wad lub usterek w ramach niniejszej gwarancji odbędzie się poprzez naprawę "
    "przedmiotu Zided, bądź poprzez jego wymianę lub wymianę uszkodzonego elementu na nowy, "
    "wolny od wad.",
    "Gwarancja obejmuje wszystkie elementy dostarczonego towaru wraz z wyposażeniem, z "
    "wyłączeniem materiałów eksploatacyjnych podlegających zużyciu podczas normalnej "
    "eksploatacji.",
    "W ramach udzielonej gwarancji Wykonawca zapewnia serwis i nie może odmówić wymiany "
    "niesprawnej części na nową, w przypadku, gdy jej naprawa nie gwarantuje prawidłowej pracy.",
    "Zgłoszenie się serwisanta nastąpi w ciągu 5 dni roboczych, licząc od daty powiadomienia "
    "Wykonawcy przez Zamawiającego o usterce, wykonanie naprawy w ciągu kolejnych 10 dni "
    "roboczych, a w przypadku konieczności importu części zamiennych w ciągu 21 dni "
    "kalendarzowych licząc od daty zgłoszenia naprawy.",
    "Jeżeli przystąpienie do usunięcia wad lub usterki przedmiotu umowy, w zależności od istoty "
    "wady, ze względów technicznych nie jest możliwe w tym okresie, to nastąpi to niezwłocznie "
    "po ustaniu przeszkody.",
    "Wykonawca odpowiada za wszelkie szkody pośrednie i bezpośrednie spowodowane błędami i "
    "wadami w sprzedanym przez niego przedmiocie umowy.",
    "W przypadku naprawy sprzętu, termin gwarancji oraz rękojmi o których mowa w ust. 2 i ust. "
    "3 ulega przedłużeniu o czas pozostawania sprzętu w naprawie. W przypadku naprawy wiążącej "
    "się z wymianą części, termin gwarancji i rękojmi na wymienione części równy jest okresom, o "
    "których mowa w ust. 2 i ust. 3 i rozpoczyna swój bieg od daty wymiany części.",
    "Nie podlegają uprawnieniom z tytułu gwarancji, wady powstałe na skutek: 1) siły wyższej, "
    "2). normalnego zużycia, związanego z bieżącą eksploatacją, 3) szkód wynikłych z przyczyn "
    "leżących po stronie zamawiającego, a w szczególności konserwacji i użytkowania w sposób "
    "niezgodny z przeznaczeniem.",
};

} // namespace

// Paragraphs count from 1, so 3 reads kDefaults[2]. Numbers outside 1 to 10, such as 0 or 11, give
// a null string instead of reading past the table.
QString TWarrantyForm::defaultText(int paragraph)
{
    return paragraph >= 1 && paragraph <= 10 ? QString::fromUtf8(kDefaults[paragraph - 1])
                                             : QString();
}

TWarrantyForm::TWarrantyForm(QWidget *owner, const QString &wareName, IMailService *mailService,
                             ILogging *logging, IIniFile *ini, FakturyPrintSettings *printSettings,
                             IConfiguration *configuration)
    : QDialog(owner)
    , m_ui(std::make_unique<Ui::TWarrantyForm>())
    , m_wareName(wareName)
    , m_mailService(mailService)
    , m_logging(logging)
    , m_ini(ini)
    , m_printSettings(printSettings)
    , m_configuration(configuration)
    , m_vendor(std::make_unique<Vendor>())
{
    m_ui->setupUi(this);
    setProperty(ConnectionLoss::DocumentWindowProperty, true);
    // Has to follow setupUi, which gives the window its designed size; before it, the default size
    // would be frozen.
    setFixedSize(size());
    finishFormLoading(this);
    connect(m_ui->sbtnEmail, &QAbstractButton::clicked, this, &TWarrantyForm::sbtnEmailClick);
    // The mail service is optional: without one the button is hidden, and sbtnEmailClick tests for
    // it as well.
    m_ui->sbtnEmail->setVisible(m_mailService != nullptr);
    connect(m_ui->sbtnPreview, &QAbstractButton::clicked, this, &TWarrantyForm::sbtnPreviewClick);
    connect(m_ui->sbtnPrint, &QAbstractButton::clicked, this, &TWarrantyForm::sbtnPrintClick);
    connect(m_ui->sbtnPrintPDF, &QAbstractButton::clicked, this, &TWarrantyForm::sbtnPrintPDFClick);
    connect(m_ui->sbtnPrintAndPdf, &QAbstractButton::clicked, this,
            &TWarrantyForm::sbtnPrintAndPdfClick);
    connect(m_ui->btnRevertChanges, &QAbstractButton::clicked, this,
            &TWarrantyForm::btnRevertChangesClick);
    connect(m_ui->btnOk, &QAbstractButton::clicked, this, &TWarrantyForm::btnOkClick);
    connect(m_ui->btnClose, &QAbstractButton::clicked, this, &TWarrantyForm::btnCloseClick);

    // Construction, steps 2 to 5.
    m_ui->lblWare->setText(m_wareName);
    // The combos come before takeVendorPlace, which looks the vendor up by the text selected in
    // cbpVendor.
    fillPartyCombos();
    m_ui->dtpDate->setDate(currentDate());
    takeVendorPlace();
    // Only empty memos get a default, so text already set in the form's design is kept.
    // restoreDefaultTexts, in contrast, replaces all ten.
    for (int n = 1; n <= 10; ++n)
        if (paragraph(n)->toPlainText().isEmpty())
            paragraph(n)->setPlainText(defaultText(n));
    m_ui->pcWarrantyConditions->setCurrentIndex(0);
    // Connected after the combos are filled, so filling them does not run the handler and load the
    // vendor an extra time.
    connect(m_ui->cbpVendor, &TavComboBox::OnChange, this, &TWarrantyForm::cbpVendorChange);
    // Last on purpose: the states restored here replace the defaults set above, which would
    // otherwise overwrite them. Without an ini store the defaults stand.
    if (m_ini)
        loadControlStates(this, m_ini, kSection);
}

TWarrantyForm::~TWarrantyForm() = default;

// Maps 1 to 10 onto the ten memos and gives null for other numbers. The callers use the result
// without testing it, so their loops must stay within that range.
TMemoTav *TWarrantyForm::paragraph(int n) const
{
    TMemoTav *const memos[10]
        = {m_ui->edtParagraph1, m_ui->edtParagraph2, m_ui->edtParagraph3, m_ui->edtParagraph4,
           m_ui->edtParagraph5, m_ui->edtParagraph6, m_ui->edtParagraph7, m_ui->edtParagraph8,
           m_ui->edtParagraph9, m_ui->edtParagraph10};
    return n >= 1 && n <= 10 ? memos[n - 1] : nullptr;
}

void TWarrantyForm::fillPartyCombos()
{
    Vendor::fillIdentCombo(m_ui->cbpVendor, false);
    Purchaser::fillIdentCombo(m_ui->cbpPurchaser, QStringLiteral("-- wszyscy --"), false);
}

// Loads the selected vendor into m_vendor and shows its place. When loading fails, the place
// already in the box stays.
void TWarrantyForm::takeVendorPlace()
{
    if (m_vendor->load(m_ui->cbpVendor->currentText(), true))
        m_ui->edtPlace->setText(m_vendor->getAddress().getPlace(true));
}

void TWarrantyForm::cbpVendorChange()
{
    takeVendorPlace();
}

// Resets the texts and the date but leaves the parties and the place. The stored states are
// untouched until the window is confirmed with btnOkClick.
void TWarrantyForm::restoreDefaultTexts()
{
    for (int n = 1; n <= 10; ++n)
        paragraph(n)->setPlainText(defaultText(n));
    m_ui->dtpDate->setDate(currentDate());
}

std::unique_ptr<RepWarranty> TWarrantyForm::buildReport()
{
    // The arguments are matched by position and most are plain strings, so two swapped paragraphs
    // would still compile and simply print in the wrong order.
    const Warranty warranty(
        m_wareName, m_ui->cbpVendor->currentText(), m_ui->cbpPurchaser->currentText(),
        paragraph(1)->toPlainText(), paragraph(2)->toPlainText(), paragraph(3)->toPlainText(),
        paragraph(4)->toPlainText(), paragraph(5)->toPlainText(), paragraph(6)->toPlainText(),
        paragraph(7)->toPlainText(), paragraph(8)->toPlainText(), paragraph(9)->toPlainText(),
        paragraph(10)->toPlainText(), formatDateDots(m_ui->dtpDate->date()),
        m_ui->edtPlace->text());
    return std::make_unique<RepWarranty>(m_printSettings, warranty);
}

// Builds a new report for each call and destroys it once prepare returns. The mode is passed on
// unchanged; the click handlers below give 0, 1, 2 and 8.
void TWarrantyForm::output(int mode)
{
    std::unique_ptr<RepWarranty> report = buildReport();
    report->prepare(mode, 0);
}

void TWarrantyForm::sbtnPreviewClick()
{
    output(0);
}

void TWarrantyForm::sbtnPrintClick()
{
    output(1);
}

void TWarrantyForm::sbtnPrintPDFClick()
{
    output(2);
}

void TWarrantyForm::sbtnPrintAndPdfClick()
{
    output(8);
}

void TWarrantyForm::sbtnEmailClick()
{
    if (!m_mailService)
        return;
    Purchaser customer;
    customer.load(m_ui->cbpPurchaser->currentText(), true);
    MailServiceSenderData sender;
    m_vendor->fillMailSenderData(sender, MailWarrantyCard);
    // Declining the dialog ends here, before the progress window or the report exists, so there is
    // nothing to clean up.
    if (!showMailDialog(this, m_mailService, m_configuration, m_ini, m_logging, sender, false,
                        MailDocument, customer.getSendingEmail()))
        return;
    // The cancel callback captures this local pointer by value and so does not need the form
    // itself.
    IMailService *mail = m_mailService;
    TProgressBarForm *progress = showProgressForm(this, QStringLiteral("Trwa wysyłanie..."),
                                                  [mail] { mail->cancelSending(); });
    std::unique_ptr<RepWarranty> report = buildReport();
    // Only a raw pointer is lent to the service; the form still owns the report. The result is
    // kept in a variable so that the report and the progress window are gone before any message
    // appears, on success and failure alike.
    const bool sent = m_mailService->sendReport(report.get(), customer.getSendingEmail(),
                                                customer.getIdent());
    report.reset();
    closeProgressForm(progress);
    if (!sent) {
        // The cause is appended only when there is one: "timeout" gives the sentence followed by
        // ": timeout", while an empty cause leaves the bare sentence without a dangling colon. A
        // successful sending shows no message here.
        const QString cause = m_mailService->lastError();
        if (m_logging)
            m_logging->error(QStringLiteral("TWarrantyForm::sbtnEmailClick ") + cause);
        // A card that went out whole but was never confirmed is not called unsent.
        showMessageBox(mtWarning,
                       (m_mailService->deliveryUnknown()
                            ? QStringLiteral("Nie wiadomo, czy karta gwarancyjna "
                                             "dotarła do odbiorcy")
                            : QStringLiteral("Karta gwarancyjna nie została wysłana"))
                           + (cause.isEmpty() ? QString() : QStringLiteral(": ") + cause));
    }
}

void TWarrantyForm::btnRevertChangesClick()
{
    restoreDefaultTexts();
}

// Leaves without saving the control states, so edits made in this session are not there when the
// window is opened again.
void TWarrantyForm::btnCloseClick()
{
    reject();
}

void TWarrantyForm::btnOkClick()
{
    // Saved while the window is still open; without an ini store the window just closes.
    if (m_ini)
        saveControlStates(this, m_ini, kSection);
    accept();
}

// The form lives on the stack and exec blocks until it is closed, so the objects passed in must
// stay valid for that long. The ini store, logger and mail service may be null, as the form tests
// them before use.
void showWarrantyForm(QWidget *owner, IConfiguration *configuration,
                      FakturyPrintSettings *printSettings, IIniFile *ini, ILogging *logging,
                      IMailService *mailService, const QString &wareName)
{
    TWarrantyForm form(owner, wareName, mailService, logging, ini, printSettings, configuration);
    form.exec();
}
