// Corrections of stored documents: the correction-type menu of the documents tab, the
// correction prepared on the issue tab from the selected document, and the corrected document
// kept for the correction classes.

#include "TFormMain.h"

#include "ArchiveListModel.h"
#include "TIssueTab.h"
#include "ui_TFormMain.h"

#include <CorrectionChainRules.h>
#include <DataAccess.h>
#include <Dataset.h>
#include <DocumentFactory.h>
#include <ReleaseDeleter.h>
#include <DocumentTypes.h>
#include <Field.h>
#include <FormUtilities.h>
#include <InformationWindows.h>
#include <MainDocument.h>
#include <MessageCatalogue.h>
#include <Purchaser.h>
#include <QuestionCatalogue.h>
#include <TBitBtnTav.h>
#include <TDBGridTav.h>

#include <QAction>
#include <QBoxLayout>
#include <QFrame>
#include <QMenu>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

bool offersCorrection(int page)
{
    return page == 0 || page == 4 || page == 6 || page == 7;
}

} // namespace

void TFormMain::setupArchiveCorrections()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("MenuCorrectionType"));
    QAction *formal = menu->addAction(QStringLiteral("dane formalne"));
    formal->setObjectName(QStringLiteral("formalData"));
    QAction *values = menu->addAction(QStringLiteral("zmiana wartości"));
    values->setObjectName(QStringLiteral("items"));
    connect(formal, &QAction::triggered, this, &TFormMain::formalDataClick);
    connect(values, &QAction::triggered, this, &TFormMain::itemsClick);

    auto *buttons = findChild<QFrame *>(QStringLiteral("pnlArchiveButtons"));
    auto *layout = buttons ? qobject_cast<QBoxLayout *>(buttons->layout()) : nullptr;
    if (!layout)
        return;
    auto *button = new TBitBtnTav(buttons);
    button->setObjectName(QStringLiteral("btnFakturaKorygujaca"));
    button->setText(QStringLiteral("Faktura korygująca"));
    layout->insertWidget(std::max(0, int(layout->count()) - 1), button);
    connect(button, &QAbstractButton::clicked, this, [this] {
        switch (m_ui->ZakladkiArchiwum->currentIndex()) {
        case 0:
            btnFakturaKorygujacaClick();
            break;
        case 4:
            btnCorrectionRRClick();
            break;
        case 6:
            btnInvoiceAdvanceCorrectionClick();
            break;
        case 7:
            btnKorektaZaliczkowaClick();
            break;
        default:
            break;
        }
    });
}

void TFormMain::applyArchiveCorrectionVisibility(int page)
{
    if (auto *button = findChild<QWidget *>(QStringLiteral("btnFakturaKorygujaca")))
        // On the purchase page only the RR invoices the program issued are corrected here.
        button->setVisible(offersCorrection(page) && (page != 4 || m_purchaseRowOutputable));
}

void TFormMain::btnFakturaKorygujacaClick()
{
    showCorrectionTypeMenu(1);
}

void TFormMain::btnCorrectionRRClick()
{
    showCorrectionTypeMenu(3);
}

bool TFormMain::isFinalAdvanceRow()
{
    auto *model = m_activeArchiveGrid
                      ? qobject_cast<ArchiveListModel *>(m_activeArchiveGrid->model())
                      : nullptr;
    Dataset *query = model ? model->dataset() : nullptr;
    Field *field = query && query->isActive() && !query->isEmpty()
                       ? query->findField(QStringLiteral("KONCOWA"))
                       : nullptr;
    if (field && field->asInteger() > 0)
        return true;
    showNumberedMessage(103);
    return false;
}

void TFormMain::btnKorektaZaliczkowaClick()
{
    if (isFinalAdvanceRow())
        showCorrectionTypeMenu(2);
}

void TFormMain::btnInvoiceAdvanceCorrectionClick()
{
    if (isFinalAdvanceRow())
        showCorrectionTypeMenu(4);
}

void TFormMain::showCorrectionTypeMenu(int source)
{
    if (source < 1 || source > 4)
        return;
    // The source waits here, not in a hidden menu item, until a type is chosen.
    m_pendingCorrectionSource = source;
    auto *menu = findChild<QMenu *>(QStringLiteral("MenuCorrectionType"));
    // The menu opens by the button that asked for it, wherever the row of buttons put it.
    popupUnder(menu, findChild<QWidget *>(QStringLiteral("btnFakturaKorygujaca")));
}

void TFormMain::formalDataClick()
{
    applyCorrectionType(1);
}

void TFormMain::itemsClick()
{
    applyCorrectionType(2);
}

void TFormMain::applyCorrectionType(int type)
{
    const int source = std::exchange(m_pendingCorrectionSource, 0);
    if (!prepareCorrection(source, type))
        return;
    repaint();
    if (type == 1) {
        showAnnouncement(this, 6, m_iniFile);
    } else if (askQuestion(21)) {
        m_issueTab->documentItems()->zeroQuantities();
        m_issueTab->confirmItemRow();
    }
}

bool TFormMain::prepareCorrection(int source, int type)
{
    if (source < 1 || source > 4 || !m_issueTab || !loadInvoice(false))
        return false;
    // The document loaded, not the list's row: reading it may have attached a lost connection
    // again, which closes the list.
    const QString number = m_loadedArchiveNumber;
    m_issueTab->setCorrectionBase(nullptr);
    m_correctionBase.reset(createArchiveDocument());
    if (!m_correctionBase || !m_correctionBase->load(number, true)) {
        m_correctionBase.reset();
        return false;
    }
    m_issueTab->turnIntoCorrection(m_correctionBase.get(), number, source, type);
    // A later correction of an invoice (a final, an advance or an RR purchase invoice too)
    // starts from the state the corrections already stored for it left: the newest one's lines
    // are the state before and the lines to edit.
    if (correctionKindChains(source)) {
        const QString previous = latestValueCorrection(number, source);
        if (!previous.isEmpty()) {
            loadCorrectionState(m_correctionBase->getItems(), previous, source);
            loadCorrectionState(m_issueTab->documentItems(), previous, source);
            m_issueTab->refreshAfterItemChange();
        }
    }
    return true;
}

bool TFormMain::loadOriginalDocument(const DocumentTypes &types, const QString &number,
                                     const QString &purchaserIdent)
{
    m_issueTab->setCorrectionBase(nullptr);
    m_correctionBase.reset(createMainDocument(m_printSettings, types));
    if (!m_correctionBase || !m_correctionBase->load(number, true)) {
        m_correctionBase.reset();
        return false;
    }
    // The corrected document's customer may be the one-off copy of a corrected customer.
    auto *purchaser = new Purchaser();
    if (purchaser->load(purchaserIdent, true)) {
        if (auto *stored = dynamic_cast<AMainDocument *>(m_correctionBase.get()))
            stored->setPurchaserIdent(purchaser->getIdent());
    }
    purchaser->release();
    m_issueTab->setCorrectionBase(m_correctionBase.get());
    return true;
}

bool TFormMain::loadStoredCorrection(int page, const DocumentRow &row)
{
    const QString corrected = row.text(QStringLiteral("NR_FAKTURY"));
    const auto stored = [&corrected](const char *table) {
        return !corrected.isEmpty()
               && DataAccessI::exists(QStringLiteral("SELECT 1 FROM ") + QLatin1String(table)
                                          + QStringLiteral(" WHERE NR_FAKTURY = :NR"),
                                      {{QStringLiteral("NR"), corrected}});
    };
    int kind = 3;
    DocumentTypes types;
    if (page == 5) {
        // RODZAJ_KOR: "ZAL" for advances of INVOICE_ADVANCE, a text beginning with T or Y for
        // KSeF advances; which table holds the number decides where the text is unclear.
        const QString mark = row.text(QStringLiteral("RODZAJ_KOR"));
        const bool truthy = !mark.isEmpty() && QStringLiteral("TtYy").contains(mark.at(0));
        if (mark == QStringLiteral("ZAL") && stored("INVOICE_ADVANCE"))
            kind = 4;
        else if (truthy && stored("FAKTURY_ZAL"))
            kind = 2;
        else if (!truthy && stored("FAKTURY"))
            kind = 1;
        else if (stored("FAKTURY_ZAL"))
            kind = 2;
        else
            kind = 1;
        types.type = kind == 4 ? 34 : kind == 2 ? 6 : 0;
    } else {
        types.type = 32;
    }
    if (kind == 1) {
        // The corrected invoice's own kind decides its class.
        std::unique_ptr<IMainDocument, ReleaseDeleter> probe(
            createMainDocumentForNumber(m_printSettings, corrected));
        DocumentRow invoice;
        auto *document = dynamic_cast<AMainDocument *>(probe.get());
        if (document && document->readStoredRow(corrected, invoice))
            types.type = invoice.integer(QStringLiteral("RODZAJ"));
    }
    QString customer = row.text(QStringLiteral("ID_KONTRAHENTA2"));
    if (customer.isEmpty())
        customer = row.text(QStringLiteral("ID_KONTRAHENTA"));
    if (!loadOriginalDocument(types, corrected, customer))
        return false;
    DocumentRow original;
    auto *base = dynamic_cast<AMainDocument *>(m_correctionBase.get());
    if (!base || !base->readStoredRow(corrected, original)) {
        showNumberedMessage(56);
        return false;
    }
    // The state before a later correction of an invoice (a final, an advance or an RR purchase
    // invoice too) is the earlier one's state after.
    if (correctionKindChains(kind)) {
        const QString previous
            = previousValueCorrection(row.text(QStringLiteral("NR_F_KORYG")), kind);
        if (!previous.isEmpty())
            loadCorrectionState(m_correctionBase->getItems(), previous, kind);
    }
    m_issueTab->loadCorrectionColumns(page, kind, row, original);
    return true;
}
