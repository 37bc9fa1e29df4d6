// The issue tab's document kind and its variants, and the adaptation of the whole tab to
// the chosen kind.
#include "TIssueTab.h"

#include "IssuePipeline.h"
#include "ui_TIssueTab.h"

#include <DocumentFactory.h>
#include <IConfiguration.h>
#include <Invoice.h>
#include <QrCodePayment.h>
#include <TDBGridTav.h>
#include <DocumentItems.h>
#include <EconomicEvents.h>
#include <FakturyPrintSettings.h>
#include <InformationWindows.h>
#include <MainDocument.h>
#include <MessageCatalogue.h>
#include <Weakmethods.h>

#include <QApplication>
#include <QCheckBox>
#include <QTimer>

#include <initializer_list>
#include <utility>

namespace {

// A document not yet stored takes its side's default economic event, chosen by its exact
// text; a default that is no longer among the events leaves none chosen.
void selectDefaultEvent(QComboBox *events, const QString &event)
{
    events->setCurrentIndex(
        event.isEmpty() ? -1 : events->findText(event, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

bool isOneOf(int value, std::initializer_list<int> values)
{
    for (int v : values) {
        if (v == value)
            return true;
    }
    return false;
}

// Null entries are skipped, so the results of lookups by name can be passed without a check.
// enableAll works the same way.
void showAll(std::initializer_list<QWidget *> widgets, bool shown)
{
    for (QWidget *w : widgets) {
        if (w)
            w->setVisible(shown);
    }
}

void enableAll(std::initializer_list<QWidget *> widgets, bool enabled)
{
    for (QWidget *w : widgets) {
        if (w)
            w->setEnabled(enabled);
    }
}

// The one-time notice that introduces a kind; 0 for kinds without one.
int kindNoticeNumber(int code)
{
    switch (code) {
    case 3:
        return 15; // NewInvoiceDomestic
    case 4:
        return 17; // NewInvoiceBill
    case 7:
        return 18; // NewInvoiceReceipt
    case 10:
        return 12; // NewInvoiceTransfer
    case 11:
        return 13; // NewInvoicePurchase
    case 12:
        return 11; // NewInvoiceExport
    case 13:
        return 20; // NewInvoiceOrder
    case 16:
        return 19; // NewInvoiceGoodsDelivery
    case 31:
        return 14; // NewInvoiceForeign
    case 32:
        return 16; // NewInvoiceRR
    case 34:
        return 1; // NewInvoiceAdvance
    default:
        return 0;
    }
}

constexpr int FinalAdvancePaymentNotAllowed = 21;

// How long a kind must stay chosen before its notice opens.
constexpr int kKindNoticeDelayMs = 600;
// The term entry that leaving the payment form with cash selects ("Dzisiaj" in the default
// list).
constexpr int kCashTermEntry = 8;

} // namespace

// Clears and refills both lists, then puts back the texts shown before, so it can run again on a
// tab already in use.
void TIssueTab::fillDocumentTypeLists()
{
    const QString keptKind = m_ui->cbbDocumentType->currentText();
    const QString keptScheme = m_ui->cbbInvoiceType->currentText();
    m_ui->cbbDocumentType->clear();
    QList<int> codes{0, 10, 8, 11, 3};
    // Kind 32 is offered only without a configuration or with product code 0. It goes in here to
    // stand between kinds 3 and 34.
    if (!m_configuration || m_configuration->getProductCode() == 0)
        codes << 32;
    codes << 34 << 12 << 4 << 13 << 7 << 16 << 31;
    for (int code : codes)
        m_ui->cbbDocumentType->addItem(DocumentTypes::typeName(code));
    m_ui->cbbDocumentType->setCurrentIndex(0);
    m_ui->cbbInvoiceType->clear();
    for (int subtype : {0, 3, 4, 5, 6, 7, 8, 9})
        m_ui->cbbInvoiceType->addItem(DocumentTypes::subtypeName(subtype));
    m_ui->cbbInvoiceType->setCurrentIndex(0);
    // A refill at set-up keeps what the persistent controls will restore anyway.
    if (!keptKind.isEmpty())
        m_ui->cbbDocumentType->setShownText(keptKind);
    if (!keptScheme.isEmpty())
        m_ui->cbbInvoiceType->setShownText(keptScheme);
}

void TIssueTab::showKindNotice(int code)
{
    // Over the window the tab is in, as the other notices are.
    if (const int notice = kindNoticeNumber(code))
        showAnnouncement(window(), notice, m_iniFile);
}

// Notes the kind whose notice is due and starts the pause. While notices are held the kind is
// still noted, so releaseKindNotices can show it later.
void TIssueTab::scheduleKindNotice(int code)
{
    // A kind without a notice overwrites the pending one with 0, so passing over a kind and
    // settling on another does not open the first one's notice.
    m_pendingKindNotice = kindNoticeNumber(code) != 0 ? code : 0;
    if (m_kindNoticeTimer)
        m_kindNoticeTimer->stop();
    if (m_pendingKindNotice == 0 || m_kindNoticesHeld)
        return;
    // Created at the first need and owned by the tab. Being single-shot, it fires once per start.
    if (!m_kindNoticeTimer) {
        m_kindNoticeTimer = new QTimer(this);
        m_kindNoticeTimer->setObjectName(QStringLiteral("tmrKindNotice"));
        m_kindNoticeTimer->setSingleShot(true);
        m_kindNoticeTimer->setInterval(kKindNoticeDelayMs);
        connect(m_kindNoticeTimer, &QTimer::timeout, this, &TIssueTab::showPendingKindNotice);
    }
    // Each further step through the list starts the pause again.
    m_kindNoticeTimer->start();
}

void TIssueTab::showPendingKindNotice()
{
    if (m_kindNoticesHeld || m_pendingKindNotice == 0)
        return;
    // An open list or another window's modal loop: the choice has not settled yet.
    if (m_ui->cbbDocumentType->DroppedDown() || QApplication::activeModalWidget()) {
        // The pending kind is kept and the same checks run again after another pause.
        if (m_kindNoticeTimer)
            m_kindNoticeTimer->start();
        return;
    }
    // The pending kind is cleared before the checks and the notice, so it is dropped even when the
    // checks fail and cannot be shown twice.
    const int code = std::exchange(m_pendingKindNotice, 0);
    // The choice moved on to a kind without a notice, or the tab is no longer in front.
    if (DocumentTypes::typeFromName(m_ui->cbbDocumentType->currentText()) != code
        || !isIssueTabShown())
        return;
    showKindNotice(code);
}

void TIssueTab::releaseKindNotices()
{
    // The hold must be lifted first, because showPendingKindNotice returns at once while it is
    // set. The notice kept from the held time then needs no further pause.
    m_kindNoticesHeld = false;
    showPendingKindNotice();
}

// Takes the kind from the box, lets the rules that depend on it change the type, and only then
// adapts the tab. reapplyDocumentOptions also calls it, so it must do no harm when the kind is the
// same as before.
void TIssueTab::cbbDocumentTypeExit()
{
    DocumentTypes &t = types();
    const int chosen = DocumentTypes::typeFromName(m_ui->cbbDocumentType->currentText());
    // The comparison uses the kind read from the box, not t.type, because t.type may have been
    // turned into another code since: 34 becomes 6 with the KSeF pattern, and 32 becomes 33 in
    // chkRRClick. Comparing with t.type would report a change on every exit.
    const bool kindChanged = chosen != std::exchange(m_lastChosenKind, chosen);
    t.type = chosen;
    if (m_pipeline)
        m_pipeline->applyRrKindRule();
    if (isIssueTabShown() && kindChanged)
        scheduleKindNotice(t.type);
    // A stored document keeps its own payment form and term.
    if (kindChanged && m_kindBringsPayment && !isStoredDocument())
        applyKindPaymentDefaults();
    // Leaving the box without another kind chosen keeps the advances chosen for this one: the
    // chooser comes with a change of the kind, not with the focus moving on.
    if (kindChanged) {
        // The earlier advances belonged to the previous kind, so their total goes before new ones
        // can be chosen.
        m_ui->itemsPanel->setPreviousAdvancesTotal(0);
        if ((t.type == 6 || t.type == 34) && t.correctionKind == 0 && isIssueTabShown())
            chooseEarlierAdvances();
    }
    // With the pattern ticked an advance is handled as type 6. The flag tells
    // chooseEarlierAdvances that the type was switched, so it can switch 34 again after the
    // chooser.
    if (m_ui->ckbKsefPattern->isChecked() && t.type == 34) {
        m_advanceTypeSwitched = true;
        t.type = 6;
    }
    // Runs after the type has its final code, since the visibility and enabling of the controls
    // follow from it.
    adaptToDocumentType();
    if (m_autoNumber && !isStoredDocument())
        refreshDocumentNumber(false);
    if (isIssueTabShown())
        confirmItemRow();
    updatePaidInAndKsefPattern();
}

void TIssueTab::applyKindPaymentDefaults()
{
    // Without the starting form and term there is nothing to go back to, so the boxes stay as they
    // are.
    if (!m_startPaymentKnown)
        return;
    // A transfer invoice is paid by transfer and a receipt in cash (whose rule makes the term
    // "today"); every other kind starts from what the tab started with.
    const int kind = DocumentTypes::typeFromName(m_ui->cbbDocumentType->currentText());
    const QString cash = QStringLiteral("gotówką");
    // Example: the tab started with cash and "Dzisiaj", entry 8. Kind 10 makes the form
    // "przelewem", so that term is replaced by "Zgodnie z umową". Kind 0 keeps cash, and the term
    // stays "Dzisiaj".
    QString form = m_startPaymentForm;
    QString term = m_startPaymentTerm;
    if (kind == 10)
        form = QStringLiteral("przelewem");
    else if (kind == 7)
        form = cash;
    // With cash as the start form, a start term of "today" is the one the cash rule put: it
    // goes with paying at once and is no term of a transfer. A transfer invoice then takes the
    // term the tab is built with.
    if (form != cash && m_startPaymentForm == cash
        && m_ui->cbbSetPaymentDate->findText(term, Qt::MatchExactly) == kCashTermEntry)
        term = QStringLiteral("Zgodnie z umową");
    // The form may be a typed text no list entry holds; the term is one of its list.
    if (const int entry = m_ui->cbbSetPaymentForm->findText(form, Qt::MatchExactly); entry >= 0)
        m_ui->cbbSetPaymentForm->setCurrentIndex(entry);
    // Set after the index, so a form that is not in the list is still shown as text.
    m_ui->cbbSetPaymentForm->setShownText(form);
    if (const int entry = m_ui->cbbSetPaymentDate->findText(term, Qt::MatchExactly); entry >= 0)
        m_ui->cbbSetPaymentDate->setCurrentIndex(entry);
    // Only the receipt runs the payment form's exit here, because its term has to follow the cash
    // rule. This comes after the term was set above, which would otherwise overwrite the rule's
    // result.
    if (kind == 7)
        cbbSetPaymentFormExit();
    cbbSetPaymentDateExit();
}

void TIssueTab::cbbInvoiceTypeExit()
{
    DocumentTypes &t = types();
    // The previous scheme is kept because the VAT rates are restored only on leaving scheme 7.
    // Going from 0 to 7 zeroes them, from 7 to 3 restores them, and from 3 to 4 touches neither.
    const int old = m_lastSubtype;
    t.subtype = DocumentTypes::subtypeFromName(m_ui->cbbInvoiceType->currentText());
    m_lastSubtype = t.subtype;
    // While the tab is not shown only the choice is recorded; the items and the layout stay as
    // they are.
    if (!isIssueTabShown())
        return;
    // This can set the subtype back to 0 for kinds 3 and 8, so the test below reads it afterwards.
    adaptToDocumentType();
    if (t.subtype == 7)
        m_items->setZeroVatRate();
    else if (old == 7)
        m_items->restoreVatRates();
    if (m_documentItems)
        m_ui->itemsPanel->confirmItems();
}

void TIssueTab::cbbInvoiceAdvanceTypeChange()
{
    // Writes the same subtype field as cbbInvoiceTypeExit. Which of the two boxes counts depends
    // on the kind, and adaptToDocumentType reads the matching one again in its step 7.
    types().subtype = DocumentTypes::subtypeFromName(m_ui->cbbInvoiceAdvanceType->currentText());
    adaptToDocumentType();
}

void TIssueTab::cbbSetAdvanceTypeChange()
{
    DocumentTypes &t = types();
    const int old = t.advanceKind;
    const int chosen = DocumentTypes::advanceKindFromName(m_ui->cbbSetAdvanceType->currentText());
    if (!isIssueTabShown() || !(t.type == 6 || t.type == 34) || t.correctionKind != 0)
        return;
    // The box runs this when the focus leaves it too: the advance chosen for the kind shown
    // stays, and the chooser opens only for another kind.
    if (chosen == old)
        return;
    // The advance kind of a stored document is fixed: the box goes back to the old entry with its
    // signals blocked, so the return is not taken for a new choice. The index equals the advance
    // kind's number, so the list must keep that order.
    if (isStoredDocument()) {
        showNumberedMessage(171);
        const QSignalBlocker blocker(m_ui->cbbSetAdvanceType);
        m_ui->cbbSetAdvanceType->setCurrentIndex(old);
        return;
    }
    // Must be set before the chooser, which runs only for a kind other than 0 and is told whether
    // the kind is 2. chooseEarlierAdvances puts it back to 0 when nothing is chosen.
    t.advanceKind = chosen;
    chooseEarlierAdvances();
    adaptToDocumentType();
    // The notice is about the final invoice being made: a cancelled chooser left none.
    if (chosen == 2 && t.advanceKind == 2)
        showAnnouncement(this, FinalAdvancePaymentNotAllowed, m_iniFile);
}

// Asks for the earlier advance this document continues. It leaves either a chosen number with the
// advance kind kept, or no number, kind 0 and a previous advances total of 0.
void TIssueTab::chooseEarlierAdvances()
{
    DocumentTypes &t = types();
    // Both answers are taken before the number is cleared and the kind reset, as the steps at the
    // end still need the state found on entry.
    const bool earlierLoaded = !m_chosenAdvanceNumber.isEmpty();
    const bool continued = t.advanceKind != 0;
    m_chosenAdvanceNumber.clear();
    if (t.advanceKind != 0) {
        QString number;
        // Without the chooser (it comes with the advance-invoice part) nothing is chosen.
        if (m_advanceChooser && m_advanceChooser(m_advanceTypeSwitched, number, t.advanceKind == 2))
            m_chosenAdvanceNumber = number;
        // The document may be back at type 34 while the switch flag is set, so type 6 is put back
        // before the item row is confirmed.
        if (m_advanceTypeSwitched && t.type == 34)
            t.type = 6;
        confirmItemRow();
        // A document that continues an advance is issued today, unless its date is locked. The
        // program day moves with the date box so that the two agree.
        if (!m_issueDateLocked && !m_chosenAdvanceNumber.isEmpty()) {
            m_programDay = currentDate();
            m_ui->dtSetDateOfIssue->setDate(currentDate());
        }
    }
    // Reached both by choosing kind 0 and by leaving the chooser without a number, so the state
    // left behind is the same in both cases.
    if (m_chosenAdvanceNumber.isEmpty()) {
        m_ui->itemsPanel->setPreviousAdvancesTotal(0);
        t.advanceKind = 0;
        {
            // Without the blocker, moving the box to its first entry could run
            // cbbSetAdvanceTypeChange while this method is still at work.
            const QSignalBlocker blocker(m_ui->cbbSetAdvanceType);
            m_ui->cbbSetAdvanceType->setCurrentIndex(0);
        }
        // Nothing chosen leaves a new advance of its own: none of the earlier advance's items
        // or its paid part stays, and the number is one of a new advance, not of a final one.
        if (earlierLoaded)
            m_ui->itemsPanel->clearForNewDocument();
        confirmItemRow();
        // Going from a loaded advance back to kind 0 gives earlierLoaded true and continued false:
        // the items are cleared and the number renewed. Leaving the chooser with nothing loaded
        // before gives the reverse: the items stay and only the number is renewed. Automatic
        // numbering must be on and the document not yet stored.
        if ((earlierLoaded || continued) && m_autoNumber && !isStoredDocument())
            refreshDocumentNumber(false);
        updatePaidInAndKsefPattern();
    }
}

// The tick moves the type within a pair, 5 with 9 or 32 with 33, and leaves other types alone.
// Running it again with the same tick changes nothing, so adaptToDocumentType and
// reapplyDocumentOptions can both call it.
void TIssueTab::chkRRClick()
{
    DocumentTypes &t = types();
    const bool fund = m_ui->chkRR->isChecked();
    if (t.type == 5 && fund)
        t.type = 9;
    else if (t.type == 9 && !fund)
        t.type = 5;
    else if (t.type == 32 && fund)
        t.type = 33;
    else if (t.type == 33 && !fund)
        t.type = 32;
}

void TIssueTab::cbbInvoiceInternationalTypeExit()
{
    // Case and outer spaces do not matter: " Niemcy" gives 1. A text other than the two names, an
    // empty one included, gives 0.
    const QString text = m_ui->cbbInvoiceInternationalType->currentText().trimmed().toLower();
    types().country = text == QStringLiteral("niemcy")     ? 1
                      : text == QStringLiteral("irlandia") ? 2
                                                           : 0;
    // The country decides which of the three national type boxes is visible, so the tab is adapted
    // again.
    adaptToDocumentType();
}

void TIssueTab::cbbSetGBTypeExit()
{
    // Only "vat" gives 1; an empty or unknown text gives 0.
    types().gbType
        = m_ui->cbbSetGBType->currentText().trimmed().toLower() == QStringLiteral("vat") ? 1 : 0;
}

void TIssueTab::cbbSetIrelandTypeExit()
{
    // The fallback is the other way round from cbbSetGBTypeExit: only "standard" gives 0, and an
    // empty or unknown text gives 1.
    types().ieType
        = m_ui->cbbSetIrelandType->currentText().trimmed().toLower() == QStringLiteral("standard")
              ? 0
              : 1;
}

void TIssueTab::cbbOrderExit()
{
    types().title = m_ui->cbbOrder->currentText();
}

void TIssueTab::chkPurchaserNIPClick()
{
    types().printPurchaserNip = m_ui->chkPurchaserNIP->isChecked() ? 1 : 0;
}

void TIssueTab::chkPrintBillClick()
{
    types().billHeading = m_ui->chkPrintBill->isChecked() ? 1 : 0;
}

void TIssueTab::chkDuplicateClick()
{
    types().duplicate = m_ui->chkDuplicate->isChecked() ? 1 : 0;
}

void TIssueTab::chkProformaClick()
{
    const bool proForma = m_ui->chkProforma->isChecked();
    // Stored before the button is decided, because isKsefDocumentKind reads it and refuses
    // pro-forma documents.
    types().proForma = proForma ? 1 : 0;
    m_ui->btnKSeF->setVisible(!proForma && isKsefDocumentKind()
                              && m_settingsAccess.einvoiceModeIndex
                              && m_settingsAccess.einvoiceModeIndex() == 1);
    // Pro-forma documents have their own numbering.
    if (isIssueTabShown())
        refreshDocumentNumber(false);
}

void TIssueTab::cbTaxExemptionVisibilityClick()
{
    const bool on = m_ui->cbTaxExemptionVisibility->isChecked();
    m_ui->cbbTaxExemption->setEnabled(on);
    m_ui->edtTaxExemption->setEnabled(on);
}

void TIssueTab::chkSplitPaymentEnter()
{
    // The state on entry is what chkSplitPaymentExit compares with, so ticking and unticking
    // during one stay does not count as a change.
    m_splitPaymentOnEnter = m_ui->chkSplitPayment->isChecked();
}

void TIssueTab::chkSplitPaymentExit()
{
    // This only raises the flag: a later visit without a change does not lower it.
    if (m_ui->chkSplitPayment->isChecked() != m_splitPaymentOnEnter)
        m_splitPaymentChangedByUser = true;
}

void TIssueTab::chkJpkFpClick()
{
    // The two marks exclude each other. Unticking the other box cannot start a loop, because its
    // handler acts only on a ticked box.
    if (m_ui->chkJpkFp->isChecked())
        m_ui->chkJpkWew->setChecked(false);
}

void TIssueTab::chkJpkWewClick()
{
    if (m_ui->chkJpkWew->isChecked())
        m_ui->chkJpkFp->setChecked(false);
}

// Packs the four marks into one number, a bit for each: Tp and Fp together give 1 + 4 = 5.
int TIssueTab::getJpkFlags() const
{
    int flags = 0;
    const auto counted = [](const QCheckBox *box) {
        // A ticked box that is disabled does not count. For kind 11, which disables the first
        // three, ticked Tp, Fp and Wew give 8, not 13.
        return box->isEnabled() && box->isChecked();
    };
    if (counted(m_ui->chkJpkTp))
        flags |= 1;
    if (counted(m_ui->chkJpkSw))
        flags |= 2;
    if (counted(m_ui->chkJpkFp))
        flags |= 4;
    if (counted(m_ui->chkJpkWew))
        flags |= 8;
    return flags;
}

void TIssueTab::setDocumentLanguage(int language)
{
    // Languages count from 1 and list entries from 0, so language 3 selects entry 2. A number
    // outside 1 to 5 leaves the choice as it was.
    if (language >= 1 && language <= 5)
        m_ui->cbbLanguage->setCurrentIndex(language - 1);
}

// The order of the tests matters: pro forma rules out everything, corrections included. Correction
// kinds 1 and 2 then qualify whatever their type, other corrections do not, and only a plain
// document is judged by its type.
bool TIssueTab::isKsefDocumentKind() const
{
    const DocumentTypes &t = const_cast<TIssueTab *>(this)->types();
    if (t.proForma != 0)
        return false;
    if (t.correctionKind == 1 || t.correctionKind == 2)
        return true;
    if (t.correctionKind != 0)
        return false;
    // An advance still at type 34 counts only with the pattern ticked, the state in which
    // ckbKsefPatternClick would make it type 6.
    return t.type == 0 || t.type == 6 || t.type == 8
           || (t.type == 34 && m_ui->ckbKsefPattern->isChecked());
}

void TIssueTab::updatePaidInAndKsefPattern()
{
    const DocumentTypes &t = types();
    const bool paidIn = !(t.advanceKind == 2 && m_ui->ckbKsefPattern->isEnabled());
    for (const char *name : {"edtAmountPaidIn", "lblAmountPaidIn"}) {
        if (QWidget *w = m_ui->itemsPanel->findChild<QWidget *>(QLatin1String(name)))
            w->setEnabled(paidIn);
    }
    // The pattern can be changed only on an advance that continues no earlier one.
    m_ui->ckbKsefPattern->setEnabled(t.advanceKind == 0);
}

void TIssueTab::ckbKsefPatternClick()
{
    DocumentTypes &t = types();
    const bool on = m_ui->ckbKsefPattern->isChecked();
    // The tick chooses between the two codes of an advance; other kinds keep their type, so
    // adaptToDocumentType can run this for every kind.
    if (t.type == 34 || t.type == 6)
        t.type = on ? 6 : 34;
    // Besides the tick, the kind shown in the box must bear the name of type 6, so a tick left
    // over from an advance does not change the captions of another kind.
    const bool shown = on && m_ui->cbbDocumentType->currentText() == DocumentTypes::typeName(6);
    if (auto *label = m_ui->itemsPanel->findChild<TLabelTav *>(QStringLiteral("lblAmountPaidIn")))
        label->SetCaption(shown ? QStringLiteral("Zaliczka") : QStringLiteral("Wpłacono"));
    m_ui->lblSetWare->SetCaption(shown ? QStringLiteral("Zamówienie")
                                       : QStringLiteral("Towary i usługi"));
    if (t.advanceKind == 2) {
        for (const char *name : {"edtAmountPaidIn", "lblAmountPaidIn"}) {
            if (QWidget *w = m_ui->itemsPanel->findChild<QWidget *>(QLatin1String(name)))
                w->setEnabled(!on);
        }
    }
    // For other kinds this hides the button, so adaptToDocumentType must run it before its own
    // step that shows the button again.
    if (m_settingsAccess.einvoiceModeIndex && m_settingsAccess.einvoiceModeIndex() == 1)
        m_ui->btnKSeF->setVisible(shown);
    // Without the box the advance is what its lines are worth, whatever is typed as paid.
    if (auto *note = m_ui->itemsPanel->findChild<QLabel *>(QStringLiteral("lblAdvanceIsItsLines")))
        note->setVisible(t.type == 34 && t.correctionKind == 0 && t.advanceKind != 2);
}

// Reads the option boxes back into the document types by running their handlers, as if each box
// had just been left or clicked.
void TIssueTab::reapplyDocumentOptions()
{
    const int code = typeCode();
    // Advances have their own scheme box; for other kinds the general one counts.
    types().subtype = DocumentTypes::subtypeFromName(
        (code == 6 || code == 34) ? m_ui->cbbInvoiceAdvanceType->currentText()
                                  : m_ui->cbbInvoiceType->currentText());
    cbbOrderExit();
    chkPurchaserNIPClick();
    chkPrintBillClick();
    chkDuplicateClick();
    chkProformaClick();
    // The kind comes before chkRRClick, which changes the type just taken from the box; the other
    // way round the fund variant would be overwritten.
    cbbDocumentTypeExit();
    chkRRClick();
    cbbSetGBTypeExit();
    cbbSetIrelandTypeExit();
    // Comes last because it adapts the whole tab once more, now with the options above and the
    // country in place.
    cbbInvoiceInternationalTypeExit();
}

// Rebuilds the tab from the document types. It first puts back what the previous kind may have
// changed, then limits it for the present one, with later steps overriding earlier ones. A control
// limited for one kind therefore needs its default restored in step 1 or set for every kind in
// step 3, or the limit stays after the kind changes.
void TIssueTab::adaptToDocumentType()
{
    auto *ui = m_ui.get();
    TIssueItemsPanel *panel = ui->itemsPanel;
    // Finds a control of the items panel by its object name. A missing one gives null, which
    // showAll and enableAll skip.
    const auto panelWidget = [panel](const char *name) {
        return panel->findChild<QWidget *>(QLatin1String(name));
    };
    QTabWidget *pages = ui->PageControl2;
    const auto showPage = [pages](QWidget *page, bool shown) {
        pages->setTabVisible(pages->indexOf(page), shown);
    };
    DocumentTypes &t = types();
    // A copy taken on entry: ckbKsefPatternClick and chkRRClick below can change t.type, while the
    // branches here keep to the kind the method started with.
    const int kind = t.type;
    const bool correction = t.correctionKind != 0;
    const bool stored = isStoredDocument();

    // 1. Defaults.
    panel->grid()->setEnabled(true);
    // Kinds 11, 32 and 33 swap the seller and purchaser captions and others rename single ones, so
    // every caption starts from its usual text.
    ui->lblSetVendor->setText(QStringLiteral("Sprzedawca"));
    ui->lblSetPurchaser->setText(QStringLiteral("Nabywca / NIP"));
    ui->lblOrder->setText(QStringLiteral("Zlecenie"));
    ui->lblSellerSignature->setText(QStringLiteral("Imię i nazwisko sprzedawcy"));
    ui->chkPrintPurchaserName->setText(QStringLiteral("Imię i nazwisko nabywcy"));
    ui->lblDateOfDelivery->setText(QStringLiteral("Data dostawy/wyk. usługi"));
    enableAll({ui->sbtnPreview, ui->sbtnPrint, ui->sbtnPrintPDF, ui->sbtnPrintAndPdf, ui->sbtnMail},
              true);
    ui->gbExtraText->setVisible(true);
    // A stored document keeps the column and event it was saved with.
    if (!stored) {
        ui->cbbTaxBookColumn->setCurrentText(QStringLiteral("07"));
        selectDefaultEvent(ui->cbbTaxEvent, getDefaultSalesEconomicEvent());
    }
    ui->cbbSetPurchaserGroup->setShownText(kAllPurchasersLabel);
    enableAll({ui->cbbSetPurchaserGroup, ui->cbbSetPurchaser, ui->dtSetDateOfDeliveryOrService,
               ui->chkRecipient, ui->chkComments},
              true);
    // Follows its own tick, unlike the controls above, which are simply enabled.
    ui->cbbSetRecipient->setEnabled(ui->chkRecipient->isChecked());
    // Kind 7 disables the comment controls themselves, so enabling the tick box alone would not
    // bring them back.
    chkCommentsClick();
    enableAll({ui->gbTaxBook, ui->cbbCurrency, ui->chkProforma, ui->chkPrintPurchaserName,
               ui->edtPurchaserSignature, panelWidget("cbbCountFrom"), panelWidget("lblCountFrom")},
              true);
    enableAll({ui->cbbRegistration, ui->lblRegistration}, false);
    pages->setCurrentWidget(ui->tsSummary);
    ui->cbTaxExemptionVisibility->setEnabled(true);
    cbTaxExemptionVisibilityClick();
    showAll({ui->ckbKsefPattern, ui->btnKsefPatternInfo}, false);

    // 2. What the kind's class allows.
    bool splitPayment = false;
    bool collectionDate = false;
    // A temporary document of the kind is made just to answer two questions and is deleted here.
    // When none can be made, both options stay disabled.
    if (IMainDocument *probe = createMainDocument(m_printSettings, t)) {
        splitPayment = probe->allowsSplitPayment();
        collectionDate = probe->allowsDateCollection();
        delete probe;
    }
    ui->chkSplitPayment->setEnabled(splitPayment);
    ui->chkPrintCollection->setEnabled(collectionDate);

    // 3. Visibility and enabling by kind.
    const bool advance = kind == 6 || kind == 34;
    const bool rr = isOneOf(kind, {5, 9, 32, 33});
    ui->cbbDocumentType->setVisible(!correction);
    // Of the kinds in the list only 0 and 10 keep this box, and they lose it in a correction of
    // kind 1.
    ui->cbbInvoiceType->setVisible(
        !(isOneOf(kind, {3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 16, 31, 32, 33, 34})
          || t.correctionKind == 1));
    showAll({ui->cbbInvoiceAdvanceType, ui->cbbSetAdvanceType}, advance && !correction);
    ui->chkRR->setVisible(rr && !correction);
    showAll({ui->cbbIssue, ui->chkPrices}, kind == 16);
    ui->cbbOrder->setVisible(kind == 13);
    showAll({ui->chkReverseCharge, ui->cbbLanguage}, kind == 8);
    showAll({ui->chkDuplicate, ui->chkProforma}, !(kind == 7 || kind == 31));
    ui->chkPurchaserNIP->setVisible(kind == 7);
    ui->chkPrintBill->setVisible(kind == 4);
    ui->cbbInvoiceInternationalType->setVisible(kind == 31);
    // Country 0, 1 or 2 shows exactly one of these three boxes, and only for kind 31.
    ui->cbbSetGBType->setVisible(kind == 31 && t.country == 0);
    ui->cbbSetGermanyType->setVisible(kind == 31 && t.country == 1);
    ui->cbbSetIrelandType->setVisible(kind == 31 && t.country == 2);
    ui->ckbQrCodePayment->setVisible(kind == 0);
    showAll({ui->chkRecipient, ui->cbbSetRecipient}, !isOneOf(kind, {7, 11, 13, 16, 31, 32, 33}));
    showAll({ui->lblSetPlaceOfIssue, ui->edtSetPlaceOfIssue}, !(kind == 31 && t.country != 1));
    showAll({ui->edtOrder, ui->lblOrder}, !isOneOf(kind, {7, 12, 31}));
    showAll({ui->lblSetVendor, ui->cbbSetVendor}, !correction);
    showAll({ui->edtSetOldNr, ui->lblSetOldNr, ui->lblCorrection}, correction);
    enableAll({ui->cbbRegistration, ui->lblRegistration}, kind == 13);
    showAll({ui->btnRefreshSetNumber, ui->btnEditSetVendor}, t.correctionKind != 1);
    ui->chkPaidLeft->setVisible(!(kind == 31 || correction || (kind == 6 && t.advanceKind != 0)));
    showAll({panelWidget("lblRemaining"), panelWidget("edtRemaining"),
             panelWidget("lblAmountPaidIn"), panelWidget("edtAmountPaidIn")},
            !(kind == 31 || correction));
    panel->setPreviousAdvancesVisible(t.advanceKind == 2);
    // Step 4 can enable these fields again on a final advance when the pattern is not ticked,
    // which is why step 8 sets them once more.
    enableAll({panelWidget("lblAmountPaidIn"), panelWidget("edtAmountPaidIn")}, t.advanceKind != 2);
    enableAll({ui->cbbSellerSignature, ui->lblSellerSignature, ui->chkPrintPurchaserName,
               ui->edtPurchaserSignature},
              !(kind == 12 || kind == 31));
    showPage(ui->tsJpk, !isOneOf(kind, {13, 16, 31}));
    // Only disabled, not unticked: getJpkFlags leaves disabled boxes out, so their ticks return
    // with the next kind.
    enableAll({ui->chkJpkTp, ui->chkJpkSw, ui->chkJpkFp}, kind != 11);
    enableAll({ui->chkPrintCurrencyPLN, ui->chkPrintExchangeRate, ui->chkTableExchangeRate},
              !isOneOf(kind, {12, 13, 16, 31}));
    enableAll({ui->cbbTaxEvent, ui->cbbTaxBookColumn, ui->lblTaxEvent, ui->lblTaxBookColumn},
              !(kind == 31 || correction));
    showPage(ui->tsOrder, kind == 13);
    showPage(ui->TabMainCorrection, correction);
    showPage(ui->tsExport, kind == 12);

    // 4. The KSeF pattern of advance invoices.
    ckbKsefPatternClick();

    // 5. Kind-specific steps.
    const auto showKsefButton = [this, ui] {
        // Step 4 has just hidden the button in e-invoice mode 1 for kinds that are not advances,
        // so those that qualify show it again here. Advances keep what step 4 decided.
        ui->btnKSeF->setVisible(isKsefDocumentKind() && m_settingsAccess.einvoiceModeIndex
                                && m_settingsAccess.einvoiceModeIndex() == 1);
    };
    // In a purchase the two parties change places: the vendor box holds the buyer and the
    // purchaser box the seller.
    const auto purchaseCaptions = [ui] {
        ui->lblSetVendor->setText(QStringLiteral("Nabywca"));
        ui->lblSetPurchaser->setText(QStringLiteral("Sprzedawca"));
        ui->lblOrder->setText(QStringLiteral("Numer dokumentu"));
    };
    const auto noProforma = [ui] {
        ui->chkProforma->setEnabled(false);
        ui->chkProforma->setChecked(false);
    };
    if (advance) {
        ui->chkProforma->setVisible(false);
        noProforma();
        showAll({ui->ckbKsefPattern, ui->btnKsefPatternInfo}, true);
        // A final advance invoice keeps the delivery date caption from step 1.
        if (t.advanceKind != 2)
            ui->lblDateOfDelivery->setText(QStringLiteral("Data otrzymania zapłaty"));
        pages->setCurrentWidget(ui->tsSummary);
        if (kind == 6) {
            const bool editable = t.itemsEditable();
            panel->grid()->setEnabled(editable);
            // The exemption fields need both editable items and the tick. Step 1 looked at the
            // tick alone, so they are set again here.
            const bool basis = editable && ui->cbTaxExemptionVisibility->isChecked();
            ui->cbbTaxExemption->setEnabled(basis);
            ui->edtTaxExemption->setEnabled(basis);
            ui->cbTaxExemptionVisibility->setEnabled(editable);
        }
    } else if (kind == 5 || kind == 9) {
        pages->setCurrentWidget(ui->tsSummary);
        chkRRClick();
    } else if (kind == 32 || kind == 33) {
        pages->setCurrentWidget(ui->tsSummary);
        // Brings t.type in line with the fund tick, between 32 and 33.
        chkRRClick();
        purchaseCaptions();
        ui->lblSellerSignature->setText(QStringLiteral("Imię i nazwisko nabywcy"));
        ui->chkPrintPurchaserName->setText(QStringLiteral("Nazwisko sprzedawcy"));
        if (!stored) {
            // Replaces the sales column "07" and the sales event that step 1 put in.
            ui->cbbTaxBookColumn->setCurrentText(QStringLiteral("14"));
            selectDefaultEvent(ui->cbbTaxEvent, getDefaultPurchaseEconomicEvent());
        }
    } else if (kind == 3) {
        pages->setCurrentWidget(ui->tsSummary);
        // The box itself is reset, not just the subtype, because step 7 reads the scheme back from
        // the box.
        ui->cbbInvoiceType->setCurrentIndex(0);
        t.subtype = 0;
    } else if (kind == 8) {
        ui->cbbInvoiceType->setCurrentIndex(0);
        t.subtype = 0;
        showKsefButton();
    } else if (kind == 11) {
        pages->setCurrentWidget(ui->tsSummary);
        purchaseCaptions();
        // Kind 11 has no preview, printing, PDF or mail; step 1 turns these on again for the next
        // kind.
        enableAll(
            {ui->sbtnPreview, ui->sbtnPrint, ui->sbtnPrintPDF, ui->sbtnPrintAndPdf, ui->sbtnMail},
            false);
        if (!stored) {
            ui->cbbTaxBookColumn->setCurrentText(QStringLiteral("14"));
            selectDefaultEvent(ui->cbbTaxEvent, getDefaultPurchaseEconomicEvent());
        }
        noProforma();
    } else if (kind == 16) {
        ui->lblOrder->setText(QStringLiteral("Nr zamówienia"));
        noProforma();
    } else if (kind == 12) {
        ui->gbTaxBook->setEnabled(false);
        pages->setCurrentWidget(ui->tsExport);
    } else if (kind == 13) {
        ui->lblOrder->setText(QStringLiteral("Nr zamówienia"));
        panel->setPreviousAdvancesTotal(0);
        ui->gbTaxBook->setEnabled(false);
        noProforma();
        enableAll({ui->cbbRegistration, ui->lblRegistration}, true);
        pages->setCurrentWidget(ui->tsOrder);
    } else if (kind == 7) {
        // Disabled whatever the comment tick says. The tick is left alone, so the next kind takes
        // it up again through chkCommentsClick.
        enableAll({ui->chkComments, ui->edtComments, ui->sbpSelectTextComments,
                   ui->sbpSelectImageComment, ui->imageComment, ui->gbImageControls},
                  false);
    } else if (kind == 31) {
        if (QWidget *countFrom = panelWidget("cbbCountFrom"))
            countFrom->setEnabled(false);
        // With document items present the basis goes through the panel; without them it is set
        // directly on the items.
        if (m_documentItems)
            panel->setCountFrom(0);
        else
            m_items->setCalculationBasis(0);
    } else {
        showKsefButton();
    }

    // 6. Corrections.
    if (correction) {
        // A correction of subtype 1 leaves the items as they are, so both the grid and the
        // exchange rate controls are locked.
        const bool itemsChange = t.correctionSubtype != 1;
        panel->grid()->setEnabled(itemsChange);
        ui->edtSetDocumentNr->setEnabled(true);
        enableAll({ui->chkRecipient, ui->cbbSetRecipient, ui->cbbCurrency, ui->cbbSetPurchaser,
                   ui->cbbSetPurchaserGroup},
                  false);
        noProforma();
        ui->gbTaxBook->setEnabled(false);
        // Comes after the steps by kind, so the correction page wins over the page a kind has
        // opened.
        pages->setCurrentWidget(ui->TabMainCorrection);
        enableExchangeRateControls(itemsChange);
    } else {
        enableExchangeRateControls(true);
    }

    // 7. The VAT scheme of the kind.
    t.subtype = DocumentTypes::subtypeFromName(advance ? ui->cbbInvoiceAdvanceType->currentText()
                                                       : ui->cbbInvoiceType->currentText());

    // 8. Paid-in of final advance invoices.
    enableAll({panelWidget("lblAmountPaidIn"), panelWidget("edtAmountPaidIn")}, t.advanceKind != 2);

    // 9. The kind's rows above the items are settled: the grid ends at the view's bottom again.
    fitItemsToView();
}
