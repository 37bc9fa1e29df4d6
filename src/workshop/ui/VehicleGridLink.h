#pragma once

#include <Dataset.h>

#include <QJsonArray>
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
    // Shows the list under a saved layout (of a .col file) instead of the window's
    // columns, now and after every re-query; an empty layout changes nothing.
    void useLayout(const QJsonArray &layout);

private:
    void applyColumns();
    void keepLayout();
    void restoreLayout();
    void showDatasetRow();

    QPointer<TDBGridTav> m_grid;
    QPointer<Dataset> m_dataset;
    QList<Column> m_columns;
    DatasetModel *m_model = nullptr;
    QIdentityProxyModel *m_titles = nullptr;
    bool m_syncing = false;
    // The columns as the user left them (widths, order, hidden), put back after each
    // re-query; empty until the grid was first laid out.
    QJsonArray m_layout;
};
