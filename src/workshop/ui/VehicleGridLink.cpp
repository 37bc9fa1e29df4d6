/*
 * Puts a proxy with the window's titles, alignments and money format between the dataset's model
 * and the grid, then ties the two current rows together through signals. A row picked in the grid
 * moves the dataset, and a scroll of the dataset selects the row in the grid; one shared flag,
 * m_syncing, stops either move from echoing back. Around each model reset the column layout is
 * saved first, then put back, and only after that is the dataset's row selected again.
 */
#include "VehicleGridLink.h"

#include <Converter.h>
#include <Dataset.h>
#include <DatasetModel.h>
#include <FbError.h>
#include <ILogging.h>
#include <TDBGridTav.h>

#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QItemSelectionModel>

#include <algorithm>
#include <exception>

namespace {

// Looks the column settings up by field name, not by position, so the window's list may be in
// another order than the dataset's fields or leave some out. A field without settings keeps what
// the source model gives.
class TitledColumns : public QIdentityProxyModel
{
public:
    TitledColumns(const QList<VehicleGridLink::Column> &columns, QObject *parent)
        : QIdentityProxyModel(parent)
        , m_columns(columns)
    {
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal
            && (role == Qt::DisplayRole || role == Qt::TextAlignmentRole)) {
            if (const VehicleGridLink::Column *column = columnOf(section)) {
                if (role == Qt::DisplayRole)
                    return column->title;
                return QVariant::fromValue(column->titleAlignment | Qt::AlignVCenter);
            }
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const VehicleGridLink::Column *column = columnOf(index.column());
        // A left-aligned column falls through to the source model, whose own alignment then
        // applies.
        if (column && role == Qt::TextAlignmentRole && column->alignment != Qt::AlignLeft)
            return QVariant::fromValue(column->alignment | Qt::AlignVCenter);
        if (column && column->money && role == Qt::DisplayRole) {
            // Reads the edit value because the number itself is needed here, not display text. A
            // null amount shows as an empty cell, not as zero.
            const QVariant value = QIdentityProxyModel::data(index, Qt::EditRole);
            return value.isNull() ? QString() : formatNumber(value.toDouble(), 2);
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    const VehicleGridLink::Column *columnOf(int section) const
    {
        const QString field
            = QIdentityProxyModel::headerData(section, Qt::Horizontal, TDBGridTav::FieldNameRole)
                  .toString();
        for (const VehicleGridLink::Column &column : m_columns) {
            if (column.field.compare(field, Qt::CaseInsensitive) == 0)
                return &column;
        }
        return nullptr;
    }

    QList<VehicleGridLink::Column> m_columns;
};

} // namespace

VehicleGridLink::VehicleGridLink(TDBGridTav *grid, Dataset *dataset, const QList<Column> &columns,
                                 QObject *parent)
    : QObject(parent)
    , m_grid(grid)
    , m_dataset(dataset)
    , m_columns(columns)
{
    // Without a grid or a dataset m_model and m_titles stay null, and the other methods check for
    // that and do nothing.
    if (!grid || !dataset)
        return;
    m_model = new DatasetModel(dataset, this);
    // About one screen of rows first; the grid asks for more as it scrolls.
    m_model->setBatchSize(64);
    m_titles = new TitledColumns(columns, this);
    m_titles->setSourceModel(m_model);
    grid->setModel(m_titles);
    // A re-query resets the model, and a reset through a closed list forgets the columns:
    // the layout as it stood is kept before and put back after.
    connect(m_titles, &QAbstractItemModel::modelAboutToBeReset, this,
            &VehicleGridLink::keepLayout);
    connect(m_titles, &QAbstractItemModel::modelReset, this, [this] {
        restoreLayout();
        showDatasetRow();
    });
    connect(dataset, &Dataset::afterScroll, this, &VehicleGridLink::showDatasetRow);
    // Must come after setModel(), which gives the grid a new selection model; a connection made
    // earlier would listen to the old one.
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (m_syncing || !current.isValid() || !m_dataset || !m_dataset->isActive()
                    || m_dataset->currentIndex() == current.row())
                    return;
                // setRecNo() counts from 1, so grid row 0 is record 1. While the flag is set,
                // showDatasetRow() returns at once if the move triggers afterScroll. The exception
                // is caught here so that the flag is cleared again and nothing is thrown through
                // Qt's signal code.
                m_syncing = true;
                try {
                    m_dataset->setRecNo(current.row() + 1);
                } catch (const std::exception &e) {
                    if (ILogging *log = getLogging())
                        log->error(QStringLiteral("VehicleGridLink::currentRowChanged ")
                                   + QString::fromUtf8(e.what()));
                }
                m_syncing = false;
            });
    restoreLayout();
    showDatasetRow();
}

VehicleGridLink::~VehicleGridLink() = default;

void VehicleGridLink::useLayout(const QJsonArray &layout)
{
    if (layout.isEmpty())
        return;
    // Stored even while the list has no columns yet; the first reset that brings columns then
    // applies it.
    m_layout = layout;
    restoreLayout();
}

void VehicleGridLink::keepLayout()
{
    // A closed list has no columns, and saving then would overwrite the good layout with an empty
    // one.
    if (m_grid && m_titles && m_titles->columnCount() > 0 && !m_layout.isEmpty())
        m_layout = m_grid->columnLayout();
}

void VehicleGridLink::restoreLayout()
{
    if (!m_grid || !m_titles || m_titles->columnCount() == 0)
        return;
    // The window's columns first, so a column the kept layout does not name (a layout
    // written before the list had it) shows as the window gives it; then the kept layout.
    applyColumns();
    // The first time round there is nothing to put back, so the window's own arrangement becomes
    // the kept layout.
    if (m_layout.isEmpty())
        m_layout = m_grid->columnLayout();
    else
        m_grid->applyColumnLayout(m_layout);
}

void VehicleGridLink::refresh()
{
    if (m_model)
        m_model->refresh();
}

void VehicleGridLink::applyColumns()
{
    if (!m_grid || !m_titles)
        return;
    QHeaderView *header = m_grid->horizontalHeader();
    for (int column = 0; column < m_titles->columnCount(); ++column) {
        const QString field = m_grid->fieldName(column);
        int position = -1;
        for (int i = 0; i < m_columns.size(); ++i) {
            if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
                position = i;
        }
        m_grid->setColumnHidden(column, position < 0);
        // The list's width, unless the title needs more in the font the header shows.
        if (position >= 0)
            m_grid->setColumnWidth(
                column, std::max(m_columns[position].width, header->sectionSizeHint(column)));
    }
    // Moves work on visual positions, which shift with each move, so visualIndex() is read afresh
    // every time. With fields A, B, C and the window asking for C, A: C moves from 2 to 0, giving
    // C, A, B, and A already stands at 1.
    for (int i = 0; i < m_columns.size(); ++i) {
        const int column = m_grid->fieldColumn(m_columns[i].field);
        if (column >= 0)
            header->moveSection(header->visualIndex(column), i);
    }
}

void VehicleGridLink::showDatasetRow()
{
    if (m_syncing || !m_grid || !m_titles || !m_dataset || !m_dataset->isActive())
        return;
    const int row = m_dataset->currentIndex();
    // The dataset can stand on a record the model has not loaded yet: with 64 rows loaded, index
    // 99 leaves the grid's selection as it is.
    if (row < 0 || row >= m_titles->rowCount())
        return;
    const QModelIndex current = m_grid->currentIndex();
    if (current.isValid() && current.row() == row)
        return;
    m_syncing = true;
    m_grid->selectRow(row);
    m_syncing = false;
}
