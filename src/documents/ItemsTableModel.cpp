#include "ItemsTableModel.h"

#include "DocumentItems.h"
#include "Item.h"

#include <Converter.h>
#include <DataSource.h>
#include <Dataset.h>
#include <DatasetModel.h>
#include <FbError.h>

ItemsTableModel::ItemsTableModel(Dataset *pozycje, QObject *parent)
    : QIdentityProxyModel(parent)
    , m_source(new DatasetModel(pozycje, this))
    , m_dataset(pozycje)
{
    setSourceModel(m_source);
}

ItemsTableModel::~ItemsTableModel() = default;

QString ItemsTableModel::fieldName(int column) const
{
    const int index = m_source->fieldIndex(column);
    if (index < 0 || !m_dataset)
        return QString();
    return m_dataset->field(index)->fieldName();
}

int ItemsTableModel::columnOf(const QString &name) const
{
    for (int column = 0; column < m_source->columnCount(); ++column) {
        if (fieldName(column).compare(name, Qt::CaseInsensitive) == 0)
            return column;
    }
    return -1;
}

bool ItemsTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || m_detached > 0)
        return false;
    const QString field = fieldName(index.column()).toUpper();
    if (field == QLatin1String("VAT") && !isReadableVatRate(value.toString()))
        return false;
    // The data module's own reaction to the row stays silent while the grid handles the edit.
    DataSource *source = itemEditSource(62);
    const bool wasAttached = source && source->isAttached();
    if (source && source->boundDataset() != m_dataset)
        source = nullptr;
    if (source)
        source->setAttached(false);
    struct Restore
    {
        DataSource *source;
        bool attached;
        ~Restore()
        {
            if (source)
                source->setAttached(attached);
        }
    } restore{source, wasAttached};
    if (!QIdentityProxyModel::setData(index, value, role))
        return false;
    if (m_editSwitch) {
        m_editSwitch = false;
        try {
            handleEdit(field);
        } catch (const fb::Error &) {
            // The data set keeps the row in edit state; the grid shows what was typed.
        }
        m_editSwitch = true;
    }
    return true;
}

void ItemsTableModel::handleEdit(const QString &field)
{
    if (!m_dataset)
        return;
    auto number = [this](const char *name) {
        return m_dataset->fieldByName(QString::fromLatin1(name))->asFloat();
    };
    if (field == QLatin1String("NETTO"))
        m_dataset->fieldByName(QStringLiteral("NETTO_JEDN"))
            ->setValue(roundHalfUp(divideOrKeep(number("NETTO"), number("ILOSC")), 4));
    else if (field == QLatin1String("BRUTTO"))
        m_dataset->fieldByName(QStringLiteral("BRUTTO_JEDN"))
            ->setValue(roundHalfUp(divideOrKeep(number("BRUTTO"), number("ILOSC")), 4));
    else if (field == QLatin1String("RABATPR") && m_items)
        m_items->applyDiscountToCurrent();
    if (m_items) {
        m_items->recalculateCurrent();
        m_items->computeVatRates();
    }
    Q_EMIT itemChanged();
}

QStringList ItemsTableModel::columnFields() const
{
    QStringList fields;
    for (int column = 0; column < m_source->columnCount(); ++column)
        fields << fieldName(column);
    return fields;
}

void ItemsTableModel::detach()
{
    if (m_detached++ > 0)
        return;
    // The table's own notices are held back: a reset of the whole grid for each pass of
    // the item list costs more than one frame on a long document.
    m_rowsBeforeDetach = m_source->rowCount();
    m_columnsBeforeDetach = columnFields();
    m_source->blockSignals(true);
}

void ItemsTableModel::attach()
{
    if (m_detached == 0 || --m_detached > 0)
        return;
    m_source->blockSignals(false);
    const int rows = m_source->rowCount();
    if (rows == m_rowsBeforeDetach && columnFields() == m_columnsBeforeDetach) {
        // The same rows and columns: the rows are repainted, and the grid keeps its current
        // cell, selection and scroll position.
        if (rows > 0 && columnCount() > 0)
            Q_EMIT dataChanged(index(0, 0), index(rows - 1, columnCount() - 1));
        return;
    }
    beginResetModel();
    endResetModel();
}
