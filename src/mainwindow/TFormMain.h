#pragma once

#include "IssuePipeline.h"

#include <DataModuleEvents.h>
#include <HandPaidMark.h>
#include <ReleaseDeleter.h>

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QString>

#include <functional>
#include <memory>

class AdvancedSettingsLogic;
class ArchiveListModel;
class CurrenciesF;
class DocumentRow;
struct DocumentTypes;
class Dataset;
class FakturyPrintSettings;
class IBasicReport;
class IMainDocument;
class ISorting;
class QDateEdit;
class TDBGridTav;
class IConfiguration;
class KsefWorker;
struct KsefDocumentKey;
struct KsefEndpoint;
struct KsefWorkItem;
enum class KsefSendStep;
class TFormKsefProgress;
class IExportImport;
class IIniFile;
class ILogging;
class IMailService;
class QBoxLayout;
class IPassword;
class IPostCodes;
class ISettings;
class QAbstractButton;
class QLabel;
class QTabWidget;
class QTimer;
class TDBGridTav;
struct WareDialogServices;
class TIssueTab;
class LedgerRecord;
class TProgressBarForm;
class Vehicle;
class VehicleGridLink;

namespace Ui {
class TFormMain;
}

// The program's main window: the left button column and the main page control with the
// issue, documents, issuers, customers, goods, vehicles, ledger and settings tabs. It
// borrows every service; it owns only the objects it makes itself. The data module's
// list and item-row events reach the tabs through it.
class TFormMain : public QMainWindow, public IDataModuleEvents, public IEInvoiceGenerator
{
    Q_OBJECT

public:
    // The main tabs by page index.
    enum AKTYWNE_OKNO {
        Wystaw = 0,
        Archiwum = 1,
        Sprzedawcy = 2,
        Nabywcy = 3,
        Towary = 4,
        Pojazdy = 5,
        Ksiega = 6,
        Ustawienia = 7
    };
    // The visited pages kept for back and next.
    static constexpr int MaxHistory = 10;

    explicit TFormMain(QWidget *owner = nullptr);
    ~TFormMain() override;

    // Keeps the services (not owned) and makes the window's own objects. Touches no
    // database: it runs before the data module has connected.
    void init(IConfiguration *configuration, IPostCodes *postCodes, ISettings *settings,
              ILogging *logging, IMailService *mailService, IIniFile *iniFile,
              FakturyPrintSettings *printSettings, IExportImport *exportImport);
    // The set-up once the data module has tried to connect, step by step in a fixed order.
    void initAfterLogin();
    // The one-time notices of a start (what is new, the announcements, what the upgrade
    // left to tell), over this window. Start-up runs it once the splash has gone, so no
    // notice opens behind the splash; a failure is logged and ends the notices.
    void showStartupNotices();
    // Caption and issue tab after the connection state: true when the database is ready
    // (issue tab enabled and shown); false when it is not (issue tab disabled, settings
    // tab shown, message 0 told).
    // tellFailure: show message 0 when the database cannot be used (false where the
    // failure was told already).
    bool applyConnectionState(bool tellFailure = true);
    // ini [MainForm] "DatabaseDir", default the data folder.
    QString getDatabaseDir() const;

    // The left button column and the tabs.
    void btnMainBackClick();
    void btnMainNextClick();
    void btnMainPolaczClick();
    void btnMainExportClick();
    void btnMainImportClick();
    void btnMainPomocClick();
    void btnMainInfoClick();
    void btnJpkClick();
    // The net/gross calculator over the issue tab's items.
    void btnMainKalkulacjeClick();
    // The weekly planner ("TERMINARZ").
    void btnMainNotesClick();
    // The order-file import button ("e-elektryk"), made once after login when the ini asks.
    void createElektrykButton();
    void elektrykClick();
    // "WZ" of the documents tab: the goods-issue dialog over the selected invoice (page 0),
    // legacy advance invoice (page 7) or advance invoice (page 6).
    void btnWydanieClick();
    void btnWydanieZaliczkowaClick();
    void btnWydanieZaliczkowaNewClick();
    // Envelopes for the selected documents of the documents list shown, else the envelope
    // dialog over the issue tab's issuer, customer and customer group.
    void btnMainKopertyClick();
    // One envelope per selected document row: issuer Id_Sprzedawcy, customer Id_kontrahenta.
    void printEnvelopes(TDBGridTav *grid);
    // Records the visit of the page shown and refreshes it.
    void ZakladkaMainChange();
    // Records page × 10 + archive page as the newest visit.
    void recordVisit(int value);
    // Newest first; the entry shown is historyCursor (-1 while empty).
    QList<int> pageHistory() const { return m_pageHistory; }
    int historyCursor() const { return m_historyCursor; }

    // The file dialogs of archive export (save) and import (open); tests put in one that
    // answers at once. Returns the chosen path, or an empty text when cancelled.
    using ArchiveFileChooser
        = std::function<QString(QWidget *owner, bool save, const QString &folder,
                                const QString &proposedName, const QString &filter)>;
    static ArchiveFileChooser setArchiveFileChooser(ArchiveFileChooser chooser);

    // IDataModuleEvents
    void setPaidBox(bool ticked) override;
    void showRemainingAfterKp(double amount, const QString &currency) override;
    void setArchiveButtonsVisible(bool visible) override;
    void repaintListGrid(int tableIndex) override;
    void btnConfirmItemClick() override;
    void refreshAfterItemChange() override;
    void applyDiscountToCurrent() override;
    bool isDocumentStored() override;
    bool documentAffectsStock() override;
    bool isStockEnabled() override;
    bool limitToStock(const QString &ident, const QString &name, double &quantity) override;
    void openOrderHistory(const QString &registration) override;

    // The vehicles tab "Pojazdy" of the workshop product.
    void applyVehicleFilter();
    void btnVehicleClearClick();
    void btnVehicleSaveClick();
    void btnVehicleLoadClick();
    void btnVehicleDeleteClick();
    void btnVehicleRefreshClick();
    void btnVehicleHistoryClick();
    void dbgridVehicleTitleClick(int column);
    void dbgridVehicleArchivesDblClick();
    void edtRepairRegNrFilterKeyUp();
    void cbbVehicleOwnerFilterChange();

    // The ledger tab "Księga" (TFormMainLedger.cpp).
    void cbbFiltrationPeriodPKPiRChange();
    void filtrationDatePKPiRChange(QDateEdit *changed);
    void cbbFiltrationVendorPKPiRExit();
    void btnPreviewPKPiRClick();
    void btnPrintPKPiRClick();
    void btnRefreshPKPiRClick();
    void btnRemoveEntryPKPiRClick();
    void btnLoadEntryPKPiRClick();
    void btnNewEntryPKPiRClick();
    void btnSaveEntryPKPiRClick();
    void cbbVendorPKPiRExit();
    void btnAddEconomicEventClick();
    void btnRemoveEconomicEventClick();
    void btnRefreshEconomicEventsClick();
    void cbbDefaultSalesEconomicEventExit();
    void cbbDefaultPurchaseEconomicEventExit();

    QTabWidget *ZakladkaMain() const;
    QTabWidget *ZakladkiArchiwum() const;
    QWidget *TabSheet1() const;
    QLabel *lblWerProgramu() const;
    // The settings tab's path of a safety archive of the database, made when missing: in
    // the folder of edtArchiwizacja when it exists, else in the data folder.
    QString makeSafetyArchive();

    // Settings tab handlers.
    void cbbVatRateChange();
    void btnConfigVatRateClick();
    void checkMagazynClick();
    void checkPasswdClick();
    void checkTerminPlatnosciClick();
    void checkKolorPodswietleniaClick();
    void cbbColorPickerChange();
    void cbbColorPickerDrawItem();
    void lcbSelectLanguageChange();
    void lcbSelectLanguageDrawItem();
    void checkWhiteListClick();
    void chkAutoPDFClick();
    void edtPDFPathChange();
    void btnPathPdfClick();
    void rgWydrukNaPapierzeClick();
    void edtPaperMarginChange();
    void cbbDrukarkaChange();
    void cbbRozmiarCzcionkiChange();
    void cbbStylNaglowkaDokumentuChange();
    void chkStopkaClick();
    void edtStopkaExit();
    void checkSaldoClick();
    void checkExtraKolumnyClick();
    void checkZaplaconaClick();
    void checkNettoPrzedRabatemClick();
    void chkAutomatedSplitPaymentClick();
    void btnPathArchiwizacjaClick();
    void checkArchiwizacjaDropboxClick();
    void btnPathArchiwizacjaDropboxClick();
    void checkArchiwizacjaGoogleClick();
    void btnPathArchiwizacjaGoogleClick();
    void btnInfoArchiwizacjaChmuraClick();
    void chkManualDbArchivizationPathClick();
    void btnManualDbArchivizationPathClick();
    void pnlAktualizujClick();
    void btnAdvancedSettingsClick();
    void btnRepairDatabaseClick();
    void btnClearProgramClick();

    // Issuers, customers and goods tabs.
    void DBGrid_SprzedawcyTitleClick(int column);
    void DBGrid_KontrahenciTitleClick(int column);
    void DBGrid_TowaryTitleClick(int column);
    void edtWantedVendorKeyUp();
    void edtWantedPurchaserKeyUp();
    void edtWantedItemKeyUp();
    void btnClearSearchSprzedawcyClick();
    void btnClearSearchNabywcyClick();
    void btnClearSearchTowaryClick();
    void btnRefreshSprzedawcowClick();
    void btnRefreshNabycowClick();
    void btnRefreshTowaryClick();
    void btnSprzedawcyDeleteClick();
    void btnKontrahenciDeleteClick();
    void btnTowaryDeleteClick();
    void pnDodajSprzedawceClick();
    void pnDodajKontrahentaClick();
    void pnDodajTowarClick();
    void pnEdytujSprzedawceClick();
    void pnEdytujKontrahentaClick();
    void pnEdytujTowaryClick();
    void btnShowHideVendorClick();
    void btnShowHidePurchaserClick();
    void btnShowHideItemClick();
    void btnWczytajClick();
    void pnWczytajKontrahentaClick();
    void btnDoFakturyClick();
    void btnGrupyKontrahentowClick();
    void btnGrupyTowarowClick();
    void cbKontrahenciFiltrujExit();
    void cbTowaryFiltrujExit();
    void cbDomyslnyKontrahentExit();
    void cbDomyslnyTowarExit();
    void pmCopyToPurchasersClick();
    void pmCopyToVendorsClick();
    void Klonujtowar1Click();
    void btnCheckWhiteListClick();
    // The party tabs' CSV exports of their grids' visible columns.
    void pmExportToCsvVendorsClick();
    void sbtnExportToCsvVendorsClick();
    void pmExportToCsvPurchasersClick();
    void sbtnExportToCsvPurchasersClick();
    void pmExportToCsvWaresClick();
    void sbtnExportToCsvWaresClick();
    // The party tabs' list printouts, previewed.
    void btnZestawienieClick();
    void pnZestawienieKontrahentowClick();
    void btnDluznicyClick();
    void pnZestawienieTowarowClick();
    void NaglowekPkwiuChanged();
    void cbPkwiuReplacementChange();
    void NaglowekMeasureChanged();
    TIssueTab *issueTab() const { return m_issueTab; }

    // ---- Ledger tab (TFormMainLedger.cpp) ----
    void buildLedgerTab();
    // Fills the two default event lists before the persistent controls load.
    void fillLedgerDefaultEventLists();
    // Entering the tab: party lists refilled, the list rerun, the events refreshed.
    void refreshLedgerTab();
    void queryLedgerList();
    // Puts the ledger list into its grid once; the list is queried by queryLedgerList.
    void attachLedgerList();
    // Outputs the ledger of the tab's issuer and period in the mode.
    void outputLedger(int mode);
    // A new entry's date that the program set as today's on an earlier day becomes today's,
    // with the proposed number of its period unless the user typed another.
    void followCalendarInLedgerEntry();
    VehicleGridLink *m_ledgerList = nullptr;
    VehicleGridLink *m_economicEvents = nullptr;
    // The ledger entry number proposed from the issuer's scheme ("Nowy").
    QString m_proposedLedgerNumber;
    // The entry "Wczytaj" put into the editor (or its last save): a save over it checks that
    // no other workstation changed it meanwhile. Empty for a new entry.
    std::shared_ptr<LedgerRecord> m_loadedLedgerEntry;
    // The day the program put into the new entry's date as today's.
    QDate m_ledgerEntryDay;
    bool m_ledgerLoading = false;

    // ---- Documents tab (TFormMainArchive.cpp) ----
    // The list query builders and the shared filter state of the document lists.
    ISorting *sorting() const { return m_sorting.get(); }
    // The grid, list number and key column of the documents page shown.
    TDBGridTav *activeArchiveGrid() const { return m_activeArchiveGrid; }
    int activeArchiveList() const { return m_activeArchiveList; }
    QString activeArchiveKeyColumn() const { return m_activeArchiveKeyColumn; }
    // The grid of the documents page (0 to 12).
    TDBGridTav *archiveGrid(int page) const;
    // At least one row selected in the grid of the shown main tab (with selectCurrent the
    // current row is added first); otherwise message 111 and false.
    bool checkGridSelection(bool selectCurrent);
    // The found-records label of a searched list: empty without a search text; for 0 rows
    // the search text quoted; else the count with the Polish plural of "rekord".
    static QString foundRecordsText(int count, const QString &searchText);
    void ZakladkiArchiwumChange();
    // Re-runs the shown list and stands on the same document again.
    void btnFakturyPRefreshClick();
    void checkFiltruj0Click();
    void cbbOkres0Change();
    void changeSortingDate0(QDateEdit *changed);
    void cbbPerson0Exit();
    void cbbNabywca0Exit();
    void cbbWaluta0Exit();
    void archiveCheckBoxClick();
    void edtWantedInvoiceKeyUp();
    void gbSearchInvoicesClick();
    void btnClearSearchInvoicesClick();
    void InvoiceGridTitleClick(int column);
    void checkZaplacona0MouseUp();
    void sbtnNotatka1Click();
    // The document object of the current row of the page shown, not loaded; the caller
    // deletes it. Null on the pages whose rows are not documents.
    IMainDocument *createArchiveDocument();
    void outputArchiveDocuments(int mode, int mailKind);
    void outputSelectedArchiveDocuments(int mode);
    void outputArchiveBatch(int mode, int count);
    void btnShowArchiveDocumentClick();
    void btnPrintArchiveDocumentClick();
    void btnPDFArchiveDocumentClick();
    // E-mail of stored documents (TFormMainMail.cpp).
    void setUpArchiveMail();
    void btnEmailArchiveDocumentClick();
    void sendPaymentConfirmation();
    void sendInfoExpiredPaymentDate();
    // Mode 3 of the output: one message per selected document (rows in list order).
    void outputArchiveMail(const QList<int> &rows, int mailKind);
    // Mode 3 of the notes and voucher pages: the printouts of the keys, loaded one by one, each
    // sent with the subject and body as typed in the send dialog (the first key's issuer's
    // account and customer). load gives the printout with its issuer, customer address and
    // customer ident, or no printout when the key does not load.
    struct MailedSideDocument
    {
        std::unique_ptr<IBasicReport> report;
        QString issuerIdent;
        QString customerAddress;
        QString customerIdent;
    };
    void mailSideDocuments(const QStringList &keys, bool perDocument,
                           const std::function<MailedSideDocument(const QString &key)> &load);
    // The merged "Veverad.pdf" of the data folder, and its one message.
    QString mergedArchivePdfPath() const;
    void mailMergedArchivePdf(const QString &issuerIdent);
    // "Trwa wysyłanie..." with a Cancel that stops the mail service's wait.
    TProgressBarForm *showMailProgressForm();
    // The documents whose message was not sent, then those whose delivery is not known.
    void showMailSummary(const QStringList &notSent, const QStringList &unknown);
    void sbtnExportToCsvClick();
    void pmExportToCsvInvoicesClick();
    void pmExportToCsvOrdersClick();
    void pmExportToCsvAdvanceClick();
    void pmExportToCsvBasicClick();
    void pmExportToCsvKpClick();
    // The list printouts of the documents tab, previewed.
    void btnPLNClick();
    void btnCurrenciesClick();
    void btnZestawienieZakupowClick();
    void btnZestawienieKpClick();
    // ---- Loading stored documents (TFormMainArchiveLoad.cpp) ----
    // "Popraw dokument": the selected document into the issue tab to be corrected.
    void btnWczytajFaktureClick();
    // Loads the selected document of the page shown into the issue tab; correctMode only for
    // "Popraw" (a document KSeF knows is refused with message 200). False when nothing was
    // loaded (the tab is then a new, empty document or as it was).
    bool loadInvoice(bool correctMode);
    // The pages whose documents can have been sent to KSeF: 0, 5 and 7.
    static bool isKsefArchivePage(int page);
    // The pages whose documents the issue tab loads.
    static bool isLoadableArchivePage(int page);

    // ---- New work from stored documents (TFormMainArchiveFollowUp.cpp) ----
    // "Wystaw jako nowy": one selected document loaded as a new one, or a batch saved (and
    // printed or written as PDF) one by one.
    void btnWystawNowaClick();
    // Page 1: the service order of the list's current row as a new VAT invoice on the issue
    // tab (message 56 when it is no longer stored).
    bool loadOrderAsInvoice();
    // Page 1's "Dodaj towary do zakładki 'Wystaw'": the current order's items appended to the
    // edited document.
    void WczytajtowarydozakadkiWystaw1Click();
    // "Duplikat": the document loaded with "duplikat" ticked.
    void btnDuplicateClick();
    // The selected document loaded as a new one: not stored, today's dates, a new number.
    bool loadAsNewDocument();
    // "Wystaw fakturę" on the goods-issue and pro-forma pages: one selected document, or the
    // summed items of several of one customer, as a new VAT invoice on the issue tab.
    void btnWystawFaktureClick();
    // "Kolejna zaliczka" and "Faktura końcowa" of the advance pages (6: kind 34, 7: kind 6).
    void itemNextAdvanceClick();
    void itemLastAdvanceClick();
    // The advance of the grid's current row continued (advanceType 1) or ended (2) on the
    // issue tab with an advance of the kind.
    void issueNextAdvance(TDBGridTav *grid, int kind, int advanceType);

    // ---- Corrections (TFormMainArchiveCorrection.cpp) ----
    // "Faktura korygująca" of the invoice (source 1), purchase (3), KSeF advance (2) and
    // advance (4) pages; the advance pages only for a final advance (else message 103).
    void btnFakturaKorygujacaClick();
    void btnCorrectionRRClick();
    void btnKorektaZaliczkowaClick();
    void btnInvoiceAdvanceCorrectionClick();
    // Pops up the correction-type menu for source 1 to 4.
    void showCorrectionTypeMenu(int source);
    void formalDataClick();
    void itemsClick();
    // Type 1 "dane formalne", 2 "zmiana wartości" for the pending source.
    void applyCorrectionType(int type);
    // The selected document loaded and turned into a new correction of it; false when it
    // could not be loaded.
    bool prepareCorrection(int source, int type);
    // The stored document a loaded correction corrects, kept as the correction base.
    bool loadOriginalDocument(const DocumentTypes &types, const QString &number,
                              const QString &purchaserIdent);
    IMainDocument *correctionBase() const { return m_correctionBase.get(); }
    // A stored correction (page 5) or RR correction (page 12) on the issue tab: the corrected
    // document found by the correction's kind mark and the tables that hold its number.
    bool loadStoredCorrection(int page, const DocumentRow &row);

    // ---- Deleting stored documents (TFormMainArchiveDelete.cpp) ----
    // Asks, then hands the number of selected rows to the delete callback of the page shown.
    void btnFakturyPDeleteClick();
    // The callbacks of the thirteen lists: with count 1 the list's current row, else the
    // selected rows of its grid.
    void deleteSelectedBasicInvoices(int count);
    void deleteSelectedOrders(int count);
    void deleteSelectedWzDocuments(int count);
    void deleteSelectedProformaInvoices(int count);
    void deleteSelectedPurchaseInvoices(int count);
    void deleteSelectedCorrections(int count);
    void deleteSelectedAdvanceInvoices(int count);
    void deleteSelectedAdvanceLegacyInvoices(int count);
    void deleteSelectedExportInvoices(int count);
    void deleteSelectedCorrectingNotes(int count);
    void deleteSelectedKpPayments(int count);
    void deleteSelectedForeignInvoices(int count);
    void deleteSelectedRrCorrections(int count);
    // Deletes documents of a list (list numbers of the documents tab) by their keys in one
    // transaction, shows each refusal, and lets the issue tab propose a freed number. A
    // failure deletes nothing and shows message 122 with its cause. True when committed.
    bool deleteArchiveDocuments(int list, const QStringList &keys);
    // Refreshes the list of the shown main tab, staying on its row.
    void refreshShownListKeepingRow();
    // The sales and purchase VAT registers (their dialog) and the chart of monthly sales over
    // the invoice list's filter.
    void btnRejestrClick();
    void btnRejestrZakopowClick();
    void btnWykresyClick();
    // The side documents of the selected rows (TFormMainSideDocuments.cpp).
    void btnKasaClick();
    void btnWezwanieClick();
    void btnWezwanieZaliczkoweClick();
    void btnNotaKsiegowaClick();
    void nowa1Click();
    void archiwum3Click();
    void btnNotaKorygujacaClick();
    // Output of the notes and cash-in voucher pages; mode 6 opens the note in its editor.
    void outputCorrectingNotes(int mode);
    void outputKpReceipts(int mode);
    // ---- KSeF (TFormMainKsef.cpp, TFormMainKsefSettings.cpp) ----
    // The KSeF group of the settings tab shown and its rules applied; once after login.
    void setupKsefPanel();
    void chkKsefIntegrationClick();
    void cbbGenerateEinvoicesChange();
    void chkEinvoicesPathClick();
    void btnSelectEinvoicesPathClick();
    void btnKsefGenerateTokenWebPageClick();
    void btnKsefModeInfoClick();
    // btnKSeF shows in "Tryb osobny" for the kinds that become e-invoices.
    void updateKsefButtonVisibility();
    // True with the integration off; otherwise whether the token has KSeF's form.
    bool checkKsefToken();
    // Message 197 (when ask) and false for a token of the wrong form; else the integration.
    bool canUseKsefOnline(bool ask);
    // Builds the FA(3) file of the stored document and sends it (online) or saves it; true
    // only when the user cancelled the save dialog.
    bool generateEInvoice(const QString &number, bool deletable) override;
    void generateEInvoices(const QStringList &numbers, bool deletable) override;
    void btnKSeFClick();
    void btnEInvoiceClick();
    bool isKsefDocumentKind() const;
    // Starts the refresh of pending documents behind the documents tab; true when started.
    bool refreshKsefStatuses();
    void sbtnRefreshKsefStatusClick();
    // The background refresh still runs; waiting lets it end (messages are answered).
    bool isKsefWorkRunning() const;
    void waitForKsefWork();
    // Rows the last background refresh asked KSeF about.
    int lastKsefRefreshAsked() const { return m_lastKsefRefreshAsked; }
    // The save dialog of offline e-invoices; tests put in one that answers at once. Returns
    // the chosen path or an empty text when cancelled.
    using EInvoiceFileChooser = std::function<QString(QWidget *owner, const QString &proposed)>;
    static EInvoiceFileChooser setEInvoiceFileChooser(EInvoiceFileChooser chooser);
    // The pause between a send and its first status query (1000 ms).
    void setKsefPauseMs(int ms) { m_ksefPauseMs = ms; }
    // Recovery tests stop a send after a step, as a crash would.
    void setKsefInterruption(std::function<bool(KsefSendStep)> hook)
    {
        m_ksefInterruption = std::move(hook);
    }
    // Tests shorten KSeF's waits (Retry-After, time-outs) of the endpoint every action uses.
    void setKsefEndpointAdjustment(std::function<void(KsefEndpoint &)> adjust)
    {
        m_ksefEndpointAdjustment = std::move(adjust);
    }
    // The progress window while a send or refresh runs, else null.
    TFormKsefProgress *ksefProgress() const { return m_ksefProgress; }

    IPassword *startupPassword() const { return m_startupPassword.get(); }
    AdvancedSettingsLogic *advancedSettings() const { return m_advancedSettings.get(); }

    // Closes the window without asking about the document in the issue tab: the program is
    // ended by a step the user chose (update, repair, reset) or by the system.
    void closeWithoutQuestions();

Q_SIGNALS:
    // The window has closed; the program's run ends.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The steps of initAfterLogin, in their order.
    void loadWindowSize();
    void loadTabCaptions();
    void loadColumns();
    // The saved layout of one grid, once its list has columns.
    void loadColumnLayout(TDBGridTav *grid);
    // The layout file of a grid once the program has written all of them; empty before,
    // and for a grid that keeps no layout.
    QString columnLayoutPath(const QString &gridName) const;
    void loadMainControls();
    // Writes the settings the window and the settings store hold into their files, which
    // an archive then carries.
    void saveSettingsForArchive();
    void loadDateCurrentNumeration();
    // The window and the tabs that are widgets of their own, whose persistent controls
    // load at set-up and save at close.
    QList<QWidget *> statePanels();
    void refreshAfterConnect();
    void checkUpdates();
    void showStartupNoticesNow();
    // What the schema upgrade left for the user to know.
    void showUpgradeNotices();
    // The older RR corrections read where an earlier build stored them, told once each.
    void showRrCorrectionsInPlaceNotice();

    // The settings tab: lists, pictures and handlers, once from the constructor.
    void setupSettingsTab();
    // Stored settings that no control can show (a font size "abc", an index beyond the
    // list) are put back to the control's default before the controls load.
    void resetUnreadableSettings();
    void loadFooterText();
    // Everything the settings and issue tabs show of the settings kept in the database, read
    // again from the database connected.
    void loadDatabaseSettings();
    // What a restore put in place beyond the ini controls: the column layouts and the value
    // lists are taken up at once, and the user is told which folders of the old computer
    // were replaced by this computer's defaults.
    void applyRestoredSettings();
    void loadPaperMargin();
    // cbbVatRate offers the enabled entries of the VAT-rate list.
    void fillVatRateList();
    // The party tabs: grids, menus and handlers, once from the constructor.
    void setupPartyTabs();
    // Puts the list query of the index under the grid, once.
    void attachPartyGrid(TDBGridTav *grid, int index);
    // Selects only the grid's row on which its list query stands.
    void selectCurrentGridRow(TDBGridTav *grid);
    QStringList selectedIdents(TDBGridTav *grid) const;
    void gridTypedSearch(TDBGridTav *grid, const QString &typed);
    void fillDefaultPartyCombos(bool purchasers, bool wares);
    // Hides the selected rows when the current one is shown, else shows them; false when
    // nothing was selected or the change failed.
    bool toggleHiddenRows(TDBGridTav *grid, const QString &table, int emptyMessage);
    void editOrCloneWare(bool clone);
    WareDialogServices wareDialogServices() const;
    // The saving steps of the close, in their order.
    void saveOnClose();
    void autoArchiveDatabase();
    void saveColumn();
    void saveSettings();
    // ini [MainForm] "InitMax1", and "Width1" and "Height1" while the window is normal.
    void saveWindowSize();
    void loadCaption();
    // The status line says where the data is: the server and its file, or this computer's own
    // file, or why there is none.
    void showDataPlace();
    // The captions and hints of the left column and the top-right buttons, whose texts are
    // the dictionary's keys.
    void setButtonTexts();
    // Hides the buttons whose windows the program does not have.
    void hideUnbuiltButtons();
    // Archive pages other than the first are shown when their table holds a row.
    void showArchivePagesWithRows();
    // Shows the page of a history entry without recording it or refreshing.
    void showHistoryEntry(int value);
    // The vehicles tab: its lists bound to the data module, its handlers connected.
    void setupVehiclesPage();
    // Entering the vehicles tab: both owner lists refilled, the vehicle list searched again.
    void refreshVehiclesPage();
    // Brings the window back from the task bar and in front of the others, for a later
    // start of the program that found this one running.
    void raiseFromAnotherStart();

    std::unique_ptr<Ui::TFormMain> m_ui;
    VehicleGridLink *m_vehicleList = nullptr;
    // The vehicle "Wczytaj do edycji" put into the edit area (or its last save): a save over
    // it checks that no other workstation changed it meanwhile. Empty after "Wyczyść".
    std::shared_ptr<Vehicle> m_loadedVehicle;
    VehicleGridLink *m_vehicleOrders = nullptr;
    TIssueTab *m_issueTab = nullptr;
    QLabel *m_dataPlace = nullptr;

    IConfiguration *m_configuration = nullptr;
    IPostCodes *m_postCodes = nullptr;
    ISettings *m_settings = nullptr;
    ILogging *m_logging = nullptr;
    IMailService *m_mailService = nullptr;
    IIniFile *m_iniFile = nullptr;
    FakturyPrintSettings *m_printSettings = nullptr;
    IExportImport *m_exportImport = nullptr;
    ReleasePtr<IPassword> m_startupPassword;
    std::unique_ptr<AdvancedSettingsLogic> m_advancedSettings;

    QList<int> m_pageHistory;
    int m_historyCursor = -1;
    // Back and next select pages without the entry refresh or a new visit.
    bool m_navigating = false;
    // The incremental search of the lists.
    QString m_gridSearchText;
    // The kind of document the documents tab built last for a selected row.
    int m_archiveDocumentType = 0;

    // ---- Documents tab (TFormMainArchive.cpp) ----
    void buildArchiveTab();
    void addGoodsDeliveryButton();
    void showGoodsDeliveryForSelection();
    void bindArchiveGrids();
    // Puts the kept filter state into the filter panel and shows the kept period.
    void loadSortConfiguration();
    // Re-runs the shown list with the filter, search and sort; a refused statement keeps the
    // list as it was, is logged and told with a catalogue message.
    bool refreshArchiveList();
    void selectArchiveRow(int row);
    void applyArchivePageVisibility(int page);
    // The output buttons (and the purchase page's correction) of the shown page.
    void applyArchiveOutputVisibility(int page);
    // The shown list without a document: no items under it, its output buttons disabled.
    void applyArchiveRowsState();
    void buildSideDocumentButtons(QWidget *panel, QBoxLayout *layout);
    void applySideDocumentButtonVisibility(int page);
    QString placeOfIssueText() const;
    void setArchiveFilterControlsEnabled(bool enabled);
    void fillArchivePartyCombos();

    // ---- KSeF ----
    struct KsefSelectedRow
    {
        QString number;
        QString sellerIdent;
        // STATUS_KSEF as the list shows it.
        QString status;
    };
    enum class EInvoicePrepared { Online, Done, Cancelled };
    void buildKsefPanel();
    void buildKsefArchiveButtons();
    void applyKsefArchiveButtons(int page);
    void applyKsefVisibility(bool withColumns);
    // The KSeF number and status columns of the document lists shown exactly when on.
    void showKsefColumns(bool on);
    void loadKsefToken();
    void storeKsefToken();
    bool isKsefIntegrationOn() const;
    int ksefModeIndex() const;
    QString ksefToken() const;
    int productCodeKind() const;
    KsefEndpoint ksefEndpoint() const;
    QString sellerNipOf(const KsefDocumentKey &key) const;
    // Checks and builds one document's file: saved for the user (offline) or put into
    // online for sending; Cancelled when the user cancelled the save dialog.
    // deleteList is the document list that question 22's "Usuń" deletes from.
    EInvoicePrepared prepareEInvoice(const QString &number, bool deletable, int deleteList,
                                     QList<KsefWorkItem> &online);
    // The document list of the editor's document: corrections, KSeF advances or invoices.
    int editorDocumentList() const;
    // Deletes the document that failed the KSeF check from its own list, so no document of
    // another kind with the same number goes; message 122 when it is not stored there.
    void deleteFailedEInvoice(const QString &number, int list);
    // Checks and builds the documents' files one by one under the open progress window,
    // which is repainted between documents and between the steps of one, then sends the
    // prepared ones behind the same window. Cancel during the preparation stops before the
    // next document and sends nothing. Offline the files are saved one by one as before;
    // askOnCancel: a cancelled save dialog asks question 15 whether to stop. True when a save
    // dialog was cancelled.
    bool prepareAndSendEInvoices(const QStringList &numbers, bool deletable, int deleteList,
                                 bool askOnCancel);
    // Lets the open progress window repaint and take Cancel between steps of the window
    // thread's own work.
    void keepKsefProgressPainted();
    // progress: the window already open for this action, else one of its own is shown.
    void sendKsefItems(const QList<KsefWorkItem> &items, TFormKsefProgress *progress = nullptr);
    // Runs the worker behind the progress window until it ends; the window stays painted.
    void runKsefWorker(KsefWorker *worker, const QString &operation);
    void runKsefWorker(KsefWorker *worker, TFormKsefProgress &progress);
    QList<KsefSelectedRow> selectedKsefRows() const;
    // A seller of selected rows whose requests KSeF blocks now.
    struct KsefBlockedSeller
    {
        QString sellerIdent;
        QString nip;
        QDateTime until;
        int rows = 0;
    };
    // The sellers of the rows KSeF blocks now, in the rows' order; empty when it blocks none.
    QList<KsefBlockedSeller> ksefBlocksOfRows(const QList<KsefSelectedRow> &rows) const;
    // The rows of the sellers that are not blocked.
    static QList<KsefSelectedRow> ksefRowsNotBlocked(const QList<KsefSelectedRow> &rows,
                                                     const QList<KsefBlockedSeller> &blocked);
    // The status refresh of the rows ("Status KSeF"; the send action's check before it
    // sends, beforeSending: a block it meets is told with the invoices it keeps from being
    // sent): one seller's rows only, each asked.
    void refreshKsefStatusOfRows(const QList<KsefSelectedRow> &rows, bool beforeSending = false);
    // Tells KSeF's block with its time (what was stopped, when given) and where it is kept or
    // that it could not be kept, and logs it.
    void tellKsefBlock(const QDateTime &until, const QString &nip, const QString &what = QString());
    template<class T>
    T *ksefControl(const char *name) const
    {
        return findChild<T *>(QString::fromLatin1(name));
    }
    std::unique_ptr<KsefWorker> m_ksefRefresh;
    TFormKsefProgress *m_ksefProgress = nullptr;
    int m_ksefPauseMs = 1000;
    int m_lastKsefRefreshAsked = 0;
    std::function<bool(KsefSendStep)> m_ksefInterruption;
    std::function<void(KsefEndpoint &)> m_ksefEndpointAdjustment;

    // Deleting stored documents: the button and menu items, the callback of a list, the keys
    // of the rows a callback works on.
    void setupArchiveDeletion();
    void setupArchiveLoading();
    void applyArchiveLoadVisibility(int page);
    void setupArchiveFollowUps();
    void setupArchiveCorrections();
    void applyArchiveCorrectionVisibility(int page);
    // The advance of the current row is a final one; else message 103.
    bool isFinalAdvanceRow();
    std::unique_ptr<IMainDocument, ReleaseDeleter> m_correctionBase;
    int m_pendingCorrectionSource = 0;
    // The number of the document the last successful loadInvoice loaded: the list it was
    // chosen on may have been closed meanwhile (attached again after a lost server).
    QString m_loadedArchiveNumber;
    void applyArchiveFollowUpVisibility(int page);
    std::function<void(int)> archiveDeleteCallback(int list);
    QStringList archiveKeysToDelete(int count) const;
    void deleteSelectedDocuments(int list, int count);

    ReleasePtr<ISorting> m_sorting;
    std::unique_ptr<CurrenciesF> m_archiveCurrencies;
    TDBGridTav *m_activeArchiveGrid = nullptr;
    int m_activeArchiveList = 13;
    QString m_activeArchiveKeyColumn = QStringLiteral("NR_FAKTURY");
    std::function<void(int)> m_activeArchiveDelete;
    // The current purchase document can be output (an RR invoice the program issued); only
    // the purchase page's buttons follow it.
    bool m_purchaseRowOutputable = true;
    QList<ArchiveListModel *> m_archiveModels;
    // The paid ticks this user made in the lists, by table and number: taking one back while
    // it stands as it was set returns the document to the state before it.
    QHash<QString, QHash<QString, HandPaidMark::Step>> m_handPaidTicks;
    // Set while the panel is filled by code, so its change handlers do not refresh.
    bool m_archiveLoading = false;
    // The document the documents list stood on when a lost connection was attached again,
    // which closed the list: the list read again stands on it.
    QString m_archiveKeyBeforeReattach;
    // The page of that list.
    int m_archivePageBeforeReattach = -1;
    // The persistent controls are being loaded: handlers that ask the user stay quiet.
    bool m_loadingControls = false;
    // The reset removed the settings: the close writes nothing back.
    bool m_skipSaveOnClose = false;
    // Set while the window closes without asking about an unsaved document.
    bool m_closingWithoutQuestions = false;
    // Closing over a document typed but not stored asks whether to save it, let it go or
    // stay; true when the close may go on.
    // Question 23 asks before the program closes; another (24, the switch of the database)
    // before a step that goes on with the program.
    bool confirmCloseOverUnsavedDocument(int question = 23);
    void keepArchiveRowBeforeReattach();
    // Before an action on the documents list's rows: a lost connection is attached again (the
    // list then read again on its document and selection), or the loss told and false.
    bool attachArchiveList();
    // Empties the typed-search text two seconds after a burst of keys began.
    QTimer *m_gridSearchTimer = nullptr;
};
