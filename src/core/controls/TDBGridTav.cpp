#include "TDBGridTav.h"

#include "Customcontrolslogic.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

TDBGridTav::TDBGridTav(QWidget *parent)
    : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

bool TDBGridTav::isReadOnlyGrid() const
{
    return m_readOnly;
}

void TDBGridTav::setReadOnlyGrid(bool readOnly)
{
    m_readOnly = readOnly;
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                   | QAbstractItemView::AnyKeyPressed);
}

void TDBGridTav::selectOnly(int row)
{
    if (!model() || !selectionModel())
        return;
    if (row < 0 || row >= model()->rowCount()) {
        selectionModel()->clearSelection();
        return;
    }
    const int column = qMax(0, currentIndex().column());
    const QModelIndex index = model()->index(row, column);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect
                                                 | QItemSelectionModel::Rows);
    scrollTo(index);
}

void TDBGridTav::First()
{
    if (model() && model()->rowCount() > 0)
        selectOnly(0);
}

void TDBGridTav::Next()
{
    if (!model() || model()->rowCount() == 0)
        return;
    selectOnly(qMin(currentIndex().row() + 1, model()->rowCount() - 1));
}

void TDBGridTav::Prior()
{
    if (!model() || model()->rowCount() == 0)
        return;
    selectOnly(qMax(currentIndex().row() - 1, 0));
}

void TDBGridTav::Last()
{
    if (model() && model()->rowCount() > 0)
        selectOnly(model()->rowCount() - 1);
}

void TDBGridTav::Refresh()
{
    if (!model())
        return;
    const int row = currentIndex().row();
    model()->revert();
    selectOnly(qMin(row, model()->rowCount() - 1));
}

int TDBGridTav::fieldColumn(const QString &fieldName) const
{
    if (!model())
        return -1;
    for (int c = 0; c < model()->columnCount(); ++c) {
        const QVariant name = model()->headerData(c, Qt::Horizontal, FieldNameRole);
        const QString field
            = name.isValid() ? name.toString() : model()->headerData(c, Qt::Horizontal).toString();
        if (field == fieldName)
            return c;
    }
    return -1;
}

void TDBGridTav::Locate(const QString &fieldName, const QString &value)
{
    const int column = fieldColumn(fieldName);
    if (column < 0)
        return;
    for (int r = 0; r < model()->rowCount(); ++r) {
        if (model()->index(r, column).data(Qt::EditRole).toString() == value) {
            selectOnly(r);
            return;
        }
    }
    selectOnly(currentIndex().row());
}

QString TDBGridTav::currentFieldText(const QString &fieldName) const
{
    const int column = fieldColumn(fieldName);
    if (column < 0 || !currentIndex().isValid())
        return QString();
    return model()->index(currentIndex().row(), column).data(Qt::EditRole).toString();
}

bool TDBGridTav::SetSingleValue(const QString &fieldName, const QVariant &value)
{
    if (!model() || model()->rowCount() == 0 || !currentIndex().isValid())
        return true;
    const int column = fieldColumn(fieldName);
    if (column < 0)
        return false;
    return model()->setData(model()->index(currentIndex().row(), column), value, Qt::EditRole);
}

QList<int> TDBGridTav::selectedRowNumbers() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    const QModelIndexList selected = selectionModel()->selectedRows();
    for (const QModelIndex &index : selected)
        rows << index.row();
    return rows;
}

bool TDBGridTav::SetMultipleValues(const QString &fieldName, int value)
{
    const int column = fieldColumn(fieldName);
    if (column < 0)
        return false;
    bool ok = true;
    for (int row : selectedRowNumbers())
        ok = model()->setData(model()->index(row, column), value, Qt::EditRole) && ok;
    return ok;
}

bool TDBGridTav::SetMultipleValues(const QString &fieldName, bool value)
{
    return SetMultipleValues(fieldName, value ? 1 : 0);
}

void TDBGridTav::GetSelectedColumn(const QString &fieldName, QStringList &list) const
{
    const int column = fieldColumn(fieldName);
    if (column < 0)
        return;
    for (int row : selectedRowNumbers())
        list << model()->index(row, column).data(Qt::EditRole).toString();
}

int TDBGridTav::FindColumnIndexByCaption(const QString &caption) const
{
    if (!model())
        return -1;
    for (int c = model()->columnCount() - 1; c >= 0; --c) {
        if (model()->headerData(c, Qt::Horizontal).toString() == caption)
            return c;
    }
    return -1;
}

void TDBGridTav::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Escape && selectedRowNumbers().size() <= 1) {
        event->accept();
        closeOwnerForm(this);
        return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_readOnly) {
        event->accept();
        selectOnly(currentIndex().row());
        Q_EMIT editRequested();
        return;
    }
    QTableView::keyPressEvent(event);
    // With several rows selected Esc stays with the grid: a dialog must not
    // take it as its cancel key.
    if (key == Qt::Key_Escape)
        event->accept();
}

void TDBGridTav::keyReleaseEvent(QKeyEvent *event)
{
    QTableView::keyReleaseEvent(event);
    if (selectionModel() && currentIndex().isValid())
        selectionModel()->select(currentIndex(),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TDBGridTav::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_readOnly) {
        QTableView::mouseDoubleClickEvent(event);
        return;
    }
    selectOnly(currentIndex().row());
    Q_EMIT editRequested();
}

void TDBGridTav::wheelEvent(QWheelEvent *event)
{
    event->accept();
    const int delta = event->angleDelta().y();
    if (delta < 0)
        Next();
    else if (delta > 0)
        Prior();
}
