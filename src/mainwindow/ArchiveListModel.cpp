#include "ArchiveListModel.h"

#include <Dataset.h>
#include <ILogging.h>
#include <ModelRoles.h>
#include <Weakmethods.h>

#include <QBrush>

#include <exception>
#include <stdexcept>

QColor invoiceRowColour(bool colouring, int zaplacona, const QDate &paymentDate,
                        const QDate &today)
{
    if (!colouring || zaplacona == 0)
        return QColor();
    return paymentDate.isValid() && paymentDate < today ? QColor(Qt::red) : QColor(Qt::darkGreen);
}

ArchiveListModel::ArchiveListModel(Dataset *dataset, bool rowColouring, QObject *parent)
    : DatasetModel(dataset, parent)
    , m_rowColouring(rowColouring)
{
}

int ArchiveListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : DatasetModel::columnCount() + 1;
}

QVariant ArchiveListModel::rowValue(int row, const QString &field) const
{
    Dataset *set = dataset();
    const Field *f = set ? set->findField(field) : nullptr;
    if (!f)
        throw std::runtime_error("Field '" + field.toStdString() + "' not found");
    for (int i = 0; i < set->fieldCount(); ++i) {
        if (set->field(i) == f)
            return set->valueAt(row, i);
    }
    return QVariant();
}

QVariant ArchiveListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (index.column() == noteColumn()) {
        if (role != Qt::DecorationRole)
            return QVariant();
        try {
            if (!rowValue(index.row(), QStringLiteral("NOTATKA")).toString().trimmed().isEmpty())
                return QVariant::fromValue(m_noteIcon);
        } catch (const std::exception &e) {
            if (m_logging)
                m_logging->error(QStringLiteral("loadNoteIcon ") + QString::fromUtf8(e.what()));
        }
        return QVariant();
    }
    if (role == Qt::ForegroundRole) {
        if (!m_rowColouring || !(m_colouring && m_colouring()))
            return QVariant();
        try {
            const QColor colour
                = invoiceRowColour(true, rowValue(index.row(), QStringLiteral("ZAPLACONA")).toInt(),
                                   rowValue(index.row(), QStringLiteral("DATA_PL")).toDate(),
                                   currentDate());
            return colour.isValid() ? QVariant::fromValue(QBrush(colour)) : QVariant();
        } catch (const std::exception &e) {
            // The cell is still drawn, in the grid's colour.
            if (m_logging)
                m_logging->error(QStringLiteral("drawInvoiceColumn ") + QString::fromUtf8(e.what()));
            return QVariant();
        }
    }
    return DatasetModel::data(index, role);
}

QVariant ArchiveListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section == noteColumn()) {
        if (role == Qt::DisplayRole)
            return QString();
        if (role == ModelRoles::FieldNameRole)
            return QString();
        return QVariant();
    }
    return DatasetModel::headerData(section, orientation, role);
}

Qt::ItemFlags ArchiveListModel::flags(const QModelIndex &index) const
{
    if (index.isValid() && index.column() == noteColumn())
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return DatasetModel::flags(index);
}
