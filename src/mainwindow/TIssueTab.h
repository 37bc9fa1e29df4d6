#pragma once

#include "IIssueTabState.h"
#include "IssueItemsPanel.h"

#include <TFormWare.h>

#include <DocumentTypes.h>
#include <ISmartClass.h>
#include <Purchaser.h>

#include <QDate>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class CurrencyF;

class CurrenciesF;
class DocumentRow;
class QCheckBox;
class DocumentItemsDB;
class FakturyPrintSettings;
class IConfiguration;
class IIniFile;
class ILogging;
class IMailService;
class IMainDocument;
class IPostCodes;
class ISettings;
class IssuePipeline;
class Numeration;
class Vendor;
class QComboBox;
class QTimer;
class QVBoxLayout;

namespace Ui {
class TIssueTab;
}

// The issue tab's own options, remembered when a stored document is loaded for editing and
// put back when the tab returns to a new document.
struct SavedIssueTabState
{
    bool extraTextTicked = false;
    bool commentsTicked = false;
    bool commentsEnabled = false;
    bool deliveryMonthMode = false;
    int currencyIndex = 0;
    int taxExemptionIndex = 0;
    QString taxExemptionText;
    bool taxExemptionVisibility = false;
    QString extraText;
    QString commentText;
    QString commentImageName;
    bool imageCommentEnabled = false;
    bool imageCommentVisible = false;
    bool commentsVisible = true;
};

// Settings of the main window's settings tab that the issue tab reads; each may stay unset.
struct IssueTabSettingsAccess
{
    std::function<bool()> ksefIntegration;  // chkKsefIntegration
    std::function<QString()> ksefToken;     // edtKsefToken
    std::function<int()> einvoiceModeIndex; // cbbGenerateEinvoices (0: combined, 1: separate)
};

// The dialogs the issue tab opens for customers; replaceable so that a test can stand in
// for the user at them.
struct IssueTabDialogs
{
    // New customer: ident (in: the NIP typed, out: the new ident); lookUpInGus runs the
    // company-register lookup first. True on OK.
    std::function<bool(QString &ident, bool lookUpInGus)> newPurchaser;
};

// The issue tab "Wystaw": the editor in which every document kind is entered. It holds the
// edited document's item list, the applied issuer and customer, the numbering of the issuer,
// the document kind with its variants, currency and payment, and the comments; the item grid
// and totals are the embedded TIssueItemsPanel, saving and output the IssuePipeline.
class TIssueTab : public QWidget, public IIssueTabState, public IIssueItemsHost
{
    Q_OBJECT

public:
    explicit TIssueTab(QWidget *parent = nullptr);
    ~TIssueTab() override;

    // Keeps the services (borrowed) and makes the tab's own objects; touches no database.
    void init(IConfiguration *configuration, IPostCodes *postCodes, ISettings *settings,
              ILogging *logging, IMailService *mailService, IIniFile *iniFile,
              FakturyPrintSettings *printSettings);
    // The issue tab's steps of the set-up once the database is connected: the item list
    // over the work table, the configurable lists, the kind lists, the text table and the
    // currencies. The window loads the persistent controls and starts the first document.
    void initAfterLogin();
    // The VAT rate text new item rows start with ("Domyślny VAT na fakturach").
    void setDefaultVatRate(const QString &rate);

    void setSettingsAccess(const IssueTabSettingsAccess &access) { m_settingsAccess = access; }
    void setDialogs(const IssueTabDialogs &dialogs);
    // Arranges the boxes for the width the tab is shown in: where the three upper boxes, or the
    // lower pages and the currency column, cannot stand side by side at their smallest, the
    // dates go under the parties and the currency column under the pages, so that on a small
    // screen nothing is pressed over its neighbour or must be scrolled sideways.
    void fitToWidth(int width);
    // The item grid reaches down to the bottom of the view it scrolls in, whatever the kind's
    // header takes: the first screen ends with the grid, not with the edge of the panel below.
    // Done at once, off the finished layout, whenever the tab's layout or size changes and
    // when a kind is chosen.
    void fitItemsToView();
    // The main window's page control whose page this tab is; null when shown alone.
    IssuePipeline *pipeline() const { return m_pipeline.get(); }
    TIssueItemsPanel *itemsPanel() const;
    CurrenciesF *currencies() const { return m_currencies.get(); }
    Purchaser &purchaser() { return *m_purchaser; }
    DocumentItemsDB *documentItemsDB() const { return m_documentItems; }

    // ---- parties, numbering and dates ---------------------------------------------------
    void changeWystawSprzedawca(bool applyDefaultKind);
    void changeWystawNabywca(bool force);
    void refreshDocumentNumber(bool force) override;
    void selectDocumentType(const QString &kindText);
    void reloadPurchasersAndSelect(const QString &ident);
    void reloadWaresAndSelect(const QString &ident);
    // The program puts the date on the new document as its issue, delivery and due date
    // (the due date by its term); a date so put follows the calendar (followCalendar).
    void setIssueDates(const QDate &date);
    void setIssueDateLock(bool on);
    void setDeliveryMonthMode(bool on);
    void setSellerSignature(const QString &text);
    void setPurchaserSignature(const QString &text, bool tickPrint);
    void setRecipient(const QString &ident);
    void setCurrencyAndRate(const QString &currency, const QString &rateText);
    void selectIssueVendor(const QString &ident);
    bool selectIssuePurchaser(const QString &ident);
    // The party reset of a new document: customer and ware fields emptied, issuer list
    // refilled and applied, group lists refilled and applied, comment pictures reloaded.
    Q_INVOKABLE void resetIssueParties();
    // The party tabs' changes reach the issue tab's lists: issuers, customers and recipients
    // of the chosen group, wares of the chosen group; the texts shown stay.
    void refillPartyCombos();
    // The group lists of customers (kind 1) or goods (kind 0), refilled and applied.
    void refillGroupCombo(int kind);
    // A new document's customer and goods lists are read again once the action that cleared
    // the tab returns to the event loop: a batch that clears the tab for each of its documents
    // reads the lists once, not twice per document. Until then the lists read last stay.
    bool isPartyListRefreshPending() const { return m_partyListsPending; }
    void refreshPendingPartyLists();
    // The connection to the server was attached again after a loss: a list read while the
    // server was away holds nothing, so the issuers, groups, customers and goods the loss left
    // empty are read again (the texts shown stay) once the action returns to the loop.
    void readListsAgainAfterLoss();
    // While one is held, a batch's resets only mark the lists; the last release reads them.
    class PartyListRefreshHold
    {
    public:
        explicit PartyListRefreshHold(TIssueTab *tab);
        ~PartyListRefreshHold();
        PartyListRefreshHold(const PartyListRefreshHold &) = delete;
        PartyListRefreshHold &operator=(const PartyListRefreshHold &) = delete;

    private:
        TIssueTab *m_tab;
    };
    // "Wczytaj do faktury": the ware becomes the chosen one and is added as an item.
    void addWareItem(const QString &ident);
    // What the ware dialogs opened from other tabs need of the tab.
    WareDialogServices wareDialogServices() const { return wareServices(); }
    int calculationBasis();
    QString getProposedNumber() const { return m_proposedNumber; }
    bool isAutoNumber() const { return m_autoNumber; }
    bool isIssueDateLocked() const { return m_issueDateLocked; }

    // ---- document kind and variants -----------------------------------------------------
    void adaptToDocumentType();
    void reapplyDocumentOptions();
    void chooseEarlierAdvances();
    void updatePaidInAndKsefPattern() override;
    int getJpkFlags() const;
    void setDocumentLanguage(int language);
    // A kind's one-time notice waits while held (during start-up, until the main window is
    // finished) and until the choice settles: stepping through the kinds with the arrow keys
    // opens no notice for the kinds passed, only for the one the choice rests on. Releasing
    // shows the notice of the kind chosen meanwhile at once.
    void holdKindNotices() { m_kindNoticesHeld = true; }
    void releaseKindNotices();
    void setChosenAdvanceNumber(const QString &number) { m_chosenAdvanceNumber = number; }
    QString getChosenAdvanceNumber() const { return m_chosenAdvanceNumber; }
    // The earlier-advance chooser; none until it is built: then no advance is chosen.
    void setEarlierAdvanceChooser(std::function<bool(bool switched, QString &number, bool final)> c)
    {
        m_advanceChooser = std::move(c);
    }

    // ---- currency, payment -------------------------------------------------------------
    void initCurrencies();
    void enableExchangeRateControls(bool on);
    void refreshRateForIssueDate();
    // The day whose previous working day's table prices a foreign currency: the earlier of
    // the issue date and the delivery date.
    QDate rateDay() const;
    void setSuppressRateRefresh(bool on) { m_suppressRateRefresh = on; }

    // ---- comments --------------------------------------------------------------------------
    void setCommentMode(bool text);
    void reloadCommentImages();
    void showCommentImage(const QString &entry, bool keepList);

    // ---- new document ------------------------------------------------------------------------
    Q_INVOKABLE void btnNewClick();
    // What the tab refreshes when the user enters it: the economic events, the customer's
    // vehicles and the comment pictures.
    Q_INVOKABLE void refreshOnEntry();
    // The data module's item-row events, passed to the item grid.
    Q_INVOKABLE void btnConfirmItemClick() { confirmItemRow(); }
    Q_INVOKABLE void refreshAfterItemChange();
    Q_INVOKABLE void applyDiscountToCurrent();
    Q_INVOKABLE bool isDocumentStored() { return isStoredDocument(); }
    Q_INVOKABLE bool documentAffectsStock() { return types().affectsStock(); }
    void restoreIssueOptions();
    // The default texts the database keeps for documents (extra text, comments), read again
    // from the database connected.
    void loadDatabaseTexts() { loadTextTable(); }
    // The payment forms and terms and the unit pick list read again from their list files
    // (a restore put the archive's in place).
    void reloadConfigurableLists();
    // True when the tab holds a customer or items that were chosen or typed since the
    // document was started, loaded or stored: closing the program now would lose them. A tab
    // without lines holds no document a save would keep.
    bool hasUnsavedChanges() const;
    // True when the tab holds at least one line: a document a save could keep.
    bool holdsLines() const;
    // What the tab shows now counts as stored: a new document, a stored one just loaded, a
    // document just saved.
    void markContentStored();
    void setSavedIssueTabState(const SavedIssueTabState &state) { m_savedState = state; }
    const SavedIssueTabState &savedIssueTabState() const { return m_savedState; }

    // ---- loading a stored document (TIssueTabLoad.cpp) ------------------------------------
    // The tab's own options, kept until the tab returns to a new document.
    void rememberIssueOptions();
    // A new document marked as stored: the date lock off, the order title hidden, pro-forma
    // cleared, extra text ticked, the ledger group enabled.
    void prepareForStoredDocument();
    // Parties, signatures, number, place, JPK flags, count basis, switches, currency and the
    // items of the loaded document; the party columns of its row are kept for its re-save.
    bool loadArchivedDocumentHeader(IMainDocument &document, const DocumentRow &row);
    // The columns of the documents tab's page (0 to 12) that only the issue tab shows.
    void loadStoredKindColumns(int page, const DocumentRow &row, const QString &listKsefNumber);
    void loadDatesAndPayment(const DocumentRow &row);
    void loadTaxExemption(int type, const QString &basis);
    void loadComments(const DocumentRow &row);
    void loadForeignDocument(const DocumentRow &row);
    // A stored correction (page 5, kind 1 invoice, 2 KSeF advance, 4 advance) or RR correction
    // (page 12): its own columns and those of the corrected document's row.
    void loadCorrectionColumns(int page, int kind, const DocumentRow &row,
                               const DocumentRow &original);
    // The kind options re-applied, the number kept as the loaded one (saveOnIssue), the sum
    // of earlier advances set and the items confirmed with their totals.
    void finishStoredDocumentLoad(bool saveOnIssue, double previousAdvances,
                                  const QList<AdvanceChainRow> &earlierAdvances = {});
    // The loaded document becomes a new one: not stored, today's dates (unless the issue date
    // is locked) with the currency re-applied, a new number and due date.
    void turnIntoNewDocument();
    // Ticks "duplikat" as the user would.
    void markAsDuplicate();
    // The loaded document becomes a new correction of the corrected document (kept by the
    // main window): source 1 to 4, type 1 formal data or 2 values; today's dates unless the
    // issue date is locked, and a number of the corrections' series.
    void turnIntoCorrection(IMainDocument *corrected, const QString &number, int source, int type);
    // The loaded pro-forma or goods-issue note (mergedItems null), or the merged items of
    // several, become a new VAT invoice of the customer: today's dates unless locked, the
    // issuer's new number and due date, the kind "faktura", pro-forma cleared; from notes the
    // items count as already taken from stock.
    void turnIntoInvoiceFromSources(bool fromNotes, const QString &purchaserIdent,
                                    ADocumentItems *mergedItems, const QString &orderReference);
    // The stored service order (loaded in `order`, its row in `row`) as a new VAT invoice:
    // its header, parties, payment title and comments, the paid amount and its items, with a
    // number of the invoices' series. With saveOnIssue the tab is shown with its totals.
    void loadOrderAsInvoice(IMainDocument &order, const DocumentRow &row, bool saveOnIssue);
    // The order's items appended to the edited document's items and confirmed.
    void addOrderItems(const QString &orderNumber);
    // The source numbers joined by ", " for the order reference, as far as the field holds
    // them, then "..." (the caller tells the user it was cut).
    QString orderReferenceOf(const QStringList &numbers, bool *truncated) const;
    // The "KSeF" switch: ticked chooses the advances of FAKTURY_ZAL. Setting it runs its handler.
    bool isKsefPatternTicked() const;
    void setKsefPatternTicked(bool ticked);
    // The advance kind (code 6 or 34, advance kind 1 "kontynuacja" or 2 "końcowa") shown.
    void selectAdvanceKind(int code, int advanceKind);
    // The earlier advance invoice (FAKTURY_ZAL for pattern, else INVOICE_ADVANCE) as the base
    // of the advance being issued: parties, payment, currency, exemption, JPK flags, items, the
    // amount paid and the sum of the chain's earlier advances. False when it is not stored.
    bool loadAdvanceInvoiceIntoIssueTab(const QString &number, bool pattern);
    // "E - mail": saves the edited document and e-mails its PDF (TIssueTabMail.cpp); the
    // documents tab's batch "Zapisz + E-mail" sends each new document through it.
    void sbtnMailClick();
    bool hasMailService() const { return m_mailService != nullptr; }

    // ---- IIssueTabState ----------------------------------------------------------------------
    ADocumentItems *documentItems() override;
    QString documentNumber() const override;
    QString vendorIdent() const override;
    QString purchaserIdent() const override;
    bool checkRequiredField(IssueField field, int messageNumber) override;
    void focusField(IssueField field) override;
    bool isCorrectionPageVisible() const override;
    bool printPurchaserNip() const override;
    int purchaserEntryCount() const override;
    void selectPurchaserEntry(int index) override;
    void confirmItemRow() override;
    bool applyAmountPaidIn() override;
    QString exchangeRateText() const override;
    QString currencyText() const override;
    bool exemptionOnInvoice() const override;
    int exemptionTypeIndex() const override;
    QString exemptionText() const override;
    void showExemptionPage() override;
    IssueHeaderValues headerValues() const override;
    IssueSignatureValues signatureValues() const override;
    IssueKindValues kindValues() const override;
    IMainDocument *correctionBase() const override;
    void setCorrectionBase(IMainDocument *document) { m_correctionBase = document; }
    QString loadedDocumentNumber() const override { return m_loadedDocumentNumber; }
    void setLoadedDocumentNumber(const QString &number) { m_loadedDocumentNumber = number; }
    QStringList loadedStoredParties() const override { return m_loadedStoredParties; }
    void setLoadedStoredParties(const QStringList &parties) { m_loadedStoredParties = parties; }
    QString loadedDocumentVersion() const override { return m_loadedDocumentVersion; }
    void setLoadedDocumentVersion(const QString &version) override
    {
        m_loadedDocumentVersion = version;
    }
    QStringList loadedWzNumbers() const override { return m_loadedWzNumbers; }
    void clearLoadedWzNumbers() override { m_loadedWzNumbers.clear(); }
    void addLoadedWzNumber(const QString &number) { m_loadedWzNumbers.append(number); }
    int loadedCommentImageId() const override { return m_loadedCommentImageId; }
    void setLoadedCommentImageId(int id) override { m_loadedCommentImageId = id; }
    int commentImageIdInUse() const override;
    bool refreshAfterSave() const override;
    void clearForNextDocument() override { btnNewClick(); }
    Numeration &currentNumeration() override;
    void setAutoNumber(bool on) override { m_autoNumber = on; }
    bool isProposedNumber() const override;
    void showSavedNumber(const QString &number) override;
    // Done before a command issues the document and when the user comes back to the tab:
    // the issue date unless the user chose or locked one, the delivery date with it unless
    // the user chose one, the due date by its term (a date left to choose and not chosen
    // moves with the issue date), and the proposed number unless the user typed one.
    void followCalendar() override;
    QString saveKey() const override { return m_saveKey; }
    void renewSaveKey() override;
    bool isKsefCombinedMode() const override;
    bool isKsefDocumentKind() const override;
    bool isIssueTabShown() const override;
    void setOutputCommandsEnabled(bool enabled) override;

    // ---- IIssueItemsHost -----------------------------------------------------------------
    QString paymentFormText() override;
    ADocumentItems *correctionBaseItems() override;
    bool isSplitPaymentChangedByUser() override { return m_splitPaymentChangedByUser; }
    void setSplitPaymentTicked(bool ticked) override;
    void setExemptionBasisNeeded(bool needed) override;

    // Program-wide objects of the issue tab: the issuer applied last and its numbering
    // scheme (null before any tab's init).
    static Vendor *currentVendor();
    static Numeration *currentNumerationObject();

Q_SIGNALS:
    // A customer or ware was added or edited from the tab: other lists refresh.
    void purchasersChanged(const QString &ident);
    void waresChanged(const QString &ident);
    // The pipeline stored a document.
    void documentSaved(const QString &number);
    void storedDocumentsChanged();

private:
    bool m_fittingItems = false;
    bool m_fitItemsAgain = false;
    // Holds the parties' box, and the dates' box under it when the width is short.
    QVBoxLayout *m_topLeftColumn = nullptr;
    // The workshop product offers the chosen customer's vehicles in "Pojazd".
    void refillRegistrations();
    // Handlers, named after control and event.
    void edtSetDocumentNrExit();
    void btnRefreshSetNumberClick();
    void btnEditSetNumerationClick();
    void cbbSetVendorExit();
    void btnEditSetVendorClick();
    void cbbSetPurchaserGroupExit();
    void cbbSetPurchaserExit();
    void btnSearchSetPurchaserClick();
    void btnAddPurchaserClick();
    void btnEditSetPurchaserClick();
    void btnGusClick();
    void chkRecipientClick();
    void cbbSetWareGroupExit();
    void cbbSetWareExit();
    void btnAddWareClick();
    void btnSearchSetWareClick();
    void btnEditSetWareClick();
    void DateTimePicker1Change();
    void btnUnlockDateOfIssueClick() { setIssueDateLock(true); }
    void btnLockDateOfIssueClick() { setIssueDateLock(false); }
    void btnDeliveryMonthClick();

    void cbbDocumentTypeExit();
    void cbbInvoiceTypeExit();
    void cbbInvoiceAdvanceTypeChange();
    void cbbSetAdvanceTypeChange();
    void chkRRClick();
    void cbbInvoiceInternationalTypeExit();
    void cbbSetGBTypeExit();
    void cbbSetIrelandTypeExit();
    void cbbOrderExit();
    void chkPurchaserNIPClick();
    void chkPrintBillClick();
    void chkDuplicateClick();
    void chkProformaClick();
    void cbTaxExemptionVisibilityClick();
    void chkSplitPaymentEnter();
    void chkSplitPaymentExit();
    void chkJpkFpClick();
    void chkJpkWewClick();
    void ckbKsefPatternClick();

    void cbbSetPaymentFormExit();
    void btnConfigPaymentFormClick();
    void cbbSetPaymentDateExit();
    void btnConfigPaymentDateClick();
    void cbbCurrencyExit();
    void edtExchangeRateExit();
    void chkPrintExchangeRateClick();
    void chkTableExchangeRateClick();
    void chkPrintCurrencyPLNClick();
    void chkArchivalCurrencyClick();
    void btnDownloadCurrencyClick();
    void chkPaidLeftClick();

    void chkCommentsClick();
    void edtCommentsExit();
    void edtExtraTextExit();
    void cbpCommentImagesChange();
    void sbpAddImageCommentClick();
    void sbpEditImageCommentClick();

    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
    // A box set by the loading runs its click handler when its state changes.
    void setTicked(QCheckBox *box, bool ticked, void (TIssueTab::*handler)());
    void selectKindEntry(int code);
    // Puts the payment form and term a new document of the listed kind starts with.
    void applyKindPaymentDefaults();
    void selectSubtypeEntry(int subtype, bool advance);
    // A stored term "dzisiaj" of an earlier issue date becomes "Wybierz datę".
    void applyPaymentTermRule(const QDate &issueDate);
    // A correction lets wares be added only when it corrects items.
    bool wareActionAllowed();
    WareDialogServices wareServices() const;
    void connectHandlers();
    void loadSettings();
    void fillDocumentTypeLists();
    void loadTextTable();
    // The lists of the configurable list of the kind into the combo, keeping its text.
    void fillFromConfigurableList(int kind, QComboBox *combo);
    void runConfigurableListDialog(int kind, QComboBox *combo);
    // Shows the one-time notice of a kind when it has one.
    void showKindNotice(int code);
    // The notice of the kind just chosen, once the choice has settled.
    void scheduleKindNotice(int code);
    void showPendingKindNotice();
    // Puts the rate table into the currency list and the caption of the NBP table.
    void refillCurrencyList();
    bool takesNbpRateOfDayBefore();
    bool takeNbpTableBeforeDocumentDate(QString *cause);
    void refuseLaterTableRate(CurrencyF &currency, const QString &cause);
    void deliveryDateChange();
    void showDocumentTotal();
    void setTextTableField(const QString &field, const QString &value);
    QString textTableField(const QString &field) const;
    void showImageOfEntry(const QString &entry);
    bool isCorrection();
    bool isStoredDocument();
    int typeCode();
    DocumentTypes &types();
    bool databaseReady() const;
    void logError(const QString &where, const QString &text) const;
    QWidget *fieldWidget(IssueField field) const;
    // The customer and every cell of the item grid as one text, for telling a change.
    QString contentFingerprint() const;

    std::unique_ptr<Ui::TIssueTab> m_ui;
    IConfiguration *m_configuration = nullptr;
    IPostCodes *m_postCodes = nullptr;
    ISettings *m_settings = nullptr;
    ILogging *m_logging = nullptr;
    IMailService *m_mailService = nullptr;
    IIniFile *m_iniFile = nullptr;
    FakturyPrintSettings *m_printSettings = nullptr;
    IssueTabSettingsAccess m_settingsAccess;
    IssueTabDialogs m_dialogs;
    std::function<bool(bool, QString &, bool)> m_advanceChooser;

    std::unique_ptr<CurrenciesF> m_currencies;
    SmartRef<Purchaser> m_purchaser;
    // The edited document's item list over the work table; before the database is
    // connected an item list in memory stands in, so the tab's kind record always exists.
    SmartRef<ADocumentItems> m_items;
    DocumentItemsDB *m_documentItems = nullptr;
    std::unique_ptr<IssuePipeline> m_pipeline;
    IMainDocument *m_correctionBase = nullptr;

    bool m_itemChangeEnabled = true;
    bool m_autoNumber = true;
    QString m_saveKey;
    QString m_proposedNumber;
    bool m_issueDateLocked = false;
    // The day the program last put today's date on the new document as its issue date: a
    // date still showing it on a later day was not chosen by the user.
    QDate m_programDay;
    bool m_partyListsPending = false;
    int m_partyListHolds = 0;
    bool m_splitPaymentOnEnter = false;
    bool m_splitPaymentChangedByUser = false;
    bool m_advanceTypeSwitched = false;
    QString m_chosenAdvanceNumber;
    QString m_loadedDocumentNumber;
    QStringList m_loadedWzNumbers;
    QStringList m_loadedStoredParties;
    QString m_loadedDocumentVersion;
    int m_loadedCommentImageId = 0;
    bool m_suppressRateRefresh = false;
    // The document day for which the NBP table could not be had (told once per day).
    QDate m_rateTableRefusedFor;
    SavedIssueTabState m_savedState;
    // The content as it was last started, loaded or stored; none before the first document.
    QString m_storedContent;
    bool m_storedContentKnown = false;
    // The kind the list named at the last kind choice (-1 before the first), for its notice:
    // the same entry chosen again is no new choice, whatever code the RR rule or the KSeF
    // pattern made of it meanwhile.
    int m_lastChosenKind = -1;
    // Set while the user chooses a kind in the list and while a new document starts: a kind
    // then brings its payment form and term.
    bool m_kindBringsPayment = false;
    // The payment form and term the tab started with (the remembered ones), which a new
    // document of a kind without its own starts from.
    QString m_startPaymentForm;
    QString m_startPaymentTerm;
    bool m_startPaymentKnown = false;
    // The kind whose notice waits (0: none), and the pause after which it shows.
    int m_pendingKindNotice = 0;
    bool m_kindNoticesHeld = false;
    QTimer *m_kindNoticeTimer = nullptr;
    // The subtype before the last VAT-scheme choice, for the reverse-charge rates.
    int m_lastSubtype = 0;
};
