#pragma once

#include <Dataset.h>

#include <QObject>
#include <QPointer>
#include <QString>

class Field;

// The binding point of a grid or a report: it carries a data set while attached and passes
// its row and field changes on. Detached, it carries none, so a bound grid shows no rows and
// moving the data set reaches nobody through it.
class DataSource : public QObject
{
    Q_OBJECT
public:
    explicit DataSource(const QString &name, Dataset *dataset, QObject *parent = nullptr);

    // The data set while attached, null while detached.
    Dataset *dataset() const { return m_attached ? m_dataset.data() : nullptr; }
    // The data set it belongs to, attached or not.
    Dataset *boundDataset() const { return m_dataset; }
    bool isAttached() const { return m_attached; }
    void setAttached(bool attached);

Q_SIGNALS:
    // The data set was attached or detached: views re-read it.
    void datasetChanged();
    // The current row changed.
    void afterScroll();
    // A field of the current row changed (field given) or the whole row did (null).
    void dataChange(Field *field);

private:
    QPointer<Dataset> m_dataset;
    bool m_attached = true;
};
