/*
 * Edits one correcting note in a modal window. The constructor copies the note into the fields,
 * proposing a number when the note has none, and updateNote() copies the fields back, so it has to
 * run before the note is posted or output. Saving, printing and PDF share saveAndOutput(), which
 * closes the window only once the note is stored, while the preview stores nothing and leaves the
 * window open. The three fill buttons empty both memos and put the same block of text into each.
 */
#include "TFormCorrectingNote.h"
#include "ui_TFormCorrectingNote.h"

#include <ConnectionLoss.h>

#include <CorrectingNote.h>
#include <FakturyPrintSettings.h>
#include <Numeration.h>
#include <Purchaser.h>
#include <TFormReports.h>
#include <TMemoTav.h>
#include <Vendor.h>

#include <functional>

namespace {

// Trimmed of blanks and line breaks at both ends.
QString trimmedText(const QString &text)
{
    return text.trimmed();
}

// The memos limit what the user types; the window's own insertions are not cut (the note
// keeps them whole).
void withoutTypingLimit(TMemoTav *memo, const std::function<void(TMemoTav *)> &insert)
{
    // The limit is read first and put back after the insertion, so it applies again to whatever
    // the user types next.
    const int limit = memo->MaxLength();
    memo->setMaxLength(0);
    insert(memo);
    memo->setMaxLength(limit);
}

} // namespace

TFormCorrectingNote::TFormCorrectingNote(QWidget *owner, CorrectingNote *note,
                                         FakturyPrintSettings *printSettings)
    : QDialog(owner)
    , m_ui(std::make_unique<Ui::TFormCorrectingNote>())
    , m_note(note)
    , m_printSettings(printSettings)
{
    m_ui->setupUi(this);
    setProperty(ConnectionLoss::DocumentWindowProperty, true);
    setFixedSize(size());
    withoutTypingLimit(m_ui->mTextBefore,
                       [&](TMemoTav *memo) { memo->setPlainText(note->getTextBefore()); });
    withoutTypingLimit(m_ui->mTextAfter,
                       [&](TMemoTav *memo) { memo->setPlainText(note->getTextAfter()); });
    Numeration scheme;
    // Only a note without a number gets a proposal, and it is written into the note at once. If
    // the scheme cannot be loaded the field shows the note's empty number. In both other cases
    // m_proposal stays empty, so updateNote() cannot flag the number as proposed.
    if (note->getNumber().isEmpty() && scheme.load(note->getVendor()->getNumerationId())) {
        m_proposal = scheme.numberForDate(DocumentTypes(18), note->getIssueDate(),
                                          note->getPurchaser()->getIdent(),
                                          note->getVendor()->getIdent());
        m_ui->edtNoteNumber->setText(m_proposal);
        note->setNumber(m_proposal);
    } else {
        m_ui->edtNoteNumber->setText(note->getNumber());
    }
    m_ui->edtDocumentNumber->setText(note->getInvoiceNumber());
    m_ui->dtpDateOfIssue->setDate(note->getIssueDate());
    // Only the captions change places for this type. The slots behind the buttons still read
    // getVendor() and getPurchaser() of the note.
    if (note->getType() == 1) {
        m_ui->btnVendor->setText(QStringLiteral("Nabywcę"));
        m_ui->btnPurchaser->setText(QStringLiteral("Sprzedawcę"));
    }
    connect(m_ui->btnSave, &QPushButton::clicked, this, &TFormCorrectingNote::btnSaveClick);
    connect(m_ui->btnPreview, &QPushButton::clicked, this, &TFormCorrectingNote::btnPreviewClick);
    connect(m_ui->btnPrint, &QPushButton::clicked, this, &TFormCorrectingNote::btnPrintClick);
    connect(m_ui->btnPdf, &QPushButton::clicked, this, &TFormCorrectingNote::btnPdfClick);
    connect(m_ui->btnVendor, &QPushButton::clicked, this, &TFormCorrectingNote::btnVendorClick);
    connect(m_ui->btnPurchaser, &QPushButton::clicked, this,
            &TFormCorrectingNote::btnPurchaserClick);
    connect(m_ui->btnWare, &QPushButton::clicked, this, &TFormCorrectingNote::btnWareClick);
    connect(m_ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TFormCorrectingNote::~TFormCorrectingNote() = default;

void TFormCorrectingNote::updateNote()
{
    const QString number = trimmedText(m_ui->edtNoteNumber->text());
    m_note->setNumber(number);
    // The flag follows the current text: changing a proposed 5 to 6 clears it, and typing 5 again
    // sets it once more.
    m_note->setProposedNumber(!m_proposal.isEmpty() && number == m_proposal);
    m_note->setTextBefore(trimmedText(m_ui->mTextBefore->toPlainText()));
    m_note->setTextAfter(trimmedText(m_ui->mTextAfter->toPlainText()));
    m_note->setIssueDate(m_ui->dtpDateOfIssue->date());
}

void TFormCorrectingNote::clearTexts()
{
    m_ui->mTextAfter->clear();
    m_ui->mTextBefore->clear();
}

void TFormCorrectingNote::appendToTexts(const QString &text)
{
    QString lines = text;
    // Both memos receive plain line feeds, whatever line ends the block came with.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Each append starts a new paragraph, so successive calls build the block line by line. Blank
    // lines at either end are trimmed later by updateNote().
    for (TMemoTav *memo : {m_ui->mTextBefore, m_ui->mTextAfter})
        withoutTypingLimit(memo, [&](TMemoTav *m) { m->appendPlainText(lines); });
}

void TFormCorrectingNote::btnVendorClick()
{
    clearTexts();
    Vendor *vendor = m_note->getVendor();
    // Without print settings the block is built as if SWIFT printing were off.
    const bool swift = m_printSettings && m_printSettings->isPrintSwift();
    appendToTexts(vendor->getPrintName());
    appendToTexts(vendor->getDetailsBlock(0, false));
    const auto [first, second] = vendor->getBankAccountTexts(m_note->getCurrencyText(), swift);
    appendToTexts(first);
    appendToTexts(second);
}

void TFormCorrectingNote::btnPurchaserClick()
{
    clearTexts();
    Purchaser *purchaser = m_note->getPurchaser();
    const bool swift = m_printSettings && m_printSettings->isPrintSwift();
    appendToTexts(purchaser->getNameLine());
    appendToTexts(purchaser->getDetailsBlock(swift, 0, true));
}

void TFormCorrectingNote::btnWareClick()
{
    // A note without item lines leaves both memos empty.
    clearTexts();
    for (const QString &line : m_note->getItemLines())
        appendToTexts(line);
}

bool TFormCorrectingNote::saveAndOutput(int mode)
{
    // post() works on the note and not on the widgets, so the fields have to be copied first.
    updateNote();
    // A text wider than its column, a missing party or a declined question 8 keeps the
    // window open with its contents, and nothing is printed.
    if (!m_note->post())
        return false;
    // The note is stored by now, so the result of the output is not looked at and the window
    // closes with OK either way. A negative mode means saving alone.
    if (mode >= 0)
        m_note->prepare(mode, pkSingle);
    accept();
    return true;
}

void TFormCorrectingNote::btnSaveClick()
{
    saveAndOutput(-1);
}

void TFormCorrectingNote::btnPreviewClick()
{
    // Nothing is posted, but the caller's note now holds the window's contents and keeps them even
    // if the window is then closed without saving.
    updateNote();
    m_note->prepare(omPreview, pkSingle);
}

void TFormCorrectingNote::btnPrintClick()
{
    saveAndOutput(omPrint);
}

void TFormCorrectingNote::btnPdfClick()
{
    saveAndOutput(omPdf);
}

void showCorrectingNoteForm(QWidget *owner, FakturyPrintSettings *printSettings,
                            CorrectingNote *note)
{
    TFormCorrectingNote form(owner, note, printSettings);
    form.exec();
}
