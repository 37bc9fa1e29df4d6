/*
 * Presents the rows a data set holds in memory to Qt views and turns edits made in a view back
 * into data set operations. The data set's signals drive the model's begin and end calls, so views
 * follow its rows without polling. View columns reach fields through m_columns, a list of visible
 * field indexes rebuilt at construction and at the end of a reset. While m_resetting or
 * m_notifying is set, a request for more rows is queued instead of run. Methods that report
 * success turn an fb::Error into false.
 */
#include "DatasetModel.h"

#include "Dataset.h"

#include <FbError.h>
#include <ModelRoles.h>

#include <cmath>

DatasetModel::DatasetModel(Dataset *dataset, QObject *parent)
    : QAbstractTableModel(parent)
    , m_dataset(dataset)
{
    // Built here as well, so a data set that already has fields shows its columns without waiting
    // for a reset.
    rebuildColumns();
    connect(dataset, &Dataset::aboutToReset, this, &DatasetModel::beginReset);
    connect(dataset, &Dataset::resetDone, this, &DatasetModel::endReset);
    connect(dataset, &Dataset::rowsAboutToBeInserted, this, [this](int first, int last) {
        // Row signals inside a reset are dropped: Qt does not allow an insert to be announced
        // between beginResetModel and endResetModel, and the views read everything anew afterwards
        // anyway.
        if (m_resetting)
            return;
        // Set before beginInsertRows and cleared after endInsertRows, because a view may answer
        // either signal by calling fetchMore.
        m_notifying = true;
        beginInsertRows(QModelIndex(), first, last);
    });
    connect(dataset, &Dataset::rowsInserted, this, [this] {
        if (m_resetting)
            return;
        endInsertRows();
        m_notifying = false;
    });
    connect(dataset, &Dataset::rowsAboutToBeRemoved, this, [this](int first, int last) {
        if (m_resetting)
            return;
        m_notifying = true;
        beginRemoveRows(QModelIndex(), first, last);
    });
    connect(dataset, &Dataset::rowsRemoved, this, [this] {
        if (m_resetting)
            return;
        endRemoveRows();
        m_notifying = false;
    });
    connect(dataset, &Dataset::rowChanged, this, [this](int row) {
        // Without columns the right-hand index would be column -1, which is not a valid index to
        // announce.
        if (!m_resetting && !m_columns.empty())
            Q_EMIT dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
    });
}

void DatasetModel::beginReset()
{
    // A repeated announcement is ignored, so beginResetModel and endResetModel stay paired.
    if (m_resetting)
        return;
    m_resetting = true;
    beginResetModel();
}

void DatasetModel::endReset()
{
    if (!m_resetting)
        return;
    // Must come before endResetModel, as the views ask for the column count on hearing of it.
    // m_notifying then takes over from m_resetting, so a fetchMore made by a reacting view is
    // still put off.
    rebuildColumns();
    m_resetting = false;
    m_notifying = true;
    endResetModel();
    m_notifying = false;
}

void DatasetModel::rebuildColumns()
{
    m_columns.clear();
    if (!m_dataset)
        return;
    for (int i = 0; i < m_dataset->fieldCount(); ++i) {
        // With fields 0, 1 and 2 and field 1 hidden, m_columns becomes {0, 2}, so view column 1
        // shows field 2.
        if (m_dataset->field(i)->isVisible())
            m_columns.push_back(i);
    }
}

int DatasetModel::fieldIndex(int column) const
{
    if (column < 0 || column >= int(m_columns.size()) || !m_dataset)
        return -1;
    const int index = m_columns[size_t(column)];
    // Until a reset rebuilds m_columns, the data set may have fewer fields than the list
    // remembers; a stale entry gives -1 instead of an index out of range.
    return index < m_dataset->fieldCount() ? index : -1;
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_dataset || !m_dataset->isActive())
        return 0;
    return m_dataset->fetchedCount();
}

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    // checkIndex refuses indexes of another model and those beyond the present rows and columns,
    // so valueAt is asked only for a row in memory.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || !m_dataset)
        return QVariant();
    const int fieldIndex = this->fieldIndex(index.column());
    if (fieldIndex < 0)
        return QVariant();
    const Field *field = m_dataset->field(fieldIndex);
    const QVariant value = m_dataset->valueAt(index.row(), fieldIndex);
    switch (role) {
    case Qt::DisplayRole:
        // The static formatter is used because Field::displayText reads the current row, while any
        // row may be painted here.
        return Field::displayTextOf(field->type(), field->displayFormat(), value);
    case Qt::EditRole:
        return value;
    case Qt::TextAlignmentRole:
        switch (field->type()) {
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::LargeInt:
        case FieldType::Float:
        case FieldType::Bcd:
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return QVariant();
        }
    default:
        return QVariant();
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || !m_dataset
        || (role != Qt::DisplayRole && role != ModelRoles::FieldNameRole))
        return QAbstractTableModel::headerData(section, orientation, role);
    const int fieldIndex = this->fieldIndex(section);
    if (fieldIndex < 0)
        return QVariant();
    const Field *field = m_dataset->field(fieldIndex);
    if (role == ModelRoles::FieldNameRole)
        return field->fieldName();
    // Keys are upper case, as setFieldTitle stores them. A missing title and an empty one both
    // read as empty and give way to the field's label.
    const QString title = m_titles.value(field->fieldName().toUpper());
    return title.isEmpty() ? field->displayLabel() : title;
}

bool DatasetModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                                 int role)
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    const int fieldIndex = this->fieldIndex(section);
    if (fieldIndex < 0)
        return false;
    setFieldTitle(m_dataset->field(fieldIndex)->fieldName(), value.toString());
    return true;
}

void DatasetModel::setFieldTitle(const QString &fieldName, const QString &title)
{
    // Stored even when no column shows the field now; the loop only tells the views about columns
    // that do.
    m_titles.insert(fieldName.toUpper(), title);
    for (int column = 0; column < int(m_columns.size()); ++column) {
        const int index = fieldIndex(column);
        if (index >= 0
            && m_dataset->field(index)->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
    }
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    const int fieldIndex = this->fieldIndex(index.column());
    if (index.isValid() && m_dataset && fieldIndex >= 0
        && !m_dataset->field(fieldIndex)->isReadOnly())
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool DatasetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid) || !m_dataset)
        return false;
    const int fieldIndex = this->fieldIndex(index.column());
    if (fieldIndex < 0)
        return false;
    try {
        // Model rows count from 0 and record numbers from 1, so row 4 is record 5. The move is
        // skipped on the current row, where an edit may already be open.
        if (m_dataset->currentIndex() != index.row())
            m_dataset->setRecNo(index.row() + 1);
        m_dataset->edit();
        Field *field = m_dataset->field(fieldIndex);
        // Text takes the path through the field's set-text handler; a value of another type is
        // converted directly and does not reach the handler.
        if (value.typeId() == QMetaType::QString)
            field->setText(value.toString());
        else
            field->setValue(value);
        return true;
    } catch (const fb::Error &) {
        return false;
    }
}

bool DatasetModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || !m_dataset || !m_dataset->isActive() || count <= 0 || row < 0
        || row + count > rowCount())
        return false;
    // The data set announces each removed row itself, so the views hear of every one.
    try {
        // Going backwards keeps the numbers of the remaining rows valid: for row 2 and count 3,
        // records 5, 4 and 3 are deleted in that order.
        for (int r = row + count - 1; r >= row; --r) {
            m_dataset->setRecNo(r + 1);
            m_dataset->deleteRecord();
        }
        return true;
    } catch (const fb::Error &) {
        return false;
    }
}

bool DatasetModel::submit()
{
    if (!m_dataset)
        return false;
    // With no edit open there is nothing to post, and that counts as success.
    const Dataset::State state = m_dataset->state();
    if (state != Dataset::State::Edit && state != Dataset::State::Insert)
        return true;
    try {
        m_dataset->post();
        return true;
    } catch (const fb::Error &) {
        return false;
    }
}

void DatasetModel::revert()
{
    if (!m_dataset)
        return;
    const Dataset::State state = m_dataset->state();
    if (state == Dataset::State::Edit || state == Dataset::State::Insert)
        m_dataset->cancel();
}

bool DatasetModel::refresh()
{
    if (!m_dataset || !m_dataset->isActive())
        return false;
    try {
        m_dataset->refresh();
        return true;
    } catch (const fb::Error &) {
        return false;
    }
}

bool DatasetModel::canFetchMore(const QModelIndex &parent) const
{
    // Asked in the middle of a reset, the answer is about the rows still to come: a view
    // that hears "no" then would not ask again and show only the first row.
    return !parent.isValid() && m_dataset && m_dataset->isActive() && !m_dataset->isUnidirectional()
           && !m_dataset->isFetchedAll();
}

void DatasetModel::fetchMore(const QModelIndex &parent)
{
    // Checked again here because a queued request may run after the data set was closed or read to
    // its end.
    if (!canFetchMore(parent))
        return;
    // Rows read while the views hear of a change would interleave two notifications.
    if (m_resetting || m_notifying) {
        fetchLater();
        return;
    }
    try {
        m_dataset->fetchMore(m_batchSize);
    } catch (const fb::Error &) {
        // A failed read leaves the rows already shown; the data set reports on its next use.
    }
}

void DatasetModel::fetchLater()
{
    // Several requests during one change collapse into a single queued call.
    if (m_fetchPending)
        return;
    m_fetchPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before fetchMore, so that a model busy again at that moment can queue
            // another call.
            m_fetchPending = false;
            fetchMore(QModelIndex());
        },
        Qt::QueuedConnection);
}
