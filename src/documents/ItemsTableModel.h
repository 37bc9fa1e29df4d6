#pragma once

#include <QIdentityProxyModel>
#include <QStringList>

class ADocumentItems;
class Dataset;
class DatasetModel;

// The item grid's model over the scratch item table of the issue tab (POZYCJE): the table's
// rows and fields as a Qt model, plus the item-edit switch. While the switch is on, a cell the
// user edits makes the model recompute the row the way the issue tab expects: an edited
// amount sets its unit price (amount / quantity), an edited discount is applied through the
// item list, then the row is recalculated, the VAT summary rebuilt and itemChanged sent. While
// it is off an edit is stored as typed. The item list turns the switch off while it changes
// rows itself (setEditHandling) and detaches the model during bulk changes.
//
// A VAT rate the arithmetic cannot read ("oo", "abc") is refused at entry.
class ItemsTableModel : public QIdentityProxyModel
{
    Q_OBJECT
public:
    explicit ItemsTableModel(Dataset *pozycje, QObject *parent = nullptr);
    ~ItemsTableModel() override;

    // The list whose arithmetic runs after an edit; not owned.
    void setItems(ADocumentItems *items) { m_items = items; }
    // The switch byte the item list writes through setEditHandling.
    bool *editSwitch() { return &m_editSwitch; }
    bool isEditHandling() const { return m_editSwitch; }

    // The field shown in a column ("NETTO", ...), empty when there is none.
    QString fieldName(int column) const;
    int columnOf(const QString &fieldName) const;

    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // The grid stops following the table (bulk changes), and follows it again; nested. The
    // grid keeps showing what it showed meanwhile; at the end it repaints its rows when the
    // table has the same rows and columns as before, and is reset otherwise.
    void detach();
    void attach();
    bool isAttached() const { return m_detached == 0; }

Q_SIGNALS:
    // A row was recomputed after an edit: totals and labels of the issue tab follow.
    void itemChanged();

private:
    void handleEdit(const QString &field);
    QStringList columnFields() const;

    DatasetModel *m_source;
    Dataset *m_dataset;
    ADocumentItems *m_items = nullptr;
    bool m_editSwitch = true;
    int m_detached = 0;
    int m_rowsBeforeDetach = 0;
    QStringList m_columnsBeforeDetach;
};
