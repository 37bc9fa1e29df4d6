#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QStringList>

// The items of the program's combo boxes: their texts in one list, and whatever else a
// caller sets on an item (a colour, an alignment) beside them. Qt's own item model keeps
// an object per item; a customer selector of ten thousand entries then cost several
// milliseconds to fill, and start-up fills several of them.
class TavComboItems : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit TavComboItems(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

    // Puts the texts in before the row, with one notification.
    void insertTexts(int row, const QStringList &texts);
    const QStringList &texts() const { return m_texts; }

private:
    // Moves the other roles of the rows from the given one on by the shift.
    void shiftRoles(int from, int shift);

    QStringList m_texts;
    // By row: the roles other than the text that were set, kept only where there are any.
    QHash<int, QHash<int, QVariant>> m_roles;
};
