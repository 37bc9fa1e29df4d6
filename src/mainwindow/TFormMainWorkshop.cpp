/*
 * Ties the main window to the notes window, the import of an order into the issue tab, and the
 * delivery note for an archived document. The import reaches the issue tab through an adapter that
 * exists for one click, so the importer needs to know nothing of the tab. The delivery button is
 * built at run time and follows the archive's current page; its click handlers end in one method,
 * which loads the selected document and lends it to the delivery form. Panels and buttons are
 * found by object name, so those names are part of the contract.
 */
#include "TFormMain.h"

#include "ArchiveListModel.h"
#include "IssueItemsPanel.h"
#include "TIssueTab.h"

#include <Dataset.h>
#include <DocumentItems.h>
#include <ElektrykImport.h>
#include <Field.h>
#include <IIniFile.h>
#include <Item.h>
#include <MainDocument.h>
#include <MessageCatalogue.h>
#include <ReleaseDeleter.h>
#include <TBitBtnTav.h>
#include <TDBGridTav.h>
#include <TFormGoodsDelivery.h>
#include <TFormNotes.h>

#include <QHBoxLayout>
#include <QLineEdit>
#include <QTabWidget>

#include <algorithm>

// The workshop's windows and imports reached from the main window's start buttons.

namespace {

const QString kElektrykSection = QStringLiteral("e-elektryk");

// The issue tab as the order import sees it.
class IssueTabElektrykTarget : public IElektrykTarget
{
public:
    IssueTabElektrykTarget(QWidget *owner, TIssueTab *tab, ILogging *logging)
        : m_owner(owner)
        , m_tab(tab)
        , m_logging(logging)
    {}

    QWidget *owner() override { return m_owner; }
    ILogging *logging() override { return m_logging; }
    QStringList vatRates() override { return TIssueItemsPanel::vatRatePickList(); }
    void startNewDocument() override
    {
        m_tab->btnNewClick();
        m_tab->itemsPanel()->setCountFrom(0);
    }
    void selectIssueVendor(const QString &ident) override { m_tab->selectIssueVendor(ident); }
    bool selectIssuePurchaser(const QString &ident) override
    {
        return m_tab->selectIssuePurchaser(ident);
    }
    void setOrderReference(const QString &text) override
    {
        // A tab without this child loses the order reference quietly; the import itself goes on.
        if (auto *order = m_tab->findChild<QLineEdit *>(QStringLiteral("edtOrder")))
            order->setText(text);
    }
    bool appendItems(const QList<ElektrykItem> &items, QString *reason) override
    {
        DocumentItemsDB *list = m_tab->documentItemsDB();
        if (!list) {
            *reason = QStringLiteral("lista pozycji nie jest dostępna");
            return false;
        }
        // The count before the import serves the line numbers and the final check: with 3 rows
        // present and 2 items imported, the new rows get numbers 4 and 5, and the list must then
        // count 5.
        const int before = list->count();
        list->beginUpdate();
        try {
            int lineNumber = before;
            for (const ElektrykItem &source : items) {
                IItem *item = list->newItem();
                item->setLineNumber(std::int16_t(++lineNumber));
                item->setName(source.name);
                item->setQuantity(source.quantity);
                item->setUnit(source.unit);
                item->setNetUnitPrice(source.netUnitPrice);
                item->setVatRate(source.vatRate);
                list->add(item);
            }
        } catch (const std::exception &e) {
            // Closes the beginUpdate on this way out too. Rows added before the exception stay in
            // the list here; abandonItems gets rid of them by starting a new document.
            list->endUpdate();
            *reason = QString::fromUtf8(e.what());
            return false;
        }
        list->endUpdate();
        // A post the table refused is logged and told by the data module, not thrown.
        if (list->count() != before + items.size()) {
            *reason = QStringLiteral("baza danych nie przyjęła wszystkich pozycji");
            return false;
        }
        return true;
    }
    void confirmItems() override { m_tab->btnConfirmItemClick(); }
    void abandonItems() override
    {
        m_tab->btnNewClick();
        if (DocumentItemsDB *list = m_tab->documentItemsDB())
            list->setEditHandling(true);
    }

private:
    QWidget *m_owner;
    TIssueTab *m_tab;
    ILogging *m_logging;
};

} // namespace

void TFormMain::btnMainNotesClick()
{
    showNotesForm(this);
}

void TFormMain::createElektrykButton()
{
    // No ini file and no such key both count as switched off.
    if (!m_iniFile || !m_iniFile->getBool(kElektrykSection, QStringLiteral("elektryk"), false))
        return;
    // The object name set below is what a repeated call finds here, so it does not put a second
    // button on top of the first.
    if (findChild<TBitBtnTav *>(QStringLiteral("elektryk")))
        return;
    auto *button = new TBitBtnTav(this);
    button->setObjectName(QStringLiteral("elektryk"));
    button->setText(QStringLiteral("e-elektryk"));
    button->setGeometry(0, 0, 96, 47);
    button->show();
    button->raise();
    connect(button, &QAbstractButton::clicked, this, &TFormMain::elektrykClick);
}

void TFormMain::elektrykClick()
{
    // The target lives on the stack: nothing in the import may keep a pointer to it past the
    // return of the call below.
    IssueTabElektrykTarget target(this, m_issueTab, m_logging);
    importElektrykOrder(target, m_iniFile,
                        [this](const QString &folder) { return chooseElektrykFile(this, folder); });
}

void TFormMain::addGoodsDeliveryButton()
{
    auto *panel = findChild<QWidget *>(QStringLiteral("pnlArchiveButtons"));
    auto *layout = panel ? qobject_cast<QHBoxLayout *>(panel->layout()) : nullptr;
    auto *pages = findChild<QTabWidget *>(QStringLiteral("ZakladkiArchiwum"));
    if (!layout || !pages)
        return;
    auto *button = new TBitBtnTav(panel);
    button->setObjectName(QStringLiteral("btnWydanie"));
    button->setText(QStringLiteral("WZ"));
    // Before the stretch that closes the row.
    layout->insertWidget(std::max(0, layout->count() - 1), button);
    // Basic invoices, advance invoices and legacy advance invoices have goods to issue.
    const auto showFor = [button](int page) {
        // These page numbers must agree with the cases of the click handler below. A page shown
        // here without a case there would have a button that does nothing.
        button->setVisible(page == 0 || page == 6 || page == 7);
    };
    // currentChanged reports changes only, so the page already in front is handled by this direct
    // call.
    showFor(pages->currentIndex());
    // The button is the context object: the connection ends with it, and the captured pointer is
    // not used afterwards.
    connect(pages, &QTabWidget::currentChanged, button, showFor);
    connect(button, &QAbstractButton::clicked, this, [this, pages] {
        switch (pages->currentIndex()) {
        case 0:
            btnWydanieClick();
            break;
        case 6:
            btnWydanieZaliczkowaNewClick();
            break;
        case 7:
            btnWydanieZaliczkowaClick();
            break;
        default:
            break;
        }
    });
}

void TFormMain::btnWydanieClick()
{
    showGoodsDeliveryForSelection();
}

void TFormMain::btnWydanieZaliczkowaClick()
{
    showGoodsDeliveryForSelection();
}

void TFormMain::btnWydanieZaliczkowaNewClick()
{
    showGoodsDeliveryForSelection();
}

void TFormMain::showGoodsDeliveryForSelection()
{
    TDBGridTav *grid = activeArchiveGrid();
    auto *model = grid ? qobject_cast<ArchiveListModel *>(grid->model()) : nullptr;
    QList<int> rows = grid ? grid->selectedRowNumbers() : QList<int>();
    if (rows.isEmpty() || !model) {
        showNumberedMessage(85);
        return;
    }
    // Of several selected rows the topmost is used. Rows 7, 3 and 5 sort to 3, 5, 7, and record 4
    // is read, as rows count from 0 and records from 1. This moves the cursor of the dataset
    // behind the grid.
    std::sort(rows.begin(), rows.end());
    Dataset *query = model->dataset();
    query->setRecNo(rows.first() + 1);
    Field *key = query->findField(activeArchiveKeyColumn());
    const QString number = key ? key->asString() : QString();
    // The document is owned here and released on return; the form below gets a borrowed pointer,
    // good only for the length of its call.
    std::unique_ptr<IMainDocument, ReleaseDeleter> document(createArchiveDocument());
    if (!document || !document->load(number, true))
        return;
    showGoodsDeliveryForm(this, m_iniFile, m_settings, m_printSettings, document.get());
}
