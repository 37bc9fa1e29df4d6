/*
 * Runs a modal dialog that lists one vehicle's operations and lets the user search, load, add,
 * overwrite and delete them. The list side funnels through applyFilter, which hands the
 * registration, search text and optional dates to VehicleHistory::search and then refreshes the
 * grid link. The edit side moves one operation between the fields and a VehicleHistory object:
 * showOperation fills the fields, saveFields stores them. Both sides meet in edtId, whose number
 * decides what an overwrite targets and has to change together with setEditMode. The constructor
 * wires the signals first and ends with clearFields, which resets the fields and reads the list.
 */
#include "TVehicleHistoryForm.h"
#include "ui_TVehicleHistoryForm.h"

#include "VehicleGridLink.h"

#include <VehicleHistory.h>

#include <ConnectionLoss.h>
#include <Customcontrolslogic.h>
#include <DataAccess.h>
#include <MessageCatalogue.h>
#include <SearchPattern.h>
#include <TCheckBoxTav.h>
#include <TDBGridTav.h>
#include <TFormDatabase.h>
#include <Weakmethods.h>

#include <QAction>
#include <QHeaderView>
#include <QKeySequence>
#include <QMenu>

namespace {

// Used in both directions: dates are written with it for saving and searching, and showOperation
// parses the stored date with it. 5 March 2024 becomes 2024-03-05; a change here would stop
// operations stored earlier from parsing.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

} // namespace

TVehicleHistoryForm::TVehicleHistoryForm(QWidget *owner, const QString &registration)
    : QDialog(owner)
    , m_ui(std::make_unique<Ui::TVehicleHistoryForm>())
    , m_registration(registration)
{
    m_ui->setupUi(this);
    // The check box sits on the group's caption, in the room its leading blanks leave.
    m_dateFilter = new TCheckBoxTav(m_ui->gbDateFilter);
    m_dateFilter->setObjectName(QStringLiteral("cbDateFilter"));
    m_dateFilter->move(0, 0);
    m_dateFilter->resize(m_dateFilter->sizeHint());

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("MenuVehicleHistory"));
    m_load = m_menu->addAction(QStringLiteral("Wczytaj"));
    m_load->setObjectName(QStringLiteral("miLoad"));
    m_load->setShortcut(QKeySequence(Qt::Key_F4));
    m_remove = m_menu->addAction(QStringLiteral("Usuń"));
    m_remove->setObjectName(QStringLiteral("miRemove"));
    m_remove->setShortcut(QKeySequence(Qt::Key_Delete));
    // The actions are added to the grid as well as the menu because their shortcut context is the
    // grid and its children. Delete pressed while typing in the title or description therefore
    // edits the text and does not remove a row.
    for (QAction *action : {m_load, m_remove}) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        m_ui->dbgridVehicleHistory->addAction(action);
    }

    TDBGridTav *grid = m_ui->dbgridVehicleHistory;
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setReadOnlyGrid(true);
    // Without a data module there is no link and m_link stays null, which is why applyFilter tests
    // it before refreshing.
    if (TFormDatabase *module = dataModule())
        m_link = new VehicleGridLink(
            grid, module->getQuery(TableIndexes::VehicleHistory),
            {{QStringLiteral("ID"), QStringLiteral("Nr"), 50},
             {QStringLiteral("TITLE"), QStringLiteral("Tytuł"), 180},
             {QStringLiteral("OPERATION_DATE"), QStringLiteral("Data operacji"), 100},
             {QStringLiteral("DESC"), QStringLiteral("Opis"), 300}},
            this);

    finishFormLoading(this);
    // Centres the dialog on the owner's top-level window. With that window's centre at (500, 400)
    // and a dialog of 600 by 400, whose own centre is (299, 199), the top left corner goes to
    // (201, 201).
    if (owner)
        move(owner->window()->geometry().center() - rect().center());

    connect(m_ui->btnAdd, &QAbstractButton::clicked, this, &TVehicleHistoryForm::saveOperation);
    connect(m_ui->btnEdit, &QAbstractButton::clicked, this, &TVehicleHistoryForm::editOperation);
    connect(m_ui->btnClear, &QAbstractButton::clicked, this, &TVehicleHistoryForm::btnClearClick);
    connect(m_ui->btnLoad, &QAbstractButton::clicked, this, &TVehicleHistoryForm::loadOperation);
    connect(m_ui->btnRemove, &QAbstractButton::clicked, this,
            &TVehicleHistoryForm::removeOperation);
    connect(m_load, &QAction::triggered, this, &TVehicleHistoryForm::loadOperation);
    connect(m_remove, &QAction::triggered, this, &TVehicleHistoryForm::removeOperation);
    // The position arrives in the coordinates of the grid's viewport, so the viewport does the
    // mapping; mapping through the grid itself would shift the menu by the header.
    connect(grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        m_menu->popup(m_ui->dbgridVehicleHistory->viewport()->mapToGlobal(at));
    });
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TVehicleHistoryForm::dbgridVehicleHistoryTitleClick);
    connect(m_dateFilter, &QAbstractButton::clicked, this, &TVehicleHistoryForm::cbDateFilterClick);
    connect(m_ui->dtpFromDate, &QDateEdit::dateChanged, this, &TVehicleHistoryForm::dateChange);
    connect(m_ui->dtpToDate, &QDateEdit::dateChanged, this, &TVehicleHistoryForm::dateChange);
    connect(m_ui->btnClearSearchBar, &QAbstractButton::clicked, this,
            &TVehicleHistoryForm::clearSearchBar);
    // Every change of the text, typed or pasted, narrows the list at once.
    // Whatever the box holds, the search statement takes.
    m_ui->edtSearchBar->setMaxLength(kLongestSearchText);
    connect(m_ui->edtSearchBar, &QLineEdit::textEdited, this,
            &TVehicleHistoryForm::edtSearchBarKeyUp);

    // A connection attached again after the server was lost has its lists closed: the
    // operations are read again once the action that attached has run.
    connect(ConnectionLoss::notifier(), &ConnectionLoss::Notifier::attachedAgain, this,
            &TVehicleHistoryForm::refreshList, Qt::QueuedConnection);

    clearFields();
}

// Defined here, where the Ui class is complete; the header only forward-declares it, and
// unique_ptr cannot delete an incomplete type.
TVehicleHistoryForm::~TVehicleHistoryForm() = default;

void TVehicleHistoryForm::clearFields()
{
    clearSearch();
    m_ui->edtVehicleId->setText(m_registration);
}

void TVehicleHistoryForm::clearSearch()
{
    // The filter's own handlers would run the query for every one of these settings.
    const QSignalBlocker fromBlocker(m_ui->dtpFromDate);
    const QSignalBlocker toBlocker(m_ui->dtpToDate);
    // Needs no blocker: setChecked does not emit clicked, the signal cbDateFilterClick is
    // connected to.
    m_dateFilter->setChecked(false);
    m_ui->dtpFromDate->setDate(currentDate());
    m_ui->dtpToDate->setDate(currentDate());
    m_ui->edtSearchBar->clear();
    leaveEditMode();
    // Comes last so that one query runs with all the settings already reset.
    refreshList();
}

// Brings the date editors in line with the check box and then runs the query. It leaves the edit
// area alone, so a list read again after a reconnection does not disturb an operation being typed.
void TVehicleHistoryForm::refreshList()
{
    const bool on = m_dateFilter->isChecked();
    m_ui->dtpFromDate->setEnabled(on);
    m_ui->dtpToDate->setEnabled(on);
    applyFilter();
}

void TVehicleHistoryForm::leaveEditMode()
{
    m_ui->dtpDateOfOperation->setDate(currentDate());
    m_ui->edtTitle->clear();
    m_ui->edtId->clear();
    m_ui->memoDescription->clear();
    // The number is not for typing: it is set by showOperation or by an insert in saveFields, and
    // editOperation relies on it.
    m_ui->edtId->setEnabled(false);
    setEditMode(false);
}

void TVehicleHistoryForm::btnClearClick()
{
    leaveEditMode();
}

void TVehicleHistoryForm::setEditMode(bool on)
{
    // The buttons stand in a column: hidden, "Nadpisz" leaves its place to "Wyczyść".
    m_editMode = on;
    m_ui->btnEdit->setVisible(on);
}

// Runs the search before refreshing the link, so the grid shows the new result. With the date
// filter off, null strings take the place of both dates, whatever the disabled editors still show.
void TVehicleHistoryForm::applyFilter()
{
    if (m_dateFilter->isChecked())
        VehicleHistory::search(m_registration, m_ui->edtSearchBar->text(),
                               m_ui->dtpFromDate->date().toString(kDateFormat),
                               m_ui->dtpToDate->date().toString(kDateFormat));
    else
        VehicleHistory::search(m_registration, m_ui->edtSearchBar->text(), QString(), QString());
    if (m_link)
        m_link->refresh();
}

int TVehicleHistoryForm::selectedId() const
{
    const TDBGridTav *grid = m_ui->dbgridVehicleHistory;
    const QModelIndex current = grid->currentIndex();
    // The column is looked up by field name, not by a fixed position. A grid without an ID column
    // gives a negative index, answered with 0 like a missing current row.
    const int column = grid->fieldColumn(QStringLiteral("ID"));
    if (!current.isValid() || column < 0)
        return 0;
    return grid->model()->index(current.row(), column).data(Qt::EditRole).toInt();
}

void TVehicleHistoryForm::loadOperation()
{
    const int id = selectedId();
    if (id == 0) {
        showNumberedMessage(37);
        return;
    }
    showOperation(id);
}

void TVehicleHistoryForm::showOperation(int id)
{
    VehicleHistory operation;
    // An operation that cannot be loaded, for instance one no longer stored, empties the edit
    // area, so no earlier number is left to be overwritten.
    if (!operation.load(id, true)) {
        leaveEditMode();
        return;
    }
    m_ui->dtpDateOfOperation->setDate(QDate::fromString(operation.getOperationDate(), kDateFormat));
    m_ui->edtTitle->setText(operation.getTitle());
    m_ui->edtId->setText(QString::number(operation.getId()));
    m_ui->memoDescription->setPlainText(operation.getDescription());
    setEditMode(operation.getId() > 0);
}

void TVehicleHistoryForm::saveOperation()
{
    saveFields(QString());
}

// Passes the loaded number on. A blank one would make saveFields insert a new operation instead of
// overwriting.
void TVehicleHistoryForm::editOperation()
{
    saveFields(m_ui->edtId->text());
}

void TVehicleHistoryForm::saveFields(const QString &idText)
{
    // Blanks alone do not count as a title, but the text is trimmed only for this test and goes
    // into the operation as typed.
    if (m_ui->edtTitle->text().trimmed().isEmpty()) {
        showNumberedMessage(189);
        return;
    }
    VehicleHistory operation(m_ui->edtTitle->text(),
                             m_ui->dtpDateOfOperation->date().toString(kDateFormat),
                             m_ui->memoDescription->toPlainText(), m_registration);
    const QString number = idText.trimmed();
    // The number alone chooses the path: blank inserts a new operation, "17" overwrites operation
    // 17.
    const bool adding = number.isEmpty();
    const bool saved = adding ? operation.save(true) : operation.saveWithId(number.toInt(), true);
    // After a failed save the fields, the number and the mode stay as they were, so the user can
    // try again.
    if (!saved)
        return;
    if (adding) {
        // The number the insert itself was given, never the highest number of the table:
        // that may be another workstation's operation.
        const int id = operation.getId();
        m_ui->edtId->setText(id > 0 ? QString::number(id) : QString());
        setEditMode(id > 0);
    }
    // Reads the list again under the current filter, so an operation just saved can be absent from
    // it when it does not match the search text or dates.
    applyFilter();
}

void TVehicleHistoryForm::removeOperation()
{
    // The list deletes through its own rows, which never attach a lost connection again: it is
    // attached here first (the list, closed by that, is read again for the next click), so a
    // server that is back is not told as still lost.
    if (!ConnectionLoss::ensureAttached())
        return;
    const int current = selectedId();
    // The selected numbers are collected before Delete, since afterwards the rows can no longer be
    // asked for them.
    const QList<int> rows = m_ui->dbgridVehicleHistory->selectedRowNumbers();
    QList<int> selectedIds;
    for (int row : rows) {
        const QModelIndex index = m_ui->dbgridVehicleHistory->model()->index(
            row, m_ui->dbgridVehicleHistory->fieldColumn(QStringLiteral("ID")));
        selectedIds << index.data(Qt::EditRole).toInt();
    }
    if (!m_ui->dbgridVehicleHistory->Delete())
        return;
    // The loaded operation is gone, whichever row was current: "Nadpisz" would have
    // nothing to overwrite. Title, date and description stay, so "Dodaj" can store them
    // again.
    const int loaded = m_ui->edtId->text().trimmed().toInt();
    // With operation 12 loaded and rows 12 and 15 deleted, edit mode ends; with only 15 deleted,
    // 12 stays loaded and can still be overwritten.
    if (loaded > 0 && (loaded == current || selectedIds.contains(loaded))) {
        m_ui->edtId->clear();
        setEditMode(false);
    }
}

void TVehicleHistoryForm::dbgridVehicleHistoryTitleClick(int column)
{
    // Set before applyFilter, because the search takes no sort argument of its own.
    VehicleHistory::setSortColumn(m_ui->dbgridVehicleHistory->fieldName(column));
    applyFilter();
}

void TVehicleHistoryForm::cbDateFilterClick()
{
    refreshList();
}

void TVehicleHistoryForm::dateChange()
{
    applyFilter();
}

// clear() does not emit textEdited, which reports only the user's edits, so the query has to be
// started here.
void TVehicleHistoryForm::clearSearchBar()
{
    m_ui->edtSearchBar->clear();
    applyFilter();
}

void TVehicleHistoryForm::edtSearchBarKeyUp()
{
    applyFilter();
}

void showVehicleHistory(QWidget *owner, const QString &registration)
{
    if (registration.trimmed().isEmpty())
        return;
    TVehicleHistoryForm form(owner, registration);
    form.exec();
}
