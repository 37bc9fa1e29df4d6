/*
 * Collects what a JPK file needs (seller, e-mail address, tax office, structure, period) and
 * drives a writer that produces it. The constructor fills the controls, restores the stored ones
 * and then sets the starting month, structure and period. The office list and the office code
 * follow each other through their change handlers, which rely on blocked signals. Generating runs
 * the checks first, then header and taxpayer, the choice of the target file, the declaration, the
 * content and the saving, and stops at the first step that fails. While the content is written the
 * window refuses to close.
 */
#include "TFormJpk.h"
#include "ui_TFormJpk.h"

#include "TFormDeclaration.h"

#include <DeclarationClass.h>
#include <JpkDocument.h>
#include <JpkVat2.h>
#include <JpkFactory.h>
#include <TaxOffices.h>

#include <Converter.h>
#include <ExternalPrograms.h>
#include <FormUtilities.h>
#include <IConfiguration.h>
#include <IIniFile.h>
#include <ILogging.h>
#include <IdentifierChecks.h>
#include <InputDialogs.h>
#include <MessageBox.h>
#include <MessageCatalogue.h>
#include <TFormVendor.h>
#include <Vendor.h>
#include <Weakmethods.h>

#include <QCloseEvent>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpressionValidator>

namespace {

// Section of the settings under which the control states are stored and read back; changing it
// loses what users have stored.
const QString kSection = QStringLiteral("JPK");
const QDate kEarliestDate(2017, 4, 1);

// The standard save dialog. It gives an empty text when the user cancels, which btnGenerateClick
// takes as the wish to stop; a name typed without a suffix gets xml.
QString chooseWithFileDialog(QWidget *owner, const QString &folder, const QString &fileName,
                             const QString &filter)
{
    QFileDialog dialog(owner, QString(), QDir(folder).filePath(fileName), filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Zapisz w:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Nazwa pliku:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Zapisz jako typ:"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Zapisz"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Anuluj"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

// One chooser for the whole program, set up at the first call. It is returned by reference so that
// setSaveChooser can put another in its place.
TFormJpk::SaveChooser &saveChooser()
{
    static TFormJpk::SaveChooser chooser = chooseWithFileDialog;
    return chooser;
}

// Message 73 with the file and the reason of the failure, which is also logged.
void reportFailure(ILogging *logger, const QString &operation, const QString &reason)
{
    if (logger)
        logger->error(QStringLiteral("TFormJpk::") + operation + QLatin1Char(' ') + reason);
    const Information message = getMessageInformation(73, QString());
    showMessageBox(message.first,
                   reason.isEmpty() ? message.second : message.second + QLatin1Char('\n') + reason);
}

// The progress window over the writing of a file's content: shown at once, repainted as the
// writer goes on, closed when the writing ends however it ends.
class GenerationProgress
{
public:
    GenerationProgress(QWidget *owner, JpkDocument *document, bool &busy)
        : m_form(showProgressForm(owner, QStringLiteral("Trwa generowanie pliku JPK...")))
        , m_document(document)
        , m_busy(busy)
    {
        m_busy = true;
        if (m_document && m_form) {
            TProgressBarForm *form = m_form;
            m_document->setProgress([form] { stepProgressForm(form, 1); });
        }
    }
    ~GenerationProgress()
    {
        // The callback goes first: a step taken after the window was closed could reach a form
        // that is gone.
        if (m_document)
            m_document->setProgress({});
        closeProgressForm(m_form);
        m_busy = false;
    }
    GenerationProgress(const GenerationProgress &) = delete;
    GenerationProgress &operator=(const GenerationProgress &) = delete;

private:
    TProgressBarForm *m_form;
    JpkDocument *m_document;
    bool &m_busy;
};

} // namespace

void TFormJpk::setSaveChooser(SaveChooser chooser)
{
    saveChooser() = chooser ? std::move(chooser) : SaveChooser(chooseWithFileDialog);
}

TFormJpk::TFormJpk(QWidget *owner, ILogging *logger, IIniFile *ini, IPostCodes *postCodes,
                   IConfiguration *configuration)
    : QDialog(owner)
    , m_ui(std::make_unique<Ui::TFormJpk>())
    , m_logger(logger)
    , m_ini(ini)
    , m_postCodes(postCodes)
    , m_configuration(configuration)
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(526, 272);
    // Accepts up to four digits; fewer are useful too, since the box also filters the office list
    // by the beginning of the code.
    m_ui->edtTaxOfficeCode->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), this));
    m_ui->lblLinkMf->installEventFilter(this);
    // The office list is long: typing part of a name lists the offices whose name holds it,
    // as the code box beside lists those whose code begins with the typed digits. The empty
    // box says so.
    const QString officeHint
        = QStringLiteral("Wpisz część nazwy urzędu albo jego kod w polu \u201EKod urzędu\u201D");
    m_ui->cbbTaxOffices->setEditable(true);
    m_ui->cbbTaxOffices->lineEdit()->setPlaceholderText(officeHint);
    m_ui->cbbTaxOffices->setToolTip(officeHint);
    if (QCompleter *completer = m_ui->cbbTaxOffices->completer()) {
        completer->setFilterMode(Qt::MatchContains);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        completer->setCompletionMode(QCompleter::PopupCompletion);
    }

    // Connected before the controls are filled, so the handlers can already run inside this
    // constructor; the office handlers return at once while m_taxOffices is still null.
    connect(m_ui->cbbStructure, &QComboBox::currentIndexChanged, this,
            &TFormJpk::cbbStructureChange);
    connect(m_ui->cbbPeriod, &QComboBox::currentIndexChanged, this, &TFormJpk::cbbPeriodChange);
    connect(m_ui->cbMonth, &QComboBox::currentIndexChanged, this, &TFormJpk::cbMonthChange);
    connect(m_ui->cbYear, &QComboBox::currentIndexChanged, this, &TFormJpk::cbYearChange);
    connect(m_ui->cbbVendor, &TavComboBox::OnExit, this, &TFormJpk::cbbVendorExit);
    connect(m_ui->cbbVendor, &TavComboBox::OnSelect, this, &TFormJpk::cbbVendorExit);
    connect(m_ui->btnVendorEdit, &QToolButton::clicked, this, &TFormJpk::btnVendorEditClick);
    connect(m_ui->cbbTaxOffices, &TavComboBox::OnChange, this, &TFormJpk::cbbTaxOfficesChange);
    connect(m_ui->cbbTaxOffices, &TavComboBox::OnSelect, this, &TFormJpk::cbbTaxOfficesChange);
    connect(m_ui->edtTaxOfficeCode, &QLineEdit::textChanged, this,
            &TFormJpk::edtTaxOfficeCodeChange);
    connect(m_ui->btnBfkInfo, &QPushButton::clicked, this, &TFormJpk::btnBfkInfoClick);
    connect(m_ui->btnGenerate, &QPushButton::clicked, this, &TFormJpk::btnGenerateClick);

    // 1. the services and the save dialog's folder
    m_saveFolder = m_configuration ? m_configuration->getDataFolder() : QString();
    // 2.-3. the sellers, the current one chosen, and its e-mail address
    Vendor::fillIdentCombo(m_ui->cbbVendor, false);
    cbbVendorExit();
    // 4.-5. the offices, the one stored last time chosen
    m_taxOffices = newTaxOffices();
    m_taxOffices->fillComboBox(m_ui->cbbTaxOffices, QString());
    // Restored after the list is filled, so a stored office can be found in it. The year, month,
    // structure, period and purposes are set again below, so stored values of these do not last.
    if (m_ini)
        loadControlStates(this, m_ini, kSection);
    // The office is the user's to name: the first of the list is nobody's choice. Until one
    // was chosen and kept, none is shown.
    if (!m_ini
        || m_ini->getString(kSection, m_ui->cbbTaxOffices->objectName(), QString())
               .trimmed()
               .isEmpty())
        m_ui->cbbTaxOffices->setCurrentIndex(-1);
    cbbTaxOfficesChange();
    // 6.-7. the years and the previous month
    const QDate today = currentDate();
    {
        // Blocked so that cbYearChange and cbMonthChange do not run on a half-filled list;
        // updateBfkVisibility is called once afterwards.
        const QSignalBlocker yearBlocker(m_ui->cbYear);
        const QSignalBlocker monthBlocker(m_ui->cbMonth);
        m_ui->cbYear->clear();
        for (int year = today.year(); year >= 2020; --year)
            m_ui->cbYear->addItem(QString::number(year));
        // The month before today: in March this gives 2, so index 1 and the current year; in
        // January it gives 12, so index 11 and year index 1, which is last year, because the years
        // run downwards from the current one.
        const int previousMonth = today.month() == 1 ? 12 : today.month() - 1;
        m_ui->cbMonth->setCurrentIndex(previousMonth - 1);
        m_ui->cbYear->setCurrentIndex(previousMonth == 12 ? 1 : 0);
    }
    // The BFK rule holds from the opening on, not only after the month or year changed.
    updateBfkVisibility();
    // 8. the initial structure
    {
        // Setting the index sends no signal when it is the same already, so the signal is blocked
        // and the handler called by hand: it runs exactly once either way.
        const QSignalBlocker blocker(m_ui->cbbStructure);
        m_ui->cbbStructure->setCurrentIndex(JpkStructureV7M);
    }
    cbbStructureChange();
    {
        // The handler for this preset runs later, through FormCreate, and sets both dates from it.
        const QSignalBlocker blocker(m_ui->cbbPeriod);
        m_ui->cbbPeriod->setCurrentIndex(7);
    }
    {
        const QSignalBlocker blocker(m_ui->edtPurpose);
        m_ui->edtPurpose->setCurrentIndex(0);
    }
    m_ui->edtJpkV7Purpose->setCurrentIndex(0);
    // 9.
    FormCreate();
}

TFormJpk::~TFormJpk()
{
    FormDestroy();
}

void TFormJpk::FormCreate()
{
    cbbPeriodChange();
}

void TFormJpk::FormClose()
{
    // Both closeEvent and showFormJpk call this; the flag lets the states be saved once.
    if (m_closed)
        return;
    m_closed = true;
    if (m_ini)
        saveControlStates(this, m_ini, kSection);
}

void TFormJpk::FormDestroy()
{
    m_taxOffices.reset();
}

void TFormJpk::closeEvent(QCloseEvent *event)
{
    // The window repaints while a file is written; it is not closed under the writer.
    if (m_generating) {
        event->ignore();
        return;
    }
    FormClose();
    QDialog::closeEvent(event);
}

bool TFormJpk::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui->lblLinkMf && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        lblLinkMfClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The index in the combo stands for the structure, so its entries must keep the order of the
// JpkStructure constants.
int TFormJpk::structure() const
{
    return m_ui->cbbStructure->currentIndex();
}

// Switches between two sets of controls: month, year and their own purpose for the two V7
// structures, a free period with beginning and end for the others. The e-mail box is off for
// JpkStructureFa alone, which matches btnGenerateClick skipping the address check there.
// edtPurpose is on only for JpkStructureVat.
void TFormJpk::cbbStructureChange()
{
    const int s = structure();
    const bool v7 = s == JpkStructureV7M || s == JpkStructureV7K;
    m_ui->edtMail->setEnabled(s != JpkStructureFa);
    for (QWidget *control :
         {static_cast<QWidget *>(m_ui->edtJpkV7Purpose), static_cast<QWidget *>(m_ui->cbMonth),
          static_cast<QWidget *>(m_ui->cbYear), static_cast<QWidget *>(m_ui->lblMonth),
          static_cast<QWidget *>(m_ui->lblYear)})
        control->setVisible(v7);
    for (QWidget *control :
         {static_cast<QWidget *>(m_ui->cbbPeriod), static_cast<QWidget *>(m_ui->lblPeriod),
          static_cast<QWidget *>(m_ui->dtpBeginning), static_cast<QWidget *>(m_ui->dtpEnding),
          static_cast<QWidget *>(m_ui->lblBeginning), static_cast<QWidget *>(m_ui->lblEnding),
          static_cast<QWidget *>(m_ui->edtPurpose)})
        control->setVisible(!v7);
    m_ui->edtPurpose->setEnabled(s == JpkStructureVat);
}

// A preset above 0 overwrites both dates; index 0 leaves them as the user set them. Both are
// clamped in either case, so a preset that reaches past today is cut at today.
void TFormJpk::cbbPeriodChange()
{
    const int preset = m_ui->cbbPeriod->currentIndex();
    if (preset > 0)
        setPeriodPreset(preset, m_ui->dtpBeginning, m_ui->dtpEnding);
    clampDate(m_ui->dtpBeginning);
    clampDate(m_ui->dtpEnding);
}

// Keeps a date between kEarliestDate and today, both included: 2016-12-31 becomes 2017-04-01,
// tomorrow becomes today.
void TFormJpk::clampDate(QDateEdit *picker)
{
    const QDate today = currentDate();
    if (picker->date() > today)
        picker->setDate(today);
    if (picker->date() < kEarliestDate)
        picker->setDate(kEarliestDate);
}

void TFormJpk::cbMonthChange()
{
    updateBfkVisibility();
}

void TFormJpk::cbYearChange()
{
    updateBfkVisibility();
}

// Comparing the years as text works because they all have four digits. 2025 hides the controls,
// 2026 hides them for January and shows them from February, 2027 shows them. The month is known by
// its text, so the combo's entry must stay exactly "Styczeń".
void TFormJpk::updateBfkVisibility()
{
    const QString year = m_ui->cbYear->currentText();
    const bool before = year < QStringLiteral("2026")
                        || (year == QStringLiteral("2026")
                            && m_ui->cbMonth->currentText() == QStringLiteral("Styczeń"));
    const bool shown = !before;
    m_ui->chkBfkForOff->setVisible(shown);
    m_ui->btnBfkInfo->setVisible(shown);
}

// Proposes the seller's sending address. A successful load replaces whatever the e-mail box holds;
// with no seller or a failed load the box keeps its text.
void TFormJpk::cbbVendorExit()
{
    const QString ident = m_ui->cbbVendor->currentText();
    if (ident.isEmpty())
        return;
    Vendor vendor;
    if (vendor.load(ident, true))
        m_ui->edtMail->setText(vendor.getSendingEmail());
}

void TFormJpk::btnVendorEditClick()
{
    QString ident = m_ui->cbbVendor->currentText();
    if (!showEditVendorDialog(this, m_configuration, m_postCodes, m_ini, ident))
        return;
    m_ui->cbbVendor->clear();
    Vendor::fillIdentCombo(m_ui->cbbVendor, false);
    // The refill drops the selection, so the seller is looked up again by ident, letter case
    // ignored; one that is no longer listed leaves the choice the refill made.
    const int index = m_ui->cbbVendor->findText(ident, Qt::MatchFixedString);
    if (index >= 0)
        m_ui->cbbVendor->setCurrentIndex(index);
}

// Gives the name as the list spells it, not as it was typed: the match here ignores letter case,
// while findCodeByName compares exactly. Empty text and a mere part of a name both give an empty
// result.
QString TFormJpk::chosenOffice() const
{
    const QString text = m_ui->cbbTaxOffices->currentText();
    if (text.trimmed().isEmpty())
        return QString();
    const int index = m_ui->cbbTaxOffices->findText(text, Qt::MatchFixedString);
    return index < 0 ? QString() : m_ui->cbbTaxOffices->itemText(index);
}

void TFormJpk::cbbTaxOfficesChange()
{
    if (!m_taxOffices)
        return;
    if (m_ui->cbbTaxOffices->currentText().trimmed().isEmpty()) {
        // Without the blocker the cleared code would run edtTaxOfficeCodeChange and refill the
        // list.
        const QSignalBlocker blocker(m_ui->edtTaxOfficeCode);
        m_ui->edtTaxOfficeCode->clear();
        return;
    }
    // Part of a name being typed: the list shows the offices that hold it, none is chosen yet.
    const QString office = chosenOffice();
    if (office.isEmpty())
        return;
    // A changed code runs edtTaxOfficeCodeChange, which narrows the list to the one office with
    // that code. The refill with an empty filter then brings back all offices and keeps this one
    // chosen by its name.
    m_ui->edtTaxOfficeCode->setText(m_taxOffices->findCodeByName(office));
    m_taxOffices->fillComboBox(m_ui->cbbTaxOffices, QString());
}

void TFormJpk::edtTaxOfficeCodeChange()
{
    if (!m_taxOffices)
        return;
    const QString filter = m_ui->edtTaxOfficeCode->text();
    // Read before the refill, which replaces the list and picks its first name when the old one is
    // missing; the code below takes such a pick back with index -1. With nothing chosen, two typed
    // digits leave the office box empty, while four digits that match a code choose its office.
    const QString chosen = chosenOffice();
    m_taxOffices->fillComboBox(m_ui->cbbTaxOffices, filter);
    // The office is the user's choice: it stays while the typed digits still list it, and a
    // whole code names its office; a few digits only narrow the list (its first office is
    // nobody's choice), and digits no code begins with leave neither list nor choice.
    QComboBox *offices = m_ui->cbbTaxOffices;
    const int kept = chosen.isEmpty() ? -1 : offices->findText(chosen, Qt::MatchFixedString);
    if (kept >= 0)
        offices->setCurrentIndex(kept);
    else if (filter.size() == 4 && offices->count() == 1)
        offices->setCurrentIndex(0);
    else
        offices->setCurrentIndex(-1);
}

void TFormJpk::lblLinkMfClick()
{
    openWebPage(QStringLiteral("www.podatki.gov.pl/web/wp/pp/jpk/aplikacje-do-pobrania"));
}

void TFormJpk::btnBfkInfoClick()
{
    showNumberedMessage(209);
}

// Ends with true only when the e-mail box holds a valid address, either typed or taken from the
// seller after the user said yes; btnGenerateClick reads the box again afterwards. On false the
// caller puts the focus into the box.
bool TFormJpk::acceptEmail(const QString &vendorIdent)
{
    const QString typed = m_ui->edtMail->text().trimmed();
    if (isValidNonEmptyEmail(typed))
        return true;
    const QString field = m_ui->lblMail->text();
    QString text = getMessageInformation(12, QString()).second + QStringLiteral(": ");
    if (typed.isEmpty())
        text += QStringLiteral("pole „") + field + QStringLiteral("” jest puste.");
    else
        text += QStringLiteral("„") + typed + QStringLiteral("” w polu „") + field
                + QStringLiteral("” nie jest adresem e-mail.");
    text += QStringLiteral(" Plik JPK podaje adres e-mail podatnika.");
    // The issuer's sending address first (the one the dialog proposes), else its printed one.
    Vendor vendor;
    QString offered;
    if (vendor.load(vendorIdent, false)) {
        for (const QString &address : {vendor.getSendingEmail(), vendor.getEmail()}) {
            if (isValidNonEmptyEmail(address.trimmed())) {
                offered = address.trimmed();
                break;
            }
        }
    }
    if (offered.isEmpty()) {
        showMessageBox(mtInformation, text + QStringLiteral("\nSprzedawca „") + vendorIdent
                                          + QStringLiteral("” nie ma zapisanego adresu e-mail: "
                                                           "wpisz adres w polu „")
                                          + field + QStringLiteral("”."));
        return false;
    }
    QuestionRequest question;
    question.caption = QStringLiteral("Uwaga!");
    question.defaultButton = 0;
    question.text = text + QStringLiteral("\n\nCzy wpisać adres e-mail sprzedawcy „") + vendorIdent
                    + QStringLiteral("”: ") + offered + QStringLiteral("?");
    if (showQuestionBox(question) != mrYes)
        return false;
    m_ui->edtMail->setText(offered);
    return true;
}

// Each return after m_saveFileName is set clears it, so a new exit has to do the same. The chosen
// path is first used by save(), so a stop before that leaves an existing file of that name as it
// was.
void TFormJpk::btnGenerateClick()
{
    // Sellers that could not be read when the window opened (the database server away) are
    // read now: the list attaches again, or the loss is told.
    if (m_ui->cbbVendor->count() == 0) {
        Vendor::fillIdentCombo(m_ui->cbbVendor, false);
        cbbVendorExit();
    }
    // 1. a seller
    const QString vendorIdent = m_ui->cbbVendor->currentText();
    if (vendorIdent.isEmpty()) {
        showNumberedMessage(111);
        focusControl(m_ui->cbbVendor);
        return;
    }
    // 2. the e-mail address of the files that carry one
    const int s = structure();
    if (s != JpkStructureFa && !acceptEmail(vendorIdent)) {
        focusControl(m_ui->edtMail);
        return;
    }
    const QString email = m_ui->edtMail->text().trimmed();
    // 3.-4. the variant and the proposed file name
    const auto choice
        = chooseJpkVariant(s, m_ui->cbYear->currentText(), m_ui->cbMonth->currentText(),
                           m_ui->edtJpkV7Purpose->currentIndex());
    if (!choice)
        return;
    m_saveFileName = choice->baseName + QLatin1Char('_') + formatDateUnderscores(currentDate())
                     + QStringLiteral(".xml");
    // 5.
    const bool bfk = m_ui->chkBfkForOff->isChecked();
    // No office chosen: the file waits for one, whether the code box is empty or holds digits
    // that only narrow the list.
    if (chosenOffice().isEmpty()
        && (m_ui->edtTaxOfficeCode->text().isEmpty() || m_ui->cbbTaxOffices->count() > 0)) {
        showMessageBox(mtInformation,
                       QStringLiteral("Wybierz urząd skarbowy, do którego składasz plik JPK. "
                                      "Program zapamięta go na następne razy."));
        focusControl(m_ui->cbbTaxOffices);
        m_saveFileName.clear();
        return;
    }
    // A code that names no office would be refused by the tax authority.
    const QString officeCode = m_taxOffices->findCodeByName(chosenOffice());
    // Reached with no office only when digits were typed that no code begins with: the list is
    // then empty, findCodeByName answers 0000, and the message names the typed digits.
    if (!isKnownTaxOfficeCode(officeCode)) {
        showMessageBox(mtInformation,
                       QStringLiteral("Wybierz urząd skarbowy z listy: kod urzędu \"%1\" nie "
                                      "należy do żadnego urzędu skarbowego.")
                           .arg(m_ui->edtTaxOfficeCode->text()));
        focusControl(m_ui->edtTaxOfficeCode);
        m_saveFileName.clear();
        return;
    }
    // 6. the period and the writer
    QDateTime from;
    QDateTime to;
    if (s == JpkStructureVat || s == JpkStructureFa) {
        clampDate(m_ui->dtpBeginning);
        clampDate(m_ui->dtpEnding);
        const QDate beginning = m_ui->dtpBeginning->date();
        const QDate ending = m_ui->dtpEnding->date();
        // The period must lie within one calendar year and not run backwards: 2023-12-01 to
        // 2024-01-31 is refused, a single day such as 2024-01-31 to 2024-01-31 passes.
        if (beginning.year() != ending.year() || beginning > ending) {
            showNumberedMessage(99);
            m_saveFileName.clear();
            return;
        }
        from = QDateTime(beginning, QTime(0, 0));
        to = QDateTime(ending, QTime(0, 0));
    } else {
        // The whole month: for 2024 and month index 1 the first day is 2024-02-01, a month later
        // less a day is 2024-02-29, and the period ends in that day's last millisecond.
        const QDate first(m_ui->cbYear->currentText().toInt(), m_ui->cbMonth->currentIndex() + 1,
                          1);
        from = QDateTime(first, QTime(0, 0));
        to = QDateTime(first.addMonths(1).addDays(-1), QTime(23, 59, 59, 999));
    }
    std::unique_ptr<IJpkDocument> writer = newJpkDocument(
        choice->variant, from, to, m_ui->edtPurpose->currentText().left(1), m_logger, bfk);
    // 7.-13.
    if (writer) {
        Vendor vendor;
        if (vendor.load(vendorIdent, true)) {
            // 9.
            m_ui->edtTaxOfficeCode->setText(officeCode);
            writer->writeHeader(officeCode);
            // 10.
            if (!writer->writeSubject(vendor, email)) {
                showNumberedMessage(74);
                m_saveFileName.clear();
                return;
            }
            // A quarterly declaration that names no quarter is refused before anything is
            // asked of the user.
            if (auto *v7 = dynamic_cast<JpkVat2 *>(writer.get());
                v7 && writer->hasDeclaration() && !v7->declarationRefusal().isEmpty()) {
                showMessageBox(mtInformation, v7->declarationRefusal());
                m_saveFileName.clear();
                return;
            }
            // Where the file goes is asked before the declaration and the writing: nothing is
            // generated that no one wants, and the word that it was written comes after it
            // was, naming where.
            const QString fileName = saveChooser()(this, m_saveFolder, m_saveFileName,
                                                   QStringLiteral("Plik JPK (*.xml)"));
            if (fileName.isEmpty()) {
                m_saveFileName.clear();
                return;
            }
            // 11. the declaration, checked and completed by the user
            if (writer->hasDeclaration()
                && !generateDeclaration(*writer, vendor.getIdent(), from)) {
                m_saveFileName.clear();
                return;
            }
            // 12.
            const bool declarationOnly
                = choice->variant >= 3 && (choice->variant - 3) % 4 == 0 && choice->variant <= 23;
            // The progress callback and the failure text are reached through JpkDocument; for
            // another kind of writer the pointer is null, the progress window stands still and the
            // reason stays empty.
            auto *document = dynamic_cast<JpkDocument *>(writer.get());
            // Variants 3, 7, 11, 15, 19 and 23 hold the declaration alone and count as complete
            // without generateContent. Variant 4, for example, gives (4 - 3) % 4 = 1 and has its
            // content generated.
            bool complete = declarationOnly;
            if (!complete) {
                // Lives for this block only: while it does, m_generating makes closeEvent refuse
                // to close the window, and its end takes the progress window away before any
                // message appears.
                const GenerationProgress progress(this, document, m_generating);
                complete = writer->generateContent(vendor.getIdent());
            }
            if (!complete) {
                reportFailure(m_logger, QStringLiteral("btnGenerateClick"),
                              document ? document->failureText() : QString());
            } else {
                bool saved = false;
                // save() reports a failure by exception; it is caught here so that the user sees
                // the reason and the success message is left out.
                try {
                    writer->save(fileName);
                    saved = true;
                } catch (const std::exception &e) {
                    reportFailure(m_logger, QStringLiteral("btnGenerateClick"),
                                  QString::fromStdString(e.what()));
                }
                if (saved)
                    showMessageBox(mtInformation, getMessageInformation(72, QString()).second
                                                      + QStringLiteral("\nZapisano go w pliku:\n")
                                                      + QDir::toNativeSeparators(
                                                          QFileInfo(fileName).absoluteFilePath()));
            }
        }
    }
    // 14.
    m_saveFileName.clear();
}

// Three steps in a fixed order: the registers fill the declaration, the user completes it, the
// writer takes it. A failure in any of them stops the generation, and the user has then been told
// already.
bool TFormJpk::generateDeclaration(IJpkDocument &writer, const QString &sellerIdent,
                                   const QDateTime &from)
{
    auto *document = dynamic_cast<JpkDocument *>(&writer);
    // A quarterly declaration names its quarter: a month that ends none cannot carry it.
    if (auto *v7 = dynamic_cast<JpkVat2 *>(&writer)) {
        const QString refusal = v7->declarationRefusal();
        if (!refusal.isEmpty()) {
            showMessageBox(mtInformation, refusal);
            return false;
        }
    }
    DeclarationClass declaration;
    // A register that cannot be read gives no declaration to check.
    if (!writer.fillDeclaration(sellerIdent, declaration)) {
        reportFailure(m_logger, QStringLiteral("btnGenerateClick"),
                      document ? document->failureText() : QString());
        return false;
    }
    // The boxes of the older form apply to periods that begin before 2022: 2021-12-01 counts as
    // older, 2022-01-01 does not.
    const bool olderBoxSet = from.date() < QDate(2022, 1, 1);
    if (!showFormDeclaration(this, declaration, olderBoxSet)) {
        showNumberedMessage(73);
        return false;
    }
    if (!writer.writeDeclaration(declaration)) {
        reportFailure(m_logger, QStringLiteral("btnGenerateClick"),
                      document ? document->failureText() : QString());
        return false;
    }
    return true;
}

void showFormJpk(QWidget *owner, IConfiguration *configuration, IPostCodes *postCodes,
                 IIniFile *ini, ILogging *logger)
{
    TFormJpk form(owner, logger, ini, postCodes, configuration);
    form.exec();
    // Saves the control states when exec() ended without a closeEvent; after one it does nothing.
    form.FormClose();
}
