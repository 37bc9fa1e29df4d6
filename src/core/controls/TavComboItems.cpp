/*
 * Backs a combo box with a flat list of texts plus a sparse hash, keyed by row number, for the
 * other roles. Display and edit role share the one text, so setting either changes both. Since the
 * hash knows rows only by number, each insert or removal must also pass through shiftRoles,
 * between the begin and end notifications, or colours and the like would end up on the wrong
 * items.
 */
#include "TavComboItems.h"

TavComboItems::TavComboItems(QObject *parent)
    : QAbstractListModel(parent)
{}

int TavComboItems::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_texts.size());
}

QVariant TavComboItems::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_texts.size())
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_texts.at(index.row());
    const auto roles = m_roles.constFind(index.row());
    return roles == m_roles.constEnd() ? QVariant() : roles->value(role);
}

bool TavComboItems::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= m_texts.size())
        return false;
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        m_texts[index.row()] = value.toString();
    } else if (value.isValid()) {
        m_roles[index.row()].insert(role, value);
    } else {
        auto roles = m_roles.find(index.row());
        // Clearing a role on a row that holds none changes nothing, so it succeeds without a
        // dataChanged.
        if (roles == m_roles.end())
            return true;
        roles->remove(role);
        if (roles->isEmpty())
            m_roles.erase(roles);
    }
    Q_EMIT dataChanged(index, index, {role});
    return true;
}

Qt::ItemFlags TavComboItems::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDragEnabled
           | Qt::ItemIsDropEnabled;
}

bool TavComboItems::insertRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || row > m_texts.size() || count < 1)
        return false;
    // The last row is inclusive: three rows inserted at 5 are announced as 5 to 7.
    beginInsertRows(QModelIndex(), row, row + count - 1);
    m_texts.insert(row, count, QString());
    shiftRoles(row, count);
    endInsertRows();
    return true;
}

bool TavComboItems::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count < 1 || row + count > m_texts.size())
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    m_texts.remove(row, count);
    // The removed rows' roles must go before the shift. Removing rows 2 and 3 moves row 4's roles
    // to key 2, where a leftover entry would collide with them.
    for (int removed = row; removed < row + count; ++removed)
        m_roles.remove(removed);
    shiftRoles(row + count, -count);
    endRemoveRows();
    return true;
}

void TavComboItems::insertTexts(int row, const QStringList &texts)
{
    row = qBound(0, row, int(m_texts.size()));
    if (texts.isEmpty())
        return;
    beginInsertRows(QModelIndex(), row, row + int(texts.size()) - 1);
    // An empty box shares the caller's list: several selectors filled from one reading
    // hold one copy of it.
    if (m_texts.isEmpty())
        m_texts = texts;
    else
        m_texts = m_texts.mid(0, row) + texts + m_texts.mid(row);
    shiftRoles(row, int(texts.size()));
    endInsertRows();
}

void TavComboItems::shiftRoles(int from, int shift)
{
    if (m_roles.isEmpty())
        return;
    // Built as a new hash because moving keys in place, in the hash's arbitrary order, could
    // overwrite a row not yet moved.
    QHash<int, QHash<int, QVariant>> shifted;
    for (auto it = m_roles.cbegin(); it != m_roles.cend(); ++it)
        shifted.insert(it.key() >= from ? it.key() + shift : it.key(), it.value());
    m_roles = std::move(shifted);
}
