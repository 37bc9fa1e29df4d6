/*
 * Forwards a data set's scroll and change signals to bound views while attached; the connections
 * stay, and each signal tests the flag.
 */
#include "DataSource.h"

DataSource::DataSource(const QString &name, Dataset *dataset, QObject *parent)
    : QObject(parent)
    , m_dataset(dataset)
{
    setObjectName(name);
    if (dataset) {
        connect(dataset, &Dataset::afterScroll, this, [this] {
            if (m_attached)
                Q_EMIT afterScroll();
        });
        connect(dataset, &Dataset::dataChange, this, [this](Field *field) {
            if (m_attached)
                Q_EMIT dataChange(field);
        });
    }
}

void DataSource::setAttached(bool attached)
{
    if (m_attached == attached)
        return;
    // Set before the signal, so a view calling dataset() from its slot gets the new state.
    m_attached = attached;
    Q_EMIT datasetChanged();
}
