/*
 * Runs the tab in which a document is composed and passes it to the pipeline that saves, prints or
 * exports it. The constructor builds a tab with a plain item list; init then brings the services
 * and the pipeline, and initAfterLogin exchanges the list for one backed by the database, so the
 * three must come in this order. The pipeline is given the tab itself, whose getters return the
 * fields as plain values. Each save records a fingerprint of the contents, against which unsaved
 * changes are later judged. The issuer and the numbering scheme are shared by the whole program.
 */
#include "TIssueTab.h"

#include <ConnectionLoss.h>

#include "IssuePipeline.h"
#include "ui_TIssueTab.h"

#include <AmountInput.h>
#include <ConnectionLoss.h>
#include <CurrenciesF.h>
#include <DataAccess.h>
#include <DocumentItems.h>
#include <FormUtilities.h>
#include <IConfiguration.h>
#include <ILogging.h>
#include <ImageHandler.h>
#include <ItemsTableModel.h>
#include <MessageCatalogue.h>
#include <Numeration.h>
#include <Converter.h>
#include <FakturyPrintSettings.h>
#include <MainDocument.h>
#include <MessageBox.h>
#include <StartupError.h>
#include <TFormDatabase.h>
#include <TextTable.h>
#include <TFormPurchaser.h>
#include <Vendor.h>
#include <Ware.h>
#include <Weakmethods.h>
#include <Dataset.h>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QFontMetrics>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

namespace {

// The program-wide issuer of the issue tab and its numbering scheme: other windows (the
// issuer editor, the numbering dialog, the documents tab) reach them without the window.
SmartRef<Vendor> &vendorHolder()
{
    // Built on first use and empty until init puts an issuer in, so currentVendor can return null
    // before that.
    static SmartRef<Vendor> holder;
    return holder;
}

std::unique_ptr<Numeration> &numerationHolder()
{
    // Filled by init or, if that has not run yet, by the first call of currentNumeration.
    static std::unique_ptr<Numeration> holder;
    return holder;
}

// Watches the focus of the split-payment box: entering and leaving it are its own events.
class FocusWatcher : public QObject
{
public:
    FocusWatcher(QObject *parent, std::function<void()> onEnter, std::function<void()> onExit)
        : QObject(parent)
        , m_enter(std::move(onEnter))
        , m_exit(std::move(onExit))
    {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The callback runs before the box handles the event itself. The base class then returns
        // false, so the event still reaches the box and the focus moves as usual.
        if (event->type() == QEvent::FocusIn)
            m_enter();
        else if (event->type() == QEvent::FocusOut)
            m_exit();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_enter;
    std::function<void()> m_exit;
};

} // namespace

Vendor *TIssueTab::currentVendor()
{
    return vendorHolder().get();
}

Numeration *TIssueTab::currentNumerationObject()
{
    // Does not create the scheme, unlike currentNumeration: a caller must be ready for null.
    return numerationHolder().get();
}

// Default values and lists are put in before connectHandlers, so filling them runs none of the
// handlers connected there. The final adaptToDocumentType then brings the fields into line with
// the starting kind.
TIssueTab::TIssueTab(QWidget *parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::TIssueTab>())
    , m_purchaser(SmartRef<Purchaser>::adopt(new Purchaser()))
    , m_items(SmartRef<ADocumentItems>::adopt(newDocumentItems()))
{
    m_ui->setupUi(this);
    m_ui->itemsPanel->setHost(this);
    m_ui->itemsPanel->setDocumentItems(m_items.get());
    const QDate today = currentDate();
    m_programDay = today;
    m_ui->dtSetDateOfIssue->setDate(today);
    m_ui->dtSetDateOfDeliveryOrService->setDate(today);
    m_ui->dtSetPaymentDate->setDate(today);
    m_ui->dtExchangeRateDate->setDate(today);
    // Numbers carry the year in two digits in many schemes and the stored documents are
    // counted from 2000 on: dates outside these years are not offered.
    const QDate first(2000, 1, 1);
    const QDate last(2099, 12, 31);
    m_ui->dtSetDateOfIssue->setDateRange(first, last);
    m_ui->dtSetDateOfDeliveryOrService->setDateRange(first, last);
    // The payment date gets the lower limit only, so a term running past the last issue date on
    // offer can still be entered.
    m_ui->dtSetPaymentDate->setMinimumDate(first);
    m_ui->cbbSetPaymentForm->setCurrentText(QStringLiteral("gotówką"));
    // lineEdit() is null for a combo box that is not editable, so the boxes limited in this way
    // must stay editable in the form.
    m_ui->cbbSetPaymentForm->lineEdit()->setMaxLength(20);
    m_ui->cbbSetPaymentDate->setCurrentText(QStringLiteral("Zgodnie z umową"));
    m_ui->cbbSellerSignature->lineEdit()->setMaxLength(50);
    m_ui->cbbIssue->lineEdit()->setMaxLength(50);
    // The goods issue's subtypes are shown whole: the kind's panel widens for the longest.
    {
        // If the longest entry is 180 pixels wide, the style is asked for the size of a box with
        // 188 pixels of content and adds its frame and arrow. The panel's maximum width is then
        // raised to that box plus the layout's margins plus 8; taking the larger value means the
        // panel's limit is never lowered.
        QFontMetrics metrics(m_ui->cbbIssue->font());
        int widest = 0;
        for (int i = 0; i < m_ui->cbbIssue->count(); ++i)
            widest = std::max(widest, metrics.horizontalAdvance(m_ui->cbbIssue->itemText(i)));
        QStyleOptionComboBox option;
        option.initFrom(m_ui->cbbIssue);
        option.editable = true;
        const int box = m_ui->cbbIssue->style()
                            ->sizeFromContents(QStyle::CT_ComboBox, &option,
                                               QSize(widest + 8, metrics.height()), m_ui->cbbIssue)
                            .width();
        m_ui->cbbIssue->setMinimumWidth(box);
        const QMargins margins = m_ui->layoutKind->contentsMargins();
        m_ui->gbDocumentType->setMaximumWidth(std::max(m_ui->gbDocumentType->maximumWidth(),
                                                       box + margins.left() + margins.right() + 8));
    }
    m_ui->cbbTaxEvent->lineEdit()->setMaxLength(50);
    m_ui->cbbSetVendor->setMaxVisibleItems(14);
    m_ui->cbbSetPurchaserGroup->addItem(kAllPurchasersLabel);
    m_ui->cbbSetWareGroup->addItem(kAllWaresLabel);
    m_ui->PageControl2->setCurrentIndex(0);
    // Only the summary page shows until the kind or the items ask for another one.
    for (QWidget *page :
         {m_ui->tsExport, m_ui->TabMainCorrection, m_ui->tsOrder, m_ui->tsTaxExemption})
        m_ui->PageControl2->setTabVisible(m_ui->PageControl2->indexOf(page), false);
    // The totals and the correction's differences are pages "Podsumowanie" and "Dane
    // korekty" of the lower block: the items panel's own tab control shows the page that
    // goes with the block's page, without a second row of the same tabs.
    if (auto *summary
        = m_ui->itemsPanel->findChild<QTabWidget *>(QStringLiteral("PageControlSummary"))) {
        summary->tabBar()->hide();
        // The hidden tab bar is the tab control's focus proxy: left able to take the focus,
        // Tab from "Wpłacono" went to it, nothing took the focus, and the field was never left.
        summary->tabBar()->setFocusPolicy(Qt::NoFocus);
        summary->setFocusPolicy(Qt::NoFocus);
        QWidget *totals = summary->widget(0);
        QWidget *differences = summary->widget(1);
        // Chooses by the page in front and not by a number, so the pages of the lower block may
        // change places without harm.
        const auto follow = [this, summary, totals, differences] {
            summary->setCurrentWidget(m_ui->PageControl2->currentWidget() == m_ui->TabMainCorrection
                                          ? differences
                                          : totals);
        };
        // The page in front was set before this connection existed, hence the direct call that
        // follows. With the inner tab control as context, the connection ends together with it.
        connect(m_ui->PageControl2, &QTabWidget::currentChanged, summary, follow);
        follow();
    }
    fillDocumentTypeLists();
    finishFormLoading(this);
    connectHandlers();
    connect(ConnectionLoss::notifier(), &ConnectionLoss::Notifier::attachedAgain, this,
            &TIssueTab::readListsAgainAfterLoss, Qt::QueuedConnection);
    adaptToDocumentType();
}

TIssueTab::~TIssueTab()
{
    // The panel must not reach the item list once it is gone.
    m_ui->itemsPanel->setDocumentItems(nullptr);
    m_ui->itemsPanel->setHost(nullptr);
    // The pipeline was given this tab to work on, so it goes while the tab's members still exist.
    m_pipeline.reset();
}

TIssueItemsPanel *TIssueTab::itemsPanel() const
{
    return m_ui->itemsPanel;
}

void TIssueTab::setDialogs(const IssueTabDialogs &dialogs)
{
    m_dialogs = dialogs;
}

// Has to run before initAfterLogin, which reads the settings kept here. The services are stored as
// plain pointers, so they must live at least as long as the tab uses them.
void TIssueTab::init(IConfiguration *configuration, IPostCodes *postCodes, ISettings *settings,
                     ILogging *logging, IMailService *mailService, IIniFile *iniFile,
                     FakturyPrintSettings *printSettings)
{
    m_configuration = configuration;
    m_postCodes = postCodes;
    m_settings = settings;
    m_logging = logging;
    m_mailService = mailService;
    m_iniFile = iniFile;
    m_printSettings = printSettings;

    // The holders belong to the whole program: if a scheme or an issuer is already there, it is
    // kept and not replaced.
    if (!numerationHolder())
        numerationHolder() = std::make_unique<Numeration>();
    if (!vendorHolder())
        vendorHolder() = SmartRef<Vendor>::adopt(new Vendor());
    m_currencies = std::make_unique<CurrenciesF>(configuration, logging);
    // A dialog handed over through setDialogs before this point stays in force; the standard one
    // only fills the gap. A later setDialogs replaces the whole set, this default included.
    if (!m_dialogs.newPurchaser) {
        m_dialogs.newPurchaser = [this](QString &ident, bool lookUpInGus) {
            return showNewPurchaserDialog(this, m_configuration, m_postCodes, m_iniFile, ident,
                                          true, lookUpInGus);
        };
    }
    m_ui->itemsPanel->init(configuration, iniFile, logging, printSettings);
    if (iniFile)
        setDeliveryMonthMode(iniFile->getBool(QStringLiteral("Main"), QStringLiteral("MS"), false));

    m_pipeline = std::make_unique<IssuePipeline>(this, printSettings, configuration, iniFile,
                                                 logging, this);
    // Slots run in the order they were connected, so listeners of the tab's own documentSaved
    // signal are called before the contents are marked as stored. A listener that asks
    // hasUnsavedChanges at that moment still gets the comparison with the older fingerprint.
    connect(m_pipeline.get(), &IssuePipeline::documentSaved, this, &TIssueTab::documentSaved);
    connect(m_pipeline.get(), &IssuePipeline::documentSaved, this, [this] { markContentStored(); });
    connect(m_pipeline.get(), &IssuePipeline::storedDocumentsChanged, this,
            &TIssueTab::storedDocumentsChanged);
}

void TIssueTab::initAfterLogin()
{
    // Without a model from the panel the plain list from the constructor stays in use, and the
    // rest of the setup goes on.
    if (ItemsTableModel *model = m_ui->itemsPanel->initAfterLogin()) {
        auto *items = newDocumentItemsDB(62, &m_itemChangeEnabled, model);
        // The kind record and currency chosen before the database came carry over.
        items->getDocumentTypes() = m_items->getDocumentTypes();
        items->getCurrency() = m_items->getCurrency();
        // The tab gives up the old list here, so its kind and currency had to be copied first.
        // From now on m_items owns the new list, while m_documentItems and the panel point at the
        // same object; the three must be changed together.
        m_items = SmartRef<ADocumentItems>::adopt(items);
        m_documentItems = items;
        m_ui->itemsPanel->setDocumentItems(items);
    }
    // New item rows start with the user's default rate, so a row never reaches Save without
    // one.
    setDefaultVatRate(m_iniFile ? m_iniFile->getString(QStringLiteral("Admin"),
                                                       QStringLiteral("DomyslnyVatWart"),
                                                       QStringLiteral("23"))
                                : QStringLiteral("23"));
    loadSettings();
    fillDocumentTypeLists();
    // The workshop names the car of a service order ("Pojazd"); the kind enables it.
    if (m_configuration && m_configuration->getProductCode() == 1) {
        m_ui->lblRegistration->show();
        m_ui->cbbRegistration->show();
    }
    loadTextTable();
    initCurrencies();
}

void TIssueTab::setDefaultVatRate(const QString &rate)
{
    // A blank rate, "" or "  ", becomes 23; any other text, such as "8", is passed on as it came.
    if (m_items)
        m_items->setDefaultVatRate(rate.trimmed().isEmpty() ? QStringLiteral("23") : rate);
}

void TIssueTab::refreshOnEntry()
{
    // The state is asked again for the second step and not remembered, so a connection lost during
    // followCalendar stops the read that follows.
    if (databaseReady())
        followCalendar();
    if (databaseReady())
        m_ui->cbbTaxEvent->FillFromDatabase(QStringLiteral("ZDARZENIA"), QStringLiteral("IDENT"),
                                            m_ui->cbbTaxEvent->currentText());
    refillRegistrations();
    // The chosen entry's text is taken before the list is rebuilt, since afterwards it is needed
    // to find the same picture again.
    const QString shown = m_ui->cbpCommentImages->currentText();
    reloadCommentImages();
    showCommentImage(shown, true);
}

void TIssueTab::refreshAfterItemChange()
{
    // Does nothing before the database list is in place, so it may be called at any time.
    if (m_documentItems)
        m_ui->itemsPanel->refreshAfterItemChange();
}

void TIssueTab::applyDiscountToCurrent()
{
    m_items->applyDiscountToCurrent();
}

void TIssueTab::connectHandlers()
{
    // Many fields act on OnExit, when the user leaves them, and not on every change of their text.
    // Code that sets such a field must therefore call the handler itself, as btnNewClick does with
    // cbbCurrencyExit.
    auto *ui = m_ui.get();
    // Parties, numbering and dates.
    connect(ui->edtSetDocumentNr, &TEditTav::OnExit, this, &TIssueTab::edtSetDocumentNrExit);
    connect(ui->btnRefreshSetNumber, &QToolButton::clicked, this,
            &TIssueTab::btnRefreshSetNumberClick);
    connect(ui->btnEditSetNumeration, &QToolButton::clicked, this,
            &TIssueTab::btnEditSetNumerationClick);
    connect(ui->cbbSetVendor, &TavComboBox::OnExit, this, &TIssueTab::cbbSetVendorExit);
    connect(ui->btnEditSetVendor, &QToolButton::clicked, this, &TIssueTab::btnEditSetVendorClick);
    connect(ui->cbbSetPurchaserGroup, &TavComboBox::OnExit, this,
            &TIssueTab::cbbSetPurchaserGroupExit);
    connect(ui->cbbSetPurchaser, &TavComboBox::OnExit, this, &TIssueTab::cbbSetPurchaserExit);
    connect(ui->btnSearchSetPurchaser, &QToolButton::clicked, this,
            &TIssueTab::btnSearchSetPurchaserClick);
    connect(ui->btnAddPurchaser, &QToolButton::clicked, this, &TIssueTab::btnAddPurchaserClick);
    connect(ui->btnEditSetPurchaser, &QToolButton::clicked, this,
            &TIssueTab::btnEditSetPurchaserClick);
    connect(ui->btnGus, &QToolButton::clicked, this, &TIssueTab::btnGusClick);
    connect(ui->chkRecipient, &TCheckBoxTav::OnClick, this, &TIssueTab::chkRecipientClick);
    connect(ui->cbbSetWareGroup, &TavComboBox::OnExit, this, &TIssueTab::cbbSetWareGroupExit);
    connect(ui->cbbSetWare, &TavComboBox::OnExit, this, &TIssueTab::cbbSetWareExit);
    connect(ui->btnAddWare, &QToolButton::clicked, this, &TIssueTab::btnAddWareClick);
    connect(ui->btnSearchSetWare, &QToolButton::clicked, this, &TIssueTab::btnSearchSetWareClick);
    connect(ui->btnEditSetWare, &QToolButton::clicked, this, &TIssueTab::btnEditSetWareClick);
    connect(ui->dtSetDateOfIssue, &QDateEdit::dateChanged, this, &TIssueTab::DateTimePicker1Change);
    connect(ui->dtSetDateOfDeliveryOrService, &QDateEdit::dateChanged, this,
            &TIssueTab::deliveryDateChange);
    connect(ui->btnUnlockDateOfIssue, &QToolButton::clicked, this,
            &TIssueTab::btnUnlockDateOfIssueClick);
    connect(ui->btnLockDateOfIssue, &QToolButton::clicked, this,
            &TIssueTab::btnLockDateOfIssueClick);
    connect(ui->btnDeliveryMonth, &QToolButton::clicked, this, &TIssueTab::btnDeliveryMonthClick);
    // The Insert key in the ware field adds the ware, as the button does.
    ui->cbbSetWare->installEventFilter(this);

    // Kind and variants.
    connect(ui->cbbDocumentType, &TavComboBox::OnExit, this, [this] {
        // The user's choice of a kind brings the kind's payment form and term.
        const QScopedValueRollback bringsPayment(m_kindBringsPayment, true);
        // The flag returns to its former value when this scope ends, also through an exception.
        // Calls of this handler from other places run with the flag as it stands there.
        cbbDocumentTypeExit();
    });
    connect(ui->cbbInvoiceType, &TavComboBox::OnExit, this, &TIssueTab::cbbInvoiceTypeExit);
    connect(ui->cbbInvoiceAdvanceType, &TavComboBox::OnExit, this,
            &TIssueTab::cbbInvoiceAdvanceTypeChange);
    connect(ui->cbbSetAdvanceType, &TavComboBox::OnExit, this, &TIssueTab::cbbSetAdvanceTypeChange);
    connect(ui->chkRR, &TCheckBoxTav::OnClick, this, &TIssueTab::chkRRClick);
    connect(ui->cbbInvoiceInternationalType, &TavComboBox::OnExit, this,
            &TIssueTab::cbbInvoiceInternationalTypeExit);
    connect(ui->cbbSetGBType, &TavComboBox::OnExit, this, &TIssueTab::cbbSetGBTypeExit);
    connect(ui->cbbSetIrelandType, &TavComboBox::OnExit, this, &TIssueTab::cbbSetIrelandTypeExit);
    connect(ui->cbbOrder, &TavComboBox::OnExit, this, &TIssueTab::cbbOrderExit);
    connect(ui->chkPurchaserNIP, &TCheckBoxTav::OnClick, this, &TIssueTab::chkPurchaserNIPClick);
    connect(ui->chkPrintBill, &TCheckBoxTav::OnClick, this, &TIssueTab::chkPrintBillClick);
    connect(ui->chkDuplicate, &TCheckBoxTav::OnClick, this, &TIssueTab::chkDuplicateClick);
    connect(ui->chkProforma, &TCheckBoxTav::OnClick, this, &TIssueTab::chkProformaClick);
    connect(ui->cbTaxExemptionVisibility, &TCheckBoxTav::OnClick, this,
            &TIssueTab::cbTaxExemptionVisibilityClick);
    connect(ui->chkJpkFp, &TCheckBoxTav::OnClick, this, &TIssueTab::chkJpkFpClick);
    connect(ui->chkJpkWew, &TCheckBoxTav::OnClick, this, &TIssueTab::chkJpkWewClick);
    connect(ui->ckbKsefPattern, &TCheckBoxTav::OnClick, this, &TIssueTab::ckbKsefPatternClick);
    connect(ui->btnKsefPatternInfo, &QToolButton::clicked, this, [] {
        showMessageBox(mtInformation,
                       QStringLiteral("Możliwość podania z góry wartości całego zamówienia"));
    });
    // Installing a filter does not hand over its ownership; the watcher is deleted with the tab,
    // its parent.
    ui->chkSplitPayment->installEventFilter(new FocusWatcher(
        this, [this] { chkSplitPaymentEnter(); }, [this] { chkSplitPaymentExit(); }));

    // Currency and payment.
    connect(ui->cbbSetPaymentForm, &TavComboBox::OnExit, this, &TIssueTab::cbbSetPaymentFormExit);
    connect(ui->btnConfigPaymentForm, &QToolButton::clicked, this,
            &TIssueTab::btnConfigPaymentFormClick);
    connect(ui->cbbSetPaymentDate, &TavComboBox::OnExit, this, &TIssueTab::cbbSetPaymentDateExit);
    connect(ui->btnConfigPaymentDate, &QToolButton::clicked, this,
            &TIssueTab::btnConfigPaymentDateClick);
    connect(ui->cbbCurrency, &TavComboBox::OnExit, this, &TIssueTab::cbbCurrencyExit);
    connect(ui->edtExchangeRate, &TEditTav::OnExit, this, &TIssueTab::edtExchangeRateExit);
    // clicked comes from the user's click and not from setChecked, so choosing the rate source in
    // code does not run the currency handler.
    connect(ui->rbNbp, &QRadioButton::clicked, this, &TIssueTab::cbbCurrencyExit);
    connect(ui->rbEcb, &QRadioButton::clicked, this, &TIssueTab::cbbCurrencyExit);
    connect(ui->chkPrintExchangeRate, &TCheckBoxTav::OnClick, this,
            &TIssueTab::chkPrintExchangeRateClick);
    connect(ui->chkTableExchangeRate, &TCheckBoxTav::OnClick, this,
            &TIssueTab::chkTableExchangeRateClick);
    connect(ui->chkPrintCurrencyPLN, &TCheckBoxTav::OnClick, this,
            &TIssueTab::chkPrintCurrencyPLNClick);
    connect(ui->chkArchivalCurrency, &TCheckBoxTav::OnClick, this,
            &TIssueTab::chkArchivalCurrencyClick);
    connect(ui->btnDownloadCurrency, &QPushButton::clicked, this,
            &TIssueTab::btnDownloadCurrencyClick);
    connect(ui->chkPaidLeft, &TCheckBoxTav::OnClick, this, &TIssueTab::chkPaidLeftClick);

    // Comments.
    connect(ui->chkComments, &TCheckBoxTav::OnClick, this, &TIssueTab::chkCommentsClick);
    connect(ui->edtComments, &TavPlainTextEdit::OnExit, this, &TIssueTab::edtCommentsExit);
    connect(ui->edtExtraText, &TavPlainTextEdit::OnExit, this, &TIssueTab::edtExtraTextExit);
    connect(ui->sbpSelectTextComments, &QToolButton::clicked, this,
            [this] { setCommentMode(true); });
    connect(ui->sbpSelectImageComment, &QToolButton::clicked, this,
            [this] { setCommentMode(false); });
    connect(ui->cbpCommentImages, &TavComboBox::OnChange, this, &TIssueTab::cbpCommentImagesChange);
    connect(ui->sbpAddImageComment, &QToolButton::clicked, this,
            &TIssueTab::sbpAddImageCommentClick);
    connect(ui->sbpEditImageComment, &QToolButton::clicked, this,
            &TIssueTab::sbpEditImageCommentClick);

    // Output: every command runs the one pipeline with its mode.
    auto issue = [this](int mode) {
        // Asked at the click and not when connecting: the handlers are connected in the
        // constructor, while the pipeline comes only with init. Until then the output commands do
        // nothing.
        if (m_pipeline)
            m_pipeline->issueDocument(mode);
    };
    connect(ui->btnSave, &QPushButton::clicked, this, [issue] { issue(IssuePipeline::SaveOnly); });
    connect(ui->sbtnPreview, &QPushButton::clicked, this,
            [issue] { issue(IssuePipeline::Preview); });
    connect(ui->sbtnPrint, &QPushButton::clicked, this, [issue] { issue(IssuePipeline::Print); });
    connect(ui->sbtnPrintPDF, &QPushButton::clicked, this, [issue] { issue(IssuePipeline::Pdf); });
    connect(ui->sbtnPrintAndPdf, &QPushButton::clicked, this,
            [issue] { issue(IssuePipeline::PrintAndPdf); });
    TIssueItemsPanel *panel = ui->itemsPanel;
    connect(panel, &TIssueItemsPanel::saveRequested, this,
            [issue] { issue(IssuePipeline::SaveOnly); });
    connect(panel, &TIssueItemsPanel::previewRequested, this,
            [issue] { issue(IssuePipeline::Preview); });
    connect(panel, &TIssueItemsPanel::printRequested, this,
            [issue] { issue(IssuePipeline::Print); });
    connect(panel, &TIssueItemsPanel::pdfRequested, this, [issue] { issue(IssuePipeline::Pdf); });
    connect(panel, &TIssueItemsPanel::newDocumentRequested, this, &TIssueTab::btnNewClick);
    connect(panel, &TIssueItemsPanel::totalsChanged, this, &TIssueTab::showDocumentTotal);
    connect(panel, &TIssueItemsPanel::addWareRequested, this, &TIssueTab::btnAddWareClick);
    connect(ui->sbtnMail, &QPushButton::clicked, this, &TIssueTab::sbtnMailClick);
    connect(panel, &TIssueItemsPanel::mailRequested, this, &TIssueTab::sbtnMailClick);
}

// ---- helpers ----------------------------------------------------------------------------

DocumentTypes &TIssueTab::types()
{
    // A reference into the current item list: writing through it changes the document's own kind
    // record. It must not be kept across initAfterLogin, which replaces the list.
    return m_items->getDocumentTypes();
}

int TIssueTab::typeCode()
{
    return types().type;
}

bool TIssueTab::isCorrection()
{
    return types().correctionKind != 0;
}

bool TIssueTab::isStoredDocument()
{
    return m_items->isStored();
}

bool TIssueTab::databaseReady() const
{
    // Both conditions count: the data module can be ready while the connection has been lost.
    return isDatabaseReady() && DataAccessI::isConnected();
}

void TIssueTab::logError(const QString &where, const QString &text) const
{
    if (m_logging)
        m_logging->error(where + QStringLiteral(" ") + text);
}

QString TIssueTab::textTableField(const QString &field) const
{
    TFormDatabase *module = dataModule();
    Dataset *table = module ? module->component(QStringLiteral("Teksty")) : nullptr;
    // A missing module, a missing table and a closed one all give an empty text, which the caller
    // cannot tell from an empty field.
    if (!table || !table->isActive())
        return QString();
    DataAccess cursor(table, false);
    return cursor.getString(field, false);
}

void TIssueTab::setTextTableField(const QString &field, const QString &value)
{
    storeTextTableField(field, value);
}

void TIssueTab::loadTextTable()
{
    if (!isDatabaseReady())
        return;
    // A failed read is only logged, so the login goes on to the currencies; a box not yet reached
    // keeps its text.
    try {
        m_ui->edtExtraText->setPlainText(textTableField(QStringLiteral("dodatkowy")));
        m_ui->edtComments->setPlainText(textTableField(QStringLiteral("uwagi")));
    } catch (const std::exception &e) {
        logError(QStringLiteral("TFormMain::loadTextTable"), QString::fromUtf8(e.what()));
    }
}

// ---- new document -----------------------------------------------------------------------

void TIssueTab::btnNewClick()
{
    // The steps depend on their order: first the options changed by a loaded document are put
    // back, then the items and all traces of that document are cleared, then the kind's defaults
    // and the parties are filled in, and at the end the result is recorded as the unchanged state.
    // Without a database nothing is touched, so the current document stays.
    if (!databaseReady())
        return;
    // The first new document comes right after the start: what the tab shows then is the
    // payment form and term the program started with.
    if (!m_startPaymentKnown) {
        m_startPaymentForm = m_ui->cbbSetPaymentForm->currentText();
        m_startPaymentTerm = m_ui->cbbSetPaymentDate->currentText();
        m_startPaymentKnown = true;
    }
    m_splitPaymentChangedByUser = false;
    // The flag is cleared in any case, but the type goes back to 34 only if it is still 6; a kind
    // chosen since then is respected.
    if (m_advanceTypeSwitched) {
        m_advanceTypeSwitched = false;
        if (types().type == 6)
            types().type = 34;
    }
    // Must precede setStored(false) below, because it does its work only while the item list is
    // still marked as stored.
    restoreIssueOptions();
    m_autoNumber = true;
    renewSaveKey();
    // A locked issue date is carried over to the next document; an unlocked one moves to the
    // current day.
    if (!m_issueDateLocked)
        setIssueDates(currentDate());
    m_items->reset();
    m_items->setStored(false);
    // correctionBaseItems goes through m_correctionBase, so the base's items are reset while the
    // pointer is still set. The pointer is afterwards dropped without a delete.
    if (m_correctionBase) {
        if (ADocumentItems *baseItems = correctionBaseItems())
            baseItems->reset();
    }
    // A new document corrects nothing: no variant or corrected document of an earlier
    // correction stays behind.
    types().correctionSubtype = 0;
    m_correctionBase = nullptr;
    try {
        DataAccessI::reopenTable(18);
    } catch (const std::exception &e) {
        // A lost server has been told by the read itself; the new document stays in the window
        // and the schemes are read again at its number's next proposal.
        logError(QStringLiteral("TIssueTab::btnNewClick"), QString::fromUtf8(e.what()));
    }
    // Nobody has left the currency box here, so its handler is called directly. It works on the
    // currency that restoreIssueOptions may just have put back.
    cbbCurrencyExit();
    m_ui->edtPackageWeight->clear();
    m_ui->edtConditionsOfDelivery->clear();
    m_ui->memoExtraInformationForSeller->clear();
    m_ui->cbbRegistration->setCurrentText(QString());
    m_ui->edtOrder->clear();
    m_chosenAdvanceNumber.clear();
    for (QCheckBox *box :
         {static_cast<QCheckBox *>(m_ui->chkJpkTp), static_cast<QCheckBox *>(m_ui->chkJpkSw),
          static_cast<QCheckBox *>(m_ui->chkJpkFp), static_cast<QCheckBox *>(m_ui->chkJpkWew)})
        box->setChecked(false);
    m_ui->itemsPanel->clearForNewDocument();
    m_loadedCommentImageId = 0;
    m_loadedDocumentNumber.clear();
    m_loadedStoredParties.clear();
    m_loadedDocumentVersion.clear();
    // The notes of an abandoned invoice are never offered for deletion after a later save.
    m_loadedWzNumbers.clear();
    m_ui->cbbSetAdvanceType->setCurrentIndex(0);
    m_ui->chkDuplicate->setChecked(false);
    {
        // The new document starts with its kind's payment form and term, not with what the
        // last one was given; an issuer's default kind brings its own, and a default
        // customer's own form and term are put over them.
        const QScopedValueRollback bringsPayment(m_kindBringsPayment, true);
        reapplyDocumentOptions();
        applyKindPaymentDefaults();
        resetIssueParties();
    }
    // Comes after the parties, since an issuer's default kind may have changed the type. The
    // fingerprint has to be taken last: otherwise a customer filled in above would look like a
    // change made by the user.
    adaptToDocumentType();
    markContentStored();
}

QString TIssueTab::contentFingerprint() const
{
    // Joins the purchaser and all cells of the item table, with 0x1E before each row and 0x1F
    // before each cell. The separators keep "ab", "c" apart from "a", "bc", which would otherwise
    // give the same text. Dates, payment and the other header fields are not included, so changing
    // only those does not count as an unsaved change.
    QString text = m_ui->cbbSetPurchaser->currentText();
    if (const QAbstractItemModel *model = m_ui->itemsPanel->itemsModel()) {
        for (int row = 0; row < model->rowCount(); ++row) {
            text += QChar(0x1E);
            for (int column = 0; column < model->columnCount(); ++column)
                text += QChar(0x1F) + model->data(model->index(row, column)).toString();
        }
    }
    return text;
}

bool TIssueTab::hasUnsavedChanges() const
{
    // Until a first state has been recorded there is nothing to compare with, and without a
    // database the answer is no as well.
    if (!m_storedContentKnown || !databaseReady())
        return false;
    // A document without lines cannot be saved: there is nothing to keep, and no question.
    if (!holdsLines())
        return false;
    return contentFingerprint() != m_storedContent;
}

bool TIssueTab::holdsLines() const
{
    return m_items && m_items->count() > 0;
}

void TIssueTab::markContentStored()
{
    // The flag is needed beside the text because an empty fingerprint is a valid state: no
    // purchaser and no rows.
    m_storedContent = contentFingerprint();
    m_storedContentKnown = true;
}

void TIssueTab::restoreIssueOptions()
{
    // For a document that is not marked as stored the options on show are left alone. Otherwise
    // m_savedState must already hold the values from before the loading, as they are all written
    // back without a check.
    if (!isStoredDocument())
        return;
    const SavedIssueTabState &s = m_savedState;
    m_ui->edtExtraText->setPlainText(s.extraText);
    m_ui->chkExtraText->setChecked(s.extraTextTicked);
    m_ui->chkComments->setChecked(s.commentsTicked);
    m_ui->edtComments->setPlainText(s.commentText);
    m_ui->edtComments->setEnabled(s.commentsEnabled);
    setCommentMode(s.commentsVisible);
    // The picture list matters only in picture mode. It is read anew before the saved name is
    // looked up, so the search runs on current entries.
    if (!s.commentsVisible) {
        reloadCommentImages();
        showCommentImage(s.commentImageName, true);
    }
    // Set after the mode switch, so that the saved state of the picture has the last word over
    // whatever the switch did to it.
    m_ui->imageComment->setVisible(s.imageCommentVisible);
    m_ui->imageComment->setEnabled(s.imageCommentEnabled);
    setDeliveryMonthMode(s.deliveryMonthMode);
    // These three options come from the currency settings and not from the saved state; the object
    // is missing until init has run.
    if (m_currencies) {
        m_ui->chkPrintExchangeRate->setChecked(m_currencies->getPrintRate());
        m_ui->chkTableExchangeRate->setChecked(m_currencies->getPrintTableNumber());
        m_ui->chkPrintCurrencyPLN->setChecked(m_currencies->getPrintSumPln());
    }
    m_ui->cbbCurrency->setCurrentIndex(s.currencyIndex);
    m_ui->cbbTaxExemption->setCurrentIndex(s.taxExemptionIndex);
    m_ui->edtTaxExemption->setText(s.taxExemptionText);
    m_ui->cbTaxExemptionVisibility->setChecked(s.taxExemptionVisibility);
}

// ---- IIssueTabState -------------------------------------------------------------------------

ADocumentItems *TIssueTab::documentItems()
{
    return m_items.get();
}

QString TIssueTab::documentNumber() const
{
    return m_ui->edtSetDocumentNr->text();
}

QString TIssueTab::vendorIdent() const
{
    return m_ui->cbbSetVendor->currentText();
}

QString TIssueTab::purchaserIdent() const
{
    return m_ui->cbbSetPurchaser->currentText();
}

QWidget *TIssueTab::fieldWidget(IssueField field) const
{
    // A field without a case ends in null. checkRequiredField then takes it as filled in, and
    // focusField does nothing, so a new IssueField needs its entry here to have any effect.
    switch (field) {
    case IssueField::DocumentNumber:
        return m_ui->edtSetDocumentNr;
    case IssueField::DocumentType:
        return m_ui->cbbDocumentType;
    case IssueField::Vendor:
        return m_ui->cbbSetVendor;
    case IssueField::ReasonOfCorrection:
        return m_ui->edtReasonOfCorrection;
    case IssueField::Purchaser:
        return m_ui->cbbSetPurchaser;
    case IssueField::AmountPaidIn:
        // This box belongs to the items panel and is looked up by its object name; the result is
        // null if the name does not match.
        return m_ui->itemsPanel->findChild<QWidget *>(QStringLiteral("edtAmountPaidIn"));
    case IssueField::TaxExemption:
        return m_ui->edtTaxExemption;
    case IssueField::ExchangeRate:
        return m_ui->edtExchangeRate;
    }
    return nullptr;
}

bool TIssueTab::checkRequiredField(IssueField field, int messageNumber)
{
    QWidget *widget = fieldWidget(field);
    // isVisibleTo asks whether the field would show if the tab did, so the answer does not depend
    // on the tab being on screen. A field hidden for the present kind is not demanded.
    if (!widget || !widget->isVisibleTo(this))
        return true;
    QString text;
    // Texts are read from line edits and combo boxes only. A widget of another class would leave
    // the text empty and be refused each time, so adding one calls for a branch here.
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        text = edit->text();
    else if (auto *combo = qobject_cast<QComboBox *>(widget))
        text = combo->currentText();
    if (!text.trimmed().isEmpty())
        return true;
    // The catalogue's "record not chosen" does not say which: the box is named after it.
    const char *missing = field == IssueField::Vendor      ? "Sprzedawca"
                          : field == IssueField::Purchaser ? "Nabywca / NIP"
                                                           : nullptr;
    // The addition is made for message 111 alone, and only for two fields: a missing purchaser
    // gets the catalogue's text followed by "Wybierz: „Nabywca / NIP”.", while a missing document
    // number gets the plain text.
    const Information message = getMessageInformation(messageNumber, QString());
    if (messageNumber == 111 && missing)
        showMessageBox(message.first, message.second + QStringLiteral(" Wybierz: \u201E")
                                          + QString::fromUtf8(missing) + QStringLiteral("\u201D."));
    else
        showMessageBox(message.first, message.second);
    focusField(field);
    return false;
}

void TIssueTab::focusField(IssueField field)
{
    QWidget *widget = fieldWidget(field);
    if (!widget)
        return;
    // A field on a hidden page of the lower page control is brought forward first.
    for (QWidget *w = widget; w && w != this; w = w->parentWidget()) {
        // indexOf gives -1 for a widget that is not a page, so the climb goes on through the
        // parents until the page holding the field is met. It stops at the tab itself for fields
        // outside the page control.
        const int index = m_ui->PageControl2->indexOf(w);
        if (index >= 0) {
            m_ui->PageControl2->setCurrentIndex(index);
            break;
        }
    }
    focusIfPossible(widget);
}

bool TIssueTab::isCorrectionPageVisible() const
{
    return m_ui->PageControl2->isTabVisible(m_ui->PageControl2->indexOf(m_ui->TabMainCorrection));
}

bool TIssueTab::printPurchaserNip() const
{
    return m_ui->chkPurchaserNIP->isChecked();
}

int TIssueTab::purchaserEntryCount() const
{
    return m_ui->cbbSetPurchaser->count();
}

void TIssueTab::selectPurchaserEntry(int index)
{
    // Setting the index in code does not leave the box, so its OnExit handler will not take over
    // the purchaser; the next call does that work.
    m_ui->cbbSetPurchaser->setCurrentIndex(index);
    changeWystawNabywca(true);
}

void TIssueTab::confirmItemRow()
{
    // Rows can be confirmed only in the database list; before login there is nothing to do.
    if (!m_documentItems)
        return;
    try {
        m_ui->itemsPanel->btnConfirmItemClick();
    } catch (const std::exception &e) {
        // An empty or moving work table: the totals are refreshed at the next change.
        logError(QStringLiteral("TFormMain::btnConfirmItemClick"), QString::fromUtf8(e.what()));
    }
}

bool TIssueTab::applyAmountPaidIn()
{
    auto *edit = m_ui->itemsPanel->findChild<TEditTav *>(QStringLiteral("edtAmountPaidIn"));
    if (!edit)
        return true;
    // An empty box counts as 0 and is accepted. Text that cannot be read as an amount is logged,
    // shown under the box's own label and answered with false before setAmountPaidIn is reached,
    // so the panel keeps the amount it had.
    double paid = 0.0;
    const QString typed = edit->text();
    if (!typed.trimmed().isEmpty() && !tryParseAmount(typed, 2, &paid)) {
        const auto *label
            = m_ui->itemsPanel->findChild<QLabel *>(QStringLiteral("lblAmountPaidIn"));
        const QString cause = namedFieldRefusal(label ? label->text() : QStringLiteral("Wpłacono"),
                                                amountNotReadReason(typed));
        logError(QStringLiteral("TIssueTab::applyAmountPaidIn"), cause);
        showMessageBox(mtWarning, cause);
        return false;
    }
    // The amount is rounded to two places before it is handed over, and the remaining sum is
    // refreshed after that, so it is worked out from the new value.
    m_ui->itemsPanel->setAmountPaidIn(roundHalfUp(paid, 2));
    m_ui->itemsPanel->refreshPaidAndRemaining();
    return true;
}

QString TIssueTab::exchangeRateText() const
{
    return m_ui->edtExchangeRate->text();
}

QString TIssueTab::currencyText() const
{
    return m_ui->cbbCurrency->currentText();
}

bool TIssueTab::exemptionOnInvoice() const
{
    return m_ui->cbTaxExemptionVisibility->isChecked();
}

int TIssueTab::exemptionTypeIndex() const
{
    return m_ui->cbbTaxExemption->currentIndex();
}

QString TIssueTab::exemptionText() const
{
    return m_ui->edtTaxExemption->text();
}

void TIssueTab::showExemptionPage()
{
    const int index = m_ui->PageControl2->indexOf(m_ui->tsTaxExemption);
    // The page is normally hidden, so its tab is made visible before it is brought to the front.
    m_ui->PageControl2->setTabVisible(index, true);
    m_ui->PageControl2->setCurrentIndex(index);
}

IssueHeaderValues TIssueTab::headerValues() const
{
    // A copy of the fields at the moment of the call: changes made in the window afterwards do not
    // reach it. Nothing is checked here, so texts may be empty.
    IssueHeaderValues v;
    v.placeOfIssue = m_ui->edtSetPlaceOfIssue->text();
    v.paymentForm = m_ui->cbbSetPaymentForm->currentText();
    v.paymentTerm = m_ui->cbbSetPaymentDate->currentText();
    v.issueDate = m_ui->dtSetDateOfIssue->date();
    v.paymentDate = m_ui->dtSetPaymentDate->date();
    v.deliveryDate = m_ui->dtSetDateOfDeliveryOrService->date();
    v.orderReference = m_ui->edtOrder->text();
    v.economicEvent = m_ui->cbbTaxEvent->currentText();
    v.ledgerColumn = m_ui->cbbTaxBookColumn->currentText();
    v.registration = m_ui->cbbRegistration->currentText();
    v.jpkFlags = getJpkFlags();
    v.splitPayment = m_ui->chkSplitPayment->isChecked();
    v.printCollection = m_ui->chkPrintCollection->isChecked();
    return v;
}

IssueSignatureValues TIssueTab::signatureValues() const
{
    IssueSignatureValues v;
    v.sellerSignature = m_ui->cbbSellerSignature->currentText();
    v.printPurchaserName = m_ui->chkPrintPurchaserName->isChecked();
    v.purchaserSignature = m_ui->edtPurchaserSignature->text();
    // A ticked box that is disabled counts as off, so comments are not used where the box is
    // locked.
    v.commentsOn = m_ui->chkComments->isChecked() && m_ui->chkComments->isEnabled();
    // isHidden looks at the memo's own state and so tells text mode from picture mode even while
    // the tab is not on screen, when isVisible would be false in both.
    v.commentMemoVisible = !m_ui->edtComments->isHidden();
    v.commentText = m_ui->edtComments->toPlainText();
    v.commentImageText = m_ui->cbpCommentImages->currentText();
    v.extraTextOn = m_ui->chkExtraText->isChecked();
    v.extraText = m_ui->edtExtraText->toPlainText();
    return v;
}

IssueKindValues TIssueTab::kindValues() const
{
    IssueKindValues v;
    v.recipientOn = m_ui->chkRecipient->isChecked();
    v.recipientIdent = m_ui->cbbSetRecipient->currentText();
    v.reasonOfCorrection = m_ui->edtReasonOfCorrection->text();
    v.correctedKsefNumber = m_ui->edtKsefNo->text();
    v.chosenAdvanceNumber = m_chosenAdvanceNumber;
    // Taken from the panel's total and not from a field of the tab.
    v.previousPaymentsAmount = m_ui->itemsPanel->previousAdvancesTotal();
    // The callback is optional; when none has been set, the integration counts as switched off.
    v.ksefIntegration = m_settingsAccess.ksefIntegration && m_settingsAccess.ksefIntegration();
    v.qrCodePayment = m_ui->ckbQrCodePayment->isChecked();
    v.ksefPattern = m_ui->ckbKsefPattern->isChecked();
    v.invoiceAdvanceTypeText = m_ui->cbbInvoiceAdvanceType->currentText();
    v.languageText = m_ui->cbbLanguage->currentText();
    v.reverseCharge = m_ui->chkReverseCharge->isChecked();
    v.packageWeight = m_ui->edtPackageWeight->text();
    v.conditionsOfDelivery = m_ui->edtConditionsOfDelivery->text();
    v.extraInformationForSeller = m_ui->memoExtraInformationForSeller->toPlainText();
    v.orderTitle = m_ui->cbbOrder->currentText();
    v.issueHeading = m_ui->cbbIssue->currentText();
    v.pricesOnPrintout = m_ui->chkPrices->isChecked();
    return v;
}

IMainDocument *TIssueTab::correctionBase() const
{
    // Borrowed, and null for a document that corrects nothing. btnNewClick clears it, so it should
    // be fetched afresh and not kept.
    return m_correctionBase;
}

int TIssueTab::commentImageIdInUse() const
{
    if (!m_ui->chkComments->isChecked() || m_ui->gbImageControls->isHidden())
        return 0;
    // An entry begins with its number and a colon: "12: logo" gives 12. Text without a colon is
    // read whole, and anything that is not a number gives 0, the same answer as for no picture in
    // use.
    return m_ui->cbpCommentImages->currentText().section(QLatin1Char(':'), 0, 0).trimmed().toInt();
}

bool TIssueTab::refreshAfterSave() const
{
    return m_ui->chkRefreshAfterSave->isChecked();
}

Numeration &TIssueTab::currentNumeration()
{
    // Returns a reference, which cannot stand for "none", so a scheme is created here when init
    // has not done it yet.
    if (!numerationHolder())
        numerationHolder() = std::make_unique<Numeration>();
    return *numerationHolder();
}

bool TIssueTab::isKsefCombinedMode() const
{
    // "Tryb łączony" is the first entry of the mode list.
    return m_settingsAccess.einvoiceModeIndex && m_settingsAccess.einvoiceModeIndex() == 0;
}

bool TIssueTab::isIssueTabShown() const
{
    // Only the nearest page control above the tab decides, by whether its current page is this tab
    // or holds it. Further page controls higher up are not asked.
    const QWidget *child = this;
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            QWidget *current = tabs->currentWidget();
            return current && (current == child || current->isAncestorOf(this));
        }
        child = w;
    }
    // Shown alone (no page control around it), the tab is its own active page.
    return true;
}

void TIssueTab::setOutputCommandsEnabled(bool enabled)
{
    // Saving follows the flag for every kind. For type 11, a call with true therefore enables this
    // button and leaves the four below disabled.
    m_ui->btnSave->setEnabled(enabled);
    // A purchase invoice keeps its output buttons disabled whatever the pipeline does.
    const bool output = enabled && typeCode() != 11;
    for (QWidget *w :
         {static_cast<QWidget *>(m_ui->sbtnPreview), static_cast<QWidget *>(m_ui->sbtnPrint),
          static_cast<QWidget *>(m_ui->sbtnPrintPDF),
          static_cast<QWidget *>(m_ui->sbtnPrintAndPdf)})
        w->setEnabled(output);
}

// ---- IIssueItemsHost ----------------------------------------------------------------------

QString TIssueTab::paymentFormText()
{
    return m_ui->cbbSetPaymentForm->currentText();
}

ADocumentItems *TIssueTab::correctionBaseItems()
{
    // Null without a correction, and also if the base has no items to give, so callers have to
    // test the result.
    return m_correctionBase ? m_correctionBase->getItems() : nullptr;
}

void TIssueTab::setSplitPaymentTicked(bool ticked)
{
    m_ui->chkSplitPayment->setChecked(ticked);
}

void TIssueTab::setExemptionBasisNeeded(bool needed)
{
    // While a basis is needed, its page is shown and the box is ticked and locked, so the user
    // cannot take it off the invoice. When the need ends, the page is hidden and the box unlocked,
    // but the tick stays as it is.
    const int index = m_ui->PageControl2->indexOf(m_ui->tsTaxExemption);
    m_ui->PageControl2->setTabVisible(index, needed);
    if (needed)
        m_ui->cbTaxExemptionVisibility->setChecked(true);
    m_ui->cbTaxExemptionVisibility->setEnabled(!needed);
}
