// The issue tab's parties, numbering and dates: issuer, customer, recipient, wares, the
// document number and the issue, delivery and due dates.
#include "TIssueTab.h"

#include "IssuePipeline.h"
#include "ui_TIssueTab.h"

#include <ConnectionLoss.h>
#include <Converter.h>
#include <DataAccess.h>
#include <DocumentItems.h>
#include <FieldCaption.h>
#include <FormUtilities.h>
#include <MainDocument.h>
#include <FakturyPrintSettings.h>
#include <Group.h>
#include <IConfiguration.h>
#include <ILogging.h>
#include <IdentifierChecks.h>
#include <MessageBox.h>
#include <MessageCatalogue.h>
#include <Numeration.h>
#include <QuestionCatalogue.h>
#include <TFormFindPurchaser.h>
#include <TFormFindWare.h>
#include <TFormNumeration.h>
#include <TFormPurchaser.h>
#include <TFormVendor.h>
#include <TFormWare.h>
#include <TWarrantyForm.h>
#include <Vehicle.h>
#include <Vendor.h>
#include <Ware.h>
#include <Weakmethods.h>

#include <QKeyEvent>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <utility>

namespace {

// Selects the entry of a combo whose text equals the text exactly; false when none does.
bool selectExact(QComboBox *combo, const QString &text)
{
    const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return false;
    combo->setCurrentIndex(index);
    return true;
}

// The smart selectors filter from their stored entries and show them all again when left:
// the fill puts the entries into the list, so they become the stored entries too.
void fillPurchasers(TComboBoxSmartPurchaser *combo, const QString &group, bool withEmptyItem)
{
    Purchaser::fillSmartCombo(combo, group, withEmptyItem);
    const QString text = combo->currentText();
    const QSignalBlocker blocker(combo);
    combo->SetStoredItems(combo->itemTexts());
    combo->setEditText(text);
}

// The customer and the recipient selectors list the same customers of the group: read once.
void fillCustomersAndRecipients(TComboBoxSmartPurchaser *customers,
                                TComboBoxSmartPurchaser *recipients, const QString &group)
{
    fillPurchasers(customers, group, false);
    const QString text = recipients->currentText();
    Purchaser::fillSmartComboFrom(recipients, *customers, true);
    const QSignalBlocker blocker(recipients);
    recipients->SetStoredItems(recipients->itemTexts());
    recipients->setEditText(text);
}

// A list read while the server was away holds at most its empty entry.
bool holdsNoEntry(const QStringList &entries)
{
    return std::all_of(entries.begin(), entries.end(),
                       [](const QString &entry) { return entry.trimmed().isEmpty(); });
}

bool holdsNoEntry(const QComboBox *combo)
{
    for (int i = 0; i < combo->count(); ++i)
        if (!combo->itemText(i).trimmed().isEmpty())
            return false;
    return true;
}

void fillWares(TComboBoxSmart *combo, const QString &group)
{
    Ware::fillSmartCombo(combo, group, false);
    const QString text = combo->currentText();
    const QSignalBlocker blocker(combo);
    combo->SetStoredItems(combo->itemTexts());
    combo->setEditText(text);
}

} // namespace

// ---- issuer ------------------------------------------------------------------------------

void TIssueTab::changeWystawSprzedawca(bool applyDefaultKind)
{
    try {
        Vendor *vendor = currentVendor();
        const QString ident = m_ui->cbbSetVendor->currentText();
        if (!vendor || ident.isEmpty() || !vendor->load(ident, false))
            return;
        Vendor::setCurrentIdent(ident);
        m_ui->cbbSetVendor->setToolTip(vendor->getNameAndAddress());
        vendor->fillSignatureCombo(m_ui->cbbSellerSignature);
        if (isStoredDocument())
            return;
        m_ui->edtSetPlaceOfIssue->setText(vendor->getAddress().getPlace(true));
        if (m_autoNumber && currentNumeration().load(vendor->getNumerationId()))
            refreshDocumentNumber(false);
        const QString kind = vendor->getDefaultDocument();
        if (applyDefaultKind && !kind.isEmpty()
            && m_ui->cbbDocumentType->findText(kind, Qt::MatchExactly) >= 0)
            selectDocumentType(kind);
    } catch (const std::exception &e) {
        logError(QStringLiteral("TFormMain::changeWystawSprzedawca"), QString::fromUtf8(e.what()));
    }
}

void TIssueTab::cbbSetVendorExit()
{
    changeWystawSprzedawca(true);
}

void TIssueTab::btnEditSetVendorClick()
{
    QString ident = m_ui->cbbSetVendor->currentText();
    // On a fresh database there is no issuer to edit yet: the button then creates the
    // first one, so a new user can issue from this tab without another window.
    const bool opened
        = ident.trimmed().isEmpty()
              ? showNewVendorDialog(this, m_configuration, m_postCodes, m_iniFile, ident)
              : showEditVendorDialog(this, m_configuration, m_postCodes, m_iniFile, ident);
    if (!opened)
        return;
    Vendor::fillIdentCombo(m_ui->cbbSetVendor, false);
    m_ui->cbbSetVendor->setShownText(ident);
    changeWystawSprzedawca(true);
}

void TIssueTab::selectIssueVendor(const QString &ident)
{
    if (ident.isEmpty())
        return;
    m_ui->cbbSetVendor->setShownText(ident);
    changeWystawSprzedawca(true);
}

// ---- numbering -----------------------------------------------------------------------------

// Every proposal reads the period's stored numbers, so a forced refresh reads as any other.
void TIssueTab::refreshDocumentNumber(bool /*force*/)
{
    Numeration &numeration = currentNumeration();
    // The scheme is read again first: another window or workstation may have counted a
    // document since it was loaded, and the number shown must follow the stored counter.
    if (!numeration.getId().isEmpty() && DataAccessI::isConnected()) {
        try {
            DataAccessI::reopenTable(18);
            numeration.load(numeration.getId());
        } catch (const std::exception &e) {
            // A lost server has been told by the read itself: the number is proposed from the
            // scheme as last read, and read again at the next proposal.
            logError(QStringLiteral("TIssueTab::refreshDocumentNumber"),
                     QString::fromUtf8(e.what()));
        }
    }
    m_proposedNumber = numeration.numberForDate(types(), m_ui->dtSetDateOfIssue->date(),
                                                m_ui->cbbSetPurchaser->currentText(),
                                                m_ui->cbbSetVendor->currentText());
    m_ui->edtSetDocumentNr->setText(m_proposedNumber);
}

bool TIssueTab::isProposedNumber() const
{
    return !m_proposedNumber.isEmpty() && m_ui->edtSetDocumentNr->text() == m_proposedNumber;
}

void TIssueTab::showSavedNumber(const QString &number)
{
    m_proposedNumber = number;
    m_ui->edtSetDocumentNr->setText(number);
}

void TIssueTab::renewSaveKey()
{
    m_saveKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
}

void TIssueTab::edtSetDocumentNrExit()
{
    m_autoNumber = m_ui->edtSetDocumentNr->text() == m_proposedNumber;
}

void TIssueTab::btnRefreshSetNumberClick()
{
    if (!isStoredDocument() && isIssueTabShown())
        refreshDocumentNumber(true);
}

void TIssueTab::btnEditSetNumerationClick()
{
    const QString ident = m_ui->cbbSetVendor->currentText();
    Vendor vendor;
    if (ident.isEmpty() || !vendor.load(ident, false)) {
        showNumberedMessage(112);
        return;
    }
    QString schemeId = vendor.getNumerationId();
    const bool currentPeriod = currentNumeration().isCurrentPeriod(m_ui->dtSetDateOfIssue->date());
    if (!showNumerationDialog(this, vendor.getIdent(), vendor.getDisplayName(), currentPeriod,
                              schemeId))
        return;
    if (schemeId != vendor.getNumerationId())
        Vendor::setNumerationId(ident, schemeId);
    m_autoNumber = true;
    changeWystawSprzedawca(true);
}

// ---- customer ------------------------------------------------------------------------------

void TIssueTab::changeWystawNabywca(bool force)
{
    TComboBoxSmartPurchaser *combo = m_ui->cbbSetPurchaser;
    const QString text = combo->currentText();
    const auto refuse = [this, combo, text] {
        // Message 169 alone named neither the field nor the text refused.
        showListItemRefusal(combo, text);
        if (combo->count() > 0)
            combo->setCurrentIndex(0);
        focusIfPossible(combo);
    };

    // Step 1: what does the text name?
    if (!text.isEmpty() && text != m_purchaser->getIdent()) {
        force = true;
        const QStringList entries
            = combo->StoredItems().isEmpty() ? combo->itemTexts() : combo->StoredItems();
        bool resolved = entries.contains(text);
        if (!resolved) {
            for (const QString &entry : entries) {
                if (entry.compare(text, Qt::CaseInsensitive) == 0) {
                    combo->setShownText(entry);
                    resolved = true;
                    break;
                }
            }
        }
        if (!resolved && typeCode() == 11) {
            refuse();
            return;
        }
        if (!resolved) {
            const QString byNip = Purchaser::findIdentByNip(text.trimmed());
            if (!byNip.isEmpty()) {
                selectIssuePurchaser(byNip);
                resolved = true;
            }
        }
        if (!resolved && isValidNip(text)) {
            const int answer = askCustomQuestion(12, 0, true);
            if (answer == mrYes || answer == mrNo) {
                QString ident = text.trimmed();
                if (m_dialogs.newPurchaser && m_dialogs.newPurchaser(ident, answer == mrYes)) {
                    fillPurchasers(combo, m_ui->cbbSetPurchaserGroup->currentText(), false);
                    combo->setShownText(ident);
                    Q_EMIT purchasersChanged(ident);
                    resolved = true;
                }
            }
        }
        if (!resolved) {
            refuse();
            return;
        }
    }

    // Step 2: apply the customer's data.
    if (force && m_purchaser->load(combo->currentText(), false)) {
        const Purchaser &p = *m_purchaser;
        setPurchaserSignature(
            QString(p.getFirstName() + QStringLiteral(" ") + p.getSurname()).trimmed(), false);
        m_ui->edtComments->setPlainText(
            p.showsComments() ? p.getRemarks() : textTableField(QStringLiteral("uwagi")));
        combo->setToolTip(p.getNameAndAddress());
        if (m_chosenAdvanceNumber.isEmpty()) {
            // The customer's own kind first: a kind chosen with a new document brings its
            // payment form and term, and the customer's own are put over them.
            const QString kind = p.getDocumentKind();
            if (!kind.isEmpty() && !isStoredDocument()
                && m_ui->cbbDocumentType->findText(kind, Qt::MatchExactly) >= 0)
                selectDocumentType(kind);
            if (!p.getPaymentForm().isEmpty()) {
                selectExact(m_ui->cbbSetPaymentForm, p.getPaymentForm());
                m_ui->cbbSetPaymentForm->setCurrentText(p.getPaymentForm());
                cbbSetPaymentFormExit();
            }
            if (!p.getPaymentTerm().isEmpty()) {
                if (m_ui->cbbSetPaymentDate->findText(p.getPaymentTerm(), Qt::MatchExactly) < 0)
                    m_ui->cbbSetPaymentDate->addItem(p.getPaymentTerm());
                selectExact(m_ui->cbbSetPaymentDate, p.getPaymentTerm());
                cbbSetPaymentDateExit();
            }
            if (!p.getCurrency().isEmpty()) {
                selectExact(m_ui->cbbCurrency, p.getCurrency().toUpper());
                cbbCurrencyExit();
            }
        }
        if (m_ui->chkRecipient->isVisibleTo(this) && m_ui->chkRecipient->isEnabled()) {
            m_ui->cbbSetRecipient->setShownText(p.getReceiver());
            m_ui->chkRecipient->setChecked(!p.getReceiver().isEmpty());
        }
        m_splitPaymentOnEnter = p.isSplitPayment();
        m_ui->chkSplitPayment->setChecked(p.isSplitPayment());
        if (p.isSplitPayment())
            m_splitPaymentChangedByUser = true;
        m_items->setDiscountForAll(p.getDiscount());
        // The customer's vehicles, then the customer's own registration as the choice (kept
        // in the list even when no stored vehicle has it).
        refillRegistrations();
        if (!p.getRegistrationNumber().isEmpty()
            && m_ui->cbbRegistration->findText(p.getRegistrationNumber(),
                                               Qt::MatchExactly | Qt::MatchCaseSensitive)
                   < 0)
            m_ui->cbbRegistration->addItem(p.getRegistrationNumber());
        m_ui->cbbRegistration->setCurrentIndex(m_ui->cbbRegistration->findText(
            p.getRegistrationNumber(), Qt::MatchExactly | Qt::MatchCaseSensitive));
        confirmItemRow();
    } else {
        // The same customer chosen again (after a new document emptied the field) is not
        // applied anew, but its cars are read again: one added meanwhile on the vehicles tab
        // is offered at once.
        refillRegistrations();
    }

    // Step 3: the number of a goods-issue note depends on the customer.
    if (typeCode() == 16 && m_autoNumber && !isStoredDocument() && isIssueTabShown())
        refreshDocumentNumber(false);
}

void TIssueTab::refillRegistrations()
{
    // Only the workshop product keeps vehicles.
    if (m_configuration && m_configuration->getProductCode() == 1 && databaseReady())
        Vehicle::fillRegistrationCombo(m_ui->cbbRegistration, m_ui->cbbSetPurchaser->currentText());
}

void TIssueTab::cbbSetPurchaserExit()
{
    changeWystawNabywca(false);
}

bool TIssueTab::selectIssuePurchaser(const QString &ident)
{
    m_ui->cbbSetPurchaser->setShownText(ident);
    cbbSetPurchaserExit();
    return true;
}

void TIssueTab::cbbSetPurchaserGroupExit()
{
    const QString group = m_ui->cbbSetPurchaserGroup->currentText();
    auto record = createEmptyGroup(1);
    if (record && group != kAllPurchasersLabel && record->load(group, false))
        m_ui->cbbSetPurchaserGroup->setToolTip(record->getDescription());
    fillCustomersAndRecipients(m_ui->cbbSetPurchaser, m_ui->cbbSetRecipient, group);
    cbbSetPurchaserExit();
}

void TIssueTab::btnSearchSetPurchaserClick()
{
    if (isCorrection())
        return;
    showFindPurchaserDialog(this, m_configuration, m_postCodes, m_iniFile,
                            [this](const QString &ident) { selectIssuePurchaser(ident); });
    const QString group = m_ui->cbbSetPurchaserGroup->currentText();
    fillCustomersAndRecipients(m_ui->cbbSetPurchaser, m_ui->cbbSetRecipient, group);
    Q_EMIT purchasersChanged(m_ui->cbbSetPurchaser->currentText());
}

void TIssueTab::btnAddPurchaserClick()
{
    if (isCorrection())
        return;
    QString ident;
    if (m_dialogs.newPurchaser && m_dialogs.newPurchaser(ident, false))
        reloadPurchasersAndSelect(ident);
}

void TIssueTab::btnGusClick()
{
    if (!m_ui->cbbSetPurchaser->currentText().isEmpty())
        return;
    QString ident;
    if (!m_dialogs.newPurchaser || !m_dialogs.newPurchaser(ident, true))
        return;
    fillPurchasers(m_ui->cbbSetPurchaser, m_ui->cbbSetPurchaserGroup->currentText(), false);
    m_ui->cbbSetPurchaser->setShownText(ident);
    Q_EMIT purchasersChanged(ident);
    selectIssuePurchaser(ident);
}

void TIssueTab::btnEditSetPurchaserClick()
{
    const DocumentTypes &t = types();
    if (t.correctionKind == 0) {
        QString ident = m_ui->cbbSetPurchaser->currentText();
        if (showEditPurchaserDialog(this, m_configuration, m_postCodes, m_iniFile, ident))
            reloadPurchasersAndSelect(ident);
        return;
    }
    if (t.correctionSubtype != 1 || !m_correctionBase)
        return;
    const QString correctedIdent = m_correctionBase->getPurchaserIdent();
    QString ident;
    if (!showCorrectedPurchaserDialog(this, m_configuration, m_postCodes, m_iniFile,
                                      m_purchaser->getIdent(), correctedIdent, ident))
        return;
    const QString section = QStringLiteral("Main");
    const QString key = QStringLiteral("NewCorrectedPurchaser");
    if (m_iniFile) {
        const QString previous = m_iniFile->getString(section, key, QString());
        if (!previous.isEmpty()) {
            Purchaser::remove({previous}, false);
            m_iniFile->setString(section, key, QString());
        }
        if (ident == m_purchaser->getIdent() || (!ident.isEmpty() && ident != correctedIdent)) {
            m_iniFile->setString(section, key, ident);
            Purchaser buyer;
            if (!buyer.load(ident, false))
                showNumberedMessage(112);
        }
    }
}

void TIssueTab::reloadPurchasersAndSelect(const QString &ident)
{
    const QString group = m_ui->cbbSetPurchaserGroup->currentText();
    fillCustomersAndRecipients(m_ui->cbbSetPurchaser, m_ui->cbbSetRecipient, group);
    const int index = m_ui->cbbSetPurchaser->findText(ident, Qt::MatchFixedString);
    if (index >= 0)
        m_ui->cbbSetPurchaser->setCurrentIndex(index);
    else
        m_ui->cbbSetPurchaser->setShownText(ident);
    changeWystawNabywca(true);
    Q_EMIT purchasersChanged(ident);
}

void TIssueTab::chkRecipientClick()
{
    m_ui->cbbSetRecipient->setEnabled(m_ui->chkRecipient->isChecked());
}

// ---- wares ----------------------------------------------------------------------------------

void TIssueTab::cbbSetWareGroupExit()
{
    const QString group = m_ui->cbbSetWareGroup->currentText();
    auto record = createEmptyGroup(0);
    if (record && group != kAllWaresLabel && record->load(group, false))
        m_ui->cbbSetWareGroup->setToolTip(record->getDescription());
    fillWares(m_ui->cbbSetWare, group);
    cbbSetWareExit();
}

void TIssueTab::cbbSetWareExit()
{
    const QString ident = m_ui->cbbSetWare->currentText();
    if (ident.isEmpty())
        return;
    Ware ware;
    if (ware.loadByIdent(ident, false))
        m_ui->cbbSetWare->setToolTip(ware.getName() + QStringLiteral(", ")
                                     + formatNumber(ware.getGrossPrice(), 2));
}

bool TIssueTab::eventFilter(QObject *watched, QEvent *event)
{
    // The view the tab scrolls in: its width decides the arrangement of the boxes.
    if (event->type() == QEvent::Resize && watched == parentWidget()) {
        fitToWidth(parentWidget()->width());
        fitItemsToView();
    }
    if (watched == m_ui->cbbSetWare && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Insert) {
        btnAddWareClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool TIssueTab::wareActionAllowed()
{
    return !isCorrection() || types().correctionSubtype == 2;
}

void TIssueTab::btnAddWareClick()
{
    if (!wareActionAllowed())
        return;
    if (!types().itemsEditable()) {
        showNumberedMessage(55);
        return;
    }
    const QString ident = m_ui->cbbSetWare->currentText();
    if (ident.trimmed().isEmpty()) {
        showNumberedMessage(45);
        focusControl(m_ui->cbbSetWare);
        return;
    }
    // A text that names no good would add an empty line.
    if (!Ware().loadByIdent(ident, false)) {
        // A good that could not be read because the server is gone is not "not found": the
        // loss has been told.
        if (ConnectionLoss::isLost())
            return;
        showMessageBox(mtInformation,
                       QStringLiteral("Nie znaleziono towaru \"%1\". Wybierz towar z listy "
                                      "albo wyszukaj go przyciskiem \"Szukaj\".")
                           .arg(ident.trimmed()));
        focusControl(m_ui->cbbSetWare);
        return;
    }
    m_items->addWare(ident);
    confirmItemRow();
}

WareDialogServices TIssueTab::wareServices() const
{
    WareDialogServices services;
    if (m_configuration)
        services.settingsFolder = m_configuration->getSettingsFolder();
    services.showWarrantyCard = [this](QWidget *owner, const QString &wareName) {
        showWarrantyForm(owner, m_configuration, m_printSettings, m_iniFile, m_logging,
                         m_mailService, wareName);
    };
    return services;
}

void TIssueTab::btnSearchSetWareClick()
{
    if (!wareActionAllowed())
        return;
    WareItemsTarget target;
    target.calculationBasis = m_items->getCalculationBasis();
    target.itemsEditable = [this] {
        return types().itemsEditable();
    };
    target.addWare = [this](const QString &ident) {
        m_items->addWare(ident);
    };
    showFindWareDialog(this, wareServices(), target);
    fillWares(m_ui->cbbSetWare, m_ui->cbbSetWareGroup->currentText());
    Q_EMIT waresChanged(m_ui->cbbSetWare->currentText());
    confirmItemRow();
}

void TIssueTab::btnEditSetWareClick()
{
    if (!wareActionAllowed())
        return;
    try {
        QString ident = m_ui->cbbSetWare->currentText();
        if (showEditWareDialog(this, wareServices(), m_items->getCalculationBasis(), ident))
            reloadWaresAndSelect(ident);
    } catch (const std::exception &e) {
        logError(QStringLiteral("TFormMain::btnEditSetWareClick"), QString::fromUtf8(e.what()));
    }
}

void TIssueTab::reloadWaresAndSelect(const QString &ident)
{
    fillWares(m_ui->cbbSetWare, m_ui->cbbSetWareGroup->currentText());
    m_ui->cbbSetWare->setShownText(ident);
    cbbSetWareExit();
    Q_EMIT waresChanged(ident);
}

void TIssueTab::resetIssueParties()
{
    m_ui->cbbSetPurchaser->setCurrentText(QString());
    m_ui->cbbSetWare->setCurrentText(QString());
    Vendor::fillIdentCombo(m_ui->cbbSetVendor, false);
    changeWystawSprzedawca(true);
    fillGroupCombo(1, m_ui->cbbSetPurchaserGroup, true);
    m_ui->cbbSetPurchaserGroup->setCurrentIndex(0);
    fillGroupCombo(0, m_ui->cbbSetWareGroup, true);
    m_ui->cbbSetWareGroup->setCurrentIndex(0);
    if (m_ui->cbbSetPurchaser->StoredItems().isEmpty()
        || m_ui->cbbSetWare->StoredItems().isEmpty()) {
        // Nothing read yet (the first document after connecting, or an empty list): the
        // lists are read now.
        m_partyListsPending = false;
        cbbSetPurchaserGroupExit();
        cbbSetWareGroupExit();
    } else {
        // The emptied fields (or the default customer and ware) are applied now; the lists
        // follow when the action is over.
        Purchaser::chooseDefaultIn(m_ui->cbbSetPurchaser);
        Ware::chooseDefaultIn(m_ui->cbbSetWare);
        cbbSetPurchaserExit();
        cbbSetWareExit();
        if (!std::exchange(m_partyListsPending, true) && m_partyListHolds == 0)
            QTimer::singleShot(0, this, &TIssueTab::refreshPendingPartyLists);
    }
    reloadCommentImages();
}

void TIssueTab::refreshPendingPartyLists()
{
    if (m_partyListHolds > 0 || !std::exchange(m_partyListsPending, false))
        return;
    if (!databaseReady())
        return;
    // The texts shown stay: a customer or ware chosen since the reset is kept. Should the
    // reading choose another (the default customer stored only now), it is applied.
    const QString customer = m_ui->cbbSetPurchaser->currentText();
    const QString ware = m_ui->cbbSetWare->currentText();
    // A default customer the reading chooses belongs to the new document, not to the user.
    const bool untouched = !hasUnsavedChanges();
    fillCustomersAndRecipients(m_ui->cbbSetPurchaser, m_ui->cbbSetRecipient,
                               m_ui->cbbSetPurchaserGroup->currentText());
    fillWares(m_ui->cbbSetWare, m_ui->cbbSetWareGroup->currentText());
    if (m_ui->cbbSetPurchaser->currentText() != customer)
        cbbSetPurchaserExit();
    if (m_ui->cbbSetWare->currentText() != ware)
        cbbSetWareExit();
    if (untouched)
        markContentStored();
}

void TIssueTab::readListsAgainAfterLoss()
{
    if (!databaseReady())
        return;
    // Only what the loss left empty is read again: what the typed document has chosen stays,
    // even if another workstation hid it meanwhile.
    if (holdsNoEntry(m_ui->cbbSetVendor)) {
        Vendor::fillIdentCombo(m_ui->cbbSetVendor, false);
        if (m_ui->cbbSetVendor->count() > 0) {
            m_ui->cbbSetVendor->setCurrentIndex(0);
            changeWystawSprzedawca(false);
        }
    }
    for (TComboBoxTav *groups : {m_ui->cbbSetPurchaserGroup, m_ui->cbbSetWareGroup}) {
        if (!holdsNoEntry(groups))
            continue;
        fillGroupCombo(groups == m_ui->cbbSetPurchaserGroup ? 1 : 0, groups, true);
        groups->setCurrentIndex(0);
    }
    // The customers and the goods likewise: a list that holds entries keeps them, and the
    // text shown stays whatever the list.
    if (holdsNoEntry(m_ui->cbbSetPurchaser->StoredItems()))
        fillCustomersAndRecipients(m_ui->cbbSetPurchaser, m_ui->cbbSetRecipient,
                                   m_ui->cbbSetPurchaserGroup->currentText());
    if (holdsNoEntry(m_ui->cbbSetWare->StoredItems()))
        fillWares(m_ui->cbbSetWare, m_ui->cbbSetWareGroup->currentText());
}

TIssueTab::PartyListRefreshHold::PartyListRefreshHold(TIssueTab *tab)
    : m_tab(tab)
{
    if (m_tab)
        ++m_tab->m_partyListHolds;
}

TIssueTab::PartyListRefreshHold::~PartyListRefreshHold()
{
    if (m_tab && --m_tab->m_partyListHolds == 0 && m_tab->m_partyListsPending)
        QTimer::singleShot(0, m_tab, &TIssueTab::refreshPendingPartyLists);
}

void TIssueTab::refillPartyCombos()
{
    const QString vendor = m_ui->cbbSetVendor->currentText();
    Vendor::fillIdentCombo(m_ui->cbbSetVendor, false);
    if (!selectExact(m_ui->cbbSetVendor, vendor) && m_ui->cbbSetVendor->count() > 0)
        m_ui->cbbSetVendor->setCurrentIndex(0);
    const QString group = m_ui->cbbSetPurchaserGroup->currentText();
    fillCustomersAndRecipients(m_ui->cbbSetPurchaser, m_ui->cbbSetRecipient, group);
    fillWares(m_ui->cbbSetWare, m_ui->cbbSetWareGroup->currentText());
}

void TIssueTab::refillGroupCombo(int kind)
{
    TComboBoxTav *combo = kind == 1 ? m_ui->cbbSetPurchaserGroup : m_ui->cbbSetWareGroup;
    const QString kept = combo->currentText();
    fillGroupCombo(kind, combo, true);
    const int index = combo->findText(kept, Qt::MatchFixedString);
    combo->setCurrentIndex(index >= 0 ? index : 0);
    if (kind == 1)
        cbbSetPurchaserGroupExit();
    else
        cbbSetWareGroupExit();
}

void TIssueTab::addWareItem(const QString &ident)
{
    m_ui->cbbSetWare->setShownText(ident);
    btnAddWareClick();
}

int TIssueTab::calculationBasis()
{
    return m_items->getCalculationBasis();
}

// ---- dates -------------------------------------------------------------------------------

void TIssueTab::DateTimePicker1Change()
{
    const QDate date = m_ui->dtSetDateOfIssue->date();
    m_ui->dtSetDateOfDeliveryOrService->setDate(date);
    if (m_autoNumber && !isStoredDocument() && isIssueTabShown())
        refreshDocumentNumber(false);
    const int before = typeCode();
    if ((before == 5 || before == 9) && m_pipeline && m_pipeline->applyRrKindRule())
        adaptToDocumentType();
    cbbSetPaymentDateExit();
    refreshRateForIssueDate();
}

void TIssueTab::setIssueDates(const QDate &date)
{
    m_programDay = date;
    m_ui->dtSetDateOfIssue->setDate(date);
    m_ui->dtSetPaymentDate->setDate(date);
    m_ui->dtSetDateOfDeliveryOrService->setDate(date);
    cbbSetPaymentDateExit();
}

void TIssueTab::followCalendar()
{
    const QDate today = currentDate();
    const QDate day = m_programDay;
    if (!day.isValid() || day == today || isStoredDocument())
        return;
    m_programDay = today;
    if (m_issueDateLocked || m_ui->dtSetDateOfIssue->date() != day) {
        // The issue date is the user's: only a due date of "today" moves.
        cbbSetPaymentDateExit();
        return;
    }
    const QDate delivery = m_ui->dtSetDateOfDeliveryOrService->date();
    const QDate due = m_ui->dtSetPaymentDate->date();
    // The delivery date, the number shown, the due date of its term and the rate of a foreign
    // currency follow the issue date as when the user changes it.
    m_ui->dtSetDateOfIssue->setDate(today);
    if (delivery != day)
        m_ui->dtSetDateOfDeliveryOrService->setDate(delivery);
    // A term that leaves the date to choose, its date still the program's.
    if (m_ui->dtSetPaymentDate->isEnabled() && due == day)
        m_ui->dtSetPaymentDate->setDate(today);
    if (m_autoNumber && !isIssueTabShown())
        refreshDocumentNumber(false);
}

void TIssueTab::setIssueDateLock(bool on)
{
    m_issueDateLocked = on;
    m_ui->btnLockDateOfIssue->setVisible(on);
    m_ui->btnUnlockDateOfIssue->setVisible(!on);
}

void TIssueTab::setDeliveryMonthMode(bool on)
{
    if (m_printSettings)
        m_printSettings->setDeliveryMonthOnly(on);
    m_ui->dtSetDateOfDeliveryOrService->setDisplayFormat(on ? QStringLiteral("MMMM yyyy")
                                                            : QStringLiteral("dd MMMM yyyy"));
    QPalette palette = m_ui->panelDeliveryMonth->palette();
    palette.setColor(QPalette::Window, on ? QColor(0xA6, 0xCA, 0xF0) : QColor(Qt::white));
    m_ui->panelDeliveryMonth->setPalette(palette);
    // The button fills its panel and stays pressed while the mode is on: one control that
    // reads "Miesiąc" whole, not a small button in an empty box.
    const QSignalBlocker blocker(m_ui->btnDeliveryMonth);
    m_ui->btnDeliveryMonth->setChecked(on);
}

void TIssueTab::btnDeliveryMonthClick()
{
    setDeliveryMonthMode(!(m_printSettings && m_printSettings->isDeliveryMonthOnly()));
}

// ---- setters for the loaders --------------------------------------------------------------

void TIssueTab::setSellerSignature(const QString &text)
{
    m_ui->cbbSellerSignature->setCurrentText(text);
}

void TIssueTab::setPurchaserSignature(const QString &text, bool tickPrint)
{
    m_ui->edtPurchaserSignature->setText(text);
    if (tickPrint)
        m_ui->chkPrintPurchaserName->setChecked(!text.isEmpty());
}

void TIssueTab::setRecipient(const QString &ident)
{
    m_ui->cbbSetRecipient->setShownText(ident);
    m_ui->chkRecipient->setChecked(!ident.isEmpty());
}

void TIssueTab::selectDocumentType(const QString &kindText)
{
    const int index = m_ui->cbbDocumentType->findText(kindText, Qt::MatchExactly);
    m_ui->cbbDocumentType->setCurrentIndex(index < 0 ? 0 : index);
    cbbDocumentTypeExit();
}
