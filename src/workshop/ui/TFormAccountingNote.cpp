/*
 * Runs the window in which an accounting note is typed, numbered, saved and output. The
 * constructors put the parties or a stored note into the controls; the first show fills the combos
 * and proposes a number for a new note. Leaving the issuer combo or changing the date may replace
 * that number, but only while the edit is empty or still holds the last proposal. Save, print and
 * PDF share one path that builds a note from the fields, posts it and readies the window for the
 * next note; preview builds a note without posting it.
 */
#include "TFormAccountingNote.h"
#include "ui_TFormAccountingNote.h"

#include <ConnectionLoss.h>

#include <AccountingNote.h>
#include <AmountInput.h>
#include <ConnectionLoss.h>
#include <Converter.h>
#include <DataAccess.h>
#include <Dataset.h>
#include <Field.h>
#include <MessageBox.h>
#include <NumberAtSave.h>
#include <Numeration.h>
#include <Purchaser.h>
#include <TFormDatabase.h>
#include <TFormReports.h>
#include <TableIndex.h>
#include <Vendor.h>
#include <Weakmethods.h>

#include <QListWidget>

namespace {

// What an amount field holds: 0 when blank, nothing when it is not one amount.
std::optional<double> amountOfText(const QString &text)
{
    // Blank text skips the parser and returns this starting 0.0. Text that is neither blank nor
    // parseable gives nullopt, so the caller can tell a refused entry from a real zero.
    double value = 0.0;
    if (text.trimmed().isEmpty() || tryParseAmount(text, 4, &value))
        return value;
    return std::nullopt;
}

// The day is left out: 1 and 31 January 2026 are one period, 31 January and 1 February 2026 are
// two, and so are January 2025 and January 2026.
bool samePeriod(const QDate &a, const QDate &b)
{
    return a.year() == b.year() && a.month() == b.month();
}

} // namespace

TFormAccountingNote::TFormAccountingNote(QWidget *owner, FakturyPrintSettings *printSettings,
                                         Vendor *vendor, Purchaser *purchaser)
    : QDialog(owner)
    , m_ui(std::make_unique<Ui::TFormAccountingNote>())
    , m_printSettings(printSettings)
    , m_vendor(SmartRef<Vendor>::share(vendor))
    , m_purchaser(SmartRef<Purchaser>::share(purchaser))
{
    // Comes before any use of the controls, since setupUi creates them. The vendor and purchaser
    // may be null here; their combos then start blank.
    setUp();
    m_ui->cbbIssuer->setShownText(vendor ? vendor->getIdent() : QString());
    m_ui->cbbReceiver->setShownText(purchaser ? purchaser->getIdent() : QString());
}

TFormAccountingNote::TFormAccountingNote(QWidget *owner, FakturyPrintSettings *printSettings,
                                         const AccountingNote &note)
    : QDialog(owner)
    , m_ui(std::make_unique<Ui::TFormAccountingNote>())
    , m_printSettings(printSettings)
    , m_vendor(SmartRef<Vendor>::share(note.getVendor()))
    , m_purchaser(SmartRef<Purchaser>::share(note.getPurchaser()))
    , m_edit(true)
{
    // The signals are connected from here on, so setting the date below does reach dtpDateChange;
    // m_ready is still false, and the stored number is therefore not replaced by a proposal.
    setUp();
    m_ui->edtNumber->setText(note.getNumber());
    m_ui->cbbIssuer->setShownText(note.getVendor()->getIdent());
    m_ui->cbbReceiver->setShownText(note.getPurchaser()->getIdent());
    m_ui->edtCharged->setText(generalDecimalText(note.getChargedAmount()));
    m_ui->edtCredited->setText(generalDecimalText(note.getCreditedAmount()));
    m_ui->edtContent->setPlainText(note.getContent());
    m_ui->dtpDate->setDate(note.getDate());
    // Handed back to the note in buildNote while m_edit is set.
    m_loadedRow = note.loadedRow();
    // A stored note keeps its number: it counts as the proposal for its own issuer and date.
    m_proposal = note.getNumber();
    m_proposalIssuer = note.getVendor()->getIdent();
    m_proposalDate = note.getDate();
}

TFormAccountingNote::~TFormAccountingNote() = default;

void TFormAccountingNote::setUp()
{
    m_ui->setupUi(this);
    setProperty(ConnectionLoss::DocumentWindowProperty, true);
    setFixedSize(size());
    connect(m_ui->cbbIssuer, &TavComboBox::OnExit, this, &TFormAccountingNote::cbbIssuerExit);
    connect(m_ui->cbbReceiver, &TavComboBox::OnExit, this, &TFormAccountingNote::cbbReceiverExit);
    connect(m_ui->dtpDate, &QDateEdit::dateChanged, this, &TFormAccountingNote::dtpDateChange);
    connect(m_ui->btnSave, &QPushButton::clicked, this, &TFormAccountingNote::btnSaveClick);
    connect(m_ui->btnPreview, &QPushButton::clicked, this, &TFormAccountingNote::btnPreviewClick);
    connect(m_ui->btnPrint, &QPushButton::clicked, this, &TFormAccountingNote::btnPrintClick);
    connect(m_ui->btnPdf, &QPushButton::clicked, this, &TFormAccountingNote::btnPdfClick);
    connect(m_ui->btnInsertContent, &QPushButton::clicked, this,
            &TFormAccountingNote::btnInsertContentClick);
    connect(m_ui->btnRefreshNotes, &QAbstractButton::clicked, this,
            &TFormAccountingNote::btnRefreshNotesClick);
    connect(m_ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Selecting an archived text only shows it in the side field; the note's own content changes
    // on a double click or with the insert button.
    connect(m_ui->gridArchivalContents, &QListWidget::currentTextChanged, this,
            [this](const QString &text) { m_ui->mSingleArchivalContent->setPlainText(text); });
    connect(m_ui->gridArchivalContents, &QListWidget::itemDoubleClicked, this,
            &TFormAccountingNote::btnInsertContentClick);
}

void TFormAccountingNote::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt sends a show event each time the window is shown again, for example after being
    // minimised; without the flag FormShow would put today's date and a new proposal over what the
    // user has typed.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFormAccountingNote::FormShow()
{
    // The combos were empty until now: the parties the window holds name their items.
    const QString issuer = m_vendor ? m_vendor->getIdent() : QString();
    const QString receiver = m_purchaser ? m_purchaser->getIdent() : QString();
    Vendor::fillIdentCombo(m_ui->cbbIssuer, true);
    Purchaser::fillIdentCombo(m_ui->cbbReceiver, QStringLiteral("-- wszyscy --"), true);
    m_ui->cbbIssuer->setShownText(issuer);
    m_ui->cbbReceiver->setShownText(receiver);
    fillArchivalContents();
    if (!m_edit) {
        // Keeps dateChanged quiet while the program sets the date; the number is proposed once, by
        // the call below.
        const QSignalBlocker blocker(m_ui->dtpDate);
        m_ui->dtpDate->setDate(currentDate());
        // Remembered so that followCalendar can tell a date set by the program from one the user
        // picked. It stays invalid for a stored note.
        m_programDay = currentDate();
        proposeNumber();
    }
    // Set last, so that date changes made while the window was being set up did not ask for a
    // number.
    m_ready = true;
}

void TFormAccountingNote::proposeNumber()
{
    Numeration scheme;
    // Without an issuer or a readable scheme the function leaves the number edit and the last
    // proposal as they are. buildNote tries again for a new note.
    if (!m_vendor || m_vendor->getIdent().isEmpty() || !scheme.load(m_vendor->getNumerationId()))
        return;
    const QString proposal
        = scheme.numberForDate(DocumentTypes(17), m_ui->dtpDate->date(),
                               m_ui->cbbReceiver->currentText(), m_ui->cbbIssuer->currentText());
    // Read on a lost connection, a proposal misses the notes stored: none is shown, and the
    // save proposes anew once attached again.
    if (ConnectionLoss::isLost()) {
        m_proposal.clear();
        m_ui->edtNumber->clear();
        return;
    }
    // The text, issuer and date are kept together; reproposeIfStillProposal compares against all
    // three to decide whether the shown number still fits.
    m_proposal = proposal;
    m_proposalIssuer = m_vendor->getIdent();
    m_proposalDate = m_ui->dtpDate->date();
    m_ui->edtNumber->setText(m_proposal);
}

void TFormAccountingNote::reproposeIfStillProposal()
{
    const QString typed = m_ui->edtNumber->text().trimmed();
    // A number that differs from the last proposal was typed by the user and stays. An empty edit
    // always goes on to a new proposal.
    if (!typed.isEmpty() && typed != m_proposal)
        return;
    const QString issuer = m_vendor ? m_vendor->getIdent() : QString();
    // The shown proposal still fits when the issuer is the same and the date is in the same month:
    // moving from 3 to 20 March asks for nothing, moving to 1 April asks for a new number.
    if (!typed.isEmpty() && issuer == m_proposalIssuer
        && samePeriod(m_ui->dtpDate->date(), m_proposalDate))
        return;
    proposeNumber();
}

void TFormAccountingNote::followCalendar()
{
    const QDate today = currentDate();
    // Applies only to a new note whose date the program once set, and only when the day has
    // changed since.
    if (m_edit || !m_programDay.isValid() || m_programDay == today)
        return;
    // Compared before m_programDay moves on. If the program set 31 January and the picker still
    // shows it on 1 February, the date becomes 1 February, and the change signal then renews the
    // proposal; had the user picked 15 January, that date would stay.
    const bool programs = m_ui->dtpDate->date() == m_programDay;
    m_programDay = today;
    if (programs)
        m_ui->dtpDate->setDate(today);
}

void TFormAccountingNote::cbbIssuerExit()
{
    const QString ident = m_ui->cbbIssuer->currentText().trimmed();
    auto *vendor = new Vendor;
    if (ident.isEmpty() || !vendor->load(ident, true)) {
        // On this path the object is not handed to a SmartRef, so its reference is given up by
        // hand.
        vendor->release();
        if (ident.isEmpty())
            m_vendor = SmartRef<Vendor>::adopt(new Vendor);
        return;
    }
    // The issuer is replaced before the number is looked at, because the proposal is made from the
    // numbering scheme of m_vendor.
    m_vendor = SmartRef<Vendor>::adopt(vendor);
    reproposeIfStillProposal();
}

void TFormAccountingNote::cbbReceiverExit()
{
    const QString ident = m_ui->cbbReceiver->currentText().trimmed();
    auto *purchaser = new Purchaser;
    // A blank combo text skips the load, and the note then gets a Purchaser with nothing loaded
    // into it.
    if (!ident.isEmpty())
        purchaser->load(ident, true);
    m_purchaser = SmartRef<Purchaser>::adopt(purchaser);
}

void TFormAccountingNote::dtpDateChange()
{
    if (m_ready)
        reproposeIfStillProposal();
}

std::unique_ptr<AccountingNote> TFormAccountingNote::buildNote()
{
    // Runs first because it may move the date, and the proposal below and the note itself both
    // read the date from the picker.
    followCalendar();
    // A proposal of another period or issuer than the note's (its scheme could not be read
    // when they changed: the server was away) is proposed anew before the note is saved under
    // it, so the save does not renumber it and tell of a number the user never chose.
    if (!m_edit)
        reproposeIfStillProposal();
    // Both amounts are read before either is judged; when both are wrong, the message names
    // "Uznaje".
    const std::optional<double> credited = amountOfText(m_ui->edtCredited->text());
    const std::optional<double> charged = amountOfText(m_ui->edtCharged->text());
    if (!credited || !charged) {
        showMessageBox(mtWarning,
                       !credited
                           ? namedFieldRefusal(QStringLiteral("Uznaje"),
                                               amountNotReadReason(m_ui->edtCredited->text()))
                           : namedFieldRefusal(QStringLiteral("Obciąża"),
                                               amountNotReadReason(m_ui->edtCharged->text())));
        return nullptr;
    }
    // Only an amount a double carries to the grosz is stored.
    if (!isStorableAmount(*credited) || !isStorableAmount(*charged)) {
        showMessageBox(
            mtWarning,
            !isStorableAmount(*credited)
                ? amountTooLargeText(QStringLiteral("Uznaje"), m_ui->edtCredited->text())
                : amountTooLargeText(QStringLiteral("Obciąża"), m_ui->edtCharged->text()));
        return nullptr;
    }
    const QString number = m_ui->edtNumber->text().trimmed();
    auto note = std::make_unique<AccountingNote>(
        m_printSettings, number, m_vendor.get(), m_purchaser.get(), *credited, *charged,
        m_ui->edtContent->toPlainText().trimmed(), m_ui->dtpDate->date());
    // True only for a new note whose number is still the non-empty proposal. A typed number or the
    // number of a stored note is not marked as proposed.
    note->setProposedNumber(!m_edit && !m_proposal.isEmpty() && number == m_proposal);
    if (m_edit)
        note->setLoadedRow(m_loadedRow);
    // The same key goes along on each attempt to save this note, so a repeated save after a
    // failure carries the key of the first.
    note->setSaveKey(m_saveKey);
    return note;
}

bool TFormAccountingNote::saveAndOutput(int mode)
{
    // A window left open past midnight into a new period dates the note today and numbers it
    // in today's period as the save begins: the number shown until then is not the one stored.
    const QString shown = m_ui->edtNumber->text().trimmed();
    // Taken before buildNote, which may change both the date and the number; the notice further
    // down compares against these two.
    const QDate shownDate = m_ui->dtpDate->date();
    std::unique_ptr<AccountingNote> note = buildNote();
    if (!note)
        return false;
    const QString asked = note->getNumber().trimmed();
    // When post fails, the fields and m_edit stay as they are, so the user can try again.
    const bool saved = note->post();
    // The typed note keeps its key until it is stored; the next note gets its own.
    m_saveKey = note->saveKey();
    if (!saved)
        return false;
    // The save tells of a number it changed itself; the one the window changed with the day
    // is told here, before the window shows the next note's.
    if (note->getDate() != shownDate && !shown.isEmpty() && shown != asked
        && note->getNumber() == asked)
        showInterfaceMessageBox(mtInformation,
                                NumberAtSave::changeNotice(NumberAtSave::Change::SchemeMoved,
                                                           shown, note->getNumber()));
    // Output comes after the post and uses the same note object, so it carries the number that was
    // stored. The save button passes -1 and skips this step.
    if (mode >= 0)
        note->prepare(mode, pkSingle);
    // The window goes on with a new note of the same issuer.
    m_edit = false;
    // Proposal and edit are emptied first because proposeNumber may return without writing to
    // them; the number just stored would otherwise stay in the window.
    m_proposal.clear();
    m_ui->edtNumber->clear();
    proposeNumber();
    m_ui->edtCharged->setText(QStringLiteral("0,00"));
    m_ui->edtCredited->setText(QStringLiteral("0,00"));
    m_ui->edtContent->clear();
    fillArchivalContents();
    return true;
}

void TFormAccountingNote::btnSaveClick()
{
    saveAndOutput(-1);
}

void TFormAccountingNote::btnPreviewClick()
{
    // The note is not posted, so the key, the fields and the edit mode remain for a later save.
    // buildNote may still renew the date and the proposal.
    if (std::unique_ptr<AccountingNote> note = buildNote())
        note->prepare(omPreview, pkSingle);
}

void TFormAccountingNote::btnPrintClick()
{
    saveAndOutput(omPrint);
}

void TFormAccountingNote::btnPdfClick()
{
    saveAndOutput(omPdf);
}

void TFormAccountingNote::btnInsertContentClick()
{
    // Replaces the whole content and does not append; with no current item nothing happens.
    if (QListWidgetItem *item = m_ui->gridArchivalContents->currentItem())
        m_ui->edtContent->setPlainText(item->text());
}

void TFormAccountingNote::fillArchivalContents()
{
    m_ui->gridArchivalContents->clear();
    // DISTINCT lists a text used by several notes once. NULL is left out by the query, and texts
    // of nothing but spaces by the loop.
    DataAccessI::Ptr rows = DataAccessI::openQueryAccess(
        TableIndexes::StaticQuery,
        QStringLiteral("SELECT DISTINCT TRESC FROM NOTYKSG WHERE TRESC IS NOT NULL"), false);
    if (!rows)
        return;
    for (rows->first(); !rows->eof(); rows->next()) {
        const QString text = rows->getString(QStringLiteral("TRESC"));
        if (!text.trimmed().isEmpty())
            m_ui->gridArchivalContents->addItem(text);
    }
}

void TFormAccountingNote::btnRefreshNotesClick()
{
    DataAccessI::reopenQuery(TableIndexes::AccountingNoteContent);
    fillArchivalContents();
}

// Blocks until the window is closed; the saves made meanwhile are not reported to the caller.
void showAccountingNoteForm(QWidget *owner, FakturyPrintSettings *printSettings, Vendor *vendor,
                            Purchaser *purchaser)
{
    TFormAccountingNote form(owner, printSettings, vendor, purchaser);
    form.exec();
}

// The form copies what it needs from the note in its constructor and builds new AccountingNote
// objects for saving, so the caller's note is not changed.
void showAccountingNoteForEdit(QWidget *owner, FakturyPrintSettings *printSettings,
                               const AccountingNote &note)
{
    TFormAccountingNote form(owner, printSettings, note);
    form.exec();
}
