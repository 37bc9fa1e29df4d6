/*
 * Shows the stored accounting notes in a grid and offers to delete, edit, preview, print or export
 * them. The constructor wires buttons, menu and shortcuts to the same handlers; the first show
 * attaches the list's dataset and arranges its columns. The handlers take note numbers from the
 * grid and have AccountingNote load or remove the notes by number. After a change the shared lists
 * are refreshed first and the grid second.
 */
#include "TFormAccountingNoteArchive.h"
#include "ui_TFormAccountingNoteArchive.h"

#include "TFormAccountingNote.h"

#include <AccountingNote.h>
#include <DatasetModel.h>
#include <QuestionCatalogue.h>
#include <TFormDatabase.h>
#include <TFormReports.h>
#include <TableIndex.h>

#include <QAction>
#include <QHeaderView>
#include <QMenu>

#include <algorithm>

namespace {

// One visible grid column: the dataset field it shows, its UTF-8 title and its least width in
// pixels.
struct Column
{
    const char *field;
    const char *title;
    int width;
};

// The index of an entry is the position its column is moved to, so reordering the entries reorders
// the grid. Dataset fields not named here are hidden.
const Column columns[] = {{"NR_NK", "Numer noty", 90},        {"WYSTAWCA", "Wystawca", 95},
                          {"ODBIORCA", "Odbiorca", 99},        {"DATA_WY", "Data wystawienia", 101},
                          {"OBCIAZA", "Obciąża", 80},          {"UZNAJE", "Uznaje", 80},
                          {"TRESC", "Treść", 215}};

} // namespace

TFormAccountingNoteArchive::TFormAccountingNoteArchive(QWidget *owner,
                                                       FakturyPrintSettings *printSettings)
    : QDialog(owner)
    , m_ui(std::make_unique<Ui::TFormAccountingNoteArchive>())
    , m_printSettings(printSettings)
{
    m_ui->setupUi(this);
    setMinimumSize(850, 200);
    m_ui->dbgridNoty->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_ui->dbgridNoty->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_ui->dbgridNoty->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_ui->dbgridNoty->horizontalHeader()->setSectionsClickable(true);
    // The four navigation buttons differ only in their type; each needs the grid it moves in.
    for (auto [button, type] :
         {std::pair{m_ui->btnFirst, TGridSpeedButtonTav::FIRST},
          std::pair{m_ui->btnPrior, TGridSpeedButtonTav::PREV},
          std::pair{m_ui->btnNext, TGridSpeedButtonTav::NEXT},
          std::pair{m_ui->btnLast, TGridSpeedButtonTav::LAST}}) {
        button->setGrid(m_ui->dbgridNoty);
        button->setType(type);
    }
    connect(m_ui->dbgridNoty->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TFormAccountingNoteArchive::dbgridNotyTitleClick);
    connect(m_ui->btnDelete, &QAbstractButton::clicked, this,
            &TFormAccountingNoteArchive::btnDeleteClick);
    connect(m_ui->btnRefreshNabycow, &QAbstractButton::clicked, this,
            &TFormAccountingNoteArchive::btnRefreshNabycowClick);
    connect(m_ui->btnEdytuj, &QPushButton::clicked, this,
            &TFormAccountingNoteArchive::btnEdytujClick);
    connect(m_ui->btnPodglad, &QPushButton::clicked, this,
            &TFormAccountingNoteArchive::btnPodgladClick);
    connect(m_ui->btnDrukuj, &QPushButton::clicked, this,
            &TFormAccountingNoteArchive::btnDrukujClick);
    connect(m_ui->btnPDF, &QPushButton::clicked, this, &TFormAccountingNoteArchive::btnPDFClick);
    connect(m_ui->btnZamknij, &QPushButton::clicked, this, &QDialog::reject);

    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("MenuAccountingNote"));
    const struct
    {
        const char *text;
        QKeySequence key;
        // A member function pointer, so the loop below can connect each entry to its handler on
        // this window.
        void (TFormAccountingNoteArchive::*handler)();
    } items[] = {{"Usuń", QKeySequence(Qt::Key_Delete), &TFormAccountingNoteArchive::btnDeleteClick},
                 {"Podgląd", QKeySequence(Qt::Key_F3), &TFormAccountingNoteArchive::btnPodgladClick},
                 {"Popraw", QKeySequence(Qt::Key_F4), &TFormAccountingNoteArchive::btnEdytujClick},
                 {"Drukuj", QKeySequence(Qt::Key_F8), &TFormAccountingNoteArchive::btnDrukujClick},
                 {"Zapisz do PDF", QKeySequence(Qt::Key_F9),
                  &TFormAccountingNoteArchive::btnPDFClick}};
    for (const auto &item : items) {
        QAction *action = menu->addAction(QString::fromUtf8(item.text));
        action->setShortcut(item.key);
        // The key works only while the grid or a child of it has the focus, so Delete pressed
        // elsewhere in the window does not reach btnDeleteClick.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // The action belongs to the grid as well as to the menu; this is what lets its key work
        // while the menu is closed.
        m_ui->dbgridNoty->addAction(action);
        connect(action, &QAction::triggered, this, item.handler);
    }
    // With this policy the grid emits customContextMenuRequested and leaves opening the menu to
    // the lambda below.
    m_ui->dbgridNoty->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_ui->dbgridNoty, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint &point) {
                // For a scroll area the point is given in viewport coordinates; mapping it from
                // the grid itself would shift the menu by the headers.
                menu->popup(m_ui->dbgridNoty->viewport()->mapToGlobal(point));
            });
}

TFormAccountingNoteArchive::~TFormAccountingNoteArchive() = default;

void TFormAccountingNoteArchive::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Later show events, such as after minimising, must not arrange the columns again or reset the
    // order the user has chosen.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFormAccountingNoteArchive::FormShow()
{
    // The order is set before the dataset is fetched, so the list starts sorted by note number.
    AccountingNote::setListOrder(QStringLiteral("NR_NK"));
    if (!m_model) {
        if (Dataset *list = getDatabaseQuery(TableIndexes::NotyKsiegowe)) {
            m_model = new DatasetModel(list, this);
            m_ui->dbgridNoty->setModel(m_model);
        }
    }
    // Without a dataset there are no columns to arrange, and the grid stays empty.
    if (!m_model)
        return;
    // The columns in the order and width of the list; others hidden.
    QHeaderView *header = m_ui->dbgridNoty->horizontalHeader();
    // c is the column's place in the dataset and i its place in the columns table. A field found
    // in the table gets its title, position and width there; one not found keeps shown false and
    // is hidden.
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const QString field = m_ui->dbgridNoty->fieldName(c);
        bool shown = false;
        for (int i = 0; i < int(std::size(columns)); ++i) {
            if (field.compare(QLatin1String(columns[i].field), Qt::CaseInsensitive) == 0) {
                m_model->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(columns[i].title));
                // moveSection counts in visual positions, and earlier moves may have shifted this
                // column, so its present position is looked up and c is not used for it. The width
                // set next is the larger of two: for "DATA_WY" 101, or 120 if the header needs
                // 120.
                header->moveSection(header->visualIndex(c), i);
                // The list's width, unless the title needs more in the header's font.
                m_ui->dbgridNoty->setColumnWidth(
                    c, std::max(columns[i].width, header->sectionSizeHint(c)));
                shown = true;
            }
        }
        m_ui->dbgridNoty->setColumnHidden(c, !shown);
    }
    // A note's number as long as the numbering schemes make them is shown whole.
    m_ui->dbgridNoty->fitColumnToText(QStringLiteral("NR_NK"), QStringLiteral("01/12/2026/MF/PAR"));
    m_ui->dbgridNoty->Refresh();
}

QString TFormAccountingNoteArchive::currentNumber() const
{
    // Trimmed so that load gets the bare number without padding.
    return m_ui->dbgridNoty->currentFieldText(QStringLiteral("NR_NK")).trimmed();
}

void TFormAccountingNoteArchive::dbgridNotyTitleClick(int column)
{
    // The header reports the logical column, which moving sections does not change, so the field
    // name is right although the columns are shown in another order.
    AccountingNote::setListOrder(m_ui->dbgridNoty->fieldName(column).toUpper());
    m_ui->dbgridNoty->Refresh();
}

void TFormAccountingNoteArchive::btnDeleteClick()
{
    QStringList numbers;
    m_ui->dbgridNoty->GetSelectedColumn(QStringLiteral("NR_NK"), numbers);
    for (QString &number : numbers)
        number = number.trimmed();
    // The question is asked with the number of selected rows; unless it is confirmed, nothing is
    // removed.
    if (!confirmSelectedRows(5, int(numbers.size())))
        return;
    // The rows and the rewound counters go in one transaction.
    if (AccountingNote::remove(numbers))
        AccountingNote::refreshLists();
    // Runs after a failed removal too; only the refresh of the lists depends on success.
    m_ui->dbgridNoty->Refresh();
}

void TFormAccountingNoteArchive::btnEdytujClick()
{
    // Kept in a local because the refresh after editing reloads the list; the number is then used
    // to find the row again.
    const QString number = currentNumber();
    AccountingNote note(m_printSettings);
    if (!note.load(number))
        return;
    showAccountingNoteForEdit(this, m_printSettings, note);
    // The edit window is modal, so this runs once it is closed, whether or not anything was saved.
    // The list must be fresh before the row is looked up in it.
    AccountingNote::refreshLists();
    AccountingNote::locateInList(number);
    m_ui->dbgridNoty->Refresh();
}

// Shared by preview, print and PDF. The note is loaded by its number and not put together from the
// grid's cells; if the load fails, nothing is output.
void TFormAccountingNoteArchive::outputSelected(int mode)
{
    AccountingNote note(m_printSettings);
    if (note.load(currentNumber()))
        note.prepare(mode, pkSingle);
}

void TFormAccountingNoteArchive::btnPodgladClick()
{
    outputSelected(omPreview);
}

void TFormAccountingNoteArchive::btnDrukujClick()
{
    outputSelected(omPrint);
}

void TFormAccountingNoteArchive::btnPDFClick()
{
    outputSelected(omPdf);
}

void TFormAccountingNoteArchive::btnRefreshNabycowClick()
{
    AccountingNote::refreshLists();
    m_ui->dbgridNoty->Refresh();
}

// Blocks until the archive window is closed. The print settings are only passed on, so they must
// outlive this call.
void showAccountingNoteArchive(QWidget *owner, FakturyPrintSettings *printSettings)
{
    TFormAccountingNoteArchive form(owner, printSettings);
    form.exec();
}
