/*
 * Takes a cash payment and makes the voucher for it. The first tab belongs to one document and its
 * voucher can be stored; the second builds a receipt from its own fields and only outputs it. A
 * typed payment is kept as raw text in m_typedPayment until settlePayment() can format it, and the
 * amounts are read through paymentText(), so a refused entry is reported as it was typed. Saving
 * checks the fields, builds the receipt, posts it and only then outputs it, and the dialog result
 * tells the caller whether the document is now paid.
 */
#include "TFormKasa.h"
#include "ui_TFormKasa.h"

#include <ConnectionLoss.h>

#include <AmountInput.h>
#include <CashRegisterReceipt.h>
#include <Converter.h>
#include <FormUtilities.h>
#include <ILogging.h>
#include <MessageBox.h>
#include <MessageCatalogue.h>
#include <Numeration.h>
#include <Purchaser.h>
#include <QuestionCatalogue.h>
#include <TFormReports.h>
#include <Vendor.h>
#include <Weakmethods.h>

TFormKasa::TFormKasa(QWidget *owner, int documentKind, Vendor *vendor, Purchaser *purchaser,
                     const QString &place, const QDate &issueDate, const QString &documentNumber,
                     double grossTotal, const QString &currency, const QString &amountLeft,
                     bool alreadyPaid)
    : QDialog(owner)
    , m_ui(std::make_unique<Ui::TFormKasa>())
    , m_documentKind(documentKind)
    , m_vendor(vendor)
    , m_purchaser(purchaser)
    , m_issueDate(issueDate)
    , m_currency(currency)
    , m_alreadyPaid(alreadyPaid)
{
    m_ui->setupUi(this);
    setProperty(ConnectionLoss::DocumentWindowProperty, true);
    setFixedSize(size());
    m_ui->edtMiejsce0->setText(place);
    m_ui->edtMiejsce1->setText(place);
    m_ui->edtNumerFaktury->setText(documentNumber);
    m_ui->edtCalkowitaWartoscFaktury->setText(formatNumber(grossTotal, 2));
    m_ui->edtKwotaDoZaplaty->setText(amountLeft);
    m_ui->edtPaidLeft->setText(amountLeft);
    connect(m_ui->PageControl1, &QTabWidget::currentChanged, this, &TFormKasa::PageControl1Change);
    connect(m_ui->edtWplata0, &TEditTav::OnExit, this, &TFormKasa::edtWplata0Exit);
    // Leaving the second payment field only formats it, since the remainder and the change exist
    // on the first tab alone.
    connect(m_ui->edtWplata1, &TEditTav::OnExit, this, [this] { settlePayment(1); });
    const TEditTav *payments[2] = {m_ui->edtWplata0, m_ui->edtWplata1};
    for (int i = 0; i < 2; ++i) {
        // textEdited comes only from the user's typing and not from setText(), so amounts set by
        // the program never count as typed.
        connect(payments[i], &QLineEdit::textEdited, this, [this, i](const QString &text) {
            m_typedPayment[i] = text;
            m_paymentTyped[i] = true;
        });
    }
    connect(m_ui->btnCalkowitaWartoscFaktury, &QAbstractButton::clicked, this,
            &TFormKasa::btnCalkowitaWartoscFakturyClick);
    connect(m_ui->btnKwotaDoZaplaty, &QAbstractButton::clicked, this,
            &TFormKasa::btnKwotaDoZaplatyClick);
    connect(m_ui->btnPodglad, &QPushButton::clicked, this, &TFormKasa::btnPodgladClick);
    connect(m_ui->btnDrukuj, &QPushButton::clicked, this, &TFormKasa::btnDrukujClick);
    connect(m_ui->btnPDF, &QPushButton::clicked, this, &TFormKasa::btnPDFClick);
    connect(m_ui->btnZapisz, &QPushButton::clicked, this, &TFormKasa::btnZapiszClick);
    connect(m_ui->btnZamknij, &QPushButton::clicked, this, &QDialog::reject);
}

TFormKasa::~TFormKasa() = default;

void TFormKasa::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window can be shown more than once in its life. Running FormShow() again would overwrite
    // the date, the number and the tab.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFormKasa::FormShow()
{
    // The lists are filled before the shown texts are set. A missing vendor or purchaser is shown
    // as an empty text.
    Vendor::fillIdentCombo(m_ui->cbbKasaSprzedawca, false);
    Purchaser::fillIdentCombo(m_ui->cbbKasaKontrahent, QStringLiteral("-- wszyscy --"), false);
    m_ui->cbbKasaSprzedawca->setShownText(m_vendor ? m_vendor->getIdent() : QString());
    m_ui->cbbKasaKontrahent->setShownText(m_purchaser ? m_purchaser->getIdent() : QString());
    m_ui->dtWystawienia0->setDate(currentDate());
    m_ui->dtWystawienia1->setDate(currentDate());
    // Remembered so that followCalendar() can tell a date set here from one the user picked.
    m_programDay = currentDate();
    // Has to follow the setting of the dates, because proposedNumber() reads the issue date from
    // the field.
    m_proposal = proposedNumber();
    m_ui->edtNumerKp->setText(m_proposal);
    edtWplata0Exit();
    m_ui->PageControl1->setCurrentIndex(0);
    // Called by hand: setCurrentIndex() sends no signal when the first tab is already current, and
    // the buttons and the focus would not be set.
    PageControl1Change();
}

QString TFormKasa::proposedNumber() const
{
    Numeration scheme;
    // A scheme that failed to load is replaced by a fresh one, so the number comes from the
    // default scheme, the same as without a vendor.
    if (m_vendor && !scheme.load(m_vendor->getNumerationId()))
        scheme = Numeration();
    return scheme.numberForDate(DocumentTypes(20), m_ui->dtWystawienia0->date(),
                                m_purchaser ? m_purchaser->getIdent() : QString(),
                                m_vendor ? m_vendor->getIdent() : QString());
}

void TFormKasa::followCalendar()
{
    const QDate today = currentDate();
    if (!m_programDay.isValid() || m_programDay == today)
        return;
    // Only a date still standing at the program's day moves on; another date was chosen by the
    // user and stays. If the window is opened before midnight and the voucher built after it, the
    // untouched date becomes the new day.
    const bool programs = m_ui->dtWystawienia0->date() == m_programDay;
    m_programDay = today;
    if (!programs)
        return;
    m_ui->dtWystawienia0->setDate(today);
    // The number depends on the date, so it is proposed anew, but a number typed by the user is
    // kept.
    if (m_ui->edtNumerKp->text().trimmed() == m_proposal) {
        m_proposal = proposedNumber();
        m_ui->edtNumerKp->setText(m_proposal);
    }
}

void TFormKasa::PageControl1Change()
{
    const bool first = m_ui->PageControl1->currentIndex() == 0;
    m_ui->btnZapisz->setVisible(first);
    // The close button moves to the left while the save button is hidden on the second tab.
    m_ui->btnZamknij->move(first ? 180 : 91, m_ui->btnZamknij->y());
    focusControl(first ? m_ui->edtWplata0 : m_ui->edtWplata1);
}

bool TFormKasa::readAmount(const QString &text, const QString &label, double &amount)
{
    // An empty field is no payment yet (a voucher of nothing is refused when saved).
    if (text.trimmed().isEmpty()) {
        amount = 0;
        return true;
    }
    // A voucher holds whole grosze, read exactly as the ledger reads its amounts.
    qint64 grosze = 0;
    QString reason;
    // A negative amount can be read without error, so it gets its reason here. Both kinds of
    // refusal then leave through the same message below.
    if (readAmountInGrosze(text, &grosze, &reason) && grosze < 0)
        reason = QStringLiteral("Kwota \"%1\" jest ujemna; wpłata musi być kwotą dodatnią.")
                     .arg(text.trimmed());
    if (!reason.isEmpty()) {
        const QString cause = QStringLiteral("Pole \"%1\": %2").arg(label, reason);
        if (ILogging *log = getLogging())
            log->error(QStringLiteral("TFormKasa::readAmount ") + cause);
        showMessageBox(mtWarning, cause);
        return false;
    }
    // Whole grosze become the amount: 12345 gives 123.45.
    amount = double(grosze) / 100.0;
    return true;
}

QString TFormKasa::paymentText(const TEditTav *edit) const
{
    const int i = edit == m_ui->edtWplata0 ? 0 : 1;
    // Until the entry is settled the text as typed counts, not what the field shows.
    return m_paymentTyped[i] ? m_typedPayment[i] : edit->text();
}

void TFormKasa::settlePayment(int index)
{
    // An amount set by the program, or one already settled, is left as it stands.
    if (!m_paymentTyped[index])
        return;
    TEditTav *edit = index == 0 ? m_ui->edtWplata0 : m_ui->edtWplata1;
    const QString typed = m_typedPayment[index];
    qint64 grosze = 0;
    QString reason;
    // An empty entry skips the reading, so grosze is still 0 and the field shows a formatted zero.
    if (typed.trimmed().isEmpty() || (readAmountInGrosze(typed, &grosze, &reason) && grosze >= 0)) {
        edit->setText(formatNumber(double(grosze) / 100.0, 2));
        m_paymentTyped[index] = false;
        return;
    }
    // The refused text goes back into the field and stays flagged as typed, so the next
    // readAmount() meets the same text and tells the user why. No message appears here.
    edit->setText(typed);
}

bool TFormKasa::recalculate()
{
    double due = 0;
    double paid = 0;
    // The second amount is read only if the first was accepted, so the user gets one message at a
    // time.
    if (!readAmount(m_ui->edtKwotaDoZaplaty->text(), QStringLiteral("Kwota do zapłacenia"), due)
        || !readAmount(paymentText(m_ui->edtWplata0), QStringLiteral("Klient wpłaca"), paid)) {
        // A refused amount gives neither change nor a remainder: figures of an earlier amount
        // beside it would be read as this one's.
        m_ui->edtPaidLeft->clear();
        m_ui->edtReszta->clear();
        return false;
    }
    // At most one of the two figures is above zero. With 100 due, a payment of 80 leaves 20 and no
    // change, and a payment of 120 leaves 0 and gives 20 back.
    m_ui->edtPaidLeft->setText(formatNumber(paid < due ? due - paid : 0, 2));
    m_ui->edtReszta->setText(formatNumber(paid > due ? paid - due : 0, 2));
    return true;
}

void TFormKasa::edtWplata0Exit()
{
    settlePayment(0);
    recalculate();
}

void TFormKasa::btnCalkowitaWartoscFakturyClick()
{
    // The flag has to go first; otherwise paymentText() would still return the earlier typed text
    // in place of the amount set here.
    m_paymentTyped[0] = false;
    m_ui->edtWplata0->setText(m_ui->edtCalkowitaWartoscFaktury->text());
    edtWplata0Exit();
}

void TFormKasa::btnKwotaDoZaplatyClick()
{
    m_paymentTyped[0] = false;
    m_ui->edtWplata0->setText(m_ui->edtKwotaDoZaplaty->text());
    edtWplata0Exit();
}

std::unique_ptr<CashRegisterReceipt> TFormKasa::buildReceipt()
{
    // Comes before the number and the date are read, because it may change both.
    followCalendar();
    double amount = 0;
    if (!readAmount(paymentText(m_ui->edtWplata0), QStringLiteral("Klient wpłaca"), amount))
        return nullptr;
    const QString number = m_ui->edtNumerKp->text().trimmed();
    auto receipt = std::make_unique<CashRegisterReceipt>(
        number, m_ui->edtNumerFaktury->text(), m_vendor, m_purchaser, m_ui->dtWystawienia0->date(),
        m_issueDate, m_ui->edtMiejsce0->text(), m_currency, amount, m_documentKind);
    receipt->setProposedNumber(!m_proposal.isEmpty() && number == m_proposal);
    // Passes on the key kept from an earlier attempt to store this voucher, so a repeated save
    // carries the same key.
    receipt->setSaveKey(m_saveKey);
    return receipt;
}

bool TFormKasa::output(int mode)
{
    if (m_ui->PageControl1->currentIndex() == 0) {
        if (!checkRequiredField(m_ui->edtNumerKp, 47))
            return false;
        if (!recalculate())
            return false;
        // The buttons bring the first tab here only for a preview, so this receipt is not stored.
        std::unique_ptr<CashRegisterReceipt> receipt = buildReceipt();
        return receipt && receipt->prepare(mode, pkSingle).first;
    }
    double amount = 0;
    if (!readAmount(paymentText(m_ui->edtWplata1), QStringLiteral("Klient wpłaca"), amount))
        return false;
    auto *vendor = new Vendor;
    vendor->load(m_ui->cbbKasaSprzedawca->currentText(), true);
    auto *purchaser = new Purchaser;
    purchaser->load(m_ui->cbbKasaKontrahent->currentText(), true);
    CashRegisterReceipt receipt(vendor, purchaser, m_ui->dtWystawienia1->date(),
                                m_ui->edtMiejsce1->text(), amount, m_ui->edtTytul->text());
    // This function gives up its own references before the output, so the receipt has to hold
    // references of its own until it is destroyed.
    vendor->release();
    purchaser->release();
    return receipt.prepare(mode, pkSingle).first;
}

void TFormKasa::btnPodgladClick()
{
    output(omPreview);
}

void TFormKasa::btnDrukujClick()
{
    // A stored voucher comes first: a voucher the database refused is never printed.
    if (m_ui->PageControl1->currentIndex() == 0)
        saveAndOutput(omPrint);
    else
        output(omPrint);
}

void TFormKasa::btnPDFClick()
{
    if (m_ui->PageControl1->currentIndex() == 0)
        saveAndOutput(omPdf);
    else
        output(omPdf);
}

void TFormKasa::btnZapiszClick()
{
    saveAndOutput(-1);
}

bool TFormKasa::saveAndOutput(int mode)
{
    // Asked before anything is read or stored, so declining leaves the window unchanged.
    if (m_alreadyPaid && !askQuestion(13))
        return false;
    if (!checkRequiredField(m_ui->edtNumerKp, 47))
        return false;
    // Refreshes the remainder and the change for the amount about to be stored, and stops at an
    // amount that cannot be read.
    if (!recalculate())
        return false;
    std::unique_ptr<CashRegisterReceipt> receipt = buildReceipt();
    if (!receipt)
        return false;
    // A voucher records money taken: one of nothing would mark a document as paid by it.
    if (receipt->getAmount() == 0) {
        // Amounts come from whole grosze, so the exact comparison with 0 is enough: an empty field
        // and a typed 0 both end here, and 0.01 is the smallest payment stored.
        const QString cause = QStringLiteral("Pole \"Klient wpłaca\": wpłata 0,00 nie może "
                                             "zostać zapisana, kwota wpłaty musi być większa "
                                             "od zera.");
        if (ILogging *log = getLogging())
            log->error(QStringLiteral("TFormKasa::btnZapiszClick ") + cause);
        showMessageBox(mtWarning, cause);
        focusControl(m_ui->edtWplata0);
        return false;
    }
    const bool saved = receipt->post();
    // The typed voucher keeps its key until it is stored.
    m_saveKey = receipt->saveKey();
    // The window stays open with its fields and the key, ready for another attempt.
    if (!saved)
        return false;
    // The voucher is already stored, so a failed or cancelled output does not change the result.
    if (mode >= 0)
        receipt->prepare(mode, pkSingle);
    // Read before the receipt is destroyed on the next line.
    const bool paid = receipt->isDocumentPaid();
    receipt.reset();
    // The stored vouchers decide, not this window's figures: another workstation may have
    // taken or deleted a payment since the window opened.
    if (paid)
        accept();
    else
        reject();
    // True means the voucher was stored, also after reject(), which here only says that the
    // document is not fully paid.
    return true;
}
