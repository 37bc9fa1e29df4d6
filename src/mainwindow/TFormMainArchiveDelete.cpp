// Deleting stored documents from the documents tab: the delete action, one callback per
// document list, and the by-number entry that the callbacks and the KSeF flow share.

#include "TFormMain.h"

#include "ArchiveListModel.h"
#include "TIssueTab.h"
#include "ui_TFormMain.h"

#include <Dataset.h>
#include <DocumentDeletion.h>
#include <Field.h>
#include <FilterPreferences.h>
#include <ILogging.h>
#include <MessageBox.h>
#include <MessageCatalogue.h>
#include <QuestionCatalogue.h>
#include <TBitBtnTav.h>
#include <TDBGridTav.h>

#include <QAction>
#include <QBoxLayout>
#include <QFrame>
#include <QItemSelectionModel>
#include <QMenu>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace {

// A deletion that committed nothing and has told the user why: the delete action skips its
// refresh and shows nothing more.
class DeletionReported : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Gives the trimmed text of a column in the dataset's current record. A null dataset and a missing
// column give the same empty string as a blank value, so callers have one test for "no key".
QString keyText(Dataset *dataset, const QString &column)
{
    Field *field = dataset ? dataset->findField(column) : nullptr;
    return field ? field->asString().trimmed() : QString();
}

} // namespace

// Puts the same delete command in two places, a button in the button row and an entry in the
// context menu of the grids, both wired to btnFakturyPDeleteClick. Meant to run once, because a
// second call would add a second button and second entries. A page whose grid has no pmArchive
// menu is skipped, so those menus must exist beforehand.
void TFormMain::setupArchiveDeletion()
{
    auto *buttons = findChild<QFrame *>(QStringLiteral("pnlArchiveButtons"));
    auto *layout = buttons ? qobject_cast<QBoxLayout *>(buttons->layout()) : nullptr;
    // The last entry of the row stays last: with five entries the button goes in at index 4. An
    // empty layout would give -1, which max lifts to 0.
    if (layout) {
        auto *button = new TBitBtnTav(buttons);
        button->setObjectName(QStringLiteral("btnFakturyPDelete"));
        button->setText(QStringLiteral("Usuń"));
        button->setToolTip(QStringLiteral("Usuń pozycję"));
        // Before the stretch that closes the row.
        layout->insertWidget(std::max(0, int(layout->count()) - 1), button);
        connect(button, &QAbstractButton::clicked, this, &TFormMain::btnFakturyPDeleteClick);
    }
    for (int page = 0; page < m_ui->ZakladkiArchiwum->count(); ++page) {
        TDBGridTav *grid = archiveGrid(page);
        auto *menu = grid ? grid->findChild<QMenu *>(QStringLiteral("pmArchive")) : nullptr;
        if (!menu)
            continue;
        QAction *action = menu->addAction(QStringLiteral("Usuń"));
        action->setObjectName(QStringLiteral("pmArchiveDelete"));
        action->setShortcut(QKeySequence(Qt::Key_Delete));
        // With the widget context the Delete key fires just while the grid itself has the focus.
        // The same key can then serve the action of every page, and Delete in a text field keeps
        // its usual meaning.
        action->setShortcutContext(Qt::WidgetShortcut);
        // A widget shortcut works on the widgets that the action has been added to, so membership
        // in the menu alone would leave the key dead in the grid.
        grid->addAction(action);
        connect(action, &QAction::triggered, this, &TFormMain::btnFakturyPDeleteClick);
    }
}

// Turns a list constant into the function that btnFakturyPDeleteClick later calls with the number
// of selected rows. The lambdas capture this, so a stored callback must not outlive the form.
std::function<void(int)> TFormMain::archiveDeleteCallback(int list)
{
    switch (list) {
    case alFaktury:
        return [this](int count) {
            deleteSelectedBasicInvoices(count);
        };
    case alZlecenia:
        return [this](int count) {
            deleteSelectedOrders(count);
        };
    case alZbiorcze:
        return [this](int count) {
            deleteSelectedWzDocuments(count);
        };
    case alFakturyProforma:
        return [this](int count) {
            deleteSelectedProformaInvoices(count);
        };
    case alZakupowe:
        return [this](int count) {
            deleteSelectedPurchaseInvoices(count);
        };
    case alFakturyKoryg:
        return [this](int count) {
            deleteSelectedCorrections(count);
        };
    case alInvoiceAdvance:
        return [this](int count) {
            deleteSelectedAdvanceInvoices(count);
        };
    case alFakturyZal:
        return [this](int count) {
            deleteSelectedAdvanceLegacyInvoices(count);
        };
    case alFakturyExpo:
        return [this](int count) {
            deleteSelectedExportInvoices(count);
        };
    case alCorrectingNotes:
        return [this](int count) {
            deleteSelectedCorrectingNotes(count);
        };
    case alKP:
        return [this](int count) {
            deleteSelectedKpPayments(count);
        };
    case alFakturyZagr:
        return [this](int count) {
            deleteSelectedForeignInvoices(count);
        };
    case alFakturyKorygRR:
        return [this](int count) {
            deleteSelectedRrCorrections(count);
        };
    default:
        // The empty std::function tests as false, which makes the delete click return before it
        // asks anything. A new list therefore stays undeletable until it has a case here.
        return nullptr;
    }
}

// Checks the tab and the selection, asks for confirmation, then runs the callback of the active
// list. A callback that returns normally leads to the refresh, even if it found no keys or the
// user declined a further question; DeletionReported is what skips it.
void TFormMain::btnFakturyPDeleteClick()
{
    if (m_ui->ZakladkaMain->currentIndex() != Archiwum || !m_activeArchiveDelete)
        return;
    if (!checkGridSelection(false))
        return;
    TDBGridTav *grid = m_activeArchiveGrid;
    const int count = int(grid->selectedRowNumbers().size());
    if (!confirmSelectedRows(5, count))
        return;
    try {
        m_activeArchiveDelete(count);
        refreshArchiveList();
        // After the refresh the old row numbers may stand for other documents. The selection is
        // therefore dropped and reduced to the current row, or to nothing if no row is current.
        grid->clearSelection();
        if (grid->currentIndex().isValid())
            grid->selectionModel()->select(grid->currentIndex(),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    } catch (const DeletionReported &) {
        // Nothing was deleted; the cause is logged and was shown.
    } catch (const std::exception &e) {
        // Exceptions other than DeletionReported put their text in the log, while the user gets
        // message 122 without the technical cause.
        if (m_logging)
            m_logging->error(QStringLiteral("TFormMain::btnFakturyPDeleteClick ")
                             + QString::fromUtf8(e.what()));
        showNumberedMessage(122);
    }
}

// Collects the key values to delete; the count decides where they come from, the current record
// below 2 and the grid's selection from 2 upwards. Although const, the method moves the dataset's
// current record. The result is empty if the list is closed or empty.
QStringList TFormMain::archiveKeysToDelete(int count) const
{
    TDBGridTav *grid = m_activeArchiveGrid;
    auto *model = grid ? qobject_cast<ArchiveListModel *>(grid->model()) : nullptr;
    Dataset *query = model ? model->dataset() : nullptr;
    QStringList keys;
    if (!query || !query->isActive() || query->isEmpty())
        return keys;
    if (count < 2) {
        const QString key = keyText(query, m_activeArchiveKeyColumn);
        if (!key.isEmpty())
            keys << key;
        return keys;
    }
    for (int row : grid->selectedRowNumbers()) {
        // Grid rows count from 0 and records from 1, so row 4 is record 5. The dataset stays on
        // the last row visited.
        query->setRecNo(row + 1);
        const QString key = keyText(query, m_activeArchiveKeyColumn);
        // A row with a blank key is left out, so the list can be shorter than the count the user
        // confirmed.
        if (!key.isEmpty())
            keys << key;
    }
    return keys;
}

// Returns true once the deletion is committed, even if some documents were refused. No keys, a
// lost connection and a missing commit all give false.
bool TFormMain::deleteArchiveDocuments(int list, const QStringList &keys)
{
    if (keys.isEmpty())
        return false;
    // The keys go over in one call, and a single committed flag answers for the whole set.
    const DocumentDeletionResult result = deleteStoredDocuments(list, keys);
    // The lost connection has been told as such: nothing was deleted, and nothing else is
    // said.
    if (result.connectionLost)
        return false;
    if (!result.committed) {
        // Nothing was deleted: the cause goes with the message.
        const Information message = getMessageInformation(122, QString());
        showMessageBox(message.first, message.second + QLatin1Char('\n') + result.error
                                          + QStringLiteral("\nŻaden dokument nie został "
                                                           "usunięty."));
        return false;
    }
    // A refusal is told in one of three ways: its own text comes first, message 0 without a text
    // means the KSeF wording, and another message number is shown with the document's number. With
    // five keys and one refusal the user sees one box, and the method still returns true.
    for (const DeletionRefusal &refusal : result.refused) {
        if (!refusal.text.isEmpty())
            showMessageBox(mtInformation, refusal.text);
        else if (refusal.message == 0)
            showMessageBox(mtInformation, ksefDeletionRefusalText(refusal.number));
        else
            showNumberedMessage(refusal.message, refusal.number);
    }
    // The issue tab proposes a freed number again, unless the user typed one; its scheme is
    // read again from the database first.
    if (deletionRefreshesIssueNumber(list) && !result.rewoundKinds.isEmpty() && m_issueTab
        && m_issueTab->isAutoNumber() && !m_issueTab->isDocumentStored())
        m_issueTab->refreshDocumentNumber(false);
    return true;
}

// Joins the two halves of a deletion and turns a false result into DeletionReported, which carries
// it past the refresh in btnFakturyPDeleteClick. An empty key list is no failure: the method
// returns quietly and the list is refreshed.
void TFormMain::deleteSelectedDocuments(int list, int count)
{
    const QStringList keys = archiveKeysToDelete(count);
    if (!keys.isEmpty() && !deleteArchiveDocuments(list, keys))
        throw DeletionReported("the deletion committed nothing");
}

void TFormMain::deleteSelectedBasicInvoices(int count)
{
    deleteSelectedDocuments(alFaktury, count);
}

void TFormMain::deleteSelectedOrders(int count)
{
    deleteSelectedDocuments(alZlecenia, count);
}

void TFormMain::deleteSelectedWzDocuments(int count)
{
    deleteSelectedDocuments(alZbiorcze, count);
}

void TFormMain::deleteSelectedProformaInvoices(int count)
{
    deleteSelectedDocuments(alFakturyProforma, count);
}

void TFormMain::deleteSelectedPurchaseInvoices(int count)
{
    deleteSelectedDocuments(alZakupowe, count);
}

void TFormMain::deleteSelectedCorrections(int count)
{
    deleteSelectedDocuments(alFakturyKoryg, count);
}

void TFormMain::deleteSelectedAdvanceInvoices(int count)
{
    deleteSelectedDocuments(alInvoiceAdvance, count);
}

void TFormMain::deleteSelectedAdvanceLegacyInvoices(int count)
{
    deleteSelectedDocuments(alFakturyZal, count);
}

void TFormMain::deleteSelectedExportInvoices(int count)
{
    deleteSelectedDocuments(alFakturyExpo, count);
}

// Ignores the count it is given and takes the selection afresh, because the second question needs
// the current number of rows. Declining it returns without an exception, so the caller still
// refreshes the list.
void TFormMain::deleteSelectedCorrectingNotes(int)
{
    // The notes' grid asks a second time before it deletes the selected notes.
    TDBGridTav *grid = m_activeArchiveGrid;
    const int selected = grid ? int(grid->selectedRowNumbers().size()) : 0;
    if (selected == 0 || !confirmSelectedRows(5, selected))
        return;
    // The lower limit of 2 makes archiveKeysToDelete walk the selected rows instead of reading the
    // current record. For one selected note the count is 2, but the loop runs once and yields at
    // most one key.
    deleteSelectedDocuments(alCorrectingNotes, std::max(selected, 2));
}

void TFormMain::deleteSelectedKpPayments(int count)
{
    deleteSelectedDocuments(alKP, count);
}

void TFormMain::deleteSelectedForeignInvoices(int count)
{
    deleteSelectedDocuments(alFakturyZagr, count);
}

void TFormMain::deleteSelectedRrCorrections(int count)
{
    deleteSelectedDocuments(alFakturyKorygRR, count);
}

// Reloads just the list on the main tab now shown, through that tab's own refresh method. Tabs
// without a case are left alone.
void TFormMain::refreshShownListKeepingRow()
{
    switch (m_ui->ZakladkaMain->currentIndex()) {
    case Archiwum:
        btnFakturyPRefreshClick();
        break;
    case Pojazdy:
        refreshVehiclesPage();
        break;
    case Ksiega:
        refreshLedgerTab();
        break;
    case Sprzedawcy:
        btnRefreshSprzedawcowClick();
        break;
    case Nabywcy:
        btnRefreshNabycowClick();
        break;
    case Towary:
        btnRefreshTowaryClick();
        break;
    default:
        break;
    }
}
