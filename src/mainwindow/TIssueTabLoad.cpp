// Loading a stored document into the issue tab: the tab's options remembered, the common
// parts of the document, then the columns of its own table, each control's handler run as
// the user's own change would run it.

#include "TIssueTab.h"

#include "ui_TIssueTab.h"

#include <Converter.h>
#include <CurrencyF.h>
#include <DocumentItems.h>
#include <DocumentTypes.h>
#include <FakturyPrintSettings.h>
#include <DocumentFactory.h>
#include <ImageHandler.h>
#include <InvoiceAdvance.h>
#include <Item.h>
#include <LegacyAdvanceInvoice.h>
#include <MainDocument.h>
#include <ReleaseDeleter.h>
#include <Vendor.h>
#include <Weakmethods.h>

#include <memory>

#include <QCheckBox>
#include <QComboBox>

namespace {

// Matches the whole text, case included. A text the list does not hold leaves the current entry as
// it was, so callers that must show the value either add it first, as loadDatesAndPayment does, or
// keep the code elsewhere, as selectKindEntry does.
void selectEntry(QComboBox *combo, const QString &text)
{
    const int index = combo->findText(text, Qt::MatchExactly);
    if (index >= 0)
        combo->setCurrentIndex(index);
}

} // namespace

// Copies the options into m_savedState and changes no control, so it has to run before a load
// starts overwriting them.
void TIssueTab::rememberIssueOptions()
{
    SavedIssueTabState &s = m_savedState;
    // Without print settings the mode counts as off.
    s.deliveryMonthMode = m_printSettings && m_printSettings->isDeliveryMonthOnly();
    s.extraText = m_ui->edtExtraText->toPlainText();
    s.extraTextTicked = m_ui->chkExtraText->isChecked();
    s.commentsTicked = m_ui->chkComments->isChecked();
    s.commentText = m_ui->edtComments->toPlainText();
    s.commentsEnabled = m_ui->edtComments->isEnabled();
    // isVisibleTo asks whether the box would show if the tab itself were shown. isVisible would
    // give false for every box while the tab is hidden, and that would be remembered as the user's
    // choice.
    s.commentsVisible = m_ui->edtComments->isVisibleTo(this);
    s.imageCommentVisible = m_ui->imageComment->isVisibleTo(this);
    s.imageCommentEnabled = m_ui->imageComment->isEnabled();
    s.commentImageName = m_ui->cbpCommentImages->currentText();
    s.currencyIndex = m_ui->cbbCurrency->currentIndex();
    s.taxExemptionIndex = m_ui->cbbTaxExemption->currentIndex();
    s.taxExemptionText = m_ui->edtTaxExemption->text();
    s.taxExemptionVisibility = m_ui->cbTaxExemptionVisibility->isChecked();
}

// setChecked does not emit clicked, so the click handler is called by hand. A null handler changes
// the tick alone, for callers that set the dependent controls themselves.
void TIssueTab::setTicked(QCheckBox *box, bool ticked, void (TIssueTab::*handler)())
{
    // A box already in the wanted state runs no handler: a caller that needs the handler's effect
    // in any case must call it directly, as loadTaxExemption does.
    if (box->isChecked() == ticked)
        return;
    box->setChecked(ticked);
    if (handler)
        (this->*handler)();
}

// Sets three things that have to agree: the list's entry, the code in types() and the last chosen
// kind. The code is written after the selection, so it stands over whatever a reaction to the
// list's change put there, and it is written even when the list has no such entry.
void TIssueTab::selectKindEntry(int code)
{
    selectEntry(m_ui->cbbDocumentType, DocumentTypes::typeName(code));
    types().type = code;
    // The list shows the loaded document's kind: no kind the user chose anew.
    m_lastChosenKind = DocumentTypes::typeFromName(m_ui->cbbDocumentType->currentText());
}

// The ordinary and the advance subtypes have a list each but share the same names; the flag picks
// the list and leaves the other one alone.
void TIssueTab::selectSubtypeEntry(int subtype, bool advance)
{
    selectEntry(advance ? m_ui->cbbInvoiceAdvanceType : m_ui->cbbInvoiceType,
                DocumentTypes::subtypeName(subtype));
}

// Brings the tab to a known state before the stored values go in. The new-document step runs
// before the items are marked as stored, so the mark is the last word; the methods that turn the
// loaded document into a new one take it off again.
void TIssueTab::prepareForStoredDocument()
{
    setIssueDateLock(false);
    m_ui->cbbOrder->hide();
    setTicked(m_ui->chkProforma, false, &TIssueTab::chkProformaClick);
    btnNewClick();
    setTicked(m_ui->chkExtraText, true, nullptr);
    m_ui->gbTaxBook->setEnabled(true);
    m_items->setStored(true);
}

// Fills the parts common to the document kinds and always returns true. When the document has
// items it leaves m_itemChangeEnabled off, so the caller must finish with finishStoredDocumentLoad
// or switch it on itself, as loadOrderAsInvoice does.
bool TIssueTab::loadArchivedDocumentHeader(IMainDocument &document, const DocumentRow &row)
{
    // Null for a document that is not an AMainDocument: its stored party copies are then skipped
    // and its number is read from NR_FAKTURY instead of the key column.
    auto *stored = dynamic_cast<AMainDocument *>(&document);
    selectIssueVendor(document.getVendorId());
    selectIssuePurchaser(document.getPurchaserId());
    setRecipient(document.getRecipientId());
    if (stored) {
        const AMainDocument::StoredParties &p = stored->storedParties();
        m_loadedStoredParties = {p.vendorId,      p.vendorCopy,  p.purchaserId,
                                 p.purchaserCopy, p.recipientId, p.recipientCopy};
    }
    // Belongs to the row just read. It is cleared together with the loaded number and the stored
    // parties whenever the content becomes a new document, since it would then describe a row the
    // tab no longer stands for.
    m_loadedDocumentVersion = AMainDocument::rowVersion(row);
    const Signature &signature = document.getSignature();
    setSellerSignature(signature.getIssuedBy());
    setPurchaserSignature(signature.getReceivedBy(), !signature.getReceivedBy().isEmpty());
    m_ui->edtSetDocumentNr->setText(
        row.text(stored ? stored->getKeyColumn() : QStringLiteral("NR_FAKTURY")));
    // The number shown is the stored one. Methods that make a new document of this content set the
    // flag back to true, and those that want the number at once call refreshDocumentNumber after
    // it.
    m_autoNumber = false;
    const DocumentHeader &header = document.getHeader();
    m_ui->edtSetPlaceOfIssue->setText(header.getPlaceOfIssue());
    // One bit for each box: flags of 5 (1 + 4) tick chkJpkTp and chkJpkFp and untick the other
    // two. The boxes for 4 and 8 go through setTicked because they have handlers to run; the first
    // two have only their tick.
    const int flags = header.getJpkFlag();
    m_ui->chkJpkTp->setChecked(flags & 1);
    m_ui->chkJpkSw->setChecked(flags & 2);
    setTicked(m_ui->chkJpkFp, (flags & 4) != 0, &TIssueTab::chkJpkFpClick);
    setTicked(m_ui->chkJpkWew, (flags & 8) != 0, &TIssueTab::chkJpkWewClick);
    // May be null, in which case the basis, the currency and the items on the tab stay as they
    // are. The basis is set here, before the items are copied further down, so that they arrive on
    // the basis they were counted on.
    ADocumentItems *loadedItems = document.getItems();
    if (loadedItems)
        m_ui->itemsPanel->setCountFrom(loadedItems->getCalculationBasis());
    if (document.allowsSplitPayment())
        m_ui->chkSplitPayment->setChecked(header.getSplitPayment());
    if (document.allowsDateCollection())
        m_ui->chkPrintCollection->setChecked(header.getDateCollection());
    if (document.storesEconomicEvent()) {
        m_ui->cbbTaxEvent->setCurrentText(header.getEconomicEvent());
        selectEntry(m_ui->cbbTaxBookColumn, header.getLedgerColumn());
    }
    if (loadedItems) {
        const CurrencyF &currency = loadedItems->getCurrency();
        // The three printing options are read in mode 2 only, while the currency and its rate are
        // read from mode 1 up. In mode 0 neither is touched.
        if (document.getCurrencyMode() == 2) {
            setTicked(m_ui->chkPrintCurrencyPLN, currency.getConvertToPln(),
                      &TIssueTab::chkPrintCurrencyPLNClick);
            setTicked(m_ui->chkPrintExchangeRate, currency.getPrintRate(),
                      &TIssueTab::chkPrintExchangeRateClick);
            setTicked(m_ui->chkTableExchangeRate, currency.getPrintTable(),
                      &TIssueTab::chkTableExchangeRateClick);
        }
        if (document.getCurrencyMode() >= 1)
            setCurrencyAndRate(currency.getCodeText(2), CurrencyF::rateText(currency.getRate()));
        // Stays off after this method returns, so that filling the remaining controls is not taken
        // for an edit of the current item.
        m_itemChangeEnabled = false;
        m_items->copyFrom(*loadedItems, 0);
    }
    return true;
}

void TIssueTab::loadDatesAndPayment(const DocumentRow &row)
{
    m_ui->dtSetDateOfIssue->setDate(row.date(QStringLiteral("DATA_WYST")));
    m_ui->dtSetPaymentDate->setDate(row.date(QStringLiteral("DATA_PL")));
    m_ui->dtSetDateOfDeliveryOrService->setDate(row.date(QStringLiteral("DATA_SP")));
    m_ui->cbbSetPaymentForm->setCurrentText(row.text(QStringLiteral("FORMA_PL")));
    const QString term = row.text(QStringLiteral("TERMIN_PL"));
    // A term typed by hand or dropped from the list since the save, say "45 dni", is added first.
    // Without that selectEntry would find nothing and the term of the document shown before would
    // stay beside this one's dates.
    if (m_ui->cbbSetPaymentDate->findText(term, Qt::MatchExactly) < 0)
        m_ui->cbbSetPaymentDate->addItem(term);
    selectEntry(m_ui->cbbSetPaymentDate, term);
    m_ui->edtOrder->setText(row.text(QStringLiteral("ZAMOWIENIE")));
    m_ui->edtExtraText->setPlainText(row.text(QStringLiteral("DODATKOWYTEKST")));
}

// An empty basis means no exemption: the box is unticked, and the type and the text are left
// unwritten. A type without a basis is therefore ignored.
void TIssueTab::loadTaxExemption(int type, const QString &basis)
{
    m_ui->cbTaxExemptionVisibility->setChecked(!basis.isEmpty());
    if (!basis.isEmpty()) {
        m_ui->cbbTaxExemption->setCurrentIndex(type);
        m_ui->edtTaxExemption->setText(basis);
    }
    // Called directly and not through setTicked, because the dependent controls have to follow the
    // new type and text even when the tick itself did not change.
    cbTaxExemptionVisibilityClick();
}

// Text comes before image. UWAGI of "Uwaga" with COMMENT_IMG 7 shows the text and ignores the
// image; an empty UWAGI with 7 shows image 7; an empty one with 0 unticks the comments and clears
// the text.
void TIssueTab::loadComments(const DocumentRow &row)
{
    const QString comment = row.text(QStringLiteral("UWAGI"));
    const int image = row.integer(QStringLiteral("COMMENT_IMG"));
    // "Wczytano logo" in the text column is a marker and not a comment: it falls through to the
    // image, or to no comment at all when the image id is 0.
    if (!comment.isEmpty() && comment != QStringLiteral("Wczytano logo")) {
        setTicked(m_ui->chkComments, true, nullptr);
        setCommentMode(true);
        m_ui->edtComments->setEnabled(true);
        m_ui->edtComments->setPlainText(comment);
    } else if (image != 0) {
        setTicked(m_ui->chkComments, true, nullptr);
        setCommentMode(false);
        m_loadedCommentImageId = image;
        showCommentImage(imageTextFromId(image, false), false);
    } else {
        setCommentMode(true);
        setTicked(m_ui->chkComments, false, nullptr);
        m_ui->edtComments->setEnabled(false);
        m_ui->edtComments->clear();
    }
}

// "dzisiaj" (today) is true only on the day of issue. A document issued on Monday and opened on
// Wednesday switches to "Wybierz datę" (choose a date), so the term does not contradict the stored
// due date; opened on Monday it keeps its term. Call it after the term has been loaded, since it
// reads the term from the box.
void TIssueTab::applyPaymentTermRule(const QDate &issueDate)
{
    if (m_ui->cbbSetPaymentDate->currentText().toLower() == QStringLiteral("dzisiaj")
        && currentDate() != issueDate)
        selectEntry(m_ui->cbbSetPaymentDate, QStringLiteral("Wybierz datę"));
}

// The page tells which table the row came from, and so which columns it has and what RODZAJ and
// ITYP mean. A page without a case changes nothing. It expects prepareForStoredDocument and the
// common header to have run, and leaves the final recount to finishStoredDocumentLoad.
void TIssueTab::loadStoredKindColumns(int page, const DocumentRow &row,
                                      const QString &listKsefNumber)
{
    const auto exemption = [&] {
        loadTaxExemption(row.integer(QStringLiteral("TYP_ZWOLNIENIA")),
                         row.text(QStringLiteral("PODSTAWA_ZWOLNIENIA")));
    };
    const auto paid = [&] {
        m_ui->itemsPanel->setAmountPaidIn(row.number(QStringLiteral("WPLACONO")));
    };
    const int kind = row.integer(QStringLiteral("RODZAJ"));
    const int subtype = row.integer(QStringLiteral("ITYP"));
    switch (page) {
    case 0:
        selectKindEntry(kind);
        // The code that ticks chkRR depends on the page: 9 here, 33 on pages 3 and 4.
        setTicked(m_ui->chkRR, kind == 9, &TIssueTab::chkRRClick);
        exemption();
        // ITYP 1 means different things by kind: it ticks chkPrintBill for kind 4 and
        // chkPurchaserNIP for kind 7. For other kinds neither box is touched here.
        if (kind == 4)
            setTicked(m_ui->chkPrintBill, subtype == 1, &TIssueTab::chkPrintBillClick);
        if (kind == 7)
            setTicked(m_ui->chkPurchaserNIP, subtype == 1, &TIssueTab::chkPurchaserNIPClick);
        setDocumentLanguage(row.integer(QStringLiteral("JEZYK")));
        setDeliveryMonthMode(row.integer(QStringLiteral("MIES_SP")) > 0);
        loadDatesAndPayment(row);
        selectSubtypeEntry(subtype, false);
        m_ui->chkReverseCharge->setChecked(subtype == 7);
        m_items->setUnpaid(row.integer(QStringLiteral("ZAPLACONA")) != 0);
        loadComments(row);
        paid();
        // Comes after loadDatesAndPayment, which has put the stored term into the box this rule
        // reads.
        applyPaymentTermRule(row.date(QStringLiteral("DATA_WYST")));
        // The number is handed in by the caller, not read from the row as page 7 does.
        m_ui->edtKsefNo->setText(listKsefNumber);
        break;
    case 1:
        m_ui->dtSetDateOfIssue->setDate(row.date(QStringLiteral("DATA_WYST")));
        m_ui->dtSetPaymentDate->setDate(row.date(QStringLiteral("DATA_PL")));
        m_ui->dtSetDateOfDeliveryOrService->setDate(row.date(QStringLiteral("DATA_SP")));
        m_ui->cbbSetPaymentDate->setCurrentText(row.text(QStringLiteral("TERMIN_PL")));
        m_ui->cbbSetPaymentForm->setCurrentText(row.text(QStringLiteral("FORMA_PL")));
        m_ui->edtOrder->setText(row.text(QStringLiteral("ZAMOWIENIE")));
        paid();
        m_ui->cbbRegistration->setCurrentText(row.text(QStringLiteral("SP_WYSYLKI")));
        m_ui->memoExtraInformationForSeller->setPlainText(
            row.text(QStringLiteral("INFOSPRZEDAWCA")));
        m_ui->cbbOrder->setCurrentText(row.text(QStringLiteral("TYTUL")));
        loadComments(row);
        m_ui->edtExtraText->setPlainText(row.text(QStringLiteral("DODATKOWYTEKST")));
        selectKindEntry(13);
        break;
    case 2:
        selectKindEntry(16);
        m_ui->cbbIssue->setCurrentText(row.text(QStringLiteral("NAGLOWEK")));
        loadDatesAndPayment(row);
        loadComments(row);
        selectSubtypeEntry(subtype, false);
        m_ui->chkPrices->setChecked(row.integer(QStringLiteral("PRICES")) > 0);
        // Here the order box takes NR_FAKTURY, where the other pages use ZAMOWIENIE. The
        // document's own number was already set from its key column with the common header.
        m_ui->edtOrder->setText(row.text(QStringLiteral("NR_FAKTURY")));
        paid();
        applyPaymentTermRule(row.date(QStringLiteral("DATA_WYST")));
        break;
    case 3:
        selectKindEntry(kind);
        setTicked(m_ui->chkProforma, true, &TIssueTab::chkProformaClick);
        // Ticking the box runs the proforma handler, which works on the kind; the stored kind is
        // selected again so that it stands over what the handler left.
        selectKindEntry(kind);
        setTicked(m_ui->chkRR, kind == 33, &TIssueTab::chkRRClick);
        loadDatesAndPayment(row);
        setDeliveryMonthMode(row.integer(QStringLiteral("MIES_SP")) > 0);
        m_ui->edtPackageWeight->setText(row.text(QStringLiteral("WAGA")));
        m_ui->edtConditionsOfDelivery->setText(row.text(QStringLiteral("WARUNKI")));
        m_items->setUnpaid(row.integer(QStringLiteral("ZAPLACONA")) != 0);
        exemption();
        selectSubtypeEntry(subtype, false);
        loadComments(row);
        paid();
        break;
    case 4:
        loadDatesAndPayment(row);
        setDeliveryMonthMode(row.integer(QStringLiteral("MIES_SP")) > 0);
        loadComments(row);
        selectKindEntry(kind);
        setTicked(m_ui->chkRR, kind == 33, &TIssueTab::chkRRClick);
        exemption();
        paid();
        break;
    case 6:
    case 7: {
        const bool legacy = page == 7;
        // The two advance tables name the preceding advance in different columns. An empty value
        // means that this advance starts its chain.
        const QString previous
            = row.text(legacy ? QStringLiteral("NR_POD") : QStringLiteral("NR_POPRZEDNI"));
        // KONCOWA decides first: 1 gives kind 2 even when a previous number is present. With
        // KONCOWA 0, a previous number gives 1 and an empty one gives 0.
        int advanceKind = 0;
        if (row.integer(QStringLiteral("KONCOWA")) >= 1)
            advanceKind = 2;
        else if (!previous.isEmpty())
            advanceKind = 1;
        // Written directly as well as selected, so the code is right even if the list lacks the
        // entry.
        types().advanceKind = advanceKind;
        selectEntry(m_ui->cbbSetAdvanceType, DocumentTypes::advanceKindName(advanceKind));
        if (legacy)
            m_advanceTypeSwitched = true;
        // 6 is the kind of the older advance table and 34 of the newer one, the same pair
        // loadAdvanceInvoiceIntoIssueTab uses.
        selectKindEntry(legacy ? 6 : 34);
        setDeliveryMonthMode(row.integer(QStringLiteral("MIES_SP")) > 0);
        m_items->setUnpaid(row.integer(QStringLiteral("ZAPLACONA")) != 0);
        loadDatesAndPayment(row);
        exemption();
        loadComments(row);
        selectSubtypeEntry(subtype, true);
        paid();
        m_chosenAdvanceNumber = previous;
        // Holds only for a load that is not going to be saved on issue: finishStoredDocumentLoad
        // enables the group again when saveOnIssue is set.
        m_ui->gbTaxBook->setEnabled(false);
        // Only the tick is set, without the handler that setKsefPatternTicked would run: the kind
        // has already been chosen above.
        m_ui->ckbKsefPattern->setChecked(legacy);
        if (legacy)
            m_ui->edtKsefNo->setText(row.text(QStringLiteral("NUMER_KSEF")));
        break;
    }
    case 8:
        m_ui->edtPackageWeight->setText(row.text(QStringLiteral("WAGA")));
        m_ui->edtConditionsOfDelivery->setText(row.text(QStringLiteral("WARUNKI")));
        m_ui->dtSetDateOfIssue->setDate(row.date(QStringLiteral("DATA_WYST")));
        m_ui->dtSetDateOfDeliveryOrService->setDate(row.date(QStringLiteral("DATA_SP")));
        m_ui->dtSetPaymentDate->setDate(row.date(QStringLiteral("DATA_PL")));
        m_ui->cbbSetPaymentDate->setCurrentText(row.text(QStringLiteral("TERMIN_PL")));
        m_ui->cbbSetPaymentForm->setCurrentText(row.text(QStringLiteral("FORMA_PL")));
        setDocumentLanguage(row.integer(QStringLiteral("JEZYK")));
        m_ui->edtExtraText->setPlainText(row.text(QStringLiteral("DODATKOWYTEKST")));
        selectKindEntry(12);
        loadComments(row);
        paid();
        m_ui->gbTaxBook->setEnabled(false);
        break;
    case 11:
        loadForeignDocument(row);
        break;
    default:
        break;
    }
}

// The country is chosen before its invoice type, because it decides which of the type lists the
// row's ITYPGB belongs to.
void TIssueTab::loadForeignDocument(const DocumentRow &row)
{
    selectKindEntry(31);
    m_ui->dtSetDateOfIssue->setDate(row.date(QStringLiteral("DATA_WYST")));
    m_ui->dtSetPaymentDate->setDate(row.date(QStringLiteral("DATA_PL")));
    m_ui->dtSetDateOfDeliveryOrService->setDate(row.date(QStringLiteral("DATA_SP")));
    m_ui->cbbSetPaymentDate->setCurrentText(row.text(QStringLiteral("TERMIN_PL")));
    m_ui->cbbSetPaymentForm->setCurrentText(row.text(QStringLiteral("FORMA_PL")));
    setDeliveryMonthMode(row.integer(QStringLiteral("MIES_SP")) > 0);
    m_ui->itemsPanel->setAmountPaidIn(row.number(QStringLiteral("WPLACONO")));
    m_items->setUnpaid(row.integer(QStringLiteral("ZAPLACONA")) != 0);
    const int country = row.integer(QStringLiteral("KRAJ"));
    selectEntry(m_ui->cbbInvoiceInternationalType, DocumentTypes::countryName(country));
    // Countries 0 and 2 share the ITYPGB column but read it through different name tables and
    // lists. For any other country the column is ignored and both lists keep their entries.
    if (country == 0)
        selectEntry(m_ui->cbbSetGBType,
                    DocumentTypes::gbTypeName(row.integer(QStringLiteral("ITYPGB"))));
    else if (country == 2)
        selectEntry(m_ui->cbbSetIrelandType,
                    DocumentTypes::ieTypeName(row.integer(QStringLiteral("ITYPGB"))));
    m_ui->edtExtraText->setPlainText(row.text(QStringLiteral("DODATKOWYTEKST")));
    loadComments(row);
    applyPaymentTermRule(row.date(QStringLiteral("DATA_WYST")));
}

// The last step of a load, after the header and the kind's own columns. Options and advance totals
// go in first, then item changes are switched on and the confirm step recounts, and only then is
// the content marked as stored, so that what the recount changed is part of the stored state.
void TIssueTab::finishStoredDocumentLoad(bool saveOnIssue, double previousAdvances,
                                         const QList<AdvanceChainRow> &earlierAdvances)
{
    reapplyDocumentOptions();
    if (saveOnIssue) {
        // Taken from the box the header load filled. A number kept here ties the tab to the stored
        // row, which is why each method that makes a new document clears it.
        m_loadedDocumentNumber = m_ui->edtSetDocumentNr->text();
        m_ui->gbTaxBook->setEnabled(true);
        m_ui->PageControl2->setCurrentIndex(0);
        cbbSetPaymentDateExit();
    }
    m_ui->itemsPanel->setPreviousAdvancesTotal(previousAdvances);
    // An empty list does not clear rows the panel already has; the total above is set in either
    // case, zero included.
    if (!earlierAdvances.isEmpty())
        m_ui->itemsPanel->setPreviousAdvances(earlierAdvances);
    m_itemChangeEnabled = true;
    m_ui->itemsPanel->btnConfirmItemClick();
    markContentStored();
}

// Keeps the content and drops what ties it to the stored row: the stored mark, the number, the
// party copies and the row version. These go together, for one left behind would still point to
// the old document.
void TIssueTab::turnIntoNewDocument()
{
    m_items->setStored(false);
    m_loadedDocumentNumber.clear();
    m_loadedStoredParties.clear();
    m_loadedDocumentVersion.clear();
    m_autoNumber = true;
    // A locked issue date is kept, and with it the currency's rate. Otherwise today's date goes in
    // first and the currency handler runs after it, so that it sees the new date.
    if (!m_issueDateLocked) {
        setIssueDates(currentDate());
        cbbCurrencyExit();
    }
    changeWystawSprzedawca(true);
    // Runs after the issue date is settled, since the due date is counted from it.
    cbbSetPaymentDateExit();
}

void TIssueTab::markAsDuplicate()
{
    setTicked(m_ui->chkDuplicate, true, &TIssueTab::chkDuplicateClick);
}

// Works on the items already in the tab when mergedItems is null; the order reference is then
// ignored too. Given a list, it overwrites that list's document types and calculation basis before
// copying, so the caller must not rely on them afterwards.
void TIssueTab::turnIntoInvoiceFromSources(bool fromNotes, const QString &purchaserIdent,
                                           ADocumentItems *mergedItems,
                                           const QString &orderReference)
{
    if (mergedItems) {
        m_itemChangeEnabled = false;
        mergedItems->getDocumentTypes() = types();
        // The merged rows join the tab's list, which keeps the basis the tab shows.
        mergedItems->setCalculationBasis(m_items->getCalculationBasis());
        m_items->copyFrom(*mergedItems, 0);
        m_ui->edtOrder->setText(orderReference);
    }
    m_items->setStored(false);
    m_loadedDocumentNumber.clear();
    m_loadedStoredParties.clear();
    m_loadedDocumentVersion.clear();
    m_autoNumber = true;
    if (!m_issueDateLocked)
        setIssueDates(currentDate());
    changeWystawSprzedawca(true);
    cbbSetPaymentDateExit();
    // Goes into the box before changeWystawNabywca runs below, which works from the purchaser
    // shown. An empty ident keeps the loaded one.
    if (!purchaserIdent.isEmpty())
        m_ui->cbbSetPurchaser->setShownText(purchaserIdent);
    // The goods left the stock with the notes.
    if (fromNotes)
        m_items->setStockTaken(true);
    changeWystawNabywca(false);
    setTicked(m_ui->chkProforma, false, &TIssueTab::chkProformaClick);
    // Selected after the proforma box is unticked, so that its handler cannot leave another kind
    // in place of 0.
    selectKindEntry(0);
    m_items->setStored(false);
    reapplyDocumentOptions();
    m_itemChangeEnabled = true;
    m_ui->itemsPanel->btnConfirmItemClick();
}

namespace {

// Ordering by LP keeps the rows in the order's own sequence. Both users bind the order's number
// under the name NR_FAKTURY.
const QString kOrderItemsSql
    = QStringLiteral("SELECT * FROM POZYCJE_ZLECENIA WHERE NR_FAKTURY = :NR_FAKTURY ORDER BY LP");

} // namespace

// Uses the common header load and then undoes the parts that belong to the order: its kind,
// number, party copies and version. The order's number survives only as the reference in edtOrder,
// and the items are read afresh from the order's table.
void TIssueTab::loadOrderAsInvoice(IMainDocument &order, const DocumentRow &row, bool saveOnIssue)
{
    selectKindEntry(0);
    btnNewClick();
    m_ui->cbbInvoiceType->hide();
    setTicked(m_ui->chkProforma, false, &TIssueTab::chkProformaClick);
    m_items->setStored(false);
    const QString number = row.text(QStringLiteral("NR_FAKTURY"));
    loadArchivedDocumentHeader(order, row);
    // The header came from the order: the invoice keeps its own kind, takes a number of the
    // invoices' series and names the live parties (a save must never store it under the
    // order's number).
    selectKindEntry(0);
    m_loadedDocumentNumber.clear();
    m_loadedStoredParties.clear();
    m_loadedDocumentVersion.clear();
    m_autoNumber = true;
    // Needs m_autoNumber on, which the header load had switched off, and kind 0 selected, so that
    // the number comes from the right series.
    refreshDocumentNumber(false);
    m_ui->edtOrder->setText(number);
    m_ui->itemsPanel->setAmountPaidIn(row.number(QStringLiteral("WPLACONO")));
    m_ui->cbbOrder->setCurrentText(row.text(QStringLiteral("TYTUL")));
    loadComments(row);
    reapplyDocumentOptions();
    // The header load may have left this off already; it is set again so that the load is covered
    // whether or not the order object had items.
    m_itemChangeEnabled = false;
    m_items->loadFromSql(kOrderItemsSql, true, {{QStringLiteral("NR_FAKTURY"), number}});
    m_itemChangeEnabled = true;
    if (saveOnIssue) {
        m_ui->itemsPanel->refreshPaidAndRemaining();
        cbbSetPaymentDateExit();
        m_ui->itemsPanel->btnConfirmItemClick();
    }
    m_ui->itemsPanel->btnConfirmItemClick();
}

// Runs the same query as loadOrderAsInvoice but passes false as the second argument of the load.
// It sets no header field, party or number itself, so it suits a document already being written.
void TIssueTab::addOrderItems(const QString &orderNumber)
{
    m_itemChangeEnabled = false;
    m_items->loadFromSql(kOrderItemsSql, false, {{QStringLiteral("NR_FAKTURY"), orderNumber}});
    m_itemChangeEnabled = true;
    m_ui->itemsPanel->btnConfirmItemClick();
}

// Expects the corrected invoice's data to be in the tab already: it replaces only what makes the
// correction a document of its own. The source and type arguments end up as correctionKind and
// correctionSubtype in types().
void TIssueTab::turnIntoCorrection(IMainDocument *corrected, const QString &number, int source,
                                   int type)
{
    m_correctionBase = corrected;
    m_ui->edtSetOldNr->setText(number);
    // The reason is the new correction's own: one typed for a correction made before it is
    // not this one's.
    m_ui->edtReasonOfCorrection->clear();
    types().correctionKind = source;
    types().correctionSubtype = type;
    m_items->setStored(false);
    m_loadedDocumentNumber.clear();
    m_loadedStoredParties.clear();
    m_loadedDocumentVersion.clear();
    // With the date locked, the dates and the term stay as they are.
    if (!m_issueDateLocked) {
        m_programDay = currentDate();
        m_ui->dtSetPaymentDate->setDate(currentDate());
        m_ui->dtSetDateOfIssue->setDate(currentDate());
        // The corrected invoice's term ("14 dni") would stand over a due date of today: the
        // term says what the date is, a chosen date where the list has no "today".
        const int today
            = m_ui->cbbSetPaymentDate->findText(QStringLiteral("dzisiaj"), Qt::MatchFixedString);
        // The search ignores case, so "Dzisiaj" is found as well.
        if (today >= 0)
            m_ui->cbbSetPaymentDate->setCurrentIndex(today);
        else
            selectEntry(m_ui->cbbSetPaymentDate, QStringLiteral("Wybierz datę"));
    }
    reapplyDocumentOptions();
    // The correction is a new document with a number of its own series.
    m_autoNumber = true;
    refreshDocumentNumber(false);
}

// row is the correction, original the document it corrects. The old number and, outside page 12,
// the kind's details come from the original; the dates, payment form and reason come from the
// correction.
void TIssueTab::loadCorrectionColumns(int page, int kind, const DocumentRow &row,
                                      const DocumentRow &original)
{
    types().correctionKind = page == 12 ? 3 : kind;
    // Takes the row as an argument because the exemption is read from the correction on page 12
    // and from the original otherwise.
    const auto exemption = [this](const DocumentRow &from) {
        loadTaxExemption(from.integer(QStringLiteral("TYP_ZWOLNIENIA")),
                         from.text(QStringLiteral("PODSTAWA_ZWOLNIENIA")));
    };
    const auto dates = [&] {
        // The term is reset before the dates are written, so that the stored due date comes last
        // and stands.
        if (m_ui->cbbSetPaymentDate->count() > 0)
            m_ui->cbbSetPaymentDate->setCurrentIndex(0);
        // The exchange rate of the correction stays as stored.
        m_suppressRateRefresh = true;
        m_ui->dtSetDateOfIssue->setDate(row.date(QStringLiteral("DATA_WYST")));
        m_suppressRateRefresh = false;
        m_ui->dtSetPaymentDate->setDate(row.date(QStringLiteral("DATA_PL")));
    };
    m_ui->edtSetOldNr->setText(original.text(QStringLiteral("NR_FAKTURY")));
    // Ends early: the language, delivery date, subtype and KSeF number below are not loaded for
    // this page.
    if (page == 12) {
        selectKindEntry(original.integer(QStringLiteral("RODZAJ")));
        loadComments(row);
        dates();
        m_ui->cbbSetPaymentForm->setCurrentText(row.text(QStringLiteral("FORMA_PL")));
        m_ui->edtReasonOfCorrection->setText(row.text(QStringLiteral("PRZYCZ_KOR")));
        m_ui->edtOrder->setText(row.text(QStringLiteral("ZAMOWIENIE")));
        m_ui->edtExtraText->setPlainText(row.text(QStringLiteral("DODATKOWYTEKST")));
        exemption(row);
        return;
    }
    m_ui->edtOrder->setText(row.text(QStringLiteral("ZAMOWIENIE")));
    const int subtype = row.integer(QStringLiteral("ITYP"));
    // The correction's kind maps to the kind of the document corrected: 4 to 34, 2 to 6, and any
    // other to the original's own RODZAJ.
    if (kind == 4) {
        selectKindEntry(34);
        m_ui->edtExtraText->setPlainText(original.text(QStringLiteral("DODATKOWYTEKST")));
        exemption(original);
        selectSubtypeEntry(subtype, true);
    } else if (kind == 2) {
        selectKindEntry(6);
        // The amount paid is worked out from the original: BRUTTO 1230,00 with POZOSTALO 230,00
        // gives 1000,00.
        m_ui->itemsPanel->setAmountPaidIn(original.number(QStringLiteral("BRUTTO"))
                                          - original.number(QStringLiteral("POZOSTALO")));
        m_ui->edtExtraText->setPlainText(original.text(QStringLiteral("DODATKOWYTEKST")));
        exemption(original);
        selectSubtypeEntry(subtype, false);
    } else {
        selectKindEntry(original.integer(QStringLiteral("RODZAJ")));
        exemption(original);
        selectSubtypeEntry(subtype, false);
    }
    loadComments(row);
    setDocumentLanguage(row.integer(QStringLiteral("JEZYK")));
    dates();
    m_ui->dtSetDateOfDeliveryOrService->setDate(row.date(QStringLiteral("DATA_SP")));
    m_ui->cbbSetPaymentForm->setCurrentText(row.text(QStringLiteral("FORMA_PL")));
    m_ui->edtReasonOfCorrection->setText(row.text(QStringLiteral("PRZYCZ_KOR")));
    m_ui->edtKsefNo->setText(row.text(QStringLiteral("NR_KSEF_FA_KORYGOWANEJ")));
    selectSubtypeEntry(subtype, false);
    // Replaces the original's text that kinds 4 and 2 put in above, so the correction's own text
    // is what the tab shows.
    m_ui->edtExtraText->setPlainText(row.text(QStringLiteral("DODATKOWYTEKST")));
}

// Returns an empty string for an empty list. The first number goes in whatever its length; from
// the second on, each is checked against the field's limit. truncated must not be null: it is
// written on every path.
QString TIssueTab::orderReferenceOf(const QStringList &numbers, bool *truncated) const
{
    *truncated = false;
    // The numbers, ", "-separated, as far as the field holds them; then "...".
    const qsizetype limit = m_ui->edtOrder->maxLength();
    const QString ellipsis = QStringLiteral("...");
    const QString separator = QStringLiteral(", ");
    QString reference;
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        const QString &number = numbers.at(i);
        if (i == 0) {
            reference = number;
            continue;
        }
        // Room for "..." is kept while more numbers follow. With a limit of 20 and three numbers
        // of 7 characters, the second needs 7 + 7 + 2 + 3 = 19 and fits; the third needs 16 + 7 +
        // 2 = 25, so the result is the first two and "...", 19 characters.
        const qsizetype extra = i + 1 < numbers.size() ? ellipsis.size() : 0;
        if (limit < reference.size() + number.size() + separator.size() + extra) {
            *truncated = true;
            return reference + ellipsis;
        }
        reference += separator + number;
    }
    return reference;
}

bool TIssueTab::isKsefPatternTicked() const
{
    return m_ui->ckbKsefPattern->isChecked();
}

void TIssueTab::setKsefPatternTicked(bool ticked)
{
    setTicked(m_ui->ckbKsefPattern, ticked, &TIssueTab::ckbKsefPatternClick);
}

// The advance kind is written after the document kind, and directly into types(), so it holds even
// if the list has no entry for it. loadAdvanceInvoiceIntoIssueTab reads it for the older table.
void TIssueTab::selectAdvanceKind(int code, int advanceKind)
{
    selectKindEntry(code);
    types().advanceKind = advanceKind;
    selectEntry(m_ui->cbbSetAdvanceType, DocumentTypes::advanceKindName(advanceKind));
}

// Starts a further advance from an earlier one. pattern picks the older table, its items and its
// way of summing; types().advanceKind must be set before the call. Returns false, with the tab
// untouched, when the number has no stored row.
bool TIssueTab::loadAdvanceInvoiceIntoIssueTab(const QString &number, bool pattern)
{
    DocumentTypes kind;
    kind.type = pattern ? 6 : 34;
    std::unique_ptr<IMainDocument, ReleaseDeleter> advance(
        createMainDocument(m_printSettings, kind));
    auto *stored = dynamic_cast<AMainDocument *>(advance.get());
    DocumentRow row;
    if (!stored || !stored->readStoredRow(number, row))
        return false;
    // Cleared before the party handlers run, so that nothing counts with the total of a chain
    // loaded earlier; the real total is set near the end.
    m_ui->itemsPanel->setPreviousAdvancesTotal(0);
    // Locating only positions the party tables: the boxes take the advance's own idents.
    const QString vendorId = row.text(QStringLiteral("ID_SPRZEDAWCY"));
    if (Vendor().locate(vendorId, true)) {
        m_ui->cbbSetVendor->setShownText(vendorId);
        changeWystawSprzedawca(false);
    }
    const QString purchaserId = row.text(QStringLiteral("ID_KONTRAHENTA"));
    if (SmartRef<Purchaser>::adopt(new Purchaser)->locate(purchaserId, true, false)) {
        m_ui->cbbSetPurchaser->setShownText(purchaserId);
        cbbSetPurchaserExit();
    }
    m_ui->dtSetPaymentDate->setDate(row.date(QStringLiteral("DATA_PL")));
    m_ui->cbbSetPaymentDate->setCurrentText(row.text(QStringLiteral("TERMIN_PL")));
    m_ui->cbbSetPaymentForm->setCurrentText(row.text(QStringLiteral("FORMA_PL")));
    m_ui->edtOrder->setText(row.text(QStringLiteral("ZAMOWIENIE")));
    setDeliveryMonthMode(row.integer(QStringLiteral("MIES_SP")) > 0);
    m_ui->edtSetPlaceOfIssue->setText(row.text(QStringLiteral("MIEJSCE_WYST")));
    setCurrencyAndRate(row.text(QStringLiteral("WALUTA")), row.text(QStringLiteral("KURS")));
    m_ui->cbbTaxExemption->setCurrentIndex(row.integer(QStringLiteral("TYP_ZWOLNIENIA")));
    m_ui->edtTaxExemption->setText(row.text(QStringLiteral("PODSTAWA_ZWOLNIENIA")));
    const int flags = row.integer(QStringLiteral("JPK_FLAG"));
    m_ui->chkJpkTp->setChecked(flags & 1);
    m_ui->chkJpkSw->setChecked(flags & 2);
    setTicked(m_ui->chkJpkFp, (flags & 4) != 0, &TIssueTab::chkJpkFpClick);
    setTicked(m_ui->chkJpkWew, (flags & 8) != 0, &TIssueTab::chkJpkWewClick);

    // The earlier advance's items, each with its unit gross of its own amounts. Confirming
    // recomputes every item from its unit price on the tab's basis: on any basis but the
    // advance's own, the chain's items would change their amounts (a gross-based item of
    // 100,01 for 3 would become 3 x 27,10 net = 100,00 gross, 33,33 a unit).
    const int basis = DocumentTypes::calculationBasisFromText(row.text(QStringLiteral("LICZOD")));
    m_ui->itemsPanel->setCountFrom(basis);
    DocumentItems source;
    source.getDocumentTypes() = types();
    source.setCalculationBasis(basis);
    source.loadFromSql(QStringLiteral("SELECT * FROM ")
                           + (pattern ? QStringLiteral("WYST_POZYCJE_ZAL")
                                      : QStringLiteral("INVOICE_ADVANCE_ITEMS"))
                           + QStringLiteral(" WHERE NR_FAKTURY = :NR ORDER BY LP"),
                       true, {{QStringLiteral("NR"), number}});
    for (IItem *item = source.first(); item; item = source.next()) {
        // A quantity of zero cannot be divided by, so the whole gross amount becomes the unit
        // price: 250,00 for 4 gives 62,50, while 50,00 for 0 gives 50,00.
        const double quantity = item->getQuantity();
        item->setGrossUnitPrice(quantity == 0.0
                                    ? item->getGrossAmount()
                                    : roundHalfUp(item->getGrossAmount() / quantity, 2));
    }
    // Assigned again after the load, so that the list is copied with the tab's types whatever the
    // load left in it.
    source.getDocumentTypes() = types();
    m_itemChangeEnabled = false;
    m_items->copyFrom(source, 0);
    m_itemChangeEnabled = true;

    double previous = 0.0;
    // In the older table the amount proposed as paid is what the earlier advance left open
    // (POZOSTALO), or 0 for advance kind 2. In the newer one it always starts at 0. The previous
    // total comes from the matching chain in both.
    if (pattern) {
        m_ui->itemsPanel->setAmountPaidIn(
            types().advanceKind == 2 ? 0.0 : row.number(QStringLiteral("POZOSTALO")));
        previous = InvoiceAdvanceLegacy::sumPaidInChain(number);
    } else {
        m_ui->itemsPanel->setAmountPaidIn(0.0);
        previous = InvoiceAdvance::sumPreviousGross(number);
    }
    m_ui->itemsPanel->setPreviousAdvancesTotal(previous);
    // Only the newer advances hand over the chain's single rows; for the older ones the panel gets
    // the total alone.
    if (!pattern) {
        const AdvanceChain chain = AdvanceChain::walk(number);
        m_ui->itemsPanel->setPreviousAdvances(chain.rows());
    }
    return true;
}
