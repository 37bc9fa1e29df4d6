// New work from stored documents: issue them again as new documents (one on the issue tab, or
// a batch that saves and prints or writes PDFs), and duplicates.

#include "TFormMain.h"

#include "ArchiveListModel.h"
#include "IssuePipeline.h"
#include "TFormZaliczkowa.h"
#include "TIssueTab.h"
#include "ui_TFormMain.h"

#include <Dataset.h>
#include <DocumentFactory.h>
#include <MainDocument.h>
#include <ReleaseDeleter.h>
#include <Weakmethods.h>
#include <DocumentItems.h>
#include <Field.h>
#include <ItemMerge.h>
#include <ILogging.h>
#include <InformationWindows.h>
#include <InputDialogs.h>
#include <MessageCatalogue.h>
#include <TBitBtnTav.h>
#include <TDBGridTav.h>

#include <QAction>
#include <QBoxLayout>
#include <QFrame>
#include <QItemSelectionModel>
#include <QMenu>

#include <algorithm>
#include <exception>
#include <memory>

namespace {

// Position of the orders list in ZakladkiArchiwum. It has to follow the tab order, as do the
// literal page numbers used below.
constexpr int kOrdersPage = 1;

// Decides both whether the button is shown and whether its click is accepted, so the two cannot
// drift apart. The orders page gives false here because btnWystawNowaClick deals with it before
// asking.
bool offersIssueAsNew(int page)
{
    return page == 0 || page == 4 || page == 8;
}

// saveOnIssue is back on however a batch ends.
class SaveOnIssueOff
{
public:
    // Switches saving off for the guard's lifetime. A null pipeline is allowed and makes both ends
    // do nothing.
    explicit SaveOnIssueOff(IssuePipeline *pipeline)
        : m_pipeline(pipeline)
    {
        if (m_pipeline)
            m_pipeline->setSaveOnIssue(false);
    }
    // Sets the flag to true instead of restoring an earlier value, so a guard nested in another
    // would switch saving on before the outer one ends.
    ~SaveOnIssueOff()
    {
        if (m_pipeline)
            m_pipeline->setSaveOnIssue(true);
    }
    // A copy would run the destructor a second time and switch saving back on while the batch is
    // still going.
    SaveOnIssueOff(const SaveOnIssueOff &) = delete;
    SaveOnIssueOff &operator=(const SaveOnIssueOff &) = delete;

private:
    // Not owned; the pipeline has to outlive the guard.
    IssuePipeline *m_pipeline;
};

} // namespace

// Creates the follow-up buttons and menu entries and gives the issue tab its chooser for earlier
// advances. Without the button row it returns at once, and then the menus and the chooser are not
// set up either. Like the other setup methods it is meant to run once, since a repeat would add
// everything again.
void TFormMain::setupArchiveFollowUps()
{
    auto *buttons = findChild<QFrame *>(QStringLiteral("pnlArchiveButtons"));
    auto *layout = buttons ? qobject_cast<QBoxLayout *>(buttons->layout()) : nullptr;
    if (!layout)
        return;
    // Inserts before the last layout entry, so the buttons stand in the order of the calls below.
    // The captions go through fromUtf8 because they contain Polish letters; the object names are
    // plain ASCII.
    const auto add = [&](const char *name, const char *text, void (TFormMain::*handler)()) {
        auto *button = new TBitBtnTav(buttons);
        button->setObjectName(QString::fromLatin1(name));
        button->setText(QString::fromUtf8(text));
        layout->insertWidget(std::max(0, int(layout->count()) - 1), button);
        connect(button, &QAbstractButton::clicked, this, handler);
    };
    add("btnWystawNowa", "Wystaw jako nowy", &TFormMain::btnWystawNowaClick);
    add("btnDuplicate", "Duplikat", &TFormMain::btnDuplicateClick);
    add("btnWystawFakture", "Wystaw fakturę", &TFormMain::btnWystawFaktureClick);
    add("btnNextAdvance", "Kolejna zaliczka", &TFormMain::itemNextAdvanceClick);
    add("btnLastAdvance", "Faktura końcowa", &TFormMain::itemLastAdvanceClick);
    // The same two pages that itemNextAdvanceClick and itemLastAdvanceClick accept; an entry on
    // another page would do nothing when clicked.
    for (int page : {6, 7}) {
        TDBGridTav *grid = archiveGrid(page);
        auto *menu = grid ? grid->findChild<QMenu *>(QStringLiteral("pmArchive")) : nullptr;
        if (!menu)
            continue;
        connect(menu->addAction(QStringLiteral("Kolejna zaliczka")), &QAction::triggered, this,
                &TFormMain::itemNextAdvanceClick);
        connect(menu->addAction(QStringLiteral("Faktura końcowa")), &QAction::triggered, this,
                &TFormMain::itemLastAdvanceClick);
    }
    // The issue tab's "kontynuacja" and "końcowa" choose their earlier advance here.
    if (m_issueTab)
        m_issueTab->setEarlierAdvanceChooser([this](bool switched, QString &number, bool final) {
            TFormZaliczkowa dialog(this, m_issueTab, switched, number, final);
            // An accepted dialog with an empty number counts as no choice, so a true result always
            // comes with a number.
            return dialog.exec() == QDialog::Accepted && !number.isEmpty();
        });
    if (TDBGridTav *grid = archiveGrid(kOrdersPage)) {
        if (auto *menu = grid->findChild<QMenu *>(QStringLiteral("pmArchive"))) {
            QAction *invoice = menu->addAction(QStringLiteral("Wystaw jako fakturę VAT"));
            invoice->setObjectName(QStringLiteral("pmArchiveOrderAsInvoice"));
            connect(invoice, &QAction::triggered, this, [this] { loadOrderAsInvoice(); });
            QAction *items = menu->addAction(QStringLiteral("Dodaj towary do zakładki 'Wystaw'"));
            items->setObjectName(QStringLiteral("WczytajtowarydozakadkiWystaw1"));
            connect(items, &QAction::triggered, this,
                    &TFormMain::WczytajtowarydozakadkiWystaw1Click);
        }
    }
    if (TDBGridTav *grid = archiveGrid(0)) {
        if (auto *menu = grid->findChild<QMenu *>(QStringLiteral("pmArchive"))) {
            QAction *action = menu->addAction(QStringLiteral("Wystaw duplikat"));
            action->setObjectName(QStringLiteral("pmArchiveDuplicate"));
            connect(action, &QAction::triggered, this, &TFormMain::btnDuplicateClick);
        }
    }
}

// Shows the follow-up buttons that fit the page. They are found by object name, so these names
// must match the ones given in setupArchiveFollowUps; a button that is not found is passed over.
void TFormMain::applyArchiveFollowUpVisibility(int page)
{
    if (auto *button = findChild<QAbstractButton *>(QStringLiteral("btnWystawNowa"))) {
        // One button serves two commands: on the orders page it loads an order as an invoice, on
        // pages 0, 4 and 8 it issues the document again. The caption has to change with the page,
        // because the click handler branches on the same page number.
        button->setVisible(offersIssueAsNew(page) || page == kOrdersPage);
        button->setText(page == kOrdersPage ? QStringLiteral("Wczytaj jako fakturę")
                                            : QStringLiteral("Wystaw jako nowy"));
    }
    if (auto *button = findChild<QWidget *>(QStringLiteral("btnDuplicate")))
        button->setVisible(page == 0);
    for (const char *name : {"btnNextAdvance", "btnLastAdvance"})
        if (auto *button = findChild<QWidget *>(QString::fromLatin1(name)))
            button->setVisible(page == 6 || page == 7);
    if (auto *button = findChild<QWidget *>(QStringLiteral("btnWystawFakture"))) {
        button->setVisible(page == 2 || page == 3);
        button->setToolTip(page == 2 ? QStringLiteral("Wystaw fakturę VAT z faktur zbiorczych "
                                                      "oraz WZ dla wybranego kontrahenta")
                                     : QStringLiteral("Wystaw fakturę VAT z faktur pro-forma dla "
                                                      "wybranego kontrahenta"));
    }
}

// Loads the selected document as it is stored and only then turns it into a new one. If the load
// fails, the second step is left out and the caller must not go on to save what the tab holds.
bool TFormMain::loadAsNewDocument()
{
    if (!loadInvoice(false))
        return false;
    m_issueTab->turnIntoNewDocument();
    return true;
}

void TFormMain::btnDuplicateClick()
{
    if (m_ui->ZakladkiArchiwum->currentIndex() != 0)
        return;
    // The same load as for a new document, but the result is marked as a duplicate instead of
    // being turned into a new one.
    if (loadInvoice(false))
        m_issueTab->markAsDuplicate();
}

// Brings the current order into the issue tab as an invoice and returns true once that is done.
// The order is read twice, as a raw row for its columns and as a loaded document, and the tab
// needs both. Failures before that step leave the tab untouched.
bool TFormMain::loadOrderAsInvoice()
{
    if (!m_issueTab || m_ui->ZakladkiArchiwum->currentIndex() != kOrdersPage
        || !m_activeArchiveGrid)
        return false;
    auto *model = qobject_cast<ArchiveListModel *>(m_activeArchiveGrid->model());
    Dataset *query = model ? model->dataset() : nullptr;
    // At least one row must be selected, yet the order that is loaded is the dataset's current
    // record, however many rows are selected.
    if (!query || !query->isActive() || query->isEmpty()
        || m_activeArchiveGrid->selectedRowNumbers().isEmpty()) {
        showNumberedMessage(85);
        return false;
    }
    Field *key = query->findField(QStringLiteral("NR_FAKTURY"));
    const QString number = key ? key->asString().trimmed() : QString();
    std::unique_ptr<IMainDocument, ReleaseDeleter> order(createArchiveDocument());
    auto *stored = dynamic_cast<AMainDocument *>(order.get());
    DocumentRow row;
    // The raw row can be read through AMainDocument alone, so a document of another class ends
    // with the same message as a row that was not found.
    if (!stored || !stored->readStoredRow(number, row)) {
        showNumberedMessage(56);
        return false;
    }
    // The load says itself when the order is gone meanwhile.
    if (!order->load(number, true))
        return false;
    IssuePipeline *pipeline = m_issueTab->pipeline();
    // Without a pipeline saving counts as on. The value is read before the load and also decides
    // below whether the main tab switches to the issue tab.
    const bool saveOnIssue = !pipeline || pipeline->saveOnIssue();
    try {
        m_issueTab->loadOrderAsInvoice(*order, row, saveOnIssue);
    } catch (const std::exception &e) {
        if (m_logging)
            m_logging->error(QStringLiteral("TFormMain::loadOrderAsInvoice ")
                             + QString::fromUtf8(e.what()));
        showNumberedMessage(121);
        return false;
    }
    if (saveOnIssue)
        m_ui->ZakladkaMain->setCurrentIndex(Wystaw);
    return true;
}

// Adds the items of the current order to the issue tab instead of loading the order as a document.
// No selected row is required here, just an open list with a current record.
void TFormMain::WczytajtowarydozakadkiWystaw1Click()
{
    if (!m_issueTab || m_ui->ZakladkiArchiwum->currentIndex() != kOrdersPage
        || !m_activeArchiveGrid)
        return;
    auto *model = qobject_cast<ArchiveListModel *>(m_activeArchiveGrid->model());
    Dataset *query = model ? model->dataset() : nullptr;
    if (!query || !query->isActive() || query->isEmpty()) {
        showNumberedMessage(85);
        return;
    }
    Field *key = query->findField(QStringLiteral("NR_FAKTURY"));
    if (key)
        m_issueTab->addOrderItems(key->asString().trimmed());
}

// Issues the selected documents again, in a way that depends on the dialog's answer. Answer 6 puts
// one document on the issue tab for editing. Answers 1 to 4 run a batch over the selected rows: 3
// mails, 1 and 2 save and then call DrukujWystaw with that number, and 4 just saves.
void TFormMain::btnWystawNowaClick()
{
    const int page = m_ui->ZakladkiArchiwum->currentIndex();
    if (page == kOrdersPage) {
        loadOrderAsInvoice();
        return;
    }
    if (!offersIssueAsNew(page) || !m_issueTab || !m_activeArchiveGrid || !attachArchiveList())
        return;
    TDBGridTav *grid = m_activeArchiveGrid;
    // The row numbers are taken once, so moving the dataset inside the batch does not change which
    // rows are visited.
    const QList<int> rows = grid->selectedRowNumbers();
    if (rows.isEmpty()) {
        showNumberedMessage(85);
        return;
    }
    const auto *print = findChild<QWidget *>(QStringLiteral("btnPrintArchiveDocument"));
    // The print choice is passed as available only if the documents tab shows its own print button
    // at that moment; a button that is not found counts as hidden.
    const int answer = showNewDocumentDialog(this, int(rows.size()), print && print->isVisible(),
                                             m_issueTab->hasMailService());
    IssuePipeline *pipeline = m_issueTab->pipeline();
    if (answer == 6) {
        // With saving on, loadInvoice accepts exactly one selected row and then switches to the
        // issue tab. Three selected rows with this answer therefore end in message 85.
        if (pipeline)
            pipeline->setSaveOnIssue(true);
        loadAsNewDocument();
        return;
    }
    if ((answer != 4 && answer != 1 && answer != 2 && answer != 3) || !pipeline)
        return;
    auto *model = qobject_cast<ArchiveListModel *>(grid->model());
    Dataset *query = model ? model->dataset() : nullptr;
    if (!query)
        return;
    {
        // Needed for more than appearance: with saving on, loadInvoice would refuse every row of a
        // multiple selection with message 85, and it would leave the documents tab after a load.
        // The block ends before the list is refreshed, so by then the flag is on again and the
        // hold on the party lists is released.
        SaveOnIssueOff batch(pipeline);
        const TIssueTab::PartyListRefreshHold lists(m_issueTab);
        for (int row : rows) {
            // loadInvoice reads the key from the current record, not from the selection, so the
            // dataset must stand on this row first. Row 0 is record 1.
            query->setRecNo(row + 1);
            // A document that cannot be loaded is skipped and the batch goes on with the next row.
            if (!loadAsNewDocument())
                continue;
            if (answer == 3) {
                // Saves, then sends only what it stored.
                m_issueTab->sbtnMailClick();
            } else {
                // A document that was not stored is neither printed nor written.
                const bool saved = pipeline->ZapiszWystaw(true);
                if (saved && (answer == 1 || answer == 2))
                    pipeline->DrukujWystaw(answer);
            }
            // Starts over after each loaded row, stored or not, so that nothing of this document
            // carries into the next one.
            m_issueTab->btnNewClick();
        }
    }
    if (offersIssueAsNew(m_ui->ZakladkiArchiwum->currentIndex()))
        checkFiltruj0Click();
}

// Makes one invoice from the selected documents of page 2 or page 3. A single row goes through the
// ordinary load, while several rows are checked for a common purchaser and their items merged. The
// tab is reset first, so both ways build on a new document.
void TFormMain::btnWystawFaktureClick()
{
    if (!m_issueTab)
        return;
    m_issueTab->btnNewClick();
    const int page = m_ui->ZakladkiArchiwum->currentIndex();
    if ((page != 2 && page != 3) || !m_activeArchiveGrid)
        return;
    const bool fromNotes = page == 2;
    TDBGridTav *grid = m_activeArchiveGrid;
    auto *model = qobject_cast<ArchiveListModel *>(grid->model());
    Dataset *query = model ? model->dataset() : nullptr;
    const QList<int> rows = grid->selectedRowNumbers();
    if (!query || rows.isEmpty()) {
        showNumberedMessage(85);
        return;
    }
    const auto text = [query](const char *column) {
        Field *field = query->findField(QString::fromLatin1(column));
        return field ? field->asString().trimmed() : QString();
    };
    try {
        if (rows.size() == 1) {
            // loadInvoice works on the current record, which need not be the selected row. The
            // number is read before the load and noted as a WZ number only after the load
            // succeeded.
            query->setRecNo(rows.first() + 1);
            const QString number = text("NR_FAKTURY");
            if (!loadInvoice(false))
                return;
            if (fromNotes)
                m_issueTab->addLoadedWzNumber(number);
            // No purchaser, items or reference are passed, because the load has just put the
            // source document itself on the tab.
            m_issueTab->turnIntoInvoiceFromSources(fromNotes, QString(), nullptr, QString());
            return;
        }
        // The first selected row sets the purchaser that the others must match. The check has its
        // own loop so that it ends before anything is collected: with purchasers 7, 7 and 9 the
        // third row stops the command with message 117, and no WZ number has been noted.
        query->setRecNo(rows.first() + 1);
        const QString purchaser = text("ID_KONTRAHENTA");
        for (int row : rows) {
            query->setRecNo(row + 1);
            if (text("ID_KONTRAHENTA") != purchaser) {
                showNumberedMessage(117);
                return;
            }
        }
        QStringList numbers;
        DocumentItems merged;
        // The two sources keep their items in different tables but share the key column and the LP
        // order, so one parameter serves both statements.
        const QString sql
            = fromNotes ? QStringLiteral("SELECT * FROM POZYCJE_ZBIORCZE WHERE NR_FAKTURY = "
                                         ":NR_FAKTURY ORDER BY LP")
                        : QStringLiteral("SELECT * FROM WYST_POZYCJE_PROFORMA WHERE "
                                         "NR_FAKTURY = :NR_FAKTURY ORDER BY LP");
        // Reads the sources in the order of the selected rows and folds the items of each into one
        // list. The collected numbers then yield the order reference.
        for (int row : rows) {
            query->setRecNo(row + 1);
            const QString number = text("NR_FAKTURY");
            numbers << number;
            if (fromNotes)
                m_issueTab->addLoadedWzNumber(number);
            DocumentItems source;
            source.getDocumentTypes().type = fromNotes ? 16 : 0;
            source.loadFromSql(sql, true, {{QStringLiteral("NR_FAKTURY"), number}});
            mergeItemsInto(merged, source);
        }
        bool truncated = false;
        const QString reference = m_issueTab->orderReferenceOf(numbers, &truncated);
        m_ui->ZakladkaMain->setCurrentIndex(Wystaw);
        // Unlike the single row, nothing has been loaded into the tab here, so the purchaser, the
        // merged items and the reference are handed over explicitly.
        m_issueTab->turnIntoInvoiceFromSources(fromNotes, purchaser, &merged, reference);
        if (truncated)
            showNumberedMessage(179);
    } catch (const std::exception &e) {
        if (m_logging)
            m_logging->error(QStringLiteral("TFormMain::btnWystawFaktureClick ")
                             + QString::fromUtf8(e.what()));
    }
}

// The page decides the kind of advance: page 6 stands for kind 34 and page 7 for kind 6. The last
// argument is 1 here and 2 in itemLastAdvanceClick. The buttons and the menu entries share these
// handlers, so the page is read at the click.
void TFormMain::itemNextAdvanceClick()
{
    const int page = m_ui->ZakladkiArchiwum->currentIndex();
    if (page == 6)
        issueNextAdvance(m_activeArchiveGrid, 34, 1);
    else if (page == 7)
        issueNextAdvance(m_activeArchiveGrid, 6, 1);
}

void TFormMain::itemLastAdvanceClick()
{
    const int page = m_ui->ZakladkiArchiwum->currentIndex();
    if (page == 6)
        issueNextAdvance(m_activeArchiveGrid, 34, 2);
    else if (page == 7)
        issueNextAdvance(m_activeArchiveGrid, 6, 2);
}

// Prepares the issue tab for an advance that follows the one in the grid's current record. The
// order of the steps matters: reset, kind, earlier advance, date, and then the number, which
// depends on the ones before it.
void TFormMain::issueNextAdvance(TDBGridTav *grid, int kind, int advanceType)
{
    auto *model = grid ? qobject_cast<ArchiveListModel *>(grid->model()) : nullptr;
    Dataset *query = model ? model->dataset() : nullptr;
    if (!m_issueTab || !query || !query->isActive() || query->isEmpty()) {
        showNumberedMessage(85);
        return;
    }
    // Whatever the tab held (a duplicate, a document loaded or being corrected), the advance
    // starts as a new document: never under the earlier document's number or marks.
    m_issueTab->btnNewClick();
    // The switch follows the kind; its own handler switches the edited advance's kind.
    const bool pattern = kind == 6;
    // Set only on a difference, because a change runs the switch's own handler. The kind is
    // selected afterwards, so the value passed to this method is applied last.
    if (m_issueTab->isKsefPatternTicked() != pattern)
        m_issueTab->setKsefPatternTicked(pattern);
    Field *key = query->findField(QStringLiteral("NR_FAKTURY"));
    const QString number = key ? key->asString().trimmed() : QString();
    m_issueTab->setChosenAdvanceNumber(number);
    m_ui->ZakladkaMain->setCurrentIndex(Wystaw);
    m_issueTab->selectAdvanceKind(kind, advanceType);
    // The tab shows the advance's own controls.
    m_issueTab->adaptToDocumentType();
    m_issueTab->loadAdvanceInvoiceIntoIssueTab(number, pattern);
    m_issueTab->confirmItemRow();
    // A locked date is left as it is. This has to come before the number is refreshed, since the
    // series is looked up for the date the advance has by then.
    if (!m_issueTab->isIssueDateLocked())
        m_issueTab->setIssueDates(currentDate());
    // A number of the advances' series for the issuer and date the advance now has.
    m_issueTab->refreshDocumentNumber(false);
    m_issueTab->updatePaidInAndKsefPattern();
    // Reached from page 7 with the final invoice command, because kind 6 is the one that sets
    // pattern.
    if (pattern && advanceType == 2)
        showAnnouncement(this, 21, m_iniFile);
    // The comments of the earlier advance.
    DocumentTypes types;
    types.type = kind;
    // A separate document object of the same kind, used just to read the earlier advance's raw
    // row. If the row cannot be read, the comments on the tab stay as they are and no message
    // appears.
    std::unique_ptr<IMainDocument, ReleaseDeleter> earlier(
        createMainDocument(m_printSettings, types));
    DocumentRow row;
    if (auto *stored = dynamic_cast<AMainDocument *>(earlier.get());
        stored && stored->readStoredRow(number, row))
        m_issueTab->loadComments(row);
}
