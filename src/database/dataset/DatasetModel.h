#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>

#include <vector>

class Dataset;

// A Dataset as a table for QTableView: one column per visible field, one row per row in
// memory. Rows are read as the view asks for them (canFetchMore/fetchMore), so a long
// result opens without reading every row. Showing a cell does not move the data set;
// editing one moves the data set to that row, puts it in edit state and sets the field
// through its set-text handler (posting happens when the data set leaves the row).
class DatasetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DatasetModel(Dataset *dataset, QObject *parent = nullptr);

    Dataset *dataset() const { return m_dataset; }
    // The field shown in a column, -1 for a column that does not exist.
    int fieldIndex(int column) const;
    // Rows read per fetchMore.
    void setBatchSize(int rows) { m_batchSize = qMax(1, rows); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // A column's title, kept by its field name, so it stays with the field when the data set
    // is opened again or its columns change. Only horizontal display titles are kept.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;
    // The title of a field's column; an empty title falls back to the field's label.
    void setFieldTitle(const QString &fieldName, const QString &title);
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // Deletes the rows through the data set, from the last to the first; false at the
    // first row the data set could not delete (rows deleted before it stay deleted).
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    // Posts the row being edited; false when the post failed (the row stays in edit).
    bool submit() override;
    // Drops the edit of the current row.
    void revert() override;
    // Re-reads the data set, keeping its current row where it still exists; false when
    // the read failed.
    Q_INVOKABLE bool refresh();
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    void rebuildColumns();
    void beginReset();
    void endReset();
    // A view's request that came while the model was telling of a change: served once the
    // change is over, so the rows it asked for are not lost.
    void fetchLater();

    QPointer<Dataset> m_dataset;
    std::vector<int> m_columns;
    int m_batchSize = 256;
    bool m_resetting = false;
    bool m_notifying = false;
    bool m_fetchPending = false;
    QHash<QString, QString> m_titles;
};
