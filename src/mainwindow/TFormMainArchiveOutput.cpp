// The documents tab "Veverad": the output of the selected documents (preview, print, PDF,
// e-mail), their CSV export and the list printouts.

#include "TFormMain.h"

#include "ArchiveColumnTitles.h"
#include "ArchiveListModel.h"
#include "ui_TFormMain.h"

#include <AInvoiceDocument.h>
#include <AmountOwed.h>
#include <ConnectionLoss.h>
#include <CurrenciesF.h>
#include <DataAccess.h>
#include <Dataset.h>
#include <DocumentFactory.h>
#include <DocumentTypes.h>
#include <FakturyPrintSettings.h>
#include <Field.h>
#include <FilterData.h>
#include <FilterPreferences.h>
#include <FormUtilities.h>
#include <IIniFile.h>
#include <ILogging.h>
#include <IMemoBox.h>
#include <InformationWindows.h>
#include <Files.h>
#include <InputDialogs.h>
#include <InvoiceCharts.h>
#include <ListPrintouts.h>
#include <MainDocument.h>
#include <MessageBox.h>
#include <MessageCatalogue.h>
#include <Numeration.h>
#include <Purchaser.h>
#include <QrCodePayment.h>
#include <QuestionCatalogue.h>
#include <SaveFailure.h>
#include <SearchPattern.h>
#include <Sorting.h>
#include <TBitBtnTav.h>
#include <TCheckBoxTav.h>
#include <TComboBoxTav.h>
#include <TDBGridTav.h>
#include <TDateTimePickerTav.h>
#include <TEditTav.h>
#include <TFormDatabase.h>
#include <TFormMemoBox.h>
#include <TFormRegistry.h>
#include <TFormReports.h>
#include <TGroupBoxTav.h>
#include <TLabelTav.h>
#include <TSpeedButtonTav.h>
#include <Vendor.h>
#include <Weakmethods.h>
#include <WrappingRowLayout.h>

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QRadioButton>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <iterator>
#include <optional>
#include <utility>

namespace {

// Turns the rows selected in the active list into documents and hands them to preview, print, PDF
// or mail, one by one or gathered into one merged output. The shown page and the list's current
// record together decide which document createArchiveDocument builds, so the loops here move the
// record before they read a number or create a document. m_archiveDocumentType carries the type of
// the last document created to the batch, which refuses mixed types. The CSV handlers work on the
// active grid, while the list printouts take the sorting preferences or a pair of dates and need
// no selected row.
constexpr int kNotesPage = 9;
constexpr int kKpPage = 10;

// A null dataset or a field the query lacks gives an empty text, so callers can ask for columns
// that only some lists have.
QString fieldText(Dataset *dataset, const QString &name)
{
    Field *field = dataset ? dataset->findField(name) : nullptr;
    return field ? field->asString() : QString();
}

// Falls back to 0 as fieldText does to an empty text; 0 is also a document type of its own in
// createArchiveDocument, so a missing RODZAJ cannot be told from a stored 0.
int fieldInt(Dataset *dataset, const QString &name)
{
    Field *field = dataset ? dataset->findField(name) : nullptr;
    return field ? field->asInteger() : 0;
}

} // namespace

// ---- Output of stored documents --------------------------------------------------------

IMainDocument *TFormMain::createArchiveDocument()
{
    // The result depends on the list's current record: callers set it with setRecNo first, and own
    // the returned document, which they release through ReleaseDeleter.
    const int page = m_ui->ZakladkiArchiwum->currentIndex();
    auto *model = m_activeArchiveGrid
                      ? qobject_cast<ArchiveListModel *>(m_activeArchiveGrid->model())
                      : nullptr;
    Dataset *row = model ? model->dataset() : nullptr;
    DocumentTypes types;
    switch (page) {
    case 0:
    case 4:
        types.type = fieldInt(row, QStringLiteral("RODZAJ"));
        break;
    case 1:
        types.type = 13;
        break;
    case 2:
        types.type = 16;
        break;
    case 3:
        types.type = fieldInt(row, QStringLiteral("RODZAJ"));
        types.proForma = 1;
        break;
    // Corrections carry no type of their own here: RODZAJ_KOR "ZAL" means 34, and otherwise the
    // type is read from the corrected invoice's number in NR_FAKTURY.
    case 5:
        types.type = fieldText(row, QStringLiteral("RODZAJ_KOR")).trimmed() == u"ZAL"
                         ? 34
                         : AInvoiceDocument::readKind(fieldText(row, QStringLiteral("NR_FAKTURY")));
        types.correctionKind = 1;
        break;
    case 6:
        types.type = 34;
        break;
    case 7:
        types.type = 6;
        break;
    case 8:
        types.type = 12;
        break;
    case 11:
        types.type = 31;
        types.country = fieldInt(row, QStringLiteral("KRAJ"));
        break;
    case 12:
        types.type = 32;
        types.correctionKind = 1;
        break;
    default:
        // Notes and cash-in vouchers are not documents of this kind.
        return nullptr;
    }
    // Kept for outputArchiveBatch, which compares it between rows. The early return above leaves
    // the previous value in place.
    m_archiveDocumentType = types.type;
    std::unique_ptr<QrCodePayment> paymentQr;
    // Only type 0 that is not a correction gets a payment QR code; for the others the pointer
    // stays null.
    if (types.type == 0 && types.correctionKind == 0)
        paymentQr = std::make_unique<QrCodePayment>(m_configuration, false);
    return createMainDocument(m_printSettings, types, std::move(paymentQr));
}

namespace {

// The selected rows in the order of the list.
QList<int> selectedRowsInListOrder(TDBGridTav *grid)
{
    // Selection order is dropped: rows picked as 7, 2, 5 come out as 2, 5, 7. Without a grid the
    // list is empty, which callers test before they touch the grid.
    QList<int> rows = grid ? grid->selectedRowNumbers() : QList<int>();
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace

void TFormMain::outputArchiveDocuments(int mode, int mailKind)
{
    const QList<int> rows = selectedRowsInListOrder(m_activeArchiveGrid);
    if (rows.isEmpty()) {
        showNumberedMessage(85);
        return;
    }
    const int page = m_ui->ZakladkiArchiwum->currentIndex();
    if (page == kKpPage) {
        outputKpReceipts(mode);
        return;
    }
    if (page == kNotesPage) {
        outputCorrectingNotes(mode);
        return;
    }
    // Preview (mode 0) shows one document at most, so it skips the confirmation that the other
    // modes ask for.
    if (mode != 0 && !confirmSelectedRows(mode, int(rows.size())))
        return;
    // Mail takes the whole selection in one call instead of going through the loop below; mailKind
    // matters only here.
    if (mode == 3) {
        outputArchiveMail(rows, mailKind);
        return;
    }
    auto *model = qobject_cast<ArchiveListModel *>(m_activeArchiveGrid->model());
    Dataset *query = model->dataset();
    for (int row : rows) {
        // Grid rows count from 0 and records from 1, so row 0 is record 1. The move must come
        // before both the number and the document are read from the record.
        query->setRecNo(row + 1);
        const QString number = fieldText(query, m_activeArchiveKeyColumn);
        std::unique_ptr<IMainDocument, ReleaseDeleter> document(createArchiveDocument());
        bool ok = false;
        if (document && document->load(number, true))
            ok = document->prepare(mode, 0).first;
        // Released before the question below, so no document is held while the user decides or the
        // next row loads.
        document.reset();
        if (mode == 0)
            break;
        // Only a failed PDF asks whether to stop; a failed print goes on to the next row without a
        // question.
        if (mode == 2 && !ok && askQuestion(11))
            break;
    }
}

void TFormMain::outputSelectedArchiveDocuments(int mode)
{
    const QList<int> rows = selectedRowsInListOrder(m_activeArchiveGrid);
    const int page = m_ui->ZakladkiArchiwum->currentIndex();
    // A single row has nothing to merge, and notes and KP have output methods of their own that
    // the batch does not cover.
    if (rows.size() == 1 || page == kNotesPage || page == kKpPage) {
        outputArchiveDocuments(mode, 0);
        return;
    }
    if (!confirmSelectedRows(mode, int(rows.size())))
        return;
    // Only a file this batch wrote may be mailed: one left by a stopped batch could hold
    // another customer's documents.
    if (mode == 3)
        deleteFileIfExists(mergedArchivePdfPath());
    outputArchiveBatch(mode, int(rows.size()));
    if (mode == 3) {
        // The batch has moved the current record, so it is set back to the first selected row
        // before the seller is read for the mail.
        auto *model = qobject_cast<ArchiveListModel *>(m_activeArchiveGrid->model());
        model->dataset()->setRecNo(rows.constFirst() + 1);
        mailMergedArchivePdf(fieldText(model->dataset(), QStringLiteral("ID_SPRZEDAWCY")));
    }
}

void TFormMain::outputArchiveBatch(int mode, int count)
{
    const int page = m_ui->ZakladkiArchiwum->currentIndex();
    if (page == kNotesPage || page == kKpPage)
        return;
    const QList<int> rows = selectedRowsInListOrder(m_activeArchiveGrid).mid(0, count);
    if (rows.isEmpty())
        return;
    auto *model = qobject_cast<ArchiveListModel *>(m_activeArchiveGrid->model());
    Dataset *query = model->dataset();
    // The pages of a batch gather in the template of one type: rows of different types are
    // refused before anything is prepared, so no part of the file is written.
    int firstType = -1;
    // The documents made here are never loaded; they exist for the type that createArchiveDocument
    // leaves in m_archiveDocumentType. Types 0, 0, 16 stop at the third row with message 178.
    for (int row : rows) {
        query->setRecNo(row + 1);
        std::unique_ptr<IMainDocument, ReleaseDeleter> probe(createArchiveDocument());
        if (firstType < 0)
            firstType = m_archiveDocumentType;
        else if (m_archiveDocumentType != firstType) {
            showNumberedMessage(178);
            return;
        }
    }
    TProgressBarForm *progress = showProgressForm(this, QStringLiteral("Trwa scalanie plików PDF..."));
    for (int i = 0; i < int(rows.size()); ++i) {
        query->setRecNo(rows.at(i) + 1);
        const QString number = fieldText(query, m_activeArchiveKeyColumn);
        std::unique_ptr<IMainDocument, ReleaseDeleter> document(createArchiveDocument());
        if (!document || !document->load(number, true))
            continue;
        // Tells prepare the place in the batch: 1 opens it, 2 continues, 3 ends it. Four rows give
        // 1, 2, 2, 3 and two rows give 1, 3; a document output on its own gets 0 in
        // outputArchiveDocuments.
        const int kind = i == 0 ? 1 : i == int(rows.size()) - 1 ? 3 : 2;
        const bool ok = document->prepare(mode, kind).first;
        document.reset();
        if (!ok && askQuestion(11))
            break;
    }
    // Reached both when the rows run out and when the user stops after a failure, so the progress
    // window does not stay open.
    closeProgressForm(progress);
}

void TFormMain::btnShowArchiveDocumentClick()
{
    outputArchiveDocuments(0, 0);
}

void TFormMain::btnPrintArchiveDocumentClick()
{
    outputArchiveDocuments(1, 0);
}

void TFormMain::btnPDFArchiveDocumentClick()
{
    // Even when ticked, one selected row still takes the unmerged path inside
    // outputSelectedArchiveDocuments.
    if (findChild<QAbstractButton *>(QStringLiteral("cbMergePDFs"))->isChecked())
        outputSelectedArchiveDocuments(2);
    else
        outputArchiveDocuments(2, 0);
}

// ---- CSV export ------------------------------------------------------------------------

void TFormMain::sbtnExportToCsvClick()
{
    // The popup handlers below all end here, so each exports whichever grid is active at the
    // click, not a list chosen by its name.
    if (m_activeArchiveGrid)
        m_activeArchiveGrid->ExportToCSVVisibleColumns();
}

void TFormMain::pmExportToCsvInvoicesClick()
{
    sbtnExportToCsvClick();
}

void TFormMain::pmExportToCsvOrdersClick()
{
    sbtnExportToCsvClick();
}

void TFormMain::pmExportToCsvAdvanceClick()
{
    sbtnExportToCsvClick();
}

void TFormMain::pmExportToCsvBasicClick()
{
    sbtnExportToCsvClick();
}

void TFormMain::pmExportToCsvKpClick()
{
    sbtnExportToCsvClick();
}

// ---- List printouts --------------------------------------------------------------------

void TFormMain::btnPLNClick()
{
    if (!m_sorting)
        return;
    InvoicesList list(m_sorting->getPreferences(alFaktury), 0);
    list.prepare(0, 0);
}

void TFormMain::btnCurrenciesClick()
{
    if (!m_sorting)
        return;
    // Differs from btnPLNClick only in the 1 passed to InvoicesList; the preferences are the same
    // alFaktury ones.
    InvoicesList list(m_sorting->getPreferences(alFaktury), 1);
    list.prepare(0, 0);
}

void TFormMain::btnZestawienieZakupowClick()
{
    if (!m_sorting)
        return;
    PurchaseInvoicesList list(m_sorting->getPreferences(alZakupowe));
    list.prepare(0, 0);
}

void TFormMain::btnZestawienieKpClick()
{
    // The range comes straight from the two date editors, so this printout works without
    // m_sorting, unlike its neighbours.
    PaymentsList list(findChild<QDateEdit *>(QStringLiteral("sortDateOd0"))->date(),
                      findChild<QDateEdit *>(QStringLiteral("sortDateDo0"))->date());
    list.prepare(0, 0);
}

void TFormMain::btnRejestrClick()
{
    showRegistryDialog(this, m_iniFile, 0);
}

void TFormMain::btnRejestrZakopowClick()
{
    // The last argument alone, 1 here and 0 in btnRejestrClick, tells the shared dialog which
    // register to open.
    showRegistryDialog(this, m_iniFile, 1);
}

void TFormMain::btnWykresyClick()
{
    if (!m_sorting)
        return;
    InvoiceCharts charts(m_sorting->getPreferences(alFaktury));
    charts.prepare(omPreview, pkSingle);
}
