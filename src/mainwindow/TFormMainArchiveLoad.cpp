// Bringing a stored document of the documents tab back into the issue tab: "Popraw" and the
// loading that the follow-up commands build on.

#include "TFormMain.h"

#include "ArchiveListModel.h"
#include "IssuePipeline.h"
#include "TIssueTab.h"
#include "ui_TFormMain.h"

#include <AdvanceChain.h>
#include <Dataset.h>
#include <Field.h>
#include <ILogging.h>
#include <LegacyAdvanceInvoice.h>
#include <MainDocument.h>
#include <MessageCatalogue.h>
#include <ReleaseDeleter.h>
#include <StoredDocumentRules.h>
#include <TBitBtnTav.h>
#include <TDBGridTav.h>

#include <QAction>
#include <QBoxLayout>
#include <QFrame>
#include <QMenu>

#include <exception>
#include <memory>

namespace {

// Positions of these lists in ZakladkiArchiwum; they must follow the tab order, like the literal
// pages 0, 6 and 7 below.
constexpr int kCorrectionsPage = 5;
constexpr int kNotesPage = 9;
constexpr int kKpPage = 10;
constexpr int kRrCorrectionsPage = 12;

} // namespace

// Selects the pages on which loadInvoice checks whether KSeF knows the document before it is
// opened for correction.
bool TFormMain::isKsefArchivePage(int page)
{
    return page == 0 || page == kCorrectionsPage || page == 7;
}

// Accepts pages 0 to 12 without 9 and 10, so page 11 passes, while 13 and the -1 of a tab widget
// without a current page do not.
bool TFormMain::isLoadableArchivePage(int page)
{
    // Notes open their own editor; vouchers are not documents of the issue tab.
    return page >= 0 && page <= kRrCorrectionsPage && page != kNotesPage && page != kKpPage;
}

void TFormMain::setupArchiveLoading()
{
    auto *buttons = findChild<QFrame *>(QStringLiteral("pnlArchiveButtons"));
    auto *layout = buttons ? qobject_cast<QBoxLayout *>(buttons->layout()) : nullptr;
    if (layout) {
        auto *button = new TBitBtnTav(buttons);
        button->setObjectName(QStringLiteral("btnWczytajFakture"));
        button->setText(QStringLiteral("Popraw dokument"));
        button->setToolTip(QStringLiteral("Popraw wystawiony dokument"));
        layout->insertWidget(std::max(0, int(layout->count()) - 1), button);
        connect(button, &QAbstractButton::clicked, this, &TFormMain::btnWczytajFaktureClick);
    }
    for (int page = 0; page < m_ui->ZakladkiArchiwum->count(); ++page) {
        TDBGridTav *grid = archiveGrid(page);
        auto *menu = grid ? grid->findChild<QMenu *>(QStringLiteral("pmArchive")) : nullptr;
        // The notes page gets no entry here, although the button stays visible for it and
        // loadInvoice handles its click.
        if (!menu || !isLoadableArchivePage(page) || page == kNotesPage)
            continue;
        QAction *action = menu->addAction(QStringLiteral("Popraw"));
        action->setObjectName(QStringLiteral("pmArchivePopraw"));
        connect(action, &QAction::triggered, this, &TFormMain::btnWczytajFaktureClick);
    }
}

void TFormMain::applyArchiveLoadVisibility(int page)
{
    if (auto *button = findChild<QWidget *>(QStringLiteral("btnWczytajFakture")))
        button->setVisible(isLoadableArchivePage(page) || page == kNotesPage);
}

void TFormMain::btnWczytajFaktureClick()
{
    loadInvoice(true);
}

// Loads the current record's document into the issue tab and returns true when the tab holds it
// completely. With correctMode set, a document known to KSeF is refused; the follow-up commands
// pass false and skip that test. The notes page returns false even though its editor was opened,
// so that no follow-up step touches the issue tab.
bool TFormMain::loadInvoice(bool correctMode)
{
    const int page = m_ui->ZakladkiArchiwum->currentIndex();
    if (m_ui->ZakladkaMain->currentIndex() == Archiwum && page == kNotesPage) {
        // A note is corrected in its own editor, not in the issue tab.
        outputCorrectingNotes(6);
        return false;
    }
    if (!isLoadableArchivePage(page) || !m_issueTab || !m_activeArchiveGrid)
        return false;
    TDBGridTav *grid = m_activeArchiveGrid;
    auto *model = qobject_cast<ArchiveListModel *>(grid->model());
    Dataset *query = model ? model->dataset() : nullptr;
    const int selected = int(grid->selectedRowNumbers().size());
    IssuePipeline *pipeline = m_issueTab->pipeline();
    const bool saveOnIssue = !pipeline || pipeline->saveOnIssue();
    // Several selected rows are accepted only while saving is off, as in a batch that sets the
    // current record itself. Three rows pass then; with saving on they end in message 85.
    if (!query || !query->isActive() || query->isEmpty() || selected == 0
        || (selected > 1 && saveOnIssue)) {
        showNumberedMessage(85);
        return false;
    }
    const QString number = [&] {
        Field *field = query->findField(m_activeArchiveKeyColumn);
        return field ? field->asString().trimmed() : QString();
    }();
    // Taken from the list, not from the stored row; a list without this column leaves it empty.
    QString listKsefNumber;
    if (Field *field = query->findField(QStringLiteral("NUMER_KSEF")))
        listKsefNumber = field->asString().trimmed();

    std::unique_ptr<IMainDocument, ReleaseDeleter> document(createArchiveDocument());
    auto *stored = dynamic_cast<AMainDocument *>(document.get());
    DocumentRow row;
    if (!stored || !stored->readStoredRow(number, row)) {
        // Never another row's columns, never the original still marked stored.
        showNumberedMessage(56);
        // Only a stored document is cleared away. A new document the user has begun stays on the
        // tab, because nothing has been changed there yet.
        if (m_issueTab->isDocumentStored())
            m_issueTab->btnNewClick();
        return false;
    }
    // A document KSeF knows is only corrected, whatever the integration switch says.
    if (correctMode && isKsefArchivePage(page) && isKnownToKsef(row)) {
        showNumberedMessage(200);
        return false;
    }
    // From here on the tab itself is altered, which is why the failed loads below reset it to a
    // new document instead of just returning.
    m_issueTab->rememberIssueOptions();
    m_issueTab->prepareForStoredDocument();
    try {
        if (!document->load(number, true)) {
            m_issueTab->btnNewClick();
            return false;
        }
        m_issueTab->loadArchivedDocumentHeader(*document, row);
        // The document is needed for the header alone, and the later steps work from the row. The
        // pointer stored refers to the same object and must not be used after this.
        document.reset();
        if (page == kCorrectionsPage || page == kRrCorrectionsPage) {
            if (!loadStoredCorrection(page, row)) {
                // Never the correction still marked stored without what it corrects.
                m_issueTab->btnNewClick();
                return false;
            }
        } else {
            m_issueTab->loadStoredKindColumns(page, row, listKsefNumber);
        }
        double previousAdvances = 0.0;
        QList<AdvanceChainRow> earlierAdvances;
        if (page == 6) {
            const AdvanceChain chain = AdvanceChain::walk(number);
            // Starts at 1 because the first row of the chain is left out of the earlier advances.
            // Gross values of 300, 100 and 200 give previousAdvances 300 and two rows in the list.
            for (qsizetype i = 1; i < chain.rows().size(); ++i) {
                previousAdvances += chain.rows().at(i).gross;
                earlierAdvances << chain.rows().at(i);
            }
        } else if (page == 7) {
            const QString previous = row.text(QStringLiteral("NR_POD"));
            // The sum starts at the predecessor. An advance that names no predecessor, or names
            // itself, keeps 0.0, so its own amount is not counted as paid earlier.
            if (!previous.isEmpty() && previous != number)
                previousAdvances = InvoiceAdvanceLegacy::sumPaidInChain(previous);
        }
        m_issueTab->finishStoredDocumentLoad(saveOnIssue, previousAdvances, earlierAdvances);
        // Set after the last loading step, so a failed load keeps the number of the document
        // loaded before.
        m_loadedArchiveNumber = number;
        // In a batch saving is off and the documents tab stays in front while the documents pass
        // through the issue tab.
        if (saveOnIssue)
            m_ui->ZakladkaMain->setCurrentIndex(Wystaw);
        return true;
    } catch (const std::exception &e) {
        if (m_logging)
            m_logging->error(QStringLiteral("TFormMain::loadInvoice ")
                             + QString::fromUtf8(e.what()));
        showNumberedMessage(121);
        return false;
    }
}
