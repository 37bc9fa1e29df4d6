#pragma once

#include <Dataset.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class DatasetModel;
class QIdentityProxyModel;
class TDBGridTav;

// Shows one list of the data module in a grid under the columns the window gives, and
// keeps the grid's current row and the list's current row together both ways, so the
// list's scroll handler (order history, buttons) follows the row the user sees.
class VehicleGridLink : public QObject
{
    Q_OBJECT

public:
    struct Column
    {
        QString field;
        QString title;
        int width = 100;
        Qt::Alignment titleAlignment = Qt::AlignLeft;
        Qt::Alignment alignment = Qt::AlignLeft;
        // Amounts shown with two decimals and no thousands separator ("#0.00").
        bool money = false;
    };

    VehicleGridLink(TDBGridTav *grid, Dataset *dataset, const QList<Column> &columns,
                    QObject *parent = nullptr);
    ~VehicleGridLink() override;

    Dataset *dataset() const { return m_dataset; }
    // Re-reads the list's rows into the grid.
    void refresh();

private:
    void applyColumns();
    void showDatasetRow();

    QPointer<TDBGridTav> m_grid;
    QPointer<Dataset> m_dataset;
    QList<Column> m_columns;
    DatasetModel *m_model = nullptr;
    QIdentityProxyModel *m_titles = nullptr;
    bool m_syncing = false;
};
