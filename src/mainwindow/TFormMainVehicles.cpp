/*
 * Runs the vehicles page: a filtered vehicle list, an edit area for one vehicle and the list of
 * its orders. refreshVehiclesPage is the entry point; it wires the page once, refills the owner
 * boxes and runs the search. Filter edits, header clicks and refreshes all end in
 * applyVehicleFilter, which hands the current filter texts to Vehicle::search. Loading and saving
 * share m_loadedVehicle, the record the next save is compared with, so code that fills or empties
 * the edit area has to keep it in step.
 */
#include "TFormMain.h"

#include "ui_TFormMain.h"

#include <ConnectionLoss.h>
#include <DataAccess.h>
#include <Dataset.h>
#include <DocumentFactory.h>
#include <DocumentTypes.h>
#include <FormUtilities.h>
#include <IConfiguration.h>
#include <ILogging.h>
#include <MainDocument.h>
#include <MessageCatalogue.h>
#include <Purchaser.h>
#include <SearchPattern.h>
#include <Service.h>
#include <StartupError.h>
#include <TComboBoxTav.h>
#include <TDBGridTav.h>
#include <TEditTav.h>
#include <TFormDatabase.h>
#include <TGridSpeedButtonTav.h>
#include <TVehicleHistoryForm.h>
#include <Vehicle.h>
#include <VehicleGridLink.h>

#include <QHeaderView>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>

#include <memory>
#include <utility>

namespace {

// When this entry is chosen in the filter box, its text goes to Vehicle::search unchanged, so the
// search has to know it as "no owner filter".
const QString kAllPurchasers = QStringLiteral("-- wszyscy --");

} // namespace

// Wires the page once, with m_vehicleList as the mark that it was done. Without a data module it
// returns before setting the mark, so a later refresh tries again; a second pass would connect
// each slot twice.
void TFormMain::setupVehiclesPage()
{
    TFormDatabase *module = dataModule();
    if (m_vehicleList || !module)
        return;
    Ui::TFormMain *ui = m_ui.get();
    // The owner box must be editable, since lineEdit() is null for a combo box that is not.
    ui->cbbVehicleOwner->lineEdit()->setMaxLength(100);

    TDBGridTav *vehicles = ui->dbgridVehicle;
    vehicles->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several vehicles can be selected at a time, while the order list below allows one, as its
    // double click opens a single document.
    vehicles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    vehicles->setReadOnlyGrid(true);
    m_vehicleList = new VehicleGridLink(
        vehicles, module->getQuery(TableIndexes::Pojazd),
        {{QStringLiteral("NR_REJ"), QStringLiteral("Numer rejestracyjny"), 110},
         {QStringLiteral("ID_KONTRAHENTA"), QStringLiteral("Właściciel"), 110},
         {QStringLiteral("MARKA"), QStringLiteral("Marka/model"), 150},
         {QStringLiteral("ROCZNIK"), QStringLiteral("Rocznik"), 80},
         {QStringLiteral("POJEMNOSC"), QStringLiteral("Pojemność"), 80},
         {QStringLiteral("PRZEBIEG"), QStringLiteral("Przebieg"), 100},
         {QStringLiteral("SILNIK"), QStringLiteral("Numer silnika"), 100},
         {QStringLiteral("NADWOZIE"), QStringLiteral("Numer nadwozia"), 100}},
        this);
    TDBGridTav *orders = ui->dbgridVehicleArchives;
    orders->setSelectionBehavior(QAbstractItemView::SelectRows);
    orders->setSelectionMode(QAbstractItemView::SingleSelection);
    orders->setReadOnlyGrid(true);
    // The value and date columns are built ahead because they need alignment or money settings
    // beyond the field, title and number that the other columns give. Their place in the list
    // below still decides where they appear.
    VehicleGridLink::Column value{QStringLiteral("BRUTTO"), QStringLiteral("Wartość"), 100};
    value.titleAlignment = Qt::AlignRight;
    value.alignment = Qt::AlignRight;
    value.money = true;
    VehicleGridLink::Column issued{QStringLiteral("DATA_WYST"), QStringLiteral("Data wystawienia"),
                                   100};
    issued.alignment = Qt::AlignHCenter;
    m_vehicleOrders = new VehicleGridLink(
        orders, module->getQuery(TableIndexes::ZleceniaArchive),
        {{QStringLiteral("NR_FAKTURY"), QStringLiteral("Numer zlecenia"), 100},
         issued,
         {QStringLiteral("ID_KONTRAHENTA"), QStringLiteral("Właściciel"), 120},
         value,
         {QStringLiteral("UWAGI"), QStringLiteral("Uwagi"), 210},
         {QStringLiteral("INFOSPRZEDAWCA"), QStringLiteral("Informacje Sprzedawca"), 210}},
        this);

    // Pairs each button with its step. All four move through the vehicle grid, and none acts on
    // the order list.
    const struct
    {
        TGridSpeedButtonTav *button;
        TGridSpeedButtonTav::GridSpeedButtonTavType type;
    } steps[] = {{ui->btnVehicleFirst, TGridSpeedButtonTav::FIRST},
                 {ui->btnVehiclePrior, TGridSpeedButtonTav::PREV},
                 {ui->btnVehicleNext, TGridSpeedButtonTav::NEXT},
                 {ui->btnVehicleLast, TGridSpeedButtonTav::LAST}};
    for (const auto &step : steps) {
        step.button->setGrid(vehicles);
        step.button->setType(step.type);
    }

    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("MenuCar"));
    QAction *remove = menu->addAction(QStringLiteral("Usun"));
    remove->setShortcut(QKeySequence(Qt::Key_Delete));
    QAction *edit = menu->addAction(QStringLiteral("Edytuj"));
    edit->setShortcut(QKeySequence(Qt::Key_F4));
    for (QAction *action : {remove, edit}) {
        // Limits Delete and F4 to the grid and its children. With the default window-wide context,
        // pressing Delete in an edit box could remove a vehicle. The shortcuts also need the
        // action added to the grid itself, not just to the menu.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        vehicles->addAction(action);
    }
    connect(remove, &QAction::triggered, this, &TFormMain::btnVehicleDeleteClick);
    connect(edit, &QAction::triggered, this, &TFormMain::btnVehicleLoadClick);
    // Scroll areas report this position in viewport coordinates, so it is mapped from the
    // viewport. Mapping from the grid would shift the menu by the size of the headers.
    connect(vehicles, &QWidget::customContextMenuRequested, this, [this, menu](const QPoint &at) {
        menu->popup(m_ui->dbgridVehicle->viewport()->mapToGlobal(at));
    });

    connect(ui->btnVehicleClear, &QAbstractButton::clicked, this, &TFormMain::btnVehicleClearClick);
    connect(ui->btnVehicleSave, &QAbstractButton::clicked, this, &TFormMain::btnVehicleSaveClick);
    connect(ui->btnVehicleLoad, &QAbstractButton::clicked, this, &TFormMain::btnVehicleLoadClick);
    connect(ui->btnVehicleDelete, &QAbstractButton::clicked, this,
            &TFormMain::btnVehicleDeleteClick);
    connect(ui->btnVehicleRefresh, &QAbstractButton::clicked, this,
            &TFormMain::btnVehicleRefreshClick);
    connect(ui->btnVehicleHistory, &QAbstractButton::clicked, this,
            &TFormMain::btnVehicleHistoryClick);
    connect(vehicles->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TFormMain::dbgridVehicleTitleClick);
    // A double click (or Enter) on the read-only grid asks for the row to be opened.
    connect(orders, &TDBGridTav::editRequested, this, &TFormMain::dbgridVehicleArchivesDblClick);
    // Whatever the box holds, the search statement takes.
    ui->edtRepairRegNrFilter->setMaxLength(kLongestSearchText);
    // Every change of the filter text, typed or pasted, reruns the list.
    connect(ui->edtRepairRegNrFilter, &QLineEdit::textEdited, this,
            &TFormMain::edtRepairRegNrFilterKeyUp);
    connect(ui->cbbVehicleOwnerFilter, &TavComboBox::OnChange, this,
            &TFormMain::cbbVehicleOwnerFilterChange);
}

// Does nothing unless the product code is 1, so for other products the page is never wired from
// here. The order counts: the links have to exist before the search fills the lists.
void TFormMain::refreshVehiclesPage()
{
    if (!m_configuration || m_configuration->getProductCode() != 1)
        return;
    setupVehiclesPage();
    {
        // One search at the end, not one for every step of the refill.
        const QSignalBlocker blockOwner(m_ui->cbbVehicleOwner);
        // The blockers release the signals when the braces close. Without this one, refilling the
        // filter box could start searches through cbbVehicleOwnerFilterChange while its entries
        // are still incomplete.
        const QSignalBlocker blockFilter(m_ui->cbbVehicleOwnerFilter);
        Purchaser::fillIdentCombo(m_ui->cbbVehicleOwner, kAllPurchasers, true);
        Purchaser::fillIdentCombo(m_ui->cbbVehicleOwnerFilter, kAllPurchasers, true);
    }
    applyVehicleFilter();
}

// Reads both filters afresh at each call, so a caller changes a box or the sort column first and
// then calls this, with nothing to pass.
void TFormMain::applyVehicleFilter()
{
    Vehicle::search(m_ui->edtRepairRegNrFilter->text(), m_ui->cbbVehicleOwnerFilter->currentText());
}

// Connected to textEdited, which setText does not emit: code that sets the filter text itself has
// to call applyVehicleFilter afterwards.
void TFormMain::edtRepairRegNrFilterKeyUp()
{
    applyVehicleFilter();
}

void TFormMain::cbbVehicleOwnerFilterChange()
{
    applyVehicleFilter();
}

void TFormMain::dbgridVehicleTitleClick(int column)
{
    // The header gives a column number and the search sorts by field, hence the translation. It
    // has to come before the search for the new order to show.
    Vehicle::setSortColumn(m_ui->dbgridVehicle->fieldName(column));
    applyVehicleFilter();
}

void TFormMain::btnVehicleRefreshClick()
{
    // Taken before the search, because rereading the list can move the current row; the
    // registration number then serves to find the vehicle again.
    const QString current = m_ui->dbgridVehicle->currentFieldText(QStringLiteral("NR_REJ"));
    applyVehicleFilter();
    Vehicle::locateInList(current);
}

void TFormMain::btnVehicleClearClick()
{
    // Forgets the loaded record along with the texts. Otherwise the next vehicle typed in would be
    // saved as a change to the one loaded before.
    m_loadedVehicle.reset();
    for (QLineEdit *edit : {m_ui->edtVehicleNumber, m_ui->edtVehicleMark, m_ui->edtVehicleCapacity,
                            m_ui->edtVehicleYearOfProduction, m_ui->edtVehicleEngineNumber,
                            m_ui->edtVehicleChassicNumber, m_ui->edtVehicleCourse})
        edit->clear();
    m_ui->cbbVehicleOwner->setEditText(QString());
    Purchaser::fillIdentCombo(m_ui->cbbVehicleOwner, kAllPurchasers, true);
}

void TFormMain::btnVehicleLoadClick()
{
    // Loads into a separate object and keeps it only on success, so a failed load leaves the edit
    // area and the earlier m_loadedVehicle as they were.
    auto vehicle = std::make_shared<Vehicle>();
    if (!vehicle->load(m_ui->dbgridVehicle->currentFieldText(QStringLiteral("NR_REJ"))))
        return;
    m_loadedVehicle = vehicle;
    m_ui->edtVehicleNumber->setText(vehicle->getRegistration());
    m_ui->cbbVehicleOwner->setEditText(vehicle->getOwnerId());
    m_ui->edtVehicleMark->setText(vehicle->getMake());
    m_ui->edtVehicleYearOfProduction->setText(vehicle->getYear());
    m_ui->edtVehicleEngineNumber->setText(vehicle->getEngineNumber());
    m_ui->edtVehicleChassicNumber->setText(vehicle->getBodyNumber());
    m_ui->edtVehicleCapacity->setText(vehicle->getEngineCapacity());
    m_ui->edtVehicleCourse->setText(vehicle->getMileage());
}

void TFormMain::btnVehicleSaveClick()
{
    // The registration number is checked first, and the owner only once that passes, so the user
    // is told of one empty field at a time.
    if (!checkRequiredField(m_ui->edtVehicleNumber, 39)
        || !checkRequiredField(m_ui->cbbVehicleOwner, 40))
        return;
    // All eight arguments are texts, so the compiler cannot notice a swap: a year "2010" given in
    // place of a capacity "1600" would build and be stored. Keep the order in step with the
    // constructor.
    Vehicle vehicle(m_ui->edtVehicleNumber->text(), m_ui->cbbVehicleOwner->currentText(),
                    m_ui->edtVehicleMark->text(), m_ui->edtVehicleYearOfProduction->text(),
                    m_ui->edtVehicleEngineNumber->text(), m_ui->edtVehicleChassicNumber->text(),
                    m_ui->edtVehicleCapacity->text(), m_ui->edtVehicleCourse->text());
    // Has to come before post, which needs the loaded state for its comparison. After a clear
    // there is none, and the vehicle is posted without it.
    if (m_loadedVehicle)
        vehicle.setLoadedFrom(*m_loadedVehicle);
    const bool saved = vehicle.post();
    // The record knows what the next save compares with: the vehicle as stored now, nothing
    // once it was found deleted, else what was loaded.
    m_loadedVehicle = std::make_shared<Vehicle>(vehicle);
    // Declined or refused: the list stays as it is and the edit area keeps what was typed.
    if (saved)
        btnVehicleRefreshClick();
}

void TFormMain::btnVehicleDeleteClick()
{
    // The list deletes through its own rows, which never attach a lost connection again: it is
    // attached here first (the list, closed by that, is read again for the next click), so a
    // server that is back is not told as still lost.
    if (!ConnectionLoss::ensureAttached())
        return;
    // A false result leaves the order history alone, since the current vehicle is still there.
    if (!m_ui->dbgridVehicle->Delete())
        return;
    // The order history follows the new current vehicle; with none left it shows nothing.
    Dataset *list = dataModule() ? dataModule()->getQuery(TableIndexes::Pojazd) : nullptr;
    // A missing or closed list counts as empty, and isActive is asked before isEmpty so that a
    // closed query is not examined for rows. The empty registration number then clears the
    // history.
    if (!list || !list->isActive() || list->isEmpty())
        Service::openOrderHistory(QString());
}

void TFormMain::btnVehicleHistoryClick()
{
    showVehicleHistory(this, m_ui->dbgridVehicle->currentFieldText(QStringLiteral("NR_REJ")));
}

void TFormMain::dbgridVehicleArchivesDblClick()
{
    TDBGridTav *orders = m_ui->dbgridVehicleArchives;
    const QModelIndex current = orders->currentIndex();
    // Brings the selection in line with the current row, so the highlighted order is the one whose
    // number is read next.
    if (current.isValid())
        orders->selectRow(current.row());
    // The clicked order itself, by its number: the documents tab may stand on another.
    const QString number = orders->currentFieldText(QStringLiteral("NR_FAKTURY")).trimmed();
    if (number.isEmpty()) {
        showNumberedMessage(85);
        return;
    }
    // The pointer owns the document, which is released on every way out. A factory that returns
    // null and a failed load both end the action here.
    std::unique_ptr<IMainDocument> order(createMainDocument(m_printSettings, DocumentTypes(13)));
    if (!order || !order->load(number, true))
        return;
    // The first member of the pair tells whether it worked. A failure is only written to the log
    // with the order's number, and a missing logger is tolerated.
    const std::pair<bool, QString> shown = order->prepare(0, 0);
    if (!shown.first && m_logging)
        m_logging->error(QStringLiteral("TFormMain::dbgridVehicleArchivesDblClick ") + number
                         + QStringLiteral(" not previewed"));
}
