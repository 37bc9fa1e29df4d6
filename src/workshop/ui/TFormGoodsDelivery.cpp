/*
 * Runs the goods-issue window over one loaded sales document. copyItems() copies the document's
 * items into m_items, where the issued flag means "ticked", and the grid is drawn from that list
 * and writes its ticks back through setTicked(). output() builds a second list from the ticked
 * items for the note, and after a successful print or PDF saveIssuedItems() marks them in the
 * database first and in the loaded document afterwards. m_storedLines links running numbers to
 * stored line numbers, so it must be rebuilt together with m_items. FormClose() keeps the settings
 * and releases the list, once per window.
 */
#include "TFormGoodsDelivery.h"
#include "ui_TFormGoodsDelivery.h"

#include <ConnectionLoss.h>

#include <VehicleDatabase.h>

#include <Converter.h>
#include <DocumentItems.h>
#include <FormUtilities.h>
#include <GoodsDelivery.h>
#include <IIniFile.h>
#include <ISettings.h>
#include <Item.h>
#include <MainDocument.h>
#include <MessageCatalogue.h>
#include <Purchaser.h>
#include <StoredDocumentRules.h>
#include <Weakmethods.h>

#include <Attachment.h>
#include <Statement.h>
#include <Transaction.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QSet>
#include <QTableWidget>

#include <stdexcept>

namespace {

const QString kSection = QStringLiteral("Wydanie");
const QString kNotesRecord = QStringLiteral("WzNotes");
// The caption of btnPokazTowary is also its state: btnPokazTowaryClick() compares it with this
// text to decide which list to show next.
const QString kShowAll = QStringLiteral("Pokaż wszystkie towary");
const QString kHideIssued = QStringLiteral("Ukryj wydane towary");

// The order matches the header labels set in the constructor. columnCount has to stay last, since
// its value is the number of columns.
enum Column { colLp, colName, colUnit, colQuantity, colIssue, columnCount };

// The item table of the stored document by its kind.
QString itemTable(int type)
{
    if (type == 6)
        return QStringLiteral("WYST_POZYCJE_ZAL");
    if (type == 34)
        return QStringLiteral("INVOICE_ADVANCE_ITEMS");
    // Every kind other than the two above keeps its items in this table.
    return QStringLiteral("WYST_POZYCJE");
}

} // namespace

TFormGoodsDelivery::TFormGoodsDelivery(QWidget *owner, IMainDocument *document,
                                       FakturyPrintSettings *printSettings, ISettings *settings,
                                       IIniFile *ini)
    : QDialog(owner)
    , m_ui(std::make_unique<Ui::TFormGoodsDelivery>())
    , m_document(document)
    , m_printSettings(printSettings)
    , m_settings(settings)
    , m_ini(ini)
{
    m_ui->setupUi(this);
    setProperty(ConnectionLoss::DocumentWindowProperty, true);
    setFixedSize(size());
    finishFormLoading(this);
    auto *grid = m_ui->dbgrdPozycjeWydanie;
    grid->setColumnCount(columnCount);
    grid->setHorizontalHeaderLabels({QStringLiteral("Pozycja"), QStringLiteral("Nazwa towaru"),
                                     QStringLiteral("Miara"), QStringLiteral("Ilość"),
                                     QStringLiteral("Wydaj")});
    grid->horizontalHeader()->setSectionResizeMode(colName, QHeaderView::Stretch);
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The signal also fires for cells the program fills in, so m_filling has to be off for a
    // change to count as the user's. Grid rows start at 0 and running numbers at 1.
    connect(grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!m_filling && item->column() == colIssue)
            setTicked(item->row() + 1, item->checkState() == Qt::Checked);
    });
    connect(m_ui->btnPodglad, &QAbstractButton::clicked, this,
            &TFormGoodsDelivery::btnPodgladClick);
    connect(m_ui->btnDrukuj, &QAbstractButton::clicked, this, &TFormGoodsDelivery::btnDrukujClick);
    connect(m_ui->btnPDF, &QAbstractButton::clicked, this, &TFormGoodsDelivery::btnPDFClick);
    connect(m_ui->btnZaznacz, &QAbstractButton::clicked, this,
            &TFormGoodsDelivery::btnZaznaczClick);
    connect(m_ui->btnOdznacz, &QAbstractButton::clicked, this,
            &TFormGoodsDelivery::btnOdznaczClick);
    connect(m_ui->btnPokazTowary, &QAbstractButton::clicked, this,
            &TFormGoodsDelivery::btnPokazTowaryClick);
    connect(m_ui->checkBoxUwagi, &QAbstractButton::clicked, this,
            &TFormGoodsDelivery::checkBoxUwagiClick);
    connect(m_ui->btnAnuluj, &QAbstractButton::clicked, this, &QDialog::reject);

    // Construction, steps 1 to 7.
    m_ui->dtDataDoFaktury->setDate(currentDate());
    if (m_ini)
        loadControlStates(this, m_ini, kSection);
    const QStringList headings{QStringLiteral("SPECYFIKACJA TOWAROWA (PACKLIST)"),
                               QStringLiteral("WW (WYDANIE WEWNĘTRZNE)"),
                               QStringLiteral("WZ (WYDANIE ZEWNĘTRZNE)"),
                               QStringLiteral("Dokument zbiorczy")};
    // Checked after the control states are loaded, so that the window opens with one of the four
    // headings whatever text the box held before.
    if (!headings.contains(m_ui->cbbNaglowek->currentText()))
        m_ui->cbbNaglowek->setCurrentText(QStringLiteral("WZ (WYDANIE ZEWNĘTRZNE)"));
    if (m_settings) {
        const auto [flag, text] = m_settings->get(kNotesRecord);
        m_ui->checkBoxUwagi->setChecked(flag);
        m_ui->edtUwagi->setPlainText(text);
    }
    // Called by hand because setChecked() does not emit clicked(), and the text field would
    // otherwise not follow the restored box.
    checkBoxUwagiClick();
    m_ui->edtNumer->setText(m_document->getNumber());
    // A purchaser that cannot be loaded leaves the name field as it is; the window still opens.
    Purchaser purchaser;
    if (purchaser.load(m_document->getPurchaserIdent(), false))
        m_ui->edtFirmaNabywcy->setText(purchaser.getDisplayName());
    m_ui->btnPokazTowary->setText(kShowAll);
    m_items = newDocumentItemsDB(55, nullptr, nullptr);
    copyItems(2);
    // The list was just filled without the issued items, so a shorter list means some were issued
    // before. With 5 items and 2 of them issued, 5 > 3 shows the label and the button. With none
    // issued both lists would be the same and the button stays hidden.
    const bool someIssued = m_document->getItems()->count() > m_items->count();
    m_ui->lblWybraneTowary->setVisible(someIssued);
    m_ui->btnPokazTowary->setVisible(someIssued);
}

TFormGoodsDelivery::~TFormGoodsDelivery()
{
    // Covers a window destroyed without passing through done(). It runs while m_ui still exists,
    // because the settings are read from the widgets.
    FormClose();
}

void TFormGoodsDelivery::copyItems(int filter)
{
    ADocumentItems *source = m_document->getItems();
    m_storedLines.clear();
    for (IItem *item = source->first(); item; item = source->next())
        if (filter == 0 || item->getIssued() == 0)
            m_storedLines.append(item->getLineNumber());
    m_items->copyFrom(*source, filter);
    // Overwrites the copied issued flags, which from here on mean only the tick. After "show all"
    // the goods issued earlier are therefore ticked too. The call also redraws the grid.
    markAllItems(1);
    m_ui->dbgrdPozycjeWydanie->setVisible(m_items->count() > 0);
}

void TFormGoodsDelivery::fillGrid()
{
    auto *grid = m_ui->dbgrdPozycjeWydanie;
    // Held until the last cell is set; otherwise each new tick cell would come back through
    // itemChanged as a user's change.
    m_filling = true;
    // Dropping to 0 rows deletes the old cells before the new rows are made.
    grid->setRowCount(0);
    int row = 0;
    grid->setRowCount(m_items->count());
    for (IItem *item = m_items->first(); item; item = m_items->next(), ++row) {
        const auto cell = [&](int column, const QString &text) {
            auto *c = new QTableWidgetItem(text);
            c->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            grid->setItem(row, column, c);
        };
        cell(colLp, QString::number(item->getLineNumber()));
        cell(colName, item->getName());
        cell(colUnit, item->getUnit());
        // Four decimals are the most the grid shows, and zeros at the end are cut off.
        cell(colQuantity, stripTrailingZeros(formatFixed(item->getQuantity(), 4)));
        auto *tick = new QTableWidgetItem(QStringLiteral("Wydaj"));
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        tick->setCheckState(item->getIssued() == 1 ? Qt::Checked : Qt::Unchecked);
        grid->setItem(row, colIssue, tick);
    }
    m_filling = false;
}

void TFormGoodsDelivery::markAllItems(std::int16_t flag)
{
    // The items are changed one by one between edit() and post(), and the grid is redrawn once
    // after the whole pass.
    m_items->beginUpdate();
    for (IItem *item = m_items->first(); item; item = m_items->next()) {
        item->edit();
        item->setIssued(flag);
        item->post();
    }
    m_items->endUpdate();
    fillGrid();
}

void TFormGoodsDelivery::setTicked(int lp, bool ticked)
{
    // Counts positions from 1 instead of comparing line numbers. A number outside the list matches
    // no item and no cell, so nothing changes.
    int index = 1;
    for (IItem *item = m_items->first(); item; item = m_items->next(), ++index) {
        if (index != lp)
            continue;
        item->edit();
        item->setIssued(ticked ? 1 : 0);
        item->post();
        break;
    }
    // Needed when the call did not come from the grid itself. m_filling keeps the new check state
    // from calling this method again.
    if (QTableWidgetItem *cell = m_ui->dbgrdPozycjeWydanie->item(lp - 1, colIssue)) {
        m_filling = true;
        cell->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
        m_filling = false;
    }
}

QList<TFormGoodsDelivery::Row> TFormGoodsDelivery::rows() const
{
    QList<Row> result;
    for (IItem *item = m_items->first(); item; item = m_items->next()) {
        Row row;
        row.lp = item->getLineNumber();
        // A running number without an entry gets 0, which saveIssuedItems() leaves out.
        row.storedLine
            = row.lp >= 1 && row.lp <= m_storedLines.size() ? m_storedLines.at(row.lp - 1) : 0;
        row.ticked = item->getIssued() == 1;
        result.append(row);
    }
    return result;
}

void TFormGoodsDelivery::btnPokazTowaryClick()
{
    if (m_ui->btnPokazTowary->text() == kShowAll) {
        copyItems(0);
        m_ui->btnPokazTowary->setText(kHideIssued);
    } else {
        copyItems(2);
        m_ui->btnPokazTowary->setText(kShowAll);
    }
}

void TFormGoodsDelivery::checkBoxUwagiClick()
{
    m_ui->edtUwagi->setEnabled(m_ui->checkBoxUwagi->isChecked());
}

void TFormGoodsDelivery::btnPodgladClick()
{
    output(0);
}

void TFormGoodsDelivery::btnDrukujClick()
{
    output(1);
}

void TFormGoodsDelivery::btnPDFClick()
{
    output(2);
}

void TFormGoodsDelivery::btnZaznaczClick()
{
    markAllItems(1);
}

void TFormGoodsDelivery::btnOdznaczClick()
{
    markAllItems(0);
}

bool TFormGoodsDelivery::output(int mode)
{
    DocumentItems *chosen = newDocumentItems();
    // Filter 1 takes over only the ticked items, so m_items stays as listed and the user can
    // output again after a preview.
    chosen->copyFrom(*m_items, 1);
    chosen->getDocumentTypes().type = 16;
    // The note counts its lines from 1 without gaps. These numbers no longer lead back to the
    // stored document, which is why the marking goes through rows() and m_storedLines instead.
    chosen->renumber(true);
    chosen->computeVatRates();
    // With nothing ticked the list is given back here, as no note exists yet to share it.
    if (chosen->count() == 0) {
        chosen->release();
        showNumberedMessage(37);
        return false;
    }
    // This is the document's own signature and not a copy, so the cleared comment and the
    // additional text remain in the loaded document after the output.
    Signature &signature = m_document->getSignature();
    signature.setComment(QString());
    signature.setAdditionalText(m_ui->checkBoxUwagi->isChecked() ? m_ui->edtUwagi->toPlainText()
                                                                 : QString());
    m_document->getHeader().setSaleDate(m_ui->dtDataDoFaktury->date());
    // The note holds its own reference on the list and gives it back when destroyed.
    chosen->addRef();
    bool ok = false;
    {
        // The inner block ends the note, and with it the note's reference, before the list is
        // released below.
        GoodsDelivery note(m_printSettings, m_document->getNumber(),
                           m_ui->cbbNaglowek->currentText(), m_document->getVendorIdent(),
                           m_document->getPurchaserIdent(), chosen, signature,
                           m_document->getHeader(), 0, m_ui->checkCeny->isChecked());
        ok = note.prepare(mode, 0).first;
    }
    chosen->release();
    // A preview, a cancelled or failed print or PDF hands over no goods.
    if (!ok || (mode != 1 && mode != 2))
        return false;
    return saveIssuedItems();
}

bool TFormGoodsDelivery::saveIssuedItems()
{
    QList<std::int16_t> lines;
    for (const Row &row : rows())
        if (row.ticked && row.storedLine > 0)
            lines.append(std::int16_t(row.storedLine));
    // Nothing to mark counts as success, and the database is not touched.
    if (lines.isEmpty())
        return true;
    const QString table = itemTable(m_document->getItems()->getDocumentTypes().type);
    const QString number = m_document->getNumber();
    // The lock needs the table kind and key column of an AMainDocument. For another kind of
    // document the pointer is null and the updates run without that lock.
    const auto *stored = dynamic_cast<const AMainDocument *>(m_document);
    QString missing;
    bool deleted = false;
    QString reason;
    const bool ok = VehicleDatabase::write(
        QStringLiteral("TFormGoodsDelivery::saveIssuedItems"),
        [&](fb::Attachment &db, fb::Transaction &tx) {
            // The document is held first, so a deletion of it and this issue exclude each
            // other; a document deleted meanwhile hands over nothing.
            if (stored
                && !lockStoredDocument(db, tx, documentTableName(stored->getTableKind()),
                                       stored->getKeyColumn(), number)) {
                // Set before the throw, because the code after write() chooses its message by this
                // flag.
                deleted = true;
                throw std::runtime_error("document deleted meanwhile");
            }
            // A table name cannot be a bound parameter, so it is put into the text from the fixed
            // names of itemTable(). The number and the line are bound.
            fb::Statement update(db, tx,
                                 QStringLiteral("UPDATE %1 SET WYDANO = 1 WHERE NR_FAKTURY = ? "
                                                "AND LP = ?")
                                     .arg(table));
            for (const std::int16_t line : lines) {
                update.bind(0, number).bind(1, int(line));
                if (update.execute() == 0) {
                    missing = QString::number(line);
                    throw std::runtime_error("missing item line");
                }
            }
        },
        &reason);
    if (!ok) {
        // The two known causes replace the reason with a text for the user. Any other failure
        // keeps the reason that write() reported.
        if (deleted)
            reason = QStringLiteral("Dokument \"%1\" został w tym czasie usunięty. Żadnej "
                                    "pozycji nie oznaczono jako wydanej.")
                         .arg(number.trimmed());
        else if (!missing.isEmpty())
            reason = QStringLiteral("Dokument %1 nie ma już pozycji nr %2; żadnej pozycji nie "
                                    "oznaczono jako wydanej.")
                         .arg(number, missing);
        VehicleDatabase::showWriteFailure(65, reason);
        return false;
    }
    // The loaded document follows its stored marks, so showing the list again counts them.
    const QSet<std::int16_t> marked(lines.cbegin(), lines.cend());
    // Runs only after the database accepted the marks, so a refused write leaves the loaded
    // document as it was. The comparison uses the document's own line numbers, the same ones that
    // were stored.
    ADocumentItems *source = m_document->getItems();
    for (IItem *item = source->first(); item; item = source->next())
        if (marked.contains(item->getLineNumber()))
            item->setIssued(1);
    return true;
}

void TFormGoodsDelivery::done(int result)
{
    // Accepting and rejecting both pass through here, so the settings are kept even when the user
    // cancels.
    FormClose();
    QDialog::done(result);
}

void TFormGoodsDelivery::FormClose()
{
    // done() and the destructor both call this method. The second call must not save again or
    // touch the released list.
    if (m_closed)
        return;
    m_closed = true;
    // The text is kept even when the box is off, so it is there again once the user ticks the box.
    if (m_settings)
        m_settings->set(kNotesRecord, m_ui->checkBoxUwagi->isChecked(),
                        m_ui->edtUwagi->toPlainText());
    if (m_ini)
        saveControlStates(this, m_ini, kSection);
    // The list is unusable after this point: rows(), setTicked() and markAllItems() use m_items
    // without a test and must not be called on a closed window.
    if (m_items) {
        m_items->clear();
        m_items->release();
        m_items = nullptr;
    }
}

void showGoodsDeliveryForm(QWidget *owner, IIniFile *ini, ISettings *settings,
                           FakturyPrintSettings *printSettings, IMainDocument *document)
{
    if (!document)
        return;
    TFormGoodsDelivery form(owner, document, printSettings, settings, ini);
    form.exec();
}
