#include "TFormMain.h"

#include "IssueItemsPanel.h"
#include "IssuePipeline.h"
#include "TIssueTab.h"
#include "ui_TFormMain.h"

#include <ConnectionLoss.h>
#include <KsefWorker.h>
#include <AdvancedSettingsLogic.h>
#include <Converter.h>
#include <DataAccess.h>
#include <ArchivedDatabase.h>
#include <DataPlace.h>
#include <ExternalPrograms.h>
#include <Files.h>
#include <FormUtilities.h>
#include <IConfiguration.h>
#include <IExportImport.h>
#include <IIniFile.h>
#include <ILogging.h>
#include <IMutex.h>
#include <ISettings.h>
#include <InputDialogs.h>
#include <InformationWindows.h>
#include <LocalPrinters.h>
#include <MainDocument.h>
#include <MessageBox.h>
#include <MessageCatalogue.h>
#include <Numeration.h>
#include <OlderRrCorrectionMove.h>
#include <SchemaDdl.h>
#include <ServerMaintenance.h>
#include <Classnotes.h>
#include <CurrenciesF.h>
#include <Sorting.h>
#include <Service.h>
#include <Password.h>
#include <Purchaser.h>
#include <QuestionCatalogue.h>
#include <StartupError.h>
#include <TBitBtnTav.h>
#include <TCheckBoxTav.h>
#include <TDBGridTav.h>
#include <TFormDatabase.h>
#include <TFormDatabaseLogin.h>
#include <TFormJpk.h>
#include <TLabelTav.h>
#include <TSpeedButtonTav.h>
#include <TableIndex.h>
#include <TComboBoxTav.h>
#include <TEditTav.h>
#include <TGroupBoxTav.h>
#include <TRadioGroupTav.h>
#include <Ware.h>
#include <Weakmethods.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMap>
#include <QMessageBox>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <iterator>
#include <optional>
#include <utility>

namespace {

constexpr int kMinimumWidth = 800;
constexpr int kMinimumHeight = 560;

// The status line, wrapped to the window's width: as tall as its text is at the width it has
// now. A plain wrapped label asks the status bar for the height of its text at its narrowest,
// and the bar, laid out again, would take the lists' rows.
class StatusLineLabel : public QLabel
{
public:
    using QLabel::QLabel;

    QSize sizeHint() const override { return {QLabel::sizeHint().width(), heightAt(width())}; }
    QSize minimumSizeHint() const override { return {0, heightAt(width())}; }
    // The height follows the width through the hints above; the status bar's own
    // height-for-width answer is taken at its narrowest and is far too tall.
    bool hasHeightForWidth() const override { return false; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        if (heightAt(event->size().width()) != heightAt(event->oldSize().width()))
            updateGeometry();
    }

private:
    int heightAt(int width) const
    {
        // Before it has a width, or with no text yet, one line.
        const QMargins margins = contentsMargins();
        const int line = fontMetrics().height() + margins.top() + margins.bottom();
        return std::max(width > 0 ? heightForWidth(width) : -1, line);
    }
};

const QString kMainForm = QStringLiteral("MainForm");
const QString kAdmin = QStringLiteral("Admin");
const QString kNotices = QStringLiteral("Komunikaty");

// The upgrade's record of tables it had to leave without their primary key, and the table
// into which it set aside pictures too large for the program.
const QString kTablesWithoutKey = QStringLiteral("TablesWithoutKey");
const QString kOversizedImages = QStringLiteral("IMAGES_OVERSIZED");
const QString kOversizedImagesNotice = QStringLiteral("ImagesOversizedInfo");
// The numbers of the older RR corrections the start left among the RR purchase corrections
// (a sales correction holds each number), and those the user has been told of.
const QString kRrCorrectionsInPlace = QString::fromLatin1(OlderRrCorrectionMove::KeptInPlaceKey);
const QString kRrCorrectionsInPlaceTold = QStringLiteral("OlderRrCorrectionsInPlaceTold");

// Archive pages 1 to 12 and the table whose rows make each worth showing.
const char *const kArchivePageTables[] = {nullptr,
                                          "ZLECENIA",
                                          "ZBIORCZE",
                                          "FAKTURY_PROFORMA",
                                          "ZAKUPOWE",
                                          "FAKTURY_KORYG",
                                          "INVOICE_ADVANCE",
                                          "FAKTURY_ZAL",
                                          "FAKTURY_EXPO",
                                          "FAKTURY_NOTY",
                                          "KP",
                                          "FAKTURY_ZAGR",
                                          "FAKTURY_KORYG_RR"};

// The grid layouts kept in the columns folder, by file and grid.
struct ColumnLayout
{
    const char *file;
    const char *grid;
};
const ColumnLayout kColumnLayouts[] = {
    {"MainPozycje.col", "DBGrid_Pozycje"},
    {"Towary2.col", "DBGrid_Towary"},
    {"Kontrahenci.col", "DBGrid_Kontrahenci"},
    {"Sprzedawcy.col", "DBGrid_Sprzedawcy"},
    {"Ksiega.col", "dbgrdPKPiR"},
    {"Zakupowa.col", "dbgrdFaktury7"},
    {"Veverad.col", "dbgrdFaktury0"},
    {"Zlecenia.col", "dbgrdArchiwum20"},
    {"ProForma.col", "dbgrdFaktury1"},
    {"Korygujace.col", "dbgrdFaktury4"},
    {"Zaliczkowe.col", "dbgrdFaktury3"},
    {"InvoiceAdvance.col", "dbgrdInvoiceAdvance"},
    {"Eksportowe.col", "dbgrdFaktury2"},
    {"NotyK.col", "dbgrdArchiwumNoty"},
    {"KP.col", "dbgrdDizadav6"},
    {"Zagraniczne.col", "dbgrdFakturyZagraniczne"},
    {"KorygujaceRR.col", "dbgrdKorygujaceRR"},
    {"WystPozycje.col", "dbgrdWystawionePozycje"},
};

// The layouts are read only after the program itself has written all of them once.
constexpr int kColumnsWritten = 22;

QString chooseArchiveWithDialog(QWidget *owner, bool save, const QString &folder,
                                const QString &proposedName, const QString &filter)
{
    QFileDialog dialog(owner, QString(), folder, filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save) {
        dialog.setDefaultSuffix(QStringLiteral("zip"));
        dialog.selectFile(proposedName);
    }
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Szukaj w:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Nazwa pliku:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Pliki typu:"));
    dialog.setLabelText(QFileDialog::Accept,
                        save ? QStringLiteral("Zapisz") : QStringLiteral("Otwórz"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Anuluj"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

TFormMain::ArchiveFileChooser &archiveFileChooser()
{
    static TFormMain::ArchiveFileChooser chooser = chooseArchiveWithDialog;
    return chooser;
}

// Button captions are the dictionary's keys, line breaks written as in the dictionary; on
// screen a line break is one new line.
QString shownCaption(const QString &key)
{
    QString text = translateText(key);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

// The caption of the amount left after the vouchers, before its currency code.
QString remainingAfterKpCaption()
{
    return translateText(QStringLiteral("Po korektach i wpłatach pozostało do zapłaty ("));
}

// The amount left and its caption keep one width whichever row of the list is current: that
// of the largest amount the list shows, in bold, and of a three-letter currency code. The
// row of buttons beside them then breaks, if it must, at the same place for every document,
// so the list under it does not move as the user goes from row to row, and neither text is
// ever cut.
void reserveRemainingAfterKpRoom(QLabel *caption, QLabel *value)
{
    caption->setMinimumWidth(caption->fontMetrics().horizontalAdvance(remainingAfterKpCaption()
                                                                      + QStringLiteral("WWW):")));
    QFont bold = value->font();
    bold.setBold(true);
    value->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(formatNumber(9999999.99, 2)));
    for (QLabel *label : {caption, value}) {
        QSizePolicy policy = label->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        label->setSizePolicy(policy);
    }
}

// The error line of a set-up step: its name, a blank and the reason.
void logStepError(ILogging *logging, const char *step, const std::exception &e)
{
    if (logging)
        logging->error(QString::fromLatin1(step) + QLatin1Char(' ') + QString::fromUtf8(e.what()));
}

QString quotedName(const QString &text)
{
    return QStringLiteral("\u201E") + text + QStringLiteral("\u201D");
}

// What a restore over a database shared on a server means, said before anything is replaced:
// every workstation loses what it saved after the archive was made, and which documents that
// is (kept afterwards only in the safety archive of the data replaced). Reading the archive
// may fail; the user is told why and still decides.
QString sharedRestoreWarning(QWidget *owner, const fb::ConnectionParams &server,
                             const QString &archive, IConfiguration *configuration,
                             ILogging *logging)
{
    QString text = QStringLiteral("Baza danych jest wspólna (serwer ") + quotedName(server.server)
                   + QStringLiteral(", plik ") + quotedName(server.path)
                   + QStringLiteral("): odtworzenie zastąpi dane wszystkich stanowisk, które na "
                                    "niej pracują.\n");
    QString reason;
    std::optional<MissingDocuments> missing;
    {
        // Unpacking, restoring and comparing the archive of a large database takes a while: it
        // runs beside the window, which stays painted under a progress window and takes no
        // input meanwhile.
        std::unique_ptr<QThread> worker(QThread::create([&] {
            missing = documentsSavedAfterArchive(server, archive, configuration, &reason);
        }));
        TProgressBarForm *progress
            = showProgressForm(owner, QStringLiteral("Trwa porównywanie archiwum z danymi..."));
        QEventLoop loop;
        QTimer step;
        step.setInterval(200);
        QObject::connect(&step, &QTimer::timeout, &loop, [progress] {
            stepProgressForm(progress, 2);
        });
        // Queued to this thread: a worker that ends before the loop starts still ends it.
        QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
        worker->start();
        step.start();
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        worker->wait();
        closeProgressForm(progress);
    }
    if (!missing) {
        if (logging)
            logging->error(QStringLiteral("TFormMain::btnMainImportClick the documents missing "
                                          "from the archive ")
                           + archive + QStringLiteral(" cannot be named: ") + reason);
        return text
               + QStringLiteral("Nie można wskazać dokumentów zapisanych w tej bazie po "
                                "wykonaniu archiwum ")
               + quotedName(QDir::toNativeSeparators(archive)) + QStringLiteral(": ") + reason
               + QLatin1Char('.');
    }
    if (missing->count == 0)
        return text + QStringLiteral("Wszystkie dokumenty tej bazy są również w archiwum.");
    QString last = quotedName(missing->lastNumber);
    if (missing->lastDate.isValid())
        last += QStringLiteral(" z dnia ")
                + missing->lastDate.toString(QStringLiteral("dd.MM.yyyy"));
    text += QStringLiteral("Dokumenty zapisane w tej bazie po wykonaniu archiwum (nie ma ich w "
                           "archiwum): ")
            + QString::number(missing->count);
    if (missing->count == 1)
        text += QStringLiteral(" (") + last + QStringLiteral(").");
    else
        text += QStringLiteral(", ostatni z nich ") + last + QLatin1Char('.');
    return text
           + QStringLiteral(" Po odtworzeniu pozostaną tylko w kopii bezpieczeństwa bieżących "
                            "danych, którą program zapisze przed odtworzeniem.");
}

} // namespace

TFormMain::TFormMain(QWidget *owner)
    : QMainWindow(owner)
    , m_ui(std::make_unique<Ui::TFormMain>())
{
    m_ui->setupUi(this);
    // Below this the tabs' controls overlap and the lists show no row.
    setMinimumSize(kMinimumWidth, kMinimumHeight);

    // The shop, JPK, KSeF-page and about buttons stand at the top right, beside the tabs.
    m_ui->ZakladkaMain->setCornerWidget(m_ui->pnlTopRight, Qt::TopRightCorner);

    // The issue tab needs more room than the window's default size (and a small laptop
    // screen) gives it: below its own minimum it scrolls instead of pressing its controls
    // over each other.
    auto *issueScroll = new QScrollArea(m_ui->TabSheet1);
    issueScroll->setObjectName(QStringLiteral("scrollIssueTab"));
    issueScroll->setWidgetResizable(true);
    issueScroll->setFrameShape(QFrame::NoFrame);
    m_issueTab = new TIssueTab(issueScroll);
    issueScroll->setWidget(m_issueTab);
    issueScroll->viewport()->installEventFilter(m_issueTab);
    auto *issueLayout = new QVBoxLayout(m_ui->TabSheet1);
    issueLayout->setContentsMargins(0, 0, 0, 0);
    issueLayout->addWidget(issueScroll);

    // Which data the window works on is always in sight: two workstations that both issue
    // invoices must be in the same database, and one left on its own file issues numbers
    // the shared database also gives.
    m_dataPlace = new StatusLineLabel(this);
    m_dataPlace->setObjectName(QStringLiteral("lblDataPlace"));
    m_dataPlace->setWordWrap(true);
    m_dataPlace->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_dataPlace->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    statusBar()->setSizeGripEnabled(false);
    statusBar()->addWidget(m_dataPlace, 1);

    m_ui->lblKpRemainingCaption->hide();
    m_ui->lblKpRemaining->hide();
    reserveRemainingAfterKpRoom(m_ui->lblKpRemainingCaption, m_ui->lblKpRemaining);

    buildArchiveTab();
    buildLedgerTab();
    setUpArchiveMail();

    setupSettingsTab();
    setupPartyTabs();
    buildKsefPanel();
    buildKsefArchiveButtons();
    finishFormLoading(this);
    setButtonTexts();
    hideUnbuiltButtons();

    connect(SingleInstanceNotifier::instance(), &SingleInstanceNotifier::raiseRequested, this,
            &TFormMain::raiseFromAnotherStart);
    // Closing the main window ends the program through its normal shutdown.
    connect(m_ui->btnWyjscie, &QAbstractButton::clicked, this, &TFormMain::close);
    connect(m_ui->btnMainBack, &QAbstractButton::clicked, this, &TFormMain::btnMainBackClick);
    connect(m_ui->btnMainNext, &QAbstractButton::clicked, this, &TFormMain::btnMainNextClick);
    connect(m_ui->btnMainPolacz, &QAbstractButton::clicked, this, &TFormMain::btnMainPolaczClick);
    connect(m_ui->btnMainExport, &QAbstractButton::clicked, this, &TFormMain::btnMainExportClick);
    connect(m_ui->btnMainImport, &QAbstractButton::clicked, this, &TFormMain::btnMainImportClick);
    connect(m_ui->btnMainPomoc, &QAbstractButton::clicked, this, &TFormMain::btnMainPomocClick);
    connect(m_ui->btnMainInfo, &QAbstractButton::clicked, this, &TFormMain::btnMainInfoClick);
    connect(m_ui->btnMainKoperty, &QAbstractButton::clicked, this,
            &TFormMain::btnMainKopertyClick);
    connect(m_ui->btnJpk, &QAbstractButton::clicked, this, &TFormMain::btnJpkClick);
    connect(m_ui->btnMainKalkulacje, &QAbstractButton::clicked, this,
            &TFormMain::btnMainKalkulacjeClick);
    connect(m_ui->btnMainNotes, &QAbstractButton::clicked, this, &TFormMain::btnMainNotesClick);
    connect(m_ui->btnProductImage, &QAbstractButton::clicked, this, [this] {
        if (m_configuration)
            openWebPage(m_configuration->getWebSite());
    });
    connect(m_ui->btnShop, &QAbstractButton::clicked, this, [this] {
        if (m_configuration)
            openWebPage(m_configuration->getShopPage());
    });
    connect(m_ui->btnKsefWebPage, &QAbstractButton::clicked, this, [this] {
        if (m_configuration)
            openWebPage(m_configuration->getKsefInfoPage());
    });
    // Selecting a page in code (set-up, back and next) neither records a visit nor
    // refreshes: only the user's own choice of a tab does.
    connect(m_ui->ZakladkaMain, &QTabWidget::currentChanged, this, [this] {
        if (!m_navigating)
            ZakladkaMainChange();
    });
    connect(m_ui->ZakladkiArchiwum, &QTabWidget::currentChanged, this, [this] {
        if (!m_navigating && m_ui->ZakladkaMain->currentIndex() == Archiwum)
            ZakladkiArchiwumChange();
    });
    // A lost connection's message says the document stays in its window only where one does:
    // the issue tab holding lines, or a document's window of its own over this one (a note, a
    // voucher, a warranty). The list tabs, an empty issue tab and the other dialogs (lists,
    // settings, JPK) hold no document.
    ConnectionLoss::setDocumentInWindowQuery([this] {
        QWidget *modal = QApplication::activeModalWidget();
        // A message box over a window speaks for that window.
        while (modal && modal != this && qobject_cast<QMessageBox *>(modal))
            modal = modal->parentWidget() ? modal->parentWidget()->window() : nullptr;
        if (modal && modal != this)
            return modal->property(ConnectionLoss::DocumentWindowProperty).toBool();
        return m_ui->ZakladkaMain->currentIndex() == Wystaw && m_issueTab->holdsLines();
    });
}

TFormMain::~TFormMain()
{
    ConnectionLoss::setDocumentInWindowQuery({});
    // A refresh behind the documents tab may be waiting for an answer to its message.
    if (m_ksefRefresh) {
        m_ksefRefresh->cancel();
        waitForKsefWork();
    }
    // The issue tab only borrows the corrected document.
    if (m_issueTab)
        m_issueTab->setCorrectionBase(nullptr);
    if (TFormDatabase *module = dataModule(); module && module->eventTarget() == this)
        module->setEventTarget(nullptr);
}

void TFormMain::init(IConfiguration *configuration, IPostCodes *postCodes, ISettings *settings,
                     ILogging *logging, IMailService *mailService, IIniFile *iniFile,
                     FakturyPrintSettings *printSettings, IExportImport *exportImport)
{
    m_configuration = configuration;
    m_postCodes = postCodes;
    m_settings = settings;
    m_logging = logging;
    m_mailService = mailService;
    m_iniFile = iniFile;
    m_printSettings = printSettings;

    m_startupPassword
        = createPassword(PasswordKindSet, configuration->getPasswordFilePath(), logging);

    m_exportImport = exportImport;
    if (m_exportImport)
        m_exportImport->setOwner(this);

    // The delivery-month mode, the numbering, currencies and party records and the
    // correction base belong to the issue tab.
    m_issueTab->init(configuration, postCodes, settings, logging, mailService, iniFile,
                     printSettings);
    // A kind's notice chosen by the stored settings opens with the other start-up notices,
    // over the finished window.
    m_issueTab->holdKindNotices();

    m_sorting = createSorting(iniFile);

    if (printSettings && iniFile)
        m_advancedSettings = std::make_unique<AdvancedSettingsLogic>(printSettings, iniFile);
    // The issue tab's printouts follow the advanced switches (page numbers).
    if (m_issueTab->pipeline()) {
        m_issueTab->pipeline()->setAdvancedSettings(m_advancedSettings.get());
        // Saved documents of e-invoice kinds go to KSeF in the combined mode.
        m_issueTab->pipeline()->setEInvoiceGenerator(this);
    }
    IssueTabSettingsAccess access;
    access.ksefIntegration = [this] { return isKsefIntegrationOn(); };
    access.ksefToken = [this] { return ksefToken(); };
    access.einvoiceModeIndex = [this] { return ksefModeIndex(); };
    m_issueTab->setSettingsAccess(access);
}

void TFormMain::initAfterLogin()
{
    // The data module's list and item-row events reach the tabs through the window.
    if (TFormDatabase *module = dataModule()) {
        module->setEventTarget(this);
        // A connection attached again after the server was lost has its lists closed: the
        // one shown is read again once the action that attached has run.
        QObject::connect(ConnectionLoss::notifier(), &ConnectionLoss::Notifier::aboutToAttachAgain,
                         this, &TFormMain::keepArchiveRowBeforeReattach, Qt::UniqueConnection);
        QObject::connect(ConnectionLoss::notifier(), &ConnectionLoss::Notifier::attachedAgain, this,
                         &TFormMain::refreshShownListKeepingRow,
                         Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    }
    // No step's failure stops the program: it is logged and the next step runs.
    const auto step = [this](const char *name, const std::function<void()> &work) {
        try {
            work();
        } catch (const std::exception &e) {
            logStepError(m_logging, name, e);
        }
    };
    m_navigating = true;
    // The customer selectors start-up fills come from one reading; nothing up to the
    // updates check stores a customer.
    std::optional<Purchaser::ListReadingScope> customerLists(std::in_place);
    step("TFormMain::loadWindowSize", [this] { loadWindowSize(); });
    step("TFormMain::loadTabCaptions", [this] { loadTabCaptions(); });
    step("TFormMain::loadColumns", [this] { loadColumns(); });
    if (m_configuration->getProductCode() == 1)
        step("TFormMain::setupVehiclesPage", [this] { setupVehiclesPage(); });
    // The item list, the issue tab's lists, its document kinds and vehicle field, its
    // texts of the text table and its currencies.
    step("TIssueTab::initAfterLogin", [this] { m_issueTab->initAfterLogin(); });
    step("TFormMain::loadMainControls", [this] { loadMainControls(); });
    step("TFormMain::setupKsefPanel", [this] { setupKsefPanel(); });
    // The documents tab's lists and the kept filter state in its panel.
    step("TFormMain::loadSortConfiguration", [this] {
        bindArchiveGrids();
        m_sorting->loadFilterData();
        loadSortConfiguration();
    });
    step("TFormMain::createElektrykButton", [this] { createElektrykButton(); });
    loadDateCurrentNumeration();
    m_navigating = false;
    if (applyConnectionState())
        step("TFormMain::refreshAfterConnect", [this] { refreshAfterConnect(); });
    customerLists.reset();
    step("TFormMain::checkUpdates", [this] { checkUpdates(); });
}

void TFormMain::loadWindowSize()
{
    m_logging->debug(QStringLiteral("TFormMain::loadWindowSize"));
    if (m_iniFile->getBool(kMainForm, QStringLiteral("InitMax1"), false)) {
        setWindowState(windowState() | Qt::WindowMaximized);
    } else {
        setWindowState(windowState() & ~Qt::WindowMaximized);
        QSize size(m_iniFile->getInt(kMainForm, QStringLiteral("Width1"), 1024),
                   m_iniFile->getInt(kMainForm, QStringLiteral("Height1"), 700));
        // A stored size from another screen, or a damaged one, must not put the window
        // beyond the screen it opens on.
        if (const QScreen *screen
            = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
            size = size.boundedTo(screen->availableGeometry().size());
        resize(size.expandedTo(minimumSize()));
    }
    const bool navigating = std::exchange(m_navigating, true);
    m_ui->ZakladkaMain->setCurrentIndex(Wystaw);
    m_ui->ZakladkiArchiwum->setCurrentIndex(0);
    m_navigating = navigating;
}

void TFormMain::loadTabCaptions()
{
    QMap<int, QString> captions;
    captions.insert(Wystaw, translateText(QStringLiteral("Wystaw")));
    captions.insert(Archiwum, translateText(QStringLiteral("Veverad")));
    captions.insert(Sprzedawcy, translateText(QStringLiteral("Sprzedawcy")));
    captions.insert(Nabywcy, translateText(QStringLiteral("Nabywcy")));
    captions.insert(Towary, translateText(QStringLiteral("Towary")));
    captions.insert(Ksiega, translateText(QStringLiteral("Księga")));
    if (m_configuration->getProductCode() == 1)
        captions.insert(Pojazdy, translateText(QStringLiteral("Pojazdy")));
    captions.insert(Ustawienia, translateText(QStringLiteral("Ustawienia")));
    for (int page = 0; page < m_ui->ZakladkaMain->count(); ++page)
        m_ui->ZakladkaMain->setTabVisible(page, captions.contains(page));
}

void TFormMain::loadColumns()
{
    if (m_iniFile->getInt(kAdmin, QStringLiteral("Kolumny"), 0) != kColumnsWritten)
        return;
    const QString folder = m_configuration->getColumnsFolder();
    try {
        for (const ColumnLayout &layout : kColumnLayouts) {
            // A grid whose tab the program does not have yet keeps its file for later.
            if (auto *grid = findChild<TDBGridTav *>(QString::fromLatin1(layout.grid)))
                grid->LoadColumnsIfFileExists(
                    QDir(folder).filePath(QString::fromLatin1(layout.file)));
        }
    } catch (const std::exception &e) {
        logStepError(m_logging, "TFormMain::loadColumns", e);
    }
}

void TFormMain::saveColumn()
{
    try {
        if (findChild<QCheckBox *>(QStringLiteral("chkKsefIntegration")))
            showKsefColumns(isKsefIntegrationOn());
        const QDir folder(m_configuration->getColumnsFolder());
        if (!folder.exists() && !QDir().mkpath(folder.path()))
            throw std::runtime_error("cannot create " + folder.path().toStdString());
        // Lists whose tabs were never opened get their columns now, so every layout is
        // written and the next start, which loads them all, finds each one.
        if (isDatabaseReady()) {
            attachPartyGrid(m_ui->DBGrid_Sprzedawcy, TableIndexes::Sprzedawcy);
            attachPartyGrid(m_ui->DBGrid_Kontrahenci, TableIndexes::Kontrahenci);
            attachPartyGrid(m_ui->DBGrid_Towary, TableIndexes::Towary);
            attachLedgerList();
            bindArchiveGrids();
        }
        for (const ColumnLayout &layout : kColumnLayouts) {
            // A grid the window does not have keeps whatever file it had.
            auto *grid = findChild<TDBGridTav *>(QString::fromLatin1(layout.grid));
            // Without a database no list has columns to keep.
            if (!grid || !grid->model() || grid->model()->columnCount() == 0)
                continue;
            const QString path = folder.filePath(QString::fromLatin1(layout.file));
            if (!grid->SaveColumnsToFile(path))
                throw std::runtime_error("cannot write " + path.toStdString());
        }
        m_iniFile->setInt(kAdmin, QStringLiteral("Kolumny"), kColumnsWritten);
    } catch (const std::exception &e) {
        logStepError(m_logging, "TFormMain::saveColumn", e);
    }
}

void TFormMain::loadColumnLayout(TDBGridTav *grid)
{
    const QString path = columnLayoutPath(grid->objectName());
    if (!path.isEmpty())
        grid->LoadColumnsIfFileExists(path);
}

QString TFormMain::columnLayoutPath(const QString &gridName) const
{
    if (m_iniFile->getInt(kAdmin, QStringLiteral("Kolumny"), 0) != kColumnsWritten)
        return QString();
    for (const ColumnLayout &layout : kColumnLayouts)
        if (gridName == QLatin1String(layout.grid))
            return QDir(m_configuration->getColumnsFolder())
                .filePath(QString::fromLatin1(layout.file));
    return QString();
}

void TFormMain::loadMainControls()
{
    LocalPrinters::load(m_ui->cbbDrukarka);
    if (isDatabaseReady())
        fillDefaultPartyCombos(true, true);
    fillVatRateList();

    // The classification column's caption moved from a free header text to a choice.
    const QString towary = QStringLiteral("Towary");
    if (m_iniFile->getString(towary, QStringLiteral("PkwiuReplacement"), QString()).isEmpty()
        && m_iniFile->getBool(towary, QStringLiteral("bNaglowek"), false)) {
        const QString header
            = m_iniFile->getString(towary, QStringLiteral("sNaglowek"), QString()).toUpper();
        if (!header.isEmpty()) {
            const bool known = header == QLatin1String("GTIN") || header == QLatin1String("CN")
                               || header == QLatin1String("PKOB");
            m_iniFile->setString(towary, QStringLiteral("PkwiuReplacement"),
                                 known ? header : QStringLiteral("Inny"));
        }
    }

    // Every persistent control of the window; loading runs its change handling, so
    // stored values reach the services as the user's input would.
    // The default event lists hold the stored events before their kept texts are restored.
    fillLedgerDefaultEventLists();
    resetUnreadableSettings();
    m_loadingControls = true;
    for (QWidget *panel : statePanels())
        loadControlStates(panel, m_iniFile, QStringLiteral("Main"));

    // The archive frequency list gained "zawsze" as its second entry.
    const int oldFrequency = m_iniFile->getInt(kAdmin, QStringLiteral("rgArchiwizacja"), -1);
    m_iniFile->setInt(kAdmin, QStringLiteral("rgArchiwizacja"), -1);
    if (oldFrequency == 0)
        m_ui->rgArchiwizacja1->setItemIndex(0);
    else if (oldFrequency > 0 && oldFrequency + 1 < m_ui->rgArchiwizacja1->Items().size())
        m_ui->rgArchiwizacja1->setItemIndex(oldFrequency + 1);

    const QString dataFolder = m_configuration->getDataFolder();
    for (TEditTav *folderEdit :
         {m_ui->edtArchiwizacja, m_ui->edtPDFPath, m_ui->edtManualDbArchivizationPath})
        if (folderEdit->text().isEmpty())
            folderEdit->setText(dataFolder);
    m_ui->checkPasswd->setChecked(m_startupPassword && m_startupPassword->isSet());
    m_loadingControls = false;
    loadPaperMargin();
    loadFooterText();
    if (m_settings)
        if (auto *exemption = findChild<QLineEdit *>(QStringLiteral("edtTaxExemption")))
            exemption->setText(m_settings->get(QStringLiteral("TaxExemption")).second);

    // The e-invoice folders hold tokens and session data: the owner's alone from the start.
    const QString ksef = QDir(m_configuration->getDataFolder()).filePath(QStringLiteral("KSeF"));
    createPrivateDirectoryPath(QDir(ksef).filePath(QStringLiteral("API")));
}

QList<QWidget *> TFormMain::statePanels()
{
    // The walk of the persistent controls enters plain panels, group boxes and pages only;
    // the tabs built as widgets of their own (the issue tab, its item panel) and the
    // settings page's scrolled content are walked each by itself.
    QList<QWidget *> panels{this};
    if (auto *settings = findChild<QWidget *>(QStringLiteral("settingsTabContent")))
        panels << settings;
    for (QWidget *child : findChildren<QWidget *>()) {
        const QMetaObject *meta = child->metaObject();
        if (meta->superClass() == &QWidget::staticMetaObject)
            panels << child;
    }
    return panels;
}

void TFormMain::loadDateCurrentNumeration()
{
    try {
        const QDate previous
            = m_iniFile->getDate(kMainForm, QStringLiteral("DataNumeracji"), QDate(2000, 1, 1));
        if (isDatabaseReady()) {
            resetCountersOnNewPeriod(previous);
            m_iniFile->setDate(kMainForm, QStringLiteral("DataNumeracji"), currentDate());
        }
    } catch (const std::exception &e) {
        recordStartupError(StartupErrorLevel::MainWindowSettings);
        logStepError(m_logging, "TFormMain::loadDateCurrentNumeration", e);
    }
}

void TFormMain::refreshAfterConnect()
{
    ZakladkaMainChange();
    m_issueTab->btnNewClick();
    btnNewEntryPKPiRClick();
}

void TFormMain::checkUpdates()
{
    m_logging->debug(QStringLiteral("TFormMain::checkUpdates"));
    m_ui->edtCurrentVersion->setText(m_configuration->getVersion());
    if (m_ui->chkAktualizacja->isChecked()) {
        pnlAktualizujClick();
        if (m_ui->pnlAktualizuj->text() == QLatin1String("Aktualizuj"))
            pnlAktualizujClick();
    }
    if (m_ui->chkKursy->isChecked())
        if (auto *download = findChild<QAbstractButton *>(QStringLiteral("btnDownloadCurrency")))
            download->click();
}

void TFormMain::showStartupNotices()
{
    try {
        showStartupNoticesNow();
    } catch (const std::exception &e) {
        logStepError(m_logging, "TFormMain::showStartupNotices", e);
    }
    // Last of them: the notice of the kind the stored settings chose.
    if (m_issueTab)
        m_issueTab->releaseKindNotices();
}

void TFormMain::showStartupNoticesNow()
{
    // The notices are modal over this window: it is in front when they open.
    raise();
    activateWindow();
    // Today's planner note and the what's-new box belong to the invoicing product alone; the
    // other products have no text for the box.
    if (m_configuration->getProductCode() == 0)
        showTodayNote();
    const QString version = m_configuration->getVersion();
    if (m_configuration->getProductCode() == 0
        && m_iniFile->getString(kAdmin, QStringLiteral("Powitanie2015"), QStringLiteral("2015.00"))
               != version) {
        showGreetingsDialog(this, m_configuration);
        m_iniFile->setString(kAdmin, QStringLiteral("Powitanie2015"), version);
    }
    // The notice about a removed issuer's logo makes no sense without an issuer (a fresh
    // database, emergency mode with no database at all).
    bool anyIssuer = false;
    if (isDatabaseReady())
        if (auto *issuers = m_issueTab->findChild<QComboBox *>(QStringLiteral("cbbSetVendor")))
            for (int i = 0; i < issuers->count() && !anyIssuer; ++i)
                anyIssuer = !issuers->itemText(i).trimmed().isEmpty();
    if (anyIssuer)
        showAnnouncement(this, 5, m_iniFile);
    showAnnouncement(this, 7, m_iniFile);
    showUpgradeNotices();
}

void TFormMain::showUpgradeNotices()
{
    const QString kept = m_iniFile->getString(kNotices, kTablesWithoutKey, QString());
    if (!kept.isEmpty()) {
        QStringList tables = kept.split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (QString &table : tables)
            table = table.trimmed();
        showMessageBox(mtWarning,
                       QStringLiteral("Podczas aktualizacji bazy danych w tabelach: ")
                           + tables.join(QStringLiteral(", "))
                           + QStringLiteral(" znaleziono wiersze z pustym lub powtórzonym "
                                            "identyfikatorem. Wszystkie wiersze zachowano, "
                                            "ale tabele te pozostały bez klucza głównego, więc "
                                            "program nie pilnuje w nich niepowtarzalności "
                                            "identyfikatorów. Prosimy o kontakt z pomocą "
                                            "techniczną."));
        // Told once; the log keeps the list.
        m_iniFile->setString(kNotices, kTablesWithoutKey, QString());
    }
    showRrCorrectionsInPlaceNotice();
    if (!isDatabaseReady() || !m_iniFile->getBool(kNotices, kOversizedImagesNotice, true))
        return;
    int count = 0;
    try {
        if (tableExists(kOversizedImages))
            count = DataAccessI::countRows(QStringLiteral("SELECT ID FROM ") + kOversizedImages);
    } catch (const std::exception &e) {
        logStepError(m_logging, "TFormMain::showUpgradeNotices", e);
    }
    if (count <= 0)
        return;
    showMessageBox(mtInformation,
                   QStringLiteral("Podczas aktualizacji bazy danych obrazy przekraczające "
                                  "dopuszczalny rozmiar (liczba: %1) odłączono od sprzedawców i "
                                  "przeniesiono do tabeli IMAGES_OVERSIZED. Nie zostały usunięte. "
                                  "Nowe logo, podpis lub tło można wgrać w oknie edycji "
                                  "sprzedawcy.")
                       .arg(count));
    m_iniFile->setBool(kNotices, kOversizedImagesNotice, false);
}

void TFormMain::showRrCorrectionsInPlaceNotice()
{
    // Every start writes the numbers it found; each is told once.
    const auto numbers = [this](const QString &key) {
        QStringList list = m_iniFile->getString(kNotices, key, QString())
                               .split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (QString &number : list)
            number = number.trimmed();
        return list;
    };
    const QStringList found = numbers(kRrCorrectionsInPlace);
    const QStringList told = numbers(kRrCorrectionsInPlaceTold);
    QStringList untold;
    for (const QString &number : found)
        if (!told.contains(number))
            untold << number;
    if (untold.isEmpty())
        return;
    showInterfaceMessageBox(
        mtInformation,
        translateText(QStringLiteral("Korekty faktur RR zapisane przez wcześniejszą wersję "
                                     "programu wśród korekt faktur RR zakupowych pod numerami, "
                                     "które mają też korekty sprzedaży: "))
            + untold.join(QStringLiteral(", "))
            + translateText(QStringLiteral(". Pozostawiono je bez zmian, pod ich numerami, wśród "
                                           "korekt faktur RR; rejestr zakupów, zestawienie "
                                           "zakupów i JPK_V7M ujmują je tam.")));
    m_iniFile->setString(kNotices, kRrCorrectionsInPlaceTold,
                         (told + untold).join(QStringLiteral(", ")));
}

void TFormMain::loadCaption()
{
    m_logging->debug(QStringLiteral("TFormMain::loadCaption"));
    const QString version = m_configuration->getVersion();
    m_ui->lblWerProgramu->setText(QStringLiteral("wer. ") + version);
    QString caption = m_configuration->getDisplayName() + QLatin1Char(' ') + version.left(4);
    // What to do depends on the cause, which the status line gives with the remedy.
    if (!isDatabaseReady())
        caption += QStringLiteral(" - UWAGA! Program uruchomiony w trybie awaryjnym, bez danych. "
                                  "Przyczyna i co zrobić: u dołu okna.");
    setWindowTitle(caption);
}

void TFormMain::showDataPlace()
{
    m_dataPlace->setText(dataPlaceText());
    m_dataPlace->setToolTip(m_dataPlace->text());
}

bool TFormMain::applyConnectionState(bool tellFailure)
{
    loadCaption();
    showDataPlace();
    const bool ready = isDatabaseReady();
    m_ui->TabSheet1->setEnabled(ready);
    m_ui->ZakladkaMain->setTabEnabled(Wystaw, ready);
    const bool navigating = std::exchange(m_navigating, true);
    m_ui->ZakladkaMain->setCurrentIndex(ready ? Wystaw : Ustawienia);
    m_navigating = navigating;
    if (ready)
        return true;
    if (tellFailure)
        showNumberedMessage(0);
    return false;
}

QString TFormMain::getDatabaseDir() const
{
    return m_iniFile->getString(kMainForm, QStringLiteral("DatabaseDir"),
                                m_configuration->getDataFolder());
}

void TFormMain::setButtonTexts()
{
    const struct
    {
        QAbstractButton *button;
        const char *caption;
        const char *hint;
    } buttons[] = {
        {m_ui->btnMainBack, nullptr, "Wstecz"},
        {m_ui->btnMainNext, nullptr, "Dalej"},
        {m_ui->btnMainPolacz, "   BAZA   \r\nDANYCH", "Połącz z bazą danych"},
        {m_ui->btnMainKoperty, " DRUKUJ \r\nKOPERTY", nullptr},
        {m_ui->btnMainImport, "IMPORT\r\nDANYCH", "Importuj archiwalne dane"},
        {m_ui->btnMainExport, "EKSPORT\r\nDANYCH", "Eksportuj dane do archiwum"},
        {m_ui->btnMainKalkulacje, "KALKULACJE", nullptr},
        {m_ui->btnMainNotes, "TERMINARZ", nullptr},
        {m_ui->btnMainPomoc, "POMOC", nullptr},
        {m_ui->btnWyjscie, "WYJŚCIE", nullptr},
        {m_ui->btnProductImage, nullptr, "Nasza strona w internecie"},
        {m_ui->btnShop, nullptr, "Korzysta z domyślnej przeglądarki w systemie."},
        {m_ui->btnKsefWebPage, nullptr, "Korzysta z domyślnej przeglądarki w systemie."},
        {m_ui->btnJpk, nullptr, "Wersja beta."},
        {m_ui->btnMainInfo, nullptr, "Informacje o aplikacji"},
    };
    for (const auto &entry : buttons) {
        if (entry.caption)
            entry.button->setText(shownCaption(QString::fromUtf8(entry.caption)));
        if (entry.hint)
            entry.button->setToolTip(translateText(QString::fromUtf8(entry.hint)));
    }
    // The JPK balloon has a title above its text.
    m_ui->btnJpk->setToolTip(QStringLiteral("<b>") + translateText(QStringLiteral("Generator JPK"))
                             + QStringLiteral("</b><br>") + m_ui->btnJpk->toolTip());
}

void TFormMain::hideUnbuiltButtons()
{
    // Every start button of the left column has its window.
}

void TFormMain::btnMainKalkulacjeClick()
{
    // The calculator confirms the items itself when it closes with OK.
    m_issueTab->itemsPanel()->btnCalculatorClick();
}

// ---- History and tabs ----------------------------------------------------------------

void TFormMain::recordVisit(int value)
{
    if (m_pageHistory.size() > 1) {
        for (int i = 0; i < m_historyCursor && !m_pageHistory.isEmpty(); ++i)
            m_pageHistory.removeFirst();
    }
    m_pageHistory.prepend(value);
    while (m_pageHistory.size() > MaxHistory)
        m_pageHistory.removeLast();
    m_historyCursor = 0;
}

void TFormMain::showHistoryEntry(int value)
{
    const bool navigating = std::exchange(m_navigating, true);
    m_ui->ZakladkaMain->setCurrentIndex(value / 10);
    m_ui->ZakladkiArchiwum->setCurrentIndex(value % 10);
    m_navigating = navigating;
}

void TFormMain::btnMainBackClick()
{
    if (m_historyCursor < 0 || m_historyCursor + 1 >= m_pageHistory.size())
        return;
    ++m_historyCursor;
    showHistoryEntry(m_pageHistory.at(m_historyCursor));
}

void TFormMain::btnMainNextClick()
{
    if (m_historyCursor <= 0)
        return;
    --m_historyCursor;
    showHistoryEntry(m_pageHistory.at(m_historyCursor));
}

void TFormMain::ZakladkaMainChange()
{
    try {
        // A tab shows what the database holds: a connection to a server lost meanwhile is
        // attached again first, or the user told why it cannot be.
        ConnectionLoss::ensureAttached();
        if (!isDatabaseReady()) {
            const bool navigating = std::exchange(m_navigating, true);
            m_ui->ZakladkaMain->setCurrentIndex(Ustawienia);
            m_navigating = navigating;
        }
        const int page = m_ui->ZakladkaMain->currentIndex();
        if (page != Archiwum)
            recordVisit(page * 10 + m_ui->ZakladkiArchiwum->currentIndex());
        switch (page) {
        case Archiwum:
            showArchivePagesWithRows();
            fillArchivePartyCombos();
            ZakladkiArchiwumChange();
            // The notice on the list's order is read over the finished tab, not over one
            // still showing every page and every page's buttons.
            showAnnouncement(this, 3, m_iniFile);
            // Pending KSeF documents are asked about behind the painted tab.
            refreshKsefStatuses();
            break;
        case Wystaw:
            m_issueTab->refreshOnEntry();
            break;
        case Pojazdy:
            refreshVehiclesPage();
            break;
        case Towary:
            btnRefreshTowaryClick();
            focusControl(m_ui->DBGrid_Towary);
            break;
        case Nabywcy:
            btnRefreshNabycowClick();
            focusControl(m_ui->DBGrid_Kontrahenci);
            break;
        case Sprzedawcy:
            btnRefreshSprzedawcowClick();
            focusControl(m_ui->DBGrid_Sprzedawcy);
            break;
        case Ksiega:
            refreshLedgerTab();
            break;
        default:
            break;
        }
    } catch (const std::exception &e) {
        logStepError(m_logging, "TFormMain::ZakladkaMainChange", e);
        showNumberedMessage(0);
    }
    m_ui->ZakladkaMain->update();
}

void TFormMain::showArchivePagesWithRows()
{
    const bool navigating = std::exchange(m_navigating, true);
    // The tab bar scrolls on a small screen, and its scrolling goes wrong when its last tab is
    // hidden: it takes the hidden tab's empty place for the bar's end, so its arrows go dead
    // and the tabs right of the chosen one drop out of reach. The last page's tab therefore
    // stays, over an empty list when there is nothing to show.
    const int lastPage = int(std::size(kArchivePageTables)) - 1;
    for (int page = 1; page < int(std::size(kArchivePageTables)); ++page) {
        const QString table = QString::fromLatin1(kArchivePageTables[page]);
        const bool rows = tableExists(table)
                          && DataAccessI::exists(QStringLiteral("SELECT FIRST 1 1 FROM ") + table);
        m_ui->ZakladkiArchiwum->setTabVisible(page, rows || page == lastPage);
    }
    m_navigating = navigating;
}

// ---- Left button column --------------------------------------------------------------

void TFormMain::btnMainPolaczClick()
{
    if (isDatabaseReady()) {
        const bool navigating = std::exchange(m_navigating, true);
        m_ui->ZakladkaMain->setCurrentIndex(Wystaw);
        m_navigating = navigating;
    }
    // A switch drops the document being typed: it is saved or given up knowingly first,
    // once the window is about to switch (a cancelled window asks nothing).
    bool switching = false;
    const bool connected = showDatabaseLogin(this, m_configuration, m_iniFile, [this, &switching] {
        switching = confirmCloseOverUnsavedDocument(24);
        return switching;
    });
    // The window has told what failed, once; a cancelled window changes nothing to tell, and
    // leaves the document being typed as it was.
    if (!applyConnectionState(false))
        return;
    if (connected) {
        loadDatabaseSettings();
        m_issueTab->resetIssueParties();
    }
    // A switch tried starts a new document, even when the program went back to the database
    // it had: the one typed was saved or given up, and the form and its total show the new.
    if (connected || switching)
        m_issueTab->btnNewClick();
}

void TFormMain::loadDatabaseSettings()
{
    // The settings the database keeps are those of the database connected now: a footer or
    // default text left from the one before would be shown, printed and written into it.
    loadFooterText();
    fillDefaultPartyCombos(true, true);
    fillLedgerDefaultEventLists();
    m_issueTab->loadDatabaseTexts();
}

TFormMain::ArchiveFileChooser TFormMain::setArchiveFileChooser(ArchiveFileChooser chooser)
{
    ArchiveFileChooser previous = std::move(archiveFileChooser());
    archiveFileChooser()
        = chooser ? std::move(chooser) : ArchiveFileChooser(chooseArchiveWithDialog);
    return previous;
}

void TFormMain::btnMainExportClick()
{
    // A database on a server is archived by the server's online backup, from any
    // workstation with the login, while the others go on working.
    if (!m_exportImport)
        return;
    const QString file
        = archiveFileChooser()(this, true, getDatabaseDir(), m_exportImport->getArchiveFileName(),
                               QStringLiteral("Archiwum ZIP (*.zip)"));
    if (file.isEmpty())
        return;
    if (QFile::exists(file))
        QFile::remove(file);
    // The archive carries the settings as the window holds them now.
    saveSettingsForArchive();
    if (m_exportImport->exportData(DataAccessI::getDatabasePath(), file))
        showNumberedMessage(28);
}

void TFormMain::btnMainImportClick()
{
    if (isDatabaseReady()) {
        const bool navigating = std::exchange(m_navigating, true);
        m_ui->ZakladkaMain->setCurrentIndex(Wystaw);
        m_navigating = navigating;
    }
    if (!m_exportImport)
        return;
    // The import replaces the data and starts a new document: the one typed is saved or given
    // up knowingly first.
    if (!confirmCloseOverUnsavedDocument())
        return;
    const QString file = archiveFileChooser()(this, false, getDatabaseDir(), QString(),
                                              QStringLiteral("Archiwum (*.zip *.fdb)"));
    if (file.isEmpty())
        return;
    const std::optional<fb::ConnectionParams> server = serverdb::sharedConnection();
    // A shared database is every workstation's: the question says so, and what would be lost.
    const QString warning
        = server ? sharedRestoreWarning(this, *server, file, m_configuration, m_logging)
                 : QString();
    if (!askQuestion(4, warning))
        return;
    const QString databasePath = DataAccessI::getDatabasePath();
    // The safety archive carries the settings as the window holds them now.
    saveSettingsForArchive();
    DataAccessI::disconnect(true);
    // The server restores over its database only while nobody else works in it.
    if (server && serverdb::refuseWhileOthersAttached(*server)) {
        connectDatabaseFromIni();
        applyConnectionState();
        return;
    }
    if (!m_exportImport->importData(databasePath, file)) {
        // The user has been told why (or chose not to go on): the database file is as it
        // was, and work goes on with it.
        connectDatabaseFromIni();
        applyConnectionState();
        return;
    }
    // The engine lets go of the replaced file's pages before the new connection.
    QThread::msleep(1000);
    if (!connectDatabaseFromIni()) {
        showNumberedMessage(31);
        applyConnectionState();
        return;
    }
    // The archive's settings are in their files now: what the window and the services hold
    // is read again, so the settings tab shows them and nothing writes the old ones back.
    if (m_settings)
        m_settings->reload();
    loadMainControls();
    showNumberedMessage(33);
    applyRestoredSettings();
    resetCountersOnNewPeriod(QDate(1899, 12, 31));
    m_iniFile->setDate(kMainForm, QStringLiteral("DataNumeracji"), currentDate());
    m_issueTab->btnNewClick();
    applyConnectionState();
}

void TFormMain::btnMainPomocClick()
{
    const QString manual = m_configuration->getManualPath();
    if (!QFileInfo::exists(manual)) {
        showMessageBox(mtInformation, QStringLiteral("Instrukcja programu nie jest zainstalowana "
                                                     "(brak pliku \u201E")
                                          + manual + QStringLiteral("\u201D)."));
        return;
    }
    openFile(manual);
}

void TFormMain::btnJpkClick()
{
    showFormJpk(this, m_configuration, m_postCodes, m_iniFile, m_logging);
}

// ---- Data module events --------------------------------------------------------------

void TFormMain::setPaidBox(bool ticked)
{
    // A list without a selected row shows no mark: the box is greyed out then.
    m_ui->checkZaplacona0->setChecked(ticked && m_ui->checkZaplacona0->isEnabled());
}

void TFormMain::showRemainingAfterKp(double amount, const QString &currency)
{
    // The amount counts the corrections, the payment at issue and the cash-in vouchers.
    m_ui->lblKpRemainingCaption->setText(
        remainingAfterKpCaption()
        // A row stored without its currency (older data) is in złoty.
        + (currency.trimmed().isEmpty() ? QStringLiteral("PLN") : currency.trimmed())
        + QStringLiteral("):"));
    m_ui->lblKpRemaining->setText(formatNumber(amount, 2));
    QFont font = m_ui->lblKpRemaining->font();
    font.setBold(amount > 0);
    m_ui->lblKpRemaining->setFont(font);
    m_ui->lblKpRemaining->setStyleSheet(amount > 0 ? QStringLiteral("color: red;")
                                                   : QStringLiteral("color: green;"));
    const bool shown = m_ui->ZakladkiArchiwum->currentIndex() == 0;
    m_ui->lblKpRemainingCaption->setVisible(shown);
    m_ui->lblKpRemaining->setVisible(shown);
}

void TFormMain::setArchiveButtonsVisible(bool visible)
{
    // The output buttons are shared by every page: the purchase list reports its current row
    // even while another page is shown, and that page keeps its own buttons.
    m_purchaseRowOutputable = visible;
    applyArchiveOutputVisibility(m_ui->ZakladkiArchiwum->currentIndex());
}

void TFormMain::repaintListGrid(int)
{
    for (TDBGridTav *grid : findChildren<TDBGridTav *>())
        grid->viewport()->update();
}

void TFormMain::btnConfirmItemClick()
{
    m_issueTab->btnConfirmItemClick();
}

void TFormMain::refreshAfterItemChange()
{
    m_issueTab->refreshAfterItemChange();
}

void TFormMain::applyDiscountToCurrent()
{
    m_issueTab->applyDiscountToCurrent();
}

bool TFormMain::isDocumentStored()
{
    return m_issueTab->isDocumentStored();
}

bool TFormMain::documentAffectsStock()
{
    return m_issueTab->documentAffectsStock();
}

bool TFormMain::isStockEnabled()
{
    return Ware::isStockEnabled();
}

bool TFormMain::limitToStock(const QString &ident, const QString &name, double &quantity)
{
    Ware ware;
    if (!ware.load(ident, name, false))
        return false;
    quantity = ware.limitToStock(quantity);
    return true;
}

void TFormMain::openOrderHistory(const QString &registration)
{
    Service::openOrderHistory(registration);
}

// ---- Accessors and close -------------------------------------------------------------

QTabWidget *TFormMain::ZakladkaMain() const
{
    return m_ui->ZakladkaMain;
}

QTabWidget *TFormMain::ZakladkiArchiwum() const
{
    return m_ui->ZakladkiArchiwum;
}

QWidget *TFormMain::TabSheet1() const
{
    return m_ui->TabSheet1;
}

QLabel *TFormMain::lblWerProgramu() const
{
    return m_ui->lblWerProgramu;
}

void TFormMain::saveWindowSize()
{
    if (!m_iniFile)
        return;
    m_iniFile->setBool(kMainForm, QStringLiteral("InitMax1"), isMaximized());
    if (!isMaximized() && !isMinimized()) {
        m_iniFile->setInt(kMainForm, QStringLiteral("Width1"), width());
        m_iniFile->setInt(kMainForm, QStringLiteral("Height1"), height());
    }
}

bool TFormMain::confirmCloseOverUnsavedDocument(int question)
{
    if (!m_issueTab || !isDatabaseReady() || !m_issueTab->hasUnsavedChanges())
        return true;
    IssuePipeline *pipeline = m_issueTab->pipeline();
    // A command of the tab still runs (the close came from inside its message box): the
    // window stays, and the document with it.
    if (pipeline && pipeline->isRunning())
        return false;
    // The document asked about is the one the user sees.
    const int page = m_ui->ZakladkaMain->currentIndex();
    const bool navigating = std::exchange(m_navigating, true);
    m_ui->ZakladkaMain->setCurrentIndex(Wystaw);
    m_navigating = navigating;
    bool goOn = false;
    switch (askCustomQuestion(question, 3, true)) {
    case mrYes:
        // A refused or failed save was told; the window stays with everything typed.
        goOn = pipeline && pipeline->issueDocument(IssuePipeline::SaveOnly);
        break;
    case mrNo:
        goOn = true;
        break;
    default:
        break;
    }
    // What goes on (the close, or a step that ends the program or replaces its data) goes on
    // from the page it was started on, where the step shows its progress; staying shows the
    // document that was kept.
    if (goOn) {
        const bool stillNavigating = std::exchange(m_navigating, true);
        m_ui->ZakladkaMain->setCurrentIndex(page);
        m_navigating = stillNavigating;
    }
    return goOn;
}

void TFormMain::closeWithoutQuestions()
{
    const bool previous = std::exchange(m_closingWithoutQuestions, true);
    close();
    m_closingWithoutQuestions = previous;
}

void TFormMain::closeEvent(QCloseEvent *event)
{
    if (!m_closingWithoutQuestions && !confirmCloseOverUnsavedDocument()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    if (!event->isAccepted())
        return;
    // A settings file that cannot be written costs the settings, not the close.
    storeKsefToken();
    if (m_ksefRefresh) {
        m_ksefRefresh->cancel();
        waitForKsefWork();
    }
    saveOnClose();
    Q_EMIT closed();
}

void TFormMain::raiseFromAnotherStart()
{
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}
